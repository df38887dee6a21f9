// The trading programs' dictionary program in this process, started through the dictionary
// core's own start: the catalogue and its menu, the groups' checks typed through the grid,
// the rights of every group, the default mark that cannot be set while another workstation
// holds the dictionary, and two workstations adding an entry of one group at once.

#include "programs/slownik/AP_EVNT.h"
#include "programs/slownik/tests/sl_fixture.h"

#include "trade/tests/trade_fixture.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_MENU.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using dctest::cellText;
using dctest::rowOf;
using dctest::stored;
using dctest::typeInto;

class Slownik : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        slseam::resetForTests();
        dc7resetForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        prog = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        n4setRetryObserver(nullptr);
        sysclock::useRealTime();
        end();
        forms::testing::processEvents();
    }
    static void end()
    {
        if (dbEngine) dc7EndSteps();
        dc7resetForTests();
        b4_resetForTests();
        slow4resetForTests();
        u4resetAll();
        dbListReset();
        db4stateResetAll();
        z4rangeClear(0);
        resetProgramForTests();
        slseam::resetForTests();
    }
    // Started and widened, so that every column of a group stands on the window.
    bool start(std::initializer_list<int> lacking = {})
    {
        if (!sltest::start(prog, lacking)) return false;
        window().move(0, 0, 9600, 4800);
        forms::testing::settle();
        return true;
    }
    static MVTblFrm& window() { return *dc7Window(); }
    static void menu(int n)
    {
        evntS[0] = QStringLiteral("GRUPA%1").arg(n);
        evntF[0] = dc7Window();
        raiseEvent(EVNT_MENU, EVSRC_GENERAL, 0);
        forms::testing::settle();
    }
    // The first edit of a run stops at its warning: an edit to begin the run with.
    static void warmUp()
    {
        typeInto(1, 6, cellText(1, 6));
        mvtRowsStayPending();
    }
    static int boxesTitled(const QString& start)
    {
        int n = 0;
        for (const ib7seam::Box& b : ib7seam::boxes()) n += b.title.startsWith(start);
        return n;
    }
};

TEST_F(Slownik, TheCatalogueItsMenuAndTheGroups)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(window().caption(), QStringLiteral("Słownik  (Grupy towarów)"));
    EXPECT_EQ(grpCurrent(), 7);
    EXPECT_FALSE(window().StatusLine->visible());
    QStringList items;
    QList<int> enabled;
    for (int pos = 1; pos <= 20; ++pos) {
        const dm7Entry* e = dm7entryAt(1, 1, pos);
        if (!e) continue;
        items << e->caption;
        enabled << e->enabled;
    }
    EXPECT_EQ(items,
              QStringList({"Grupy towarów", "Grupy kontrahentów", "Jednostki miary", "Rodzaje płatności",
                           "Stanowiska kasowe", "Konta dla należności", "Środki transportu", "Kursy walut",
                           "Grupy rozliczeniowe", "Nazwy oddziałów", "Stawki VAT", "Numeracje dokumentów"}));
    // The branch names have no group of their own.
    for (int i = 0; i < enabled.size(); ++i) EXPECT_EQ(enabled[i] != 0, i != 9) << i;
    // The goods groups by name with their columns.
    EXPECT_EQ(cellText(1, 6), QStringLiteral("towar"));
    EXPECT_EQ(cellText(2, 6), QStringLiteral("usługa"));
    EXPECT_EQ(cellText(2, 5), QStringLiteral("x"));
    forms::testing::saveScreenshot(window(), QStringLiteral("slownik_goods_groups"));

    menu(4);
    EXPECT_EQ(window().caption(), QStringLiteral("Słownik  (Rodzaje płatności)"));
    EXPECT_EQ(cellText(1, 6), QStringLiteral("Gotówka"));
    EXPECT_EQ(cellText(1, 5), QStringLiteral("x"));
    forms::testing::saveScreenshot(window(), QStringLiteral("slownik_payments"));

    // The numbering schemes with their start numbers.
    menu(12);
    EXPECT_EQ(window().DTable1->fixedCols(), 3);
    EXPECT_EQ(cellText(rowOf(1), 7), QStringLiteral("FV #N/#R"));
    EXPECT_EQ(cellText(rowOf(1), 11), QStringLiteral("1"));
    forms::testing::saveScreenshot(window(), QStringLiteral("slownik_numbering"));
}

