// The time-warp (steps per frame) on the demonstration screen, headless.
#include "demo/demo_screen.hpp"
#include "stub_screen.hpp"

#include "geometry/draw_helpers.hpp"
#include "demo/energy_chart.hpp"
#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using demo::ACTIVATED;
using demo::DemoOptions;
using demo::DemoScreen;
using demo::NOT_STARTED;

using demo_test::StubScreen;

physics::StepResult real_step(physics::ParticleSystem& ps, double dt) { return ps.proceed(dt); }

class TimeWarpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }
  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [](int) {});
    app_->menu_screen = app::ScreenRef(std::make_shared<StubScreen>());
  }
  void TearDown() override { draw::reset_pointer_source(); }

  // A screen with `particles` gas particles, started.
  std::unique_ptr<DemoScreen> started(int particles, std::uint64_t seed, DemoOptions o = {}) {
    if (!o.step) o.step = real_step;
    o.seed = seed;
    auto d = std::make_unique<DemoScreen>(*app_, std::move(o));
    d->slider.set_value(particles);
    d->handle_events({});
    d->_update_screen();
    press_button(*d, d->buttons.front());
    EXPECT_EQ(d->mode, ACTIVATED);
    return d;
  }

  void press_button(DemoScreen& d, const ui::Button& b) {
    const geo::Position p{b.rect.left + b.rect.width / 2, b.rect.top + b.rect.height / 2};
    draw::set_pointer_source([p] { return draw::PointerState{p, 0}; });
    d.handle_events({sdl_test::press(p.x, p.y)});
  }

  // The window's pixels inside r, row by row.
  std::vector<Uint8> pixels(SDL_Rect r) const {
    const SDL_Surface* s = app_->screen;
    std::vector<Uint8> out;
    for (int y = r.y; y < r.y + r.h; ++y) {
      const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch + r.x * 4;
      out.insert(out.end(), row, row + r.w * 4);
    }
    return out;
  }

  std::unique_ptr<app::App> app_;
};

// ---------------------------------------------------------------------------
// Steps per frame
// ---------------------------------------------------------------------------

TEST_F(TimeWarpTest, FramesAtTimesNLeaveTheHistoryStatisticsAndChartOfNTimesAsManyFrames) {
  struct Case {
    int warp, frames;
    std::uint64_t seed;
  } cases[] = {{1, 3, 1}, {2, 1, 2}, {1, 4, 3}};
  const SDL_Rect chart{0, 500, 1000, 500}, box{0, 0, 1500, 500};
  for (const Case& c : cases) {
    SCOPED_TRACE("warp " + std::to_string(c.warp) + ", seed " + std::to_string(c.seed));
    const int n = demo::WARP_STEPS[c.warp];
    auto warped = started(60, c.seed);
    warped->warp = c.warp;
    for (int f = 0; f < c.frames; ++f) warped->_update_screen();
    auto single = started(60, c.seed);
    for (int f = 0; f < c.frames * n; ++f) single->_update_screen();

    ASSERT_EQ(warped->history.size(), single->history.size());
    ASSERT_EQ(warped->history.size(), static_cast<std::size_t>(c.frames * n));
    for (std::size_t i = 0; i < single->history.size(); ++i) {
      ASSERT_EQ(warped->history.time(i), single->history.time(i)) << i;
      for (int k = 0; k < 4; ++k) ASSERT_EQ(warped->history.value(k, i), single->history.value(k, i)) << i;
    }
    warped->update_statistics();
    single->update_statistics();
    for (int i = 10; i < 14; ++i) EXPECT_EQ(warped->strings[i], single->strings[i]);
    // The same picture of the chart and the box, drawn paused from each.
    warped->mode = single->mode = demo::PAUSED;
    warped->_update_screen();
    const auto warped_chart = pixels(chart), warped_box = pixels(box);
    single->_update_screen();
    EXPECT_TRUE(pixels(chart) == warped_chart);
    EXPECT_TRUE(pixels(box) == warped_box);
  }
}

TEST_F(TimeWarpTest, AStepFailingInsideAWarpedFrameKeepsThePointsSoFarAndEndsTheRun) {
  // Stepped beside the drawing, the failure is taken by the redraw after.
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside the drawing" : "in the frame");
    int calls = 0;
    DemoOptions o;
    o.step_beside_drawing = beside;
    o.step = [&](physics::ParticleSystem&, double) -> physics::StepResult {
      if (++calls == 15) throw std::domain_error("rescaling failed");
      return {1, 2, 3, 4};
    };
    auto d = started(0, 1, o);
    d->warp = 1;  // ×10
    d->_update_screen();
    if (beside) d->_update_screen();
    EXPECT_EQ(d->mode, ACTIVATED);
    d->_update_screen();  // steps 11 to 14 recorded, 15 fails
    EXPECT_EQ(d->mode, NOT_STARTED);
    EXPECT_EQ(d->history.size(), 14u);
    EXPECT_DOUBLE_EQ(d->history.last_time(), 14 * 0.0001);
    EXPECT_EQ(d->save_control.lines()[0], "Run stopped: the potential energy rose above the total.");
    d->_update_screen();
    d->settle();
    EXPECT_EQ(calls, 15);
  }
}

