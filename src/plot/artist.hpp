// Artists: everything a figure draws. Each has a z-order (lower first) and
// an animated flag (animated artists are left out of a normal draw and drawn
// only by a canvas in blitting mode).
//
// Index: Artist · Rectangle (patches) · Text · Line2D · Stairs · Band · ErrorBars ·
//        FigureImage
#pragma once

#include "colors.hpp"
#include "path.hpp"
#include "renderer.hpp"
#include "series.hpp"
#include "transforms.hpp"

#include <optional>
#include <string>
#include <vector>

namespace plot {

class Axes;
class FigureBase;

// =====================================================================
// [SECTION] Artist
// =====================================================================
class Artist {
 public:
  virtual ~Artist() = default;
  Artist() = default;
  Artist(const Artist&) = default;
  Artist& operator=(const Artist&) = default;
  Artist(Artist&&) = default;
  Artist& operator=(Artist&&) = default;

  virtual void draw(RendererBase& renderer) = 0;
  // Artists drawn as part of this one, in their order.
  virtual std::vector<Artist*> get_children() { return {}; }
  // Non-null for axes-like artists (which can apply an aspect).
  virtual Axes* as_axes() { return nullptr; }

  double get_zorder() const { return zorder_; }
  void set_zorder(double z) { zorder_ = z; }
  bool get_animated() const { return animated_; }
  void set_animated(bool a) { animated_ = a; }
  bool get_visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  FigureBase* get_figure() const { return figure_; }
  void set_figure(FigureBase* f) { figure_ = f; }

 protected:
  explicit Artist(double zorder) : zorder_(zorder) {}

 private:
  double zorder_ = 0;
  bool animated_ = false;
  bool visible_ = true;
  FigureBase* figure_ = nullptr;
};

// Draws artists in z-order (stable), leaving out invisible ones and, unless
// asked, animated ones.
void draw_sorted(RendererBase& renderer, std::vector<Artist*> artists, bool include_animated = false);

// =====================================================================
// [SECTION] Rectangle
// =====================================================================
// A box with a face and an edge, in display coordinates.
//
// The fill goes to the renderer as a closed path with the face colour. The
// edge goes as a separate open path that returns to its start: renderers
// may fill every closed path they receive, and an edge must not be filled.
class Rectangle : public Artist {
 public:
  Rectangle() : Artist(1) {}
  explicit Rectangle(const Bbox& box) : Artist(1), box_(box) {}

  void set_bounds(const Bbox& box) { box_ = box; }
  const Bbox& get_bbox() const { return box_; }
  void set_facecolor(const Rgba& c) { face_ = c; }
  const Rgba& get_facecolor() const { return face_; }
  void set_edgecolor(const Rgba& c) { edge_ = c; }
  const Rgba& get_edgecolor() const { return edge_; }
  void set_linewidth(double points) { linewidth_ = points; }

  void draw(RendererBase& renderer) override;

 private:
  Bbox box_;
  Rgba face_{1, 1, 1, 1};
  Rgba edge_{0, 0, 0, 0};
  double linewidth_ = 0;
};

// =====================================================================
// [SECTION] Text
// =====================================================================
// A one-line text anchored at a display position, aligned by `ha`
// ("left", "center", "right") and `va` ("top", "center",
// "center_baseline", "bottom", "baseline"; the last two both put the
// anchor at the bottom of the line, as the raster backend does).
class Text : public Artist {
 public:
  Text() : Artist(3) {}
  Text(Point position, std::string text, std::string ha = "left", std::string va = "baseline")
      : Artist(3), pos_(position), text_(std::move(text)), ha_(std::move(ha)), va_(std::move(va)) {}

  void set_text(std::string s) { text_ = std::move(s); }
  const std::string& get_text() const { return text_; }
  void set_position(Point p) { pos_ = p; }
  Point get_position() const { return pos_; }
  void set_ha(std::string ha) { ha_ = std::move(ha); }
  void set_va(std::string va) { va_ = std::move(va); }
  const std::string& get_ha() const { return ha_; }
  const std::string& get_va() const { return va_; }
  void set_color(const Rgba& c) { color_ = c; }
  const Rgba& get_color() const { return color_; }
  void set_fontsize(double points) { font_.size = points; }
  FontProperties& font() { return font_; }
  const FontProperties& font() const { return font_; }

  // The box the text covers on the display, from the renderer's measure.
  Bbox get_window_extent(RendererBase& renderer) const;
  void draw(RendererBase& renderer) override;

