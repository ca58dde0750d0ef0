#include "demo/distribution_chart.hpp"

#include "plot/backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace demo {

namespace {

using physics::LessonHistograms;
using Series = LessonHistograms::Series;

constexpr double TITLE_SIZE = 13;  // points (two pixels each at 100 dpi)
constexpr double TEXT_SIZE = 12;
constexpr double FIGURE_SIZE = 12;       // the lines under the panels
constexpr double HISTOGRAM_WIDTH = 2.5;  // points: the outlines
constexpr double CURVE_WIDTH = 2;        // the laws
constexpr double ERROR_WIDTH = 1;
constexpr int CURVE_POINTS = 200;
// The left panel takes this share of the width, the gas panel the rest.
constexpr double SPLIT = 0.6;
const char* const GAS_EDGE = "dimgray";
const char* const GAS_FILL = "#dcdcdc";
const char* const LAW_COLOR = "black";

// The series each dipole shows for an energy kind.
std::array<Series, 2> dipole_series(EnergyKind kind) {
  switch (kind) {
    case EnergyKind::TRANSLATION:
      return {LessonHistograms::TRANS1, LessonHistograms::TRANS2};
    case EnergyKind::ROTATION:
      return {LessonHistograms::ROT1, LessonHistograms::ROT2};
    case EnergyKind::TOTAL:
      break;
  }
  return {LessonHistograms::TOTAL1, LessonHistograms::TOTAL2};
}

int degrees_of_freedom(EnergyKind kind) {
  return kind == EnergyKind::TRANSLATION ? 2 : (kind == EnergyKind::ROTATION ? 1 : 3);
}

const char* law_name(Series s, bool ru) {
  if (s == LessonHistograms::GAS) return ru ? "Максвелл 2D" : "Maxwell 2D";
  const std::string law = LessonHistograms::law(s);
  return law == "gamma(1)" ? "Γ(1)" : (law == "gamma(1/2)" ? "Γ(1/2)" : "Γ(3/2)");
}

std::string energy_title(EnergyKind kind, bool stuck, bool ru) {
  if (stuck) return ru ? "Слипшаяся пара: одно тело, f = 3" : "Stuck pair: one rigid body, f = 3";
  const int f = degrees_of_freedom(kind);
  const char* what = nullptr;
  switch (kind) {
    case EnergyKind::TOTAL:
      what = ru ? "полная" : "total";
      break;
    case EnergyKind::TRANSLATION:
      what = ru ? "поступат." : "translation";
      break;
    case EnergyKind::ROTATION:
      what = ru ? "вращат." : "rotation";
      break;
  }
  return std::string(ru ? "Кин. энергия диполей: " : "Dipoles' kinetic energy: ") + what + ", f = " + std::to_string(f);
}

// The bins' centres, observed densities and edges of a histogram.
struct Bins {
  std::vector<double> edges, centres, density;
};
Bins bins_of(const physics::Histogram& h) {
  Bins b;
  for (int i = 0; i <= h.bins(); ++i) b.edges.push_back(h.edge(i));
  for (int i = 0; i < h.bins(); ++i) {
    b.centres.push_back(h.edge(i) + h.width() / 2);
    b.density.push_back(h.density(i));
  }
  return b;
}

// The limits of a panel's y axis over what it shows: observed densities with
// their errors and the law's bin means. Linear: from 0 with room above the
// highest; log: from a little under the smallest positive value to a
// little over the highest, in whole powers of ten' neighbourhood.
void set_y_limits(plot::Axes& ax, const std::vector<const physics::Histogram*>& hs,
                  const std::vector<const physics::Fit*>& fits, bool log_y) {
  double top = 0, low = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < hs.size(); ++k) {
    for (int i = 0; i < hs[k]->bins(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      const double d = hs[k]->density(i), e = fits[k]->error[at], x = fits[k]->expected[at];
      for (const double v : {d + (std::isfinite(e) ? e : 0), x}) {
        if (std::isfinite(v)) top = std::max(top, v);
      }
      for (const double v : {d, x}) {
        if (v > 0 && std::isfinite(v)) low = std::min(low, v);
      }
    }
  }
  // The highest value stands at this share of the height; the legend has
  // the room above it.
  constexpr double DATA_SHARE = 0.7;
  if (!(top > 0)) top = 1;
  if (!log_y) {
    ax.set_ylim(0.0, top / DATA_SHARE);
    return;
  }
  ax.set_yscale(plot::Axes::Scale::LOG);
  if (!(low < top)) low = top / 100;
  const double lo = std::log10(std::max(low / 2, top * 1e-7));
  ax.set_ylim(std::pow(10.0, lo), std::pow(10.0, lo + (std::log10(top) - lo) / DATA_SHARE));
}

// The law's density as a curve over [0, top].
plot::Line2D& law_curve(plot::Axes& ax, Series s, double top) {
  std::vector<double> x, y;
  for (int i = 1; i <= CURVE_POINTS; ++i) {
    const double v = top * i / CURVE_POINTS;
    x.push_back(v);
    y.push_back(LessonHistograms::density(s, v));
  }
  plot::Line2D& line = ax.plot(plot::Series::copy_of(std::move(x)), plot::Series::copy_of(std::move(y)), LAW_COLOR);
  line.set_linewidth(CURVE_WIDTH);
  line.set_clip_on(true);
  return line;
}

// The figures of a panel's series: "χ²/dof = 0.91" or "χ²/dof = 0.91 and
// 1.10" ("χ²/ст. св." in Russian: per degree of freedom).
std::string figure_line(const std::vector<const physics::Fit*>& fits, bool ru) {
  std::string line = ru ? "χ²/ст. св. = " : "χ²/dof = ";
  for (std::size_t k = 0; k < fits.size(); ++k) {
    if (k > 0) line += ru ? " и " : " and ";
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.2f", fits[k]->chi2_per_dof);
    line += std::isfinite(fits[k]->chi2_per_dof) ? figure : "—";
  }
  return line;
}

// The panel's line of words: what its figures say. `names` name the series
// when there are several ("Dipole 2 disagrees: ...").
std::string words_line(const std::vector<const physics::Fit*>& fits, const std::vector<std::string>& names, bool ru) {
  std::vector<std::size_t> failing, too_small;
  bool judged = false;
  for (std::size_t k = 0; k < fits.size(); ++k) {
    if (!std::isfinite(fits[k]->chi2_per_dof)) continue;
    judged = true;
    if (!fits[k]->agrees) failing.push_back(k);
    if (fits[k]->too_small) too_small.push_back(k);
  }
  if (!judged) return ru ? "Мало данных для оценки" : "Too few samples to judge";
  if (failing.empty() && !too_small.empty()) {
    std::string who = ru ? "Слишком близко к закону" : "Implausibly close to the law";
    if (too_small.size() < fits.size()) who = names[too_small[0]] + (ru ? ": слишком близко" : ": implausibly close");
    return who + (ru ? " — ошибки завышены?" : ": errors too large?");
  }
  if (failing.empty()) return ru ? "Согласуется: в пределах ошибок" : "Agrees: within the errors";
  std::string who = ru ? "Не согласуется" : "Disagrees";
  if (failing.size() < fits.size()) who = names[failing[0]] + (ru ? " не согласуется" : " disagrees");
  return who + (ru ? ": больше ошибок" : ": beyond the errors");
}

// A panel: its axes above, its figure and words in two lines under them.
plot::Axes& panel_axes(plot::FigureBase& panel, const std::string& figures, const std::string& words) {
  constexpr double TEXT_BAND = 0.15;  // of the panel's height
  plot::Axes& ax = panel.add_subfigure({0, TEXT_BAND, 1, 1}).add_subplot();
  for (const auto& [line, y] : {std::pair{figures, 0.09}, std::pair{words, 0.025}}) {
    plot::Text& t = panel.text(0.5, y, line);
    t.set_fontsize(FIGURE_SIZE);
    t.set_ha("center");
  }
  return ax;
}

void energy_panel(plot::FigureBase& panel, const DistributionData& data,
                  const std::array<physics::Fit, LessonHistograms::SERIES>& fits, bool ru,
                  const ChartSettings& settings) {
  std::vector<Series> shown;
  std::vector<const char*> colors, labels;
  if (data.stuck) {
    shown = {LessonHistograms::PAIR};
    colors = {SERIES_COLORS[3]};
    labels = {ru ? "пара (K1+K2)" : "pair (K1+K2)"};
  } else {
    const auto pair = dipole_series(settings.energy);
    shown = {pair[0], pair[1]};
    colors = {SERIES_COLORS[0], SERIES_COLORS[1]};
    labels = {ru ? "диполь 1" : "dipole 1", ru ? "диполь 2" : "dipole 2"};
  }
  std::vector<const physics::Fit*> fs;
  for (const Series s : shown) fs.push_back(&fits[s]);
  const std::vector<std::string> names{ru ? "Диполь 1" : "Dipole 1", ru ? "Диполь 2" : "Dipole 2"};
  plot::Axes& ax = panel_axes(panel, figure_line(fs, ru), words_line(fs, names, ru));
  const double top = LessonHistograms::ENERGY_TOP;
  ax.set_xlim(0.0, top);
  ax.set_title(energy_title(settings.energy, data.stuck, ru), TITLE_SIZE);
  ax.set_xlabel("K/kT", TEXT_SIZE);
  ax.set_ylabel(ru ? "Плотность вероятности (на ед. K/kT)" : "Probability density (per unit of K/kT)", TEXT_SIZE);
  std::vector<const physics::Histogram*> hs;
  std::vector<std::string> legend;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const physics::Histogram& h = data.lesson->histogram(shown[k]);
    const physics::Fit& f = fits[shown[k]];
    const Bins b = bins_of(h);
    ax.stairs(b.edges, b.density, colors[k]).set_linewidth(HISTOGRAM_WIDTH);
    ax.errorbar(b.centres, b.density, f.error, colors[k], ERROR_WIDTH, 3);
    hs.push_back(&h);
    legend.emplace_back(labels[k]);
  }
  law_curve(ax, shown[0], top);
  legend.emplace_back(law_name(shown[0], ru));
  set_y_limits(ax, hs, fs, settings.log_y);
  ax.legend(legend, "upper right", TEXT_SIZE);
}

