#!/usr/bin/python3
"""Writes a data folder of the previous version, as its programs left it, with an outside
dBASE library (python3-dbf) and nothing of the suite: the four tables with notes (Faktury,
Rozlicz, Osoby, Tow_hurt: dBASE III tables with their .dbt memo files), deleted records,
negative document ids, tow_hurt.def, extra.ini and the users file entry.sys; beside them
the documents' lines, stock, delivery lots, cash and receivables, settlement lines, with a
record for each thing the conversion must get right (documents()).

    v2folder.py <folder> [--big-users | --generated <documents>]

--big-users makes entry.sys longer than 50 000 bytes; --generated writes a consistent data
set of that many documents instead (generated()). What was written is printed as JSON
(the notes by table and record number) for the tests to compare with.
"""
import datetime
import json
import os
import struct
import sys

import dbf

# The previous version's tables, their fields in the order of the file.
FAKTURY = ("IDF N(7,0); IDFP N(7,0); NUMER C(20); IDDK N(7,0); DATA D; SNETTO N(9,2); SBRUTTO N(9,2); "
    "PLATNOSC N(2,0); DATAP D; RAB_KOSZT C(9); TYP C(7); IDF2 N(7,0); NUMERDOK C(20); DATADOK D; "
    "CURR C(1); PARAM C(3); TRANS N(2,0); NUMWEW C(6); IDM N(3,0); DATAE N(5,0); KW C(7); KM C(7); "
    "IDLAN C(1); OPIS M; GRUPAROZ N(3,0); FK C(4); IDDK2 N(7,0)")
ROZLICZ = ("IDR N(6,0); IDLAN C(1); DATA D; NUMER C(18); NUMWEW C(6); IDD N(7,0); GRUPA N(3,0); "
    "PLAT N(3,0); STATUS C(5); OPIS M; SUMBF N(10,2); SUMNF N(10,2); SUMBKW N(10,2); IDR2 N(6,0); "
    "RES C(1); KW C(7)")
OSOBY = ("IDDK N(7,0); NAZWA C(70); NAZWASK C(20); ULNR C(32); KODMIASTO C(30); TEL C(40); FAX C(20); "
    "BANK N(4,0); NIP C(20); TYP C(5); GRUPA N(3,0); IDFPS N(7,0); IDFPZ N(7,0); KOR C(1); OLD C(1); "
    "IDLAN C(1); NADZ N(9,2); NADS N(9,2); KONTO C(32); PODPIS C(35); INDEKS N(6,0); RABAT1 N(6,2); "
    "RABAT2 N(6,2); MARZA N(6,2); SEL C(1); OPIS M; RES C(1)")
TOW_HURT = ("IDT N(7,0); NRT C(14); NAZWA C(60); JEDNOSTKA N(2,0); VAT N(2,0); SWW C(20); CENA N(8,2); "
    "CENAB N(8,2); GRUPA N(3,0); CURR C(1); CENADET N(8,2); CENADETB N(8,2); SZTUKI N(5,0); "
    "MARZA C(5); SEL C(1); SELOP N(2,0); BLOK C(3); IDLAN C(1); KODPAS C(20); PROD N(7,0); "
    "CENAKAT N(8,2); OPIS M; OLD C(1); NUM2 C(12); NAZWA2 C(1); ROK C(4); RES C(1); POLE1 C(1); "
    "POLE2 C(1); POLE3 C(1); POLE4 C(1); POLE5 C(1)")
MAGAZYNY = ("NR N(4,0); NAZWA C(40); ULNR C(40); KODMIASTO C(40); TEL C(40); FAX C(20); RABAT C(7); "
    "IDLAN C(1); TYP C(1); SEL C(1); KONTO N(3,0); RES C(10)")
TOW_DOST = ("IDF N(7,0); IDFP N(7,0); POZ N(3,0); IDT N(7,0); ILOSC N(9,3); VAT N(2,0); CENAZ N(8,2); "
    "CENAZ2 N(8,2); KOREKTA C(1); DOKCLASS C(2); IDLAN C(1); DATAW C(1); CURR C(1); ILOSC2 N(8,3); "
    "STATUS C(3); RAB1 C(5); RAB2 C(5)")
