#include "widgets/hover_buttons.hpp"
#include "widgets/input_box.hpp"
#include "widgets/option_box.hpp"
#include "widgets/widgets.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"
#include "../gui/sdl_test_events.hpp"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using geo::Color;
using geo::Position;
using geo::Rectangle;

struct FakeApp {
  double scale = 1.0;
};

using sdl_test::key;
using sdl_test::press;
using sdl_test::typed;

// A printable key as SDL delivers it: the key, then its text.
std::vector<SDL_Event> type_key(char c) {
  const char text[2] = {c, '\0'};
  return {key(static_cast<SDL_Keycode>(c)), typed(text)};
}

template <class... Parts>
std::vector<SDL_Event> seq(const Parts&... parts) {
  std::vector<SDL_Event> out;
  auto add = [&out](const auto& p) {
    if constexpr (std::is_same_v<std::decay_t<decltype(p)>, SDL_Event>) {
      out.push_back(p);
    } else {
      out.insert(out.end(), p.begin(), p.end());
    }
  };
  (add(parts), ...);
  return out;
}

// ---- surfaces ----------------------------------------------------------------

Color pixel(SDL_Surface* s, int x, int y) {
  const SDL_Color c = sdl_test::read_pixel(s, x, y);
  return {c.r, c.g, c.b};
}

gfx::SurfacePtr solid_surface(int w, int h, Color c) {
  auto s = gfx::make_rgba_surface(w, h);
  SDL_FillRect(
      s.get(), nullptr,
      SDL_MapRGB(s->format, static_cast<Uint8>(c.red), static_cast<Uint8>(c.green), static_cast<Uint8>(c.blue)));
  return s;
}

bool same_pixels(SDL_Surface* a, SDL_Surface* b, Rectangle r) {
  for (int y = r.top; y < r.top + r.height; ++y)
    for (int x = r.left; x < r.left + r.width; ++x)
      if (pixel(a, x, y) != pixel(b, x, y)) return false;
  return true;
}

bool has_dark_pixel(SDL_Surface* s, Rectangle r) {
  for (int y = r.top; y < r.top + r.height; ++y)
    for (int x = r.left; x < r.left + r.width; ++x)
      if (pixel(s, x, y).red < 100) return true;
  return false;
}

}  // namespace

namespace geo {
void PrintTo(const Color& c, std::ostream* os) { *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")"; }
}  // namespace geo

namespace {

// A pointer the tests place: every read of the pointer goes through it.
class FakePointer : public ::testing::Test {
 protected:
  void SetUp() override {
    draw::set_pointer_source([this] { return state; });
  }
  void TearDown() override { draw::reset_pointer_source(); }
  void put(Position pos, Uint32 buttons = 0) { state = {pos, buttons}; }

  draw::PointerState state{{-1000, -1000}, 0};
};

// ---- start-up ----------------------------------------------------------------

TEST(Graphics, InitStartsVideoAndFontsAndMayRunTwice) {
  widgets::init_graphics();
  widgets::init_graphics();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), Uint32{SDL_INIT_VIDEO});
  EXPECT_NE(TTF_WasInit(), 0);
}

// ---- InputBox: construction, keys, presses -------------------------------------

TEST(InputBox, PlacesItselfInDesignCoordinates) {
  widgets::InputBox half(100, 100, 140, 32, FakeApp{0.5});
  EXPECT_EQ(half.rect, (Rectangle{50, 50, 70, 16}));
  EXPECT_EQ(half.font, fonts::system_font("couriernew", 17, true));
  EXPECT_EQ(half.color, widgets::COLOR_INACTIVE);
  EXPECT_FALSE(half.active);
  EXPECT_EQ(half.text, "");

  widgets::InputBox full(10, 20, 30, 40, FakeApp{1.0}, "abc");
  EXPECT_EQ(full.rect, (Rectangle{10, 20, 30, 40}));
  EXPECT_EQ(full.txt_surface->w, fonts::measure(full.font, "abc").width);
}

TEST(InputBox, RefusesAScaleThatIsNotFinite) {
  EXPECT_THROW(widgets::InputBox(1, 1, 1, 1, FakeApp{std::nan("")}), std::domain_error);
  EXPECT_THROW(widgets::InputBox(1, 1, 1, 1, FakeApp{std::numeric_limits<double>::infinity()}), std::domain_error);
}

