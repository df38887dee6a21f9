// The contractors search window as the contractors search program runs it, over a real
// OSOBY: each field box, the address text, replaced and deleted contractors never listed,
// an empty table, a continuation past the end, and another workstation locking a
// contractor while a scan runs.

#include "trade/T_SEEKTH.h"
#include "trade/seekprogram.h"

#include "trade/tests/seek_window.h"
#include "trade/tests/trade_fixture.h"

#include "data/BQ_FILE.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"

#include <QFontMetrics>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Brings the search window up in the program's own order: seed OSOBY, close it, install, create
// the window, open the tables, signal ready. Tests then work through f, the live form, and w, the
// helper that ticks boxes, searches and reads the rows.
class PartyFind : public tradetest::TradeFixture {
protected:
    SeekTh* f = nullptr;
    std::unique_ptr<SeekWindow> w;
    // Counts calls of the callback handed to sk4programInstall, so a test can tell that the
    // program asked to end, and how often.
    int ended = 0;

    // SetUp asks this before writing anything, so a derived fixture that answers false starts with
    // no contractors at all.
    virtual bool seeded() const { return true; }

    void SetUp() override
    {
        tradetest::TradeFixture::SetUp();
        if (seeded()) {
            tradetest::seedContractors();
            struct Party {
                int id;
                const char* name;
                const char* shortName;
                const char* street;
                const char* town;
                const char* old;
                bool deleted;
            };
            // These four follow the three contractors of seedContractors, so id and record number
            // agree: 4 to 7. Number 5 is replaced (OLD is X) and 7 is deleted, yet both share
            // words with listed ones. The capitals in TORUŃ make the town search prove that case
            // is ignored for Polish letters too.
            const Party parties[] = {
                {4, "Księgarnia Kopernik", "Kopernik", "Szeroka 5", "87-100 Toruń", "", false},
                {5, "Księgarnia Kopernik (dawna)", "Kopernik", "Wąska 1", "87-100 Toruń", "X", false},
                {6, "Papiernik Toruński", "Papiernik", "Ogrodowa 2", "87-100 TORUŃ", "", false},
                {7, "Hurtownia Zamknięta", "Zamknięta", "Ogrodowa 9", "87-100 Toruń", "", true},
            };
            for (const Party& p : parties) {
                const std::int32_t rec = tradetest::append(hOsoby,
                                                           {{"IDLAN", fl4.branchId},
                                                            {"IDDK", p.id},
                                                            {"INDEKS", p.id},
                                                            {"NAZWA", QString::fromUtf8(p.name)},
                                                            {"NAZWASK", QString::fromUtf8(p.shortName)},
                                                            {"ULNR", QString::fromUtf8(p.street)},
                                                            {"KODMIASTO", QString::fromUtf8(p.town)},
                                                            {"OLD", QString::fromLatin1(p.old)}});
                // The deletion mark goes on the current record, hence the move to it first. The
                // record stays in the file and still counts in the caption's 7.
                if (p.deleted) {
                    z4go(hOsoby, rec);
                    z4delete(hOsoby);
                    z4flush(hOsoby);
                }
            }
        }
        // Seeding leaves its tables open; they are closed here so that the window's own opening
        // steps below are what the tests exercise.
        fl4closeAll();
        sk4seam::resetForTests();
        sk4programSeam::resetForTests();
        sk4programInstall([this] { ++ended; });
        // The geometry has to be in fl4 before the window is created. The width of 4890 is the
        // narrow case that the column test later widens.
        fl4.winX = 300;
        fl4.winY = 0;
        fl4.winWidth = 4890;
        fl4.winHeight = 6000;
        ASSERT_NE(sk4programWindow(false), nullptr);
        // Each call does one step of opening and answers nonzero while more remains. Up to 19 such
        // answers are accepted; the twentieth fails the set-up instead of looping for good.
        int passes = 0;
        while (sk4partyfindTables() != 0) ASSERT_LT(++passes, 20);
        sk4Ready();
        f = sk4Form();
        ASSERT_NE(f, nullptr);
        w = std::make_unique<SeekWindow>(*f);
    }
    void TearDown() override
    {
        // The helper was built on the form, so it goes before the window's state is reset.
        w.reset();
        sk4seam::resetForTests();
        tradetest::TradeFixture::TearDown();
    }
};

