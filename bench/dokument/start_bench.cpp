// The documents program's start, from the process start to its main window shown and the
// start done ("running" in its trace), on the demo data set (built by the demo builder
// into an installation of its own). The bench process stands in for the suite manager: it
// serves Solvshell|PlugT and answers the user items, and ends each run with "THEEND".
#include "tools/demodata/demodata.h"

#include "programs/Solvshell/ACC_SUB.h"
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
        const QString exe = prog + QStringLiteral("/Dokument");
        if (::link(QFile::encodeName(QStringLiteral(DOKUMENT_EXE)).constData(), QFile::encodeName(exe).constData())
            != 0)
            QFile::copy(QStringLiteral(DOKUMENT_EXE), exe);
        QDir(prog).mkpath(QStringLiteral("pictures"));
        const QDir pictures(QFileInfo(QStringLiteral(DOKUMENT_EXE)).absolutePath() + QStringLiteral("/pictures"));
        for (const QString& f : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(f), prog + QStringLiteral("/pictures/") + f);
        // The Administrator as the set-up writes him, then the demo data set.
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
        std::fprintf(stderr, "demo data: %d goods, %d contractors, %d warehouses, %d stock records\n", r.goods,
                     r.contractors, r.warehouses, r.stockRecords);
        shell = std::make_unique<dde::ServerTopic>(QStringLiteral("Solvshell"), QStringLiteral("PlugT"));
        shell->addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
        shell->addItem(QStringLiteral("TalkMaster"), QString());
        shell->addItem(QStringLiteral("HotLine"), QString());
        shell->onExecute = [this](const QString& item, int& cancel) {
            const QString answer = item == QLatin1String("USERNAME") ? QStringLiteral("ANNA")
                : item == QLatin1String("USERFULLNAME")              ? QStringLiteral("Anna Demo")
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
    QProcess dok;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), in.run);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("SUITE_DOK_TRACE"), trace);
    dok.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    dok.start(in.prog + QStringLiteral("/Dokument"), {});
    const bool up = waitFor([&] { return traceSays(trace, "running") || dok.state() == QProcess::NotRunning; })
        && traceSays(trace, "running");
    const double seconds = t.nsecsElapsed() / 1e9;
    in.shell->setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
    if (!waitFor([&] { return dok.state() == QProcess::NotRunning; }, 20000)) {
        dok.kill();
        dok.waitForFinished(10000);
    }
    return up ? seconds : -1;
}

void BM_DokumentStartToWindow(benchmark::State& state)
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
BENCHMARK(BM_DokumentStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
