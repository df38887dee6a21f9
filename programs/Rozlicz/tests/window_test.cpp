// The settlements program's main window in this process, started through its own start:
// the icons and menus by every right and by the contractor search's presence, the three
// settlement tables read-only without right 93, the layout by real resizes (the first
// skipped, too narrow or too low grown back, the icon bar and status line hidden), and its
// look with the list and with the settlement panel.

#include "programs/Rozlicz/tests/roz_fixture.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"
#include "uiext/tests/menu_clicks.h"

#include "views/MV_G4.h"
#include "views/tabledefs.h"

#include "data/CB_USER.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_ICONS.h"
#include "views/MV_C7.h"

#include "platform/forms/menu.h"
#include "platform/forms/screen.h"

#include <QWidget>

namespace {

using roztest::RozProgram;

class RozWindow : public RozProgram {
protected:
    static QStringList iconTags()
    {
        QStringList r;
        for (forms::Control* c : window().controlArray(QStringLiteral("FastIcon"))) r << c->tag();
        return r;
    }
    static QStringList shownIconTags()
    {
        QStringList r;
        for (forms::Control* c : window().controlArray(QStringLiteral("FastIcon")))
            if (c->visible()) r << c->tag();
        return r;
    }
    static QStringList menuItems(int title)
    {
        QStringList r;
        for (int pos = 1; pos <= 40; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, title, pos)) r << e->caption;
        return r;
    }
    int px() const { return forms::Screen::twipsPerPixelX(); }
    int py() const { return forms::Screen::twipsPerPixelY(); }
    // A resize of the window as the window manager makes it, in twips of its inner area.
    void resizeInner(int twipsW, int twipsH)
    {
        RozTblFrm& w = window();
        w.window()->resize(twipsW / px(), twipsH / py() + (w.height() - w.scaleHeight()) / py());
        forms::testing::settle();
    }
};

TEST_F(RozWindow, IconsAndMenusByRightsAndTheContractorSearch)
{
    seed(false);
    start();
    struct Case {
        const char* what;
        std::initializer_list<int> lacking;
        bool partyFind;
        QStringList absentIcons; // parts of Tags
        QStringList absentItems;
    };
    const QString zestaw = QStringLiteral("&Zestaw kolumn...   F6");
    const QString search = QStringLiteral("Wyszukiwanie &tekstowe kontrah.  CTR+X");
    const Case cases[] = {
        {"every right, no search program", {}, false, {}, {search}},
        {"every right, the search program", {}, true, {}, {}},
        {"no 93", {93}, false, {"C=NEWROZ"}, {"&Nowe               CTR+N"}},
        {"no 6", {6}, false, {"C=VIEW,", "F<C=PRINT>"}, {"&Pokaż raport...   F8", "&Drukuj raport... F9"}},
        {"no 91", {91}, false, {}, {"Zmiana sposobu &rozliczania towaru"}},
        {"no 24", {24}, false, {}, {"Do&kument dostawcy..."}},
        {"no 90", {90}, false, {}, {"Ko&ryguj"}},
        {"no 88", {88}, false, {}, {"&Info o wystawieniu"}},
    };
    const QString finder = prog + QStringLiteral("/PARTYFIND");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(finder);
        if (c.partyFind) {
            QFile f(finder);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        lack(c.lacking);
        roz__DeclareMenus();
        roz__DeclareIcons();
        const QString icons = iconTags().join(u'|');
        QStringList all;
        for (int t = 0; t <= 4; ++t) all += menuItems(t);
        for (const QString& part : c.absentIcons) EXPECT_FALSE(icons.contains(part)) << part.toStdString();
        for (const QString& item : c.absentItems) EXPECT_FALSE(all.contains(item)) << item.toStdString();
        // Corrections and supplier documents come only from the menu.
        EXPECT_FALSE(icons.contains(QStringLiteral("KORYGUJ")));
        EXPECT_FALSE(icons.contains(QStringLiteral("GENDOST")));
        EXPECT_TRUE(icons.contains(QStringLiteral("C=CLOSE")));
        // "&Dane": a separator and the search after the column sets only with the program.
        const QStringList data = menuItems(2);
        const int at = int(data.indexOf(zestaw));
        ASSERT_GE(at, 0);
        if (c.partyFind)
            EXPECT_EQ(data.mid(at + 1, 2), (QStringList{QStringLiteral("-"), search}));
        else
            EXPECT_EQ(data.value(at + 1), QStringLiteral("Notatka dostawcy      CTR+?"));
        const bool six = std::find(c.lacking.begin(), c.lacking.end(), 6) != c.lacking.end();
        EXPECT_EQ(menuItems(0), six ? QStringList{QStringLiteral("&Zamknij   F12")} : menuItems(0));
        if (!six) EXPECT_EQ(menuItems(0).size(), 4);
        // Keys that are no icons stay hidden.
        EXPECT_FALSE(shownIconTags().join(u'|').contains(QStringLiteral("TOWINFO")));
    }
    EXPECT_EQ(menuItems(4),
              (QStringList{QStringLiteral("Pokazuj podręczne &ikony"), QStringLiteral("Pokazuj belkę &statusu"),
                           QStringLiteral("Drobna &czcionka w tabeli")}));
}

