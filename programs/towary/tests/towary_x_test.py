"""The goods program as a new user meets it, in a real X server (Xvfb) with a window manager,
driven only through the X server's pointer and keys (XTEST) at the places the programs keep
of their windows (ui/formseam.h): the storekeeper MAREK logs in on the installed demo,
"&Aplikacje" > "&Towary i usługi" on the bar starts the goods program, whose window
"Kartoteka towarów i usług" stands in the lower two fifths of the screen, full width, and
shows the demo's goods with their status icons (a kit, a service, a blocked item against a
plain one, each found by F2 and its name); a price cell takes no typing (no right 56) and
"&Edycja" offers no "&Przeceny..."; "&Preferencje" > "Pokazuj podręczne &ikony" hides the
icon bar; the window is moved by its title bar; F12 ends the program, and a new start from
the bar keeps the bar hidden and the window's place; "Koniec" on the bar ends the suite.
Then the Administrator ADMIN: F3 and "Towary wg grup towarów", F2 and a group's first letters
put the group's first goods on the grid's first row; "&Dane" > "&Budowanie filtrów" with the
net price's "< 10", OR and OK leaves only cheaper goods under "(filtr indywidualny)";
"&Edycja" > "&Zaznaczanie (selekcja)..." and OK marks them with "S", and "Towary wg
selekcji" lists them. Back in "Towary wg nazw", F4 and a new goods item typed cell by cell
(name, unit "szt", a group by its first letters, the net price 2,50), the row left with Yes:
the row shows its gross price, VAT rate and a number of the group's prefix; a description
typed into its "Opis" cell opens the memo editor and is stored whole with the row; Ctrl+W
and "Stan ilościowy (bieżący)" for warehouse 1 put that warehouse's stock into a new column
of the grid; the demo's kit shows its three components in the kit window; Ctrl+B on a plain
goods item and its sales mark in warehouse 1 block it there (its status icon shows the block);
a net price typed into a goods row's cell is stored, and the record is free for a second
workstation (trade_peer) again, whether the cell's editor is left by a click on another row,
by Tab, by a resize of the window or by Ctrl+W of the column pop-up (which stands after the
question and takes its keys); the documents program then
refuses the blocked item on a new invoice; before that, "Zmiana użytkownika"
on the bar while a goods row is being edited brings the row's save question while the suite
manager waits; "Nie" ends the goods program, the row unsaved. On the list of a user's
criterion (the notebooks), the selection letter Q marks and then clears only the listed goods,
the list keeping its rows, and the filter builder is refused with its box. Every step is
photographed; the grid's texts are read from the places
file, the letters from the goods table.

    towary_x_test.py <build folder> <screenshot folder> <trade_peer>
"""

import os
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import LIMIT, SCREEN, Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS, PEER = sys.argv[1:4]
BIN = os.path.join(BUILD, "bin")
CAPTION = "Kartoteka towarów i usług"
SEL, NUMBER, NAME = 3, 4, 5  # the goods grid's columns before the optional fields
PRICE_TITLE = "Cena hurt. netto"  # after them: found by its heading


def price_column(places):
    """The column of the net wholesale price, which the optional goods fields shown before it
    move to the right."""
    heads = places.grid("MVTblFrm", "DTable", 1)["cells"][0]
    found = [k for k, t in enumerate(heads) if " ".join(t.replace("\\n", " ").split()) == PRICE_TITLE]
    check(found, "the column %r among %r" % (PRICE_TITLE, heads))
    return found[0]


def ini_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1250")


def goods_records(data):
    """The goods numbers (NRT) with their record numbers in the goods table, deleted records
    counted in their places as the engine counts them."""
    with open(os.path.join(data, "TOW_HURT.DBF"), "rb") as f:
        raw = f.read()
    count, header, size = struct.unpack("<IHH", raw[4:12])
    at, pos, field = 32, 1, None
    while raw[at] != 0x0D:
        if raw[at:at + 11].split(b"\0")[0] == b"NRT":
            field = (pos, raw[at + 16])
        pos += raw[at + 16]
        at += 32
    check(field, "the goods number's field")
    start = header + field[0]
    return {raw[start + n * size:start + n * size + field[1]].decode("cp1250").strip(): n + 1 for n in range(count)}


