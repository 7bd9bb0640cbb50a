"""Starts Debian's Orca as its own launcher does, with two changes for a test:

- the debug file is written line by line, so what Orca said is in it when a test reads it;
- no other Orca of this user is refused or killed: each test's Orca lives in a D-Bus session of its own,
  and two test runs may go on at once.

Usage: run_orca.py ORCA-ARGUMENTS..."""

import builtins
import importlib.machinery
import importlib.util
import sys

LAUNCHER = "/usr/bin/orca"


def line_buffered_open(path, mode="r", *args, **kwargs):
    return builtins.open(path, mode, 1, *args, **kwargs)


def main():
    loader = importlib.machinery.SourceFileLoader("orca_launcher", LAUNCHER)
    launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_launcher", loader))
    loader.exec_module(launcher)
    launcher.open = line_buffered_open  # the launcher opens the debug file with the built-in open
    launcher.otherOrcas = lambda: []
    sys.argv[0] = LAUNCHER
    return launcher.main()


if __name__ == "__main__":
    sys.exit(main())
