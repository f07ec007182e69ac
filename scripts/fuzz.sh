#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs
# each for a bounded time, starting from its committed seed corpus in
# fuzz/corpus/<target>/. New inputs go to a scratch corpus in the build
# directory, so the committed seeds stay as they are.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]    (default 30)
#
# Prints the executions of every target; a crash, a failed check, a leak or a
# hang ends the script with a failure, and the input that did it is kept in
# <build dir>/fuzz-artifacts/<target>/ (rerun it: <build dir>/fuzz/fuzz_<target> <file>).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-30}"
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${JOBS:-2}"
TARGETS=(parse_bound parse_limit engine row_kernel view_png)

# The "fuzz" preset (clang, the fuzz targets alone), in $BUILD_DIR.
cmake --preset fuzz -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" --target vortelia_fuzzers --parallel "$JOBS"

declare -A EXECUTIONS
failed=()
for target in "${TARGETS[@]}"; do
  work="$BUILD_DIR/fuzz-corpus/$target"
  artifacts="$BUILD_DIR/fuzz-artifacts/$target"
  log="$BUILD_DIR/fuzz-logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  echo "fuzz: $target for ${SECONDS_PER_TARGET} s"
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$BUILD_DIR/fuzz/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  EXECUTIONS[$target]=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz: $target FAILED (exit $status); the end of $log:"
    tail -n 40 "$log"
  fi
done

echo
printf '%-12s %s\n' target executions
for target in "${TARGETS[@]}"; do
  printf '%-12s %s\n' "$target" "${EXECUTIONS[$target]:-?}"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}"
  exit 1
fi
echo "fuzz.sh: every target ran ${SECONDS_PER_TARGET} s without a finding"
