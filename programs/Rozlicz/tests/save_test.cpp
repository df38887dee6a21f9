// Saving a settlement on a seeded data folder: the numbering, what the save writes by the
// options and the quantities, the supplier's settlement saved meanwhile, the form's
// question and refusals, a new user's save through the window, saves stopped dead and
// rolled back after another workstation worked, and two workstations saving at once.

#include "programs/Rozlicz/tests/save_fixture.h"

#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/T_NUMROZ.h"
#include "programs/Rozlicz/later_parts.h"
#include "programs/Rozlicz/rozfields.h"

#include "trade/T_TRANS.h"

#include "views/MV_C7.h"

#include "ui/formseam.h"

#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/dictionary.h"

#include "platform/forms/links.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"

#include "ui/tests/dde_fixture.h"
#include "ui/tests/real_reportdesk.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/Money.h"
#include "data/T_PROJ.h"
#include "trade/T3_VAT.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace {

using namespace roztest;
using namespace rozf;

// --- Numbering -------------------------------------------------------------------------------

TEST_F(RozSaveTest, NumbersFollowTheMaskAndTheLastCounterOfTheDatesPeriod)
{
    start();
    const QString b = QStringLiteral("B");
    // The scheme without a mask, its start number 100.
    ASSERT_EQ(slow4setText(QString(), b, 30, 22, 7), 0);
    ASSERT_EQ(slow4setText(QStringLiteral("S:100"), b, 30, 22, 8), 0);
    QString numwew = QStringLiteral("x");
    EXPECT_EQ(Num_NewRozNumber(b, QStringLiteral("20010305"), numwew), QStringLiteral("---"));
    EXPECT_TRUE(numwew.isEmpty());
    struct Case {
        const char* what;
        const char* mask;
        std::vector<std::pair<const char*, const char*>> saved; // date, NUMWEW of settlements there
        const char* date;
        int answer; // to the changed-criterion question, 0 none asked
        const char* number;
        const char* numwew;
    };
    const Case cases[] = {
        {"the start number", "#N/#M", {}, "20010305", 0, "100/03", "000100M"},
        {"two digits before 2000", "R-#N/#R", {}, "19990610", 0, "R-100/99", "000100R"},
        {"a new month", "#N/#M/#R", {{"20010215", "000041M"}}, "20010305", 0, "1/03/2001", "000001M"},
        {"the same month", "#N/#M/#R", {{"20010302", "000041M"}}, "20010305", 0, "42/03/2001", "000042M"},
        {"monthly to yearly, No", "#N/#R", {{"20010302", "000041M"}}, "20010305", IB7_NO, "1/2001", "000001R"},
        {"monthly to yearly, Yes", "#N/#R", {{"20010302", "000041M"}}, "20010305", IB7_YES, "42/2001", "000042R"},
        {"no date token", "R-#N", {{"20010101", "000041N"}}, "20050707", 0, "R-42", "000042N"},
        {"#4 resets yearly", "#N-#4", {{"20001230", "000007R"}}, "20010102", 0, "1-2001", "000001R"},
        {"#W and an unknown token", "#N#X/#W#", {{"20010101", "000003N"}}, "20010102", 0, "4/2001", "000004N"},
        // A date in a month before the last settlement's goes on with that month's numbers.
        {"an earlier month",
         "#N/#M/#R",
         {{"20010215", "000041M"}, {"20010310", "000003M"}},
         "20010220",
         0,
         "42/02/2001",
         "000042M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier case's settlements removed for good: a deleted record keeps its number
        // for the numbering.
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
            z4go(hRozlicz, r);
            z4lock(hRozlicz, r);
            z4delete(hRozlicz);
            z4flush(hRozlicz);
        }
        ASSERT_EQ(z4pack(hRozlicz), 0);
        for (const auto& [date, counter] : c.saved) appendSettlement(date, counter, kFew);
        ib7seam::clearBoxes();
        if (c.answer) ib7seam::answer(c.answer);
        const QString mask = QString::fromLatin1(c.mask);
        QString letter;
        const std::int32_t counter = Num_RozCounter(mask, QString::fromLatin1(c.date), letter);
        EXPECT_EQ(Num_RozFormat(mask, counter, QString::fromLatin1(c.date)), QString::fromLatin1(c.number));
        EXPECT_EQ(QString::number(counter).rightJustified(6, QLatin1Char('0')) + letter, QString::fromLatin1(c.numwew));
        EXPECT_EQ(titles().size(), c.answer ? 1 : 0)
            << titles().join('|').toStdString()
            << (ib7seam::boxes().empty() ? std::string() : ib7seam::boxes()[0].description.toStdString());
    }
    struct Period {
        const char* letter;
        const char* one;
        const char* two;
        bool same;
    };
    for (const Period& p : std::initializer_list<Period>{{"D", "20010305", "20010305", true},
                                                         {"D", "20010305", "20010306", false},
                                                         {"M", "20010305", "20010330", true},
                                                         {"4", "20010105", "20011230", true},
                                                         {"R", "20001230", "20010101", false},
                                                         {"N", "19990101", "20260101", true},
                                                         {"X", "20010305", "20010305", false}})
        EXPECT_EQ(
            Num_RozSamePeriod(QString::fromLatin1(p.letter), QString::fromLatin1(p.one), QString::fromLatin1(p.two)),
            p.same)
            << p.letter << " " << p.one << " " << p.two;
}

