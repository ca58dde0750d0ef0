#include "artist.hpp"

#include "axes.hpp"
#include "rc.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace plot {

void draw_sorted(RendererBase& renderer, std::vector<Artist*> artists, bool include_animated) {
  std::erase_if(artists, [&](Artist* a) {
    return a == nullptr || !a->get_visible() || (!include_animated && a->get_animated());
  });
  std::stable_sort(artists.begin(), artists.end(),
                   [](const Artist* a, const Artist* b) { return a->get_zorder() < b->get_zorder(); });
  for (Artist* a : artists) a->draw(renderer);
}

// --- Rectangle ---------------------------------------------------------

void Rectangle::draw(RendererBase& renderer) {
  if (!get_visible()) return;
  // The path is the unit square; the transform carries it onto the box, so a
  // backend that flips y for transformed paths flips it too.
  const Affine2D to_box = box_to_box({0, 0, 1, 1}, box_);
  auto gc = renderer.new_gc();
  gc->set_linewidth(linewidth_);
  if (face_.a > 0) {
    gc->set_foreground(edge_.a > 0 ? edge_ : face_);
    renderer.draw_path(*gc, Path::rectangle({0, 0, 1, 1}), to_box, face_);
  }
  if (edge_.a > 0 && linewidth_ > 0) {
    gc->set_foreground(edge_);
    renderer.draw_path(*gc, Path::rectangle_outline({0, 0, 1, 1}), to_box);
  }
}

// --- Text ----------------------------------------------------------------

Bbox aligned_box(Point anchor, const TextExtent& ext, std::string_view ha, std::string_view va) {
  double x0 = anchor.x;
  if (ha == "center") x0 -= ext.width / 2;
  if (ha == "right") x0 -= ext.width;
  double top = anchor.y;  // "top"
  if (va == "center" || va == "center_baseline") top += ext.height / 2;
  if (va == "bottom" || va == "baseline") top += ext.height;
  return {x0, top - ext.height, x0 + ext.width, top};
}

Bbox Text::get_window_extent(RendererBase& renderer) const {
  return aligned_box(pos_, renderer.get_text_width_height_descent(text_, font_), ha_, va_);
}

void Text::draw(RendererBase& renderer) {
  if (!get_visible() || text_.empty()) return;
  auto gc = renderer.new_gc();
  gc->set_foreground(color_);
  renderer.draw_text(*gc, pos_.x, pos_.y, text_, font_, 0.0, false, this);
}

// --- Line2D --------------------------------------------------------------

Line2D::Line2D(Series x, Series y, Rgba color, double linewidth)
    : Artist(2), x_(std::move(x)), y_(std::move(y)), color_(color), linewidth_(linewidth) {}

void Line2D::draw(RendererBase& renderer) {
  if (!get_visible() || x_.size() < 2) return;
  auto gc = renderer.new_gc();
  gc->set_foreground(color_);
  gc->set_linewidth(linewidth_);
  gc->set_antialiased(antialiased_);
  gc->set_capstyle("projecting");
  Affine2D t;
  const Path path = scaled_path(renderer, t);
  renderer.draw_path(*gc, path, t);
}

