#!/bin/bash
# The production run beside the pdf-lib peer on the benchmark job (one-page
# card template, eight text fields with data and functions, a QR code and a
# numbered Code 128 per card, 10-up on SRA3 with cut marks), whole process
# against whole process:
#   - 1,000 and 10,000 records through both: cards/s, peak memory, output
#     size, and how many times faster Kelvory is;
#   - with REFERENCE=<an older build's run_bench>, the same records through
#     that build too, in turn with this one ROUNDS times (the machine's load
#     comes and goes alike for both): the median of each and how many times
#     the cards per second of the older build this one makes (the goals: 2
#     at 1,000 records, 4 at 10,000);
#   - 100,000 and 1,000,000 records through Kelvory alone: peak memory, the
#     one beside the other, and the run's own memory (its peak above what
#     the process held before it: flat as the records grow), and the whole
#     process's peak beside the memory the records hold (the goal: within
#     1.3 times).
# Every output (the older build's too) passes qpdf --check (up to
# QPDF_CHECK_MAX records), and the QR codes and Code 128s of its first and
# last sheet decode to their records and their texts are there
# (run_bench --check: zbarimg, pdftotext).
#
# With REFERENCE=, sheet 1 of 100 records is also rendered (Poppler's
# pdftoppm) from both builds' outputs and the pictures must be the same
# pixel for pixel.
#
#   bash bench/run_vs_pdflib.sh [build folder]
#   PEER=<folder of vdp.js>       the peer (default ../shared/bench-peers/vdp-pdflib, or ../../shared/...)
#   SPEED_RECORDS="1000 10000"    MEMORY_RECORDS="100000 1000000"    QPDF_CHECK_MAX=100000
#   ROUNDS=5                      runs of each build per record count
#
# The peer needs node and npm (Debian's nodejs and npm) for this script
# only, not for the tests. It is copied to a temporary folder and installed
# there with npm ci.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
bench="$build/bench/run_bench"
# The peer beside the checkout, or beside the folder of worktrees.
peer=${PEER:-$repo/../shared/bench-peers/vdp-pdflib}
[ -n "${PEER:-}" ] || [ -f "$peer/vdp.js" ] || peer=$repo/../../shared/bench-peers/vdp-pdflib
# An empty list (SPEED_RECORDS= or MEMORY_RECORDS=) leaves that part out.
speed_records=${SPEED_RECORDS-1000 10000}
memory_records=${MEMORY_RECORDS-100000 1000000}
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
[ -f "$peer/vdp.js" ] || { echo "no peer at $peer (set PEER)" >&2; exit 1; }
for tool in node npm qpdf zbarimg pdftoppm pdftotext; do
    command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 1; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$peer/." "$dir/peer"
(cd "$dir/peer" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

fail=0
# Runs a command under /usr/bin/time; sets secs and kb.
timed() {
    local name=$1
    shift
    /usr/bin/time -o "$dir/$name.time" -f "%e %M" "$@" >"$dir/$name.log" 2>&1 ||
        { cat "$dir/$name.log" >&2; echo "$name failed" >&2; exit 1; }
    read -r secs kb <"$dir/$name.time"
}
# run_bench starts its peak over at the run (to see the run's own apart
# from reading the data file): the whole process's peak is in its log.
process_peak_mb() { sed -n 's/.*process peak \([0-9.]*\) MB.*/\1/p' "$dir/kelvory.log"; }
run_peak_mb() { sed -n 's/^peak RSS \([0-9.]*\) MB.*/\1/p' "$dir/kelvory.log"; }
size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 1e6 }'; }
# qpdf --check and the decoding of sheet 1. qpdf --check tokenizes every
# content stream (about 12 ms a sheet of ten cards, some 20 minutes at
# 1,000,000 records): outputs of more than QPDF_CHECK_MAX records (100,000
# unless told) are only decoded.
check_output() {
    local out=$1 n=$2
    if [ "$n" -gt "${QPDF_CHECK_MAX:-100000}" ]; then
        echo "    qpdf --check left out at $n records (QPDF_CHECK_MAX=${QPDF_CHECK_MAX:-100000})"
    elif ! qpdf --check "$out" >"$dir/qpdf.log" 2>&1; then
        echo "  qpdf --check fails on $out:" >&2
        tail -5 "$dir/qpdf.log" >&2
        fail=1
    fi
    if ! "$bench" --check="$out" --records="$n" >"$dir/decode.log" 2>&1; then
        cat "$dir/decode.log" >&2
        fail=1
    fi
}

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rounds=${ROUNDS:-5}
if [ -n "${REFERENCE:-}" ]; then
    [ -x "$REFERENCE" ] || { echo "no reference run_bench at $REFERENCE" >&2; exit 1; }
fi

