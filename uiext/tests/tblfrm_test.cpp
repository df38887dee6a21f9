// The shared main table window: its layout by real resizes of the window, the minimise
// over a row that cannot be written, the icon bar dragged with the right button, Enter in
// the lookup list, a resize or the close button over a typed cell, and its look.

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "views/tests/views_fixture.h"
#include "views/MV_G4EV.h"
#include "views/g4editor.h"

#include "uiext/tests/grid_road.h"
#include "platform/forms/maskedit.h"

#include "data/BQ_FILE.h"
#include "ui/MV_FRM.h"
#include "ui/MV_ICONS.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

namespace {

using forms::testing::FormDriver;

class TblFrm : public viewstest::ViewsTest {
protected:
    std::unique_ptr<MVTblFrm> w;
    int px = 15, py = 15;
    QStringList keys;
    dbHndl docs = 0;

    void SetUp() override
    {
        viewstest::ViewsTest::SetUp();
        g4evInstall();
        ini7prefs() = ini7Prefs{};
        fl4.winX = fl4.winY = fl4.winWidth = fl4.winHeight = fl4.winStyle = 0;
        fl4.ownSection = QStringLiteral("Kartoteka towarów i usług");
        px = forms::Screen::twipsPerPixelX();
        py = forms::Screen::twipsPerPixelY();
    }
    void TearDown() override
    {
        w.reset();
        fl4.ownSection.clear();
        viewstest::ViewsTest::TearDown();
    }

    MVTblFrm& make(bool paint = true, int kind = G4K_FILE)
    {
        w = std::make_unique<MVTblFrm>();
        w->load();
        if (paint) {
            if (docs == 0) {
                docs = makeDocs(30);
                declareDocs(docs);
            }
            std::int16_t def = 1;
            u4paintTable(docs, w->DTable1, def, kind);
        }
        w->show(0);
        forms::testing::settle();
        return *w;
    }
    // A resize of the window as the window manager makes it, in twips of its inner area.
    void resizeInner(int twipsW, int twipsH)
    {
        w->window()->resize(twipsW / px, twipsH / py + (w->height() - w->scaleHeight()) / py);
        forms::testing::settle();
    }
    // The inner size is the minimum, to the pixel above it.
    void expectInner(int twipsW, int twipsH)
    {
        EXPECT_GE(w->scaleWidth(), twipsW);
        EXPECT_LT(w->scaleWidth(), twipsW + px);
        EXPECT_GE(w->scaleHeight(), twipsH);
        EXPECT_LT(w->scaleHeight(), twipsH + py);
    }
    // Records the keys that reach the framework's key handling of the window.
    void recordKeys()
    {
        Fr7Modules& m = fr7modules();
        m.balloonKeyBegins = [this](forms::Form&, int k, int) {
            keys << QString::number(k);
            return true;
        };
    }
};

TEST_F(TblFrm, LoadTakesTheSavedPlaceAndTheCaption)
{
    fl4.winX = 300;
    fl4.winY = 450;
    fl4.winWidth = 9000;
    fl4.winHeight = 6000;
    MVTblFrm& f = make(false);
    EXPECT_EQ(f.caption(), QStringLiteral("Kartoteka towarów i usług"));
    EXPECT_EQ(f.left(), 300);
    EXPECT_EQ(f.width(), 9000);
    EXPECT_TRUE(f.IconBox->visible());
    EXPECT_TRUE(f.StatusLine->visible());
    EXPECT_TRUE(f.DTable1->font().bold);
}

TEST_F(TblFrm, LayoutFollowsTheIconBarAndTheStatusLine)
{
    struct Case {
        bool icons, status;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << c.icons << c.status);
        ini7prefs().iconsShown = c.icons ? -1 : 0;
        ini7prefs().statusShown = c.status ? -1 : 0;
        MVTblFrm& f = make();
        resizeInner(9000, 6000);
        const int innerW = f.scaleWidth(), innerH = f.scaleHeight();
        const int L = c.icons ? f.IconBox->width() + px : px;
        EXPECT_EQ(f.IconBox->visible(), c.icons);
        EXPECT_EQ(f.StatusLine->visible(), c.status);
        EXPECT_EQ(f.Spy->visible(), c.status);
        EXPECT_EQ(f.IconBox->width(), f.FastIcon0->width() + px);
        EXPECT_EQ(f.Panel1->left(), L);
        EXPECT_EQ(f.Panel1->top(), py);
        EXPECT_EQ(f.Panel1->width(), innerW - L - 2 * px);
        EXPECT_EQ(f.Panel1->height(), innerH - py - (c.status ? 240 : py) - py);
        const int bottom = f.Panel1->top() + f.Panel1->height();
        if (c.status) {
            // Placed to the pixel.
            EXPECT_NEAR(f.StatusLine->left(), L + 295, px);
            EXPECT_EQ(f.StatusLine->top(), bottom + py);
            EXPECT_NEAR(f.StatusLine->left() + f.StatusLine->width(), innerW - 95, px);
            EXPECT_EQ(f.Spy->left(), L);
        }
        // A table file leaves room for the skip bar; the buttons stand at its ends.
        EXPECT_EQ(f.DTable1->width(), f.Panel1->width() - f.DTable1->left() - f.SSkip1->width());
        EXPECT_EQ(f.BTop1->left(), f.DTable1->left() + f.DTable1->width() - px);
        EXPECT_EQ(f.BBottom1->top(), f.SSkip1->top() + f.SSkip1->height() - py);
        EXPECT_EQ(f.SSkip1->top() + f.SSkip1->height(), f.Panel1->height() - f.BBottom1->height() - py);
        EXPECT_EQ(f.Spy->caption(), QStringLiteral("7"));
        w.reset();
    }
}

