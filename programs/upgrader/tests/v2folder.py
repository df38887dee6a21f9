#!/usr/bin/python3
"""Writes a data folder of the previous version, as its programs left it, with an outside
dBASE library (python3-dbf) and nothing of the suite: the four tables with notes (Faktury,
Rozlicz, Osoby, Tow_hurt: dBASE III tables with their .dbt memo files), deleted records,
negative document ids, tow_hurt.def, extra.ini and the users file entry.sys.

    v2folder.py <folder> [--big-users]

--big-users makes entry.sys longer than 50 000 bytes. What was written is printed as JSON
(the notes by table and record number) for the tests to compare with.
"""
import datetime
import json
import os
import struct
import sys

import dbf

# The users file's scrambler: a running key over the bytes in code page 1250.
KEY = b"Solvanta#Users&Sys7"


class Scrambler:
    def __init__(self):
        self.pos = 0
        self.prev = 0

    def encode(self, data):
        out = bytearray()
        for b in data:
            self.pos = self.pos + 1 if self.pos < len(KEY) else 1
            o = (KEY[self.pos - 1] + b + self.prev) % 256
            out.append(o)
            self.prev = o
        return bytes(out)


def users_file(count):
    s = Scrambler()
    out = bytearray(b"USR" + b"1" + b"0   ")

    def item(text):
        raw = text.encode("cp1250")
        return struct.pack("<h", len(raw)) + s.encode(raw)

    for n in range(1, count + 1):
        ident = "ADMIN" if n == 1 else "USER%d" % n
        out += s.encode(b"*U") + item(ident) + item("Użytkownik nr %d" % n) + item("HASLO%d" % n)
        out += item("Administrator" if n == 1 else "Sprzedawcy")
    for name, rights in (("Administrator", 150), ("Sprzedawcy", 20)):
        out += s.encode(b"*G") + item(name) + item("Grupa " + name) + struct.pack("<h", 150)
        out += s.encode(b"T" * rights + b"N" * (150 - rights))
    out += s.encode(b"**")
    return bytes(out)


def note(table, rec, length=None):
    text = "Notatka %s nr %d: zażółć gęślą jaźń." % (table, rec)
    if length:
        text = (text + " " + "x" * length)[:length]
    return text


def make(folder, specs, rows, notes, deleted=()):
    name, fields = specs
    t = dbf.Table(os.path.join(folder, name + ".dbf"), fields, dbf_type="db3", codepage="cp1250")
    t.open(dbf.READ_WRITE)
    for i, row in enumerate(rows, start=1):
        t.append(row)
        if i in deleted:
            dbf.delete(t[-1])
    t.close()
    return {str(k): v for k, v in notes.items()}


def contractor_cases():
    """Contractors after the first four: the payment terms kept in NADZ (days in the
    thousands, the longest term in the rest, 999 for none), TYP's fifth character, the
    sales document of an old one, one without a name and one of id 0."""
    def row(iddk, name, typ, old, idfps, idfpz, nadz):
        return (iddk, name, "S%d" % iddk, "ul. Długa %d" % iddk, "30-001 Kraków", "12 345 67", "12 345 68", 2,
                "676-000-00-%02d" % iddk, typ, 3, idfps, idfpz, "", old, "B", nadz, 0.0, "11 2222 3333",
                "Jan Nowak", 500 + iddk, 2.5, 1.25, 10.5, "*", "", "")
    return [row(5, "Hurtownia Pięć", "--PAB", "X", 0, 7, 30999.0),
            row(6, "Sklep Sześć", "--P-A", "X", 9, 4, 14030.0),
            row(7, "Bar Siedem", "--P", "", 5, 6, 7000.0),
            row(15, "", "--P--", "", 0, 0, 0.0),
            row(0, "Bez numeru", "--P--", "", 0, 0, 0.0)]


def goods_cases():
    """Goods after the first three: a margin and a block letter, one without a name whose
    margin is "0", one of id 0."""
    def row(idt, name, marza, blok):
        return (idt, "T%05d" % idt, name, 2, 7, "10.61.21", 2.35, 2.51, 4, "", 2.9, 3.1, 10, marza, "*", 0, blok,
                "B", "5901234123457", 2, 2.2, "", "", "KAT-%d" % idt, "x", "2000", "", "a", "b", "c", "d", "e")
    return [row(4, "Mąka pszenna", "12.5", "b"), row(15, "", "0", "-"), row(0, "Bez numeru", "", "")]


