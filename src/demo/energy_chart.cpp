#include "energy_chart.hpp"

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
constexpr std::array<const char*, 4> kPlotColors{"gold", "green", "purple", "brown"};

struct Texts {
  const char* xlabel;
  const char* title;
  std::array<const char*, 4> legend;
};
const Texts kRussian{"Время, сек.", "Энергии диполей", {"диполь 1 (кин.)", "диполь 2 (кин.)", "Потенц.", "Полная"}};
const Texts kEnglish{"Time, sec.", "Dipoles' energies", {"dipole 1 (kin)", "dipole 2 (kin)", "Poten.", "Full"}};

constexpr double kTextSize = 15;  // points: axis label, title, legend

// The smallest finite value of the series, if any.
std::optional<double> finite_min(std::initializer_list<const plot::Series*> series) {
  double lo = std::numeric_limits<double>::infinity();
  for (const plot::Series* s : series) lo = std::min(lo, plot::finite_range(*s).first);
  return std::isfinite(lo) ? std::optional<double>(lo) : std::nullopt;
}

// Releases the figure when the chart is done or fails.
struct CloseFigure {
  plot::Figure& fig;
  ~CloseFigure() { plot::close(fig); }
};

}  // namespace

void setup_energy_chart() {
  plot::RcParams& rc = plot::rc();
  rc.figure_width = 10;
  rc.figure_height = 5;
  rc.font_size = 10;
  rc.line_width = 5;
  chart::register_backend();
  plot::use(chart::BACKEND_NAME);
}

plot::Figure& build_energy_chart(const EnergyHistory& h, bool russian) {
  const Texts& t = russian ? kRussian : kEnglish;
  auto [fig, ax] = plot::subplots();
  try {
    for (std::size_t i = 0; i < h.data.size(); ++i) ax->plot(h.times, h.data[i], kPlotColors[i]);
    ax->set_xlabel(t.xlabel, kTextSize);
    ax->set_title(t.title, kTextSize);
    // Lower limits: the oldest time, and the lowest of the potential and
    // the two kinetic energies (the total does not count). The upper ones
    // stay automatic over all four series.
    if (!h.times.empty() && std::isfinite(h.times.front())) ax->set_xlim(h.times.front());
    if (auto lo = finite_min({&h.data[2], &h.data[0], &h.data[1]})) ax->set_ylim(*lo);
    ax->legend({t.legend.begin(), t.legend.end()}, "upper left", kTextSize);
    ax->grid(true);
  } catch (...) {
    plot::close(*fig);
    throw;
  }
  return *fig;
}

SDL_Rect draw_energy_chart(SDL_Surface* target, int x, int y, const EnergyHistory& history, bool russian) {
  if (target == nullptr) throw std::invalid_argument("no surface to draw the energy chart on");
  plot::Figure& fig = build_energy_chart(history, russian);
  CloseFigure release{fig};
  auto* surface = dynamic_cast<chart::FigureSurface*>(&fig);
  if (surface == nullptr) throw std::logic_error("the chart backend is not selected");
  surface->chart_canvas()->draw();
  surface->blit_onto(target, x, y);
  const SDL_Surface* pixels = surface->sdl();
  return {x, y, pixels != nullptr ? pixels->w : 0, pixels != nullptr ? pixels->h : 0};
}

}  // namespace demo
