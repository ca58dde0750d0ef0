// The operating-system services on POSIX systems (the X11/Wayland desktop,
// and the browser's emulated file system): no DPI call or console to set
// up, the local time, the environment, the home and documents folders, and
// moving a file to a name that must be free.
#include "platform/platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

bool is_terminal(std::FILE* stream) { return stream != nullptr && isatty(fileno(stream)) != 0; }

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
FileRead read_regular_file(const fs::path& file, std::uintmax_t max_bytes) {
  FileRead r;
  // O_NONBLOCK: opening a FIFO for reading returns at once instead of
  // waiting for a writer; nothing is read before fstat says what it is.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT) {
      r.kind = FileRead::REGULAR;
      r.error = std::error_code(errno, std::generic_category());
    }
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = std::error_code(errno, std::generic_category());
  } else if (S_ISDIR(st.st_mode)) {
    r.kind = FileRead::FOLDER;
  } else if (!S_ISREG(st.st_mode)) {
    r.kind = FileRead::OTHER;
  } else {
    r.kind = FileRead::REGULAR;
    r.size = static_cast<std::uintmax_t>(st.st_size);
  }
  if (r.kind == FileRead::REGULAR && !r.error && r.size <= max_bytes) {
    // A file that grows while it is read is read only up to the limit.
    r.bytes.resize(static_cast<std::size_t>(r.size) + 1);
    std::size_t got = 0;
    while (got < r.bytes.size()) {
      const ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.error = std::error_code(errno, std::generic_category());
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    r.size = got;
    if (r.error || got > max_bytes) r.bytes.clear();
  }
  ::close(fd);
  return r;
}

}  // namespace platform
