// Paths: vertices with codes, and the clean-up that hands them to renderers.
//
// Codes follow one per vertex. A quadratic Bézier spends two vertices
// (control, end), both coded CURVE3; a cubic one three (control 1,
// control 2, end), all coded CURVE4; CLOSEPOLY carries one vertex that is
// ignored. A path without codes is a polyline: MOVETO, then LINETOs.
//
// A polyline may view its coordinates (two Series) instead of copying them,
// so a line of 200,000 points is never copied before its clean-up.
#pragma once

#include "series.hpp"
#include "transforms.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace plot {

enum class Code : std::uint8_t { STOP = 0, MOVETO = 1, LINETO = 2, CURVE3 = 3, CURVE4 = 4, CLOSEPOLY = 79 };

// One segment as a renderer walks it: `n` points (1 for MOVETO, LINETO and
// CLOSEPOLY, 2 for CURVE3, 3 for CURVE4).
struct Segment {
  Code code = Code::STOP;
  std::array<Point, 3> pts{};
  int n = 0;
  Point end() const { return pts[static_cast<std::size_t>(n > 0 ? n - 1 : 0)]; }
};

struct CleanOptions {
  bool remove_nans = true;  // drop segments with a point that is not finite
  bool simplify = true;     // per pixel column, keep first, last, min and max (polylines only)
};

class Path {
 public:
  // Polylines longer than this are simplified when asked.
  static constexpr std::size_t SIMPLIFY_THRESHOLD = 128;

  Path() = default;
  explicit Path(std::vector<Point> vertices, std::vector<Code> codes = {});
  // A polyline through (x[i], y[i]); both series must have the same size.
  static Path polyline(Series x, Series y);
  // The closed outline of a box: MOVETO, three LINETOs, CLOSEPOLY.
  static Path rectangle(const Bbox& box);
  // The same outline as an open path that returns to its start (no CLOSEPOLY).
  static Path rectangle_outline(const Bbox& box);

  std::size_t size() const { return viewed_ ? xs_.size() : vertices_.size(); }
  Point vertex(std::size_t i) const;
  Code code(std::size_t i) const;
  bool should_simplify() const;

  // The segments under `t`, cleaned as `opt` says. With remove_nans a
  // segment holding a non-finite point is dropped and the next line or
  // curve starts with a MOVETO to its end instead. Simplification keeps the
  // pixels a polyline covers: within one pixel column (floor of x) only the
  // first, lowest, highest and last points stay, in their order.
  std::vector<Segment> cleaned(const Affine2D& t, const CleanOptions& opt = {}) const;
  // The same into `out` (emptied first), whose storage a caller drawing
  // many paths keeps from one to the next.
  void cleaned(const Affine2D& t, std::vector<Segment>& out, const CleanOptions& opt = {}) const;

 private:
  std::vector<Point> vertices_;
  std::vector<Code> codes_;
  Series xs_, ys_;
  bool viewed_ = false;
};

namespace detail {
// Tests: the column scan of long polylines goes four points a step where the
// processor has AVX2; `true` keeps it at two everywhere, to compare both.
void use_two_lanes_only(bool on);
}  // namespace detail

}  // namespace plot
