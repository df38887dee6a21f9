// The starts of the discount program and of the company data program as real processes
// beside a stand-in suite manager (the DDE double playing Solvshell): no user, no start
// right, and an engine error after the opens each end the program, the first two before
// any table opened; with the user and the right both come up on an empty data folder.

#include "ui/MV_IBOX.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Gives an empty array for a file that cannot be opened, so a poll on a log that is not written
// yet just finds nothing.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes)
{
    // ASSERT_TRUE returns from this helper alone, which must therefore return void; the calling
    // test goes on with the failure recorded.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Gives each wait up to two minutes, since whole processes have to start and make their tables.
bool waitFor(const std::function<bool()>& cond) { return forms::testing::waitUntil(cond, 120000); }

struct Program {
    const char* name;
    const char* exe;
    const char* prefix; // of the program's seam variables: SUITE_<prefix>_TRACE, _FAULT
    // Counted from 1, while the rights string is indexed from 0: right 97 is the character at
    // index 96.
    int right;
};
const Program kPrograms[] = {{"Rabaty", RABATY_EXE, "RB", 97}, {"Firma", FIRMA_EXE, "FA", 19}};

class RegisterStart : public ::testing::Test {
public:
    // Placed beside the built program, so that hard links into it normally stay on one file
    // system.
    QTemporaryDir dir{QFileInfo(QStringLiteral(RABATY_EXE)).absolutePath() + QStringLiteral("/rbst-XXXXXX")};
    // Holds the processes by pointer, so references taken in run() stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<QProcess>> procs;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(dir.isValid());
    }
    // Also called by the test between two runs in one folder, so it must cope with processes that
    // have already ended.
    void TearDown() override
    {
        for (auto& p : procs)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
    }
    // One workstation's folder with the program and, when a user is given, the suite
    // manager answering for that user; the program started there. Its trace lines.
    QStringList run(const Program& prog, const QString& where, const QString& user, const QString& rights,
                    const QString& faults, const QByteArray& script, QString* firstBox)
    {
        const QString base = dir.filePath(where);
        const QString run = base + QStringLiteral("/run");
        QDir().mkpath(base + QStringLiteral("/DANE"));
        QDir().mkpath(run);
        // The XDG runtime directory has to belong to its owner alone, hence mode 0700.
        QFile(run).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString exe = base + QLatin1Char('/') + QString::fromLatin1(prog.name);
        // A hard link gives the program a path of its own inside the folder, and a copy stands in
        // when linking fails. On a second run in the same folder both fail, because the name
        // exists, and the first one's executable is used again.
        if (::link(QFile::encodeName(QString::fromLatin1(prog.exe)).constData(), QFile::encodeName(exe).constData()) != 0)
            QFile::copy(QString::fromLatin1(prog.exe), exe);
        // One arg() call fills both %1 places, so data and indexes share the DANE folder. Each
        // path ends in a backslash.
        writeFile(base + QStringLiteral("/Solvshell.ini"),
                  cp1250::fromUnicode(
                      QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n").arg(base + "/DANE")));
        writeFile(base + QStringLiteral("/user.txt"),
                  user.isEmpty() ? QByteArray()
                                 : (QStringLiteral("USERNAME=") + user + QStringLiteral("\nUSERFULLNAME=Jan Kowalski\n")
                                    + QStringLiteral("USERACCESS=") + rights + "\n")
                                       .toUtf8());
        writeFile(base + QStringLiteral("/script.txt"), script);
        // A second run in one folder would otherwise find the old "READY" and "running" lines, and
        // both waits would end at once.
        for (const char* f : {"/box.log", "/trace.log", "/shell.log"}) QFile::remove(base + QLatin1String(f));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("SUITE_DOUBLE_SCRIPT"), base + QStringLiteral("/user.txt"));
        e.insert(QStringLiteral("SUITE_DOUBLE_LOG"), base + QStringLiteral("/shell.log"));
        if (!user.isEmpty()) {
            // The stand-in answers as the suite manager, whose name its file carries.
            const QString shellExe = base + QStringLiteral("/Solvshell");
            // The link may be there from an earlier run in this folder, so it is made only when
            // missing.
            if (!QFile::exists(shellExe)
                && ::link(QFile::encodeName(QStringLiteral(DDE_DOUBLE)).constData(), QFile::encodeName(shellExe).constData())
                    != 0)
                QFile::copy(QStringLiteral(DDE_DOUBLE), shellExe);
            auto& shell = *procs.emplace_back(std::make_unique<QProcess>());
            shell.setProcessEnvironment(e);
            shell.start(shellExe, {});
            // An empty trace holds neither "running" nor "ended", so a process that does not start
            // fails the test's expectations.
            if (!shell.waitForStarted(30000)) return {};
            waitFor([&] { return bytesOf(base + QStringLiteral("/shell.log")).contains("READY"); });
        }
        const QString pre = QStringLiteral("SUITE_%1_").arg(QLatin1String(prog.prefix));
        e.insert(QStringLiteral("SUITE_IB7_LOG"), base + QStringLiteral("/box.log"));
        e.insert(QStringLiteral("SUITE_IB7_SCRIPT"), base + QStringLiteral("/script.txt"));
        e.insert(pre + QStringLiteral("TRACE"), base + QStringLiteral("/trace.log"));
        e.insert(pre + QStringLiteral("FAULT"), faults);
        auto& p = *procs.emplace_back(std::make_unique<QProcess>());
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(exe, {});
        if (!p.waitForStarted(30000)) return {};
        const auto trace = [&] {
            return QString::fromUtf8(bytesOf(base + QStringLiteral("/trace.log"))).split(u'\n', Qt::SkipEmptyParts);
        };
        // Ends on either outcome: the program reports "running", or its process is gone.
        waitFor([&] { return trace().contains(QStringLiteral("running")) || p.state() == QProcess::NotRunning; });
        // Fills firstBox only while it is empty, so the first modal box is kept and later ones are
        // passed over. A caller that reuses the string must clear it between runs.
        for (const ib7seam::Box& b : ib7seam::readLog(base + QStringLiteral("/box.log")))
            if (b.kind == QLatin1String("modal") && firstBox && firstBox->isEmpty()) *firstBox = b.title;
        // Read again after the wait, to take in lines written just before the program ended.
        QStringList t = trace();
        // "ended" is added here and does not come from the program, which lets the tests check
        // both outcomes in one list.
        if (p.state() == QProcess::NotRunning) t << QStringLiteral("ended");
        return t;
    }
};

bool opened(const QStringList& trace)
{
    for (const QString& l : trace)
        if (l.startsWith(QStringLiteral("open "))) return true;
    return false;
}

TEST_F(RegisterStart, NoUserNoRightOrAnEngineErrorEndsTheProgram)
{
    // Gives every case a fresh folder: s1 to s3 for the first program, s4 to s6 for the second.
    int n = 0;
    for (const Program& prog : kPrograms) {
        SCOPED_TRACE(prog.name);
        QString all(150, QLatin1Char('1'));
        QString lacking = all;
        // Takes away just the one right the program asks for; the other 149 stay granted.
        lacking[prog.right - 1] = QLatin1Char('0');
        QString box;
        QStringList t = run(prog, QStringLiteral("s%1").arg(++n), QString(), QString(), QString(), "default OK\n", &box);
        EXPECT_TRUE(t.contains(QStringLiteral("ended")));
        EXPECT_FALSE(opened(t));
        EXPECT_EQ(box, QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."));
        box.clear();
        t = run(prog, QStringLiteral("s%1").arg(++n), QStringLiteral("ANNA"), lacking, QString(), "default OK\n", &box);
        EXPECT_TRUE(t.contains(QStringLiteral("ended")));
        EXPECT_FALSE(opened(t));
        EXPECT_TRUE(box.contains(QStringLiteral("uprawnie"))) << box.toStdString();
        // With the user and the right the program comes up on an empty folder (its tables
        // made); an engine error after the opens there shows its box and ends it.
        const QString here = QStringLiteral("s%1").arg(++n);
        // No box text is wanted here, and run() accepts a null pointer for it.
        t = run(prog, here, QStringLiteral("ADMIN"), all, QString(), "default Yes\n", nullptr);
        EXPECT_TRUE(t.contains(QStringLiteral("running"))) << t.join(' ').toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("ended")));
        TearDown();
        procs.clear();
        box.clear();
        // Uses the folder of the run before, whose tables are already made, so the injected error
        // meets a start that otherwise succeeds.
        t = run(prog, here, QStringLiteral("ANNA"), all, QStringLiteral("engine-error"), "default End\n", &box);
        EXPECT_TRUE(t.contains(QStringLiteral("ended")));
        EXPECT_TRUE(box.startsWith(QStringLiteral("Nierozpoznany błąd nr.-70"))) << box.toStdString();
        TearDown();
        procs.clear();
    }
}

} // namespace
