#pragma once
// The goods program's test fixture: a workstation over a temporary data folder with the
// goods program's tables open and its main window made, and the helpers that fill and
// show goods in its grid and reach its cells by clicks and keys.

#include "programs/towary/AP_INIT.h"
#include "programs/towary/AA_CMD.h"
#include "programs/towary/AA_EVNT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_G4IO.h"
#include "uiext/MV_MENU.h"
#include "uiext/MV_POPUP.h"
#include "uiext/PopUpFrm.h"
#include "programs/towary/AddColParam.h"

#include "trade/T3_FIRMY.h"
#include "trade/T3_VAT.h"
#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"
#include "views/MV_G4EX.h"
#include "views/MemoEdit.h"
#include "views/tabledefs.h"
#include "views/statusline.h"
#include "views/MV_LL7.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_N4.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "ui/FBmpFrm.h"
#include "ui/formseam.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/winpath.h"
#include "trade/warehouse_services.h"
#include "trade/T3_HIST.h"
#include "trade/T3_SELTH.h"
#include "trade/T_SEEKTH.h"
#include "programs/towary/AA_THTMP.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "uiext/MV_INI.h"
#include "uiext/T_LOG.h"
#include <functional>
#include <memory>
#include <tuple>
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "uiext/tests/menu_clicks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fields of a goods record written by name.
inline void goodsFields(std::int32_t rec, tradetest::Values values)
{
    ASSERT_EQ(z4go(hTowHurt, rec), 0);
    for (const auto& [name, v] : values) tradetest::put(hTowHurt, name, v);
    z4flush(hTowHurt);
}

