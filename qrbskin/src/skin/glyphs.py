"""Glyphs of GlassLite320, drawn on a 24 x 24 grid.

Each glyph is a function (c, a) -> SVG fragment, c the main colour and a the
accent colour. `place` scales one into an image and gives it a soft shadow.
"""
import math

from .style import fmt, GLYPH, ACCENT, AMBER, RED, GREEN, VIOLET


def _s(c, w=2.0, extra=""):
    return (f'fill="none" stroke="{c}" stroke-width="{fmt(w)}" stroke-linecap="round" '
            f'stroke-linejoin="round"{extra}')


_FADED = ' stroke-opacity="0.6"'


def _f(c):
    return f'fill="{c}" stroke="{c}" stroke-width="1.2" stroke-linejoin="round"'


def play(c, a):
    return f'<path d="M8.5 5.2 L19 12 L8.5 18.8 Z" {_f(c)}/>'


def pause(c, a):
    return (f'<rect x="6.3" y="5.3" width="4" height="13.4" rx="1.1" fill="{c}"/>'
            f'<rect x="13.7" y="5.3" width="4" height="13.4" rx="1.1" fill="{c}"/>')


def stop(c, a):
    return f'<rect x="6.2" y="6.2" width="11.6" height="11.6" rx="1.8" fill="{c}"/>'


def skip_forward(c, a):
    return (f'<path d="M5.5 5.8 L15 12 L5.5 18.2 Z" {_f(c)}/>'
            f'<rect x="16" y="5.6" width="2.9" height="12.8" rx="1" fill="{c}"/>')


def skip_backward(c, a):
    return (f'<path d="M18.5 5.8 L9 12 L18.5 18.2 Z" {_f(c)}/>'
            f'<rect x="5.1" y="5.6" width="2.9" height="12.8" rx="1" fill="{c}"/>')


def fast_forward(c, a):
    return (f'<path d="M3.6 6.6 L12 12 L3.6 17.4 Z" {_f(c)}/>'
            f'<path d="M12 6.6 L20.4 12 L12 17.4 Z" {_f(c)}/>')


def rewind(c, a):
    return (f'<path d="M20.4 6.6 L12 12 L20.4 17.4 Z" {_f(c)}/>'
            f'<path d="M12 6.6 L3.6 12 L12 17.4 Z" {_f(c)}/>')


def chapter_next(c, a):
    return (f'<path d="M3 18.5 H21" {_s(c, 1.6)}/>'
            f'<path d="M4.5 16 V21 M12 16 V21 M19.5 16 V21" {_s(a, 1.6)}/>'
            f'<path d="M7 4.5 L15.5 9.5 L7 14.5 Z" {_f(c)}/>'
            f'<path d="M17 4.5 V14.5" {_s(c, 2.2)}/>')


def chapter_prev(c, a):
    return (f'<path d="M3 18.5 H21" {_s(c, 1.6)}/>'
            f'<path d="M4.5 16 V21 M12 16 V21 M19.5 16 V21" {_s(a, 1.6)}/>'
            f'<path d="M17 4.5 L8.5 9.5 L17 14.5 Z" {_f(c)}/>'
            f'<path d="M7 4.5 V14.5" {_s(c, 2.2)}/>')


def eject(c, a):
    return (f'<path d="M12 4.8 L19.5 13 H4.5 Z" {_f(c)}/>'
            f'<rect x="4.5" y="15.4" width="15" height="3.4" rx="1" fill="{c}"/>')


def power(c, a):
    return (f'<path d="M7.6 7.4 A7 7 0 1 0 16.4 7.4" {_s(c, 2.4)}/>'
            f'<path d="M12 3.8 V11.6" {_s(c, 2.4)}/>')


def folder(c, a):
    return (f'<path d="M3 7 Q3 5.4 4.6 5.4 H9.4 L11.4 7.4 H19.4 Q21 7.4 21 9 V17.6 '
            f'Q21 19.2 19.4 19.2 H4.6 Q3 19.2 3 17.6 Z" fill="{a}" stroke="{a}" '
            f'stroke-width="0.8" stroke-linejoin="round"/>'
            f'<path d="M3 10.4 H21 V17.6 Q21 19.2 19.4 19.2 H4.6 Q3 19.2 3 17.6 Z" fill="{c}"/>')


