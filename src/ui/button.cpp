#include "ui/button.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"

namespace ui {

Button::Button(app::App& app, std::string text, geo::Vec2 position, geo::Vec2 button_size, double font_size,
               std::string_view family)
    : screen(app.screen),
      rect{geo::to_pixels(position.x * app.scale), geo::to_pixels(position.y * app.scale),
           geo::to_pixels(button_size.x * app.scale), geo::to_pixels(button_size.y * app.scale)},
      font(fonts::system_font(family, geo::to_pixels(font_size * app.scale), /*bold=*/true)) {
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
  SDL_Rect at = draw::to_sdl(msg_image_rect);
  if (SDL_BlitSurface(msg_image.get(), nullptr, screen, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

}  // namespace ui
