// State cells, user filters and ranges, field descriptors, and the field texts, masks
// and defaults prepared before a write, on real tables in a temporary folder.
#include "data/CB_FTEXT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/tests/z4_helper.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/testing/formtester.h"

#include <QStringList>

namespace {

// Tests address these fields by position, so the order counts: 1 is ID, 2 is NAME, 3 is NUM and 4
// is the memo NOTE. The row with the null name ends the list.
const FIELD4INFO kFields[] = {
    {"ID", 'C', 7, 0, 0},    {"NAME", 'C', 20, 0, 0}, {"NUM", 'N', 8, 0, 0},
    {"NOTE", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0},
};
// The tag sorts on the bare ID, so the key texts in the tests compare as written, with no UPPER
// around them.
const TAG4INFO kTags[] = {
    {"ID", "ID", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Each test starts with a table of four records whose keys are deliberately out of order: records
// 1 to 4 hold B, A, C and D. Record numbers and key order therefore differ, and a test that moves
// by record can't pass by walking the tag.
class StateTest : public ::testing::Test {
protected:
    // State cells, filters, ranges and the program's handler are global, so they are reset before
    // the table is created and nothing left by an earlier test reaches it.
    void SetUp() override
    {
        forms::testing::app();
        ib7seam::enable();
        resetProgramForTests();
        // Plain messages are collected instead of shown. The lambda holds this fixture's address,
        // which is why TearDown has to take it out before the fixture is destroyed.
        setPlainMessageProc([this](const QString& t) { messages << t; });
        db4stateResetAll();
        u4resetAll();
        h = t.create("STATE", kFields, kTags);
        z4test::appendKeys(h, {"B", "A", "C", "D"});
    }
    void TearDown() override
    {
        setPlainMessageProc(nullptr);
        db4stateResetAll();
        u4resetAll();
        resetProgramForTests();
    }
    z4test::Tables t;
    dbHndl h = 0;
    QStringList messages;
};

// Saves a selection in a cell, spoils it, and loads it back. The prefix is set only after the
// save, so its survival shows that loading neither restores nor clears it.
TEST_F(StateTest, RecordRangeAndFilterComeBackKeyPrefixStays)
{
    QString tag = "ID";
    z4setRange(h, RANGE_KEYS, tag, "A", "C");
    z4setFilterExpr(h, "NAME = ' '");
    ASSERT_EQ(z4go(h, 3), 0);
    // Cell numbers start at 1, which leaves 0 free to mean that no cell was taken.
    const std::int16_t cell = db4StateSave(h);
    ASSERT_GE(cell, 1);

    db4StateClear(h);
    z4setPrefix(h, "X");
    z4go(h, 1);
    ASSERT_EQ(db4StateLoad(cell), cell);

    EXPECT_EQ(z4recNo(h), 3);
    EXPECT_EQ(dbRanges[h].mode, RANGE_KEYS);
    EXPECT_EQ(dbRanges[h].tag, "ID");
    EXPECT_EQ(dbRanges[h].from, "A");
    EXPECT_EQ(dbRanges[h].to, "C");
    EXPECT_EQ(dbRanges[h].filter, "NAME = ' '");
    EXPECT_EQ(dbRanges[h].prefix, "X"); // not part of a cell
    EXPECT_NE(cb::d4tagSelected(dbData(h)), nullptr);
    // The cell is free again.
    EXPECT_EQ(dbStates[cell].handle, 0);
    // Loading empties a cell, so a cell serves for one return only. A second load returns 0,
    // reports the empty cell and its contents, and must not be used to go back twice.
    EXPECT_EQ(db4StateLoad(cell), 0);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("db4StateLoad(%1): dbHndl=0 recNo=0").arg(cell)));
}

// A cell tells two situations without a current record apart, a table standing past its end and an
// empty table, by different marks in recNo. Loading either one leaves the table past its end.
TEST_F(StateTest, PastTheEndAndNoRecordBothRestorePastTheEnd)
{
    cb::d4goEof(dbData(h));
    const std::int16_t a = db4StateSave(h);
    EXPECT_EQ(dbStates[a].recNo, DBSTATE_PAST_END);
    z4go(h, 2);
    ASSERT_EQ(db4StateLoad(a), a);
    EXPECT_NE(z4eof(h), 0);

    const dbHndl empty = t.create("EMPTY", kFields, kTags);
    const std::int16_t b = db4StateSave(empty);
    EXPECT_EQ(dbStates[b].recNo, DBSTATE_NO_RECORD);
    ASSERT_EQ(db4StateLoad(b), b);
    EXPECT_NE(z4eof(empty), 0);
}

// Cells are handed out in order from 1 to maxDbStates. With all of them taken, a save returns 0,
// so callers must check the number before they rely on it.
TEST_F(StateTest, SixtyCellsThenZeroAndTheZeroCellMessage)
{
    z4go(h, 1);
    for (int i = 1; i <= maxDbStates; ++i) ASSERT_EQ(db4StateSave(h), i);
    EXPECT_EQ(db4StateSave(h), 0);
    EXPECT_EQ(db4StateLoad(0), 0);
    EXPECT_EQ(db4StateSave(0), 0);
    EXPECT_EQ(db4StateSave(21), 0);
    // Only the load of cell 0 leaves this message. The saves on handles 0 and 21 come after it and
    // return 0 without adding one of their own.
    EXPECT_EQ(messages.last(), "db4StateLoad: podano zerowy numer komórki");
    EXPECT_EQ(db4StateLoad(61), 0);
    EXPECT_EQ(db4StateLoad(60), 60);
    // Loading cell 60 has just freed it, so the next save gets the same number again.
    EXPECT_EQ(db4StateSave(h), 60);
}

TEST_F(StateTest, LockFlagAndHideDeleted)
{
    // The record number is passed from a variable because z4lock takes it by reference.
    std::int32_t rec = 2;
    ASSERT_EQ(z4lock(h, rec), 0);
    z4go(h, 2);
    z4hideDeleted(h, 1);
    const std::int16_t cell = db4StateSave(h);
    EXPECT_NE(dbStates[cell].recLocked, 0);
    z4hideDeleted(h, 0);
    db4StateLoad(cell);
    // The argument -5 asks for the hide-deleted switch without changing it. The answer 1 shows
    // that the load undid the 0 set after the save.
    EXPECT_EQ(z4hideDeleted(h, -5), 1);
    z4unlock(h);
}

// A look at every record: the range, the filter and the key prefix are off inside it
// (deleted records only on request), and all of them, the place and the hide-deleted
// switch come back afterwards.
TEST_F(StateTest, SeeAllClearsTheSelectionForItsScopeOnly)
{
    ASSERT_EQ(z4go(h, 3), 0); // "C"
    std::int32_t rec = 3;
    // Record 3 is deleted under its own lock, which is released again before the selection is set
    // up.
    ASSERT_EQ(z4lock(h, rec), 0);
    z4delete(h);
    z4unlock(h);
    z4hideDeleted(h, 1);
    QString tag = "ID";
    z4setRange(h, RANGE_KEYS, tag, "A", "B");
    z4setFilterExpr(h, "ID <> 'A'");
    z4setPrefix(h, "X");
    ASSERT_EQ(z4go(h, 1), 0);
    // A copy, not a reference, so the checks below compare with the selection as it stood before
    // the first scope.
    const dbRange before = dbRanges[h];
    struct Case {
        bool showDeleted;
        const char* key;
        bool found;
    };
    // Each key is out of reach for a different reason: the filter drops A, D lies outside the
    // range A to B, and C is deleted. Finding A and D proves that filter and range are off, while
    // C may appear only when deleted records are asked for.
    for (const Case& c :
         {Case{false, "A", true}, Case{false, "D", true}, Case{false, "C", false}, Case{true, "C", true}}) {
        SCOPED_TRACE(std::string(c.key) + (c.showDeleted ? " with deleted" : ""));
        {
            // The braces matter: the selection comes back when this object is destroyed, so the
            // checks have to follow the closing brace.
            db4SeeAll every(h, c.showDeleted);
            EXPECT_EQ(z4seek(h, "ID", c.key) == 0, c.found);
        }
        EXPECT_EQ(z4recNo(h), 1);
        EXPECT_EQ(z4hideDeleted(h, -5), 1);
        EXPECT_EQ(dbRanges[h].mode, before.mode);
        EXPECT_EQ(dbRanges[h].from, "A");
        EXPECT_EQ(dbRanges[h].to, "B");
        EXPECT_EQ(dbRanges[h].filter, before.filter);
        EXPECT_EQ(dbRanges[h].prefix, "X");
        EXPECT_EQ(dbRanges[h].prefixOn, before.prefixOn);
    }
    // The first cell is free again after four scopes. A scope that kept its cell would use up the
    // cells after enough looks.
    EXPECT_EQ(db4stateFreeCell(), 1); // no cell kept
}

// Only the first character counts, so "9x" gives 9. Letters go on from 10 by character code and
// case matters: 'A' is 65 and gives 10, 'a' is 97 and gives 42. The way back covers 0 to 16 only,
// and other values give "0".
TEST(DigitTest, Cases)
{
    struct {
        const char* text;
        int value;
    } values[] = {
        {"", 0}, {"0", 0}, {"7", 7}, {"9x", 9}, {"A", 10}, {"F", 15}, {"G", 16}, {"a", 42},
    };
    for (const auto& c : values) EXPECT_EQ(db4digitValue(QString::fromUtf8(c.text)), c.value) << c.text;
    struct {
        int value;
        const char* ch;
    } chars[] = {
        {0, "0"}, {9, "9"}, {10, "A"}, {15, "F"}, {16, "G"}, {17, "0"}, {-1, "0"},
    };
    for (const auto& c : chars)
        EXPECT_EQ(db4digitChar(static_cast<std::int16_t>(c.value)), QString::fromUtf8(c.ch)) << c.value;
    // The first flag is the lowest bit: true, false, true, true make 1 + 4 + 8 = 13, the digit D.
    // Read back, a set flag is -1 and not 1; "6" is 2 + 4, so the two middle flags are set.
    EXPECT_EQ(db4flagsDigit(true, false, true, true), "D");
    EXPECT_EQ(db4flagsDigit(false, false, false, false), "0");
    std::int16_t a, b, c, d;
    db4digitFlags("D", a, b, c, d);
    EXPECT_EQ(QList<int>({a, b, c, d}), QList<int>({-1, 0, -1, -1}));
    db4digitFlags("6", a, b, c, d);
    EXPECT_EQ(QList<int>({a, b, c, d}), QList<int>({0, -1, -1, 0}));
}

// Positions count from 1 after the leading blanks are removed: "  3F" has 3 at position 1 and F,
// or 15, at position 2. A position past the text reads as 0.
TEST_F(StateTest, FieldDigitReadsOnePositionOfTheTrimmedText)
{
    z4go(h, 1);
    z4writeStr("  3F", h, 2);
    EXPECT_EQ(db4fieldDigit(h, 2, 1), 3);
    EXPECT_EQ(db4fieldDigit(h, 2, 2), 15);
    EXPECT_EQ(db4fieldDigit(h, 2, 5), 0);
}

// --- User filters and ranges ---------------------------------------------------------

TEST_F(StateTest, FiltersGrowDeleteAndApply)
{
    // Adding at number 3 makes the list three long at once. Entries 1 and 2 exist but are empty,
    // and reading one also clears the caller's expression.
    u4addFilter(h, 3, "Trzeci", "NUM > 3");
    EXPECT_EQ(u4GetnumFilters(h), 3);
    QString expr = "x";
    EXPECT_EQ(u4GetUsrFilter(h, 1, expr), "");
    EXPECT_EQ(expr, "");
    u4addFilter(h, 1, "Wszyscy", ".TRUE.");
    u4addFilter(h, 2, "Drugi", "NUM > 2");
    // Deleting returns how many entries remain and moves the later ones down, so numbers kept from
    // before a delete point at other filters. With nothing left to delete the result is -1,
    // distinct from the 0 for a list just emptied.
    EXPECT_EQ(u4delFilter(h, 1), 2);
    EXPECT_EQ(u4GetUsrFilter(h, 1, expr), "Drugi");
    EXPECT_EQ(expr, "NUM > 2");
    EXPECT_EQ(u4GetUsrFilter(h, 2, expr), "Trzeci");
    u4appendFilter(h, "Czwarty", "NUM > 4");
    EXPECT_EQ(u4GetnumFilters(h), 3);
    u4useFilter(h, 3);
    EXPECT_EQ(z4getFilterExpr(h), "NUM > 4");
    u4delFilter(h, 1);
    u4delFilter(h, 1);
    EXPECT_EQ(u4delFilter(h, 1), 0);
    EXPECT_EQ(u4delFilter(h, 1), -1);
}

// The current number is kept apart from what is applied: choosing empty entry 1, or setting 5 when
// only two entries exist, still makes that number current.
TEST_F(StateTest, RangesApplyAndAlwaysBecomeCurrent)
{
    u4addRange(h, 2, "Od B", "Od B do C", RANGE_KEYS, "ID", 0, "B", "C");
    u4useRange(h, 1); // empty entry: nothing applied
    EXPECT_EQ(u4getCurRange(h), 1);
    EXPECT_EQ(dbRanges[h].mode, 0);
    u4useRange(h, 2);
    EXPECT_EQ(u4getCurRange(h), 2);
    EXPECT_EQ(dbRanges[h].from, "B");
    // The key replaces both ends of the declared range, so B to C becomes D to D.
    EXPECT_EQ(z4rangeByKey(h, 2, "D"), 0);
    EXPECT_EQ(dbRanges[h].from, "D");
    EXPECT_EQ(dbRanges[h].to, "D");
    u4setCurRange(h, 5);
    EXPECT_EQ(u4getCurRange(h), 5);
}

// Filters and ranges are kept by handle, and a closed table's handle is given to the next one.
// Without clearing them, the new table would inherit declarations written for other fields.
TEST_F(StateTest, DeclarationsEndWithTheTableTheyWereMadeFor)
{
    u4addFilter(h, 1, "Wszyscy", ".TRUE.");
    u4addRange(h, 1, "Od B", "", RANGE_KEYS, "ID", 0, "B", "C");
    u4useRange(h, 1);
    datatest::closeSlot(h);
    const dbHndl again = t.create("OTHER", kFields, kTags);
    ASSERT_EQ(again, h); // the same slot, another table
    EXPECT_EQ(u4GetnumFilters(again), 0);
    EXPECT_EQ(u4getCurRange(again), 0);
}

// The replies are queued before the calls that open the boxes, one for each of the two boxes
// expected. Both a handle that is too high and handle 0 are reported.
TEST_F(StateTest, DeclarationOnAHandleWithoutSlotIsReported)
{
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    u4addFilter(17, 1, "X", ".T.");
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("[u4addFilter] dBHndl > maxDatabases%"));
    EXPECT_EQ(u4GetnumFilters(0), 0); // reported too
    EXPECT_EQ(ib7seam::boxes().size(), 2u);
}