struct KeyCase {
  const char* name;
  bool active;       // at the start
  std::string text;  // at the start
  std::vector<SDL_Event> events;
  std::vector<std::optional<std::string>> results;  // one per event
  std::string final_text;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class InputBoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InputBoxKeys, EditsTheTextAndHandsItOverOnReturn) {
  const KeyCase& c = GetParam();
  widgets::InputBox box(0, 0, 140, 32, FakeApp{1.0}, c.text);
  box.active = c.active;
  ASSERT_EQ(c.events.size(), c.results.size());
  for (std::size_t i = 0; i < c.events.size(); ++i) {
    EXPECT_EQ(box.handle_event(c.events[i]), c.results[i]) << "event " << i;
  }
  EXPECT_EQ(box.text, c.final_text);
  EXPECT_EQ(box.txt_surface->w, fonts::measure(box.font, box.text).width);
}

const auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Sequences, InputBoxKeys,
    ::testing::Values(
        KeyCase{"TypeABBackspaceCReturn",
                true,
                "",
                seq(type_key('a'), type_key('b'), key(SDLK_BACKSPACE), type_key('c'), key(SDLK_RETURN)),
                {none, none, none, none, none, none, none, "ac"},
                ""},
        KeyCase{"BackspaceOnEmptyText", true, "", seq(key(SDLK_BACKSPACE)), {none}, ""},
        KeyCase{"ReturnOnEmptyTextHandsOverEmptyText", true, "", seq(key(SDLK_RETURN)), {""}, ""},
        KeyCase{"CyrillicArrivesAndLeavesWhole",
                true,
                "",
                seq(typed("Ж"), typed("ёж"), key(SDLK_BACKSPACE)),
                {none, none, none},
                "Жё"},
        KeyCase{"BackspaceRemovesAFourByteCharacter", true, "a😀", seq(key(SDLK_BACKSPACE)), {none}, "a"},
        KeyCase{"InactiveBoxIgnoresKeys",
                false,
                "xy",
                seq(typed("z"), key(SDLK_BACKSPACE), key(SDLK_RETURN)),
                {none, none, none},
                "xy"},
        KeyCase{
            "PressInsideThenType", false, "", seq(press(5, 5), typed("q"), key(SDLK_RETURN)), {none, none, "q"}, ""},
        KeyCase{"PressOutsideStopsTyping",
                true,
                "a",
                seq(press(500, 5), typed("b"), key(SDLK_RETURN)),
                {none, none, none},
                "a"},
        KeyCase{"KeysWithoutTextOnlyRenderAgain", true, "k", seq(key(SDLK_LEFT), key(SDLK_F1)), {none, none}, "k"}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

struct PressCase {
  bool active_before;
  SDL_Event event;
  bool active_after;
};

TEST(InputBox, PressesToggleInsideAndDeactivateOutside) {
  // rect (10, 20, 140, 32): x 10 … 149, y 20 … 51.
  const PressCase cases[] = {
      {false, press(10, 20), true},
      {true, press(100, 40), false},
      {true, press(150, 30), false},
      {false, press(150, 30), false},
      {true, press(50, 52), false},
      {false, press(149, 51, SDL_BUTTON_RIGHT), true},
      {true, press(9, 30, SDL_BUTTON_MIDDLE), false},
  };
  for (const PressCase& c : cases) {
    widgets::InputBox box(10, 20, 140, 32, FakeApp{1.0}, "t");
    box.active = c.active_before;
    box.color = c.active_before ? widgets::COLOR_ACTIVE : widgets::COLOR_INACTIVE;
    SDL_Surface* image = box.txt_surface.get();
    EXPECT_EQ(box.handle_event(c.event), std::nullopt);
    EXPECT_EQ(box.active, c.active_after) << c.event.button.x << "," << c.event.button.y;
    EXPECT_EQ(box.color, c.active_after ? widgets::COLOR_ACTIVE : widgets::COLOR_INACTIVE);
    EXPECT_EQ(box.txt_surface.get(), image) << "a press does not render the text again";
  }
}

TEST(InputBox, TextTakesTheActiveColourAtTheNextKey) {
  widgets::InputBox box(0, 0, 140, 32, FakeApp{1.0}, "MMM");
  // The colour of the first fully opaque pixel of the text image.
  auto ink = [&box] {
    SDL_Surface* s = box.txt_surface.get();
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const SDL_Color c = sdl_test::read_pixel(s, x, y);
        if (c.a == 255) return Color{c.r, c.g, c.b};
      }
    return Color{-1, -1, -1};
  };
  EXPECT_EQ(ink(), widgets::COLOR_INACTIVE);
  box.handle_event(press(1, 1));
  EXPECT_EQ(ink(), widgets::COLOR_INACTIVE);
  box.handle_event(key(SDLK_LSHIFT));
  EXPECT_EQ(ink(), widgets::COLOR_ACTIVE);
}

