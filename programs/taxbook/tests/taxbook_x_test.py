"""The ledger as the demo's bookkeeper meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows: EWA logs in, "&Aplikacje" > "&Księga P-R" on the bar starts
the ledger on this month, open for posting and with nothing posted yet. There F4, a date of
next month (this month's last day), the contractor from its list by two letters, a
description from its list and 123.45 under "Sprzedaż towarów", the row left, give an entry numbered after
last month's with the sums grown; two more rows, F5 on the second (its question, the third
one lower), "&Zmień numer wpisu" there and back, and in "&Rejestry" 100 net at 22 % with its
VAT of 22. The month selector's left arrow goes back to last month, posted and closed, shown blocked while this
month stands open (" Miesiąc zablokowany.", its entries and sums on the grids), the right
arrow forward again. "&Automatyczne księgowanie..." posts this month's documents but the first
line un-ticked (the counts shown, a daily entry a day of receipts), the next run lists the one
left out; "&Opcje..." files purchases into the fixed assets' register and adds a description,
kept after the restart. "&Rejestry", F3 and "rejestr  Zakupów" show the purchase register;
"&Miesiąc", Insert on row 15 and 300 keep the month's health insurance. "&Dane" >
"Słownik księgi..." starts the ledger's dictionary program on its VAT registers; called
again from the ledger it brings the running copy forward with the keyboard and no second
one stays. There F4 adds "Zakupów usług" as a purchase register and register 1 is renamed,
which the running ledger shows on last month's entries within 10 s; the ways of booking take
no new row. The month closed ("&Zamknięcie miesiąca...", Yes) shows " Miesiąc zaksięgowany.";
the next start opens on today's month with the new register among the ranges of F3 and the
figure kept. F12 ends each program. Every step is photographed.

    taxbook_x_test.py <build folder> <screenshot folder>
"""

import datetime
import decimal
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import Places, Pointer, check, wait_for  # noqa: E402

