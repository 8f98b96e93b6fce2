#!/usr/bin/env bash
# Soak test of the real game: scripts/soak.sh MINUTES [BUILD_DIR]
#
# Runs the game from BUILD_DIR (default build) on a virtual display of its own, with OpenAL
# Soft's wave back end instead of a sound card, and presses and releases random keys for MINUTES
# minutes: mostly the bound keys, now and then others. Every few seconds it checks that the game
# is still running and that its picture still changes, and notes its resident memory. At the end
# it asks the window to close, as its close button would, and expects exit status 0 and a
# settings file that loads without a complaint. When the keys happen to leave the game through its
# exit question, that end is checked the same way and the game is started again (the memory is
# then followed from the new start). Works on a sanitizer build too (make
# soak-sanitize): any sanitizer report ends the game with a non-zero status.
#
# Settings (environment):
#   SOAK_CHECK_SECONDS    seconds between two checks (default 5)
#   SOAK_STILL_SECONDS    longest time the picture may stay the same (default 45)
#   SOAK_MAX_GROWTH_MB    largest rise of the resident memory after the first minute, checked on
#                         runs of three minutes or more (default 48)
#   SOAK_KEEP=1           keep the working folder (game log, memory log, last picture)
#   SOAK_SEED             seed of the random keys (default: the time)
set -euo pipefail

usage() {
    echo "usage: scripts/soak.sh MINUTES [BUILD_DIR]" >&2
    exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
MINUTES=$1
[[ "$MINUTES" =~ ^[0-9]+([.][0-9]+)?$ ]] || usage
BUILD_DIR=$(cd "${2:-build}" && pwd)
SCRIPT=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# The game gets a display of its own, so that no other window takes the keyboard focus.
if [ -z "${SOAK_ON_DISPLAY:-}" ]; then
    export SOAK_ON_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$SCRIPT" "$MINUTES" "$BUILD_DIR"
fi

CHECK_SECONDS=${SOAK_CHECK_SECONDS:-5}
STILL_SECONDS=${SOAK_STILL_SECONDS:-45}
MAX_GROWTH_MB=${SOAK_MAX_GROWTH_MB:-48}
SEED=${SOAK_SEED:-$(date +%s)}
RANDOM=$SEED
# Time the game may take to show its window, and to end after the close request (a sanitizer
# build is several times slower and checks for leaks on the way out).
START_SECONDS=90
EXIT_SECONDS=120
# The first minute is the game settling (pictures, sounds, the guidance field); memory is
# compared from there on.
SETTLE_SECONDS=60
MIN_SECONDS_FOR_GROWTH_CHECK=180

for file in rallora rallora-closewindow rallora-checksettings; do
    [ -x "$BUILD_DIR/$file" ] || { echo "soak: $BUILD_DIR/$file is missing (build first)" >&2; exit 2; }
done
[ -d "$BUILD_DIR/assets" ] || { echo "soak: $BUILD_DIR/assets is missing (build first)" >&2; exit 2; }
for tool in xdotool xwd md5sum; do
    command -v "$tool" > /dev/null || { echo "soak: $tool is not installed (make deps)" >&2; exit 2; }
done

# The game runs in a folder of its own, so that its settings file is not the developer's. It
# runs in the folder its executable lies in, so the executable is linked (or copied) there.
WORK=$(mktemp -d /tmp/rallora-soak.XXXXXX)
ln -s "$BUILD_DIR/assets" "$WORK/assets"
ln "$BUILD_DIR/rallora" "$WORK/rallora" 2> /dev/null || cp "$BUILD_DIR/rallora" "$WORK/rallora"
cat > "$WORK/alsoft.conf" <<CONF
[general]
drivers=wave
[wave]
file=/dev/null
CONF
export ALSOFT_CONF="$WORK/alsoft.conf"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}"

GAME_PID=""
cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2> /dev/null; then
        kill -KILL "$GAME_PID" 2> /dev/null || true
    fi
    if [ -z "${SOAK_KEEP:-}" ]; then rm -rf "$WORK"; else echo "soak: kept $WORK"; fi
}
trap cleanup EXIT

