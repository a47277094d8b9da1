"""Images with a layout of their own: backgrounds, bars, boxes, clock, shadows."""
import math

from .style import (Doc, glass, glass_circle, label, rrect, fmt, GLASS, GLYPH, GLYPH_DIM, ACCENT,
                    ACCENT_DEEP, AMBER, RED, GREEN, TEXT_MUTED)
from .glyphs import place

# The audio background's base colour: the artwork shadow fades into it,
# because the shadow is copied without blending.
BG_BASE = (0x12, 0x18, 0x22)


def bgimage():
    d = Doc(320, 240)
    base = "#%02x%02x%02x" % BG_BASE
    d.add(f'<rect width="320" height="240" fill="{base}"/>')
    top = d.vgrad([(0, "#2a374b", 1), (0.22, base, 0), (1, base, 0)])
    d.add(f'<rect width="320" height="240" fill="{top}"/>')
    bot = d.vgrad([(0, "#000000", 0), (0.8, "#000000", 0), (1, "#05070b", 0.75)])
    d.add(f'<rect width="320" height="240" fill="{bot}"/>')
    sheen = d.vgrad([(0, "#ffffff", 0), (0.5, "#ffffff", 0.05), (1, "#ffffff", 0)], 0, 0, 1, 0)
    d.add(f'<path d="M-40 0 L90 0 L10 240 L-120 240 Z" fill="{sheen}"/>')
    d.add(f'<path d="M0 232.5 H320" stroke="{ACCENT}" stroke-opacity="0.35" stroke-width="1"/>')
    d.add(f'<text x="8" y="228" font-family="DejaVu Sans" font-size="10" font-weight="bold" '
          f'fill="#ffffff" fill-opacity="0.13" letter-spacing="1.5">QUORBEL</text>')
    return d


def cursor():
    # The pointer is blended with its pixel (6, 2) on the cursor position.
    d = Doc(22, 26)
    p = "M6 2 L6 19.5 L10 15.8 L13 22.4 L16 21 L13.1 14.6 L18.6 14.2 Z"
    d.add(f'<path d="{p}" fill="#000000" fill-opacity="0.55" transform="translate(1.2 1.6)" '
          f'filter="{d.blur(0.9)}"/>')
    body = d.vgrad([(0, "#ffffff", 1), (1, "#bfe9ff", 1)])
    d.add(f'<path d="{p}" fill="{body}" stroke="#0a1a2a" stroke-width="1.2" '
          f'stroke-linejoin="round"/>')
    d.add(f'<path d="M7.4 6 L7.4 15.5 L9.6 13.4" fill="none" stroke="{ACCENT}" '
          f'stroke-width="1.1" stroke-linecap="round" stroke-linejoin="round"/>')
    return d


def artshadow_pixels():
    """64 x 64 RGBA pixels of the artwork shadow.

    The page copies pieces of it without blending around a picture whose
    top-left corner sits at (16, 16) and bottom-right at (47, 47) of this
    image, so the shadow is pre-mixed over the background colour; its alpha
    still says how dense it is, for a blending copy.
    """
    px = []
    for y in range(64):
        row = []
        for x in range(64):
            # distance outside the rectangle (16..47) shifted down-right by 3
            ox = max(20 - x, 0, x - 51)
            oy = max(20 - y, 0, y - 51)
            dist = math.hypot(ox, oy)
            a = max(0.0, 1.0 - dist / 12.0) ** 1.6 * 0.92
            if 16 <= x <= 47 and 16 <= y <= 47:
                a = 0.92
            r = round(BG_BASE[0] * (1 - a))
            g = round(BG_BASE[1] * (1 - a))
            b = round(BG_BASE[2] * (1 - a))
            row.append((r, g, b, round(a * 255)))
        px.append(row)
    return px


def timestamp():
    d = Doc(136, 30)
    glass(d, 0, 0, 136, 30, 14, "normal")
    # flat centre: the time text is rendered on the time background colour
    d.add(rrect(10, 6, 116, 18, 8, fill="#121a26", stroke="#000000", sw=0.8))
    d.add(f'<path d="M18 6.5 H118" stroke="#ffffff" stroke-opacity="0.08"/>')
    return d


