// The demonstration screen, headless: the input step, the buttons and run
// modes, the history and its statistics lines, the failure fallback, and
// the box, gas and dipoles read back from the window surface.
#include "demo/demo_screen.hpp"
#include "stub_screen.hpp"

#include "geometry/draw_helpers.hpp"
#include "demo/energy_chart.hpp"
#include "physics/scenarios.hpp"
#include "plot/rc.hpp"
#include "geometry/fonts.hpp"
#include "ui/screen_kit.hpp"
#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

#include <filesystem>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using demo::ACTIVATED;
using demo::DemoOptions;
using demo::DemoScreen;
using demo::NOT_STARTED;
using demo::PAUSED;

using demo_test::StubScreen;

// A step that leaves the system where it is and returns fixed energies.
physics::StepResult still_step(physics::ParticleSystem&, double) { return {1, 2, 3, 4}; }

class DemoScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }

  void SetUp() override { open_app(1920); }
  void TearDown() override { draw::reset_pointer_source(); }

  void open_app(int display_width) {
    screen_.reset();
    app_.reset();
    app_ = std::make_unique<app::App>(display_width, [this](int s) { exits_.push_back(s); });
    menu_ = app::ScreenRef(std::make_shared<StubScreen>());
    app_->menu_screen = menu_;
  }

  DemoScreen& make(DemoOptions options = {}) {
    if (!options.step) options.step = still_step;
    if (!options.seed) options.seed = 42;
    screen_ = std::make_unique<DemoScreen>(*app_, std::move(options));
    return *screen_;
  }

  // A press at `p`, through the input step.
  static void press_at(DemoScreen& d, geo::Position p) {
    draw::set_pointer_source([p] { return draw::PointerState{p, 0}; });
    d.handle_events({sdl_test::press(p.x, p.y)});
  }

  // A press on the button with this caption, through the input step.
  void click(DemoScreen& d, const std::string& caption) {
    for (const ui::Button& b : d.buttons) {
      if (b.msg != caption) continue;
      press_at(d, {b.rect.left + b.rect.width / 2, b.rect.top + b.rect.height / 2});
      return;
    }
    FAIL() << "no button " << caption;
  }

  // Puts the screen in `mode` with that mode's buttons on screen.
  void enter(DemoScreen& d, int mode) {
    d.mode = mode;
    d._update_screen();
    ASSERT_EQ(d.mode, mode);
  }

  SDL_Color pixel(int x, int y) const { return sdl_test::read_pixel(app_->screen, x, y); }
  static bool is(SDL_Color c, geo::Color want) { return c.r == want.red && c.g == want.green && c.b == want.blue; }

  std::unique_ptr<app::App> app_;
  app::ScreenRef menu_;
  std::unique_ptr<DemoScreen> screen_;
  std::vector<int> exits_;
};

// ---------------------------------------------------------------------------
// Input step
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, StartingValuesThenTheFirstInputStepTakesTheSliders) {
  DemoScreen& d = make();
  EXPECT_EQ(d.mode, NOT_STARTED);
  EXPECT_EQ(d.particle_system->count, 1000);
  EXPECT_EQ(d.particle_system->r, 7.5);
  EXPECT_EQ(d.particle_system->avg_vel, 500);

  d.handle_events({});
  // From the top of the column down.
  const std::vector<const gui::TextBox*> column{
      &d.textbox,        &d.textbox_s,        &d.textbox_m, &d.textbox_radius, &d.textbox_width,
      &d.textbox_height, &d.textbox_d_radius, &d.textbox_r, &d.textbox_charge, &d.textbox_charge_mass};
  const std::vector<std::string> shown{"0", "50000", "1", "1", "1500", "500", "5", "30", "1", "1"};
  for (std::size_t i = 0; i < column.size(); ++i) EXPECT_EQ(column[i]->get_text(), shown[i]) << "row " << i;
  const std::vector<double> fields{
      double(d.particles_number), d.speed, d.m, d.radius, d.width, d.height, d.d_radius, d.r, d.charge, d.charge_mass};
  EXPECT_EQ(fields, (std::vector<double>{0, 50000, 1, 1, 1500, 500, 5, 30, 1, 1}));
  // Value boxes: 90 x 30 at x 1700, text size 24, all scaled.
  EXPECT_EQ(d.textbox_m.rect().x, 1700);
  EXPECT_EQ(d.textbox_m.rect().y, 270);
  EXPECT_EQ(d.textbox_m.rect().w, 90);
  EXPECT_EQ(d.textbox_m.font_size(), 24);
}

TEST_F(DemoScreenTest, StartBuildsFromThePreviousInputStepAndHalvesR) {
  DemoScreen& d = make();
  // Start in the very first batch: the starting values.
  click(d, "Начать");
  EXPECT_EQ(d.mode, ACTIVATED);
  EXPECT_EQ(d.particle_system->count, 1000);
  EXPECT_EQ(d.particle_system->r, 7.5);
  EXPECT_EQ(d.particle_system->max_width, 1500);

  enter(d, NOT_STARTED);
  d.slider_r.set_value(200);
  d.slider.set_value(7);
  click(d, "Начать");  // fields still hold the values of the step before
  EXPECT_EQ(d.particle_system->r, 15.0);
  EXPECT_EQ(d.particle_system->count, 0);
  EXPECT_EQ(d.r, 200);

  enter(d, NOT_STARTED);
  click(d, "Начать");
  EXPECT_EQ(d.particle_system->r, 100.0);
  EXPECT_EQ(d.particle_system->count, 7);
}

TEST_F(DemoScreenTest, ChargeChargeMassAndMassReachTheRunningSystemTheRestWaits) {
  DemoScreen& d = make();
  d.handle_events({});
  click(d, "Начать");
  const physics::ParticleSystem* running = d.particle_system.get();
  d.slider_charge.set_value(5);
  d.slider_charge_mass.set_value(7);
  d.slider_m.set_value(9);
  d.slider_width.set_value(300);
  d.slider_d_radius.set_value(12);
  d.handle_events({});
  EXPECT_EQ(d.particle_system.get(), running);
  EXPECT_EQ(running->charge, 5);
  EXPECT_EQ(running->charge_mass, 7);
  EXPECT_EQ(running->m, 9);
  EXPECT_EQ(running->max_width, 1500);
  EXPECT_EQ(running->d_radius, 5);
  EXPECT_EQ(d.width, 300);
  EXPECT_EQ(d.textbox_width.get_text(), "300");
}

TEST_F(DemoScreenTest, ANumberTypedIntoABoxReachesItsParameterOnEnter) {
  DemoScreen& d = make();
  d.handle_events({});
  const gui::Rect box = d.textbox_s.rect();
  d.handle_events({sdl_test::press(box.x + 5, box.y + 5), sdl_test::release(box.x + 5, box.y + 5)});
  d.handle_events({sdl_test::typed("500")});
  d._update_screen();
  d.handle_events({});
  // Typed but not entered: the box keeps it, the parameter waits.
  EXPECT_EQ(d.textbox_s.get_text(), "500");
  EXPECT_EQ(d.speed, 50000);
  EXPECT_EQ(d.warp, 0);  // the digits were the box's
  d.handle_events({sdl_test::key(SDLK_RETURN)});
  EXPECT_EQ(d.slider_s.get_value(), 500);
  EXPECT_EQ(d.speed, 500);
  EXPECT_EQ(d.textbox_s.get_text(), "500");
  EXPECT_FALSE(d.textbox_s.focused());
}

