#include "ui/images.hpp"

#include "geometry/draw_helpers.hpp"
#include "platform/platform.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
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

// The pixel size a PNG's header (IHDR) or a JPEG's frame header (SOFn)
// gives, read before anything is decoded; nullopt with `why` set when the
// file is neither or its header cannot be found.
std::optional<geo::Size> header_size(const std::vector<std::uint8_t>& b, std::string& why) {
  static constexpr std::array<std::uint8_t, 8> PNG{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto two = [&](std::size_t at) { return int{b[at]} << 8 | int{b[at + 1]}; };
  if (b.size() >= PNG.size() && std::equal(PNG.begin(), PNG.end(), b.begin())) {
    if (b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, "IHDR")) {
      why = "the PNG file has no header chunk";
      return std::nullopt;
    }
    const std::uint32_t w = big_endian(&b[16]), h = big_endian(&b[20]);
    constexpr std::uint32_t BIG = 1u << 30;  // beyond any limit, and fits an int
    return geo::Size{static_cast<int>(std::min(w, BIG)), static_cast<int>(std::min(h, BIG))};
  }
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
      if (b[at] != 0xFF) break;
      const std::uint8_t marker = b[at + 1];
      if (marker == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
        at += 2;
        continue;
      }
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame && at + 9 <= b.size()) return geo::Size{two(at + 7), two(at + 5)};
      if (marker == 0xDA || marker == 0xD9) break;  // the scan or the end before any frame
      at += 2 + static_cast<std::size_t>(two(at + 2));
    }
    why = "the JPEG file has no frame header";
    return std::nullopt;
  }
  why = "the file is neither a PNG nor a JPEG image";
  return std::nullopt;
}

}  // namespace

// The file is looked at before it is read: only a regular file of at most
// MAX_IMAGE_BYTES is (a FIFO, a device or a folder is refused without a
// byte read). It is read once: its frame is checked in memory, its pixel
// size read from its header and refused beyond MAX_IMAGE_SIDE before the
// decoder sees it, and the decoder reads the same bytes (with the file's
// extension as IMG_Load gives it).
gfx::SurfacePtr load_image(const std::string& file) {
  const auto refuse = [&](const std::string& why) {
    return ImageError(one_line("cannot read image \"" + file + "\" in folder \"" + current_folder() + "\": " + why));
  };
  const platform::FileRead read = platform::read_regular_file(file, MAX_IMAGE_BYTES);
  switch (read.kind) {
    case platform::FileRead::MISSING:
      throw refuse("there is no such file");
    case platform::FileRead::FOLDER:
      throw refuse("it is a folder, not a file");
    case platform::FileRead::OTHER:
      throw refuse("it is not a regular file (a FIFO, a device or a socket)");
    case platform::FileRead::REGULAR:
      break;
  }
  if (read.error) throw refuse(read.error.message());
  if (read.size > MAX_IMAGE_BYTES) {
    throw refuse("the file is larger than " + std::to_string(MAX_IMAGE_BYTES >> 20) + " MB");
  }
  const std::vector<std::uint8_t>& bytes = read.bytes;
  if (bytes.empty()) throw refuse("the file is empty");
  if (const std::string why = damage(bytes); !why.empty()) throw refuse(why);
  std::string why;
  const std::optional<geo::Size> size = header_size(bytes, why);
  if (!size) throw refuse(why);
  if (size->width > MAX_IMAGE_SIDE || size->height > MAX_IMAGE_SIDE || size->width < 1 || size->height < 1) {
    throw refuse(std::to_string(size->width) + " × " + std::to_string(size->height) + " pixels, beyond the " +
                 std::to_string(MAX_IMAGE_SIDE) + " × " + std::to_string(MAX_IMAGE_SIDE) + " an image may have");
  }
  SDL_Surface* s = nullptr;
  if (bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    const std::size_t dot = file.rfind('.');
    const std::string type = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    s = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                         type.empty() ? nullptr : type.c_str());
  }
  if (s == nullptr) throw refuse(IMG_GetError());
  return gfx::SurfacePtr(s);
}

gfx::SurfacePtr load_image_scaled(const std::string& file, geo::Size size) {
  const gfx::SurfacePtr image = load_image(file);
  // A display narrow enough to scale a picture below one pixel still gets one.
  return draw::resize_surface(image.get(), {std::max(1, size.width), std::max(1, size.height)});
}

}  // namespace ui