class TwLayout : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        twseam::resetForTests();
        pm7resetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        a4setAllRights();
        twInstall([] {
            if (!twEndSteps()) appEndGoesOn();
        });
        ASSERT_NE(dbEngine, nullptr);
        int passes = 0;
        while (tw_OpenTables(QString()) != 0) ASSERT_LT(++passes, 60);
        twWindowCreate();
    }
    void TearDown() override
    {
        twseam::resetForTests();
        if (dbEngine) tradetest::closeWorkstation();
        forms::testing::processEvents();
    }
    static void lack(std::initializer_list<int> rights)
    {
        a4setAllRights();
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
    }
    static QStringList iconTags()
    {
        QStringList r;
        for (forms::Control* c : twWindow()->controlArray(QStringLiteral("FastIcon"))) r << c->tag();
        return r;
    }
    // The captions of the run-time menu entries of title t that were built.
    static QStringList menuItems(int title)
    {
        QStringList r;
        for (int pos = 1; pos <= 40; ++pos)
            if (const dm7Entry* e = dm7entryAt(1, title, pos)) r << e->caption;
        return r;
    }
    static QStringList popupCodes()
    {
        QStringList r;
        for (int n = 1; n <= 200; ++n) {
            int16 kind = -99, level = 0;
            const QString caption = pm7GetEntry(n, &kind, &level);
            if (kind == -99) continue;
            r << caption;
        }
        return r;
    }
    // The dictionary's default groups cached as the start caches them, the VAT rates, and
    // the producer "Celuloza" (id 42, index 7, selection letter P).
    static void dictionaryAndProducer()
    {
        slow4fillDefaults();
        slow4cacheGroup(fl4.branchId, 3);
        slow4cacheGroup(fl4.branchId, 7);
        slow4reload();
        vat4Load();
        ASSERT_EQ(z4appendStart(hOsoby, 0), 0);
        z4writeStr(fl4.branchId, hOsoby, 1);
        z4writeStr(QStringLiteral("0000042"), hOsoby, 2);
        z4writeLong(7, hOsoby, 3);
        z4writeStr(QStringLiteral("Celuloza"), hOsoby, 5);
        z4writeStr(QStringLiteral("P"), hOsoby, 17);
        ASSERT_GT(z4append(hOsoby), 0);
        z4flush(hOsoby);
    }
    // n goods "Towar 01".. with ids 1.. and numbers "N01".., painted by names in the
    // window in column set `set`, which is shown; the grid's first row current.
    static void goodsShown(int n, std::unique_ptr<forms::testing::FormDriver>& driver, std::int16_t set = 3)
    {
        MVTblFrm& w = *twWindow();
        tw_DefRanges();
        tw_DefFields();
        tw_DefTblDefs();
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(z4appendStart(hTowHurt, 0), 0);
            z4writeStr(fl4.branchId, hTowHurt, 1);
            z4writeStr(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')), hTowHurt, 2);
            z4writeStr(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')), hTowHurt, 3);
            z4writeStr(QStringLiteral("Towar %1").arg(i, 2, 10, QLatin1Char('0')), hTowHurt, 4);
            ASSERT_GT(z4append(hTowHurt), 0);
        }
        z4flush(hTowHurt);
        std::int16_t def = set;
        twGoodsTable = u4paintTable(hTowHurt, w.DTable1, def, G4K_FILE);
        ASSERT_GT(twGoodsTable, 0);
        w.move(0, 0, 9000, 6000);
        w.show(0);
        w.arrange();
        forms::testing::settle();
        w.DTable1->setRow(w.DTable1->fixedRows());
        driver = std::make_unique<forms::testing::FormDriver>(w);
    }
    static QStringList pending()
    {
        QStringList t;
        for (int i = 0; i < tim7pendingCount(); ++i) t << tim7pendingText(i);
        return t;
    }
    // The clock moved past the due time of the queued actions, and one tick of each.
    static void runDue()
    {
        sysclock::advanceMs(800);
        while (tim7pendingCount() > 0) {
            const int before = tim7pendingCount();
            tim7tick(tim7clockForm());
            if (tim7pendingCount() == before) break;
        }
    }
    // The dictionary, the producer and the warehouses with n goods shown in column set 1.
    static void stockGoodsShown(int n, std::unique_ptr<forms::testing::FormDriver>& driver)
    {
        dictionaryAndProducer();
        tradetest::seedWarehouses();
        mag4Reload(true);
        goodsShown(n, driver, 1);
    }
    // The goods shown as goodsShown has them, with the window's icons and menus, so that
    // their keys (F4, F5, F11) work.
    static void goodsWithKeys(int n, std::unique_ptr<forms::testing::FormDriver>& driver, std::int16_t set)
    {
        fbm7load();
        tw_DefIcons();
        tw_DefMenus();
        goodsShown(n, driver, set);
    }
    // A document line of the goods item: it has moves from then on.
    static void documentLine(const char* goodsId)
    {
        ASSERT_EQ(z4appendStart(hTowDok, 0), 0);
        z4writeStr(fl4.branchId, hTowDok, 1);
        z4writeStr(QStringLiteral("0000009"), hTowDok, 2);
        z4writeStr(QString::fromLatin1(goodsId), hTowDok, 4);
        z4writeStr(QStringLiteral("+H"), hTowDok, 14);
        ASSERT_GT(z4append(hTowDok), 0);
        z4flush(hTowDok);
    }
    // The goods grid's first row clicked in its first column in view, then Right to the
    // column of the field (the grid scrolls to it).
    static void toCell(forms::testing::FormDriver& d, int field, int row = -1)
    {
        forms::Grid& g = *twWindow()->DTable1;
        const int col = g4fieldCol(twGoodsTable, field);
        ASSERT_GT(col, 0) << field;
        if (row < 0) row = g.fixedRows();
        const int first = std::max(g.leftCol(), g.fixedCols());
        const int x = forms::Screen::toPixelsX(g.colPos(first)) + 4;
        const int y = forms::Screen::toPixelsY(g.rowPos(row)) + forms::Screen::toPixelsY(g.rowHeight(row)) / 2;
        d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, QPoint(x, y)));
        ASSERT_EQ(g.col(), first);
        while (g.col() < col) d.key(QStringLiteral("DTable"), 1, Qt::Key_Right);
        while (g.col() > col) d.key(QStringLiteral("DTable"), 1, Qt::Key_Left);
        ASSERT_EQ(g.col(), col);
    }
    // The menu item of the command clicked on the main window's menu bar.
    static void clickMenu(const char* command)
    {
        MVTblFrm& w = *twWindow();
        forms::Menu* item = dm7find(w, QString::fromLatin1(command));
        ASSERT_NE(item, nullptr) << command;
        auto* title = item->parentMenu();
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(menutest::clickMenuItem(w, *title, *item));
        forms::testing::settle();
    }
    // The main window's grid row of the record made current by a click on its first cell.
    static void clickRow(forms::testing::FormDriver& d, int row)
    {
        forms::Grid& g = *twWindow()->DTable1;
        const int first = std::max(g.leftCol(), g.fixedCols());
        const int x = forms::Screen::toPixelsX(g.colPos(first)) + 4;
        const int y = forms::Screen::toPixelsY(g.rowPos(row)) + forms::Screen::toPixelsY(g.rowHeight(row)) / 2;
        d.clickAt(d.placeOf(QStringLiteral("DTable"), 1, QPoint(x, y)));
        ASSERT_EQ(g.row(), row);
    }
    // The text typed into the first row's cell of the field and stored with Enter.
    static void typeCell(forms::testing::FormDriver& d, int field, const QString& text, int row = -1)
    {
        toCell(d, field, row);
        d.type(QStringLiteral("DTable"), 1, text.left(1));
        for (QChar ch : text.mid(1)) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, ch.toLatin1());
        }
        forms::testing::processEvents();
        d.key(Qt::Key_Return);
        forms::testing::settle();
    }
    // F3 in the goods grid and the order list's last entry: the criteria window, played by
    // the steps given (their form name added), its own look first.
    static void pickList(forms::testing::FormDriver& d, const QStringList& steps,
                         std::function<void(forms::Form&)> look = nullptr)
    {
        fr7seam::enable();
        for (const QString& s : steps) fr7seam::step(QStringLiteral("SelForm ") + s);
        if (look) fr7seam::onShown(std::move(look));
        ib7seam::clearBoxes();
        d.key(QStringLiteral("DTable"), 1, Qt::Key_F3);
        forms::testing::settle();
        ASSERT_TRUE(d.control(QStringLiteral("FastList")).visible());
        d.key(QStringLiteral("FastList"), -1, Qt::Key_Up); // from the first entry to the last
        d.key(QStringLiteral("FastList"), -1, Qt::Key_Return);
        forms::testing::settle();
        fr7seam::disable();
    }
    static QList<int> setFields(int def)
    {
        QList<int> r;
        const TblDef* d = u4tblDef(hTowHurt, def);
        for (int c = 1; d && c <= d->colCount; ++c) r << d->cols[size_t(c)].field;
        return r;
    }
};

} // namespace
