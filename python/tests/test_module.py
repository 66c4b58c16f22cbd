"""The quarzel module against quarzel-cli: same documents, reports, messages."""

import copy
import json
import os
import re
import threading

import numpy
import pytest

import quarzel
from conftest import EXAMPLES, SHAPE_CSV, assert_shape_rows_match_csv, cli_json, cli_shapes, run_cli


@pytest.mark.parametrize("view", ["cation", "anion"])
@pytest.mark.parametrize("example", EXAMPLES, ids=lambda p: p.stem)
def test_result_equals_the_cli_document_and_report(example, view, tmp_path):
    s = quarzel.read(example)
    r = quarzel.calculate(s, view=view)
    assert r.to_dict() == cli_json(example, tmp_path, "--view", view)
    shown = run_cli("--view", view, example, cwd=tmp_path)
    assert shown.returncode == 0, shown.stderr
    assert _without_times(r.report()) == _without_times(shown.stdout)


def _without_times(text):
    return "\n".join(l for l in text.split("\n") if "Elapsed time:" not in l)


def test_settings_and_geometry_reach_the_calculation_as_on_the_command_line(tmp_path):
    example = next(p for p in EXAMPLES if p.stem == "forsterite")
    s = quarzel.read(example)
    r = quarzel.calculate(s, view="anion", detailed=True, geometry=True, max_radius=3.5, chardi=True,
                          end_condition="max-delta", end_limit=0.001)
    doc = cli_json(example, tmp_path, "--view", "anion", "--detailed", "--geometry", "--max-radius", "3.5",
                   "--chardi", "--end-condition", "max-delta", "--end-limit", "0.001")
    assert r.to_dict() == doc
    assert r.settings["chardi2015"] and r.settings["max_radius"] == 3.5
    assert all(g is not None for g in r.geometry())
    shown = run_cli("--view", "anion", "--detailed", "--geometry", "--max-radius", "3.5", "--chardi",
                    "--end-condition", "max-delta", "--end-limit", "0.001", example, cwd=tmp_path)
    assert _without_times(r.report()) == _without_times(shown.stdout)
    # The report files hold the same lines (with a byte-order mark and CR LF).
    saved = run_cli("-q", "--view", "anion", "--detailed", "--geometry", "--max-radius", "3.5", "--chardi",
                    "--end-condition", "max-delta", "--end-limit", "0.001", "--out", tmp_path / "out", example,
                    cwd=tmp_path)
    assert saved.returncode == 0, saved.stderr
    for kind, suffix in ((3, "-AC-D.out"), (7, "-AC-D.pol")):
        text = (tmp_path / "out" / (example.stem + suffix)).read_bytes().decode("utf-8")
        assert text.startswith("\ufeff")
        assert _without_times(r.report(kind)) == _without_times(text[1:].replace("\r\n", "\n"))
    # The charge report of the same view is still there; the other view's is refused.
    assert r.report("detailed") == r.report(3)
    with pytest.raises(ValueError, match="cation-centred view"):
        r.report(1)


def test_bond_types_and_coordination_given_as_python_objects(tmp_path):
    example = next(p for p in EXAMPLES if p.stem == "alpha_quartz")
    s = quarzel.read(example)
    a = quarzel.calculate(s, bond_type={("Si", "O"): 1.7})
    assert a.to_dict() == cli_json(example, tmp_path, "--bond-type", "Si:O=1.7")
    b = quarzel.calculate(s, coordination={"Si1": 4})
    assert b.to_dict() == cli_json(example, tmp_path, "--coordination", "Si1=4")


# Settings refused with the command line's message: keyword arguments, the same options.
REFUSED = [
    ({"max_radius": 6}, ["--max-radius", "6"]),
    ({"max_radius": "four"}, ["--max-radius", "four"]),
    ({"hydrogen_radius": "x"}, ["--hydrogen-radius", "x"]),
    ({"min_dihedral": 120}, ["--min-dihedral", "120"]),
    ({"split_distance": 2.5}, ["--split-distance", "2.5"]),
    ({"end_condition": "max-delta", "end_limit": "none"}, ["--end-condition", "max-delta", "--end-limit", "none"]),
    ({"end_limit": "-"}, ["--end-limit", "-"]),
    ({"bond_type": {"Si:O": "long"}}, ["--bond-type", "Si:O=long"]),
    ({"threshold_mode": "polyhedron", "nearest_limit": True}, ["--threshold-mode", "polyhedron", "--nearest-limit"]),
    ({"end_condition": "forever"}, ["--end-condition", "forever"]),
]


