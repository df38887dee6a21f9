#pragma once
// Tests of a program's start as a real process beside a suite manager: the DDE double
// plays Solvshell (its answers about the current user read from a file), each workstation
// has its own program folder with the settings file naming a data folder and its own
// runtime folder (its own DDE servers); the program's message boxes take the answers of a
// script file and are logged, its trace file tells where its start got.
//
//   class MyStart : public stationtest::StationTest {
//   public:
//       MyStart() : StationTest({QStringLiteral(MY_EXE), "Rozlicz", "SUITE_ROZ_TRACE", "SUITE_ROZ_FAULT",
//                                QStringLiteral(DDE_DOUBLE)}) { }
//   };
//   Station& s = station("ws");  s.start();  ASSERT_TRUE(s.up());  ... s.endBySuite();

#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>

namespace stationtest {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
inline bool waitFor(const std::function<bool()>& cond) { return forms::testing::waitUntil(cond, 120000); }
inline void linkInto(const QString& target, const QString& link)
{
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        ASSERT_TRUE(QFile::copy(target, link));
}
inline QString rightsWithout(std::initializer_list<int> refused)
{
    QString r(150, QLatin1Char('1'));
    for (int n : refused) r[n - 1] = QLatin1Char('0');
    return r;
}

// The program under test: its executable, its file name in the program folder, the names
// of its trace and fault variables, and the suite manager's double that stands beside it.
struct Program {
    QString exe;
    const char* name;
    const char* traceVar;
    const char* faultVar;
    QString shell;
};

// One workstation.
struct Station {
    Program program;
    QString prog, run;
    QProcess shell, proc;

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
    // Whether a modal box's title held the text.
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
        e.insert(QString::fromLatin1(program.traceVar), file(QStringLiteral("trace.log")));
        e.insert(QString::fromLatin1(program.faultVar), faults);
        e.insert(QStringLiteral("SUITE_DOUBLE_SCRIPT"), file(QStringLiteral("user.txt")));
        e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), file(QStringLiteral("shell.log")));
        return e;
    }
    void startShell()
    {
        // The suite manager answers no boxes from the program's script.
        QProcessEnvironment e = env(QString());
        for (const char* k : {"SUITE_IB7_LOG", "SUITE_IB7_SCRIPT"}) e.remove(QString::fromLatin1(k));
        // A restarted suite manager is ready when its own log says so, not its forerunner's.
        QFile::remove(file(QStringLiteral("shell.log")));
        shell.setProcessEnvironment(e);
        shell.start(file(QStringLiteral("Solvshell")), {});
        ASSERT_TRUE(shell.waitForStarted(30000));
        ASSERT_TRUE(waitFor([this] { return bytesOf(file(QStringLiteral("shell.log"))).contains("READY"); }));
    }
    void start(const QString& faults = QString(), const QString& script = QStringLiteral("default Yes\n"))
    {
        for (const char* f : {"box.log", "trace.log"}) QFile::remove(file(QString::fromLatin1(f)));
        writeFile(file(QStringLiteral("script.txt")), script.toUtf8());
        proc.setProcessEnvironment(env(faults));
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.start(file(QString::fromLatin1(program.name)), {});
        ASSERT_TRUE(proc.waitForStarted(30000));
    }
    bool up()
    {
        waitFor([this] { return trace().contains(QStringLiteral("running")) || proc.state() == QProcess::NotRunning; });
        return trace().contains(QStringLiteral("running")) && proc.state() == QProcess::Running;
    }
    bool ended()
    {
        return waitFor([this] { return proc.state() == QProcess::NotRunning; });
    }
    // A second copy started on this workstation while the program runs: true when it ended
    // with exit code 0 before its start wrote a trace line, the first one still running.
    bool secondCopyStaysOut() const
    {
        const QString trace2 = file(QStringLiteral("trace2.log"));
        QProcess second;
        QProcessEnvironment e = env(QString());
        e.insert(QString::fromLatin1(program.traceVar), trace2);
        second.setProcessEnvironment(e);
        second.start(file(QString::fromLatin1(program.name)), {});
        if (!second.waitForFinished(60000)) return false;
        return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0 && !QFileInfo::exists(trace2)
            && proc.state() == QProcess::Running;
    }
    // ddetool on this workstation (DDETOOL_EXE of the test): its exit code, its output.
    int ddetool(const QString& tool, const QStringList& args, QString* out = nullptr) const
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        p.setProcessEnvironment(e);
        p.start(tool, args);
        if (!p.waitForFinished(30000)) return -1;
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode();
    }
    // The same, its output followed by "|ok", or empty when it failed.
    QString ddetoolText(const QString& tool, const QStringList& args) const
    {
        QString out;
        return ddetool(tool, args, &out) == 0 ? out + QStringLiteral("|ok") : QString();
    }
    // The tables of the start's pass that opened them all (an empty folder gets them made
    // one a pass): the first `words` words after "open" of each trace line.
    QStringList opened(int words = 1) const
    {
        QStringList opens;
        for (const QString& l : trace()) {
            if (l == QLatin1String("tables -1")) opens.clear();
            if (l.startsWith(QStringLiteral("open "))) opens << l.section(QLatin1Char(' '), 1, words);
        }
        return opens;
    }
    // The suite manager ends the suite: every program sees THEEND on its hot link.
    bool endBySuite(const QString& tool)
    {
        if (ddetool(tool, {QStringLiteral("execute"), QStringLiteral("Solvshell|PlugT"), QStringLiteral("BROADCAST")})
            != 0)
            return false;
        return ended();
    }
};

