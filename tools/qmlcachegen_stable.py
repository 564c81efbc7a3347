#!/usr/bin/python3
"""The QML compiler, with output that does not depend on where or when it runs.

usage: qmlcachegen_stable.py <qmlcachegen> <its arguments>

Qt 6.4's QML compiler declares the local variables of each function it compiles to C++ in the
order of a hash of pointers: the same file compiled twice, or in another folder, gives a
different order, so different machine code and libraries that differ from build to build. The
order does not matter to the function (plain declarations, no initialisers), so each run of
declarations at a function's start is put in register order (r<register>_<version>) here,
after the compiler wrote the file and before anything compiles it.
"""
import os
import re
import subprocess
import sys

DECLARATION = re.compile(r"^[^=;(){}/]+[ *&]r(\d+)_(\d+);$")


def stable(lines):
    out = []
    i = 0
    while i < len(lines):
        out.append(lines[i])
        i += 1
        if not lines[i - 1].startswith("Q_UNUSED("):
            continue
        run = []
        while i < len(lines):
            match = DECLARATION.match(lines[i])
            if not match:
                break
            run.append(((int(match.group(1)), int(match.group(2))), lines[i]))
            i += 1
        out.extend(line for _, line in sorted(run))
    return out


def main():
    compiler, arguments = sys.argv[1], sys.argv[2:]
    status = subprocess.call([compiler] + arguments)
    if status != 0 or "-o" not in arguments:
        return status
    output = arguments[arguments.index("-o") + 1]
    if not os.path.exists(output):
        return status
    with open(output, encoding="utf-8", newline="") as file:
        lines = file.read().split("\n")
    fixed = stable(lines)
    if fixed != lines:
        with open(output, "w", encoding="utf-8", newline="") as file:
            file.write("\n".join(fixed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
