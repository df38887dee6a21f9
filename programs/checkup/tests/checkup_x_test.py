"""The diagnostics program as the Administrator meets it on the installed demo, in a real X
server (Xvfb) with a window manager, driven only through the X server's pointer and keys
(XTEST) at the places the programs keep of their windows (ui/formseam.h): ADMIN logs in
and opens the documents program; "&Specjalne" > "&Diagnostyka baz danych" on the bar makes
the suite manager close it and starts the diagnostics, whose window shows the date
01.01.1990 of a first run; "&Diagnostyka" and "Tak" run every default test, which find
nothing wrong in the demo data (the stock reports hold their heads only), and after
"Diagnostyka zakończona." the program ends by itself. A second start shows today's date.
Then the data are damaged: in place a stock quantity, an available stock, an invoice's
total and two stock checkpoints; through the data layer by a second workstation
(checkup_damage) a duplicate stock record, a superseded contractor and a settlement whose
sums are wrong. A run of every test (chosen in the options window, Ctrl+Shift+F11) started
from the program folder is killed (SIGKILL) halfway through the whole history's recount;
the other workstation saves records the killed run wrote; the next run of every test from the menu names and repairs each damage, a third finds
nothing. Every step is photographed.

    checkup_x_test.py <build folder> <screenshot folder>
"""

import datetime
import os
import shutil
import signal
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
# The goods item of TOW_HURT's order at which the killed run dies in the whole history.
KILLED_AT = 100


def fields_of(path):
    """The field layout of a table file: name -> (offset in the record, length, decimals),
    the header length and the record length."""
    with open(path, "rb") as f:
        head = f.read(32)
        header_len = int.from_bytes(head[8:10], "little")
        record_len = int.from_bytes(head[10:12], "little")
        f.seek(32)
        layout, at = {}, 1  # the deletion flag first
        while True:
            d = f.read(32)
            if not d or d[0] == 0x0D:
                break
            name = d[:11].split(b"\0")[0].decode("ascii")
            layout[name] = (at, d[16], d[17])
            at += d[16]
    return layout, header_len, record_len


def record_count(path):
    """The count of records a table's header holds, the deleted ones included."""
    with open(path, "rb") as f:
        return int.from_bytes(f.read(8)[4:8], "little")


