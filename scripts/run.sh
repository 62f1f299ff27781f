#!/usr/bin/env bash
# Builds the client and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/tools/headless_session_demo.sh ]; then
  exec build/tools/headless_session_demo.sh "$@"
fi
echo "No main job exists yet: the build has no runnable client program so far."
