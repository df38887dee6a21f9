// The open document's lines: reading stored lines per kind, the table's limit, lines from
// cards and from the source lines, delete and renumber, remembering goods over the
// temporary goods list, finding a goods item and the net change of a goods item.

#include "lines_fixture.h"

#include "data/T3_DEF.h"

using namespace tradetest;

namespace {

class LinesTest : public LinesFixture { };

// One stored line with its optional lot, followed by what tow__ReadLine must return and leave in
// the row. The lot price is in hundredths, while the expected amounts are decimal text. The last
// field tells whether lotRec must point at the lot.
struct ReadCase {
    const char* kind;
    const char* connState;
    int which; // 0 the line table, -1 the source table
    LineRow stored;
    const char* lotExpiry; // nullptr: no lot
    double lotIle;
    std::int64_t lotPrice2;
    int result;
    const char* qty;
    const char* expiry;
    const char* price2;
    bool lot;
};

TEST_F(LinesTest, ReadLinePerKind)
{
    // The S and F cases below name this receipt through IDF2, so it has to be stored first.
    appendDok({"P", "ZS  G1", 30});
    const ReadCase cases[] = {
        // A receipt's lot gives the expiry and the second price.
        {"P", "-", 0, {40, 1, ids::goodsA, 10, 0.4}, "20250630", 10, 1250, 0, "10", "20250630", "12.5", true},
        // "99999" is no expiry; a lot without a second price leaves the card's retail price.
        {"J", "-", 0, {41, 1, ids::goodsA, 10, 0.4}, "99999", 10, 0, 0, "10", "", "0.61", true},
        {"P", "-", 0, {42, 1, ids::goodsA, 10, 0.4}, nullptr, 0, 0, 0, "10", "", "0.61", false},
        // A stock correction: its receipt lines count negative unless it raises stock.
        {"K", "-", 0, {43, 1, ids::goodsA, 4, 0.4, "", "+H"}, nullptr, 0, 0, 0, "-4", "", "0.61", false},
        {"K", "-", 0, {44, 1, ids::goodsA, 4, 0.4, "", "-H"}, nullptr, 0, 0, 0, "4", "", "0.61", false},
        {"K", "+", 0, {45, 1, ids::goodsA, 4, 0.4, "", "+H"}, "20251231", 4, 999, 0, "4", "20251231", "0.61", true},
        // A return to a supplier: the source line's quantity is what its lot still holds.
        {"S", "Z", -1, {30, 1, ids::goodsA, 10, 0.3}, "20250630", 7, 0, 0, "7", "", "0.61", true},
        {"F", "Z", -1, {30, 2, ids::goodsB, 10, 0.1}, "20250630", -3, 0, 0, "0", "", "0.24", true},
        {"S", "Z", 0, {46, 1, ids::goodsA, 2, 0.3}, nullptr, 0, 0, 0, "2", "", "0.61", false},
        // A service on a kind without services is not loaded.
        {"W", "-", 0, {47, 1, ids::goodsService, 1, 100}, nullptr, 0, 0, -1, "0", "", "0", false},
    };
    for (const ReadCase& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        // A new document per case empties both tables, which is why each loaded line is expected
        // in row 1 with a count of 1.
        ASSERT_EQ(dok__New(kind, 0), 0);
        OpenDok.IDF = c.stored.idf;
        OpenDok.IDF2 = kind == QLatin1String("S") || kind == QLatin1String("F") ? 30 : 0;
        OpenDok.connState = QString::fromLatin1(c.connState);
        const std::int32_t rec = appendLine(c.stored);
        std::int32_t lot = 0;
        // Only nullptr means no lot; an empty text would still append one, without an expiry.
        if (c.lotExpiry) lot = appendLot(c.stored.idf, c.stored.poz, c.stored.idt, c.lotIle, c.lotExpiry, c.lotPrice2);
        const DokLineTable& t = c.which == 0 ? dokLines : dokSrcLines;
        ASSERT_EQ(tow__ReadLine(hTowDok, rec, 0, c.which), c.result) << c.kind;
        // A refused line must not leave a half-filled row behind, so the count stays 0.
        if (c.result != 0) {
            EXPECT_EQ(t.count, 0) << c.kind;
            continue;
        }
        ASSERT_EQ(t.count, 1) << c.kind;
        const DokLine& l = c.which == 0 ? dokLines[1] : dokSrcLines[1];
        // The sign and the lot are already applied here: the K line of 4 marked "+H" reads as -4,
        // the S source line of 10 reads as the 7 left in its lot, and the F lot of -3 is held at
        // 0.
        EXPECT_EQ(l.qty, m(c.qty)) << c.kind;
        // The S source line has a lot dated 20250630 and still expects no expiry: a source line
        // takes the quantity from its lot, not the date.
        EXPECT_EQ(l.expiry, QString::fromLatin1(c.expiry)) << c.kind;
        // The K line's lot carries 9.99, yet the card's 0.61 is expected, so the lot's second
        // price is not used for that kind.
        EXPECT_EQ(l.price2, m(c.price2)) << c.kind;
        EXPECT_EQ(l.lotRec, c.lot ? lot : 0) << c.kind;
        EXPECT_EQ(l.lineRec, rec);
        // The stored quantity is taken after the conversions above, so a line just loaded shows no
        // change against itself.
        EXPECT_EQ(l.storedQty, l.qty);
        EXPECT_GT(l.goodsRec, 0);
    }
}

TEST_F(LinesTest, GrossLinesShowTheStoredRounding)
{
    // 10 net at 22 % is 12.20 gross; the line's flags recorded the rounding of the net price.
    const struct {
        // Flag "1" puts 0.01 on top of 12.20 and "2" takes 0.01 off, while "3" and an empty flag
        // leave it as it is.
        const char* flags;
        const char* price;
    } cases[] = {{"", "12.2"}, {"1", "12.21"}, {"2", "12.19"}, {"3", "12.2"}};
    for (const auto& c : cases) {
        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
        // Set after dok__New, which starts a new document, and before the read, which turns the
        // net 10 into a gross price.
        OpenDok.vatFromGross = -1;
        // Every case appends another line with the same IDF and POZ; they do not get mixed up
        // because the read goes by record number.
        const std::int32_t rec = appendLine({50, 1, ids::goodsBlocked, 1, 10, "", "", c.flags});
        ASSERT_EQ(tow__ReadLine(hTowDok, rec, 0, 0), 0);
        EXPECT_EQ(dokLines[1].price, m(c.price)) << c.flags;
    }
}

TEST_F(LinesTest, TheTableHolds9999Lines)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    const std::int32_t card = cardRec(ids::goodsA);
    // Rows count from 1 and each new line returns its own row number, so the last one that fits is
    // 9999.
    for (std::int32_t i = 1; i <= 9999; ++i) ASSERT_EQ(tow__NewLine(card, 0, m("1")), i);
    EXPECT_EQ(tow__NewLine(card, 0, m("1")), -1);
    // Row 0 asks for the next free row. A failed tow__AllocRow returns 0, whereas tow__NewLine
    // reports the same full table with -1.
    EXPECT_EQ(tow__AllocRow(0, 0), 0);
    EXPECT_EQ(tow__AllocRow(10000, 0), 0);
    // The refused calls must leave the count alone. The capacity is one higher than the line limit
    // because row 0 is not used for a line.
    EXPECT_EQ(dokLines.count, 9999);
    EXPECT_EQ(dokLines.capacity(), 10000);
    EXPECT_EQ(tow__NewLine(9999, 0, m("1")), -1); // a card that is not there
}

