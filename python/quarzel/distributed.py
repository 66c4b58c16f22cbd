"""Calculating many files on a Dask ``distributed`` cluster.

    from quarzel.distributed import run
    rows = run(["cifs/"], client=client, max_radius=3.5, out="json/", timeout=300)

Files are sent to the workers in batches; on a worker each batch runs in a child process, one
file after the other, so that a file that crashes or hangs is reported as a failed row (with its
message, or the time-out) and the run goes on. The rows are those of ``quarzel-cli --table``,
each with the shape rows of its polyhedra under "shapes" (``shapes_to_frame`` makes the table of
``quarzel-cli --shapes`` of them).
"""

from __future__ import annotations

import json
import math
import os
from typing import Any, Iterable, Sequence

from . import SHAPE_COLUMNS, _options, _quarzel, settings_arguments
from ._batch import run_batch

__all__ = ["run", "rows_to_frame", "shapes_to_frame", "COLUMNS"]

# Keys of each row, in the order of quarzel-cli's --table JSON Lines.
COLUMNS = ["file", "status", "message", "formula", "sites", "iterations", "mapd_cations",
           "mapd_anions", "mapd_bvs_cations", "mapd_bvs_anions", "gii", "charge_error", "bv_source",
           "oxidation_states"]


def _failed_row(path: str, message: str) -> dict:
    return {**json.loads(_quarzel.failed_row(path, message)), "shapes": []}


def _batches(n: int, size: int) -> list[range]:
    return [range(i, min(n, i + size)) for i in range(0, n, size)]


def _local_client(workers: int):
    from distributed import Client, LocalCluster
    # Threads in this process (the work itself runs in child processes): no network listener,
    # no dashboard.
    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=False,
                           dashboard_address=None)
    return Client(cluster), cluster


def run(paths: Iterable[Any] | str, client: Any = None, *, view: str = "cation",
        out: Any = None, timeout: float | None = 600, batch_size: int | None = None,
        workers: int = 2, **settings: Any) -> list[dict]:
    """Calculates every file (folders are searched for *.cif files, as quarzel-cli does) on the
    client's workers and returns one row per file, in input order, as ``quarzel-cli --table``
    writes them (``status`` "ok" or "error" with its ``message``), and under the key "shapes" the
    file's rows of ``quarzel-cli --shapes`` (as ``Result.shape_records()``; empty for a failed
    file).

    client: a ``distributed.Client``; None starts a LocalCluster of ``workers`` threads for this
    run. out: a folder that receives the JSON document of every good file as TITLE.json (with
    the shapes, as ``Result.to_dict()``).
    timeout: seconds per file (None: no limit). Other keywords are the settings of
    ``quarzel.calculate``; they are checked before anything is sent.
    """
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    _options(view, settings)  # SettingsError before anything is sent
    args = settings_arguments(view, **settings)
    if timeout is not None and not (timeout > 0 and math.isfinite(timeout)):
        raise ValueError("timeout must be a positive number of seconds or None.")

    files = _quarzel.collect_input_files([os.fspath(p) for p in paths])
    rows: list[dict | None] = [None] * len(files)
    todo: list[int] = []
    json_paths: list[str | None] = [None] * len(files)
    titles: dict[str, str] = {}
    if out is not None:
        out = os.fspath(out)
        os.makedirs(out, exist_ok=True)
    for i, (path, error) in enumerate(files):
        if not error and out is not None:
            title = _quarzel.cif_title(path)
            if title in titles:
                error = f"Same name as {titles[title]}; its reports would replace those in {out}."
            else:
                titles[title] = path
                json_paths[i] = os.path.join(out, title + ".json")
        if error:
            rows[i] = _failed_row(path, error)
        else:
            todo.append(i)
    if not todo:
        return rows  # type: ignore[return-value]

    own = None
    if client is None:
        client, own = _local_client(max(1, workers))
    try:
        n_workers = max(1, len(client.scheduler_info().get("workers", {})) or workers)
        size = batch_size or max(1, min(64, math.ceil(len(todo) / (4 * n_workers))))
        batches = _batches(len(todo), size)
        futures = []
        for b in batches:
            idx = [todo[k] for k in b]
            futures.append(client.submit(run_batch, [files[i][0] for i in idx], args, timeout,
                                         [json_paths[i] for i in idx], pure=False))
        for b, fut in zip(batches, futures):
            idx = [todo[k] for k in b]
            try:
                got = fut.result()
            except Exception as e:  # a worker lost, or the task itself failed
                got = [_failed_row(files[i][0], f"Internal error: {e}") for i in idx]
            for i, row in zip(idx, got):
                rows[i] = row
    finally:
        if own is not None:
            client.close()
            own.close()
    return rows  # type: ignore[return-value]


def rows_to_frame(rows: Sequence[dict]):
    """The rows as a pandas DataFrame with the columns in table order (without the shapes)."""
    import pandas
    return pandas.DataFrame(list(rows), columns=COLUMNS)


def shapes_to_frame(rows: Sequence[dict]):
    """The shape rows of every file of the run, in input order, as a pandas DataFrame: the table
    of ``quarzel-cli --shapes`` with the columns ``quarzel.SHAPE_COLUMNS``."""
    import pandas
    return pandas.DataFrame([s for row in rows for s in row.get("shapes", ())], columns=SHAPE_COLUMNS)
