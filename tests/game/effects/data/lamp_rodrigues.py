#!/usr/bin/python3
"""Expected light directions of the lamp's UpdateLight test.

Each case is a direction D, an up vector U and a tilt in degrees; the lamp
turns D by -tilt (the tilt in radians with the lamp's pi 3.1415, clamped to
+-1.57075) about a = normalise(U x D), and its light shines along the result
normalised. Computed here with Rodrigues' rotation formula,

    v' = v cos t + (a x v) sin t + a (a . v)(1 - cos t),

and printed as the C++ table the test holds. Run:
    /usr/bin/python3 tests/game/effects/data/lamp_rodrigues.py
"""
import numpy as np

CASES = [
    ((5.0, -2.0, 1.0), (0.0, 1.0, 0.0), 30.0),
    ((0.0, -1.0, 5.0), (0.0, 1.0, 0.0), -45.0),
    ((1.0, 1.0, 1.0), (0.0, 0.0, 1.0), 120.0),
    ((0.0, 0.0, 2.0), (0.0, 1.0, 0.0), 10.0),
    ((-3.0, -0.5, -4.0), (0.0, 1.0, 0.0), -89.0),
]


def real(x):
    text = "%.7g" % x
    return text + ("f" if "." in text or "e" in text else ".0f")


def vec(xs):
    return "{" + ", ".join(real(x) for x in xs) + "}"


def rotate(v, axis, angle):
    return (v * np.cos(angle) + np.cross(axis, v) * np.sin(angle)
            + axis * np.dot(axis, v) * (1.0 - np.cos(angle)))


for d, u, degrees in CASES:
    d = np.array(d)
    u = np.array(u)
    tilt = np.clip(degrees * 3.1415 / 180.0, -1.57075, 1.57075)
    axis = np.cross(u, d)
    axis /= np.linalg.norm(axis)
    out = rotate(d, axis, -tilt)
    out /= np.linalg.norm(out)
    print("    {%s, %s, %s, %s}," % (vec(d), vec(u), real(degrees), vec(out)))
