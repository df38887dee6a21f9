"""A previous version's data set converted and put to work, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h). A consistent folder of 200 documents
(v2folder.py --generated: receipts and invoices whose stock, lots and receivables agree with
their lines) is converted by `upgrader` into an empty data folder; the suite manager then
logs in with the previous version's administrator from the converted users file, the
diagnostics' default tests find nothing to put right, the index rebuild logs every table
"(OK)", and the documents program lists the converted invoices and opens one with its lines,
note and totals. Every step is photographed.

    upgrader_e2e_x_test.py <build folder> <screenshot folder>
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
import upgrade_road  # noqa: E402 (the conversion's steps)
from road import Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
DOCUMENTS = 200
PROGRAMS = ("upgrader", "Solvshell", "checkup", "Reindex", "Dokument")


def closing_box(r, env, places, program, photo):
    """A program's last box photographed, its title; Enter ends the program."""
    title = wait_for(program + "'s closing box", lambda: r.places.form("InfoBoxFrm")
                     and road.text_of(r, "InfoBoxFrm", "iTitle", 1))
    r.settle()
    r.shot(photo, env)
    r.keys.press("Return")
    wait_for(program + "'s end", lambda: not road.running(program, env))
    road.forget(places + "." + program)  # the ended program's last places
    return title


def answer_yes(r):
    """The box's "Tak" clicked at its place (its first button where none is named so)."""
    buttons = [c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"]
    yes = [c for c in buttons if "Tak" in c.get("text", "")]
    r.click(yes[0] if yes else min(buttons, key=lambda c: (c["y"], c["x"])))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("upgradee2e-")
    prog, env = road.install_demo(BIN, tmp, PROGRAMS + ("memolift",))
    data = os.path.join(tmp, "NOWE")
    os.mkdir(data)
    ini = os.path.join(prog, "Solvshell.ini")
    road.set_key(ini, "Solvanta", "KatalogDanych", data + "\\")
    road.set_key(ini, "Solvanta", "KatalogIndeksów", data + "\\")
    v2 = os.path.join(tmp, "v2")
    written = json.loads(subprocess.run(["/usr/bin/python3", os.path.join(HERE, "v2folder.py"), v2, "--generated",
                                         str(DOCUMENTS)], check=True, capture_output=True, text=True).stdout)
    x = road.XServer(env)
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "dok.trace")
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
    shell = r = None
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places([place_file + "." + p for p in PROGRAMS]))
        upgrade_road.convert(r, env, prog, tmp, v2, data, "upgrader_e2e_x")
        road.forget(place_file + ".upgrader")
        documents = road.raw_table(data, "DOKUMENT")
        check(len(documents) == DOCUMENTS, "the converted documents: %d" % len(documents))

        # The suite manager with the previous version's administrator.
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        bar = road.login(r, env, "ADMIN", "HASLO1", "upgrader_e2e_x_06_login.png")

        # The diagnostics' default tests: nothing to put right.
        def kept():
            return ([(d["IDF"], d["SNETTO"], d["SBRUTTO"]) for d in road.raw_table(data, "DOKUMENT")],
                    [(m["IDT"], m["ILOSC"], m["DYSP"]) for m in road.raw_table(data, "TOW_MAG")])
        before = kept()
        road.menu_item(r, "QuickFrm", "&Specjalne", "&Diagnostyka baz danych", None, env)
        # The conversion made the tables of its own steps; the diagnostics offer to make the
        # suite's other tables, and "Tak" makes them.
        offers = []

        def window_or_offer():
            if (r.places.form("CheckupForm") or {}).get("active"):
                return "window"
            t = r.places.form("InfoBoxFrm") and road.text_of(r, "InfoBoxFrm", "iTitle", 1)
            return t if t and t.startswith("NIE MOGĘ OTWORZYĆ BAZY") else None
        while (seen_now := wait_for("the diagnostics window", window_or_offer)) != "window":
            if not offers:
                r.settle()
                r.shot("upgrader_e2e_x_07_create.png", env)
            offers.append(seen_now.split(": ", 1)[1].split(" ", 1)[0])  # the table's name
            answer_yes(r)
            wait_for("the offer answered", lambda: window_or_offer() != seen_now)
        r.shot("upgrader_e2e_x_08_checkup.png", env)
        r.click(r.places.control("CheckupForm", "Command1", -1))
        question = wait_for("the question", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle()
        r.keys.press("Return")  # "Tak"
        wait_for("the question answered", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) != question)
        seen = []
        road.boxes_until(r, "Diagnostyka zakończona.", (question,), seen)
        closing_box(r, env, place_file, "checkup", "upgrader_e2e_x_09_checkup_done.png")
        for name in ("CMP_TMHI.LOG", "CMP_TMT2.LOG", "RES_UPD.LOG"):
            found = road.report_lines(data, name)
            check(found == [], "%s finds nothing in the converted data: %r" % (name, found))
        after = kept()
        changed = [(a, b) for part in (0, 1) for a, b in zip(before[part], after[part]) if a != b]
        check(not changed, "the documents' totals and the stock as the conversion left them: %r" % changed[:6])

        # The index rebuild: every table "(OK)".
        road.menu_item(r, "QuickFrm", "&Specjalne", "&Reindeksacja baz danych", None, env)
        question = wait_for("the rebuild's question", lambda: r.places.form("InfoBoxFrm")
                            and road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle()
        r.shot("upgrader_e2e_x_10_reindex_question.png", env)
        answer_yes(r)
        wait_for("the question answered", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) != question)
        done = closing_box(r, env, place_file, "Reindex", "upgrader_e2e_x_11_reindex_done.png")
        check(done == "Reindeksacja baz danych SOLVANTA zakończona pomyślnie!", "the rebuild's box: %r" % done)
        with open(os.path.join(data, "reindex.log"), "rb") as f:
            log = f.read().decode("cp1250").split("\r\n")
        tables = [l for l in log if " ilosc rekordow " in l]
        check(tables and all("  (OK) " in l for l in tables) and not any("(!!?)" in l for l in log),
              "the rebuild's log: %r" % log)

        # The documents program (which offers to make its tables the others did not): the
        # converted invoices listed, one opened.
        r.click(bar)
        boxes = []

        def window_or_box():
            if "running" in road.lines(trace_file) and r.places.form("MVTblFrm"):
                return "window"
            return r.places.form("InfoBoxFrm") and road.text_of(r, "InfoBoxFrm", "iTitle", 1)
        while (box := wait_for("the documents window", window_or_box)) != "window":
            r.settle()
            r.shot("upgrader_e2e_x_12_box_%d.png" % (len(boxes) + 1), env)
            check(box.startswith("NIE MOGĘ OTWORZYĆ BAZY"), "the documents program's box: %r" % box)
            boxes.append(box.split(": ", 1)[1].split(" ", 1)[0])
            answer_yes(r)
            wait_for("the box answered", lambda: window_or_box() != box)
        r.control("the documents window's buttons", "MVTblFrm", command="=NOWY")
        r.settle()
        r.shot("upgrader_e2e_x_13_documents.png", env)
        r.click(r.places.control("MVTblFrm", command="ZAK_V"))  # the invoices' tab

        def listed():
            g = r.places.grid("MVTblFrm", "LibList", 2)
            rows = [c for _, c in sorted(g["cells"].items())] if g else []
            return rows if any("FV" in " ".join(c) for c in rows) else None
        rows = wait_for("the invoices listed", listed)
        r.settle()
        r.shot("upgrader_e2e_x_14_invoices.png", env)
        shown = [c for c in rows if "FV" in " ".join(c)]
        check(all(c[-1] == "Netto:  50,00\\nBrutto: 61,00" for c in shown), "the invoices' totals: %r" % shown)
        # The invoice with a note opened from its row: its five lines, its note, its totals.
        g = r.places.grid("MVTblFrm", "LibList", 2)
        at = next(i for i, c in enumerate(rows) if "FV 180/01" in c[2])
        lst = r.places.control("MVTblFrm", "LibList", 2)
        r.click_at(lst["x"] + 100, lst["y"] + g["tops"][at] + 10)
        r.settle()
        r.keys.press("Return")

        def opened():
            lines = r.places.grid("MVTblFrm", "DTable", 1)
            cells = [c for n, c in sorted(lines["cells"].items()) if n > 0 and c[4].strip()] if lines else []
            return cells if len(cells) == 5 else None
        lines = wait_for("the invoice's lines", opened)
        r.settle()
        r.shot("upgrader_e2e_x_15_invoice.png", env)
        check(all(c[4].startswith("Towar ") and c[9] == "12,20" for c in lines), "the lines: %r" % lines)
        note = road.text_of(r, "MVTblFrm", "DBText", 6)
        check(note == written["notes"]["180"], "the note: %r" % note)
        totals = road.totals(r)
        check(totals[("SumaN", 0)] == "50,00" and totals[("SumaB", 0)] == "61,00", "the totals: %r" % totals)
        print("upgrader e2e road: %d documents, %d tables rebuilt, tables made: %s, %s; boxes: %s"
              % (len(documents), len(tables), offers, boxes, " | ".join(seen)))
    except AssertionError:
        if r:
            r.shot("upgrader_e2e_x_failed.png", env)
        raise
    finally:
        if shell and shell.poll() is None:
            shell.kill()
            shell.wait()
        x.stop()


if __name__ == "__main__":
    main()
