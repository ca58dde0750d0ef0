#include "gui/gui.hpp"

#include "sdl_test_events.hpp"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using sdl_test::key;
using sdl_test::motion;
using sdl_test::press;
using sdl_test::release;
using sdl_test::typed;
using sdl_test::wheel;
using sdl_test::window_event;

// ---- surfaces ----------------------------------------------------------------

struct Rgb {
  Uint8 r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

Rgb rgb(SDL_Color c) { return {c.r, c.g, c.b}; }

Rgb pixel(SDL_Surface* s, int x, int y) {
  const SDL_Color c = sdl_test::read_pixel(s, x, y);
  return {c.r, c.g, c.b};
}

gfx::SurfacePtr white_surface(int w, int h) {
  auto s = gfx::make_rgba_surface(w, h);
  SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  return s;
}

// ---- slider: the value grid ------------------------------------------------

struct GridCase {
  int min, max, initial, step, width;
  int top;  // the last grid value not above max
};

void PrintTo(const GridCase& c, std::ostream* os) {
  *os << c.min << ".." << c.max << " step " << c.step << " width " << c.width;
}

class SliderGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(SliderGrid, EveryPointerColumnGivesAClampedGridValueInOrder) {
  const GridCase c = GetParam();
  gui::Slider s(nullptr, 100, 50, c.width, 10, c.min, c.max, c.initial, c.step);
  EXPECT_EQ(s.top(), c.top);
  EXPECT_EQ(s.value_at(100), c.min);
  EXPECT_EQ(s.value_at(100 + c.width - 1), c.top);
  EXPECT_EQ(s.value_at(-100000), c.min);
  EXPECT_EQ(s.value_at(100000), c.top);