TEST(InputBox, UpdateWidensToTheTextAndNeverBelow200) {
  const std::pair<int, int> image_width_to_rect_width[] = {{0, 200}, {150, 200}, {190, 200}, {191, 201}, {300, 310}};
  for (const auto& [image_width, rect_width] : image_width_to_rect_width) {
    widgets::InputBox box(7, 8, 500, 32, FakeApp{1.0});
    box.txt_surface = gfx::make_rgba_surface(image_width, 20);
    box.update();
    EXPECT_EQ(box.rect, (Rectangle{7, 8, rect_width, 32})) << image_width;
  }
  widgets::InputBox empty(0, 0, 600, 32, FakeApp{1.0});
  empty.update();
  EXPECT_EQ(empty.rect.width, 200);
}

TEST(InputBox, DrawsTheTextThenAFourPixelOutlineInside) {
  auto surface = solid_surface(300, 100, Color::WHITE);
  SDL_Surface* sf = surface.get();
  widgets::InputBox box(20, 30, 140, 40, FakeApp{1.0});
  box.txt_surface = solid_surface(5, 5, Color::RED);  // a stand-in text image
  box.color = widgets::COLOR_ACTIVE;
  box.draw(sf);
  // The text image spans x 30 … 34, y 32 … 36; the outline, drawn after it,
  // covers its top two rows.
  EXPECT_EQ(pixel(sf, 30, 34), Color::RED);
  EXPECT_EQ(pixel(sf, 34, 36), Color::RED);
  EXPECT_EQ(pixel(sf, 30, 33), widgets::COLOR_ACTIVE);
  EXPECT_EQ(pixel(sf, 29, 34), Color::WHITE);
  EXPECT_EQ(pixel(sf, 35, 34), Color::WHITE);
  EXPECT_EQ(pixel(sf, 30, 37), Color::WHITE);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pixel(sf, 20 + i, 50), widgets::COLOR_ACTIVE) << i;   // left band
    EXPECT_EQ(pixel(sf, 159 - i, 50), widgets::COLOR_ACTIVE) << i;  // right band
    EXPECT_EQ(pixel(sf, 80, 30 + i), widgets::COLOR_ACTIVE) << i;   // top band
    EXPECT_EQ(pixel(sf, 80, 69 - i), widgets::COLOR_ACTIVE) << i;   // bottom band
  }
  EXPECT_EQ(pixel(sf, 24, 50), Color::WHITE);
  EXPECT_EQ(pixel(sf, 19, 50), Color::WHITE);
  EXPECT_EQ(pixel(sf, 160, 50), Color::WHITE);
  EXPECT_EQ(pixel(sf, 80, 70), Color::WHITE);
}

// ---- OptionBox -----------------------------------------------------------------

const SDL_Color GREY{200, 200, 200, 255};
const SDL_Color LIGHT{150, 220, 255, 255};
const std::vector<std::string> ABC{"A", "B", "C"};

TEST(OptionBox, RefusesAListWithNothingToShow) {
  const FakeApp app;
  EXPECT_THROW(widgets::OptionBox(0, 0, 100, 30, GREY, LIGHT, 20, {}, app), std::invalid_argument);
  EXPECT_THROW(widgets::OptionBox(0, 0, 100, 30, GREY, LIGHT, 20, ABC, app, -1), std::invalid_argument);
  EXPECT_THROW(widgets::OptionBox(0, 0, 100, 30, GREY, LIGHT, 20, ABC, app, 3), std::invalid_argument);
  EXPECT_NO_THROW(widgets::OptionBox(0, 0, 100, 30, GREY, LIGHT, 20, ABC, app, 2));
}

