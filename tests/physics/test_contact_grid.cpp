// The contact grid against the quadratic scan: same bits, every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "physics/particle_system.hpp"
#include "physics/reference_scan.hpp"
#include "two_within.hpp"

using namespace physics;

namespace {

// Bitwise: -0.0 and 0.0 differ, as do two NaNs with different payloads.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

::testing::AssertionResult same_state(const ParticleSystem& a, const ParticleSystem& b) {
  for (int i = 0; i < a.count; ++i) {
    for (int c = 0; c < 4; ++c) {
      if (!same_bits(a.entities(i, c), b.entities(i, c))) {
        return ::testing::AssertionFailure()
               << "row " << i << " column " << c << ": " << a.entities(i, c) << " vs " << b.entities(i, c);
      }
    }
  }
  for (int k = 0; k < 2; ++k) {
    const Dipole &p = a.dipoles[k], &q = b.dipoles[k];
    const double left[] = {p.pos.x(), p.pos.y(), p.actangle, p.c_vel.x(), p.c_vel.y(), p.w};
    const double right[] = {q.pos.x(), q.pos.y(), q.actangle, q.c_vel.x(), q.c_vel.y(), q.w};
    for (int f = 0; f < 6; ++f) {
      if (!same_bits(left[f], right[f])) {
        return ::testing::AssertionFailure() << "dipole " << k << " field " << f;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A dense, uncharged gas: no rescaling surprises, many contacts. The set-up
// wants room for a dipole 30 long; a narrower box is set after it (scatter
// lays the gas over that box).
ParticleSystem dense(int count, double width, double height, double speed, std::uint64_t seed) {
  ParticleSystem s(physics::Setup{.count = count,
                                  .avg_vel = speed,
                                  .max_width = std::max(width, 30.0),
                                  .max_height = std::max(height, 30.0),
                                  .charge = 0,
                                  .seed = seed});
  s.max_width = width;
  s.max_height = height;
  return s;
}

// Random positions (not on the set-up grid), so that particles overlap, over
// the whole box or its lower left `patch` × `patch`, and the dipoles in the
// middle of the gas.
void scatter(ParticleSystem& s, std::uint64_t seed, double patch = INFINITY) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> ux(0, std::min(patch, s.max_width)), uy(0, std::min(patch, s.max_height)),
      uv(-50, 50);
  for (int i = 0; i < s.count; ++i) s.entities.row(i) << ux(rng), uy(rng), uv(rng), uv(rng);
  const double w = std::min(patch, s.max_width), h = std::min(patch, s.max_height);
  s.dipoles[0] = Dipole({w / 3, h / 2}, 15, 0.3, {1, -2}, 4);
  s.dipoles[1] = Dipole({2 * w / 3, h / 2}, 15, 2.0, {-3, 1}, -2);
}

// A few whole steps, grid and quadratic, on copies of one system: the first
// one meets every overlap of the scattered start, the next ones the
// contacts that follow from them.
void expect_same_passes(const ParticleSystem& start, const char* what) {
  ParticleSystem grid = start, quad = start;
  for (int step = 0; step < 2; ++step) {
    grid.proceed(DEMO_DT);
    reference::proceed_quadratic(quad, DEMO_DT);
    ASSERT_TRUE(same_state(grid, quad)) << what << ", step " << step;
    ASSERT_EQ(grid.last_step().events, quad.last_step().events) << what << ", step " << step;
  }
}

}  // namespace

TEST(ContactGrid, RandomDenseGasMatchesTheQuadraticScan) {
  struct Case {
    int count;
    double width, height, patch = INFINITY;
  };
  const Case cases[] = {
      {300, 40, 30},          // ~1 particle per 2x2 square: many multi-contacts
      {200, 20, 20},          // heavily overlapping
      {500, 1500, 500},       // sparse: cells as narrow as a contact
      {40, 30, 7},            // fewer particles than cells would like
      {200, 4, 300},          // two columns of cells: the empty border keeps rows apart
      {200, 300, 3},          // two rows of cells
      {100, 2.5, 2.5},        // the smallest box: two cells a side
      {300, 3000, 3000, 25},  // a crowd in a corner of a box too large for narrow cells
  };
  for (const auto& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      auto s = dense(c.count, c.width, c.height, 50, seed);
      scatter(s, seed, c.patch);
      expect_same_passes(s, "random");
    }
  }
}

TEST(ContactGrid, LongPathsAmongShortOnesMatchTheQuadraticScan) {
  // The cells hold the typical path; one in ten moves a hundred times as
  // fast, too far for them, and is searched apart (against the others and
  // against the other long ones).
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    auto s = dense(400, 60, 40, 50, seed);
    scatter(s, seed);
    for (int i = 0; i < s.count; i += 10) s.entities.row(i).rightCols<2>() *= 100;
    expect_same_passes(s, "long paths");
  }
}

TEST(ContactGrid, LatticesOnCellBordersAndAtTheContactDistance) {
  // Lattice spacings just over the contact distance 2·radius, twice the
  // cell width of a dense grid, and wider, with the gas fast enough (0.1 a
  // step) to close the gaps: contacts across every border. (A
  // lattice at the contact distance itself is a jammed network, which
  // elastic contacts resolve only in a very long chain.) Some particles are
  // doubled onto the same point, and the dipoles' ends sit on lattice points.
  const double cell = 2 * (1 + CELL_MARGIN);
  for (const double spacing : {2 * cell, 2.5, 3.0, 6.0}) {
    auto s = dense(400, 40, 40, 50, 4);
    scatter(s, 4);
    const int side = static_cast<int>(40 / spacing);
    for (int i = 0; i < s.count; ++i) {
      const int k = (i % 7 == 3 ? i - 1 : i) % (side * side);  // every 7th doubles its neighbour
      s.entities(i, X) = (k % side) * spacing;
      s.entities(i, Y) = (k / side) * spacing;
    }
    s.entities.rightCols<2>() *= 20;
    s.dipoles[0] = Dipole({4 * spacing + 15, 4 * spacing}, 15, 0);
    s.dipoles[1] = Dipole({8 * spacing, 8 * spacing + 15}, 15, -std::numbers::pi / 2);
    expect_same_passes(s, "lattice");
  }
}

TEST(ContactGrid, WholeStepsMatchTheQuadraticStep) {
  // Charged, with gas, over many steps: walls, sticking and rescaling all
  // see the same velocities. At the demonstration's speed a particle moves
  // 5 a step, more than a cell, and many end a step exactly on a wall;
  // slowly, the cells serve for several steps. (The thin box takes short dipoles: a dipole must fit it at any angle.)
  struct Case {
    const char* what;
    int count;
    double width, height, speed, distance;
    int steps;
  };
  const Case cases[] = {
      {"moderate", 600, 130, 95, 3000, 30, 60},
      {"the demonstration at full speed", 1000, 1500, 500, 50000, 30, 60},
      {"dense and fast", 600, 95, 65, 50000, 30, 40},
      {"thin and fast", 300, 1500, 20, 50000, 10, 100},
      {"slow: the cells kept from step to step, then built anew", 500, 150, 100, 500, 30, 200},
  };
  for (const auto& c : cases) {
    ParticleSystem grid(physics::Setup{.count = c.count,
                                       .avg_vel = c.speed,
                                       .max_width = c.width,
                                       .max_height = c.height,
                                       .distance = c.distance,
                                       .seed = 99});
    ParticleSystem quad = grid;
    for (int step = 0; step < c.steps; ++step) {
      if (step % 20 == 10) {  // a particle moved by hand between steps, across the box
        const int i = step % c.count;
        grid.entities(i, X) = quad.entities(i, X) = c.width - grid.entities(i, X);
      }
      const StepResult a = grid.proceed(0.0001);
      const StepResult b = reference::proceed_quadratic(quad, 0.0001);
      for (int e = 0; e < 4; ++e) ASSERT_TRUE(same_bits(a[e], b[e])) << c.what << ", step " << step;
      ASSERT_TRUE(same_state(grid, quad)) << c.what << ", step " << step;
    }
  }
}

TEST(ContactGrid, NonFinitePositionsAreNeverContacts) {
  auto s = dense(200, 50, 50, 50, 6);
  scatter(s, 6);
  s.entities(3, X) = NAN;
  s.entities(4, Y) = NAN;
  s.entities(5, VX) = INFINITY;
  s.dipoles[1].pos.x() = NAN;
  expect_same_passes(s, "NaN");
}

TEST(ContactGrid, TwoAtOnceDecidesAsTheScalarTest) {
  // The search's vector test against the scalar comparison it stands for,
  // where the two can differ: exactly at the limit, a rounding either side
  // of it, NaN and infinities, signed zeros, huge and tiny offsets.
  const double at = 3.0, below = std::nextafter(at, 0.0), above = std::nextafter(at, 10.0);
  const std::vector<double> xs = {at, below, above, NAN, INFINITY, -0.0, 0.0, 1e300, 1e-300, -at, 2.9999999, 1.5};
  const std::vector<double> ys = {0, 0, 0, 0, 0, 0, -0.0, 0, 0, 0, 0.0001, 2.598076211353316};
  const std::vector<double> reach = {0.5, 0.5, 0.5, 0.5, NAN, 0, 0, INFINITY, 0, 0.5, 0.5, 0.5};
  for (const double ra : {2.5, 3.0, 0.0, -3.0, double(NAN)}) {
    for (const double p : {0.0, 0.1}) {
      for (int b0 = 0; b0 < static_cast<int>(xs.size()); ++b0) {
        for (int b1 = 0; b1 < static_cast<int>(xs.size()); ++b1) {
          const auto scalar = [&](int b) {
            const double dx = xs[b] - p, dy = ys[b] - p, limit = ra + reach[b];
            return dx * dx + dy * dy < limit * limit ? 1u : 0u;
          };
          EXPECT_EQ(simd::two_within(xs.data(), ys.data(), reach.data(), b0, b1, p, p, ra), scalar(b0) | scalar(b1)
                                                                                                             << 1)
              << "ra " << ra << ", point " << p << ", candidates " << b0 << " and " << b1;
        }
      }
    }
  }
}
