"""Quarzel from Python: coordination polyhedra, effective coordination (ECoN), charge
distribution, bond valence sums and the global instability index of crystal structures.

    import quarzel
    s = quarzel.read("examples/rutile.cif")
    r = quarzel.calculate(s, view="cation", max_radius=3.5)
    r.gii, r.sites_table(), r.report("summary"), r.to_dict()

``calculate`` takes every calculation setting of ``quarzel-cli`` as a keyword argument with the
option's name (``--max-radius`` is ``max_radius``) and refuses bad values with the same messages,
raised as :class:`SettingsError` (a ``ValueError``). The calculation runs without the global
interpreter lock, so threads calculate in parallel. ``result.to_dict()`` is the document that
``quarzel-cli --json --shapes`` writes: the shapes of the polyhedra are always calculated, and
``result.shapes_table()`` is the table of ``--shapes``.
"""

from __future__ import annotations

import json
import numbers
import os
from typing import Any, Mapping

from . import _quarzel

__version__ = _quarzel.__version__
JSON_SCHEMA_VERSION = _quarzel.json_schema_version

__all__ = [
    "QuarzelError", "ReadError", "SettingsError", "CalculationError", "Structure", "Result",
    "read", "calculate", "from_pymatgen", "from_ase", "SETTINGS", "SHAPE_COLUMNS", "shape_of",
    "reference_shapes",
]


class QuarzelError(Exception):
    """Base of the errors raised by quarzel."""


class ReadError(QuarzelError, ValueError):
    """The structure could not be read; the message is the reader's."""


class SettingsError(QuarzelError, ValueError):
    """A calculation setting was refused; the message is the one quarzel-cli prints."""


class CalculationError(QuarzelError, RuntimeError):
    """The calculation stopped (for instance an impossible polyhedron in the distance search)."""


# Keyword arguments of calculate() and the command-line option each stands for. Flags take
# True/False; values take numbers or texts (texts are checked exactly as typed on the command line).
SETTINGS = {
    "detailed": "--detailed",
    "omit_zero_weight": "--omit-zero-weight",
    "geometry": "--geometry",
    "threshold_mode": "--threshold-mode",
    "max_radius": "--max-radius",
    "hydrogen_radius": "--hydrogen-radius",
    "bond_type": "--bond-type",
    "coordination": "--coordination",
    "nearest_limit": "--nearest-limit",
    "exclude_zero_weight": "--exclude-zero-weight",
    "single_step_weights": "--single-step-weights",
    "chardi": "--chardi",
    "end_condition": "--end-condition",
    "end_limit": "--end-limit",
    "min_dihedral": "--min-dihedral",
    "split_distance": "--split-distance",
    "bvparm": "--bvparm",
}
_FLAGS = {"detailed", "omit_zero_weight", "geometry", "nearest_limit", "exclude_zero_weight",
          "single_step_weights", "chardi"}

# Report names accepted by Result.report besides the kinds 1..8.
_REPORT_NAMES = {"detailed": 0, "summary": 1, "geometry": 4, "geometry_summary": 5}


def _number_text(v: Any) -> str:
    if isinstance(v, bool):
        raise TypeError("a number was expected, not a bool")
    if isinstance(v, numbers.Integral):
        return str(int(v))
    if isinstance(v, numbers.Real):
        return repr(float(v))  # the shortest text that reads back as the same number
    return str(v)


def _pairs_text(value: Any, fmt) -> str:
    """A mapping or iterable of pairs as the comma list of the command line; texts pass as given."""
    if isinstance(value, str):
        return value
    items = value.items() if isinstance(value, Mapping) else value
    return ",".join(fmt(k, v) for k, v in items)


def _bond_type_text(value: Any) -> str:
    # {("Si", "O"): 1.8} or {"Si:O": 1.8} or [("Si", "O", 1.8)] or "Si:O=1.8"
    if isinstance(value, str):
        return value
    parts = []
    items = value.items() if isinstance(value, Mapping) else value
    for item in items:
        if isinstance(value, Mapping):
            key, length = item
        else:
            *key, length = item
            key = tuple(key) if len(key) > 1 else key[0]
        pair = ":".join(key) if isinstance(key, (tuple, list)) else str(key)
        parts.append(f"{pair}={_number_text(length)}")
    return ",".join(parts)


