#include "physics/distributions.hpp"

#include "physics/run_record.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace physics {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The regularised lower incomplete gamma function P(k, x) by its series
// x^k e^-x / Gamma(k + 1) · sum x^n / ((k + 1) ... (k + n)), for x below
// k + 1, and by the continued fraction of Q = 1 - P above (Lentz).
double regularised_gamma(double k, double x) {
  if (!(x > 0)) return 0;
  if (std::isinf(x)) return 1;
  const double log_front = k * std::log(x) - x - std::lgamma(k);
  if (x < k + 1) {
    double term = 1 / k, sum = term;
    for (int n = 1; n < 1000; ++n) {
      term *= x / (k + n);
      sum += term;
      if (std::abs(term) < std::abs(sum) * 1e-16) break;
    }
    return sum * std::exp(log_front);
  }
  constexpr double TINY = 1e-300;
  double b = x + 1 - k, c = 1 / TINY, d = 1 / b, h = d;
  for (int n = 1; n < 1000; ++n) {
    const double an = -n * (n - k);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < TINY) d = TINY;
    c = b + an / c;
    if (std::abs(c) < TINY) c = TINY;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < 1e-16) break;
  }
  return 1 - std::exp(log_front) * h;
}

}  // namespace

double gamma_density(double shape, double x) {
  if (!(x > 0) || std::isinf(x)) return 0;
  if (shape == 1) return std::exp(-x);
  return std::exp((shape - 1) * std::log(x) - x - std::lgamma(shape));
}

double gamma_cdf(double shape, double x) {
  if (!(x > 0)) return 0;
  if (std::isinf(x)) return 1;
  const double root = std::sqrt(x);
  if (shape == 0.5) return std::erf(root);
  if (shape == 1) return -std::expm1(-x);
  if (shape == 1.5) return std::erf(root) - 2 * root * std::exp(-x) / std::sqrt(std::numbers::pi);
  return regularised_gamma(shape, x);
}

double maxwell_2d_density(double v) { return v > 0 && !std::isinf(v) ? v * std::exp(-v * v / 2) : 0; }

double maxwell_2d_cdf(double v) {
  if (!(v > 0)) return 0;
  return -std::expm1(-v * v / 2);
}

Histogram::Histogram(double lo, double hi, int bins)
    : lo_(lo), hi_(hi), width_((hi - lo) / std::max(bins, 1)), counts_(static_cast<std::size_t>(std::max(bins, 1))) {}

void Histogram::clear() {
  std::fill(counts_.begin(), counts_.end(), 0);
  total_ = 0;
}

// The bin is decided in reals before the cast, so NaN and far values never
// reach it.
void Histogram::change(double x, int by) {
  total_ += by;
  const double at = (x - lo_) / width_;
  if (!(at >= 0 && at < static_cast<double>(counts_.size()))) return;
  counts_[static_cast<std::size_t>(at)] += by;
}

double Histogram::density(int i) const {
  if (total_ <= 0) return 0;
  return static_cast<double>(count(i)) / (static_cast<double>(total_) * width_);
}

Fit fit(const Histogram& h, const Cdf& cdf, double inefficiency) {
  Fit f;
  const int bins = h.bins();
  f.expected.resize(static_cast<std::size_t>(bins));
  f.error.resize(static_cast<std::size_t>(bins));
  const double n = static_cast<double>(h.total());
  const double g = std::isfinite(inefficiency) ? std::max(inefficiency, 1.0) : 1.0;
  double chi2 = 0;
  int used = 0;
  double lower = cdf(h.edge(0));
  for (int i = 0; i < bins; ++i) {
    const double upper = cdf(h.edge(i + 1));
    const double p = std::max(upper - lower, 0.0);
    lower = upper;
    const auto at = static_cast<std::size_t>(i);
    f.expected[at] = p / h.width();
    const double variance = n > 0 ? g * p * (1 - p) / n : NaN;  // of the observed fraction
    f.error[at] = std::sqrt(variance) / h.width();
    if (n > 0 && p * n >= 5 * g && variance > 0) {
      const double observed = static_cast<double>(h.count(i)) / n;
      chi2 += (observed - p) * (observed - p) / variance;
      ++used;
    }
  }
  f.dof = std::max(used - 1, 0);
  f.chi2_per_dof = f.dof > 0 ? chi2 / f.dof : NaN;
  f.agrees = f.dof > 0 && f.chi2_per_dof < 1 + 3 * std::sqrt(2.0 / f.dof);
  return f;
}

void write_histograms(std::ostream& out, const std::vector<HistogramSeries>& series) {
  out << "series,law,bin_lo,bin_hi,density,error,theory\n";
  for (const HistogramSeries& s : series) {
    for (int i = 0; i < s.histogram->bins(); ++i) {
      const auto at = static_cast<std::size_t>(i);
      out << s.name << ',' << s.law << ',';
      put_number(out, s.histogram->edge(i));
      out << ',';
      put_number(out, s.histogram->edge(i + 1));
      out << ',';
      put_number(out, s.histogram->density(i));
      out << ',';
      put_number(out, s.fit->error[at]);
      out << ',';
      put_number(out, s.fit->expected[at]);
      out << '\n';
    }
  }
}

