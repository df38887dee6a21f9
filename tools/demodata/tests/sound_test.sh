#!/usr/bin/env bash
# The data sets the builder makes are sound: the demo and a year of a company of the demo's
# size. The builder's own checks pass (indexes, stock, the ledger's sums and its months closed
# in order up to the open one), the diagnostics program's tests, run on a copy of each
# (demosound), find nothing to correct, and every numbering gives each period's documents
# 1, 2, 3, ... (numbers_check.py: the demo's numbers the engine's numbering gave, the year's
# and its two months' the builder's); the year runs on into the two months without a break
# (days_check.py).
#
#   sound_test.sh <Solvsetup> <demodata> <demosound> <python3>
set -euo pipefail
setup="$1" builder="$2" sound="$3" python="$4"
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
for years in 0 1; do
  set="$dir/y$years"
  mkdir -p "$set/program"
  printf '%s\r\n' "[Solvanta]" "KatalogDanych=$set/DANE\\" "KatalogIndeksów=$set/INDEKSY\\" \
    "KatalogLokalny=$set/TEMP\\" "Stanowisko=DEMO" | iconv -f UTF-8 -t CP1250 >"$set/program/Solvshell.ini"
  printf 'ADMIN\nadmin123\n' | "$setup" "$set/program" >/dev/null
  printf 'anna123\nmarek123\newa12345\n' | "$builder" --years "$years" "$set/program" >/dev/null
  "$builder" --check "$set/program"
  "$sound" "$set/program"
  "$python" "$here/numbers_check.py" "$set/DANE"
  [ "$years" = 0 ] || "$python" "$here/days_check.py" "$set/DANE"
done
