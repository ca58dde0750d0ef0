// The operating-system services on POSIX systems (the X11/Wayland desktop,
// and the browser's emulated file system): no DPI call or console to set
// up, the local time, the environment, the home and documents folders, and
// moving a file to a name that must be free.
#include "platform/platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

void mark_dpi_aware() {}

void prepare_process() {}

std::tm local_time(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::optional<fs::path> environment_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return fs::path(value);
}

fs::path home_folder() { return environment_path("HOME").value_or(fs::path{}); }

fs::path documents_folder() {
  const fs::path home = home_folder();
  fs::path config;
  if (auto xdg = environment_path("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) {
    config = *xdg;
  } else if (!home.empty()) {
    config = home / ".config";
  } else {
    return {};
  }
  std::ifstream in(config / "user-dirs.dirs");
  if (!in) return {};
  return parse_user_dirs_documents(in, home).value_or(fs::path{});
}

bool move_without_replacing(const fs::path& from, const fs::path& to, std::error_code& error) {
  // A hard link fails on a name that is taken, atomically; the old name is
  // then dropped. File systems without hard links (FAT, some network and
  // FUSE mounts) get a check and a rename instead, which leaves a moment in
  // which another program could take the name.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());  // a left-over temporary name is harmless
    error.clear();
    return true;
  }
  const int code = errno;
  if (code != EPERM && code != ENOTSUP && code != EOPNOTSUPP && code != EMLINK && code != ENOSYS) {
    error = std::error_code(code, std::generic_category());
    return false;
  }
  if (fs::exists(to, error) || error) {
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::rename(from, to, error);
  return !error;
}
}  // namespace platform