def volumebase():
    # Drawn over the fill, so the trough is see-through glass.
    d = Doc(22, 96)
    d.add(rrect(0.5, 0.5, 21, 95, 10, fill="#05080d", stroke="#02050a", sw=1, opacity=None,
                extra=' fill-opacity="0.35"'))
    rim = d.vgrad([(0, "#ffffff", 0.55), (0.5, "#ffffff", 0.12), (1, "#ffffff", 0.3)])
    d.add(rrect(1.5, 1.5, 19, 93, 9, stroke=rim, sw=1.2))
    d.add(rrect(4.5, 4.5, 13, 87, 6, stroke="#000000", sw=1, extra=' stroke-opacity="0.6"'))
    gl = d.vgrad([(0, "#ffffff", 0.34), (1, "#ffffff", 0.0)], 0, 0, 1, 0)
    d.add(f'<rect x="5.5" y="6" width="5" height="84" rx="2.5" fill="{gl}"/>')
    for i in range(1, 10):
        y = 4.5 + 87 * i / 10
        d.add(f'<path d="M17.2 {fmt(y)} H19.6" stroke="#ffffff" stroke-opacity="0.35" '
              f'stroke-width="0.8"/>')
    return d


def volume():
    # The level fill; the page leaves out its top rows to show the volume.
    d = Doc(22, 96)
    f = d.vgrad([(0, "#e8fbff", 1), (0.25, ACCENT, 1), (1, ACCENT_DEEP, 1)])
    d.add(rrect(5, 5, 12, 86, 5.5, fill=f))
    d.add(rrect(5, 5, 12, 86, 5.5, fill="none", stroke="#ffffff", sw=0.8,
                extra=' stroke-opacity="0.5"'))
    return d


def trackpos():
    # Position bar: groove rows 6..11, from x 6 to w - 3 (the knob's travel).
    w, h = 300, 18
    d = Doc(w, h)
    d.add(rrect(0.5, 2.5, w - 1, 13, 6.5, fill="#02050a", extra=' fill-opacity="0.55"'))
    body = d.vgrad([(0, "#03060b", 0.95), (1, "#1c2636", 0.95)])
    d.add(rrect(4, 5.5, w - 7, 7, 3.5, fill=body, stroke="#000000", sw=1))
    rim = d.vgrad([(0, "#ffffff", 0.05), (1, "#ffffff", 0.35)])
    d.add(rrect(3.5, 4.5, w - 6, 9, 4.5, stroke=rim, sw=1))
    for i in range(1, 20):
        x = 8 + (w - 12) * i / 20
        d.add(f'<path d="M{fmt(x)} 13.6 V15.4" stroke="#ffffff" stroke-opacity="0.22" '
              f'stroke-width="0.8"/>')
    return d


def tracktip():
    d = Doc(16, 26)
    d.add(f'<rect x="2" y="3.5" width="12" height="21" rx="6" fill="#000000" fill-opacity="0.55" '
          f'filter="{d.blur(1.0)}"/>')
    glass(d, 1, 1, 14, 24, 7, "hl")
    d.add(f'<path d="M8 6 V20" stroke="#ffffff" stroke-width="1.6" stroke-linecap="round" '
          f'stroke-opacity="0.9"/>')
    return d


def exitbox():
    d = Doc(232, 144)
    d.add(rrect(2, 4, 228, 138, 18, fill="#000000", extra=f' fill-opacity="0.5" '
                                                        f'filter="{d.blur(2)}"'))
    glass(d, 1, 1, 230, 140, 16, "panel")
    return d


def exit_title():
    d = Doc(200, 44)
    place(d, "power", 30, 22, 28, RED)
    label(d, 112, 21, "Quit Quorbel?", size=16, fill="#ffffff")
    label(d, 112, 36, "playlists and settings are saved", size=8, fill=TEXT_MUTED,
          weight="normal")
    return d


def yes_no(text, glyph, kind, colour):
    d = Doc(64, 48)
    glass(d, 2, 6, 60, 38, 12, kind)
    place(d, glyph, 19, 25, 16, colour)
    label(d, 41, 29.5, text, size=12.5, fill="#ffffff")
    return d


