#!/usr/bin/env python3
"""Writes the DBF fixtures of the table engine tests, independently of the engine.

reference.dbf     a dBase III table with every field type, a deleted record and an
                  empty one, laid out byte by byte from the file format description
cut_last_record.dbf  three records, the file cut off in the middle of the third
truncated_header.dbf, cut_in_descriptors.dbf, bad_header_length.dbf,
bad_record_length.dbf, not_a_dbf.dbf   damaged files the engine must refuse
"""
import struct

FIELDS = [  # name, type, width, decimals
    ("NAME", "C", 12, 0),
    ("COUNT", "N", 5, 0),
    ("VALUE", "N", 8, 2),
    ("FLAG", "L", 1, 0),
    ("DAY", "D", 8, 0),
    ("RATIO", "F", 10, 4),
]


def header(fields, count, date=(104, 11, 5)):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    h = struct.pack("<B3BIHH", 0x03, *date, count, header_length, record_length)
    h += bytes(17) + b"\x03" + bytes(2)  # reserved; byte 29: code page 1252
    for name, ftype, width, decimals in fields:
        h += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii")
        h += bytes(4) + bytes([width, decimals]) + bytes(14)
    return h + b"\r"


def record(values, deleted=False):
    out = b"*" if deleted else b" "
    for (name, ftype, width, decimals), v in zip(FIELDS, values):
        if v is None:
            out += b" " * width
        elif ftype == "C":
            out += v.encode("cp1252")[:width].ljust(width)
        elif ftype in "NF":
            out += ("%*.*f" % (width, decimals, v)).encode("ascii")
        elif ftype == "L":
            out += b"T" if v else b"F"
        else:
            out += v.encode("ascii")
    return out


ROWS = [
    (["Grüße €", 42, -3.5, True, "20041105", 0.125], False),
    (["gone", 7, 1.0, False, "19991231", 2.0], True),
    ([None, None, None, None, None, None], False),
]

reference = header(FIELDS, len(ROWS)) + b"".join(record(v, d) for v, d in ROWS) + b"\x1a"
open("reference.dbf", "wb").write(reference)

live = [(["row %d" % i, i, i * 1.25, i % 2 == 0, "2024010%d" % i, i / 8], False) for i in (1, 2, 3)]
full = header(FIELDS, 3) + b"".join(record(v, d) for v, d in live)
record_length = 1 + sum(f[2] for f in FIELDS)
open("cut_last_record.dbf", "wb").write(full[: len(full) - record_length // 2])

open("truncated_header.dbf", "wb").write(reference[:20])
open("cut_in_descriptors.dbf", "wb").write(reference[:100])
bad = bytearray(reference)
struct.pack_into("<H", bad, 8, 32 + 32 * 2 + 1)  # the header length of two fields
open("bad_header_length.dbf", "wb").write(bad)
bad = bytearray(reference)
struct.pack_into("<H", bad, 10, record_length + 3)
open("bad_record_length.dbf", "wb").write(bad)
open("not_a_dbf.dbf", "wb").write(b"NUMMER;ZEIT;O2\r\n1;05.11.2004 13:07:00;20,9\r\n" * 4)
