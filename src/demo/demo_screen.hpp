// The demonstration screen: it runs the simulation and draws the frame; its
// parts live beside it, each with its test:
//   parameter_panel   the ten sliders with their value boxes and labels
//   run_buttons       Start / Stop / Continue / Finish, Back, RUS/ENG
//   time_warp         steps per running frame, its control and its keys
//   readout           the equipartition readout
//   save_control      Ctrl+S and the Save button, and the line under them
//   view_control      what the chart area shows: energies or distributions
//   scenario_control  the lecture's scenarios, before a run
//
// One frame: _check_events() (buttons, then the widget kit, then the
// sliders' values into the parameter fields and charge / charge_mass / m
// into the running system, then Ctrl+S and the time-warp keys), then
// _update_screen() (background, statistics lines, texts, buttons, box; by
// mode: step, record, chart, gas, dipoles; buttons; widgets; the time-warp
// control and the readout; the save control).
//
// Failures. In every mode the part of the frame that touches the simulation
// state (step, record, chart, gas, dipoles) runs guarded: an exception ends
// the run (mode NOT_STARTED, the history as recorded) and its line says why
// where the save line goes.
//
// Stepping beside the drawing (DemoOptions::step_beside_drawing). A thread
// of its own steps the run while the frame draws: each running frame first
// waits for the batch of steps launched by the frame before, records its
// steps into the history, launches the next batch from where that one ended
// and then draws the state it started from (a copy). Every step is recorded,
// in order, and a batch is as long as when the frame steps it, so the run,
// its history and its saves are the same, bit for bit; the screen shows
// each state one frame later. Whatever reads, replaces or ends the run (a
// save, Start, Back, a new language, a close) first waits for the batch
// being stepped;
// charge, charge_mass and m reach the running system when no batch is being
// stepped, else at the end of the one that is, which is the step at which
// they reach it when the frame steps.
#pragma once

#include "app/app.hpp"
#include "demo/circle_stamp.hpp"
#include "demo/distribution_chart.hpp"
#include "demo/energy_chart.hpp"
#include "demo/energy_history.hpp"
#include "demo/lesson_chart.hpp"
#include "demo/parameter_panel.hpp"
#include "demo/readout.hpp"
#include "demo/run_buttons.hpp"
#include "demo/run_saver.hpp"
#include "demo/scenario_control.hpp"
#include "demo/slide.hpp"
#include "demo/save_control.hpp"
#include "demo/step_worker.hpp"
#include "demo/text_images.hpp"
#include "demo/time_warp.hpp"
#include "demo/view_control.hpp"
#include "geometry/geometry.hpp"
#include "gui/gui.hpp"
#include "physics/particle_system.hpp"
#include "physics/scenarios.hpp"
#include "physics/setup.hpp"
#include "ui/button.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
  // Time units the energy history spans before it slides.
  double history_span = SlidingHistory::DEFAULT_SPAN;
  // One simulation step in place of ParticleSystem::proceed (tests feed fixed
  // energies through it; the parts are read off the state it leaves); empty:
  // proceed, recorded as the engine's step record.
  std::function<physics::StepResult(physics::ParticleSystem&, double dt)> step;
  // Seed of every particle system the screen builds; empty: random
  // (readable_seed).
  std::optional<std::uint64_t> seed;
  // Wall-clock seconds from any fixed origin; empty: the steady clock.
  std::function<double()> clock;
  // A thread of its own steps the run beside the drawing (the program's
  // choice where the platform has threads); `step` and `clock` are then
  // called from that thread. Otherwise the frame steps it.
  bool step_beside_drawing = false;
};

// The seed of a plain Start: six digits, which a lecturer can read out and
// the audience type (--seed and dipole-sim take any 64-bit seed).
inline constexpr std::uint64_t READABLE_SEED_MIN = 100000, READABLE_SEED_MAX = 999999;
std::uint64_t readable_seed();

class DemoScreen {
 public:
  explicit DemoScreen(app::App& app, DemoOptions options = {});
  ~DemoScreen();

