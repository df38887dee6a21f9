// Pop-up menus in a program that links them: windows opened at screen points, rows chosen
// by clicks at their places and by keys, the events the program's hook hears, and the
// closing when the focus goes elsewhere. The offscreen screen is 800 x 800 pixels.

#include "ui/tests/frm_fixture.h"
#include "uiext/MV_POPUP.h"
#include "uiext/PopUpFrm.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

using forms::testing::FormDriver;

struct Heard {
    int code;
    int level;
    QString tag;
    int entry;
    bool operator==(const Heard&) const = default;
};

class Popups : public uitest::FrmTest {
protected:
    std::vector<Heard> heard;

    void SetUp() override
    {
        uitest::FrmTest::SetUp();
        ASSERT_EQ(forms::Screen::width(), 800 * forms::Screen::twipsPerPixelX());
        ASSERT_EQ(forms::Screen::height(), 800 * forms::Screen::twipsPerPixelY());
        during = [this](int code) { heard.push_back({code, evntI[0], evntS[0], evntI[1]}); };
        pm7resetForTests();
    }
    void TearDown() override
    {
        pm7Close(0);
        uitest::FrmTest::TearDown();
    }

    // The place of a row of a level's grid, in pixels of its window.
    QPoint rowPlace(int level, int row)
    {
        PopUpFrm* w = pm7window(level);
        forms::Grid& g = *w->MenuTbl;
        const int y = forms::Screen::toPixelsY(g.rowPos(row) + g.rowHeight(row) / 2);
        return FormDriver(*w).placeOf(QStringLiteral("MenuTbl"), -1, QPoint(40, y));
    }
    void clickRow(int level, int row)
    {
        FormDriver(*pm7window(level)).clickAt(rowPlace(level, row));
        forms::testing::settle();
    }
    void key(int level, Qt::Key k)
    {
        QTest::keyClick(pm7window(level)->MenuTbl->widget(), k);
        forms::testing::settle();
    }
    int current(int level) { return pm7window(level)->MenuTbl->row(); }
};

// Three levels: 1 "Kolumny" (title), items, a sub-pop-up, a separator, an item; the sub
// holds a further sub.
void defineColumns()
{
    pm7AddTitle(1, QStringLiteral("Wstaw kolumnę"), QStringLiteral("C,0"), 0);
    pm7AddItem(1, 1, QStringLiteral("Cena detaliczna"), QStringLiteral("C,21"));
    pm7AddSub(1, QStringLiteral("Stany magazynowe"), QStringLiteral("C,30"), 0);
    pm7AddItem(2, 2, QStringLiteral("Magazyn główny"), QStringLiteral("C,31"));
    pm7AddSub(2, QStringLiteral("Pozostałe magazyny"), QStringLiteral("C,32"), 0);
    pm7AddItem(3, 3, QStringLiteral("Magazyn 2"), QStringLiteral("C,33"));
    pm7AddItem(3, 3, QStringLiteral("Magazyn 3"), QStringLiteral("C,34"));
    pm7AddSeparator(1, QString(), 0);
    pm7AddItem(1, 4, QStringLiteral("Kod kreskowy"), QStringLiteral("C,40"));
}

} // namespace

