"""Structures in memory: pymatgen and ASE objects (or stand-ins with the same attributes)."""

from collections import namedtuple
from types import SimpleNamespace

import pytest

import quarzel
from conftest import EXAMPLES


def _example(stem):
    return next(p for p in EXAMPLES if p.stem == stem)


def _cell_atoms(doc):
    """Every atom of the cell from a document: (species [(element, charge, occupancy)], xyz)."""
    atoms = []
    for s in doc["sites"] + doc["generated_atoms"]:
        species = []
        for part in s["bv_key"].split(","):
            el, q, occ = part.split()
            species.append((el, float(q), float(occ)))
        atoms.append((species, (s["x"], s["y"], s["z"])))
    return atoms


# What from_pymatgen uses of pymatgen's Species, Site and Structure.
_Species = namedtuple("_Species", "symbol oxi_state")


class _Structure(SimpleNamespace):
    def __iter__(self):
        return iter(self.sites)


def _fake_pymatgen(doc, with_charges=True):
    c = doc["cell"]
    sites = []
    for species, xyz in _cell_atoms(doc):
        sp = {_Species(el, q if with_charges else None): occ for el, q, occ in species}
        sites.append(SimpleNamespace(species=sp, frac_coords=xyz))
    return _Structure(
        lattice=SimpleNamespace(parameters=(c["a"], c["b"], c["c"], c["alpha"], c["beta"], c["gamma"])),
        composition=SimpleNamespace(reduced_formula=doc["title"]), sites=sites)


def _values(doc, key):
    by_species = {}
    for c in doc["cation_polyhedra"] + doc["anion_polyhedra"]:
        by_species.setdefault(c["species"], []).append(c[key])
    return by_species


def _same_values(got, doc, key):
    """Every value of a species in one document lies close to one of the same species in the
    other (the cell in memory has its positions written with 7 decimals)."""
    a, b = _values(got, key), _values(doc, key)
    assert a.keys() == b.keys()
    for sp in a:
        for x, ys in ((x, b[sp]) for x in a[sp]):
            assert min(abs(x - y) for y in ys) < 5e-4, (key, sp, x, ys)
        for y, xs in ((y, a[sp]) for y in b[sp]):
            assert min(abs(x - y) for x in xs) < 5e-4, (key, sp, y, xs)
    return True


@pytest.mark.parametrize("stem", ["rutile", "olivine_fe_mg", "calcite"])
def test_cell_in_memory_gives_the_results_of_the_file(stem):
    doc = quarzel.calculate(quarzel.read(_example(stem))).to_dict()
    fake = _fake_pymatgen(doc)
    s = quarzel.from_pymatgen(fake)
    got = quarzel.calculate(s).to_dict()
    assert got["space_group"] == "P 1"
    assert len(got["sites"]) == len(doc["sites"]) + len(doc["generated_atoms"])
    for key in ("econ", "bvs", "QX"):
        assert _same_values(got, doc, key)
    assert got["results"]["structure_formula"] == doc["results"]["structure_formula"]
    if stem == "olivine_fe_mg":
        # Disordered sites became mixed sites.
        assert {x["species"] for x in got["sites"]} == {"(Fe-Mg)", "(Si)", "(O)"}


def test_missing_oxidation_states_come_from_the_oxidation_argument():
    doc = quarzel.calculate(quarzel.read(_example("rutile"))).to_dict()
    fake = _fake_pymatgen(doc, with_charges=False)
    with pytest.raises(quarzel.ReadError, match="Error reading charges."):
        quarzel.from_pymatgen(fake)
    s = quarzel.from_pymatgen(fake, oxidation={"Ti": 4, "O": -2})
    assert _same_values(quarzel.calculate(s).to_dict(), doc, "bvs")


def test_real_pymatgen_and_ase_objects():
    pytest.importorskip("pymatgen.core")
    from pymatgen.core import Structure
    doc = quarzel.calculate(quarzel.read(_example("olivine_fe_mg"))).to_dict()
    s = Structure.from_file(str(_example("olivine_fe_mg")))
    s.add_oxidation_state_by_element({"Fe": 2, "Mg": 2, "Si": 4, "O": -2})
    got = quarzel.calculate(quarzel.from_pymatgen(s)).to_dict()
    assert _same_values(got, doc, "bvs")
    ase = pytest.importorskip("ase")
    rutile = quarzel.calculate(quarzel.read(_example("rutile"))).to_dict()
    atoms = ase.Atoms(
        symbols=[sp[0][0] for sp, _ in _cell_atoms(rutile)],
        scaled_positions=[xyz for _, xyz in _cell_atoms(rutile)],
        cell=[rutile["cell"][k] for k in ("a", "b", "c", "alpha", "beta", "gamma")], pbc=True)
    atoms.set_initial_charges([sp[0][1] for sp, _ in _cell_atoms(rutile)])
    got = quarzel.calculate(quarzel.from_ase(atoms)).to_dict()
    assert _same_values(got, rutile, "bvs")
