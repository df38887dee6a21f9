"""The report manager as a new user meets it, in a real X server (Xvfb) with a window
manager (openbox), driven only through the X server's pointer and keys (XTEST) at the
places the programs keep of their windows (ui/formseam.h): ANNA logs in on the installed
demo, the suite manager starts the report manager, which waits minimised at the lower
right; Alt+Tab opens it. Its printer panel ("Drukarka...") and settings panel
("Ustawienia...") are opened from its menu, "Zawsze na wierzchu" is unticked. Three report
commands reach it over DDE (ddetool, as a program's report link pokes them): a preview
that holds the queue and two printouts. In the modal full-screen preview: Page Down, the
keypad's plus (120 percent in the caption), the print icon and Enter in the print window print
the page; Esc closes the preview and the printouts follow, all as PDF files in the queue's
order. F12 ends the manager, which writes its settings (Menedżer=0). Then the documents
program from the bar: an approved invoice from the list, Ctrl+D; the documents program
starts the manager again and hands it the original and the copy, two PDF files with the
invoice's number; a preview shows the strip at the top and its close icon closes it,
the manager alive after; a preview of many pages goes to the next and the last page by its
icons and closes by its close icon; the suite's end ("Koniec" on the
bar) ends every program. Every step is photographed.

    reportdesk_x_test.py <build folder> <screenshot folder> <report writer>
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, pdf_texts, set_key, wait_for  # noqa: E402

BUILD, SHOTS, REPORTS = sys.argv[1:4]
BIN = os.path.join(BUILD, "bin")
SCREEN = road.SCREEN
TITLE = "Menedżer raportów"
REPORT = "Zestawienie sprzedaży"


def preview_title(title, page=1, pages=1, zoom=100):
    """The preview's caption on that page and zoom."""
    return "%s  (strona %d z %d, %d%%)   %s" % (TITLE, page, pages, zoom, title)


