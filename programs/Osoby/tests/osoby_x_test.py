"""The contractors program as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ANNA (a salesperson: she adds and edits
contractors but not their key data) logs in on the installed demo, "&Aplikacje" >
"&Kontrahenci" on the bar starts the contractors program. F3 "Kontrahenci wg numerów", F2
"12" finds contractor number 12; F6 "Informacja o spłatach i zaległościach" shows the
overdue sums; back in the first column set a new telephone and Down write it unasked,
while his name takes no typing; F4, a name and Down add a contractor with the next number.
Ctrl+X starts the text search of contractors from the program folder: "Szukaj w &miastach"
ticked, "toruń" and Enter list the contractors of Toruń. With the settlement window shown
(Ctrl+I), the payments program started from the bar and its rows run over by Down bring this
grid and that window to the contractor stopped at. "Koniec" ends the suite. MAREK (a storekeeper, without right 45) is then refused the
program. Every step is photographed.

    osoby_x_test.py <build folder> <screenshot folder>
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
CAPTION = "Kartoteka kontrahentów"
# The columns of the first column set: the record number, Id, the state picture, "S",
# Numer, Nazwa kontrahenta, Skrót, Ulica, Kod, Telefon ...
COL_NUMBER, COL_NAME, COL_PHONE = 4, 5, 9
# Of the third: ..., Numer, Nazwa, Kod, Telefon, Grupa, Do zapłaty, Odsetki, Akt. odsetki.
COL_OVERDUE = 9


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("osobyx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Osoby", "partyfind", "Kasa"))
    data = os.path.join(tmp, "DANE")

    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "osoby.trace")
    kasa_trace = os.path.join(tmp, "kasa.trace")
    paths = [place_file + "." + p for p in ("Solvshell", "Osoby", "partyfind")]
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_OSOBY_TRACE": trace_file, "SUITE_KAS_TRACE": kasa_trace})
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places(paths))

        def trace():
            return road.lines(trace_file)

        def grid():
            return r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)

        def cells(row):
            return grid()[1]["cells"].get(row, [])

        def current(mark):
            rows = [l for l in trace()[mark:] if l.startswith("row ")]
            return int(rows[-1].split()[1]) if rows else 0

        def people():
            return road.table(data, "OSOBY")

        def login(user, password, photo):
            nonlocal shell
            out = open(os.path.join(tmp, "shell.out"), "a")
            shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
            road.login(r, env, user, password, photo)

        def choose(key, entry, what):
            """F3 or F6 and the list's entry by Down, Enter."""
            r.keys.press(key)
            r.control(what, "MVTblFrm", name="FastList", index=-1)
            seen = [road.text_of(r, "MVTblFrm", "FastList", -1)]
            while seen[-1] != entry and len(seen) < 12:
                r.keys.press("Down")
                wait_for("the next entry", lambda: road.text_of(r, "MVTblFrm", "FastList", -1) != seen[-1])
                seen.append(road.text_of(r, "MVTblFrm", "FastList", -1))
            check(seen[-1] == entry, "no %r among %r" % (entry, seen))
            r.keys.press("Return")
            r.settle()

        def row_of(number):
            return next((i for i, c in grid()[1]["cells"].items()
                         if len(c) > COL_NAME and c[COL_NUMBER].strip() == str(number)), None)

        login("ANNA", "anna123", "osoby_x_01_login.png")
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Kontrahenci", "osoby_x_02_menu.png", env)
        window = wait_for("the contractors window", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        check(window["caption"].startswith(CAPTION), "the window's caption: %r" % window["caption"])
        r.settle()
        started = [int(l.split()[1]) for l in trace() if l.startswith("started ")]
        g, gr = grid()
        check(gr and gr["rows"] > 5, "the contractors listed: %r" % (gr,))
        r.shot("osoby_x_03_window.png", env)

        # F3: the order by numbers; F2 and "12" find number 12.
        r.click_at(*road.cell(r, g, gr, gr["top"], COL_NAME))
        r.settle(0.3)
        choose("F3", "Kontrahenci wg numerów", "the list of orders")
        def numbers():
            g = grid()[1]
            return [int(c[COL_NUMBER]) for i, c in sorted(g["cells"].items())
                    if len(c) > COL_NUMBER and c[COL_NUMBER].strip().isdigit()]
        wait_for("the order by numbers", lambda: len(numbers()) > 3 and numbers() == sorted(numbers())
                 and numbers()[1] == numbers()[0] + 1)
        mark = len(trace())
        r.keys.press("F2")
        wait_for("the search line", lambda: r.places.form("FsEditFrm"), limit=60)
        r.settle(0.3)
        r.keys.type("12")
        r.shot("osoby_x_04_search.png", env)
        r.keys.press("Return")
        r.settle()
        twelve = wait_for("number 12 current", lambda: current(mark) and
                          int(people()[current(mark) - 1]["INDEKS"]) == 12 and current(mark))
        r.shot("osoby_x_05_found.png", env)

        # F6: the overdue sums of set 3.
        choose("F6", "Informacja o spłatach i zaległościach", "the list of column sets")
        wait_for("the overdue sums", lambda: any(
            len(c) > COL_OVERDUE and c[COL_OVERDUE].strip() for c in grid()[1]["cells"].values()))
        r.settle()
        r.shot("osoby_x_06_overdue.png", env)
        choose("F6", "Podstawowe informacje o kontrahentach", "the list of column sets")

        # A new telephone for number 12: written at Down, without a question.
        row = wait_for("his row", lambda: row_of(12))
        phone = "22 654 32 10"
        road.type_in_cell(r, row, COL_PHONE, phone)
        r.shot("osoby_x_07_phone.png", env)
        r.keys.press("Down")
        wait_for("the telephone written", lambda: people()[twelve - 1]["TEL"].strip() == phone)
        check(not r.places.form("InfoBoxFrm"), "no question for a telephone")
        name = people()[twelve - 1]["NAZWA"].strip()

        # His name takes no typing: ANNA lacks right 48.
        row = wait_for("his row", lambda: row_of(12))
        r.click_at(*road.cell(r, *grid(), row, COL_NAME))
        r.settle(0.3)
        r.keys.type("Inna nazwa")
        r.keys.press("Return")
        r.settle()
        check(not road.text_of(r, "MVTblFrm", "TEdit", 1) or "Inna" not in road.text_of(r, "MVTblFrm", "TEdit", 1),
              "no editor over the name")
        r.keys.press("Down")
        r.settle()
        check(people()[twelve - 1]["NAZWA"].strip() == name, "the name kept")
        r.shot("osoby_x_08_name_locked.png", env)

        # F4: a new contractor, his name, Down: the next number of the branch.
        highest = max(int(o["INDEKS"] or 0) for o in people() if o["OLD"].strip() != "X")
        before = len(people())
        r.keys.press("F4")
        r.settle()
        new_row = wait_for("the new row", lambda: next(
            (i for i, c in grid()[1]["cells"].items() if len(c) > COL_NAME and not "".join(c[1:]).strip()), None))
        road.type_in_cell(r, new_row, COL_NAME, "Nowy Odbiorca")
        r.shot("osoby_x_09_new_row.png", env)
        r.keys.press("Down")
        added = wait_for("the contractor written", lambda: people()[before:])
        check(added[0]["NAZWA"].strip() == "Nowy Odbiorca" and int(added[0]["INDEKS"]) == highest + 1,
              "the new contractor: %r" % (added[0],))
        r.settle()
        r.shot("osoby_x_10_added.png", env)

        # Ctrl+X: the text search of contractors, started by the program from its folder.
        # "Szukaj w &miastach" ticked, "toruń", Enter: the contractors of Toruń.
        r.keys.press("x", ctrl=True)
        r.control("the contractors' search window", "SeekForm", name="Text1")
        wait_for("the contractors' table open", lambda: "pozycji)" in r.places.form("SeekForm")["caption"])
        r.click(r.places.control("SeekForm", "SeekCheck", 3))
        r.settle(0.3)
        r.click(r.places.control("SeekForm", "Text1"))
        r.keys.type("toruń")
        r.keys.press("Return")
        r.settle(0.3)
        wait_for("the contractors' scan's end", lambda: r.places.control("SeekForm", "Key", 2)["enabled"])
        r.settle(0.3)
        g = r.places.grid("SeekForm", "DTable", -1)
        found = sorted(c[1].strip() for n, c in g["cells"].items() if n >= 1 and len(c) >= 5 and c[1].strip())
        of_torun = sorted([str(o["INDEKS"]).strip() for o in people()
                           if "TORUŃ" in (o["KODMIASTO"] or "").upper() and not (o["OLD"] or "").strip()][:20])
        r.shot("osoby_x_11_text_search.png", env)
        check(found and found == of_torun, "the contractors of Toruń: %r, the table's %r" % (found, of_torun))
        r.keys.press("F12")
        wait_for("the contractors' search ended", lambda: not road.running("partyfind", env))

        # The payments program beside it, the settlement window shown here (Ctrl+I): the rows
        # run over there by Down bring this grid and that window to the contractor stopped at
        # once the payments program's delay has passed.
        k = road.Road(r.x, SHOTS, Places([place_file + ".Kasa", place_file + ".Solvshell"]))
        r.click(r.control("the bar's Płatności icon", "QuickFrm", command="RUN,KASA"))
        wait_for("the payments window", lambda: "running" in road.lines(kasa_trace) and k.places.form("MVTblFrm"))
        k.settle()
        kasa_caption = k.places.form("MVTblFrm")["caption"]
        road.raise_window(r, CAPTION)
        wait_for("the contractors window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.settle(0.3)
        r.keys.press("i", ctrl=True)
        wait_for("the settlement window", lambda: r.places.form("PaqFrm"))
        r.settle()
        road.raise_window(r, kasa_caption)
        wait_for("the payments window active", lambda: (k.places.form("MVTblFrm") or {}).get("active"))
        k.settle(0.3)
        kasa_mark = len(road.lines(kasa_trace))
        # A row of a named contractor with another below it (anonymous cash documents tell
        # nobody), clicked, then Down.
        kg, kgr = k.places.control("MVTblFrm", "DTable", 1), k.places.grid("MVTblFrm", "DTable", 1)
        shown = [c for i, c in kgr["cells"].items() if i >= kgr["top"]]
        who_col = next(c.index("(anonim)") for c in shown if "(anonim)" in c)
        named = sorted(i for i, c in kgr["cells"].items() if i >= kgr["top"] and len(c) > max(who_col, 5)
                       and c[who_col].strip() and c[who_col] != "(anonim)")
        start = next(i for i in named if i + 1 in named)
        k.click_at(*road.cell(k, kg, kgr, start, 5))
        k.settle(0.3)
        k.keys.press("Down")

        def followed():
            """The contractor last told by the payments program, once this grid's top row and
            the settlement window show him."""
            told = [l.split()[-1] for l in road.lines(kasa_trace)[kasa_mark:] if l.startswith("sent OSOBY DKFIND,")]
            if not told or "dde " + told[-1] not in trace():
                return None
            who = next((o for o in people() if int(o["IDDK"] or 0) == int(told[-1].split(",")[2])
                        and not (o["OLD"] or "").strip()), None)
            top = cells(grid()[1]["top"])
            shown = road.text_of(r, "PaqFrm", "Osoba", -1) or ""
            if who and len(top) > COL_NAME and top[COL_NUMBER].strip() == str(int(who["INDEKS"])) \
                    and who["NAZWA"].strip() in shown:
                return who
            return None
        who = wait_for("this grid and the settlement window on the payments program's contractor", followed)
        road.raise_window(r, CAPTION)
        wait_for("the contractors window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.settle()
        r.shot("osoby_x_11b_followed_kasa.png", env)
        print("Osoby followed the payments program to %s" % who["NAZWA"].strip())

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the contractors program's end", lambda: trace() and trace()[-1] == "end")

        # MAREK: the program refuses him before any table opens.
        mark = len(trace())
        login("MAREK", "marek123", "osoby_x_12_login_marek.png")
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Kontrahenci")
        wait_for("the refusal", lambda: "niewystarczające uprawnienia" in (
            road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""))
        r.settle()
        r.shot("osoby_x_13_marek_refused.png", env)
        r.keys.press("Return")
        r.settle()
        check(not [l for l in trace()[mark:] if l.startswith("open ") or l == "running"],
              "no table opened for MAREK")
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end", lambda: shell.poll() is not None)
        print("Osoby: the start took %s ms on the demo" % (started[0] if started else "?"))
        print("Osoby photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "osoby_x_failed.png", env, paths + [trace_file, kasa_trace])
        raise
    finally:
        road.stop(shell, x)
        shutil.rmtree(tmp, ignore_errors=True)
    print("Osoby X test passed")


if __name__ == "__main__":
    road.run_test(main)