// Kinds are padded to three characters, so comparisons need the trailing blanks. A memo gets
// length 0 although the table declares 10. Later settings replace what was read from the table:
// NUM goes from 8 to 12.
TEST_F(StateTest, FieldDescriptors)
{
    for (int n = 1; n <= 4; ++n) u4initField(h, n);
    EXPECT_EQ(dbFldKind(h, 1), "C  ");
    EXPECT_EQ(dbFldLen(h, 2), 20);
    EXPECT_EQ(dbFldKind(h, 4), "M  ");
    EXPECT_EQ(dbFldLen(h, 4), 0);
    u4setField(h, 3, "NŁ", 128, "0");
    u4setFieldLen(h, 3, 12);
    EXPECT_EQ(dbFldKind(h, 3), "NŁ ");
    EXPECT_EQ(dbFldFlags(h, 3), 128);
    EXPECT_EQ(dbFldLen(h, 3), 12);
}

// --- Field texts, masks and defaults ---------------------------------------------------

// The program's answers to the field events, and what it saw.
struct Hook {
    std::vector<int> codes;
    QStringList seen;
    std::int16_t result = 0;
    QString answer;
    void install()
    {
        registerProgram(
            [this](int16& code, int16&, int16&, int16& r) {
                codes.push_back(code);
                // The incoming text is noted before the mask event overwrites evntS[0]; in the
                // other order seen would hold "999".
                seen << evntS[0];
                evntS[1] = answer;
                if (code == EVNT_FLD_MASK) evntS[0] = "999";
                r = result;
            },
            [] {});
    }
};

