#!/usr/bin/env python3
"""Second, independent implementation of cometpos's arithmetic rules.

Every value is rounded to binary32 after every operation (Python computes in
double; for +, -, *, / and sqrt of binary32 operands one rounding of the double
result to binary32 equals the binary32 operation). The mathematical functions
are the double library functions rounded once, as in the program.

Writes tests/data/golden_positions.txt: one line per requested date with the
typed elements and date and the expected bits of the sky position (or "none").
With --hyperbolas-and-j2000 it writes tests/data/golden_hyperbolas_j2000.txt
instead: the same, each line led by whether hyperbolas are solved and by the
equinox of the elements (J2000 elements are turned to 1950 in double, each
angle rounded once to float). The C++ test golden_positions_test.cpp replays
every line through the program's prepared orbit and compares the bits exactly.
"""
import ctypes
import math
import random
import struct
import sys


def f(v):
    if math.isnan(v):
        return v
    if math.isinf(v):
        return v
    try:
        return struct.unpack('<f', struct.pack('<f', v))[0]
    except OverflowError:
        return math.copysign(math.inf, v)


def bits(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


PI = f(3.1415927)
K = f(0.0172021)


def fsin(x): return f(math.sin(x)) if math.isfinite(x) else math.nan
def fcos(x): return f(math.cos(x)) if math.isfinite(x) else math.nan


def floor(x):
    return float(math.floor(x)) if math.isfinite(x) else x


def fatan(x): return f(math.atan(x))
def fsqrt(x): return f(math.sqrt(x)) if x >= 0 else math.nan


def unbounded(fn, x):
    try:
        return f(fn(x))
    except OverflowError:
        return math.inf if fn is math.cosh else math.copysign(math.inf, x)


def fsinh(x): return unbounded(math.sinh, x)
def fcosh(x): return unbounded(math.cosh, x)
def ftanh(x): return f(math.tanh(x))
def fasinh(x): return f(math.asinh(x))


def fdiv(a, b):
    """IEEE division of two floats, rounded to float."""
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    if math.isinf(a) and math.isinf(b):
        return math.nan
    return f(a / b)


def fpow(x, y):
    try:
        r = math.pow(x, y)
    except ValueError:
        return math.nan
    except OverflowError:
        return math.inf
    return f(r)


def sgn(x): return 1.0 if x > 0 else (-1.0 if x < 0 else 0.0)


def quot(a, b):
    if b == 0:
        return math.inf if a >= 0 else -math.inf
    return f(a / b)


def julian(Y, M, D):
    d = floor(D)
    F = f(f(D - d) - 0.5)
    J = -floor(f(f(floor(f(f(M + 9) / 12)) + Y) * f(1.75)))
    mm = f(M - 9)
    s = sgn(mm); m = abs(mm)
    Yp = floor(f(f(floor(f(m / 7)) * s) + Y))
    C = -floor(f(f(floor(f(Yp / 100)) * f(0.75)) + f(0.75)))
    J = f(f(f(floor(f(f(M * 275) / 9)) + C) + J) + d)
    J = f(f(f(2 + f(Y * 367)) + J) + 1721027)
    if F < 0:
        F = f(F + 1); J = f(J - 1)
    return float(J), F


def rev(n, T):
    q = f(n * T)
    return f(f(q - floor(q)) * 360)


def sun_args(whole, frac):
    days = f(whole - 2415020)
    T = f(f(days + frac) * f(0.000027378508))
    a = f(f(T * f(0.000308)) + f(1.396195))
    b = f(T - f(0.499998))
    p = f(b * a)
    A100, A1336, A162, A53, A8 = (rev(n, T) for n in (100, 1336, 162, 53, 8))
    MsB = f(A100 + 358.475833)
    LsB = f((A100 - p) + 279.696678)
    LmB = f((A1336 - p) + 270.434164)
    MvB = f(A162 + 212.603219)
    MmB = f(A53 + 319.529425)
    MjB = f(A8 + 225.444651)
    Ms = f(f(f(f(-0.95025) - f(T * f(0.00015))) * T) + MsB)
    c = f(T * f(0.001133))
    Lm = f(LmB + T * (307.883142 - c))
    Ls = f(f(f(f(T * f(0.000303)) + f(0.76892)) * T) + LsB)
    c = f(T * f(0.001286))
    Mv = f(MvB + T * (c + 197.803875))
    Mm = f(f(f(f(T * f(0.000181)) + f(59.8585)) * T) + MmB)
    Mj = f(MjB + T * 154.906654)
    r = f(0.017453292)
    return T, [f(v * r) for v in (Ms, Ls, Lm, Mv, Mm, Mj)]


X_TERMS = [  # op, coef, fn, arg, timesT
    ('set', 0.000011, 'c', 'a1', 0), ('add', 0.000011, 'c', 'a2', 0),
    ('sub', 0.000012, 'c', 'a3', 0), ('sub', 0.000012, 'c', 'a4m', 0),
    ('add', 0.000012, 'c', 'a4p', 0), ('sub', 0.000014, 'c', 'a5', 0),
    ('add', 0.000017, 'c', 'lm', 0), ('add', 0.000018, 's', 'a2', 0),
    ('sub', 0.000021, 'c', 'mpl', 1), ('sub', 0.000026, 's', 'a6', 0),
    ('add', 0.000035, 'c', 'a7', 0), ('add', 0.000063, 'c', 'mml', 1),
    ('add', 0.000105, 'c', 'a8', 0), ('add', 0.008374, 'c', 'mpl', 0),
    ('sub', 0.025127, 'c', 'mml', 0), ('add', 0.99986, 'c', 'ls', 0)]
Y_TERMS = [
    ('set', 0.00001, 's', 'a2', 0), ('sub', 0.00001, 's', 'a1', 0),
    ('sub', 0.000011, 's', 'a3', 0), ('add', 0.000011, 's', 'a4m', 0),
    ('add', 0.000011, 's', 'a4p', 0), ('add', 0.000013, 's', 'a5', 0),
    ('add', 0.000016, 's', 'lm', 0), ('sub', 0.000017, 'c', 'a2', 0),
    ('sub', 0.000019, 's', 'mpl', 1), ('sub', 0.000024, 'c', 'a6', 0),
    ('sub', 0.000032, 's', 'a7', 0), ('sub', 0.000057, 's', 'mml', 1),
    ('add', 0.000097, 's', 'a8', 0), ('add', 0.007683, 's', 'mpl', 0),
    ('add', 0.023053, 's', 'mml', 0), ('add', 0.917308, 's', 'ls', 0)]
Z_TERMS = [
    ('set', -0.00001, 'c', 'a6', 0), ('sub', 0.000014, 's', 'a7', 0),
    ('sub', 0.000025, 's', 'mml', 1), ('add', 0.000042, 's', 'a8', 0),
    ('add', 0.003332, 's', 'mpl', 0), ('add', 0.009998, 's', 'mml', 0),
    ('add', 0.397825, 's', 'ls', 0)]


def sun_vector(T, ang):
    Ms, Ls, Lm, Mv, Mm, Mj = ang
    a4 = f(f(f(4 * Ms) - f(8 * Mm)) + f(3 * Mj))
    args = {
        'a1': f(f(f(2 * Ms) - f(2 * Mj)) - Ls), 'a2': f(f(f(2 * Ms) - f(2 * Mv)) + Ls),
        'a3': f(f(Ms - Mv) + Ls), 'a4m': f(a4 - Ls), 'a4p': f(a4 + Ls),
        'a5': f(Lm - f(2 * Ls)), 'lm': Lm, 'mpl': f(Ms + Ls), 'a6': f(f(Ms - Ls) - Mj),
        'a7': f(f(2 * Ms) - Ls), 'mml': f(Ms - Ls), 'a8': f(f(2 * Ms) + Ls), 'ls': Ls}
    out = []
    for table in (X_TERMS, Y_TERMS, Z_TERMS):
        s = 0.0
        for op, coef, fn, arg, tt in table:
            v = fsin(args[arg]) if fn == 's' else fcos(args[arg])
            if tt:
                v = f(v * T)
            term = f(v * f(coef))
            s = term if op == 'set' else (f(s + term) if op == 'add' else f(s - term))
        out.append(s)
    return out


A = [f(v) for v in (1, 0, -0.017142857, -0.003809524, -0.001104267, -0.000367358, -0.000131675, -0.000049577)]
B = [f(v) for v in (1, -0.8, 0.04571429, 0.01523810, 0.00562820, 0.00218783, 0.00087905, 0.00036155)]


def near_parabolic(e, q, t):
    n9 = f(f(e * 9) + 1)
    c1 = fsqrt(f(n9 / 10))
    c2 = f(f(f(1 - e) / n9) * 5)
    c3 = fsqrt(f(f(f(e * 5) + 5) / n9))
    L = f(f(f(quot(c1, fsqrt(f(f(f(q * 2) * q) * q))) * K) * t) * 3)
    S = 1.0
    for _ in range(100):
        W = f(S * L)
        beta = fatan(quot(2.0, W))
        hb = f(beta * 0.5)
        u = f(fsin(hb) / fcos(hb))
        sig = sgn(u); u = abs(u)
        tau = f(fpow(u, f(0.33333334)) * sig)
        g = fatan(tau)
        g2 = f(g * 2)
        s = quot(f(fcos(g2) * 2), fsin(g2))
        x = f(f(c2 * s) * s)
        prev = S
        if abs(x) > 0.3:
            return None
        S = 0.0
        for i in range(8):
            S = f(f(A[i] * fpow(x, float(i))) + S)
        if not abs(f(S - prev)) > 1e-8:
            break
    G = 0.0
    for i in range(8):
        G = f(f(B[i] * fpow(x, float(i))) + G)
    G = fsqrt(f(1 / G))
    H = f(f(c3 * G) * s)
    U = f(1 / f(f(f(x * G) * G) + 1))
    return f(fatan(H) * 2), f(f(f(f(H * H) + 1) * q) * U)


def elliptic(e, q, t):
    a = f(q / f(1 - e))
    M = f(f(fpow(a, -1.5) * K) * t)
    fl = sgn(M)
    m = f(f(abs(M) * 0.5) / PI)
    M = f(f(f(f(m - floor(m)) * 2) * PI) * fl)
    if M < 0:
        M = f(f(PI * 2) + M)
    if M > PI:
        fl = -1.0; M = f(f(PI * 2) - M)
    else:
        fl = 1.0
    E = f(PI * 0.5); d = f(PI * 0.25)
    for _ in range(23):
        m1 = f(E - f(fsin(E) * e))
        E = f(f(sgn(f(M - m1)) * d) + E)
        d = f(d * 0.5)
    c = fsqrt(f(f(e + 1) / f(1 - e)))
    E = f(E * fl)
    h = f(E * 0.5)
    v = f(fatan(f(f(fsin(h) / fcos(h)) * c)) * 2)
    r = f(f(1 - f(fcos(E) * e)) * a)
    return v, r


def hyperbolic_anomaly(e, m):
    """F >= 0 with e sinh F - F = m: Newton's steps from the upper end of
    [asinh(m / e), asinh(m / (e - 1))], bisection where a step leaves it."""
    low = fasinh(fdiv(m, e))
    high = fasinh(fdiv(m, f(e - 1)))
    F = high
    for _ in range(60):
        if not low < high:
            break
        residual = f(f(f(e * fsinh(F)) - F) - m)
        if residual > 0:
            high = F
        elif residual < 0:
            low = F
        else:
            break
        slope = f(f(e * fcosh(F)) - 1)
        step = fdiv(residual, slope)
        nxt = f(F - step)
        if not (nxt > low and nxt < high):
            nxt = f(f(low + high) * 0.5)
        if nxt == F:
            break
        F = nxt
    return F


def hyperbolic(e, q, t):
    if not e > 1:
        return math.nan, math.nan
    a = f(q / f(1 - e))
    M = f(f(fpow(f(-a), f(-1.5)) * K) * t)
    m = abs(M)
    if not math.isfinite(m):
        return math.nan, math.nan
    F = f(hyperbolic_anomaly(e, m) * sgn(M))
    factor = fsqrt(fdiv(f(e + 1), f(e - 1)))
    v = f(fatan(f(ftanh(f(F * 0.5)) * factor)) * 2)
    r = f(f(1 - f(fcosh(F) * e)) * a)
    return v, r


def solve(e, q, t, hyperbolas=False):
    pt = None
    if e >= f(0.95):
        pt = near_parabolic(e, q, t)
    if pt is None:
        if hyperbolas and e > 1:
            pt = hyperbolic(e, q, t)
        elif e >= 1:
            return None
        else:
            pt = elliptic(e, q, t)
    v, r = pt
    if v < 0:
        v = f(f(PI * 2) + v)
    return v, r


def orientation(w, N, i):
    R = f(PI / 180)
    eps = f(R * 23.4457889)
    w, N, i = f(w * R), f(N * R), f(i * R)
    sw, cw, sN, cN, si, ci = fsin(w), fcos(w), fsin(N), fcos(N), fsin(i), fcos(i)
    se, ce = fsin(eps), fcos(eps)
    py = f(f(cw * sN) + f(f(sw * cN) * ci))
    qy = f(f(-sw * sN) + f(f(cw * cN) * ci))
    P = (f(f(cw * cN) - f(f(sw * sN) * ci)), f(f(py * ce) - f(f(sw * si) * se)),
         f(f(f(sw * si) * ce) + f(py * se)))
    Q = (f(f(-sw * cN) - f(f(cw * sN) * ci)), f(f(qy * ce) - f(f(cw * si) * se)),
         f(f(f(cw * si) * ce) + f(qy * se)))
    return P, Q


ROT = [[f(0.9999257), f(-0.0111789), f(-0.004859)],
       [f(0.0111789), f(0.9999375), f(-0.0000272)],
       [f(0.004859), f(-0.0000272), f(0.9999882)]]


def place(sun, comet, radius):
    g = [f(sun[k] + comet[k]) for k in range(3)]
    x, y, z = (f(f(f(row[0] * g[0]) + f(row[1] * g[1])) + f(row[2] * g[2])) for row in ROT)
    xy = f(f(x * x) + f(y * y))
    dist = fsqrt(f(xy + f(z * z)))
    R = f(PI / 180)
    ra = f(fatan(quot(y, x)) / f(R * 15))
    if x < 0:
        ra = f(ra + 12)
    if ra < 0:
        ra = f(ra + 24)
    dec = f(fatan(quot(z, fsqrt(xy))) / R)
    return ra, dec, dist, radius


TO_1950 = [[0.99992570795236291, 0.012189275932694676, 1.1322649790436977e-05],
           [-0.012189277138409636, 0.99992570157818739, 0.00011334113426053616],
           [-9.9402621754011294e-06, -0.00011347072883177711, 0.99999999351279245]]
LIBM = ctypes.CDLL('libm.so.6')
LIBM.hypot.restype = ctypes.c_double
LIBM.hypot.argtypes = [ctypes.c_double, ctypes.c_double]


def turned_to_1950(w, N, i):
    """omega, Omega, i of the J2000 ecliptic turned to the 1950 one, in
    double: the orbit's axes turned, the angles read off them again."""
    deg = 3.14159265358979323846 / 180.0
    w, N, i = w * deg, N * deg, i * deg
    cw, sw, cn, sn, ci, si = (math.cos(w), math.sin(w), math.cos(N), math.sin(N),
                              math.cos(i), math.sin(i))

    def turn(v):
        return [m[0] * v[0] + m[1] * v[1] + m[2] * v[2] for m in TO_1950]

    def cross(a, b):
        return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]

    P = turn([cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si])
    Q = turn([-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si])
    pole = cross(P, Q)
    sin_i = LIBM.hypot(pole[0], pole[1])
    incl = math.atan2(sin_i, pole[2])
    node = math.atan2(pole[0], -pole[1]) if sin_i > 0 else 0.0
    n = [math.cos(node), math.sin(node), 0.0]
    ahead = cross(pole, n)
    arg = math.atan2(P[0] * ahead[0] + P[1] * ahead[1] + P[2] * ahead[2], P[0] * n[0] + P[1] * n[1])

    def angle(x):
        d = math.fmod(x / deg, 360.0)
        if d < 0:
            d += 360.0
        if d >= 360.0:
            d = 0.0
        r = f(d)
        return 0.0 if r >= 360.0 else r
    return angle(arg), angle(node), f(incl / deg)


