// The chart area's view control, in the free strip under the chart (design
// x 5-710, y 1020-1070; the scenario list has the rest): "Энергии /
// Energies", "Распределения / Distributions" and "<K>/kT" (the lesson view)
// side by side, and with the distributions shown, the energy they show
// (total, translational, rotational) and the log y axis. The key V goes
// through the three views, L switches the log axis of the distributions
// (the screen passes no keys while a value box takes the typing).
#pragma once

#include "app/app.hpp"
#include "demo/distribution_chart.hpp"
#include "ui/button.hpp"

#include <SDL2/SDL.h>

#include <vector>

namespace demo {

class ViewControl {
 public:
  explicit ViewControl(app::App& app);

  // What the buttons say; the screen keeps it.
  ChartSettings settings;

  // A press at `p`: true when it changed the settings.
  bool click(geo::Position p);
  // V and L, without Ctrl, Alt or the system key, first press only.
  void handle_keys(const std::vector<SDL_Event>& batch);

  // The buttons as they are drawn for the settings and language of the moment.
  const std::vector<ui::Button>& buttons();
  void draw();

 private:
  // What a button does, in the order of buttons().
  enum class Action { ENERGIES, DISTRIBUTIONS, LESSON, TOTAL, TRANSLATION, ROTATION, LOG };
  void apply(Action action);
  std::vector<Action> actions() const;

  app::App& app_;
  std::vector<ui::Button> buttons_;
  int buttons_key_ = -1;  // settings and language the buttons were made for
};

}  // namespace demo
