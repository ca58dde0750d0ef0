#include "geometry/geometry.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace geo {

int to_pixels(double value) {
  if (!std::isfinite(value)) {
    throw std::domain_error("cannot turn " + std::to_string(value) + " into whole pixels");
  }
  // Truncation keeps every value strictly between INT_MIN - 1 and INT_MAX + 1;
  // both bounds are exact doubles.
  constexpr double lo = static_cast<double>(std::numeric_limits<int>::min()) - 1.0;
  constexpr double hi = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
  if (!(value > lo && value < hi)) {
    throw std::range_error("pixel value " + std::to_string(value) + " is out of range");
  }
  return static_cast<int>(value);
}

RealColor color_combintation(Color first, double coeff, Color second) {
  auto mix = [coeff](int a, int b) {
    const double a16 = static_cast<std::int16_t>(a);
    const double b16 = static_cast<std::int16_t>(b);
    return a16 * coeff + b16 * (1.0 - coeff);
  };
  return {mix(first.red, second.red), mix(first.green, second.green), mix(first.blue, second.blue)};
}

Color color_gradient(Color min_color, Color middle_color, Color max_color, double min_value, double max_value,
                     double value) {
  if (max_value == min_value) throw std::domain_error("color_gradient: division by zero (empty range)");
  double ratio = 2.0 * ((value - min_value) / (max_value - min_value)) - 1.0;
  if (ratio < -1.0) ratio = -1.0;
  if (ratio > 1.0) ratio = 1.0;
  // ratio 0 (the midpoint) takes the first branch with weight 0.
  const Color end = ratio <= 0.0 ? min_color : max_color;
  const float w = static_cast<float>(std::fabs(ratio));
  auto component = [w](int middle, int end_value) {
    const float m = static_cast<float>(middle);
    const float c = m + w * (static_cast<float>(end_value) - m);
    return to_pixels(static_cast<double>(c));
  };
  return {component(middle_color.red, end.red), component(middle_color.green, end.green),
          component(middle_color.blue, end.blue)};
}

Position operator*(Position p, double k) { return {to_pixels(p.x * k), to_pixels(p.y * k)}; }

Position operator*(double k, Position p) { return p * k; }

Position operator/(Position p, double k) {
  if (k == 0.0) throw std::domain_error("Position divided by zero");
  return {to_pixels(p.x / k), to_pixels(p.y / k)};
}

}  // namespace geo