TOW_SPRZ = ("IDF N(7,0); IDFP N(7,0); POZ N(3,0); IDT N(7,0); ILOSC N(9,3); VAT N(2,0); CENAS N(8,2); "
    "CENAZ N(9,3); KOREKTA C(1); DOKCLASS C(2); IDLAN C(1); RABAT C(9); CURR C(1); IDT2 N(7,0)")
TOW_MAG = ("MAG N(4,0); IDT N(7,0); DYSP N(10,3); ILOSC N(10,3); IDLAN C(1); LOKAL C(7); BLOK C(2)")
TOW_DST2 = ("IDLAN C(1); IDF N(7,0); POZ N(3,0); DOKCLASS C(2); IDT N(7,0); IDD N(7,0); GRUPA N(3,0); "
    "ROZ C(1); ILE N(10,3); ILEFAK N(10,3); ILEROZ N(10,3); ILESPRZ N(10,3); DATA N(5,0)")
KASA = ("IDF N(7,0); IDLAN C(1); IDDK N(7,0); NAL N(12,2); DATAP N(5,0); NUMER C(16); TYP C(3); "
    "NUMWEW C(7); PLATNOSC N(2,0); DATAW N(5,0); INFO C(25); REJ N(3,0); KONTO N(3,0); FK C(3); "
    "GOT C(1); KW C(15); IDKP N(7,0); DOK C(1); RES C(3)")
TOW_ROZ = ("IDR N(6,0); IDLAN C(1); IDT N(7,0); DATA N(5,0); IDF N(7,0); POZ N(4,0); STATUS C(3); "
    "ILOSC N(10,3); ILEDOST N(10,3); ILEROZ N(10,3); ILESPRZ N(10,3); CENA N(9,2); VAT N(2,0); "
    "LP N(5,0); KOR C(1)")
BANKI = "IDBK N(5,0); IDLAN C(1); NAZWA C(60)"
RABATY = "GTOW N(3,0); GOS N(3,0); RABAT N(3,0); IDLAN C(1); INFO C(10)"
SLOWNIK = "NR N(3,0); TEXT1 C(50); GRUPA N(3,0); TEXT2 C(20); DEF C(1); TEXT3 C(20); IDLAN C(1)"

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


# --- Documents and what hangs on them ------------------------------------------------------

def serial(d):
    """The day number of a date (days from 30 December 1899)."""
    return (d - datetime.date(1899, 12, 30)).days


def packed(name):
    """An operator's name in the previous version's packed form: 11 characters of 5 bits."""
    bits = pending = 0
    out = bytearray()
    for c in name.upper()[:11].ljust(11, "!"):
        m = ord("@" if c == " " else "[" if c.isdigit() else "]" if c == "!" else c if "A" <= c <= "Z" else "\\")
        bits |= (m - 64) << pending
        pending += 5
        while pending > 8:
            out.append(bits & 255)
            bits >>= 8
            pending -= 8
    out.append(bits & 255)
    assert 0 not in out
    return out.decode("cp1250")


MAY = datetime.date(2001, 5, 4)
APPROVED = datetime.date(2001, 5, 10)
OLD = datetime.date(1999, 5, 1)


def header(idf, typ, numer, data=MAY, idf2=0, param="", fk="", idm=1, iddk=11, iddk2=0, sbrutto=0.0, datae=APPROVED):
    return (idf, 0, numer, iddk, data, round(sbrutto / 1.22, 2), sbrutto, 14, MAY, "5%", typ, idf2, "Z/" + numer,
            MAY, "", param, 2, "W%05d" % abs(idf), idm, serial(datae), packed("NOWAK"), packed("KOWALSKI"), "B",
            "", 7, fk, iddk2)


