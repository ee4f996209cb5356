"""Converts S parameters with scikit-rf for the cross-check test.

usage: skrf_convert.py INPUT OUTPUT

INPUT (whitespace separated numbers): nfreq nports; nfreq frequencies; z0 as nfreq x nports
complex pairs (re im); the new reference impedances likewise; S as nfreq x nports x nports
complex pairs, row-major. OUTPUT: for every frequency Z, then Y, then S renormalised to the new
impedances, each nports x nports complex pairs, row-major, one pair per line.

The waves are the 'traveling' definition: S = R^-1 (Z - Zo)(Z + Zo)^-1 R with R = diag(sqrt(Zo)),
no conjugates. Exit status 3 when numpy or scikit-rf cannot be imported.
"""
import sys

try:
    import numpy
    # scikit-rf 0.15 still uses the aliases that numpy 1.24 removed.
    for alias, builtin in (("complex", complex), ("float", float), ("int", int)):
        if not hasattr(numpy, alias):
            setattr(numpy, alias, builtin)
    import skrf
except Exception as exc:  # pragma: no cover - environment dependent
    sys.stderr.write("scikit-rf unavailable: %s\n" % exc)
    sys.exit(3)


def main(inp, out):
    values = open(inp).read().split()
    pos = 0

    def take(count):
        nonlocal pos
        chunk = values[pos:pos + count]
        pos += count
        return [float(v) for v in chunk]

    nf, npo = (int(v) for v in take(2))
    freqs = numpy.array(take(nf))

    def complex_array(shape):
        size = int(numpy.prod(shape))
        pairs = numpy.array(take(2 * size)).reshape(size, 2)
        return (pairs[:, 0] + 1j * pairs[:, 1]).reshape(shape)

    z0 = complex_array((nf, npo))
    znew = complex_array((nf, npo))
    s = complex_array((nf, npo, npo))

    z = skrf.network.s2z(s, z0, s_def="traveling")
    y = skrf.network.s2y(s, z0, s_def="traveling")
    sr = skrf.network.renormalize_s(s, z0, znew, s_def="traveling")
    del freqs
    with open(out, "w") as f:
        for k in range(nf):
            for m in (z[k], y[k], sr[k]):
                for v in m.reshape(-1):
                    f.write("%r %r\n" % (float(v.real), float(v.imag)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
