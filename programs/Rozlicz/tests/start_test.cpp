// The settlements program's start and end as real processes beside a suite manager (the
// DDE double playing Solvshell): the refusals before any table opens, an engine error
// after the opens, a table that fails every pass, a second copy, the commands of its DDE
// topic through ddetool, and two workstations starting at once on one empty data folder.

#include "programs/Rozlicz/AP_INIT.h"

#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
bool waitFor(const std::function<bool()>& cond) { return forms::testing::waitUntil(cond, 120000); }
void linkInto(const QString& target, const QString& link)
{
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        ASSERT_TRUE(QFile::copy(target, link));
}

QString rightsWithout(std::initializer_list<int> refused)
{
    QString r(150, QLatin1Char('1'));
    for (int n : refused) r[n - 1] = QLatin1Char('0');
    return r;
}

// One workstation: its program folder with the settlements program, the suite manager and
// the settings file, its own runtime folder (its own DDE servers).
struct Station {
    QString prog, run;
    QProcess shell, roz;

    QString file(const QString& name) const { return prog + QLatin1Char('/') + name; }
    QStringList trace() const
    {
        return QString::fromUtf8(bytesOf(file(QStringLiteral("trace.log")))).split(u'\n', Qt::SkipEmptyParts);
    }
    std::vector<ib7seam::Box> modalBoxes() const
    {
        std::vector<ib7seam::Box> r;
        for (const ib7seam::Box& b : ib7seam::readLog(file(QStringLiteral("box.log"))))
            if (b.kind == QLatin1String("modal")) r.push_back(b);
        return r;
    }
    bool boxed(const QString& part) const
    {
        for (const ib7seam::Box& b : modalBoxes())
            if (b.title.contains(part)) return true;
        return false;
    }
    bool anyOpen() const
    {
        for (const QString& l : trace())
            if (l.startsWith(QStringLiteral("open "))) return true;
        return false;
    }
    void setUser(const QString& name, const QString& rights) const
    {
        writeFile(file(QStringLiteral("user.txt")),
                  name.isEmpty() ? QByteArray()
                                 : (QStringLiteral("USERNAME=") + name + QStringLiteral("\nUSERFULLNAME=Jan Kowalski\n")
                                    + QStringLiteral("USERACCESS=") + rights + "\n")
                                       .toUtf8());
    }
    QProcessEnvironment env(const QString& faults) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("SUITE_IB7_LOG"), file(QStringLiteral("box.log")));
        e.insert(QStringLiteral("SUITE_IB7_SCRIPT"), file(QStringLiteral("script.txt")));
        e.insert(QStringLiteral("SUITE_ROZ_TRACE"), file(QStringLiteral("trace.log")));
        e.insert(QStringLiteral("SUITE_ROZ_FAULT"), faults);
        e.insert(QStringLiteral("SUITE_DOUBLE_SCRIPT"), file(QStringLiteral("user.txt")));
        e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), file(QStringLiteral("shell.log")));
        return e;
    }
    void startShell()
    {
        QProcessEnvironment e = env(QString());
        for (const char* k : {"SUITE_IB7_LOG", "SUITE_IB7_SCRIPT"}) e.remove(QString::fromLatin1(k));
        shell.setProcessEnvironment(e);
        shell.start(file(QStringLiteral("Solvshell")), {});
        ASSERT_TRUE(shell.waitForStarted(30000));
        ASSERT_TRUE(waitFor([this] { return bytesOf(file(QStringLiteral("shell.log"))).contains("READY"); }));
    }
    void start(const QString& faults = QString())
    {
        for (const char* f : {"box.log", "trace.log"}) QFile::remove(file(QString::fromLatin1(f)));
        writeFile(file(QStringLiteral("script.txt")), "default Yes\n");
        roz.setProcessEnvironment(env(faults));
        roz.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        roz.start(file(QStringLiteral("Rozlicz")), {});
        ASSERT_TRUE(roz.waitForStarted(30000));
    }
    bool up()
    {
        waitFor([this] { return trace().contains(QStringLiteral("running")) || roz.state() == QProcess::NotRunning; });
        return trace().contains(QStringLiteral("running")) && roz.state() == QProcess::Running;
    }
    bool ended() { return waitFor([this] { return roz.state() == QProcess::NotRunning; }); }
    // ddetool on this workstation: its exit code, its output in `out`.
    int ddetool(const QStringList& args, QString* out = nullptr) const
    {
        QProcess tool;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        tool.setProcessEnvironment(e);
        tool.start(QStringLiteral(DDETOOL_EXE), args);
        if (!tool.waitForFinished(30000)) return -1;
        if (out) *out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        return tool.exitCode();
    }
    // A command executed on the program's topic and the answer it left in TalkMaster.
    QString command(const QString& text) const
    {
        if (ddetool({QStringLiteral("execute"), QStringLiteral("Rozlicz|PlugT"), text}) != 0) return QStringLiteral("?");
        QString answer;
        ddetool({QStringLiteral("request"), QStringLiteral("Rozlicz|PlugT"), QStringLiteral("TalkMaster")}, &answer);
        return answer;
    }
    bool endBySuite()
    {
        if (ddetool({QStringLiteral("execute"), QStringLiteral("Solvshell|PlugT"), QStringLiteral("BROADCAST")}) != 0)
            return false;
        return ended();
    }
};

