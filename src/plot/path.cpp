#include "plot/path.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace plot {

Path::Path(std::vector<Point> vertices, std::vector<Code> codes)
    : vertices_(std::move(vertices)), codes_(std::move(codes)) {
  if (!codes_.empty() && codes_.size() != vertices_.size())
    throw std::invalid_argument("a path needs one code per vertex");
}

Path Path::polyline(Series x, Series y) {
  if (x.size() != y.size()) throw std::invalid_argument("x and y of a line differ in length");
  Path p;
  p.xs_ = std::move(x);
  p.ys_ = std::move(y);
  p.viewed_ = true;
  return p;
}

Path Path::rectangle(const Bbox& b) {
  return Path({{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}},
              {Code::MOVETO, Code::LINETO, Code::LINETO, Code::LINETO, Code::CLOSEPOLY});
}

Path Path::rectangle_outline(const Bbox& b) {
  return Path({{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}, {b.x0, b.y0}});
}

Point Path::vertex(std::size_t i) const { return viewed_ ? Point{xs_[i], ys_[i]} : vertices_[i]; }

Code Path::code(std::size_t i) const {
  if (!codes_.empty()) return codes_[i];
  return i == 0 ? Code::MOVETO : Code::LINETO;
}

bool Path::should_simplify() const {
  if (size() <= SIMPLIFY_THRESHOLD) return false;
  for (Code c : codes_)
    if (c != Code::MOVETO && c != Code::LINETO) return false;
  return true;
}

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The pixel column of x: floor(x) as an integer. Beyond ±2^52 pixels every
// x is far off any surface; those share the two outermost columns.
inline std::int64_t column_of(double x) {
  constexpr double kFar = 4503599627370496.0;  // 2^52
  x = x < -kFar ? -kFar : (x > kFar ? kFar : x);
  const auto c = static_cast<std::int64_t>(x);
  return c - (static_cast<double>(c) > x);  // truncation rounds negatives up
}

// The bounds [lo, hi) in data units of the pixel column of x under
// x ↦ a·x + e.
inline std::pair<double, double> column_bounds(double x, double a, double e) {
  const auto col = static_cast<double>(column_of(a * x + e));
  return {(col - e) / a, (col + 1 - e) / a};
}

// Folds one lane's extremes (value and index, −1: none) into the running
// ones: a smaller minimum wins, an equal one only from an earlier index, so
// the first occurrence is kept whatever the number of lanes.
inline void merge_lane(double vlo, double vlok, double vhi, double vhik, double& lo, double& lo_k, double& hi,
                       double& hi_k) {
  if (vlo < lo || (vlo == lo && vlok >= 0 && (lo_k < 0 || vlok < lo_k))) lo = vlo, lo_k = vlok;
  if (vhi > hi || (vhi == hi && vhik >= 0 && (hi_k < 0 || vhik < hi_k))) hi = vhi, hi_k = vhik;
}

#if defined(__GNUC__)
// L = 2 or 4 points a step (the lanes of vd): the column test, the finite test and the
// running extremes with their indices, all lane-wise. Strict compares keep
// the first occurrence within a lane; the lanes are merged at the end.
// Returns how many leading points passed; lo, hi and their indices are
// updated. Always inlined, so each caller's instruction set decides the
// code.
typedef double v2d __attribute__((vector_size(16)));
typedef long long v2l __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef long long v4l __attribute__((vector_size(32)));

// Without WithX only y is read: its run of finite values.
template <class vd, class vl, bool WithX = true>
__attribute__((always_inline)) inline std::size_t scan_lanes(const double* x, const double* y, std::size_t count,
                                                             double x0, double x1, double& lo, double& hi, double& lo_k,
                                                             double& hi_k) {
  constexpr int L = sizeof(vd) / sizeof(double);
  vd vx0, vx1, step, vlo, vhi, vlok, vhik, idx;
  for (int j = 0; j < L; ++j) {
    vx0[j] = x0, vx1[j] = x1, step[j] = L, vlo[j] = lo, vhi[j] = hi, vlok[j] = -1, vhik[j] = -1, idx[j] = j;
  }
  std::size_t k = 0;
  for (; k + L <= count; k += L, idx += step) {
    vd ya;
    std::memcpy(&ya, y + k, sizeof ya);
    vl ok = ya - ya == 0;
    if constexpr (WithX) {
      vd xa;
      std::memcpy(&xa, x + k, sizeof xa);
      ok &= (xa >= vx0) & (xa < vx1);
    }
    long long all = -1;
    for (int j = 0; j < L; ++j) all &= ok[j];
    if (all == 0) break;
    const vl mlo = ya<vlo, mhi = ya> vhi;
    vlo = mlo ? ya : vlo;
    vlok = mlo ? idx : vlok;
    vhi = mhi ? ya : vhi;
    vhik = mhi ? idx : vhik;
  }
  for (int j = 0; j < L; ++j) merge_lane(vlo[j], vlok[j], vhi[j], vhik[j], lo, lo_k, hi, hi_k);
  return k;
}

