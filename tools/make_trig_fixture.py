#!/usr/bin/env python3
"""Writes the stored hard cases of the kernel's sin, cos and atan
(tests/fixtures/trig/hard_cases.txt) with their exact values from mpmath.

    build/vantorel_trig_check --hard-cases hard.txt
    tools/make_trig_fixture.py hard.txt > tests/fixtures/trig/hard_cases.txt

The arguments are those the checker names (the largest errors it found and the results
nearest a halfway point between two doubles) and the edges listed here. Each line is
    FUNCTION ARGUMENT EXACT EXACT_LOW
in C hex floats: EXACT is the exact value rounded to double (the correctly rounded
result), EXACT_LOW the rest of it rounded to double, so that EXACT + EXACT_LOW holds the
value to about 106 bits. Needs python3-mpmath.
"""

import math
import struct
import sys

import mpmath

mpmath.mp.prec = 300


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def neighbours(x):
    return [x, math.nextafter(x, -math.inf), math.nextafter(x, math.inf)]


def float_neighbours(x):
    """x rounded to float and the floats either side, widened."""
    bits = struct.unpack("I", struct.pack("f", x))[0]
    return [struct.unpack("f", struct.pack("I", b))[0] for b in (bits - 1, bits, bits + 1)]


HALF_PI_HI = float.fromhex("0x1.921fb54442d18p+0")

# sin and cos: the smallest floats, the turn of the reduction at pi / 4 (on either side
# of HALF_PI_HI / 2), f32(PI) / 2 just above pi / 2, and the lab's doubles up to pi / 2.
ANGLE_EDGES = (
    [0.0, 2.0**-149, 2.0**-126, 2.0**-27, 2.0**-26, 0.5, 1.0, 0.1]
    + neighbours(HALF_PI_HI / 2)
    + float_neighbours(HALF_PI_HI / 2)
    + float_neighbours(f32(3.1415927) / 2)
    + [math.nextafter(HALF_PI_HI, 0.0), math.nextafter(math.nextafter(HALF_PI_HI, 0.0), 0.0)]
)

# atan: zeros, subnormals, the bounds of the reduction's intervals and their
# neighbours, where |x| is held at 2^100, the largest double, the infinities and NaN.
ATAN_EDGES = []
for p in [2.0**-1074, 2.0**-1022, 2.0**-60, 2.0**-27, 0.25, 0.5, 0.72, 1.0, 1.39, 2.0, 4.0, 2.0**27, 2.0**53,
          2.0**100, 1e300, sys.float_info.max]:
    for q in neighbours(p):
        ATAN_EDGES += [q, -q]
ATAN_EDGES += [0.0, -0.0, math.inf, -math.inf, math.nan]

FUNCTIONS = {"sin": mpmath.sin, "cos": mpmath.cos, "atan": mpmath.atan}


def exact_parts(function, x):
    if math.isnan(x):
        return math.nan, 0.0
    if math.isinf(x):  # atan only: plus or minus pi / 2
        value = mpmath.pi / 2 if x > 0 else -mpmath.pi / 2
        hi = float(value)
        return hi, float(value - mpmath.mpf(hi))
    if x == 0.0 and function != "cos":
        return x, 0.0  # sin and atan keep the zero's sign
    value = FUNCTIONS[function](mpmath.mpf(x))
    hi = float(value)  # rounded to nearest
    lo = float(value - mpmath.mpf(hi))
    return hi, lo


def hexfloat(v):
    if math.isnan(v):
        return "nan"
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    return v.hex()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_trig_fixture.py HARD_CASES_FILE")
    cases = []
    with open(sys.argv[1]) as f:
        for line in f:
            function, argument = line.split()
            cases.append((function, float.fromhex(argument)))
    for x in ANGLE_EDGES:
        cases += [("sin", x), ("cos", x)]
    cases += [("atan", x) for x in ATAN_EDGES]
    seen = set()
    print("# The kernel's sin, cos and atan at hard arguments: FUNCTION ARGUMENT EXACT EXACT_LOW,")
    print("# EXACT the exact value rounded to double, EXACT_LOW the rest. Written by")
    print("# tools/make_trig_fixture.py from vantorel_trig_check's hard cases; checked by")
    print("# tests/kernel/lane_math_test.cpp.")
    for function, x in cases:
        key = (function, hexfloat(x))
        if key in seen:
            continue
        seen.add(key)
        hi, lo = exact_parts(function, x)
        print(function, hexfloat(x), hexfloat(hi), hexfloat(lo))


if __name__ == "__main__":
    main()
