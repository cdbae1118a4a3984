# Independent derivation of the angles in the expected answers of the circle and ellipse cases:
# the formulas of the geometry routines written out again with Python's IEEE doubles (the same
# C library sine, cosine and arc tangent), and the writer's 15-digit number format.
import math

FULL_TURN = 6.28318530717958
DEG_FACTOR = 0.017453292519943277778


def vector_angle(dx, dy):
    if abs(dx) < 1e-14 and abs(dy) < 1e-14:
        return 0.0
    a = math.atan2(dy, dx)
    if abs(a) <= 1e-10:
        return 0.0
    return a + FULL_TURN if a < 0 else a


def rotate(x, y, cx, cy, ang):
    return (cx + math.cos(ang) * (x - cx) - math.sin(ang) * (y - cy),
            cy + math.sin(ang) * (x - cx) + math.cos(ang) * (y - cy))


def param_angle_deg(px, py, cx, cy, he, tilt):
    u, v = rotate(px, py, cx, cy, -tilt * DEG_FACTOR)
    return vector_angle(u - cx, (v - cy) / he) / DEG_FACTOR


def normalize_deg(a):
    while a < 0:
        a += 360
    while a >= 360:
        a -= 360
    return 0.0 if a <= 1e-10 or abs(a - 360) <= 1e-10 else a


def line_circle(xa, ya, xb, yb, cx, cy, r):
    a = vector_angle(xb - xa, yb - ya)
    m = (cy + math.sin(-a) * (xa - cx) + math.cos(-a) * (ya - cy)) - cy
    e = r * r - m * m
    k = math.trunc(e / 1e-10 + 0.5)
    assert k >= 1
    s = math.sqrt(e)
    return ((cx + math.cos(a) * s - math.sin(a) * m, cy + math.sin(a) * s + math.cos(a) * m),
            (cx - math.cos(a) * s - math.sin(a) * m, cy - math.sin(a) * s + math.cos(a) * m))


def text(v):
    s = '%.15g' % v
    assert 'e' not in s
    return s


def from_start(a, start):
    d = a - start
    if abs(d) <= 1e-10:
        return 0.0
    return d + 360 if d < 0 else d


# Circle (0, 0) radius 10 cut by the line (0, -20)-(0, 20): the node further along the line
# first, then the other.
p1, p2 = line_circle(0, -20, 0, 20, 0, 0, 10)
t1 = normalize_deg(0 + from_start(param_angle_deg(*p1, 0, 0, 1, 0), 0))
t2 = normalize_deg(0 + from_start(param_angle_deg(*p2, 0, 0, 1, 0), 0))
print('circle_cut nodes at', text(t1), text(t2))

# Arc (0, 0) radius 10 from 30 to 120 cut by the line (-20, 7)-(20, 7): only the first point
# (towards +x) lies within the arc.
q1, _ = line_circle(-20, 7, 20, 7, 0, 0, 10)
print('arc_open node at', text(normalize_deg(30 + from_start(param_angle_deg(*q1, 0, 0, 1, 0), 30))))

# Elliptic arc (0, 0) radius 20, flatness 0.5, tilt 0, from 0 to 180, cut by the line
# (10, -20)-(10, 20): the line is mapped into the frame where the ellipse is a circle
# (y divided by the flatness), crossed there, and mapped back (y times the flatness).
def to_circle(x, y):
    return (0 + math.cos(-0.0) * x - math.sin(-0.0) * y,
            (0 + math.sin(-0.0) * x + math.cos(-0.0) * y) / 0.5)


def from_circle(x, y):
    return (0 + math.cos(0.0) * x - math.sin(0.0) * (y * 0.5) + 0,
            0 + math.sin(0.0) * x + math.cos(0.0) * (y * 0.5) + 0)


ua, va = to_circle(10, -20)
ub, vb = to_circle(10, 20)
e1, e2 = line_circle(ua, va, ub, vb, 0, 0, 20)
n1 = from_circle(*e1)
print('ellipse_line node at', n1, text(normalize_deg(0 + from_start(param_angle_deg(*n1, 0, 0, 0.5, 0), 0))))


# ---- Mirrored ellipses (negative flatness) ------------------------------------------------
# The same formulas with the flatness as stored, sign and all: a mirrored ellipse is traced the
# other way round, so its parameter angles count clockwise, while its points are its twin's.
# The ellipse search and the steps of the engine around it are written out again here.
PI = math.pi


def same_real(a, b):
    return abs(a - b) <= 1e-10


def rot_x(x, y, cx, cy, ang):
    return cx + math.cos(ang) * (x - cx) - math.sin(ang) * (y - cy)


def rot_y(x, y, cx, cy, ang):
    return cy + math.sin(ang) * (x - cx) + math.cos(ang) * (y - cy)


