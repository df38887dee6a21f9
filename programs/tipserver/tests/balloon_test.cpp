// The balloon window: where it stands, how long it stays, what clicks on it do, and how
// it looks in its two forms and eight colour sets.

#include "programs/tipserver/tests/flh_fixture.h"

// Calls flhPlace directly, without a window, so every expected number can be worked out by hand
// from the control, the balloon's size and the screen.
TEST_F(FlhTest, PlacementBesideTheControlAndAtTheScreensCorners)
{
    // Screen 12000 x 9000 twips, one pixel 15 twips, pointer 240 x 240.
    struct Case {
        const char* what;
        int flags;
        QRect control;
        int w, h;
        bool noArrow;
        // flags asks for a place and finalFlags is the one used: 1 means left of the control, 2
        // above it, 3 both, and 4 to 7 the screen's corners. Arrow 6 stands for no arrow.
        int left, top, finalFlags, arrow, pointerLeft, pointerTop;
    };
    // Right of a control at 11000, 900 wide, the balloon would start at 11750 and end at 13750,
    // past 12000, so it goes left: 11000 + 150 - 2000 = 9150. Its pointer then sits at the far
    // side, 2000 - 240 = 1760. A shifted or cornered balloon keeps one pixel from the edge: 12000
    // - 2000 - 15 = 9985.
    const Case cases[] = {
        {"right and below", 0, {1000, 1000, 600, 300}, 2000, 300, false, 1450, 1150, 0, 0, 0, 0},
        {"at the right edge: left of it", 0, {11000, 1000, 900, 300}, 2000, 300, false, 9150, 1150, 1, 1, 1760, 0},
        {"no room right, room to shift", 0, {9000, 1000, 2000, 300}, 2000, 300, false, 9985, 1150, 0, 0, 0, 0},
        {"near the bottom: above it", 0, {1000, 8800, 600, 150}, 2000, 300, false, 1450, 8650, 2, 2, 0, 60},
        {"near the bottom right", 0, {11000, 8800, 900, 150}, 2000, 3000, false, 9150, 5950, 3, 3, 1760, 2760},
        {"prefers the left", 1, {5000, 1000, 600, 300}, 2000, 300, false, 3150, 1150, 1, 1, 1760, 0},
        {"prefers the left, no room: one pixel", 1, {500, 1000, 3000, 300}, 2000, 300, false, 15, 1150, 1, 1, 1760, 0},
        {"prefers the left, no room at all", 1, {500, 1000, 600, 300}, 2000, 300, false, 950, 1150, 0, 0, 0, 0},
        {"prefers above, no room: one pixel", 2, {1000, 100, 600, 300}, 2000, 300, false, 1450, 15, 2, 2, 0, 60},
        {"prefers above, no room at all", 2, {1000, 100, 600, 100}, 2000, 300, false, 1450, 50, 0, 0, 0, 0},
        {"without an arrow", 0, {1000, 1000, 600, 300}, 2000, 300, true, 1450, 1150, 0, 6, 0, 0},
        {"bottom right corner", 4, {1000, 1000, 600, 300}, 2000, 300, false, 9985, 8685, 4, 6, 0, 0},
        {"bottom left corner", 5, {1000, 1000, 600, 300}, 2000, 300, false, 15, 8685, 5, 6, 0, 0},
        {"top right corner", 6, {1000, 1000, 600, 300}, 2000, 300, false, 9985, 15, 6, 6, 0, 0},
        {"top left corner", 7, {1000, 1000, 600, 300}, 2000, 300, false, 15, 15, 7, 6, 0, 0},
    };
    for (const Case& c : cases) {
        const FlhPlacement p = flhPlace(c.flags, c.control, 150, 150, c.w, c.h, c.noArrow, QSize(240, 240));
        EXPECT_EQ(p.left, c.left) << c.what;
        EXPECT_EQ(p.top, c.top) << c.what;
        EXPECT_EQ(p.flags, c.finalFlags) << c.what;
        EXPECT_EQ(p.arrow, c.arrow) << c.what;
        // Without an arrow the pointer's position is left unchecked.
        if (c.arrow != 6) {
            EXPECT_EQ(p.pointerLeft, c.pointerLeft) << c.what;
            EXPECT_EQ(p.pointerTop, c.pointerTop) << c.what;
        }
    }
}

