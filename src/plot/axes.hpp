// Axes: line series against two axes, with ticks, grid, labels, title and
// legend, and the layout that places them.
//
// Three pieces stay apart:
//   - the area: the parent's display box, shrunk by margins (Bbox::shrunk);
//   - the mapper: box_to_box(data limits, axes box), data → display pixels;
//   - the builder: Axes::layout, which measures the texts once per draw and
//     sets the margins so that nothing overlaps:
//
//        ┌──────────────────────── parent box ─────────────────────────┐
//        │ pad                      title                              │
//        │                      title pad                              │
//        │          ┌──────────────── axes box ─────────────┐          │
//        │ y labels ┤                                        │ right    │
//        │  + tick  │                                        │ pad      │
//        │          └────────────────────────────────────────┘          │
//        │               tick + x tick labels                          │
//        │               label pad + x label + pad                     │
//        └─────────────────────────────────────────────────────────────┘
//
// Index: Legend · Axis · Axes
#pragma once

#include "plot/artist.hpp"
#include "plot/ticks.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// =====================================================================
// [SECTION] Legend
// =====================================================================
// A framed list of (line sample, label) rows at a named location inside
// the axes: "upper left", "upper right", "lower left", "lower right",
// "upper center", "lower center", "center left", "center right", "right",
// "center", and "best" (taken as "upper right"); or "outside right", beside
// the axes box, its top at the box's top, the box narrowed to make room, so
// that the legend never covers the data. The row of a line that is not
// visible stays, greyed and struck through: sample and label in
// HIDDEN_ENTRY_COLOR, a line across the label.
class Legend : public Artist {
 public:
  Legend(Axes* axes, std::vector<Line2D*> handles, std::vector<std::string> labels, std::string loc, double fontsize);

  const std::string& get_loc() const { return loc_; }
  const std::vector<Text>& get_texts() const { return texts_; }
  Rectangle& get_frame() { return frame_; }

  // Lays the legend out; returns the frame's display box.
  Bbox get_window_extent(RendererBase& renderer);
  bool outside() const { return loc_ == "outside right"; }
  // The room it takes beside the axes when outside: its width and the gap.
  double outside_room(RendererBase& renderer) const;
  // The display boxes of the rows, one per label, from the last layout
  // (get_window_extent or draw; empty before). They tile the frame from top
  // to bottom: each row reaches halfway into the gaps beside it, the first
  // and last reach the frame's edges.
  const std::vector<Bbox>& get_entry_extents() const { return rows_; }
  void draw(RendererBase& renderer) override;

  // A light grey: the row reads as switched off but stays legible.
  static constexpr Rgba HIDDEN_ENTRY_COLOR{0.75, 0.75, 0.75, 1};

 private:
  Axes* axes_;
  std::vector<Line2D*> handles_;
  std::vector<Text> texts_;
  std::string loc_;
  double fontsize_;
  Rectangle frame_;
  struct Size {
    double width, height, em;
    std::vector<double> rows;
  };
  Size measure(RendererBase& renderer) const;
  std::vector<std::pair<Point, Point>> samples_;  // line sample ends, display coordinates
  std::vector<Bbox> rows_;                        // row boxes, display coordinates
};

// =====================================================================
// [SECTION] Axis
// =====================================================================
// One axis of an Axes: tick marks, tick labels, grid lines and the axis
// label. Placed by Axes::layout.
class Axis : public Artist {
 public:
  enum class Kind { X, Y };
  Axis(Axes* axes, Kind kind);

  Kind kind() const { return kind_; }
  Text& label() { return label_; }
  const Text& label() const { return label_; }
  const Ticks& ticks() const { return ticks_; }
  const std::vector<Text>& tick_labels() const { return tick_labels_; }
  void set_grid(bool on) { grid_ = on; }
  bool grid_on() const { return grid_; }

  void draw(RendererBase& renderer) override;

 private:
  friend class Axes;
  Axes* axes_;
  Kind kind_;
  Text label_;
  Ticks ticks_;
  std::vector<Text> tick_labels_;
  bool grid_ = false;
};

// =====================================================================
// [SECTION] Axes
// =====================================================================
class Axes : public Artist {
 public:
  // How data values map onto an axis: evenly, or by their logarithm (only
  // positive values show; ticks at the powers of ten).
  enum class Scale { LINEAR, LOG };

  // Tick and pad lengths in points.
  static constexpr double TICK_LENGTH = 3.5;
  static constexpr double TICK_PAD = 3.5;
  static constexpr double LABEL_PAD = 4;
  static constexpr double TITLE_PAD = 6;
  static constexpr double OUTER_PAD = 6;
  static constexpr double FRAME_WIDTH = 0.8;  // spines, ticks, grid

  explicit Axes(FigureBase* parent);

