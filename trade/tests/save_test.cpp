// The document save in the test's own process: the header through its phases, the
// receivable type, the cash document, the lines with their stock effect and lots, the
// delete, and the failures that roll the save back.
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"

#include "data/CB_C4DLL.h"
#include "data/CB_LOCKS.h"
#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_UTILS.h"
#include "views/g4editor.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

#include <set>

using namespace tradetest;
using namespace savescene;

namespace {

class SaveTest : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ASSERT_GT(startSaving(), 0);
        seedAll();
        linkCounters();
        dokSettings.paramProgramu = 0;
        dokSettings.autoDokument = 0; // the linked documents' tests make partners
        dokProgram.curMag = ids::magMain;
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        tr4resetForTests();
        TradeFixture::TearDown();
    }

    QString field(dbHndl h, std::int32_t rec, const char* name)
    {
        z4go(h, rec);
        const std::int16_t n = z4fieldNumber(h, QString::fromLatin1(name));
        return dbFldKind(h, n).startsWith(QLatin1Char('D')) ? z4readDate(h, n) : z4readChars(h, n);
    }
    double number(dbHndl h, std::int32_t rec, const char* name)
    {
        z4go(h, rec);
        return z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(name)));
    }
    // The cash records of a document id.
    std::vector<std::int32_t> cashOf(std::int32_t idf)
    {
        std::vector<std::int32_t> recs;
        for (std::int32_t r = 1; r <= z4recCount(hKasa); ++r) {
            z4go(hKasa, r);
            if (z4deleted(hKasa) == 0 && z4readLong(hKasa, z4fieldNumber(hKasa, "IDF")) == idf) recs.push_back(r);
        }
        return recs;
    }
    // The live lines of a document id.
    std::vector<std::int32_t> linesOf(std::int32_t idf)
    {
        std::vector<std::int32_t> recs;
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
            z4go(hTowDok, r);
            if (z4deleted(hTowDok) == 0 && z4readLong(hTowDok, z4fieldNumber(hTowDok, "IDF")) == idf) recs.push_back(r);
        }
        return recs;
    }
    bool shown(const QString& title)
    {
        for (const ib7seam::Box& b : ib7seam::boxes())
            if (b.title.startsWith(title)) return true;
        return false;
    }
};

TEST_F(SaveTest, LockMinutesGrowWithTheLines)
{
    const struct {
        std::int32_t lines;
        bool own;
        std::int16_t minutes;
    } cases[]
        = {{0, false, 1},    {10, false, 1},   {11, false, 4},   {30, false, 4},   {31, false, 6},    {100, false, 6},
           {101, false, 12}, {500, false, 12}, {501, false, 12}, {530, false, 13}, {1000, false, 24}, {3, true, 6}};
    for (const auto& c : cases) EXPECT_EQ(dok__ZapiszMinutes(c.lines, c.own), c.minutes) << c.lines;
}

TEST_F(SaveTest, AnUnapprovedInvoiceHasTheFarDateAndNoNumber)
{
    newDocument("V", ids::client);
    addLine(ids::goodsA, 4, 0.50);
    const Stock before = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    const std::int32_t rec = OpenDok.recNo;
    ASSERT_GT(rec, 0);
    EXPECT_GT(OpenDok.IDF, 0) << counterLink[hDokument].state << " " << counterLink[hDokument].rec << " "
                              << countersHandle << " " << field(hDokument, rec, "IDF").toStdString();
    EXPECT_EQ(field(hDokument, rec, "DATA"), QStringLiteral("20991230"));
    EXPECT_TRUE(field(hDokument, rec, "NUMER").trimmed().isEmpty());
    EXPECT_EQ(field(hDokument, rec, "CHECK"), QStringLiteral("E001"));
    EXPECT_TRUE(cashOf(OpenDok.IDF).empty());
    EXPECT_EQ(linesOf(OpenDok.IDF).size(), 1u);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(b4_Counter(B4_DOK), 0);

    // An unchanged save changes nothing of the stock.
    const Stock saved = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), saved);
    EXPECT_EQ(field(hDokument, rec, "CHECK"), QStringLiteral("E002"));

    // A mark that another workstation set on the stored record meanwhile (printed) stays
    // through the next save from memory, which does not know it.
    docFlags marked;
    df4unpackFlags(field(hDokument, rec, "FLAGS"), marked);
    marked.sw[13] = 1;
    ASSERT_EQ(z4go(hDokument, rec), 0);
    z4writeStr(df4packFlags(marked), hDokument, z4fieldNumber(hDokument, "FLAGS"));
    ASSERT_GE(z4flushRec(hDokument), 0);
    ASSERT_EQ(OpenDok.printed, 0);

    // Approving it writes its real date and a number.
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    docFlags kept;
    df4unpackFlags(field(hDokument, rec, "FLAGS"), kept);
    EXPECT_NE(kept.sw[13], 0) << field(hDokument, rec, "FLAGS").toStdString();
    EXPECT_EQ(field(hDokument, rec, "DATA"), QStringLiteral("20240315"));
    EXPECT_FALSE(field(hDokument, rec, "NUMER").trimmed().isEmpty());
    EXPECT_EQ(field(hDokument, rec, "TYP").left(1), QStringLiteral("Z"));
    EXPECT_EQ(field(hDokument, rec, "NALTYP").trimmed(), QStringLiteral("N_+"));
    EXPECT_TRUE(cashOf(OpenDok.IDF).empty());
    (void)before;
}

// A sum the save works out too wide for its field (the net of 999 x 999 999,99 against
// DOKUMENT.SNETTO N 11.2) is refused with a box naming the field, and the save with it:
// nothing of the document is kept and the stock stays as it was.
TEST_F(SaveTest, ASumTooWideForItsFieldRefusesTheWholeSave)
{
    newDocument("P", ids::supplier);
    addLine(ids::goodsA, 999, 999999.99);
    const Stock before = stockOf(ids::goodsA, ids::magMain);
    const std::int32_t documents = z4recCount(hDokument);
    ib7seam::setDefault(IB7_OK);
    EXPECT_NE(zap4Save(formOf(payTransfer), true), 0);
    bool named = false;
    for (const auto& b : ib7seam::boxes())
        named = named || (b.title.contains(QStringLiteral("nie mieści się w polu DOKUMENT.SNETTO")));
    EXPECT_TRUE(named);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), before);
    for (std::int32_t r = documents + 1; r <= z4recCount(hDokument); ++r) {
        ASSERT_EQ(z4go(hDokument, r), 0);
        EXPECT_NE(z4deleted(hDokument), 0) << r; // a record the roll-back left is deleted
    }
    if (OpenDok.IDF > 0) { EXPECT_TRUE(linesOf(OpenDok.IDF).empty()); }
}

