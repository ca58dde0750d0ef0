#include "ui/screen_kit.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"
#include "geometry/text_log.hpp"

#include <algorithm>

namespace ui {

TTF_Font* scaled_font(double scale, double design_size, bool bold, std::string_view family) {
  return fonts::system_font(family, geo::to_pixels(design_size * scale), bold);
}

void fill(SDL_Surface* surface, geo::Color color) { draw::fill_surface(surface, draw::to_sdl(color)); }

gfx::SurfacePtr render_line(TTF_Font* font, std::string_view text) {
  return fonts::render(font, text, draw::to_sdl(geo::Color::BLACK), /*antialias=*/false);
}

namespace {

// The largest size up to `pixel_size` at which `text` is no wider than
// `max_width`, given its width `full` at `pixel_size`.
int fitting_size(std::string_view family, int pixel_size, bool bold, std::string_view text, int max_width, int full) {
  if (full <= max_width || pixel_size <= 1) return pixel_size;
  const auto width_at = [&](int size) { return fonts::measure(fonts::system_font(family, size, bold), text).width; };
  // Widths grow about in proportion to the size: start from the proportional
  // guess and settle on the largest size that fits by single steps.
  int size = std::clamp(static_cast<int>(static_cast<long long>(pixel_size) * std::max(max_width, 0) / full), 1,
                        pixel_size - 1);
  while (size > 1 && width_at(size) > max_width) --size;
  while (size + 1 < pixel_size && width_at(size + 1) <= max_width) ++size;
  return size;
}

}  // namespace

gfx::SurfacePtr render_line_within(std::string_view family, int pixel_size, bool bold, std::string_view text,
                                   int max_width) {
  // Most lines fit: render first, and measure only a line that turns out
  // too wide (a rendered line is exactly as wide as its measure).
  gfx::SurfacePtr line = render_line(fonts::system_font(family, pixel_size, bold), text);
  const int size = fitting_size(family, pixel_size, bold, text, max_width, line->w);
  if (size == pixel_size) return line;
  return render_line(fonts::system_font(family, size, bold), text);
}

int size_within(std::string_view family, int pixel_size, bool bold, std::string_view text, int max_width) {
  const int full = fonts::measure(fonts::system_font(family, pixel_size, bold), text).width;
  return fitting_size(family, pixel_size, bold, text, max_width, full);
}

void blit_at(SDL_Surface* target, SDL_Surface* image, geo::Position pos) {
  SDL_Rect at{pos.x, pos.y, image->w, image->h};
  if (SDL_BlitSurface(image, nullptr, target, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  textlog::blitted(image, nullptr, target, pos.x, pos.y);
}

}  // namespace ui