TEST_F(RozWindow, TheColumnSetsAndOrdersOfTheThreeTables)
{
    seed(false);
    start();
    auto fields = [](dbHndl h, int set) {
        QList<int> r;
        const TblDef* d = u4tblDef(h, set);
        for (int c = 1; d && c <= d->colCount; ++c) r << d->cols[size_t(c)].field;
        return r;
    };
    EXPECT_EQ(fields(hRozlicz, 1), (QList<int>{2, 3, 4, 20, 24, 21, 13, 12, 11}));
    EXPECT_EQ(fields(hTowRoz, 1), (QList<int>{3, 21, 14, 23, 22, 20, 9, 11, 10, 8, 12, 25, 28, 26, 27, 30, 31, 29}));
    EXPECT_EQ(fields(hRozTmp, 1), (QList<int>{4, 26, 6, 5, 17, 8, 9, 10, 12, 11, 13, 30, 15, 32, 35, 33, 34, 7}));
    EXPECT_EQ(fields(hRozTmp, 2), (QList<int>{4, 26, 6, 5, 17, 8, 10, 11, 13, 14, 31, 30, 15, 32, 35, 33, 34, 7}));
    EXPECT_EQ(u4tblDef(hRozTmp, 2)->cols[6].title, QStringLiteral("Dost.\r\n-zwrot"));
    EXPECT_EQ(u4tblDef(hRozlicz, 1)->fixedCols, 2);
    QStringList orders;
    for (const dbRangeDef& r : u4slotData(dbSlot(hRozlicz)).ranges) orders << r.name + QLatin1Char(' ') + r.tag;
    EXPECT_EQ(
        orders,
        (QStringList{QStringLiteral("Rozliczenia wg dostawców i daty RzIDD"),
                     QStringLiteral("Rozliczenia wg dostawców (skróty) i daty RzIDD"),
                     QStringLiteral("Rozliczenia wg daty RzCZAS"), QStringLiteral("Rozliczenia wg numerów RzNUM")}));
    EXPECT_EQ(u4GetnumFilters(hTowRoz), 4);
    QString expression;
    EXPECT_EQ(u4GetUsrFilter(hRozTmp, 2, expression), QStringLiteral("Tylko pozycje z rozliczeniem > 0"));
    EXPECT_EQ(expression, QStringLiteral("DOZAM>0"));
}

TEST_F(RozWindow, WithoutRight93TheSettlementTablesRefuseWrites)
{
    seed();
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        if (dbEngine) {
            rozEndSteps();
            rozseam::resetForTests();
            tradetest::resetModules();
            resetProgramForTests();
        }
        start(right ? std::initializer_list<int>{} : std::initializer_list<int>{93});
        EXPECT_EQ(roz__SettlementAccess(), right ? 0 : 4);
        for (dbHndl h : {hTowPz, hRozlicz, hTowRoz}) {
            SCOPED_TRACE(dbTableName(h).toStdString());
            ASSERT_NE(h, 0);
            // The engine refuses the append on a table opened read-only; its error box
            // says so once per step and the program goes on.
            ib7seam::clearBoxes();
            const bool appended = z4appendStart(h, 0) == 0 && z4append(h) > 0;
            EXPECT_EQ(appended, right);
            EXPECT_LE(titles().size(), right ? 0 : 2);
            for (const QString& t : titles()) EXPECT_TRUE(t.contains(QStringLiteral("-120"))) << t.toStdString();
        }
        // The others as their opens say: the documents written, the contractors only read.
        EXPECT_TRUE(z4appendStart(hKasa, 0) == 0 && z4append(hKasa) > 0);
    }
}

