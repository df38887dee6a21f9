"""The receivables program as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the
bar's "Należności" icon starts the receivables program, whose window lists the open
receivables and liabilities by contractor, the liability of the supplier's invoice that the
settlements program registered among them. F4 begins a new row: a customer's short name in
"Kontrahent" (taken from the list), 150 in "Kwota", "Przelew 7" in "Płatność" gives the
due date a week from today; Down leaves the row and writes it, a receivable entered by hand.
Ctrl+Z marks it; "Informacja o zaległościach" of the menu "Dane" shows the global sums.
The bar's "Płatności" starts the payments program, whose window opens over this one: brought
back to the top through the window manager, a row of another contractor clicked here moves the
payments program to that contractor's documents. A KP of 100 for the same
customer saved there shows at once as paid here. "Koniec" ends the suite. ANNA (no right to add receivables) then finds F4 doing nothing.
Every step is photographed.

    duesbook_x_test.py <build folder> <screenshot folder>
"""

import datetime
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
CAPTION = "Należności i zobowiązania kontrahentów"
# The columns of the first column set: "?", Kontrahent, Num k., Konto, Kwota, Zapłacone,
# Płatność, Data płat., Data dok., Opis należności.
COL_NAME, COL_AMOUNT, COL_PAID, COL_PAYMENT, COL_DUE = 2, 5, 6, 7, 8


