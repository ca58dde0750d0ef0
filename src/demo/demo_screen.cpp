#include "demo/demo_screen.hpp"

#include "demo/equipartition.hpp"

#include "geometry/draw_helpers.hpp"
#include "platform/platform.hpp"
#include "geometry/text_log.hpp"
#include "plot/rc.hpp"
#include "ui/screen_kit.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace demo {

namespace {

// Labels and statistics lines: little_font's design size, and the design
// x that the labels (up to the window's right edge) and the statistics lines
// (up to the parameter column) end before, margins kept.
constexpr double TEXT_FONT = 30;
constexpr double LABELS_RIGHT = 1920 - 5;
constexpr double STATISTICS_RIGHT = 1600 - 10;

std::array<geo::Vec2, 14> label_positions() {
  std::array<geo::Vec2, 14> p{};
  for (int i = 0; i < PARAMETERS; ++i) p[i] = {1600, static_cast<double>(label_y(i))};
  for (int i = 0; i < 4; ++i) p[10 + i] = {1000, 660.0 + 30 * i};
  return p;
}

// A simulation coordinate or length in window pixels: int(v x f), f the
// box's pixels per unit, refused (std::domain_error) when not finite.
int sim_to_pixels(double v, double f) { return geo::to_pixels(v * f); }

// Projector mode: lines this much wider, gas and charges at least this much
// larger than their smallest.
constexpr double PROJECTOR_WIDTH = 1.6;

// Window coordinates farther out than this are off every surface, whatever
// its size, and still fit SDL2_gfx's 16-bit arguments.
constexpr double FAR_OFF = 16000;

bool drawable(double v) { return v >= -FAR_OFF && v <= FAR_OFF; }  // false for NaN too

// The part of the segment (x1, y1)–(x2, y2), finite ends, within ±FAR_OFF on
// both axes (Liang–Barsky); false when none of it is.
bool clip_far(double& x1, double& y1, double& x2, double& y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x1 + FAR_OFF, FAR_OFF - x1, y1 + FAR_OFF, FAR_OFF - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
  x1 = ax, y1 = ay, x2 = bx, y2 = by;
  return true;
}

// A real window coordinate placed on the nearest whole pixel for SDL2_gfx's
// 16-bit arguments; refused when not finite or out of range.
Sint16 line_coordinate(double v) {
  const int p = geo::to_pixels(std::round(v));
  if (p < std::numeric_limits<Sint16>::min() || p > std::numeric_limits<Sint16>::max()) {
    throw std::range_error("line end point out of the 16-bit range");
  }
  return static_cast<Sint16>(p);
}

// A step the options' hook took: its energies, the parts of the state it
// left.
physics::StepRecord hooked_record(const physics::ParticleSystem& ps, const physics::StepResult& result) {
  physics::StepRecord record;
  record.set_energies(result);
  record.parts = ps.energy_parts();
  return record;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

DemoScreen::DemoScreen(app::App& a, DemoOptions options)
    : app(a),
      screen(a.screen),
      scale(a.scale),
      little_font(ui::scaled_font(a.scale, TEXT_FONT, /*bold=*/false)),
      run_buttons(a, NOT_STARTED, false),
      panel(a.screen, a.scale),
      positions(label_positions()),
      eng_positions(label_positions()),
      history(options.history_span),
      time_warp(a, options.clock),
      save_control(a),
      view_control(a),
      scenario_control(a),
      options_(std::move(options)),
      texts_(little_font, geo::to_pixels(TEXT_FONT * a.scale)) {
  for (std::size_t i = 0; i < physics::PARAMETERS.size(); ++i) {
    strings[i] = physics::PARAMETERS[i].label_ru;
    eng_strings[i] = physics::PARAMETERS[i].label_en;
  }
  update_statistics();
  particle_system = build_particle_system();
}

DemoScreen::~DemoScreen() { stepper_.cancel(); }

std::uint64_t readable_seed() {
  std::random_device device;
  return std::uniform_int_distribution<std::uint64_t>(READABLE_SEED_MIN, READABLE_SEED_MAX)(device);
}

std::unique_ptr<physics::ParticleSystem> DemoScreen::build_particle_system(std::optional<std::uint64_t> seed) const {
  physics::Setup setup = parameters;
  setup.seed = seed ? seed : options_.seed;
  if (!setup.seed) setup.seed = readable_seed();
  return std::make_unique<physics::ParticleSystem>(setup);
}

void DemoScreen::take_run(DemoScreen& old) {
  old.settle();
  for (int i = 0; i < PARAMETERS; ++i) {
    panel.slider(i).set_value(old.panel.slider(i).get_value());
    panel.box(i).set_value(panel.slider(i).get_value());
  }
  parameters = old.parameters;
  std::swap(particle_system, old.particle_system);
  std::swap(history, old.history);
  std::swap(mode, old.mode);
  std::swap(run_failed_, old.run_failed_);
  std::swap(has_run_, old.has_run_);
  std::swap(run_seed_, old.run_seed_);
  std::swap(run_key_, old.run_key_);
  std::swap(shown_key_, old.shown_key_);
  std::swap(preview_, old.preview_);
  std::swap(box_shown_, old.box_shown_);
  std::swap(next_seed, old.next_seed);
  help_shown = old.help_shown;
  time_warp.set(old.time_warp.setting);
  shown_series = old.shown_series;
  chart_settings = old.chart_settings;
  std::swap(gas_pool, old.gas_pool);
  save_control.set_lines(old.save_control.lines());
  update_statistics();
}

app::ScreenRef build_demo_screen(app::App& app) {
  DemoOptions options;
  options.step_beside_drawing = platform::has_worker_threads();
  auto fresh = std::make_shared<DemoScreen>(app, std::move(options));
  if (auto* old = app.demo_screen.get_if<DemoScreen>()) fresh->take_run(*old);
  return app::ScreenRef(fresh);
}

// ---------------------------------------------------------------------------
// Input step
// ---------------------------------------------------------------------------

void DemoScreen::_check_events() { handle_events(app::take_event_batch()); }

void DemoScreen::handle_events(const std::vector<SDL_Event>& batch) {
  // A close: the batch being stepped is taken in first, so that nothing
  // steps when the program ends (and the run is whole while a save keeps
  // it open).
  if (std::any_of(batch.begin(), batch.end(), app::is_close_request)) settle();
  // 1-2. Close request ends the process; presses go to the buttons with the
  //      pointer's current position.
  if (!app::handle_screen_events(app, batch, [this](geo::Position p) { _check_buttons(p); })) return;
  // 3-6. The kit, then every widget, drawn or not; the arrow keys and the
  //      wheel; the boxes' numbers into their sliders and back.
  gui::update(batch);
  // 3a. A scenario chosen from its list (not started only) sets the sliders
  //     before they are read.
  if (mode == NOT_STARTED) {
    if (const int k = scenario_control.update(batch); k >= 0)
      apply_scenario(physics::SCENARIOS[static_cast<std::size_t>(k)]);
  }
  const bool typing = panel.feed(batch, mode != NOT_STARTED);
  // 7-8. The values into the parameter fields, and the three that a running
  //      system takes at once. A scenario's name stays in its list's head
  //      while the sliders hold what it set.
  take_parameters();
  if (scenario_control.shown() >= 0 && panel.values() != scenario_values_) scenario_control.show(-1);
  // 9. Ctrl+S saves, also while a value box is focused (it takes digits
  //    only, so the key is no typing of its).
  for (const SDL_Event& e : batch) {
    if (SaveControl::is_save_key(e)) save();
  }
  // 10. Time-warp, view and run keys, unless a value box takes the typing.
  if (!typing) {
    time_warp.handle_keys(batch);
    view_control.handle_keys(batch);
    handle_keys(batch);
  }
}

// The parameter fields in the order of the panel's rows.
void DemoScreen::take_parameters() {
  const std::array<int, PARAMETERS> v = panel.values();
  for (int i = 0; i < PARAMETERS; ++i) parameters.set(physics::Parameter(i), v[static_cast<std::size_t>(i)]);
  // A system being stepped takes them at the end of its batch.
  if (!stepper_.busy()) apply_running_parameters();
}

void DemoScreen::apply_running_parameters() {
  particle_system->charge = charge;
  particle_system->charge_mass = charge_mass;
  particle_system->m = m;
}

// Space does what the Start / Stop / Continue button does; F1 or "?" shows
// and hides the line of the keys.
void DemoScreen::handle_keys(const std::vector<SDL_Event>& batch) {
  for (const SDL_Event& e : batch) {
    if (e.type != SDL_KEYDOWN || e.key.repeat != 0) continue;
    const Uint16 mod = e.key.keysym.mod;
    if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) continue;
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_F1 || k == SDLK_QUESTION || (k == SDLK_SLASH && (mod & KMOD_SHIFT) != 0)) help_shown = !help_shown;
    if (k != SDLK_SPACE) continue;
    if (bring_start_back()) continue;  // as a click: the first one only brings Start back
    act(mode == NOT_STARTED ? RunAction::START : (mode == ACTIVATED ? RunAction::STOP : RunAction::CONTINUE));
  }
}

