// Font files on Windows: the installed faces (the registry's font list of
// the machine and of the user, then the usual file names in the Windows
// fonts folder and the user's own), else the free faces shipped in the
// fonts folder beside the program.
#include "font_names.hpp"
#include "platform.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;
using font_names::normalise;

constexpr const wchar_t* FONT_LIST_KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// File names of a family's regular and bold faces: Windows' own for the
// families the screens ask for, those of the shipped free faces for theirs.
struct FaceFiles {
  std::string_view family;  // normalised
  std::array<const wchar_t*, 2> files;  // regular, bold
};
constexpr FaceFiles KNOWN_FILES[] = {
    {"corbel", {L"corbel.ttf", L"corbelb.ttf"}},
    {"couriernew", {L"cour.ttf", L"courbd.ttf"}},
    {"carlito", {L"Carlito-Regular.ttf", L"Carlito-Bold.ttf"}},
    {"liberationmono", {L"LiberationMono-Regular.ttf", L"LiberationMono-Bold.ttf"}},
    {"dejavusans", {L"DejaVuSans.ttf", L"DejaVuSans-Bold.ttf"}},
    {"arial", {L"arial.ttf", L"arialbd.ttf"}},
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
  for (const wchar_t* c = name; *c != L'\0' && *c != L'('; ++c) narrow.push_back(*c < 128 ? static_cast<char>(*c) : '?');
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
    const LONG r = RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &data_size);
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
  for (const FaceFiles& known : KNOWN_FILES) {
    if (known.family != family) continue;
    for (const fs::path& folder : {system, user, shipped_fonts_folder()}) {
      if (folder.empty()) continue;
      if (const fs::path p = folder / known.files[bold ? 1 : 0]; is_file(p)) return p;
    }
  }
  return std::nullopt;
}

// A bold face when asked and there is one, else the regular face.
std::optional<FontFile> find_family(const std::string& family, bool bold) {
  if (bold) {
    if (auto f = find_face(family, true)) return FontFile{utf8(*f), true};
  }
  if (auto f = find_face(family, false)) return FontFile{utf8(*f), false};
  return std::nullopt;
}

// The default face, then Windows' own sans face.
std::optional<FontFile> last_resort(bool bold) {
  for (std::string_view family : {font_names::DEFAULT_FAMILY, std::string_view("Arial")}) {
    if (auto f = find_family(normalise(family), bold)) return f;
  }
  return std::nullopt;
}

}  // namespace

FontFile font_file(std::string_view family, bool bold) {
  const std::string key = normalise(family);
  for (std::string_view candidate : {std::string_view(key), font_names::fallback_family(key)}) {
    if (candidate.empty()) continue;
    if (auto f = find_family(normalise(candidate), bold)) return *f;
  }
  return last_resort(bold).value_or(FontFile{});
}

std::string default_font_file() {
  const std::optional<FontFile> f = last_resort(false);
  return f ? f->path : std::string{};
}

}  // namespace platform
