#include "ui/button.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"

#include <algorithm>
#include "geometry/text_log.hpp"

namespace ui {

Button::Button(app::App& app, std::string text, geo::Vec2 position, geo::Vec2 button_size, double font_size,
               std::string_view family)
    : screen(app.screen),
      projector(&app.projector),
      rect{geo::to_pixels(position.x * app.scale), geo::to_pixels(position.y * app.scale),
           geo::to_pixels(button_size.x * app.scale), geo::to_pixels(button_size.y * app.scale)},
      font(fonts::system_font(family, geo::to_pixels(font_size * app.scale), /*bold=*/true)) {
  // A caption wider than the button is set smaller, to the largest size
  // that fits with a margin each side.
  const int room = rect.width - 2 * CAPTION_MARGIN;
  for (int size = geo::to_pixels(font_size * app.scale); size > 1 && fonts::measure(font, text).width > room;) {
    font = fonts::system_font(family, --size, /*bold=*/true);
  }
  _prep_msg(text);
  msg = std::move(text);
}

void Button::_prep_msg(const std::string& text) {
  msg_image = fonts::render_shaded(font, text, draw::to_sdl(text_color), draw::to_sdl(button_color));
  msg_image_rect = centre_in(rect, {msg_image->w, msg_image->h});
}

void Button::set_button_color(geo::Color color) {
  button_color = color;
  _prep_msg(msg);
}

void Button::draw_button() const {
  draw::fill_rect(screen, draw::to_sdl(rect), draw::to_sdl(button_color));
  textlog::boxed(screen, draw::to_sdl(rect), "button");
  if (*projector) {
    // An outline: a pale button on a washed-out projector vanishes into the page.
    const int w = std::max(2, rect.height / 25);
    const SDL_Color ink = draw::to_sdl(geo::Color::BLACK);
    draw::fill_rect(screen, {rect.left, rect.top, rect.width, w}, ink);
    draw::fill_rect(screen, {rect.left, rect.top + rect.height - w, rect.width, w}, ink);
    draw::fill_rect(screen, {rect.left, rect.top, w, rect.height}, ink);
    draw::fill_rect(screen, {rect.left + rect.width - w, rect.top, w, rect.height}, ink);
  }
  SDL_Rect at = draw::to_sdl(msg_image_rect);
  if (SDL_BlitSurface(msg_image.get(), nullptr, screen, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  textlog::blitted(msg_image.get(), nullptr, screen, msg_image_rect.left, msg_image_rect.top);
}

}  // namespace ui