TEST_F(PartyFind, EachFieldAndNeverAReplacedOrDeletedContractor)
{
    // The count takes in every record of the table, the replaced and the deleted one included,
    // although neither is ever listed.
    EXPECT_EQ(f->caption(), QStringLiteral("Przeszukiwanie kontrahentów (7 pozycji)"));
    EXPECT_EQ(f->SeekCheck[0]->caption(), QStringLiteral("Szukaj w &nazwach"));
    EXPECT_EQ(f->SeekCheck[3]->caption(), QStringLiteral("Szukaj w &miastach"));
    EXPECT_FALSE(f->SeekCheck[11]->visible());
    EXPECT_FALSE(f->SeekCheck[12]->visible());
    EXPECT_EQ(f->Key[2]->caption(), QStringLiteral("Następne &20"));
    EXPECT_EQ(f->Key[3]->caption(), QStringLiteral("&Zamknij"));
    EXPECT_EQ(f->DTable->cellText(0, 3), QStringLiteral("Skrót"));
    EXPECT_EQ(f->DTable->cellText(0, 4), QStringLiteral("Adres"));
    // The name and the address share what the other columns leave.
    EXPECT_LE(std::abs(f->DTable->colWidth(2) - f->DTable->colWidth(4)), 1);
    // Names and short names ticked at start.
    EXPECT_EQ(f->SeekCheck[0]->value(), 1);
    EXPECT_EQ(f->SeekCheck[1]->value(), 1);
    EXPECT_EQ(f->SeekCheck[2]->value(), 0);
    // Boxes keep their state from case to case, so on and off are changes, not a full setting.
    // Starting from 0 and 1 ticked, each case leaves exactly one box ticked; reordering the cases
    // would break that.
    struct Case {
        const char* text;
        std::vector<int> on, off;
        QStringList listed;
    };
    // A listed row reads as position among the hits, INDEKS and name, then short name and address,
    // with the town put before the street.
    const QString kopernik = QStringLiteral("4 Księgarnia Kopernik|Kopernik|87-100 Toruń, Szeroka 5");
    const QString papiernik = QStringLiteral("6 Papiernik Toruński|Papiernik|87-100 TORUŃ, Ogrodowa 2");
    const Case cases[] = {
        {"kopernik", {0}, {1}, {QStringLiteral("1 ") + kopernik}},
        {"toruń", {0}, {1}, {QStringLiteral("1 ") + papiernik}},
        {"żuraw",
         {1},
         {0},
         {QStringLiteral("1 1 Przedsiębiorstwo Handlowe Żuraw Sp. z o.o.|Żuraw|30-001 Kraków, Ogrodowa 12")}},
        {"ogrodowa",
         {2},
         {1},
         {QStringLiteral("1 1 Przedsiębiorstwo Handlowe Żuraw Sp. z o.o.|Żuraw|30-001 Kraków, Ogrodowa 12"),
          QStringLiteral("2 ") + papiernik}},
        {"toruń", {3}, {0, 2}, {QStringLiteral("1 ") + kopernik, QStringLiteral("2 ") + papiernik}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(&c - cases).toStdString());
        for (int b : c.on) w->box(b, true);
        for (int b : c.off) w->box(b, false);
        w->search(QString::fromUtf8(c.text));
        EXPECT_EQ(w->rows(), c.listed);
        EXPECT_EQ(f->Panel0->floodPercent(), 100);
    }
    EXPECT_FALSE(forms::testing::saveScreenshot(*f, QStringLiteral("partyfind_hits")).isEmpty());
    // A continuation from beyond the last record leaves the hits as they are.
    w->press(2);
    EXPECT_EQ(w->rows().size(), 2);
    // Eight is one past the seventh and last record: the place a further continuation would start
    // from.
    EXPECT_EQ(sk4Resume(), 8);
    // F12 on its release ends the program.
    w->k.key(QStringLiteral("DTable"), -1, Qt::Key_F12);
    forms::testing::settle();
    EXPECT_EQ(ended, 1);
}

