// Line entry cell by cell: the answers of tow__FieldChange per field and case (goods by bar
// code, number and name, repeated goods, blocks, services, kits, quantity limits, prices,
// discounts, expiry dates, the receipt of a returned line), the price column's flag word,
// a refused entry that leaves the row as it was, and the cell texts of tow__CellText.

#include "trade/AP_PZCENA.h"
#include "trade/AP_TOWED.h"
#include "trade/T3_TM.h"

#include "lines_fixture.h"
#include "data/tests/typed_texts.h"

#include "ui/T_ACCESS.h"

using namespace tradetest;

namespace {

constexpr std::int32_t goodsEmpty = 6; // a goods item without stock, bar code 777
constexpr std::int32_t goodsFree = 7; // a goods item of price 0

class LineEntryTest : public LinesFixture {
protected:
    std::int32_t row = 1; // the grid's current row
    std::vector<std::pair<std::int32_t, int>> moves; // where the cursor was sent
    int newGoodsCalls = 0;

    void SetUp() override
    {
        LinesFixture::SetUp();
        tow__edResetForTests();
        TowEdHooks h;
        h.currentRow = [this] { return row; };
        h.gotoCell = [this](std::int32_t r, int f) { moves.emplace_back(r, f); };
        h.newGoods = [this](const QString& text, bool byName) {
            ++newGoodsCalls;
            return append(hTowHurt,
                          {{"IDLAN", fl4.branchId},
                           {"IDT", 8},
                           {byName ? "NAZWA" : "NRT", text},
                           {"JEDNOSTKA", 1},
                           {"GRUPA", 2},
                           {"VAT", 2},
                           {"CENA", 2.0},
                           {"FLAGS", QStringLiteral("0")}});
        };
        tow__setEdHooks(h);
        setBarCode(ids::goodsA, "000123");
        setBarCode(ids::goodsB, "000456");
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", goodsEmpty},
                {"NRT", QStringLiteral("C-700")},
                {"NAZWA", QStringLiteral("Wkręt wyprzedany")},
                {"JEDNOSTKA", 1},
                {"GRUPA", 2},
                {"VAT", 2},
                {"CENA", 3.0},
                {"KODPAS", QStringLiteral("000777")},
                {"FLAGS", QStringLiteral("0")}});
        append(hTowMag,
               {{"IDLAN", fl4.branchId},
                {"IDM", ids::magMain},
                {"IDT", goodsEmpty},
                {"ILOSC", 0.0},
                {"DYSP", 0.0},
                {"BLOK", QStringLiteral("_")},
                {"FLAGS", QStringLiteral("0")}});
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", goodsFree},
                {"NRT", QStringLiteral("G-000")},
                {"NAZWA", QStringLiteral("Gratis")},
                {"JEDNOSTKA", 1},
                {"GRUPA", 2},
                {"VAT", 2},
                {"FLAGS", QStringLiteral("0")}});
        ib7seam::setDefault(IB7_OK);
    }

    void setBarCode(std::int32_t goods, const char* code)
    {
        std::int32_t rec = cardRec(goods);
        ASSERT_GT(rec, 0);
        ASSERT_EQ(z4lock(hTowHurt, rec), 0);
        z4writeStr(QString::fromLatin1(code), hTowHurt, 21);
        z4flush(hTowHurt);
        z4unlock(hTowHurt);
    }

    void newDok(const char* kind)
    {
        ASSERT_EQ(dok__New(QString::fromLatin1(kind), 0), 0);
        OpenDok.DATA = QStringLiteral("20240314");
        row = 1;
        moves.clear();
        ib7seam::clearBoxes();
    }

    // Types into a cell of the current row: the answer.
    QString type(int field, const char* text)
    {
        evntS[1] = QStringLiteral("?");
        return tow__FieldChange(field, QString::fromUtf8(text));
    }

    QString boxTitles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        ib7seam::clearBoxes();
        return t.join(QStringLiteral(" | "));
    }
};

TEST_F(LineEntryTest, GoodsByEachWay)
{
    struct Case {
        int field;
        const char* text;
        std::int32_t chosen; // a goods id chosen in the lookup list
        std::int32_t goods;
        const char* qty;
        int nextField;
        const char* shown;
    };
    const Case cases[] = {
        {32, "123", 0, ids::goodsA, "1", 35, "A-100"}, // bar code padded to 000123
        {32, "000456", 0, ids::goodsB, "1", 35, "B-200"}, // bar code as stored
        {32, "b-200", 0, ids::goodsB, "0", 33, "B-200"}, // number
        {32, "K-3", 0, ids::goodsKit, "0", 33, "K-300"}, // number prefix (a kit as one line)
        {33, "nakr", 0, ids::goodsB, "0", 33, "Nakrętka M6"}, // name
        {33, "A-100", 0, ids::goodsA, "0", 33, "Śruba M6"}, // a number in the name column
        {32, "cokolwiek", ids::goodsB, ids::goodsB, "0", 33, "B-200"}, // chosen in the list
    };
    for (const Case& c : cases) {
        newDok("V");
        OpenDok.prof.expandKits = 0;
        if (c.goods == ids::goodsKit) OpenDok.prof.expandKits = 1, ib7seam::answer(IB7_CANCEL);
        towChosen.goodsRec = c.chosen ? cardRec(c.chosen) : 0;
        EXPECT_EQ(type(c.field, c.text), QStringLiteral("2")) << c.text;
        EXPECT_EQ(towChosen.goodsRec, 0);
        ASSERT_EQ(dokLines.count, 1) << c.text;
        EXPECT_EQ(dokLines[1].IDT, c.goods) << c.text;
        EXPECT_EQ(dokLines[1].qty, m(c.qty)) << c.text;
        EXPECT_EQ(dokLines[1].POZ, 1);
        EXPECT_EQ(evntS[1], QString::fromUtf8(c.shown)) << c.text;
        ASSERT_EQ(moves.size(), 1u) << c.text;
        EXPECT_EQ(moves[0], std::make_pair(1, c.nextField)) << c.text;
    }
}

