#!/usr/bin/env bash
# Times the streaming data tools on files of 100,000 and 1,000,000 rows of
# eight fields against coreutils doing the same work, with the peak memory
# of each run (GNU time):
#   SPLIT FILE (1,000 a file)  vs  split -l 1000
#   ROW WISE of two files      vs  paste
#   INTERLEAVE of two files    vs  paste -d '\r'
#   APPEND FILES of two files  vs  cat
#
#     bench/data_tools.sh [BUILD_DIR]
set -euo pipefail
BUILD="${1:-$(cd "$(dirname "$0")/.." && pwd)/build}"
TOOL="$BUILD/bench/data_tools_bench"
[[ -x "$TOOL" ]] || { echo "build $TOOL first" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# seconds and peak kilobytes of one command
measure() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }

row() {  # name rows seconds kb
    local rate
    rate=$(awk -v r="$2" -v s="$3" 'BEGIN { if (s < 0.005) s = 0.005; printf "%.0f", r / s }')
    printf "%-34s %9s rows %7.2f s %12s rows/s %7.1f MB\n" "$1" "$2" "$3" "$rate" "$(awk -v k="$4" 'BEGIN{print k/1024}')"
}

for rows in 100000 1000000; do
    d="$WORK/$rows"; mkdir -p "$d"
    "$TOOL" make "$d/a.txt" "$rows"
    "$TOOL" make "$d/b.txt" "$rows"
    echo "== $rows rows ($(du -h "$d/a.txt" | cut -f1) a file)"

    read -r s k < <(measure "$TOOL" split "$d/a.txt" 1000 2>/dev/null || true)
    row "SPLIT FILE (1000 a file)" "$rows" "$s" "$k"
    mkdir -p "$d/cu"
    read -r s k < <(cd "$d/cu" && measure split -l 1000 "$d/a.txt")
    row "  split -l 1000" "$rows" "$s" "$k"

    read -r s k < <(measure "$TOOL" rowwise "$d/rw.txt" "$d/a.txt" "$d/b.txt")
    row "ROW WISE (2 files)" "$rows" "$s" "$k"
    read -r s k < <(measure sh -c "paste '$d/a.txt' '$d/b.txt' > '$d/p.txt'")
    row "  paste" "$rows" "$s" "$k"

    read -r s k < <(measure "$TOOL" interleave "$d/il.txt" "$d/a.txt" "$d/b.txt")
    row "INTERLEAVE (2 files)" "$rows" "$s" "$k"
    read -r s k < <(measure sh -c "paste -d '\r' '$d/a.txt' '$d/b.txt' > '$d/pi.txt'")
    row "  paste -d '\\r'" "$rows" "$s" "$k"

    read -r s k < <(measure "$TOOL" append "$d/ap.txt" "$d/a.txt" "$d/b.txt")
    row "APPEND FILES (2 files)" "$((2 * rows))" "$s" "$k"
    read -r s k < <(measure sh -c "cat '$d/a.txt' '$d/b.txt' > '$d/c.txt'")
    row "  cat" "$((2 * rows))" "$s" "$k"

    # The outputs match coreutils' where the tools do the same (paste ends
    # its output with a line end, the data tools do not).
    cmp -s <(cat "$d/rw.txt"; echo) "$d/p.txt" && echo "  ROW WISE output = paste output" || echo "  ROW WISE output differs from paste"
    cmp -s <(cat "$d/il.txt"; echo) "$d/pi.txt" && echo "  INTERLEAVE output = paste -d '\\r' output" || echo "  INTERLEAVE output differs"
    rm -rf "$d"
done
