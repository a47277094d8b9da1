"""Image builders shared by many entries of the catalogue."""
import math

from .style import (Doc, glass, glass_circle, label, rrect, fmt, GLYPH, GLYPH_DIM, ACCENT,
                    AMBER, RED, GREEN, TEXT_MUTED)
from .glyphs import place, place_aspect


def tile_button(w, h, glyph, kind="normal", gsize=None, radius=None, c=GLYPH, a=ACCENT,
                inset=0):
    """A rounded glass button filling the image, glyph in the middle."""
    d = Doc(w, h)
    r = radius if radius is not None else min(w, h) * 0.26
    glass(d, inset, inset, w - 2 * inset, h - 2 * inset, r, kind)
    gs = gsize if gsize is not None else min(w, h) * 0.62
    if kind == "hl":
        c, a = "#ffffff", "#e6fbff"
    place(d, glyph, w / 2, h / 2, gs, c, a)
    return d


def round_button(w, h, glyph, rad, kind="normal", gsize=None, ring=None, c=GLYPH, a=ACCENT,
                 dx=0.0):
    """A round glass button centred in a transparent image (touch area = image)."""
    d = Doc(w, h)
    cx, cy = w / 2, h / 2
    # a faint contact shadow keeps the button readable over bright video
    d.add(f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 1.5)}" r="{fmt(rad)}" fill="#000000" '
          f'fill-opacity="0.45" filter="{d.blur(1.6)}"/>')
    glass_circle(d, cx, cy, rad, kind, ring)
    gs = gsize if gsize is not None else rad * 1.2
    place(d, glyph, cx + dx, cy, gs, c, a)
    return d


def arrow_tab(w, h, direction, hl=False, glyph=None, accent=ACCENT):
    """A slim glass tab with a chevron, for the stepping arrows at the page edges."""
    d = Doc(w, h)
    r = min(w, h) * 0.45
    glass(d, 0, 0, w, h, r, "hl" if hl else "dark")
    g = glyph or {"up": "chevron_up", "down": "chevron_down", "left": "chevron_left",
                  "right": "chevron_right"}[direction]
    size = min(w, h) * 1.05
    place(d, g, w / 2, h / 2, size, "#ffffff" if hl else GLYPH, accent)
    return d


def launcher_icon(glyph, hue, c=GLYPH, a=ACCENT):
    """48 x 48 launcher tile: glass square, a coloured halo behind the glyph."""
    d = Doc(48, 48)
    d.add(f'<rect x="3" y="5" width="42" height="42" rx="11" fill="#000000" '
          f'fill-opacity="0.5" filter="{d.blur(1.5)}"/>')
    glass(d, 1, 1, 46, 46, 11, "normal", gloss=False)
    halo = d.rgrad([(0, hue, 0.55), (0.6, hue, 0.16), (1, hue, 0)], cx=0.5, cy=0.56, r=0.5)
    d.add(f'<rect x="2" y="2" width="44" height="44" rx="10" fill="{halo}"/>')
    g = d.vgrad([(0, "#ffffff", 0.3), (1, "#ffffff", 0.02)])
    d.add(f'<path d="M3 13 Q3 3 13 3 H35 Q45 3 45 13 V19 Q24 26 3 19 Z" fill="{g}"/>')
    place(d, glyph, 24, 25, 30, c, a)
    return d


def config_button(title, value, icon, kind="normal", w=140, h=34, value_fill=GLYPH):
    """Settings button: icon on the left, a small title and the current value."""
    d = Doc(w, h)
    glass(d, 0, 0, w, h, 9, kind)
    if isinstance(icon, tuple) and icon[0] == "aspect":
        place_aspect(d, 19, h / 2, 26, icon[1])
    else:
        place(d, icon, 19, h / 2, 22)
    d.add(f'<path d="M35.5 6 V{h - 6}" stroke="#ffffff" stroke-opacity="0.16" '
          f'stroke-width="1"/>')
    label(d, 42, 13.5, title.upper(), size=7.4, fill=TEXT_MUTED, anchor="start", spacing=0.6)
    label(d, 42, 27.5, value, size=11.5, fill=value_fill, anchor="start")
    return d


def side_button(glyph, caption, kind="normal", w=50, h=46, arrow=None, c=GLYPH, a=ACCENT):
    """Browser column button: glyph above, caption below, optional sort arrow."""
    d = Doc(w, h)
    glass(d, 0, 0, w, h, 10, kind)
    if kind == "hl":
        c, a = "#ffffff", "#e6fbff"
    gx = w / 2 - (4 if arrow else 0)
    place(d, glyph, gx, 17, 22, c, a)
    if arrow:
        y0 = 9 if arrow == "up" else 25
        pts = ("M41 14 L45 20 H37 Z" if arrow == "up" else "M41 20 L45 14 H37 Z")
        d.add(f'<path d="{pts}" fill="{AMBER}" stroke="{AMBER}" stroke-width="0.8" '
              f'stroke-linejoin="round"/>')
    label(d, w / 2, h - 6.5, caption, size=8.4, fill=GLYPH if kind != "hl" else "#ffffff")
    return d


def small_tile(w, h, glyph, kind="normal", gsize=None, c=GLYPH, a=ACCENT, radius=None):
    return tile_button(w, h, glyph, kind, gsize, radius, c, a)


def pill_text_button(w, h, text, glyph=None, kind="normal", size=11, c=GLYPH, a=ACCENT):
    d = Doc(w, h)
    glass(d, 0, 0, w, h, h * 0.42, kind)
    if glyph:
        place(d, glyph, h * 0.55, h / 2, h * 0.62, c, a)
        label(d, h * 1.05 + (w - h * 1.05) / 2 - 2, h / 2 + size * 0.36, text, size=size,
              fill=c)
    else:
        label(d, w / 2, h / 2 + size * 0.36, text, size=size, fill=c)
    return d
