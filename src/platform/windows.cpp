// The operating-system services on Windows: the DPI call, the console of a
// GUI program started from one, the local time, the environment, the home
// and documents folders, and moving a file to a name that must be free.
#include "platform/platform.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <io.h>
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace platform {

namespace fs = std::filesystem;

void mark_dpi_aware() {
  // Looked up at run time, so that a system without the call gets the
  // console line and start-up goes on.
  HMODULE user32 = LoadLibraryA("user32.dll");
  FARPROC call = user32 != nullptr ? GetProcAddress(user32, "SetProcessDPIAware") : nullptr;
  if (call == nullptr) {
    std::cout << "Ошибка установки DPI: "
              << "SetProcessDPIAware unavailable (error " << GetLastError() << ")" << std::endl;
    return;
  }
  reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(call))();  // result not examined
}

namespace {

// True when the handle leads nowhere (a program of the GUI subsystem started
// without redirection has no standard handles).
bool leads_nowhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
}

// Reopens a C stream on the console, unbuffered, and makes it the process's
// standard handle too, for writers that take the handle rather than the
// stream.
void to_console(FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

void prepare_process() {
  static bool done = false;
  if (done) return;
  done = true;
  SDL_SetMainReady();
  // Started from a console (cmd, PowerShell): write there. Streams the
  // starter redirected to a file or a pipe keep their target. Started from
  // Explorer there is no console to attach to, and none is opened.
  const bool out_nowhere = leads_nowhere(STD_OUTPUT_HANDLE);
  const bool err_nowhere = leads_nowhere(STD_ERROR_HANDLE);
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  SetConsoleOutputCP(CP_UTF8);
  if (out_nowhere) to_console(stdout, STD_OUTPUT_HANDLE);
  if (err_nowhere) to_console(stderr, STD_ERROR_HANDLE);
}

std::tm local_time(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

std::optional<fs::path> environment_path(const char* name) {
  const std::wstring wide_name(name, name + std::strlen(name));  // the names are ASCII
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  return fs::path(value);
}

fs::path home_folder() { return environment_path("USERPROFILE").value_or(fs::path{}); }

fs::path documents_folder() {
  PWSTR wide = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &wide);
  fs::path folder;
  if (SUCCEEDED(result) && wide != nullptr) folder = fs::path(wide);
  CoTaskMemFree(wide);  // freed whether or not the call succeeded; null is allowed
  return folder;
}

bool is_terminal(std::FILE* stream) { return stream != nullptr && _isatty(_fileno(stream)) != 0; }

bool move_without_replacing(const fs::path& from, const fs::path& to, std::error_code& error) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that is taken.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
    error.clear();
    return true;
  }
  const DWORD code = GetLastError();
  error = (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
              ? std::make_error_code(std::errc::file_exists)
              : std::error_code(static_cast<int>(code), std::system_category());
  return false;
}
FileRead read_regular_file(const fs::path& file, std::uintmax_t max_bytes) {
  FileRead r;
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (st.type() == fs::file_type::not_found) return r;
  if (st.type() == fs::file_type::directory) {
    r.kind = FileRead::FOLDER;
    return r;
  }
  if (!ec && st.type() != fs::file_type::regular) {
    r.kind = FileRead::OTHER;
    return r;
  }
  r.kind = FileRead::REGULAR;
  const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    r.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return r;
  }
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK) {
    r.kind = FileRead::OTHER;
  } else if (GetFileSizeEx(h, &size) == 0) {
    r.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
  } else {
    r.size = static_cast<std::uintmax_t>(size.QuadPart);
  }
  if (r.kind == FileRead::REGULAR && !r.error && r.size <= max_bytes) {
    r.bytes.resize(static_cast<std::size_t>(r.size) + 1);
    std::size_t got = 0;
    while (got < r.bytes.size()) {
      DWORD n = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(r.bytes.size() - got, 1u << 20));
      if (ReadFile(h, r.bytes.data() + got, want, &n, nullptr) == 0) {
        r.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        break;
      }
      if (n == 0) break;
      got += n;
    }
    r.bytes.resize(got);
    r.size = got;
    if (r.error || got > max_bytes) r.bytes.clear();
  }
  CloseHandle(h);
  return r;
}

}  // namespace platform
