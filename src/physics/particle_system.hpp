// The simulation engine: a box of hard gas disks and two rigid electric
// dipoles, stepped with impulse collisions, Runge–Kutta pair dynamics and an
// energy-conserving rescaling. No drawing here; screens read the public state.
//
// Index
//   [SECTION] Gas table        one row per particle: x, y, vx, vy
//   [SECTION] get_kinetic      kinetic energy of one dipole
//   [SECTION] EnergyParts      what the equipartition readout compares
//   [SECTION] ParticleSystem   parameters, state, set-up, energies, pair
//                              dynamics, the step and its phases
//
// Sources: setup.cpp (set-up, mean speed), energy.cpp (energies),
// dipole_pair.cpp (forces, Runge–Kutta, sticking), step.cpp (the step),
// contact_grid.cpp (the cell list of the collision passes).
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
#include "physics/contact_grid.hpp"
#include "physics/dipole.hpp"
#include "physics/setup.hpp"

namespace physics {

// ---------------------------------------------------------------------------
// [SECTION] Gas table
// ---------------------------------------------------------------------------

// Row-major, so one particle's four reals sit together and the collision
// passes touch one cache line per particle.
using GasTable = Eigen::Matrix<double, Eigen::Dynamic, 4, Eigen::RowMajor>;
enum GasColumn : int { X = 0, Y = 1, VX = 2, VY = 3 };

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
// [SECTION] EnergyParts
// ---------------------------------------------------------------------------

// What the equipartition readout compares, for the state the last step left.
struct EnergyParts {
  double kT = 0;  // mean kinetic energy per gas particle (two degrees of freedom); NaN without gas
  std::array<double, 2> translation{};  // charge_mass·|c_vel|² of each dipole (½·(2·charge_mass)·v²)
  std::array<double, 2> rotation{};     // the rest of that dipole's kinetic energy as step_result() reports it
                                        // (so translation + rotation == the step result's kinetic energy;
                                        // while the pair is stuck the rotation is about the pair's centre)
  bool stuck = false;                   // the pair is one rigid body (state STUCK)
};

// ---------------------------------------------------------------------------
// [SECTION] ParticleSystem
// ---------------------------------------------------------------------------

class ParticleSystem;

// How the collision passes find their candidates. The engine's own passes
// use the contact grid; the quadratic scan of reference_scan.hpp plugs in
// here to replay a whole step as the test oracle. A finder may propose more
// candidates than meet, never fewer: every candidate goes through the same
// exact swept test, and the contacts are met in the order of their times
// (rows or pairs in ascending order at equal times), so any two finders that
// miss nothing give the same bits.
struct ContactPasses {
  // Rows whose path in the step may come within `reach` of the point (x, y),
  // given that a row's path stays within path_reach() of its midpoint.
  void (*charge_candidates)(ParticleSystem&, double x, double y, double reach, std::vector<int>& rows);
  // Pairs of rows (i << 32 | j, i < j) whose paths in the step may meet.
  void (*gas_pairs)(ParticleSystem&, std::vector<std::uint64_t>& pairs);
};

// One dipole end as the gas meets it in the charge–gas pass: its place and
// velocity at the start of a sub-step, as a point of the rigid body it
// belongs to (the dipole, or the stuck pair).
struct ChargeEnd {
  int dipole = 0;             // k = e div 2
  Vec2 q = Vec2::Zero();      // position of the end
  Vec2 v = Vec2::Zero();      // velocity of the end
  Vec2 lever = Vec2::Zero();  // a = q − the body's centre
  double mass = 0;            // the body's mass
  double inertia = 0;         // the body's moment of inertia about its centre
};

// The first contact of a dipole end with the gas in a sub-step: at time `t`
// from the step's start (+inf: none), end e, gas row.
struct ChargeContact {
  double t = std::numeric_limits<double>::infinity();
  int end = 0, row = 0;
};

// A gas contact met within a step: at time `t` from the step's start.
struct GasEvent {
  double t;
  std::uint64_t pair;  // i << 32 | j
  std::uint32_t version_i, version_j;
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
  std::array<Dipole, 2> dipoles;                       // index 0 is dipole 1
  GasTable entities;                                   // count rows (x, y, vx, vy); empty when count is 0
  double full = 0;                                     // energy baseline of the dipoles (kinetic + potential)
  double full_p = 0;                                   // energy baseline of the gas (kinetic)
  double prev_charge = 0;                              // charge when the baselines were taken
  double prev_charge_mass = 0;                         // charge_mass when the baselines were taken
  double prev_m = 0;                                   // m when the baselines were taken
  std::array<Vec2, 2> dv{Vec2::Zero(), Vec2::Zero()};  // per-step centre-velocity increments from the gas
  std::array<double, 2> dw{0, 0};                      // per-step angular-velocity increments from the gas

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
  double get_full_potential() const;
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

  // -- The step (step.cpp) ---------------------------------------------------
  StepResult proceed(double dt);
  StepResult proceed(double dt, const ContactPasses& contacts);

  // What the last step did beyond its result: the sub-steps the dipoles took
  // and the rescaling's correction, |kinetic − target| before it, as a
  // fraction of the total energy held (0 when nothing was rescaled).
  int last_substeps = 0;
  double last_correction = 0;

  // A stuck pair that a gas impact broke apart: it does not stick again
  // before its closest opposite ends have been farther apart than r.
  bool parting = false;
  // Stuck pairs broken apart by a gas impact since the set-up.
  long breakups = 0;