fail() {
    echo "soak: FAILED: $*" >&2
    echo "soak: last lines of the game's output:" >&2
    tail -n 30 "$WORK/game.log" >&2 || true
    exit 1
}

# Starts the game and waits for its window; the game's output goes on at the end of game.log.
start_game() {
    (cd "$WORK" && exec ./rallora) >> "$WORK/game.log" 2>&1 &
    GAME_PID=$!
    WINDOW=""
    for _ in $(seq 1 $((START_SECONDS * 10))); do
        WINDOW=$(xdotool search --name '^Rallora$' 2> /dev/null | head -n 1 || true)
        [ -n "$WINDOW" ] && break
        kill -0 "$GAME_PID" 2> /dev/null || fail "the game ended before showing its window"
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "no game window after $START_SECONDS s"
    xdotool windowfocus --sync "$WINDOW" 2> /dev/null || true
    SESSION_START=$(date +%s)
    : > "$WORK/memory.log"
}

# Waits for the game to end (it was asked to, or it left by itself) and checks how it left:
# status 0, no sanitizer report, a settings file that loads cleanly.
finish_game() {
    local status=""
    for _ in $(seq 1 $((EXIT_SECONDS * 10))); do
        if ! kill -0 "$GAME_PID" 2> /dev/null; then
            set +e
            wait "$GAME_PID"
            status=$?
            set -e
            break
        fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "the game did not end within $EXIT_SECONDS s of the close request"
    local done_pid=$GAME_PID
    GAME_PID=""
    [ "$status" -eq 0 ] || fail "the game $done_pid ended with status $status"
    if grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|runtime error:" "$WORK/game.log"; then
        fail "a sanitizer reported a fault (see the game's output)"
    fi
    [ -f "$WORK/rlr_settings.cfg" ] || fail "no settings file was written"
    "$BUILD_DIR/rallora-checksettings" "$WORK/rlr_settings.cfg" || fail "the settings file left behind is broken"
}

: > "$WORK/game.log"
start_game

# Keys: the default bindings (accelerate, brake, drift, turns, items, pause, accept) make up most
# presses; the others are keys the game does not use.
BOUND_KEYS=(x z c Left Right Up Down Escape Return)
OTHER_KEYS=(a s space Tab BackSpace F1 1 Shift_L Control_L Home)
BOUND_SHARE=85
# Accelerate is held most of the time, so that the kart gets somewhere.
ACCELERATE_SHARE=30
declare -A HELD=()

random_key() {
    if [ $((RANDOM % 100)) -lt $ACCELERATE_SHARE ]; then
        echo x
    elif [ $((RANDOM % 100)) -lt $BOUND_SHARE ]; then
        echo "${BOUND_KEYS[$((RANDOM % ${#BOUND_KEYS[@]}))]}"
    else
        echo "${OTHER_KEYS[$((RANDOM % ${#OTHER_KEYS[@]}))]}"
    fi
}

# Presses a key that is up, releases one that is down; x is released only now and then.
toggle_key() {
    local key=$1
    if [ -n "${HELD[$key]:-}" ]; then
        if [ "$key" = x ] && [ $((RANDOM % 4)) -ne 0 ]; then return; fi
        xdotool keyup "$key" 2> /dev/null || true
        unset "HELD[$key]"
    else
        xdotool keydown "$key" 2> /dev/null || true
        HELD[$key]=1
    fi
}

release_all() {
    local key
    for key in "${!HELD[@]}"; do
        xdotool keyup "$key" 2> /dev/null || true
    done
    HELD=()
}

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$GAME_PID/status" 2> /dev/null || echo 0; }

# The window's picture is kept as last.xwd (convert last.xwd last.png to look at it).
picture_hash() {
    xwd -id "$WINDOW" -silent > "$WORK/last.xwd" 2> /dev/null || true
    md5sum < "$WORK/last.xwd" | cut -d' ' -f1
}

