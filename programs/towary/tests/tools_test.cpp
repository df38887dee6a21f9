// The goods program's tools over the goods the grid shows and over one goods item: the
// re-pricing window, the bar-code generator, the kit window and the blocks window, driven
// through their windows by keys and clicks, with a second workstation holding records and
// the goods file.

#include "programs/towary/tests/tw_fixture.h"

#include "programs/towary/KplForm.h"
#include "programs/towary/TowBlok2.h"

namespace {

using forms::testing::FormDriver;

class TwTools : public TwLayout {
protected:
    void SetUp() override
    {
        TwLayout::SetUp();
        tw_LockWindowResetForTests();
        fbm7load();
        tw_DefIcons();
        tw_DefMenus();
        slow4fillDefaults();
        slow4cacheGroup(fl4.branchId, 3);
        slow4reload();
        vat4Load();
        vat4SetRate(1, QStringLiteral("23%"), Money::fromWhole(23), true);
    }
    void TearDown() override
    {
        fr7seam::disable();
        TwLayout::TearDown();
    }
    static double price(std::int32_t rec, int field)
    {
        z4go(hTowHurt, rec);
        s4RereadRecord(hTowHurt);
        return z4readDouble(hTowHurt, field);
    }
    static QString text(std::int32_t rec, int field)
    {
        z4go(hTowHurt, rec);
        s4RereadRecord(hTowHurt);
        return z4readStr(hTowHurt, field).trimmed();
    }
    // A click at the middle of a cell of a window's grid.
    static void clickCell(forms::Form& f, const char* grid, int row, int col)
    {
        auto* g = f.get<forms::Grid>(QString::fromLatin1(grid));
        ASSERT_NE(g, nullptr);
        FormDriver d(f);
        const int x = forms::Screen::toPixelsX(g->colPos(col)) + forms::Screen::toPixelsX(g->colWidth(col)) / 2;
        const int y = forms::Screen::toPixelsY(g->rowPos(row)) + forms::Screen::toPixelsY(g->rowHeight(row)) / 2;
        d.clickAt(d.placeOf(QString::fromLatin1(grid), -1, QPoint(x, y)));
    }
};

// --- Re-pricing ----------------------------------------------------------------------------

// Per cent, rounding and price kinds typed and clicked in the window: the new pairs of the
// goods shown, and no box where nothing may change.
TEST_F(TwTools, RepricingByPercentRoundingAndKind)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d, 1));
    struct Case {
        const char* what;
        const char* percent;
        int rounding; // entries down from "wyłączone"
        bool wholesale, retail, fromWholesale;
        int answer; // the warning's answer, 0 when none is asked
        double cena, cenab, cenadet, cenadetb; // goods 1 after the run (goods 2 likewise from its own prices)
    };
    // Each case starts from 10.00 / 12.30 wholesale and 20.00 / 24.60 retail.
    const Case cases[] = {
        {"10 net to whole units", "10", 2, true, false, false, 0, 9.00, 11.07, 20.00, 24.60},
        {"-10 raises", "-10", 0, true, true, false, 0, 11.00, 13.53, 22.00, 27.06},
        {"100 changes nothing", "100", 0, true, true, false, 0, 10.00, 12.30, 20.00, 24.60},
        {"gross to tens", "10", 6, false, true, false, 0, 10.00, 12.30, 16.26, 20.00},
        {"net to 10 groszy", "3,33", 1, true, false, false, 0, 9.70, 11.93, 20.00, 24.60},
        {"retail from wholesale, No", "10", 0, false, true, true, IB7_NO, 10.00, 12.30, 20.00, 24.60},
        {"retail from wholesale, Yes", "10", 0, false, true, true, IB7_YES, 10.00, 12.30, 9.00, 11.07},
        {"Cancel", "50", 0, true, true, false, -1, 10.00, 12.30, 20.00, 24.60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t r = 1; r <= 2; ++r)
            goodsFields(r, {{"VAT", 1}, {"CENA", 10.0}, {"CENAB", 12.3}, {"CENADET", 20.0}, {"CENADETB", 24.6}});
        fr7seam::enable();
        fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_END"));
        fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_BACK"));
        fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_BACK"));
        fr7seam::step(QStringLiteral("TowPrzec type OperText(0) ") + QString::fromLatin1(c.percent));
        for (int i = 0; i < c.rounding; ++i) fr7seam::step(QStringLiteral("TowPrzec key RoundList(0) KEY_DOWN"));
        if (!c.wholesale) fr7seam::step(QStringLiteral("TowPrzec click TowCheck(0)"));
        if (!c.retail) fr7seam::step(QStringLiteral("TowPrzec click TowCheck(1)"));
        if (c.fromWholesale) fr7seam::step(QStringLiteral("TowPrzec click TowCheck(2)"));
        fr7seam::step(c.answer < 0 ? QStringLiteral("TowPrzec command =CANCEL")
                                   : QStringLiteral("TowPrzec command =OK"));
        bool shot = false;
        fr7seam::onShown([&shot, first = &c == &cases[0]](forms::Form& f) {
            auto* box = f.get<forms::TextBox>(QStringLiteral("OperText"), 0);
            EXPECT_EQ(box ? box->text() : QString(), QStringLiteral("10"));
            if (first && !shot) {
                shot = true;
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_towprzec")).isEmpty());
            }
        });
        ib7seam::enable();
        ib7seam::setDefault(-1);
        if (c.answer > 0) ib7seam::answer(c.answer);
        if (&c == &cases[0])
            clickMenu("=TOWPRZEC");
        else
            tw_Command(QStringLiteral("=TOWPRZEC"), 0);
        EXPECT_EQ(fr7seam::shown().size(), 1u);
        const auto& boxes = ib7seam::boxes();
        int modal = 0;
        for (const auto& b : boxes) modal += b.kind == QLatin1String("modal");
        EXPECT_EQ(modal, c.answer > 0 ? 1 : 0);
        if (c.answer > 0 && !boxes.empty())
            EXPECT_TRUE(boxes[0].title.startsWith(QStringLiteral("Uwaga. Wybrano opcję")));
        if (std::strcmp(c.percent, "100") == 0 || c.answer < 0) EXPECT_TRUE(boxes.empty());
        for (std::int32_t r = 1; r <= 2; ++r) {
            EXPECT_DOUBLE_EQ(price(r, F_CENA), c.cena) << r;
            EXPECT_DOUBLE_EQ(price(r, F_CENAB), c.cenab) << r;
            EXPECT_DOUBLE_EQ(price(r, F_CENADET), c.cenadet) << r;
            EXPECT_DOUBLE_EQ(price(r, F_CENADETB), c.cenadetb) << r;
        }
        fr7seam::disable();
    }
}

