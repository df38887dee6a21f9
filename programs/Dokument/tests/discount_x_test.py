"""The discount table on a new invoice as a new user meets it, in a real X server (Xvfb) with a
window manager, driven only through the X server's pointer and keys (XTEST) at the places the
programs keep of their windows (ui/formseam.h). The demo's discount table gives 5 % on paper
("Papier i koperty") to the wholesale buyers ("hurt"). Twice on an installation of its own: the
settings file with "Używaj przy sprzedaży rabatów z Tabeli Rabatów" ticked, then not; ADMIN
logs in, the bar's icon starts the documents program (its own start reads the settings file),
a new invoice gets a wholesale buyer and ten reams of paper. Ticked, the line is priced 5 %
below the line of the run without it. Every step is photographed.

    discount_x_test.py <build folder> <screenshot folder>
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "demodata", "tests"))
import road  # noqa: E402 (the road's steps, keyboard and places)
from road import check  # noqa: E402

BUILD, SHOTS = sys.argv[1:3]
BIN = os.path.join(BUILD, "bin")
BUYER = "Szkoła Podstawowa nr 7"  # a wholesale buyer of the demo
PAPER = "Papier ksero A4 80 g bia"


def invoice_line(name, bits):
    """The net total and the lines grid's first row of a new invoice of ten reams of paper
    for the buyer, the settings file's working bits of the documents being `bits`."""
    with road.documents_session(BIN, SHOTS, name,
                                ini=[("Dokumenty Solvanta", "ParamRoboczeDokumentów", bits)]) as s:
        r, env, trace = s.road, s.env, s.trace
        road.new_document(r, env, trace, "ZAK_V", "V", name + "_03_new_invoice.png")
        buyer = road.pick_contractor(r, BUYER[:10]) or ""
        check(buyer.startswith(BUYER), "the wholesale buyer on the invoice: %r" % buyer)
        road.type_line(r, env, 1, PAPER, "10", trace)
        r.settle()
        r.shot(name + "_04_line.png", env)
        grid = r.places.grid("MVTblFrm", "DTable", 1) or {"cells": {}}
        row = [c.strip() for c in grid["cells"].get(grid.get("fixed", 1), [])]
        return road.amount(road.text_of(r, "MVTblFrm", "SumaN", 0)), row


def main():
    ticked, ticked_row = invoice_line("discount_x_ticked", "2")
    plain, plain_row = invoice_line("discount_x_plain", "0")
    print("ticked: %.2f %r" % (ticked, ticked_row))
    print("not ticked: %.2f %r" % (plain, plain_row))
    check(plain > 0, "the line without the discount has its price: %r" % plain_row)
    # The unit price takes the discount, rounded to the grosz, then the quantity.
    check(abs(ticked - plain * 0.95) <= 0.10 and ticked < plain,
          "ticked, the line is 5 %% cheaper: %.2f against %.2f" % (ticked, plain))
    check("5%" in ticked_row and "0%" in plain_row, "the line's discount: %r / %r" % (ticked_row, plain_row))
    print("discount table road passed")


if __name__ == "__main__":
    road.run_test(main)