TEST_F(SaveTest, TheSaveCounterAfter999Is1)
{
    newDocument("V", ids::client);
    addLine(ids::goodsA, 1, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    z4go(hDokument, OpenDok.recNo);
    z4writeStr(QStringLiteral("E999"), hDokument, z4fieldNumber(hDokument, "CHECK"));
    z4flush(hDokument);
    OpenDok.saveCount = 999; // the document as loaded at that counter
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    EXPECT_EQ(field(hDokument, OpenDok.recNo, "CHECK"), QStringLiteral("E001"));
    EXPECT_EQ(OpenDok.saveCount, 1);
}

TEST_F(SaveTest, ACashSaleWritesItsReceiptAndThePaidAmount)
{
    newDocument("V", ids::client);
    for (int i = 1; i <= 20; ++i) addLine(i % 2 == 1 ? ids::goodsA : ids::goodsB, i, 0.50);
    const DokFormValues form = formOf(payCash);
    ASSERT_EQ(zap4Save(form, true), 0);
    const std::int32_t rec = OpenDok.recNo;
    EXPECT_EQ(field(hDokument, rec, "NALTYP").trimmed(), QStringLiteral("NG+"));
    EXPECT_DOUBLE_EQ(number(hDokument, rec, "SPLATA"), form.SBRUTTO.toDouble());
    EXPECT_EQ(linesOf(OpenDok.IDF).size(), 20u);
    const std::vector<std::int32_t> cash = cashOf(OpenDok.IDF);
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(field(hKasa, cash[0], "TYP"), QStringLiteral("K+N"));
    EXPECT_DOUBLE_EQ(number(hKasa, cash[0], "KWOTA"), form.SBRUTTO.toDouble());
    EXPECT_EQ(number(hKasa, cash[0], "STKAS"), 1.0);
    EXPECT_TRUE(field(hKasa, cash[0], "OPIS").startsWith(QStringLiteral("do ")));
    EXPECT_NE(OpenDok.kasaAuto, 0);
    EXPECT_TRUE(OpenDok.kasaNote.startsWith(trtext::kasaWritten));

    // Changed to a transfer: the receipt is deleted and the note names it.
    const QString number = field(hKasa, cash[0], "NUMER").trimmed();
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    EXPECT_TRUE(cashOf(OpenDok.IDF).empty());
    EXPECT_EQ(OpenDok.kasaNote, trtext::kasaDeleted1 + number + trtext::kasaDeleted2);
    EXPECT_DOUBLE_EQ(this->number(hDokument, rec, "SPLATA"), 0.0);
    EXPECT_EQ(field(hDokument, rec, "NALTYP").trimmed(), QStringLiteral("N_+"));
}

// With the cash note on, the box naming the cash document comes up once the save is
// committed and its sections are ended: a program stopped while a person leaves it up has
// nothing to roll back, and no other station waits on it.
TEST_F(SaveTest, TheCashNoteComesAfterTheCommit)
{
    dokSettings.paramProgramu = 8;
    struct Seen {
        bool shown = false, inJournal = true;
        std::int32_t held = -1;
        QString check;
    };
    static Seen seen;
    seen = Seen{};
    ib7seam::onShown([](InfoBoxFrm& box) {
        if (!box.iTitle1->caption().startsWith(trtext::kasaWritten)) return;
        seen.shown = true;
        seen.inJournal = tr4InJournal();
        seen.held = lockHeldMask;
    });
    newDocument("V", ids::client);
    addLine(ids::goodsA, 2, 0.50);
    const std::int16_t r = zap4Save(formOf(payCash), true);
    ib7seam::onShown(nullptr);
    ASSERT_EQ(r, 0);
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.inJournal);
    EXPECT_EQ(seen.held, 0);
    EXPECT_TRUE(OpenDok.kasaNote.isEmpty());
    EXPECT_EQ(cashOf(OpenDok.IDF).size(), 1u);
}

TEST_F(SaveTest, ACashPurchaseWritesAPayout)
{
    newDocument("D", ids::supplier);
    addLine(ids::goodsA, 10, 0.40);
    const DokFormValues form = formOf(payCash);
    ASSERT_EQ(zap4Save(form, true), 0);
    const std::vector<std::int32_t> cash = cashOf(OpenDok.IDF);
    ASSERT_EQ(cash.size(), 1u);
    EXPECT_EQ(field(hKasa, cash[0], "TYP"), QStringLiteral("K-N"));
    EXPECT_DOUBLE_EQ(number(hKasa, cash[0], "KWOTA"), -form.SBRUTTO.toDouble());
    EXPECT_DOUBLE_EQ(number(hDokument, OpenDok.recNo, "SPLATA"), form.SBRUTTO.toDouble());
    EXPECT_EQ(field(hDokument, OpenDok.recNo, "NALTYP").trimmed(), QStringLiteral("NG-"));
}

TEST_F(SaveTest, AUserWithoutACashDeskSavesWithoutTheCashDocument)
{
    a4User.USERNAME = QStringLiteral("Dem"); // a prefix of the desk's user is not the user
    newDocument("V", ids::client);
    addLine(ids::goodsA, 2, 0.50);
    ASSERT_EQ(zap4Save(formOf(payCash), true), 0);
    EXPECT_TRUE(shown(trtext::kasaNoDesk));
    EXPECT_TRUE(cashOf(OpenDok.IDF).empty());
    EXPECT_EQ(OpenDok.kasaAuto, 0);
    EXPECT_EQ(field(hDokument, OpenDok.recNo, "CHECK").left(1), QStringLiteral("E"));
    EXPECT_EQ(dok__CashDesk(QStringLiteral("demo")), 1);
    EXPECT_EQ(dok__CashDesk(QStringLiteral("Dem")), 0);
}

TEST_F(SaveTest, ApprovingAGoodsIssueLowersPhysicalStockOnce)
{
    newDocument("W", ids::client);
    addLine(ids::goodsA, 7, 0.50);
    const Stock start = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    const Stock saved = stockOf(ids::goodsA, ids::magMain);
    EXPECT_EQ(saved.physical, start.physical);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const Stock approved = stockOf(ids::goodsA, ids::magMain);
    EXPECT_EQ(approved.physical, start.physical - amountOf(7));
    EXPECT_EQ(approved.available, saved.available);
    EXPECT_EQ(approved.available, start.available - amountOf(7));
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), approved);
    const std::vector<std::int32_t> lines = linesOf(OpenDok.IDF);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(hTowDok, lines[0], "PM"), QStringLiteral("-H"));
}

TEST_F(SaveTest, ReplacedGoodsAreTakenBackAndADeletedLineGivesItsStockBack)
{
    newDocument("W", ids::client);
    addLine(ids::goodsA, 5, 0.50);
    addLine(ids::goodsB, 3, 0.20);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain), b0 = stockOf(ids::goodsB, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(5));
    // Line 1 now holds goods B.
    dokLines[1].IDT = ids::goodsB;
    dokLines[1].stockRec = 0;
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain).physical, b0.physical - amountOf(8));
    // Line 2 deleted: its quantity comes back, its record goes.
    const std::int32_t line2 = dokLines[2].lineRec;
    dokLines[2].deleted = 1;
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain).physical, b0.physical - amountOf(5));
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain).available, b0.available - amountOf(5));
    z4go(hTowDok, line2);
    EXPECT_NE(z4deleted(hTowDok), 0);
    EXPECT_EQ(linesOf(OpenDok.IDF).size(), 1u);
}