bool DemoScreen::bring_start_back() {
  if (!run_failed_) return false;
  run_failed_ = false;
  run_buttons.invalidate();
  return true;
}

void DemoScreen::_check_buttons(geo::Position mouse_position) {
  // The first click after a failed run only brings Start back.
  bring_start_back();
  // The buttons on screen; every one is tested (they do not overlap).
  for (const RunAction action : run_buttons.actions_at(mouse_position)) act(action);
  time_warp.click(mouse_position);
  for (std::size_t k = 0; k < legend_entries_.size(); ++k) {
    const SDL_Rect& e = legend_entries_[k];
    if (draw::rect_collides_pos({e.x, e.y, e.w, e.h}, mouse_position)) shown_series[k] = !shown_series[k];
  }
  if (save_control.clicked(mouse_position)) save();
  view_control.click(mouse_position);
}

void DemoScreen::act(RunAction action) {
  switch (action) {
    case RunAction::BACK:  // nothing steps while the screen is away
      settle();
      app.active_screen = app.menu_screen;
      break;
    case RunAction::START:
      start();
      break;
    case RunAction::REPEAT:  // the last run's seed, the parameters on the sliders
      start(run_seed_);
      break;
    case RunAction::STOP:
      mode = PAUSED;
      break;
    case RunAction::CONTINUE:
      mode = ACTIVATED;
      break;
    case RunAction::FINISH:
      mode = NOT_STARTED;
      // The box keeps the run's end while the parameters are the run's.
      shown_key_ = run_key_;
      preview_ = false;
      box_shown_ = true;
      break;
    case RunAction::LANGUAGE:
      app.russian = !app.russian;
      break;
  }
}

