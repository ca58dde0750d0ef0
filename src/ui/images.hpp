// Images the screens read from the working directory.
#pragma once

#include "geometry.hpp"
#include "surface.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ui {

// A missing, unreadable or undecodable image. what() is one line naming the
// file and the folder it was looked for in.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an image file may be: the screens' images are at most 1920 × 1080;
// a larger one would only cost memory (a PNG of 30000 × 30000 grey pixels
// is 856 KB on disk and 3.6 GB decoded).
inline constexpr int MAX_IMAGE_SIDE = 4096;
inline constexpr std::uintmax_t MAX_IMAGE_BYTES = std::uintmax_t{64} << 20;

// Reads `file` from the working directory: a regular file (not a folder, a
// FIFO or a device) of at most MAX_IMAGE_BYTES, a PNG or a JPEG of at most
// MAX_IMAGE_SIDE pixels a side by its header; throws ImageError.
gfx::SurfacePtr load_image(const std::string& file);

// Reads `file` and resizes it to exactly `size` (whole pixels, at least 1).
gfx::SurfacePtr load_image_scaled(const std::string& file, geo::Size size);

}  // namespace ui
