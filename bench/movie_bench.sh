#!/usr/bin/env bash
# A zoom movie of 300 frames at 1280x720 into the seahorse valley at limit
# 4096: Re -2.5..1, Im -0.984375..0.984375 into Re -0.7485..-0.7445,
# Im 0.100875..0.103125.
#
#   bash bench/movie_bench.sh [RENDERER] [THREADS]
#
# RENDERER defaults to build/src/render/vortelia-render, THREADS to 2. The
# movie is made twice with --stats: without output (the frames' own render
# time) and as an MP4 in a scratch folder. Reported: the wall time of each run
# and their ratio (the goal is at most 1.15: the encoder works while the next
# frame is drawn), the encoder's CPU time (the writer thread's) against all CPU
# time of the MP4 run (the goal is at most a quarter), the time the frames
# waited for the encoder, and GNU time's peak resident memory of each run.
# Extra options for every run: VORTELIA_BENCH_ARGS (for example "--frames 60").
set -euo pipefail
cd "$(dirname "$0")/.."
renderer=${1:-build/src/render/vortelia-render}
threads=${2:-2}
read -r -a extra <<<"${VORTELIA_BENCH_ARGS:-}"
[ -x /usr/bin/time ] || { echo "movie_bench: needs GNU time (Debian package time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

movie=(--xmin -2.5 --xmax 1 --ymin -0.984375 --ymax 0.984375 --limit 4096
       --movie-to-bounds -0.7485,-0.7445,0.100875,0.103125 --frames 300 --fps 30 --size 1280x720
       --threads "$threads" --stats "${extra[@]}")

# One run: GNU time's "WALL USER SYSTEM PEAK_KB" in $scratch/time, --stats in $scratch/stats.
run() {
  /usr/bin/time -f '%e %U %S %M' -o "$scratch/time" "$renderer" "${movie[@]}" "$@" \
    >/dev/null 2>"$scratch/stats" || { cat "$scratch/stats" >&2; exit 1; }
}
stat_of() { sed -n "s/^$1: //p" "$scratch/stats"; }

run
read -r alone_wall alone_user alone_sys alone_peak <"$scratch/time"
alone_render=$(stat_of "render seconds")
echo "engine: $(stat_of engine)"

run -o "$scratch/zoom.mp4"
read -r mp4_wall mp4_user mp4_sys mp4_peak <"$scratch/time"
mp4_render=$(stat_of "render seconds")
mp4_wait=$(stat_of "writer wait seconds")
encoder=$(stat_of "writer CPU seconds")
bytes=$(stat -c %s "$scratch/zoom.mp4")

awk -v aw="$alone_wall" -v ar="$alone_render" -v au="$alone_user" -v as="$alone_sys" -v ap="$alone_peak" \
    -v mw="$mp4_wall" -v mr="$mp4_render" -v mu="$mp4_user" -v ms="$mp4_sys" -v mp="$mp4_peak" \
    -v wait="$mp4_wait" -v enc="$encoder" -v bytes="$bytes" 'BEGIN {
  printf "%-34s %10s %10s\n", "", "frames", "MP4"
  printf "%-34s %10.2f %10.2f\n", "wall seconds", aw, mw
  printf "%-34s %10.2f %10.2f\n", "seconds in the frames'\'' renders", ar, mr
  printf "%-34s %10.2f %10.2f\n", "CPU seconds (user + system)", au + as, mu + ms
  printf "%-34s %10.1f %10.1f\n", "peak resident memory MB", ap / 1024, mp / 1024
  printf "%-34s %10s %10.2f\n", "encoder CPU seconds", "", enc
  printf "%-34s %10s %10.2f\n", "frames waiting for the encoder s", "", wait
  printf "wall time of the MP4 / the frames alone: %.3f (goal <= 1.15)\n", mw / aw
  printf "encoder CPU / all CPU of the MP4 run: %.3f (goal <= 0.25)\n", enc / (mu + ms)
  printf "MP4: %.1f MB\n", bytes / 1048576 }'
