#include "ui/images.hpp"

#include "geometry/draw_helpers.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>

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

}  // namespace

gfx::SurfacePtr load_image(const std::string& file) {
  SDL_Surface* s = IMG_Load(file.c_str());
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
