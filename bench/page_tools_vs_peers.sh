#!/bin/bash
# The page tools, the PDF information and the two impositions beside the
# fastest correct peers on the same jobs, whole process against whole
# process, in one call. The input is A6 cards ("Card i" on page i, made by
# impose_bench --make-input):
#   - single copy and N-up (step and repeat), 3 x 3 on a 320 x 450 mm sheet,
#     one side, no marks, against podofoimpose at 1,000 and 10,000 pages
#     (podofoimpose drops the fonts of pages that share one /Resources, as
#     Kelvory's cards do: it gets the cards rewritten by pdftocairo -pdf);
#   - at 10,000 pages against qpdf: combine 10 x 1,000, interleave 2 x 5,000,
#     reverse, even pages, split into files of 30; and the PDF information
#     (every page's boxes) against pdfinfo -box.
# Every output, ours and the peers', is checked: its page count, the labels
# of its first, second and last pages (the cards on them, for a sheet) and
# qpdf --check. Each job prints both times, the ratio and both peaks.
#
# With REFERENCE=<the build folder of an earlier commit>, the same jobs run
# through its binaries as well (the page tools through its bench_pdf_tools,
# the impositions through its impose_bench and single_copy_bench on their own
# job, 8-up with marks, which its binaries know), each with the ratio, and a
# sample of pages of every output is rendered at 150 dpi from both builds and
# must be the same pixel for pixel.
#
#   bash bench/page_tools_vs_peers.sh [build folder]
#   REPEAT=3   runs of each job (the median counts)
#   IMPOSE_PAGES="1000 10000"   the sizes of the imposition jobs
#
# The peers come from Debian's qpdf, poppler-utils and libpodofo-utils; the
# script installs what is missing (apt-get), for itself only: the tests need
# none of them beyond qpdf and Poppler.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
repeat=${REPEAT:-3}
impose_pages=${IMPOSE_PAGES:-1000 10000}
ref=${REFERENCE:-}
for b in bench_pdf_tools impose_bench single_copy_bench; do
    [ -x "$build/bench/$b" ] || { echo "build $build/bench/$b first" >&2; exit 1; }
    if [ -n "$ref" ] && [ ! -x "$ref/bench/$b" ]; then echo "no $ref/bench/$b" >&2; exit 1; fi
done

missing=()
command -v qpdf >/dev/null || missing+=(qpdf)
for t in pdfinfo pdftotext pdftocairo pdftoppm; do command -v $t >/dev/null || { missing+=(poppler-utils); break; }; done
command -v podofoimpose >/dev/null || missing+=(libpodofo-utils)
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y "${missing[@]}" >/dev/null
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QT_QPA_PLATFORM=offscreen
fail=0

# ---- Timing ----------------------------------------------------------------------

