// The goods program's start, from the process start to its main window shown and the
// start done ("running" in its trace), on the demo data set with its goods table grown to
// 20 000 goods. The bench process stands in for the suite manager: it serves
// Solvshell|PlugT, answers the user items, and ends each run with "THEEND".
#include "tools/demodata/demodata.h"

#include "programs/Solvshell/ACC_SUB.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "trade/T3_HIST.h"
#include "ui/MV_IBOX.h"

#include "platform/dde/dde.h"
#include "platform/forms/testing/formtester.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

constexpr int kGoods = 20000;

bool traceSays(const QString& path, const char* line)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.readAll().split('\n').contains(QByteArray(line));
}

template <class F> bool waitFor(F condition, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        forms::testing::processEvents(1);
    }
    return true;
}

// Copies of the demo's goods under new numbers until the table holds `total` goods.
bool growGoods(const QString& prog, int total)
{
    const QString folder = QDir(prog).absolutePath();
    fl4setProgramFolder(folder);
    fl4 = fl4Settings{};
    fl4.mainFolder = folder + "\\";
    fl4.dataFolder = folder + "\\DANE\\";
    fl4.indexFolder = fl4.dataFolder;
    fl4.localFolder = folder + "\\TEMP\\";
    QDir().mkpath(folder + "/TEMP");
    z4initEngine();
    if (!dbEngine || dbf4openTowHurt(hTowHurt, 0) == 0) return false;
    const std::int32_t have = z4recCount(hTowHurt);
    QStringList names;
    for (std::int32_t r = 1; r <= have; ++r) {
        z4go(hTowHurt, r);
        names << z4readStr(hTowHurt, 4).trimmed();
    }
    for (std::int32_t n = have + 1; n <= total; ++n) {
        if (z4appendStart(hTowHurt, 0) != 0) return false;
        z4writeStr(QStringLiteral("%1").arg(900000 + n, 7, 10, QLatin1Char('0')), hTowHurt, 2);
        z4writeStr(QStringLiteral("B%1").arg(n, 6, 10, QLatin1Char('0')), hTowHurt, 3);
        z4writeStr(names[int(n % have)] + QStringLiteral(" %1").arg(n), hTowHurt, 4);
        if (z4append(hTowHurt) <= 0) return false;
    }
    z4flush(hTowHurt);
    // The settlement tables, which the demo data set does not hold, made once.
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    dbHndl hr = 0, ht = 0;
    for (int pass = 0; pass < 6 && dbf4openRozlicz(hr, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && dbf4openTowRoz(ht, 0) == 0; ++pass) { }
    for (int pass = 0; pass < 6 && sys4Open(0) == 0; ++pass) { }
    z4closeAll();
    return hr != 0 && ht != 0;
}

struct Installation {
    QTemporaryDir dir;
    QString prog, run;
    std::unique_ptr<dde::ServerTopic> shell;
    bool ready = false;

    Installation()
    {
        forms::testing::app();
        prog = dir.filePath(QStringLiteral("prog"));
        run = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(prog);
        QDir().mkpath(run);
        QFile(run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        const QString exe = prog + QStringLiteral("/towary");
        if (::link(QFile::encodeName(QStringLiteral(TOWARY_EXE)).constData(), QFile::encodeName(exe).constData()) != 0)
            QFile::copy(QStringLiteral(TOWARY_EXE), exe);
        QDir(prog).mkpath(QStringLiteral("pictures"));
        const QDir pictures(QFileInfo(QStringLiteral(TOWARY_EXE)).absolutePath() + QStringLiteral("/pictures"));
        for (const QString& f : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(f), prog + QStringLiteral("/pictures/") + f);
        a4setFolders(prog, prog + QStringLiteral("/DANE/"));
        a4AdminId = QStringLiteral("ADMIN");
        a4AdminPassword = a4HashPassword(QStringLiteral("admin123"));
        if (a4WriteSysFile(false) != 0) return;
        demo::Settings s;
        s.programFolder = prog;
        s.salesPassword = QStringLiteral("anna123");
        s.storePassword = QStringLiteral("marek123");
        const demo::Report r = demo::build(s);
        if (r.result != demo::DEMO_BUILT) {
            for (const QString& m : r.messages) std::fprintf(stderr, "%s\n", qPrintable(m));
            return;
        }
        if (!growGoods(prog, kGoods)) {
            std::fprintf(stderr, "the goods could not be added\n");
            return;
        }
        std::fprintf(stderr, "goods table: %d goods\n", kGoods);
        shell = std::make_unique<dde::ServerTopic>(QStringLiteral("Solvshell"), QStringLiteral("PlugT"));
        shell->addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
        shell->addItem(QStringLiteral("TalkMaster"), QString());
        shell->addItem(QStringLiteral("HotLine"), QString());
        shell->onExecute = [this](const QString& item, int& cancel) {
            const QString answer = item == QLatin1String("USERNAME") ? QStringLiteral("MAREK")
                : item == QLatin1String("USERFULLNAME")              ? QStringLiteral("Marek Demo")
                                                                     : QString(150, QLatin1Char('1'));
            shell->setItem(QStringLiteral("TalkMaster"), answer);
            cancel = 0;
        };
        ready = shell->open().isOk();
    }
};

// One start: the seconds from the process start to "running", or -1 when it did not get there.
double oneStart(Installation& in)
{
    const QString trace = in.prog + QStringLiteral("/trace.log");
    QFile::remove(trace);
    in.shell->setItem(QStringLiteral("HotLine"), QString());
    QProcess tw;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), in.run);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("SUITE_TW_TRACE"), trace);
    e.insert(QStringLiteral("SUITE_IB7_LOG"), in.prog + QStringLiteral("/box.log"));
    tw.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    tw.start(in.prog + QStringLiteral("/towary"), {});
    const bool up = waitFor([&] { return traceSays(trace, "running") || tw.state() == QProcess::NotRunning; })
        && traceSays(trace, "running");
    const double seconds = t.nsecsElapsed() / 1e9;
    in.shell->setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
    if (!waitFor([&] { return tw.state() == QProcess::NotRunning; }, 20000)) {
        tw.kill();
        tw.waitForFinished(10000);
    }
    if (!up) {
        QFile b(in.prog + QStringLiteral("/box.log")), t(trace);
        if (b.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", b.readAll().constData());
        if (t.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", t.readAll().constData());
    }
    return up ? seconds : -1;
}

void BM_TowaryStartToWindow(benchmark::State& state)
{
    static Installation in;
    if (!in.ready) {
        state.SkipWithError("the demo installation could not be made");
        return;
    }
    for (auto _ : state) {
        const double s = oneStart(in);
        if (s < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_TowaryStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
