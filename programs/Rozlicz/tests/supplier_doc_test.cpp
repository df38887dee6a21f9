// The supplier's document of a settlement: made from the window (its question, its
// window and the check of its data, the document with its lines, the lots invoiced, the
// settlement marked and its note), refused where there is nothing to invoice or a document
// was made already, stopped dead at each step and rolled back after another workstation's
// sale, and asked for on two workstations at once.

#include "programs/Rozlicz/tests/save_fixture.h"

#include "programs/Rozlicz/RozDost.h"
#include "programs/Rozlicz/RozOpts.h"

#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"

#include "ui/formseam.h"

#include "data/BQ_FMT.h"
#include "data/CB_N4.h"

#include "platform/system/sysclock.h"

#include <QProcess>

namespace {

using namespace roztest;
using namespace rozf;

constexpr int PZ_FAK = PZ_ILEFAK;
const QString kNumber = QStringLiteral("FV 9/2026");

// Drives the document command through the real window or by calling roz__WriteSupplierDoc, then
// reads the tables back. The readers below scan by record number and move the shared table
// handles, so a caller has to go to its record again before reading further fields.
class RozSupplierDoc : public RozSaveWindow {
protected:
    // Takes the callback and the window script down before the base fixture, also when a fatal
    // assertion has ended the test body early. Otherwise a leftover step could act on a window of
    // the next test.
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        RozSaveWindow::TearDown();
    }
    // KRESKA's settlement of three lines, saved before: lots 201 and 203 (F) 0.5 at 2.01,
    // lot 202 (P) 3 at 2.00, at 23% (or the quantity given for the F lines). Its id.
    static std::int32_t settlement(double fQty = 0.5)
    {
        // The lines below name their rate by its slot, 1, so the slot must hold 23% before the
        // settlement is saved.
        vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
        RozSave s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
        // Each line is set to zero in the loop and only lots 201, 202 and 203 get a quantity back,
        // which is how three lines remain out of a save built from many lots.
        s.nonZeroOnly = true;
        for (RozSaveLine& l : s.lines) {
            l.qty = Money();
            l.vat = 1;
            if (l.idf == 201 || l.idf == 203) l.qty = qty(fQty), l.cena = qty(2.01);
            if (l.idf == 202) l.qty = qty(3), l.cena = qty(2);
        }
        // A fatal assertion cannot be used in a function that returns a value. If the save fails,
        // the test is marked failed but goes on with the id returned here.
        EXPECT_EQ(roz__Save(s), ROZ_SAVED) << titles().join('|').toStdString();
        g4refreshFrom(rozListTable, 0);
        forms::testing::settle();
        return s.idr;
    }
    // The settlement shown from the list (Ctrl+P), then "Do&kument dostawcy...".
    void documentFor(std::int32_t idr)
    {
        // The form driver is made once and kept for later calls in the same test. Scripted steps
        // and box answers must be queued before calling this helper, because the menu command at
        // its end runs the question and the window through.
        RozTblFrm& w = window();
        if (!driver) {
            w.window()->resize(1000, 640);
            driver.emplace(w);
        }
        // Nothing is reopened when the wanted settlement is already on show, so a second call
        // tests the command on the view the first one left. From another settlement's view the
        // list has to come back first, since the row is looked for there.
        if (RozView.mode != 1 || RozView.settlementId != idr) {
            if (RozView.mode != 0) command(QStringLiteral("=VIEWROZ"));
            w.DTable1->setFocus();
            ASSERT_TRUE(goToSettlement(idr));
            driver->key(Qt::Key_P, Qt::ControlModifier);
            forms::testing::settle();
        }
        ASSERT_EQ(RozView.mode, 1);
        // Cleared just before the command, so titles() afterwards holds only the boxes this
        // command put up and tests can count them.
        ib7seam::clearBoxes();
        ASSERT_TRUE(menu(3, "<1DD>"));
    }
    // The live documents of kind D, by record.
    static std::vector<std::int32_t> supplierDocs()
    {
        // Deleted records still count in z4recCount and can still be reached by number, so they
        // are skipped explicitly. A rolled back document must not appear in the result.
        std::vector<std::int32_t> r;
        for (std::int32_t n = 1; n <= z4recCount(hDokument); ++n)
            if (z4go(hDokument, n) == 0 && z4deleted(hDokument) == 0 && z4readStr(hDokument, F_DK_RDOK) == "D")
                r.push_back(n);
        return r;
    }
    // The live lines joined to a document by its IDF, in record order. The test for deletion
    // matters here for the same reason as in supplierDocs.
    static std::vector<std::int32_t> docLines(std::int32_t idf)
    {
        std::vector<std::int32_t> r;
        for (std::int32_t n = 1; n <= z4recCount(hTowDok); ++n)
            if (z4go(hTowDok, n) == 0 && z4deleted(hTowDok) == 0 && z4readLong(hTowDok, F_TD_IDF) == idf)
                r.push_back(n);
        return r;
    }
    // Gives -1 when no lot has this id. The tests expect quantities of 0 or more, so a missing lot
    // fails the comparison instead of passing as an empty one.
    static double lotField(int idf, int field)
    {
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r)
            if (z4go(hTowPz, r) == 0 && z4readLong(hTowPz, PZ_IDF) == idf) return z4readDouble(hTowPz, field);
        return -1;
    }
    // Record numbers start at 1, so 0 means that the settlement was not found.
    static std::int32_t recOf(std::int32_t idr)
    {
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r)
            if (z4go(hRozlicz, r) == 0 && z4readLong(hRozlicz, RZ_IDR) == idr) return r;
        return 0;
    }
    // Rereads the record after moving to it, so the status is taken afresh. It leaves hRozlicz on
    // that settlement, and a caller may read its other fields straight afterwards.
    static QString statusOf(std::int32_t idr)
    {
        z4go(hRozlicz, recOf(idr));
        s4RereadRecord(hRozlicz);
        return z4readChars(hRozlicz, RZ_STATUS);
    }
};

