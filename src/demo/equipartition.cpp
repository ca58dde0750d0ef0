#include "equipartition.hpp"

#include "plot/ticks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace demo {

Equipartition read_equipartition(const SlidingHistory& h) {
  Equipartition e;
  const double kT = h.part_mean(SlidingHistory::KT);
  e.kT = kT;
  if (!std::isfinite(kT)) {
    e.gas = Equipartition::Gas::NONE;
    return e;
  }
  if (kT <= 0) {
    e.gas = Equipartition::Gas::AT_REST;
    return e;
  }
  e.gas = Equipartition::Gas::WARM;
  for (int n = 1; n <= 2; ++n) {
    Equipartition::Dipole& d = e.dipoles[n - 1];
    const auto [mean, dev] = h.kinetic_stats(n);
    d.k = mean / kT;
    d.k_error = h.kinetic_error(n).error / kT;
    d.translation = h.part_mean(n == 1 ? SlidingHistory::TRANS1 : SlidingHistory::TRANS2) / kT;
    d.rotation = h.part_mean(n == 1 ? SlidingHistory::ROT1 : SlidingHistory::ROT2) / kT;
    d.spread = dev / mean;
  }
  e.stuck_share = h.part_mean(SlidingHistory::STUCK);
  return e;
}

double predicted_k(double stuck_share) {
  const double p = std::clamp(stuck_share, 0.0, 1.0);
  return PREDICTED_K * (1 - p) + PREDICTED_K_STUCK * p;
}

LessonCurve lesson_curve(const SlidingHistory& h, std::size_t points) {
  LessonCurve c;
  if (!h.has_data() || points == 0) return c;
  const Equipartition e = read_equipartition(h);
  if (e.gas != Equipartition::Gas::WARM) return c;
  const std::deque<SlidingHistory::LessonChunk>& chunks = h.lesson_chunks();
  const double n = static_cast<double>(h.size());
  // Every `every`-th run's end, and the last.
  const std::size_t every = (chunks.size() + points - 1) / points;
  double k1 = 0, k2 = 0, kT = 0, stuck = 0, counted = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const SlidingHistory::LessonChunk& r = chunks[i];
    k1 += r.k1, k2 += r.k2, kT += r.kT, stuck += r.stuck, counted += static_cast<double>(r.counted);
    if ((i + 1) % every != 0 && i + 1 != chunks.size()) continue;
    if (counted == 0) continue;
    const double share = counted / n;
    c.times.push_back(r.last_time);
    c.k[0].push_back(k1 / kT);
    c.k[1].push_back(k2 / kT);
    for (int d = 0; d < 2; ++d) c.error[d].push_back(e.dipoles[d].k_error / std::sqrt(share));
    c.theory.push_back(predicted_k(stuck / counted));
  }
  return c;
}

std::string three_digits(double v) {
  if (!std::isfinite(v)) return "—";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

std::string engineering(double v) {
  if (!std::isfinite(v)) return "—";
  if (v == 0) return "0";
  int power = 3 * static_cast<int>(std::floor(std::log10(std::abs(v)) / 3));
  char buf[64];
  const auto format = [&] {
    const double mantissa = v / std::pow(10.0, power);
    const int places = std::clamp(2 - static_cast<int>(std::floor(std::log10(std::abs(mantissa)))), 0, 2);
    std::snprintf(buf, sizeof buf, "%.*f", places, mantissa);
  };
  format();
  if (std::abs(std::strtod(buf, nullptr)) >= 1000) {  // 999.96 rounds up to the next power
    power += 3;
    format();
  }
  std::string out = buf;
  if (out[0] == '-') out.replace(0, 1, "\u2212");
  return power == 0 ? out : out + "\u00b7" + "10" + plot::superscript(power);
}

std::string two_decimals(double v) {
  if (!std::isfinite(v)) return "—";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string with_error(double value, double error) {
  if (!std::isfinite(value) || !std::isfinite(error) || error < 0) return "—";
  int places = 2;
  if (error > 0) {
    const int power = static_cast<int>(std::floor(std::log10(error)));
    const double lead = error / std::pow(10.0, power);
    const int digits = lead < 2 ? 2 : 1;  // 0.012 → "0.012", 0.04 → "0.04"
    places = std::clamp(digits - 1 - power, 0, 6);
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f ± %.*f", places, value, places, error);
  return buf;
}

namespace {

std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", 100 * share);
  return buf;
}

}  // namespace

ReadoutTable readout_table(const Equipartition& e, bool ru) {
  ReadoutTable t;
  switch (e.gas) {
    case Equipartition::Gas::NONE:
      t.kT_line = ru ? "Газа нет — нет и температуры kT" : "No gas, so no temperature kT";
      return t;
    case Equipartition::Gas::AT_REST:
      t.kT_line = ru ? "Газ покоится: kT = 0, температуры нет" : "The gas is at rest: kT = 0, no temperature";
      return t;
    case Equipartition::Gas::WARM:
      break;
  }
  t.kT_line = "kT = " + three_digits(e.kT);
  const bool stuck = e.stuck_share > 0;
  if (stuck) {
    t.stuck_note = ru ? "Слиплись на " + percent(e.stuck_share) + " окна: одно тело, 1.5 kT на двоих — по 0.75"
                      : "Stuck " + percent(e.stuck_share) + " of the window: one body, 1.5 kT for both, 0.75 each";
  }
  t.rows.push_back({"", "<K>/kT", ru ? "пост." : "transl.", ru ? "вращ." : "rot.", "σ/<K>"});
  t.rows.push_back({ru ? "Теория" : "Theory", two_decimals(predicted_k(e.stuck_share)),
                    stuck ? "—" : two_decimals(PREDICTED_TRANSLATION), stuck ? "—" : two_decimals(PREDICTED_ROTATION),
                    stuck ? "—" : two_decimals(PREDICTED_SPREAD)});
  for (int n = 0; n < 2; ++n) {
    const Equipartition::Dipole& d = e.dipoles[static_cast<std::size_t>(n)];
    t.rows.push_back({(ru ? "Диполь " : "Dipole ") + std::to_string(n + 1), with_error(d.k, d.k_error),
                      two_decimals(d.translation), two_decimals(d.rotation), two_decimals(d.spread)});
  }
  return t;
}

}  // namespace demo