TEST_F(SaveTest, ATransferOutWritesItsTransferInOnlyOnceApproved)
{
    newDocument("W", ids::client);
    addLine(ids::goodsB, 1, 0.20);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    const std::int32_t issue = OpenDok.recNo;
    const QString issueRecord = (z4go(hDokument, issue), z4readRecord(hDokument));
    newDocument("O", ids::magShop);
    addLine(ids::goodsA, 4, 0.50);
    addLine(ids::goodsB, 2, 0.20);
    ASSERT_EQ(zap4Save(formOf(0), false), 0);
    const std::int32_t idf = OpenDok.IDF;
    ASSERT_GT(idf, 1);
    // The id below it was taken with it and is free for the transfer in.
    std::int32_t other = 0;
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r)
        if (z4readLong(hDokument, (z4go(hDokument, r), 2)) == idf - 1) other = r;
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(linesOf(idf - 1).empty());
    // Loaded again, as another session would.
    ASSERT_EQ(dok__Load(OpenDok.recNo), 0);
    EXPECT_EQ(dokLines.count, 2);
    EXPECT_EQ(OpenDok.IDF, idf);
    // The connected transfer in stands (the linked documents make it).
    OpenDok.IDF2 = idf - 1;
    OpenDok.connMode = 1;
    OpenDok.srcKind = QStringLiteral("Y");
    OpenDok.connState = QStringLiteral("Z");
    const Stock shop0 = stockOf(ids::goodsA, ids::magShop);
    ASSERT_EQ(zap4Save(formOf(0), true), 0);
    const std::vector<std::int32_t> in = linesOf(idf - 1);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(field(hTowDok, in[0], "IDM").toInt(), ids::magShop);
    EXPECT_EQ(field(hTowDok, in[0], "RDOK"), QStringLiteral("Y"));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magShop).physical, shop0.physical + amountOf(4));
    ASSERT_EQ(zap4Save(formOf(0), true), 0);
    EXPECT_EQ(linesOf(idf - 1).size(), 2u);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magShop).physical, shop0.physical + amountOf(4));
    // The document saved before it is untouched.
    z4go(hDokument, issue);
    EXPECT_EQ(z4readRecord(hDokument), issueRecord);
}

TEST_F(SaveTest, AReceiptLineMakesItsLotWithThePackedSecondPrice)
{
    newDocument("P", ids::supplier);
    DokLine& l = addLine(ids::goodsA, 6, 0.40);
    l.price2 = amountOf(12.34);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    ASSERT_GT(dokLines[1].lotRec, 0);
    const std::int32_t lot = dokLines[1].lotRec;
    EXPECT_EQ(field(hTowPz, lot, "CCENA2").left(4), ut7packNum(1234, 4));
    EXPECT_DOUBLE_EQ(number(hTowPz, lot, "ILE"), 6.0);
    EXPECT_EQ(field(hTowPz, lot, "TYP").trimmed(), QStringLiteral("G"));
    EXPECT_EQ(field(hTowPz, lot, "CDATAW"), QStringLiteral("99999"));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(6));
    // A lower quantity lowers the lot.
    dokLines[1].qty = amountOf(4);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot, "ILE"), 4.0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(4));
}

TEST_F(SaveTest, ADeleteGivesTheStockBackAndMarksTheRecord)
{
    newDocument("W", ids::client);
    addLine(ids::goodsA, 9, 0.50);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t rec = OpenDok.recNo;
    const std::int32_t idf = OpenDok.IDF;
    ASSERT_EQ(zap4Delete(), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    z4go(hDokument, rec);
    EXPECT_NE(z4deleted(hDokument), 0);
    EXPECT_EQ(field(hDokument, rec, "NUMER2").trimmed(), trtext::deletedOn + fm4todayText());
    EXPECT_EQ(field(hDokument, rec, "DATA"), QStringLiteral("19000101"));
    EXPECT_TRUE(linesOf(idf).empty());
}

TEST_F(SaveTest, ALotThatCannotBeMadeRollsTheWholeSaveBack)
{
    newDocument("P", ids::supplier);
    addLine(ids::goodsA, 3, 0.40);
    addLine(ids::goodsB, 2, 0.40);
    const std::int32_t docs = z4recCount(hDokument), lines = z4recCount(hTowDok);
    const Stock a0 = stockOf(ids::goodsA, ids::magMain), b0 = stockOf(ids::goodsB, ids::magMain);
    // The lots' table is out of reach once the header is being written.
    const dbHndl lots = hTowPz;
    DokWindowHooks hooks;
    hooks.progress = [](const QString& text) {
        if (text == trtext::saveProgress) hTowPz = 0;
    };
    dok__setHooks(hooks);
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), -1);
    dok__setHooks({});
    hTowPz = lots;
    EXPECT_TRUE(shown(trtext::linesStockFailed1));
    EXPECT_TRUE(shown(trtext::saveFailed));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain), b0);
    // The appended headers (the receipt's and its purchase document's) and lines are
    // blank and deleted.
    ASSERT_GT(z4recCount(hDokument), docs);
    for (std::int32_t r = docs + 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        EXPECT_NE(z4deleted(hDokument), 0) << r;
    }
    for (std::int32_t r = lines + 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        EXPECT_NE(z4deleted(hTowDok), 0) << r;
    }
    EXPECT_EQ(b4_Counter(B4_DOK), 0);
    EXPECT_FALSE(tr4InJournal());
    // The open document stands as before the save and saves once the lots are back.
    EXPECT_EQ(OpenDok.recNo, 0);
    EXPECT_EQ(dokLines[1].lineRec, 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical + amountOf(3));
}

TEST_F(SaveTest, StockOrALotHeldByAnotherStationRefusesTheSave)
{
    // A receipt's lot for the other station to hold.
    newDocument("P", ids::supplier);
    addLine(ids::goodsA, 2, 0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t lot = dokLines[1].lotRec;
    ASSERT_GT(lot, 0);
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    cb::code4lockDelay(dbEngine, 1); // refused attempts cost no real time
    struct Hold {
        QString take, taken, release, released;
    };
    const Hold holds[] = {
        {QStringLiteral("stan-hold"), QStringLiteral("held 0"), QStringLiteral("stan-release"),
         QStringLiteral("released 1")},
        {QStringLiteral("lock TOW_PZ %1").arg(lot), QStringLiteral("locked 0"), QStringLiteral("unlock"),
         QStringLiteral("unlocked")},
    };
    for (const Hold& h : holds) {
        const std::string where = h.take.toStdString();
        ASSERT_EQ(other.ask(h.take), h.taken) << where;
        newDocument("W", ids::client);
        addLine(ids::goodsA, 3, 0.50);
        const std::int32_t docs = z4recCount(hDokument);
        const Stock a0 = stockOf(ids::goodsA, ids::magMain);
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
        EXPECT_EQ(zap4Save(formOf(payTransfer), true), 1) << where;
        EXPECT_TRUE(shown(trtext::saveHoldRefused)) << where;
        EXPECT_EQ(z4recCount(hDokument), docs) << where;
        EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0) << where;
        EXPECT_EQ(b4_Counter(B4_DOK), 0) << where;
        EXPECT_FALSE(tr4InJournal()) << where;
        ASSERT_EQ(other.ask(h.release), h.released) << where;
        EXPECT_EQ(zap4Save(formOf(payTransfer), true), 0) << where;
    }
}

