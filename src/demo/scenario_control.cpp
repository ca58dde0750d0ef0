#include "demo/scenario_control.hpp"

#include <string>

namespace demo {

namespace {

constexpr int X = 720, Y = 1020, W = 275, H = 50, FONT = 24;
constexpr SDL_Color COLOR{240, 240, 240, 255}, HIGHLIGHT{150, 175, 225, 255};

}  // namespace

ScenarioControl::ScenarioControl(app::App& app) : app_(app) {}

const widgets::OptionBox& ScenarioControl::box() {
  if (!box_ || russian_ != app_.russian) {
    std::vector<std::string> options{app_.russian ? "Сценарий…" : "Scenario…"};
    for (const ScenarioLook& look : SCENARIO_LOOKS) options.emplace_back(app_.russian ? look.label_ru : look.label_en);
    box_ = std::make_unique<widgets::OptionBox>(X, Y, W, H, COLOR, HIGHLIGHT, FONT, std::move(options), app_,
                                                chosen_ + 1, /*back=*/true);
    russian_ = app_.russian;
  }
  return *box_;
}

int ScenarioControl::update(const std::vector<SDL_Event>& batch) {
  box();
  const int row = box_->update(batch);
  if (row >= 0) chosen_ = row;
  return row;
}

void ScenarioControl::draw(SDL_Surface* screen) { box().draw(screen); }

void ScenarioControl::show(int scenario) {
  if (scenario == chosen_) return;
  chosen_ = scenario;
  box_.reset();  // the head is made with the list
}

}  // namespace demo
