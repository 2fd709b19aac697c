#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own, or names the run's
# aggregate below control: includes run only downward.
#   tests/check_layers.sh SRC_DIR
set -uo pipefail
src="${1:?usage: check_layers.sh SRC_DIR}"

# Each checked folder and the folders its files may include.
declare -A allowed=(
  [platform]="platform"
  [core]="core platform"
  [scoring]="scoring core platform"
  [output]="output scoring core platform"
)

status=0
for folder in "${!allowed[@]}"; do
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      header="${line#*\"}"
      header="${header%%\"*}"
      top="${header%%/*}"
      [ "$top" = "$header" ] && top="."  # a header at the top of src/ (app.h)
      case " ${allowed[$folder]} " in
        *" $top "*) ;;
        *)
          echo "${file#"$src"/}: includes $header"
          status=1
          ;;
      esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
    if grep -nE '\bApp\b' "$file" >/dev/null; then
      echo "${file#"$src"/}: names App"
      status=1
    fi
  done
done
exit $status