// A set-up the engine refuses, or whose gas does not fit its start grid
// (dipole-sim refuses that too, for the same reason), starts nothing: the
// line says why and the mode stays not started.
void DemoScreen::start(std::optional<std::uint64_t> seed) {
  settle();
  if (!seed) seed = next_seed;
  const std::string problem = physics::ParticleSystem::gas_fit_problem(particles_number, radius, width, height);
  if (!problem.empty()) {
    std::ostringstream points;
    points << physics::ParticleSystem::start_points(radius, width, height);
    save_control.set_lines({"Cannot start: " + problem, "Не начать: " + std::to_string(particles_number) +
                                                            " частиц не помещаются в ящик (точек старта " +
                                                            points.str() + ")"});
    return;
  }
  std::unique_ptr<physics::ParticleSystem> fresh;
  // The set-up on screen is the one a build would give: it starts as it is.
  if (preview_ && shown_key_ == setup_key() && (!seed || *seed == particle_system->seed())) {
    fresh = std::move(particle_system);
  } else {
    try {
      fresh = build_particle_system(seed);
    } catch (const std::invalid_argument& e) {
      save_control.set_lines({std::string("Cannot start: ") + e.what(), std::string("Не начать: ") + e.what()});
      return;
    }
  }
  particle_system = std::move(fresh);
  preview_ = false;
  box_shown_ = true;
  run_key_ = setup_key();
  run_seed_ = particle_system->seed();
  next_seed.reset();
  has_run_ = true;
  mode = ACTIVATED;
  history.reset();
  gas_pool.clear();
  save_control.clear();
}

// Beside the run and its chart: the lesson's histograms, and the
// distributions view when it is shown.
void DemoScreen::save() {
  settle();
  SaveExtras extras;
  extras.histograms = distribution_data();
  if (chart_settings.distributions) extras.view = chart_settings;
  extras.slide = slide();
  save_control.save(history, shown_series, extras);
}

gfx::SurfacePtr DemoScreen::slide() {
  // The readout drawn alone on white, as the frame has it, so that the Save
  // button beside it stays out of the picture.
  gfx::SurfacePtr alone = gfx::make_rgba_surface(screen->w, screen->h);
  SDL_FillRect(alone.get(), nullptr, SDL_MapRGBA(alone->format, 255, 255, 255, 255));
  Readout readout;
  readout.draw(alone.get(), scale, history, app.russian, seed_note());
  return compose_slide(screen, {box_rect_, chart_rect_, readout.drawn_area()},
                       slide_caption(parameters, run_seed(), app.russian), slide_size(screen->w, screen->h), alone.get());
}

// ---------------------------------------------------------------------------
// Redraw
// ---------------------------------------------------------------------------

