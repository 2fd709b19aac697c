#!/usr/bin/env bash
# Fails when one of the given programs binds its symbols lazily (on their first call) instead
# of when it starts, or leaves its relocations writable.
#   tests/check_immediate_binding.sh PROGRAM...
set -uo pipefail
failed=0
for program in "$@"; do
  dynamic="$(readelf --dynamic --wide "$program" 2>&1)" || { echo "$program: $dynamic"; failed=1; continue; }
  if ! grep -Eq '\(BIND_NOW\)|\(FLAGS(_1)?\).*\bNOW\b' <<<"$dynamic"; then
    echo "$program: symbols are bound lazily (no BIND_NOW)"
    failed=1
  fi
  if ! readelf --program-headers --wide "$program" | grep -q 'GNU_RELRO'; then
    echo "$program: no read-only relocations (no GNU_RELRO)"
    failed=1
  fi
done
exit "$failed"