def point_distance(x1, y1, x2, y2):
    return math.sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1))


def angle_in_sweep(angle, start, sweep):
    if sweep < 0:
        start, sweep = start + sweep, -sweep
        if abs(start) <= 1e-12:
            start = 0.0
        elif start < 0:
            start += FULL_TURN
    d = angle - start
    if abs(d) <= 1e-12:
        d = 0.0
    elif d < 0:
        d += FULL_TURN
    return d <= sweep + 1e-12


def angle_in_arc(angle, sa, ea):
    if same_real(sa, ea) or same_real(abs(ea - sa), 360):
        sa, ea = 0.0, 360.0
    d = angle - sa
    if d < 0:
        d += 360
    e = ea - sa
    if e < 0:
        e += 360
    if abs(d) <= 1e-10 or abs(d - 360) <= 1e-10:
        return True
    return d >= 0 and d <= e + 1e-10


def ellipse_point_deg(cx, cy, r, he, tilt, t):
    tilt, t = tilt / 180.0 * PI, t / 180.0 * PI
    u, v = math.cos(t) * r, math.sin(t) * (r * he)
    return rot_x(u, v, 0, 0, tilt) + cx, rot_y(u, v, 0, 0, tilt) + cy


def param_angle(px, py, cx, cy, he, tilt):  # radians
    if he == 0:
        he = 1.0
    u, v = rot_x(px, py, cx, cy, -tilt), rot_y(px, py, cx, cy, -tilt)
    return vector_angle(u - cx, (v - cy) / he)


def param_angle_deg_signed(px, py, cx, cy, he, tilt):  # degrees, flatness as stored
    if he == 0:
        he = 1.0
    return param_angle_deg(px, py, cx, cy, he, tilt)


def nearest_on_ellipse_deg(px, py, cx, cy, r, he, tilt):
    tilt = tilt / 180.0 * PI
    if -1e-10 < he < 1e-10:
        he = 1e-10
    u, v = rot_x(px, py, cx, cy, -tilt), rot_y(px, py, cx, cy, -tilt)
    t = vector_angle(u - cx, (v - cy) / he)
    a, b = r * math.cos(t), r * he * math.sin(t)
    fx, fy = rot_x(a, b, 0, 0, tilt) + cx, rot_y(a, b, 0, 0, tilt) + cy
    return point_distance(fx, fy, px, py), fx, fy, t * 180.0 / PI


def foot_on_segment(x1, y1, x2, y2, px, py):
    a = vector_angle(x2 - x1, y2 - y1)
    length = point_distance(x1, y1, x2, y2)
    u, v = rot_x(px, py, x1, y1, -a), rot_y(px, py, x1, y1, -a)
    dist = abs(v - y1)
    fx, fy = rot_x(u, y1, x1, y1, a), rot_y(u, y1, x1, y1, a)
    if same_real(u, x1):
        return 1, dist, fx, fy
    if same_real(x1 + length, u):
        return 2, dist, fx, fy
    return (3 if x1 < u < x1 + length else 0), dist, fx, fy


def point_on_segment(x1, y1, x2, y2, px, py):
    length = point_distance(x1, y1, x2, y2)
    a = vector_angle(x2 - x1, y2 - y1)
    u, v = rot_x(px, py, x1, y1, -a), rot_y(px, py, x1, y1, -a)
    if not same_real(v, y1):
        return 0
    if same_real(u, x1):
        return 1
    if same_real(x1 + length, u):
        return 2
    return 3 if x1 < u < x1 + length else 0


def line_circle_all(xa, ya, xb, yb, cx, cy, r):
    a = vector_angle(xb - xa, yb - ya)
    m = rot_y(xa, ya, cx, cy, -a) - cy
    e = r * r - m * m
    k = math.trunc(e / 1e-10 + 0.5)
    if k < 0:
        return []
    s = math.sqrt(e) if k != 0 else 0.0
    p1 = (cx + math.cos(a) * s - math.sin(a) * m, cy + math.sin(a) * s + math.cos(a) * m)
    p2 = (cx - math.cos(a) * s - math.sin(a) * m, cy - math.sin(a) * s + math.cos(a) * m)
    return [p1, p2] if k != 0 else [p1]


def line_ellipse(xa, ya, xb, yb, cx, cy, r, he, tilt):
    def to_circle(px, py):
        return (rot_x(px - cx, py - cy, 0, 0, -tilt), rot_y(px - cx, py - cy, 0, 0, -tilt) / he)
    ua, va = to_circle(xa, ya)
    ub, vb = to_circle(xb, yb)
    return [(rot_x(x, y * he, 0, 0, tilt) + cx, rot_y(x, y * he, 0, 0, tilt) + cy)
            for x, y in line_circle_all(ua, va, ub, vb, 0, 0, r)]


