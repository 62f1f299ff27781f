#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need.
# Idempotent: asks apt only for what is missing, and updates the lists only then.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the code links
  libcurl4-openssl-dev zlib1g-dev liblz4-dev libzstd-dev libopus-dev libopenal-dev
  libavcodec-dev libavutil-dev libswscale-dev uuid-dev nlohmann-json3-dev
  libsdl2-dev libglfw3-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig-dev
  libtinyxml2-dev libminizip-dev libxxhash-dev libpolyclipping-dev uthash-dev
  libglfw3-dev libxss-dev libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libicu-dev
  # programs the client starts (openURL hands addresses to xdg-open)
  xdg-utils
  # real peers and tools the tests drive
  ffmpeg x264 lz4 zstd pigz openssl curl jq sox tshark influxdb influxdb-client
  python3 python3-lz4 python3-zstandard
  xvfb xauth libgl1-mesa-dri mesa-utils x11-utils xdotool openbox xclip imagemagick
  dbus dbus-x11 gnome-keyring libsecret-tools
  # independent checkers the tests compare with
  libglm-dev libcairo2-dev python3-cairo python3-pil python3-numpy python3-freetype python3-fonttools
  python3-shapely etc1tool pngcheck libjpeg-turbo-progs glslang-tools apitrace
  icu-devtools unicode-data locales zip unzip valgrind
  # fonts shipped in place of the application's own, and for CJK tests
  fonts-dejavu-core fonts-liberation fonts-wqy-zenhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# tshark asks whether non-root users may capture; the default answer is fine.
echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections || true
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
