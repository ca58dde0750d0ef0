#include "geometry/draw_helpers.hpp"
#include "geometry/text_log.hpp"

#include "geometry/fonts.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace draw {

// ---------------------------------------------------------------------------
// [SECTION] Conversions
// ---------------------------------------------------------------------------

SDL_Color to_sdl(Color c) {
  return {static_cast<Uint8>(c.red), static_cast<Uint8>(c.green), static_cast<Uint8>(c.blue), 255};
}

SDL_Rect to_sdl(Rectangle r) { return {r.left, r.top, r.width, r.height}; }

// ---------------------------------------------------------------------------
// [SECTION] Shapes
// ---------------------------------------------------------------------------

void fill_rect(SDL_Surface* surface, SDL_Rect rect, Uint32 pixel) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (surface->format->BytesPerPixel != 4) {
    if (SDL_FillRect(surface, &rect, pixel) != 0) gfx::throw_sdl_error("SDL_FillRect");
    return;
  }
  SDL_Rect clipped;
  if (SDL_IntersectRect(&rect, &surface->clip_rect, &clipped) == SDL_FALSE) return;
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && SDL_LockSurface(surface) != 0) gfx::throw_sdl_error("SDL_LockSurface");
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = clipped.y; y < clipped.y + clipped.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(y) * surface->pitch) + clipped.x;
    std::fill_n(row, clipped.w, pixel);
  }
  if (lock) SDL_UnlockSurface(surface);
}

void fill_rect(SDL_Surface* surface, SDL_Rect rect, SDL_Color color) {
  fill_rect(surface, rect, SDL_MapRGB(surface->format, color.r, color.g, color.b));
}

void fill_surface(SDL_Surface* surface, SDL_Color color) { fill_rect(surface, surface->clip_rect, color); }

void draw_filled_circle(SDL_Surface* surface, Position pos, int radius, Color color) {
  SDL_Renderer* r = gfx::renderer_for(surface);
  const SDL_Color c = to_sdl(color);
  // SDL2_gfx takes 16-bit coordinates; a wider value would wrap silently.
  auto s16 = [](int v) {
    if (v < std::numeric_limits<Sint16>::min() || v > std::numeric_limits<Sint16>::max()) {
      throw std::range_error("circle coordinate out of the 16-bit range");
    }
    return static_cast<Sint16>(v);
  };
  const Sint16 x = s16(pos.x), y = s16(pos.y), rad = s16(radius);
  if (aacircleRGBA(r, x, y, rad, c.r, c.g, c.b, 255) != 0) gfx::throw_sdl_error("aacircleRGBA");
  if (filledCircleRGBA(r, x, y, rad, c.r, c.g, c.b, 255) != 0) gfx::throw_sdl_error("filledCircleRGBA");
}

ArrowPolygons arrow_polygons(Vec2 start, Vec2 end, double body_width, double head_width, double head_height) {
  // a = start - end points back along the arrow. Rotating the local frame
  // (arrow along +y, from start) by phi = 90 deg + atan2(a.y, a.x) lays it
  // on the arrow; for start == end atan2(0, 0) = 0 and the head points -x.
  const double ax = start.x - end.x;
  const double ay = start.y - end.y;
  const double length = std::hypot(ax, ay);
  const double phi = M_PI / 2 + std::atan2(ay, ax);
  const double c = std::cos(phi);
  const double s = std::sin(phi);
  auto rot = [c, s](double x, double y) { return Vec2{x * c - y * s, x * s + y * c}; };
  auto place = [&](double x, double y, Vec2 t) {
    const Vec2 v = rot(x, y);
    return Vec2{v.x + t.x + start.x, v.y + t.y + start.y};
  };

  ArrowPolygons out;
  const Vec2 th = rot(0, length - head_height / 2);
  out.head = {place(0, head_height / 2, th), place(head_width / 2, -head_height / 2, th),
              place(-head_width / 2, -head_height / 2, th)};
  if (length >= head_height) {
    const double b = length - head_height;
    const Vec2 tb = rot(0, b / 2);
    out.has_body = true;
    out.body = {place(-body_width / 2, b / 2, tb), place(body_width / 2, b / 2, tb), place(body_width / 2, -b / 2, tb),
                place(-body_width / 2, -b / 2, tb)};
  }
  return out;
}

namespace {

template <std::size_t N>
void fill_polygon(SDL_Renderer* r, const std::array<Vec2, N>& pts, SDL_Color color) {
  std::array<Sint16, N> vx{};
  std::array<Sint16, N> vy{};
  auto s16 = [](double v) {
    const int p = geo::to_pixels(v);
    if (p < std::numeric_limits<Sint16>::min() || p > std::numeric_limits<Sint16>::max()) {
      throw std::range_error("polygon vertex out of the 16-bit range");
    }
    return static_cast<Sint16>(p);
  };
  for (std::size_t i = 0; i < N; ++i) {
    vx[i] = s16(pts[i].x);
    vy[i] = s16(pts[i].y);
  }
  if (filledPolygonRGBA(r, vx.data(), vy.data(), static_cast<int>(N), color.r, color.g, color.b, color.a) != 0) {
    gfx::throw_sdl_error("filledPolygonRGBA");
  }
}

}  // namespace

