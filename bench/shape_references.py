#!/usr/bin/python3
"""Reference shapes and measures between ideal shapes: quarzel beside pymatgen's ChemEnv.

1. Every reference shape of ChemEnv (its coordination-geometry files: IUPAC symbol, centre and
   points) that has a shape of the same IUPAC code here is measured against ours: 0 means the
   same polyhedron up to rotation, scale and translation. The centre counts as one of the points.
2. Measures between ideal shapes (one ideal shape measured against another of the same vertex
   count), ours and ChemEnv's for the same point set, beside the published values where the
   literature gives them.

Needs the built module (PYTHONPATH=<build>/python) and Debian's python3-pymatgen (not a
dependency of the project or its tests):
    PYTHONPATH=build/dev/python /usr/bin/python3 bench/shape_references.py
"""
import json
import os
import sys

import numpy as np
import quarzel
from pymatgen.analysis.chemenv.coordination_environments import coordination_geometries as cgmod
from pymatgen.analysis.chemenv.coordination_environments.coordination_geometry_finder import (
    AbstractGeometry,
    LocalGeometryFinder,
)

# ChemEnv symbol -> our code, where ChemEnv's IUPAC symbol differs from ours or is missing.
# ChemEnv's DD:8 ("DD-8") is the snub disphenoid (Johnson J84, all 18 edges equal, vertices at
# two distances from the centre); it is listed beside TDD-8, the spherical triangular
# dodecahedron, to show how far apart the two are. ChemEnv's A:2 is an angle of 120°, not vT-2.
ALIASES = {"FO:7": "COC-7", "ST:7": "CTPR-7", "DD:8": "TDD-8", "SBT:8": "BTPR-8", "TT_1:9": "TCTPR-9",
           "SMA:9": "CSAPR-9", "C:12": "CO-12", "AC:12": "ACO-12", "S:5": "SPY-5", "TY:3": "vT-3",
           "A:2": None}

# Measures between ideal shapes: (shape measured, reference shape, published value or None,
# source). Only values stated in the literature are given; None lists the pair for comparison.
PAIRS = [
    ("TPR-6", "OC-6", 16.737, "Alvarez et al., Coord. Chem. Rev. 249 (2005) 1693"),
    ("OC-6", "TPR-6", 16.737, "Alvarez et al., Coord. Chem. Rev. 249 (2005) 1693"),
    ("SP-4", "T-4", 33.333, "Cirera, Ruiz & Alvarez, Chem. Eur. J. 12 (2006) 3162"),
    ("T-4", "SP-4", 33.333, "Cirera, Ruiz & Alvarez, Chem. Eur. J. 12 (2006) 3162"),
    ("TBPY-5", "SPY-5", None, ""),
    ("SPY-5", "TBPY-5", None, ""),
    ("CU-8", "SAPR-8", None, ""),
    ("SAPR-8", "CU-8", None, ""),
    ("SAPR-8", "TDD-8", None, ""),
    ("TDD-8", "SAPR-8", None, ""),
    ("PBPY-7", "COC-7", None, ""),
    ("COC-7", "CTPR-7", None, ""),
    ("CTPR-7", "COC-7", None, ""),
    ("CO-12", "IC-12", None, ""),
    ("IC-12", "CO-12", None, ""),
    ("CO-12", "ACO-12", None, ""),
    ("MFF-9", "CSAPR-9", None, ""),
    ("MFF-9", "TCTPR-9", None, ""),
    ("CSAPR-9", "TCTPR-9", None, ""),
]


def chemenv_measures(finder, centre, points):
    finder.local_geometry = AbstractGeometry(central_site=centre, bare_coords=points, centering_type="centroid",
                                             include_central_site_in_centroid=True)
    return finder.get_coordination_symmetry_measures(only_minimum=True, all_csms=False)


def main():
    finder = LocalGeometryFinder(print_citation=False)
    ours = quarzel.reference_shapes()
    folder = os.path.join(os.path.dirname(cgmod.__file__), "coordination_geometries_files")
    chemenv = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json") or "explicit" in name:
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            d = json.load(f)
        code = ALIASES[d["mp_symbol"]] if d["mp_symbol"] in ALIASES else d.get("IUPAC_symbol")
        if code in ours:
            chemenv[code] = d

    print("1. ChemEnv's reference shapes measured against ours of the same code (0: the same polyhedron)")
    print(f"{'code':<8} {'ChemEnv':<8} {'S(ours) of theirs':>18} {'S(theirs) of ours':>18}  "
          f"{'centre-vertex distances of theirs':<30} name")
    symbol_of = {}
    for code, d in sorted(chemenv.items(), key=lambda x: (len(x[1]["points"]), x[0])):
        symbol_of[code] = d["mp_symbol"]
        centre = np.array(d["central_site"], float)
        pts = np.array(d["points"], float)
        s_ours = quarzel.shape_of(pts.tolist(), centre.tolist())["measures"][code]
        theirs = chemenv_measures(finder, [0.0, 0.0, 0.0], [list(v) for v in ours[code][1]])
        s_theirs = theirs[d["mp_symbol"]]["csm"]
        r = np.linalg.norm(pts - centre, axis=1)
        radii = f"{r.min():.4f}..{r.max():.4f}" if r.max() - r.min() > 1e-6 else f"all {r[0]:.4f}"
        print(f"{code:<8} {d['mp_symbol']:<8} {s_ours:18.5f} {s_theirs:18.5f}  {radii:<30} {d['name']}")
    print("Not in ChemEnv:", ", ".join(c for c in ours if c not in chemenv))

    print("\n2. Ideal shape measured against another ideal shape")
    print(f"{'shape':<8} {'against':<8} {'quarzel':>10} {'ChemEnv':>10} {'published':>10}  source")
    worst = 0.0
    for shape, ref, published, source in PAIRS:
        vertices = [list(v) for v in ours[shape][1]]
        s_ours = quarzel.shape_of(vertices)["measures"][ref]
        s_theirs = float("nan")
        if ref in symbol_of:
            s_theirs = chemenv_measures(finder, [0.0, 0.0, 0.0], vertices)[symbol_of[ref]]["csm"]
        text = f"{published:10.3f}" if published is not None else f"{'-':>10}"
        if published is not None:
            worst = max(worst, abs(s_ours - published))
        print(f"{shape:<8} {ref:<8} {s_ours:10.4f} {s_theirs:10.4f} {text}  {source}")
    print(f"\nLargest difference from a published value: {worst:.4f}")

    # SPY-5 here (as ChemEnv's S:5) is the vacant octahedron: apex and square at 90° from the
    # centre, the centre in the square. A spherical square pyramid with the apex-centre-base
    # angle θ comes closer to the trigonal bipyramid:
    print("\n3. Square pyramids of apex-centre-base angle θ (all vertices at one distance)")
    print(f"{'theta':>6} {'S(TBPY-5)':>10} {'S(SPY-5)':>10}")
    for theta in (90, 95, 100, 102, 104, 105, 106, 108, 110):
        t = np.radians(theta)
        pts = [(0, 0, 1)] + [(np.sin(t) * np.cos(k * np.pi / 2), np.sin(t) * np.sin(k * np.pi / 2), np.cos(t))
                             for k in range(4)]
        m = quarzel.shape_of(pts)["measures"]
        print(f"{theta:6d} {m['TBPY-5']:10.4f} {m['SPY-5']:10.4f}")
    return 0 if worst < 5e-4 else 1


if __name__ == "__main__":
    sys.exit(main())