void DemoScreen::_update_screen() {
  legend_entries_ = {};
  frame_steps_ = 0;
  // 0. Beside the drawing: the batch stepped meanwhile into the history, and
  //    the next one launched.
  if (beside()) step_beside();
  // 1. Background.
  draw::fill_surface(screen, draw::to_sdl(bg_color));
  // 2. Statistics lines from the history left by the previous frame.
  update_statistics();
  // 3. The 14 texts.
  draw_texts();
  // 4. The buttons of the mode, and the empty box (not started: of the
  //    set-up or the run's end that it shows).
  run_buttons.follow(mode, run_failed_, has_run_);
  if (mode == NOT_STARTED) follow_setup();
  draw_box();
  // 5. By mode: the simulation part (may end the run).
  simulate_and_draw();
  time_warp.measure(mode == ACTIVATED, frame_steps_, dt);
  // 6. Buttons (the list built above, even if step 5 ended the run).
  run_buttons.draw();
  // 7. Widgets of the mode as it is now.
  panel.draw(mode != NOT_STARTED, app.russian, app.projector);
  // 8. The time-warp control and the equipartition readout.
  time_warp.draw(screen, scale);
  readout_.draw(screen, scale, history, app.russian, seed_note());
  view_control.draw();
  // 9. The save button and line.
  save_control.draw(screen, scale);
  // 10. The scenario list: open, its rows lie over the chart.
  if (mode == NOT_STARTED) scenario_control.draw(screen);
  // 11. The keys' panel over everything, while it is shown.
  draw_help_line();
}

std::string DemoScreen::seed_note() const {
  const std::optional<std::uint64_t> seed = run_seed();
  return seed ? (app.russian ? "Зерно прогона: " : "Run seed: ") + std::to_string(*seed) : std::string();
}

std::optional<std::uint64_t> DemoScreen::run_seed() const {
  return has_run_ ? std::optional<std::uint64_t>(run_seed_) : std::nullopt;
}

DemoScreen::SetupKey DemoScreen::setup_key() const {
  return {double(particles_number), speed, m, radius, width, height, d_radius, r, charge, charge_mass};
}

void DemoScreen::follow_setup() {
  const SetupKey key = setup_key();
  const bool seed_kept = !preview_ || !next_seed || particle_system->seed() == *next_seed;
  if (shown_key_ == key && seed_kept) return;
  shown_key_ = key;
  preview_ = false;
  box_shown_ = false;
  // A set-up that Start would refuse shows an empty box.
  if (!physics::ParticleSystem::gas_fit_problem(particles_number, radius, width, height).empty()) return;
  settle();  // no batch may be stepping the system replaced
  try {
    particle_system = build_particle_system(next_seed);
  } catch (const std::invalid_argument&) {
    return;
  }
  preview_ = true;
  box_shown_ = true;
}

double DemoScreen::box_zoom(double box_width, double box_height) {
  if (!(box_width > 0) || !(box_height > 0)) return 1;
  return std::min(BOX_AREA_WIDTH / box_width, BOX_AREA_HEIGHT / box_height);
}

double DemoScreen::box_pixels_per_unit() const {
  // The box drawn is the system's when it is shown (its walls), else the
  // parameter fields'.
  const bool own = box_shown_ || mode != NOT_STARTED;
  const double w = own ? shown().max_width : width;
  const double h = own ? shown().max_height : height;
  return box_zoom(w, h) * scale;
}

SDL_Rect DemoScreen::box_rect() const {
  const bool own = box_shown_ || mode != NOT_STARTED;
  const double w = own ? shown().max_width : width;
  const double h = own ? shown().max_height : height;
  const double f = box_pixels_per_unit();
  return {0, 0, geo::to_pixels(w * f), geo::to_pixels(h * f)};
}

bool DemoScreen::apply_scenario(const physics::Scenario& s) {
  if (mode != NOT_STARTED) return false;
  for (int i = 0; i < PARAMETERS; ++i) {
    panel.slider(i).set_value(static_cast<int>(s.setup.get(physics::Parameter(i))));
    panel.box(i).set_value(panel.slider(i).get_value());
  }
  take_parameters();
  scenario_values_ = panel.values();
  int index = -1;
  for (std::size_t k = 0; k < physics::SCENARIOS.size(); ++k)
    if (physics::SCENARIOS[k].name == s.name) index = static_cast<int>(k);
  scenario_control.show(index);
  for (const ScenarioLook& look : SCENARIO_LOOKS) {
    if (look.name != s.name) continue;
    time_warp.set(look.warp);
    shown_series = look.shown;
    chart_settings.distributions = chart_settings.lesson = false;
  }
  return true;
}

