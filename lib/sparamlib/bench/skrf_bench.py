"""Times scikit-rf's conversions on the data sizes of NetworkMathBench.

Run with Debian's interpreter: /usr/bin/python3 bench/skrf_bench.py
Prints microseconds per frequency point (best of several runs) for S->Y, Y->S, S->Z, Z->Y,
renormalisation and de-embedding (the 'traveling' wave definition, as the C++ code).
"""
import time

import numpy

for alias, builtin in (("complex", complex), ("float", float), ("int", int)):
    if not hasattr(numpy, alias):
        setattr(numpy, alias, builtin)
import skrf  # noqa: E402
from skrf import network as nw  # noqa: E402


def frequencies(n):
    return 50 if n >= 256 else 1000


def best(fn, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times)


def main():
    rng = numpy.random.default_rng(1)
    print("%-14s %5s %12s" % ("operation", "n", "us/point"))
    for n in (4, 16, 64, 256):
        nf = frequencies(n)
        s = rng.uniform(-1, 1, (nf, n, n)) + 1j * rng.uniform(-1, 1, (nf, n, n))
        s *= 0.6 / numpy.sqrt((abs(s) ** 2).sum(axis=(1, 2)))[:, None, None]
        z0 = rng.uniform(20, 80, (nf, n)) + 10j * rng.uniform(-1, 1, (nf, n))
        znew = numpy.full((nf, n), 50.0 + 0j)
        y = nw.s2y(s, z0, s_def="traveling")
        z = nw.s2z(s, z0, s_def="traveling")
        gamma = 0.01 + 1j * (1.0 + 0.1 * rng.uniform(-1, 1, (nf, n)))
        k0 = 2 * numpy.pi * (1e9 + 1e6 * numpy.arange(nf)) / 299792458.0
        repeat = 3 if n >= 64 else 5

        def deembed():
            x = 1j * (gamma * 0.01 * k0[:, None]).imag
            e = numpy.exp(x)
            return s * e[:, :, None] * e[:, None, :]

        ops = [
            ("S->Y", lambda: nw.s2y(s, z0, s_def="traveling")),
            ("Y->S", lambda: nw.y2s(y, z0, s_def="traveling")),
            ("S->Z", lambda: nw.s2z(s, z0, s_def="traveling")),
            ("Z->Y", lambda: nw.z2y(z)),
            ("renormalize", lambda: nw.renormalize_s(s, z0, znew, s_def="traveling")),
            ("deembed S", deembed),
        ]
        for name, fn in ops:
            t = best(fn, repeat)
            print("%-14s %5d %12.2f" % (name, n, 1e6 * t / nf), flush=True)


if __name__ == "__main__":
    main()
