#include "sweep_figures.hpp"

#include "sweep_store.hpp"

#include "chart/chart_backend.hpp"
#include "chart/image_export.hpp"
#include "demo/energy_chart.hpp"
#include "plot/backend.hpp"
#include "plot/rc.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

namespace sweep {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double TITLE_SIZE = 12, TEXT_SIZE = 10;
constexpr double POINT_WIDTH = 1.5, FIT_WIDTH = 2, THEORY_WIDTH = 1.5, ERROR_WIDTH = 1.2, MARK_WIDTH = 2;
const std::array<const char*, 8> COLORS{"royalblue", "crimson", "forestgreen", "darkorange",
                                        "purple",    "brown",   "teal",        "dimgray"};
const char* const THEORY_COLOR = "black";
const std::array<const char*, 4> HEAT_COLORS{"darkorange", "goldenrod", "sienna", "olive"};

const char* color_of(std::size_t series) { return COLORS[series % COLORS.size()]; }

std::string figure(double v, const char* format = "%.4g") {
  if (!std::isfinite(v)) return "—";
  char text[48];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// "10⁹": a power of ten with its exponent in superscript digits.
std::string power_of_ten(int exponent) {
  static const char* const DIGITS[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = "10";
  if (exponent < 0) out += "⁻";
  for (const char c : std::to_string(std::abs(exponent))) out += DIGITS[c - '0'];
  return out;
}

// A value with its error, both to the error's second significant digit;
// large and small ones as (v ± e)×10ⁿ.
std::string with_error(double v, double e) {
  if (!std::isfinite(v)) return "—";
  if (!(std::isfinite(e) && e > 0)) return figure(v);
  const int exponent = static_cast<int>(std::floor(std::log10(std::max(std::abs(v), e))));
  const bool scaled = exponent < -2 || exponent > 3;
  const double scale = scaled ? std::pow(10.0, exponent) : 1;
  const double sv = v / scale, se = e / scale;
  const int digits = std::clamp(1 - static_cast<int>(std::floor(std::log10(se))), 0, 12);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f ± %.*f", digits, sv, digits, se);
  if (!scaled) return text;
  std::string out = "(";
  out += text;
  out += ")×";
  out += power_of_ten(exponent);
  return out;
}

// The chart backend, selected once, without its console warning: the
// program's standard error stream carries the sweep's own lines.
void select_backend() {
  static const bool done = [] {
    if (!spdlog::get(chart::BACKEND_NAME))
      spdlog::register_logger(
          std::make_shared<spdlog::logger>(chart::BACKEND_NAME, std::make_shared<spdlog::sinks::null_sink_st>()));
    chart::register_backend();
    plot::use(chart::BACKEND_NAME);
    return true;
  }();
  (void)done;
}

// The finite values' least and greatest, and the two padded by `fraction`
// of the span between them (a span of 0: a tenth of the value, at least
// 0.1); no limits while nothing finite was added.
struct FiniteSpan {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  void add(double low, double high) {
    lo = std::min(lo, low);
    hi = std::max(hi, high);
  }
  bool padded(double fraction, double& from, double& to) const {
    if (!(lo <= hi)) return false;
    const double pad = hi > lo ? fraction * (hi - lo) : std::max(std::abs(hi) * 0.1, 0.1);
    from = lo - pad;
    to = hi + pad;
    return true;
  }
};

// Fixes the y limits around the values and their errors, with a margin.
void fit_y_limits(plot::Axes& ax, const std::vector<double>& y, const std::vector<double>& err,
                  const std::vector<double>& extra = {}) {
  FiniteSpan span;
  for (std::size_t i = 0; i < y.size(); ++i) {
    if (!std::isfinite(y[i])) continue;
    const double e = std::isfinite(err[i]) ? err[i] : 0;
    span.add(y[i] - e, y[i] + e);
  }
  for (const double v : extra) {
    if (std::isfinite(v)) span.add(v, v);
  }
  double from, to;
  if (span.padded(0.08, from, to)) ax.set_ylim(from, to);
}

void fit_x_limits(plot::Axes& ax, const std::vector<double>& x) {
  FiniteSpan span;
  for (const double v : x) {
    if (std::isfinite(v)) span.add(v, v);
  }
  double from, to;
  if (span.padded(0.05, from, to)) ax.set_xlim(from, to);
}

plot::Line2D& line(plot::Axes& ax, std::vector<double> x, std::vector<double> y, const char* color, double width) {
  plot::Line2D& l = ax.plot(plot::Series::copy_of(std::move(x)), plot::Series::copy_of(std::move(y)), color);
  l.set_linewidth(width);
  return l;
}

struct Columns {
  std::vector<double> x, y, err;
};

// A small cross on each point, sized by the axes' limits in force.
void add_marks(plot::Axes& ax, const Columns& c, const char* color) {
  const auto [x0, x1] = ax.get_xlim();
  const auto [y0, y1] = ax.get_ylim();
  const double dx = (x1 - x0) * 0.008, dy = (y1 - y0) * 0.014;
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    if (!std::isfinite(c.x[i]) || !std::isfinite(c.y[i])) continue;
    line(ax, {c.x[i] - dx, c.x[i] + dx}, {c.y[i], c.y[i]}, color, MARK_WIDTH);
    line(ax, {c.x[i], c.x[i]}, {c.y[i] - dy, c.y[i] + dy}, color, MARK_WIDTH);
  }
}

// The values of column `c` of the points of one series.
Columns of(const std::vector<PointFigures>& points, const std::vector<std::size_t>& members, std::size_t xc,
           std::size_t yc) {
  Columns out;
  for (const std::size_t p : members) {
    out.x.push_back(points[p].mean[xc]);
    out.y.push_back(points[p].mean[yc]);
    out.err.push_back(points[p].err[yc]);
  }
  return out;
}

// Draws `fig`, writes it as `dir`/`name` (whole or not at all) and releases it.
std::filesystem::path save(plot::Figure& fig, const std::filesystem::path& dir, const std::string& name) {
  demo::CloseFigure release{fig};
  chart::FigureSurface& surface = demo::draw_figure(fig);
  const std::filesystem::path file = dir / name;
  const std::filesystem::path temporary = dir / ("." + name + ".tmp.png");
  chart::write_image(surface.sdl(), temporary.string());
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    throw std::runtime_error("could not name " + file.string());
  }
  return file;
}

plot::FigureArgs figure_size() {
  plot::FigureArgs args;
  args.width = 10;
  args.height = 6;
  args.dpi = 100;
  return args;
}

}  // namespace