// During a run only the boxes whose value reaches the running system take
// typing; the seven that wait for a new Start stay as the run has them (one
// being edited when the run starts stops without entering).
TEST_F(DemoScreenTest, DuringARunOnlyTheLiveBoxesTakeTyping) {
  DemoScreen& d = make();
  d.handle_events({});
  const auto type_into = [&](gui::TextBox& box, const char* text) {
    const gui::Rect r = box.rect();
    press_at(d, {r.x + 5, r.y + 5});
    d.handle_events({sdl_test::typed(text), sdl_test::key(SDLK_RETURN)});
  };
  const gui::Rect width_box = d.textbox_width.rect();
  d.handle_events({sdl_test::press(width_box.x + 5, width_box.y + 5), sdl_test::typed("9")});
  ASSERT_TRUE(d.textbox_width.focused());
  click(d, "Начать");
  d._update_screen();
  d.handle_events({});
  EXPECT_FALSE(d.textbox_width.focused());
  EXPECT_EQ(d.textbox_width.get_text(), "1500");
  type_into(d.textbox_s, "700");
  ASSERT_EQ(d.mode, ACTIVATED);
  EXPECT_FALSE(d.textbox_s.focused());
  EXPECT_EQ(d.textbox_s.get_text(), "50000");
  EXPECT_EQ(d.speed, 50000);
  type_into(d.textbox_charge, "3");
  EXPECT_EQ(d.particle_system->charge, 3);
  // Not started again: every box takes typing.
  click(d, "Завершить");
  d._update_screen();
  type_into(d.textbox_s, "700");
  EXPECT_EQ(d.speed, 700);
}

// An entry that is no number turns the frame red, with a word of why
// beside the box in the language of the moment.
TEST_F(DemoScreenTest, ABoxRefusesTextThatIsNoNumberAndSaysWhy) {
  DemoScreen& d = make();
  d.handle_events({});
  const gui::Rect r = d.textbox_s.rect();
  d.handle_events({sdl_test::press(r.x + 5, r.y + 5), sdl_test::release(r.x + 5, r.y + 5)});
  d.handle_events({sdl_test::typed("0x10"), sdl_test::key(SDLK_RETURN)});
  EXPECT_EQ(d.speed, 50000);
  EXPECT_EQ(d.textbox_s.refusal(), gui::NotANumber::LETTERS);
  EXPECT_STREQ(demo::ParameterPanel::refusal_word(gui::NotANumber::LETTERS, true), "не число");
  EXPECT_STREQ(demo::ParameterPanel::refusal_word(gui::NotANumber::LETTERS, false), "not a number");
  d._update_screen();
  const SDL_Color frame = pixel(r.x, r.y + r.h / 2);
  EXPECT_EQ(std::tuple(frame.r, frame.g, frame.b), std::tuple(200, 30, 30));
  // The word: dark pixels right of the box, none without a refusal.
  const SDL_Rect beside{r.x + r.w + 2, r.y, std::min(150, app_->screen->w - (r.x + r.w + 2)), r.h};
  const auto dark = [&] {
    int n = 0;
    for (int y = beside.y; y < beside.y + beside.h; ++y)
      for (int x = beside.x; x < beside.x + beside.w; ++x) n += pixel(x, y).r < 100 ? 1 : 0;
    return n;
  };
  EXPECT_GT(dark(), 20);
  d.handle_events({sdl_test::press(r.x + 5, r.y + 5), sdl_test::typed("1,000"), sdl_test::key(SDLK_RETURN)});
  EXPECT_EQ(d.speed, 1000);
  d._update_screen();
  EXPECT_EQ(dark(), 0);
}

// The slider under the pointer takes the arrow keys and the wheel, in
// proportion to its value (the speed's 50000 by 2000 a notch); the pointer
// is placed by a motion in the same batch.
TEST_F(DemoScreenTest, ArrowKeysAndTheWheelStepTheShownSliderUnderThePointer) {
  using sdl_test::key;
  using sdl_test::wheel;
  struct Case {
    const char* name;
    int mode;
    int row;      // design y the pointer is at, x 1700
    bool typing;  // a value box focused first
    std::vector<SDL_Event> input;
    int moved;  // index into sliders(), -1: none
    int value;
  } cases[] = {
      {"RightOverSpeed", NOT_STARTED, 155, false, {key(SDLK_RIGHT)}, physics::SPEED, 52000},
      {"WheelDownTwoNotches", NOT_STARTED, 155, false, {wheel(-2)}, physics::SPEED, 46000},
      {"FlippedWheel", NOT_STARTED, 155, false, {wheel(1, true)}, physics::SPEED, 48000},
      {"UpOverWidthAtItsTop", NOT_STARTED, 455, false, {key(SDLK_UP)}, physics::WIDTH, 1500},
      {"DownOverWidth", NOT_STARTED, 455, false, {key(SDLK_DOWN)}, physics::WIDTH, 1400},
      {"BetweenRows", NOT_STARTED, 110, false, {key(SDLK_RIGHT), wheel(1)}, -1, 0},
      {"HiddenDuringARun", PAUSED, 155, false, {key(SDLK_RIGHT), wheel(1)}, -1, 0},
      {"ShownDuringARun", ACTIVATED, 855, false, {key(SDLK_RIGHT)}, physics::CHARGE, 2},
      {"KeysGoToAFocusedBox", NOT_STARTED, 155, true, {key(SDLK_RIGHT)}, -1, 0},
      {"TheWheelStillWorksWhileTyping", NOT_STARTED, 155, true, {wheel(1)}, physics::SPEED, 52000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoScreen& d = make();
    d.handle_events({});
    enter(d, c.mode);
    if (c.typing) {
      const gui::Rect box = d.textbox_m.rect();
      d.handle_events({sdl_test::press(box.x + 5, box.y + 5), sdl_test::release(box.x + 5, box.y + 5)});
      ASSERT_TRUE(d.textbox_m.focused());
    }
    std::array<int, 10> want{};
    for (std::size_t i = 0; i < 10; ++i) want[i] = d.sliders()[i]->get_value();
    if (c.moved >= 0) want[c.moved] = c.value;
    std::vector<SDL_Event> batch{sdl_test::motion(1700, c.row, 0)};
    batch.insert(batch.end(), c.input.begin(), c.input.end());
    d.handle_events(batch);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(d.sliders()[i]->get_value(), want[i]) << "slider " << i;
    EXPECT_EQ(d.speed, want[physics::SPEED]);
    EXPECT_EQ(d.particle_system->charge, want[physics::CHARGE]);
  }
  gui::update(std::vector{sdl_test::window_event(SDL_WINDOWEVENT_LEAVE)});
}

// Without a gas (or with one at rest) the readout's line that says so stays
// clear of the seed note, in both languages.
TEST_F(DemoScreenTest, TheNoGasLineLeavesTheSeedNoteClear) {
  for (const double kT : {std::numeric_limits<double>::quiet_NaN(), 0.0}) {
    demo::SlidingHistory h;
    demo::SlidingHistory::Parts parts = demo::SlidingHistory::NO_PARTS;
    parts[demo::SlidingHistory::KT] = kT;
    h.record({1, 2, 3, 4}, 0.0001, parts);
    for (const bool ru : {true, false}) {
      demo::Readout readout;
      draw::fill_surface(app_->screen, SDL_Color{255, 255, 255, 255});
      readout.draw(app_->screen, 1.0, h, ru);
      int dark = 0, seed_place = 0;
      for (int y = 500; y < 540; ++y) {
        for (int x = 1000; x < 1590; ++x) {
          const bool ink = pixel(x, y).r < 128;
          dark += ink ? 1 : 0;
          seed_place += ink && x >= 1205 && y < 524 ? 1 : 0;  // the seed note's place
        }
      }
      EXPECT_EQ(seed_place, 0) << "kT " << kT << (ru ? " ru" : " en");
      for (int y = 540; y < 575; ++y)
        for (int x = 1000; x < 1590; ++x) dark += pixel(x, y).r < 128 ? 1 : 0;
      EXPECT_GT(dark, 100) << "the line is drawn";
    }
  }
}

// ---------------------------------------------------------------------------
// Buttons and modes
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, EachModeShowsItsButtonsInTheLanguageOfTheMoment) {
  struct Case {
    int mode;
    bool russian;
    std::vector<std::string> captions;
    std::vector<geo::Position> corners;
  } cases[] = {
      {NOT_STARTED, true, {"Начать", "Назад", "RUS/ENG"}, {{1000, 800}, {1000, 900}, {1300, 900}}},
      {NOT_STARTED, false, {"Start", "Back", "RUS/ENG"}, {{1000, 800}, {1000, 900}, {1300, 900}}},
      {ACTIVATED,
       true,
       {"Завершить", "Остановить", "Назад", "RUS/ENG"},
       {{1000, 800}, {1300, 800}, {1000, 900}, {1300, 900}}},
      {ACTIVATED, false, {"Finish", "Stop", "Back", "RUS/ENG"}, {{1000, 800}, {1300, 800}, {1000, 900}, {1300, 900}}},
      {PAUSED,
       true,
       {"Завершить", "Возобновить", "Назад", "RUS/ENG"},
       {{1000, 800}, {1300, 800}, {1000, 900}, {1300, 900}}},
      {PAUSED, false, {"Finish", "Continue", "Back", "RUS/ENG"}, {{1000, 800}, {1300, 800}, {1000, 900}, {1300, 900}}},
  };
  DemoScreen& d = make();
  for (const Case& c : cases) {
    app_->russian = c.russian;
    enter(d, c.mode);
    ASSERT_EQ(d.buttons.size(), c.captions.size());
    for (std::size_t i = 0; i < c.captions.size(); ++i) {
      EXPECT_EQ(d.buttons[i].msg, c.captions[i]);
      EXPECT_EQ(d.buttons[i].rect, (geo::Rectangle{c.corners[i].x, c.corners[i].y, 250, 70}));
    }
  }
}

