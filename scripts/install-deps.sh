#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when some are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake g++ make pkg-config
  libsfml-dev libopenal-dev libx11-dev zlib1g-dev
  # online races: UDP through ENet
  libenet-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick
  # make fuzz: clang with libFuzzer and the sanitizer runtimes; llvm-symbolizer for readable
  # sanitizer reports
  clang libclang-rt-dev llvm
  # make package and its checks: dpkg-shlibdeps finds the package's dependencies; the desktop
  # entry, AppStream metadata, manual page and package are validated; xprop reads the window's
  # icon; systemd-analyze checks the dedicated server's unit
  dpkg-dev lintian desktop-file-utils appstream man-db x11-utils systemd
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
