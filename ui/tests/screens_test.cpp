// Screenshots for a person to look at: a table window with its fast icons (downwards and
// to the right), selector tabs and one open pocket, drawn from the suite's picture files;
// the same window with a picture file missing; the splash of programs 1 and 12.

#include "ui/tests/frm_fixture.h"
#include "ui/fwstart.h"
#include "ui/tests/table_window.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_FP.h"
#include "ui/MV_ICONS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace uitest;
using forms::testing::FormDriver;

namespace {

// Each test starts from the same module state, and dress() turns a bare TableWindow into one with
// icons, tabs and an open pocket, so the tests differ only in layout and in the picture files
// available.
class Screens : public FrmTest {
protected:
    // The folder is chosen before fbm7load, which loads the pictures from it. The pocket state is
    // reset and the pocket module is installed again, so a pocket opened by an earlier test does
    // not count as open here.
    void SetUp() override
    {
        FrmTest::SetUp();
        fp7resetForTests();
        fw7install({fw7Pockets});
        fbm7setPictureFolder(QString());
        fbm7load();
    }
    // LoadEnd runs here as well, so a test that stops early cannot leave its splash open for the
    // next one.
    void TearDown() override
    {
        LoadEnd();
        fbm7setPictureFolder(QString());
        FrmTest::TearDown();
    }

    // Builds the window as a program's start does, then chooses tab 2 and opens pocket 3
    // with real clicks.
    void dress(TableWindow& f, int direction)
    {
        // The framework has to take over the controls before the clicks below, otherwise they
        // would not reach the pocket and tab code.
        fr7setupForm(f, 1);
        f.show();
        // Each row holds a tag and a number in text form, which becomes the integer argument of
        // fi7addIcon. There are eleven rows, so the icons get the indices 0 to 10.
        const char* icons[][2] = {
            {"F<C=SEEK,600,0,4000><M 0,0><K KEY_F2><H 40>", "0"},
            {"F<C=SORT,500,0,3500><M 0,1><K KEY_F3>", "30"},
            {"F<C=NEW><M 0,2><K KEY_F4>", "30"},
            {"F<C=DEL><M 0,3><K KEY_F5>", "30"},
            {"F<C=DEFTBL,500,-200,3500><M 0,4><K KEY_F6>", "150"},
            {"F<C=FILTER,500,10,3500><M 0,5><K KEY_F7>", "30"},
            {"F<C=VIEW,500,-200,5000><M 0,6><K KEY_F8>", "30"},
            {"F<C=PRINT><M 0,7><K KEY_F9>", "150"},
            {"FB<C=EDIT><M 0,10><K P,2>", "30"},
            {"FB<C=NEWDOK><M 0,11><K N,2>", "30"},
            {"F<C=CLOSE><M 0,8><K KEY_F12>", "300"},
        };
        // The icon list is cleared first and built last: fi7addIcon and fi7addKey only collect
        // entries, and fi7build applies them to the form. The F11 entry is a key without an icon
        // of its own.
        fi7reset(direction);
        for (auto& i : icons) fi7addIcon(QString::fromUtf8(i[0]), QString::fromLatin1(i[1]).toInt());
        fi7addKey(QStringLiteral("FB<C=TBLREFRESH><K KEY_F11>"));
        fi7build(f);
        // All captions are drawn on the one work picture and copied from its top left corner in
        // the size of a strip cell, so the copy has to be taken before the next pass draws over
        // it. When fp7drawCaption returns false the tab keeps no picture. Tabs 5 and 6 have no D
        // section and pass an empty caption.
        for (int i = 1; i <= 6; ++i) {
            const QString caption = ut7tagSection(f.tab[i]->tag(), QStringLiteral("D"));
            if (fp7drawCaption(f, 5, 1, caption, i)) {
                const QPixmap cell = kbfstripCell(5, 0);
                f.tab[i]->setPicture(QPixmap::fromImage(f.work->image().copy(0, 0, cell.width(), cell.height())));
            }
        }
        for (int i = 0; i <= 5; ++i) fp7unhighlight(*f.pocket[i]);
        kbfshowButton(*f.bTop);
        kbfshowButton(*f.bBottom);
        // The mark is borrowed from the picture form and put into columns 1 to 4 of row 4. The
        // grid writes to its current cell, so row and column are set before the picture.
        f.delMark->setPicture(fbm7form().DelMark->picture());
        f.grid->setRow(4);
        for (int c = 1; c < 5; ++c) {
            f.grid->setCol(c);
            f.grid->setPicture(f.delMark->picture());
        }
        // The current cell goes back to the first data cell, so that the marked row is not also
        // the selected one in the screenshot.
        f.grid->setRow(1);
        f.grid->setCol(1);
        forms::testing::processEvents();
        // The driver finds a control by name and index. Pending events are handled before the
        // clicks and again after them, so the pictures are settled when a test looks at them.
        FormDriver d(f);
        d.click(QStringLiteral("funSel"), 2);
        d.click(QStringLiteral("FunPocket"), 3);
        forms::testing::processEvents();
    }
};

} // namespace

