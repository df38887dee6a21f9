// Stock history on a real TOW_DOK and TOW_SYS: the valuation order asked once (also by two
// stations at once), the incremental update, the queries and the recalculation, each
// driven as the line-save code drives them, held against a table of worked examples and
// against a reference model of the valuation over random histories.
#include "trade_fixture.h"

#include "trade/T3_HIST.h"

#include "data/T_PROJ.h"
#include "platform/engine/engine.h"
#include "ui/MV_UTILS.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <vector>

using namespace tradetest;

namespace {

// A double that Money cannot hold comes back as zero rather than as an error, so an expected value
// written out of range would quietly compare against 0.
Money m(double v) { return Money::fromDouble(v).value_or(Money()); }
// Reads from whatever record TOW_DOK stands on, so a z4go must come first; the helpers exval and
// cena below pair the two.
Money readM(int field) { return m(z4readDouble(hTowDok, field)); }

// Positions of TOW_DOK's fields as the z4 calls take them; the item, warehouse and date are read
// below by the bare numbers 4, 5 and 6. F_EXVAL changes its meaning with the line: on a receipt it
// is the quantity already consumed, on an issue the value of one unit, and on a "**" record the
// backlog's quantity.
enum : int { F_IDF = 2, F_ILOSC = 8, F_CENA = 9, F_EXVAL = 10, F_FLAGS = 12, F_PM = 14 };
constexpr std::int32_t kGoods = 1;

// Decides the sign of a line in the book and in the model alike. A kind missing from this list,
// such as 'W' or 'O', is treated as an issue and gets "-H" as its stock mark.
bool isReceipt(char kind) { return kind == 'P' || kind == 'J' || kind == 'Z' || kind == 'Y' || kind == '9'; }
QString dateOf(std::int32_t day) { return fm4dateToDbf(day); }

// The line-save code's side of the history, as the engine's callers must drive it.
class Book {
public:
    // Moves in steps of 2, so the first line gets 102 and 101 stays unused. A test that needs a
    // transfer raises it by 2 itself, passes the result as the transfer out's id and uses that id
    // less 1 for the transfer in.
    int nextIdf = 100;

    // Appends a line of a kind and brings the history up to date: its record number.
    std::int32_t add(char kind, std::int32_t idm, std::int32_t day, Money qty, Money price,
                     const QString& exstr = QString(), std::int32_t idf = 0)
    {
        if (idf == 0) {
            nextIdf += 2; // the id below each document stays free for a transfer in
            idf = nextIdf;
        }
        // EXVAL starts at 0 because working it out is the update's job. POZ is 1 on each line
        // added here, which packed() below relies on when a return names its issue.
        const std::int32_t rec = append(hTowDok,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDF", idf},
                                         {"POZ", 1},
                                         {"IDT", kGoods},
                                         {"IDM", idm},
                                         {"CDATA", day},
                                         {"ILOSC", qty.toDouble()},
                                         {"CENA", price.toDouble()},
                                         {"EXVAL", 0.0},
                                         {"EXSTR", exstr},
                                         {"RDOK", QString(QChar(kind))},
                                         {"PM", isReceipt(kind) ? QStringLiteral("+H") : QStringLiteral("-H")}});
        z4go(hTowDok, rec);
        // The change of stock is signed from the warehouse's side: a receipt of 10 passes +10, an
        // issue of 15 passes -15.
        update(rec, isReceipt(kind) ? qty : -qty);
        return rec;
    }
    // A new quantity of a line.
    void change(std::int32_t rec, Money qty)
    {
        z4go(hTowDok, rec);
        // The old quantity has to be read before the write replaces it, since the change of stock
        // is the difference of the two.
        const Money old = readM(F_ILOSC);
        z4writeDouble(qty.toDouble(), hTowDok, F_ILOSC);
        z4flush(hTowDok);
        const bool receipt = z4readStr(hTowDok, F_PM) == QLatin1String("+H");
        // A receipt cut from 10 to 7 gives 7 - 10 = -3; an issue cut from 15 to 10 gives 15 - 10 =
        // +5. The positive change on an issue is how update() recognises a lowered issue.
        update(rec, receipt ? qty - old : old - qty);
    }
    void remove(std::int32_t rec)
    {
        z4go(hTowDok, rec);
        // Warehouse and date are taken while the line still exists, because the two history calls
        // after the deletion need them. No his4UpdateLine is made for a removed line: what it
        // consumed or supplied is put right by the recalculation, if his4NeedsRecalc asks for one.
        const std::int32_t idm = z4readLong(hTowDok, 5);
        const QString date = z4readDate(hTowDok, 6);
        z4delete(hTowDok);
        z4flush(hTowDok);
        if (his4NeedsRecalc("", idm, kGoods, date) != 0) his4Recalculate("", idm, kGoods, date);
    }
    // What the save does after writing a line with the change of stock it caused.
    void update(std::int32_t rec, Money delta)
    {
        z4go(hTowDok, rec);
        // The keys are read before his4UpdateLine, and the check after it demands that TOW_DOK
        // still stands on the line: his4NeedsRecalc judges the current record, so a moved position
        // would give the answer for a different line.
        const std::int32_t idm = z4readLong(hTowDok, 5);
        const QString date = z4readDate(hTowDok, 6);
        const bool issue = z4readStr(hTowDok, F_PM) == QLatin1String("-H");
        his4UpdateLine(delta);
        EXPECT_EQ(z4recNo(hTowDok), rec) << "the update leaves TOW_DOK on the line";
        ++updates;
        // A lowered issue is recalculated without asking, since his4UpdateLine leaves the receipts
        // as consumed as before and merely raises the unit value. In the other cases
        // his4NeedsRecalc decides, and it answers 0 for the last line of the newest day, where the
        // update alone is enough.
        if (issue && delta > Money()) {
            his4Recalculate("", idm, kGoods, date);
            ++recalcs;
        } else if (his4NeedsRecalc("", idm, kGoods, date) != 0) {
            his4Recalculate("", idm, kGoods, date);
            ++recalcs;
        }
    }
    // The recalculations are counted so that a test can demand none, as for lines entered in date
    // order, or at least one, as at the end of a model run. Those started by remove() are not
    // counted.
    int updates = 0, recalcs = 0;
};

// Reading a value moves TOW_DOK to that record and leaves it there. A test that next calls
// something working on the current line must go back to that line first.
Money exval(std::int32_t rec)
{
    z4go(hTowDok, rec);
    return readM(F_EXVAL);
}
Money cena(std::int32_t rec)
{
    z4go(hTowDok, rec);
    return readM(F_CENA);
}
// The text by which a customer return names its issue in EXSTR: the issue's id and its position,
// which is 1 for lines added through Book, then a space. A different layout would cut the return
// off from its issue.
QString packed(std::int32_t idf) { return ut7packNum(idf, 4) + ut7packNum(1, 3) + QStringLiteral(" "); }
std::int32_t idfOf(std::int32_t rec)
{
    z4go(hTowDok, rec);
    return z4readLong(hTowDok, F_IDF);
}
// The backlog record's quantity, 0 without one.
Money backlogOf(std::int32_t idm)
{
    // Walks the records by number and takes the first one not deleted that has the mark "**" for
    // this warehouse and item. A backlog record holding 0 and no record at all give the same
    // answer, so tests can state that nothing is owed without caring which it is.
    for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) == 0 && z4readStr(hTowDok, F_PM) == QLatin1String("**") && z4readLong(hTowDok, 5) == idm
            && z4readLong(hTowDok, 4) == kGoods)
            return readM(F_EXVAL);
    }
    return Money();
}

