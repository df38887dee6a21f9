// The settlements program's event hook and commands on a seeded data folder: the events
// of its tables, the busy flag, the print panel's right, the commands of the list (who
// issued a settlement, the corrected one, the export, the supplier's note), the quick
// search of the list's four orders, DKFIND, and the keys that reach the hook.

#include "programs/Rozlicz/tests/roz_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "views/t2commands.h"
#include "views/tabledefs.h"

#include "data/CB_USER.h"
#include "data/CB_Z4REC.h"
#include "platform/forms/links.h"
#include "platform/forms/controls.h"
#include "platform/testsupport/files.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include <QDir>

#include <QDirIterator>

#include <set>

namespace {

using roztest::RozProgram;

class RozHook : public RozProgram {
protected:
    void SetUp() override
    {
        RozProgram::SetUp();
        seed();
        start();
        // The boxes of the hook are messages.
        ib7seam::setDefault(IB7_OK);
        ib7seam::clearBoxes();
    }
    // The list's current row moved to its n-th data row.
    static void toRow(int n)
    {
        forms::Grid* g = window().DTable1;
        g->setRow(g->fixedRows() + n - 1);
        forms::testing::settle();
    }
    static std::int32_t recOf(std::int32_t idr)
    {
        for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
            z4go(hRozlicz, r);
            if (z4readLong(hRozlicz, 2) == idr) return r;
        }
        return 0;
    }
};

