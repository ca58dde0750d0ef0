// InputBox: a one-line text field that collects typed text and hands it over
// on Return.
//
//   inactive (black outline)  --press inside-->  active (blue outline)
//   active                    --press inside or anywhere outside-->  inactive
//
// While active, SDL_TEXTINPUT events append their text (whole UTF-8
// characters, Cyrillic included), Backspace removes the last character and
// Return returns the text and empties the field. The text image is rendered
// again only when a key or typed text reaches the active box, so after a
// press the text keeps its former colour until the next key; the outline
// changes at once.
#pragma once

#include "widgets/widgets.hpp"

#include "geometry/geometry.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <optional>
#include <string>
#include <utility>

namespace widgets {

inline constexpr geo::Color COLOR_INACTIVE{0, 0, 0};  // "black"
inline constexpr geo::Color COLOR_ACTIVE{0, 0, 255};  // "blue"

class InputBox {
 public:
  // Position and size in design coordinates, multiplied by app.scale and
  // truncated; the font is "couriernew", bold, at truncate(35 · scale) pixels.
  template <ScaleSource A>
  InputBox(int x, int y, int w, int h, const A& app, std::string initial_text = "")
      : InputBox(x, y, w, h, static_cast<double>(app.scale), std::move(initial_text)) {}

  // One event: a press toggles or drops `active`; keys and typed text edit
  // the active box. Returns the entered text on Return, else nothing.
  std::optional<std::string> handle_event(const SDL_Event& event);

  // Width of rect = max(200, width of txt_surface + 10); nothing else moves.
  void update();

  // txt_surface at (rect.left + 10, rect.top + 2), then a 4-pixel outline
  // inside rect in `color`.
  void draw(SDL_Surface* screen) const;

  geo::Rectangle rect;          // window pixels
  geo::Color color;             // COLOR_INACTIVE or COLOR_ACTIVE
  std::string text;             // typed so far, UTF-8
  TTF_Font* font;               // owned by the font cache
  gfx::SurfacePtr txt_surface;  // text rendered in the colour of its last key
  bool active = false;          // takes keys

  static constexpr int MIN_WIDTH = 200;  // pixels, not scaled
  static constexpr int MARGIN = 10;      // text start and width slack
  static constexpr int TEXT_TOP = 2;     // text offset below the top edge
  static constexpr int OUTLINE = 4;      // outline thickness

 private:
  InputBox(int x, int y, int w, int h, double scale, std::string text);
  void render_text();
};

// Removes the last UTF-8 character of `text` (all its bytes); an empty text
// stays empty.
void pop_utf8_char(std::string& text);

}  // namespace widgets
