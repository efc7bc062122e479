#!/usr/bin/env bash
# Plays the game by hand under a virtual display, for looking at what a player sees: start it, click, press keys,
# take screenshots, stop it.
#   scripts/xvfb-walk.sh start [BUILD_FOLDER]   Xvfb on WALK_DISPLAY (:77 by default) of WALK_SCREEN (1024x768 by
#                                                default) and the game from
#                                                BUILD_FOLDER (build/release by default), with its own home in
#                                                WALK_HOME
#   scripts/xvfb-walk.sh shot NAME              screenshot to WALK_HOME/NAME.png
#   scripts/xvfb-walk.sh click X Y | rclick X Y  left or right click at a point of the screen
#   scripts/xvfb-walk.sh key KEY                one key (xdotool's names: Escape, Return, Right, h ...)
#   scripts/xvfb-walk.sh hold KEY SECONDS       a key held down
#   scripts/xvfb-walk.sh stop                   ends the game (the normal way, saving its settings) and Xvfb
# WALK_HOME (default /tmp/tidefront-walk) holds the game's user folder, so settings.xml can be written into
# WALK_HOME/data/Velmarn/Tidefront/ beforehand (it needs "Version" 2 or more to be read whole); TIDEFRONT_SEED
# (default 7) fixes the world.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
home="${WALK_HOME:-/tmp/tidefront-walk}"
export DISPLAY="${WALK_DISPLAY:-:77}"
mkdir -p "$home"
case "${1:-}" in
  start)
    build="$(cd "${2:-$root/build/release}" && pwd)"
    Xvfb "$DISPLAY" -screen 0 "${WALK_SCREEN:-1024x768}x24" >/dev/null 2>&1 &
    echo $! >"$home/xvfb.pid"
    sleep 1
    # The subshell becomes the game (exec), so the pid kept is the game's own and stop can end it.
    (cd "$build" && HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" SDL_AUDIODRIVER=dummy \
      TIDEFRONT_SEED="${TIDEFRONT_SEED:-7}" exec ./tidefront >"$home/game.out" 2>&1) &
    echo $! >"$home/game.pid"
    # The splash holds for two seconds before the title.
    sleep 4
    ;;
  shot)
    import -window root "$home/$2.png"
    echo "$home/$2.png"
    ;;
  click | rclick)
    xdotool mousemove "$2" "$3"
    sleep 0.2
    xdotool click "$([[ "$1" == click ]] && echo 1 || echo 3)"
    sleep 0.5
    ;;
  key)
    xdotool key "$2"
    sleep 0.5
    ;;
  hold)
    xdotool keydown "$2"
    sleep "$3"
    xdotool keyup "$2"
    sleep 0.3
    ;;
  stop)
    # The game ends the normal way on SIGTERM and writes its settings; the display goes only once it has gone.
    game="$(cat "$home/game.pid" 2>/dev/null || true)"
    if [[ -n "$game" ]] && kill -TERM "$game" 2>/dev/null; then
      for _ in $(seq 1 100); do
        kill -0 "$game" 2>/dev/null || break
        sleep 0.1
      done
    fi
    kill "$(cat "$home/xvfb.pid")" 2>/dev/null || true
    ;;
  *)
    sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
