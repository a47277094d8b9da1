"""Every image of GlassLite320: file name, size, where it is used, how it is drawn.

Sizes follow the page layouts on a 320 x 240 panel; `images.tsv` beside
render.py is written from this table.
"""
from . import parts, oneoffs
from .style import ACCENT, AMBER, RED, GREEN, VIOLET, GLYPH
from .parts import (tile_button, round_button, arrow_tab, launcher_icon, config_button,
                    side_button, small_tile)

IMAGES = []   # (name, w, h, where, description, builder)


def img(name, w, h, where, desc, build):
    IMAGES.append((name, w, h, where, desc, build))


# --- start-up and whole-panel images -----------------------------------------
img("swatch.png", 9, 22, "video page open, skin reload",
    "colour cells read at (column, row); see swatch.tsv", None)
img("bgimage.png", 320, 240, "audio without visualisation (copied whole)",
    "opaque dark glass background", oneoffs.bgimage)
img("cursor.png", 22, 26, "main loop, cursor mode (pixel (6, 2) is the hot spot)",
    "glass arrow pointer", oneoffs.cursor)
img("artshadow.png", 64, 64, "drawArtShadow (meta display, shelves)",
    "soft shadow of a square at (16..47); corners 32 px, edge tiles 23..38", None)

# --- page 1, primary media control -------------------------------------------
TOP = (36, 36)
for name, glyph, where, desc, kw in [
    ("media/mhook.png", "mouse", "page 1 id 21 at (0, 0)", "mouse-hook off", {}),
    ("media/launchvlc.png", "launch", "page 1 id 24 at (41, 0)", "hand over to the external player", {}),
    ("media/escodec.png", "chip", "page 1 id 20, page 16 id 7", "codec and stream info", {}),
    ("media/metasm.png", "info", "page 1 id 18, page 17 id 2", "track metadata", {}),
    ("media/dvb.png", "tv", "page 1 id 19", "programme guide", {}),
    ("media/clk.png", "clock", "page 1 id 16", "clock overlay", {}),
    ("media/home.png", "grid", "page 1 id 17 at (W - w - 1, 0)", "page launcher", {}),
    ("media/chapters.png", "bookmark_list", "page 1 id 15", "chapter list", {}),
    ("media/essubs.png", "subtitles", "page 17 id 4", "subtitle page", {}),
    ("media/atrack.png", "audio_track", "page 17 id 3 at (1, 0)", "next audio track", {}),
    ("media/epg.png", "list_plus", "page 16 id 4", "programmes to playlist", {}),
    ("media/dvbmeta.png", "info", "page 16 id 5", "metadata page", {}),
    ("media/dvbsubs.png", "subtitles", "page 16 id 6", "subtitle page", {}),
]:
    img(name, *TOP, where, "36 px top-row button: " + desc,
        lambda g=glyph: tile_button(36, 36, g, gsize=22, radius=10))

img("timestamp.png", 136, 30, "page 1 id 14 at (92, 4); time text centred on it",
    "glass pill with a flat centre in the time background colour", oneoffs.timestamp)

for name, glyph, where, kw in [
    ("media/skip_backward.png", "skip_backward", "page 1 id 3 (0, 175); page 12 slot 7", {}),
    ("media/play.png", "play", "page 1 id 0 (64, 175); page 12 slot 4", {"ring": ACCENT,
                                                                          "dx": 1.5}),
    ("media/pause.png", "pause", "page 1 id 1 (64, 175); page 12 slot 5", {"ring": ACCENT}),
    ("media/stop.png", "stop", "page 1 id 2 (128, 175); page 12 slot 6", {}),
    ("media/skip_forward.png", "skip_forward", "page 1 id 4 (192, 175); page 12 slot 8", {}),
    ("media/open.png", "eject", "page 1 id 12 (256, 175); page 12 slot 9", {}),
]:
    img(name, 64, 60, where, "transport button in a 64 px column",
        lambda g=glyph, kw=kw: round_button(64, 60, g, 25, gsize=28, **kw))

for name, glyph, where in [
    ("media/rewind.png", "rewind", "page 1 id 5 (86, 64)"),
    ("media/fast_forward.png", "fast_forward", "page 1 id 6 (190, 64)"),
    ("media/chapterprev.png", "chapter_prev", "page 1 id 23 (38, 64)"),
    ("media/chapternext.png", "chapter_next", "page 1 id 22 (238, 64)"),
]:
    img(name, 44, 40, where, "seek row button", lambda g=glyph: round_button(44, 40, g, 17,
                                                                              gsize=20))