def gear(c, a):
    teeth, r1, r2 = 8, 9.6, 7.4
    pts = []
    for i in range(teeth * 2):
        ang0 = math.pi * 2 * i / (teeth * 2) - math.pi / 2
        r = r1 if i % 2 == 0 else r2
        for d in (-0.16, 0.16):
            ang = ang0 + d
            pts.append(f"{fmt(12 + r * math.cos(ang))},{fmt(12 + r * math.sin(ang))}")
    return (f'<path d="M{" L".join(pts)} Z" fill="{c}" stroke="{c}" stroke-width="0.6" '
            f'stroke-linejoin="round" fill-rule="evenodd"/>'
            f'<circle cx="12" cy="12" r="3.3" fill="#1a2332"/>'
            f'<circle cx="12" cy="12" r="3.3" fill="none" stroke="{a}" stroke-width="1.2"/>')


def clock(c, a):
    ticks = "".join(
        f'<path d="M{fmt(12 + 7.2 * math.sin(t))} {fmt(12 - 7.2 * math.cos(t))} '
        f'L{fmt(12 + 8.2 * math.sin(t))} {fmt(12 - 8.2 * math.cos(t))}" {_s(c, 1.2)}/>'
        for t in [i * math.pi / 6 for i in range(12)])
    return (f'<circle cx="12" cy="12" r="9.6" {_s(c, 1.9)}/>{ticks}'
            f'<path d="M12 12 L12 6.4" {_s(c, 2)}/><path d="M12 12 L16 13.6" {_s(a, 2)}/>'
            f'<circle cx="12" cy="12" r="1.4" fill="{c}"/>')


def info(c, a):
    return (f'<circle cx="12" cy="12" r="9.4" {_s(c, 1.9)}/>'
            f'<circle cx="12" cy="7.4" r="1.5" fill="{a}"/>'
            f'<path d="M12 10.8 V17" {_s(c, 2.6)}/>')


def close(c, a):
    return f'<path d="M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5" {_s(c, 2.8)}/>'


def back(c, a):
    return (f'<path d="M9.5 5.5 L4 11 L9.5 16.5" {_s(c, 2.4)}/>'
            f'<path d="M4.5 11 H14 Q20 11 20 16.5 V19" {_s(c, 2.4)}/>')


def chevron_up(c, a):
    return f'<path d="M5 15.5 L12 8.5 L19 15.5" {_s(c, 2.8)}/>'


def chevron_down(c, a):
    return f'<path d="M5 8.5 L12 15.5 L19 8.5" {_s(c, 2.8)}/>'


def chevron_left(c, a):
    return f'<path d="M15.5 5 L8.5 12 L15.5 19" {_s(c, 2.8)}/>'


def chevron_right(c, a):
    return f'<path d="M8.5 5 L15.5 12 L8.5 19" {_s(c, 2.8)}/>'


def dchevron_up(c, a):
    return (f'<path d="M5.5 12 L12 5.8 L18.5 12" {_s(c, 2.5)}/>'
            f'<path d="M5.5 18.2 L12 12 L18.5 18.2" {_s(a, 2.5)}/>')


def dchevron_down(c, a):
    return (f'<path d="M5.5 5.8 L12 12 L18.5 5.8" {_s(a, 2.5)}/>'
            f'<path d="M5.5 12 L12 18.2 L18.5 12" {_s(c, 2.5)}/>')


def grid(c, a):
    return (f'<rect x="4" y="4" width="7" height="7" rx="1.6" fill="{c}"/>'
            f'<rect x="13" y="4" width="7" height="7" rx="1.6" fill="{a}"/>'
            f'<rect x="4" y="13" width="7" height="7" rx="1.6" fill="{c}"/>'
            f'<rect x="13" y="13" width="7" height="7" rx="1.6" fill="{c}"/>')


def mouse(c, a):
    return (f'<rect x="6.5" y="3.5" width="11" height="17" rx="5.5" {_s(c, 1.9)}/>'
            f'<path d="M6.8 10 H17.2 M12 3.8 V10" {_s(c, 1.5)}/>'
            f'<path d="M12 5.6 V7.8" {_s(a, 2.2)}/>')


def launch(c, a):
    return (f'<path d="M10 5 H6 Q4.5 5 4.5 6.5 V18 Q4.5 19.5 6 19.5 H17.5 Q19 19.5 19 18 V14" '
            f'{_s(c, 1.9)}/>'
            f'<path d="M13 4.5 H19.5 V11 M19.2 4.8 L10.5 13.5" {_s(a, 2.1)}/>')


