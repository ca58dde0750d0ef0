// Drawing and pointer helpers on headless software surfaces.
#include "draw_helpers.hpp"
#include "fonts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace draw;
using PO = geo::PositionOrientation;

namespace {

gfx::SurfacePtr white_surface(int w, int h) {
  auto s = gfx::make_rgba_surface(w, h);
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
  return s;
}

std::array<std::uint8_t, 3> px(SDL_Surface* s, int x, int y) { return surface_to_array(s).pixel(y, x); }

// The bounding box of the pixels that are not white.
geo::Rectangle ink_box(SDL_Surface* s) {
  const PixelArray a = surface_to_array(s);
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.pixel(y, x) != std::array<std::uint8_t, 3>{255, 255, 255}) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void expect_near(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
}

}  // namespace

TEST(Pointer, ClickedOnlyForTheLeftButtonAlone) {
  struct Case {
    std::uint32_t buttons;
    bool clicked;
  } cases[] = {
      {0, false},
      {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, false},
      {SDL_BUTTON_MMASK, false},
      {SDL_BUTTON_LMASK, true},
      {SDL_BUTTON_LMASK | SDL_BUTTON_X1MASK, true},  // the extra buttons are not looked at
  };
  for (const auto& c : cases) {
    set_pointer_source([&] { return PointerState{{12, 34}, c.buttons}; });
    EXPECT_EQ(mouse_get_clicked(), c.clicked) << c.buttons;
    EXPECT_EQ(mouse_get_pos(), Position(12, 34));
  }
  reset_pointer_source();
  EXPECT_EQ(mouse_get_pos(), Position(0, 0));  // SDL, with no window, reports the origin
}

TEST(Pointer, RectangleContainsItsLeftTopEdgesOnly) {
  const Rectangle r{10, 20, 30, 40};
  EXPECT_TRUE(rect_collides_pos(r, {10, 20}));
  EXPECT_TRUE(rect_collides_pos(r, {39, 59}));
  EXPECT_FALSE(rect_collides_pos(r, {40, 20}));
  EXPECT_FALSE(rect_collides_pos(r, {10, 60}));
  EXPECT_FALSE(rect_collides_pos(r, {9, 30}));
  EXPECT_FALSE(rect_collides_pos({10, 20, 0, 5}, {10, 20}));
  EXPECT_FALSE(rect_collides_pos({10, 20, -5, 5}, {8, 21}));
}

TEST(Arrow, VerticesOfTheWorkedCases) {
  struct Case {
    Vec2 start, end;
    std::array<Vec2, 3> head;
    bool has_body;
    std::array<Vec2, 4> body;
  } cases[] = {
      {{0, 0}, {10, 0}, {{{10, 0}, {8, -2}, {8, 2}}}, true, {{{8, 1}, {8, -1}, {0, -1}, {0, 1}}}},
      {{0, 0}, {0, 10}, {{{0, 10}, {2, 8}, {-2, 8}}}, true, {{{-1, 8}, {1, 8}, {1, 0}, {-1, 0}}}},
      {{0, 0}, {0, 0}, {{{0, 0}, {2, 2}, {2, -2}}}, false, {}},
      // Shorter than the head: apex still at `end`, base behind `start`.
      {{5, 5}, {6, 5}, {{{6, 5}, {4, 3}, {4, 7}}}, false, {}},
  };
  for (const auto& c : cases) {
    const ArrowPolygons p = arrow_polygons(c.start, c.end);
    for (int i = 0; i < 3; ++i) expect_near(p.head[i], c.head[i]);
    ASSERT_EQ(p.has_body, c.has_body);
    if (c.has_body)
      for (int i = 0; i < 4; ++i) expect_near(p.body[i], c.body[i]);
  }
}