  // The box's area in design coordinates (from (0, 0)): the box is drawn at
  // the largest zoom at which it fits, its top-left corner at (0, 0).
  static constexpr double BOX_AREA_WIDTH = 1500, BOX_AREA_HEIGHT = 500;
  // The smallest radius, in window pixels, of a gas particle and of a
  // charge, and the thinnest dipole line: visible on any display.
  static constexpr int MIN_GAS_RADIUS = 2, MIN_CHARGE_RADIUS = 4, MIN_DIPOLE_LINE = 2;
  // Design units per simulation unit for a box of `box_width` x
  // `box_height`: min(1500 / width, 500 / height).
  static double box_zoom(double box_width, double box_height);
  // Window pixels per simulation unit for the box as drawn.
  double box_pixels_per_unit() const;
  // The box as drawn, in window pixels.
  SDL_Rect box_rect() const;
  DemoScreen(const DemoScreen&) = delete;
  DemoScreen& operator=(const DemoScreen&) = delete;

  // The screen contract.
  void _check_events();
  void _update_screen();
  void _check_buttons(geo::Position mouse_position);

  // The input step on a given batch (what _check_events does with the
  // batch it takes from the queue).
  void handle_events(const std::vector<SDL_Event>& batch);

  // True while the screen changes without input (a run in progress): the
  // loop then draws frames back to back; otherwise it may wait for input.
  bool animating() const { return mode == ACTIVATED; }

  // 1. The App, its window surface, its scale.
  app::App& app;
  SDL_Surface* screen;
  double scale;
  // 2. The window's background.
  geo::Color bg_color{255, 255, 255};
  // 3. Labels and statistics lines: "corbel", int(30 scale) pixels.
  TTF_Font* little_font;
  // 4. The buttons of the current mode, as last built (run_buttons).
  // A step failed and ended the run: its line stands where the save line
  // goes, and Start stays off the screen until the next click, so that a
  // click meant for Stop or Finish does not start a new run.
  bool run_failed_ = false;
  RunButtons run_buttons;
  std::vector<ui::Button>& buttons = run_buttons.buttons;
  // 5. Colours: dipole lines, chart series, gas.
  std::array<geo::Color, 2> dipole_colors{geo::Color::GOLD, geo::Color::GREEN};
  std::array<std::string, 4> plot_colors{SERIES_COLORS[0], SERIES_COLORS[1], SERIES_COLORS[2], SERIES_COLORS[3]};
  geo::Color particle_color = geo::Color::BLACK;
  // 6. Simulated time of one step.
  double dt = physics::DEMO_DT;
  // 7. Parameter fields: the set-up Start builds its system from (starting
  //    values until the first input step; the first system has r 7.5),
  //    under the screen's names.
  physics::Setup parameters{.count = 1000, .avg_vel = 500, .distance = 15};
  int& particles_number = parameters.count;
  double& speed = parameters.avg_vel;
  double& m = parameters.m;
  double& radius = parameters.radius;
  double& width = parameters.max_width;
  double& height = parameters.max_height;
  double& d_radius = parameters.d_radius;
  double& r = parameters.distance;  // distance between a dipole's charges; the system gets r / 2
  double& charge = parameters.charge;
  double& charge_mass = parameters.charge_mass;
  double scale0 = 1;  // simulation units -> design coordinates
  // 8. Run mode.
  int mode = NOT_STARTED;
  // 9. Sliders and value boxes: the panel's rows, under the screen's names.
  ParameterPanel panel;
  gui::Slider& slider = panel.slider(physics::COUNT);
  gui::TextBox& textbox = panel.box(physics::COUNT);
  gui::Slider& slider_s = panel.slider(physics::SPEED);
  gui::TextBox& textbox_s = panel.box(physics::SPEED);
  gui::Slider& slider_m = panel.slider(physics::MASS);
  gui::TextBox& textbox_m = panel.box(physics::MASS);
  gui::Slider& slider_radius = panel.slider(physics::RADIUS);
  gui::TextBox& textbox_radius = panel.box(physics::RADIUS);
  gui::Slider& slider_width = panel.slider(physics::WIDTH);
  gui::TextBox& textbox_width = panel.box(physics::WIDTH);
  gui::Slider& slider_height = panel.slider(physics::HEIGHT);
  gui::TextBox& textbox_height = panel.box(physics::HEIGHT);
  gui::Slider& slider_d_radius = panel.slider(physics::D_RADIUS);
  gui::TextBox& textbox_d_radius = panel.box(physics::D_RADIUS);
  gui::Slider& slider_r = panel.slider(physics::DISTANCE);
  gui::TextBox& textbox_r = panel.box(physics::DISTANCE);
  gui::Slider& slider_charge = panel.slider(physics::CHARGE);
  gui::TextBox& textbox_charge = panel.box(physics::CHARGE);
  gui::Slider& slider_charge_mass = panel.slider(physics::CHARGE_MASS);
  gui::TextBox& textbox_charge_mass = panel.box(physics::CHARGE_MASS);
  // 10. Labels 0-9 and statistics lines 10-13, and where they are drawn
  //     (design coordinates of the top-left corner).
  std::array<std::string, 14> strings;
  std::array<std::string, 14> eng_strings;
  std::array<geo::Vec2, 14> positions;
  std::array<geo::Vec2, 14> eng_positions;
  // 11. Energy history (times, data, has_data).
  SlidingHistory history;
  // 12. The simulation, always present; Start replaces it.
  std::unique_ptr<physics::ParticleSystem> particle_system;

