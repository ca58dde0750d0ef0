// The time-warp: how many steps a running frame takes, its control (five
// buttons in the strip under Back and RUS/ENG, design x 1000-1590, y
// 978-1028, and its line in two rows right of them under the parameter
// column, x 1605-1915, y 1004-1070), the keys 1-5 that set it, and the
// simulated time per wall-clock second that the line reports.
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
// ×10, ×100, ×1000, and "max" (0 here): as many steps as fit in the
// frame's budget, at least one. A frame that steps the run itself, and then
// draws, steps for MAX_WARP_SECONDS. A thread that steps beside the drawing
// steps for MAX_BESIDE_SECONDS, the frame's whole length (the frame waits
// for it), and on while the frame is not yet done drawing, up to
// MAX_UNTAKEN_SECONDS (a screen no longer drawn leaves its run alone).
inline constexpr std::array<int, 5> WARP_STEPS{1, 10, 100, 1000, 0};
inline constexpr double MAX_WARP_SECONDS = 0.02;
inline constexpr double MAX_BESIDE_SECONDS = 0.033;
inline constexpr double MAX_UNTAKEN_SECONDS = 0.5;

// One frame's steps: `steps` of them, or (steps 0) as many as fit in
// `seconds`, at least one, and then on until they are wanted, up to
// `longest` seconds (when longer than `seconds`).
struct StepBatch {
  int steps = 1;
  double seconds = 0;
  double longest = 0;
};

// Calls `step` as `batch` asks, timed by `now` (seconds); a step that throws
// ends the batch there. `wanted` (if given) tells whether the steps are
// wanted; `cancelled` (if given) ends the batch after the step in progress.
void run_batch(const StepBatch& batch, const std::function<double()>& now, const std::function<void()>& step,
               const std::function<bool()>& wanted = {}, const std::function<bool()>& cancelled = {});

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
  // "max"'s budgets (the benchmarks that chose them vary them).
  double max_seconds = MAX_WARP_SECONDS;
  double max_beside_seconds = MAX_BESIDE_SECONDS;

  // Clamped to the settings there are.
  void set(int index);
  // The keys 1-5 (top row or keypad, without Ctrl, Alt or the system key).
  void handle_keys(const std::vector<SDL_Event>& batch);
  // A press at `p`: sets the setting of the button there.
  void click(geo::Position p);

  // The steps of one running frame (see run_batch): stepped by the frame
  // itself, or beside its drawing.
  StepBatch batch(bool beside_drawing) const;
  // The clock the batches are timed by (the steady clock unless one was
  // given); safe to call from another thread when the given one is.
  std::function<double()> clock() const;
  // After each frame: the steps it took, whether the run is running, the
  // simulated time of one step.
  void measure(bool running, long steps, double dt);

  void draw(SDL_Surface* screen, double scale);

 private:
  double now() const;
  std::vector<ui::Button> make_buttons() const;

  app::App& app_;
  std::function<double()> clock_;
  TextImages text_;       // the line's two rows
  int buttons_key_ = -1;  // setting and language the buttons were made for
  long rate_steps_ = 0;   // steps and wall-clock time since the last reading
  double rate_since_ = 0;
};

}  // namespace demo