# Runs a command `repeat` times (`runs` times when set: once for a peer that
# takes minutes), each after `prepare`, which clears the outputs; sets secs
# (the median) and mb (the largest peak). qpdf's exit status 3 (warnings)
# counts as success.
prepare() { :; }
timed() {
    local name=$1 runs=() kb=0 i s k rc
    shift
    for ((i = 0; i < ${runs_of:-$repeat}; i++)); do
        prepare
        set +e
        /usr/bin/time -o "$dir/time" -f "%e %M" "$@" >"$dir/$name.log" 2>&1
        rc=$?
        set -e
        if [ $rc -ne 0 ] && [ $rc -ne 3 ]; then
            echo "  $name failed (exit $rc):" >&2
            tail -5 "$dir/$name.log" >&2
            fail=1
        fi
        read -r s k <"$dir/time"
        runs+=("$s")
        [ "$k" -gt "$kb" ] && kb=$k
    done
    secs=$(printf '%s\n' "${runs[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    mb=$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')
}

# One line of the table: job, our time and peak, the peer's, the ratio in
# the sense the goal states ("faster": peer / ours; else ours / peer).
row() {  # job peer ours_s ours_mb peer_s peer_mb sense goal
    awk -v j="$1" -v p="$2" -v a="$3" -v am="$4" -v b="$5" -v bm="$6" -v sense="$7" -v goal="$8" 'BEGIN {
        if (sense == "faster") { r = b / a; how = sprintf("%.2f times as fast as %s", r, p); ok = r >= goal }
        else { r = a / b; how = sprintf("%.2f times %s'"'"'s time", r, p); ok = r <= goal }
        printf "  %-38s kelvory %7.2f s %5d MB   %-13s %7.2f s %5d MB   %s (goal %s)%s\n",
            j, a, am, p, b, bm, how, goal, ok ? "" : "  MISSED" }'
}
ref_row() {  # job ours_s ref_s
    awk -v j="$1" -v a="$2" -v b="$3" 'BEGIN {
        printf "  %-38s kelvory %7.2f s   reference %7.2f s   %.2f times the reference'"'"'s time\n", j, a, b, a / b }'
}

# ---- Checks ----------------------------------------------------------------------

# The card labels on a page, in reading order.
labels() { pdftotext -f "$2" -l "$2" "$1" - 2>/dev/null | grep -o 'Card [0-9]*' || true; }
npages() { qpdf --show-npages "$1" 2>/dev/null || echo 0; }
bad() { echo "  CHECK FAILED: $*" >&2; fail=1; }
qcheck() { qpdf --check "$1" >"$dir/check.log" 2>&1 || bad "qpdf --check $1: $(tail -1 "$dir/check.log")"; }

# A PDF of page copies: its page count and the one card on its first, second
# and last pages.
check_pages() {  # file pages first second last
    local f=$1 n
    [ -f "$f" ] || { bad "no output $f"; return; }
    n=$(npages "$f")
    [ "$n" -eq "$2" ] || bad "$f has $n pages, not $2"
    [ "$(labels "$f" 1)" = "Card $3" ] || bad "$f page 1 is not Card $3"
    [ "$(labels "$f" 2)" = "Card $4" ] || bad "$f page 2 is not Card $4"
    [ "$(labels "$f" "$n")" = "Card $5" ] || bad "$f page $n is not Card $5"
    qcheck "$f"
}
# An imposed PDF: its sheet count and a card on its first, second and last
# sheets.
check_sheets() {  # file sheets first second last
    local f=$1 n
    [ -f "$f" ] || { bad "no output $f"; return; }
    n=$(npages "$f")
    [ "$n" -eq "$2" ] || bad "$f has $n sheets, not $2"
    labels "$f" 1 | grep -qx "Card $3" || bad "$f sheet 1 lacks Card $3"
    labels "$f" 2 | grep -qx "Card $4" || bad "$f sheet 2 lacks Card $4"
    labels "$f" "$n" | grep -qx "Card $5" || bad "$f sheet $n lacks Card $5"
    qcheck "$f"
}
# The files of a split into files of 30 of the 10,000 cards.
check_split() {  # folder
    local d=$1 files total=0 f
    mapfile -t files < <(find "$d" -name '*.pdf' | sort -V)
    [ ${#files[@]} -eq 334 ] || bad "$d holds ${#files[@]} files, not 334"
    [ ${#files[@]} -gt 0 ] || return
    for f in "${files[@]}"; do
        total=$((total + $(npages "$f")))
        qcheck "$f"
    done
    [ "$total" -eq 10000 ] || bad "$d holds $total pages, not 10000"
    f=${files[0]}
    [ "$(labels "$f" 1)" = "Card 1" ] && [ "$(labels "$f" 2)" = "Card 2" ] || bad "$f does not begin with Cards 1 and 2"
    f=${files[-1]}
    [ "$(labels "$f" "$(npages "$f")")" = "Card 10000" ] || bad "$f does not end with Card 10000"
}
# Pages of two outputs rendered at 150 dpi must be the same.
same_renders() {  # ours reference pages...
    local a=$1 b=$2 p
    shift 2
    for p in "$@"; do
        pdftoppm -r 150 -f "$p" -l "$p" "$a" "$dir/ra" && pdftoppm -r 150 -f "$p" -l "$p" "$b" "$dir/rb"
        cmp -s "$dir"/ra-*.ppm "$dir"/rb-*.ppm || bad "page $p of $a renders otherwise than the reference's"
        rm -f "$dir"/ra-*.ppm "$dir"/rb-*.ppm
    done
}

# ---- Inputs ----------------------------------------------------------------------

cards() {  # pages file [first card]
    "$build/bench/impose_bench" --make-input "$1" "$2" 0 "${3:-1}" >/dev/null 2>&1 || { echo "cannot write $2" >&2; exit 1; }
}
# The page tools' fixtures under the names bench_pdf_tools gives them.
fx="$dir/tools"
mkdir -p "$fx"
echo "making the inputs"
cards 10000 "$fx/book-10000.pdf"
for i in 0 1 2 3 4 5 6 7 8 9; do cards 1000 "$fx/part$i-1000.pdf" $((i * 1000 + 1)); done
cards 5000 "$fx/odd-5000.pdf" 1
cards 5000 "$fx/even-5000.pdf" 5001

# ---- The page tools and the information -----------------------------------------

echo "page tools at 10,000 pages, against qpdf (goal: at most qpdf's time):"
theirs="$dir/theirs"
# name | our case in bench_pdf_tools | our output | qpdf's arguments (OUT: its output) | check
tool_case() {
    local name=$1 case=$2 ours=$3 check=$4
    shift 4
    prepare() { rm -rf "$ours" "$theirs"; mkdir -p "$theirs"; }
    timed ours "$build/bench/bench_pdf_tools" --run "$case" "$fx"
    local a=$secs am=$mb
    $check "$ours"
    local keep="$dir/ours-$name"
    rm -rf "$keep"
    mv "$ours" "$keep"
    timed qpdf "$@"
    row "$name" qpdf "$a" "$am" "$secs" "$mb" "at most" 1
    if [ "$check" = check_split ]; then check_split "$theirs"; else $check "$theirs/out.pdf"; fi
    if [ -n "$ref" ]; then
        timed reference "$ref/bench/bench_pdf_tools" --run "$case" "$fx"
        ref_row "$name" "$a" "$secs"
        if [ "$check" = check_split ]; then
            same_renders "$keep/book-10000_1-30.pdf" "$ours/book-10000_1-30.pdf" 1 30
        else
            same_renders "$keep" "$ours" 1 2 "$(npages "$keep")"
        fi
    fi
    prepare
    rm -rf "$keep"
}
q=(qpdf --object-streams=generate)
c_combine() { check_pages "$1" 10000 1 2 10000; }
c_interleave() { check_pages "$1" 10000 1 5001 10000; }
c_reverse() { check_pages "$1" 10000 10000 9999 1; }
c_even() { check_pages "$1" 5000 2 4 10000; }
parts=()
for i in 0 1 2 3 4 5 6 7 8 9; do parts+=("$fx/part$i-1000.pdf"); done
tool_case "combine 10 x 1,000" "combine: 10,000 pages concatenated from 10 files" "$fx/part0-1000_Combined.pdf" \
    c_combine "${q[@]}" --empty --pages "${parts[@]}" -- "$theirs/out.pdf"
tool_case "interleave 2 x 5,000" "combine: two 5,000-page files interleaved" "$fx/odd-5000_Combined.pdf" \
    c_interleave "${q[@]}" --empty --collate --pages "$fx/odd-5000.pdf" "$fx/even-5000.pdf" -- "$theirs/out.pdf"
tool_case "reverse" "page: 10,000 pages reversed" "$fx/book-10000_Reverse.pdf" \
    c_reverse "${q[@]}" --empty --pages "$fx/book-10000.pdf" z-1 -- "$theirs/out.pdf"
tool_case "even pages" "page: the even pages of 10,000" "$fx/book-10000_Even.pdf" \
    c_even "${q[@]}" --empty --pages "$fx/book-10000.pdf" 1-z:even -- "$theirs/out.pdf"
tool_case "split into files of 30" "page: 10,000 pages split into files of 30" "$fx/Pages from book-10000" \
    check_split "${q[@]}" --split-pages=30 "$fx/book-10000.pdf" "$theirs/part.pdf"

echo "PDF information at 10,000 pages, against pdfinfo -box (goal: at most 1.2 times its time):"
prepare() { :; }
timed ours "$build/bench/bench_pdf_tools" --run "info: a 10,000-page PDF analysed" "$fx"
a=$secs am=$mb
timed pdfinfo pdfinfo -box -f 1 -l 10000 "$fx/book-10000.pdf"
grep -q '^Pages: *10000$' "$dir/pdfinfo.log" || bad "pdfinfo does not count 10000 pages"
row "information (every page's boxes)" pdfinfo "$a" "$am" "$secs" "$mb" "at most" 1.2
if [ -n "$ref" ]; then
    timed reference "$ref/bench/bench_pdf_tools" --run "info: a 10,000-page PDF analysed" "$fx"
    ref_row "information (every page's boxes)" "$a" "$secs"
fi
rm -rf "$fx"

# ---- The impositions ------------------------------------------------------------

# podofoimpose's plans: the cells of the 3 x 3 grid, centred on the sheet,
# filled row by row from the top as Kelvory fills them.
plan() {  # single|nup pages file
    awk -v mode="$1" -v n="$2" 'BEGIN {
        mm = 72 / 25.4; W = 320 * mm; H = 450 * mm; cw = 105 * mm; ch = 148 * mm
        x0 = (W - 3 * cw) / 2; y0 = (H - 3 * ch) / 2
        printf "$PageWidth=%.4f\n$PageHeight=%.4f\n", W, H
        for (i = 1; i <= n; i++)
            for (k = 0; k < 9; k++) {
                if (mode == "single" && k != (i - 1) % 9) continue
                sheet = mode == "single" ? int((i - 1) / 9) + 1 : i
                printf "%d; %d; 0; %.4f; %.4f;\n", i, sheet, x0 + (k % 3) * cw, y0 + (2 - int(k / 3)) * ch
            }
    }' >"$3"
}

echo "single copy and N-up, 3 x 3 on 320 x 450 mm, against podofoimpose (goal: at least 5 times as fast):"
for n in $impose_pages; do
    d="$dir/impose-$n"
    mkdir -p "$d"
    cards "$n" "$d/cards.pdf"
    pdftocairo -pdf "$d/cards.pdf" "$d/cairo.pdf"
    plan single "$n" "$d/single.plan"
    plan nup "$n" "$d/nup.plan"
    sheets=$(((n + 8) / 9))
    prepare() { rm -f "$d/cards_single.pdf" "$d/podofo.pdf"; }
    timed ours "$build/bench/single_copy_bench" grid "$n" "$d"
    a=$secs am=$mb
    check_sheets "$d/cards_single.pdf" "$sheets" 1 10 "$n"
    # Its time grows with the square of the pages: minutes at 10,000.
    [ "$n" -lt 5000 ] || runs_of=1
    timed podofoimpose podofoimpose "$d/cairo.pdf" "$d/podofo.pdf" "$d/single.plan"
    check_sheets "$d/podofo.pdf" "$sheets" 1 10 "$n"
    row "single copy, $n pages" podofoimpose "$a" "$am" "$secs" "$mb" faster 5
    prepare() { rm -f "$d/cards_ups.pdf" "$d/podofo.pdf"; }
    unset runs_of
    timed ours "$build/bench/impose_bench" --grid "$n" "$d"
    a=$secs am=$mb
    check_sheets "$d/cards_ups.pdf" "$n" 1 2 "$n"
    [ "$n" -lt 5000 ] || runs_of=1
    timed podofoimpose podofoimpose "$d/cairo.pdf" "$d/podofo.pdf" "$d/nup.plan"
    unset runs_of
    check_sheets "$d/podofo.pdf" "$n" 1 2 "$n"
    row "N-up step and repeat, $n pages" podofoimpose "$a" "$am" "$secs" "$mb" faster 5
    if [ -n "$ref" ]; then
        # The benchmarks' own jobs, which both builds know.
        for job in "single_copy_bench stack cards_single.pdf" "impose_bench - cards_ups.pdf"; do
            read -r prog mode out <<<"$job"
            args=("$n" "$d")
            [ "$mode" = "-" ] || args=("$mode" "$n" "$d")
            prepare() { rm -f "$d/$out"; }
            timed ours "$build/bench/$prog" "${args[@]}"
            a=$secs
            mv "$d/$out" "$d/ours-$out"
            timed reference "$ref/bench/$prog" "${args[@]}"
            [ "$mode" = "-" ] && mode="" || mode=" $mode"
            ref_row "$prog$mode, $n pages" "$a" "$secs"
            qcheck "$d/ours-$out"
            [ "$(npages "$d/ours-$out")" -eq "$(npages "$d/$out")" ] || bad "$prog: the sheet counts differ from the reference's"
            same_renders "$d/ours-$out" "$d/$out" 1 2 "$(npages "$d/$out")"
        done
    fi
    rm -rf "$d"
done

[ $fail -eq 0 ] && echo "every output checked" || echo "some outputs or jobs failed (see above)" >&2
exit $fail