PREVIEW = preview_title(REPORT)


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("rdeskx-")
    local = os.path.join(tmp, "TEMP")
    data = os.path.join(tmp, "DANE")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "reportdesk", "Dokument"))
    # The code tables and the shared libraries the manager finds beside itself.
    for name in ["Polska.ini", "Mazowia.ini", "Latin2.ini", "Puste.ini"] + [
            n for n in os.listdir(BIN) if n.endswith(".so")]:
        os.link(os.path.join(BIN, name), os.path.join(prog, name))
    ini = os.path.join(prog, "Solvshell.ini")
    set_key(ini, TITLE, "Menedżer", "4")
    # The documents program prints graphic printouts, an original with its copy.
    set_key(ini, "Dokumenty Solvanta", "SzybkiDruk", "Nie")
    set_key(ini, "Dokumenty Solvanta", "ParamWydruku", "1")
    os.mkdir(os.path.join(prog, "RAPORTY"))
    subprocess.run([REPORTS, os.path.join(prog, "RAPORTY")], check=True)
    # Two printers of the test's own, each writing its PDF file into the local folder: no
    # printer of the machine is ever used.
    env["REPORTDESK_PRINTERS"] = "Biuro;Magazyn"
    quiet = dict(env, QT_QPA_PLATFORM="offscreen")

    def dde(*args):
        return subprocess.run([os.path.join(BIN, "ddetool")] + list(args), env=quiet, capture_output=True,
                              text=True)

    def poke(command):
        check(dde("poke", "reportdesk|DDETalk", "PrCommand", command).returncode == 0, "poked: " + command)

    def desk_serves():
        return dde("request", "reportdesk|DDETalk", "PrCommand").returncode == 0

    shell = None
    place_file = os.path.join(tmp, "places")
    x = road.XServer(env)
    display = x.display

    # Looks at the windows from outside (x11-utils): a window's place, state and process.
    def xwininfo(title):
        """What xwininfo tells of the window of that title (its id, place, map state)."""
        out = subprocess.run(["xwininfo", "-display", display, "-name", title], capture_output=True,
                             text=True).stdout
        v = {}
        for line in out.splitlines():
            k, sep, val = line.strip().partition(":")
            if sep:
                v[k.strip()] = val.strip()
            if "Window id:" in line:
                v["id"] = line.split("Window id:")[1].split()[0]
        return v

    def window(title):
        """The place (x, y, width, height) of the mapped window of that title, or None."""
        v = xwininfo(title)
        if v.get("Map State") != "IsViewable":
            return None
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]), int(v["Width"]),
                int(v["Height"]))

    def xprop(title, prop):
        wid = xwininfo(title).get("id")
        if not wid:
            return ""
        return subprocess.run(["xprop", "-display", display, "-id", wid, prop], capture_output=True,
                              text=True).stdout

    def active_window():
        """The window the window manager holds as the active one (its id), or None."""
        out = subprocess.run(["xprop", "-display", display, "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                             text=True).stdout
        return int(out.split("#")[1].split(",")[0], 16) if "#" in out else None

    def active(title):
        """Whether the window of that title is the active one."""
        wid = xwininfo(title).get("id")
        return bool(wid) and active_window() == int(wid, 16)

    def desk_pid():
        """The process of the manager's window (the suite manager started it)."""
        out = xprop(TITLE, "_NET_WM_PID")
        return int(out.split("=")[1]) if "=" in out else None

    def wm_state():
        """The manager window's state as the window manager keeps it: "Iconic" or "Normal"."""
        out = xprop(TITLE, "WM_STATE")
        return next((l.split(":", 1)[1].strip() for l in out.splitlines() if "window state" in l), None)

    try:
        pointer = Pointer(display)
        trace_file = os.path.join(tmp, "dok.trace")
        env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "reportdesk", "Dokument")]))

        def trace():
            return road.lines(trace_file)

        shell_out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=shell_out,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        bar = road.login(r, env, "ANNA", "anna123", "reportdesk_x_01_login.png")

        # The suite manager starts the report manager a few seconds after the log-in: it
        # waits minimised, at the lower right of the screen.
        wait_for("the report manager's window", lambda: r.places.form("DrukarzFrm"))
        wait_for("the report manager served", desk_serves)
        wait_for("the window minimised", lambda: wm_state() == "Iconic")
        r.settle()
        desk_form = r.places.form("DrukarzFrm")
        check(desk_form["caption"] == TITLE, "the caption: %r" % desk_form)
        right, bottom = desk_form["x"] + desk_form["w"], desk_form["y"] + desk_form["h"]
        check(SCREEN[0] - 120 <= right <= SCREEN[0] and SCREEN[1] - 140 <= bottom <= SCREEN[1],
              "at the lower right: %r" % desk_form)
        r.shot("reportdesk_x_02_minimised.png", env)

        def with_alt(key):
            """The key pressed while Alt is held (held a while: the window manager's cycle
            takes the keyboard first)."""
            alt, code = r.keys.code("Alt_L"), r.keys.code(key)
            r.keys._event(alt, True)
            time.sleep(0.3)
            r.keys._event(code, True)
            time.sleep(0.1)
            r.keys._event(code, False)
            time.sleep(0.4)
            r.keys._event(alt, False)

        def bring(title):
            """The window of that title made the active one (a click on it first when it is
            not): on a loaded machine the focus may still be on the window before, which a
            key would reach instead."""
            for _ in range(4):
                if active(title):
                    break
                place = window(title)
                if place:
                    r.click_at(place[0] + place[2] // 2, place[1] + place[3] // 2)
                try:
                    wait_for("the window active: " + title, lambda: active(title), limit=3)
                except AssertionError:
                    pass
            wait_for("the window active: " + title, lambda: active(title), limit=1)

        # Alt+Tab brings it up, as a person without a task bar would; again while another
        # window comes first. A press is repeated only once its effect is seen (another
        # window active) or, the screen settled, it plainly had none: on a loaded machine
        # a second press while the first is still under way would cycle on past the
        # manager.
        for _ in range(4):
            before = active_window()
            with_alt("Tab")
            try:
                wait_for("Alt+Tab taken", lambda: wm_state() == "Normal" or active_window() != before, limit=3)
            except AssertionError:
                r.settle()
            if wm_state() == "Normal":
                break
        wait_for("the manager opened", lambda: wm_state() == "Normal", limit=1)
        if not active(TITLE):
            place = window(TITLE)
            r.click_at(place[0] + place[2] // 2, place[1] + place[3] // 2)
        wait_for("the manager active", lambda: (r.places.form("DrukarzFrm") or {}).get("active"))
        r.settle()
        wait_for("the queue grid", lambda: r.places.control("DrukarzFrm", "TaskGrid", -1))
        r.shot("reportdesk_x_03_opened.png", env)

        # A new user's look at the panels: the printer panel, then the settings panel,
        # where the strip is made no longer topmost; back to the queue.
        def menu(name):
            r.click(wait_for("the menu " + name, lambda: r.places.control("DrukarzFrm", name)))
            r.settle()

        def click_row(row):
            g = r.places.grid("DrukarzFrm", "TaskGrid", -1)
            c = r.places.control("DrukarzFrm", "TaskGrid", -1)
            r.click_at(*road.cell(r, c, g, row, 1))
            wait_for("the manager active", lambda: (r.places.form("DrukarzFrm") or {}).get("active"))
            time.sleep(0.2)

        menu("MenuDrukarka")
        wait_for("the printer panel", lambda: r.places.control("DrukarzFrm", "PrinterList", -1))
        r.shot("reportdesk_x_03a_printer_panel.png", env)
        check(r.places.control("DrukarzFrm", "PrinterList", -1)["text"].startswith("(domyślna z Windows) "),
              "the printer panel opens on the system's printer")
        menu("MenuUstawienia")
        topmost = wait_for("the settings panel", lambda: r.places.control("DrukarzFrm", "Topmost", -1))
        r.click_at(topmost["x"] + 8, topmost["y"] + topmost["h"] // 2)
        r.settle()
        r.shot("reportdesk_x_03b_settings_panel.png", env)
        menu("MenuKolejka")
        wait_for("the queue grid again", lambda: r.places.control("DrukarzFrm", "TaskGrid", -1))

        # Three commands: a preview, which holds job 1 while it is open, and two printouts.
        poke("<R RP7GVIEW,zestawienie.vqr , , 0,Dokument,0> ")
        poke("<R RP7GPRINT,kasa.vqr , , 0,Dokument,0> <PR Magazyn>")
        poke("<R RP7GPRINT,towary.vqr , , 0,Dokument,0> ")
        check(dde("request", "reportdesk|DDETalk", "PrCommand").stdout.strip() == "?", "the item reads ? again")
        wait_for("the preview", lambda: window(PREVIEW))
        r.settle()
        r.shot("reportdesk_x_04_three_jobs.png", env)
        check(pdf_texts(local) == [], "nothing printed while the preview holds the queue")

        # The modal preview by its keys: Page Down on the only page changes nothing, the
        # keypad's plus zooms to 120 percent; its print icon opens the print window, Enter prints.
        bring(PREVIEW)
        r.keys.press("Next")
        r.keys.press("KP_Add")
        zoomed = preview_title(REPORT, zoom=120)
        wait_for("the preview at 120 percent", lambda: window(zoomed))
        r.settle()
        r.shot("reportdesk_x_05_preview_120.png", env)
        # The print icon (the printer of the preview's strip), clicked, opens the print window.
        r.click(wait_for("the print icon", lambda: r.places.control("PrPrevFrm", command="=TOPRINTER")))
        wait_for("the print window", lambda: window("Drukuj (Biuro, —)"))
        r.settle()
        r.shot("reportdesk_x_06_print_window.png", env)
        bring("Drukuj (Biuro, —)")
        r.keys.press("Return")
        texts = wait_for("the page printed from the preview", lambda: pdf_texts(local))
        check(len(texts) == 1 and REPORT in texts[0], "the previewed page printed: %r" % texts)
        check(len(pdf_texts(local)) == 1, "the printouts wait while the preview is open")

        # Esc closes the preview: its job ends and the printouts follow in the queue's order.
        bring(zoomed)
        r.keys.press("Escape")
        wait_for("the preview closed", lambda: not window(zoomed))
        texts = wait_for("the two printouts", lambda: len(pdf_texts(local)) >= 3 and pdf_texts(local))
        check(len(texts) == 3 and "Raport kasowy" in texts[1] and "Lista towarów" in texts[2],
              "the printouts in the queue's order: %r" % texts)
        r.settle()
        r.shot("reportdesk_x_07_done.png", env)

        # F12 ends the manager; its settings are kept.
        click_row(1)
        r.keys.press("F12")
        wait_for("the manager's end", lambda: not desk_serves())
        with open(ini, "rb") as f:
            written = f.read().decode("cp1250").split("\r\n")
        section = written[written.index("[" + TITLE + "]") + 1:]
        check("Menedżer=0" in section and "TrybDrukowania=Tekstowy/Graficzny" in section,
              "the manager's settings written at its end: %r" % section)

        # The documents program from the bar: an approved invoice opened from the invoices'
        # list, Ctrl+D. The manager is not running: the documents program starts it (with the
        # strip's bits 0 now) and hands it the original and then the copy, which it prints
        # in that order.
        set_key(ini, TITLE, "Menedżer", "0")
        road.forget(place_file + ".reportdesk")
        for n in os.listdir(local):
            if n.endswith(".pdf"):
                os.remove(os.path.join(local, n))
        road.open_documents(r, env, bar, trace, "reportdesk_x_08_documents.png")
        number = road.open_first_invoice(r, trace)
        check(road.document(data, number)["TYP"].startswith("Z"), "the opened invoice is approved")
        r.shot("reportdesk_x_09_invoice.png", env)
        r.keys.press("d", ctrl=True)
        texts = wait_for("the original and the copy", lambda: len(pdf_texts(local)) >= 2 and pdf_texts(local))
        check(len(texts) == 2 and all("Faktura VAT nr " + number in t for t in texts),
              "the invoice %s printed twice: %r" % (number, texts))
        check(desk_serves(), "the manager the documents program started")
        subprocess.run(["pdftoppm", "-png", "-r", "60", "-singlefile", os.path.join(local, "reportdesk-1.pdf"),
                        os.path.join(SHOTS, "reportdesk_x_invoice_pdf")], check=True)
        r.settle()
        r.shot("reportdesk_x_10_printed.png", env)

        # A preview: the strip of bits 0 stands at the top, 450 pixels wide. The preview's
        # close icon, clicked, closes it; the manager goes on serving.
        poke("<R RP7GVIEW,zestawienie.vqr , , 0,Dokument,0> ")
        wait_for("the preview again", lambda: window(PREVIEW))
        r.settle()
        r.shot("reportdesk_x_11_strip_top.png", env)
        bring(PREVIEW)
        r.click(wait_for("the close icon", lambda: r.places.control("PrPrevFrm", command="=CLOSE")))
        wait_for("the preview closed again", lambda: not window(PREVIEW))
        check(desk_serves(), "the manager alive after the close icon")

        # A preview of many pages (the invoice of every document): its next-page and
        # last-page icons, clicked, show those pages in the caption; its close icon closes it.
        def caption():
            return (r.places.form("PrPrevFrm") or {}).get("caption", "")

        poke("<R RP7GVIEW,t_v1.vqr ,DOKUMENT, 0,Dokument,0> ")
        wait_for("the preview of the invoices", lambda: "(strona 1 z " in caption() and window(caption()))
        pages = int(caption().split("(strona 1 z ")[1].split(",")[0])
        check(pages > 2, "the invoices' preview has pages: %r" % caption())
        bring(caption())
        for command, page in (("=NEXTPAGE", 2), ("=LASTPAGE", pages)):
            r.click(wait_for("the icon " + command, lambda: r.places.control("PrPrevFrm", command=command)))
            wait_for("page %d shown" % page, lambda: "(strona %d z %d," % (page, pages) in caption())
        r.settle()
        r.shot("reportdesk_x_12_last_page.png", env)
        shown = caption()
        r.click(wait_for("the close icon", lambda: r.places.control("PrPrevFrm", command="=CLOSE")))
        wait_for("the invoices' preview closed", lambda: not window(shown))
        check(desk_serves(), "the manager alive after the second close icon")

        # "Koniec" on the bar ends the suite, the manager and the documents program with it.
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in trace())
        wait_for("the manager's end with the suite", lambda: not desk_serves())
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "reportdesk_x_failed.png", env,
                            [place_file + "." + p for p in ("reportdesk", "Dokument", "Solvshell")])
        raise
    finally:
        left = desk_pid()  # the manager the suite started, left by a failure
        if left:
            try:
                os.kill(left, 9)
            except OSError:
                pass
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)
    print("report manager road passed")


if __name__ == "__main__":
    road.run_test(main)
