// dipole-sim: runs the simulation engine headless and prints the step results
// and a summary — for lecturers who want numbers, and for checking the
// physics (equipartition: a rigid dipole in two dimensions has three
// quadratic degrees of freedom, so ⟨K⟩ = 1.5·kT, split 1.0 kT translation and
// 0.5 kT rotation, and σ(K)/⟨K⟩ = √(2/3) ≈ 0.82).
//
// Exit status: 0 done, 1 a step failed, 2 bad options.
#include <cxxopts.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iomanip>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "particle_system.hpp"

using physics::ParticleSystem;

namespace {

struct Options {
  int count = 0;
  double speed = 50000, m = 1, radius = 1, width = 1500, height = 500;
  double d_radius = 5, distance = 30, charge = 1, charge_mass = 1;
  std::uint64_t seed = 0;
  long long steps = 10000, every = 0, skip = 0;
  bool csv = false;
};

struct BadOption : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Mean and population standard deviation in one pass (Welford).
struct Running {
  long long n = 0;
  double mean = 0, m2 = 0;
  void add(double x) {
    ++n;
    const double d = x - mean;
    mean += d / static_cast<double>(n);
    m2 += d * (x - mean);
  }
  double sd() const { return n > 0 ? std::sqrt(m2 / static_cast<double>(n)) : 0; }
};

void check(bool ok, const std::string& what) {
  if (!ok) throw BadOption(what);
}

// nullopt: --help was printed.
std::optional<Options> parse(int argc, char** argv) {
  cxxopts::Options spec("dipole-sim",
                        "Two rigid dipoles in a 2-D gas of hard disks, stepped by 0.0001 per step.\n"
                        "Defaults are the demonstration's start values.");
  // clang-format off
  spec.add_options()
      ("count", "number of gas particles (0 to 1000000)", cxxopts::value<int>()->default_value("0"))
      ("speed", "starting speed of every gas particle (>= 0)", cxxopts::value<double>()->default_value("50000"))
      ("m", "mass of a gas particle (> 0)", cxxopts::value<double>()->default_value("1"))
      ("radius", "radius of a gas particle (> 0)", cxxopts::value<double>()->default_value("1"))
      ("width", "width of the box (at least 2.5 radii)", cxxopts::value<double>()->default_value("1500"))
      ("height", "height of the box (at least 2.5 radii)", cxxopts::value<double>()->default_value("500"))
      ("d-radius", "radius of each charge (>= 0)", cxxopts::value<double>()->default_value("5"))
      ("distance", "distance between a dipole's two charges (> 0); the system gets half of it as r",
       cxxopts::value<double>()->default_value("30"))
      ("charge", "magnitude of each charge (>= 0)", cxxopts::value<double>()->default_value("1"))
      ("charge-mass", "mass of each charge (> 0)", cxxopts::value<double>()->default_value("1"))
      ("seed", "seed of the set-up (default: a random one, printed in the summary)",
       cxxopts::value<std::uint64_t>())
      ("steps", "number of steps (>= 0)", cxxopts::value<long long>()->default_value("10000"))
      ("every", "print every K-th step result (0: none; default 1 with --csv, else 0)",
       cxxopts::value<long long>())
      ("skip", "steps left out of the summary's statistics while the system relaxes (>= 0)",
       cxxopts::value<long long>()->default_value("0"))
      ("csv", "print step results as CSV: a header, then time,kinetic1,kinetic2,potential,total;"
              " the summary then goes to the standard error stream")
      ("h,help", "explain the options");
  // clang-format on
  const auto res = spec.parse(argc, argv);
  if (res.count("help")) {
    std::cout << spec.help();
    return std::nullopt;
  }
  check(res.unmatched().empty(), "unexpected argument '" +
                                     (res.unmatched().empty() ? "" : res.unmatched().front()) + "'");
  Options o;
  o.count = res["count"].as<int>();
  o.speed = res["speed"].as<double>();
  o.m = res["m"].as<double>();
  o.radius = res["radius"].as<double>();
  o.width = res["width"].as<double>();
  o.height = res["height"].as<double>();
  o.d_radius = res["d-radius"].as<double>();
  o.distance = res["distance"].as<double>();
  o.charge = res["charge"].as<double>();
  o.charge_mass = res["charge-mass"].as<double>();
  o.steps = res["steps"].as<long long>();
  o.skip = res["skip"].as<long long>();
  o.csv = res.count("csv") > 0;
  o.every = res.count("every") ? res["every"].as<long long>() : (o.csv ? 1 : 0);
  o.seed = res.count("seed") ? res["seed"].as<std::uint64_t>()
                             : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();

  const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
  const auto non_negative = [](double v) { return v >= 0 && std::isfinite(v); };
  check(o.count >= 0 && o.count <= 1000000, "--count must be 0 to 1000000");
  check(non_negative(o.speed), "--speed must be a finite number >= 0");
  check(positive(o.m), "--m must be a finite number > 0");
  check(positive(o.radius), "--radius must be a finite number > 0");
  check(positive(o.width), "--width must be a finite number > 0");
  check(positive(o.height), "--height must be a finite number > 0");
  check(non_negative(o.d_radius), "--d-radius must be a finite number >= 0");
  check(positive(o.distance), "--distance must be a finite number > 0");
  check(non_negative(o.charge), "--charge must be a finite number >= 0");
  check(positive(o.charge_mass), "--charge-mass must be a finite number > 0");
  check(o.steps >= 0, "--steps must be >= 0");
  check(o.every >= 0, "--every must be >= 0");
  check(o.skip >= 0, "--skip must be >= 0");
  return o;
}

// Statistics of one dipole over the recorded steps.
struct DipoleStats {
  Running kinetic, translation, rotation;
};

void print_summary(std::ostream& out, const Options& o, long long recorded,
                   const DipoleStats (&dip)[2], const Running& gas_per_particle) {
  out << std::setprecision(6);
  out << "summary: " << o.steps << " steps, statistics over the last " << recorded
      << " (seed " << o.seed << ")\n";
  const bool has_gas = o.count > 0 && recorded > 0 && gas_per_particle.mean > 0;
  const double kt = gas_per_particle.mean;
  for (int k = 0; k < 2; ++k) {
    const auto& s = dip[k];
    out << "dipole " << k + 1 << ": mean K " << s.kinetic.mean << ", sd " << s.kinetic.sd();
    if (s.kinetic.mean > 0) out << ", sd/mean " << s.kinetic.sd() / s.kinetic.mean;
    out << "; translation " << s.translation.mean << ", rotation " << s.rotation.mean << "\n";
  }
  if (!has_gas) {
    out << "gas: none (kT is the mean kinetic energy per gas particle; no ratios)\n";
    return;
  }
  out << "gas: kT = " << kt << " (mean kinetic energy per gas particle)\n";
  for (int k = 0; k < 2; ++k) {
    const auto& s = dip[k];
    out << "dipole " << k + 1 << ": mean K / kT " << s.kinetic.mean / kt << " (equipartition 1.5)"
        << ", translation / kT " << s.translation.mean / kt << " (1.0)"
        << ", rotation / kT " << s.rotation.mean / kt << " (0.5)\n";
  }
}

int run(const Options& o) {
  ParticleSystem sys(o.count, o.radius, o.width, o.height, o.speed, o.d_radius, o.distance / 2,
                     o.charge, o.charge_mass, o.m, 1, o.seed);
  std::cout << std::setprecision(12);
  if (o.csv && o.every > 0) std::cout << "time,kinetic1,kinetic2,potential,total\n";

  DipoleStats dip[2];
  Running gas;
  for (long long step = 1; step <= o.steps; ++step) {
    physics::StepResult res;
    try {
      res = sys.proceed(physics::DEMO_DT);
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "dipole-sim: step " << step << " failed: " << e.what() << "\n";
      return 1;
    }
    const double time = static_cast<double>(step) * physics::DEMO_DT;
    if (o.every > 0 && step % o.every == 0) {
      if (o.csv) {
        std::cout << time << ',' << res[0] << ',' << res[1] << ',' << res[2] << ',' << res[3] << '\n';
      } else {
        std::cout << "step " << step << "  t " << time << "  K1 " << res[0] << "  K2 " << res[1]
                  << "  U " << res[2] << "  E " << res[3] << '\n';
      }
    }
    if (step <= o.skip) continue;
    for (int k = 0; k < 2; ++k) {
      const auto& d = sys.dipoles[k];
      const double translation = o.charge_mass * d.c_vel.squaredNorm();  // ½·(2·charge_mass)·|v|²
      dip[k].kinetic.add(res[k]);
      dip[k].translation.add(translation);
      dip[k].rotation.add(res[k] - translation);
    }
    if (o.count > 0) gas.add(sys.get_full_particles_energy() / o.count);
  }
  const long long recorded = o.steps > o.skip ? o.steps - o.skip : 0;
  print_summary(o.csv ? std::cerr : std::cout, o, recorded, dip, gas);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options;
  try {
    options = parse(argc, argv);
    if (!options) return 0;
    return run(*options);
  } catch (const cxxopts::exceptions::exception& e) {
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  } catch (const BadOption& e) {
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  } catch (const std::invalid_argument& e) {  // the system refused the box or radius
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  }
  return 2;
}