def chip(c, a):
    pins = "".join(f'<path d="M{x} 3 V5.5 M{x} 18.5 V21 M3 {x} H5.5 M18.5 {x} H21" '
                   f'{_s(c, 1.5)}/>' for x in (8.5, 12, 15.5))
    return (f'<rect x="5.5" y="5.5" width="13" height="13" rx="2" {_s(c, 1.8)}/>{pins}'
            f'<path d="M8 12 L9.6 9.5 L11.2 14.5 L12.8 8.5 L14.4 15 L16 12" {_s(a, 1.4)}/>')


def tv(c, a):
    return (f'<path d="M8.5 3.5 L12 7 L15.5 3.5" {_s(a, 1.7)}/>'
            f'<rect x="3.5" y="7" width="17" height="12" rx="2" {_s(c, 1.9)}/>'
            f'<path d="M7 11 H13 M7 14.5 H11" {_s(c, 1.5)}/><circle cx="17" cy="12.5" r="1.3" '
            f'fill="{a}"/>')


def bookmark_list(c, a):
    return (f'<path d="M4.5 3.5 H10 V13 L7.25 10.8 L4.5 13 Z" fill="{a}" stroke="{a}" '
            f'stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M13 6 H20 M13 10.5 H20 M4.5 16 H20 M4.5 20 H16" {_s(c, 1.9)}/>')


def subtitles(c, a):
    return (f'<path d="M5 4.5 H19 Q21 4.5 21 6.5 V15 Q21 17 19 17 H11 L6.5 20.5 V17 H5 '
            f'Q3 17 3 15 V6.5 Q3 4.5 5 4.5 Z" {_s(c, 1.8)}/>'
            f'<path d="M6.5 9 H11 M13.5 9 H17.5 M6.5 12.8 H9 M11.5 12.8 H17.5" {_s(a, 1.8)}/>')


def note(c, a):
    return (f'<path d="M9.5 17 V5.5 L19 3.8 V15" {_s(c, 1.9)}/>'
            f'<ellipse cx="7.2" cy="17.3" rx="2.7" ry="2.2" fill="{c}"/>'
            f'<ellipse cx="16.7" cy="15.3" rx="2.7" ry="2.2" fill="{c}"/>'
            f'<path d="M9.5 8.6 L19 6.9" {_s(a, 1.9)}/>')


def audio_track(c, a):
    return (f'<path d="M8 15.5 V5 L15 3.8 V13.5" {_s(c, 1.8)}/>'
            f'<ellipse cx="6" cy="15.8" rx="2.4" ry="2" fill="{c}"/>'
            f'<ellipse cx="13" cy="13.8" rx="2.4" ry="2" fill="{c}"/>'
            f'<path d="M14.5 20.5 A4 4 0 0 0 21 17 M21 17 L21.2 20.2 M21 17 L18 17.8" '
            f'{_s(a, 1.6)}/>')


def list_plus(c, a):
    return (f'<path d="M4 6 H15 M4 10.5 H15 M4 15 H10" {_s(c, 2)}/>'
            f'<path d="M17 12.5 V20.5 M13 16.5 H21" {_s(a, 2.2)}/>')


def list_lines(c, a):
    return (f'<circle cx="5" cy="6.5" r="1.4" fill="{a}"/><circle cx="5" cy="12" r="1.4" '
            f'fill="{a}"/><circle cx="5" cy="17.5" r="1.4" fill="{a}"/>'
            f'<path d="M9 6.5 H20 M9 12 H20 M9 17.5 H17" {_s(c, 2)}/>')


def playlist_note(c, a):
    return (f'<path d="M3.5 5.5 H15 M3.5 10 H15 M3.5 14.5 H10" {_s(c, 2)}/>'
            f'<path d="M16.5 17.5 V8.5 L21 7.5" {_s(a, 1.8)}/>'
            f'<ellipse cx="14.4" cy="17.8" rx="2.4" ry="2" fill="{a}"/>')


def stacked_lists(c, a):
    return (f'<rect x="7" y="3" width="13" height="14" rx="2" fill="none" stroke="{a}" '
            f'stroke-width="1.5" stroke-opacity="0.8"/>'
            f'<rect x="3.5" y="7" width="13" height="14" rx="2" fill="#16202e" stroke="{c}" '
            f'stroke-width="1.7"/>'
            f'<path d="M6.5 11 H13.5 M6.5 14 H13.5 M6.5 17 H11" {_s(c, 1.5)}/>')