TEST_F(Popups, MasksTitlesAndTheFirstLevelsPlace)
{
    defineColumns();
    pm7AddHidden(1, QStringLiteral("MASKA"), 2);
    pm7AddItem(1, 1, QStringLiteral("Dla wszystkich"), QStringLiteral("A"));
    pm7AddEntry(1, 1, QStringLiteral("Tylko bit 2"), QStringLiteral("B"), 2);
    pm7AddEntry(1, 1, QStringLiteral("Tylko bit 4"), QStringLiteral("C"), 4);
    EXPECT_EQ(pm7entryMask(3), -1); // appended with mask 0

    // From the title: title above the grid, the grid at 300; rows of level 1 only.
    pm7Show(QString(), 1500, 1500);
    PopUpFrm* w = pm7window(1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->MenuTitle->visible());
    EXPECT_EQ(w->MenuTitle->caption(), QStringLiteral("Wstaw kolumnę"));
    EXPECT_EQ(w->MenuTbl->top(), 300);
    EXPECT_EQ(w->MenuTbl->rows(), 7); // 4 of the columns, then the masked part's three
    EXPECT_EQ(w->left(), 1500);
    EXPECT_EQ(w->top(), 1500);

    // Through the hidden entry with mask 2: no title, grid at 60, the entries sharing bit 2.
    pm7Show(QStringLiteral("MASKA"), 1500, 1500);
    w = pm7window(1);
    EXPECT_FALSE(w->MenuTitle->visible());
    EXPECT_EQ(w->MenuTbl->top(), 60);
    ASSERT_EQ(w->MenuTbl->rows(), 2);
    int16 kind = 0, level = 0;
    evntSuppress = 1; // the grid's own handlers keep out of the look at the cell
    w->MenuTbl->setRow(1);
    w->MenuTbl->setCol(4);
    evntSuppress = 0;
    EXPECT_EQ(pm7GetEntry(w->MenuTbl->text().toInt(), &kind, &level), QStringLiteral("Tylko bit 2"));

    // At the screen's right edge and above the top: moved left and down to 60.
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    pm7Show(QString(), sw - 100, 10);
    w = pm7window(1);
    EXPECT_EQ(w->left() + w->width(), sw);
    EXPECT_EQ(w->top(), 60);
    // Near the bottom: it ends 120 above it.
    pm7Show(QString(), 0, sh - 50);
    w = pm7window(1);
    EXPECT_EQ(w->top() + w->height(), sh - 120);
    std::int32_t l = 0, t = 0, wd = 0, ht = 0;
    EXPECT_EQ(pm7GetRect(1, &l, &t, &wd, &ht), 0);
    EXPECT_EQ(wd, w->width());
    l = 77;
    EXPECT_EQ(pm7GetRect(2, &l, &t, &wd, &ht), -1);
    EXPECT_EQ(l, 77);
}

TEST_F(Popups, SubPopUpsByClicksAndEscCloseThemAll)
{
    defineColumns();
    pm7Show(QString(), 1500, 1500);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 0, "", 0}, {202, 1, "", 0}}));

    // A kind-0 row opens its sub-pop-up beside the row: 201 and 202, no 203.
    heard.clear();
    clickRow(1, 1);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 1, "", 0}, {202, 2, "", 0}}));
    ASSERT_EQ(pm7Count(), 2);
    EXPECT_EQ(pm7window(2)->left(), pm7window(1)->left() + pm7window(1)->width() - 75);
    heard.clear();
    clickRow(2, 1);
    ASSERT_EQ(pm7Count(), 3);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 2, "", 0}, {202, 3, "", 0}}));
    // The three windows as they stand on the screen, in one picture.
    QImage screen(forms::Screen::toPixelsX(forms::Screen::width()),
                  forms::Screen::toPixelsY(forms::Screen::height()) / 2, QImage::Format_RGB32);
    screen.fill(QColor(0x3a, 0x6e, 0xa5));
    {
        QPainter p(&screen);
        for (int level = 1; level <= 3; ++level) {
            PopUpFrm* w = pm7window(level);
            p.drawImage(w->window()->geometry().topLeft(), forms::testing::renderedImage(*w));
        }
    }
    EXPECT_TRUE(screen.save(forms::testing::screenshotDir() + QStringLiteral("/uiext_popup_three_levels.png")));

    // A normal item: 203 with its level, Tag and entry number; the windows stay open.
    heard.clear();
    clickRow(3, 1);
    EXPECT_EQ(heard, (std::vector<Heard>{{203, 3, "C,34", 7}}));
    EXPECT_EQ(pm7Count(), 3);

    // Esc closes all three and reports once, with 0 levels open.
    heard.clear();
    key(3, Qt::Key_Escape);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 0, "", 0}}));
    EXPECT_EQ(pm7Count(), 0);
}

