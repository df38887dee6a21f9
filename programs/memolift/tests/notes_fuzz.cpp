// Fuzz target of the notes reader: the input's first four bytes give the length of the
// table file that follows them, the rest is the memo file (and the whole input is read as
// either too); whatever the
// numbers in them say, every note is a run of the memo file without 0x1A, the records are
// numbered within what the table file holds, nothing outside the files is read, and the
// side table of the notes holds a record for each.

#include "programs/memolift/notes.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace {

void check(QByteArrayView dbf, QByteArrayView dbt)
{
    const auto layout = memolift::dbfLayout(dbf);
    const auto notes = memolift::tableNotes(dbf, dbt, "OPIS");
    if (notes && !layout) std::abort();
    if (!notes) return;
    std::int64_t last = 0;
    for (const memolift::Note& n : *notes) {
        if (n.rec <= last || n.rec > layout->records || n.text.isEmpty() || n.text.contains('\x1a')
            || !QByteArrayView(dbt).contains(n.text))
            std::abort();
        last = n.rec;
        const auto p = memolift::pieces(n.text);
        if (p[0] + p[1] + p[2] != n.text.left(memolift::kNoteRoom)) std::abort();
    }
    // The side table: its header, one record of 608 bytes a note, the end mark.
    const QByteArray side = memolift::sideTable(*notes, QDate(2024, 3, 15));
    const auto back = memolift::dbfLayout(side);
    if (!back || back->records != std::int64_t(notes->size()) || back->recordLength != 608
        || side.size() != back->headerLength + 608 * qsizetype(notes->size()) + 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView in(reinterpret_cast<const char*>(data), qsizetype(size));
    if (in.size() >= 4) {
        const std::uint32_t n = std::uint8_t(in[0]) | std::uint8_t(in[1]) << 8 | std::uint8_t(in[2]) << 16
            | std::uint32_t(std::uint8_t(in[3])) << 24;
        const qsizetype table = qsizetype(std::min<std::uint64_t>(n, std::uint64_t(in.size() - 4)));
        check(in.sliced(4, table), in.sliced(4 + table));
    }
    check(in, in);
    (void)memolift::memoBlock(in.first(std::min<qsizetype>(in.size(), 12)));
    (void)memolift::dbtNote(in, std::int64_t(size % 7));
    return 0;
}
