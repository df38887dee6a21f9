"""The years of a built data set run on without a break into its two months: after the years'
first month (the quiet days after the opening stock) no more than three days pass without a
document up to today, so that every month holds a month's documents.

    days_check.py <data folder>
"""

import datetime
import os
import sys

import dbfread


def main():
    folder = sys.argv[1]
    name = next(f for f in os.listdir(folder) if f.upper() == "DOKUMENT.DBF")
    days = sorted({r["DATA"] for r in dbfread.DBF(os.path.join(folder, name), encoding="cp1250",
                                                 char_decode_errors="replace", ignore_missing_memofile=True)
                   if isinstance(r["DATA"], datetime.date)})
    if not days:
        raise SystemExit("days_check: no documents in %s" % folder)
    days = [d for d in days if d >= days[0] + datetime.timedelta(days=60)]
    gaps = [(a, b) for a, b in zip(days, days[1:]) if (b - a).days > 3]
    for a, b in gaps:
        print("days_check: no document from %s to %s" % (a, b))
    return 1 if gaps else 0


if __name__ == "__main__":
    sys.exit(main())
