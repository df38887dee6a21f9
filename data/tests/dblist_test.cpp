/*
 * Runs the list of open tables against real table files in a temporary folder, covering handles,
 * accessors, slot bindings and the conversion of text to table bytes and back. Tests open tables
 * with openInSlot, which yields a handle, and then reach the table, its fields and indexes through
 * that handle. Each test starts from a reset list and a fresh engine, and teardown closes the
 * tables before the engine goes.
 */
#include "data/BQ_DBLIST.h"
#include "platform/testsupport/utf8.h"
#include "data/CB_C4DLL.h"
#include "table_helper.h"
#include "ui/MV_EVENT.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace datatest;

namespace {

class OpenTables : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CODE4* c = nullptr;
    // Texts the data layer would have shown as messages, so a test can check both what was
    // reported and that nothing was.
    QStringList shown;

    void SetUp() override
    {
        resetProgramForTests();
        dbListReset();
        setPlainMessageProc([this](const QString& t) { shown << t; });
        c = cb::d4init_v();
        ASSERT_NE(c, nullptr);
    }
    void TearDown() override
    {
        // Goes over the whole handle range, whether or not the test opened anything there. The
        // tables must be closed while c is still valid, since the next call ends the engine.
        for (dbHndl h = 1; h <= maxDatabases; ++h) closeSlot(h);
        cb::code4initUndo(c);
        // The installed lambda holds this, so it must be gone before the fixture is destroyed.
        setPlainMessageProc(nullptr);
    }
};

} // namespace

TEST_F(OpenTables, TwentyFitTheTwentyFirstGetsNoHandleAndAFreedHandleComesBackFirst)
{
    // Handles are given out from 1 upwards, so table T1 gets 1, T2 gets 2 and so on.
    for (int i = 1; i <= maxDatabases; ++i) ASSERT_EQ(openInSlot(c, dir.path(), QString("T%1").arg(i)), i);
    EXPECT_EQ(fl4allocHandle(), 0);
    // The first twenty stay usable: each table takes a record and reads it back.
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        DATA4* d = dbData(h);
        ASSERT_EQ(cb::d4appendStartVB(d, 0), 0);
        cb::d4blank(d);
        cb::f4assignNVB(dbFldPtr(h, 1), QString::number(h), 8);
        ASSERT_EQ(cb::d4append(d), 0);
        // Goes back to the record just appended, the only one in its table, so the value comes
        // from the table.
        ASSERT_EQ(cb::d4top(d), 0);
        EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 1)).trimmed(), QString::number(h));
        EXPECT_EQ(dbSlotOwner(dbSlot(h)), h);
    }
    // Closing clears the table, name and slot of handle 3 together; that makes 3 the lowest free
    // handle for the next open.
    closeSlot(3);
    EXPECT_EQ(dbData(3), nullptr);
    EXPECT_EQ(dbTableName(3), QString());
    EXPECT_EQ(dbSlot(3), 0);
    EXPECT_EQ(openInSlot(c, dir.path(), "OTHER"), 3);
    EXPECT_EQ(dbTableName(3), "OTHER");
    EXPECT_NE(dbSlot(3), 0);
    EXPECT_EQ(fl4allocHandle(), 0);
}

