#!/usr/bin/env python3
"""Fits the polynomial coefficients of the kernel's sin, cos and atan
(src/kernel/lane_math.h) and prints them as C++ hex floats. Needs python3-mpmath;
takes a few minutes.

Each fit minimises the largest relative error of the whole function, not of the
polynomial alone (a Remez exchange on a weighted error), over the reduced range the
kernel evaluates it on:
    sin r = r + r^3 P(r^2)            |r| <= pi / 4, P of degree 6
    cos r = 1 - r^2 / 2 + r^4 Q(r^2)  |r| <= pi / 4, Q of degree 5
    atan t = t + t^3 R(t^2)           |t| <= 1 / 4,  R of degree 8
The coefficients are rounded to double one at a time from the lowest, the rest fitted
again after each, so that the rounding of the large leading ones is made up by the
others.
"""

import mpmath as mp

mp.mp.dps = 70


def remez(g, w, a, b, n, iterations=30, grid=3000):
    """p of degree n minimising max |w(z) (p(z) - g(z))| on [a, b]: (coefficients, error)."""
    m = n + 2
    reference = [(a + b) / 2 - (b - a) / 2 * mp.cos(mp.pi * i / (m - 1)) for i in range(m)]
    points = [a + (b - a) * mp.mpf(i) / grid for i in range(grid + 1)]
    gp = [g(z) for z in points]
    wp = [w(z) for z in points]
    worst = None
    for _ in range(iterations):
        matrix = mp.matrix(m, m)
        rhs = mp.matrix(m, 1)
        for i, z in enumerate(reference):
            for j in range(n + 1):
                matrix[i, j] = z**j
            matrix[i, n + 1] = (-1) ** i / w(z)
            rhs[i] = g(z)
        solution = mp.lu_solve(matrix, rhs)
        c = [solution[j] for j in range(n + 1)]
        levelled = abs(solution[n + 1])
        error = []
        for k, z in enumerate(points):
            p = mp.mpf(0)
            for cj in reversed(c):
                p = p * z + cj
            error.append(wp[k] * (p - gp[k]))
        # One extremum per run of equal sign.
        runs, current = [], [0]
        for k in range(1, len(error)):
            if mp.sign(error[k]) == mp.sign(error[current[0]]) or error[k] == 0:
                current.append(k)
            else:
                runs.append(current)
                current = [k]
        runs.append(current)
        extrema = [max(r, key=lambda k: abs(error[k])) for r in runs]
        while len(extrema) > m:
            extrema.pop(0 if abs(error[extrema[0]]) < abs(error[extrema[-1]]) else -1)
        worst = max(abs(error[k]) for k in extrema)
        if len(extrema) < m:
            break
        reference = [points[k] for k in extrema]
        if abs(worst - levelled) / worst < mp.mpf("1e-6"):
            break
    return c, worst


def fit(name, g, w, top, n):
    bottom = top * mp.mpf("1e-4")
    fixed = []
    gg, ww = g, w
    for k in range(n + 1):
        c, _ = remez(gg, ww, bottom, top, n - k)
        c0 = float(c[0])
        fixed.append(c0)
        gg = (lambda gg, c0: lambda z: (gg(z) - c0) / z)(gg, c0)
        ww = (lambda ww: lambda z: ww(z) * z)(ww)
    worst = mp.mpf(0)
    for i in range(1, 4001):
        z = top * mp.mpf(i) / 4000
        p = mp.mpf(0)
        for cj in reversed(fixed):
            p = p * z + mp.mpf(cj)
        worst = max(worst, abs(w(z) * (p - g(z))))
    print(f"// {name}: relative error of the fit 2^{float(mp.log(worst, 2)):.1f}")
    print("{" + ", ".join(c.hex() for c in fixed) + "}")


def sin_g(z):
    r = mp.sqrt(z)
    return (mp.sin(r) - r) / (z * r)


def sin_w(z):
    r = mp.sqrt(z)
    return z * r / mp.sin(r)


def cos_g(z):
    return (mp.cos(mp.sqrt(z)) - 1 + z / 2) / (z * z)


def cos_w(z):
    return z * z / mp.cos(mp.sqrt(z))


def atan_g(z):
    r = mp.sqrt(z)
    return (mp.atan(r) - r) / (z * r)


def atan_w(z):
    r = mp.sqrt(z)
    return z * r / mp.atan(r)


if __name__ == "__main__":
    fit("sinP", sin_g, sin_w, (mp.pi / 4) ** 2, 6)
    fit("cosQ", cos_g, cos_w, (mp.pi / 4) ** 2, 5)
    fit("atanR", atan_g, atan_w, mp.mpf("0.0626"), 8)
