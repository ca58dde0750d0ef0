#include "sweep_main.hpp"

#include "sweep_figures.hpp"
#include "sweep_grid.hpp"
#include "sweep_run.hpp"
#include "sweep_slurm.hpp"
#include "sweep_store.hpp"
#include "sweep_table.hpp"

#include "platform/platform.hpp"

#include "cli/command_line.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sweep {

namespace {

struct BadOption : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct Command {
  std::optional<Definition> definition;  // none: the folder's own
  fs::path out;
  unsigned jobs = 1;
  bool slurm = false, submit = false, wait = false;
  SlurmSettings settings;
  std::optional<std::size_t> task;
};

long long whole(const std::string& option, const std::string& text, long long lo, long long hi) {
  std::size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || text.find_first_not_of("-0123456789") != std::string::npos)
    throw BadOption(option + ": '" + text + "' is not a whole number");
  if (v < lo) throw BadOption(option + ": " + text + " is too small (at least " + std::to_string(lo) + ")");
  if (v > hi) throw BadOption(option + ": " + text + " is too large (at most " + std::to_string(hi) + ")");
  return v;
}

const char* const SWEEP_ABOUT =
    "Runs dipole-sim over a grid of parameters times a number of seeds, in parallel on\n"
    "every core (or as a Slurm job array), each run's result written into the folder\n"
    "--out as it finishes; the same command run again does only the runs not done yet,\n"
    "then writes runs.csv, points.csv and the figures (PNG) into the folder.\n";

std::vector<cli::Option> sweep_options() {
  std::vector<cli::Option> o = {
      {"out", 0, "FOLDER", "the sweep's folder (made when missing; one that holds another sweep is refused)"},
      {"scenario", 0, "NAME", "start from a lecture's set-up: " + physics::scenario_names()},
      {"grid", 0, "SPEC",
       "a parameter the sweep varies, NAME=V1,V2,... (a list), NAME=A:B:N (N values from A to B) or "
       "NAME=A:B:N:log (evenly in the logarithm); give it again for a grid of several (NAME: " +
           parameter_names() + ")"},
      {"seeds", 0, "N", "runs a grid point with the seeds --first-seed, --first-seed + 1, ... (>= 1; default 1)"},
      {"first-seed", 0, "N", "the first seed (>= 0; default 1)"},
      {"steps", 0, "N", "steps of every run (>= 0; default 10000)"},
      {"skip", 0, "N", "steps each run leaves out of its figures while it relaxes (fewer than --steps; default 0)"},
      {"jobs", 0, "N", "runs at a time (default: one a core)"},
      {"slurm", 0, "",
       "write the sweep as a Slurm job array, FOLDER/sweep.sbatch, instead of running it here; once its tasks "
       "are done the same command gathers their results"},
      {"submit", 0, "", "with --slurm: submit the script with sbatch"},
      {"wait", 0, "", "with --submit: wait for the job array to end, then gather"},
      {"runs-per-task", 0, "N", "with --slurm: runs an array task does one after the other (>= 1; default 1)"},
      {"max-running", 0, "N", "with --slurm: array tasks running at a time, the array's %N (0: no limit; default 32)"},
      {"partition", 0, "NAME", "with --slurm: the partition to submit to"},
      {"time-limit", 0, "TIME", "with --slurm: each task's time limit, in sbatch's form (60, 1:00:00)"},
      {"task", 0, "I", "run array task I of the folder's sweep (what the batch script does)"},
      {"help", 'h', "", "explain the options"},
  };
  for (const physics::ParameterInfo& p : physics::PARAMETERS)
    o.push_back({std::string(p.option), 0, "X",
                 "the runs' " + std::string(p.what) + " (as dipole-sim's --" + std::string(p.option) + ")"});
  return o;
}