TEST_F(OpenTables, AccessorsAnswerForFieldsAndIndexRecordsOutsideTheList)
{
    const dbHndl h = openInSlot(c, dir.path(), "BANKI");
    ASSERT_EQ(h, 1);
    EXPECT_EQ(dbFldName(h, 1), "ID");
    EXPECT_EQ(dbFldKind(h, 1), "C  ");
    EXPECT_EQ(dbFldLen(h, 2), 20);
    EXPECT_EQ(dbFldKind(h, 3), "M  ");
    // A memo reports length 0 although its field exists, so a zero length alone does not mean a
    // missing field.
    EXPECT_EQ(dbFldLen(h, 3), 0);
    EXPECT_NE(dbFldPtr(h, 3), nullptr);

    // Field 61 lies outside the list: the kind falls back to a bare "C" without padding, the rest
    // to zero, empty or null.
    EXPECT_EQ(dbFldKind(h, 61), "C");
    EXPECT_EQ(dbFldLen(h, 61), 0);
    EXPECT_EQ(dbFldFlags(h, 61), 0);
    EXPECT_EQ(dbFldName(h, 61), QString());
    EXPECT_EQ(dbFldDefault(h, 61), QString());
    EXPECT_EQ(dbFldPtr(h, 61), nullptr);

    EXPECT_EQ(dbIndexName(h, 1), "BANKI");
    EXPECT_EQ(dbIndexName(h, 0), QString());
    EXPECT_EQ(dbIndexName(h, 5), QString());
    EXPECT_EQ(dbIndexPtr(h, 5), nullptr);
    fl4clearIndexes(h);
    EXPECT_EQ(dbIndexName(h, 1), QString());

    // A counter-filled numeric ID reads "N" and "xx".
    dbFields[h][1].kind = "Nxx";
    EXPECT_EQ(dbFldKind(h, 1), "Nxx");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OpenTables, HandleZeroIsReportedAndTreatedAsVirtual)
{
    EXPECT_EQ(dbIsVirtual(0), -1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Error: dbHndl=0 w dbIsVirtual ");
    // Unlike dbIsVirtual, dbData accepts handle 0 silently; the message count is still 1 below.
    EXPECT_EQ(dbData(0), nullptr);

    const dbHndl h = openInSlot(c, dir.path(), "BANKI");
    EXPECT_EQ(dbIsVirtual(h), 0);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(OpenTables, AliasGoesToTheEngineAndHandleZeroIsLeftAlone)
{
    const dbHndl h = openInSlot(c, dir.path(), "DOKUMENT");
    EXPECT_EQ(dbAlias(h), QString());
    fl4setAlias(h, "DOK");
    EXPECT_EQ(dbAlias(h), "DOK");
    EXPECT_EQ(cb::d4alias(dbData(h)), "DOK");
    fl4setAlias(0, "X");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(OpenTables, UserSlotsAreBoundBothWaysAndRunOut)
{
    // Slots bound without tables: the 21st binding finds none free and changes nothing.
    for (dbHndl h = 1; h <= maxDatabases; ++h) ASSERT_EQ(dbSlotAlloc(h), h);
    // The argument is a handle, not a slot; 0 frees nothing, while 7 clears the binding in both
    // directions.
    dbSlotFree(0);
    dbSlotFree(7);
    EXPECT_EQ(dbSlot(7), 0);
    EXPECT_EQ(dbSlotOwner(7), 0);
    EXPECT_EQ(dbSlotAlloc(12), 7); // a second binding of 12 takes the free slot
    EXPECT_EQ(dbSlotOwner(7), 12);
    // Handle 12 took the last free slot, so 9 gets 0 and keeps its earlier binding.
    EXPECT_EQ(dbSlotAlloc(9), 0);
    EXPECT_EQ(dbSlot(9), 9);
    dbSlotFree(7); // no binding: ignored
    EXPECT_EQ(dbSlotOwner(7), 12);
}

TEST_F(OpenTables, TextCrossesTheBindingAsCp1250)
{
    const dbHndl h = openInSlot(c, dir.path(), "BANKI");
    DATA4* d = dbData(h);
    const QString polish = u("Łódź żółć");
    // The five bytes CP1250 leaves undefined come back as they went in.
    const QString odd = QString(QChar(0x81)) + QChar(0x83) + QChar(0x88) + QChar(0x90) + QChar(0x98);
    ASSERT_EQ(cb::d4appendStartVB(d, 0), 0);
    cb::d4blank(d);
    cb::f4assignNVB(dbFldPtr(h, 1), u("ąbc"), 8);
    cb::f4assignNVB(dbFldPtr(h, 2), polish + odd, 20);
    ASSERT_EQ(cb::f4memoAssign(dbFldPtr(h, 3), polish), 0);
    ASSERT_EQ(cb::d4append(d), 0);
    ASSERT_EQ(cb::d4flush(d), 0);

    // Byte 0 of a record is its deletion mark, so the first field starts at 1. In CP1250 "ą" is
    // the single byte B9.
    const char* rec = cb::d4record(d);
    EXPECT_EQ(QByteArray(rec + 1, 3),
              QByteArray("\xb9"
                         "bc"));
    ASSERT_EQ(cb::d4top(d), 0);
    // Nine Polish characters and five odd ones make 14, padded with six blanks to the field width
    // of 20.
    EXPECT_EQ(cb::f4ptr(dbFldPtr(h, 2)), (polish + odd).leftJustified(20, ' '));
    EXPECT_EQ(cb::f4memoPtr(dbFldPtr(h, 3)), polish);
    // A seek with a Polish key finds it in the upper-cased tag.
    cb::d4tagSelect(d, cb::d4tag(d, "ID"));
    EXPECT_EQ(cb::d4seek(d, u("ĄBC")), 0);
    QString key, type;
    EXPECT_EQ(cb::t7key_value(cb::d4tagSelected(d), key, type), 8);
    // The key has the tag's full width: three letters and five blanks make 8.
    EXPECT_EQ(key, u("ĄBC     "));
    EXPECT_EQ(type, "C");
    EXPECT_EQ(cb::t4alias(cb::d4tagSelected(d)), "ID");
    EXPECT_EQ(cb::code4indexExtensionVB(c), "CDX");
}

TEST_F(OpenTables, MemoTextKeepsItsNulBytes)
{
    const dbHndl h = openInSlot(c, dir.path(), "NOTY");
    DATA4* d = dbData(h);
    // Five characters, each one byte in CP1250, hence the explicit length 5; a length taken up to
    // the first NUL would keep only "a".
    const QString packed = QString("a") + QChar(0) + QString::fromUtf8("ż") + QChar(0) + "b";
    ASSERT_EQ(cb::d4appendStartVB(d, 0), 0);
    cb::d4blank(d);
    ASSERT_EQ(cb::f4memoAssignN(dbFldPtr(h, 3), packed, 5), 0);
    ASSERT_EQ(cb::d4append(d), 0);
    ASSERT_EQ(cb::d4flush(d), 0);
    ASSERT_EQ(cb::d4top(d), 0);
    EXPECT_EQ(cb::f4memoLenVB(dbFldPtr(h, 3)), 5u);
    EXPECT_EQ(cb::f4memoPtr(dbFldPtr(h, 3)), packed);
}