@pytest.mark.parametrize("kwargs,args", REFUSED, ids=[str(k) for k, _ in REFUSED])
def test_refused_settings_raise_the_command_line_message(kwargs, args, tmp_path):
    s = quarzel.read(EXAMPLES[0])
    with pytest.raises(quarzel.SettingsError) as e:
        quarzel.calculate(s, **kwargs)
    assert isinstance(e.value, ValueError)
    cli = run_cli(*args, EXAMPLES[0], cwd=tmp_path)
    assert cli.returncode == 2
    assert cli.stderr.splitlines()[0] == "quarzel-cli: " + str(e.value)


@pytest.mark.parametrize("name, text", [("none.cif", None), ("empty.cif", "no parameter lines here\n")])
def test_unusable_bond_valence_file_is_refused_as_on_the_command_line(tmp_path, name, text):
    path = tmp_path / name
    if text is not None:
        path.write_text(text)
    with pytest.raises(quarzel.SettingsError) as e:
        quarzel.calculate(quarzel.read(EXAMPLES[0]), bvparm=path)
    cli = run_cli("--bvparm", path, EXAMPLES[0], cwd=tmp_path)
    assert cli.stderr == "quarzel-cli: " + str(e.value) + "\n"


def test_unknown_keyword_is_a_type_error():
    with pytest.raises(TypeError, match="max_raduis"):
        quarzel.calculate(quarzel.read(EXAMPLES[0]), max_raduis=3)


def test_text_and_bytes_read_like_the_file():
    path = EXAMPLES[0]
    from_file = quarzel.calculate(quarzel.read(path)).to_dict()
    for given in (path.read_text(encoding="utf-8"), path.read_bytes()):
        doc = quarzel.calculate(quarzel.read(given, name=path.stem)).to_dict()
        assert doc["title"] == path.stem
        for key in ("results", "sites", "cation_polyhedra", "anion_polyhedra"):
            assert doc[key] == from_file[key]


READ_FAILURES = [
    ("data_x\n_cell_length_a ?\n", "Invalid unit-cell parameters."),
    ("data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
     "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
     "_atom_site_fract_z\nNa1 Na+ 0.0 0.0 0.0\n", "Error reading occupancies."),
]


@pytest.mark.parametrize("text,message", READ_FAILURES)
def test_reader_failures_raise_read_error_with_the_message(text, message):
    with pytest.raises(quarzel.ReadError, match=message.replace(".", r"\.")):
        quarzel.read(text)


def test_missing_file_and_missing_charges():
    with pytest.raises(FileNotFoundError):
        quarzel.read("no/such/file.cif")
    text = (next(p for p in EXAMPLES if p.stem == "halite")).read_text(encoding="utf-8")
    neutral = text.replace("Na+", "Na").replace("Cl-", "Cl")
    if neutral != text:
        with pytest.raises(quarzel.ReadError, match="Error reading charges"):
            quarzel.read(neutral)
        s = quarzel.read(neutral, oxidation={"Na": 1, "Cl": -1})
        assert quarzel.calculate(s).results["charge_error"] == pytest.approx(0, abs=1e-9)


def test_sites_table_and_arrays_follow_the_document():
    r = quarzel.calculate(quarzel.read(next(p for p in EXAMPLES if p.stem == "olivine_fe_mg")))
    doc = r.to_dict()
    table = r.sites_table()
    assert list(table["label"]) == [s["label"] for s in doc["sites"]]
    arrays = r.arrays()
    econ = {c["label"]: c["econ"] for c in doc["cation_polyhedra"] + doc["anion_polyhedra"]}
    assert arrays["econ"].dtype == numpy.float64
    assert arrays["econ"].tolist() == [econ[s["label"]] for s in doc["sites"]]
    assert arrays["charge"].tolist() == [s["charge"] for s in doc["sites"]]
    assert r.gii == doc["results"]["gii"]
    assert r.formulas["structure"] == doc["results"]["structure_formula"]
    assert r.polyhedra == doc["cation_polyhedra"]