std::optional<Command> parse(int argc, char** argv) {
  // argv[0] is the subcommand's name, "sweep".
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const cli::CommandLine res(sweep_options(), args);
  if (res.flag("help")) {
    std::cout << "dipole-sim sweep: " << SWEEP_ABOUT << "\nOptions:\n" << res.help();
    return std::nullopt;
  }
  // The text given last, or the default when the option is not given.
  const auto arg = [&](const std::string& name, const char* fallback = "") {
    return res.given(name) ? res.value(name) : std::string(fallback);
  };
  const auto count = [&](const std::string& name) { return res.given(name) ? 1 : 0; };
  Command c;
  if (!count("out")) throw BadOption("--out: the sweep's folder is needed");
  c.out = arg("out");
  if (c.out.empty()) throw BadOption("--out: an empty folder name");
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  c.jobs = count("jobs") ? static_cast<unsigned>(whole("--jobs", arg("jobs"), 1, 4096)) : cores;
  c.slurm = res.flag("slurm");
  c.submit = res.flag("submit");
  c.wait = res.flag("wait");
  if (c.submit && !c.slurm) throw BadOption("--submit: goes with --slurm");
  if (c.wait && !c.submit) throw BadOption("--wait: goes with --submit");
  c.settings.runs_per_task = static_cast<std::size_t>(whole("--runs-per-task", arg("runs-per-task", "1"), 1, 1000000));
  c.settings.max_running = static_cast<std::size_t>(whole("--max-running", arg("max-running", "32"), 0, 1000000));
  if (count("partition")) c.settings.partition = arg("partition");
  if (count("time-limit")) c.settings.time_limit = arg("time-limit");
  if (count("task")) {
    c.task = static_cast<std::size_t>(whole("--task", arg("task"), 0, 1LL << 40));
    if (c.slurm) throw BadOption("--task: runs a task of a job array already written; no --slurm with it");
  }

  // The definition: the folder's own when none of its options is given.
  bool defined = count("scenario") || count("grid") || count("steps") || count("skip") ||
                 count("seeds") || count("first-seed");
  for (const physics::ParameterInfo& p : physics::PARAMETERS) defined = defined || count(std::string(p.option));
  if (!defined) return c;
  if (c.task) throw BadOption("--task: takes the sweep from the folder; give no sweep options with it");
  Definition d;
  d.base = default_values();
  if (count("scenario")) {
    const physics::Scenario* s = physics::find_scenario(arg("scenario"));
    if (s == nullptr)
      throw BadOption("--scenario: " + physics::unknown_scenario(cli::quoted(arg("scenario"))));
    d.base = scenario_values(*s);
  }
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p) {
    const std::string name(option_name(Parameter(p)));
    if (count(name)) d.base[p] = parse_value(static_cast<Parameter>(p), "--" + name, arg(name));
  }
  for (const std::string& given : res.values("grid")) {
    Axis axis = parse_axis("--grid", given);
    for (const Axis& a : d.axes)
      if (a.parameter == axis.parameter)
        throw BadOption("--grid: " + std::string(option_name(axis.parameter)) + " is given twice");
    d.axes.push_back(std::move(axis));
  }
  d.seeds = static_cast<std::uint64_t>(whole("--seeds", arg("seeds", "1"), 1, 1000000));
  d.first_seed = static_cast<std::uint64_t>(whole("--first-seed", arg("first-seed", "1"), 0, 1LL << 62));
  d.steps = whole("--steps", arg("steps", "10000"), 0, 1LL << 50);
  d.skip = whole("--skip", arg("skip", "0"), 0, 1LL << 50);
  if (d.skip != 0 && d.skip >= d.steps)
    throw BadOption("--skip: " + std::to_string(d.skip) + " leaves none of the " + std::to_string(d.steps) +
                    " steps for the figures");
  if (d.runs() > 10000000) throw BadOption("--grid: " + std::to_string(d.runs()) + " runs are too many");
  // Every grid point must make a set-up the engine takes.
  for (std::size_t p = 0; p < d.points(); ++p) {
    const std::string problem = setup_problem(d.point_values(p));
    if (problem.empty()) continue;
    std::string where;
    for (const Axis& a : d.axes)
      where += (where.empty() ? "" : ", ") + std::string(option_name(a.parameter)) + " " +
               number(d.point_values(p)[a.parameter]);
    throw BadOption((d.axes.empty() ? std::string("the set-up") : "the grid point " + where) + ": " + problem);
  }
  c.definition = std::move(d);
  return c;
}

std::string describe(const Definition& d, std::size_t run) {
  const RunSpec spec = d.run(run);
  std::string out;
  for (const Axis& a : d.axes) {
    out += option_name(a.parameter);
    out += ' ';
    out += number(spec.values[a.parameter]);
    out += ", ";
  }
  return out + "seed " + std::to_string(spec.seed);
}

std::string duration(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "?";
  const long long s = std::llround(seconds);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
  } else if (s >= 60) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld s", s);
  }
  return text;
}

// Runs done and time left: a bar redrawn in place on a terminal, a plain
// line a run otherwise.
class Progress {
 public:
  Progress(std::size_t todo, std::size_t total, bool terminal)
      : todo_(todo), total_(total), terminal_(terminal), start_(std::chrono::steady_clock::now()) {
    if (terminal_) draw();
  }
  void finished(std::size_t run, const std::string& what, double seconds, const std::string& failure) {
    std::lock_guard lock(mutex_);
    ++done_;
    const double left = left_seconds();
    if (terminal_) {
      if (!failure.empty())
        std::fprintf(stderr, "\r\033[Krun %zu (%s) failed: %s\n", run, what.c_str(), failure.c_str());
      draw();
      if (done_ == todo_) std::fputc('\n', stderr);
    } else {
      std::fprintf(stderr, "%s %zu/%zu: run %zu, %s (%.1f s)%s\n", failure.empty() ? "done" : "FAILED", done_, todo_,
                   run, what.c_str(), seconds,
                   (failure.empty() ? "; " + duration(left) + " left" : ": " + failure).c_str());
    }
    std::fflush(stderr);
  }

