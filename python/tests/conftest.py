"""Shared helpers of the Python tests: the examples, the built quarzel-cli and running it."""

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
    out = tmp_path / "doc.json"
    r = run_cli("-q", "--json", out, *args, path, cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    return json.loads(out.read_text(encoding="utf-8"))


@pytest.fixture(autouse=True)
def _isolated(tmp_path, monkeypatch):
    # Both sides look for bvsparm.cif in the current folder: give them the same empty one.
    monkeypatch.chdir(tmp_path)