// The number of leading x in [x0, x1).
template <class vd, class vl>
__attribute__((always_inline)) inline std::size_t count_lanes(const double* x, std::size_t count, double x0,
                                                              double x1) {
  constexpr int L = sizeof(vd) / sizeof(double);
  vd vx0, vx1;
  for (int j = 0; j < L; ++j) vx0[j] = x0, vx1[j] = x1;
  std::size_t k = 0;
  for (; k + L <= count; k += L) {
    vd xa;
    std::memcpy(&xa, x + k, sizeof xa);
    const vl ok = (xa >= vx0) & (xa < vx1);
    long long all = -1;
    for (int j = 0; j < L; ++j) all &= ok[j];
    if (all == 0) break;
  }
  return k;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Four points a step on processors with AVX2, chosen at run time (the build
// itself targets any x86-64).
template <bool WithX>
__attribute__((target("avx2"))) std::size_t scan_four(const double* x, const double* y, std::size_t count, double x0,
                                                      double x1, double& lo, double& hi, double& lo_k, double& hi_k) {
  return scan_lanes<v4d, v4l, WithX>(x, y, count, x0, x1, lo, hi, lo_k, hi_k);
}

__attribute__((target("avx2"))) std::size_t count_four(const double* x, std::size_t count, double x0, double x1) {
  return count_lanes<v4d, v4l>(x, count, x0, x1);
}

bool two_lanes_only = false;  // tests: see detail::use_two_lanes_only

inline bool wide_lanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !two_lanes_only;
}
#endif

// Folds the leading points of y[0, count) into the running extremes lo and
// hi while y is finite and, WithX, x lies in [x0, x1). Strict compares keep
// the first occurrence; lo_k and hi_k become the index (in this call) of a
// new extreme, and stay −1 when there is none. Returns how many points.
template <bool WithX>
std::size_t scan_extremes(const double* x, const double* y, std::size_t count, double x0, double x1, double& lo,
                          double& hi, double& lo_k, double& hi_k) {
  std::size_t k = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  if (wide_lanes()) {
    k = scan_four<WithX>(x, y, count, x0, x1, lo, hi, lo_k, hi_k);
  } else
#endif
  {
#if defined(__GNUC__)
    k = scan_lanes<v2d, v2l, WithX>(x, y, count, x0, x1, lo, hi, lo_k, hi_k);
#endif
  }
  for (; k < count; ++k) {
    const double yv = y[k];
    if (!(yv - yv == 0)) break;  // NaN and ±inf
    if constexpr (WithX) {
      if (!(x[k] >= x0 && x[k] < x1)) break;
    }
    if (yv < lo) lo = yv, lo_k = static_cast<double>(k);
    if (yv > hi) hi = yv, hi_k = static_cast<double>(k);
  }
  return k;
}

// The number of leading x of x[0, count) in [x0, x1).
std::size_t count_in_column(const double* x, std::size_t count, double x0, double x1) {
  std::size_t k = 0;
#if defined(__GNUC__) && defined(__x86_64__)
  if (wide_lanes()) {
    k = count_four(x, count, x0, x1);
  } else
#endif
  {
#if defined(__GNUC__)
    k = count_lanes<v2d, v2l>(x, count, x0, x1);
#endif
  }
  while (k < count && x[k] >= x0 && x[k] < x1) ++k;
  return k;
}

// The number of leading x of the non-decreasing x[0, count) below x1,
// searched from `hint`, the likely answer (the length of the column
// before): a gallop from there either way, then bisection. Columns of a
// steady time axis hold the same number of points give or take one, so
// the search reads one or two places instead of bisecting the whole run.
std::size_t count_below(const double* x, std::size_t count, double x1, std::size_t hint) {
  hint = std::min(hint, count);
  if (hint > 0 && !(x[hint - 1] < x1)) {
    // The answer is at most hint − 1, where x[hi] ≥ x1.
    std::size_t hi = hint - 1, step = 1;
    while (step <= hi && !(x[hi - step] < x1)) hi -= step, step *= 2;
    const std::size_t lo = step <= hi ? hi - step + 1 : 0;
    return static_cast<std::size_t>(std::lower_bound(x + lo, x + hi, x1) - x);
  }
  // Every x before `lo` is below x1.
  std::size_t lo = hint, step = 1;
  while (lo + step <= count && x[lo + step - 1] < x1) lo += step, step *= 2;
  const std::size_t hi = std::min(count, lo + step);
  return static_cast<std::size_t>(std::lower_bound(x + lo, x + hi, x1) - x);
}

// Collects polyline points column by column (see Path::cleaned). A group is
// the run of consecutive points whose x falls in one pixel column; when the
// run ends, its first, lowest, highest and last points are emitted in the
// order they came. The segment joining two groups is kept exactly, and
// inside a column the kept points span the same rows as the dropped ones.
//
// Points arrive in data coordinates and go out through the separable map
// x' = a·x + e, y' = d·y + f (a > 0). The column test is done in data
// units, against the column's bounds mapped back, so the hot loop neither
// transforms nor rounds: the map is monotonic in y, so the data extremes
// are the pixel extremes, and only the kept points are transformed.
class ColumnSimplifier {
 public:
  ColumnSimplifier(std::vector<Segment>& out, double a, double e, double d, double f)
      : out_(out), a_(a), e_(e), d_(d), f_(f) {}

  // The next point; `pen_up` starts a new run (first point, or after a
  // dropped one).
  void add(Point p, bool pen_up) {
    if (!pen_up && open_ && p.x >= lo_x_ && p.x < hi_x_) {
      ++count_;
      if (p.y < lo_.y) lo_ = p, lo_i_ = count_;
      if (p.y > hi_.y) hi_ = p, hi_i_ = count_;
      last_ = p;
      return;
    }
    const Code code = pen_up || !open_ ? Code::MOVETO : Code::LINETO;
    flush();
    start(p, code);
  }
  // Takes the leading points of x, y (count of them) that are finite and
  // fall in the open column; returns how many it took. The hot loop of long
  // lines: locals only, two compares for x, two for y.
  std::size_t scan(const double* x, const double* y, std::size_t count) {
    if (!open_) return 0;
    const double x0 = lo_x_, x1 = hi_x_;
    double lo = lo_.y, hi = hi_.y;
    double lo_k = -1, hi_k = -1;
    const std::size_t k = scan_extremes<true>(x, y, count, x0, x1, lo, hi, lo_k, hi_k);
    if (k == 0) return 0;
    if (lo_k >= 0) {
      const auto i = static_cast<std::size_t>(lo_k);
      lo_ = {x[i], lo}, lo_i_ = count_ + 1 + i;
    }
    if (hi_k >= 0) {
      const auto i = static_cast<std::size_t>(hi_k);
      hi_ = {x[i], hi}, hi_i_ = count_ + 1 + i;
    }
    count_ += k;
    last_ = {x[k - 1], y[k - 1]};
    return k;
  }
  // A whole group at once: its first point (coded c), its extremes with
  // their indices in the group (first = 0), its last point and the number
  // of points after the first.
  void group(Point first, Code c, Point lo, std::size_t lo_i, Point hi, std::size_t hi_i, Point last,
             std::size_t count) {
    open_ = true;
    first_ = first, first_code_ = c;
    lo_ = lo, lo_i_ = lo_i, hi_ = hi, hi_i_ = hi_i, last_ = last, count_ = count;
    flush();
  }
  void flush() {
    if (!open_) return;
    emit(first_, first_code_);
    if (count_ > 0) {
      // The extremes in the order they came, each once, then the last point.
      const bool lo_first = lo_i_ <= hi_i_;
      const Point a = lo_first ? lo_ : hi_, b = lo_first ? hi_ : lo_;
      const std::size_t ai = lo_first ? lo_i_ : hi_i_, bi = lo_first ? hi_i_ : lo_i_;
      if (ai != 0 && ai != count_) emit(a, Code::LINETO);
      if (bi != 0 && bi != count_ && bi != ai) emit(b, Code::LINETO);
      emit(last_, Code::LINETO);
    }
    open_ = false;
  }

 private:
  void start(Point p, Code c) {
    open_ = true;
    std::tie(lo_x_, hi_x_) = column_bounds(p.x, a_, e_);
    first_ = lo_ = hi_ = last_ = p;
    first_code_ = c;
    count_ = lo_i_ = hi_i_ = 0;
  }
  void emit(Point p, Code c) {
    Segment s;
    s.code = c;
    s.pts[0] = {a_ * p.x + e_, d_ * p.y + f_};
    s.n = 1;
    out_.push_back(s);
  }

  std::vector<Segment>& out_;
  double a_, e_, d_, f_;
  bool open_ = false;
  double lo_x_ = 0, hi_x_ = 0;  // the current column, in data units
  Point first_, lo_, hi_, last_;
  Code first_code_ = Code::MOVETO;
  std::size_t count_ = 0, lo_i_ = 0, hi_i_ = 0;  // indices within the group, first = 0
};

// Calls f(x, y) for the zipped elements of two series of equal length,
// over runs where both are contiguous (no per-element chunk checks).
template <class F>
void zip_runs(const Series& xs, const Series& ys, F&& f) {
  const auto& cx = xs.chunks();
  const auto& cy = ys.chunks();
  std::size_t ix = 0, iy = 0, ox = 0, oy = 0;
  while (ix < cx.size() && iy < cy.size()) {
    const std::size_t n = std::min(cx[ix].size() - ox, cy[iy].size() - oy);
    f(cx[ix].data() + ox, cy[iy].data() + oy, n);
    ox += n, oy += n;
    if (ox == cx[ix].size()) ++ix, ox = 0;
    if (oy == cy[iy].size()) ++iy, oy = 0;
  }
}

// Asks the memory for the line holding *p, ahead of its use.
inline void prefetch(const double* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Walks a series forward: the chunk holding index i, from the current one on.
class ChunkCursor {
 public:
  explicit ChunkCursor(const Series& s) : chunks_(s.chunks()) {}
  // A pointer to element i and how many follow it in its chunk (i ≥ the
  // index of the last seek's chunk start, i < size).
  std::pair<const double*, std::size_t> seek(std::size_t i) {
    while (i >= base_ + chunks_[c_].size()) base_ += chunks_[c_].size(), ++c_;
    return {chunks_[c_].data() + (i - base_), chunks_[c_].size() - (i - base_)};
  }
  double at(std::size_t i) { return *seek(i).first; }

 private:
  const std::vector<std::span<const double>>& chunks_;
  std::size_t c_ = 0, base_ = 0;
};

// The x pass of the clean-up: groups the points of xs into column runs as
// ColumnSimplifier does, looking at x alone. False when a column's bounds
// are not finite (an extreme map), where the point-by-point walk decides.
bool build_layout(const Series& xs, double a, double e, ColumnLayout& layout) {
  layout.ready = false;
  layout.runs.clear();
  bool open = false, gap = true, after_gap = true;
  const bool sorted = xs.non_decreasing();
  bool first_in = false;  // the column's first point is on its left bound or past it
  std::size_t hint = 0;   // how many points after its first the last column took
  double x0 = 0, x1 = 0;
  std::size_t base = 0, begin = 0;
  for (const auto& chunk : xs.chunks()) {
    const double* x = chunk.data();
    const std::size_t n = chunk.size();
    for (std::size_t k = 0; k < n;) {
      if (open) {
        // In a non-decreasing series, everything from a point on its column's
        // left bound onwards is past that bound: bisect for the right one.
        const std::size_t taken =
            sorted && first_in ? count_below(x + k, n - k, x1, hint) : count_in_column(x + k, n - k, x0, x1);
        k += taken;
        hint = taken;
        if (k == n) break;
        layout.runs.push_back({begin, base + k, after_gap});
        open = false;
      }
      const double v = x[k];
      if (!(v - v == 0)) {
        gap = true, ++k;
        continue;
      }
      std::tie(x0, x1) = column_bounds(v, a, e);
      if (!(x0 - x0 == 0 && x1 - x1 == 0)) return false;
      first_in = v >= x0;
      begin = base + k, after_gap = gap;
      gap = false, open = true, ++k;
    }
    base += n;
  }
  if (open) layout.runs.push_back({begin, base, after_gap});
  layout.a = a, layout.e = e, layout.ready = true;
  return true;
}

// The y pass: each run of the layout becomes one group. False, with
// nothing emitted, when a y in a run is not finite: the point-by-point walk
// then handles the gap it makes.
bool simplify_by_layout(const ColumnLayout& layout, const Series& xs, const Series& ys, ColumnSimplifier& simp) {
  const std::vector<ColumnRun>& runs = layout.runs;
  // In a long history the places a run needs are scattered: its extremes
  // (from the owner's index), then the x of each extreme and the run's last
  // point. Two passes, each asking the memory a few runs ahead: the
  // extremes of every run, then the points.
  constexpr std::size_t AHEAD = 4, LONG_RUN = 64;
  struct RunExtremes {
    double y0;
    Extremes e;
  };
  std::vector<RunExtremes> found(runs.size());
  {
    ChunkCursor cy(ys);
    auto ask = [&](std::size_t k, bool values) {
      if (k < runs.size() && runs[k].end - runs[k].begin >= LONG_RUN)
        ys.prefetch_extremes(runs[k].begin, runs[k].end, values);
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const ColumnRun& run = runs[r];
      ask(r + 2 * AHEAD, false);
      ask(r + AHEAD, true);
      const double y0 = cy.at(run.begin);
      if (!(y0 - y0 == 0)) return false;
      Extremes e{y0, y0, run.begin, run.begin};
      std::size_t i = run.begin + 1;
      if (i < run.end) {
        if (const std::optional<Extremes> got = ys.extremes(run.begin, run.end)) e = *got, i = run.end;
      }
      while (i < run.end) {
        const auto [y, avail] = cy.seek(i);
        const std::size_t len = std::min(avail, run.end - i);
        double lo_k = -1, hi_k = -1;
        const std::size_t k = scan_extremes<false>(nullptr, y, len, 0, 0, e.lo, e.hi, lo_k, hi_k);
        if (k < len) return false;
        if (lo_k >= 0) e.lo_i = i + static_cast<std::size_t>(lo_k);
        if (hi_k >= 0) e.hi_i = i + static_cast<std::size_t>(hi_k);
        i += len;
      }
      found[r] = {y0, e};
    }
  }
  // Indices into the chunks go forward only: read them in order. (Short
  // runs lie side by side in memory: nothing to ask ahead for them.)
  ChunkCursor cx(xs), cy(ys), ahead_x(xs), ahead_y(ys);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (r + AHEAD < runs.size() && runs[r + AHEAD].end - runs[r + AHEAD].begin >= LONG_RUN) {
      const Extremes& e = found[r + AHEAD].e;
      const std::size_t last = runs[r + AHEAD].end - 1;
      prefetch(ahead_x.seek(std::min(e.lo_i, e.hi_i)).first);
      prefetch(ahead_x.seek(std::max(e.lo_i, e.hi_i)).first);
      prefetch(ahead_x.seek(last).first);
      prefetch(ahead_y.seek(last).first);
    }
    const ColumnRun& run = runs[r];
    const auto& [y0, e] = found[r];
    const Point first{cx.at(run.begin), y0};
    const std::size_t a = std::min(e.lo_i, e.hi_i), b = std::max(e.lo_i, e.hi_i);
    const double xa = cx.at(a), xb = cx.at(b);
    const Point lo_p{e.lo_i == a ? xa : xb, e.lo}, hi_p{e.hi_i == a ? xa : xb, e.hi};
    const std::size_t last_i = run.end - 1;
    const Point last{cx.at(last_i), cy.at(last_i)};
    simp.group(first, run.after_gap ? Code::MOVETO : Code::LINETO, lo_p, e.lo_i - run.begin, hi_p, e.hi_i - run.begin,
               last, last_i - run.begin);
  }
  return true;
}

bool same_layout(const Series& a, const Series& b) {
  const auto& ca = a.chunks();
  const auto& cb = b.chunks();
  if (ca.size() != cb.size()) return false;
  for (std::size_t i = 0; i < ca.size(); ++i)
    if (ca[i].size() != cb[i].size()) return false;
  return true;
}

}  // namespace