void draw_arrow(SDL_Surface* surface, Vec2 start, Vec2 end, SDL_Color color, double body_width, double head_width,
                double head_height) {
  const ArrowPolygons poly = arrow_polygons(start, end, body_width, head_width, head_height);
  SDL_Renderer* r = gfx::renderer_for(surface);
  fill_polygon(r, poly.head, color);
  if (poly.has_body) fill_polygon(r, poly.body, color);
}

// ---------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------

void draw_text_anchored(SDL_Surface* surface, std::string_view text, TTF_Font* font, Color color, Position pos,
                        PositionOrientation ort) {
  gfx::SurfacePtr image = fonts::render(font, text, to_sdl(color), /*antialias=*/true);
  const Size size{image->w, image->h};
  const Position top_left = geo::orient_pos(pos, size, ort, PositionOrientation::TOP_LEFT);
  SDL_Rect dst{top_left.x, top_left.y, size.width, size.height};
  SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
  if (SDL_BlitSurface(image.get(), nullptr, surface, &dst) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  textlog::blitted(image.get(), nullptr, surface, top_left.x, top_left.y);
}

// ---------------------------------------------------------------------------
// [SECTION] Pointer
// ---------------------------------------------------------------------------

namespace {

PointerState sdl_pointer() {
  int x = 0;
  int y = 0;
  const Uint32 buttons = SDL_GetMouseState(&x, &y);
  return {{x, y}, buttons};
}

PointerSource& source() {
  static PointerSource s = sdl_pointer;
  return s;
}

}  // namespace

void set_pointer_source(PointerSource s) { source() = s ? std::move(s) : PointerSource(sdl_pointer); }

void reset_pointer_source() { source() = sdl_pointer; }

PointerState pointer_state() { return source()(); }

Position mouse_get_pos() { return pointer_state().pos; }

bool mouse_get_clicked() {
  constexpr std::uint32_t three = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK;
  return (pointer_state().buttons & three) == SDL_BUTTON_LMASK;
}

// ---------------------------------------------------------------------------
// [SECTION] Pixels
// ---------------------------------------------------------------------------

PixelArray surface_to_array(SDL_Surface* surface) {
  // Going through RGB24 handles every pixel format (and palettes) alike.
  gfx::SurfacePtr rgb =
      gfx::adopt(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0), "SDL_ConvertSurfaceFormat");
  PixelArray out;
  out.height = rgb->h;
  out.width = rgb->w;
  out.data.resize(static_cast<std::size_t>(out.height) * out.width * 3);
  if (SDL_LockSurface(rgb.get()) != 0) gfx::throw_sdl_error("SDL_LockSurface");
  const auto* src = static_cast<const std::uint8_t*>(rgb->pixels);
  const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 3;
  for (int y = 0; y < out.height; ++y) {
    if (row_bytes > 0)
      std::memcpy(out.data.data() + y * row_bytes, src + static_cast<std::size_t>(y) * rgb->pitch, row_bytes);
  }
  SDL_UnlockSurface(rgb.get());
  return out;
}

gfx::SurfacePtr resize_surface(SDL_Surface* source, Size size) {
  if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("resize to an empty size");
  gfx::SurfacePtr src =
      gfx::adopt(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0), "SDL_ConvertSurfaceFormat");
  gfx::SurfacePtr dst = gfx::make_rgba_surface(size.width, size.height);
  const long long sw = src->w, sh = src->h, tw = size.width, th = size.height;
  if (sw == 0 || sh == 0) return dst;

  // Target pixel t covers source pixels [t*s/t_n, (t+1)*s/t_n): the mean of
  // those is a box filter, exact in integers; at least one pixel is taken.
  auto span = [](long long t, long long s, long long n) {
    const long long a = t * s / n;
    const long long b = std::max(a + 1, (t + 1) * s / n);
    return std::pair{a, b};
  };
  SDL_LockSurface(src.get());
  SDL_LockSurface(dst.get());
  const auto* sp = static_cast<const std::uint8_t*>(src->pixels);
  auto* dp = static_cast<std::uint8_t*>(dst->pixels);
  for (long long ty = 0; ty < th; ++ty) {
    const auto [y0, y1] = span(ty, sh, th);
    for (long long tx = 0; tx < tw; ++tx) {
      const auto [x0, x1] = span(tx, sw, tw);
      unsigned long long sum[4] = {0, 0, 0, 0};
      for (long long y = y0; y < y1; ++y) {
        const std::uint8_t* row = sp + y * src->pitch;
        for (long long x = x0; x < x1; ++x) {
          for (int ch = 0; ch < 4; ++ch) sum[ch] += row[x * 4 + ch];
        }
      }
      const unsigned long long n = static_cast<unsigned long long>((y1 - y0) * (x1 - x0));
      std::uint8_t* out = dp + ty * dst->pitch + tx * 4;
      for (int ch = 0; ch < 4; ++ch) out[ch] = static_cast<std::uint8_t>((sum[ch] + n / 2) / n);
    }
  }
  SDL_UnlockSurface(dst.get());
  SDL_UnlockSurface(src.get());
  return dst;
}

}  // namespace draw
