#!/usr/bin/env bash
# A Wine session for the Windows products' tests: its own prefix, a virtual
# display (Xvfb) and a wine server kept running between the tests.
#
#   wine_session.sh start STATE   make the prefix (once), start Xvfb and the server
#   wine_session.sh run STATE PROGRAM [ARG...]   run a Windows program in it
#   wine_session.sh stop STATE    stop the server and the display
#
# STATE is a folder of the build. The session's services are started with
# their output on /dev/null: started by a test, they would hold its pipes
# open after it ended. A test run that is cut short leaves nothing behind
# for long: the server ends once idle, and the display with it.
set -euo pipefail
command=$1 state=$2
shift 2

export WINEPREFIX="$state/prefix" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32

stop() {
  if [ -f "$state/xvfb.pid" ]; then
    WINEPREFIX="$state/prefix" wineserver -k 2>/dev/null || true
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -f "$state/xvfb.pid" "$state/display"
  fi
}

case $command in
start)
  mkdir -p "$state"
  stop
  trap 'stop' ERR
  # Xvfb picks a free display and writes its number on the descriptor given.
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$state/display.new" 2>/dev/null &
  echo $! >"$state/xvfb.pid"
  for _ in $(seq 100); do
    [ -s "$state/display.new" ] && break
    sleep 0.1
  done
  [ -s "$state/display.new" ] || { echo "wine_session: Xvfb did not start" >&2; exit 1; }
  echo ":$(head -n 1 "$state/display.new")" >"$state/display"
  rm -f "$state/display.new"
  export DISPLAY=$(cat "$state/display")
  # The server lives on while the tests run and ends two minutes after the
  # last; the display follows it.
  mkdir -p "$WINEPREFIX"
  wineserver -p120 </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
  (
    wineserver -w
    kill "$(cat "$state/xvfb.pid" 2>/dev/null)" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
  trap - ERR
  ;;
run)
  [ -f "$state/display" ] || { echo "wine_session: no session in $state (start it first)" >&2; exit 1; }
  export DISPLAY=$(cat "$state/display")
  exec wine "$@"
  ;;
stop) stop ;;
*)
  echo "wine_session: start, run or stop" >&2
  exit 2
  ;;
esac
