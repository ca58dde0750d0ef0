#include "demo/lesson_chart.hpp"

#include "demo/energy_chart.hpp"
#include "demo/equipartition.hpp"
#include "plot/backend.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace demo {

namespace {

constexpr double TEXT_SIZE = 15;    // points: title, x label
constexpr double LEGEND_SIZE = 12;  // legend, y label
constexpr double LINE_WIDTH = 3;
constexpr double THEORY_WIDTH = 2;
constexpr double Y_TOP = 2.5;  // kT: room above 1.5 for the early, wide bands
// The bands in light tints of the series' colours (the renderer fills
// opaquely), dipole 2's under dipole 1's.
constexpr std::array<const char*, 2> BAND_COLORS{"#fff0a0", "#b8e0b8"};
const char* const THEORY_COLOR = "black";

}  // namespace

plot::Figure& build_lesson_chart(const SlidingHistory& history, bool ru) {
  const LessonCurve c = lesson_curve(history, LESSON_POINTS);
  auto [fig, ax] = plot::subplots();
  try {
    ax->set_title(ru ? "Равнораспределение: <K>/kT с начала окна" : "Equipartition: <K>/kT from the window's start",
                  TEXT_SIZE);
    ax->set_xlabel(ru ? "Время (ед. времени)" : "Time (time units)", TEXT_SIZE);
    ax->set_ylabel("<K>/kT", LEGEND_SIZE);
    ax->set_ylim(0.0, Y_TOP);
    if (c.times.empty()) {
      ax->text(0.5, 0.5, ru ? "Нет данных: нужен тёплый газ и запуск" : "No data: a run with a warm gas is needed",
               TEXT_SIZE)
          .set_ha("center");
    } else {
      // The legend's lines first, in its order; the bands after them.
      for (int d = 0; d < 2; ++d) {
        plot::Line2D& line = ax->plot(plot::Series::copy_of(c.times), plot::Series::copy_of(c.k[d]), SERIES_COLORS[d]);
        line.set_linewidth(LINE_WIDTH);
        line.set_clip_on(true);
        line.set_zorder(d == 0 ? 2.05 : 2);
      }
      plot::Line2D& theory =
          ax->plot(plot::Series::copy_of(c.times), plot::Series::copy_of(c.theory), THEORY_COLOR);
      theory.set_linewidth(THEORY_WIDTH);
      theory.set_clip_on(true);
      theory.set_zorder(2.1);
      for (int d = 1; d >= 0; --d) {
        std::vector<double> lo, hi;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
          lo.push_back(c.k[d][i] - c.error[d][i]);
          hi.push_back(c.k[d][i] + c.error[d][i]);
        }
        ax->fill_between(c.times, lo, hi, BAND_COLORS[d]).set_zorder(d == 0 ? 1.85 : 1.8);
      }
      ax->set_xlim(history.first_time(), c.times.back());
      ax->legend({ru ? "диполь 1 ± ошибка" : "dipole 1 ± error", ru ? "диполь 2 ± ошибка" : "dipole 2 ± error",
                  ru ? "теория" : "theory"},
                 "outside right", LEGEND_SIZE);
    }
    ax->grid(true);
  } catch (...) {
    plot::close(*fig);
    throw;
  }
  return *fig;
}

SDL_Rect draw_lesson_chart(SDL_Surface* target, int x, int y, const SlidingHistory& history, bool russian) {
  if (target == nullptr) throw std::invalid_argument("no surface to draw the lesson on");
  plot::Figure& fig = build_lesson_chart(history, russian);
  CloseFigure release{fig};
  return blit_figure(fig, target, x, y);
}

}  // namespace demo
