#!/usr/bin/env bash
# dipole-sim sweep on a real Slurm of one node: installs Debian's Slurm and
# MUNGE when they are missing (scripts/install-deps.sh --slurm), starts
# munged, slurmctld and slurmd itself (no systemd) with a key, a socket, a
# configuration and state folders of its own under a temporary folder and
# ports on the loopback address, submits a small sweep as a job array with
# --submit --wait, and checks that the tables it gathered equal the local
# runner's to the bit (the wall time aside). The daemons it started are
# stopped by their process ids when it ends, however it ends.
# Usage: sweep_slurm.sh PATH-TO-DIPOLE-SIM (as root; skipped, status 77, otherwise)
set -u
sim=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The daemons run as root here, as in CI; elsewhere the test has nothing to
# run them with (status 77: skipped).
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the single-node Slurm runs as root"
  exit 77
fi
if ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null || ! command -v sbatch >/dev/null ||
  ! command -v munged >/dev/null; then
  bash "$root/scripts/install-deps.sh" --slurm </dev/null || { echo "FAIL could not install Slurm and MUNGE"; exit 1; }
fi
# The daemons are found in sbin.
export PATH="$PATH:/usr/sbin:/sbin"

work=$(mktemp -d)
chmod 700 "$work"
pids=()
stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop EXIT
show_logs() {
  for f in "$work"/*.log "$work"/cluster/slurm/*.out; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 20 "$f"; }
  done
}

# MUNGE: a key and a socket of its own.
mkdir -p "$work/munge"
chmod 700 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge/munge.key"
munged --foreground --force --key-file="$work/munge/munge.key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munge/seed" \
  >"$work/munged.out" 2>&1 &
pids+=($!)

# Two free ports on the loopback address.
free_port() {
  local p
  while true; do
    p=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
ctld_port=$(free_port)
slurmd_port=$(free_port)
while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
node=$(hostname -s)
cpus=$(nproc)
mkdir -p "$work/ctld" "$work/slurmd"
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=sweeptest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/ctld
SlurmdSpoolDir=$work/slurmd
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
InactiveLimit=0
KillWait=5
MinJobAge=300
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=sweep Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
for _ in $(seq 50); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
[ -S "$work/munge/socket" ] || { fail "munged did not start"; show_logs; exit 1; }
slurmctld -D -c -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$node" >"$work/slurmd.out" 2>&1 &
pids+=($!)
state=
for _ in $(seq 300); do
  state=$(sinfo -h -n "$node" -o %T 2>/dev/null)
  [ "$state" = idle ] && break
  sleep 0.2
done
[ "$state" = idle ] || { fail "the node is '$state', not idle"; show_logs; exit 1; }

# The sweep, on the cluster and here.
args=(sweep --scenario breaking-apart --count 60 --width 150 --height 150 --grid speed=30000,60000,90000
  --seeds 2 --steps 300 --skip 30)
out=$(timeout 240 "$sim" "${args[@]}" --out "$work/cluster" --slurm --submit --wait --runs-per-task 2 \
  --max-running 2 </dev/null 2>&1)
status=$?
[ "$status" -eq 0 ] || { fail "the job array: status $status: $out"; show_logs; }
grep -q '^#SBATCH --array=0-2%2$' "$work/cluster/sweep.sbatch" || fail "the batch script: $(cat "$work/cluster/sweep.sbatch")"
[ "$(ls "$work/cluster/slurm" | grep -c '^task-.*\.out$')" -eq 3 ] || fail "not 3 task logs: $(ls "$work/cluster/slurm")"
"$sim" "${args[@]}" --out "$work/local" >/dev/null 2>&1 || fail "the local sweep: status $?"
# The wall time is the last column of the runs, and with its error the last
# two of the points.
[ -s "$work/cluster/runs.csv" ] &&
  [ "$(sed 's/,[^,]*$//' "$work/cluster/runs.csv")" = "$(sed 's/,[^,]*$//' "$work/local/runs.csv")" ] ||
  fail "the job array's runs.csv differs from the local one"
[ -s "$work/cluster/points.csv" ] &&
  [ "$(sed 's/,[^,]*,[^,]*$//' "$work/cluster/points.csv")" = "$(sed 's/,[^,]*,[^,]*$//' "$work/local/points.csv")" ] ||
  fail "the job array's points.csv differs from the local one"
# The same command again: everything is done, so it gathers.
again=$("$sim" "${args[@]}" --out "$work/cluster" --slurm 2>&1)
[ $? -eq 0 ] && grep -q "^sweep: 6 runs in" <<<"$again" || fail "the same command again: $again"
exit $failed
