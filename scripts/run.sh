#!/usr/bin/env bash
# Builds the client and runs the main job: the Vortelune program.
#
#   scripts/run.sh [--seconds N] [--screenshot FILE] [program options...]
#   scripts/run.sh --headless-demo [seconds]
#
# With a display (DISPLAY set) the program runs in the foreground until its
# window is closed. Without one it runs on a private Xvfb for N seconds
# (default 8), a screenshot of the screen is saved (default
# build/vortelune-screenshot.png), and the program is ended with SIGTERM.
# Program options (see build/app/vortelune --help) pass through, e.g.
# --start-address ms-appx-web:///testpage.html for the bundled test page.
# --headless-demo runs the streaming session demo instead (no window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ "${1:-}" = "--headless-demo" ]; then
  shift
  exec build/tools/headless_session_demo.sh "$@"
fi

program=build/app/vortelune
if [ ! -x "$program" ]; then
  echo "The build made no $program." >&2
  exit 1
fi

seconds=8
shot=build/vortelune-screenshot.png
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --screenshot) shot="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "${args[@]}"
fi

# A private X server: Xvfb picks a free display and writes its number to fd 3.
workdir=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset +extension GLX \
  3>"$workdir/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.1
done
if [ ! -s "$workdir/display" ]; then
  echo "Xvfb did not start." >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$workdir/display")"
echo "Running $program on a private X server ($DISPLAY) for $seconds s"

"$program" "${args[@]}" &
app_pid=$!
sleep "$seconds"
status=0
if kill -0 "$app_pid" 2>/dev/null; then
  import -window root "$shot"
  echo "Screenshot: $shot"
  kill -TERM "$app_pid"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" || status=$?
else
  wait "$app_pid" || status=$?
  echo "The program ended early (status $status)." >&2
  [ "$status" -eq 0 ] && status=1
fi
app_pid=""
exit "$status"