def document_headers():
    """After the five documents above: the highest id 120, then ids -5 and -7."""
    return [
        header(120, "FV Z", "FV 120/01", param="0", fk="AB a"),  # gross sale
        header(101, "FV L", "FV 101/01", param="3"),  # "L" approved, switches 7 and 8
        header(102, "MP ZxB", "MP 102/01", idm=3),  # "MP...B"
        header(103, "WW Z", "WZ 103/99", data=OLD),  # approved on 1999-05-01: dated from DATAE
        header(104, "WW", "WZ 104/99", data=OLD),  # unapproved: keeps its date
        header(105, "WW Z", "WZ 105/01"),  # the issue the return 110 returns
        header(110, "ZZ Z", "ZW 110/01", idf2=105),  # external return of 105
        header(-5, "PP Z", "PZ -5/01", param="0"),  # receipt priced by the goods' net price
        header(-7, "PP Z", "PZ -7/01", param="128"),  # ... and by the gross one
        header(40, "MO Z", "MR 40/01", idf2=42, iddk=3, iddk2=3),  # transfers out 40 and 41
        header(41, "MO Z", "MR 41/01", idf2=43, iddk=3, iddk2=3),
        header(42, "MY Z", "MP 42/01", idf2=40, iddk=1, iddk2=1),  # their transfers in
        header(43, "MY Z", "MP 43/01", idf2=41, iddk=1, iddk2=1),
        header(44, "MY Z", "MP 44/01"),  # a transfer in without its pair
        header(106, "KK Z", "KM 106/01"),  # stock corrections, approved and not
        header(107, "KK", "KM 107/01"),
        header(115, "AA Z", "FA 115/01", sbrutto=100.0),  # paid 40.00 of 100.00
        header(0, "FV Z", "FV 0/01"),  # no id: not carried over
    ]


