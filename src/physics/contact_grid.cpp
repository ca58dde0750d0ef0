#include "contact_grid.hpp"

#include <algorithm>
#include <cmath>

#include "constants.hpp"

namespace physics {

// Why no touching pair is ever missed. Cells are w = min_cell·(1 + CELL_MARGIN)
// wide and a row's cell is floor(x/w). For rows less than min_cell apart in
// x, the exact quotients differ by at most 1 − CELL_MARGIN; rounding moves
// each by at most ~1e-16 times the number of cells per side, which the cap
// below keeps under ~1e7, so the cells differ by at most one. Clamping to the
// border cells only brings cells closer. The same holds for y.
void ContactGrid::build(const double* table, int rows, int stride, double width, double height,
                        double min_cell) {
  const double cap = std::max(MIN_CELLS, CELLS_PER_PARTICLE * rows);
  const auto cells_for = [&](double cell) {
    return std::max(1.0, std::ceil(width / cell)) * std::max(1.0, std::ceil(height / cell));
  };
  double cell = min_cell * (1 + CELL_MARGIN);
  if (!(cells_for(cell) <= cap)) cell = std::max(cell, std::sqrt(width) * std::sqrt(height / cap));
  while (!(cells_for(cell) <= cap) && std::isfinite(cell)) cell *= 1.25;

  inv_cell_ = 1 / cell;
  if (std::isfinite(cell) && inv_cell_ > 0 && std::isfinite(inv_cell_)) {
    ncx_ = static_cast<int>(std::max(1.0, std::ceil(width / cell)));
    ncy_ = static_cast<int>(std::max(1.0, std::ceil(height / cell)));
  } else {  // degenerate sizes: one cell, every row a candidate
    inv_cell_ = 0;
    ncx_ = ncy_ = 1;
  }

  // Counting sort by cell, rows visited in ascending order.
  const int cells = ncx_ * ncy_;
  cell_of_.resize(rows);
  start_.assign(cells + 1, 0);
  for (int i = 0; i < rows; ++i) {
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    const int c = cell_index(row[1], ncy_) * ncx_ + cell_index(row[0], ncx_);
    cell_of_[i] = c;
    ++start_[c + 1];
  }
  for (int c = 0; c < cells; ++c) start_[c + 1] += start_[c];
  next_.assign(start_.begin(), start_.end() - 1);
  order_.resize(rows);
  xs_.resize(rows);
  ys_.resize(rows);
  for (int i = 0; i < rows; ++i) {
    const int k = next_[cell_of_[i]]++;
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    order_[k] = i;
    xs_[k] = row[0];
    ys_[k] = row[1];
  }
}

// Each unordered pair of rows in the same or neighbouring cells is met once:
// from the row stored first, the rest of its own cell and the cell to its
// right form one run of the sorted arrays (A), and the three cells above it
// another (B). A neighbour below or to the left finds this row in its own
// runs instead.
void ContactGrid::pairs_within(double limit_sq, std::vector<std::uint64_t>& pairs) const {
  pairs.clear();
  const auto test_run = [&](int k, int from, int to) {
    const double x = xs_[k], y = ys_[k];
    for (int b = from; b < to; ++b) {
      const double dx = xs_[b] - x, dy = ys_[b] - y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < limit_sq && d2 != 0) {
        const auto i = static_cast<std::uint64_t>(std::min(order_[k], order_[b]));
        const auto j = static_cast<std::uint64_t>(std::max(order_[k], order_[b]));
        pairs.push_back(i << 32 | j);
      }
    }
  };
  const int rows = static_cast<int>(order_.size());
  for (int k = 0; k < rows; ++k) {
    const int c = cell_of_[order_[k]];
    const int cx = c % ncx_;
    const int end_a = start_[cx + 1 < ncx_ ? c + 2 : c + 1];
    test_run(k, k + 1, end_a);
    if (c + ncx_ < ncx_ * ncy_) {
      const int above = c + ncx_;
      test_run(k, start_[cx > 0 ? above - 1 : above], start_[cx + 1 < ncx_ ? above + 2 : above + 1]);
    }
  }
  std::sort(pairs.begin(), pairs.end());
}

// floor(v / cell) clamped to [0, n − 1], decided in reals before the cast so
// that NaN and infinities never reach it. Past the clamps f lies in [1, n − 1),
// where the cast's truncation is the floor (and much cheaper than floor()).
int ContactGrid::cell_index(double v, int n) const {
  const double f = v * inv_cell_;
  if (!(f >= 1)) return 0;
  if (f >= n - 1) return n - 1;
  return static_cast<int>(f);
}

// Cells [lo, hi] covering [q − reach, q + reach]; false when none does. The
// reach is widened by CELL_MARGIN and by the rounding of q − reach near a
// large q, so a row that passes the exact test always lies inside.
bool ContactGrid::span(double q, double reach, int n, int& lo, int& hi) const {
  if (inv_cell_ == 0) {
    lo = hi = 0;
    return true;
  }
  const double r = reach * (1 + CELL_MARGIN) + 1e-15 * std::abs(q);
  const double a = std::floor((q - r) * inv_cell_);
  const double b = std::floor((q + r) * inv_cell_);
  if (!(a <= b) || b < 0 || a > n - 1) return false;  // NaN, or wholly outside
  lo = a > 0 ? static_cast<int>(a) : 0;
  hi = b < n - 1 ? static_cast<int>(b) : n - 1;
  return true;
}

}  // namespace physics
