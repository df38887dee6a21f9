// Linked documents through the real save: the partner generated and kept in step over
// kinds, AutoDokument bits, switches and states; corrections with their returns; the
// delete of one of a pair; the failures that roll both documents back; and two
// workstations approving invoices with their goods issues at once.
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_TOWED.h"
#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokconn.h"

#include "data/CB_C4DLL.h"
#include "data/CB_LOCKS.h"
#include "data/T3_DEF.h"
#include "ui/MV_UTILS.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>
#include <set>

using namespace tradetest;
using namespace savescene;

namespace {

class ConnSaveTest : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ASSERT_GT(startSaving(), 0);
        seedAll();
        vat4Load();
        linkCounters();
        dokSettings.paramProgramu = 0;
        dokProgram.curMag = ids::magMain;
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        tr4resetForTests();
        TradeFixture::TearDown();
    }

    QString field(std::int32_t rec, const char* name, dbHndl h = hDokument)
    {
        z4go(h, rec);
        const std::int16_t n = z4fieldNumber(h, QString::fromLatin1(name));
        return dbFldKind(h, n).startsWith(QLatin1Char('D')) ? z4readDate(h, n) : z4readChars(h, n).trimmed();
    }
    Money money(std::int32_t rec, const char* name, dbHndl h = hDokument)
    {
        z4go(h, rec);
        return amountOf(z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(name))));
    }
    docFlags flags(std::int32_t rec)
    {
        docFlags f;
        df4unpackFlags(field(rec, "FLAGS"), f);
        return f;
    }
    // The live documents of an id, other than the record given.
    std::vector<std::int32_t> docsOf(std::int32_t idf, std::int32_t except = 0)
    {
        std::vector<std::int32_t> recs;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            if (r != except && z4deleted(hDokument) == 0 && z4readLong(hDokument, 2) == idf) recs.push_back(r);
        }
        return recs;
    }
    std::vector<std::int32_t> recordsOf(dbHndl h, std::int32_t idf)
    {
        std::vector<std::int32_t> recs;
        const std::int16_t f = z4fieldNumber(h, QStringLiteral("IDF"));
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            z4go(h, r);
            if (z4deleted(h) == 0 && z4readLong(h, f) == idf) recs.push_back(r);
        }
        return recs;
    }
    bool shown(const QString& text)
    {
        for (const ib7seam::Box& b : ib7seam::boxes())
            if ((b.title + b.description).contains(text)) return true;
        return false;
    }
    // An approved invoice of goods A and B with its approved goods issue: the invoice's record.
    std::int32_t invoiceWithIssue(double a = 6, double b = 3)
    {
        dokSettings.autoDokument = 3;
        newDocument("V", ids::client);
        addLine(ids::goodsA, a, 0.50);
        if (b > 0) addLine(ids::goodsB, b, 0.20);
        EXPECT_EQ(zap4Save(formOf(payTransfer), true), 0);
        return OpenDok.recNo;
    }
};

