#!/usr/bin/env bash
# Package test: scripts/package-test.sh [BUILD_DIR]   (make package-test builds the package first)
#
# Takes the Debian package built in BUILD_DIR (default build), checks it with lintian, installs it
# with apt-get as a player would, and plays it: `rallora` started from the PATH in an empty
# folder, with a fresh temporary HOME, on a virtual display of its own. The game must reach the
# title, end through the exit question with status 0, keep its settings and preferences in
# $HOME/.config/rallora (the settings loading cleanly), its guidance cache in $HOME/.cache/rallora,
# and write nothing into its install nor into the folder it was started from. The dedicated
# server comes with it: `rallora-server` in the PATH beside the game, its manual page, and its
# systemd unit, which systemd-analyze must accept. The package is removed again at the end,
# whatever happened, and no game is left running.
#
# Installing a package needs root (CI runs as root): as another user the test says so and is
# skipped. A rallora package installed before the test is left alone: the test refuses to run.
set -euo pipefail

BUILD_DIR=$(cd "${1:-build}" && pwd)
PACKAGE=rallora
# The PATH a Debian player's session has: the package puts the game in /usr/games, which root's
# own PATH leaves out.
PLAYER_PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
# Time the game may take to show its window and its title, and to end after the exit question.
WINDOW_SECONDS=60
TITLE_SECONDS=60
EXIT_SECONDS=30
# The whole run on the virtual display, at most: nothing outlives it.
PLAY_SECONDS=240