def settings_arguments(view: str = "cation", **settings: Any) -> list[str]:
    """The command-line arguments standing for calculate()'s view and keyword settings."""
    args = ["--view", str(view)]
    for key, value in settings.items():
        if key not in SETTINGS:
            raise TypeError(f"calculate() got an unexpected keyword argument '{key}'")
        option = SETTINGS[key]
        if key in _FLAGS:
            if value:
                args.append(option)
            continue
        if value is None:
            continue
        if key == "bond_type":
            text = _bond_type_text(value)
        elif key == "coordination":
            text = _pairs_text(value, lambda k, v: f"{k}={v}")
        elif key in ("threshold_mode", "end_condition", "bvparm"):
            text = os.fspath(value) if key == "bvparm" else str(value)
        else:
            text = _number_text(value)
        args += [option, text]
    return args


def _options(view: str, settings: dict) -> Any:
    args = settings_arguments(view, **settings)
    try:
        options = _quarzel.parse_options(args)
    except ValueError as e:
        raise SettingsError(str(e)) from None
    bvparm = settings.get("bvparm")
    if bvparm is not None:
        problem = _quarzel.bvparm_problem(os.fspath(bvparm))
        if problem:
            raise SettingsError(problem)
    return options


def _oxidation_pairs(oxidation: Any) -> list[tuple[str, float]]:
    if oxidation is None:
        return []
    if isinstance(oxidation, str):
        pairs = []
        for part in oxidation.split(","):
            el, sep, q = part.partition("=")
            q = q.strip()
            if q[-1:] in "+-" and len(q) > 1:
                q = q[-1] + q[:-1]
            try:
                pairs.append((el.strip(), float(q)))
            except ValueError:
                raise SettingsError(f"Invalid oxidation entry '{part}': expected Element=charge, e.g. Si=4,O=-2") from None
        return pairs
    items = oxidation.items() if isinstance(oxidation, Mapping) else oxidation
    return [(str(el), float(q)) for el, q in items]


class Structure:
    """A structure as read: the asymmetric unit expanded by its symmetry operators.

    One structure can be calculated many times, with different settings and from many threads.
    """

    def __init__(self, core: Any):
        self._core = core

    @property
    def title(self) -> str:
        return self._core.title

    @property
    def source(self) -> str:
        return self._core.source

    @property
    def warnings(self) -> list[str]:
        """Notices of the reader that did not stop it."""
        return list(self._core.warnings)

    def site_table(self) -> str:
        """The site table as ``quarzel-cli --sites`` prints it."""
        return "".join(line + "\n" for line in self._core.site_lines())

    def __repr__(self) -> str:
        return (f"<quarzel.Structure {self.title!r}: {self._core.cation_sites} cation and "
                f"{self._core.anion_sites} anion sites>")


def read(path_or_text: Any, *, oxidation: Any = None, default_occupancy: bool = False,
         name: str = "structure") -> Structure:
    """Reads a CIF file (a path) or CIF text (a text holding a line break, or bytes).

    ``oxidation`` gives the charge of the sites of an element whose file gives none, as a mapping
    ``{"Si": 4, "O": -2}`` or the text ``"Si=4,O=-2"``; ``default_occupancy`` takes a missing
    occupancy column as 1. ``name`` is the title of a structure read from text.
    """
    pairs = _oxidation_pairs(oxidation)
    try:
        if isinstance(path_or_text, bytes):
            # The bytes go to the reader unchanged, as those of a file would.
            return Structure(_quarzel.read_text(path_or_text, name, pairs, default_occupancy))
        if isinstance(path_or_text, str) and ("\n" in path_or_text or "\r" in path_or_text):
            return Structure(_quarzel.read_text(path_or_text, name, pairs, default_occupancy))
        path = os.fspath(path_or_text)
        if not os.path.exists(path):
            raise FileNotFoundError(2, "No such file", path)
        return Structure(_quarzel.read_file(path, pairs, default_occupancy))
    except ValueError as e:
        raise ReadError(str(e)) from None


def calculate(structure: Structure, view: str = "cation", **settings: Any) -> "Result":
    """Calculates the structure in the given view ("cation" or "anion") with the settings of
    quarzel-cli as keyword arguments (see SETTINGS). The interpreter lock is released meanwhile."""
    if not isinstance(structure, Structure):
        structure = read(structure)
    options = _options(view, settings)
    try:
        core = _quarzel.calculate(structure._core, options)
    except RuntimeError as e:
        raise CalculationError(str(e)) from None
    return Result(core, structure)


