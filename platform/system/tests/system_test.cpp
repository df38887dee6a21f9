#include "platform/system/autostart.h"
#include "platform/system/sysclock.h"
#include "platform/system/sysinfo.h"
#include "platform/system/sysproc.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/testsupport/peer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace {

// Waits until cond holds, looking again every few milliseconds; false when it did not
// within the guard (which only stops a test that would hang).
bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds guard = std::chrono::seconds(60))
{
    const auto until = std::chrono::steady_clock::now() + guard;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// True once the process has ended (gone, or a zombie its new parent has not reaped yet).
bool processEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0) return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

TEST(SysClock, FrozenClockAdvancesOnlyOnRequest)
{
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 0));
    sysclock::setNow(start);
    int64_t t0 = sysclock::tickMs();
    // Real time passes; the frozen clock does not follow it.
    const auto real = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() - real >= std::chrono::milliseconds(5); }));
    EXPECT_EQ(sysclock::now(), start);
    EXPECT_EQ(sysclock::tickMs(), t0);

    sysclock::sleepMs(90'000); // a frozen sleep only moves the clock
    EXPECT_EQ(sysclock::tickMs(), t0 + 90'000);
    EXPECT_EQ(sysclock::today(), QDate(2027, 1, 1));
    EXPECT_EQ(sysclock::time(), QTime(0, 0, 30));

    sysclock::advanceMs(500);
    EXPECT_EQ(sysclock::tickMs(), t0 + 90'500);

    sysclock::useRealTime();
    EXPECT_FALSE(sysclock::isFrozen());
    EXPECT_GE(sysclock::tickMs(), t0 + 90'500); // the tick never goes back
    EXPECT_LE(std::abs(sysclock::now().secsTo(QDateTime::currentDateTime())), 2);
}

TEST(SysClock, ProgramStartsAtTheClockOfItsEnvironment)
{
    testsupport::PeerProcess p("clock_probe", {}, {"SUITE_CLOCK=2027-02-28T23:59:58"});
    const QDateTime seen = QDateTime::fromString(p.readLine().value_or(QString()).trimmed(), Qt::ISODate);
    ASSERT_TRUE(seen.isValid());
    EXPECT_LE(std::abs(seen.secsTo(QDateTime(QDate(2027, 2, 28), QTime(23, 59, 58)))), 5);
}

TEST(SysInfo, NamesAreNotEmpty)
{
    EXPECT_FALSE(sysinfo::userName().isEmpty());
    EXPECT_FALSE(sysinfo::computerName().isEmpty());
    EXPECT_FALSE(sysinfo::computerName().contains('.'));
}

TEST(SysProc, FindsAndStartsProgramsByNameOnly)
{
    QTemporaryDir dir;
    const QString script = dir.path() + "/Reindex";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The answer file appears whole: written aside, then renamed.
        f.write("#!/bin/sh\ncd \"$(dirname \"$0\")\" && echo \"$1\" > ran.tmp && mv ran.tmp ran.txt\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(sysproc::programExists(dir.path(), "Reindex"));
    EXPECT_TRUE(sysproc::programExists(dir.path(), "REINDEX.EXE"));
    EXPECT_FALSE(sysproc::programExists(dir.path(), "../Reindex"));
    EXPECT_FALSE(sysproc::programExists(dir.path(), "calc.exe"));
    // A folder of the program's name in another case (a program's own data folder beside it)
    // neither hides the program nor is taken for it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("reindex"));
    EXPECT_EQ(sysproc::findProgram(dir.path(), "REINDEX.EXE"), QFileInfo(script).absoluteFilePath());
    ASSERT_TRUE(QDir(dir.path()).mkdir("calc"));
    EXPECT_FALSE(sysproc::programExists(dir.path(), "calc.exe"));

    qint64 pid = 0;
    // The argument reaches the program as one word: nothing is interpreted by a shell.
    ASSERT_TRUE(sysproc::startProgram(dir.path(), "reindex", {"NOASK; touch INJECTED"}, &pid));
    ASSERT_GT(pid, 0);
    QFile out(dir.path() + "/ran.txt");
    // The program has answered and ended (a shell that split the line would run the touch
    // after it, so the canary is looked for only then).
    ASSERT_TRUE(waitFor([&] { return out.exists() && processEnded(pid); }));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("NOASK; touch INJECTED\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/INJECTED"));
    EXPECT_FALSE(QFile::exists("INJECTED"));

    QString err;
    EXPECT_FALSE(sysproc::startProgram(dir.path(), "brak", {}, nullptr, &err));
    EXPECT_FALSE(err.isEmpty());
}

// A program started detached runs in a session of its own, in the folder and environment
// it was given, with no signal left ignored from its starter; when it ends nothing of it
// stays behind (no zombie of the starter).
TEST(SysProc, StartsDetachedInItsOwnSessionAndLeavesNoZombie)
{
    QTemporaryDir dir, work;
    const QString script = dir.path() + "/probe";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "{ echo \"$$\"; cut -d' ' -f6 /proc/$$/stat; pwd; echo \"$SUITE_PROBE\"; echo \"$1\";\n"
                "  grep SigIgn /proc/$$/status; } > out.tmp && mv out.tmp out.txt\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SUITE_PROBE", "zażółć 1");
    const auto previous = std::signal(SIGINT, SIG_IGN);
    qint64 pid = 0;
    const bool started = sysproc::startDetached(script, {"a b; c"}, work.path(), env, &pid);
    std::signal(SIGINT, previous);
    ASSERT_TRUE(started);
    ASSERT_GT(pid, 0);
    QFile out(work.path() + "/out.txt");
    ASSERT_TRUE(waitFor([&] { return out.exists(); }));
    // Gone altogether: collected, not a zombie.
    EXPECT_TRUE(waitFor([&] { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(out.readAll()).split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QString::number(pid));
    EXPECT_EQ(lines[1], lines[0]); // the session's leader
    EXPECT_EQ(QFileInfo(lines[2]).canonicalFilePath(), QFileInfo(work.path()).canonicalFilePath());
    EXPECT_EQ(lines[3], QStringLiteral("zażółć 1"));
    EXPECT_EQ(lines[4], QStringLiteral("a b; c"));
    // The mask of ignored signals (the C library keeps its own internal ones ignored).
    ASSERT_TRUE(lines[5].startsWith(QStringLiteral("SigIgn:")));
    bool hex = false;
    const qulonglong ignored = lines[5].mid(7).trimmed().toULongLong(&hex, 16);
    ASSERT_TRUE(hex);
    EXPECT_EQ(ignored & (1ULL << (SIGINT - 1)), 0ULL);

    EXPECT_FALSE(sysproc::startDetached(dir.path() + "/brak", {}, work.path(), env));
}

// The suite manager's start with the desktop session: the entry names one program, whatever
// characters its path holds.
TEST(Autostart, EntryStartsExactlyTheProgramItNames)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString name = QStringLiteral("Solvanta");
    EXPECT_FALSE(autostart::exists(name));
    EXPECT_EQ(autostart::entryPath(name), config.path() + QStringLiteral("/autostart/Solvanta.desktop"));
    for (const QString& program : {QStringLiteral("/opt/solvanta/Solvshell"),
                                   QStringLiteral("/home/jan/moje programy/100% \"$HOME\" `x` \\ Solvshell")}) {
        ASSERT_TRUE(autostart::set(name, program));
        EXPECT_TRUE(autostart::exists(name));
        EXPECT_EQ(autostart::program(name), program);
    }
    QFile f(autostart::entryPath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n"));
    // Quoted, the quote, dollar and backslash escaped, then every backslash doubled.
    EXPECT_TRUE(text.contains("Exec=\"/home/jan/moje programy/100%% \\\\\"\\\\$HOME\\\\\" "));
    EXPECT_FALSE(autostart::set(name, QStringLiteral("/a\nb")));
    EXPECT_FALSE(autostart::set(QStringLiteral("../x"), QStringLiteral("/a")));
    EXPECT_TRUE(autostart::remove(name));
    EXPECT_FALSE(autostart::exists(name));
    EXPECT_TRUE(autostart::remove(name)); // nothing left to remove
}
