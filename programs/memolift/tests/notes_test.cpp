// The notes of a previous version's table read from its table and memo files as a dBASE III
// program leaves them: block numbers in the memo field, notes ended by 0x1A, deleted
// records, numbers that point outside the files.

#include "programs/memolift/notes.h"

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
    const struct {
        const char* name;
        char type;
        int length;
    } fields[] = {{"NAZWA", 'C', 8}, {"OPIS", 'M', 10}, {"ILE", 'N', 3}};
    const int header = 32 + 32 * 3 + 1, record = 1 + 8 + 10 + 3;
    QByteArray f(32, '\0');
    f[0] = char(0x83);
    const int count = claimed < 0 ? int(rows.size()) : claimed;
    for (int i = 0; i < 4; ++i) f[4 + i] = char((count >> (8 * i)) & 0xff);
    f[8] = char(header & 0xff);
    f[9] = char(header >> 8);
    f[10] = char(record);
    for (const auto& d : fields) {
        QByteArray fd(32, '\0');
        fd.replace(0, qsizetype(qstrlen(d.name)), d.name);
        fd[11] = d.type;
        fd[16] = char(d.length);
        f += fd;
    }
    f += '\x0d';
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

} // namespace
