// The parameter column of the demonstration screen: ten rows, each a slider,
// the value box beside it and a label above, from one table. The rows are
// made in the table's order (slider, box, slider, box, ...), which is also
// the order of the parameter fields they set.
#pragma once

#include "gui/gui.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <vector>

namespace demo {

// One row, in design coordinates: the slider's track at y `track_y`, its
// range and step and starting value, the value box at y `box_y`, the label.
struct ParameterRow {
  int track_y, min, max, initial, step, box_y;
  const char* label_ru;
  const char* label_en;
};

inline constexpr int PARAMETERS = 10;

// In the order the sliders are made (the particle mass last, though it sits
// third).
inline constexpr std::array<ParameterRow, PARAMETERS> PARAMETER_ROWS{{
    {50, 0, 2000, 0, 1, 70, "Количество частиц", "Number of particles"},                       // particles_number
    {150, 1, 100000, 50000, 1, 170, "Средняя скорость частиц", "Average speed of particles"},  // speed
    {350, 1, 10, 1, 1, 370, "Радиус частицы", "Particle radius"},                              // radius
    {450, 300, 1500, 1500, 100, 470, "Ширина", "Width"},                                       // width
    {550, 300, 500, 500, 100, 570, "Высота", "Height"},                                        // height
    {650, 1, 15, 5, 1, 670, "Радиус заряда", "Charge radius"},                                 // d_radius
    {750, 30, 200, 30, 2, 770, "Расстояние между зарядами", "Distance between charges"},       // r
    {850, 0, 10, 1, 1, 870, "Величина заряда", "Charge value"},                                // charge
    {950, 1, 50, 1, 1, 970, "Масса заряда", "Charge mass"},                                    // charge_mass
    {250, 1, 50, 1, 1, 270, "Масса частицы", "Particle mass"},                                 // m
}};

// Labels are numbered top to bottom, one a row, each 30 above its track.
constexpr int label_index(const ParameterRow& row) { return (row.track_y - 50) / 100; }

// The rows a running system takes at once (charge, charge mass, particle
// mass): the only ones shown during a run.
inline constexpr std::array<int, 3> LIVE_ROWS{7, 8, 9};

class ParameterPanel {
 public:
  ParameterPanel(SDL_Surface* surface, double scale);
  ParameterPanel(const ParameterPanel&) = delete;
  ParameterPanel& operator=(const ParameterPanel&) = delete;

  gui::Slider& slider(int row) { return sliders_[static_cast<std::size_t>(row)]; }
  gui::TextBox& box(int row) { return boxes_[static_cast<std::size_t>(row)]; }
  std::array<gui::Slider*, PARAMETERS> sliders();
  std::array<gui::TextBox*, PARAMETERS> boxes();
  // The sliders drawn: all ten before a run, the live ones during it.
  std::vector<gui::Slider*> shown(bool running);

  // A value box is being typed into.
  bool typing() const;
  // The input step's part: every slider and box takes the batch; the arrow
  // keys (unless a box takes the typing) and the wheel step the shown
  // slider under the pointer; a number entered in a box goes to its slider,
  // and each box not being edited shows its slider's value. True when a box
  // took the batch's keys: it was being typed into when the batch began or
  // is by its end.
  bool feed(const std::vector<SDL_Event>& batch, bool running);

  std::array<int, PARAMETERS> values() const;
  void draw(bool running);

 private:
  std::vector<gui::Slider> sliders_;
  std::vector<gui::TextBox> boxes_;
};

}  // namespace demo