TEST_F(LineEntryTest, RefusedGoods)
{
    struct Case {
        const char* kind;
        int field;
        const char* text;
        bool askNew;
        ib7Answer answer; // of the add-new question
        const char* result;
        QString box;
        std::int32_t lines;
    };
    const Case cases[] = {
        {"V", 32, "XYZ", false, 0, "5", trtext::noGoodsNumber.arg("XYZ"), 0},
        {"V", 33, "Żaden", false, 0, "5", trtext::noGoodsName.arg("Żaden"), 0},
        {"V", 32, "XYZ", true, IB7_NO, "5", trtext::askNewGoodsNumber.arg("XYZ"), 0},
        {"V", 32, "XYZ", true, IB7_YES, "2", trtext::askNewGoodsNumber.arg("XYZ"), 1},
        {"V", 33, "Nowy", true, IB7_YES, "2", trtext::askNewGoodsName.arg("Nowy"), 1},
        {"V", 32, "Z-500", false, 0, "5", trtext::goodsBlockedEntry.arg("Farba wycofana"), 0},
        {"W", 32, "U-001", false, 0, "5", trtext::serviceOnStockDocument.arg("Montaż"), 0},
        {"O", 32, "A-100", false, 0, "5", trtext::noTargetWarehouse, 0},
        {"V", 32, "", false, 0, "5", QString(), 0},
    };
    for (const Case& c : cases) {
        newDok(c.kind);
        OpenDok.prof.askNewGoods = c.askNew ? 1 : 0;
        if (c.answer) ib7seam::answer(c.answer);
        EXPECT_EQ(type(c.field, c.text), QString::fromLatin1(c.result)) << c.kind << c.text;
        EXPECT_EQ(boxTitles(), c.box) << c.kind << c.text;
        EXPECT_EQ(dokLines.count, c.lines) << c.kind << c.text;
    }
    EXPECT_EQ(newGoodsCalls, 2);
    // On a transfer out the target warehouse's block refuses as well.
    newDok("O");
    OpenDok.idm2 = ids::magShop;
    ASSERT_EQ(tm4SetBlok(QString(), ids::magShop, ids::goodsA, QStringLiteral("H")), 0); // bits 8: transfers in
    EXPECT_EQ(type(32, "A-100"), QStringLiteral("5"));
    EXPECT_EQ(boxTitles(), trtext::goodsBlockedTarget.arg("Śruba M6"));
    EXPECT_EQ(type(32, "B-200"), QStringLiteral("2"));
}

TEST_F(LineEntryTest, TheSameGoodsAgain)
{
    newDok("V");
    ASSERT_EQ(type(32, "123"), QStringLiteral("2"));
    // The same goods on the same row changes nothing.
    EXPECT_EQ(type(32, "A-100"), QStringLiteral("5"));
    EXPECT_EQ(dokLines[1].qty, m("1"));
    // A bar code on the next row adds 1 to the line that holds the goods.
    row = 2;
    moves.clear();
    EXPECT_EQ(type(32, "123"), QStringLiteral("5"));
    EXPECT_EQ(dokLines.count, 1);
    EXPECT_EQ(dokLines[1].qty, m("2"));
    EXPECT_TRUE(moves.empty());
    // A typed number sends the cursor to that line's quantity and keeps the old text.
    EXPECT_EQ(type(32, "A-100"), QStringLiteral("134"));
    EXPECT_EQ(evntS[1], QString());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(1, 35));
    EXPECT_EQ(dokLines[1].qty, m("2"));
    // A kind that allows the goods twice takes a second line.
    OpenDok.prof.allowRepeat = 1;
    EXPECT_EQ(type(32, "A-100"), QStringLiteral("2"));
    EXPECT_EQ(dokLines.count, 2);
    // A deleted line holds its goods no more: the bar code scanned again makes a line.
    newDok("V");
    row = 1;
    ASSERT_EQ(type(32, "123"), QStringLiteral("2"));
    dokLines[1].deleted = 1;
    row = 2;
    EXPECT_EQ(type(32, "123"), QStringLiteral("2"));
    ASSERT_EQ(dokLines.count, 2);
    EXPECT_EQ(dokLines[1].qty, m("1"));
    EXPECT_EQ(dokLines[2].IDT, ids::goodsA);
    EXPECT_EQ(dokLines[2].qty, m("1"));
}