def document_tables(folder):
    def table(name, fields, rows, deleted=()):
        make(folder, (name, fields), rows, {}, deleted)

    line = lambda idf, poz, idt, q, vat, price, kind="", kor="", f15="", f16="", f17="": (
        idf, 0, poz, idt, q, vat, price, 0.0, kor, kind, "B", "", "", 0.0, f15, f16, f17)
    table("Tow_dost",
          TOW_DOST, [
              line(-5, 1, 1, 4, 52, 10.0),
              line(-5, 2, 2, 1, 52, 20.0, kor="K"),
              line(-7, 1, 1, 2, 52, 10.0),
              line(-99, 1, 1, 1, 52, 1.0),  # a negative document id without its document
              line(42, 1, 1, 5, 52, 10.0, kind="M-", f15="0", f16="4", f17="1"),  # from line 1 of 40
              line(43, 1, 2, -2, 52, 10.0, kind="M"),  # a negative quantity taken in
              line(106, 1, 3, -3, 52, 5.0),  # a shortage, approved
              line(107, 1, 3, -3, 52, 5.0),  # the same, not approved
              line(110, 1, 2, 1, 52, 20.0),  # returned goods 2
              line(102, 1, 0, 1, 52, 1.0),  # no goods: not carried over
          ])
    sale = lambda idf, poz, idt, q, vat, price, text="", kind="": (
        idf, 0, poz, idt, q, vat, price, 0.0, "", kind, "B", text, "", 0)
    table("Tow_sprz",
          TOW_SPRZ, [
              sale(120, 1, 1, 2, 51, 12.30, "5"),  # gross 12.30 at 7%: net 11.50, regrossed 12.31
              sale(120, 2, 2, 1, 52, 12.20, "-2.5"),  # net 10.00, regrossed the same
              sale(120, 3, 3, 1, 51, 0.08),  # net 0.07, regrossed 0.07
              sale(103, 1, 1, 1, 52, 10.0),
              sale(104, 1, 1, 1, 52, 10.0),
              sale(105, 1, 1, 1, 52, 10.0),
              sale(105, 2, 2, 3, 52, 20.0),
              sale(40, 1, 1, 5, 52, 10.0, kind="M"),
              sale(41, 1, 2, -2, 52, 10.0, kind="M"),
              sale(44, 1, 1, 1, 45, 3.0),  # a gross code without a rate
          ])
    table("Tow_mag", TOW_MAG, [
        (1, 1, 7, 9, "B", "A-01", "H"),
        (1, 2, 3, 3, "B", "", "HA"),
        (3, 1, 1, 2, "B", "", "-H"),
        (3, 2, 0, 0, "B", "", "A"),
        (1500, 3, 1, 1, "B", "", ""),  # a warehouse numbered beyond 1000
    ])
    lot = lambda idf, poz, kind, roz, ile, sold=0.0: ("B", idf, poz, kind, 1, 11, 2, roz, ile, 1.0, 0.5, sold,
                                                      serial(MAY))
    table("Tow_dst2",
          TOW_DST2, [
              lot(-5, 1, "PP", "F", 4, 9),  # sold more than there is: ILESPRZ is ILE
              lot(105, 1, "WW", "F", 1),  # a sale's lot: "G" whatever it says
              lot(-7, 1, "PP", "F", -2),  # a negative lot
              lot(-7, 2, "PP", "", 1),  # no settlement kind: not carried over
              lot(-99, 1, "PP", "F", 1),  # no such document
          ])
    cash = lambda idf, kind, nal, paid, got="", fk="", info="", iddk=11: (
        idf, "B", iddk, nal, serial(MAY) + 14, paid, kind, "K%05d" % abs(idf), 14, serial(MAY), info, 2, 7, fk, got,
        packed("NOWAK").ljust(15), 33, "V", "")
    table("Kasa",
          KASA, [
              cash(120, "KP", 24.6, "", got="x"),  # cash documents
              cash(120, "PW", 10.0, "", fk="k"),
              cash(120, "X", 1.0, ""),  # neither: passed over
              cash(115, "N+", 100.0, "40.00"),  # SPLATA 40.00
              cash(-9, "N+", 50.0, "50.00", info="Bilans otwarcia 9"),  # paid in full, no document: nothing
              cash(-10, "N+", 80.0, "30.00", info="Bilans otwarcia 10/01 cd."),  # an opening balance
              cash(0, "N+", 5.0, "1.00", info="bez dokumentu"),  # document id 0: skipped
              cash(105, "N+", 30.0, "0"),  # an issue: the next document is another one, passed over
          ])
    sline = lambda idr, idf, q, lp: (idr, "B", 1, serial(MAY), idf, 1, "ROZ", q, q, 0.0, 0.0, 10.0, 52, lp, "")
    table("Tow_Roz",
          TOW_ROZ, [
              sline(1, -5, 4, 1),
              sline(1, -7, 0, 2),  # a zero settlement line
              sline(1, -99, 1, 3),  # no such document
          ])