// A filter on the grid bounds the change; a pair whose new net is not above 0 keeps its
// prices; the wholesale flag alone leaves the retail pair.
TEST_F(TwTools, RepricingOnlyTheFilteredGoods)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(3, d, 1));
    for (std::int32_t r = 1; r <= 3; ++r)
        goodsFields(r, {{"VAT", 1}, {"CENA", r == 3 ? 0.04 : 10.0}, {"CENAB", r == 3 ? 0.05 : 12.3}});
    z4setFilterExpr(hTowHurt, QStringLiteral("NRT<>'N02'"));
    tw_RefreshGrid();
    fr7seam::enable();
    for (int i = 0; i < 2; ++i) fr7seam::step(QStringLiteral("TowPrzec key RoundList(0) KEY_DOWN"));
    fr7seam::step(QStringLiteral("TowPrzec click TowCheck(1)"));
    fr7seam::step(QStringLiteral("TowPrzec command =OK"));
    ib7seam::enable();
    tw_Command(QStringLiteral("=TOWPRZEC"), 0);
    EXPECT_DOUBLE_EQ(price(1, F_CENA), 9.0);
    EXPECT_DOUBLE_EQ(price(2, F_CENA), 10.0); // filtered out
    EXPECT_DOUBLE_EQ(price(3, F_CENA), 0.04); // 0.036 rounds to 0: kept
    EXPECT_DOUBLE_EQ(price(3, F_CENAB), 0.05);
    z4setFilterExpr(hTowHurt, QString());
}

// In the one-price profile the window offers the selling price alone and changes only it.
TEST_F(TwTools, RepricingTheOnePrice)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(1, d, 1));
    goodsFields(1, {{"VAT", 1}, {"CENA", 10.0}, {"CENAB", 12.3}, {"CENADET", 20.0}, {"CENADETB", 24.6}});
    twOnePrice = true;
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowPrzec command =OK"));
    fr7seam::onShown([](forms::Form& f) {
        auto* sale = f.get<forms::CheckBox>(QStringLiteral("TowCheck"), 0);
        ASSERT_NE(sale, nullptr);
        EXPECT_EQ(sale->caption(), QStringLiteral("przecena cen &sprzedaży"));
        EXPECT_EQ(sale->value(), 1);
        EXPECT_FALSE(sale->enabled());
        for (int i = 1; i <= 2; ++i) {
            auto* box = f.get<forms::CheckBox>(QStringLiteral("TowCheck"), i);
            EXPECT_FALSE(box->visible()) << i;
            EXPECT_EQ(box->value(), 0) << i;
        }
    });
    ib7seam::enable();
    tw_Command(QStringLiteral("=TOWPRZEC"), 0);
    twOnePrice = false;
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_DOUBLE_EQ(price(1, F_CENA), 9.0);
    EXPECT_DOUBLE_EQ(price(1, F_CENAB), 11.07);
    EXPECT_DOUBLE_EQ(price(1, F_CENADET), 20.0);
}

