// Run-time menus on a form of their own: the definition tables as they grow, the build on
// the form's menu bar, clicks at the places of the bar and of its opened menu, and the
// changes of shown items.

#include "ui/tests/frm_fixture.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/menu_clicks.h"

#include "platform/forms/testing/formtester.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using forms::testing::FormDriver;

class MenuForm : public forms::Form {
public:
    explicit MenuForm(int number) : Form(QStringLiteral("MenuForm"))
    {
        add<forms::Label>(QStringLiteral("dm7ctrl"))->setVisible(false);
        dm7addMenuControls(*this);
        fr7setupForm(*this, number);
        move(0, 0, 6000, 3000);
    }
    forms::Menu* title(int t) const { return get<forms::Menu>(QStringLiteral("mTitle"), t); }
    forms::Menu* item(int t, int i) const { return get<forms::Menu>(QStringLiteral("mT%1Item").arg(t), i); }
    int loaded(int t) const { return int(controlArray(QStringLiteral("mT%1Item").arg(t)).size()); }
};

class Menus : public uitest::FrmTest {
protected:
    void clickItem(MenuForm& f, int t, int i) { ASSERT_TRUE(menutest::clickMenuItem(f, *f.title(t), *f.item(t, i))); }
};

// Three titles, the third with items of both kinds of command.
void defineThree(MenuForm& f)
{
    dm7Init(2, 6);
    dm7BeginForm(f);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    dm7AddItem(QStringLiteral("&Nowy"), QStringLiteral("M<C NOWY>"));
    dm7AddTitle(QStringLiteral("&Edycja"), QString());
    dm7AddItem(QStringLiteral("&Kopiuj"), QStringLiteral("M<C KOPIUJ>"));
    dm7AddTitle(QStringLiteral("&Dane"), QString());
    dm7AddItem(QStringLiteral("&Filtr"), QStringLiteral("FB<C FILTR>"));
    dm7AddItem(QStringLiteral("-"), QString());
    dm7AddItem(QStringLiteral("&Menu"), QStringLiteral("M<C MENU_TBLDEF><H 23>"));
    dm7AddItem(QStringLiteral("&Ikony"), QStringLiteral("SM<C SHOW_ICONS><H 26>"));
    dm7AddItem(QStringLiteral("Ikony &drugie"), QStringLiteral("SM<C SHOW_ICONS>"));
}

} // namespace

TEST_F(Menus, EntryListAndPositionsGrowAsTheyShould)
{
    MenuForm f(1);
    dm7Init(1, 2);
    // The entry list: room for one, then the new number plus 20 whenever it is full.
    const std::vector<std::pair<int, int>> room = {{1, 1}, {2, 22}, {22, 22}, {23, 43}, {43, 43}, {44, 64}};
    int appended = 0;
    for (const auto& [count, expected] : room) {
        while (appended < count) dm7NewEntry(QStringLiteral("e"), QString()), ++appended;
        EXPECT_EQ(dm7entryRoom(), expected) << count << " entries";
    }
    // Positions: 0..1 at first; the first item widens them to 0..6, the sixth to 0..11.
    dm7Init(1, 2);
    dm7BeginForm(f);
    EXPECT_EQ(dm7lastPosition(), 1);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    const std::vector<int> lastAfter = {6, 6, 6, 6, 6, 11};
    for (size_t k = 0; k < lastAfter.size(); ++k) {
        dm7AddItem(QStringLiteral("Pozycja %1").arg(k + 1), QStringLiteral("M<C P%1>").arg(k + 1));
        EXPECT_EQ(dm7lastPosition(), lastAfter[k]) << k + 1 << " items";
    }
    // dm7Init again drops map and entries; entry numbers go on.
    const int before = dm7NewEntry(QStringLiteral("x"), QString());
    dm7Init(1, 2);
    EXPECT_EQ(dm7entryAt(1, 0, 1), nullptr);
    EXPECT_EQ(dm7lastPosition(), 1);
    EXPECT_EQ(dm7NewEntry(QStringLiteral("y"), QString()), before + 1);
}

TEST_F(Menus, BuildWalksToTheFirstEmptyPosition)
{
    MenuForm f(1);
    dm7Init(1, 6);
    dm7BeginForm(f);
    dm7AddTitle(QStringLiteral("&Aplikacja"), QString());
    for (int k = 1; k <= 5; ++k) dm7AddItem(QStringLiteral("Pozycja %1").arg(k), QStringLiteral("M<C P%1>").arg(k));
    dm7SetChecked(-1);
    dm7SetEnabled(0);
    dm7AddTitle(QStringLiteral("&Pusty"), QString());
    dm7Build(f);
    f.show();
    // Five items: elements 0..4, the walk stopped at the empty position 6.
    EXPECT_EQ(dm7entryAt(1, 0, 6), nullptr);
    EXPECT_EQ(f.loaded(0), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(f.item(0, i)->visible()) << i;
        EXPECT_EQ(f.item(0, i)->caption(), QStringLiteral("Pozycja %1").arg(i + 1));
    }
    // The last one as its entry's flags say.
    EXPECT_TRUE(f.item(0, 4)->checked());
    EXPECT_FALSE(f.item(0, 4)->enabled());
    EXPECT_FALSE(f.item(0, 3)->checked());
    // A title without items shows as an empty title; titles without entries stay hidden.
    EXPECT_TRUE(f.title(1)->visible());
    EXPECT_EQ(f.title(1)->caption(), QStringLiteral("&Pusty"));
    EXPECT_EQ(f.loaded(1), 1);
    EXPECT_FALSE(f.title(2)->visible());

    // Clearing twice: titles hidden and disabled, the loaded items gone, element 0 kept.
    dm7Clear(f);
    dm7Clear(f);
    for (int t = 0; t < 8; ++t) {
        EXPECT_FALSE(f.title(t)->visible()) << t;
        EXPECT_FALSE(f.title(t)->enabled()) << t;
        EXPECT_EQ(f.loaded(t), 1) << t;
    }
    // The definition stays: a new build shows the same menus.
    dm7Build(f);
    EXPECT_EQ(f.loaded(0), 5);
    EXPECT_TRUE(f.title(0)->visible());
}

