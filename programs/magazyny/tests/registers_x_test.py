"""The warehouses and the dictionary as a new user meets them, in a real X server (Xvfb) with
a window manager, driven only through the X server's pointer and keys (XTEST) at the places
the programs keep of their windows (ui/formseam.h): the storekeeper MAREK logs in on the
installed demo, "&Aplikacje" > "&Magazyny" on the bar starts the warehouses program with the
demo's three active warehouses; "Sklep firmowy" clicked, "&Dane" > "Rozpoczęcie/zakończenie
&inwentaryzacji" and Yes put it under stocktaking (its picture in the number cell, "1" in
MAGAZYNY), the same item and Yes end it; F12 ends the program. Beside it the documents program
runs from the start: a receipt typed for "Sklep firmowy" is refused its save while the shop is
under stocktaking and saved once the stocktaking is ended; a warehouse added then (F4, its
name, the row left, Yes) is offered by the warehouse list of the running program's next
receipt and kept by the field. The salesperson ANNA is refused
the warehouses (no right 94). The Administrator ADMIN: "&Aplikacje" > "&Słownik" (its small first window
maximised), "&Grupy" >
"Numeracje dokumentów", a scheme's mask typed as "FV" becomes "#N/FV #R"; "Rodzaje płatności",
F4, "Przelew 21" and 21 days, the row left: the new payment kind is stored, and the
documents program running since before offers it in a new invoice's payment list and keeps it
in the field. Every step is
photographed; the grid's texts are read from the places file, the records from the tables.

    registers_x_test.py <build folder> <screenshot folder>
"""

