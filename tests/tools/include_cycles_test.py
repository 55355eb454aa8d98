#!/usr/bin/env python3
"""tools/include-cycles on a two-folder tree: a listed cycle passes, an unlisted one fails, and
a listed cycle that is gone asks for its line to be removed."""
import os
import subprocess
import sys
import tempfile

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "include-cycles")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def run(root, allow):
    write(os.path.join(root, "allow"), allow)
    return subprocess.run([sys.executable, script, "--root", root, "--allow", os.path.join(root, "allow")],
                          capture_output=True, text=True)


failures = []
with tempfile.TemporaryDirectory() as root:
    write(os.path.join(root, "src/a/A.h"), '#include "src/b/B.h"\n')
    write(os.path.join(root, "src/b/B.h"), '#include "src/a/A.h"\n#include "src/c/C.h"\n')
    write(os.path.join(root, "src/c/C.h"), '#include <vector>\n')
    cases = [
        ("listed", "# why\nsrc/b src/a\n", 0, "all on the allow-list"),
        ("unlisted", "", 1, "a new folder cycle (break it; the allow-list only shrinks): src/a src/b"),
        ("gone", "src/a src/b\nsrc/b src/c\n", 1, "this cycle is gone, remove its line from allow: src/b src/c"),
    ]
    for name, allow, code, text in cases:
        r = run(root, allow)
        if r.returncode != code or text not in r.stdout + r.stderr:
            failures.append(f"{name}: exit {r.returncode}, output {r.stdout + r.stderr!r}")
    # Removing the include back from b to a ends the cycle.
    write(os.path.join(root, "src/b/B.h"), '#include "src/c/C.h"\n')
    r = run(root, "")
    if r.returncode != 0:
        failures.append(f"no cycle: exit {r.returncode}, output {r.stdout + r.stderr!r}")

for f in failures:
    print("include-cycles test: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
