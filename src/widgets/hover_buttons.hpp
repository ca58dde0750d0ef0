// Polled buttons: a filled rectangle that can change colour while the pointer
// hovers over it and while the left button is held on it, and that reports a
// press when the button is let go over it.
//
// They poll the pointer (draw::mouse_get_pos / draw::mouse_get_clicked, whose
// source tests replace) instead of taking events. The press state advances
// only in pressed():
//
//   pointer over rect, left held alone   -> _holding = true,  false
//   pointer over rect, otherwise         -> true if _holding was set (the
//                                           release), _holding = false
//   pointer outside rect                 -> _holding = false, false
//
// so leaving the button while holding cancels the press, and a press that
// began outside counts once the held pointer has been seen over the button.
//
// Fill colour at draw(): background, replaced by the hover colour (if any)
// while the pointer is over rect, replaced by the hold colour (if any) while
// _holding. Coordinates are window pixels; nothing is scaled.
#pragma once

#include "geometry/geometry.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <optional>
#include <string>

namespace widgets {

class HoverButtonBase {
 public:
  // A colour that is not wanted is passed as std::nullopt.
  HoverButtonBase(SDL_Surface* surface, geo::Rectangle rect, geo::Color background_color,
                  std::optional<geo::Color> hover_background_color, std::optional<geo::Color> hold_background_color);
  virtual ~HoverButtonBase() = default;

  // The pointer lies in rect (right and bottom edges outside).
  bool _hovered() const;
  // The colour draw() fills with now.
  geo::Color current_color() const;
  // Fills rect; derived buttons then draw their content.
  virtual void draw();
  // True exactly once per completed press (see the top of this file).
  bool pressed();

  SDL_Surface* surface;                              // drawn on; not owned
  geo::Rectangle rect;                               // the button's area
  geo::Color background_color;                       // normal fill
  std::optional<geo::Color> hover_background_color;  // fill under the pointer
  std::optional<geo::Color> hold_background_color;   // fill while a press is held
  bool _holding = false;                             // a press is under way
};

// A caption centred on the rectangle's centre point.
class HoverTextButton : public HoverButtonBase {
 public:
  HoverTextButton(SDL_Surface* surface, geo::Rectangle rect, geo::Color background_color,
                  std::optional<geo::Color> hover_background_color, std::optional<geo::Color> hold_background_color,
                  std::string text, geo::Color text_color, TTF_Font* font);
  void draw() override;

  std::string text;       // the caption, UTF-8
  geo::Color text_color;  // the caption's colour
  TTF_Font* font;         // not owned
};

// An image with its top-left corner on the rectangle's, neither scaled nor
// clipped to it.
class HoverImageButton : public HoverButtonBase {
 public:
  HoverImageButton(SDL_Surface* surface, geo::Rectangle rect, geo::Color background_color,
                   std::optional<geo::Color> hover_background_color, std::optional<geo::Color> hold_background_color,
                   SDL_Surface* image_surface);
  void draw() override;

  SDL_Surface* image_surface;  // not owned
};

// Like the image button, but the image shows only while `active`, which the
// button's owner sets and clears.
class HoverCheckboxButton : public HoverButtonBase {
 public:
  HoverCheckboxButton(SDL_Surface* surface, geo::Rectangle rect, geo::Color background_color,
                      std::optional<geo::Color> hover_background_color, std::optional<geo::Color> hold_background_color,
                      SDL_Surface* image_surface);
  void draw() override;

  SDL_Surface* image_surface;  // not owned
  bool active = false;         // show the image
};

}  // namespace widgets
