// A sweep as a Slurm job array: the batch script dipole-sim writes into the
// sweep's folder, task I of which runs the runs I·K ... I·K + K − 1 (K runs
// a task) that are not done yet, at most N tasks at a time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace sweep {

struct SlurmSettings {
  std::size_t runs_per_task = 1;
  std::size_t max_running = 32;  // the array's %N
  std::string partition;         // sbatch's --partition, when given
  std::string time_limit;        // sbatch's --time, when given
};

inline constexpr const char* BATCH_SCRIPT = "sweep.sbatch";

// The number of array tasks for `runs` runs.
std::size_t slurm_tasks(std::size_t runs, const SlurmSettings& s);

// The batch script: `program` (dipole-sim, as this process was started) run
// for each array task on the sweep in `dir` (both absolute), its output in
// `dir`/slurm/.
std::string batch_script(const std::filesystem::path& program, const std::filesystem::path& dir, std::size_t runs,
                         const SlurmSettings& s);

// A word quoted for the shell: in single quotes, each ' as '\''.
std::string shell_quoted(const std::string& word);

}  // namespace sweep
