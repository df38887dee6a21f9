// A stand-in source library: one table "ITEMS" of three records (NAME, QTY; texts in CP1250) that the
// engine loads by name like the Access source. It counts its live databases and
// tables so that a test can see them made and ended inside the library.
#include "report/values/custom_data_table.h"

#include <cstring>

namespace {

// The constructor and destructor of the table move the first counter, dbInit and dbClose the
// second. Two tables on one database are reported as 201.
int g_liveTables = 0;
int g_liveDatabases = 0;

struct Row {
    const char* name;
    long qty;
};
// The second name holds CP1250 bytes written as escapes. The last escape ends before the w, which
// is no hex digit.
const Row kRows[] = {{"Zeszyt", 3}, {"O\xB3\xF3wek", 12}, {"Gumka", 5}};
constexpr long kCount = 3;

// A cursor over kRows. m_rec is 1 to kCount on a record, 0 before the first and kCount + 1 past
// the last; IsBOF, IsEOF and GetFieldValue all rely on these bounds.
class StandinTable : public CCustomDataTable {
public:
    explicit StandinTable(unsigned long db) : CCustomDataTable(db) { ++g_liveTables; }
    ~StandinTable() override { --g_liveTables; }

    int OpenTable(unsigned long, vq_string name, int, vq_string, int, string_array*, variant_array*) override
    {
        const char* n = name;
        return n && std::strcmp(n, "ITEMS") == 0 ? 1 : 0;
    }
    // With keep 0 the table deletes itself, so it must come from new, as in dbOpen, and the
    // pointer is dead after the call.
    int CloseTable(int keep) override
    {
        if (!keep) delete this;
        return 1;
    }
    int Go(long record) override
    {
        // Numbers 20000 to 20009 name the ten marks that RecNo fills: RecNo(20003) stores the
        // current record and Go(20003) returns to it.
        if (record >= 20000 && record <= 20009) {
            m_rec = m_marks[record - 20000];
            return 0;
        }
        // A record outside the table is answered with 1000 and the cursor stays where it was.
        if (record < 1 || record > kCount) return 1000;
        m_rec = record;
        return 0;
    }
    int Skip(long count) override
    {
        // Past the end a forward or zero step is refused with 2. Otherwise the cursor is clamped:
        // Skip(5) from record 3 stops at 4 and answers 0, Skip(-5) from record 2 stops at 0 and
        // answers 1.
        if (count >= 0 && m_rec > kCount) return 2;
        m_rec += count;
        if (m_rec > kCount) m_rec = kCount + 1;
        if (m_rec < 1) {
            m_rec = 0;
            return 1;
        }
        return 0;
    }
    long RecNo(int slot) override
    {
        if (slot >= 20000 && slot <= 20009) {
            m_marks[slot - 20000] = m_rec;
            return slot;
        }
        return m_rec;
    }
    vq_variant GetFieldValue(vq_string name) override
    {
        vq_variant v;
        const char* n = name;
        // Off a record, or without a name, the variant goes back as constructed; this check also
        // keeps the index into kRows within bounds.
        if (m_rec < 1 || m_rec > kCount || !n) return v;
        if (std::strcmp(n, "NAME") == 0) v = vq_string(kRows[m_rec - 1].name);
        if (std::strcmp(n, "QTY") == 0) v = kRows[m_rec - 1].qty;
        return v;
    }
    vq_variant GetFieldNoValue(int position) override
    {
        return GetFieldValue(vq_string(position == 0 ? "NAME" : "QTY"));
    }
    int GoTop() override
    {
        m_rec = 1;
        return 0;
    }
    // These answers are fixed, and none of the calls moves the cursor.
    int Seek(variant_array*, int) override { return 1; }
    int SetIndex(vq_string) override { return 1; }
    int SetOrderBy(vq_string) override { return 1; }
    int IsBOF() override { return m_rec < 1 ? 1 : 0; }
    int IsEOF() override { return m_rec > kCount ? 1 : 0; }
    int SetSeekExpr(vq_string) override { return 0; }
    int IsDeleted() override { return 0; }

private:
    long m_rec = 1;
    long m_marks[10] = {};
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned long dbInit(int, vq_string, int, vq_string)
{
    ++g_liveDatabases;
    return 1;
}

__attribute__((visibility("default"))) int dbClose(unsigned long)
{
    --g_liveDatabases;
    return 1;
}

__attribute__((visibility("default"))) CCustomDataTable* dbOpen(unsigned long db, vq_string name, int kind,
                                                                vq_string text, int options, string_array* names,
                                                                variant_array* values)
{
    // The constructor has already counted the table, so a refused name must delete it again to
    // bring the live count back.
    auto* t = new StandinTable(db);
    if (!t->OpenTable(db, name, kind, text, options, names, values)) {
        delete t;
        return nullptr;
    }
    return t;
}

// What the library holds now: live tables * 100 + live databases.
__attribute__((visibility("default"))) int standinLive() { return g_liveTables * 100 + g_liveDatabases; }
}
