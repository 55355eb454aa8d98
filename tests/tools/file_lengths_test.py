#!/usr/bin/env python3
"""tools/file-lengths on a small tree: a file at the limit passes, one line more fails and is named."""
import os
import subprocess
import sys
import tempfile

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "file-lengths")

failures = []
with tempfile.TemporaryDirectory() as root:
    os.makedirs(os.path.join(root, "sub"))
    with open(os.path.join(root, "sub", "A.cpp"), "w") as f:
        f.write("x;\n" * 5)
    with open(os.path.join(root, "notes.txt"), "w") as f:
        f.write("x\n" * 50)  # not a source file
    cases = [(5, 0, "no file over 5 lines"), (4, 1, "A.cpp has 5 lines, over 4")]
    for limit, code, text in cases:
        r = subprocess.run([sys.executable, script, "--max", str(limit), root], capture_output=True, text=True)
        if r.returncode != code or text not in r.stdout + r.stderr:
            failures.append(f"--max {limit}: exit {r.returncode}, output {r.stdout + r.stderr!r}")

for f in failures:
    print("file-lengths test: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
