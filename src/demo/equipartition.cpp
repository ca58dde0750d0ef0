#include "equipartition.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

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

std::string three_digits(double v) {
  if (!std::isfinite(v)) return "—";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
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
  if (e.stuck_share > 0) {
    t.stuck_note = ru ? "Пара слиплась на " + percent(e.stuck_share) + " окна: тогда одно тело, 1.5 kT на двоих"
                      : "Stuck for " + percent(e.stuck_share) + " of the window: one body then, 1.5 kT for both";
  }
  t.rows.push_back({"", "<K>/kT", ru ? "пост." : "transl.", ru ? "вращ." : "rot.", "σ/<K>"});
  t.rows.push_back({ru ? "Теория" : "Theory", two_decimals(PREDICTED_K), two_decimals(PREDICTED_TRANSLATION),
                    two_decimals(PREDICTED_ROTATION), two_decimals(PREDICTED_SPREAD)});
  for (int n = 0; n < 2; ++n) {
    const Equipartition::Dipole& d = e.dipoles[static_cast<std::size_t>(n)];
    t.rows.push_back({(ru ? "Диполь " : "Dipole ") + std::to_string(n + 1), with_error(d.k, d.k_error),
                      two_decimals(d.translation), two_decimals(d.rotation), two_decimals(d.spread)});
  }
  return t;
}

}  // namespace demo
