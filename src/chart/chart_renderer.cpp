#include "chart_renderer.hpp"

#include "fonts.hpp"

#include "plot/artist.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace chart {
namespace {

using plot::Point;

std::uint8_t to_byte(double fraction) {
  if (!(fraction > 0)) return 0;  // also NaN
  if (fraction >= 1) return 255;
  return static_cast<std::uint8_t>(fraction * 255);
}

// Whole pixels: round half up, floor(v + 0.5). Callers clip or clamp first,
// so the value is finite and well inside int range. (Written with a cast:
// without SSE4.1, std::floor is a library call, and thick lines take one
// per row.)
int px(double v) {
  const double u = v + 0.5;
  const int i = static_cast<int>(u);
  return i - (u < i);
}

// SDL2_gfx takes 16-bit coordinates.
Sint16 px16(double v) {
  if (!std::isfinite(v)) throw std::invalid_argument("a drawing coordinate is not finite");
  return static_cast<Sint16>(px(std::clamp(v, -32000.0, 32000.0)));
}

// Clips the segment a–b to the box [lo, hi]² (Liang–Barsky); false when
// nothing of it is inside.
bool clip_segment(Point& a, Point& b, double x0, double y0, double x1, double y1) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const std::array<double, 4> p{-dx, dx, -dy, dy};
  const std::array<double, 4> q{a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const Point a0 = a;
  a = {a0.x + t0 * dx, a0.y + t0 * dy};
  b = {a0.x + t1 * dx, a0.y + t1 * dy};
  return true;
}

// --- Direct 32-bit span fills (the thick-line fast path) -----------------

// Fills columns [x0, x1) of rows [y0, y1) of a 32-bit surface (already clipped).
void fill_rect(SDL_Surface* s, int x0, int x1, int y0, int y1, Uint32 color) {
  auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y0) * s->pitch;
  for (int y = y0; y < y1; ++y, row += s->pitch) std::fill_n(reinterpret_cast<Uint32*>(row) + x0, x1 - x0, color);
}

struct Pixels {
  SDL_Surface* s;
  Uint32 color;
  void hspan(int y, int x0, int x1) const {  // inclusive
    if (y < 0 || y >= s->h) return;
    x0 = std::max(x0, 0), x1 = std::min(x1, s->w - 1);
    if (x0 > x1) return;
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    std::fill(row + x0, row + x1 + 1, color);
  }
  // A disc at c (the round joins of thick lines): row j spans
  // [px(c.x) + rows[j].first, px(c.x) + rows[j].second].
  void disc(Point c, const std::vector<std::pair<int, int>>& rows) const {
    const int top = px(c.y - rows.size() / 2.0), cx = px(c.x);
    for (std::size_t j = 0; j < rows.size(); ++j) hspan(top + static_cast<int>(j), cx + rows[j].first, cx + rows[j].second);
  }
};

}  // namespace

SDL_Color to_sdl_color(const plot::Rgba& c, bool with_alpha) {
  return {to_byte(c.r), to_byte(c.g), to_byte(c.b), with_alpha ? to_byte(c.a) : std::uint8_t{255}};
}

ChartRenderer::ChartRenderer(double dpi_) : dpi(dpi_) {}

SDL_Rect ChartRenderer::bbox_to_rect(const plot::Bbox&) const { throw plot::NotImplementedError(); }

SDL_Surface* ChartRenderer::target() const {
  if (surface == nullptr) throw std::logic_error("the chart renderer has no surface to draw on");
  return surface;
}

void ChartRenderer::flush() {
  if (gfx_pending_ && surface != nullptr) SDL_RenderFlush(gfx::renderer_for(surface));
  gfx_pending_ = false;
}

// =====================================================================
// [SECTION] Paths
// =====================================================================