  // 13. The time-warp (time_warp), under the screen's names.
  TimeWarp time_warp;
  int& warp = time_warp.setting;
  std::vector<ui::Button>& warp_buttons = time_warp.buttons;
  double& sim_rate = time_warp.rate;

  // 14. Saving the run (save_control).
  SaveControl save_control;
  ui::Button& save_button = save_control.button;
  void save();
  // The line as drawn in the current language; empty when there is none.
  const std::string& save_line() const { return save_control.line(); }
  // 15. The chart's series shown (kinetic 1, kinetic 2, potential, total);
  //     a press on a series' legend entry hides or shows it.
  ShownSeries shown_series{true, true, true, true};
  // 16. What the chart area shows (view_control), and the gas speeds of the
  //     recent running frames that the distributions pool.
  static constexpr std::size_t GAS_POOL_FRAMES = 50;
  ViewControl view_control;
  ChartSettings& chart_settings = view_control.settings;
  physics::SpeedPool gas_pool{GAS_POOL_FRAMES};
  // The distributions view's data, as of the last frame.
  DistributionData distribution_data() const;

  // The slide a save writes beside the run (slide.hpp): the last frame's
  // box, chart area and readout with the caption of the run on screen.
  gfx::SurfacePtr slide();
  // 17. Seeds (the run's is shown beside the readout's kT line). The seed of
  //     the next Start when it is not a random one (the command line's);
  //     Start uses it once.
  std::optional<std::uint64_t> next_seed;
  // The seed of the run on screen (running, paused or finished), if any.
  std::optional<std::uint64_t> run_seed() const;
  // 18. The keys, on a panel over the chart (F1 or "?" shows and hides it).
  bool help_shown = false;
  // 19. The scenario list (not-started mode only).
  ScenarioControl scenario_control;

  // A lecture's set-up: in the not-started mode only, as the sliders, its
  // ten values onto the sliders and into the parameter fields, with the
  // time-warp, the series shown and the chart's view it goes with, its name
  // in the scenario list's head. Returns false (and changes nothing) in
  // another mode.
  bool apply_scenario(const physics::Scenario& scenario);

  // The build rule: a new system from the parameter fields (seeded by
  // `seed`, else by the screen's options, else by readable_seed()).
  std::unique_ptr<physics::ParticleSystem> build_particle_system(std::optional<std::uint64_t> seed = {}) const;

  // Takes over the run of the screen this one replaces (a new language):
  // the parameters and their sliders, the system, the history, the mode, the
  // time-warp, the series shown and the save line. `old` is left with this
  // screen's fresh state.
  void take_run(DemoScreen& old);

  // Waits for the steps being taken beside the drawing, if any, and records
  // them: afterwards the history and the system are those of the run's last
  // step, and nothing steps until the next redraw.
  void settle();

  // Writes lines 10-13 in both languages from the history (fallback texts
  // when a number is not finite).
  void update_statistics();