def ellipse_ellipse(a, b):
    """Points where two ellipses (cx, cy, r, he, tilt in radians) meet, in the search's order."""
    (cxa, cya, ra, hea, ta), (cxb, cyb, rb, heb, tb) = a, b
    if hea == 0 or heb == 0 or math.isnan(hea) or math.isnan(heb):
        return []
    fa, fb = abs(hea), abs(heb)  # the semi-axes: r and r times the size of the flatness
    maj_a, min_a = max(ra, ra * fa), min(ra, ra * fa)
    maj_b, min_b = max(rb, rb * fb), min(rb, rb * fb)
    d = point_distance(cxa, cya, cxb, cyb)
    if maj_a + maj_b + 1e-8 < d:
        return []
    if d <= 1e-8 and abs(fa - 1) <= 1e-8 and abs(fb - 1) <= 1e-8:
        return []
    if d <= 1e-8 and abs(fa - fb) <= 1e-8:
        gap = abs(ta - tb)
        if any(abs(gap - k * PI) <= 1e-8 for k in range(5)):
            return []
    if maj_a < min_b and min_b - maj_a - 1e-8 > d:
        return []
    if min_a > maj_b and min_a - maj_b - 1e-8 > d:
        return []
    if ra < rb:
        (cxa, cya, ra, hea, ta), (cxb, cyb, rb, heb, tb) = b, a

    def point_of_a(t):
        x, y = math.cos(t) * ra, math.sin(t) * (ra * hea)
        if abs(ta) > 1e-8:
            x, y = rot_x(x, y, 0, 0, ta), rot_y(x, y, 0, 0, ta)
        return x + cxa, y + cya

    def f(t):
        px, py = point_of_a(t)
        if abs(tb) > 1e-8:
            u, v = rot_x(px, py, cxb, cyb, -tb) - cxb, rot_y(px, py, cxb, cyb, -tb) - cyb
        else:
            u, v = px - cxb, py - cyb
        tt = vector_angle(u, v / heb)
        return point_distance(u, v, rb * math.cos(tt), rb * heb * math.sin(tt))

    h = 0.08726646259971647
    cands = []  # [live, level, angle, distance]
    t, d1, d2 = -h, 0.0, 0.0
    for i in range(-1, 73):
        d0, d1, d2 = d1, d2, f(t)
        if i >= 1 and d0 > d1 and d1 < d2:
            cands.append([True, 0, t - h, d1])
        t = t + h
    idx = 0
    while idx < len(cands) and idx <= 5000:
        live, lv, an, _ = cands[idx]
        if live and lv < 14:
            s = 0.17453292519943295
            for _ in range(lv + 1):
                s = s * 0.1
            t, d1, d2 = an - 6 * s, 0.0, 0.0
            for j in range(13):
                d0, d1, d2 = d1, d2, f(t)
                if j >= 2 and d0 > d1 and d1 < d2:
                    cands.append([True, lv + 1, t - s, d1])
                    cands[idx][0] = False
                t = t + s
        idx += 1
    taken = []
    for live, _, an, de in cands:
        if not live or not abs(de) < 1e-8:
            continue
        p = point_of_a(an)
        if any(abs(p[0] - q[0]) <= 1e-7 and abs(p[1] - q[1]) <= 1e-7 for q in taken):
            continue
        if len(taken) < 4:
            taken.append(p)
    return taken


def sweep_deg(sa, ea):
    s = ea - sa
    return s + 360 if s < 0 else s


def curve_of_arc(cx, cy, r, sa, ea, he, ka):
    sa, ea, ka = normalize_deg(sa), normalize_deg(ea), normalize_deg(ka)
    if same_real(ea, sa) or same_real(abs(ea - sa), 360):
        sa, ea = 0.0, 360.0
    return dict(cx=cx, cy=cy, r=r, he=he, sa=sa, ea=ea, ka=ka)


def curve_of_circle(cx, cy, r):
    return dict(cx=cx, cy=cy, r=r, he=1.0, sa=0.0, ea=360.0, ka=0.0)


def in_curve(c, px, py):
    return angle_in_sweep(param_angle(px, py, c['cx'], c['cy'], c['he'], c['ka'] / 180.0 * PI),
                          c['sa'] / 180.0 * PI, sweep_deg(c['sa'], c['ea']) / 180.0 * PI)


def cross_line_with_ellipse(seg, c):
    assert not same_real(c['he'], 1.0)
    pts = line_ellipse(*seg, c['cx'], c['cy'], c['r'], c['he'], c['ka'] / 180.0 * PI)
    return [p for p in pts if point_on_segment(*seg, *p) > 0 and in_curve(c, *p)]