// --- What a save writes --------------------------------------------------------------------

TEST_F(RozSaveTest, TheLinesAndLotsFollowTheOptionAndTheQuantities)
{
    start();
    struct Case {
        const char* what;
        bool nonZeroOnly;
        double quantity; // every line's; < -100: as proposed (sold less settled)
        std::size_t lines;
        const char* flags;
        double settled; // each lot's ILEROZ after
    };
    const Case cases[] = {
        {"all zero, every line", false, 0, kManyLots, "0", 2},
        {"all zero, only quantities", true, 0, 0, "1", 2},
        {"negative", false, -1.5, kManyLots, "0", 0.5},
        {"as proposed", true, -1000, kManyLots, "1", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = lots();
        RozSave s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
        ASSERT_EQ(s.lines.size(), std::size_t(kManyLots));
        s.nonZeroOnly = c.nonZeroOnly;
        for (RozSaveLine& l : s.lines)
            if (c.quantity > -100) l.qty = qty(c.quantity);
        s.lines[3].vat = 52;
        ASSERT_EQ(roz__Save(s), ROZ_SAVED) << titles().join('|').toStdString();
        ASSERT_GT(s.rec, 0);
        z4go(hRozlicz, s.rec);
        EXPECT_EQ(z4readChars(hRozlicz, RZ_FLAGS).left(1), QString::fromLatin1(c.flags));
        EXPECT_EQ(z4readStr(hRozlicz, RZ_NUMER), s.number);
        EXPECT_EQ(z4readLong(hRozlicz, RZ_IDD), kMany);
        const auto lines = linesOf(s.idr);
        EXPECT_EQ(lines.size(), c.lines);
        if (!lines.empty()) {
            z4go(hTowRoz, lines[3]);
            EXPECT_EQ(z4readLong(hTowRoz, TR_VAT), 2);
            EXPECT_EQ(z4readLong(hTowRoz, TR_LP), 4);
            EXPECT_DOUBLE_EQ(z4readDouble(hTowRoz, TR_ILEDOST), 10);
            EXPECT_DOUBLE_EQ(z4readDouble(hTowRoz, TR_ILOSC), c.quantity > -100 ? c.quantity : 4);
        }
        if (c.quantity == 0) EXPECT_EQ(lots(), before);
        for (int i = 1; i <= kManyLots; ++i) EXPECT_DOUBLE_EQ(lotSettled(200 + i), c.settled) << i;
        // Put the lots back for the next case.
        for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
            z4go(hTowPz, r);
            if (z4readLong(hTowPz, PZ_IDD) != kMany) continue;
            z4lock(hTowPz, r);
            z4writeDouble(2.0, hTowPz, PZ_ILEROZ);
            z4flush(hTowPz);
        }
    }
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());
}

TEST_F(RozSaveTest, ASettlementSavedMeanwhileWithAnEarlierDateRefusesTheSave)
{
    start();
    RozSave s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
    // Another workstation saved one for the supplier dated before the latest (id 2 of the
    // seeded ones, 2026-12-01): its id is the highest.
    appendSettlement("20261101", "", kMany);
    const auto before = lots();
    ib7seam::clearBoxes();
    const std::int32_t count = z4recCount(hRozlicz);
    EXPECT_EQ(roz__Save(s), ROZ_REFUSED);
    ASSERT_EQ(titles().size(), 1) << titles().join('|').toStdString();
    EXPECT_TRUE(titles()[0].startsWith(QString::fromUtf8("Program wykrył, że podczas przeglądania rozliczenia powstało "
                                                         "jakieś nowe rozliczenie")));
    EXPECT_EQ(z4recCount(hRozlicz), count);
    EXPECT_EQ(lots(), before);
    EXPECT_TRUE(sectionFree());
    // Prepared again, it is saved.
    s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
    EXPECT_EQ(roz__Save(s), ROZ_SAVED);
}

// --- Through the window --------------------------------------------------------------------

