#!/usr/bin/env python3
"""Checks a ride track definition (qrbskin/data/rc.def) by building and riding it.

    python3 qrbskin/src/tools/rcsim.py [path to rc.def] [--trace]

Builds the track the way the ride scene does (turning channels, 0.15 per point)
and runs the ride's speed rule frame by frame. Prints the point count, how far
the end lies from the start (a circuit should close), the height range, and the
frame at which the train reaches the end; fails when the train stalls first.
"""
import math
import re
import sys

K = 0.00034906585039886593   # 0.02 degree in radians
FORMS = [("pitch", re.compile(r"^pitch\s*([-+.\deE]+)\s+([-+]?\d+)")),
         ("alignment", re.compile(r"^alignment\s*([-+.\deE]+)\s+([-+]?\d+)")),
         ("heading", re.compile(r"^heading\s*([-+.\deE]+)\s+([-+]?\d+)")),
         ("roll", re.compile(r"^roll\s*([-+.\deE]+)\s+([-+]?\d+)")),
         ("wait", re.compile(r"^wait\s*([-+]?\d+)"))]
ORDER = ("roll", "pitch", "heading", "alignment")


def mat_mul(a, b):   # 4 x 4, column-major lists of 16
    return [sum(a[r + 4 * k] * b[k + 4 * c] for k in range(4)) for c in range(4) for r in range(4)]


def rot(axis, ang):
    c, s = math.cos(ang), math.sin(ang)
    m = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]
    i, j = {"x": (1, 2), "y": (2, 0), "z": (0, 1)}[axis]
    m[i + 4 * i], m[j + 4 * j] = c, c
    m[j + 4 * i], m[i + 4 * j] = s, -s
    return m


def build(text):
    ch = {n: [0.0, 0.0, 10] for n in ORDER}
    frame = [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]
    bank = 0.0
    pts = []
    for raw in text.splitlines():
        line = raw[:256]
        if not line.strip() or line.startswith("#"):
            continue
        for name, rx in FORMS:
            m = rx.match(line)
            if not m:
                continue
            if name == "wait":
                n = int(m.group(1))
                for _ in range(n + 1 if n >= 0 else 0):
                    for cn in ORDER:
                        c = ch[cn]
                        if c[2] > 0:
                            c[0] += c[1]
                            c[2] -= 1
                    f = frame
                    pos = [f[0] * 0.15 + f[12], f[1] * 0.15 + f[13], f[2] * 0.15 + f[14]]
                    frame = f[:12] + pos + [1.0]
                    r, p, h, a = (ch[n][0] for n in ORDER)
                    frame = mat_mul(frame, mat_mul(rot("x", -r * K),
                                                   mat_mul(rot("y", -h * K), rot("z", -p * K))))
                    bank += K * a
                    s = mat_mul(frame, rot("x", -bank))
                    up = (s[4], s[5], s[6])
                    bank += K * a
                    pts.append({"pos": pos, "up": up, "r": r * 0.02, "p": p * 0.02,
                                "h": h * 0.02, "a": a * 0.02})
            else:
                v, n = float(m.group(1)), int(m.group(2))
                if n != 0:
                    c = ch[name]
                    c[1] = (v - c[0]) / n
                    c[2] = n
            break
    return pts, frame, bank


def ride(pts, frames=2000, trace=None):
    c = len(pts)
    p, v, n = 0.0, 0.0, 0
    slowest = 99.0
    for frame in range(frames):
        i = int(p)
        y = pts[i]["pos"][1]
        y4 = pts[min(i + 4, c - 1)]["pos"][1]
        q = pts[i]
        v2 = v - 0.005 + 2 * (y - y4)
        v2 -= (abs(q["h"]) + abs(q["p"]) + abs(q["r"] - q["a"])) * 0.005 * v2
        if n > 450:
            v2 -= 0.2208
        if v2 < 0 or n <= 9:
            v2 = 0.0
        if n == 10:
            v2 = 4.5
        elif 156 <= n <= 194:
            v2 = 7.72
        if trace is not None and n in (10, 100, 155, 156, 194, 250, 300, 350, 400, 450):
            trace.append(f"frame {n}: point {int(p)}, height {y:.2f}, speed {v2:.2f}")
        if p + v2 >= c:
            return frame, slowest, None
        v, p = v2, p + v2
        if n > 12:
            slowest = min(slowest, v)
            if v == 0.0:
                return None, slowest, (frame, i, y)
        n += 1
    return None, slowest, ("timeout", int(p), 0)


def main():
    files = [a for a in sys.argv[1:] if not a.startswith("--")]
    path = files[0] if files else "qrbskin/data/rc.def"
    with open(path, encoding="utf-8") as f:
        pts, frame, bank = build(f.read())
    if not pts:
        sys.exit("empty track")
    end = pts[-1]["pos"]
    ys = [q["pos"][1] for q in pts]
    gap = math.dist(end, [0, 0, 0])
    print(f"points {len(pts)}; end at ({end[0]:.2f}, {end[1]:.2f}, {end[2]:.2f}), "
          f"{gap:.2f} from the start")
    print(f"end direction ({frame[0]:.3f}, {frame[1]:.3f}, {frame[2]:.3f}), "
          f"up ({frame[4]:.3f}, {frame[5]:.3f}, {frame[6]:.3f}), bank {math.degrees(bank):.1f} deg")
    print(f"height {min(ys):.2f} .. {max(ys):.2f} (ground at -4)")
    trace = [] if "--trace" in sys.argv else None
    done, slowest, stall = ride(pts, trace=trace)
    if trace:
        print("\n".join(trace))
    if stall:
        sys.exit(f"train stalls: {stall}; slowest {slowest:.2f}")
    print(f"train reaches the end at frame {done}; slowest {slowest:.2f} points per frame")
    if len(pts) > 5000:
        sys.exit("more than 5000 points")


if __name__ == "__main__":
    main()
