// A zip archive of whole files, stored without compression (what a browser
// hands over as one download instead of one a file): local headers with
// each file's CRC-32 and sizes, the central directory, its end record.
// Names are UTF-8 (flag bit 11). At most 65,535 files, each and the whole
// under 4 GiB (no Zip64).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace demo {

// The CRC-32 of zip (and PNG, gzip): polynomial 0xEDB88320, reflected, all
// ones in and out; "123456789" gives 0xCBF43926.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

struct ZipEntry {
  std::string name;  // the path inside the archive, '/' between folders
  std::vector<std::uint8_t> bytes;
};

// Writes the archive of `entries`, each stamped with the local time `when`.
// Throws std::length_error past the format's limits, std::ios_base::failure
// when the stream fails.
void write_zip(std::ostream& out, const std::vector<ZipEntry>& entries, std::time_t when);

// The archive of these files (named by their file names) at `archive`.
// Throws when a file cannot be read or the archive written.
void zip_files(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& files);

}  // namespace demo