def clock_face():
    d = Doc(224, 224)
    c = 112
    d.add(f'<circle cx="{c}" cy="{c + 2}" r="110" fill="#000000" fill-opacity="0.6" '
          f'filter="{d.blur(1.5)}"/>')
    rim = d.vgrad([(0, "#9fb6d1", 1), (0.5, "#2a3546", 1), (1, "#7b8fa8", 1)])
    d.add(f'<circle cx="{c}" cy="{c}" r="110" fill="{rim}"/>')
    face = d.rgrad([(0, "#243247", 1), (0.7, "#121a26", 1), (1, "#0a0f16", 1)], 0.5, 0.4, 0.6)
    d.add(f'<circle cx="{c}" cy="{c}" r="104" fill="{face}" stroke="#02050a" stroke-width="1"/>')
    for i in range(60):
        t = math.radians(i * 6)
        big = i % 5 == 0
        r1, r2 = (86, 98) if big else (93, 98)
        x1, y1 = c + r1 * math.sin(t), c - r1 * math.cos(t)
        x2, y2 = c + r2 * math.sin(t), c - r2 * math.cos(t)
        col = ACCENT if i % 15 == 0 else ("#dfe9f5" if big else "#7e90a6")
        sw = 3.2 if i % 15 == 0 else (2.2 if big else 1.0)
        d.add(f'<path d="M{fmt(x1)} {fmt(y1)} L{fmt(x2)} {fmt(y2)}" stroke="{col}" '
              f'stroke-width="{sw}" stroke-linecap="round"/>')
    for n, ang in ((12, 0), (3, 90), (6, 180), (9, 270)):
        t = math.radians(ang)
        x, y = c + 70 * math.sin(t), c - 70 * math.cos(t) + 7
        label(d, x, y, str(n), size=20, fill="#eef6ff")
    label(d, c, 66, "QUORBEL", size=8.5, fill=TEXT_MUTED, spacing=2)
    label(d, c, 164, "GlassLite", size=7.5, fill="#5d7089", weight="normal", spacing=1)
    gloss = d.vgrad([(0, "#ffffff", 0.16), (1, "#ffffff", 0.0)])
    d.add(f'<ellipse cx="{c}" cy="62" rx="80" ry="52" fill="{gloss}"/>')
    return d


HAND_W, HAND_H = 24, 184     # every hand shares this size; pivot at the centre


def clock_hand(kind):
    d = Doc(HAND_W, HAND_H)
    cx, cy = HAND_W / 2, HAND_H / 2
    sh = d.shadow(1.2, 0, 0, 0.85)
    if kind == "hr":
        body = d.vgrad([(0, "#ffffff", 1), (1, "#b8c9dc", 1)], 0, 0, 1, 0)
        d.add(f'<path d="M{cx} {cy - 54} L{cx + 4} {cy - 44} L{cx + 3.6} {cy + 12} '
              f'L{cx - 3.6} {cy + 12} L{cx - 4} {cy - 44} Z" fill="{body}" stroke="#0a1018" '
              f'stroke-width="0.8" stroke-linejoin="round" filter="{sh}"/>')
        d.add(f'<path d="M{cx} {cy - 46} V{cy - 14}" stroke="{ACCENT_DEEP}" stroke-width="1.6" '
              f'stroke-linecap="round"/>')
    elif kind == "min":
        body = d.vgrad([(0, "#ffffff", 1), (1, "#c6d4e4", 1)], 0, 0, 1, 0)
        d.add(f'<path d="M{cx} {cy - 86} L{cx + 2.8} {cy - 76} L{cx + 2.8} {cy + 14} '
              f'L{cx - 2.8} {cy + 14} L{cx - 2.8} {cy - 76} Z" fill="{body}" stroke="#0a1018" '
              f'stroke-width="0.8" stroke-linejoin="round" filter="{sh}"/>')
        d.add(f'<circle cx="{cx}" cy="{cy}" r="7" fill="#dfe9f5" stroke="#0a1018" '
              f'stroke-width="1" filter="{sh}"/>')
        d.add(f'<circle cx="{cx}" cy="{cy}" r="3" fill="{ACCENT}"/>')
    else:
        d.add(f'<path d="M{cx} {cy - 92} V{cy + 24}" stroke="{RED}" stroke-width="1.6" '
              f'stroke-linecap="round" filter="{sh}"/>')
        d.add(f'<circle cx="{cx}" cy="{cy + 20}" r="3.6" fill="{RED}" filter="{sh}"/>')
        d.add(f'<circle cx="{cx}" cy="{cy}" r="4.5" fill="{RED}"/>')
    return d