BUILD, SHOTS, PEER = sys.argv[1:4]
BIN = os.path.join(BUILD, "bin")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="taxbookx-")
    prog, env = road.install_demo(BIN, tmp, ("Solvshell", "Solvsetup", "taxbook", "taxwords"))
    x = road.XServer(env)
    shell = None
    place_file = os.path.join(tmp, "places")
    trace_file = os.path.join(tmp, "taxbook.trace")
    data = os.path.join(tmp, "DANE")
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

        def text_of_box(road_=None):
            return road.text_of(road_ or r, "InfoBoxFrm", "iTitle", 1) if (road_ or r).places.form("InfoBoxFrm") else None

        def today_month():
            names = ["Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec", "Lipiec", "Sierpień", "Wrzesień",
                     "Październik", "Listopad", "Grudzień"]
            return names[datetime.date.today().month - 1]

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

        def caption():
            return (r.places.form("MVTblFrm") or {}).get("caption", "")

        def tab(name):
            r.click(wait_for("the tab " + name, lambda: r.places.tab("MVTblFrm", name)))

        # Tried as a new user: F4, a date of next month (this month's last day), the
        # contractor from its list by two letters, a description from its list, 123.45 under "Sprzedaż
        # towarów", the row left: numbered after last month's entries (the year's numbering
        # goes on), the sums grid grown. Two more rows.
        dt = r.control("the ledger's grid", "MVTblFrm", name="DTable", index=1)

        def book():
            return r.places.grid("MVTblFrm", "DTable", 1)

        def first_row():
            return book()["fixed"]

        def sums_first():
            g = r.places.grid("MVTblFrm", "SumTable", -1) or {}
            return [c.strip() for c in g.get("cells", {}).get(0, [])]

        def new_row():
            r.click_at(*road.cell(r, dt, book(), first_row(), 7))
            # The keys go where the X server's focus is: the window must have it first.
            wait_for("the ledger active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
            r.settle(0.3)
            r.keys.press("F4")
            r.settle(0.5)

        def book_cell(col, text):
            """A click on the new row's cell, Delete (its editor, emptied), the text, Enter."""
            r.click_at(*road.cell(r, dt, book(), first_row(), col))
            r.settle(0.3)
            r.keys.press("Delete")
            r.settle(0.2)
            r.keys.type(text)
            r.keys.press("Return")
            r.settle(0.3)

        def pick(col, letters):
            """Two letters typed into the new row's cell, the list's first row clicked."""
            r.click_at(*road.cell(r, dt, book(), first_row(), col))
            r.settle(0.3)
            r.keys.press("Delete")
            r.settle(0.2)
            r.keys.type(letters)
            shown = wait_for("the list for " + letters, lambda: road.steady_list(r))
            g = r.places.grid("MVTblFrm", shown[0]["name"], shown[0]["index"])
            r.click_at(shown[0]["x"] + shown[0]["w"] // 3, shown[0]["y"] + g["tops"][0] + 7)
            r.settle(0.3)
            if road.lists_shown(r):
                r.keys.press("Return")
            wait_for("the list closed", lambda: not road.lists_shown(r))
            r.settle(0.3)

        def choose(col, letters):
            """Two letters typed into the new row's cell, Down onto the list's first row, Enter.
            Enter alone keeps the typed letters: a description may be any text."""
            r.click_at(*road.cell(r, dt, book(), first_row(), col))
            r.settle(0.3)
            r.keys.press("Delete")
            r.settle(0.2)
            r.keys.type(letters)
            wait_for("the list for " + letters, lambda: road.steady_list(r))
            r.keys.press("Down")
            r.settle(0.3)
            r.keys.press("Return")
            wait_for("the list closed", lambda: not road.lists_shown(r))
            r.settle(0.3)

        today = datetime.date.today()
        later = (today.replace(day=1) + datetime.timedelta(days=40)).replace(day=10)
        last = (today.replace(day=1) + datetime.timedelta(days=32)).replace(day=1) - datetime.timedelta(days=1)
        sums_before = sums_first()
        new_row()
        book_cell(4, later.strftime("%d.%m.%Y"))
        pick(6, "Bi")
        choose(7, "Sp")
        book_cell(8, "123.45")
        r.settle()
        r.shot("taxbook_x_03a_typed_row.png", env)
        r.keys.press("Down")  # the row left, written
        entry = wait_for("the entry numbered", lambda: next(
            (c for c in rows() if c[3].strip().isdigit() and c[8].strip() == "123,45"), None))
        first = int(entry[3])  # the year's numbering goes on from last month's entries
        check(entry[4].strip() == last.strftime("%d.%m.%Y"), "next month's date became the last day: %r" % entry)
        check(entry[6].strip().startswith("Bi") and entry[7].strip() == "Sprzedaż",
              "the contractor from its list and the description: %r" % entry)
        wait_for("the sums grown", lambda: sums_first() != sums_before)
        for amount in ("10", "20"):
            new_row()
            book_cell(8, amount)
            r.keys.press("Down")
            r.settle(0.5)

        def numbers():
            return sorted(int(c[3]) for c in rows() if c[3].strip().isdigit())

        wait_for("three entries", lambda: numbers() == [first, first + 1, first + 2])

        # F5 on the second: the question, the entry gone, the third one lower.
        second = next(n for n, c in sorted(book()["cells"].items())
                      if n >= first_row() and c[3].strip() == str(first + 1))
        r.click_at(*road.cell(r, dt, book(), second, 5))
        r.settle(0.3)
        r.keys.press("F5")
        seen = road.answer_boxes(r, [("odksięgowanie wskazanego wpisu", "Return")],
                                 lambda: numbers() == [first, first + 1])
        check(len(seen) == 1, "one question: %r" % seen)
        r.shot("taxbook_x_03b_deleted.png", env)

        # "&Zmień numer wpisu" on the second: 5 higher, then back (the month closes later).
        for number in (str(first + 5), str(first + 1)):
            here = next(n for n, c in sorted(book()["cells"].items()) if n >= first_row()
                        and c[3].strip() in (str(first + 1), str(first + 5)))
            r.click_at(*road.cell(r, dt, book(), here, 5))
            r.settle(0.3)
            road.menu_item(r, "MVTblFrm", "&Edycja", "&Zmień numer wpisu")
            wait_for("the number's box", lambda: text_of_box() == "Zmiana numeru porządkowego dla wskazanego wpisu.")
            r.settle(0.3)
            r.keys.press("a", ctrl=True)
            r.keys.type(number)
            r.keys.press("Return")
            wait_for("entry " + number, lambda: any(c[3].strip() == number for c in rows()))

        # "&Rejestry": 100 net at 22 % in a new row of the sales register, its VAT 22.
        tab("&Rejestry")
        wait_for("the sales register", lambda: caption().startswith("Rejestr Sprzedaży"))
        r.settle()
        dt = r.control("the register's grid", "MVTblFrm", name="DTable", index=1)
        new_row()
        book_cell(3, "FV 1")
        book_cell(8, "100")
        wait_for("the VAT at 22 %", lambda: any(c[9].strip() == "22,00" for c in
                                                (book().get("cells") or {}).values()))
        r.shot("taxbook_x_03c_register_row.png", env)
        r.keys.press("Down")
        r.settle()
        tab("&Księga")
        wait_for("the book again", lambda: caption().startswith("Księga przychodów i rozchodów"))

        # "&Automatyczne księgowanie...": "Pokaż &dokumenty ..." folds the list out, the first
        # line's box clicked (un-ticked), Enter: the counts; the book then holds the entries,
        # one "Utarg dzienny" a day of receipts; the next run lists the one left out.
        month = datetime.date.today().strftime("%Y%m")

        def this_month(rows_, field="DATA"):
            return [e for e in rows_ if e[field] and e[field].strftime("%Y%m") == month]

        def open_posting(photo=None):
            road.menu_item(r, "MVTblFrm", "&Dane", "&Automatyczne księgowanie", photo, env)
            wait_for("the posting window", lambda: r.places.control("AutoKsieguj", "DokButton", -1))
            r.settle()
            r.click(r.places.control("AutoKsieguj", "DokButton", -1))
            return wait_for("the list folded out", lambda: r.places.control("AutoKsieguj", "DokList", -1))

        def fields(line):
            """The columns of a list line (its tabs escaped in the places file)."""
            return [f.strip() for f in line.replace("\\t", "\t").split("\t")]

        def options_registers():
            """"&Opcje..." from the menu, its page "&Auto. księg." clicked."""
            road.menu_item(r, "MVTblFrm", "&Dane", "&Opcje")
            wait_for("the options", lambda: r.places.form("OptionsForm"))
            r.settle()
            r.click(wait_for("the tab of the posting", lambda: r.places.tab("OptionsForm", "&Auto. księg.")))

        def choose_register(index, steps, name):
            """The register list opened with a click, Down `steps` times, Enter: `name` shown."""
            r.click(r.places.control("OptionsForm", "RejCombo", index))
            r.settle(0.3)
            for _ in range(steps):
                r.keys.press("Down")
            r.keys.press("Return")
            wait_for("the register " + name, lambda: road.text_of(r, "OptionsForm", "RejCombo", index) == name)
            r.settle()

        def first_invoice(listed):
            """The lines clicked on their text from the top until an invoice's shows; its
            text and the place of its box."""
            before = None
            for row in range(12):
                y = listed["y"] + 11 + 14 * row
                r.click_at(listed["x"] + 80, y)
                text = wait_for("line %d chosen" % row, lambda: (lambda t: t if t and t != before else None)(
                    road.text_of(r, "AutoKsieguj", "DokList", -1)))
                if text.startswith("VAT"):
                    return text, (listed["x"] + 11, y)
                before = text
            check(False, "no invoice among the lines")

        # The entries typed above are the book's own, not the run's.
        typed = {e["NR"] for e in this_month(road.raw_table(data, "KPiR")) if e["TYP"].strip() == "XX"}
        documents = road.raw_table(data, "DOKUMENT")
        marks = {(d["RDOK"], d["NUMER"]): (d["CHECK"], d["FLAGS"]) for d in documents}
        listed = open_posting("taxbook_x_03d_menu_posting.png")
        r.settle()
        r.shot("taxbook_x_03e_autopost_list.png", env)
        left_out, box = first_invoice(listed)
        number = fields(left_out)[1]
        r.click_at(*box)
        r.settle()
        r.shot("taxbook_x_03f_unticked.png", env)
        r.keys.press("Return")
        counts = wait_for("the counts", lambda: (text_of_box() or "") if (text_of_box() or "").startswith(
            "Księgowanie zakończone.") else None)
        r.settle(0.3)
        r.shot("taxbook_x_03g_counts.png", env)
        r.keys.press("Return")
        wait_for("the counts answered", lambda: text_of_box() is None)
        posted = int(counts.split("zostało ")[1].split()[0])
        kpir = this_month(road.raw_table(data, "KPiR"))
        entries = [e for e in kpir if e["TYP"].strip() == "XX" and e["NR"] not in typed]
        daily = [e for e in kpir if e["TYP"].strip() == "XXU"]
        receipts = [d for d in this_month(road.raw_table(data, "DOKUMENT"))
                    if d["RDOK"].strip() == "G" and d["TYP"].startswith("Z")]
        check(not any(e["NRDOK"].strip() == number for e in entries), "%s left out: %r" % (number, entries))
        check(posted == len(entries) + len(receipts), "posted %d: %d entries, %d receipts" % (
            posted, len(entries), len(receipts)))
        days = sorted({d["DATA"] for d in receipts})
        check(sorted(e["DATA"] for e in daily) == days and all(e["NRDOK"].strip() == "Utarg dzienny" for e in daily),
              "one daily entry a day of receipts: %r" % daily)
        check("Nie powiodło" not in counts and posted > 0, "the counts: %r" % counts)

        # Every approved document of the kinds posted, dated in the month and not yet in the
        # book (switch 5 keeps one out, a purchase entered in another month stays), but the
        # one left out: one entry each, switch 11 on and its save counter one higher; a
        # net sale's or purchase's columns the sum of its lines, each price times quantity
        # to the grosz, a net correction's the sum of its lines' differences from the corrected
        # document's; the month's sums row the sum of the month's entries.
        def switch(flags, n):
            """Switch n of a document's flags: four a digit, the second digit's two lowest
            bits being the document's own word."""
            digit, bit = ((n - 1) // 4, (n - 1) % 4) if n <= 4 else (1, n - 3) if n <= 6 else ((n + 1) // 4, (n + 1) % 4)
            return (int(flags[digit], 16) >> bit) & 1 if len(flags) > digit and flags[digit] != " " else 0

        def grosze(value):
            return int((decimal.Decimal(repr(value or 0)) * 100).to_integral_value(decimal.ROUND_HALF_UP))

        def line_value(t):
            """A line's price times its quantity to the grosz, a half upward."""
            v = decimal.Decimal(repr(t["CENA"] or 0)) * decimal.Decimal(repr(t["ILOSC"] or 0)) * 100
            return int(v.to_integral_value(decimal.ROUND_HALF_UP))

        incomes, costs = ("PRZYCH1", "PRZYCH2"), ("ZAK", "KOSZTYZAK", "REKLAMA", "PLACE", "WYDATKI")
        goods = {g["IDT"] for g in road.raw_table(data, "TOW_HURT")}
        lines, at = {}, {}
        for t in road.raw_table(data, "TOW_DOK"):
            if t["IDT"] in goods:  # a line without goods has no value in the book
                lines.setdefault(t["IDF"], []).append(t)
                at[(t["IDF"], t["POZ"], t["EXPOZ"].strip())] = t
        due = [d for d in this_month(documents)
               if d["RDOK"].strip() in ("V", "R", "G", "A", "C", "B", "D", "T") and d["TYP"].startswith("Z")
               and not switch(marks[(d["RDOK"], d["NUMER"])][1], 5) and not switch(marks[(d["RDOK"], d["NUMER"])][1], 11)
               and not (d["RDOK"].strip() in "DT" and not this_month([d], "DATA2"))
               and road.cp1250(d["NUMER"]).strip() != number]
        after = {(d["RDOK"], d["NUMER"]): d for d in road.raw_table(data, "DOKUMENT")}
        summed = corrected = 0
        for d in due:
            key = (d["RDOK"], d["NUMER"])
            name = road.cp1250(d["NUMER"]).strip()
            check_, flags = marks[key]
            now = after[key]
            check(switch(now["FLAGS"], 11), "%s marked posted: %r" % (name, now["FLAGS"]))
            was, is_ = check_.ljust(4), now["CHECK"].ljust(4)
            check(is_[:1] == was[:1] and int(is_[1:]) == int(was[1:].strip() or 0) % 999 + 1,
                  "%s saved once: %r then %r" % (name, check_, now["CHECK"]))
            if d["RDOK"].strip() == "G":
                continue
            mine = [e for e in entries if e["RDOK"] == d["RDOK"] and e["NRDOK"].strip() == d["NUMER"].strip()]
            check(len(mine) == 1, "%s posted once: %r" % (name, mine))
            if d["RDOK"].strip() in "VRD" and not switch(flags, 2):
                value = sum(line_value(t) for t in lines.get(d["IDF"], []))
                columns = incomes if d["RDOK"].strip() in "VR" else costs
                check(sum(grosze(mine[0][c]) for c in columns) == value,
                      "%s: the columns %r, the lines %d gr" % (name, [mine[0][c] for c in columns], value))
                summed += 1
            elif d["RDOK"].strip() in "ACBT" and not switch(flags, 2):
                # A net correction books the difference of each of its lines from the line of
                # the same place on the corrected document.
                value = sum(line_value(t) - (line_value(at[(d["IDF2"], t["POZ"], t["EXPOZ"].strip())])
                                             if (d["IDF2"], t["POZ"], t["EXPOZ"].strip()) in at else 0)
                            for t in lines.get(d["IDF"], []))
                columns = costs if d["RDOK"].strip() == "T" else incomes
                check(sum(grosze(mine[0][c]) for c in columns) == value,
                      "%s: the columns %r, the differences of its lines %d gr" % (
                          name, [mine[0][c] for c in columns], value))
                corrected += 1
        check(len(entries) == len([d for d in due if d["RDOK"].strip() != "G"]),
              "the entries are the documents': %d for %d" % (len(entries), len(due)))
        check(summed > 0, "some net documents summed by their lines")
        check(corrected > 0, "some net corrections summed by their lines' differences")
        kpir = this_month(road.raw_table(data, "KPiR"))
        total = [e for e in kpir if e["TYP"].startswith("-S") and not e["REJ"]]
        check(len(total) == 1, "one sums row of the month: %r" % total)
        for c in incomes + costs:
            check(grosze(total[0][c]) == sum(grosze(e[c]) for e in kpir if e["TYP"].startswith("XX")),
                  "the month's %s: %r" % (c, total[0][c]))
        wait_for("the entries on the grid", lambda: rows())
        r.settle()
        r.shot("taxbook_x_03h_posted.png", env)
        listed = open_posting()
        again, _ = first_invoice(listed)
        check(fields(again)[1] == number, "the next run lists %s first: %r" % (number, again))
        r.keys.press("Escape")
        wait_for("the posting window gone", lambda: not r.places.form("AutoKsieguj"))

        # "&Opcje...": "&Auto. księg.", "Dowody zakupów" set to "Zakupów śr. trwałych"; a
        # description added on "&Opisy zdarzeń"; Enter keeps them.
        options_registers()
        r.shot("taxbook_x_03i_options.png", env)
        combo = wait_for("the purchases' register", lambda: r.places.control("OptionsForm", "RejCombo", 4))
        check(combo["text"] == "Zakupów", "the purchases' register: %r" % combo)
        choose_register(4, 1, "Zakupów śr. trwałych")
        r.shot("taxbook_x_03j_options_registers.png", env)
        r.click(wait_for("the tab of the descriptions", lambda: r.places.tab("OptionsForm", "&Opisy zdarzeń")))
        r.click(wait_for("the add button", lambda: r.places.control("OptionsForm", "Key", 0)))
        wait_for("the description's box", lambda: text_of_box() == "Podaj opis, który ma zostać dodany do listy opisów.")
        r.settle(0.3)
        r.keys.type("Opłata za prąd")
        r.keys.press("Return")
        wait_for("the box gone", lambda: text_of_box() is None)
        r.settle()
        r.shot("taxbook_x_03k_options_descriptions.png", env)
        r.keys.press("Return")
        wait_for("the options gone", lambda: not r.places.form("OptionsForm"))
        common = os.path.join(data, "Common.ini")
        with open(common, encoding="cp1250") as f:
            check("REJ_DOK_5=3" in f.read().replace(" ", ""), "the register kept in Common.ini")
        check(any(t["TEXT"].strip() == "Opłata za prąd" for t in road.table(data, "TEXT")), "the description added")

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

        def choose(what, name):
            """F3 and the list's entry by Down, Enter; the entries passed on the way."""
            r.keys.press("F3")
            r.control(what, "MVTblFrm", name="FastList", index=-1)
            seen = [road.text_of(r, "MVTblFrm", "FastList", -1)]
            while seen[-1] != name and len(seen) < 12:
                r.keys.press("Down")
                wait_for("the next entry", lambda: road.text_of(r, "MVTblFrm", "FastList", -1) != seen[-1])
                seen.append(road.text_of(r, "MVTblFrm", "FastList", -1))
            check(seen[-1] == name, "no %r among %r" % (name, seen))
            r.keys.press("Return")
            return seen

        # "&Rejestry": the sales register; F3 and "rejestr  Zakupów": the purchase one.
        tab("&Rejestry")
        wait_for("the sales register", lambda: caption().startswith("Rejestr Sprzedaży"))
        r.settle()
        choose("the registers", "rejestr  Zakupów")
        wait_for("the purchase register", lambda: caption().startswith("Rejestr Zakupów ("))
        r.settle()
        r.shot("taxbook_x_05_purchase_register.png", env)

        # "&Miesiąc": Insert on row 15 (the month's health insurance), 300 typed: kept.
        tab("&Miesiąc")
        mc = r.control("the month summary", "MVTblFrm", name="McTable", index=-1)

        def summary(row):
            g = r.places.grid("MVTblFrm", "McTable", -1) or {}
            return [c.strip() for c in g.get("cells", {}).get(row, [])]

        # A click on the first figure (a row without a figure of its own) gives the grid the
        # keys; Down to row 15.
        r.click_at(*road.cell(r, mc, r.places.grid("MVTblFrm", "McTable", -1), 1, 1))
        r.settle(0.3)
        check(text_of_box() is None, "a box over a row without a typed figure")
        for _ in range(14):
            r.keys.press("Down")
        r.settle(0.3)
        r.keys.press("Insert")
        wait_for("the figure's box", lambda: text_of_box() == "Podaj nową wartość pola.")
        r.settle(0.3)
        r.shot("taxbook_x_06_summary_input.png", env)
        r.keys.press("a", ctrl=True)
        r.keys.type("300")
        r.keys.press("Return")
        wait_for("300 kept", lambda: summary(15)[1:2] == ["300,00"])
        r.settle()
        r.shot("taxbook_x_07_summary.png", env)
        tab("&Księga")
        wait_for("the book again", lambda: caption().startswith("Księga przychodów i rozchodów"))

        # The ledger started again from its folder with a kill point: the workstation loses
        # its power in a new entry's save, once the entry has its number. The other workstation's save
        # meanwhile is held off by the dead one's unfinished posting; the next start from the
        # bar rolls the save back, entries and sums rows as before, and the held-off save
        # then goes through.
        r.keys.press("F12")
        wait_for("the ledger's end", lambda: "end" in trace())
        os.remove(trace_file)
        before = road.table(data, "KPiR")
        killed = subprocess.Popen([os.path.join(prog, "taxbook")], env=dict(env, SUITE_KILL_POINT="tb-fill-number:1"),
                                  stdout=open(os.path.join(tmp, "killed.out"), "w"), stderr=subprocess.STDOUT,
                                  start_new_session=True)
        wait_for("the ledger's start", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        dt = r.control("the ledger's grid", "MVTblFrm", name="DTable", index=1)
        wait_for("this month open", lambda: "KSIĘGOWANY MIESIĄC" in info())
        r.settle()
        new_row()
        book_cell(8, "77")
        r.keys.press("Down")
        wait_for("the kill", lambda: killed.poll() is not None)
        check(killed.returncode == -signal.SIGKILL, "killed by its kill point: %r" % killed.returncode)
        other = os.path.join(tmp, "other")
        os.makedirs(other)
        peer_env = {k: v for k, v in env.items() if k not in ("SUITE_TB_TRACE", "SUITE_FORM_PLACES")}
        peer = subprocess.Popen([PEER, other, data, os.path.join(tmp, "INDEKSY")], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                bufsize=1, env=dict(peer_env, QT_QPA_PLATFORM="offscreen"))

        def ask(line):
            peer.stdin.write(line + "\n")
            peer.stdin.flush()
            return peer.stdout.readline().strip()
        check(peer.stdout.readline().strip() == "ready", "the other workstation's start")
        check(ask("answers Yes No No") == "answers", "the other workstation's answers")
        ask("type 0 13 Obok")
        ask("type 0 15 55")
        check(ask("leave") == "left 1", "the other workstation's save held off, its row pending")
        held = ask("boxes")
        check("Czy anulować edycję ?" in held, "the other workstation asked: %r" % held)
        os.remove(trace_file)
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Księga P-R")
        done = "Wycofywanie zmian wprowadzonych przez niepoprawnie zapisany dokument zostało zakończone pomyślnie."
        wait_for("the roll-back's box", lambda: text_of_box() == done)
        check(road.table(data, "KPiR") == before, "the killed save rolled back")
        r.settle(0.3)
        r.shot("taxbook_x_05b_rolled_back.png", env)
        r.keys.press("Return")
        wait_for("the ledger's start after the kill", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        check(ask("leave") == "left 0", "the held-off save written once the posting was rolled back")
        added = [e for e in road.table(data, "KPiR") if e["OPIS"].strip() == "Obok"]
        check(len(added) == 1 and abs(added[0]["PRZYCH1"] - 55) < 0.005, "the other workstation's entry: %r" % added)
        peer.stdin.close()
        check(peer.wait(60) == 0, "the other workstation's end")
        wait_for("this month open", lambda: "KSIĘGOWANY MIESIĄC" in info())
        spin = r.control("the month selector", "MVTblFrm", name="SpinButton", index=-1)
        r.settle()

        # Back a month, where the sales entries name their register.
        r.click_at(spin["x"] + spin["w"] // 4, spin["y"] + spin["h"] // 2)
        wait_for("last month's entries again", lambda: any("Sprzedaży" in cells for cells in rows()))

        # The dictionary program from the ledger's menu, then the same item again.
        def copies():
            """The dictionary programs running from this installation."""
            ps = subprocess.run(["ps", "-e", "-o", "args="], capture_output=True, text=True)
            return sum(1 for line in ps.stdout.splitlines() if line.startswith(os.path.join(prog, "taxwords")))

        def dictionary():
            return next((f for f in words.read()[0] if f["caption"].startswith("Słownik Księgi PR")), None)

        road.menu_item(r, "MVTblFrm", "&Dane", "Słownik księgi", "taxbook_x_08_menu_dane.png", env)
        start = time.monotonic()
        wait_for("the dictionary's window", lambda: (dictionary() or {}).get("active"))
        print("the dictionary's start to its window: %d ms" % ((time.monotonic() - start) * 1000))
        check(dictionary()["caption"] == "Słownik Księgi PR  (Rejestry VAT)", "its caption: %r" % dictionary())
        r.settle()
        r.shot("taxbook_x_09_dictionary.png", env)
        ledger = r.places.form("MVTblFrm")
        r.click_at(ledger["x"] + ledger["w"] // 2, ledger["y"] + 10)  # the ledger's title bar
        wait_for("the ledger active", lambda: not (dictionary() or {}).get("active"))
        road.menu_item(r, "MVTblFrm", "&Dane", "Słownik księgi")
        wait_for("the running copy forward, one copy", lambda: (dictionary() or {}).get("active") and copies() == 1)
        # The keys go to the copy brought forward, no click needed (the ledger loses them, as
        # the X server tells it).
        wait_for("the keys gone from the ledger", lambda: not (r.places.form("MVTblFrm") or {}).get("active", True))
        r.settle()

        # In the dictionary: F4, "Zakupów usług", "+", the row left; register 1 renamed.
        w = road.Road(r.x, SHOTS, words)

        def entries():
            g = words.grid("MVTblFrm", "DTable", 1) or {}
            return {n: [c.strip() for c in cells] for n, cells in g.get("cells", {}).items() if n >= g.get("fixed", 0)}

        def column(title):
            g = words.grid("MVTblFrm", "DTable", 1) or {}
            heads = [c.strip() for c in g.get("cells", {}).get(0, [])]
            return heads.index(title)

        def warning_answered():
            """The first edit's warning of the run, answered; True when it came."""
            if text_of_box(w) != "Edycja danych słownika.":
                return False
            w.settle(0.3)
            w.keys.press("Return")
            wait_for("the warning answered", lambda: text_of_box(w) is None)
            return True

        def type_cell(row, col, text):
            """A click on the cell, Delete (the cell editor, emptied), the new text typed,
            Enter; the first edit's warning answered where it comes, and the edit begun again."""
            for _ in range(3):
                here = road.cell(w, words.control("MVTblFrm", "DTable", 1), words.grid("MVTblFrm", "DTable", 1), row, col)
                w.click_at(*here)
                w.settle(0.3)
                if warning_answered():
                    continue
                w.keys.press("Delete")
                w.settle(0.3)
                if warning_answered():
                    continue
                w.keys.type(text)
                w.settle(0.3)
                if warning_answered():
                    continue
                w.keys.press("Return")
                w.settle(0.3)
                return
            check(False, "the cell never took %r" % text)

        name, flag = column("Rejestry VAT"), column("+(zak)/-(sprz)")
        sales = next(n for n, c in entries().items() if c[name] == "Sprzedaży")
        type_cell(sales, name, "Sprzedaży krajowej")
        w.keys.press("F4")  # the renamed row written, a new one
        renamed_at = time.monotonic()
        w.settle()
        new = wait_for("the new row", lambda: min((n for n, c in entries().items() if not c[name]), default=None))
        type_cell(new, name, "Zakupów usług")
        type_cell(new, flag, "+")
        w.keys.press("Down")  # the new row left, written
        w.settle()

        def register(text):
            return next((e for e in road.table(data, "SLOWNIK") if e["GRUPA"] == 17 and e["TEXT1"].strip() == text),
                        None)

        added = wait_for("the new register written", lambda: register("Zakupów usług"))
        check(added["FLAG"] == "+" and added["NR"] == 4, "the new register: %r" % added)
        check((register("Sprzedaży krajowej") or {}).get("NR") == 1, "register 1 renamed")
        w.shot("taxbook_x_10_new_register.png", env)

        # The running ledger names register 1 anew within 10 s.
        wait_for("the ledger's register renamed", lambda: any("Sprzedaży krajowej" in c for c in rows()),
                 limit=renamed_at + 15 - time.monotonic())
        seen_after = time.monotonic() - renamed_at
        print("the rename seen in the running ledger after %.1f s" % seen_after)
        check(seen_after < 11, "the rename seen within 10 s: %.1f s" % seen_after)

        # The running ledger's options list the registers as the dictionary holds them now:
        # register 1 under its new name, the new one after the others.
        ledger = r.places.form("MVTblFrm")
        r.click_at(ledger["x"] + ledger["w"] // 2, ledger["y"] + 10)
        wait_for("the ledger active for its options", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        options_registers()
        wait_for("register 1 renamed in the options",
                 lambda: road.text_of(r, "OptionsForm", "RejCombo", 0) == "Sprzedaży krajowej")
        choose_register(5, 2, "Zakupów usług")
        r.shot("taxbook_x_10a_options_new_register.png", env)
        r.keys.press("Escape")
        wait_for("the options gone", lambda: not r.places.form("OptionsForm"))
        with open(os.path.join(data, "Common.ini"), encoding="cp1250") as f:
            check("REJ_DOK_6=2" in f.read().replace(" ", ""), "Escape stored nothing")
        # Back to the dictionary: the ledger's menu brings the running copy forward.
        road.menu_item(r, "MVTblFrm", "&Dane", "Słownik księgi")
        wait_for("the dictionary active again", lambda: (dictionary() or {}).get("active") and copies() == 1)
        r.settle()

        # "&Grupy", "Sposoby księgowania zakupów": F4 gives no new row.
        road.menu_item(w, "MVTblFrm", "&Grupy", "Sposoby księgowania zakupów")
        wait_for("the ways of booking", lambda: (dictionary() or {}).get("caption", "").endswith(
            "(Sposoby księgowania zakupów)"))
        w.settle()
        # F4 gives a blank row that takes nothing: no way of booking is added.
        w.keys.press("F4")
        w.settle()
        way = column("Sposoby księgowania zakupów")
        blank = wait_for("a blank row", lambda: min((n for n, c in entries().items() if not c[way]), default=None))
        type_cell(blank, way, "Import")
        w.keys.press("Down")
        w.settle()
        ways = sorted(e["TEXT1"].strip() for e in road.table(data, "SLOWNIK") if e["GRUPA"] == 16)
        check(ways == ["Koszty zakupu", "Pozostałe", "Reklama itp.", "Zakup"], "the ways of booking: %r" % ways)
        w.shot("taxbook_x_11_booking_ways.png", env)
        w.keys.press("F12")
        wait_for("the dictionary's end", lambda: copies() == 0)
        check("end" not in trace(), "the ledger ended instead: %s" % trace())

        # Forward to this month, closed: " Miesiąc zaksięgowany.".
        ledger = r.places.form("MVTblFrm")
        r.click_at(ledger["x"] + ledger["w"] // 2, ledger["y"] + 10)
        wait_for("the ledger active again", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.click_at(spin["x"] + spin["w"] * 3 // 4, spin["y"] + spin["h"] // 2)
        wait_for("this month once more", lambda: "KSIĘGOWANY MIESIĄC" in info())
        r.settle()
        road.menu_item(r, "MVTblFrm", "&Dane", "&Zamknięcie miesiąca")
        question = "Czy potwierdzasz operację zamknięcia miesiąca ("
        wait_for("the closing question", lambda: (text_of_box() or "").startswith(question))
        r.settle(0.3)
        r.shot("taxbook_x_12_close_question.png", env)
        r.keys.press("Return")  # Yes
        wait_for("the month closed", lambda: "Miesiąc zaksięgowany." in info())
        r.settle()
        r.shot("taxbook_x_13_closed.png", env)
        r.keys.press("F12")
        wait_for("the ledger's end", lambda: "end" in trace())

        # The next start: today's month, closed; the new register among the ranges, the
        # typed figure kept.
        for stale in (trace_file, place_file + ".taxbook"):
            os.remove(stale)
        road.menu_item(r, "QuickFrm", "&Aplikacje", "&Księga P-R")
        wait_for("the ledger's next start", lambda: "running" in trace() and r.places.form("MVTblFrm"))
        wait_for("this month closed", lambda: "Miesiąc zaksięgowany." in info())
        check(today_month() in caption(), "today's month: %r" % caption())
        r.settle()
        tab("&Rejestry")
        wait_for("a register", lambda: caption().startswith("Rejestr "))
        r.settle()
        seen = choose("the registers", "rejestr  Zakupów usług")
        check("rejestr  Sprzedaży krajowej" in seen, "the renamed register among %r" % seen)
        wait_for("the new register's view", lambda: caption().startswith("Rejestr Zakupów usług ("))
        tab("&Miesiąc")
        wait_for("300 still", lambda: summary(15)[1:2] == ["300,00"])
        r.settle()
        r.shot("taxbook_x_14_next_start.png", env)
        options_registers()
        wait_for("the register kept after the restart",
                 lambda: road.text_of(r, "OptionsForm", "RejCombo", 4) == "Zakupów śr. trwałych")
        r.keys.press("Escape")
        wait_for("the options gone", lambda: not r.places.form("OptionsForm"))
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
