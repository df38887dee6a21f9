#pragma once
// The fixture of the tests with real neighbour programs: this test process is one
// program of the suite, the doubles (ui_dde_double started through links named after
// the programs they play) are the others. Every test has its own socket folder and
// program folder; waits run the event loop until a condition holds (the guards only
// end a test that would otherwise hang).

#include <QWidget>

#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/PlugFrm.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace ddetest {

inline constexpr int kGuardMs = 60000;

inline bool spinUntil(const std::function<bool()>& cond, int guardMs = kGuardMs)
{
    return forms::testing::waitUntil(cond, guardMs);
}

inline QString doubleBinary() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ui_dde_double"); }

// The doubles' shared log, a line for each thing a double did.
inline QStringList logLines(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
inline bool logHas(const QString& log, const QString& prefix)
{
    for (const QString& l : logLines(log))
        if (l.startsWith(prefix)) return true;
    return false;
}
// Ends every double the log says was started.
inline void killStartedDoubles(const QString& log)
{
    for (const QString& line : logLines(log))
        if (line.contains(QStringLiteral(" START "))) ::kill(pid_t(line.section(' ', 2, 2).toLongLong()), SIGKILL);
}

// The report manager as a DDE double named "reportdesk" (the double beside the test binary,
// or the one given), on a runtime folder of its own; the log of what it received in `log`.
struct ReportDesk {
    QTemporaryDir run, progs;
    QString log;
    bool start(const QString& doublePath = doubleBinary())
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        log = run.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log));
        if (!QFile::link(doublePath, progs.filePath(QStringLiteral("reportdesk")))) return false;
        if (!sysproc::startProgram(progs.path(), QStringLiteral("reportdesk"))) return false;
        if (!spinUntil([&] { return logHas(log, QStringLiteral("reportdesk READY")); })) return false;
        pl7setProgramFolder(progs.path());
        return true;
    }
    QStringList pokes() const { return logLines(log).filter(QStringLiteral("reportdesk POKE ")); }
    ~ReportDesk()
    {
        if (!log.isEmpty()) killStartedDoubles(log);
    }
};

class Endpoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(run_.isValid() && progs_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        log_ = run_.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log_));
        qunsetenv("SUITE_DOUBLE_REFUSE");
        qunsetenv("SUITE_DOUBLE_ASKING");
        resetProgramForTests();
        tim7resetForTests();
        fh7resetForTests();
        pl7resetForTests();
        fr7resetForTests();
        ib7seam::enable();
        pl7setProgramFolder(progs_.path());
        registerProgram(
            [this](int16& code, int16&, int16&, int16& result) {
                result = 0;
                if (code == EVNT_DDE_COMMAND) {
                    commands << evntS[0];
                    evntS[1] = QStringLiteral("A:") + evntS[0];
                }
            },
            [this] { ++ends; });
        ft7init();
        plugLoad();
    }

    void TearDown() override { killStartedDoubles(log_); }

    // Puts program `name` into the program folder.
    void install(const QString& name) { ASSERT_TRUE(QFile::link(doubleBinary(), progs_.filePath(name))); }

    // Starts program `name` as the launcher would and waits until its endpoint is up.
    void start(const QString& name, bool expectHotLine = false)
    {
        install(name);
        ASSERT_TRUE(sysproc::startProgram(progs_.path(), name));
        ASSERT_TRUE(waitLog(name + QStringLiteral(" READY"))) << lines().join('\n').toStdString();
        if (expectHotLine) { EXPECT_TRUE(hasLog(name + QStringLiteral(" READY 1"))); }
    }

    QStringList lines() const { return logLines(log_); }
    bool hasLog(const QString& prefix) const { return logHas(log_, prefix); }
    int countLog(const QString& prefix) const
    {
        int n = 0;
        for (const QString& l : lines())
            if (l.startsWith(prefix)) ++n;
        return n;
    }
    bool waitLog(const QString& prefix)
    {
        return spinUntil([&] { return hasLog(prefix); });
    }

    QTemporaryDir run_;
    QTemporaryDir progs_;
    QString log_;
    QStringList commands;
    int ends = 0;
};

} // namespace ddetest
