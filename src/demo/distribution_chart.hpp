// The distributions view of the chart area: beside the energy chart, the
// lesson's laws drawn over the run's own histograms. Left, the dipoles'
// kinetic energy in units of kT over the history window (total,
// translational or rotational) against the gamma density of its degrees of
// freedom; right, the gas speeds in units of sqrt(kT/m), pooled over the
// recent frames, against the 2-D Maxwell density. Each histogram carries
// error bars that allow for correlated samples, and each panel its fit
// figure (chi^2 per degree of freedom) with a line of words.
#pragma once

#include "demo/energy_chart.hpp"
#include "physics/distributions.hpp"
#include "plot/figure.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <iosfwd>
#include <string>

namespace demo {

// Which kinetic energy the left panel shows.
enum class EnergyKind { TOTAL, TRANSLATION, ROTATION };

// What the chart area shows and how: the screen's choices, kept across
// Stop/Continue, a new Start and a change of language.
struct ChartSettings {
  bool distributions = false;  // false: the energy chart (or the lesson)
  EnergyKind energy = EnergyKind::TOTAL;
  bool log_y = false;
  bool lesson = false;  // the lesson view (never with distributions)
  friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

// What the view is drawn from: views, valid while their owners are.
struct DistributionData {
  const physics::LessonHistograms* lesson = nullptr;  // the window's energies
  const physics::Histogram* gas = nullptr;            // the pooled gas speeds
  // Of each series' histogram, in the order of LessonHistograms::Series (the
  // gas's for the pool).
  std::array<double, physics::LessonHistograms::SERIES> inefficiency{1, 1, 1, 1, 1, 1, 1, 1};
  bool stuck = false;  // the pair is stuck now: one rigid body
};

// The fit of every series of the lesson (the gas from the pool), each with
// the inefficiency that applies to it.
std::array<physics::Fit, physics::LessonHistograms::SERIES> fit_lesson(const DistributionData& data);

// The histogram file of the view's data (physics::write_histograms' form),
// every series in the order of LessonHistograms::Series.
void write_lesson_histograms(std::ostream& out, const DistributionData& data);

// Builds the view's figure (an open figure of the selected backend, 10 x 5
// inches like the energy chart; release it with plot::close).
plot::Figure& build_distribution_chart(const DistributionData& data, bool russian, const ChartSettings& settings);

// Builds, draws and copies the view onto `target` at (x, y), and releases it;
// returns the rectangle it was copied to (before clipping).
SDL_Rect draw_distribution_chart(SDL_Surface* target, int x, int y, const DistributionData& data, bool russian,
                             const ChartSettings& settings);

}  // namespace demo
