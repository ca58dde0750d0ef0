/*
 * Finds value ranges of a series in two ways: finite_range scans the chunks once and stores the
 * result in the cache that copies share, while extremes maps element indices to ring slots,
 * queries the owner's index and maps the answer back. Without an index, extremes returns nothing
 * and prefetching does nothing.
 */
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
    // A chunk {1, inf, 3} gives chi = inf, which would hide the finite maximum; the rescan yields
    // 1 and 3.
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

std::size_t Series::ring_slot(std::size_t i) const {
  const std::size_t cap = ring_.index->capacity();
  // One subtraction is enough to wrap, as head and i are both below cap: cap 100, head 70 and i 40
  // give slot 10.
  return ring_.head + i < cap ? ring_.head + i : ring_.head + i - cap;
}

std::optional<Extremes> Series::extremes(std::size_t begin, std::size_t end) const {
  if (ring_.index == nullptr) return std::nullopt;
  const std::size_t cap = ring_.index->capacity();
  const std::size_t head = ring_.head;
  const std::size_t p = ring_slot(begin);
  const std::size_t n = end - begin;
  auto to_element = [&](std::size_t slot) { return slot >= head ? slot - head : slot + cap - head; };
  Extremes e = ring_.index->of(ring_.data, p, std::min(p + n, cap));
  // Strictly greater, since the index needs a non-empty run: with cap 100, p 90 and n 10 nothing
  // wraps.
  if (p + n > cap) {
    // The run wraps: the part from slot 0 comes later.
    const Extremes w = ring_.index->of(ring_.data, 0, p + n - cap);
    e.take_later(w.lo, w.lo_i, w.hi, w.hi_i);
  }
  e.lo_i = to_element(e.lo_i);
  e.hi_i = to_element(e.hi_i);
  return e;
}

void Series::prefetch_extremes(std::size_t begin, std::size_t end, bool values) const {
  if (ring_.index == nullptr) return;
  const std::size_t p = ring_slot(begin);
  ring_.index->prefetch(ring_.data, p, std::min(p + (end - begin), ring_.index->capacity()), values);
}

}  // namespace plot
