#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 tree, as on a new machine,
# and checks it there: `apt install ./quorbel_*.deb` works, `quorbel --version`
# runs, a start under Xvfb shows the launcher (its snapshot is copied out),
# SIGTERM ends it with its files in the XDG folders, and `apt remove` leaves
# none of the package's files behind.
#
#   sudo scripts/deb-check.sh [package.deb] [snapshot.png]
#
# Defaults: build-deb/packages/quorbel_*.deb (make deb) and
# build-deb/deb-check-launcher.png. Needs root (chroot), debootstrap (installed
# here when missing) and the Debian archive. The minbase tree debootstrap
# makes is kept in $DEB_CHECK_DIR (default /var/tmp/quorbel-deb-check/base)
# and copied for every run, so each run starts from a fresh machine.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$repo"/build-deb/packages/quorbel_*.deb 2>/dev/null | tail -1)}
shot=${2:-$repo/build-deb/deb-check-launcher.png}
[ -n "$deb" ] && [ -f "$deb" ] || { echo "deb-check: no package (make deb)" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "deb-check: needs root for chroot" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "deb-check: $tool missing (scripts/install-deps.sh)" >&2; exit 1; }
done
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends debootstrap
fi

cache=${DEB_CHECK_DIR:-/var/tmp/quorbel-deb-check}
mirror=${DEB_CHECK_MIRROR:-http://deb.debian.org/debian}
if [ ! -x "$cache/base/usr/bin/apt-get" ]; then
  echo "deb-check: making a minbase Debian 12 tree in $cache/base"
  rm -rf "$cache/base"
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$cache/base" "$mirror" >"$cache/debootstrap.log"
fi

root=$(mktemp -d "$cache/run-XXXXXX")
xvfb_pid=""
player_pid=""
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf "$root"
}
trap cleanup EXIT
cp -a "$cache/base/." "$root/"
mount -t proc proc "$root/proc"
# The point releases and security updates as well, as an installed machine has.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
echo "deb-check: apt install ./$(basename "$deb")"
in_root apt-get -qq update
cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./tmp/$(basename "$deb")" \
  >"$root/tmp/install.log" || { cat "$root/tmp/install.log" >&2; exit 1; }
in_root dpkg -L quorbel | sort >"$root/tmp/package-files"
in_root quorbel --version

echo "deb-check: a start under Xvfb"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$root/tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$root/tmp/display" ] && break; sleep 0.1; done
display=":$(cat "$root/tmp/display")"
# The X socket is an abstract one, which the tree shares with this machine.
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
  quorbel >"$root/tmp/player.log" 2>&1 &
player_pid=$!
for _ in $(seq 200); do grep -q "quorbel: started:" "$root/tmp/player.log" && break; sleep 0.1; done
grep -q "quorbel: started:" "$root/tmp/player.log" || { cat "$root/tmp/player.log" >&2; exit 1; }
sleep 2
DISPLAY=$display xdotool key ctrl+alt+s
snapshot=$root/root/.local/share/quorbel/qrb_snapshot.png
for _ in $(seq 50); do [ -s "$snapshot" ] && break; sleep 0.1; done
sleep 0.5
mkdir -p "$(dirname "$shot")"
cp "$snapshot" "$shot"
kill -TERM "$player_pid"
status=0
wait "$player_pid" || status=$?
player_pid=""
cat "$root/tmp/player.log"
[ "$status" -eq 0 ] || { echo "deb-check: the player ended with $status on SIGTERM" >&2; exit 1; }
[ -s "$root/root/.config/quorbel/config.cfg" ] ||
  { echo "deb-check: no settings in ~/.config/quorbel/" >&2; exit 1; }
echo "deb-check: the launcher's snapshot is $shot; the player's files:"
(cd "$root/root" && find .config/quorbel .local -type f | sort | sed 's/^/  ~\//')

echo "deb-check: apt remove quorbel"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorbel >/dev/null
left=0
while read -r path; do
  # Folders the package shares with others (/usr/share/man/man1, ...) stay.
  if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then echo "  left behind: $path"; left=1; fi
done <"$root/tmp/package-files"
[ -e "$root/usr/share/quorbel" ] && { echo "  left behind: /usr/share/quorbel"; left=1; }
[ "$left" -eq 0 ] || { echo "deb-check: apt remove left files behind" >&2; exit 1; }
echo "deb-check: removed, nothing of the package left; all checks passed"
