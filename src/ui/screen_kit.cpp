#include "screen_kit.hpp"

#include "draw_helpers.hpp"
#include "fonts.hpp"

namespace ui {

TTF_Font* scaled_font(double scale, double design_size, bool bold, std::string_view family) {
  return fonts::system_font(family, geo::to_pixels(design_size * scale), bold);
}

void fill(SDL_Surface* surface, geo::Color color) {
  const SDL_Color c = draw::to_sdl(color);
  if (SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, c.r, c.g, c.b)) != 0) {
    gfx::throw_sdl_error("SDL_FillRect");
  }
}

gfx::SurfacePtr render_line(TTF_Font* font, std::string_view text) {
  return fonts::render(font, text, draw::to_sdl(geo::Color::BLACK), /*antialias=*/false);
}

void blit_at(SDL_Surface* target, SDL_Surface* image, geo::Position pos) {
  SDL_Rect at{pos.x, pos.y, image->w, image->h};
  if (SDL_BlitSurface(image, nullptr, target, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

}  // namespace ui