def cross_curves(a, b):
    assert not (same_real(a['he'], 1.0) and same_real(b['he'], 1.0))
    as_radians = lambda c: (c['cx'], c['cy'], c['r'], c['he'], c['ka'] / 180.0 * PI)
    return [p for p in ellipse_ellipse(as_radians(a), as_radians(b))
            if in_curve(a, *p) and in_curve(b, *p)]


def recolour_curve(picked, others, px, py):
    """Pick test of the picked curve against the others, its nodes, and the pieces' angles."""
    c = picked
    dist, fx, fy, t = nearest_on_ellipse_deg(px, py, c['cx'], c['cy'], c['r'], c['he'], c['ka'])
    assert angle_in_arc(t, c['sa'], c['ea'])
    for o in others:  # nothing else may be as near
        if 'seg' in o:
            code, d, _, _ = foot_on_segment(*o['seg'], px, py)
            assert code == 0 or d > dist, o
        else:
            d, _, _, t2 = nearest_on_ellipse_deg(px, py, o['cx'], o['cy'], o['r'], o['he'], o['ka'])
            assert d > dist or not angle_in_arc(t2, o['sa'], o['ea']), o
    nodes = []
    for o in others:
        found = cross_line_with_ellipse(o['seg'], c) if 'seg' in o else cross_curves(c, o)
        for p in found:
            if not any(abs(p[0] - q[0]) <= 1e-10 and abs(p[1] - q[1]) <= 1e-10 for q in nodes):
                nodes.append(p)
    angles = sorted(from_start(param_angle_deg_signed(x, y, c['cx'], c['cy'], c['he'], c['ka']),
                               c['sa']) for x, y in nodes)
    foot = from_start(param_angle_deg_signed(fx, fy, c['cx'], c['cy'], c['he'], c['ka']), c['sa'])
    ends = [0.0] + angles + [from_start(c['ea'], c['sa'])]
    stretch = next((i - 1 for i in range(1, len(ends)) if ends[i] - 1e-10 > foot), len(angles))
    thetas = [text(normalize_deg(c['sa'] + a)) for a in angles]
    return stretch, thetas


print()
# The mirrored ellipse (0, 0) r 50, flatness -0.5, tilt 30 over the elliptic arc (0, 0) r 50,
# flatness 0.5, 0 to 90, point (12, 24.3): the arc is picked; of the four crossings of the two
# curves (at 15, 105, 195 and 285 degrees from the x axis) only the first lies on the arc.
arc = curve_of_arc(0, 0, 50, 0, 90, 0.5, 0)
mirrored = curve_of_arc(0, 0, 50, 0, 360, -0.5, 30)
print('mirrored_over_arc: stretch and nodes', *recolour_curve(arc, [mirrored], 12, 24.3))
print('  the same with the twin (flatness 0.5):',
      *recolour_curve(arc, [curve_of_arc(0, 0, 50, 0, 360, 0.5, 30)], 12, 24.3))


def segment(*s):
    return dict(seg=s)


# The mirrored ellipse (0, 0) r 40, flatness -0.5, tilt 20, picked at (-30, -20) and crossed by
# the circle (35, 10) r 8 and the lines y = 5 and x = 10: six nodes, the foot in stretch 3.
print('mirrored_picked: stretch and nodes',
      *recolour_curve(curve_of_arc(0, 0, 40, 0, 360, -0.5, 20),
                      [curve_of_circle(35, 10, 8), segment(-50, 5, 50, 5),
                       segment(10, -40, 10, 40)], -30, -20))
# The closed mirrored ellipse (5, -5) r 30, flatness -0.6, tilt 10, written from 70 to 430,
# crossed by x = 30 on both sides of its start and by the circle (-25, -5) r 8; the foot at
# (35.5, 0.3) lies in the stretch across the start (stretch 0).
print('mirrored_across_start: stretch and nodes',
      *recolour_curve(curve_of_arc(5, -5, 30, 70, 430, -0.6, 10),
                      [segment(30, -30, 30, 30), curve_of_circle(-25, -5, 8)], 35.5, 0.3))
# The mirrored arc (0, 0) r 30, flatness -0.6, tilt 10, from 330 to 100 (across 0), crossed by
# x = 25 on both sides of 0 and by the circle (8, -22) r 6 near 80, where the arc's own
# parameter, counted clockwise, lies within it; foot at (29.6, 2) between the first two nodes.
print('mirrored_arc_across_zero: stretch and nodes',
      *recolour_curve(curve_of_arc(0, 0, 30, 330, 100, -0.6, 10),
                      [segment(25, -20, 25, 20), curve_of_circle(8, -22, 6)], 29.6, 2))