// Every kind with a partner, over the AutoDokument bits, the switches that forbid a
// partner and the states: the partner's state field, number, totals, receivable, cash
// document and connection, and the stock of goods A, after one save.
TEST_F(ConnSaveTest, PartnerTable)
{
    struct Case {
        const char* kind;
        std::int32_t bits;
        const char* asked; // the sales kind a goods issue asks for
        const char* rozl; // a receipt's settlement and parameters
        int sw; // 0 archival, 3 noStockControl, 4 toReceipt, -1 none
        bool approve;
        std::int32_t payment;
        const char* numer2;
        const char* partner; // "" none
        char state; // of the partner
        const char* naltyp; // of the partner
        const char* cashKind; // RDOK of the document's cash record, "" none
        double physical, available; // change of goods A in the main warehouse
    } cases[] = {
        {"V", 3, "", "", -1, false, payTransfer, "", "", 0, "", "", 0, -4},
        {"V", 3, "", "", -1, true, payTransfer, "", "W", 'Z', "", "", -4, -4},
        {"V", 3, "", "", -1, true, payCash, "", "W", 'Z', "", "V", -4, -4},
        {"V", 1, "", "", -1, true, payTransfer, "", "W", 'S', "", "", 0, -4},
        {"V", 2, "", "", -1, true, payTransfer, "", "", 0, "", "", 0, -4},
        {"V", 0, "", "", -1, true, payTransfer, "", "", 0, "", "", 0, -4},
        {"V", 3, "", "", 0, true, payTransfer, "", "", 0, "", "", 0, -4},
        {"V", 3, "", "", 3, true, payTransfer, "", "", 0, "", "", 0, 0},
        {"V", 3, "", "", 4, true, payTransfer, "", "", 0, "", "", 0, 0},
        {"R", 12, "", "", -1, true, payTransfer, "", "W", 'Z', "", "", -4, -4},
        {"R", 3, "", "", -1, true, payTransfer, "", "", 0, "", "", 0, -4},
        {"G", 0, "", "", -1, true, payCash, "", "W", 'Z', "", "G", -4, -4},
        {"D", 4095, "", "", -1, true, payTransfer, "FS/1", "", 0, "", "", 0, 0},
        {"W", 192, "", "", -1, true, payTransfer, "", "V", 'Z', "N_+", "", -4, -4},
        {"W", 192, "", "", -1, true, payCash, "", "V", 'Z', "NG+", "V", -4, -4},
        {"W", 192, "R", "", -1, true, payTransfer, "", "R", 'Z', "N_+", "", -4, -4},
        {"W", 64, "", "", -1, true, payTransfer, "", "V", 'S', "", "", -4, -4},
        {"W", 0, "", "", -1, true, payTransfer, "", "", 0, "", "", -4, -4},
        {"P", 0, "", "G0", -1, true, payTransfer, "FS/7", "D", 'Z', "N_-", "", 4, 4},
        {"P", 0, "", "G0", -1, true, payTransfer, "", "D", 'S', "", "", 4, 4},
        {"P", 4095, "", "F0", -1, true, payTransfer, "FS/8", "", 0, "", "", 4, 4},
        {"O", 0, "", "", -1, true, payTransfer, "", "Y", 'Z', "", "", -4, -4},
        {"O", 0, "", "", -1, false, payTransfer, "", "", 0, "", "", 0, -4},
    };
    for (const Case& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        SCOPED_TRACE(QStringLiteral("%1 bits %2 asked '%3' rozl '%4' sw %5 approve %6 pay %7")
                         .arg(kind)
                         .arg(c.bits)
                         .arg(QString::fromLatin1(c.asked))
                         .arg(QString::fromLatin1(c.rozl))
                         .arg(c.sw)
                         .arg(c.approve)
                         .arg(c.payment)
                         .toStdString());
        ib7seam::clearBoxes();
        dokSettings.autoDokument = c.bits;
        const bool transfer = kind == QLatin1String("O");
        const bool purchase = kind == QLatin1String("D") || kind == QLatin1String("P");
        newDocument(kind, transfer ? ids::magShop : (purchase ? ids::supplier : ids::client));
        OpenDokRecord& d = OpenDok;
        if (*c.asked) d.srcKind = QString::fromLatin1(c.asked);
        if (*c.rozl) d.rozlCode = QString::fromLatin1(c.rozl);
        d.NUMER2 = QString::fromLatin1(c.numer2);
        // The receipt names no supplier's date: its purchase document takes the receipt's.
        if (*c.numer2 && kind != QLatin1String("P")) d.DATA2 = QStringLiteral("20240314");
        std::int16_t* sw[] = {&d.archival, nullptr, nullptr, &d.noStockControl, &d.toReceipt};
        if (c.sw >= 0) *sw[c.sw] = -1;
        if (d.archival) d.NUMER = QStringLiteral("ARCH/1");
        addLine(ids::goodsA, 4, 0.50);
        const Stock main0 = stockOf(ids::goodsA, ids::magMain), shop0 = stockOf(ids::goodsA, ids::magShop);
        const DokFormValues form = formOf(c.payment);
        ASSERT_EQ(zap4Save(form, c.approve), 0);
        const std::int32_t own = d.recNo, idf = d.IDF;
        const Stock main1 = stockOf(ids::goodsA, ids::magMain);
        EXPECT_EQ(main1.physical - main0.physical, amountOf(c.physical));
        EXPECT_EQ(main1.available - main0.available, amountOf(c.available));
        EXPECT_FALSE(tr4InJournal());
        EXPECT_EQ(b4_Counter(B4_DOK), 0);

        const QString partner = QString::fromLatin1(c.partner);
        const std::vector<std::int32_t> others = docsOf(transfer ? idf - 1 : idf, own);
        if (partner.isEmpty()) {
            EXPECT_TRUE(others.empty());
            EXPECT_EQ(flags(own).word, 0);
            continue;
        }
        ASSERT_EQ(others.size(), 1u);
        const std::int32_t rec = others[0];
        EXPECT_EQ(field(rec, "RDOK"), partner);
        const QString state(QLatin1Char(c.state));
        // The partner's state field: its state, this document's kind and state.
        EXPECT_EQ(field(rec, "TYP").left(3), state + kind + QStringLiteral("Z"));
        EXPECT_EQ(field(own, "TYP").left(3), QStringLiteral("Z") + partner + state);
        EXPECT_EQ(flags(own).word, 1);
        EXPECT_EQ(flags(rec).word, 1);
        EXPECT_EQ(field(rec, "CHECK"), QStringLiteral("X001"));
        EXPECT_EQ(field(rec, "NALTYP"), QString::fromLatin1(c.naltyp));
        if (c.state == 'Z') {
            EXPECT_FALSE(field(rec, "NUMER").isEmpty());
            EXPECT_NE(field(rec, "NUMER"), field(own, "NUMER"));
            EXPECT_NE(field(rec, "DATA"), QStringLiteral("20991230"));
            EXPECT_FALSE(field(rec, "DATA").isEmpty()); // an approved document has its date
            if (partner != QLatin1String("D")) { EXPECT_EQ(field(own, "NUMER2"), field(rec, "NUMER")); }
        } else {
            EXPECT_TRUE(field(rec, "NUMER").isEmpty());
            EXPECT_EQ(field(rec, "DATA"), QStringLiteral("20991230"));
        }
        if (partner == QLatin1String("D")) {
            EXPECT_EQ(field(rec, "NUMER2"), d.NUMER2);
            EXPECT_EQ(field(rec, "KONTO").toInt(), dokSettings.kontoZak);
            if (c.state == 'S') { EXPECT_TRUE(shown(trtext::connNoNumber)); }
        } else {
            EXPECT_EQ(field(rec, "NUMER2"), field(own, "NUMER"));
        }
        EXPECT_EQ(field(rec, "ILEPOZ").toInt(), 1);
        // Totals: a transfer in carries none; an issue or receipt its lines' own, the
        // others this document's gross.
        const Money linesGross = vat4Calc(4, 2, amountOf(2.00));
        EXPECT_EQ(money(rec, "SBRUTTO"),
                  transfer ? Money() : (partner == QLatin1String("W") ? linesGross : form.SBRUTTO));
        const std::vector<std::int32_t> cash = recordsOf(hKasa, idf);
        if (*c.cashKind) {
            ASSERT_EQ(cash.size(), 1u);
            EXPECT_EQ(field(cash[0], "RDOK", hKasa), QString::fromLatin1(c.cashKind));
            EXPECT_EQ(money(cash[0], "KWOTA", hKasa), form.SBRUTTO);
            // The paid amount stands on the document that carries the money.
            const std::int32_t payer = QString::fromLatin1(c.cashKind) == kind ? own : rec;
            EXPECT_EQ(money(payer, "SPLATA"), form.SBRUTTO);
            EXPECT_EQ(money(payer == own ? rec : own, "SPLATA"), Money());
            // Its text names the document it is for, by that document's number.
            EXPECT_EQ(field(cash[0], "OPIS", hKasa),
                      trtext::kasaFor + df4kindText(QString::fromLatin1(c.cashKind), 1) + QStringLiteral(": ")
                          + field(payer, "NUMER"));
        } else {
            EXPECT_TRUE(cash.empty());
        }
        if (transfer) {
            // The transfer in: the id below, each pointing at the other, its lines in the shop.
            EXPECT_EQ(field(rec, "IDF2").toInt(), idf);
            EXPECT_EQ(field(own, "IDF2").toInt(), idf - 1);
            EXPECT_EQ(field(rec, "IDM").toInt(), ids::magShop);
            EXPECT_NE(flags(rec).sw[6], 0); // locked
            EXPECT_EQ(recordsOf(hTowDok, idf - 1).size(), 1u);
            EXPECT_EQ(stockOf(ids::goodsA, ids::magShop).physical - shop0.physical, amountOf(4));
        } else {
            // One pair, one set of lines.
            EXPECT_EQ(recordsOf(hTowDok, idf).size(), 1u);
            EXPECT_EQ(field(rec, "IDM").toInt(), d.IDM);
        }
    }
}

