#include "demo/parameter_panel.hpp"

#include "geometry/geometry.hpp"
#include "ui/screen_kit.hpp"

#include <algorithm>

namespace demo {

namespace {

constexpr double COLUMN_X = 1600, TRACK_W = 250, TRACK_H = 10;
// The box is wide enough for the widest value (six digits) at its font.
constexpr double BOX_X = 1700, BOX_W = 90, BOX_H = 30;
constexpr double BOX_FONT_SIZE = 24;
// The word beside a refused box: from the box to the window's edge.
constexpr double WORD_GAP = 6, WORD_RIGHT = 1918, WORD_FONT = 16;
constexpr SDL_Color LOCKED_FRAME{185, 185, 185, 255};  // a box a run does not take

}  // namespace

ParameterPanel::ParameterPanel(SDL_Surface* surface, double scale) : surface_(surface), scale_(scale) {
  sliders_.reserve(PARAMETERS);
  boxes_.reserve(PARAMETERS);
  for (int i = 0; i < PARAMETERS; ++i) {
    const physics::ParameterInfo& row = physics::PARAMETERS[static_cast<std::size_t>(i)];
    sliders_.emplace_back(surface, geo::to_pixels(COLUMN_X * scale), geo::to_pixels(track_y(i) * scale),
                          geo::to_pixels(TRACK_W * scale), geo::to_pixels(TRACK_H * scale), row.min, row.max,
                          row.initial, row.step);
    gui::TextBox& box =
        boxes_.emplace_back(surface, geo::to_pixels(BOX_X * scale), geo::to_pixels(box_y(i) * scale),
                            geo::to_pixels(BOX_W * scale), geo::to_pixels(BOX_H * scale),
                            std::max(1, geo::to_pixels(BOX_FONT_SIZE * scale)));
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
  for (int i = 0; i < PARAMETERS; ++i) {
    if (running && !is_live(i)) {
      box(i).blur();  // its value waits for the next Start: nothing to type
    } else {
      box(i).feed(batch);
    }
  }
  const bool keys_typed = typing_before || typing();
  if (const int steps = gui::nudge_steps(batch, /*keys=*/!keys_typed); steps != 0) {
    for (gui::Slider* s : shown(running)) {
      if (s->visible() && s->hovered()) s->nudge_in_proportion(steps);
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

const char* ParameterPanel::refusal_word(gui::NotANumber why, bool ru) {
  switch (why) {
    case gui::NotANumber::NONE:
      return "";
    case gui::NotANumber::EMPTY:
      return ru ? "пусто" : "empty";
    case gui::NotANumber::LETTERS:
      return ru ? "не число" : "not a number";
    case gui::NotANumber::SEPARATORS:
      return ru ? "неясные разделители" : "unclear separators";
    case gui::NotANumber::MALFORMED:
      return ru ? "неполное число" : "incomplete number";
  }
  return "";
}

void ParameterPanel::draw(bool running, bool russian, bool projector) {
  for (gui::Slider& s : sliders_) {
    s.track_color = projector ? SDL_Color{110, 110, 110, 255} : SDL_Color{200, 200, 200, 255};
    s.fill_color = projector ? SDL_Color{40, 80, 180, 255} : SDL_Color{150, 175, 225, 255};
  }
  // Sliders and boxes do not overlap: the order does not show.
  for (const gui::Slider* s : shown(running)) s->draw();
  for (int i = 0; i < PARAMETERS; ++i) {
    gui::TextBox& b = box(i);
    const SDL_Color frame = b.frame_color;
    if (running && !is_live(i)) b.frame_color = LOCKED_FRAME;
    b.draw();
    b.frame_color = frame;
    const std::string word = refusal_word(b.refusal(), russian);
    auto& [text, image] = words_[static_cast<std::size_t>(i)];
    if (word.empty()) continue;
    const int x = b.rect().x + b.rect().w + geo::to_pixels(WORD_GAP * scale_);
    if (text != word || !image) {
      image = ui::render_line_within(ui::FONT_FAMILY, geo::to_pixels(WORD_FONT * scale_), /*bold=*/false, word,
                                     geo::to_pixels(WORD_RIGHT * scale_) - x);
      text = word;
    }
    ui::blit_at(surface_, image.get(), {x, b.rect().y + (b.rect().h - image->h) / 2});
  }
}

}  // namespace demo
