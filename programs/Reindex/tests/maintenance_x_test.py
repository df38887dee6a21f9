"""The Administrator's upkeep of the installed demo, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h).

The suite manager's clock starts a second before the daily rebuild's hour (CzasIndeksów):
ADMIN logs in and the daily timer starts the index rebuild unasked, which rebuilds every
index and says so in its box; "&Specjalne" > "&Reindeksacja baz danych" on the bar then
starts it by hand, its question answered Yes. Both logs hold only "(OK)" lines, the first
kept as reindex.001, and the index and stock checks of every table pass afterwards. Then
the table editor, started by hand from the program folder, opens TOW_HURT with its index;
a price typed into its cell is written to the table, and the documents program shows the
new price in the goods panel of a new invoice line of that item. Every step is
photographed.

    maintenance_x_test.py <build folder> <screenshot folder>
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
DONE = "Reindeksacja baz danych SOLVANTA zakończona pomyślnie!"
TABLES = 18  # the demo's tables among those the rebuild knows (with the ledger's KPIR and TEXT, the banks)


def log_lines(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1250").split("\r\n")


def check_log(path, what):
    """A whole run's log: every table rebuilt at its first attempt, the closing lines."""
    lines = log_lines(path)
    ok = [l for l in lines if "  (OK) ilosc rekordow " in l]
    check(len(ok) == TABLES and not any("(!!?)" in l for l in lines), what + ": %r" % lines)
    check(any(l.startswith(" Data zakonczenia ") for l in lines), what + " ends with its closing lines")
    return lines


