#!/usr/bin/env bash
# Sanitizer runs: scripts/sanitize.sh address|thread [BUILD_DIR] [--build-only]
#
#   address  the whole test suite under AddressSanitizer, LeakSanitizer and
#            UndefinedBehaviorSanitizer (default folder build-asan)
#   thread   the tests that run the game's own threads, listed in scripts/sanitizers/tsan-tests.txt,
#            under ThreadSanitizer (default folder build-tsan)
#
# Every report fails the run. --build-only builds (assets included) without running tests.
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=${1:-}
case "$MODE" in
    address) DEFAULT_DIR=build-asan ;;
    thread) DEFAULT_DIR=build-tsan ;;
    *) echo "usage: scripts/sanitize.sh address|thread [BUILD_DIR] [--build-only]" >&2; exit 2 ;;
esac
BUILD_DIR=${2:-$DEFAULT_DIR}
BUILD_ONLY=${3:-}
JOBS=${JOBS:-$(nproc)}

# shellcheck source=sanitizers/environment.sh
source scripts/sanitizers/environment.sh

# clang builds this code base about twice as fast as gcc, which matters with CI's two cores;
# gcc's sanitizers serve as well where clang is missing.
OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRALLORA_SANITIZE="$MODE")
if command -v clang++ > /dev/null 2>&1; then OPTIONS+=(-DCMAKE_CXX_COMPILER=clang++); fi
if command -v ccache > /dev/null 2>&1; then OPTIONS+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" "${OPTIONS[@]}"
if [ "$MODE" = thread ]; then
    # Only the test program is needed (and the assets its tests read).
    cmake --build "$BUILD_DIR" -j "$JOBS" --target rallora_tests
else
    # The tests, the game they start and the soak test's helpers (not the benchmarks).
    cmake --build "$BUILD_DIR" -j "$JOBS" --target rallora_tests rallora rallora-closewindow \
        rallora-checksettings
fi
[ "$BUILD_ONLY" = --build-only ] && exit 0
keep_gl_driver_loaded

if [ "$MODE" = address ]; then
    bash scripts/run-tests.sh "$BUILD_DIR"
    exit 0
fi

# The list holds gtest patterns (Suite.Test, * for any text); ctest names its tests the same way.
patterns=()
while read -r line; do
    line=${line%%#*}
    line=$(echo "$line" | tr -d '[:space:]')
    [ -n "$line" ] && patterns+=("$line")
done < scripts/sanitizers/tsan-tests.txt
regex=$(printf '%s\n' "${patterns[@]}" | sed -e 's/[.]/\\./g' -e 's/[*]/.*/g' | paste -sd '|')
bash scripts/run-tests.sh "$BUILD_DIR" -R "^($regex)( |$)"
