#!/usr/bin/env bash
# The renderer's hazard views on an emulated processor without AVX-512 (qemu's
# Haswell model), so that the kernel chosen at run time is the AVX2 one, as on
# most desktop processors: every picture must equal the reference engine's,
# computed natively. Exits 77 (skipped) where qemu-x86_64 is not installed.
# Usage: kernels_as_haswell.sh VORTELIA_RENDER
set -euo pipefail
render="$1"
qemu=(qemu-x86_64 -cpu Haswell-noTSX,-pcid,-x2apic,-tsc-deadline,-invpcid)
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

stats=$("${qemu[@]}" "$render" --size 8x8 --stats -o "$work/probe.ppm" 2>&1)
[[ $stats == *'engine: fast (avx2'* ]] || { echo "the emulated processor did not get the AVX2 kernel: $stats"; exit 1; }

# Points and views where the vector kernels once gave other counts: blocks that
# started from a tiny square just off the real axis; then ordinary views.
views=(
  "--xmin -1.44809877872467 --xmax -1.44809877872467 --ymin 0.000213621620787308 --ymax 0.000213621620787308 --size 1x1"
  "--xmin -1.48224151134491 --xmax -1.48224151134491 --ymin 0.000261109293205664 --ymax 0.000261109293205664 --size 1x1 --limit 20000 --scheme 2"
  "--xmin -1.44767165184021 --xmax -1.44767165184021 --ymin 0.000254456826951355 --ymax 0.000254456826951355 --size 1x1 --limit 2000 --scheme 2"
  "--xmin -1.48211228847504 --xmax -1.48211228847504 --ymin 0.0001 --ymax 0.000101 --size 1x400 --limit 1000 --scheme 2"
  "--xmin -1.4823 --xmax -1.4822 --ymin 0.000261 --ymax 0.0002618 --size 840x40 --limit 3000 --scheme 2"
  "--xmin -2 --xmax 0.5 --ymin -0.001 --ymax 0.001 --size 300x20 --limit 2000 --scheme 1"
  "--size 190x120"
  "--xmin -0.7485 --xmax -0.7445 --ymin 0.1 --ymax 0.104 --size 160x100 --limit 4096 --scheme 2"
)
failed=0
for view in "${views[@]}"; do
  # shellcheck disable=SC2086
  "${qemu[@]}" "$render" $view --threads 2 -o "$work/fast.ppm"
  # shellcheck disable=SC2086
  "$render" $view --engine reference -o "$work/reference.ppm"
  if cmp -s "$work/fast.ppm" "$work/reference.ppm"; then
    echo "same pixels: $view"
  else
    echo "DIFFERENT pixels under the AVX2 kernel: $view"
    failed=1
  fi
done
exit $failed
