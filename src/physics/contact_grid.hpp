// Uniform grid (cell list) over the box, for finding gas contacts in linear
// time. It only proposes candidates; every caller applies the exact contact
// test itself, so a candidate too many costs time, never correctness. What it
// must never do is miss a row within reach, and the widening CELL_MARGIN plus
// the reach slack below make sure it does not (see contact_grid.cpp).
//
// The rows are sorted by cell (a counting sort), so that a cell's rows — and
// the rows of a run of neighbouring cells in one grid row — lie side by side
// in memory: a search walks a few short, contiguous ranges, with no lists to
// chase. Cells are at least the contact distance wide and about as many as
// the rows. The cells are laid out row by row with one empty column after
// each grid row and one empty grid row above the last, so that a cell's
// neighbours to the right and above always exist (a search tests no
// border). Buffers are kept between builds: after the first step a build
// allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace physics {

class ContactGrid {
 public:
  // Buckets the first `rows` rows of a row-major table whose rows start with
  // (x, y), with a reach per row, for pairs within `base` and their reaches
  // (see pairs_within). Cells are at least `min_cell` wide; positions are
  // expected in [0, width] × [0, height] (anything else, NaN included, goes
  // to a border cell, which keeps every cast of a real to a cell index
  // defined). A row whose reach the cells cannot hold (base + 2·reach
  // wider than a cell) is searched apart, by the square around it.
  void build(const double* table, int rows, int stride, double width, double height, double min_cell,
             const double* reach, double base);

  // The last build's cells for the rows' new points, where they still serve:
  // the same rows and box, and every row within a distance d of the point it
  // was bucketed at such that min_cell + 2d stays within a cell. The rows'
  // points and reaches are taken anew; the rows stay in their cells. Returns
  // false, leaving the grid to be built, where they do not serve (or where
  // `moved`, a guess at how far a row moved since the last call, says that
  // they are unlikely to: it only decides what is tried first).
  // min_cell must be at least base + 2·max(reach).
  bool keep(const double* table, int rows, int stride, double width, double height, double min_cell,
            const double* reach, double base, double moved);

  // Every pair of rows i < j whose points lie closer than
  // base + reach[i] + reach[j], as (i << 32 | j), in no particular order,
  // base as given to the last build or keep.
  void pairs_within(std::vector<std::uint64_t>& pairs) const;

  // Calls f(j) for every row j whose cell meets the square of half-side
  // `reach` around (qx, qy): every row within `reach` of it, and a few more,
  // in no particular order. Nothing for a NaN point or reach. Rows outside
  // the box lie in its border cells, so a square beyond the box still
  // visits the border cells nearest it.
  // Rows placed anew with place() are visited at their new points too (and
  // still at their old ones). A kept grid widens the square by as far as
  // any row has moved from the point it was bucketed at.
  template <class F>
  void for_each_within(double qx, double qy, double reach, F&& f) const {
    int x0, x1, y0, y1;
    const double wide = reach + drift_;
    if (!span(qx, wide, ncx_, x0, x1) || !span(qy, wide, ncy_, y0, y1)) return;
    for (int y = y0; y <= y1; ++y) {
      const int end = start_[y * stride_ + x1 + 1];
      for (int k = start_[y * stride_ + x0]; k < end; ++k) f(order_[k]);
    }
    if (placed_cells_.empty()) return;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        for (const int j : placed_[static_cast<std::size_t>(y * stride_ + x)]) f(j);
      }
    }
  }

  // Row `row` is (also) at (x, y) from now on, until the next build: for
  // rows whose point moves after the build. Cheap; keeps its storage.
  void place(int row, double x, double y) {
    const auto c = static_cast<std::size_t>(cell_index(y, ncy_) * stride_ + cell_index(x, ncx_));
    if (placed_[c].empty()) placed_cells_.push_back(static_cast<int>(c));
    placed_[c].push_back(row);
  }

  int columns() const { return ncx_; }
  int rows() const { return ncy_; }

 private:
  template <int Chunk>
  std::size_t candidates() const;
  void wide_pairs(std::vector<std::uint64_t>& pairs) const;
  int cell_index(double v, int n) const;
  bool span(double q, double reach, int n, int& lo, int& hi) const;

  double inv_cell_ = 0;            // 1 / cell width; 0 means "one cell holds everything"
  double usable_ = 0;              // the farthest apart two points may be for a cell and its neighbours to hold them
  double drift_ = 0;               // how far any row lies at most from the point it was bucketed at
  double moved_ = 0;               // how much drift_ grew at the last keep
  double width_ = 0, height_ = 0;  // the box of the last build
  int ncx_ = 1, ncy_ = 1;          // cells of the box
  int stride_ = 2;                 // ncx_ + 1: cell (x, y) is y * stride_ + x
  std::vector<int> start_;         // the rows of cell c are sorted positions [start_[c], start_[c + 1])
  std::vector<int> cell_of_;       // cell of each row
  std::vector<int> order_;         // row at each sorted position
  std::vector<int> cell_;          // cell at each sorted position
  std::vector<double> x_, y_, reach_;  // by sorted position
  double base_ = 0;
  struct Wide {
    int k;  // its sorted position
    double x, y, reach;
  };
  std::vector<Wide> wide_;                      // rows searched apart: their x_ is NaN, which no test passes
  double wide_reach_ = 0;                       // the reach of the widest row that is not searched apart, or more
  std::vector<double> bucketed_;                // (x, y) by sorted position, as the last build bucketed it
  mutable std::vector<std::uint64_t> scratch_;  // pairs_within's candidates, by sorted position
  std::vector<std::vector<int>> placed_;        // rows placed since the build, by cell
  std::vector<int> placed_cells_;               // cells whose placed_ is not empty
  void clear_placed() {
    for (const int c : placed_cells_) placed_[static_cast<std::size_t>(c)].clear();
    placed_cells_.clear();
  }
};

}  // namespace physics