// The path walk: P, the previous point, starts at (0, 0); Q collects the
// end point of every move, line and curve for the whole path and is never
// emptied, so a second CLOSEPOLY fills through the points of both outlines.
void ChartRenderer::draw_path(plot::GraphicsContextBase& gc, const plot::Path& path, const plot::Affine2D& transform,
                              std::optional<plot::Rgba> face) {
  SDL_Surface* s = target();
  const SDL_Color color = to_sdl_color(face ? *face : gc.get_rgb(), false);
  const double lw = gc.get_linewidth();
  const int w = std::isfinite(lw) ? static_cast<int>(std::clamp(lw, 0.0, 1000.0)) : 0;
  const bool aa = gc.get_antialiased() && w <= 1;

  // y ↦ H − y after the given transform, unless it is the identity kind.
  const plot::Affine2D flip = plot::Affine2D::from_rows(1, 0, 0, 0, -1, s->h);
  const plot::Affine2D total = plot::is_identity_kind(transform) ? transform : transform.followed_by(flip);

  Point prev{0, 0};
  std::vector<Point> poly;
  has_last_cap_ = false;
  has_mapped_ = false;  // the surface (and its format) may have changed
  for (const plot::Segment& seg : path.cleaned(total)) {
    switch (seg.code) {
      case plot::Code::LINETO:
        line(prev, seg.pts[0], color, w, aa);
        prev = seg.pts[0];
        poly.push_back(prev);
        break;
      case plot::Code::CURVE3:
      case plot::Code::CURVE4: {
        std::array<Point, 4> ctrl{prev, seg.pts[0], seg.pts[1], seg.pts[2]};
        const int n = seg.n + 1;
        bezier(std::span<const Point>(ctrl.data(), static_cast<std::size_t>(n)), color, n);
        prev = seg.end();
        poly.push_back(prev);
        break;
      }
      case plot::Code::CLOSEPOLY:
        if (poly.size() > 2) fill_polygon(poly, color);
        break;
      case plot::Code::MOVETO:
        poly.push_back(seg.pts[0]);
        prev = seg.pts[0];
        break;
      default:
        prev = seg.pts[0];
        break;
    }
  }
}

void ChartRenderer::line(Point a, Point b, SDL_Color c, int w, bool aa) {
  SDL_Surface* s = target();
  const double m = w + 2.0;  // keep the ends of thick lines that start just outside
  if (!clip_segment(a, b, -m, -m, s->w + m, s->h + m)) return;
  if (w > 1 && !aa && s->format->BytesPerPixel == 4) {
    thick_line(a, b, c, w);
    return;
  }
  SDL_Renderer* r = gfx::renderer_for(s);
  gfx_pending_ = true;
  if (aa) aalineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), c.r, c.g, c.b, 255);
  else if (w <= 1) lineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), c.r, c.g, c.b, 255);
  else thickLineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), static_cast<Uint8>(std::min(w, 255)), c.r, c.g, c.b, 255);
}

// A line w pixels thick: along its major axis, one span per pixel step,
// w·L/|major| long so that the thickness across the line is w; round ends
// so that the segments of a polyline join without notches.
void ChartRenderer::thick_line(Point a, Point b, SDL_Color c, int w) {
  SDL_Surface* s = target();
  flush();
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) gfx::throw_sdl_error("SDL_LockSurface");
  if (!has_mapped_ || !(mapped_from_.r == c.r && mapped_from_.g == c.g && mapped_from_.b == c.b)) {
    mapped_ = SDL_MapRGB(s->format, c.r, c.g, c.b);  // a polyline keeps one colour
    mapped_from_ = c;
    has_mapped_ = true;
  }
  const Pixels pix{s, mapped_};
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Steps along the major axis; each step fills `count` pixels across it,
  // starting where the line's centre minus half the thickness falls.
  const Uint32 color = pix.color;
  if (len > 1e-9) {
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const double d_major = x_major ? dx : dy, d_minor = x_major ? dy : dx;
    const double a_major = x_major ? a.x : a.y, a_minor = x_major ? a.y : a.x;
    const double t = w * len / std::abs(d_major);
    const int count = std::max(1, px(t));
    const int major_end = x_major ? s->w : s->h, minor_end = x_major ? s->h : s->w;
    const int m0 = std::max(px(std::min(a_major, a_major + d_major)), 0);
    const int m1 = std::min(px(std::max(a_major, a_major + d_major)), major_end - 1);
    // The start of each span by a 16.16 fixed-point DDA: floor by shift,
    // no float-to-int conversion per step.
    const double slope = d_minor / d_major;
    const double start = a_minor + (m0 - a_major) * slope - t / 2 + 0.5;  // + 0.5: round half up
    auto fixed = static_cast<std::int64_t>(std::llround(start * 65536.0));
    const auto step = static_cast<std::int64_t>(std::llround(slope * 65536.0));
    // Steps with the same span start form a rectangle: fill it in one go
    // (a near-vertical line in a pixel column is one or two rectangles).
    for (int m = m0; m <= m1;) {
      const std::int64_t s0 = fixed >> 16;
      std::int64_t n = m1 - m + 1;  // steps until the start moves
      if (step > 0) n = std::min(n, ((s0 + 1) * 65536 - fixed + step - 1) / step);
      if (step < 0) n = std::min(n, (fixed - s0 * 65536) / -step + 1);
      const int lo = static_cast<int>(std::max<std::int64_t>(s0, 0));
      const int hi = static_cast<int>(std::min<std::int64_t>(s0 + count, minor_end));
      const int m_end = m + static_cast<int>(n);
      if (lo < hi) {
        if (x_major) fill_rect(s, m, m_end, lo, hi, color);
        else fill_rect(s, lo, hi, m, m_end, color);
      }
      fixed += step * n;
      m = m_end;
    }
  }
  if (disc_width_ != w) {  // rows of a disc of diameter w: half-width √(r² − off²)
    disc_width_ = w;
    disc_rows_.clear();
    const double r = w / 2.0;
    for (int j = 0; j < w; ++j) {
      const double off = j + 0.5 - r;
      const double half = std::sqrt(std::max(0.0, r * r - off * off));
      disc_rows_.emplace_back(px(-half), px(half) - 1);
    }
  }
  // A polyline's segments share their ends: one disc per joint is enough.
  if (!has_last_cap_ || !(last_cap_ == a)) pix.disc(a, disc_rows_);
  pix.disc(b, disc_rows_);
  last_cap_ = b;
  has_last_cap_ = true;
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void ChartRenderer::bezier(std::span<const Point> ctrl, SDL_Color c, int steps) {
  std::array<Sint16, 4> vx{}, vy{};
  const std::size_t n = std::min<std::size_t>(ctrl.size(), 4);
  for (std::size_t i = 0; i < n; ++i) vx[i] = px16(ctrl[i].x), vy[i] = px16(ctrl[i].y);
  gfx_pending_ = true;
  bezierRGBA(gfx::renderer_for(target()), vx.data(), vy.data(), static_cast<int>(n), steps, c.r, c.g, c.b, 255);
}

