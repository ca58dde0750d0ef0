// One step, and the rules of what it meets.
//
// proceed(): new baselines if the owner changed charge, charge_mass or m;
// the gas, the walls and the dipoles moved over the step in one time order
// (stepper.cpp); the rescaling back to the energy held; the record.
//
// The rules, all frictionless and elastic:
// - Two gas particles meet only while approaching: the normal components of
//   their velocities are exchanged (equal masses).
// - A gas particle meets a dipole end only while approaching: the impulse
//   that keeps kinetic energy, momentum and angular momentum of the particle
//   and the end's rigid body (the dipole, or the stuck pair).
// - Gas particles reflect off the walls at their centres.
// - A dipole end reaching a wall bounces off it: its body takes the impulse
//   that reverses the end's normal velocity, kinetic energy kept. A body
//   found beyond a wall (rounding, or the set-up) is moved back in first.
// - A stuck pair is one rigid body: both dipoles carry the midpoint's
//   velocity and the common spin, so the pair stays rigid and its potential
//   energy constant.
// - An impact hard enough breaks a stuck pair (collision-induced
//   dissociation): when the impulse given to the hit dipole alone leaves the
//   two dipoles with the energy to part (the kinetic energy of their motion
//   against each other above the binding energy, −potential energy), and
//   does not drive the closest opposite ends into each other, the pair comes
//   apart there: both dipoles move on as the rigid pair did at that moment
//   (centre velocity V + w × arm, spin w, which keeps the kinetic energy),
//   the hit dipole takes the impulse alone, and the pair does not stick
//   again while those ends part within r. A weaker impact moves the rigid
//   pair.
// - Rescaling when the dipoles and the gas have no kinetic energy at all: no
//   factor can reach a positive target, so the velocities stay 0 (no division
//   by zero); a negative target still fails.
#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "physics/particle_system.hpp"

namespace physics {

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

}  // namespace

StepResult ParticleSystem::proceed(double dt) { return proceed(dt, GRID_FINDERS); }

StepResult ParticleSystem::proceed(double dt, const ContactFinders& finders) {
  record_ = StepRecord{};
  rebase_energy_if_changed();
  pair_energy_rate_ = pair_energy_rate(dt);
  const bool forced = release_if_uncharged();
  stepper_.run(*this, dt, forced, finders);
  const double gas = rescale_energy();
  const StepResult result = step_result(gas);
  record_.set_energies(result);
  record_.parts = energy_parts();
  return result;
}

// The owner changed charge, charge_mass or m: the present state, valued under
// the new parameters, becomes the energy to hold.
void ParticleSystem::rebase_energy_if_changed() {
  if (prev_charge == charge && prev_m == m && prev_charge_mass == charge_mass) return;
  full = get_full_potential() + get_full_kinetic();
  full_p = get_full_particles_energy();
  prev_charge = charge;
  prev_charge_mass = charge_mass;
  prev_m = m;
}

// Uncharged dipoles cannot hold together: a stuck pair becomes two free
// dipoles moving as it did, and the sticking rule is skipped for this step.
bool ParticleSystem::release_if_uncharged() {
  if (charge != 0) return false;
  if (dipoles[0].state == DipoleState::STUCK) {
    free_pair();
    ++record_.releases;
  }
  return true;
}

void ParticleSystem::move_dipoles(double h) {
  if (dipoles[0].state == DipoleState::NORMAL) {
    move_free_pair(h, 0);
  } else {
    move_stuck_pair(h);
  }
}

// The move's share of the tolerance, per unit of time: of the total held, or,
// where kinetic and potential energy nearly cancel in it, of what a rounding
// of the pair's own energies leaves (PAIR_ROUNDING_FLOOR of their size),
// which no halving can improve on.
double ParticleSystem::pair_energy_rate(double dt) const {
  if (!(dt > 0) || charge == 0) return 0;
  const double scale = get_full_kinetic() + std::abs(get_full_potential());
  return PAIR_ENERGY_TOLERANCE * std::max(std::abs(full + full_p), PAIR_ROUNDING_FLOOR * scale) / dt;
}

