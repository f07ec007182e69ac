#!/usr/bin/env bash
# A zoom movie of the deep model: 300 frames at 1280x720, limit 50000, from
# the default view (Re -2..1.25) to a width of 1e-30 about the seahorse-valley
# spiral at -0.743643887037158704752191506114774 + 0.131825904205311970493132056385139i.
# Each frame has a reference orbit of its own; the counts grow with the depth
# (a mean of about 33,000 at the end), so the last frames cost the most.
#
#   bash bench/deep_movie_bench.sh [RENDERER] [THREADS]
#
# RENDERER defaults to build/src/render/vortelia-render, THREADS to 2. The
# movie is drawn once with --stats and no output. Reported: the wall time,
# the frames' render time and its mean per frame, the deep engine's time in
# the reference orbits, in the tables of merged steps and in the pixels, with
# the orbits' share of the three,
# the pixel steps a second, and GNU time's peak resident memory. The whole
# movie takes hours on two threads; extra options for the run, for example a
# smaller one: VORTELIA_BENCH_ARGS="--frames 30 --size 320x180".
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=${1:-build/src/render/vortelia-render}
threads=${2:-2}
read -r -a extra <<<"${VORTELIA_BENCH_ARGS:-}"
[ -x /usr/bin/time ] || { echo "deep_movie_bench: needs GNU time (Debian package time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Width 1e-30 and, at 16:9, a height of 5.625e-31 about the centre.
movie=(--deep --limit 50000
       --movie-to-bounds -0.743643887037158704752191506115274,-0.743643887037158704752191506114274,0.13182590420531197049313205638485775,0.13182590420531197049313205638542025
       --frames 300 --size 1280x720 --threads "$threads" --stats "${extra[@]}")

/usr/bin/time -f '%e %U %S %M' -o "$scratch/time" "$renderer" "${movie[@]}" >/dev/null 2>"$scratch/stats" ||
  { cat "$scratch/stats" >&2; exit 1; }
read -r wall user sys peak <"$scratch/time"
stat_of() { sed -n "s/^$1: //p" "$scratch/stats"; }
echo "engine: $(stat_of engine)"
echo "precision of the last frame: $(sed -n "s/^precision: //p" "$scratch/stats")"

awk -v wall="$wall" -v user="$user" -v sys="$sys" -v peak="$peak" -v frames="$(stat_of frames)" \
    -v render="$(stat_of 'render seconds')" -v orbit="$(stat_of 'reference orbit seconds')" \
    -v table="$(sed -n 's/^merged steps table: \([0-9.]*\) seconds.*/\1/p' "$scratch/stats")" \
    -v pixel="$(stat_of 'pixel seconds')" -v steps="$(stat_of 'pixel steps')" 'BEGIN {
  printf "%-40s %12d\n", "frames", frames
  printf "%-40s %12.2f\n", "wall seconds", wall
  printf "%-40s %12.2f\n", "seconds in the frames'\'' renders", render
  printf "%-40s %12.3f\n", "seconds per frame", render / frames
  printf "%-40s %12.3f\n", "reference orbit seconds (all frames)", orbit
  printf "%-40s %12.3f\n", "merged steps table seconds (all frames)", table
  printf "%-40s %12.3f\n", "pixel seconds (all frames)", pixel
  printf "%-40s %12.2f%%\n", "reference orbits'\'' share", 100 * orbit / (orbit + table + pixel)
  printf "%-40s %12.4g\n", "pixel steps a second", (pixel > 0 ? steps / pixel : 0)
  printf "%-40s %12.2f\n", "CPU seconds (user + system)", user + sys
  printf "%-40s %12.1f\n", "peak resident memory MB", peak / 1024 }'