TEST_F(Screens, TableWindowWithIconsDownwards)
{
    TableWindow f;
    dress(f, FI7_DOWN);
    EXPECT_EQ(fp7current(), 3);
    EXPECT_EQ(fp7currentTab(), 2);
    // Index 10 is the last of the eleven icons, so its being visible shows that the whole list was
    // built.
    EXPECT_TRUE(f.control(QStringLiteral("FastIcon"), 10)->visible());
    EXPECT_FALSE(f.pocket[3]->picture().isNull());
    EXPECT_FALSE(f.tab[2]->picture().isNull());
    EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("ui_table_icons_down")).isEmpty());
}

TEST_F(Screens, TableWindowWithIconsToTheRight)
{
    // The constructor argument and the direction given to dress() have to agree: the first shapes
    // the bar as a horizontal strip, the second makes the icons run along it.
    TableWindow f(true);
    dress(f, FI7_RIGHT);
    EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("ui_table_icons_right")).isEmpty());
}

TEST_F(Screens, AMissingPictureFileLeavesItsCellsBlankAndTheWindowOpens)
{
    // The folder is read before the loop points the module elsewhere, and it stays the source of
    // every copy.
    const QDir shipped(fbm7pictureFolder());
    const QStringList files = shipped.entryList({QStringLiteral("*.png")}, QDir::Files);
    // Without this lower limit an empty folder would let the loop below pass without checking
    // anything.
    ASSERT_GE(files.size(), 9);
    // One pass for each file: a temporary folder gets all the others, and the pictures are loaded
    // again from there.
    for (const QString& gone : files) {
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        for (const QString& f : files) {
            if (f != gone) { ASSERT_TRUE(QFile::copy(shipped.filePath(f), tmp.filePath(f))); }
        }
        fbm7setPictureFolder(tmp.path());
        fbm7load();
        TableWindow f;
        dress(f, FI7_DOWN);
        EXPECT_TRUE(f.visible()) << str(gone);
        // Each flag is true in just one pass. The comparisons therefore work both ways: the
        // picture is blank when its own file is gone, and present when some other file is.
        const bool icons = gone == QLatin1String("icons.png");
        const bool tabs = gone == QLatin1String("tabs.png");
        const bool pockets = gone == QLatin1String("pockets.png");
        EXPECT_EQ(f.icon0->picture().isNull(), icons) << str(gone);
        EXPECT_EQ(f.tab[2]->picture().isNull(), tabs) << str(gone);
        EXPECT_EQ(f.pocket[3]->picture().isNull(), pockets) << str(gone);
        EXPECT_EQ(fp7current(), 3) << str(gone); // the pocket opened all the same
        if (icons) forms::testing::saveScreenshot(f, QStringLiteral("ui_table_without_icons"));
        // The splash has to open too, whichever file is gone.
        LoadStart(1);
        EXPECT_TRUE(loadForm().visible()) << str(gone);
        LoadEnd();
        // The next pass needs closed pockets, just as a new test would get them from SetUp.
        fp7resetForTests();
        fw7install({fw7Pockets});
    }
}

TEST_F(Screens, SplashOfProgramsOneAndTwelve)
{
    for (int n : {1, 12}) {
        // Each splash is ended before the next starts, so the second picture shows nothing left
        // from program 1.
        LoadStart(n);
        LoadRefresh(1);
        forms::testing::processEvents();
        EXPECT_FALSE(forms::testing::saveScreenshot(loadForm(), QStringLiteral("ui_splash_%1").arg(n)).isEmpty());
        LoadEnd();
    }
}