TEST_F(ConnSaveTest, AnUnapprovedInvoiceMakesNoIssueUntilItIsApproved)
{
    dokSettings.autoDokument = 3;
    newDocument("V", ids::client);
    addLine(ids::goodsA, 5, 0.50);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    EXPECT_TRUE(docsOf(OpenDok.IDF, OpenDok.recNo).empty());
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::vector<std::int32_t> w = docsOf(OpenDok.IDF, OpenDok.recNo);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(field(w[0], "TYP").left(3), QStringLiteral("ZVZ"));
    EXPECT_EQ(field(w[0], "NUMER"), OpenDok.NUMER2);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(5));
    // Saved again: the issue follows the lines' new total, the stock the new quantity.
    dokLines[1].qty = amountOf(8);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(field(w[0], "CHECK"), QStringLiteral("X002"));
    EXPECT_EQ(money(w[0], "SBRUTTO"), vat4Calc(4, 2, amountOf(4.00))); // the lines' own total
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(8));
    EXPECT_EQ(docsOf(OpenDok.IDF, OpenDok.recNo).size(), 1u);
}

TEST_F(ConnSaveTest, AnIssueApprovedLaterApprovesItsStockOnce)
{
    dokSettings.autoDokument = 1;
    newDocument("V", ids::client);
    addLine(ids::goodsA, 5, 0.50);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t v = OpenDok.recNo;
    const std::vector<std::int32_t> w = docsOf(OpenDok.IDF, v);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical);
    // The issue opened and approved on its own: the invoice learns its state.
    ASSERT_EQ(dok__Load(w[0]), 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(5));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).available, a0.available - amountOf(5));
    EXPECT_EQ(field(v, "TYP").left(3), QStringLiteral("ZWZ"));
    EXPECT_EQ(field(w[0], "TYP").left(3), QStringLiteral("ZVZ"));
    EXPECT_TRUE(field(v, "NALTYP").startsWith(QLatin1String("N")));
    // The invoice saved again changes no stock.
    ASSERT_EQ(dok__Load(v), 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(5));
}

