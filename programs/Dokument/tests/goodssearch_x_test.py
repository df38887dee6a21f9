"""The goods search line of the goods panel as a new user meets it, in a real X server (Xvfb)
with a window manager, driven only through the X server's pointer and keys (XTEST) at the
places the programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed
demo, the bar's icon starts the documents program (the goods panel beside the document, as a
new installation has it), a new invoice for a demo buyer; part of a goods name typed into the
first line opens the goods list in the panel, the search line above it holding "A" (the start
made the search line the list's edit control); a click into the search line and a longer name
typed there search the goods list for it: its matches come first. Every step is photographed.

    goodssearch_x_test.py <build folder> <screenshot folder>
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
    with road.documents_session(BIN, SHOTS, "goodssearch_x") as s:
        r, env, trace, data = s.road, s.env, s.trace, s.data
        goods = road.goods_names(data)

        def search_line():
            return r.places.control("MVTblFrm", "LLEdit", 1)

        def panel_list():
            return [c for c in road.lists_shown(r) if c["index"] == 1]

        def grid_left():
            return (r.places.control("MVTblFrm", "DTable", 1) or {}).get("x")

        def ctrl_t(shown):
            # The lines grid moves right of the goods panel when it shows, back when it goes.
            before = grid_left()
            r.keys.press("t", ctrl=True)
            wait_for("the goods panel " + ("shown" if shown else "hidden"),
                     lambda: grid_left() is not None and (grid_left() > before if shown else grid_left() < before))
            r.settle(0.4)

        road.new_document(r, env, trace, "ZAK_V", "V", "goodssearch_x_03_new.png")
        road.pick_contractor(r, "Kancel")
        check(grid_left() > 300, "the goods panel beside the new invoice: the lines grid at %r" % grid_left())

        # "Zesz" in the first line's goods cell: the goods list of the panel, the search line
        # above it (the start bound the list to it, with "A").
        part = "Zesz"
        check(any(n.upper().startswith("ZESZYT") for n in goods.values()), "the demo's exercise books")
        g, grid = r.places.control("MVTblFrm", "DTable", 1), r.places.grid("MVTblFrm", "DTable", 1)
        r.click_at(*road.cell(r, g, grid, 1, 4))
        wait_for("the documents window active", lambda: (r.places.form("MVTblFrm") or {}).get("active"))
        r.settle(0.3)
        r.keys.type(part)
        listed = wait_for("the panel's goods list", lambda: panel_list() and road.steady_list(r))
        line = wait_for("the search line", search_line)
        check(line["text"] == "A", "the search line as the start left it: %r" % line["text"])
        check(line["y"] + line["h"] <= listed[0]["y"] + 2 and abs(line["x"] - listed[0]["x"]) <= 4,
              "the search line above the list: %r, %r" % (line, listed[0]))
        r.shot("goodssearch_x_04_search_line.png", env)
        # A click into the search line, its text replaced by "Zeszyt A5 32": the list
        # searches the longer text.
        r.click(line)
        r.settle(0.3)
        r.shot("goodssearch_x_05_clicked.png", env)
        r.keys.press("a", ctrl=True)
        r.keys.type("Zeszyt A5 32")
        r.settle(0.3)
        r.shot("goodssearch_x_06_typed.png", env)
        wait_for("the search line's text", lambda: (search_line() or {}).get("text") == "Zeszyt A5 32", limit=20)

        def rows():
            shown = panel_list()
            if not shown:
                return None
            # The list's columns: the picture, the number, the name (first of its lines).
            names = [n.split("\\n")[0].strip() for n in road.list_entries(r, shown, column=3)[1] if n.strip()]
            # The matches first, the following goods after them.
            return names if names and names[0].upper().startswith("ZESZYT A5 32") else None
        names = wait_for("the list of the longer text", rows)
        r.shot("goodssearch_x_07_searched.png", env)
        print("goods search line: %d goods: %s" % (len(names), ", ".join(names)))
        r.keys.press("Escape")
        wait_for("the list closed", lambda: not panel_list())
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("goods search road passed")


if __name__ == "__main__":
    road.run_test(main)
