// One time step: a short list of phases, each a function below, in the order
// proceed() calls them.
//
// The collision passes (6, 7) find contacts with a cell list built once per
// step after the drift (positions do not move in those passes). They visit
// exactly the contacts a whole-table scan would, in the same order — each end
// or row's contacts in ascending row order — and share the impulse arithmetic
// with the quadratic scan of reference_scan.hpp, so both give the same bits.
//
// Decisions taken here:
// - Gas–gas: a row's contacts are met one after the other with its present
//   velocity, so every exchange keeps energy and momentum (see
//   resolve_gas_turn for the fault this mends).
// - Rescaling when the dipoles and the gas have no kinetic energy at all: no
//   factor can reach a positive target, so the velocities stay 0 (no division
//   by zero); a negative target still fails.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>

#include "particle_system.hpp"

namespace physics {

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------

StepResult ParticleSystem::proceed(double dt) {
  return proceed(dt, ContactPasses{&grid_charges_with_gas, &grid_gas_with_gas});
}

StepResult ParticleSystem::proceed(double dt, const ContactPasses& contacts) {
  reset_collision_sums();                      // 1
  rebase_energy_if_changed();                  // 2
  const bool forced = release_if_uncharged();  // 3
  drift_gas(dt);                               // 4
  reflect_dipoles();                           // 5
  contacts.charges_with_gas(*this);            // 6
  contacts.gas_with_gas(*this);                // 7
  shift_by_collisions(dt);                     // 8
  update_dipole_pair(dt, forced);              // 9
  add_collision_velocities();                  // 10
  const double gas = rescale_energy();         // 11
  return step_result(gas);                     // 12
}

// ---------------------------------------------------------------------------
// Phases 1–5
// ---------------------------------------------------------------------------

void ParticleSystem::reset_collision_sums() {
  dv = {Vec2::Zero(), Vec2::Zero()};
  dw = {0, 0};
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

// Uncharged dipoles cannot hold together: free them and skip the sticking
// rule for this step.
bool ParticleSystem::release_if_uncharged() {
  if (charge != 0) return false;
  dipoles[0].state = dipoles[1].state = DipoleState::NORMAL;
  return true;
}

// Free flight, then the four walls in turn on the particle's centre; the tests
// are strict, so a centre exactly on a wall is left alone. The box's sides
// are read once: the compiler cannot tell that the stores into the table
// leave them alone, and would load them again for every row.
void ParticleSystem::drift_gas(double dt) {
  grid_ready_ = false;
  if (count <= 0) return;
  const double width = max_width, height = max_height;
  double* g = entities.data();
  for (int i = 0; i < count; ++i, g += 4) {
    g[X] += g[VX] * dt;
    g[Y] += g[VY] * dt;
    if (g[X] < 0) g[X] = 0, g[VX] = -g[VX];
    if (g[X] > width) g[X] = width, g[VX] = -g[VX];
    if (g[Y] < 0) g[Y] = 0, g[VY] = -g[VY];
    if (g[Y] > height) g[Y] = height, g[VY] = -g[VY];
  }
}

// Each end of each dipole that has crossed a wall pushes its dipole back by
// the overshoot, turns the centre's velocity component inwards and reverses
// the spin if the spin drives that end outwards. A stuck partner gets the same
// push. Ends are taken once per dipole, before its own pushes.
void ParticleSystem::reflect_dipoles() {
  for (int i = 0; i < 2; ++i) {
    Dipole& p = dipoles[i];
    Dipole& partner = dipoles[1 - i];
    const Vec2 arm = r * unit_at(p.actangle);
    const std::array<Vec2, 2> ends{p.pos + arm, p.pos - arm};
    const Vec2 turn = turn_at(p.actangle);
    for (int j = 0; j < 2; ++j) {
      const Vec2& e = ends[j];
      const Vec2 wv = (j == 0 ? p.w : -p.w) * turn;  // the end's turning direction
      // low: the wall at 0 (velocity made non-negative), else the far wall.
      const auto push = [&](int axis, double shift, bool low) {
        const bool spin_out = low ? wv[axis] < 0 : wv[axis] > 0;
        const auto apply = [&](Dipole& d) {
          d.pos[axis] += shift;
          d.c_vel[axis] = low ? std::abs(d.c_vel[axis]) : -std::abs(d.c_vel[axis]);
          if (spin_out) d.w = -d.w;
        };
        apply(p);
        if (p.state == DipoleState::STUCK) apply(partner);
      };
      if (e.x() < 0) push(0, -e.x(), true);
      if (e.x() > max_width) push(0, max_width - e.x(), false);
      if (e.y() < 0) push(1, -e.y(), true);
      if (e.y() > max_height) push(1, max_height - e.y(), false);
    }
  }
}

// ---------------------------------------------------------------------------
// Phases 6, 7: collisions
// ---------------------------------------------------------------------------

void ParticleSystem::collide_charges_with_gas() {
  grid_ready_ = false;
  grid_charges_with_gas(*this);
}

void ParticleSystem::collide_gas() {
  grid_ready_ = false;
  grid_gas_with_gas(*this);
}

void ParticleSystem::grid_charges_with_gas(ParticleSystem& s) {
  s.build_grid();
  s.charges_on_grid();
}

void ParticleSystem::grid_gas_with_gas(ParticleSystem& s) {
  s.build_grid();
  s.gas_on_grid();
}

// Cells at least one gas contact distance (2·radius) wide; the charge pass
// looks as far as it needs.
void ParticleSystem::build_grid() {
  if (grid_ready_ || count <= 0) return;
  grid_.build(entities.data(), count, 4, max_width, max_height, 2 * radius);
  grid_ready_ = true;
}

// End e of dipole k = e div 2: Q = pos ± r·(cos, sin)(actangle), + for the
// positive (even) end; lever arm a = Q − pos; the end's velocity is that of
// the rigid body at Q, V = c_vel + w·(−a.y, a.x).
ChargeEnd ParticleSystem::charge_end(int e) const {
  const Dipole& p = dipoles[e / 2];
  const Vec2 arm(r * same::cos(p.actangle), r * same::sin(p.actangle));
  const Vec2 q = e % 2 == 0 ? Vec2(p.pos + arm) : Vec2(p.pos - arm);
  const Vec2 lever = q - p.pos;
  const Vec2 v = p.c_vel + p.w * Vec2(-lever.y(), lever.x());
  return ChargeEnd{e / 2, q, v, lever};
}

void ParticleSystem::charges_on_grid() {
  if (count <= 0) return;
  const double reach = std::abs(radius + d_radius);  // contact: d² < (radius + d_radius)²
  for (int e = 0; e < 4; ++e) {
    const ChargeEnd end = charge_end(e);
    found_.clear();
    grid_.for_each_within(end.q.x(), end.q.y(), reach, [&](int j) {
      if (charge_touches(end, j)) found_.push_back(j);
    });
    if (found_.empty()) continue;
    std::sort(found_.begin(), found_.end());
    resolve_charge_contacts(end, found_);
  }
}

// Contacts come from the grid as (i, j) pairs sorted by i, then j: each run
// of one i is row i's turn, with its later rows in ascending order.
void ParticleSystem::gas_on_grid() {
  if (count <= 0) return;
  grid_.pairs_within(gas_contact_sq(), pairs_);
  for (std::size_t k = 0; k < pairs_.size();) {
    const auto i = static_cast<int>(pairs_[k] >> 32);
    found_.clear();
    for (; k < pairs_.size() && static_cast<int>(pairs_[k] >> 32) == i; ++k) {
      found_.push_back(static_cast<int>(pairs_[k] & 0xffffffffu));
    }
    resolve_gas_turn(i, found_);
  }
}

// Each contact is a frictionless elastic collision of a disk (mass m) with
// the rigid dipole (mass M = 2·charge_mass, moment of inertia I about its
// centre) at the charge. With n = d/|d|, d from Q to the particle, and the
// approach speed u = (v − V)·n, only an approaching contact (u < 0) gives the
// impulse
//   j = −2u / (1/m + 1/M + (a × n)²/I),
// which conserves kinetic energy, momentum and angular momentum (the impulse
// acts along the line through both centres). The particle takes (j/m)·n at
// once; the dipole's share J = −j·n is summed over the end's contacts, in
// row order, and handed over through dv += ΣJ/M and dw += (a × ΣJ)/I. All
// contacts of the step see the dipole's velocities as the walls left them.
void ParticleSystem::resolve_charge_contacts(const ChargeEnd& end, std::span<const int> rows) {
  const double mass = 2 * charge_mass;
  const double inertia = moment_of_inertia();
  Vec2 sum = Vec2::Zero();
  bool any = false;
  for (const int j : rows) {
    double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const double dx = g[X] - end.q.x(), dy = g[Y] - end.q.y();
    const double dist = std::sqrt(dx * dx + dy * dy);
    const Vec2 n(dx / dist, dy / dist);
    const double u = (g[VX] - end.v.x()) * n.x() + (g[VY] - end.v.y()) * n.y();
    if (!(u < 0)) continue;  // separating (or resting) contact: nothing to exchange
    const double arm = cross(end.lever, n);
    const double impulse = -2 * u / (1 / m + 1 / mass + arm * arm / inertia);
    g[VX] += impulse / m * n.x();
    g[VY] += impulse / m * n.y();
    const Vec2 to_dipole = -impulse * n;
    sum = any ? Vec2(sum + to_dipole) : to_dipole;
    any = true;
  }
  if (!any) return;
  const int k = end.dipole;
  dv[k] += sum / mass;
  dw[k] += cross(end.lever, sum) / inertia;
}

// Row i meets its later contacts j one after the other, each time with its
// present velocity v_i:
//   T_j = λ_j·d,  λ_j = ((v_j − v_i)·d) / |d|²,  d = p_j − p_i,
// v_j −= T_j, v_i += T_j: the elastic exchange of the normal velocity
// components of two equal masses, which keeps kinetic energy and momentum.
// (Meeting every contact with v_i from before the turn and adding all T_j at
// the end would create energy whenever a row touches two or more others: a
// row at speed 2 between two resting neighbours would leave all three at
// speed 2. Pairs in contact stay in contact at low speeds — there is no test
// of approach — so such clusters pumped energy every step, the rescaling
// drained the rest of the gas to pay for it, and the gas froze around a few
// hot clusters.) With one contact both forms are the same.
void ParticleSystem::resolve_gas_turn(int i, std::span<const int> later_rows) {
  double* gi = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
  for (const int j : later_rows) {
    double* gj = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const double dx = gj[X] - gi[X], dy = gj[Y] - gi[Y];
    const double lambda = ((gj[VX] - gi[VX]) * dx + (gj[VY] - gi[VY]) * dy) / (dx * dx + dy * dy);
    const double tx = lambda * dx, ty = lambda * dy;
    gj[VX] -= tx;
    gj[VY] -= ty;
    gi[VX] += tx;
    gi[VY] += ty;
  }
}

// ---------------------------------------------------------------------------
// Phases 8, 10, 11, 12
// ---------------------------------------------------------------------------

void ParticleSystem::shift_by_collisions(double dt) {
  for (int i = 0; i < 2; ++i) {
    dipoles[i].pos += dv[i] * dt;
    dipoles[i].actangle += dw[i] * dt;
  }
}

void ParticleSystem::add_collision_velocities() {
  for (int i = 0; i < 2; ++i) {
    dipoles[i].c_vel += dv[i];
    dipoles[i].w += dw[i];
  }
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
          get_kinetic(dipoles[1], charge_mass, d_radius, r, center), get_full_potential(),
          get_full_energy(gas)};
}

}  // namespace physics
