// The simulation engine: a box of hard gas disks and two rigid electric
// dipoles, stepped with impulse collisions, Runge–Kutta pair dynamics and an
// energy-conserving rescaling. No drawing here; screens read the public state.
//
// Index
//   [SECTION] Gas table        one row per particle: x, y, vx, vy
//   [SECTION] get_kinetic      kinetic energy of one dipole
//   [SECTION] ParticleSystem   parameters, state, set-up, energies, pair
//                              dynamics and the rules of its contacts
//
// Sources: setup.cpp (set-up, mean speed), energy.cpp (energies),
// dipole_pair.cpp (forces, Runge–Kutta, sticking), step.cpp (the step and
// its contact rules), stepper.cpp (the event queue that orders a step),
// contact_grid.cpp (the cell list of the contact search).
#pragma once

#include <Eigen/Core>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "physics/constants.hpp"
#include "physics/dipole.hpp"
#include "physics/gas_table.hpp"
#include "physics/setup.hpp"
#include "physics/step_record.hpp"
#include "physics/stepper.hpp"

namespace physics {

// ---------------------------------------------------------------------------
// [SECTION] Gas table
// ---------------------------------------------------------------------------

// What one step returns: [kinetic energy of dipole 1 (index 0), of dipole 2,
// potential energy of the pair, total energy (dipoles, potential and gas)].
using StepResult = std::array<double, 4>;

// ---------------------------------------------------------------------------
// [SECTION] get_kinetic
// ---------------------------------------------------------------------------

// E = mass·|c_vel|² + ½·mass·(4·d_radius²/5 + ρ)·w², where ρ = 2·r² about the
// dipole's own centre, or r1² + r2² (its ends' distances from `center`) about
// a given centre. The first term is ½·(2·mass)·|c_vel|²; the bracket is the
// moment of inertia of two balls (2/5·mass·d_radius² each) per unit mass.
double get_kinetic(const Dipole& dipole, double mass = 1, double d_radius = 5, double r = 15,
                   const std::optional<Vec2>& center = std::nullopt);

// The first term of get_kinetic alone: mass·|c_vel|².
inline double translational_kinetic(const Dipole& dipole, double mass) {
  const double vx = dipole.c_vel.x(), vy = dipole.c_vel.y();
  return mass * (vx * vx + vy * vy);
}

// ---------------------------------------------------------------------------
// [SECTION] ParticleSystem
// ---------------------------------------------------------------------------

// One dipole end as a point of the rigid body it belongs to (the dipole, or
// the stuck pair): its place and velocity, its lever arm from the body's
// centre and the body's mass and moment of inertia.
struct ChargeEnd {
  int dipole = 0;             // k = e div 2
  Vec2 q = Vec2::Zero();      // position of the end
  Vec2 v = Vec2::Zero();      // velocity of the end
  Vec2 lever = Vec2::Zero();  // a = q − the body's centre
  double mass = 0;            // the body's mass
  double inertia = 0;         // the body's moment of inertia about its centre
};

class ParticleSystem {
 public:
  // Builds the system from `setup` (r is half its distance) and runs the
  // set-up. Throws std::invalid_argument for a negative count, a radius not
  // above 0, a box less than 2.5·radius on either side, a box too large for
  // the set-up grid (over 2^53 points, infinite included), or a box narrower
  // or lower than a dipole's length or a charge's diameter. Without a seed
  // it draws one from std::random_device.
  explicit ParticleSystem(const Setup& setup);

  // The seed the set-up drew from (the first form's random one too): the
  // same seed and parameters give the same start, to the bit, everywhere.
  std::uint64_t seed() const { return seed_; }

  // Parameters. charge, charge_mass and m may be changed between steps (the
  // next step takes new baselines); the rest stay fixed.
  int count;           // number of gas particles
  double radius;       // radius of a gas particle
  double max_width;    // box: x in [0, max_width]
  double max_height;   // box: y in [0, max_height]
  double avg_vel;      // starting speed of every gas particle
  double d_radius;     // radius of each charge
  double r;            // half-length of both dipoles
  double charge;       // magnitude of each charge
  double charge_mass;  // mass of each charge; a dipole weighs 2·charge_mass
  double m;            // mass of a gas particle

