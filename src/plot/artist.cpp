#include "artist.hpp"

#include "axes.hpp"
#include "rc.hpp"

#include <algorithm>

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
  const Affine2D t = axes_ != nullptr ? axes_->data_transform(renderer) : Affine2D{};
  renderer.draw_path(*gc, Path::polyline(x_, y_), t);
}

// --- FigureImage ---------------------------------------------------------

void FigureImage::draw(RendererBase& renderer) {
  if (!get_visible() || image_.rows <= 0 || image_.cols <= 0) return;
  auto gc = renderer.new_gc();
  renderer.draw_image(*gc, offset_.x, offset_.y, image_);
}

}  // namespace plot
