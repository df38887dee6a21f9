"""The suite's end with a new settlement open, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the
bar's menu "&Aplikacje" -> "&Rozliczenia" starts the settlements program, Ctrl+N and the
supplier's short name prepare a new settlement of his sold lots, and "Koniec" on the bar
ends the suite. A settlement whose quantities were zeroed settles nothing: the program and
the bar end without a question. One that settles its lines asks "Czy zatwierdzić i zapisać
rozliczenie ?" while the bar still stands and the suite waits; "Nie" answered, every
program ends and nothing is saved; "Tak" answered, the settlement is saved and, as every
save does, offered for printing: "Tak" again, the report manager that ran beside the suite
prints it into a PDF file, and only then ends, with the suite.

    suite_end_x_test.py <build folder> <screenshot folder>
"""

import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, pdf_texts, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
QUESTION = "zatwierdzić i zapisać rozliczenie"
PRINT = "Czy wydrukować dokumenty rozliczenia?"

# The cases: whether the prepared quantities are zeroed before the end (nothing settled),
# and so whether the save question comes; and how the end is asked for: "Koniec" clicked on
# the bar, or Alt+F4 on the bar (the window closed by the window manager).
# "kept": the question answered "Anuluj" first: the suite goes on, the bar saying which program
# kept it; "Koniec" again, "Nie". "printed": "Tak", then "Tak" to the print. In the rows with
# the report manager the suite manager starts it a second after the login.
CASES = (("unsettled", True, "koniec", False), ("settled", False, "koniec", True), ("altf4", False, "altf4", False),
         ("kept", False, "kept", False), ("printed", False, "koniec", True))
KEPT = "Program Rozliczenia nie zakończył pracy: jego zamknięcie zostało anulowane."