img("media/exitsm.png", 44, 40, "page 1 id 7 (138, 66), between rewind and fast forward",
    "exit overlay", lambda: round_button(44, 40, "power", 17, kind="red", gsize=18))
img("media/playlist1.png", 48, 44, "page 1 id 13 (6, 104), backdrop inset 6",
    "playlists shelf", lambda: tile_button(48, 44, "coverflow", gsize=30, radius=12))
img("media/trackpos.png", 300, 18, "page 1 id 8 at (10, 44); groove rows 6..11",
    "position bar", oneoffs.trackpos)
img("media/tracktip.png", 16, 26, "page 1 id 11 at (x, 40)", "position knob",
    oneoffs.tracktip)
img("volume.png", 22, 96, "page 1 id 10 at (290, 72), drawn from the bottom up",
    "volume level fill", oneoffs.volume)
img("volumebase.png", 22, 96, "page 1 id 9 at (290, 72), drawn over the fill",
    "volume trough (see-through glass)", oneoffs.volumebase)

# --- page 12, secondary media control; page 11 playlist ----------------------
img("media/plnavup.png", 60, 30, "page 12 slot 1 (39, 70)", "scroll the playlist up",
    lambda: tile_button(60, 30, "dchevron_up", gsize=22, radius=9))
img("media/plnavdn.png", 60, 30, "page 12 slot 2 (39, 100)", "scroll the playlist down",
    lambda: tile_button(60, 30, "dchevron_down", gsize=22, radius=9))
img("media/art.png", 60, 60, "page 12 slot 3 (101, 70)", "artwork zoom step",
    lambda: tile_button(60, 60, "picture_zoom", gsize=34, radius=14))
img("media/meta.png", 60, 60, "page 12 slot 0 (163, 70)", "metadata of the selection",
    lambda: tile_button(60, 60, "info", gsize=32, radius=14))
img("media/plctrloff.png", 60, 60, "page 12 slot 10 (225, 70)", "close the control overlay",
    lambda: tile_button(60, 60, "close", gsize=30, radius=14))
img("media/close.png", 44, 36, "page 11 id 1 (274, 0); page 13 id 0 (250, 6); backdrop 6",
    "back / close", lambda: tile_button(44, 36, "close", gsize=20, radius=11))
img("media/plctrlon.png", 44, 36, "page 11 id 0 (274, 41), backdrop 6",
    "open the control overlay", lambda: tile_button(44, 36, "remote", gsize=24, radius=11))
img("media/plprev.png", 21, 28, "page 11 id 2 (274, 82)", "previous playlist",
    lambda: tile_button(21, 28, "chevron_left", gsize=18, radius=7))
img("media/plnext.png", 21, 28, "page 11 id 3 (295, 82)", "next playlist",
    lambda: tile_button(21, 28, "chevron_right", gsize=18, radius=7))
img("noart128x128.png", 128, 128, "page 11, drawn scaled by zoom x 1.7",
    "no-artwork picture", lambda: oneoffs.noart(128))
img("noart66x66.png", 66, 66, "page 13 rows (65.7 px)", "no-cover picture",
    lambda: oneoffs.noart(66, small=True))

# --- page 10 meta, page 16 guide, page 17 codec, page 8 chapters -------------
for stem, where in (("m", "page 10"), ("epg", "page 16")):
    accent = ACCENT if stem == "m" else AMBER
    for d, w, h in (("up", 48, 16), ("down", 48, 16), ("left", 16, 48), ("right", 16, 48)):
        for hl in (False, True):
            n = f"{stem}{d}{'hl' if hl else ''}.png"
            img(n, w, h, f"{where} {d} arrow" + (" (pressed)" if hl else ""),
                f"edge tab with a {d} chevron",
                lambda d=d, w=w, h=h, hl=hl, a=accent: arrow_tab(w, h, d, hl, accent=a))
img("mclose.png", 64, 64, "page 10 id 0, centre close area (never drawn there)",
    "close mark", oneoffs.mclose)
for d, w, h in (("left", 16, 48), ("right", 16, 48)):
    for hl in (False, True):
        img(f"s{d}{'hl' if hl else ''}.png", w, h, f"page 17 {d} arrow" +
            (" (pressed)" if hl else ""), f"stream step tab",
            lambda d=d, w=w, h=h, hl=hl: arrow_tab(w, h, d, hl, accent=VIOLET))
for d in ("left", "right"):
    for hl in (False, True):
        img(f"{d}{'hl' if hl else ''}.png", 26, 18, f"page 8 {d} (title step)" +
            (" (pressed)" if hl else ""), "title step button",
            lambda d=d, hl=hl: tile_button(26, 18, "chevron_" + d, "hl" if hl else "normal",
                                           gsize=15, radius=6))