// A cash sale whose cash document cannot be appended (the cash table can grow no further,
// as on a full disk: the file size limit of the process at the table's size) fails at the
// cash document: it is rolled back while it still holds the cash section it took (no other
// station numbers a cash document before it is undone), which ends after.
TEST_F(SaveTest, AFailedCashAppendRollsTheSaveBackUnderItsCashSection)
{
    static std::vector<std::int32_t> undoneUnder;
    undoneUnder.clear();
    registerProgram(
        [](int16& code, int16&, int16&, int16& r) {
            r = 0;
            if (code == EVNT_JOURNAL_UNDO) undoneUnder.push_back((lockHeldMask & B4_KASA) ? b4_Counter(B4_KASA) : 0);
        },
        [] {});
    // A cash table larger than anything else the save makes grow before it.
    for (int i = 0; i < 120; ++i)
        append(hKasa,
               {{"IDLAN", "B"}, {"NUMER", QStringLiteral("KP %1/2024").arg(i + 1)}, {"TYP", "K+N"}, {"KWOTA", 1.0}});
    z4flush(0);
    const std::int32_t cashRecords = z4recCount(hKasa);
    const qint64 size = QFileInfo(dir.path() + "/DANE/KASA.DBF").size();
    // The take the save makes counts on from the last one.
    const auto taken = static_cast<std::int32_t>(number(lockHandle, 2, "CNT")) + 1;
    newDocument("V", ids::client);
    addLine(ids::goodsA, 2, 0.50);
    ib7seam::clearBoxes();
    // The engine's disk-full box and its report of the failed append answered to go on.
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    ::signal(SIGXFSZ, SIG_IGN);
    static rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(size);
    // The table grows again once the cash document has failed, before the roll-back.
    ib7seam::onShown([](InfoBoxFrm& box) {
        if (box.iTitle1->caption().startsWith(trtext::kasaAppendFailed)) ::setrlimit(RLIMIT_FSIZE, &saved);
    });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int16_t result = zap4Save(formOf(payCash), true);
    ib7seam::onShown(nullptr);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(shown(trtext::kasaAppendFailed));
    EXPECT_TRUE(shown(trtext::saveFailed));
    ASSERT_FALSE(undoneUnder.empty());
    for (const std::int32_t counter : undoneUnder) EXPECT_EQ(counter, taken);
    EXPECT_EQ(lockHeldMask, 0);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(z4recCount(hKasa), cashRecords);
    // Once the table can grow, the same document saves with its cash document.
    ASSERT_EQ(zap4Save(formOf(payCash), true), 0);
    EXPECT_EQ(cashOf(OpenDok.IDF).size(), 1u);
}

} // namespace

namespace {

TEST_F(SaveTest, ASaveWhileAnotherStationSavesAsksNamingTheHolder)
{
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_TRUE(other.ask(QStringLiteral("hold 1 KOWALSKI")).startsWith(QStringLiteral("taken 0")));
    newDocument("W", ids::client);
    addLine(ids::goodsA, 1, 0.50);
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(zap4Save(formOf(payTransfer), false), 1);
    ASSERT_FALSE(ib7seam::boxes().empty());
    const ib7seam::Box& asked = ib7seam::boxes().back();
    EXPECT_EQ(asked.title, trtext::saveLockTitle);
    EXPECT_EQ(asked.description,
              trtext::saveLockText1 + QStringLiteral("KOWALSKI") + trtext::station + QStringLiteral("STAN2")
                  + trtext::saveLockText2);
    EXPECT_EQ(asked.buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(OpenDok.recNo, 0);
    EXPECT_FALSE(tr4InJournal());
    other.ask(QStringLiteral("end"));
    EXPECT_EQ(zap4Save(formOf(payTransfer), false), 0);
}

} // namespace

namespace {

// Station A has a saved goods issue or invoice open, not editing, and its save was refused
// (a date before the last numbered document). Station B then writes the stored document as
// each of its writers does: edits and approves the issue, approves it as it stands, deletes
// it, corrects the invoice (the approval closes it and letters its lines), confirms a note
// on it outside editing, marks it posted. A's next save or delete of its stale copy is
// refused with the message of a document changed elsewhere: B's document, lines and stock
// stand as B left them.
TEST_F(SaveTest, ASaveOrDeleteOfADocumentAnotherStationChangedIsRefused)
{
    const QString script = dir.path() + "/answers.txt";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("default OK\n");
    }
    // The data set's first start: first in, first out.
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    his4LoadFifoLifo();
    z4flush(0);
    testsupport::PeerProcess b;
    ASSERT_TRUE(b.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN2"), QStringLiteral("Demo")},
                        {QStringLiteral("SUITE_IB7_SCRIPT=") + script}));
    ASSERT_EQ(b.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(b.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // The last numbered issue and invoice, of the 15th.
    for (const char* kind : {"W", "V"}) {
        newDocument(QLatin1String(kind), ids::client);
        addLine(ids::goodsB, 1, 0.50);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    }
    // A copy that is being edited keeps its edit locks through a refused save: B takes
    // neither the document's record nor its contractor's, and A's typing after the
    // refusal is saved.
    newDocument("W", ids::client);
    addLine(ids::goodsA, 2, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    const std::int32_t edited = OpenDok.recNo;
    ASSERT_EQ(dok__Load(edited), 0);
    ASSERT_EQ(OpenDok.prof.partyMode, 1);
    ASSERT_GT(OpenDok.partyRecNo, 0);
    ASSERT_EQ(dok__LockCheck(0) & 2, 2);
    DokFormValues early = formOf(payTransfer);
    early.date = QStringLiteral("20240310");
    ASSERT_EQ(zap4Save(early, true), 1);
    OpenDok.DATA = QStringLiteral("20240315");
    EXPECT_NE(b.ask(QStringLiteral("lock DOKUMENT %1").arg(edited)), QStringLiteral("locked 0"));
    EXPECT_NE(b.ask(QStringLiteral("lock OSOBY %1").arg(OpenDok.partyRecNo)), QStringLiteral("locked 0"));
    dokLines[1].qty = amountOf(5);
    ib7seam::clearBoxes();
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_FALSE(shown(trtext::documentChanged));
    EXPECT_DOUBLE_EQ(number(hTowDok, linesOf(OpenDok.IDF).front(), "ILOSC"), 5.0);
    z4unlockAll();
    struct Case {
        const char* kind; // A's document: an unapproved issue W, or an approved invoice V
        const char* other; // B's command on it, the record following
        bool aDeletes; // A deletes its copy instead of saving it
        const char* answer; // B's answer, up to the record
    };
    const Case cases[] = {
        {"W", "relines", false, "saved 0"},  {"W", "relines", true, "saved 0"},  {"W", "approve", true, "saved 0"},
        {"W", "delete", false, "deleted 0"}, {"W", "delete", true, "deleted 0"}, {"V", "correct", false, "saved 0"},
        {"W", "memo", false, "memo 1"},      {"W", "post", false, "posted 0"},
    };
    for (const Case& c : cases) {
        const std::string where = std::string(c.kind) + " " + c.other + (c.aDeletes ? " delete" : " save");
        const bool invoice = QLatin1String(c.kind) == QLatin1String("V");
        newDocument(QLatin1String(c.kind), ids::client);
        addLine(ids::goodsA, 2, 0.50);
        addLine(ids::goodsB, 1, 0.50);
        ASSERT_EQ(zap4Save(formOf(payTransfer), invoice), 0) << where;
        const std::int32_t rec = OpenDok.recNo, idf = OpenDok.IDF;
        DokFormValues early = formOf(payTransfer);
        early.date = QStringLiteral("20240310");
        ib7seam::clearBoxes();
        ASSERT_EQ(zap4Save(early, true), 1) << where;
        OpenDok.DATA = QStringLiteral("20240315");

        // The correction keeps the quantities (no goods come back) and letters both lines.
        const QString arg = QLatin1String(c.other) == QLatin1String("correct") ? QStringLiteral(" 2")
            : QLatin1String(c.other) == QLatin1String("memo")                  ? QStringLiteral(" Uwaga od B")
                                                                               : QString();
        ASSERT_TRUE(b.ask(QStringLiteral("%1 %2%3").arg(QLatin1String(c.other)).arg(rec).arg(arg))
                        .startsWith(QLatin1String(c.answer)))
            << where;
        z4refresh(0);
        const QString check = field(hDokument, rec, "CHECK"), numer = field(hDokument, rec, "NUMER"),
                      flags = field(hDokument, rec, "FLAGS"), opis = field(hDokument, rec, "OPIS");
        QStringList letters;
        for (std::int32_t line : linesOf(idf)) letters << field(hTowDok, line, "KOR") + field(hTowDok, line, "ILOSC");
        z4go(hDokument, rec);
        const bool deleted = z4deleted(hDokument) != 0;
        const std::vector<std::int32_t> lines = linesOf(idf);
        const Stock a = stockOf(ids::goodsA, ids::magMain), bStock = stockOf(ids::goodsB, ids::magMain);

        dokLines[1].qty = amountOf(5);
        ib7seam::clearBoxes();
        EXPECT_EQ(c.aDeletes ? zap4Delete() : zap4Save(formOf(payTransfer), true), 1) << where;
        EXPECT_TRUE(shown(trtext::documentChanged)) << where;
        EXPECT_TRUE(zap4StoredChanged()) << where;
        z4refresh(0);
        EXPECT_EQ(field(hDokument, rec, "CHECK"), check) << where;
        EXPECT_EQ(field(hDokument, rec, "NUMER"), numer) << where;
        EXPECT_EQ(field(hDokument, rec, "FLAGS"), flags) << where;
        EXPECT_EQ(field(hDokument, rec, "OPIS"), opis) << where;
        QStringList lettersAfter;
        for (std::int32_t line : linesOf(idf))
            lettersAfter << field(hTowDok, line, "KOR") + field(hTowDok, line, "ILOSC");
        EXPECT_EQ(lettersAfter, letters) << where;
        z4go(hDokument, rec);
        EXPECT_EQ(z4deleted(hDokument) != 0, deleted) << where;
        EXPECT_EQ(linesOf(idf), lines) << where;
        EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a) << where;
        EXPECT_EQ(stockOf(ids::goodsB, ids::magMain), bStock) << where;
        EXPECT_EQ(lockHeldMask, 0) << where;
        EXPECT_FALSE(tr4InJournal()) << where;
    }

    b.finish();
}

TEST_F(SaveTest, AnApprovedReceiptSetsTheCardsSalePrices)
{
    newDocument("P", ids::supplier);
    DokLine& l = addLine(ids::goodsA, 5, 0.40);
    l.EXSTR = QStringLiteral("150"); // the sale price 1.50
    l.price2 = amountOf(1.85);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
    const std::int32_t card = z4recNo(hTowHurt);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENAB"), 0.61); // a saved receipt leaves the card
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENAB"), 1.50);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENA"), vat4Calc(3, 2, amountOf(1.50)).toDouble());
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENADETB"), 1.85);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENADET"), vat4Calc(3, 2, amountOf(1.85)).toDouble());
}

