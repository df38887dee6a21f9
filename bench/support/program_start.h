#pragma once
// What the start benchmarks of the programs share: an installation of one program on the
// demo data set (its program folder with the pictures, the Administrator as the set-up
// writes him, the demo data built), the bench process standing in for the suite manager
// (it serves Solvshell|PlugT, answers the user items with every right), and one start from
// the process start to "running" in the program's trace, ended with "THEEND".
//
//   static benchstart::Installation in({QStringLiteral(ROZLICZ_EXE), "Rozlicz", "SUITE_ROZ_TRACE", "MAREK"});
//   benchstart::timeStarts(state, in);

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

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace benchstart {

inline bool traceSays(const QString& path, const char* line)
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

// A kept data set of the demo builder (SCALE_SET, made by scripts/scale) copied into the
// program folder `prog`: its tables and indexes into prog/DANE, its users file and the
// program settings the builder wrote into prog (its Solvshell.ini names the kept folders
// and stays behind). False when the set holds no tables.
inline bool copySet(const QString& prog)
{
    const QString from = QString::fromLocal8Bit(qgetenv("SCALE_SET"));
    QDir().mkpath(prog + QStringLiteral("/DANE"));
    for (const char* sub : {"DANE", "INDEKSY"}) {
        const QDir d(from + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : d.entryList(QDir::Files))
            if (!f.startsWith(QLatin1Char('.'))) QFile::copy(d.filePath(f), prog + QStringLiteral("/DANE/") + f);
    }
    const QDir program(from + QStringLiteral("/program"));
    for (const QString& f : program.entryList(QDir::Files))
        if (f.compare(QStringLiteral("Solvshell.ini"), Qt::CaseInsensitive) != 0 && !QFile::exists(prog + '/' + f))
            QFile::copy(program.filePath(f), prog + QLatin1Char('/') + f);
    return QFile::exists(prog + QStringLiteral("/DANE/DOKUMENT.DBF"));
}

// The demo data set in the program folder `prog` (its data in prog/DANE), the
// Administrator ADMIN / admin123 first. SCALE_SIZE and SCALE_YEARS make it a larger
// company's (demodata --size --years); SCALE_SET takes a kept set's copy instead.
inline demo::Report buildDemo(const QString& prog)
{
    if (qEnvironmentVariableIsSet("SCALE_SET")) {
        demo::Report copied;
        a4setFolders(prog, prog + QStringLiteral("/DANE/"));
        if (copySet(prog))
            copied.result = demo::DEMO_BUILT;
        else
            copied.messages << QStringLiteral("SCALE_SET holds no data set (DANE, INDEKSY)");
        return copied;
    }
    a4setFolders(prog, prog + QStringLiteral("/DANE/"));
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin123"));
    if (a4WriteSysFile(false) != 0) return demo::Report{};
    demo::Settings s;
    s.programFolder = prog;
    s.salesPassword = QStringLiteral("anna123");
    s.storePassword = QStringLiteral("marek123");
    s.size = qEnvironmentVariableIsSet("SCALE_SIZE") ? qEnvironmentVariableIntValue("SCALE_SIZE") : 1;
    s.years = qEnvironmentVariableIntValue("SCALE_YEARS");
    return demo::build(s);
}

struct Program {
    QString exe;
    const char* name; // its file name in the program folder
    const char* traceVar;
    const char* user; // the login name the suite manager hands over
};

struct Installation {
    Program program;
    QTemporaryDir dir;
    QString prog, run;
    std::unique_ptr<dde::ServerTopic> shell;
    bool ready = false;
    double peakRssMb = 0; // the program's peak resident memory at its window, of the last start

    // `prepare` may grow the demo data before the first start (false: no installation).
    explicit Installation(Program p, const std::function<bool(const QString& prog)>& prepare = {})
        : program(std::move(p))
    {
        forms::testing::app();
        prog = dir.filePath(QStringLiteral("prog"));
        run = dir.filePath(QStringLiteral("run"));
        QDir().mkpath(prog);
        QDir().mkpath(run);
        QFile(run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        const QString exe = prog + QLatin1Char('/') + QString::fromLatin1(program.name);
        if (::link(QFile::encodeName(program.exe).constData(), QFile::encodeName(exe).constData()) != 0)
            QFile::copy(program.exe, exe);
        QDir(prog).mkpath(QStringLiteral("pictures"));
        const QDir pictures(QFileInfo(program.exe).absolutePath() + QStringLiteral("/pictures"));
        for (const QString& f : pictures.entryList(QDir::Files))
            QFile::copy(pictures.filePath(f), prog + QStringLiteral("/pictures/") + f);
        // The Administrator as the set-up writes him, then the demo data set.
        const demo::Report r = buildDemo(prog);
        if (r.result != demo::DEMO_BUILT) {
            for (const QString& m : r.messages) std::fprintf(stderr, "%s\n", qPrintable(m));
            return;
        }
        if (!qEnvironmentVariableIsSet("SCALE_SET"))
            std::fprintf(stderr, "demo data: %d goods, %d contractors, %d warehouses, %d stock records\n", r.goods,
                         r.contractors, r.warehouses, r.stockRecords);
        if (prepare && !prepare(prog)) return;
        shell = std::make_unique<dde::ServerTopic>(QStringLiteral("Solvshell"), QStringLiteral("PlugT"));
        shell->addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
        shell->addItem(QStringLiteral("TalkMaster"), QString());
        shell->addItem(QStringLiteral("HotLine"), QString());
        shell->onExecute = [this](const QString& item, int& cancel) {
            const QString user = QString::fromLatin1(program.user);
            const QString answer = item == QLatin1String("USERNAME") ? user
                : item == QLatin1String("USERFULLNAME") ? user.left(1) + user.mid(1).toLower() + QStringLiteral(" Demo")
                                                        : QString(150, QLatin1Char('1'));
            shell->setItem(QStringLiteral("TalkMaster"), answer);
            cancel = 0;
        };
        ready = shell->open().isOk();
    }
};

// A process's peak resident memory so far (VmHWM), in MB; 0 when it cannot be read.
inline double peakRssMb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// One start: the seconds from the process start to "running", or -1 when it did not get
// there (its boxes and trace then printed).
inline double oneStart(Installation& in)
{
    const QString trace = in.prog + QStringLiteral("/trace.log");
    const QString boxes = in.prog + QStringLiteral("/box.log");
    QFile::remove(trace);
    in.shell->setItem(QStringLiteral("HotLine"), QString());
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), in.run);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QString::fromLatin1(in.program.traceVar), trace);
    e.insert(QStringLiteral("SUITE_IB7_LOG"), boxes);
    p.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    p.start(in.prog + QLatin1Char('/') + QString::fromLatin1(in.program.name), {});
    const bool up = waitFor([&] { return traceSays(trace, "running") || p.state() == QProcess::NotRunning; })
        && traceSays(trace, "running");
    const double seconds = t.nsecsElapsed() / 1e9;
    if (up) in.peakRssMb = peakRssMb(p.processId());
    in.shell->setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
    if (!waitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) {
        p.kill();
        p.waitForFinished(10000);
    }
    if (!up) {
        for (const QString& path : {boxes, trace}) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) std::fprintf(stderr, "%s\n", f.readAll().constData());
        }
    }
    return up ? seconds : -1;
}

// The benchmark's iterations: one start each, its time the iteration's time.
inline void timeStarts(benchmark::State& state, Installation& in)
{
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
    state.counters["peak_rss_MB"] = in.peakRssMb;
}

} // namespace benchstart
