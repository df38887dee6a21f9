// The receivables program as a real process beside a suite manager (the DDE double playing
// Solvshell): the refusals before any table opens, an unfinished save of another program
// that stops it, an engine error after the opens, the read-only opens without right 101, a
// second copy, the state word a peer asks for, the end by the suite with its settings.

#include "programs/duesbook/AP_INIT.h"

#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "trade/texts.h"
#include "trade/tests/station_work.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_IBOX.h"

#include "ui/tests/program_station.h"

#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using stationtest::rightsWithout;
using stationtest::Station;

class DuesStart : public stationtest::StationTest {
public:
    DuesStart()
        : StationTest({QStringLiteral(DUESBOOK_EXE), "duesbook", "SUITE_DUES_TRACE", "SUITE_DUES_FAULT",
                       QStringLiteral(DDE_DOUBLE)})
    {
    }
    static QString ddetool(const Station& s, const QStringList& args)
    {
        return s.ddetoolText(QStringLiteral(DDETOOL_EXE), args);
    }
    // Work of this process on the station's data folder before the program starts, as
    // another program of the workstation would have left it.
    static void seed(Station& s, const std::function<void()>& work)
    {
        tradetest::workOn(s.prog, QStringLiteral("TEMP"), work);
    }
};

// A cash save of the payments program stopped half way: its journal left unfinished.
void cashHalfSaved()
{
    ASSERT_EQ(z4appendStart(hKasa, 0), 0);
    z4writeStr(QStringLiteral("KP/1/2026"), hKasa, F_KS_NUMER);
    const std::int32_t rec = z4append(hKasa);
    ASSERT_GT(rec, 0);
    z4flush(hKasa);
    ASSERT_EQ(tr4Begin(4, QStringLiteral("Zapis dokumentu KP")), 0);
    ASSERT_EQ(tr4LogRec(hKasa, rec), 0);
    z4writeStr(QStringLiteral("ZMIENIONY"), hKasa, F_KS_NUMER);
    z4flush(hKasa);
    ASSERT_EQ(tr4writeDataForTests(), 0);
}

TEST_F(DuesStart, RefusalsUnfinishedSavesAndAnEngineError)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
        bool journal = false;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
        {"no right 100", QStringLiteral("NOWAK"), rightsWithout({100}), QString(),
         QStringLiteral("wstrzymana - niewystarczające uprawnienia dostępu dla użytkownika!"), false},
        {"a cash save left unfinished", QStringLiteral("NOWAK"), rightsWithout({}), QString(),
         trtext::journalStopPayments, true, true},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        if (c.journal) seed(s, cashHalfSaved);
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
        if (c.journal) {
            // The other program's journal is left for it to roll back.
            seed(s, [] {
                EXPECT_TRUE(QFileInfo::exists(winpath::resolve(fl4.localFolder + "SYSLOG.DBF", fl4programFolder())));
            });
        }
    }
}

// Without right 101 the cash and document tables are opened read-only; the others as
// ever.
TEST_F(DuesStart, WithoutRight101TheTablesAreOnlyRead)
{
    Station& s = station(QStringLiteral("ro"), QString(), QStringLiteral("ANNA"), rightsWithout({101}));
    s.start();
    ASSERT_TRUE(s.up());
    const QStringList opens = s.opened(2);
    EXPECT_EQ(opens, QStringList({"KASA 4", "DOKUMENT 4", "OSOBY 0", "SLOWNIK 0"}));
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
}

TEST_F(DuesStart, SecondCopyActivatesTheFirstThePeerAsksItsStateTheSuiteEndsIt)
{
    Station& s = station(QStringLiteral("ws"));
    s.start();
    ASSERT_TRUE(s.up());
    for (const QString& l : s.trace())
        if (l.startsWith(QStringLiteral("started "))) std::fprintf(stderr, "duesbook: %s ms\n", qPrintable(l));
    const QStringList opens = s.opened(2);
    EXPECT_EQ(opens, QStringList({"KASA 0", "DOKUMENT 0", "OSOBY 0", "SLOWNIK 0"}));
    EXPECT_TRUE(s.secondCopyStaysOut());
    // A peer asks for the state: the first order and column set, no record in the grid.
    const QString topic = QStringLiteral("duesbook|PlugT");
    ASSERT_FALSE(ddetool(s, {QStringLiteral("execute"), topic, QStringLiteral("APP_STATE")}).isEmpty());
    EXPECT_EQ(ddetool(s, {QStringLiteral("request"), topic, QStringLiteral("TalkMaster")}),
              QStringLiteral("1100 0110|ok"));
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Należności i zobowiązania kontrahentów");
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    const int h = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    EXPECT_GT(h, 0);
    EXPECT_NEAR(double(y) / double(y + h), 0.6, 0.02);
}

} // namespace