// An invoice of gross prices whose net price rounds (the rounding stored in the line's
// flags) and with a service: its goods issue totals the goods lines only, and an
// unchanged save of the loaded invoice leaves the issue's totals as they were.
TEST_F(ConnSaveTest, AnInvoiceSavedAgainUnchangedLeavesItsIssuesTotals)
{
    dokSettings.autoDokument = 3;
    newDocument("V", ids::client);
    OpenDok.vatFromGross = -1;
    // The first gross price whose net price is not that price again in gross.
    Money price;
    for (std::int64_t cents = 1; cents < 1000 && price.isZero(); ++cents) {
        const Money p = Money::fromUnits(cents * Money::Scale / 100);
        if (vat4Calc(4, 2, vat4Calc(3, 2, p)) != p) price = p;
    }
    ASSERT_FALSE(price.isZero());
    addLine(ids::goodsA, 3, price.toDouble());
    addLine(ids::goodsService, 1, 1.00).bits |= 1; // a service, as its card's group makes it
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t v = OpenDok.recNo;
    const std::vector<std::int32_t> w = docsOf(OpenDok.IDF, v);
    ASSERT_EQ(w.size(), 1u);
    const std::vector<std::int32_t> lines = recordsOf(hTowDok, OpenDok.IDF);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(field(lines[0], "FLAGS", hTowDok), QStringLiteral("0")); // the stored rounding
    const Money gross = money(w[0], "SBRUTTO"), net = money(w[0], "SNETTO");
    EXPECT_EQ(gross, price * 3);
    EXPECT_EQ(field(w[0], "ILEPOZ").toInt(), 1);
    ASSERT_EQ(dok__Load(v), 0);
    ASSERT_NE(OpenDok.vatFromGross, 0);
    EXPECT_EQ(dokLines[1].price, price);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(money(w[0], "SBRUTTO"), gross);
    EXPECT_EQ(money(w[0], "SNETTO"), net);
    EXPECT_EQ(field(w[0], "ILEPOZ").toInt(), 1);
}

TEST_F(ConnSaveTest, ALoweringCorrectionReturnsGoodsAndAPriceCorrectionDoesNot)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    const std::int32_t idf = OpenDok.IDF;
    const std::int32_t w = docsOf(idf, v).at(0);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain), b0 = stockOf(ids::goodsB, ids::magMain);
    const std::int32_t docs = z4recCount(hDokument);

    // Prices only: no return.
    newCorrection(v, {});
    dokLines[1].price = amountOf(0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(z4recCount(hDokument), docs + 1);
    EXPECT_EQ(OpenDok.korMark, QStringLiteral("A"));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_NE(flags(v).sw[6], 0); // the invoice is locked and corrected
    EXPECT_NE(flags(v).sw[7], 0);

    // Goods A lowered from 6 to 4: a return "X001" of 2 with its lot reference.
    newCorrection(v, {4, -1});
    EXPECT_EQ(OpenDok.korMark, QStringLiteral("B"));
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t correction = OpenDok.recNo;
    ASSERT_EQ(z4recCount(hDokument), docs + 3);
    const std::int32_t ret = docs + 3;
    EXPECT_EQ(field(ret, "RDOK"), QStringLiteral("Z"));
    EXPECT_EQ(field(ret, "TYP").left(4), QStringLiteral("ZAZ-"));
    EXPECT_EQ(field(ret, "CHECK"), QStringLiteral("X001"));
    EXPECT_EQ(field(ret, "IDF2").toInt(), idf);
    EXPECT_EQ(field(ret, "NUMER2"), field(w, "NUMER"));
    EXPECT_FALSE(field(ret, "NUMER").isEmpty());
    EXPECT_EQ(field(ret, "DATA"), field(correction, "DATA"));
    EXPECT_EQ(field(ret, "ILEPOZ").toInt(), 1);
    EXPECT_EQ(flags(ret).word, 1);
    EXPECT_NE(flags(ret).sw[6], 0);
    const QString memo = (z4go(hDokument, ret), z4readText(hDokument, z4fieldNumber(hDokument, "OPIS")));
    EXPECT_EQ(memo, trtext::returnMemo + field(correction, "NUMER"));
    const std::vector<std::int32_t> lines = recordsOf(hTowDok, field(ret, "IDF").toInt());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], "PM", hTowDok), QStringLiteral("+H"));
    EXPECT_EQ(money(lines[0], "ILOSC", hTowDok), amountOf(2));
    EXPECT_EQ(field(lines[0], "IDT", hTowDok).toInt(), ids::goodsA);
    EXPECT_EQ(field(lines[0], "EXSTR", hTowDok).left(7), ut7packNum(idf, 4) + ut7packNum(1, 3));
    // The stock came back at once; the issue, the invoice and the correction are closed.
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(2));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).available, a0.available + amountOf(2));
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain), b0);
    EXPECT_NE(flags(w).sw[6], 0);
    EXPECT_NE(flags(correction).sw[6], 0);
    ASSERT_EQ(dok__Load(v), 0);
    fw7install({fw7LinkedDocuments});
    EXPECT_TRUE(dok__ConnLockCheck(false)); // the invoice's issue is closed

    // Saved again, the approved correction returns nothing more.
    ASSERT_EQ(dok__Load(correction), 0);
    const std::int32_t before = z4recCount(hDokument);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(z4recCount(hDokument), before);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(2));
}