void emptyTable(dbHndl h)
{
    // Deleted records are made visible first so that the loop by record number reaches them too.
    // Packing afterwards empties the table physically, and the next record appended is number 1
    // again, which tests reading record 1 depend on.
    z4hideDeleted(h, 0);
    for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
        z4go(h, r);
        z4delete(h);
    }
    z4flush(h);
    z4pack(h);
}

// Gives each test an open TOW_DOK and TOW_SYS, warehouses and a history module without a chosen
// order. A test then normally calls choose() before it adds lines, as the first start of a data
// set would, and checks the message boxes collected since they were last cleared.
class History : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        fl4closeAll();
        // TOW_SYS is opened once by itself, everything is closed, and the tables are then opened
        // together. A failed ASSERT here keeps the test's body from running, so the tests need not
        // check their handles.
        ASSERT_NE(openInPasses([] { return sys4Open(0); }), 0);
        fl4closeAll();
        ASSERT_TRUE(openTables());
        ASSERT_NE(sys4Open(0), 0);
        seedWarehouses();
        // The chosen order is state of the history module and not just of the tables, so it is
        // dropped here; otherwise a test could inherit the order of the one before.
        his4resetForTests();
    }
    // The first start of the data set, the order chosen and confirmed.
    void choose(bool fifo)
    {
        // Both answers are queued before the call, because the question and its confirmation are
        // shown from inside his4LoadFifoLifo. The boxes are cleared at the end so that later
        // checks see what came after the choice.
        ib7seam::answer(fifo ? IB7_YES : IB7_NO);
        ib7seam::answer(IB7_YES);
        his4LoadFifoLifo();
        ASSERT_EQ(his4IsFifo(), fifo);
        ASSERT_FALSE(appEndCalled());
        ib7seam::clearBoxes();
    }
    bool noteShown()
    {
        // Searches the boxes shown since the last clearBoxes, comparing the start of the title
        // because the note carries more text after it. Clear the boxes before an action whose
        // silence is to be tested.
        for (const auto& b : ib7seam::boxes())
            if (b.title.startsWith(trtext::finalStateError)) return true;
        return false;
    }
};

// --- The order, asked once ----------------------------------------------------------------

TEST_F(History, TheOrderIsAskedOnceAndKept)
{
    // Giving up at either box ends the program: Cancel at the question, or No at the confirmation.
    // The order then reads as FIFO even where LIFO had been picked, as in the last case, since an
    // unconfirmed choice does not count.
    struct Case {
        std::vector<ib7Answer> answers;
        bool ended, fifo;
    } cases[] = {
        {{IB7_YES, IB7_YES}, false, true}, {{IB7_NO, IB7_YES}, false, false}, {{IB7_CANCEL}, true, true},
        {{IB7_YES, IB7_NO}, true, true},   {{IB7_NO, IB7_NO}, true, true},
    };
    for (const Case& c : cases) {
        resetProgramForTests();
        // The end callback does nothing here, so an ended program returns to the test, where
        // appEndCalled() tells that it happened. The peer program's callback really exits.
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::clearBoxes();
        for (ib7Answer a : c.answers) ib7seam::answer(a);
        his4LoadFifoLifo();
        EXPECT_EQ(appEndCalled(), c.ended);
        EXPECT_EQ(his4IsFifo(), c.fifo);
        ASSERT_EQ(ib7seam::boxes().size(), c.answers.size());
        EXPECT_EQ(ib7seam::boxes()[0].title, trtext::fifoQuestion);
        EXPECT_EQ(ib7seam::boxes()[0].flags & 15, 3); // Yes, No, Cancel
        if (c.answers.size() > 1) {
            EXPECT_EQ(ib7seam::boxes()[1].title, c.answers[0] == IB7_YES ? trtext::fifoConfirm : trtext::lifoConfirm);
        }
        // A program that ended must leave TOW_DOK empty, so that the next start asks again; a
        // confirmed choice leaves exactly one record, which holds the order.
        EXPECT_EQ(z4recCount(hTowDok), c.ended ? 0 : 1);
        if (c.ended) continue;
        // Read back at the next start without a question; then the record stays alone.
        ib7seam::clearBoxes();
        // The trace is switched on first to make the check after the load mean something:
        // his4SetTrace(0) returning 0 shows that the load had already turned it off.
        his4SetTrace(1);
        his4LoadFifoLifo();
        EXPECT_EQ(his4IsFifo(), c.fifo);
        EXPECT_EQ(his4SetTrace(0), 0) << "the start switches the detail off";
        EXPECT_TRUE(ib7seam::boxes().empty());
        z4go(hTowDok, 1);
        EXPECT_EQ(z4readStr(hTowDok, F_FLAGS), c.fifo ? "" : "1");
        // Removing the order's record makes the table empty again, so the next case is asked as on
        // a first start. Without the pack the deleted record would still be counted.
        z4delete(hTowDok);
        z4flush(hTowDok);
        z4pack(hTowDok);
    }
}

TEST_F(History, LinesWithoutTheRecordAreFifoWithoutAQuestion)
{
    Book b;
    // One line and no record of the order: data in use already. The load settles on FIFO without a
    // box and adds the record, hence a count of 2.
    append(hTowDok, {{"IDLAN", fl4.branchId}, {"IDF", 7}, {"POZ", 1}, {"IDT", kGoods}, {"IDM", 1}});
    his4LoadFifoLifo();
    EXPECT_TRUE(his4IsFifo());
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(z4recCount(hTowDok), 2);
}

TEST_F(History, TwoStationsStartingAtOnceAskOnce)
{
    // The first station holds its question open while the second starts.
    testsupport::PeerProcess a, b;
    for (auto* p : {&a, &b}) {
        // All peers are brought up to open tables before a load is sent, so the contest is over
        // the lock during the question and not over opening the files.
        ASSERT_TRUE(p->start(QStringLiteral("hist_peer"), {dir.path(), p == &a ? "STAN2" : "STAN3"}));
        ASSERT_EQ(p->readLine().value_or(QString()), "ready");
        ASSERT_EQ(p->ask("open"), "opened 1");
    }
    a.send("load Cancel");
    // Waiting for "asking" proves that the first station is inside its question, holding TOW_DOK
    // locked, before the second one starts. Sent any earlier, the second load could win the lock
    // and the test would depend on timing.
    ASSERT_EQ(a.readLine().value_or(QString()), "asking");
    b.send("load No Yes");
    ASSERT_EQ(b.readLine().value_or(QString()), "waiting");
    // Cancel ends the first station and writes nothing; the second then asks.
    a.send("go");
    EXPECT_EQ(a.readLine().value_or(QString()), "ended");
    // 3 is the exit code that hist_peer's end callback uses, which tells an ending by Cancel from
    // a normal exit with 0.
    EXPECT_EQ(a.finish(), 3);
    ASSERT_EQ(b.readLine().value_or(QString()), "asking");
    testsupport::PeerProcess c;
    ASSERT_TRUE(c.start(QStringLiteral("hist_peer"), {dir.path(), "STAN4"}));
    ASSERT_EQ(c.readLine().value_or(QString()), "ready");
    ASSERT_EQ(c.ask("open"), "opened 1");
    // This station's queued answers would choose FIFO while the second station's choose LIFO. Its
    // reply "loaded 0 0" therefore shows both that the other station's order was adopted and that
    // none of its own answers was used.
    c.send("load Yes Yes");
    ASSERT_EQ(c.readLine().value_or(QString()), "waiting");
    b.send("go");
    EXPECT_EQ(b.readLine().value_or(QString()), "loaded 0 2");
    EXPECT_EQ(c.readLine().value_or(QString()), "loaded 0 0") << "the third station reads the record, no question";
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(c.finish(), 0);
    // The record was written by another process, so this one refreshes its view of the table
    // before counting.
    z4refresh(hTowDok);
    ASSERT_EQ(z4recCount(hTowDok), 1);
    z4go(hTowDok, 1);
    EXPECT_EQ(z4readStr(hTowDok, F_FLAGS), "1");
}