def coverflow(c, a):
    return (f'<path d="M2.5 7.5 L7 9 V15 L2.5 16.5 Z" fill="{c}" fill-opacity="0.55" '
            f'stroke="{c}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M21.5 7.5 L17 9 V15 L21.5 16.5 Z" fill="{c}" fill-opacity="0.55" '
            f'stroke="{c}" stroke-width="1" stroke-linejoin="round"/>'
            f'<rect x="7.5" y="5" width="9" height="14" rx="1.2" fill="{a}" stroke="{c}" '
            f'stroke-width="1.2"/>'
            f'<circle cx="12" cy="12" r="2.2" fill="none" stroke="{c}" stroke-width="1.2"/>')


def album(c, a):
    return (f'<circle cx="14.5" cy="12" r="7.8" fill="#0d1118" stroke="{c}" stroke-width="1.3"/>'
            f'<circle cx="14.5" cy="12" r="5.2" fill="none" stroke="{c}" stroke-width="0.6" '
            f'stroke-opacity="0.5"/>'
            f'<circle cx="14.5" cy="12" r="2.4" fill="{a}"/>'
            f'<rect x="2.5" y="4" width="11" height="16" rx="1.2" fill="{c}"/>'
            f'<path d="M5 15.5 L8 10.5 L11 15.5 Z" fill="{a}"/>')


def picture(c, a):
    return (f'<rect x="3" y="5" width="18" height="14" rx="2" {_s(c, 1.9)}/>'
            f'<path d="M5 17 L10 11.2 L13.4 14.6 L15.6 12.4 L19 17" {_s(c, 1.7)}/>'
            f'<circle cx="16" cy="8.8" r="1.7" fill="{a}"/>')


def picture_zoom(c, a):
    return (f'<rect x="2.5" y="3.5" width="14" height="11" rx="1.6" {_s(c, 1.7)}/>'
            f'<path d="M4.5 12.5 L8.5 8 L11 10.5 L12.6 9 L14.5 11" {_s(c, 1.4)}/>'
            f'<circle cx="15.5" cy="15.5" r="4" fill="#101722" stroke="{a}" stroke-width="1.9"/>'
            f'<path d="M18.4 18.4 L21.5 21.5 M13.8 15.5 H17.2 M15.5 13.8 V17.2" {_s(a, 1.8)}/>')


def film(c, a):
    holes = "".join(f'<rect x="{x}" y="5.6" width="1.8" height="1.8" rx="0.4" fill="{c}"/>'
                    f'<rect x="{x}" y="16.6" width="1.8" height="1.8" rx="0.4" fill="{c}"/>'
                    for x in (5, 8.6, 12.2, 15.8, 19.4))
    return (f'<rect x="2.8" y="4" width="18.4" height="16" rx="1.8" {_s(c, 1.7)}/>{holes}'
            f'<path d="M10 9.5 L15 12 L10 14.5 Z" fill="{a}" stroke="{a}" stroke-width="1" '
            f'stroke-linejoin="round"/>')


def eye(c, a):
    return (f'<path d="M2.5 12 Q12 2.5 21.5 12 Q12 21.5 2.5 12 Z" {_s(c, 1.9)}/>'
            f'<circle cx="12" cy="12" r="3.6" fill="{a}"/><circle cx="12" cy="12" r="1.4" '
            f'fill="#0b1018"/>')


def disc(c, a):
    return (f'<circle cx="12" cy="12" r="9.4" fill="none" stroke="{c}" stroke-width="1.9"/>'
            f'<path d="M12 5.5 A6.5 6.5 0 0 1 18.5 12" {_s(a, 1.4)}/>'
            f'<circle cx="12" cy="12" r="2.6" fill="none" stroke="{c}" stroke-width="1.7"/>')


def load_list(c, a):
    return (f'<path d="M11 5 H20 M13 9.5 H20 M4 14 H20 M4 18.5 H16" {_s(c, 1.9)}/>'
            f'<path d="M3 7.2 H8.4 M6 4.6 L8.6 7.2 L6 9.8" {_s(a, 1.9)}/>')


def everything(c, a):
    return (f'<rect x="3.5" y="3.5" width="7.5" height="7.5" rx="1.5" {_s(c, 1.7)}/>'
            f'<rect x="13" y="3.5" width="7.5" height="7.5" rx="1.5" {_s(a, 1.7)}/>'
            f'<rect x="3.5" y="13" width="7.5" height="7.5" rx="1.5" {_s(a, 1.7)}/>'
            f'<rect x="13" y="13" width="7.5" height="7.5" rx="1.5" {_s(c, 1.7)}/>')


