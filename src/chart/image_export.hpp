// Writing a surface to an image file, the format named by the extension.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace chart {

// Writes the pixels of `surface` to `filename`: JPEG for ".jpg" and ".jpeg",
// PNG for ".png", BMP for ".bmp", TGA for ".tga" (case ignored), and JPEG
// for any other name. Throws std::runtime_error when the file cannot be
// written.
void write_image(SDL_Surface* surface, const std::string& filename);

}  // namespace chart