// Between two contacts the free pair's forces keep its energy, so what one
// Runge–Kutta move changes of it is the move's error: a move that changes it
// by more than its share of the step's tolerance is taken again as two
// halves. Without charge the move is exact and is taken as it is.
void ParticleSystem::move_free_pair(double h, int halvings) {
  if (charge == 0 || halvings >= MAX_PAIR_HALVINGS) {
    runge_knuta_4(h);
    return;
  }
  const std::array<Dipole, 2> start = dipoles;
  const double before = get_full_kinetic() + get_full_potential();
  runge_knuta_4(h);
  const double error = std::abs(get_full_kinetic() + get_full_potential() - before);
  if (!(error > pair_energy_rate_ * h)) return;
  dipoles = start;
  move_free_pair(h / 2, halvings + 1);
  move_free_pair(h / 2, halvings + 1);
}

double ParticleSystem::longest_substep() const {
  const bool stuck = dipoles[0].state == DipoleState::STUCK;
  const Vec2 mid = (dipoles[0].pos + dipoles[1].pos) / 2;
  // Travel: an end moves at most |c_vel| + |w|·(its distance from the axis).
  double end_speed = 0;
  for (const Dipole& d : dipoles) {
    const double arm = stuck ? length(d.pos - mid) + r : r;
    end_speed = std::max(end_speed, length(d.c_vel) + std::abs(d.w) * std::abs(arm));
  }
  const double size = d_radius > 0 ? d_radius : radius;
  double h = SUBSTEP_TRAVEL * size / end_speed;  // +inf at rest
  if (stuck || charge == 0) return h;

  // The pair's force: F = K·q²·s/(s + r)³ ≤ K·q²/D² between two ends at
  // distance s, D = s + r. Over a sub-step the ends may close by at most
  // SUBSTEP_PAIR·D, by their relative speed and by the acceleration the four
  // forces can give an end (through the centre and through the turn).
  const auto [a_plus, a_minus] = dipoles[0].get_positions();
  const auto [b_plus, b_minus] = dipoles[1].get_positions();
  const double s = std::min(std::min(length(a_plus - b_plus), length(a_plus - b_minus)),
                            std::min(length(a_minus - b_plus), length(a_minus - b_minus)));
  const double reach = s + std::abs(r);
  const double f = (K * (charge * charge)) / (reach * reach);
  const double accel = 4 * f / (2 * charge_mass) + 4 * f * (r * r) / moment_of_inertia();
  const double closing =
      length(dipoles[0].c_vel - dipoles[1].c_vel) + (std::abs(dipoles[0].w) + std::abs(dipoles[1].w)) * std::abs(r);
  h = std::min(h, SUBSTEP_PAIR * reach / closing);
  h = std::min(h, std::sqrt(2 * SUBSTEP_PAIR * reach / accel));
  return h;
}