def media_mix(c, a):
    return (f'<path d="M6.5 14 V5 L12.5 4 V12" {_s(c, 1.6)}/>'
            f'<ellipse cx="4.8" cy="14.2" rx="2" ry="1.7" fill="{c}"/>'
            f'<ellipse cx="10.8" cy="12.2" rx="2" ry="1.7" fill="{c}"/>'
            f'<rect x="11" y="13" width="10" height="8" rx="1.5" fill="#101722" stroke="{a}" '
            f'stroke-width="1.5"/><path d="M14.6 15.2 L18 17 L14.6 18.8 Z" fill="{a}"/>')


def sliders(c, a):
    return (f'<path d="M6 4 V20 M12 4 V20 M18 4 V20" {_s(c, 1.6)}/>'
            f'<rect x="3.5" y="12.5" width="5" height="3.4" rx="1.2" fill="{a}"/>'
            f'<rect x="9.5" y="6.5" width="5" height="3.4" rx="1.2" fill="{a}"/>'
            f'<rect x="15.5" y="14.8" width="5" height="3.4" rx="1.2" fill="{a}"/>')


def remote(c, a):
    return (f'<rect x="2.5" y="6" width="19" height="12" rx="3" {_s(c, 1.8)}/>'
            f'<path d="M6.5 9.5 L10 12 L6.5 14.5 Z" fill="{a}"/>'
            f'<rect x="12" y="9.5" width="1.8" height="5" rx="0.5" fill="{c}"/>'
            f'<rect x="15.2" y="9.5" width="1.8" height="5" rx="0.5" fill="{c}"/>')


def rotate(c, a):
    return (f'<path d="M19 12 A7 7 0 1 1 15.5 5.9" {_s(c, 2.2)}/>'
            f'<path d="M13.6 2.8 L17.4 6 L13.4 8.6" {_s(a, 2.2)}/>')


def check(c, a):
    return f'<path d="M4.5 12.5 L9.8 17.5 L19.5 6.5" {_s(c, 3)}/>'


def lorenz(c, a):
    # The attractor itself, integrated and seen from the side (x against z).
    x, y, z = 1.0, 1.0, 1.0
    pts = []
    for i in range(9000):
        dx, dy, dz = 10 * (y - x), x * (28 - z) - y, x * y - 8 / 3 * z
        x, y, z = x + dx * 0.004, y + dy * 0.004, z + dz * 0.004
        if i > 400 and i % 7 == 0:
            pts.append((12 + x * 0.46, 21.8 - z * 0.39))
    half = len(pts) // 2
    d1 = "M" + " L".join(f"{fmt(px)},{fmt(py)}" for px, py in pts[:half + 1])
    d2 = "M" + " L".join(f"{fmt(px)},{fmt(py)}" for px, py in pts[half:])
    hx, hy = pts[-1]
    return (f'<path d="{d1}" {_s(c, 0.55)}/><path d="{d2}" {_s(a, 0.55)}/>'
            f'<circle cx="{fmt(hx)}" cy="{fmt(hy)}" r="1.5" fill="{RED}"/>')


def fountain(c, a):
    out = [f'<path d="M12 19 V6.5" {_s(c, 1.1, _FADED)}/>']
    for sx, spread, col in ((1, 8.5, a), (-1, 8.5, a), (1, 5, AMBER), (-1, 5, VIOLET)):
        for i in range(1, 9):
            t = i / 8
            px = 12 + sx * spread * t
            py = 5.5 - 5 * t + 13.5 * t * t
            out.append(f'<circle cx="{fmt(px)}" cy="{fmt(py)}" r="{fmt(1.15 - 0.05 * i)}" '
                       f'fill="{col}"/>')
    out.append(f'<circle cx="12" cy="4.6" r="1.6" fill="#ffffff"/>')
    out.append(f'<path d="M5.5 19.5 H18.5 L16.8 22 H7.2 Z" fill="{c}" stroke="{c}" '
               f'stroke-width="0.8" stroke-linejoin="round"/>')
    return "".join(out)


def fps_counter(c, a):
    return (f'<rect x="2.5" y="5" width="19" height="14" rx="2.5" {_s(c, 1.7)}/>'
            f'<text x="12" y="15.2" font-family="DejaVu Sans" font-size="7.6" '
            f'font-weight="bold" text-anchor="middle" fill="{a}">FPS</text>')


