// Axis limits and ticks: automatic limits with a margin, "nice" tick steps
// (1, 2, 5 × 10^k) and tidy labels, in one style on every axis: plain
// decimals, or from 10^5 up and below 10^-3 a mantissa and a power of ten
// ("2·10⁷", "10⁻⁴", "−1.5·10⁸").
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plot {

// Fraction of the data range added on each side by automatic limits.
inline constexpr double AUTO_MARGIN = 0.05;

// Widens an empty or reversed range so that it can be drawn: [v, v] becomes
// [v − 5 %, v + 5 %] of |v| (or ±0.05 around 0).
std::pair<double, double> nonsingular(double lo, double hi);

// Automatic limits for data spanning [lo, hi]: the range widened by
// AUTO_MARGIN of its width on each side.
std::pair<double, double> auto_limits(double lo, double hi);

struct Ticks {
  std::vector<double> values;       // tick positions inside the limits, ascending
  std::vector<std::string> labels;  // one per value
  double step = 0;                  // distance between neighbours
};

// Ticks at multiples of the smallest nice step that splits [lo, hi] into at
// most `max_bins` intervals.
Ticks nice_ticks(double lo, double hi, int max_bins);

// Ticks of a log axis whose limits are [lo, hi] in powers of ten (log10 of
// the data): `values` are those powers, at whole decades, every second or
// fifth one when more than `max_bins` + 1 would stand; with fewer than two
// decades inside, the 2s and 5s of each decade too. `step` is the smallest
// distance between neighbours, in decades. Labels are the data values:
// plain decimals when every label is between 0.001 and 10000 ("0.01",
// "20"), else every label a power of ten ("10⁻⁵", "2·10⁻⁴", "10⁰").
Ticks log_ticks(double lo, double hi, int max_bins);

// The label of `value` among ticks `step` apart, the largest of them
// `max_abs` in magnitude. Plain decimals with as many places as the step
// needs; when the largest is from 10^5 up or below 10^-3, each label a
// mantissa and its own power of ten ("−8.05·10⁷", "10⁸"). Negative numbers
// use the minus sign U+2212.
std::string tick_label(double value, double step, double max_abs);

// `value` as a mantissa of at most `places` decimals (no trailing zeros)
// and a power of ten in superscript digits: "2·10⁷", "−1.5·10⁻⁴"; a
// mantissa of 1 is left out ("10⁸"). "0" for 0, "" when not finite.
std::string scientific(double value, int places);

// An exponent in superscript digits ("⁷", "⁻¹²").
std::string superscript(int exponent);

}  // namespace plot
