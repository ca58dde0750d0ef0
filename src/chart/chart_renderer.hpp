// ChartRenderer: rasterises what the plotting layer draws (paths, texts,
// images) onto an SDL surface.
//
// Conventions, as the plotting layer is told:
//   - y is not flipped by the layer (flipy() is false): positions arrive
//     with y upwards and the renderer maps y ↦ H − y itself, H being the
//     height of `surface` at the time of the call;
//   - one point is one pixel; fonts are opened at twice their point size;
//   - colours of paths are opaque; clipping, dashes, caps, joins and
//     hatches are not applied;
//   - texts are measured with the very font draw_text will use, so the
//     layout places them at their real size.
//
// The raster core is four small virtual operations (line, Bézier, polygon
// fill, surface copy). Thick plain lines go to a
// span filler of our own that writes 32-bit pixels directly: SDL2_gfx's
// thick lines cost a filled polygon each, and a chart of 4 × 3,000 short
// segments 5 pixels wide took tens of milliseconds that way.
#pragma once

#include "chart/coverage_mask.hpp"
#include "geometry/surface.hpp"

#include "plot/renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace chart {

// The plotting layer's default graphics context; this backend reads its
// colour, line width and anti-aliasing flag.
class ChartGraphicsContext : public plot::GraphicsContextBase {};

// A full copy of a surface, with the box that was asked for.
struct ChartRegion : plot::Region {
  gfx::SurfacePtr surface;  // same size and format as the copied surface
};

// A colour as whole 0..255 components (fractions × 255, truncated, clamped).
SDL_Color to_sdl_color(const plot::Rgba& c, bool with_alpha);

class ChartRenderer : public plot::RendererBase {
 public:
  explicit ChartRenderer(double dpi);

  double dpi;                      // the figure's dots per inch (scales the texts: 2 pixels a point at 100)
  SDL_Surface* surface = nullptr;  // where to draw; set by the owner before drawing

  void draw_path(plot::GraphicsContextBase& gc, const plot::Path& path, const plot::Affine2D& transform,
                 std::optional<plot::Rgba> face = std::nullopt) override;
  void draw_image(plot::GraphicsContextBase& gc, double x, double y, const plot::Image& im) override;
  void draw_text(plot::GraphicsContextBase& gc, double x, double y, std::string_view s,
                 const plot::FontProperties& prop, double angle, bool ismath = false,
                 const plot::Text* mtext = nullptr) override;
  bool flipy() const override { return false; }
  std::pair<double, double> get_canvas_width_height() const override { return {100, 100}; }
  plot::TextExtent get_text_width_height_descent(std::string_view s, const plot::FontProperties& prop,
                                                 bool ismath = false) override;
  std::unique_ptr<plot::GraphicsContextBase> new_gc() override { return std::make_unique<ChartGraphicsContext>(); }
  double points_to_pixels(double points) const override { return points; }
  void clear() override;
  std::unique_ptr<plot::Region> copy_from_bbox(const plot::Bbox& bbox) override;

  // Completes drawing still pending (queued in SDL's renderer, or thick
  // lines gathered in the coverage mask); call before reading the pixels.
  void flush();

  // The font draw_text uses for `prop`: its file (or the default font) at
  // twice the point size, truncated.
  TTF_Font* font_for(const plot::FontProperties& prop) const;

 protected:
  // --- Raster core, in surface pixels (y down) ---------------------------
  // A line of width w: anti-aliased and one pixel wide when `aa`, else
  // plain (widths 0 and 1 both draw one pixel).
  virtual void line(plot::Point a, plot::Point b, SDL_Color c, int w, bool aa);
  // The Bézier curve of 3 or 4 control points, with `steps` interpolation steps.
  virtual void bezier(std::span<const plot::Point> ctrl, SDL_Color c, int steps);
  // A filled polygon through the points, in order (not anti-aliased).
  virtual void fill_polygon(std::span<const plot::Point> pts, SDL_Color c);
  // Copies `src` with its top-left corner at (x, y), blended by its alpha.
  virtual void copy(SDL_Surface* src, plot::Point top_left);

  SDL_Surface* target() const;  // `surface`, or throws when it is not set

 private:
  void thick_line(plot::Point a, plot::Point b, SDL_Color c, int w);
  void make_disc(int w);  // disc_runs_ and disc_columns_ for diameter w
  void flush_gfx();       // runs what SDL2_gfx queued
  void flush_mask();      // writes the gathered thick-line pixels (after flush_gfx)

  bool gfx_pending_ = false;             // SDL2_gfx drew since the last flush
  std::vector<plot::Segment> segments_;  // draw_path's buffer, kept for its storage
  plot::Point last_cap_{};               // where the previous thick segment ended
  bool has_last_cap_ = false;
  // Thick lines of the current path, written by flush_mask: the pixels,
  // their colour and the surface they belong to.
  CoverageMask mask_;
  SDL_Color mask_color_{};
  SDL_Surface* mask_surface_ = nullptr;
  int disc_width_ = 0;  // the width disc_runs_ was made for
  // A disc of that diameter as rectangles: columns cx + dx0..dx1, rows top + r0..r1.
  struct DiscRun {
    int dx0, dx1, r0, r1;
  };
  std::vector<DiscRun> disc_runs_;
  int disc_left_ = 0, disc_right_ = -1;      // the columns the disc spans about its centre
  std::vector<std::uint64_t> disc_columns_;  // their rows as bits (row j: bit j), for w ≤ 64
};

}  // namespace chart
