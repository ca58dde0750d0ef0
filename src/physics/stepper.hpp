// What steps a ParticleSystem: one clock for everything a step meets.
//
// Within a step every event — two gas particles touching, a gas particle
// touching a charge, a gas particle or a charge reaching a wall, the end of
// one of the dipoles' sub-steps — is met in the order of its time, from one
// queue. An event changes the paths of what it touched, and those paths are
// timed again at once against everything they may meet in the rest of the
// step, so no contact is missed, whatever the speeds and sizes.
//
// The gas moves in straight lines between its events. The table holds where
// each particle's path ends at the end of the step (and its velocity); where
// it is at time t is that end less its velocity times the time left. An
// event at t changes the velocity and moves the end by the change times the
// time left. The dipoles turn and feel each other's force, so they move in
// sub-steps (ParticleSystem::longest_substep), within which each end moves
// in a straight line at its velocity at the sub-step's start; an event that
// touches them ends their sub-step there.
//
// Finding what a changed path may meet: a cell list of the paths' midpoints
// at the step's start, to which every changed path is added at its new
// midpoint, and `spread`, the longest half-path of any present path. Two
// present paths meet only if their midpoints lie within a contact and their
// two half-paths of each other, so a path is looked for within contact +
// its half-path + spread of its own midpoint, and each candidate is then
// held to its own half-path before it is timed.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/contact_grid.hpp"
#include "physics/dipole.hpp"

namespace physics {

// The gas's paths in one step, as the candidate finders see them.
struct GasPaths {
  const double* rows = nullptr;  // count rows (x, y, vx, vy): where each path ends, its velocity
  int count = 0;
  const double* mid = nullptr;    // (x, y) of each path's midpoint at the step's start
  const double* reach = nullptr;  // half of each row's first path
  double contact = 0;             // a little over 2·radius
  const ContactGrid* grid = nullptr;
};

// How a step finds its candidates. The engine's own finders use the contact
// grid; the quadratic scan of reference_scan.hpp plugs in here to replay a
// whole step as the test oracle. A finder may propose more candidates than
// meet, never fewer: every candidate goes through the same exact timing and
// the events are met in one total order, so any two finders that miss
// nothing give the same bits.
struct ContactFinders {
  // Rows whose present path's midpoint may lie within `reach` of the point
  // (x, y): the midpoint at the step's start for a path no event changed,
  // else the midpoint of the path since its last event.
  void (*rows_near)(const GasPaths&, double x, double y, double reach, std::vector<int>& rows);
  // Pairs of rows (i << 32 | j, i < j) whose first paths may meet:
  // midpoints within contact + reach[i] + reach[j].
  void (*pairs)(const GasPaths&, std::vector<std::uint64_t>& pairs);
};

// The engine's own finders, on the contact grid.
extern const ContactFinders GRID_FINDERS;

class ParticleSystem;

class Stepper {
 public:
  // Moves the gas and the dipoles over dt, meeting every event in time
  // order; `forced`: no sticking rule (charge 0). Counts into the system's
  // step record. Throws std::runtime_error when the step would meet more
  // than MAX_STEP_EVENTS events.
  void run(ParticleSystem& s, double dt, bool forced, const ContactFinders& finders);

 private:
  enum Kind : std::uint8_t { GAS_WALL, GAS_GAS, CHARGE_GAS, CHARGE_WALL, SUBSTEP_END };
  struct Event {
    double t;
    Kind kind;
    int a, b;              // rows (i < j); row and axis; row and end; end and wall; —
    std::uint32_t va, vb;  // versions of a and b when timed (of the sub-step for the dipoles)
  };
  static bool later(const Event& x, const Event& y);
  void push(const Event& e);

  Vec2 gas_at(int i, double t) const;
  struct Segment {
    double x, y, half;
  };
  Segment segment(int j) const;
  void time_row(int i);  // a changed path against everything it may meet
  void time_pair(int i, int j);
  void time_wall(int i);
  void time_against_ends(int j);
  bool may_meet_end(const Segment& path, int e) const;
  void time_charge(int j, int e);
  void start_substep(double t);
  struct Reached {
    double t;      // where the dipoles were left
    bool crossed;  // an end's own path crossed a wall (and bounced there)
  };
  Reached advance_to_wall(double t);
  void changed(int i, double t, int partner);
  void meet_gas(const Event& e);
  void meet_gas_wall(const Event& e);
  void meet_charge(const Event& e);
  void finish();

  ParticleSystem* s_ = nullptr;
  const ContactFinders* finders_ = nullptr;
  double dt_ = 0;
  bool forced_ = false;
  GasPaths paths_;
  ContactGrid grid_;
  double spread_ = 0;  // the longest half of any row's present path
  std::vector<Event> queue_;
  std::vector<double> mid_, reach_;
  std::vector<double> since_;           // per row: start of its present path (0: the step's start)
  std::vector<std::uint32_t> version_;  // per row: its paths so far this step
  std::vector<int> partner_;            // per row: the row its last event met (-1: none, or not a row)
  std::vector<int> touched_;            // rows whose path an event changed this step
  std::vector<int> outside_;            // rows whose first path ends beyond a wall
  std::vector<int> found_;
  std::vector<std::uint64_t> pairs_;
  long events_ = 0;
  // The dipoles' present sub-step: [t0_, t1_], its ends as they started it.
  double t0_ = 0, t1_ = 0, body_t_ = 0;
  double now_ = 0;  // the time of the last event met
  std::uint32_t body_version_ = 0;
  bool last_substep_ = false, body_done_ = false;
  struct End {
    Vec2 q, v;       // place and velocity at the sub-step's start
    Vec2 centre;     // the middle of its path in the sub-step
    double travel;   // half that path's length
    double contact;  // radius + d_radius
  };
  End ends_[4];
};

}  // namespace physics
