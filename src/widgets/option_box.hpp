// OptionBox: a drop-down list. The head box shows the selected option; a
// left press on the head opens a column of rows below it (or above it, with
// `back`); a left press on a row chooses that row's option.
//
// Rows: with n options the open list has n − 1 rows; row i shows option
// i + 1, so the first option is never offered and can only be shown in the
// head. Row i's rectangle is rect moved vertically by s·(i + 1)·rect.height,
// s = +1 below the head, −1 above it (`back`).
//
// update() reads the pointer once (draw::mouse_get_pos, replaceable in
// tests) and judges every click of the batch by that position, not by the
// events' own positions.
#pragma once

#include "widgets/widgets.hpp"

#include "geometry/geometry.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

namespace widgets {

class OptionBox {
 public:
  // Position, size and font size in design coordinates, multiplied by
  // app.scale and truncated; the font is "corbel", bold. Throws
  // std::invalid_argument when option_list is empty or `selected` is not an
  // index into it: the head could not show anything.
  template <ScaleSource A>
  OptionBox(int x, int y, int w, int h, SDL_Color color_, SDL_Color highlight_color_, int font_size,
            std::vector<std::string> option_list_, const A& app, int selected_ = 0, bool back_ = false)
      : OptionBox(x, y, w, h, color_, highlight_color_, font_size, std::move(option_list_),
                  static_cast<double>(app.scale), selected_, back_) {}

  // The head (highlighted while the pointer is over it) with the selected
  // option centred in black; when open, every row, the row under the pointer
  // highlighted.
  void draw(SDL_Surface* surf) const;

  // Follows the pointer and acts on the left presses of `event_list`.
  // Returns the chosen row (the chosen option's index − 1), or −1.
  int update(Events event_list);

  // The rectangle of row i (0 ≤ i ≤ n − 2).
  geo::Rectangle row_rect(int i) const;
  // n − 1: the rows of the open list.
  int row_count() const { return static_cast<int>(option_list.size()) - 1; }

  SDL_Color color;                       // fill of the head and the rows
  SDL_Color highlight_color;             // fill under the pointer
  geo::Rectangle rect;                   // the head box, window pixels
  TTF_Font* font;                        // owned by the font cache
  std::vector<std::string> option_list;  // n ≥ 1 options
  int selected;                          // the option in the head, 0 ≤ selected < n
  bool draw_menu = false;                // the list is open
  bool menu_active = false;              // the pointer was over the head at the last update
  int active_option = -1;                // the row under the pointer at the last update, or −1
  bool back;                             // rows above the head instead of below

 private:
  OptionBox(int x, int y, int w, int h, SDL_Color color, SDL_Color highlight_color, int font_size,
            std::vector<std::string> option_list, double scale, int selected, bool back);
};

}  // namespace widgets
