#!/bin/bash
# The production run on jobs of every shape (bench/run_shapes.cpp: 2-up,
# page per card, 1-up with and without a header row, 1-up under a header
# row that moves the counter, front and back, a conditional last row in a
# font of its own, fonts chosen per record, a file per card, 1-up with lines
# of Latin and Arabic names) and the 10-up
# job of bench/run_bench.cpp, 1-up under a header row that draws random
# numbers in random colours (alone, and with the counter over cards whose
# fonts the record chooses), 1-up cards that draw a random number in random
# colours (the cards drawn ahead are drawn again a card in three), 3-up
# cards that draw random characters under an If their record decides, 2 x 2
# over a front and a back template page under a header row under an If
# (page numbers moved and random colours by the sheet's first record, a row
# skipping page numbers by the record), 1-up under a header row drawing a
# random number in black text or in a QR Code, 3-up under a header row
# drawing in random colours under an If on the record, 1up under a header
# row whose If reads a constant holding a counter step, a page a card in
# files of seven under a header row drawing in random colours, whole
# process against whole process, beside the builds of earlier commits:
#   REFERENCE="<tree> ..."   source trees of earlier commits, each with its
#                            build in <tree>/build (run_bench built there).
#                            run_shapes.cpp is built against each tree's
#                            headers and libraries in a folder of its own
#                            under /tmp (the tree is not touched); the
#                            10-up job is the tree's own run_bench.
#   ONE_WORKER=1             this build with one worker too (the run's
#                            thread alone), as a column of its own
#   WORKERS=N                every build (but those columns) with N workers
#                            (else one a core)
#   REFERENCE_ONE_WORKER=1   each reference with one worker too, as columns
#                            of their own after the references
# First every build runs every job once and its output is checked: qpdf
# --check, the page count, the first record's texts (pdftotext), and the
# output the same byte for byte as the first reference's (or apart from
# its /ID alone, which is said); the split job's every file. Then ROUNDS
# rounds, in each every job through every build in turn (the machine's
# load comes and goes alike for all): the medians, and for each job how
# many times as fast as each reference this build is. With two references
# or more the last is the oldest: each job's speed-up over it beside the
# 2-up job's.
#
#   bash bench/run_shapes.sh [build folder]
#   REFERENCE="/work/ref/main /work/ref/old"  ROUNDS=5  RECORDS=6300
#   SPLIT_RECORDS=630 (the split jobs' records: a file each, or seven to a file)
#   RANDOM_RECORDS=12000 (the records of the header-random jobs)
#   SHAPES="2up page 1up 1up-header 1up-counter front-back cond-font fonts split
#           header-random header-random-fonts card-random record-draws header-if
#           header-draw header-draw-qr 1up-mixed 1up-scripts 1up-scripts-latin
#           header-random-if header-if-token split-header 10up"
#   DIFFERENT="1up-mixed" (jobs whose output the references may draw otherwise:
#           they shape a line of two scripts whole; said, not failed)
# With both 1up and 1up-mixed among the jobs, the mixed job's speed beside
# the Latin one's is given too (this build, the median of the rounds), and
# so is 1up-scripts' beside 1up-scripts-latin's, for every build.
#   SCRIPT_RECORDS=10000 (the records of the 1up-scripts jobs)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
records=${RECORDS:-6300}
rounds=${ROUNDS:-5}
split_records=${SPLIT_RECORDS:-630}
random_records=${RANDOM_RECORDS:-12000}
script_records=${SCRIPT_RECORDS:-10000}
shapes=${SHAPES:-2up page 1up 1up-header 1up-counter front-back cond-font fonts split header-random header-random-fonts card-random record-draws header-if header-draw header-draw-qr 1up-mixed 1up-scripts 1up-scripts-latin header-random-if header-if-token split-header 10up}
different=${DIFFERENT:-1up-mixed}
for tool in qpdf pdftotext pdfinfo ninja; do
    command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 1; }
done
[ -x "$build/bench/run_shapes" ] && [ -x "$build/bench/run_bench" ] ||
    { echo "build run_shapes and run_bench in $build first" >&2; exit 1; }

dir=$(mktemp -d /tmp/run_shapes.XXXXXX)
trap 'rm -rf "$dir"' EXIT

# run_shapes.cpp against each reference tree.
. "$repo/bench/against_reference.sh"

names=(this)
shapes_bin=("$build/bench/run_shapes")
bench_bin=("$build/bench/run_bench")
all_workers=${WORKERS:+--workers=$WORKERS}
workers=("$all_workers")
if [ -n "${ONE_WORKER:-}" ]; then
    names+=(1-worker)
    shapes_bin+=("$build/bench/run_shapes")
    bench_bin+=("$build/bench/run_bench")
    workers+=(--workers=1)
