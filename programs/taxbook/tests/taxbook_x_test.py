"""The ledger as the demo's bookkeeper meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows: EWA logs in, "&Aplikacje" > "&Księga P-R" on the bar starts
the ledger on this month, open for posting and with nothing posted yet; the month
selector's left arrow goes back to last month, posted and closed, shown blocked while this
month stands open (" Miesiąc zablokowany.", its entries and sums on the grids), the right
arrow forward again. "&Dane" > "Słownik księgi..." starts the ledger's dictionary program on
its VAT registers; called again from the ledger it brings the running copy forward with the
keyboard (F12 then ends the dictionary, not the ledger) and no second one stays. F12 ends
each program. Every step is photographed.

    taxbook_x_test.py <build folder> <screenshot folder>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="taxbookx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "taxbook", "taxwords"))
    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "taxbook.trace")
    paths = [place_file + "." + p for p in ("Solvshell", "taxbook")]
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_TB_TRACE": trace_file})
    try:
        r = road.Road(Pointer(x.display), SHOTS, Places(list(paths)))
        words = Places([place_file + ".taxwords"])
        paths.append(words.paths[0])

        def trace():
            return road.lines(trace_file)

        def info():
            return (road.text_of(r, "MVTblFrm", "Info", -1) or "").replace("\r\n", " ")

        def rows():
            g = r.places.grid("MVTblFrm", "DTable", 1) or {}
            return [cells for n, cells in sorted(g.get("cells", {}).items())
                    if n >= g.get("fixed", 0) and any(c.strip() for c in cells)]

        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        road.login(r, env, "EWA", "ewa12345", "taxbook_x_01_login.png")
        start = time.monotonic()
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Księga P-R", "taxbook_x_02_menu.png", env)
        wait_for("the ledger's start", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        r.control("the ledger's grid", "MVTblFrm", name="DTable", index=1)
        r.timed("bar menu to the ledger's window", start)
        started = next(int(l.split()[1]) for l in trace() if l.startswith("started "))
        print("the ledger's start to its window: %d ms" % started)
        check(started < 1000, "the ledger's start under 1 s: %d ms" % started)
        wait_for("this month open", lambda: "KSIĘGOWANY MIESIĄC" in info())
        check(not rows(), "nothing posted in this month yet: %r" % rows())
        r.shot("taxbook_x_03_this_month.png", env)

        # The selector's left arrow: last month, blocked while this one is open, with its
        # entries and sums.
        spin = r.control("the month selector", "MVTblFrm", name="SpinButton", index=-1)
        r.click_at(spin["x"] + spin["w"] // 4, spin["y"] + spin["h"] // 2)
        wait_for("last month blocked", lambda: "Miesiąc zablokowany." in info())
        wait_for("last month's entries", lambda: rows())
        sums = r.places.grid("MVTblFrm", "SumTable", -1)
        check(sums and any(c.strip() not in ("", "0") for c in sums["cells"][0]), "last month's sums: %r" % sums)
        r.settle()
        r.shot("taxbook_x_04_last_month.png", env)
        r.click_at(spin["x"] + spin["w"] * 3 // 4, spin["y"] + spin["h"] // 2)
        wait_for("this month again", lambda: "KSIĘGOWANY MIESIĄC" in info())

        # The dictionary program from the ledger's menu, then the same item again.
        def copies():
            """The dictionary programs running from this installation."""
            ps = subprocess.run(["ps", "-e", "-o", "args="], capture_output=True, text=True)
            return sum(1 for line in ps.stdout.splitlines() if line.startswith(os.path.join(prog, "taxwords")))

        def dictionary():
            return next((f for f in words.read()[0] if f["caption"].startswith("Słownik Księgi PR")), None)

        road.menu_item(r, "MVTblFrm", "&Dane", "Słownik księgi", "taxbook_x_05_menu_dane.png", env)
        wait_for("the dictionary's window", lambda: (dictionary() or {}).get("active"))
        check(dictionary()["caption"] == "Słownik Księgi PR  (Rejestry VAT)", "its caption: %r" % dictionary())
        r.settle()
        r.shot("taxbook_x_06_dictionary.png", env)
        ledger = r.places.form("MVTblFrm")
        r.click_at(ledger["x"] + ledger["w"] // 2, ledger["y"] + 10)  # the ledger's title bar
        wait_for("the ledger active", lambda: not (dictionary() or {}).get("active"))
        road.menu_item(r, "MVTblFrm", "&Dane", "Słownik księgi")
        wait_for("the running copy forward, one copy", lambda: (dictionary() or {}).get("active") and copies() == 1)
        # The keys go to the copy brought forward (the ledger loses them, as the X server
        # tells it): F12 ends the dictionary, not the ledger.
        wait_for("the keys gone from the ledger", lambda: not (r.places.form("MVTblFrm") or {}).get("active", True))
        r.keys.press("F12")
        wait_for("the dictionary's end", lambda: copies() == 0)
        check("end" not in trace(), "the ledger ended instead: %s" % trace())

        ledger = r.places.form("MVTblFrm")
        r.click_at(ledger["x"] + ledger["w"] // 2, ledger["y"] + 10)
        wait_for("the ledger active again", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.settle()
        r.keys.press("F12")
        wait_for("the ledger's end", lambda: "end" in trace())
    except AssertionError:
        road.report_failure(SHOTS, "taxbook_x_failed.png", env, paths)
        raise
    finally:
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    road.run_test(main)
