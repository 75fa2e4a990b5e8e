#!/bin/bash
# The grid imposition beside pdfjam on the same job: an A6 input (10,000
# pages unless told), every page given 8 times on a 320 x 475 mm sheet.
# Kelvory lays it out 2 x 4 with cut marks, registration targets, side lay
# and the descriptions (bench/impose_bench.cpp); pdfjam gets "--nup 2x4" and
# one file-and-pages argument per page ("cards.pdf 7,7,7,7,7,7,7,7").
# Reports pages per second and the peak memory of each whole process.
#
#   bash bench/impose_vs_pdfjam.sh [pages] [build folder]
#
# pdfjam comes from texlive-extra-utils (with pdfpages from
# texlive-latex-recommended); it is needed here only, not by the tests.
set -euo pipefail

pages=${1:-10000}
build=${2:-build}
bench="$build/bench/impose_bench"
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
command -v pdfjam >/dev/null || { echo "pdfjam not found (texlive-extra-utils)" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --make-input "$pages" "$dir/cards.pdf"

rate() {  # name, seconds, peak KB
    awk -v n="$1" -v s="$2" -v k="$3" -v p="$pages" \
        'BEGIN { printf "%s: %d pages in %.2f s: %.0f pages/s, peak RSS %.1f MB\n", n, p, s, p / s, k / 1024 }'
}

/usr/bin/time -o "$dir/kelvory.time" -f "%e %M" "$bench" "$pages" "$dir" >"$dir/kelvory.log"
cat "$dir/kelvory.log"
read -r secs kb <"$dir/kelvory.time"
rate kelvory "$secs" "$kb"

args=()
for ((i = 1; i <= pages; i++)); do args+=("$dir/cards.pdf" "$i,$i,$i,$i,$i,$i,$i,$i"); done
/usr/bin/time -o "$dir/pdfjam.time" -f "%e %M" \
    pdfjam --quiet --nup 2x4 --papersize '{320mm,475mm}' --outfile "$dir/pdfjam.pdf" "${args[@]}"
read -r secs kb <"$dir/pdfjam.time"
rate pdfjam "$secs" "$kb"
echo "pdfjam output: $(qpdf --show-npages "$dir/pdfjam.pdf") sheets, $(du -h "$dir/pdfjam.pdf" | cut -f1)"