// A new net price that fits beside a gross that does not (the prices hold 99999,99), on
// every road: the data layer's box, and the goods item keeps both prices as they were.
// The global re-pricing re-prices the others and counts what it left; the typed row stays
// in edit, and a fitting correction is written. A picked list's row, with the gross
// typed beside the net or completed by the write, stays in edit under its goods record's
// lock too; given up by the save question's No and followed by another row's write, it
// leaves its goods record as stored.
TEST_F(TwTools, APriceTooWideLeavesTheGoodsItemAsItWas)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d, 1));
    forms::Grid& g = *twWindow()->DTable1;
    const int row = g.fixedRows();
    enum class Road { repricing, goodsCell, listCell, listWithoutGross };
    struct Case {
        const char* what;
        Road road;
    };
    const Case cases[] = {{"global re-pricing by -50", Road::repricing},
                          {"the grid's typed cell", Road::goodsCell},
                          {"a picked list's row", Road::listCell},
                          {"a picked list's row without its gross column", Road::listWithoutGross}};
    // The grid's row of a goods record, on the goods table or on the picked list.
    const auto rowOfGoods = [&g](std::int32_t rec) {
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const std::int32_t shown = g4rowRecNo(twGoodsTable, r);
            if (shown > 0 && (tw_PickedListShown() ? tw_PickedGoodsRecord(shown) : shown) == rec) return r;
        }
        return -1;
    };
    const auto locked = [](std::int32_t rec) { return z4lockTest(hTowHurt, rec) != 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goodsFields(1, {{"VAT", 1}, {"CENA", 60000.0}, {"CENAB", 73800.0}, {"CENADET", 20.0}, {"CENADETB", 24.6}});
        goodsFields(2, {{"VAT", 1}, {"CENA", 10.0}, {"CENAB", 12.3}, {"CENADET", 20.0}, {"CENADETB", 24.6}});
        g4refresh(twGoodsTable);
        forms::testing::settle();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        ib7seam::clearBoxes();
        if (c.road == Road::repricing) {
            fr7seam::enable();
            fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_END"));
            fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_BACK"));
            fr7seam::step(QStringLiteral("TowPrzec key OperText(0) KEY_BACK"));
            fr7seam::step(QStringLiteral("TowPrzec type OperText(0) -50"));
            fr7seam::step(QStringLiteral("TowPrzec click TowCheck(1)"));
            fr7seam::step(QStringLiteral("TowPrzec command =OK"));
            tw_Command(QStringLiteral("=TOWPRZEC"), 0);
            fr7seam::disable();
        } else if (c.road == Road::goodsCell) {
            typeCell(*d, F_CENA, QStringLiteral("90000"));
            ib7seam::answer(IB7_YES); // "Zakończenie edycji towaru, czy zapisać zmiany?"
            d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_EXISTING);
            EXPECT_EQ(g.row(), row);
        } else {
            if (c.road == Road::listCell) {
                ASSERT_NO_FATAL_FAILURE(
                    pickList(*d, {QStringLiteral("type selText(5) towar"), QStringLiteral("command =SEL_DRUKUJ")}));
            } else {
                // The gross completed from the typed net by the row's write.
                toCell(*d, F_CENAB);
                clickMenu("=DELCOL");
                ASSERT_LE(g4fieldCol(twGoodsTable, F_CENAB), 0);
                ib7seam::clearBoxes();
            }
            ASSERT_TRUE(tw_PickedListShown());
            const int first = rowOfGoods(1), second = rowOfGoods(2);
            ASSERT_GE(first, g.fixedRows());
            ASSERT_GE(second, g.fixedRows());
            const Qt::Key toSecond = second > first ? Qt::Key_Down : Qt::Key_Up;
            const Qt::Key toFirst = second > first ? Qt::Key_Up : Qt::Key_Down;
            typeCell(*d, F_CENA, QStringLiteral("90000"), first);
            ib7seam::answer(IB7_YES);
            d->key(QStringLiteral("DTable"), 1, toSecond);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_EXISTING);
            EXPECT_EQ(g.row(), first);
            EXPECT_TRUE(locked(1)) << "the row stays in edit under its goods record's lock";
            // Given up: a net typed again and the save question answered No.
            typeCell(*d, F_CENA, QStringLiteral("50000"), first);
            ib7seam::answer(IB7_NO);
            d->key(QStringLiteral("DTable"), 1, toSecond);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
            EXPECT_EQ(g.row(), second);
            EXPECT_FALSE(locked(1));
            // The next row's write.
            typeCell(*d, F_CENA, QStringLiteral("20"), second);
            ib7seam::answer(IB7_YES);
            d->key(QStringLiteral("DTable"), 1, toFirst);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
            EXPECT_FALSE(locked(2));
        }
        QStringList titles;
        for (const auto& b : ib7seam::boxes())
            if (b.kind == QLatin1String("modal")) titles << b.title;
        ASSERT_GE(titles.size(), 1);
        EXPECT_EQ(titles.filter(QStringLiteral("nie mieści się w polu TOW_HURT.CENAB")).size(), 1)
            << titles.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(price(1, F_CENA), 60000.0);
        EXPECT_DOUBLE_EQ(price(1, F_CENAB), 73800.0);
        if (c.road == Road::repricing) {
            EXPECT_EQ(titles.last(), QStringLiteral("Przecena towarów i usług zakończona: nie przeceniono 1 pozycji."));
            EXPECT_DOUBLE_EQ(price(2, F_CENA), 15.0);
            EXPECT_DOUBLE_EQ(price(2, F_CENAB), 18.45);
        } else if (c.road == Road::goodsCell) {
            typeCell(*d, F_CENA, QStringLiteral("50000"));
            ib7seam::answer(IB7_YES);
            d->key(QStringLiteral("DTable"), 1, Qt::Key_Down);
            forms::testing::settle();
            EXPECT_EQ(g4tbl(twGoodsTable)->editState, G4E_NONE);
            EXPECT_DOUBLE_EQ(price(1, F_CENA), 50000.0);
            EXPECT_DOUBLE_EQ(price(1, F_CENAB), 61500.0);
            d->key(QStringLiteral("DTable"), 1, Qt::Key_Up);
            forms::testing::settle();
        } else {
            EXPECT_DOUBLE_EQ(price(2, F_CENA), 20.0);
            EXPECT_DOUBLE_EQ(price(2, F_CENAB), 24.6);
        }
    }
}

// The goods file held elsewhere: the re-pricing and the generator ask to try again; No
// changes nothing, Yes after the other station let go does the work. While the other
// holds the file, a row edit here is refused.
TEST_F(TwTools, RepricingAndCodesWaitForTheGoodsFile)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(2, d, 1));
    goodsFields(1, {{"VAT", 1}, {"CENA", 10.0}, {"CENAB", 12.3}});
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT 2")), QStringLiteral("locked 0"));
    const char* commands[2] = {"=TOWPRZEC", "=KODPAS"};
    const char* forms[2] = {"TowPrzec", "KodPasForm"};
    const char* descriptions[2] = {"Operacja przeceny towarów nie jest w tej chwili możliwa.",
                                   "Operacja generowania kodów kreskowych nie jest w tej chwili możliwa."};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(commands[k]);
        fr7seam::enable();
        fr7seam::step(QString::fromLatin1(forms[k]) + QStringLiteral(" command =OK"));
        ib7seam::enable();
        ib7seam::setDefault(-1);
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_NO);
        tw_Command(QString::fromLatin1(commands[k]), 0);
        const auto& boxes = ib7seam::boxes();
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& b : boxes) {
            EXPECT_EQ(b.title,
                      QStringLiteral("Dostęp do bazy danych z towarami zablokowany, czy spróbować jeszcze raz?"));
            EXPECT_EQ(b.description, QString::fromUtf8(descriptions[k]));
        }
        EXPECT_DOUBLE_EQ(price(1, F_CENA), 10.0);
        EXPECT_EQ(text(1, F_KODPAS), QString());
        fr7seam::disable();
    }
    // Yes once the other station has let the record go: the run is done.
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowPrzec command =OK"));
    ib7seam::enable();
    ib7seam::setDefault(-1);
    ib7seam::onShown(
        [&peer](InfoBoxFrm&) { EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked")); });
    ib7seam::answer(IB7_YES);
    tw_Command(QStringLiteral("=TOWPRZEC"), 0);
    ib7seam::onShown({});
    EXPECT_DOUBLE_EQ(price(1, F_CENA), 9.0);
    fr7seam::disable();
    // The other station holds the whole goods file: a row edit begun here is refused.
    ASSERT_EQ(peer.ask(QStringLiteral("lock-file TOW_HURT")), QStringLiteral("file-locked 0"));
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    EXPECT_LT(g4startRowEdit(twGoodsTable, twWindow()->DTable1->fixedRows()), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("W tej chwili nie można zmienić tej linii")));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    EXPECT_EQ(peer.finish(), 0);
}