TEST_F(TblFrm, FirstResizeSkippedThenTooSmallGrowsBack)
{
    MVTblFrm& f = make();
    // The show's own resize was the first one.
    EXPECT_FALSE(f.skipNextResize());
    resizeInner(1500, 900);
    expectInner(3000, 2000);
    // A first menu title with a visible fourth item needs 4300.
    dm7Init(1, 0);
    dm7BeginForm(f);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    for (const char* item : {"&Pokaż", "&Drukuj", "-", "&Zamknij"}) dm7AddItem(QString::fromUtf8(item), QString());
    dm7Build(f);
    resizeInner(2900, 1900);
    expectInner(4300, 2000);
    // More rows fit a taller window.
    const int rows = f.DTable1->rows();
    resizeInner(9000, 9000);
    EXPECT_GT(f.DTable1->rows(), rows);
}

TEST_F(TblFrm, ALayoutHookTakesEveryResizeAfterTheFirst)
{
    w = std::make_unique<MVTblFrm>();
    int calls = 0;
    w->setLayoutHook([&calls] { ++calls; });
    w->load();
    w->show(0);
    forms::testing::settle();
    // The show's resize was skipped; a later one reaches the hook, which leaves the window
    // as the resize made it (no minimum enforced by the shared layout).
    EXPECT_EQ(calls, 0);
    const int panelWidth = w->Panel1->width();
    resizeInner(1500, 900);
    EXPECT_GE(calls, 1);
    EXPECT_LT(w->scaleWidth(), 3000);
    EXPECT_EQ(w->Panel1->width(), panelWidth);
}

TEST_F(TblFrm, AMemoryTableTakesTheFullWidth)
{
    MVTblFrm& f = make(true, G4K_MEMORY);
    resizeInner(8000, 5000);
    EXPECT_EQ(f.DTable1->width(), f.Panel1->width() - f.DTable1->left() - 2 * px);
    EXPECT_FALSE(f.SSkip1->visible());
}

TEST_F(TblFrm, MinimiseOverARowThatStaysPendingKeepsTheWindowNormal)
{
    MVTblFrm& f = make();
    resizeInner(8000, 5000);
    const g4tHandle t = g4tblOfGridAt(1);
    ASSERT_GT(t, 0);
    const bool icons = f.IconBox->visible(), status = f.StatusLine->visible();
    ASSERT_EQ(g4startRowEdit(t, 2), 0);
    answer[EVNT_ROW_LEAVE] = 1; // the program keeps the row
    f.window()->showMinimized();
    forms::testing::settle();
    EXPECT_EQ(f.windowState(), 0);
    EXPECT_GT(g4tbl(t)->editState, 0);
    // Written at last: the minimise goes through; back to normal, the bars are as before.
    answer.erase(EVNT_ROW_LEAVE);
    f.window()->showMinimized();
    forms::testing::settle();
    EXPECT_EQ(f.windowState(), 1);
    EXPECT_EQ(g4tbl(t)->editState, 0);
    f.window()->showNormal();
    forms::testing::settle();
    EXPECT_EQ(f.IconBox->visible(), icons);
    EXPECT_EQ(f.StatusLine->visible(), status);
}

