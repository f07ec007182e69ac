#!/usr/bin/env bash
# A zoom movie split across jobs as a batch system would: GNU parallel runs two
# local jobs over two frame ranges, into one folder of PNG files; every file
# must be that of one run over all frames, byte for byte (pixels and chunks).
# Then the same for MP4 segments, which ffprobe must read as H.264 of the
# ranges' frame counts, joined by ffmpeg's concat demuxer into the whole count.
# Exits 77 (skipped) where GNU parallel is not installed.
# Usage: movie_split.sh VORTELIA_RENDER
set -euo pipefail
render="$1"
command -v parallel >/dev/null || { echo "GNU parallel is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

movie=(--xmin -2.5 --xmax 1 --ymin -0.984375 --ymax 0.984375
       --movie-to-bounds -0.7485,-0.7445,0.100875,0.103125
       --frames 20 --size 96x64 --limit 500 --scheme Weirdo --noise-state 99)
mkdir "$work/whole" "$work/split"
"$render" "${movie[@]}" -o "$work/whole/zoom-%05d.png"
parallel --will-cite -j2 "$render" "${movie[@]}" --threads 1 --frames-range {} \
  -o "$work/split/zoom-%05d.png" ::: 0-11 12-19

whole=$(cd "$work/whole" && ls)
split=$(cd "$work/split" && ls)
[ "$(wc -l <<<"$whole")" = 20 ] || { echo "the whole run wrote $(wc -l <<<"$whole") files"; exit 1; }
[ "$whole" = "$split" ] || { echo "the split run wrote other files:"; diff <(echo "$whole") <(echo "$split"); exit 1; }
for name in $whole; do
  cmp "$work/whole/$name" "$work/split/$name" || { echo "$name differs between the runs"; exit 1; }
done
echo "20 frames drawn by two jobs equal those of one run"

command -v ffprobe >/dev/null || { echo "ffprobe is not installed: the MP4 segments are not checked"; exit 0; }
parallel --will-cite -j2 "$render" "${movie[@]}" --threads 1 --frames-range {} -o "$work/part{#}.mp4" \
  ::: 0-11 12-19
frames() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$1"
}
[ "$(frames "$work/part1.mp4")" = "h264,96,64,12" ] || { echo "part1.mp4: $(frames "$work/part1.mp4")"; exit 1; }
[ "$(frames "$work/part2.mp4")" = "h264,96,64,8" ] || { echo "part2.mp4: $(frames "$work/part2.mp4")"; exit 1; }
printf "file '%s'\n" "$work/part1.mp4" "$work/part2.mp4" >"$work/parts.txt"
ffmpeg -v error -f concat -safe 0 -i "$work/parts.txt" -c copy "$work/joined.mp4"
[ "$(frames "$work/joined.mp4")" = "h264,96,64,20" ] || { echo "joined.mp4: $(frames "$work/joined.mp4")"; exit 1; }
echo "two MP4 segments of 12 and 8 frames join into one of 20"
