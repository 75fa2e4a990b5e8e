#!/usr/bin/env bash
# README.md names every environment variable the scripts read: one they give
# a default ("${KELVORY_JOBS:-...}") or one they use and never set.
#
#     readme_test.sh SOURCE_FOLDER
set -uo pipefail
ROOT="${1:?source folder}"
failed=0
scripts=("$ROOT"/scripts/*)
used="$(grep -ohE '\$\{?KELVORY_[A-Z0-9_]+' "${scripts[@]}" | tr -d '${' | sort -u)"
set_="$(grep -ohE '(^|[[:space:]])KELVORY_[A-Z0-9_]+=' "${scripts[@]}" | tr -d ' \t=' | sort -u)"
defaulted="$(grep -ohE '\$\{KELVORY_[A-Z0-9_]+:-' "${scripts[@]}" | sed 's/^\${//; s/:-$//' | sort -u)"
[[ -n "$defaulted" ]] || { echo "FAIL: no variable read with a default found in scripts/"; exit 1; }
for v in $( { comm -23 <(echo "$used") <(echo "$set_"); echo "$defaulted"; } | sort -u); do
    grep -q "\`$v\`" "$ROOT/README.md" || { echo "FAIL: the scripts read $v, which README.md does not name"; failed=1; }
done
exit $failed
