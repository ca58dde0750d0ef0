// One time step: a short list of phases, each a function below, in the order
// proceed() calls them.
//
// How a step is resolved. The gas moves in straight lines between contacts,
// so its contacts are met exactly: every candidate pair (from a cell list of
// the paths' midpoints) is given the time within the step at which the two
// disks first touch while approaching, and the contacts are met in the
// order of those times, each at the place where it happens. The dipoles turn
// and feel each other's force, so they move in sub-steps, each short enough
// that no end travels more than half a charge radius and the pair's force
// changes little (longest_substep); within a sub-step an end moves in a
// straight line, and its contacts with the gas are met at their times too.
// A step in which nothing is met and one sub-step suffices is the plain step
// of before: drift, walls, one Runge–Kutta step, the rescaling.
//
// The gas table holds where each particle's path ends; where it was at time
// t of the step is that end less its velocity times the time left (gas_at).
// A contact at time t changes the velocity and moves the end by the change
// times the time left, so the table always holds the path from the last
// contact on.
//
// Decisions taken here:
// - Contacts are met only while approaching: after an exchange the pair
//   separates and is left alone.
// - Gas meets the walls by reflection: the part of a step's travel beyond a
//   wall comes back into the box.
// - A stuck pair is one rigid body: a contact's impulse acts on the pair's
//   mass and moment of inertia about its midpoint, and both dipoles take the
//   same change, so the pair stays rigid and its potential energy constant.
// - An impact hard enough breaks a stuck pair (collision-induced
//   dissociation): when the impulse the particle would give the hit dipole
//   alone puts more kinetic energy into its motion relative to its partner
//   than binds the pair (−potential energy), and does not drive the closest
//   opposite ends into each other, the pair comes apart there: both dipoles
//   move on as the rigid pair did at that moment (centre velocity
//   V + w × arm, spin w, which keeps the kinetic energy), the hit dipole
//   takes the impulse alone, and the pair does not stick again while those
//   ends part within r. A weaker impact moves the rigid pair.
// - Rescaling when the dipoles and the gas have no kinetic energy at all: no
//   factor can reach a positive target, so the velocities stay 0 (no division
//   by zero); a negative target still fails.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

#include "physics/particle_system.hpp"