// With the stock history and the lots linked into the save as a program links them: the
// issue takes goods A from a receipt's lot at its price, and the return of a correction
// puts the quantity back into the history and the lot at that price.
TEST_F(ConnSaveTest, AReturnGivesItsGoodsBackToTheHistoryAndTheLot)
{
    fl4closeAll();
    ASSERT_NE(openInPasses([] { return sys4Open(0); }), 0);
    fl4closeAll();
    // The tables closed on the way: the counters and the sections open again.
    u4resetAll();
    c4resetForTests();
    b4_resetForTests();
    sys4resetForTests();
    ASSERT_TRUE(openTables());
    ASSERT_NE(sys4Open(0), 0);
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0);
    linkCounters();
    tm4resetForTests();
    roz4resetForTests();
    his4resetForTests();
    ib7seam::answer(IB7_YES); // FIFO
    ib7seam::answer(IB7_YES); // confirmed
    his4LoadFifoLifo();
    ASSERT_TRUE(his4IsFifo());
    roz4LoadOrder();
    ib7seam::clearBoxes();

    const Money start = stockOf(ids::goodsA, ids::magMain).physical;
    newDocument("P", ids::supplier);
    addLine(ids::goodsA, 10, 0.40).price2 = amountOf(0.61);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t lot = dokLines[1].lotRec;
    ASSERT_GT(lot, 0);
    const std::int32_t v = invoiceWithIssue(6, 0);
    const std::int32_t issueLine = dokLines[1].lineRec;
    EXPECT_EQ(money(issueLine, "EXVAL", hTowDok), amountOf(0.40)); // valued from the receipt
    EXPECT_EQ(money(lot, "ILESPRZ", hTowPz), amountOf(6));

    newCorrection(v, {4, -1});
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t ret = z4recCount(hDokument);
    const std::vector<std::int32_t> lines = recordsOf(hTowDok, field(ret, "IDF").toInt());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(money(lines[0], "CENA", hTowDok), amountOf(0.40));
    EXPECT_EQ(money(ret, "SNETTO"), amountOf(0.80));
    EXPECT_EQ(money(lot, "ILESPRZ", hTowPz), amountOf(4));
    // The history holds the receipt, the issue and the return: 10 - 6 + 2.
    EXPECT_EQ(his4StateAtDate(QString(), ids::magMain, ids::goodsA, QStringLiteral("20240331")), amountOf(6));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, start + amountOf(6));
}

TEST_F(ConnSaveTest, ACorrectionOfACorrectionReturnsAgainstTheFirstIssue)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    const std::int32_t idf = OpenDok.IDF;
    newCorrection(v, {5, -1});
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t first = OpenDok.recNo;
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    // The second corrects the first: its source lines are the first's.
    newCorrection(first, {3, -1});
    ASSERT_EQ(OpenDok.srcKind, QStringLiteral("A"));
    dokSrcLines[1].qty = amountOf(5);
    const std::int32_t docs = z4recCount(hDokument);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    ASSERT_EQ(z4recCount(hDokument), docs + 2);
    EXPECT_EQ(field(docs + 2, "RDOK"), QStringLiteral("Z"));
    EXPECT_EQ(field(docs + 2, "IDF2").toInt(), idf); // the invoice's goods issue
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(2));
    EXPECT_NE(flags(first).sw[7], 0); // the first correction is corrected now
}

