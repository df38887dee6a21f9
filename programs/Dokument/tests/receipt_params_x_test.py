"""The goods-receipt parameters as a new user meets them, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h): ADMIN logs in on the installed demo, the bar's
icon starts the documents program, "&Opcje" > "Parametry prz&yjmowania towaru..." shows the
defaults window, "Dodaj szablon" asks a name and adds the template, OK keeps it as the default
and writes it into the section [DanePZ] of the settings file (read back), and a new PZ offers it
in its parameters' window, its templates' list open. Every step is photographed.

    receipt_params_x_test.py <build folder> <screenshot folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check, wait_for  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
TEMPLATE = "Hurt marza 25"


def main():
    with road.documents_session(BIN, SHOTS, "receipt_params_x") as s:
        r, env, trace, prog = s.road, s.env, s.trace, s.prog

        # The defaults window from the menu, a template added by its button and named.
        r.click(r.control("the menu Opcje", "MVTblFrm", name="mnuOpcje"))
        item = r.control("the menu's receipt parameters", "MVTblFrm", name="mnuSetupPZ")
        check(item["text"] == "Parametry prz&yjmowania towaru...", "the menu item: %r" % item["text"])
        r.shot("receipt_params_x_03_menu.png", env)
        r.click(item)
        add = r.control("the defaults window", "AskPz", name="SzablonKey", index=0)
        check(r.places.form("AskPz")["caption"] == "Domyślne parametry i schematy przyjęć PZ/PC",
              "the defaults window: %r" % r.places.form("AskPz"))
        r.shot("receipt_params_x_04_defaults.png", env)
        r.click(add)
        r.control("the template's name asked", "InfoBoxFrm", name="iInput", index=-1)
        wait_for("the name box active", lambda: (r.places.form("InfoBoxFrm") or {}).get("active"))
        r.keys.type(TEMPLATE)
        r.settle(0.3)
        r.shot("receipt_params_x_05_name.png", env)
        r.keys.press("Return")
        wait_for("the name box closed", lambda: r.places.form("InfoBoxFrm") is None)
        r.settle(0.3)
        r.shot("receipt_params_x_06_added.png", env)
        r.click(r.places.control("AskPz", command="=OK"))
        wait_for("the defaults window closed", lambda: r.places.form("AskPz") is None)

        # The settings file holds the template after the working set, the default its number.
        keys = wait_for("[DanePZ] written", lambda: (lambda k: k.get("szablont1") == TEMPLATE and k)(
            road.section(os.path.join(prog, "Solvshell.ini"), "DanePZ")))
        check(keys.get("szablondef") == "1" and keys.get("szablont2", "") == "" and keys.get("szablon1", "").count(",") == 2,
              "[DanePZ] with the template: %r" % keys)

        # A new PZ offers it: its parameters' window shows the template, its list open.
        road.command_click(r, trace, "=S4", "command =S4")
        road.command_click(r, trace, "ZAK_P", "command ZAK_P")
        road.command_click(r, trace, "=NOWY", "command =NOWY")
        combo = r.control("the window AskPz", "AskPz", name="Szablony", index=-1)
        check(r.places.form("AskPz")["caption"] == "Parametry przyjęcia towaru", "the new receipt's window: %r"
              % r.places.form("AskPz"))
        r.shot("receipt_params_x_07_new_receipt.png", env)
        r.click(combo)
        r.settle(0.5)
        r.shot("receipt_params_x_08_templates.png", env)
        r.keys.press("Escape")
        r.settle(0.3)
        r.click(r.places.control("AskPz", command="=OK"))
        wait_for("new P", lambda: "new P" in trace())
        r.settle()
        r.shot("receipt_params_x_09_receipt.png", env)
        print("receipt parameters: [DanePZ] %r" % keys)
        print("photographs:", " ".join(os.path.basename(p) for p in r.photos))
    print("receipt parameters road passed")


if __name__ == "__main__":
    road.run_test(main)