namespace physics {

namespace {

constexpr double NEVER = std::numeric_limits<double>::infinity();

// A centre beyond a wall at 0 or `hi` comes back by as much as it went
// beyond, with its velocity reversed. One farther out than the box is wide
// stays at the wall. The tests are strict: a centre on a wall is left alone.
void reflect(double& p, double& v, double hi) {
  if (p < 0) {
    p = -p;
  } else if (p > hi) {
    p = hi - (p - hi);
  } else {
    return;
  }
  v = -v;
  if (p < 0) p = 0;
  if (p > hi) p = hi;
}

// How far a row (x, y, vx, vy) travels in half a step: its path lies within
// this of its midpoint.
double half_path(const double* g, double half) { return std::abs(half) * std::sqrt(g[VX] * g[VX] + g[VY] * g[VY]); }

// For std::push_heap and friends: the earliest event on top (ties: the lower
// pair).
bool later_event(const GasEvent& a, const GasEvent& b) { return b.t < a.t || (b.t == a.t && b.pair < a.pair); }

}  // namespace

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------

StepResult ParticleSystem::proceed(double dt) {
  return proceed(dt, ContactPasses{&grid_charge_candidates, &grid_gas_pairs});
}

StepResult ParticleSystem::proceed(double dt, const ContactPasses& contacts) {
  reset_collision_sums();                      // 1
  rebase_energy_if_changed();                  // 2
  const bool forced = release_if_uncharged();  // 3
  drift_gas(dt);                               // 4
  move_dipoles(dt, forced, contacts);          // 5, 6, 8, 9, 10 in sub-steps
  collide_gas(dt, contacts);                   // 7
  const double gas = rescale_energy();         // 11
  return step_result(gas);                     // 12
}

// ---------------------------------------------------------------------------
// Phases 1–4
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

// Free flight, then the walls on the particle's centre. The box's sides are
// read once: the compiler cannot tell that the stores into the table leave
// them alone, and would load them again for every row.
void ParticleSystem::drift_gas(double dt) {
  grid_ready_ = false;
  if (count <= 0) return;
  const double width = max_width, height = max_height;
  double* g = entities.data();
  for (int i = 0; i < count; ++i, g += 4) {
    g[X] += g[VX] * dt;
    g[Y] += g[VY] * dt;
    reflect(g[X], g[VX], width);
    reflect(g[Y], g[VY], height);
  }
}

void ParticleSystem::keep_row_inside(int i) {
  double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
  reflect(g[X], g[VX], max_width);
  reflect(g[Y], g[VY], max_height);
}

// ---------------------------------------------------------------------------
// The dipoles in sub-steps
// ---------------------------------------------------------------------------

// Sub-steps of equal length over what is left of the step, each no longer
// than longest_substep() asks for at its start; one sub-step is the whole
// step. A contact with the gas ends its sub-step where it happens: the pair
// moves up to that moment, the contact changes the body's velocities there,
// and the next sub-step starts from it. At most MAX_SUBSTEPS sub-steps, and as
// many contacts, a step, whatever the state.
void ParticleSystem::move_dipoles(double dt, bool forced, const ContactPasses& contacts) {
  last_substeps = 0;
  int contacts_left = static_cast<int>(MAX_SUBSTEPS);
  double t0 = 0;
  for (;;) {
    const double left = dt - t0;
    double h = left;
    const double longest = std::max(longest_substep(), dt / MAX_SUBSTEPS);
    if (longest < left) h = left / std::ceil(left / longest);
    ++last_substeps;
    reflect_dipoles();
    const ChargeContact c = contacts_left > 0 ? first_charge_contact(t0, h, dt, contacts) : ChargeContact{};
    if (c.t != NEVER) h = c.t - t0;
    if (h > 0) update_dipole_pair(h, forced);
    if (c.t == NEVER) {
      if (!(h < left)) break;
      t0 += h;
      continue;
    }
    --contacts_left;
    Vec2 dvel;
    double dspin;
    if (dipoles[0].state == DipoleState::STUCK && !forced && breaks_pair(c.end, c.row, c.t, dt)) ++breakups;
    if (meet_charge(charge_end(c.end), c.row, c.t, c.t, dt, dvel, dspin)) {
      for (int k = 0; k < 2; ++k) {
        if (!takes_impulse(c.end, k)) continue;
        dipoles[k].c_vel += dvel;
        dipoles[k].w += dspin;
      }
    }
    t0 = c.t;
    if (!(t0 < dt)) break;
  }
  reflect_dipoles();  // the step ends with every charge inside the walls
}

// The energy an impact puts into the hit dipole's motion relative to its
// partner, for two equal bodies (mass M, moment I) one of which takes the
// impulse: (M/2)·|Δv|²/2 + (I/2)·Δw²/2, with Δv and Δw the free dipole's
// changes (its end's velocity is the rigid pair's there). The pair breaks
// when that is more than binds it, −potential energy (0 for a pair that does
// not attract), and the impulse does not close the closest opposite ends
// (it opens them, or turns one past the other): an impact that drives the
// dipole into its partner leaves the pair stuck.
bool ParticleSystem::breaks_pair(int e, int row, double t, double dt) {
  const int k = e / 2;
  const ChargeEnd rigid = charge_end(e);
  const double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(row);
  const Vec2 d = gas_at(row, t, dt) - rigid.q;
  const double dist = length(d);
  if (!(dist > 0)) return false;
  const Vec2 n(d.x() / dist, d.y() / dist);
  const double u = (g[VX] - rigid.v.x()) * n.x() + (g[VY] - rigid.v.y()) * n.y();
  if (!(u < 0)) return false;
  const double mass = 2 * charge_mass, inertia = moment_of_inertia();
  const Vec2 lever = rigid.q - dipoles[k].pos;
  const double arm = cross(lever, n);
  const double impulse = -2 * u / (1 / m + 1 / mass + arm * arm / inertia);
  const double kick = impulse / mass, spin = impulse * arm / inertia;
  const double relative = (mass / 2) * (kick * kick) / 2 + (inertia / 2) * (spin * spin) / 2;
  if (!(relative > std::max(0.0, -get_full_potential()))) return false;
  // Two free dipoles moving as the pair does; tried with the hit one kicked.
  const std::array<Dipole, 2> stuck = dipoles;
  const Vec2 mid = (dipoles[0].pos + dipoles[1].pos) / 2;
  const auto set_free = [&] {
    for (Dipole& p : dipoles) {
      const Vec2 a = p.pos - mid;
      p.c_vel += p.w * Vec2(-a.y(), a.x());
      p.state = DipoleState::NORMAL;
    }
  };
  set_free();
  const Vec2 to_body = -impulse * n;
  dipoles[k].c_vel += to_body / mass;
  dipoles[k].w += cross(lever, to_body) / inertia;
  const bool opens = !(opening_rate() < 0);
  dipoles = stuck;
  if (!opens) return false;
  set_free();  // the impulse itself comes with the contact, from meet_charge
  parting = true;
  return true;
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

// Each end of each dipole that has crossed a wall pushes its dipole back by
// the overshoot, turns the centre's velocity component inwards and reverses
// the spin if the spin drives that end outwards. A stuck partner gets the same
// push. Ends are taken once per dipole, before its own pushes. An end the
// pushes leave a rounding outside its wall (centre plus arm computed anew)
// is moved onto it by the last bits of the centre.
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
    for (int axis = 0; axis < 2; ++axis) {
      const double side = axis == 0 ? max_width : max_height;
      const auto lowest = [&] { return std::min(p.pos[axis] + arm[axis], p.pos[axis] - arm[axis]); };
      const auto highest = [&] { return std::max(p.pos[axis] + arm[axis], p.pos[axis] - arm[axis]); };
      const double before = p.pos[axis];
      if (lowest() < 0) p.pos[axis] -= lowest();
      for (int k = 0; k < 4 && lowest() < 0; ++k) p.pos[axis] = std::nextafter(p.pos[axis], INFINITY);
      if (highest() > side) p.pos[axis] -= highest() - side;
      for (int k = 0; k < 4 && highest() > side; ++k) p.pos[axis] = std::nextafter(p.pos[axis], -INFINITY);
      if (p.state == DipoleState::STUCK) partner.pos[axis] += p.pos[axis] - before;
    }
  }
}