TEST_F(LinesTest, NewLineFromTheCard)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    const std::int32_t row = tow__NewLine(cardRec(ids::goodsKit), 0, m("1.6"));
    ASSERT_EQ(row, 1);
    const DokLine& l = dokLines[row];
    EXPECT_EQ(l.IDT, ids::goodsKit);
    // A kit gets bits 4 from its card, and the service added further down gets 1.
    EXPECT_EQ(l.bits, 4);
    EXPECT_EQ(l.price, m("1.6"));
    EXPECT_EQ(l.POZ, 1);
    EXPECT_EQ(l.VAT, 2);
    EXPECT_EQ(l.IDLAN, fl4.branchId);
    EXPECT_EQ(tow__RowName(row, false), QStringLiteral("Zestaw montażowy"));
    EXPECT_EQ(tow__RowNumber(row, false), QStringLiteral("K-300"));
    // Row 2 does not exist yet, and asking for its name gives an empty string instead of failing.
    EXPECT_EQ(tow__RowName(2, false), QString());
    EXPECT_EQ(dokLines[tow__NewLine(cardRec(ids::goodsService), 0, m("100"))].bits, 1);

    // The row to look at is passed in evntI[1], and evntL[0] brings back its deleted mark: 0 for a
    // live line and -1 once deleted is set. The returned number does not change with the mark.
    evntI[1] = 1;
    EXPECT_EQ(tow__RowRecNo(), 2);
    EXPECT_EQ(evntL[0], 0);
    dokLines[1].deleted = 1;
    EXPECT_EQ(tow__RowRecNo(), 2);
    EXPECT_EQ(evntL[0], -1);
    // A deleted line still counts, so the result is 2 although row 1 is marked. The count is also
    // left in evntI[1], replacing the 1 set above.
    EXPECT_EQ(tow__RowCount(false), 2);
    EXPECT_EQ(evntI[1], 2);
}