class RozStart : public ::testing::Test {
public:
    QTemporaryDir dir{QFileInfo(QStringLiteral(ROZLICZ_EXE)).absolutePath() + QStringLiteral("/roz-XXXXXX")};
    std::vector<std::unique_ptr<Station>> stations;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        if (HasFailure())
            for (auto& s : stations) {
                for (const QString& l : s->trace())
                    std::fprintf(stderr, "%s: %s\n", qPrintable(s->prog), qPrintable(l));
                for (const ib7seam::Box& b : s->modalBoxes())
                    std::fprintf(stderr, "%s box: %s\n", qPrintable(s->prog), qPrintable(b.title.left(160)));
            }
        for (auto& s : stations)
            for (QProcess* p : {&s->roz, &s->shell})
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(10000);
                }
        stations.clear();
    }
    Station& station(const QString& name, QString data = QString(), const QString& user = QStringLiteral("KOWALSKI"),
                     const QString& rights = QString(150, QLatin1Char('1')), bool withShell = true)
    {
        auto s = std::make_unique<Station>();
        s->prog = dir.filePath(name + QStringLiteral("/prog"));
        s->run = dir.filePath(name + QStringLiteral("/run"));
        QDir().mkpath(s->prog);
        QDir().mkpath(s->run);
        QFile(s->run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        linkInto(QStringLiteral(ROZLICZ_EXE), s->file(QStringLiteral("Rozlicz")));
        linkInto(QStringLiteral(DDE_DOUBLE), s->file(QStringLiteral("Solvshell")));
        if (data.isEmpty()) data = s->prog + QStringLiteral("/DANE");
        QDir().mkpath(data);
        const QString text = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n").arg(data);
        writeFile(s->file(QStringLiteral("Solvshell.ini")), cp1250::fromUnicode(text));
        s->setUser(user, rights);
        if (withShell) s->startShell();
        stations.push_back(std::move(s));
        return *stations.back();
    }
};

TEST_F(RozStart, RefusalsBeforeAnyTableAndFailuresAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
        int passes; // the most "tables -1" lines, and of them after ROZTMP was made
        int afterMade;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false, 0, 0},
        {"no right 92", QStringLiteral("NOWAK"), rightsWithout({92}), QString(),
         QStringLiteral("Operacja uruchomienia aplikacji 'ROZLICZENIA' wstrzymana - niewystarczające uprawnienia "
                        "dostępu dla użytkownika!"),
         false, 0, 0},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true, 75, 1},
        {"a table failing every pass", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("fail=OSOBY"),
         QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), true, 75, 0},
        {"ROZTMP failing after it was made", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("fail=ROZTMP"),
         QStringLiteral("Nie mogę otworzyć tabel danych. Uruchomienie aplikacji wstrzymane."), true, 75, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title));
        EXPECT_EQ(s.anyOpen(), c.opened);
        const QStringList trace = s.trace();
        EXPECT_LE(trace.count(QStringLiteral("tables -1")), c.passes);
        int made = -1;
        for (int i = 0; i < trace.size(); ++i)
            if (trace[i].startsWith(QStringLiteral("open ROZTMP 1"))) made = i;
        EXPECT_LE(made < 0 ? 0 : trace.mid(made).count(QStringLiteral("tables -1")), c.afterMade + 1);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