def position(el, date, hyperbolas=False, j2000=False):
    (py, pm, pd, q, e, w, N, i) = el
    if j2000:
        w, N, i = turned_to_1950(w, N, i)
    pw, pf = julian(py, pm, pd)
    rw, rf = julian(*date)
    T, ang = sun_args(rw, rf)
    sun = sun_vector(T, ang)
    t = f(f(f(rw - pw) - pf) + rf)
    if not q > 0 or not math.isfinite(t):
        return None
    pt = solve(e, q, t, hyperbolas)
    if pt is None or not all(math.isfinite(v) for v in pt):
        return None
    P, Q = orientation(w, N, i)
    v, r = pt
    x = f(fcos(v) * r); y = f(fsin(v) * r)
    comet = [f(f(P[k] * x) + f(Q[k] * y)) for k in range(3)]
    res = place(sun, comet, r)
    if not all(math.isfinite(v) for v in res):
        return None
    return res


def main():
    rng = random.Random(19860209)
    lines = ["# py pm pd q e w N i | y m d | ra dec earth sun (binary32 bits, hex) or none"]
    es = [0.0, 0.3, 0.5, 0.7, 0.9, 0.95, 0.967277, 0.97, 0.99, 0.999, 1.0, 1.001, 1.02, 1.2, 2.0]
    for n in range(400):
        e = f(rng.choice(es) if n % 3 else rng.uniform(0, 1.5))
        q = f(rng.choice([0.3, 0.587104, 1.0, 2.5]) if n % 2 else rng.uniform(0.05, 5))
        py = f(float(rng.randint(1900, 2100)))
        pm = f(float(rng.randint(1, 12)))
        pd = f(round(rng.uniform(1, 28.999), 3))
        w = f(round(rng.uniform(0, 360), 4))
        N = f(round(rng.uniform(0, 360), 4))
        i = f(round(rng.uniform(0, 180), 4))
        el = (py, pm, pd, q, e, w, N, i)
        pw, pf = julian(py, pm, pd)
        span = rng.choice([5, 40, 200, 600])
        dt = rng.uniform(-span, span)
        # the requested date as a calendar date near perihelion + dt (whole month arithmetic)
        dy = py; dm = pm; dd = f(round(pd + dt, 2))
        date = (dy, dm, dd)
        res = position(el, date)
        head = ' '.join(repr(v) for v in el) + ' | ' + ' '.join(repr(v) for v in date) + ' | '
        lines.append(head + ('none' if res is None else ' '.join('%08x' % bits(v) for v in res)))
    # Far and odd: any century from -3000 to 5000, fractional and out-of-range
    # months and days, every orbit class, dates up to a century from perihelion.
    for n in range(300):
        e = f(rng.choice([0.0, 0.5, 0.95, 0.97, 0.999, 1.0, 1.05, 3.0]) if n % 2 else rng.uniform(0, 3))
        q = f(10 ** rng.uniform(-2, 1.7))
        py = f(float(rng.randint(-3000, 5000)))
        pm = f(rng.choice([float(rng.randint(0, 13)), round(rng.uniform(0, 13), 2)]))
        pd = f(round(rng.uniform(0, 40), 4))
        w, N, i = (f(round(rng.uniform(-720, 720), 3)) for _ in range(3))
        el = (py, pm, pd, q, e, w, N, i)
        date = (f(py + rng.choice([0, 0, 1, -1, rng.randint(-100, 100)])),
                f(float(rng.randint(1, 12))), f(round(rng.uniform(0, 31.99), 3)))
        res = position(el, date)
        head = ' '.join(repr(v) for v in el) + ' | ' + ' '.join(repr(v) for v in date) + ' | '
        lines.append(head + ('none' if res is None else ' '.join('%08x' % bits(v) for v in res)))
    sys.stdout.write('\n'.join(lines) + '\n')


