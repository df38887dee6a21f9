#pragma once
// Stored queries: the Jet SQL of a query rebuilt from its rows in MSysQueries.

#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace dao::detail {

// One row of MSysQueries.
struct QueryRow {
    int attribute = 0;
    QString name1;
    QString name2;
    QString expression;
    int flag = 0;
    bool flagNull = true;
};

struct StoredQuery {
    QString name;
    int type = dbQSelect; // DAO query type
    QString sql; // Jet SQL as Access shows it
    std::vector<ParameterInfo> params; // declared parameters, in order
    bool action() const { return type != dbQSelect && type != dbQCrosstab && type != dbQSetOperation; }
};

// Rows in the order the file keeps them. Unknown attributes are ignored; a query
// type Jet does not define gives the select type's SQL with type 0 left unchanged.
StoredQuery rebuildQuery(const QString& name, const std::vector<QueryRow>& rows);

// A name as Jet SQL writes it: bare when it is a plain identifier, else in brackets.
QString jetName(const QString& name);

} // namespace dao::detail