TEST_F(PartyFind, TheNumberColumnHoldsAWholeNumber)
{
    // The column holds all 7 digits of INDEKS in the narrow window and in one widened to
    // half the screen, where the names take all the width added.
    forms::Grid& g = *f->DTable;
    const QFontMetrics fm(g.widget()->font());
    const int digits = fm.horizontalAdvance(QString(7, QLatin1Char('0'))) + 4;
    EXPECT_GE(forms::Screen::toPixelsX(g.colWidth(1)), digits);
    // Taken before the resize, because g is the live grid and its widths change with the form.
    const int narrowGrid = g.width(), narrowNumber = g.colWidth(1), narrowNames = g.colWidth(2) + g.colWidth(4);
    f->setWidth(9600);
    EXPECT_EQ(g.colWidth(1), narrowNumber);
    // Whatever the grid gains must turn up in columns 2 and 4 together: 3000 units more in the
    // grid, 3000 more in their sum.
    EXPECT_EQ(g.colWidth(2) + g.colWidth(4) - narrowNames, g.width() - narrowGrid);
}

// Another workstation takes a contractor's lock during a scan (one attempt, refused at
// once were the record held) and the scan's end leaves no lock of this station behind.
TEST_F(PartyFind, AnotherWorkstationLocksContractorsDuringAScan)
{
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // Proves that the hook reached record 4; without it the checks inside could be skipped and the
    // test still pass.
    bool asked = false;
    sk4seam::onRecord([&](std::int32_t rec) {
        // Record 4 is the middle of the seven, so the scan has records behind it and ahead of it
        // when the other station steps in.
        if (rec != 4) return;
        asked = true;
        EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY 4")), QStringLiteral("locked 0"));
        EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
        EXPECT_FALSE(forms::testing::saveScreenshot(*f, QStringLiteral("partyfind_scan")).isEmpty());
    });
    w->search(QStringLiteral("a"));
    // The hook refers to this test's local variables, so it is taken off before they go out of
    // scope.
    sk4seam::onRecord(nullptr);
    EXPECT_TRUE(asked);
    EXPECT_EQ(w->rows().size(), 5); // records 5 (replaced) and 7 (deleted) not among them
    // Locks on three listed contractors must all be granted, which shows that the finished scan
    // holds none of them.
    for (int rec : {1, 4, 6}) EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY %1").arg(rec)), QStringLiteral("locked 0"));
    EXPECT_EQ(peer.finish(), 0);
}

// The same window over an OSOBY without a single record, since seedContractors is skipped as well.
class PartyFindEmpty : public PartyFind {
protected:
    bool seeded() const override { return false; }
};

TEST_F(PartyFindEmpty, AnEmptyTableEndsAtOnceWithTheBarFull)
{
    EXPECT_EQ(f->caption(), QStringLiteral("Przeszukiwanie kontrahentów (0 pozycji)"));
    w->search(QStringLiteral("kowalski"));
    // With no records there is no progress to work out, yet the bar must still end full.
    EXPECT_EQ(f->Panel0->floodPercent(), 100);
    EXPECT_TRUE(w->rows().isEmpty());
    // The key reads as search again and nothing is left running, so a new search can be started.
    EXPECT_EQ(f->Key[1]->caption(), QStringLiteral("&Szukaj"));
    EXPECT_EQ(sk4Running(), 0);
}

} // namespace
