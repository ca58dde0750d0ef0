// The boundary between the plotting layer and its backends: the renderer
// base, the graphics context, font properties, images and regions.
//
// Artists lay themselves out in display coordinates (pixels, origin at the
// bottom-left, y upwards) and hand paths, texts and images to a renderer.
// A backend derives from RendererBase and overrides what it can draw; every
// operation it leaves alone fails with NotImplementedError or keeps the
// base's neutral answer.
#pragma once

#include "plot/colors.hpp"
#include "plot/path.hpp"
#include "plot/transforms.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plot {

class Text;

// An operation a backend does not offer.
class NotImplementedError : public std::logic_error {
 public:
  NotImplementedError() : std::logic_error("not implemented") {}
  explicit NotImplementedError(const std::string& what) : std::logic_error(what) {}
};

struct FontProperties {
  std::string family = "sans-serif";  // informative; the file decides the face
  std::string fname;                  // font file; empty = the backend's default font
  double size = 10;                   // points
};

// An RGBA image of rows × cols pixels, 4 bytes each; row 0 is the bottom
// row of the picture (display coordinates grow upwards).
struct Image {
  int rows = 0;                    // height in pixels
  int cols = 0;                    // width in pixels
  std::vector<std::uint8_t> rgba;  // rows * cols * 4 bytes, row by row
};

// A saved piece of a canvas; backends derive to hold their pixels.
struct Region {
  virtual ~Region() = default;
  Bbox bbox;  // the box that was asked for
};

// Drawing state handed with every primitive. This layer keeps all of it;
// a backend reads what it can apply.
class GraphicsContextBase {
 public:
  virtual ~GraphicsContextBase() = default;

  void set_foreground(const Rgba& c) { rgba_ = c; }
  const Rgba& get_rgb() const { return rgba_; }
  void set_alpha(double a) { rgba_.a = a; }
  void set_linewidth(double points) { linewidth_ = points; }
  double get_linewidth() const { return linewidth_; }
  void set_antialiased(bool aa) { antialiased_ = aa; }
  bool get_antialiased() const { return antialiased_; }

  void set_clip_rectangle(std::optional<Bbox> box) { clip_rect_ = box; }
  const std::optional<Bbox>& get_clip_rectangle() const { return clip_rect_; }
  void set_clip_path(std::optional<Path> p) { clip_path_ = std::move(p); }
  const std::optional<Path>& get_clip_path() const { return clip_path_; }
  void set_dashes(double offset, std::vector<double> pattern) {
    dash_offset_ = offset;
    dashes_ = std::move(pattern);
  }
  const std::vector<double>& get_dashes() const { return dashes_; }
  double get_dash_offset() const { return dash_offset_; }
  void set_capstyle(std::string s) { capstyle_ = std::move(s); }
  const std::string& get_capstyle() const { return capstyle_; }
  void set_joinstyle(std::string s) { joinstyle_ = std::move(s); }
  const std::string& get_joinstyle() const { return joinstyle_; }
  void set_hatch(std::string h) { hatch_ = std::move(h); }
  const std::string& get_hatch() const { return hatch_; }

 private:
  Rgba rgba_{0, 0, 0, 1};
  double linewidth_ = 1;
  bool antialiased_ = true;
  std::optional<Bbox> clip_rect_;
  std::optional<Path> clip_path_;
  double dash_offset_ = 0;
  std::vector<double> dashes_;  // empty = solid
  std::string capstyle_ = "butt";
  std::string joinstyle_ = "round";
  std::string hatch_;
};

struct TextExtent {
  double width = 0;    // pixels
  double height = 0;   // pixels, the whole line as drawn
  double descent = 0;  // pixels below the baseline
};

class RendererBase {
 public:
  virtual ~RendererBase() = default;

  // Draws `path` through `transform`, filled with `face` when given.
  virtual void draw_path(GraphicsContextBase& gc, const Path& path, const Affine2D& transform,
                         std::optional<Rgba> face = std::nullopt);
  // Draws an image with its bottom-left corner at (x, y).
  virtual void draw_image(GraphicsContextBase& gc, double x, double y, const Image& im);
  // Draws `s` anchored at (x, y); `mtext`, when given, says the alignment.
  virtual void draw_text(GraphicsContextBase& gc, double x, double y, std::string_view s, const FontProperties& prop,
                         double angle, bool ismath = false, const Text* mtext = nullptr);
  // Whether y grows downwards in the coordinates this renderer receives.
  virtual bool flipy() const { return true; }
  virtual std::pair<double, double> get_canvas_width_height() const { return {1, 1}; }
  virtual TextExtent get_text_width_height_descent(std::string_view s, const FontProperties& prop, bool ismath = false);
  virtual std::unique_ptr<GraphicsContextBase> new_gc() { return std::make_unique<GraphicsContextBase>(); }
  virtual double points_to_pixels(double points) const { return points; }
  virtual void clear() {}
  virtual std::unique_ptr<Region> copy_from_bbox(const Bbox& bbox);
};

}  // namespace plot
