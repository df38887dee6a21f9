// The ledger's dictionary program in this process, started through the dictionary core's
// own start: the catalogue, its menu, the caption and the group switch; a refused start
// right that opens no table; the register group's rules typed through the grid; the
// rights of every edit and the first edit's warning.

#include "programs/taxwords/AP_TAXBOOK.h"
#include "programs/taxwords/tests/tw_fixture.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_MENU.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include "platform/testsupport/peer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Taxwords : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        twseam::resetForTests();
        dc7resetForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        prog = QDir(dir.path()).absolutePath();
    }
    void TearDown() override
    {
        if (dbEngine) dc7EndSteps();
        dc7resetForTests();
        b4_resetForTests();
        slow4resetForTests();
        u4resetAll();
        dbListReset();
        db4stateResetAll();
        z4rangeClear(0);
        forms::testing::processEvents();
    }
    bool start(std::initializer_list<int> lacking = {}) { return twtest::start(prog, lacking); }
    static MVTblFrm& window() { return *dc7Window(); }
    static QStringList column(int field)
    {
        QStringList r;
        forms::Grid* g = window().DTable1;
        const int col = g4fieldCol(dc7Table, field);
        for (int row = 1; row < g->rows(); ++row) {
            if (g4rowRecNo(dc7Table, row) <= 0) continue;
            const int kr = g->row(), kc = g->col();
            g->setRow(row);
            g->setCol(col);
            r << g->text().trimmed();
            g->setRow(kr);
            g->setCol(kc);
        }
        return r;
    }
    static QStringList menuItems(int title)
    {
        QStringList r;
        for (int pos = 1; pos <= 40; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, title, pos)) r << e->caption;
        return r;
    }
    static int16 menu(const QString& text)
    {
        evntS[0] = text;
        evntF[0] = dc7Window();
        return raiseEvent(EVNT_MENU, EVSRC_GENERAL, 0);
    }
    static void typeInto(int row, int field, const QString& text) { twtest::typeInto(row, field, text); }
    static QString stored(int group, int nr, int field) { return twtest::stored(group, nr, field); }
};

TEST_F(Taxwords, TheCatalogueItsMenuCaptionAndSwitch)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(window().caption(), QStringLiteral("Słownik Księgi PR  (Rejestry VAT)"));
    EXPECT_EQ(menuItems(1),
              QStringList({QStringLiteral("Rejestry VAT"), QStringLiteral("Sposoby księgowania zakupów")}));
    EXPECT_EQ(grpCurrent(), 17);
    // By name, the group's first-run content.
    EXPECT_EQ(
        column(6),
        QStringList({QStringLiteral("Sprzedaży"), QStringLiteral("Zakupów"), QStringLiteral("Zakupów śr. trwałych")}));
    EXPECT_EQ(column(5), QStringList({QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("+")}));
    // The remote state: two blanks, the window normal, a record on the current row.
    evntS[0] = QStringLiteral("APP_STATE");
    raiseEvent(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0);
    EXPECT_EQ(evntS[1], QStringLiteral("  01"));
    menu(QStringLiteral("GRUPA2"));
    EXPECT_EQ(window().caption(), QStringLiteral("Słownik Księgi PR  (Sposoby księgowania zakupów)"));
    EXPECT_EQ(grpCurrent(), 16);
    EXPECT_EQ(column(6),
              QStringList({QStringLiteral("Koszty zakupu"), QStringLiteral("Pozostałe"), QStringLiteral("Reklama itp."),
                           QStringLiteral("Zakup")}));
    EXPECT_EQ(g4tbl(dc7Table)->options, 5);
    forms::testing::saveScreenshot(window(), QStringLiteral("taxwords_ways"));
    menu(QStringLiteral("GRUPA1"));
    forms::testing::saveScreenshot(window(), QStringLiteral("taxwords_registers"));
}

TEST_F(Taxwords, WithoutTheStartRightNoTableOpens)
{
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(start({60}));
    EXPECT_EQ(slow4handle(), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().front().title.contains(QStringLiteral("uruchomienia aplikacji 'SŁOWNIK'")));
}