def registers(folder):
    """The warehouses (one deleted between two, one numbered 1500), the banks, the
    discounts and the dictionary (groups 2, 3, 5, 7 from 0, 9, 30 with entry 19)."""
    make(folder, ("Magazyny",
        "NR N(4,0); NAZWA C(40); ULNR C(40); KODMIASTO C(40); TEL C(40); FAX C(20); RABAT C(7); IDLAN C(1); "
        "TYP C(1); SEL C(1); KONTO N(3,0); RES C(10)"),
        [(1, "Magazyn główny", "ul. Polna 1", "00-950 Warszawa", "22 111", "22 112", "5%", "B", "A", "*", 201, "3"),
         (2, "Magazyn stary", "", "", "", "", "", "B", "A", "", 0, ""),
         (3, "Sklep", "ul. Rynek 3", "30-002 Kraków", "", "", "", "B", "B", "", 0, ""),
         (1500, "Hurtownia", "ul. Fabryczna 15", "90-001 Łódź", "", "", "", "B", "C", "", 0, "7")],
        {}, deleted={2})
    make(folder, ("Banki", "IDBK N(5,0); IDLAN C(1); NAZWA C(60)"),
         [(1, "B", "PKO BP O/Kraków"), (2, "B", "Bank Śląski"), (3, "B", "Bank Pekao")], {}, deleted={2})
    make(folder, ("Rabaty", "GTOW N(3,0); GOS N(3,0); RABAT N(3,0); IDLAN C(1); INFO C(10)"),
         [(4, 3, 5, "B", "stali"), (1, 1, 10, "B", "hurt")], {})
    make(folder, ("slownik", "NR N(3,0); TEXT1 C(50); GRUPA N(3,0); TEXT2 C(20); DEF C(1); TEXT3 C(20); IDLAN C(1)"),
         [(1, "Gotówka", 2, "0", "x", "", "B"),
          (2, "Przelew 14 dni", 2, "14", "", "5%", "B"),
          (4, "kg", 3, "2", "", "", "B"),
          (5, "Kraków", 5, "12", "", "x", "B"),
          (0, "Hurt", 7, "", "x", "H", "B"),
          (3, "Detal", 7, "", "", "D", "B"),
          (1, "Stary wpis", 9, "", "", "", "B"),
          (1, "FV #N/#R/B", 30, "x", "", "2A", "B"),
          (19, "RO", 30, "", "", "", "B"),
          (19, "R/#N", 30, "", "", "", "C"),
          (6, "Usunięty", 5, "", "", "", "B")], {}, deleted={11})


