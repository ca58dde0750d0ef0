#include "ui/images.hpp"

#include "geometry/draw_helpers.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace ui {
namespace {

std::string one_line(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

std::string current_folder() {
  std::error_code ec;
  const auto dir = std::filesystem::current_path(ec);
  return ec ? std::string("(unknown working directory)") : dir.string();
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

// Why a PNG or JPEG file is cut short or damaged, "" when its frame is
// whole: a PNG's chunks each within the file with their checksums right, up
// to IEND; a JPEG from its start marker to its end marker. The decoders
// would otherwise draw what they could of such a file (a JPEG's missing
// rows grey) or print lines of their own. Other files: "" (the decoder
// judges).
std::string damage(const std::vector<std::uint8_t>& b) {
  static constexpr std::array<std::uint8_t, 8> PNG{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= PNG.size() && std::equal(PNG.begin(), PNG.end(), b.begin())) {
    std::size_t at = PNG.size();
    while (at + 12 <= b.size()) {
      const std::uint32_t length = big_endian(&b[at]);
      if (length > b.size() - at - 12) return "a PNG chunk runs past the end of the file (cut short?)";
      const std::uint8_t* type = &b[at + 4];
      if (crc32(type, 4 + std::size_t{length}) != big_endian(type + 4 + length)) {
        return "a PNG chunk's checksum is wrong (damaged file)";
      }
      if (std::equal(type, type + 4, "IEND")) return {};
      at += 12 + std::size_t{length};
    }
    return "the PNG file ends before its last chunk (cut short?)";
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    // The end marker, possibly followed by a little padding.
    const std::size_t from = b.size() > 64 ? b.size() - 64 : 2;
    for (std::size_t i = b.size() - 1; i > from; --i) {
      if (b[i - 1] == 0xFF && b[i] == 0xD9) return {};
    }
    return "the JPEG file has no end marker (cut short?)";
  }
  return {};
}

}  // namespace

// The file is read once: its frame is checked in memory, and the decoder
// reads the same bytes (with the file's extension as IMG_Load gives it). A
// file that cannot be read here (or is empty) goes to IMG_Load by its name,
// whose own words then say why.
gfx::SurfacePtr load_image(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (const std::string why = in ? damage(bytes) : std::string(); !why.empty()) {
    throw ImageError("cannot read image \"" + file + "\" in folder \"" + current_folder() + "\": " + why);
  }
  SDL_Surface* s = nullptr;
  if (in && !bytes.empty() && bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    const std::size_t dot = file.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    s = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                         type.empty() ? nullptr : type.c_str());
  } else {
    s = IMG_Load(file.c_str());
  }
  if (s == nullptr) {
    throw ImageError(
        one_line("cannot read image \"" + file + "\" in folder \"" + current_folder() + "\": " + IMG_GetError()));
  }
  return gfx::SurfacePtr(s);
}

gfx::SurfacePtr load_image_scaled(const std::string& file, geo::Size size) {
  const gfx::SurfacePtr image = load_image(file);
  // A display narrow enough to scale a picture below one pixel still gets one.
  return draw::resize_surface(image.get(), {std::max(1, size.width), std::max(1, size.height)});
}

}  // namespace ui