// --- The worked examples, in both orders ---------------------------------------------------

TEST_F(History, TheExamplesInBothOrders)
{
    // Each example runs under both orders and gets the order as an argument; the expected values
    // differ where the order matters. Add an example as a further entry with a name of its own,
    // which is what a failure prints.
    struct Example {
        const char* name;
        std::function<void(Book&, bool fifo)> run;
    };
    const QString sep = QString(fm4decimalSep.isNull() ? QChar(u',') : fm4decimalSep);
    // The breakdown texts use the program's decimal separator, so the numbers in the expected
    // texts are written with a point and converted. A comma is assumed where no separator is set.
    const auto num = [&](const char* text) { return QString::fromLatin1(text).replace('.', sep); };
    const Example examples[] = {
        {"15 against 10 + 10",
         [](Book& b, bool fifo) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto r2 = b.add('P', 1, 45001, m(10), m(3));
             const auto w = b.add('W', 1, 45002, m(15), m(9));
             // First in, first out takes 10 x 2 + 5 x 3 = 35, last in, first out 10 x 3 + 5 x 2 =
             // 40. The issue's own price of 9 plays no part in its value. No recalculation is
             // expected because the lines arrive in date order.
             EXPECT_EQ(exval(r1), fifo ? m(10) : m(5));
             EXPECT_EQ(exval(r2), fifo ? m(5) : m(10));
             EXPECT_EQ(exval(w), fifo ? m(2.33) : m(2.67)); // 35 / 15 and 40 / 15
             EXPECT_EQ(b.recalcs, 0);
         }},
        {"an issue dated before a receipt it consumes",
         [](Book& b, bool) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto r2 = b.add('P', 1, 45005, m(10), m(3));
             // The update alone: 10 valued, 5 taken from the later receipt without value.
             z4go(hTowDok,
                  append(hTowDok,
                         {{"IDLAN", fl4.branchId},
                          {"IDF", 99},
                          {"POZ", 1},
                          {"IDT", kGoods},
                          {"IDM", 1},
                          {"CDATA", 45003},
                          {"ILOSC", 15.0},
                          {"RDOK", "W"},
                          {"PM", "-H"}}));
             const auto w = z4recNo(hTowDok);
             his4UpdateLine(m(-15));
             // The value is 10 x 2 = 20 spread over all 15 units, which gives 1.33. The 5 units
             // taken from the later receipt count as consumed there but add nothing to the value.
             EXPECT_EQ(exval(w), m(1.33));
             EXPECT_EQ(exval(r2), m(5));
             z4go(hTowDok, w);
             ASSERT_EQ(his4NeedsRecalc("", 1, kGoods, dateOf(45003)), -1) << "a later checkpoint";
             // The recalculation: only the earlier receipt's value; the rest a backlog the
             // next receipt covers.
             his4Recalculate("", 1, kGoods, dateOf(45003));
             EXPECT_EQ(exval(w), m(1.33));
             EXPECT_EQ(exval(r1), m(10));
             EXPECT_EQ(exval(r2), m(5));
             EXPECT_EQ(backlogOf(1), Money());
         }},
        {"a backlog of 2 covered by the next receipt of 5",
         [](Book& b, bool) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto w = b.add('W', 1, 45001, m(12), m(9));
             // An issue of 12 finds 10, so 2 are owed. Its unit value is 20 / 12 = 1.67, the
             // uncovered units being counted in the quantity but not in the value.
             EXPECT_EQ(backlogOf(1), m(2));
             EXPECT_EQ(exval(r1), m(10));
             EXPECT_EQ(exval(w), m(1.67));
             Money v;
             EXPECT_EQ(his4StateAct("", 1, kGoods, v), m(-2)) << "the backlog lowers the current stock";
             const auto r2 = b.add('P', 1, 45002, m(5), m(3));
             // 2 of the 5 units go to the backlog at once, so the receipt starts out with 2
             // consumed. What is left is 3 units at 3.00, the stock value of 9 checked below.
             EXPECT_EQ(exval(r2), m(2));
             EXPECT_EQ(backlogOf(1), Money());
             EXPECT_EQ(his4StateAct("", 1, kGoods, v), m(3));
             EXPECT_EQ(v, m(9));
             // Warehouse 0 after a traced computation: its notice, and not that breakdown.
             his4SetTrace(1);
             his4StateAct("", 1, kGoods, v);
             EXPECT_FALSE(his4Detail().isEmpty());
             ib7seam::answer(IB7_OK);
             EXPECT_EQ(his4StateAct("", 0, kGoods, v), Money());
             EXPECT_EQ(his4Detail(), QString());
             his4SetTrace(0);
         }},
        {"a lowered issue",
         [](Book& b, bool fifo) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto r2 = b.add('P', 1, 45001, m(10), m(3));
             const auto w = b.add('W', 1, 45002, m(15), m(9));
             // The update alone leaves the receipts and raises the unit value ...
             z4go(hTowDok, w);
             z4writeDouble(10, hTowDok, F_ILOSC);
             z4flush(hTowDok);
             his4UpdateLine(m(5));
             // The update has just the rounded unit value to work from: 2.33 x 15 / 10 = 3.495
             // becomes 3.50, and 2.67 x 15 / 10 = 4.005 becomes 4.01. Both are interim figures.
             EXPECT_EQ(exval(w), fifo ? m(3.50) : m(4.01));
             EXPECT_EQ(exval(r1), fifo ? m(10) : m(5));
             EXPECT_EQ(exval(r2), fifo ? m(5) : m(10));
             // ... until the recalculation the caller runs at once.
             his4Recalculate("", 1, kGoods, dateOf(45002));
             // Valued afresh, the 10 units come from a single receipt: the older one at 2 under
             // FIFO, the newer one at 3 under LIFO. The other receipt is whole again.
             EXPECT_EQ(exval(w), fifo ? m(2) : m(3));
             EXPECT_EQ(exval(r1), fifo ? m(10) : Money());
             EXPECT_EQ(exval(r2), fifo ? Money() : m(10));
         }},
        {"an issue of 0",
         [](Book& b, bool) {
             b.add('P', 1, 45000, m(10), m(2));
             z4go(hTowDok,
                  append(hTowDok,
                         {{"IDLAN", fl4.branchId},
                          {"IDF", 99},
                          {"POZ", 1},
                          {"IDT", kGoods},
                          {"IDM", 1},
                          {"CDATA", 45001},
                          {"ILOSC", 0.0},
                          {"EXVAL", 4.5},
                          {"RDOK", "W"},
                          {"PM", "-H"}}));
             const auto w = z4recNo(hTowDok);
             his4UpdateLine(Money());
             // The line was stored with 4.5, so a 0 here shows that the update wrote it. With a
             // quantity of 0 there is nothing to divide the value by, and the unit value has to
             // come out as zero.
             EXPECT_EQ(exval(w), Money());
         }},
        {"his4NeedsRecalc",
         [](Book& b, bool) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto r2 = b.add('P', 1, 45000, m(10), m(2));
             // The answer depends on the record TOW_DOK stands on as well as on the arguments, so
             // the position is set before each group of checks. 0 means that the update was
             // enough, -1 that a recalculation is needed.
             z4go(hTowDok, r2);
             EXPECT_EQ(his4NeedsRecalc("", 1, kGoods, dateOf(45000)), 0) << "the last line of the newest day";
             z4go(hTowDok, r1);
             EXPECT_EQ(his4NeedsRecalc("", 1, kGoods, dateOf(45000)), -1) << "not the last line of its day";
             EXPECT_EQ(his4NeedsRecalc("", 2, kGoods, dateOf(45000)), -1) << "another warehouse";
             EXPECT_EQ(his4NeedsRecalc("", 1, kGoods, dateOf(45001)), -1) << "another date";
             // The issue on 45004 moves the last checkpoint past 45000. The same line that needed
             // nothing a moment ago now lies before a checkpoint whose stock would have to follow
             // its changes.
             b.add('W', 1, 45004, m(1), m(9));
             z4go(hTowDok, r2);
             EXPECT_EQ(his4NeedsRecalc("", 1, kGoods, dateOf(45000)), -1) << "before the last checkpoint";
         }},
        {"stock 8 worth 24.00 or 16.00",
         [&](Book& b, bool fifo) {
             b.add('P', 1, 45000, m(10), m(2));
             b.add('P', 1, 45001, m(10), m(3));
             b.add('W', 1, 45002, m(12), m(9));
             his4SetTrace(1);
             Money v;
             // 20 units come in and 12 go out. FIFO uses up the first receipt and 2 of the second,
             // leaving 8 x 3 = 24; LIFO uses up the second and 2 of the first, leaving 8 x 2 = 16.
             EXPECT_EQ(his4StateWart("", 1, kGoods, dateOf(45002), v), m(8));
             EXPECT_EQ(v, fifo ? m(24) : m(16));
             EXPECT_EQ(his4Detail(), fifo ? " (8 x " + num("3.00") + ")" : " (8 x " + num("2.00") + ")");
             // Before the issue: all 20, valued line by line.
             EXPECT_EQ(his4StateWart("", 1, kGoods, dateOf(45001), v), m(20));
             EXPECT_EQ(v, m(50));
             EXPECT_EQ(his4Detail(), " (10 x " + num("2.00") + ") (10 x " + num("3.00") + ")");
             EXPECT_EQ(his4StateWart("", 0, kGoods, dateOf(45002), v), m(8)) << "every active warehouse";
             EXPECT_EQ(v, fifo ? m(24) : m(16));
             his4SetTrace(0);
         }},
        {"sales of 10 with a return of 2 give 8",
         [](Book& b, bool) {
             b.add('P', 1, 45000, m(20), m(2));
             const auto w = b.add('W', 1, 45001, m(10), m(5));
             const auto z = b.add('Z', 1, 45002, m(2), m(2), packed(idfOf(w)));
             Money purchase, sales;
             // An end day of 0 leaves the period open, so the return on 45002 counts: 10 - 2 = 8
             // units, bought for 8 x 2 = 16 and sold for 8 x 5 = 40. With the end day 45001 in the
             // second call the return falls outside and 10 remain.
             EXPECT_EQ(his4SprzSum("", 1, kGoods, 45000, 0, purchase, sales), m(8));
             EXPECT_EQ(purchase, m(16));
             EXPECT_EQ(sales, m(40));
             sales = m(-1);
             EXPECT_EQ(his4SprzSum("", 0, kGoods, 45000, 45001, purchase, sales), m(10))
                 << "the return after the period";
             EXPECT_EQ(sales, Money()) << "no sales value asked for";
             EXPECT_EQ(cena(z), m(2));
         }},
        {"the last \"PJ\" line",
         [](Book& b, bool) {
             b.add('P', 1, 45000, m(20), m(2));
             const auto j = b.add('J', 1, 45002, m(5), m(2));
             b.add('W', 1, 45003, m(1), m(5));
             b.add('P', 2, 45004, m(1), m(2));
             // 0 means found, and TOW_DOK is then left on the line. The issue on 45003 is newer
             // but its kind is not in the list, so the 'J' line wins in warehouse 1.
             EXPECT_EQ(his4LastDok("", kGoods, 1, "PJ"), 0);
             EXPECT_EQ(z4recNo(hTowDok), j);
             EXPECT_EQ(his4LastDok("", kGoods, 0, "PJ"), 0);
             EXPECT_NE(z4recNo(hTowDok), j) << "all warehouses: the newer receipt";
             EXPECT_NE(his4LastDok("", kGoods, 1, "Z"), 0);
         }},
        {"a transfer out revalued reprices its transfer in",
         [](Book& b, bool fifo) {
             b.add('P', 1, 45000, m(10), m(2));
             // Reserves the pair of ids for the transfer: the transfer out takes idf and the
             // transfer in idf - 1, which is how the history finds one from the other.
             b.nextIdf += 2;
             const std::int32_t idf = b.nextIdf;
             const auto out = b.add('O', 1, 45002, m(5), Money(), QString(), idf);
             ASSERT_EQ(exval(out), m(2));
             const auto in = b.add('Y', 2, 45002, m(5), exval(out), QString(), idf - 1);
             const auto w2 = b.add('W', 2, 45003, m(2), m(9));
             EXPECT_EQ(exval(w2), m(2));
             // A receipt put in before the transfer changes what it takes.
             b.add('P', 1, fifo ? 44999 : 45001, m(10), fifo ? m(1) : m(4));
             EXPECT_EQ(exval(out), fifo ? m(1) : m(4));
             EXPECT_EQ(cena(in), fifo ? m(1) : m(4));
             EXPECT_EQ(exval(w2), fifo ? m(1) : m(4)) << "the receiving warehouse recalculated";
         }},
        {"a negative start stock becomes the backlog",
         [](Book& b, bool) {
             b.add('P', 1, 45000, m(5), m(2));
             b.add('W', 1, 45001, m(8), m(9));
             const auto r = b.add('P', 1, 45003, m(10), m(3));
             // 5 in and 8 out leave the stock at -3, so 3 of the 10 units are consumed as soon as
             // they arrive. The recalculation below must find the same 3 from the start stock
             // alone, as it begins after both earlier lines.
             ASSERT_EQ(exval(r), m(3));
             // Spoilt, then put right from a day on which the stock is -3.
             z4go(hTowDok, r);
             z4writeDouble(0, hTowDok, F_EXVAL);
             z4flush(hTowDok);
             his4Recalculate("", 1, kGoods, dateOf(45002));
             EXPECT_EQ(exval(r), m(3));
             EXPECT_EQ(backlogOf(1), Money());
         }},
        {"the breakdowns of an issue and of one line",
         [&](Book& b, bool fifo) {
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             b.add('P', 1, 45001, m(10), m(3));
             // The trace has to be on before the issue is added, because the breakdown is
             // collected while the line is valued.
             his4SetTrace(1);
             const auto w = b.add('W', 1, 45002, m(12), m(9));
             EXPECT_EQ(his4Detail(),
                       fifo ? " (10 x " + num("2.00") + ") (2 x " + num("3.00") + ")"
                            : " (10 x " + num("3.00") + ") (2 x " + num("2.00") + ")");
             Money stockValue, lineValue;
             QString stockText, lineText;
             z4go(hTowDok, w);
             ASSERT_EQ(his4LineWart(stockValue, stockText, lineValue, lineText), 0);
             // The receipts are worth 50 together. FIFO issues 10 x 2 + 2 x 3 = 26 and leaves 24;
             // LIFO issues 10 x 3 + 2 x 2 = 34 and leaves 16.
             EXPECT_EQ(lineValue, fifo ? m(26) : m(34));
             EXPECT_EQ(stockValue, fifo ? m(24) : m(16));
             EXPECT_EQ(lineText,
                       fifo ? " (10 x " + num("2.00") + ") (2 x " + num("3.00") + ")"
                            : " (10 x " + num("3.00") + ") (2 x " + num("2.00") + ")");
             EXPECT_EQ(stockText, fifo ? " (8 x " + num("3.00") + ")" : " (8 x " + num("2.00") + ")");
             z4go(hTowDok, r1);
             his4LineWart(stockValue, stockText, lineValue, lineText);
             EXPECT_EQ(lineValue, m(20));
             EXPECT_EQ(lineText, " (10 x " + num("2.00") + ")");
             // The stock is that right after the line, so for the first receipt it equals the line
             // itself, and the later receipt and issue do not show.
             EXPECT_EQ(stockValue, m(20));
             // More than is on hand: the rest uncovered.
             b.add('W', 1, 45003, m(10), m(9));
             EXPECT_EQ(his4Detail(),
                       fifo ? " (8 x " + num("3.00") + ") (!2 x 0)" : " (8 x " + num("2.00") + ") (!2 x 0)");
             his4SetTrace(0);
         }},
        {"a line that issues all stock is valued unit by unit, under LIFO too",
         [&](Book& b, bool fifo) {
             b.add('P', 1, 45000, m(5), m(1));
             b.add('P', 1, 45001, m(5), m(2));
             // Before the line: one more receipt and an issue of it.
             b.add('P', 1, 45002, m(4), m(3));
             b.add('W', 1, 45003, m(4), m(9));
             // The line takes every unit left, and two more than there are.
             const auto w = b.add('W', 1, 45004, m(12), m(9));
             Money stockValue, lineValue;
             QString stockText, lineText;
             his4SetTrace(1);
             z4go(hTowDok, w);
             ASSERT_EQ(his4LineWart(stockValue, stockText, lineValue, lineText), 0);
             his4SetTrace(0);
             // The ten units on hand: first in, first out the rest of the oldest receipts;
             // last in, first out the two older receipts whole (the issue before took the
             // newest).
             EXPECT_EQ(lineValue, fifo ? m(23) : m(15));
             EXPECT_EQ(stockValue, Money());
             EXPECT_EQ(stockText, QString());
             EXPECT_EQ(lineText,
                       fifo ? " (1 x " + num("1.00") + ") (5 x " + num("2.00") + ") (4 x " + num("3.00") + ")"
                            : " (5 x " + num("2.00") + ") (5 x " + num("1.00") + ")");
         }},
        {"the breakdown of every warehouse lists them in order",
         [&](Book& b, bool) {
             b.add('P', 1, 45000, m(3), m(2));
             b.add('P', 2, 45000, m(4), m(5));
             b.add('P', 2, 45001, m(1), m(6));
             his4SetTrace(1);
             Money v;
             EXPECT_EQ(his4StateWart("", 0, kGoods, dateOf(45002), v), m(8));
             // 3 x 2 + 4 x 5 + 1 x 6 = 32. The text runs by warehouse and then by receipt, and it
             // is the same for both orders because nothing has been issued.
             EXPECT_EQ(v, m(32));
             EXPECT_EQ(his4Detail(), " (3 x " + num("2.00") + ") (4 x " + num("5.00") + ") (1 x " + num("6.00") + ")");
             his4SetTrace(0);
         }},
        {"checkpoints after the last line, counts of the whole history",
         [](Book& b, bool) {
             b.add('P', 1, 45000, m(10), m(2));
             b.add('W', 1, 45001, m(4), m(9));
             const dbHndl h = sys4Handle();
             ASSERT_EQ(z4recCount(h), 1);
             // Spoils the one checkpoint in all three of its values: field 4 is its day, 5 the
             // stock and 6 the count of lines. The two recalculations below then show which of
             // them a partial and a full run put right.
             z4go(h, 1);
             z4writeStr("45010", h, 4);
             z4writeDouble(77, h, 5);
             z4writeLong(99, h, 6);
             z4flush(h);
             // No line from the day on: the checkpoint keeps its day and takes the stock.
             his4Recalculate("", 1, kGoods, dateOf(45005));
             z4go(h, 1);
             EXPECT_EQ(z4readStr(h, 4), "45010");
             EXPECT_EQ(m(z4readDouble(h, 5)), m(6));
             EXPECT_EQ(z4readLong(h, 6), 99);
             // An empty date means the history from its first line. The checkpoint goes back to
             // the last line's day with 2 lines; its stock was already corrected to 6 by the run
             // before, which is why just two writes are counted.
             his4Recalculate("", 1, kGoods, QString());
             z4go(h, 1);
             EXPECT_EQ(z4readStr(h, 4), "45001");
             EXPECT_EQ(m(z4readDouble(h, 5)), m(6));
             EXPECT_EQ(z4readLong(h, 6), 2);
             EXPECT_EQ(his4RecalcLines(), 2);
             EXPECT_EQ(his4RecalcWrites(), 2) << "the day and the count";
         }},
        {"inactive warehouses are left out, a broken receipt is reported",
         [this](Book& b, bool fifo) {
             const auto r3 = b.add('P', ids::magClosed, 45000, m(10), m(2));
             b.add('W', ids::magClosed, 45001, m(4), m(9));
             const auto r1 = b.add('P', 1, 45000, m(10), m(2));
             const auto r2 = b.add('P', 1, 45001, m(10), m(3));
             b.add('W', 1, 45002, m(15), m(9));
             // The receipt used up before the day the recalculation starts from is broken.
             const auto broken = fifo ? r1 : r2;
             for (const auto rec : {r3, broken}) {
                 z4go(hTowDok, rec);
                 z4writeDouble(1, hTowDok, F_EXVAL);
                 z4flush(hTowDok);
             }
             // The note about the broken receipt is a box that waits for an answer, so one is
             // queued before the call.
             ib7seam::answer(IB7_OK);
             his4Recalculate("", 0, kGoods, dateOf(45003));
             EXPECT_EQ(exval(r3), m(1)) << "the closed warehouse is not recalculated";
             EXPECT_TRUE(noteShown()) << "the receipt before the start stays broken";
             EXPECT_EQ(exval(broken), m(1));
             ib7seam::clearBoxes();
             // Starting from the first line rebuilds the consumed quantities from nothing, so the
             // spoilt 1 becomes 10 again and the other receipt keeps its 5. The boxes were cleared
             // just before, so the silence checked below belongs to this run.
             his4Recalculate("", 1, kGoods, QString());
             EXPECT_EQ(exval(broken), m(10));
             EXPECT_EQ(exval(fifo ? r2 : r1), m(5));
             EXPECT_FALSE(noteShown()) << "silent on sound data";
         }},
    };
    for (const bool fifo : {true, false}) {
        for (const Example& e : examples) {
            SCOPED_TRACE(std::string(e.name) + (fifo ? " (FIFO)" : " (LIFO)"));
            // Each example on an empty TOW_DOK and TOW_SYS.
            emptyTable(hTowDok);
            emptyTable(sys4Handle());
            his4resetForTests();
            choose(fifo);
            Book b;
            e.run(b, fifo);
            // The example whose name contains "broken" provokes the note on purpose and checks it
            // itself. The exemption hangs on that word, so keep it when renaming.
            if (std::string(e.name).find("broken") == std::string::npos) { EXPECT_FALSE(noteShown()); }
        }
    }
}