def shape_of(ligands: Any, centre: Any = (0.0, 0.0, 0.0)) -> dict:
    """The shape of one polyhedron given by its ligand positions around a centre (Cartesian, any
    length unit; the centre is one of the points, as in the reference shapes): the "shape"
    object of the JSON document (best, next, measures against every reference shape of that
    number of ligands, distortion indices, off-centring)."""
    points = [tuple(float(x) for x in p) for p in ligands]
    if any(len(p) != 3 for p in points) or len(tuple(centre)) != 3:
        raise ValueError("Positions must have three coordinates.")
    return json.loads(_quarzel.analyse_shape(tuple(float(x) for x in centre), points))


def reference_shapes() -> dict:
    """The reference shapes: code -> (name, vertices), every vertex on the unit sphere around
    the centre at the origin, grouped by vertex count from 2 to 12."""
    return {code: (name, [tuple(v) for v in vertices]) for code, name, vertices in _quarzel.reference_shapes()}


_NUMERIC_SITE_KEYS = ("x", "y", "z", "occupancy", "multiplicity", "charge")
_NUMERIC_CENTRE_KEYS = ("coordination_number", "econ", "effective_bonds", "edev", "average_distance",
                        "average_distance_weighted_bonds", "distance_sd", "distance_variance",
                        "distortion_baur", "distortion_brown", "QX", "QA", "mapd_ligands", "bvs")
# Keys of the polyhedron's "shape" object in the site records (its distortion_baur, of the bonded
# ligands only, is in the shapes table beside the centre's own).
_SHAPE_KEYS = ("best", "best_measure", "next", "next_measure", "index_shape", "quadratic_elongation",
               "angle_variance", "off_centring")
_NUMERIC_SHAPE_KEYS = ("best_measure", "next_measure", "quadratic_elongation", "angle_variance",
                       "off_centring")
# Columns of shapes_table(): those of quarzel-cli --shapes in its order, then every measure.
SHAPE_COLUMNS = ["structure", "kind", "index", "centre", "cn", "best", "best_measure", "next",
                 "next_measure", "quadratic_elongation", "angle_variance", "index_shape",
                 "distortion_baur", "distortion_baur_all", "econ", "off_centring", "measures"]