SeriesSplit split_series(const Definition& d) {
  SeriesSplit s;
  std::map<std::vector<double>, std::size_t> index;
  for (std::size_t p = 0; p < d.points(); ++p) {
    const Values v = d.point_values(p);
    std::vector<double> key;
    std::string label;
    for (std::size_t k = 1; k < d.axes.size(); ++k) {
      key.push_back(v[d.axes[k].parameter]);
      label += (label.empty() ? "" : ", ") + std::string(option_name(d.axes[k].parameter)) + " " +
               figure(v[d.axes[k].parameter]);
    }
    const auto [it, fresh] = index.emplace(key, s.members.size());
    if (fresh) {
      s.members.emplace_back();
      s.labels.push_back(label);
    }
    s.members[it->second].push_back(p);
  }
  return s;
}

std::vector<VantHoffSummary> van_t_hoff_lines(const Definition& d, const std::vector<PointFigures>& points) {
  const SeriesSplit split = split_series(d);
  const std::size_t bind = figure_index("binding_energy");
  std::vector<VantHoffSummary> out;
  for (std::size_t s = 0; s < split.members.size(); ++s) {
    std::vector<PointFigures> members;
    for (const std::size_t p : split.members[s]) members.push_back(points[p]);
    const VantHoff v = van_t_hoff(members);
    VantHoffSummary summary{split.labels[s], weighted_line_fit(v.x, v.y, v.err), NaN, NaN};
    double w = 0, wb = 0;
    for (const PointFigures& p : members) {
      const double b = p.mean[bind], e = p.err[bind];
      if (!(std::isfinite(b) && std::isfinite(e) && e > 0)) continue;
      w += 1 / (e * e);
      wb += b / (e * e);
    }
    if (w > 0) {
      summary.binding = wb / w;
      summary.binding_err = std::sqrt(1 / w);
    }
    out.push_back(summary);
  }
  return out;
}

