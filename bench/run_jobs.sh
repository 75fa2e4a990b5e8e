#!/bin/bash
# The production run on jobs written down as text (bench/run_job.cpp: a
# folder holding job.txt and its data), with one worker and with many, whole
# process against whole process. First each job runs once at both counts
# and the two outputs must be the same byte for byte; then PAIRS pairs, one
# worker and many in turn (the machine's load comes and goes alike for
# both): the medians, and how many times as fast the many are.
#
#   bash bench/run_jobs.sh JOB_FOLDER[:RECORDS] ... [-- build folder]
#   WORKERS=15 PAIRS=5
#
# RECORDS repeats the job's records to that many.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=()
build=$repo/build
while (($#)); do
    if [ "$1" = "--" ]; then build=$2; shift 2; continue; fi
    jobs+=("$1")
    shift
done
workers=${WORKERS:-15}
pairs=${PAIRS:-5}
bin=$build/bench/run_job
[ -x "$bin" ] || { echo "build run_job in $build first" >&2; exit 1; }
((${#jobs[@]})) || { echo "no job folder given" >&2; exit 1; }

dir=$(mktemp -d /tmp/run_jobs.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# run JOB RECORDS WORKERS OUT: the run's wall time in seconds, whole process.
run() {
    local job=$1 records=$2 w=$3 out=$4 start end
    local extra=()
    [ -n "$records" ] && extra=(--records="$records")
    start=$(date +%s.%N)
    "$bin" --job="$job" --workers="$w" --out="$out" "${extra[@]}" >"$dir/last.txt"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-28s %10s %10s %9s  %s\n' job "1 worker" "$workers" "speed-up" "cards drawn ahead / missed at $workers"
for spec in "${jobs[@]}"; do
    job=${spec%%:*}
    records=""
    [ "$spec" != "$job" ] && records=${spec#*:}
    name=$(basename "$job")${records:+:$records}
    run "$job" "$records" 1 "$dir/one.pdf" >/dev/null
    run "$job" "$records" "$workers" "$dir/many.pdf" >/dev/null
    ahead=$(sed -n 's/.*drawn ahead \([0-9]*\), forecasts missed \([0-9]*\).*/\1 \/ \2/p' "$dir/last.txt")
    cmp -s "$dir/one.pdf" "$dir/many.pdf" || { echo "$name: the outputs at 1 and $workers workers differ" >&2; exit 1; }
    : >"$dir/t1"
    : >"$dir/tn"
    for ((p = 0; p < pairs; p++)); do
        run "$job" "$records" 1 "$dir/one.pdf" >>"$dir/t1"
        run "$job" "$records" "$workers" "$dir/many.pdf" >>"$dir/tn"
    done
    t1=$(median <"$dir/t1")
    tn=$(median <"$dir/tn")
    printf '%-28s %9.3fs %9.3fs %8.2fx  %s\n' "$name" "$t1" "$tn" "$(awk -v a="$t1" -v b="$tn" 'BEGIN { print a / b }')" "$ahead"
done
