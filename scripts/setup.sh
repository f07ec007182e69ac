#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Vortelia need.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
  qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libisal-dev libmpfr-dev libgmp-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev ffmpeg parallel
  fonts-liberation2 fonts-dejavu-core
  locales
  xvfb xauth xdotool x11-apps imagemagick
  clang libclang-rt-14-dev
  qemu-user
  desktop-file-utils appstream dpkg-dev file man-db lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The window tests switch to a Swedish locale to check the decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^sv_SE\.utf8$'; then
  echo "setup: generating sv_SE.UTF-8"
  $SUDO sed -i 's/^# *\(sv_SE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^sv_SE.UTF-8 UTF-8' /etc/locale.gen || echo 'sv_SE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
