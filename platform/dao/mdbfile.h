#pragma once
// Reading an Access file through libmdb: the catalog, table schemas (columns and
// indexes) and whole tables as rows of values. Everything taken from the file is
// checked against the page it sits on before it is used.

#include "platform/dao/dao.h"

#include <QString>
#include <memory>
#include <vector>

namespace dao::detail {

struct CatalogObject {
    QString name;
    int objectType = 0; // libmdb object type: 1 table, 5 query, ...
    long flags = 0; // MSysObjects flags
};

struct ColumnDef {
    QString name;
    int jetType = 0;
    int daoType = dbText;
    long size = 0;
    int scale = 0;
    int precision = 0;
};

struct IndexDef {
    IndexInfo info;
    std::vector<int> columns; // column positions of the index fields, in key order
};

using Row = std::vector<Variant>;

struct TableSchema {
    QString name;
    long attributes = 0;
    long rowCount = 0;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    int columnIndex(const QString& name) const; // -1 when absent (case-insensitive)
};

class MdbFile {
public:
    MdbFile();
    ~MdbFile();
    MdbFile(const MdbFile&) = delete;
    MdbFile& operator=(const MdbFile&) = delete;

    // Opens read-only and checks the password against the one the file holds.
    void open(const QString& path, const QString& password);
    void close();
    bool isOpen() const;
    int jetVersion() const; // 0 Jet 3, 1 Jet 4, ...
    int codePage() const; // the database's code page (Jet 3 text)
    QString storedPassword() const;

    const std::vector<CatalogObject>& catalog() const { return m_catalog; }
    // Schema and rows of a table by its exact catalog name; throws DaoError.
    TableSchema readSchema(const QString& tableName);
    std::vector<Row> readRows(const QString& tableName, const TableSchema& schema);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    std::vector<CatalogObject> m_catalog;
};

// The password stored in a database header page (the first 2 or 4 KB of the file),
// decoded; empty when none or when the header is not an Access header.
QString storedPasswordOfHeader(const unsigned char* page, std::size_t len);

// Jet 4 text: UTF-16 with the optional 0xFF 0xFE compression; Jet 3 handled elsewhere.
QString decodeJet4Text(const unsigned char* p, std::size_t len);

} // namespace dao::detail
