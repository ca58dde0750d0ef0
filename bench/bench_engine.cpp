// One step of the demonstration (dt 1e-4) with the contact grid and with the
// quadratic scan it replaces, at the demonstration's defaults: box 1500×500,
// radius 1, d_radius 5, r 15, charge 1, masses 1. Arguments: gas count, speed.
// "steps/s" is the rate of whole steps. (The same file builds against older
// engines, so that a before/after pair can run on one machine at one time.)
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "physics/particle_system.hpp"
#include "physics/reference_scan.hpp"

using namespace physics;

namespace {

ParticleSystem demo_system(int count, double speed, std::uint64_t seed) {
  return ParticleSystem(Setup{.count = count, .avg_vel = speed, .seed = seed});
}

template <bool Quadratic>
void run_steps(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const double speed = static_cast<double>(state.range(1));
  std::uint64_t seed = 1;
  ParticleSystem s = demo_system(count, speed, seed);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(Quadratic ? reference::proceed_quadratic(s, DEMO_DT) : s.proceed(DEMO_DT));
    } catch (const std::domain_error&) {  // a failed rescaling: start a new run, untimed
      state.PauseTiming();
      s = demo_system(count, speed, ++seed);
      state.ResumeTiming();
    }
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["restarts"] = static_cast<double>(seed - 1);
}

void BM_Step(benchmark::State& state) { run_steps<false>(state); }
void BM_StepQuadratic(benchmark::State& state) { run_steps<true>(state); }

}  // namespace

BENCHMARK(BM_Step)->ArgsProduct({{300, 2000}, {500, 5000, 50000, 100000}});
BENCHMARK(BM_StepQuadratic)->ArgsProduct({{0, 1000, 2000}, {500, 50000}});

BENCHMARK_MAIN();