  // State.
  std::array<Dipole, 2> dipoles;  // index 0 is dipole 1
  GasTable entities;              // count rows (x, y, vx, vy); empty when count is 0
  double full = 0;                // energy baseline of the dipoles (kinetic + potential)
  double full_p = 0;              // energy baseline of the gas (kinetic)
  double prev_charge = 0;         // charge when the baselines were taken
  double prev_charge_mass = 0;    // charge_mass when the baselines were taken
  double prev_m = 0;              // m when the baselines were taken

  // -- Set-up and mean speed (setup.cpp) ------------------------------------
  // Points of the set-up grid for this particle radius and box:
  // floor(width / (2.5·radius)) · floor(height / (2.5·radius)). Particles
  // beyond that many must share a start point with another.
  static double start_points(double radius, double max_width, double max_height);
  // Why `count` particles of `radius` cannot start in the box, "" when they
  // can: more particles than start points would start on top of one
  // another. "2000 particles of radius 10 do not fit a 300 × 300 box: its
  // start grid (points 2.5 radii apart) has 144". The window and dipole-sim
  // both refuse such a set-up with it.
  static std::string gas_fit_problem(int count, double radius, double max_width, double max_height);
  void set_up();
  // Dipole i of the set-up from its two grid picks a and b (before halving).
  Dipole place_dipole(int i, Vec2 a, Vec2 b) const;
  double get_average_speed() const;
  // Every gas particle's speed, hypot(vx, vy), in row order, into `out`
  // (emptied first; its storage kept for the next call).
  void gas_speeds(std::vector<double>& out) const;
  void set_average_speed(double value);

  // -- Energies (energy.cpp) ------------------------------------------------
  double get_full_kinetic() const;
  // The potential energy of the pair: the sum over the four pairs of
  // charges of pair_potential, the potential of force().
  double get_full_potential() const;
  // Ends 0–3 (dipole 1's positive and negative, dipole 2's) where the dipoles are.
  const std::array<Vec2, 4>& end_positions() const;
  // K·q1q2·(1/(s + r) − r/(2·(s + r)²)): two charges of product q1q2 at s.
  double pair_potential(double q1q2, double s) const;
  double get_full_particles_energy() const;
  double get_full_energy() const;
  double get_full_energy(double gas) const;  // with the gas energy already summed
  // Centre used for the dipoles' rotational energy: none while NORMAL, the
  // midpoint of the two centres while STUCK.
  std::optional<Vec2> kinetic_center() const;
  // Cheap enough for every step: no pass over the gas. Its energy is the
  // one summed last (get_full_particles_energy() or the rescaling; a step
  // ends with the final one, and so do the set-up and set_average_speed),
  // so gas velocities or m changed by hand show after the next step.
  EnergyParts energy_parts() const;

  // -- Pair dynamics (dipole_pair.cpp) ---------------------------------------
  Vec2 force(double q1, double q2, const Vec2& rv) const;
  std::array<Dipole, 2> derivatives(const Dipole& d1, const Dipole& d2, double dt) const;
  void runge_knuta_4(double dt);
  void update_dipole_pair(double dt, bool forced = false);
  double moment_of_inertia() const;  // of one dipole about its centre

  // -- The step (step.cpp, stepper.cpp) ---------------------------------------
  // One step of length dt: new baselines if charge, charge_mass or m
  // changed; the gas, the walls and the dipoles in one time order (see
  // stepper.hpp); the rescaling. Throws std::domain_error when the energy
  // target is negative, std::runtime_error when a step meets more events
  // than MAX_STEP_EVENTS allows.
  StepResult proceed(double dt);
  StepResult proceed(double dt, const ContactFinders& finders);
  // What the last step did (see step_record.hpp).
  const StepRecord& last_step() const { return record_; }

  // A stuck pair that a gas impact broke apart: it does not stick again
  // before its closest opposite ends have been farther apart than r.
  bool parting = false;
  // Stuck pairs broken apart by a gas impact since the set-up.
  long breakups = 0;

  // New baselines when the owner changed charge, charge_mass or m.
  void rebase_energy_if_changed();
  // Charge 0: the pair is freed and the sticking rule skipped (returns true).
  bool release_if_uncharged();
  // Back to full + full_p by scaling every velocity; returns the gas energy.
  // Throws std::domain_error (after printing the target) when it is negative.
  double rescale_energy();
  StepResult step_result(double gas) const;  // the four energies, given the gas energy