#include "programs/duesbook/tests/dues_fixture.h"

#include "ui/MV_PLGUT.h"

namespace {

// The payments program as a real process beside this process's receivables program, on
// one data folder and one runtime folder: the contractor of the row the user stops on here
// reaches the payments program.
class DuesBesideKasa : public stationtest::StationTest {
public:
    DuesBesideKasa()
        : StationTest(
            {QStringLiteral(KASA_EXE), "Kasa", "SUITE_KAS_TRACE", "SUITE_KAS_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(DuesBesideKasa, TheContractorStoppedOnHereReachesThePaymentsProgram)
{
    Station& s = station(QStringLiteral("ws"));
    // This program's workstation: the station's data folder, a local folder of its own.
    forms::testing::app();
    resetProgramForTests();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    duesseam::resetForTests();
    tradetest::startWorkstation(s.prog, QStringLiteral("TEMP2"));
    a4setAllRights();
    duesInstall([] {
        if (!duesEndSteps()) appEndGoesOn();
    });
    int passes = 0;
    while (dues_OpenTables() != 0) ASSERT_LT(++passes, 60);
    slow4fillDefaults();
    const QString branch = fl4.branchId;
    for (int id : {5, 6}) {
        ASSERT_GT(duestest::appendContractor(branch, id, 100 + id, QStringLiteral("Kontrahent %1").arg(id), QString()),
                  0);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(z4appendStart(hKasa, 0), 0);
            z4writeStr(branch, hKasa, F_KS_IDLAN);
            z4writeLong(id, hKasa, F_KS_IDDK);
            z4writeStr(fm4dayNumber(fm4dateValue(QStringLiteral("20260110")) + i), hKasa, F_KS_CDATA);
            z4writeStr(QStringLiteral("K+N"), hKasa, F_KS_TYP);
            z4writeLong(2, hKasa, F_KS_KONTO);
            z4writeDouble(10.0 + i, hKasa, F_KS_KWOTA);
            ASSERT_GT(z4append(hKasa), 0);
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(z4appendStart(hDokument, 0), 0);
            z4writeStr(branch, hDokument, F_DK_IDLAN);
            z4writeLong(id, hDokument, F_DK_IDDK2);
            z4writeStr(QStringLiteral("$"), hDokument, F_DK_RDOK);
            z4writeDouble(20.0 + i, hDokument, F_DK_SBRUTTO);
            z4writeStr(QStringLiteral("N_+"), hDokument, F_DK_NALTYP);
            ASSERT_GT(z4append(hDokument), 0);
        }
    }
    z4flush(0);
    s.start();
    ASSERT_TRUE(s.up());
    // This program speaks to the station's programs.
    qputenv("XDG_RUNTIME_DIR", s.run.toUtf8());
    pl7setProgramFolder(s.prog);
    duestest::windowAsTheStartMakesIt();
    dues_DefMenus();
    dues_DefIcons();
    dues_DefRanges();
    dues_DefFields();
    dues_DefTblDefs();
    u4useRange(hDokument, 3);
    std::int16_t def = 1;
    duesTable = u4paintTable(hDokument, duesWindow()->DTable1, def, G4K_FILE);
    MVTblFrm& w = *duesWindow();
    kb7formLoad(w);
    tim7setTimer(*w.Timer1);
    w.move(0, 0, 14000, 6000);
    w.show(0);
    w.arrange();
    forms::testing::settle();
    sysclock::setNow(QDateTime(QDate(2026, 3, 16), QTime(10, 0)));
    forms::testing::FormDriver d(w);
    forms::Grid& g = *w.DTable1;
    // The first row (contractor 5), then Down to the third (contractor 6).
    const auto rowY
        = [&g](int r) { return forms::Screen::toPixelsY(g.rowPos(r)) + forms::Screen::toPixelsY(g.rowHeight(r)) / 2; };
    d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, QPoint(forms::Screen::toPixelsX(g.colPos(2)) + 4, rowY(1))));
    forms::testing::settle();
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Down);
    sysclock::advanceMs(800);
    ASSERT_TRUE(stationtest::waitFor([&] {
        forms::testing::processEvents();
        return s.trace().contains(QStringLiteral("dde DKFIND,%1,6").arg(branch));
    }));
    EXPECT_TRUE(duesseam::trace().contains(QStringLiteral("sent KASA DKFIND,%1,6").arg(branch)));
    sysclock::useRealTime();
    duesseam::resetForTests();
    tradetest::closeWorkstation();
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
}

} // namespace
