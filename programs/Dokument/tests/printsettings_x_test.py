"""The print settings as a new user meets them, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the programs
keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the bar's icon
starts the documents program, "&Opcje" > "&Drukowanie dokumentów..." opens the window, its
table of the kinds' files is chosen by its tab, the PZ's row by its place, "Zmień..." opens
the kind's own window where a new report file is typed, OK in both; then a new PZ approved and
printed asks the report manager for that file (the demo has no such report: the program says
so, naming it), and the settings file keeps the slot at the program's end. Every step is
photographed.

    printsettings_x_test.py <build folder> <screenshot folder>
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
REPORT = "pznowy"


def main():
    with road.documents_session(BIN, SHOTS, "printsettings_x") as s:
        r, env, trace, prog, shell = s.road, s.env, s.trace, s.prog, s.shell

        # The window from the menu, its second tab by its place on the tab row.
        r.click(r.control("the menu Opcje", "MVTblFrm", name="mnuOpcje"))
        item = r.control("the menu's print settings", "MVTblFrm", name="mnuSetupPrint")
        check(item["text"] == "&Drukowanie dokumentów...", "the menu item: %r" % item["text"])
        r.click(item)
        tabs = r.control("the print settings window", "SetDruk", name="Panel", index=0)
        check(r.places.form("SetDruk")["caption"] == "Parametry drukowania dokumentów",
              "the window: %r" % r.places.form("SetDruk"))
        r.shot("printsettings_x_03_window.png", env)
        r.click_at(tabs["x"] + 150, tabs["y"] + 12)
        table = r.control("the table of the kinds", "SetDruk", name="PrintTab", index=-1)
        grid = wait_for("its rows", lambda: r.places.grid("SetDruk", "PrintTab", -1))
        # The row of "Dok. PZ", the seventh.
        r.click_at(*road.cell(r, table, grid, 7, 1))
        r.settle(0.3)
        r.shot("printsettings_x_04_table.png", env)
        r.click(r.places.control("SetDruk", name="Key", index=0))
        box = r.control("the kind's window", "SetDrukFile", name="RapFile", index=-1)
        check(r.places.form("SetDrukFile")["caption"].startswith("Ustawiena wydruku ("),
              "the kind's window: %r" % r.places.form("SetDrukFile"))
        check(r.places.control("SetDrukFile", name="PrintCombo", index=1) is None, "no copy printer for a PZ")
        r.click(box)
        wait_for("the kind's window active", lambda: (r.places.form("SetDrukFile") or {}).get("active"))
        r.keys.press("a", ctrl=True)
        r.keys.type(REPORT)
        wait_for("the file typed", lambda: road.text_of(r, "SetDrukFile", "RapFile", -1) == REPORT)
        r.shot("printsettings_x_05_file.png", env)
        r.click(r.places.control("SetDrukFile", command="=OK"))
        wait_for("the kind's window closed", lambda: r.places.form("SetDrukFile") is None)
        r.settle()
        r.shot("printsettings_x_06_changed.png", env)
        r.click(r.places.control("SetDruk", command="=OK"))
        wait_for("the window closed", lambda: r.places.form("SetDruk") is None)

        # A new PZ of one line, approved; its print asked for and confirmed.
        road.command_click(r, trace, "=S4", "command =S4")
        road.new_document(r, env, trace, "ZAK_P", "P", "printsettings_x_07_new_receipt.png", ask="AskPz")
        road.pick_contractor(r, "Zak", key="Return")
        road.supplier_document(r, "FA 5/PR/2026", datetime.date.today() - datetime.timedelta(days=1))
        road.type_line(r, env, 1, "Koperta C6", "10", trace, "0,12")
        r.settle()
        r.click(r.places.control("MVTblFrm", command="=ZATWIERDZ"))
        seen = []
        road.answer_boxes(r, [("dzisiejszą datę", "Return"), ("dokumentu kasowego", "Return"),
                              ("na drukarkę", "Return"), ("brak pliku z raportem", "Return")],
                          lambda: seen and "brak pliku" in seen[-1] and r.places.form("InfoBoxFrm") is None,
                          seen=seen)
        r.settle()
        r.shot("printsettings_x_08_printed.png", env)
        missing = [t for t in seen if "brak pliku" in t]
        check(missing and REPORT + ".vqr" in missing[0].lower(), "the print asks for the new file: %r" % seen)

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in trace())
        keys = road.section(os.path.join(prog, "Solvshell.ini"), "Dokumenty Solvanta")
        check(keys.get("wydruk_8") == REPORT, "the PZ's slot kept: %r" % keys.get("wydruk_8"))
        print("print settings: %s" % missing[0])
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("print settings road passed")


if __name__ == "__main__":
    road.run_test(main)