  int previous = c.min;
  for (int px = 100 - 30; px < 100 + c.width + 30; ++px) {
    const int v = s.value_at(px);
    ASSERT_EQ((v - c.min) % c.step, 0) << "px " << px << " gives " << v;
    ASSERT_GE(v, c.min);
    ASSERT_LE(v, c.top);
    ASSERT_GE(v, previous) << "px " << px;
    previous = v;
  }
}

TEST_P(SliderGrid, SetValueClampsAndSnapsAndTheHandleMapsBack) {
  const GridCase c = GetParam();
  gui::Slider s(nullptr, 100, 50, c.width, 10, c.min, c.max, c.initial, c.step);
  s.set_value(c.min - 1000);
  EXPECT_EQ(s.get_value(), c.min);
  s.set_value(c.max + 1000);
  EXPECT_EQ(s.get_value(), c.top);

  const long steps = (c.top - c.min) / c.step;
  const bool pixel_per_step = steps <= c.width - 1;
  for (int v = c.min - 3; v <= c.max + 3; ++v) {
    s.set_value(v);
    const int got = s.get_value();
    ASSERT_EQ((got - c.min) % c.step, 0) << v;
    ASSERT_GE(got, c.min);
    ASSERT_LE(got, c.top);
    ASSERT_LE(std::abs(got - std::clamp(v, c.min, c.top)), c.step / 2) << v;
    // Where every grid value has a pixel of its own, the handle's column
    // reads back as the same value.
    if (pixel_per_step) {
      ASSERT_EQ(s.value_at(s.handle_x()), got) << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, SliderGrid,
                         ::testing::Values(GridCase{30, 200, 30, 2, 250, 200},          // distance between charges
                                           GridCase{300, 1500, 1500, 100, 250, 1500},   // box width
                                           GridCase{300, 500, 500, 100, 250, 500},      // box height
                                           GridCase{0, 2000, 0, 1, 250, 2000},          // more values than pixels
                                           GridCase{1, 100000, 50000, 1, 125, 100000},  // half-scale window
                                           GridCase{0, 10, 1, 3, 250, 9},               // max off the grid
                                           GridCase{5, 5, 5, 1, 250, 5}));              // a single value

TEST(Slider, InitialValueIsClampedAndSnapped) {
  EXPECT_EQ(gui::Slider(nullptr, 0, 0, 250, 10, 30, 200, 31, 2).get_value(), 32);
  EXPECT_EQ(gui::Slider(nullptr, 0, 0, 250, 10, 30, 200, 0, 2).get_value(), 30);
  EXPECT_EQ(gui::Slider(nullptr, 0, 0, 250, 10, 0, 10, 10, 3).get_value(), 9);
}

TEST(Slider, RefusesAStepBelowOneOrAnUpsideDownRange) {
  EXPECT_THROW(gui::Slider(nullptr, 0, 0, 250, 10, 0, 10, 0, 0), std::invalid_argument);
  EXPECT_THROW(gui::Slider(nullptr, 0, 0, 250, 10, 0, 10, 0, -2), std::invalid_argument);
  EXPECT_THROW(gui::Slider(nullptr, 0, 0, 250, 10, 10, 0, 0, 1), std::invalid_argument);
}

TEST(Slider, ExtremeRangesDoNotOverflow) {
  gui::Slider s(nullptr, 0, 0, 250, 10, INT_MIN, INT_MAX, 0, 1);
  EXPECT_EQ(s.value_at(0), INT_MIN);
  EXPECT_EQ(s.value_at(249), INT_MAX);
  s.set_value(INT_MAX);
  EXPECT_EQ(s.get_value(), INT_MAX);
  EXPECT_EQ(s.handle_x(), 249);
}

TEST(Slider, NudgeMovesWholeStepsAndStopsAtTheEnds) {
  struct Case {
    int min, max, initial, step, steps, value;
  } cases[] = {
      {1, 100000, 50000, 1, 1, 50001},
      {1, 100000, 50000, 1, -3, 49997},
      {1, 100000, 100000, 1, 1, 100000},
      {1, 100000, 1, 1, -1, 1},
      {30, 200, 30, 2, 5, 40},
      {0, 10, 6, 3, 1, 9},  // up to top(), below max
      {0, 10, 9, 3, 1, 9},
      {0, 10, 3, 3, -7, 0},
      {INT_MIN, INT_MAX, 0, 1, INT_MAX, INT_MAX},
      {INT_MIN, INT_MAX, 0, 7, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    gui::Slider s(nullptr, 0, 0, 250, 10, c.min, c.max, c.initial, c.step);
    s.nudge(c.steps);
    EXPECT_EQ(s.get_value(), c.value) << c.min << ".." << c.max << " from " << c.initial << " by " << c.steps;
  }
}

// A notch moves about 5 % of the value, to round values, at least a step.
TEST(Slider, AProportionalNudgeMovesToTheNextRoundValue) {
  struct Case {
    int min, max, initial, step, notches, value;
  } cases[] = {
      {1, 100000, 50000, 1, 1, 52000},
      {1, 100000, 52000, 1, -1, 50000},
      {1, 100000, 50123, 1, 1, 52000},   // onto the round values
      {1, 100000, 50123, 1, -1, 50000},
      {1, 100000, 50000, 1, -3, 44000},  // 48000, 46000, 44000
      {1, 100000, 99000, 1, 2, 100000},  // stops at the end
      {1, 100000, 3, 1, -5, 1},
      {0, 2000, 0, 1, 3, 3},             // a step while 5 % is below one
      {0, 2000, 1000, 1, 1, 1050},
      {300, 1500, 1500, 100, -1, 1400},  // never less than the step
      {30, 200, 30, 2, 1, 32},
      {0, 10, 6, 3, 1, 9},               // the grid's own steps
  };
  for (const Case& c : cases) {
    gui::Slider s(nullptr, 0, 0, 250, 10, c.min, c.max, c.initial, c.step);
    s.nudge_in_proportion(c.notches);
    EXPECT_EQ(s.get_value(), c.value) << "from " << c.initial << " by " << c.notches;
  }
}

TEST(Kit, ArrowKeysAndTheWheelCountAsSteps) {
  struct Case {
    std::vector<SDL_Event> events;
    int steps;        // keys and wheel
    int wheel_steps;  // the wheel only
  } cases[] = {
      {{key(SDLK_RIGHT)}, 1, 0},
      {{key(SDLK_UP), key(SDLK_UP)}, 2, 0},
      {{key(SDLK_LEFT), key(SDLK_DOWN), key(SDLK_RIGHT)}, -1, 0},
      {{wheel(1)}, 1, 1},
      {{wheel(-3)}, -3, -3},
      {{wheel(2, /*flipped=*/true)}, -2, -2},
      {{wheel(1), key(SDLK_LEFT)}, 0, 1},
      {{key(SDLK_2), typed("+"), key(SDLK_PAGEUP), motion(5, 5, 0)}, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(gui::nudge_steps(cases[i].events), cases[i].steps) << "case " << i;
    EXPECT_EQ(gui::nudge_steps(cases[i].events, /*keys=*/false), cases[i].wheel_steps) << "case " << i;
  }
}

// ---- slider: dragging --------------------------------------------------------

// Track at (100, 50), 251 × 10, values 0 … 250 step 1: one value per pixel,
// so value = pointer x − 100 on the track. Handle radius 6: presses reach
// x 94 … 356 and y 49 … 61.
struct DragCase {
  const char* name;
  std::vector<SDL_Event> events;
  int value;  // initial value 10
  bool held;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class SliderDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(SliderDrag, FollowsThePointerWhileTheLeftButtonIsHeld) {
  const DragCase& c = GetParam();
  gui::Slider s(nullptr, 100, 50, 251, 10, 0, 250, 10, 1);
  s.feed(c.events);
  EXPECT_EQ(s.get_value(), c.value);
  EXPECT_EQ(s.held(), c.held);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SliderDrag,
    ::testing::Values(
        DragCase{"PressJumpsToThePointer", {press(150, 55)}, 50, true},
        DragCase{"PressMoveRelease", {press(150, 55), motion(200, 55), release(220, 56)}, 120, false},
        DragCase{"MotionOffTheTrackVerticallyStillDrags", {press(150, 55), motion(180, 400)}, 80, true},
        DragCase{"ClampedLeft", {press(150, 55), motion(-40, 55)}, 0, true},
        DragCase{"ClampedRight", {press(150, 55), motion(1000, 55)}, 250, true},
        DragCase{"PressOnTheHandleReachLeftOfTheTrack", {press(94, 55)}, 0, true},
        DragCase{"PressJustPastTheReach", {press(93, 55)}, 10, false},
        DragCase{"PressBelowTheHandle", {press(150, 63)}, 10, false},
        DragCase{"MotionWithoutPressIsIgnored", {motion(200, 55)}, 10, false},
        DragCase{"DragStartedElsewhereIsIgnored", {press(150, 200), motion(200, 55)}, 10, false},
        DragCase{"RightButtonIsIgnored", {press(150, 55, SDL_BUTTON_RIGHT), motion(200, 55)}, 10, false},
        DragCase{"MotionAfterReleaseIsIgnored", {press(150, 55), release(150, 55), motion(200, 55)}, 50, false},
        DragCase{"MissedReleaseEndsTheDrag", {press(150, 55), motion(200, 55, 0), motion(220, 55)}, 50, false},
        DragCase{"FocusLostEndsTheDrag",
                 {press(150, 55), window_event(SDL_WINDOWEVENT_FOCUS_LOST), motion(200, 55)},
                 50,
                 false},
        DragCase{
            "SecondDragInOneBatch", {press(150, 55), release(160, 55), press(300, 52), motion(310, 52)}, 210, true}),
    [](const ::testing::TestParamInfo<DragCase>& param) { return std::string(param.param.name); });

TEST(Slider, DragGoesOnAcrossFrames) {
  gui::Slider s(nullptr, 100, 50, 251, 10, 0, 250, 10, 1);
  const std::vector<SDL_Event> frames[] = {{press(150, 55)}, {}, {motion(175, 20)}, {release(130, 20)}};
  const int values[] = {50, 50, 75, 30};
  for (int i = 0; i < 4; ++i) {
    s.feed(frames[i]);
    EXPECT_EQ(s.get_value(), values[i]) << "frame " << i;
  }
  EXPECT_FALSE(s.held());
}

TEST(Slider, HiddenSliderStillMovesAndDrawsNothing) {
  auto surface = white_surface(400, 100);
  gui::Slider s(surface.get(), 100, 50, 251, 10, 0, 250, 10, 1);
  s.set_visible(false);
  s.feed(std::vector{press(150, 55), motion(260, 55), release(260, 55)});
  EXPECT_EQ(s.get_value(), 160);
  s.draw();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(pixel(surface.get(), x, y), (Rgb{255, 255, 255})) << x << "," << y;
}

// ---- slider: drawing ---------------------------------------------------------

TEST(Slider, DrawsTrackFillAndHandleInTheirColours) {
  auto surface = white_surface(400, 100);
  gui::Slider s(surface.get(), 100, 50, 251, 10, 0, 250, 100, 1);
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_LEAVE)});
  s.draw();
  SDL_Surface* sf = surface.get();
  EXPECT_EQ(s.handle_x(), 200);
  EXPECT_EQ(pixel(sf, 200, 55), rgb(s.handle_color));  // handle centre
  EXPECT_EQ(pixel(sf, 120, 55), rgb(s.fill_color));    // left of the handle
  EXPECT_EQ(pixel(sf, 300, 55), rgb(s.track_color));   // right of the handle
  EXPECT_EQ(pixel(sf, 350, 50), rgb(s.track_color));   // the track's corners
  EXPECT_EQ(pixel(sf, 350, 59), rgb(s.track_color));
  EXPECT_EQ(pixel(sf, 300, 49), (Rgb{255, 255, 255}));  // just outside
  EXPECT_EQ(pixel(sf, 300, 60), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(sf, 351, 55), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(sf, 200, 55 - 5), rgb(s.handle_color));  // the disc passes the track
  EXPECT_EQ(pixel(sf, 200, 55 - 10), (Rgb{255, 255, 255}));

  // The pointer over the handle, as the kit-wide update saw it.
  gui::update(std::vector{motion(201, 56, 0)});
  ASSERT_TRUE(s.hovered());
  s.draw();
  EXPECT_EQ(pixel(sf, 200, 55), rgb(s.hover_color));

  // Held wins over hovered.
  s.feed(std::vector{press(201, 56)});
  s.draw();
  EXPECT_EQ(pixel(sf, 201, 55), rgb(s.held_color));
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_LEAVE)});
}