 private:
  double left_seconds() const {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return done_ > 0 ? elapsed / static_cast<double>(done_) * static_cast<double>(todo_ - done_) : NAN;
  }
  void draw() {
    constexpr int WIDTH = 30;
    const int filled = todo_ > 0 ? static_cast<int>(WIDTH * done_ / todo_) : WIDTH;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(WIDTH, '.');
    const std::size_t before = total_ - todo_;
    std::fprintf(stderr, "\r[%s] %zu/%zu runs", bar.c_str(), before + done_, total_);
    if (done_ > 0 && done_ < todo_) std::fprintf(stderr, ", %s left", duration(left_seconds()).c_str());
    std::fprintf(stderr, "\033[K");
    std::fflush(stderr);
  }
  std::mutex mutex_;
  std::size_t todo_, total_, done_ = 0;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
};

bool done_or_failed(const fs::path& dir, std::size_t run) {
  std::error_code ec;
  return fs::exists(run_file(dir, run), ec) || fs::exists(failure_file(dir, run), ec);
}

// Runs `runs` (indices of the sweep), `jobs` at a time, each result written
// as it finishes. Returns the number that failed.
std::size_t run_all(const fs::path& dir, const Definition& d, const std::vector<std::size_t>& runs, unsigned jobs,
                    bool terminal) {
  Progress progress(runs.size(), terminal ? d.runs() : runs.size(), terminal);
  std::atomic<std::size_t> next{0}, failed{0};
  const auto worker = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < runs.size();) {
      const std::size_t i = runs[k];
      std::string failure;
      double seconds = 0;
      try {
        const RunFigures f = simulate(d.run(i));
        seconds = f.wall_time;
        write_atomically(run_file(dir, i), run_header() + "\n" + run_row(d, i, f) + "\n");
      } catch (const RunFailed& e) {
        failure = e.what();
        try {
          write_atomically(failure_file(dir, i), failure + "\n");
        } catch (const std::exception& w) {
          failure += std::string("; and ") + w.what();
        }
      } catch (const std::exception& e) {
        failure = e.what();
      }
      if (!failure.empty()) ++failed;
      progress.finished(i, describe(d, i), seconds, failure);
    }
  };
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(jobs, runs.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  return failed;
}

// Reads what the runs wrote and writes the tables and figures. Returns the
// exit status.
int gather(const fs::path& dir, const Definition& d) {
  std::string runs_csv = run_header() + "\n";
  std::vector<std::vector<RunFigures>> by_point(d.points());
  std::size_t missing = 0, failed = 0;
  for (std::size_t i = 0; i < d.runs(); ++i) {
    const std::optional<std::string> text = read_text(run_file(dir, i));
    if (!text) {
      std::error_code ec;
      (fs::exists(failure_file(dir, i), ec) ? failed : missing) += 1;
      continue;
    }
    const std::size_t nl = text->find('\n');
    const std::string row = nl == std::string::npos ? "" : text->substr(nl + 1, text->find('\n', nl + 1) - nl - 1);
    try {
      if (text->substr(0, nl) != run_header()) throw std::invalid_argument("not the table's header");
      by_point[d.point_of(i)].push_back(parse_run_row(d, i, row));
    } catch (const std::invalid_argument& e) {
      std::cerr << "dipole-sim: sweep: " << run_file(dir, i).string() << " is not run " << i << "'s result ("
                << e.what() << ")\n";
      return 1;
    }
    runs_csv += row + "\n";
  }
  if (missing > 0) {
    std::cerr << "dipole-sim: sweep: " << missing << " of the " << d.runs() << " runs are not done yet; the tables "
              << "are written when they are (run the same command again)\n";
    return 3;
  }
  std::vector<PointFigures> points;
  std::string points_csv = point_header() + "\n";
  for (std::size_t p = 0; p < d.points(); ++p) {
    points.push_back(over_seeds(by_point[p]));
    points_csv += point_row(d, p, points.back()) + "\n";
  }
  try {
    write_atomically(dir / "runs.csv", runs_csv);
    write_atomically(dir / "points.csv", points_csv);
  } catch (const std::exception& e) {
    std::cerr << "dipole-sim: sweep: " << e.what() << "\n";
    return 1;
  }
  std::vector<fs::path> figures;
  try {
    figures = draw_figures(dir, d, points);
  } catch (const std::exception& e) {
    std::cerr << "dipole-sim: sweep: the figures could not be drawn: " << e.what() << "\n";
    return 1;
  }
  std::cout << "sweep: " << d.runs() - failed << " runs in " << (dir / "runs.csv").string() << ", " << d.points()
            << " grid points in " << (dir / "points.csv").string() << "\n";
  std::cout << "figures:";
  for (const fs::path& f : figures) std::cout << ' ' << f.string();
  std::cout << "\n";
  for (const VantHoffSummary& v : van_t_hoff_lines(d, points)) {
    std::cout << "van 't Hoff" << (v.label.empty() ? "" : " (" + v.label + ")") << ": slope " << number(v.fit.slope)
              << " ± " << number(v.fit.slope_err) << " over " << v.fit.points << " points (chi2/dof "
              << number(v.fit.chi2_per_dof) << "); mean binding energy while stuck " << number(v.binding) << " ± "
              << number(v.binding_err) << "\n";
  }
  if (failed > 0) {
    std::cerr << "dipole-sim: sweep: " << failed << " runs failed (their reasons: " << (dir / "runs").string()
              << "/*.failed); the tables leave them out\n";
    return 1;
  }
  return 0;
}

