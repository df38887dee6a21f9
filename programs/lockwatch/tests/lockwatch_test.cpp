// The lock monitor on a data folder where other workstations (shared_peer processes) take
// critical sections: its view of sections 1, 2 and 11, the removal by hand of the take it
// showed, the refresh interval, and the folders of the older settings layout.

#include "programs/lockwatch/MonForm.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4NAV.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using forms::testing::FormDriver;

class Peer : public testsupport::PeerProcess {
public:
    explicit Peer(const QStringList& args) { EXPECT_TRUE(start(QStringLiteral("shared_peer"), args)); }
    QString answer()
    {
        for (;;) {
            const QString l = readLine().value_or(QStringLiteral("(no answer)"));
            if (!l.startsWith("fresh")) return l;
        }
    }
};

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cp1250::fromUnicode(text));
}

class Lockwatch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data; // the data folder of the suite section
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        lwInstall([this] {
            ++ends;
            lwEndSteps();
        });
        ib7seam::enable();
        b4_resetForTests();
        dbListReset();
        fl4 = fl4Settings{};
        fl4setProgramFolder(dir.path());
        data = dir.filePath("DANE");
        QDir().mkpath(data);
    }
    void TearDown() override
    {
        lwEndSteps();
        lwResetForTests();
        b4_resetForTests();
        ib7seam::disable();
        sysclock::useRealTime();
        resetProgramForTests();
    }
    void suiteSettings(const QString& extra = QString())
    {
        writeFile(dir.filePath("Solvshell.ini"),
                  QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\n").arg(data) + extra);
    }
    // The texts of a row of the grid.
    QStringList row(int r)
    {
        forms::Grid* g = monForm()->DTable;
        QStringList out;
        const int keepRow = g->row(), keepCol = g->col();
        for (int c = 0; c < g->cols(); ++c) {
            g->setRow(r);
            g->setCol(c);
            out << g->text();
        }
        g->setRow(keepRow);
        g->setCol(keepCol);
        return out;
    }
    // Double click on a grid row, at its place in the window.
    void dblClickRow(int r)
    {
        forms::Grid* g = monForm()->DTable;
        FormDriver drive(*monForm());
        drive.dblClick("DTable", -1, QPoint((g->colPos(1) + 300) / 15, (g->rowPos(r) + g->rowHeight(r) / 2) / 15));
    }
    QStringList lockColumn(int field)
    {
        CODE4* c = cb::d4init_v();
        DATA4* d = cb::d4open(c, QDir(data).filePath("LOCK"));
        QStringList out;
        if (d) {
            for (long r = 1; r <= cb::d4recCountDo(d); ++r) {
                cb::d4go(d, r);
                out << cb::f4ptr(cb::d4fieldJVB(d, field)).trimmed();
            }
            cb::d4close(d);
        }
        cb::code4initUndo(c);
        return out;
    }
};

TEST_F(Lockwatch, ShowsTheHeldSectionAndFreesOnlyTheTakeItShowed)
{
    suiteSettings();
    {
        // The lock table as the programs make it, sections 1 and 2 taken once and ended.
        Peer once({"hold", data, "3", "2", "600000"});
        ASSERT_EQ(once.answer(), "taken 0");
        once.send("end");
        ASSERT_EQ(once.answer(), "ended 3");
    }
    Peer holder({"hold", data, "1", "4", "600000"});
    ASSERT_EQ(holder.answer(), "taken 0");
    lwStart();
    ASSERT_NE(monForm(), nullptr);
    ASSERT_GT(lockHandle, 0);
    EXPECT_EQ(monForm()->caption(), "Monitor sekcji krytycznych");
    // Minimised, closed, but never maximised from its title bar.
    const Qt::WindowFlags flags = monForm()->window()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(row(0),
              QStringList({"M", "Operacja", "St.", "Licznik", "Początek/Koniec", "Koniec po", "Użytkownik (stanowisko)",
                           "Opis"}));
    const QStringList first = row(1);
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first.mid(0, 4), QStringList({"1", "Zapis dokum.", "X", "2"}));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d \\(\\d\\d\\.\\d\\d\\.\\d\\d\\)$").match(first[4]).hasMatch())
        << first[4].toStdString();
    EXPECT_EQ(first.mid(5), QStringList({"4  min", "PEER (STAN2)", "Zapis peer"}));
    // Section 2 free with its last take's counter; section 11 never taken; nothing else.
    EXPECT_EQ(row(2).mid(0, 4), QStringList({"2", "Dok. kasowy", "", "1"}));
    EXPECT_EQ(row(3).mid(0, 4), QStringList({"11", "Eksport do FK", "", "0"}));
    EXPECT_EQ(row(3)[4], "");
    EXPECT_EQ(row(4), QStringList(8, QString()));
    EXPECT_TRUE(monForm()->MonStatus->caption().startsWith("Stan: "));
    forms::testing::settle();
    FormDriver(*monForm()).screenshot("lockwatch_MonForm");

    // The heading and an empty row do nothing.
    dblClickRow(0);
    dblClickRow(5);
    EXPECT_TRUE(ib7seam::boxes().empty());

    // The holder ends and a second workstation takes the section before the Yes: kept.
    holder.send("end");
    ASSERT_EQ(holder.answer(), "ended 1");
    Peer second({"hold", data, "1", "4", "600000"});
    ASSERT_EQ(second.answer(), "taken 0");
    ib7seam::answer(IB7_YES);
    dblClickRow(1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Czy potwierdzasz ręczne odblokowanie operacji nr. 1");
    EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(lockColumn(3)[0], "1");
    EXPECT_EQ(lockColumn(3).size(), 50);
    EXPECT_EQ(row(1).mid(2, 2), QStringList({"X", "3"})); // refreshed after the answer

    // Now the shown take: freed with the history record of its holder.
    ib7seam::answer(IB7_YES);
    dblClickRow(1);
    EXPECT_EQ(lockColumn(3)[0], "0");
    ASSERT_EQ(lockColumn(11).size(), 51);
    EXPECT_EQ(lockColumn(11)[50], "PEER");
    EXPECT_TRUE(QRegularExpression("^z moniotora\\.\\.\\. del: \\d\\d:\\d\\d$").match(lockColumn(12)[50]).hasMatch())
        << lockColumn(12)[50].toStdString();
    EXPECT_EQ(lockColumn(13)[50], "Zapis peer");
    EXPECT_EQ(row(1)[2], "");

    // A third workstation takes it at once, though the old holder still runs.
    Peer third({"hold", data, "1", "4", "600000"});
    EXPECT_EQ(third.answer(), "taken 0");
    second.send("end");
    EXPECT_EQ(second.answer(), "ended 1");
    EXPECT_EQ(lockColumn(3)[0], "1"); // the second's end left the third's take
    third.send("end");
    EXPECT_EQ(third.answer(), "ended 1");

    // A No changes nothing.
    ib7seam::answer(IB7_NO);
    dblClickRow(2);
    EXPECT_EQ(lockColumn(3).size(), 51);
}

