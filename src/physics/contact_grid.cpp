#include "physics/contact_grid.hpp"

#include <algorithm>
#include <cmath>

#include "physics/constants.hpp"
#include "two_within.hpp"

namespace physics {

namespace {

// Candidates tested together in pairs_within where the cells hold at least
// CROWDED rows on average (two at a time, see two_within.hpp); the sorted
// rows carry CHUNK rows of padding after the last. (2000 rows at speed
// 50000 in the default box, their longest paths searched apart: 0.44 rows
// a cell, and a chunk of 2 was faster than one of 4; at speed 500: 0.25,
// and the plain loop is faster.)
constexpr int CHUNK = 2;
constexpr double CROWDED = 0.4;

// A pair of rows as the finders hand it on: (lower << 32 | higher).
std::uint64_t pair_key(int a, int b) {
  const auto i = static_cast<std::uint64_t>(a), j = static_cast<std::uint64_t>(b);
  return i < j ? i << 32 | j : j << 32 | i;
}

}  // namespace

// Why no touching pair is ever missed. Cells are w ≥ min_cell·(1 + CELL_MARGIN)
// wide and a row's cell is floor(x/w). For rows less than min_cell apart in
// x, the exact quotients differ by at most 1 − CELL_MARGIN; rounding moves
// each by at most ~1.2e-16 times the number of cells per side, which MAX_CELLS
// keeps under 2^30 (~1.2e-7 in all), so the cells differ by at most one.
// Clamping to the border cells only brings cells closer. The same holds for y.
void ContactGrid::build(const double* table, int rows, int stride, double width, double height, double min_cell,
                        const double* reach, double base) {
  const double cap = std::min(MAX_CELLS, std::max(MIN_CELLS, CELLS_PER_PARTICLE * rows));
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
  // How far apart two points may be for the argument above, less a margin
  // for the roundings of keep()'s test.
  usable_ = inv_cell_ == 0 ? INFINITY : cell / (1 + CELL_MARGIN) * (1 - 1e-9);
  drift_ = 0;
  moved_ = 0;
  base_ = base;
  wide_reach_ = (usable_ - base) / 2;
  wide_.clear();
  width_ = width;
  height_ = height;
  stride_ = ncx_ + 1;
  // The box's cells, the empty column after each grid row and the empty
  // grid row above them.
  const auto cells = static_cast<std::size_t>(stride_) * static_cast<std::size_t>(ncy_ + 1);
  clear_placed();
  if (placed_.size() < cells) placed_.resize(cells);
  start_.assign(cells + 2, 0);
  cell_of_.resize(rows);
  order_.resize(rows);
  cell_.resize(rows);
  x_.resize(rows + CHUNK);
  y_.resize(rows + CHUNK);
  reach_.assign(rows + CHUNK, 0);
  bucketed_.resize(2 * static_cast<std::size_t>(rows));
  std::fill(x_.begin() + rows, x_.end(), 0.0);
  std::fill(y_.begin() + rows, y_.end(), 0.0);
  // Count (cell c's rows into start_[c + 2]), sum (start_[c + 1] is then
  // where cell c begins), place (which moves start_[c + 1] on to where c
  // ends, the next cell's start): rows keep their ascending order within a
  // cell.
  // Locals, so that no member is loaded again after each store (which the
  // compiler must otherwise assume may alias it).
  int* const start = start_.data();
  int* const cell_of = cell_of_.data();
  int* const order = order_.data();
  int* const cell_at = cell_.data();
  double* const xs = x_.data();
  double* const ys = y_.data();
  double* const rs = reach_.data();
  double* const at = bucketed_.data();
  const int up = stride_;
  const double wide = wide_reach_;
  for (int i = 0; i < rows; ++i) {
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    const int c = cell_index(row[1], ncy_) * up + cell_index(row[0], ncx_);
    cell_of[i] = c;
    ++start[c + 2];
  }
  for (std::size_t c = 2; c <= cells + 1; ++c) start[c] += start[c - 1];
  for (int i = 0; i < rows; ++i) {
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    const int c = cell_of[i];
    const int k = start[c + 1]++;
    order[k] = i;
    cell_at[k] = c;
    xs[k] = at[2 * k] = row[0];
    ys[k] = at[2 * k + 1] = row[1];
    rs[k] = reach[i];
    if (reach[i] > wide) {
      wide_.push_back(Wide{k, row[0], row[1], reach[i]});
      xs[k] = NAN;
    }
  }
}

// Rows that lie at most d from where they were bucketed, and whose pairs
// are wanted within min_cell, were bucketed at points less than
// min_cell + 2d apart: within usable_, the argument above holds for them.
bool ContactGrid::keep(const double* table, int rows, int stride, double width, double height, double min_cell,
                       const double* reach, double base, double moved) {
  if (rows <= 0 || rows != static_cast<int>(order_.size()) || width != width_ || height != height_) return false;
  const double allowed = (usable_ - min_cell) / 2;
  if (!(drift_ + std::max(moved, moved_) <= allowed)) return false;
  const int* const order = order_.data();
  const double* const at = bucketed_.data();
  double* const xs = x_.data();
  double* const ys = y_.data();
  double* const rs = reach_.data();
  double drift = 0;
  for (int k = 0; k < rows; ++k) {
    const int i = order[k];
    const double* row = table + static_cast<std::ptrdiff_t>(i) * stride;
    const double x = row[0], y = row[1];
    const double dx = std::abs(x - at[2 * k]), dy = std::abs(y - at[2 * k + 1]);
    const double d = dx > dy ? dx : dy;
    if (!(d <= allowed)) return false;  // too far, or NaN
    drift = d > drift ? d : drift;
    xs[k] = x;
    ys[k] = y;
    rs[k] = reach[i];
  }
  moved_ = drift - drift_;
  drift_ = drift;
  base_ = base;
  wide_reach_ = INFINITY;  // every reach within min_cell
  wide_.clear();
  clear_placed();
  return true;
}

// Each unordered pair of rows in the same or neighbouring cells is met once:
// from the earlier row of a shared cell, or else from the row whose cell has
// the other to its right or in one of the three cells above it. The later
// rows of a cell and the cell to its right are one range of the sorted rows;
// the three cells above are another. The two ranges are walked as one loop.
//
// The branches that depend on the data cost most here, as mispredictions.
// Where cells are crowded (a fast gas, whose cells are wide) a row has a few
// candidates, a varying number, and the loop's end would be mispredicted
// nearly every row: there the candidates go CHUNK at a time, the last
// chunk's spare ones masked off (they read real rows, or the padding after
// the last), so that most rows take one chunk; and every candidate is
// written out, only a hit advancing the count, so that the test is no
// branch either. Where cells are sparse, most rows have no candidate and
// the plain loop predicts well.
void ContactGrid::pairs_within(std::vector<std::uint64_t>& pairs) const {
  const int rows = static_cast<int>(order_.size());
  const double per_cell = static_cast<double>(rows) / (static_cast<double>(ncx_) * static_cast<double>(ncy_));
  const std::size_t n = per_cell >= CROWDED ? candidates<CHUNK>() : candidates<1>();
  // Sorted positions back to rows, each pair as (lower << 32 | higher).
  const int* const order = order_.data();
  pairs.resize(n);
  for (std::size_t h = 0; h < n; ++h) {
    const std::uint64_t p = scratch_[h];
    pairs[h] = pair_key(order[p >> 32], order[p & 0xffffffffu]);
  }
  if (!wide_.empty()) wide_pairs(pairs);
}

// The pairs of the rows searched apart, added to `pairs`: against every
// other row in the square that holds the rows within its reach and
// wide_reach_ (the other rows searched apart have x_ NaN there), and
// against each other.
void ContactGrid::wide_pairs(std::vector<std::uint64_t>& pairs) const {
  const int* const order = order_.data();
  const auto add = [&](int a, int b) { pairs.push_back(pair_key(order[a], order[b])); };
  for (std::size_t u = 0; u < wide_.size(); ++u) {
    const Wide& w = wide_[u];
    const double ra = base_ + w.reach;
    int x0, x1, y0, y1;
    const double square = ra + wide_reach_ + drift_;
    if (span(w.x, square, ncx_, x0, x1) && span(w.y, square, ncy_, y0, y1)) {
      for (int y = y0; y <= y1; ++y) {
        const int end = start_[y * stride_ + x1 + 1];
        for (int k = start_[y * stride_ + x0]; k < end; ++k) {
          const double dx = x_[k] - w.x, dy = y_[k] - w.y, limit = ra + reach_[k];
          if (dx * dx + dy * dy < limit * limit) add(w.k, k);
        }
      }
    }
    for (std::size_t v = u + 1; v < wide_.size(); ++v) {
      const double dx = wide_[v].x - w.x, dy = wide_[v].y - w.y, limit = ra + wide_[v].reach;
      if (dx * dx + dy * dy < limit * limit) add(w.k, wide_[v].k);
    }
  }
}

// The candidates that hit, as sorted positions (a << 32 | b), into scratch_;
// returns how many. The scratch buffer only grows: after the first step
// nothing is allocated.
template <int Chunk>
std::size_t ContactGrid::candidates() const {
  const int rows = static_cast<int>(order_.size());
  // Locals, so that nothing is loaded again from the members after a store
  // into the output (which the compiler must otherwise assume may alias).
  const int* const cell = cell_.data();
  const int* const start = start_.data();
  const double* const xs = x_.data();
  const double* const ys = y_.data();
  const double* const reach = reach_.data();
  const int up = stride_;
  std::size_t n = 0;
  if (scratch_.size() < 64) scratch_.resize(64);
  std::uint64_t* out = scratch_.data();
  for (int a = 0; a < rows; ++a) {
    // The empty border: every cell has a right neighbour and three above.
    const int c = cell[a];
    const int right_end = start[c + 2];
    const int above_begin = start[c + up - 1], above_end = start[c + up + 2];
    const int first = right_end - a - 1, count = first + above_end - above_begin;
    const int jump = above_begin - right_end;  // from the first range's end to the second's start
    if (scratch_.size() < n + static_cast<std::size_t>(count) + Chunk) {
      scratch_.resize(2 * (n + static_cast<std::size_t>(count) + Chunk));
      out = scratch_.data();
    }
    const double px = xs[a], py = ys[a], ra = base_ + reach[a];
    const auto high = static_cast<std::uint64_t>(a) << 32;
    if constexpr (Chunk == 1) {
      // Sparse cells: hits are rare, and a branch on them predicts well.
      for (int k = 0; k < count; ++k) {
        const int b = a + 1 + k + (k < first ? 0 : jump);
        const double dx = xs[b] - px, dy = ys[b] - py, limit = ra + reach[b];
        if (dx * dx + dy * dy < limit * limit) out[n++] = high | static_cast<std::uint32_t>(b);
      }
    } else {
      // Candidates k and k + 1; the ones past the last are masked off.
      const auto two = [&](int k) {
        const int b0 = a + 1 + k + (k < first ? 0 : jump), b1 = a + 2 + k + (k + 1 < first ? 0 : jump);
        const unsigned hit =
            simd::two_within(xs, ys, reach, b0, b1, px, py, ra) & ((k < count ? 1u : 0u) | (k + 1 < count ? 2u : 0u));
        out[n] = high | static_cast<std::uint32_t>(b0);
        n += hit & 1;
        out[n] = high | static_cast<std::uint32_t>(b1);
        n += hit >> 1;
      };
      static_assert(Chunk == 2 || Chunk == 4);
      for (int k0 = 0;; k0 += Chunk) {
        two(k0);
        if constexpr (Chunk == 4) two(k0 + 2);
        if (k0 + Chunk >= count) break;
      }
    }
  }
  return n;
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

// Cells [lo, hi] covering [q − reach, q + reach], clamped to the box's cells
// as the rows are; false only for NaN. The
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
  if (!(a <= b)) return false;  // NaN
  lo = a <= 0 ? 0 : a >= n - 1 ? n - 1 : static_cast<int>(a);
  hi = b <= 0 ? 0 : b >= n - 1 ? n - 1 : static_cast<int>(b);
  return true;
}

}  // namespace physics
