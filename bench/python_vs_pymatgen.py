#!/usr/bin/python3
"""Quarzel from Python against pymatgen on the same collection of structures.

    PYTHONPATH=build/dev/python /usr/bin/python3 bench/python_vs_pymatgen.py [--cifs DIR ...]

The collection: the bundled examples, generated rock-salt cells in P 1 (--sizes, atoms per edge)
and the CIF files of any folder given with --cifs (by default Avogadro's crystal folder when it is
installed). Each contender runs in a process of its own, so that its peak memory is its own:

  quarzel-1   quarzel.read + quarzel.calculate, one structure after the other
  quarzel-2   the same on two threads (the calculation releases the interpreter lock)
  pymatgen    Structure.from_file, EconNN neighbours, calculate_bv_sum and the GII from them,
              with the oxidation states quarzel read from the same file (not timed)

Reported: structures per second, peak resident memory, failures (and why), and the time ratio per
structure. Needs Debian's python3-pymatgen for the last contender (not needed by the tests).
"""

from __future__ import annotations

import argparse
import json
import math
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def rock_salt(n: int) -> str:
    from quarzel._convert import cif_text
    rows = []
    for i in range(n):
        for j in range(n):
            for k in range(n):
                na = (i + j + k) % 2 == 0
                rows.append(("Na" if na else "Cl", 1 if na else -1, (i / n, j / n, k / n), 1.0))
    return cif_text(f"rocksalt{n ** 3}", (2.82 * n,) * 3 + (90, 90, 90), rows)


# For the folders of --cifs, files often without oxidation numbers or occupancies: the usual
# oxidation states (as scripts/corpus-run.sh gives them) and occupancy 1 for both contenders.
OXIDATION = ("H=1,Li=1,Na=1,K=1,Rb=1,Cs=1,Ag=1,Au=1,Be=2,Mg=2,Ca=2,Sr=2,Ba=2,Zn=2,Cd=2,Hg=2,Pb=2,"
             "Cu=2,Co=2,Ni=2,Mn=2,Pd=2,Pt=2,Fe=3,Cr=3,B=3,Al=3,Ga=3,In=3,Sc=3,Y=3,La=3,Ce=3,Sm=3,Yb=3,Bi=3,"
             "Sb=3,Rh=3,Ti=4,Zr=4,Hf=4,Si=4,Ge=4,Sn=4,C=4,U=4,Ru=4,Ir=4,V=5,Nb=5,Ta=5,P=5,Mo=6,W=6,"
             "O=-2,S=-2,Se=-2,Te=-2,N=-3,As=-3,F=-1,Cl=-1,Br=-1,I=-1")


def reader_options(path: str) -> dict:
    if Path(path).resolve().is_relative_to(ROOT / "examples") or "quarzel-bench-" in path:
        return {}
    return {"oxidation": OXIDATION, "default_occupancy": True}


def collection(args) -> list[str]:
    files = sorted(str(p) for p in (ROOT / "examples").glob("*.cif"))
    gen = Path(tempfile.mkdtemp(prefix="quarzel-bench-"))
    for n in args.sizes:
        p = gen / f"rocksalt{n ** 3}.cif"
        p.write_text(rock_salt(n))
        files.append(str(p))
    for d in args.cifs:
        files += sorted(str(p) for p in Path(d).rglob("*") if p.suffix.lower() == ".cif")
    return files


# --- contenders, each run in a child process --------------------------------------------------

def run_quarzel(files: list[str], threads: int) -> list[dict]:
    import quarzel

    def one(path):
        t = time.perf_counter()
        try:
            r = quarzel.calculate(quarzel.read(path, **reader_options(path)))
            return {"file": path, "ok": True, "gii": r.gii, "seconds": time.perf_counter() - t}
        except Exception as e:  # noqa: BLE001 - a benchmark counts every failure
            return {"file": path, "ok": False, "error": f"{type(e).__name__}: {e}",
                    "seconds": time.perf_counter() - t}

    if threads == 1:
        return [one(p) for p in files]
    with ThreadPoolExecutor(threads) as pool:
        return list(pool.map(one, files))


class _Timeout(Exception):
    pass


def _alarm(signum, frame):
    raise _Timeout()


def oxidation_by_element(path: str) -> dict[str, float] | None:
    import quarzel
    try:
        doc = quarzel.read(path, **reader_options(path))
        r = quarzel.calculate(doc).to_dict()
    except Exception:  # noqa: BLE001
        return None
    ox = {}
    for s in r["sites"]:
        for part in s["bv_key"].split(","):
            el, q, _ = part.split()
            ox[el] = float(q)
    return ox


def run_pymatgen(files: list[str], timeout: int) -> list[dict]:
    import warnings
    warnings.filterwarnings("ignore")
    from pymatgen.analysis.bond_valence import calculate_bv_sum, calculate_bv_sum_unordered
    from pymatgen.analysis.local_env import EconNN
    from pymatgen.core import Structure

    signal.signal(signal.SIGALRM, _alarm)
    out = []
    for path in files:
        ox = oxidation_by_element(path)  # not timed: the same charges quarzel read
        t = time.perf_counter()
        signal.alarm(timeout)
        try:
            if ox is None:
                raise ValueError("no oxidation states (quarzel could not read the file either)")
            s = Structure.from_file(path)
            s.add_oxidation_state_by_element(ox)
            nn = EconNN(cutoff=4.0)
            devs = []
            for i, site in enumerate(s):
                neighbours = [n["site"] for n in nn.get_nn_info(s, i)]
                if site.is_ordered:
                    bvs = calculate_bv_sum(site, neighbours)
                    devs.append(bvs - site.specie.oxi_state)  # the sum is signed like the charge
                else:
                    calculate_bv_sum_unordered(site, neighbours)
            gii = math.sqrt(sum(d * d for d in devs) / len(devs)) if devs else None
            out.append({"file": path, "ok": True, "gii": gii, "seconds": time.perf_counter() - t})
        except _Timeout:
            out.append({"file": path, "ok": False, "error": f"time-out after {timeout} s",
                        "seconds": time.perf_counter() - t})
        except Exception as e:  # noqa: BLE001
            out.append({"file": path, "ok": False, "error": f"{type(e).__name__}: {str(e)[:120]}",
                        "seconds": time.perf_counter() - t})
        finally:
            signal.alarm(0)
    return out


