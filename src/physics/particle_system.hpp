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
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "constants.hpp"
#include "contact_grid.hpp"
#include "dipole.hpp"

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
  double kT = 0;                       // mean kinetic energy per gas particle (two degrees of freedom); NaN without gas
  std::array<double, 2> translation{}; // charge_mass·|c_vel|² of each dipole (½·(2·charge_mass)·v²)
  std::array<double, 2> rotation{};    // the rest of that dipole's kinetic energy as step_result() reports it
                                       // (so translation + rotation == the step result's kinetic energy;
                                       // while the pair is stuck the rotation is about the pair's centre)
  bool stuck = false;                  // the pair is one rigid body (state STUCK)
};

// ---------------------------------------------------------------------------
// [SECTION] ParticleSystem
// ---------------------------------------------------------------------------

class ParticleSystem;

// How steps 6 and 7 of the step find their contacts. The engine's own passes
// use the contact grid; the quadratic scan of reference_scan.hpp plugs in
// here to replay a whole step as the test oracle.
struct ContactPasses {
  void (*charges_with_gas)(ParticleSystem&);
  void (*gas_with_gas)(ParticleSystem&);
};

// One dipole end as the gas meets it in the charge–gas pass.
struct ChargeEnd {
  int dipole = 0;          // k = e div 2
  Vec2 q = Vec2::Zero();   // position of the end
  Vec2 v = Vec2::Zero();   // velocity of the end
  Vec2 lever = Vec2::Zero();  // a = q − the dipole's centre
};

class ParticleSystem {
 public:
  // Builds the system and runs the set-up. Throws std::invalid_argument for a
  // negative count, a radius not above 0, a box less than 2.5·radius on either
  // side, a box too large for the set-up grid (over 2^53 points, infinite
  // included), or a box narrower or lower than a dipole's length 2·|r| or a
  // charge's diameter 2·|d_radius|. The first form seeds from
  // std::random_device; the second is repeatable.
  ParticleSystem(int count, double radius, double max_width, double max_height, double avg_vel,
                 double d_radius, double r, double charge, double charge_mass, double m,
                 double scale);
  ParticleSystem(int count, double radius, double max_width, double max_height, double avg_vel,
                 double d_radius, double r, double charge, double charge_mass, double m,
                 double scale, std::uint64_t seed);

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
  double scale;        // kept for the owner; no computation uses it

  // State.
  std::array<Dipole, 2> dipoles;  // index 0 is dipole 1
  GasTable entities;              // count rows (x, y, vx, vy); empty when count is 0
  double full = 0;                // energy baseline of the dipoles (kinetic + potential)
  double full_p = 0;              // energy baseline of the gas (kinetic)
  double prev_charge = 0;         // charge when the baselines were taken
  double prev_charge_mass = 0;    // charge_mass when the baselines were taken
  double prev_m = 0;              // m when the baselines were taken
  std::array<Vec2, 2> dv{Vec2::Zero(), Vec2::Zero()};  // per-step centre-velocity increments from the gas
  std::array<double, 2> dw{0, 0};                      // per-step angular-velocity increments from the gas

  // -- Set-up and mean speed (setup.cpp) ------------------------------------
  // Points of the set-up grid for this particle radius and box:
  // floor(width / (2.5·radius)) · floor(height / (2.5·radius)). Particles
  // beyond that many must share a start point with another.
  static double start_points(double radius, double max_width, double max_height);
  void set_up();
  // Dipole i of the set-up from its two grid picks a and b (before halving).
  Dipole place_dipole(int i, Vec2 a, Vec2 b) const;
  double get_average_speed() const;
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

  // The phases of proceed, in order; public so that tests can run one alone.
  void reset_collision_sums();                   // 1  dv, dw = 0
  void rebase_energy_if_changed();               // 2  new baselines after charge/mass edits
  bool release_if_uncharged();                   // 3  charge 0: pair NORMAL, forced
  void drift_gas(double dt);                     // 4  gas moves and meets the walls
  void reflect_dipoles();                        // 5  dipole ends kept inside the walls
  void collide_charges_with_gas();               // 6  impulses between ends and gas
  void collide_gas();                            // 7  impulses between gas particles
  void shift_by_collisions(double dt);           // 8  pos, actangle += dv, dw · dt
  /* update_dipole_pair(dt, forced) */           // 9  pair motion
  void add_collision_velocities();               // 10 c_vel, w += dv, dw
  double rescale_energy();                       // 11 back to full + full_p, returns the gas energy;
                                                 //    throws std::domain_error
  StepResult step_result(double gas) const;      // 12 the four energies, given the gas energy

  // -- Contact rules shared by the grid passes and the quadratic oracle ------
  // Contact tests (positions only) and the impulses of one contact set, which
  // must be given in ascending row order.
  ChargeEnd charge_end(int e) const;
  bool charge_touches(const ChargeEnd& end, int row) const {
    const double* g = entities.data() + 4 * static_cast<std::ptrdiff_t>(row);
    const double dx = g[X] - end.q.x(), dy = g[Y] - end.q.y();
    const double d2 = dx * dx + dy * dy;
    return d2 < charge_contact_sq() && d2 != 0;
  }
  bool gas_touches(int i, int j) const {
    const double* a = entities.data() + 4 * static_cast<std::ptrdiff_t>(i);
    const double* b = entities.data() + 4 * static_cast<std::ptrdiff_t>(j);
    const double dx = b[X] - a[X], dy = b[Y] - a[Y];
    const double d2 = dx * dx + dy * dy;
    return d2 < gas_contact_sq() && d2 != 0;
  }
  double charge_contact_sq() const { return (radius + d_radius) * (radius + d_radius); }
  double gas_contact_sq() const { return (2 * radius) * (2 * radius); }
  void resolve_charge_contacts(const ChargeEnd& end, std::span<const int> rows);
  void resolve_gas_turn(int i, std::span<const int> later_rows);

 private:
  void init(std::uint64_t seed);
  void scale_to_average_speed(double value);  // set_average_speed without the energy kept
  void move_stuck_pair(double dt);
  void apply_sticking_rule();
  double scale_velocities(double coef);  // returns the gas energy after scaling
  void build_grid();
  void charges_on_grid();
  void gas_on_grid();
  static void grid_charges_with_gas(ParticleSystem& s);
  static void grid_gas_with_gas(ParticleSystem& s);

  std::mt19937_64 rng_;
  ContactGrid grid_;        // rebuilt each step after the drift
  bool grid_ready_ = false; // grid_ matches the present positions
  std::vector<int> found_;  // contacts of one end or one row, reused
  std::vector<std::uint64_t> pairs_;  // gas contact pairs of one step, reused
  // The gas energy as last summed, by get_full_particles_energy() (hence
  // mutable) or by the rescaling; read by energy_parts().
  mutable double gas_kinetic_ = 0;
};

}  // namespace physics
