#!/usr/bin/env python3
"""Writes the MiraNT source tables of the import tests, independently of the table engine.

Each file is a dBase table as MiraNT leaves it (version 0x03, the flag of a structural
CDX index in byte 28), laid out byte by byte from the file format description.

mira_rows.dbf        five rows: two spellings of one time, a row 15 s later, midnight,
                     a row dated before its predecessor with an empty O2
mira_dst.dbf         two pairs of rows across the changes to and from summer time 2004
mira_bad_date.dbf    a 30 February on row 3 of four
mira_no_co2max.dbf   every field but CO2MAX
mira_text_tg.dbf     TG declared as text
mira_real_fuelid.dbf FUELID declared with decimals
"""
import struct

FIELDS = [  # name, type, width, decimals
    ("TIME", "C", 19, 0),
    ("TG", "N", 6, 1),
    ("TR", "N", 6, 1),
    ("O2", "N", 5, 2),
    ("CO", "N", 7, 0),
    ("NO", "N", 6, 0),
    ("P", "N", 6, 2),
    ("CO2", "N", 5, 2),
    ("SO2", "N", 6, 0),
    ("NO2", "N", 6, 0),
    ("NOX", "N", 6, 0),
    ("FUELID", "N", 2, 0),
    ("CO2MAX", "N", 5, 2),
    ("O2REF", "N", 5, 2),
    ("A2", "N", 6, 4),
    ("B", "N", 6, 4),
]


def header(fields, count):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    h = struct.pack("<B3BIHH", 0x03, 104, 11, 5, count, header_length, record_length)
    h += bytes(16) + b"\x01" + b"\x03" + bytes(2)  # byte 28: structural CDX; byte 29: code page 1252
    for name, ftype, width, decimals in fields:
        h += name.encode("ascii").ljust(11, b"\0") + ftype.encode("ascii")
        h += bytes(4) + bytes([width, decimals]) + bytes(14)
    return h + b"\r"


def record(fields, row):
    out = b" "
    for name, ftype, width, decimals in fields:
        v = row.get(name)
        if v is None:
            out += b" " * width
        elif ftype == "C":
            out += str(v).encode("cp1252")[:width].ljust(width)
        else:
            out += ("%*.*f" % (width, decimals, v)).encode("ascii")
    return out


def write(name, rows, fields=FIELDS):
    data = header(fields, len(rows)) + b"".join(record(fields, r) for r in rows) + b"\x1a"
    open(name, "wb").write(data)


def row(time, **values):
    r = dict(TG=120.5, TR=21.0, O2=4.5, CO=15, NO=40, P=-0.12, CO2=9.8, SO2=3, NO2=2,
             NOX=44, FUELID=1, CO2MAX=11.7, O2REF=3.0, A2=0.68, B=0.007)
    r.update(values)
    r["TIME"] = time
    return r


write("mira_rows.dbf", [
    row("2004-11-05 13:07:00", TG=130.1, TR=22.4, O2=5.25, CO=17, NO=41, P=-0.15, CO2=9.63, SO2=4, NO2=3),
    row("2004/11/05 13:07:00"),
    row("2004-11-05 13:07:15"),
    row("2004-11-06 00:00:00"),
    row("2004-11-05 23:59:50", O2=None),
])

write("mira_dst.dbf", [
    row("2004-03-28 01:30:00"),
    row("2004-03-28 03:30:00"),
    row("2004-10-31 01:30:00"),
    row("2004-10-31 03:30:00"),
])

write("mira_bad_date.dbf", [
    row("2004-02-28 10:00:00"),
    row("2004-02-28 10:00:30"),
    row("2004-02-30 10:01:00"),
    row("2004-02-28 10:01:30"),
])

write("mira_no_co2max.dbf", [row("2004-11-05 13:07:00")], [f for f in FIELDS if f[0] != "CO2MAX"])
write("mira_text_tg.dbf", [row("2004-11-05 13:07:00", TG="130")],
      [("TG", "C", 6, 0) if f[0] == "TG" else f for f in FIELDS])
write("mira_real_fuelid.dbf", [row("2004-11-05 13:07:00")],
      [("FUELID", "N", 4, 1) if f[0] == "FUELID" else f for f in FIELDS])