// Many lines of one item, most of them in date order and some put in before the newest:
// the stock at every day from the checkpoints and the lines after them equals the plain sum.
TEST_F(History, StockAtEveryDayEqualsTheSumOfTheLines)
{
    choose(true);
    std::mt19937 rng(4146);
    std::cout << "stock at every day: seed 4146" << std::endl;
    Book b;
    struct L {
        std::int32_t idm, day;
        Money signedQty;
    };
    std::vector<L> lines;
    std::int32_t today = 45000;
    for (int i = 0; i < 500; ++i) {
        today += std::int32_t(rng() % 3 == 0);
        // About one line in five is dated up to 29 days back. Such lines land before existing
        // checkpoints, whose stock must then be corrected, and that is the case this test is
        // after.
        const std::int32_t day = rng() % 5 == 0 ? today - std::int32_t(rng() % 30) : today;
        const std::int32_t idm = 1 + std::int32_t(rng() % 2);
        const Money qty = Money::fromUnits(std::int64_t(1 + rng() % 40) * 2500);
        const bool receipt = rng() % 5 < 3;
        b.add(receipt ? 'P' : 'W', idm, day, qty, m(2.5));
        lines.push_back({idm, day, receipt ? qty : -qty});
    }
    EXPECT_GT(z4recCount(sys4Handle()), 6) << "more than one checkpoint per warehouse";
    // The earliest possible line is on 45000 - 29 = 44971, so the loop starts on days without
    // stock, and it ends a day after the newest line. Stock may be negative on the way, as the
    // plain sum allows for.
    for (std::int32_t day = 44960; day <= today + 1; ++day) {
        Money all;
        for (const std::int32_t idm : {1, 2}) {
            Money sum;
            for (const L& l : lines)
                if (l.idm == idm && l.day <= day) sum += l.signedQty;
            ASSERT_EQ(his4StateAtDate("", idm, kGoods, dateOf(day)), sum) << idm << " at " << day;
            all += sum;
        }
        ASSERT_EQ(his4StateAtDate("", 0, kGoods, dateOf(day)), all) << day;
    }
}

