#!/usr/bin/env bash
# The deep kernel's vector lanes on an emulated processor without AVX-512
# (qemu's Haswell model), where the widest lanes are the AVX2 ones: the lanes'
# row search against the scalar loop, then deep pictures drawn there in AVX2
# lanes against the same pictures drawn natively by the scalar loop. Exits 77
# (skipped) where qemu-x86_64 is not installed.
# Usage: deep_lanes_as_haswell.sh DEEP_LANES_TEST VORTELIA_RENDER
set -euo pipefail
tests="$1"
render="$2"
qemu=(qemu-x86_64 -cpu Haswell-noTSX,-pcid,-x2apic,-tsc-deadline,-invpcid)
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The benchmark's views are left to the native run: they take minutes emulated.
"${qemu[@]}" "$tests" --gtest_filter='DeepLanes.*:-DeepLanes.BenchmarkViewsRowForRow' | tee "$work/tests.log"
grep -q 'cannot run the avx512 kernel' "$work/tests.log" ||
  { echo "the emulated processor runs AVX-512: the AVX2 lanes were not the ones chosen"; exit 1; }
if grep -q 'SKIPPED' "$work/tests.log"; then echo "the lanes' tests were skipped on the emulated processor"; exit 1; fi

# The renderer takes the lanes VORTELIA_DEEP_KERNEL names where the processor runs them.
stats=$(VORTELIA_DEEP_KERNEL=avx2 "${qemu[@]}" "$render" --deep --size 8x8 --stats -o "$work/probe.ppm" 2>&1)
[[ $stats == *$'\ndeep kernel: avx2 lanes\n'* ]] ||
  { echo "the emulated processor did not run the AVX2 lanes: $stats"; exit 1; }
stats=$(VORTELIA_DEEP_KERNEL=avx512 "${qemu[@]}" "$render" --deep --size 8x8 --stats -o "$work/probe.ppm" 2>&1)
[[ $stats != *'avx512'* ]] || { echo "the emulated processor ran AVX-512 lanes: $stats"; exit 1; }

views=(
  "--center -2,0 --width 1e-20 --limit 600 --size 37x9"
  "--center -0.7436438870371,0.1318259042053 --width 1e-12 --limit 3000 --size 61x35"
  "--center 0.25,0 --width 1e-8 --limit 2000 --size 45x17"
)
failed=0
for view in "${views[@]}"; do
  # shellcheck disable=SC2086
  VORTELIA_DEEP_KERNEL=avx2 "${qemu[@]}" "$render" --deep $view --threads 2 -o "$work/lanes.ppm"
  # shellcheck disable=SC2086
  scalar=$(VORTELIA_DEEP_KERNEL=scalar "$render" --deep $view --stats -o "$work/scalar.ppm" 2>&1)
  [[ $scalar == *$'\ndeep kernel: scalar\n'* ]] || { echo "VORTELIA_DEEP_KERNEL=scalar not taken: $scalar"; exit 1; }
  if cmp -s "$work/lanes.ppm" "$work/scalar.ppm"; then
    echo "same pixels: $view"
  else
    echo "DIFFERENT pixels in the AVX2 lanes: $view"
    failed=1
  fi
done
exit $failed