class Result:
    """One calculated structure. ``to_dict()`` is the document of ``quarzel-cli --json --shapes``;
    the properties give its parts as Python objects."""

    def __init__(self, core: Any, structure: Structure):
        self._core = core
        self.structure = structure
        self._doc: dict | None = None
        self._doc_geometry = False

    # The whole document -------------------------------------------------------------------
    def to_dict(self) -> dict:
        """The JSON document of ``quarzel-cli --json --shapes`` (with --geometry: the geometry
        too): every polyhedron with its "shape" object."""
        return json.loads(self.to_json())

    def to_json(self) -> str:
        return self._core.json()

    def _document(self) -> dict:
        if self._doc is None or self._doc_geometry != self._core.geometry:
            self._doc = self.to_dict()
            self._doc_geometry = self._core.geometry
        return self._doc

    # Parts ---------------------------------------------------------------------------------
    @property
    def view(self) -> str:
        return self._core.view

    @property
    def warnings(self) -> list[str]:
        """Notices met while calculating (as quarzel-cli prints them on standard error)."""
        return list(self._core.warnings)

    @property
    def settings(self) -> dict:
        return self._document()["settings"]

    @property
    def results(self) -> dict:
        return self._document()["results"]

    @property
    def sites(self) -> list[dict]:
        return self._document()["sites"]

    @property
    def generated_atoms(self) -> list[dict]:
        return self._document()["generated_atoms"]

    @property
    def cation_polyhedra(self) -> list[dict]:
        return self._document()["cation_polyhedra"]

    @property
    def anion_polyhedra(self) -> list[dict]:
        return self._document()["anion_polyhedra"]

    @property
    def polyhedra(self) -> list[dict]:
        """The polyhedra of the calculated view's centres, with their ligands."""
        return self.cation_polyhedra if self.view == "cation" else self.anion_polyhedra

    @property
    def gii(self) -> float | None:
        return self.results["gii"]

    @property
    def formulas(self) -> dict:
        r = self.results
        return {"structure": r["structure_formula"], "charge": r["charge_formula"], "bvs": r["bvs_formula"]}

    def table_row(self) -> dict:
        """The row of ``quarzel-cli --table FILE.jsonl`` for this structure."""
        return json.loads(self._core.table_row())

    def geometry(self) -> list[dict]:
        """Polyhedron geometry of the view's centres (computed on first request); a geometry that
        fails raises CalculationError with its message."""
        try:
            self._core.run_geometry()
        except RuntimeError as e:
            raise CalculationError(str(e)) from None
        return [c.get("geometry") for c in self.polyhedra]

    # Tables and arrays ---------------------------------------------------------------------
    def site_records(self) -> list[dict]:
        """One flat record per site of the asymmetric unit: the site and its polyhedron."""
        doc = self._document()
        centres = {("cation", c["index"]): c for c in doc["cation_polyhedra"]}
        centres.update({("anion", c["index"]): c for c in doc["anion_polyhedra"]})
        rows = []
        for s in doc["sites"]:
            row = {k: s[k] for k in ("kind", "index", "label", "species", "population", "x", "y", "z",
                                     "occupancy", "multiplicity", "charge", "bv_key")}
            c = centres.get((s["kind"], s["index"]), {})
            for k in _NUMERIC_CENTRE_KEYS:
                row[k] = c.get(k)
            shape = c.get("shape") or {}
            for k in _SHAPE_KEYS:
                row[k] = shape.get(k)
            rows.append(row)
        return rows

    def sites_table(self):
        """The sites with their polyhedron values: a pandas DataFrame when pandas is installed,
        a list of dicts otherwise."""
        rows = self.site_records()
        try:
            import pandas
        except ImportError:
            return rows
        return pandas.DataFrame(rows)

    def arrays(self) -> dict:
        """Per-site numeric values of the asymmetric unit as NumPy arrays (NaN where a value is
        absent), keyed as in site_records()."""
        import numpy
        rows = self.site_records()
        out = {}
        for k in _NUMERIC_SITE_KEYS + _NUMERIC_CENTRE_KEYS + _NUMERIC_SHAPE_KEYS:
            out[k] = numpy.array([numpy.nan if r[k] is None else r[k] for r in rows], dtype=float)
        return out

    def shape_records(self) -> list[dict]:
        """One record per polyhedron (every centre with a ligand, cations then anions): the row of
        ``quarzel-cli --shapes`` with the keys of SHAPE_COLUMNS, ``measures`` holding every
        reference shape of that number of ligands (code -> measure)."""
        return json.loads(self._core.shape_rows())

    def shapes_table(self):
        """The shape and distortion of every polyhedron (shape_records()): a pandas DataFrame with
        the columns SHAPE_COLUMNS when pandas is installed, a list of dicts otherwise."""
        rows = self.shape_records()
        try:
            import pandas
        except ImportError:
            return rows
        return pandas.DataFrame(rows, columns=SHAPE_COLUMNS)

    # Reports -------------------------------------------------------------------------------
    def report(self, kind: Any = None) -> str:
        """The text of a report, line for line that of the report file (LF line ends here).

        kind: 1..8 as the program numbers its reports, or "detailed", "summary", "geometry",
        "geometry_summary" for the calculated view; by default the one quarzel-cli prints."""
        if kind is None:
            kind = "detailed" if self._core.detailed else "summary"
            if self._core.geometry:
                kind = "geometry" if self._core.detailed else "geometry_summary"
        if isinstance(kind, str):
            if kind not in _REPORT_NAMES:
                raise ValueError(f"Unknown report {kind!r}: use one of {', '.join(_REPORT_NAMES)} or 1 to 8.")
            kind = _REPORT_NAMES[kind] + (1 if self.view == "cation" else 3)
        try:
            return self._core.report(int(kind))
        except RuntimeError as e:
            raise CalculationError(str(e)) from None

    def __repr__(self) -> str:
        r = self.results
        return f"<quarzel.Result {self.structure.title!r} {self.view}-centred: GII {r['gii']}>"


from ._convert import from_ase, from_pymatgen  # noqa: E402
