// Fuzz target: the Jet SQL parser and its translation must answer every input with
// a result or a DaoError, never a crash or a hang.
#include "platform/dao/daoerror.h"
#include "platform/dao/jetsql.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
struct FakeCatalog : dao::jet::Catalog {
    bool isTable(const QString& n) override { return n.compare(QStringLiteral("Orders"), Qt::CaseInsensitive) == 0; }
    std::vector<dao::jet::OutputColumn> tableColumns(const QString&) override
    {
        return {{QStringLiteral("OrderID"), 4, 4},
                {QStringLiteral("OrderDate"), 8, 8},
                {QStringLiteral("Freight"), 5, 8},
                {QStringLiteral("ShipName"), 10, 40}};
    }
    bool isQuery(const QString& n) override
    {
        return n.compare(QStringLiteral("Q"), Qt::CaseInsensitive) == 0
            || n.compare(QStringLiteral("Loop"), Qt::CaseInsensitive) == 0;
    }
    QString querySql(const QString& n) override
    {
        if (n.compare(QStringLiteral("Loop"), Qt::CaseInsensitive) == 0) return QStringLiteral("SELECT * FROM Loop");
        return QStringLiteral("SELECT OrderID, Freight * 2 AS F FROM Orders WHERE OrderDate > [Start]");
    }
    std::vector<dao::jet::ParamDecl> queryParams(const QString&) override { return {{QStringLiteral("Start"), 8}}; }
    std::vector<dao::Variant> columnValues(const QString&, const std::vector<dao::Variant>&) override
    {
        return {dao::Variant::fromText(QStringLiteral("A")), dao::Variant::null()};
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    FakeCatalog cat;
    try {
        dao::jet::Statement st = dao::jet::parse(sql);
        dao::jet::translate(st, cat);
    } catch (const dao::DaoError&) {
    }
    try {
        dao::jet::translateCriterion(sql, {QStringLiteral("A"), QStringLiteral("B")});
    } catch (const dao::DaoError&) {
    }
    try {
        dao::jet::parseOrderList(sql);
    } catch (const dao::DaoError&) {
    }
    double d;
    dao::jet::parseDateLiteral(sql, &d);
    return 0;
}

extern "C" size_t suiteFuzzSeeds(std::vector<std::vector<uint8_t>>* seeds)
{
    const char* s[] = {
        "SELECT DISTINCTROW Orders.*, [Freight] & \" zł\" AS T FROM Orders WHERE OrderDate Between #1/1/95# And "
        "#12/31/95# ORDER BY ShipName DESC;",
        "TRANSFORM Sum(Freight) AS S SELECT ShipName FROM Orders GROUP BY ShipName PIVOT Format(OrderDate,\"q\") In "
        "(\"1\",\"2\");",
        "TRANSFORM Count(*) SELECT ShipName FROM Orders GROUP BY ShipName PIVOT Year(OrderDate);",
        "PARAMETERS [X] DateTime; SELECT * FROM Q WHERE OrderID IN (SELECT OrderID FROM Orders WHERE Freight > (SELECT "
        "Avg(Freight) FROM Orders));",
        "SELECT TOP 10 PERCENT IIf(Freight>10,'a','b'), DatePart('ww',OrderDate,2,1), Nz([Forms]![F]![G],0) FROM "
        "Orders AS O LEFT JOIN Q ON O.OrderID = Q.OrderID",
        "SELECT ShipName FROM Orders UNION ALL SELECT ShipName FROM Orders ORDER BY ShipName",
        "SELECT * FROM Loop",
        "A = 15 AND B = #3/5/24# OR A Like 'x*[!a-c]#?'",
        "UPDATE Orders SET Freight = 0",
        "SELECT 1; DROP TABLE Orders",
    };
    for (const char* x : s)
        seeds->emplace_back(reinterpret_cast<const uint8_t*>(x), reinterpret_cast<const uint8_t*>(x) + std::strlen(x));
    return seeds->size();
}
