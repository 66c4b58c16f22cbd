"""Structures in memory (pymatgen, ASE) handed to the reader as a P 1 cell.

Every site of the cell becomes one row of the atom-site loop; the species of a disordered
pymatgen site share the row's coordinates, which the reader merges into one mixed site.
"""

from __future__ import annotations

import math
from typing import Any, Iterable, Sequence


def _charge_symbol(element: str, charge: float | None) -> str:
    if charge is None:
        return element
    q = abs(float(charge))
    text = f"{q:.6f}".rstrip("0").rstrip(".")
    return f"{element}{text}{'-' if charge < 0 else '+'}"


def _fraction(v: float) -> str:
    # 7 decimals, the most the reader keeps.
    v = float(v) % 1.0
    text = f"{v:.7f}"
    return "0.0000000" if text == "1.0000000" else text


def cif_text(title: str, cellpar: Sequence[float],
             rows: Iterable[tuple[str, float | None, Sequence[float], float]]) -> str:
    """CIF text of a P 1 cell; rows are (element, charge or None, fractional xyz, occupancy)."""
    a, b, c, alpha, beta, gamma = (float(v) for v in cellpar)
    lines = [f"data_{title or 'structure'}",
             f"_cell_length_a {a:.6f}", f"_cell_length_b {b:.6f}", f"_cell_length_c {c:.6f}",
             f"_cell_angle_alpha {alpha:.6f}", f"_cell_angle_beta {beta:.6f}",
             f"_cell_angle_gamma {gamma:.6f}",
             "_symmetry_space_group_name_H-M 'P 1'",
             "loop_", "_symmetry_equiv_pos_as_xyz", "'x, y, z'",
             "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
             "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy"]
    counts: dict[str, int] = {}
    for element, charge, xyz, occupancy in rows:
        counts[element] = counts.get(element, 0) + 1
        label = f"{element}{counts[element]}"
        x, y, z = (_fraction(v) for v in xyz)
        lines.append(f"{label} {_charge_symbol(element, charge)} {x} {y} {z} {float(occupancy):.6f}")
    return "\n".join(lines) + "\n"


def _pymatgen_rows(structure: Any):
    for site in structure:
        for species, occupancy in site.species.items():
            element = getattr(species, "symbol", None) or str(species)
            charge = getattr(species, "oxi_state", None)
            if charge is not None and not math.isfinite(charge):
                charge = None
            yield element, charge, site.frac_coords, occupancy


def from_pymatgen(structure: Any, *, oxidation: Any = None, title: str | None = None):
    """A quarzel Structure from a pymatgen Structure. Oxidation states are taken from the
    species where they are set (``structure.add_oxidation_state_by_guess()`` sets them);
    ``oxidation`` gives those of elements without one. Disordered sites become mixed sites."""
    from . import read
    name = title or structure.composition.reduced_formula
    text = cif_text(name, structure.lattice.parameters, _pymatgen_rows(structure))
    return read(text, oxidation=oxidation, name=name)


def from_ase(atoms: Any, *, oxidation: Any = None, title: str | None = None):
    """A quarzel Structure from ASE Atoms. The initial charges are taken as oxidation states
    when any is set; ``oxidation`` gives the charges by element otherwise."""
    from . import read
    charges = atoms.get_initial_charges()
    have_charges = any(abs(q) > 0 for q in charges)
    symbols = atoms.get_chemical_symbols()
    rows = [(el, float(q) if have_charges else None, xyz, 1.0)
            for el, q, xyz in zip(symbols, charges, atoms.get_scaled_positions(wrap=True))]
    name = title or atoms.get_chemical_formula()
    text = cif_text(name, atoms.cell.cellpar(), rows)
    return read(text, oxidation=oxidation, name=name)
