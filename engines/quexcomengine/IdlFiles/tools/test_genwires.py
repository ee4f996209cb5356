#!/usr/bin/env python3
"""Checks that the wire-table generator refuses malformed tables with a message."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GEN = Path(__file__).with_name("genwires.py")
HEAD = "interface IQuexBad\nfactory QuexProxyStubFactory\nid 9\n"


def run(text, name="IQuexBad"):
    with tempfile.TemporaryDirectory() as d:
        table = Path(d) / f"{name}.wires"
        table.write_text(text)
        return subprocess.run([sys.executable, str(GEN), str(Path(d) / "out"), str(table)],
                              capture_output=True, text=True, timeout=30)


class GenWiresTest(unittest.TestCase):
    def test_good_table(self):
        r = run(HEAD + "1 Put twoway 0:long:in:id 1:string:out:dir\n3 Post oneway 0:bool:in:flag\n")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_bad_tables(self):
        cases = [
            "1 Put twoway 0:long:in:id\n1 Again twoway\n",         # wire used twice
            "2 Put twoway\n1 Back twoway\n",                       # wires out of order
            "1 Put twoway 1:long:in:id\n",                         # keys not 0..n-1
            "1 Put twoway 0:short:in:id\n",                        # unknown kind
            "1 Put twoway 0:long:both:id\n",                       # unknown direction
            "1 Put oneway 0:long:out:id\n",                        # one-way with a returned value
            "1 Put twoway 0:iface:out:cb\n",                       # returned interface
            "1 Put sometimes\n",                                   # neither one-way nor two-way
            "1 Put twoway 0:long:in\n",                            # argument without a name
            "x Put twoway\n",                                      # wire not a number
            "0 Put twoway\n",                                      # wire 0
        ]
        for body in cases:
            with self.subTest(body=body):
                r = run(HEAD + body)
                self.assertEqual(r.returncode, 1, body)
                self.assertIn("genwires:", r.stderr)

    def test_missing_header_and_name_mismatch(self):
        self.assertEqual(run("1 Put twoway\n").returncode, 1)
        self.assertEqual(run(HEAD + "1 Put twoway\n", name="IQuexOther").returncode, 1)


if __name__ == "__main__":
    unittest.main()