TEST_F(Taxwords, TheRegisterRulesTypedThroughTheGrid)
{
    ASSERT_TRUE(start());
    ib7seam::setDefault(IB7_OK);
    // The first edit of the run shows the warning (and is begun again by the user).
    typeInto(1, 6, QStringLiteral("Sprzedaży"));
    mvtRowsStayPending();
    struct Case {
        const char* what;
        int nr; // the register: 1 "Sprzedaży" (-), 2 "Zakupów" (+)
        int field;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"plain +", 1, 5, "+", "+"},
        {"'x' is no purchase", 1, 5, "x", "-"},
        {"'z'", 1, 5, "z", "-"},
        {"fixed assets on a purchase register", 2, 7, "abc", "x"},
        {"fixed assets on a sales register", 1, 7, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows by name: 1 Sprzedaży, 2 Zakupów.
        typeInto(c.nr, c.field, QString::fromLatin1(c.typed));
        ASSERT_FALSE(mvtRowsStayPending());
        EXPECT_EQ(stored(17, c.nr, c.field), QString::fromLatin1(c.stored));
    }
    // The warning of the first edit, once in the run.
    int warnings = 0;
    for (const ib7seam::Box& b : ib7seam::boxes()) warnings += b.title == QStringLiteral("Edycja danych słownika.");
    EXPECT_EQ(warnings, 1);
    // The flag cell holds one character: blanks before the "+" reach only the check.
    evntS[0] = QStringLiteral("  +");
    evntI[2] = 5;
    EXPECT_EQ(raiseEvent(EVNT_C7_VALIDATE, EVSRC_GRID, slow4handle()), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("+"));
    // "Zakupów" renamed keeps its number.
    typeInto(2, 6, QStringLiteral("Zakupów usług"));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(17, 2, 6), QStringLiteral("Zakupów usług"));
    // "Zakup" renamed among the ways of booking keeps number 1, the number the goods keep.
    menu(QStringLiteral("GRUPA2"));
    typeInto(twtest::rowOf(1), 6, QStringLiteral("Zakup towarów"));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(16, 1, 6), QStringLiteral("Zakup towarów"));
}

TEST_F(Taxwords, EveryEditAsksItsRights)
{
    struct Case {
        const char* what;
        int lacking;
        int group; // the definition shown
        int code;
        int field;
        int result;
        const char* operation;
    };
    const Case cases[] = {
        {"64: any edit", 64, 1, EVNT_EDIT_BEGIN, 0, 1, "edycji danych słownikowych"},
        {"64: a new entry", 64, 1, EVNT_APPEND_BEGIN, 0, 1, "edycji danych słownikowych"},
        {"77: a register", 77, 1, EVNT_EDIT_BEGIN, 0, -1, "edycji lub dopisania rejestru VAT"},
        {"76: a way of booking", 76, 2, EVNT_EDIT_BEGIN, 0, -1, "edycji lub dopisania grupy księgowania towarów"},
        {"65: the default mark", 65, 1, EVNT_TEXT_CHANGED, 4, 1, "zmiany wartości domyślnej w słowniku"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start({c.lacking}));
        menu(QStringLiteral("GRUPA%1").arg(c.group));
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_OK);
        evntI[2] = std::int16_t(c.field);
        EXPECT_EQ(raiseEvent(std::int16_t(c.code), EVSRC_GRID, slow4handle()), c.result);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_TRUE(ib7seam::boxes().front().title.contains(QString::fromUtf8(c.operation)))
            << ib7seam::boxes().front().title.toStdString();
        dc7EndSteps();
        dc7resetForTests();
        b4_resetForTests();
        slow4resetForTests();
        u4resetAll();
        dbListReset();
        resetProgramForTests();
    }
}

} // namespace

namespace {

// A new register as the bookkeeper adds it: F4, its name, the row left; it takes the
// group's next number and, without a flag, is a sales register.
TEST_F(Taxwords, ANewRegisterTakesTheNextNumberAndASalesFlag)
{
    ASSERT_TRUE(start());
    ib7seam::setDefault(IB7_OK);
    forms::testing::FormDriver d(window());
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    forms::Grid* g = window().DTable1;
    const int row = g->row();
    // The first edit of the run is interrupted by its warning; the name typed again.
    typeInto(row, 6, QStringLiteral("Zakupów usług"));
    typeInto(row, 6, QStringLiteral("Zakupów usług"));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(17, 4, 6), QStringLiteral("Zakupów usług"));
    EXPECT_EQ(stored(17, 4, 5), QStringLiteral("-"));
}

