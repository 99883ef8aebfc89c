#!/usr/bin/env python3
"""Writes profiles.adt, the diagram profile table of the profile window tests, byte by
byte from the dBase III layout, independently of the program's table engine.

Profiles (rows stored out of order, so that the window must sort them):
  ABGAS    eleven rows, measurements 11 down to 1, and a deleted twelfth
  KESSEL   CO with both limits 0, a measurement outside the list (20), O2 from 0.4 to 21
  ZUG      draught from -10 to 10
  (empty)  one row without a name
"""
import struct

FIELDS = [  # name, type, width, decimals
    ("PROFIL", "C", 30, 0),
    ("MESSWERT", "N", 6, 0),
    ("BEZEICHNUN", "C", 20, 0),
    ("VON", "N", 16, 4),
    ("BIS", "N", 16, 4),
    ("EINHEIT", "C", 20, 0),
    ("FARBE", "N", 11, 0),
]

NAMES = ["-", "O2", "CO2", "CO", "NO", "NO2", "NOx", "SO2", "TLUFT", "TGAS", "Lambda", "Eta", "P", "Qa"]
UNITS = ["", "V%", "V%", "ppm", "ppm", "ppm", "ppm", "ppm", "°C", "°C", "", "%", "hPa", "%"]

ROWS = []  # (deleted, values)
for m in range(11, 0, -1):
    ROWS.append((False, ["ABGAS", m, NAMES[m], 0, 10 * m, UNITS[m], 0x010203 * m]))
ROWS.insert(4, (True, ["ABGAS", 12, "P", -10, 10, "hPa", 0]))
ROWS.insert(2, (False, ["KESSEL", 3, "CO", 0, 0, "ppm", 0x0000FF]))
ROWS.insert(6, (False, ["ZUG", 12, "P", -10, 10, "hPa", 0x00FF00]))
ROWS.insert(0, (False, ["KESSEL", 20, "X", 5, 50, "?", 0xFF0000]))
ROWS.append((False, ["", 1, "O2", 0, 25, "V%", 0]))
ROWS.append((False, ["KESSEL", 1, "O2", 0.4, 21, "V%", 0x808080]))


def header(count):
    record_length = 1 + sum(f[2] for f in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    h = struct.pack("<B3BIHH", 0x03, 124, 5, 17, count, header_length, record_length)
    h += bytes(17) + b"\x03" + bytes(2)  # reserved; byte 29: code page 1252
    for name, ftype, width, decimals in FIELDS:
        h += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii")
        h += bytes(4) + bytes([width, decimals]) + bytes(14)
    return h + b"\r"


def record(deleted, values):
    out = b"*" if deleted else b" "
    for (name, ftype, width, decimals), v in zip(FIELDS, values):
        if ftype == "C":
            out += v.encode("cp1252")[:width].ljust(width)
        else:
            text = ("%.*f" % (decimals, v)) if decimals else str(int(v))
            out += text.encode("ascii").rjust(width)
    return out


with open("profiles.adt", "wb") as f:
    f.write(header(len(ROWS)))
    for deleted, values in ROWS:
        f.write(record(deleted, values))
    f.write(b"\x1a")