TEST_F(DemoScreenTest, ButtonsMoveBetweenModesAndKeepWhatTheyShouldKeep) {
  struct Case {
    int from;
    const char* caption;
    int to;
    bool new_run;  // new system and reset history
    bool to_menu;
  } cases[] = {
      {NOT_STARTED, "Start", ACTIVATED, true, false},  {ACTIVATED, "Stop", PAUSED, false, false},
      {PAUSED, "Continue", ACTIVATED, false, false},   {ACTIVATED, "Finish", NOT_STARTED, false, false},
      {PAUSED, "Finish", NOT_STARTED, false, false},   {NOT_STARTED, "Back", NOT_STARTED, false, true},
      {ACTIVATED, "Back", ACTIVATED, false, true},     {PAUSED, "Back", PAUSED, false, true},
      {ACTIVATED, "RUS/ENG", ACTIVATED, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    app_->russian = false;
    app_->active_screen = {};
    DemoScreen& d = make();
    d.handle_events({});
    d.mode = ACTIVATED;
    for (int i = 0; i < 3; ++i) d._update_screen();  // a short run: three points
    enter(d, c.from);
    const physics::ParticleSystem* system = d.particle_system.get();
    const std::size_t points = d.history.size();
    const double last = d.history.last_time();
    const bool had_data = d.history.has_data();

    click(d, c.caption);
    EXPECT_EQ(d.mode, c.to);
    EXPECT_EQ(app_->active_screen == menu_, c.to_menu);
    EXPECT_EQ(app_->russian, std::string(c.caption) == "RUS/ENG");
    if (c.new_run) {
      // The set-up the box showed, which Start takes as it is.
      EXPECT_EQ(d.particle_system.get(), system);
      EXPECT_EQ(d.particle_system->entities, d.build_particle_system()->entities);
      EXPECT_EQ(d.history.size(), 1u);
      EXPECT_FALSE(d.history.has_data());
    } else {
      EXPECT_EQ(d.particle_system.get(), system);
      EXPECT_EQ(d.history.size(), points);
      EXPECT_EQ(d.history.last_time(), last);
      EXPECT_EQ(d.history.has_data(), had_data);
    }
  }
}

TEST_F(DemoScreenTest, ContinueCarriesTheTimesOnWithoutAGap) {
  app_->russian = false;
  DemoScreen& d = make();
  click(d, "Start");
  for (int i = 0; i < 4; ++i) d._update_screen();
  click(d, "Stop");
  d._update_screen();
  d._update_screen();  // paused frames do not step
  EXPECT_EQ(d.history.size(), 4u);
  const double last = d.history.last_time();
  click(d, "Continue");
  EXPECT_TRUE(d.history.has_data());
  d._update_screen();
  EXPECT_EQ(d.history.size(), 5u);
  EXPECT_EQ(d.history.last_time(), last + d.dt);
  EXPECT_EQ(d.history.first_time(), 0.0001);
}

// ---------------------------------------------------------------------------
// History and statistics
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, TheHistorySlidesOnceItSpansItsWindow) {
  DemoOptions o;
  o.history_span = 0.001;  // ten steps of 0.0001
  app_->russian = false;
  DemoScreen& d = make(o);
  click(d, "Start");
  std::size_t longest = 0;
  for (int i = 0; i < 40; ++i) {
    d._update_screen();
    longest = std::max(longest, d.history.size());
    ASSERT_LT(d.history.last_time() - d.history.first_time(), 0.001) << "frame " << i;
  }
  EXPECT_EQ(d.history.size(), longest);  // constant length once sliding
  EXPECT_GE(longest, 10u);
  EXPECT_LE(longest, 11u);
  EXPECT_NEAR(d.history.last_time(), 40 * 0.0001, 1e-12);
}

