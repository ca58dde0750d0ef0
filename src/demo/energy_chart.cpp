#include "demo/energy_chart.hpp"

#include "chart/chart_backend.hpp"
#include "plot/backend.hpp"
#include "plot/rc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace demo {
namespace {

// Series colours, in the order of `data`.

struct Texts {
  const char* xlabel;
  const char* ylabel;
  const char* title;
  std::array<const char*, 4> legend;
};
// The time in the units the time-warp line counts; the energies in the
// simulation's own units.
const Texts kRussian{"Время (ед. времени)",
                     "Энергия (ед. модели)",
                     "Энергии диполей",
                     {"диполь 1 (кин.)", "диполь 2 (кин.)", "Потенц.", "Полная"}};
const Texts kEnglish{"Time (time units)",
                     "Energy (simulation units)",
                     "Dipoles' energies",
                     {"dipole 1 (kin)", "dipole 2 (kin)", "Poten.", "Total"}};

constexpr double kTextSize = 15;    // points: x label, title
constexpr double kLegendSize = 12;  // the legend beside the plot
// Dipole 1 is drawn over dipole 2, translucent, so that where the two
// overlap (a dense window at a high time-warp) both show: gold alone, green
// alone, and their mix where both are.
constexpr double kUpperAlpha = 0.7;
constexpr double kUpperZorder = 2.05;

// The smallest finite value of the shown series among `which`, if any.
std::optional<double> finite_min(const EnergyHistory& h, const ShownSeries& shown,
                                 std::initializer_list<std::size_t> which) {
  double lo = std::numeric_limits<double>::infinity();
  for (std::size_t i : which)
    if (shown[i]) lo = std::min(lo, plot::finite_range(h.data[i]).first);
  return std::isfinite(lo) ? std::optional<double>(lo) : std::nullopt;
}

// A display box of a figure `height` pixels high (y upwards) as pixels (y
// downwards), moved by (dx, dy). Edges go to the nearest pixel boundary, so
// boxes that share an edge give rectangles that touch without overlapping.
SDL_Rect to_pixels(const plot::Bbox& b, int height, int dx, int dy) {
  const auto edge = [](double v) { return static_cast<int>(std::lround(v)); };
  const int left = edge(b.x0), right = edge(b.x1), top = edge(height - b.y1), bottom = edge(height - b.y0);
  return {left + dx, top + dy, right - left, bottom - top};
}

}  // namespace

void setup_energy_chart() {
  plot::RcParams& rc = plot::rc();
  rc.figure_width = 10;
  rc.figure_height = 5;
  rc.font_size = 12;  // tick labels: 24 pixels at 100 dpi
  rc.line_width = 5;
  chart::register_backend();
  plot::use(chart::BACKEND_NAME);
}

EnergyHistory chart_view(const SlidingHistory& history) {
  EnergyHistory view{history.times_view(), {}};
  for (int k = 0; k < 4; ++k) view.data[k] = history.series_view(k);
  return view;
}

plot::Figure& build_energy_chart(const EnergyHistory& h, bool russian, const ShownSeries& shown) {
  const Texts& t = russian ? kRussian : kEnglish;
  auto [fig, ax] = plot::subplots();
  try {
    for (std::size_t i = 0; i < h.data.size(); ++i)
      ax->plot(h.times, h.data[i], SERIES_COLORS[i]).set_visible(shown[i]);
    plot::Line2D& upper = *ax->get_lines()[0];
    plot::Rgba c = upper.get_color();
    c.a = kUpperAlpha;
    upper.set_color(c);
    upper.set_zorder(kUpperZorder);
    ax->set_xlabel(t.xlabel, kTextSize);
    ax->set_ylabel(t.ylabel, kLegendSize);
    ax->set_title(t.title, kTextSize);
    // Lower limits: the oldest time, and the lowest of the shown ones among
    // the potential and the two kinetic energies (the total does not count).
    // The upper ones stay automatic over the shown series.
    if (!h.times.empty() && std::isfinite(h.times.front())) ax->set_xlim(h.times.front());
    if (auto lo = finite_min(h, shown, {2, 0, 1})) ax->set_ylim(*lo);
    // With every series hidden the time axis keeps the span it has with them.
    if (std::none_of(shown.begin(), shown.end(), [](bool s) { return s; })) {
      const auto [t0, t1] = plot::finite_range(h.times);
      if (t0 <= t1) ax->set_xlim(std::nullopt, plot::auto_limits(t0, t1).second);
    }
    ax->legend({t.legend.begin(), t.legend.end()}, "outside right", kLegendSize);
    ax->grid(true);
  } catch (...) {
    plot::close(*fig);
    throw;
  }
  return *fig;
}

CloseFigure::~CloseFigure() { plot::close(fig); }

chart::FigureSurface& draw_figure(plot::Figure& fig) {
  auto* surface = dynamic_cast<chart::FigureSurface*>(&fig);
  if (surface == nullptr) throw std::logic_error("the chart backend is not selected");
  surface->chart_canvas()->draw();
  return *surface;
}

SDL_Rect blit_figure(plot::Figure& fig, SDL_Surface* target, int x, int y) {
  if (target == nullptr) throw std::invalid_argument("no surface to draw the chart on");
  chart::FigureSurface& surface = draw_figure(fig);
  surface.blit_onto(target, x, y);
  const SDL_Surface* pixels = surface.sdl();
  return {x, y, pixels != nullptr ? pixels->w : 0, pixels != nullptr ? pixels->h : 0};
}

ChartPlacement draw_energy_chart(SDL_Surface* target, int x, int y, const EnergyHistory& history, bool russian,
                                 const ShownSeries& shown) {
  if (target == nullptr) throw std::invalid_argument("no surface to draw the energy chart on");
  plot::Figure& fig = build_energy_chart(history, russian, shown);
  CloseFigure release{fig};
  ChartPlacement placed;
  placed.rect = blit_figure(fig, target, x, y);
  // The legend's rows as this draw laid them out.
  if (const plot::Legend* legend = fig.axes().at(0)->get_legend()) {
    const std::vector<plot::Bbox>& rows = legend->get_entry_extents();
    for (std::size_t i = 0; i < rows.size() && i < placed.legend_entries.size(); ++i)
      placed.legend_entries[i] = to_pixels(rows[i], placed.rect.h, x, y);
  }
  return placed;
}

}  // namespace demo
