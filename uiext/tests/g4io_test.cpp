// The column sets and filters file: its bytes, the readers' refusals, the round trip
// and files cut anywhere.
#include "uiext/tests/uiext_fixture.h"

namespace {

using namespace uiexttest;

// Tests the definitions file against the goods table TOW_HURT. The expected bytes are put together
// here field by field, apart from the program's writer, so that an error shared by writer and
// reader still shows.
class DefFile : public UiextTest {
protected:
    void SetUp() override
    {
        UiextTest::SetUp();
        makeGoods({{"Kredki", "4.50", 3, 1}});
    }

    // Two columns of the goods table as the example has them.
    void declareExample()
    {
        // Sets 1 and 2 get no options or row height and are written with zeros there; only set 3
        // has them, 1 and 240. Its columns have empty titles and formats, which become bare zero
        // lengths in the file.
        u4newTblDef(hGoods, 1, 1, 2, QStringLiteral("Towary"));
        u4addColTag(1, QStringLiteral("C,1"), 2400, QStringLiteral("Nazwa"), QString());
        u4newTblDef(hGoods, 2, 1, 2, QStringLiteral("Ceny"));
        u4addColTag(2, QStringLiteral("C,2"), 1200, QStringLiteral("Cena"), QStringLiteral("9.99"));
        u4newTblDef(hGoods, 3, 1, 3, QStringLiteral("Mój"));
        u4addColTag(20, QStringLiteral("C,20"), 600, QString(), QString());
        u4addColTag(21, QStringLiteral("C,21"), 900, QString(), QString());
        u4setTblDefOpt(hGoods, 3, 1, 240);
    }

