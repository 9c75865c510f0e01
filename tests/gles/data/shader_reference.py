"""Reference values for the GL ES shader tests, computed independently of
the engine: the GL blend equation, a separable Gaussian blur of one row and
the inverse of a world matrix.

  shader_reference.py blend Sr Sg Sb Sa Dr Dg Db Da
      S as fractions, D as bytes; prints one "r g b a" byte line per blend
      word 1 to 9.
  shader_reference.py blur TAPS WIDTH LINE
      prints the weights, then the bytes of a row of WIDTH black texels with
      a white one at LINE, blurred with those weights (edges clamped).
  shader_reference.py inverse M00 .. M32 PX PY PZ
      twelve floats of a 4x3 world matrix (rows) and a vector; prints the
      vector taken into object space as a point, then as a direction.
"""
import sys

import numpy as np

ZERO, ONE, SRC_COLOR, ONE_MINUS_SRC_COLOR, SRC_ALPHA, ONE_MINUS_SRC_ALPHA, DST_COLOR = range(7)
WORDS = [(SRC_ALPHA, ONE_MINUS_SRC_ALPHA), (ONE, ONE), (SRC_ALPHA, ONE), (ONE, ONE_MINUS_SRC_ALPHA),
         (ZERO, SRC_COLOR), (ZERO, ONE_MINUS_SRC_COLOR), (DST_COLOR, SRC_COLOR), (ONE, ZERO),
         (DST_COLOR, SRC_ALPHA)]


def factor(kind, s, d):
    return {ZERO: np.zeros(4), ONE: np.ones(4), SRC_COLOR: s, ONE_MINUS_SRC_COLOR: 1 - s,
            SRC_ALPHA: np.full(4, s[3]), ONE_MINUS_SRC_ALPHA: np.full(4, 1 - s[3]), DST_COLOR: d}[kind]


def blend(args):
    s = np.array([float(a) for a in args[:4]])
    d = np.array([int(a) for a in args[4:8]]) / 255.0
    for src, dst in WORDS:
        out = np.clip(s * factor(src, s, d) + d * factor(dst, s, d), 0, 1)
        print(" ".join(str(int(round(v * 255))) for v in out))


def blur(args):
    taps, width, line = int(args[0]), int(args[1]), int(args[2])
    sigma = taps / 3.0
    w = np.exp(-np.arange(taps) ** 2 / (2 * sigma * sigma)) / (sigma * np.sqrt(6.283))
    w /= w[0] + 2 * w[1:].sum()
    print(" ".join("%.6f" % v for v in w))
    kernel = np.concatenate([w[:0:-1], w])
    row = np.zeros(width)
    row[line] = 1.0
    padded = np.pad(row, taps - 1, mode="edge")
    out = np.convolve(padded, kernel, mode="valid")
    print(" ".join(str(int(round(v * 255))) for v in out))


def inverse(args):
    m = np.array([float(a) for a in args[:12]]).reshape(4, 3)
    world = np.eye(4)
    world[:, :3] = m
    inv = np.linalg.inv(world)
    p = np.array([float(a) for a in args[12:15]])
    print(" ".join("%.6f" % v for v in (np.append(p, 1.0) @ inv)[:3]))
    print(" ".join("%.6f" % v for v in (np.append(p, 0.0) @ inv)[:3]))


{"blend": blend, "blur": blur, "inverse": inverse}[sys.argv[1]](sys.argv[2:])