// The sale price a receipt line carries reaches the card to the cent, rounded (1.555 of
// net prices: 1.56); a card another workstation holds keeps its prices, is named in a
// message and holds the grid's editor.
TEST_F(SaveTest, AReceiptsSalePricesReachTheCardsRoundedOrAreRefusedByAHeldCard)
{
    cb::code4lockDelay(dbEngine, 1);
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
    const std::int32_t cardA = z4recNo(hTowHurt);
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsB));
    const std::int32_t cardB = z4recNo(hTowHurt);
    const double b0 = number(hTowHurt, cardB, "CENA");
    testsupport::PeerProcess other;
    startPeer(other);
    ASSERT_EQ(other.ask("open"), "opened 1");
    ASSERT_EQ(other.ask(QStringLiteral("lock TOW_HURT %1").arg(cardB)), "locked 0");
    newDocument("P", ids::supplier);
    OpenDok.netSalePrices = 1;
    addLine(ids::goodsA, 5, 1.20).EXSTR = QStringLiteral("155.5");
    addLine(ids::goodsB, 5, 0.10).EXSTR = QStringLiteral("30");
    g4releaseEditor();
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowHurt, cardA, "CENA"), 1.56);
    EXPECT_DOUBLE_EQ(number(hTowHurt, cardA, "CENAB"), vat4Calc(4, 2, Money::fromText(u"1.555").value()).toDouble());
    EXPECT_DOUBLE_EQ(number(hTowHurt, cardB, "CENA"), b0);
    QStringList titles;
    for (const auto& b : ib7seam::boxes()) titles << b.title;
    EXPECT_EQ(titles.filter(trtext::priceLocked1).size(), 1) << titles.join(" | ").toStdString();
    EXPECT_EQ(titles.filter(trtext::priceLocked1 + QStringLiteral("Nakrętka M6")).size(), 1);
    EXPECT_TRUE(g4editorHeld());
    g4releaseEditor();
    ASSERT_EQ(other.ask("unlock"), "unlocked");
}

// The lines' stock history, checkpoints and lots, kept by the save.
class SaveHistoryTest : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        b4_EndSet(-1);
        b4_resetForTests();
        fl4closeAll();
        ASSERT_TRUE(openTablesWithCheckpoints());
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        his4resetForTests();
        // A receipt of 10 A at 0.30 from the supplier.
        newDocument("P", ids::supplier);
        addLine(ids::goodsA, 10, 0.30);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        receiptLine = dokLines[1].lineRec;
        lot = dokLines[1].lotRec;
        ASSERT_GT(receiptLine, 0);
        ASSERT_GT(lot, 0);
    }
    std::int32_t receiptLine = 0, lot = 0;

    Money checkpointStock()
    {
        std::int32_t day = 0;
        return sys4StateBefore(QString(), ids::magMain, ids::goodsA, 99998, day);
    }
    struct Taken {
        double fromReceipt, fromLot, issueValue;
        Money stock;
    };
    Taken taken(std::int32_t issueLine)
    {
        return {number(hTowDok, receiptLine, "EXVAL"), number(hTowPz, lot, "ILESPRZ"),
                issueLine > 0 ? number(hTowDok, issueLine, "EXVAL") : 0.0, checkpointStock()};
    }
};