TEST_F(LinesTest, CorrectionLinesDeleteRenumberAndTakeOver)
{
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    OpenDok.dokFlags = 2;
    OpenDok.prof.editLines = 1;
    // With repeats off, the second take of goodsA below is refused.
    OpenDok.prof.allowRepeat = 0;
    // Positions 3 and 7 differ from the source rows 1 and 2, so mixing up a position with a row
    // number would show in the checks.
    line(ids::goodsA, "0.5", "5", dokSrcLines).POZ = 3;
    line(ids::goodsB, "0.2", "8", dokSrcLines).POZ = 7;
    EXPECT_EQ(tow__TakeOriginal(0, 7, 0), 1); // by position
    EXPECT_EQ(tow__TakeOriginal(0, 0, ids::goodsA), 2); // by goods item
    EXPECT_EQ(tow__TakeOriginal(0, 0, ids::goodsA), -2); // twice: minus the row that holds it
    // No source line has position 9; 0 tells this apart from the negative answer for a line
    // already taken.
    EXPECT_EQ(tow__TakeOriginal(0, 9, 0), 0);
    EXPECT_EQ(dokLines[1].srcLine, 2);
    EXPECT_EQ(dokLines[1].EXSTR, QStringLiteral("0"));
    EXPECT_EQ(dokLines[1].storedQty, m("8")); // a correction's change is against its source
    EXPECT_EQ(tow__Renumber(false), 0);
    EXPECT_EQ(dokLines[1].POZ, 7); // the source positions stay
    EXPECT_EQ(dokLines[2].POZ, 3);
    EXPECT_EQ(OpenDok.ILEPOZ, 2);

    int painted = 0;
    DokLineHooks hooks;
    hooks.paintPositions = [&] { ++painted; };
    tow__setHooks(hooks);
    // Moved away from the source quantity of 5, so that the delete has something to restore.
    dokLines[2].qty = m("2");
    tow__DelLine(2);
    EXPECT_NE(dokLines[2].deleted, 0);
    EXPECT_EQ(dokLines[2].qty, m("5")); // back to the source quantity
    // A deleted line gives up its position and drops out of ILEPOZ, which falls from 2 to 1.
    EXPECT_EQ(dokLines[2].POZ, 0);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(OpenDok.ILEPOZ, 1);
    // The same call toggles: on a deleted line it takes the mark off and brings back position 3
    // from the source line.
    tow__DelLine(2);
    EXPECT_EQ(dokLines[2].deleted, 0);
    EXPECT_EQ(dokLines[2].qty, m("5")); // undeleting keeps it
    EXPECT_EQ(dokLines[2].POZ, 3);
    // The hook refers to the local counter, so it must be removed before the test returns.
    tow__setHooks({});
}

