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
int Histogram::bin_of(double x) const {
  const double at = (x - lo_) / width_;
  if (!(at >= 0 && at < static_cast<double>(counts_.size()))) return -1;
  return static_cast<int>(at);
}

void Histogram::change(double x, int by) {
  total_ += by;
  const int at = bin_of(x);
  if (at >= 0) counts_[static_cast<std::size_t>(at)] += by;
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
  f.too_small = f.dof > 0 && f.chi2_per_dof < 1 - 3 * std::sqrt(2.0 / f.dof);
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

BlockCounts::BlockCounts(int bins)
    : c_(static_cast<std::size_t>(std::max(bins, 0))), cc_(c_.size()), cn_(c_.size()) {}

void BlockCounts::clear() {
  std::fill(c_.begin(), c_.end(), 0);
  std::fill(cc_.begin(), cc_.end(), 0);
  std::fill(cn_.begin(), cn_.end(), 0);
  n_ = nn_ = blocks_ = 0;
}

double BlockCounts::inefficiency() const {
  const std::vector<double> cn(cn_.begin(), cn_.end());
  return pooled(c_, cc_, cn, static_cast<double>(n_), static_cast<double>(nn_), static_cast<double>(blocks_));
}

double BlockCounts::pooled(const std::vector<std::int64_t>& c, const std::vector<std::int64_t>& cc,
                           const std::vector<double>& cn, double n, double nn, double blocks) {
  if (!(blocks >= 2) || !(n > 0)) return NaN;
  const double unbiased = blocks / (blocks - 1);
  // Each bin's own figure, and their mean weighted by the independent variance.
  std::vector<double> own(c.size(), NaN);
  double spread = 0, independent = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] == 0) continue;
    const double p = static_cast<double>(c[i]) / n;
    const double s = std::max(static_cast<double>(cc[i]) - 2 * p * cn[i] + p * p * nn, 0.0);
    const double v = p * (1 - p) * n;
    if (v > 0) own[i] = unbiased * s / v;
    spread += s;
    independent += v;
  }
  if (!(independent > 0)) return NaN;
  const double weighted = unbiased * spread / independent;
  // The fit sums over the bins expected to hold 5 g samples or more, each
  // with the same weight: the plain mean of their own figures.
  double sum = 0;
  int used = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (!std::isfinite(own[i]) || static_cast<double>(c[i]) < 5 * weighted) continue;
    sum += own[i];
    ++used;
  }
  return used > 0 ? sum / used : weighted;
}

SlidingBlockCounts::SlidingBlockCounts(int bins) : bins_(std::max(bins, 1)) {
  for (int k = 0; k < LEVELS; ++k) {
    Level& l = levels_[static_cast<std::size_t>(k)];
    l.length = BASE << k;
    l.partial.assign(static_cast<std::size_t>(bins_), 0);
    l.sums = BlockCounts(bins_);
  }
}

void SlidingBlockCounts::clear(std::uint64_t origin) {
  for (Level& l : levels_) {
    std::fill(l.partial.begin(), l.partial.end(), 0);
    l.partial_samples = 0;
    l.filled = 0;
    for (Block& b : l.blocks) spare_.push_back(std::move(b.counts));
    l.blocks.clear();
    l.sums.clear();
  }
  next_seq_ = first_seq_ = origin;
}

void SlidingBlockCounts::step(bool sampled, int bin) {
  for (Level& l : levels_) {
    if (sampled) {
      ++l.partial_samples;
      if (bin >= 0 && bin < bins_) ++l.partial[static_cast<std::size_t>(bin)];
    }
    if (++l.filled < l.length) continue;
    // A whole block: it enters unless its first step has already left.
    const std::uint64_t first = next_seq_ + 1 - l.length;
    std::vector<std::uint16_t> fresh;
    if (!spare_.empty()) {
      fresh = std::move(spare_.back());
      spare_.pop_back();
    }
    fresh.assign(static_cast<std::size_t>(bins_), 0);
    if (first >= first_seq_) {
      l.sums.change(l.partial, l.partial_samples, +1);
      l.blocks.push_back({first, std::move(l.partial), l.partial_samples});
      l.partial = std::move(fresh);
    } else {
      spare_.push_back(std::move(fresh));
      std::fill(l.partial.begin(), l.partial.end(), 0);
    }
    l.partial_samples = 0;
    l.filled = 0;
  }
  ++next_seq_;
}

void SlidingBlockCounts::expire(std::uint64_t first_seq) {
  first_seq_ = std::max(first_seq_, first_seq);
  for (Level& l : levels_) {
    while (!l.blocks.empty() && l.blocks.front().first < first_seq_) {
      Block& b = l.blocks.front();
      l.sums.change(b.counts, b.samples, -1);
      spare_.push_back(std::move(b.counts));
      l.blocks.pop_front();
    }
  }
}

double SlidingBlockCounts::inefficiency() const {
  for (auto l = levels_.rbegin(); l != levels_.rend(); ++l) {
    if (l->blocks.size() >= MIN_BLOCKS) return l->sums.inefficiency();
  }
  return NaN;
}

LessonHistograms::LessonHistograms()
    : h_{Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, ENERGY_TOP, ENERGY_BINS),
         Histogram(0, ENERGY_TOP, ENERGY_BINS), Histogram(0, SPEED_TOP, SPEED_BINS)} {}

void LessonHistograms::add_energies(double k1, double k2, const double parts[6], int by) {
  const int sign = by > 0 ? +1 : -1;
  for_each_energy(k1, k2, parts, [&](Series s, double x) { h_[s].change(x, sign); });
}

