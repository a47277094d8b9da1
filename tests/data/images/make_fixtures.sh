#!/bin/sh
# Makes the image fixtures of the pixlane image tests (needs ImageMagick and
# python3). Run from anywhere; writes beside this script.
set -eu
cd "$(dirname "$0")"

# The 4 x 3 test picture, as raw RGBA rows:
#   red         green        blue         white
#   black       grey 0x80    yellow       cyan
#   clear       red at 0x80  magenta      dark 0x20 0x40 0x60
python3 - > colours.rgba <<'PY'
import sys
px = [(255,0,0,255),(0,255,0,255),(0,0,255,255),(255,255,255,255),
      (0,0,0,255),(128,128,128,255),(255,255,0,255),(0,255,255,255),
      (0,0,0,0),(255,0,0,128),(255,0,255,255),(32,64,96,255)]
sys.stdout.buffer.write(bytes(c for p in px for c in p))
PY
convert -size 4x3 -depth 8 rgba:colours.rgba png32:colours.png
# TGA written by hand: ImageMagick 6 stores the rows top first but marks the
# file as bottom first.
python3 - <<'PY'
import struct
raw = open('colours.rgba', 'rb').read()
head = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, 4, 3, 32, 0x28)
body = b''.join(bytes((raw[i + 2], raw[i + 1], raw[i], raw[i + 3])) for i in range(0, len(raw), 4))
open('colours.tga', 'wb').write(head + body)
PY
convert -size 4x3 -depth 8 rgba:colours.rgba -background black -alpha remove -alpha off BMP3:colours.bmp
# GIF: the opaque picture first, then an all-black second picture that must
# not be the one loaded.
convert -size 4x3 -depth 8 rgba:colours.rgba -background black -alpha remove -alpha off \
    \( -size 4x3 xc:black \) -set delay 10 colours.gif
# JPEG is lossy: 8 x 8 blocks of the first two rows' colours.
convert -size 4x3 -depth 8 rgba:colours.rgba -crop 4x2+0+0 +repage -alpha off -filter point \
    -resize 3200% -quality 95 blocks.jpg
rm colours.rgba

# Broken files: cut short, not an image, empty, and headers claiming
# 30000 x 30000 pixels.
head -c 60 colours.png > truncated.png
printf 'This is a text file, not a picture.\n' > notimage.png
: > empty.png
python3 - <<'PY'
import struct, zlib
ihdr = struct.pack('>IIBBBBB', 30000, 30000, 8, 6, 0, 0, 0)
chunk = struct.pack('>I', len(ihdr)) + b'IHDR' + ihdr + struct.pack('>I', zlib.crc32(b'IHDR' + ihdr))
open('huge.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk)
bmp = b'BM' + struct.pack('<IHHI', 54 + 16, 0, 0, 54)
bmp += struct.pack('<IiiHHIIiiII', 40, 30000, 30000, 1, 24, 0, 0, 2835, 2835, 0, 0)
open('huge.bmp', 'wb').write(bmp + b'\0' * 16)
PY