TEST_F(LinesTest, DeleteRefusedForABlockedItemOnAStoredDocument)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.dokFlags = 2;
    // A record number makes this a stored document, the condition under which deleting the blocked
    // item is refused.
    OpenDok.recNo = appendDok({"V", "S---", 60});
    line(ids::goodsBlocked, "10", "1");
    line(ids::goodsA, "0.5", "2");
    ib7seam::setDefault(IB7_OK);
    tow__DelLine(1);
    EXPECT_EQ(dokLines[1].deleted, 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::lineBlocked.arg(QStringLiteral("Farba wycofana")));
    EXPECT_EQ(ib7seam::boxes()[0].flags, 16);
    tow__DelLine(2);
    EXPECT_NE(dokLines[2].deleted, 0);
    // This line has no source, so deleting sets its quantity to zero, where a correction's line
    // goes back to its source quantity.
    EXPECT_EQ(dokLines[2].qty, Money());
    // Without the edit grant nothing changes.
    OpenDok.dokFlags = 1;
    // With the grant, this second call would undelete the line; that it stays deleted shows the
    // call was refused.
    tow__DelLine(2);
    EXPECT_NE(dokLines[2].deleted, 0);
}

TEST_F(LinesTest, SupplierReturnTakesItsSourceReference)
{
    // The return's reference names document 30, so that receipt must be in the table.
    appendDok({"P", "ZS  G1", 30});
    ASSERT_EQ(dok__New(QStringLiteral("S"), 0), 0);
    OpenDok.IDF2 = 30;
    line(ids::goodsA, "0.3", "10", dokSrcLines);
    line(ids::goodsB, "0.1", "4", dokSrcLines);
    ASSERT_EQ(tow__TakeOriginal(0, 0, ids::goodsB), 1);
    const DokLine& l = dokLines[1];
    EXPECT_EQ(l.srcDok, 30);
    // The reference is the source document packed into 4 characters followed by the source
    // position packed into 3, here 30 and 2.
    EXPECT_EQ(l.EXSTR, ut7packNum(30, 4) + ut7packNum(2, 3));
    // For a supplier return the whole quantity is new, unlike a correction, which starts from its
    // source quantity.
    EXPECT_EQ(l.storedQty, Money());
    EXPECT_TRUE(tow__ValidReference(l.EXSTR));

    // The copy replaces the lines already there: the line taken above is in row 1 before it, and
    // afterwards there are 2 rows, not 3.
    tow__CopyLines(0);
    ASSERT_EQ(dokLines.count, 2);
    EXPECT_EQ(dokLines[2].EXSTR, ut7packNum(30, 4) + ut7packNum(2, 3));
    EXPECT_EQ(dokLines[2].srcLine, 2);
    EXPECT_EQ(OpenDok.ILEPOZ, 2);
}

