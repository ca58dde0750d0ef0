// Points, boxes and affine transforms of the plotting layer.
//
// Display coordinates are pixels of the figure with the origin at the
// bottom-left corner and y growing upwards. An Affine2D maps
//     x' = a·x + c·y + e
//     y' = b·x + d·y + f
// (the matrix rows [a c e], [b d f], [0 0 1]). `IdentityTransform` is a
// distinct kind: a backend may skip its own conversion for paths handed
// over with it, which it may not do for an Affine2D that merely equals the
// identity.
#pragma once

#include <algorithm>

namespace plot {

struct Point {
  double x = 0;  // horizontal coordinate
  double y = 0;  // vertical coordinate
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// An axis-aligned box [x0, x1] × [y0, y1]; x0 ≤ x1 and y0 ≤ y1 when valid.
struct Bbox {
  double x0 = 0;  // left
  double y0 = 0;  // bottom
  double x1 = 0;  // right
  double y1 = 0;  // top

  static constexpr Bbox from_bounds(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
  constexpr double width() const { return x1 - x0; }
  constexpr double height() const { return y1 - y0; }
  constexpr bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  // The box with each side moved inwards by its margin.
  constexpr Bbox shrunk(double left, double bottom, double right, double top) const {
    return {x0 + left, y0 + bottom, x1 - right, y1 - top};
  }
  // The smallest box holding both.
  constexpr Bbox united(const Bbox& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  constexpr bool overlaps(const Bbox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  friend constexpr bool operator==(const Bbox&, const Bbox&) = default;
};

class Affine2D {
 public:
  constexpr Affine2D() = default;
  constexpr Affine2D(double a, double b, double c, double d, double e, double f)
      : a_(a), b_(b), c_(c), d_(d), e_(e), f_(f) {}
  virtual ~Affine2D() = default;
  Affine2D(const Affine2D&) = default;
  Affine2D& operator=(const Affine2D&) = default;

  // From the rows [[a, c, e], [b, d, f], [0, 0, 1]].
  static constexpr Affine2D from_rows(double r00, double r01, double r02, double r10, double r11, double r12) {
    return {r00, r10, r01, r11, r02, r12};
  }

  constexpr Point apply(Point p) const { return {a_ * p.x + c_ * p.y + e_, b_ * p.x + d_ * p.y + f_}; }

  // This transform followed by `then` (points go through *this first).
  constexpr Affine2D followed_by(const Affine2D& t) const {
    return {t.a_ * a_ + t.c_ * b_, t.b_ * a_ + t.d_ * b_,        t.a_ * c_ + t.c_ * d_,
            t.b_ * c_ + t.d_ * d_, t.a_ * e_ + t.c_ * f_ + t.e_, t.b_ * e_ + t.d_ * f_ + t.f_};
  }
  constexpr Affine2D scaled(double sx, double sy) const { return followed_by({sx, 0, 0, sy, 0, 0}); }
  constexpr Affine2D translated(double tx, double ty) const { return followed_by({1, 0, 0, 1, tx, ty}); }

  // Whether the map is separable (no rotation or shear): x' depends on x only.
  constexpr bool is_separable() const { return b_ == 0 && c_ == 0; }

  constexpr double a() const { return a_; }
  constexpr double b() const { return b_; }
  constexpr double c() const { return c_; }
  constexpr double d() const { return d_; }
  constexpr double e() const { return e_; }
  constexpr double f() const { return f_; }

  // Same matrix, whatever the kind.
  constexpr bool same_matrix(const Affine2D& o) const {
    return a_ == o.a_ && b_ == o.b_ && c_ == o.c_ && d_ == o.d_ && e_ == o.e_ && f_ == o.f_;
  }

 private:
  double a_ = 1, b_ = 0, c_ = 0, d_ = 1, e_ = 0, f_ = 0;
};

// The identity, as a kind of its own (see the file comment).
class IdentityTransform final : public Affine2D {
 public:
  constexpr IdentityTransform() = default;
};

inline bool is_identity_kind(const Affine2D& t) { return dynamic_cast<const IdentityTransform*>(&t) != nullptr; }

// The affine map taking box `from` onto box `to` (a data → pixel mapper).
constexpr Affine2D box_to_box(const Bbox& from, const Bbox& to) {
  const double sx = to.width() / from.width();
  const double sy = to.height() / from.height();
  return {sx, 0, 0, sy, to.x0 - from.x0 * sx, to.y0 - from.y0 * sy};
}

}  // namespace plot