TEST_F(RozSaveWindow, TheSaveQuestionAndTheRefusalsInOrder)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("KRESKA"));
    ASSERT_EQ(RozView.lineCount, kManyLots);
    const std::int32_t count = z4recCount(hRozlicz);
    // Cancel stays in the new settlement, nothing written.
    ib7seam::answer(IB7_CANCEL);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(RozView.mode, 2);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_EQ(titles()[0], QString::fromUtf8("\r\nCzy zatwierdzić i zapisać rozliczenie ?"));
    // The refusals of the checks, each leaving the form with the focus where it says.
    struct Refusal {
        const char* what;
        int field;
        QString text; // put into the field first
        forms::Control* focus; // the control with the focus after
        bool asked; // a question answered No
        const char* title;
    };
    RozTblFrm& w = window();
    const Refusal refusals[] = {
        {"no date, No", RZ_DATA, QStringLiteral("  -  -    "), w.C7Masked1, true,
         "Rozliczenie niekompletne (brak daty wystawienia).\r\nCzy wpisać dzisiejszą datę ?"},
        {"no group", 21, QString(), w.C7Text[3], false,
         "Nie podano grupy rozliczeniowej ... zapis rozliczenia nie jest możliwy."},
        {"no supplier name", 20, QString(), w.C7Text[1], false,
         "Nie podano dostawcy ... zapis rozliczenia nie jest możliwy."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const QString was = c7readJ(1, hRozlicz, r.field);
        c7writeJ(r.text, 1, hRozlicz, r.field);
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_YES);
        if (r.asked) ib7seam::answer(IB7_NO);
        drive.key(Qt::Key_P, Qt::ControlModifier);
        forms::testing::settle();
        EXPECT_EQ(RozView.mode, 2);
        const QStringList t = titles();
        ASSERT_GE(t.size(), 2) << t.join('|').toStdString();
        EXPECT_EQ(t[1], QString::fromUtf8(r.title));
        EXPECT_EQ(w.activeControl(), r.focus);
        c7writeJ(was, 1, hRozlicz, r.field);
        ib7seam::clearBoxes();
    }
    EXPECT_EQ(z4recCount(hRozlicz), count);
    // No drops the new settlement: the list, the lots untouched.
    const auto before = lots();
    ib7seam::answer(IB7_NO);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(RozView.mode, 0);
    EXPECT_EQ(z4recCount(hRozlicz), count);
    EXPECT_EQ(lots(), before);
}

TEST_F(RozSaveWindow, SavedFromTheWindowItIsShownNumberedAndThePrintIsOffered)
{
    forms::testing::FormDriver& drive = prepared(QStringLiteral("BIURO"));
    ASSERT_EQ(RozView.lineCount, 2);
    ib7seam::answer(IB7_YES); // save
    ib7seam::answer(IB7_NO); // print
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    const QStringList t = titles();
    ASSERT_EQ(t.size(), 2) << t.join('|').toStdString();
    EXPECT_EQ(t[1], QString::fromUtf8("Czy wydrukować dokumenty rozliczenia?"));
    ASSERT_EQ(RozView.mode, 1);
    const std::int32_t rec = roz__CurrentRec();
    ASSERT_GT(rec, 0);
    z4go(hRozlicz, rec);
    EXPECT_EQ(z4readStr(hRozlicz, RZ_NUMER), QStringLiteral("RZ/1/") + QDate::currentDate().toString("MM/yyyy"));
    EXPECT_EQ(window().C7Label[2]->caption().trimmed(), z4readStr(hRozlicz, RZ_NUMER));
    EXPECT_EQ(z4readChars(hRozlicz, RZ_KW).trimmed(), a4scrambleUser().left(15).trimmed());
    EXPECT_EQ(linesOf(z4readLong(hRozlicz, RZ_IDR)).size(), 2u);
    EXPECT_DOUBLE_EQ(lotSettled(200 + kManyLots + 1), 3);
    EXPECT_TRUE(sectionFree());
    EXPECT_FALSE(tr4InJournal());
}

