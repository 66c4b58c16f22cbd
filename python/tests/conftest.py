"""Shared helpers of the Python tests: the examples, the built quarzel-cli and running it."""

import csv
import io
import json
import os
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("QUARZEL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLES = sorted((SOURCE_DIR / "examples").glob("*.cif"))
CLI = os.environ.get("QUARZEL_CLI", "")


def run_cli(*args, cwd=None):
    if not CLI or not os.path.exists(CLI):
        pytest.skip("quarzel-cli not built (QUARZEL_CLI)")
    return subprocess.run([CLI, *map(str, args)], cwd=cwd, capture_output=True, text=True)


def cli_json(path, tmp_path, *args):
    """The document of quarzel-cli --json --shapes (the shapes are always in a Python result)."""
    out = tmp_path / "doc.json"
    r = run_cli("-q", "--json", out, "--shapes", tmp_path / "shapes.csv", *args, path, cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    return json.loads(out.read_text(encoding="utf-8"))


# Columns of quarzel-cli --shapes: the key of each in quarzel.SHAPE_COLUMNS and its decimals.
SHAPE_CSV = [("structure", None), ("kind", None), ("centre", None), ("cn", 0), ("best", None),
             ("best_measure", 3), ("next", None), ("next_measure", 3), ("quadratic_elongation", 4),
             ("angle_variance", 2), ("index_shape", None), ("distortion_baur", 4),
             ("distortion_baur_all", 4), ("econ", 3), ("off_centring", 4)]


def cli_shapes(tmp_path, *args):
    """The rows of quarzel-cli --shapes (CSV with a byte-order mark, CR LF, "," as separator)."""
    out = tmp_path / "shapes.csv"
    r = run_cli("-q", "--shapes", out, *args, cwd=tmp_path)
    assert r.returncode in (0, 1), r.stderr
    text = out.read_bytes().decode("utf-8")
    assert text.startswith("\ufeff")
    return list(csv.reader(io.StringIO(text[1:], newline="")))


def assert_shape_rows_match_csv(records, table):
    """The shape records (quarzel.Result.shape_records() form) are the rows of the CSV table: the
    texts equal, the numbers equal to the decimals the table writes."""
    assert len(records) == len(table) - 1
    for rec, row in zip(records, table[1:]):
        assert len(row) == len(SHAPE_CSV)
        for (key, decimals), field in zip(SHAPE_CSV, row):
            value = rec[key]
            if decimals is None:
                assert (value if isinstance(value, str) else "") == field, (key, rec, row)
            elif value is None or value != value:  # None, or NaN in a DataFrame
                assert field == "", (key, rec, row)
            else:
                assert abs(value - float(field)) <= 0.5 * 10 ** -decimals + 1e-9, (key, rec, row)


@pytest.fixture(autouse=True)
def _isolated(tmp_path, monkeypatch):
    # Both sides look for bvsparm.cif in the current folder: give them the same empty one.
    monkeypatch.chdir(tmp_path)
