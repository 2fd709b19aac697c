#!/bin/sh
# Lints the man page with mandoc and groff; any message fails (both exit 0 on some warnings).
page="$1"
status=0
for tool in mandoc groff; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (./deps installs it)"; exit 1; }
done
out=$(mandoc -Tlint -Wstyle "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "mandoc -Tlint:"; echo "$out"; status=1; }
out=$(groff -man -ww -z "$page" 2>&1) || status=1
[ -z "$out" ] || { echo "groff -man -ww -z:"; echo "$out"; status=1; }
exit $status
