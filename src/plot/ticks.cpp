#include "ticks.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdio>

namespace plot {

std::pair<double, double> nonsingular(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  if (hi - lo <= 1e-12 * std::max(std::abs(lo), std::abs(hi))) {
    const double d = lo == 0 ? 0.05 : 0.05 * std::abs(lo);
    return {lo - d, hi + d};
  }
  return {lo, hi};
}

std::pair<double, double> auto_limits(double lo, double hi) {
  auto [a, b] = nonsingular(lo, hi);
  const double m = AUTO_MARGIN * (b - a);
  return {a - m, b + m};
}

Ticks nice_ticks(double lo, double hi, int max_bins) {
  Ticks t;
  if (!(std::isfinite(lo) && std::isfinite(hi)) || !(hi > lo)) return t;
  max_bins = std::max(1, max_bins);
  const double raw = (hi - lo) / max_bins;
  const double scale = std::pow(10.0, std::floor(std::log10(raw)));
  double mult = 10;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * scale >= raw * (1 - 1e-9)) {
      mult = m;
      break;
    }
  }
  t.step = mult * scale;
  // Whole multiples of the step, so that 0 is exactly 0.
  const double tol = 1e-9 * t.step;
  const double first = std::ceil((lo - tol) / t.step);
  const double last = std::floor((hi + tol) / t.step);
  double max_abs = 0;
  for (double k = first; k <= last; k += 1) {
    const double v = k * t.step;
    t.values.push_back(v);
    max_abs = std::max(max_abs, std::abs(v));
  }
  for (double v : t.values) t.labels.push_back(tick_label(v, t.step, max_abs));
  return t;
}

namespace {

// Decimal places for numbers `step` apart when shown in units of 10^unit.
int places_for(double step, int unit) {
  const int k = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  const double mant = step / std::pow(10.0, k);
  int places = unit - k;
  // A step such as 2.5 or 0.25 needs one more place than its power of ten.
  if (std::abs(mant - std::round(mant)) > 1e-6) ++places;
  return std::clamp(places, 0, 15);
}

std::string with_minus_sign(std::string s) {
  if (!s.empty() && s[0] == '-') s.replace(0, 1, "\u2212");
  return s;
}

bool all_zero_digits(const std::string& s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

}  // namespace

std::string superscript(int exponent) {
  static constexpr std::array<const char*, 10> DIGITS{"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                      "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string out = exponent < 0 ? "\u207b" : "";
  const std::string digits = std::to_string(exponent < 0 ? -static_cast<long>(exponent) : exponent);
  for (const char d : digits) out += DIGITS[static_cast<std::size_t>(d - '0')];
  return out;
}

std::string scientific(double value, int places) {
  if (!std::isfinite(value)) return "";
  if (value == 0) return "0";
  int k = static_cast<int>(std::floor(std::log10(std::abs(value))));
  places = std::clamp(places, 0, 15);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, value / std::pow(10.0, k));
  // A mantissa that rounds up to 10 belongs to the next power.
  if (std::abs(std::strtod(buf, nullptr)) >= 10) {
    ++k;
    std::snprintf(buf, sizeof buf, "%.*f", places, value / std::pow(10.0, k));
  }
  std::string digits(buf);
  if (digits.find('.') != std::string::npos) {  // no trailing zeros: 1.50 → 1.5, 1.0 → 1
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
  }
  std::string mantissa = with_minus_sign(digits);
  const std::string power = "10" + superscript(k);
  if (mantissa == "1") return power;
  if (mantissa == "\u22121") return "\u2212" + power;
  return mantissa + "\u00b7" + power;
}

namespace {

bool plain_range(double v) { return v >= 1e-3 && v < 1e5; }

std::string power_label(int mantissa, int exponent, bool plain) {
  if (!plain) return scientific(mantissa * std::pow(10.0, exponent), 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, -exponent), mantissa * std::pow(10.0, exponent));
  return buf;
}

}  // namespace

Ticks log_ticks(double lo, double hi, int max_bins) {
  Ticks t;
  if (!(std::isfinite(lo) && std::isfinite(hi)) || !(hi > lo) || hi - lo > 600) return t;
  const int first = static_cast<int>(std::ceil(lo - 1e-9)), last = static_cast<int>(std::floor(hi + 1e-9));
  const int decades = last - first + 1;
  std::vector<std::pair<int, int>> marks;  // mantissa, exponent
  if (decades >= 2) {
    int every = 1;
    for (const int e : {1, 2, 5, 10, 20, 50, 100}) {
      every = e;
      if ((decades - 1) / e <= std::max(1, max_bins)) break;
    }
    const int start = static_cast<int>(std::ceil(first / static_cast<double>(every))) * every;
    for (int k = start; k <= last; k += every) marks.push_back({1, k});
    t.step = every;
  } else {
    // Within a decade or two: 1, 2 and 5 of each decade.
    t.step = std::log10(2.0);
    for (int k = first - 1; k <= last; ++k) {
      for (const int m : {1, 2, 5}) {
        const double v = k + std::log10(static_cast<double>(m));
        if (v < lo - 1e-9 || v > hi + 1e-9) continue;
        marks.push_back({m, k});
      }
    }
  }
  // One style for the whole axis: plain decimals only when every label can be one.
  const bool plain = std::all_of(marks.begin(), marks.end(),
                                 [](const auto& m) { return plain_range(m.first * std::pow(10.0, m.second)); });
  for (const auto& [m, k] : marks) {
    t.values.push_back(k + std::log10(static_cast<double>(m)));
    t.labels.push_back(power_label(m, k, plain));
  }
  return t;
}

std::string tick_label(double value, double step, double max_abs) {
  if (!std::isfinite(value)) return "";
  char buf[64];
  if (!(step > 0) || !std::isfinite(step)) step = std::abs(value) > 0 ? std::abs(value) : 1;
  if (max_abs > 0) {
    const int e = static_cast<int>(std::floor(std::log10(max_abs) + 1e-12));
    if (e >= 5 || e <= -4) {
      if (std::abs(value) < 1e-9 * step) return "0";
      // Each label its own power, the mantissa as many places as the step
      // needs there.
      const int k = static_cast<int>(std::floor(std::log10(std::abs(value)) + 1e-12));
      return scientific(value, places_for(step, k));
    }
  }
  std::snprintf(buf, sizeof buf, "%.*f", places_for(step, 0), value);
  std::string s(buf);
  if (all_zero_digits(s) && s[0] == '-') s.erase(0, 1);  // no "−0.0"
  return with_minus_sign(s);
}

}  // namespace plot
