#!/usr/bin/env bash
# Starts the player. With no X display (a bare console or a remote shell) the
# virtual panel runs on a private Xvfb so that the program still starts; its
# panel is seen through snapshots taken with the Ctrl+Alt+S hotkey there.
set -u
bin=$1; shift
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    echo "no X display: starting the player on a private Xvfb at $DISPLAY (it is not visible" \
         "here; Ctrl+Alt+S there saves the panel as qrb_snapshot.png in the program folder, for" \
         "example: DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY xdotool key ctrl+alt+s; end it with" \
         "Ctrl+C, which saves the library and the settings)"
    exec "$0" "$@"' "$bin" "$@"
fi
exec "$bin" "$@"