TEST(Kit, UpdateFollowsThePointerThroughTheBatch) {
  gui::update(std::vector{motion(5, 6, 0), press(7, 8), release(9, 10)});
  EXPECT_EQ(gui::pointer().x, 9);
  EXPECT_EQ(gui::pointer().y, 10);
  EXPECT_TRUE(gui::pointer().in_window);
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_LEAVE)});
  EXPECT_FALSE(gui::pointer().in_window);
  gui::update(std::vector<SDL_Event>{});
  EXPECT_FALSE(gui::pointer().in_window);
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_ENTER)});
  EXPECT_TRUE(gui::pointer().in_window);
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_LEAVE)});
}

// ---- value box ---------------------------------------------------------------

TEST(TextBox, ShowsValuesAsDecimalText) {
  gui::TextBox box(nullptr, 0, 0, 60, 30, 20);
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {50000, "50000"}, {1500, "1500"}, {-12, "-12"}, {100000, "100000"}};
  for (const auto& [value, text] : cases) {
    box.set_value(value);
    EXPECT_EQ(box.get_text(), text);
  }
}

TEST(TextBox, FocusedBoxTakesWhatIsTypedAndBackspaceTakesBackACharacter) {
  gui::TextBox box(nullptr, 10, 10, 60, 30, 20);
  box.set_value(5);
  // Unfocused: keys do nothing.
  box.feed(std::vector{typed("7"), key(SDLK_BACKSPACE)});
  EXPECT_EQ(box.get_text(), "5");

  box.feed(std::vector{press(20, 20), typed("1a2"), typed("-"), key(SDLK_BACKSPACE), typed("3.4x,e+")});
  EXPECT_TRUE(box.focused());
  EXPECT_EQ(box.get_text(), "51a23.4x,e+");
  box.feed(std::vector{typed("٣"), typed("й"), key(SDLK_BACKSPACE)});  // two bytes each
  EXPECT_EQ(box.get_text(), "51a23.4x,e+٣");

  box.feed(std::vector{key(SDLK_RETURN), typed("9")});
  EXPECT_FALSE(box.focused());
  EXPECT_EQ(box.get_text(), "51a23.4x,e+٣");

  box.set_text("");
  box.feed(std::vector{press(69, 39), typed("-4"), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE)});
  EXPECT_EQ(box.get_text(), "");

  box.feed(std::vector{press(70, 20)});  // just right of the box
  EXPECT_FALSE(box.focused());
}