TEST_F(LinesTest, CopyOfTheSourceLinesForACorrection)
{
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    line(ids::goodsA, "0.5", "5", dokSrcLines);
    // Source rows made by line() do not get their bits from the card, so the service mark is set
    // by hand.
    line(ids::goodsService, "100", "1", dokSrcLines).bits = 1;
    tow__CopyLines(2);
    ASSERT_EQ(dokLines.count, 2);
    EXPECT_EQ(dokLines[1].qty, m("5"));
    EXPECT_EQ(dokLines[2].qty, Money()); // a service
    EXPECT_EQ(dokLines[1].EXSTR, QStringLiteral("0"));
    EXPECT_EQ(dokLines[2].srcLine, 2);
    // A copied line has no stored record of its own yet.
    EXPECT_EQ(dokLines[1].lineRec, 0);
    OpenDok.sourceWzRecNo = 7; // the corrected invoice's issue is approved: every line
    tow__CopyLines(2);
    EXPECT_EQ(dokLines[1].qty, Money());
    OpenDok.RABAT = m("10");
    // Called with 1, the copy applies the document's discount: 0.5 less 10 % is 0.45, and EXSTR
    // keeps the percentage as text.
    tow__CopyLines(1);
    EXPECT_EQ(dokLines[1].price, m("0.45"));
    EXPECT_EQ(dokLines[1].EXSTR, QStringLiteral("10"));
}

TEST_F(LinesTest, RefreshFromTheCard)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    line(ids::goodsA, "0.5", "1");
    line(ids::goodsB, "0.2", "1");
    // The card changes only after both lines were made from it, so row 1 still holds the old
    // weight and unit. The record is locked before the fields are written and flushed after.
    z4go(hTowHurt, cardRec(ids::goodsA));
    z4lockCurrent(hTowHurt);
    z4writeDouble(0.25, hTowHurt, 23);
    z4writeLong(4, hTowHurt, 5);
    z4flush(hTowHurt);
    int totals = 0;
    std::vector<std::int32_t> painted;
    DokWindowHooks window;
    window.totals = [&] { ++totals; };
    dok__setHooks(window);
    DokLineHooks hooks;
    hooks.paintRow = [&](std::int32_t row) { painted.push_back(row); };
    tow__setHooks(hooks);
    tow__RefreshFromCard(ids::goodsA);
    EXPECT_EQ(dokLines[1].WAGA, m("0.25"));
    EXPECT_EQ(dokLines[1].JEDNOSTKA, 4);
    // Only the row of the refreshed goods item is repainted; goodsB in row 2 is left alone.
    EXPECT_EQ(painted, std::vector<std::int32_t>{1});
    EXPECT_EQ(totals, 1);
    tow__RefreshFromCard(ids::goodsA); // nothing changed: no totals
    EXPECT_EQ(totals, 1);
    tow__setHooks({});
}

TEST_F(LinesTest, DamagedSourceReferenceIsToldAndCountsAsNone)
{
    appendDok({"P", "ZS  G1", 30});
    const struct {
        QString exstr;
        std::int32_t srcDok;
        bool told;
    } cases[] = {
        {ut7packNum(30, 4) + ut7packNum(2, 3), 30, false},
        {ut7packNum(77, 4) + ut7packNum(2, 3), 0, true}, // no such document
        {QStringLiteral("00 0002"), 0, true}, // not base-100 digits
        {QStringLiteral("0"), 0, true},
    };
    ib7seam::setDefault(IB7_OK);
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(dok__New(QStringLiteral("S"), 0), 0);
        OpenDok.IDF = 31;
        OpenDok.IDF2 = 30;
        ib7seam::clearBoxes();
        const std::int32_t rec = appendLine({31, ++n, ids::goodsA, 1, 0.3, ""});
        // LineRow takes plain C strings, so the line is appended with an empty EXSTR and the
        // packed text is written into the record afterwards, before the read.
        z4go(hTowDok, rec);
        z4lockCurrent(hTowDok);
        z4writeChars(c.exstr, hTowDok, 11);
        z4flush(hTowDok);
        // A bad reference does not stop the load: the result is still 0, and only the link to the
        // source is dropped.
        ASSERT_EQ(tow__ReadLine(hTowDok, rec, 0, 0), 0);
        const DokLine& l = dokLines[1];
        EXPECT_EQ(l.srcDok, c.srcDok) << n;
        EXPECT_EQ(l.srcLine, c.told ? 0 : 2) << n;
        EXPECT_EQ(l.EXSTR, c.exstr.trimmed()) << n; // the line as it was
        EXPECT_EQ(l.qty, m("1"));
        ASSERT_EQ(ib7seam::boxes().size(), c.told ? 1u : 0u) << n;
        // The message names the line by its position, which is n here, and quotes the reference as
        // stored.
        if (c.told) { EXPECT_EQ(ib7seam::boxes()[0].title, trtext::badSourceReference.arg(n).arg(c.exstr.trimmed())); }
    }
}

