// The demonstration screen: ten parameter sliders with their value boxes,
// the run modes and their buttons, and the frame that steps the simulation,
// records its energies, draws the chart, the box, the gas and the dipoles.
//
// Index
//   [SECTION] Modes and captions
//   [SECTION] Options            what tests and benchmarks may inject
//   [SECTION] DemoScreen         fields in construction order, the contract
//
// One frame: _check_events() (buttons, then the widget kit, then the
// sliders' values into the parameter fields and charge / charge_mass / m
// into the running system), then _update_screen() (background, statistics
// lines, texts, buttons, box; by mode: step, record, slide, chart, gas,
// dipoles; buttons; widgets; the time-warp control; the save button and
// the line of the last save).
//
// Failures. In every mode the part of the frame that touches the simulation
// state (step, record, chart, gas, dipoles) runs guarded: any exception ends
// the run — mode NOT_STARTED, nothing reported, the history as recorded.
#pragma once

#include "app.hpp"
#include "button.hpp"
#include "circle_stamp.hpp"
#include "energy_history.hpp"
#include "geometry.hpp"
#include "gui.hpp"
#include "particle_system.hpp"
#include "run_saver.hpp"
#include "surface.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <exception>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace demo {

// ---------------------------------------------------------------------------
// [SECTION] Modes and captions
// ---------------------------------------------------------------------------

inline constexpr int NOT_STARTED = 0;
inline constexpr int PAUSED = 1;
inline constexpr int ACTIVATED = 2;

// ---------------------------------------------------------------------------
// [SECTION] Options
// ---------------------------------------------------------------------------

// Time-warp settings: steps per running frame, ×1 (one step a frame),
// ×10, ×100, ×1000, and "max" (0 here): as many steps as fit in
// MAX_WARP_SECONDS of the frame, at least one.
inline constexpr std::array<int, 5> WARP_STEPS{1, 10, 100, 1000, 0};
inline constexpr double MAX_WARP_SECONDS = 0.015;

struct DemoOptions {
  // Time units the energy history spans before it slides.
  double history_span = SlidingHistory::DEFAULT_SPAN;
  // One simulation step; empty: ParticleSystem::proceed.
  std::function<physics::StepResult(physics::ParticleSystem&, double dt)> step;
  // Seed of every particle system the screen builds; empty: random.
  std::optional<std::uint64_t> seed;
  // Wall-clock seconds from any fixed origin; empty: the steady clock.
  std::function<double()> clock;
};

// ---------------------------------------------------------------------------
// [SECTION] DemoScreen
// ---------------------------------------------------------------------------

class DemoScreen {
 public:
  explicit DemoScreen(app::App& app, DemoOptions options = {});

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

  // True when the last redraw changed the window only inside `rects`
  // relative to the redraw before it: no input reached the screen in
  // between, and its mode, language, time-warp, box size and widgets are
  // as they were. The rectangles then cover the box with the gas and the
  // dipoles (this frame's and the last one's), the chart, the statistics
  // lines and the time-warp line. False after any other change. (The save
  // button and its line change only through input, a save or Start.)
  bool damage(std::vector<SDL_Rect>& rects) const;

  // 1. The App, its window surface, its scale.
  app::App& app;
  SDL_Surface* screen;
  double scale;
  // 2. The window's background.
  geo::Color bg_color{255, 255, 255};
  // 3. Labels and statistics lines: "corbel", int(30 scale) pixels.
  TTF_Font* little_font;
  // 4. The buttons of the current mode, as last built.
  // A step failed and ended the run: its line stands where the save line
  // goes, and Start stays off the screen until the next click, so that a
  // click meant for Stop or Finish does not start a new run.
  bool run_failed_ = false;  // before buttons: the constructor builds them from it
  std::vector<ui::Button> buttons;
  // 5. Colours: dipole lines, chart series, gas.
  std::array<geo::Color, 2> dipole_colors{geo::Color::GOLD, geo::Color::GREEN};
  std::array<std::string, 4> plot_colors{"gold", "green", "purple", "brown"};
  geo::Color particle_color = geo::Color::BLACK;
  // 6. Simulated time of one step.
  double dt = 0.0001;
  // 7. Parameter fields (starting values until the first input step).
  int particles_number = 1000;
  double speed = 500;
  double m = 1;
  double radius = 1.0;
  double width = 1500;
  double height = 500;
  double d_radius = 5.0;
  double r = 15.0;  // distance between a dipole's charges; the system gets r / 2
  double charge = 1;
  double charge_mass = 1;
  double scale0 = 1;  // simulation units -> design coordinates
  // 8. Run mode.
  int mode = NOT_STARTED;
  // 9. Sliders and value boxes, in the order they are made.
  gui::Slider slider;
  gui::TextBox textbox;
  gui::Slider slider_s;
  gui::TextBox textbox_s;
  gui::Slider slider_radius;
  gui::TextBox textbox_radius;
  gui::Slider slider_width;
  gui::TextBox textbox_width;
  gui::Slider slider_height;
  gui::TextBox textbox_height;
  gui::Slider slider_d_radius;
  gui::TextBox textbox_d_radius;
  gui::Slider slider_r;
  gui::TextBox textbox_r;
  gui::Slider slider_charge;
  gui::TextBox textbox_charge;
  gui::Slider slider_charge_mass;
  gui::TextBox textbox_charge_mass;
  gui::Slider slider_m;
  gui::TextBox textbox_m;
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

