#!/usr/bin/env python3
"""Contact sheets and 320 x 240 mock-ups of GlassLite320 for a look by eye.

    python3 qrbskin/src/tools/preview.py [output folder, default /tmp/glasslite-preview]

Needs ImageMagick's convert and montage (Debian imagemagick). The mock-ups
place the images where the pages put them on a 320 x 240 panel; text that
the program prints is imitated with DejaVu Sans.
"""
import glob
import os
import subprocess
import sys

SKIN = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                     "GlassLite320"))
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
MONTAGE = "/usr/bin/montage" if os.path.exists("/usr/bin/montage") else "montage"
FONT = "DejaVu-Sans"

SCENE_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="320" height="240">
<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#2b4c7e"/><stop offset="0.55" stop-color="#e3925a"/>
<stop offset="0.56" stop-color="#3d5a3a"/><stop offset="1" stop-color="#1d2b1c"/></linearGradient>
<radialGradient id="sun" cx="0.7" cy="0.5" r="0.25"><stop offset="0" stop-color="#fff3c0"/>
<stop offset="1" stop-color="#fff3c0" stop-opacity="0"/></radialGradient></defs>
<rect width="320" height="240" fill="url(#s)"/><rect width="320" height="240" fill="url(#sun)"/>
<path d="M0 140 L60 95 L110 130 L170 80 L240 128 L320 100 V240 H0 Z" fill="#2a3b2c"/>
<path d="M0 175 Q80 150 160 170 T320 160 V240 H0 Z" fill="#16200f"/></svg>"""


def run(args):
    subprocess.run(args, check=True)


def sk(name):
    return os.path.join(SKIN, name)


class Mock:
    """Builds one ImageMagick command that composes images on a base."""

    def __init__(self, base):
        self.args = [CONVERT, base]

    def put(self, name, x, y, rows=None):
        src = sk(name)
        if rows is not None:   # keep only the bottom part (volume fill)
            self.args += ["(", src, "-gravity", "south", "-crop", f"x{rows}+0+0", "+repage",
                          ")", "-gravity", "northwest", "-geometry", f"+{x}+{y}",
                          "-composite"]
            return
        self.args += ["(", src, ")", "-gravity", "northwest", "-geometry", f"+{x}+{y}",
                      "-composite"]

    def rotated(self, name, angle):
        self.args += ["(", sk(name), "-background", "none", "-rotate", str(angle), ")",
                      "-gravity", "center", "-geometry", "+0+0", "-composite",
                      "-gravity", "northwest"]

    def text(self, x, y, s, colour="#e9eff6", size=10, bg=None):
        if bg:
            self.args += ["-undercolor", bg]
        self.args += ["-font", FONT, "-pointsize", str(size), "-fill", colour,
                      "-gravity", "northwest", "-annotate", f"+{x}+{y}", s]
        if bg:
            self.args += ["-undercolor", "none"]

    def draw(self, spec):
        self.args += ["-draw", spec]

    def region_shade(self, x1, y1, x2, y2, opacity=0.45):
        self.args += ["-fill", f"rgba(0,0,0,{opacity})", "-draw",
                      f"rectangle {x1},{y1} {x2},{y2}"]

    def save(self, out, zoom=2):
        run(self.args + ["-filter", "point", "-resize", f"{zoom * 100}%", out])


def sheets(out):
    groups = {
        "sheet_root": sorted(glob.glob(sk("*.png"))),
        "sheet_media": sorted(glob.glob(sk("media/*.png"))),
        "sheet_launcher": sorted(glob.glob(sk("pagelaunch/*.png"))),
        "sheet_shelf_clock": sorted(glob.glob(sk("shelf/*.png")) + glob.glob(sk("clock/*.png"))),
    }
    for stem, files in groups.items():
        small = [f for f in files if not f.endswith(("bgimage.png",))]
        run([MONTAGE, "-font", FONT, "-background", "#46505e", "-fill", "white", "-pointsize",
             "8", "-label", "%t"] + small + ["-tile", "10x", "-geometry", "+4+4",
                                             os.path.join(out, stem + ".png")])


def scene(out):
    p = os.path.join(out, "scene.svg")
    with open(p, "w") as f:
        f.write(SCENE_SVG)
    png = os.path.join(out, "scene.png")
    run(["rsvg-convert", "-o", png, p])
    return png


def launcher(out, base):
    m = Mock(base)
    icons = ["overlay", "browser", "clock", "cfg", "quit", "shelfplaylist", "album",
             "playlistplm", "playlists", "plctrl", "meta", "chapters", "subtitles", "dvb",
             "streaminfo", "lorenz", "particles", "rc", "tetris"]
    for i, n in enumerate(icons):
        m.put(f"pagelaunch/{n}.png", 22 + 58 * (i % 5), 8 + 58 * (i // 5))
    m.save(os.path.join(out, "mock_launcher.png"))
    return m


def media_page(out, base):
    m = Mock(base)
    m.region_shade(0, 172, 319, 239)
    m.draw("stroke #2E8FC0 line 0,172 319,172")
    m.put("timestamp.png", 92, 4)
    m.text(118, 10, "1:02:47/1:48:10", "#e9f5ff", 11, "#121a26")
    m.put("media/launchvlc.png", 42, 0)
    m.put("media/home.png", 283, 0)
    m.put("media/mhook.png", 0, 0)
    m.put("media/trackpos.png", 10, 44)
    for x in (80, 150, 205):
        m.draw(f"stroke #EAF4FF line {x},50 {x},55")
    m.draw("fill #39B9F2 stroke none rectangle 150,50 204,55")
    m.put("media/tracktip.png", 10 + 6 + int(292 * 0.58) - 8, 40)
    m.put("media/chapterprev.png", 38, 64)
    m.put("media/rewind.png", 86, 64)
    m.put("media/exitsm.png", 138, 66)
    m.put("media/fast_forward.png", 190, 64)
    m.put("media/chapternext.png", 238, 64)
    m.put("media/playlist1.png", 6, 104)
    skip = int((96 - 4) * 0.01 * 35)
    m.put("volume.png", 290, 72 + skip, rows=96 - skip)
    m.put("volumebase.png", 290, 72)
    for i, n in enumerate(["skip_backward", "pause", "stop", "skip_forward", "open"]):
        m.put(f"media/{n}.png", 64 * i, 175)
    m.put("cursor.png", 200 - 6, 150 - 2)
    m.save(os.path.join(out, "mock_media.png"))


def clock(out):
    m = Mock("xc:black")
    m.args = [CONVERT, "-size", "320x240", "xc:#000000"]
    m.put("clock/face.png", 48, 8)
    m.rotated("clock/sec.png", 0)
    m.rotated("clock/hr.png", 105)
    m.rotated("clock/min.png", 180)
    m.save(os.path.join(out, "mock_clock.png"))


def exit_overlay(out, base):
    m = Mock(base)
    icons = ["overlay", "browser", "clock", "cfg", "quit", "shelfplaylist", "album",
             "playlistplm", "playlists", "plctrl", "meta", "chapters", "subtitles", "dvb",
             "streaminfo", "lorenz", "particles", "rc", "tetris"]
    for i, n in enumerate(icons):
        m.put(f"pagelaunch/{n}.png", 22 + 58 * (i % 5), 8 + 58 * (i // 5))
    m.args += ["-region", "219x134+50+54", "-blur", "0x2", "+region"]
    m.put("exitbox.png", 44, 48)
    m.put("exit2.png", 60, 76)
    m.put("yes.png", 64, 120)
    m.put("no.png", 192, 120)
    m.save(os.path.join(out, "mock_exit.png"))


def browser(out, base):
    m = Mock(base)
    m.args += ["-blur", "0x1.5"]
    m.put("browsebase.png", 19, 31)
    m.put("bpathback.png", 28, 0)
    m.put("viewhl.png" if False else "play.png", 265, 33)
    m.put("close.png", 265, 82)
    m.put("audio.png", 265, 131)
    m.put("name_up.png", 265, 180)
    m.put("up.png", 2, 35)
    m.put("down.png", 2, 210)
    m.put("bsbar.png", 1, 61)
    m.text(60, 1, "/home/user/Music/", "#ffffff", 10)
    m.text(40, 16, "02 - Night Drive.flac", "#6cf5a8", 10)
    rows = [("Desktop", "#ffc45c", ""), ("Albums", "#9fd8ff", ""), ("Live", "#9fd8ff", ""),
            ("01 - Opening.flac", "#e9eff6", "24.1M"), ("02 - Night Drive.flac", "#6cf5a8",
                                                        "31.7M"),
            ("03 - Glass Harbour.mp3", "#e9eff6", "8.2M"), ("04 - Signal.ogg", "#e9eff6",
                                                             "6.9M")]
    for i, (t, c, size) in enumerate(rows):
        y = 35 + i * 16
        m.text(67, y, t, c, 10)
        if size:
            m.text(31, y + 1, size, "#8a9bb0", 8)
    m.save(os.path.join(out, "mock_browser.png"))


def config(out, base):
    m = Mock(base)
    m.put("ar177.png", 5, 5)
    m.put("vspectrometer.png", 5, 42)
    m.put("fpsoff.png", 5, 87)
    m.put("swaprboff.png", 5, 132)
    m.put("ur25.png", 5, 174)
    m.put("sleep30.png", 175, 5)
    m.put("title.png", 218, 86)
    m.put("wplaylist.png", 202, 122)
    m.put("subtitles.png", 235, 154)
    m.put("cfgclose.png", 250, 187)
    m.save(os.path.join(out, "mock_config.png"))


def meta_display(out):
    m = Mock(sk("bgimage.png"))
    aw = ah = 128
    x, y, w, h = 10, 10, 300, 220
    ax, ay = x + w - aw, y + (h - ah) // 2 + 1
    # artwork shadow pieces, copied as the drawing primitive does
    for (sx1, sy1, sx2, sy2, dx, dy) in [(32, 32, 63, 63, ax + aw - 16, ay + ah - 16),
                                         (0, 32, 31, 63, ax - 16, ay + ah - 16),
                                         (32, 0, 63, 31, ax + aw - 16, ay - 16)]:
        m.args += ["(", sk("artshadow.png"), "-crop", f"{sx2 - sx1 + 1}x{sy2 - sy1 + 1}+{sx1}+{sy1}",
                   "+repage", ")", "-geometry", f"+{dx}+{dy}", "-compose", "copy", "-composite",
                   "-compose", "over"]
    n = int(aw * 0.0625 - 2)
    for k in range(n):
        m.args += ["(", sk("artshadow.png"), "-crop", "16x32+23+32", "+repage", ")", "-geometry",
                   f"+{ax + 16 + 16 * k}+{ay + ah - 16}", "-compose", "copy", "-composite",
                   "-compose", "over"]
        m.args += ["(", sk("artshadow.png"), "-crop", "32x16+32+23", "+repage", ")", "-geometry",
                   f"+{ax + aw - 16}+{ay + 16 + 16 * k}", "-compose", "copy", "-composite",
                   "-compose", "over"]
    m.put("noart128x128.png", ax, ay)
    for i, (lab, val) in enumerate([("Title", "Glass Harbour"), ("Artist", "The Quiet Panels"),
                                    ("Album", "Lowlight"), ("Length", "4:21"),
                                    ("Position", "3")]):
        m.text(13, 12 + i * 15, lab + ":", "#8fd6ff", 10)
        m.text(13 + 8 * len(lab), 12 + i * 15, val, "#f2f6fa", 10)
    m.save(os.path.join(out, "mock_meta.png"))


def playlist_overlay(out, base):
    m = Mock(sk("bgimage.png"))
    for i in range(4):
        y = 1 + i * 69
        m.put("noart128x128.png", 2, y) if False else None
        m.args += ["(", sk("noart128x128.png"), "-resize", "65x65", ")", "-geometry",
                   f"+2+{y}", "-composite"]
        m.text(75, y + 18, f"{i + 1}: Track number {i + 1}", "#ffc45c" if i == 1 else "#e9eff6")
        m.text(75, y + 34, "The Quiet Panels", "#9fb2c6")
    m.put("media/close.png", 274, 0)
    m.put("media/plctrlon.png", 274, 42)
    m.put("media/plprev.png", 274, 84)
    m.put("media/plnext.png", 295, 84)
    # page 12 over it
    m.region_shade(4, 66, 314, 198, 0.5)
    m.draw("fill none stroke rgba(255,255,255,0.86) rectangle 6,69 312,195")
    m.draw("fill none stroke rgba(255,255,255,0.7) rectangle 4,67 314,197")
    m.put("media/plnavup.png", 39, 70)
    m.put("media/plnavdn.png", 39, 100)
    m.put("media/art.png", 101, 70)
    m.put("media/meta.png", 163, 70)
    m.put("media/plctrloff.png", 225, 70)
    for i, n in enumerate(["skip_backward", "play", "stop", "open", "skip_forward"]):
        m.put(f"media/{n}.png", 4 + 62 * i, 135)
    m.save(os.path.join(out, "mock_playlist_overlay.png"))


def shelf(out, base):
    m = Mock(sk("bgimage.png"))
    for dx, sc in ((-110, 0.68), (110, 0.68), (-55, 0.91), (55, 0.91), (0, 1.0)):
        size = int(128 * sc)
        x = 160 - size // 2 + dx
        y = int((240 - size / 2) / 2.2)
        m.args += ["(", sk("shelf/noart128x128.png"), "-resize", f"{size}x{size}", ")",
                   "-geometry", f"+{x}+{y}", "-composite"]
    m.text(120, 196, "Glass Harbour", "#ffffff", 11)
    m.text(135, 211, "4:21  (#3)", "#ffffff", 10)
    m.put("shelf/dropmenuopen.png", 50, 0)
    m.put("shelf/splplaying.png", 62, 1)
    for i, n in enumerate(["prev", "pause", "stop", "next", "meta"]):
        m.put(f"shelf/{n}.png", 95 + 33 * i, 1)
    m.put("shelf/dropmenuopenoverlay.png", 53, 33)
    m.put("shelf/close.png", 288, 10)
    m.put("shelf/shelfslidermid.png", 208, 222)
    m.put("shelf/shelfslidertip.png", 240, 221)
    m.save(os.path.join(out, "mock_shelf.png"))
    m = Mock(sk("bgimage.png"))
    m.put("shelf/dropmenuclosed.png", 53, 0)
    m.put("shelf/close.png", 288, 10)
    m.put("shelf/splplaying.png", 2, 2)
    m.save(os.path.join(out, "mock_shelf_closed.png"))


def meta_framed(out, base):
    m = Mock(base)
    m.region_shade(10, 10, 310, 230, 0.55)
    m.draw("fill none stroke #39B9F2 rectangle 9,9 311,231")
    m.put("mup.png", 136, 0)
    m.put("mdown.png", 136, 224)
    m.put("mleft.png", 0, 96)
    m.put("mright.png", 304, 96)
    for i, (lab, val) in enumerate([("Title", "Glass Harbour"), ("Artist", "The Quiet Panels"),
                                    ("Album", "Lowlight"), ("Length", "4:21")]):
        m.text(14, 14 + i * 15, lab + ":", "#8fd6ff", 11)
        m.text(14 + 8 * len(lab), 14 + i * 15, val, "#f2f6fa", 11)
    m.save(os.path.join(out, "mock_meta_framed.png"))


def small_pages(out, base):
    m = Mock(base)   # chapters
    m.region_shade(6, 15, 313, 224, 0.5)
    m.draw("fill none stroke #39B9F2 rectangle 5,14 314,225")
    m.put("left.png", 9, 18)
    m.put("righthl.png", 51, 18)
    m.text(86, 16, "1: Main feature", "#e9eff6", 11)
    m.text(240, 15, "[3 of 12]", "#9fb2c6", 11)
    for i in range(10):
        m.text(9, 38 + i * 19, f"Chapter {i + 1}", "#ffc45c" if i == 2 else "#e9eff6", 11)
    m.save(os.path.join(out, "mock_chapters.png"))
    m = Mock(base)   # programme guide
    m.put("media/escodec.png", 1, 0)
    m.put("media/epg.png", 43, 0)
    m.put("media/dvbsubs.png", 241, 0)
    m.put("media/dvbmeta.png", 283, 0)
    m.put("epgup.png", 136, 0)
    m.put("epgdown.png", 136, 224)
    m.put("epgleft.png", 0, 96)
    m.put("epgright.png", 304, 96)
    m.draw("fill #18405E stroke none rectangle 11,87 308,153")
    m.draw("stroke #39B9F2 line 10,87 309,87")
    m.draw("stroke #39B9F2 line 10,153 309,153")
    m.text(12, 90, "Tue 04 Mar 20:00  -  21:30  (01h 30m)", "#f2f6fa", 11)
    m.text(12, 106, "Channel One", "#f2f6fa", 11)
    m.text(12, 122, "Evening News", "#f2f6fa", 11)
    m.save(os.path.join(out, "mock_guide.png"))
    m = Mock(base)   # codec info, subtitles, image viewer
    m.put("media/atrack.png", 1, 0)
    m.put("media/essubs.png", 241, 0)
    m.put("media/metasm.png", 283, 0)
    m.put("sleft.png", 0, 96)
    m.put("srighthl.png", 304, 96)
    m.put("cfgclose.png", 250, 148)
    m.put("inext.png", 275, 200 - 200)
    m.save(os.path.join(out, "mock_codec.png"))
    m = Mock(base)
    m.put("iprev.png", 187, 0)
    m.put("irotatehl.png", 231, 0)
    m.put("inext.png", 275, 0)
    m.put("subtitlebase.png", 60, 80)
    m.put("subtitlebase.png", 60, 96)
    m.save(os.path.join(out, "mock_viewer.png"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/glasslite-preview"
    os.makedirs(out, exist_ok=True)
    sheets(out)
    base = scene(out)
    launcher(out, base)
    media_page(out, base)
    clock(out)
    exit_overlay(out, base)
    browser(out, base)
    config(out, base)
    meta_display(out)
    playlist_overlay(out, base)
    shelf(out, base)
    meta_framed(out, base)
    small_pages(out, base)
    print("previews in", out)


if __name__ == "__main__":
    main()
