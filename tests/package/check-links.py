#!/usr/bin/env python3
"""Checks that every relative link in README.md and docs/*.md names a file that exists and, where it
names a heading (#anchor), a heading of that file. Prints one line per broken link; exit 1 if any."""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^(```|~~~)")


def anchor(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def prose_lines(path):
    """The lines of a Markdown file outside fenced code blocks."""
    inside = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if FENCE.match(line):
            inside = not inside
        elif not inside:
            yield line


def anchors(path):
    return {anchor(line.lstrip("#")) for line in prose_lines(path) if line.startswith("#")}


def broken_links(root):
    for page in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        for line in prose_lines(page):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                name, _, fragment = target.partition("#")
                linked = (page.parent / name).resolve() if name else page
                where = f"{page.relative_to(root)}: {target}"
                if not linked.is_file():
                    yield f"{where}: no such file"
                elif fragment and linked.suffix == ".md" and fragment not in anchors(linked):
                    yield f"{where}: no such heading"


def run(findings, label):
    """Runs findings(root) on the tree named by the first argument (default: this checkout); prints each
    finding after label; returns the exit status."""
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    found = list(findings(root))
    for line in found:
        print(f"{label}: {line}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(run(broken_links, "broken link"))
