#!/usr/bin/env bash
# System calls per operation of the shared-mode workload (workload.h), counted by
# strace -c: each operation kind runs OPS times and not at all on a fresh copy of one
# table of RECORDS records; the difference over OPS is its cost.
# Usage: bench/engine/syscalls.sh [PROBE] [RECORDS] [OPS]
#   PROBE defaults to build/release/bench/engine_syscall_probe.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
probe="${1:-$here/build/release/bench/engine_syscall_probe}"
records="${2:-100000}"
ops="${3:-10000}"
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/base"
"$probe" "$work/base" build "$records"

# Calls of one run: the total, and per call name in "name calls" lines.
count() {
    local what="$1" n="$2" out="$3"
    rm -rf "$work/run" && cp -r "$work/base" "$work/run"
    strace -f -c -o "$out" "$probe" "$work/run" "$what" "$n"
}

calls() { awk '$NF != "total" && $NF != "syscall" && $4 ~ /^[0-9]+$/ { print $NF, $4 }' "$1" | sort; }

for what in seek skip append; do
    count "$what" 0 "$work/zero.txt"
    count "$what" "$ops" "$work/many.txt"
    join -a1 -a2 -e0 -o 0,1.2,2.2 <(calls "$work/many.txt") <(calls "$work/zero.txt") \
        | awk -v ops="$ops" -v what="$what" '
            { d = $2 - $3; if (d != 0) { each = each sprintf(" %s %.2f", $1, d / ops); total += d } }
            END { printf "%-7s %6.2f syscalls per operation:%s\n", what, total / ops, each }'
done
