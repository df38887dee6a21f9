// The tip server's settings and the commands other programs send it.

#include "programs/tipserver/tests/flh_fixture.h"

#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

namespace {

void iniText(const QString& path, const QString& text) { writeFile(path, cp1250::fromUnicode(text)); }

} // namespace

TEST_F(FlhTest, FLHActiveSwitchesBalloonsOffOnlyForZeroOrNo)
{
    struct Case {
        const char* line; // the [MIRVA] line, none when empty
        bool active;
    };
    const Case cases[] = {
        {"FLHActive=0", false},      {"FLHActive=NO", false},
        {"FLHActive=no", false},     {"FLHActive=\"NO \"", false},
        {"FLHActive=\" 0\"", false}, {"FLHActive=2", true},
        {"FLHActive=800", true},     {"FLHActive=NOT", true},
        {"FLHActive=", true},        {"", true},
    };
    for (const Case& c : cases) {
        iniText(flhIniPath(), QStringLiteral("[MIRVA]\r\n") + QString::fromUtf8(c.line) + QStringLiteral("\r\n"));
        flh().active = !c.active;
        flhReadSettings();
        EXPECT_EQ(flh().active, c.active) << c.line;
    }
}

TEST_F(FlhTest, SettingsAreReadWithTheirDefaultsAndWrittenBackInOrder)
{
    iniText(flhIniPath(),
            QStringLiteral("[Rozlepiacz dymków]\r\nPodkatalogPomocy=\r\nSHELL=\r\nParam1=\r\nParam2=1\r\n"
                           "Param3=\r\n[Inna]\r\nA=1\r\n"));
    raiseEvent(EVNT_FLH_START, EVSRC_GENERAL, 0);
    flhDefaultOptions();
    flhReadSettings();
    const FlhState& s = flh();
    EXPECT_EQ(s.helpFolder, QStringLiteral("FHELP")) << "an empty value keeps the default";
    EXPECT_EQ(s.shell, QStringLiteral("SOLVSHELL"));
    EXPECT_EQ(s.override, 0);
    EXPECT_EQ(s.which, 1);
    EXPECT_EQ(s.delay, 1000);

    flh().override = -3;
    flhWriteSettings();
    EXPECT_EQ(bytesOf(flhIniPath()),
              cp1250::fromUnicode(QStringLiteral("[Rozlepiacz dymków]\r\nPodkatalogPomocy=FHELP\r\nSHELL=SOLVSHELL\r\n"
                                                 "Param1=-3\r\nParam2= 1\r\nParam3= 1000\r\n[Inna]\r\nA=1\r\n")));

    // A new file gets the keys in the order they are written.
    QFile::remove(flhIniPath());
    flh().override = 0;
    flhWriteSettings();
    EXPECT_EQ(bytesOf(flhIniPath()),
              cp1250::fromUnicode(QStringLiteral("[Rozlepiacz dymków]\r\nSHELL=SOLVSHELL\r\nPodkatalogPomocy=FHELP\r\n"
                                                 "Param1= 0\r\nParam2= 1\r\nParam3= 1000\r\n")));
    // Read back, the leading blank is no part of the number.
    flhDefaultOptions();
    flhReadSettings();
    EXPECT_EQ(flh().which, 1);
}