// --- Bar codes -------------------------------------------------------------------------------

// The generator's cases over the goods shown by names: consecutive codes past those in
// use, long start numbers, the goods' numbers copied, only goods without codes, a letter
// marking exactly the coded goods, and a code only an inactive item has given again.
TEST_F(TwTools, BarCodesGivenPastTheCodesInUse)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(4, d, 1));
    struct Case {
        const char* what;
        const char* start; // typed over "1"; nullptr: copy the goods' numbers
        bool onlyWithout;
        const char* letter;
        const char* before[4]; // KODPAS of goods 1..4 before (goods 4 is inactive but in the first case)
        const char* after[4];
        const char* sels; // SEL of goods 1..3 after
        int count;
    };
    const Case cases[] = {
        {"from 1 past 000002",
         "1",
         true,
         "",
         {"", "", "", "000002"},
         {"000001", "000003", "000004", "000002"},
         "...",
         3},
        {"a code of an inactive item counts as free",
         "2",
         true,
         "",
         {"", "", "", "000002"},
         {"000002", "000003", "000004", "000002"},
         "...",
         3},
        {"seven digits stay", "1234567", true, "", {"", "", "", ""}, {"1234567", "1234568", "1234569", ""}, "...", 3},
        {"only goods without codes, a letter",
         "10",
         true,
         "K",
         {"", "777777", "", ""},
         {"000010", "777777", "000011", ""},
         "K.K",
         2},
        {"every shown goods item",
         "10",
         false,
         "",
         {"", "777777", "", ""},
         {"000010", "000011", "000012", ""},
         "...",
         3},
        {"numbers copied", nullptr, false, "", {"", "", "", ""}, {"000015", "A-15", "1234567", ""}, "...", 3},
    };
    goodsFields(1, {{"NRT", QStringLiteral("15")}});
    goodsFields(2, {{"NRT", QStringLiteral("A-15")}});
    goodsFields(3, {{"NRT", QStringLiteral("0001234567")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t r = 1; r <= 4; ++r)
            goodsFields(r, {{"KODPAS", QString::fromLatin1(c.before[r - 1])}, {"SEL", QString()}});
        goodsFields(4, {{"OLD", &c == &cases[0] ? QString() : QStringLiteral("x")}});
        tw_RefreshGrid();
        fr7seam::enable();
        if (c.start) {
            fr7seam::step(QStringLiteral("KodPasForm key KodLen KEY_END"));
            fr7seam::step(QStringLiteral("KodPasForm key KodLen KEY_BACK"));
            fr7seam::step(QStringLiteral("KodPasForm type KodLen ") + QString::fromLatin1(c.start));
        } else {
            fr7seam::step(QStringLiteral("KodPasForm click CheckOpt(1)"));
        }
        if (!c.onlyWithout) fr7seam::step(QStringLiteral("KodPasForm click CheckOpt(0)"));
        if (*c.letter) fr7seam::step(QStringLiteral("KodPasForm type KodSel ") + QString::fromLatin1(c.letter));
        fr7seam::step(QStringLiteral("KodPasForm command =OK"));
        bool shot = false;
        fr7seam::onShown([&shot, &c, first = &c == &cases[0]](forms::Form& f) {
            auto* len = f.get<forms::TextBox>(QStringLiteral("KodLen"));
            EXPECT_TRUE(len && len->enabled());
            if (first && !shot) {
                shot = true;
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_kodpas")).isEmpty());
            }
            (void)c;
        });
        ib7seam::enable();
        ib7seam::setDefault(-1);
        ib7seam::answer(IB7_OK);
        if (&c == &cases[0])
            clickMenu("=KODPAS");
        else
            tw_Command(QStringLiteral("=KODPAS"), 0);
        QString sels;
        for (std::int32_t r = 1; r <= 4; ++r) {
            EXPECT_EQ(text(r, F_KODPAS), QString::fromLatin1(c.after[r - 1])) << r;
            if (r < 4) sels += text(r, F_SEL).isEmpty() ? QStringLiteral(".") : text(r, F_SEL);
        }
        EXPECT_EQ(sels, QString::fromLatin1(c.sels));
        const auto& boxes = ib7seam::boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().title,
                  QStringLiteral("Generowanie kodów kreskowych zakończone pomyślnie...\r\n"
                                 "Przypisanych zostało %1 nowych kodów.")
                      .arg(c.count));
        fr7seam::disable();
    }
}