// A receipt of 5 approved on a station stopped dead before its commit: the shared index took
// the approved line's keys (a kept rewrite moves them first), its record still holds the
// line as saved before (no stock mark). The check's sums read the two states apart: the note
// says that a save elsewhere is unfinished, not that the goods want a recount; once the
// record holds what its keys say, the check is silent.
TEST_F(History, LinesBehindTheirKeysAreToldAsASaveUnfinishedElsewhere)
{
    choose(true);
    Book b;
    b.add('P', 1, 45000, m(10), m(2.5));
    b.add('W', 1, 45001, m(3), m(2.5));
    // The line is appended complete, with its stock mark, so that the index gets the keys of a
    // finished save. The record alone is set back afterwards.
    const std::int32_t rec = append(hTowDok,
                                    {{"IDLAN", fl4.branchId},
                                     {"IDF", 300},
                                     {"POZ", 1},
                                     {"IDT", kGoods},
                                     {"IDM", 1},
                                     {"CDATA", 45002},
                                     {"ILOSC", 5.0},
                                     {"CENA", 2.5},
                                     {"EXVAL", 0.0},
                                     {"RDOK", QStringLiteral("P")},
                                     {"PM", QStringLiteral("+H")}});
    z4flush(hTowDok);
    const engine::Field* pm = dbData(hTowDok)->field(F_PM);
    // Writes past the engine, straight into the file, so the index keeps its keys. A DBF header
    // holds its own length in bytes 8 and 9 and the record length in 10 and 11, low byte first: 65
    // and 1 mean 65 + 256 = 321. A record begins with its deletion flag, and pm->offset() has to
    // count from there.
    const auto writePm = [&](const QByteArray& text) {
        QFile f(dataPath + "TOW_DOK.DBF");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(12);
        const int headerLen = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
        const int recLen = static_cast<unsigned char>(head[10]) | static_cast<unsigned char>(head[11]) << 8;
        ASSERT_TRUE(f.seek(headerLen + qint64(rec - 1) * recLen + pm->offset()));
        ASSERT_EQ(f.write(text), text.size());
    };
    // An ASSERT inside the lambda leaves just the lambda, so the caller has to check for a fatal
    // failure itself, or the test would go on with an unchanged file.
    ASSERT_NO_FATAL_FAILURE(writePm("  "));
    const auto shown = [&](const QString& lead) {
        for (const auto& box : ib7seam::boxes())
            if (box.title.startsWith(lead)) return true;
        return false;
    };
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    his4Recalculate("", 1, kGoods, QString());
    EXPECT_FALSE(noteShown()) << "no recount asked";
    EXPECT_TRUE(shown(trtext::finalStateUnfinished));
    ASSERT_NO_FATAL_FAILURE(writePm("+H"));
    ib7seam::clearBoxes();
    his4Recalculate("", 1, kGoods, QString());
    EXPECT_FALSE(noteShown());
    EXPECT_FALSE(shown(trtext::finalStateUnfinished));
}