// Settlements whose F lines end in half a grosz: each line's value rounded once to the
// hundredth (half to even), and the lines grid, the sums panel, the sums the form's save
// stores (roz__LastSums) and the supplier's document made from it all carry the sum of
// those values.
TEST_F(RozSupplierDoc, HalfGroszLinesGiveOneSumShownStoredAndCarriedOn)
{
    start();
    vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
    struct Case {
        double qty, price;
        const char* line; // each F line's value
    };
    // Chosen so that the order of rounding and adding shows. Two lines of 1.005 give 2.01 if added
    // first but 2.00 if rounded first; 2 x 4.98495 gives 9.97 against 9.96, and 2 x 0.00495 gives
    // 0.01 against 0.00. The last two products lie just under half a grosz: rounding them to four
    // places first would make 4.9850 and 0.0050, which a later rounding half up would turn into
    // 4.99 and 0.01.
    const Case cases[] = {{0.5, 2.01, "1.00"}, {2.505, 1.99, "4.98"}, {0.005, 0.99, "0.00"}};
    int n = 0;
    for (const Case& c : cases) {
        RozSave s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
        // Needed by the 0.005 case too: its F lines are worth 0.00, and a zero quantity line left
        // in the grid would match that value and spoil the count of two below.
        s.nonZeroOnly = true;
        for (RozSaveLine& l : s.lines) {
            l.qty = Money();
            l.vat = 1;
            if (l.idf == 201 || l.idf == 203) l.qty = qty(c.qty), l.cena = qty(c.price);
            if (l.idf == 202) l.qty = qty(3), l.cena = qty(2);
        }
        ASSERT_EQ(roz__Save(s), ROZ_SAVED) << titles().join('|').toStdString();
        g4refreshFrom(rozListTable, 0);
        forms::testing::settle();
        if (RozView.mode != 0) command(QStringLiteral("=VIEWROZ"));
        roz__Show(recOf(s.idr));
        forms::testing::settle();
        // Lots 201 and 203 carry the same quantity and price, so the expected sum is one line's
        // value twice. The P line, 3 x 2.00, must stay out of it.
        const Money line = Money::fromText(QString::fromLatin1(c.line)).value(), sum = line + line;
        // Gross is also worked out for one line and then doubled. For 4.98 at 23% that is 6.13 +
        // 6.13 = 12.26, while 23% on the net sum of 9.96 would give 12.25.
        const Money gross = vat4Calc(4, 1, line);
        RozTblFrm& w = window();
        const RozSums& sums = roz__LastSums();
        EXPECT_EQ(sums.netF, sum) << c.line;
        EXPECT_EQ(sums.grossF, gross + gross) << c.line;
        EXPECT_EQ(w.LSum[1]->caption(), fm4money(fmValue(sum))) << c.line;
        EXPECT_EQ(w.LSum[4]->caption(), fm4money(fmValue(gross + gross))) << c.line;
        int fLines = 0;
        for (int row = w.DTable2->fixedRows(); row < w.DTable2->rows(); ++row) {
            // A row counts only if net and gross both match, which passes over the P line with its
            // net of 6.00.
            if (cell(row, 25) != fm4money(fmValue(line)) || cell(row, 27) != fm4money(fmValue(gross))) continue;
            ++fLines;
        }
        EXPECT_EQ(fLines, 2) << c.line;
        // The supplier's document made from it.
        const QString number = QStringLiteral("FV %1/2027").arg(++n);
        fr7seam::enable();
        fr7seam::step(QStringLiteral("AskDokDost type DDText(0) ") + number);
        fr7seam::step(QStringLiteral("AskDokDost command =OK"));
        documentFor(s.idr);
        bool found = false;
        for (std::int32_t d : supplierDocs()) {
            z4go(hDokument, d);
            // Documents of the earlier cases are still in the table. The number, new for each
            // case, picks out this one.
            if (z4readStr(hDokument, F_DK_NUMER) != number) continue;
            found = true;
            EXPECT_EQ(Money::fromDouble(z4readDouble(hDokument, F_DK_SNETTO)), sum) << c.line;
            EXPECT_EQ(Money::fromDouble(z4readDouble(hDokument, F_DK_SBRUTTO)), gross + gross) << c.line;
        }
        EXPECT_TRUE(found) << c.line << titles().join('|').toStdString();
        // Ends this case's script, so that the next settlement is saved and shown with no steps
        // waiting.
        fr7seam::disable();
    }
}

