#!/usr/bin/env bash
# Builds the client and runs the main job: the Vortelune program.
#
#   scripts/run.sh [--seconds N] [--screenshot FILE] [program options...]
#   scripts/run.sh --play [--seconds N] [--screenshot FILE] [program options...]
#   scripts/run.sh --headless-demo [seconds]
#
# With a display (DISPLAY set) the program runs in the foreground until its
# window is closed. Without one it runs on a private Xvfb for N seconds
# (default 8), a screenshot of the screen is saved (default
# build/vortelune-screenshot.png), and the program is ended with SIGTERM.
# Program options (see build/app/vortelune --help) pass through, e.g.
# --start-address ms-appx-web:///testpage.html for the bundled test page.
# --play plays a game: the bundled test game server streams a clip on
# loopback, a local front-end page starts the session, and the developer
# program (build/app/vortelune-dev) shows the stream in its window.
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
play=0
if [ "${1:-}" = "--play" ]; then
  shift
  play=1
  program=build/app/vortelune-dev
fi
if [ ! -x "$program" ]; then
  echo "The build made no $program." >&2
  exit 1
fi

seconds=""
shot=build/vortelune-screenshot.png
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --screenshot) shot="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

workdir=$(mktemp -d)
xvfb_pid=""
app_pid=""
peer_pid=""
http_pid=""
cleanup() {
  for pid in "$app_pid" "$http_pid" "$peer_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  rm -rf "$workdir"
}
trap cleanup EXIT

# Waits up to 10 s for a line matching $2 in file $1 and prints it.
wait_for_line() {
  local line=""
  for _ in $(seq 100); do
    line=$(grep -m1 -E "$2" "$1" || true)
    [ -n "$line" ] && break
    sleep 0.1
  done
  echo "$line"
}

if [ "$play" = 1 ]; then
  # The test game server streams a 640x360 H.264 clip and a stereo chirp
  # (on OpenAL Soft's null back end unless ALSOFT_DRIVERS says otherwise).
  stream_seconds=${seconds:-12}
  [ -n "${DISPLAY:-}" ] && [ -z "$seconds" ] && stream_seconds=120
  build/tools/vl_test_game_server --seconds "$((stream_seconds + 10))" --video 640x360 --audio --hud \
    >"$workdir/server.log" 2>&1 &
  peer_pid=$!
  listen=$(wait_for_line "$workdir/server.log" '^LISTEN ')
  if [ -z "$listen" ]; then
    echo "The test game server did not start:" >&2
    cat "$workdir/server.log" >&2
    exit 1
  fi
  read -r _ tcp _ _ _ offset <<<"$listen"
  # The front end: a page on loopback that asks for the session.
  mkdir -p "$workdir/pages"
  cat >"$workdir/pages/play.html" <<PAGE
<!doctype html><html><head><meta charset="utf-8"><title>Vortelune test game</title></head>
<body style="margin:0;height:100vh;background:#1b1f3b;color:#fff;font:28px 'DejaVu Sans',sans-serif;
display:flex;align-items:center;justify-content:center">Starting the test game...
<script>setTimeout(function () { window.webkit.messageHandlers.vortelune.postMessage(
'vortelune://server=127.0.0.1&port=$tcp&sessionId=play&userId=player'); }, 1000);</script></body></html>
PAGE
  python3 -m http.server 0 --bind 127.0.0.1 --directory "$workdir/pages" >"$workdir/http.log" 2>&1 &
  http_pid=$!
  served=$(wait_for_line "$workdir/http.log" 'port [0-9]+')
  http_port=$(grep -oE 'port [0-9]+' <<<"$served" | grep -oE '[0-9]+' || true)
  if [ -z "$http_port" ]; then
    echo "The page server did not start." >&2
    exit 1
  fi
  echo "Test game server on 127.0.0.1:$tcp, front-end page http://127.0.0.1:$http_port/play.html"
  args=(--start-address "http://127.0.0.1:$http_port/play.html" --rtp-port-offset "$offset" "${args[@]}")
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
  seconds=$stream_seconds
fi
seconds=${seconds:-8}

if [ -n "${DISPLAY:-}" ]; then
  status=0
  "$program" "${args[@]}" || status=$?
  exit "$status"
fi

# A private X server: Xvfb picks a free display and writes its number to fd 3.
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
