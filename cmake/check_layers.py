#!/usr/bin/env python3
"""The layer check: reads every #include of the tree's C++ sources and fails on one that
points up a layer or sideways, against the table in layers.txt beside this file.

Usage: check_layers.py [<source root> [<layer table>]]
Prints one line per fault ("file:line: includes X (folder A may not use B)") and exits 1
when there is any; exits 0 on a clean tree.
"""

import os
import re
import subprocess
import sys

SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')


class Table:
    def __init__(self, path):
        self.rows = {}  # folder (may end in /*) -> set of folders it stands on directly
        self.test_only = set()
        self.errors = []
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                head, sep, deps = line.partition(":")
                if not sep:
                    self.errors.append(f"{path}:{n}: a row needs a colon: {line}")
                    continue
                head = head.strip()
                if head.endswith("[tests]"):
                    head = head[: -len("[tests]")].strip()
                    self.test_only.add(head)
                if head in self.rows:
                    self.errors.append(f"{path}:{n}: {head} has two rows")
                self.rows[head] = set(deps.split())
        for row, deps in self.rows.items():
            for d in deps:
                if d not in self.rows:
                    self.errors.append(f"{path}: {row} stands on {d}, which has no row")
        self.closure = {row: self._close(row) for row in self.rows}

    def _close(self, row):
        seen, todo = set(), list(self.rows[row])
        while todo:
            d = todo.pop()
            if d not in seen and d in self.rows:
                seen.add(d)
                todo.extend(self.rows[d])
        return seen

    def folder_of(self, path):
        """The table row of a file and the concrete folder it stands for (programs/* rows
        stand for programs/<name>), or (None, None)."""
        best = (None, None)
        for row in self.rows:
            if row.endswith("/*"):
                base = row[:-1]
                if path.startswith(base) and "/" in path[len(base) :]:
                    concrete = base + path[len(base) :].split("/", 1)[0]
                    if best[1] is None or len(concrete) > len(best[1]):
                        best = (row, concrete)
            elif path.startswith(row + "/") and (best[1] is None or len(row) > len(best[1])):
                best = (row, row)
        return best

    def allowed(self, from_row, is_test, to_row):
        if to_row in self.closure[from_row]:
            return True
        if is_test and to_row in self.test_only:
            # Test support that stands on nothing above the including folder.
            below = self.closure[from_row] | {from_row} | self.test_only
            return self.closure[to_row] <= below
        return False


def source_files(root):
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            check=True,
            capture_output=True,
            text=True,
        ).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        out = []
        for d, dirs, files in os.walk(root):
            dirs[:] = [x for x in dirs if not x.startswith(".") and x != "build"]
            out += [os.path.relpath(os.path.join(d, f), root) for f in files]
    return sorted(f for f in out if f.endswith(SOURCE_EXT) and os.path.isfile(os.path.join(root, f)))


def is_test_code(table, row, path):
    rel = path.split("/")
    return "tests" in rel or row in table.test_only


def check(root, table_path):
    table = Table(table_path)
    faults = list(table.errors)
    files = source_files(root)
    present = set(files)
    for path in files:
        row, folder = table.folder_of(path)
        if row is None:
            faults.append(f"{path}: its folder has no row in {os.path.basename(table_path)}")
            continue
        test = is_test_code(table, row, path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(2)
                # A name next to the including file, else one from the root of the tree.
                near = os.path.normpath(os.path.join(os.path.dirname(path), name))
                if m.group(1) == '"' and near in present:
                    target = near
                elif os.path.normpath(name) in present:
                    target = os.path.normpath(name)
                else:
                    continue  # a system or outside header
                to_row, to_folder = table.folder_of(target)
                if to_row is None:
                    faults.append(f"{path}:{n}: includes {name}, whose folder has no row")
                    continue
                if to_folder == folder:
                    continue
                if to_row == row or not table.allowed(row, test, to_row):
                    faults.append(f"{path}:{n}: includes {name} ({folder} may not use {to_folder})")
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.dirname(here)
    table = argv[2] if len(argv) > 2 else os.path.join(here, "layers.txt")
    faults = check(root, table)
    for f in faults:
        print(f)
    if faults:
        print(f"layer check: {len(faults)} include(s) against {table}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
