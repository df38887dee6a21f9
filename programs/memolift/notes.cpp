#include "programs/memolift/notes.h"

#include <algorithm>

namespace memolift {

namespace {

std::uint32_t little(QByteArrayView b, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | std::uint8_t(b[at + i]);
    return v;
}

} // namespace

std::int64_t memoBlock(QByteArrayView field)
{
    const QByteArrayView t = field.trimmed();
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
    if (l.fields.empty() || offset > l.recordLength) return std::nullopt;
    const std::int64_t room = (dbf.size() - l.headerLength) / l.recordLength;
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
        if (text.isEmpty()) continue;
        notes.push_back({rec, record[0] == '*', std::move(text)});
    }
    return notes;
}

std::array<QByteArray, 3> pieces(const QByteArray& note)
{
    return {note.left(kPiece), note.mid(kPiece, kPiece), note.mid(2 * kPiece, kPiece)};
}

} // namespace memolift