// A slider from -50 to 1002 by 5 (top 1000) at 100 and its box at
// (10, 10), 60 x 30; the box focused by a press, then the case's events.
struct EntryCase {
  const char* name;
  std::vector<SDL_Event> events;
  int value;         // the slider's value after the link
  const char* text;  // the box's text after the link
  bool focused;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ValueEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ValueEntry, EnterSetsTheSliderAnythingElseShowsItsValueAgain) {
  const EntryCase& c = GetParam();
  gui::Slider slider(nullptr, 100, 200, 251, 10, -50, 1002, 100, 5);
  gui::TextBox box(nullptr, 10, 10, 60, 30, 20);
  box.select_on_focus = true;
  gui::link(slider, box);
  box.feed(std::vector{press(20, 20), release(20, 20)});
  gui::link(slider, box);
  ASSERT_TRUE(box.selected());
  box.feed(c.events);
  slider.feed(c.events);
  gui::link(slider, box);
  EXPECT_EQ(slider.get_value(), c.value);
  EXPECT_EQ(box.get_text(), c.text);
  EXPECT_EQ(box.focused(), c.focused);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ValueEntry,
    ::testing::Values(
        EntryCase{"Return", {typed("500"), key(SDLK_RETURN)}, 500, "500", false},
        EntryCase{"KeypadEnter", {typed("2"), typed("0"), key(SDLK_KP_ENTER)}, 20, "20", false},
        EntryCase{"SnappedUp", {typed("503"), key(SDLK_RETURN)}, 505, "505", false},
        EntryCase{"SnappedDown", {typed("502"), key(SDLK_RETURN)}, 500, "500", false},
        EntryCase{"ClampedToTheTopOfTheGrid", {typed("1002"), key(SDLK_RETURN)}, 1000, "1000", false},
        EntryCase{"BeyondIntClampedToTheTop", {typed("99999999999999999999"), key(SDLK_RETURN)}, 1000, "1000", false},
        EntryCase{"Negative", {typed("-12"), key(SDLK_RETURN)}, -10, "-10", false},
        EntryCase{"ClampedToMin", {typed("-99999999999999999999"), key(SDLK_RETURN)}, -50, "-50", false},
        EntryCase{"MinusAloneIsDropped", {typed("-"), key(SDLK_RETURN)}, 100, "100", false},
        EntryCase{"EmptyIsDropped", {key(SDLK_BACKSPACE), key(SDLK_RETURN)}, 100, "100", false},
        EntryCase{"LettersKeepTheSelection", {typed("x"), key(SDLK_RETURN)}, 100, "100", false},
        EntryCase{"BackspaceClearsTheSelection", {key(SDLK_BACKSPACE), typed("35"), key(SDLK_RETURN)}, 35, "35", false},
        EntryCase{"EscapeCancels", {typed("500"), key(SDLK_ESCAPE)}, 100, "100", false},
        EntryCase{
            "EscapeThenReturnEntersNothing", {typed("500"), key(SDLK_ESCAPE), key(SDLK_RETURN)}, 100, "100", false},
        EntryCase{"APressElsewhereCancels", {typed("500"), press(300, 300)}, 100, "100", false},
        EntryCase{"FocusLostCancels", {typed("500"), window_event(SDL_WINDOWEVENT_FOCUS_LOST)}, 100, "100", false},
        EntryCase{"StillTyping", {typed("5"), typed("00")}, 100, "500", true},
        EntryCase{"ADragEndsTheEditing", {typed("7"), press(150, 205), release(150, 205)}, 160, "160", false},
        // A typed number is the number it is, to the nearest grid value.
        EntryCase{"ADecimalPoint", {typed("502.6"), key(SDLK_RETURN)}, 505, "505", false},
        EntryCase{"ADecimalComma", {typed("497,4"), key(SDLK_RETURN)}, 495, "495", false},
        EntryCase{"AnExponent", {typed("2e2"), key(SDLK_RETURN)}, 200, "200", false},
        EntryCase{"ANegativeDecimal", {typed("-0.5"), key(SDLK_RETURN)}, 0, "0", false},
        EntryCase{"BeyondTheDoublesClampedToTheTop", {typed("1e999"), key(SDLK_RETURN)}, 1000, "1000", false},
        EntryCase{"TwoPointsAreNoNumber", {typed("1.2.3"), key(SDLK_RETURN)}, 100, "100", false},
        EntryCase{"AnExponentWithoutDigitsIsNoNumber", {typed("1e"), key(SDLK_RETURN)}, 100, "100", false}),
    [](const ::testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.name); });