TEST_F(RozSupplierDoc, TheDocumentOfASettlementInvoicesItsFLinesOnce)
{
    start();
    const std::int32_t idr = settlement();
    // No step types a date, so the document's two date fields show what the window offers by
    // itself: today, not the settlement's kDate.
    const QString today = fm4dateFromText(fm4todayText());
    fr7seam::enable();
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("roz_askdokdost")); });
    // OK without a number keeps the window open.
    fr7seam::step(QStringLiteral("AskDokDost command =OK"));
    // These steps go to the same window that refused the empty number. If it had closed on the
    // first OK, they would be left over and pendingSteps() would not be 0.
    fr7seam::step(QStringLiteral("AskDokDost type DDText(0) ") + kNumber);
    fr7seam::step(QStringLiteral("AskDokDost command =OK"));
    documentFor(idr);
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    ASSERT_FALSE(titles().isEmpty());
    EXPECT_EQ(titles()[0],
              QString::fromUtf8("Zostanie wygenerowany dokument dostawcy i zapisany w kartotece dokumentów, czy "
                                "kontynuować?"));

    const auto docs = supplierDocs();
    ASSERT_EQ(docs.size(), 1u) << titles().join('|').toStdString();
    z4go(hDokument, docs[0]);
    const std::int32_t idf = z4readLong(hDokument, F_DK_IDF);
    EXPECT_GT(idf, 0);
    EXPECT_EQ(z4readLong(hDokument, F_DK_IDDK), kMany);
    EXPECT_EQ(z4readLong(hDokument, F_DK_IDDK2), kMany);
    EXPECT_EQ(z4readStr(hDokument, F_DK_TYP), QStringLiteral("Z"));
    EXPECT_EQ(z4readStr(hDokument, F_DK_FLAGS), QStringLiteral("02000"));
    EXPECT_EQ(z4readStr(hDokument, F_DK_NUMER), kNumber);
    EXPECT_EQ(z4readStr(hDokument, F_DK_NUMER2), kNumber);
    EXPECT_EQ(z4readDate(hDokument, F_DK_DATA), today);
    EXPECT_EQ(z4readDate(hDokument, F_DK_DATA2), today);
    EXPECT_EQ(z4readStr(hDokument, F_DK_NALTYP), QStringLiteral("N_-"));
    EXPECT_EQ(z4readLong(hDokument, F_DK_KONTO), 1);
    EXPECT_EQ(z4readLong(hDokument, F_DK_TRANSPORT), 1);
    // Each line's 0.5 x 2.01 = 1.005 is 1.00 (half to even) before the sum.
    EXPECT_DOUBLE_EQ(z4readDouble(hDokument, F_DK_SNETTO), 2.00);
    // 1.00 at 23% is 1.23 for each line, twice 2.46. The P line's 6.00 is in neither sum.
    EXPECT_DOUBLE_EQ(z4readDouble(hDokument, F_DK_SBRUTTO), 2.46);
    EXPECT_EQ(z4readLong(hDokument, F_DK_ILEPOZ), 2);
    z4go(hRozlicz, recOf(idr));
    const QString number = z4readStr(hRozlicz, RZ_NUMER).trimmed();
    EXPECT_EQ(z4readText(hDokument, F_DK_OPIS).trimmed(), QStringLiteral("Do rozliczenia ") + number);
    // The F lines alone, without stock effect; the P line never.
    const auto lines = docLines(idf);
    ASSERT_EQ(lines.size(), 2u);
    for (std::int32_t n : lines) {
        z4go(hTowDok, n);
        EXPECT_EQ(z4readStr(hTowDok, F_TD_RDOK), QStringLiteral("D"));
        EXPECT_TRUE(z4readStr(hTowDok, F_TD_PM).isEmpty());
        EXPECT_DOUBLE_EQ(z4readDouble(hTowDok, F_TD_ILOSC), 0.5);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowDok, F_TD_CENA), 2.01);
    }
    // Each F lot rises by its own line's quantity, while the P lot stays at 0 although it is on
    // the same settlement.
    EXPECT_DOUBLE_EQ(lotField(201, PZ_FAK), 0.5);
    EXPECT_DOUBLE_EQ(lotField(203, PZ_FAK), 0.5);
    EXPECT_DOUBLE_EQ(lotField(202, PZ_FAK), 0);
    const QString status = statusOf(idr);
    // The mark of a settlement with a document is the x in second place. The other tests look for
    // it with mid(1).
    EXPECT_EQ(status.left(2), QString(QChar(31)) + QLatin1Char('x'));
    // Relies on statusOf having left hRozlicz on this settlement. The text must stand at the very
    // end of the note, closed by its line break.
    EXPECT_TRUE(z4readText(hRozlicz, RZ_OPIS)
                    .endsWith(QStringLiteral("Otrzymano dok. dostawcy nr. ") + kNumber + QStringLiteral(" z dnia ")
                              + fm4todayText() + QStringLiteral("\r\n")));
    EXPECT_TRUE(rozMemoText().contains(kNumber));
    // The settlement still shown with its lines.
    EXPECT_EQ(RozView.mode, 1);
    EXPECT_EQ(RozView.settlementId, idr);
    forms::testing::settle();
    // The third line's goods name in the grid shows that the lines were drawn again after the
    // save, beyond the view's mode and id being kept.
    EXPECT_EQ(cell(window().DTable2->fixedRows() + 2, 22), QStringLiteral("Zeszyt A5"));
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());

    // Again: refused at once.
    documentFor(idr);
    // The list has exactly one title, so the refusal comes before the question and before the
    // window, not after the user has filled it in.
    EXPECT_EQ(titles(),
              QStringList{QString::fromUtf8("Dokument dostawy został już wygenerowany dla tego rozliczenia!")});
    EXPECT_EQ(supplierDocs().size(), 1u);
}

