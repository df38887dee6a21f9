// The window preferences of a program with the main table window, read at its start from
// its own section of Solvshell.ini in the program folder and written back at its end: the
// main window takes the switches as it loads, the user changes them through the menu, and
// the table layer takes the delays at every live table.

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/menu_clicks.h"

#include "data/BQ_FILE.h"
#include "ui/MV_UTILS.h"
#include "views/MV_PLUG_PLAY.h"
#include "views/fwviews.h"
#include "views/t2commands.h"
#include "views/tests/g4ev_fixture.h"

#include "platform/text/ini.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace viewstest;

const QString kOwn = QStringLiteral("Kartoteka towarów i usług");

class WindowPrefs : public EventsTest {
protected:
    QTemporaryDir program;
    QString file;

    void SetUp() override
    {
        firstGrid = 1;
        EventsTest::SetUp();
        t2resetForTests();
        rel7resetForTests();
        ini7prefs() = ini7Prefs{};
        fw7install({fw7Grids, fw7TableCommands, fw7FollowSteps});
        fl4setProgramFolder(program.path() + QLatin1Char('/'));
        ut7setOwnSection(kOwn);
        file = program.path() + QStringLiteral("/Solvshell.ini");
    }
    void TearDown() override
    {
        fl4setMainWindow(nullptr);
        EventsTest::TearDown();
    }
    QString key(const char16_t* name)
    {
        return ini::readString(file, kOwn, QString::fromUtf16(name), QStringLiteral("?"));
    }

    // The main window as it loads: the icon bar, the status line and the grid's type from the
    // preferences; its menu with the three settings.
    TableWindow& startWindow()
    {
        ini7ReadPrefs();
        TableWindow& w = showWindow();
        auto* icons = w.add<forms::PictureBox>(QStringLiteral("IconBox"));
        icons->move(0, 0, 9600, 360);
        w.grid[0]->move(60, 420, 8880, 4440);
        icons->setVisible(ini7prefs().iconsShown != 0);
        w.status->setVisible(ini7prefs().statusShown != 0);
        dm7Init(1, 6);
        dm7BeginForm(w);
        dm7AddTitle(QStringLiteral("&Preferencje"), QString());
        dm7AddItem(QStringLiteral("Pokazuj podręczne &ikony"), QStringLiteral("SM<C SHOW_ICONS><H 26>"));
        dm7SetChecked(ini7prefs().iconsShown);
        dm7AddItem(QStringLiteral("Drobna &czcionka w tabeli"), QStringLiteral("SM<C TBLBOLD><H 26>"));
        dm7SetChecked(ini7prefs().gridBold ? 0 : -1);
        dm7Build(w);
        fl4setMainWindow(&w);
        open(5);
        g()->setFontBold(ini7prefs().gridBold != 0);
        return w;
    }
    void choose(TableWindow& w, int item)
    {
        ASSERT_TRUE(menutest::clickMenuItem(w, *w.get<forms::Menu>(QStringLiteral("mTitle"), 0),
                                            *w.get<forms::Menu>(QStringLiteral("mT0Item"), item)));
    }
};

} // namespace

TEST_F(WindowPrefs, WithoutTheFileAllIsOnAndOnlyTheDelaysAreWritten)
{
    ASSERT_FALSE(QFile::exists(file));
    TableWindow& w = startWindow();
    const ini7Prefs& p = ini7prefs();
    EXPECT_EQ(p.iconsShown, -1);
    EXPECT_EQ(p.statusShown, -1);
    EXPECT_EQ(p.gridBold, -1);
    EXPECT_TRUE(g()->font().bold);
    EXPECT_TRUE(w.control(QStringLiteral("IconBox"))->visible());
    // The table layer took the three delays when the live table was made.
    EXPECT_EQ(rel7delay(1), 300);
    EXPECT_EQ(rel7delay(2), 750);
    EXPECT_EQ(rel7delay(3), 1500);
    EXPECT_EQ(key(u"OpóźnieniePrzewijania"), QStringLiteral("300"));
    EXPECT_EQ(key(u"OpóźnieniePrzyjęciaDDE"), QStringLiteral("1500"));
    EXPECT_EQ(key(u"OpóźnienieWysłaniaDDE"), QStringLiteral("750"));
    for (const char16_t* k : {u"PokazujIkony", u"PokazujStatus", u"DrobnaCzcionka"})
        EXPECT_EQ(key(k), QStringLiteral("?")) << QString::fromUtf16(k).toStdString();
    forms::testing::saveScreenshot(w, QStringLiteral("uiext_prefs_window"));
}

TEST_F(WindowPrefs, TheUsersChangesAreWrittenAtTheEnd)
{
    ini::writeString(file, kOwn, QStringLiteral("DrobnaCzcionka"), QStringLiteral("TAK"));
    ini::writeString(file, kOwn, QStringLiteral("OpóźnieniePrzewijania"), QStringLiteral("abc"));
    ini::writeString(file, kOwn, QStringLiteral("OpóźnienieWysłaniaDDE"), QStringLiteral("90"));
    TableWindow& w = startWindow();
    EXPECT_FALSE(g()->font().bold);
    // "abc" is no number: 0 in the table layer, and it stays in the file as it was.
    EXPECT_EQ(rel7delay(1), 0);
    EXPECT_EQ(rel7delay(2), 90);
    EXPECT_EQ(rel7delay(3), 1500);
    EXPECT_EQ(key(u"OpóźnieniePrzewijania"), QStringLiteral("abc"));

    // The grid switched to bold through the menu: the end writes "NIE".
    choose(w, 1);
    EXPECT_TRUE(g()->font().bold);
    ini7WritePrefs();
    EXPECT_EQ(key(u"DrobnaCzcionka"), QStringLiteral("NIE"));
    EXPECT_EQ(key(u"PokazujIkony"), QStringLiteral("TAK"));
    EXPECT_EQ(key(u"PokazujStatus"), QStringLiteral("TAK"));

    // The icon bar hidden through the menu: "NIE"; the other two written again as they are.
    choose(w, 0);
    EXPECT_FALSE(w.control(QStringLiteral("IconBox"))->visible());
    ini7WritePrefs();
    EXPECT_EQ(key(u"PokazujIkony"), QStringLiteral("NIE"));
    EXPECT_EQ(key(u"DrobnaCzcionka"), QStringLiteral("NIE"));
    EXPECT_EQ(key(u"PokazujStatus"), QStringLiteral("TAK"));
}
