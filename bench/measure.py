#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one command and prints "wall_s cpu_s peak_kb" of it: wall time, user plus system CPU
time and peak resident memory, to the microsecond (the resolution /usr/bin/time lacks for
commands of tens of milliseconds). Standard output goes to /dev/null or to --out FILE;
standard error to --err FILE (or /dev/null). Exits with the command's status.

    measure.py [--out FILE] [--err FILE] -- COMMAND [ARG...]
"""
import os
import sys
import time


def main(argv):
    out, err = os.devnull, os.devnull
    while argv and argv[0] != "--":
        if argv[0] in ("--out", "--err") and len(argv) > 1:
            if argv[0] == "--out":
                out = argv[1]
            else:
                err = argv[1]
            argv = argv[2:]
        else:
            sys.exit("uso: measure.py [--out FICHERO] [--err FICHERO] -- ORDEN [ARG...]")
    command = argv[1:]
    if not command:
        sys.exit("uso: measure.py [--out FICHERO] [--err FICHERO] -- ORDEN [ARG...]")
    with open(out, "wb") as stdout, open(err, "wb") as stderr:
        actions = [
            (os.POSIX_SPAWN_DUP2, stdout.fileno(), 1),
            (os.POSIX_SPAWN_DUP2, stderr.fileno(), 2),
        ]
        start = time.perf_counter()
        pid = os.posix_spawnp(command[0], command, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    print(f"{wall:.6f} {usage.ru_utime + usage.ru_stime:.6f} {usage.ru_maxrss}")
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
