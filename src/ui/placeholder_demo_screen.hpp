// Stands in for the demonstration screen until it exists: a white page with
// Back and RUS/ENG, where the demonstration's own buttons will be.
#pragma once

#include "app.hpp"
#include "button.hpp"
#include "geometry.hpp"

#include <vector>

namespace ui {

class PlaceholderDemoScreen {
 public:
  explicit PlaceholderDemoScreen(app::App& app);

  void _check_events();
  void _update_screen();
  void _check_buttons(geo::Position mouse_position);

  app::App& app;
  double scale;
  SDL_Surface* screen;
  geo::Color bg_color{255, 255, 255};
  std::vector<Button> buttons;  // Back, RUS/ENG

 private:
  std::vector<Button> make_buttons() const;
};

}  // namespace ui
