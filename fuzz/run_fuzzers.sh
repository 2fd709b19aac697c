#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and runs each for a bounded time, all at once.
#   fuzz/run_fuzzers.sh [BUILD_DIR]      (default: build-fuzz at the repository root)
# KALDERON_FUZZ_SECONDS sets the time per target (default 30). The stored corpus
# (fuzz/corpus/TARGET) seeds each run and is never changed; new inputs go to a scratch
# directory. A crash or broken invariant fails the run and its input is kept under
# BUILD_DIR/findings/TARGET: copy it into fuzz/corpus/TARGET once fixed, as a regression.
#
# With --ctest it runs only when CI or KALDERON_FUZZ_SECONDS is set, and otherwise exits
# with 77, which the test marks as skipped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"

if [ "${1:-}" = "--ctest" ]; then
  shift
  if [ -z "${CI:-}" ] && [ -z "${KALDERON_FUZZ_SECONDS:-}" ]; then
    echo "fuzzing skipped: set CI or KALDERON_FUZZ_SECONDS to run the fuzz targets"
    exit 77
  fi
fi
build="${1:-$root/build-fuzz}"
seconds="${KALDERON_FUZZ_SECONDS:-30}"
targets=(parameter_file district_file log_file call_database key_decoder cabrillo_settings
  cabrillo_file frequency_file qso_line score_report)

if ! command -v clang++ >/dev/null; then
  echo "fuzzing needs clang++" >&2
  exit 1
fi
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKALDERON_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/new" "$work/$t/artifacts"
  "$build/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
    "$work/$t/new" "$here/corpus/$t" >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log" | grep -o '[0-9]*$' || true)"
    echo "fuzz $t: ok (${runs:-?} inputs in ${seconds}s)"
  else
    failed=1
    mkdir -p "$build/findings/$t"
    cp "$work/$t/artifacts/"* "$build/findings/$t/" 2>/dev/null || true
    echo "fuzz $t: FAILED; inputs kept in $build/findings/$t"
    grep -E -A12 'ERROR:|runtime error|InvariantBroken|what\(\)' "$work/$t/log" | head -40
  fi
done
exit "$failed"