TEST_F(LineEntryTest, ExhaustedStock)
{
    newDok("W");
    ASSERT_EQ(OpenDok.modMag.left(1), QStringLiteral("-"));
    const QString shortText = trtext::stockShortAvailable.arg(QStringLiteral("Wkręt wyprzedany")).arg(1);
    // The first scan makes a line of 0 after the stock message.
    EXPECT_EQ(type(32, "777"), QStringLiteral("2"));
    EXPECT_EQ(boxTitles(), shortText);
    EXPECT_EQ(dokLines[1].qty, m("0"));
    // Scanning again tells the stock, keeps the quantity and sends the cursor there.
    row = 2;
    moves.clear();
    EXPECT_EQ(type(32, "777"), QStringLiteral("134"));
    EXPECT_EQ(boxTitles(), shortText);
    EXPECT_EQ(dokLines[1].qty, m("0"));
    EXPECT_EQ(dokLines.count, 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(1, 35));
}

TEST_F(LineEntryTest, Kits)
{
    // A kind without kit expansion refuses a kit.
    newDok("W");
    OpenDok.prof.expandKits = 0;
    EXPECT_EQ(type(32, "K-300"), QStringLiteral("5"));
    EXPECT_EQ(boxTitles(), trtext::kitNotAllowed);
    EXPECT_EQ(dokLines.count, 0);

    // 50 kits need 100 A (100 in stock) and 150 B (60): the shortage is asked about.
    struct Case {
        ib7Answer answer;
        const char* result;
        std::int32_t lines;
    };
    for (const Case& c : {Case{IB7_NO, "5", 0}, Case{IB7_YES, "2", 2}}) {
        newDok("W");
        OpenDok.prof.expandKits = 1;
        ib7seam::answer(IB7_OK, QStringLiteral("50"));
        ib7seam::answer(c.answer);
        EXPECT_EQ(type(32, "K-300"), QString::fromLatin1(c.result));
        ASSERT_GE(ib7seam::boxes().size(), 2u);
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::kitCountTitle);
        EXPECT_EQ(ib7seam::boxes()[0].description, trtext::kitCountDescription);
        EXPECT_EQ(ib7seam::boxes()[1].title, trtext::kitComponentsShort);
        EXPECT_EQ(ib7seam::boxes()[1].flags, 36);
        ASSERT_EQ(dokLines.count, c.lines);
        if (c.lines == 0) continue;
        EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
        EXPECT_EQ(dokLines[1].qty, m("100"));
        EXPECT_EQ(dokLines[2].IDT, ids::goodsB);
        EXPECT_EQ(dokLines[2].qty, m("60")); // lowered to the stock
        EXPECT_EQ(moves.back(), std::make_pair(2, 35));
    }
    // A kit of kits expands down to its components; no positive number gives one line.
    newDok("W");
    const std::int32_t outer = 9;
    append(hTowHurt,
           {{"IDLAN", fl4.branchId},
            {"IDT", outer},
            {"NRT", QStringLiteral("KK-1")},
            {"NAZWA", QStringLiteral("Zestaw podwójny")},
            {"JEDNOSTKA", 1},
            {"GRUPA", 2},
            {"FLAGS", QStringLiteral("2")}});
    ASSERT_EQ(Kpl_ItemAdd(QString(), ids::goodsKit, outer, m("2")), 0);
    ASSERT_EQ(Kpl_ItemAdd(QString(), ids::goodsB, outer, m("1")), 0);
    ASSERT_EQ(tow__AddKitItems(0, outer, m("1")), 3);
    EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
    EXPECT_EQ(dokLines[1].qty, m("4"));
    EXPECT_EQ(dokLines[2].IDT, ids::goodsB);
    EXPECT_EQ(dokLines[2].qty, m("6"));
    EXPECT_EQ(dokLines[3].IDT, ids::goodsB);
    EXPECT_EQ(dokLines[3].qty, m("1"));
    newDok("W");
    OpenDok.prof.expandKits = 1;
    ib7seam::answer(IB7_CANCEL);
    EXPECT_EQ(type(32, "K-300"), QStringLiteral("2"));
    ASSERT_EQ(dokLines.count, 1);
    EXPECT_EQ(dokLines[1].IDT, ids::goodsKit);

    // A kit that contains itself, through another kit or directly, is refused before its
    // count is asked, and no line is made.
    ASSERT_EQ(Kpl_ItemAdd(QString(), outer, ids::goodsKit, m("1")), 0); // 4 -> 9 -> 4
    for (const char* number : {"KK-1", "K-300"}) {
        SCOPED_TRACE(number);
        newDok("W");
        OpenDok.prof.expandKits = 1;
        EXPECT_EQ(type(32, number), QStringLiteral("5"));
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(trtext::kitContainsItself.section(QLatin1Char('\''), 0, 0)))
            << ib7seam::boxes()[0].title.toStdString();
        EXPECT_EQ(ib7seam::boxes()[0].title.contains(QStringLiteral("Zestaw podwójny")),
                  QString::fromLatin1(number) == QLatin1String("KK-1"));
        EXPECT_EQ(dokLines.count, 0);
    }
    EXPECT_TRUE(kpl_ContainsItself(QString(), outer));
    EXPECT_FALSE(kpl_ContainsItself(QString(), ids::goodsA));
}