  // 13. Time-warp: index into WARP_STEPS (0: ×1) and its control, five
  //     buttons in the strip under the mode buttons; the simulated time per
  //     wall-clock second of the run (0 while it does not run).
  int warp = 0;
  std::vector<ui::Button> warp_buttons;
  double sim_rate = 0;

  // 14. Saving the run (Ctrl+S or this button, in every mode): the history
  //     as a CSV file and the chart as a PNG (run_saver.hpp). The button
  //     sits at design (1480, 505), the line that tells how the last save
  //     went at (1000, 622), kept to x 1590; the line stays until the next
  //     save or Start.
  ui::Button save_button;
  void save();
  // The line as drawn in the current language; empty when there is none.
  const std::string& save_line() const;
  // 15. The chart's series shown (kinetic 1, kinetic 2, potential, total);
  //     a press on a series' legend entry hides or shows it.
  std::array<bool, 4> shown_series{true, true, true, true};

  // The build rule: a new system from the parameter fields.
  std::unique_ptr<physics::ParticleSystem> build_particle_system() const;

  // Writes lines 10-13 in both languages from the history (fallback texts
  // when a number is not finite).
  void update_statistics();

  // The sliders and value boxes in the order of the parameter table
  // (slider, slider_s, slider_radius, ... slider_m).
  std::array<gui::Slider*, 10> sliders();
  std::array<gui::TextBox*, 10> textboxes();
  // The sliders the redraw shows in the current mode; only these take the
  // arrow keys and the wheel.
  std::vector<gui::Slider*> shown_sliders();

 private:
  std::vector<ui::Button> make_buttons(int for_mode) const;
  std::vector<ui::Button> make_warp_buttons() const;
  void set_warp(int index);
  void draw_warp_control();
  void draw_readout();
  void measure_rate(long steps_this_frame);
  double now() const;
  SlidingHistory::Parts step_parts() const;  // of the state the last step left
  void draw_texts();
  void draw_box();
  void simulate_and_draw();  // step 5 of the redraw, guarded
  void step_and_record();
  void draw_chart();
  void draw_gas();
  void draw_dipoles();
  void draw_widgets();
  void draw_save_control();
  // `text` in little_font, or smaller when wider than `max_width` pixels
  // (ui::render_line_within).
  SDL_Surface* text_image(const std::string& text, int max_width = std::numeric_limits<int>::max());

  // What the redraw leaves for damage(): everything that may change the
  // window outside the dynamic areas, compared frame to frame.
  struct StillState {
    int mode_before = -1, mode_after = -1, warp = -1;
    bool russian = false;
    int box_w = 0, box_h = 0;
    std::array<int, 10> slider_values{};
    std::array<bool, 10> slider_held{};
    std::array<bool, 10> box_focus{};
    std::array<bool, 4> shown_series{};
    std::array<bool, 10> box_selected{};
    std::array<std::string, 10> box_texts{};  // typed text may differ from the value
    bool operator==(const StillState&) const = default;
  };
  StillState still_state(int mode_before);
  void extend_scene(long long x0, long long y0, long long x1, long long y1);
  bool input_since_redraw_ = true;
  bool has_redrawn_ = false;
  bool damage_valid_ = false;
  StillState still_;
  SDL_Rect scene_{}, last_scene_{};  // box, gas, dipoles: this redraw, the one before
  SDL_Rect texts_{}, last_texts_{};  // statistics and time-warp lines
  SDL_Rect chart_{};
  std::array<SDL_Rect, 4> legend_entries_{};  // the chart's legend rows in the last redraw

  DemoOptions options_;
  CircleStamps circles_;
  std::vector<geo::Position> gas_centres_;  // reused every frame
  // Buttons are remade only when the mode or the language changed since the
  // last redraw: identical captions, rectangles and pixels.
  int buttons_key_ = -1;
  int warp_key_ = -1;  // the same for the warp control: setting and language
  // Simulated-time rate: steps and wall-clock time since the last reading.
  long frame_steps_ = 0;  // steps taken by the frame being drawn
  long rate_steps_ = 0;
  double rate_since_ = 0;
  // Rendered texts by content and the width they were fitted to; a label
  // renders once, a statistics line once per value it shows.
  struct RenderedText {
    int max_width = 0;
    gfx::SurfacePtr image;
  };
  std::unordered_map<std::string, RenderedText> text_cache_;
  // The equipartition readout's rendered cells, by room and text.
  std::unordered_map<std::string, gfx::SurfacePtr> readout_cache_;
  // The save line: its font, its text fitted in both languages (English,
  // Russian), their images once drawn; the language the button was made in.
  TTF_Font* save_font_;
  std::array<std::string, 2> save_lines_;
  std::array<gfx::SurfacePtr, 2> save_images_;
  void fail_run(std::exception_ptr why);
  bool save_button_russian_;
};

}  // namespace demo
