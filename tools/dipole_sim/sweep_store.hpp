// The sweep's folder: its manifest, a file a finished run, and files that
// appear whole or not at all (written under a temporary name in the same
// folder, then renamed).
//
//   FOLDER/sweep.txt              the manifest (the sweep's definition)
//   FOLDER/runs/run-000012.csv    run 12's row, under the table's header
//   FOLDER/runs/run-000012.failed why run 12 could not be run
#pragma once

#include "sweep_grid.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace sweep {

namespace fs = std::filesystem;

// A folder that cannot hold this sweep: the line that says why.
struct FolderRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* MANIFEST = "sweep.txt";

// Makes `dir` the folder of the sweep `d`: creates it and its runs folder
// when missing and writes the manifest when there is none. Refuses a folder
// whose manifest defines another sweep (naming the first line that
// differs), and a folder that holds files but no manifest.
void open_folder(const fs::path& dir, const Definition& d);
// The definition in `dir`'s manifest; FolderRefused when there is none or
// it cannot be read.
Definition read_folder(const fs::path& dir);

fs::path run_file(const fs::path& dir, std::size_t run);
fs::path failure_file(const fs::path& dir, std::size_t run);

// Writes `text` as `file`: under a temporary name beside it, then renamed,
// so that the name holds the whole text or nothing. Throws
// std::system_error when it could not.
void write_atomically(const fs::path& file, const std::string& text);
// Removes the temporary files a write cut off left in the runs folder.
void remove_temporaries(const fs::path& dir);

// The whole text of a file; nullopt when it cannot be read.
std::optional<std::string> read_text(const fs::path& file);

}  // namespace sweep