// --- The reference model -------------------------------------------------------------------
// Plain lists, no engine: every warehouse's lines in the order of their day (and, within a
// day, of their record), an issue taking from the receipts before it in the valuation
// order, what they cannot give going to the backlog, which the next receipt covers.
// Transfers in are priced at their transfer out's unit value, customer returns at their
// issue's.
struct MLine {
    std::int32_t rec = 0;
    std::int32_t idf = 0;
    char kind = 'P';
    std::int32_t idm = 1, day = 0;
    Money qty, price;
    // A removed line is marked and stays in the list, because source holds indexes into it;
    // erasing an entry would make later lines point to the wrong issue or transfer.
    bool deleted = false;
    int source = -1; // a return's issue, a transfer in's transfer out
};

Money unitOf(Money value, Money qty)
{
    // The product is formed in 128 bits because the units of the value times the scale may not fit
    // in 64. The rounding has to end where the history's own does, which gives 2.33 for 35 / 15 in
    // the examples above. A quantity of 0 gives a unit value of 0.
    if (qty.isZero()) return Money();
    const auto units = money::divRoundHalfEven(__int128(value.units()) * Money::Scale, qty.units());
    return pj4round(3, money::fromWideUnits(units).value_or(Money()));
}

struct Model {
    // The four lists below run parallel to this one by index and are sized by run(). After a line
    // is added they are out of date, and too short, until the next run().
    std::vector<MLine> lines;
    bool fifo = true;
    // The state after the lines up to a day (all of them by default).
    std::vector<Money> used, value, unit, price;
    // Keyed by warehouse: the quantity owed, the stock, and the value of what the receipts still
    // hold. As with the lists above, they describe the day of the last run().
    std::map<std::int32_t, Money> backlog, stock, openValue;

