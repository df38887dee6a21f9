/*
 * Answers questions about the structure of an open database: its tables, fields, indexes,
 * relations and stored queries. The callers pass a handle and positions; withDatabase turns the
 * handle into a DAO database, and withQuery builds on it to open one stored query for the length
 * of a reading. The results are copied into the caller's info objects, with texts converted from
 * Unicode to CP1250. A failure is reported as 0, and info may then be partly filled.
 */
#include "report/tablefeed/dbinfo.h"

#include "report/tablefeed/tablefeed.h"

#include "platform/dao/dao.h"
#include "report/tablefeed/cp1250text.h"

#include <new>

// Defining these operators here, outside the classes, makes objects of these types take and return
// memory through this library's heap, even when the new or delete stands in another module. That
// matters for the field arrays below, which are handed to the caller. A class added to the list
// must declare the four operators itself.
#define TABLEFEED_DEFINE_HEAP(T)                                                                                       \
    void* T::operator new(std::size_t n) { return ::operator new(n); }                                                 \
    void* T::operator new[](std::size_t n) { return ::operator new[](n); }                                             \
    void T::operator delete(void* p) noexcept { ::operator delete(p); }                                                \
    void T::operator delete[](void* p) noexcept { ::operator delete[](p); }

TABLEFEED_DEFINE_HEAP(CTblInfo)
TABLEFEED_DEFINE_HEAP(CFldInfo)
TABLEFEED_DEFINE_HEAP(CIndexFieldInfo)
TABLEFEED_DEFINE_HEAP(CIdxInfo)
TABLEFEED_DEFINE_HEAP(CRelationFieldInfo)
TABLEFEED_DEFINE_HEAP(CRelInfo)
TABLEFEED_DEFINE_HEAP(CQueryInfo)
TABLEFEED_DEFINE_HEAP(CParamInfo)

using tablefeed::bytes;
using tablefeed::unicode;

namespace {

// Runs a reading of the database behind the handle: its answer, or 0 for the handle 0,
// an unknown handle and any DAO error.
template <class F> int withDatabase(unsigned long handle, F&& read)
{
    // Handle 0 is answered without a lookup. Only DaoError is caught, so any other exception from
    // the reading reaches the caller.
    dao::Database* db = handle ? dbDatabaseOf(handle) : nullptr;
    if (!db) return 0;
    try {
        return read(*db);
    } catch (const dao::DaoError&) {
        return 0;
    }
}

// Shared by table fields and query fields, so both are reported in the same form.
void fillField(const dao::FieldInfo& f, CFldInfo& info)
{
    info.m_strName = bytes(f.name);
    info.m_nType = f.type;
    info.m_lSize = static_cast<std::int32_t>(f.size);
}

} // namespace

int dbGetTablesNo(unsigned long database)
{
    // A result of 0 can mean an empty database as well as a failed reading; the same holds for the
    // other counts.
    return withDatabase(database, [](dao::Database& db) { return db.tableDefCount(); });
}

int dbGetTableInfo(unsigned long database, int table, CTblInfo& info)
{
    return withDatabase(database, [&](dao::Database& db) {
        const dao::TableDefInfo t = db.tableDefInfo(table);
        dao::TableDef def(&db);
        def.open(t.name);
        info.m_nIndexes = def.indexCount();
        info.m_nFields = def.fieldCount();
        // This is the number of relations in the whole database, not those of this table. It fits
        // dbGetRelInfo, which ignores its table argument and counts relations across the database.
        info.m_nRelations = db.relationCount();
        def.close();
        // One of the two bits is enough to turn the table away: attributes of 2 give 2 after the
        // mask, so the answer is 0. The counts are filled by then, but name and alias are not, so
        // callers must go by the result.
        if (static_cast<unsigned long>(t.attributes) & 0x80000002ul) return 0;
        info.m_strName = bytes(t.name);
        info.m_strAlias = info.m_strName;
        return 1;
    });
}

int dbGetFieldInfo(unsigned long database, int table, int field, CFldInfo& info)
{
    return withDatabase(database, [&](dao::Database& db) {
        dao::TableDef def(&db);
        // A definition is opened by name, so the position is first turned into a name through the
        // database's table list.
        def.open(db.tableDefInfo(table).name);
        fillField(def.fieldInfo(field), info);
        return 1;
    });
}

