#include "demo/slide.hpp"

#include "demo/scenario_control.hpp"
#include "geometry/fonts.hpp"
#include "physics/scenarios.hpp"
#include "ui/screen_kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace demo {

namespace {

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The part of `r` inside the surface.
SDL_Rect clipped(SDL_Rect r, const SDL_Surface* s) {
  const int x0 = std::clamp(r.x, 0, s->w), y0 = std::clamp(r.y, 0, s->h);
  const int x1 = std::clamp(r.x + r.w, 0, s->w), y1 = std::clamp(r.y + r.h, 0, s->h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Copies `from` of `frame` into `into` on `page`, as large as fits with its
// proportions kept, centred.
void place(SDL_Surface* frame, SDL_Rect from, SDL_Surface* page, SDL_Rect into) {
  from = clipped(from, frame);
  if (from.w <= 0 || from.h <= 0 || into.w <= 0 || into.h <= 0) return;
  const double k = std::min(static_cast<double>(into.w) / from.w, static_cast<double>(into.h) / from.h);
  const int w = std::max(1, static_cast<int>(from.w * k)), h = std::max(1, static_cast<int>(from.h * k));
  SDL_Rect to{into.x + (into.w - w) / 2, into.y + (into.h - h) / 2, w, h};
  // The part alone in the page's format, then stretched smoothly.
  gfx::SurfacePtr part = gfx::make_rgba_surface(from.w, from.h);
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceBlendMode(frame, &mode);
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);  // the pixels as they are, opaque
  const int copied = SDL_BlitSurface(frame, &from, part.get(), nullptr);
  SDL_SetSurfaceBlendMode(frame, mode);
  if (copied != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  if (SDL_SoftStretchLinear(part.get(), nullptr, page, &to) != 0) gfx::throw_sdl_error("SDL_SoftStretchLinear");
}

}  // namespace

int scenario_of(const physics::Setup& v) {
  for (std::size_t i = 0; i < physics::SCENARIOS.size(); ++i) {
    bool same = true;
    for (int p = 0; p < physics::PARAMETER_COUNT; ++p)
      same = same && physics::SCENARIOS[i].setup.get(physics::Parameter(p)) == v.get(physics::Parameter(p));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

std::string slide_caption(const physics::Setup& v, std::optional<std::uint64_t> seed, bool ru) {
  std::string line;
  if (const int s = scenario_of(v); s >= 0) {
    const ScenarioLook& look = SCENARIO_LOOKS[static_cast<std::size_t>(s)];
    line = std::string(ru ? look.label_ru : look.label_en) + " — ";
  }
  line += "N = " + number(v.count) + ", v = " + number(v.avg_vel) + ", m = " + number(v.m) +
          ", r = " + number(v.radius) + (ru ? ", ящик " : ", box ") + number(v.max_width) + " × " +
          number(v.max_height) + (ru ? ", радиус заряда " : ", charge radius ") + number(v.d_radius) +
          ", d = " + number(v.distance) + ", q = " + number(v.charge) + (ru ? ", масса заряда " : ", charge mass ") +
          number(v.charge_mass);
  if (seed) line += (ru ? " · зерно " : " · seed ") + std::to_string(*seed);
  return line;
}

SDL_Point slide_size(int display_width, int display_height) {
  if (display_width < 1920) return {1920, 1080};
  return {display_width, std::max(display_height, display_width * 9 / 16)};
}

gfx::SurfacePtr compose_slide(SDL_Surface* frame, const SlideParts& parts, const std::string& caption, SDL_Point size,
                              SDL_Surface* readout_frame) {
  SDL_Surface* readout = readout_frame != nullptr ? readout_frame : frame;
  if (frame == nullptr) throw std::invalid_argument("no frame to make a slide of");
  gfx::SurfacePtr page = gfx::make_rgba_surface(size.x, size.y);
  SDL_FillRect(page.get(), nullptr, SDL_MapRGBA(page->format, 255, 255, 255, 255));
  // In 1920 × 1080 page units: the box and the readout in the left column,
  // the chart to the right, the caption in the bottom strip.
  const double k = size.x / 1920.0;
  const auto at = [&](double x, double y, double w, double h) {
    return SDL_Rect{static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k), static_cast<int>(h * k)};
  };
  const bool wide_box = parts.box.h > 0 && parts.box.w > 1.6 * parts.box.h;
  if (wide_box) {  // a wide box across the top, the chart and the readout under it
    place(frame, parts.box, page.get(), at(20, 20, 1880, 380));
    place(frame, parts.chart, page.get(), at(20, 420, 1220, 600));
    place(readout, parts.readout, page.get(), at(1260, 420, 640, 600));
  } else {  // the box and the readout in the left column, the chart to the right
    place(frame, parts.box, page.get(), at(20, 20, 660, 560));
    place(readout, parts.readout, page.get(), at(20, 600, 660, 380));
    place(frame, parts.chart, page.get(), at(700, 20, 1200, 960));
  }
  const int font = std::max(1, static_cast<int>(30 * k));
  const int room = static_cast<int>(1880 * k);
  gfx::SurfacePtr line = ui::render_line_within(ui::FONT_FAMILY, font, /*bold=*/false, caption, room);
  ui::blit_at(page.get(), line.get(), {static_cast<int>(20 * k), static_cast<int>(1060 * k) - line->h});
  return page;
}

}  // namespace demo