TEST_F(Slownik, WithoutTheStartRightNoTableOpens)
{
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(start({60}));
    EXPECT_EQ(slow4handle(), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().front().title.contains(QStringLiteral("SŁOWNIK"))
                || ib7seam::boxes().front().title.contains(QStringLiteral("uruchomienia")));
}

// What is typed, as the group keeps it: the cell after the check and the record after the
// row is left.
TEST_F(Slownik, TheGroupsChecksTypedThroughTheGrid)
{
    ASSERT_TRUE(start());
    warmUp();
    struct Case {
        const char* what;
        int definition;
        int nr;
        int field;
        const char* typed;
        const char* shown;
        int storedField;
        const char* stored;
    };
    const Case cases[] = {
        {"a mask without its number", 12, 1, 7, "FV", "#N/FV #R", 7, "#N/FV #R"},
        {"a mask with number and month", 12, 2, 7, "#N/#M", "#N/#M", 7, "#N/#M"},
        {"an empty mask", 12, 3, 7, "", "#N/#M.#R", 7, "#N/#M.#R"},
        {"a start number of 0", 12, 1, 11, "0", "1", 8, "2A1"},
        {"a start number", 12, 2, 11, "250", "250", 8, "2A250"},
        {"payment days", 4, 3, 7, "14 dni", "14", 7, "14"},
        {"payment discount", 4, 3, 8, "2,5", "2.5%", 8, "2.5%"},
        {"paid in cash", 4, 3, 5, "t", "x", 5, "x"},
        {"a goods group's symbol", 1, 2, 8, "12345", "123", 8, "123"},
        {"units of precision 5", 3, 1, 7, "5", "0", 7, "0"},
        {"units of precision 3", 3, 1, 7, "3", "3", 7, "3"},
        {"a penalty rate", 2, 1, 7, "0.15", "0.15%", 7, "0.15%"},
        {"a negative penalty rate", 2, 2, 7, "-2", "0%", 7, "0%"},
        {"a currency's value", 8, 2, 8, "4,3", "4,30", 8, "4,30"},
        {"a cash point without symbol", 5, 1, 7, "", "", 7, "DEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu(c.definition);
        const int row = rowOf(c.nr);
        ASSERT_GT(row, 0);
        typeInto(row, c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(cellText(row, c.field), QString::fromUtf8(c.shown));
        // Left for the next row, the row is written (Enter in the last column did already).
        forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, row > 1 ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
        ASSERT_FALSE(mvtRowsStayPending());
        EXPECT_EQ(stored(grpCurrent(), c.nr, c.storedField).trimmed(), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(boxesTitled(QStringLiteral("Edycja danych słownika.")), 1);
}

// An entry's first text cannot be emptied; the group shown chosen again changes nothing,
// another one first writes the pending row.
TEST_F(Slownik, TheFirstTextAndTheGroupSwitch)
{
    ASSERT_TRUE(start());
    warmUp();
    menu(3);
    typeInto(rowOf(1), 6, QString());
    forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    forms::testing::settle();
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(3, 1, 6).trimmed(), QStringLiteral("szt."));
    EXPECT_EQ(cellText(rowOf(1), 6), QStringLiteral("szt."));
    // A pending row: the same group again leaves it pending, another group writes it.
    typeInto(rowOf(2), 6, QStringLiteral("egzemplarz"));
    ASSERT_TRUE(g4tbl(dc7Table)->editState > 0);
    menu(3);
    EXPECT_TRUE(g4tbl(dc7Table)->editState > 0);
    EXPECT_EQ(stored(3, 2, 6).trimmed(), QStringLiteral("egz."));
    menu(4);
    EXPECT_EQ(grpCurrent(), 2);
    EXPECT_EQ(stored(3, 2, 6).trimmed(), QStringLiteral("egzemplarz"));
}

// The shared mark of a scheme whose counter cannot be shared is refused; one that can be
// shared goes to every scheme of its counter letter.
TEST_F(Slownik, TheSharedNumberingMark)
{
    ASSERT_TRUE(start());
    warmUp();
    menu(12);
    // "Dokumenty PW" counts with "-": no shared numbering.
    typeInto(rowOf(8), 5, QStringLiteral("x"));
    EXPECT_EQ(boxesTitled(QStringLiteral("Dla danego typu dokumentu ustawienie numeracji globalnej")), 1);
    EXPECT_EQ(cellText(rowOf(8), 5), QString());
    mvtRowsStayPending();
    // "Faktury Vat" (counter A) loses its mark: so do the other three schemes of A.
    typeInto(rowOf(1), 5, QString());
    ASSERT_FALSE(mvtRowsStayPending());
    for (int nr : {1, 2, 3, 4}) EXPECT_EQ(stored(30, nr, 5).trimmed(), QString()) << nr;
    EXPECT_EQ(stored(30, 5, 5).trimmed(), QStringLiteral("x")); // "Paragony", counter B
    EXPECT_EQ(cellText(rowOf(3), 5), QString());
}

TEST_F(Slownik, EveryGroupAsksItsRight)
{
    struct Case {
        int definition;
        int right;
    };
    const Case cases[]
        = {{1, 69}, {2, 68}, {3, 67}, {4, 66}, {5, 73}, {6, 63}, {7, 70}, {8, 72}, {9, 74}, {12, 61}, {11, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        ASSERT_TRUE(start({c.right}));
        menu(c.definition);
        ib7seam::clearBoxes();
        const int expected = c.right == 64 ? 1 : -1;
        EXPECT_EQ(raiseEvent(EVNT_APPEND_BEGIN, EVSRC_GRID, slow4handle()), expected);
        EXPECT_EQ(raiseEvent(EVNT_EDIT_BEGIN, EVSRC_GRID, slow4handle()), expected);
        EXPECT_FALSE(ib7seam::boxes().empty());
        end();
    }
    // With right 64 alone the VAT rates and with every right any group may be edited.
    ASSERT_TRUE(start({69}));
    menu(11);
    EXPECT_EQ(raiseEvent(EVNT_EDIT_BEGIN, EVSRC_GRID, slow4handle()), 0);
    end();
    // Without right 64 the grid is read-only; without 65 the default mark is not typed.
    ASSERT_TRUE(start({64, 65}));
    EXPECT_TRUE(g4tbl(dc7Table)->kind & G4K_READONLY);
    evntI[2] = 4;
    EXPECT_EQ(raiseEvent(EVNT_TEXT_CHANGED, EVSRC_GRID, slow4handle()), 1);
}

// The default mark while another workstation holds the dictionary: refused with its
// message, the entry keeps no mark, and the next save of another entry sets none.
TEST_F(Slownik, ADefaultMarkWhileTheDictionaryIsHeldElsewhere)
{
    ASSERT_TRUE(start());
    warmUp();
    menu(4);
    testsupport::PeerProcess peer(QStringLiteral("slownik_peer"), {prog});
    ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("hold")), QStringLiteral("held 0"));
    // The wait for the lock is given up: Cancel on the wait box, No to closing the program.
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    ib7seam::answerModeless(IB7_CANCEL);
    ib7seam::answer(IB7_NO);
    typeInto(rowOf(2), 4, QStringLiteral("x"));

    forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    EXPECT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(boxesTitled(QStringLiteral("Zmiana wartości domyślnej nie powiodła się.")), 1);
    EXPECT_EQ(stored(2, 2, 4).trimmed(), QString());
    EXPECT_EQ(stored(2, 1, 4).trimmed(), QStringLiteral("x"));
    ASSERT_EQ(peer.ask(QStringLiteral("release")), QStringLiteral("released"));
    // Another entry saved: no default changes.
    typeInto(rowOf(3), 7, QStringLiteral("10"));
    forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, Qt::Key_Up);
    forms::testing::settle();
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(2, 3, 7).trimmed(), QStringLiteral("10"));
    EXPECT_EQ(stored(2, 1, 4).trimmed(), QStringLiteral("x"));
    EXPECT_EQ(stored(2, 2, 4).trimmed(), QString());
    EXPECT_EQ(stored(2, 3, 4).trimmed(), QString());
    EXPECT_EQ(peer.finish(), 0);
}