TEST(OptionBox, PlacesItselfAndItsRowsBelowOrAbove) {
  widgets::OptionBox half(100, 100, 120, 30, GREY, LIGHT, 30, ABC, FakeApp{0.5});
  EXPECT_EQ(half.rect, (Rectangle{50, 50, 60, 15}));
  EXPECT_EQ(half.font, fonts::system_font("corbel", 15, true));
  EXPECT_FALSE(half.draw_menu);
  EXPECT_FALSE(half.menu_active);
  EXPECT_EQ(half.active_option, -1);

  const widgets::OptionBox below(100, 100, 120, 30, GREY, LIGHT, 20, ABC, FakeApp{}, 0, false);
  const widgets::OptionBox above(100, 100, 120, 30, GREY, LIGHT, 20, ABC, FakeApp{}, 0, true);
  ASSERT_EQ(below.row_count(), 2);
  EXPECT_EQ(below.row_rect(0), (Rectangle{100, 130, 120, 30}));
  EXPECT_EQ(below.row_rect(1), (Rectangle{100, 160, 120, 30}));
  EXPECT_EQ(above.row_rect(0), (Rectangle{100, 70, 120, 30}));
  EXPECT_EQ(above.row_rect(1), (Rectangle{100, 40, 120, 30}));
}

// Box (100, 100, 120, 30) with A, B, C and `selected` 0. Below the head the
// rows are y 130 … 159 (B) and 160 … 189 (C); above it 70 … 99 and 40 … 69.
struct UpdateCase {
  const char* name;
  bool back;
  bool open;  // draw_menu before the update
  Position pointer;
  std::vector<SDL_Event> events;
  int result;
  int selected;
  bool draw_menu;
  bool menu_active;
  int active_option;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

class OptionBoxUpdate : public FakePointer, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(OptionBoxUpdate, ChoosesByThePointerPosition) {
  const UpdateCase& c = GetParam();
  widgets::OptionBox box(100, 100, 120, 30, GREY, LIGHT, 20, ABC, FakeApp{}, 0, c.back);
  box.draw_menu = c.open;
  put(c.pointer);
  EXPECT_EQ(box.update(c.events), c.result);
  EXPECT_EQ(box.selected, c.selected);
  EXPECT_EQ(box.draw_menu, c.draw_menu);
  EXPECT_EQ(box.menu_active, c.menu_active);
  EXPECT_EQ(box.active_option, c.active_option);
}

const SDL_Event LEFT = press(0, 0);  // the event's own position is not used
const SDL_Event RIGHT = press(0, 0, SDL_BUTTON_RIGHT);

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionBoxUpdate,
    ::testing::Values(
        UpdateCase{"PressOnTheHeadOpens", false, false, {150, 110}, {LEFT}, -1, 0, true, true, -1},
        UpdateCase{"PressOnTheHeadCloses", false, true, {100, 100}, {LEFT}, -1, 0, false, true, -1},
        UpdateCase{"TwoPressesOnTheHeadToggleTwice", false, false, {219, 129}, {LEFT, LEFT}, -1, 0, false, true, -1},
        UpdateCase{"RightPressChangesNothing", false, false, {150, 110}, {RIGHT}, -1, 0, false, true, -1},
        UpdateCase{"ChooseC", false, true, {150, 165}, {LEFT}, 1, 2, false, false, 1},
        UpdateCase{"ChooseB", false, true, {150, 130}, {LEFT}, 0, 1, false, false, 0},
        UpdateCase{"ChooseCAbove", true, true, {150, 45}, {LEFT}, 1, 2, false, false, 1},
        UpdateCase{"RowsBelowAreNotRowsWhenBack", true, true, {150, 165}, {LEFT}, -1, 0, false, false, -1},
        UpdateCase{"RightPressOnARowChoosesNothing", false, true, {150, 165}, {RIGHT}, -1, 0, true, false, 1},
        UpdateCase{"OneRowBelowTheLastIsNothing", false, true, {150, 190}, {LEFT}, -1, 0, false, false, -1},
        UpdateCase{"PointerAwayCloses", false, true, {0, 0}, {}, -1, 0, false, false, -1},
        UpdateCase{"PointerOnARowKeepsItOpen", false, true, {150, 140}, {}, -1, 0, true, false, 0},
        UpdateCase{"ClosedRowsAreTestedButNotChosen", false, false, {150, 165}, {LEFT}, -1, 0, false, false, 1}),
    [](const ::testing::TestParamInfo<UpdateCase>& p) { return std::string(p.param.name); });