// A new settlement prepared after the list has painted settlements with notes: the note box
// shows nothing and the settlement is saved with no note; one typed into it is saved.
TEST_F(RozSaveWindow, ANewSettlementIsSavedWithItsOwnNoteNotThatOfTheLastRowPainted)
{
    start();
    RozTblFrm& w = window();
    w.window()->resize(1000, 640);
    forms::testing::FormDriver drive(w);
    for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
        ASSERT_EQ(z4go(hRozlicz, r), 0);
        ASSERT_EQ(z4lock(hRozlicz, r), 0);
        z4writeText(QStringLiteral("Notatka rozliczenia %1").arg(r), hRozlicz, RZ_OPIS);
        z4flush(hRozlicz);
    }
    fr7seam::enable();
    struct Case {
        const char* supplier;
        const char* typed; // the note typed into the new settlement, "" none
    };
    for (const Case& c : {Case{"BIURO", ""}, Case{"KRESKA", "Dostawa w grudniu"}}) {
        SCOPED_TRACE(c.supplier);
        // The list painted again: every row's note passes through the note of the window.
        if (RozView.mode != 0) drive.key(Qt::Key_P, Qt::ControlModifier);
        forms::testing::settle();
        ASSERT_EQ(RozView.mode, 0);
        g4refresh(rozListTable);
        w.DTable1->setFocus();
        forms::testing::settle();
        drive.key(Qt::Key_N, Qt::ControlModifier);
        forms::testing::settle();
        ASSERT_EQ(RozView.mode, 2);
        drive.type(QStringLiteral("C7Text"), 0, QString::fromLatin1(c.supplier));
        drive.key(Qt::Key_Return);
        forms::testing::settle();
        ASSERT_GT(RozView.lineCount, 0);
        EXPECT_EQ(w.C7Text[2]->text().trimmed(), QString());
        if (*c.typed) {
            // Its first letter typed into the note's line opens the editor with it; the rest
            // is typed there.
            fr7seam::step(QStringLiteral("MemoEdit type EText(0) ") + QString::fromLatin1(c.typed).mid(1));
            fr7seam::step(QStringLiteral("MemoEdit key EText(0) KEY_RETURN,2"));
            drive.clickAt(drive.placeOf(QStringLiteral("C7Text"), 2));
            drive.type(QStringLiteral("C7Text"), 2, QString::fromLatin1(c.typed).left(1));
            forms::testing::settle();
            EXPECT_EQ(fr7seam::pendingSteps(), 0);
        }
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_YES); // save
        ib7seam::answer(IB7_NO); // print
        drive.key(Qt::Key_P, Qt::ControlModifier);
        forms::testing::settle();
        ASSERT_EQ(RozView.mode, 1) << titles().join('|').toStdString();
        const std::int32_t rec = roz__CurrentRec();
        ASSERT_GT(rec, 0);
        z4go(hRozlicz, rec);
        s4RereadRecord(hRozlicz);
        EXPECT_EQ(z4readText(hRozlicz, RZ_OPIS), QString::fromLatin1(c.typed));
    }
    fr7seam::disable();
}

// --- Stopped dead ------------------------------------------------------------------------------

struct Kill {
    const char* point;
    bool documentsFirst; // the documents program starts on the workstation before
};

void PrintTo(const Kill& k, std::ostream* os) { *os << k.point << (k.documentsFirst ? " documents first" : ""); }

class RozSaveKilled : public RozSaveTest, public ::testing::WithParamInterface<Kill> { };

TEST_P(RozSaveKilled, TheNextStartRollsBackAfterTheOtherWorkstationsSale)
{
    const Kill& k = GetParam();
    seedSaleableLot();
    const auto before = lots();
    {
        testsupport::PeerProcess p;
        ASSERT_TRUE(startPeer(p, QStringLiteral("roz_peer"), QStringLiteral("TEMP"),
                              {QStringLiteral("SUITE_KILL_POINT=") + QString::fromLatin1(k.point)}));
        // A unit of every lot, the one of the sale too.
        ASSERT_EQ(p.ask(QStringLiteral("prepare 41 1 ") + kDate + QStringLiteral(" 1")), QStringLiteral("prepared 31"));
        p.send(QStringLiteral("save"));
        EXPECT_TRUE(p.waitLine(QStringLiteral("saved")).isEmpty()) << shown(QStringLiteral("TEMP")).toStdString();
        p.waitForExit(20000);
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    if (k.documentsFirst) {
        testsupport::PeerProcess d;
        ASSERT_TRUE(startPeer(d, QStringLiteral("save_peer"), QStringLiteral("TEMP")));
        d.send(QStringLiteral("check 1"));
        EXPECT_EQ(d.waitLine(QStringLiteral("app-end")), QStringLiteral("app-end"));
        EXPECT_TRUE(shown(QStringLiteral("TEMP")).contains(QStringLiteral("ROZLICZENIA")))
            << shown(QStringLiteral("TEMP")).toStdString();
    }
    // The other workstation sells 3 of goods A meanwhile.
    ASSERT_NO_FATAL_FAILURE(otherSells());
    // The settlements program starts again on the workstation: the save is rolled back.
    ib7seam::setDefault(IB7_OK);
    start();
    EXPECT_FALSE(appEndCalled());
    EXPECT_EQ(liveSettlements(), 3);
    EXPECT_TRUE(linesOf(4).empty());
    for (std::int32_t n = 1; n <= z4recCount(hTowRoz); ++n) {
        z4go(hTowRoz, n);
        EXPECT_TRUE(z4deleted(hTowRoz) != 0 || z4readLong(hTowRoz, 2) <= 3) << n;
    }
    // The lots as they were but the one of the sale (whose issue adds a record of its own).
    const auto after = lots();
    ASSERT_GE(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1);
    for (std::int32_t r = 1; r <= z4recCount(hTowPz); ++r) {
        z4go(hTowPz, r);
        if (z4readLong(hTowPz, PZ_IDF) != 110) continue;
        // The sale's record is left as it stands (its goods' stock recounted after it), the
        // settled quantity the stopped save kept never reached it.
        EXPECT_GE(z4readDouble(hTowPz, PZ_ILESPRZ), 3);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowPz, PZ_ILEROZ), 0);
    }
    EXPECT_TRUE(sectionFree());
    // The same number as the stopped save would have had.
    RozSave s = roz__SaveFromLots(fl4.branchId, kMany, 1, kDate);
    ASSERT_EQ(roz__Save(s), ROZ_SAVED) << titles().join('|').toStdString();
    EXPECT_EQ(s.number, QStringLiteral("RZ/1/12/2026"));
}