// The keys, one a row, on a panel over the chart (the chart's pixels are
// its own again once the panel goes).
void DemoScreen::draw_help_line() {
  constexpr double PANEL_X = 40, PANEL_Y = 530, PANEL_W = 920, PANEL_H = 440, BORDER = 3;
  constexpr double ROW_X = 80, FIRST_ROW_Y = 550, ROW_PITCH = 46, ROW_RIGHT = 940, HELP_FONT = 30;
  if (!help_shown) return;
  constexpr std::array<const char*, 9> RU{"Клавиши",
                                          "Пробел — пуск, пауза, продолжение",
                                          "1–5 — темп времени",
                                          "V — энергии или распределения",
                                          "L — логарифмическая ось распределений",
                                          "P — режим проектора (контраст, толстые линии)",
                                          "Ctrl+S — сохранить прогон",
                                          "F11 — весь экран",
                                          "F1 или ? — убрать эту справку"};
  constexpr std::array<const char*, 9> EN{"Keys",
                                          "Space: start, stop, continue",
                                          "1-5: time-warp",
                                          "V: energies or distributions",
                                          "L: log axis of the distributions",
                                          "P: projector mode (contrast, thick lines)",
                                          "Ctrl+S: save the run",
                                          "F11: full screen",
                                          "F1 or ?: hide these keys"};
  const auto& rows = app.russian ? RU : EN;
  const int language = app.russian ? 1 : 0;
  if (help_language_ != language) {
    help_images_.clear();
    const int x = geo::to_pixels(ROW_X * scale);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      help_images_.push_back(ui::render_line_within(ui::FONT_FAMILY, geo::to_pixels(HELP_FONT * scale), /*bold=*/i == 0,
                                                    rows[i], geo::to_pixels(ROW_RIGHT * scale) - x));
    }
    help_language_ = language;
  }
  const SDL_Rect sheet{geo::to_pixels(PANEL_X * scale), geo::to_pixels(PANEL_Y * scale),
                       geo::to_pixels(PANEL_W * scale), geo::to_pixels(PANEL_H * scale)};
  const int border = std::max(1, geo::to_pixels(BORDER * scale));
  draw::fill_rect(screen, sheet, draw::to_sdl(geo::Color::BLACK));
  textlog::overlaid(screen, sheet);
  draw::fill_rect(screen, {sheet.x + border, sheet.y + border, sheet.w - 2 * border, sheet.h - 2 * border},
                  draw::to_sdl(geo::Color::WHITE));
  for (std::size_t i = 0; i < help_images_.size(); ++i) {
    ui::blit_at(screen, help_images_[i].get(),
                {geo::to_pixels(ROW_X * scale), geo::to_pixels((FIRST_ROW_Y + ROW_PITCH * static_cast<double>(i)) * scale)});
  }
}

void DemoScreen::update_statistics() {
  const auto [mean1, dev1] = history.kinetic_stats(1);
  const auto [mean2, dev2] = history.kinetic_stats(2);
  const bool finite = std::isfinite(mean1) && std::isfinite(dev1) && std::isfinite(mean2) && std::isfinite(dev2);
  const std::array<double, 4> v{mean1, dev1, mean2, dev2};
  for (int n = 1; n <= 2; ++n) {
    // Engineering notation in the simulation's units (the chart's y axis).
    const std::string mean = finite ? engineering(v[2 * (n - 1)]) : "0";
    const std::string dev = finite ? engineering(v[2 * (n - 1) + 1]) : "0";
    const std::string k = std::to_string(n);
    strings[8 + 2 * n] = "Средняя кин. энергия " + k + " диполя: " + mean + " ед.";
    strings[9 + 2 * n] = "Стандарт. отклон. кин. энергии " + k + " диполя: " + dev + " ед.";
    eng_strings[8 + 2 * n] = "Average kin. energy of " + k + " dipole: " + mean + " units";
    eng_strings[9 + 2 * n] = "Standard dev. of " + k + " dipole: " + dev + " units";
  }
}

void DemoScreen::draw_texts() {
  const auto& texts = app.russian ? strings : eng_strings;
  const auto& places = app.russian ? positions : eng_positions;
  const auto at = [&](std::size_t i) {
    return geo::Position{geo::to_pixels(places[i].x * scale), geo::to_pixels(places[i].y * scale)};
  };
  // A label may reach the window's right edge, a longer one is drawn
  // smaller; the four statistics lines reach the parameter column, all at
  // the size at which the longest fits.
  for (std::size_t i = 0; i < 10; ++i) {
    ui::blit_at(screen, texts_.line(texts[i], geo::to_pixels(LABELS_RIGHT * scale) - at(i).x), at(i));
  }
  const std::vector<SDL_Surface*> lines = texts_.alike(
      {texts.begin() + 10, texts.end()}, geo::to_pixels(STATISTICS_RIGHT * scale) - at(10).x);
  for (std::size_t i = 10; i < texts.size(); ++i) ui::blit_at(screen, lines[i - 10], at(i));
}

