"""A global re-pricing as a new user meets it, in a real X server (Xvfb) with a window manager,
driven only through the X server's pointer and keys (XTEST) at the places the programs keep of
their windows (ui/formseam.h): ADMIN logs in on the installed demo, the bar's icon starts the
documents program, the ZD tab is chosen and "&Dokumenty" > "Globalna &przecena..." asked, Yes;
a ZD for a demo supplier of one of his goods that lies in two warehouses, from its lot, approved;
the receipt's parameters confirmed, the new price typed, the supplier's document named, approved,
Yes: the print window, OK. The tables then hold the return and the receipt, the log names them,
and every warehouse's stock is as it was. Every step is photographed.

    repricing_x_test.py <build folder> <screenshot folder>
"""

import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")


def stocks(data):
    return {(s["IDM"], s["IDT"]): (s["ILOSC"], s["DYSP"]) for s in road.table(data, "TOW_MAG")}


def main():
    with road.documents_session(BIN, SHOTS, "repricing_x") as s:
        r, env, trace, data, local, shell = s.road, s.env, s.trace, s.data, s.local, s.shell

        # A demo supplier of approved receipts in the main warehouse whose name begins with a
        # part the keys can type and no other contractor's name begins with, and his goods.
        supplier, part, _, lots = road.typable_supplier(data, "001")
        goods = road.goods_names(data)
        before = stocks(data)
        cards = {c["IDT"]: (c["CENA"], c["CENAB"], c["CENADET"], c["CENADETB"]) for c in road.table(data, "TOW_HURT")}
        held = {}
        for (m, t), (qty, _) in before.items():
            if qty > 0:
                held.setdefault(t, set()).add(m)
        initials = [goods[l["IDT"]][:1] for l in lots]
        item = next(i for i in initials if i.isascii() and i.isalpha() and initials.count(i) >= 2)
        docs0 = len(road.table(data, "DOKUMENT"))

        # The ZD tab, then the menu's re-pricing, its question answered Yes.
        road.command_click(r, trace, "=S5", "command =S5")
        road.command_click(r, trace, "ZAK_S", "command ZAK_S")
        r.click(r.control("the menu Dokumenty", "MVTblFrm", name="mnuDokumenty"))
        entry = r.control("the menu's re-pricing", "MVTblFrm", name="mnuPrzecNew")
        check(entry["text"] == "Globalna &przecena..." and entry["enabled"], "the menu entry: %r" % entry)
        r.shot("repricing_x_03_menu.png", env)
        r.click(entry)
        r.control("the question", "InfoBoxFrm", name="iTitle", index=1)
        check(road.text_of(r, "InfoBoxFrm", "iTitle", 1).startswith("Przygotowanie globalnej przeceny"),
              "the question: %r" % road.text_of(r, "InfoBoxFrm", "iTitle", 1))
        r.settle(0.3)
        r.shot("repricing_x_04_question.png", env)
        r.keys.press("Return")
        wait_for("new S", lambda: "new S" in trace())
        r.settle()
        check("przeceny" in r.places.form("MVTblFrm")["caption"], "the window: %r" % r.places.form("MVTblFrm"))

        # The supplier, one of his goods from the list, its lot from the lots list, 1 piece.
        road.pick_contractor(r, part, key="Return")
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, 1, 4))
        wait_for("the documents window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.keys.type(item)
        wait_for("the supplier's goods list", lambda: road.steady_list(r))
        r.keys.press("Return")
        wait_for("the goods list closed", lambda: not road.lists_shown(r))
        r.settle(0.4)
        r.click_at(*road.cell(r, g, grid, 1, 5))
        r.settle(0.3)
        r.keys.type("X")
        wait_for("the lots list", lambda: road.steady_list(r))
        r.shot("repricing_x_05_lots.png", env)
        r.keys.press("Return")
        wait_for("the lots list closed", lambda: not road.lists_shown(r))
        r.settle(0.4)
        road.type_in_cell(r, 1, 6, "1")
        r.settle()
        r.shot("repricing_x_06_return.png", env)

        # Approved: the receipt of the same goods, its parameters confirmed.
        r.click(r.places.control("MVTblFrm", command="=ZATWIERDZ"))
        seen = []
        road.answer_boxes(r, [("dzisiejszą datę", "Return")], lambda: r.places.form("AskPz") is not None, seen=seen)
        ok = r.control("the receipt's parameters", "AskPz", command="=OK")
        r.shot("repricing_x_07_params.png", env)
        r.click(ok)
        wait_for("the receipt", lambda: r.places.form("AskPz") is None
                 and "PZ" in (r.places.form("MVTblFrm") or {}).get("caption", ""))
        r.settle()
        road.supplier_document(r, "FA 12/PRZ/2026", datetime.date.today() - datetime.timedelta(days=1))
        road.type_in_cell(r, 1, 7, "9,99")
        r.settle()
        r.shot("repricing_x_08_receipt.png", env)

        # Approved with Yes: the print window, OK.
        r.click(r.places.control("MVTblFrm", command="=ZATWIERDZ"))
        road.answer_boxes(r, [("globalnej przeceny", "Return"), ("dzisiejszą datę", "Return")],
                          lambda: r.places.form("PrintDokPrzec") is not None, seen=seen)
        window = r.control("the print window", "PrintDokPrzec", command="=OK")
        check(r.places.form("PrintDokPrzec")["caption"] == "Wydruk dokumentów globalnej przeceny",
              "the print window: %r" % r.places.form("PrintDokPrzec"))
        r.shot("repricing_x_09_print.png", env)
        r.click(window)
        wait_for("the print window closed", lambda: r.places.form("PrintDokPrzec") is None)
        r.settle()
        r.shot("repricing_x_10_done.png", env)

        docs = road.table(data, "DOKUMENT")[docs0:]
        kinds = sorted(d["RDOK"] for d in docs)
        check("S" in kinds and "P" in kinds, "the return and the receipt written: %r" % kinds)
        log = [f for f in os.listdir(local) if f.lower() == "przecena.log"]
        check(log, "the log in the local folder: %r" % os.listdir(local))
        with open(os.path.join(local, log[0]), encoding="cp1250") as f:
            text = f.read()
        check(text.startswith("Dokumenty wygenerowane automatycznie podczas przeceny, dnia "), "the log: %r" % text)
        after = stocks(data)
        changed = {k: (before.get(k), v) for k, v in after.items() if before.get(k, (0, 0)) != v}
        check(not changed, "every warehouse's stock as it was: %r" % changed)
        # The receipt takes its sale prices from the goods cards: approving it keeps them there.
        returned = [l["IDT"] for d in docs if d["RDOK"] == "S" for l in road.lines_of(data, d["IDF"])]
        kept = {t: cards[t] for t in returned}
        now = {c["IDT"]: (c["CENA"], c["CENAB"], c["CENADET"], c["CENADETB"])
               for c in road.table(data, "TOW_HURT") if c["IDT"] in kept}
        check(now == kept, "the returned goods' sale prices kept on their cards: %r, now %r" % (kept, now))

        r.click(r.places.control("QuickFrm", command="KONIEC"))
        wait_for("the suite's end after Koniec", lambda: shell.poll() is not None)
        print("re-pricing: %s; returned %r held in %r; boxes %r"
              % (" ".join(kinds), returned, [sorted(held.get(t, ())) for t in returned], seen))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("re-pricing road passed")


if __name__ == "__main__":
    road.run_test(main)