INSTANTIATE_TEST_SUITE_P(Points, RozSaveKilled,
                         ::testing::Values(Kill{"roz-begin:1", false}, Kill{"journal-entry:3", false},
                                           Kill{"roz-line:17", false}, Kill{"roz-lot:9", true},
                                           Kill{"roz-header:1", false}, Kill{"roz-commit:1", false}));

// --- Two workstations ---------------------------------------------------------------------------

TEST_F(RozSaveTest, OneSupplierSavedOnTwoWorkstationsAtOnceIsSavedOnce)
{
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(startPeer(one, QStringLiteral("roz_peer"), QStringLiteral("STAN1")));
    ASSERT_TRUE(startPeer(two, QStringLiteral("roz_peer"), QStringLiteral("STAN2")));
    for (auto* p : {&one, &two})
        ASSERT_EQ(p->ask(QStringLiteral("prepare 42 1 ") + kDate), QStringLiteral("prepared 2"));
    one.send(QStringLiteral("save"));
    two.send(QStringLiteral("save"));
    const QString a = one.waitLine(QStringLiteral("saved")), b = two.waitLine(QStringLiteral("saved"));
    EXPECT_NE(a.startsWith(QStringLiteral("saved 0")), b.startsWith(QStringLiteral("saved 0")))
        << a.toStdString() << " / " << b.toStdString();
    const QString refused = a.startsWith(QStringLiteral("saved 0")) ? QStringLiteral("STAN2") : QStringLiteral("STAN1");
    EXPECT_TRUE(shown(refused).contains(QStringLiteral("nowe rozliczenie"))) << shown(refused).toStdString();
    one.finish();
    two.finish();
    start();
    EXPECT_DOUBLE_EQ(lotSettled(200 + kManyLots + 1), 3);
    EXPECT_DOUBLE_EQ(lotSettled(200 + kManyLots + 2), 3);
    EXPECT_EQ(liveSettlements(), 4);
}

TEST_F(RozSaveTest, TwoSuppliersSavedRoundAfterRoundNeverShareANumber)
{
    // A supplier of its own for the second workstation.
    tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
    ASSERT_TRUE(tradetest::openTables());
    tradetest::append(hOsoby,
                      {{"IDLAN", QStringLiteral("B")},
                       {"IDDK", 43},
                       {"INDEKS", 43},
                       {"NAZWA", QStringLiteral("Trzeci")},
                       {"NAZWASK", QStringLiteral("TRZECI")}});
    tradetest::append(hTowPz,
                      {{"IDLAN", QStringLiteral("B")},
                       {"IDF", 300},
                       {"RDOK", QStringLiteral("P")},
                       {"CDATA", QStringLiteral("10000")},
                       {"POZ", 1},
                       {"IDT", 7},
                       {"IDD", 43},
                       {"GRUPA", 1},
                       {"TYP", QStringLiteral("P")},
                       {"ILE", 5.0},
                       {"ILESPRZ", 1.0}});
    tradetest::closeWorkstation();
    constexpr int kRounds = 50;
    testsupport::PeerProcess one, two;
    ASSERT_TRUE(startPeer(one, QStringLiteral("roz_peer"), QStringLiteral("STAN1")));
    ASSERT_TRUE(startPeer(two, QStringLiteral("roz_peer"), QStringLiteral("STAN2")));
    one.send(QStringLiteral("rounds %1 42 1 %2").arg(kRounds).arg(kDate));
    two.send(QStringLiteral("rounds %1 43 1 %2").arg(kRounds).arg(kDate));
    EXPECT_EQ(one.waitLine(QStringLiteral("rounds"), 120000), QStringLiteral("rounds %1 0").arg(kRounds));
    EXPECT_EQ(two.waitLine(QStringLiteral("rounds"), 120000), QStringLiteral("rounds %1 0").arg(kRounds));
    one.finish();
    two.finish();
    start();
    QSet<QString> numbers;
    QSet<int> counters;
    for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
        z4go(hRozlicz, r);
        if (z4readLong(hRozlicz, RZ_IDR) <= 3) continue;
        numbers.insert(z4readStr(hRozlicz, RZ_NUMER));
        counters.insert(z4readStr(hRozlicz, RZ_NUMWEW).left(6).toInt());
    }
    EXPECT_EQ(numbers.size(), 2 * kRounds);
    EXPECT_EQ(counters.size(), 2 * kRounds);
    EXPECT_TRUE(counters.contains(1) && counters.contains(2 * kRounds));
    EXPECT_DOUBLE_EQ(lotSettled(300), 1);
}

} // namespace