def main_hyperbolas_and_j2000():
    rng = random.Random(20261222)
    lines = ["# solve|out B1950|J2000 | py pm pd q e w N i | y m d | ra dec earth sun (binary32 bits, hex) or none"]
    for n in range(400):
        hyperbolas = n % 4 != 3
        j2000 = n % 2 == 0
        e = f(rng.choice([0.2, 0.9, 0.99, 1.0, 1.0001, 1.003, 1.05, 1.3, 2.0, 5.0, 50.0])
              if n % 3 else rng.uniform(0.9, 3))
        q = f(10 ** rng.uniform(-1.5, 1.3))
        py = f(float(rng.randint(1900, 2100)))
        pm = f(float(rng.randint(1, 12)))
        pd = f(round(rng.uniform(1, 28.999), 3))
        w = f(round(rng.uniform(0, 360), 4))
        N = f(round(rng.uniform(0, 360), 4))
        i = f(round(rng.choice([rng.uniform(0, 180), 0.0, 90.0, 180.0, 1e-4]), 4))
        el = (py, pm, pd, q, e, w, N, i)
        span = rng.choice([2, 30, 300, 3000, 30000])
        date = (py, pm, f(round(pd + rng.uniform(-span, span), 2)))
        res = position(el, date, hyperbolas, j2000)
        head = ('solve ' if hyperbolas else 'out ') + ('J2000 | ' if j2000 else 'B1950 | ')
        head += ' '.join(repr(v) for v in el) + ' | ' + ' '.join(repr(v) for v in date) + ' | '
        lines.append(head + ('none' if res is None else ' '.join('%08x' % bits(v) for v in res)))
    sys.stdout.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if sys.argv[1:] == ['--hyperbolas-and-j2000']:
        main_hyperbolas_and_j2000()
    else:
        main()