class StationTest : public ::testing::Test {
public:
    explicit StationTest(Program program)
        : program_(std::move(program)),
          dir(QFileInfo(program_.exe).absolutePath() + QStringLiteral("/") + QString::fromLatin1(program_.name)
              + QStringLiteral("-XXXXXX"))
    {
    }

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
            for (QProcess* p : {&s->proc, &s->shell})
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(10000);
                }
        stations.clear();
    }
    // The start refused before any table is opened without a user and without the start
    // right, and ended by the engine's error (the seam's fault "engine-error") after the
    // tables opened, each with its box and without getting to "running".
    void expectRefusalsAndEngineError(int startRight)
    {
        struct Case {
            const char* what;
            QString user, rights, faults, title;
            bool opened;
        };
        const Case cases[] = {
            {"no user", QString(), QString(), QString(),
             QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
            {"no start right", QStringLiteral("NOWAK"), rightsWithout({startRight}), QString(),
             QStringLiteral("niewystarczające uprawnienia"), false},
            {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
             QStringLiteral("Nierozpoznany błąd nr.-70"), true},
        };
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Station& s = station(QStringLiteral("refused%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
            s.start(c.faults, QStringLiteral("default Yes\n"));
            ASSERT_TRUE(s.ended());
            EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
            EXPECT_EQ(s.anyOpen(), c.opened);
            EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
        }
    }
    // A workstation `name` whose settings file names the data folder `data` (its own
    // DANE folder when empty), the suite manager's double beside it unless withShell is
    // false.
    Station& station(const QString& name, QString data = QString(), const QString& user = QStringLiteral("KOWALSKI"),
                     const QString& rights = QString(150, QLatin1Char('1')), bool withShell = true)
    {
        auto s = std::make_unique<Station>();
        s->program = program_;
        s->prog = dir.filePath(name + QStringLiteral("/prog"));
        s->run = dir.filePath(name + QStringLiteral("/run"));
        QDir().mkpath(s->prog);
        QDir().mkpath(s->run);
        QFile(s->run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        linkInto(program_.exe, s->file(QString::fromLatin1(program_.name)));
        linkInto(program_.shell, s->file(QStringLiteral("Solvshell")));
        if (data.isEmpty()) data = s->prog + QStringLiteral("/DANE");
        QDir().mkpath(data);
        const QString text = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n").arg(data);
        writeFile(s->file(QStringLiteral("Solvshell.ini")), cp1250::fromUnicode(text));
        s->setUser(user, rights); // read by the suite manager as it starts
        if (withShell) s->startShell();
        stations.push_back(std::move(s));
        return *stations.back();
    }

private:
    Program program_;

public:
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Station>> stations;
};

} // namespace stationtest
