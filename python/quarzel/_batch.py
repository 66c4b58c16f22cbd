"""Calculating a batch of files in a child process, one file after the other.

The parent (``run_batch``) gives the child the command-line options and the paths; the child
answers with one JSON line per file: the ``--table`` row, the files written and the rows of the
shape table (``--shapes``) of its polyhedra. The parent waits
for each answer at most the per-file time-out; a child that hangs is killed, a child that dies is
reported, and a fresh child takes the rest of the batch. Nothing a file does can stop the run.
"""

from __future__ import annotations

import json
import os
import selectors
import signal
import subprocess
import sys
import time
from typing import Sequence

# First line of the child's answers: it has imported quarzel and parsed the options.
_READY = "ready"


def _child_main() -> int:
    from . import _quarzel
    args = json.loads(sys.argv[1])
    try:
        options = _quarzel.parse_options(args)
    except ValueError as e:
        print(json.dumps({"error": str(e)}), flush=True)
        return 2
    print(json.dumps(_READY), flush=True)
    for line in sys.stdin:
        job = json.loads(line)
        row, written, shapes = _quarzel.process_path(job["path"],
                                                     options_for(options, args, job.get("json"), _quarzel))
        print(json.dumps({"row": json.loads(row), "written": written, "shapes": json.loads(shapes)}),
              flush=True)
    return 0


def options_for(options, args, json_path, core):
    """The options, with --json FILE when the document of this file is to be written."""
    if not json_path:
        return options
    return core.parse_options(list(args) + ["--json", json_path])


def _failed(path: str, message: str) -> dict:
    from . import _quarzel
    row = json.loads(_quarzel.failed_row(path, message))
    row["shapes"] = []
    return row


def _package_parent() -> str:
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _start_child(args: Sequence[str]) -> subprocess.Popen:
    env = dict(os.environ)
    parent = _package_parent()
    env["PYTHONPATH"] = parent + (os.pathsep + env["PYTHONPATH"] if env.get("PYTHONPATH") else "")
    return subprocess.Popen([sys.executable, "-m", "quarzel._batch", json.dumps(list(args))],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env, text=True, bufsize=1, start_new_session=True)


def _read_line(child: subprocess.Popen, timeout: float | None) -> str | None:
    """The child's next line, or None when it has not come within the time-out or the child ended."""
    sel = selectors.DefaultSelector()
    sel.register(child.stdout, selectors.EVENT_READ)
    try:
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            if not sel.select(left):
                return None
            line = child.stdout.readline()
            return line if line else None
    finally:
        sel.close()


def _stop(child: subprocess.Popen) -> str:
    """Ends the child; returns how it ended, for the message of the file it was working on."""
    if child.poll() is None:
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()
        return ""
    code = child.returncode
    if code < 0:
        return f"The calculation ended abnormally (signal {-code})."
    return f"The calculation ended abnormally (exit status {code})."


def run_batch(paths: Sequence[str], args: Sequence[str], timeout: float | None,
              json_paths: Sequence[str | None] | None = None) -> list[dict]:
    """Rows of the files in order, each computed in a child process with the per-file time-out.
    Each row is the ``--table`` row with the key "shapes" added: the shape rows of the file
    (empty for a failed file)."""
    rows: list[dict] = []
    json_paths = list(json_paths) if json_paths is not None else [None] * len(paths)
    i = 0
    child = None
    try:
        while i < len(paths):
            if child is None:
                child = _start_child(args)
                first = _read_line(child, max(timeout or 0, 60.0))
                answer = json.loads(first) if first else None
                if answer != _READY:
                    message = answer["error"] if isinstance(answer, dict) else (
                        _stop(child) or "The calculation process did not start.")
                    _stop(child)
                    rows += [_failed(p, message) for p in paths[i:]]
                    return rows
            job = {"path": paths[i], "json": json_paths[i]}
            try:
                child.stdin.write(json.dumps(job) + "\n")
                child.stdin.flush()
                line = _read_line(child, timeout)
            except (BrokenPipeError, OSError):
                line = None
            if line is None:
                timed_out = child.poll() is None
                how = _stop(child)
                child = None
                if timed_out:
                    how = f"Time-out: the calculation took longer than {timeout:g} s."
                rows.append(_failed(paths[i], how))
            else:
                answer = json.loads(line)
                rows.append({**answer["row"], "shapes": answer["shapes"]})
            i += 1
    finally:
        if child is not None:
            try:
                child.stdin.close()
            except OSError:
                pass
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                _stop(child)
    return rows


if __name__ == "__main__":
    sys.exit(_child_main())