namespace detail {
void use_two_lanes_only(bool on) {
#if defined(__GNUC__) && defined(__x86_64__)
  two_lanes_only = on;
#else
  (void)on;
#endif
}
}  // namespace detail

std::vector<Segment> Path::cleaned(const Affine2D& t, const CleanOptions& opt) const {
  std::vector<Segment> out;
  cleaned(t, out, opt);
  return out;
}

void Path::cleaned(const Affine2D& t, std::vector<Segment>& out, const CleanOptions& opt) const {
  out.clear();
  const std::size_t n = size();

  if (opt.simplify && should_simplify()) {
    // Hot path: long polylines. Zip the coordinates chunk by chunk.
    out.reserve(1024);
    // Separable maps with x growing rightwards are applied by the
    // simplifier to the kept points only; any other map is applied first.
    const bool direct = t.is_separable() && t.a() > 0 && t.d() != 0;
    ColumnSimplifier simp(out, direct ? t.a() : 1, direct ? t.e() : 0, direct ? t.d() : 1, direct ? t.f() : 0);
    // Lines sharing their x (the series of a chart over one time axis):
    // group the x into columns once, then each line reads only its y.
    if (viewed_ && direct && opt.remove_nans && same_layout(xs_, ys_)) {
      ColumnLayout& layout = xs_.column_layout();
      const bool have = layout.ready && layout.a == t.a() && layout.e == t.e();
      if ((have || build_layout(xs_, t.a(), t.e(), layout)) &&
          (out.reserve(4 * layout.runs.size() + 1), simplify_by_layout(layout, xs_, ys_, simp))) {
        simp.flush();
        return;
      }
      out.clear();
    }
    bool pen_up = true;  // the next point starts a new run (after a dropped one)
    auto take = [&](Point p, bool move) {
      // x − x is 0 only for finite x: one test for NaN and both infinities.
      // (A finite data point maps to a finite pixel for any sane map.)
      if (opt.remove_nans && !((p.x - p.x) == 0 && (p.y - p.y) == 0)) {
        pen_up = true;
        return;
      }
      simp.add(p, pen_up || move);
      pen_up = false;
    };
    if (viewed_) {
      zip_runs(xs_, ys_, [&](const double* x, const double* y, std::size_t count) {
        if (direct) {
          for (std::size_t k = 0; k < count;) {
            if (!pen_up) k += simp.scan(x + k, y + k, count - k);
            if (k < count) take({x[k], y[k]}, false), ++k;
          }
        } else
          for (std::size_t k = 0; k < count; ++k) take(t.apply({x[k], y[k]}), false);
      });
    } else {
      for (std::size_t i = 0; i < n; ++i) take(direct ? vertices_[i] : t.apply(vertices_[i]), code(i) == Code::MOVETO);
    }
    simp.flush();
    return;
  }

  // A viewed polyline is read once, run by run, rather than by index.
  std::vector<Point> viewed_points;
  if (viewed_) {
    viewed_points.reserve(n);
    zip_runs(xs_, ys_, [&](const double* x, const double* y, std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) viewed_points.push_back({x[k], y[k]});
    });
  }
  const std::vector<Point>& pts = viewed_ ? viewed_points : vertices_;
  out.reserve(n);
  bool dropped = false;  // a segment was dropped: the next drawn one starts with a MOVETO
  for (std::size_t i = 0; i < n;) {
    const Code c = code(i);
    int k = 1;
    if (c == Code::CURVE3) k = 2;
    if (c == Code::CURVE4) k = 3;
    if (c == Code::STOP) break;
    Segment s;
    s.code = c;
    s.n = k;
    bool ok = true;
    for (int j = 0; j < k; ++j) {
      const std::size_t idx = std::min(i + static_cast<std::size_t>(j), n - 1);
      s.pts[static_cast<std::size_t>(j)] = t.apply(pts[idx]);
      if (c != Code::CLOSEPOLY && !finite(s.pts[static_cast<std::size_t>(j)])) ok = false;
    }
    i += static_cast<std::size_t>(k);
    if (opt.remove_nans && !ok) {
      dropped = true;
      continue;
    }
    if (dropped && (c == Code::LINETO || c == Code::CURVE3 || c == Code::CURVE4)) {
      const Point e = s.end();
      s = Segment{Code::MOVETO, {e, {}, {}}, 1};
    }
    if (c != Code::CLOSEPOLY) dropped = false;
    out.push_back(s);
  }
}

}  // namespace plot