// ---------------------------------------------------------------------------
// Contacts with the gas
// ---------------------------------------------------------------------------

// With d the offset at the start and u the relative velocity, |d + u·t|² =
// contact_sq at the root t = c / (−b + √(b² − a·c)) of a·t² + 2b·t + c,
// a = u·u, b = d·u < 0 (approaching), c = d·d − contact_sq > 0; this form
// keeps its digits when the two terms nearly cancel.
double ParticleSystem::contact_time(Vec2 d, Vec2 u, double contact_sq, double span) {
  const double b = dot(d, u);
  if (!(b < 0)) return NEVER;  // separating, sliding by, coincident, or NaN
  const double c = dot(d, d) - contact_sq;
  if (!(c > 0)) return 0;  // touching or overlapping, and approaching
  const double disc = b * b - dot(u, u) * c;
  if (!(disc >= 0)) return NEVER;  // passes by
  const double t = c / (-b + std::sqrt(disc));
  return t <= span ? t : NEVER;
}

// Cells wide enough that two paths that meet have their midpoints in
// neighbouring cells: 2·radius plus the two longest half-paths. Taken once a
// step, after the drift, and again after the charges changed some paths.
void ParticleSystem::build_grid(double dt) {
  if (count <= 0 || (grid_ready_ && grid_dt_ == dt)) return;
  mid_.resize(2 * static_cast<std::size_t>(count));
  reach_.resize(count);
  if (since_.size() != static_cast<std::size_t>(count)) {
    since_.assign(count, 0);
    version_.assign(count, 0);
  }
  const double half = dt / 2;
  double longest = 0;
  const double* g = entities.data();
  for (int i = 0; i < count; ++i, g += 4) {
    mid_[2 * i] = g[X] - g[VX] * half;
    mid_[2 * i + 1] = g[Y] - g[VY] * half;
    const double travel = half_path(g, half);
    reach_[i] = travel;
    longest = std::max(longest, travel);
  }
  path_reach_ = longest;
  grid_.build(mid_.data(), count, 2, max_width, max_height, gas_reach() + 2 * longest, reach_.data());
  grid_ready_ = true;
  grid_dt_ = dt;
}