TEST_F(FlhTest, FormFlagsComeFromTheRequestThenTheOverrideThenTheRecord)
{
    struct Case {
        int requestForm, override, placement, flags;
    };
    // Flag 8 is the extended form, the lower bits the place. Request 1 takes the 8 out and 2 puts
    // it in, whatever the override says. With request 0 the override decides: 8 takes it out, 16
    // puts it in, and its low bits replace the record's place, so 22 (16 + 6) over 0 gives 6 + 8 =
    // 14.
    const Case cases[] = {
        {0, 0, 0, 0},   {0, 0, 8 | 3, 11}, {1, 0, 8, 0},  {2, 8, 0, 8}, {3, 0, 0, 8},   {0, 8, 8 | 1, 1},
        {0, 16, 2, 10}, {0, 6, 1, 6},      {0, 14, 9, 6}, {4, 0, 9, 9}, {0, 22, 0, 14},
    };
    for (const Case& c : cases) {
        flh().override = int16(c.override);
        FlhRecord r;
        r.placement = int16(c.placement);
        EXPECT_EQ(flh7formFlags(r, int16(c.requestForm)), c.flags)
            << c.requestForm << " " << c.override << " " << c.placement;
    }
}

TEST_F(FlhTest, TheBalloonStandsBesideTheControlTopmost)
{
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    pointer = QPoint(1000, 1000);
    // After the file and the balloon number come the control's left, top, width and height, so the
    // expected corner is 1350, 1050.
    flh7command(QStringLiteral("MAG,5,900,900,600,300"));
    ASSERT_TRUE(shown());
    FlyFrm& f = flyFrm();
    EXPECT_EQ(f.left(), 900 + 600 - 150);
    EXPECT_EQ(f.top(), 900 + 300 - 150);
    EXPECT_EQ(f.width(), 3000);
    EXPECT_EQ(f.height(), 300);
    EXPECT_TRUE(f.topmost());
    EXPECT_FALSE(f.isActive()) << "never activated";
    EXPECT_EQ(f.flyHText->caption(), QStringLiteral("Opis 5"));

    // One twip outside the control in mode 0: nothing.
    flyHide();
    pointer = QPoint(899, 1000);
    flh7command(QStringLiteral("MAG,6,900,900,600,300"));
    EXPECT_FALSE(shown());
    // The edge counts as inside.
    pointer = QPoint(900, 1200);
    // The pointer is on the control's left edge, 900, and on its bottom edge, 900 + 300 = 1200.
    flh7command(QStringLiteral("MAG,6,900,900,600,300"));
    EXPECT_TRUE(shown());
}

TEST_F(FlhTest, TheTimersHideBlinkAndFlash)
{
    pointer = QPoint(1000, 1000);
    // Untouched: the pointer stays on the control; hidden by 20 s.
    flh7command(QStringLiteral("MAG,5,900,900,600,300"));
    // Stopping 50 ms short and then running the last 50 pins the limit from both sides; the same
    // is done for the 2.5 s below.
    runFor(19950);
    EXPECT_TRUE(shown());
    runFor(50);
    EXPECT_FALSE(shown());

    // The pointer leaves: hidden within 2.5 s.
    flh7command(QStringLiteral("MAG,5,900,900,600,300"));
    pointer = QPoint(5000, 5000);
    runFor(2450);
    EXPECT_TRUE(shown());
    runFor(50);
    EXPECT_FALSE(shown());

    // Once the pointer has been on the balloon, COUNTHIDE leaves it; SPYMOUSE goes on
    // every 5 s while the pointer stays.
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,5,900,900,600,300"));
    FlyFrm& f = flyFrm();
    pointer = QPoint(f.left() + 100, f.top() + 100);
    // The handler is called by hand after the pointer is set over the balloon, so the two agree.
    // The caption turning into the question shows that the move was taken.
    f.flyHText->onMouseMove(0, 0, 100, 100);
    EXPECT_EQ(f.flyHText->caption(), QStringLiteral("Co to jest ?"));
    // Well past the 20 s that hid the untouched balloon above.
    runFor(30000);
    EXPECT_TRUE(shown());
    pointer = QPoint(5000, 5000);
    runFor(5000);
    EXPECT_FALSE(shown());

    // Mode 400: the pointer blinks after 400 ms and then every 500 ms.
    tim7resetForTests();
    tim7setTimer(*f.Timer1);
    flh7command(QStringLiteral("MAG,5,900,900,600,300,,0,400"));
    ASSERT_TRUE(shown());
    QList<bool> blink;
    // The steps add up to 350, 450, 900, 1000, 1400 and 1500 ms. The pointer goes out at 400,
    // returns at 900 and goes out at 1400, so a look at the very moment of a change already sees
    // the new state.
    for (int t : {350, 100, 450, 100, 400, 100}) {
        runFor(t);
        blink << f.fPoint->visible();
    }
    EXPECT_EQ(blink, QList<bool>({true, false, true, true, false, false}));

    // The extra panel: shown at first, then 3000 ms, hidden 1250, shown 750.
    flh7command(QStringLiteral("MAG,6,900,900,600,300,,0,-1,0,Nowość"));
    EXPECT_TRUE(f.FlyInfo->visible());
    EXPECT_EQ(f.FlyInfo->caption(), QStringLiteral("Nowość"));
    QList<bool> extra;
    // These add up to 2950, 3050, 4200, 4300, 4950 and 5050 ms, one look on each side of the
    // changes at 3000, 4250 and 5000.
    for (int t : {2950, 100, 1150, 100, 650, 100}) {
        runFor(t);
        extra << f.FlyInfo->visible();
    }
    EXPECT_EQ(extra, QList<bool>({true, false, false, true, true, false}));
    EXPECT_TRUE(shown()) << "mode -1 stays until hidden";
}