TEST_F(FakePointer, OptionBoxWithOneOptionHasNoRows) {
  widgets::OptionBox box(100, 100, 120, 30, GREY, LIGHT, 20, {"only"}, FakeApp{});
  EXPECT_EQ(box.row_count(), 0);
  put({150, 110});
  box.update(std::vector{LEFT});
  EXPECT_TRUE(box.draw_menu);
  put({150, 135});  // where a first row would be
  EXPECT_EQ(box.update(std::vector{LEFT}), -1);
  EXPECT_FALSE(box.draw_menu);
  EXPECT_EQ(box.active_option, -1);
  EXPECT_EQ(box.selected, 0);
}

TEST_F(FakePointer, OptionBoxDrawsHeadAndOpenRows) {
  auto surface = solid_surface(300, 250, Color::WHITE);
  SDL_Surface* sf = surface.get();
  widgets::OptionBox box(100, 100, 120, 30, GREY, LIGHT, 20, ABC, FakeApp{});
  const Color grey{200, 200, 200}, light{150, 220, 255};

  box.draw(sf);  // closed: the head only
  EXPECT_EQ(pixel(sf, 101, 101), grey);
  EXPECT_TRUE(has_dark_pixel(sf, box.rect));
  EXPECT_EQ(pixel(sf, 101, 131), Color::WHITE);

  put({150, 110});
  box.update(std::vector{LEFT});  // open, pointer on the head
  box.draw(sf);
  EXPECT_EQ(pixel(sf, 101, 101), light);
  EXPECT_EQ(pixel(sf, 101, 131), grey);
  EXPECT_EQ(pixel(sf, 101, 161), grey);
  EXPECT_TRUE(has_dark_pixel(sf, box.row_rect(0)));
  EXPECT_TRUE(has_dark_pixel(sf, box.row_rect(1)));
  EXPECT_EQ(pixel(sf, 101, 191), Color::WHITE);

  put({150, 170});
  box.update({});  // pointer on row 1 (C)
  box.draw(sf);
  EXPECT_EQ(pixel(sf, 101, 101), grey);
  EXPECT_EQ(pixel(sf, 101, 131), grey);
  EXPECT_EQ(pixel(sf, 101, 161), light);

  // Choosing C puts C in the head: the head looks like a box made with C.
  EXPECT_EQ(box.update(std::vector{LEFT}), 1);
  put({0, 0});
  box.update({});
  auto chosen = solid_surface(300, 250, Color::WHITE);
  auto made_with_c = solid_surface(300, 250, Color::WHITE);
  box.draw(chosen.get());
  widgets::OptionBox(100, 100, 120, 30, GREY, LIGHT, 20, ABC, FakeApp{}, 2).draw(made_with_c.get());
  EXPECT_TRUE(same_pixels(chosen.get(), made_with_c.get(), {0, 0, 300, 250}));
}

// ---- hover buttons ---------------------------------------------------------------

constexpr Position OVER{50, 20};
constexpr Position OUTSIDE{150, 20};
constexpr Uint32 L = SDL_BUTTON_LMASK, M = SDL_BUTTON_MMASK, R = SDL_BUTTON_RMASK;

struct PressStep {
  Position pos;
  Uint32 buttons;
  bool pressed;  // what pressed() returns
};

struct PressSequence {
  const char* name;
  std::vector<PressStep> steps;
};

void PrintTo(const PressSequence& c, std::ostream* os) { *os << c.name; }

class HoverPress : public FakePointer, public ::testing::WithParamInterface<PressSequence> {};

