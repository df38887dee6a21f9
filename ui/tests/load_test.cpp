// The splash form: its text, panel width and place by program number, the pictures, the
// end, and a click on the panel that ends the program at once (in a real process).

#include "ui/tests/frm_fixture.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"

#include <QProcess>

using namespace uitest;
using forms::Screen;
using forms::testing::FormDriver;

namespace {

// The splash form, its end procedure and the mouse pointer outlast a single test, so the fixture
// starts each test with an empty picture folder and takes the splash down afterwards.
class Splash : public FrmTest {
protected:
    void SetUp() override
    {
        FrmTest::SetUp();
        fbm7setPictureFolder(QString());
    }
    void TearDown() override
    {
        LoadEnd();
        // The click test hands over a lambda that refers to a local counter; left in place, it
        // would point at a variable that is gone.
        loadSetEndProc(nullptr);
        FrmTest::TearDown();
    }
};

} // namespace

TEST_F(Splash, TextWidthAndPlaceFollowTheProgramNumber)
{
    struct Case {
        int number;
        const char* text;
        int panelWidth;
        int row; // the place: (row - 1) x 300 twips below a quarter of the screen
    };
    for (Case c : {Case{12, "Księgę Przychodów i Rozchodów", 3990, 12}, Case{1, "DOKUMENTY", 2670, 1},
                   Case{0, "???", 2170, 1}, Case{13, "???", 2170, 1}, Case{7, "SŁOWNIK", 2470, 7}}) {
        LoadStart(c.number);
        forms::testing::processEvents();
        LoadForm& f = loadForm();
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(str(f.Panel->caption()), std::string("     Wczytuję  ") + c.text + " ...");
        EXPECT_NEAR(f.Panel->width(), c.panelWidth, 14) << c.number; // whole pixels
        EXPECT_EQ(f.Panel->left(), 0);
        EXPECT_EQ(f.Panel->top(), 0);
        EXPECT_EQ(f.width(), f.Panel->width()); // the form takes its panel's size
        EXPECT_EQ(f.height(), f.Panel->height());
        EXPECT_NEAR(f.top(), Screen::height() / 4 + (c.row - 1) * 300, 15) << c.number;
        // The 270 twips taken off the width put the form 135 twips right of the exact centre.
        EXPECT_NEAR(f.left(), (Screen::width() - (c.panelWidth - 270)) / 2, 15) << c.number;
        EXPECT_EQ(Screen::mousePointer(), forms::mousePointer::Hourglass);
        EXPECT_EQ(str(f.caption()), "Wczytywanie aplikacji...");
        int n = 0;
        EXPECT_TRUE(fr7formNumber(f, &n));
        EXPECT_EQ(n, -8);
    }
    LoadEnd();
    EXPECT_FALSE(loadForm().visible());
    EXPECT_EQ(Screen::mousePointer(), forms::mousePointer::Default);
}

TEST_F(Splash, RefreshShowsTheChosenPicture)
{
    LoadStart(3);
    LoadForm& f = loadForm();
    // Two null images compare equal, so the picture must be real for the comparisons below to
    // prove anything.
    ASSERT_FALSE(f.Pics1->picture().isNull());
    EXPECT_EQ(f.Image1->picture().toImage(), f.Pics0->picture().toImage());
    LoadRefresh(1);
    EXPECT_EQ(f.Image1->picture().toImage(), f.Pics1->picture().toImage());
    LoadRefresh(100);
    EXPECT_EQ(f.Image1->picture().toImage(), f.Pics100->picture().toImage());
    LoadRefresh(5); // no such picture: the image keeps its picture
    EXPECT_EQ(f.Image1->picture().toImage(), f.Pics100->picture().toImage());
}

TEST_F(Splash, AClickOnThePanelEndsTheProgramWithoutAppEnd)
{
    int ended = 0;
    // The counter stands in for the real end, which would take this test process with it.
    loadSetEndProc([&] { ++ended; });
    LoadStart(2);
    forms::testing::processEvents();
    FormDriver d(loadForm());
    d.click(QStringLiteral("Panel"), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ends, 0);
}

TEST(SplashProcess, AClickOnThePanelEndsTheProcessAtOnce)
{
    // applicationDirPath needs an application object, so it is made first.
    forms::testing::app();
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/ui_load_host"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // The host's main returns 3 when it runs to its last line; 0 therefore shows that the click
    // ended the process before that.
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(str(out), "SHOWN\n");
}
