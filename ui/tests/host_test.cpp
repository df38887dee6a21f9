// The host program as a real process: its hook receives the framework's events, an
// error inside the hook is shown and the program goes on, a refused close keeps it
// running and the second close ends it through appEnd, which does not return.

#include <QWidget>

#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"
#include "ui/MV_UTILS.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kHost = QStringLiteral("ui_test_host");

// Splits what the process has printed, leaving out empty lines. Reading drains the output, so call
// it once, and after the process has ended if the whole list is wanted.
QStringList linesOf(testsupport::PeerProcess& p)
{
    return QString::fromUtf8(p.process().readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Host, SessionEndsThroughAppEndOnTheSecondClose)
{
    forms::testing::app();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Solvshell.ini"));
    testsupport::PeerProcess p;
    // The settings path goes to the child through its environment. It lies in a temporary folder,
    // so the run touches no real settings and the test can read the file afterwards.
    ASSERT_TRUE(p.start(kHost, {QStringLiteral("run")}, {QStringLiteral("HOST_INI=") + ini}));
    ASSERT_TRUE(p.waitForExit());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // The order matters: the error in event 102 is shown, yet "AFTER MENU" follows. The first
    // event 110 is refused and leaves the window visible; the second leads to appEnd, after which
    // nothing more is printed.
    const QStringList want = {
        QStringLiteral("EVENT 120 SEND_IDT,0000042"),
        QStringLiteral("EVENT 101 =OK"),
        QStringLiteral("EVENT 102 NOWY"),
        QStringLiteral("MESSAGE Error mirvaEvent (zły kod menu) evnt=102"),
        QStringLiteral("AFTER MENU"),
        QStringLiteral("EVENT 110"),
        QStringLiteral("VISIBLE 1"),
        QStringLiteral("EVENT 110"),
        QStringLiteral("appEnd"),
    };
    EXPECT_EQ(linesOf(p), want);
    EXPECT_FALSE(ini::readString(ini, QStringLiteral("Dokumenty"), QStringLiteral("Okno")).isEmpty())
        << "appEnd wrote the program's settings";
}

TEST(Host, SecondInstanceRestoresTheFirstAndEnds)
{
    forms::testing::app();
    QTemporaryDir runtime;
    // Both processes get the same fresh runtime folder, so they find each other and no instance
    // from outside the test.
    const QStringList env = {QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()};
    testsupport::PeerProcess first(kHost, {QStringLiteral("single"), QStringLiteral("20000")}, env);
    // Waits until the first process reports itself ready; started earlier, the second could become
    // the first instance itself.
    ASSERT_TRUE(first.readLine().value_or("").startsWith("READY"));

    testsupport::PeerProcess second(kHost, {QStringLiteral("single"), QStringLiteral("20000")}, env);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.process().readAllStandardOutput().contains("READY")) << "the second start ends at once";

    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(first.process().readAllStandardOutput().contains("RESTORED"));
}

namespace {

// The socket a first instance listens on when its runtime folder is `runtime`.
QString instanceSocket(const QString& runtime)
{
    // Uses this process's application name, which fits because the tests below call
    // ut7singleInstance in their own process.
    return runtime + QStringLiteral("/solvanta-instances/") + QCoreApplication::applicationName();
}

} // namespace

TEST(Host, AFirstInstanceListensInItsPrivateFolder)
{
    forms::testing::app();
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    // The variable stays set after the test, so each test that calls ut7singleInstance here first
    // sets its own folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ut7singleInstance();
    EXPECT_TRUE(QFileInfo::exists(instanceSocket(runtime.path())));
}

TEST(Host, ARuntimeFolderOthersMayChangeIsNotTrustedForTheInstanceCheck)
{
    forms::testing::app();
    QTemporaryDir runtime;
    // Mode 0777 instead of 0700 is the only difference from the test above, so a missing socket is
    // due to the folder's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ut7singleInstance();
    EXPECT_FALSE(QFileInfo::exists(instanceSocket(runtime.path()))) << "another user could swap the instance folder";
}
