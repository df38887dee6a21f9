"""The stocktake corrections as a new user meets them, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the bar's
icon starts the documents program, a new KM asks its parameters in the window AskKM, "Przygotuj
korekty &inwentaryzacyjne" is chosen and confirmed, the summary box names what was made, and
the KM documents the demo's stocktake sheet of last week calls for are read back from the
tables: saved, unapproved, in the sheet's warehouse. Every step is photographed.

    stocktake_x_test.py <build folder> <screenshot folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")


def unescaped(text):
    """A text of the places file as shown: the file writes a backslash, a tab and a line
    break as \\\\, \\t and \\n."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)



def main():
    with road.documents_session(BIN, SHOTS, "stocktake_x") as s:
        r, env, trace, data, shell = s.road, s.env, s.trace, s.data, s.shell

        def box_title():
            title = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            return unescaped(title) if title else None

        sheets = [d for d in road.table(data, "DOKUMENT") if d["RDOK"] == "M"]
        check(len(sheets) == 1, "the demo's stocktake sheet: %r" % sheets)

        # A new KM: its parameters' window, the stocktake corrections chosen by their place.
        # The pocket of the other warehouse documents, then its tab "KM".
        r.click(r.control("the pocket", "MVTblFrm", command="=S6"))
        r.settle()
        road.command_click(r, trace, "ZAK_K", "command ZAK_K")
        road.command_click(r, trace, "=NOWY", "command =NOWY")
        option = r.control("the window AskKM", "AskKM", name="KmOpt", index=2)
        r.shot("stocktake_x_03_askkm.png", env)
        r.click(option)
        wait_for("the warehouse list enabled", lambda: r.places.control("AskKM", "MagCombo")["enabled"])
        r.settle(0.3)
        r.shot("stocktake_x_04_stocktake.png", env)
        r.click(r.places.control("AskKM", command="=OK"))
        said = wait_for("the summary", lambda: (box_title() or "").startswith("Przygotowanie korekt") and box_title())
        r.settle(0.3)
        r.shot("stocktake_x_05_summary.png", env)
        r.keys.press("Return")
        wait_for("the summary closed", lambda: r.places.form("InfoBoxFrm") is None)
        made = [d for d in road.table(data, "DOKUMENT") if d["RDOK"] == "K"]
        check(made, "KM documents made")
        for d in made:
            check(d["TYP"].startswith("S-") and d["IDM"] == sheets[0]["IDM"], "a saved KM of the sheet's warehouse: %r"
                  % dict(d))
            check(len(road.lines_of(data, d["IDF"])) == int(d["ILEPOZ"]), "its lines: %r" % dict(d))

        # The KM documents listed in the window.
        road.command_click(r, trace, "=DOKTABLE", "command =DOKTABLE")
        wait_for("the KM list", lambda: road.steady_list(r))
        r.shot("stocktake_x_06_list.png", env)

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in trace())
        print("stocktake: %d KM documents, %s" % (len(made), said))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("stocktake road passed")


if __name__ == "__main__":
    road.run_test(main)