fi
first_ref=${#names[@]}
i=0
for tree in ${REFERENCE:-}; do
    i=$((i + 1))
    [ -x "$tree/build/bench/run_bench" ] || { echo "no run_bench built in $tree/build" >&2; exit 1; }
    build_against "$tree" "$repo/bench/run_shapes.cpp" "$dir/ref$i" run_shapes
    names+=("$(basename "$tree")")
    shapes_bin+=("$dir/ref$i/run_shapes")
    bench_bin+=("$tree/build/bench/run_bench")
    workers+=("$all_workers")
done
if [ -n "${REFERENCE_ONE_WORKER:-}" ]; then
    for ((b = first_ref, n = ${#names[@]}; b < n; ++b)); do
        names+=("${names[$b]}-1w")
        shapes_bin+=("${shapes_bin[$b]}")
        bench_bin+=("${bench_bin[$b]}")
        workers+=(--workers=1)
    done
fi
builds=${#names[@]}

records_of() {
    case $1 in
        split | split-header) echo "$split_records" ;;
        header-random-if) echo "$records" ;;
        header-random*) echo "$random_records" ;;
        1up-scripts*) echo "$script_records" ;;
        *) echo "$records" ;;
    esac
}

# One job through build b, its output kept at $3 (a split's n-th file at
# $3.n); prints the seconds.
run_job() {
    local b=$1 shape=$2 out=$3 t0 t1
    t0=$(date +%s%N)
    if [ "$shape" = 10up ]; then
        "${bench_bin[$b]}" --records="$records" --out="$out" --no-check ${workers[$b]} >"$dir/job.log" 2>&1
    else
        "${shapes_bin[$b]}" --shape="$shape" --records="$(records_of "$shape")" --out="$out" ${workers[$b]} \
            >"$dir/job.log" 2>&1
    fi || { cat "$dir/job.log" >&2; echo "${names[$b]} $shape failed" >&2; exit 1; }
    t1=$(date +%s%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}

pages_of() {
    case $1 in
        2up | cond-font | fonts) echo $(((records + 1) / 2)) ;;
        record-draws) echo $(((records + 2) / 3)) ;;
        split-header) echo 7 ;;
        header-if) echo $(((records + 3) / 4)) ;;
        front-back) echo $((2 * records)) ;;
        10up) echo $(((records + 9) / 10)) ;;
        split) echo 1 ;;
        header-random-if) echo $(((records + 2) / 3)) ;;
        header-random*) echo "$random_records" ;;
        1up-scripts*) echo "$script_records" ;;
        *) echo "$records" ;;
    esac
}

# The files of one job's output: the file, and a split's further files.
files_of() {
    if [ "$1" = split ] || [ "$1" = split-header ]; then
        local files=$split_records
        [ "$1" = split ] || files=$(((split_records + 6) / 7))
        echo "$2"
        for ((n = 2; n <= files; ++n)); do echo "$2.$n"; done
    else
        echo "$2"
    fi
}
no_id() { sed '/^\/ID\|\/ID \[/d' "$1" | tr -d '\n' | sed 's#/ID *\[<[0-9a-fA-F]*> *<[0-9a-fA-F]*>\]##g'; }