TEST_F(DemoScreenTest, StatisticsLinesShowTruncatedMeanAndDeviationOrTheirFallback) {
  // Kinetic energies 10, 20, 31, 41 for dipole 1, 5 for dipole 2 (then NaN).
  int calls = 0;
  double k2 = 5;
  DemoOptions o;
  o.step = [&](physics::ParticleSystem&, double) {
    const double k1[] = {10, 20, 31, 41};
    return physics::StepResult{k1[calls++ % 4], k2, -1, 100};
  };
  app_->russian = false;
  DemoScreen& d = make(o);
  d._update_screen();
  EXPECT_EQ(d.strings[10], "Средняя кин. энергия 1 диполя: 0 ед.");
  EXPECT_EQ(d.eng_strings[13], "Standard dev. of 2 dipole: 0 units");

  click(d, "Start");
  for (int i = 0; i < 4; ++i) d._update_screen();
  d.update_statistics();
  // mean 25.5, population deviation sqrt(135.25) = 11.63..., in
  // engineering notation with three digits and the unit.
  EXPECT_EQ(d.eng_strings[10], "Average kin. energy of 1 dipole: 25.5 units");
  EXPECT_EQ(d.eng_strings[11], "Standard dev. of 1 dipole: 11.6 units");
  EXPECT_EQ(d.eng_strings[12], "Average kin. energy of 2 dipole: 5.00 units");
  EXPECT_EQ(d.eng_strings[13], "Standard dev. of 2 dipole: 0 units");
  EXPECT_EQ(d.strings[10], "Средняя кин. энергия 1 диполя: 25.5 ед.");
  EXPECT_EQ(d.strings[11], "Стандарт. отклон. кин. энергии 1 диполя: 11.6 ед.");
  EXPECT_EQ(d.strings[12], "Средняя кин. энергия 2 диполя: 5.00 ед.");
  EXPECT_EQ(d.strings[13], "Стандарт. отклон. кин. энергии 2 диполя: 0 ед.");

  // One value that is not finite: all four lines fall back, both languages.
  k2 = std::numeric_limits<double>::quiet_NaN();
  d._update_screen();
  d.update_statistics();
  EXPECT_EQ(d.mode, ACTIVATED);
  EXPECT_EQ(d.eng_strings[10], "Average kin. energy of 1 dipole: 0 units");
  EXPECT_EQ(d.eng_strings[11], "Standard dev. of 1 dipole: 0 units");
  EXPECT_EQ(d.strings[11], "Стандарт. отклон. кин. энергии 1 диполя: 0 ед.");
  EXPECT_EQ(d.strings[12], "Средняя кин. энергия 2 диполя: 0 ед.");

  // The frame of a new Start computes from the reset history: zeros; the
  // frame's own step then leaves one point at time 0.0001.
  click(d, "Finish");
  d._update_screen();
  click(d, "Start");
  d._update_screen();
  EXPECT_EQ(d.eng_strings[10], "Average kin. energy of 1 dipole: 0 units");
  EXPECT_EQ(d.history.size(), 1u);
  EXPECT_EQ(d.history.time(0), 0.0001);
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, AFailingStepEndsTheRunAndKeepsTheHistory) {
  int calls = 0;
  DemoOptions o;
  o.step = [&](physics::ParticleSystem&, double) -> physics::StepResult {
    if (++calls == 3) throw std::domain_error("rescaling failed");
    return {1, 2, 3, 4};
  };
  app_->russian = false;
  DemoScreen& d = make(o);
  click(d, "Start");
  d._update_screen();
  d._update_screen();
  d._update_screen();  // the failing step
  EXPECT_EQ(d.mode, NOT_STARTED);
  EXPECT_EQ(d.history.size(), 2u);
  EXPECT_EQ(d.history.last_time(), 0.0001 + 0.0001);
  // That frame's buttons were the running list. The next redraws say why
  // the run stopped and keep Start away, so that a click meant for Stop
  // does not start a new run; the first click brings Start back.
  EXPECT_EQ(d.buttons[1].msg, "Stop");
  d._update_screen();
  d._update_screen();
  for (const ui::Button& b : d.buttons) EXPECT_NE(b.msg, "Start");
  EXPECT_EQ(d.save_line(), "Run stopped: the potential energy rose above the total.");
  app_->russian = true;
  EXPECT_EQ(d.save_line(), "Прогон остановлен: потенциальная энергия превысила полную.");
  app_->russian = false;
  press_at(d, {100, 1050});  // nowhere in particular
  d._update_screen();
  EXPECT_EQ(d.buttons[0].msg, "Start");
  EXPECT_EQ(d.mode, NOT_STARTED);
  EXPECT_EQ(d.history.size(), 2u);
  // The run's history can still be saved: the files are written and the
  // line now speaks of the save.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("dipole-failed-run-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("DIPOLE_SAVE_DIR", dir.c_str(), 1);
  d.save();
  d.save_control.wait();
  ::unsetenv("DIPOLE_SAVE_DIR");
  const auto written = std::distance(fs::directory_iterator(dir), fs::directory_iterator{});
  fs::remove_all(dir);
  EXPECT_EQ(written, 4) << "the CSV, the chart's PNG, the histograms and the slide";
  EXPECT_NE(d.save_line(), "Run stopped: the potential energy rose above the total.");
  EXPECT_FALSE(d.save_line().empty());
}

TEST_F(DemoScreenTest, DipolesAndGasFarOffTheWindowAreClippedNotAFailure) {
  DemoScreen& d = make();
  d.slider.set_value(5);
  d.handle_events({});
  click(d, "Начать");
  d._update_screen();
  d.mode = PAUSED;
  d.particle_system->entities(1, physics::X) = 1e9;  // a gas particle far off
  d.particle_system->dipoles[0].pos = {-5e6, 250};   // a dipole far off
  d.particle_system->dipoles[1].pos = {1e5, 300};    // one end's line crosses the window's far side
  d._update_screen();
  EXPECT_EQ(d.mode, PAUSED);
}

TEST_F(DemoScreenTest, APositionThatIsNotFiniteEndsTheRunInRunningAndPausedFrames) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int mode : {ACTIVATED, PAUSED}) {
    SCOPED_TRACE(mode);
    DemoScreen& d = make();
    d.slider.set_value(5);
    d.handle_events({});
    click(d, "Начать");
    d._update_screen();
    const std::size_t points = d.history.size();
    d.mode = mode;
    d.particle_system->entities(2, physics::Y) = nan;
    d._update_screen();
    EXPECT_EQ(d.mode, NOT_STARTED);
    EXPECT_EQ(d.history.size(), points + (mode == ACTIVATED ? 1 : 0));

    // The same for a dipole whose angle went bad (the first click after a
    // failed run brings Start back).
    d._update_screen();
    press_at(d, {100, 1050});
    d._update_screen();
    click(d, "Начать");
    d.mode = mode;
    d.particle_system->dipoles[1].actangle = std::numeric_limits<double>::infinity();
    d._update_screen();
    EXPECT_EQ(d.mode, NOT_STARTED);
  }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// A paused run with three gas particles and two dipoles placed by hand.
void place_run(DemoScreen& d) {
  physics::ParticleSystem& ps = *d.particle_system;
  ps.entities.resize(3, 4);
  ps.entities.setZero();
  ps.entities(0, physics::X) = 100.0, ps.entities(0, physics::Y) = 200.0;
  ps.entities(1, physics::X) = 300.7, ps.entities(1, physics::Y) = 100.2;
  ps.entities(2, physics::X) = 1400.0, ps.entities(2, physics::Y) = 450.0;
  ps.dipoles[0].pos = {500, 250};
  ps.dipoles[0].actangle = 0;
  ps.dipoles[1].pos = {800, 300};
  ps.dipoles[1].actangle = M_PI / 2;
  d.mode = PAUSED;
}

TEST_F(DemoScreenTest, TheBoxTheGasAndTheDipolesLandOnTheirPixels) {
  DemoScreen& d = make();
  d.slider.set_value(3);
  d.handle_events({});
  click(d, "Начать");
  ASSERT_EQ(d.particle_system->count, 3);
  place_run(d);
  d._update_screen();
  ASSERT_EQ(d.mode, PAUSED);

  using geo::Color;
  struct Expect {
    int x, y;
    Color color;
  } expected[] = {
      // Box outline 1500 x 500 from (0, 0), white inside.
      {0, 0, Color::BLACK},
      {1499, 250, Color::BLACK},
      {700, 499, Color::BLACK},
      {700, 498, Color::WHITE},
      {1, 1, Color::WHITE},
      // Gas: radius 1, centres truncated.
      {100, 200, Color::BLACK},
      {101, 200, Color::BLACK},
      {100, 199, Color::BLACK},
      {103, 200, Color::WHITE},
      {300, 100, Color::BLACK},
      {1400, 450, Color::BLACK},
      // Dipole 1 along +x: blue end at 515, red at 485, gold line between.
      {519, 250, Color::BLUE},
      {481, 250, Color::RED},
      {500, 250, Color::GOLD},
      {500, 252, Color::GOLD},
      {500, 257, Color::WHITE},
      // Dipole 2 along +y: blue end at y 315, red at 285, green line.
      {800, 319, Color::BLUE},
      {800, 281, Color::RED},
      {800, 300, Color::GREEN},
      {802, 300, Color::GREEN},
  };
  for (const Expect& e : expected) {
    const SDL_Color c = pixel(e.x, e.y);
    EXPECT_TRUE(is(c, e.color)) << "(" << e.x << ", " << e.y << ") is " << int(c.r) << "," << int(c.g) << ","
                                << int(c.b);
  }
}