// A body beyond a wall on one axis is moved back by the overshoot; one wider
// than the box there (a stuck pair turned across it) is centred. An end the
// shift leaves a rounding outside (centre plus arm computed anew) is moved
// onto the wall by the last bits of the centre. Then every end on or beyond
// a wall that moves outwards bounces off it.
void ParticleSystem::reflect_dipoles(double slack) {
  // Which ends lie on or beyond which wall, before any shift: each of them
  // ends on its wall (or within a rounding of it) and bounces there.
  std::array<std::array<bool, 4>, 4> at_wall{};  // [end][axis · 2 + far]
  for (int e = 0; e < 4; ++e) {
    const Vec2 q = charge_end(e).q;
    at_wall[e] = {q.x() <= 0, q.x() >= max_width, q.y() <= 0, q.y() >= max_height};
  }
  const bool stuck = dipoles[0].state == DipoleState::STUCK;
  for (int body = 0; body < (stuck ? 1 : 2); ++body) {
    const int first = stuck ? 0 : body, last = stuck ? 1 : body;
    Dipole& p = dipoles[first];
    for (int axis = 0; axis < 2; ++axis) {
      const double side = axis == 0 ? max_width : max_height;
      const auto extent = [&](double& lo, double& hi) {
        lo = INFINITY;
        hi = -INFINITY;
        for (int k = first; k <= last; ++k) {
          const double arm = r * (axis == 0 ? same::cos(dipoles[k].actangle) : same::sin(dipoles[k].actangle));
          const double a = dipoles[k].pos[axis] + arm, b = dipoles[k].pos[axis] - arm;
          lo = std::min(lo, std::min(a, b));
          hi = std::max(hi, std::max(a, b));
        }
      };
      double lo, hi;
      extent(lo, hi);
      if (!(lo < -slack) && !(hi > side + slack)) continue;
      const double before = p.pos[axis];
      if (lo < 0 && hi > side) {
        p.pos[axis] += side / 2 - (lo + hi) / 2;
      } else if (lo < 0) {
        p.pos[axis] -= lo;
      } else {
        p.pos[axis] -= hi - side;
      }
      const auto follow = [&](double from) {
        if (stuck) dipoles[1].pos[axis] += p.pos[axis] - from;
      };
      follow(before);
      for (int k = 0; k < 4; ++k) {
        extent(lo, hi);
        if (lo < 0 && !(hi > side)) {
          const double at = p.pos[axis];
          p.pos[axis] = std::nextafter(at, INFINITY);
          follow(at);
        } else if (hi > side && !(lo < 0)) {
          const double at = p.pos[axis];
          p.pos[axis] = std::nextafter(at, -INFINITY);
          follow(at);
        } else {
          break;
        }
      }
    }
  }
  for (int e = 0; e < 4; ++e) {
    for (int wall = 0; wall < 4; ++wall) {
      if (at_wall[e][wall]) wall_impulse(e, wall / 2, wall % 2 == 0);
    }
  }
}

// With n the wall's inward normal, u = v·n < 0 the end's outward speed and a
// the lever arm, the impulse j = −2u / (1/M + (a × n)²/I) along n reverses
// the end's normal velocity and keeps the body's kinetic energy.
bool ParticleSystem::wall_impulse(int e, int axis, bool low) {
  const ChargeEnd end = charge_end(e);
  Vec2 n = Vec2::Zero();
  n[axis] = low ? 1 : -1;
  const double u = dot(end.v, n);
  if (!(u < 0)) return false;
  const double arm = cross(end.lever, n);
  const double impulse = -2 * u / (1 / end.mass + arm * arm / end.inertia);
  const Vec2 dvel = (impulse / end.mass) * n;
  const double dspin = impulse * arm / end.inertia;
  for (int k = 0; k < 2; ++k) {
    if (!takes_impulse(e, k)) continue;
    dipoles[k].c_vel += dvel;
    dipoles[k].w += dspin;
  }
  return true;
}

namespace {
// The contact of a particle at p moving at v with an end: the unit normal n
// from the end to the particle and the approach speed u = (v − V)·n, when
// they approach (u < 0) and are apart.
struct Approach {
  Vec2 n;    // unit normal from the end to the particle
  double u;  // approach speed along n, below 0
};

std::optional<Approach> approach_at(const ChargeEnd& end, const Vec2& p, const Vec2& v) {
  const Vec2 d = p - end.q;
  const double dist = length(d);
  if (!(dist > 0)) return std::nullopt;
  const Vec2 n(d.x() / dist, d.y() / dist);
  const double u = (v.x() - end.v.x()) * n.x() + (v.y() - end.v.y()) * n.y();
  if (!(u < 0)) return std::nullopt;
  return Approach{n, u};
}
}  // namespace