TEST_F(LinesTest, RememberedGoodsRoundTrip)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.dokFlags = 2;
    // Both calls answer -1 until dbf4createThTmp has made the temporary list.
    EXPECT_EQ(tow__Remember(), -1); // no list
    EXPECT_EQ(tow__LoadRemembered(0, 0, m("-1"), 1, 99), -1);
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    line(ids::goodsB, "0.18", "2");
    line(ids::goodsKit, "1.5", "1").deleted = 1;
    line(ids::goodsA, "0.45", "3");
    line(ids::goodsService, "90", "1.5");
    ASSERT_EQ(tow__Remember(), 0);
    // Four lines were made, but the deleted kit is not remembered.
    EXPECT_EQ(z4recCount(hThTmp), 3);

    // Price mode 0 takes the remembered price, 1 the card's and 2 the last delivery's. A quantity
    // of -1 means the remembered one, -2 the last delivery's, and the 4 is used as it is. The
    // range from..to counts entries of the list, both ends included.
    struct Case {
        int priceMode;
        const char* qty;
        int from, to;
        std::vector<std::int32_t> goods;
        std::vector<const char*> prices, qtys;
    };
    const Case cases[] = {
        {0, "-1", 1, 99, {ids::goodsB, ids::goodsA, ids::goodsService}, {"0.18", "0.45", "90"}, {"2", "3", "2"}},
        {1, "4", 1, 99, {ids::goodsB, ids::goodsA, ids::goodsService}, {"0.2", "0.5", "100"}, {"4", "4", "4"}},
        // Never delivered: the last delivery's price and quantity are 0.
        {2, "-2", 1, 2, {ids::goodsB, ids::goodsA}, {"0", "0"}, {"0", "0"}},
        {0, "-1", 2, 2, {ids::goodsA}, {"0.45"}, {"3"}},
    };
    for (const Case& c : cases) {
        // Each load replaces the lines of the one before, so the count equals the goods of this
        // case alone.
        ASSERT_EQ(tow__LoadRemembered(1, c.priceMode, m(c.qty), c.from, c.to), 0);
        ASSERT_EQ(dokLines.count, static_cast<std::int32_t>(c.goods.size())) << c.priceMode;
        for (std::size_t i = 0; i < c.goods.size(); ++i) {
            const DokLine& l = dokLines[static_cast<std::int32_t>(i) + 1];
            EXPECT_EQ(l.IDT, c.goods[i]) << c.priceMode << " " << i;
            EXPECT_EQ(l.price, m(c.prices[i])) << c.priceMode << " " << i;
            // The service was remembered with 1.5 and comes back as 2.
            EXPECT_EQ(l.qty, m(c.qtys[i])) << c.priceMode << " " << i; // a unit of whole pieces
            EXPECT_EQ(l.POZ, static_cast<std::int16_t>(i + 1));
        }
    }
    // Not editable: nothing loaded.
    OpenDok.dokFlags = 1;
    // The refusal returns 0, not an error, and the one line loaded by the last case stays in the
    // table.
    EXPECT_EQ(tow__LoadRemembered(1, 0, m("-1"), 1, 99), 0);
    EXPECT_EQ(dokLines.count, 1);
}

