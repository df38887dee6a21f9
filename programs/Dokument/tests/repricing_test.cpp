// The global re-pricing through the document window over a seeded data set of four
// warehouses (the main one, the shop, an inactive one and one in stocktaking), stocked by
// approved receipts: the return made, approved into the receipt of the same goods, the
// receipt approved with its new prices; what was written read back against what the
// moves must be, the log byte for byte, the print window, the roll-backs.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/AP_PRZEC.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_fixture.h"
#include "programs/Dokument/tests/dok_main_window.h"
#include "programs/Dokument/tests/repricing_scene.h"

#include "trade/T3_CHECK.h"
#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/system/sysproc.h"
#include "ui/DDE_RDSK.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "ui/tests/dde_fixture.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tradetest;
using savescene::Stock;

// A lot of an approved receipt: its receipt's id and its TOW_PZ record.
struct Lot {
    std::int32_t idf = 0, rec = 0;
};

class Repricing : public TradeFixture {
protected:
    bool opensTables() const override { return false; }
    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = QStringLiteral("Demo");
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        towzap_resetForTests();
        zap4resetForTests();
        ASSERT_TRUE(savescene::openTablesWithCheckpoints());
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        savescene::linkCounters();
        mag4Load();
        ib7seam::setDefault(IB7_OK);
        ib7seam::answer(IB7_YES); // first in, first out
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        roz4LoadOrder();
        // The stock comes from the receipts below alone.
        for (const std::int32_t g : {ids::goodsA, ids::goodsB}) chk4Stan(fl4.branchId, 0, g);
        doktest::startRepricingWindow(dir.path(), ids::magMain);
    }
    void TearDown() override
    {
        doktest::endRepricingWindow();
        TradeFixture::TearDown();
        forms::testing::processEvents();
    }

    // An approved receipt of the supplier into the warehouse: its single lot.
    Lot receipt(std::int32_t warehouse, std::int32_t goods, double qty)
    {
        savescene::newDocument(QStringLiteral("P"), ids::supplier);
        dok__SetMag(warehouse);
        OpenDok.rozlCode = QStringLiteral("G0");
        OpenDok.NUMER2 = QStringLiteral("FZ/%1/2024").arg(++receipts);
        savescene::addLine(goods, qty, 0.40);
        EXPECT_EQ(zap4Save(savescene::formOf(savescene::payTransfer), true), 0);
        return {OpenDok.IDF, dokLines[1].lotRec};
    }

    // The return opened as the menu opens it, with (lot, goods, quantity) lines, being edited.
    void newReturn(std::initializer_list<std::tuple<Lot, std::int32_t, double>> lines)
    {
        appSettings.ActiveDok = QStringLiteral("S");
        app_SelectKind(QStringLiteral("S"));
        ib7seam::answer(IB7_YES); // "Przygotowanie globalnej przeceny towarów. Czy kontynuować?"
        app_MenuCommand(QStringLiteral("PRZECENA"));
        ASSERT_NE(gp__Switch(-5), 0) << dokKind.kind.toStdString() << " " << dokKind.appliedKind.toStdString();
        ASSERT_EQ(OpenDok.RDOK, QStringLiteral("S"));
        ASSERT_TRUE(OpenDok.returnMode);
        ASSERT_EQ(dok__SetMag(ids::magMain), 0);
        ASSERT_EQ(dok__SetOsoba(ids::supplier), 0);
        c7readRow(1, hOsoby, OpenDok.partyRecNo);
        for (const auto& [lot, goods, qty] : lines) {
            DokLine& l = savescene::addLine(goods, qty, 0.40);
            l.srcDok = lot.idf;
            l.srcLine = 1;
            l.EXSTR = ut7packNum(lot.idf, 4) + ut7packNum(1, 3);
            l.lotRec = lot.rec;
        }
        doktest::enterReturnHeader();
    }

    // The return approved: the receipt of its goods, its parameters confirmed.
    void toReceipt()
    {
        fr7seam::step(QStringLiteral("AskPz command =OK"));
        ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0) << titles().join(" | ").toStdString();
        ASSERT_EQ(OpenDok.RDOK, QStringLiteral("P")) << titles().join(" | ").toStdString();
    }

    // The receipt at its new prices, approved with Yes to the question; the print window
    // answered with `printAnswer` (none: it is not expected).
    void approveReceipt(const char* printAnswer = "=ANULUJ")
    {
        doktest::enterNewPrices(QStringLiteral("FZ/100/2024"));
        ib7seam::answer(IB7_YES); // "Czy potwierdzasz zatwierdzenie dokumentu i wykonanie globalnej przeceny ?"
        if (printAnswer) fr7seam::step(QStringLiteral("PrintDokPrzec command ") + QString::fromLatin1(printAnswer));
        app_Command(QStringLiteral("ZATWIERDZ"));
    }

    int receipts = 0;
    static QStringList titles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
    // Every live document: kind, warehouse, other warehouse, lines as "goods:quantity".
    QStringList documents()
    {
        QStringList out;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            if (z4deleted(hDokument) != 0) continue;
            const QString idf = z4readChars(hDokument, 2);
            QString text = z4readStr(hDokument, 8) + QLatin1Char(' ') + QString::number(z4readLong(hDokument, 7))
                + QLatin1Char('>') + QString::number(z4readLong(hDokument, 5));
            for (std::int32_t l = 1; l <= z4recCount(hTowDok); ++l) {
                z4go(hTowDok, l);
                if (z4deleted(hTowDok) == 0 && z4readChars(hTowDok, 2) == idf)
                    text += QLatin1Char(' ') + QString::number(z4readLong(hTowDok, 4)) + QLatin1Char(':')
                        + savescene::amountOf(z4readDouble(hTowDok, 8)).toText();
            }
            out << text;
        }
        return out;
    }
    std::map<std::pair<std::int32_t, std::int32_t>, Stock> stocks()
    {
        std::map<std::pair<std::int32_t, std::int32_t>, Stock> s;
        for (const std::int32_t g : {ids::goodsA, ids::goodsB})
            for (const std::int32_t m : {ids::magMain, ids::magShop, ids::magClosed, ids::magStocktaking})
                s[{g, m}] = savescene::stockOf(g, m);
        return s;
    }
    QString log() const { return cp1250::toUnicode(bytesOf(gp__LogPath())); }
};