import datetime
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import SCREEN, Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
NUMBER, NAME = 3, 4  # the warehouses grid's columns (after the id and the selection mark)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("registersx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "magazyny", "slownik", "Dokument"))
    data = os.path.join(tmp, "DANE")
    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "magazyny.trace")
    dict_trace = os.path.join(tmp, "slownik.trace")
    dok_trace = os.path.join(tmp, "dok.trace")
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_MG_TRACE": trace_file, "SUITE_SL_TRACE": dict_trace,
                "SUITE_DOK_TRACE": dok_trace})
    places = Places([place_file + "." + p for p in ("Solvshell", "magazyny", "slownik", "Dokument")])
    # The programs' main windows share their form name: each step reads the bar and one program.
    bar_file = place_file + ".Solvshell"
    mg_places, sl_places, dk_places = (Places([bar_file, place_file + "." + p]) for p in ("magazyny", "slownik",
                                                                                          "Dokument"))
    try:
        pointer = Pointer(x.display)
        r = road.Road(pointer, SHOTS, mg_places)

        def dok_trace_lines():
            return road.lines(dok_trace)

        def open_documents(photo):
            r.places = dk_places
            road.open_documents(r, env, r.control("the bar", "QuickFrm", command="RUN,DOKUMENT"), dok_trace_lines,
                                photo)

        def start_shell(n):
            return subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
                os.path.join(tmp, "shell%d.out" % n), "w"), stderr=subprocess.STDOUT, start_new_session=True)

        def end_suite(shell):
            r.click(r.places.control("QuickFrm", command="KONIEC"))
            wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
            if os.path.exists(dok_trace):
                wait_for("the documents program's end", lambda: "end" in dok_trace_lines())
                os.remove(dok_trace)
            for path in places.paths:
                road.forget(path)  # the ended suite's last places

        def window():
            return r.places.form("MVTblFrm")

        def rows():
            gr = r.places.grid("MVTblFrm", "DTable", 1)
            if not gr:
                return {}
            return {n: cells for n, cells in gr["cells"].items() if n >= gr["fixed"] and len(cells) > NAME}

        def type_cell(row, col, text):
            """A cell of the dictionary clicked, emptied by Delete (the run's first edit shows
            its warning first, answered, and the cell emptied again), typed, Enter."""
            for attempt in range(2):
                g = r.places.control("MVTblFrm", "DTable", 1)
                gr = r.places.grid("MVTblFrm", "DTable", 1)
                r.click_at(*road.cell(r, g, gr, row, col))
                r.settle(0.3)
                r.keys.press("Delete")
                r.settle(0.5)
                if r.places.form("InfoBoxFrm") is None:
                    break
                title = road.text_of(r, "InfoBoxFrm", "iTitle", 1)
                check(attempt == 0 and title == "Edycja danych słownika.", "an unexpected box: %r" % title)
                r.shot("registers_x_09a_warning.png", env)
                r.keys.press("Return")
                wait_for("the warning closed", lambda: r.places.form("InfoBoxFrm") is None)
                r.settle(0.3)
            r.keys.type(text)
            r.keys.press("Return")
            r.settle(0.3)

        def warehouse(idm):
            return next(m for m in road.table(data, "MAGAZYNY") if m["IDLAN"] == "B" and int(m["IDM"]) == idm)

        # --- The storekeeper: a receipt for the shop in the documents program, held back by
        # a stocktaking of the shop begun in the warehouses program, saved once it is ended ------
        def warehouses_started(photo=None):
            r.places = mg_places
            road.menu_item(r, "QuickFrm", "&Aplikacje", "&Magazyny", photo, env)
            wait_for("the warehouses program's start", lambda: "running" in road.lines(trace_file) and window())
            return r.control("the warehouses grid", "MVTblFrm", name="DTable", index=1)

        def warehouses_ended():
            r.keys.press("F12")
            wait_for("the warehouses program's end", lambda: "end" in road.lines(trace_file))
            for path in (trace_file, place_file + ".magazyny"):
                road.forget(path)  # the ended program's last trace and places

        def stocktaking(g, state, photo, menu_photo=None):
            """The shop's row clicked, "Rozpoczęcie/zakończenie &inwentaryzacji", Yes."""
            gr = r.places.grid("MVTblFrm", "DTable", 1)
            shop = next(n for n, c in rows().items() if c[NAME].strip() == "Sklep firmowy")
            r.click_at(*road.cell(r, g, gr, shop, NAME))
            r.settle(0.3)
            road.menu_item(r, "MVTblFrm", "&Dane", "Rozpoczęcie/zakończenie &inwentaryzacji", menu_photo, env)
            seen = road.answer_boxes(r, [("inwentaryzację", "Return")], lambda: warehouse(2)["FLAGS"][:1] == state)
            check(len(seen) == 1 and "Sklep firmowy" in seen[0], "the question: %r" % seen)
            r.settle()
            r.shot(photo, env)

        shell = start_shell(1)
        road.login(r, env, "MAREK", "marek123", "registers_x_01_login.png")
        open_documents("registers_x_01a_documents.png")
        road.command_click(r, dok_trace_lines, "=S4", "command =S4")
        road.new_document(r, env, dok_trace_lines, "ZAK_P", "P", "registers_x_01b_receipt.png", ask="AskPz")
        road.pick_contractor(r, "Zak", key="Return")
        theirs = "FA 21/12/2026"
        road.supplier_document(r, theirs, datetime.date.today() - datetime.timedelta(days=1))
        # The receipt's warehouse: part of the shop's name typed into its field, its list's choice.
        r.click(r.control("the warehouse field", "MVTblFrm", name="DBText", index=11))
        wait_for("the documents window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.keys.type("Sklep")
        shown = wait_for("the warehouses list", lambda: road.steady_list(r))
        gr = r.places.grid("MVTblFrm", shown[0]["name"], shown[0]["index"])
        at = next(i for i, (n, cells) in enumerate(sorted(gr["cells"].items()))
                  if any(c.strip() == "Sklep firmowy" for c in cells))
        r.click_at(shown[0]["x"] + shown[0]["w"] // 3, shown[0]["y"] + gr["tops"][at] + 7)
        wait_for("the warehouses list closed", lambda: not road.lists_shown(r))
        r.keys.press("Tab")
        wait_for("the shop as the receipt's warehouse",
                 lambda: (road.text_of(r, "MVTblFrm", "DBText", 11) or "").strip() == "Sklep firmowy")
        road.type_line(r, env, 1, "Koperta C6", "10", dok_trace_lines, "0,12")
        r.settle()
        r.shot("registers_x_01c_receipt_shop.png", env)

        def receipts():
            return [d for d in road.table(data, "DOKUMENT") if d["RDOK"] == "P" and d["NUMER2"].strip() == theirs]

        start = time.monotonic()
        g = warehouses_started("registers_x_02_menu.png")
        r.timed("bar menu to the warehouses window", start)
        names = wait_for("the warehouses shown", lambda: [c[NAME].strip() for c in rows().values() if c[NAME].strip()])
        check(sorted(names) == ["Magazyn Bydgoszcz", "Magazyn główny", "Sklep firmowy"],
              "the active warehouses: %r" % names)
        r.shot("registers_x_03_warehouses.png", env)
        stocktaking(g, "1", "registers_x_04_stocktaking.png", "registers_x_04_menu_dane.png")
        warehouses_ended()

        # The receipt's save, refused while the shop is under stocktaking.
        r.places = dk_places
        r.click(r.places.control("MVTblFrm", command="=ZAPISZ"))
        wait_for("the refusal", lambda: r.places.form("InfoBoxFrm"))
        r.settle(0.3)
        r.shot("registers_x_04a_save_refused.png", env)
        seen = road.answer_boxes(r, [("inwentaryzacja", "Return")], lambda: r.places.form("InfoBoxFrm") is None)
        check(len(seen) == 1 and seen[0].startswith("W wybranym magazynie przeprowadzana jest inwentaryzacja..."),
              "the refusal: %r" % seen)
        check(receipts() == [], "no receipt stored under the stocktaking: %r" % receipts())

        g = warehouses_started()
        stocktaking(g, "0", "registers_x_05_stocktaking_ended.png")
        # A new warehouse: F4, its name in the new row, the row left and its save confirmed.
        r.keys.press("F4")
        r.settle()
        gr = r.places.grid("MVTblFrm", "DTable", 1)
        row = min(n for n, c in gr["cells"].items() if n >= gr["fixed"] and len(c) > NAME and not c[NAME].strip())
        r.click_at(*road.cell(r, g, gr, row, NAME))
        r.settle(0.3)
        r.keys.type("Magazyn Toruń")
        r.keys.press("Return")
        r.settle(0.3)
        r.keys.press("Up")
        road.answer_boxes(r, [("Zapis", "Return")], lambda: any(
            m["NAZWA"].strip() == "Magazyn Toruń" for m in road.table(data, "MAGAZYNY")))
        check(warehouse(5)["NAZWA"].strip() == "Magazyn Toruń", "the new warehouse numbered 5: %r" % warehouse(5))
        r.settle()
        r.shot("registers_x_05b_new_warehouse.png", env)
        warehouses_ended()
        r.places = dk_places
        road.save(r, dok_trace_lines)
        saved = wait_for("the receipt stored", receipts)
        check(len(saved) == 1 and int(saved[0]["IDM"]) == 2, "the receipt stored in the shop: %r" % saved)
        r.shot("registers_x_05a_receipt_saved.png", env)
        # The running documents program offers the new warehouse to its next receipt.
        road.new_document(r, env, dok_trace_lines, "ZAK_P", "P", "registers_x_05c_new_receipt.png", ask="AskPz")
        field = r.control("the warehouse field", "MVTblFrm", name="DBText", index=11)
        # The list's columns: the warehouse's number, then its name.
        road.pick_from_list(r, env, "MVTblFrm", field, "Magazyn", "Magazyn Toruń", "registers_x_05d_warehouse_list.png",
                            column=2)
        r.keys.press("Tab")
        r.settle()
        check((road.text_of(r, "MVTblFrm", "DBText", 11) or "").strip() == "Magazyn Toruń",
              "the new warehouse kept in the receipt: %r" % road.text_of(r, "MVTblFrm", "DBText", 11))
        end_suite(shell)

        # --- The salesperson is refused ---------------------------------------------------------
        shell = start_shell(2)
        r.places = mg_places
        road.login(r, env, "ANNA", "anna123", "registers_x_06_login_anna.png")
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Magazyny")
        # The program's refusal, then the suite manager's word that it could not reach it.
        seen = []
        road.answer_boxes(r, [("uprawnie", "Return"), ("Nie mogę się połączyć z MAGAZYNY", "Return")],
                          lambda: len(seen) == 2, seen=seen)
        check("uprawnie" in seen[0], "the refusal: %r" % seen)
        wait_for("the refused program's end", lambda: not road.running("magazyny", env))
        check(r.places.form("MVTblFrm") is None, "no warehouses window for ANNA")
        end_suite(shell)

        # --- The Administrator's dictionary -------------------------------------------------------
        shell = start_shell(3)
        road.login(r, env, "ADMIN", "admin123", "registers_x_07_login_admin.png")
        open_documents("registers_x_07a_documents.png")
        r.places = sl_places
        start = time.monotonic()
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Słownik")
        wait_for("the dictionary's start", lambda: "running" in road.lines(dict_trace) and window())
        r.timed("bar menu to the dictionary window", start)
        r.control("the dictionary grid", "MVTblFrm", name="DTable", index=1)
        # Its first place is small (4800 x 3600 twips): the title bar's maximise button.
        w = window()
        r.click_at(w["x"] + w["w"] - 26, w["y"] - 11)
        wait_for("the dictionary window maximised", lambda: (window() or {}).get("w", 0) > SCREEN[0] // 2)
        r.settle()
        road.menu_item(r, "MVTblFrm", "&Grupy", "Numeracje dokumentów", "registers_x_08_menu_grupy.png", env)
        wait_for("the numbering schemes", lambda: "Numeracje dokumentów" in (window() or {}).get("caption", ""))
        r.settle()
        gr = r.places.grid("MVTblFrm", "DTable", 1)
        mask = gr["cells"][0].index("Schemat")
        first = min(rows())
        type_cell(first, mask, "FV")
        r.keys.press("Down")
        wait_for("the mask stored", lambda: any(
            e["GRUPA"] == 30 and e["NR"] == 1 and e["TEXT2"].strip() == "#N/FV #R" for e in road.table(data, "SLOWNIK")))
        r.shot("registers_x_09_numbering.png", env)

        road.menu_item(r, "MVTblFrm", "&Grupy", "Rodzaje płatności")
        wait_for("the payment kinds", lambda: "Rodzaje płatności" in (window() or {}).get("caption", ""))
        r.settle()
        r.keys.press("F4")
        r.settle()
        gr = r.places.grid("MVTblFrm", "DTable", 1)
        titles = gr["cells"][0]
        name_col, days_col = titles.index("Rodzaje płatności"), titles.index("Ile dni")
        row = min(n for n in gr["cells"] if n >= gr["fixed"] and not gr["cells"][n][name_col].strip())
        type_cell(row, name_col, "Przelew 21")
        type_cell(row, days_col, "21")
        r.keys.press("Up")
        kinds = wait_for("the new payment kind", lambda: [
            e for e in road.table(data, "SLOWNIK") if e["GRUPA"] == 2 and e["TEXT1"].strip() == "Przelew 21"])
        check(len(kinds) == 1 and kinds[0]["TEXT2"].strip() == "21" and kinds[0]["NR"] == 4,
              "the payment kind stored: %r" % kinds)
        r.settle()
        r.shot("registers_x_10_payment_kind.png", env)
        r.keys.press("F12")
        wait_for("the dictionary's end", lambda: not road.running("slownik", env))
        # The documents program, running since before the kind was added, offers it.
        r.places = dk_places
        road.new_document(r, env, dok_trace_lines, "ZAK_V", "V", "registers_x_11_new_invoice.png")
        road.pick_contractor(r, "Kancel")
        road.pick_from_list(r, env, "MVTblFrm", road.payment_field(r), "Przelew", "Przelew 21",
                            "registers_x_11a_payment_list.png")
        r.keys.press("Tab")
        r.settle()
        kind = [c["text"].strip() for c in r.places.controls("MVTblFrm") if c["name"] == "DBText" and c["w"] > 0]
        check("Przelew 21" in kind, "the new payment kind kept in the invoice: %r" % kind)
        end_suite(shell)

        for what, seconds in r.times:
            print("registers road: %-40s %6.2f s" % (what, seconds))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "registers_x_failed.png", env, places.paths)
        raise
    finally:
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)
    print("registers road passed")


if __name__ == "__main__":
    road.run_test(main)