namespace {

// --- Printing ----------------------------------------------------------------------------------

class RozPrint : public roztest::RozProgram {
protected:
    // The report manager's double, busy for that many reads after each report (none: 0).
    static bool startDesk(ddetest::ReportDesk& desk, const char* busyReads = nullptr)
    {
        if (busyReads) qputenv("SUITE_DOUBLE_BUSY_READS", busyReads);
        const bool ok = desk.start(QStringLiteral(DDE_DOUBLE));
        qunsetenv("SUITE_DOUBLE_BUSY_READS");
        return ok;
    }
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        start();
        reports = prog + QStringLiteral("/RAPORTY");
        QDir().mkpath(reports);
    }
    void report(const char* suffix)
    {
        ASSERT_TRUE(writeReportStub(reports + QStringLiteral("/h_roz1") + QString::fromLatin1(suffix) + "vqr",
                                    "Rozliczenie", 0));
    }
    // The ROZLICZ record of the seeded settlement idr.
    static std::int32_t recOf(std::int32_t idr)
    {
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r)
            if (z4go(hRozlicz, r) == 0 && z4readLong(hRozlicz, 2) == idr) return r;
        return 0;
    }
    QString poke(const char* verb, const char* suffix, std::int32_t rec, const QString& extra = QString()) const
    {
        return QStringLiteral("reportdesk POKE <R %1,%2 ,ROZLICZ,%3,%4,0> %5")
            .arg(QString::fromLatin1(verb), reports + QStringLiteral("/h_roz1") + QString::fromLatin1(suffix) + "vqr")
            .arg(rec)
            .arg(forms::linkApplication(), extra)
            .trimmed();
    }
    QString reports;
};

TEST_F(RozPrint, FAndPReportsTheSecondOnceTheReportManagerIsIdle)
{
    report("f.");
    report("p.");
    ddetest::ReportDesk desk;
    ASSERT_TRUE(startDesk(desk, "2"));
    rozSettings.ParamWydruku = 2; // the approver's line
    const std::int32_t rec = recOf(2);
    roz__Print(rec);
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return (pokes = desk.pokes()).size() >= 2; }));
    for (QString& p : pokes) p = p.trimmed();
    const QString signature = QStringLiteral(" <*W MAREK MAGAZYNIE.*>");
    EXPECT_EQ(pokes, QStringList({poke("RP7GPRINT", "f.", rec, signature), poke("RP7GPRINT", "p.", rec, signature)}));
    // The P report went after the manager read busy and then idle again.
    const QStringList lines = ddetest::logLines(desk.log);
    EXPECT_LT(lines.indexOf(QRegularExpression(QStringLiteral(".*BUSY.*"))),
              lines.indexOf(QRegularExpression(QStringLiteral(".*POKE.*h_roz1p.*"))));
    EXPECT_FALSE(roz_busy);
}

TEST_F(RozPrint, TextPrintoutsFallBackToThePlainFileAndAMissingFileSaysSo)
{
    report("f.");
    ddetest::ReportDesk desk;
    ASSERT_TRUE(startDesk(desk));
    rozSettings.ParamWydruku = 1;
    const std::int32_t rec = recOf(3); // F lines alone
    roz__Print(rec);
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return !(pokes = desk.pokes()).isEmpty(); }));
    EXPECT_EQ(pokes.front().trimmed(), poke("RP7CRTPRINT", "f.", rec));
    // Without the F file: the box, nothing sent.
    QFile::remove(reports + QStringLiteral("/h_roz1f.vqr"));
    ib7seam::clearBoxes();
    roz__Print(rec);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_TRUE(titles()[0].startsWith(QStringLiteral("na dysku brak pliku z szablonem raportu (")));
    // Without the P file nothing is said.
    ib7seam::clearBoxes();
    roz__Print(recOf(1));
    EXPECT_TRUE(titles().isEmpty());
}

// The definitions the build installs (its RAPORTY beside the program): the text printouts
// of a settlement with F and P lines go to the report manager, no box says a file is missing.
TEST_F(RozPrint, TheShippedDefinitionsPrintBothKindsOfLines)
{
    const QString shipped = QFileInfo(QStringLiteral(ROZLICZ_EXE)).absolutePath() + QStringLiteral("/RAPORTY/");
    for (const char* suffix : {"f.", "ft.", "p.", "pt."}) {
        const QString name = QStringLiteral("h_roz1") + QString::fromLatin1(suffix) + QStringLiteral("vqr");
        ASSERT_TRUE(QFile::copy(shipped + name, reports + QLatin1Char('/') + name)) << name.toStdString();
    }
    ddetest::ReportDesk desk;
    ASSERT_TRUE(startDesk(desk));
    rozSettings.ParamWydruku = 1; // the text printouts
    const std::int32_t rec = recOf(2);
    ib7seam::clearBoxes();
    roz__Print(rec);
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return (pokes = desk.pokes()).size() >= 2; }));
    for (QString& p : pokes) p = p.trimmed();
    EXPECT_EQ(pokes, QStringList({poke("RP7CRTPRINT", "ft.", rec), poke("RP7CRTPRINT", "pt.", rec)}));
    EXPECT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
}

