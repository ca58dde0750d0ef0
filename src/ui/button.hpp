// The push button every screen uses: a light grey rectangle with a black
// bold caption centred on it, placed in design coordinates. A passive
// record: screens build buttons, draw them and test their rectangles.
#pragma once

#include "app/app.hpp"
#include "geometry/geometry.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL_ttf.h>

#include <string>
#include <string_view>

namespace ui {

// The fill of a button that stands for the choice in force (a chosen
// setting, a mode that is on).
inline constexpr geo::Color CHOSEN_BUTTON_COLOR{150, 175, 225};

class Button {
 public:
  // position and button_size in design coordinates; font_size in design
  // units. rect = (position, button_size) x scale, fractions dropped; the
  // caption font is `font`, bold, int(font_size x scale) pixels, or the
  // largest smaller size whose caption fits the width less CAPTION_MARGIN
  // each side.
  Button(app::App& app, std::string msg, geo::Vec2 position, geo::Vec2 button_size, double font_size = 36,
         std::string_view font = "corbel");

  // Fills rect with button_color, then copies the caption (not clipped).
  void draw_button() const;

  // A new fill colour; the caption is rendered again on it.
  void set_button_color(geo::Color color);

  static constexpr int CAPTION_MARGIN = 3;  // pixels

  SDL_Surface* screen;                     // the App's window surface
  const bool* projector;                   // the App's projector mode: an outline
  geo::Rectangle rect;                     // window pixels
  TTF_Font* font;                          // owned by the font cache
  geo::Color button_color{240, 240, 240};  // fill
  geo::Color text_color{0, 0, 0};          // caption
  gfx::SurfacePtr msg_image;               // the rendered caption
  geo::Rectangle msg_image_rect;           // where it is copied
  std::string msg;                         // the caption text

 private:
  void _prep_msg(const std::string& text);
};

// The box of `inner` size centred on `outer` in whole pixels: centre =
// (left + width/2, top + height/2), corner = centre - (w/2, h/2), each half
// rounded down.
constexpr geo::Rectangle centre_in(geo::Rectangle outer, geo::Size inner) {
  const int cx = outer.left + geo::floor_div(outer.width, 2);
  const int cy = outer.top + geo::floor_div(outer.height, 2);
  return {cx - geo::floor_div(inner.width, 2), cy - geo::floor_div(inner.height, 2), inner.width, inner.height};
}

}  // namespace ui
