// Fonts by family name, and text rendering.
//
// The screens ask for the families "corbel" and "couriernew". The platform
// layer resolves a family to a file (platform::font_file): the named face
// when it is installed, else a close free face with Cyrillic (Carlito for
// corbel, Liberation Mono for couriernew), else the default sans face. A
// missing font never ends the program.
//
// Opened fonts are cached by (file, pixel size, bold) for the life of the
// program: opening a face costs far more than rendering a caption, and the
// screens ask for the same few fonts in every frame.
#pragma once

#include "surface.hpp"

#include <SDL2/SDL_ttf.h>

#include <string>
#include <string_view>

namespace fonts {

// The font file for a family; `bold` prefers a bold face.
std::string resolve_family(std::string_view family, bool bold = false);

// The file of the graphics layer's default font (DejaVu Sans, or the default
// sans face).
std::string default_font_path();

// An open font of `family` at `pixel_size` pixels (sizes below 1 become 1).
// When the file found has no bold face and `bold` is asked, SDL_ttf's
// synthetic bold is switched on. The font stays owned by the cache.
TTF_Font* system_font(std::string_view family, int pixel_size, bool bold = false);

// An open font from a file at `pixel_size` pixels; cached like system_font.
// Throws gfx::SdlError when the file cannot be opened.
TTF_Font* file_font(const std::string& path, int pixel_size);

// Closes every cached font (before TTF_Quit).
void close_all();

// Initialises SDL_ttf when it is not yet initialised.
void ensure_ttf();

// Renders UTF-8 text on a transparent background, anti-aliased or not.
// An empty text gives a surface 0 pixels wide and one line high.
gfx::SurfacePtr render(TTF_Font* font, std::string_view text, SDL_Color color, bool antialias);

// Renders UTF-8 text anti-aliased on an opaque background colour.
gfx::SurfacePtr render_shaded(TTF_Font* font, std::string_view text, SDL_Color fg, SDL_Color bg);

// The size the text takes when rendered with `font`.
struct TextExtent {
  int width;
  int height;
};
TextExtent measure(TTF_Font* font, std::string_view text);

}  // namespace fonts
