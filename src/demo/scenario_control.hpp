// The lecture's scenarios on the demonstration screen: a drop-down list in
// the strip under the chart (design x 720-995, y 1020-1070, the rows opening
// upwards over the chart), shown in the not-started mode only, as the
// parameters it sets. Its head reads "Сценарий…" / "Scenario…" until a
// scenario is in effect (chosen from it, or set by the command line or a
// link), then the scenario's name, until a slider changes what it set.
#pragma once

#include "app/app.hpp"
#include "demo/energy_chart.hpp"
#include "physics/scenarios.hpp"
#include "widgets/option_box.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace demo {

// What the demonstration shows of each scenario, in the order of
// physics::SCENARIOS: its name on the list, and what it sets beside its ten
// values (the time-warp setting and the series shown).
struct ScenarioLook {
  std::string_view name;  // physics::Scenario::name
  const char* label_ru;
  const char* label_en;
  int warp;
  ShownSeries shown;
};
inline constexpr std::array<ScenarioLook, physics::SCENARIOS.size()> SCENARIO_LOOKS{{
    {"equipartition",
     "Равнораспределение",
     "Equipartition",
     4,
     {true, true, true, false}},  // the total, far above, hidden
    {"binding", "Слипание", "Binding", 4, ALL_SERIES_SHOWN},
    {"breaking-apart", "Распад", "Breaking apart", 2, {true, true, true, false}},
    {"no-gas", "Без газа", "No gas", 0, ALL_SERIES_SHOWN},
}};

class ScenarioControl {
 public:
  explicit ScenarioControl(app::App& app);

  // The batch's presses on the list: the index into physics::SCENARIOS of
  // the scenario chosen, or -1.
  int update(const std::vector<SDL_Event>& batch);
  void draw(SDL_Surface* screen);
  // The list as drawn (rebuilt for a new language).
  const widgets::OptionBox& box();
  // The scenario in effect, an index into physics::SCENARIOS, or -1: the
  // head shows it.
  void show(int scenario);
  int shown() const { return chosen_; }

 private:
  app::App& app_;
  std::unique_ptr<widgets::OptionBox> box_;
  bool russian_ = true;  // the language the list was made in
  int chosen_ = -1;      // the scenario in the head, or -1
};

}  // namespace demo