// The settlement's print on the real report manager, a process of its own in the program
// folder over its tables with the definitions the build installs: the graphic printouts and
// the text ones (each with its F and P lines) into PDF, read back with the lines' sums as
// the settlement keeps them: net and gross of the F lines, the gross to pay out of the P
// lines; no message box on either side.
TEST_F(RozPrint, TheShippedDefinitionsPrintTheSettlementsSumsToPdf)
{
    ddetest::RealReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), prog, QString()));
    const std::int32_t rec = recOf(2);
    ASSERT_GT(rec, 0);
    ASSERT_EQ(z4go(hRozlicz, rec), 0);
    const QString numer = z4readStr(hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("NUMER"))).trimmed();
    const QString idlan = z4readStr(hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("IDLAN"))).trimmed();
    const std::int32_t idr = z4readLong(hRozlicz, 2);
    // The lines as the program sums them: each line's net and its gross.
    auto field = [](const char* name) { return z4fieldNumber(hTowRoz, QString::fromLatin1(name)); };
    auto money = [](double v) { return Money::fromDouble(v).value_or(Money()); };
    vat4Load(); // the VAT rates, as the start loads them
    // The settlement's lines at a rate of the dictionary, so that they have a gross.
    std::int16_t slot = 0;
    while (slot < 20 && vat4Rate(slot).toDouble() <= 0) ++slot;
    ASSERT_LT(slot, 20) << "no VAT rate above 0";
    for (std::int32_t r = 1; r <= z4recCount(hTowRoz); ++r) {
        if (z4go(hTowRoz, r) != 0 || z4readStr(hTowRoz, field("IDR")).trimmed().toInt() != idr) continue;
        ASSERT_EQ(z4lock(hTowRoz, r), 0);
        z4writeDouble(slot, hTowRoz, field("VAT"));
        z4flushRec(hTowRoz);
        z4unlock(hTowRoz);
    }
    Money netF, grossF, grossP;
    for (std::int32_t r = 1; r <= z4recCount(hTowRoz); ++r) {
        if (z4go(hTowRoz, r) != 0 || z4deleted(hTowRoz) || z4readStr(hTowRoz, field("IDLAN")).trimmed() != idlan
            || z4readStr(hTowRoz, field("IDR")).trimmed().toInt() != idr)
            continue;
        const Money net
            = roz__LineNet(money(z4readDouble(hTowRoz, field("ILOSC"))), money(z4readDouble(hTowRoz, field("CENA"))));
        const Money gross = vat4Calc(4, std::int16_t(z4readDouble(hTowRoz, field("VAT"))), net);
        const QString status = z4readStr(hTowRoz, field("STATUS")).trimmed();
        if (status.startsWith(QLatin1Char('F'))) {
            netF += net;
            grossF += gross;
        } else if (status.startsWith(QLatin1Char('P'))) {
            grossP += gross;
        }
    }
    ASSERT_NE(grossF, Money());
    ASSERT_NE(grossP, Money());
    // The settlement keeps those sums, as its save stores them from its sums panel; the
    // printout prints what it keeps.
    ASSERT_EQ(z4lock(hRozlicz, rec), 0);
    z4writeDouble(netF.toDouble(), hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("SUMNF")));
    z4writeDouble(grossF.toDouble(), hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("SUMBF")));
    z4writeDouble(grossP.toDouble(), hRozlicz, z4fieldNumber(hRozlicz, QStringLiteral("SUMBKW")));
    z4flushRec(hRozlicz);
    z4unlock(hRozlicz);

    auto shown = [](Money m) { return fm4money(fmValue(m)); };
    const QString fSums
        = QStringLiteral("Wartość netto: ") + shown(netF) + QStringLiteral(" Wartość brutto: ") + shown(grossF);
    const QString pSums = QStringLiteral("Do wypłaty: ") + shown(grossP) + QStringLiteral(" zł");
    int file = 0;
    for (int mode : {0, 1}) { // graphic, text
        SCOPED_TRACE(mode);
        rozSettings.ParamWydruku = std::int16_t(mode);
        ib7seam::clearBoxes();
        roz__Print(rec);
        EXPECT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
        for (const QString& sums : {fSums, pSums}) {
            const QString page = desk.printed(++file).simplified();
            ASSERT_FALSE(page.isEmpty()) << desk.boxesText().toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("ROZLICZENIE nr ") + numer)) << page.toStdString();
            EXPECT_TRUE(page.contains(sums)) << sums.toStdString() << "\n" << page.toStdString();
        }
    }
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
}

