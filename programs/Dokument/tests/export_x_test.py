"""The export of a document as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ANNA logs in on the installed demo, the
bar's icon starts the documents program, the list of invoices opens an approved one, the
menu "&Dokumenty" -> "&Eksport dokumentu" asks for a folder, the folder typed, and the
message names the written file, which is read back here; on a saved, unapproved invoice
the same menu item does nothing. Every step is photographed.

    export_x_test.py <build folder> <screenshot folder>
"""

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


def fields(line):
    """The fields of a data line framed by "|"."""
    if len(line) < 2 or not line.startswith("|") or not line.endswith("|"):
        return None
    return line[1:-1].split("|")


def unescaped(text):
    """A text of the places file as shown: the file writes a backslash, a tab and a line
    break as \\\\, \\t and \\n."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"t": "\t", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_export(path):
    """The exchange file: every line closed by CR LF, in cp1250; its head line, its number
    line and the rows of the goods table (between the dash lines after the titles)."""
    with open(path, "rb") as f:
        raw = f.read()
    check(raw.endswith(b"\r\n") and raw.count(b"\n") == raw.count(b"\r\n"), "lines closed by CR LF")
    lines = raw.decode("cp1250").split("\r\n")[:-1]
    titles = next(i for i, l in enumerate(lines) if "\x7f" in l)
    rows = []
    for l in lines[titles + 2:]:
        if not l.startswith("|"):
            break
        rows.append(fields(l))
    return {"head": fields(lines[0]), "number": fields(lines[1]), "rows": rows}


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("exportx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Dokument"))
    data = os.path.join(tmp, "DANE")
    # The folder typed into the question: letters, digits and the keys Keys knows only.
    out = os.path.join(tempfile.gettempdir(), "eksport-%d" % os.getpid())
    x = road.XServer(env)
    shell = None
    try:
        pointer = Pointer(x.display)
        place_file = os.path.join(tmp, "places")
        trace_file = os.path.join(tmp, "dok.trace")
        env.update({"SUITE_FORM_PLACES": place_file, "SUITE_DOK_TRACE": trace_file})
        r = road.Road(pointer, SHOTS, Places([place_file + "." + p for p in ("Solvshell", "Dokument")]))

        def trace():
            return road.lines(trace_file)

        def box_title():
            title = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            return unescaped(title) if title else None

        def export_by_menu(photo=None, enabled=True):
            """"&Dokumenty" on the menu bar, "&Eksport dokumentu" in the open menu, both at
            their places; waits for the program's note of the item (an item shown disabled
            takes the click without one). Returns the item."""
            t = next((c for c in r.places.controls("MVTblFrm") if c["text"] == "&Dokumenty" and c["w"] > 0), None)
            check(t, "the menu title &Dokumenty")
            r.click(t)
            entry = wait_for("the menu item &Eksport dokumentu", lambda: next(
                (c for c in r.places.controls("MVTblFrm")
                 if c["text"].startswith("&Eksport dokumentu") and c["w"] > 0), None))
            if photo:
                r.shot(photo, env)
            check(entry["enabled"] == enabled, "the item %s: %r" % ("enabled" if enabled else "disabled", entry))
            mark = len(trace())
            r.click(entry)
            if enabled:
                wait_for("the menu item's note", lambda: "menu EXPORT" in trace()[mark:])
            else:
                r.settle()
                check("menu EXPORT" not in trace()[mark:], "no export command: %r" % trace()[mark:])

        out_file = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out_file,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        bar = road.login(r, env, "ANNA", "anna123", "export_x_01_login.png")
        road.open_documents(r, env, bar, trace, "export_x_02_documents.png")

        # The invoices' list; the first row opened by a click and Enter.
        number = road.open_first_invoice(r, trace, "export_x_03_list.png", env)
        doc = road.document(data, number)
        check(doc["TYP"].startswith("Z"), "the opened invoice is approved: %r" % dict(doc))
        r.shot("export_x_04_approved.png", env)

        # The export: the question for the folder, the folder typed, the message of the file.
        export_by_menu("export_x_05_menu.png")
        asked = wait_for("the question for the folder", box_title)
        check(asked == "Ścieżka docelowa dla eksportowanego dokumentu.", "the question: %r" % asked)
        r.settle(0.3)
        r.keys.type(out)
        r.shot("export_x_06_folder.png", env)
        r.keys.press("Return")
        said = wait_for("the message of the file", lambda: (box_title() or "").startswith("Dokument ") and box_title())
        check(said == "Dokument został zapisany w pliku " + out + "\\vat0001.txp", "the message: %r" % said)
        r.settle(0.3)
        r.shot("export_x_07_written.png", env)
        r.keys.press("Return")
        wait_for("the message closed", lambda: r.places.form("InfoBoxFrm") is None)
        f = read_export(os.path.join(out, "vat0001.txp"))
        check(f["head"] and f["head"][0] == "TGMX", "the file's head: %r" % f["head"])
        check(f["number"] and f["number"][0] == number, "the file's number line: %r" % f["number"])
        check(len(f["rows"]) == len(road.lines_of(data, doc["IDF"])), "a row per line of the invoice: %r" % f["rows"])

        # A new invoice saved, not approved: the same menu item does nothing.
        road.new_document(r, env, trace, "ZAK_V", "V", "export_x_08_new_invoice.png")
        road.pick_contractor(r, "Kancel")
        road.type_line(r, env, 1, "Zeszyt A5 16", "2", trace)
        road.save(r, trace)
        r.shot("export_x_09_saved.png", env)
        export_by_menu("export_x_10_unapproved.png", enabled=False)
        check(r.places.form("InfoBoxFrm") is None, "no question on an unapproved invoice: %r" % box_title())
        check(os.listdir(out) == ["vat0001.txp"], "no new file: %r" % os.listdir(out))
        r.keys.press("Escape")
        r.settle()

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in trace())
        print("export: %s -> %s, %d rows" % (number, said, len(f["rows"])))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "export_x_failed.png", env,
                            [os.path.join(tmp, "places." + p) for p in ("Dokument", "Solvshell")])
        raise
    finally:
        road.stop(shell, x)
        shutil.rmtree(out, ignore_errors=True)
    shutil.rmtree(tmp, ignore_errors=True)
    print("export road passed")


if __name__ == "__main__":
    road.run_test(main)
