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
  libtinyxml2-dev libminizip-dev libxxhash-dev libpolyclipping-dev libgeos-dev uthash-dev
  libglfw3-dev libxss-dev libgtk-3-dev libxi-dev libwebkit2gtk-4.1-dev libsecret-1-dev libicu-dev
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

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # tshark asks whether non-root users may capture; the default answer is fine.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections || true
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages the tests use as independent producers (a real texture
# packer's sprite sheets), pinned, in one folder outside the tree with the
# machine's Node.js. Tests that need them skip when they are missing, so a
# failed install is reported and not fatal.
NODE_TOOLS_DIR=${VL_NODE_TOOLS_DIR:-/usr/local/lib/vortelune-node-tools}
NODE_TOOLS=(free-tex-packer-core@0.3.9)
if command -v npm >/dev/null 2>&1; then
  node_missing=()
  for t in "${NODE_TOOLS[@]}"; do
    name=${t%@*}; version=${t##*@}
    if ! grep -qs "\"version\": \"$version\"" "$NODE_TOOLS_DIR/node_modules/$name/package.json"; then
      node_missing+=("$t")
    fi
  done
  if [ ${#node_missing[@]} -gt 0 ]; then
    echo "install-deps: installing npm ${node_missing[*]} into $NODE_TOOLS_DIR"
    $SUDO mkdir -p "$NODE_TOOLS_DIR"
    $SUDO npm install --prefix "$NODE_TOOLS_DIR" --no-audit --no-fund --loglevel=error "${node_missing[@]}" ||
      echo "install-deps: npm ${node_missing[*]} not installed; the tests that use them skip"
  fi
fi
