#!/usr/bin/env bash
# Fails when a C++ source or header of the project differs from what clang-format makes of it
# with the project's .clang-format, and shows the difference.
#   tests/check_format.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (./deps installs it)" >&2
  exit 2
fi
# The files git tracks, or in a tree that is no checkout every such file but the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path './build*' -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ files found under $1" >&2
  exit 2
fi
# clang-format names each file that differs in a warning; those are shown as a difference.
if ! report="$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --style=file --dry-run 2>&1)"; then
  echo "$report" | head -20 >&2
  echo "clang-format failed" >&2
  exit 2
fi
mapfile -t differing < <(echo "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
for f in "${differing[@]}"; do
  clang-format --style=file "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" -
done
if [ ${#differing[@]} -gt 0 ]; then
  echo "${#differing[@]} of ${#files[@]} files differ from .clang-format: clang-format -i them"
  exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"