    void runWarehouse(std::int32_t idm, std::int32_t until)
    {
        std::vector<int> order;
        for (int i = 0; i < int(lines.size()); ++i)
            if (!lines[i].deleted && lines[i].idm == idm && lines[i].day <= until) order.push_back(i);
        // Day first, record number second. A line entered late but dated earlier thus takes its
        // place among the older ones, which is what the recalculation has to reproduce.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return lines[a].day != lines[b].day ? lines[a].day < lines[b].day : lines[a].rec < lines[b].rec;
        });
        std::vector<int> held;
        Money owed, st;
        for (const int i : order) {
            const MLine& l = lines[i];
            if (isReceipt(l.kind)) {
                // A receipt pays the backlog before anything can be issued from it: with 2 owed
                // and 5 received, 2 are used at once and nothing is owed. Assigning used here also
                // clears the figure of the previous round.
                used[i] = std::min(owed, l.qty);
                owed -= used[i];
                held.push_back(i);
                st += l.qty;
                continue;
            }
            st -= l.qty;
            Money need = l.qty, v;
            for (std::size_t k = 0; k < held.size() && need > Money(); ++k) {
                // held grows in date order, so counting from its front gives the oldest receipt
                // and counting from its back the newest. Receipts already used up give 0 and the
                // search moves on.
                const int j = fifo ? held[k] : held[held.size() - 1 - k];
                const Money t = std::min(need, std::max(Money(), lines[j].qty - used[j]));
                used[j] += t;
                v += t * price[j];
                need -= t;
            }
            // What no earlier receipt could give is owed without a value, yet the unit value below
            // divides by the whole quantity: 12 issued from 10 at 2.00 gives 20 / 12.
            owed += need;
            value[i] = v;
            unit[i] = unitOf(v, l.qty);
        }
        Money open;
        for (const int j : held) open += (lines[j].qty - used[j]) * price[j];
        backlog[idm] = owed;
        stock[idm] = st;
        openValue[idm] = open;
    }
    // The default limit lies far beyond the day numbers used here and so takes in all lines. A
    // smaller one gives the state at the end of that day, and the results stay that way until the
    // next call.
    void run(std::int32_t until = 1 << 30)
    {
        const std::size_t n = lines.size();
        used.assign(n, Money());
        value.assign(n, Money());
        unit.assign(n, Money());
        // Resized and not cleared, so lines with a source start from the prices of the previous
        // run. That is just a starting point, since the rounds below replace them.
        price.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (lines[i].source < 0) price[i] = lines[i].price;
        // Transfers in and returns take their prices from lines that may themselves depend
        // on transfers: until nothing changes.
        for (int round = 0; round < 50; ++round) {
            for (const std::int32_t idm : {1, 2}) runWarehouse(idm, until);
            bool changed = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (lines[i].source < 0) continue;
                const Money p = unit[lines[i].source];
                changed = changed || price[i] != p;
                price[i] = p;
            }
            if (!changed) return;
        }
        ADD_FAILURE() << "the model's prices do not settle";
    }
};

class HistoryModel : public History {
protected:
    std::mt19937 rng;
    Book book;
    Model model;
    std::int32_t today = 45000;
    // compareDates begins on the day before this one, so no line may be dated earlier; someDay
    // holds to that.
    static constexpr std::int32_t kFirstDay = 44980;

    // A multiple of 5000 units, from lo to hi inclusive. hi must not be below lo, or the remainder
    // would be taken by 0 or by a wrapped number.
    Money halves(int lo, int hi) { return Money::fromUnits((lo + std::int64_t(rng() % unsigned(hi - lo + 1))) * 5000); }
    Money somePrice() { return Money::fromUnits((100 + std::int64_t(rng() % 900)) * 100); }
    std::int32_t someDay() { return rng() % 10 < 7 ? today : std::max(kFirstDay, today - std::int32_t(rng() % 15)); }
    std::int32_t someWarehouse() { return 1 + std::int32_t(rng() % 2); }

    int pick(const std::function<bool(const MLine&, int)>& ok)
    {
        // Returns an index into model.lines, or -1 when no line fits, and the step is then
        // skipped. Removed lines are left out before the condition is asked.
        std::vector<int> c;
        for (int i = 0; i < int(model.lines.size()); ++i)
            if (!model.lines[i].deleted && ok(model.lines[i], i)) c.push_back(i);
        return c.empty() ? -1 : c[rng() % c.size()];
    }
    // Tells whether a return that still exists refers to this issue. Removal uses it to keep such
    // an issue in place, as the return's price comes from it.
    bool named(int issue)
    {
        for (const MLine& l : model.lines)
            if (!l.deleted && l.kind == 'Z' && l.source == issue) return true;
        return false;
    }
    void add(char kind, std::int32_t idm, std::int32_t day, Money qty, Money price, int source = -1,
             const QString& exstr = QString(), std::int32_t idf = 0)
    {
        // Saves the line through the book first, because the model orders lines within a day by
        // the record number it returns. The id is read back since the book may have chosen it. For
        // a line with a source the model ignores the given price and derives its own.
        MLine l;
        l.kind = kind;
        l.idm = idm;
        l.day = day;
        l.qty = qty;
        l.price = price;
        l.source = source;
        l.rec = book.add(kind, idm, day, qty, price, exstr, idf);
        l.idf = idfOf(l.rec);
        model.lines.push_back(l);
    }

    // One random step, as a user's saves would make it.
    void step()
    {
        if (rng() % 2 == 0) ++today;
        const int what = int(rng() % 100);
        // Brings the model's values up to date before a choice is made, because the raised issue
        // below is picked by its unit value.
        model.run();
        // Out of 100 steps about 30 are receipts, 25 issues, 8 transfers, 7 returns, 10 changed
        // receipts, 7 raised and 7 lowered issues, and 6 removals. Changing the bounds changes the
        // history that a given seed stands for.
        if (what < 30) {
            add('P', someWarehouse(), someDay(), halves(1, 24), somePrice());
        } else if (what < 55) {
            add('W', someWarehouse(), someDay(), halves(1, 16), somePrice());
        } else if (what < 63) {
            const std::int32_t from = someWarehouse(), day = someDay();
            book.nextIdf += 2;
            const std::int32_t idf = book.nextIdf;
            add('O', from, day, halves(1, 12), Money(), -1, QString(), idf);
            const int out = int(model.lines.size()) - 1;
            // The transfer in is priced from the transfer out's stored unit value, so the other
            // line must be saved and valued first. 3 - from names the other of the warehouses 1
            // and 2.
            add('Y', 3 - from, day, model.lines[out].qty, exval(model.lines[out].rec), out, QString(), idf - 1);
        } else if (what < 70) {
            const int i = pick([](const MLine& l, int) { return l.kind == 'W'; });
            if (i < 0) return;
            const MLine issue = model.lines[i];
            // A return falls from 0 to 4 days after its issue but not after today, and takes at
            // most the issue's quantity. It is thus never dated before the line that prices it.
            const std::int32_t day = std::min(today, issue.day + std::int32_t(rng() % 5));
            const Money qty = std::min(issue.qty, halves(1, 6));
            add('Z', issue.idm, day, qty, exval(issue.rec), i, packed(issue.idf));
        } else if (what < 80) {
            const int i = pick([](const MLine& l, int) { return l.kind == 'P'; });
            if (i < 0) return;
            // The new quantity may be less than what issues have already taken from the receipt,
            // which forces those issues onto other receipts or into the backlog.
            model.lines[i].qty = halves(1, 30);
            book.change(model.lines[i].rec, model.lines[i].qty);
        } else if (what < 87) {
            // A raise is averaged with the stored unit value: only where that value is exact.
            const int i
                = pick([&](const MLine& l, int k) { return l.kind == 'W' && model.unit[k] * l.qty == model.value[k]; });
            // An issue of 15 worth 35 has the unit value 2.33, and 2.33 x 15 = 34.95 is not 35, so
            // it is passed over. One of 10 taken at 2.00 qualifies.
            if (i < 0) return;
            model.lines[i].qty += halves(1, 6);
            book.change(model.lines[i].rec, model.lines[i].qty);
        } else if (what < 94) {
            const int i = pick([](const MLine& l, int) { return l.kind == 'W' && l.qty > Money::fromUnits(5000); });
            if (i < 0) return;
            // The condition above guarantees at least 10000 units, so the upper bound is 1 or more
            // and the new quantity is truly lower. At 5000 units the bound would be 0 and halves
            // would have no range.
            model.lines[i].qty = halves(1, int(model.lines[i].qty.units() / 5000) - 1);
            book.change(model.lines[i].rec, model.lines[i].qty);
        } else {
            // Transfers are not removed, nor are issues that a return still names. The source of a
            // remaining line therefore exists, and its unit value can be relied on for the price.
            const int i = pick([&](const MLine& l, int k) {
                return (l.kind == 'P' || l.kind == 'Z' || l.kind == 'W') && !(l.kind == 'W' && named(k));
            });
            if (i < 0) return;
            model.lines[i].deleted = true;
            book.remove(model.lines[i].rec);
        }
    }