TEST_P(HoverPress, ReportsThePressOnRelease) {
  auto surface = solid_surface(200, 60, Color::WHITE);
  widgets::HoverButtonBase button(surface.get(), {0, 0, 100, 40}, Color::SILVER, std::nullopt, std::nullopt);
  int i = 0;
  for (const PressStep& s : GetParam().steps) {
    put(s.pos, s.buttons);
    EXPECT_EQ(button.pressed(), s.pressed) << "call " << i++;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HoverPress,
    ::testing::Values(
        PressSequence{"HoldReleaseRelease", {{OVER, L, false}, {OVER, 0, true}, {OVER, 0, false}}},
        PressSequence{"LeavingWhileHeldCancels", {{OVER, L, false}, {OUTSIDE, L, false}, {OVER, 0, false}}},
        PressSequence{"HoldBegunOutsideCountsOnceSeenOver", {{OUTSIDE, L, false}, {OVER, L, false}, {OVER, 0, true}}},
        PressSequence{"LeftAndRightTogetherCountAsRelease", {{OVER, L, false}, {OVER, L | R, true}}},
        PressSequence{"MiddleAloneIsNoPress", {{OVER, M, false}, {OVER, 0, false}}},
        PressSequence{"ReleaseNeverSeenHeldIsNoPress", {{OVER, 0, false}, {OVER, 0, false}}},
        PressSequence{"RightAndBottomEdgesAreOutside",
                      {{{100, 20}, L, false}, {{100, 20}, 0, false}, {{50, 40}, L, false}, {{50, 40}, 0, false}}},
        PressSequence{"TwoPressesInARow",
                      {{OVER, L, false}, {OVER, L, false}, {OVER, 0, true}, {OVER, L, false}, {OVER, 0, true}}}),
    [](const ::testing::TestParamInfo<PressSequence>& p) { return std::string(p.param.name); });

struct FillCase {
  std::optional<Color> hover, hold;
  Position pointer;
  bool hold_first;  // a held press over the button before drawing
  Color fill;
};

TEST_F(FakePointer, FillColourHoldWinsOverHoverWinsOverBackground) {
  const Color BG = Color::SILVER, HOVER = Color::CYAN, HOLD = Color::TEAL;
  const FillCase cases[] = {
      {std::nullopt, std::nullopt, OUTSIDE, false, BG},
      {std::nullopt, std::nullopt, OVER, false, BG},
      {std::nullopt, std::nullopt, OVER, true, BG},
      {HOVER, std::nullopt, OVER, false, HOVER},
      {HOVER, std::nullopt, OUTSIDE, false, BG},
      {HOVER, std::nullopt, OVER, true, HOVER},
      {std::nullopt, HOLD, OVER, false, BG},
      {std::nullopt, HOLD, OVER, true, HOLD},
      {HOVER, HOLD, OVER, true, HOLD},
      {HOVER, HOLD, OVER, false, HOVER},
  };
  int i = 0;
  for (const FillCase& c : cases) {
    auto surface = solid_surface(200, 60, Color::WHITE);
    widgets::HoverButtonBase button(surface.get(), {0, 0, 100, 40}, BG, c.hover, c.hold);
    if (c.hold_first) {
      put(OVER, L);
      button.pressed();
    }
    put(c.pointer, c.hold_first ? L : 0);
    button.draw();
    EXPECT_EQ(pixel(surface.get(), 0, 0), c.fill) << "case " << i;
    EXPECT_EQ(pixel(surface.get(), 99, 39), c.fill) << "case " << i;
    EXPECT_EQ(pixel(surface.get(), 100, 39), Color::WHITE) << "case " << i;
    ++i;
  }
}

TEST_F(FakePointer, TextButtonCentresItsCaptionWithFloorOffsets) {
  TTF_Font* font = fonts::system_font("corbel", 23);
  for (const char* caption : {"Ok", "Cancel", "Выход"}) {
    auto drawn = solid_surface(200, 60, Color::WHITE);
    widgets::HoverTextButton button(drawn.get(), {0, 0, 100, 40}, Color::SILVER, std::nullopt, std::nullopt, caption,
                                    Color::BLACK, font);
    button.draw();

    // The same picture made by hand: centre (50, 20), the caption's corner at
    // centre + floor(−extent / 2).
    auto expected = solid_surface(200, 60, Color::WHITE);
    SDL_Rect r{0, 0, 100, 40};
    SDL_FillRect(expected.get(), &r, SDL_MapRGB(expected->format, 192, 192, 192));
    auto text = fonts::render(font, caption, {0, 0, 0, 255}, true);
    SDL_Rect at{50 - (text->w + 1) / 2, 20 - (text->h + 1) / 2, text->w, text->h};
    SDL_BlitSurface(text.get(), nullptr, expected.get(), &at);
    EXPECT_TRUE(same_pixels(drawn.get(), expected.get(), {0, 0, 200, 60})) << caption;
  }
}

TEST_F(FakePointer, ImageButtonsCopyTheirImageUnclippedAndTheCheckboxOnlyWhenActive) {
  auto image = solid_surface(120, 10, Color::RED);
  auto surface = solid_surface(200, 60, Color::WHITE);
  SDL_Surface* sf = surface.get();

  widgets::HoverImageButton plain(sf, {10, 5, 100, 40}, Color::SILVER, std::nullopt, std::nullopt, image.get());
  plain.draw();
  EXPECT_EQ(pixel(sf, 10, 5), Color::RED);
  EXPECT_EQ(pixel(sf, 125, 14), Color::RED);  // past the rectangle's right edge
  EXPECT_EQ(pixel(sf, 50, 30), Color::SILVER);

  auto surface2 = solid_surface(200, 60, Color::WHITE);
  widgets::HoverCheckboxButton box(surface2.get(), {10, 5, 100, 40}, Color::SILVER, std::nullopt, std::nullopt,
                                   image.get());
  box.draw();
  EXPECT_EQ(pixel(surface2.get(), 10, 5), Color::SILVER);
  EXPECT_FALSE(box.pressed() || box.active);
  box.active = true;
  box.draw();
  EXPECT_EQ(pixel(surface2.get(), 10, 5), Color::RED);
  EXPECT_EQ(pixel(surface2.get(), 125, 14), Color::RED);
}

// ---- a picture to look at ----------------------------------------------------------

// Every widget on one surface, saved as widgets.png for a person to look at.
TEST_F(FakePointer, PictureOfEveryWidget) {
  const char* out = std::getenv("DIPOLE_TEST_OUTPUT");
  if (out == nullptr) GTEST_SKIP() << "DIPOLE_TEST_OUTPUT is not set";
  auto surface = solid_surface(640, 300, Color::WHITE);
  SDL_Surface* sf = surface.get();

  widgets::InputBox input(20, 20, 140, 32, FakeApp{});
  for (const SDL_Event& e : seq(press(30, 30), typed("Привет, "), typed("abc"))) input.handle_event(e);
  input.update();
  input.draw(sf);

  widgets::OptionBox options(20, 120, 160, 40, GREY, LIGHT, 30, {"Один", "Two", "Три"}, FakeApp{});
  put({60, 140});
  options.update(std::vector{LEFT});
  put({60, 210});
  options.update({});
  options.draw(sf);

  auto check = solid_surface(30, 30, Color::FOREST_GREEN);
  put({310, 40}, L);
  widgets::HoverTextButton text(sf, {260, 20, 160, 50}, Color::SILVER, Color::CYAN, Color::TEAL, "Нажми", Color::BLACK,
                                fonts::system_font("corbel", 28, true));
  text.pressed();
  text.draw();
  put({0, 0});
  widgets::HoverImageButton image(sf, {260, 100, 60, 60}, Color::PLATINUM, Color::CYAN, std::nullopt, check.get());
  image.draw();
  widgets::HoverCheckboxButton on(sf, {340, 100, 60, 60}, Color::PLATINUM, std::nullopt, std::nullopt, check.get());
  on.active = true;
  on.draw();
  widgets::HoverCheckboxButton off(sf, {420, 100, 60, 60}, Color::PLATINUM, std::nullopt, std::nullopt, check.get());
  off.draw();

  ASSERT_EQ(IMG_SavePNG(sf, (std::string(out) + "/widgets.png").c_str()), 0) << SDL_GetError();
}

}  // namespace
