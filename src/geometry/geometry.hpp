// Small value types the drawing code speaks in: colours, sizes, positions,
// anchors and rectangles, plus the one checked conversion from a real to
// whole pixels. No SDL here; draw_helpers.hpp joins these to the graphics
// layer.
//
// Index
//   [SECTION] to_pixels       real -> whole pixels, truncated toward zero
//   [SECTION] Size, Vec2
//   [SECTION] Color           named colours, color_combintation, color_gradient
//   [SECTION] Position        shifts and arithmetic
//   [SECTION] Anchors         Orientation, PositionOrientation, orient_pos
//   [SECTION] Rectangle       anchored positions, from_pos_size(_ort)
//
// All types are aggregates with public fields: they are copied, compared by
// value (==, and ordered field by field) and unpack with structured bindings
// in field order, e.g. `auto [x, y] = pos;`. No operation changes a value in
// place.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>

namespace geo {

// ---------------------------------------------------------------------------
// [SECTION] to_pixels
// ---------------------------------------------------------------------------

// A real turned into whole pixels (a coordinate, an extent, a font size):
// the fraction is dropped, i.e. truncation toward zero, so 2.9 -> 2 and
// -2.9 -> -2. Casting a NaN, an infinity or a value beyond int to int is
// undefined behaviour in C++, so those are refused instead:
//   throws std::domain_error for NaN and +-infinity,
//   throws std::range_error when the truncated value does not fit an int.
int to_pixels(double value);

// Floor division as the anchors need it: rounds toward minus infinity, so
// floor_div(-5, 2) == -3 (plain C++ division gives -2).
constexpr int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// ---------------------------------------------------------------------------
// [SECTION] Size, Vec2
// ---------------------------------------------------------------------------

// Extent of a box in pixels.
struct Size {
  int width = 0;   // pixels
  int height = 0;  // pixels

  friend constexpr auto operator<=>(const Size&, const Size&) = default;
};

// A 2-D vector of reals (the arrow end points, a position as reals).
struct Vec2 {
  double x = 0;
  double y = 0;

  friend constexpr auto operator<=>(const Vec2&, const Vec2&) = default;
};

// ---------------------------------------------------------------------------
// [SECTION] Color
// ---------------------------------------------------------------------------

// An RGB triple in the declared range 0..255 (not checked).
struct RgbTriple {
  int first = 0;
  int second = 0;
  int third = 0;

  friend constexpr auto operator<=>(const RgbTriple&, const RgbTriple&) = default;
};

struct Color {
  int red = 0;    // 0..255
  int green = 0;  // 0..255
  int blue = 0;   // 0..255

  constexpr RgbTriple rgb() const { return {red, green, blue}; }
  constexpr RgbTriple bgr() const { return {blue, green, red}; }

  friend constexpr auto operator<=>(const Color&, const Color&) = default;

  // The named colours.
  static const Color BLACK, WHITE, BLUE, GREEN, RED, DARK_RED, LIGHT_RED, YELLOW, MAGENTA, CYAN, PLATINUM, SILVER,
      DARK_GRAY, SAGE_GREEN, CHARCOAL, BRONZE, TEAL, GOLD, YELLOW_GREEN, FOREST_GREEN, BLUE_VIOLET, ORCHID,
      SADDLE_BROWN;
};

inline constexpr Color Color::BLACK{0, 0, 0};
inline constexpr Color Color::WHITE{255, 255, 255};
inline constexpr Color Color::BLUE{0, 0, 255};
inline constexpr Color Color::GREEN{0, 255, 0};
inline constexpr Color Color::RED{255, 0, 0};
inline constexpr Color Color::DARK_RED{204, 40, 47};
inline constexpr Color Color::LIGHT_RED{236, 194, 198};
inline constexpr Color Color::YELLOW{255, 255, 0};
inline constexpr Color Color::MAGENTA{255, 0, 255};
inline constexpr Color Color::CYAN{0, 255, 255};
inline constexpr Color Color::PLATINUM{229, 228, 226};
inline constexpr Color Color::SILVER{192, 192, 192};
inline constexpr Color Color::DARK_GRAY{169, 169, 169};
inline constexpr Color Color::SAGE_GREEN{138, 154, 91};
inline constexpr Color Color::CHARCOAL{54, 69, 79};
inline constexpr Color Color::BRONZE{205, 127, 50};
inline constexpr Color Color::TEAL{0, 128, 128};
inline constexpr Color Color::GOLD{255, 215, 0};
inline constexpr Color Color::YELLOW_GREEN{154, 205, 50};
inline constexpr Color Color::FOREST_GREEN{34, 139, 34};
inline constexpr Color Color::BLUE_VIOLET{138, 43, 226};
inline constexpr Color Color::ORCHID{218, 112, 214};
inline constexpr Color Color::SADDLE_BROWN{139, 69, 19};

// A colour whose components are reals, neither rounded nor clamped: what
// color_combintation returns. Nothing draws with it.
struct RealColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  friend constexpr auto operator<=>(const RealColor&, const RealColor&) = default;
};

