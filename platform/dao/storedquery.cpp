/*
 * Turns the stored rows of a saved query back into SQL text plus a DAO query type. The rows are
 * first sorted by attribute number into sources, output columns, joins, grouping, ordering and
 * single settings. Clause strings are then built from those lists, with the FROM text grown by
 * merging joined tables into groups. Finally the stored query type decides which clauses are put
 * together and in what order. Nothing is kept between calls, so the result depends on the rows and
 * their order alone.
 */
#include "platform/dao/storedquery.h"

#include <QStringList>

namespace dao::detail {

namespace {

const char* kCrLf = "\r\n";

// Gives the type word for a PARAMETERS declaration. Text types and any type not listed come out as
// Text, so a declaration is never left without a type.
QString typeName(int daoType)
{
    switch (daoType) {
        case dbBoolean: return QStringLiteral("Bit");
        case dbByte: return QStringLiteral("Byte");
        case dbInteger: return QStringLiteral("Short");
        case dbLong: return QStringLiteral("Long");
        case dbCurrency: return QStringLiteral("Currency");
        case dbSingle: return QStringLiteral("IEEESingle");
        case dbDouble: return QStringLiteral("IEEEDouble");
        case dbDate: return QStringLiteral("DateTime");
        case dbBinary: return QStringLiteral("Binary");
        case dbLongBinary: return QStringLiteral("LongBinary");
        case dbMemo: return QStringLiteral("Memo");
        default: return QStringLiteral("Text");
    }
}

// Maps the type number stored in the query's rows to the DAO constant. An unknown number counts as
// a select query, which matches the default branch that writes the SQL.
int daoQueryType(int jetType)
{
    switch (jetType) {
        case 1: return dbQSelect;
        case 2: return dbQMakeTable;
        case 3: return dbQAppend;
        case 4: return dbQUpdate;
        case 5: return dbQDelete;
        case 6: return dbQCrosstab;
        case 7: return dbQDDL;
        case 8: return dbQSQLPassThrough;
        case 9: return dbQSetOperation;
        default: return dbQSelect;
    }
}

// A set of tables already tied together by joins. A group grows as further joins name its members,
// and two groups become one when a join links them.
struct Group {
    QString text; // the FROM text of the group
    QStringList members; // table keys (alias or name) in it
    bool join = false;
};

} // namespace

// Puts brackets around a name unless it starts with a letter or underscore and goes on with
// letters, digits or underscores. Orders stays as it is, while Order Details becomes [Order
// Details] and 2020Sales becomes [2020Sales].
QString jetName(const QString& name)
{
    // The empty check must come first, because name[0] may not be read on an empty string.
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_')) plain = false;
    return plain ? name : u'[' + name + u']';
}

// Row order matters: columns, sources, joins, groups and sort fields appear in the SQL in the
// order their rows arrive. For settings held once, such as the WHERE text, a later row replaces an
// earlier one. Rows with other attribute numbers are ignored.
StoredQuery rebuildQuery(const QString& name, const std::vector<QueryRow>& rows)
{
    StoredQuery q;
    q.name = name;
    // Holds when no type row is present, so such a query is rebuilt as a plain select.
    int jetType = 1;
    int options = 0;
    QString top, target;
    struct Src {
        QString name, alias, expr;
    };
    std::vector<Src> srcs;
    struct Col {
        QString expr, alias, name2;
        int flag;
    };
    std::vector<Col> cols;
    struct Join {
        QString left, right, on;
        int flag;
    };
    std::vector<Join> joins;
    QString where, having;
    struct Grp {
        QString expr;
        int flag;
    };
    std::vector<Grp> groups;
    struct Ord {
        QString expr;
        bool desc;
    };
    std::vector<Ord> orders;
    for (const QueryRow& r : rows) {
        switch (r.attribute) {
            case 1:
                jetType = r.flag;
                target = r.name1;
                break;
            case 2: q.params.push_back({r.name1, r.flagNull ? int(dbText) : r.flag}); break;
            case 3:
                options = r.flag;
                top = r.name1;
                break;
            case 5: srcs.push_back({r.name1, r.name2, r.expression}); break;
            case 6: cols.push_back({r.expression, r.name1, r.name2, r.flag}); break;
            case 7: joins.push_back({r.name1, r.name2, r.expression, r.flag}); break;
            case 8: where = r.expression; break;
            case 9: groups.push_back({r.expression, r.flag}); break;
            case 10: having = r.expression; break;
            case 11:
                // Sorting is ascending unless name1 is D in either case.
                orders.push_back({r.expression, r.name1.compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0});
                break;
            default: break;
        }
    }
    q.type = daoQueryType(jetType);

    QString head;
    // Stays empty without parameters, so head can be put in front of every statement
    // unconditionally.
    if (!q.params.empty()) {
        QStringList ps;
        for (const auto& p : q.params) ps << u'[' + p.name + QStringLiteral("] ") + typeName(p.type);
        head = QStringLiteral("PARAMETERS ") + ps.join(QStringLiteral(", ")) + u';' + QLatin1String(kCrLf);
    }

    QStringList orderList;
    for (const auto& o : orders) orderList << o.expr + (o.desc ? QStringLiteral(" DESC") : QString());
    // Optional clauses carry their own leading line break and are empty when unused, so the
    // statements below can simply concatenate them.
    QString orderBy = orderList.isEmpty()
        ? QString()
        : QLatin1String(kCrLf) + QStringLiteral("ORDER BY ") + orderList.join(QStringLiteral(", "));

    if (jetType == 9) { // union: the parts are the sources' statements
        QStringList parts;
        for (const auto& s : srcs)
            if (!s.expr.isEmpty()) parts << s.expr.trimmed();
        // Bit 2 of the options means distinct rows here too: with it the parts are joined by
        // UNION, without it by UNION ALL.
        QString glue = QLatin1String(kCrLf) + ((options & 2) ? QStringLiteral("UNION ") : QStringLiteral("UNION ALL "));
        q.sql = head + parts.join(glue) + orderBy + u';' + QLatin1String(kCrLf);
        return q;
    }

    // FROM: the joins build groups of tables; what no join names stands alone.
    auto keyOf = [](const Src& s) { return s.alias.isEmpty() ? s.name : s.alias; };
    // A source with an expression is a subquery and is written in parentheses with its alias.
    // Otherwise the table name is written, followed by AS only when there is an alias.
    auto refOf = [](const Src& s) {
        if (!s.expr.isEmpty()) return u'(' + s.expr.trimmed() + QStringLiteral(") AS ") + jetName(s.alias);
        return jetName(s.name) + (s.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + jetName(s.alias));
    };
    std::vector<Group> groups2;
    auto groupOf = [&](const QString& key) -> int {
        // Keys are compared without regard to case, since a join row may spell a table differently
        // from its source row.
        for (std::size_t i = 0; i < groups2.size(); ++i)
            for (const auto& m : groups2[i].members)
                if (m.compare(key, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    };
    // Join rows give just a key, so the full source text is looked up here. A key that no source
    // carries is written as a plain table name.
    auto srcText = [&](const QString& key) {
        for (const auto& s : srcs)
            if (keyOf(s).compare(key, Qt::CaseInsensitive) == 0) return refOf(s);
        return jetName(key);
    };
    // Access SQL wants nested joins in parentheses, so a joined group is wrapped before it becomes
    // one side of another join.
    auto wrapped = [](const Group& g) { return g.join ? u'(' + g.text + u')' : g.text; };
    for (const auto& j : joins) {
        QString jt = j.flag == 2 ? QStringLiteral(" LEFT JOIN ")
                                 : (j.flag == 3 ? QStringLiteral(" RIGHT JOIN ") : QStringLiteral(" INNER JOIN "));
        // Which sides already belong to a group decides the step: start a group, extend one, add a
        // condition, or merge two.
        int gl = groupOf(j.left), gr = groupOf(j.right);
        if (gl < 0 && gr < 0) {
            Group g;
            g.text = srcText(j.left) + jt + srcText(j.right) + QStringLiteral(" ON ") + j.on;
            g.members << j.left << j.right;
            g.join = true;
            groups2.push_back(g);
        } else if (gl >= 0 && gr < 0) {
            Group& g = groups2[std::size_t(gl)];
            // With A and B joined on c1, a left join from B to C on c2 gives (A INNER JOIN B ON
            // c1) LEFT JOIN C ON c2.
            g.text = wrapped(g) + jt + srcText(j.right) + QStringLiteral(" ON ") + j.on;
            g.members << j.right;
            g.join = true;
        } else if (gl < 0 && gr >= 0) {
            Group& g = groups2[std::size_t(gr)];
            // The new table goes in front of the group, because LEFT and RIGHT JOIN depend on
            // which side each operand stands.
            g.text = srcText(j.left) + jt + wrapped(g) + QStringLiteral(" ON ") + j.on;
            g.members << j.left;
            g.join = true;
        } else if (gl == gr) {
            // a further condition between two tables already joined
            Group& g = groups2[std::size_t(gl)];
            // The outermost join's condition stands at the end of the text. Inserting at on + 4
            // lands just past " ON ", so ON A.x = B.x with the further condition A.y = B.y becomes
            // ON (A.x = B.x) AND (A.y = B.y).
            int on = g.text.lastIndexOf(QStringLiteral(" ON "));
            if (on >= 0) g.text.insert(on + 4, u'(').append(QStringLiteral(") AND (") + j.on + u')');
        } else {
            Group& a = groups2[std::size_t(gl)];
            // Copied, as this group is erased below. The erase may also shift the element a refers
            // to, so a must be finished with before it.
            Group b = groups2[std::size_t(gr)];
            a.text = wrapped(a) + jt + wrapped(b) + QStringLiteral(" ON ") + j.on;
            a.members << b.members;
            a.join = true;
            groups2.erase(groups2.begin() + gr);
        }
    }
    // Sources in no group come first, then the joined groups. With sources A, B, C and a join of A
    // and B, the list reads C, A INNER JOIN B ON and its condition.
    QStringList fromParts;
    for (const auto& s : srcs)
        if (groupOf(keyOf(s)) < 0) fromParts << refOf(s);
    for (const auto& g : groups2) fromParts << g.text;
    QString from = fromParts.isEmpty()
        ? QString()
        : QLatin1String(kCrLf) + QStringLiteral("FROM ") + fromParts.join(QStringLiteral(", "));

    auto colText
        = [](const Col& c) { return c.alias.isEmpty() ? c.expr : c.expr + QStringLiteral(" AS ") + jetName(c.alias); };
    // Each word keeps a trailing space because the column list follows directly. Options 18 with
    // top 5 gives DISTINCT TOP 5, and options 48 gives TOP 5 PERCENT.
    QString predicate;
    if (options & 2) predicate += QStringLiteral("DISTINCT ");
    if (options & 8) predicate += QStringLiteral("DISTINCTROW ");
    if (options & 16)
        predicate
            += QStringLiteral("TOP ") + top + ((options & 32) ? QStringLiteral(" PERCENT ") : QStringLiteral(" "));
    QString whereText = where.isEmpty() ? QString() : QLatin1String(kCrLf) + QStringLiteral("WHERE ") + where;
    QString havingText = having.isEmpty() ? QString() : QLatin1String(kCrLf) + QStringLiteral("HAVING ") + having;

    if (jetType == 6) { // crosstab
        QString value, valueAlias, pivot;
        QStringList rowsHead;
        // The column flag tells the roles apart: 0 is the value to aggregate, 1 the pivot
        // expression, and anything else a row heading.
        for (const auto& c : cols) {
            if (c.flag == 0) {
                value = c.expr;
                valueAlias = c.alias;
            } else if (c.flag == 1)
                pivot = c.expr;
            else
                rowsHead << colText(c);
        }
        // Groupings with flag 1 are left out of GROUP BY; the pivot expression is written in the
        // PIVOT clause instead.
        QStringList g;
        for (const auto& gr : groups)
            if (gr.flag != 1) g << gr.expr;
        q.sql = head + QStringLiteral("TRANSFORM ") + value
            + (valueAlias.isEmpty() ? QString() : QStringLiteral(" AS ") + jetName(valueAlias)) + QLatin1String(kCrLf)
            + QStringLiteral("SELECT ") + predicate + rowsHead.join(QStringLiteral(", ")) + from + whereText
            + (g.isEmpty() ? QString()
                           : QLatin1String(kCrLf) + QStringLiteral("GROUP BY ") + g.join(QStringLiteral(", ")))
            + havingText + orderBy + QLatin1String(kCrLf) + QStringLiteral("PIVOT ") + pivot + u';'
            + QLatin1String(kCrLf);
        return q;
    }

    QStringList colList;
    // Bit 1 of the options puts a star ahead of any listed columns.
    if (options & 1) colList << QStringLiteral("*");
    for (const auto& c : cols) colList << colText(c);
    QStringList g;
    for (const auto& gr : groups) g << gr.expr;
    QString groupText
        = g.isEmpty() ? QString() : QLatin1String(kCrLf) + QStringLiteral("GROUP BY ") + g.join(QStringLiteral(", "));

    switch (jetType) {
        case 4: { // update: the columns are the assignments
            QStringList sets;
            // The alias holds the field to set and the expression its new value: alias Price with
            // expression Price*2 gives Price = Price*2.
            for (const auto& c : cols) sets << c.alias + QStringLiteral(" = ") + c.expr;
            // UPDATE names its tables without the FROM keyword, so the parts are joined afresh
            // instead of using from.
            QString tables = fromParts.join(QStringLiteral(", "));
            q.sql = head + QStringLiteral("UPDATE ") + tables + QLatin1String(kCrLf) + QStringLiteral("SET ")
                + sets.join(QStringLiteral(", ")) + whereText + u';' + QLatin1String(kCrLf);
            return q;
        }
        // Grouping, HAVING and ORDER BY are not written for a delete, even when such rows are
        // present.
        case 5:
            q.sql = head + QStringLiteral("DELETE ") + predicate + colList.join(QStringLiteral(", ")) + from + whereText
                + u';' + QLatin1String(kCrLf);
            return q;
        case 3:
            q.sql = head + QStringLiteral("INSERT INTO ") + jetName(target) + QLatin1String(kCrLf)
                + QStringLiteral("SELECT ") + predicate + colList.join(QStringLiteral(", ")) + from + whereText
                + groupText + havingText + orderBy + u';' + QLatin1String(kCrLf);
            return q;
        case 2:
            q.sql = head + QStringLiteral("SELECT ") + predicate + colList.join(QStringLiteral(", "))
                + QStringLiteral(" INTO ") + jetName(target) + from + whereText + groupText + havingText + orderBy
                + u';' + QLatin1String(kCrLf);
            return q;
        default:
            q.sql = head + QStringLiteral("SELECT ") + predicate + colList.join(QStringLiteral(", ")) + from + whereText
                + groupText + havingText + orderBy + u';' + QLatin1String(kCrLf);
            return q;
    }
}

} // namespace dao::detail
