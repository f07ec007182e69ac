#!/usr/bin/env bash
# Render time, write time and peak resident memory of vortelia-render for
# pictures from full HD to poster size, on the default view:
#
#   bash bench/poster_bench.sh [RENDERER] [THREADS] [SIZES...]
#
# RENDERER defaults to build/src/render/vortelia-render, THREADS to 2, SIZES to
# 1920x1080 8000x6000 30000x20000. Each size is rendered twice with --stats:
# without a file (the render alone) and into a PNG in a scratch folder. The
# write time is the wall time with the PNG less the wall time without a file;
# the peak memory is GNU time's maximum resident set of the run with the PNG.
# Extra options for every run: VORTELIA_BENCH_ARGS (for example "--png-level 6").
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=${1:-build/src/render/vortelia-render}
threads=${2:-2}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 8000x6000 30000x20000)
read -r -a extra <<<"${VORTELIA_BENCH_ARGS:-}"
[ -x /usr/bin/time ] || { echo "poster_bench: needs GNU time (Debian package time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Wall seconds and peak resident kilobytes of one run: "SECONDS KB".
measure() {
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$renderer" --threads "$threads" --stats "${extra[@]}" "$@" \
    >/dev/null 2>"$scratch/stats" || { cat "$scratch/stats" >&2; exit 1; }
  cat "$scratch/time"
}

printf '%-12s %10s %10s %10s %8s %12s %12s\n' size render_s png_s write_s write/% peak_MB png_MB
for size in "${sizes[@]}"; do
  read -r alone _ < <(measure --size "$size")
  read -r withPng peak < <(measure --size "$size" -o "$scratch/out.png")
  bytes=$(stat -c %s "$scratch/out.png")
  rm -f "$scratch/out.png"
  awk -v s="$size" -v a="$alone" -v w="$withPng" -v p="$peak" -v b="$bytes" 'BEGIN {
    printf "%-12s %10.2f %10.2f %10.2f %8.0f %12.1f %12.1f\n", s, a, w, w - a, 100 * (w - a) / a, p / 1024, b / 1048576 }'
done