TEST(Arrow, DrawsHeadAndBodyAndRefusesANanEnd) {
  auto s = white_surface(40, 20);
  draw_arrow(s.get(), {2, 10}, {30, 10}, {255, 0, 0, 255}, 4, 10, 6);
  EXPECT_EQ(px(s.get(), 27, 10), (std::array<std::uint8_t, 3>{255, 0, 0}));  // head
  EXPECT_EQ(px(s.get(), 10, 10), (std::array<std::uint8_t, 3>{255, 0, 0}));  // body
  EXPECT_EQ(px(s.get(), 10, 16), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_THROW(draw_arrow(s.get(), {0, 0}, {std::nan(""), 0}, {0, 0, 0, 255}), std::domain_error);
}

TEST(Circle, RadiusZeroSetsOnePixelAndLargerOnesAreFilled) {
  auto s = white_surface(21, 21);
  draw_filled_circle(s.get(), {4, 5}, 0, Color::RED);
  EXPECT_EQ(ink_box(s.get()), Rectangle(4, 5, 1, 1));
  EXPECT_EQ(px(s.get(), 4, 5), (std::array<std::uint8_t, 3>{255, 0, 0}));

  auto t = white_surface(21, 21);
  draw_filled_circle(t.get(), {10, 10}, 6, Color::BLUE);
  EXPECT_EQ(px(t.get(), 10, 10), (std::array<std::uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(px(t.get(), 15, 10), (std::array<std::uint8_t, 3>{0, 0, 255}));
  const geo::Rectangle box = ink_box(t.get());
  EXPECT_EQ(box, Rectangle(4, 4, 13, 13));
}

TEST(Text, AnchoredAtTheTopLeftOrTheMiddle) {
  TTF_Font* font = fonts::system_font("corbel", 20);
  const fonts::TextExtent e = fonts::measure(font, "Hi");
  struct Case {
    PO ort;
    Position pos, corner;
  } cases[] = {
      {PO::TOP_LEFT, {50, 20}, {50, 20}},
      {PO::MIDDLE_MIDDLE, {50, 20}, {50 + geo::floor_div(-e.width, 2), 20 + geo::floor_div(-e.height, 2)}},
      {PO::BOTTOM_RIGHT, {50, 40}, {50 - e.width, 40 - e.height}},
  };
  for (const auto& c : cases) {
    auto s = white_surface(100, 60);
    draw_text_anchored(s.get(), "Hi", font, Color::BLACK, c.pos, c.ort);
    const geo::Rectangle ink = ink_box(s.get());
    // The ink lies inside the text's box placed at the expected corner.
    EXPECT_GE(ink.left, c.corner.x);
    EXPECT_GE(ink.top, c.corner.y);
    EXPECT_LE(ink.left + ink.width, c.corner.x + e.width);
    EXPECT_LE(ink.top + ink.height, c.corner.y + e.height);
    EXPECT_LE(ink.left - c.corner.x, 3);  // and starts near its left edge
  }
}

TEST(Pixels, ArrayIsRowMajorAndDropsAlpha) {
  auto s = gfx::make_rgba_surface(3, 2);
  SDL_Rect at{2, 1, 1, 1};
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 1, 2, 3, 0));
  SDL_FillRect(s.get(), &at, SDL_MapRGBA(s->format, 10, 20, 30, 128));
  const PixelArray a = surface_to_array(s.get());
  ASSERT_EQ(a.height, 2);
  ASSERT_EQ(a.width, 3);
  ASSERT_EQ(a.data.size(), 2u * 3u * 3u);
  EXPECT_EQ(a.pixel(1, 2), (std::array<std::uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(a.pixel(0, 0), (std::array<std::uint8_t, 3>{1, 2, 3}));
  SDL_FillRect(s.get(), nullptr, 0);
  EXPECT_EQ(a.pixel(1, 2), (std::array<std::uint8_t, 3>{10, 20, 30}));
}

TEST(Pixels, ResizeAveragesWhenShrinking) {
  auto s = gfx::make_rgba_surface(4, 2);
  SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 255));
  SDL_Rect right{2, 0, 2, 2};
  SDL_Rect one{1, 0, 1, 1};
  SDL_FillRect(s.get(), &right, SDL_MapRGBA(s->format, 200, 100, 40, 255));
  SDL_FillRect(s.get(), &one, SDL_MapRGBA(s->format, 40, 40, 40, 255));
  auto half = resize_surface(s.get(), {2, 1});
  const PixelArray a = surface_to_array(half.get());
  EXPECT_EQ(a.pixel(0, 0), (std::array<std::uint8_t, 3>{10, 10, 10}));  // (0+40+0+0)/4
  EXPECT_EQ(a.pixel(0, 1), (std::array<std::uint8_t, 3>{200, 100, 40}));
  auto big = resize_surface(s.get(), {8, 4});
  EXPECT_EQ(surface_to_array(big.get()).pixel(3, 7), (std::array<std::uint8_t, 3>{200, 100, 40}));
  EXPECT_THROW(resize_surface(s.get(), {0, 4}), std::invalid_argument);
}