void DemoScreen::draw_box() {
  const SDL_Rect box = box_rect();
  const int w = box.w, h = box.h;
  const SDL_Color line = draw::to_sdl(geo::Color::BLACK);
  box_rect_ = {0, 0, w, h};
  draw::fill_rect(screen, {0, 0, w, h}, draw::to_sdl(geo::Color::WHITE));
  textlog::boxed(screen, {0, 0, w, h}, "simulation box");
  // The outline, 1 pixel wide (3 for a projector), inside the rectangle:
  // top, bottom, left, right.
  const int t = std::min({app.projector ? 3 : 1, w, h});
  draw::fill_rect(screen, {0, 0, w, t}, line);
  draw::fill_rect(screen, {0, h - t, w, t}, line);
  draw::fill_rect(screen, {0, 0, t, h}, line);
  draw::fill_rect(screen, {w - t, 0, t, h}, line);
}

// ---------------------------------------------------------------------------
// Simulation part
// ---------------------------------------------------------------------------

void DemoScreen::simulate_and_draw() {
  // Running: step, record, chart, gas, dipoles. Paused: chart, gas,
  // dipoles. Not started: chart. A failure ends the run, keeps the history
  // as recorded and says why; what was drawn stays on screen.
  try {
    if (mode == ACTIVATED && !beside()) {
      step_batch(*particle_system, time_warp.batch(false), time_warp.clock(), nullptr, taken_, taken_failure_);
      record_batch();
    }
    draw_chart();
    if (mode != NOT_STARTED) {
      draw_gas();
      draw_dipoles();
    }
  } catch (...) {
    fail_run(std::current_exception());
    return;
  }
  if (mode != NOT_STARTED || !box_shown_) return;
  // Not started: the set-up or the run's end, which is no run to fail; a
  // state that cannot be drawn (a failed run's) leaves the box empty.
  try {
    draw_gas();
    draw_dipoles();
  } catch (...) {
    box_shown_ = false;
  }
}

void DemoScreen::fail_run(std::exception_ptr why) {
  discard_batch();  // the steps after the failure are not the run's
  mode = NOT_STARTED;
  run_failed_ = true;
  // The box shows what Start would build next.
  shown_key_.reset();
  try {
    std::rethrow_exception(why);
  } catch (const std::domain_error&) {  // the rescaling's negative target
    save_control.set_lines({"Run stopped: the potential energy rose above the total.",
                            "Прогон остановлен: потенциальная энергия превысила полную."});
  } catch (...) {
    save_control.set_lines({"Run stopped: a step could not be computed or drawn.",
                            "Прогон остановлен: шаг не удалось вычислить или нарисовать."});
  }
}

// ---------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------

// Every step is recorded, so k frames at ×n leave the history of k·n frames
// at ×1. A failing step ends the batch with the steps so far kept.
void DemoScreen::step_batch(physics::ParticleSystem& ps, const StepBatch& batch, const std::function<double()>& now,
                            const StepWorker::Signals* signals, std::vector<physics::StepRecord>& out,
                            std::exception_ptr& failure) const {
  const auto& step = options_.step;
  const double h = dt;
  try {
    run_batch(
        batch, now,
        [&] {
          if (step) {
            const physics::StepResult result = step(ps, h);
            out.push_back(hooked_record(ps, result));
          } else {
            ps.proceed(h);
            out.push_back(ps.last_step());
          }
        },
        signals ? std::function<bool()>([signals] { return signals->wanted.load(); }) : std::function<bool()>(),
        signals ? std::function<bool()>([signals] { return signals->cancelled.load(); }) : std::function<bool()>());
  } catch (...) {
    failure = std::current_exception();
  }
}

const physics::ParticleSystem& DemoScreen::shown() const { return stepper_.busy() ? *shown_copy_ : *particle_system; }

// The steps of a batch are recorded, and the gas pooled, as the frame that
// stepped them would have: under the parameters they ran with. The ones
// set meanwhile reach the system before the next batch.
void DemoScreen::step_beside() {
  std::exception_ptr failure;
  try {
    take_batch();
    if (mode == ACTIVATED && !taken_failure_) launch_batch();
    record_batch();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!stepper_.busy()) apply_running_parameters();
  if (failure) fail_run(failure);
}

// The frame draws the copy while the thread steps the system. A thread
// that cannot be started leaves the stepping to the frame.
void DemoScreen::launch_batch() {
  physics::ParticleSystem& ps = *particle_system;
  if (shown_copy_) {
    *shown_copy_ = ps;
  } else {
    shown_copy_.emplace(ps);
  }
  apply_running_parameters();
  try {
    stepper_.launch(
        [this, &ps, batch = time_warp.batch(true), now = time_warp.clock()](const StepWorker::Signals& signals) {
          step_batch(ps, batch, now, &signals, stepped_, stepped_failure_);
        });
  } catch (const std::system_error&) {
    options_.step_beside_drawing = false;
  }
}

