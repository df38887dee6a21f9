"""The goods information window as a new user meets it, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places
the programs keep of their windows (ui/formseam.h): ANNA logs in on the installed demo,
the bar's icon starts the documents program, a new invoice gets a buyer, "Przelew" from
its payment kinds' list and two goods lines, the first line is chosen, "Da&ne" -> "&Informacja o stanach ..." shows the item's
stock in the three warehouses while the lines grid keeps the focus; ten quick moves down
settle on the last line; a click on the window and F6 open its options, page 4 is chosen,
OK; F2 on a document row of page 4, "Nie" to saving the new invoice, opens that document
with the goods line current; Alt+Y shows the picture. "Koniec" on the bar ends the suite,
and the documents program writes the window's settings. Every step is photographed.

    goodsinfo_x_test.py <build folder> <screenshot folder>
"""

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


def ini_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1250")


def section(text, name):
    """The lines of one section of a settings file."""
    out, inside = [], False
    for line in text.split("\r\n"):
        if line.startswith("["):
            inside = line == "[" + name + "]"
        elif inside and line:
            out.append(line)
    return out


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("goodsx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "Dokument"))
    ini = os.path.join(prog, "Solvshell.ini")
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

        def alt(letter):
            code = r.keys.code("Alt_L")
            r.keys._event(code, True)
            r.keys.press(letter)
            r.keys._event(code, False)

        def menu(r, title, item):
            t = next((c for c in r.places.controls("MVTblFrm") if c["text"] == title and c["w"] > 0), None)
            check(t, "the menu title " + title)
            r.click(t)
            entry = wait_for("the menu item " + item, lambda: next(
                (c for c in r.places.controls("MVTblFrm")
                 if c["text"].startswith(item) and c["w"] > 0), None))
            r.shot("goodsinfo_x_04_menu.png", env)
            r.click(entry)

        def info():
            return r.places.form("TowInfo")

        def active(form):
            return (r.places.form(form) or {}).get("active")

        def payment_list(r, env):
            """The payment field emptied and "P" typed: the list of the branch's payment kinds
            offers "Przelew", which the road takes."""
            road.pick_from_list(r, env, "MVTblFrm", road.payment_field(r), "P", "Przelew",
                                "goodsinfo_x_03b_payment_list.png")

        out = open(os.path.join(tmp, "shell.out"), "w")
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=out, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        bar = road.login(r, env, "ANNA", "anna123", "goodsinfo_x_01_login.png")
        road.open_documents(r, env, bar, trace, "goodsinfo_x_02_documents.png")
        road.new_document(r, env, trace, "ZAK_V", "V", "goodsinfo_x_03_new_invoice.png")
        road.pick_contractor(r, "Kancel")
        payment_list(r, env)
        for row, (part, quantity) in enumerate([("Zeszyt A5 16", "2"), ("Papier ksero A4 80 g bia", "1")], 1):
            road.type_line(r, env, row, part, quantity, trace)
        r.settle()
        # The first line chosen by a click on its name.
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, 1, 4))
        r.settle(0.3)
        check(info() is None, "no goods information window before it is asked for")
        before = ini_text(ini)
        check(section(before, "Informacja o towarze") == [], "no window settings before: %r" % before)

        # "Da&ne" -> "&Informacja o stanach ...": the window comes, the documents window keeps
        # the keyboard.
        menu(r, "Da&ne", "&Informacja o stanach")
        w = wait_for("the goods information window", info)
        r.settle()
        check(active("MVTblFrm") and not active("TowInfo"), "the documents window keeps the focus: %r" % (w,))
        name = road.text_of(r, "TowInfo", "Nazwa", -1) or ""
        check("Zeszyt A5 16" in name, "the window follows the chosen line: %r" % name)
        stock = r.places.grid("TowInfo", "Table", -1)
        # The stock page: a row per warehouse of the demo (three), the total row.
        check(stock and stock["rows"] >= 4, "the stock of the three warehouses and the total: %r" % (stock,))
        r.shot("goodsinfo_x_05_stock.png", env)

        # Ten quick moves down (past the two lines onto empty rows, which keep the window's
        # content), nine up: the window follows to the second line, the lines grid keeps the keys.
        for key in ["Down"] * 10 + ["Up"] * 9:
            r.keys.press(key)
        wait_for("the window on the second line", lambda: (road.text_of(r, "TowInfo", "Nazwa", -1) or "")
                 .find("Papier ksero A4") >= 0)
        r.settle()
        check(active("MVTblFrm"), "the lines grid keeps the focus after the moves")
        r.shot("goodsinfo_x_06_moved.png", env)
        r.keys.press("Up")
        wait_for("the window back on the first line", lambda: (road.text_of(r, "TowInfo", "Nazwa", -1) or "")
                 .find("Zeszyt A5 16") >= 0)

        # A click on the window's caption gives it the keys; F6 opens its options.
        w = info()
        pointer.click(w["x"] + w["w"] // 2, w["y"] + 8)
        wait_for("the goods information window active", lambda: active("TowInfo"))
        r.keys.press("F6")
        tabs = r.control("the options panel's page list", "TowInfo", name="TabList", index=-1)
        r.shot("goodsinfo_x_07_options.png", env)
        r.click(tabs)
        r.settle(0.3)
        for _ in range(3):
            r.keys.press("Down")
        r.keys.press("Return")
        r.settle(0.3)
        r.click(r.places.control("TowInfo", "Key", 1))  # "&OK"
        wait_for("the options panel closed", lambda: r.places.control("TowInfo", "TabList", -1) is None)
        # Page 4, the latest documents of the active warehouse, under its own caption.
        wait_for("page 4", lambda: (info() or {}).get("caption", "Stan ilościowy") != "Stan ilościowy")
        r.settle()
        r.shot("goodsinfo_x_08_page4.png", env)

        # F2 on the first document row: the documents program leaves the new invoice (not
        # saved) and opens that document with the goods line current.
        page4 = r.places.grid("TowInfo", "Table", -1)
        check(page4 and page4["rows"] > page4["fixed"], "documents of the item on page 4: %r" % (page4,))
        r.click_at(*road.cell(r, r.places.control("TowInfo", "Table", -1), page4, 1, 2))
        r.settle(0.3)
        before_number = road.text_of(r, "MVTblFrm", "DBLabel", 4)
        r.keys.press("F2")
        wait_for("the question about the changed invoice", lambda: "modyfikowany" in
                 (road.text_of(r, "InfoBoxFrm", "iTitle", 1) or ""))
        r.shot("goodsinfo_x_09_save_question.png", env)
        r.click(r.places.control("InfoBoxFrm", "iBut", 2))  # "Nie"
        opened = wait_for("the row's document", lambda: "nowy" not in (r.places.form("MVTblFrm") or {}).get(
            "caption", "nowy") and r.places.form("MVTblFrm"))
        r.settle()
        number = road.text_of(r, "MVTblFrm", "DBLabel", 4) or ""
        check(number.strip() and number != before_number, "the opened document's number: %r" % number)
        line = road.text_of(r, "MVTblFrm", "TowInfo", -1) or ""
        check(line.startswith("Zeszyt A5 16"), "the goods line current in the opened document: %r" % line)
        r.shot("goodsinfo_x_10_opened.png", env)
        print("goods information window: F2 opened", opened["caption"], number)

        # Alt+Y in the documents window: the picture page.
        c = r.places.control("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, c, r.places.grid("MVTblFrm", "DTable", 1), 1, 4))
        wait_for("the documents window active", lambda: active("MVTblFrm"))
        alt("y")
        wait_for("the picture", lambda: r.places.control("TowInfo", "TowPic", -1))
        r.settle()
        r.shot("goodsinfo_x_11_picture.png", env)

        # "Koniec": the documents program writes the window's settings at its end.
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the documents program's end", lambda: "end" in trace())
        after = section(ini_text(ini), "Informacja o towarze")
        check(any(l.startswith("Mag1=") for l in after), "the warehouse list written at the end: %r" % after)
        print("goods information window: settings at the end:", " | ".join(after))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "goodsinfo_x_failed.png", env,
                            [os.path.join(tmp, "places." + p) for p in ("Dokument", "Solvshell")])
        raise
    finally:
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)
    print("goods information road passed")


if __name__ == "__main__":
    road.run_test(main)