// Goods that all lie in the return's warehouse move nowhere: the log names the return and
// the receipt; two return lines of one goods item are one receipt line; cancelling the
// print window keeps the log.
TEST_F(Repricing, GoodsOfTheReturnsWarehouseAloneGiveNoTransfers)
{
    const Lot a = receipt(ids::magMain, ids::goodsA, 10);
    const Lot s = receipt(ids::magShop, ids::goodsA, 10);
    (void)s;
    const QStringList before = documents();
    const auto stock0 = stocks();
    // An older log in another letter case goes first.
    const QDir local = QFileInfo(gp__LogPath()).absoluteDir();
    writeFile(local.filePath(QStringLiteral("przecena.log")), "stary");
    newReturn({{a, ids::goodsA, 6}, {a, ids::goodsA, 4}});
    fr7seam::onShown([](forms::Form& f) {
        if (f.name() == QLatin1String("PrintDokPrzec"))
            forms::testing::saveScreenshot(f, QStringLiteral("dokument_printdokprzec_return_only"));
    });
    toReceipt();
    ASSERT_EQ(dokLines.count, 1);
    EXPECT_EQ(dokLines[1].qty, savescene::amountOf(10));
    EXPECT_EQ(dokLines[1].lotRec, 0);
    approveReceipt();
    ASSERT_EQ(gp__Switch(-5), 0) << titles().join(" | ").toStdString();
    ASSERT_EQ(fr7seam::shown().back().form, QStringLiteral("PrintDokPrzec"));
    const std::vector<GpDoc>& docs = gp__Docs();
    ASSERT_EQ(docs.size(), 2u) << titles().join(" | ").toStdString();
    EXPECT_EQ(docs[0].kind, QStringLiteral("S"));
    EXPECT_EQ(docs[1].kind, QStringLiteral("P"));
    QStringList written = documents();
    for (const QString& d : before) written.removeOne(d);
    // The receipt's supplier document (D) is the ordinary save's.
    EXPECT_EQ(
        written,
        QStringList({QStringLiteral("S 1>2 1:6 1:4"), QStringLiteral("P 1>2 1:10"), QStringLiteral("D 1>2 1:10")}));
    EXPECT_EQ(stocks(), stock0);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(local.entryList(QDir::Files).filter(QStringLiteral("przecena.log"), Qt::CaseInsensitive),
              QStringList({QStringLiteral("Przecena.LOG")}));
    EXPECT_EQ(bytesOf(gp__LogPath()),
              cp1250::fromUnicode(
                  QStringLiteral("Dokumenty wygenerowane automatycznie podczas przeceny, dnia 15.03.2024   10:00:00\r\n"
                                 "\r\n")
                  + df4kindText(QStringLiteral("S"), 0) + QStringLiteral(" nr  ") + docs[0].number
                  + QStringLiteral("    %1: idf=%2\r\n").arg(docs[0].rec).arg(docs[0].idf)
                  + df4kindText(QStringLiteral("P"), 0) + QStringLiteral(" nr  ") + docs[1].number
                  + QStringLiteral("    %1: idf=%2\r\n").arg(docs[1].rec).arg(docs[1].idf)));
}