std::vector<std::size_t> not_done(const fs::path& dir, const Definition& d, std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to && i < d.runs(); ++i)
    if (!done_or_failed(dir, i)) out.push_back(i);
  return out;
}

int run_command(const Command& c, const char* program) {
  const fs::path dir = c.out;
  Definition d;
  if (c.definition) {
    d = *c.definition;
    open_folder(dir, d);
  } else {
    d = read_folder(dir);
  }
  if (c.task) {
    const std::size_t k = c.settings.runs_per_task;
    const std::size_t from = *c.task * k;
    if (from >= d.runs()) {
      std::cerr << "dipole-sim: sweep: --task: " << *c.task << " is beyond the sweep's " << d.runs() << " runs\n";
      return 2;
    }
    const std::vector<std::size_t> todo = not_done(dir, d, from, from + k);
    return run_all(dir, d, todo, c.jobs, false) > 0 ? 1 : 0;
  }
  if (c.slurm) {
    std::error_code ec;
    const fs::path absolute_dir = fs::absolute(dir, ec);
    const std::string argv0 = program;
    const fs::path prog = argv0.find_first_of("/\\") != std::string::npos ? fs::absolute(argv0, ec) : fs::path(argv0);
    fs::create_directories(dir / "slurm", ec);
    try {
      write_atomically(dir / BATCH_SCRIPT, batch_script(prog, absolute_dir, d.runs(), c.settings));
    } catch (const std::exception& e) {
      std::cerr << "dipole-sim: sweep: " << e.what() << "\n";
      return 1;
    }
    const std::size_t left = not_done(dir, d, 0, d.runs()).size();
    if (left == 0) return gather(dir, d);
    const std::string script = (absolute_dir / BATCH_SCRIPT).string();
    if (!c.submit) {
      std::cout << "sweep: " << left << " of the " << d.runs() << " runs to do, in " << slurm_tasks(d.runs(), c.settings)
                << " array tasks: submit them with\n  sbatch " << shell_quoted(script)
                << "\nthen, when they are done, run this command again to gather the results\n";
      return 3;
    }
    std::cout.flush();
    const std::string command = std::string("sbatch ") + (c.wait ? "--wait " : "") + shell_quoted(script);
    const int status = std::system(command.c_str());
    if (status != 0) {
      std::cerr << "dipole-sim: sweep: " << command << " failed (status " << status << ")\n";
      return 1;
    }
    if (!c.wait) {
      std::cout << "sweep: submitted; when the tasks are done, run this command again to gather the results\n";
      return 3;
    }
    return gather(dir, d);
  }
  remove_temporaries(dir);
  const std::vector<std::size_t> todo = not_done(dir, d, 0, d.runs());
  if (todo.size() < d.runs())
    std::cerr << "sweep: " << d.runs() - todo.size() << " of the " << d.runs() << " runs are done already\n";
  if (!todo.empty()) {
    std::cerr << "sweep: " << todo.size() << " runs, " << std::min<std::size_t>(c.jobs, todo.size())
              << " at a time\n";
    run_all(dir, d, todo, c.jobs, platform::is_terminal(stderr));
  }
  return gather(dir, d);
}

}  // namespace

int sweep_main(int argc, char** argv) {
  try {
    const std::optional<Command> c = parse(argc - 1, argv + 1);
    if (!c) return 0;
    return run_command(*c, argv[0]);
  } catch (const cli::BadCommandLine& e) {
    std::cerr << "dipole-sim: sweep: " << e.what() << " (see dipole-sim sweep --help)\n";
  } catch (const std::invalid_argument& e) {
    std::cerr << "dipole-sim: sweep: " << e.what() << " (see dipole-sim sweep --help)\n";
  } catch (const FolderRefused& e) {
    std::cerr << "dipole-sim: sweep: " << e.what() << "\n";
  }
  return 2;
}

}  // namespace sweep
