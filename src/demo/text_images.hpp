// Rendered lines of text by content and the width they were fitted to: a
// label renders once, a line that shows a number once per value it shows.
#pragma once

#include "geometry/surface.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace demo {

class TextImages {
 public:
  // Lines in `font`; a line fitted to a width is drawn in the same family
  // at `pixel_size`, smaller when it would be wider (ui::render_line_within).
  TextImages(TTF_Font* font, int pixel_size) : font_(font), pixel_size_(pixel_size) {}

  // The image of `text`, owned by the cache; no wider than `max_width`
  // pixels when one is given.
  SDL_Surface* line(const std::string& text, int max_width = std::numeric_limits<int>::max());
  // Lines that belong together (the statistics lines) at one size: the
  // largest at which every one of them is no wider than `max_width`.
  std::vector<SDL_Surface*> alike(const std::vector<std::string>& texts, int max_width);

 private:
  struct Rendered {
    int max_width = 0;
    int size = 0;
    gfx::SurfacePtr image;
  };
  TTF_Font* font_;
  int pixel_size_;
  std::unordered_map<std::string, Rendered> cache_;
};

}  // namespace demo
