#include "sweep_slurm.hpp"

namespace sweep {

std::size_t slurm_tasks(std::size_t runs, const SlurmSettings& s) {
  const std::size_t k = s.runs_per_task > 0 ? s.runs_per_task : 1;
  return (runs + k - 1) / k;
}

std::string shell_quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string batch_script(const std::filesystem::path& program, const std::filesystem::path& dir, std::size_t runs,
                         const SlurmSettings& s) {
  const std::size_t tasks = slurm_tasks(runs, s);
  std::string out;
  out += "#!/bin/sh\n";
  out += "# The runs of the sweep in " + dir.string() + " as a Slurm job array: task I runs\n";
  out += "# the runs " + std::to_string(s.runs_per_task) + "·I to " + std::to_string(s.runs_per_task) +
         "·I + " + std::to_string(s.runs_per_task - 1) + " that are not done yet (" + std::to_string(runs) +
         " runs, " + std::to_string(tasks) + " tasks).\n";
  out += "# Written by dipole-sim sweep; submit it with sbatch. When the tasks are done,\n";
  out += "# the command that wrote it gathers their results into the tables and figures.\n";
  out += "#SBATCH --job-name=dipole-sweep\n";
  out += "#SBATCH --array=0-" + std::to_string(tasks > 0 ? tasks - 1 : 0);
  if (s.max_running > 0) {
    out += '%';
    out += std::to_string(s.max_running);
  }
  out += "\n";
  out += "#SBATCH --ntasks=1\n";
  out += "#SBATCH --cpus-per-task=1\n";
  out += "#SBATCH --output=" + (dir / "slurm" / "task-%A_%a.out").string() + "\n";
  if (!s.partition.empty()) out += "#SBATCH --partition=" + s.partition + "\n";
  if (!s.time_limit.empty()) out += "#SBATCH --time=" + s.time_limit + "\n";
  out += "exec " + shell_quoted(program.string()) + " sweep --out " + shell_quoted(dir.string()) +
         " --task \"$SLURM_ARRAY_TASK_ID\" --runs-per-task " + std::to_string(s.runs_per_task) + " --jobs 1\n";
  return out;
}

}  // namespace sweep
