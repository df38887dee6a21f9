// Table definitions: numbering, the current definition, explicit columns and the
// refusal of slots and numbers outside the store.
#include "views/tests/views_fixture.h"

namespace {

using viewstest::ViewsTest;

// Each test begins with an empty documents table in h, so the only definitions it meets are the
// ones it declares itself.
class TblDefTest : public ViewsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it clears the definition store and the engine, and a table
        // made before that would be caught by the resets.
        ViewsTest::SetUp();
        h = makeDocs(0);
    }
    dbHndl h = 0;
};

TEST_F(TblDefTest, NumbersCurrentDefinitionAndExplicitColumns)
{
    // Declaring number 3 in an empty store brings 1 and 2 into being without columns, so the count
    // is 3 after one call.
    u4newTblDef(h, 3, 2, 0, QStringLiteral("Trzecia"));
    EXPECT_EQ(tblDefCount(h), 3);
    EXPECT_EQ(u4tblDef(h, 1)->colCount, 0);
    EXPECT_EQ(u4tblDef(h, 2)->colCount, 0);

    u4addCol(1, 1200, QStringLiteral("Numer"), QStringLiteral("F1"));
    u4addColTag(3, QStringLiteral("T<T VŁ>"), 900, QStringLiteral("Kwota"), QString());
    u4setTblDefOpt(h, 3, 5, 300);
    // The pointer is kept through all the later calls, so the test also relies on a redeclared
    // definition staying at the same address.
    const TblDef* d = u4tblDef(h, 3);
    EXPECT_EQ(d->colCount, 2);
    EXPECT_EQ(d->fixedCols, 2);
    EXPECT_EQ(d->cols[1].format, QStringLiteral("F1"));
    EXPECT_EQ(d->cols[2].tag, QStringLiteral("T<T VŁ>"));
    EXPECT_EQ(d->options, 5);

    // Zeros: the column after the last one of the current definition.
    u4addTblDef(0, 0, 0, 4, 1000, QStringLiteral("Data"), QString());
    // The definition had two columns, so the zeros resolve to table h, definition 3, column 3.
    EXPECT_EQ(d->colCount, 3);
    EXPECT_EQ(d->cols[3].field, 4);
    // An explicit column rewrites it and shortens the definition.
    u4addTblDef(h, 3, 2, 2, 2000, QStringLiteral("Nazwa"), QString());
    EXPECT_EQ(d->colCount, 2);
    EXPECT_EQ(d->cols[2].field, 2);
    EXPECT_TRUE(d->cols[2].tag.isEmpty());

    // Declaring the number again empties it, options and row height included.
    u4newTblDef(h, 3, 1, 2, QStringLiteral("Nowa"));
    EXPECT_EQ(d->colCount, 0);
    EXPECT_EQ(d->options, 0);
    EXPECT_EQ(d->rowHeight, 0);
    EXPECT_EQ(tblDefCount(h), 3);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(TblDefTest, OutsideTheStoreShowsTheHarmlessBoxAndChangesNothing)
{
    // Number 20 is the last one accepted. It also becomes the current definition, the one a stray
    // column would land in.
    declareDocs(h, 20);
    ASSERT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(tblDefCount(h), 20);
    EXPECT_EQ(u4tblDef(h, 20)->colCount, 4);

    struct Case {
        int slot, defNo;
        const char* text;
    };
    // The third case has both values out of range and shows that the slot is checked before the
    // definition number.
    const Case cases[] = {
        {0, 21, "[u4addTblDef] defHndl > g4maxTables%"},
        {21, 1, "[u4addTblDef] dBHndl > maxDatabases%"},
        {21, 21, "[u4addTblDef] dBHndl > maxDatabases%"},
    };
    for (const Case& c : cases) {
        ib7seam::clearBoxes();
        tbldefseam::forceSlot(c.slot);
        ib7seam::answer(IB7_YES);
        u4newTblDef(h, c.defNo, 1, 0, QStringLiteral("Za daleko"));
        ib7seam::answer(IB7_YES);
        // After a refused declaration the column must be refused as well, with a box of its own,
        // instead of being added to definition 20.
        u4addCol(2, 500, QStringLiteral("X"), QString());
        tbldefseam::forceSlot(0);
        // A fatal check, because the next line indexes the first box.
        ASSERT_EQ(ib7seam::boxes().size(), 2u) << c.text;
        const ib7seam::Box& b = ib7seam::boxes()[0];
        EXPECT_TRUE(b.title.contains(QString::fromUtf8(c.text)) || b.description.contains(QString::fromUtf8(c.text)))
            << c.text << " | " << b.title.toStdString() << " | " << b.description.toStdString();
        EXPECT_TRUE((b.title + b.description)
                        .contains(QStringLiteral("(To nic poważnego i nie ma wpływu na działanie aplikacji)")));
        // The last good definition stays as it was, and so does the count.
        EXPECT_EQ(tblDefCount(h), 20);
        EXPECT_EQ(u4tblDef(h, 20)->colCount, 4) << c.text;
    }
}

TEST_F(TblDefTest, ColumnSetsOutliveTheTable)
{
    declareDocs(h);
    // Closing frees the slot and reopening must give the same handle, otherwise the checks below
    // would look at another slot's definitions.
    datatest::closeSlot(h);
    const dbHndl again = tables.open("DOCS");
    ASSERT_EQ(again, h);
    EXPECT_EQ(tblDefCount(again), 1);
    EXPECT_EQ(u4tblDef(again, 1)->colCount, 4);
}

} // namespace
