#include "ui/theory_screen.hpp"

#include "geometry/draw_helpers.hpp"
#include "ui/images.hpp"
#include "ui/screen_kit.hpp"

#include <algorithm>

namespace ui {

TheoryScreen::TheoryScreen(app::App& a)
    : app(a),
      scale(a.scale),
      screen(a.screen),
      little_font(scaled_font(scale, 35, false)),
      middle_font(scaled_font(scale, 50, true)) {
  const geo::Rectangle page = page_rect(scale);
  for (const char* file : {"th1.png", "th2.png", "th3.png", "th4.png", "th5.png"}) {
    theory_pictures.push_back(load_image_scaled(file, {page.width, page.height}));
  }
  for (geo::Position& p : theory_positions) p = {page.left, page.top};
  buttons.push_back(make_back());
  buttons.push_back(make_rus_eng());
  buttons.emplace_back(app, "<", geo::Vec2{750, 920}, geo::Vec2{70, 70}, 36);
  buttons.emplace_back(app, ">", geo::Vec2{1150, 920}, geo::Vec2{70, 70}, 36);
}

geo::Rectangle TheoryScreen::page_rect(double s) {
  return {geo::to_pixels(PAGE_LEFT * s), geo::to_pixels(PAGE_TOP * s), geo::to_pixels(PAGE_WIDTH * s),
          geo::to_pixels(PAGE_HEIGHT * s)};
}

Button TheoryScreen::make_back() const {
  return Button(app, app.russian ? "Назад" : "Back", {1350, 920}, {300, 80}, 36);
}

Button TheoryScreen::make_rus_eng() const { return Button(app, "RUS/ENG", {1710, 920}, {170, 70}, 30); }

std::string TheoryScreen::page_counter() const {
  const std::string page = std::to_string(active_picture + 1);
  const std::string count = std::to_string(theory_pictures.size());
  return app.russian ? "Страница " + page + " из " + count : "Page " + page + " of " + count;
}

geo::Position TheoryScreen::page_counter_position() const {
  return app.russian ? geo::Position{870, 950} : geo::Position{900, 950};
}

void TheoryScreen::_check_events() { check_contract_events(app, *this); }

void TheoryScreen::_update_screen() {
  fill(screen, bg_color);
  buttons[0] = make_back();
  buttons[1] = make_rus_eng();
  strings_surfaces.clear();
  strings_surfaces.push_back(render_line(middle_font, (app.russian ? strings : eng_strings)[0]));
  blit_at(screen, strings_surfaces[0].get(), (app.russian ? text_positions : eng_text_positions)[0] * scale);
  const gfx::SurfacePtr counter = render_line(little_font, page_counter());
  blit_at(screen, counter.get(), page_counter_position() * scale);
  blit_at(screen, theory_pictures[active_picture].get(), theory_positions[active_picture]);
  for (const Button& b : buttons) b.draw_button();
}

void TheoryScreen::_check_buttons(geo::Position mouse_position) {
  const int last = static_cast<int>(theory_pictures.size()) - 1;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!draw::rect_collides_pos(buttons[i].rect, mouse_position)) continue;
    switch (i) {
      case 0:
        app.active_screen = app.menu_screen;
        break;
      case 1:
        app.russian = !app.russian;
        app.demo_screen = app.make_demo_screen(app);
        break;
      case 2:
        active_picture = std::max(0, active_picture - 1);
        break;
      case 3:
        active_picture = std::min(active_picture + 1, last);
        break;
      default:
        break;
    }
  }
}

}  // namespace ui