TEST_F(FlhTest, CommandWordsAndTheLock)
{
    // A balloon under the pointer; each step is a command and whether the balloon then shows.
    pointer = QPoint(1000, 1000);
    auto showBalloon = [&] {
        flh7command(QStringLiteral("MAG,5,900,900,300,300"));
        ASSERT_TRUE(shown());
        pointer = QPoint(5000, 5000); // the pointer leaves, so "HIDE" would hide
    };
    struct Step {
        const char* command;
        bool shownAfter;
    };
    const Step steps[] = {
        {"lock", true}, {"HIDE", true},   {"ANYTHING", true}, {"UNLOAD", true},
        {"Lock", true}, {"unlock", true}, {"HIDE", false},
    };
    showBalloon();
    for (const Step& st : steps) {
        flh7command(QString::fromUtf8(st.command));
        EXPECT_EQ(shown(), st.shownAfter) << st.command;
    }
    EXPECT_FALSE(flh().lock);

    // FASTHIDE hides also while locked; any other word hides like HIDE.
    pointer = QPoint(1000, 1000);
    showBalloon();
    flh7command(QStringLiteral("LOCK"));
    flh7command(QStringLiteral("FASTHIDE"));
    EXPECT_FALSE(shown());
    flh7command(QStringLiteral("UNLOCK"));
    pointer = QPoint(1000, 1000);
    showBalloon();
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("COKOLWIEK"));
    EXPECT_TRUE(shown()) << "the pointer is inside the hot rectangle";
    pointer = QPoint(5000, 5000);
    flh7command(QStringLiteral("COKOLWIEK"));
    EXPECT_FALSE(shown());

    // UNLOAD unloads the window; the next request loads it again.
    flh7command(QStringLiteral("UNLOAD"));
    EXPECT_FALSE(flyFrmLoaded());
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,5,900,900,300,300"));
    EXPECT_TRUE(shown());
    EXPECT_EQ(exits, 0);
}

TEST_F(FlhTest, CloseEndsWithoutSavingAndTheEndSavesEverything)
{
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,5,900,900,300,300"));
    flh().changed = true;
    flh7command(QStringLiteral("close"));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(flyFrmLoaded());
    EXPECT_FALSE(QFileInfo::exists(help(QStringLiteral("MAG.FLH"))));
    EXPECT_FALSE(QFileInfo::exists(flhIniPath()));

    flh7command(QStringLiteral("MAG,5,900,900,300,300"));
    flh().table[5].title = QStringLiteral("Magazyn");
    flh().changed = true;
    flh7end();
    EXPECT_EQ(exits, 2);
    FlhTable t;
    ASSERT_TRUE(flhDecode(bytesOf(help(QStringLiteral("MAG.FLH"))), t));
    EXPECT_EQ(t[5].title, QStringLiteral("Magazyn"));
    EXPECT_EQ(ini::readString(flhIniPath(), kFlhSection, QStringLiteral("Param2")), QStringLiteral("2"));
}

TEST_F(FlhTest, ARequestUnderThePointerOnTheShownBalloonIsIgnored)
{
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,5,900,900,300,300"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(flh().number, 5);
    // The pointer rests inside the hot rectangle: the balloon under it stays.
    pointer = QPoint(1100, 1100);
    flh7command(QStringLiteral("MAG,6,1000,1000,300,300"));
    EXPECT_EQ(flh().number, 5);
    // On the rectangle's edge it is not strictly inside: the request replaces the balloon.
    pointer = QPoint(1200, 1200);
    flh7command(QStringLiteral("MAG,6,1000,1000,300,300"));
    EXPECT_EQ(flh().number, 6);
    // Locked, a request in mode 0 is ignored; one in mode -1 is shown.
    flh7command(QStringLiteral("LOCK"));
    pointer = QPoint(3100, 3100);
    flh7command(QStringLiteral("MAG,7,3000,3000,300,300"));
    EXPECT_EQ(flh().number, 6);
    flh7command(QStringLiteral("MAG,7,3000,3000,300,300,,0,-1"));
    EXPECT_EQ(flh().number, 7);
}

TEST_F(FlhTest, WhichBalloonsShow)
{
    struct Case {
        int which;
        bool active;
        bool on;
        bool shows;
    };
    const Case cases[] = {
        {2, true, false, true}, {1, true, true, true},   {1, true, false, false},
        {0, true, true, false}, {2, false, true, false},
    };
    pointer = QPoint(1000, 1000);
    for (const Case& c : cases) {
        flyUnload();
        flh7command(QStringLiteral("MAG,5,900,900,300,300"));
        flyHide();
        flh().which = int16(c.which);
        flh().active = c.active;
        flh().table[5].on = c.on;
        flh7command(QStringLiteral("MAG,5,900,900,300,300"));
        EXPECT_EQ(shown(), c.shows) << c.which << c.active << c.on;
    }
    // Balloon 0 never shows.
    flh().which = 2;
    flh().active = true;
    flyHide();
    flh7command(QStringLiteral("MAG,0,900,900,300,300"));
    EXPECT_FALSE(shown());
}
