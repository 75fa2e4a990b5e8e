#!/bin/bash
# The single-copy imposition beside pdfjam on the same A6 input, 8-up on a
# 320 x 475 mm sheet:
# - Kelvory (bench/single_copy_bench.cpp) duplex, cut and stack, with cut
#   marks, OPA marks, side lay, registration targets, the outline and both
#   slugs on a plate, and in plain order with cut marks only;
# - pdfjam "--nup 2x4" of the input in plain order (one file argument), and
#   of the same cut-and-stack order given as one page list (blank backs
#   included), which pdfjam (pdfpages) handles far more slowly as the list
#   grows: it is run on a smaller input (the second argument).
# Reports pages per second and the peak memory of each whole process.
#
#   bash bench/single_copy_vs_pdfjam.sh [pages] [pages for the pdfjam list] [build folder]
#
# pdfjam comes from texlive-extra-utils (with pdfpages from
# texlive-latex-recommended); it is needed here only, not by the tests.
set -euo pipefail

pages=${1:-10000}
list_pages=${2:-2000}
build=${3:-build}
bench="$build/bench/single_copy_bench"
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
command -v pdfjam >/dev/null || { echo "pdfjam not found (texlive-extra-utils)" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --make-input "$pages" "$dir/cards.pdf"
mkdir "$dir/small"
"$bench" --make-input "$list_pages" "$dir/small/cards.pdf"

rate() {  # name, pages, seconds, peak KB
    awk -v n="$1" -v p="$2" -v s="$3" -v k="$4" \
        'BEGIN { printf "%s: %d pages in %.2f s: %.0f pages/s, peak RSS %.1f MB\n", n, p, s, p / s, k / 1024 }'
}
timed() {  # name, pages, command...
    local name=$1 n=$2
    shift 2
    /usr/bin/time -o "$dir/time" -f "%e %M" "$@" >"$dir/log" 2>/dev/null
    grep -v '^QStandardPaths' "$dir/log" || true
    read -r secs kb <"$dir/time"
    rate "$name" "$n" "$secs" "$kb"
}

timed "kelvory duplex cut and stack" "$pages" "$bench" stack "$pages" "$dir"
timed "kelvory plain order" "$pages" "$bench" plain "$pages" "$dir"
timed "kelvory duplex cut and stack" "$list_pages" "$bench" stack "$list_pages" "$dir/small"

jam=(pdfjam --quiet --nup 2x4 --papersize '{320mm,475mm}')
timed "pdfjam plain order" "$pages" "${jam[@]}" --outfile "$dir/plain.pdf" "$dir/cards.pdf"
echo "pdfjam plain output: $(qpdf --show-npages "$dir/plain.pdf") sheet sides"

# The cut-and-stack order of one stack, duplex, 2 columns by 4 rows: side i
# of S holds in cell j (row-major) the page i + j * S; a back side mirrors
# each row; past the last page a cell is blank ("{}").
order=$(awk -v n="$list_pages" 'BEGIN {
    c = 8; per_sheet = 16; total = int((n + per_sheet - 1) / per_sheet) * per_sheet; S = total / c; out = "";
    for (i = 1; i <= S; i++)
        for (j = 0; j < c; j++) {
            col = j % 2; cell = (i % 2 == 0) ? j - col + (1 - col) : j;
            e = i + cell * S; out = out (out == "" ? "" : ",") (e <= n ? e : "{}");
        }
    print out }')
timed "pdfjam cut and stack list" "$list_pages" "${jam[@]}" --outfile "$dir/stack.pdf" "$dir/small/cards.pdf" "$order"
echo "pdfjam cut and stack output: $(qpdf --show-npages "$dir/stack.pdf") sheet sides"