void DemoScreen::take_batch() {
  if (!stepper_.busy()) return;
  stepper_.wait();
  if (taken_.empty()) {
    std::swap(taken_, stepped_);
  } else {
    taken_.insert(taken_.end(), stepped_.begin(), stepped_.end());
  }
  stepped_.clear();
  if (!taken_failure_) taken_failure_ = stepped_failure_;
  stepped_failure_ = nullptr;
}

void DemoScreen::record_batch() {
  const bool whole = !taken_.empty() && !taken_failure_;
  std::exception_ptr failure = std::exchange(taken_failure_, nullptr);
  try {
    for (const physics::StepRecord& step : taken_) {
      history.record_step(step, dt);
      ++frame_steps_;
    }
  } catch (...) {  // out of memory: the steps not recorded go
    failure = std::current_exception();
  }
  taken_.clear();
  if (failure) std::rethrow_exception(failure);
  if (whole) pool_gas();
}

void DemoScreen::discard_batch() {
  if (!stepper_.busy()) return;
  stepper_.cancel();
  stepped_.clear();
  stepped_failure_ = nullptr;
  apply_running_parameters();
}

void DemoScreen::settle() {
  if (!stepper_.busy()) return;
  std::exception_ptr failure;
  try {
    take_batch();
    record_batch();
  } catch (...) {
    failure = std::current_exception();
  }
  apply_running_parameters();
  if (failure) fail_run(failure);
}

DistributionData DemoScreen::distribution_data() const {
  DistributionData d;
  d.lesson = &history.lesson();
  for (int s = 0; s < physics::LessonHistograms::GAS; ++s)
    d.inefficiency[static_cast<std::size_t>(s)] =
        history.lesson_inefficiency(static_cast<physics::LessonHistograms::Series>(s));
  d.gas = &gas_pool.histogram();
  const physics::ParticleSystem& ps = shown();
  d.inefficiency[physics::LessonHistograms::GAS] = gas_pool.inefficiency(
      physics::mean_free_time(ps.count, ps.radius, ps.max_width, ps.max_height, ps.energy_parts().kT, ps.m));
  d.stuck = history.has_data() && history.part(SlidingHistory::STUCK, history.size() - 1) != 0;
  return d;
}

void DemoScreen::pool_gas() {
  const physics::ParticleSystem& ps = shown();
  ps.gas_speeds(gas_speeds_);
  gas_pool.push(gas_speeds_, ps.energy_parts().kT, ps.m, history.last_time());
}

// The window's charts scale with the frame as every other element does:
// their dots per inch are the defaults' times the scale, so a chart covers
// (1000, 500) x scale from (0, 500) x scale, its texts and lines in
// proportion. Saved charts keep the defaults.
namespace {

// In projector mode the series are drawn thicker.
class ChartScale {
 public:
  ChartScale(double scale, bool projector) : before_(plot::rc()) {
    plot::rc().figure_dpi = before_.figure_dpi * scale;
    if (projector) plot::rc().line_width = before_.line_width * PROJECTOR_WIDTH;
  }
  ~ChartScale() { plot::rc() = before_; }
  ChartScale(const ChartScale&) = delete;
  ChartScale& operator=(const ChartScale&) = delete;

 private:
  plot::RcParams before_;
};

}  // namespace

void DemoScreen::draw_chart() {
  const ChartScale scaled(scale, app.projector);
  if (chart_settings.distributions) {
    chart_rect_ = draw_distribution_chart(screen, 0, geo::to_pixels(500 * scale), distribution_data(), app.russian,
                                          chart_settings);
    return;
  }
  if (chart_settings.lesson) {
    chart_rect_ = draw_lesson_chart(screen, 0, geo::to_pixels(500 * scale), history, app.russian);
    return;
  }
  // The chart reads the ring buffer in place, with what the history keeps
  // of it (ranges, extremes of runs), so a full history costs the chart no
  // pass over its 200,000 points.
  const ChartPlacement placed =
      draw_energy_chart(screen, 0, geo::to_pixels(500 * scale), chart_view(history), app.russian, shown_series);
  legend_entries_ = placed.legend_entries;
  chart_rect_ = placed.rect;
}

