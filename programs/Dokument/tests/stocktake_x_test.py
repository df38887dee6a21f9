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
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, wait_for  # noqa: E402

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
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("stocktakex-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Dokument"))
    data = os.path.join(tmp, "DANE")
    x = road.XServer(env)
    shell = None
    try:
        pointer = Pointer(x.display)
        place_file = os.path.join(tmp, "places")
        trace_file = os.path.join(tmp, "dok.trace")
        env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "Dokument")]))

        def trace():
            try:
                with open(trace_file, encoding="utf-8") as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        def box_title():
            title = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            return unescaped(title) if title else None

        out_file = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out_file,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        bar = road.login(r, env, "ADMIN", "admin123", "stocktake_x_01_login.png")
        road.open_documents(r, env, bar, trace, "stocktake_x_02_documents.png")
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
    except AssertionError:
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "stocktake_x_failed.png")], env=env)
        for p in ("Dokument", "Solvshell"):
            try:
                print(open(os.path.join(tmp, "places." + p), encoding="utf-8").read()[-6000:])
            except FileNotFoundError:
                pass
        raise
    finally:
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)
    print("stocktake road passed")


if __name__ == "__main__":
    road.run_test(main)
