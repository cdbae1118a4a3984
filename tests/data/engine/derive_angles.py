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