// The box's pixels on the window.
std::vector<Uint32> box_pixels(const SDL_Surface* s, int w, int h) {
  std::vector<Uint32> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x]);
  return out;
}

TEST_F(DemoScreenTest, NotStartedTheBoxShowsTheSetUpStartTakesAndAfterFinishTheRunsEnd) {
  DemoScreen& d = make();
  ASSERT_TRUE(d.apply_scenario(*physics::find_scenario("equipartition")));  // 300 x 300, 300 particles
  d.handle_events({});
  d._update_screen();
  // The box fills the height of its area: 300 x 300 drawn 500 x 500.
  EXPECT_EQ(DemoScreen::box_zoom(300, 300), 500.0 / 300);
  EXPECT_EQ(DemoScreen::box_zoom(1500, 500), 1);
  EXPECT_EQ(DemoScreen::box_zoom(300, 500), 1);
  EXPECT_TRUE(is(pixel(499, 250), geo::Color::BLACK));
  EXPECT_TRUE(is(pixel(500, 250), geo::Color::WHITE));
  const std::vector<Uint32> set_up = box_pixels(app_->screen, 500, 500);
  int gas = 0;
  for (int y = 2; y < 498; ++y)
    for (int x = 2; x < 498; ++x) gas += is(pixel(x, y), geo::Color::BLACK);
  EXPECT_GT(gas, 300 * 5);  // every particle at least a disc of radius 2
  // Start takes that set-up: its first frame (a step that moves nothing)
  // shows the same picture.
  d.handle_events({sdl_test::key(SDLK_SPACE)});
  ASSERT_EQ(d.mode, ACTIVATED);
  d._update_screen();
  EXPECT_EQ(box_pixels(app_->screen, 500, 500), set_up);
  // Finish keeps the run's end in the box, until a parameter changes.
  d.particle_system->entities(0, physics::X) = 150;
  d.particle_system->entities(0, physics::Y) = 150;
  click(d, "Завершить");
  ASSERT_EQ(d.mode, NOT_STARTED);
  d._update_screen();
  const std::vector<Uint32> end = box_pixels(app_->screen, 500, 500);
  EXPECT_NE(end, set_up);
  d._update_screen();
  EXPECT_EQ(box_pixels(app_->screen, 500, 500), end);
  d.slider.set_value(299);
  d.handle_events({});
  d._update_screen();
  EXPECT_NE(box_pixels(app_->screen, 500, 500), end);
  EXPECT_EQ(d.particle_system->count, 299);
}

TEST_F(DemoScreenTest, OnAHalfWidthDisplayEverythingScalesAndTruncates) {
  open_app(960);
  DemoScreen& d = make();
  d.slider.set_value(3);
  d.handle_events({});
  click(d, "Начать");
  place_run(d);
  d.particle_system->entities(0, physics::X) = 101.0;
  d.particle_system->entities(0, physics::Y) = 51.0;
  d._update_screen();
  // Box 750 x 250; a gas circle of radius int(0.5) = 0 is drawn at the
  // smallest visible radius, 2.
  EXPECT_TRUE(is(pixel(749, 100), geo::Color::BLACK));
  EXPECT_TRUE(is(pixel(750, 100), geo::Color::WHITE));
  EXPECT_TRUE(is(pixel(50, 25), geo::Color::BLACK));
  EXPECT_TRUE(is(pixel(52, 25), geo::Color::BLACK));
  EXPECT_TRUE(is(pixel(53, 25), geo::Color::WHITE));
  EXPECT_TRUE(is(pixel(50, 28), geo::Color::WHITE));
  // Dipole 1 centre (250, 125), ends at 257.5 / 242.5, charges radius 4.
  EXPECT_TRUE(is(pixel(250, 125), geo::Color::GOLD));
  // Buttons scale: Start at (500, 400), 125 x 35.
  EXPECT_EQ(d.buttons[0].rect, (geo::Rectangle{500, 400, 125, 35}));
  EXPECT_EQ(d.textbox_m.font_size(), 12);
  EXPECT_EQ(d.textbox_m.rect().w, 45);
}

// ---------------------------------------------------------------------------
// The chart's legend
// ---------------------------------------------------------------------------

// Where the chart of the screen's history lands and puts its legend rows:
// the same chart drawn on a scratch surface at the screen's place for it.
// The screen's chart is drawn at its scale.
demo::ChartPlacement chart_placement(DemoScreen& d) {
  gfx::SurfacePtr scratch = gfx::make_rgba_surface(d.screen->w, d.screen->h);
  const plot::RcParams defaults = plot::rc();
  plot::rc().figure_dpi = defaults.figure_dpi * d.scale;
  const demo::ChartPlacement placed = demo::draw_energy_chart(
      scratch.get(), 0, static_cast<int>(500 * d.scale), demo::chart_view(d.history), d.app.russian);
  plot::rc() = defaults;
  return placed;
}

// Pixels of colour `c` in the part of `area` on the surface.
int count_color(const SDL_Surface* s, SDL_Color c, SDL_Rect area) {
  const SDL_Rect whole{0, 0, s->w, s->h};
  if (SDL_IntersectRect(&area, &whole, &area) == SDL_FALSE) return 0;
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      const SDL_Color p = sdl_test::read_pixel(s, x, y);
      n += p.r == c.r && p.g == c.g && p.b == c.b;
    }
  return n;
}

