/*
 * Stored documents, lines and lots are written to the tables with fixed record numbers and
 * positions, and open-document rows are built in memory. A stored set hangs together by IDF and
 * POZ: the document comes first, then its line, then the lot that repeats the line's keys, as
 * delivery() does in one call. The append helpers return the new record number, which tests pass
 * on to the code that reads it back. The line() helper works on the open document instead, so a
 * test calls dok__New before it.
 */
#pragma once
// The open document's lines over the seeded data set: documents, their stored lines and
// the lots of receipt lines written through the data layer, and lines put straight into
// the line tables.

#include "trade/AP_DOKUMENT.h"

#include "trade_fixture.h"

#include "ui/MV_UTILS.h"

namespace tradetest {

inline Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }

// Tests fill this by position, as in {"P", "ZS  G1", 30}, so a new field belongs at the end with a
// default.
struct DokRow {
    const char* kind;
    const char* typ;
    std::int32_t idf;
    std::int32_t idf2 = 0;
    std::int32_t idm = 1;
    const char* flags = "00000";
    const char* data = "20240314";
};

struct LineRow {
    std::int32_t idf;
    int poz;
    std::int32_t idt;
    double qty;
    double price;
    const char* exstr = "";
    const char* pm = "";
    const char* flags = "";
    std::int32_t idm = 1;
};

class LinesFixture : public TradeFixture {
protected:
    // The base set-up and the seeding come before the two loads, which read what was seeded. Boxes
    // are cleared last, so a test counts only those raised by its own steps.
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        vat4Load();
        mag4Reload(true);
        ib7seam::clearBoxes();
    }

    std::int32_t appendDok(const DokRow& v)
    {
        const dbHndl h = hDokument;
        if (z4appendStart(h, 0) != 0) return 0;
        z4blank(h);
        put(h, "IDLAN", fl4.branchId);
        put(h, "IDF", v.idf);
        put(h, "IDF2", v.idf2);
        put(h, "IDM", v.idm);
        put(h, "RDOK", QString::fromLatin1(v.kind));
        put(h, "TYP", QString::fromLatin1(v.typ));
        put(h, "FLAGS", QString::fromLatin1(v.flags));
        // Padded to six digits: IDF 30 gives "000030M".
        put(h, "NUMWEW", QStringLiteral("%1M").arg(v.idf, 6, 10, QLatin1Char('0')));
        z4writeDate(QString::fromLatin1(v.data), h, 14);
        put(h, "CHECK", QStringLiteral("A001"));
        const std::int32_t rec = z4append(h);
        z4flush(h);
        return rec;
    }

    std::int32_t appendLine(const LineRow& v)
    {
        return append(hTowDok,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", v.idf},
                       {"POZ", v.poz},
                       {"IDT", v.idt},
                       {"IDM", v.idm},
                       {"VAT", 2},
                       {"ILOSC", v.qty},
                       {"CENA", v.price},
                       {"EXSTR", QString::fromLatin1(v.exstr)},
                       {"PM", QString::fromLatin1(v.pm)},
                       {"FLAGS", QString::fromLatin1(v.flags)}});
    }

    // The lot of a receipt line; expiry "" none, "99999" the stored "no date", else yyyymmdd.
    std::int32_t appendLot(std::int32_t idf, int poz, std::int32_t idt, double ile, const char* expiry,
                           std::int64_t price2x100, const char* rdok = "P")
    {
        // Returns the record number, or 0 when the append cannot start; tests compare it with the
        // lotRec of a loaded line.
        const dbHndl h = hTowPz;
        if (z4appendStart(h, 0) != 0) return 0;
        z4blank(h);
        put(h, "IDLAN", fl4.branchId);
        put(h, "IDF", idf);
        put(h, "POZ", poz);
        put(h, "IDT", idt);
        put(h, "TYP", QStringLiteral("G"));
        put(h, "RDOK", QString::fromLatin1(rdok));
        put(h, "ILE", ile);
        const QString e = QString::fromLatin1(expiry);
        // An empty expiry writes nothing, so the field stays as z4blank left it.
        if (e == QLatin1String("99999"))
            put(h, "CDATAW", e);
        else if (!e.isEmpty())
            z4writeDate(e, h, 15);
        // The price is packed in hundredths: 1250 is read back as 12.5.
        put(h, "CCENA2", ut7packNum(price2x100, 4));
        const std::int32_t rec = z4append(h);
        z4flush(h);
        return rec;
    }

    // An approved receipt of the goods item with its line and lot: its last delivery.
    void delivery(std::int32_t idf, std::int32_t goods, double qty, double price, const char* exstr,
                  std::int64_t price2x100, const char* flags = "00000")
    {
        appendDok({"P", "ZS  G1", idf, 0, 1, flags});
        appendLine({idf, 1, goods, qty, price, exstr, "+H"});
        appendLot(idf, 1, goods, qty, "", price2x100);
    }

    // Gives 0 when the branch has no card for the goods item. The seek moves the current record of
    // hTowHurt.
    std::int32_t cardRec(std::int32_t goods)
    {
        return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0 ? z4recNo(hTowHurt)
                                                                                                 : 0;
    }

    // A line of the open document's table from the card, with price and quantity.
    DokLine& line(std::int32_t goods, const char* price, const char* qty, DokLineTable& t = dokLines)
    {
        // Rows of the open document go through tow__NewLine, which fills them from the card. For a
        // table other than dokLines the row is taken from the source table (-1), so t may only be
        // dokLines or dokSrcLines.
        const std::int32_t row = &t == &dokLines ? tow__NewLine(cardRec(goods), 0, m(price)) : tow__AllocRow(0, -1);
        DokLine& l = t[row];
        if (&t != &dokLines) {
            l.IDT = goods;
            l.POZ = static_cast<std::int16_t>(row);
            l.price = m(price);
            l.goodsRec = cardRec(goods);
        }
        l.qty = m(qty);
        if (&t != &dokLines) l.storedQty = l.qty; // as read from the source document
        return l;
    }
};

} // namespace tradetest