namespace {

// The box of an axis-aligned rectangle given as 4 corners (or 5, closed),
// each edge horizontal or vertical, with some width and height; nullopt for
// any other polygon.
std::optional<SDL_Rect> axis_rectangle(const std::vector<Sint16>& vx, const std::vector<Sint16>& vy) {
  std::size_t n = vx.size();
  if (n == 5 && vx[4] == vx[0] && vy[4] == vy[0]) n = 4;
  if (n != 4) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t j = (i + 1) % 4;
    if (vx[i] != vx[j] && vy[i] != vy[j]) return std::nullopt;  // a slanted edge
  }
  const auto [x0, x1] = std::minmax({vx[0], vx[1], vx[2], vx[3]});
  const auto [y0, y1] = std::minmax({vy[0], vy[1], vy[2], vy[3]});
  // Two distinct values on each axis, each corner on both: a true rectangle.
  for (std::size_t i = 0; i < 4; ++i) {
    if ((vx[i] != x0 && vx[i] != x1) || (vy[i] != y0 && vy[i] != y1)) return std::nullopt;
  }
  if (x0 == x1 || y0 == y1) return std::nullopt;
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

void ChartRenderer::fill_polygon(std::span<const Point> pts, SDL_Color c) {
  std::vector<Sint16> vx, vy;
  vx.reserve(pts.size()), vy.reserve(pts.size());
  for (Point p : pts) vx.push_back(px16(p.x)), vy.push_back(px16(p.y));
  SDL_Surface* s = target();
  if (s->format->BytesPerPixel == 4) {
    // The figure and axes backgrounds: SDL2_gfx's scan-line fill covers
    // rows min y..max y and columns min x..max x of such a rectangle, one
    // opaque line per row through the software renderer. The same pixels
    // written directly cost a fraction of that (the tests compare both).
    if (const auto box = axis_rectangle(vx, vy)) {
      SDL_Rect clipped;
      const SDL_Rect whole{0, 0, s->w, s->h};
      if (SDL_IntersectRect(&*box, &whole, &clipped) == SDL_TRUE) {
        flush();
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) gfx::throw_sdl_error("SDL_LockSurface");
        fill_rect(s, clipped.x, clipped.x + clipped.w, clipped.y, clipped.y + clipped.h,
                  SDL_MapRGB(s->format, c.r, c.g, c.b));
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      }
      return;
    }
  }
  gfx_pending_ = true;
  filledPolygonRGBA(gfx::renderer_for(target()), vx.data(), vy.data(), static_cast<int>(vx.size()), c.r, c.g, c.b, 255);
}

