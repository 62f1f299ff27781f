#!/usr/bin/env bash
# Builds the client and runs the main job: the Vortelune program.
#
#   scripts/run.sh [--seconds N] [--screenshot FILE] [program options...]
#   scripts/run.sh --play [--seconds N] [--screenshot FILE] [program options...]
#   scripts/run.sh --headless-demo [SECONDS]
#   scripts/run.sh --help
#   scripts/run.sh --build-dir DIR [any of the above]
#
# With a display (DISPLAY set) the program runs in the foreground until its
# window is closed. Without one it runs on a private Xvfb for N seconds
# (default 8), a screenshot of the screen is saved (default
# build/vortelune-screenshot.png), and the program is ended with SIGTERM.
# Program options (see build/app/vortelune --help) pass through, e.g.
# --start-address ms-appx-web:///testpage.html for the bundled test page.
# --play plays a game: the bundled test game server streams a clip with a
# HUD on loopback and takes keyboard input (control style 8), a local
# front-end page starts a challenge session, and the developer program
# (build/app/vortelune-dev) shows the stream in its window; the server's
# input lines ("server: input p0 k36+": key 36, A, pressed) are printed as
# they come, and what the server saw at the end.
# --headless-demo runs the streaming session demo instead (no window).
# --build-dir DIR runs the programs of a build made before (the tests run
# the script on theirs): nothing is installed or built, and the screenshot
# goes to DIR by default.
# --play, --headless-demo, --seconds, --screenshot and --build-dir may stand
# anywhere among the options; the problems of a bad command line are said
# before anything is built. Relative paths are from the checkout's top.
set -euo pipefail
cd "$(dirname "$0")/.."

usage_text() {
  cat <<'USAGE'
usage: scripts/run.sh [--seconds N] [--screenshot FILE] [program options...]
       scripts/run.sh --play [--seconds N] [--screenshot FILE] [program options...]
       scripts/run.sh --headless-demo [SECONDS]
       scripts/run.sh --help
       scripts/run.sh --build-dir DIR ...   (run an existing build; nothing is installed or built)
USAGE
}
fail() {
  echo "scripts/run.sh: $1" >&2
  usage_text >&2
  exit 2
}

mode=window
seconds=""
shot=""
build=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --play)
      [ "$mode" = demo ] && fail "--play and --headless-demo do not go together"
      mode=play; shift ;;
    --headless-demo)
      [ "$mode" = play ] && fail "--play and --headless-demo do not go together"
      mode=demo; shift
      if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi ;;
    --seconds)
      [ $# -ge 2 ] || fail "missing value after --seconds"
      [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 3600 ] ||
        fail "--seconds takes a whole number of seconds, 1 to 3600 (not '$2')"
      seconds=$2; shift 2 ;;
    --screenshot)
      [ $# -ge 2 ] && [ -n "$2" ] || fail "missing value after --screenshot"
      shot=$2; shift 2 ;;
    --build-dir)
      [ $# -ge 2 ] && [ -n "$2" ] || fail "missing value after --build-dir"
      [ -d "$2" ] || fail "no build folder '$2'"
      build=$2; shift 2 ;;
    -h|--help)
      usage_text
      echo "(the program's own options: build/app/vortelune --help, once built)"
      exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ "$mode" = demo ] && [ ${#args[@]} -gt 0 ]; then
  fail "--headless-demo takes only a number of seconds, not '${args[*]}'"
fi
if [ "$mode" = demo ] && [ "$seconds" = 0 ]; then
  fail "--headless-demo takes a number of seconds from 1"
fi

if [ -z "$build" ]; then
  build=build
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)"
fi
shot=${shot:-$build/vortelune-screenshot.png}

if [ "$mode" = demo ]; then
  exec "$build/tools/headless_session_demo.sh" ${seconds:+"$seconds"}
fi

program=$build/app/vortelune
[ "$mode" = play ] && program=$build/app/vortelune-dev
if [ ! -x "$program" ]; then
  echo "The build made no $program." >&2
  exit 1
fi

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

# What the test game server saw (its lines but the pings), once it is done.
server_report() {
  [ -n "$peer_pid" ] || return 0
  kill "$peer_pid" 2>/dev/null || true
  wait "$peer_pid" 2>/dev/null || true
  peer_pid=""
  echo "--- what the test game server saw ---"
  grep -v -E '^LISTEN |^server: ping reply ' "$workdir/server.log" || true
}

if [ "$mode" = play ]; then
  # The test game server streams a 640x360 H.264 clip and a stereo chirp
  # (on OpenAL Soft's null back end unless ALSOFT_DRIVERS says otherwise),
  # sends two HUD items, and takes the keyboard (control style 8: keys and
  # a digital joystick).
  stream_seconds=${seconds:-14}
  [ -n "${DISPLAY:-}" ] && [ -z "$seconds" ] && stream_seconds=120
  "$build/tools/vl_test_game_server" --seconds "$((stream_seconds + 10))" --video 640x360 --audio --hud --input 8 \
    >"$workdir/server.log" 2>&1 &
  peer_pid=$!
  listen=$(wait_for_line "$workdir/server.log" '^LISTEN ')
  if [ -z "$listen" ]; then
    echo "The test game server did not start:" >&2
    cat "$workdir/server.log" >&2
    exit 1
  fi
  read -r _ tcp _ _ _ offset <<<"$listen"
  # The front end: a page on loopback that asks for a challenge session,
  # whose HUD shows the server's items once the intro's countdown is over.
  mkdir -p "$workdir/pages"
  cat >"$workdir/pages/play.html" <<PAGE
<!doctype html><html><head><meta charset="utf-8"><title>Vortelune test game</title></head>
<body style="margin:0;height:100vh;background:#1b1f3b;color:#fff;font:28px 'DejaVu Sans',sans-serif;
display:flex;align-items:center;justify-content:center">Starting the test game...
<script>setTimeout(function () { window.webkit.messageHandlers.vortelune.postMessage(
'vortelune://server=127.0.0.1&port=$tcp&sessionId=play&userId=player&challengeStyle=intro'); }, 1000);</script>
</body></html>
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
  echo "Play: once the countdown is over, press letters, the arrows or Space in the Vortelune window" \
    "(Escape pauses); the test game server prints each key it gets, e.g. 'server: input p0 k36+' when A" \
    "goes down ('-' when it goes up)."
  # The server's input lines as they come, until it ends.
  tail -n +1 -f --pid="$peer_pid" "$workdir/server.log" 2>/dev/null |
    grep --line-buffered -E '^server: (input|refused)' &
  args=(--start-address "http://127.0.0.1:$http_port/play.html" --rtp-port-offset "$offset" ${args[@]+"${args[@]}"})
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
  seconds=$stream_seconds
fi
seconds=${seconds:-8}

if [ -n "${DISPLAY:-}" ]; then
  status=0
  "$program" ${args[@]+"${args[@]}"} || status=$?
  server_report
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

"$program" ${args[@]+"${args[@]}"} &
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
server_report
exit "$status"
