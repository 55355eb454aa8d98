#!/usr/bin/env python3
"""tools/file-lengths on a small tree: a file at the limit passes, one line more fails and is named,
whatever its kind; a binary file is passed over."""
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
    with open(os.path.join(root, "page.js"), "w") as f:
        f.write("x;\n" * 6)
    with open(os.path.join(root, "icon.png"), "wb") as f:
        f.write(b"\0\n" * 50)
    cases = [(6, 0, "no file over 6 lines"), (5, 1, "page.js has 6 lines, over 5"), (4, 1, "A.cpp has 5 lines, over 4")]
    for limit, code, text in cases:
        r = subprocess.run([sys.executable, script, "--max", str(limit), root], capture_output=True, text=True)
        if r.returncode != code or text not in r.stdout + r.stderr:
            failures.append(f"--max {limit}: exit {r.returncode}, output {r.stdout + r.stderr!r}")

for f in failures:
    print("file-lengths test: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
