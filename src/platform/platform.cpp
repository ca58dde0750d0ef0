#include "platform.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#else
#include <unistd.h>
#endif

namespace platform {

// ---------------------------------------------------------------------------
// DPI
// ---------------------------------------------------------------------------

#ifdef _WIN32
void mark_dpi_aware() {
  // Looked up at run time, so that a system without the call gets the
  // console line and start-up goes on.
  HMODULE user32 = LoadLibraryA("user32.dll");
  FARPROC call = user32 != nullptr ? GetProcAddress(user32, "SetProcessDPIAware") : nullptr;
  if (call == nullptr) {
    std::cout << "Ошибка установки DPI: " << "SetProcessDPIAware unavailable (error " << GetLastError() << ")"
              << std::endl;
    return;
  }
  reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(call))();  // result not examined
}
#else
void mark_dpi_aware() {}
#endif

// ---------------------------------------------------------------------------
// Presentation path
// ---------------------------------------------------------------------------

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER

// The name of the GL driver a window of this video driver would get, "" when
// no GL context can be made. A hidden 1 × 1 window with a context of SDL's
// default attributes, destroyed again; it leaves SDL's own choice of the
// window surface's path untouched (SDL makes that choice once, at the first
// window surface).
std::string probe_gl_renderer() {
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string != nullptr) {
      if (const unsigned char* s = get_string(GL_RENDERER_NAME)) name = reinterpret_cast<const char*>(s);
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  SDL_ClearError();  // a failed probe is no error of the program's
  return name;
}

// The render driver SDL would put behind a window surface: the one the
// render-driver hint names, else the first that is not "software".
std::string texture_framebuffer_driver() {
  if (const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER); wanted != nullptr && *wanted != '\0') {
    return wanted;
  }
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") != 0) return info.name;
  }
  return {};
}

}  // namespace

bool is_software_gl(const std::string& renderer_name) {
  std::string lower = renderer_name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(soft) != std::string::npos) return true;
  }
  return false;
}

PresentChoice choose_present_path() {
  PresentChoice choice;
  if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr) {
    choice.user_setting = true;
    return choice;
  }
  // Only X11 offers both paths here: other drivers either present natively
  // already (Windows' GDI, the browser, the dummy driver) or have no native
  // framebuffer to fall back on (Wayland).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return choice;
  if (texture_framebuffer_driver().rfind("opengl", 0) != 0) return choice;
  choice.gl_renderer = probe_gl_renderer();
  if (is_software_gl(choice.gl_renderer)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    choice.native_forced = true;
  }
  return choice;
}

std::string surface_renderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  SDL_RendererInfo info;
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return {};
  return info.name;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

namespace fs = std::filesystem;

#ifdef _WIN32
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
#else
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
#endif

std::optional<fs::path> parse_user_dirs_documents(std::istream& user_dirs, const fs::path& home) {
  constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR";
  constexpr std::string_view HOME = "$HOME";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(user_dirs, line)) {
    std::string_view rest = line;
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with(KEY)) continue;  // comments, other keys, empty lines
    rest.remove_prefix(KEY.size());
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    std::string value;
    if (rest.starts_with('"')) {
      bool closed = false;
      for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          value += rest[++i];
        } else if (rest[i] == '"') {
          closed = true;
          break;
        } else {
          value += rest[i];
        }
      }
      if (!closed) continue;
    } else {
      while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
      value = rest;
    }
    const std::string_view v = value;
    if (v == HOME || v.starts_with("$HOME/")) {
      if (home.empty()) continue;
      std::string_view below = v.substr(HOME.size());
      while (below.starts_with('/')) below.remove_prefix(1);
      found = below.empty() ? home : home / fs::path(std::string(below));
    } else if (v.starts_with('/')) {
      found = fs::path(value);
    }
  }
  return found;
}

}  // namespace platform
