#!/usr/bin/env bash
# Starts the player. With no X display (a bare console or a remote shell) the
# virtual panel runs on a private Xvfb so that the program still starts.
set -u
bin=$1; shift
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  echo "no X display: starting the player on a private Xvfb (it is not visible here;" \
       "end it with Ctrl+C, which saves the library and the settings)"
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$bin" "$@"
fi
exec "$bin" "$@"
