// A rigid electric dipole: two charged balls held 2·r apart. The same record
// carries one Runge–Kutta stage's increments, which is why it adds and divides
// field by field.
#pragma once

#include "physics/same_math.hpp"

#include <Eigen/Core>
#include <cmath>
#include <utility>

namespace physics {

using Vec2 = Eigen::Vector2d;

// State of the pair; both dipoles of a system always carry the same one.
enum class DipoleState : int {
  NORMAL = 1,  // the two dipoles move independently under their mutual forces
  STUCK = 2,   // the two dipoles move as one rigid pair
};

// Plain 2-D helpers, written out so that the order of every operation is
// visible (and so the same in every place that uses them).
inline double dot(const Vec2& a, const Vec2& b) { return a.x() * b.x() + a.y() * b.y(); }
inline double cross(const Vec2& a, const Vec2& b) { return a.x() * b.y() - a.y() * b.x(); }
inline double length(const Vec2& a) { return std::sqrt(a.x() * a.x() + a.y() * a.y()); }
inline Vec2 unit_at(double angle) { return Vec2(same::cos(angle), same::sin(angle)); }   // u(a)
inline Vec2 turn_at(double angle) { return Vec2(-same::sin(angle), same::cos(angle)); }  // t(a)

// A value: every Dipole owns its vectors (Eigen vectors are values), so a
// change to one dipole never shows in another.
struct Dipole {
  Vec2 pos = Vec2::Zero();    // centre
  double r = 15;              // half-length: centre to each charge
  double actangle = 0;        // positive end lies along (cos, sin)(actangle) from the centre [rad]
  Vec2 c_vel = Vec2::Zero();  // velocity of the centre
  double w = 0;               // angular velocity; > 0 turns +x towards +y [rad/time]
  DipoleState state = DipoleState::NORMAL;

  Dipole() = default;
  explicit Dipole(const Vec2& pos_, double r_ = 15, double actangle_ = 0, const Vec2& c_vel_ = Vec2::Zero(),
                  double w_ = 0, DipoleState state_ = DipoleState::NORMAL)
      : pos(pos_), r(r_), actangle(actangle_), c_vel(c_vel_), w(w_), state(state_) {}

  // (positive end, negative end) = pos ± r·(cos, sin)(actangle).
  std::pair<Vec2, Vec2> get_positions() const {
    const Vec2 arm(r * same::cos(actangle), r * same::sin(actangle));
    return {pos + arm, pos - arm};
  }

  // Field-wise sum of pos, actangle, c_vel, w; r and state of the left operand.
  friend Dipole operator+(const Dipole& a, const Dipole& b) {
    return Dipole(a.pos + b.pos, a.r, a.actangle + b.actangle, a.c_vel + b.c_vel, a.w + b.w, a.state);
  }
  // pos, actangle, c_vel, w divided by k; r and state kept.
  friend Dipole operator/(const Dipole& a, double k) {
    return Dipole(a.pos / k, a.r, a.actangle / k, a.c_vel / k, a.w / k, a.state);
  }
};

}  // namespace physics