TEST_F(LineEntryTest, QuantityPriceAndDiscount)
{
    newDok("V");
    OpenDok.prof.discountMode = 1;
    // A row without goods takes no entry.
    EXPECT_EQ(type(35, "3"), QStringLiteral("2"));
    EXPECT_EQ(evntS[1], QString());
    EXPECT_EQ(boxTitles(), trtext::noGoodsOnLine);
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    struct Case {
        int field;
        const char* text;
        const char* result;
        const char* qty;
        const char* price;
        const char* discount;
    };
    // A's card price is 0.50.
    const Case cases[] = {
        {35, "12", "2", "12", "0.5", "0"},       {35, "-3", "2", "0", "0.5", "0"},
        {35, "1 012,5", "2", "100", "0.5", "0"}, // cut to the stock of 100
        {35, " 12,6", "2", "13", "0.5", "0"}, // whole units (unit decimals 0)
        {36, "0,40", "2", "13", "0.4", "20"},    {37, "10", "2", "13", "0.45", "10"},
        {37, "100", "1", "13", "0.45", "10"},    {37, "150", "1", "13", "0.45", "10"},
        {36, "-1", "2", "13", "0", "100"},       {51, "PZ/1", "0", "13", "0", "100"},
        {99, "x", "0", "13", "0", "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(type(c.field, c.text), QString::fromLatin1(c.result)) << c.field << " " << c.text;
        EXPECT_EQ(dokLines[1].qty, m(c.qty)) << c.field << " " << c.text;
        EXPECT_EQ(dokLines[1].price, m(c.price)) << c.field << " " << c.text;
        EXPECT_EQ(m(dokLines[1].EXSTR.toLatin1().constData()), m(c.discount)) << c.field << " " << c.text;
    }
    // A base of 0 is worked back from the price and the discount.
    newDok("V");
    OpenDok.prof.discountMode = 1;
    ASSERT_EQ(type(32, "G-000"), QStringLiteral("2"));
    dokLines[1].price = m("8");
    dokLines[1].EXSTR = QStringLiteral("20");
    EXPECT_EQ(type(37, "50"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].price, m("5"));
    EXPECT_EQ(evntS[1], QStringLiteral("50%"));
}

// Every number cell of a line reads a typed text by the data layer's one reader: a text
// that is no number is refused with the box naming the cell, and the line keeps what it
// held; any other text gives what its plain number gives.
TEST_F(LineEntryTest, TypedNumbersInEveryCellOfALine)
{
    struct Cell {
        int field;
        const char* where;
    };
    const Cell cells[] = {{35, "TOW_DOK.ILOSC"}, {36, "TOW_DOK.CENA"}, {37, "% Rabat"}};
    newDok("V");
    OpenDok.prof.discountMode = 1;
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    const auto held = [](int field) {
        const DokLine& l = dokLines[1];
        return field == 35 ? l.qty : field == 36 ? l.price : m(l.EXSTR.toLatin1().constData());
    };
    const auto reset = [] {
        dokLines[1].qty = m("3");
        dokLines[1].price = m("0.4");
        dokLines[1].EXSTR = QStringLiteral("20");
    };
    for (const Cell& c : cells) {
        for (const TypedText& t : kTypedTexts) {
            // What the cell makes of the plain number.
            reset();
            Money want = held(c.field);
            QString wantResult = QStringLiteral("5"), wantBoxes;
            if (!refusedText(t)) {
                ib7seam::clearBoxes();
                wantResult = type(c.field, t.value);
                wantBoxes = boxTitles();
                want = held(c.field);
                reset();
            }
            ib7seam::clearBoxes();
            const QString r = type(c.field, t.text);
            EXPECT_EQ(held(c.field), want) << c.field << " '" << t.text << "'";
            EXPECT_EQ(r, wantResult) << c.field << " '" << t.text << "'";
            if (refusedText(t)) {
                EXPECT_EQ(boxTitles(),
                          QStringLiteral("'") + QString::fromUtf8(t.text)
                              + QStringLiteral("' nie jest liczbą dla pola ") + QString::fromUtf8(c.where)
                              + QLatin1Char('.'))
                    << c.field;
            } else {
                EXPECT_EQ(boxTitles(), wantBoxes) << c.field << " '" << t.text << "'";
            }
        }
    }
}

TEST_F(LineEntryTest, ExpiryDate)
{
    newDok("P");
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    struct Case {
        const char* data; // the document's date
        const char* text;
        const char* result;
        const char* expiry;
    };
    const Case cases[] = {
        {"20240314", "30", "2", "20240413"}, // into April
        {"", "30", "2", "20240414"}, // today 15 March
        {"20240131", "30", "2", "20240301"}, // across February of a leap year
        {"20240314", "31.12.2025", "2", "20251231"},
        {"20240314", "", "2", ""},
        {"20240314", "31.02.2025", "5", ""},
        {"20240314", "-4", "5", ""},
    };
    for (const Case& c : cases) {
        OpenDok.DATA = QString::fromLatin1(c.data);
        EXPECT_EQ(type(48, c.text), QString::fromLatin1(c.result)) << c.text;
        EXPECT_EQ(dokLines[1].expiry, QString::fromLatin1(c.expiry)) << c.text;
        if (*c.result == '2') { EXPECT_EQ(evntS[1], fm4dateText(QString::fromLatin1(c.expiry))) << c.text; }
    }
    EXPECT_EQ(boxTitles(), trtext::badExpiryDate + " | " + trtext::badExpiryDate);
}

TEST_F(LineEntryTest, SalesCorrectionLimits)
{
    for (const bool withWz : {false, true}) {
        newDok("A");
        ASSERT_EQ(OpenDok.prof.kindClass, 1);
        ASSERT_TRUE(OpenDok.isCorrection);
        OpenDok.sourceWzRecNo = withWz ? 7 : 0;
        line(ids::goodsA, "0.5", "10", dokSrcLines);
        ASSERT_EQ(tow__TakeOriginal(0, 1, 0), 1);
        EXPECT_EQ(type(35, "12"), QStringLiteral("2"));
        EXPECT_EQ(dokLines[1].qty, m("10")); // cut to the source quantity
        EXPECT_EQ(type(35, "4"), QString::fromLatin1(withWz ? "2" : "5"));
        EXPECT_EQ(dokLines[1].qty, m(withWz ? "4" : "10"));
        EXPECT_EQ(boxTitles(), withWz ? QString() : trtext::correctionWithoutWz);
    }
}

TEST_F(LineEntryTest, ReturnToSupplierFromLots)
{
    appendDok({"P", "ZS  G1", 30});
    newDok("S");
    OpenDok.returnMode = true;
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    // Without the receipt the quantity is refused.
    EXPECT_EQ(type(35, "3"), QStringLiteral("2"));
    EXPECT_EQ(evntS[1], QString());
    EXPECT_EQ(boxTitles(), trtext::noReturnReceipt);
    // The receipt by its number: what is left is 10 less the larger used quantity.
    const std::int32_t lot = appendLot(30, 1, ids::goodsA, 6, "", 0);
    ASSERT_NE(seedVPz({{ids::goodsA, 30, 1, "PZ/1/24", 10, 3, 4, 0.4, lot}}), 0);
    EXPECT_EQ(type(51, "PZ/9"), QStringLiteral("5"));
    EXPECT_EQ(type(51, "PZ/1/24"), QStringLiteral("0"));
    const DokLine& l = dokLines[1];
    EXPECT_EQ(l.srcDok, 30);
    EXPECT_EQ(l.srcLine, 1);
    EXPECT_EQ(l.EXSTR, ut7packNum(30, 4) + ut7packNum(1, 3));
    EXPECT_EQ(l.lotRec, lot);
    EXPECT_EQ(l.price, m("0.4"));
    EXPECT_EQ(l.qty, m("6"));
    EXPECT_EQ(type(51, "PZ/1/24"), QStringLiteral("0")); // the same row
    // Above the lot's remainder (6) the quantity is cut.
    EXPECT_EQ(type(35, "8"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("6"));
    EXPECT_EQ(type(35, "2"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("2"));
    EXPECT_EQ(tow__CellText(55, 1, 0), QStringLiteral("6"));
    // An issue of 2 from the lot and a saved return that took 1 from it (its quantity 5
    // now): what is left is 5 less 2, for this line and for a second return alike.
    ASSERT_EQ(z4go(hTowPz, lot), 0);
    put(hTowPz, "ILE", 5.0);
    put(hTowPz, "ILESPRZ", 2.0);
    z4flush(hTowPz);
    EXPECT_EQ(type(35, "6"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("3"));
    EXPECT_EQ(tow__CellText(55, 1, 0), QStringLiteral("3"));
    // Settled beyond what was issued: the settled quantity is what counts.
    ASSERT_EQ(z4go(hTowPz, lot), 0);
    put(hTowPz, "ILEROZ", 4.0);
    z4flush(hTowPz);
    EXPECT_EQ(type(35, "6"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("1"));
    // Another line of the goods from the same receipt is refused.
    OpenDok.prof.allowRepeat = 1;
    row = 2;
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    EXPECT_EQ(type(51, "PZ/1/24"), QStringLiteral("5"));
    EXPECT_EQ(boxTitles(), trtext::receiptLineTwice.arg(1));
}

// A return to the supplier stops at what is left of the lot on either road: a line whose
// receipt is chosen by its number, and a line taken from the receipt's own lines in a return
// made from that receipt. Each row sets the lot and types 6.
TEST_F(LineEntryTest, ReturnToSupplierStopsAtTheLotsRestOnEveryRoad)
{
    appendDok({"P", "ZS  G1", 30});
    appendLine({30, 1, ids::goodsA, 10, 0.4});
    const std::int32_t lot = appendLot(30, 1, ids::goodsA, 10, "", 0);
    struct Case {
        const char* what;
        bool fromReceipt;
        double ile, issued, settled;
        const char* left;
    };
    const Case cases[] = {
        {"line entry, nothing used", false, 5, 0, 0, "5"},
        {"from the receipt, nothing used", true, 5, 0, 0, "5"},
        {"line entry, issued", false, 5, 2, 0, "3"},
        {"from the receipt, issued", true, 5, 2, 0, "3"},
        {"line entry, settled beyond issued", false, 5, 2, 4, "1"},
        {"from the receipt, settled beyond issued", true, 5, 2, 4, "1"},
        {"line entry, all used", false, 5, 7, 0, "0"},
        {"from the receipt, all used", true, 5, 7, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(z4go(hTowPz, lot), 0);
        put(hTowPz, "ILE", c.ile);
        put(hTowPz, "ILESPRZ", c.issued);
        put(hTowPz, "ILEROZ", c.settled);
        z4flush(hTowPz);
        newDok("S");
        if (c.fromReceipt) {
            OpenDok.connMode = 1;
            OpenDok.IDF2 = 30;
            OpenDok.returnMode = false;
            OpenDok.prof.sourceLines = 1;
            ASSERT_EQ(tow__LoadLines(30, QStringLiteral("P")), 0);
            ASSERT_EQ(dokSrcLines.count, 1);
            EXPECT_EQ(dokSrcLines[1].qty, m(c.left));
            ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
            EXPECT_EQ(dokLines[1].srcLine, 1);
            EXPECT_EQ(dokLines[1].qty, m(c.left));
        } else {
            OpenDok.returnMode = true;
            ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
            ASSERT_NE(seedVPz({{ids::goodsA, 30, 1, "PZ/1/24", 10, 3, 4, 0.4, lot}}), 0);
            ASSERT_EQ(type(51, "PZ/1/24"), QStringLiteral("0"));
            EXPECT_EQ(tow__CellText(55, 1, 0), QString::fromLatin1(c.left));
        }
        EXPECT_EQ(type(35, "6"), QStringLiteral("2"));
        EXPECT_EQ(dokLines[1].qty, m(c.left));
        boxTitles();
    }
}

TEST_F(LineEntryTest, PriceColumnFlagWord)
{
    struct Case {
        const char* kind;
        std::int32_t goods;
        bool right32;
        std::int16_t flags;
    };
    const Case cases[] = {
        {"V", ids::goodsA, true, 32},  {"V", goodsFree, true, 0},     {"V", ids::goodsA, false, 16},
        {"O", ids::goodsA, false, 16}, {"W", ids::goodsA, false, 32}, {"O", ids::goodsA, true, 32},
        {"P", ids::goodsA, true, 0}, // prices from deliveries
        {"S", ids::goodsA, true, 256},
    };
    for (const Case& c : cases) {
        newDok(c.kind);
        std::string rights(150, '1');
        if (!c.right32) rights[31] = '0';
        a4User.USERACCESS = QString::fromStdString(rights);
        OpenDok.idm2 = ids::magShop;
        towChosen.goodsRec = cardRec(c.goods);
        EXPECT_EQ(type(32, "x"), QStringLiteral("2")) << c.kind;
        EXPECT_EQ(dbFldFlags(hTowDok, 36), c.flags) << c.kind << " " << c.goods << " " << c.right32;
        EXPECT_EQ(dbFldKind(hTowDok, 36), QStringLiteral("VŁ ")) << c.kind;
    }
}

TEST_F(LineEntryTest, ARefusalLeavesTheRowAsItWas)
{
    // A stored line of A, 3 units; a kit typed over it is refused.
    newDok("W");
    OpenDok.prof.expandKits = 0;
    DokLine& l = line(ids::goodsA, "0.5", "3");
    l.lineRec = 17;
    l.storedIDT = ids::goodsA;
    l.storedQty = m("3");
    EXPECT_EQ(type(32, "K-300"), QStringLiteral("5"));
    EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
    EXPECT_EQ(dokLines[1].qty, m("3"));
    EXPECT_EQ(dokLines.count, 1);
    // Accepted, the new goods takes the row and keeps the stored line for the save.
    EXPECT_EQ(type(32, "B-200"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].IDT, ids::goodsB);
    EXPECT_EQ(dokLines[1].lineRec, 17);
    EXPECT_EQ(dokLines[1].storedIDT, ids::goodsA);
    EXPECT_EQ(dokLines[1].storedQty, m("3"));

    // On a correction only goods of the source lines may be typed.
    newDok("A");
    OpenDok.connMode = 1;
    line(ids::goodsA, "0.5", "10", dokSrcLines);
    ASSERT_EQ(tow__TakeOriginal(0, 1, 0), 1);
    dokLines[1].lineRec = 21;
    dokLines[1].storedIDT = ids::goodsA;
    dokLines[1].storedQty = m("10");
    dokLines[1].qty = m("8");
    OpenDok.sourceWzRecNo = 7;
    EXPECT_EQ(type(32, "B-200"), QStringLiteral("5"));
    EXPECT_EQ(boxTitles(), trtext::notAmongSourceLines);
    EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
    EXPECT_EQ(dokLines[1].qty, m("8"));
}

TEST_F(LineEntryTest, CellTexts)
{
    const int kg = slow4addEntry(fl4.branchId, 3, QStringLiteral("kg"), QStringLiteral("3"), QString(), QString(),
                                 false, QString(), QString());
    const int mb = slow4addEntry(fl4.branchId, 3, QStringLiteral("mb"), QStringLiteral("2"), QString(), QString(),
                                 false, QString(), QString());
    const int szt = slow4addEntry(fl4.branchId, 3, QStringLiteral("szt"), QStringLiteral("0"), QString(), QString(),
                                  false, QString(), QString());
    newDok("V");
    EXPECT_EQ(tow__CellText(35, 1, 0), QString()); // no row
    DokLine& l = line(ids::goodsA, "10", "3");
    struct Unit {
        int unit;
        const char* qty;
        const char* shown;
    };
    for (const Unit& u : {Unit{kg, "1.2345", "1,235"}, Unit{mb, "1.2345", "1,23"}, Unit{szt, "1.5", "2"}}) {
        dokLines[1].JEDNOSTKA = u.unit;
        dokLines[1].qty = m(u.qty);
        EXPECT_EQ(tow__CellText(35, 1, 0), QString::fromLatin1(u.shown)) << u.unit;
    }
    dokLines[1].JEDNOSTKA = kg;
    EXPECT_EQ(tow__CellText(34, 1, 0), QStringLiteral("kg"));
    l.qty = m("3");
    l.VAT = 2;
    l.EXSTR = QStringLiteral("12.5");
    l.KOR = QStringLiteral("A");
    struct Cell {
        int field;
        bool gross;
        const char* shown;
    };
    const Cell cells[] = {
        {30, false, "1"},     {31, false, "1"},     {32, false, "A-100"}, {33, false, "(K) Śruba M6"},
        {35, false, "3,000"}, {36, false, "10,00"}, {37, false, "12,5%"}, {38, false, "30,00"},
        {40, false, "36,60"}, {41, false, "6,60"},  {39, false, "22%"},   {38, true, "24,59"},
        {40, true, "30,00"},  {41, true, "5,41"},   {42, false, ""},      {51, false, ""},
    };
    for (const Cell& c : cells) {
        OpenDok.vatFromGross = c.gross ? -1 : 0;
        EXPECT_EQ(tow__CellText(c.field, 1, 0), QString::fromUtf8(c.shown)) << c.field << " " << c.gross;
    }
    OpenDok.vatFromGross = 0;
    // A quantity of 0 shows only on a correction or a kind that keeps zero quantities.
    l.qty = Money();
    OpenDok.prof.keepZeroQty = 0;
    EXPECT_EQ(tow__CellText(35, 1, 0), QString());
    OpenDok.prof.keepZeroQty = 1;
    EXPECT_EQ(tow__CellText(35, 1, 0), QStringLiteral("0,000"));
    // Purchase prices: the line's own of an approved document, gross with gross prices.
    l.qty = m("2");
    l.EXVAL = m("4.5");
    OpenDok.dokState = QStringLiteral("Z");
    EXPECT_EQ(tow__CellText(42, 1, 0), QStringLiteral("4,500"));
    EXPECT_EQ(tow__CellText(43, 1, 0), QStringLiteral("4,50"));
    EXPECT_EQ(tow__CellText(44, 1, 0), QStringLiteral("9,00"));
    OpenDok.vatFromGross = -1;
    EXPECT_EQ(tow__CellText(43, 1, 0), QStringLiteral("5,49"));
    EXPECT_EQ(tow__CellText(44, 1, 0), QStringLiteral("10,98"));
    OpenDok.vatFromGross = 0;
    // A saved document values at the last delivery (none here).
    OpenDok.dokState = QStringLiteral("S");
    EXPECT_EQ(tow__CellText(44, 1, 0), QStringLiteral("0"));
    // The receipt a returned line comes from; "???" when it cannot be found.
    appendDok({"J", "ZS  G1", 31});
    z4go(hDokument, z4recCount(hDokument));
    ASSERT_EQ(z4lock(hDokument, z4recCount(hDokument)), 0);
    z4writeStr(QStringLiteral("PC/7/24"), hDokument, 11);
    z4flush(hDokument);
    z4unlock(hDokument);
    l.srcDok = 31;
    EXPECT_EQ(tow__CellText(51, 1, 0), QStringLiteral("PC/7/24"));
    l.srcDok = 32;
    EXPECT_EQ(tow__CellText(51, 1, 0), QStringLiteral("???"));
    // The lot's remainder, with the stored quantity of an approved document.
    l.lotRec = appendLot(31, 1, ids::goodsA, 7, "", 0);
    l.storedQty = m("1.5");
    EXPECT_EQ(tow__CellText(55, 1, 0), QStringLiteral("7,000"));
    OpenDok.dokState = QStringLiteral("Z");
    EXPECT_EQ(tow__CellText(55, 1, 0), QStringLiteral("8,500"));
    // The source table's rows; an empty line shows nothing.
    line(ids::goodsB, "1", "4", dokSrcLines);
    EXPECT_EQ(tow__CellText(33, 1, 1), QStringLiteral("Nakrętka M6"));
    EXPECT_EQ(tow__CellText(33, 2, 1), QString());
    tow__AllocRow(2, 0);
    EXPECT_EQ(tow__CellText(33, 2, 0), QString());
}

TEST_F(LineEntryTest, ReceiptPricesAndMargins)
{
    newDok("P");
    ASSERT_NE(OpenDok.prof.receiptMode, 0);
    // Automatic recalculation, the purchase price as input, a fixed margin of 20 %.
    OpenDok.rozlCode = QStringLiteral("G") + QChar(48) + QChar(48 + 4);
    OpenDok.RABAT = m("20");
    OpenDok.netSalePrices = -1;
    ASSERT_EQ(type(32, "A-100"), QStringLiteral("2"));
    EXPECT_EQ(type(36, "80"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].price, m("80"));
    EXPECT_EQ(tow__CellText(45, 1, 0), fm4number(m("100"), 5));
    EXPECT_EQ(tow__CellText(29, 1, 0), QStringLiteral("20%"));
    // A margin of 100 or more counts as 99.
    EXPECT_EQ(type(29, "150"), QStringLiteral("2"));
    EXPECT_EQ(tow__CellText(29, 1, 0), QStringLiteral("99%"));
    EXPECT_EQ(type(45, "200"), QStringLiteral("2"));
    EXPECT_EQ(evntS[1], fm4money(m("200")));
}

TEST_F(LineEntryTest, ReceiptTakesACustomerCard)
{
    const std::int32_t card = append(hOsoby,
                                     {{"IDLAN", fl4.branchId},
                                      {"IDDK", 4},
                                      {"INDEKS", 4},
                                      {"NAZWA", QStringLiteral("Stały klient")},
                                      {"KOD", QStringLiteral("K0042")},
                                      {"FLAGS", QStringLiteral("0")}});
    ASSERT_GT(card, 0);
    newDok("G");
    // A card code assigns the customer and makes no line.
    EXPECT_EQ(type(32, "k0042"), QStringLiteral("5"));
    EXPECT_EQ(OpenDok.IDDK, 4);
    EXPECT_EQ(dokLines.count, 0);
    // A typed number on a receipt starts at quantity 1.
    EXPECT_EQ(type(32, "B-200"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("1"));
    // Elsewhere a card code is no goods number.
    newDok("V");
    EXPECT_EQ(type(32, "K0042"), QStringLiteral("5"));
    EXPECT_EQ(boxTitles(), trtext::noGoodsNumber.arg("K0042"));
}

TEST_F(LineEntryTest, PositionOfASourceLine)
{
    newDok("A");
    EXPECT_EQ(type(31, "1"), QStringLiteral("5")); // not connected
    OpenDok.connMode = 1;
    OpenDok.sourceWzRecNo = 7;
    line(ids::goodsA, "0.5", "10", dokSrcLines);
    line(ids::goodsB, "0.2", "5", dokSrcLines);
    EXPECT_EQ(type(31, "2"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].IDT, ids::goodsB);
    EXPECT_EQ(dokLines[1].qty, m("5"));
    EXPECT_EQ(evntS[1], QStringLiteral("2"));
    EXPECT_EQ(moves.back(), std::make_pair(1, 33));
    EXPECT_EQ(type(31, "9"), QStringLiteral("5")); // no such position
    // Taken already: the cursor goes to that line's quantity.
    row = 2;
    EXPECT_EQ(type(31, "2"), QStringLiteral("134"));
    EXPECT_EQ(moves.back(), std::make_pair(1, 35));
    EXPECT_EQ(dokLines.count, 1);
}

TEST_F(LineEntryTest, TheLastDelivery)
{
    // B was last received on receipt 60: 24 units at 0.15.
    appendDok({"P", "ZS  G1", 60});
    appendLine({60, 1, ids::goodsB, 24, 0.15});
    const std::int32_t lot = appendLot(60, 1, ids::goodsB, 24, "", 0);
    ASSERT_EQ(z4lock(hTowPz, lot), 0);
    z4go(hTowPz, lot);
    z4writeStr(QStringLiteral("P"), hTowPz, z4fieldNumber(hTowPz, QStringLiteral("RDOK")));
    z4flush(hTowPz);
    z4unlock(hTowPz);
    // An order to the supplier starts at the last delivery's quantity.
    newDok("U");
    EXPECT_EQ(type(32, "B-200"), QStringLiteral("2"));
    EXPECT_EQ(dokLines[1].qty, m("24"));
    // A saved line without a purchase value shows the last delivery's price.
    newDok("W");
    DokLine& l = line(ids::goodsB, "0.2", "3");
    OpenDok.dokState = QStringLiteral("S");
    EXPECT_EQ(tow__CellText(43, 1, 0), QStringLiteral("0,15"));
    EXPECT_EQ(l.EXVAL, m("0.15"));
    EXPECT_EQ(tow__CellText(44, 1, 0), QStringLiteral("0,45"));
}

} // namespace