TEST_F(RozPrint, AReportManagerBusyForEverSkipsThePReportWithAMessage)
{
    report("f.");
    report("p.");
    ddetest::ReportDesk desk;
    ASSERT_TRUE(startDesk(desk, "1000000"));
    rozSettings.ParamWydruku = 0;
    // The minute's wait on the suite's clock, frozen here: it passes at once.
    sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    roz__Print(recOf(2));
    sysclock::useRealTime();
    EXPECT_TRUE(titles().contains(
        QString::fromUtf8("Menedżer wydruków jest zajęty zbyt długo, wydruk pozycji KW rozliczenia został pominięty.")))
        << titles().join('|').toStdString();
    ASSERT_TRUE(ddetest::spinUntil([&] { return !desk.pokes().isEmpty(); }));
    for (const QString& p : desk.pokes()) EXPECT_FALSE(p.contains(QStringLiteral("h_roz1p."))) << p.toStdString();
    EXPECT_FALSE(roz_busy);
}

} // namespace

namespace {

// --- Options and the note ------------------------------------------------------------------------

class RozOptionsAndNote : public roztest::RozProgram {
protected:
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        start();
        fr7seam::enable();
    }
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        RozProgram::TearDown();
    }
};

TEST_F(RozOptionsAndNote, TheOptionsWindowSetsTheSettingsWrittenAtTheEnd)
{
    EXPECT_EQ(rozSettings.ParamWydruku, 1);
    EXPECT_EQ(rozSettings.ParamRozliczen, 0);
    EXPECT_EQ(rozSettings.PlikWydruku, QStringLiteral("h_roz1"));
    fr7seam::onShown([](forms::Form& w) { forms::testing::saveScreenshot(w, QStringLiteral("roz_options")); });
    // The first box and an emptied report name, confirmed.
    fr7seam::step(QStringLiteral("OptionsForm click CheckOpt(0)"));
    fr7seam::step(QStringLiteral("OptionsForm click CheckOpt(2)"));
    fr7seam::step(QStringLiteral("OptionsForm key RozFile KEY_END"));
    for (int i = 0; i < 6; ++i) fr7seam::step(QStringLiteral("OptionsForm key RozFile KEY_BACK"));
    fr7seam::step(QStringLiteral("OptionsForm command =OK"));
    command(QStringLiteral("=OPTIONS"));
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    EXPECT_EQ(rozSettings.ParamRozliczen, 1);
    EXPECT_EQ(rozSettings.ParamWydruku, 3);
    EXPECT_EQ(rozSettings.PlikWydruku, QStringLiteral("h_roz1"));
    // Cancelled, nothing changes.
    fr7seam::step(QStringLiteral("OptionsForm click CheckOpt(1)"));
    fr7seam::step(QStringLiteral("OptionsForm command =ANULUJ"));
    command(QStringLiteral("=OPTIONS"));
    EXPECT_EQ(rozSettings.ParamWydruku, 3);
    // Written at the end and read at the next start.
    const QString ini = fl4.iniPath;
    ASSERT_TRUE(rozEndSteps());
    rozSettings = RozSettings();
    roz__ReadIni(ini);
    EXPECT_EQ(rozSettings.ParamRozliczen, 1);
    EXPECT_EQ(rozSettings.ParamWydruku, 3);
}

TEST_F(RozOptionsAndNote, TheNoteOfANewSettlementIsSavedAndOfASavedOneStoredAtOnce)
{
    RozTblFrm& w = window();
    w.window()->resize(1000, 640);
    forms::testing::FormDriver drive(w);
    w.DTable1->setFocus();
    ASSERT_TRUE(goToSettlement(2));
    command(QStringLiteral("=VIEWROZ"));
    ASSERT_EQ(RozView.mode, 1);
    const std::int32_t rec = roz__CurrentRec();
    // A key typed into the note's line of a saved settlement opens the editor on its note.
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("roz_note")); });
    fr7seam::step(QStringLiteral("MemoEdit type EText(0) Dostawa w grudniu"));
    fr7seam::step(QStringLiteral("MemoEdit key EText(0) KEY_RETURN,2"));
    drive.clickAt(drive.placeOf(QStringLiteral("C7Text"), 2));
    drive.type(QStringLiteral("C7Text"), 2, QStringLiteral("D"));
    forms::testing::settle();
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    z4go(hRozlicz, rec);
    s4RereadRecord(hRozlicz);
    EXPECT_EQ(z4readText(hRozlicz, RZ_OPIS), QStringLiteral("Dostawa w grudniu"));
}

} // namespace