def settlement_headers():
    return [(4, "B", MAY, "R 4", "000004", 11, 2, 14, "Z", "", 100.0, 82.0, 40.0, 3, "", packed("NOWAK"))]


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
        MAGAZYNY),
        [(1, "Magazyn główny", "ul. Polna 1", "00-950 Warszawa", "22 111", "22 112", "5%", "B", "A", "*", 201, "3"),
         (2, "Magazyn stary", "", "", "", "", "", "B", "A", "", 0, ""),
         (3, "Sklep", "ul. Rynek 3", "30-002 Kraków", "", "", "", "B", "B", "", 0, ""),
         (1500, "Hurtownia", "ul. Fabryczna 15", "90-001 Łódź", "", "", "", "B", "C", "", 0, "7")],
        {}, deleted={2})
    make(folder, ("Banki", BANKI),
         [(1, "B", "PKO BP O/Kraków"), (2, "B", "Bank Śląski"), (3, "B", "Bank Pekao")], {}, deleted={2})
    make(folder, ("Rabaty", RABATY),
         [(4, 3, 5, "B", "stali"), (1, 1, 10, "B", "hurt")], {})
    make(folder, ("slownik", SLOWNIK),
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


def generated(folder, documents):
    """A consistent data set of the previous version: 10 contractors, 30 goods, one
    warehouse, `documents` documents approved in turn as receipts and invoices of 5 lines,
    whose stock, delivery lots and receivables agree with their lines; the users file. Every
    tenth document has a note."""
    def table(name, fields, rows, notes=None):
        make(folder, (name, fields), rows, notes or {})

    start = datetime.date(2001, 3, 1)
    table("Osoby", OSOBY, [(i, "Kontrahent %d" % i, "K%d" % i, "ul. Długa %d" % i, "30-001 Kraków", "", "", 0,
                            "676-000-00-%02d" % i, "--P--", 1, 0, 0, "", "", "B", 14030.0, 0.0, "", "", i, 0.0,
                            0.0, 0.0, "", "", "") for i in range(1, 11)])
    table("Tow_hurt", TOW_HURT, [(i, "T%05d" % i, "Towar %d" % i, 1, 52, "", 8.0, 9.76, 1, "", 10.0, 12.2, 0, "",
                                  "", 0, "", "B", "", 0, 0.0, "", "", "", "", "2001", "", "", "", "", "", "")
                                 for i in range(1, 31)])
    table("Magazyny", MAGAZYNY, [(1, "Magazyn główny", "ul. Polna 1", "00-950 Warszawa", "", "", "", "B", "A", "",
                                  0, "")])
    heads, notes, received, sold, lots, dues, stock = [], {}, [], [], [], [], {}
    for d in range(1, documents + 1):
        receipt = d % 2 == 1
        day = start + datetime.timedelta(days=d // 4)
        # An invoice sells one of each goods item the receipt before it took in.
        lines = [(((d - (0 if receipt else 1)) * 7 + k * 11) % 30 + 1, k) for k in range(1, 6)]
        for idt, k in lines:
            stock[idt] = stock.get(idt, 0) + (10 if receipt else -1)
            if receipt:
                received.append((d, 0, k, idt, 10, 52, 8.0, 0.0, "", "", "B", "", "", 0.0, "", "", ""))
                lots.append(("B", d, k, "PP", idt, d % 10 + 1, 1, "F", 10, 10, 0, 0, serial(day)))
            else:
                sold.append((d, 0, k, idt, 1, 52, 12.2, 0.0, "", "", "B", "", "", 0))
        gross = 5 * (97.6 if receipt else 12.2)
        heads.append((d, 0, ("PZ %d/01" if receipt else "FV %d/01") % d, d % 10 + 1, day, round(gross / 1.22, 2),
                      gross, 14, day + datetime.timedelta(days=14), "", "PP Z" if receipt else "FV Z", 0, "", day,
                      "", "0", 0, "%06d" % d, 1, serial(day), packed("NOWAK"), packed("NOWAK"), "B",
                      "", 0, "", d % 10 + 1))
        if d % 10 == 0:
            notes[d] = "Uwagi do dokumentu %d: dostawa do magazynu głównego." % d
        if not receipt:
            dues.append((d, "B", d % 10 + 1, gross, serial(day) + 14, "0", "N+", "%06d" % d, 14, serial(day), "", 0,
                         0, "", "", packed("NOWAK").ljust(15), 0, "V", ""))
    heads = [h[:23] + (notes.get(h[0], ""),) + h[24:] for h in heads]
    table("Faktury", FAKTURY, heads, notes)
    table("Tow_dost", TOW_DOST, received)
    table("Tow_sprz", TOW_SPRZ, sold)
    table("Tow_mag", TOW_MAG, [(1, idt, q, q, "B", "", "") for idt, q in sorted(stock.items())])
    table("Tow_dst2", TOW_DST2, lots)
    table("Kasa", KASA, dues)
    for name, fields in (("rozlicz", ROZLICZ), ("Tow_Roz", TOW_ROZ), ("Banki", BANKI), ("Rabaty", RABATY)):
        table(name, fields, [])
    # The VAT rates: name and percent, 22% the default.
    table("slownik", SLOWNIK, [(1, "VAT 7%", 26, "7%", "", "7", "B"), (2, "VAT 22%", 26, "22%", "x", "22", "B"),
                               (3, "zwolnione", 26, "zw", "", "0", "B"), (4, "VAT 0%", 26, "0%", "", "0", "B")])
    with open(os.path.join(folder, "entry.sys"), "wb") as f:
        f.write(users_file(3))
    print(json.dumps({"documents": documents, "notes": {str(k): v for k, v in notes.items()}}, ensure_ascii=False))


def main():
    folder = sys.argv[1]
    big = "--big-users" in sys.argv
    os.makedirs(folder, exist_ok=True)
    if "--generated" in sys.argv:
        generated(folder, int(sys.argv[sys.argv.index("--generated") + 1]))
        return
    day = datetime.date(2001, 5, 4)
    written = {}

    # Documents: a negative id, a deleted document with a note, a long note of 700.
    notes = {1: note("Faktury", 1), 2: note("Faktury", 2), 4: note("Faktury", 4, 700)}
    rows = []
    for i in range(1, 6):
        rows.append((-i if i == 3 else i, 0, "FV %d/01" % i, 10 + i, day, 100.0 * i, 122.0 * i, 1, day, "",
                     "-W", 0, "", day, "", "", 0, "%06d" % i, 1, 0, "", "", "B", notes.get(i, ""), 0, "", 0))
    rows += document_headers()
    faktury = len(rows)
    written["Faktury"] = make(folder, ("Faktury",
        FAKTURY), rows, notes, deleted={2})

    notes = {2: note("Rozlicz", 2)}
    rows = [(i, "B", day, "R %d" % i, "%06d" % i, i, 1, 0, "", notes.get(i, ""), 0.0, 0.0, 0.0, 0, "", "")
            for i in range(1, 4)]
    rows += settlement_headers()
    written["Rozlicz"] = make(folder, ("Rozlicz",
        ROZLICZ),
        rows, notes)

    notes = {1: note("Osoby", 1), 3: note("Osoby", 3)}
    rows = [(i, "Kontrahent %d" % i, "K%d" % i, "Ulica %d" % i, "00-001 Warszawa", "", "", 0, "", "--P--", 1,
             0, 0, "", "", "B", 0.0, 0.0, "", "", i, 0.0, 0.0, 0.0, "", notes.get(i, ""), "") for i in range(1, 5)]
    rows += contractor_cases()
    written["Osoby"] = make(folder, ("Osoby",
        OSOBY), rows, notes, deleted={4})

    # Goods: NUM2 is 12 wide by tow_hurt.def, the other optional fields undefined (1 wide).
    notes = {2: note("Tow_hurt", 2)}
    rows = [(i, "T%05d" % i, "Towar %d" % i, 1, 22, "", 10.0 * i, 12.2 * i, 1, "", 0.0, 0.0, 0, "", "", 0, "",
             "B", "", 0, 0.0, notes.get(i, ""), "", "N2-%d" % i, "", "2001", "", "", "", "", "", "")
            for i in range(1, 4)]
    rows += goods_cases()
    written["Tow_hurt"] = make(folder, ("Tow_hurt",
        TOW_HURT), rows, notes)

    document_tables(folder)
    registers(folder)

    with open(os.path.join(folder, "tow_hurt.def"), "wb") as f:
        f.write("[Num2]\r\nNazwa=Numer katalogowy\r\nDługość=12\r\n".encode("cp1250"))
    with open(os.path.join(folder, "extra.ini"), "wb") as f:
        f.write(b"[FK]\r\nKonto=201\r\n\x00po zerze\r\n")
    users = users_file(1000 if big else 3)
    with open(os.path.join(folder, "entry.sys"), "wb") as f:
        f.write(users)
    print(json.dumps({"notes": written, "users": len(users), "documents": faktury}, ensure_ascii=False))


if __name__ == "__main__":
    main()