// What is typed is taken as the number it is; what is no number is refused
// with the reason.
TEST(ReadNumber, TakesWhatIsTypedAndSaysWhyTextIsNoNumber) {
  using gui::NotANumber;
  struct Case {
    const char* text;
    double value;  // NaN: no number
    NotANumber why;
  } cases[] = {
      {"42", 42, NotANumber::NONE},
      {" -3.5 ", -3.5, NotANumber::NONE},
      {"2,5", 2.5, NotANumber::NONE},        // a decimal comma
      {"0,125", 0.125, NotANumber::NONE},    // a lone 0 before it: decimals
      {"1234,567", 1234.567, NotANumber::NONE},
      {"1,000", 1000, NotANumber::NONE},     // a thousands separator, not 1
      {"12,345,678", 12345678, NotANumber::NONE},
      {"1,000.5", 1000.5, NotANumber::NONE},
      {"1.000,5", 1000.5, NotANumber::NONE},
      {"1.000.000", 1e6, NotANumber::NONE},
      {"50 000", 50000, NotANumber::NONE},
      {"50\u00a0000", 50000, NotANumber::NONE},  // no-break space
      {"2e3", 2000, NotANumber::NONE},
      {"\u2212" "7", -7, NotANumber::NONE},       // the minus sign
      {"\u0663\u0660", 30, NotANumber::NONE},     // Arabic-Indic digits
      {"\uff15\uff10", 50, NotANumber::NONE},     // full-width digits
      {"\u096b", 5, NotANumber::NONE},             // Devanagari
      {"0x10", NAN, NotANumber::LETTERS},
      {"abc", NAN, NotANumber::LETTERS},
      {"5 kg", NAN, NotANumber::LETTERS},
      {"inf", NAN, NotANumber::LETTERS},
      {"", NAN, NotANumber::EMPTY},
      {"  ", NAN, NotANumber::EMPTY},
      {"1,2,3", NAN, NotANumber::SEPARATORS},
      {"1.2.3", NAN, NotANumber::SEPARATORS},
      {"1,000,5", NAN, NotANumber::SEPARATORS},
      {"10 00", NAN, NotANumber::SEPARATORS},
      {"+-", NAN, NotANumber::MALFORMED},
      {"1e", NAN, NotANumber::MALFORMED},
      {"5-", NAN, NotANumber::MALFORMED},
      {".", NAN, NotANumber::MALFORMED},
  };
  for (const Case& c : cases) {
    const gui::NumberRead r = gui::read_number(c.text);
    EXPECT_EQ(r.why, c.why) << c.text;
    if (std::isnan(c.value)) {
      EXPECT_FALSE(r.value) << c.text;
    } else {
      ASSERT_TRUE(r.value) << c.text;
      EXPECT_DOUBLE_EQ(*r.value, c.value) << c.text;
    }
  }
}