# --- page 6 subtitles, page 5 config -----------------------------------------
img("subtitlebase.png", 200, 16, "page 6 rows 0..19 at ((W - w) / 2, (id + 1) x 16)",
    "touch row of a subtitle track", oneoffs.subtitlebase)
img("cfgclose.png", 64, 44, "page 5 id 35 (250, 187); page 6 id 20 (250, 148)",
    "close / back", lambda: tile_button(64, 44, "back", gsize=24, radius=12))

ASPECTS = [("arauto", "Auto", 0), ("ar177", "16:9", 16 / 9), ("ar155", "14:9", 14 / 9),
           ("ar143", "43:30", 43 / 30), ("ar133", "4:3", 4 / 3), ("ar125", "5:4", 5 / 4),
           ("ar122", "22:18", 22 / 18), ("ar15", "3:2", 1.5), ("ar16", "16:10", 1.6),
           ("ar167", "5:3", 5 / 3), ("ar185", "1.85:1", 1.85), ("ar220", "2.20:1", 2.2),
           ("ar235", "2.35:1", 2.35), ("ar240", "2.40:1", 2.4)]
for i, (stem, text, ratio) in enumerate(ASPECTS):
    img(f"{stem}.png", 140, 34, f"page 5 id {i} at (5, 5)", f"aspect ratio {text}",
        lambda t=text, r=ratio: config_button("Aspect ratio", t, ("aspect", r)))
VISUALS = [("vdisabled", "Off", "vis_off"), ("vvumeter", "VU meter", "meter"),
           ("vspectrometer", "Spectrometer", "spectrometer"),
           ("vpineapple", "Pineapple", "pineapple"), ("vspectrum", "Spectrum", "spectrum"),
           ("vscope", "Scope", "scope"), ("vgoomq3", "Goom 320", "goom"),
           ("vgoomq2", "Goom 224", "goom"), ("vgoomq1", "Goom 160", "goom")]
for i, (stem, text, glyph) in enumerate(VISUALS):
    img(f"{stem}.png", 140, 34, f"page 5 id {15 + i} at (5, 42)",
        f"audio visualisation {text}", lambda t=text, g=glyph: config_button("Visualisation",
                                                                            t, g))
img("fpson.png", 140, 34, "page 5 id 36 at (5, 87)", "frame rate shown",
    lambda: config_button("Frame rate", "Shown", "fps_counter", value_fill=GREEN))
img("fpsoff.png", 140, 34, "page 5 id 37 at (5, 87)", "frame rate hidden",
    lambda: config_button("Frame rate", "Hidden", "fps_counter"))
img("swaprbon.png", 140, 34, "page 5 id 40 at (5, 132)", "red/blue swap on",
    lambda: config_button("Red / blue", "Swapped", "swap_rb", value_fill=AMBER))
img("swaprboff.png", 140, 34, "page 5 id 41 at (5, 132)", "red/blue swap off",
    lambda: config_button("Red / blue", "Normal", "swap_rb"))
for i, rate in enumerate((5, 10, 15, 20, 25, 30, 35, 40)):
    img(f"ur{rate}.png", 140, 34, f"page 5 id {43 + i} at (5, 174)", f"update rate {rate}",
        lambda r=rate: config_button("Update rate", f"{r} fps", "fps_meter"))
SLEEPS = [("sleepoff", "Off", "sleep timer off"), ("sleep15", "15 min", "sleep timer 15 minutes"),
          ("sleep30", "30 min", "sleep timer 30 minutes"),
          ("sleep60", "60 min", "sleep timer 60 minutes"),
          ("sleep90", "90 min", "sleep timer 90 minutes"),
          ("sleepset", "On", "sleep timer of another length")]
for i, (stem, text, desc) in enumerate(SLEEPS):
    img(f"{stem}.png", 140, 34, f"page 5 id {24 + i} at (175, 5)", desc,
        lambda t=text: config_button("Sleep timer", t, "sleep_moon",
                                     value_fill=GLYPH if t == "Off" else GREEN))
img("wplaylist.png", 110, 30, "page 5 id 38 (202, 122), pulse", "write all playlists",
    lambda: parts.pill_text_button(110, 30, "Save lists", "write_list", size=10.5))
img("subtitles.png", 80, 30, "page 5 id 39 (235, 154)", "subtitle page",
    lambda: parts.pill_text_button(80, 30, "Subs", "subtitles", size=10.5))
