#pragma once
// CDaoDataTable: a data table of the report engine over one DAO recordset of an Access
// database: a table (kind 1), a stored query with its parameters (2), an SQL statement
// (3) or a table in a given order (4). The engine gets it from dbOpen and ends it with
// CloseTable(0) or by deleting it; both run inside this library.
//
// Results of the moving operations: 0 done, 1 at the beginning or nothing to move, 2 at
// the end or not found, 1000 another failure. Record numbers 20000 to 20009 name ten
// remembered positions. DAO errors never leave a member: each answers with its result
// code or an empty value, except a find (Seek on anything but a table), which raises a
// basic_exeption with code 899 that names the error and the criterion.

#include "report/tablefeed/olevariant.h"
#include "report/tablefeed/tablefeed_api.h"
#include "report/values/custom_data_table.h"

#include <vector>

namespace dao {
class Database;
class QueryDef;
class Recordset;
} // namespace dao

class TABLEFEED_API CDaoDataTable : public CCustomDataTable {
public:
    explicit CDaoDataTable(unsigned long database = 0);
    CDaoDataTable(const CDaoDataTable&) = delete;
    CDaoDataTable& operator=(const CDaoDataTable&) = delete;
    ~CDaoDataTable() override;

    int OpenTable(unsigned long database, vq_string name, int kind, vq_string text, int options, string_array* names,
                  variant_array* values) override;
    int CloseTable(int keep) override;
    int Go(long record) override;
    int Skip(long count) override;
    long RecNo(int slot) override;
    vq_variant GetFieldValue(vq_string name) override;
    vq_variant GetFieldNoValue(int position) override;
    int GoTop() override;
    int Seek(variant_array* keys, int mode) override;
    int SetIndex(vq_string name) override;
    int SetOrderBy(vq_string expression) override;
    int IsBOF() override;
    int IsEOF() override;
    int SetSeekExpr(vq_string expression) override;
    int IsDeleted() override;

    dao::Recordset* GetRecordset() const { return m_pRecordset; }
    // A recordset of the caller's: used, never closed or freed by the table.
    void SetRecordset(dao::Recordset* recordset);
    dao::Database* GetDatabase() const { return m_pDatabase; }
    void SetDatabase(dao::Database* database) { m_pDatabase = database; }
    vq_string GetSQL() const { return m_strSQL; }
    void SetSQL(vq_string text) { m_strSQL = text; }

    enum { Bookmarks = 10, KeyValues = 20, FirstSlot = 20000 };

private:
    friend struct TablefeedInside;
    // OLE variant to report value (1 always) and report value to OLE variant.
    static int varVARIANT(const OleVariant& source, vq_variant& dest, int);
    static void VARIANTvar(OleVariant& dest, const vq_variant& source);
    int findOrPrevious(const QString& criterion, int mode);

    dao::Recordset* m_pRecordset = nullptr;
    dao::Database* m_pDatabase = nullptr;
    vq_string m_strSQL;
    vq_string m_strName;
    int m_nKind = 0;
    dao::Variant m_Bookmarks[Bookmarks];
    vq_string m_strSeekExpr;
    OleVariant* m_pKeyValues;
    int m_bForeignRecordset = 0;
    // The stored query the recordset was opened on (kind 2), freed with it.
    dao::QueryDef* m_pQueryDef = nullptr;
    // The keys of an index seek as the DAO layer takes them (room for 20, kept).
    std::vector<dao::Variant> m_seekKeys;
    unsigned long m_nHandle; // the database handle the table was made on
};

// The text helpers of the tables (exported for the tests and the fuzz target).
//
// The text strictly between the first `open` at or after start and the next `close`
// after it; the position after the `close`. Without the `open`, or without a `close`
// after it, an empty text and the position two beyond the end.
TABLEFEED_API int ExtractDelimited(vq_string source, int start, char open, char close, vq_string& out);
// "{Orders.Date}{Orders.No}" gives "[Date], [No]": every text between a "." and the next
// "}" in brackets; an expression without any "." gives "[]", an empty one "".
TABLEFEED_API vq_string BuildOrderList(vq_string expression);
// Replaces every `from` by `to` left to right; the count. An empty text or `from`, or
// `from` equal to `to`, changes nothing.
TABLEFEED_API int ReplaceAll(vq_string& text, vq_string from, vq_string to);
// A name as it may stand in Jet SQL: a plain identifier as it is, a name in brackets as
// it is, any other name in brackets; false (and out untouched) for a name with a "]"
// anywhere but as the closing bracket.
TABLEFEED_API bool QuoteJetName(vq_string name, vq_string& out);
// The criterion of a find: per key "<field> = <value>" joined with " AND ", the field of
// key i the text between "." and "}" of sub-expression i of the seek expression. Texts
// in double quotes (a quote doubled), whole numbers in decimal, numbers with six
// decimals, dates as #m/d/yyyy#. False when a field name cannot stand in Jet SQL.
TABLEFEED_API bool BuildFindCriterion(vq_string seekExpr, variant_array& keys, vq_string& out);