TEST(TextBox, AnEntryThatIsNoNumberIsRefusedUntilTheBoxIsUsedAgain) {
  gui::Slider slider(nullptr, 100, 200, 251, 10, 0, 10, 1, 1);
  gui::TextBox box(nullptr, 10, 10, 60, 30, 20);
  box.select_on_focus = true;
  box.feed(std::vector{press(20, 20), typed("3.7"), key(SDLK_RETURN)});
  gui::link(slider, box);
  EXPECT_EQ(slider.get_value(), 4);  // not 37, and not 10
  EXPECT_FALSE(box.refused());
  box.feed(std::vector{press(20, 20), typed("+-"), key(SDLK_RETURN)});
  gui::link(slider, box);
  EXPECT_EQ(slider.get_value(), 4);
  EXPECT_TRUE(box.refused());
  EXPECT_EQ(box.refusal(), gui::NotANumber::MALFORMED);
  EXPECT_EQ(box.get_text(), "4");
  box.feed(std::vector{press(20, 20)});  // focused again: the mark goes
  EXPECT_FALSE(box.refused());
}

TEST(TextBox, TheTypedTextOutlivesFramesAndSliderMovesUntilEntered) {
  gui::Slider slider(nullptr, 100, 200, 251, 10, 0, 250, 10, 1);
  gui::TextBox box(nullptr, 10, 10, 60, 30, 20);
  box.feed(std::vector{press(20, 20), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE), typed("42")});
  for (int frame = 0; frame < 3; ++frame) {
    slider.nudge(1);
    gui::link(slider, box);
    EXPECT_EQ(box.get_text(), "42");
  }
  EXPECT_EQ(slider.get_value(), 13);
  box.feed(std::vector{key(SDLK_RETURN)});
  gui::link(slider, box);
  EXPECT_EQ(slider.get_value(), 42);
  EXPECT_EQ(box.get_text(), "42");
}