TEST_F(LinesTest, TheLastDeliveryGivesPriceAndQuantity)
{
    delivery(90, ids::goodsA, 40, 0.35, "", 0);
    ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
    OpenDok.prof.costPrices = 1;
    // The profile's costPrices alone is not enough, so the price is still zero although a delivery
    // at 0.35 exists.
    EXPECT_EQ(tow__DefaultPrice(ids::goodsA), Money()); // only with the working option 4
    dokSettings.paramRobocze = 4;
    EXPECT_EQ(tow__DefaultPrice(ids::goodsA), m("0.35"));
    EXPECT_EQ(tow__DefaultPrice(ids::goodsB), Money());

    OpenDok.dokFlags = 2;
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    line(ids::goodsA, "0.5", "1");
    line(ids::goodsB, "0.2", "1");
    ASSERT_EQ(tow__Remember(), 0);
    // Mode 2 with -2 takes both values from the last delivery: goodsA was remembered as 1 at 0.5
    // and returns as 40 at 0.35, while goodsB without a delivery gets zeros.
    ASSERT_EQ(tow__LoadRemembered(1, 2, m("-2"), 1, 9), 0);
    ASSERT_EQ(dokLines.count, 2);
    EXPECT_EQ(dokLines[1].price, m("0.35"));
    EXPECT_EQ(dokLines[1].qty, m("40"));
    EXPECT_EQ(dokLines[2].price, Money());
    EXPECT_EQ(dokLines[2].qty, Money());
}

TEST_F(LinesTest, FindOnDokByNameNumberAndBarCode)
{
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsB));
    z4lockCurrent(hTowHurt);
    z4writeStr(QStringLiteral("000123"), hTowHurt, 21);
    z4flush(hTowHurt);
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    line(ids::goodsA, "0.5", "1");
    // With goodsRec at 0 the search has to find the card through IDT; the check after the loop
    // shows it keeps the record number.
    line(ids::goodsB, "0.2", "1").goodsRec = 0; // looked up and cached
    const struct {
        // Part of a name matches in any case, and blanks around a number are ignored. A bar code
        // matches with or without its leading zeros, but not by a part, so "12" finds nothing, as
        // does an empty text.
        const char* text;
        std::int32_t row;
    } cases[] = {{"nakr", 2}, {"  A-1 ", 1}, {"123", 2}, {"000123", 2}, {"12", 0}, {"", 0}, {"xyz", 0}};
    for (const auto& c : cases) EXPECT_EQ(tow__FindOnDok(QString::fromUtf8(c.text), false), c.row) << c.text;
    EXPECT_GT(dokLines[2].goodsRec, 0);

    std::int32_t top = 0;
    DokLineHooks hooks;
    hooks.scrollTop = [&](std::int32_t row) { top = row; };
    tow__setHooks(hooks);
    // With true the search also scrolls to the row it found and asks for the goods information,
    // which the recorded calls show.
    EXPECT_EQ(tow__FindOnDok(QStringLiteral("śruba"), true), 1);
    EXPECT_EQ(top, 1);
    ASSERT_FALSE(TInfo_calls().empty());
    EXPECT_EQ(TInfo_calls().back().goods, ids::goodsA);
    tow__setHooks({});
}

TEST_F(LinesTest, QtyChangeSinceTheLoad)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    // Builds a line as it would stand after edits: the goods and quantity now, against those it
    // had when loaded. A stored goods of 0 marks a line added since.
    const auto stored
        = [&](std::int32_t goods, std::int32_t storedGoods, const char* qty, const char* storedQty) -> DokLine& {
        DokLine& l = line(goods, "1", qty);
        l.storedIDT = storedGoods;
        l.storedQty = m(storedQty);
        return l;
    };
    stored(ids::goodsA, ids::goodsA, "3", "5"); // lowered
    stored(ids::goodsA, 0, "4", "0"); // new
    stored(ids::goodsB, ids::goodsA, "1", "2"); // A replaced by B
    stored(ids::goodsKit, ids::goodsKit, "0", "6").deleted = 1; // deleted
    EXPECT_EQ(tow__QtyChange(ids::goodsA), m("0")); // -2 + 4 - 2
    // The replaced line counts for both goods: its stored 2 is taken from A and its present 1 is
    // added to B.
    EXPECT_EQ(tow__QtyChange(ids::goodsB), m("1"));
    // A deleted line gives back all of its stored quantity.
    EXPECT_EQ(tow__QtyChange(ids::goodsKit), m("-6"));
    EXPECT_EQ(tow__QtyChange(ids::goodsService), m("0"));
}