  // The longest sub-step that resolves the dipoles' motion from their present
  // state: no end travels more than half a charge radius, the arc an end
  // turns through stays close to its chord, and the pair's mutual force
  // changes little.
  double longest_substep() const;

  // -- Rules of the contacts (step.cpp) --------------------------------------
  // End e as a point of its rigid body at the present state.
  ChargeEnd charge_end(int e) const;
  // Every dipole end inside the walls: a body (dipole, or stuck pair) with
  // an end beyond a wall is moved back in by the overshoot, and an end on or
  // beyond a wall that moves outwards bounces off it (wall_impulse).
  void reflect_dipoles(double slack = 0);
  // End e meets the wall at 0 (low) or at the far side of `axis`: if it moves
  // outwards, its body takes the elastic impulse that reverses the end's
  // normal velocity (kinetic energy kept). Whether it did.
  bool wall_impulse(int e, int axis, bool low);
  // A gas particle (place p, velocity v, mass m) meets end e: the elastic
  // impulse of a frictionless contact, when they approach. The particle's
  // new velocity in v; the body's changes applied to the dipoles (both of a
  // stuck pair). Whether they approached.
  bool meet_charge(int e, const Vec2& p, Vec2& v);
  // Whether that contact breaks a stuck pair (see step.cpp); when it does,
  // the pair is made two free dipoles moving as the rigid pair did.
  bool breaks_pair(int e, const Vec2& p, const Vec2& v);
  // The dipoles move on by h: Runge–Kutta while free, as one body while stuck.
  void move_dipoles(double h);
  // The free pair moves on by h under error control (PAIR_ENERGY_TOLERANCE);
  // `halvings`: how often the move it is part of was halved already.
  void move_free_pair(double h, int halvings);
  double pair_energy_rate(double dt) const;
  double gas_reach() const { return 2 * radius * (1 + CELL_MARGIN); }  // a little over 2·radius
  double charge_contact_sq() const { return (radius + d_radius) * (radius + d_radius); }
  double gas_contact_sq() const { return (2 * radius) * (2 * radius); }
  // Time in [0, span] at which a point starting at d from the other (relative
  // velocity u) first comes to distance² contact_sq while approaching; +inf
  // for none. Overlapping and approaching: 0. Coincident: none.
  static double contact_time(Vec2 d, Vec2 u, double contact_sq, double span);

 private:
  friend class Stepper;
  void init(std::uint64_t seed);
  void scale_to_average_speed(double value);  // set_average_speed without the energy kept
  void move_stuck_pair(double dt);
  double stuck_inertia() const;  // of the stuck pair about its midpoint
  // Of two free dipoles: how fast their closest opposite ends part.
  double opening_rate() const;
  // Of two free dipoles: kinetic energy of their motion against each other
  // (all but their common centre's) plus potential energy. Positive: they
  // have the energy to part.
  double parting_energy() const;
  // Whether dipole k takes an impulse given at end e: the end's own dipole,
  // or both of a stuck pair.
  bool takes_impulse(int e, int k) const { return dipoles[0].state == DipoleState::STUCK || k == e / 2; }
  void apply_sticking_rule();
  void stick_pair();
  void free_pair();
  double scale_velocities(double coef);  // returns the gas energy after scaling

  std::mt19937_64 rng_;
  std::uint64_t seed_ = 0;
  Stepper stepper_;    // the step's grid, queue and scratch
  StepRecord record_;  // what the last step did
  // The change of the free pair's energy a move may make per unit of time
  // (set at the start of each step from the total held and the step's length).
  double pair_energy_rate_ = 0;

  // The gas energy as last summed, by get_full_particles_energy() (hence
  // mutable) or by the rescaling; read by energy_parts().
  mutable double gas_kinetic_ = 0;
  // The ends' places for the dipoles' places and angles in the key (NaN: none yet).
  mutable std::array<double, 8> ends_key_{std::numeric_limits<double>::quiet_NaN()};
  mutable std::array<Vec2, 4> ends_{};
};

}  // namespace physics