def set_key(path, section, key, value):
    """A key of a settings file (CP1250, CR LF lines) set under its section."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1250").split("\r\n")
    head = "[" + section + "]"
    at = next((i for i, l in enumerate(lines) if l.strip().upper() == head.upper()), None)
    if at is None:
        lines[-1:] = [head, ""] if lines[-1] == "" else [lines[-1], head, ""]
        at = len(lines) - 2
    lines.insert(at + 1, key + "=" + value)
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("cp1250"))


def price_of(data, row):
    """CENA of the goods table's row (its undeleted records in order); None while the
    table is being written."""
    try:
        return road.table(data, "TOW_HURT")[row - 1]["CENA"]
    except Exception:  # read while being written
        return float("nan")


def answer_done_box(r, env, photo):
    """The rebuild's closing box photographed and closed by Enter."""
    title = wait_for("the rebuild's closing box", lambda: r.places.form("InfoBoxFrm")
                     and road.text_of(r, "InfoBoxFrm", "iTitle", 1))
    r.settle()
    r.shot(photo, env)
    check(title == DONE, "the closing box: %r" % title)
    r.keys.press("Return")
    wait_for("the rebuild's end", lambda: not road.running("Reindex", env))


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="upkeepx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Reindex", "tableedit", "Dokument"))
    data, index = os.path.join(tmp, "DANE"), os.path.join(tmp, "INDEKSY")
    ini = os.path.join(prog, "Solvshell.ini")
    set_key(ini, "SOLVANTA", "CzasIndeksów", "04:00")
    x = road.XServer(env)
    shell = editor = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "dok.trace")
    # The clock of every program the suite manager starts runs from a second before 04:00.
    today = datetime.date.today().isoformat()
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file,
                "SUITE_CLOCK": today + "T03:59:59"})
    rebuild = Places([place_file + "." + p for p in ("Solvshell", "Reindex")])
    try:
        pointer = Pointer(x.display)
        r = road.Road(pointer, SHOTS, rebuild)

        def trace():
            return road.lines(trace_file)

        out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        bar = road.login(r, env, "ADMIN", "admin123", "maintenance_x_01_login.png")

        # The daily timer: the rebuild unasked, its closing box.
        answer_done_box(r, env, "maintenance_x_02_daily_rebuild_done.png")
        log = os.path.join(index, "reindex.log")
        daily = check_log(log, "the daily rebuild's log")
        # The program inherits the suite's clock setting: its own clock starts at 03:59:59 too.
        check(daily[2].startswith(" Data rozpoczecia " + datetime.date.today().strftime("%m-%d-%Y") + "  godz. 03:59:"),
              "the daily run on the suite's clock: %r" % daily[2])

        # By hand from the bar's menu: the question, Yes, the closing box.
        road.forget(place_file + ".Reindex")  # the ended run's last places
        road.menu_item(r, "QuickFrm", "&Specjalne", "&Reindeksacja baz danych", "maintenance_x_03_menu.png", env)
        title = wait_for("the rebuild's question", lambda: r.places.form("InfoBoxFrm")
                         and road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle()
        r.shot("maintenance_x_04_question.png", env)
        check(title == "Czy rozpocząć reindeksację baz danych SOLVANTA?", "the question: %r" % title)
        r.keys.press("Return")  # "Tak", the box's default
        wait_for("the question answered", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1) != title)
        answer_done_box(r, env, "maintenance_x_05_rebuild_done.png")
        check_log(log, "the rebuild's log")
        check(log_lines(os.path.join(index, "reindex.001")) == daily, "the daily run's log kept as reindex.001")
        # Every index and the stock agree with the tables.
        checked = subprocess.run([os.path.join(BIN, "demodata"), "--check", prog],
                                 env=dict(env, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True)
        findings = [l for l in checked.stderr.splitlines() if l.startswith("demodata: ")]
        check(checked.returncode == 0 and not findings, "index and stock checks: " + checked.stderr)

        # The table editor on TOW_HURT with its index: a goods item's price.
        # An item among the first rows whose whole name types on the keyboard as it is and
        # begins no other name (so that the documents program's list offers it first).
        goods = road.table(data, "TOW_HURT")
        names = [g["NAZWA"].strip() for g in goods]
        row = next(i for i, n in enumerate(names[:10], 1)
                   if n.isascii() and sum(m.startswith(n) for m in names) == 1)
        item = goods[row - 1]
        price = round(item["CENA"] + 1.11, 2)
        shown = ("%.2f" % price).replace(".", ",")
        editing = Places([place_file + ".tableedit"])
        e = road.Road(pointer, SHOTS, editing)
        e.times, e.photos = r.times, r.photos
        editor = subprocess.Popen([os.path.join(prog, "tableedit")], cwd=prog, env=env, stdout=out,
                                  stderr=subprocess.STDOUT)
        name = e.control("the open window", "OpenFrm", name="Text1", index=0)
        e.click(name)
        e.keys.type("tow_hurt")
        wait_for("the index box", lambda: road.text_of(e, "OpenFrm", "Text1", 3) == "TOW_HURT")
        e.shot("maintenance_x_06_open.png", env)
        e.click(e.places.control("OpenFrm", "Key", 0))
        g = e.control("the editor's grid", "MVTblFrm", name="DTable", index=1)
        grid = wait_for("the editor's rows", lambda: (e.places.grid("MVTblFrm", "DTable", 1) or {}).get("tops")
                        and e.places.grid("MVTblFrm", "DTable", 1))
        w = e.places.form("MVTblFrm")
        check(w["caption"].upper().endswith("TOW_HURT.DBF)"), "the editor's caption: %r" % w["caption"])
        # Columns: the record number, then the fields in the file's order (CENA the 9th).
        e.click_at(*road.cell(e, g, grid, row, 9))
        e.settle(0.3)
        e.keys.press("Delete")
        e.keys.type("%.2f" % price)
        e.keys.press("Return")
        e.keys.press("Down")  # leaving the row writes it
        wait_for("the new price in TOW_HURT", lambda: abs(price_of(data, row) - price) < 0.005)
        e.settle()
        e.shot("maintenance_x_07_price_edited.png", env)
        e.keys.press("F12")
        editor.wait(timeout=road.LIMIT)
        editor = None
        after = road.table(data, "TOW_HURT")[row - 1]
        check(after["NAZWA"] == item["NAZWA"] and after["CENAB"] == item["CENAB"], "only the price changed")

        # The documents program: a new invoice line of that item shows the new price.
        d = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "Dokument")]))
        d.times, d.photos = r.times, r.photos
        road.open_documents(d, env, bar, trace, "maintenance_x_08_documents.png")
        road.new_document(d, env, trace, "ZAK_V", "V", "maintenance_x_09_new_invoice.png")
        road.pick_contractor(d, "Kancel")
        road.type_line(d, env, 1, names[row - 1], "1", trace)
        panel = wait_for("the goods panel of the line", lambda: road.text_of(d, "MVTblFrm", "TowData", -1))
        d.settle()
        d.shot("maintenance_x_10_invoice_line.png", env)
        check(any(l.strip() == shown for l in panel.split("\\n")), "the new price %s in the panel: %r" % (shown, panel))
        print("maintenance road photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "maintenance_x_failed.png", env, [place_file + "." + p for p in
                            ("Solvshell", "Reindex", "tableedit", "Dokument")])
        raise
    finally:
        if editor and editor.poll() is None:
            editor.kill()
            editor.wait()
        road.stop(shell, x)
        # The documents program ends on its own once the suite manager and the X server
        # are gone, writing its trace and settings last: its end is waited for before
        # the folder goes.
        wait_for("the documents program's end", lambda: not road.running("Dokument", env))
        shutil.rmtree(tmp, ignore_errors=True)
    print("maintenance road passed")


if __name__ == "__main__":
    road.run_test(main)