geo::Position centre(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

TEST_F(DemoScreenTest, APressOnALegendRowHidesAndShowsItsSeriesAtEveryScale) {
  // Dipole 1's translucent gold as it lies on white.
  const std::array<SDL_Color, 4> colors{SDL_Color{255, 227, 77, 255}, SDL_Color{0, 128, 0, 255},
                                        SDL_Color{128, 0, 128, 255}, SDL_Color{165, 42, 42, 255}};
  const SDL_Color grey{191, 191, 191, 255};  // a hidden row's sample and label
  for (int display_width : {1920, 960}) {
    SCOPED_TRACE(display_width);
    open_app(display_width);
    DemoScreen& d = make();
    click(d, "Начать");
    for (int i = 0; i < 3; ++i) d._update_screen();
    const demo::ChartPlacement placed = chart_placement(d);
    const auto& rows = placed.legend_entries;
    for (std::size_t k = 0; k < 4; ++k) {
      press_at(d, centre(rows[k]));
      std::array<bool, 4> want{true, true, true, true};
      want[k] = false;
      EXPECT_EQ(d.shown_series, want) << k;
      d._update_screen();
      for (std::size_t j = 0; j < 4; ++j)
        EXPECT_EQ(count_color(app_->screen, colors[j], placed.rect) > 0, j != k) << "hidden " << k << ", colour " << j;
      EXPECT_GT(count_color(app_->screen, grey, rows[k]), 0) << k;
      press_at(d, centre(rows[k]));
      EXPECT_EQ(d.shown_series, (std::array<bool, 4>{true, true, true, true})) << k;
      d._update_screen();
    }
    // The rows touch: the last pixel line of one row toggles that row alone.
    press_at(d, {rows[0].x + 2, rows[0].y + rows[0].h - 1});
    EXPECT_EQ(d.shown_series, (std::array<bool, 4>{false, true, true, true}));
    press_at(d, {rows[0].x + 2, rows[0].y + rows[0].h - 1});
    // Just outside the legend: nothing.
    for (geo::Position p :
         {geo::Position{rows[0].x + rows[0].w, rows[0].y + 2}, geo::Position{rows[0].x + 2, rows[0].y - 1},
          geo::Position{rows[3].x + 2, rows[3].y + rows[3].h}, geo::Position{rows[1].x - 1, rows[1].y + 2}}) {
      press_at(d, p);
      EXPECT_EQ(d.shown_series, (std::array<bool, 4>{true, true, true, true})) << p.x << "," << p.y;
    }
    // Paused and not started alike.
    enter(d, PAUSED);
    press_at(d, centre(rows[3]));
    EXPECT_FALSE(d.shown_series[3]);
    enter(d, NOT_STARTED);
    press_at(d, centre(rows[3]));
    EXPECT_TRUE(d.shown_series[3]);
  }
}

// ---------------------------------------------------------------------------
// Texts that would not fit
// ---------------------------------------------------------------------------

// The bounding box of the dark pixels in [x0, x1) x [y0, y1); w = 0: none.
SDL_Rect ink(SDL_Surface* s, int x0, int y0, int x1, int y1) {
  int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (sdl_test::read_pixel(s, x, y).r < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < left ? SDL_Rect{} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

// A text line as little_font draws it at the full size, copied onto the
// white background as the screen copies it.
gfx::SurfacePtr full_size_line(const std::string& text) {
  const auto line = ui::render_line(fonts::system_font("corbel", 30), text);
  auto out = gfx::make_rgba_surface(line->w, line->h);
  SDL_FillRect(out.get(), nullptr, SDL_MapRGB(out->format, 255, 255, 255));
  SDL_BlitSurface(line.get(), nullptr, out.get(), nullptr);
  return out;
}

// In a paused run only three sliders are drawn, so the labels of the others
// stand alone on the background.
TEST_F(DemoScreenTest, LongLabelsShrinkToTheWindowShortOnesKeepTheirPixels) {
  DemoScreen& d = make();
  d.handle_events({});
  enter(d, PAUSED);
  SDL_Surface* s = app_->screen;
  // Label 1 and label 7: wider than the room left of the window's edge at
  // the full size; they now end before the margin, at the largest size that
  // does (one size up is about 13 pixels wider).
  for (int i : {1, 7}) {
    SCOPED_TRACE(d.strings[i]);
    const int y = 20 + 100 * i;
    const auto at_full = full_size_line(d.strings[i]);
    const SDL_Rect full = ink(at_full.get(), 0, 0, at_full->w, at_full->h);
    ASSERT_GT(1600 + full.x + full.w, 1915);
    const SDL_Rect drawn = ink(s, 1600, y, 1920, y + 48);
    ASSERT_GT(drawn.w, 0);
    EXPECT_EQ(drawn.x, 1600 + full.x);
    EXPECT_LT(drawn.x + drawn.w, 1915);
    EXPECT_GT(drawn.x + drawn.w, 1915 - 20);
    EXPECT_LT(drawn.h, full.h);
  }
  // Label 0 fits: the same pixels as ever.
  const auto image = full_size_line(d.strings[0]);
  for (int y = 0; y < image->h; ++y)
    for (int x = 0; x < image->w; ++x) {
      const SDL_Color want = sdl_test::read_pixel(image.get(), x, y);
      ASSERT_TRUE(is(pixel(1600 + x, 20 + y), {want.r, want.g, want.b})) << x << "," << y;
    }
}

TEST_F(DemoScreenTest, AStatisticsLineWithALongNumberEndsBeforeTheParameterColumn) {
  int calls = 0;
  DemoOptions o;
  o.step = [&](physics::ParticleSystem&, double) {
    const double k = calls++ % 2 == 0 ? 1e15 : 3e15;
    return physics::StepResult{k, k, -1, 100};
  };
  DemoScreen& d = make(o);
  click(d, "Начать");
  for (int i = 0; i < 4; ++i) d._update_screen();
  enter(d, PAUSED);
  d._update_screen();
  ASSERT_EQ(d.strings[13], "Стандарт. отклон. кин. энергии 2 диполя: 1.00·10¹⁵ ед.");
  // The same line is longer than its room at full size, so all four are
  // drawn smaller, at one size: their first letters (each a capital С) are
  // equally high.
  const auto at_full = full_size_line(d.strings[13]);
  const SDL_Rect full = ink(at_full.get(), 0, 0, at_full->w, at_full->h);
  ASSERT_GT(1000 + full.x + full.w, 1590);
  const SDL_Rect line = ink(app_->screen, 1000, 750, 1700, 780);
  EXPECT_LT(line.x + line.w, 1590);
  std::vector<int> heights;
  for (int row = 0; row < 4; ++row) heights.push_back(ink(app_->screen, 1000, 660 + 30 * row, 1012, 690 + 30 * row).h);
  EXPECT_LT(heights[0], full.h);
  EXPECT_EQ(heights, std::vector<int>(4, heights[0]));
}

// A gas that does not fit its start grid: dipole-sim refuses it, and so does
// Start, with the same reason, staying not started.
TEST_F(DemoScreenTest, StartRefusesAGasThatDoesNotFitAndSaysWhy) {
  DemoScreen& d = make();
  d.slider.set_value(2000);
  d.slider_radius.set_value(10);
  d.slider_width.set_value(300);
  d.slider_height.set_value(300);
  d.handle_events({});
  click(d, "Начать");
  EXPECT_EQ(d.mode, NOT_STARTED);
  EXPECT_EQ(d.save_line(), "Не начать: 2000 частиц не помещаются в ящик (точек старта 144)");
  app_->russian = false;
  EXPECT_EQ(d.save_line(),
            "Cannot start: 2000 particles of radius 10 do not fit a 300 × 300 box: its start grid (points 2.5 radii "
            "apart) has 144");
  d._update_screen();  // drawn within the area, smaller
  app_->russian = true;
  d._update_screen();
  d.slider.set_value(144);
  d.handle_events({});
  click(d, "Начать");
  EXPECT_EQ(d.mode, ACTIVATED);
  EXPECT_EQ(d.save_line(), "");
}

// The menu, theory and authors screens rebuild the demonstration for a new
// language; the run goes over to the new screen whole.
TEST_F(DemoScreenTest, ARebuildForANewLanguageKeepsTheRun) {
  app_->demo_screen = demo::build_demo_screen(*app_);
  const app::ScreenRef keep = app_->demo_screen;  // the old screen outlives its replacement here
  auto* first = keep.get_if<DemoScreen>();
  ASSERT_NE(first, nullptr);
  first->slider.set_value(300);
  first->slider_charge.set_value(4);
  first->handle_events({});
  click(*first, "Начать");
  for (int i = 0; i < 30; ++i) first->_update_screen();
  first->settle();  // the program's screen steps beside the drawing: the last batch in
  press_at(*first, {first->warp_buttons[2].rect.left + 3, first->warp_buttons[2].rect.top + 3});
  first->shown_series[2] = false;
  first->chart_settings.log_y = true;
  const demo::ChartSettings first_settings = first->chart_settings;
  const std::size_t pooled = first->gas_pool.snapshots();
  ASSERT_GT(pooled, 0u);
  click(*first, "Остановить");
  ASSERT_EQ(first->mode, PAUSED);
  const physics::ParticleSystem* system = first->particle_system.get();
  const std::size_t points = first->history.size();
  ASSERT_GT(points, 20u);
  first->update_statistics();
  const std::string statistics = first->strings[10];
  const std::optional<std::uint64_t> seed = first->run_seed();
  ASSERT_TRUE(seed);
  app_->russian = false;
  app_->demo_screen = demo::build_demo_screen(*app_);  // as RUS/ENG on the menu does
  auto* second = app_->demo_screen.get_if<DemoScreen>();
  ASSERT_NE(second, first);
  second->handle_events({});
  second->_update_screen();
  EXPECT_EQ(second->mode, PAUSED);
  EXPECT_EQ(second->particle_system.get(), system);
  EXPECT_EQ(second->history.size(), points);
  EXPECT_EQ(second->slider.get_value(), 300);
  EXPECT_EQ(second->textbox.get_text(), "300");
  EXPECT_EQ(second->charge, 4);
  EXPECT_EQ(second->warp, 2);
  EXPECT_FALSE(second->shown_series[2]);
  EXPECT_EQ(second->strings[10], statistics);
  EXPECT_EQ(second->chart_settings, first_settings);
  EXPECT_EQ(second->gas_pool.snapshots(), pooled);
  EXPECT_EQ(second->run_seed(), seed);  // shown, and what Repeat starts again
  click(*second, "Continue");
  EXPECT_EQ(second->mode, ACTIVATED);
}

TEST_F(DemoScreenTest, ACloseRequestEndsTheProcessBeforeAnythingElseOfTheBatch) {
  DemoScreen& d = make();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  d.slider.set_value(9);
  d.handle_events({quit, sdl_test::press(1100, 830)});
  EXPECT_EQ(exits_, std::vector<int>{0});
  EXPECT_EQ(d.mode, NOT_STARTED);
  EXPECT_EQ(d.particles_number, 1000);  // the input step stopped
}

}  // namespace

// ---------------------------------------------------------------------------
// The chart area's views
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, TheViewControlSwitchesTheChartAreaByClickAndKeyAndKeepsItsChoice) {
  DemoScreen& d = make();
  d.slider.set_value(200);
  d.handle_events({});
  click(d, "Начать");
  for (int i = 0; i < 20; ++i) d._update_screen();
  const SDL_Rect chart{0, 500, 1000, 500};
  const auto chart_pixels = [&] {
    std::vector<Uint32> out;
    for (int y = chart.y; y < chart.y + chart.h; ++y)
      for (int x = chart.x; x < chart.x + chart.w; ++x) {
        const SDL_Color c = pixel(x, y);
        out.push_back(Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b);
      }
    return out;
  };
  click(d, "Остановить");
  d._update_screen();
  const std::vector<Uint32> energies = chart_pixels();
  // The two buttons of the view in the strip under the chart; the
  // distributions' own buttons only with them shown.
  const auto button = [&](const std::string& caption) -> const ui::Button* {
    for (const ui::Button& b : d.view_control.buttons())
      if (b.msg == caption) return &b;
    return nullptr;
  };
  ASSERT_NE(button("Энергии"), nullptr);
  ASSERT_NE(button("Распределения"), nullptr);
  EXPECT_EQ(button("Лог. y"), nullptr);
  for (const ui::Button& b : d.view_control.buttons()) {
    EXPECT_GE(b.rect.left, 0);
    EXPECT_LE(b.rect.left + b.rect.width, 1000);
    EXPECT_GE(b.rect.top, 1000);
    EXPECT_LE(b.rect.top + b.rect.height, 1075);
  }
  const ui::Button* to_distributions = button("Распределения");
  press_at(d, {to_distributions->rect.left + 5, to_distributions->rect.top + 5});
  ASSERT_TRUE(d.chart_settings.distributions);
  d._update_screen();
  const std::vector<Uint32> distributions = chart_pixels();
  EXPECT_NE(distributions, energies);
  const ui::Button* log = button("Лог. y");
  ASSERT_NE(log, nullptr);
  press_at(d, {log->rect.left + 5, log->rect.top + 5});
  EXPECT_TRUE(d.chart_settings.log_y);
  d.handle_events({sdl_test::key(SDLK_l)});
  EXPECT_FALSE(d.chart_settings.log_y);
  const ui::Button* rotation = button("Вращат.");
  ASSERT_NE(rotation, nullptr);
  press_at(d, {rotation->rect.left + 5, rotation->rect.top + 5});
  EXPECT_EQ(d.chart_settings.energy, demo::EnergyKind::ROTATION);

  // V on to the lesson view, and again back to the energies: the chart as
  // it was, pixel for pixel.
  d.handle_events({sdl_test::key(SDLK_v)});
  EXPECT_FALSE(d.chart_settings.distributions);
  EXPECT_TRUE(d.chart_settings.lesson);
  ASSERT_NE(button("<K>/kT"), nullptr);
  EXPECT_EQ(button("<K>/kT")->button_color, ui::CHOSEN_BUTTON_COLOR);
  d._update_screen();
  const std::vector<Uint32> lesson = chart_pixels();
  EXPECT_NE(lesson, energies);
  EXPECT_NE(lesson, distributions);
  d.handle_events({sdl_test::key(SDLK_v)});
  EXPECT_FALSE(d.chart_settings.distributions || d.chart_settings.lesson);
  d._update_screen();
  EXPECT_EQ(chart_pixels(), energies);
  // L does nothing there; V while a value box takes the typing is no switch.
  d.handle_events({sdl_test::key(SDLK_l)});
  EXPECT_FALSE(d.chart_settings.log_y);
  const gui::Rect box = d.textbox_charge.rect();
  d.handle_events({sdl_test::press(box.x + 2, box.y + 2), sdl_test::release(box.x + 2, box.y + 2)});
  ASSERT_TRUE(d.textbox_charge.focused());
  d.handle_events({sdl_test::key(SDLK_v)});
  EXPECT_FALSE(d.chart_settings.distributions);
  d.handle_events({sdl_test::key(SDLK_RETURN)});
  d.handle_events({sdl_test::key(SDLK_v)});
  ASSERT_TRUE(d.chart_settings.distributions);

  // The choice survives Continue, Finish and a new Start; the pool starts over.
  click(d, "Возобновить");
  d._update_screen();
  click(d, "Завершить");
  d._update_screen();
  click(d, "Начать");
  EXPECT_EQ(d.gas_pool.snapshots(), 0u);
  d._update_screen();
  EXPECT_TRUE(d.chart_settings.distributions);
  EXPECT_EQ(d.chart_settings.energy, demo::EnergyKind::ROTATION);
  EXPECT_EQ(d.gas_pool.snapshots(), 1u);
}

// ---------------------------------------------------------------------------
// Lecture set-ups: scenarios, seeds, Repeat, keys
// ---------------------------------------------------------------------------

TEST_F(DemoScreenTest, AScenarioSetsItsValuesWhileNotStartedAndSlidersStillWork) {
  DemoScreen& d = make();
  d.handle_events({});
  ASSERT_TRUE(d.apply_scenario(*physics::find_scenario("equipartition")));
  EXPECT_EQ(d.particles_number, 300);
  EXPECT_EQ((std::array{d.speed, d.width, d.height, d.charge}), (std::array{5000.0, 300.0, 300.0, 0.0}));
  EXPECT_EQ(d.textbox_s.get_text(), "5000");
  EXPECT_EQ(d.warp, 4);
  EXPECT_FALSE(d.shown_series[3]);
  // The list's head names the scenario in effect (also one set by the
  // command line, which applies it the same way) until a slider changes it.
  const auto head = [&] {
    const widgets::OptionBox& list = d.scenario_control.box();
    return list.option_list[static_cast<std::size_t>(list.selected)];
  };
  EXPECT_EQ(head(), "Равнораспределение");
  d.handle_events({});
  EXPECT_EQ(d.particles_number, 300) << "the sliders hold the scenario's values";
  EXPECT_EQ(head(), "Равнораспределение");
  d.slider.set_value(200);  // a slider moved after it: as any slider change
  d.handle_events({});
  EXPECT_EQ(d.particles_number, 200);
  EXPECT_EQ(head(), "Сценарий…");
  ASSERT_TRUE(d.apply_scenario(*physics::find_scenario("no-gas")));
  EXPECT_EQ((std::array{d.particles_number, int(d.width), int(d.charge)}), (std::array{0, 1500, 1}));
  EXPECT_EQ(d.warp, 0);
  ASSERT_TRUE(d.apply_scenario(*physics::find_scenario("breaking-apart")));
  EXPECT_EQ((std::array{d.particles_number, int(d.speed), int(d.charge)}), (std::array{300, 50000, 2}));
  EXPECT_EQ(d.warp, 2);
  // Every scenario has its row, in the engine's order, under its own name.
  const widgets::OptionBox& list = d.scenario_control.box();
  ASSERT_EQ(list.option_list.size(), physics::SCENARIOS.size() + 1);
  for (std::size_t i = 0; i < physics::SCENARIOS.size(); ++i) {
    EXPECT_EQ(demo::SCENARIO_LOOKS[i].name, physics::SCENARIOS[i].name);
    EXPECT_EQ(list.option_list[i + 1], demo::SCENARIO_LOOKS[i].label_ru);
  }
  // The list under the chart: its head, then the row of "Слипание".
  EXPECT_GE(list.rect.left, 0);
  EXPECT_LE(list.rect.left + list.rect.width, 1000);
  EXPECT_GE(list.rect.top, 1000);
  EXPECT_LE(list.rect.top + list.rect.height, 1075);
  press_at(d, {list.rect.left + 5, list.rect.top + 5});
  const geo::Rectangle binding = d.scenario_control.box().row_rect(1);
  press_at(d, {binding.left + 5, binding.top + 5});
  EXPECT_EQ((std::array{d.particles_number, int(d.speed), int(d.charge)}), (std::array{300, 500, 10}));
  EXPECT_EQ(d.scenario_control.box().option_list[static_cast<std::size_t>(d.scenario_control.box().selected)],
            "Слипание");
  click(d, "Начать");
  EXPECT_FALSE(d.apply_scenario(*physics::find_scenario("no-gas"))) << "not while a run is on";
  EXPECT_EQ(d.charge, 10);
}

TEST_F(DemoScreenTest, RepeatStartsTheSameRunAgainAndSpaceActsAsTheRunButton) {
  DemoOptions o;
  o.step = [](physics::ParticleSystem& s, double dt) { return s.proceed(dt); };  // the real engine
  o.seed.reset();
  screen_ = std::make_unique<DemoScreen>(*app_, std::move(o));
  DemoScreen& d = *screen_;
  d.handle_events({});
  d.apply_scenario(*physics::find_scenario("equipartition"));
  d.warp = 1;  // ten steps a frame
  d.next_seed = 1234;
  d.handle_events({sdl_test::key(SDLK_SPACE)});  // Start
  ASSERT_EQ(d.mode, ACTIVATED);
  EXPECT_EQ(d.run_seed(), 1234u);
  for (int i = 0; i < 3; ++i) d._update_screen();
  std::ostringstream first;
  demo::write_history_csv(first, d.history);
  d.handle_events({sdl_test::key(SDLK_SPACE)});
  EXPECT_EQ(d.mode, PAUSED);
  d.handle_events({sdl_test::key(SDLK_SPACE)});
  EXPECT_EQ(d.mode, ACTIVATED);
  click(d, "Завершить");
  d._update_screen();
  // A plain Start draws a new seed, of six digits; Repeat takes the last
  // run's again.
  click(d, "Начать");
  d._update_screen();
  EXPECT_NE(d.run_seed(), 1234u);
  EXPECT_GE(*d.run_seed(), 100000u);
  EXPECT_LE(*d.run_seed(), 999999u);
  click(d, "Завершить");
  d._update_screen();
  const std::uint64_t second_seed = *d.run_seed();
  click(d, "Повторить");
  ASSERT_EQ(d.mode, ACTIVATED);
  EXPECT_EQ(d.run_seed(), second_seed);
  d._update_screen();
  click(d, "Завершить");
  d._update_screen();
  d.next_seed = 1234;
  click(d, "Начать");
  for (int i = 0; i < 3; ++i) d._update_screen();
  std::ostringstream again;
  demo::write_history_csv(again, d.history);
  EXPECT_EQ(again.str(), first.str()) << "the same seed and parameters: the same points, to the bit";
  // A key typed into a value box is no Space for the run.
  const gui::Rect box = d.textbox_charge.rect();
  click(d, "Остановить");
  d._update_screen();
  draw::set_pointer_source([box] { return draw::PointerState{{box.x + 2, box.y + 2}, 0}; });
  d.handle_events({sdl_test::press(box.x + 2, box.y + 2), sdl_test::release(box.x + 2, box.y + 2)});
  ASSERT_TRUE(d.textbox_charge.focused());
  ASSERT_EQ(d.mode, PAUSED);
  d.handle_events({sdl_test::key(SDLK_SPACE)});
  EXPECT_EQ(d.mode, PAUSED);
}

// The window records exactly what dipole-sim prints for the same scenario
// and seed: the same columns, the same bits, the same text.
TEST_F(DemoScreenTest, TheWindowRecordsWhatTheEngineAloneGivesForTheSameScenarioAndSeed) {
  DemoOptions o;
  o.step = [](physics::ParticleSystem& s, double dt) { return s.proceed(dt); };
  screen_ = std::make_unique<DemoScreen>(*app_, std::move(o));
  DemoScreen& d = *screen_;
  d.handle_events({});
  const physics::Scenario& sc = *physics::find_scenario("equipartition");
  d.apply_scenario(sc);
  d.warp = 2;  // 100 steps a frame
  d.next_seed = 7;
  click(d, "Начать");
  while (d.history.size() < 1000) d._update_screen();
  std::ostringstream window;
  demo::write_history_csv(window, d.history);

  physics::ParticleSystem s(sc.setup.with_seed(7));
  std::ostringstream engine;
  physics::write_run_header(engine);
  double t = 0;
  for (int step = 0; step < 1000; ++step) {
    s.proceed(physics::DEMO_DT);
    t += physics::DEMO_DT;
    physics::write_run_row(engine, physics::run_row(t, s.last_step()));
  }
  const std::string w = window.str();
  std::size_t end = 0;
  for (int line = 0; line < 1001; ++line) end = w.find('\n', end) + 1;
  EXPECT_EQ(w.substr(0, end), engine.str());
}
