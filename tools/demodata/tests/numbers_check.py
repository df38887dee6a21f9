"""Every numbering of a built data set gives each period's documents the numbers 1, 2, 3, ...
with no gap and none twice: the documents (DOKUMENT) and the cash documents (KASA) whose
stored form (NUMWEW) the numbering wrote, grouped by their number with its counter taken out
("FV #/2025", "WZ #/1/2025", "kp #/D/2025").

    numbers_check.py <data folder>
"""

import collections
import os
import re
import sys

import dbfread


def table(folder, name):
    for f in os.listdir(folder):
        if f.upper() == name + ".DBF":
            return dbfread.DBF(os.path.join(folder, f), encoding="cp1250", char_decode_errors="replace",
                               ignore_missing_memofile=True)
    raise SystemExit("no table %s in %s" % (name, folder))


def main():
    folder = sys.argv[1]
    wrong = []
    for name in ("DOKUMENT", "KASA"):
        counters = collections.defaultdict(list)
        for r in table(folder, name):
            numwew, number = (r["NUMWEW"] or "").strip(), (r["NUMER"] or "").strip()
            if not numwew or not number:
                continue
            counters[re.sub(r"\d+", "#", number, count=1)].append(int(numwew[:6]))
        for numbering, got in sorted(counters.items()):
            if sorted(got) != list(range(1, len(got) + 1)):
                wrong.append("%s %s: %s" % (name, numbering, sorted(got)[:20]))
    for w in wrong:
        print("numbers_check:", w)
    print("numbers_check: %s" % ("numbers in order" if not wrong else "%d numberings wrong" % len(wrong)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