void gas_panel(plot::FigureBase& panel, const DistributionData& data,
               const std::array<physics::Fit, LessonHistograms::SERIES>& fits, bool ru, const ChartSettings& settings) {
  const physics::Fit& f = fits[LessonHistograms::GAS];
  plot::Axes& ax = panel_axes(panel, figure_line({&f}, ru), words_line({&f}, {}, ru));
  const double top = LessonHistograms::SPEED_TOP;
  ax.set_xlim(0.0, top);
  ax.set_title(ru ? "Скорости газа" : "Gas speeds", TITLE_SIZE);
  ax.set_xlabel("v/√(kT/m)", TEXT_SIZE);
  ax.set_ylabel(ru ? "Плотность вероятности" : "Probability density", TEXT_SIZE);
  const Bins b = bins_of(*data.gas);
  plot::Stairs& bars = ax.stairs(b.edges, b.density, GAS_EDGE);
  bars.set_linewidth(1);
  bars.set_fill(plot::to_rgba(GAS_FILL));
  ax.errorbar(b.centres, b.density, f.error, GAS_EDGE, ERROR_WIDTH, 3);
  law_curve(ax, LessonHistograms::GAS, top);
  set_y_limits(ax, {data.gas}, {&f}, settings.log_y);
  ax.legend({ru ? "газ" : "gas", law_name(LessonHistograms::GAS, ru)}, "upper right", TEXT_SIZE);
}