// =====================================================================
// [SECTION] Text and images
// =====================================================================

TTF_Font* ChartRenderer::font_for(const plot::FontProperties& prop) {
  if (!std::isfinite(prop.size) || prop.size < 0) throw std::invalid_argument("font size is not a usable number");
  const int px_size = static_cast<int>(std::min(prop.size * 2, 4096.0));
  return fonts::file_font(prop.fname.empty() ? fonts::default_font_path() : prop.fname, px_size);
}

plot::TextExtent ChartRenderer::get_text_width_height_descent(std::string_view s, const plot::FontProperties& prop,
                                                              bool) {
  TTF_Font* font = font_for(prop);
  const fonts::TextExtent e = fonts::measure(font, s);
  return {static_cast<double>(e.width), static_cast<double>(e.height), static_cast<double>(-TTF_FontDescent(font))};
}

void ChartRenderer::draw_text(plot::GraphicsContextBase& gc, double x, double y, std::string_view s,
                              const plot::FontProperties& prop, double, bool, const plot::Text* mtext) {
  SDL_Surface* dst = target();
  if (!std::isfinite(x) || !std::isfinite(y)) throw std::invalid_argument("text position is not finite");
  TTF_Font* font = font_for(prop);  // initialises the font layer when needed
  gfx::SurfacePtr img = fonts::render(font, s, to_sdl_color(gc.get_rgb(), true), gc.get_antialiased());
  const fonts::TextExtent e = fonts::measure(font, s);
  const std::string_view ha = mtext != nullptr ? std::string_view(mtext->get_ha()) : "center";
  const std::string_view va = mtext != nullptr ? std::string_view(mtext->get_va()) : "center";
  double hoff = 0, voff = 0;
  if (ha == "center") hoff = -e.width / 2.0;
  if (ha == "right") hoff = -e.width;
  if (va == "center" || va == "center_baseline") voff = -e.height / 2.0;
  if (va == "bottom" || va == "baseline") voff = -e.height;
  copy(img.get(), {x + hoff, dst->h - y + voff});
}

void ChartRenderer::copy(SDL_Surface* src, Point top_left) {
  SDL_Surface* dst = target();
  if (!std::isfinite(top_left.x) || !std::isfinite(top_left.y)) throw std::invalid_argument("a copy position is not finite");
  SDL_Rect at{px(std::clamp(top_left.x, -1e6, 1e6)), px(std::clamp(top_left.y, -1e6, 1e6)), 0, 0};
  flush();
  if (SDL_BlitSurface(src, nullptr, dst, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

void ChartRenderer::draw_image(plot::GraphicsContextBase&, double x, double y, const plot::Image& im) {
  SDL_Surface* dst = target();
  if (im.rows < 0 || im.cols < 0 || im.rgba.size() != static_cast<std::size_t>(im.rows) * im.cols * 4)
    throw std::invalid_argument("image data does not match its size");
  gfx::SurfacePtr src = gfx::make_rgba_surface(im.cols, im.rows);
  const std::size_t row_bytes = static_cast<std::size_t>(im.cols) * 4;
  for (int r = 0; r < im.rows; ++r) {  // last row on top
    const std::uint8_t* from = im.rgba.data() + static_cast<std::size_t>(im.rows - 1 - r) * row_bytes;
    std::copy(from, from + row_bytes, static_cast<std::uint8_t*>(src->pixels) + static_cast<std::ptrdiff_t>(r) * src->pitch);
  }
  SDL_SetSurfaceBlendMode(src.get(), SDL_BLENDMODE_BLEND);
  copy(src.get(), {x, dst->h - y - im.rows});
}

// =====================================================================
// [SECTION] Whole surface
// =====================================================================

void ChartRenderer::clear() {
  SDL_Surface* s = target();
  flush();
  if (SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255)) != 0) gfx::throw_sdl_error("SDL_FillRect");
}

std::unique_ptr<plot::Region> ChartRenderer::copy_from_bbox(const plot::Bbox& bbox) {
  SDL_Surface* s = target();
  flush();
  auto region = std::make_unique<ChartRegion>();
  region->bbox = bbox;
  region->surface = gfx::adopt(SDL_ConvertSurface(s, s->format, 0), "SDL_ConvertSurface");
  return region;
}

}  // namespace chart
