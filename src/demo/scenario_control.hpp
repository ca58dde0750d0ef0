// The lecture's scenarios on the demonstration screen: a drop-down list in
// the strip under the chart (design x 720-995, y 1020-1070, the rows opening
// upwards over the chart), shown in the not-started mode only, as the
// parameters it sets. Its head reads "Сценарий…" / "Scenario…" until one is
// chosen, then the scenario's name.
#pragma once

#include "app/app.hpp"
#include "widgets/option_box.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <vector>

namespace demo {

// The scenarios' names on the list, in the order of physics::SCENARIOS.
inline constexpr std::array<const char*, 3> SCENARIO_LABELS_RU{"Равнораспределение", "Слипание", "Без газа"};
inline constexpr std::array<const char*, 3> SCENARIO_LABELS_EN{"Equipartition", "Binding", "No gas"};

class ScenarioControl {
 public:
  explicit ScenarioControl(app::App& app);

  // The batch's presses on the list: the index into physics::SCENARIOS of
  // the scenario chosen, or -1.
  int update(const std::vector<SDL_Event>& batch);
  void draw(SDL_Surface* screen);
  // The list as drawn (rebuilt for a new language).
  const widgets::OptionBox& box();

 private:
  app::App& app_;
  std::unique_ptr<widgets::OptionBox> box_;
  bool russian_ = true;  // the language the list was made in
  int chosen_ = -1;      // the scenario in the head, or -1
};

}  // namespace demo
