// The goods program's start and end as real processes beside a suite manager (the DDE
// double playing Solvshell): the refusals before any table opens, a second copy, an engine
// error after the opens, two workstations starting at once on one empty data folder, and
// the window's first place.

#include "programs/towary/AP_INIT.h"

#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "trade/T3_HIST.h"
#include "data/dictionary.h"
#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDir>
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

// One workstation: its program folder with the goods program, the suite manager and the
// settings file, its own runtime folder (its own DDE servers).
struct Station {
    QString prog, run;
    QProcess shell, tw;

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
    QString firstModal() const
    {
        const auto b = modalBoxes();
        return b.empty() ? QString() : b.front().title;
    }
    bool anyOpen() const
    {
        for (const QString& l : trace())
            if (l.startsWith(QStringLiteral("open "))) return true;
        return false;
    }
    // The suite manager's answers about the current user (none: no user).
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
        e.insert(QStringLiteral("SUITE_TW_TRACE"), file(QStringLiteral("trace.log")));
        e.insert(QStringLiteral("SUITE_TW_FAULT"), faults);
        e.insert(QStringLiteral("SUITE_DOUBLE_SCRIPT"), file(QStringLiteral("user.txt")));
        e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), file(QStringLiteral("shell.log")));
        return e;
    }
    void startShell()
    {
        // The suite manager answers no boxes from the program's script.
        QProcessEnvironment e = env(QString());
        for (const char* k : {"SUITE_IB7_LOG", "SUITE_IB7_SCRIPT"}) e.remove(QString::fromLatin1(k));
        shell.setProcessEnvironment(e);
        shell.start(file(QStringLiteral("Solvshell")), {});
        ASSERT_TRUE(shell.waitForStarted(30000));
        ASSERT_TRUE(waitFor([this] { return bytesOf(file(QStringLiteral("shell.log"))).contains("READY"); }));
    }
    void start(const QString& faults = QString(), const QString& script = QStringLiteral("default Yes\n"))
    {
        for (const char* f : {"box.log", "trace.log"}) QFile::remove(file(QString::fromLatin1(f)));
        writeFile(file(QStringLiteral("script.txt")), script.toUtf8());
        tw.setProcessEnvironment(env(faults));
        tw.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tw.start(file(QStringLiteral("towary")), {});
        ASSERT_TRUE(tw.waitForStarted(30000));
    }
    bool up()
    {
        waitFor([this] { return trace().contains(QStringLiteral("running")) || tw.state() == QProcess::NotRunning; });
        return trace().contains(QStringLiteral("running")) && tw.state() == QProcess::Running;
    }
    bool ended()
    {
        return waitFor([this] { return tw.state() == QProcess::NotRunning; });
    }
    // The suite manager ends the suite: every program sees THEEND on its hot link.
    bool endBySuite()
    {
        QProcess tool;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        tool.setProcessEnvironment(e);
        tool.start(QStringLiteral(DDETOOL_EXE),
                   {QStringLiteral("execute"), QStringLiteral("Solvshell|PlugT"), QStringLiteral("BROADCAST")});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return false;
        return ended();
    }
};

class TwStart : public ::testing::Test {
public:
    QTemporaryDir dir{QFileInfo(QStringLiteral(TOWARY_EXE)).absolutePath() + QStringLiteral("/tw-XXXXXX")};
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
            for (QProcess* p : {&s->tw, &s->shell})
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(10000);
                }
        stations.clear();
    }
    // A workstation `name` whose settings file names the data folder `data` (its own
    // DANE folder when empty).
    Station& station(const QString& name, QString data = QString(), const QString& user = QStringLiteral("KOWALSKI"),
                     const QString& rights = QString(150, QLatin1Char('1')), bool withShell = true)
    {
        auto s = std::make_unique<Station>();
        s->prog = dir.filePath(name + QStringLiteral("/prog"));
        s->run = dir.filePath(name + QStringLiteral("/run"));
        QDir().mkpath(s->prog);
        QDir().mkpath(s->run);
        QFile(s->run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        linkInto(QStringLiteral(TOWARY_EXE), s->file(QStringLiteral("towary")));
        linkInto(QStringLiteral(DDE_DOUBLE), s->file(QStringLiteral("Solvshell")));
        if (data.isEmpty()) data = s->prog + QStringLiteral("/DANE");
        QDir().mkpath(data);
        const QString text = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n").arg(data);
        writeFile(s->file(QStringLiteral("Solvshell.ini")), cp1250::fromUnicode(text));
        s->setUser(user, rights); // read by the suite manager as it starts
        if (withShell) s->startShell();
        stations.push_back(std::move(s));
        return *stations.back();
    }
};

