#!/usr/bin/env bash
# Fails when the top level of the checkout holds a tracked file that is not one of the project's
# own, as .gitignore lists them (everything else at the top is ignored), when .gitignore no
# longer ignores an unlisted name at the top, or when it lists a name that is not there.
#   tests/check_top_level.sh SOURCE_DIR
# Outside a git checkout (a source tarball) there is nothing to check: skipped (77).
set -uo pipefail
cd "$1" || exit 2
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout that git trusts here"
  exit 77
fi
failed=0
stray="$(git ls-files -c -i --exclude-standard -- ':/*' | cut -d/ -f1 | sort -u)"
if [ -n "$stray" ]; then
  failed=1
  echo "tracked at the top but not the project's own (.gitignore):"
  echo "$stray" | sed 's/^/  /'
fi
for probe in l2 s2/ nats-server.log build-any/; do
  if ! git check-ignore -q --no-index "$probe"; then
    failed=1
    echo ".gitignore does not keep $probe out of the top level"
  fi
done
while read -r name; do
  if [ ! -e "${name%/}" ]; then
    failed=1
    echo ".gitignore lists $name, which is not at the top"
  fi
done < <(sed -n 's|^!/\([^*]*\)$|\1|p' .gitignore)
[ "$failed" -eq 0 ] && echo "the top level holds only the project's files"
exit "$failed"
