#!/usr/bin/python3
"""Writes CIF files without their oxidation states: the charge of each type symbol ("Fe3+",
"O2-") is dropped, the _atom_site_oxidation_number column is removed and the oxidation numbers
of an _atom_type loop are no longer read.

Usage: bench/strip_oxidation.py OUT_DIR FILE.cif...
"""
import os
import re
import shlex
import sys

CHARGE = re.compile(r"^([A-Z][a-z]?)(?:\d*(?:\.\d+)?[+-]|[+-]\d*(?:\.\d+)?)$")


def tokens(line):
    try:
        return shlex.split(line, posix=True)
    except ValueError:
        return line.split()


def strip(text):
    lines = text.splitlines()
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == "loop_":
            j = i + 1
            tags = []
            while j < len(lines) and lines[j].strip().startswith("_"):
                tags.append(lines[j].strip().split()[0])
                j += 1
            if any(t.startswith("_atom_site_") and not t.startswith("_atom_site_aniso") for t in tags):
                ox = tags.index("_atom_site_oxidation_number") if "_atom_site_oxidation_number" in tags else -1
                ty = tags.index("_atom_site_type_symbol") if "_atom_site_type_symbol" in tags else -1
                out.append(line)
                out.extend(t for k, t in enumerate(tags) if k != ox)
                k = j
                while k < len(lines) and lines[k].strip() and not lines[k].strip().startswith(("_", "loop_", "#")):
                    cols = tokens(lines[k])
                    if ty >= 0 and ty < len(cols):
                        m = CHARGE.match(cols[ty])
                        if m:
                            cols[ty] = m.group(1)
                    if 0 <= ox < len(cols):
                        del cols[ox]
                    out.append(" ".join(cols))
                    k += 1
                i = k
                continue
            if "_atom_type_oxidation_number" in tags:
                out.append(line)
                out.extend(t.replace("_atom_type_oxidation_number", "_atom_type_description") for t in tags)
                i = j
                continue
        out.append(line)
        i += 1
    return "\n".join(out) + "\n"


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        with open(os.path.join(outdir, os.path.basename(path)), "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(strip(text))


if __name__ == "__main__":
    main()
