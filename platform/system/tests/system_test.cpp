#include "platform/system/sysclock.h"
#include "platform/system/sysinfo.h"
#include "platform/system/sysproc.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

TEST(SysClock, FrozenClockAdvancesOnlyOnRequest)
{
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 0));
    sysclock::setNow(start);
    int64_t t0 = sysclock::tickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    const QString probe
        = QFileInfo(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string())).absolutePath()
        + "/clock_probe";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SUITE_CLOCK", "2027-02-28T23:59:58");
    p.setProcessEnvironment(env);
    p.start(probe);
    ASSERT_TRUE(p.waitForFinished(10000));
    QDateTime seen = QDateTime::fromString(QString::fromLatin1(p.readAllStandardOutput().trimmed()), Qt::ISODate);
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
        f.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/ran.txt\"\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(sysproc::programExists(dir.path(), "Reindex"));
    EXPECT_TRUE(sysproc::programExists(dir.path(), "REINDEX.EXE"));
    EXPECT_FALSE(sysproc::programExists(dir.path(), "../Reindex"));
    EXPECT_FALSE(sysproc::programExists(dir.path(), "calc.exe"));

    qint64 pid = 0;
    // The argument reaches the program as one word: nothing is interpreted by a shell.
    ASSERT_TRUE(sysproc::startProgram(dir.path(), "reindex", {"NOASK; rm -rf /"}, &pid));
    EXPECT_GT(pid, 0);
    QFile out(dir.path() + "/ran.txt");
    for (int i = 0; i < 500 && !out.exists(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(out.readAll(), QByteArray("NOASK; rm -rf /\n"));

    QString err;
    EXPECT_FALSE(sysproc::startProgram(dir.path(), "brak", {}, nullptr, &err));
    EXPECT_FALSE(err.isEmpty());
}
