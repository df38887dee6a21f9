// Entries typed into the ledger's grid in the program started in this process, on a month
// of 2 001 entries: a correction of an entry's amount written with its sums row (the
// row left, the posting committed), and the deletion of the month's first entry, which
// renumbers the 2 000 later ones in its journal. Reported: the time of one save and of
// one deletion.
#include "programs/taxbook/TbEdit.h"
#include "programs/taxbook/TbViews.h"
#include "programs/taxbook/tests/tb_grid.h"

#include "trade/tests/taxbook_fixture.h"

#include "data/CB_USER.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 2001;

void addEntry(int nr)
{
    z4appendStart(hKpir, 0);
    z4blank(hKpir);
    z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
    z4writeLong(tb4Company, hKpir, F_KP_FIRMA);
    z4writeLong(nr, hKpir, F_KP_NR);
    z4writeDate(QStringLiteral("20240305"), hKpir, F_KP_DATA);
    z4writeStr(QStringLiteral("XX"), hKpir, F_KP_TYP);
    z4writeStr(QStringLiteral("Wpis %1").arg(nr), hKpir, F_KP_OPIS);
    z4writeStr(QStringLiteral("D/%1").arg(nr), hKpir, F_KP_NRDOK);
    z4writeDouble(10 + nr % 7, hKpir, F_KP_PRZYCH1);
    z4append(hKpir);
}

// The ledger started on a month of kEntries entries, March 2024 open.
struct Ledger {
    QTemporaryDir dir;
    Ledger()
    {
        forms::testing::app();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        sysclock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        const QString prog = dir.path();
        tradetest::startWorkstation(prog, QStringLiteral("TEMP"));
        a4User.USERNAME = QStringLiteral("ANNA");
        a4setAllRights();
        taxtest::seedLedger();
        for (int nr = 1; nr <= kEntries; ++nr) addEntry(nr);
        z4flush(hKpir);
        tb4RecalcMonthSums(tb4Company, QStringLiteral("20240301"));
        tb4OpenMonth(tb4Company, QStringLiteral("20240301"), false);
        tradetest::closeWorkstation();
        tbtest::writeSettings(prog);
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4setAllRights();
        tbInstall([] {
            if (!tbEndSteps()) appEndGoesOn();
        });
        tbStartAfterUser();
        tbWindow()->setWidth(15000);
        tbWindow()->setHeight(7000);
        forms::testing::settle();
    }
};

Ledger& ledger()
{
    static Ledger l;
    return l;
}

void BM_RowSave(benchmark::State& state)
{
    ledger();
    int amount = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const int row = tbtest::rowOfRec(tbtest::recOfNr(1));
        if (row <= 0 || !tbtest::click(row, 15)) state.SkipWithError("no entry 1");
        tbtest::typeHere(QString::number(++amount));
        state.ResumeTiming();
        tbtest::leave();
        if (tbtest::pending()) state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_RowSave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DeleteRenumbering(benchmark::State& state)
{
    ledger();
    for (auto _ : state) {
        state.PauseTiming();
        tb4ShowMonth(QString());
        const int row = tbtest::rowOfRec(tbtest::recOfNr(1));
        if (row <= 0 || !tbtest::click(row, 4)) state.SkipWithError("no entry 1");
        state.ResumeTiming();
        forms::testing::FormDriver(*tbWindow()).key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        state.PauseTiming();
        if (tbtest::recOfNr(kEntries) != 0) state.SkipWithError("not renumbered");
        // The entry the deletion took, again at the end: the next one renumbers as many.
        addEntry(kEntries);
        z4flush(hKpir);
        tb4RecalcMonthSums(tb4Company, tb4Month);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteRenumbering)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
