"""The data conversion as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): on the installed demo, whose settings file
is made to name an empty data folder, `upgrader` is started from the program folder. The
previous version's folder, written by an outside dBASE library (v2folder.py), is chosen
in the folder list; "Rozpocznij konwersję" and "Tak" hand it to memolift, whose notes come
back into the folder's tables while the log shows each step down to "Koniec..."; the final
box is confirmed and closing the log ends the program. The current tables are there, the
registers and the documents converted into them, the numbering masks in the dictionary, the users file the
previous version's. Every step is photographed.

    upgrader_x_test.py <build folder> <screenshot folder>
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
import upgrade_road  # noqa: E402 (the conversion's steps)
from road import Places, Pointer, check  # noqa: E402

import dbfread  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("upgraderx-")
    prog, env = road.install_demo(BIN, tmp, ("upgrader", "memolift"))
    empty = os.path.join(tmp, "NOWE")
    os.mkdir(empty)
    ini = os.path.join(prog, "Solvshell.ini")
    road.set_key(ini, "Solvanta", "KatalogDanych", empty + "\\")
    road.set_key(ini, "Solvanta", "KatalogIndeksów", empty + "\\")
    v2 = os.path.join(tmp, "v2")
    written = json.loads(subprocess.run(["/usr/bin/python3", os.path.join(HERE, "v2folder.py"), v2],
                                        check=True, capture_output=True, text=True).stdout)
    x = road.XServer(env)
    place_file = os.path.join(tmp, "places")
    env["SUITE_FORM_PLACES"] = place_file
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places([place_file + ".upgrader"]))
        lines, asked = upgrade_road.convert(r, env, prog, tmp, v2, empty, "upgrader_x")
        # Document lines came over: the valuation order is not asked for.
        check(asked == [], "asked: %r" % asked)

        # The notes are back in the previous version's tables, the deleted document's too.
        faktury = dbfread.DBF(os.path.join(v2, "Faktury.DBF"), encoding="cp1250", load=True)
        notes = sorted(rec["OPIS"] for rec in faktury.records + faktury.deleted if rec["OPIS"])
        want = sorted(v[:600] for v in written["notes"]["Faktury"].values())
        check(len(faktury.deleted) == 1 and notes == want, "the documents' notes: %r" % notes)
        # The current tables are there, the registers and the documents in them;
        # the masks in the dictionary, the default ones of this branch in place of the
        # previous version's; the users file the previous version's, byte for byte.
        for name, count in (("OSOBY", 7), ("DOKUMENT", 22), ("TOW_HURT", 5), ("KASA", 2), ("MAGAZYNY", 3)):
            check(len(road.raw_table(empty, name)) == count, "%s: %d records" % (name, count))
        names = [road.cp1250(rec["NAZWA"]).strip() for rec in road.raw_table(empty, "OSOBY")]
        check("(bez nazwy 15)" in names, "the contractors: %r" % names)
        masks = [rec for rec in road.raw_table(empty, "SLOWNIK") if rec["GRUPA"] == 30]
        here = [rec for rec in masks if rec["IDLAN"] == "B"]
        check(len(here) == 28 and len(masks) == 29, "the numbering masks: %d of %d" % (len(here), len(masks)))
        check(any(rec["NR"] == 19 and rec["TEXT2"].strip() == "RO #N/#G/#R" for rec in here), "mask 19")
        with open(os.path.join(v2, "entry.sys"), "rb") as a, open(os.path.join(empty, "Users.dbf"), "rb") as b:
            check(a.read() == b.read(), "the users file")
        print("upgrader road: %d log lines" % len(lines))
    finally:
        x.stop()


if __name__ == "__main__":
    main()