TEST_F(RozWindow, RealResizesAndTheBarsAndItsLook)
{
    seed();
    start();
    RozTblFrm& w = window();
    // The start laid the window out: the list fills its panel, the settlement panel waits.
    EXPECT_TRUE(w.Panel1->visible());
    EXPECT_FALSE(w.Panel2->visible());
    EXPECT_GT(g4rowRecNo(rozListTable, 1), 0);
    resizeInner(12000, 6000);
    EXPECT_EQ(w.Panel1->left(), w.IconBox->width() + px());
    EXPECT_EQ(w.Panel2->width(), w.Panel1->width());
    EXPECT_EQ(w.DTable1->width(), w.Panel1->width() - w.DTable1->left() - w.SSkip1->width());
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("rozlicz_main")).isEmpty());

    // Too low grows back to 3000; too narrow for the settlement panel is widened by the
    // shortfall.
    resizeInner(2000, 1500);
    EXPECT_GE(w.scaleHeight(), 3000);
    EXPECT_GE(w.Panel2->width(), 7560);
    EXPECT_LT(w.Panel2->width(), 7560 + 3 * px());
    EXPECT_GE(w.LOpis->width(), 2010);

    // The bars hidden from "&Preferencje": the panels start at the left edge and reach
    // down to one pixel above the bottom.
    resizeInner(12000, 6000);
    forms::Menu* title = dynamic_cast<forms::Menu*>(w.control(QStringLiteral("mTitle"), 4));
    ASSERT_NE(title, nullptr);
    for (const char* name : {"SHOW_ICONS", "SHOW_STATUS"}) {
        forms::Menu* item = dm7find(w, QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(menutest::clickMenuItem(w, *title, *item)) << name;
        forms::testing::settle();
    }
    EXPECT_FALSE(w.IconBox->visible());
    EXPECT_FALSE(w.StatusLine->visible());
    // The window keeps the height it was given; the bars' switches change a side by a pixel.
    EXPECT_NEAR(w.scaleHeight(), 6000, 2 * py());
    EXPECT_EQ(w.Panel1->left(), px());
    EXPECT_EQ(w.Panel1->top() + w.Panel1->height(), w.scaleHeight() - 2 * py());
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("rozlicz_main_nobars")).isEmpty());

    // The settlement panel as the later modes show it: header, lines grid and sums.
    w.Panel1->setVisible(false);
    w.Panel2->setVisible(true);
    w.arrange();
    resizeInner(12600, 6600);
    EXPECT_TRUE(w.DTable2->visible());
    EXPECT_EQ(w.LSum[1]->caption(), QStringLiteral("0"));
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("rozlicz_settlement_panel")).isEmpty());
}

TEST_F(RozWindow, TheFirstResizeAfterTheLoadIsSkipped)
{
    // The window made and loaded as the start makes it: its first resize (the one of the
    // show) leaves the controls where they stand, the next one lays them out.
    rozInstall([] {
        if (!rozEndSteps()) appEndGoesOn();
    });
    c7init(4);
    cr7init(11);
    kb7init(11);
    rozWindowCreate();
    RozTblFrm& w = window();
    EXPECT_TRUE(w.skipNextResize());
    const int panelWidth = w.Panel2->width();
    w.show(0);
    forms::testing::settle();
    EXPECT_FALSE(w.skipNextResize());
    EXPECT_EQ(w.Panel2->width(), panelWidth);
    w.window()->resize(900, 500);
    forms::testing::settle();
    EXPECT_NE(w.Panel2->width(), panelWidth);
}

} // namespace
