// Small pieces the static screens share: the design-scaled font, the plain
// black text line, copying a surface to a point, the contract's event pass.
#pragma once

#include "app.hpp"
#include "geometry.hpp"
#include "surface.hpp"

#include <SDL2/SDL_ttf.h>

#include <string_view>

namespace ui {

// The screens' family.
inline constexpr std::string_view FONT_FAMILY = "corbel";

// `family` at int(design_size x scale) pixels.
TTF_Font* scaled_font(double scale, double design_size, bool bold, std::string_view family = FONT_FAMILY);

// Fills the whole surface with `color`.
void fill(SDL_Surface* surface, geo::Color color);

// A text line in black, without anti-aliasing, on a transparent background.
gfx::SurfacePtr render_line(TTF_Font* font, std::string_view text);

// A text line as render_line draws it in `family` at `pixel_size` pixels;
// when that is wider than `max_width`, at the largest smaller size whose
// line fits (1 pixel at the least, which may still be wider).
gfx::SurfacePtr render_line_within(std::string_view family, int pixel_size, bool bold, std::string_view text,
                                   int max_width);
// The size render_line_within draws `text` at.
int size_within(std::string_view family, int pixel_size, bool bold, std::string_view text, int max_width);

// Copies `image` onto `target` with its top-left corner at `pos`.
void blit_at(SDL_Surface* target, SDL_Surface* image, geo::Position pos);

// A screen's whole _check_events: take the batch, end the process on a
// close request, send each mouse-button press to `screen._check_buttons`
// with the pointer's current position.
template <class S>
void check_contract_events(app::App& app, S& screen) {
  app::handle_screen_events(app, app::take_event_batch(), [&screen](geo::Position p) { screen._check_buttons(p); });
}

}  // namespace ui
