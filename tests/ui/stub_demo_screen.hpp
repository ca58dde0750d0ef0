// A stand-in for the demonstration screen in the ui tests, which do not link
// the demonstration library: a white page with Back and RUS/ENG where the
// demonstration keeps its own, acting as they do there (RUS/ENG flips only
// the flag).
#pragma once

#include "app.hpp"
#include "button.hpp"
#include "draw_helpers.hpp"
#include "geometry.hpp"
#include "screen_kit.hpp"

#include <vector>

namespace ui_test {

class StubDemoScreen {
 public:
  explicit StubDemoScreen(app::App& a) : app(a), screen(a.screen), buttons(make_buttons()) {}

  void _check_events() { ui::check_contract_events(app, *this); }

  void _update_screen() {
    ui::fill(screen, geo::Color{255, 255, 255});
    buttons = make_buttons();
    for (const ui::Button& b : buttons) b.draw_button();
  }

  void _check_buttons(geo::Position mouse_position) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (!draw::rect_collides_pos(buttons[i].rect, mouse_position)) continue;
      if (i == 0) app.active_screen = app.menu_screen;
      if (i == 1) app.russian = !app.russian;
    }
  }

  app::App& app;
  SDL_Surface* screen;
  std::vector<ui::Button> buttons;  // Back, RUS/ENG

 private:
  std::vector<ui::Button> make_buttons() const {
    std::vector<ui::Button> b;
    b.reserve(2);
    b.emplace_back(app, app.russian ? "Назад" : "Back", geo::Vec2{1000, 900}, geo::Vec2{250, 70}, 30);
    b.emplace_back(app, "RUS/ENG", geo::Vec2{1300, 900}, geo::Vec2{250, 70}, 30);
    return b;
  }
};

}  // namespace ui_test