// first * coeff + second * (1 - coeff), per component, in double precision,
// after each component went through a 16-bit signed integer. coeff outside
// 0..1 extrapolates.
RealColor color_combintation(Color first, double coeff, Color second);

// The colour of `value` on a three-colour scale from min_color (at
// min_value) through middle_color (midpoint) to max_color (at max_value):
//   ratio = clamp(2 (value - min) / (max - min) - 1, -1, 1)
//   c     = middle + |ratio| (end - middle),  end = min_color if ratio <= 0
// computed in single precision and truncated toward zero.
// Throws std::domain_error when max_value == min_value (division by zero)
// and when a component comes out not finite (a NaN or infinite bound or
// value).
Color color_gradient(Color min_color, Color middle_color, Color max_color, double min_value, double max_value,
                     double value);

// ---------------------------------------------------------------------------
// [SECTION] Position
// ---------------------------------------------------------------------------

// A point in window pixels, x to the right, y downwards.
struct Position {
  int x = 0;
  int y = 0;

  constexpr Position shift_x(int value) const { return {x + value, y}; }
  constexpr Position shift_y(int value) const { return {x, y + value}; }

  friend constexpr auto operator<=>(const Position&, const Position&) = default;
};

constexpr Position operator+(Position a, Position b) { return {a.x + b.x, a.y + b.y}; }
constexpr Position operator-(Position a, Position b) { return {a.x - b.x, a.y - b.y}; }

// (x k, y k), each truncated toward zero through to_pixels.
Position operator*(Position p, double k);
Position operator*(double k, Position p);

// (x / k, y / k), real quotients truncated toward zero through to_pixels.
// Throws std::domain_error when k == 0.
Position operator/(Position p, double k);

// ---------------------------------------------------------------------------
// [SECTION] Anchors
// ---------------------------------------------------------------------------

// Where on one axis an anchor lies: left/top edge, middle, right/bottom edge.
enum class Orientation { START = 0, MIDDLE = 1, END = 2 };

// An anchor of a box: its horizontal and its vertical orientation.
struct PositionOrientation {
  Orientation x = Orientation::START;
  Orientation y = Orientation::START;

  friend constexpr auto operator<=>(const PositionOrientation&, const PositionOrientation&) = default;

  static const PositionOrientation TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, MIDDLE_LEFT, MIDDLE_RIGHT,
      TOP_MIDDLE, BOTTOM_MIDDLE, MIDDLE_MIDDLE;
};