def child(mode: str, files: list[str], timeout: int) -> None:
    t = time.perf_counter()
    if mode == "quarzel-1":
        rows = run_quarzel(files, 1)
    elif mode == "quarzel-2":
        rows = run_quarzel(files, 2)
    else:
        rows = run_pymatgen(files, timeout)
    wall = time.perf_counter() - t
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(json.dumps({"mode": mode, "wall": wall, "peak_mb": peak_mb, "rows": rows}))


# --- driver -------------------------------------------------------------------------------------

def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cifs", nargs="*", default=[d for d in ["/usr/share/avogadro2/crystals"] if os.path.isdir(d)])
    ap.add_argument("--sizes", type=lambda t: [int(x) for x in t.split(",") if x], default=[4, 8, 10, 12],
                    help="edges of the generated rock-salt cells (atoms = edge^3), e.g. 4,8,12")
    ap.add_argument("--timeout", type=int, default=600, help="seconds per structure for pymatgen")
    ap.add_argument("--modes", default="quarzel-1,quarzel-2,pymatgen")
    ap.add_argument("--child", help=argparse.SUPPRESS)
    ap.add_argument("--files", help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.child:
        child(args.child, json.loads(Path(args.files).read_text()), args.timeout)
        return

    files = collection(args)
    listing = Path(tempfile.mkstemp(suffix=".json")[1])
    listing.write_text(json.dumps(files))
    results = {}
    for mode in args.modes.split(","):
        p = subprocess.run([sys.executable, __file__, "--child", mode, "--files", str(listing),
                            "--timeout", str(args.timeout)], capture_output=True, text=True)
        if p.returncode != 0:
            print(f"{mode}: failed\n{p.stderr[-2000:]}", file=sys.stderr)
            continue
        results[mode] = json.loads(p.stdout.strip().splitlines()[-1])

    print(f"{len(files)} structures: {len(list((ROOT / 'examples').glob('*.cif')))} examples, "
          f"{len(args.sizes)} generated cells ({', '.join(str(n ** 3) for n in args.sizes)} atoms), "
          f"the rest from {', '.join(args.cifs) or 'no other folder'}\n")
    print("| contender | structures/s | wall (s) | peak memory (MB) | failures |")
    print("|---|---:|---:|---:|---:|")
    for mode, r in results.items():
        fails = sum(not x["ok"] for x in r["rows"])
        print(f"| {mode} | {len(files) / r['wall']:.2f} | {r['wall']:.2f} | {r['peak_mb']:.0f} | {fails} |")
    if "quarzel-1" in results and "pymatgen" in results:
        q = {x["file"]: x for x in results["quarzel-1"]["rows"]}
        ratios = []
        print("\n| structure | quarzel (s) | pymatgen (s) | ratio | GII quarzel | GII pymatgen |")
        print("|---|---:|---:|---:|---:|---:|")
        folder = {"n": 0, "both": 0, "ratios": []}
        for x in results["pymatgen"]["rows"]:
            y = q[x["file"]]
            if x["ok"] and y["ok"]:
                ratios.append(x["seconds"] / y["seconds"])
            if reader_options(x["file"]):  # files of the --cifs folders: summed up below
                folder["n"] += 1
                if x["ok"] and y["ok"]:
                    folder["both"] += 1
                    folder["ratios"].append(x["seconds"] / y["seconds"])
                continue
            name = Path(x["file"]).stem
            gq = f"{y['gii']:.3f}" if y.get("gii") is not None else "-"
            gp = f"{x['gii']:.3f}" if x.get("gii") is not None else "-"
            ratio = f"{x['seconds'] / y['seconds']:.0f}" if x["ok"] and y["ok"] else "-"
            print(f"| {name} | {y['seconds']:.4f} | {x['seconds']:.3f} | {ratio} | {gq} | {gp} |")
        if folder["n"]:
            med = f"{statistics.median(folder['ratios']):.0f}" if folder["ratios"] else "-"
            print(f"| {folder['n']} files of {', '.join(args.cifs)} | | | median {med} "
                  f"({folder['both']} calculated by both) | | |")
        if ratios:
            print(f"\npymatgen / quarzel time per structure: median {statistics.median(ratios):.0f}, "
                  f"max {max(ratios):.0f}")
        print("\nFailures by message:")
        for mode, r in results.items():
            counts = {}
            for x in r["rows"]:
                if not x["ok"]:
                    counts[x["error"][:90]] = counts.get(x["error"][:90], 0) + 1
            for message, n in sorted(counts.items(), key=lambda kv: -kv[1]):
                print(f"- {mode}: {n} x {message}")


if __name__ == "__main__":
    main()