// Goods that need two warehouses besides the return's: a pair of transfers from each in
// and one back to each (four MR and four MP), the print window counting 4; the inactive
// warehouse never gives; every warehouse's stock is as it was, and the history the run
// kept is what a recalculation makes of its lines.
TEST_F(Repricing, GoodsFromTwoOtherWarehousesMoveInAndBack)
{
    const Lot am = receipt(ids::magMain, ids::goodsA, 10);
    const Lot as = receipt(ids::magShop, ids::goodsA, 10);
    const Lot a4 = receipt(ids::magStocktaking, ids::goodsA, 5);
    const Lot bm = receipt(ids::magMain, ids::goodsB, 6);
    const Lot bs = receipt(ids::magShop, ids::goodsB, 9);
    receipt(ids::magClosed, ids::goodsA, 50);
    const QStringList before = documents();
    const auto stock0 = stocks();
    newReturn({{am, ids::goodsA, 10},
               {as, ids::goodsA, 10},
               {a4, ids::goodsA, 3},
               {bm, ids::goodsB, 6},
               {bs, ids::goodsB, 3}});
    toReceipt();
    ASSERT_EQ(dokLines.count, 2);
    int counted = 0;
    fr7seam::onShown([&counted](forms::Form& f) {
        auto* p = dynamic_cast<PrintDokPrzec*>(&f);
        if (!p) return;
        counted = p->selected();
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_printdokprzec"));
    });
    approveReceipt();
    ASSERT_EQ(gp__Switch(-5), 0) << titles().join(" | ").toStdString();
    EXPECT_EQ(counted, 4 + 1 + 1); // MR ticked, MP not, the receipt and the return
    QStringList kinds;
    for (const GpDoc& d : gp__Docs()) kinds << d.kind;
    EXPECT_EQ(kinds.join(QString()), QStringLiteral("OYOYSPOYOY"));
    QStringList written = documents();
    for (const QString& d : before) written.removeOne(d);
    const QString shop = QString::number(ids::magShop), st = QString::number(ids::magStocktaking);
    EXPECT_EQ(written,
              QStringList({QStringLiteral("O %1>1 1:10 2:3").arg(shop), QStringLiteral("Y 1>%1 1:10 2:3").arg(shop),
                           QStringLiteral("O %1>1 1:3").arg(st), QStringLiteral("Y 1>%1 1:3").arg(st),
                           QStringLiteral("S 1>2 1:10 1:10 1:3 2:6 2:3"), QStringLiteral("P 1>2 1:23 2:9"),
                           QStringLiteral("D 1>2 1:23 2:9"), QStringLiteral("O 1>%1 1:10 2:3").arg(shop),
                           QStringLiteral("Y %1>1 1:10 2:3").arg(shop), QStringLiteral("O 1>%1 1:3").arg(st),
                           QStringLiteral("Y %1>1 1:3").arg(st)}));
    EXPECT_EQ(stocks(), stock0);
    // The lots: the returned ones lowered by what went back, the receipt's two new ones in
    // the return's warehouse.
    QStringList lots;
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4deleted(hTowPz) == 0 && z4readLong(hTowPz, 7) != 0)
            lots << QStringLiteral("%1:%2")
                        .arg(z4readLong(hTowPz, 7))
                        .arg(savescene::amountOf(z4readDouble(hTowPz, 11)).toText());
    }
    EXPECT_EQ(lots, QStringList({"1:0", "1:0", "1:2", "2:0", "2:6", "1:50", "1:23", "2:9"}));
    // The MR and MP of a pair: ids c and c - 1, each naming the other.
    const GpDoc& mr = gp__Docs()[0];
    const GpDoc& mp = gp__Docs()[1];
    EXPECT_EQ(mp.idf, mr.idf - 1);
    z4go(hDokument, mr.rec);
    EXPECT_EQ(z4readLong(hDokument, 3), mp.idf);
    EXPECT_EQ(z4readStr(hDokument, 9), QStringLiteral("ZYZ-"));
    EXPECT_EQ(z4readStr(hDokument, 12), mp.number);
    z4go(hDokument, mp.rec);
    EXPECT_EQ(z4readLong(hDokument, 3), mr.idf);
    EXPECT_EQ(z4readStr(hDokument, 10), QStringLiteral("01100"));
    const QStringList kept = savescene::historyValues();
    for (const std::int32_t g : {ids::goodsA, ids::goodsB})
        for (const std::int32_t m : {ids::magMain, ids::magShop, ids::magClosed, ids::magStocktaking})
            his4Recalculate(fl4.branchId, m, g, QStringLiteral("20240101"));
    EXPECT_EQ(savescene::historyValues(), kept);
    EXPECT_EQ(log().count(QStringLiteral("\r\n")), 12);
}

