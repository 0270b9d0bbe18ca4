#!/usr/bin/env python3
"""Checks that the products show the version the project states once.

    check_version.py VERSION [--fxhost FXHOST] [--module MODULE] [--manpage PAGE]

VERSION is project(VERSION) of the top CMakeLists.txt (three numbers). Each
product given must show it: `FXHOST --version` prints "fxhost VERSION"; the
module's version block (in threshold.dll, or in the resource data embedded in
libthreshold.so) has file and product versions VERSION.0, as numbers and as
texts; the manual page's title line names "fxhost VERSION". Prints each
product's version; fails naming every one that differs.
"""
import argparse
import re
import struct
import subprocess
import sys

FIXED_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def fxhost_version(path):
    out = subprocess.run([path, "--version"], capture_output=True, text=True, check=True).stdout.strip()
    match = re.fullmatch(r"fxhost (\S+)", out)
    return match.group(1) if match else f"unreadable ({out!r})"


def version_block(path):
    """The fixed file and product versions and the FileVersion and
    ProductVersion texts of the first version block in a binary."""
    data = open(path, "rb").read()
    at = data.find(FIXED_INFO_SIGNATURE)
    if at < 0:
        return {"version block": "missing"}
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)

    def numbers(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    found = {"FILEVERSION": numbers(file_ms, file_ls), "PRODUCTVERSION": numbers(product_ms, product_ls)}
    for key in ("FileVersion", "ProductVersion"):
        name = (key + "\0").encode("utf-16-le")
        where = data.find(name, at)
        if where < 0:
            found[key] = "missing"
            continue
        # The value follows the key's terminator after padding to 32 bits
        # from the block's start; skip the padding's zero characters.
        text = data[where + len(name):where + len(name) + 128]
        chars = text.decode("utf-16-le", errors="replace").lstrip("\0")
        found[key] = chars.split("\0", 1)[0]
    return found


def manpage_version(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(".TH "):
                match = re.search(r'"fxhost ([^"]+)"', line)
                return match.group(1).replace("\\-", "-") if match else "not in the title line"
    return "no title line"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("version")
    parser.add_argument("--fxhost")
    parser.add_argument("--module")
    parser.add_argument("--manpage")
    args = parser.parse_args()
    if not re.fullmatch(r"\d+\.\d+\.\d+", args.version):
        sys.exit(f"check_version: expected three numbers, got {args.version!r}")
    wanted_block = args.version + ".0"

    shown = []
    if args.fxhost:
        shown.append((f"{args.fxhost} --version", fxhost_version(args.fxhost), args.version))
    if args.module:
        for key, value in version_block(args.module).items():
            shown.append((f"{args.module} {key}", value, wanted_block))
    if args.manpage:
        shown.append((f"{args.manpage} title", manpage_version(args.manpage), args.version))
    if not shown:
        sys.exit("check_version: no product given")

    wrong = [(what, value, wanted) for what, value, wanted in shown if value != wanted]
    for what, value, _ in shown:
        print(f"{what}: {value}")
    for what, value, wanted in wrong:
        print(f"check_version: {what} is {value}, not {wanted}", file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
