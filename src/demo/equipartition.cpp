#include "equipartition.hpp"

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

namespace {

std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", 100 * share);
  return buf;
}

}  // namespace

std::vector<ReadoutLine> readout_lines(const Equipartition& e, bool ru) {
  std::vector<ReadoutLine> lines;
  switch (e.gas) {
    case Equipartition::Gas::NONE:
      lines.push_back({{ru ? "Газа нет — нет и температуры kT" : "No gas, so no temperature kT"}});
      return lines;
    case Equipartition::Gas::AT_REST:
      lines.push_back({{ru ? "Газ покоится: kT = 0, температуры нет" : "The gas is at rest: kT = 0, no temperature"}});
      return lines;
    case Equipartition::Gas::WARM:
      break;
  }
  lines.push_back({{(ru ? "Газ: kT = " : "Gas: kT = ") + three_digits(e.kT) +
                    (ru ? " (средняя кин. энергия частицы)" : " (mean kinetic energy of a particle)")}});
  lines.push_back({{ru ? "Теория →" : "Theory →", "<K>/kT: 1.5", ru ? "пост.: 1.0" : "transl.: 1.0",
                    ru ? "вращ.: 0.5" : "rot.: 0.5", "σ/<K>: 0.82"}});
  for (int n = 0; n < 2; ++n) {
    const Equipartition::Dipole& d = e.dipoles[n];
    const std::string k = three_digits(d.k) + (std::isfinite(d.k_error) ? " ± " + three_digits(d.k_error) : "");
    lines.push_back({{(ru ? "Диполь " : "Dipole ") + std::to_string(n + 1), k, three_digits(d.translation),
                      three_digits(d.rotation), three_digits(d.spread)}});
  }
  if (e.stuck_share > 0) {
    lines.push_back({{ru ? "Пара слиплась на " + percent(e.stuck_share) + " окна: тогда это одно тело, 1.5 kT на двоих"
                         : "The pair was stuck for " + percent(e.stuck_share) +
                               " of the window: one rigid body then, 1.5 kT for both"}});
  }
  return lines;
}

}  // namespace demo