TEST_F(ConnSaveTest, ALoweringCorrectionWithoutAnApprovedIssueFailsWholly)
{
    dokSettings.autoDokument = 0; // the invoice has no goods issue
    newDocument("V", ids::client);
    addLine(ids::goodsA, 6, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t v = OpenDok.recNo;
    const QString invoice = (z4go(hDokument, v), z4readRecord(hDokument));
    const std::int32_t docs = z4recCount(hDokument), lines = z4recCount(hTowDok);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    newCorrection(v, {2});
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), -1);
    EXPECT_TRUE(shown(trtext::returnNoWz));
    EXPECT_TRUE(shown(trtext::saveFailed));
    // Nothing of it stands: the correction's record and lines blank and deleted, the
    // invoice unmarked, the stock as it was.
    z4go(hDokument, v);
    EXPECT_EQ(z4readRecord(hDokument), invoice);
    for (std::int32_t r = docs + 1; r <= z4recCount(hDokument); ++r)
        EXPECT_NE((z4go(hDokument, r), z4deleted(hDokument)), 0);
    for (std::int32_t r = lines + 1; r <= z4recCount(hTowDok); ++r)
        EXPECT_NE((z4go(hTowDok, r), z4deleted(hTowDok)), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(OpenDok.recNo, 0);
}

TEST_F(ConnSaveTest, ACorrectedInvoiceHeldElsewhereFailsTheCorrectionAndItsReturn)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    const std::int32_t w = docsOf(OpenDok.IDF, v).at(0);
    const QString invoice = (z4go(hDokument, v), z4readRecord(hDokument));
    const QString issue = (z4go(hDokument, w), z4readRecord(hDokument));
    const std::int32_t docs = z4recCount(hDokument), lines = z4recCount(hTowDok);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    testsupport::PeerProcess other;
    startPeer(other);
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(other.ask(QStringLiteral("lock DOKUMENT %1").arg(v)), QStringLiteral("locked 0"));
    cb::code4lockDelay(dbEngine, 1); // refused attempts cost no real time
    newCorrection(v, {2, -1});
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), -1);
    EXPECT_TRUE(shown(trtext::saveFailed));
    // The return made before the invoice's mark is gone with the correction.
    z4go(hDokument, v);
    EXPECT_EQ(z4readRecord(hDokument), invoice);
    z4go(hDokument, w);
    EXPECT_EQ(z4readRecord(hDokument), issue);
    ASSERT_EQ(z4recCount(hDokument), docs + 2); // the correction and its return, undone
    for (std::int32_t r = docs + 1; r <= z4recCount(hDokument); ++r)
        EXPECT_NE((z4go(hDokument, r), z4deleted(hDokument)), 0) << r;
    for (std::int32_t r = lines + 1; r <= z4recCount(hTowDok); ++r)
        EXPECT_NE((z4go(hTowDok, r), z4deleted(hTowDok)), 0) << r;
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    ASSERT_EQ(other.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    // Once free it saves with its return.
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(4));
}

// A return line that cannot be written (the lines table can grow no further, as on a full
// disk: the file size limit of the process at the table's size) says that the save is
// undone, and it is: the correction, its return and the stock as before.
TEST_F(ConnSaveTest, AReturnLineThatCannotBeWrittenUndoesTheWholeSave)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    // A lines table larger than anything else the save makes grow before its return line.
    for (int i = 0; i < 1500; ++i) append(hTowDok, {{"IDLAN", "X"}, {"IDT", 9}, {"ILOSC", 1.0}});
    z4flush(0);
    const std::int32_t docs = z4recCount(hDokument), lines = z4recCount(hTowDok);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    const qint64 size = QFileInfo(dir.path() + "/DANE/TOW_DOK.DBF").size();
    newCorrection(v, {2, -1});
    ib7seam::clearBoxes();
    ib7seam::setDefault(IB7_YES); // the engine's disk-full box and its report answered to go on
    ::signal(SIGXFSZ, SIG_IGN);
    static rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(size);
    // The table grows again once the return line has failed, before the roll-back.
    ib7seam::onShown([](InfoBoxFrm& box) {
        const QString t = box.iTitle1->caption();
        if (t == trtext::returnLineStart || t == trtext::returnLineWrite) ::setrlimit(RLIMIT_FSIZE, &saved);
    });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int16_t result = zap4Save(formOf(payTransfer), true);
    ib7seam::onShown(nullptr);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, -1);
    const auto returnLineBox = std::find_if(ib7seam::boxes().begin(), ib7seam::boxes().end(), [](const auto& b) {
        return b.title == trtext::returnLineStart || b.title == trtext::returnLineWrite;
    });
    ASSERT_NE(returnLineBox, ib7seam::boxes().end());
    EXPECT_TRUE(returnLineBox->title.contains(QStringLiteral("wycofany w całości")));
    EXPECT_TRUE(shown(trtext::saveFailed));
    for (std::int32_t r = docs + 1; r <= z4recCount(hDokument); ++r)
        EXPECT_NE((z4go(hDokument, r), z4deleted(hDokument)), 0) << r;
    for (std::int32_t r = lines + 1; r <= z4recCount(hTowDok); ++r)
        EXPECT_NE((z4go(hTowDok, r), z4deleted(hTowDok)), 0) << r;
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_FALSE(tr4InJournal());
}

