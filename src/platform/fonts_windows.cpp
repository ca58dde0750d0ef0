// Font files on Windows: the installed faces (the registry's font list of
// the machine and of the user, then the usual file names in the Windows
// fonts folder and the user's own), else the free faces shipped in the
// fonts folder beside the program.
#include "platform/font_names.hpp"
#include "platform/platform.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using font_names::normalise;

constexpr const wchar_t* FONT_LIST_KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The file names of Windows' own faces of the families the screens ask for
// (and of its last resort); the shipped free faces are font_names::SHIPPED_FACES.
constexpr font_names::FaceFiles WINDOWS_FACES[] = {
    {"corbel", {"corbel.ttf", "corbelb.ttf"}},
    {"couriernew", {"cour.ttf", "courbd.ttf"}},
    {"arial", {"arial.ttf", "arialbd.ttf"}},
};

fs::path windows_fonts_folder() {
  std::array<wchar_t, MAX_PATH> buffer{};
  const UINT n = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  return fs::path(buffer.data()) / L"Fonts";
}

fs::path user_fonts_folder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return {};
  return fs::path(local) / L"Microsoft" / L"Windows" / L"Fonts";
}

// The fonts folder beside the program's own file (not the working folder).
fs::path shipped_fonts_folder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return fs::path(std::wstring(buffer.data(), n)).parent_path() / L"fonts";
    buffer.resize(buffer.size() * 2);
  }
}

bool is_file(const fs::path& p) {
  std::error_code error;
  return !p.empty() && fs::is_regular_file(p, error);
}

// A registry value name such as "Corbel Bold (TrueType)" normalised without
// its kind: "corbelbold". Names outside ASCII cannot be a family we ask for.
std::string face_name(const wchar_t* name) {
  std::string narrow;
  for (const wchar_t* c = name; *c != L'\0' && *c != L'('; ++c)
    narrow.push_back(*c < 128 ? static_cast<char>(*c) : '?');
  return normalise(narrow);
}

// The file the font list under `root` gives for a face, relative names
// taken from `folder`.
std::optional<fs::path> registry_face(HKEY root, const std::string& wanted, const fs::path& folder) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, FONT_LIST_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  std::optional<fs::path> found;
  std::array<wchar_t, 512> name{};
  std::array<wchar_t, MAX_PATH> data{};
  for (DWORD i = 0; !found; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(sizeof(wchar_t) * (data.size() - 1));
    DWORD type = 0;
    const LONG r = RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                 &data_size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ || face_name(name.data()) != wanted) continue;
    data[data_size / sizeof(wchar_t)] = L'\0';
    const fs::path file(data.data());
    const fs::path full = file.is_absolute() ? file : folder / file;
    if (is_file(full)) found = full;
  }
  RegCloseKey(key);
  return found;
}

std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return {reinterpret_cast<const char*>(s.data()), s.size()};
}

// The face of a normalised family, bold or regular, wherever it is.
std::optional<fs::path> find_face(const std::string& family, bool bold) {
  const fs::path system = windows_fonts_folder();
  const fs::path user = user_fonts_folder();
  const std::string wanted = family + (bold ? "bold" : "");
  if (auto f = registry_face(HKEY_LOCAL_MACHINE, wanted, system)) return f;
  if (auto f = registry_face(HKEY_CURRENT_USER, wanted, user)) return f;
  using Table = std::span<const font_names::FaceFiles>;
  for (const Table table : {Table(WINDOWS_FACES), Table(font_names::SHIPPED_FACES)}) {
    for (const font_names::FaceFiles& known : table) {
      if (known.family != family) continue;
      for (const fs::path& folder : {system, user, shipped_fonts_folder()}) {
        if (folder.empty()) continue;
        if (const fs::path p = folder / std::string(known.files[bold ? 1 : 0]); is_file(p)) return p;
      }
    }
  }
  return std::nullopt;
}

// The faces by family; the default face, then Windows' own sans face, last.
const auto& picker() {
  static const font_names::FacePicker picker(
      [](const std::string& family, bool bold) -> std::optional<std::string> {
        if (auto f = find_face(family, bold)) return utf8(*f);
        return std::nullopt;
      },
      {font_names::DEFAULT_FAMILY, "Arial"});
  return picker;
}

}  // namespace

FontFile font_file(std::string_view family, bool bold) { return picker().pick(family, bold); }

std::string default_font_file() { return picker().default_face(); }

}  // namespace platform
