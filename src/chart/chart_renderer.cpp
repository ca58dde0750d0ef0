#include "chart/chart_renderer.hpp"

#include "geometry/text_log.hpp"

#include "geometry/fonts.hpp"
#include "geometry/draw_helpers.hpp"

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

// std::llround for |v| < 2^62 (to nearest, halves away from zero), inline:
// v − trunc(v) is exact, so the result is the same.
inline std::int64_t round_half_away(double v) {
  const auto i = static_cast<std::int64_t>(v);
  const double f = v - static_cast<double>(i);
  return i + (f >= 0.5) - (f <= -0.5);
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
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const Point a0 = a;
  a = {a0.x + t0 * dx, a0.y + t0 * dy};
  b = {a0.x + t1 * dx, a0.y + t1 * dy};
  return true;
}

// --- Direct 32-bit span fills (the thick-line fast path) -----------------

// Fills rows [r0, r1] of pixel column x of a 32-bit surface (already clipped).
void fill_column(SDL_Surface* s, int x, int r0, int r1, Uint32 color) {
  auto* p = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(r0) * s->pitch + x * 4;
  for (int y = r0; y <= r1; ++y, p += s->pitch) *reinterpret_cast<Uint32*>(p) = color;
}

// The same column blended: each pixel becomes a·colour + (1 − a)·pixel,
// channel by channel (a = alpha / 255), through the surface's own masks.
void blend_column(SDL_Surface* s, int x, int r0, int r1, SDL_Color c) {
  const SDL_PixelFormat* f = s->format;
  const Uint32 a = c.a, keep = 255 - c.a;
  const auto mix = [&](Uint32 pixel, Uint32 mask, Uint8 shift, Uint32 value) {
    const Uint32 old = (pixel & mask) >> shift;
    return (((value * a + old * keep + 127) / 255) << shift) & mask;
  };
  auto* p = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(r0) * s->pitch + x * 4;
  for (int y = r0; y <= r1; ++y, p += s->pitch) {
    Uint32& px = *reinterpret_cast<Uint32*>(p);
    px = (px & ~(f->Rmask | f->Gmask | f->Bmask)) | mix(px, f->Rmask, f->Rshift, c.r) |
         mix(px, f->Gmask, f->Gshift, c.g) | mix(px, f->Bmask, f->Bshift, c.b);
  }
}

}  // namespace

SDL_Color to_sdl_color(const plot::Rgba& c, bool with_alpha) {
  return {to_byte(c.r), to_byte(c.g), to_byte(c.b), with_alpha ? to_byte(c.a) : std::uint8_t{255}};
}

ChartRenderer::ChartRenderer(double dpi_) : dpi(dpi_) {}

SDL_Surface* ChartRenderer::target() const {
  if (surface == nullptr) throw std::logic_error("the chart renderer has no surface to draw on");
  return surface;
}

void ChartRenderer::flush() {
  flush_gfx();
  flush_mask();
}

void ChartRenderer::flush_gfx() {
  if (gfx_pending_ && surface != nullptr) SDL_RenderFlush(gfx::renderer_for(surface));
  gfx_pending_ = false;
}