TEST_F(ConnSaveTest, DeletingAConnectedInvoiceLeavesItsIssueDisconnected)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    const std::int32_t w = docsOf(OpenDok.IDF, v).at(0);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Delete(), 0);
    EXPECT_NE((z4go(hDokument, v), z4deleted(hDokument)), 0);
    EXPECT_EQ(field(w, "TYP").left(3), QStringLiteral("Z--"));
    EXPECT_EQ(flags(w).word, 0);
    EXPECT_EQ(recordsOf(hTowDok, field(w, "IDF").toInt()).size(), 2u); // the issue keeps its lines
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
}

// Deleting an unapproved correction (of the invoice, or of its first correction) leaves
// the corrected document as it was linked: the invoice keeps its goods issue, and a later
// lowering correction still finds the issue and returns its goods.
TEST_F(ConnSaveTest, DeletingACorrectionKeepsTheCorrectedDocumentsLinks)
{
    const std::int32_t v = invoiceWithIssue(6, 3);
    const std::int32_t idf = OpenDok.IDF;
    newCorrection(v, {});
    dokLines[1].price = amountOf(0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t first = OpenDok.recNo;
    const auto record = [](std::int32_t rec) { return (z4go(hDokument, rec), z4readRecord(hDokument)); };
    for (const std::int32_t corrected : {v, first}) {
        SCOPED_TRACE(corrected);
        newCorrection(corrected, {});
        dokLines[1].price = amountOf(0.35);
        ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
        const QString invoiceRecord = record(v), firstRecord = record(first);
        ASSERT_EQ(zap4Delete(), 0);
        EXPECT_EQ(record(v), invoiceRecord);
        EXPECT_EQ(record(first), firstRecord);
    }
    EXPECT_EQ(field(v, "TYP").left(3), QStringLiteral("ZWZ"));
    // Goods A lowered from 6 to 4: the issue is found and 2 come back.
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    newCorrection(v, {4, -1});
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0) << ib7seam::boxes().size();
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(2));
    EXPECT_EQ(docsOf(idf, v).size(), 1u); // the issue, still connected
}

TEST_F(ConnSaveTest, AnEffectMovedBackToNoneIsReported)
{
    EXPECT_FALSE(dok__EffectTakenBack(QStringLiteral("-#"), QStringLiteral("--")));
    EXPECT_FALSE(dok__EffectTakenBack(QStringLiteral("##"), QStringLiteral("++")));
    EXPECT_FALSE(shown(trtext::effectTakenBack));
    EXPECT_TRUE(dok__EffectTakenBack(QStringLiteral("--"), QStringLiteral("-#")));
    EXPECT_TRUE(shown(trtext::effectTakenBack + QStringLiteral("-- -> -#")));
    // Through a save: an approved issue saved as unapproved again.
    dokSettings.autoDokument = 0;
    newDocument("W", ids::client);
    addLine(ids::goodsA, 2, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    ib7seam::clearBoxes();
    OpenDok.dokState = QStringLiteral("S");
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    EXPECT_TRUE(shown(trtext::effectTakenBack + QStringLiteral("-- -> -#")));
}

// Two workstations approving invoices with their goods issues at once: every document
// gets an id and a number of its own, each invoice's issue shares its id.
TEST_F(ConnSaveTest, TwoStationsApprovingInvoicesWithIssuesGetDistinctNumbersAndIds)
{
    testsupport::PeerProcess one, two;
    startSavePeers(one, two, QStringLiteral("Demo"));
    if (HasFatalFailure()) return;
    for (auto* p : {&one, &two}) ASSERT_EQ(p->ask(QStringLiteral("auto 3")), QStringLiteral("auto 3"));
    one.send(QStringLiteral("invoices 15"));
    two.send(QStringLiteral("invoices 15"));
    EXPECT_EQ(one.readLine(240000).value_or(QString()), QStringLiteral("invoices 0"));
    EXPECT_EQ(two.readLine(240000).value_or(QString()), QStringLiteral("invoices 0"));
    one.finish();
    two.finish();

    ASSERT_TRUE(openTables());
    std::set<QString> numbers;
    std::set<std::int32_t> invoiceIds, issueIds;
    int invoices = 0, issues = 0;
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4deleted(hDokument) != 0) continue;
        const QString kind = field(r, "RDOK");
        const std::int32_t id = field(r, "IDF").toInt();
        EXPECT_TRUE(numbers.insert(kind + field(r, "NUMER")).second) << r;
        EXPECT_EQ(field(r, "TYP").left(1), QStringLiteral("Z")) << r;
        if (kind == QLatin1String("V")) {
            ++invoices;
            EXPECT_TRUE(invoiceIds.insert(id).second) << r;
        } else if (kind == QLatin1String("W")) {
            ++issues;
            EXPECT_TRUE(issueIds.insert(id).second) << r;
        }
    }
    EXPECT_EQ(invoices, 30);
    EXPECT_EQ(issues, 30);
    EXPECT_EQ(invoiceIds, issueIds);
}