TEST_F(SaveHistoryTest, AnIssueTakesFromTheReceiptAndItsLotAndGivesBackWhenLoweredOrDeleted)
{
    EXPECT_EQ(checkpointStock(), amountOf(10));
    newDocument("W", ids::client);
    addLine(ids::goodsA, 4, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t issue = dokLines[1].lineRec;
    Taken t = taken(issue);
    EXPECT_DOUBLE_EQ(t.fromReceipt, 4.0);
    EXPECT_DOUBLE_EQ(t.fromLot, 4.0);
    EXPECT_DOUBLE_EQ(t.issueValue, 0.30);
    EXPECT_EQ(t.stock, amountOf(6));
    // An unchanged re-save changes nothing.
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    t = taken(issue);
    EXPECT_DOUBLE_EQ(t.fromReceipt, 4.0);
    EXPECT_DOUBLE_EQ(t.fromLot, 4.0);
    EXPECT_EQ(t.stock, amountOf(6));
    // A lowered issue gives back at once.
    dokLines[1].qty = amountOf(3);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    t = taken(issue);
    EXPECT_DOUBLE_EQ(t.fromReceipt, 3.0);
    EXPECT_DOUBLE_EQ(t.fromLot, 3.0);
    EXPECT_EQ(t.stock, amountOf(7));
    // A deleted invoice gives everything back.
    ASSERT_EQ(zap4Delete(), 0);
    t = taken(0);
    EXPECT_DOUBLE_EQ(t.fromReceipt, 0.0);
    EXPECT_DOUBLE_EQ(t.fromLot, 0.0);
    EXPECT_EQ(t.stock, amountOf(10));
}

TEST_F(SaveHistoryTest, ASaleBeyondTheReceiptsLeavesABacklogThatTheNextReceiptCovers)
{
    newDocument("W", ids::client);
    addLine(ids::goodsA, 14, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t issue = dokLines[1].lineRec;
    EXPECT_DOUBLE_EQ(taken(issue).fromReceipt, 10.0);
    EXPECT_EQ(checkpointStock(), amountOf(-4));
    newDocument("P", ids::supplier);
    addLine(ids::goodsA, 5, 0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowDok, dokLines[1].lineRec, "EXVAL"), 4.0);
    EXPECT_EQ(checkpointStock(), amountOf(1));
}

// A save that fails after some of its lines took from the receipt: the roll-back puts the
// records back and recalculates the history and checkpoints of the goods, while the save's
// sections are still held (no other workstation saves before it is undone).
TEST_F(SaveHistoryTest, AFailedSaveIsRolledBackWithItsHistory)
{
    // The documents' section as the save took it, and as each record is undone: the same
    // take (a section ended and taken again counts anew).
    static std::int32_t savedUnder = 0;
    static std::vector<std::int32_t> undoneUnder;
    savedUnder = 0;
    undoneUnder.clear();
    registerProgram(
        [](int16& code, int16&, int16&, int16& r) {
            r = 0;
            if (code == EVNT_JOURNAL_UNDO) undoneUnder.push_back((lockHeldMask & B4_DOK) ? b4_Counter(B4_DOK) : 0);
        },
        [] {});
    const QStringList before = historyValues();
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    newDocument("W", ids::client);
    for (int i = 0; i < 8; ++i) addLine(ids::goodsA, 1, 0.50);
    // The lots' table is out of reach from the seventh line on: the eighth line fails.
    const dbHndl lots = hTowPz;
    DokWindowHooks hooks;
    hooks.progress = [](const QString& text) {
        if (text.startsWith(trtext::linesProgress)) hTowPz = 0;
        if (savedUnder == 0) savedUnder = b4_Counter(B4_DOK);
    };
    dok__setHooks(hooks);
    EXPECT_EQ(zap4Save(formOf(payTransfer), true), -1);
    dok__setHooks({});
    hTowPz = lots;
    EXPECT_TRUE(shown(trtext::saveFailed));
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain), a0);
    EXPECT_EQ(historyValues(), before);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot, "ILESPRZ"), 0.0);
    EXPECT_EQ(checkpointStock(), amountOf(10));
    ASSERT_GT(savedUnder, 0);
    ASSERT_FALSE(undoneUnder.empty());
    for (const std::int32_t counter : undoneUnder) EXPECT_EQ(counter, savedUnder);
    EXPECT_EQ(lockHeldMask, 0);
}

} // namespace

namespace {

// The lines of a stored document edited as the document window edits them, saved, loaded
// again and saved unchanged: every stored line once, the lots and the transfer in's lines
// at their lines' positions, a deleted line's lot and transfer-in line gone with it.
class LineEditTest : public SaveTest {
protected:
    // "-N" deletes row N, "+G:Q" appends goods G with quantity Q, "N=Q" sets row N's
    // quantity; the rows are then renumbered.
    void edit(const QString& script)
    {
        for (const QString& op : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (op.startsWith(QLatin1Char('-'))) {
                const std::int32_t row = op.mid(1).toInt();
                ASSERT_GT(dokLines[row].goodsRec, 0) << op.toStdString(); // loaded from its card
                tow__DelLine(row);
                ASSERT_NE(dokLines[row].deleted, 0) << op.toStdString();
            } else if (op.startsWith(QLatin1Char('+'))) {
                const QStringList p = op.mid(1).split(QLatin1Char(':'));
                addLine(p[0].toInt(), p[1].toDouble(), 0.40);
            } else {
                const QStringList p = op.split(QLatin1Char('='));
                dokLines[p[0].toInt()].qty = amountOf(p[1].toDouble());
            }
        }
        tow__Renumber(false);
    }
    static QString item(std::int32_t poz, std::int32_t goods, double qty)
    {
        return QStringLiteral("%1:%2:%3").arg(poz, 2, 10, QLatin1Char('0')).arg(goods).arg(qty);
    }
    // The live lines of the id as "position:goods:quantity", sorted.
    QStringList storedLines(std::int32_t idf)
    {
        QStringList out;
        for (const std::int32_t r : linesOf(idf))
            out << item(field(hTowDok, r, "POZ").trimmed().toInt(), field(hTowDok, r, "IDT").trimmed().toInt(),
                        number(hTowDok, r, "ILOSC"));
        out.sort();
        return out;
    }
    // The open document's live rows in the same form.
    static QStringList openLines()
    {
        QStringList out;
        for (std::int32_t row = 1; row <= dokLines.count; ++row)
            if (tow__IsLive(dokLines[row]))
                out << item(dokLines[row].POZ, dokLines[row].IDT, dokLines[row].qty.toDouble());
        out.sort();
        return out;
    }
    // The live lots of the id in the same form, and their records.
    QStringList lotsOf(std::int32_t idf, std::set<std::int32_t>* records = nullptr)
    {
        QStringList out;
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
            if (z4go(hTowPz, r) != 0 || z4deleted(hTowPz) != 0) continue;
            if (z4readLong(hTowPz, z4fieldNumber(hTowPz, "IDF")) != idf) continue;
            out << item(field(hTowPz, r, "POZ").trimmed().toInt(), field(hTowPz, r, "IDT").trimmed().toInt(),
                        number(hTowPz, r, "ILE"));
            if (records != nullptr) records->insert(r);
        }
        out.sort();
        return out;
    }
    // Goods and quantity without the position, sorted.
    static QStringList unplaced(QStringList lines)
    {
        for (QString& l : lines) l = l.section(QLatin1Char(':'), 1);
        lines.sort();
        return lines;
    }
    static QStringList positions(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines) out << l.section(QLatin1Char(':'), 0, 0);
        out.removeDuplicates();
        return out;
    }
    // Goods A and B in the warehouse: physical and available stock.
    static QStringList stockOfAB(std::int32_t warehouse)
    {
        QStringList out;
        for (const std::int32_t g : {ids::goodsA, ids::goodsB}) {
            const Stock s = stockOf(g, warehouse);
            out << s.physical.toText() + QLatin1Char('/') + s.available.toText();
        }
        return out;
    }
    // The stock `start` moved by the open document's live lines, times the sign.
    static QStringList movedBy(const QStringList& start, int sign)
    {
        QStringList out;
        int i = 0;
        for (const std::int32_t g : {ids::goodsA, ids::goodsB}) {
            Money sum;
            for (std::int32_t row = 1; row <= dokLines.count; ++row)
                if (tow__IsLive(dokLines[row]) && dokLines[row].IDT == g) sum += dokLines[row].qty;
            const QStringList s = start[i++].split(QLatin1Char('/'));
            const Money moved = sum * static_cast<std::int64_t>(sign);
            out << (Money::fromText(s[0]).value_or(Money()) + moved).toText() + QLatin1Char('/')
                    + (Money::fromText(s[1]).value_or(Money()) + moved).toText();
        }
        return out;
    }
};

