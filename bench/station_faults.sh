#!/usr/bin/env bash
# The randomized fault test of a multi-operator station (tests/e2e/station_faults_test.cpp) at
# length: more steps and several seeds for each of its two set-ups (one nats-server with two
# computers, a three-server cluster with three), on the loopback address only. Prints one line
# per run (seed, contacts saved, junk acts, whether the station was whole and how long the heal
# took) and the totals; a failing run prints its seed and the steps that led to it.
# ./bench/station_faults.sh [SEEDS_PER_SET_UP [STEPS]]   (defaults: 5 seeds, 120 steps)
# KALDERON_FAULT_SEEDS=1,2,3 picks the seeds instead; KALDERON_FAULT_PAUSE_MS the longest random
# pause after a step (default 1500, so that minutes and the link's timers go by during a run);
# KALDERON_FAULT_HEAL_SECONDS the bound of the heal (default 90). Each set-up's runs together
# are stopped after an hour at most.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
perSetUp="${1:-5}" steps="${2:-120}"
build="$here/build-faults"
"$here/deps" >/dev/null
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALDERON_TESTS=ON -DKALDERON_WERROR=ON \
  >/dev/null || exit 1
cmake --build "$build" -j4 --target kalderon kalderon_e2e >/dev/null || exit 1
if [ -z "${KALDERON_FAULT_SEEDS:-}" ]; then
  seeds=""
  for _ in $(seq "$perSetUp"); do seeds="$seeds${seeds:+,}$(( (RANDOM << 15 | RANDOM) ))"; done
  export KALDERON_FAULT_SEEDS="$seeds"
fi
export KALDERON_FAULT_STEPS="$steps" KALDERON_FAULT_PAUSE_MS="${KALDERON_FAULT_PAUSE_MS:-1500}"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "commit: $(git -C "$here" log --oneline -1)"
echo "seeds: $KALDERON_FAULT_SEEDS, steps: $steps, pauses up to $KALDERON_FAULT_PAUSE_MS ms"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
start=$(date +%s)
for setUp in OneServer Cluster; do
  timeout 3600 "$build/tests/kalderon_e2e" --gtest_filter="Servers/StationFaults.*/$setUp" >>"$out" 2>&1 ||
    status=1
done
grep -E '^(station faults|FAILED:)' "$out" | cut -c1-300
runs=$(grep -c '^station faults:' "$out")
whole=$(grep -c '^station faults:.*, whole after' "$out")
contacts=$(grep -o '[0-9]* contacts saved' "$out" | awk '{ n += $1 } END { print n + 0 }')
echo "runs: $runs, station whole after the heal: $whole, contacts checked: $contacts, wall time: $(( $(date +%s) - start )) s"
[ "$status" -eq 0 ] || grep -A200 '^station faults,' "$out" | grep -E '^(station faults,|  step)' | head -400
exit "$status"
