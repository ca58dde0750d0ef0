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
  rescale_energy();                            // 11
  return step_result();                        // 12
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
// are strict, so a centre exactly on a wall is left alone.
void ParticleSystem::drift_gas(double dt) {
  grid_ready_ = false;
  if (count <= 0) return;
  double* g = entities.data();
  for (int i = 0; i < count; ++i, g += 4) {
    g[X] += g[VX] * dt;
    g[Y] += g[VY] * dt;
    if (g[X] < 0) g[X] = 0, g[VX] = -g[VX];
    if (g[X] > max_width) g[X] = max_width, g[VX] = -g[VX];
    if (g[Y] < 0) g[Y] = 0, g[VY] = -g[VY];
    if (g[Y] > max_height) g[Y] = max_height, g[VY] = -g[VY];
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

// End e of dipole k = e div 2: Q = pos ± r·(c, s), V = c_vel ± w·(−s, c),
// + for the positive (even) end. The turning part has no factor r.
ChargeEnd ParticleSystem::charge_end(int e) const {
  const Dipole& p = dipoles[e / 2];
  const double c = std::cos(p.actangle), s = std::sin(p.actangle);
  const Vec2 arm(r * c, r * s);
  const Vec2 spin = p.w * Vec2(-s, c);
  if (e % 2 == 0) return ChargeEnd{e / 2, p.pos + arm, p.c_vel + spin};
  return ChargeEnd{e / 2, p.pos - arm, p.c_vel - spin};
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

// Each contact row with d = (x, y) − Q hands the end the momentum
//   J = λ·d,  λ = ((m·v − charge_mass·V)·d) / |d|²,
// and loses it: v −= J/m. The dipole (mass 2·charge_mass) takes the summed J
// as Δv/2 with Δv = ΣJ/charge_mass, and the torque of charge_mass·Δv at the
// end's lever arm turns it with I_end = charge_mass·(2·d_radius²/5 + r²).
void ParticleSystem::resolve_charge_contacts(const ChargeEnd& end, std::span<const int> rows) {
  Vec2 sum = Vec2::Zero();
  bool first = true;
  for (const int j : rows) {
    double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const double dx = g[X] - end.q.x(), dy = g[Y] - end.q.y();
    const double lambda =
        ((m * g[VX] - charge_mass * end.v.x()) * dx + (m * g[VY] - charge_mass * end.v.y()) * dy) /
        (dx * dx + dy * dy);
    const Vec2 impulse(lambda * dx, lambda * dy);
    g[VX] -= impulse.x() / m;
    g[VY] -= impulse.y() / m;
    sum = first ? impulse : Vec2(sum + impulse);
    first = false;
  }
  const int k = end.dipole;
  const Vec2 delta_v = sum / charge_mass;
  dv[k] += delta_v / 2;
  const double torque = cross(end.q - dipoles[k].pos, charge_mass * delta_v);
  const double inertia_end = charge_mass * ((2 * (d_radius * d_radius)) / 5 + 1 * (r * r));
  dw[k] += torque / inertia_end;
}

// Row i meets each later contact j with its velocity v from before its turn:
//   T_j = λ_j·d,  λ_j = ((v_j − v)·d) / |d|²,  d = p_j − p_i,
// v_j −= T_j, and row i takes the sum of all T_j. For one contact this swaps
// the normal velocity components of two equal masses.
void ParticleSystem::resolve_gas_turn(int i, std::span<const int> later_rows) {
  double* gi = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
  const double vx = gi[VX], vy = gi[VY];
  double sx = 0, sy = 0;
  bool first = true;
  for (const int j : later_rows) {
    double* gj = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const double dx = gj[X] - gi[X], dy = gj[Y] - gi[Y];
    const double lambda = ((gj[VX] - vx) * dx + (gj[VY] - vy) * dy) / (dx * dx + dy * dy);
    const double tx = lambda * dx, ty = lambda * dy;
    gj[VX] -= tx;
    gj[VY] -= ty;
    sx = first ? tx : sx + tx;
    sy = first ? ty : sy + ty;
    first = false;
  }
  gi[VX] += sx;
  gi[VY] += sy;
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
// summed in row order as get_full_particles_energy() does.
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
  return (m * sum) / 2;
}

// Holds the total at full + full_p: the kinetic energy of dipoles and gas is
// scaled to kin_est = full + full_p − U by coef = sqrt(kin_est / kinetic), up
// to RESCALE_PASSES times. Positions do not move here, so U and kin_est are
// the same in every pass, and the kinetic energy a pass ends with is the one
// the next pass starts from.
void ParticleSystem::rescale_energy() {
  const double kin_est = full + full_p - get_full_potential();
  double kinetic = get_full_kinetic() + get_full_particles_energy();
  for (int pass = 0; pass < RESCALE_PASSES; ++pass) {
    if (charge > 0 || count > 0) {
      const double quotient = kin_est / kinetic;
      if (quotient < 0) {
        std::cerr << std::setprecision(17) << kin_est << '\n';
        throw std::domain_error("energy target is negative: the potential energy rose above the total");
      }
      if (kinetic == 0) return;  // nothing moves: no factor reaches the target
      const double coef = std::sqrt(quotient);
      const double gas = scale_velocities(coef);
      kinetic = get_full_kinetic() + gas;
    }
    if (std::abs(kin_est - kinetic) < EPS) return;
  }
}

StepResult ParticleSystem::step_result() const {
  const auto center = kinetic_center();
  return {get_kinetic(dipoles[0], charge_mass, d_radius, r, center),
          get_kinetic(dipoles[1], charge_mass, d_radius, r, center), get_full_potential(),
          get_full_energy()};
}

}  // namespace physics