 private:
  Point pos_;
  std::string text_;
  std::string ha_ = "left";
  std::string va_ = "baseline";
  Rgba color_{0, 0, 0, 1};
  FontProperties font_;
};

// The box of a text of size `ext` anchored at `anchor` with the given alignment.
Bbox aligned_box(Point anchor, const TextExtent& ext, std::string_view ha, std::string_view va);

// =====================================================================
// [SECTION] Line2D
// =====================================================================
// A line series in data coordinates of its axes (or in display
// coordinates when it belongs to no axes).
class Line2D : public Artist {
 public:
  Line2D(Series x, Series y, Rgba color, double linewidth);

  const Series& get_xdata() const { return x_; }
  const Series& get_ydata() const { return y_; }
  const Rgba& get_color() const { return color_; }
  void set_color(const Rgba& c) { color_ = c; }
  double get_linewidth() const { return linewidth_; }
  void set_linewidth(double points) { linewidth_ = points; }
  void set_antialiased(bool aa) { antialiased_ = aa; }
  bool get_antialiased() const { return antialiased_; }
  const std::string& get_label() const { return label_; }
  void set_label(std::string l) { label_ = std::move(l); }
  void set_axes(Axes* ax) { axes_ = ax; }
  Axes* get_axes() const { return axes_; }
  // Held inside its axes' limits: points beyond them are drawn on the edge
  // (off by default: a line may run past its axes).
  void set_clip_on(bool on) { clip_on_ = on; }
  bool get_clip_on() const { return clip_on_; }

  void draw(RendererBase& renderer) override;

 protected:
  // The points in display coordinates' input: through the axes' scale and,
  // clipped, inside its limits; the series themselves when neither applies.
  Path scaled_path(RendererBase& renderer, Affine2D& transform) const;
  // Fills the polygon of the line's finite points in `face`.
  void fill_outline(RendererBase& renderer, const Rgba& face) const;

 private:
  Series x_, y_;
  Rgba color_;
  double linewidth_;
  bool antialiased_ = true;
  std::string label_;
  Axes* axes_ = nullptr;
  bool clip_on_ = false;
};

// =====================================================================
// [SECTION] Stairs
// =====================================================================
// A histogram's outline: values[i] over [edges[i], edges[i + 1]), from the
// baseline 0 at the first edge to 0 at the last, optionally filled under
// it. A line (it has a legend entry), clipped to its axes; on a log axis
// the baseline and empty bins lie on the axes' bottom edge.
class Stairs : public Line2D {
 public:
  // edges.size() must be values.size() + 1 (std::invalid_argument).
  Stairs(const std::vector<double>& edges, const std::vector<double>& values, Rgba color, double linewidth);

  // The fill under the outline; none (alpha 0) by default.
  void set_fill(const Rgba& face) { fill_ = face; }
  void draw(RendererBase& renderer) override;

 private:
  Stairs(std::pair<Series, Series> outline, Rgba color, double linewidth);
  static std::pair<Series, Series> outline(const std::vector<double>& edges, const std::vector<double>& values);
  Rgba fill_{0, 0, 0, 0};
};

// =====================================================================
// [SECTION] Band
// =====================================================================
// The area between two curves over the same x (an error band), filled in
// one colour and clipped to its axes. A line, so that it has a legend entry.
class Band : public Line2D {
 public:
  // The three must be equally long (std::invalid_argument).
  Band(const std::vector<double>& x, const std::vector<double>& lo, const std::vector<double>& hi, Rgba face);
  void draw(RendererBase& renderer) override;

 private:
  Band(std::pair<Series, Series> outline, Rgba face);
  static std::pair<Series, Series> outline(const std::vector<double>& x, const std::vector<double>& lo,
                                           const std::vector<double>& hi);
};

// =====================================================================
// [SECTION] ErrorBars
// =====================================================================
// Vertical bars from y - err to y + err at each x, with caps, in data
// coordinates of an axes and clipped to its limits. Bars whose x, y or err
// is not finite are not drawn.
class ErrorBars : public Artist {
 public:
  // The three must be equally long (std::invalid_argument).
  ErrorBars(Axes* axes, std::vector<double> x, std::vector<double> y, std::vector<double> err, Rgba color,
            double linewidth, double cap_points);
  void draw(RendererBase& renderer) override;

 private:
  Axes* axes_;
  std::vector<double> x_, y_, err_;
  Rgba color_;
  double linewidth_, cap_;
};

// =====================================================================
// [SECTION] FigureImage
// =====================================================================
// An image drawn unscaled with its bottom-left corner at a display position.
class FigureImage : public Artist {
 public:
  FigureImage(Image im, Point offset) : Artist(0), image_(std::move(im)), offset_(offset) {}
  const Image& get_image() const { return image_; }
  void draw(RendererBase& renderer) override;

 private:
  Image image_;
  Point offset_;
};

}  // namespace plot