// The generator in the orders that its own writes change: by bar codes with only goods
// without codes nothing can qualify; by bar codes with every goods item the coded goods
// get new codes, each once; by selection letters with a letter every shown goods item gets
// one code, counted once; the letter box only with right 57.
TEST_F(TwTools, BarCodesInTheOrdersTheyChange)
{
    std::unique_ptr<FormDriver> d;
    ASSERT_NO_FATAL_FAILURE(goodsShown(5, d, 1));
    const auto order = [](const char* tag) {
        QString t = QString::fromLatin1(tag);
        z4setRange(hTowHurt, 0, t, QString(), QString());
        z4top(hTowHurt);
        tw_RefreshGrid();
    };
    const auto run = [](const QStringList& steps) {
        fr7seam::enable();
        for (const QString& s : steps) fr7seam::step(s);
        ib7seam::enable();
        ib7seam::setDefault(-1);
        ib7seam::answer(IB7_OK);
        tw_Command(QStringLiteral("=KODPAS"), 0);
        fr7seam::disable();
        return ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title;
    };
    for (std::int32_t r = 1; r <= 5; ++r)
        goodsFields(r, {{"KODPAS", r <= 3 ? QStringLiteral("00000%1").arg(r + 4) : QString()}});
    order("ThKODPAS");
    EXPECT_EQ(
        run({QStringLiteral("KodPasForm command =OK")}),
        QStringLiteral("Nie przypisano żadnego kodu kreskowego, żaden towar nie spełniał założonych w generatorze "
                       "warunków."));
    order("ThKODPAS");
    EXPECT_EQ(run({QStringLiteral("KodPasForm key KodLen KEY_END"), QStringLiteral("KodPasForm key KodLen KEY_BACK"),
                   QStringLiteral("KodPasForm type KodLen 100"), QStringLiteral("KodPasForm click CheckOpt(0)"),
                   QStringLiteral("KodPasForm command =OK")}),
              QStringLiteral("Generowanie kodów kreskowych zakończone pomyślnie...\r\nPrzypisanych zostało 3 nowych "
                             "kodów."));
    QStringList codes;
    for (std::int32_t r = 1; r <= 5; ++r) codes << text(r, F_KODPAS);
    EXPECT_EQ(codes, QStringList({"000100", "000101", "000102", "", ""}));
    // By letters, a letter written moves the goods: each shown one gets one code.
    for (std::int32_t r = 1; r <= 5; ++r)
        goodsFields(r,
                    {{"KODPAS", QString()}, {"SEL", r == 5 ? QString() : QStringLiteral("%1").arg(QChar(u'A' + r))}});
    order("ThSEL");
    EXPECT_EQ(run({QStringLiteral("KodPasForm click CheckOpt(0)"), QStringLiteral("KodPasForm type KodSel A"),
                   QStringLiteral("KodPasForm command =OK")}),
              QStringLiteral("Generowanie kodów kreskowych zakończone pomyślnie...\r\nPrzypisanych zostało 4 nowych "
                             "kodów."));
    codes.clear();
    QString sels;
    for (std::int32_t r = 1; r <= 5; ++r) {
        codes << text(r, F_KODPAS);
        sels += text(r, F_SEL).isEmpty() ? QStringLiteral(".") : text(r, F_SEL);
    }
    QStringList given = codes.mid(0, 4);
    given.sort();
    EXPECT_EQ(given, QStringList({"000001", "000002", "000003", "000004"}));
    EXPECT_EQ(codes[4], QString());
    EXPECT_EQ(sels, QStringLiteral("AAAA."));
    // Without right 57 the letter box is not shown.
    order("ThNAZWA");
    lack({57});
    fr7seam::enable();
    fr7seam::step(QStringLiteral("KodPasForm command =CANCEL"));
    fr7seam::onShown([](forms::Form& f) {
        auto* sel = f.get<forms::TextBox>(QStringLiteral("KodSel"));
        ASSERT_NE(sel, nullptr);
        EXPECT_FALSE(sel->visible());
    });
    ib7seam::enable();
    tw_Command(QStringLiteral("=KODPAS"), 0);
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// --- Kits -------------------------------------------------------------------------------------

class TwKits : public TwTools {
protected:
    void SetUp() override
    {
        TwTools::SetUp();
        ASSERT_NO_FATAL_FAILURE(goodsShown(6, driver, 1));
    }
    std::unique_ptr<FormDriver> driver;
    static std::int32_t addPart(std::int32_t component, std::int32_t kit, double qty)
    {
        Kpl_ItemAdd(fl4.branchId, component, kit, Money::fromDouble(qty).value_or(Money()));
        return z4recNo(hTowKpl);
    }
    // The tree's rows: the path's glyphs as the picture's width tells, the name and the
    // quantity, for every row with a name.
    static QStringList treeRows(forms::Form& f)
    {
        auto* g = f.get<forms::Grid>(QStringLiteral("TowGrid"));
        QStringList rows;
        for (int r = 1; g && r < g->rows(); ++r)
            if (!g->cellText(r, 1).isEmpty())
                rows << g->cellText(r, 1) + QLatin1Char('|') + g->cellText(r, 2).trimmed();
        return rows;
    }
    static QStringList kitRows(forms::Form& f)
    {
        auto* g = f.get<forms::Grid>(QStringLiteral("KplGrid"));
        QStringList rows;
        for (int r = 1; g && r < g->rows(); ++r)
            if (!g->cellText(r, 0).isEmpty()) rows << g->cellText(r, 0) + QLatin1Char('|') + g->cellText(r, 1);
        return rows;
    }
    // "=KOMPLET" on the grid's row of the goods record, the look run while the window is
    // shown, the steps closing it.
    void openKit(int row, const std::function<void(forms::Form&)>& look, const QStringList& steps)
    {
        ASSERT_NO_FATAL_FAILURE(clickRow(*driver, row));
        fr7seam::enable();
        for (const QString& s : steps) fr7seam::step(s);
        fr7seam::onShown(look);
        tw_Command(QStringLiteral("=KOMPLET"), 0);
        EXPECT_EQ(fr7seam::shown().size(), 1u);
        fr7seam::disable();
    }
};

// The tree of a kit with a nested kit (indented, its vertical line continuing while
// siblings follow), the kits that contain a component, and a kit that contains itself
// through another shown finitely.
TEST_F(TwKits, TheTreeOfNestedKitsAndTheKitsAbove)
{
    // Goods 1 is a kit of 2 and 3; 3 is a kit of 4 and 5; 5 is in kit 6 as well.
    addPart(2, 1, 2);
    addPart(3, 1, 1);
    addPart(4, 3, 3);
    addPart(5, 3, 4);
    addPart(5, 6, 1);
    tw_RefreshGrid();
    const int first = twWindow()->DTable1->fixedRows();
    QStringList tree, kits;
    QList<int> widths;
    openKit(first,
            [&](forms::Form& f) {
                tree = treeRows(f);
                kits = kitRows(f);
                auto* g = f.get<forms::Grid>(QStringLiteral("TowGrid"));
                g->setRow(1);
                g->setCol(1);
                for (int r = 1; r <= 4; ++r) {
                    g->setRow(r);
                    widths << g->picture().width();
                }
                g->setRow(1);
                forms::testing::settle();
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_kplform")).isEmpty());
            },
            {QStringLiteral("KplForm command =OK")});
    EXPECT_EQ(tree, QStringList({"Towar 02|2", "Towar 03|1", "Towar 04|3", "Towar 05|4"}));
    EXPECT_EQ(widths, QList<int>({26, 26, 39, 39}));
    EXPECT_TRUE(kits.isEmpty());
    // The paths themselves: 4 and 5 at the first level, 3 and 6 continuing below.
    EXPECT_EQ(tw_TreePicture(QStringLiteral("034"), 16).width(), 39);
    // Goods 5 shows no tree and both kits that contain it.
    openKit(first + 4,
            [&](forms::Form& f) {
                tree = treeRows(f);
                kits = kitRows(f);
            },
            {QStringLiteral("KplForm command =OK")});
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(kits, QStringList({"N03|Towar 03", "N06|Towar 06"}));
    // 3 in 1 and 1 in 3 (only the direct test refuses a kit in itself): a finite tree, the
    // kit shown again as a component and not expanded.
    addPart(1, 3, 1);
    openKit(first,
            [&](forms::Form& f) {
                tree = treeRows(f);
                EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_kplform_cycle")).isEmpty());
            },
            {QStringLiteral("KplForm command =OK")});
    EXPECT_EQ(tree, QStringList({"Towar 02|2", "Towar 03|1", "Towar 04|3", "Towar 05|4", "Towar 01|1"}));
}

// The buttons: adding by number (twice gives two rows), the kit itself and an unknown
// number refused with their boxes, a quantity of 0 refused, a new quantity kept, removing;
// OK on a kit adds bit 8 to its flags (a digit of 10 and above is a letter), the last
// component removed clears the kit mark and OK adds nothing.
TEST_F(TwKits, ComponentsAddedChangedAndRemoved)
{
    const int first = twWindow()->DTable1->fixedRows();
    goodsFields(1, {{"FLAGS", QStringLiteral("4")}}); // already a component elsewhere
    QStringList tree;
    ib7seam::enable();
    ib7seam::setDefault(-1);
    ib7seam::answer(IB7_OK, QStringLiteral("N02"));
    ib7seam::answer(IB7_OK, QStringLiteral("n02"));
    ib7seam::answer(IB7_OK, QStringLiteral("N01"));
    ib7seam::answer(IB7_OK);
    ib7seam::answer(IB7_OK, QStringLiteral("X99"));
    ib7seam::answer(IB7_OK);
    ib7seam::answer(IB7_OK, QStringLiteral("0"));
    ib7seam::answer(IB7_OK, QStringLiteral("2,5"));
    openKit(first, [&](forms::Form& f) { tree = treeRows(f); },
            {QStringLiteral("KplForm click msgFBut(1)"), QStringLiteral("KplForm click msgFBut(1)"),
             QStringLiteral("KplForm click msgFBut(1)"), QStringLiteral("KplForm click msgFBut(1)"),
             QStringLiteral("KplForm click msgFBut(3)"), QStringLiteral("KplForm click msgFBut(3)"),
             QStringLiteral("KplForm command =OK")});
    const auto& boxes = ib7seam::boxes();
    QStringList titles;
    for (const auto& b : boxes)
        if (b.kind == QLatin1String("modal")) titles << b.title;
    ASSERT_EQ(titles.size(), 8);
    EXPECT_EQ(titles[3], QStringLiteral("Towar - komplet nie może być dodany sam do siebie jako składnik..."));
    EXPECT_EQ(titles[5], QStringLiteral("Towar o numerze 'X99' nie istnieje, lub nie jest w tej chwili dostępny..."));
    EXPECT_EQ(titles[6], QStringLiteral("Podaj ilość jednostek towaru \r'Towar 02' wchodzących w skład kompletu."));
    // Two rows of the same component, the first with its new quantity.
    std::vector<std::int32_t> recs;
    QList<double> qty;
    for (std::int16_t rc = z4top(hTowKpl); rc == 0 && z4eof(hTowKpl) == 0; rc = z4skip(hTowKpl, 1))
        if (z4readLong(hTowKpl, 3) == 1) {
            recs.push_back(z4recNo(hTowKpl));
            qty << z4readDouble(hTowKpl, 4);
        }
    EXPECT_EQ(qty, QList<double>({2.5, 1.0}));
    // The kit's mark (2) with the component mark (4) and OK's 8: 14 is "E".
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("E"));
    // Both rows removed: the kit mark goes and OK adds no 8.
    goodsFields(1, {{"FLAGS", QStringLiteral("4")}});
    ib7seam::enable();
    ib7seam::setDefault(-1);
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    openKit(first, [&](forms::Form& f) { tree = treeRows(f); },
            {QStringLiteral("KplForm click msgFBut(2)"), QStringLiteral("KplForm click msgFBut(2)"),
             QStringLiteral("KplForm command =OK")});
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Czy potwierdzasz usunięcie z kompletu towaru 'Towar 02' ?"));
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("4"));
    for (std::int32_t rec : recs) {
        z4go(hTowKpl, rec);
        EXPECT_EQ(z4readLong(hTowKpl, 3), 0);
    }
}

