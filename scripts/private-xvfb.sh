# Sourced by the scripts that run the real player: start_private_xvfb FOLDER
# starts an Xvfb on a display the server picks itself (its number goes to
# FOLDER/display), sets xvfb to its process id for the caller's clean-up and
# exports DISPLAY. Ends the script when the server does not start.
start_private_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.05; done
  [ -s "$1/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$1/display")"
}