// A frictionless elastic collision of a particle (mass m) with the end's
// rigid body (mass M, moment of inertia I about its centre). With n the unit
// vector from the end to the particle, the approach speed u = (v − V)·n and a
// the lever arm, only an approaching contact (u < 0) gives the impulse
//   j = −2u / (1/m + 1/M + (a × n)²/I),
// which conserves kinetic energy, momentum and angular momentum. The
// particle takes (j/m)·n, the body J = −j·n at the end.
bool ParticleSystem::meet_charge(int e, const Vec2& p, Vec2& v) {
  const ChargeEnd end = charge_end(e);
  const auto approach = approach_at(end, p, v);
  if (!approach) return false;
  const auto [n, u] = *approach;
  const double arm = cross(end.lever, n);
  const double impulse = -2 * u / (1 / m + 1 / end.mass + arm * arm / end.inertia);
  v += (impulse / m) * n;
  const Vec2 to_body = -impulse * n;
  const Vec2 dvel = to_body / end.mass;
  const double dspin = cross(end.lever, to_body) / end.inertia;
  for (int k = 0; k < 2; ++k) {
    if (!takes_impulse(e, k)) continue;
    dipoles[k].c_vel += dvel;
    dipoles[k].w += dspin;
  }
  return true;
}

// The impulse as the hit dipole alone would take it (mass 2·charge_mass, its
// own moment of inertia; its end's velocity is the rigid pair's there),
// tried on the two dipoles freed as the pair moves: the pair breaks when
// they then have the energy to part and the closest opposite ends do not
// close on each other (an impact that drives the dipole into its partner
// leaves the pair stuck).
bool ParticleSystem::breaks_pair(int e, const Vec2& p, const Vec2& v) {
  const int k = e / 2;
  const ChargeEnd rigid = charge_end(e);
  const auto approach = approach_at(rigid, p, v);
  if (!approach) return false;
  const auto [n, u] = *approach;
  const double mass = 2 * charge_mass, inertia = moment_of_inertia();
  const Vec2 lever = rigid.q - dipoles[k].pos;
  const double arm = cross(lever, n);
  const double impulse = -2 * u / (1 / m + 1 / mass + arm * arm / inertia);
  const std::array<Dipole, 2> stuck = dipoles;
  free_pair();
  const Vec2 to_body = -impulse * n;
  dipoles[k].c_vel += to_body / mass;
  dipoles[k].w += cross(lever, to_body) / inertia;
  const bool opens = !(opening_rate() < 0);
  const double energy = parting_energy();
  dipoles = stuck;
  if (!opens || !(energy > 0)) return false;
  free_pair();  // the impulse itself comes with the contact, from meet_charge
  parting = true;
  ++breakups;
  ++record_.breakups;
  record_.parting = std::min(record_.parting, energy);
  return true;
}

// With d the offset at the start and u the relative velocity, |d + u·t|² =
// contact_sq at the root t = c / (−b + √(b² − a·c)) of a·t² + 2b·t + c,
// a = u·u, b = d·u < 0 (approaching), c = d·d − contact_sq > 0; this form
// keeps its digits when the two terms nearly cancel.
double ParticleSystem::contact_time(Vec2 d, Vec2 u, double contact_sq, double span) {
  const double b = dot(d, u);
  if (!(b < 0)) return NEVER;  // separating, sliding by, coincident, or NaN
  // Closer than a billionth of a contact counts as coincident: where each is
  // reads only rounding there (a path's place is its end less its velocity
  // times the time left), and no direction of contact is defined.
  if (!(dot(d, d) > contact_sq * 1e-18)) return NEVER;
  const double c = dot(d, d) - contact_sq;
  if (!(c > 0)) return 0;  // touching or overlapping, and approaching
  const double disc = b * b - dot(u, u) * c;
  if (!(disc >= 0)) return NEVER;  // passes by
  const double t = c / (-b + std::sqrt(disc));
  return t <= span ? t : NEVER;
}

