#!/usr/bin/env bash
# The photo resizer's batch save over 24-megapixel JPEGs at 20 x 25 mm,
# 300 dpi, at 50, 100 and 200 pictures (peak memory must not grow with the
# count), and ImageMagick's convert doing the same crop and resize at
# quality 100 over the 200 for scale.
#
#     bench/photos_batch.sh [BUILD_FOLDER]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
BENCH="$BUILD/bench/photos_batch_bench"
[[ -x "$BENCH" ]] || { echo "build $BENCH first" >&2; exit 1; }
CONVERT="$(command -v convert-im6.q16 || command -v convert || true)"
WORK="$(mktemp -d /tmp/kelvory-photos-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

echo "making 200 photographs of 6000 x 4000 in $WORK"
"$BENCH" make "$WORK/all" 200
for n in 50 100 200; do
    mkdir -p "$WORK/p$n"
    ls "$WORK/all" | head -n "$n" | while read -r f; do ln "$WORK/all/$f" "$WORK/p$n/$f"; done
    "$BENCH" run "$WORK/p$n"
done

if [[ -n "$CONVERT" ]]; then
    # The crop the window makes of 6000 x 4000 for 20 x 25 (centred, full
    # height): 3200 x 4000 from column 1400; then 236 x 295 pixels.
    mkdir -p "$WORK/im"
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$WORK/im.mem" bash -c '
        max=0
        for f in "$1"/*.JPG; do
            /usr/bin/time -f "%M" -a -o "$3" "$2" "$f" -crop 3200x4000+1400+0 +repage -resize "236x295!" \
                -density 300 -units PixelsPerInch -quality 100 "$4/$(basename "$f" .JPG).jpg"
        done' _ "$WORK/all" "$CONVERT" "$WORK/im.each" "$WORK/im"
    end=$(date +%s.%N)
    peak=$(sort -n "$WORK/im.each" | tail -1)
    awk -v s="$start" -v e="$end" -v p="$peak" -v n="$(ls "$WORK/im" | wc -l)" \
        'BEGIN { t = e - s; printf "convert: %d pictures in %.2f s: %.2f pictures/s, peak memory %.0f MB per process\n", n, t, n / t, p / 1024 }'
else
    echo "ImageMagick's convert is not installed: no comparison"
fi
