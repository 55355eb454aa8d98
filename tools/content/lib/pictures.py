"""Pictures painted in pure Python (no imaging library): shapes are signed-distance functions,
anti-aliased over one pixel and composited 'over' into premultiplied RGBA, written as PNG.
Coordinates are pixels from the top-left corner."""
import math

from lib import writing

INK = "#2A2140"  # the outline of drawn figures


# ---- pictures ---------------------------------------------------------------------------

def rgba(hexcolor, alpha=1.0):
    h = hexcolor.lstrip("#")
    r, g, b = int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0
    a = int(h[6:8], 16) / 255.0 if len(h) == 8 else 1.0
    return (r, g, b, a * alpha)


def shade(hexcolor, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    r, g, b, _ = rgba(hexcolor)
    if f <= 1:
        r, g, b = r * f, g * f, b * f
    else:
        t = f - 1
        r, g, b = r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t
    return "#%02X%02X%02X" % (round(r * 255), round(g * 255), round(b * 255))


class Canvas:
    """A picture of w x h pixels (square when h is not given) that shapes are painted into."""

    def __init__(self, w, h=None):
        self.w, self.h = w, h if h is not None else w
        self.px = [0.0] * (self.w * self.h * 4)  # premultiplied RGBA

    def fill(self, shape, color, alpha=1.0):
        sd, (x0, y0, x1, y1) = shape
        r, g, b, a = rgba(color, alpha) if isinstance(color, str) else color
        w = self.w
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(w, int(x1) + 2), min(self.h, int(y1) + 2)
        px = self.px
        for y in range(y0, y1):
            fy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                d = sd(x + 0.5, fy)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                k = a * cov
                i = (row + x) * 4
                inv = 1 - k
                px[i] = r * k + px[i] * inv
                px[i + 1] = g * k + px[i + 1] * inv
                px[i + 2] = b * k + px[i + 2] * inv
                px[i + 3] = k + px[i + 3] * inv

    def outlined(self, shape, color, width=4, ink=INK):
        self.fill(grow(shape, width), ink)
        self.fill(shape, color)

    def png(self, path):
        w = self.w
        raw = bytearray()
        px = self.px
        for y in range(self.h):
            raw.append(0)
            for x in range(w):
                i = (y * w + x) * 4
                a = px[i + 3]
                if a <= 0:
                    raw += b"\0\0\0\0"
                    continue
                raw += bytes((min(255, round(px[i] / a * 255)), min(255, round(px[i + 1] / a * 255)),
                              min(255, round(px[i + 2] / a * 255)), min(255, round(a * 255))))
        writing.write_bytes(path, writing.png(w, self.h, raw))


# ---- shapes: (signed distance in pixels, bounding box) ------------------------------------

def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    irx2, iry2 = 1.0 / (rx * rx), 1.0 / (ry * ry)

    def sd(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        f = u * u * irx2 + v * v * iry2
        gx, gy = u * irx2, v * iry2
        gl = math.sqrt(gx * gx + gy * gy)
        if gl < 1e-9:
            return -min(rx, ry)
        return (f - 1) / (2 * gl)

    m = max(rx, ry)
    return sd, (cx - m, cy - m, cx + m, cy + m)


def circle(cx, cy, r):
    def sd(x, y):
        return math.hypot(x - cx, y - cy) - r
    return sd, (cx - r, cy - r, cx + r, cy + r)


def box(cx, cy, w, h, radius=0.0, angle=0.0):
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    hw, hh = w / 2.0 - radius, h / 2.0 - radius

    def sd(x, y):
        dx, dy = x - cx, y - cy
        u, v = abs(dx * ca + dy * sa) - hw, abs(-dx * sa + dy * ca) - hh
        out = math.hypot(max(u, 0), max(v, 0))
        return out + min(max(u, v), 0) - radius

    m = math.hypot(w, h) / 2.0
    return sd, (cx - m, cy - m, cx + m, cy + m)


def segment(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def sd(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r

    return sd, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)


def polygon(points):
    pts = list(points)

    def sd(x, y):
        d = float("inf")
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            (xi, yi), (xj, yj) = pts[i], pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ((ex * ex + ey * ey) or 1e-9)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / ((yj - yi) or 1e-9) + xi:
                inside = not inside
            j = i
        return -d if inside else d

    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return sd, (min(xs), min(ys), max(xs), max(ys))


def arc(cx, cy, r, a0, a1, width, steps=16):
    """A stroke along a circle from angle a0 to a1 (degrees, 0 = right, 90 = down)."""
    pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
            cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
    return union(*[segment(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], width / 2.0) for i in range(steps)])


def union(*shapes):
    sds = [s[0] for s in shapes]

    def sd(x, y):
        return min(f(x, y) for f in sds)

    return sd, (min(s[1][0] for s in shapes), min(s[1][1] for s in shapes),
                max(s[1][2] for s in shapes), max(s[1][3] for s in shapes))


def cut(shape, by):
    """shape minus by."""
    a, bb = shape[0], by[0]
    return (lambda x, y: max(a(x, y), -bb(x, y))), shape[1]


def clip(shape, by):
    """shape inside by."""
    a, bb = shape[0], by[0]
    return (lambda x, y: max(a(x, y), bb(x, y))), shape[1]


def grow(shape, w):
    f, (x0, y0, x1, y1) = shape
    return (lambda x, y: f(x, y) - w), (x0 - w, y0 - w, x1 + w, y1 + w)


def star(cx, cy, r, points=5, inner=0.45, angle=-90):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(angle + 180.0 * i / points)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts)
