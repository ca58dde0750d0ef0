#include "demo/parameter_panel.hpp"

#include "geometry/geometry.hpp"

#include <algorithm>

namespace demo {

namespace {

constexpr double COLUMN_X = 1600, TRACK_W = 250, TRACK_H = 10;
constexpr double BOX_X = 1700, BOX_W = 60, BOX_H = 30;
constexpr int BOX_FONT_SIZE = 20;  // pixels, not scaled

}  // namespace

ParameterPanel::ParameterPanel(SDL_Surface* surface, double scale) {
  sliders_.reserve(PARAMETERS);
  boxes_.reserve(PARAMETERS);
  for (int i = 0; i < PARAMETERS; ++i) {
    const physics::ParameterInfo& row = physics::PARAMETERS[static_cast<std::size_t>(i)];
    sliders_.emplace_back(surface, geo::to_pixels(COLUMN_X * scale), geo::to_pixels(track_y(i) * scale),
                          geo::to_pixels(TRACK_W * scale), geo::to_pixels(TRACK_H * scale), row.min, row.max,
                          row.initial, row.step);
    gui::TextBox& box =
        boxes_.emplace_back(surface, geo::to_pixels(BOX_X * scale), geo::to_pixels(box_y(i) * scale),
                            geo::to_pixels(BOX_W * scale), geo::to_pixels(BOX_H * scale), BOX_FONT_SIZE);
    box.select_on_focus = true;  // a click then typing replaces the value
  }
}

std::array<gui::Slider*, PARAMETERS> ParameterPanel::sliders() {
  std::array<gui::Slider*, PARAMETERS> all{};
  for (int i = 0; i < PARAMETERS; ++i) all[static_cast<std::size_t>(i)] = &slider(i);
  return all;
}

std::array<gui::TextBox*, PARAMETERS> ParameterPanel::boxes() {
  std::array<gui::TextBox*, PARAMETERS> all{};
  for (int i = 0; i < PARAMETERS; ++i) all[static_cast<std::size_t>(i)] = &box(i);
  return all;
}

std::vector<gui::Slider*> ParameterPanel::shown(bool running) {
  std::vector<gui::Slider*> list;
  for (int i = 0; i < PARAMETERS; ++i) {
    if (!running || physics::PARAMETERS[static_cast<std::size_t>(i)].live) list.push_back(&slider(i));
  }
  return list;
}

bool ParameterPanel::typing() const {
  return std::any_of(boxes_.begin(), boxes_.end(), [](const gui::TextBox& b) { return b.focused(); });
}

bool ParameterPanel::feed(const std::vector<SDL_Event>& batch, bool running) {
  const bool typing_before = typing();
  for (gui::Slider& s : sliders_) s.feed(batch);
  for (gui::TextBox& b : boxes_) b.feed(batch);
  const bool keys_typed = typing_before || typing();
  if (const int steps = gui::nudge_steps(batch, /*keys=*/!keys_typed); steps != 0) {
    for (gui::Slider* s : shown(running)) {
      if (s->visible() && s->hovered()) s->nudge(steps);
    }
  }
  for (int i = 0; i < PARAMETERS; ++i) gui::link(slider(i), box(i));
  return keys_typed;
}

std::array<int, PARAMETERS> ParameterPanel::values() const {
  std::array<int, PARAMETERS> v{};
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = sliders_[i].get_value();
  return v;
}

void ParameterPanel::draw(bool running) {
  // Sliders and boxes do not overlap: the order does not show.
  for (const gui::Slider* s : shown(running)) s->draw();
  for (const gui::TextBox& b : boxes_) b.draw();
}

}  // namespace demo
