#!/usr/bin/env bash
# The vector kernels' object files define no weak functions: an inline function
# emitted there (a constructor from a shared header, say) is compiled for AVX2
# or AVX-512, and the linker may pick that copy for every caller, also on a
# processor without those instructions. Weak data (type information) is harmless.
# Usage: kernel_isolation.sh OBJECT...
set -euo pipefail
status=0
checked=0
for object in "$@"; do
  case "$object" in *row_kernel_avx*) ;; *) continue ;; esac
  checked=$((checked + 1))
  weak=$(nm -C --defined-only "$object" | awk '$2 == "W" || $2 == "w"' || true)
  if [ -n "$weak" ]; then
    echo "$object defines weak functions:"
    echo "$weak"
    status=1
  fi
done
[ "$checked" -gt 0 ] || { echo "no kernel object given"; exit 1; }
echo "checked $checked kernel objects"
exit $status
