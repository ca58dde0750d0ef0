#include "widgets/hover_buttons.hpp"

#include "geometry/draw_helpers.hpp"

#include <utility>

namespace widgets {

namespace {

void blit_at(SDL_Surface* image, SDL_Surface* target, geo::Position top_left) {
  SDL_Rect dst{top_left.x, top_left.y, image->w, image->h};
  if (SDL_BlitSurface(image, nullptr, target, &dst) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

}  // namespace

// ---- HoverButtonBase ---------------------------------------------------------

HoverButtonBase::HoverButtonBase(SDL_Surface* surface_, geo::Rectangle rect_, geo::Color background,
                                 std::optional<geo::Color> hover, std::optional<geo::Color> hold)
    : surface(surface_),
      rect(rect_),
      background_color(background),
      hover_background_color(hover),
      hold_background_color(hold) {}

bool HoverButtonBase::_hovered() const { return draw::rect_collides_pos(rect, draw::mouse_get_pos()); }

geo::Color HoverButtonBase::current_color() const {
  geo::Color c = background_color;
  if (hover_background_color && _hovered()) c = *hover_background_color;
  if (hold_background_color && _holding) c = *hold_background_color;
  return c;
}

void HoverButtonBase::draw() {
  const SDL_Rect r = draw::to_sdl(rect);
  const SDL_Color c = draw::to_sdl(current_color());
  if (SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, c.r, c.g, c.b)) != 0) gfx::throw_sdl_error("SDL_FillRect");
}

bool HoverButtonBase::pressed() {
  if (!_hovered()) {
    _holding = false;
    return false;
  }
  if (draw::mouse_get_clicked()) {
    _holding = true;
    return false;
  }
  // Over the button and no longer held alone: this is the release.
  return std::exchange(_holding, false);
}

// ---- HoverTextButton ---------------------------------------------------------

HoverTextButton::HoverTextButton(SDL_Surface* surface_, geo::Rectangle rect_, geo::Color background,
                                 std::optional<geo::Color> hover, std::optional<geo::Color> hold, std::string text_,
                                 geo::Color text_color_, TTF_Font* font_)
    : HoverButtonBase(surface_, rect_, background, hover, hold),
      text(std::move(text_)),
      text_color(text_color_),
      font(font_) {}

void HoverTextButton::draw() {
  HoverButtonBase::draw();
  using geo::PositionOrientation;
  draw::draw_text_anchored(surface, text, font, text_color, rect.get_oriented_pos(PositionOrientation::MIDDLE_MIDDLE),
                           PositionOrientation::MIDDLE_MIDDLE);
}

// ---- HoverImageButton --------------------------------------------------------

HoverImageButton::HoverImageButton(SDL_Surface* surface_, geo::Rectangle rect_, geo::Color background,
                                   std::optional<geo::Color> hover, std::optional<geo::Color> hold, SDL_Surface* image)
    : HoverButtonBase(surface_, rect_, background, hover, hold), image_surface(image) {}

void HoverImageButton::draw() {
  HoverButtonBase::draw();
  blit_at(image_surface, surface, rect.top_left_pos());
}

// ---- HoverCheckboxButton -----------------------------------------------------

HoverCheckboxButton::HoverCheckboxButton(SDL_Surface* surface_, geo::Rectangle rect_, geo::Color background,
                                         std::optional<geo::Color> hover, std::optional<geo::Color> hold,
                                         SDL_Surface* image)
    : HoverButtonBase(surface_, rect_, background, hover, hold), image_surface(image) {}

void HoverCheckboxButton::draw() {
  HoverButtonBase::draw();
  if (active) blit_at(image_surface, surface, rect.top_left_pos());
}

}  // namespace widgets
