#include "canvas.hpp"

#include "fonts.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace assets {
namespace {

void check(int rc, const char* what) {
  if (rc != 0) gfx::throw_sdl_error(what);
}

}  // namespace

Canvas::Canvas(int width, int height, Color background, double zoom)
    : surface_(gfx::make_rgba_surface(geo::to_pixels(width * zoom), geo::to_pixels(height * zoom))),
      renderer_(gfx::renderer_for(surface_.get())),
      width_(width),
      height_(height),
      zoom_(zoom) {
  rect(0, 0, width, height, background);
}

Sint16 Canvas::px(double v) const { return static_cast<Sint16>(geo::to_pixels(std::round(v * zoom_))); }

int Canvas::text(std::string_view s, std::string_view family, int size, bool bold, Color c, double x, double y,
                 geo::PositionOrientation ort) {
  TTF_Font* font = fonts::system_font(family, px(size), bold);
  draw::draw_text_anchored(surface(), s, font, c, {px(x), px(y)}, ort);
  return static_cast<int>(std::lround(fonts::measure(font, s).width / zoom_));
}

int Canvas::paragraph(std::string_view s, std::string_view family, int size, bool bold, Color c, int x, int y,
                      int width, int line_height) {
  TTF_Font* font = fonts::system_font(family, px(size), bold);
  std::istringstream words{std::string(s)};
  std::string word;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) draw::draw_text_anchored(surface(), current, font, c, {px(x), px(y)});
    y += line_height;
    current.clear();
  };
  while (words >> word) {
    const std::string attempt = current.empty() ? word : current + " " + word;
    if (!current.empty() && fonts::measure(font, attempt).width > px(width)) {
      flush();
      current = word;
    } else {
      current = attempt;
    }
  }
  if (!current.empty()) flush();
  return y;
}

void Canvas::rect(int x, int y, int w, int h, Color c) {
  SDL_Rect r{px(x), px(y), px(x + w) - px(x), px(y + h) - px(y)};
  SDL_FillRect(surface(), &r, SDL_MapRGBA(surface()->format, c.red, c.green, c.blue, 255));
}

void Canvas::rounded_rect(int x, int y, int w, int h, int radius, Color c) {
  check(roundedBoxRGBA(renderer_, px(x), px(y), px(x + w) - 1, px(y + h) - 1, px(radius), c.red, c.green, c.blue, 255),
        "roundedBoxRGBA");
}

void Canvas::frame(int x, int y, int w, int h, Color c) {
  check(rectangleRGBA(renderer_, px(x), px(y), px(x + w) - 1, px(y + h) - 1, c.red, c.green, c.blue, 255),
        "rectangleRGBA");
}

void Canvas::line(double x1, double y1, double x2, double y2, Color c, int thickness) {
  const int wide = px(thickness);
  if (wide <= 1) {
    check(aalineRGBA(renderer_, px(x1), px(y1), px(x2), px(y2), c.red, c.green, c.blue, 255), "aalineRGBA");
  } else {
    check(thickLineRGBA(renderer_, px(x1), px(y1), px(x2), px(y2), static_cast<Uint8>(wide), c.red, c.green,
                        c.blue, 255),
          "thickLineRGBA");
  }
}

void Canvas::dashed(double x1, double y1, double x2, double y2, Color c, double dash) {
  const double len = std::hypot(x2 - x1, y2 - y1);
  const int n = static_cast<int>(len / dash);
  for (int i = 0; i < n; i += 2) {
    const double a = i * dash / len;
    const double b = std::min(1.0, (i + 1) * dash / len);
    line(x1 + (x2 - x1) * a, y1 + (y2 - y1) * a, x1 + (x2 - x1) * b, y1 + (y2 - y1) * b, c);
  }
}

void Canvas::polygon(const std::vector<geo::Vec2>& pts, Color c) {
  std::vector<Sint16> xs, ys;
  for (const auto& p : pts) {
    xs.push_back(px(p.x));
    ys.push_back(px(p.y));
  }
  const int n = static_cast<int>(pts.size());
  check(filledPolygonRGBA(renderer_, xs.data(), ys.data(), n, c.red, c.green, c.blue, 255), "filledPolygonRGBA");
  check(aapolygonRGBA(renderer_, xs.data(), ys.data(), n, c.red, c.green, c.blue, 255), "aapolygonRGBA");
}

void Canvas::disk(double x, double y, double radius, Color c) {
  draw::draw_filled_circle(surface(), {px(x), px(y)}, px(radius), c);
}

void Canvas::ring(double x, double y, double radius, Color c, int thickness) {
  for (int t = 0; t < px(thickness); ++t) {
    check(aacircleRGBA(renderer_, px(x), px(y), static_cast<Sint16>(px(radius) - t), c.red, c.green, c.blue, 255), "aacircleRGBA");
  }
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, double angle, Color c, int thickness) {
  const int n = 96;
  const double ca = std::cos(angle), sa = std::sin(angle);
  auto at = [&](int i) {
    const double t = 2 * M_PI * i / n;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    return geo::Vec2{cx + x * ca - y * sa, cy + x * sa + y * ca};
  };
  for (int i = 0; i < n; ++i) {
    const geo::Vec2 a = at(i), b = at(i + 1);
    line(a.x, a.y, b.x, b.y, c, thickness);
  }
}

void Canvas::arrow(double x1, double y1, double x2, double y2, Color c, double body, double head_w, double head_h) {
  const double z = zoom_;
  draw::draw_arrow(surface(), {x1 * z, y1 * z}, {x2 * z, y2 * z}, draw::to_sdl(c), body * z, head_w * z, head_h * z);
}

void Canvas::plot(const std::function<double(double)>& f, double x0, double x1, double y0, double y1, int bx, int by,
                  int bw, int bh, Color c, int thickness, bool dashed_line) {
  const int n = std::max(1, static_cast<int>(bw * zoom_));
  double prev_x = 0, prev_y = 0;
  for (int i = 0; i <= n; ++i) {
    const double x = x0 + (x1 - x0) * i / n;
    double v = f(x);
    if (!std::isfinite(v)) continue;
    v = std::clamp(v, y0, y1);
    const double sx = bx + bw * (x - x0) / (x1 - x0);
    const double sy = by + bh - bh * (v - y0) / (y1 - y0);
    if (i > 0 && !(dashed_line && (i / 5) % 2 == 1)) line(prev_x, prev_y, sx, sy, c, thickness);
    prev_x = sx;
    prev_y = sy;
  }
}

void Canvas::save(const std::string& path) const {
  const bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
  const int rc = jpeg ? IMG_SaveJPG(surface(), path.c_str(), 92) : IMG_SavePNG(surface(), path.c_str());
  if (rc != 0) gfx::throw_sdl_error("cannot write " + path);
}

}  // namespace assets
