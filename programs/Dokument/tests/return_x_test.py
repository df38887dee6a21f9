"""A return to a supplier as a new user meets it, in a real X server (Xvfb) with a window
manager, driven only through the X server's pointer and keys (XTEST) at the places the programs
keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the bar's icon
starts the documents program, a new ZD is opened for a demo supplier, part of the name of one
of his goods typed into the first line opens the list of the goods he delivered to the
warehouse, Enter takes it, and a letter typed into the line's receipt number opens the list of
its lots ("do zwr:" under each). The work tables the lists show are read back: every goods item
of the supplier's approved receipts in the warehouse, each of their lines a lot. Every step is
photographed.

    return_x_test.py <build folder> <screenshot folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")


def main():
    with road.documents_session(BIN, SHOTS, "return_x") as s:
        r, env, trace, data, local = s.road, s.env, s.trace, s.data, s.local

        # A demo supplier of approved receipts in the main warehouse whose name begins with a
        # part the keys can type and no other contractor's name begins with.
        supplier, part, name, lots = road.typable_supplier(data, "001")
        goods = road.goods_names(data)

        # A new ZD: the warehouse issues' pocket, its tab, "Nowy", the supplier by part of his name.
        road.command_click(r, trace, "=S5", "command =S5")
        road.new_document(r, env, trace, "ZAK_S", "S", "return_x_03_new.png")
        chosen = road.pick_contractor(r, part, key="Return")
        check(chosen.startswith(part), "the supplier %r, chosen %r" % (name, chosen))
        r.settle()
        r.shot("return_x_04_supplier.png", env)

        # The first letter of some of his goods' names in the first line: the list of the
        # supplier's goods (a part only one item begins with is completed without a list).
        initials = [goods[l["IDT"]][:1] for l in lots]
        item = next(i for i in initials if i.isascii() and i.isalpha() and initials.count(i) >= 2)
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, 1, 4))
        wait_for("the documents window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.keys.type(item)
        wait_for("the supplier's goods list", lambda: road.steady_list(r))
        r.shot("return_x_05_goods.png", env)
        v_tow = road.table(local, "V_TOW")
        v_pz = road.table(local, "V_PZ")
        want = {l["IDT"] for l in lots}
        check({t["IDT"] for t in v_tow} >= want and len(v_tow) == len({t["IDT"] for t in v_tow}),
              "V_TOW: each of the supplier's goods once (%d, his lots' goods %d)" % (len(v_tow), len(want)))
        check(len(v_pz) >= len(lots) and all(p["IDT"] in {t["IDT"] for t in v_tow} for p in v_pz),
              "V_PZ: his lots, of goods of V_TOW (%d lots, %d lines)" % (len(v_pz), len(lots)))
        r.keys.press("Return")
        wait_for("the goods list closed", lambda: not road.lists_shown(r))
        r.settle(0.4)

        # The line's receipt number, taken by Enter from the item's one lot of the supplier;
        # a letter no receipt number begins with opens the list of the item's lots, "do zwr:"
        # under each.
        r.click_at(*road.cell(r, g, grid, 1, 5))
        r.settle(0.3)
        r.keys.type("X")
        shown = wait_for("the lots list", lambda: road.steady_list(r))
        r.shot("return_x_06_lots.png", env)
        rows = r.places.grid("MVTblFrm", shown[0]["name"], shown[0]["index"])["rows"]
        check(rows >= 1, "the lots list shows the item's lots: %d rows" % rows)
        r.keys.press("Escape")
        wait_for("the lots list closed", lambda: not road.lists_shown(r))
        print("return: %s, %d goods, %d lots; %s" % (chosen, len(v_tow), len(v_pz), item))
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("return road passed")


if __name__ == "__main__":
    road.run_test(main)
