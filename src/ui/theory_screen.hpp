// The theory screen: five prepared page images turned with "<" and ">".
// The pages fill the room between the title and the buttons, in the
// middle, scaled with the rest of the screen (page_rect).
#pragma once

#include "app.hpp"
#include "button.hpp"
#include "geometry.hpp"
#include "surface.hpp"

#include <SDL2/SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

namespace ui {

class TheoryScreen {
 public:
  // The pages' shape (not PAGE_SIZE: the C library of some targets makes
  // that a macro), and where they are shown, in design coordinates: as
  // large as the room between the title and the buttons allows, in the
  // middle across, scaled with everything else.
  static constexpr geo::Size PAGE_EXTENT{908, 596};
  static constexpr double PAGE_TOP = 122, PAGE_HEIGHT = 780;
  static constexpr double PAGE_WIDTH = PAGE_HEIGHT * PAGE_EXTENT.width / PAGE_EXTENT.height;
  static constexpr double PAGE_LEFT = (1920 - PAGE_WIDTH) / 2;
  // The page's rectangle in window pixels at `scale`.
  static geo::Rectangle page_rect(double scale);

  // Reads "th1.png" ... "th5.png" in order (ImageError).
  explicit TheoryScreen(app::App& app);

  void _check_events();
  void _update_screen();
  void _check_buttons(geo::Position mouse_position);

  // "Страница {page} из {count}" / "Page {page} of {count}" for the page shown.
  std::string page_counter() const;
  // The counter's top-left corner in design coordinates, for the language.
  geo::Position page_counter_position() const;

  app::App& app;
  double scale;
  SDL_Surface* screen;
  geo::Color bg_color{255, 255, 255};
  std::string font{"corbel"};
  TTF_Font* little_font;  // 35, regular
  TTF_Font* middle_font;  // 50, bold
  std::array<std::string, 1> strings{"Теория к демонстрации"};
  std::array<std::string, 1> eng_strings{"Theory for demonstration"};
  std::array<geo::Position, 1> text_positions{{{700, 50}}};
  std::array<geo::Position, 1> eng_text_positions{{{700, 50}}};
  std::vector<gfx::SurfacePtr> theory_pictures;  // page_rect's size each
  int active_picture = 0;                        // 0 .. pages - 1
  std::array<geo::Position, 5> theory_positions{};  // window pixels: page_rect's corner, every page
  std::vector<Button> buttons;  // Back, RUS/ENG, "<", ">"
  std::vector<gfx::SurfacePtr> strings_surfaces;

 private:
  Button make_back() const;
  Button make_rus_eng() const;
};

}  // namespace ui
