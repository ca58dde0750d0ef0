#include "placeholder_demo_screen.hpp"

#include "draw_helpers.hpp"
#include "screen_kit.hpp"

namespace ui {

PlaceholderDemoScreen::PlaceholderDemoScreen(app::App& a)
    : app(a), scale(a.scale), screen(a.screen), buttons(make_buttons()) {}

std::vector<Button> PlaceholderDemoScreen::make_buttons() const {
  std::vector<Button> b;
  b.reserve(2);
  b.emplace_back(app, app.russian ? "Назад" : "Back", geo::Vec2{1000, 900}, geo::Vec2{250, 70}, 30);
  b.emplace_back(app, "RUS/ENG", geo::Vec2{1300, 900}, geo::Vec2{250, 70}, 30);
  return b;
}

void PlaceholderDemoScreen::_check_events() { check_contract_events(app, *this); }

void PlaceholderDemoScreen::_update_screen() {
  fill(screen, bg_color);
  buttons = make_buttons();
  for (const Button& b : buttons) b.draw_button();
}

void PlaceholderDemoScreen::_check_buttons(geo::Position mouse_position) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!draw::rect_collides_pos(buttons[i].rect, mouse_position)) continue;
    if (i == 0) app.active_screen = app.menu_screen;
    if (i == 1) app.russian = !app.russian;  // only the flag, as on the demonstration screen
  }
}

}  // namespace ui
