// The two dipoles under their mutual Coulomb forces: the force law, the
// Runge–Kutta stage function, the integrator, and the rule that sticks the
// pair together and takes it apart.
#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/particle_system.hpp"

namespace physics {

// Force on q1 from q2, rv from q2 to q1, with the distance softened by r so
// that two charges that meet feel a finite force:
//   F = K·q1·q2·rv / (|rv| + r)³.
Vec2 ParticleSystem::force(double q1, double q2, const Vec2& rv) const {
  return (((K * q1) * q2) * rv) / same::cube(length(rv) + r);
}

// Both balls: 2·(2/5·m·d_radius² + m·r²) = m·(4·d_radius²/5 + 2·r²).
double ParticleSystem::moment_of_inertia() const {
  return charge_mass * ((4 * (d_radius * d_radius)) / 5 + 2 * (r * r));
}

std::array<Dipole, 2> ParticleSystem::derivatives(const Dipole& d1, const Dipole& d2, double h) const {
  const double q = charge;
  const auto [a_plus, a_minus] = d1.get_positions();
  const auto [b_plus, b_minus] = d2.get_positions();
  // Forces on d1's ends; d2's ends feel the opposites.
  const Vec2 f11 = force(q, q, a_plus - b_plus);
  const Vec2 f12 = force(q, -q, a_plus - b_minus);
  const Vec2 f21 = force(-q, q, a_minus - b_plus);
  const Vec2 f22 = force(-q, -q, a_minus - b_minus);
  const Vec2 total = ((f11 + f12) + f21) + f22;

  // Torques about each dipole's own centre.
  const double tau1 = cross(a_plus - d1.pos, f11 + f12) + cross(a_minus - d1.pos, f21 + f22);
  const double tau2 = -cross(b_plus - d2.pos, f11 + f21) - cross(b_minus - d2.pos, f22 + f12);
  const double inertia = moment_of_inertia();

  const Vec2 dvel1 = (h * total) / (2 * charge_mass);
  const Vec2 dvel2 = ((-h) * total) / (2 * charge_mass);
  return {Dipole(h * d1.c_vel, r, h * d1.w, dvel1, h * (tau1 / inertia)),
          Dipole(h * d2.c_vel, r, h * d2.w, dvel2, h * (tau2 / inertia))};
}

// Classical RK4 on the joint state of both dipoles; each stage is already
// multiplied by h, and the present dipole is the left operand of every sum so
// both keep their r and state.
void ParticleSystem::runge_knuta_4(double h) {
  const Dipole& d1 = dipoles[0];
  const Dipole& d2 = dipoles[1];
  const auto k1 = derivatives(d1, d2, h);
  const auto k2 = derivatives(d1 + k1[0] / 2, d2 + k1[1] / 2, h);
  const auto k3 = derivatives(d1 + k2[0] / 2, d2 + k2[1] / 2, h);
  const auto k4 = derivatives(d1 + k3[0], d2 + k3[1], h);
  const Dipole n1 = (((d1 + k1[0] / 6) + k2[0] / 3) + k3[0] / 3) + k4[0] / 6;
  const Dipole n2 = (((d2 + k1[1] / 6) + k2[1] / 3) + k3[1] / 3) + k4[1] / 6;
  dipoles[0] = n1;
  dipoles[1] = n2;
}

// Ends 0, 1 are dipole 1's positive and negative ends, 2, 3 dipole 2's. The
// pair sticks when its closest ends are of opposite sign and within r, and
// comes apart when they drift beyond r or the closest pair is of like sign.
// A tie between a like and an opposite pair counts for both rules. A pair
// an impact broke apart does not stick again while its closest opposite ends
// part (or slide past each other) within r: once they are beyond r, or close
// in again, it may.
void ParticleSystem::apply_sticking_rule() {
  const auto end = [&](int e) {
    const Dipole& d = dipoles[e / 2];
    const Vec2 arm(r * same::cos(d.actangle), r * same::sin(d.actangle));
    return Vec2(e % 2 == 0 ? Vec2(d.pos + arm) : Vec2(d.pos - arm));
  };
  const double s02 = length(end(0) - end(2)), s03 = length(end(0) - end(3));
  const double s12 = length(end(1) - end(2)), s13 = length(end(1) - end(3));
  const auto smaller = [](double a, double b) { return b < a ? b : a; };
  const double distance = smaller(smaller(smaller(s02, s03), s12), s13);
  const bool like = s02 == distance || s13 == distance;
  const bool opposite = s03 == distance || s12 == distance;

  if (parting && (distance > r || !(opening_rate() >= 0))) parting = false;
  if (dipoles[0].state == DipoleState::NORMAL) {
    if (distance <= r && opposite && !parting) stick_pair();
  } else if (distance > r || like) {
    free_pair();
    ++record_.releases;
  }
}

// The two dipoles become one rigid body at the place they are: its centre,
// the midpoint (the two weigh the same), takes their total momentum, and its
// spin their total angular momentum about that centre — each dipole's own
// spin and the orbital motion of its centre — over the pair's moment of
// inertia. What that cannot carry, the motion of one dipole against the
// other, is the heat of binding: kinetic energy is only ever lost here, and
// the rescaling hands it on to the gas.
void ParticleSystem::stick_pair() {
  const double before = get_full_kinetic();
  const Vec2 mid = (dipoles[0].pos + dipoles[1].pos) / 2;
  const Vec2 v = (dipoles[0].c_vel + dipoles[1].c_vel) / 2;
  const double mass = 2 * charge_mass, own = moment_of_inertia();
  double angular = 0;  // about mid, in the frame moving with it (the same: Σ(pos − mid) = 0)
  for (const Dipole& d : dipoles) angular += mass * cross(d.pos - mid, d.c_vel - v) + own * d.w;
  dipoles[0].state = dipoles[1].state = DipoleState::STUCK;
  const double w = angular / stuck_inertia();
  for (Dipole& d : dipoles) {
    d.c_vel = v;
    d.w = w;
  }
  record_.heat += before - get_full_kinetic();
  ++record_.stickings;
}

// The rigid pair becomes two free dipoles moving as it did: each centre at
// the body's velocity there, V + w × (pos − mid), each spin w. Momentum,
// angular momentum and kinetic energy stay as they were.
void ParticleSystem::free_pair() {
  const Vec2 mid = (dipoles[0].pos + dipoles[1].pos) / 2;
  for (Dipole& p : dipoles) {
    const Vec2 a = p.pos - mid;
    p.c_vel += p.w * Vec2(-a.y(), a.x());
    p.state = DipoleState::NORMAL;
  }
}

// The energy the two free dipoles have to part with: their kinetic energy
// beyond that of their common centre's motion, plus the potential energy
// (which is 0 once they are far apart).
double ParticleSystem::parting_energy() const {
  const Vec2 v = (dipoles[0].c_vel + dipoles[1].c_vel) / 2;
  return (get_full_kinetic() - 2 * charge_mass * dot(v, v)) + get_full_potential();
}

// The closest pair of opposite ends (dipole 1's end a, dipole 2's end b),
// as free dipoles' ends: (q_a − q_b)·(v_a − v_b), positive while they part,
// negative while they close in.
double ParticleSystem::opening_rate() const {
  double closest = std::numeric_limits<double>::infinity(), rate = 0;
  for (int a = 0; a < 2; ++a) {
    const ChargeEnd ea = charge_end(a);
    const ChargeEnd eb = charge_end(a == 0 ? 3 : 2);
    const Vec2 d = ea.q - eb.q;
    const double dist = length(d);
    if (dist < closest) {
      closest = dist;
      rate = dot(d, ea.v - eb.v);
    }
  }
  return rate;
}

// A stuck pair turns about its midpoint c by φ = w1·dt and drifts:
//   pos ← c + Rot(φ)(pos − c) + c_vel·dt.
void ParticleSystem::move_stuck_pair(double dt) {
  const Vec2 c = (dipoles[0].pos + dipoles[1].pos) / 2;
  dipoles[0].actangle += dipoles[0].w * dt;
  dipoles[1].actangle += dipoles[1].w * dt;
  const double phi = dipoles[0].w * dt;
  const double cs = same::cos(phi), sn = same::sin(phi);
  for (Dipole& d : dipoles) {
    const Vec2 rel = d.pos - c;
    d.pos = c + Vec2(rel.x() * cs - rel.y() * sn, rel.x() * sn + rel.y() * cs);
  }
  for (Dipole& d : dipoles) d.pos += d.c_vel * dt;
}

void ParticleSystem::update_dipole_pair(double dt, bool forced) {
  if (!forced) apply_sticking_rule();
  move_dipoles(dt);
}

}  // namespace physics
