#!/usr/bin/env bash
# Fails when one of the program's libraries calls code defined in another that it does not
# link, itself or through the libraries it links: each library links the ones whose code it
# calls, so that a program on a few of them links. The files, written by cmake, hold a line
# per library: its name, its archive, the libraries it links.
#   tests/check_link_arrows.sh ARROWS_FILE...
set -uo pipefail

declare -A archive links
for file in "$@"; do
  while read -r name path rest; do
    [ -n "$name" ] || continue
    archive[$name]=$path
    links[$name]=$rest
  done <"$file"
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# What each archive defines (strong definitions only: an inline function or a template
# that several of them hold is no arrow) and what it leaves to others.
for name in "${!archive[@]}"; do
  nm -g --defined-only "${archive[$name]}" 2>/dev/null |
    awk 'NF == 3 && $2 ~ /^[TDBRGS]$/ { print $3 }' | sort -u >"$scratch/$name.defines"
  nm -g -u "${archive[$name]}" 2>/dev/null | awk '{ print $NF }' | sort -u |
    comm -23 - "$scratch/$name.defines" >"$scratch/$name.needs"
done

# The libraries a library reaches through what it links, each named once between blanks.
reached() {
  local seen=" " todo=("$1") next linked
  while ((${#todo[@]})); do
    next="${todo[0]}"
    todo=("${todo[@]:1}")
    for linked in ${links[$next]:-}; do
      [[ "$seen" == *" $linked "* ]] || { seen+="$linked "; todo+=("$linked"); }
    done
  done
  echo "$seen"
}

status=0
for name in $(printf '%s\n' "${!archive[@]}" | sort); do
  reach="$(reached "$name")"
  for other in $(printf '%s\n' "${!archive[@]}" | sort); do
    [ "$other" = "$name" ] || [[ "$reach" == *" $other "* ]] && continue
    symbol="$(comm -12 "$scratch/$name.needs" "$scratch/$other.defines" | head -n 1)"
    if [ -n "$symbol" ]; then
      echo "$name calls $other ($(c++filt "$symbol")) without linking it"
      status=1
    fi
  done
done
exit $status