// A resize of the window, or its close button, while the cell editor holds a typed text:
// the rows fitted to the new height, or the program's end, finish the row with what was
// typed, and the other workstation may lock the record.
TEST_F(TblFrm, AResizeOrTheCloseButtonWhileTheEditorHoldsATypedTextWritesIt)
{
    g4edInstall();
    // The program's end finishes its rows first, as a table program's end does.
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] { mvtRowsStayPending(); });
    struct Road {
        const char* what;
        std::function<void(FormDriver&)> act;
    };
    const Road roads[] = {
        {"a resize", [this](FormDriver&) { resizeInner(8000, 4000); }},
        {"the close button",
         [](FormDriver& d) {
             d.closeWindow();
             forms::testing::settle();
         }},
    };
    int n = 0;
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        MVTblFrm& f = make();
        resizeInner(8000, 5000);
        const g4tHandle t = g4tblOfGridAt(1);
        ASSERT_GT(t, 0);
        viewstest::Peer peer;
        ASSERT_EQ(peer.ask("open " + tables.folder() + "/DOCS"), QStringLiteral("1"));
        FormDriver d(f);
        gridroad::clickRow(d, *f.DTable1, 2 + n);
        const std::int32_t rec = g4rowRecNo(t, 2 + n);
        gridroad::toField(d, *f.DTable1, t, 2);
        const QString typed = QStringLiteral("Przed zmiana %1").arg(++n);
        d.type(QStringLiteral("DTable"), 1, typed.left(1));
        QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        forms::testing::processEvents();
        ASSERT_TRUE(f.get<forms::MaskEdBox>(QStringLiteral("TEdit"), 1)->visible());
        r.act(d);
        EXPECT_FALSE(f.get<forms::MaskEdBox>(QStringLiteral("TEdit"), 1)->visible());
        EXPECT_EQ(g4tbl(t)->editState, 0);
        z4go(docs, rec);
        EXPECT_EQ(z4readText(docs, 2).trimmed(), typed);
        EXPECT_EQ(gridroad::cell(*f.DTable1, t, 2 + n - 1, 2), typed);
        EXPECT_EQ(peer.ask(QStringLiteral("lock %1").arg(rec)), QStringLiteral("0"));
        peer.ask(QStringLiteral("unlock"));
    }
}

TEST_F(TblFrm, RightButtonDragScrollsTheIconBarLeftButtonClicks)
{
    MVTblFrm& f = make();
    resizeInner(8000, 7000);
    fi7reset(0);
    fi7addIcon(QStringLiteral("F<C=SEEK,600,0,5000><M 0,0><K KEY_F2>"), 0);
    for (int i = 1; i < 16; ++i) fi7addIcon(QStringLiteral("FB<C=I%1><M 0,2>").arg(i), 0);
    fi7build(f);
    f.iconDrag().wire(f);
    forms::testing::settle();
    std::vector<int> tops;
    for (int i = 0; i < 16; ++i) {
        forms::Control* c = f.control(QStringLiteral("FastIcon"), i);
        ASSERT_NE(c, nullptr) << i;
        tops.push_back(c->top());
    }
    FormDriver d(f);
    const QPoint at = d.placeOf(QStringLiteral("FastIcon"), 1);
    d.dragAt(at, at + QPoint(0, 300 / py), Qt::RightButton);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.control(QStringLiteral("FastIcon"), i)->top(), tops[size_t(i)] + 300) << i;
    events.clear();
    const QPoint moved = d.placeOf(QStringLiteral("FastIcon"), 1);
    d.dragAt(moved, moved + QPoint(0, 5), Qt::LeftButton);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f.control(QStringLiteral("FastIcon"), i)->top(), tops[size_t(i)] + 300) << i;
    EXPECT_EQ(count(EVNT_COMMAND), 1); // the left button clicked the icon
}

TEST_F(TblFrm, EnterInTheLookupListStaysThereEnterElsewhereReachesTheWindow)
{
    MVTblFrm& f = make();
    f.LibPanel0->setVisible(true);
    f.LibPanel0->move(600, 600, 3000, 1500);
    f.LibList0->move(0, 0, 3000, 1500);
    FormDriver d(f);
    recordKeys();
    d.key(QStringLiteral("LibList"), 0, Qt::Key_Return);
    d.key(QStringLiteral("LibList"), 0, Qt::Key_Escape);
    EXPECT_EQ(keys, QStringList{QStringLiteral("27")});
    keys.clear();
    d.key(QStringLiteral("DTable"), 1, Qt::Key_Return);
    EXPECT_TRUE(keys.contains(QStringLiteral("13")));
}

TEST_F(TblFrm, Screenshot)
{
    MVTblFrm& f = make();
    resizeInner(9000, 5000);
    fi7reset(0);
    fi7addIcon(QStringLiteral("F<C=SEEK,600,0,5000><M 0,0><K KEY_F2>"), 0);
    fi7addIcon(QStringLiteral("F<C=SORT,500,0,4100><M 0,1><K KEY_F3>"), 45);
    fi7build(f);
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("uiext_mvtblfrm")).isEmpty());
}

} // namespace
