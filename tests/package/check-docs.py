#!/usr/bin/env python3
"""Checks what README.md and docs/*.md say against the tree, where a machine can tell:

- every Debian package a script installs is named in docs/dependencies.md, and every package named
  there is installed by a script or marked "by hand";
- every page in docs/ starts with a heading and is linked from the README;
- no page states a count of tests, which goes stale with the next test (the docs give the
  `ctest -N` command instead);
- no page tells the story of its own making ("the second round", "before this work", "latest run",
  "in the same run", a commit hash): that is what the commit log is for; the manual page and the
  Windows readme included;
- every script in scripts/ answers --help with what it does and exits 0, without installing or
  building anything (apt-get, sudo, cmake and the like are fakes that fail the check if called).

Prints one line per finding; exit 1 if any."""
import importlib
import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
links = importlib.import_module("check-links")  # prose_lines() and run(), shared with the link check

# Scripts that install packages with scripts/setup.sh's install_packages or with apt-get.
INSTALLERS = ["scripts/setup.sh", "scripts/test", "scripts/package", "scripts/build-windows",
              "scripts/build-qt-mingw.sh", "scripts/test-debian13", "tests/package/check-package.sh", "data/icons/render.sh",
              "docs/make-screenshot.sh"]
PACKAGE = re.compile(r"^[a-z0-9][a-z0-9+.-]+$")
ARRAY = re.compile(r"^\s*[A-Z0-9_]*(?:PACKAGES|TOOLS)=\(([^)]*)\)", re.M)
INSTALL = re.compile(r"(?:install_packages|apt-get install -y(?: --no-install-recommends)?)\s+(.*)$", re.M)
TEST_COUNT = re.compile(r"\b(?:the|its|all|\d+ of) \d+ (?:unit |window |end-to-end |)(?:and window )?tests\b",
                        re.I)
HISTORY = re.compile(r"\b(?:(?:first|second|third|this|last|earlier) round|rounds of|before this work|"
                     r"merged tree|what once|once (?:wrote|froze|was|were|took|made)|no longer|"
                     r"earlier runs?|not since|before any of this|latest run|in the same run|"
                     r"(?:was|were) tried|how it was tried|was chosen over)\b", re.I)
# A commit hash: 7 to 40 hex digits with a digit and a letter among them, standing alone.
COMMIT = re.compile(r"(?<![\w.&-])(?=[0-9a-f]*[a-f])(?=[0-9a-f]*[0-9])[0-9a-f]{7,40}(?![\w-])")
# Commands that install or build; --help must reach none of them.
FORBIDDEN = ["apt-get", "apt", "sudo", "dpkg", "cmake", "ctest", "cpack", "ninja", "make", "tar", "Xvfb",
             "makensis", "wine"]
LINK = re.compile(r"\]\(([^)\s#]+)")


def uncommented(text):
    """Shell text without comments (a # at the start of a line or after a blank)."""
    return "\n".join(re.sub(r"(^|\s)#.*$", "", line) for line in text.splitlines())


def installed_packages(root):
    """{package: script} for every package a script installs."""
    found = {}
    for name in INSTALLERS:
        text = uncommented((root / name).read_text(encoding="utf-8"))
        words = [w for m in ARRAY.finditer(text) for w in m.group(1).split()]
        words += [w for m in INSTALL.finditer(text) for w in m.group(1).split()]
        for word in words:
            if PACKAGE.match(word):
                found.setdefault(word, name)
    return found


def listed_packages(page):
    """{package: row} for the packages in the first column of the tables of dependencies.md."""
    listed = {}
    for line in links.prose_lines(page):
        cells = line.split("|")
        if line.startswith("|") and len(cells) > 2:
            for name in re.findall(r"`([^`]+)`", cells[1]):
                listed[name] = line
    return listed


def findings(root):
    dependencies = root / "docs" / "dependencies.md"
    installed, listed = installed_packages(root), listed_packages(dependencies)
    for package, script in sorted(installed.items()):
        if package not in listed:
            yield f"{script} installs {package}, which docs/dependencies.md does not name"
    for package, row in sorted(listed.items()):
        if package not in installed and "by hand" not in row:
            yield f"docs/dependencies.md names {package}, which no script installs (nor says \"by hand\")"

    readme = root / "README.md"
    linked = {(root / target).resolve() for line in links.prose_lines(readme) for target in LINK.findall(line)}
    pages = sorted((root / "docs").glob("*.md"))
    for page in pages:
        first = next(iter(page.read_text(encoding="utf-8").splitlines()), "")
        if not first.startswith("# "):
            yield f"{page.relative_to(root)} does not start with a heading"
        if page.resolve() not in linked:
            yield f"{page.relative_to(root)} is not linked from README.md"

    for page in [readme, *pages, root / "data" / "qm-bbd.1", root / "docs" / "README-windows.txt"]:
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{page.relative_to(root)}:{number}"
            for match in TEST_COUNT.finditer(line):
                yield f"{where}: states a count of tests ({match.group(0)!r}); give the ctest -N command"
            for match in HISTORY.finditer(line):
                yield f"{where}: tells history ({match.group(0)!r}); the commit log keeps it"
            for match in COMMIT.finditer(line):
                yield f"{where}: names a commit ({match.group(0)!r}); the commit log keeps it"

    yield from help_findings(root)


def help_findings(root):
    """Runs every script in scripts/ with --help, with the commands that install or build replaced by
    fakes that write down their name and fail."""
    with tempfile.TemporaryDirectory() as fakes:
        called = pathlib.Path(fakes) / "called"
        for name in FORBIDDEN:
            fake = pathlib.Path(fakes) / name
            fake.write_text(f"#!/bin/sh\necho {name} >> '{called}'\nexit 1\n", encoding="utf-8")
            fake.chmod(0o755)
        env = dict(os.environ, PATH=f"{fakes}:{os.environ.get('PATH', '')}")
        for script in sorted(path for path in (root / "scripts").iterdir() if path.is_file()):
            called.unlink(missing_ok=True)
            where = script.relative_to(root)
            try:
                run = subprocess.run(["bash", str(script.resolve()), "--help"], env=env, cwd=fakes,
                                     capture_output=True, text=True, timeout=30, check=False)
            except subprocess.TimeoutExpired:
                yield f"{where} --help did not end within 30 s"
                continue
            if called.exists():
                yield f"{where} --help ran {', '.join(called.read_text().split())}"
            if run.returncode != 0:
                yield f"{where} --help exits {run.returncode}"
            if len(run.stdout.split()) < 5:
                yield f"{where} --help prints no description of the script"


if __name__ == "__main__":
    sys.exit(links.run(findings, "docs"))