int dbGetIdxInfo(unsigned long database, int table, int index, CIdxInfo& info)
{
    return withDatabase(database, [&](dao::Database& db) {
        dao::TableDef def(&db);
        def.open(db.tableDefInfo(table).name);
        const dao::IndexInfo ix = def.indexInfo(index);
        info.m_strName = bytes(ix.name);
        // The array passes to the caller through info.m_pFields, with its length in m_nFields;
        // nothing here keeps or frees it. An index without fields gives an array of length 0, not
        // a null pointer.
        auto* fields = new CIndexFieldInfo[ix.fields.size()];
        for (std::size_t i = 0; i < ix.fields.size(); ++i) {
            fields[i].m_strName = bytes(ix.fields[i].name);
            fields[i].m_bDescending = ix.fields[i].descending ? 1 : 0;
        }
        info.m_pFields = fields;
        info.m_nFields = static_cast<std::int16_t>(ix.fields.size());
        info.m_bPrimary = ix.primary ? 1 : 0;
        info.m_bUnique = ix.unique ? 1 : 0;
        return 1;
    });
}

int dbGetRelInfo(unsigned long database, int, int relation, CRelInfo& info)
{
    return withDatabase(database, [&](dao::Database& db) {
        const dao::RelationInfo r = db.relationInfo(relation);
        info.m_strName = bytes(r.name);
        info.m_strTable = bytes(r.table);
        info.m_strForeignTable = bytes(r.foreignTable);
        info.m_lAttributes = static_cast<std::int32_t>(r.attributes);
        // Each entry pairs a field of m_strTable with its counterpart in m_strForeignTable.
        // Ownership of the array passes to info as in dbGetIdxInfo.
        auto* fields = new CRelationFieldInfo[r.fields.size()];
        for (std::size_t i = 0; i < r.fields.size(); ++i) {
            fields[i].m_strName = bytes(r.fields[i].name);
            fields[i].m_strForeignName = bytes(r.fields[i].foreignName);
        }
        info.m_pFields = fields;
        info.m_nFields = static_cast<int>(r.fields.size());
        return 1;
    });
}

int dbGetQueriesNo(unsigned long database)
{
    return withDatabase(database, [](dao::Database& db) { return db.queryDefCount(); });
}

int dbGetQueryInfo(unsigned long database, int query, CQueryInfo& info)
{
    return withDatabase(database, [&](dao::Database& db) {
        // The database's own list supplies these properties, so the query is not opened here,
        // unlike in the functions that go through withQuery.
        const dao::QueryDefInfo q = db.queryDefInfo(query);
        info.m_strName = bytes(q.name);
        info.m_nType = static_cast<std::int16_t>(q.type);
        info.m_bUpdatable = q.updatable ? 1 : 0;
        info.m_bReturnsRecords = q.returnsRecords ? 1 : 0;
        info.m_strSQL = bytes(q.sql);
        info.m_strConnect = bytes(q.connect);
        info.m_nODBCTimeout = static_cast<std::int16_t>(q.odbcTimeout);
        return 1;
    });
}

namespace {

// Opening the query happens inside withDatabase, so a wrong position or a query that does not open
// also ends as 0. The definition lives only until read returns; a reading must copy what it needs.
template <class F> int withQuery(unsigned long database, int query, F&& read)
{
    return withDatabase(database, [&](dao::Database& db) {
        dao::QueryDef def(&db);
        def.open(db.queryDefInfo(query).name);
        return read(def);
    });
}

} // namespace

int dbGetQueryFieldCount(unsigned long database, int query)
{
    return withQuery(database, query, [](dao::QueryDef& q) { return q.fieldCount(); });
}

int dbGetQueryParamCount(unsigned long database, int query)
{
    return withQuery(database, query, [](dao::QueryDef& q) { return q.parameterCount(); });
}

int dbGetQueryFieldInfo(unsigned long database, int query, int field, CFldInfo& info)
{
    return withQuery(database, query, [&](dao::QueryDef& q) {
        fillField(q.fieldInfo(field), info);
        return 1;
    });
}

int dbGetQueryParamInfo(unsigned long database, int query, int param, CParamInfo& info)
{
    return withQuery(database, query, [&](dao::QueryDef& q) {
        const dao::ParameterInfo p = q.parameterInfo(param);
        // The name has the same CP1250 form that CDaoDataTable::OpenTable expects in its names
        // array for a stored query.
        info.m_strName = bytes(p.name);
        info.m_nType = p.type;
        return 1;
    });
}