// What goes wrong: the goods the inactive warehouse holds are never planned (a shortage
// at the save, rolled back with its message); a return that cannot be saved rolls the
// transfers before it back; leaving the receipt with Yes writes nothing.
TEST_F(Repricing, FailuresWriteNothing)
{
    const Lot am = receipt(ids::magMain, ids::goodsA, 10);
    const Lot as = receipt(ids::magShop, ids::goodsA, 10);
    const Lot ac = receipt(ids::magClosed, ids::goodsA, 50);
    const QStringList before = documents();
    const auto stock0 = stocks();
    const QString rolledBack = QStringLiteral(
        "Uwaga: wystąpiły nieprawidłowości przy zapisie dokumentów przeceny. Automatycznie został przywrócony stan "
        "danych sprzed zapisu...");

    // 1. The shortage.
    newReturn({{am, ids::goodsA, 10}, {ac, ids::goodsA, 30}});
    toReceipt();
    approveReceipt(nullptr);
    EXPECT_TRUE(titles().contains(QStringLiteral("Za mało towaru na stanie...('Śruba M6')")))
        << titles().join(" | ").toStdString();
    EXPECT_TRUE(titles().contains(rolledBack));
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(gp__Switch(-5), 0);
    EXPECT_FALSE(tr4InJournal());

    // 2. The return's save refused (another workstation holds the stock table): the
    // transfer from the shop is undone with it.
    ib7seam::clearBoxes();
    newReturn({{am, ids::goodsA, 10}, {as, ids::goodsA, 5}});
    toReceipt();
    {
        testsupport::PeerProcess peer;
        startPeer(peer);
        ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        ASSERT_EQ(peer.ask(QStringLiteral("stan-hold")), QStringLiteral("held 0"));
        cb::code4lockDelay(dbEngine, 1); // refused attempts cost no real time
        approveReceipt(nullptr);
        peer.ask(QStringLiteral("stan-release"));
        peer.finish();
    }
    EXPECT_TRUE(titles().contains(rolledBack)) << titles().join(" | ").toStdString();
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(stocks(), stock0);
    EXPECT_FALSE(tr4InJournal());

    // 3. Left with Yes.
    ib7seam::clearBoxes();
    newReturn({{am, ids::goodsA, 4}});
    toReceipt();
    ib7seam::answer(IB7_YES); // "Dokument do przeceny globalnej nie został zatwierdzony..."
    app_Command(QStringLiteral("DOKTABLE"));
    EXPECT_TRUE(titles().contains(QStringLiteral(
        "Dokument do przeceny globalnej nie został zatwierdzony. Czy przerwać przygotowywanie przeceny?")));
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(gp__Switch(-5), 0);

    // 4. The receipt's own save refused after the first half (a goods item blocked in the
    // warehouse): the transfers and the return are rolled back with it.
    ib7seam::clearBoxes();
    const Lot blocked = receipt(ids::magMain, ids::goodsBlocked, 5);
    const QStringList before4 = documents();
    newReturn({{blocked, ids::goodsBlocked, 5}, {as, ids::goodsA, 5}, {am, ids::goodsA, 10}});
    toReceipt();
    approveReceipt(nullptr);
    EXPECT_TRUE(titles().contains(rolledBack)) << titles().join(" | ").toStdString();
    EXPECT_EQ(documents(), before4);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(gp__Switch(-5), 0);

    // 5. Another workstation holds the documents section: the question names it, No
    // writes nothing.
    ib7seam::clearBoxes();
    testsupport::PeerProcess holder;
    startPeer(holder);
    ASSERT_EQ(holder.ask(QStringLiteral("hold 1 MAREK")), QStringLiteral("taken 0"));
    newReturn({{am, ids::goodsA, 10}, {as, ids::goodsA, 5}});
    toReceipt();
    ib7seam::answer(IB7_YES); // the approval's question
    ib7seam::answer(IB7_NO); // no retry
    approveReceipt(nullptr);
    bool asked = false;
    for (const ib7seam::Box& b : ib7seam::boxes())
        if (b.title.startsWith(QStringLiteral("Możliwość zapisu dokumentów przeceny jest chwilowo zablokowana"))) {
            asked = true;
            EXPECT_TRUE(b.description.contains(QStringLiteral("(MAREK, stanowisko STAN2)")))
                << b.description.toStdString();
        }
    EXPECT_TRUE(asked) << titles().join(" | ").toStdString();
    EXPECT_EQ(documents(), before4);
    EXPECT_FALSE(tr4InJournal());
    holder.ask(QStringLiteral("end"));
}