inline constexpr PositionOrientation PositionOrientation::TOP_LEFT{Orientation::START, Orientation::START};
inline constexpr PositionOrientation PositionOrientation::TOP_RIGHT{Orientation::END, Orientation::START};
inline constexpr PositionOrientation PositionOrientation::BOTTOM_LEFT{Orientation::START, Orientation::END};
inline constexpr PositionOrientation PositionOrientation::BOTTOM_RIGHT{Orientation::END, Orientation::END};
inline constexpr PositionOrientation PositionOrientation::MIDDLE_LEFT{Orientation::START, Orientation::MIDDLE};
inline constexpr PositionOrientation PositionOrientation::MIDDLE_RIGHT{Orientation::END, Orientation::MIDDLE};
inline constexpr PositionOrientation PositionOrientation::TOP_MIDDLE{Orientation::MIDDLE, Orientation::START};
inline constexpr PositionOrientation PositionOrientation::BOTTOM_MIDDLE{Orientation::MIDDLE, Orientation::END};
inline constexpr PositionOrientation PositionOrientation::MIDDLE_MIDDLE{Orientation::MIDDLE, Orientation::MIDDLE};

// Given where the anchor `ort_from` of a box of `size` lies, where its anchor
// `ort_to` lies. Per axis, first leave `ort_from` (MIDDLE adds floor(-extent/2),
// END subtracts extent), then reach `ort_to` (MIDDLE adds floor(extent/2), END
// adds extent). For an odd extent leaving a middle moves one pixel further
// than reaching it: centre -> corner -> centre of a 5-wide box loses 1 in x.
constexpr Position orient_pos(Position pos, Size size, PositionOrientation ort_from, PositionOrientation ort_to) {
  auto leave = [](int v, int extent, Orientation o) {
    if (o == Orientation::MIDDLE) return v + floor_div(-extent, 2);
    if (o == Orientation::END) return v - extent;
    return v;
  };
  auto reach = [](int v, int extent, Orientation o) {
    if (o == Orientation::MIDDLE) return v + floor_div(extent, 2);
    if (o == Orientation::END) return v + extent;
    return v;
  };
  int x = leave(pos.x, size.width, ort_from.x);
  int y = leave(pos.y, size.height, ort_from.y);
  x = reach(x, size.width, ort_to.x);
  y = reach(y, size.height, ort_to.y);
  return {x, y};
}

// ---------------------------------------------------------------------------
// [SECTION] Rectangle
// ---------------------------------------------------------------------------

// An axis-aligned box. END anchors lie one past the last pixel: the
// bottom-right of (10, 20, 30, 40) is (40, 60), its last column is x = 39.
struct Rectangle {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  friend constexpr auto operator<=>(const Rectangle&, const Rectangle&) = default;

  constexpr Position top_left_pos() const { return {left, top}; }
  constexpr Size size() const { return {width, height}; }
  constexpr Position get_oriented_pos(PositionOrientation ort) const {
    return orient_pos(top_left_pos(), size(), PositionOrientation::TOP_LEFT, ort);
  }
  constexpr Position top_middle_pos() const { return get_oriented_pos(PositionOrientation::TOP_MIDDLE); }
  constexpr Position top_right_pos() const { return get_oriented_pos(PositionOrientation::TOP_RIGHT); }
  constexpr Position bottom_left_pos() const { return get_oriented_pos(PositionOrientation::BOTTOM_LEFT); }
  constexpr Position bottom_right_pos() const { return get_oriented_pos(PositionOrientation::BOTTOM_RIGHT); }
  constexpr Position middle_right_pos() const { return get_oriented_pos(PositionOrientation::MIDDLE_RIGHT); }

  static constexpr Rectangle from_pos_size(Position pos, Size size) { return {pos.x, pos.y, size.width, size.height}; }
  // The box of `size` whose anchor `ort` lies at `pos`.
  static constexpr Rectangle from_pos_size_ort(Position pos, Size size, PositionOrientation ort) {
    return from_pos_size(orient_pos(pos, size, ort, PositionOrientation::TOP_LEFT), size);
  }
};

}  // namespace geo

// Anchors are usable as keys of unordered containers too.
template <>
struct std::hash<geo::PositionOrientation> {
  std::size_t operator()(const geo::PositionOrientation& o) const noexcept {
    return static_cast<std::size_t>(o.x) * 3 + static_cast<std::size_t>(o.y);
  }
};