// End e of dipole k = e div 2: Q = pos ± r·(cos, sin)(actangle), + for the
// positive (even) end, as a point of its rigid body: the dipole (mass
// 2·charge_mass, turning about its centre) or the stuck pair (mass
// 4·charge_mass, turning about the midpoint of the two centres). Its velocity
// is the body's at Q, V = c_vel + w·(−a.y, a.x) with a the lever arm from the
// body's centre — for a stuck pair c_vel is the midpoint's velocity.
ChargeEnd ParticleSystem::charge_end(int e) const {
  const Dipole& p = dipoles[e / 2];
  const Vec2 arm(r * same::cos(p.actangle), r * same::sin(p.actangle));
  const Vec2 q = e % 2 == 0 ? Vec2(p.pos + arm) : Vec2(p.pos - arm);
  const bool stuck = p.state == DipoleState::STUCK;
  const Vec2 centre = stuck ? Vec2((dipoles[0].pos + dipoles[1].pos) / 2) : p.pos;
  const Vec2 lever = q - centre;
  const Vec2 v = p.c_vel + p.w * Vec2(-lever.y(), lever.x());
  return ChargeEnd{e / 2, q, v, lever, (stuck ? 4 : 2) * charge_mass, stuck ? stuck_inertia() : moment_of_inertia()};
}

// The four balls about the midpoint: charge_mass·(4·(2/5)·d_radius² + Σ|end − mid|²),
// the moment get_kinetic() uses for a stuck pair.
double ParticleSystem::stuck_inertia() const {
  const Vec2 mid = (dipoles[0].pos + dipoles[1].pos) / 2;
  double arms = 0;
  for (const Dipole& d : dipoles) {
    const auto [plus, minus] = d.get_positions();
    arms += dot(plus - mid, plus - mid) + dot(minus - mid, minus - mid);
  }
  return charge_mass * ((8 * (d_radius * d_radius)) / 5 + arms);
}

// Multiplies every velocity by `coef` and returns the gas energy after it,
// summed in row order as get_full_particles_energy() does, and kept for
// energy_parts() as that does.
double ParticleSystem::scale_velocities(double coef) {
  for (Dipole& d : dipoles) {
    d.c_vel *= coef;
    d.w *= coef;
  }
  if (count <= 0) return 0;
  double* g = entities.data();
  double sum = 0;
  for (int i = 0; i < count; ++i, g += 4) {
    g[VX] *= coef;
    g[VY] *= coef;
    sum += g[VX] * g[VX] + g[VY] * g[VY];
  }
  return gas_kinetic_ = (m * sum) / 2;
}

// Holds the total at full + full_p: the kinetic energy of dipoles and gas is
// scaled to kin_est = full + full_p − U by coef = sqrt(kin_est / kinetic), up
// to RESCALE_PASSES times. Positions do not move here, so U and kin_est are
// the same in every pass, and the kinetic energy a pass ends with is the one
// the next pass starts from. A factor of exactly 1 leaves every velocity as
// it was (x·1 = x), hence also the kinetic energy and the next factor: every
// later pass would repeat it, so the loop stops there (after the first pass
// or two this is the common case). Returns the gas energy it ends with.
double ParticleSystem::rescale_energy() {
  const double kin_est = full + full_p - get_full_potential();
  double gas = get_full_particles_energy();
  double kinetic = get_full_kinetic() + gas;
  const double held = std::abs(full + full_p);
  record_.correction = charge > 0 || count > 0 ? std::abs(kin_est - kinetic) / (held > 0 ? held : 1) : 0;
  for (int pass = 0; pass < RESCALE_PASSES; ++pass) {
    if (charge > 0 || count > 0) {
      const double quotient = kin_est / kinetic;
      if (quotient < 0) {
        std::cerr << std::setprecision(17) << kin_est << '\n';
        throw std::domain_error("energy target is negative: the potential energy rose above the total");
      }
      if (kinetic == 0) return gas;  // nothing moves: no factor reaches the target
      const double coef = std::sqrt(quotient);
      if (coef == 1) return gas;
      gas = scale_velocities(coef);
      kinetic = get_full_kinetic() + gas;
    }
    if (std::abs(kin_est - kinetic) < EPS) return gas;
  }
  return gas;
}

// `gas` is the gas energy the rescaling ended with: the same sum, in the same
// order, as get_full_particles_energy(), which need not run a second time.
StepResult ParticleSystem::step_result(double gas) const {
  const auto center = kinetic_center();
  return {get_kinetic(dipoles[0], charge_mass, d_radius, r, center),
          get_kinetic(dipoles[1], charge_mass, d_radius, r, center), get_full_potential(), get_full_energy(gas)};
}

}  // namespace physics