def day_number(date):
    return (date - datetime.date(1899, 12, 30)).days


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("duesx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "duesbook", "Kasa"))
    data = os.path.join(tmp, "DANE")
    people = road.table(data, "OSOBY")
    # A customer whose name begins with his short name: the list under the cell, which
    # goes by names, stands on him as the short name is typed.
    customer = next(o for o in people if o["NAZWASK"].strip() and not o["TYP"].strip()
                    and o["NAZWA"].upper().startswith(o["NAZWASK"].strip().upper())
                    and (o["FLAGS"].strip() or "0")[0] == "0")
    short, name = customer["NAZWASK"].strip(), customer["NAZWA"].strip()

    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "dues.trace")
    kasa_trace = os.path.join(tmp, "kasa.trace")
    paths = [place_file + "." + p for p in ("Solvshell", "duesbook")]
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DUES_TRACE": trace_file, "SUITE_KAS_TRACE": kasa_trace})
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places(paths))

        def trace():
            return road.lines(trace_file)

        def grid():
            return r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)

        def cells(row):
            return grid()[1]["cells"].get(row, [])

        def start(user, password, photo):
            nonlocal shell
            out = open(os.path.join(tmp, "shell.out"), "a")
            shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
            road.login(r, env, user, password, photo)
            icon = r.control("the bar's Należności icon", "QuickFrm", command="RUN,DUESBOOK")
            mark = len(trace())
            r.click(icon)
            window = wait_for("the receivables window",
                              lambda: "running" in trace()[mark:] and r.places.form("MVTblFrm"))
            check(window["caption"].startswith(CAPTION), "the window's caption: %r" % window["caption"])
            r.settle()
            started = [int(l.split()[1]) for l in trace()[mark:] if l.startswith("started ")]
            return started[0] if started else -1

        def end():
            r.click(r.places.control("QuickFrm", command="KONIEC"))
            wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
            wait_for("the receivables program's end", lambda: trace() and trace()[-1] == "end")

        ms = start("ADMIN", "admin123", "duesbook_x_01_login.png")
        g, gr = grid()
        check(gr and gr["rows"] > 3, "the open receivables listed: %r" % (gr,))
        r.shot("duesbook_x_02_window.png", env)
        # The liability of the supplier's invoice that the settlements program registered.
        supplied = next(d for d in road.table(data, "DOKUMENT") if d["RDOK"].strip() == "D"
                        and d["NUMER"].strip() == "FV/7/2026")
        supplier = next(o["NAZWA"].strip() for o in people if int(o["IDDK"]) == int(supplied["IDDK2"]))
        owed = "(-%s)" % ("%.2f" % supplied["SBRUTTO"]).replace(".", ",")
        check([c for c in gr["cells"].values() if len(c) > COL_AMOUNT and c[COL_NAME].strip() == supplier
               and c[COL_AMOUNT].strip() == owed and "FV/7/2026" in " ".join(c)
               and c[COL_PAYMENT].strip() and not c[COL_PAYMENT].startswith("?")],
              "the supplier's liability %s of %s listed: %r" % (owed, supplier, gr["cells"]))

        # F4 on the first row: a new row there, typed into cell by cell.
        top = gr["top"]
        r.click_at(*road.cell(r, g, gr, top, COL_NAME))
        r.settle(0.3)
        r.keys.press("F4")
        wait_for("the new row", lambda: not "".join(cells(top)).strip())
        r.settle(0.3)
        r.click_at(*road.cell(r, *grid(), top, COL_NAME))
        r.settle(0.3)
        r.keys.type(short)
        wait_for("the contractors list", lambda: road.lists_shown(r))
        road.steady_list(r)
        r.keys.press("Return")
        wait_for("the customer taken", lambda: (cells(top) + [""] * 3)[COL_NAME].strip() == name)
        r.settle(0.3)
        road.type_in_cell(r, top, COL_AMOUNT, "150")
        r.click_at(*road.cell(r, *grid(), top, COL_PAYMENT))
        r.settle(0.3)
        r.keys.type("Przelew 7")
        # The one kind that begins so completes the text, and the list closes after a
        # completion: the list may be gone before its place is ever written.
        wait_for("the payment kind completed", lambda: road.lists_shown(r) or (
            road.text_of(r, "MVTblFrm", "TEdit", 1) or "").startswith("Przelew 7 dni"))
        road.steady_list(r)
        r.keys.press("Return")
        due = (datetime.date.today() + datetime.timedelta(days=7)).strftime("%d.%m.%Y")
        wait_for("the due date a week on", lambda: (cells(top) + [""] * 8)[COL_DUE].strip() == due)
        r.shot("duesbook_x_03_new_row.png", env)
        before = len(road.table(data, "DOKUMENT"))
        r.keys.press("Down")
        rows = wait_for("the receivable written", lambda: [
            d for d in road.table(data, "DOKUMENT")[before:] if d["RDOK"] == "$"])
        new = rows[0]
        check(int(new["IDDK2"]) == int(customer["IDDK"]) and abs(float(new["SBRUTTO"]) - 150) < 0.005
              and new["NALTYP"].strip() == "N_+"
              and int(new["CDATAP"]) == day_number(datetime.date.today()) + 7
              and new["CHECK"].strip() == "X001", "the receivable entered by hand: %r" % (new,))
        r.settle()

        # Ctrl+Z on its row marks it.
        mark = len(trace())
        row = wait_for("its row", lambda: next(
            (i for i, c in grid()[1]["cells"].items()
             if len(c) > COL_AMOUNT and c[COL_NAME].strip() == name and c[COL_AMOUNT].strip() == "150,00"),
            None))
        r.click_at(*road.cell(r, *grid(), row, COL_AMOUNT))
        r.settle(0.3)
        r.keys.press("z", ctrl=True)
        wait_for("the mark", lambda: "command =ADDSEL" in trace()[mark:])
        r.settle()
        r.shot("duesbook_x_04_marked.png", env)

        # The global sums.
        road.menu_item(r, "MVTblFrm", "&Dane", "Informacja o zale", "duesbook_x_05_menu.png", env)
        wait_for("the sums", lambda: "Globalna informacja" in (road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""))
        r.settle()
        r.shot("duesbook_x_06_sums.png", env)
        r.keys.press("Return")
        wait_for("the box closed", lambda: not r.places.form("InfoBoxFrm"))

        # The payments program beside it: a KP of 100 for the customer, saved there, and
        # what it paid shows here at once.
        def paid_cells():
            return {i: c[COL_PAID].strip() for i, c in grid()[1]["cells"].items()
                    if len(c) > COL_PAID and c[COL_NAME].strip() == name}
        before = paid_cells()
        k = road.Road(r.x, SHOTS, Places([place_file + ".Kasa", place_file + ".Solvshell"]))
        r.click(r.control("the bar's Płatności icon", "QuickFrm", command="RUN,KASA"))
        wait_for("the payments window", lambda: "running" in road.lines(kasa_trace) and k.places.form("MVTblFrm"))
        k.settle()

        # The payments window opened over this one. Brought back to the top, the row of the
        # supplier's liability clicked here: the payments program, in its order by contractors,
        # moves to his cash documents; Ctrl+I there shows his settlement window, which lists
        # the liability of his invoice.
        def kasa_top():
            kg = k.places.grid("MVTblFrm", "DTable", 1) or {"cells": {}, "top": 0}
            return " ".join(kg["cells"].get(kg["top"], []))
        supplier_id = int(supplied["IDDK2"])
        check(supplier_id in {int(c["IDDK"]) for c in road.table(data, "KASA") if c["IDDK"]},
              "the demo's supplier %s has cash documents" % supplier)
        shown_first = wait_for("the payments grid's first row", lambda: kasa_top().strip())
        check(supplier not in shown_first, "the payments program starts elsewhere: %r" % shown_first)
        row = next(i for i, c in sorted(grid()[1]["cells"].items())
                   if len(c) > COL_AMOUNT and c[COL_NAME].strip() == supplier and c[COL_AMOUNT].strip() == owed)
        kasa_caption = k.places.form("MVTblFrm")["caption"]
        road.raise_window(r, CAPTION)
        wait_for("the receivables window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.settle(0.3)
        kasa_mark = len(road.lines(kasa_trace))
        r.click_at(*road.cell(r, *grid(), row, COL_AMOUNT))
        wait_for("the payments program told", lambda: [
            l for l in road.lines(kasa_trace)[kasa_mark:] if l.startswith("dde DKFIND,") and l.endswith(",%d" % supplier_id)])
        wait_for("the payments program on %s" % supplier, lambda: supplier in kasa_top())
        road.raise_window(r, kasa_caption)
        wait_for("the payments window active", lambda: (k.places.form("MVTblFrm") or {}).get("active"))
        k.settle()
        r.shot("duesbook_x_06b_kasa_moved.png", env)
        k.keys.press("i", ctrl=True)

        def settlement_rows():
            g = k.places.grid("PaqFrm", "Grid", 4)
            return [" ".join(c) for c in (g or {"cells": {}})["cells"].values()]
        listed = wait_for("the supplier's settlement window", lambda: [
            t for t in settlement_rows() if "za FV/7/2026" in t])
        check(any(("%.2f" % -supplied["SBRUTTO"]).replace(".", ",") in t for t in listed),
              "the liability in the supplier's settlement window: %r" % settlement_rows())
        k.settle()
        r.shot("duesbook_x_06c_supplier_settlement.png", env)
        k.keys.press("Escape")
        wait_for("the settlement window hidden", lambda: k.places.form("PaqFrm") is None)
        k.settle()
        mark = len(trace())
        road.cash_document(k, name, "100")
        wait_for("the KP saved", lambda: [l for l in road.lines(kasa_trace) if l.startswith("saved ")])
        wait_for("the receivables told", lambda: [l for l in trace()[mark:]
                                                  if l == "dde NREFRESH,%d" % int(customer["IDDK"])])
        changed = wait_for("what the KP paid shown", lambda: {i: v for i, v in paid_cells().items()
                                                              if before.get(i) != v})
        check(all(v not in ("", "0") for v in changed.values()), "the amounts paid: %r" % changed)
        k.settle()
        r.shot("duesbook_x_07_paid_by_kp.png", env)
        end()

        # ANNA may edit but not add: F4 leaves the grid as it is.
        ms_anna = start("ANNA", "anna123", "duesbook_x_08_login_anna.png")
        g, gr = grid()
        top = gr["top"]
        shown = cells(top)
        r.click_at(*road.cell(r, g, gr, top, COL_AMOUNT))
        r.settle(0.3)
        mark = len(trace())
        r.keys.press("F4")
        r.settle()
        check(cells(top) == shown and not [l for l in trace()[mark:] if l.startswith("command")],
              "F4 does nothing for ANNA")
        r.shot("duesbook_x_09_anna.png", env)
        end()
        print("duesbook: the start took %d ms (ADMIN), %d ms (ANNA)" % (ms, ms_anna))
        print("duesbook photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "duesbook_x_failed.png", env, paths + [trace_file])
        raise
    finally:
        road.stop(shell, x)
        shutil.rmtree(tmp, ignore_errors=True)
    print("duesbook X test passed")


if __name__ == "__main__":
    road.run_test(main)
