// The five energies of a system. None of them changes it. The order of every
// sum is fixed (left to right, rows in order) because the rescaling and the
// tests compare these values bit for bit.
#include <cmath>
#include <limits>

#include "physics/particle_system.hpp"

namespace physics {

double get_kinetic(const Dipole& dipole, double mass, double d_radius, double r, const std::optional<Vec2>& center) {
  const double translation = translational_kinetic(dipole, mass);
  double arms = 2 * (r * r);  // r² + r² about the dipole's own centre
  if (center) {
    const auto [plus, minus] = dipole.get_positions();
    const double r1 = length(*center - plus), r2 = length(*center - minus);
    arms = r1 * r1 + r2 * r2;
  }
  const double bracket = (4 * (d_radius * d_radius)) / 5 + arms;
  return translation + 0.5 * mass * bracket * (dipole.w * dipole.w);
}

std::optional<Vec2> ParticleSystem::kinetic_center() const {
  if (dipoles[0].state == DipoleState::NORMAL) return std::nullopt;
  return Vec2((dipoles[0].pos + dipoles[1].pos) / 2);
}

// rotation = K − translation rounds so that translation + rotation gives K
// back exactly (K = translation + a non-negative rest, rounded to nearest).
EnergyParts ParticleSystem::energy_parts() const {
  EnergyParts parts;
  parts.kT = count > 0 ? gas_kinetic_ / count : std::numeric_limits<double>::quiet_NaN();
  parts.stuck = dipoles[0].state == DipoleState::STUCK;
  const auto center = kinetic_center();
  for (int k = 0; k < 2; ++k) {
    const double kinetic = get_kinetic(dipoles[k], charge_mass, d_radius, r, center);
    parts.translation[k] = translational_kinetic(dipoles[k], charge_mass);
    parts.rotation[k] = kinetic - parts.translation[k];
  }
  return parts;
}

double ParticleSystem::get_full_kinetic() const {
  const auto center = kinetic_center();
  return get_kinetic(dipoles[0], charge_mass, d_radius, r, center) +
         get_kinetic(dipoles[1], charge_mass, d_radius, r, center);
}

// The potential the pair's forces derive from: each pair of charges q1, q2
// at distance s feels F = K·q1·q2·s/(s + r)³ along their line (force()), so
//   U(s) = K·q1·q2·(1/(s + r) − r/(2·(s + r)²)),   −dU/ds = F,  U(∞) = 0,
// summed over the four pairs of ends (like pairs first, then the two
// opposite ones). Finite when two charges meet: K·q1·q2/(2·r).
double ParticleSystem::pair_potential(double q1q2, double s) const {
  const double d = s + r;
  return (K * q1q2) * (1 / d - r / (2 * (d * d)));
}

// The four ends as Dipole::get_positions() places them, kept for the
// dipoles' present places and angles: a move's error check, the walls' and
// the potential read them several times between two moves.
const std::array<Vec2, 4>& ParticleSystem::end_positions() const {
  const Dipole &a = dipoles[0], &b = dipoles[1];
  const std::array<double, 8> key{a.pos.x(), a.pos.y(), a.actangle, a.r, b.pos.x(), b.pos.y(), b.actangle, b.r};
  if (key != ends_key_) {
    const auto [a_plus, a_minus] = a.get_positions();
    const auto [b_plus, b_minus] = b.get_positions();
    ends_ = {a_plus, a_minus, b_plus, b_minus};
    ends_key_ = key;
  }
  return ends_;
}

double ParticleSystem::get_full_potential() const {
  const std::array<Vec2, 4>& ends = end_positions();
  const Vec2 &a_plus = ends[0], &a_minus = ends[1], &b_plus = ends[2], &b_minus = ends[3];
  const double qq = charge * charge;
  const double like = pair_potential(qq, length(a_plus - b_plus)) + pair_potential(qq, length(a_minus - b_minus));
  const double opposite = pair_potential(-qq, length(a_plus - b_minus)) + pair_potential(-qq, length(a_minus - b_plus));
  return like + opposite;
}

double ParticleSystem::get_full_particles_energy() const {
  if (count == 0) return 0;
  const double* g = entities.data();
  double sum = 0;
  for (int i = 0; i < count; ++i, g += 4) sum += g[VX] * g[VX] + g[VY] * g[VY];
  return gas_kinetic_ = (m * sum) / 2;
}

double ParticleSystem::get_full_energy() const { return get_full_energy(get_full_particles_energy()); }

double ParticleSystem::get_full_energy(double gas) const { return get_full_kinetic() + get_full_potential() + gas; }

}  // namespace physics