TEST_F(Popups, KeysMoveOpenAndClose)
{
    defineColumns();
    pm7Show(QString(), 1500, 1500);
    // Rows: 0 price, 1 stocks (sub), 2 separator, 3 bar code.
    ASSERT_EQ(current(1), 0);
    const std::vector<std::pair<Qt::Key, int>> moves
        = {{Qt::Key_Up, 3}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 3}, {Qt::Key_Up, 1}};
    for (const auto& [k, row] : moves) {
        key(1, k);
        EXPECT_EQ(current(1), row) << k;
    }
    // Right on the sub-pop-up's row opens it without reporting a choice; Left (sub-pop-ups
    // open to the right) closes it again.
    heard.clear();
    key(1, Qt::Key_Right);
    ASSERT_EQ(pm7Count(), 2);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 1, "", 0}, {202, 2, "", 0}}));
    heard.clear();
    key(2, Qt::Key_Left);
    EXPECT_EQ(pm7Count(), 1);
    EXPECT_EQ(heard, (std::vector<Heard>{{201, 1, "", 0}}));
    // Right on a normal item reports nothing; Enter chooses it.
    key(1, Qt::Key_Up);
    heard.clear();
    key(1, Qt::Key_Right);
    EXPECT_TRUE(heard.empty());
    key(1, Qt::Key_Return);
    EXPECT_EQ(heard, (std::vector<Heard>{{203, 1, "C,21", 2}}));
    // Enter on the separator moves on to the next row.
    key(1, Qt::Key_Down);
    key(1, Qt::Key_Down);
    EXPECT_EQ(current(1), 3);
    pm7window(1)->MenuTbl->setRow(2);
    heard.clear();
    key(1, Qt::Key_Return);
    EXPECT_EQ(current(1), 3);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Popups, FocusElsewhereClosesByTheControlsPrefix)
{
    forms::Form main(QStringLiteral("Main"));
    auto* field = main.add<forms::TextBox>(QStringLiteral("Nazwa"));
    field->move(120, 120, 2000, 300);
    auto* edit = main.add<forms::TextBox>(QStringLiteral("Edycja"));
    edit->setTag(QStringLiteral("ED<C 1>"));
    edit->move(120, 600, 2000, 300);
    fr7setupForm(main, 1);
    main.move(6000, 4500, 4000, 2000);
    main.show();
    defineColumns();

    pm7Show(QString(), 1500, 1500);
    clickRow(1, 1);
    ASSERT_EQ(pm7Count(), 2);
    // Back on the first level's grid: what lies deeper than its current entry closes.
    clickRow(1, 0);
    EXPECT_EQ(pm7Count(), 1);
    // A control with the prefix "ED" keeps the pop-ups.
    FormDriver d(main);
    forms::activateWindow(main.window());
    d.clickAt(d.placeOf(QStringLiteral("Edycja")));
    forms::testing::settle();
    EXPECT_EQ(pm7Count(), 1);
    // Any other control of the program's window closes every pop-up (the click makes the
    // window the active one, as the window manager does).
    forms::activateWindow(pm7window(1)->window());
    pm7window(1)->MenuTbl->setFocus();
    forms::testing::settle();
    forms::activateWindow(main.window());
    d.clickAt(d.placeOf(QStringLiteral("Nazwa")));
    forms::testing::settle();
    EXPECT_EQ(pm7Count(), 0);
}

TEST_F(Popups, LongCaptionsTakeHalfTheScreen)
{
    pm7AddItem(1, 1, QString(200, QLatin1Char('W')), QStringLiteral("X"));
    pm7SetLook(-1, 0);
    pm7Show(QString(), 0, 600);
    PopUpFrm* w = pm7window(1);
    EXPECT_EQ(w->MenuTbl->width(), forms::Screen::width() / 2);
    EXPECT_EQ(w->width(), w->MenuTbl->width() + 135);
    EXPECT_FALSE(w->MenuTbl->font().bold);
    // Forgetting the windows closes them without a word.
    heard.clear();
    pm7Init();
    EXPECT_EQ(pm7Count(), 0);
    EXPECT_EQ(pm7window(1), nullptr);
    EXPECT_TRUE(heard.empty());
}
