"""The goods search as a new user meets it, in a real X server (Xvfb) with a window manager,
driven only through the X server's pointer and keys (XTEST) at the places the programs keep
of their windows (ui/formseam.h): ANNA logs in on the installed demo, the bar's icon starts
the documents program, "Da&ne" > "&Przeszukiwanie towarów..." starts the goods search; with "Tylko gdy &stan >0" ticked,
"zeszyt" and Enter list the exercise books in stock with their stock in brackets; "ceny detaliczne" ticked and
Enter again show the retail prices; a search of "a" fills twenty rows and "Następne 20" lists
the next twenty, numbered on; F12 ends the program and a new start from the menu shows the
boxes as they were left (the contractors' search is met from the contractors program, in its
own road). Every step is photographed.

    goodsfind_x_test.py <build folder> <screenshot folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
FORM = "SeekForm"


def main():
    with road.documents_session(BIN, SHOTS, "goodsfind_x", user="ANNA", password="anna123",
                                more=("goodsfind",)) as s:
        r, env, data = s.road, s.env, s.data
        places_file = next(p for p in r.places.paths if p.endswith(".goodsfind"))

        def rows():
            g = r.places.grid(FORM, "DTable", -1)
            if not g:
                return {}
            return {n: c for n, c in g["cells"].items() if n >= 1 and len(c) >= 5 and c[1].strip()}

        def box(i):
            return r.places.control(FORM, "SeekCheck", i)

        def idle():
            # "Następne" is disabled while a scan runs.
            key = r.places.control(FORM, "Key", 2)
            return key and key["enabled"]

        def start():
            road.forget(places_file)  # the places of an earlier run of the program
            r.click(r.control("the menu Dane", "MVTblFrm", name="mnuDane"))
            item = r.control("the menu's goods search", "MVTblFrm", name="mnuGoodsFind")
            check(item["text"].startswith("&Przeszukiwanie towarów..."), "the item: %r" % item["text"])
            r.shot("goodsfind_x_03_menu.png", env)
            r.click(item)
            r.control("the goods search window", FORM, name="Text1")
            wait_for("the table open", lambda: "pozycji)" in r.places.form(FORM)["caption"])

        def search(text):
            r.click(r.places.control(FORM, "Text1"))
            r.keys.press("a", ctrl=True)
            r.keys.type(text)
            r.keys.press("Return")
            r.settle(0.3)
            wait_for("the scan's end", idle)
            r.settle(0.3)

        start()
        goods = [g for g in road.table(data, "TOW_HURT") if "ZESZYT" in g["NAZWA"].upper()]
        check(goods, "the demo's exercise books")
        # The stock is looked up with "Tylko gdy stan >0" ticked.
        r.click(box(11))
        wait_for("the stock box ticked", lambda: box(11)["enabled"])
        search("zeszyt")
        listed = wait_for("the hits", lambda: rows())
        r.shot("goodsfind_x_04_hits.png", env)
        names = {g["NRT"].strip() for g in goods}
        check(all(c[1].strip() in names for c in listed.values()), "exercise books only: %r" % listed)
        check(all("zeszyt" in (c[2] + c[3]).lower() for c in listed.values()), "names holding the text: %r" % listed)
        check(any(c[2].rstrip().endswith(")") and "  (" in c[2] for c in listed.values()),
              "the stock in brackets: %r" % listed)
        wholesale = {c[1].strip(): c[4].strip() for c in listed.values()}

        r.click(box(12))
        r.settle(0.3)
        search("zeszyt")
        retail = {c[1].strip(): c[4].strip() for c in rows().values()}
        by_number = {g["NRT"].strip(): g for g in goods}
        for number, price in retail.items():
            g = by_number[number]
            check(price == ("%.2f" % g["CENADETB"]).replace(".", ","), "the retail price of %s: %s" % (number, price))
            check(wholesale[number] == ("%.2f" % g["CENAB"]).replace(".", ","),
                  "the wholesale price of %s: %s" % (number, wholesale[number]))
        r.shot("goodsfind_x_05_retail.png", env)

        search("a")
        first = rows()
        check(len(first) == 20 and first[20][0].strip() == "20", "twenty hits: %r" % first)
        r.click(r.places.control(FORM, "Key", 2))
        r.settle(0.3)
        wait_for("the next twenty", lambda: idle() and rows().get(1, [""])[0].strip() == "21")
        r.shot("goodsfind_x_06_next.png", env)

        # F12 ends the program with the boxes kept; started again, it shows them so.
        r.click(r.places.control(FORM, "Text1"))
        r.keys.press("F12")
        wait_for("the goods search ended", lambda: not road.running("goodsfind", env))
        start()
        check(box(12) is not None, "the retail price box")
        r.shot("goodsfind_x_07_again.png", env)
        ini = os.path.join(s.prog, "Solvshell.ini")
        stored = road.section(ini, "Tekstowe przeszukiwanie kartoteki towarowej")
        check(stored.get("stopcje") == "193", "the options word kept: %r" % stored)
        r.keys.press("F12")
        wait_for("the goods search ended again", lambda: not road.running("goodsfind", env))

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: s.shell.poll() is not None)
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("goodsfind road passed")


if __name__ == "__main__":
    road.run_test(main)