class Peer:
    """Another workstation on the installation's data and indexes (trade_peer), a line in
    and a line out."""

    def __init__(self, tmp, env):
        quiet = {k: v for k, v in env.items() if k not in ("SUITE_FORM_PLACES", "SUITE_TW_TRACE", "SUITE_DOK_TRACE")}
        self.proc = subprocess.Popen([PEER, tmp, "STAN2", os.path.join(tmp, "INDEKSY")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1,
                                     env=dict(quiet, QT_QPA_PLATFORM="offscreen"))
        check(self.proc.stdout.readline().strip() == "ready", "the second workstation's start")

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def end(self):
        self.proc.stdin.close()
        check(self.proc.wait(LIMIT) == 0, "the second workstation's end")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = road.scratch("towaryx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "towary", "Dokument"))
    data = os.path.join(tmp, "DANE")
    ini = os.path.join(prog, "Solvshell.ini")
    x = road.XServer(env)
    shell = None
    peers = []
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "towary.trace")
    env.update({"SUITE_FORM_PLACES": place_file, "SUITE_TW_TRACE": trace_file,
                "SUITE_DOK_TRACE": os.path.join(tmp, "dok.trace")})
    places = Places([place_file + "." + p for p in ("Solvshell", "towary", "Dokument")])
    try:
        pointer = Pointer(x.display)
        r = road.Road(pointer, SHOTS, places)

        def trace():
            return road.lines(trace_file)

        def window():
            return r.places.form("MVTblFrm")

        def start_goods(photo):
            """"&Aplikacje" > "&Towary i usługi" on the bar: the goods window, its start done."""
            runs = trace().count("running")
            start = time.monotonic()
            road.menu_item(r, "QuickFrm", "&Aplikacje", "&Towary i usługi", photo, env)
            wait_for("the goods program's start", lambda: trace().count("running") > runs and window())
            r.control("the goods grid", "MVTblFrm", name="DTable", index=1)
            r.timed("bar menu to the goods window", start)
            return window()

        def grid():
            return r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)

        def status_colours(row):
            """The colours of the status cell (column 2, field 37) of a grid row on the screen."""
            g, gr = grid()
            tops, lefts = gr["tops"], gr["lefts"]
            y0 = g["y"] + tops[row - gr["top"] + gr["fixed"]]
            y1 = g["y"] + tops[row - gr["top"] + gr["fixed"] + 1]
            x0, x1 = g["x"] + lefts[2], g["x"] + lefts[3]
            check(15 <= x1 - x0 <= 30, "the status column, 300 twips wide: %d px" % (x1 - x0))
            return road.colours(road.screen_pixels(env), x0 + 2, y0 + 2, x1 - 2, y1 - 2)

        def seek(text):
            """F2, the text typed into the quick search's box, Enter: the grid's first row
            shows the goods item found."""
            wait_for("the goods window active", lambda: (window() or {}).get("active"))
            r.keys.press("F2")
            r.control("the quick search box", "FsEditFrm", name="FastEdit", index=-1)
            r.keys.type(text)
            r.keys.press("Return")
            wait_for("the quick search box closed", lambda: r.places.form("FsEditFrm") is None)
            r.settle()

        def shown_rows():
            """The texts of the goods rows the grid shows (those holding a goods number)."""
            gr = r.places.grid("MVTblFrm", "DTable", 1)
            if not gr:
                return []
            return [cells for n, cells in sorted(gr["cells"].items())
                    if n >= gr["fixed"] and len(cells) > NAME and cells[NUMBER].strip()]

        def status():
            gr = r.places.grid("MVTblFrm", "StatusLine", -1)
            return " | ".join(t for cells in (gr or {}).get("cells", {}).values() for t in cells)

        def choose_order(name, photo, key="Down"):
            """F3 and the order list's entry by Down (or Up), Enter: the status line names the order."""
            wait_for("the goods window active", lambda: (window() or {}).get("active"))
            r.keys.press("F3")
            r.control("the order list", "MVTblFrm", name="FastList", index=-1)
            if photo:
                r.shot(photo, env)
            for _ in range(12):
                now = road.text_of(r, "MVTblFrm", "FastList", -1)
                if now == name:
                    break
                r.keys.press(key)
                wait_for("the next order", lambda: road.text_of(r, "MVTblFrm", "FastList", -1) != now)
            check(road.text_of(r, "MVTblFrm", "FastList", -1) == name, "no order " + name)
            r.keys.press("Return")
            wait_for("the order " + name, lambda: name in status())
            r.settle()

        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        road.login(r, env, "MAREK", "marek123", "towary_x_01_login.png")
        w = start_goods("towary_x_02_menu_aplikacje.png")
        check(w["caption"] == CAPTION, "the window's caption: %r" % w["caption"])
        # No saved place: the lower two fifths of the screen, full width.
        check(abs(w["y"] - SCREEN[1] * 3 // 5) <= 40 and w["w"] >= SCREEN[0] - 20,
              "the lower two fifths, full width: %r" % (w,))
        check(r.places.control("MVTblFrm", "IconBox", -1), "the icon bar shown")
        r.settle()
        r.shot("towary_x_03_window.png", env)
        g, gr = grid()
        check(gr["rows"] - gr["fixed"] >= 5, "the demo's goods in the grid: %r" % (gr,))

        # Status icons: a kit, a service (its group carries the dictionary's flag) and the
        # blocked item show one; a plain goods item none.
        for text, icon in (("Zestaw szkolny", True), ("Bindowanie", True), ("Papier ksero A3 80 g eko", True),
                           ("Blok biurowy A4", False)):
            seek(text)
            seen = status_colours(1)
            check((len(seen) >= 3) == icon, "the status cell of %s: %d colours" % (text, len(seen)))
        seek("Zestaw szkolny")
        r.shot("towary_x_04_status_icons.png", env)

        # No right 56: a price cell takes no typing; the price stays as it was.
        before = {g_["NRT"]: g_["CENA"] for g_ in road.table(data, "TOW_HURT")}
        g, gr = grid()
        lefts = gr["lefts"]
        price_col = price_column(r.places)
        r.click_at(g["x"] + lefts[price_col] + 10, g["y"] + gr["tops"][gr["fixed"]] + 7)
        r.settle(0.3)
        r.keys.type("9")
        r.keys.press("Return")
        r.settle()
        editor = r.places.control("MVTblFrm", "TEdit", 1)
        check(editor is None or "9" not in editor["text"], "no editor takes the price: %r" % (editor,))
        r.shot("towary_x_05_price_refused.png", env)

        # "&Edycja": no "&Przeceny..." (right 51), the storekeeper's selection letters.
        _, items = road.menu_item(r, "MVTblFrm", "&Edycja", None, "towary_x_06_menu_edycja.png", env)
        check(not any(t.startswith("&Przeceny") for t in items), "no re-pricing item: %r" % items)
        check(any(t.startswith("&Zaznaczanie") for t in items), "the selection letters item: %r" % items)
        r.keys.press("Escape")
        r.settle()

        # "&Preferencje" > "Pokazuj podręczne &ikony": the bar goes, the grid starts at the left.
        panel_left = r.places.control("MVTblFrm", "Panel", 1)["x"]
        road.menu_item(r, "MVTblFrm", "&Preferencje", "Pokazuj podręczne &ikony", "towary_x_07_menu_preferencje.png",
                       env)
        wait_for("the icon bar hidden", lambda: r.places.control("MVTblFrm", "IconBox", -1) is None)
        r.settle()
        check(r.places.control("MVTblFrm", "Panel", 1)["x"] < panel_left, "the grid panel moved to the left edge")
        r.shot("towary_x_08_without_bar.png", env)

        # The window moved by its title bar (the window manager's frame above it).
        w = window()
        grab = (w["x"] + w["w"] // 2, w["y"] - 10)
        pointer.move(*grab)
        time.sleep(0.1)
        pointer.xtst.XTestFakeButtonEvent(pointer.display, 1, 1, 0)
        pointer.x11.XSync(pointer.display, 0)
        pointer.glide(grab[0], grab[1] - 180, grab)
        pointer.xtst.XTestFakeButtonEvent(pointer.display, 1, 0, 0)
        pointer.x11.XSync(pointer.display, 0)
        wait_for("the window moved", lambda: window()["y"] <= w["y"] - 100)
        r.settle()
        moved = window()

        # F12 ends the goods program; the preferences and the place are written.
        wait_for("the goods window active", lambda: (window() or {}).get("active"))
        ends = trace().count("end")
        r.keys.press("F12")
        wait_for("the goods program's end", lambda: trace().count("end") > ends)
        road.forget(place_file + ".towary")  # the ended program's last places
        text = ini_text(ini)
        check("PokazujIkony=NIE" in text, "the hidden bar written: %r" % text)
        after = {g_["NRT"]: g_["CENA"] for g_ in road.table(data, "TOW_HURT")}
        check(after == before, "no price changed")

        # A new start from the bar: the bar stays hidden, the window where it was left.
        w = start_goods(None)
        r.settle()
        check(r.places.control("MVTblFrm", "IconBox", -1) is None, "the icon bar stays hidden")
        check(all(abs(w[k] - moved[k]) <= 2 for k in ("x", "y", "w", "h")),
              "the window's place kept: %r, was %r" % (w, moved))
        r.shot("towary_x_09_new_start.png", env)

        # "Koniec" on the bar ends the suite and the goods program with it.
        ends = trace().count("end")
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        wait_for("the goods program's end", lambda: trace().count("end") > ends)
        # The Administrator's road: the goods by groups, a group by its first letters, a
        # filter built of the net price, the goods it leaves marked and listed by their letter.
        for path in places.paths:
            road.forget(path)  # the ended suite's last places
        shell = subprocess.Popen([os.path.join(prog, "Solvshell")], env=env, stdout=open(
            os.path.join(tmp, "shell2.out"), "w"), stderr=subprocess.STDOUT, start_new_session=True)
        road.login(r, env, "ADMIN", "admin123", "towary_x_10_login_admin.png")
        start_goods(None)
        r.settle()
        goods = road.table(data, "TOW_HURT")
        groups = {e["NR"]: e["TEXT1"].strip() for e in road.table(data, "SLOWNIK") if e["GRUPA"] == 7}

        choose_order("Towary wg grup towarów", "towary_x_11_orders.png")
        seek("Seg")
        group = next(n for n, name in groups.items() if name.startswith("Seg"))
        first = min((g_ for g_ in goods if g_["GRUPA"] == group and g_["OLD"] < "!"),
                    key=lambda g_: g_["NAZWA"][:12].upper())
        row = wait_for("the group's first goods on the grid's first row", lambda: shown_rows()[:1])[0]
        check(row[NAME].strip() == first["NAZWA"].strip(), "the first goods of %s: %r, not %r"
              % (groups[group], row[NAME], first["NAZWA"]))
        r.shot("towary_x_12_group_found.png", env)

        # "&Dane" > "&Budowanie filtrów": the net price's condition "< 10", OR, OK.
        road.menu_item(r, "MVTblFrm", "&Dane", "&Budowanie filtrów")
        option = r.control("the filter builder", "Q1BuildFrm", name="subQChk", index=1)
        check(option["text"] == "Cena hurtowa netto", "the first condition: %r" % option["text"])
        r.click_at(option["x"] + 8, option["y"] + option["h"] // 2)
        check(road.text_of(r, "Q1BuildFrm", "subQTxt", 1) == "< 10",
              "the condition's value: %r" % road.text_of(r, "Q1BuildFrm", "subQTxt", 1))
        r.click(r.places.control("Q1BuildFrm", command="=OP_OR"))
        wait_for("the condition in the expression",
                 lambda: "< 10" in (road.text_of(r, "Q1BuildFrm", "Q1RES", -1) or ""))
        r.settle()
        r.shot("towary_x_13_filter_builder.png", env)
        r.click(r.places.control("Q1BuildFrm", command="=OK"))
        wait_for("the builder closed", lambda: r.places.form("Q1BuildFrm") is None)
        wait_for("the status line's filter", lambda: "(filtr indywidualny)" in status())
        r.settle()
        cheap = sorted(g_["NAZWA"].strip() for g_ in goods if g_["CENA"] < 10 and g_["OLD"] < "!")
        check(0 < len(cheap) < len([g_ for g_ in goods if g_["OLD"] < "!"]), "the demo's cheaper goods: %d" % len(cheap))
        rows = shown_rows()
        price = price_column(r.places)
        check(rows and all(road.amount(c[price]) < 10 for c in rows), "only cheaper goods shown: %r"
              % [(c[NAME], c[price]) for c in rows])
        r.shot("towary_x_14_filtered.png", env)

        # "&Edycja" > "&Zaznaczanie (selekcja)...", OK: the filtered goods get "S".
        road.menu_item(r, "MVTblFrm", "&Edycja", "&Zaznaczanie")
        letter = r.control("the selection window", "TowSel", name="SelSymbol", index=-1)
        check(letter["text"] == "S", "the letter offered: %r" % letter["text"])
        r.shot("towary_x_15_towsel.png", env)
        marked_before = {g_["IDT"] for g_ in goods if g_["SEL"] == "S"}
        r.click(r.places.control("TowSel", command="=OK"))
        wait_for("the selection window closed", lambda: r.places.form("TowSel") is None)

        def marked():
            try:
                return {g_["IDT"] for g_ in road.table(data, "TOW_HURT") if g_["SEL"] == "S"}
            except Exception:  # read while being written
                return None
        expected = marked_before | {g_["IDT"] for g_ in goods if g_["CENA"] < 10 and g_["OLD"] < "!"}
        wait_for("the cheaper goods marked", lambda: marked() == expected)
        choose_order("Towary wg selekcji", None)
        rows = wait_for("the goods by their letter", shown_rows)
        check(len(rows) >= min(len(cheap), 10) and all(c[SEL].strip() == "S" and c[NAME].strip() in cheap
                                                        for c in rows),
              "the marked goods listed under S: %r" % [(c[SEL], c[NAME]) for c in rows])
        r.shot("towary_x_16_by_selection.png", env)

        # A new goods item: F4, its name, unit "szt", a group by its first letters and the
        # net price typed cell by cell (a click on the row's name, Right to the column); the
        # row left with Yes gets the gross price, the VAT rate and a number of the group's
        # prefix.
        choose_order("Towary wg nazw", None, "Up")
        heads = r.places.grid("MVTblFrm", "DTable", 1)["cells"][0]

        def col_of(title):
            found = [k for k, t in enumerate(heads) if " ".join(t.replace("\\n", " ").split()) == title]
            check(found, "the column %r among %r" % (title, heads))
            return found[0]
        unit, group_col, net, gross, vat = (col_of(t) for t in (
            "JM", "Grupa towaru (usługi)", "Cena hurt. netto", "Cena hurt. brutto", "Sta- wka VAT"))
        r.keys.press("F4")
        r.settle()
        gr = r.places.grid("MVTblFrm", "DTable", 1)
        new_row = min(n for n, c in gr["cells"].items() if n >= gr["fixed"] and not c[NUMBER].strip())

        def type_at(col, text, before_return=None):
            g_, gr_ = grid()
            r.click_at(*road.cell(r, g_, gr_, new_row, NAME))
            r.settle(0.3)
            for _ in range(col - NAME):
                r.keys.press("Right")
            r.keys.type(text)
            if before_return:
                before_return()
            r.keys.press("Return")
            r.settle(0.3)

        def group_list(entry):
            """The goods groups' list the typed letters open offers the demo's group."""
            shown = wait_for("the goods groups' list", lambda: road.steady_list(r))
            texts = road.list_entries(r, shown)[1]
            check(entry in texts, "the goods groups' list offers %r: %r" % (entry, texts))
            r.shot("towary_x_17a_group_list.png", env)
        type_at(NAME, "Zeszyt A4 w kratke")
        type_at(unit, "szt")
        type_at(group_col, "Seg", lambda: group_list("Segregatory i teczki"))
        type_at(net, "2,50")
        r.shot("towary_x_17_new_goods_typed.png", env)
        r.keys.press("Down")
        seen = road.answer_boxes(r, [("Zakończenie edycji towaru", "Return")],
                                 lambda: any(g_["NAZWA"].strip() == "Zeszyt A4 w kratke"
                                             for g_ in road.table(data, "TOW_HURT")))
        check(len(seen) == 1, "one question on leaving the row: %r" % seen)
        made = next(g_ for g_ in road.table(data, "TOW_HURT") if g_["NAZWA"].strip() == "Zeszyt A4 w kratke")
        check(made["NRT"].startswith("SEG") and made["CENA"] == 2.5 and made["CENAB"] > 2.5,
              "the new goods: %r" % made)
        r.settle()
        cells = r.places.grid("MVTblFrm", "DTable", 1)["cells"][new_row]
        check(cells[NUMBER].strip() == made["NRT"].strip() and road.amount(cells[gross]) == made["CENAB"]
              and cells[vat].strip() and cells[unit].strip() == "szt." and cells[group_col].startswith("Seg"),
              "the new row shown: %r" % cells)
        r.shot("towary_x_18_new_goods_saved.png", env)

        # A description typed into the new row's "Opis" cell: its first letter opens the
        # memo editor over the cell with that letter in it; Ctrl+Enter takes the two lines
        # typed, and leaving the row stores them whole.
        opis = col_of("Opis")
        g_, gr_ = grid()
        r.click_at(*road.cell(r, g_, gr_, new_row, NAME))
        r.settle(0.3)
        for _ in range(opis - NAME):
            r.keys.press("Right")
        r.keys.type("O")
        memo = r.control("the memo editor", "MemoEdit", name="EText", index=0)
        check(memo["text"] == "O", "the memo editor opened with the letter typed: %r" % memo["text"])
        check(r.places.form("MemoEdit")["caption"] == "Edycja pola Opis",
              "the memo editor's caption: %r" % r.places.form("MemoEdit")["caption"])
        r.keys.type("kladka twarda")
        r.keys.press("Return")
        r.keys.type("80 kartek")
        wait_for("the two lines typed", lambda: (r.places.control("MemoEdit", name="EText", index=0) or {})
                 .get("text", "").replace("\\n", "\n").split("\n")[-1] == "80 kartek")
        r.shot("towary_x_19_memo_editor.png", env)
        r.keys.press("Return", ctrl=True)
        wait_for("the memo editor closed", lambda: r.places.form("MemoEdit") is None)
        r.settle()
        r.keys.press("Down")

        def description():
            try:
                return next(g_ for g_ in road.table(data, "TOW_HURT") if g_["IDT"] == made["IDT"])["OPIS"]
            except Exception:  # read while being written
                return None
        # The memo editor's text is no typing into the row's cells: the row is written
        # without the leaving question.
        seen = road.answer_boxes(r, [("Zakończenie edycji towaru", "Return")],
                                 lambda: (description() or "").replace("\r", "") == "Okladka twarda\n80 kartek")
        check(not seen, "no question on leaving the described row: %r" % seen)
        r.settle()
        r.shot("towary_x_20_description_saved.png", env)

        # Ctrl+W: the column pop-up; "Stan ilościowy (bieżący)" opens the column's parameters
        # window, warehouse 1 chosen there and OK: the column of that warehouse's stock stands
        # in the grid, each row's stock as TOW_MAG keeps it.
        wait_for("the goods window active", lambda: (window() or {}).get("active"))
        r.keys.press("w", ctrl=True)
        r.control("the column pop-up", "PopUpFrm", name="MenuTbl", index=-1)
        menu = wait_for("the pop-up's entries", lambda: r.places.grid("PopUpFrm", "MenuTbl", -1))
        entry = [n for n, c in sorted(menu["cells"].items()) if any(t.strip() == "Stan ilościowy (bieżący)" for t in c)]
        check(entry, "the stock entry among %r" % menu["cells"])
        r.shot("towary_x_21_column_popup.png", env)
        r.click_at(*road.cell(r, r.places.control("PopUpFrm", "MenuTbl", -1), menu, entry[0], 0))
        title = r.control("the column's parameters window", "AddColParam", name="AddOpis", index=-1)["text"]
        check(title.startswith("Stan bieżący") and "mag: 1." in title, "warehouse 1 offered: %r" % title)
        r.shot("towary_x_22_column_parameters.png", env)
        # Modal over the goods window, whose pop-up that opened it has closed.
        why = road.modal_standing(r, "AddColParam", "MVTblFrm")
        check(why is None, "the column's parameters in front of the goods window: %s" % why)
        r.click(r.places.control("AddColParam", command="=OK"))
        wait_for("the parameters window closed", lambda: r.places.form("AddColParam") is None)
        r.settle()
        gr = r.places.grid("MVTblFrm", "DTable", 1)
        titles = [" ".join(t.replace("\\n", " ").split()) for t in gr["cells"][0]]
        col = [k for k, t in enumerate(titles) if t.startswith("Stan bieżący") and "mag: 1" in t]
        check(col, "the stock column among %r" % titles)
        kept = road.stock(data, "001")
        ids = {g_["NRT"].strip(): g_["IDT"] for g_ in road.table(data, "TOW_HURT")}
        rows = [c for c in shown_rows() if c[NUMBER].strip() in ids]

        def stock_shown(c):
            # A service keeps no stock: "(nd)".
            if c[col[0]].strip() == "(nd)":
                return c[group_col].strip() == "usługa"
            return road.amount(c[col[0]] or "0") == kept.get(ids[c[NUMBER].strip()], 0)
        check(rows and all(stock_shown(c) for c in rows),
              "the stock of warehouse 1 in its column: %r" % [(c[NUMBER], c[group_col], c[col[0]]) for c in rows])
        r.shot("towary_x_23_stock_column.png", env)

        def to_order(name):
            """F3 and the order list's entry by Up: the list switches itself, whatever the
            status line then shows."""
            wait_for("the goods window active", lambda: (window() or {}).get("active"))
            r.keys.press("F3")
            r.control("the order list", "MVTblFrm", name="FastList", index=-1)
            for _ in range(30):
                now = road.text_of(r, "MVTblFrm", "FastList", -1)
                if now == name:
                    break
                r.keys.press("Up")
                wait_for("the next order", lambda: road.text_of(r, "MVTblFrm", "FastList", -1) != now)
            check(road.text_of(r, "MVTblFrm", "FastList", -1) == name, "no order " + name)
            r.keys.press("Return")

        # The user's criterion: "z elementem nazwy" with "zeszyt", OK: the grid lists the
        # notebooks, the status line the criterion.
        to_order("Towary wg kryterium użytkownika...")
        r.click(r.control("the criteria window", "SelForm", name="selText", index=5))
        r.keys.type("zeszyt")
        r.settle()
        r.shot("towary_x_24_criteria.png", env)
        r.click(r.places.control("SelForm", command="=SEL_DRUKUJ"))
        wait_for("the criteria window closed", lambda: r.places.form("SelForm") is None)
        wait_for("the criterion in the status line", lambda: "z elementem nazwy 'ZESZYT'" in status())
        notebooks = {g_["NAZWA"].strip() for g_ in road.table(data, "TOW_HURT") if "ZESZYT" in g_["NAZWA"].upper()}
        rows = wait_for("the notebooks listed", shown_rows)
        check(len(rows) >= min(len(notebooks), 3) and all(c[NAME].strip() in notebooks for c in rows),
              "the notebooks in the grid: %r of %r" % ([c[NAME] for c in rows], sorted(notebooks)))
        r.shot("towary_x_25_notebooks.png", env)

        # The commands on the picked list act on the listed goods: "&Zaznaczanie
        # (selekcja)..." with the letter Q marks the notebooks of the list and no other goods
        # item, and the list keeps its rows; the same window's "zdjęcie zaznaczenia" takes
        # the Q off them again; "&Budowanie filtrów" is refused with its box while the list
        # is shown.
        listed = sorted(c[NUMBER].strip() for c in rows)

        def letters():
            try:
                return {g_["NRT"].strip(): g_["SEL"].strip() for g_ in road.table(data, "TOW_HURT")}
            except Exception:  # read while being written
                return None
        letters_before = letters()

        def select_on_list(option, photo):
            wait_for("the goods window active", lambda: (window() or {}).get("active"))
            road.menu_item(r, "MVTblFrm", "&Edycja", "&Zaznaczanie")
            r.control("the selection window", "TowSel", name="SelSymbol", index=-1)
            road.type_into(r, "TowSel", "SelSymbol", -1, "Q")
            if option:
                r.click(r.places.control("TowSel", "SelOpt", option))
            r.settle(0.3)
            r.shot(photo, env)
            r.click(r.places.control("TowSel", command="=OK"))
            wait_for("the selection window closed", lambda: r.places.form("TowSel") is None)

        def list_rows(letter):
            now = shown_rows()
            check(sorted(c[NUMBER].strip() for c in now) == listed and all(c[SEL].strip() == letter for c in now),
                  "the list's rows with %r: %r" % (letter, [(c[SEL], c[NUMBER]) for c in now]))
        select_on_list(0, "towary_x_25a_towsel_on_list.png")
        wait_for("the listed goods marked Q", lambda: letters() == {
            n: ("Q" if n in listed else s) for n, s in letters_before.items()})
        r.settle()
        list_rows("Q")
        r.shot("towary_x_25b_list_marked.png", env)
        select_on_list(1, "towary_x_25c_towsel_clear.png")
        wait_for("the Q taken off the listed goods", lambda: letters() == {
            n: ("" if n in listed else s) for n, s in letters_before.items()})
        wait_for("the progress box closed", lambda: r.places.form("InfoBoxFrm") is None)
        r.settle()
        list_rows("")
        road.menu_item(r, "MVTblFrm", "&Dane", "&Budowanie filtrów")
        box = wait_for("the refusal box", lambda: road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        check(box == "Przy aktywnym kryterium użytkownika wybrana opcja nie jest dostępna...",
              "the box of a filter on the list: %r" % box)
        r.shot("towary_x_25d_no_filter_on_list.png", env)
        r.keys.press("Return")
        wait_for("the box closed", lambda: r.places.form("InfoBoxFrm") is None)
        check(r.places.form("Q1BuildFrm") is None, "no filter builder over the list")
        r.settle()
        list_rows("")
        to_order("Powrót do kryteriów podstawowych...")
        wait_for("the goods table again", lambda: "Towary wg nazw" in status())
        r.settle()

        # Ctrl+X, "blok" in the names, "&Szukaj": the hits listed; moving to the second one
        # moves the goods grid to it.
        r.keys.press("x", ctrl=True)
        r.click(r.control("the text search", "SeekTh", name="Text1", index=-1))
        r.keys.type("blok")
        box = r.control("the names' box", "SeekTh", name="SeekCheck", index=0)
        r.click(box)
        r.settle()
        r.click(r.control("the search button", "SeekTh", name="Key", index=1))

        def hits():
            gr = r.places.grid("SeekTh", "DTable", -1)
            return [c for n, c in sorted((gr or {}).get("cells", {}).items()) if n >= 1 and len(c) > 2 and c[1].strip()]
        found = wait_for("the hits listed", lambda: hits() if len(hits()) >= 2 else None)
        check(all("blok" in c[2].lower() for c in found), "the hits: %r" % found)
        r.settle()
        r.shot("towary_x_26_text_search.png", env)
        r.keys.press("Down")
        wait_for("the goods grid on the second hit",
                 lambda: (shown_rows()[:1] or [[""] * (NUMBER + 1)])[0][NUMBER].strip() == found[1][1].strip())
        r.shot("towary_x_27_hit_followed.png", env)
        r.keys.press("F12")
        wait_for("the text search closed", lambda: r.places.form("SeekTh") is None)
        r.settle()

        # The demo's kit: "&Edycja" > "Definiowanie &kompletów" shows its three components
        # in the tree, each with its quantity in one kit.
        goods = road.table(data, "TOW_HURT")
        kit = next(g_ for g_ in goods if g_["NAZWA"].startswith("Zestaw szkolny"))
        names = {g_["IDT"]: g_["NAZWA"].strip() for g_ in goods}
        parts = sorted((names[k["IDT"]], k["ILOSC"]) for k in road.table(data, "TOW_KPL") if k["IDTK"] == kit["IDT"])
        check(len(parts) == 3, "the demo kit's components: %r" % parts)
        seek("Zestaw szkolny")
        road.menu_item(r, "MVTblFrm", "&Edycja", "Definiowanie &kompletów", "towary_x_28_menu_kits.png", env)
        r.control("the kit window", "KplForm", name="TowGrid", index=-1)

        def tree():
            gr = r.places.grid("KplForm", "TowGrid", -1) or {"cells": {}}
            return sorted((c[1].strip(), road.amount(c[2])) for n, c in gr["cells"].items() if n >= 1 and c[1].strip())
        wait_for("the kit's components in the tree", lambda: tree() == parts)
        check(r.places.form("KplForm")["caption"] == "Definiowanie kompletów towarów",
              "the kit window: %r" % r.places.form("KplForm"))
        r.settle()
        r.shot("towary_x_29_kit.png", env)
        r.click(r.places.control("KplForm", command="=OK"))
        wait_for("the kit window closed", lambda: r.places.form("KplForm") is None)
        r.settle()

        # A plain goods item blocked for sales in warehouse 1: Ctrl+B, the "S" cell of
        # warehouse 1's row clicked, OK: the stock record keeps "B", the row's status cell
        # shows the block's icon.
        plain = next(g_ for g_ in goods if g_["NAZWA"].startswith("Blok biurowy A4"))
        seek("Blok biurowy A4")
        check(len(status_colours(1)) < 3, "no status icon before the block")
        r.keys.press("b", ctrl=True)
        lock = r.control("the blocks window", "TowBlok2", name="LockGrid", index=-1)
        gr = wait_for("the warehouses' rows", lambda: r.places.grid("TowBlok2", "LockGrid", -1))
        row = next(n for n, c in gr["cells"].items() if c[2].strip() == "1")
        r.click_at(*road.cell(r, lock, gr, row, 4))
        wait_for("the sales mark set", lambda: r.places.grid("TowBlok2", "LockGrid", -1)["cells"][row][4] == "1")
        r.settle()
        r.shot("towary_x_30_blocks.png", env)
        r.click(r.places.control("TowBlok2", command="=OK"))
        wait_for("the blocks window closed", lambda: r.places.form("TowBlok2") is None)

        def block():
            try:
                return next((m["BLOK"][:1] for m in road.table(data, "TOW_MAG")
                             if m["IDT"] == plain["IDT"] and m["IDM"].strip() in ("1", "001")), None)
            except Exception:  # read while being written
                return None
        wait_for("the letter B in warehouse 1", lambda: block() == "B")
        r.settle()
        wait_for("the block's status icon", lambda: len(status_colours(1)) >= 3)
        r.shot("towary_x_31_blocked.png", env)

        # Every road that ends the cell editor takes the typed price into the row first, and
        # the record's lock ends with the edit: a goods item's net price typed into its cell
        # (the second workstation is refused its record meanwhile), the editor left by a
        # click on another row, by Tab (the cell shows the price, a click on another row then
        # leaves the row), by a resize of the window through the window manager, by Ctrl+W
        # of the column pop-up; the save question answered Yes: the goods record holds the
        # price, and the second workstation locks it.
        peer = Peer(tmp, env)
        peers.append(peer)
        check(peer.ask("open") == "opened 1", "the second workstation's tables")

        def click_other_row(row):
            g_, gr_ = grid()
            r.click_at(*road.cell(r, g_, gr_, row + 2, NAME))

        def by_tab(row):
            r.keys.press("Tab")
            wait_for("the typed price in the grid's cell after Tab", lambda: r.places.control(
                "MVTblFrm", "TEdit", 1) is None and grid()[1]["cells"][row][price].strip() == typed)
            click_other_row(row)
        size = window()

        def by_resize(row):
            road.resize_window(r, CAPTION, size["w"], size["h"] - 80)
            wait_for("the window resized", lambda: abs(window()["h"] - (size["h"] - 80)) <= 2)

        def by_popup(row):
            # Ctrl+W, the command that opens the column pop-up, finishes the row first.
            r.keys.press("w", ctrl=True)

        def editor_text():
            return (r.places.control("MVTblFrm", "TEdit", 1) or {}).get("text") or ""
        leaves = (("click", click_other_row), ("tab", by_tab), ("resize", by_resize), ("popup", by_popup))
        price = price_column(r.places)
        for n, (what, leave) in enumerate(leaves):
            seek("Blok biurowy A4")
            g_, gr_ = grid()
            row = gr_["fixed"] + 1
            number = gr_["cells"][row][NUMBER].strip()
            rec = goods_records(data)[number]
            typed = "%d,25" % (11 + n)
            r.click_at(*road.cell(r, g_, gr_, row, price))
            r.settle(0.3)
            # The first letter opens the editor; the rest goes into it once it shows.
            for part in (typed[:1], typed):
                r.keys.type(part[len(editor_text()):])
                wait_for("%r typed into the cell's editor" % part, lambda: editor_text() == part)
            check(peer.ask("lock TOW_HURT %d" % rec) != "locked 0", "%s: the record locked by the edit" % what)
            leave(row)

            def stored():
                try:
                    return next(g_["CENA"] for g_ in road.table(data, "TOW_HURT") if g_["NRT"].strip() == number)
                except Exception:  # read while being written
                    return None
            seen = road.answer_boxes(r, [("Zakończenie edycji towaru", "Return")],
                                     lambda: stored() == road.amount(typed))
            check(len(seen) == 1, "%s: one question on leaving the row: %r" % (what, seen))
            if what == "popup":
                # The column pop-up the command opens once the row is written stands after the
                # question and takes the keys: Down and Enter choose its stock entry (the row
                # under its first), whose parameters window is cancelled; the goods window is
                # the active one again.
                r.control("the column pop-up after the question", "PopUpFrm", name="MenuTbl", index=-1)
                wait_for("the pop-up active after the question",
                         lambda: (r.places.form("PopUpFrm") or {}).get("active"))
                menu = r.places.grid("PopUpFrm", "MenuTbl", -1)
                check(menu["cells"][1][2].strip() == "Stan ilościowy (bieżący)", "the pop-up's rows: %r" % menu["cells"])
                r.shot("towary_x_31_popup_after_question.png", env)
                r.keys.press("Down")
                r.keys.press("Return")
                title = r.control("the column's parameters window", "AddColParam", name="AddOpis", index=-1)["text"]
                check(title.startswith("Stan bieżący"), "the stock entry chosen by its keys: %r" % title)
                r.click(r.places.control("AddColParam", command="=ANULUJ"))
                wait_for("the parameters window closed", lambda: r.places.form("AddColParam") is None)
                check(r.places.form("PopUpFrm") is None, "the pop-up closed by its chosen row")
                wait_for("the goods window active", lambda: (window() or {}).get("active"))
            wait_for("the cell's editor closed", lambda: r.places.control("MVTblFrm", "TEdit", 1) is None)
            r.settle()
            r.shot("towary_x_31_%s_left.png" % what, env)
            check(peer.ask("lock TOW_HURT %d" % rec) == "locked 0", "%s: the record free after the edit" % what)
            check(peer.ask("unlock") == "unlocked", "the second workstation lets go")
            if what == "resize":
                road.resize_window(r, CAPTION, size["w"], size["h"])
                wait_for("the window's size again", lambda: abs(window()["h"] - size["h"]) <= 2)
        peer.end()
        seek("Blok biurowy A4")

        # "S&ystem" > "&Zmiana użytkownika" while the row of the blocked goods is being edited
        # (its name typed into the cell's editor, the record locked): the goods program asks
        # its row's question while the suite manager waits for it, so that the answer is the
        # user's who typed it; "Nie" ends the goods program, the goods record stays as it
        # was, and the login window asks for the next user.
        g_, gr_ = grid()
        r.click_at(*road.cell(r, g_, gr_, gr_["fixed"], NAME))
        r.settle(0.3)
        r.keys.type("X")
        wait_for("the name typed into the cell's editor",
                 lambda: "X" in ((r.places.control("MVTblFrm", "TEdit", 1) or {}).get("text") or ""))
        r.settle(0.3)
        r.shot("towary_x_31a_row_edited.png", env)
        ends = trace().count("end")

        def row_question():
            title = road.text_of(r, "InfoBoxFrm", "iTitle", 1) if r.places.form("InfoBoxFrm") else None
            return title and "Zakończenie edycji towaru" in title

        road.menu_item(r, "QuickFrm", "S&ystem", "&Zmiana użytkownika")
        wait_for("the row's question at the change of user", row_question)
        r.settle(0.3)
        r.shot("towary_x_31c_row_question_at_change.png", env)
        check(r.places.form("PassFrm") is None, "no login before the answer")
        r.click(r.places.control("InfoBoxFrm", "iBut", 2))  # "Nie"
        wait_for("the goods program's end at the change of user", lambda: trace().count("end") > ends)
        road.forget(place_file + ".towary")
        kept = next(g_ for g_ in road.table(data, "TOW_HURT") if g_["IDT"] == plain["IDT"])
        check(kept["NAZWA"] == plain["NAZWA"], "the edited row not saved: %r" % kept["NAZWA"])
        road.login(r, env, "ADMIN", "admin123", "towary_x_31b_login_after_change.png")

        # The documents program refuses to sell it from warehouse 1: a new invoice, a buyer,
        # the goods item typed into the first line: the block's box, no line.
        dok_trace = os.path.join(tmp, "dok.trace")
        road.open_documents(r, env, r.control("the bar", "QuickFrm", command="RUN,DOKUMENT"),
                            lambda: road.lines(dok_trace), "towary_x_32_documents.png")
        road.new_document(r, env, lambda: road.lines(dok_trace), "ZAK_V", "V", "towary_x_33_new_invoice.png")
        road.pick_contractor(r, "Kancel")
        g_ = r.places.control("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g_, r.places.grid("MVTblFrm", "DTable", 1), 1, 4))
        r.settle(0.3)
        r.keys.type("Blok biurowy A4")
        # One goods item of that name: the list completes it in the cell.
        wait_for("the goods item's name completed", lambda: road.steady_list(r) or (
            road.text_of(r, "MVTblFrm", "TEdit", 1) or "").startswith(plain["NAZWA"].strip()[:20]))
        r.settle(0.3)
        r.keys.press("Return")
        seen = []
        road.answer_boxes(r, [("posiada blokadę", "Return")], lambda: seen and r.places.form("InfoBoxFrm") is None,
                          seen=seen)
        check(seen == ["Towar (usługa) '%s' posiada blokadę i nie można wpisać go na bieżący dokument."
                       % plain["NAZWA"].strip()],
              "the block's box: %r" % seen)
        r.settle()
        lines_ = r.places.grid("MVTblFrm", "DTable", 1)["cells"]
        check("Blok biurowy A4" not in " ".join(t for c in lines_.values() for t in c), "no line of the blocked goods")
        r.shot("towary_x_34_sale_refused.png", env)
        r.keys.press("Escape")
        r.settle()
        r.click(r.places.control("QuickFrm", command="KONIEC"))
        road.answer_boxes(r, [("", "Return")], lambda: shell.poll() is not None)

        for what, seconds in r.times:
            print("towary road: %-40s %6.2f s" % (what, seconds))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    except AssertionError:
        road.report_failure(SHOTS, "towary_x_failed.png", env, places.paths)
        raise
    finally:
        for p in peers:
            if p.proc.poll() is None:
                p.proc.kill()
                p.proc.wait()
        road.stop(shell, x)
    shutil.rmtree(tmp, ignore_errors=True)
    print("goods program road passed")


if __name__ == "__main__":
    road.run_test(main)
