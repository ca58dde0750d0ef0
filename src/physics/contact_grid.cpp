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
  rows_.resize(rows);
  for (int i = 0; i < rows; ++i) rows_[next_[cell_of_[i]]++] = i;
}

// floor(v / cell) clamped to [0, n − 1], decided in reals before the cast so
// that NaN and infinities never reach it.
int ContactGrid::cell_index(double v, int n) const {
  const double f = std::floor(v * inv_cell_);
  if (!(f > 0)) return 0;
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