    // The count is written as given and not taken from the columns, so a caller must keep the two
    // in step.
    QByteArray columnSet(int n, int count, int fixed, int scroll, int options, int height, const QByteArray& title,
                         const QByteArray& columns)
    {
        // The options stand in the record twice, before the row height and again after it.
        return record("*T",
                      text("TOW_HURT") + i16(n) + i16(count) + i16(fixed) + i16(scroll) + i16(options) + i16(height)
                          + i16(options) + text(title) + columns);
    }
    static QByteArray column(int field, int width, const QByteArray& tag, const QByteArray& title,
                             const QByteArray& format)
    {
        return i16(field) + i16(width) + text(tag) + text(title) + text(format);
    }
};

TEST_F(DefFile, TheExampleSetByteForByte)
{
    declareExample();
    u4appendFilter(hGoods, QStringLiteral("Pokazuj wszystkie towary i usługi"), QString());
    ASSERT_TRUE(u4writeUserDefs());
    // The third set is spelled out without the helpers for column sets, with 0 where the record's
    // length belongs.
    const QByteArray set3 = text("*T") + i16(0) + text("TOW_HURT") + i16(3) + i16(2) + i16(1) + i16(3) + i16(1)
        + i16(240) + i16(1) + i16(3) + QByteArray("M\xF3j") + i16(20) + i16(600) + text("C,20") + i16(0) + i16(0)
        + i16(21) + i16(900) + text("C,21") + i16(0) + i16(0);
    QByteArray set3WithLength = set3;
    // The tag takes 4 bytes (a 2-byte length and "*T") and the length field 2, neither of which is
    // counted: the record has 63 bytes, so the length is 57.
    const int length = int(set3.size()) - 4 - 2; // after the length field
    set3WithLength.replace(4, 2, i16(length));
    const QByteArray expected = QByteArray("DEF1    ")
        + columnSet(1, 1, 1, 2, 0, 0, "Towary", column(1, 2400, "C,1", "Nazwa", ""))
        + columnSet(2, 1, 1, 2, 0, 0, "Ceny", column(2, 1200, "C,2", "Cena", "9.99")) + set3WithLength
        + record("*F", text("TOW_HURT") + text("Pokazuj wszystkie towary i us\xB3ugi") + i16(0)) + text("**");
    EXPECT_EQ(defFile().toHex(' '), expected.toHex(' '));
}

// Only the first four bytes of the head are compared, and case matters; the other four may hold
// anything but must be there.
TEST_F(DefFile, TheHeadDecides)
{
    const QByteArray body = columnSet(1, 0, 1, 2, 0, 0, "T", "") + text("**");
    // The second head holds a zero byte, so its size is given. Its literal is split because "ab"
    // would otherwise be read as more digits of the \xFF escape.
    const std::pair<QByteArray, std::int16_t> cases[] = {
        {QByteArray("DEF1    "), 0},
        {QByteArray("DEF1\x00\xFF"
                    "ab",
                    8),
         0},
        {QByteArray("DEF2    "), -10},
        {QByteArray("def1    "), -10},
        {QByteArray("DEF1"), -10}, // a head cut short
    };
    for (const auto& [head, result] : cases) {
        // A head of the wrong size gets no body, so that the file really ends inside the head.
        EXPECT_EQ(u4readUserTblsFrom(head + (head.size() == 8 ? body : QByteArray())), result)
            << head.toHex().toStdString();
        // The refused heads come after accepted ones, so a count of 0 also shows that a refusal
        // drops the set loaded before.
        EXPECT_EQ(tblDefCount(hGoods), result == 0 ? 1 : 0) << head.toHex().toStdString();
    }
}

TEST_F(DefFile, ARecordOfATableNotOpenDropsTheSetsBeforeIt)
{
    const QByteArray good = columnSet(1, 1, 1, 2, 0, 0, "Towary", column(1, 2400, "C,1", "Nazwa", ""));
    // Whole and well formed except for its table's name; the 12 zero bytes fill the six numbers
    // that follow the set number.
    const QByteArray stranger = record("*T", text("NIEMA") + i16(2) + QByteArray(12, '\0') + text("X"));
    // The table's name in lower case still finds TOW_HURT.
    const QByteArray filterA = record("*F", text("tow_hurt") + text("A") + text("CENA < 10"));
    const QByteArray filterStranger = record("*F", text("NIEMA") + text("B") + text("X"));
    const QByteArray file = QByteArray("DEF1    ") + good + stranger + filterA + filterStranger + text("**");
    EXPECT_EQ(u4readUserTblsFrom(file), -10);
    EXPECT_EQ(tblDefCount(hGoods), 0);
    // The filters' reader skips column sets by their length and keeps the filters read
    // before the faulty record.
    EXPECT_EQ(u4readUserFiltersFrom(file), -10);
    ASSERT_EQ(u4GetnumFilters(hGoods), 1);
    QString expression;
    EXPECT_EQ(u4GetUsrFilter(hGoods, 1, expression), QStringLiteral("A"));
    EXPECT_EQ(expression, QStringLiteral("CENA < 10"));
}

TEST_F(DefFile, RecordsReadUntilTheEndTagOrTheEndOfTheFile)
{
    const QByteArray set = columnSet(1, 1, 1, 2, 0, 0, "Towary", column(1, 2400, "C,1", "Nazwa", ""));
    // The last case keeps 9 bytes of the filter record: tag, length and 3 of its 10 bytes of
    // content. The column set reader refuses it although it takes nothing from filters.
    const std::pair<QByteArray, std::int16_t> cases[] = {
        {set, 0}, // the end before "**"
        {set + text("**") + QByteArray("garbage after the end"), 0},
        {set + text("*X") + i16(0), -10}, // an unknown tag
        {set + record("*F", text("TOW_HURT")).left(9), -10}, // a filter cut short
    };
    for (const auto& [records, result] : cases) {
        EXPECT_EQ(u4readUserTblsFrom(QByteArray("DEF1    ") + records), result) << records.toHex().toStdString();
        EXPECT_EQ(tblDefCount(hGoods), result == 0 ? 1 : 0);
    }
    // A missing file is refused by both readers.
    EXPECT_EQ(u4readUserTbls(), -10);
    EXPECT_EQ(u4readUserFilters(), -10);
}

// Writes, clears the memory, reads and writes again; the bytes must be the same both times.
TEST_F(DefFile, AWrittenFileReadsBackEqualAndReplacesALongerOne)
{
    declareExample();
    u4appendFilter(hGoods, QStringLiteral("Pokazuj wszystkie towary i usługi"), QString());
    // Letters and quotes beyond ASCII, in the name and in the expression, have to survive the
    // file's single-byte text.
    u4appendFilter(hGoods, QStringLiteral("Żółte tanie"), QStringLiteral("CENA < 10 .AND. «#PRODSEL» = 'Ż'"));
    writeDefFile(QByteArray(4000, 'x')); // an older, longer file
    ASSERT_TRUE(u4writeUserDefs());
    const QByteArray written = defFile();
    EXPECT_EQ(written, u4userDefsBytes());

    // Sets and filters are both emptied, so that every value checked below comes from the file.
    u4clearTblDefs();
    u4slotData(dbSlot(hGoods)).filters.clear();
    ASSERT_EQ(u4readUserTbls(), 0);
    ASSERT_EQ(u4readUserFilters(), 0);
    ASSERT_EQ(tblDefCount(hGoods), 3);
    const TblDef* d = u4tblDef(hGoods, 3);
    EXPECT_EQ(d->title, QStringLiteral("Mój"));
    EXPECT_EQ(d->colCount, 2);
    EXPECT_EQ(d->fixedCols, 1);
    EXPECT_EQ(d->scrollBars, 3);
    EXPECT_EQ(d->options, 1);
    EXPECT_EQ(d->rowHeight, 240);
    EXPECT_EQ(d->cols[2].field, 21);
    EXPECT_EQ(d->cols[2].width, 900);
    EXPECT_EQ(d->cols[2].tag, QStringLiteral("C,21"));
    EXPECT_EQ(u4tblDef(hGoods, 2)->cols[1].format, QStringLiteral("9.99"));
    QString expression;
    EXPECT_EQ(u4GetUsrFilter(hGoods, 2, expression), QStringLiteral("Żółte tanie"));
    EXPECT_EQ(expression, QStringLiteral("CENA < 10 .AND. «#PRODSEL» = 'Ż'"));
    EXPECT_EQ(u4userDefsBytes(), written);
}

// Tries every length from 0 to one byte short of the whole file.
TEST_F(DefFile, CutAtAnyByteItLoadsWholeRecordsOrIsRefused)
{
    declareExample();
    u4appendFilter(hGoods, QStringLiteral("Tanie"), QStringLiteral("CENA < 10"));
    const QByteArray whole = u4userDefsBytes();
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QByteArray part = whole.left(cut);
        const std::int16_t sets = u4readUserTblsFrom(part);
        // Both readers run before the comparison, because the bytes written out again hold sets
        // and filters together.
        const std::int16_t filters = u4readUserFiltersFrom(part);
        ASSERT_TRUE(sets == 0 || sets == -10) << cut;
        ASSERT_TRUE(filters == 0 || filters == -10) << cut;
        if (sets == 0) {
            // What was taken is what the whole file holds up to its last whole record.
            const QByteArray again = u4userDefsBytes();
            // The last 4 bytes are the end tag, a 2-byte length and "**", which the writer adds
            // wherever the records stop. Without them the rest must be a beginning of the whole
            // file.
            ASSERT_TRUE(whole.startsWith(again.left(again.size() - 4))) << cut;
        }
    }
}

} // namespace
