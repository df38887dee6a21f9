// The notes of a previous version's table read from its table and memo files as a dBASE III
// program leaves them: block numbers in the memo field, notes ended by 0x1A, deleted
// records, numbers that point outside the files.

#include "programs/memolift/notes.h"

#include "platform/engine/c4.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace memolift;

namespace {

// A memo file: its header block, then each note from the start of a block of its own,
// ended by two 0x1A as dBASE III writes them; `ended` false leaves the last one open.
QByteArray dbt(const std::vector<QByteArray>& notes, bool ended = true)
{
    QByteArray f(kBlock, '\0');
    for (std::size_t i = 0; i < notes.size(); ++i) {
        QByteArray b = notes[i];
        if (ended || i + 1 < notes.size()) b += "\x1a\x1a";
        if (i + 1 < notes.size()) b.append((kBlock - b.size() % kBlock) % kBlock, ' ');
        f += b;
    }
    return f;
}

// A table file of three fields (NAZWA C 8, OPIS M 10, ILE N 3) and its records: a name, a
// memo field's text, whether deleted.
struct Row {
    const char* name;
    const char* memo;
    bool deleted = false;
};
QByteArray dbf(const std::vector<Row>& rows, int claimed = -1)
{
    const int count = claimed < 0 ? int(rows.size()) : claimed;
    QByteArray f = dbfHead(char(0x83), QDate(2001, 5, 4), std::uint32_t(count),
                           {{"NAZWA", 'C', 8}, {"OPIS", 'M', 10}, {"ILE", 'N', 3}});
    for (const Row& r : rows)
        f += QByteArray(r.deleted ? "*" : " ") + QByteArray(r.name).leftJustified(8, ' ', true)
            + QByteArray(r.memo).rightJustified(10, ' ', true) + QByteArray("  1");
    return f + '\x1a';
}

TEST(MemoLift, NotesComeFromTheirBlocks)
{
    const QByteArray longNote = QByteArray(250, 'a') + QByteArray(250, 'b') + QByteArray(150, 'c');
    const QByteArray memo = dbt({"Krótka notatka", longNote, "ostatnia bez końca"}, false);
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::pair<std::int64_t, QByteArray>> notes; // rec, text
        std::vector<bool> deleted;
    };
    const Case cases[] = {
        {"one note a record", {{"A", "1"}, {"B", "2"}}, {{1, "Krótka notatka"}, {2, longNote}}, {false, false}},
        {"blank field, block 0", {{"A", ""}, {"B", "0"}, {"C", "1"}}, {{3, "Krótka notatka"}}, {false}},
        {"a deleted record keeps its note", {{"A", "1", true}}, {{1, "Krótka notatka"}}, {true}},
        {"a block beyond the file, a field of letters", {{"A", "999"}, {"B", "1x"}, {"C", "-1"}}, {}, {}},
        {"two records, one block",
         {{"A", "1"}, {"B", "1"}},
         {{1, "Krótka notatka"}, {2, "Krótka notatka"}},
         {false, false}},
        {"the last note runs to the file's end", {{"A", "4"}}, {{1, "ostatnia bez końca"}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto notes = tableNotes(dbf(c.rows), memo, "opis");
        ASSERT_TRUE(notes.has_value());
        ASSERT_EQ(notes->size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ((*notes)[i].rec, c.notes[i].first);
            EXPECT_EQ((*notes)[i].text, c.notes[i].second);
            EXPECT_EQ((*notes)[i].deleted, c.deleted[i]);
        }
    }
}

TEST(MemoLift, NumbersOutsideTheFilesReadNothingBeyondThem)
{
    // A header claiming more records than the file holds: only the records there are.
    const auto notes = tableNotes(dbf({{"A", "1"}, {"B", "1"}}, 1000), dbt({"x"}), "OPIS");
    ASSERT_TRUE(notes.has_value());
    EXPECT_EQ(notes->size(), 2u);
    // No memo field of that name, no table at all.
    EXPECT_FALSE(tableNotes(dbf({{"A", "1"}}), dbt({"x"}), "NAZWA").has_value());
    EXPECT_FALSE(tableNotes(QByteArray("krótko"), dbt({"x"}), "OPIS").has_value());
    EXPECT_FALSE(tableNotes(QByteArray(), QByteArray(), "OPIS").has_value());
    // An empty memo file: no notes.
    EXPECT_TRUE(tableNotes(dbf({{"A", "1"}}), QByteArray(), "OPIS")->empty());
}

TEST(MemoLift, ANoteGoesIntoThreePiecesOf200)
{
    const QByteArray note = QByteArray(200, 'a') + QByteArray(200, 'b') + QByteArray(200, 'c') + "reszta";
    const auto p = pieces(note);
    EXPECT_EQ(p[0], QByteArray(200, 'a'));
    EXPECT_EQ(p[1], QByteArray(200, 'b'));
    EXPECT_EQ(p[2], QByteArray(200, 'c'));
    const auto shortOne = pieces("krótka");
    EXPECT_EQ(shortOne[0], "krótka");
    EXPECT_TRUE(shortOne[1].isEmpty());
    EXPECT_TRUE(shortOne[2].isEmpty());
}

TEST(MemoLift, TheSideTableReadsBackThroughTheEngineByRecordNumber)
{
    const QByteArray longNote = QByteArray(199, 'a') + "  " + QByteArray(300, 'b');
    const std::vector<Note> notes = {{7, false, "Notatka do dokumentu"},
                                     {2, true, longNote},
                                     {7, false, "druga notatka tego samego"},
                                     {10000000, false, "poza REC"}};
    QTemporaryDir dir;
    const QString path = dir.filePath("FAKTURYM.DBF");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sideTable(notes, QDate(2024, 3, 15)));
    f.close();
    CODE4* c = d4init_v();
    code4autoOpen(c, 0); // without its index, as the next stage opens it
    DATA4* d = d4open(c, QFile::encodeName(path).constData());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4recCountDo(d), 3);
    const auto text = [&](int n) { return QByteArray(f4ptr(d4fieldJVB(d, n)), f4len(d4fieldJVB(d, n))); };
    const std::vector<std::pair<long, QByteArray>> want
        = {{7, "Notatka do dokumentu"}, {2, longNote}, {7, "druga notatka tego samego"}};
    for (long rec = 1; rec <= 3; ++rec) {
        ASSERT_EQ(d4go(d, rec), 0);
        EXPECT_EQ(f4long(d4fieldJVB(d, 1)), want[rec - 1].first);
        EXPECT_EQ(text(2) + text(3) + text(4), want[rec - 1].second.leftJustified(600, ' '));
    }
    code4initUndo(c);
}

} // namespace