// Flag 1 fills an empty field with its default text, 2 asks the program for one, and 128 has a
// non-empty text validated. The program's result decides the rest: for a default, 3 takes the
// answer but marks it invalid; in validation, 1 keeps the text as invalid and 2 replaces it with
// the answer.
TEST_F(StateTest, FieldTextByFlagWord)
{
    for (int n = 1; n <= 4; ++n) u4initField(h, n);
    Hook hook;
    hook.install();
    struct Case {
        std::int16_t flags;
        const char* typed;
        std::int16_t result;
        const char* expected;
        std::vector<int> events;
        int invalid;
    } cases[] = {
        {1, "  ", 0, "DOMYŚLNY", {}, 0}, // empty: the default text
        {1, " Jan ", 0, "Jan", {}, 0}, // trimmed, no default
        {2, "", 2, "ODPOWIEDŹ", {EVNT_FLD_DEFAULT}, 0}, // the program's default
        {2, "", 3, "ODPOWIEDŹ", {EVNT_FLD_DEFAULT}, -1}, // ... marked invalid
        {2, "x", 2, "x", {}, 0}, // not empty: no event
        {128, "Ala", 0, "Ala", {EVNT_FLD_VALIDATE}, 0}, // validated when not empty
        {128, "Ala", 1, "Ala", {EVNT_FLD_VALIDATE}, -1},
        {128, "Ala", 2, "ODPOWIEDŹ", {EVNT_FLD_VALIDATE}, 0},
        {0, "", 0, "", {}, 0},
    };
    for (const Case& c : cases) {
        u4setField(h, 2, "C", c.flags, "DOMYŚLNY");
        hook.codes.clear();
        hook.result = c.result;
        hook.answer = "ODPOWIEDŹ";
        // Starts at 0 in each row, so a -1 from the row before can't pass for this row's result.
        std::int16_t invalid = 0;
        EXPECT_EQ(z4fieldText(QString::fromUtf8(c.typed), h, 2, invalid), QString::fromUtf8(c.expected))
            << c.flags << " " << c.typed;
        EXPECT_EQ(hook.codes, c.events) << c.flags << " " << c.typed;
        EXPECT_EQ(invalid, c.invalid) << c.flags << " " << c.typed;
        EXPECT_EQ(evntI[2], 2);
    }
}

