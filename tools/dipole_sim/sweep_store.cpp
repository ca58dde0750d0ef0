#include "sweep_store.hpp"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace sweep {

namespace {

constexpr const char* TEMPORARY_MARK = ".tmp-";

std::string padded(std::size_t run) {
  char name[32];
  std::snprintf(name, sizeof name, "run-%06zu", run);
  return name;
}

// A name no other writer of this folder uses at the same time: other
// threads (the counter) and other processes, on this machine or another
// node of a cluster (the random part).
std::string temporary_suffix() {
  static std::atomic<unsigned long long> counter{0};
  static const unsigned long long process = [] {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
  }();
  char text[64];
  std::snprintf(text, sizeof text, "%s%016llx-%llu", TEMPORARY_MARK, process, counter.fetch_add(1));
  return text;
}

std::string first_difference(const std::string& have, const std::string& want) {
  std::istringstream a(have), b(want);
  std::string la, lb;
  while (true) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "";
    if (!ga) la = "(nothing)";
    if (!gb) lb = "(nothing)";
    if (la != lb) return "'" + la + "' there, '" + lb + "' here";
  }
}

}  // namespace

fs::path run_file(const fs::path& dir, std::size_t run) { return dir / "runs" / (padded(run) + ".csv"); }
fs::path failure_file(const fs::path& dir, std::size_t run) { return dir / "runs" / (padded(run) + ".failed"); }

std::optional<std::string> read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

void write_atomically(const fs::path& file, const std::string& text) {
  std::string name = ".";
  name += file.filename().string();
  name += temporary_suffix();
  const fs::path temporary = file.parent_path() / name;
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::system_error(std::make_error_code(std::errc::io_error), "could not write " + temporary.string());
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw std::system_error(ec, "could not name " + file.string());
  }
}

void remove_temporaries(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir / "runs", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with('.') && name.find(TEMPORARY_MARK) != std::string::npos) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

Definition read_folder(const fs::path& dir) {
  const std::optional<std::string> text = read_text(dir / MANIFEST);
  if (!text) throw FolderRefused(dir.string() + " holds no sweep (no " + MANIFEST + " in it)");
  try {
    return parse_manifest(*text);
  } catch (const std::invalid_argument& e) {
    throw FolderRefused(dir.string() + " holds no sweep this program can read: " + e.what());
  }
}

void open_folder(const fs::path& dir, const Definition& d) {
  const std::string want = manifest(d);
  std::error_code ec;
  if (const std::optional<std::string> have = read_text(dir / MANIFEST)) {
    if (*have != want)
      throw FolderRefused(dir.string() + " holds the results of another sweep (" + first_difference(*have, want) +
                          "); give another --out, or the options of that sweep");
  } else {
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
      throw FolderRefused(dir.string() + " is not empty and holds no sweep; give an empty or new folder as --out");
    fs::create_directories(dir, ec);
    if (ec) throw FolderRefused("could not make the folder " + dir.string() + ": " + ec.message());
    try {
      write_atomically(dir / MANIFEST, want);
    } catch (const std::system_error& e) {
      throw FolderRefused(std::string("could not write the sweep's manifest: ") + e.what());
    }
  }
  fs::create_directories(dir / "runs", ec);
  if (ec) throw FolderRefused("could not make the folder " + (dir / "runs").string() + ": " + ec.message());
}

}  // namespace sweep
