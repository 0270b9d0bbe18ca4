#!/usr/bin/env python3
"""Checks that fxhost's manual page is built and reads.

    check_manpage.py FXHOST PAGE

Formats PAGE as a reader would (`man -l`, or `groff -man -Tutf8` where man
is missing), with troff's warnings on, and fails on any warning, on a
missing section, and on any option of any command that the page does not
list under that command: the commands and their options are read from
FXHOST's own --help, so a page that fell behind the help fails.
"""
import os
import re
import shutil
import subprocess
import sys

SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "EXIT STATUS", "FILES", "EXAMPLES")


def help_of(fxhost, *command):
    return subprocess.run([fxhost, *command, "--help"], capture_output=True, text=True, check=True).stdout


def long_options(help_text):
    return sorted(set(re.findall(r"^\s+(?:-\w,)?(--[\w-]+)", help_text, flags=re.M)))


def commands(help_text):
    listing = help_text.split("Subcommands:", 1)[-1].split("\n\n", 1)[0]
    return re.findall(r"^  (\w+)\s", listing, flags=re.M)


def render(page):
    env = dict(os.environ, MANWIDTH="100", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    problems = []
    if shutil.which("groff"):
        warnings = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page], capture_output=True, text=True)
        problems += [f"troff: {line}" for line in warnings.stderr.splitlines() if line.strip()]
    if shutil.which("man"):
        result = subprocess.run(["man", "-l", page], capture_output=True, text=True, env=env)
    elif shutil.which("groff"):
        result = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=100n", page], capture_output=True,
                                text=True)
    else:
        sys.exit("check_manpage: neither man nor groff is installed (scripts/setup.sh installs them)")
    if result.returncode != 0 or not result.stdout.strip():
        problems.append(f"the page does not format: {result.stderr.strip()}")
    # Overstruck bold and underline to plain text; words hyphenated at line
    # ends joined again.
    text = re.sub(r".\x08", "", result.stdout)
    text = re.sub(r"[\u2010-]\n\s*", "-", text)
    return text, problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    fxhost, page = sys.argv[1:]
    if not os.path.isfile(page):
        sys.exit(f"check_manpage: {page} was not built")
    text, problems = render(page)
    lines = text.splitlines()
    for section in SECTIONS:
        if section not in lines:
            problems.append(f"no section {section}")

    top = help_of(fxhost)
    names = commands(top)
    if not names:
        problems.append("fxhost --help lists no commands")
    # Each command's part runs from its heading to the next command's.
    starts = {}
    for name in names:
        heading = f"   fxhost {name}"
        starts[name] = next((i for i, line in enumerate(lines) if line.rstrip() == heading), None)
        if starts[name] is None:
            problems.append(f"no part for fxhost {name}")
    ends = sorted(i for i in starts.values() if i is not None) + [len(lines)]
    for name in names:
        if starts[name] is None:
            continue
        end = min(e for e in ends if e > starts[name])
        part = "\n".join(lines[starts[name]:end])
        for option in long_options(help_of(fxhost, name)):
            if not re.search(r"^\s+(?:-\w,)?" + re.escape(option) + r"\b", part, flags=re.M):
                problems.append(f"fxhost {name}: {option} is not listed")

    for p in problems:
        print(f"check_manpage: {p}", file=sys.stderr)
    if problems:
        return 1
    print(f"check_manpage: {page} reads; {len(names)} commands with every option of their --help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