img("title.png", 96, 36, "page 5 id 42 (218, 86)", "skin name; reloads the skin",
    oneoffs.skin_title)

# --- page 3 browser ----------------------------------------------------------
img("browsebase.png", 244, 206, "page 3 at (19, 31); list 230 x 196 at (23, 35)",
    "list panel", oneoffs.browsebase)
for stem, glyph, cap in (("view", "eye", "View"), ("dvdplay", "disc", "DVD"),
                         ("play", "play", "Play"), ("load", "load_list", "Load")):
    for hl in (False, True):
        img(f"{stem}{'hl' if hl else ''}.png", 50, 46, "page 3 action at (265, 33)" +
            (" (pressed)" if hl else ""), f"{cap} the selection",
            lambda g=glyph, c=cap, hl=hl: side_button(g, c, "hl" if hl else "normal",
                                                      a=GREEN if g == "play" else ACCENT))
img("close.png", 50, 46, "page 3 id 4 at (265, 82)", "back to the previous page",
    lambda: side_button("back", "Back"))
for stem, glyph, cap in (("audio", "note", "Audio"), ("video", "film", "Video"),
                         ("m3u8", "playlist_note", "Playlists"), ("image", "picture", "Images"),
                         ("media", "media_mix", "Media"), ("all", "everything", "All")):
    img(f"{stem}.png", 50, 46, "page 3 filter at (265, 131)", f"file filter: {cap}",
        lambda g=glyph, c=cap: side_button(g, c, a=AMBER))
for stem, glyph, cap, arrow in (
        ("unsorted", "shuffle", "Unsorted", None),
        ("name_up", "sort_name", "Name", "up"), ("name_dn", "sort_name", "Name", "down"),
        ("modified_up", "pencil", "Modified", "up"), ("modified_dn", "pencil", "Modified",
                                                       "down"),
        ("created_up", "star_new", "Created", "up"), ("created_dn", "star_new", "Created",
                                                      "down"),
        ("size_up", "size_bars", "Size", "up"), ("size_dn", "size_bars", "Size", "down"),
        ("type_up", "file_type", "Type", "up"), ("type_dn", "file_type", "Type", "down")):
    img(f"{stem}.png", 50, 46, "page 3 sort at (265, 180)", f"sort order: {cap} " +
        {"up": "ascending", "down": "descending", None: ""}[arrow],
        lambda g=glyph, c=cap, ar=arrow: side_button(g, c, arrow=ar))
for hl in (False, True):
    s = "hl" if hl else ""
    img(f"bpathback{s}.png", 236, 15, "page 3 id 23 at (28, 0), under the path line" +
        (" (pressed)" if hl else ""), "parent-directory strip", lambda hl=hl: oneoffs.bpathback(hl))
    img(f"up{s}.png", 16, 20, "page 3 id 24 at (2, 35)" + (" (pressed)" if hl else ""),
        "page up", lambda hl=hl: tile_button(16, 20, "chevron_up", "hl" if hl else "normal",
                                             gsize=14, radius=5))
    img(f"bsbar{s}.png", 16, 145, "page 3 id 25 at (1, 61); rows 1..h copied as the thumb" +
        (" (pressed)" if hl else ""), "scroll thumb, track length 144",
        lambda hl=hl: oneoffs.bsbar(hl))
    img(f"down{s}.png", 16, 20, "page 3 id 26 at (2, 210)" + (" (pressed)" if hl else ""),
        "page down", lambda hl=hl: tile_button(16, 20, "chevron_down", "hl" if hl else "normal",
                                               gsize=14, radius=5))

# --- page 7 image viewer, page 9 exit, page 4 clock --------------------------
for stem, glyph, x in (("inext", "chevron_right", "W - w - 1"), ("irotate", "rotate", "left of next"),
                       ("iprev", "chevron_left", "left of rotate")):
    for hl in (False, True):
        img(f"{stem}{'hl' if hl else ''}.png", 44, 40, f"page 7 top row, x = {x}" +
            (" (pressed)" if hl else ""), "image viewer button",
            lambda g=glyph, hl=hl: tile_button(44, 40, g, "hl" if hl else "normal", gsize=24,
                                               radius=11))
img("exitbox.png", 232, 144, "page 9 box, centred (44, 48)", "translucent glass box",
    oneoffs.exitbox)
img("exit2.png", 200, 44, "page 9 title, bottom on the centre line (60, 76)",
    "quit question", oneoffs.exit_title)
img("yes.png", 64, 48, "page 9 id 0 at (64, 120)", "confirm quit",
    lambda: oneoffs.yes_no("Yes", "check", "green", "#ffffff"))