def sleep_moon(c, a):
    return (f'<path d="M12.6 4.6 A8.2 8.2 0 1 0 20.4 14.6 A6.6 6.6 0 0 1 12.6 4.6 Z" '
            f'{_f(c)}/>'
            f'<path d="M15.6 3 H19.4 L15.6 7.4 H19.4" {_s(a, 1.5)}/>'
            f'<path d="M19.8 8.8 H22 L19.8 11.4 H22" {_s(a, 1.1)}/>')


def coaster(c, a):
    return (f'<path d="M2 19 C6 19 7 16 9 12 C11 8 14.5 5.5 16.5 8 C18.5 10.5 15 13.5 13.2 11.5 '
            f'C11.5 9.5 14 5 17.5 5 C20 5 21 8 22 10" {_s(c, 1.8)}/>'
            f'<path d="M5 19 V21.5 M9 13 V21.5 M14 13 V21.5 M20 8.5 V21.5" {_s(c, 1.1, _FADED)}/>'
            f'<path d="M2 21.5 H22" {_s(c, 1.2)}/>'
            f'<rect x="5.6" y="13.2" width="3.6" height="2.6" rx="0.8" fill="{a}" '
            f'transform="rotate(-52 7.4 14.5)"/>')


def blocks(c, a):
    cells = [(0, 2, ACCENT), (1, 2, ACCENT), (2, 2, ACCENT), (1, 1, ACCENT),
             (3, 2, AMBER), (3, 1, AMBER), (3, 0, AMBER), (2, 0, AMBER),
             (0, 0, RED), (0, 1, RED)]
    out = []
    for cx, cy, col in cells:
        x, y = 3 + cx * 4.6, 5.5 + cy * 4.6
        out.append(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="4.2" height="4.2" rx="0.7" '
                   f'fill="{col}"/><rect x="{fmt(x + 0.6)}" y="{fmt(y + 0.6)}" width="3" '
                   f'height="1.2" rx="0.4" fill="#ffffff" fill-opacity="0.45"/>')
    out.append(f'<path d="M2.5 19.8 H21.5" {_s(c, 1.4)}/>')
    return "".join(out)


def dots(c, a):
    return "".join(f'<circle cx="{x}" cy="12" r="1.8" fill="{c}" fill-opacity="0.7"/>'
                   for x in (6, 12, 18))


def sort_name(c, a):
    return (f'<text x="8.5" y="11.2" font-family="DejaVu Sans" font-size="9.5" '
            f'font-weight="bold" text-anchor="middle" fill="{c}">A</text>'
            f'<text x="8.5" y="21.5" font-family="DejaVu Sans" font-size="9.5" '
            f'font-weight="bold" text-anchor="middle" fill="{c}" fill-opacity="0.7">Z</text>')


def calendar(c, a):
    return (f'<rect x="3.5" y="5" width="13" height="13" rx="1.8" {_s(c, 1.6)}/>'
            f'<path d="M3.8 9 H16.2 M7 3.2 V6.5 M13 3.2 V6.5" {_s(c, 1.6)}/>'
            f'<rect x="6" y="11.3" width="2.6" height="2.3" fill="{a}"/>'
            f'<rect x="10.6" y="11.3" width="2.6" height="2.3" fill="{c}" fill-opacity="0.6"/>')


def pencil(c, a):
    return (calendar(c, a) +
            f'<path d="M11.5 20 L12 17.6 L17.6 12 L19.8 14.2 L14.2 19.8 Z" fill="{a}" '
            f'stroke="#0b1018" stroke-width="0.8" stroke-linejoin="round"/>')


def star_new(c, a):
    pts = []
    for i in range(10):
        r = 3.8 if i % 2 == 0 else 1.6
        t = math.pi * 2 * i / 10 - math.pi / 2
        pts.append(f"{fmt(16.5 + r * math.cos(t))},{fmt(16.5 + r * math.sin(t))}")
    return calendar(c, a) + (f'<path d="M{" L".join(pts)} Z" fill="{a}" stroke="#0b1018" '
                             f'stroke-width="0.6" stroke-linejoin="round"/>')