def browsebase():
    w, h = 244, 206
    d = Doc(w, h)
    glass(d, 0, 0, w, h, 10, "panel", gloss=False)
    # list area behind the rows (x 4.., y 4..): a deeper well
    d.add(rrect(3.5, 3.5, w - 7, h - 7, 7, fill="#05080d", stroke="#000000", sw=1,
                extra=' fill-opacity="0.45"'))
    d.add(f'<path d="M44.5 6 V{h - 6}" stroke="#ffffff" stroke-opacity="0.08"/>')
    gl = d.vgrad([(0, "#ffffff", 0.12), (1, "#ffffff", 0)])
    d.add(f'<rect x="4" y="4" width="{w - 8}" height="24" rx="6" fill="{gl}"/>')
    return d


def bsbar(hl):
    # Scroll thumb; the page copies its top rows (1..h), so it reads well cut.
    w, h = 16, 145
    d = Doc(w, h)
    body = d.vgrad(GLASS["hl" if hl else "normal"], 0, 0, 1, 0)
    d.add(rrect(2.5, 0.5, 11, h + 8, 5.5, fill=body, stroke="#02050a", sw=1))
    d.add(rrect(3.5, 1.5, 9, h + 8, 4.5, stroke="#ffffff", sw=0.9,
                extra=' stroke-opacity="0.4"'))
    for y in range(8, h, 10):
        d.add(f'<path d="M5.5 {y + 0.5} H10.5" stroke="#ffffff" stroke-opacity="0.25"/>')
    return d


def bpathback(hl):
    w, h = 236, 15
    d = Doc(w, h)
    glass(d, 0, 0, w, h, 7, "hl" if hl else "dark", gloss=not hl)
    # The glyph sits at the left end: the path line is centred over the strip and
    # a long one shows its end, so the right end is where text runs.
    place(d, "folder_up", 10, h / 2, 13, "#ffffff" if hl else GLYPH_DIM, AMBER)
    return d


def subtitlebase():
    # Touch row of the subtitle list (the page draws only the text on it).
    d = Doc(200, 16)
    d.add(rrect(0.5, 1.5, 199, 13, 6.5, fill="#0b1018", stroke="#ffffff", sw=0.6,
                extra=' fill-opacity="0.35" stroke-opacity="0.18"'))
    return d


def mclose():
    # The meta page's invisible centre area: a quiet close mark for other uses.
    d = Doc(64, 64)
    d.add(f'<circle cx="32" cy="32" r="20" fill="#000000" fill-opacity="0.35"/>')
    place(d, "close", 32, 32, 24, GLYPH_DIM)
    return d


def noart(size, small=False):
    d = Doc(size, size)
    k = size / 128.0
    body = d.vgrad([(0, "#2c3a50", 1), (1, "#0e141d", 1)])
    d.add(f'<rect width="{size}" height="{size}" fill="{body}"/>')
    d.add(f'<g transform="scale({fmt(k)})">'
          f'<circle cx="64" cy="60" r="38" fill="#0a0e14" stroke="#3c4d66" stroke-width="2"/>'
          f'<circle cx="64" cy="60" r="28" fill="none" stroke="#243042" stroke-width="1.5"/>'
          f'<circle cx="64" cy="60" r="18" fill="none" stroke="#243042" stroke-width="1.5"/>'
          f'<circle cx="64" cy="60" r="9" fill="{ACCENT_DEEP}"/>'
          f'<circle cx="64" cy="60" r="2.5" fill="#0a0e14"/>'
          f'<path d="M40 40 A34 34 0 0 1 78 28" fill="none" stroke="#ffffff" stroke-opacity="0.2" '
          f'stroke-width="3" stroke-linecap="round"/></g>')
    d.add(f'<rect x="0.5" y="0.5" width="{size - 1}" height="{size - 1}" fill="none" '
          f'stroke="#ffffff" stroke-opacity="0.18"/>')
    return d


def slider_mid():
    # Slider band: the tip travels with its centre from x 8 to x 104.
    w, h = 112, 14
    d = Doc(w, h)
    d.add(rrect(0.5, 0.5, w - 1, h - 1, 6.5, fill="#05080d", stroke="#02050a", sw=1,
                extra=' fill-opacity="0.6"'))
    d.add(rrect(6, 5.5, w - 12, 3, 1.5, fill="#2a3546", stroke="#000000", sw=0.6))
    d.add(rrect(1.5, 1.5, w - 3, h - 3, 5.5, stroke="#ffffff", sw=0.8,
                extra=' stroke-opacity="0.22"'))
    return d


def slider_tip():
    d = Doc(16, 16)
    glass_circle(d, 8, 8, 7.5, "hl")
    return d


