#!/usr/bin/env python3
"""Writes the balloon files the reader and writer are tested against, byte by byte from
the file layout (not from the program's own writer): run it in this folder."""

import struct


def text(s):
    b = s.encode("cp1250")
    return struct.pack("<h", len(b)) + b


def body(on, title, width, txt, ew, eh, colours, buttons, placement, px, py):
    return (struct.pack("<h", -1 if on else 0) + text(title) + struct.pack("<f", width) + text(txt)
            + struct.pack("<ffhhhff", ew, eh, colours, buttons, placement, px, py))


def rec(number, *fields):
    return struct.pack("<h", number) + body(*fields)


def head(count, fmt, magic=b"VQFLH"):
    return magic + struct.pack("<hh", count, fmt)


R3 = (True, "Kontrahent", 1500.0, "Wybór kontrahenta z kartoteki.", 4000.0, 2000.0, 1, 7, 8, 150.0, 150.0)
R5 = (False, "Zapisz dokument", 2000.0, "Zapisuje dokument i jego pozycje.", 3000.0, 3000.0, 5, 3, 1, 90.0, 120.0)

files = {
    # Records 3 and 5 of a table of six (record 4 holds the default title).
    "two_records.flh": head(5, 2) + rec(3, *R3) + rec(5, *R5),
    # The same with another magic: read as it comes.
    "other_magic.flh": head(5, 2, b"ABCDE") + rec(3, *R3) + rec(5, *R5),
    # An older writer's file: records in order, without numbers.
    "format1.flh": head(2, 1) + body(*R5) + body(*R3) + body(True, "Trzeci", 800.0, "...", 3000.0, 3000.0, 0, 7, 0,
                                                              150.0, 150.0),
    # Count 3, one whole record, the second cut in its text.
    "cut.flh": head(3, 2) + rec(1, *R3) + rec(2, *R5)[:20],
    # A record numbered past the count and one numbered below 0.
    "past_count.flh": head(2, 2) + rec(1, *R3) + rec(7, *R5) + rec(-3, *R3),
    # A head cut short.
    "short.flh": b"VQFLH\x05",
}
for name, data in files.items():
    with open(name, "wb") as f:
        f.write(data)
