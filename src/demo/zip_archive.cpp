#include "demo/zip_archive.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace demo {

namespace {

constexpr std::array<std::uint32_t, 256> make_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> TABLE = make_table();

// Little-endian fields.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// MS-DOS time and date of a local time (2-second steps, years from 1980).
std::pair<std::uint32_t, std::uint32_t> dos_stamp(std::time_t when) {
  std::tm t{};
  if (const std::tm* local = std::localtime(&when)) t = *local;  // the screen's thread only
  if (t.tm_mday == 0) t.tm_mday = 1;
  const int year = std::max(t.tm_year + 1900, 1980);
  const auto time = static_cast<std::uint32_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  return {time, date};
}

constexpr std::uint32_t UTF8_NAMES = 1u << 11;
constexpr std::uint32_t VERSION = 20;  // 2.0: folders; stored data needs no more

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = TABLE[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void write_zip(std::ostream& out, const std::vector<ZipEntry>& entries, std::time_t when) {
  constexpr std::uint64_t MOST = std::numeric_limits<std::uint32_t>::max();
  if (entries.size() > 0xFFFF) throw std::length_error("a zip archive holds at most 65,535 files");
  const auto [time, date] = dos_stamp(when);
  std::string directory;
  std::uint64_t offset = 0;
  for (const ZipEntry& e : entries) {
    if (e.bytes.size() >= MOST || e.name.size() > 0xFFFF) throw std::length_error("a file too large for a zip archive");
    const std::uint32_t crc = crc32(e.bytes);
    const auto size = static_cast<std::uint32_t>(e.bytes.size());
    // The fields both headers share, from the version needed on.
    std::string common;
    put16(common, VERSION);
    put16(common, UTF8_NAMES);
    put16(common, 0);  // stored
    put16(common, time);
    put16(common, date);
    put32(common, crc);
    put32(common, size);  // compressed
    put32(common, size);
    put16(common, static_cast<std::uint32_t>(e.name.size()));
    put16(common, 0);  // no extra field

    std::string local;
    put32(local, 0x04034b50);
    local += common;
    local += e.name;
    if (offset >= MOST) throw std::length_error("a zip archive larger than 4 GiB");
    put32(directory, 0x02014b50);
    put16(directory, VERSION);  // made by: MS-DOS attributes, version 2.0
    directory += common;
    put16(directory, 0);  // no comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, static_cast<std::uint32_t>(offset));
    directory += e.name;

    out.write(local.data(), static_cast<std::streamsize>(local.size()));
    out.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
    offset += local.size() + e.bytes.size();
  }
  if (offset + directory.size() >= MOST) throw std::length_error("a zip archive larger than 4 GiB");
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);  // this disk
  put16(end, 0);  // the directory's disk
  put16(end, static_cast<std::uint32_t>(entries.size()));
  put16(end, static_cast<std::uint32_t>(entries.size()));
  put32(end, static_cast<std::uint32_t>(directory.size()));
  put32(end, static_cast<std::uint32_t>(offset));
  put16(end, 0);  // no comment
  out.write(directory.data(), static_cast<std::streamsize>(directory.size()));
  out.write(end.data(), static_cast<std::streamsize>(end.size()));
  if (!out) throw std::ios_base::failure("the zip archive could not be written");
}

void zip_files(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& files) {
  std::vector<ZipEntry> entries;
  for (const std::filesystem::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) throw std::ios_base::failure("cannot read " + f.string());
    ZipEntry e;
    const std::u8string name = f.filename().u8string();
    e.name.assign(name.begin(), name.end());
    e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::ios_base::failure("cannot read " + f.string());
    entries.push_back(std::move(e));
  }
  std::ofstream out(archive, std::ios::binary);
  if (!out) throw std::ios_base::failure("cannot write " + archive.string());
  write_zip(out, entries, std::time(nullptr));
  out.close();
  if (!out) throw std::ios_base::failure("cannot write " + archive.string());
}

}  // namespace demo