void ChartRenderer::flush_mask() {
  if (mask_.empty()) return;
  flush_gfx();  // what SDL2_gfx queued before these lines lies under them
  SDL_Surface* s = mask_surface_;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
    mask_.clear();
    gfx::throw_sdl_error("SDL_LockSurface");
  }
  const Uint32 color = SDL_MapRGB(s->format, mask_color_.r, mask_color_.g, mask_color_.b);
  if (mask_color_.a == 255) {
    mask_.take_runs([&](int x, int r0, int r1) { fill_column(s, x, r0, r1, color); });
  } else {
    // A translucent line: every pixel it covers blended once, however many
    // of its segments cross there.
    mask_.take_runs([&](int x, int r0, int r1) { blend_column(s, x, r0, r1, mask_color_); });
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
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
  // Opaque, except that a thick line keeps its colour's alpha.
  const SDL_Color color = to_sdl_color(face ? *face : gc.get_rgb(), !face);
  const double lw = gc.get_linewidth();
  const int w = std::isfinite(lw) ? static_cast<int>(std::clamp(lw, 0.0, 1000.0)) : 0;
  const bool aa = gc.get_antialiased() && w <= 1;

  // y ↦ H − y after the given transform, unless it is the identity kind.
  const plot::Affine2D flip = plot::Affine2D::from_rows(1, 0, 0, 0, -1, s->h);
  const plot::Affine2D total = plot::is_identity_kind(transform) ? transform : transform.followed_by(flip);

  Point prev{0, 0};
  std::vector<Point> poly;
  has_last_cap_ = false;
  // The segments go to a buffer kept from path to path; the points for a
  // fill are gathered only when the path has one to fill.
  std::vector<plot::Segment> segments = std::move(segments_);
  path.cleaned(total, segments);
  const bool fills = std::any_of(segments.begin(), segments.end(),
                                 [](const plot::Segment& seg) { return seg.code == plot::Code::CLOSEPOLY; });
  try {
    for (const plot::Segment& seg : segments) {
      switch (seg.code) {
        case plot::Code::LINETO:
          line(prev, seg.pts[0], color, w, aa);
          prev = seg.pts[0];
          if (fills) poly.push_back(prev);
          break;
        case plot::Code::CURVE3:
        case plot::Code::CURVE4: {
          std::array<Point, 4> ctrl{prev, seg.pts[0], seg.pts[1], seg.pts[2]};
          const int n = seg.n + 1;
          bezier(std::span<const Point>(ctrl.data(), static_cast<std::size_t>(n)), color, n);
          prev = seg.end();
          if (fills) poly.push_back(prev);
          break;
        }
        case plot::Code::CLOSEPOLY:
          if (poly.size() > 2) fill_polygon(poly, color);
          break;
        case plot::Code::MOVETO:
          if (fills) poly.push_back(seg.pts[0]);
          prev = seg.pts[0];
          break;
        default:
          prev = seg.pts[0];
          break;
      }
    }
  } catch (...) {
    mask_.clear();  // a failed path leaves no half-drawn thick lines behind
    segments_ = std::move(segments);
    throw;
  }
  segments_ = std::move(segments);
  flush_mask();
}

void ChartRenderer::line(Point a, Point b, SDL_Color c, int w, bool aa) {
  SDL_Surface* s = target();
  const double m = w + 2.0;  // keep the ends of thick lines that start just outside
  const double x0 = -m, y0 = -m, x1 = s->w + m, y1 = s->h + m;
  // (Ends inside the box are finite: NaN fails every comparison.)
  if (a.x >= x0 && a.x <= x1 && a.y >= y0 && a.y <= y1 && b.x >= x0 && b.x <= x1 && b.y >= y0 && b.y <= y1) {
    b = {a.x + (b.x - a.x), a.y + (b.y - a.y)};  // what clipping gives a segment wholly inside
  } else if (!(a.x - a.x == 0 && a.y - a.y == 0 && b.x - b.x == 0 && b.y - b.y == 0)) {
    return;  // NaN or ±inf: nothing to draw
  } else if (!clip_segment(a, b, x0, y0, x1, y1)) {
    return;
  }
  if (w > 1 && !aa && s->format->BytesPerPixel == 4) {
    thick_line(a, b, c, w);
    return;
  }
  flush_mask();
  SDL_Renderer* r = gfx::renderer_for(s);
  gfx_pending_ = true;
  if (aa)
    aalineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), c.r, c.g, c.b, 255);
  else if (w <= 1)
    lineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), c.r, c.g, c.b, 255);
  else
    thickLineRGBA(r, px16(a.x), px16(a.y), px16(b.x), px16(b.y), static_cast<Uint8>(std::min(w, 255)), c.r, c.g, c.b,
                  255);
}