TEST(TextBox, DrawsFrameBackgroundAndTheCurrentText) {
  auto surface = white_surface(200, 60);
  SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 0, 255, 0));
  SDL_Surface* sf = surface.get();
  gui::TextBox box(sf, 20, 10, 60, 30, 20);

  // Dark text pixels between the left margin and the box's right edge.
  auto ink_columns = [&] {
    int first = -1, last = -1;
    for (int x = 20 + gui::TextBox::FRAME; x < 80 - gui::TextBox::FRAME; ++x)
      for (int y = 10 + gui::TextBox::FRAME; y < 40 - gui::TextBox::FRAME; ++y)
        if (pixel(sf, x, y).r < 128) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::pair{first, last};
  };

  box.set_value(1);
  box.draw();
  EXPECT_EQ(pixel(sf, 20, 10), rgb(box.frame_color));
  EXPECT_EQ(pixel(sf, 79, 39), rgb(box.frame_color));
  EXPECT_EQ(pixel(sf, 21, 25), rgb(box.frame_color));
  EXPECT_EQ(pixel(sf, 22, 25), rgb(box.background_color));
  EXPECT_EQ(pixel(sf, 19, 25), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(sf, 80, 25), (Rgb{0, 255, 0}));
  const auto one = ink_columns();
  ASSERT_GE(one.first, 20 + gui::TextBox::TEXT_MARGIN);
  ASSERT_LT(one.first, 20 + gui::TextBox::TEXT_MARGIN + 6);

  // A new value replaces the old text: a wider number inks further right.
  box.set_value(50000);
  box.draw();
  const auto wide = ink_columns();
  EXPECT_GT(wide.second, one.second + 20);

  // Focus shows in the frame; a selected text lies on the selection colour.
  auto selection_pixels = [&] {
    int n = 0;
    for (int y = 10; y < 40; ++y)
      for (int x = 20; x < 80; ++x) n += pixel(sf, x, y) == rgb(box.selection_color);
    return n;
  };
  box.select_on_focus = true;
  box.feed(std::vector{press(30, 20)});
  box.draw();
  EXPECT_EQ(pixel(sf, 20, 10), rgb(box.focus_color));
  EXPECT_GT(selection_pixels(), 100);
  box.feed(std::vector{typed("7")});
  box.draw();
  EXPECT_EQ(selection_pixels(), 0);

  // Hidden: nothing is drawn.
  SDL_FillRect(sf, nullptr, SDL_MapRGB(sf->format, 0, 255, 0));
  box.set_visible(false);
  box.draw();
  EXPECT_EQ(pixel(sf, 20, 10), (Rgb{0, 255, 0}));
}

