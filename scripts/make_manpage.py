#!/usr/bin/env python3
"""Writes fxhost's manual page from the tool's own help.

    make_manpage.py FXHOST MANUAL_TEXT OUT

Runs `FXHOST --help`, `FXHOST --version` and `FXHOST COMMAND --help` for
every command the top help lists, and writes a roff page (man(7) macros) to
OUT: NAME, SYNOPSIS, DESCRIPTION and OPTIONS from the top help, one COMMANDS
subsection per command, EXIT STATUS from the help's exit codes, then the
sections of MANUAL_TEXT, which hold what a help screen has no room for
(details, examples, files). The options are never written twice, so the page
and --help cannot disagree. A block of notes that an earlier command already
showed (the exit codes, the file types) is given once.

MANUAL_TEXT is plain text in a small markup: "# TITLE" starts a section,
"## Title" a subsection, a blank line ends a paragraph, ": TERM" starts a
paragraph tagged with TERM, "- " an item of a list, lines between ``` fences
are kept as they are, `text` is set in bold, and a line starting with % is
a comment.
"""
import re
import subprocess
import sys


def run(fxhost, *args):
    result = subprocess.run([fxhost, *args], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"make_manpage: {fxhost} {' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def escape(text):
    """Text as roff reads it: backslashes doubled, hyphens of options kept as
    minus signs, other than ASCII characters by their code, and no line taken
    for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)
    return re.sub(r"^([.'])", r"\\&\1", text, flags=re.M)


def inline(text):
    """Escaped text with `code` set in bold."""
    parts = text.split("`")
    out = []
    for i, part in enumerate(parts):
        out.append(("\\fB" + escape(part) + "\\fR") if i % 2 else escape(part))
    return "".join(out)


def blocks(help_text):
    """The help's blocks, split at blank lines."""
    result, current = [], []
    for line in help_text.rstrip("\n").split("\n"):
        if line.strip():
            current.append(line.rstrip())
        elif current:
            result.append(current)
            current = []
    if current:
        result.append(current)
    return result


def balanced(term):
    """Whether a term cut at the text's column closes what it opens: a term
    too long for the column ("--grey,--gray N:INT in [0 - 100]") fills its
    line and may have a blank where the column falls."""
    return all(term.count(a) == term.count(b) for a, b in ("[]", "{}", "()"))


def entries(lines, column=None):
    """Indented "TERM   text" lines with their deeper continuation lines, as
    (term, text) pairs. The text's column is the continuation lines' indent
    where the block has some (a term may then be followed by one blank
    only), else 'column' where given (the option lists' column), else the
    first run of two blanks; a term that fills its column has its text
    below it."""
    deeper = [len(line) - len(line.lstrip()) for line in lines if len(line) - len(line.lstrip()) > 2]
    if deeper:
        column = min(deeper)
    pairs = []
    for line in lines:
        indent = len(line) - len(line.lstrip())
        if indent == 2 or not pairs:
            if column is not None and len(line) > column and line[column - 1] == " " and balanced(line[:column]):
                term, text = line[:column], line[column:]
            else:
                term, _, text = line.strip().partition("  ")
            pairs.append([term.strip(), text.strip()])
        else:
            pairs[-1][1] = (pairs[-1][1] + " " + line.strip()).strip()
    return pairs


# Where the help's option lists start their texts.
OPTION_COLUMN = 30


def tagged(pairs):
    out = []
    for term, text in pairs:
        out += [".TP", "\\fB" + escape(term) + "\\fR", escape(text)]
    return out


def render_block(lines):
    """One block of help text: prose, then any indented "TERM  text" entries,
    then any prose after them (the note under the exit codes)."""
    def indented(line):
        return line.startswith(" ")

    first = next((i for i, line in enumerate(lines) if indented(line)), len(lines))
    last = next((i for i in range(first, len(lines)) if not indented(lines[i])), len(lines))
    out = []
    for prose in (lines[:first], None, lines[last:]):
        if prose is None:
            out.extend(tagged(entries(lines[first:last])))
        elif prose:
            out += [".PP", escape(" ".join(line.strip() for line in prose))]
    return out


def parse_help(text):
    """Splits one help screen into its description, usage line and blocks
    keyed by their heading where they have one."""
    parts = blocks(text)
    description, usage, rest = [], "", []
    for block in parts:
        if not usage and any(line.startswith("Usage:") for line in block):
            for line in block:
                if line.startswith("Usage:"):
                    usage = line[len("Usage:"):].strip()
                else:
                    description.append(line.strip())
        elif not usage:
            description.extend(line.strip() for line in block)
        else:
            rest.append(block)
    return " ".join(description), usage, rest


def heading(block):
    return block[0].rstrip(":") if block[0].endswith(":") and not block[0].startswith(" ") else None


def manual_sections(text):
    """The manual text's markup in roff."""
    out, paragraph, in_code = [], [], False

    def flush():
        if paragraph:
            first = paragraph[0]
            if first.startswith(": "):
                term = first[2:].strip()
                out.extend([".TP", inline(term) if "`" in term else "\\fB" + escape(term) + "\\fR"])
                body = paragraph[1:]
            elif first.startswith("- "):
                out.extend([".IP \\(bu 2"])
                body = [first[2:]] + paragraph[1:]
            else:
                out.append(".PP")
                body = paragraph
            out.append(inline(" ".join(line.strip() for line in body)))
            paragraph.clear()

    for line in text.split("\n"):
        if line.startswith("```"):
            flush()
            if in_code:
                out.extend([".fi", ".RE"])
            else:
                out.extend([".PP", ".RS 4", ".nf"])
            in_code = not in_code
        elif in_code:
            out.append(escape(line) if line else "")
        elif line.startswith("%"):
            continue
        elif line.startswith("## "):
            flush()
            out.append('.SS "' + escape(line[3:].strip()) + '"')
        elif line.startswith("# "):
            flush()
            out.append(".SH " + escape(line[2:].strip().upper()))
        elif not line.strip():
            flush()
        elif (line.startswith(": ") or line.startswith("- ")) and paragraph:
            flush()
            paragraph.append(line)
        else:
            paragraph.append(line)
    flush()
    if in_code:
        sys.exit("make_manpage: the manual text ends inside a ``` block")
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    fxhost, manual_path, out_path = sys.argv[1:]
    version_line = run(fxhost, "--version").strip()
    version = version_line.split()[-1]
    description, usage, top_blocks = parse_help(run(fxhost, "--help"))

    commands, top_options, exit_status, other = [], [], [], []
    for block in top_blocks:
        name = heading(block)
        if name == "Subcommands":
            commands = entries(block[1:], OPTION_COLUMN)
        elif name == "Options":
            top_options = entries(block[1:], OPTION_COLUMN)
        elif name == "Exit codes":
            exit_status = block
        else:
            other.append(block)

    summary = description.split(". ")[0].split(": ", 1)[-1].rstrip(".")
    page = [
        f'.TH FXHOST 1 "" "fxhost {escape(version)}" "User Commands"',
        ".SH NAME",
        f"fxhost \\- {escape(summary)}",
        ".SH SYNOPSIS",
    ]
    page += [".B fxhost", escape(usage.replace("fxhost", "", 1).strip()), ".br"]
    shown = {tuple(exit_status)}
    per_command = []
    for name, summary_text in commands:
        c_description, c_usage, c_blocks = parse_help(run(fxhost, name, "--help"))
        page += [".B fxhost " + escape(name), escape(c_usage.split(name, 1)[-1].strip()), ".br"]
        section = ['.SS "fxhost ' + escape(name) + '"', escape(c_description or summary_text)]
        section += [".PP", "Usage: \\fBfxhost " + escape(name) + "\\fR " + escape(c_usage.split(name, 1)[-1].strip())]
        for block in c_blocks:
            title = heading(block)
            if title in ("Options", "Positionals"):
                section += [".PP", "\\fI" + escape(title) + "\\fR"] + tagged(entries(block[1:], OPTION_COLUMN))
            elif tuple(block) not in shown:
                shown.add(tuple(block))
                section += render_block(block)
        per_command += section

    page += [".SH DESCRIPTION", escape(description)]
    for block in other:
        page += render_block(block)
    page += [".SH OPTIONS"] + tagged(top_options)
    page += [".SH COMMANDS"] + per_command
    if exit_status:
        page += [".SH EXIT STATUS"] + render_block(exit_status[1:])
    with open(manual_path, encoding="utf-8") as f:
        page += manual_sections(f.read())

    with open(out_path, "w", encoding="utf-8") as f:
        f.write('.\\" The manual page of fxhost, generated by scripts/make_manpage.py from\n')
        f.write('.\\" the tool\'s --help and scripts/fxhost_manual.txt; edit those instead.\n')
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
