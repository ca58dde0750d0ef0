// Uniform grid (cell list) over the box, for finding gas contacts in linear
// time. It only proposes candidates; every caller applies the exact contact
// test itself, so a candidate too many costs time, never correctness. What it
// must never do is miss a row within reach, and the widening CELL_MARGIN plus
// the reach slack below make sure it does not (see contact_grid.cpp).
//
// Rows are bucketed by a counting sort, so each cell lists its rows in
// ascending row order, and their positions are copied in that order so that
// the pair search reads them contiguously. Buffers are kept between builds: after the first step
// a build allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace physics {

class ContactGrid {
 public:
  // Buckets the first `rows` rows of a row-major table whose rows start with
  // (x, y). Cells are at least `min_cell` wide; positions are expected in
  // [0, width] × [0, height] (anything else, NaN included, goes to a border
  // cell, which keeps every cast of a real to a cell index defined).
  void build(const double* table, int rows, int stride, double width, double height,
             double min_cell);

  // Every pair of rows i < j at squared distance d² = (xj − xi)² + (yj − yi)²
  // with d² < limit_sq and d² ≠ 0, as (i << 32 | j), sorted by i, then j.
  // limit_sq must not exceed min_cell² of the last build. d² is the same
  // whichever row comes first ((−a)² = a² and x − y = −(y − x) exactly), so
  // the grid may meet a pair from either side.
  void pairs_within(double limit_sq, std::vector<std::uint64_t>& pairs) const;

  // Calls f(j) for every row j whose cell meets the square of half-side
  // `reach` around (qx, qy): every row within `reach` of it, and a few more.
  // Nothing for a NaN point or reach.
  template <class F>
  void for_each_within(double qx, double qy, double reach, F&& f) const {
    int x0, x1, y0, y1;
    if (!span(qx, reach, ncx_, x0, x1) || !span(qy, reach, ncy_, y0, y1)) return;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const int cell = y * ncx_ + x;
        for (int k = start_[cell], end = start_[cell + 1]; k < end; ++k) f(order_[k]);
      }
    }
  }

  int columns() const { return ncx_; }
  int rows() const { return ncy_; }

 private:
  int cell_index(double v, int n) const;
  bool span(double q, double reach, int n, int& lo, int& hi) const;

  double inv_cell_ = 0;  // 1 / cell width; 0 means "one cell holds everything"
  int ncx_ = 1, ncy_ = 1;
  std::vector<int> cell_of_;  // cell of each row
  std::vector<int> start_;    // rows of cell c are rows_[start_[c] .. start_[c+1])
  std::vector<int> order_;    // row numbers, by cell, ascending within a cell
  std::vector<double> xs_, ys_;  // positions in the same order, for contiguous scans
  std::vector<int> next_;     // fill cursor per cell, used while building
};

}  // namespace physics
