"""Reads the captions of a settings panel picture by OCR.

    read_panel.py PANEL.ppm ROWS SCRATCH.pgm

Prints the texts of the title button, the row label, the first ROWS value
texts and the lock box, joined by '|'. Each rectangle (at 96 dpi) is cut
out, made black and white, enlarged three times and framed in white before
tesseract reads it as one line, as the Linux build's own settings test does.
"""
import subprocess
import sys

SCALE, FRAME = 3, 20
TITLE = (23, 10, 137, 27)
LABEL = (9, 51, 84, 63)
VALUES = [(120, 69, 150, 81), (120, 92, 150, 104), (120, 114, 150, 126), (120, 137, 150, 149)]
LOCK = (55, 156, 122, 174)


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255", "an 8-bit PPM"
    return int(fields[1]), int(fields[2]), data[at + 1:]


def read_line(picture, box, scratch):
    width, _, pixels = picture
    left, top, right, bottom = box
    w, h = (right - left) * SCALE + 2 * FRAME, (bottom - top) * SCALE + 2 * FRAME
    crop = bytearray(b"\xff" * (w * h))
    for y in range(top, bottom):
        for x in range(left, right):
            r, g, b = pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
            ink = 0 if (r * 299 + g * 587 + b * 114) // 1000 < 140 else 255
            for dy in range(SCALE):
                row = (FRAME + (y - top) * SCALE + dy) * w + FRAME + (x - left) * SCALE
                crop[row:row + SCALE] = bytes([ink]) * SCALE
    with open(scratch, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes(crop))
    out = subprocess.run(["tesseract", scratch, "-", "--psm", "7"], capture_output=True, text=True).stdout
    return out.strip(" \n\f")


def main():
    picture = read_ppm(sys.argv[1])
    rows, scratch = int(sys.argv[2]), sys.argv[3]
    boxes = [TITLE, LABEL] + VALUES[:rows] + [LOCK]
    print("|".join(read_line(picture, box, scratch) for box in boxes))


main()
