#!/usr/bin/python3
# Writes threshold_expectations.inc: histograms and the thresholds an
# independent implementation gives for them, for threshold_methods_test.cpp.
# Needs Debian's python3-skimage (the tests themselves do not): otsu,
# triangle, yen, li, isodata, mean and minimum come from it; maximum entropy
# is computed below from its definition. Every threshold t puts t into the
# dark class (skimage's "image > t" is the bright one); None: no answer.
import math
import os
import sys

import numpy as np
from skimage import data, filters

METHODS = ["otsu", "triangle", "yen", "li", "isodata", "mean", "minimum", "maxentropy"]


def max_entropy(hist):
    p = hist / hist.sum()
    best, best_t = -math.inf, None
    for t in range(255):
        a, b = p[: t + 1], p[t + 1 :]
        pa, pb = a.sum(), b.sum()
        if pa <= 0 or pb <= 0:
            continue
        ha = -sum(x / pa * math.log(x / pa) for x in a if x > 0)
        hb = -sum(x / pb * math.log(x / pb) for x in b if x > 0)
        if ha + hb > best + 1e-12:
            best, best_t = ha + hb, t
    return best_t


def triangle_tail_above(hist):
    present = np.flatnonzero(hist)
    peak = int(np.argmax(hist))
    return peak - present[0] < present[-1] - peak


def reference(hist):
    hist = np.asarray(hist, dtype=np.int64)
    if np.count_nonzero(hist) < 2:
        return [None] * len(METHODS)
    image = np.repeat(np.arange(256, dtype=np.uint8), hist)
    out = []
    for name in METHODS[:-1]:
        try:
            t = int(math.floor(float(getattr(filters, "threshold_" + name)(image))))
        except RuntimeError:
            t = None
        if name == "triangle" and triangle_tail_above(hist):
            # The bin skimage finds in a tail above the peak is the bright
            # class's first value, so the dark class ends one below it.
            t -= 1
        out.append(t)
    out.append(max_entropy(hist.astype(np.float64)))
    return out


def small_cases():
    two = np.zeros(256, np.int64)
    two[10:251] = 2
    two[59:62] = [250, 500, 250]
    two[189:192] = [150, 300, 150]
    tail = np.zeros(256, np.int64)
    for v in range(20, 241):
        tail[v] = int(4000 * math.exp(-(230 - v) / 18.0)) + 3 if v <= 230 else int(4000 * math.exp(-(v - 230) / 2.0))
    flat = np.full(256, 10, np.int64)
    ends = np.zeros(256, np.int64)
    ends[0] = ends[255] = 1
    one = np.zeros(256, np.int64)
    one[128] = 1000
    empty = np.zeros(256, np.int64)
    return [("two spikes", two), ("one peak with a long tail", tail), ("flat", flat),
            ("black and white", ends), ("one value only", one), ("empty after a mask", empty)]


def photographs():
    cases = []
    for name in ["camera", "coins", "moon", "page", "text"]:
        cases.append((name, getattr(data, name)()))
    for name in ["astronaut", "chelsea", "coffee", "rocket"]:
        image = getattr(data, name)()
        for c, channel in enumerate(["red", "green", "blue"]):
            cases.append((name + " " + channel, image[..., c]))
    return [(n, np.bincount(i.ravel(), minlength=256)) for n, i in cases]


def emit(out, title, cases):
    out.write("const ThresholdCase %s[] = {\n" % title)
    for name, hist in cases:
        ref = reference(hist)
        out.write('    {"%s",\n     {%s},\n     {%s}},\n' % (
            name, ", ".join(str(int(x)) for x in hist),
            ", ".join("-1" if t is None else str(t) for t in ref)))
    out.write("};\n")


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "threshold_expectations.inc"), "w") as out:
    out.write("// Made by make_threshold_expectations.py; every threshold t of a method\n"
              "// (%s) puts t into the dark class, -1 for no answer.\n" % ", ".join(METHODS))
    emit(out, "kSmallHistograms", small_cases())
    emit(out, "kPhotographs", photographs())
