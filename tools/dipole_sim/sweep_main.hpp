// dipole-sim sweep: many runs over a grid of parameters and seeds, on every
// core or as a Slurm job array, gathered into tables and figures.
#pragma once

namespace sweep {

// The command's own main: argv[0] is the program, argv[1] "sweep".
// Exit status: 0 done; 1 a run failed or a file could not be written;
// 2 bad options or a folder that cannot hold the sweep; 3 runs are not done
// yet (a job array still running).
int sweep_main(int argc, char** argv);

}  // namespace sweep
