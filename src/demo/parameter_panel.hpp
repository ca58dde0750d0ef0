// The parameter column of the demonstration screen: one row for each
// parameter of physics::PARAMETERS, in its order from the top, each a
// slider, the value box under it and a label above (the slider's range,
// step and starting value, and the labels, are the table's).
#pragma once

#include "gui/gui.hpp"
#include "physics/parameters.hpp"

#include <SDL2/SDL.h>

#include "geometry/surface.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace demo {

inline constexpr int PARAMETERS = physics::PARAMETER_COUNT;

// Row i of the column (the table's row i), in design coordinates: its label
// at y 20 + 100·i, the slider's track 30 below, the value box 50 below.
constexpr int label_y(int row) { return 20 + 100 * row; }
constexpr int track_y(int row) { return label_y(row) + 30; }
constexpr int box_y(int row) { return label_y(row) + 50; }

class ParameterPanel {
 public:
  ParameterPanel(SDL_Surface* surface, double scale);
  ParameterPanel(const ParameterPanel&) = delete;
  ParameterPanel& operator=(const ParameterPanel&) = delete;

  gui::Slider& slider(int row) { return sliders_[static_cast<std::size_t>(row)]; }
  gui::TextBox& box(int row) { return boxes_[static_cast<std::size_t>(row)]; }
  gui::Slider& slider(physics::Parameter p) { return slider(static_cast<int>(p)); }
  gui::TextBox& box(physics::Parameter p) { return box(static_cast<int>(p)); }
  std::array<gui::Slider*, PARAMETERS> sliders();
  std::array<gui::TextBox*, PARAMETERS> boxes();
  // The sliders drawn: all ten before a run, the live ones (charge, charge
  // mass, particle mass) during it.
  std::vector<gui::Slider*> shown(bool running);

  // A value box is being typed into.
  bool typing() const;
  // The input step's part: every slider and box takes the batch, but during
  // a run the boxes of the rows only a new Start uses take no typing (one
  // being edited when the run starts stops, without entering); the arrow
  // keys (unless a box takes the typing) and the wheel nudge the shown
  // slider under the pointer in proportion to its value
  // (gui::Slider::nudge_in_proportion); a number entered in a box goes to
  // its slider, and each box not being edited shows its slider's value.
  // True when a box took the batch's keys: it was being typed into when the
  // batch began or is by its end.
  bool feed(const std::vector<SDL_Event>& batch, bool running);

  std::array<int, PARAMETERS> values() const;
  // The sliders shown, every box (those a run does not take paler), and
  // beside a box whose entry was no number a word of why, in the language
  // given. Projector mode: the tracks darker.
  void draw(bool running, bool russian = true, bool projector = false);

  // The word beside a refused box.
  static const char* refusal_word(gui::NotANumber why, bool russian);

 private:
  std::vector<gui::Slider> sliders_;
  std::vector<gui::TextBox> boxes_;
  SDL_Surface* surface_;
  double scale_;
  std::array<std::pair<std::string, gfx::SurfacePtr>, PARAMETERS> words_;  // rendered, by box
};

// The row takes its value into a running system (the table's `live`).
constexpr bool is_live(int row) { return physics::PARAMETERS[static_cast<std::size_t>(row)].live; }

}  // namespace demo