TEST_F(RozSupplierDoc, NothingIsWrittenWithoutAnFLineOrWhenTheWindowIsLeft)
{
    start();
    // Taken before either settlement is saved. It serves only to show at the end that saving
    // changes the lots, so that comparing them with the later snapshot means something.
    const auto before = lots();
    const std::int32_t count = z4recCount(hDokument);
    // F lines of 0 or below only (a correction lowering them): refused after the question.
    documentFor(settlement(-0.5));
    // Two boxes: the question first, then the refusal. The window for the number is not reached.
    EXPECT_EQ(titles().size(), 2);
    EXPECT_TRUE(titles().value(1).startsWith(QString::fromUtf8("Na rozliczeniu brak pozycji fakturowanych")));
    // The window left by Escape; the question answered No.
    const std::int32_t idr = settlement();
    // The baseline for the two abandoned attempts is taken after the settlement's own save, which
    // writes to the lots itself.
    const auto settled = lots();
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AskDokDost key DDText(0) KEY_ESCAPE"));
    documentFor(idr);
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    // The settlement still shown with its lines.
    forms::testing::settle();
    EXPECT_EQ(cell(window().DTable2->fixedRows() + 2, 22), QStringLiteral("Zeszyt A5"));
    ib7seam::answer(IB7_NO);
    documentFor(idr);
    // Two attempts but one window: the first was left by Escape, and the No in the second stopped
    // the command before the window opened.
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    // The record count includes deleted records, so a document written and then taken back would
    // be noticed as well.
    EXPECT_EQ(z4recCount(hDokument), count);
    EXPECT_EQ(lots(), settled);
    EXPECT_NE(settled, before);
    EXPECT_FALSE(statusOf(idr).mid(1).startsWith(QLatin1Char('x')));
}

