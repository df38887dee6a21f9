#pragma once
// The DAO classes the Access data source uses, over libmdb (reading the .mdb file)
// and an in-memory SQLite copy of the tables a query names (running the queries).
//
//   Database db; db.open(path, false, true, ";PWD=secret");
//   TableDef td(&db); td.open("Orders"); td.fieldInfo(0) ...
//   QueryDef qd(&db); qd.open("Employee Sales by Country"); qd.setParamValue("Beginning Date", ...);
//   Recordset rs(&db); rs.open(&qd, Recordset::Snapshot, Recordset::ReadOnly);
//   for (; !rs.isEOF(); rs.moveNext()) rs.fieldValue("Country") ...
//
// Every failure throws DaoError. The database is opened read-only; nothing is ever
// written to the file.

#include "platform/dao/daoerror.h"
#include "platform/dao/variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace dao {

// DAO field types.
enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbDecimal = 20
};

// DAO query definition types.
enum QueryType : int {
    dbQSelect = 0,
    dbQCrosstab = 16,
    dbQDelete = 32,
    dbQUpdate = 48,
    dbQAppend = 64,
    dbQMakeTable = 80,
    dbQDDL = 96,
    dbQSQLPassThrough = 112,
    dbQSetOperation = 128
};

// Table attribute bits (MSysObjects flags): both bits of dbSystemObject mark system tables.
constexpr long dbSystemObject = long(0x80000002u);
constexpr long dbHiddenObject = 1;

struct FieldInfo {
    QString name;
    int type = 0; // FieldType
    long size = 0; // bytes for numbers, characters for text, 0 for memo and long binary
    bool required = false;
    int ordinalPosition = 0;
};

struct IndexFieldInfo {
    QString name;
    bool descending = false;
};

struct IndexInfo {
    QString name;
    std::vector<IndexFieldInfo> fields;
    bool primary = false;
    bool unique = false;
    bool ignoreNulls = false;
    bool required = false;
};

struct RelationFieldInfo {
    QString name; // field of the (primary) table
    QString foreignName; // matching field of the foreign table
};

struct RelationInfo {
    QString name;
    QString table; // the referenced (primary) table
    QString foreignTable; // the referencing table
    long attributes = 0; // DAO relation attributes (MSysRelationships grbit)
    std::vector<RelationFieldInfo> fields;
};

struct TableDefInfo {
    QString name;
    long attributes = 0;
    long recordCount = 0;
};

struct QueryDefInfo {
    QString name;
    int type = dbQSelect;
    bool updatable = false;
    bool returnsRecords = true;
    QString sql;
    QString connect;
    int odbcTimeout = 60;
};

struct ParameterInfo {
    QString name;
    int type = dbText;
};

class DatabaseImpl;
class QueryDefImpl;
class RecordsetImpl;

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an .mdb file. The connect text may carry ";PWD=<password>"; a file that holds
    // a password refuses any other. Only read-only, non-exclusive opening is supported.
    void open(const QString& path, bool exclusive = false, bool readOnly = true, const QString& connect = {});
    void close();
    bool isOpen() const;
    QString name() const;

    int tableDefCount() const;
    TableDefInfo tableDefInfo(int index) const;
    int relationCount() const;
    RelationInfo relationInfo(int index) const;
    int queryDefCount() const;
    QueryDefInfo queryDefInfo(int index) const;

    DatabaseImpl* impl() const { return d.get(); }

private:
    std::unique_ptr<DatabaseImpl> d;
};

class TableDef {
public:
    explicit TableDef(Database* db);
    ~TableDef();
    void open(const QString& name);
    void close();
    bool isOpen() const;
    QString name() const;
    long attributes() const;
    int fieldCount() const;
    FieldInfo fieldInfo(int index) const;
    int indexCount() const;
    IndexInfo indexInfo(int index) const;

private:
    Database* m_db;
    int m_table = -1;
    long m_generation = 0;
};

class QueryDef {
public:
    explicit QueryDef(Database* db);
    ~QueryDef();
    QueryDef(const QueryDef&) = delete;
    QueryDef& operator=(const QueryDef&) = delete;

    void open(const QString& name);
    void close();
    bool isOpen() const;
    QString name() const;
    int type() const;
    QString sql() const;
    bool returnsRecords() const;

    int fieldCount() const;
    FieldInfo fieldInfo(int index) const;
    int parameterCount() const;
    ParameterInfo parameterInfo(int index) const;
    // Sets the value of the parameter so named (case-insensitive); unknown names throw.
    void setParamValue(const QString& name, const Variant& value);
    Variant paramValue(const QString& name) const;

    Database* database() const { return m_db; }
    QueryDefImpl* impl() const { return d.get(); }

private:
    Database* m_db;
    std::unique_ptr<QueryDefImpl> d;
};

class Recordset {
public:
    enum OpenType : int { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };
    enum Options : int { ReadOnly = 4 };

    explicit Recordset(Database* db);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on a table name (every type), a stored query name or a SELECT statement
    // (dynaset, snapshot, forward-only).
    void open(int openType, const QString& source, int options = ReadOnly);
    // Opens on an open query definition with the parameter values set on it.
    void open(QueryDef* query, int openType = Snapshot, int options = ReadOnly);
    void close();
    bool isOpen() const;

    bool canScroll() const;
    bool canRestart() const;
    int type() const;
    QString name() const;
    QString sql() const; // the statement the recordset runs (Jet SQL)
    QueryDef* queryDef() const; // the query definition opened on, or none
    Database* database() const { return m_db; }

    // Sort text (a Jet ORDER BY list) used when the recordset next opens or requeries.
    QString sort() const;
    void setSort(const QString& sortList);
    void requery();

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(long rows);
    bool isBOF() const;
    bool isEOF() const;
    long recordCount() const;
    long absolutePosition() const; // 0-based; -1 at BOF or EOF
    void setAbsolutePosition(long pos);

    Variant bookmark() const;
    void setBookmark(const Variant& bookmark);

    // Table-type recordsets: the current index by name, and a seek on it with "=",
    // ">=", ">", "<=" or "<" over the first keys of the index.
    void setCurrentIndex(const QString& indexName);
    QString currentIndex() const;
    bool seek(const QString& comparison, const std::vector<Variant>& keys);

    // Finds by a Jet criterion over the recordset's fields; false leaves the current
    // record where it was (NoMatch).
    bool findFirst(const QString& criteria);
    bool findNext(const QString& criteria);
    bool findLast(const QString& criteria);
    bool findPrevious(const QString& criteria);

    int fieldCount() const;
    FieldInfo fieldInfo(int index) const;
    Variant fieldValue(const QString& name) const;
    Variant fieldValue(int index) const;

private:
    Database* m_db;
    std::unique_ptr<RecordsetImpl> d;
};

} // namespace dao