fail=0
echo "checks (every build, every job, once):"
for shape in $shapes; do
    for ((b = 0; b < builds; ++b)); do
        out="$dir/$shape.$b.pdf"
        run_job "$b" "$shape" "$out" >/dev/null
        problem=""
        mapfile -t outs < <(files_of "$shape" "$out")
        for f in "${outs[0]}" "${outs[-1]}"; do
            [ -f "$f" ] || { problem="$problem; ${f##*/} not written"; continue; }
            qpdf --check "$f" >"$dir/qpdf.log" 2>&1 || problem="$problem; qpdf --check fails on ${f##*/}"
        done
        pages=$(pdfinfo "$out" | sed -n 's/^Pages: *//p')
        [ "$pages" = "$(pages_of "$shape")" ] || problem="$problem; $pages pages, not $(pages_of "$shape")"
        first=$(pdftotext -f 1 -l 1 "$out" - 2>/dev/null)
        marker="Anna0 Miller"
        [[ $shape == 1up-scripts* ]] && marker="1 High Street"
        grep -q "$marker" <<<"$first" || problem="$problem; no \"$marker\" on page 1"
        same=""
        if [ "$b" -ge 1 ]; then
            exact=0 apart=0 other=0
            for f in "${outs[@]}"; do
                f0=$dir/$shape.0.pdf${f#"$out"}
                if cmp -s "$f0" "$f"; then
                    exact=$((exact + 1))
                elif cmp -s <(no_id "$f0") <(no_id "$f"); then
                    apart=$((apart + 1))
                else
                    other=$((other + 1))
                fi
            done
            of=""
            [ "${#outs[@]}" -eq 1 ] || of=" (of ${#outs[@]} files: $exact the same, $apart apart from /ID, $other not)"
            if [ "$other" -eq 0 ] && [ "$apart" -eq 0 ]; then
                same="the same byte for byte as ${names[0]}'s$of"
            elif [ "$other" -eq 0 ]; then
                same="the same as ${names[0]}'s apart from /ID$of"
            else
                same="NOT the same as ${names[0]}'s$of"
                # This build at one worker writes the same files, and so
                # does the first reference (but for its own 10-up program
                # and the jobs it draws otherwise).
                if [ "$b" -ge "$first_ref" ] && [[ " $different " == *" $shape "* ]]; then
                    same="$same (drawn otherwise there)"
                elif [ "$b" -lt "$first_ref" ] || { [ "$b" -eq "$first_ref" ] && [ "$shape" != 10up ]; }; then
                    fail=1
                fi
            fi
        fi
        if [ -n "$problem" ]; then
            echo "  $shape, ${names[$b]}: ${problem#; }" >&2
            fail=1
        else
            echo "  $shape, ${names[$b]}: sound, $pages pages${same:+, $same}"
        fi
        [ "$b" -eq 0 ] || rm -f "${outs[@]}"
    done
    mapfile -t outs < <(files_of "$shape" "$dir/$shape.0.pdf")
    rm -f "${outs[@]}"
done

declare -A times
for ((round = 1; round <= rounds; ++round)); do
    for shape in $shapes; do
        for ((b = 0; b < builds; ++b)); do
            times[$shape.$b]="${times[$shape.$b]:-} $(run_job "$b" "$shape" "$dir/timed.pdf")"
        done
    done
done
rm -f "$dir"/timed.pdf*

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The ratios of two lists of times, round by round.
ratios() { awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, " "); split(b, y, " "); for (i = 1; i <= n; ++i) printf "%.4f ", x[i] / y[i] }'; }
echo
echo "whole process, $records records (split: $split_records, a file each; header-random: $random_records; 1up-scripts: $script_records),"
echo "$rounds rounds: the median time of each build (seconds), and the median of the rounds' ratios (how"
echo "many times as fast this build is as each reference):"
header=$(printf "%-20s" job)
for ((b = 0; b < builds; ++b)); do header="$header $(printf "%10s" "${names[$b]}")"; done
for ((b = 1; b < builds; ++b)); do header="$header $(printf "%12s" "vs ${names[$b]}")"; done
old=$((builds - 1))
[ "$builds" -ge 3 ] && header="$header   vs ${names[$old]} beside the 2up job's"
echo "$header"
declare -A med speed
for shape in $shapes; do
    for ((b = 0; b < builds; ++b)); do med[$shape.$b]=$(echo "${times[$shape.$b]}" | median); done
    for ((b = 1; b < builds; ++b)); do speed[$shape.$b]=$(ratios "${times[$shape.$b]}" "${times[$shape.0]}" | median); done
done
for shape in $shapes; do
    line=$(printf "%-20s" "$shape")
    for ((b = 0; b < builds; ++b)); do line="$line $(printf "%10.3f" "${med[$shape.$b]}")"; done
    for ((b = 1; b < builds; ++b)); do line="$line $(printf "%11.2fx" "${speed[$shape.$b]}")"; done
    if [ "$builds" -ge 3 ] && [ -n "${speed[2up.$old]:-}" ]; then
        line="$line $(awk -v g="${speed[$shape.$old]}" -v g2="${speed[2up.$old]}" \
            'BEGIN { printf "   %.2fx / %.2fx = %.2f", g, g2, g / g2; if (g2 != 1) printf " (gains beyond 1: %.2f)", (g - 1) / (g2 - 1) }')"
    fi
    echo "$line"
done
if [[ " $shapes " == *" 1up "* ]] && [[ " $shapes " == *" 1up-mixed "* ]]; then
    echo "1up-mixed beside 1up, ${names[0]}: $(ratios "${times[1up.0]}" "${times[1up-mixed.0]}" | median | awk '{ printf "%.2f", $1 }') of its speed"
fi
if [[ " $shapes " == *" 1up-scripts "* ]] && [[ " $shapes " == *" 1up-scripts-latin "* ]]; then
    for ((b = 0; b < builds; ++b)); do
        echo "1up-scripts beside 1up-scripts-latin, ${names[$b]}: $(ratios "${times[1up-scripts-latin.$b]}" "${times[1up-scripts.$b]}" | median | awk '{ printf "%.2f", $1 }') of its speed"
    done
fi
echo "  all times:"
for shape in $shapes; do
    for ((b = 0; b < builds; ++b)); do echo "    $shape ${names[$b]}:${times[$shape.$b]}"; done
done
exit $fail