echo "speed (whole process against whole process):"
for n in $speed_records; do
    k_all="" r_all=""
    for ((round = 1; round <= rounds; ++round)); do
        timed kelvory "$bench" --records="$n" --out="$dir/kelvory.pdf" --no-check
        k_all="$k_all $secs" k_kb=$kb
        if [ -n "${REFERENCE:-}" ]; then
            timed reference "$REFERENCE" --records="$n" --out="$dir/reference.pdf" --no-check
            r_all="$r_all $secs"
        fi
    done
    k_secs=$(echo "$k_all" | median)
    timed peer node "$dir/peer/vdp.js" "$n" "$dir/peer.pdf"
    p_secs=$secs p_kb=$kb
    awk -v n="$n" -v ks="$k_secs" -v kk="$(process_peak_mb)" -v km="$(size_mb "$dir/kelvory.pdf")" \
        -v ps="$p_secs" -v pk="$p_kb" -v pm="$(size_mb "$dir/peer.pdf")" -v all="$k_all" 'BEGIN {
        printf "  %d records: kelvory %.3f s (median of%s), %.0f cards/s, peak %.1f MB, output %s MB\n", n, ks, all, n / ks, kk, km
        printf "  %d records: pdf-lib %.2f s, %.0f cards/s, peak %.1f MB, output %s MB\n", n, ps, n / ps, pk / 1024, pm
        printf "  %d records: kelvory is %.1f times as fast as pdf-lib\n", n, ps / ks }'
    if [ -n "${REFERENCE:-}" ]; then
        r_secs=$(echo "$r_all" | median)
        awk -v n="$n" -v ks="$k_secs" -v rs="$r_secs" -v all="$r_all" -v goal="$([ "$n" -ge 10000 ] && echo 4 || echo 2)" 'BEGIN {
            printf "  %d records: reference %.3f s (median of%s), %.0f cards/s\n", n, rs, all, n / rs
            printf "  %d records: kelvory makes %.2f times the cards per second of the reference (goal %s)\n", n, rs / ks, goal }'
        check_output "$dir/reference.pdf" "$n"
    fi
    grep -E '^records|^cores|^peak|^the run' "$dir/kelvory.log" | sed 's/^/    run_bench: /'
    check_output "$dir/kelvory.pdf" "$n"
    rm -f "$dir/kelvory.pdf" "$dir/peer.pdf" "$dir/reference.pdf"
done

echo "memory (kelvory alone):"
first_kb=""
for n in $memory_records; do
    timed kelvory "$bench" --records="$n" --out="$dir/kelvory.pdf" --no-check
    awk -v n="$n" -v s="$secs" -v k="$(process_peak_mb)" -v r="$(run_peak_mb)" -v m="$(size_mb "$dir/kelvory.pdf")" \
        'BEGIN { printf "  %d records: %.1f s, %.0f cards/s, peak %.1f MB (during the run %.1f MB), output %s MB\n", n, s, n / s, k, r, m }'
    grep -E '^records|^cores|^peak|^the run' "$dir/kelvory.log" | sed 's/^/    run_bench: /'
    sed -n "s/.*the records hold \([0-9.]*\) MB, the process peak is \([0-9.]*\) times that.*/  $n records: the records hold \1 MB; the process peak is \2 times that (goal: within 1.3)/p" \
        "$dir/kelvory.log"
    check_output "$dir/kelvory.pdf" "$n"
    rm -f "$dir/kelvory.pdf"
    own=$(sed -n "s/^the run's own memory \([0-9.]*\) MB.*/\1/p" "$dir/kelvory.log")
    if [ -z "$first_kb" ]; then
        first_kb=$(process_peak_mb) first_run=$(run_peak_mb) first_own=$own first_n=$n
    else
        awk -v a="$first_kb" -v b="$(process_peak_mb)" -v ra="$first_run" -v rb="$(run_peak_mb)" \
            -v oa="$first_own" -v ob="$own" -v na="$first_n" -v nb="$n" 'BEGIN {
            printf "  peak at %d is %.2f times that at %d; during the run %.2f times;", nb, b / a, na, rb / ra
            printf " the run'"'"'s own memory %.2f times\n", ob / oa }'
    fi
done

if [ -n "${REFERENCE:-}" ]; then
    "$REFERENCE" --records=100 --out="$dir/before.pdf" --no-check >/dev/null
    "$bench" --records=100 --out="$dir/after.pdf" --no-check >/dev/null
    pdftoppm -r 150 -f 1 -l 1 "$dir/before.pdf" "$dir/before"
    pdftoppm -r 150 -f 1 -l 1 "$dir/after.pdf" "$dir/after"
    if cmp -s "$dir"/before-*.ppm "$dir"/after-*.ppm; then
        echo "render: sheet 1 at 150 dpi is the same pixel for pixel as the reference build's"
    else
        echo "render: sheet 1 differs from the reference build's" >&2
        fail=1
    fi
fi
exit $fail
