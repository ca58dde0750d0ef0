#include "series.hpp"

#include "minmax.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <limits>

namespace plot {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

std::pair<double, double> finite_range(const Series& s) {
  if (s.cache_->range) return *s.cache_->range;
  double lo = kInf, hi = -kInf;
  for (const auto& chunk : s.chunks()) {
    double clo = kInf, chi = -kInf;
    detail::minmax_run(chunk.data(), chunk.size(), clo, chi);
    if (clo == -kInf || chi == kInf) {  // an infinity: take the finite values one by one
      clo = kInf, chi = -kInf;
      for (double v : chunk) {
        if (!std::isfinite(v)) continue;
        clo = std::min(clo, v), chi = std::max(chi, v);
      }
    }
    lo = std::min(lo, clo), hi = std::max(hi, chi);
  }
  s.cache_->range = std::pair{lo, hi};
  return {lo, hi};
}

}  // namespace plot
