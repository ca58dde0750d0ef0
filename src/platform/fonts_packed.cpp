// Font files in the browser: the free faces packed with the program under
// /fonts (there is no font service to ask).
#include "font_names.hpp"
#include "platform.hpp"

#include <filesystem>

namespace platform {
namespace {

constexpr const char* FONTS_FOLDER = "/fonts";

std::optional<std::string> packed_face(const std::string& family, bool bold) {
  for (const font_names::FaceFiles& face : font_names::SHIPPED_FACES) {
    if (face.family != family) continue;
    const std::filesystem::path file = std::filesystem::path(FONTS_FOLDER) / std::string(face.files[bold ? 1 : 0]);
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return file.string();
  }
  return std::nullopt;
}

const auto& picker() {
  static const font_names::FacePicker picker(packed_face, {font_names::DEFAULT_FAMILY});
  return picker;
}

}  // namespace

FontFile font_file(std::string_view family, bool bold) { return picker().pick(family, bold); }

std::string default_font_file() { return picker().default_face(); }

}  // namespace platform