def test_threads_share_one_structure_and_get_the_same_results():
    s = quarzel.read(next(p for p in EXAMPLES if p.stem == "topaz"))
    expected = quarzel.calculate(s).to_dict()
    got = [None] * 4

    def work(i):
        got[i] = quarzel.calculate(s).to_dict()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert got == [expected] * 4


def test_failed_calculation_raises_calculation_error():
    s = quarzel.read(next(p for p in EXAMPLES if p.stem == "rutile"))
    with pytest.raises(quarzel.CalculationError, match="Maximum coordination radius too low"):
        quarzel.calculate(s, max_radius=0.5)


def cli_failure(tmp_path, path, *args):
    """The message of quarzel-cli's --table row for a file that fails: that of the failing step."""
    rows = tmp_path / "rows.jsonl"
    r = run_cli("-q", "--table", rows, *args, path, cwd=tmp_path)
    assert r.returncode == 1, r.stderr
    row = json.loads(rows.read_text(encoding="utf-8").splitlines()[0])
    assert row["status"] == "error"
    return row["message"]


def test_failing_file_raises_the_message_of_the_reading_step(tmp_path):
    bad = tmp_path / "bad.cif"
    bad.write_text("data_x\n_cell_length_a ?\n", encoding="utf-8")
    with pytest.raises(quarzel.ReadError) as e:
        quarzel.read(bad)
    assert str(e.value) == cli_failure(tmp_path, bad) == "Invalid unit-cell parameters."
    if hasattr(os, "mkfifo"):
        pipe = tmp_path / "pipe.cif"
        os.mkfifo(pipe)  # refused by the step before it is opened for reading (it would block)
        with pytest.raises(quarzel.ReadError) as e:
            quarzel.read(pipe)
        assert str(e.value) == cli_failure(tmp_path, pipe) == f"{pipe} is not a regular file."
    folder = tmp_path / "folder"
    folder.mkdir()
    with pytest.raises(quarzel.ReadError, match="^" + str(folder) + " is not a regular file\\.$"):
        quarzel.read(folder)


# A calculation stopped in the distance search of the thresholds (bond-type, polyhedron) or in
# the calculation itself; a reader's notice before it is a warning, not the message.
CALC_FAILURES = [
    ({"max_radius": 0.5}, ["--max-radius", "0.5"]),
    ({"max_radius": 0.5, "view": "anion"}, ["--max-radius", "0.5", "--view", "anion"]),
    ({"max_radius": 0.5, "threshold_mode": "bond-type"}, ["--max-radius", "0.5", "--threshold-mode", "bond-type"]),
    ({"max_radius": 0.5, "threshold_mode": "polyhedron"}, ["--max-radius", "0.5", "--threshold-mode", "polyhedron"]),
]


@pytest.mark.parametrize("kwargs,args", CALC_FAILURES, ids=[str(k) for k, _ in CALC_FAILURES])
def test_failing_calculation_raises_the_message_of_its_step(kwargs, args, tmp_path):
    path = next(p for p in EXAMPLES if p.stem == "rutile")
    expected = cli_failure(tmp_path, path, *args)
    # Without its operator loop the file is read from its space-group symbol, with a notice.
    text = path.read_text(encoding="utf-8")
    noticed = quarzel.read(re.sub(r"loop_\n_space_group_symop_id\n.*?\n\n", "", text, flags=re.S), name="rutile")
    assert noticed.warnings and expected not in noticed.warnings
    for structure in (quarzel.read(path), noticed):
        with pytest.raises(quarzel.CalculationError) as e:
            quarzel.calculate(structure, **kwargs)
        assert str(e.value) == expected