// ---- a panel to look at -------------------------------------------------------

// Three rows of the parameter column at scale 1, the second hovered and the
// third held, saved as gui_panel.png for a person to look at.
// "100000" in a box made for five digits: drawn smaller, inside the frame;
// a text that fits keeps its size (and pixels).
TEST(TextBox, ATextWiderThanTheRoomInsideIsDrawnAtTheLargestSizeThatFits) {
  for (const char* text : {"50000", "100000", "-12345678901"}) {
    SCOPED_TRACE(text);
    auto surface = white_surface(300, 60);
    SDL_Surface* sf = surface.get();
    gui::TextBox box(sf, 20, 10, 60, 30, 20);
    box.set_text(text);
    box.draw();
    int right = -1;
    for (int x = 20 + gui::TextBox::FRAME; x < 300; ++x) {
      if (x >= 80 - gui::TextBox::FRAME && x < 80) continue;  // the frame's own columns
      for (int y = 10 + gui::TextBox::FRAME; y < 40 - gui::TextBox::FRAME; ++y)
        if (pixel(sf, x, y).r < 128) right = std::max(right, x);
    }
    EXPECT_LT(right, 80 - gui::TextBox::FRAME);
    EXPECT_GT(right, 20 + 30);  // still readable: not shrunk to nothing
  }
}

TEST(Kit, PanelForTheEye) {
  const char* out = std::getenv("DIPOLE_TEST_OUTPUT");
  if (out == nullptr) GTEST_SKIP() << "DIPOLE_TEST_OUTPUT is not set";
  auto surface = white_surface(300, 300);
  SDL_Surface* sf = surface.get();
  gui::Slider a(sf, 20, 50, 250, 10, 0, 2000, 0, 1);
  gui::Slider b(sf, 20, 150, 250, 10, 300, 1500, 1500, 100);
  gui::Slider c(sf, 20, 250, 250, 10, 30, 200, 30, 2);
  gui::TextBox boxes[] = {{sf, 120, 70, 60, 30, 20}, {sf, 120, 170, 60, 30, 20}, {sf, 120, 270, 60, 30, 20}};
  const std::vector events{press(120, 55), release(120, 55), press(150, 252), motion(200, 252), motion(152, 155, 0)};
  gui::update(events);
  gui::Slider* sliders[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    sliders[i]->feed(events);
    boxes[i].feed(events);
    boxes[i].set_value(sliders[i]->get_value());
    sliders[i]->draw();
    boxes[i].draw();
  }
  gui::update(std::vector{window_event(SDL_WINDOWEVENT_LEAVE)});
  EXPECT_EQ(a.get_value(), 803);
  EXPECT_EQ(c.get_value(), 152);  // 30 + 2·round(180·85 / 249)
  ASSERT_EQ(IMG_SavePNG(sf, (std::string(out) + "/gui_panel.png").c_str()), 0) << SDL_GetError();
}

}  // namespace