TEST_F(LinesTest, QuantityCutAndRoundedByItsUnit)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    line(ids::goodsA, "1", "0");
    EXPECT_EQ(tow__SetQty(1, m("2.6"), false), m("3")); // "szt." has no decimals
    // Set on the line alone, while the card keeps its unit, so the rounding goes by the line's
    // unit. Halves go up: 2.125 gives 2.13.
    dokLines[1].JEDNOSTKA = 3; // "kg." two
    EXPECT_EQ(tow__SetQty(1, m("2.125"), false), m("2.13"));
    // Larger quantities are cut to 999999.
    EXPECT_EQ(tow__SetQty(1, m("1234567"), false), m("999999"));
}

TEST_F(LinesTest, StockRecordsOfTheLines)
{
    ASSERT_EQ(dok__New(QStringLiteral("W"), 0), 0);
    line(ids::goodsA, "0.5", "1");
    line(ids::goodsService, "100", "1");
    line(ids::goodsB, "0.2", "1");
    // Row 0 stands for all lines. Mind the argument order: the store comes first here, but second
    // in tow__CreateMagRec.
    tow__FindMagRec(ids::magStocktaking, 0);
    EXPECT_GT(dokLines[1].stockRec, 0);
    EXPECT_EQ(dokLines[2].stockRec, 0);
    EXPECT_EQ(dokLines[3].stockRec, 0);
    Money a, p;
    EXPECT_EQ(tow__LineStan(1, a, p), 0);
    EXPECT_EQ(p, m("5"));
    EXPECT_EQ(tow__LineStan(2, a, p), 1); // a service without a record
    // Goods without a stock record are not an error: the result is 0 and the stock is reported as
    // zero, while a service gives 1 and a missing row -1.
    EXPECT_EQ(tow__LineStan(3, a, p), 0);
    EXPECT_EQ(p, Money());
    EXPECT_EQ(tow__LineStan(9, a, p), -1);
    EXPECT_EQ(tow__CreateMagRec(0, ids::magStocktaking), 0);
    EXPECT_GT(dokLines[3].stockRec, 0);
    EXPECT_EQ(tow__CreateMagRec(9, 0), 1);
    tow__FindMagRec(ids::magStocktaking, 3);
    // The search also leaves hTowMag standing on the record it found.
    EXPECT_EQ(dokLines[3].stockRec, z4recNo(hTowMag));
}

TEST_F(LinesTest, DefaultDiscountPerLine)
{
    // Ten percent for goods group 2 and contractor group 1; it has no effect until option 2 is set
    // further down.
    append(hRabaty, {{"IDLAN", fl4.branchId}, {"GTOW", 2}, {"GOS", 1}, {"RABAT", 10.0}});
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    ASSERT_EQ(OpenDok.prof.discountMode, 1);
    OpenDok.RABAT = m("5");
    line(ids::goodsA, "10", "1");
    // No contractor is set, so the document's 5 % applies: 10 becomes 9.5.
    tow__DefaultDiscount(1);
    EXPECT_EQ(dokLines[1].price, m("9.5"));
    EXPECT_EQ(dokLines[1].EXSTR, QStringLiteral("5"));
    ASSERT_EQ(dok__SetOsoba(ids::client), 0);
    dokSettings.paramRobocze = 2; // the discount table for the contractor's group
    line(ids::goodsA, "10", "1");
    // Now the table's 10 % is used instead of the document's 5 %, so 10 becomes 9.
    tow__DefaultDiscount(2);
    EXPECT_EQ(dokLines[2].price, m("9"));
    EXPECT_EQ(dokLines[2].EXSTR, QStringLiteral("10"));
}

} // namespace
