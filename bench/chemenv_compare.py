#!/usr/bin/python3
"""Continuous shape measures of quarzel-cli beside those of pymatgen's ChemEnv.

For every polyhedron of the given CIF files, quarzel-cli --shapes writes the measures into its
JSON document; ChemEnv's LocalGeometryFinder then measures the same polyhedron (the same centre
and bonded ligands, taken from that document) against its own perfect geometries. The script
prints both and the difference, and ends with the largest difference for octahedra, tetrahedra,
cubes and cuboctahedra (exit status 1 when it is 0.05 or more). Every measure is a minimum over
the vertex assignments; where ChemEnv's value is the higher one, its search (explicit or
separation-plane permutations) did not reach the minimum that our assignment attains. Those
cases are listed apart and do not count as disagreement.

Needs Debian's python3-pymatgen (not a dependency of the project or its tests):
    apt-get install python3-pymatgen
    /usr/bin/python3 bench/chemenv_compare.py build/dev/cli/quarzel-cli examples/*.cif

ChemEnv's default centring is the one the measures are defined with here: the centre is one of
the points, and both point sets are centred on their centroid (centre included).
"""
import json
import subprocess
import sys
import tempfile
import os

from pymatgen.analysis.chemenv.coordination_environments.coordination_geometry_finder import (
    AbstractGeometry,
    LocalGeometryFinder,
)

# Our code -> ChemEnv's symbol of the same shape (the same polyhedron: bench/shape_references.py).
# ChemEnv's DD:8 (a snub disphenoid, not TDD-8), PA:10 (another height than PAPR-10) and A:2 (120°,
# not vT-2) are other shapes and are left out.
CHEMENV = {
    "vT-3": "TY:3",
    "L-2": "L:2",
    "TP-3": "TL:3",
    "SP-4": "S:4",
    "T-4": "T:4",
    "SS-4": "SS:4",
    "PP-5": "PP:5",
    "TBPY-5": "T:5",
    "SPY-5": "S:5",
    "OC-6": "O:6",
    "TPR-6": "T:6",
    "PPY-6": "PP:6",
    "HP-6": "H:6",
    "PBPY-7": "PB:7",
    "COC-7": "FO:7",
    "CTPR-7": "ST:7",
    "BTPR-8": "SBT:8",
    "CSAPR-9": "SMA:9",
    "CU-8": "C:8",
    "SAPR-8": "SA:8",
    "HBPY-8": "HB:8",
    "TCTPR-9": "TT_1:9",
    "PPR-10": "PP:10",
    "IC-12": "I:12",
    "CO-12": "C:12",
    "ACO-12": "AC:12",
    "HPR-12": "HP:12",
    "HAPR-12": "HA:12",
}
CHECKED = {"T-4", "OC-6", "CU-8", "CO-12"}
TOLERANCE = 0.05


def quarzel_document(cli, cif):
    with tempfile.TemporaryDirectory() as tmp:
        doc = os.path.join(tmp, "doc.json")
        table = os.path.join(tmp, "shapes.csv")
        subprocess.run([cli, "-q", "--json", doc, "--shapes", table, cif], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(doc, encoding="utf-8") as f:
            return json.load(f)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cli, cifs = sys.argv[1], sys.argv[2:]
    finder = LocalGeometryFinder(print_citation=False)
    worst = 0.0
    compared = 0
    missed = []
    print(f"{'structure':<20} {'centre':<9} {'shape':<8} {'quarzel':>9} {'ChemEnv':>9} {'diff':>8}")
    for cif in cifs:
        d = quarzel_document(cli, cif)
        sites = {(s["kind"], s["index"]): s for s in d["sites"]}
        for kind, key in (("cation", "cation_polyhedra"), ("anion", "anion_polyhedra")):
            for c in d[key]:
                shape = c.get("shape")
                if not shape or not shape["measures"]:
                    continue
                centre = sites[(kind, c["index"])]["cartesian"]
                ligands = [l["cartesian"] for l in c["ligands"] if l["weight"] > 0.001]
                finder.local_geometry = AbstractGeometry(
                    central_site=centre, bare_coords=ligands, centering_type="centroid",
                    include_central_site_in_centroid=True)
                theirs = finder.get_coordination_symmetry_measures(only_minimum=True, all_csms=False)
                for code, ours in shape["measures"].items():
                    symbol = CHEMENV.get(code)
                    if symbol not in theirs:
                        continue
                    csm = theirs[symbol]["csm"]
                    diff = ours - csm
                    mark = ""
                    if diff <= -TOLERANCE:
                        missed.append(f"{d['title']} {c['label']} {code}")
                        mark = " (ChemEnv above the minimum)"
                    elif code in CHECKED:
                        compared += 1
                        worst = max(worst, abs(diff))
                        mark = " *" if abs(diff) >= TOLERANCE else ""
                    print(f"{d['title']:<20} {c['label']:<9} {code:<8} {ours:9.4f} {csm:9.4f} {diff:8.4f}{mark}")
    print(f"\n{compared} measures of octahedra, tetrahedra, cubes and cuboctahedra compared; "
          f"largest difference {worst:.4f} (tolerance {TOLERANCE})")
    print(f"{len(missed)} measures where ChemEnv stays above the minimum: " + ", ".join(missed))
    return 0 if worst < TOLERANCE else 1


if __name__ == "__main__":
    sys.exit(main())
