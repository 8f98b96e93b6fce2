#!/usr/bin/env bash
# Runs the whole suite under a virtual display, with OpenAL Soft writing what is played into
# a WAV file instead of a sound card. Arguments after the build folder go to ctest (-R REGEX
# picks tests).
set -euo pipefail
BUILD_DIR=$(cd "${1:-build}" && pwd)
shift $(($# > 0 ? 1 : 0))

AUDIO_DIR="$BUILD_DIR/test-audio"
mkdir -p "$AUDIO_DIR"
cat > "$AUDIO_DIR/alsoft.conf" <<CONF
[general]
drivers=wave
[wave]
file=$AUDIO_DIR/played.wav
CONF
export ALSOFT_CONF="$AUDIO_DIR/alsoft.conf"
export RALLORA_WAVE_FILE="$AUDIO_DIR/played.wav"

cd "$BUILD_DIR"
# -noreset: by default the X server resets whenever its last client leaves, and a test process
# connecting at that moment fails to open the display. Every process that holds a class-wide
# texture connects at start-up, so with many short test processes this happens now and then.
xvfb-run -a -s "-screen 0 2560x1600x24 -noreset" ctest --output-on-failure -j 2 "$@"