// A line w pixels thick: along its major axis, one span per pixel step,
// w·L/|major| long so that the thickness across the line is w; round ends
// so that the segments of a polyline join without notches. The pixels go
// to the coverage mask; draw_path writes them when the path is done.
void ChartRenderer::thick_line(Point a, Point b, SDL_Color c, int w) {
  SDL_Surface* s = target();
  if (!mask_.empty() &&
      (mask_surface_ != s || !(mask_color_.r == c.r && mask_color_.g == c.g && mask_color_.b == c.b && mask_color_.a == c.a)))
    flush_mask();
  if (mask_.empty()) {
    if (mask_.width() != s->w || mask_.height() != s->h) mask_.reset(s->w, s->h);
    mask_surface_ = s;
    mask_color_ = c;
  }
  if (disc_width_ != w) make_disc(w);
  const int a_cx = px(a.x), a_top = px(a.y - w / 2.0);
  const int b_cx = px(b.x), b_top = px(b.y - w / 2.0);
  // Everything below lies within 2w + 2 pixels of the end points (spans are
  // at most w·√2 across, discs w; a disc's top is at most w above its
  // centre's row).
  const int margin = 2 * w + 2;
  mask_.touch(std::min(a_cx, b_cx) - margin, std::max(a_cx, b_cx) + margin, std::min(a_top, b_top) - margin,
              std::max(a_top, b_top) + w + margin);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Steps along the major axis; each step covers `count` pixels across it,
  // starting where the line's centre minus half the thickness falls.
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
    // (|start| and |slope| are bounded by the clipped surface and by 1.)
    std::int64_t fixed = round_half_away(start * 65536.0);
    const std::int64_t step = round_half_away(slope * 65536.0);
    // Steps with the same span start form a rectangle: cover it in one go
    // (a near-vertical line in a pixel column is one or two rectangles).
    auto rect = [&](int m, int m_end, std::int64_t s0) {
      const int lo = static_cast<int>(std::max<std::int64_t>(s0, 0));
      const int hi = static_cast<int>(std::min<std::int64_t>(s0 + count, minor_end));
      if (lo >= hi) return;
      if (x_major)
        mask_.set_inside(m, m_end - 1, lo, hi - 1);
      else
        mask_.set_inside(lo, hi - 1, m, m_end - 1);
    };
    if (m0 <= m1 && (fixed >> 16) == ((fixed + step * (m1 - m0)) >> 16)) {
      rect(m0, m1 + 1, fixed >> 16);  // the start never moves (the starts are monotonic)
    } else {
      for (int m = m0; m <= m1;) {
        const std::int64_t s0 = fixed >> 16;
        // Steps until the start moves; the operands fit 32 bits (|step| ≤ 2^16).
        std::int64_t n = m1 - m + 1;
        if (step > 0)
          n = std::min<std::int64_t>(
              n, static_cast<std::uint32_t>((s0 + 1) * 65536 - fixed + step - 1) / static_cast<std::uint32_t>(step));
        if (step < 0)
          n = std::min<std::int64_t>(
              n, static_cast<std::uint32_t>(fixed - s0 * 65536) / static_cast<std::uint32_t>(-step) + 1);
        const int m_end = m + static_cast<int>(n);
        rect(m, m_end, s0);
        fixed += step * n;
        m = m_end;
      }
    }
  }
  auto disc = [&](int cx, int top) {
    if (cx + disc_left_ >= 0 && cx + disc_right_ < s->w && top >= 0 && top + w <= s->h && w <= 64) {
      for (int k = 0; k < static_cast<int>(disc_columns_.size()); ++k)
        mask_.set_pattern(cx + disc_left_ + k, top, disc_columns_[static_cast<std::size_t>(k)]);
    } else {
      for (const DiscRun& d : disc_runs_) mask_.set_rect(cx + d.dx0, cx + d.dx1, top + d.r0, top + d.r1);
    }
  };
  // A polyline's segments share their ends: one disc per joint is enough.
  if (!has_last_cap_ || !(last_cap_ == a)) disc(a_cx, a_top);
  disc(b_cx, b_top);
  last_cap_ = b;
  has_last_cap_ = true;
}

