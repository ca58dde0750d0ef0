// The sweeps of dipole-sim: the grid's forms, the manifest, the tables'
// statistics and the straight-line fit, the folder's files and the batch
// script.
#include "sweep_grid.hpp"
#include "sweep_run.hpp"
#include "sweep_slurm.hpp"
#include "sweep_store.hpp"
#include "sweep_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sweep;

TEST(SweepGrid, FormsGiveTheirValues) {
  struct Case {
    const char* text;
    Parameter parameter;
    std::vector<double> values;
  };
  const std::vector<Case> cases{
      {"speed=30000,50000,40000", SPEED, {30000, 50000, 40000}},
      {"charge=2", CHARGE, {2}},
      {"speed=30000:100000:8", SPEED, {30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000}},
      {"count=100:400:4", COUNT, {100, 200, 300, 400}},
      {"mass=1:1:1", MASS, {1}},
      {"charge-mass=1:1000:4:log", CHARGE_MASS, {1, 10, 100, 1000}},
      {"d-radius=0:5:2", D_RADIUS, {0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Axis a = parse_axis("--grid", c.text);
    EXPECT_EQ(a.parameter, c.parameter);
    ASSERT_EQ(a.values.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(a.values[i], c.values[i], 1e-9 * c.values[i]);
    // The ends of a range are the values given, not a sum that missed them.
    EXPECT_EQ(a.values.front(), c.values.front());
    EXPECT_EQ(a.values.back(), c.values.back());
  }
}

TEST(SweepGrid, BadFormsAreRefusedNamingTheOption) {
  struct Case {
    const char* text;
    const char* words;
  };
  const std::vector<Case> cases{
      {"speed", "gives no values"},
      {"sped=1,2", "'sped' is no parameter; there are count, speed"},
      {"speed=1,,2", "--grid speed: '' is not a number"},
      {"speed=abc", "--grid speed: 'abc' is not a number"},
      {"speed=-5", "--grid speed: -5 must be at least 0"},
      {"mass=0,1", "--grid mass: 0 must be above 0"},
      {"speed=1:2", "is no range"},
      {"speed=1:2:3:lin", "is no range"},
      {"speed=1:2:0", "too small (at least 1)"},
      {"speed=1:2:x", "'x' is not a whole number"},
      {"speed=1:2:1", "needs at least 2 points"},
      {"speed=0:100:3:log", "a logarithmic range needs values above 0"},
      {"count=1:2:3", "takes whole numbers"},
      {"count=2.5", "is not a whole number"},
      {"speed=1e999", "is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_axis("--grid", c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.starts_with("--grid")) << what;
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
    }
  }
}

Definition two_axis_sweep() {
  Definition d;
  d.base = scenario_values(*physics::find_scenario("breaking-apart"));  // count 300
  d.axes = {parse_axis("--grid", "charge=1,2"), parse_axis("--grid", "speed=30000:100000:3")};
  d.seeds = 2;
  d.first_seed = 7;
  d.steps = 1000;
  d.skip = 100;
  return d;
}

TEST(SweepGrid, RunsGoSeedsInnermostThenTheLastAxis) {
  const Definition d = two_axis_sweep();
  ASSERT_EQ(d.points(), 6u);
  ASSERT_EQ(d.runs(), 12u);
  const RunSpec r = d.run(5);  // point 2 (charge 1, speed 100000), second seed
  EXPECT_EQ(r.values[CHARGE], 1);
  EXPECT_EQ(r.values[SPEED], 100000);
  EXPECT_EQ(r.values[COUNT], 300);
  EXPECT_EQ(r.seed, 8u);
  EXPECT_EQ(d.run(6).values[CHARGE], 2);
  EXPECT_EQ(d.run(6).values[SPEED], 30000);
  EXPECT_EQ(d.run(6).seed, 7u);
}

TEST(SweepGrid, ManifestReadsBackToTheSameSweep) {
  Definition d = two_axis_sweep();
  d.axes.push_back(parse_axis("--grid", "charge-mass=1:7:5:log"));  // values that are not short decimals
  const std::string text = manifest(d);
  const Definition back = parse_manifest(text);
  EXPECT_EQ(manifest(back), text);
  EXPECT_EQ(back.axes[2].values, d.axes[2].values);
  EXPECT_THROW(parse_manifest("something else\n"), std::invalid_argument);
  EXPECT_THROW(parse_manifest(text.substr(0, text.find("seeds"))), std::invalid_argument);
}

// With the denominators all 1 the error is the standard error of the batch
// means.
TEST(SweepStats, RatioErrorOfPlainMeansIsThatOfTheBatchMeans) {
  RatioMean m;
  m.resize(4);
  const std::vector<std::vector<double>> batches{{1, 2, 3}, {2, 2, 2}, {5, 4, 6}, {0, 1, 2}};
  std::vector<double> means;
  for (int b = 0; b < 4; ++b) {
    double s = 0;
    for (const double v : batches[static_cast<std::size_t>(b)]) {
      m.add(b, v, 1);
      s += v;
    }
    means.push_back(s / 3);
  }
  double mean = 0, sq = 0;
  for (const double v : means) mean += v / 4;
  for (const double v : means) sq += (v - mean) * (v - mean);
  EXPECT_NEAR(m.mean(), mean, 1e-12);
  EXPECT_NEAR(m.error(), std::sqrt(sq / 3 / 4), 1e-12);

  RatioMean none;
  none.resize(4);
  EXPECT_TRUE(std::isnan(none.mean()));
  EXPECT_TRUE(std::isnan(none.error()));
}

TEST(SweepFit, StraightLineWithKnownErrors) {
  // Points exactly on y = 2 - 3x, errors of every size: the line itself,
  // chi2 0, and the errors of the weighted formulas.
  const std::vector<double> x{0, 1, 2, 3, 4}, err{0.1, 0.2, 0.1, 0.4, 0.3};
  std::vector<double> y;
  for (const double v : x) y.push_back(2 - 3 * v);
  const LineFit f = weighted_line_fit(x, y, err);
  EXPECT_NEAR(f.slope, -3, 1e-12);
  EXPECT_NEAR(f.intercept, 2, 1e-12);
  EXPECT_NEAR(f.chi2_per_dof, 0, 1e-20);
  EXPECT_EQ(f.points, 5);
  double s = 0, sx = 0, sxx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 1 / (err[i] * err[i]);
    s += w;
    sx += w * x[i];
    sxx += w * x[i] * x[i];
  }
  const double delta = s * sxx - sx * sx;
  EXPECT_NEAR(f.slope_err, std::sqrt(s / delta), 1e-12);
  EXPECT_NEAR(f.intercept_err, std::sqrt(sxx / delta), 1e-12);

  // Scattered by their errors: over many draws the slope's spread is the
  // error the fit gives, and chi2/dof averages 1.
  std::mt19937_64 rng(5);
  std::normal_distribution<double> normal;
  double sum = 0, sum_sq = 0, chi2 = 0;
  const int draws = 4000;
  for (int k = 0; k < draws; ++k) {
    std::vector<double> noisy;
    for (std::size_t i = 0; i < x.size(); ++i) noisy.push_back(y[i] + err[i] * normal(rng));
    const LineFit g = weighted_line_fit(x, noisy, err);
    sum += g.slope;
    sum_sq += g.slope * g.slope;
    chi2 += g.chi2_per_dof;
  }
  const double mean = sum / draws, spread = std::sqrt(sum_sq / draws - mean * mean);
  EXPECT_NEAR(mean, -3, 4 * f.slope_err / std::sqrt(draws));
  EXPECT_NEAR(spread / f.slope_err, 1, 0.05);
  EXPECT_NEAR(chi2 / draws, 1, 0.05);
}

TEST(SweepFit, PointsWithoutUsableErrorsAreLeftOut) {
  const double nan = std::nan("");
  const LineFit f = weighted_line_fit({0, 1, 2, 3, 4}, {1, 3, nan, 100, 9}, {1, 1, 1, 0, 1});
  EXPECT_EQ(f.points, 3);
  EXPECT_NEAR(f.slope, 2, 1e-12);
  EXPECT_TRUE(std::isnan(f.chi2_per_dof) || f.chi2_per_dof < 1e-20);
  const LineFit one = weighted_line_fit({1, 1}, {2, 3}, {1, 1});  // one x: no slope
  EXPECT_TRUE(std::isnan(one.slope));
}

TEST(SweepTable, VanTHoffPointsAndTheirErrors) {
  PointFigures p;
  p.mean.assign(figure_columns().size(), 0);
  p.err.assign(figure_columns().size(), 0);
  p.mean[figure_index("kT")] = 4;
  p.mean[figure_index("stuck_share")] = 0.2;
  p.err[figure_index("stuck_share")] = 0.01;
  PointFigures all_stuck = p;
  all_stuck.mean[figure_index("stuck_share")] = 1;
  const VantHoff v = van_t_hoff({p, all_stuck});
  EXPECT_DOUBLE_EQ(v.x[0], 0.25);
  EXPECT_DOUBLE_EQ(v.y[0], std::log(0.25));
  EXPECT_DOUBLE_EQ(v.err[0], 0.01 / (0.2 * 0.8));
  EXPECT_TRUE(std::isnan(v.y[1]));
}

TEST(SweepTable, RowsReadBackAndKnowTheirRun) {
  const Definition d = two_axis_sweep();
  RunFigures f;
  f.kT = 1.0 / 3;
  f.stuck_share = 0.1;
  f.stickings = 12;
  f.binding = std::nan("");
  const std::string row = run_row(d, 5, f);
  const RunFigures back = parse_run_row(d, 5, row);
  EXPECT_EQ(back.kT, f.kT);
  EXPECT_EQ(back.stickings, 12);
  EXPECT_TRUE(std::isnan(back.binding));
  EXPECT_THROW(parse_run_row(d, 4, row), std::invalid_argument);  // another seed
  EXPECT_THROW(parse_run_row(d, 5, row.substr(0, row.rfind(','))), std::invalid_argument);

  // Over seeds: the mean and sd/sqrt(n); one seed keeps the run's own error.
  RunFigures a, b;
  a.stuck_share = 0.2;
  b.stuck_share = 0.4;
  a.stuck_share_err = 0.05;
  const std::size_t c = figure_index("stuck_share");
  const PointFigures two = over_seeds({a, b});
  EXPECT_DOUBLE_EQ(two.mean[c], 0.3);
  EXPECT_NEAR(two.err[c], 0.1, 1e-15);
  EXPECT_DOUBLE_EQ(over_seeds({a}).err[c], 0.05);
}

class SweepFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sweep-test-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::vector<std::string> names(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
};

TEST_F(SweepFolder, WritesAreWholeAndLeaveNothingElse) {
  const Definition d = two_axis_sweep();
  open_folder(dir, d);
  write_atomically(run_file(dir, 3), "header\nrow\n");
  write_atomically(run_file(dir, 3), "header\nrow again\n");  // a second write replaces the first whole
  EXPECT_EQ(read_text(run_file(dir, 3)), "header\nrow again\n");
  EXPECT_EQ(names(dir / "runs"), std::vector<std::string>{"run-000003.csv"});
  // A write into a folder that is not there fails and leaves nothing.
  EXPECT_THROW(write_atomically(dir / "gone" / "x.csv", "text"), std::system_error);
  EXPECT_FALSE(fs::exists(dir / "gone"));
  // What a cut-off write left behind is cleared; the results stay.
  std::ofstream(dir / "runs" / ".run-000004.csv.tmp-0123456789abcdef-0") << "half a ro";
  remove_temporaries(dir);
  EXPECT_EQ(names(dir / "runs"), std::vector<std::string>{"run-000003.csv"});
}

TEST_F(SweepFolder, AnotherSweepsFolderIsRefused) {
  const Definition d = two_axis_sweep();
  open_folder(dir, d);
  open_folder(dir, d);  // the same sweep again: resumed
  EXPECT_EQ(manifest(read_folder(dir)), manifest(d));
  Definition longer = d;
  longer.steps = 2000;
  try {
    open_folder(dir, longer);
    ADD_FAILURE() << "accepted";
  } catch (const FolderRefused& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("holds the results of another sweep ('steps 1000' there, 'steps 2000' here)"),
              std::string::npos)
        << what;
  }
  const fs::path other = dir / "other";
  fs::create_directories(other);
  std::ofstream(other / "notes.txt") << "mine";
  EXPECT_THROW(open_folder(other, d), FolderRefused);
  EXPECT_THROW(read_folder(other), FolderRefused);
}

TEST(SweepSlurm, BatchScript) {
  SlurmSettings s;
  s.runs_per_task = 3;
  s.max_running = 4;
  const std::string script = batch_script("/opt/it's here/dipole-sim", "/scratch/sweep", 10, s);
  EXPECT_TRUE(script.starts_with("#!/bin/sh\n"));
  EXPECT_NE(script.find("\n#SBATCH --array=0-3%4\n"), std::string::npos) << script;  // 10 runs in 4 tasks
  EXPECT_NE(script.find("\n#SBATCH --output=/scratch/sweep/slurm/task-%A_%a.out\n"), std::string::npos);
  EXPECT_NE(script.find("\nexec '/opt/it'\\''s here/dipole-sim' sweep --out '/scratch/sweep' --task "
                        "\"$SLURM_ARRAY_TASK_ID\" --runs-per-task 3 --jobs 1\n"),
            std::string::npos)
      << script;
  EXPECT_EQ(script.find("--partition"), std::string::npos);
  EXPECT_EQ(script.find("--time"), std::string::npos);
  s.max_running = 0;
  s.partition = "short";
  s.time_limit = "1:00:00";
  const std::string other = batch_script("dipole-sim", "/s", 10, s);
  EXPECT_NE(other.find("\n#SBATCH --array=0-3\n"), std::string::npos);
  EXPECT_NE(other.find("\n#SBATCH --partition=short\n"), std::string::npos);
  EXPECT_NE(other.find("\n#SBATCH --time=1:00:00\n"), std::string::npos);
  EXPECT_EQ(slurm_tasks(9, s), 3u);
}

}  // namespace
