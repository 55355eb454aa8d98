#!/usr/bin/env python3
"""tools/function-lengths on a small file: a function at the limit passes and one line more
fails; members defined in their class count, braces in strings and comments do not, and a
namespace or class is not a function."""
import os
import subprocess
import sys
import tempfile

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "function-lengths")


def body(lines):
    return "".join("  x();\n" for _ in range(lines - 2))  # plus the lines of its two braces


source = (
    "namespace n {\n"
    "struct S {\n"
    "  int Member() const {\n" + body(6) + "  }\n"
    "};\n"
    "void Free(int a) {\n" + body(5) + "}\n"
    'const char* kText = "{ { {";  // } } }\n'
    "/* void Fake() {\n" + body(9) + "} */\n"
    'std::string Raw() { return R"x(})x"; }\n'
    "}  // namespace n\n"
)

failures = []
with tempfile.TemporaryDirectory() as root:
    with open(os.path.join(root, "A.cpp"), "w") as f:
        f.write(source)
    cases = [
        (6, 0, "no function over 6 lines"),
        (5, 1, "A.cpp:3 has 6 lines, over 5: int Member() const"),
        (4, 1, "A.cpp:10 has 5 lines, over 4: void Free(int a)"),
    ]
    for limit, code, text in cases:
        r = subprocess.run([sys.executable, script, "--max", str(limit), root], capture_output=True, text=True)
        if r.returncode != code or text not in r.stdout + r.stderr:
            failures.append(f"--max {limit}: exit {r.returncode}, output {r.stdout + r.stderr!r}")

for f in failures:
    print("function-lengths test: " + f, file=sys.stderr)
sys.exit(1 if failures else 0)