def size_bars(c, a):
    return (f'<rect x="3.5" y="15" width="3.6" height="5.5" rx="0.8" fill="{c}"/>'
            f'<rect x="8.6" y="11" width="3.6" height="9.5" rx="0.8" fill="{c}"/>'
            f'<rect x="13.7" y="6.5" width="3.6" height="14" rx="0.8" fill="{a}"/>')


def file_type(c, a):
    return (f'<path d="M5 3.5 H12.5 L17 8 V20.5 H5 Z" {_s(c, 1.6)}/>'
            f'<path d="M12.3 3.8 V8.2 H16.8" {_s(c, 1.3)}/>'
            f'<rect x="2.8" y="12" width="12" height="5.6" rx="1" fill="{a}"/>'
            f'<text x="8.8" y="16.6" font-family="DejaVu Sans" font-size="4.6" '
            f'font-weight="bold" text-anchor="middle" fill="#0b1018">EXT</text>')


def shuffle(c, a):
    return (f'<path d="M3 7 H7 C11 7 12 17 16.5 17 H20" {_s(c, 1.8)}/>'
            f'<path d="M3 17 H7 C11 17 12 7 16.5 7 H20" {_s(c, 1.8)}/>'
            f'<path d="M18 4.5 L20.5 7 L18 9.5 M18 14.5 L20.5 17 L18 19.5" {_s(a, 1.8)}/>')


def swap_rb(c, a):
    return (f'<circle cx="8" cy="12" r="5.2" fill="#ff5a5a"/>'
            f'<circle cx="16" cy="12" r="5.2" fill="#4a8dff" fill-opacity="0.9"/>'
            f'<path d="M5 4.2 H17 M15 2.4 L17.2 4.2 L15 6 M19 19.8 H7 M9 18 L6.8 19.8 L9 21.6" '
            f'{_s(c, 1.4)}/>')


def meter(c, a):
    return (f'<path d="M3.5 16 A8.5 8.5 0 0 1 20.5 16" {_s(c, 1.8)}/>'
            f'<path d="M12 16 L16.5 9.2" {_s(a, 2)}/><circle cx="12" cy="16" r="1.5" '
            f'fill="{c}"/><path d="M3.5 19.5 H20.5" {_s(c, 1.2)}/>')


def fps_meter(c, a):
    return (f'<path d="M4 17.5 A8 8 0 1 1 20 17.5" {_s(c, 1.8)}/>'
            f'<path d="M12 15 L16 9" {_s(a, 2.1)}/><circle cx="12" cy="15" r="1.6" '
            f'fill="{c}"/>')


def write_list(c, a):
    return (f'<path d="M4 5 H15 M4 9.5 H15 M4 14 H10" {_s(c, 1.9)}/>'
            f'<path d="M6 19 H19 V14" {_s(a, 1.7)}/><path d="M16 16.5 L19 19.5 L22 16.5" '
            f'{_s(a, 0.01)}/>'
            f'<path d="M17 5.5 V14.5 M14 11.5 L17 14.5 L20 11.5" {_s(a, 1.9)}/>')


def refresh(c, a):
    return (f'<path d="M19 10 A7.5 7.5 0 0 0 5.5 8" {_s(c, 2)}/>'
            f'<path d="M5 14 A7.5 7.5 0 0 0 18.5 16" {_s(a, 2)}/>'
            f'<path d="M4.5 4 V8.5 H9 M19.5 20 V15.5 H15" {_s(c, 2)}/>')


def folder_up(c, a):
    return (f'<path d="M3 7 Q3 5.4 4.6 5.4 H9.4 L11.4 7.4 H19.4 Q21 7.4 21 9 V17.6 '
            f'Q21 19.2 19.4 19.2 H4.6 Q3 19.2 3 17.6 Z" {_s(c, 1.7)}/>'
            f'<path d="M12 17 V10.5 M9 13.2 L12 10.2 L15 13.2" {_s(a, 1.9)}/>')


def aspect_frame(c, a, ratio):
    """A picture frame of the given width/height ratio (0 = automatic)."""
    if ratio == 0:
        return (f'<rect x="3" y="5" width="18" height="14" rx="1.5" {_s(c, 1.5)}/>'
                f'<path d="M6 11 V8 H9 M15 8 H18 V11 M18 13 V16 H15 M9 16 H6 V13" '
                f'{_s(a, 1.7)}/>')
    bw, bh = 20.0, 15.0
    if ratio >= bw / bh:
        w, h = bw, bw / ratio
    else:
        w, h = bh * ratio, bh
    x, y = 12 - w / 2, 12 - h / 2
    return (f'<rect x="2" y="4.5" width="20" height="15" rx="1" fill="none" stroke="{c}" '
            f'stroke-width="0.8" stroke-opacity="0.45" stroke-dasharray="1.2 1.2"/>'
            f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="0.8" '
            f'fill="{a}" fill-opacity="0.35" stroke="{a}" stroke-width="1.4"/>')