TEST_F(Menus, ClickedItemsRunTheirTagsThroughTheCarrier)
{
    MenuForm f(2);
    defineThree(f);
    dm7Build(f);
    f.show();
    forms::testing::saveScreenshot(f, QStringLiteral("uiext_menu_bar"));

    // Item 3 of title 2 ("M"): its Tag in dm7ctrl and on the item, title and position in
    // evntI 2 and 3, event 102 with its command.
    clickItem(f, 2, 2);
    EXPECT_EQ(f.control(QStringLiteral("dm7ctrl"))->tag(), QStringLiteral("M<C MENU_TBLDEF><H 23>"));
    EXPECT_EQ(f.item(2, 2)->tag(), QStringLiteral("M<C MENU_TBLDEF><H 23>"));
    EXPECT_EQ(evntI[2], 2);
    EXPECT_EQ(evntI[3], 3);
    ASSERT_EQ(codes(), QList<int>{EVNT_MENU});
    EXPECT_EQ(events[0].s0, QStringLiteral("MENU_TBLDEF"));
    EXPECT_EQ(events[0].i1, 2); // the form's number

    // Item 1 of the same title ("FB"): event 101.
    events.clear();
    clickItem(f, 2, 0);
    ASSERT_EQ(codes(), QList<int>{EVNT_COMMAND});
    EXPECT_EQ(events[0].s0, QStringLiteral("FILTR"));
    EXPECT_EQ(evntI[3], 1);

    // Item 1 of title 0 once more, to see each click raise exactly one event.
    events.clear();
    clickItem(f, 0, 0);
    ASSERT_EQ(codes(), QList<int>{EVNT_MENU});
    EXPECT_EQ(events[0].s0, QStringLiteral("NOWY"));
    EXPECT_EQ(evntI[2], 0);
}

TEST_F(Menus, SetItemChangesTheFirstMatchOnly)
{
    MenuForm f(2);
    defineThree(f);
    dm7Build(f);
    struct Case {
        const char* text;
        int code, value;
        const char* caption;
        std::function<bool(MenuForm&)> holds;
    };
    const std::vector<Case> cases = {
        {"SHOW_ICONS", 3, -1, "", [](MenuForm& m) { return m.item(2, 3)->checked() && !m.item(2, 4)->checked(); }},
        {"<C NOWY>", 1, 0, "", [](MenuForm& m) { return !m.item(0, 0)->visible(); }},
        {"KOPIUJ", 2, 0, "", [](MenuForm& m) { return !m.item(1, 0)->enabled(); }},
        {"FILTR", 4, 0, "&Filtr...",
         [](MenuForm& m) { return m.item(2, 0)->caption() == QStringLiteral("&Filtr..."); }},
        // Case-sensitive, codes beyond 4 and texts no Tag holds change nothing.
        {"show_icons", 3, 0, "", [](MenuForm& m) { return m.item(2, 3)->checked(); }},
        {"KOPIUJ", 5, 0, "x", [](MenuForm& m) { return m.item(1, 0)->caption() == QStringLiteral("&Kopiuj"); }},
        {"NIC", 4, 0, "x", [](MenuForm& m) { return m.item(0, 0)->caption() == QStringLiteral("&Nowy"); }},
    };
    for (const Case& c : cases) {
        dm7SetItem(f, QString::fromLatin1(c.text), int16(c.code), int16(c.value), QString::fromLatin1(c.caption));
        EXPECT_TRUE(c.holds(f)) << c.text << " code " << c.code;
    }
    // The entries keep the flags they were defined with.
    EXPECT_EQ(dm7entryAt(2, 2, 4)->checked, 0);
    EXPECT_EQ(dm7find(f, QStringLiteral("SHOW_ICONS")), f.item(2, 3));
}

TEST_F(Menus, TitleAsPopUpMenuRunsTheChosenItem)
{
    MenuForm f(2);
    defineThree(f);
    dm7Build(f);
    f.show();
    // Title 1 of the shown titles at (1500, 1500) twips: pixels by the screen's own ratio.
    dm7PopupTitle(f, 1, 1500, 1500);
    QMenu* menu = f.title(1)->action()->menu();
    ASSERT_TRUE(forms::testing::waitUntil([menu] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), QPoint(forms::Screen::toPixelsX(1500), forms::Screen::toPixelsY(1500)));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(f.item(1, 0)->action()).center());
    forms::testing::processEvents();
    ASSERT_EQ(codes(), QList<int>{EVNT_MENU});
    EXPECT_EQ(events[0].s0, QStringLiteral("KOPIUJ"));
    // A title beyond the shown ones: nothing.
    dm7PopupTitle(f, 5, 0, 0);
    forms::testing::processEvents();
    EXPECT_EQ(events.size(), 1u);
}