// A series' histogram: the window's, or for the gas the pool's.
const physics::Histogram& histogram_of(const DistributionData& data, Series s) {
  return s == LessonHistograms::GAS ? *data.gas : data.lesson->histogram(s);
}

}  // namespace

std::array<physics::Fit, LessonHistograms::SERIES> fit_lesson(const DistributionData& data) {
  if (data.lesson == nullptr || data.gas == nullptr) throw std::invalid_argument("no histograms to fit");
  std::array<physics::Fit, LessonHistograms::SERIES> fits;
  for (int i = 0; i < LessonHistograms::SERIES; ++i) {
    const auto s = static_cast<Series>(i);
    const double g = data.inefficiency[static_cast<std::size_t>(i)];
    const physics::Histogram& h = histogram_of(data, s);
    fits[static_cast<std::size_t>(i)] = physics::fit(
        h, [s](double x) { return LessonHistograms::cdf(s, x); }, std::max(g, 1.0));
  }
  return fits;
}

void write_lesson_histograms(std::ostream& out, const DistributionData& data) {
  const auto fits = fit_lesson(data);
  std::vector<physics::HistogramSeries> series;
  for (int i = 0; i < LessonHistograms::SERIES; ++i) {
    const auto s = static_cast<Series>(i);
    series.push_back({LessonHistograms::name(s), LessonHistograms::law(s), &histogram_of(data, s),
                      &fits[static_cast<std::size_t>(i)]});
  }
  physics::write_histograms(out, series);
}

plot::Figure& build_distribution_chart(const DistributionData& data, bool russian, const ChartSettings& settings) {
  const auto fits = fit_lesson(data);
  plot::Figure& fig = plot::figure();
  try {
    energy_panel(fig.add_subfigure({0, 0, SPLIT, 1}), data, fits, russian, settings);
    gas_panel(fig.add_subfigure({SPLIT, 0, 1, 1}), data, fits, russian, settings);
  } catch (...) {
    plot::close(fig);
    throw;
  }
  return fig;
}

SDL_Rect draw_distribution_chart(SDL_Surface* target, int x, int y, const DistributionData& data, bool russian,
                                 const ChartSettings& settings) {
  if (target == nullptr) throw std::invalid_argument("no surface to draw the distributions on");
  plot::Figure& fig = build_distribution_chart(data, russian, settings);
  CloseFigure release{fig};
  return blit_figure(fig, target, x, y);
}

}  // namespace demo