// A catalogue of the core's own: a definition with group 0 gives a disabled menu item; a
// group shown by number covers the entries 1 to 998.
TEST_F(Taxwords, ATestCatalogueWithAGroupNumberedZero)
{
    QDir().mkpath(prog + QStringLiteral("/DANE"));
    QFile f(prog + QStringLiteral("/Solvshell.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\DANE\\\r\n").arg(prog)));
    f.close();
    fl4setProgramFolder(prog);
    a4setAllRights();
    dc7setVariant(
        QStringLiteral("Słownik testowy"),
        [](int phase) {
            if (phase == 3) {
                grpInit(2);
                grpAdd(1, 3, QStringLiteral("Formy płatności"), 0, 0, 0);
                grpAdd(2, 0, QStringLiteral("Nieczynna"), 0, 0, 0);
            }
            if (phase == 4) slow4fillDefaults();
            return 0;
        },
        nullptr);
    dc7Install([] {
        if (!dc7EndSteps()) appEndGoesOn();
    });
    ASSERT_TRUE(dc7Start(false));
    EXPECT_EQ(window().caption(), QStringLiteral("Słownik testowy  (Formy płatności)"));
    const dm7Entry* off = nullptr;
    for (int pos = 1; pos <= 5; ++pos)
        if (const dm7Entry* e = dm7entryAt(1, 1, pos); e && e->caption == QStringLiteral("Nieczynna")) off = e;
    ASSERT_NE(off, nullptr);
    forms::Menu* item = dm7find(window(), QStringLiteral("GRUPA2>"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->enabled());
    const dbRange& r = dbRanges[size_t(slow4handle())];
    EXPECT_EQ(r.from, slow4keyNr(fl4.branchId, 3, 1));
    EXPECT_EQ(r.to, slow4keyNr(fl4.branchId, 3, 998));
    // The group shown again changes nothing.
    menu(QStringLiteral("GRUPA1"));
    EXPECT_EQ(dc7currentDef(), 1);
}

// Two workstations on one register: while the peer edits it, its record lock holds this
// workstation's edit off; once written, each sees the other's name on a refresh.
TEST_F(Taxwords, OneRegisterEditedOnTwoWorkstations)
{
    ASSERT_TRUE(start());
    ib7seam::setDefault(IB7_OK);
    testsupport::PeerProcess peer(QStringLiteral("taxwords_peer"), {prog});
    ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    ASSERT_NE(peer.ask(QStringLiteral("type 2 6 Zakupów towarów")), QStringLiteral("typed 0"));
    // The first edit's warning comes first; the name typed again, refused by the lock.
    typeInto(twtest::rowOf(2), 6, QStringLiteral("Zakupów krajowych"));
    typeInto(twtest::rowOf(2), 6, QStringLiteral("Zakupów krajowych"));
    mvtRowsStayPending();
    bool heldOff = false;
    for (const ib7seam::Box& b : ib7seam::boxes())
        heldOff = heldOff || b.title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii"));
    EXPECT_TRUE(heldOff);
    EXPECT_EQ(stored(17, 2, 6).trimmed(), QStringLiteral("Zakupów"));
    ASSERT_EQ(peer.ask(QStringLiteral("write")), QStringLiteral("written 0"));
    EXPECT_EQ(stored(17, 2, 6).trimmed(), QStringLiteral("Zakupów towarów"));
    g4refresh(dc7Table);
    EXPECT_EQ(twtest::cellText(twtest::rowOf(2), 6), QStringLiteral("Zakupów towarów"));
    // Now free, the edit here goes through and the peer sees it.
    typeInto(twtest::rowOf(2), 6, QStringLiteral("Zakupów krajowych"));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(17, 2, 6).trimmed(), QStringLiteral("Zakupów krajowych"));
    ASSERT_EQ(peer.ask(QStringLiteral("refresh")), QStringLiteral("refreshed"));
    EXPECT_EQ(peer.ask(QStringLiteral("cell 2 6")), QStringLiteral("cell Zakupów krajowych"));
    EXPECT_EQ(peer.finish(), 0);
}

// Two workstations add a register at once: the number is taken when the row is written,
// fresh from the table under the append lock, so the later one gets the next number.
TEST_F(Taxwords, OneRegisterAddedOnBothAtOnce)
{
    ASSERT_TRUE(start());
    ib7seam::setDefault(IB7_OK);
    testsupport::PeerProcess peer(QStringLiteral("taxwords_peer"), {prog});
    ASSERT_EQ(peer.waitLine(QStringLiteral("ready")), QStringLiteral("ready"));
    // Both begin their new row; the peer's is written first.
    forms::testing::FormDriver d(window());
    d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
    forms::testing::settle();
    const int row = window().DTable1->row();
    typeInto(row, 6, QStringLiteral("Zakupów usług"));
    typeInto(row, 6, QStringLiteral("Zakupów usług"));
    ASSERT_NE(peer.ask(QStringLiteral("add Importu usług")), QStringLiteral("added 0"));
    ASSERT_EQ(peer.ask(QStringLiteral("write")), QStringLiteral("written 0"));
    ASSERT_FALSE(mvtRowsStayPending());
    EXPECT_EQ(stored(17, 4, 6).trimmed(), QStringLiteral("Importu usług"));
    EXPECT_EQ(stored(17, 5, 6).trimmed(), QStringLiteral("Zakupów usług"));
    EXPECT_EQ(peer.finish(), 0);
}

} // namespace
