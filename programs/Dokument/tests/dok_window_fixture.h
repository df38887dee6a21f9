#pragma once
// The main window in this process over real tables of a temporary workstation, with the
// seeded dictionary, warehouses and contractors, the framework's registries, the lookup
// lists, the document list and the menu commands declared, and the message boxes and
// modal windows scripted; what the tests of the kinds, the document list, the small
// windows and the menu commands share.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"

#include "trade/tests/trade_fixture.h"

#include "platform/forms/testing/formtester.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MV_LL7.h"

#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace doktest {

#if defined(DEMODATA_EXE) && defined(SOLVSETUP_EXE)
// The demo data set, built once a run as an installation builds it: a settings file naming
// the folders, the Administrator by the set-up program, then the demo builder, each a
// process of its own. The folder of the installation, or "" when a step failed.
inline QString demoInstallation()
{
    static QTemporaryDir root;
    static int built = -1;
    if (built >= 0) return built == 1 ? root.path() : QString();
    built = 0;
    const QString r = root.path();
    const QString program = r + QStringLiteral("/program");
    QDir().mkpath(program);
    QFile ini(program + QStringLiteral("/Solvshell.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return QString();
    const QString text = QStringLiteral("[Solvanta]\r\nKatalogDanych=%1/DANE\\\r\nKatalogIndeksów=%1/INDEKSY\\\r\n"
                                        "KatalogLokalny=%1/TEMP\\\r\nStanowisko=DEMO\r\nPATH1=Demo,%1/DANE\\,%1/"
                                        "INDEKSY\\\r\n")
                             .arg(r);
    ini.write(cp1250::fromUnicode(text));
    ini.close();
    auto run = [&program](const char* exe, const QByteArray& input) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        p.start(QString::fromLocal8Bit(exe), {program});
        if (!p.waitForStarted(-1)) return false;
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << exe << ": " << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    };
    if (!run(SOLVSETUP_EXE, "ADMIN\nadmin123\n") || !run(DEMODATA_EXE, "anna123\nmarek123\n")) return QString();
    built = 1;
    return r;
}
#endif

// The start's table loop: every table made, repaired and open.
inline bool openAllTables()
{
    for (int pass = 0; pass < 80; ++pass)
        if (app_OpenTables(QString()) == 0) return true;
    return false;
}

// A documents window test's main window and workstation closed, the modules put back.
inline void closeWindowWorkstation()
{
    mainWindowDestroyForTests();
    dokLinesTable = dokSecondTable = 0; // the grids went with the window
    tradetest::closeWorkstation();
    ll7resetForTests();
}

class DokWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The answer of the boxes that nobody scripted.
    int defaultAnswer = IB7_YES;
    bool seedGoods = false;
    // The tables of the demo data set (a copy of demoInstallation's) instead of the seeds.
    bool demoData = false;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(defaultAnswer);
        fr7seam::enable();
        dokseam::resetForTests();
        appSettings = AppSettings{};
        a4setAllRights();
        app_ResetColumnCodeForTests();
        app_TowPanelResetForTests();
        fnd__ResetForTests();
        dokKindResetForTests();
        dokEventResetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        dokInstall([] {});
        ASSERT_NE(dbEngine, nullptr);
        if (demoData) { ASSERT_TRUE(copyDemoTables()); }
        ASSERT_TRUE(openAllTables());
        if (!demoData) {
            tradetest::seedDictionary();
            tradetest::seedWarehouses();
            if (seedGoods) tradetest::seedGoods();
            tradetest::seedContractors();
        }
        fbm7setPictureFolder(QString());
        fbm7load();
        cr7init(19);
        kb7init(19);
        c7init(6);
        mainWindowCreate();
        mainWindow().load();
        c7formLoad(mainWindow());
        app_DefLists();
        fnd__ListInit();
        app_MenuRegister();
        app_BuildKindButtons();
        ib7seam::clearBoxes(); // the dictionary's set-up notices
    }
    void TearDown() override
    {
        closeWindowWorkstation();
        fr7seam::disable();
        forms::testing::processEvents();
    }
    // The demo's tables and their indexes into this workstation's data folder.
    bool copyDemoTables()
    {
#if defined(DEMODATA_EXE) && defined(SOLVSETUP_EXE)
        const QString demo = demoInstallation();
        if (demo.isEmpty()) return false;
        const QString data = dir.path() + QStringLiteral("/DANE/");
        for (const char* folder : {"/DANE", "/INDEKSY"}) {
            const QDir from(demo + QString::fromLatin1(folder));
            for (const QString& f : from.entryList(QDir::Files))
                if (!QFile::copy(from.filePath(f), data + f)) return false;
        }
        return true;
#else
        return false;
#endif
    }
    QStringList titles() const
    {
        QStringList r;
        for (const ib7seam::Box& b : ib7seam::boxes()) r << b.title;
        return r;
    }
    // The open document marked as changed, so that the save asks its question.
    static void markChanged() { OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2); }
    // How many times the save's question was asked.
    int saveQuestions() const
    {
        return int(titles().count(QStringLiteral("\n\rDokument był modyfikowany, czy zapisać go ?")));
    }
};

} // namespace doktest