  // The sliders and value boxes in the order of the parameter table
  // (slider, slider_s, slider_m, slider_radius, ... slider_charge_mass).
  std::array<gui::Slider*, 10> sliders() { return panel.sliders(); }
  std::array<gui::TextBox*, 10> textboxes() { return panel.boxes(); }
  // The sliders the redraw shows in the current mode; only these take the
  // arrow keys and the wheel.
  std::vector<gui::Slider*> shown_sliders() { return panel.shown(mode != NOT_STARTED); }

 private:
  // The run cycle.
  void act(RunAction action);
  void start(std::optional<std::uint64_t> seed = {});
  void take_parameters();
  void handle_keys(const std::vector<SDL_Event>& batch);  // Space, F1 / "?"
  // After a failed run, the first click or Space only brings Start back:
  // true when this was that one.
  bool bring_start_back();
  void draw_help_line();
  std::string seed_note() const;  // the readout's seed line
  void fail_run(std::exception_ptr why);

  // Stepping (see the top of the file).
  bool beside() const { return options_.step_beside_drawing; }
  // The state the frame draws: the copy a batch being stepped started from,
  // else the system itself.
  const physics::ParticleSystem& shown() const;
  void step_beside();  // step 0 of a redraw beside the drawing
  // Runs `batch` on `ps` into `out`, a failure into `failure`.
  void step_batch(physics::ParticleSystem& ps, const StepBatch& batch, const std::function<double()>& now,
                  const StepWorker::Signals* signals, std::vector<physics::StepRecord>& out, std::exception_ptr& failure) const;
  void launch_batch();
  void take_batch();    // waits for the batch being stepped; its records become taken_
  void record_batch();  // taken_ into the history; rethrows the batch's failure
  void discard_batch();
  void apply_running_parameters();  // charge, charge_mass, m into the system

  // The frame.
  void draw_texts();
  void draw_box();
  // Not started: the set-up Start will build (the same seed), or the last
  // run's end after Finish while the parameters are still the run's.
  void follow_setup();
  void simulate_and_draw();  // step 5 of the redraw, guarded
  void draw_chart();
  void pool_gas();  // the gas speeds of the frame into gas_pool
  void draw_gas();
  void draw_dipoles();

  DemoOptions options_;
  TextImages texts_;
  Readout readout_;
  CircleStamps circles_;
  std::vector<geo::Position> gas_centres_;  // reused every frame
  std::vector<double> gas_speeds_;          // reused every running frame
  long frame_steps_ = 0;                    // steps taken by the frame being drawn
  bool has_run_ = false;                    // a run was started on this screen (its seed can be repeated)
  std::uint64_t run_seed_ = 0;              // the seed of the last run started
  // The parameter fields, as the system was built from them.
  using SetupKey = std::array<double, PARAMETERS>;
  SetupKey setup_key() const;
  SetupKey run_key_{};                   // the last run's
  std::optional<SetupKey> shown_key_;    // what the not-started box follows; none: decide again
  bool preview_ = false;                 // particle_system is an unstepped set-up
  bool box_shown_ = false;               // particle_system is drawn in the box
  int help_language_ = -1;                  // the keys' panel as last rendered: 1 Russian, 0 English
  std::vector<gfx::SurfacePtr> help_images_;
  std::array<SDL_Rect, 4> legend_entries_{};  // the chart's legend rows in the last redraw
  std::array<int, PARAMETERS> scenario_values_{};  // the sliders as the scenario in effect set them
  SDL_Rect box_rect_{}, chart_rect_{};        // where the last redraw drew the box and the chart area

  std::optional<physics::ParticleSystem> shown_copy_;  // what a batch being stepped started from
  std::vector<physics::StepRecord> stepped_;                    // the batch's steps (its thread's while it runs)
  std::exception_ptr stepped_failure_;                 // the batch's failure (likewise)
  std::vector<physics::StepRecord> taken_;                      // steps waiting to be recorded
  std::exception_ptr taken_failure_;
  StepWorker stepper_;  // last: it stops before what its batches use goes
};

// The demonstration screen for `app`: a new one, which takes over the run of
// the one the app has (rebuilding it for a new language keeps the run).
app::ScreenRef build_demo_screen(app::App& app);

}  // namespace demo