    // The lines beside the model's values, for a failing seed.
    void dump()
    {
        model.run();
        for (std::size_t i = 0; i < model.lines.size(); ++i) {
            const MLine& l = model.lines[i];
            std::cerr << i << " rec " << l.rec << " " << l.kind << " w" << l.idm << " d" << l.day << " q "
                      << l.qty.toText().toStdString() << (l.deleted ? " DEL" : "") << " ex "
                      << exval(l.rec).toText().toStdString() << " model "
                      << (isReceipt(l.kind) ? model.used[i] : model.unit[i]).toText().toStdString() << " price "
                      << cena(l.rec).toText().toStdString() << "/" << model.price[i].toText().toStdString() << "\n";
        }
        for (const std::int32_t idm : {1, 2})
            std::cerr << "backlog " << idm << " " << backlogOf(idm).toText().toStdString() << " model "
                      << model.backlog[idm].toText().toStdString() << "\n";
    }
    // Every line's values and each warehouse's backlog against the model.
    void compareLines()
    {
        // Run again over all days, since compareDates leaves the model at the state of a single
        // day. A receipt is compared by consumed quantity and price, an issue by its unit value
        // alone.
        model.run();
        for (std::size_t i = 0; i < model.lines.size(); ++i) {
            const MLine& l = model.lines[i];
            if (l.deleted) continue;
            SCOPED_TRACE("line " + std::to_string(i) + " kind " + l.kind + " day " + std::to_string(l.day));
            if (isReceipt(l.kind)) {
                ASSERT_EQ(exval(l.rec).toText(), model.used[i].toText()) << "consumed";
                ASSERT_EQ(cena(l.rec).toText(), model.price[i].toText()) << "price";
            } else {
                ASSERT_EQ(exval(l.rec).toText(), model.unit[i].toText()) << "unit value";
            }
        }
        for (const std::int32_t idm : {1, 2}) ASSERT_EQ(backlogOf(idm).toText(), model.backlog[idm].toText()) << idm;
    }
    // Stock and value at every date, and each checkpoint's stock at its day.
    void compareDates()
    {
        for (std::int32_t day = kFirstDay - 1; day <= today + 1; ++day) {
            // The model is worked out anew up to this day, while the history must reach the same
            // figures from its stored checkpoints and lines.
            model.run(day);
            SCOPED_TRACE("day " + std::to_string(day));
            Money all;
            for (const std::int32_t idm : {1, 2}) {
                ASSERT_EQ(his4StateAtDate("", idm, kGoods, dateOf(day)).toText(), model.stock[idm].toText()) << idm;
                Money v;
                const Money st = his4StateWart("", idm, kGoods, dateOf(day), v);
                ASSERT_EQ(st.toText(), model.stock[idm].toText());
                // The value is compared only where there is stock; at zero or below nothing is
                // claimed about it.
                if (st > Money()) { ASSERT_EQ(v.toText(), model.openValue[idm].toText()) << "value in " << idm; }
                all += st;
            }
            ASSERT_EQ(his4StateAtDate("", 0, kGoods, dateOf(day)).toText(), all.toText());
        }
        compareCheckpoints();
    }
    void compareCheckpoints()
    {
        const dbHndl h = sys4Handle();
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            z4go(h, r);
            if (z4deleted(h) != 0) continue;
            // In TOW_SYS field 2 is the warehouse, 4 the checkpoint's day as text and 5 the stock
            // at the end of that day. The sum is taken straight from the lines, so this check does
            // not depend on the model's last run().
            const std::int32_t idm = z4readLong(h, 2), dc = z4readStr(h, 4).toInt();
            Money sum;
            for (const MLine& l : model.lines)
                if (!l.deleted && l.idm == idm && l.day <= dc) sum += isReceipt(l.kind) ? l.qty : -l.qty;
            ASSERT_EQ(m(z4readDouble(h, 5)).toText(), sum.toText())
                << "checkpoint " << r << " of " << idm << " at " << dc;
        }
    }

    void runModel(bool fifo, std::uint32_t seed, int steps)
    {
        std::cout << "history model: " << (fifo ? "FIFO" : "LIFO") << " seed " << seed << std::endl;
        SCOPED_TRACE(std::string(fifo ? "FIFO" : "LIFO") + " seed " + std::to_string(seed));
        // The seed is set before anything random is drawn, so a printed seed replays the same
        // sequence of steps.
        rng.seed(seed);
        choose(fifo);
        model.fifo = fifo;
        ib7seam::setDefault(IB7_OK); // a final check's note fails the step below
        for (int i = 0; i < steps; ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            step();
            // The lines are printed before the assertion below stops the run, as this is the last
            // moment at which the failing state can be seen.
            if (noteShown()) dump();
            ASSERT_NO_FATAL_FAILURE(compareCheckpoints());
            ASSERT_FALSE(noteShown()) << "the final check";
            ASSERT_NO_FATAL_FAILURE(compareLines());
            // After steps 20, 40 and so on; going through all the days means a model run for each,
            // which would be slow after every step.
            if (i % 20 == 19) { ASSERT_NO_FATAL_FAILURE(compareDates()); }
        }
        ASSERT_NO_FATAL_FAILURE(compareDates());
        // A recalculation of the whole history in every warehouse changes nothing more.
        his4Recalculate("", 0, kGoods, QString());
        ASSERT_NO_FATAL_FAILURE(compareLines());
        EXPECT_FALSE(noteShown());
        // Guards the test itself: a history that never led to a recalculation would have compared
        // nothing but the plain updates.
        EXPECT_GT(book.recalcs, 0);
    }
};

std::uint32_t seedFor(std::uint32_t fixed)
{
    // SUITE_HIST_SEED replaces the fixed seed of all four tests below, to replay a history or to
    // try new ones. Unset or empty keeps the fixed seed, and text that is not a number counts as
    // seed 0.
    const QByteArray chosen = qgetenv("SUITE_HIST_SEED");
    return chosen.isEmpty() ? fixed : std::uint32_t(chosen.toULong());
}

// Two histories for each order, with 160 steps apiece. The fixture is set up anew for each test,
// so the runs share no tables and no chosen order.
TEST_F(HistoryModel, FifoAgreesWithTheModel) { runModel(true, seedFor(4140), 160); }
TEST_F(HistoryModel, LifoAgreesWithTheModel) { runModel(false, seedFor(4147), 160); }
TEST_F(HistoryModel, FifoAgreesWithTheModelOnAnotherHistory) { runModel(true, seedFor(20261217), 160); }
TEST_F(HistoryModel, LifoAgreesWithTheModelOnAnotherHistory) { runModel(false, seedFor(146), 160); }

} // namespace