TEST_F(RozSupplierDoc, ASupplierHeldByAnotherWorkstationRefusesWithNothingWritten)
{
    start();
    const std::int32_t idr = settlement();
    std::int32_t supplier = 0;
    // The loop ends at the first match, because the peer locks by record number and not by the
    // supplier's id.
    for (std::int32_t r = 1; r <= z4recCount(hOsoby) && supplier == 0; ++r)
        if (z4go(hOsoby, r) == 0 && z4readLong(hOsoby, OS_IDDK) == kMany) supplier = r;
    testsupport::PeerProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("trade_peer"), {prog, QStringLiteral("STAN2")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(other.ask(QStringLiteral("lock OSOBY %1").arg(supplier)), QStringLiteral("locked 0"));
    const auto before = lots();
    const std::int32_t count = z4recCount(hDokument);
    ib7seam::clearBoxes();
    // The lock's retries paced on the suite's clock, frozen here: they pass at once.
    sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    // Called directly, without the question and the window, so the box about the lock is the only
    // one expected.
    EXPECT_EQ(roz__WriteSupplierDoc(recOf(idr), kNumber, kDate, kDate), ROZ_REFUSED);
    // The check above is not fatal, so this line is reached even when it fails and the clock does
    // not stay frozen for the steps that follow.
    sysclock::useRealTime();
    EXPECT_EQ(titles(),
              QStringList{QString::fromUtf8("Zablokowany dostęp do danych dostawcy. Proszę spróbować za chwilę.")});
    EXPECT_EQ(z4recCount(hDokument), count);
    EXPECT_EQ(lots(), before);
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());
    // Let go, it is made.
    ASSERT_EQ(other.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    // The same call with the same arguments now succeeds, which shows that the refusal left
    // neither a mark on the settlement nor a lock behind.
    EXPECT_EQ(roz__WriteSupplierDoc(recOf(idr), kNumber, kDate, kDate), ROZ_SAVED);
    other.finish();
}

// Sends the commands straight to the window, past the menu, so the check has to be in the hook
// itself. Each must answer with a single box, leave the settlement on show and add no document
// record.
TEST_F(RozSupplierDoc, ACommandReachingTheHookWithoutItsRightDoesNothing)
{
    start({24, 90});
    const std::int32_t idr = settlement();
    ASSERT_TRUE(goToSettlement(idr));
    command(QStringLiteral("=VIEWROZ"));
    ASSERT_EQ(RozView.mode, 1);
    const std::int32_t count = z4recCount(hDokument);
    for (const char* c : {"=GENDOST", "=KORYGUJ"}) {
        SCOPED_TRACE(c);
        ib7seam::clearBoxes();
        command(QString::fromLatin1(c));
        EXPECT_EQ(RozView.mode, 1);
        EXPECT_EQ(titles().size(), 1) << titles().join('|').toStdString();
    }
    EXPECT_EQ(z4recCount(hDokument), count);
}

// --- Stopped dead -----------------------------------------------------------------------------

class RozSupplierDocKilled : public RozSupplierDoc, public ::testing::WithParamInterface<const char*> { };

// One process saves the settlement, a second dies while writing the document, another workstation
// then sells from one of the lots, and only after that does the program start here and roll back.
// The order matters: the rollback has to undo the document's changes without undoing the later
// sale.
TEST_P(RozSupplierDocKilled, TheNextStartRollsBackAfterTheOtherWorkstationsSaleThenOneDocument)
{
    // Adds the lot that the other workstation will sell from. It is why 31 lines are prepared here
    // and 30 in the two workstation test.
    seedSaleableLot();
    // The settlement saved by the workstation itself (a unit of every lot, 31 lines).
    {
        testsupport::PeerProcess p;
        ASSERT_TRUE(startPeer(p, QStringLiteral("roz_peer"), QStringLiteral("TEMP")));
        ASSERT_EQ(p.ask(QStringLiteral("prepare 41 1 ") + kDate + QStringLiteral(" 1")), QStringLiteral("prepared 31"));
        // The 4 in the answer is the new settlement's id, used in the gendost command and in the
        // checks below.
        ASSERT_TRUE(p.ask(QStringLiteral("save")).startsWith(QStringLiteral("saved 0 4 ")));
        p.finish();
    }
    const auto before = lots();
    {
        testsupport::PeerProcess p;
        ASSERT_TRUE(startPeer(p, QStringLiteral("roz_peer"), QStringLiteral("TEMP"),
                              {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(GetParam())}));
        p.send(QStringLiteral("gendost 4 FV/1 ") + kDate);
        // No answer line may come, since the process has to die before finishing the command. The
        // crash status checked next tells this from an ordinary exit.
        EXPECT_TRUE(p.waitLine(QStringLiteral("gendost")).isEmpty()) << shown(QStringLiteral("TEMP")).toStdString();
        p.waitForExit(20000);
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    // The other workstation sells 3 of goods A (from lot 110, one of the settlement's F lots).
    ASSERT_NO_FATAL_FAILURE(otherSells());
    // Set before start(), because the rollback runs during the start and a box shown there would
    // have no scripted answer.
    ib7seam::setDefault(IB7_OK);
    start();
    EXPECT_FALSE(appEndCalled());
    // No supplier document nor its lines; the lots as they were but the sale's; the mark gone.
    EXPECT_TRUE(supplierDocs().empty());
    for (std::int32_t n = 1; n <= z4recCount(hTowDok); ++n) {
        z4go(hTowDok, n);
        EXPECT_TRUE(z4deleted(hTowDok) != 0 || z4readStr(hTowDok, F_TD_RDOK) != QLatin1String("D")) << n;
    }
    const auto after = lots();
    ASSERT_GE(after.size(), before.size());
    int changed = 0;
    // Compares lot by lot with the state before the document. Only the lot sold from may differ,
    // so a quantity invoiced but not taken back on any other lot raises the count above 1.
    for (std::size_t i = 0; i < before.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1);
    // Putting the whole old lot record back would lose these 3 sold units; leaving the record
    // alone could keep the invoiced unit. Both fields together show that only the document's part
    // was undone.
    EXPECT_GE(lotField(110, PZ_ILESPRZ), 3);
    EXPECT_DOUBLE_EQ(lotField(110, PZ_FAK), 0);
    EXPECT_FALSE(statusOf(4).mid(1).startsWith(QLatin1Char('x')));
    EXPECT_TRUE(sectionFree());
    // Made again: one document of the 16 F lines.
    ASSERT_EQ(roz__WriteSupplierDoc(recOf(4), QStringLiteral("FV/1"), kDate, kDate), ROZ_SAVED)
        << titles().join('|').toStdString();
    const auto docs = supplierDocs();
    ASSERT_EQ(docs.size(), 1u);
    z4go(hDokument, docs[0]);
    EXPECT_EQ(docLines(z4readLong(hDokument, F_DK_IDF)).size(), 16u);
    // One unit of the lot is on the settlement, so 2 would mean that the interrupted attempt was
    // still counted.
    EXPECT_DOUBLE_EQ(lotField(110, PZ_FAK), 1);
}

// The expectations are the same at each point, dost-commit:1 included: a stop there must still end
// with no document after the next start.
INSTANTIATE_TEST_SUITE_P(Points, RozSupplierDocKilled,
                         ::testing::Values("dost-header:1", "dost-line:5", "dost-lot:7", "dost-mark:1",
                                           "dost-commit:1"));

// --- Two workstations ---------------------------------------------------------------------------

TEST_F(RozSupplierDoc, OneSettlementOnTwoWorkstationsAtOnceGetsOneDocument)
{
    // Both peers are started before the settlement is made, and only the first one saves it. The
    // second has to find it in the shared tables by its id, 4.
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(startPeer(one, QStringLiteral("roz_peer"), QStringLiteral("STAN1")));
    ASSERT_TRUE(startPeer(two, QStringLiteral("roz_peer"), QStringLiteral("STAN2")));
    ASSERT_EQ(one.ask(QStringLiteral("prepare 41 1 ") + kDate + QStringLiteral(" 1")), QStringLiteral("prepared 30"));
    ASSERT_TRUE(one.ask(QStringLiteral("save")).startsWith(QStringLiteral("saved 0 4 ")));
    const QString ask = QStringLiteral("gendost 4 FV/2 ") + kDate;
    // Both requests are sent before either answer is awaited. Using ask() here would let the first
    // finish before the second began, and nothing would compete.
    one.send(ask);
    two.send(ask);
    const QString a = one.waitLine(QStringLiteral("gendost")), b = two.waitLine(QStringLiteral("gendost"));
    // Compares two truth values, so it holds only when exactly one peer answers gendost 0. Two
    // successes fail it, and so do two refusals.
    EXPECT_NE(a == QLatin1String("gendost 0"), b == QLatin1String("gendost 0"))
        << a.toStdString() << " / " << b.toStdString();
    const QString refused = a == QLatin1String("gendost 0") ? QStringLiteral("STAN2") : QStringLiteral("STAN1");
    // The loser must be refused because the document already exists, not because of a lock or some
    // other error.
    EXPECT_TRUE(shown(refused).contains(QString::fromUtf8("Dokument dostawy został już wygenerowany")))
        << shown(refused).toStdString();
    one.finish();
    two.finish();
    start();
    EXPECT_EQ(supplierDocs().size(), 1u);
    // Each lot has one unit on the settlement. A value of 2 would mean that both workstations had
    // added their quantity, even with a single document left in the table.
    EXPECT_DOUBLE_EQ(lotField(201, PZ_FAK), 1);
}

} // namespace
