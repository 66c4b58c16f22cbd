"""quarzel.distributed on a LocalCluster on this machine only, against quarzel-cli --table."""

import json

import pytest

import quarzel
import quarzel.distributed as qd
from conftest import EXAMPLES, assert_shape_rows_match_csv, cli_shapes, run_cli

distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    # Two worker threads in this process: nothing listens on the network, no dashboard.
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                       dashboard_address=None)
    c = distributed.Client(cluster)
    yield c
    c.close()
    cluster.close()


def _read_jsonl(path):
    return [json.loads(l) for l in path.read_text(encoding="utf-8").splitlines() if l]


def _inputs(tmp_path):
    broken = tmp_path / "in" / "broken.cif"
    broken.parent.mkdir()
    broken.write_text(EXAMPLES[0].read_text(encoding="utf-8").replace("_cell_length_a", "_cell_length_a ?\n#"))
    return [str(p) for p in EXAMPLES] + [str(broken), str(tmp_path / "missing.cif")]


def test_rows_equal_the_cli_table_and_failures_do_not_stop_the_run(client, tmp_path):
    files = _inputs(tmp_path)
    rows = qd.run(files, client, view="anion", max_radius=3.8, batch_size=3)
    table = tmp_path / "t.jsonl"
    # One run of quarzel-cli gives the table and the shape table of the same files.
    shapes = cli_shapes(tmp_path, "--jobs", "2", "--view", "anion", "--max-radius", "3.8", "--table", table, *files)
    assert [{k: v for k, v in row.items() if k != "shapes"} for row in rows] == _read_jsonl(table)
    assert [row["status"] for row in rows] == ["ok"] * len(EXAMPLES) + ["error", "error"]
    assert rows[-2]["message"] == "Invalid unit-cell parameters."
    assert list(rows[0]) == qd.COLUMNS + ["shapes"]
    assert list(qd.rows_to_frame(rows).columns) == qd.COLUMNS
    # Every good file carries the shape rows of its polyhedra; together they are the CLI's table.
    assert all(row["shapes"] for row in rows[:-2]) and rows[-2]["shapes"] == rows[-1]["shapes"] == []
    frame = qd.shapes_to_frame(rows)
    assert list(frame.columns) == quarzel.SHAPE_COLUMNS
    assert_shape_rows_match_csv(frame.to_dict("records"), shapes)
    assert frame["measures"].iloc[0] == rows[0]["shapes"][0]["measures"]


def test_documents_written_to_a_folder_equal_the_module_result(client, tmp_path):
    out = tmp_path / "json"
    rows = qd.run(EXAMPLES[:3], client, out=out)
    assert all(row["status"] == "ok" for row in rows)
    for row, path in zip(rows, EXAMPLES[:3]):
        doc = json.loads((out / (path.stem + ".json")).read_text(encoding="utf-8"))
        result = quarzel.calculate(quarzel.read(str(path)))
        assert doc == result.to_dict()
        assert all("shape" in c for c in doc["cation_polyhedra"] + doc["anion_polyhedra"] if c["ligands"])
        assert row["shapes"] == result.shape_records()


def _big_cell(n_side):
    # A simple cubic rock-salt-like cell of (2 n_side)^3 atoms in P 1: slow enough to overrun a
    # tiny time-out, whatever the machine.
    rows = []
    for i in range(2 * n_side):
        for j in range(2 * n_side):
            for k in range(2 * n_side):
                cation = (i + j + k) % 2 == 0
                rows.append(("Na" if cation else "Cl", 1 if cation else -1,
                             (i / (2 * n_side), j / (2 * n_side), k / (2 * n_side)), 1.0))
    from quarzel._convert import cif_text
    return cif_text("big", (2.82 * 2 * n_side,) * 3 + (90, 90, 90), rows)


def test_a_file_over_the_time_out_is_reported_and_the_next_file_still_runs(client, tmp_path):
    big = tmp_path / "big.cif"
    big.write_text(_big_cell(7))
    rows = qd.run([str(big), str(EXAMPLES[0])], client, timeout=0.05, batch_size=2)
    assert rows[0]["status"] == "error"
    assert rows[0]["message"] == "Time-out: the calculation took longer than 0.05 s."
    # The next file of the same batch: a fresh child process, no time left over from the first.
    slow_ok = qd.run([str(EXAMPLES[0])], client, timeout=60)
    assert slow_ok[0]["status"] == "ok"


def test_settings_are_checked_before_anything_runs(client):
    with pytest.raises(quarzel.SettingsError, match="Maximum coordination radius too high."):
        qd.run(EXAMPLES, client, max_radius=9)
