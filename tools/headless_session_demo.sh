#!/usr/bin/env bash
# Starts the bundled test game-server peer on loopback and runs the native
# session client against it through the headless runner, from a session URL,
# printing what each side sees. The server streams for the given seconds
# (first argument, default 5) an H.264 clip (DEMO_VIDEO, default 320x240;
# "none" for no video) and a stereo chirp (DEMO_AUDIO=0 for none), which
# plays on OpenAL Soft's null back end unless ALSOFT_DRIVERS says otherwise.
# The runner hands every picture over as XRGB, writes every 30th to
# build/tools/frames/ as PNG, prints the diagnostics text, and, once the
# server has stopped, reports the session closed (code N12) after the
# client's 10 s stall time.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-5}"
video="${DEMO_VIDEO:-320x240}"
video_args=(); png_args=(); audio_args=()
[ "${DEMO_AUDIO:-1}" != "0" ] && audio_args=(--audio)
if [ "$video" != "none" ]; then
  video_args=(--video "$video")
  mkdir -p "$here/frames"
  rm -f "$here"/frames/*.png
  png_args=(--png-every 30 --png-dir "$here/frames")
fi
log="$(mktemp)"
"$here/vl_test_game_server" --seconds "$seconds" "${video_args[@]}" "${audio_args[@]}" >"$log" 2>&1 &
peer=$!
cleanup() {
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT

# The peer prints "LISTEN <tcp> RTP <rtp> OFFSET <n>" once it listens.
line=""
for _ in $(seq 1 100); do
  line="$(grep -m1 '^LISTEN ' "$log" || true)"
  [ -n "$line" ] && break
  kill -0 "$peer" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$line" ]; then
  echo "the test game server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
read -r _ tcp _ rtp _ offset <<<"$line"
echo "Test game server on 127.0.0.1:$tcp (RTP port $rtp)"
status=0
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
"$here/vl_headless_session" "vortelune://server=127.0.0.1&port=$tcp&sessionId=demo" --seconds $((seconds + 15)) \
  --rtp-port-offset "$offset" --diagnostics "${png_args[@]}" || status=$?
[ ${#png_args[@]} -gt 0 ] && echo "Pictures received: $here/frames/"
echo "--- what the test game server saw ---"
kill "$peer" 2>/dev/null || true
wait "$peer" 2>/dev/null || true
grep -v '^LISTEN ' "$log" || true
exit $status
