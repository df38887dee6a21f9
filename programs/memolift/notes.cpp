/*
 * Turns the bytes of a dBASE III table and its memo file into notes, and notes into the bytes of a
 * side table, without opening a file itself. tableNotes takes the layout from dbfLayout, then
 * sends each record's memo field through memoBlock to dbtNote. In the other direction sideTable
 * puts the head from dbfHead before records cut by pieces. The functions share no state.
 */
#include "programs/memolift/notes.h"

#include <algorithm>

namespace memolift {

namespace {

std::uint32_t little(QByteArrayView b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    // The highest byte goes in first: bytes 0x60 0x02 give 0x0260, which is 608.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

} // namespace

std::int64_t memoBlock(QByteArrayView field)
{
    const QByteArrayView t = field.trimmed();
    // With ten digits at most, v cannot overflow.
    if (t.isEmpty() || t.size() > 10) return 0;
    std::int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

QByteArray dbtNote(QByteArrayView dbt, std::int64_t block)
{
    // Rounding up counts a short last block: 1100 bytes make 3 blocks, so block 2, at byte 1024,
    // is still readable and block 3 is refused.
    if (block <= 0 || block >= (dbt.size() + kBlock - 1) / kBlock) return {};
    const QByteArrayView from = dbt.sliced(qsizetype(block) * kBlock);
    const qsizetype end = from.indexOf('\x1a');
    return (end < 0 ? from : from.first(end)).toByteArray();
}

std::optional<Layout> dbfLayout(QByteArrayView dbf)
{
    if (dbf.size() < 33) return std::nullopt;
    Layout l;
    l.headerLength = qsizetype(little(dbf, 8, 2));
    l.recordLength = qsizetype(little(dbf, 10, 2));
    // A record length of zero would make the division for room below fail.
    if (l.headerLength < 33 || l.headerLength > dbf.size() || l.recordLength < 1) return std::nullopt;
    qsizetype offset = 1; // the deletion flag first
    for (qsizetype at = 32; at + 32 <= l.headerLength && dbf[at] != '\x0d'; at += 32) {
        Field f;
        const QByteArrayView name = dbf.sliced(at, 11);
        const qsizetype nul = name.indexOf('\0');
        if (nul == 0) return std::nullopt;
        f.name = (nul < 0 ? name : name.first(nul)).toByteArray();
        f.type = dbf[at + 11];
        f.length = std::uint8_t(dbf[at + 16]);
        f.offset = offset;
        offset += f.length;
        l.fields.push_back(std::move(f));
    }
    // Fields that add up to more than the record are refused, so tableNotes can slice each one
    // without leaving its record.
    if (l.fields.empty() || offset > l.recordLength) return std::nullopt;
    const std::int64_t room = (dbf.size() - l.headerLength) / l.recordLength;
    // The division drops a cut-off last record: 350 bytes after the header with records of 100
    // allow 3, even if the header claims 10.
    l.records = std::min<std::int64_t>(little(dbf, 4, 4), room);
    return l;
}

std::optional<std::vector<Note>> tableNotes(QByteArrayView dbf, QByteArrayView dbt, QByteArrayView fieldName)
{
    const std::optional<Layout> l = dbfLayout(dbf);
    if (!l) return std::nullopt;
    const auto field = std::find_if(l->fields.begin(), l->fields.end(), [&](const Field& f) {
        return f.type == 'M' && QByteArrayView(f.name).compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (field == l->fields.end()) return std::nullopt;
    std::vector<Note> notes;
    for (std::int64_t rec = 1; rec <= l->records; ++rec) {
        const QByteArrayView record
            = dbf.sliced(l->headerLength + qsizetype(rec - 1) * l->recordLength, l->recordLength);
        QByteArray text = dbtNote(dbt, memoBlock(record.sliced(field->offset, field->length)));
        // A blank memo field ends here too, as block 0 gives an empty text.
        if (text.isEmpty()) continue;
        notes.push_back({rec, record[0] == '*', std::move(text)});
    }
    return notes;
}

std::array<QByteArray, 3> pieces(const QByteArray& note)
{
    // Pieces past the note's end come out empty: 450 bytes split into 200, 200 and 50.
    return {note.left(kPiece), note.mid(kPiece, kPiece), note.mid(2 * kPiece, kPiece)};
}

QByteArray dbfHead(char version, QDate day, std::uint32_t records, const std::vector<FieldDef>& fields)
{
    // For the side table's four fields this gives 32 + 128 + 1 = 161, and the record length below
    // 1 + 7 + 600 = 608.
    const int header = 32 + 32 * int(fields.size()) + 1;
    int record = 1;
    for (const FieldDef& d : fields) record += d.length;
    QByteArray f(32, '\0');
    f[0] = version;
    f[1] = char(day.year() % 100);
    f[2] = char(day.month());
    f[3] = char(day.day());
    for (int i = 0; i < 4; ++i) f[4 + i] = char((records >> (8 * i)) & 0xff);
    f[8] = char(header & 0xff);
    f[9] = char(header >> 8);
    f[10] = char(record & 0xff);
    f[11] = char(record >> 8);
    for (const FieldDef& d : fields) {
        QByteArray fd(32, '\0');
        // Replaces as many zeros as the name has bytes, so the descriptor stays 32 long.
        fd.replace(0, qsizetype(qstrlen(d.name)), d.name);
        fd[11] = d.type;
        fd[16] = char(d.length);
        f += fd;
    }
    return f + '\x0d';
}

QByteArray sideTable(const std::vector<Note>& notes, QDate day)
{
    // A record number of more than seven digits has no place in REC: such a note stays out.
    std::vector<const Note*> kept;
    for (const Note& n : notes)
        if (n.rec > 0 && n.rec <= 9999999) kept.push_back(&n);
    // The count comes from kept, not notes, so the head matches the records written.
    QByteArray f
        = dbfHead('\x03', day, std::uint32_t(kept.size()),
                  {{"REC", 'N', 7}, {"M1", 'C', int(kPiece)}, {"M2", 'C', int(kPiece)}, {"M3", 'C', int(kPiece)}});
    for (const Note* n : kept) {
        f += ' ';
        f += QByteArray::number(n->rec).rightJustified(7, ' ');
        // Padding with blanks, even for an empty piece, keeps each record at its declared length.
        for (const QByteArray& piece : pieces(n->text)) f += piece.leftJustified(kPiece, ' ', true);
    }
    return f + '\x1a';
}

} // namespace memolift
