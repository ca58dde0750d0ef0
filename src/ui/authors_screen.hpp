// The authors screen: university and faculty with their logos, lecturer
// and head of the work, the two authors' photographs with their names.
#pragma once

#include "app/app.hpp"
#include "ui/button.hpp"
#include "geometry/geometry.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL_ttf.h>

#include <array>
#include <string>
#include <vector>

namespace ui {

class AuthorsScreen {
 public:
  // Reads "kanterel_logo.jpg", "velmoria_logo.jpg", "vortens.jpg",
  // "plimard.jpg" in that order (ImageError).
  explicit AuthorsScreen(app::App& app);

  void _check_events();
  void _update_screen();
  void _check_buttons(geo::Position mouse_position);

  app::App& app;
  double scale;
  SDL_Surface* screen;
  geo::Color bg_color{255, 255, 255};
  std::string font{"corbel"};
  TTF_Font* little_font;  // 35, regular
  TTF_Font* middle_font;  // 40, bold
  std::array<std::string, 6> strings{"Вельмория", "Кантерель", "Лектор: Дроменко", "Руководитель: Лувасса",
                                     "Вортенс",   "Плимард"};
  std::array<std::string, 6> eng_strings{"Velmoria",      "Kanterel", "Lecturer: Dromenko",
                                         "Head: Luvassa", "Vortens",  "Plimard"};
  std::array<geo::Position, 6> text_positions{
      {{400, 100}, {500, 150}, {670, 850}, {600, 790}, {395, 720}, {1270, 720}}};
  std::array<geo::Position, 6> eng_text_positions{
      {{650, 100}, {500, 150}, {720, 850}, {710, 790}, {395, 720}, {1270, 720}}};
  std::vector<gfx::SurfacePtr> pictures;          // logos and photographs, scaled
  std::vector<geo::Position> pictures_positions;  // window pixels
  std::vector<Button> buttons;                    // Back, RUS/ENG
  std::vector<gfx::SurfacePtr> strings_surfaces;

 private:
  std::vector<Button> make_buttons() const;
};

}  // namespace ui