void ParticleSystem::grid_charge_candidates(ParticleSystem& s, double x, double y, double reach,
                                            std::vector<int>& rows) {
  s.grid_.for_each_within(x, y, reach, [&](int j) { rows.push_back(j); });
  // Rows a charge has met this step have left the path the grid holds.
  rows.insert(rows.end(), s.moved_.begin(), s.moved_.end());
}

void ParticleSystem::grid_gas_pairs(ParticleSystem& s, std::vector<std::uint64_t>& pairs) {
  s.grid_.pairs_within(s.gas_reach(), pairs);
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

// The earliest contact of the four ends with the gas within [t0, t0 + h] of
// a step of length dt: each end moves in a straight line at its velocity at
// t0, and meets a row whose path comes within radius + d_radius of it while
// approaching. A row's path is taken from its last contact on. Ties go to the
// lower row, then the lower end.
ChargeContact ParticleSystem::first_charge_contact(double t0, double h, double dt, const ContactPasses& contacts) {
  ChargeContact first;
  for (int e = 0; e < 4; ++e) {
    end_contacts_of(e, t0, h, dt, contacts);
    for (const auto& [t, j] : met_) {
      if (t < first.t || (t == first.t && j < first.row)) first = ChargeContact{t, e, j};
    }
  }
  return first;
}

// Every row that end e meets within [t0, t0 + h] on its straight path, with
// the time, in met_ (in no particular order).
void ParticleSystem::end_contacts_of(int e, double t0, double h, double dt, const ContactPasses& contacts) {
  met_.clear();
  if (count <= 0) return;
  build_grid(dt);
  const double contact_sq = charge_contact_sq();
  const ChargeEnd end = charge_end(e);
  const Vec2 centre = end.q + end.v * (h / 2);
  const double reach = std::abs(radius + d_radius) + length(end.v) * (h / 2) + path_reach_;
  found_.clear();
  contacts.charge_candidates(*this, centre.x(), centre.y(), reach, found_);
  std::sort(found_.begin(), found_.end());
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
  for (const int j : found_) {
    const double start = std::max(t0, since_[j]);
    const double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const Vec2 d = gas_at(j, start, dt) - (end.q + end.v * (start - t0));
    const Vec2 u = Vec2(g[VX], g[VY]) - end.v;
    const double tau = contact_time(d, u, contact_sq, t0 + h - start);
    if (tau != NEVER) met_.emplace_back(start + tau, j);
  }
}

// A frictionless elastic collision of row j (mass m) with the end's rigid
// body (mass M, moment of inertia I about its centre) at time t, the end
// being where its straight path from t0 puts it. With n the unit vector from
// the end to the particle, the approach speed u = (v − V)·n and a the lever
// arm, only an approaching contact (u < 0) gives the impulse
//   j = −2u / (1/m + 1/M + (a × n)²/I),
// which conserves kinetic energy, momentum and angular momentum. The particle
// takes (j/m)·n at once, its path bending there; the body's changes of
// velocity and spin for J = −j·n are handed back.
bool ParticleSystem::meet_charge(const ChargeEnd& end, int j, double t, double t0, double dt, Vec2& dvel,
                                 double& dspin) {
  double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 d = gas_at(j, t, dt) - (end.q + end.v * (t - t0));
  const double dist = length(d);
  const Vec2 n(d.x() / dist, d.y() / dist);
  const double u = (g[VX] - end.v.x()) * n.x() + (g[VY] - end.v.y()) * n.y();
  if (version_[j]++ == 0) touched_.push_back(j);
  since_[j] = t;  // from here on the path is looked at again, met or not
  if (!(u < 0)) return false;
  const double arm = cross(end.lever, n);
  const double impulse = -2 * u / (1 / m + 1 / end.mass + arm * arm / end.inertia);
  const Vec2 kick = impulse / m * n;
  g[VX] += kick.x();
  g[VY] += kick.y();
  g[X] += kick.x() * (dt - t);
  g[Y] += kick.y() * (dt - t);
  if (std::find(moved_.begin(), moved_.end(), j) == moved_.end()) moved_.push_back(j);
  const Vec2 to_body = -impulse * n;
  dvel = to_body / end.mass;
  dspin = cross(end.lever, to_body) / end.inertia;
  return true;
}

void ParticleSystem::collide_charges_with_gas(double dt) {
  collide_charges_with_gas(dt, ContactPasses{&grid_charge_candidates, &grid_gas_pairs});
}

// The whole step's contacts with the dipoles held as they are: each end in
// turn meets the rows its path meets, once each, in order of time, with its
// body's velocities as they were; the changes are summed into dv, dw.
void ParticleSystem::collide_charges_with_gas(double dt, const ContactPasses& contacts) {
  grid_ready_ = false;
  for (int e = 0; e < 4; ++e) {
    end_contacts_of(e, 0, dt, dt, contacts);
    std::sort(met_.begin(), met_.end());
    const ChargeEnd end = charge_end(e);
    for (const auto& [t, j] : met_) {
      Vec2 dvel;
      double dspin;
      if (!meet_charge(end, j, t, 0, dt, dvel, dspin)) continue;
      for (int k = 0; k < 2; ++k) {
        if (!takes_impulse(e, k)) continue;
        dv[k] += dvel;
        dw[k] += dspin;
      }
    }
  }
  end_contacts(false);  // the walls come with the gas pass
}

// Every candidate pair gets the time its disks first touch while
// approaching; the earliest is met first. A contact changes both rows'
// paths, so a later event of either row is timed again from its present path
// when it comes up (and put back if it still happens).
void ParticleSystem::collide_gas(double dt, const ContactPasses& contacts) {
  if (count <= 0) return;
  build_grid(dt);
  contacts.gas_pairs(*this, pairs_);
  if (!moved_.empty()) {
    // The grid holds the paths as they were before the charges bent some:
    // those rows' pairs are dropped and found again from their present
    // paths, each once.
    moved_flag_.resize(count);
    for (const int j : moved_) moved_flag_[j] = 1;
    const auto involves_moved = [&](std::uint64_t pair) {
      return moved_flag_[pair >> 32] != 0 || moved_flag_[pair & 0xffffffffu] != 0;
    };
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), involves_moved), pairs_.end());
    const double half = dt / 2;
    for (std::size_t a = 0; a < moved_.size(); ++a) {
      const int j = moved_[a];
      const double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
      const double travel = half_path(g, half);
      const auto pair = [&](int i) {
        const auto lo = static_cast<std::uint64_t>(std::min(i, j)), hi = static_cast<std::uint64_t>(std::max(i, j));
        pairs_.push_back(lo << 32 | hi);
      };
      grid_.for_each_within(g[X] - g[VX] * half, g[Y] - g[VY] * half, gas_reach() + travel + path_reach_, [&](int i) {
        if (moved_flag_[i] == 0) pair(i);
      });
      for (std::size_t b = 0; b < a; ++b) pair(moved_[b]);
    }
    for (const int j : moved_) moved_flag_[j] = 0;
  }
  const auto timed = [&](std::uint64_t pair) {
    const int i = static_cast<int>(pair >> 32), j = static_cast<int>(pair & 0xffffffffu);
    const double start = std::max(since_[i], since_[j]);
    const double* gi = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
    const double* gj = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const Vec2 d = gas_at(j, start, dt) - gas_at(i, start, dt);
    const Vec2 u(gj[VX] - gi[VX], gj[VY] - gi[VY]);
    const double tau = contact_time(d, u, gas_contact_sq(), dt - start);
    return GasEvent{tau == NEVER ? NEVER : start + tau, pair, version_[i], version_[j]};
  };
  events_.clear();
  for (const std::uint64_t pair : pairs_) {
    const GasEvent e = timed(pair);
    if (e.t != NEVER) events_.push_back(e);
  }
  std::make_heap(events_.begin(), events_.end(), later_event);
  // Each contact is met once; a chain of contacts within one step is short,
  // but the bound keeps a pathological one from running on.
  long budget = 64L * count + 1024;
  while (!events_.empty() && budget-- > 0) {
    std::pop_heap(events_.begin(), events_.end(), later_event);
    const GasEvent e = events_.back();
    events_.pop_back();
    const int i = static_cast<int>(e.pair >> 32), j = static_cast<int>(e.pair & 0xffffffffu);
    if (e.version_i != version_[i] || e.version_j != version_[j]) {
      const GasEvent again = timed(e.pair);
      if (again.t != NEVER) {
        events_.push_back(again);
        std::push_heap(events_.begin(), events_.end(), later_event);
      }
      continue;
    }
    meet_gas(i, j, e.t, dt);
  }
  end_contacts(true);
}

