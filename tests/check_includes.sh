#!/usr/bin/env bash
# Fails when a file in one of the given folders of src/ includes a folder below which it may not
# reach, or names the whole-run aggregate (App, control/app.h) outside control/ and main.cpp;
# a file at the top of src/ other than main.cpp is refused, as it would belong to no folder,
# and so is one directly in src/platform/, outside its rooms (platform/terminal, ...), which
# count as folders of their own; a folder or room not given is refused, as it goes unchecked;
# a file in control/ that calls one of the console's drawing functions is refused too, as the
# screens draw and control only tells them what to show (waiting, keys and the tick stay).
#   tests/check_includes.sh SRC_DIR FOLDER...
set -uo pipefail
src="$1"
shift

# The folders and platform rooms each folder or room may include, itself and platform/common
# always. A room is named by its path below src (platform/terminal).
declare -A allowed=(
  [platform/common]=""
  [platform/files]=""
  [platform/radio]=""
  [platform/sound]=""
  [platform/net]=""
  [platform/terminal]=""
  [platform/headless]="platform/terminal platform/radio platform/net"
  [platform/web]=""
  [console]="platform/terminal"
  [core]="platform/terminal platform/files"
  [scoring]="core"
  [output]="scoring core platform/files"
  [screens]="console scoring core platform/terminal platform/radio platform/net"
  [control]="screens output scoring core console platform/terminal platform/files platform/radio platform/sound platform/net"
  [judge]="output scoring core platform/files"
  [board]="output scoring core platform/files platform/net platform/web"
)

# The console's calls that draw or change what the next drawing does.
drawing='SetWindow|ClearWindow|MoveCursor|SetTextColour|SetBackground|RestoreNormalAttribute'
drawing+='|WriteChar|WriteText|WriteNumber|WriteLineEnd|ReadLine|ReadLineOrLeave|LineInput'
drawing+='|SetCursorShape|HideCursor|ShowInsertCursor|ShowOverwriteCursor|ShowNormalCursor'
drawing+='|WriteCellAtCursor|SaveWindowState|RestoreWindowState|DrawFrame|RemoveFrame'
drawing+='|CopyWindowToScreen|WriteScreenMemory|OpenPopup|ClosePopup|DrawDoubleBox|InvertCell'
drawing+='|HighlightRun|ChoicePrompt|CellAt|PutCell'

status=0
for folder in "$@"; do
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "unknown folder: $folder" >&2
    exit 2
  fi
  may=" $folder platform/common ${allowed[$folder]} "
  while IFS= read -r file; do
    while IFS= read -r included; do
      top="${included%%/*}"
      # Below platform/ each room is a folder of its own.
      if [ "$top" = platform ]; then
        rest="${included#platform/}"
        top="platform/${rest%%/*}"
      fi
      if [[ "$may" != *" $top "* ]]; then
        echo "${file#"$src"/}: includes \"$included\""
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if [ "$folder" != control ] && grep -qwE '\bApp\b' "$file"; then
      echo "${file#"$src"/}: names App"
      status=1
    fi
    # A call by the console's name, or unqualified (another folder's function of the same
    # name is called by its own folder's name).
    if [ "$folder" = control ]; then
      while IFS= read -r hit; do
        echo "${file#"$src"/}:$hit: draws"
        status=1
      done < <(grep -noE "(^|[^:[:alnum:]_])(console::)?($drawing)[[:space:]]*\(" "$file" | cut -d: -f1)
      # Nor does it touch the screen's cells itself.
      while IFS= read -r hit; do
        echo "${file#"$src"/}:$hit: touches the console's cells"
        status=1
      done < <(grep -noE "console(\.|->)cells\b" "$file" | cut -d: -f1)
    fi
  done < <(find "$src/$folder" -name '*.h' -o -name '*.cpp' | sort)
done
for file in "$src"/*; do
  [ -f "$file" ] && [ "${file##*/}" != main.cpp ] && { echo "${file#"$src"/}: outside the folders"; status=1; }
done
# Every folder and room is checked: one left out of the list would go unseen.
for dir in "$src"/*/ "$src"/platform/*/; do
  name="${dir#"$src"/}"
  name="${name%/}"
  [ "$name" = platform ] && continue
  [[ " $* " == *" $name "* ]] || { echo "$name: not checked"; status=1; }
done
# Nor does platform/ hold a file of its own: everything there is in one of its rooms.
for file in "$src"/platform/*; do
  [ -f "$file" ] && { echo "${file#"$src"/}: outside the rooms"; status=1; }
done
exit $status
