// Colours of the plotting layer: RGBA fractions, and the names that resolve
// to them (the CSS colour keywords, "#rrggbb[aa]", grey levels written as a
// number in [0, 1] such as "0.8", and "none" for fully transparent).
#pragma once

#include <optional>
#include <string_view>

namespace plot {

struct Rgba {
  double r = 0;  // red, 0..1
  double g = 0;  // green, 0..1
  double b = 0;  // blue, 0..1
  double a = 1;  // alpha, 0..1 (0 = invisible)

  friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
  constexpr Rgba with_alpha(double alpha) const { return {r, g, b, alpha}; }
};

// The colour a name stands for, or nullopt when it names none.
std::optional<Rgba> parse_color(std::string_view name);

// The colour a name stands for; throws std::invalid_argument for unknown names.
Rgba to_rgba(std::string_view name);

// Number of CSS keywords known (for tests walking the table).
int css_color_count();

}  // namespace plot