// Rows i and j touch at time t: T = λ·d, λ = ((v_j − v_i)·d)/|d|², d = p_j − p_i,
// v_j −= T, v_i += T — the elastic exchange of the normal velocity components
// of two equal masses, which keeps kinetic energy and momentum — and each
// path's end moves by its change times the time left.
void ParticleSystem::meet_gas(int i, int j, double t, double dt) {
  double* gi = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
  double* gj = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
  const Vec2 d = gas_at(j, t, dt) - gas_at(i, t, dt);
  const double lambda = ((gj[VX] - gi[VX]) * d.x() + (gj[VY] - gi[VY]) * d.y()) / dot(d, d);
  if (!(lambda < 0)) return;  // not approaching after all
  const double tx = lambda * d.x(), ty = lambda * d.y(), rest = dt - t;
  gj[VX] -= tx;
  gj[VY] -= ty;
  gi[VX] += tx;
  gi[VY] += ty;
  gj[X] -= tx * rest;
  gj[Y] -= ty * rest;
  gi[X] += tx * rest;
  gi[Y] += ty * rest;
  for (const int k : {i, j}) {
    if (version_[k]++ == 0) touched_.push_back(k);
    since_[k] = t;
  }
}

void ParticleSystem::collide_gas(double dt) {
  grid_ready_ = false;
  collide_gas(dt, ContactPasses{&grid_charge_candidates, &grid_gas_pairs});
}

// The step's contacts are over: rows they moved beyond a wall come back, and
// the bookkeeping starts afresh for the next step.
void ParticleSystem::end_contacts(bool walls) {
  for (const int i : touched_) {
    if (walls) keep_row_inside(i);
    since_[i] = 0;
    version_[i] = 0;
  }
  touched_.clear();
  moved_.clear();
  grid_ready_ = false;
}

// ---------------------------------------------------------------------------
// Phases 8, 10, 11, 12
// ---------------------------------------------------------------------------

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
  const double held = std::abs(full + full_p);
  last_correction = charge > 0 || count > 0 ? std::abs(kin_est - kinetic) / (held > 0 ? held : 1) : 0;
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
