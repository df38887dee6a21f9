// Fuzz target: the Jet SQL parser and its translation must answer every input with
// a result or a DaoError, never a crash or a hang.
#include "platform/dao/daoerror.h"
#include "platform/dao/jetsql.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Answers the translator from fixed data, so a run depends on the input alone. One table and two
// saved queries exist, matched without regard to case; the column, parameter and value lists
// ignore the name they are asked for.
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
        // Loop selects from itself, so expanding it never reaches a table; translation has to end
        // that with a result or a DaoError instead of recursing on.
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
    // The three try blocks are separate, so a DaoError from one still lets the next run on the
    // same text. Other exceptions are not caught here.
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
    // Outside the try blocks: here even a DaoError would escape the function.
    dao::jet::parseDateLiteral(sql, &d);
    return 0;
}
