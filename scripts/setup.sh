#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its package checks
# need, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libgl-dev libgtk-3-dev libpango1.0-dev libcairo2-dev
  fonts-liberation fonts-dejavu-core libopenal-dev libgsm1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
  nlohmann-json3-dev libenet-dev
  xvfb xauth libgl1-mesa-dri libegl1 libegl-mesa0 xdotool libxmp4 libxmp-dev
  ffmpeg python3
  lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