  // The phases of proceed, in order; public so that tests can run one alone.
  void reset_collision_sums();      // 1  dv, dw = 0
  void rebase_energy_if_changed();  // 2  new baselines after charge/mass edits
  bool release_if_uncharged();      // 3  charge 0: pair NORMAL, forced
  void drift_gas(double dt);        // 4  gas moves and meets the walls
  //                                                5–10 the dipoles, in sub-steps:
  void move_dipoles(double dt, bool forced, const ContactPasses& contacts);
  void reflect_dipoles();  //    dipole ends kept inside the walls
  ChargeContact first_charge_contact(double t0, double h, double dt, const ContactPasses& contacts);
  /* update_dipole_pair(h, forced) */                          //    pair motion up to it
  void add_collision_velocities();                             //    c_vel, w += dv, dw (of collide_charges_with_gas)
  void collide_gas(double dt, const ContactPasses& contacts);  // 7 gas contacts in time order
  double rescale_energy();                                     // 11 back to full + full_p, returns the gas energy;
                                                               //    throws std::domain_error
  StepResult step_result(double gas) const;                    // 12 the four energies, given the gas energy

  // The longest sub-step that resolves the dipoles' motion from their present
  // state: no end travels more than half a charge radius, the arc an end
  // turns through stays close to its chord, and the pair's mutual force
  // changes little.
  double longest_substep() const;

  // Convenience for tests: one whole charge–gas pass or gas pass of a step
  // of length dt (the table holding where the paths end), with the engine's
  // own finders or with others.
  void collide_charges_with_gas(double dt = DEMO_DT);
  void collide_charges_with_gas(double dt, const ContactPasses& contacts);
  void collide_gas(double dt = DEMO_DT);

  // -- Contact rules shared by the grid passes and the quadratic oracle ------
  // End e as a point of its rigid body at the present state.
  ChargeEnd charge_end(int e) const;
  // Where row i is at time t of a step of length dt, along its present path
  // (the table holds where the path ends).
  Vec2 gas_at(int i, double t, double dt) const {
    const double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
    return Vec2(g[X] - g[VX] * (dt - t), g[Y] - g[VY] * (dt - t));
  }
  double step_dt() const { return grid_dt_; }                          // the step the paths were last taken for
  double gas_reach() const { return 2 * radius * (1 + CELL_MARGIN); }  // a little over 2·radius
  double charge_contact_sq() const { return (radius + d_radius) * (radius + d_radius); }
  double gas_contact_sq() const { return (2 * radius) * (2 * radius); }
  // Time in [0, span] at which a point starting at d from the other (relative
  // velocity u) first comes to distance² contact_sq while approaching; +inf
  // for none. Overlapping and approaching: 0. Coincident: none.
  static double contact_time(Vec2 d, Vec2 u, double contact_sq, double span);

 private:
  void init(std::uint64_t seed);
  void scale_to_average_speed(double value);  // set_average_speed without the energy kept
  void move_stuck_pair(double dt);
  double stuck_inertia() const;  // of the stuck pair about its midpoint
  // Whether the contact of gas row `row` with end e of a stuck pair at time
  // t breaks the pair (see step.cpp); when it does, the pair is made two
  // free dipoles moving as the rigid pair did.
  bool breaks_pair(int e, int row, double t, double dt);
  // Of two free dipoles: how fast their closest opposite ends part.
  double opening_rate() const;
  bool meet_charge(const ChargeEnd& end, int row, double t, double t0, double dt, Vec2& dvel, double& dspin);
  void meet_gas(int i, int j, double t, double dt);
  void keep_row_inside(int i);
  void end_contacts_of(int e, double t0, double h, double dt, const ContactPasses& contacts);
  void end_contacts(bool walls);
  // Whether dipole k takes an impulse given at end e: the end's own dipole,
  // or both of a stuck pair.
  bool takes_impulse(int e, int k) const { return dipoles[0].state == DipoleState::STUCK || k == e / 2; }
  void apply_sticking_rule();
  double scale_velocities(double coef);  // returns the gas energy after scaling
  void build_grid(double dt);
  static void grid_charge_candidates(ParticleSystem& s, double x, double y, double reach, std::vector<int>& rows);
  static void grid_gas_pairs(ParticleSystem& s, std::vector<std::uint64_t>& pairs);

  std::mt19937_64 rng_;
  std::uint64_t seed_ = 0;
  ContactGrid grid_;                         // the gas paths' midpoints, built after the drift
  bool grid_ready_ = false;                  // grid_ matches the present paths
  double grid_dt_ = 0;                       // the step the grid's midpoints were taken for
  double path_reach_ = 0;                    // half the fastest row's travel in the step
  std::vector<double> mid_;                  // midpoints (x, y) of the paths, for the grid
  std::vector<double> reach_;                // half of each row's travel in the step
  std::vector<int> found_;                   // candidates of one end, reused
  std::vector<std::pair<double, int>> met_;  // contacts of one end: (time, row)
  std::vector<std::uint64_t> pairs_;         // gas candidate pairs of one step, reused
  std::vector<GasEvent> events_;             // the gas pass's heap, reused
  std::vector<int> moved_;                   // rows whose path a charge changed this step
  std::vector<unsigned char> moved_flag_;    // 1 for the rows in moved_, between uses all 0
  std::vector<double> since_;                // per row: time of its last contact this step (0: none)
  std::vector<std::uint32_t> version_;       // per row: contacts met so far, this step
  std::vector<int> touched_;                 // rows met by anything this step

  // The gas energy as last summed, by get_full_particles_energy() (hence
  // mutable) or by the rescaling; read by energy_parts().
  mutable double gas_kinetic_ = 0;
};

}  // namespace physics