echo "soak: $MINUTES minute(s) on $BUILD_DIR, seed $SEED, game $GAME_PID, window $WINDOW"
START=$(date +%s)
# Random keys now and then find the exit question and its "yes" (Escape, Left, Enter): the game
# then ends by itself, as a player would leave it. That is checked like the end of the run and
# the game is started again.
LEFT_BY_KEYS=0
DEADLINE=$(awk -v s="$START" -v m="$MINUTES" 'BEGIN { printf "%d", s + m * 60 }')
NEXT_CHECK=$((START + CHECK_SECONDS))
LAST_HASH=""
LAST_CHANGE=$START
CHECKS=0
PRESSES=0

while [ "$(date +%s)" -lt "$DEADLINE" ]; do
    toggle_key "$(random_key)"
    PRESSES=$((PRESSES + 1))
    sleep "0.$((RANDOM % 30 + 5))"
    NOW=$(date +%s)
    if [ "$NOW" -ge "$NEXT_CHECK" ]; then
        NEXT_CHECK=$((NOW + CHECK_SECONDS))
        CHECKS=$((CHECKS + 1))
        # The window goes a moment before the process ends: either means the game is leaving.
        if ! kill -0 "$GAME_PID" 2> /dev/null || ! xdotool getwindowname "$WINDOW" > /dev/null 2>&1; then
            release_all
            finish_game
            LEFT_BY_KEYS=$((LEFT_BY_KEYS + 1))
            echo "soak: the game was left through its exit question after $((NOW - START)) s; started again"
            start_game
            LAST_HASH=""
            LAST_CHANGE=$(date +%s)
            NEXT_CHECK=$((LAST_CHANGE + CHECK_SECONDS))
            continue
        fi
        echo "$((NOW - SESSION_START)) $(resident_kb)" >> "$WORK/memory.log"
        HASH=$(picture_hash)
        if [ "$HASH" != "$LAST_HASH" ]; then
            LAST_HASH=$HASH
            LAST_CHANGE=$NOW
        elif [ $((NOW - LAST_CHANGE)) -gt "$STILL_SECONDS" ]; then
            fail "the picture has not changed for $((NOW - LAST_CHANGE)) s"
        fi
    fi
done

release_all
kill -0 "$GAME_PID" 2> /dev/null || fail "the game ended at the very end of the run"
"$BUILD_DIR/rallora-closewindow" "$WINDOW" || fail "could not ask the window to close"
finish_game

# Resident memory: first the reading at the end of the first minute, then the lowest, highest
# and last readings after it.
read -r SETTLED LOWEST HIGHEST LAST SAMPLES < <(awk -v settle="$SETTLE_SECONDS" '
    $1 >= settle { if (!n) { first = $2; lo = $2; hi = $2 } n++; last = $2
                   if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 }
    END { printf "%d %d %d %d %d\n", first, lo, hi, last, n }' "$WORK/memory.log")
ELAPSED=$(($(date +%s) - START))
SESSION_SECONDS=$(($(date +%s) - SESSION_START))
echo "soak: $PRESSES key presses and releases, $CHECKS checks in $ELAPSED s; exit status 0; settings file valid"
[ "$LEFT_BY_KEYS" -eq 0 ] || echo "soak: the keys left the game $LEFT_BY_KEYS time(s) through its exit question (each end checked)"
if [ "$SAMPLES" -gt 0 ]; then
    GROWTH_KB=$((HIGHEST - SETTLED))
    echo "soak: resident memory after the first minute: ${SETTLED} kB; lowest ${LOWEST} kB," \
        "highest ${HIGHEST} kB, last ${LAST} kB (rise $((GROWTH_KB / 1024)) MB over $SAMPLES readings)"
    if [ "$SESSION_SECONDS" -ge "$MIN_SECONDS_FOR_GROWTH_CHECK" ] && [ "$GROWTH_KB" -gt $((MAX_GROWTH_MB * 1024)) ]; then
        fail "resident memory rose by $((GROWTH_KB / 1024)) MB after the first minute (limit $MAX_GROWTH_MB MB)"
    fi
else
    echo "soak: resident memory: $(tail -n 1 "$WORK/memory.log" | cut -d' ' -f2) kB at the last check"
fi
echo "soak: passed"
