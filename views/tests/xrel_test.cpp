// The relation-field module in a test host: documents whose contractor field shows the
// contractor's name from a second table, reached through the document's IDLAN+IDDK.
// The host gives the module an evaluator of key expressions (field names joined by "+"),
// as the expression module would; without it every key text is empty.

#include "views/MV_XREL.h"

#include "views/MV_LL7.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_HOOKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/tests/table_helper.h"

#include "platform/forms/testing/formtester.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const FIELD4INFO kOsoby[]
    = {{"IDLAN", 'C', 1, 0, 0}, {"IDDK", 'C', 7, 0, 0}, {"NAZWA", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
const TAG4INFO kOsobyTags[]
    = {{"OsKey", "IDLAN+IDDK", "", 0, 0}, {"OsName", "UPPER(NAZWA)", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
const FIELD4INFO kDok[] = {{"NR", 'C', 6, 0, 0},
                           {"IDLAN", 'C', 1, 0, 0},
                           {"IDDK", 'C', 7, 0, 0},
                           {"KONTR", 'C', 20, 0, 0},
                           {nullptr, 0, 0, 0, 0}};
const TAG4INFO kDokTags[] = {{"DokKey", "IDLAN+IDDK", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Field names joined by "+", their untrimmed texts on the current record.
QString evaluate(dbHndl h, const QString& expression)
{
    QString out;
    for (const QString& name : expression.split('+')) {
        for (int n = 1; n <= dbTables[h].numFields; ++n)
            if (dbFields[h][n].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) out += z4readChars(h, n);
    }
    return out;
}

class Xrel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    dbHndl hOs = 0, hDoc = 0;
    std::int16_t rel = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] {});
        ib7seam::enable();
        dbListReset();
        xr7resetForTests();
        dbEngine = cb::d4init_v();
        ll7init(4);
        hOs = make("OSOBY", kOsoby, kOsobyTags,
                   {{"B", "0000001", "Kowalski"}, {"B", "0000002", "Nowak"}, {"C", "0000001", "Wiśniewski"}});
        hDoc = make("DOK", kDok, kDokTags, {{"FV1", "B", "0000002", ""}, {"FV2", "B", "0000009", ""}});
        xr7setKeyEvaluator(evaluate);
        xr7defKey(hOs, 0, 0, "IDLAN+IDDK", "OsKey", "1.01,7.02");
        xr7defKey(hDoc, 1, 0, "IDLAN+IDDK", "DokKey", "1.02,7.03,0.5,20.04");
        rel = xr7addRelation(0, hOs, 0, 1);
        xr7defField(hDoc, 4, 1, rel, 3, "OsName", 3000);
    }
    void TearDown() override
    {
        xr7resetForTests();
        for (dbHndl h : {hOs, hDoc})
            if (h) datatest::closeSlot(h);
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
        ib7seam::disable();
    }
    dbHndl make(const char* name, const FIELD4INFO* fields, const TAG4INFO* tags,
                std::initializer_list<std::initializer_list<const char*>> rows)
    {
        DATA4* d = cb::d4create(dbEngine, dir.filePath(name), fields, tags);
        EXPECT_NE(d, nullptr);
        for (const auto& row : rows) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            int n = 1;
            for (const char* v : row) {
                FIELD4* f = cb::d4fieldJVB(d, n++);
                cb::f4assignNVB(f, QString::fromUtf8(v), cb::f4len(f));
            }
            cb::d4append(d);
        }
        const dbHndl h = fl4allocHandle();
        datatest::fillSlot(h, d, name);
        return h;
    }
    QString fieldOf(dbHndl h, int n) { return z4readStr(h, n); }
};

TEST_F(Xrel, AKindOneFieldShowsTheRelatedFieldOrATilde)
{
    EXPECT_EQ(dbFields[hDoc][4].kind, "R1J");
    ASSERT_EQ(z4go(hDoc, 1), 0);
    EXPECT_EQ(z4readText(hDoc, 4), "Nowak");
    ASSERT_EQ(z4go(hDoc, 2), 0);
    EXPECT_EQ(z4readText(hDoc, 4), "~"); // B0000009 leads to no contractor
    // Field 0 of a table: its own key text.
    ASSERT_EQ(z4go(hOs, 3), 0);
    EXPECT_EQ(xr7readField(hOs, 0), "C0000001");
    EXPECT_EQ(xr7relNo(hDoc, 4), rel);
    EXPECT_EQ(xr7relTable(hDoc, 4), hOs);
}

TEST_F(Xrel, AWrittenTextIsSoughtByTheLookupTagAndItsKeyCutIntoTheFields)
{
    struct Case {
        const char* what;
        QString pending, typed;
        QString idlan, iddk;
    };
    const Case cases[] = {
        {"a name found", QString(), "wiśniewski", "C", "0000001"},
        {"a name not found: 17 blanks", QString(), "Zieliński", "", ""},
        {"the pending text of the list is the key", "B0000001", "whatever", "B", "0000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(z4go(hDoc, 1), 0);
        if (!c.pending.isEmpty()) xr7setPendingText(c.pending, hDoc, 4);
        z4writeText(c.typed, hDoc, 4);
        EXPECT_EQ(fieldOf(hDoc, 2), c.idlan);
        EXPECT_EQ(fieldOf(hDoc, 3), c.iddk);
        EXPECT_EQ(fieldOf(hDoc, 4), ""); // the field itself keeps nothing
    }
    // A pending text serves one write until the next read forgets it.
    xr7setPendingText("B0000002", hDoc, 4);
    EXPECT_EQ(xr7getPendingText(hDoc, 4), "B0000002");
    EXPECT_EQ(z4readText(hDoc, 4), "Kowalski");
    EXPECT_EQ(xr7getPendingText(hDoc, 4), "");
    z4writeText("Nowak", hDoc, 4);
    EXPECT_EQ(fieldOf(hDoc, 3), "0000002");
    // The parts stop at the first value of 1 or less: the fourth field is never cut into.
    xr7writeKey("C0000007Kowalski", hDoc, 1);
    EXPECT_EQ(fieldOf(hDoc, 2), "C");
    EXPECT_EQ(fieldOf(hDoc, 3), "0000007");
    EXPECT_EQ(fieldOf(hDoc, 4), "");
    // Field 0 cuts into the table's own key.
    ASSERT_EQ(z4go(hOs, 2), 0);
    xr7writeField("D0000042", hOs, 0);
    EXPECT_EQ(fieldOf(hOs, 1), "D");
    EXPECT_EQ(fieldOf(hOs, 2), "0000042");
}

TEST_F(Xrel, AnXrTagOrdersByTheRelationsKeyAndTurnsTheRangeTextIntoTheRelatedKey)
{
    QString tag = "xr4";
    EXPECT_EQ(xr7rangeTag(hDoc, 4), "DokKey");
    EXPECT_EQ(xr7rangeKey(hDoc, 4, "NOWAK"), "B0000002");
    EXPECT_EQ(xr7rangeKey(hDoc, 4, "Nikt"), "");
    ASSERT_EQ(z4setRange(hDoc, 1, tag, "NOWAK", "NOWAK"), 0);
    EXPECT_EQ(tag, "DokKey");
    EXPECT_EQ(fieldOf(hDoc, 1), "FV1");
    EXPECT_EQ(xr7relEditText(hDoc, "1"), "DokKey");
    EXPECT_EQ(xr7relLineText(hDoc, "1"), "B0000002");
    // A contractor without documents: the seek stops on another's document, outside the
    // range, and the range answers that it holds nothing rather than stand there.
    tag = "xr4";
    EXPECT_EQ(z4setRange(hDoc, 1, tag, "KOWALSKI", "KOWALSKI"), 3);
}

TEST_F(Xrel, WithTheExpressionHooksEmptyTwinEveryKeyTextIsEmpty)
{
    xr7setKeyEvaluator(nullptr);
    ASSERT_EQ(z4go(hDoc, 1), 0);
    EXPECT_EQ(xr7keyText(hDoc, 1), "");
    EXPECT_EQ(z4readText(hDoc, 4), "~");
    EXPECT_EQ(prs4evalText("1", "IDLAN+IDDK"), 0);
}

} // namespace
