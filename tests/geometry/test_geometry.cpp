// Value types: the checked real -> pixel conversion, Position arithmetic,
// anchors with odd extents, rectangles and the two colour operations.
#include "geometry/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace geo;
using PO = PositionOrientation;

TEST(ToPixels, TruncatesTowardZeroAndRefusesWhatAnIntCannotHold) {
  EXPECT_EQ(to_pixels(768.375), 768);
  EXPECT_EQ(to_pixels(-2.9), -2);
  EXPECT_EQ(to_pixels(-0.99), 0);
  EXPECT_EQ(to_pixels(2147483647.9), 2147483647);
  EXPECT_EQ(to_pixels(-2147483648.9), -2147483647 - 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(to_pixels(nan), std::domain_error);
  EXPECT_THROW(to_pixels(inf), std::domain_error);
  EXPECT_THROW(to_pixels(-inf), std::domain_error);
  EXPECT_THROW(to_pixels(2147483648.0), std::range_error);
  EXPECT_THROW(to_pixels(-2147483649.0), std::range_error);
}

TEST(PositionArithmetic, TruncatesTowardZeroOnEitherSide) {
  EXPECT_EQ(Position(7, -7) * 0.5, Position(3, -3));
  EXPECT_EQ(0.5 * Position(7, -7), Position(3, -3));
  EXPECT_EQ(Position(-7, 7) / 2, Position(-3, 3));
  EXPECT_EQ(Position(1, 1) * 0.99, Position(0, 0));
  EXPECT_EQ(Position(2, 3) + Position(10, 20), Position(12, 23));
  EXPECT_EQ(Position(2, 3) - Position(10, 20), Position(-8, -17));
  EXPECT_EQ(Position(2, 3).shift_x(5), Position(7, 3));
  EXPECT_EQ(Position(2, 3).shift_y(-5), Position(2, -2));
  auto [x, y] = Position(4, 9);
  EXPECT_EQ(x * 10 + y, 49);
}

TEST(PositionArithmetic, DivisionByZeroAndNonFiniteFactorsFail) {
  EXPECT_THROW(Position(1, 1) / 0.0, std::domain_error);
  EXPECT_THROW(Position(1, 1) * std::numeric_limits<double>::quiet_NaN(), std::domain_error);
  EXPECT_THROW(Position(1, 0) * std::numeric_limits<double>::infinity(), std::domain_error);
  EXPECT_THROW(Position(0, 0) * std::numeric_limits<double>::infinity(), std::domain_error);  // 0 * inf = NaN
  EXPECT_THROW(Position(2, 2) * 2e9, std::range_error);
}

TEST(Anchors, OrientPosLeavesAMiddleOnePixelFurtherThanItReachesIt) {
  // Box 5 x 3: centre (10, 10) -> corner (7, 8) -> centre (9, 9).
  EXPECT_EQ(orient_pos({10, 10}, {5, 3}, PO::MIDDLE_MIDDLE, PO::TOP_LEFT), Position(7, 8));
  EXPECT_EQ(orient_pos({7, 8}, {5, 3}, PO::TOP_LEFT, PO::MIDDLE_MIDDLE), Position(9, 9));
  // Same anchor both ways: unchanged, except one less on each odd middle axis.
  EXPECT_EQ(orient_pos({10, 10}, {5, 3}, PO::MIDDLE_LEFT, PO::MIDDLE_LEFT), Position(10, 9));
  EXPECT_EQ(orient_pos({10, 10}, {4, 3}, PO::TOP_MIDDLE, PO::TOP_MIDDLE), Position(10, 10));
  EXPECT_EQ(orient_pos({10, 10}, {5, 3}, PO::BOTTOM_RIGHT, PO::BOTTOM_RIGHT), Position(10, 10));
  EXPECT_EQ(orient_pos({10, 10}, {5, 3}, PO::BOTTOM_RIGHT, PO::TOP_LEFT), Position(5, 7));
}

TEST(Rectangles, AnchoredPositionsOfAnOddBox) {
  const Rectangle r{10, 20, 31, 41};
  struct Case {
    Position got, want;
  } cases[] = {
      {r.top_left_pos(), {10, 20}},
      {r.top_middle_pos(), {25, 20}},
      {r.top_right_pos(), {41, 20}},
      {r.bottom_left_pos(), {10, 61}},
      {r.bottom_right_pos(), {41, 61}},
      {r.middle_right_pos(), {41, 40}},
      {r.get_oriented_pos(PO::MIDDLE_MIDDLE), {25, 40}},
      {r.get_oriented_pos(PO::BOTTOM_MIDDLE), {25, 61}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(r.size(), Size(31, 41));
  EXPECT_EQ(Rectangle(10, 20, 30, 40).bottom_right_pos(), Position(40, 60));

  EXPECT_EQ(Rectangle::from_pos_size_ort({25, 40}, {31, 41}, PO::MIDDLE_MIDDLE), Rectangle(9, 19, 31, 41));
  EXPECT_EQ(Rectangle::from_pos_size_ort({3, 4}, {5, 6}, PO::TOP_LEFT), Rectangle::from_pos_size({3, 4}, {5, 6}));
  EXPECT_EQ(Rectangle::from_pos_size_ort({40, 60}, {30, 40}, PO::BOTTOM_RIGHT), Rectangle(10, 20, 30, 40));
}

TEST(Colors, NamedConstantsAndChannelOrders) {
  EXPECT_EQ(Color::GOLD.bgr(), RgbTriple(0, 215, 255));
  EXPECT_EQ(Color::GOLD.rgb(), RgbTriple(255, 215, 0));
  EXPECT_EQ(Color::SADDLE_BROWN, Color(139, 69, 19));
  EXPECT_NE(Color::DARK_RED, Color::RED);
  auto [r, g, b] = Color::CHARCOAL;
  EXPECT_EQ(r + g + b, 54 + 69 + 79);
}

TEST(Colors, CombinationIsNeitherRoundedNorClamped) {
  EXPECT_EQ(color_combintation(Color::WHITE, 0.5, Color::BLACK), RealColor(127.5, 127.5, 127.5));
  EXPECT_EQ(color_combintation(Color::GOLD, 1.0, Color::TEAL), RealColor(255, 215, 0));
  EXPECT_EQ(color_combintation(Color::GOLD, 0.0, Color::TEAL), RealColor(0, 128, 128));
  EXPECT_EQ(color_combintation(Color::WHITE, 2.0, Color::BLACK), RealColor(510, 510, 510));
}

TEST(Colors, GradientOverItsRangeAndBeyond) {
  struct Case {
    double value;
    Color want;
  } cases[] = {
      {0.75, {255, 127, 127}},  // ratio 0.5 between WHITE and RED
      {0.5, Color::WHITE},      // midpoint: exactly the middle colour
      {0.0, Color::BLUE},      {1.0, Color::RED},
      {-5.0, Color::BLUE},  // clamped to the end colours
      {7.0, Color::RED},       {std::numeric_limits<double>::infinity(), Color::RED},
      {0.25, {127, 127, 255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(color_gradient(Color::BLUE, Color::WHITE, Color::RED, 0, 1, c.value), c.want) << c.value;
  }
  EXPECT_THROW(color_gradient(Color::BLUE, Color::WHITE, Color::RED, 1, 1, 1), std::domain_error);
  EXPECT_THROW(color_gradient(Color::BLUE, Color::WHITE, Color::RED, 0, 1, std::numeric_limits<double>::quiet_NaN()),
               std::domain_error);
}
