#!/usr/bin/env bash
# Installs the Debian 12 packages Quorbel needs to build, run and test
# (with the argument "deb", also those it is packaged with).
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang libclang-rt-14-dev libtsan2
  llvm-14  # llvm-profdata and llvm-cov: the fuzz targets' line coverage
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the program links
  libsdl2-dev libiniparser-dev libvlc-dev libvlccore-dev vlc-plugin-base vlc-plugin-visualization
  libfreetype-dev libstb-dev libpng-dev
  libsystemd-dev  # sd-bus: desktop media control on the session D-Bus
  libwebsockets-dev  # the web panel's HTTP and WebSocket server
  # faces of the font table (DejaVu Sans Condensed is in -extra) and the
  # fallback face for glyphs DejaVu lacks
  fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
  libx11-dev libxtst-dev libxi-dev libxkbcommon-dev libxext-dev libxrender-dev libglfw3-dev libglu1-mesa-dev libegl-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0  # OpenGL scenes: Mesa software rendering, GLX and EGL
  # benchmark peers
  libpixman-1-dev libturbojpeg0-dev libswscale-dev vlc-bin  # vlc-bin: cvlc, the video cost peer
  # window tests, user checks and test media
  xvfb xauth xdotool x11-apps imagemagick ffmpeg sox
  dbus-daemon dbus-bin playerctl  # a private session bus and a desktop client for its tests
  librsvg2-bin optipng python3  # skin rendering (qrbskin/src/render.py)
  chromium  # the web panel's browser test (driven by puppeteer-core from tests/web/)
  # checks of the installed files: desktop entry, AppStream file, man pages, user unit
  desktop-file-utils appstream man-db systemd
)
# node and npm for the browser test: Debian's, unless this machine has them
# from elsewhere already.
if ! command -v node >/dev/null; then packages+=(nodejs); fi
if ! command -v npm >/dev/null; then packages+=(npm); fi
# `install-deps.sh deb`: also what the Debian package is made and checked
# with (make deb): dpkg-shlibdeps and lintian.
if [ "${1:-}" = deb ]; then
  packages+=(dpkg-dev lintian)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager (an unattended upgrade, a second install) may hold
# the dpkg lock: wait for it rather than fail at once.
wait_lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${wait_lock[@]}" update -qq
$SUDO apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
