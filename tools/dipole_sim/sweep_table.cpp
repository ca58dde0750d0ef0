#include "sweep_table.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace sweep {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

#define SWEEP_FIELD(name, member)                                          \
  FigureColumn {                                                           \
    name, [](const RunFigures& f) { return static_cast<double>(f.member); }, \
        [](RunFigures& f, double v) { f.member = static_cast<decltype(f.member)>(v); } \
  }

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(',', from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

double read_number(const std::string& t) {
  if (t == "nan") return NaN;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc{} || end != t.data() + t.size())
    throw std::invalid_argument("'" + t + "' is not a number");
  return v;
}

bool is_error_column(const std::string& name) { return name.ends_with("_err"); }

void add_field(std::string& row, std::string_view field) {
  row += ',';
  row += field;
}

}  // namespace

const std::vector<FigureColumn>& figure_columns() {
  static const std::vector<FigureColumn> columns{
      SWEEP_FIELD("kT", kT),
      SWEEP_FIELD("kT_err", kT_err),
      SWEEP_FIELD("kinetic1_kT", kinetic[0]),
      SWEEP_FIELD("kinetic1_kT_err", kinetic_err[0]),
      SWEEP_FIELD("trans1_kT", translation[0]),
      SWEEP_FIELD("trans1_kT_err", translation_err[0]),
      SWEEP_FIELD("rot1_kT", rotation[0]),
      SWEEP_FIELD("rot1_kT_err", rotation_err[0]),
      SWEEP_FIELD("kinetic2_kT", kinetic[1]),
      SWEEP_FIELD("kinetic2_kT_err", kinetic_err[1]),
      SWEEP_FIELD("trans2_kT", translation[1]),
      SWEEP_FIELD("trans2_kT_err", translation_err[1]),
      SWEEP_FIELD("rot2_kT", rotation[1]),
      SWEEP_FIELD("rot2_kT_err", rotation_err[1]),
      SWEEP_FIELD("free_pair_kT", free_kinetic),
      SWEEP_FIELD("free_pair_kT_err", free_kinetic_err),
      SWEEP_FIELD("stuck_pair_kT", stuck_kinetic),
      SWEEP_FIELD("stuck_pair_kT_err", stuck_kinetic_err),
      SWEEP_FIELD("stuck_share", stuck_share),
      SWEEP_FIELD("stuck_share_err", stuck_share_err),
      SWEEP_FIELD("stickings", stickings),
      SWEEP_FIELD("breakups", breakups),
      SWEEP_FIELD("heat_of_binding", heat),
      SWEEP_FIELD("heat_of_binding_err", heat_err),
      SWEEP_FIELD("binding_energy", binding),
      SWEEP_FIELD("binding_energy_err", binding_err),
      SWEEP_FIELD("wall_time", wall_time),
  };
  return columns;
}
#undef SWEEP_FIELD

std::size_t figure_index(const std::string& name) {
  const auto& cols = figure_columns();
  for (std::size_t c = 0; c < cols.size(); ++c)
    if (cols[c].name == name) return c;
  throw std::out_of_range("no figure column " + name);
}

std::string run_header() {
  std::string h = "run,point";
  for (const physics::ParameterInfo& p : physics::PARAMETERS) add_field(h, p.option);
  h += ",seed,steps,skip";
  for (const FigureColumn& c : figure_columns()) add_field(h, c.name);
  return h;
}

std::string run_row(const Definition& d, std::size_t i, const RunFigures& f) {
  const RunSpec spec = d.run(i);
  std::string row = std::to_string(i);
  add_field(row, std::to_string(d.point_of(i)));
  for (const double v : spec.values) add_field(row, number(v));
  add_field(row, std::to_string(spec.seed));
  add_field(row, std::to_string(spec.steps));
  add_field(row, std::to_string(spec.skip));
  for (const FigureColumn& c : figure_columns()) add_field(row, number(c.get(f)));
  return row;
}