TEST_F(TwStart, RefusalsBeforeAnyTableAndAnEngineErrorAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
    };
    const Case cases[] = {
        // No suite manager to ask.
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
        {"no right 50", QStringLiteral("NOWAK"), rightsWithout({50}), QString(),
         QStringLiteral("Operacja uruchomienia kartoteki towarowej wstrzymana - niewystarczające uprawnienia "
                        "dostępu dla użytkownika!"),
         false},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults, QStringLiteral("default Yes\n"));
        ASSERT_TRUE(s.ended());
        // An empty data folder first asks to create the tables.
        bool shown = false;
        for (const ib7seam::Box& b : s.modalBoxes()) shown = shown || b.title.contains(c.title);
        EXPECT_TRUE(shown) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

TEST_F(TwStart, SecondCopyActivatesTheFirstAndEndsThenTheEndWritesThePreferences)
{
    Station& s = station(QStringLiteral("ws"));
    s.start();
    ASSERT_TRUE(s.up());
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_TW_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("towary")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.tw.state(), QProcess::Running);
    ASSERT_TRUE(s.endBySuite());
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    // No saved place: the window stood in the lower two fifths across the screen.
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    const QString own = QStringLiteral("Kartoteka towarów i usług");
    const int sh = ini::readString(ini, own, QStringLiteral("Wysokość"), QString()).toInt();
    const int y = ini::readString(ini, own, QStringLiteral("Y"), QString()).toInt();
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("X"), QString()).toInt(), 0);
    EXPECT_GT(sh, 0);
    EXPECT_NEAR(double(y) / double(y + sh), 0.6, 0.02);
    EXPECT_EQ(ini::readString(ini, own, QStringLiteral("PokazujIkony"), QString()), QStringLiteral("TAK"));
}

TEST_F(TwStart, TwoWorkstationsOnOneEmptyDataFolderMakeTheSharedRecordsOnce)
{
    const QString data = dir.filePath(QStringLiteral("shared/DANE"));
    Station& a = station(QStringLiteral("a"), data);
    Station& b = station(QStringLiteral("b"), data);
    // The tables exist and hold nothing (two workstations making the same table files at
    // the same moment is the file layer's business).
    {
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        tradetest::startWorkstation(dir.filePath(QStringLiteral("shared")), QStringLiteral("SEED"));
        ASSERT_TRUE(tradetest::openTables());
        ASSERT_TRUE(tradetest::openInPasses([] { return dbf4openRozlicz(hRozlicz, 0); }));
        ASSERT_TRUE(tradetest::openInPasses([] { return dbf4openTowRoz(hTowRoz, 0); }));
        ASSERT_TRUE(tradetest::openInPasses([] { return sys4Open(0); }));
        tradetest::closeWorkstation();
        ASSERT_EQ(QFileInfo(data + QStringLiteral("/MAGAZYNY.DBF")).exists(), true);
    }
    a.start();
    b.start();
    EXPECT_TRUE(a.up());
    EXPECT_TRUE(b.up());
    ASSERT_TRUE(a.endBySuite());
    ASSERT_TRUE(b.endBySuite());
    for (const char* table : {"TOW_HURT", "OSOBY", "DOKUMENT", "TOW_DOK", "TOW_MAG", "TOW_PZ", "MAGAZYNY", "TOW_KPL",
                              "ROZLICZ", "TOW_ROZ", "SLOWNIK"})
        EXPECT_TRUE(QFileInfo::exists(data + QLatin1Char('/') + QLatin1String(table) + QStringLiteral(".DBF")))
            << table;
    // Read back in this process, as a third workstation on the same folder.
    tradetest::startWorkstation(dir.filePath(QStringLiteral("shared")), QStringLiteral("C"));
    ASSERT_NE(dbEngine, nullptr);
    ASSERT_TRUE(tradetest::openTables());
    auto count = [](dbHndl h, const std::function<bool()>& match) {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            z4go(h, r);
            if (!z4deleted(h) && match()) ++n;
        }
        return n;
    };
    auto str = [](dbHndl h, const char* f) { return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(f))).trimmed(); };
    EXPECT_EQ(count(hMagazyny, [&] { return str(hMagazyny, "IDM").toInt() == 1 && str(hMagazyny, "IDLAN") != "@"; }),
              1);
    EXPECT_EQ(count(hTowDok, [&] { return str(hTowDok, "EXSTR") == QLatin1String("FifoLifo"); }), 1);
    const dbHndl sl = slow4handle();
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