// Field 5 lies beyond the table's four fields and exists only through its descriptor. Its kind V
// makes the program be asked even with flags 0, and result 0 keeps the typed text.
TEST_F(StateTest, VirtualFieldAsksTheProgramAndMasks)
{
    u4initField(h, 1);
    u4initField(h, 5);
    u4setField(h, 5, "VD", 0, QString());
    Hook hook;
    hook.install();
    hook.result = 0;
    std::int16_t invalid = 0;
    EXPECT_EQ(z4fieldText("abc", h, 5, invalid), "abc");
    EXPECT_EQ(hook.codes, std::vector<int>({EVNT_FLD_NODEF}));
    EXPECT_EQ(z4fieldMask(h, 5), fm4dateMask());
    u4setField(h, 5, "V", 0, QString());
    EXPECT_EQ(z4fieldMask(h, 5), "");
    // D in the first place gives the date mask and M in the third lets the program change it: the
    // handler sees the date mask and its "999" is what comes back.
    u4setField(h, 1, "D M", 0, QString());
    hook.codes.clear();
    EXPECT_EQ(z4fieldMask(h, 1), "999");
    EXPECT_EQ(hook.codes, std::vector<int>({EVNT_FLD_MASK}));
    EXPECT_EQ(hook.seen.last(), fm4dateMask());
    EXPECT_EQ(z4fieldMask(h, 61), "");
}

