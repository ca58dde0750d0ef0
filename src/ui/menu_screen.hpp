// The title menu: university and faculty with their logos, the course and
// the demonstration's title, and the buttons Demonstration, Theory,
// Authors, Exit and RUS/ENG.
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

class MenuScreen {
 public:
  // Reads "kanterel_logo.jpg", then "velmoria_logo.jpg" (ImageError).
  explicit MenuScreen(app::App& app);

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
  TTF_Font* big_font;     // 50, regular

  std::string velmoria_name{"Вельмория"};
  std::string faculty_name{"Кантерель"};
  std::string demonstration_label{"Компьютерная демонстрация по курсу"};
  std::string subject_name{"Статистическая физика"};
  std::string demonstration_name{"Корвалента"};
  std::string demonstration_name_2{"Сиремба"};
  std::array<std::string, 6> strings;
  std::array<std::string, 6> eng_strings;
  std::array<geo::Position, 6> positions;      // design coordinates
  std::array<geo::Position, 6> eng_positions;  // design coordinates

  gfx::SurfacePtr kanterel_logo;  // 140 x 140 design units
  gfx::SurfacePtr velmoria_logo;  // 150 x 150 design units
  std::vector<Button> buttons;    // Demonstration, Theory, Authors, Exit, RUS/ENG
  std::vector<gfx::SurfacePtr> strings_surfaces;

 private:
  std::vector<Button> make_buttons();
  TTF_Font* line_font(std::size_t line) const;
};

}  // namespace ui
