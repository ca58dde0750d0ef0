// The chart of the four energies of the demonstration: the kinetic energy
// of each dipole, the potential energy of the pair and the total energy
// against simulated time, drawn through the chart backend every frame.
#pragma once

#include "plot/figure.hpp"
#include "plot/series.hpp"
#include "demo/energy_history.hpp"

#include <SDL2/SDL.h>

#include <array>

namespace chart {
class FigureSurface;
}

namespace demo {

// The energy history as the chart reads it: views, not copies. A
// std::vector converts to a plot::Series directly, a ring buffer passes its
// two halves, a std::deque goes through plot::Series::of_runs.
struct EnergyHistory {
  plot::Series times;                // simulated time of each point
  std::array<plot::Series, 4> data;  // kinetic 1, kinetic 2, potential, total; as long as `times`
};

// The history of a run as the chart reads it: views of its ring buffer
// (with what it keeps of them), valid until the next record or reset.
EnergyHistory chart_view(const SlidingHistory& history);

// Start-up step: sets the plotting defaults (figures 10 × 5 inches, base
// font 12 points, lines 5 points wide) and selects the chart backend, whose
// registration writes its one warning line. Call once, before the screens
// are built.
void setup_energy_chart();

// Which of the four series the chart shows, in the order of `data`.
// The series' colours, in the order kinetic 1, kinetic 2, potential, total.
inline constexpr std::array<const char*, 4> SERIES_COLORS{"gold", "green", "purple", "brown"};

using ShownSeries = std::array<bool, 4>;
inline constexpr ShownSeries ALL_SERIES_SHOWN{true, true, true, true};

// Builds the chart figure from the history (an open figure of the selected
// backend; release it with plot::close). Values that are not finite are
// not drawn and do not set limits. A series that is not shown is not drawn
// and sets no limit; its legend entry stays, greyed.
plot::Figure& build_energy_chart(const EnergyHistory& history, bool russian,
                                 const ShownSeries& shown = ALL_SERIES_SHOWN);

// Where a drawn chart landed on the target: the rectangle it was copied to
// (before clipping) and the rows of its legend, one per series, in the
// target's pixels.
struct ChartPlacement {
  SDL_Rect rect{};
  std::array<SDL_Rect, 4> legend_entries{};
};

// Draws a figure of the chart backend; its pixels are then the surface's.
// Throws std::logic_error when the chart backend is not selected.
chart::FigureSurface& draw_figure(plot::Figure& fig);

// Draws a figure of the chart backend and copies it onto `target` with its
// top-left corner at (x, y); returns the rectangle it was copied to (before
// clipping). The figure stays open.
SDL_Rect blit_figure(plot::Figure& fig, SDL_Surface* target, int x, int y);

// Releases a figure when a drawing is done or fails.
struct CloseFigure {
  plot::Figure& fig;
  ~CloseFigure();
};

// Builds the chart, draws it, copies it onto `target` with its top-left
// corner at (x, y), and releases it. Failures of the drawing reach the
// caller; the figure is released either way.
ChartPlacement draw_energy_chart(SDL_Surface* target, int x, int y, const EnergyHistory& history, bool russian,
                                 const ShownSeries& shown = ALL_SERIES_SHOWN);

}  // namespace demo
