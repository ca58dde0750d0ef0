// Uniform grid (cell list) over the box, for finding gas contacts in linear
// time. It only proposes candidates; every caller applies the exact contact
// test itself, so a candidate too many costs time, never correctness. What it
// must never do is miss a row within reach, and the widening CELL_MARGIN plus
// the reach slack below make sure it does not (see contact_grid.cpp).
//
// The gas is thin (a few per cent of the cells hold a row), so the grid is
// made of cells barely wider than the contact distance, and the search asks
// first whether a neighbouring cell holds anything at all: one bit per cell,
// a bitmap small enough to stay in the first-level cache. Only an occupied
// cell is walked, through a list of its rows (head_ of the cell, then next_
// of each row, in ascending row order). Nothing per cell is cleared or summed
// but the bitmap, so the cells may be many. Around the cells of the box lie
// one empty column on either side and one empty row on top, so that the
// neighbours of any cell exist and need no test at the borders. Buffers are
// kept between builds: after the first step a build allocates nothing.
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
  // `reach` around (qx, qy): every row within `reach` of it, and a few more,
  // in no particular order. Nothing for a NaN point or reach.
  template <class F>
  void for_each_within(double qx, double qy, double reach, F&& f) const {
    int x0, x1, y0, y1;
    if (!span(qx, reach, ncx_, x0, x1) || !span(qy, reach, ncy_, y0, y1)) return;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        for (int j = first(cell_at(x, y)); j >= 0; j = next_[j]) f(j);
      }
    }
  }

  int columns() const { return ncx_; }
  int rows() const { return ncy_; }

 private:
  int cell_index(double v, int n) const;
  bool span(double q, double reach, int n, int& lo, int& hi) const;
  // Cell (x, y) of the box, 0 ≤ x < ncx_, 0 ≤ y < ncy_, in the padded layout.
  int cell_at(int x, int y) const { return y * stride_ + x + 1; }
  bool occupied(int cell) const { return (bits_[cell >> 6] >> (cell & 63)) & 1; }
  int first(int cell) const { return occupied(cell) ? head_[cell] : -1; }

  double inv_cell_ = 0;  // 1 / cell width; 0 means "one cell holds everything"
  int ncx_ = 1, ncy_ = 1;
  int stride_ = 3;                   // cells per grid row: ncx_ and the two empty columns
  std::vector<std::uint64_t> bits_;  // bit c set: cell c holds a row
  std::vector<int> head_;            // first (lowest) row of an occupied cell; stale elsewhere
  std::vector<int> next_;            // next row of the same cell, or −1
  std::vector<int> cell_of_;         // cell of each row
  std::vector<double> xy_;           // (x, y) of each row, copied together
};

}  // namespace physics
