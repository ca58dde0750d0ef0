#include "contact_grid.hpp"

#include <algorithm>
#include <cmath>

#include "constants.hpp"

namespace physics {

// Why no touching pair is ever missed. Cells are w = min_cell·(1 + CELL_MARGIN)
// wide and a row's cell is floor(x/w). For rows less than min_cell apart in
// x, the exact quotients differ by at most 1 − CELL_MARGIN; rounding moves
// each by at most ~1.2e-16 times the number of cells per side, which MAX_CELLS
// keeps under 2^30 (~1.2e-7 in all), so the cells differ by at most one. Clamping to the
// border cells only brings cells closer. The same holds for y.
void ContactGrid::build(const double* table, int rows, int stride, double width, double height,
                        double min_cell) {
  const double cap = std::min(MAX_CELLS, std::max(MIN_CELLS, CELLS_PER_PARTICLE * rows));
  const auto cells_for = [&](double cell) {  // the box's cells and the empty border
    return (std::max(1.0, std::ceil(width / cell)) + 2) * (std::max(1.0, std::ceil(height / cell)) + 1);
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
  stride_ = ncx_ + 2;

  const auto cells = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(ncy_ + 1);
  bits_.assign(cells / 64 + 1, 0);
  if (head_.size() < cells) head_.resize(cells);
  cell_of_.resize(rows);
  next_.resize(rows);
  xy_.resize(2 * static_cast<std::size_t>(rows));
  // Rows are taken last to first, each pushed onto the front of its cell's
  // list, so that every list runs in ascending row order.
  for (int i = rows - 1; i >= 0; --i) {
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    const int c = cell_at(cell_index(row[0], ncx_), cell_index(row[1], ncy_));
    cell_of_[i] = c;
    xy_[2 * i] = row[0];
    xy_[2 * i + 1] = row[1];
    next_[i] = first(c);
    head_[c] = i;
    bits_[c >> 6] |= std::uint64_t{1} << (c & 63);
  }
}

// Each unordered pair of rows in the same or neighbouring cells is met once:
// from the lower row of a shared cell (the rest of its list), or else from
// the row whose cell has the other to its right or in one of the three cells
// above it. Most rows find all four of those cells empty in the bitmap and
// walk no list at all.
void ContactGrid::pairs_within(double limit_sq, std::vector<std::uint64_t>& pairs) const {
  pairs.clear();
  const int rows = static_cast<int>(cell_of_.size());
  for (int i = 0; i < rows; ++i) {
    const double x = xy_[2 * i], y = xy_[2 * i + 1];
    const auto test = [&](int j) {
      const double dx = xy_[2 * j] - x, dy = xy_[2 * j + 1] - y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < limit_sq && d2 != 0) {
        const auto lo = static_cast<std::uint64_t>(std::min(i, j));
        const auto hi = static_cast<std::uint64_t>(std::max(i, j));
        pairs.push_back(lo << 32 | hi);
      }
    };
    for (int j = next_[i]; j >= 0; j = next_[j]) test(j);  // later rows of its own cell
    const int c = cell_of_[i], up = c + stride_;
    if (occupied(c + 1) | occupied(up - 1) | occupied(up) | occupied(up + 1)) {
      for (const int n : {c + 1, up - 1, up, up + 1}) {
        for (int j = first(n); j >= 0; j = next_[j]) test(j);
      }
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
