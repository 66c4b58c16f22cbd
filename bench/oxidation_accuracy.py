#!/usr/bin/python3
"""How well `--oxidation auto` finds the oxidation states of structures whose states are known.

Each file is read as it is (its states), then stripped of its states (bench/strip_oxidation.py)
and read with --oxidation auto; the states of every site row are compared by label. With
--pymatgen, pymatgen's BVAnalyzer (Debian python3-pymatgen) is run on the same stripped
structures and compared position by position in the cell (pymatgen keeps no site labels).

Usage: bench/oxidation_accuracy.py [--pymatgen] [--cli PATH] [--bvparm FILE] FILE_OR_DIR...
Prints one line per file and the totals.
"""
import argparse
import collections
import glob
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import strip_oxidation  # noqa: E402


elements = {}  # label -> element of the last file read
multiplicity = {}  # label -> positions in the cell, of the last file read


def site_multiplicities(site_table, labels):
    """Multiplicity per label from the --sites table (rows of the asymmetric unit; a mixed site
    "Fe1-Mg1" gives its multiplicity to each of its labels)."""
    out = {}
    for line in site_table.splitlines():
        cols = line.split()
        if len(cols) < 5 or not cols[0].isdigit() or cols[1].startswith("*"):
            continue
        try:
            mult = int(cols[4])
        except ValueError:
            continue
        for label in ([cols[1]] if cols[1] in labels else cols[1].split("-")):
            out[label] = mult
    return out


def states(cli, path, extra, bvparm):
    with tempfile.TemporaryDirectory() as tmp:
        table = os.path.join(tmp, "t.jsonl")
        cmd = [cli, "--sites", "--default-occupancy", "--table", table] + extra + (["--bvparm", bvparm] if bvparm else []) + [path]
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, encoding="utf-8", errors="replace").stdout
        row = json.loads(open(table, encoding="utf-8").readline())
    if row["status"] != "ok":
        return None, row["message"]
    for o in row["oxidation_states"]:
        elements[o["label"]] = o["element"]
    multiplicity.update(site_multiplicities(out.split("Atoms", 1)[-1], {o["label"] for o in row["oxidation_states"]}))
    return {o["label"]: o["state"] for o in row["oxidation_states"]}, ""


def pymatgen_result(stripped, known_by_element):
    """Positions of the cell whose state BVAnalyzer finds right on the stripped file. pymatgen
    keeps no site labels, so a position's expected state is its element's state in the file;
    elements with more than one state in the file are not compared."""
    import warnings
    warnings.filterwarnings("ignore")
    from pymatgen.analysis.bond_valence import BVAnalyzer
    from pymatgen.io.cif import CifParser
    try:
        parser = CifParser(stripped)
        get = getattr(parser, "parse_structures", None) or parser.get_structures
        s = get(primitive=False)[0]
        s.remove_oxidation_states()
    except Exception as e:
        return 0, 0, f"pymatgen cannot read: {str(e)[:60]}"
    expected = []
    for site in s:
        expected.append([known_by_element.get(sp.symbol) for sp in site.species])
    n = sum(1 for e in expected for v in e if v is not None)
    try:
        valences = BVAnalyzer().get_valences(s)
    except Exception as e:  # BVAnalyzer raises ValueError when it finds no assignment
        return 0, n, (str(e).splitlines()[0][:60] if str(e) else type(e).__name__)
    right = 0
    for e, v in zip(expected, valences):
        got = v if isinstance(v, list) else [v]
        right += sum(1 for a, b in zip(e, got) if a is not None and round(a) == round(b))
    return right, n, ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(HERE, "..", "build", "dev", "cli", "quarzel-cli"))
    ap.add_argument("--bvparm", default="")
    ap.add_argument("--pymatgen", action="store_true")
    ap.add_argument("inputs", nargs="+")
    a = ap.parse_args()
    files = []
    for p in a.inputs:
        files += sorted(glob.glob(os.path.join(p, "**", "*.cif"), recursive=True)) if os.path.isdir(p) else [p]
    total = collections.Counter()
    with tempfile.TemporaryDirectory() as stripped:
        for path in files:
            known, msg = states(a.cli, path, [], a.bvparm)
            if not known:
                print(f"{os.path.basename(path)}: skipped ({msg})")
                continue
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                text = strip_oxidation.strip(f.read())
            spath = os.path.join(stripped, os.path.basename(path))
            with open(spath, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(text)
            found, fmsg = states(a.cli, spath, ["--oxidation", "auto"], a.bvparm)
            n = len(known)
            ok = sum(1 for k, v in known.items() if found and k in found and round(found[k]) == round(v))
            total["sites"] += n
            total["quarzel"] += ok
            right = [k for k, v in known.items() if found and k in found and round(found[k]) == round(v)]
            total["positions"] += sum(multiplicity.get(k, 0) for k in known)
            total["quarzel positions"] += sum(multiplicity.get(k, 0) for k in right)
            # A state the file gives as a mean valence (YBa2Cu3O6.9: Cu 2.27) has no integer equal.
            total["non-integer"] += sum(1 for v in known.values() if abs(v - round(v)) > 1e-6)
            line = f"{os.path.basename(path)}: quarzel {ok}/{n}"
            if ok < n:
                line += " (" + (fmsg if not found else ", ".join(
                    f"{k} {found.get(k)} not {v}" for k, v in known.items() if round(found.get(k, 99)) != round(v))) + ")"
            if a.pymatgen:
                by_element = collections.defaultdict(set)
                for label, state in known.items():
                    by_element[elements[label]].add(round(state))
                single = {el: next(iter(v)) for el, v in by_element.items() if len(v) == 1}
                pok, pn, pmsg = pymatgen_result(spath, single)
                total["pymatgen"] += pok
                total["pymatgen positions"] += pn
                line += f"; pymatgen {pok}/{pn} positions" + (f" ({pmsg})" if pmsg else "")
            print(line, flush=True)
    print(f"sites: {total['sites']} ({total['non-integer']} with a non-integer state in the file), "
          f"quarzel right: {total['quarzel']} "
          f"({100.0 * total['quarzel'] / max(total['sites'], 1):.1f} %); cell positions: {total['positions']}, "
          f"right: {total['quarzel positions']} ({100.0 * total['quarzel positions'] / max(total['positions'], 1):.1f} %)" +
          (f"; pymatgen BVAnalyzer: positions {total['pymatgen positions']}, right: {total['pymatgen']} "
           f"({100.0 * total['pymatgen'] / max(total['pymatgen positions'], 1):.1f} %)" if a.pymatgen else ""))


if __name__ == "__main__":
    main()
