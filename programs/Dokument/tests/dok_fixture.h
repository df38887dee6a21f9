#pragma once
// Shared set-up of the documents program's tests: workstations as folders of their own
// (a program folder with the program, a private runtime folder, a stand-in suite manager
// answering the user items), the program started as a real process with its boxes,
// trace and faults, and the data set seeded in this process through the engine.

#include "programs/Dokument/AA_INIT.h"
#include "trade/T3_HIST.h"

#include "trade/T_TRANS.h"
#include "trade/tests/trade_fixture.h"

#include "ui/MV_IBOX.h"
#include "ui/fwstart.h"

#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace doktest {

using ::bytesOf;
using ::writeFile;

// Waits, events running, until the condition holds (at most a minute).
template <class F> bool waitFor(F condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 60000) return false;
        forms::testing::processEvents(20);
    }
    return true;
}

// A report definition file as short as the report manager's stand-in takes it: its head,
// description and first section, and the title.
inline bool writeReportFile(const QString& path, const QByteArray& title) { return writeReportStub(path, title, 0); }

// A workstation of the program (dok_station, station ST1 of the folder) running `mode` until
// the kill point stops it dead; then its next start, which rolls back what it left.
inline void runStoppedStation(const QString& folder, const QString& mode, const QString& killPoint)
{
    testsupport::PeerProcess st;
    ASSERT_TRUE(st.start(QStringLiteral("dok_station"), {folder, QStringLiteral("ST1"), QStringLiteral("0"), mode},
                         {QStringLiteral("SUITE_KILL_POINT=") + killPoint}));
    EXPECT_EQ(st.readLine(60000).value_or(QString()), QStringLiteral("ready 0"));
    EXPECT_FALSE(st.readLine(60000).has_value()); // stopped before it could say more
    EXPECT_TRUE(st.waitForExit(60000));
}
inline void restartStoppedStation(const QString& folder)
{
    testsupport::PeerProcess again;
    ASSERT_TRUE(again.start(QStringLiteral("dok_station"),
                            {folder, QStringLiteral("ST1"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(again.readLine(60000).value_or(QString()), QStringLiteral("ready 1"));
    EXPECT_EQ(again.readLine(60000).value_or(QString()), QStringLiteral("done"));
    again.finish();
}

// Every right but the ones listed.
inline QString rightsWithout(std::initializer_list<int> refused)
{
    QString r(150, QLatin1Char('1'));
    for (int n : refused) r[n - 1] = QLatin1Char('0');
    return r;
}

// One workstation: its program folder (program, settings file, data folder DANE and local
// folder TEMP unless told otherwise), its runtime folder and its suite manager.
struct Station {
    QString prog, run;
    QProcess shell, dok;

    QString file(const QString& name) const { return prog + QLatin1Char('/') + name; }
    QStringList trace() const
    {
        return QString::fromUtf8(bytesOf(file(QStringLiteral("trace.log"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool running() const { return trace().contains(QStringLiteral("running")); }
    std::vector<ib7seam::Box> boxes() const { return ib7seam::readLog(file(QStringLiteral("box.log"))); }
    // The boxes that wait for an answer, in order.
    std::vector<ib7seam::Box> modalBoxes() const
    {
        std::vector<ib7seam::Box> r;
        for (const ib7seam::Box& b : boxes())
            if (b.kind == QLatin1String("modal")) r.push_back(b);
        return r;
    }
    void setUser(const QString& name, const QString& rights) const
    {
        writeFile(file(QStringLiteral("user.txt")),
                  (name + QStringLiteral("\nJan Kowalski\n") + rights + "\n").toUtf8());
    }
    void noUser() const { QFile::remove(file(QStringLiteral("user.txt"))); }

    QProcessEnvironment env(const QString& faults) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("SUITE_IB7_LOG"), file(QStringLiteral("box.log")));
        e.insert(QStringLiteral("SUITE_IB7_SCRIPT"), file(QStringLiteral("script.txt")));
        e.insert(QStringLiteral("SUITE_DOK_TRACE"), file(QStringLiteral("trace.log")));
        e.insert(QStringLiteral("SUITE_DOK_FAULT"), faults);
        return e;
    }
    // Starts the program; the boxes, the trace and the script start afresh.
    void start(const QString& faults = QString(), const QString& script = QStringLiteral("default Yes\n"))
    {
        for (const char* f : {"box.log", "trace.log"}) QFile::remove(file(QString::fromLatin1(f)));
        writeFile(file(QStringLiteral("script.txt")), script.toUtf8());
        dok.setProcessEnvironment(env(faults));
        dok.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dok.start(file(QStringLiteral("Dokument")), {});
        ASSERT_TRUE(dok.waitForStarted(30000));
    }
    // Waits until the start is done (false when the program ended before).
    bool up()
    {
        waitFor([this] { return running() || dok.state() == QProcess::NotRunning; });
        return running() && dok.state() == QProcess::Running;
    }
    bool ended()
    {
        return waitFor([this] { return dok.state() == QProcess::NotRunning; });
    }
    // The suite manager announces the end of the suite; the program ends.
    bool endBySuite()
    {
        writeFile(file(QStringLiteral("shell.theend")), "1");
        return ended();
    }
};

class DokProcessTest : public ::testing::Test {
public:
    QTemporaryDir dir{QFileInfo(QStringLiteral(DOKUMENT_EXE)).absolutePath() + QStringLiteral("/dok-XXXXXX")};
    std::vector<std::unique_ptr<Station>> stations;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        for (auto& s : stations) {
            writeFile(s->file(QStringLiteral("shell.stop")), "1");
            if (s->dok.state() != QProcess::NotRunning) {
                s->dok.kill();
                s->dok.waitForFinished(10000);
            }
            s->shell.waitForFinished(10000);
        }
        stations.clear();
    }

    // A workstation named `name`; with `data` its settings file points its data folder there.
    Station& station(const QString& name, const QString& data = QString())
    {
        auto s = std::make_unique<Station>();
        s->prog = dir.filePath(name + QStringLiteral("/prog"));
        s->run = dir.filePath(name + QStringLiteral("/run"));
        QDir().mkpath(s->prog);
        QDir().mkpath(s->run);
        QFile(s->run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString exe = s->file(QStringLiteral("Dokument"));
        if (::link(QFile::encodeName(QStringLiteral(DOKUMENT_EXE)).constData(), QFile::encodeName(exe).constData())
            != 0)
            EXPECT_TRUE(QFile::copy(QStringLiteral(DOKUMENT_EXE), exe));
        if (!data.isEmpty()) {
            const QString text
                = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n").arg(data);
            writeFile(s->file(QStringLiteral("Solvshell.ini")), cp1250::fromUnicode(text));
        }
        s->setUser(QStringLiteral("KOWALSKI"), QString(150, QLatin1Char('1')));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), s->run);
        s->shell.setProcessEnvironment(e);
        s->shell.start(QStringLiteral(DOK_SHELL_STANDIN), {s->prog});
        EXPECT_TRUE(s->shell.waitForStarted(30000));
        const QString log = s->file(QStringLiteral("shell.log"));
        EXPECT_TRUE(waitFor([&] { return bytesOf(log).contains("serving"); }));
        stations.push_back(std::move(s));
        return *stations.back();
    }

    // The data set of a workstation made in this process as a program's start leaves it
    // (every table, the dictionary's defaults), then `more` on the open tables, and
    // everything closed again.
    // Without `chosen` the tables stay empty (no valuation order chosen either).
    template <class More> void seed(Station& s, More more, const QString& data = QString(), bool chosen = true)
    {
        resetProgramForTests();
        tr4resetForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
        fw7install({fw7MessageBox});
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        a4setAllRights();
        tradetest::startWorkstation(s.prog, QStringLiteral("TEMP"));
        if (!data.isEmpty()) fl4.dataFolder = fl4.indexFolder = data + QStringLiteral("\\");
        // TOW_SYS is made first: making a table closes every table open.
        ASSERT_TRUE(tradetest::openInPasses([] { return sys4Open(0); }));
        ASSERT_TRUE(tradetest::openTables());
        ASSERT_NE(b4_Open(), 0);
        if (chosen) his4LoadFifoLifo(); // FIFO, as a first start chose it
        more();
        tr4resetForTests();
        tradetest::closeWorkstation();
        ib7seam::disable();
    }
    void seed(Station& s)
    {
        seed(s, [] {});
    }
};

} // namespace doktest