img("no.png", 64, 48, "page 9 id 1 at (192, 120)", "keep playing",
    lambda: oneoffs.yes_no("No", "close", "normal", "#ffffff"))
img("clock/face.png", 224, 224, "page 4 face at (48, 8)", "analogue clock face",
    oneoffs.clock_face)
for stem, desc in (("hr", "hour hand"), ("min", "minute hand with the centre cap"),
                   ("sec", "second hand")):
    img(f"clock/{stem}.png", oneoffs.HAND_W, oneoffs.HAND_H,
        "page 4, at (148, 28), turned about its centre; 0 degrees = 12 o'clock",
        desc, lambda s=stem: oneoffs.clock_hand(s))

# --- page 2 launcher ---------------------------------------------------------
for stem, glyph, hue, page in (
        ("overlay", "play", ACCENT, "1 media control"), ("browser", "folder", AMBER, "3 browser"),
        ("clock", "clock", "#7fd4ff", "4 clock"), ("cfg", "gear", "#9fb2c6", "5 config"),
        ("quit", "power", RED, "9 exit"), ("shelfplaylist", "coverflow", VIOLET,
                                           "14 playlists shelf"),
        ("album", "album", AMBER, "15 album shelf"),
        ("playlistplm", "stacked_lists", GREEN, "13 playlists"),
        ("playlists", "playlist_note", GREEN, "11 playlist"),
        ("plctrl", "remote", ACCENT, "12 secondary media control"),
        ("meta", "info", ACCENT, "10 meta"), ("chapters", "bookmark_list", AMBER, "8 chapter"),
        ("subtitles", "subtitles", "#7fd4ff", "6 subtitle"), ("dvb", "tv", VIOLET,
                                                              "16 programme guide"),
        ("streaminfo", "chip", GREEN, "17 codec and ES info"),
        ("lorenz", "lorenz", "#ff7ab8", "18 Lorenz"), ("particles", "fountain", ACCENT,
                                                        "19 particles"),
        ("rc", "coaster", AMBER, "20 track ride"), ("tetris", "blocks", VIOLET, "21 Tetris")):
    a = {"play": ACCENT, "power": RED}.get(glyph, hue)
    c = RED if glyph == "power" else GLYPH
    img(f"pagelaunch/{stem}.png", 48, 48, f"page 2 icon of page {page} (58 px grid)",
        "launcher icon", lambda g=glyph, h=hue, a=a, c=c: launcher_icon(g, h, c=c, a=a))
img("pagelaunch/stub.png", 48, 48, "page 2 rows of pages 2 and 7 (hidden)",
    "empty launcher slot", oneoffs.stub)

# --- pages 14 and 15 shelves -------------------------------------------------
for stem, glyph, where in (("close", "close", "pages 14 (W - w - 2, 2) and 15 (W - w - 2, 10)"),
                           ("splplaying", "coverflow", "page 14 (2, 2); page 15 menu"),
                           ("prev", "skip_backward", "page 15 menu"),
                           ("play", "play", "page 15 menu"), ("pause", "pause", "page 15 menu"),
                           ("stop", "stop", "page 15 menu"), ("next", "skip_forward",
                                                              "page 15 menu"),
                           ("meta", "info", "page 15 menu")):
    img(f"shelf/{stem}.png", 30, 28, where, "shelf button",
        lambda g=glyph: tile_button(30, 28, g, gsize=18, radius=8,
                                    a=AMBER if g == "coverflow" else ACCENT))
img("shelf/shelfslidermid.png", 112, 14, "pages 14/15 at (208, 222)", "slider band",
    oneoffs.slider_mid)
img("shelf/shelfslidertip.png", 16, 16, "pages 14/15 at (200.., 221)", "slider knob",
    oneoffs.slider_tip)
img("shelf/noart128x128.png", 128, 128, "pages 14/15 placeholder (exactly 128 x 128)",
    "no-artwork picture", lambda: oneoffs.noart(128))
img("shelf/dropmenuclosed.png", 214, 14, "page 15 id 3, centred at y 0 (x 53)",
    "pull-down handle of the play menu", oneoffs.dropmenu_closed)
img("shelf/dropmenuopen.png", 220, 52, "page 15 menu background, centred at y 0",
    "open play menu", oneoffs.dropmenu_open)
img("shelf/dropmenuopenoverlay.png", 214, 12, "page 15 id 4, centred at y 33",
    "close the play menu", oneoffs.dropmenu_overlay)


def names():
    return [e[0] for e in IMAGES]