void DemoScreen::draw_gas() {
  const physics::ParticleSystem& ps = shown();
  if (ps.count <= 0) return;
  const double f = box_pixels_per_unit();
  const int rad = std::max(geo::to_pixels(ps.radius * f), app.projector ? MIN_GAS_RADIUS + 1 : MIN_GAS_RADIUS);
  // Centres first, then the circles in row order. A centre that cannot be
  // a pixel stops the conversion; the circles before it are still drawn
  // before the failure goes on, as when each row is drawn as it comes.
  gas_centres_.clear();
  std::exception_ptr failure;
  try {
    const double* row = ps.entities.data();
    for (Eigen::Index i = 0; i < ps.entities.rows(); ++i, row += 4) {
      const double x = row[physics::X] * f, y = row[physics::Y] * f;
      // Far off the window: nothing to draw. A position that is no number
      // at all still fails below.
      if (std::isfinite(x) && std::isfinite(y) && !(drawable(x) && drawable(y))) continue;
      gas_centres_.push_back({geo::to_pixels(x), geo::to_pixels(y)});
    }
  } catch (...) {
    failure = std::current_exception();
  }
  constexpr std::size_t AHEAD = 8;  // circles whose rows are on their way
  for (std::size_t i = 0; i < gas_centres_.size(); ++i) {
    if (i + AHEAD < gas_centres_.size()) circles_.prefetch(screen, gas_centres_[i + AHEAD], rad, particle_color);
    circles_.draw(screen, gas_centres_[i], rad, particle_color);
  }
  if (failure) std::rethrow_exception(failure);
}

void DemoScreen::draw_dipoles() {
  const physics::ParticleSystem& ps = shown();
  const double f = box_pixels_per_unit();
  const int rad = std::max(sim_to_pixels(ps.d_radius, f), app.projector ? MIN_CHARGE_RADIUS + 2 : MIN_CHARGE_RADIUS);
  const int line_width =
      std::max(geo::to_pixels(5 * scale * (app.projector ? PROJECTOR_WIDTH : 1)), app.projector ? 2 * MIN_DIPOLE_LINE : MIN_DIPOLE_LINE);
  for (std::size_t k = 0; k < 2; ++k) {
    const physics::Dipole& d = ps.dipoles[k];
    const double c = std::cos(d.actangle);
    const double s = std::sin(d.actangle);
    const double px = d.pos.x() + ps.r * c, py = d.pos.y() + ps.r * s;  // positive end
    const double nx = d.pos.x() - ps.r * c, ny = d.pos.y() - ps.r * s;  // negative end
    // A dipole far off the window is clipped, not drawn through a pixel
    // that cannot be: only what lies near the window is drawn.
    const double wx1 = px * f, wy1 = py * f;
    const double wx2 = nx * f, wy2 = ny * f;
    const bool finite = std::isfinite(wx1) && std::isfinite(wy1) && std::isfinite(wx2) && std::isfinite(wy2);
    if (finite && !(drawable(wx1) && drawable(wy1) && drawable(wx2) && drawable(wy2))) {
      double x1 = wx1, y1 = wy1, x2 = wx2, y2 = wy2;
      if (drawable(wx1) && drawable(wy1))
        circles_.draw(screen, {geo::to_pixels(wx1), geo::to_pixels(wy1)}, rad, geo::Color::BLUE);
      if (drawable(wx2) && drawable(wy2))
        circles_.draw(screen, {geo::to_pixels(wx2), geo::to_pixels(wy2)}, rad, geo::Color::RED);
      if (line_width < 1 || !clip_far(x1, y1, x2, y2)) continue;
      const SDL_Color col = draw::to_sdl(dipole_colors[k]);
      if (thickLineRGBA(gfx::renderer_for(screen), line_coordinate(x1), line_coordinate(y1), line_coordinate(x2),
                        line_coordinate(y2), static_cast<Uint8>(std::min(line_width, 255)), col.r, col.g, col.b,
                        255) != 0) {
        gfx::throw_sdl_error("thickLineRGBA");
      }
      continue;
    }
    circles_.draw(screen, {sim_to_pixels(px, f), sim_to_pixels(py, f)}, rad, geo::Color::BLUE);
    circles_.draw(screen, {sim_to_pixels(nx, f), sim_to_pixels(ny, f)}, rad, geo::Color::RED);
    // The line joins the unrounded scaled ends, placed on the nearest pixels.
    const Sint16 x1 = line_coordinate(px * f), y1 = line_coordinate(py * f);
    const Sint16 x2 = line_coordinate(nx * f), y2 = line_coordinate(ny * f);
    if (line_width < 1) continue;  // a line 0 pixels wide shows nothing
    const SDL_Color col = draw::to_sdl(dipole_colors[k]);
    if (thickLineRGBA(gfx::renderer_for(screen), x1, y1, x2, y2, static_cast<Uint8>(std::min(line_width, 255)), col.r,
                      col.g, col.b, 255) != 0) {
      gfx::throw_sdl_error("thickLineRGBA");
    }
  }
}

}  // namespace demo