  // Adds a line series; an empty colour takes the next of the colour cycle.
  // A line made invisible (set_visible(false)) is neither drawn nor counted
  // in the automatic limits.
  Line2D& plot(Series x, Series y, std::string_view color = {});
  // A histogram's outline (values over the bins between edges) as a line of
  // these axes: in the legend and the automatic limits like any other.
  Stairs& stairs(const std::vector<double>& edges, const std::vector<double>& values, std::string_view color);
  // The area between lo and hi over x, filled in `color` under the lines.
  Band& fill_between(const std::vector<double>& x, const std::vector<double>& lo, const std::vector<double>& hi,
                     std::string_view color);
  // Error bars of ±err at the points (x, y), `cap` points wide.
  ErrorBars& errorbar(std::vector<double> x, std::vector<double> y, std::vector<double> err, std::string_view color,
                      double linewidth, double cap = 4);
  Text& set_xlabel(std::string text, std::optional<double> fontsize = std::nullopt);
  // The y axis' label: the renderer writes text horizontally only, so it
  // stands in a row of its own above the axes box, from the y tick labels'
  // left edge, under the title.
  Text& set_ylabel(std::string text, std::optional<double> fontsize = std::nullopt);
  Text& set_title(std::string text, std::optional<double> fontsize = std::nullopt);
  // Fixes either limit; a limit left unset stays automatic. Throws
  // std::invalid_argument for a limit that is not finite.
  void set_xlim(std::optional<double> left, std::optional<double> right = std::nullopt);
  void set_ylim(std::optional<double> bottom, std::optional<double> top = std::nullopt);
  std::pair<double, double> get_xlim() const;
  std::pair<double, double> get_ylim() const;
  // The y axis' scale. On a log scale the automatic limits cover the
  // positive values; a fixed limit that is not positive is refused
  // (std::invalid_argument) when the limits are computed.
  void set_yscale(Scale s);
  Scale get_yscale() const { return yscale_; }
  // A data point in the coordinates data_transform() maps: y through the
  // scale (a value a log axis cannot show gives -inf or NaN).
  Point to_scaled(Point data) const;
  // The limits in force in those coordinates: {x0, y0, x1, y1}.
  Bbox scaled_limits() const;
  // A text at a place given in fractions of the axes box (0, 0 bottom left),
  // moved with the box at every layout.
  Text& text(double fx, double fy, std::string s, std::optional<double> fontsize = std::nullopt);
  // A legend of the lines in order with these labels (extra labels are ignored).
  Legend& legend(const std::vector<std::string>& labels, std::string loc = "best",
                 std::optional<double> fontsize = std::nullopt);
  void grid(bool on = true);
  // Any other artist drawn with the axes (an inset Axes, for instance).
  Artist& add_artist(std::unique_ptr<Artist> a);

  const std::vector<std::unique_ptr<Line2D>>& get_lines() const { return lines_; }
  Legend* get_legend() { return legend_.get(); }
  Axis& xaxis() { return xaxis_; }
  Axis& yaxis() { return yaxis_; }
  Text& title() { return title_; }
  Rectangle& patch() { return patch_; }

  // Fixes the axes box, in display pixels; without it the box is laid out
  // around the texts inside the parent's box.
  void set_position(std::optional<Bbox> display_box) { position_ = display_box; }
  std::optional<Bbox> get_position() const { return position_; }
  // A function giving the axes box at draw time (used by apply_aspect callers).
  std::function<Bbox(Axes&, RendererBase&)> locator;
  // Axes keep an automatic aspect: applying it takes the position if given.
  void apply_aspect(std::optional<Bbox> position = std::nullopt);

  // The laid-out axes box and the data → display map, computed by layout().
  Bbox get_window_box(RendererBase& renderer);
  Affine2D data_transform(RendererBase& renderer);
  // Builds the layout for this draw: limits, ticks, margins, text places.
  void layout(RendererBase& renderer);

  std::vector<Artist*> get_children() override;
  Axes* as_axes() override { return this; }
  void draw(RendererBase& renderer) override;

 private:
  friend class Axis;
  struct Limits {
    double lo = 0, hi = 1;
  };
  void compute_limits();
  Ticks choose_ticks(RendererBase& r, Axis::Kind kind, Limits lim, double length_px);
  void place_texts(RendererBase& r, const Bbox& box);

  FigureBase* parent_;
  std::vector<std::unique_ptr<Line2D>> lines_;
  std::vector<std::unique_ptr<Artist>> artists_;
  std::unique_ptr<Legend> legend_;
  std::vector<std::pair<Point, std::unique_ptr<Text>>> texts_;  // axes fractions, text
  Axis xaxis_, yaxis_;
  Text title_;
  Rectangle patch_;
  class Spines;
  std::unique_ptr<Artist> spines_;
  std::optional<double> xlo_, xhi_, ylo_, yhi_;  // fixed limits
  Limits xlim_, ylim_;                           // limits in force (y in scaled units)
  Scale yscale_ = Scale::LINEAR;
  std::optional<Bbox> position_;
  Bbox box_;  // laid-out axes box
  bool laid_out_ = false;
  int color_index_ = 0;
};

}  // namespace plot
