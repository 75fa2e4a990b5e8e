#!/bin/bash
# The production run on jobs written down as text (bench/run_job.cpp: a
# folder holding job.txt and its data), with one worker and with many, whole
# process against whole process. First each job runs once at both counts
# and the two outputs must be the same byte for byte (every file of a split,
# and the error file); then PAIRS pairs, one worker and many in turn (the
# machine's load comes and goes alike for both): the medians, and how many
# times as fast the many are.
#
#   bash bench/run_jobs.sh JOB_FOLDER[:RECORDS] ... [-- build folder]
#   WORKERS=15 PAIRS=5
#   REFERENCE="<tree>"  the source tree of an earlier commit with its build
#                       in <tree>/build (run_bench built there): run_job.cpp
#                       is built against its headers and libraries in a
#                       folder of its own under /tmp, and each pair times it
#                       with the many workers too, in turn with the others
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

# run_job.cpp against the reference tree.
. "$repo/bench/against_reference.sh"
ref_bin=""
if [ -n "${REFERENCE:-}" ]; then
    [ -x "$REFERENCE/build/bench/run_bench" ] || { echo "no run_bench built in $REFERENCE/build" >&2; exit 1; }
    build_against "$REFERENCE" "$repo/bench/run_job.cpp" "$dir/ref" run_job
    ref_bin=$dir/ref/run_job
fi

# run BINARY JOB RECORDS WORKERS OUT: the run's wall time in seconds, whole
# process.
run() {
    local exe=$1 job=$2 records=$3 w=$4 out=$5 start end
    local extra=()
    [ -n "$records" ] && extra=(--records="$records")
    start=$(date +%s.%N)
    "$exe" --job="$job" --workers="$w" --out="$out" "${extra[@]}" >"$dir/last.txt"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

# same A B: whether the outputs kept at A and B (every file) are the same.
same() {
    local f
    for f in "$1"*; do cmp -s "$f" "$2${f#"$1"}" || return 1; done
    for f in "$2"*; do [ -e "$1${f#"$2"}" ] || return 1; done
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

if [ -n "$ref_bin" ]; then
    printf '%-28s %10s %10s %10s %9s %9s  %s\n' job "1 worker" "$workers" "ref $workers" "speed-up" "vs ref" \
        "cards drawn ahead / missed at $workers"
else
    printf '%-28s %10s %10s %9s  %s\n' job "1 worker" "$workers" "speed-up" "cards drawn ahead / missed at $workers"
fi
for spec in "${jobs[@]}"; do
    job=${spec%%:*}
    records=""
    [ "$spec" != "$job" ] && records=${spec#*:}
    name=$(basename "$job")${records:+:$records}
    rm -f "$dir"/one.pdf* "$dir"/many.pdf* "$dir"/ref.pdf*
    run "$bin" "$job" "$records" 1 "$dir/one.pdf" >/dev/null
    run "$bin" "$job" "$records" "$workers" "$dir/many.pdf" >/dev/null
    ahead=$(sed -n 's/.*drawn ahead \([0-9]*\), forecasts missed \([0-9]*\).*/\1 \/ \2/p' "$dir/last.txt")
    same "$dir/one.pdf" "$dir/many.pdf" || { echo "$name: the outputs at 1 and $workers workers differ" >&2; exit 1; }
    note=""
    if [ -n "$ref_bin" ]; then
        run "$ref_bin" "$job" "$records" "$workers" "$dir/ref.pdf" >/dev/null
        same "$dir/one.pdf" "$dir/ref.pdf" || note="  (the reference's outputs differ)"
    fi
    : >"$dir/t1"
    : >"$dir/tn"
    : >"$dir/tr"
    for ((p = 0; p < pairs; p++)); do
        run "$bin" "$job" "$records" 1 "$dir/one.pdf" >>"$dir/t1"
        run "$bin" "$job" "$records" "$workers" "$dir/many.pdf" >>"$dir/tn"
        [ -z "$ref_bin" ] || run "$ref_bin" "$job" "$records" "$workers" "$dir/ref.pdf" >>"$dir/tr"
    done
    t1=$(median <"$dir/t1")
    tn=$(median <"$dir/tn")
    if [ -n "$ref_bin" ]; then
        tr=$(median <"$dir/tr")
        printf '%-28s %9.3fs %9.3fs %9.3fs %8.2fx %8.2fx  %s%s\n' "$name" "$t1" "$tn" "$tr" "$(ratio "$t1" "$tn")" \
            "$(ratio "$tr" "$tn")" "$ahead" "$note"
    else
        printf '%-28s %9.3fs %9.3fs %8.2fx  %s\n' "$name" "$t1" "$tn" "$(ratio "$t1" "$tn")" "$ahead"
    fi
done