// Receipts (with a purchase document, whose connection keeps the stored positions, and
// without one, renumbered) and a transfer out with its transfer in, approved or saved only
// (a saved receipt's lots hold nothing yet), edited and approved.
TEST_F(LineEditTest, EditedLinesKeepTheirLotsAndPartners)
{
    const struct {
        const char* kind;
        const char* rozl;
        const char* edits;
        bool approvedFirst = true;
    } cases[] = {
        {"P", "F0", "-1"},
        {"P", "F0", "-1 +1:7"},
        {"P", "F0", "-2 +2:4"},
        {"P", "F0", "-1 -2 +1:1"},
        {"P", "F0", "3=9 -1"},
        {"P", "F0", "-3 +2:6 1=2"},
        {"P", "G0", "-1 +1:7"},
        {"P", "G0", "-1 -2 +1:1"},
        {"O", "", "-1"},
        {"O", "", "-1 3=3"},
        {"O", "", "-2 +2:5"},
        {"O", "", "-1 -3"},
        {"O", "", "-1 +1:2 2=1"},
        // Another goods item at the deleted line's position.
        {"P", "F0", "-3 +2:6", false},
        {"P", "F0", "-1 +2:4", false},
        {"P", "F0", "-1 -3 +2:1", false},
        {"P", "F0", "-3 +2:6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2' %3 %4")
                         .arg(c.kind, c.rozl, c.edits, c.approvedFirst ? "approved" : "saved")
                         .toStdString());
        const bool transfer = *c.kind == 'O';
        newDocument(QString::fromLatin1(c.kind), transfer ? ids::magShop : ids::supplier);
        OpenDok.rozlCode = QString::fromLatin1(c.rozl);
        addLine(ids::goodsA, 5, 0.40);
        addLine(ids::goodsB, 3, 0.40);
        addLine(ids::goodsA, 2, 0.40);
        const QStringList main0 = stockOfAB(ids::magMain), shop0 = stockOfAB(ids::magShop);
        ASSERT_EQ(zap4Save(formOf(payTransfer), c.approvedFirst), 0);
        const std::int32_t rec = OpenDok.recNo, idf = OpenDok.IDF;
        std::set<std::int32_t> lotsBefore;
        if (transfer) {
            ASSERT_EQ(storedLines(idf - 1), openLines());
        } else {
            QStringList held = openLines();
            if (!c.approvedFirst)
                for (QString& l : held) l = l.section(QLatin1Char(':'), 0, 1) + QStringLiteral(":0");
            ASSERT_EQ(lotsOf(idf, &lotsBefore), held);
        }
        const std::int32_t lastLot = z4recCount(hTowPz);
        ASSERT_EQ(dok__Load(rec), 0);
        const bool kept = OpenDok.connMode == 1 && OpenDok.prof.renumberConnLines != 0;
        EXPECT_EQ(kept, *c.rozl != 'F');
        edit(QString::fromLatin1(c.edits));
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);

        const QStringList lines = storedLines(idf);
        EXPECT_EQ(unplaced(lines), unplaced(openLines()));
        EXPECT_EQ(positions(lines).size(), lines.size()); // each position once
        if (!kept) { EXPECT_EQ(lines, openLines()); }
        EXPECT_EQ(stockOfAB(ids::magMain), movedBy(main0, transfer ? -1 : 1));
        if (transfer) {
            EXPECT_EQ(storedLines(idf - 1), lines);
            EXPECT_EQ(stockOfAB(ids::magShop), movedBy(shop0, 1));
        } else {
            EXPECT_EQ(lotsOf(idf), lines);
            // A kept line keeps its lot, a new line's lot is a new record.
            for (std::int32_t row = 1; row <= dokLines.count; ++row) {
                if (!tow__IsLive(dokLines[row])) continue;
                if (row > 3)
                    EXPECT_GT(dokLines[row].lotRec, lastLot) << row;
                else
                    EXPECT_EQ(lotsBefore.count(dokLines[row].lotRec), 1u) << row;
            }
        }
        // Loaded again and saved unchanged: nothing moves.
        std::set<std::int32_t> lotRecords;
        const QStringList lots = lotsOf(idf, &lotRecords);
        const QStringList main1 = stockOfAB(ids::magMain), shop1 = stockOfAB(ids::magShop);
        ASSERT_EQ(dok__Load(rec), 0);
        EXPECT_EQ(unplaced(openLines()), unplaced(lines));
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        EXPECT_EQ(storedLines(idf), lines);
        std::set<std::int32_t> lotRecordsAfter;
        EXPECT_EQ(lotsOf(idf, &lotRecordsAfter), lots);
        EXPECT_EQ(lotRecordsAfter, lotRecords);
        if (transfer) { EXPECT_EQ(storedLines(idf - 1), lines); }
        EXPECT_EQ(stockOfAB(ids::magMain), main1);
        EXPECT_EQ(stockOfAB(ids::magShop), shop1);
    }
}

} // namespace

namespace {

// A return to the supplier whose line is moved to another receipt gives the first
// receipt's lot back what it took and lowers the other one.
TEST_F(SaveTest, AReturnMovedToAnotherReceiptGivesTheFirstLotBack)
{
    std::int32_t receipt[2] = {}, lot[2] = {};
    for (int i = 0; i < 2; ++i) {
        newDocument("P", ids::supplier);
        addLine(ids::goodsA, 10, 0.40);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        receipt[i] = OpenDok.IDF;
        lot[i] = dokLines[1].lotRec;
        ASSERT_GT(lot[i], 0);
    }
    const Stock a0 = stockOf(ids::goodsA, ids::magMain);
    newDocument("S", ids::supplier);
    dok__AdjustFlags(); // a return not made from a receipt is prepared from lots
    ASSERT_TRUE(OpenDok.returnMode);
    const auto returnFrom = [&](DokLine& l, int i) {
        l.srcDok = receipt[i];
        l.srcLine = 1;
        l.EXSTR = ut7packNum(receipt[i], 4) + ut7packNum(1, 3);
        l.lotRec = lot[i];
    };
    returnFrom(addLine(ids::goodsA, 2, 0.40), 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[0], "ILE"), 8.0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[1], "ILE"), 10.0);
    returnFrom(dokLines[1], 1);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[0], "ILE"), 10.0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[1], "ILE"), 8.0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(2));
    // Loaded again and saved unchanged.
    ASSERT_EQ(dok__Load(OpenDok.recNo), 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[0], "ILE"), 10.0);
    EXPECT_DOUBLE_EQ(number(hTowPz, lot[1], "ILE"), 8.0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, a0.physical - amountOf(2));
}

