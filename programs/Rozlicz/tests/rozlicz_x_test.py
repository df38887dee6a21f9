"""The settlements program as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the
bar's menu "&Aplikacje" -> "&Rozliczenia" starts the program, whose window "Rozliczenia z
dostawcami" shows the list of settlements; F3 offers the orders of the list; a settlement
is prepared, saved, corrected and its supplier's document made; a lot's settlement method is
changed in a preparation; F12 ends the program, which writes its window's settings. Every
step is photographed.

    rozlicz_x_test.py <build folder> <screenshot folder>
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
SCREEN = (1280, 800)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("rozx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Rozlicz"))
    ini = os.path.join(prog, "Solvshell.ini")
    road.set_key(ini, "Solvanta", "Stanowisko", "ROZL")

    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    shell = wm = None
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
    try:
        check(shutil.which("openbox"), "the window manager openbox (scripts/setup installs it)")
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        pointer = Pointer(display)
        place_file = os.path.join(tmp, "places")
        trace_file = os.path.join(tmp, "roz.trace")
        env.update({"SUITE_FORM_PLACES": place_file, "SUITE_ROZ_TRACE": trace_file})
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "Rozlicz")]))

        def trace():
            try:
                with open(trace_file, encoding="utf-8") as f:
                    return f.read().splitlines()
            except FileNotFoundError:
                return []

        out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        road.login(r, env, "ADMIN", "admin123", "rozlicz_x_01_login.png")

        # "&Aplikacje" -> "&Rozliczenia" on the bar's menu.
        title = r.control("the bar's menu title", "QuickFrm", name="mTitle", index=1)
        check(title["text"] == "&Aplikacje", "the bar's second menu: %r" % title["text"])
        r.click(title)
        entry = wait_for("the menu's item Rozliczenia", lambda: next(
            (c for c in r.places.controls("QuickFrm")
             if c["name"] == "mT1Item" and c["text"] == "&Rozliczenia" and c["w"] > 0), None))
        r.shot("rozlicz_x_02_menu.png", env)
        start = r.click(entry)
        window = wait_for("the settlements window", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        r.timed("bar menu to the settlements window", start)
        check(window["caption"] == "Rozliczenia z dostawcami", "the window's caption: %r" % window["caption"])
        grid = r.control("the list of settlements", "MVTblFrm", name="DTable", index=1)
        icons = [c for c in r.places.controls("MVTblFrm") if c["name"] == "FastIcon" and c["w"] > 0]
        check(len(icons) >= 7, "the icon bar: %r" % [c["command"] for c in icons])
        check(r.places.control("MVTblFrm", "DTable", 2) is None, "the settlement panel waits for a settlement")
        r.settle()
        r.shot("rozlicz_x_03_list.png", env)

        # F3 on the list: the fast list of its orders.
        r.click(grid)
        r.settle(0.3)
        r.keys.press("F3")
        wait_for("the list of orders", lambda: r.places.control("MVTblFrm", "FastList", -1))
        r.settle(0.3)
        r.shot("rozlicz_x_04_orders.png", env)
        r.keys.press("Escape")
        wait_for("the list of orders closed", lambda: r.places.control("MVTblFrm", "FastList", -1) is None)

        # A new settlement for the demo's supplier paid for what was sold: Ctrl+N, his short
        # name typed into "(skrót)", Enter. His F lots come with what was sold of them since
        # the last settlement proposed; his later receipt on the usual terms stays out.
        data, temp = os.path.join(tmp, "DANE"), os.path.join(tmp, "TEMP")
        settled_before = [len(road.table(data, name)) for name in ("ROZLICZ", "TOW_ROZ")]
        supplier = next(p["IDDK"] for p in road.raw_table(data, "OSOBY") if p["NAZWASK"] == "Glina")
        names = {g["IDT"]: road.cp1250(g["NAZWA"]).strip() for g in road.raw_table(data, "TOW_HURT")}
        due = {names[p["IDT"]]: (p["ILESPRZ"] or 0) - (p["ILEROZ"] or 0) for p in road.raw_table(data, "TOW_PZ")
               if p["IDD"] == supplier and p["TYP"].startswith("F")}
        check(len(due) == 2 and all(q > 0 for q in due.values()), "the supplier's F lots sold in part: %r" % due)
        lots_before = road.raw_table(data, "TOW_PZ")

        def new_for_glina():
            r.click(grid)
            r.settle(0.3)
            r.keys.press("n", ctrl=True)
            r.click(r.control("the supplier's short name", "MVTblFrm", name="C7Text", index=0))
            r.settle(0.3)
            r.keys.type("Glina")
            r.keys.press("Return")

        new_for_glina()

        def lines():
            try:
                return {road.cp1250(t["NAZWA"]).strip(): t["DOZAM"] or 0 for t in road.raw_table(temp, "ROZTMP")}
            except (OSError, ValueError):
                return None

        wait_for("the supplier's lines prepared", lambda: lines() == due)
        r.control("the lines of the settlement", "MVTblFrm", name="DTable", index=2)
        r.shot("rozlicz_x_05_prepared.png", env)

        # The net sum on invoices as the sums panel shows it: what is to be settled at the
        # purchase price.
        prices = {road.cp1250(t["NAZWA"]).strip(): t["CENA"] for t in road.raw_table(temp, "ROZTMP")}

        def money(v):
            return ("%.2f" % v).replace(".", ",")

        def net(quantities):
            return money(sum(q * prices[n] for n, q in quantities.items()))

        at = wait_for("the sum of the prepared lines", lambda: next(
            ((c["name"], c["index"]) for c in r.places.controls("MVTblFrm") if c["text"] == net(due)), None))

        def sum_shown():
            return road.text_of(r, "MVTblFrm", *at)

        # 2 typed into the first line's "Do rozliczenia" (the lines stand by name).
        first = sorted(due)[0]
        box = r.places.control("MVTblFrm", "DTable", 2)
        table_grid = r.places.grid("MVTblFrm", "DTable", 2)
        # The grid's fixed column, then the working set's: "Do rozliczenia" is its eleventh.
        col = 11
        r.click_at(*road.cell(r, box, table_grid, table_grid["top"], col))
        r.settle(0.3)
        r.keys.type("2")
        r.keys.press("Return")
        typed = dict(due, **{first: 2})
        wait_for("the sum of the quantity typed", lambda: sum_shown() == net(typed))
        r.settle(0.3)
        r.shot("rozlicz_x_06_typed.png", env)

        # Zeroing through its command on the menu, confirmed: every quantity 0.
        road.menu_item(r, "MVTblFrm", "&Edycja", "&Zerowanie")
        road.answer_boxes(r, [("wyzerowanie", "Return")], lambda: sum_shown() == "0")
        wait_for("every quantity zeroed", lambda: set((lines() or {1: 1}).values()) == {0})
        r.settle(0.3)
        r.shot("rozlicz_x_07_zeroed.png", env)

        # Two quantities typed again, Ctrl+P and Yes: the settlement is saved and shown
        # numbered with its lines and sums; the print question answered No (Backspace).
        r.click_at(*road.cell(r, box, table_grid, table_grid["top"], col))
        r.settle(0.3)
        r.keys.type("2")
        r.keys.press("Return")
        second = sorted(due)[1]
        r.click_at(*road.cell(r, box, table_grid, table_grid["top"] + 1, col))
        r.settle(0.3)
        r.keys.type("1")
        r.keys.press("Return")
        saved_q = {first: 2, second: 1}
        wait_for("the sum of both quantities", lambda: sum_shown() == net(saved_q))
        r.keys.press("p", ctrl=True)
        seen_boxes = []
        seen = road.answer_boxes(r, [("zapisać rozliczenie", "Return"), ("wydrukować", "BackSpace")],
                                 lambda: len(road.table(data, "ROZLICZ")) == settled_before[0] + 1
                                 and r.places.form("InfoBoxFrm") is None and len(seen_boxes) >= 2, seen=seen_boxes)
        check(any("wydrukować" in t for t in seen), "the print question asked: %r" % seen)
        header = road.raw_table(data, "ROZLICZ")[-1]
        number = road.cp1250(header["NUMER"]).strip()
        check(number and road.cp1250(header["NUMWEW"]).startswith("0000"), "numbered: %r" % header)
        wait_for("the saved settlement shown", lambda: road.text_of(r, "MVTblFrm", "C7Label", 2).strip() == number)
        written = [t for t in road.raw_table(data, "TOW_ROZ") if t["IDR"] == header["IDR"]]
        check(sorted(t["ILOSC"] for t in written) == [1, 2], "its two lines: %r" % written)
        check(sum_shown() == net(saved_q), "its sums shown")
        settled = {names[p["IDT"]]: p["ILEROZ"] or 0 for p in road.raw_table(data, "TOW_PZ")
                   if p["IDD"] == supplier and p["TYP"].startswith("F")}
        before = {names[p["IDT"]]: p["ILEROZ"] or 0 for p in lots_before
                  if p["IDD"] == supplier and p["TYP"].startswith("F")}
        check(settled == {n: before[n] + saved_q[n] for n in before}, "the lots raised: %r" % settled)
        r.settle(0.3)
        r.shot("rozlicz_x_08_saved.png", env)

        # "Ko&ryguj": the saved settlement's lines in the correction's table; the first line's
        # "Ma być" lowered from 2 to 1 (a first click takes the focus from the note), Ctrl+P,
        # Yes: a correction numbered with "K", carrying the difference alone.
        road.menu_item(r, "MVTblFrm", "&Rozliczenia", "Ko&ryguj")

        def correction():
            try:
                return {road.cp1250(t["NAZWA"]).strip(): (t["DOZAM"] or 0, t["DOKOR"] or 0)
                        for t in road.raw_table(temp, "ROZTMP")}
            except (OSError, ValueError):
                return None

        wait_for("the correction's lines", lambda: correction() == {n: (q, q) for n, q in saved_q.items()})
        r.settle(0.3)
        r.shot("rozlicz_x_09_correction.png", env)
        box = r.places.control("MVTblFrm", "DTable", 2)
        table_grid = r.places.grid("MVTblFrm", "DTable", 2)
        should_be = 10  # "Ma być" in the correction's set
        for _ in range(2):
            r.click_at(*road.cell(r, box, table_grid, table_grid["top"], should_be))
            r.settle(0.3)
        r.keys.type("1")
        r.keys.press("Return")
        r.keys.press("Down")
        wait_for("the corrected quantity", lambda: (correction() or {}).get(first) == (2, 1))
        r.keys.press("p", ctrl=True)
        seen_boxes = []
        road.answer_boxes(r, [("zapisać korektę", "Return"), ("wydrukować", "BackSpace")],
                          lambda: len(road.table(data, "ROZLICZ")) == settled_before[0] + 2
                          and r.places.form("InfoBoxFrm") is None and len(seen_boxes) >= 2, seen=seen_boxes)
        kor = road.raw_table(data, "ROZLICZ")[-1]
        kor_number = road.cp1250(kor["NUMER"]).strip()
        check(kor_number.endswith("K") and int(kor["IDR2"]) == int(header["IDR"]), "the correction: %r" % kor)
        kor_lines = [t for t in road.raw_table(data, "TOW_ROZ") if t["IDR"] == kor["IDR"]]
        check([t["ILOSC"] for t in kor_lines] == [-1], "the correction's line: %r" % kor_lines)
        wait_for("the correction shown", lambda: road.text_of(r, "MVTblFrm", "C7Label", 2).strip() == kor_number)

        # "Pokaż kory&gowany": the corrected settlement again.
        road.menu_item(r, "MVTblFrm", "&Rozliczenia", "Pokaż kory&gowany")
        wait_for("the corrected settlement shown", lambda: road.text_of(r, "MVTblFrm", "C7Label", 2).strip() == number)

        # "Do&kument dostawcy...": Yes, the supplier's number typed, the dates as offered, OK:
        # the purchase document of its F lines with its liability; the settlement marked.
        road.menu_item(r, "MVTblFrm", "&Rozliczenia", "Do&kument dostawcy")
        road.answer_boxes(r, [("wygenerowany dokument dostawcy", "Return")],
                          lambda: r.places.form("AskDokDost") is not None)
        number_box = r.control("the supplier's document number", "AskDokDost", name="DDText", index=0)
        r.settle(0.3)
        r.shot("rozlicz_x_10_supplier_doc.png", env)
        r.click(number_box)
        r.settle(0.3)
        r.keys.type("FV 55/2026")
        r.click(r.control("the OK button", "AskDokDost", name="msgFBut", index=0))

        def supplier_docs():
            return [d for d in road.raw_table(data, "DOKUMENT")
                    if d["RDOK"] == "D" and road.cp1250(d["NUMER"]).strip() == "FV 55/2026"]

        wait_for("the supplier's document", lambda: len(supplier_docs()) == 1)
        doc = supplier_docs()[0]
        marked = road.raw_table(data, "ROZLICZ")[-2]
        check(doc["IDDK"] == supplier and doc["NALTYP"] == "N_-", "the document: %r (%r)" % (doc, supplier))
        check(marked["STATUS"][1:2] == "x", "the settlement marked: %r" % marked)
        doc_lines = [t for t in road.raw_table(data, "TOW_DOK") if t["IDF"] == doc["IDF"] and t["RDOK"] == "D"]
        check(sorted(t["ILOSC"] for t in doc_lines) == [1, 2], "the document's lines: %r" % doc_lines)
        wait_for("the note's line shown", lambda: road.text_of(r, "MVTblFrm", "C7Text", 2).startswith("Otrzymano"))
        r.settle(0.3)
        r.shot("rozlicz_x_11_supplier_doc_made.png", env)
        # Again: refused.
        road.menu_item(r, "MVTblFrm", "&Rozliczenia", "Do&kument dostawcy")
        refused = road.answer_boxes(r, [("już wygenerowany", "Return")],
                                    lambda: r.places.form("InfoBoxFrm") is None and len(refused_boxes) >= 1,
                                    seen=(refused_boxes := []))
        check(len(supplier_docs()) == 1, "one document: %r" % refused)

        # In a new settlement of the supplier, the first line's lot changed to "P" in
        # "Zmiana sposobu &rozliczania towaru": the line stays, the lot is P now; the new
        # settlement left unsaved (No).
        r.keys.press("p", ctrl=True)
        wait_for("the list again", lambda: r.places.control("MVTblFrm", "DTable", 2) is None)
        new_for_glina()
        wait_for("the supplier's lines prepared again", lambda: lines() is not None and len(lines()) == 2)
        box = r.places.control("MVTblFrm", "DTable", 2)
        table_grid = r.places.grid("MVTblFrm", "DTable", 2)
        r.click_at(*road.cell(r, box, table_grid, table_grid["top"], 4))
        r.settle(0.3)
        road.menu_item(r, "MVTblFrm", "&Edycja", "Zmiana sposobu")
        option = r.control("the option P", "TowParams", name="DokOpt", index=1)
        r.settle(0.3)
        r.shot("rozlicz_x_12_lot_method.png", env)
        r.click(option)
        r.settle(0.3)
        r.click(r.control("the OK button", "TowParams", name="msgFBut", index=0))
        road.answer_boxes(r, [("zmianę sposobu rozliczania", "Return")],
                          lambda: any(p["IDD"] == supplier and p["TYP"].startswith("P")
                                      for p in road.raw_table(data, "TOW_PZ")))
        wait_for("the line kept", lambda: lines() is not None and len(lines()) == 2)
        r.keys.press("p", ctrl=True)
        road.answer_boxes(r, [("zapisać rozliczenie", "BackSpace")],
                          lambda: r.places.control("MVTblFrm", "DTable", 2) is None)

        # "&Opcje...": the first box ticked, OK confirms; the program keeps it.
        road.menu_item(r, "MVTblFrm", "&Rozliczenia", "&Opcje")
        first_box = r.control("the first option", "OptionsForm", name="CheckOpt", index=0)
        r.settle(0.3)
        r.shot("rozlicz_x_13_options.png", env)
        r.click(first_box)
        r.settle(0.3)
        r.click(r.control("the OK button", "OptionsForm", name="msgFBut", index=0))
        wait_for("the options closed", lambda: r.places.form("OptionsForm") is None)

        # F12 ends the program; its window's place is kept in its own section.
        r.keys.press("F12")
        wait_for("the settlements program's end", lambda: "end" in trace())
        with open(ini, "rb") as f:
            text = f.read().decode("cp1250")
        check("[Rozliczenia z dostawcami]" in text, "the program's section written: %r" % text)
        check("ParamRozliczeń=1" in text, "the option kept for the next start: %r" % text)
        for what, seconds in r.times:
            print("%s: %.2f s" % (what, seconds))
    except AssertionError:
        road.report_failure(SHOTS, "rozlicz_x_failed.png", env, r.places.paths)
        raise
    finally:
        for p in (shell, wm):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