// Row j of a disc of diameter w spans columns px(−h)..px(h) − 1 about its
// centre, h = √(r² − off²); the same pixels as column runs, neighbouring
// columns with the same run making one rectangle.
void ChartRenderer::make_disc(int w) {
  disc_width_ = w;
  disc_runs_.clear();
  const double r = w / 2.0;
  std::vector<std::pair<int, int>> rows;
  for (int j = 0; j < w; ++j) {
    const double off = j + 0.5 - r;
    const double half = std::sqrt(std::max(0.0, r * r - off * off));
    rows.emplace_back(px(-half), px(half) - 1);
  }
  auto covered = [&](int j, int dcol) {
    return j >= 0 && j < w && rows[static_cast<std::size_t>(j)].first <= dcol &&
           dcol <= rows[static_cast<std::size_t>(j)].second;
  };
  int lo = 0, hi = -1;
  for (const auto& [first, last] : rows) lo = std::min(lo, first), hi = std::max(hi, last);
  disc_left_ = lo, disc_right_ = hi;
  // Each column's rows as bits, for discs that lie on the surface.
  disc_columns_.clear();
  for (int dcol = lo; dcol <= hi; ++dcol) {
    std::uint64_t bits = 0;
    for (int j = 0; j < std::min(w, 64); ++j)
      if (covered(j, dcol)) bits |= std::uint64_t{1} << j;
    disc_columns_.push_back(bits);
  }
  for (int dcol = lo; dcol <= hi; ++dcol) {
    for (int j = 0; j < w; ++j) {
      if (!covered(j, dcol) || covered(j - 1, dcol)) continue;
      int r1 = j;
      while (covered(r1 + 1, dcol)) ++r1;
      auto same_rows = [&](const DiscRun& d) { return d.dx1 == dcol - 1 && d.r0 == j && d.r1 == r1; };
      if (auto it = std::find_if(disc_runs_.begin(), disc_runs_.end(), same_rows); it != disc_runs_.end())
        it->dx1 = dcol;
      else
        disc_runs_.push_back({dcol, dcol, j, r1});
    }
  }
}

void ChartRenderer::bezier(std::span<const Point> ctrl, SDL_Color c, int steps) {
  std::array<Sint16, 4> vx{}, vy{};
  const std::size_t n = std::min<std::size_t>(ctrl.size(), 4);
  for (std::size_t i = 0; i < n; ++i) vx[i] = px16(ctrl[i].x), vy[i] = px16(ctrl[i].y);
  flush_mask();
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
        draw::fill_rect(s, clipped, c);
      }
      return;
    }
  }
  flush_mask();
  gfx_pending_ = true;
  filledPolygonRGBA(gfx::renderer_for(target()), vx.data(), vy.data(), static_cast<int>(vx.size()), c.r, c.g, c.b, 255);
}

// =====================================================================
// [SECTION] Text and images
// =====================================================================

TTF_Font* ChartRenderer::font_for(const plot::FontProperties& prop) const {
  if (!std::isfinite(prop.size) || prop.size < 0) throw std::invalid_argument("font size is not a usable number");
  // Two pixels a point at 100 dots per inch, in proportion at others (a
  // window's chart drawn at the frame's scale).
  const int px_size = static_cast<int>(std::min(prop.size * 2 * dpi / 100, 4096.0));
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
  if (!std::isfinite(top_left.x) || !std::isfinite(top_left.y))
    throw std::invalid_argument("a copy position is not finite");
  SDL_Rect at{px(std::clamp(top_left.x, -1e6, 1e6)), px(std::clamp(top_left.y, -1e6, 1e6)), 0, 0};
  flush();
  const SDL_Rect placed = at;
  if (SDL_BlitSurface(src, nullptr, dst, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  if (textlog::is_open() && src->userdata != nullptr) textlog::blitted(src, nullptr, dst, placed.x, placed.y);
}

void ChartRenderer::draw_image(plot::GraphicsContextBase&, double x, double y, const plot::Image& im) {
  SDL_Surface* dst = target();
  if (im.rows < 0 || im.cols < 0 || im.rgba.size() != static_cast<std::size_t>(im.rows) * im.cols * 4)
    throw std::invalid_argument("image data does not match its size");
  gfx::SurfacePtr src = gfx::make_rgba_surface(im.cols, im.rows);
  const std::size_t row_bytes = static_cast<std::size_t>(im.cols) * 4;
  for (int r = 0; r < im.rows; ++r) {  // last row on top
    const std::uint8_t* from = im.rgba.data() + static_cast<std::size_t>(im.rows - 1 - r) * row_bytes;
    std::copy(from, from + row_bytes,
              static_cast<std::uint8_t*>(src->pixels) + static_cast<std::ptrdiff_t>(r) * src->pitch);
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