// A document of one goods item on two lines, its approved return to the supplier or its
// approved correction opened again: each line is linked to the source line it was made
// from (line 1 to 1, line 2 to 2), and an approved return offers each line its own
// source line's rest and its own quantity.
TEST_F(SaveTest, AReopenedReturnOrCorrectionMatchesItsLinesOneToOne)
{
    for (const char* kind : {"S", "A"}) {
        SCOPED_TRACE(kind);
        const bool ret = QLatin1String(kind) == QLatin1String("S");
        newDocument(ret ? "P" : "V", ret ? ids::supplier : ids::client);
        addLine(ids::goodsA, 8, 0.40).price2 = amountOf(0.61);
        addLine(ids::goodsA, 2, 0.40).price2 = amountOf(0.61);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        const OpenDokRecord source = OpenDok;
        if (ret) {
            newDocument("S", ids::supplier);
            OpenDok.IDF2 = source.IDF;
            OpenDok.srcKind = source.RDOK;
            OpenDok.connMode = 1;
            dok__AdjustFlags();
            ASSERT_FALSE(OpenDok.returnMode);
            ASSERT_EQ(OpenDok.prof.sourceLines, 1);
            ASSERT_EQ(tow__LoadLines(source.IDF, source.RDOK), 0);
            tow__CopyLines(2);
            dokLines[1].qty = amountOf(3);
            dokLines[2].qty = amountOf(1);
        } else {
            newCorrection(source.recNo, {-1, -1});
            dokLines[2].price = amountOf(0.30); // a price correction: no goods come back
        }
        ASSERT_EQ(dokLines.count, 2);
        ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
        ASSERT_EQ(dok__Load(OpenDok.recNo), 0);
        ASSERT_EQ(dokLines.count, 2);
        ASSERT_EQ(dokSrcLines.count, 2);
        EXPECT_EQ(dokLines[1].srcLine, 1);
        EXPECT_EQ(dokLines[2].srcLine, 2);
        if (ret) {
            EXPECT_EQ(dokSrcLines[1].qty, amountOf(8));
            EXPECT_EQ(dokSrcLines[2].qty, amountOf(2));
        }
    }
}

// A receipt "without retail prices" (the letter flag of its seventh type character) sets
// the card's wholesale prices and leaves its retail ones.
TEST_F(SaveTest, AReceiptWithoutRetailPricesLeavesTheCardsRetailPrices)
{
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
    const std::int32_t card = z4recNo(hTowHurt);
    const double net0 = number(hTowHurt, card, "CENADET"), gross0 = number(hTowHurt, card, "CENADETB");
    newDocument("P", ids::supplier);
    OpenDok.rozlCode = QStringLiteral("G0@");
    DokLine& l = addLine(ids::goodsA, 5, 0.40);
    l.EXSTR = QStringLiteral("150");
    l.price2 = amountOf(1.85);
    ASSERT_EQ(zap4Save(formOf(payTransfer), false), 0);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENAB"), 1.50);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENADET"), net0);
    EXPECT_DOUBLE_EQ(number(hTowHurt, card, "CENADETB"), gross0);
}

// A new receipt line's lot that is the newest of its goods takes over no sale, whatever
// the settlement order: the sales stay on the lots that had them.
TEST_F(SaveTest, ANewestReceiptLotTakesOverNoSale)
{
    roz4LoadOrder();
    ASSERT_EQ(roz4Order(QStringLiteral("FPG")), QStringLiteral("FPG"));
    newDocument("P", ids::supplier);
    OpenDok.rozlCode = QStringLiteral("G0");
    addLine(ids::goodsA, 10, 0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t paid = dokLines[1].lotRec;
    newDocument("W", ids::client);
    addLine(ids::goodsA, 3, 0.50);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    ASSERT_DOUBLE_EQ(number(hTowPz, paid, "ILESPRZ"), 3.0);
    // A receipt invoiced after sale, first in the order, the same day.
    newDocument("P", ids::supplier);
    OpenDok.rozlCode = QStringLiteral("F0");
    addLine(ids::goodsA, 5, 0.40);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    const std::int32_t later = dokLines[1].lotRec;
    ASSERT_GT(later, paid);
    EXPECT_DOUBLE_EQ(number(hTowPz, paid, "ILESPRZ"), 3.0);
    EXPECT_DOUBLE_EQ(number(hTowPz, later, "ILESPRZ"), 0.0);
    roz4Order(QString());
}

// A new document that keeps the previous document's lines opens in the main warehouse when
// the previous one's warehouse is closed: its lines take their stock from the main
// warehouse, never through the stock records they held in the closed one.
TEST_F(SaveTest, KeptLinesTakeTheStockOfTheNewDocumentsWarehouse)
{
    const std::int32_t closedRec = append(hTowMag,
                                          {{"IDLAN", fl4.branchId},
                                           {"IDM", ids::magClosed},
                                           {"IDT", ids::goodsA},
                                           {"ILOSC", 9.0},
                                           {"DYSP", 9.0},
                                           {"BLOK", QStringLiteral("_")},
                                           {"FLAGS", QStringLiteral("0")}});
    newDocument("W", ids::client);
    OpenDok.IDM = ids::magClosed;
    addLine(ids::goodsA, 2, 0.50);
    tow__FindMagRec(ids::magClosed, 0);
    ASSERT_EQ(dokLines[1].stockRec, closedRec);
    const Stock main0 = stockOf(ids::goodsA, ids::magMain), closed0 = stockOf(ids::goodsA, ids::magClosed);
    dokProgram.curMag = ids::magClosed;
    ASSERT_EQ(dok__New(QStringLiteral("W"), 2), 0);
    ASSERT_EQ(OpenDok.IDM, ids::magMain);
    ASSERT_EQ(dokLines.count, 1);
    OpenDok.IDDK = OpenDok.IDDK2 = ids::client;
    OpenDok.DATA = QStringLiteral("20240315");
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magClosed), closed0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, main0.physical - amountOf(2));
    // The save itself passes over a cached record of another warehouse or goods item.
    newDocument("W", ids::client);
    addLine(ids::goodsA, 1, 0.50).stockRec = closedRec;
    addLine(ids::goodsB, 1, 0.20).stockRec = closedRec;
    const Stock b0 = stockOf(ids::goodsB, ids::magMain);
    ASSERT_EQ(zap4Save(formOf(payTransfer), true), 0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magClosed), closed0);
    EXPECT_EQ(stockOf(ids::goodsA, ids::magMain).physical, main0.physical - amountOf(3));
    EXPECT_EQ(stockOf(ids::goodsB, ids::magMain).physical, b0.physical - amountOf(1));
}

} // namespace
