"""The data conversion as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): on the installed demo, whose settings file
is made to name an empty data folder, `upgrader` is started from the program folder. The
previous version's folder, written by an outside dBASE library (v2folder.py), is chosen
in the folder list; "Rozpocznij konwersję" and "Tak" hand it to memolift, whose notes come
back into the folder's tables while the log shows each step down to "Koniec..."; the final
box is confirmed and closing the log ends the program. The current tables are there, the
registers converted into them, the numbering masks in the dictionary, the users file the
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
from road import Places, Pointer, check, wait_for  # noqa: E402

import dbfread  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
FINAL = "Konwersja zakończona... "


def text_lines(text):
    """The lines of a control's text as the places file keeps it (line breaks as "\\n")."""
    return [l.replace("\\r", "").replace("\\\\", "\\") for l in text.split("\\n")]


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
    upgrader = None
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places([place_file + ".upgrader"]))
        upgrader = subprocess.Popen([os.path.join(prog, "upgrader")], cwd=tmp, env=env,
                                    stdout=open(os.path.join(tmp, "upgrader.out"), "w"), stderr=subprocess.STDOUT,
                                    start_new_session=True)
        folders = r.control("the start window", "Konwert", name="DataDirList", index=-1)
        form = r.places.form("Konwert")
        check(form["caption"] == "Konwersja danych Targomatu v2->v3", "the caption: %r" % form["caption"])
        current = road.text_of(r, "Konwert", "v3Dir", -1)
        check(text_lines(current) == ["Bieżące katalogi Solvanta:", empty + "\\", empty + "\\"],
              "the folders: %r" % current)
        r.shot("upgrader_x_01_start.png", env)
        # The previous version's folder: the last of the folders below the one shown.
        r.click(folders)
        r.keys.press("End")
        wait_for("the chosen folder", lambda: road.text_of(r, "Konwert", "DirData", -1) == v2)
        r.settle()
        r.shot("upgrader_x_02_folder.png", env)
        r.click(r.places.control("Konwert", "Key", 1))
        title = wait_for("the question", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        check(title.startswith("Konwersja danych Targomatu wersji 2.0"), "the question: %r" % title)
        r.settle()
        r.shot("upgrader_x_03_question.png", env)
        r.keys.press("Return")  # "Tak"
        # The empty data set asks once for its valuation order and its confirmation: "Tak".
        asked = []

        def buttons():
            return [c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"]

        def title():
            # A box with buttons (the notices and progress boxes of the steps have none).
            return road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") and buttons() else None

        while not (title() or "").startswith(FINAL):
            t = wait_for("a box", title)
            if t.startswith(FINAL):
                break
            r.settle(0.3)
            if title() != t:
                continue  # a box that was closing, or the next one in its place
            r.shot("upgrader_x_04_order_%d.png" % (len(asked) + 1), env)
            asked.append(t)
            r.click(min(buttons(), key=lambda c: c["y"]))
            wait_for("the box answered", lambda: title() != t)
        check(asked and asked[0].startswith("Czy sprzedaż ma być realizowana wg schematu FIFO"), "asked: %r" % asked)
        r.settle()
        log = road.text_of(r, "LogForm", "Text1", -1)
        lines = [l[6:] for l in text_lines(log) if l]
        check(lines[0] == "Początek konwersji pól memo w wersji 2", "the log's first line: %r" % lines[:3])
        check("Początek konwersji pól memo w wersji 3" in lines, "the first stage ended well: %r" % lines[:3])
        check(lines[-2:] == ["---------------------", "Koniec..."], "the log's end: %r" % lines[-3:])
        r.shot("upgrader_x_05_log.png", env)
        r.click(next(c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"))
        wait_for("the final box closed", lambda: not r.places.form("InfoBoxFrm"))
        # Closing the log ends the program.
        r.click(r.places.control("LogForm", "Text1", -1))
        alt = r.keys.code("Alt_L")
        r.keys._event(alt, True)
        r.keys.press("F4")
        r.keys._event(alt, False)
        wait_for("the program's end", lambda: upgrader.poll() is not None)

        # The notes are back in the previous version's tables, the deleted document's too.
        faktury = dbfread.DBF(os.path.join(v2, "Faktury.DBF"), encoding="cp1250", load=True)
        notes = sorted(rec["OPIS"] for rec in faktury.records + faktury.deleted if rec["OPIS"])
        want = sorted(v[:600] for v in written["notes"]["Faktury"].values())
        check(len(faktury.deleted) == 1 and notes == want, "the documents' notes: %r" % notes)
        # The current tables are there, the registers in them (the documents' tables empty);
        # the masks in the dictionary, the default ones of this branch in place of the
        # previous version's; the users file the previous version's, byte for byte.
        for name, count in (("OSOBY", 7), ("DOKUMENT", 0), ("TOW_HURT", 5), ("KASA", 0), ("MAGAZYNY", 3)):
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
        if upgrader and upgrader.poll() is None:
            upgrader.kill()
            upgrader.wait()
        x.stop()


if __name__ == "__main__":
    main()
