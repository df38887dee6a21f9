"""The diagnostics program as the Administrator meets it on the installed demo, in a real X
server (Xvfb) with a window manager, driven only through the X server's pointer and keys
(XTEST) at the places the programs keep of their windows (ui/formseam.h): ADMIN logs in,
"&Specjalne" > "&Diagnostyka baz danych" on the bar starts the program, whose window shows
the date 01.01.1990 of a first run; "&Diagnostyka" and "Tak" run every default test, which
find nothing wrong in the demo data (the stock reports hold their heads only), and after
"Diagnostyka zakończona." the program ends by itself. A second start shows today's date.
Every step is photographed.

    checkup_x_test.py <build folder> <screenshot folder>
"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
QUESTION = "Diagnostyka baz danych pakietu SOLVANTA. Czy kontynuować ?"
DONE = "Diagnostyka zakończona."


def report_lines(data, name):
    """The lines of a report after its column head."""
    with open(os.path.join(data, name), "rb") as f:
        lines = f.read().decode("cp1250").split("\r\n")
    dashes = [i for i, l in enumerate(lines) if l and set(l) == {"-"}]
    check(len(dashes) >= 2, "%s: its head: %r" % (name, lines))
    # The stock reports close with a line of dashes, the corrections' list does not.
    return [l for l in lines[dashes[1] + 1:] if l and set(l) != {"-"}]


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="checkupx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "checkup"))
    data = os.path.join(tmp, "DANE")
    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    env.update({"SUITE_FORM_PLACES": place_file})
    try:
        pointer = Pointer(x.display)
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "checkup")]))

        def start(photo):
            road.menu_item(r, "QuickFrm", "&Specjalne", "&Diagnostyka baz danych", photo, env)
            date = r.control("the diagnostics window", "CheckupForm", name="LastDate", index=-1)
            wait_for("the diagnostics window active", lambda: (r.places.form("CheckupForm") or {}).get("active"))
            return date

        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        road.login(r, env, "ADMIN", "admin123", "checkup_x_01_login.png")
        date = start("checkup_x_02_menu.png")
        r.shot("checkup_x_03_window.png", env)
        check(date["text"] == "01.01.1990", "a first run's date: %r" % date["text"])
        check(r.places.form("CheckupForm")["caption"] == "Diagnostyka danych SOLVANTA", "the caption")

        r.click(r.places.control("CheckupForm", "Command1", -1))
        title = wait_for("the question", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle()
        r.shot("checkup_x_04_question.png", env)
        check(title == QUESTION, "the question: %r" % title)
        r.keys.press("Return")  # "Tak"
        # The tests' progress boxes come and go; a box with a button other than the last
        # one is a finding no default test should make on the demo.
        seen = []

        def finished():
            t = road.text_of(r, "InfoBoxFrm", "iTitle", 1)
            if t and (not seen or seen[-1] != t):
                seen.append(t)
            buttons = [c for c in r.places.controls("InfoBoxFrm") if c["name"] == "iBut"]
            check(t in (DONE, QUESTION, None) or not buttons, "an unexpected box: %r" % t)
            return t == DONE
        wait_for("the run's end", finished)
        r.settle()
        r.shot("checkup_x_05_done.png", env)
        r.keys.press("Return")
        wait_for("the program's end", lambda: not road.running("checkup", env))
        print("checkup road: boxes seen:", " | ".join(seen))
        for name in ("CMP_TMHI.LOG", "CMP_TMT2.LOG", "RES_UPD.LOG"):
            found = report_lines(data, name)
            check(found == [], "%s finds nothing on the demo: %r" % (name, found))

        # The next start shows today's date; "Zamknij" ends it.
        os.remove(place_file + ".checkup")  # the ended program's last places
        date = start("checkup_x_06_menu_again.png")
        today = datetime.date.today().strftime("%d.%m.%Y")
        check(date["text"] == today, "today's date after a run: %r" % date["text"])
        r.shot("checkup_x_07_today.png", env)
        r.click(r.places.control("CheckupForm", "Command2", -1))
        wait_for("the program's end after Zamknij", lambda: not road.running("checkup", env))
    except AssertionError:
        road.report_failure(SHOTS, "checkup_x_failed.png", env, [place_file + "." + p for p in ("Solvshell", "checkup")])
        raise
    finally:
        road.stop(shell, x)
        shutil.rmtree(tmp, ignore_errors=True)
    print("checkup road passed")


if __name__ == "__main__":
    road.run_test(main)