RunFigures parse_run_row(const Definition& d, std::size_t i, const std::string& row) {
  const std::vector<std::string> fields = split(row);
  const auto& cols = figure_columns();
  const std::size_t lead = 2 + PARAMETER_COUNT + 3;
  if (fields.size() != lead + cols.size()) throw std::invalid_argument("not a row of the table of runs");
  // The run's own part of the row must be this run's, as run_row writes it.
  const std::string expected = run_row(d, i, RunFigures{});
  const std::vector<std::string> want = split(expected);
  for (std::size_t k = 0; k < lead; ++k)
    if (fields[k] != want[k]) throw std::invalid_argument("a row of another run (" + fields[k] + " for " + want[k] + ")");
  RunFigures f;
  for (std::size_t c = 0; c < cols.size(); ++c) cols[c].set(f, read_number(fields[lead + c]));
  return f;
}

PointFigures over_seeds(const std::vector<RunFigures>& runs) {
  const auto& cols = figure_columns();
  PointFigures p;
  p.seeds = runs.size();
  p.mean.assign(cols.size(), NaN);
  p.err.assign(cols.size(), NaN);
  const double n = static_cast<double>(runs.size());
  for (std::size_t c = 0; c < cols.size(); ++c) {
    if (runs.empty()) continue;
    double sum = 0;
    for (const RunFigures& r : runs) sum += cols[c].get(r);
    const double mean = sum / n;
    p.mean[c] = mean;
    if (runs.size() >= 2) {
      double sq = 0;
      for (const RunFigures& r : runs) sq += (cols[c].get(r) - mean) * (cols[c].get(r) - mean);
      p.err[c] = std::sqrt(sq / (n - 1) / n);
    } else if (c + 1 < cols.size() && cols[c + 1].name == std::string(cols[c].name) + "_err") {
      p.err[c] = cols[c + 1].get(runs[0]);
    }
  }
  return p;
}

std::string point_header() {
  std::string h = "point";
  for (const physics::ParameterInfo& p : physics::PARAMETERS) add_field(h, p.option);
  h += ",seeds";
  for (const FigureColumn& c : figure_columns()) {
    if (is_error_column(c.name)) continue;
    add_field(h, c.name);
    add_field(h, std::string(c.name) + "_se");
  }
  return h;
}

std::string point_row(const Definition& d, std::size_t point, const PointFigures& f) {
  std::string row = std::to_string(point);
  for (const double v : d.point_values(point)) add_field(row, number(v));
  add_field(row, std::to_string(f.seeds));
  const auto& cols = figure_columns();
  for (std::size_t c = 0; c < cols.size(); ++c) {
    if (is_error_column(cols[c].name)) continue;
    add_field(row, number(f.mean[c]));
    add_field(row, number(f.err[c]));
  }
  return row;
}

LineFit weighted_line_fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& err) {
  double s = 0, sx = 0, sy = 0;
  int n = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(err[i]) && err[i] > 0)) continue;
    const double w = 1 / (err[i] * err[i]);
    s += w;
    sx += w * x[i];
    sy += w * y[i];
    ++n;
  }
  LineFit fit{NaN, NaN, NaN, NaN, NaN, n};
  if (n < 2) return fit;
  // About the weighted mean of x, so that the sums stay well conditioned.
  const double xm = sx / s, ym = sy / s;
  double stt = 0, sty = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(err[i]) && err[i] > 0)) continue;
    const double w = 1 / (err[i] * err[i]), t = x[i] - xm;
    stt += w * t * t;
    sty += w * t * (y[i] - ym);
  }
  if (!(stt > 0)) return fit;
  fit.slope = sty / stt;
  fit.slope_err = std::sqrt(1 / stt);
  fit.intercept = ym - fit.slope * xm;
  fit.intercept_err = std::sqrt(1 / s + xm * xm / stt);
  if (n > 2) {
    double chi2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!(std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(err[i]) && err[i] > 0)) continue;
      const double r = (y[i] - fit.intercept - fit.slope * x[i]) / err[i];
      chi2 += r * r;
    }
    fit.chi2_per_dof = chi2 / (n - 2);
  }
  return fit;
}

VantHoff van_t_hoff(const std::vector<PointFigures>& points) {
  const std::size_t kt = figure_index("kT"), share = figure_index("stuck_share");
  VantHoff v;
  for (const PointFigures& p : points) {
    const double s = p.mean[share], e = p.err[share];
    const bool inside = s > 0 && s < 1;
    v.x.push_back(1 / p.mean[kt]);
    v.y.push_back(inside ? std::log(s / (1 - s)) : NaN);
    v.err.push_back(inside ? e / (s * (1 - s)) : NaN);
  }
  return v;
}

}  // namespace sweep
