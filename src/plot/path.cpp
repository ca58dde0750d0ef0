#include "path.hpp"

#include <cmath>
#include <stdexcept>

namespace plot {

Path::Path(std::vector<Point> vertices, std::vector<Code> codes) : vertices_(std::move(vertices)), codes_(std::move(codes)) {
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

// Collects polyline points column by column (see Path::cleaned). A group is
// the run of consecutive points whose x falls in one pixel column; when the
// run ends, its first, lowest, highest and last points are emitted in the
// order they came. The segment joining two groups is kept exactly, and
// inside a column the kept points span the same rows as the dropped ones.
class ColumnSimplifier {
 public:
  explicit ColumnSimplifier(std::vector<Segment>& out) : out_(out) {}

  void move_to(Point p) {
    flush();
    start(p, Code::MOVETO);
  }
  void line_to(Point p) {
    const double col = std::floor(p.x);
    if (!open_) {
      start(p, Code::MOVETO);  // a line without a start begins here
      return;
    }
    if (col != col_) {
      flush();
      start(p, Code::LINETO);
      return;
    }
    ++count_;
    if (p.y < lo_.y) lo_ = p, lo_i_ = count_;
    if (p.y > hi_.y) hi_ = p, hi_i_ = count_;
    last_ = p;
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
    col_ = std::floor(p.x);
    first_ = lo_ = hi_ = last_ = p;
    first_code_ = c;
    count_ = lo_i_ = hi_i_ = 0;
  }
  void emit(Point p, Code c) {
    Segment s;
    s.code = c;
    s.pts[0] = p;
    s.n = 1;
    out_.push_back(s);
  }

  std::vector<Segment>& out_;
  bool open_ = false;
  double col_ = 0;
  Point first_, lo_, hi_, last_;
  Code first_code_ = Code::MOVETO;
  std::size_t count_ = 0, lo_i_ = 0, hi_i_ = 0;  // indices within the group, first = 0
};

}  // namespace

std::vector<Segment> Path::cleaned(const Affine2D& t, const CleanOptions& opt) const {
  std::vector<Segment> out;
  const std::size_t n = size();

  if (opt.simplify && should_simplify()) {
    // Hot path: long polylines. Zip the coordinates chunk by chunk.
    out.reserve(4096);
    ColumnSimplifier simp(out);
    bool pen_up = true;  // the next point starts a new run (after a dropped one)
    if (viewed_) {
      SeriesCursor cx(xs_), cy(ys_);
      for (std::size_t i = 0; i < n; ++i) {
        const Point p = t.apply({cx.next(), cy.next()});
        if (opt.remove_nans && !finite(p)) {
          pen_up = true;
          continue;
        }
        if (pen_up) {
          simp.move_to(p);
          pen_up = false;
        } else {
          simp.line_to(p);
        }
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const Point p = t.apply(vertices_[i]);
        if (opt.remove_nans && !finite(p)) {
          pen_up = true;
          continue;
        }
        if (pen_up || code(i) == Code::MOVETO) {
          simp.move_to(p);
          pen_up = false;
        } else {
          simp.line_to(p);
        }
      }
    }
    simp.flush();
    return out;
  }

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
      s.pts[static_cast<std::size_t>(j)] = t.apply(vertex(idx));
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
  return out;
}

}  // namespace plot