TEST_F(RozStart, SecondCopyActivatesTheFirstThenTheDdeCommandsAndTheEnd)
{
    // A supplier and a settlement of it, in a data folder made before the start.
    const QString data = dir.filePath(QStringLiteral("ws/prog/DANE"));
    {
        tradetest::startWorkstation(dir.filePath(QStringLiteral("ws/prog")), QStringLiteral("TEMP"));
        ASSERT_NE(dbEngine, nullptr);
        ASSERT_TRUE(tradetest::openTables());
        dbHndl hr = 0;
        int passes = 0;
        while (dbf4openRozlicz(hr, 0) == 0) ASSERT_LT(++passes, 6);
        for (int i = 1; i <= 2; ++i) {
            ASSERT_EQ(z4appendStart(hr, 0), 0);
            z4writeStr(QStringLiteral("B"), hr, 1);
            z4writeStr(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), hr, 2);
            z4writeStr(QStringLiteral("20261201"), hr, 3);
            z4writeStr(QStringLiteral("RZ/%1/2026").arg(i), hr, 4);
            z4writeStr(QStringLiteral("%1").arg(40 + i, 7, 10, QLatin1Char('0')), hr, 6);
            ASSERT_GT(z4append(hr), 0);
        }
        z4flush(hr);
        tradetest::closeWorkstation();
    }
    Station& s = station(QStringLiteral("ws"), data);
    s.start();
    ASSERT_TRUE(s.up());
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_ROZ_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("Rozlicz")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.roz.state(), QProcess::Running);

    // APP_STATE: nine digits; the icon bar and the status line shown, normal window,
    // a settlement on the current row.
    const QString state = s.command(QStringLiteral("APP_STATE"));
    ASSERT_EQ(state.size(), 9) << state.toStdString();
    EXPECT_TRUE(state.startsWith(QStringLiteral("111"))) << state.toStdString();
    EXPECT_EQ(state.mid(4, 1), QStringLiteral("0"));
    EXPECT_EQ(state.mid(6), QStringLiteral("110"));
    // Commands the program does not know, ids that are no numbers, an unknown contractor:
    // taken and ignored, the program goes on.
    for (const char* c : {"DKFIND,B,abc", "DKFIND,B,9999999", "SHOWICON,x", "SHOWICON,48", "MOVE,UP", "NIEZNANE"})
        EXPECT_NE(s.command(QString::fromLatin1(c)), QStringLiteral("?")) << c;
    EXPECT_EQ(s.command(QStringLiteral("APP_STATE")).size(), 9);
    EXPECT_EQ(s.roz.state(), QProcess::Running);

    ASSERT_TRUE(s.endBySuite());
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    // No saved place: the window stood in the lower two fifths across the screen, MOVE,UP
    // put it at the top.
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Rozliczenia z dostawcami");
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("X"), QString()).toInt(), 0);
    const int h = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    ASSERT_GT(h, 0);
    // Two fifths of the screen high, its bottom at the middle of the screen.
    EXPECT_NEAR(double(y) / double(h), 0.25, 0.03);
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("PokazujIkony"), QString()), QStringLiteral("TAK"));
}

TEST_F(RozStart, TwoWorkstationsOnOneEmptyDataFolderMakeTheSharedRecordsOnce)
{
    const QString data = dir.filePath(QStringLiteral("shared/DANE"));
    Station& a = station(QStringLiteral("a"), data);
    Station& b = station(QStringLiteral("b"), data);
    a.start();
    b.start();
    EXPECT_TRUE(a.up());
    EXPECT_TRUE(b.up());
    ASSERT_TRUE(a.endBySuite());
    ASSERT_TRUE(b.endBySuite());
    for (const char* table : {"OSOBY", "DOKUMENT", "TOW_DOK", "TOW_MAG", "MAGAZYNY", "TOW_HURT", "TOW_PZ", "ROZLICZ",
                              "TOW_ROZ", "KASA", "TOW_KPL", "FIRMY", "SLOWNIK", "COUNTERS", "LOCK"})
        EXPECT_TRUE(QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".DBF")))
            << table;
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/ROZTMP.DBF")));
    tradetest::expectTablesMadeOnce({a.file(QStringLiteral("box.log")), b.file(QStringLiteral("box.log"))}, data);
    // Each workstation's working list in its own local folder.
    for (Station* s : {&a, &b}) {
        int found = 0;
        for (QDirIterator it(s->prog, {QStringLiteral("ROZTMP.DBF")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++found;
        EXPECT_EQ(found, 1) << s->prog.toStdString();
    }
    // The counters and the dictionary's shared records once, read back as a third workstation.
    tradetest::startWorkstation(dir.filePath(QStringLiteral("shared")), QStringLiteral("C"));
    ASSERT_NE(dbEngine, nullptr);
    const dbHndl sl = slow4open(0);
    ASSERT_NE(sl, 0);
    QStringList keys;
    int dup = 0;
    for (std::int32_t r = 1; r <= z4recCount(sl); ++r) {
        z4go(sl, r);
        const QString key = z4readText(sl, 1) + z4readText(sl, 2) + z4readText(sl, 3) + z4readText(sl, 6);
        if (keys.contains(key)) ++dup;
        keys << key;
    }
    EXPECT_EQ(dup, 0);
    EXPECT_GT(keys.size(), 20);
    tradetest::closeWorkstation();
}

} // namespace