def suite_end(pointer, tmp, prog, env, name, zeroed, how, desk):
    places = os.path.join(tmp, "places-" + name)
    trace_file = os.path.join(tmp, "roz-%s.trace" % name)
    env = dict(env, SUITE_FORM_PLACES=places, SUITE_ROZ_TRACE=trace_file)
    r = road.Road(pointer, SHOTS, Places([places + "." + p for p in ("Solvshell", "Rozlicz", "reportdesk")]))
    data, temp = os.path.join(tmp, "DANE"), os.path.join(tmp, "TEMP")
    shot = "rozlicz_end_x_%s_%%s.png" % name
    shell = None
    road.set_key(os.path.join(prog, "Solvshell.ini"), "Solvanta", "CzasRaportów", "1" if desk else "0")
    printed_before = len(pdf_texts(temp))
    try:
        with open(os.path.join(tmp, "shell-%s.out" % name), "w") as out:
            shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        road.login(r, env, "ADMIN", "admin123", shot % "01_login")
        bar = r.places.form("QuickFrm")
        check(bar and bar["caption"], "the bar's window and its caption: %r" % bar)

        # "&Aplikacje" -> "&Rozliczenia" on the bar's menu; Ctrl+N and "Glina" in "(skrót)":
        # the supplier's lines with what was sold of his lots.
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Rozliczenia")
        wait_for("the settlements window", lambda: "running" in road.lines(trace_file) and r.places.form("MVTblFrm"))
        if desk:
            wait_for("the report manager beside the suite", lambda: road.running("reportdesk", env))
        r.click(r.control("the list of settlements", "MVTblFrm", name="DTable", index=1))
        r.settle(0.3)
        r.keys.press("n", ctrl=True)
        r.click(r.control("the supplier's short name", "MVTblFrm", name="C7Text", index=0))
        r.settle(0.3)
        r.keys.type("Glina")
        r.keys.press("Return")

        def quantities():
            try:
                return [t["DOZAM"] or 0 for t in road.raw_table(temp, "ROZTMP")]
            except (OSError, ValueError):
                return None

        wait_for("the supplier's lines prepared", lambda: len(quantities() or ()) == 2 and all(quantities()))
        r.control("the lines of the settlement", "MVTblFrm", name="DTable", index=2)
        if zeroed:
            road.menu_item(r, "MVTblFrm", "&Edycja", "&Zerowanie")
            road.answer_boxes(r, [("wyzerowanie", "Return")], lambda: quantities() == [0, 0]
                              and r.places.form("InfoBoxFrm") is None)
        r.settle(0.3)
        r.shot(shot % "02_prepared", env)
        settled_before = len(road.table(data, "ROZLICZ"))

        # "Koniec" on the bar (or Alt+F4 on it): the question while the bar is on the screen
        # and the suite waits, or none at all; then every program ends.
        if how == "altf4":
            koniec = r.places.control("QuickFrm", command="KONIEC")
            r.click_at(1000, koniec["y"] + koniec["h"] // 2)  # the bar's free part
            wait_for("the bar active", lambda: (r.places.form("QuickFrm") or {}).get("active"))
            start = time.monotonic()
            alt = r.keys.code("Alt_L")
            r.keys._event(alt, True)
            r.keys.press("F4")
            r.keys._event(alt, False)
        else:
            start = r.click(r.places.control("QuickFrm", command="KONIEC"))
        seen = []

        def boxes():
            """The titles of the boxes shown since "Koniec", in turn; a box where none may
            come fails at once."""
            title = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            if title and title not in seen:
                seen.append(title)
            check(not (zeroed and seen), "a box at the end of a settlement that settles nothing: %r" % seen)
            return seen

        def ended():
            boxes()
            return (shell.poll() is not None and not road.running("Rozlicz", env)
                    and not road.running("reportdesk", env))

        if not zeroed:
            wait_for("the save question", lambda: any(QUESTION in t for t in boxes()))
            r.timed("Koniec to the question", start)
            r.settle(0.3)
            r.shot(shot % "03_question", env)
            check(road.mapped(env, bar["caption"]), "the bar's window mapped beside the question")
            check(shell.poll() is None and road.running("Rozlicz", env), "the suite waits for the answer")
            if how == "kept":
                r.click(r.places.control("InfoBoxFrm", "iBut", 3))  # "Anuluj"
                wait_for("the bar's box naming the program that kept it", lambda: KEPT in boxes()
                         and road.text_of(r, "InfoBoxFrm", "iTitle", 1) == KEPT)
                r.settle(0.3)
                r.shot(shot % "04_kept", env)
                r.keys.press("Return")
                wait_for("the bar's box answered", lambda: r.places.form("InfoBoxFrm") is None)
                r.settle(0.5)
                check(shell.poll() is None and road.running("Rozlicz", env) and road.mapped(env, bar["caption"]),
                      "the suite and the settlements program go on after Anuluj")
                check(len(road.table(data, "ROZLICZ")) == settled_before, "nothing saved by Anuluj")
                start = r.click(r.places.control("QuickFrm", command="KONIEC"))
                wait_for("the save question again", lambda: r.places.form("InfoBoxFrm") is not None
                         and QUESTION in (road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""))
                r.settle(0.3)
            if name == "printed":
                r.click(r.places.control("InfoBoxFrm", "iBut", 1))  # "Tak"
                wait_for("the print question after the save", lambda: PRINT in boxes()
                         and road.text_of(r, "InfoBoxFrm", "iTitle", 1) == PRINT)
                r.settle(0.3)
                r.shot(shot % "05_print", env)
                r.click(r.places.control("InfoBoxFrm", "iBut", 1))  # "Tak"
            else:
                r.click(r.places.control("InfoBoxFrm", "iBut", 2))  # "Nie"
        wait_for("the suite's end after Koniec", ended)
        r.timed("Koniec to the suite's end", start)
        expected = [] if zeroed else [QUESTION] + ([PRINT] if name == "printed" else [])
        kept = [t for t in seen if t == KEPT]
        check(len(kept) == (1 if how == "kept" else 0), "the bar's box at Anuluj: %r" % seen)
        check(len([t for t in seen if t != KEPT]) == len(expected)
              and all(e in t for e, t in zip(expected, [t for t in seen if t != KEPT])),
              "the boxes at the end: %r" % seen)
        check("end" in road.lines(trace_file), "the settlements program's end: %r" % road.lines(trace_file))
        check(not road.mapped(env, bar["caption"]), "the bar's window gone")
        settled = road.table(data, "ROZLICZ")
        printed = pdf_texts(temp)[printed_before:]
        if name == "printed":
            check(len(settled) == settled_before + 1, "the settlement saved by Tak")
            number = settled[-1]["NUMER"].strip()
            check(printed and all("ROZLICZENIE nr " + number in " ".join(t.split()) for t in printed),
                  "the saved settlement %s printed before the report manager ended: %r" % (number, printed))
        else:
            check(len(settled) == settled_before, "no settlement saved")
            check(not printed, "nothing printed: %r" % printed)
        for what, seconds in r.times:
            print("%s: %s: %.2f s" % (name, what, seconds))
    except AssertionError:
        road.report_failure(SHOTS, shot % "failed", env, r.places.paths)
        raise
    finally:
        if shell and shell.poll() is None:
            os.killpg(shell.pid, signal.SIGKILL)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("rozend-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Rozlicz", "reportdesk"))
    road.set_key(os.path.join(prog, "Solvshell.ini"), "Solvanta", "Stanowisko", "ROZL")
    # The report manager's code tables and libraries beside it, the settlement's shipped
    # printouts, and the PDF printer, which writes its file into the local folder.
    for name in ["Polska.ini", "Mazowia.ini", "Latin2.ini", "Puste.ini"] + [
            n for n in os.listdir(BIN) if n.endswith(".so")]:
        os.link(os.path.join(BIN, name), os.path.join(prog, name))
    os.mkdir(os.path.join(prog, "RAPORTY"))
    for name in os.listdir(os.path.join(BIN, "RAPORTY")):
        if name.startswith("h_roz1"):
            os.link(os.path.join(BIN, "RAPORTY", name), os.path.join(prog, "RAPORTY", name))
    env["REPORTDESK_PRINTERS"] = "PDF"
    x = road.XServer(env)
    try:
        pointer = Pointer(x.display)
        for name, zeroed, how, desk in CASES:
            suite_end(pointer, tmp, prog, env, name, zeroed, how, desk)
    finally:
        x.stop()


if __name__ == "__main__":
    road.run_test(main)