std::vector<std::filesystem::path> draw_figures(const std::filesystem::path& dir, const Definition& d,
                                                const std::vector<PointFigures>& points) {
  select_backend();
  const SeriesSplit split = split_series(d);
  const std::size_t kt = figure_index("kT"), share = figure_index("stuck_share");
  const std::size_t seeds = d.seeds;
  const std::string over_seeds =
      seeds > 1 ? "mean of " + std::to_string(seeds) + " seeds, ±1 standard error" : "one seed, ±1 standard error";
  std::vector<std::filesystem::path> files;

  // The stuck share against kT.
  {
    auto [fig, ax] = plot::subplots(figure_size());
    try {
      std::vector<double> all_x, all_y, all_err;
      std::vector<Columns> marks;
      for (std::size_t s = 0; s < split.members.size(); ++s) {
        Columns c = of(points, split.members[s], kt, share);
        marks.push_back(c);
        ax->errorbar(c.x, c.y, c.err, color_of(s), ERROR_WIDTH);
        line(*ax, c.x, c.y, color_of(s), POINT_WIDTH);
        all_x.insert(all_x.end(), c.x.begin(), c.x.end());
        all_y.insert(all_y.end(), c.y.begin(), c.y.end());
        all_err.insert(all_err.end(), c.err.begin(), c.err.end());
      }
      fit_x_limits(*ax, all_x);
      fit_y_limits(*ax, all_y, all_err);
      for (std::size_t s = 0; s < marks.size(); ++s) add_marks(*ax, marks[s], color_of(s));
      if (split.members.size() > 1) ax->legend(split.labels, "upper right", TEXT_SIZE);
      ax->set_title("Share of the time the pair is stuck, against kT", TITLE_SIZE);
      ax->text(0.02, 0.04, over_seeds, TEXT_SIZE);
      ax->set_xlabel("kT (mean kinetic energy per gas particle)", TEXT_SIZE);
      ax->grid();
    } catch (...) {
      plot::close(*fig);
      throw;
    }
    files.push_back(save(*fig, dir, "stuck-share.png"));
  }

  // The van 't Hoff plot, and beside it the binding energy it is compared with.
  {
    const std::vector<VantHoffSummary> lines = van_t_hoff_lines(d, points);
    const std::size_t bind = figure_index("binding_energy"), heat = figure_index("heat_of_binding");
    plot::FigureArgs args = figure_size();
    args.width = 13;
    plot::Figure& fig = plot::figure(args);
    try {
      plot::Axes& ax = fig.add_subfigure({0, 0, 0.6, 1}).add_subplot();
      plot::Axes& bx = fig.add_subfigure({0.6, 0, 1, 1}).add_subplot();
      std::vector<double> all_x, all_y, all_err, bind_x, bind_y, bind_err, slopes;
      std::vector<std::string> legend, bind_legend;
      std::vector<Columns> marks, bind_marks, heat_marks;
      for (std::size_t s = 0; s < split.members.size(); ++s) {
        std::vector<PointFigures> members;
        for (const std::size_t p : split.members[s]) members.push_back(points[p]);
        const VantHoff v = van_t_hoff(members);
        const LineFit& f = lines[s].fit;
        double x0 = std::numeric_limits<double>::infinity(), x1 = -x0;
        Columns used;
        for (std::size_t i = 0; i < v.x.size(); ++i) {
          if (!std::isfinite(v.y[i]) || !std::isfinite(v.x[i])) continue;
          x0 = std::min(x0, v.x[i]);
          x1 = std::max(x1, v.x[i]);
          used.x.push_back(v.x[i]);
          used.y.push_back(v.y[i]);
          used.err.push_back(v.err[i]);
        }
        if (std::isfinite(f.slope) && x0 <= x1) {
          line(ax, {x0, x1}, {f.intercept + f.slope * x0, f.intercept + f.slope * x1}, color_of(s), FIT_WIDTH);
        } else {
          line(ax, used.x, used.y, color_of(s), POINT_WIDTH);  // no line to fit: the points joined
        }
        legend.push_back((lines[s].label.empty() ? "" : lines[s].label + ": ") + "weighted line, slope " +
                         with_error(f.slope, f.slope_err));
        ax.errorbar(used.x, used.y, used.err, color_of(s), ERROR_WIDTH);
        all_x.insert(all_x.end(), used.x.begin(), used.x.end());
        all_y.insert(all_y.end(), used.y.begin(), used.y.end());
        all_err.insert(all_err.end(), used.err.begin(), used.err.end());
        marks.push_back(used);

        // The binding energy of the same points, against the same 1/kT.
        Columns b;
        for (std::size_t i = 0; i < members.size(); ++i) {
          b.x.push_back(v.x[i]);
          b.y.push_back(members[i].mean[bind]);
          b.err.push_back(members[i].err[bind]);
        }
        line(bx, b.x, b.y, color_of(s), POINT_WIDTH);
        bx.errorbar(b.x, b.y, b.err, color_of(s), ERROR_WIDTH);
        bind_legend.push_back((lines[s].label.empty() ? "" : lines[s].label + ": ") + "−⟨U⟩ stuck, " +
                              with_error(lines[s].binding, lines[s].binding_err));
        // The heat of binding of the same points: what a sticking hands to the gas.
        Columns h;
        for (std::size_t i = 0; i < members.size(); ++i) {
          h.x.push_back(v.x[i]);
          h.y.push_back(members[i].mean[heat]);
          h.err.push_back(members[i].err[heat]);
        }
        line(bx, h.x, h.y, HEAT_COLORS[s % HEAT_COLORS.size()], POINT_WIDTH);
        bx.errorbar(h.x, h.y, h.err, HEAT_COLORS[s % HEAT_COLORS.size()], ERROR_WIDTH);
        bind_legend.push_back((lines[s].label.empty() ? "" : lines[s].label + ": ") + "heat a sticking");
        bind_x.insert(bind_x.end(), h.x.begin(), h.x.end());
        bind_y.insert(bind_y.end(), h.y.begin(), h.y.end());
        bind_err.insert(bind_err.end(), h.err.begin(), h.err.end());
        heat_marks.push_back(h);
        bind_x.insert(bind_x.end(), b.x.begin(), b.x.end());
        bind_y.insert(bind_y.end(), b.y.begin(), b.y.end());
        bind_err.insert(bind_err.end(), b.err.begin(), b.err.end());
        bind_marks.push_back(b);
        slopes.push_back(f.slope);
      }
      fit_x_limits(ax, all_x);
      fit_y_limits(ax, all_y, all_err);
      fit_x_limits(bx, bind_x);
      // The slope drawn as an energy among the binding energies.
      const auto [bx0, bx1] = bx.get_xlim();
      for (std::size_t s = 0; s < slopes.size(); ++s) {
        if (!std::isfinite(slopes[s])) continue;
        line(bx, {bx0, bx1}, {slopes[s], slopes[s]}, slopes.size() == 1 ? THEORY_COLOR : color_of(s), THEORY_WIDTH);
        bind_legend.push_back((lines[s].label.empty() ? "" : lines[s].label + ": ") + "the slope at left");
      }
      // Head-room above the slope's line for the legend's rows.
      const double legend_room = 1.25 + 0.2 * static_cast<double>(bind_legend.size());
      fit_y_limits(bx, bind_y, bind_err,
                   {0, slopes.empty() ? 0.0 : *std::max_element(slopes.begin(), slopes.end()) * legend_room});
      for (std::size_t s = 0; s < marks.size(); ++s) {
        add_marks(ax, marks[s], color_of(s));
        add_marks(bx, bind_marks[s], color_of(s));
        add_marks(bx, heat_marks[s], HEAT_COLORS[s % HEAT_COLORS.size()]);
      }
      ax.legend(legend, "upper left", TEXT_SIZE);
      bx.legend(bind_legend, "upper right", TEXT_SIZE);
      std::string note = seeds > 1 ? "mean of " + std::to_string(seeds) + " seeds, ±1 s.e." : "one seed, ±1 s.e.";
      if (lines.size() == 1) note += "; χ²/dof " + figure(lines[0].fit.chi2_per_dof, "%.2f");
      ax.text(0.98, 0.04, note, TEXT_SIZE).set_ha("right");
      ax.set_title("van 't Hoff plot: ln(stuck / free) against 1/kT", TITLE_SIZE);
      ax.set_xlabel("1/kT", TEXT_SIZE);
      ax.grid();
      bx.set_title("Binding energy and heat of binding", TITLE_SIZE);
      bx.set_xlabel("1/kT", TEXT_SIZE);
      bx.grid();
    } catch (...) {
      plot::close(fig);
      throw;
    }
    files.push_back(save(fig, dir, "van-t-hoff.png"));
  }

  // K1 + K2 over kT, free and stuck, against the first swept parameter.
  {
    auto [fig, ax] = plot::subplots(figure_size());
    try {
      const std::string x_name = d.axes.empty() ? "kT" : std::string(option_name(d.axes[0].parameter));
      const std::size_t freec = figure_index("free_pair_kT"), stuckc = figure_index("stuck_pair_kT");
      std::vector<double> all_x, all_y, all_err;
      std::vector<std::string> legend;
      std::vector<std::pair<Columns, const char*>> marks;
      for (std::size_t s = 0; s < split.members.size(); ++s) {
        for (const auto& [column, what] : {std::pair{freec, "free"}, std::pair{stuckc, "stuck"}}) {
          Columns c = of(points, split.members[s], kt, column);
          if (!d.axes.empty()) {
            c.x.clear();
            for (const std::size_t p : split.members[s]) c.x.push_back(d.point_values(p)[d.axes[0].parameter]);
          }
          ax->errorbar(c.x, c.y, c.err, color_of(2 * s + (column == stuckc ? 1 : 0)), ERROR_WIDTH);
          marks.emplace_back(c, color_of(2 * s + (column == stuckc ? 1 : 0)));
          line(*ax, c.x, c.y, color_of(2 * s + (column == stuckc ? 1 : 0)), POINT_WIDTH);
          legend.push_back((split.labels[s].empty() ? "" : split.labels[s] + ", ") + what);
          all_x.insert(all_x.end(), c.x.begin(), c.x.end());
          all_y.insert(all_y.end(), c.y.begin(), c.y.end());
          all_err.insert(all_err.end(), c.err.begin(), c.err.end());
        }
      }
      fit_x_limits(*ax, all_x);
      const auto [x0, x1] = ax->get_xlim();
      // Equipartition: kT/2 a quadratic degree of freedom; two free rigid
      // dipoles have 3 each, the stuck pair, one rigid body, 3 in all.
      line(*ax, {x0, x1}, {3, 3}, THEORY_COLOR, THEORY_WIDTH);
      line(*ax, {x0, x1}, {1.5, 1.5}, THEORY_COLOR, THEORY_WIDTH);
      legend.push_back("theory: 3 free, 1.5 stuck");
      fit_y_limits(*ax, all_y, all_err, {0, 3.6});
      for (const auto& [c, color] : marks) add_marks(*ax, c, color);
      ax->legend(legend, "center", TEXT_SIZE);
      ax->set_title("Both dipoles' kinetic energy (K1 + K2)/kT, free and stuck", TITLE_SIZE);
      ax->text(0.02, 0.04, over_seeds, TEXT_SIZE);
      ax->set_xlabel(x_name, TEXT_SIZE);
      ax->grid();
    } catch (...) {
      plot::close(*fig);
      throw;
    }
    files.push_back(save(*fig, dir, "kinetic.png"));
  }
  return files;
}

}  // namespace sweep
