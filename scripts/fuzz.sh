#!/usr/bin/env bash
# Fuzzing: scripts/fuzz.sh [SECONDS] [BUILD_DIR] [TARGET...]
#
# Builds the libFuzzer programs of tests/fuzz with clang (in BUILD_DIR, default build-fuzz) and
# runs each target for SECONDS seconds (default 60), two at a time on a machine with two or more
# cores (FUZZ_PARALLEL overrides). Each starts from the committed corpus, tests/fuzz/corpus/NAME
# (plus the asset generator's own sources for its two formats), and keeps what it learns in
# BUILD_DIR/corpus/NAME for the next run. Whatever makes a target crash, hang, run out of memory or
# break a promise is saved in BUILD_DIR/artifacts/NAME/; the run then fails. Such an input belongs
# in tests/fuzz/regressions/NAME/ once the fault is mended, so that the unit tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The game's class-wide textures, built when a program starts, need an OpenGL context and so a
# display, even though no target draws anything.
if [ -z "${FUZZ_ON_DISPLAY:-}" ]; then
    export FUZZ_ON_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 640x480x24 -noreset" bash scripts/fuzz.sh "$@"
fi

SECONDS_PER_TARGET=${1:-60}
BUILD_DIR=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
ALL_TARGETS=(settings course_lands course_objects guidance_cache tune circuit replay packet)
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL_TARGETS[@]}")
JOBS=${JOBS:-$(nproc)}
PARALLEL=${FUZZ_PARALLEL:-$((JOBS >= 2 ? 2 : 1))}

# shellcheck source=sanitizers/environment.sh
source scripts/sanitizers/environment.sh
# libFuzzer checks for leaks itself after each input that allocated; its inputs end in exit().
export ASAN_OPTIONS="$ASAN_OPTIONS:check_initialization_order=0"

LAUNCHER=()
if command -v ccache > /dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DRALLORA_FUZZ=ON "${LAUNCHER[@]}" > /dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzzers

# Longest input each target is given: a little more than the largest real file of its kind.
max_length() {
    case "$1" in
        course_lands) echo 40000 ;;
        guidance_cache) echo 300000 ;;
        *) echo 8192 ;;
    esac
}

# Real files of the formats, read but never written by the fuzzer.
extra_seeds() {
    case "$1" in
        tune) echo tools/assetgen/data/music ;;
        circuit) echo tools/assetgen/data/circuits ;;
    esac
}

run_target() {
    local name=$1
    local corpus="$BUILD_DIR/corpus/$name" artifacts="$BUILD_DIR/artifacts/$name"
    local log="$BUILD_DIR/logs/$name.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    local seeds=(tests/fuzz/corpus/"$name")
    local extra
    extra=$(extra_seeds "$name")
    [ -n "$extra" ] && seeds+=("$extra")
    # -timeout: an input that takes longer is a hang; -rss_limit_mb: more is running out of memory.
    "$BUILD_DIR/fuzz_$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$(max_length "$name")" -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "${seeds[@]}" > "$log" 2>&1
}

summary() {
    local name=$1 status=$2 log="$BUILD_DIR/logs/$1.log"
    local runs rate
    runs=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$log" | tail -n 1)
    rate=$(awk '/stat::average_exec_per_sec:/ { print $2 }' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        printf '%-16s %12s executions %8s per second  nothing found\n' "$name" "${runs:-?}" "${rate:-?}"
    else
        printf '%-16s FOUND A FAULT (status %s), see %s and %s\n' "$name" "$status" "$log" \
            "$BUILD_DIR/artifacts/$name/"
    fi
}

echo "fuzz: ${#TARGETS[@]} target(s), $SECONDS_PER_TARGET s each, $PARALLEL at a time"
declare -A STATUS=()
pending=("${TARGETS[@]}")
while [ ${#pending[@]} -gt 0 ]; do
    batch=("${pending[@]:0:$PARALLEL}")
    pending=("${pending[@]:$PARALLEL}")
    declare -A PIDS=()
    for name in "${batch[@]}"; do
        [ -x "$BUILD_DIR/fuzz_$name" ] || { echo "fuzz: no target '$name'" >&2; exit 2; }
        run_target "$name" &
        PIDS[$name]=$!
    done
    for name in "${batch[@]}"; do
        set +e
        wait "${PIDS[$name]}"
        STATUS[$name]=$?
        set -e
        summary "$name" "${STATUS[$name]}"
    done
    unset PIDS
done

for name in "${TARGETS[@]}"; do
    [ "${STATUS[$name]}" -eq 0 ] || exit 1
done