// A re-pricing stopped dead between its halves (a workstation of its own); another
// workstation works meanwhile; the station's next start rolls the whole run back and keeps
// the other's work.
TEST_F(Repricing, StoppedBetweenTheHalvesTheNextStartRollsTheRunBack)
{
    receipt(ids::magMain, ids::goodsA, 10);
    receipt(ids::magShop, ids::goodsA, 10);
    const QStringList before = documents();
    const Stock main0 = savescene::stockOf(ids::goodsA, ids::magMain);
    const Stock shop0 = savescene::stockOf(ids::goodsA, ids::magShop);
    mainWindowDestroyForTests();
    dokLinesTable = dokSecondTable = 0;
    b4_EndSet(-1);
    fl4closeAll();
    doktest::runStoppedStation(dir.path(), QStringLiteral("repricing"), QStringLiteral("repricing-halves:1"));
    {
        // The other workstation renames the shop meanwhile (its documents wait for the
        // section the stopped run still holds).
        testsupport::PeerProcess other;
        startPeer(other);
        EXPECT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
        EXPECT_EQ(other.ask(QStringLiteral("mag-rename 2 Sklep firmowy")), QStringLiteral("renamed 0"));
        other.finish();
    }
    doktest::restartStoppedStation(dir.path());
    ASSERT_TRUE(savescene::openTablesWithCheckpoints());
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(savescene::stockOf(ids::goodsA, ids::magMain), main0);
    z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, ids::magShop));
    EXPECT_EQ(z4readStr(hMagazyny, 4).trimmed(), QStringLiteral("Sklep firmowy"));
    EXPECT_EQ(savescene::stockOf(ids::goodsA, ids::magShop), shop0);
}