TEST_F(Lockwatch, TheIntervalBoxSetsTheTimerAndTheStatus)
{
    suiteSettings();
    lwStart();
    ASSERT_NE(monForm(), nullptr);
    FormDriver drive(*monForm());
    struct Case {
        ib7Answer answer;
        const char* typed;
        int seconds;
    };
    const Case cases[] = {{IB7_OK, "5", 5},     {IB7_OK, "0", 0},      {IB7_OK, "40", 40},
                          {IB7_CANCEL, "7", 0}, {IB7_OK, "99999", 65}, {IB7_OK, "abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ib7seam::answer(c.answer, c.typed);
        drive.clickAt(drive.placeOf("Key", 0));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title, "Podaj czas odświeżana tabeli (w sek.) ,0 - nie odświeżaj:");
        EXPECT_EQ(monForm()->Timer1->enabled(), c.seconds > 0);
        if (c.seconds > 0) {
            EXPECT_EQ(monForm()->Timer1->interval(), c.seconds * 1000);
            EXPECT_TRUE(monForm()->MonStatus->caption().endsWith(QStringLiteral("    f= %1 sek").arg(c.seconds)));
        } else {
            EXPECT_FALSE(monForm()->MonStatus->caption().contains("f="));
        }
    }
    // "&Odczyt" refreshes now.
    sysclock::setNow(QDateTime(QDate(2026, 7, 1), QTime(9, 8, 7)));
    drive.clickAt(drive.placeOf("Key", 3));
    EXPECT_EQ(monForm()->MonStatus->caption(), "Stan: 09:08:07 (01.07.26)");
    // F12 in the grid ends the program, and the end writes the window's place.
    drive.key("DTable", -1, Qt::Key_F12);
    EXPECT_EQ(ends, 1);
    const QString ini = dir.filePath("Solvshell.ini");
    EXPECT_EQ(ini::readString(ini, "Monitor sekcji krytycznych", "Status", "x"), "");
    EXPECT_EQ(ini::readString(ini, "Monitor sekcji krytycznych", "StylOkna"), "0");
    EXPECT_EQ(ini::readString(ini, "MIRVA dla Hurtowni", "IdLan"), "B");
}

TEST_F(Lockwatch, FoldersOfTheOlderLayoutOverrideTheSuiteOnesWhereGiven)
{
    const QString other = dir.filePath("INNE");
    struct Case {
        const char* what;
        QString extra;
        QString dataFolder;
    };
    const Case cases[] = {
        {"suite section only", QString(), data + "\\"},
        {"older section", QStringLiteral("[MIRVA dla Hurtowni]\r\nKatalogDanych=%1\\\r\n").arg(other), other + "\\"},
        {"older main folder", QStringLiteral("[MIRVA]\r\nKatalogGłówny=%1\r\n").arg(other), other + "\\DANE\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        suiteSettings(c.extra);
        fl4 = fl4Settings{};
        lw4ReadIni();
        EXPECT_EQ(fl4.dataFolder, c.dataFolder);
        EXPECT_EQ(fl4.branchId, "B");
        const QString ini = dir.filePath("Solvshell.ini");
        EXPECT_EQ(ini::readString(ini, "MIRVA dla Hurtowni", "Stanowisko"), "0");
        bool found = false;
        ini::readString(ini, "MIRVA dla Hurtowni", "KatalogIndeksów", QString(), &found);
        EXPECT_TRUE(found);
        EXPECT_EQ(ini::readString(ini, "Monitor sekcji krytycznych", "Status"), "Idle");
    }
    // A redirect of the older layout: its file is read instead.
    const QString elsewhere = dir.filePath("inny.ini");
    writeFile(elsewhere, QStringLiteral("[MIRVA dla Hurtowni]\r\nKatalogDanych=%1\\\r\n").arg(other));
    suiteSettings(QStringLiteral("[MIRVA]\r\nMIRVA dla Hurtowni=%1\r\n").arg(elsewhere));
    fl4 = fl4Settings{};
    lw4ReadIni();
    EXPECT_EQ(fl4.dataFolder, other + "\\");
    EXPECT_EQ(ini::readString(elsewhere, "MIRVA dla Hurtowni", "Stanowisko"), "0");
}

} // namespace