say() { echo "package-test: $*"; }
fail() {
    echo "package-test: FAILED: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    say "skipped: installing the package needs root (CI runs as root; run it there or with sudo)"
    exit 0
fi
shopt -s nullglob
debs=("$BUILD_DIR"/${PACKAGE}_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one ${PACKAGE}_*.deb in $BUILD_DIR (make package), found ${#debs[@]}"
DEB=${debs[0]}
if dpkg-query -W -f='${Status}' "$PACKAGE" 2> /dev/null | grep -q "installed"; then
    fail "a $PACKAGE package is already installed; remove it first (the test would remove it)"
fi
for tool in lintian desktop-file-validate appstreamcli xvfb-run xdotool import xprop systemd-analyze man; do
    command -v "$tool" > /dev/null || fail "$tool is not installed (make deps)"
done

WORK=$(mktemp -d /tmp/rallora-package.XXXXXX)
INSTALLED=""
cleanup() {
    local status=$?
    # The game ran under `timeout`, which ends its whole process group; should anything be left,
    # the game's own process goes too (checked by its program, never a stranger with its number).
    local pid
    pid=$(cat "$WORK/game.pid" 2> /dev/null || true)
    if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2> /dev/null)" = "${GAME:-}" ]; then
        kill -KILL "$pid" 2> /dev/null || true
    fi
    if [ -n "$INSTALLED" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$PACKAGE" > "$WORK/remove.log" 2>&1 ||
            { cat "$WORK/remove.log" >&2; status=1; }
        if dpkg-query -W -f='${Status}' "$PACKAGE" 2> /dev/null | grep -q "installed"; then
            echo "package-test: FAILED: the package is still installed" >&2
            status=1
        fi
    fi
    if [ "$status" -ne 0 ] && [ -f "$WORK/game.log" ]; then
        echo "package-test: the game said:" >&2
        tail -n 30 "$WORK/game.log" >&2
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT

say "checking $(basename "$DEB") with lintian"
lintian --fail-on error,warning "$DEB" > "$WORK/lintian.log" 2>&1 ||
    { grep -v "running with root privileges" "$WORK/lintian.log" >&2; fail "lintian found errors or warnings"; }

say "installing it"
INSTALLED=yes
(cd "$(dirname "$DEB")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "./$(basename "$DEB")") > "$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "apt-get could not install the package"; }
GAME=$(PATH=$PLAYER_PATH command -v rallora) || fail "rallora is not in a player's PATH"
say "installed as $GAME"
SERVER=$(PATH=$PLAYER_PATH command -v rallora-server) || fail "rallora-server is not in a player's PATH"
[ "$(dirname "$SERVER")" = "$(dirname "$GAME")" ] || fail "rallora-server is in $SERVER, not beside the game"
man -w rallora-server > /dev/null 2>&1 || fail "rallora-server has no manual page"
UNIT=/usr/lib/systemd/system/rallora-server.service
grep -qx "ExecStart=$SERVER --port 37412" "$UNIT" || fail "the unit does not start $SERVER: $(grep ExecStart "$UNIT")"
systemd-analyze verify "$UNIT" > "$WORK/unit.log" 2>&1 ||
    { cat "$WORK/unit.log" >&2; fail "systemd-analyze does not accept $UNIT"; }
say "rallora-server and its unit installed as $SERVER and $UNIT"
DATA=/usr/share/rallora
SERVER=$(PATH=$PLAYER_PATH command -v rallora-server) || fail "rallora-server is not in a player's PATH"
[ "$(dirname "$SERVER")" = "$(dirname "$GAME")" ] || fail "rallora-server is in $SERVER, not beside the game"
man -w rallora-server > /dev/null 2>&1 || fail "rallora-server has no manual page"
UNIT=/usr/lib/systemd/system/rallora-server.service
grep -qx "ExecStart=$SERVER --port 37412" "$UNIT" || fail "the unit does not start $SERVER: $(grep ExecStart "$UNIT")"
grep -qx "WorkingDirectory=$DATA" "$UNIT" || fail "the unit does not run the server in $DATA"
systemd-analyze verify "$UNIT" > "$WORK/unit.log" 2>&1 ||
    { cat "$WORK/unit.log" >&2; fail "systemd-analyze does not accept $UNIT"; }
# As the service runs it: a user of its own with nothing writable, in the game's data folder.
# It must find the circuits and listen (on a free port: other tests may hold 37412).
(cd "$DATA" && timeout 3 runuser -u nobody -- "$SERVER" --port 0 > "$WORK/server.log" 2>&1) || true
grep -q "listening on UDP port" "$WORK/server.log" ||
    { cat "$WORK/server.log" >&2; fail "the installed server does not start as an unprivileged user"; }
say "rallora-server and its unit installed as $SERVER and $UNIT"
desktop-file-validate /usr/share/applications/org.rallora.rallora.desktop ||
    fail "the installed desktop entry is not valid"
appstreamcli validate --no-net /usr/share/metainfo/org.rallora.rallora.metainfo.xml > "$WORK/appstream.log" 2>&1 ||
    { cat "$WORK/appstream.log" >&2; fail "the installed AppStream metadata is not valid"; }

# Every installed file with its size and time, to find anything the game writes there.
snapshot() { find "$GAME" "$DATA" -printf '%p %y %s %T@\n' | sort; }
snapshot > "$WORK/install-before.txt"

mkdir -p "$WORK/home" "$WORK/elsewhere"
cat > "$WORK/alsoft.conf" <<CONF
[general]
drivers=wave
[wave]
file=/dev/null
CONF
cat > "$WORK/play.sh" <<'PLAY'
# Runs on the virtual display: $1 the work folder, then the time limits.
set -u
work=$1 window_seconds=$2 title_seconds=$3 exit_seconds=$4
cd "$work/elsewhere"
rallora > "$work/game.log" 2>&1 &
game=$!
echo "$game" > "$work/game.pid"
# Whatever goes wrong below, the game does not outlive this script.
trap '[ -n "$game" ] && kill -KILL "$game" 2> /dev/null' EXIT
for _ in $(seq 1 $((window_seconds * 10))); do
    window=$(xdotool search --name '^Rallora$' 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game" 2> /dev/null || { echo "the game ended before showing its window"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no game window after $window_seconds s"; exit 1; }
xprop -id "$window" _NET_WM_ICON | head -c 200 > "$work/icon.txt"
# The title: the sky in the window's top left corner, after the splash and the fade-in.
titled=""
for _ in $(seq 1 $((title_seconds * 10))); do
    blue=$(import -window "$window" -crop 1x1+4+4 +repage txt:- 2> /dev/null | tail -1 |
           sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\3/p')
    [ -n "$blue" ] && [ "$blue" -gt 200 ] && { titled=yes; break; }
    sleep 0.1
done
[ -n "$titled" ] || { echo "no title after $title_seconds s"; exit 1; }
sleep 0.5
# Escape asks whether to leave; Left picks "yes", Enter leaves.
xdotool key Escape; sleep 0.5
xdotool key Left; sleep 0.3
xdotool key Return
for _ in $(seq 1 $((exit_seconds * 10))); do
    kill -0 "$game" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$game" 2> /dev/null && { echo "the game did not end through the exit question"; exit 1; }
wait "$game"
echo "$?" > "$work/status"
game=""
PLAY

say "playing $GAME from $WORK/elsewhere with HOME=$WORK/home"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$WORK/home" PATH="$PLAYER_PATH" \
    ALSOFT_CONF="$WORK/alsoft.conf" \
    timeout --kill-after=5 "$PLAY_SECONDS" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$WORK/play.sh" "$WORK" "$WINDOW_SECONDS" "$TITLE_SECONDS" "$EXIT_SECONDS" ||
    fail "the game could not be played to the end"

[ "$(cat "$WORK/status" 2> /dev/null)" = 0 ] || fail "the game ended with status $(cat "$WORK/status" 2> /dev/null)"
grep -q "Icon (64 x 64)" "$WORK/icon.txt" || fail "the window has not the game's icon: $(cat "$WORK/icon.txt")"
CONFIG=$WORK/home/.config/rallora
[ -f "$CONFIG/rlr_settings.cfg" ] || fail "no settings in $CONFIG"
[ -f "$CONFIG/rlr_preferences.cfg" ] || fail "no preferences in $CONFIG"
"$BUILD_DIR/rallora-checksettings" "$CONFIG/rlr_settings.cfg" || fail "the saved settings do not load cleanly"
[ -d "$WORK/home/.local/share/rallora" ] || fail "no folder for the records in $WORK/home/.local/share"
caches=("$WORK"/home/.cache/rallora/*/*/gradient.txt)
[ -f "${caches[0]}" ] || fail "no guidance cache in $WORK/home/.cache/rallora"
[ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the game wrote into the folder it was started from: $(ls -A "$WORK/elsewhere")"
snapshot > "$WORK/install-after.txt"
diff "$WORK/install-before.txt" "$WORK/install-after.txt" > "$WORK/install-diff.txt" ||
    fail "the game changed its install: $(cat "$WORK/install-diff.txt")"
say "the game ran from the PATH, kept its files in the player's folders and left its install alone"
say "removing the package"