namespace {

// v held inside [lo, hi]; NaN stays NaN.
double held(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Path Line2D::scaled_path(RendererBase& renderer, Affine2D& transform) const {
  transform = axes_ != nullptr ? axes_->data_transform(renderer) : Affine2D{};
  if (axes_ == nullptr || (!clip_on_ && axes_->get_yscale() == Axes::Scale::LINEAR)) return Path::polyline(x_, y_);
  const Bbox lim = axes_->scaled_limits();
  std::vector<double> xs, ys;
  xs.reserve(x_.size());
  ys.reserve(y_.size());
  std::size_t i = 0;
  x_.for_each([&](double x) {
    Point p = axes_->to_scaled({x, y_[i++]});
    if (clip_on_) p = {held(p.x, lim.x0, lim.x1), held(p.y, lim.y0, lim.y1)};
    xs.push_back(p.x);
    ys.push_back(p.y);
  });
  return Path::polyline(Series::copy_of(std::move(xs)), Series::copy_of(std::move(ys)));
}

// --- Stairs --------------------------------------------------------------

std::pair<Series, Series> Stairs::outline(const std::vector<double>& edges, const std::vector<double>& values) {
  if (edges.size() != values.size() + 1) throw std::invalid_argument("stairs need one edge more than values");
  std::vector<double> x{edges.front()}, y{0};
  for (std::size_t i = 0; i < values.size(); ++i) {
    x.insert(x.end(), {edges[i], edges[i + 1]});
    y.insert(y.end(), {values[i], values[i]});
  }
  x.push_back(edges.back());
  y.push_back(0);
  return {Series::copy_of(std::move(x)), Series::copy_of(std::move(y))};
}

Stairs::Stairs(const std::vector<double>& edges, const std::vector<double>& values, Rgba color, double linewidth)
    : Stairs(outline(edges, values), color, linewidth) {}

Stairs::Stairs(std::pair<Series, Series> xy, Rgba color, double linewidth)
    : Line2D(std::move(xy.first), std::move(xy.second), color, linewidth) {
  set_clip_on(true);
}

void Line2D::fill_outline(RendererBase& renderer, const Rgba& face) const {
  Affine2D t;
  const Path outline = scaled_path(renderer, t);
  std::vector<Point> pts;
  std::vector<Code> codes;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point p = outline.vertex(i);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    pts.push_back(p);
    codes.push_back(codes.empty() ? Code::MOVETO : Code::LINETO);
  }
  if (pts.size() <= 2) return;
  pts.push_back(pts.front());
  codes.push_back(Code::CLOSEPOLY);
  auto gc = renderer.new_gc();
  gc->set_foreground(face);
  gc->set_linewidth(0);
  renderer.draw_path(*gc, Path(std::move(pts), std::move(codes)), t, face);
}

void Stairs::draw(RendererBase& renderer) {
  if (!get_visible() || get_xdata().size() < 2) return;
  if (fill_.a > 0) fill_outline(renderer, fill_);
  Line2D::draw(renderer);
}

// --- Band ------------------------------------------------------------------

Band::Band(const std::vector<double>& x, const std::vector<double>& lo, const std::vector<double>& hi, Rgba face)
    : Band(outline(x, lo, hi), face) {}

Band::Band(std::pair<Series, Series> o, Rgba face) : Line2D(std::move(o.first), std::move(o.second), face, 1) {
  set_zorder(1.8);  // under the lines
  set_clip_on(true);
}

std::pair<Series, Series> Band::outline(const std::vector<double>& x, const std::vector<double>& lo,
                                        const std::vector<double>& hi) {
  if (x.size() != lo.size() || x.size() != hi.size()) throw std::invalid_argument("a band's curves differ in length");
  // Along the upper curve, then back along the lower one.
  std::vector<double> xs(x.begin(), x.end()), ys(hi.begin(), hi.end());
  xs.insert(xs.end(), x.rbegin(), x.rend());
  ys.insert(ys.end(), lo.rbegin(), lo.rend());
  return {Series::copy_of(std::move(xs)), Series::copy_of(std::move(ys))};
}

void Band::draw(RendererBase& renderer) {
  if (!get_visible() || get_xdata().size() < 3) return;
  fill_outline(renderer, get_color());
}

// --- ErrorBars -----------------------------------------------------------

ErrorBars::ErrorBars(Axes* axes, std::vector<double> x, std::vector<double> y, std::vector<double> err, Rgba color,
                     double linewidth, double cap_points)
    : Artist(2.1),
      axes_(axes),
      x_(std::move(x)),
      y_(std::move(y)),
      err_(std::move(err)),
      color_(color),
      linewidth_(linewidth),
      cap_(cap_points) {
  if (x_.size() != y_.size() || y_.size() != err_.size())
    throw std::invalid_argument("error bars need as many errors as points");
}

void ErrorBars::draw(RendererBase& renderer) {
  if (!get_visible() || axes_ == nullptr) return;
  const Affine2D t = axes_->data_transform(renderer);
  const Bbox lim = axes_->scaled_limits();
  const double half_cap = renderer.points_to_pixels(cap_) / 2;
  std::vector<Point> pts;
  std::vector<Code> codes;
  const auto segment = [&](Point a, Point b) {
    pts.insert(pts.end(), {a, b});
    codes.insert(codes.end(), {Code::MOVETO, Code::LINETO});
  };
  for (std::size_t i = 0; i < x_.size(); ++i) {
    if (!std::isfinite(x_[i]) || !std::isfinite(y_[i]) || !std::isfinite(err_[i])) continue;
    if (x_[i] < lim.x0 || x_[i] > lim.x1) continue;
    const Point lo = axes_->to_scaled({x_[i], y_[i] - err_[i]}), hi = axes_->to_scaled({x_[i], y_[i] + err_[i]});
    const double y0 = std::isnan(lo.y) ? lim.y0 : held(lo.y, lim.y0, lim.y1);
    const double y1 = std::isnan(hi.y) ? lim.y0 : held(hi.y, lim.y0, lim.y1);
    if (!(y1 > y0)) continue;
    const Point a = t.apply({x_[i], y0}), b = t.apply({x_[i], y1});
    segment(a, b);
    if (!(lo.y < lim.y0)) segment({a.x - half_cap, a.y}, {a.x + half_cap, a.y});
    if (!(hi.y > lim.y1)) segment({b.x - half_cap, b.y}, {b.x + half_cap, b.y});
  }
  if (pts.empty()) return;
  auto gc = renderer.new_gc();
  gc->set_foreground(color_);
  gc->set_linewidth(linewidth_);
  renderer.draw_path(*gc, Path(std::move(pts), std::move(codes)), Affine2D{});
}

// --- FigureImage ---------------------------------------------------------

void FigureImage::draw(RendererBase& renderer) {
  if (!get_visible() || image_.rows <= 0 || image_.cols <= 0) return;
  auto gc = renderer.new_gc();
  renderer.draw_image(*gc, offset_.x, offset_.y, image_);
}

}  // namespace plot