// A stored line replaced through the cells that replace it: its goods number (goods to
// goods, goods to a service, a service to goods) on an invoice whose goods issue is
// approved, and its source position on an approved price correction. The save gives the
// old goods' stock and lot back and takes the new goods' over the line's own record, which
// stays the one live line.
TEST_F(ConnSaveTest, AStoredLineReplacedThroughItsCellsMovesStockAndLots)
{
    newDocument("P", ids::supplier);
    OpenDok.rozlCode = QStringLiteral("G0");
    addLine(ids::goodsA, 30, 0.40);
    addLine(ids::goodsB, 30, 0.15);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::map<std::int32_t, std::int32_t> lots
        = {{ids::goodsA, dokLines[1].lotRec}, {ids::goodsB, dokLines[2].lotRec}};
    const auto sold = [&](std::int32_t goods) {
        return lots.count(goods) != 0 ? money(lots.at(goods), "ILESPRZ", hTowPz) : Money();
    };
    TowEdHooks hooks;
    hooks.currentRow = [] { return 1; };
    tow__setEdHooks(hooks);
    const auto type = [](int field, const char* text) {
        OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
        evntS[1] = QStringLiteral("?");
        return tow__FieldChange(field, QString::fromUtf8(text));
    };
    struct Case {
        const char* road;
        std::int32_t from;
        const char* fromNumber; // "": the correction of an invoice of A and B, its line of A kept
        int field;
        const char* typed;
        std::int32_t to;
        double taken; // the new goods' stock and lot less this
    };
    const Case cases[] = {
        {"goods number, goods to goods", ids::goodsA, "A-100", 32, "B-200", ids::goodsB, 5},
        {"goods number, goods to a service", ids::goodsA, "A-100", 32, "U-001", ids::goodsService, 0},
        {"goods number, a service to goods", ids::goodsService, "U-001", 32, "A-100", ids::goodsA, 5},
        {"source position", ids::goodsA, "", 31, "2", ids::goodsB, 0},
    };
    dokSettings.autoDokument = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        const bool correction = *c.fromNumber == 0;
        std::int32_t invoice = 0;
        if (correction) { invoice = invoiceWithIssue(6, 3); }
        const Stock from0 = stockOf(c.from, ids::magMain), to0 = stockOf(c.to, ids::magMain);
        const Money fromSold0 = sold(c.from), toSold0 = sold(c.to);
        if (correction) {
            newCorrection(invoice, {});
            tow__RemoveRow(2);
            dokLines[1].price = amountOf(0.45);
        } else {
            newDocument("V", ids::client);
            ASSERT_EQ(type(32, c.fromNumber), QStringLiteral("2"));
            ASSERT_EQ(type(35, "5"), QStringLiteral("2"));
        }
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        const std::int32_t rec = OpenDok.recNo, idf = OpenDok.IDF;
        ASSERT_EQ(dok__Load(rec), 0);
        ASSERT_EQ(dokLines.count, 1);
        const std::int32_t lineRec = dokLines[1].lineRec;
        ASSERT_EQ(type(c.field, c.typed), QStringLiteral("2"));
        ASSERT_EQ(dokLines[1].IDT, c.to);
        if (!correction) ASSERT_EQ(type(35, "5"), QStringLiteral("2"));
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        // The old goods as before the document, the new ones less what the line takes.
        EXPECT_EQ(stockOf(c.from, ids::magMain), from0);
        EXPECT_EQ(sold(c.from).toText(), fromSold0.toText());
        if (c.to != ids::goodsService) {
            EXPECT_EQ(stockOf(c.to, ids::magMain).physical, to0.physical - amountOf(c.taken));
            EXPECT_EQ(stockOf(c.to, ids::magMain).available, to0.available - amountOf(c.taken));
            EXPECT_EQ(sold(c.to).toText(), (toSold0 + amountOf(c.taken)).toText());
        }
        EXPECT_EQ(recordsOf(hTowDok, idf), std::vector<std::int32_t>{lineRec});
    }
}

} // namespace