def set_number(path, recno, field, value):
    """A numeric field of a record written in place, as the engine writes it: right-aligned
    with its decimals (a field no index key holds)."""
    layout, header_len, record_len = fields_of(path)
    at, length, decimals = layout[field]
    text = ("%.*f" % (decimals, value)).rjust(length).encode("ascii")
    check(len(text) == length, "a value that fits %s" % field)
    with open(path, "r+b") as f:
        f.seek(header_len + (recno - 1) * record_len + at)
        f.write(text)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="checkupx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "checkup", "Dokument"))
    data = os.path.join(tmp, "DANE")
    x = road.XServer(env)
    shell = killed = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "dok.trace")
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
    programs = ("Solvshell", "checkup", "Dokument")
    try:
        pointer = Pointer(x.display)
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in programs]))

        def start(photo):
            road.menu_item(r, "QuickFrm", "&Specjalne", "&Diagnostyka baz danych", photo, env)
            date = r.control("the diagnostics window", "CheckupForm", name="LastDate", index=-1)
            wait_for("the diagnostics window active", lambda: (r.places.form("CheckupForm") or {}).get("active"))
            return date

        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        bar = road.login(r, env, "ADMIN", "admin123", "checkup_x_01_login.png")
        # Another program of the suite open: the suite manager closes it before the
        # diagnostics start.
        road.open_documents(r, env, bar, lambda: road.lines(trace_file), "checkup_x_01_documents.png")
        date = start("checkup_x_02_menu.png")
        wait_for("the documents program closed by the suite manager", lambda: not road.running("Dokument", env))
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
        road.boxes_until(r, DONE, (QUESTION,), seen)
        r.settle()
        r.shot("checkup_x_05_done.png", env)
        r.keys.press("Return")
        wait_for("the program's end", lambda: not road.running("checkup", env))
        print("checkup road: boxes seen:", " | ".join(seen))
        for name in ("CMP_TMHI.LOG", "CMP_TMT2.LOG", "RES_UPD.LOG"):
            found = road.report_lines(data, name)
            check(found == [], "%s finds nothing on the demo: %r" % (name, found))

        # The next start shows today's date; "Zamknij" ends it.
        road.forget(place_file + ".checkup")  # the ended program's last places
        date = start("checkup_x_06_menu_again.png")
        today = datetime.date.today().strftime("%d.%m.%Y")
        check(date["text"] == today, "today's date after a run: %r" % date["text"])
        r.shot("checkup_x_07_today.png", env)
        r.click(r.places.control("CheckupForm", "Command2", -1))
        wait_for("the program's end after Zamknij", lambda: not road.running("checkup", env))

        # The data damaged in place: a stock quantity (its available stock with it), an
        # available stock alone, an invoice's gross total, the stock of two checkpoints (one
        # of a goods item the killed run below recounts, one of an item after the kill).
        mag = road.table(data, "TOW_MAG")
        hurt = road.table(data, "TOW_HURT")
        goods = {g["IDT"]: g for g in hurt}
        stocked = [i for i, m in enumerate(mag, 1) if m["ILOSC"] >= 5 and m["ILOSC"] == m["DYSP"]]
        check(len(stocked) >= 3, "three stock records to damage: %r" % stocked)
        first, second, third = stocked[:3]
        documents = road.table(data, "DOKUMENT")
        invoice = next(i for i, d in enumerate(documents, 1) if d["RDOK"] == "V")
        before = {"mag": mag, "doc": documents[invoice - 1], "sys": road.table(data, "TOW_SYS")}
        set_number(os.path.join(data, "TOW_MAG.DBF"), first, "ILOSC", mag[first - 1]["ILOSC"] + 7)
        set_number(os.path.join(data, "TOW_MAG.DBF"), first, "DYSP", mag[first - 1]["DYSP"] + 7)
        set_number(os.path.join(data, "TOW_MAG.DBF"), second, "DYSP", mag[second - 1]["DYSP"] - 3)
        set_number(os.path.join(data, "DOKUMENT.DBF"), invoice, "SBRUTTO", before["doc"]["SBRUTTO"] + 10)
        # The killed run recounts the first KILLED_AT goods items of TOW_HURT's order.
        place = {g["IDT"]: i for i, g in enumerate(hurt, 1)}
        points = [(place.get(c["IDT"], 0), i) for i, c in enumerate(before["sys"], 1)]
        early = next(i for p, i in points if 0 < p < KILLED_AT - 10)
        late = next(i for p, i in points if p > KILLED_AT + 10)
        for rec in (early, late):
            set_number(os.path.join(data, "TOW_SYS.DBF"), rec, "ST", before["sys"][rec - 1]["ST"] + 4)
        # A second workstation's writes through the data layer, the indexes kept in step.
        contractor = documents[invoice - 1]["IDDK"]
        damaged = subprocess.run([os.path.join(BUILD, "tests", "checkup_damage"), prog, str(third), str(int(contractor))],
                                 env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
        check(damaged.returncode == 0, "the damage through the data layer: " + damaged.stderr)
        duplicate, newer, settlement = (int(v) for v in damaged.stdout.split()[1:4])
        check(len(road.table(data, "TOW_MAG")) == len(mag) + 1, "the duplicate stock record written")

        def choose_every_test_and_run(photo):
            """Every test chosen in the options (Ctrl+Shift+F11), the documents from 2020 on,
            "&Diagnostyka", the question answered Tak."""
            # The X server's keymap takes Ctrl+Alt+F11 for a switch of the virtual terminal
            # (even on Xvfb): Ctrl+Shift+F11 is the program's other way in.
            r.keys.press("F11", shift=True, ctrl=True)
            box = r.control("the options window", "CheckupOpt", name="CheckOpt", index=10)
            for i in (10, 11):
                r.click(r.places.control("CheckupOpt", "CheckOpt", i))
            r.settle(0.3)
            r.shot(photo + "_options.png", env)
            r.click(r.places.control("CheckupOpt", "Key", 0))
            wait_for("the options closed", lambda: r.places.form("CheckupOpt") is None)
            check(box is not None, "the options window")
            # The documents from 2020 on: the box shows the last run's day.
            r.click(r.places.control("CheckupForm", "LastDate", -1))
            r.keys.press("Home")
            r.keys.type("01012020")
            wait_for("the date typed", lambda: road.text_of(r, "CheckupForm", "LastDate", -1) == "01.01.2020")
            r.click(r.places.control("CheckupForm", "Command1", -1))
            wait_for("the question", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) == QUESTION)
            r.settle()
            r.keys.press("Return")

        def run_every_test(photo):
            """A start from the menu, every test, the run's end."""
            road.forget(place_file + ".checkup")
            start(photo + "_menu.png")
            choose_every_test_and_run(photo)
            wait_for("the run's end", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) == DONE)
            r.settle()
            r.shot(photo + "_done.png", env)
            r.keys.press("Return")
            wait_for("the program's end", lambda: not road.running("checkup", env))

        # Started from the program folder with a kill point: the workstation loses its power
        # while the whole history is recounted, after the document totals were put right.
        road.forget(place_file + ".checkup")
        killed = subprocess.Popen([os.path.join(prog, "checkup")], env=dict(env, SUITE_KILL_POINT="history-item:%d"
                                  % KILLED_AT), stdout=open(os.path.join(tmp, "killed.out"), "w"),
                                  stderr=subprocess.STDOUT, start_new_session=True)
        r.control("the diagnostics window", "CheckupForm", name="LastDate", index=-1)
        wait_for("the diagnostics window active", lambda: (r.places.form("CheckupForm") or {}).get("active"))
        choose_every_test_and_run("checkup_x_08_killed")
        wait_for("the kill", lambda: killed.poll() is not None)
        check(killed.returncode == -signal.SIGKILL, "killed by its kill point: %r" % killed.returncode)
        halfway = road.table(data, "TOW_SYS")
        check(halfway[early - 1]["ST"] == before["sys"][early - 1]["ST"]
              and halfway[late - 1]["ST"] == before["sys"][late - 1]["ST"] + 4,
              "the killed run recounted the items before the kill only")
        check(abs(road.table(data, "DOKUMENT")[invoice - 1]["SBRUTTO"] - before["doc"]["SBRUTTO"]) < 0.005,
              "the invoice's total put right before the kill")
        # Before the next run the other workstation saves records the killed run wrote (the
        # invoice under its record lock, a checkpoint): nothing of the dead process holds them.
        for table, rec in (("DOKUMENT", invoice), ("TOW_SYS", early)):
            saved = subprocess.run([os.path.join(BUILD, "tests", "checkup_damage"), prog, "--rewrite", table, str(rec)],
                                   env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
            check(saved.returncode == 0, "%s record %d saved after the kill: %s" % (table, rec, saved.stderr))

        # The next run from the menu finishes the work.
        run_every_test("checkup_x_09_damaged")
        history = road.report_lines(data, "CMP_TMHI.LOG")
        name = goods[mag[first - 1]["IDT"]]["NAZWA"][:35]
        check(len(history) == 1 and name in history[0] and history[0].endswith("  (OK)"),
              "the stock quantity named and put right: %r" % history)
        updates = road.report_lines(data, "RES_UPD.LOG")
        check(len(updates) == 1 and goods[mag[second - 1]["IDT"]]["NAZWA"][:30].strip() in updates[0],
              "the available stock named: %r" % updates)
        check(road.report_lines(data, "CMP_TMT2.LOG") == [], "the lots agree once the stock is right")
        # The same end state as before the damage: the stock records (the duplicate
        # deleted), the checkpoints, the invoice's total.
        after = road.table(data, "TOW_MAG")
        check(after == mag, "the stock records put right: %r" % [(i, a, b) for i, (a, b) in
                                                                  enumerate(zip(after, mag), 1) if a != b])
        check(record_count(os.path.join(data, "TOW_MAG.DBF")) == duplicate == len(mag) + 1,
              "the duplicate stock record deleted, not packed away")
        check(road.table(data, "TOW_SYS") == before["sys"], "the checkpoints put right")
        check(abs(road.table(data, "DOKUMENT")[invoice - 1]["SBRUTTO"] - before["doc"]["SBRUTTO"]) < 0.005,
              "the invoice's total put right")
        # The settlement's sums from its lines (2 x 10.00 as F, 1 x 5.00 as P, at the demo's
        # default rate of 22 %), its supplier and the invoice moved to the contractor's newer
        # version.
        s = road.table(data, "ROZLICZ")[settlement - 1]
        check((float(s["SUMNF"]), float(s["SUMBF"]), float(s["SUMBKW"])) == (20.0, 24.4, 6.1),
              "the settlement's sums: %r" % s)
        check(int(s["IDD"]) == newer, "the settlement's supplier: %r" % s["IDD"])
        doc = road.table(data, "DOKUMENT")[invoice - 1]
        check(int(doc["IDDK2"]) == newer and doc["IDDK"] == contractor, "the invoice's contractors: %r" % doc)
        # Every index agrees with its table, the stock with its history.
        checked = subprocess.run([os.path.join(BIN, "demodata"), "--check", prog],
                                 env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
        findings = [l for l in checked.stderr.splitlines() if l.startswith("demodata: ")]
        check(checked.returncode == 0 and not findings, "index and stock checks: " + checked.stderr)
        # A third run finds nothing.
        settled = road.table(data, "ROZLICZ")
        run_every_test("checkup_x_10_again")
        for report in ("CMP_TMHI.LOG", "CMP_TMT2.LOG", "RES_UPD.LOG"):
            found = road.report_lines(data, report)
            check(found == [], "%s after the repairs: %r" % (report, found))
        check(road.table(data, "TOW_MAG") == after, "the third run changes no stock")
        check(road.table(data, "TOW_SYS") == before["sys"], "the third run changes no checkpoint")
        check(road.table(data, "ROZLICZ") == settled, "the third run changes no settlement")
    except AssertionError:
        road.report_failure(SHOTS, "checkup_x_failed.png", env, [place_file + "." + p for p in programs])
        raise
    finally:
        if killed and killed.poll() is None:
            killed.kill()
            killed.wait()
        road.stop(shell, x)
        shutil.rmtree(tmp, ignore_errors=True)
    print("checkup road passed")


if __name__ == "__main__":
    road.run_test(main)