@pytest.mark.parametrize("view", ["cation", "anion"])
def test_shape_table_is_the_cli_shape_table_and_follows_the_document(view, tmp_path):
    # Every example in one --shapes run of quarzel-cli against the shape tables of the module.
    table = cli_shapes(tmp_path, "--view", view, *EXAMPLES)
    records = []
    for example in EXAMPLES:
        r = quarzel.calculate(quarzel.read(example), view=view)
        doc = r.to_dict()
        own = r.shape_records()
        # One record per centre with a "shape" object, in the document's order, and the same
        # shape values as that object.
        shaped = [(kind, c) for kind in ("cation", "anion") for c in doc[kind + "_polyhedra"] if "shape" in c]
        assert [(x["kind"], x["index"]) for x in own] == [(k, c["index"]) for k, c in shaped]
        for x, (kind, c) in zip(own, shaped):
            shape = c["shape"]
            assert x["centre"] == c["label"] and x["structure"] == doc["title"]
            assert x["econ"] == c["econ"] and x["distortion_baur_all"] == c["distortion_baur"]
            for key in ("best", "best_measure", "next", "next_measure", "measures", "index_shape",
                        "quadratic_elongation", "angle_variance", "off_centring", "distortion_baur"):
                assert x[key] == shape[key], key
            # The polyhedron's vertices: the ligands of bond weight above 0.001.
            assert x["cn"] == sum(1 for l in c["ligands"] if l["weight"] > 0.001)
            assert len(shape["measures"]) == 0 or x["best"] in shape["measures"]
        frame = r.shapes_table()
        assert list(frame.columns) == quarzel.SHAPE_COLUMNS
        assert frame["centre"].tolist() == [x["centre"] for x in own]
        records += own
    assert table[0] == ["Structure", "Kind", "Centre", "CN", "Best shape", "S(best)", "Next shape", "S(next)",
                        "<lambda>", "sigma^2 (deg^2)", "Index shape", "Delta (Baur)", "Delta (Baur) of all ligands",
                        "ECoN", "Off-centring (A)"]
    assert [k for k, _ in SHAPE_CSV] == [c for c in quarzel.SHAPE_COLUMNS if c not in ("index", "measures")]
    assert_shape_rows_match_csv(records, table)


def test_shapes_of_known_polyhedra_in_the_site_table():
    # Rutile: TiO6 octahedra; alpha quartz: SiO4 tetrahedra; halite: NaCl6 octahedra.
    expected = {"rutile": ("Ti", "OC-6"), "alpha_quartz": ("Si", "T-4"), "halite": ("Na", "OC-6")}
    for stem, (element, code) in expected.items():
        example = next(p for p in EXAMPLES if p.stem == stem)
        r = quarzel.calculate(quarzel.read(example))
        table = r.sites_table()
        rows = table[table["species"].str.contains(element)]
        assert len(rows) > 0
        assert set(rows["best"]) == {code}
        assert (rows["best_measure"] < 5).all() and (rows["next_measure"] > rows["best_measure"]).all()
        assert r.arrays()["best_measure"].tolist() == table["best_measure"].tolist()
        if stem == "halite":
            # The regular octahedron of the cubic cell: measure, elongation, variance and
            # off-centring are those of the ideal shape.
            assert rows["best_measure"].iloc[0] == pytest.approx(0, abs=1e-9)
            assert rows["quadratic_elongation"].iloc[0] == pytest.approx(1, abs=1e-12)
            assert rows["angle_variance"].iloc[0] == pytest.approx(0, abs=1e-9)
            assert rows["off_centring"].iloc[0] == pytest.approx(0, abs=1e-9)


def test_shape_of_points_and_the_reference_shapes():
    shapes = quarzel.reference_shapes()
    assert {"OC-6", "TPR-6", "T-4", "SP-4", "CU-8", "SAPR-8", "COC-7", "TDD-8", "MFF-9", "CO-12", "IC-12"} <= set(shapes)
    name, octahedron = shapes["OC-6"]
    assert name == "octahedron" and len(octahedron) == 6
    # The ideal trigonal prism is 16.737 from the octahedron (Alvarez et al., Coord. Chem. Rev.
    # 249 (2005) 1693), moved and scaled anywhere.
    prism = [(2 + 1.7 * x, -1 + 1.7 * y, 0.5 + 1.7 * z) for x, y, z in shapes["TPR-6"][1]]
    got = quarzel.shape_of(prism, centre=(2, -1, 0.5))
    assert got["best"] == "TPR-6" and got["best_measure"] == pytest.approx(0, abs=1e-6)
    assert got["next"] == "OC-6" and got["next_measure"] == pytest.approx(16.737, abs=5e-4)
    assert set(got["measures"]) == {"HP-6", "PPY-6", "OC-6", "TPR-6"}
    assert got["index_shape"] == "OC-6" and got["off_centring"] == pytest.approx(0, abs=1e-9)
    # Too few ligands: no shape, only the off-centring.
    one = quarzel.shape_of([(1, 0, 0)])
    assert one["best"] is None and one["measures"] == {} and one["off_centring"] == pytest.approx(1)
    with pytest.raises(ValueError, match="three coordinates"):
        quarzel.shape_of([(1, 0), (0, 1)])