// The batch printing through the report manager's stand-in: a printout that keeps it busy
// for two reads of its state (two seconds of the suite clock) waits and prints every
// ticked document, each marked printed; one that stays busy past the bound is skipped
// with its message and nothing is marked.
class RepricingPrint : public Repricing {
protected:
    void SetUp() override
    {
        Repricing::SetUp();
        ASSERT_TRUE(run_.isValid() && progs_.isValid() && reports_.isValid());
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        log_ = run_.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log_));
        pl7setProgramFolder(progs_.path());
        appSettings.Katalog = reports_.path() + QStringLiteral("/");
        appSettings.SzybkiDruk = false;
        appSettings.Wydruk[size_t(app_PrintIndex(QStringLiteral("S"), 1))] = QStringLiteral("zwrot,HP1");
        appSettings.Wydruk[size_t(app_PrintIndex(QStringLiteral("P"), 1))] = QStringLiteral("przyjecie");
        for (const char* name : {"zwrot.vqr", "przyjecie.vqr"})
            ASSERT_TRUE(doktest::writeReportFile(reports_.filePath(QString::fromLatin1(name)), "Dokument"));
        ASSERT_TRUE(QFile::link(ddetest::doubleBinary(), progs_.filePath(QStringLiteral("reportdesk"))));
    }
    void TearDown() override
    {
        ddetest::killStartedDoubles(log_);
        qunsetenv("SUITE_DOUBLE_BUSY");
        qunsetenv("SUITE_DOUBLE_BUSY_READS");
        if (oldRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        Repricing::TearDown();
    }
    void startReportManager(const char* busy, const char* value)
    {
        ddetest::killStartedDoubles(log_);
        QFile::remove(log_);
        rp7resetForTests();
        qputenv(busy, value);
        ASSERT_TRUE(sysproc::startProgram(progs_.path(), QStringLiteral("reportdesk")));
        ASSERT_TRUE(ddetest::spinUntil([&] { return ddetest::logHas(log_, QStringLiteral("reportdesk READY")); }));
        qunsetenv(busy);
    }
    QStringList pokes() const { return ddetest::logLines(log_).filter(QStringLiteral("reportdesk POKE <R ")); }
    // Switch 14 of the stored document.
    bool printedMark(std::int32_t rec)
    {
        z4go(hDokument, rec);
        const QString flags = z4readChars(hDokument, 10);
        bool ok = false;
        return flags.size() >= 4 && (QString(flags.at(3)).toInt(&ok, 16) & 8) != 0;
    }
    QTemporaryDir run_, progs_, reports_;
    QString log_;
    QByteArray oldRuntime_;
};

TEST_F(RepricingPrint, EveryTickedDocumentWaitsForTheReportManager)
{
    const Lot a = receipt(ids::magMain, ids::goodsA, 10);
    const QString skipped
        = QStringLiteral("Menedżer wydruków jest zajęty zbyt długo, kolejny wydruk dokumentu został pominięty.");
    struct Case {
        const char* env;
        const char* value;
        bool printed;
    } cases[] = {{"SUITE_DOUBLE_BUSY_READS", "2", true}, {"SUITE_DOUBLE_BUSY", "1", false}};
    for (const Case& c : cases) {
        startReportManager(c.env, c.value);
        ib7seam::clearBoxes();
        newReturn({{a, ids::goodsA, 2}});
        toReceipt();
        const std::int64_t before = sysclock::tickMs();
        approveReceipt("=OK");
        ASSERT_EQ(gp__Docs().size(), 2u) << titles().join(" | ").toStdString();
        for (const GpDoc& d : gp__Docs()) EXPECT_EQ(printedMark(d.rec), c.printed) << d.kind.toStdString();
        EXPECT_EQ(int(titles().count(skipped)), c.printed ? 0 : 2) << titles().join(" | ").toStdString();
        if (c.printed) {
            const QStringList p = pokes();
            ASSERT_EQ(p.size(), 2);
            EXPECT_TRUE(p[0].contains(QStringLiteral("zwrot.vqr")) && p[0].contains(QStringLiteral("<PR HP1>")))
                << p[0].toStdString();
            EXPECT_TRUE(p[1].contains(QStringLiteral("przyjecie.vqr"))) << p[1].toStdString();
            EXPECT_EQ(ddetest::logLines(log_).filter(QStringLiteral("reportdesk BUSY")).size(), 2); // after the first
            EXPECT_GE(sysclock::tickMs() - before, 2000);
        } else {
            EXPECT_GE(sysclock::tickMs() - before, 2 * kReportManagerWaitMs);
        }
        EXPECT_FALSE(dokBusy);
    }
}

} // namespace