TEST_F(RozHook, EventsOfTheTablesTheBusyFlagAndThePrintRight)
{
    struct Case {
        const char* what;
        int16 code;
        dbHndl* table;
        int16 result;
    };
    const Case cases[] = {
        {"no new line in the working list", EVNT_APPEND_BEGIN, &hRozTmp, 1},
        {"no new line in a saved settlement", EVNT_APPEND_BEGIN, &hTowRoz, 1},
        {"a new settlement row is the program's", EVNT_APPEND_BEGIN, &hRozlicz, 0},
        {"a listed settlement is not edited", EVNT_EDIT_BEGIN, &hRozlicz, 1},
        {"a working line is", EVNT_EDIT_BEGIN, &hRozTmp, 0},
        {"nothing appended before the save exists", EVNT_WRITE_NEW, &hRozlicz, 1},
        {"a close request in the list", EVNT_CLOSING, nullptr, 0},
        {"the print panel with right 6", EVNT_PRINT_PANEL, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(event(c.code, c.table ? *c.table : 0), c.result);
    }
    EXPECT_TRUE(RozView.changed);
    EXPECT_TRUE(titles().isEmpty());

    // Without right 6 the print panel stays shut with the refusal box.
    lack({6});
    EXPECT_EQ(event(EVNT_PRINT_PANEL), 1);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_TRUE(titles()[0].contains(QStringLiteral("wstrzymana - niewystarczające uprawnienia")));
    a4setAllRights();

    // Busy: commands are ignored (a command in any case) and the close is refused.
    ib7seam::clearBoxes();
    ASSERT_TRUE(goToSettlement(2));
    roz_busy = true;
    command(QStringLiteral("=whoedit"));
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(event(EVNT_CLOSING), 1);
    roz_busy = false;
    command(QStringLiteral("=whoedit"));
    EXPECT_EQ(evntS[0], QStringLiteral("=WHOEDIT"));
    EXPECT_EQ(titles().size(), 1);
}

TEST_F(RozHook, CommandsOnTheSettlementsList)
{
    const QString out = prog + QStringLiteral("/EKSPORT");
    QDir().mkpath(out);
    auto exported = [&out] {
        QStringList r;
        for (QDirIterator it(out, QDir::Files); it.hasNext();) r << QFileInfo(it.next()).fileName().toLower();
        return r;
    };
    struct Case {
        const char* what;
        std::int32_t settlement;
        const char* command;
        QString box; // a part of the one box's title; "" none
        QString description; // a part of its description
        QStringList files; // the export folder afterwards
    };
    const Case cases[] = {
        {"who issued it",
         2,
         "=WHOEDIT",
         QStringLiteral("Informacja o wystawieniu rozliczenia o numerze \r\nRZ/2/2026"),
         QStringLiteral("zatwierdził rozliczenie: \r\nMAREK MAGAZYNIE"),
         {}},
        {"the corrected one of a plain settlement: a beep", 2, "=KORYGOWANY", QString(), QString(), {}},
        {"the export of only P lines",
         1,
         "=EXPORT",
         QStringLiteral("Rozliczenie nie zawiera pozycji fakturowanych po sprzedaży"),
         QString(),
         {}},
        {"the supplier's note in the list: nothing", 2, "=SHOWDKMEMO", QString(), QString(), {}},
        {"the export of F lines",
         2,
         "=EXPORT",
         QStringLiteral("roz0001.txp"),
         QString(),
         {QStringLiteral("roz0001.txp")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ib7seam::clearBoxes();
        ASSERT_TRUE(goToSettlement(c.settlement));
        if (c.files.size()) {
            // The export asks for its folder, then tells where the file went.
            ib7seam::answer(IB7_OK, out);
            ib7seam::setDefault(IB7_OK);
        }
        command(QString::fromLatin1(c.command));
        const QStringList shown = titles();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        } else {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown.last().contains(c.box)) << shown.last().toStdString();
            if (!c.description.isEmpty())
                EXPECT_TRUE(ib7seam::boxes().back().description.contains(c.description))
                    << ib7seam::boxes().back().description.toStdString();
        }
        EXPECT_EQ(exported(), c.files);
        EXPECT_EQ(RozView.mode, 0);
    }
    QFile file(out + QStringLiteral("/roz0001.txp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("RZ/2/2026"));

    // Without right 88 the refusal box instead.
    lack({88});
    ib7seam::clearBoxes();
    command(QStringLiteral("=WHOEDIT"));
    ASSERT_EQ(titles().size(), 1);
    EXPECT_TRUE(titles()[0].contains(QStringLiteral("niewystarczające uprawnienia")));
}

TEST_F(RozHook, TheSuppliersNoteOfTheFormInBothKinds)
{
    struct Case {
        std::int32_t settlement;
        QString title, description;
    };
    for (const Case& c : {Case{2, QStringLiteral("Notatka dla dostawcy:"), QStringLiteral("Dostawy tylko we wtorki.")},
                          Case{1, QStringLiteral("Brak notatki dla dostawcy z rozliczenia..."), QString()}}) {
        SCOPED_TRACE(c.settlement);
        ib7seam::clearBoxes();
        // The settlement on the form, as the view of a saved one shows it.
        RozView.mode = 1;
        ASSERT_EQ(c7readRow(1, hRozlicz, recOf(c.settlement)), 0);
        z4go(hOsoby, 1);
        const std::int32_t osobyAt = z4recNo(hOsoby);
        command(QStringLiteral("=SHOWDKMEMO"));
        ASSERT_EQ(titles().size(), 1);
        EXPECT_EQ(titles()[0], c.title);
        EXPECT_EQ(ib7seam::boxes().back().description.trimmed(), c.description);
        EXPECT_EQ(z4recNo(hOsoby), osobyAt);
    }
}

// Ctrl+? in a new settlement: the note of the supplier the form shows, not of the settlement
// the list's buffer stood on.
TEST_F(RozHook, TheSuppliersNoteOfANewSettlementIsItsOwnSuppliers)
{
    RozTblFrm& w = window();
    forms::testing::FormDriver drive(w);
    w.DTable1->setFocus();
    ASSERT_TRUE(goToSettlement(1)); // BIURO, without a note, in the buffer
    drive.key(Qt::Key_N, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 2);
    drive.type(QStringLiteral("C7Text"), 0, QStringLiteral("KRESKA"));
    drive.key(Qt::Key_Return);
    forms::testing::settle();
    ib7seam::clearBoxes();
    drive.key(Qt::Key_Question, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(titles().size(), 1) << titles().join(u'|').toStdString();
    EXPECT_EQ(titles()[0], QStringLiteral("Notatka dla dostawcy:"));
    EXPECT_EQ(ib7seam::boxes().back().description.trimmed(), QStringLiteral("Dostawy tylko we wtorki."));
}

// The suite manager's end of the suite (a change of user among them) heard on the hot link
// while a new settlement is being typed: the program ends without writing it.
TEST_F(RozHook, TheSuitesEndInANewSettlementEndsWithoutWritingIt)
{
    RozTblFrm& w = window();
    forms::testing::FormDriver drive(w);
    w.DTable1->setFocus();
    ASSERT_TRUE(goToSettlement(1));
    const std::int32_t before = z4recCount(hRozlicz);
    drive.key(Qt::Key_N, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(RozView.mode, 2);
    drive.type(QStringLiteral("C7Text"), 0, QStringLiteral("KRESKA"));
    drive.key(Qt::Key_Return);
    forms::testing::settle();
    ib7seam::clearBoxes();
    forms::link(*plugFrm().HotLine).onLinkNotify(); // no suite manager answers: the suite ended
    forms::testing::settle();
    plugSuiteEndsResetForTests();
    EXPECT_TRUE(appEndCalled());
    EXPECT_TRUE(titles().isEmpty()) << titles().join(u'|').toStdString();
    // The table as the next start finds it.
    QDir dane(prog + QStringLiteral("/DANE"));
    const QStringList names = dane.entryList({QStringLiteral("ROZLICZ.DBF"), QStringLiteral("rozlicz.dbf")});
    ASSERT_EQ(names.size(), 1);
    const QByteArray head = bytesOf(dane.filePath(names[0])).left(8);
    ASSERT_EQ(head.size(), 8);
    const std::int32_t records
        = std::int32_t(std::uint8_t(head[4]) | std::uint8_t(head[5]) << 8 | std::uint8_t(head[6]) << 16
                       | std::uint32_t(std::uint8_t(head[7])) << 24);
    EXPECT_EQ(records, before);
}

// F2, F3, F7, F11, F9 and the column sets ("&Zestaw kolumn...   F6" of the "&Dane" menu) in a
// saved settlement, a new one and a correction act on the lines grid the mode shows (its
// orders, its filters, its quick search, its repaint, its column sets), and the print panel
// prints the settlement shown in mode 1 and the supplier's record in modes 2 and 3.
TEST_F(RozHook, TheTableKeysOfEachModeActOnTheLinesGridAndPrintItsTable)
{
    ASSERT_TRUE(QDir().mkpath(prog + QStringLiteral("/RAPORTY")));
    ASSERT_TRUE(writeReportStub(prog + QStringLiteral("/RAPORTY/h_rozz.vqr"), "Zestawienie", (4 << 24) | 8));
    fr7seam::enable();
    // Leaving a new settlement or a correction: not saved.
    ib7seam::setDefault(IB7_NO);
    std::int16_t seekTable = 0, printTable = -1;
    std::int32_t printRec = -1;
    std::set<std::int16_t> repainted; // the grids whose rows were painted
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            if (code == EVNT_SEEK) seekTable = evntI[1];
            if (code == EVNT_ROW_SHOWN && source == EVSRC_GRID) repainted.insert(evntI[0]);
            if (code == EVNT_PRINT) {
                // The report as the panel would send it; nothing goes to a report manager.
                printTable = handle;
                printRec = evntL[1];
                result = 1;
                return;
            }
            mirvaEventRoz(code, source, handle, result);
        },
        [] {
            if (!rozEndSteps()) appEndGoesOn();
        });
    RozTblFrm& w = window();
    forms::testing::FormDriver drive(w);
    auto listed = [&](const char* kind) {
        QStringList names;
        const dbUserSlot& slot = u4slotData(dbSlot(g4tableDb(rozLinesTable)));
        if (QByteArray(kind) == "TAG")
            for (const dbRangeDef& r : slot.ranges) names << r.name;
        else
            for (const dbFilter& f : slot.filters) names << f.name;
        return names;
    };
    auto shownList = [&] {
        QStringList items;
        auto& list = static_cast<forms::ListBox&>(drive.control(QStringLiteral("FastList")));
        if (!list.visible()) return QStringList{QStringLiteral("(hidden)")};
        for (int i = 0; i < list.listCount(); ++i) items << list.list(i);
        return items;
    };
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        if (RozView.mode != 0) command(QStringLiteral("=VIEWROZ"));
        ASSERT_EQ(RozView.mode, 0);
        w.DTable1->setFocus();
        ASSERT_TRUE(goToSettlement(2));
        if (mode == 1) command(QStringLiteral("=VIEWROZ"));
        if (mode == 2) command(QStringLiteral("=NEWROZ"));
        if (mode == 3) command(QStringLiteral("=KORYGUJ"));
        forms::testing::settle();
        ASSERT_EQ(RozView.mode, mode);
        const dbHndl printed = mode == 1 ? hRozlicz : hOsoby;
        if (mode == 2) {
            drive.type(QStringLiteral("C7Text"), 0, QStringLiteral("KRESKA"));
            drive.key(Qt::Key_Return);
            forms::testing::settle();
        }
        for (const char* kind : {"TAG", "FILTER"}) {
            SCOPED_TRACE(kind);
            // A saved settlement's lines have one order and no sort icon.
            if (mode == 1 && QByteArray(kind) == "TAG") continue;
            drive.key(QByteArray(kind) == "TAG" ? Qt::Key_F3 : Qt::Key_F7);
            forms::testing::settle();
            const QStringList expected = listed(kind);
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(shownList(), expected);
            drive.key(Qt::Key_Escape);
            forms::testing::settle();
        }
        // The column sets of the lines' table, not the list's.
        QStringList sets;
        const dbHndl lines = g4tableDb(rozLinesTable);
        for (int k = 1; k <= tblDefCount(lines); ++k)
            if (const TblDef* d = u4tblDef(lines, k)) sets << d->title;
        ASSERT_FALSE(sets.isEmpty());
        ASSERT_TRUE(menu(2, "C=DEFTBL"));
        EXPECT_EQ(shownList(), sets);
        drive.key(Qt::Key_Escape);
        forms::testing::settle();
        // F11 paints the lines grid again (KRESKA's new settlement has no working lines to
        // paint); the hidden list stays as it was.
        repainted.clear();
        drive.key(Qt::Key_F11);
        forms::testing::settle();
        EXPECT_EQ(repainted.count(rozLinesTable), mode == 2 ? 0u : 1u);
        EXPECT_EQ(repainted.count(rozListTable), 0u);
        seekTable = 0;
        fr7seam::step(QStringLiteral("FsEditFrm type FastEdit Z"));
        fr7seam::step(QStringLiteral("FsEditFrm key FastEdit KEY_RETURN"));
        drive.key(Qt::Key_F2);
        forms::testing::settle();
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        EXPECT_EQ(seekTable, rozLinesTable);
        printTable = -1;
        drive.key(Qt::Key_F9);
        forms::testing::settle();
        ASSERT_TRUE(drive.control(QStringLiteral("PrintList")).visible());
        drive.key(QStringLiteral("PrintList"), -1, Qt::Key_Return);
        forms::testing::settle();
        EXPECT_EQ(printTable, printed);
        EXPECT_EQ(printRec, z4recNo(printed));
        if (mode == 1) EXPECT_EQ(printRec, recOf(2));
    }
    fr7seam::disable();
}

TEST_F(RozHook, AnEmptyListLeavesTheCommandsWithNothing)
{
    // Every settlement gone: the list is empty.
    for (std::int32_t r = 1; r <= z4recCount(hRozlicz); ++r) {
        z4go(hRozlicz, r);
        ASSERT_EQ(z4lock(hRozlicz, r), 0);
        z4delete(hRozlicz);
        z4flush(hRozlicz);
        z4unlock(hRozlicz);
    }
    g4refresh(rozListTable);
    forms::testing::settle();
    ASSERT_EQ(currentRec(), 0);
    for (const char* c : {"=VIEWROZ", "=WHOEDIT", "=KORYGOWANY", "=EXPORT", "=EXPORTSTANY", "=PRINT"}) {
        SCOPED_TRACE(c);
        command(QString::fromLatin1(c));
        EXPECT_TRUE(titles().isEmpty());
        EXPECT_EQ(RozView.mode, 0);
        EXPECT_TRUE(window().Panel1->visible());
    }
    evntS[0] = QStringLiteral("APP_STATE");
    event(EVNT_DDE_COMMAND);
    EXPECT_EQ(evntS[1].size(), 9);
    EXPECT_EQ(evntS[1].mid(7, 1), QStringLiteral("0"));
}

TEST_F(RozHook, QuickSearchOfTheListsFourOrders)
{
    struct Case {
        const char* what;
        int order;
        const char* text;
        int16 result;
        QString key;
    };
    const QString kreska = QStringLiteral("B0000041"), biuro = QStringLiteral("B0000042");
    const Case cases[] = {
        {"nothing typed", 1, "", 1, QString()},
        {"a supplier's short name exactly, and a date", 1, "KRESKA,01.12.2026", 2, kreska + QStringLiteral("20261201")},
        {"a supplier's index", 1, "42", 2, biuro},
        {"the beginning of a name", 1, "hurtownia pap", 2, kreska},
        {"no such supplier", 1, "Zzz", 1, QString()},
        {"the beginning of a short name", 2, "bi,05.11.2026", 2, biuro + QStringLiteral("20261105")},
        {"an index by short names", 2, "41", 2, kreska},
        {"a date", 3, "10.12.2026", 2, QStringLiteral("20261210")},
        {"by number: the framework's", 4, "RZ/2", 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        evntS[0] = QString::fromUtf8(c.text);
        evntS[1].clear();
        evntI[0] = int16(c.order);
        evntI[1] = rozListTable;
        EXPECT_EQ(event(EVNT_SEEK, hRozlicz), c.result);
        if (c.result == 2) EXPECT_EQ(evntS[1], c.key);
    }
}

TEST_F(RozHook, DkFindPositionsTheListFromItsFirstRow)
{
    auto dkfind = [](const QString& text) {
        evntS[0] = text;
        evntS[1].clear();
        return event(EVNT_DDE_COMMAND);
    };
    forms::Grid* g = window().DTable1;
    struct Case {
        const char* what;
        const char* text;
        bool editing;
        bool moves;
    };
    const Case cases[] = {
        {"an id that is no number", "DKFIND,B,abc", false, false},
        {"an unknown contractor", "DKFIND,B,77", false, false},
        {"during an edit of the list", "DKFIND,B,41", true, false},
        {"a supplier", "DKFIND,B,41", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toRow(3);
        z4go(hOsoby, 1);
        LiveTbl* live = g4tbl(rozListTable);
        ASSERT_NE(live, nullptr);
        live->editState = c.editing ? 1 : 0;
        EXPECT_EQ(dkfind(QString::fromLatin1(c.text)), 0);
        live->editState = 0;
        EXPECT_EQ(g->row(), g->fixedRows() + (c.moves ? 0 : 2));
        if (c.moves) EXPECT_EQ(z4readLong(hOsoby, 2), 41);
    }
}

TEST_F(RozHook, KeysOfTheWindowReachTheHookOrThePrintPanel)
{
    QStringList seen;
    registerProgram(
        [&seen](int16& code, int16& source, int16& handle, int16& result) {
            if (code == EVNT_COMMAND || code == EVNT_MENU || code == EVNT_PRINT_PANEL)
                seen
                    << QStringLiteral("%1 %2").arg(code).arg(code == EVNT_PRINT_PANEL ? QString() : evntS[0]).trimmed();
            mirvaEventRoz(code, source, handle, result);
        },
        [] {
            if (!rozEndSteps()) appEndGoesOn();
        });
    RozTblFrm& w = window();
    forms::testing::FormDriver drive(w);
    w.DTable1->setFocus();
    forms::testing::settle();
    // Ctrl+P back to the list from a settlement in view; Ctrl+D the settlement's printout;
    // F8 the print panel of the framework.
    RozView.mode = 1;
    w.Panel1->setVisible(false);
    w.Panel2->setVisible(true);
    drive.key(Qt::Key_P, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(RozView.mode, 0);
    EXPECT_TRUE(w.Panel1->visible());
    EXPECT_FALSE(w.Panel2->visible());
    drive.key(Qt::Key_D, Qt::ControlModifier);
    drive.key(Qt::Key_F8);
    forms::testing::settle();
    EXPECT_TRUE(seen.contains(QStringLiteral("101 =VIEWROZ"))) << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("101 =PRINT"))) << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("89"))) << seen.join(u'|').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("101 =VIEW"))) << seen.join(u'|').toStdString();
}

} // namespace