// The default is declared by field name and the field's number comes back, or 0 with a box when no
// name matches exactly. The flags become -1, which has every bit set, the default-text bit 1 among
// them. Filling touches empty fields only, so "Stary" stays.
TEST_F(StateTest, NamedDefaultsFillEmptyFields)
{
    for (int n = 1; n <= 4; ++n) u4initField(h, n);
    EXPECT_EQ(z4DefaultN(h, "NAME", "Nowy"), 2);
    EXPECT_EQ(dbFldFlags(h, 2), -1);
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(z4DefaultN(h, "name", "x"), 0); // exact names only
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains("z4DefaultN: Nie znalazłem pola name w bazie STATE"));
    z4go(h, 1);
    z4writeStr("", h, 2);
    z4fillDefaults(h);
    EXPECT_EQ(z4readStr(h, 2), "Nowy");
    z4writeStr("Stary", h, 2);
    z4fillDefaults(h);
    EXPECT_EQ(z4readStr(h, 2), "Stary");
}

// A deleted record is refused with -101 and a box. An existing number moves the table to that
// record, and 0 appends one, writing its number back into rec: 5, after the four records from
// SetUp.
TEST_F(StateTest, PrepareWriteRefusesDeletedAndAppendsNew)
{
    z4go(h, 2);
    z4delete(h);
    z4flush(h);
    z4go(h, 1);
    std::int32_t rec = 2;
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(z4prepareWrite(h, rec), -101);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Nie można zmieniać skasowanych danych!");
    rec = 3;
    EXPECT_EQ(z4prepareWrite(h, rec), 0);
    EXPECT_EQ(z4recNo(h), 3);
    rec = 0;
    EXPECT_EQ(z4prepareWrite(h, rec), 0);
    EXPECT_EQ(rec, 5);
    z4flush(h);
}

