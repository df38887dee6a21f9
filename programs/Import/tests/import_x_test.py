"""The import as a new user meets it on the installed demo, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in and opens the documents
program; "&Specjalne" > "&Import dokumentów" on the bar starts the import, whose caption
names the demo's import folder and whose list shows the supplier's two files; the invoice's
row clicked and "&Wczytaj dokument": the receipt (PZ) chosen, the receipt parameters taken,
the main warehouse chosen, no matching report, the box "(n poz.)". The documents program
then shows the unapproved PZ of the supplier; its menu "&Dokumenty" > "&Import dokumentów"
starts the import again, whose row of the invoice holds "x" and whose second try is refused
with the date once the kind and the receipt parameters are taken; the supplier's transfer
imports from there with each window's first choice. Every window is photographed.

    import_x_test.py <build folder> <screenshot folder>
"""

import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
INVOICE = "vat0001.txp"


def file_rows(r):
    """The list's rows that name a file: row -> its cells."""
    g = r.places.grid("ImpForm", "DTable", -1)
    return {row: cells for row, cells in (g or {}).get("cells", {}).items() if len(cells) > 6 and cells[6]}


def import_window(r, env, photo):
    """The import's window once its list shows the folder's files (photographed)."""
    wait_for("the import window with the files", lambda: r.places.form("ImpForm") and len(file_rows(r)) >= 2)
    r.settle()
    r.shot(photo, env)
    return r.places.form("ImpForm")


