#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a PDF's cross-reference table the way a reader that trusts it reads the file: every
# object must begin where the table says (poppler rebuilds a broken table silently, so
# pdfinfo alone would not tell). Prints the objects, the pages and the farthest offset.
# Usage: pdf_check.py FILE.pdf [PAGES]
import mmap
import re
import sys

with open(sys.argv[1], "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as pdf:
    tail = pdf[max(0, len(pdf) - 64):]
    start = int(re.search(rb"startxref\s+(\d+)\s+%%EOF\s*$", tail).group(1))
    head = re.match(rb"xref\n0 (\d+) ?\n", pdf[start:start + 32])
    count = int(head.group(1))
    table = start + head.end()
    farthest = 0
    for number in range(1, count):
        entry = pdf[table + 20 * number:table + 20 * number + 20]
        offset = int(entry[:10])
        expected = b"%d 0 obj\n" % number
        if entry[17:18] != b"n" or pdf[offset:offset + len(expected)] != expected:
            sys.exit(f"{sys.argv[1]}: el objeto {number} no está en {offset}")
        farthest = max(farthest, offset)
    pages_at = int(pdf[table + 40:table + 50])  # object 2, the page list
    window = pdf[pages_at:pages_at + 64 * 1024 * 1024]
    pages = int(re.search(rb"\] /Count (\d+)", window).group(1))
    print(f"objetos {count - 1}, páginas {pages}, mayor desplazamiento {farthest}")
    if len(sys.argv) > 2 and pages != int(sys.argv[2]):
        sys.exit(f"{sys.argv[1]}: {pages} páginas, se esperaban {sys.argv[2]}")
