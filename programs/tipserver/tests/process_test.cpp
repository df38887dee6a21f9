// The tip server as its own process, as the suite starts it: it serves its topic, shows a
// poked request's balloon beside the control, and ends with the suite manager's "THEEND"
// (writing its settings) or with "CLOSE" (writing nothing).

#include "platform/dde/dde.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "ui/MV_PLGUT.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::PeerProcess;

namespace {

bool placeProgram(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::copy(from, to) && QFile(to).setPermissions(QFile(from).permissions());
}

// The balloon's line of the places file: x, y, width, height in pixels; empty while the
// balloon is not shown.
QStringList balloonPlace(const QString& file)
{
    for (const QString& line : QString::fromUtf8(bytesOf(file)).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() >= 7 && f[0] == QLatin1String("form") && f[1] == QLatin1String("FlyFrm")) return f.mid(3, 4);
    }
    return {};
}

} // namespace

class TipServerProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(run.isValid() && dir.isValid());
        // The programs of this test talk in a folder of their own.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        exe = dir.path() + QStringLiteral("/tipserver");
        ASSERT_TRUE(placeProgram(QStringLiteral(TIPSERVER_EXE), exe));
        QDir(dir.path()).mkpath(QStringLiteral("FHELP"));
        writeFile(dir.path() + QStringLiteral("/FHELP/MAG.FLH"),
                  bytesOf(QStringLiteral(FLH_GOLDEN "/two_records.flh")));
        writeFile(
            iniPath(),
            cp1250::fromUnicode(QStringLiteral("[MIRVA]\r\nFLHActive=800\r\n[Rozlepiacz dymków]\r\nParam2=1\r\n")));
        ASSERT_TRUE(shell.start(PeerProcess::testProgram(QStringLiteral("tipserver_shell"))));
        ASSERT_EQ(shell.waitLine(QStringLiteral("serving")), QStringLiteral("serving"));
    }
    QString iniPath() const { return dir.path() + QStringLiteral("/Solvshell.ini"); }
    QString places() const { return dir.path() + QStringLiteral("/places.tipserver"); }
    // Starts the tip server; the milliseconds until it serves.
    qint64 startServer()
    {
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(
            tips.start(exe, {}, {QStringLiteral("SUITE_FORM_PLACES=") + dir.path() + QStringLiteral("/places")}));
        EXPECT_TRUE(pl7waitForServer(QStringLiteral("tipserver"), QStringLiteral("PlugT"), 120000));
        return t.elapsed();
    }

    QTemporaryDir run;
    QTemporaryDir dir{QFileInfo(QStringLiteral(TIPSERVER_EXE)).absolutePath() + QStringLiteral("/tips-XXXXXX")};
    QString exe;
    PeerProcess shell;
    PeerProcess tips;
};

TEST_F(TipServerProcess, ServesShowsTheBalloonBesideTheControlAndEndsWithTheSuite)
{
    const qint64 serving = startServer();
    // What the balloon client does: a poke into FlyHLine.
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("TIPSERVER|PlugT"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("FlyHLine")));
    ASSERT_TRUE(link.setLinkMode(2));
    link.setValue(QStringLiteral("MAG,3,900,900,600,300,,0,-1"));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(forms::testing::waitUntil([&] { return !balloonPlace(places()).isEmpty(); }, 120000));
    const qint64 shown = t.elapsed();
    std::fprintf(stderr, "tip server: serving after %lld ms, balloon %lld ms after the poke\n",
                 static_cast<long long>(serving), static_cast<long long>(shown));
    // Beside the control: 150 twips (10 pixels) over its right and bottom edges.
    const QStringList place = balloonPlace(places());
    EXPECT_EQ(place[0].toInt(), (900 + 600 - 150) / 15);
    EXPECT_EQ(place[1].toInt(), (900 + 300 - 150) / 15);
    EXPECT_EQ(place[2].toInt(), forms::Screen::toPixelsX(4000))
        << "balloon 3 is extended by default: its extended width";

    // "HIDE" with the pointer away from the balloon hides it.
    ASSERT_TRUE(link.linkExecute(QStringLiteral("HIDE")));
    ASSERT_TRUE(forms::testing::waitUntil([&] { return balloonPlace(places()).isEmpty(); }, 120000));

    // A second copy ends at once.
    PeerProcess second;
    ASSERT_TRUE(second.start(exe));
    EXPECT_TRUE(second.waitForExit());
    EXPECT_TRUE(tips.running());

    // The suite ends: the tip server ends, writing its settings.
    shell.send(QStringLiteral("THEEND"));
    EXPECT_TRUE(tips.waitForExit());
    EXPECT_EQ(ini::readString(iniPath(), QStringLiteral("Rozlepiacz dymków"), QStringLiteral("SHELL")),
              QStringLiteral("SOLVSHELL"));
    EXPECT_TRUE(bytesOf(iniPath()).contains("\r\nParam2= 1\r\n")) << "written back unchanged";
}

TEST_F(TipServerProcess, CloseEndsItWithoutWritingAnything)
{
    startServer();
    const QByteArray before = bytesOf(iniPath());
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("tipserver|PlugT"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("FlyHLine")));
    ASSERT_TRUE(link.setLinkMode(2));
    // The switch of balloon 3 changes the file; CLOSE keeps it unsaved.
    link.setValue(QStringLiteral("MAG,3,900,900,600,300,,0,-1,2"));
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(forms::testing::waitUntil([&] { return !balloonPlace(places()).isEmpty(); }, 120000));
    (void)link.linkExecute(QStringLiteral("CLOSE"));
    EXPECT_TRUE(tips.waitForExit());
    EXPECT_EQ(bytesOf(iniPath()), before);
    EXPECT_EQ(bytesOf(dir.path() + QStringLiteral("/FHELP/MAG.FLH")),
              bytesOf(QStringLiteral(FLH_GOLDEN "/two_records.flh")));
}