def choose_row(r, name):
    """The file's row clicked at its place in the list (its document column)."""
    rows = file_rows(r)
    row = next((k for k, cells in rows.items() if cells[6].lower().endswith(name)), None)
    check(row, "the row of %s: %r" % (name, rows))
    c, g = r.places.control("ImpForm", "DTable", -1), r.places.grid("ImpForm", "DTable", -1)
    r.click_at(c["x"] + (g["lefts"][3] + g["lefts"][4]) // 2, c["y"] + g["tops"][row] + 7)
    r.settle(0.3)
    return rows[row]


def choose(r, env, caption, downs, photo):
    """A choice window of that caption: Down pressed `downs` times in its list, then Enter."""
    wait_for("the window " + caption, lambda: (r.places.form("ImMagFrm") or {}).get("caption") == caption
             and (r.places.form("ImMagFrm") or {}).get("active"))
    r.settle()
    r.shot(photo, env)
    for _ in range(downs):
        r.keys.press("Down")
    r.keys.press("Return")
    wait_for("the window %s closed" % caption, lambda: (r.places.form("ImMagFrm") or {}).get("caption") != caption)


def main():
    with road.documents_session(BIN, SHOTS, "import_x", more=("Import",)) as s:
        r, env = s.road, s.env
        folder = os.path.join(s.prog, "import")
        check(sorted(os.listdir(folder)) == ["mm_0001.txp", INVOICE], "the demo's import folder: %r"
              % os.listdir(folder))
        supplier = next(c for c in road.table(s.data, "OSOBY") if c["NAZWASK"] == "Kontor")

        road.menu_item(r, "QuickFrm", "&Specjalne", "&Import dokumentów", "import_x_03_menu.png", env)
        w = import_window(r, env, "import_x_04_list.png")
        check("import" in w["caption"].lower() and w["caption"].startswith("Import dokumentów ("),
              "the caption names the folder: %r" % w["caption"])
        cells = choose_row(r, INVOICE)
        check(cells[0] == "" and "Kontor" in cells[2], "the invoice from the supplier, not imported: %r" % cells)
        receipts = [d for d in road.table(s.data, "DOKUMENT") if d["RDOK"] == "P"]
        r.click(r.places.control("ImpForm", "Key", 1))
        # The kinds offered for an invoice: the receipt (PZ) is the second.
        choose(r, env, "Wybór typu importowanego dokumentu", 1, "import_x_05_kind.png")
        params = r.control("the receipt parameters", "AskPz", name="msgFBut", index=0)
        r.shot("import_x_06_parameters.png", env)
        r.click(params)
        choose(r, env, "Wybór magazynu dla importowanego dokumentu", 0, "import_x_07_warehouse.png")
        seen = []

        def done():
            t = road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""
            if "poprawnie" in t:
                r.settle(0.3)
                r.shot("import_x_08_done.png", env)
                return t
            return None
        title = None
        while not title:
            road.answer_boxes(r, [("wyniki kojarzenia", "Escape")], lambda: done(), seen=seen)
            title = done()
        check("(2 poz.)" in title, "the box of the lines: %r (after %r)" % (title, seen))
        r.keys.press("Return")
        made = [d for d in road.table(s.data, "DOKUMENT") if d["RDOK"] == "P" and d not in receipts]
        check(len(made) == 1 and made[0]["IDDK"] == supplier["IDDK"] and not made[0]["NUMER"].strip(),
              "one unapproved receipt of the supplier: %r" % made)
        check(made[0]["NUMER2"].strip().endswith("FV 1/2026"), "the supplier's number: %r" % made[0]["NUMER2"])
        wait_for("the import window's list again", lambda: file_rows(r))
        r.click(r.places.control("ImpForm", "Key", 3))
        wait_for("the import ended", lambda: not road.running("Import", env))

        # The documents program shows it; its menu starts the import again.
        road.command_click(r, s.trace, "=S4", "command =S4")
        road.command_click(r, s.trace, "ZAK_P", "command ZAK_P")
        road.command_click(r, s.trace, "=DOKTABLE", "command =DOKTABLE")
        shown = wait_for("the receipts' list", lambda: road.steady_list(r))
        r.shot("import_x_09_receipts.png", env)
        rows = [" ".join(cells) for g in r.places.read()[2] if g["form"] == "MVTblFrm" and g["name"] == "LibList"
                for cells in g["cells"].values()]
        check(any("bez zatw." in t and "Kontor" in t for t in rows), "the unapproved PZ listed: %r" % rows)
        road.forget(os.path.join(s.tmp, "places.Import"))  # the ended program's last places
        r.click(r.places.control("MVTblFrm", "mnuDokumenty", -1))
        item = wait_for("the menu item", lambda: next((c for c in r.places.controls("MVTblFrm")
                                                      if c["text"] == "&Import dokumentów" and c["w"] > 0), None))
        r.settle(0.3)
        r.shot("import_x_10_menu.png", env)
        r.click(item)
        import_window(r, env, "import_x_11_list.png")
        cells = choose_row(r, INVOICE)
        check(cells[0] == "x", "the imported file's row marked: %r" % cells)
        r.click(r.places.control("ImpForm", "Key", 1))
        choose(r, env, "Wybór typu importowanego dokumentu", 1, "import_x_12_kind.png")
        r.click(r.control("the receipt parameters again", "AskPz", name="msgFBut", index=0))
        t = wait_for("the refusal", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle(0.3)
        r.shot("import_x_13_refused.png", env)
        today = datetime.date.today().strftime("%d.%m.%Y")
        check("już wczesniej zaimportowany (w dniu %s)" % today in t, "refused with the date: %r" % t)
        r.keys.press("Return")
        check(len([d for d in road.table(s.data, "DOKUMENT") if d["RDOK"] == "P"]) == len(receipts) + 1,
              "nothing more written")

        # The supplier's transfer imported from here too: each window's first choice taken.
        documents = len(road.table(s.data, "DOKUMENT"))
        wait_for("the refusal closed", lambda: r.places.form("InfoBoxFrm") is None)
        choose_row(r, "mm_0001.txp")
        r.click(r.places.control("ImpForm", "Key", 1))
        steps = []

        def step():
            box = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            choice = r.places.form("ImMagFrm")
            if box and "poprawnie" in box:
                return box
            if box and ("wyniki kojarzenia" in box or "jako dokument" in box):
                # The report: no; the supplier's transfer taken as a receipt: yes.
                steps.append(box)
                r.settle(0.3)
                if "jako dokument" in box:
                    r.shot("import_x_14_transfer_as.png", env)
                r.keys.press("Escape" if "wyniki kojarzenia" in box else "Return")
                wait_for("the question closed", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) != box)
            elif box:
                raise AssertionError("an unexpected box: %r after %r" % (box, steps))
            elif choice and choice.get("active"):
                steps.append(choice["caption"])
                r.settle()
                r.shot("import_x_14_transfer_%d.png" % len(steps), env)
                r.keys.press("Return")
                # One look at the places: the window may close between two.
                wait_for("the choice closed",
                         lambda: (r.places.form("ImMagFrm") or {}).get("caption") != choice["caption"])
            elif r.places.control("AskPz", "msgFBut", 0):
                steps.append("AskPz")
                r.click(r.places.control("AskPz", "msgFBut", 0))
                wait_for("the parameters closed", lambda: r.places.control("AskPz", "msgFBut", 0) is None)
            return None
        title = wait_for("the transfer imported", step, limit=120)
        r.settle(0.3)
        r.shot("import_x_15_transfer_done.png", env)
        check("(5 poz.)" in title, "the transfer's five lines: %r after %r" % (title, steps))
        r.keys.press("Return")
        check(len(road.table(s.data, "DOKUMENT")) == documents + 1, "one document of the transfer")
        print("import road: boxes:", " | ".join(seen), "| list:", len(shown))


road.run_test(main)