double inefficiency(const std::vector<double>& values) {
  const std::size_t n = values.size();
  constexpr std::size_t MIN_BLOCKS = 16;
  if (n < 2 * MIN_BLOCKS) return 1;
  double mean = 0;
  for (const double v : values) mean += v;
  mean /= static_cast<double>(n);
  double var = 0;
  for (const double v : values) var += (v - mean) * (v - mean);
  var /= static_cast<double>(n - 1);
  if (!(var > 0)) return 1;
  double g = 1;
  for (std::size_t length = 1; n / length >= MIN_BLOCKS; length *= 2) {
    const std::size_t blocks = n / length;
    double bm_mean = 0, bm_var = 0;
    std::vector<double> means(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
      double s = 0;
      for (std::size_t i = b * length; i < (b + 1) * length; ++i) s += values[i];
      means[b] = s / static_cast<double>(length);
      bm_mean += means[b];
    }
    bm_mean /= static_cast<double>(blocks);
    for (const double m : means) bm_var += (m - bm_mean) * (m - bm_mean);
    bm_var /= static_cast<double>(blocks - 1);
    // The variance of one block mean times the block length: var · g.
    g = std::max(g, bm_var * static_cast<double>(length) / var);
  }
  return g;
}

LessonHistograms::LessonHistograms()
    : h_{Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, SPEED_TOP, SPEED_BINS)} {}

void LessonHistograms::add_energies(double k1, double k2, const double parts[6], int by) {
  const double kT = parts[0];
  if (!(kT > 0) || std::isinf(kT)) return;
  const int sign = by > 0 ? +1 : -1;
  const auto put = [&](Series s, double x) { h_[s].change(x / kT, sign); };
  if (parts[5] != 0) {  // stuck: one rigid body
    put(PAIR, k1 + k2);
    return;
  }
  put(TOTAL1, k1);
  put(TRANS1, parts[1]);
  put(ROT1, parts[2]);
  put(TOTAL2, k2);
  put(TRANS2, parts[3]);
  put(ROT2, parts[4]);
}

void LessonHistograms::add_gas(const std::vector<double>& speeds, double kT, double m, int by) {
  if (!(kT > 0) || !(m > 0) || std::isinf(kT)) return;
  const double unit = std::sqrt(kT / m);
  const int sign = by > 0 ? +1 : -1;
  for (const double v : speeds) h_[GAS].change(v / unit, sign);
}

const char* LessonHistograms::name(Series s) {
  static constexpr std::array<const char*, SERIES> NAMES{
      "dipole1_total",       "dipole1_translation", "dipole1_rotation", "dipole2_total",
      "dipole2_translation", "dipole2_rotation",    "pair_total",       "gas_speed"};
  return NAMES[s];
}

namespace {

// The gamma shape f/2 of an energy series (the gas has no gamma law).
double gamma_shape(LessonHistograms::Series s) {
  switch (s) {
    case LessonHistograms::TRANS1:
    case LessonHistograms::TRANS2:
      return 1;
    case LessonHistograms::ROT1:
    case LessonHistograms::ROT2:
      return 0.5;
    default:
      return 1.5;
  }
}

}  // namespace

const char* LessonHistograms::law(Series s) {
  if (s == GAS) return "maxwell2d";
  const double k = gamma_shape(s);
  return k == 1 ? "gamma(1)" : (k == 0.5 ? "gamma(1/2)" : "gamma(3/2)");
}

double LessonHistograms::cdf(Series s, double x) { return s == GAS ? maxwell_2d_cdf(x) : gamma_cdf(gamma_shape(s), x); }

double LessonHistograms::density(Series s, double x) {
  return s == GAS ? maxwell_2d_density(x) : gamma_density(gamma_shape(s), x);
}

void LessonHistograms::clear() {
  for (Histogram& h : h_) h.clear();
}

SpeedPool::SpeedPool(std::size_t snapshots)
    : capacity_(std::max<std::size_t>(snapshots, 1)),
      h_(0, LessonHistograms::SPEED_TOP, LessonHistograms::SPEED_BINS) {}

void SpeedPool::push(const std::vector<double>& speeds, double kT, double m, double time) {
  if (!(kT > 0) || !(m > 0) || std::isinf(kT)) return;
  const double unit = std::sqrt(kT / m);
  Snapshot shot{{}, time};
  shot.units.reserve(speeds.size());
  for (const double v : speeds) shot.units.push_back(v / unit);
  if (pool_.size() == capacity_) {
    for (const double u : pool_.front().units) h_.remove(u);
    pool_.pop_front();
  }
  for (const double u : shot.units) h_.add(u);
  pool_.push_back(std::move(shot));
}

void SpeedPool::clear() {
  pool_.clear();
  h_.clear();
}

double SpeedPool::inefficiency(double mean_free_time) const {
  const double most = static_cast<double>(std::max<std::size_t>(pool_.size(), 1));
  if (pool_.size() < 2) return 1;
  const double spacing = (pool_.back().time - pool_.front().time) / static_cast<double>(pool_.size() - 1);
  if (!(spacing > 0) || !(mean_free_time < std::numeric_limits<double>::infinity())) return most;
  return std::clamp(1 + 2 * mean_free_time / spacing, 1.0, most);
}

double mean_free_time(int count, double radius, double width, double height, double kT, double m) {
  const double density = count > 1 ? (count - 1) / (width * height) : 0;
  const double relative_speed = kT > 0 && m > 0 ? std::sqrt(std::numbers::pi * kT / m) : 0;
  const double rate = density * 4 * radius * relative_speed;
  return rate > 0 && std::isfinite(rate) ? 1 / rate : std::numeric_limits<double>::infinity();
}

}  // namespace physics