TEST_F(TimeWarpTest, MaxStepsUntilItsShareOfTheFrameIsUsedAndAtLeastOnce) {
  struct Case {
    double tick;  // seconds the clock moves per reading
    std::size_t steps;
  } cases[] = {{0.0015, 14}, {0.003, 7}, {1.0, 1}};  // MAX_WARP_SECONDS 0.02
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    double t = 0;
    DemoOptions o;
    o.step = [](physics::ParticleSystem&, double) -> physics::StepResult { return {1, 2, 3, 4}; };
    o.clock = [&t, &c] { return t += c.tick; };
    auto d = started(0, 1, o);
    d->history.reset();
    d->warp = static_cast<int>(demo::WARP_STEPS.size()) - 1;
    const std::size_t before = d->history.size();  // the placeholder, dropped by the first step
    d->_update_screen();
    EXPECT_EQ(d->history.size() - before + 1, c.steps);
  }
}

// A batch's rule, on a clock that moves 1 ms a reading: a fixed count; or
// "max", at least `seconds` and then on until its steps are wanted, never
// longer than `longest`; a cancel ends it after the step in progress.
TEST(RunBatch, StepsAsTheSettingAsksUntilWantedOrCancelled) {
  struct Case {
    demo::StepBatch batch;
    int wanted_after, cancelled_after;  // steps after which it is (0: never)
    int steps;
  } cases[] = {
      {{10, 0.0155, 0}, 0, 0, 10},     {{10, 0.0155, 0.5}, 2, 0, 10}, {{1, 0, 0}, 0, 0, 1},
      {{0, 0.0155, 0}, 0, 0, 16},      {{0, 0.0155, 0.5}, 5, 0, 16},  {{0, 0.0155, 0.5}, 40, 0, 40},
      {{0, 0.0155, 0.0505}, 0, 0, 51}, {{0, 0.0155, 0}, 0, 7, 7},     {{10, 0, 0}, 0, 3, 3},
      {{0, 0.0001, 0}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.batch.steps) + " steps, " + std::to_string(c.batch.seconds) + " s, wanted after " +
                 std::to_string(c.wanted_after) + ", cancelled after " + std::to_string(c.cancelled_after));
    double t = 0;
    int steps = 0;
    demo::run_batch(
        c.batch, [&t] { return t += 0.001; }, [&steps] { ++steps; },
        [&] { return c.wanted_after > 0 && steps >= c.wanted_after; },
        [&] { return c.cancelled_after > 0 && steps >= c.cancelled_after; });
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(TimeWarpTest, KeysAndTheControlChooseTheSetting) {
  auto d = started(0, 1);
  d->_update_screen();
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    int warp;
  } keys[] = {{SDLK_3, 0, 2}, {SDLK_5, 0, 4},          {SDLK_KP_2, 0, 1}, {SDLK_KP_4, 0, 3},
              {SDLK_1, 0, 0}, {SDLK_4, KMOD_LCTRL, 0}, {SDLK_6, 0, 0},    {SDLK_KP_5, 0, 4}};
  for (const auto& k : keys) {
    SDL_Event e = sdl_test::key(k.key);
    e.key.keysym.mod = k.mod;
    d->handle_events({e});
    EXPECT_EQ(d->warp, k.warp) << SDL_GetKeyName(k.key);
  }
  // A value box being typed into keeps the digits for itself.
  const gui::Rect box = d->textbox_charge.rect();
  d->handle_events({sdl_test::press(box.x + 2, box.y + 2), sdl_test::release(box.x + 2, box.y + 2)});
  ASSERT_TRUE(d->textbox_charge.focused());
  d->handle_events({sdl_test::key(SDLK_2)});
  EXPECT_EQ(d->warp, 4);
  // Digits and the Enter that ends the typing, in one batch: still the box's.
  d->handle_events({sdl_test::key(SDLK_3), sdl_test::typed("3"), sdl_test::key(SDLK_RETURN)});
  EXPECT_FALSE(d->textbox_charge.focused());
  EXPECT_EQ(d->warp, 4);
  EXPECT_EQ(d->slider_charge.get_value(), 3);

  // The control's buttons, after a redraw has put them on screen; the
  // chosen one is tinted.
  d->handle_events({sdl_test::press(5, 5)});  // blur the box
  d->_update_screen();
  ASSERT_EQ(d->warp_buttons.size(), 5u);
  for (int i : {1, 3, 0}) {
    press_button(*d, d->warp_buttons[i]);
    EXPECT_EQ(d->warp, i);
    d->_update_screen();
    for (int j = 0; j < 5; ++j) {
      const geo::Color want = j == i ? geo::Color{150, 175, 225} : geo::Color{240, 240, 240};
      EXPECT_EQ(d->warp_buttons[j].button_color, want) << j;
    }
  }
  // The control sits in the strip under Back and RUS/ENG.
  for (const ui::Button& b : d->warp_buttons) {
    EXPECT_GE(b.rect.left, 1000);
    EXPECT_LE(b.rect.left + b.rect.width, 1590);
    EXPECT_GE(b.rect.top, 970);
    EXPECT_LE(b.rect.top + b.rect.height, 1030);
  }
}

}  // namespace
