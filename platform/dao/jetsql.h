#pragma once
// Jet SQL: a parser of the SELECT dialect of Access (with TRANSFORM ... PIVOT, UNION,
// PARAMETERS, bracketed names, #dates#, & concatenation and the VBA functions), and
// its translation into SQLite SQL over the in-memory copy of the tables. Values never
// enter the translated text: parameters become numbered placeholders.

#include "platform/dao/variant.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace dao::jet {

// The source that the parser's and the translator's errors name.
inline const QString kSrc = QStringLiteral("DAO.QueryDef");

struct Select;

enum class ExprKind {
    Number,
    String,
    Date,
    Bool,
    Null,
    Name,
    Star,
    Unary,
    Binary,
    Func,
    Between,
    InList,
    InSelect,
    IsNull,
    Like,
    Exists,
    Subquery
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    QString text; // literal text, operator, function name
    std::vector<QString> parts; // Name: the qualified name's parts; Star: the qualifier
    QString separators; // Name: the separator before each part after the first ('.' or '!')
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<Select> sub;
    bool negated = false;
    double number = 0; // Number and Date
    bool integer = false; // Number: written without a fraction or exponent
    QString fullName() const; // Name: parts joined by their separators
};
using ExprP = std::unique_ptr<Expr>;

enum class JoinType { Inner, Left, Right };

struct TableRef {
    enum Kind { Named, Subquery, Join } kind = Named;
    QString name;
    QString alias;
    std::unique_ptr<Select> sub;
    std::unique_ptr<TableRef> left, right;
    JoinType join = JoinType::Inner;
    ExprP on;
};

struct SelectItem {
    ExprP expr;
    QString alias;
};

struct OrderItem {
    ExprP expr;
    bool descending = false;
};

struct Select {
    bool distinct = false;
    bool distinctRow = false;
    long top = -1;
    bool topPercent = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<TableRef>> from;
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    std::vector<OrderItem> orderBy; // of the whole statement when unions follow
    std::vector<std::pair<bool, std::unique_ptr<Select>>> unions; // (ALL, part)
    // TRANSFORM ... PIVOT
    ExprP transform;
    QString transformAlias;
    ExprP pivot;
    std::vector<ExprP> pivotIn;
    bool into = false; // SELECT ... INTO (a make-table query)
};

struct ParamDecl {
    QString name;
    int type = 10; // DAO type
};

struct Statement {
    std::vector<ParamDecl> params;
    std::unique_ptr<Select> select;
};

// Parses one statement; throws DaoError (3000-3199: syntax, 3129: not a SELECT, 3142: more
// than one statement).
Statement parse(const QString& sql);
// Parses an ORDER BY list ("[Date], No DESC") or a single expression (find criteria).
std::vector<OrderItem> parseOrderList(const QString& text);
ExprP parseExpression(const QString& text);

// Jet date literal text ("3/5/24", "2024-03-05 10:15") to an OLE date.
bool parseDateLiteral(const QString& text, double* oleDate);

struct OutputColumn {
    QString name;
    int type = 10; // DAO type; 0 when unknown
    long size = 0;
};

struct SourceColumns {
    bool found = false;
    bool isQuery = false;
    std::vector<OutputColumn> columns;
};

// What the translator needs from the database.
struct Catalog {
    virtual ~Catalog() = default;
    virtual bool isTable(const QString& name) = 0; // and makes sure it is copied
    virtual std::vector<OutputColumn> tableColumns(const QString& name) = 0;
    virtual bool isQuery(const QString& name) = 0;
    virtual QString querySql(const QString& name) = 0; // Jet SQL of a stored query
    virtual std::vector<ParamDecl> queryParams(const QString& name) = 0;
    // Runs a translated SELECT with the given bindings and gives its first column's
    // values (the headings of a crosstab without a fixed list).
    virtual std::vector<Variant> columnValues(const QString& sqliteSql, const std::vector<Variant>& bindings) = 0;
};

struct Translation {
    QString sql; // SQLite SQL with ?N placeholders
    std::vector<OutputColumn> columns;
    // Placeholder N (1-based) is bindings[N-1]: a named parameter (paramName non-empty)
    // or a fixed value.
    struct Binding {
        QString paramName;
        int paramType = 10;
        Variant value;
    };
    std::vector<Binding> bindings;
    std::vector<ParamDecl> params; // the parameters in order of first use
};

// Translates a statement (already checked to be one SELECT). Parameter values given
// (by lower-case name) are used only to compute crosstab headings.
Translation translate(const Statement& st, Catalog& catalog, const std::map<QString, Variant>& paramValues = {});
// Translates a criterion over named columns (for finds): the text of an SQLite
// expression; names that are not columns become parameters.
Translation translateCriterion(const QString& criterion, const std::vector<QString>& columns);

// A name quoted as an SQLite identifier ("a""b" for a"b).
QString quoteName(const QString& name);

// Registers the Jet functions and the JET collation on an SQLite connection.
void registerFunctions(void* sqliteDb);

} // namespace dao::jet
