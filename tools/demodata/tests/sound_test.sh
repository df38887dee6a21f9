#!/usr/bin/env bash
# The data sets the builder makes are sound: the demo and a year of a company of the demo's
# size. The diagnostics program's tests, run on a copy of each (demosound), find nothing to
# correct, and every numbering gives each period's documents 1, 2, 3, ... (numbers_check.py:
# the year's numbers the builder gave, the two months' the engine's numbering).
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
  "$sound" "$set/program"
  "$python" "$here/numbers_check.py" "$set/DANE"
done
