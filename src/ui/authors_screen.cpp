#include "ui/authors_screen.hpp"

#include "geometry/draw_helpers.hpp"
#include "ui/images.hpp"
#include "ui/screen_kit.hpp"

namespace ui {
namespace {

struct Picture {
  const char* file;
  int size;              // square, design units
  geo::Position corner;  // design coordinates
};
constexpr Picture PICTURES[] = {
    {"kanterel_logo.jpg", 140, {1600, 80}},
    {"velmoria_logo.jpg", 150, {180, 80}},
    {"vortens.jpg", 400, {340, 300}},
    {"plimard.jpg", 400, {1160, 300}},
};

}  // namespace

AuthorsScreen::AuthorsScreen(app::App& a)
    : app(a),
      scale(a.scale),
      screen(a.screen),
      little_font(scaled_font(scale, 35, false)),
      middle_font(scaled_font(scale, 40, true)) {
  for (const Picture& p : PICTURES) {
    const int side = geo::to_pixels(p.size * scale);
    pictures.push_back(load_image_scaled(p.file, {side, side}));
    pictures_positions.push_back(p.corner * scale);
  }
  buttons = make_buttons();
}

std::vector<Button> AuthorsScreen::make_buttons() const {
  std::vector<Button> b;
  b.reserve(2);
  b.emplace_back(app, app.russian ? "Назад" : "Back", geo::Vec2{1300, 900}, geo::Vec2{300, 80}, 36);
  b.emplace_back(app, "RUS/ENG", geo::Vec2{1710, 900}, geo::Vec2{170, 70}, 30);
  return b;
}

void AuthorsScreen::_check_events() { check_contract_events(app, *this); }

void AuthorsScreen::_update_screen() {
  fill(screen, bg_color);
  buttons = make_buttons();
  const auto& lines = app.russian ? strings : eng_strings;
  const auto& at = app.russian ? text_positions : eng_text_positions;
  strings_surfaces.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    strings_surfaces.push_back(render_line(i < 2 ? middle_font : little_font, lines[i]));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) blit_at(screen, strings_surfaces[i].get(), at[i] * scale);
  for (std::size_t i = 0; i < pictures.size(); ++i) blit_at(screen, pictures[i].get(), pictures_positions[i]);
  for (const Button& b : buttons) b.draw_button();
}

void AuthorsScreen::_check_buttons(geo::Position mouse_position) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!draw::rect_collides_pos(buttons[i].rect, mouse_position)) continue;
    if (i == 0) {
      app.active_screen = app.menu_screen;
    } else if (i == 1) {
      app.russian = !app.russian;
      app.demo_screen = app.make_demo_screen(app);
    }
  }
}

}  // namespace ui