def dropmenu_closed():
    w, h = 214, 14
    d = Doc(w, h)
    body = d.vgrad(GLASS["dark"])
    d.add(f'<path d="M0.5 0 H{w - 0.5} V{h - 7} Q{w - 0.5} {h - 0.5} {w - 7} {h - 0.5} H7 '
          f'Q0.5 {h - 0.5} 0.5 {h - 7} Z" fill="{body}" stroke="#02050a"/>')
    d.add(f'<path d="M1.5 {h - 2} H{w - 1.5}" stroke="#ffffff" stroke-opacity="0.25"/>')
    place(d, "chevron_down", w / 2, 6.5, 12, GLYPH, ACCENT)
    d.add(f'<path d="M{w / 2 - 36} 6.5 H{w / 2 - 14} M{w / 2 + 14} 6.5 H{w / 2 + 36}" '
          f'stroke="#ffffff" stroke-opacity="0.3" stroke-linecap="round" stroke-width="1.4"/>')
    return d


def dropmenu_open():
    w, h = 220, 52
    d = Doc(w, h)
    body = d.vgrad(GLASS["panel"])
    d.add(f'<path d="M0.5 0 H{w - 0.5} V{h - 10} Q{w - 0.5} {h - 0.5} {w - 10} {h - 0.5} H10 '
          f'Q0.5 {h - 0.5} 0.5 {h - 10} Z" fill="{body}" stroke="#02050a"/>')
    d.add(f'<path d="M1.5 0 V{h - 10} Q1.5 {h - 1.5} 10 {h - 1.5} H{w - 10} Q{w - 1.5} {h - 1.5} '
          f'{w - 1.5} {h - 10} V0" fill="none" stroke="#ffffff" stroke-opacity="0.22"/>')
    d.add(f'<path d="M8 30.5 H{w - 8}" stroke="#ffffff" stroke-opacity="0.1"/>')
    return d


def dropmenu_overlay():
    w, h = 214, 12
    d = Doc(w, h)
    d.add(rrect(60.5, 0.5, w - 121, h - 1, 5.5, fill="#0b1018", stroke="#ffffff", sw=0.6,
                extra=' fill-opacity="0.5" stroke-opacity="0.25"'))
    place(d, "chevron_up", w / 2, h / 2, 11, GLYPH, ACCENT)
    return d


def skin_title():
    # Config page: the skin's own name; pressing it reloads the skin.
    d = Doc(96, 36)
    glass(d, 0, 0, 96, 36, 10, "normal")
    place(d, "refresh", 15, 18, 16, GLYPH, ACCENT)
    label(d, 57, 16, "GlassLite", size=10.5, fill="#ffffff")
    label(d, 57, 28, "320 · reload", size=7.4, fill=TEXT_MUTED, weight="normal")
    return d


def stub():
    d = Doc(48, 48)
    d.add(rrect(2.5, 2.5, 43, 43, 10, fill="#0b1018", stroke="#ffffff", sw=1,
                extra=' fill-opacity="0.4" stroke-opacity="0.3" stroke-dasharray="4 3"'))
    place(d, "dots", 24, 24, 26, GLYPH_DIM)
    return d


def app_icon():
    """The program's desktop icon: a small panel in its glass frame, a play
    mark on its screen in the skin's accent. Drawn on a 48 unit grid and
    scaled by the renderer to every icon size."""
    d = Doc(48, 48)
    d.add(f'<rect x="3" y="6" width="42" height="38" rx="9" fill="#000000" '
          f'fill-opacity="0.45" filter="{d.blur(1.4)}"/>')
    glass(d, 2, 4, 44, 38, 9, "normal")
    # the panel's screen: 4:3, dark, with a faint accent glow
    screen = d.rgrad([(0, ACCENT, 0.42), (0.7, ACCENT_DEEP, 0.18), (1, "#05080d", 0)],
                     cx=0.5, cy=0.55, r=0.6)
    d.add(rrect(8, 9.5, 32, 24, 3, fill="#070b12", stroke="#ffffff", sw=0.8, opacity=None,
                extra=' stroke-opacity="0.25"'))
    d.add(f'<rect x="8" y="9.5" width="32" height="24" rx="3" fill="{screen}"/>')
    place(d, "play", 24, 21.5, 22, GLYPH, ACCENT)
    # three soft keys under the screen
    for x in (15, 24, 33):
        d.add(f'<circle cx="{x}" cy="37.6" r="1.6" fill="{ACCENT}" fill-opacity="0.85"/>')
    return d
