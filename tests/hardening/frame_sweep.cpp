// Real demonstration frames through App::run_frame, headless, with seeded
// random input between them: presses on the places of the screen's buttons
// (Start, Stop, Continue, Finish, Back, RUS/ENG), slider drags, and steps
// that fail or leave values no frame can draw. After every frame the mode is
// one of the three, it is the one the press and the step call for, and a
// failing step leaves the history exactly as it was.
#include "sweep_support.hpp"

#include "app/app.hpp"
#include "ui/authors_screen.hpp"
#include "demo/demo_screen.hpp"
#include "geometry/draw_helpers.hpp"
#include "demo/energy_chart.hpp"
#include "ui/menu_screen.hpp"
#include "sdl_test_events.hpp"
#include "ui/theory_screen.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using demo::ACTIVATED;
using demo::NOT_STARTED;
using demo::PAUSED;

constexpr int ACTIONS = 1500;
constexpr std::uint64_t SEED = 0xf4a3e;

// What the next step does besides stepping.
enum class Sabotage { NONE, THROW, NAN_ENERGY, NAN_POSITION };

// The newest point of the history and its length.
struct Snapshot {
  std::size_t size;
  double last_time;
  std::array<double, 4> last;
  bool operator==(const Snapshot& o) const {
    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
    bool eq = size == o.size && same(last_time, o.last_time);
    for (int k = 0; k < 4; ++k) eq = eq && same(last[k], o.last[k]);
    return eq;
  }
};

Snapshot snapshot(const demo::SlidingHistory& h) {
  Snapshot s{h.size(), h.last_time(), {}};
  for (int k = 0; k < 4; ++k) s.last[k] = h.value(k, h.size() - 1);
  return s;
}

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

class FrameSweep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }

  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [this](int s) { exits_.push_back(s); });
    app_->make_menu_screen = app::build<ui::MenuScreen>;
    app_->make_authors_screen = app::build<ui::AuthorsScreen>;
    app_->make_theory_screen = app::build<ui::TheoryScreen>;
    app_->make_demo_screen = [this](app::App& a) {
      demo::DemoOptions o;
      o.history_span = 0.003;  // 30 points: the window slides within the sweep
      o.seed = 7;
      o.step = [this](physics::ParticleSystem& ps, double dt) { return step(ps, dt); };
      return app::ScreenRef(std::make_shared<demo::DemoScreen>(a, std::move(o)));
    };
    app_->build_screens();
    app_->active_screen = app_->demo_screen;
    draw::set_pointer_source([this] { return draw::PointerState{pointer_, 0}; });
  }
  void TearDown() override { draw::reset_pointer_source(); }

  demo::DemoScreen& screen() { return *app_->demo_screen.get_if<demo::DemoScreen>(); }

  physics::StepResult step(physics::ParticleSystem& ps, double dt) {
    ++steps_;
    const Sabotage s = sabotage_;
    sabotage_ = Sabotage::NONE;
    if (s == Sabotage::THROW) {
      threw_ = true;
      throw std::domain_error("injected failure");
    }
    physics::StepResult result;
    try {
      result = ps.proceed(dt);
    } catch (...) {
      threw_ = true;
      throw;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (s == Sabotage::NAN_ENERGY) result = {nan, nan, nan, nan};
    if (s == Sabotage::NAN_POSITION) {
      if (ps.count > 0)
        ps.entities(0, physics::X) = nan;
      else
        ps.dipoles[1].pos.y() = nan;
      poisoned_ = true;
    }
    returned_ = result;
    return result;
  }

  void press(geo::Position p) {
    pointer_ = p;
    push(sdl_test::press(p.x, p.y));
    push(sdl_test::release(p.x, p.y));
  }

  // The caption of the button under `p` on the demonstration screen, or "".
  std::string caption_at(geo::Position p) {
    for (const ui::Button& b : screen().buttons) {
      if (draw::rect_collides_pos(b.rect, p)) return b.msg;
    }
    return "";
  }

  std::unique_ptr<app::App> app_;
  std::vector<int> exits_;
  geo::Position pointer_{0, 0};
  Sabotage sabotage_ = Sabotage::NONE;
  long steps_ = 0;
  bool threw_ = false;
  bool poisoned_ = false;  // the present system holds a position no frame can draw
  physics::StepResult returned_{};
};

