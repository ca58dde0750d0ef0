#include "ui/menu_screen.hpp"

#include "geometry/draw_helpers.hpp"
#include "ui/images.hpp"
#include "ui/screen_kit.hpp"

namespace ui {

MenuScreen::MenuScreen(app::App& a)
    : app(a),
      scale(a.scale),
      screen(a.screen),
      little_font(scaled_font(scale, 35, false)),
      middle_font(scaled_font(scale, 40, true)),
      big_font(scaled_font(scale, 50, false)),
      strings{velmoria_name, faculty_name, demonstration_label, subject_name, demonstration_name, demonstration_name_2},
      eng_strings{"Velmoria",   "Kanterel", "Computer demonstration of the course", "Statistical physics",
                  "Korvalenta", "Siremba"},
      positions{{{400, 100}, {500, 150}, {700, 250}, {800, 300}, {730, 400}, {810, 470}}},
      eng_positions{{{650, 100}, {500, 150}, {700, 250}, {830, 300}, {790, 400}, {830, 470}}},
      kanterel_logo(load_image_scaled("kanterel_logo.jpg", {geo::to_pixels(140 * scale), geo::to_pixels(140 * scale)})),
      velmoria_logo(load_image_scaled("velmoria_logo.jpg", {geo::to_pixels(150 * scale), geo::to_pixels(150 * scale)})),
      buttons(make_buttons()) {}

std::vector<Button> MenuScreen::make_buttons() {
  const bool ru = app.russian;
  std::vector<Button> b;
  b.reserve(5);
  b.emplace_back(app, ru ? "Демонстрация" : "Demonstration", geo::Vec2{750, 600}, geo::Vec2{400, 80});
  b.emplace_back(app, ru ? "Теория" : "Theory", geo::Vec2{750, 700}, geo::Vec2{400, 80});
  b.emplace_back(app, ru ? "Авторы" : "Authors", geo::Vec2{750, 800}, geo::Vec2{400, 80});
  b.emplace_back(app, ru ? "Выход" : "Exit", geo::Vec2{750, 900}, geo::Vec2{400, 80});
  b.emplace_back(app, "RUS/ENG", geo::Vec2{1710, 900}, geo::Vec2{170, 70}, 30);
  return b;
}

TTF_Font* MenuScreen::line_font(std::size_t line) const {
  if (line < 2) return middle_font;
  if (line < 4) return little_font;
  return big_font;
}

void MenuScreen::_check_events() { check_contract_events(app, *this); }

void MenuScreen::_update_screen() {
  buttons = make_buttons();
  fill(screen, bg_color);
  const auto& lines = app.russian ? strings : eng_strings;
  const auto& at = app.russian ? positions : eng_positions;
  strings_surfaces.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) strings_surfaces.push_back(render_line(line_font(i), lines[i]));
  for (std::size_t i = 0; i < lines.size(); ++i) blit_at(screen, strings_surfaces[i].get(), at[i] * scale);
  blit_at(screen, kanterel_logo.get(), geo::Position{1600, 80} * scale);
  blit_at(screen, velmoria_logo.get(), geo::Position{180, 80} * scale);
  for (const Button& b : buttons) b.draw_button();
}

void MenuScreen::_check_buttons(geo::Position mouse_position) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!draw::rect_collides_pos(buttons[i].rect, mouse_position)) continue;
    switch (i) {
      case 0:
        app.active_screen = app.demo_screen;
        break;
      case 1:
        app.active_screen = app.theory_screen;
        break;
      case 2:
        app.active_screen = app.authors_screen;
        break;
      case 3:
        app.request_close(0);
        return;
      case 4:
        app.russian = !app.russian;
        app.authors_screen = app.make_authors_screen(app);
        app.demo_screen = app.make_demo_screen(app);
        break;
      default:
        break;
    }
  }
}

}  // namespace ui