LessonBlocks::LessonBlocks() {
  for (int s = 0; s < LessonHistograms::GAS; ++s) series_.emplace_back(LessonHistograms::ENERGY_BINS);
}

void LessonBlocks::clear(std::uint64_t origin) {
  for (SlidingBlockCounts& b : series_) b.clear(origin);
}

void LessonBlocks::step(double k1, double k2, const double parts[6]) {
  std::array<int, LessonHistograms::GAS> bins;
  bins.fill(-2);  // no sample this step
  const Histogram shape(0, LessonHistograms::ENERGY_TOP, LessonHistograms::ENERGY_BINS);
  LessonHistograms::for_each_energy(k1, k2, parts,
                                    [&](LessonHistograms::Series s, double x) { bins[s] = shape.bin_of(x); });
  for (std::size_t s = 0; s < series_.size(); ++s) series_[s].step(bins[s] != -2, bins[s]);
}

void LessonBlocks::expire(std::uint64_t first_seq) {
  for (SlidingBlockCounts& b : series_) b.expire(first_seq);
}

double LessonBlocks::inefficiency(LessonHistograms::Series s) const {
  return s >= 0 && s < LessonHistograms::GAS ? series_[static_cast<std::size_t>(s)].inefficiency() : NaN;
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
      h_(0, LessonHistograms::SPEED_TOP, LessonHistograms::SPEED_BINS),
      c_(static_cast<std::size_t>(h_.bins())),
      cc_(c_.size()) {}

void SpeedPool::push(const std::vector<double>& speeds, double kT, double m, double time) {
  if (!(kT > 0) || !(m > 0) || std::isinf(kT)) return;
  const double unit = std::sqrt(kT / m);
  Snapshot shot{{}, time};
  shot.units.reserve(speeds.size());
  for (const double v : speeds) shot.units.push_back(v / unit);
  // The particles' histograms hold snapshots of one gas: a snapshot of
  // another size starts them (and the pool) again.
  if (shot.units.size() != particles_) {
    clear();
    particles_ = shot.units.size();
    particle_counts_.assign(particles_ * static_cast<std::size_t>(h_.bins()), 0);
  }
  if (pool_.size() == capacity_) {
    for (const double u : pool_.front().units) h_.remove(u);
    count(pool_.front().units, -1);
    pool_.pop_front();
  }
  for (const double u : shot.units) h_.add(u);
  count(shot.units, +1);
  pool_.push_back(std::move(shot));
}

void SpeedPool::count(const std::vector<double>& units, int by) {
  const auto bins = static_cast<std::size_t>(h_.bins());
  for (std::size_t j = 0; j < units.size(); ++j) {
    const int bin = h_.bin_of(units[j]);
    if (bin < 0) continue;
    const auto i = static_cast<std::size_t>(bin);
    std::int64_t& c = particle_counts_[j * bins + i];
    // (c ± 1)^2 - c^2 = ±2c + 1
    cc_[i] += by > 0 ? 2 * c + 1 : 1 - 2 * c;
    c += by;
    c_[i] += by;
  }
}

void SpeedPool::clear() {
  pool_.clear();
  h_.clear();
  particle_counts_.clear();
  c_.assign(static_cast<std::size_t>(h_.bins()), 0);
  cc_.assign(c_.size(), 0);
  particles_ = 0;
}

double SpeedPool::inefficiency(double mean_free_time) const {
  const double most = static_cast<double>(std::max<std::size_t>(pool_.size(), 1));
  if (pool_.size() < 2) return 1;
  if (particles_ >= PARTICLE_BLOCKS) {
    // Every particle a block of as many samples as there are snapshots.
    const double each = static_cast<double>(pool_.size()), blocks = static_cast<double>(particles_);
    std::vector<double> cn(c_.size());
    for (std::size_t i = 0; i < c_.size(); ++i) cn[i] = static_cast<double>(c_[i]) * each;
    const double g = BlockCounts::pooled(c_, cc_, cn, blocks * each, blocks * each * each, blocks);
    if (std::isfinite(g)) return std::max(g, 1.0);
  }
  const double spacing = (pool_.back().time - pool_.front().time) / static_cast<double>(pool_.size() - 1);
  if (!(spacing > 0) || !(mean_free_time < std::numeric_limits<double>::infinity())) return most;
  return std::clamp(1 + 2 * mean_free_time / spacing, 1.0, most);
}

void ParticleBlocks::add(const std::vector<double>& units) {
  if (counts_.size() < units.size()) counts_.resize(units.size(), std::vector<std::int64_t>(static_cast<std::size_t>(shape_.bins())));
  for (std::size_t j = 0; j < units.size(); ++j) {
    const int bin = shape_.bin_of(units[j]);
    if (bin >= 0) ++counts_[j][static_cast<std::size_t>(bin)];
  }
  ++steps_;
}

double ParticleBlocks::inefficiency() const {
  BlockCounts sums(shape_.bins());
  for (const auto& c : counts_) sums.change(c, steps_, +1);
  return sums.inefficiency();
}

double mean_free_time(int count, double radius, double width, double height, double kT, double m) {
  const double density = count > 1 ? (count - 1) / (width * height) : 0;
  const double relative_speed = kT > 0 && m > 0 ? std::sqrt(std::numbers::pi * kT / m) : 0;
  const double rate = density * 4 * radius * relative_speed;
  return rate > 0 && std::isfinite(rate) ? 1 / rate : std::numeric_limits<double>::infinity();
}

}  // namespace physics
