#include "widgets/option_box.hpp"

#include "geometry/text_log.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"

#include <stdexcept>

namespace widgets {

namespace {

void fill(SDL_Surface* surf, geo::Rectangle r, SDL_Color c) {
  const SDL_Rect sr = draw::to_sdl(r);
  if (SDL_FillRect(surf, &sr, SDL_MapRGBA(surf->format, c.r, c.g, c.b, c.a)) != 0) gfx::throw_sdl_error("SDL_FillRect");
}

// Text in black, centred on the box's centre point.
void centred_text(SDL_Surface* surf, const std::string& text, TTF_Font* font, geo::Rectangle box) {
  using geo::PositionOrientation;
  draw::draw_text_anchored(surf, text, font, geo::Color::BLACK,
                           box.get_oriented_pos(PositionOrientation::MIDDLE_MIDDLE),
                           PositionOrientation::MIDDLE_MIDDLE);
}

}  // namespace

OptionBox::OptionBox(int x, int y, int w, int h, SDL_Color color_, SDL_Color highlight_color_, int font_size,
                     std::vector<std::string> option_list_, double scale, int selected_, bool back_)
    : color(color_),
      highlight_color(highlight_color_),
      rect(scaled_rect(x, y, w, h, scale)),
      font(fonts::system_font("corbel", geo::to_pixels(font_size * scale), /*bold=*/true)),
      option_list(std::move(option_list_)),
      selected(selected_),
      back(back_) {
  if (option_list.empty()) throw std::invalid_argument("OptionBox needs at least one option");
  if (selected < 0 || selected >= static_cast<int>(option_list.size()))
    throw std::invalid_argument("OptionBox: selected option " + std::to_string(selected) + " is not one of the " +
                                std::to_string(option_list.size()) + " options");
}

geo::Rectangle OptionBox::row_rect(int i) const {
  const int s = back ? -1 : 1;
  return {rect.left, rect.top + s * (i + 1) * rect.height, rect.width, rect.height};
}

void OptionBox::draw(SDL_Surface* surf) const {
  fill(surf, rect, menu_active ? highlight_color : color);
  textlog::boxed(surf, {rect.left, rect.top, rect.width, rect.height}, "option list");
  centred_text(surf, option_list[static_cast<std::size_t>(selected)], font, rect);
  if (!draw_menu) return;
  for (int i = 0; i < row_count(); ++i) {
    const geo::Rectangle row = row_rect(i);
    fill(surf, row, i == active_option ? highlight_color : color);
    textlog::overlaid(surf, {row.left, row.top, row.width, row.height});
    centred_text(surf, option_list[static_cast<std::size_t>(i) + 1], font, row);
  }
}

int OptionBox::update(Events event_list) {
  const geo::Position p = draw::mouse_get_pos();
  menu_active = draw::rect_collides_pos(rect, p);

  // Rows are tested open or not; only the n − 1 rows the list draws.
  active_option = -1;
  for (int i = 0; i < row_count(); ++i) {
    if (draw::rect_collides_pos(row_rect(i), p)) {
      active_option = i;
      break;
    }
  }
  if (!menu_active && active_option == -1) draw_menu = false;

  for (const SDL_Event& e : event_list) {
    if (e.type != SDL_MOUSEBUTTONDOWN || e.button.button != SDL_BUTTON_LEFT) continue;
    if (menu_active) {
      draw_menu = !draw_menu;
    } else if (draw_menu && active_option >= 0) {
      selected = active_option + 1;
      draw_menu = false;
      return active_option;
    }
  }
  return -1;
}

}  // namespace widgets
