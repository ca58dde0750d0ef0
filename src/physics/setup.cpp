// Construction, the set-up that places the gas and the dipoles, and the mean
// gas speed.
//
// Decisions taken here:
// - Two picks at the same grid point give no direction; such a dipole gets
//   actangle 0 (its positive end towards +x).
// - set_average_speed runs the set-up again at most once per call; if the gas
//   is still (nearly) stopped after it (avg_vel itself below MIN_SPEED) it is
//   scaled from what it has, or left at rest when that is exactly 0.
// - The set-up grid is never stored: a pick's column and row come from its
//   index, so even a very fine grid costs no memory.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

#include "physics/particle_system.hpp"

namespace physics {

namespace {

// Sample k of n evenly spaced values from `start` to `stop`, both included:
// k·step + start with step = (stop − start)/(n − 1), the last one exactly
// `stop`, and `start` alone when n is 1.
double even_sample(double start, double stop, std::uint64_t n, std::uint64_t k) {
  if (n == 1) return start;
  if (k == n - 1) return stop;
  const double step = (stop - start) / static_cast<double>(n - 1);
  return static_cast<double>(k) * step + start;
}

// Shortest form of a value for a message (6 significant digits).
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::uint64_t random_seed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

ParticleSystem::ParticleSystem(const Setup& setup)
    : count(setup.count),
      radius(setup.radius),
      max_width(setup.max_width),
      max_height(setup.max_height),
      avg_vel(setup.avg_vel),
      d_radius(setup.d_radius),
      r(setup.distance / 2),
      charge(setup.charge),
      charge_mass(setup.charge_mass),
      m(setup.m) {
  if (const auto problem = setup_problem(setup)) throw std::invalid_argument(problem->why);
  init(setup.seed ? *setup.seed : random_seed());
}

std::optional<SetupProblem> setup_problem(const Setup& s) {
  const std::string box = number(s.max_width) + " × " + number(s.max_height) + " box";
  if (s.count < 0)
    return SetupProblem{{COUNT}, "particle count must not be negative (" + std::to_string(s.count) + ")"};
  if (!(s.radius > 0)) return SetupProblem{{RADIUS}, "particle radius must be above 0 (" + number(s.radius) + ")"};
  const double spacing = SETUP_SPACING * s.radius;
  if (!(s.max_width >= spacing) || !(s.max_height >= spacing)) {
    return SetupProblem{{RADIUS, s.max_width >= spacing ? HEIGHT : WIDTH},
                        "box must be at least 2.5 particle radii wide and high: a " + box + " is less than 2.5 × " +
                            number(s.radius) + " = " + number(spacing) + " across"};
  }
  const double points = ParticleSystem::start_points(s.radius, s.max_width, s.max_height);
  if (!(points <= MAX_SETUP_POINTS)) {
    return SetupProblem{{RADIUS, WIDTH, HEIGHT},
                        "the start grid (points 2.5 radii apart) of a " + box + " at radius " + number(s.radius) +
                            " would have more than 2^53 points (" + number(points) + ")"};
  }
  // The set-up turns each dipole at random and the walls only push it back
  // along an axis, so a dipole must fit across the box at every angle.
  const double side = std::min(s.max_width, s.max_height);
  if (!(std::abs(s.distance) <= side)) {
    return SetupProblem{{DISTANCE, WIDTH, HEIGHT},
                        "box too small for the dipoles: a dipole " + number(std::abs(s.distance)) +
                            " long does not fit in a " + box + " at every angle"};
  }
  if (!(2 * std::abs(s.d_radius) <= side)) {
    return SetupProblem{{D_RADIUS, WIDTH, HEIGHT},
                        "box too small for the charges: a charge " + number(2 * std::abs(s.d_radius)) +
                            " across does not fit in a " + box};
  }
  return std::nullopt;
}

void ParticleSystem::init(std::uint64_t seed) {
  seed_ = seed;
  rng_.seed(seed);
  set_up();
}

std::string ParticleSystem::gas_fit_problem(int count, double radius, double max_width, double max_height) {
  const double points = start_points(radius, max_width, max_height);
  if (count <= points) return {};
  const auto shown = [](double v) {
    std::ostringstream out;
    out << v;
    return out.str();
  };
  return std::to_string(count) + " particles of radius " + shown(radius) + " do not fit a " + shown(max_width) + " × " +
         shown(max_height) + " box: its start grid (points 2.5 radii apart) has " + shown(points);
}

double ParticleSystem::start_points(double radius, double max_width, double max_height) {
  const double spacing = SETUP_SPACING * radius;
  return std::floor(max_width / spacing) * std::floor(max_height / spacing);
}

void ParticleSystem::set_up() {
  // 1, 2: nx columns from radius to max_width − radius, ny rows likewise;
  // grid index = column·ny + row. Checked at construction: 1 ≤ nx·ny ≤ 2^53.
  const double spacing = SETUP_SPACING * radius;
  const auto nx = static_cast<std::uint64_t>(std::floor(max_width / spacing));
  const auto ny = static_cast<std::uint64_t>(std::floor(max_height / spacing));
  const auto point = [&](std::uint64_t index) {
    return Vec2(even_sample(radius, max_width - radius, nx, index / ny),
                even_sample(radius, max_height - radius, ny, index % ny));
  };

  // 3: count + 4 picks with replacement: the gas, then dipole 2, then dipole 1.
  std::vector<std::uint64_t> picks(static_cast<std::size_t>(count) + 4);
  for (auto& p : picks) p = same::uniform_below(rng_, nx * ny);

  // 4: every particle at speed avg_vel in a random direction; all vx are
  // drawn before all vy.
  entities.resize(count, 4);
  for (int i = 0; i < count; ++i) entities(i, VX) = same::uniform_symmetric(rng_);
  for (int i = 0; i < count; ++i) entities(i, VY) = same::uniform_symmetric(rng_);
  for (int i = 0; i < count; ++i) {
    const Vec2 at = point(picks[i]);
    double vx = entities(i, VX), vy = entities(i, VY);
    if (vx == 0 && vy == 0) vx = 1, vy = -1;
    const double len = std::sqrt(vx * vx + vy * vy);
    entities.row(i) << at.x(), at.y(), vx / len * avg_vel, vy / len * avg_vel;
  }

  // 5: dipole 1 from picks count + 2, count + 3; dipole 2 from the two before.
  for (int i = 0; i < 2; ++i) {
    dipoles[i] = place_dipole(i, point(picks[count + 2 - 2 * i]), point(picks[count + 3 - 2 * i]));
  }

  // A dipole's ends may lie up to r outside the box; the walls bring them in
  // before the energy is taken (taken before, the first step's walls could
  // move the pair to a potential energy above everything the system holds,
  // and the step would fail at once). The dipoles are at rest, so the walls
  // only move them.
  reflect_dipoles();

  // 6: baselines (the dipoles start at rest).
  full = get_full_potential();
  full_p = count * m * (avg_vel * avg_vel) / 2;
  gas_kinetic_ = get_full_particles_energy();
  prev_charge = charge;
  prev_charge_mass = charge_mass;
  prev_m = m;
}

// Dipole 1 (i = 0) goes to the left half of the box, dipole 2 to the right
// half. Only the direction comes from the picks: asin gives [−π/2, π/2] and π
// is added for d.x < 0, so such a d gets the direction of (d.x, −d.y).
Dipole ParticleSystem::place_dipole(int i, Vec2 a, Vec2 b) const {
  a.x() /= 2;
  b.x() /= 2;
  if (i == 1) {
    a.x() += max_width / 2;
    b.x() += max_width / 2;
  }
  const Vec2 centre = (a + b) / 2;
  const Vec2 d = (a - b) / 2;
  const double len = length(d);
  double angle = 0;  // the same point twice gives no direction: take +x
  if (len != 0) angle = same::asin(d.y() / len) + (d.x() < 0 ? std::numbers::pi : 0.0);
  return Dipole(centre, r, angle);
}

double ParticleSystem::get_average_speed() const {
  if (count == 0) return 0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double vx = entities(i, VX), vy = entities(i, VY);
    sum += std::sqrt(vx * vx + vy * vy);
  }
  return sum / count;
}

void ParticleSystem::gas_speeds(std::vector<double>& out) const {
  out.clear();
  for (int i = 0; i < count; ++i) out.push_back(std::hypot(entities(i, VX), entities(i, VY)));
}

void ParticleSystem::set_average_speed(double value) {
  if (count == 0) return;
  scale_to_average_speed(value);
  gas_kinetic_ = get_full_particles_energy();
}

void ParticleSystem::scale_to_average_speed(double value) {
  if (value < MIN_SPEED) {
    entities.col(VX).setZero();
    entities.col(VY).setZero();
    return;
  }
  double s = get_average_speed();
  if (s < MIN_SPEED) {
    set_up();  // a stopped gas has no directions to scale: start afresh
    s = get_average_speed();
    if (s == 0) return;  // avg_vel is 0: nothing to scale from
  }
  entities.col(VX) *= value / s;
  entities.col(VY) *= value / s;
}

}  // namespace physics