// While the kit window or the blocks window is open the goods record is held against the
// other workstation, and let go when it closes.
TEST_F(TwKits, TheGoodsRecordHeldWhileTheWindowsAreOpen)
{
    tradetest::seedWarehouses();
    mag4Reload(true);
    testsupport::PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    const int first = twWindow()->DTable1->fixedRows();
    // Also after a component was added, which writes the kit's goods card.
    QString during, afterAdd;
    ib7seam::enable();
    ib7seam::setDefault(-1);
    ib7seam::answer(IB7_OK, QStringLiteral("N01"));
    ib7seam::answer(IB7_CANCEL);
    ib7seam::onShown([&](InfoBoxFrm& box) {
        if (!box.iTitle1->caption().startsWith(QStringLiteral("Podaj ilość"))) return;
        afterAdd = peer.ask(QStringLiteral("lock TOW_HURT 2"));
        peer.ask(QStringLiteral("unlock")); // a lock had is let go again: the test goes on
    });
    openKit(first + 1, [&](forms::Form&) { during = peer.ask(QStringLiteral("lock TOW_HURT 2")); },
            {QStringLiteral("KplForm click msgFBut(1)"), QStringLiteral("KplForm click msgFBut(3)"),
             QStringLiteral("KplForm command =OK")});
    ib7seam::onShown({});
    EXPECT_NE(during, QStringLiteral("locked 0"));
    EXPECT_FALSE(afterAdd.isEmpty());
    EXPECT_NE(afterAdd, QStringLiteral("locked 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock TOW_HURT 2")), QStringLiteral("locked 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    // The blocks window by Ctrl+B on the row.
    ASSERT_NO_FATAL_FAILURE(clickRow(*driver, first + 1));
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowBlok2 command =CANCEL"));
    fr7seam::onShown([&](forms::Form&) { during = peer.ask(QStringLiteral("lock TOW_HURT 2")); });
    driver->key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    EXPECT_EQ(fr7seam::shown().size(), 1u);
    fr7seam::disable();
    EXPECT_NE(during, QStringLiteral("locked 0"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock TOW_HURT 2")), QStringLiteral("locked 0"));
    // Held by the other: neither window opens.
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    fr7seam::enable();
    tw_Command(QStringLiteral("=KOMPLET"), 0);
    tw_Command(QStringLiteral("=LOCK"), 0);
    EXPECT_TRUE(fr7seam::shown().empty());
    EXPECT_EQ(ib7seam::boxes().size(), 2u);
    fr7seam::disable();
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
    EXPECT_EQ(peer.finish(), 0);
}

// --- Blocks ------------------------------------------------------------------------------------

class TwBlocks : public TwTools {
protected:
    void SetUp() override
    {
        TwTools::SetUp();
        tradetest::seedWarehouses();
        mag4Reload(true);
        ASSERT_NO_FATAL_FAILURE(goodsShown(2, driver, 1));
    }
    std::unique_ptr<FormDriver> driver;
    // The block letter of goods 1 in every warehouse of the list ("-" without a stock record).
    static QString letters()
    {
        QString out;
        mag4SetOrder(true);
        int cursor = 1;
        std::int32_t idm = 0, number = 0;
        for (QString name = mag4Next(cursor, idm, number); !name.isEmpty(); name = mag4Next(cursor, idm, number)) {
            if (tm4Seek(fl4.branchId, idm, 1) != 0) {
                out += QLatin1Char('-');
                continue;
            }
            s4RereadRecord(hTowMag);
            const QString b = z4readChars(hTowMag, 8).left(1);
            out += b.trimmed().isEmpty() ? QStringLiteral(" ") : b;
        }
        return out;
    }
    static int marks(forms::Form& f, int row)
    {
        auto* g = f.get<forms::Grid>(QStringLiteral("LockGrid"));
        int bits = 0;
        for (int k = 0; k < 4; ++k)
            if (g->cellText(row, 4 + k) == QLatin1String("1")) bits |= 1 << k;
        return bits; // S 1, Z 2, MR 4, MP 8 by column
    }
};

// Space and Enter on the grid, clicks and the fill keys set and clear the marks; OK stores
// a letter per warehouse ("J" for S and MP, "_" where all marks were cleared, nothing
// made where none was set), the summary bit and the status icon; Cancel changes nothing.
TEST_F(TwBlocks, MarksByKeysClicksAndFillKeys)
{
    const int first = twWindow()->DTable1->fixedRows();
    const int warehouses = letters().size();
    ASSERT_EQ(warehouses, 3);
    ASSERT_EQ(letters(), QStringLiteral("---"));
    ASSERT_NO_FATAL_FAILURE(clickRow(*driver, first));
    // Row 0: S by Space, Z and MR passed by Enter... S and MP: Space on S, then Enter moves
    // from S to Z (toggled) and back; a click on MP.
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        FormDriver d(f);
        auto* g = f.get<forms::Grid>(QStringLiteral("LockGrid"));
        ASSERT_EQ(g->row(), 0);
        ASSERT_EQ(g->col(), 3);
        EXPECT_EQ(marks(f, 0), 0);
        clickCell(f, "LockGrid", 0, 4); // S set
        EXPECT_EQ(marks(f, 0), 1);
        clickCell(f, "LockGrid", 0, 7); // MP set
        EXPECT_EQ(marks(f, 0), 9);
        // Enter from column 7 of the last row toggles it and stays.
        const int last = g->rows() - 1;
        g->setRow(last);
        g->setCol(7);
        d.key(QStringLiteral("LockGrid"), -1, Qt::Key_Return);
        EXPECT_EQ(marks(f, last), 8);
        EXPECT_EQ(g->row(), last);
        EXPECT_EQ(g->col(), 7);
        // Enter on column 7 of row 1 goes to column 4 of row 2 ... of the last row: stays.
        g->setRow(1);
        g->setCol(6);
        d.key(QStringLiteral("LockGrid"), -1, Qt::Key_Return); // MR of row 1 set, on to MP
        d.key(QStringLiteral("LockGrid"), -1, Qt::Key_Space); // MP of row 1 set, stays
        EXPECT_EQ(marks(f, 1), 12);
        EXPECT_EQ(g->col(), 7);
        d.key(QStringLiteral("LockGrid"), -1, Qt::Key_Return); // MP cleared, on to row 2 S
        EXPECT_EQ(marks(f, 1), 4);
        EXPECT_EQ(g->row(), 2);
        EXPECT_EQ(g->col(), 4);
        d.key(QStringLiteral("LockGrid"), -1, Qt::Key_Space); // S of the last row set
        EXPECT_EQ(marks(f, last), 9);
        // Row 1's MR cleared by a click: nothing set there.
        clickCell(f, "LockGrid", 1, 6);
        EXPECT_EQ(marks(f, 1), 0);
        forms::testing::settle();
        EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("towary_towblok2")).isEmpty());
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =OK"));
    driver->key(QStringLiteral("DTable"), 1, Qt::Key_B, Qt::ControlModifier);
    forms::testing::settle();
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    fr7seam::disable();
    EXPECT_EQ(letters(), QStringLiteral("J-J"));
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("1"));
    z4go(hTowHurt, 1);
    EXPECT_EQ(tw_IconOf(), 10);
    // Cancel after every change: nothing changes.
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        EXPECT_EQ(marks(f, 0), 9);
        FormDriver(f).click(QStringLiteral("FillKey"), 0); // row 0 has S: every mark cleared
        EXPECT_EQ(marks(f, 0), 0);
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =CANCEL"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    EXPECT_EQ(letters(), QStringLiteral("J-J"));
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("1"));
    // The fill keys: all marks cleared from a set S, then "Z" set in every row: every
    // warehouse gets "A"; then all cleared: "_" where a record is, none made elsewhere,
    // and the summary bit cleared.
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        FormDriver d(f);
        d.click(QStringLiteral("FillKey"), 0);
        d.click(QStringLiteral("FillKey"), 2);
        for (int r = 0; r < 3; ++r) EXPECT_EQ(marks(f, r), 2) << r;
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =OK"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    EXPECT_EQ(letters(), QStringLiteral("AAA"));
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        FormDriver d(f);
        d.click(QStringLiteral("FillKey"), 0); // S of row 0 is clear: every mark set
        for (int r = 0; r < 3; ++r) EXPECT_EQ(marks(f, r), 15) << r;
        d.click(QStringLiteral("FillKey"), 0); // and cleared again
        EXPECT_EQ(marks(f, 0), 0);
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =OK"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    EXPECT_EQ(letters(), QStringLiteral("___"));
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("0"));
    // Goods 2 confirmed without a mark: no stock record is made.
    ASSERT_NO_FATAL_FAILURE(clickRow(*driver, first + 1));
    fr7seam::enable();
    fr7seam::step(QStringLiteral("TowBlok2 command =OK"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    int records = 0;
    for (std::int16_t rc = z4top(hTowMag); rc == 0 && z4eof(hTowMag) == 0; rc = z4skip(hTowMag, 1))
        records += z4readLong(hTowMag, 3) == 2;
    EXPECT_EQ(records, 0);
}

// A warehouse renumbered at another workstation while the window is open: its row gets the
// box and is skipped, the other rows are stored.
TEST_F(TwBlocks, ARowWhoseWarehouseIsGoneIsSkippedAfterItsBox)
{
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        clickCell(f, "LockGrid", 0, 4); // S in warehouse 1
        clickCell(f, "LockGrid", 2, 4); // S in the stocktaking warehouse, number 4
        ASSERT_EQ(
            z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, tradetest::ids::magStocktaking)), 0);
        std::int32_t rec = z4recNo(hMagazyny);
        ASSERT_EQ(z4lockWait(hMagazyny, rec, 0), 0);
        tradetest::put(hMagazyny, "INDEKS", 99);
        z4flush(hMagazyny);
        mag4Load(); // the list as its next look at the change counter reads it
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =OK"));
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    QStringList titles;
    for (const auto& b : ib7seam::boxes()) titles << b.title;
    EXPECT_EQ(titles, QStringList({"Zapis danych o blokowaniu: problem ze znalezieniem magazynu..."}));
    EXPECT_EQ(tm4Blok(fl4.branchId, 1, 1), QStringLiteral("B"));
    EXPECT_NE(tm4Seek(fl4.branchId, tradetest::ids::magStocktaking, 1), 0);
    EXPECT_EQ(text(1, F_FLAGS).left(1), QStringLiteral("1"));
}

// The window's place is kept within the run and its height never below 3000 twips.
TEST_F(TwBlocks, ThePlaceKeptWithinTheRun)
{
    QRect seen;
    fr7seam::enable();
    fr7seam::onShown([](forms::Form& f) {
        f.move(300, 450, f.width(), 1500);
        forms::testing::settle();
    });
    fr7seam::step(QStringLiteral("TowBlok2 command =CANCEL"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::enable();
    fr7seam::onShown([&seen](forms::Form& f) { seen = QRect(f.left(), f.top(), f.width(), f.height()); });
    fr7seam::step(QStringLiteral("TowBlok2 command =CANCEL"));
    tw_Command(QStringLiteral("=LOCK"), 0);
    fr7seam::disable();
    EXPECT_EQ(seen.left(), 300);
    EXPECT_EQ(seen.top(), 450);
    EXPECT_EQ(seen.height(), 3000);
}

} // namespace
