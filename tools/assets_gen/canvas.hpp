// A drawing surface with the few primitives the generated pictures need:
// text (wrapped or anchored), anti-aliased and thick lines, dashed lines,
// polygons, circles, arrows and function plots. Coordinates are pixels.
#pragma once

#include "geometry/draw_helpers.hpp"
#include "geometry/geometry.hpp"
#include "geometry/surface.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

using geo::Color;

// Faces: prose in the screens' family, formulas in a face with the maths
// signs (√, ⟨⟩, subscripts, Greek).
inline constexpr std::string_view PROSE = "corbel";
inline constexpr std::string_view MATHS = "DejaVu Sans";

class Canvas {
 public:
  // Every coordinate, size and thickness given to the canvas is in its own
  // units; its pixels are `zoom` times as many each way (a page drawn
  // sharp for a large display).
  Canvas(int width, int height, Color background, double zoom = 1);

  SDL_Surface* surface() const { return surface_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

  // Text whose anchor `ort` lies at (x, y); returns the rendered width.
  int text(std::string_view s, std::string_view family, int px, bool bold, Color c, double x, double y,
           geo::PositionOrientation ort = geo::PositionOrientation::TOP_LEFT);
  // Word-wrapped text in a column; returns the y below the last line.
  int paragraph(std::string_view s, std::string_view family, int px, bool bold, Color c, int x, int y, int width,
                int line_height);

  void rect(int x, int y, int w, int h, Color c);
  void rounded_rect(int x, int y, int w, int h, int radius, Color c);
  void frame(int x, int y, int w, int h, Color c);
  void line(double x1, double y1, double x2, double y2, Color c, int thickness = 1);
  void dashed(double x1, double y1, double x2, double y2, Color c, double dash = 6);
  void polygon(const std::vector<geo::Vec2>& pts, Color c);
  void disk(double x, double y, double radius, Color c);
  void ring(double x, double y, double radius, Color c, int thickness = 1);
  void ellipse(double cx, double cy, double rx, double ry, double angle, Color c, int thickness = 2);
  void arrow(double x1, double y1, double x2, double y2, Color c, double body = 2.5, double head_w = 11,
             double head_h = 12);
  // y = f(x) over [x0, x1] mapped into the box (bx, by, bw, bh) whose
  // bottom is y0 and top y1.
  void plot(const std::function<double(double)>& f, double x0, double x1, double y0, double y1, int bx, int by, int bw,
            int bh, Color c, int thickness = 2, bool dashed_line = false);

  // Writes a PNG or JPEG by the file's extension; throws on failure.
  void save(const std::string& path) const;

 private:
  Sint16 px(double v) const;  // a canvas unit in whole pixels
  gfx::SurfacePtr surface_;
  SDL_Renderer* renderer_;
  int width_, height_;
  double zoom_;
};

}  // namespace assets