TEST_F(FlhTest, AClickExtendsTheBalloonInPlaceAndASecondHidesIt)
{
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    pointer = QPoint(1000, 1000);
    flh7command(QStringLiteral("MAG,5,900,900,600,300"));
    FlyFrm& f = flyFrm();
    forms::testing::settle();
    // Kept from before the click, to show that the balloon grows from 300 to 3000 in height
    // without moving its corner.
    const int left = f.left(), top = f.top();
    forms::testing::FormDriver d(f);
    d.clickAt(d.placeOf(QStringLiteral("flyHText")));
    EXPECT_TRUE(shown());
    EXPECT_EQ(f.width(), 3000);
    EXPECT_EQ(f.height(), 3000);
    EXPECT_EQ(f.left(), left);
    EXPECT_EQ(f.top(), top);
    EXPECT_TRUE(f.FlyHMore->visible());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.FlhButton[i]->visible()) << i;
    // The hot rectangle holds the control and the balloon.
    EXPECT_TRUE(flh().hot.contains(QRect(left, top, 3000, 3000)));
    // Together they reach from 900, 900 to 4350, 4050. While the pointer is inside this rectangle
    // a hide request leaves the balloon up, so it can travel from the control to the buttons.
    EXPECT_TRUE(flh().hot.contains(QRect(900, 900, 600, 300)));
    forms::testing::settle();
    d.clickAt(d.placeOf(QStringLiteral("FlyHMore")));
    EXPECT_FALSE(shown());
}

TEST_F(FlhTest, TheSwitchButtonTurnsTheBalloonOff)
{
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    pointer = QPoint(1000, 1000);
    // The last field, 2, asks for the extended form, whose buttons are needed here; mode -1 keeps
    // the timers from hiding it.
    flh7command(QStringLiteral("MAG,5,900,900,600,300,,0,-1,2"));
    FlyFrm& f = flyFrm();
    forms::testing::settle();
    forms::testing::FormDriver d(f);
    d.clickAt(d.placeOf(QStringLiteral("FlhButton"), 0));
    EXPECT_FALSE(flh().table[5].on);
    // Marks the table as altered. In the commands test the file is saved at the server's end with
    // this set.
    EXPECT_TRUE(flh().changed);
    forms::testing::settle();
    d.clickAt(d.placeOf(QStringLiteral("FlhButton"), 3));
    EXPECT_FALSE(shown());
}

TEST_F(FlhTest, ScreenshotsOfBothFormsInTheEightColourSets)
{
    screen = QSize(forms::Screen::width(), forms::Screen::height());
    FlhState& s = flh();
    // Loads the file's table before any balloon is shown, so that record 5 exists and can be
    // rewritten below.
    flhSwitchFile(flhParseRequest(QStringLiteral("MAG,5,900,900,600,300")));
    for (int set = 0; set < 8; ++set) {
        FlhRecord& r = s.table[5];
        r.title = QStringLiteral("Zapisz dokument");
        r.width = 2200;
        r.text = QStringLiteral("Zapisuje dokument z pozycjami i wraca do listy. Klawisz: F2.");
        r.extWidth = 3600;
        r.extHeight = 1800;
        r.colourSet = int16(set);
        for (int form : {1, 2}) {
            pointer = QPoint(1000, 1000);
            // Form 1 gives the collapsed balloon and 2 the extended one, sixteen pictures in all.
            // Mode -1 leaves it standing while the picture is taken.
            flh7command(QStringLiteral("MAG,5,900,900,600,300,,0,-1,%1").arg(form));
            ASSERT_TRUE(shown());
            forms::testing::settle();
            const QString name
                = QStringLiteral("tipserver_balloon_%1_set%2").arg(form == 1 ? "collapsed" : "extended").arg(set);
            // Only the saving is checked; how the balloon looks is for a person to judge from the
            // pictures.
            EXPECT_FALSE(forms::testing::saveScreenshot(flyFrm(), name).isEmpty());
        }
    }
}