// Aliases and table names are found whatever their case. A blank alias or a null table object must
// give 0 and never match a slot.
TEST_F(StateTest, TablesByAliasNameAndObject)
{
    fl4setAlias(h, "Towary");
    EXPECT_EQ(z4findAlias("   "), 0);
    EXPECT_EQ(z4findAlias(""), 0);
    EXPECT_EQ(z4findAlias("TOWARY"), h);
    EXPECT_EQ(z4findTable("state"), h);
    EXPECT_EQ(z4findTable("NONE"), 0);
    EXPECT_EQ(z4handleOfData(dbData(h)), h);
    EXPECT_EQ(z4handleOfData(nullptr), 0);
}

// Bar and table are checked both ways: the table's ends give the bar's ends, 1 and 1000, and a bar
// set to 1 brings the table back to a place that reads as 1.
TEST_F(StateTest, ScrollBarFollowsAndMovesTheTable)
{
    forms::Form f(QStringLiteral("F"));
    auto* bar = f.add<forms::VScrollBar>(QStringLiteral("Przewijak"));
    bar->setMin(1);
    bar->setMax(1000);
    z4top(h);
    EXPECT_EQ(z4posToScroll(h, *bar), 1);
    cb::d4goEof(dbData(h));
    z4bottom(h);
    EXPECT_EQ(z4posToScroll(h, *bar), 1000);
    bar->setValue(1);
    EXPECT_EQ(z4posFromScroll(h, *bar), 0);
    EXPECT_EQ(z4posToScroll(h, *bar), 1);
}

// The scale starts at 1, so the middle, 0.5, gives 501. Results stay within 1 and 1000: -0.2 gives
// 1, and 0.9995 already reaches 1000.
TEST(ScrollTest, PositionToBarValue)
{
    struct {
        double pos;
        int value;
    } cases[] = {{0.0, 1}, {1.0, 1000}, {0.5, 501}, {0.9995, 1000}, {-0.2, 1}};
    for (const auto& c : cases) EXPECT_EQ(z4scrollValue(c.pos), c.value) << c.pos;
}

} // namespace