// A goods group's service flag: Yes writes the flag into its goods' stock records, No
// leaves the flag and the goods as they were.
TEST_F(Slownik, AGoodsGroupsServiceFlag)
{
    ASSERT_TRUE(start());
    warmUp();
    const QString b = fl4.branchId;
    // Two goods of the group "towar" (entry 2) in two warehouses, one of "usługa" (entry 1).
    const struct {
        int idt, group, idm;
    } stock[] = {{1, 2, 1}, {1, 2, 2}, {2, 2, 1}, {3, 1, 1}};
    for (const auto& s : stock) {
        if (s.idm == 1)
            tradetest::append(hTowHurt,
                              {{"IDLAN", b},
                               {"IDT", s.idt},
                               {"NRT", QStringLiteral("T%1").arg(s.idt)},
                               {"NAZWA", QStringLiteral("Towar %1").arg(s.idt)},
                               {"GRUPA", s.group}});
        tradetest::append(hTowMag, {{"IDLAN", b}, {"IDM", s.idm}, {"IDT", s.idt}, {"FLAGS", QStringLiteral("0")}});
    }
    auto flags = [&] {
        QStringList r;
        const int f = z4fieldNumber(hTowMag, QStringLiteral("FLAGS"));
        for (std::int32_t rec = 1; rec <= z4recCount(hTowMag); ++rec)
            if (z4go(hTowMag, rec) == 0) r << z4readStr(hTowMag, f).trimmed();
        return r;
    };
    menu(1);
    struct Case {
        const char* what;
        int nr;
        const char* typed;
        ib7Answer answer;
        const char* flag;
        QStringList stock;
    };
    const Case cases[] = {
        {"No leaves it", 2, "x", IB7_NO, "", {"0", "0", "0", "0"}},
        {"Yes writes the goods' stock", 2, "x", IB7_YES, "x", {"1", "1", "1", "0"}},
        {"and back", 2, "", IB7_YES, "", {"0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        ib7seam::answer(c.answer);
        const int row = rowOf(c.nr);
        typeInto(row, 5, QString::fromLatin1(c.typed));
        forms::testing::FormDriver(window()).key(QStringLiteral("DTable"), 1, row > 1 ? Qt::Key_Up : Qt::Key_Down);
        forms::testing::settle();
        ASSERT_FALSE(mvtRowsStayPending());
        EXPECT_EQ(boxesTitled(QStringLiteral("Zmieniony został wskaźnik usługi dla grupy 'towar'. Czy kontynuować?")),
                  1);
        EXPECT_EQ(stored(7, c.nr, 5).trimmed(), QString::fromLatin1(c.flag));
        EXPECT_EQ(flags(), c.stock);
    }
}

// Two workstations add an entry of one group at once: the one writing its row second
// waits for the first one's number, whether the first adds a row in its dictionary
// program or an entry as the other programs add theirs.
TEST_F(Slownik, TwoWorkstationsAddingAnEntryAtOnce)
{
    struct Case {
        const char* what;
        const char* before; // the peer's lines before it holds the lock
        const char* inside; // while it holds it
    };
    const Case cases[] = {
        {"a row of the peer's dictionary program", "add Przelew 30 dni", "write"},
        {"an entry added by another program", nullptr, "addentry 2 Przelew 30 dni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start());
        menu(4);
        testsupport::PeerProcess peer(QStringLiteral("slownik_peer"), {prog});
        ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
        ASSERT_EQ(peer.ask(QStringLiteral("group 4")), QStringLiteral("shown 2"));
        if (c.before) ASSERT_NE(peer.ask(QString::fromLatin1(c.before)), QStringLiteral("added 0"));
        ASSERT_EQ(peer.ask(QStringLiteral("hold")), QStringLiteral("held 0"));
        // Our new row; its number waits for the lock, and meanwhile the peer adds its own.
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        bool peerAdded = false;
        n4setRetryObserver([&](int, int) {
            if (peerAdded) return;
            peerAdded = true;
            peer.ask(QString::fromLatin1(c.inside));
            peer.ask(QStringLiteral("release"));
        });
        forms::testing::FormDriver d(window());
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
        forms::testing::settle();
        const int row = window().DTable1->row();
        typeInto(row, 6, QStringLiteral("Przelew 21 dni"));
        d.key(QStringLiteral("DTable"), 1, Qt::Key_Up);
        forms::testing::settle();
        ASSERT_FALSE(mvtRowsStayPending());
        n4setRetryObserver(nullptr);
        EXPECT_TRUE(peerAdded);
        EXPECT_EQ(stored(2, 4, 6).trimmed(), QStringLiteral("Przelew 30 dni"));
        EXPECT_EQ(stored(2, 5, 6).trimmed(), QStringLiteral("Przelew 21 dni"));
        EXPECT_EQ(peer.finish(), 0);
        sysclock::useRealTime();
        end();
        QDir(prog + QStringLiteral("/DANE")).removeRecursively();
    }
}

} // namespace