def scope(c, a):
    pts = " L".join(f"{fmt(2.5 + i * 0.5)},{fmt(12 - 6 * math.sin(i * 0.5 * 0.55) * math.exp(-0.0 * i))}"
                    for i in range(39))
    return (f'<rect x="2" y="4" width="20" height="16" rx="2" {_s(c, 1.3)}/>'
            f'<path d="M{pts}" {_s(a, 1.7)}/>')


def spectrum(c, a):
    hs = [5, 9, 13, 10, 15, 11, 7, 12, 8, 4]
    return "".join(f'<rect x="{fmt(2.4 + i * 2)}" y="{fmt(20 - h)}" width="1.5" height="{h}" '
                   f'rx="0.4" fill="{a if h > 10 else c}"/>' for i, h in enumerate(hs))


def spectrometer(c, a):
    hs = [6, 11, 15, 12, 8]
    out = []
    for i, h in enumerate(hs):
        for k in range(0, h, 3):
            out.append(f'<rect x="{fmt(3 + i * 3.8)}" y="{fmt(19 - k - 2)}" width="3" '
                       f'height="2.1" rx="0.3" fill="{AMBER if k >= 12 else (a if k >= 6 else c)}"/>')
    return "".join(out)


def pineapple(c, a):
    return (f'<path d="M12 9 L9.5 3.5 M12 9 L12 2.5 M12 9 L14.5 3.5" {_s(GREEN, 1.6)}/>'
            f'<ellipse cx="12" cy="15" rx="5.6" ry="6.6" fill="{AMBER}"/>'
            f'<path d="M8 11.5 L16 19.5 M8 15.5 L12.5 20 M11.5 9 L17 14.5 M16 11.5 L8 19.5 '
            f'M16 15.5 L11.5 20 M12.5 9 L7 14.5" stroke="#8a4b00" stroke-width="0.8"/>')


def goom(c, a):
    return (f'<path d="M12 12 m-8.5 0 a8.5 8.5 0 1 0 17 0 a8.5 8.5 0 1 0 -17 0" '
            f'fill="none" stroke="{VIOLET}" stroke-width="1.4"/>'
            f'<path d="M12 12 C16 6 21 10 17 14 C13 18 7 16 8 11 C9 7 14 8 13 11" '
            f'{_s(a, 1.7)}/>')


def vis_off(c, a):
    return (f'<path d="M3 14 Q6 8 9 14 T15 14 T21 14" {_s(c, 1.6, _FADED)}/>'
            f'<path d="M5 5 L19 19" {_s(RED, 2.2)}/>')


def wordmark_q(c, a):
    return (f'<circle cx="11.5" cy="11.5" r="7.5" {_s(c, 2.6)}/>'
            f'<path d="M14.5 14.5 L20 20" {_s(a, 3)}/>')


GLYPHS = {name: fn for name, fn in list(globals().items())
          if callable(fn) and not name.startswith("_") and name not in ("place", "fmt",
                                                                        "aspect_frame")}


def place(doc, name, cx, cy, size, c=GLYPH, a=ACCENT, shadow=True, extra=None):
    """Draws glyph `name` centred on (cx, cy) at `size` pixels."""
    fn = GLYPHS[name]
    frag = fn(c, a) if extra is None else fn(c, a, extra)
    k = size / 24.0
    flt = f' filter="{doc.shadow(0.7 / k, 0, 0.8 / k, 0.8)}"' if shadow else ""
    doc.add(f'<g transform="translate({fmt(cx - size / 2)} {fmt(cy - size / 2)}) '
            f'scale({fmt(k)})"{flt}>{frag}</g>')


def place_aspect(doc, cx, cy, size, ratio, c=GLYPH, a=ACCENT):
    k = size / 24.0
    doc.add(f'<g transform="translate({fmt(cx - size / 2)} {fmt(cy - size / 2)}) '
            f'scale({fmt(k)})" filter="{doc.shadow(0.7 / k, 0, 0.8 / k, 0.8)}">'
            f'{aspect_frame(c, a, ratio)}</g>')
