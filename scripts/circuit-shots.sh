#!/bin/bash
# Screenshots of circuits as a player meets them, from the real game on a virtual display:
# the circuit menu's preview, the fly-over, the grid under the lights and the race behind the
# player's kart (with the minimap), for looking at new or changed circuits.
#   bash scripts/circuit-shots.sh BUILD_DIR OUT_DIR SCALE FIRST LAST
# takes circuits FIRST..LAST of the circuit menu (0 = the sprout cup's first, in the cups'
# order) in a window of SCALE times 256 x 224, writing OUT_DIR/NN_xSCALE_WHAT.png.
set -u
if [ $# -ne 5 ]; then
  echo "usage: bash scripts/circuit-shots.sh BUILD_DIR OUT_DIR SCALE FIRST LAST" >&2
  exit 2
fi
build=$(cd "$1" && pwd); out=$(mkdir -p "$2" && cd "$2" && pwd); scale=$3; first=$4; last=$5
for tool in xvfb-run xdotool import; do
  command -v $tool > /dev/null || { echo "Error: $tool is needed for the screenshots" >&2; exit 2; }
done

# One circuit: a copy of the game of its own (its settings apart from the build's), started on
# a virtual display of its own, through the menus into a versus race at 100 cc.
one_circuit() {
  local index=$1 run
  run=$(mktemp -d)
  mkdir "$run/game"
  cp "$build/rallora" "$run/game/"
  ln -s "$build/assets" "$run/game/assets"
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s/played.wav\n' "$run" > "$run/alsoft.conf"
  cat > "$run/shots.sh" <<'SCRIPT'
cd "$1/game"; out=$2; name=$3; down=$4; scale=$5
export ALSOFT_CONF="$1/alsoft.conf"
./rallora --scale "$scale" > "$1/game.log" 2>&1 &
game=$!
for i in $(seq 1 150); do
  window=$(xdotool search --name '^Rallora$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { kill $game; exit 3; }
shot() { import -window "$window" "$out/${name}_$1.png"; }
now_ms() { date +%s%3N; }
at() { local left=$(( t0 + $1 - $(now_ms) )); [ $left -gt 0 ] && sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"; }
dark() { [ "$(convert "$out/${name}_$1.png" -colorspace Gray -format '%[fx:mean<0.08?1:0]' info:)" = 1 ]; }
# The title: its sky in the top left corner.
for i in $(seq 1 600); do
  blue=$(import -window "$window" -crop 1x1+4+4 +repage txt:- 2>/dev/null | tail -1 |
         sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\3/p')
  [ -n "$blue" ] && [ "$blue" -gt 200 ] && break
  sleep 0.1
done
sleep 0.5
xdotool key Return
sleep 1; xdotool key Down; xdotool key Return
sleep 1; xdotool key Down; sleep 0.3; xdotool key Return
sleep 1.2
for i in $(seq 1 "$down"); do xdotool key Down; sleep 0.15; done
sleep 1; shot menu
xdotool key Return
sleep 2.5; xdotool key Return
sleep 0.3; xdotool key Return
sleep 1.3
for i in $(seq 1 300); do
  t0=$(now_ms); shot first; dark first || break; sleep 0.1
done
rm -f "$out/${name}_first.png"
at 2500; shot fly1
at 6000; shot fly2
at 9500; shot fly3
at 12600; shot grid
at 13600; xdotool keydown x
at 16500; shot race1
at 18500; shot race2
xdotool keyup x
kill $game; wait $game 2>/dev/null
exit 0
SCRIPT
  local name status attempt
  name=$(printf '%02d_x%s' "$index" "$scale")
  # Two virtual displays started at once now and then get one number, and the game then cannot
  # open its display (status 3): such a run is tried again, from another display number.
  for attempt in 1 2 3; do
    timeout 120 xvfb-run -a -n $((1000 + (RANDOM % 4000))) \
      -s "-screen 0 $((256 * scale + 64))x$((224 * scale + 64))x24" \
      bash "$run/shots.sh" "$run" "$out" "$name" "$index" "$scale"
    status=$?
    [ $status -eq 3 ] || break
  done
  [ $status -eq 0 ] || echo "Error: circuit $index at scale $scale: status $status ($(tail -2 "$run/game.log"))" >&2
  rm -rf "$run"
  return $status
}

status=0
for index in $(seq "$first" "$last"); do one_circuit "$index" || status=1; done
exit $status
