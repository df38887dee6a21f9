"""The payments program as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ANNA logs in on the installed demo, the
bar's "Płatności" icon starts the payments program, whose window lists the cash records;
F3 and the second order ("Dokumenty wg numerów"), F2 and a KP's number typed: the row of
that KP is current; Ctrl+I shows the settlement window of its contractor. Ctrl+N opens a
new cash document (the kind asked: KP/KW): a customer with overdue invoices from the list
by name, Enter in "Konto" for the default account (emptied, "N" typed: the accounts' list
stands on the receivables accounts and offers it below them), a sum spread over his invoices, F12
cancels: the cash and documents tables stay as they were. Saved again with Ctrl+Z, the table
stands on the new KP. Ctrl+S shows the cash state of ANNA's station on the demo's last day,
as her KP and KW of that day add up; [K] and 50 confirmed grow it by 50; in the order by
stations and days the correction's row ("Got", "(nd)") is refused F5 without right 87; Ctrl+K
in a new document shows the customer's balances. The cash report by the keys P and D and by
clicks on their buttons: the report manager's preview and the PDF printed, a click as fast as
its key. The modal windows (the cash state, the
correction over it, the refusal's box) stand in front of the window they interrupt: each is
transient for it, and stays on top after a click on that window and after an ACTIVATE, as the
report manager sends one after every print job. "Koniec" on the bar ends the suite and the
payments program with it. Every step is photographed.

    kasa_x_test.py <build folder> <screenshot folder>
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
CAPTION = "Płatności - wpłaty i wypłaty"


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("kasax-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Kasa", "reportdesk", "libreportkit.so"))
    # The payments program's printouts: the shipped definitions in the program folder's
    # RAPORTY; the report manager prints into PDF files of the local folder.
    shutil.copytree(os.path.join(BIN, "RAPORTY"), os.path.join(prog, "RAPORTY"))
    local = os.path.join(tmp, "TEMP")
    data = os.path.join(tmp, "DANE")
    cash = road.table(data, "KASA")
    # The KP of a cash sale on an invoice: a contractor's, with its number.
    kp = next(k for k in cash if k["TYP"] == "K+N" and k["IDDK"].strip() and "VAT" in k["OPIS"])

    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "kasa.trace")
    paths = [place_file + "." + p for p in ("Solvshell", "Kasa", "reportdesk")]
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_KAS_TRACE": trace_file})
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places(paths))

        def trace():
            return road.lines(trace_file)

        def state():
            """The payments program's state word, asked as a peer asks it."""
            def tool(*args):
                return subprocess.run([os.path.join(BIN, "ddetool")] + list(args), env=env, capture_output=True,
                                      text=True, timeout=60)
            check(tool("execute", "Kasa|PlugT", "APP_STATE").returncode == 0, "APP_STATE executed")
            return tool("request", "Kasa|PlugT", "TalkMaster").stdout.strip()

        def activate():
            """ACTIVATE on the payments program's topic, as the report manager sends it after a
            print job."""
            done = subprocess.run([os.path.join(BIN, "ddetool"), "execute", "Kasa|PlugT", "ACTIVATE"], env=env,
                                  capture_output=True, text=True, timeout=60)
            check(done.returncode == 0, "ACTIVATE executed: %s" % done.stderr)

        def current_row(mark):
            rows = [l for l in trace()[mark:] if l.startswith("row ")]
            return int(rows[-1].split()[1]) if rows else 0

        out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        road.login(r, env, "ANNA", "anna123", "kasa_x_01_login.png")
        icon = r.control("the bar's Płatności icon", "QuickFrm", command="RUN,KASA")
        start = r.click(icon)
        window = wait_for("the payments window", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        seconds = time.monotonic() - start
        check(window["caption"] == CAPTION, "the window's caption: %r" % window["caption"])
        r.settle()
        grid = r.places.grid("MVTblFrm", "DTable", 1)
        check(grid and grid["rows"] > 5, "the cash records listed: %r" % (grid,))
        r.shot("kasa_x_02_window.png", env)
        check(state().startswith("1100 0111"), "icons and status shown, order 1, a record current")

        # F3: the orders; the second one, "Dokumenty wg numerów".
        r.keys.press("F3")
        wait_for("the list of orders", lambda: r.places.control("MVTblFrm", "FastList", -1))
        r.settle(0.3)
        r.shot("kasa_x_03_orders.png", env)
        r.keys.press("Down")
        r.keys.press("Return")
        r.settle()
        wait_for("order 2", lambda: state()[6:7] == "2")

        # F2 on the table (a click on its first row gives it the keyboard): the KP's number
        # typed finds its row.
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, grid["top"], 3))
        r.settle(0.3)
        mark = len(trace())
        r.keys.press("F2")
        wait_for("the search line", lambda: r.places.form("FsEditFrm"), limit=60)
        r.settle(0.3)
        r.keys.type(kp["NUMER"].strip().upper())
        r.shot("kasa_x_04_search.png", env)
        r.keys.press("Return")
        r.settle()
        number = wait_for("the KP's row", lambda: current_row(mark) and
                          road.table(data, "KASA")[current_row(mark) - 1]["NUMER"].strip() == kp["NUMER"].strip())
        r.shot("kasa_x_05_found.png", env)

        # Ctrl+I: the settlement window of the KP's contractor.
        r.keys.press("i", ctrl=True)
        wait_for("the settlement window", lambda: r.places.form("PaqFrm"))
        r.settle()
        r.shot("kasa_x_06_settlement.png", env)

        # Ctrl+N on the main window: a new KP for a customer with overdue invoices.
        docs = road.table(data, "DOKUMENT")
        def unpaid(d):
            return float(d["SBRUTTO"] or 0) - float(d["SPLATA"] or 0)
        open_docs = [d for d in docs if d["NALTYP"].startswith("N_+") and d["RDOK"] == "V"
                     and int(d["KONTO"] or 0) == 2 and abs(unpaid(d)) > 0.005]
        check(open_docs, "the demo has open invoices on transfer terms")
        first = min(open_docs, key=lambda d: int(d["CDATAP"]))
        party = int(first["IDDK2"])
        # Every open document of his on the account: the corrections' liabilities too.
        mine = [d for d in docs if d["NALTYP"].startswith("N") and int(d["IDDK2"] or 0) == party
                and int(d["KONTO"] or 0) == 2 and abs(unpaid(d)) > 0.005]
        name = next(o["NAZWA"] for o in road.table(data, "OSOBY") if int(o["IDDK"] or 0) == party).strip()
        before = {t: open(os.path.join(data, t + ".DBF"), "rb").read() for t in ("KASA", "DOKUMENT")}

        # Ctrl+N on the table (the kind asked: a KP/KW), the customer by the first letters of
        # his name from the list, Enter on to his default account.
        def new_kp(kind_shot=None):
            g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
            r.click_at(*road.cell(r, g, grid, grid["top"], 3))
            r.settle(0.3)
            r.keys.press("n", ctrl=True)
            wait_for("the new document", lambda: r.places.form("DokAsk") or r.places.form("KasEdit"))
            r.settle()
            if r.places.form("DokAsk"):
                if kind_shot:
                    r.shot(kind_shot, env)
                r.click(r.places.control("DokAsk", command="NEW_KPKW"))
            box = r.control("the contractor's name", "KasEdit", name="c7Edit", index=0)
            wait_for("the editor active", lambda: (r.places.form("KasEdit") or {}).get("active"))
            r.click(box)
            r.keys.type(name[:8])
            wait_for("the contractors list", lambda: [c for c in r.places.controls("KasEdit") if c["name"] == "LibList"])
            r.settle()
            r.keys.press("Return")
            wait_for("the customer taken", lambda: road.text_of(r, "KasEdit", "c7Edit", 0) == name)
            r.settle()
            r.keys.press("Return")
            wait_for("the default account",
                     lambda: (road.text_of(r, "KasEdit", "c7Edit", 3) or "").startswith("Sprzeda"))
            r.settle()
            if kind_shot:
                account_list()

        def account_list():
            """The account emptied and "N" typed: the accounts' list of the branch stands on
            the first account of that letter and offers the rest of the group below it;
            "Sprzedaż" clicked there is the account again."""
            field = r.control("the account field", "KasEdit", name="c7Edit", index=3)
            texts = road.pick_from_list(r, env, "KasEdit", field, "N", "Sprzedaż", "kasa_x_07a_account_list.png")
            check(texts[:2] == ["Należności krajowe", "Należności sklepu"], "the list at N: %r" % texts)

        new_kp("kasa_x_07_kind.png")
        grid = r.places.grid("KasEdit", "DTable", 2)
        # Signed as the program shows them: a liability below zero, whatever its stored sign.
        due = sum(-abs(unpaid(d)) if d["NALTYP"][2:3] == "-" else abs(unpaid(d)) for d in mine)
        spread = round(unpaid(first) + (1 if len(mine) > 1 else -1), 2)
        r.click(r.places.control("KasEdit", "c7Edit", 5))
        r.keys.type(("%.2f" % spread).replace(".", ","))
        r.keys.press("Tab")
        r.settle()
        left = road.text_of(r, "KasEdit", "Label", 11) or ""
        check(road.amount(left.split("\\n")[0].strip("()")) == round(due - spread, 2),
              "what is left after %.2f of %.2f: %r" % (spread, due, left))
        r.shot("kasa_x_08_new_kp.png", env)
        r.keys.press("F12")
        wait_for("the editor closed", lambda: not r.places.form("KasEdit"))
        r.settle()
        for t, content in before.items():
            check(open(os.path.join(data, t + ".DBF"), "rb").read() == content, t + " unchanged after F12")
        r.shot("kasa_x_09_cancelled.png", env)

        # Again, saved this time: 100 in the sum, Ctrl+Z, the print declined. The table stands on
        # the new KP, its lines pay 100 of the customer's documents, Ctrl+I shows them.
        new_kp()
        r.click(r.places.control("KasEdit", "c7Edit", 5))
        r.keys.type("100")
        r.keys.press("Tab")
        r.settle()
        mark = len(trace())
        r.keys.press("z", ctrl=True)
        wait_for("the print question", lambda: "wydrukowa" in (road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""))
        r.shot("kasa_x_10_print_question.png", env)
        r.click(r.places.control("InfoBoxFrm", "iBut", 2))  # "Nie"
        wait_for("the editor closed", lambda: not r.places.form("KasEdit"))
        saved = wait_for("the save", lambda: [l for l in trace()[mark:] if l.startswith("saved ")])
        header = int(saved[0].split()[1])
        wait_for("the table on the new KP", lambda: current_row(mark) == header)
        r.settle()
        kasa = road.table(data, "KASA")
        saved_kp = kasa[header - 1]
        check(saved_kp["TYP"] == "K+N" and abs(float(saved_kp["KWOTA"]) - 100) < 0.005 and saved_kp["NUMER"].strip(),
              "the new KP: %r" % (saved_kp,))
        lines = [k for k in kasa if k["IDKP"] == saved_kp["IDKP"] and k["TYP"].startswith("P")]
        check(abs(sum(float(k["KWOTA"]) for k in lines) - 100) < 0.005, "its lines pay 100: %r" % (lines,))
        after = {(d["IDF"], d["RDOK"]): d for d in road.table(data, "DOKUMENT")}
        for k in lines:
            d = next(m for m in mine if (m["IDF"], m["RDOK"]) == (k["IDF"], k["RDOK"]))
            paid = after[(k["IDF"], k["RDOK"])]["SPLATA"]
            check(abs(abs(float(paid or 0)) - abs(float(d["SPLATA"] or 0)) - abs(float(k["KWOTA"]))) < 0.005,
                  "document %s %s paid by its line: %s before, %s after, %s paid" % (
                      k["RDOK"], k["IDF"], d["SPLATA"], paid, k["KWOTA"]))
        r.shot("kasa_x_11_saved.png", env)
        r.keys.press("i", ctrl=True)
        wait_for("the settlement window", lambda: r.places.form("PaqFrm"))
        r.settle()
        r.shot("kasa_x_12_paid.png", env)

        # Ctrl+S on the table: the cash state of ANNA's station on the demo's last day (today,
        # the day of the KP just saved), as her station's records of that day add up.
        def day_sums():
            day = [k for k in road.table(data, "KASA")
                   if k["CDATA"] == saved_kp["CDATA"] and int(k["STKAS"] or 0) == int(saved_kp["STKAS"])]

            def of(kind):
                return [float(k["KWOTA"]) for k in day if k["TYP"].strip() == kind]
            return of("K+N"), of("K-N"), sum(of("G+")), sum(of("G-"))

        def shown_state():
            return (road.text_of(r, "KasState", "Status", 1) or "").split("\\n")

        kp_sums, kw_sums, plus, minus = day_sums()
        check(kp_sums and kw_sums, "the demo's last day has KP and KW of ANNA's station: %r %r" % (kp_sums, kw_sums))
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, grid["top"], 3))
        r.settle(0.3)
        r.keys.press("s", ctrl=True)
        wait_for("the cash state", lambda: len(shown_state()) == 5)
        r.settle()
        lines = shown_state()
        operations = sum(kp_sums) + sum(kw_sums)
        check(lines[1].endswith("(%d+  %d-)" % (len(kp_sums), len(kw_sums)))
              and abs(road.amount(lines[1].split("  (")[0].strip("()")) - operations) < 0.005,
              "the day's KP and KW: %r against %.2f" % (lines, operations))
        state_before = road.amount(lines[4].strip("()"))
        check(abs(state_before - (operations + plus + minus)) < 0.005, "the cash state: %r" % (lines,))
        r.shot("kasa_x_13_state.png", env)
        # The cash state is modal: it stands in front of the payments window, also after a
        # click on that one and after an ACTIVATE.
        road.modal_stays_in_front(r, env, "KasState", "MVTblFrm", activate, "kasa_x_13_state_in_front.png")

        # The cash report by its key and by a click on its button: the same window (the
        # preview; the PDF printed) in the same time. The first row is the report manager's
        # first job (the suite manager started it after the login).
        def state_active():
            return (r.places.form("KasState") or {}).get("active")

        def preview():
            f = r.places.form("PrPrevFrm")
            return f and f["caption"].startswith(road.PREVIEW_HEAD) and f

        def printed(before):
            return lambda: len(road.pdf_files(local)) > before

        def press(key):
            return lambda: r.keys.press(key)

        def click(index):
            return lambda: r.click(r.places.control("KasState", "Key", index))

        times = []
        for what, give, row in (("P (the first job)", press("p"), 1), ("P", press("p"), 1),
                                ("[P] clicked", click(1), 1), ("D", press("d"), 0), ("[D] clicked", click(0), 0)):
            wait_for("the cash state active", state_active)
            r.settle(0.3)
            before = len(road.pdf_files(local))
            start = time.monotonic()
            give()
            if row == 1:
                wait_for("the cash report's preview after " + what, preview)
                seconds = time.monotonic() - start
                r.settle()
                if not times:
                    r.shot("kasa_x_13_report_preview.png", env)
                r.keys.press("Escape")
                wait_for("the preview closed", lambda: not r.places.form("PrPrevFrm"))
            else:
                wait_for("the cash report printed after " + what, printed(before))
                seconds = time.monotonic() - start
            times.append((what, seconds))
        print("kasa: the cash report " + ", ".join("%s %.2f s" % t for t in times))
        key_p, click_p, key_d, click_d = (t for _, t in times[1:])
        for key, clicked, what in ((key_p, click_p, "the preview"), (key_d, click_d, "the printout")):
            check(clicked < max(3 * key, key + 3), "%s by a click as fast as by its key: %.2f s against %.2f s"
                  % (what, clicked, key))

        # [K]: a correction of 50, confirmed: the state grows by 50.
        r.keys.press("k")
        wait_for("the correction window", lambda: r.places.form("KasKorekta"))
        r.settle()
        road.modal_stays_in_front(r, env, "KasKorekta", "KasState", activate, "kasa_x_14_correction_in_front.png")
        # The click on the cash state left the keyboard with the correction window.
        wait_for("the correction window active", lambda: (r.places.form("KasKorekta") or {}).get("active"))
        r.click(r.places.control("KasKorekta", "KorKwota"))
        r.keys.press("a", ctrl=True)
        r.keys.type("50")
        r.shot("kasa_x_14_correction.png", env)
        r.click(r.places.control("KasKorekta", command="OK"))
        road.answer_boxes(r, [("skorygowania stanu kasy", "Return")],
                          lambda: not r.places.form("KasKorekta") and not r.places.form("InfoBoxFrm"))
        wait_for("the state grown by 50",
                 lambda: len(shown_state()) == 5
                 and abs(road.amount(shown_state()[4].strip("()")) - state_before - 50) < 0.005)
        correction = road.table(data, "KASA")[-1]
        check(correction["TYP"].strip() == "G+" and correction["IDKP"] == "0000000"
              and correction["OPIS"].strip().endswith(") Korekta kasy"), "the correction stored: %r" % (correction,))
        r.shot("kasa_x_15_corrected.png", env)
        r.keys.press("Escape")
        wait_for("the cash state closed", lambda: not r.places.form("KasState"))

        # F3 and the third order (by stations and days): the correction is among the last
        # rows; F5 on it is refused without right 87.
        r.keys.press("F3")
        wait_for("the list of orders", lambda: r.places.control("MVTblFrm", "FastList", -1))
        r.settle(0.3)
        r.keys.press("Down")
        r.keys.press("Down")
        r.keys.press("Return")
        r.settle()
        wait_for("order 3", lambda: state()[6:7] == "3")
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, grid["top"], 3))
        r.settle(0.3)
        r.keys.press("End", ctrl=True)
        r.settle()

        def got_row():
            grid = r.places.grid("MVTblFrm", "DTable", 1)
            rows = [n for n, cells in (grid or {}).get("cells", {}).items()
                    if "Got" in cells and "(nd)" in cells and any(c.strip() == "50,00" for c in cells)]
            return rows[0] if rows else None
        row = wait_for("the correction's row", got_row)
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, row, 3))
        r.settle(0.3)
        r.shot("kasa_x_16_got_row.png", env)
        r.keys.press("F5")
        wait_for("the refusal", lambda: r.places.form("InfoBoxFrm"))
        r.settle()
        r.shot("kasa_x_17_no_right.png", env)
        road.modal_stays_in_front(r, env, "InfoBoxFrm", "MVTblFrm", activate, "kasa_x_17_no_right_in_front.png")
        r.keys.press("Return")
        wait_for("the refusal closed", lambda: not r.places.form("InfoBoxFrm"))
        check(road.table(data, "KASA")[-1] == correction, "the correction stays")

        # Ctrl+K in a new document's editor: the customer's balances per account.
        new_kp()
        r.keys.press("k", ctrl=True)
        wait_for("the balances", lambda: r.places.form("KontaFrm"))
        r.settle()
        r.shot("kasa_x_18_balances.png", env)
        r.keys.press("Escape")
        wait_for("the balances closed", lambda: not r.places.form("KontaFrm"))
        r.keys.press("F12")
        wait_for("the editor closed", lambda: not r.places.form("KasEdit"))

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the payments program's end", lambda: "end" in trace())
        print("kasa: bar icon to the payments window %.2f s; the KP %s found (%s)" % (
            seconds, kp["NUMER"].strip(), number))
        print("kasa photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "kasa_x_failed.png", env, paths + [trace_file])
        raise
    finally:
        road.stop(shell, x)
        shutil.rmtree(tmp, ignore_errors=True)
    print("kasa X test passed")


if __name__ == "__main__":
    road.run_test(main)
