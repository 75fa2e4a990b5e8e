#!/bin/bash
# Every tool a print shop runs on a form, timed on forms of many widgets and
# of deep fields, each as one that asks readers to build its fields'
# appearances and as one that stores them (tool_steps --make-form): one
# process a step, its wall time and peak memory by /usr/bin/time -v. What
# each output holds (tool_steps --describe) is compared with the
# reference's before the figures are given: a differing output is marked
# "differs" and described below the table.
#
#   bash bench/form_tools.sh [build folder]
#   REFERENCE=build folder of an earlier commit (the same tool_steps)
#   FORMS="w50k w100k d1000 d1000w d20k u30" STEPS="reverse select ..." TIMEOUT=300
#
# A form: wN (one field of N thousand widgets on one page), dD (a field D
# levels deep with two widgets on two pages), dDw (the same with 2000), uF
# (F small multi-line fields of fitted values of 10,000 characters no face
# holds).
set -uo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
bin=$build/bench/tool_steps
[ -x "$bin" ] || { echo "build tool_steps in $build first" >&2; exit 1; }
ref=${REFERENCE:+$REFERENCE/bench/tool_steps}
[ -z "$ref" ] || [ -x "$ref" ] || { echo "no tool_steps in $REFERENCE" >&2; exit 1; }
forms=${FORMS:-w50k w100k d1000 d1000w d20k u30}
steps=${STEPS:-reverse select delete split split-p colour combine interleave insert replace each-last each-last-3 blanks \
place nup single-copy join-side join-pages place-on run run-pdf}
limit=${TIMEOUT:-300}

dir=$(mktemp -d /tmp/form_tools.XXXXXX)
trap 'rm -rf "$dir"' EXIT

count() { local n=$1; [ "${n%k}" != "$n" ] && n=$((${n%k} * 1000)); echo "$n"; }  # 50k: 50000
make_form() {  # NAME ASKS FILE
    local name=$1
    case $name in
    w*) "$bin" --make-form widgets "$(count "${name#w}")" "$2" "$3" ;;
    d*w) local d=${name#d}; "$bin" --make-form deep "$(count "${d%w}")" 2000 "$2" "$3" ;;
    d*) "$bin" --make-form deep "$(count "${name#d}")" 2 "$2" "$3" ;;
    u*) "$bin" --make-form unheld "${name#u}" 10000 "$2" "$3" ;;
    esac
}

# step BIN STEP INPUT: "seconds MB" of one process, its outputs described
# in $dir/described.
step() {
    local run=$dir/run
    rm -rf "$run" && mkdir -p "$run"
    timeout "$limit" /usr/bin/time -v "$1" "$2" "$3" "$run" >"$run.out" 2>"$run.time"
    local rc=$?
    local wall rss
    wall=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$run.time" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$run.time")
    if [ $rc -eq 124 ] || [ -z "$wall" ]; then echo ">$limit -"; : >"$dir/described"; return; fi
    grep -q " ok " "$run.out" || wall="refused"
    find "$run" -name '*.pdf' ! -name "$(basename "$3")" ! -name 'blank page.pdf' -print0 | sort -z |
        xargs -0 -r "$bin" --describe | sed 's/, [0-9]* objects$//' >"$dir/described"
    echo "$wall $((rss / 1024))"
}

printf '%-12s %-12s %18s %18s %18s %18s\n' form step "asks" "stored" "${ref:+ref asks}" "${ref:+ref stored}"
notes=$dir/notes
: >"$notes"
for form in $forms; do
    for asks in asks stored; do make_form "$form" $asks "$dir/$form-$asks.pdf" || exit 1; done
    for s in $steps; do
        line=$(printf '%-12s %-12s' "$form" "$s")
        for b in "$bin" ${ref:+"$ref"}; do
            for asks in asks stored; do
                read -r wall mb < <(step "$b" "$s" "$dir/$form-$asks.pdf")
                cell="$wall s $mb MB"
                if [ "$b" = "$bin" ]; then
                    cp "$dir/described" "$dir/new-$asks"
                elif ! cmp -s "$dir/described" "$dir/new-$asks"; then
                    cell="$cell differs"
                    { echo "$form $s $asks: this build"; cat "$dir/new-$asks"; echo "reference"; cat "$dir/described"; } >>"$notes"
                fi
                line+=$(printf ' %18s' "$cell")
            done
        done
        echo "$line"
    done
done
[ -s "$notes" ] && { echo; cat "$notes"; }
exit 0