def main():
    folder = sys.argv[1]
    big = "--big-users" in sys.argv
    os.makedirs(folder, exist_ok=True)
    day = datetime.date(2001, 5, 4)
    written = {}

    # Documents: a negative id, a deleted document with a note, a long note of 700.
    notes = {1: note("Faktury", 1), 2: note("Faktury", 2), 4: note("Faktury", 4, 700)}
    rows = []
    for i in range(1, 6):
        rows.append((-i if i == 3 else i, 0, "FV %d/01" % i, 10 + i, day, 100.0 * i, 122.0 * i, 1, day, "",
                     "-W", 0, "", day, "", "", 0, "%06d" % i, 1, 0, "", "", "B", notes.get(i, ""), 0, "", 0))
    written["Faktury"] = make(folder, ("Faktury",
        "IDF N(7,0); IDFP N(7,0); NUMER C(20); IDDK N(7,0); DATA D; SNETTO N(9,2); SBRUTTO N(9,2); "
        "PLATNOSC N(2,0); DATAP D; RAB_KOSZT C(9); TYP C(7); IDF2 N(7,0); NUMERDOK C(20); DATADOK D; "
        "CURR C(1); PARAM C(3); TRANS N(2,0); NUMWEW C(6); IDM N(3,0); DATAE N(5,0); KW C(7); KM C(7); "
        "IDLAN C(1); OPIS M; GRUPAROZ N(3,0); FK C(4); IDDK2 N(7,0)"), rows, notes, deleted={2})

    notes = {2: note("Rozlicz", 2)}
    rows = [(i, "B", day, "R %d" % i, "%06d" % i, i, 1, 0, "", notes.get(i, ""), 0.0, 0.0, 0.0, 0, "", "")
            for i in range(1, 4)]
    written["Rozlicz"] = make(folder, ("Rozlicz",
        "IDR N(6,0); IDLAN C(1); DATA D; NUMER C(18); NUMWEW C(6); IDD N(7,0); GRUPA N(3,0); PLAT N(3,0); "
        "STATUS C(5); OPIS M; SUMBF N(10,2); SUMNF N(10,2); SUMBKW N(10,2); IDR2 N(6,0); RES C(1); KW C(7)"),
        rows, notes)

    notes = {1: note("Osoby", 1), 3: note("Osoby", 3)}
    rows = [(i, "Kontrahent %d" % i, "K%d" % i, "Ulica %d" % i, "00-001 Warszawa", "", "", 0, "", "--P--", 1,
             0, 0, "", "", "B", 0.0, 0.0, "", "", i, 0.0, 0.0, 0.0, "", notes.get(i, ""), "") for i in range(1, 5)]
    rows += contractor_cases()
    written["Osoby"] = make(folder, ("Osoby",
        "IDDK N(7,0); NAZWA C(70); NAZWASK C(20); ULNR C(32); KODMIASTO C(30); TEL C(40); FAX C(20); "
        "BANK N(4,0); NIP C(20); TYP C(5); GRUPA N(3,0); IDFPS N(7,0); IDFPZ N(7,0); KOR C(1); OLD C(1); "
        "IDLAN C(1); NADZ N(9,2); NADS N(9,2); KONTO C(32); PODPIS C(35); INDEKS N(6,0); RABAT1 N(6,2); "
        "RABAT2 N(6,2); MARZA N(6,2); SEL C(1); OPIS M; RES C(1)"), rows, notes, deleted={4})

    # Goods: NUM2 is 12 wide by tow_hurt.def, the other optional fields undefined (1 wide).
    notes = {2: note("Tow_hurt", 2)}
    rows = [(i, "T%05d" % i, "Towar %d" % i, 1, 22, "", 10.0 * i, 12.2 * i, 1, "", 0.0, 0.0, 0, "", "", 0, "",
             "B", "", 0, 0.0, notes.get(i, ""), "", "N2-%d" % i, "", "2001", "", "", "", "", "", "")
            for i in range(1, 4)]
    rows += goods_cases()
    written["Tow_hurt"] = make(folder, ("Tow_hurt",
        "IDT N(7,0); NRT C(14); NAZWA C(60); JEDNOSTKA N(2,0); VAT N(2,0); SWW C(20); CENA N(8,2); "
        "CENAB N(8,2); GRUPA N(3,0); CURR C(1); CENADET N(8,2); CENADETB N(8,2); SZTUKI N(5,0); MARZA C(5); "
        "SEL C(1); SELOP N(2,0); BLOK C(3); IDLAN C(1); KODPAS C(20); PROD N(7,0); CENAKAT N(8,2); OPIS M; "
        "OLD C(1); NUM2 C(12); NAZWA2 C(1); ROK C(4); RES C(1); POLE1 C(1); POLE2 C(1); POLE3 C(1); "
        "POLE4 C(1); POLE5 C(1)"), rows, notes)

    registers(folder)

    with open(os.path.join(folder, "tow_hurt.def"), "wb") as f:
        f.write("[Num2]\r\nNazwa=Numer katalogowy\r\nDługość=12\r\n".encode("cp1250"))
    with open(os.path.join(folder, "extra.ini"), "wb") as f:
        f.write(b"[FK]\r\nKonto=201\r\n\x00po zerze\r\n")
    users = users_file(1000 if big else 3)
    with open(os.path.join(folder, "entry.sys"), "wb") as f:
        f.write(users)
    print(json.dumps({"notes": written, "users": len(users)}, ensure_ascii=False))


if __name__ == "__main__":
    main()
