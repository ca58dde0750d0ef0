// Images the screens read from the working directory.
#pragma once

#include "geometry.hpp"
#include "surface.hpp"

#include <stdexcept>
#include <string>

namespace ui {

// A missing, unreadable or undecodable image. what() is one line naming the
// file and the folder it was looked for in.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `file` from the working directory; throws ImageError.
gfx::SurfacePtr load_image(const std::string& file);

// Reads `file` and resizes it to exactly `size` (whole pixels, at least 1).
gfx::SurfacePtr load_image_scaled(const std::string& file, geo::Size size);

}  // namespace ui
