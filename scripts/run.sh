#!/usr/bin/env bash
# Starts the player. With no X display (a bare console or a remote shell) the
# panel is served to web browsers on this machine instead: the player prints
# the address to open (http://127.0.0.1:PORT/?token=...), with the port of
# general:webpanel when it is set, else any free one (QUORBEL_WEBPANEL
# overrides both). Ctrl+C ends it and saves the library and the settings.
set -u
bin=$1; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -z "${QUORBEL_WEBPANEL:-}" ]; then
    # The setting's port when the settings file names one, else any free one.
    cfg="$(dirname "$bin")/qrbskin/data/config.cfg"
    [ -f "$cfg" ] || cfg="${QUORBEL_HOME:-.}/qrbskin/data/config.cfg"
    port=$(sed -n 's/^[[:space:]]*webpanel[[:space:]]*=[[:space:]]*\([0-9]*\).*/\1/p' "$cfg" 2>/dev/null | head -1)
    export QUORBEL_WEBPANEL=${port:-auto}
    [ "$QUORBEL_WEBPANEL" = 0 ] && QUORBEL_WEBPANEL=auto
  fi
  echo "no X display: the panel is served to web browsers on this machine; open the address" \
       "the player prints below (touches, the soft keys and the console all work from the page)"
fi
exec "$bin" "$@"
