// The time-warp: how many steps a running frame takes, its control (a line
// and five buttons in the strip under the mode buttons, design x 1000-1590,
// y 980-1075), the keys 1-5 that set it, and the simulated time per
// wall-clock second that the line reports.
#pragma once

#include "app/app.hpp"
#include "demo/text_images.hpp"
#include "ui/button.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <vector>

namespace demo {

// Time-warp settings: steps per running frame, ×1 (one step a frame),
// ×10, ×100, ×1000, and "max" (0 here): as many steps as fit in
// MAX_WARP_SECONDS of the frame, at least one.
inline constexpr std::array<int, 5> WARP_STEPS{1, 10, 100, 1000, 0};
inline constexpr double MAX_WARP_SECONDS = 0.015;

class TimeWarp {
 public:
  // `clock`: wall-clock seconds from any fixed origin; empty: the steady
  // clock.
  TimeWarp(app::App& app, std::function<double()> clock);

  // Index into WARP_STEPS (0: ×1).
  int setting = 0;
  // The five buttons as last drawn, the chosen one tinted.
  std::vector<ui::Button> buttons;
  // Simulated time per wall-clock second of the run, averaged over half a
  // second; 0 while it does not run.
  double rate = 0;

  // Clamped to the settings there are.
  void set(int index);
  // The keys 1-5 (top row or keypad, without Ctrl, Alt or the system key).
  void handle_keys(const std::vector<SDL_Event>& batch);
  // A press at `p`: sets the setting of the button there.
  void click(geo::Position p);

  // One running frame's steps: `step` as often as the setting asks, at
  // least once. A step that throws ends the frame's steps there.
  void run_frame(const std::function<void()>& step) const;
  // After each frame: the steps it took, whether the run is running, the
  // simulated time of one step.
  void measure(bool running, long steps, double dt);

  void draw(SDL_Surface* screen, double scale, TextImages& text);

 private:
  double now() const;
  std::vector<ui::Button> make_buttons() const;

  app::App& app_;
  std::function<double()> clock_;
  int buttons_key_ = -1;  // setting and language the buttons were made for
  long rate_steps_ = 0;   // steps and wall-clock time since the last reading
  double rate_since_ = 0;
};

}  // namespace demo
