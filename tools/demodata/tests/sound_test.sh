#!/usr/bin/env bash
# The demo data set as the builder makes it is sound: the diagnostics program's tests, run on
# a copy of it (demosound), find nothing to correct.
#
#   sound_test.sh <Solvsetup> <demodata> <demosound>
set -euo pipefail
setup="$1" builder="$2" sound="$3"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/program"
printf '%s\r\n' "[Solvanta]" "KatalogDanych=$dir/DANE\\" "KatalogIndeksów=$dir/INDEKSY\\" \
  "KatalogLokalny=$dir/TEMP\\" "Stanowisko=DEMO" | iconv -f UTF-8 -t CP1250 >"$dir/program/Solvshell.ini"
export QT_QPA_PLATFORM=offscreen
printf 'ADMIN\nadmin123\n' | "$setup" "$dir/program" >/dev/null
printf 'anna123\nmarek123\newa12345\n' | "$builder" "$dir/program" >/dev/null
"$sound" "$dir/program"