TEST_F(FrameSweep, ModesStayTheThreeAndFailuresEndTheRunKeepingTheHistory) {
  std::mt19937_64 rng(SEED);
  // The button places, one point inside each: (1000|1300, 800|900) + (125, 35).
  const std::vector<geo::Position> places{{1125, 835}, {1425, 835}, {1125, 935}, {1425, 935}};
  const std::map<std::string, int> next_mode{
      {"Начать", ACTIVATED},      {"Start", ACTIVATED},    {"Остановить", PAUSED},     {"Stop", PAUSED},
      {"Возобновить", ACTIVATED}, {"Continue", ACTIVATED}, {"Завершить", NOT_STARTED}, {"Finish", NOT_STARTED},
      {"Повторить", ACTIVATED},   {"Repeat", ACTIVATED}};
  // Both captions of a button under one name.
  const std::map<std::string, std::string> name_of{
      {"Начать", "Start"},         {"Start", "Start"},       {"Остановить", "Stop"},  {"Stop", "Stop"},
      {"Возобновить", "Continue"}, {"Continue", "Continue"}, {"Завершить", "Finish"}, {"Finish", "Finish"},
      {"Назад", "Back"},           {"Back", "Back"},         {"RUS/ENG", "RUS/ENG"},  {"", "(none)"},
      {"Повторить", "Repeat"},     {"Repeat", "Repeat"}};
  std::map<std::string, int> pressed;
  int failures = 0, drags = 0, away = 0, slid = 0;
  long frames = 0;

  // starts: Start is pressed in this frame and starts a run, which resets
  // the history first.
  const auto frame = [&](const std::string& context, bool starts = false) {
    demo::DemoScreen& d = screen();
    const Snapshot before = starts ? Snapshot{1, 0, {0, 0, 0, 0}} : snapshot(d.history);
    const bool on_demo = app_->active_screen == app_->demo_screen;
    const long steps_before = steps_;
    threw_ = false;
    const Sabotage planned = sabotage_;
    app_->run_frame();
    ++frames;
    ASSERT_TRUE(exits_.empty()) << context;
    ASSERT_TRUE(d.mode == NOT_STARTED || d.mode == PAUSED || d.mode == ACTIVATED) << context << ": mode " << d.mode;
    if (steps_ == steps_before) {
      if (on_demo) {
        ASSERT_EQ(snapshot(d.history), before) << context << ": history moved without a step";
      }
      return;
    }
    if (threw_) {
      ++failures;
      ASSERT_EQ(d.mode, NOT_STARTED) << context << ": a failing step must end the run";
      ASSERT_EQ(snapshot(d.history), before) << context << ": a failing step must keep the history";
      return;
    }
    const Snapshot after = snapshot(d.history);
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(after.last[k] == returned_[k] || (after.last[k] != after.last[k] && returned_[k] != returned_[k]))
          << context << ": the step's energies are the newest point";
    }
    if (after.size <= before.size && d.history.has_data()) ++slid;
    if (planned == Sabotage::NAN_POSITION) {
      ASSERT_EQ(d.mode, NOT_STARTED) << context << ": a position no frame can draw ends the run";
    }
  };

  for (int action = 0; action < ACTIONS && !HasFatalFailure(); ++action) {
    const std::string context = "action " + std::to_string(action);
    if (app_->active_screen != app_->demo_screen) {  // back from the menu
      ++away;
      frame(context + " (menu)");
      press({950, 640});  // Demonstration
      frame(context + " (to the demonstration)");
      ASSERT_TRUE(app_->active_screen == app_->demo_screen) << context;
      continue;
    }
    demo::DemoScreen& d = screen();
    std::uniform_int_distribution<int> kind(0, 9);
    const int k = kind(rng);
    if (k <= 4) {  // a press on one of the button places
      std::uniform_int_distribution<std::size_t> which(0, places.size() - 1);
      const geo::Position p = places[which(rng)];
      const std::string caption = caption_at(p);
      const int mode_before = d.mode;
      const bool russian_before = app_->russian;
      // Sometimes the step of this very frame fails (e.g. right after Start).
      std::uniform_int_distribution<int> chance(0, 9);
      if (chance(rng) == 0) sabotage_ = Sabotage::THROW;
      threw_ = false;
      press(p);
      // Start refuses a gas that does not fit its start grid: it stays not
      // started.
      // Repeat starts as Start does, with the last run's seed.
      const bool starting = name_of.at(caption) == "Start" || name_of.at(caption) == "Repeat";
      const bool refused =
          starting &&
          !physics::ParticleSystem::gas_fit_problem(d.particles_number, d.radius, d.width, d.height).empty();
      frame(context + " press " + caption, starting && !refused);
      if (HasFatalFailure()) break;
      ++pressed[name_of.at(caption)];
      const auto it = next_mode.find(caption);
      int want = it != next_mode.end() ? it->second : mode_before;
      if (want == ACTIVATED && (threw_ || refused)) want = NOT_STARTED;
      if (starting) poisoned_ = false;
      // Right after a run ended, its buttons are still on screen for one
      // press: Stop or Continue then reach a system whose positions cannot
      // be drawn, and the frame ends that run too.
      if (poisoned_ && want != NOT_STARTED && d.mode == NOT_STARTED) want = NOT_STARTED;
      if (name_of.at(caption) == "Back") {
        ASSERT_TRUE(app_->active_screen == app_->menu_screen) << context;
      } else {
        ASSERT_EQ(d.mode, want) << context << " press " << caption << " from mode " << mode_before;
      }
      ASSERT_EQ(app_->russian, caption == "RUS/ENG" ? !russian_before : russian_before) << context;
    } else if (k <= 6) {  // drag a slider's handle somewhere along its track
      std::uniform_int_distribution<int> which(0, 9);
      gui::Slider& s = *d.sliders()[which(rng)];
      const gui::Rect track = s.rect();
      std::uniform_int_distribution<int> to(track.x - 20, track.x + track.w + 20);
      const int y = track.y + track.h / 2;
      pointer_ = {s.handle_x(), y};
      push(sdl_test::press(s.handle_x(), y));
      const int x = to(rng);
      push(sdl_test::motion((s.handle_x() + x) / 2, y));
      push(sdl_test::motion(x, y));
      push(sdl_test::release(x, y));
      pointer_ = {x, y};
      ++drags;
      frame(context + " drag");
      if (HasFatalFailure()) break;
      const int v = s.get_value();
      ASSERT_TRUE(v >= s.min() && v <= s.top() && (v - s.min()) % s.step() == 0) << context << ": " << v;
      ASSERT_EQ(d.particle_system->charge, d.charge) << context;
      ASSERT_EQ(d.particle_system->charge_mass, d.charge_mass) << context;
      ASSERT_EQ(d.particle_system->m, d.m) << context;
    } else {  // frames, one of them perhaps sabotaged
      std::uniform_int_distribution<int> how(0, 5);
      const int h = how(rng);
      sabotage_ = h == 0   ? Sabotage::THROW
                  : h == 1 ? Sabotage::NAN_ENERGY
                  : h == 2 ? Sabotage::NAN_POSITION
                           : Sabotage::NONE;
      std::uniform_int_distribution<int> count(1, 4);
      for (int n = count(rng); n > 0 && !HasFatalFailure(); --n) frame(context + " frame");
      if (d.mode != ACTIVATED) sabotage_ = Sabotage::NONE;  // no step took it
    }
  }
  std::cout << "frame sweep: " << frames << " frames, " << steps_ << " steps, " << failures << " failing steps, "
            << drags << " drags, " << away << " trips to the menu, " << slid << " slides;";
  for (const auto& [caption, n] : pressed) std::cout << ' ' << caption << '=' << n;
  std::cout << '\n';
  // The seed must reach every kind of press and the failure paths.
  for (const char* c : {"Start", "Stop", "Continue", "Finish", "Back", "RUS/ENG"}) EXPECT_GT(pressed[c], 0) << c;
  EXPECT_GT(failures, 0);
  EXPECT_GT(slid, 0);
}

}  // namespace
