// The report manager's queue worked off: 80 print commands taken through the intake of
// its DDE item, then run one after another on the report engine to PDF, the suite clock
// moved to each delayed action. Items are jobs, so the time per job reads off directly.

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"

#include "data/BQ_FILE.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"

#include "platform/system/sysclock.h"
#include "report/engine/report_builder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void runPending()
{
    while (tim7pendingCount() > 0) {
        const QString action = tim7pendingText(0);
        tim7delAction(action.section(QLatin1Char(','), 0, 0));
        sysclock::advanceMs(300);
        evntS[0] = action;
        raiseEvent(EVNT_TIMER, EVSRC_GENERAL, 0);
    }
}

void BM_EightyPrintJobs(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "reportdesk_bench";
    char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    for (const char* sub : {"RAPORTY", "TEMP", "DANE"}) QDir(root).mkpath(QString::fromLatin1(sub));
    ReportBuilder b;
    b.title("Zestawienie");
    const int band = b.band(1, 1000);
    b.cell(band, 0, 0, 8000, 600, "Wydruk z kolejki");
    b.save((root + QStringLiteral("RAPORTY/X.vqr")).toStdString());
    fl4setProgramFolder(root);
    fl4.reportsFolder = root + QStringLiteral("RAPORTY\\");
    fl4.localFolder = root + QStringLiteral("TEMP\\");
    fl4.dataFolder = root + QStringLiteral("DANE\\");
    fl4.indexFolder = fl4.dataFolder;
    registerProgram(
        [](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
        },
        [] {});
    ib7seam::enable();
    pr7setPrinters({{QStringLiteral("Biuro"), QStringLiteral("—")}}, QStringLiteral("Biuro"));
    rp7set.printText = false;
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)));
    DrukarzFrm& f = drukarz();
    for (auto _ : state) {
        for (int i = 0; i < kRp7MaxJobs; ++i)
            f.setItem(QStringLiteral("<R RP7PRINT,X.vqr , , 0,Dokument,0> #%1").arg(i));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("jobs left in the queue");
    }
    state.SetItemsProcessed(state.iterations() * kRp7MaxJobs);
}

} // namespace

BENCHMARK(BM_EightyPrintJobs)->Unit(benchmark::kMillisecond)->Iterations(3);
