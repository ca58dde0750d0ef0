#include "chart/image_export.hpp"

#include "geometry/surface.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8  // file names are UTF-8 on every platform
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace chart {

void write_image(SDL_Surface* surface, const std::string& filename) {
  if (surface == nullptr) throw std::invalid_argument("no surface to write");
  const auto dot = filename.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : filename.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

  // stb takes tightly described rows of RGB bytes.
  gfx::SurfacePtr rgb =
      gfx::adopt(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0), "SDL_ConvertSurfaceFormat");
  const int w = rgb->w, h = rgb->h;
  const void* data = rgb->pixels;
  int ok = 0;
  if (ext == "png") {
    ok = stbi_write_png(filename.c_str(), w, h, 3, data, rgb->pitch);
  } else {
    // The other writers take no stride: pack the rows first.
    std::vector<unsigned char> packed(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      std::copy_n(static_cast<const unsigned char*>(data) + static_cast<std::ptrdiff_t>(y) * rgb->pitch, w * 3,
                  packed.data() + static_cast<std::size_t>(y) * w * 3);
    if (ext == "bmp")
      ok = stbi_write_bmp(filename.c_str(), w, h, 3, packed.data());
    else if (ext == "tga")
      ok = stbi_write_tga(filename.c_str(), w, h, 3, packed.data());
    else
      ok = stbi_write_jpg(filename.c_str(), w, h, 3, packed.data(), 95);
  }
  if (ok == 0) throw std::runtime_error("cannot write image file " + filename);
}

}  // namespace chart
