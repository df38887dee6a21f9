// Translation of parsed Jet SQL into SQLite SQL.
#include "platform/dao/daoerror.h"
#include "platform/dao/jetsql.h"

#include <QStringList>

namespace dao::jet {

namespace {

// Turns a parsed Jet SELECT into one SQLite SELECT with numbered placeholders, plus its output
// columns and the bindings behind the placeholders. translate() drives a Translator whose select()
// takes the crosstab or the ordinary path; both first collect the sources of FROM into a Scope,
// then build text while resolving names against it and its outer scopes. Each translated
// expression carries an inferred DAO type, which later decides collation, concatenation and result
// types. Bindings, common table expressions and declared parameters pile up in the Translator, so
// the WITH clause can be written only after the body.
long sizeOfType(int t)
{
    switch (t) {
        case 1:
        case 2: return 1;
        case 3: return 2;
        case 4:
        case 6: return 4;
        case 5:
        case 7:
        case 8: return 8;
        case 10: return 255;
        case 15: return 16;
        // Types without an entry, among them the unknown type 0 and the second text type 12,
        // report size 0.
        default: return 0;
    }
}

// Types whose mutual arithmetic stays of type 4. The Boolean type 1 belongs here because true is
// the number -1 in the translated text.
bool isIntType(int t) { return t == 1 || t == 2 || t == 3 || t == 4; }

// A piece of SQLite text with the type it is expected to yield. Type 0 is an ordinary outcome, for
// NULL or an undeclared parameter, and the inference rules have to allow for it.
struct Typed {
    QString sql;
    int type = 0; // DAO type, 0 unknown
    long size = 0;
};

// A negative size asks for the type's usual size: typed(x, 4) gets 4 and typed(x, 10) gets 255. An
// explicit 0 is kept as given.
Typed typed(QString sql, int type, long size = -1)
{
    return {std::move(sql), type, size < 0 ? sizeOfType(type) : size};
}

// One entry of FROM as names see it: its alias, or its own name when it has none, and the columns
// that can be looked up in it.
struct Source {
    QString alias;
    std::vector<OutputColumn> cols;
    bool table = false; // a stored table (has a rowid in the copy)
};

// The names visible to one SELECT, linked to the SELECT around it so that correlated subqueries
// resolve. The pointers are borrowed from the enclosing calls' stack frames, so a Scope must not
// outlive the call that built it. The order of srcs matters: an unqualified name takes the first
// match.
struct Scope {
    std::vector<Source> srcs;
    const Scope* outer = nullptr;
    const std::vector<std::pair<QString, Typed>>* aliases = nullptr; // select items by alias
};

// Expects a lower-case name. A hit here is what makes a function take the crosstab filter and what
// turns off the DISTINCTROW grouping.
bool isAggregate(const QString& lname)
{
    static const char* aggs[]
        = {"sum", "avg", "count", "min", "max", "first", "last", "stdev", "stdevp", "var", "varp"};
    for (const char* a : aggs)
        if (lname == QLatin1String(a)) return true;
    return false;
}

// State for translating a single statement. An exception leaves it half built, for instance with
// an entry still in m_inProgress, so an instance is dropped after a failure and not used again.
class Translator {
public:
    Translator(Catalog* cat, const std::map<QString, Variant>& pv) : m_cat(cat), m_pvals(pv) { }

    Translation out;
    // Shared by the statement and the stored queries it reads, so the same parameter name in two
    // of them means one parameter.
    std::map<QString, int> m_declared; // lower name -> DAO type
    // When set, names resolve to bare column names, and a name that resolves to nothing is an
    // error instead of a new parameter.
    bool m_criterionMode = false;

    // Lists the stored queries translated so far in the order they were finished, so a query comes
    // after those it reads. Gives an empty text when there are none, as WITH needs at least one
    // entry.
    QString withClause() const
    {
        if (m_ctes.empty()) return QString();
        QStringList parts;
        for (const auto& [name, sql] : m_ctes) parts << quoteName(name) + QStringLiteral(" AS (") + sql + u')';
        return QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
    }

    // A later declaration of the same name replaces the type. paramIndex() copies the type at
    // first use, so declarations must come before the text that uses them is translated.
    void declare(const std::vector<ParamDecl>& ps)
    {
        for (const auto& p : ps) m_declared[p.name.toLower()] = p.type;
    }

    // A whole statement: its SQL and output columns.
    std::pair<QString, std::vector<OutputColumn>> select(const Select& s, const Scope* outer)
    {
        if (s.transform) return crosstab(s, outer);
        std::vector<OutputColumn> cols;
        // TOP n over an ordered select keeps the rows that tie with the n-th, as Jet does.
        bool ties = s.top >= 0 && !s.topPercent && s.unions.empty() && !s.orderBy.empty() && !s.distinct;
        // With unions the ORDER BY belongs to the whole statement, so the first part is translated
        // without it and it is appended further down. For ties the limit is handed to core(),
        // which filters by rank, and no LIMIT is added afterwards.
        QString sql = core(s, outer, &cols, !s.unions.empty() ? nullptr : &s.orderBy, ties ? s.top : -1);
        if (!s.unions.empty()) {
            for (const auto& [all, part] : s.unions) {
                if (part->transform)
                    throw DaoError(3000, kSrc,
                                   QStringLiteral("Kwerenda krzyżowa nie może być częścią kwerendy składającej."));
                std::vector<OutputColumn> pc;
                QString psql = core(*part, outer, &pc, nullptr);
                // Only the number of columns has to agree; the names and types of the result are
                // those of the first part.
                if (pc.size() != cols.size())
                    throw DaoError(3307, kSrc,
                                   QStringLiteral("Liczba kolumn w częściach kwerendy składającej jest różna."));
                sql += all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
                sql += psql;
            }
            // The order of a union is written as column positions. A name is matched by its last
            // part, so ORDER BY T.City DESC, with City as the second column and of text type,
            // becomes 2 COLLATE JET DESC. Anything but a name or a whole number leaves the term
            // empty and is refused.
            if (!s.orderBy.empty()) {
                QStringList ob;
                for (const auto& o : s.orderBy) {
                    QString term;
                    if (o.expr->kind == ExprKind::Name) {
                        QString last = o.expr->parts.back();
                        for (std::size_t i = 0; i < cols.size(); ++i)
                            if (cols[i].name.compare(last, Qt::CaseInsensitive) == 0) term = QString::number(i + 1);
                    } else if (o.expr->kind == ExprKind::Number && o.expr->integer) {
                        term = o.expr->text;
                    }
                    if (term.isEmpty())
                        throw DaoError(3000, kSrc,
                                       QStringLiteral("Porządek kwerendy składającej musi wskazywać jej kolumny."));
                    // Positions count from 1, and a number written in the query may lie outside
                    // the columns, so the range is checked before cols is indexed.
                    int ci = term.toInt() - 1;
                    bool text = ci >= 0 && ci < int(cols.size())
                        && (cols[std::size_t(ci)].type == 10 || cols[std::size_t(ci)].type == 12);
                    ob << term + (text ? QStringLiteral(" COLLATE JET") : QString())
                            + (o.descending ? QStringLiteral(" DESC") : QString());
                }
                sql += QStringLiteral(" ORDER BY ") + ob.join(QStringLiteral(", "));
            }
        }
        // Adding 99 before the integer division rounds the row count up: 25 percent of 7 rows is
        // (175 + 99) / 100 = 2. The select's text appears twice, which works because numbered
        // placeholders let both copies read the same bindings.
        if (s.top >= 0 && s.topPercent)
            sql = QStringLiteral("SELECT * FROM (%1) LIMIT (SELECT (count(*) * %2 + 99) / 100 FROM (%1))")
                      .arg(sql)
                      .arg(s.top);
        else if (s.top >= 0 && !ties)
            sql += QStringLiteral(" LIMIT ") + QString::number(s.top);
        return {sql, cols};
    }

    Typed expr(const Expr& e, const Scope& sc);

private:
    // The GROUP BY and HAVING clauses of a select, each with its leading blank.
    QString groupHaving(const Select& s, const Scope& sc)
    {
        QString sql;
        if (!s.groupBy.empty()) {
            QStringList g;
            for (const auto& e : s.groupBy) g << expr(*e, sc).sql;
            sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
        }
        // An alias used here is expanded into its expression, since sc.aliases is set by the time
        // core() and crosstab() call this.
        if (s.having) sql += QStringLiteral(" HAVING ") + expr(*s.having, sc).sql;
        return sql;
    }
    // One ORDER BY term; text sorts by the JET collation.
    QString orderTerm(const OrderItem& o, const Scope& sc)
    {
        // The term is translated first because its inferred type decides on the collation; a term
        // of unknown type sorts without JET.
        Typed t = expr(*o.expr, sc);
        return t.sql + ((t.type == 10 || t.type == 12) ? QStringLiteral(" COLLATE JET") : QString())
            + (o.descending ? QStringLiteral(" DESC") : QString());
    }

    Catalog* m_cat;
    const std::map<QString, Variant>& m_pvals;
    // Stored queries as pairs of name and SQL, written out by withClause().
    std::vector<std::pair<QString, QString>> m_ctes;
    // Keyed by lower-case name. An entry means the query already stands in m_ctes and must not be
    // translated again.
    std::map<QString, std::vector<OutputColumn>> m_cteCols;
    // Lower-case names of the stored queries being translated right now; meeting one of them again
    // means a cycle.
    std::set<QString> m_inProgress;
    // Set only while crosstab() translates its TRANSFORM expression; func() then makes aggregates
    // count just the rows that meet this condition. It points to a local variable of crosstab().
    const QString* m_pivotFilter = nullptr;
    std::set<QString>* m_refs = nullptr; // sources the select list names (for DISTINCTROW)
    // The scope that m_refs belongs to; names found in any other scope are not noted.
    const Scope* m_refScope = nullptr;
    // Cleared by core() before the select list and set by func() at each aggregate.
    bool m_aggregateSeen = false;
    // Numbers both unnamed columns and unnamed subqueries. The first unnamed column of a statement
    // without unnamed subqueries is Expr1000.
    int m_exprNo = 1000;
    int m_depth = 0;

    // Guards the recursion through queries, joins and expressions, which share one counter. Past
    // 200 levels it raises an error instead of letting the stack run out.
    struct Depth {
        explicit Depth(int& d) : m_d(d)
        {
            if (++m_d > 200) {
                // The destructor does not run for an object whose constructor throws, so the count
                // is taken back here.
                --m_d;
                throw DaoError(3000, kSrc, QStringLiteral("Zbyt głęboko zagnieżdżone kwerendy."));
            }
        }
        ~Depth() { --m_d; }
        int& m_d;
    };

    // Gives the placeholder number of a named parameter, adding a binding at its first use. Names
    // compare without regard to case, so [From] and [from] share one number and the caller
    // supplies one value. The number is the binding's position plus one, hence bindings may only
    // be appended, never removed or reordered.
    int paramIndex(const QString& name)
    {
        QString l = name.toLower();
        for (std::size_t i = 0; i < out.bindings.size(); ++i)
            if (!out.bindings[i].paramName.isEmpty() && out.bindings[i].paramName.toLower() == l) return int(i + 1);
        Translation::Binding b;
        b.paramName = name;
        auto it = m_declared.find(l);
        // An undeclared parameter is recorded as text, type 10.
        b.paramType = it == m_declared.end() ? 10 : it->second;
        out.bindings.push_back(b);
        out.params.push_back({name, b.paramType});
        return int(out.bindings.size());
    }

    // Adds a binding with a fixed value. Its empty paramName marks it as fixed, and paramIndex()
    // skips it for that reason. Equal values are not merged.
    int fixedIndex(const Variant& v)
    {
        Translation::Binding b;
        b.value = v;
        out.bindings.push_back(b);
        return int(out.bindings.size());
    }

    // Makes a stored query available as a common table expression and returns its columns. The
    // first call parses and translates it; later ones answer from m_cteCols. Queries that it reads
    // are handled by recursion through collect(), so they are finished and listed before it.
    std::vector<OutputColumn> ensureQuery(const QString& name)
    {
        QString l = name.toLower();
        auto it = m_cteCols.find(l);
        if (it != m_cteCols.end()) return it->second;
        // Without this check a query that reads itself, directly or through others, would recurse
        // until the depth limit and report only deep nesting.
        if (m_inProgress.count(l))
            throw DaoError(3000, kSrc, QStringLiteral("Kwerenda „%1” odwołuje się sama do siebie.").arg(name));
        Depth dg(m_depth);
        m_inProgress.insert(l);
        Statement st;
        // Syntax errors get the query's name put in front, since their text refers to SQL the user
        // did not just write. Errors raised while translating pass on unchanged.
        try {
            st = parse(m_cat->querySql(name));
        } catch (const DaoError& e) {
            throw DaoError(e.code(), e.source(), QStringLiteral("Kwerenda „%1”: %2").arg(name, e.description()));
        }
        declare(st.params);
        // Comes after the query's own PARAMETERS clause, so the catalog's types win where both
        // name a parameter.
        declare(m_cat->queryParams(name));
        // A null outer scope: a stored query cannot see the fields of the statement that reads it.
        auto [sql, cols] = select(*st.select, nullptr);
        m_inProgress.erase(l);
        m_ctes.emplace_back(name, sql);
        m_cteCols[l] = cols;
        return cols;
    }

    // Fills the scope with the sources of one FROM entry and raises 3078 for an unknown name. It
    // must run for the whole FROM clause before fromText(), because ON conditions are resolved
    // against the finished scope.
    void collect(const TableRef& r, Scope& sc)
    {
        Depth dg(m_depth);
        switch (r.kind) {
            case TableRef::Named: {
                Source s;
                s.alias = r.alias.isEmpty() ? r.name : r.alias;
                // A query already translated is taken first; otherwise a table wins over a stored
                // query of the same name.
                if (m_cteCols.count(r.name.toLower()) || (!m_cat->isTable(r.name) && m_cat->isQuery(r.name)))
                    s.cols = ensureQuery(r.name);
                else if (m_cat->isTable(r.name)) {
                    s.cols = m_cat->tableColumns(r.name);
                    s.table = true;
                } else
                    throw DaoError(3078, kSrc,
                                   QStringLiteral("Nie można odnaleźć tabeli ani kwerendy „%1”.").arg(r.name));
                sc.srcs.push_back(std::move(s));
                break;
            }
            case TableRef::Subquery: {
                Source s;
                s.alias = r.alias.isEmpty() ? QStringLiteral("Query%1").arg(++m_exprNo) : r.alias;
                // Only the columns are kept here; fromText() translates the subquery again for its
                // text. A named parameter met in both passes keeps its one number. The null outer
                // scope means that a subquery in FROM cannot refer to its neighbours.
                s.cols = select(*r.sub, nullptr).second;
                sc.srcs.push_back(std::move(s));
                break;
            }
            case TableRef::Join:
                // Left before right, as this order sets the column order of * and which table an
                // unqualified name finds first.
                collect(*r.left, sc);
                collect(*r.right, sc);
                break;
        }
    }

    // Writes one FROM entry as text, relying on a scope that collect() has already filled. A
    // stored query is written just by name, as the WITH clause defines it.
    QString fromText(const TableRef& r, const Scope& sc)
    {
        Depth dg(m_depth);
        switch (r.kind) {
            case TableRef::Named:
                return quoteName(r.name)
                    + (r.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteName(r.alias));
            case TableRef::Subquery: {
                QString alias = r.alias;
                if (alias.isEmpty()) {
                    for (const auto& s : sc.srcs)
                        if (s.alias.startsWith(u"Query")) alias = s.alias;
                }
                return u'(' + select(*r.sub, nullptr).first + QStringLiteral(") AS ") + quoteName(alias);
            }
            case TableRef::Join: {
                QString j = r.join == JoinType::Inner ? QStringLiteral(" INNER JOIN ")
                    : r.join == JoinType::Left        ? QStringLiteral(" LEFT JOIN ")
                                                      : QStringLiteral(" RIGHT JOIN ");
                QString left = fromText(*r.left, sc);
                QString right = fromText(*r.right, sc);
                // A join on the right side needs parentheses to keep its grouping: A LEFT JOIN (B
                // INNER JOIN C ON ...) ON .... Joins on the left side group that way without them.
                if (r.right->kind == TableRef::Join) right = u'(' + right + u')';
                return left + j + right + QStringLiteral(" ON ") + expr(*r.on, sc).sql;
            }
        }
        return QString();
    }

    // Translates one SELECT without its unions. The order is fixed by what each step needs:
    // sources, FROM text, select list, unique column names, DISTINCTROW, then the remaining
    // clauses, which may use the aliases of the list. A null order means the caller sorts; topTies
    // of 0 or more asks for the first n rows together with those tied with the last.
    QString core(const Select& s, const Scope* outer, std::vector<OutputColumn>* cols,
                 const std::vector<OrderItem>* order, long topTies = -1)
    {
        Depth dg(m_depth);
        Scope sc;
        sc.outer = outer;
        for (const auto& f : s.from) collect(*f, sc);
        QStringList fromParts;
        // A second loop on purpose: the scope has to be complete before any ON condition is
        // translated.
        for (const auto& f : s.from) fromParts << fromText(*f, sc);

        std::vector<std::pair<QString, Typed>> aliases;
        QStringList items;
        // items, oc, fromColumn and qualifiers run in parallel, one entry per output column, and
        // must be extended together.
        std::vector<OutputColumn> oc;
        // Marks columns that keep a field's own name; only these may later be renamed with their
        // table in front.
        std::vector<bool> fromColumn;
        std::vector<QString> qualifiers;
        auto addStarOf = [&](const Source& src) {
            for (const auto& c : src.cols) {
                items << quoteName(src.alias) + u'.' + quoteName(c.name);
                oc.push_back(c);
                fromColumn.push_back(true);
                qualifiers.push_back(src.alias);
            }
        };
        std::set<QString> refs;
        m_refs = &refs;
        m_refScope = &sc;
        m_aggregateSeen = false;
        // refs and sc are locals of this call, so the members pointing to them have to be cleared
        // on every way out, exceptions included.
        struct Reset {
            Translator* t;
            ~Reset()
            {
                t->m_refs = nullptr;
                t->m_refScope = nullptr;
            }
        } reset{this};
        for (const auto& it : s.items) {
            if (it.expr->kind == ExprKind::Star) {
                // A bare * takes all sources in FROM order, and each counts as named for
                // DISTINCTROW.
                if (it.expr->parts.empty()) {
                    for (const auto& src : sc.srcs) {
                        addStarOf(src);
                        refs.insert(src.alias.toLower());
                    }
                } else {
                    const Source* found = nullptr;
                    for (const auto& src : sc.srcs)
                        if (src.alias.compare(it.expr->parts[0], Qt::CaseInsensitive) == 0) found = &src;
                    if (!found)
                        throw DaoError(
                            3078, kSrc,
                            QStringLiteral("Nie można odnaleźć tabeli ani kwerendy „%1”.").arg(it.expr->parts[0]));
                    addStarOf(*found);
                    refs.insert(found->alias.toLower());
                }
                continue;
            }
            // The vector grows with each item, so an expression can use the aliases of items
            // before it but not of those after it.
            sc.aliases = &aliases;
            Typed t = expr(*it.expr, sc);
            QString name = it.alias;
            bool col = false;
            if (name.isEmpty()) {
                // A name that turned out to be a parameter has the form ?N and gets a generated
                // name, like any other unnamed expression.
                if (it.expr->kind == ExprKind::Name && t.type != 0 && !t.sql.startsWith(u'?')) {
                    name = it.expr->parts.back();
                    col = true;
                } else {
                    name = QStringLiteral("Expr%1").arg(m_exprNo++);
                }
            }
            items << t.sql;
            oc.push_back({name, t.type, t.size});
            fromColumn.push_back(col);
            qualifiers.push_back(it.expr->kind == ExprKind::Name && it.expr->parts.size() > 1 ? it.expr->parts[0]
                                                                                              : QString());
            aliases.emplace_back(name, t);
        }
        // Names that occur twice are qualified by their table, as Jet names them.
        for (std::size_t i = 0; i < oc.size(); ++i) {
            // Two fields ID from Orders and Customers become Orders.ID and Customers.ID. If a pair
            // still agrees, as two items both aliased X do, the later one gets its position added:
            // X at positions 0 and 1 ends as X and X_1.
            for (std::size_t j = i + 1; j < oc.size(); ++j) {
                if (oc[i].name.compare(oc[j].name, Qt::CaseInsensitive) != 0) continue;
                for (std::size_t k : {i, j})
                    if (fromColumn[k] && !qualifiers[k].isEmpty() && !oc[k].name.contains(u'.'))
                        oc[k].name = qualifiers[k] + u'.' + oc[k].name;
                if (oc[i].name.compare(oc[j].name, Qt::CaseInsensitive) == 0)
                    oc[j].name += QStringLiteral("_%1").arg(j);
            }
        }
        // The AS names are added only now, after renaming, so that the SQL and the reported
        // columns agree.
        for (int i = 0; i < items.size(); ++i) items[i] += QStringLiteral(" AS ") + quoteName(oc[std::size_t(i)].name);
        // From here on names are no longer noted: a table used just in WHERE or ORDER BY does not
        // count as one of the DISTINCTROW tables.
        m_refs = nullptr;
        // DISTINCTROW: over a join whose select list names the fields of only some of its
        // tables, one row per distinct combination of those tables' records.
        QString distinctRowGroup;
        bool distinct = s.distinct;
        // Grouping applies only where it can matter and cannot clash: no GROUP BY, HAVING or
        // aggregate of its own, at least two sources, and some but not all of them named in the
        // list.
        if (s.distinctRow && !s.distinct && s.groupBy.empty() && !s.having && !m_aggregateSeen && sc.srcs.size() > 1
            && !refs.empty() && refs.size() < sc.srcs.size()) {
            QStringList ids;
            bool allTables = true;
            for (const auto& src : sc.srcs) {
                if (!refs.count(src.alias.toLower())) continue;
                // Stored queries and subqueries are not tables of the copy and have no rowid to
                // group by; one of them among the named sources makes the select fall back to
                // DISTINCT.
                if (!src.table) allTables = false;
                // For Customers joined to Orders with only fields of Customers selected this gives
                // GROUP BY "Customers".rowid. SQLite allows plain columns beside such a grouping,
                // and they have one value per record.
                ids << quoteName(src.alias) + QStringLiteral(".rowid");
            }
            if (allTables)
                distinctRowGroup = QStringLiteral(" GROUP BY ") + ids.join(QStringLiteral(", "));
            else
                distinct = true;
        }

        QString sql = QStringLiteral("SELECT ");
        if (distinct) sql += QStringLiteral("DISTINCT ");
        sql += items.join(QStringLiteral(", "));
        if (!fromParts.isEmpty()) sql += QStringLiteral(" FROM ") + fromParts.join(QStringLiteral(", "));
        sc.aliases = &aliases;
        if (s.where) sql += QStringLiteral(" WHERE ") + expr(*s.where, sc).sql;
        sql += distinctRowGroup;
        sql += groupHaving(s, sc);
        if (order && !order->empty()) {
            QStringList ob;
            for (const auto& o : *order) ob << orderTerm(o, sc);
            if (topTies >= 0) {
                // rank() numbers tied rows alike; the outer select keeps ranks up to n.
                QString inner = sql;
                // The rank column has to follow the last select item, so its place is computed
                // from the length of the text already written: SELECT, DISTINCT if present, and
                // the joined items. A change in how sql begins must be repeated here.
                int from
                    = int(QStringLiteral("SELECT ").size()) + (distinct ? int(QStringLiteral("DISTINCT ").size()) : 0);
                inner.insert(from + int(items.join(QStringLiteral(", ")).size()),
                             QStringLiteral(", rank() OVER (ORDER BY ") + ob.join(QStringLiteral(", "))
                                 + QStringLiteral(") AS \"__rank\""));
                QStringList names;
                // Naming the columns one by one keeps the helper column out of the result. With
                // TOP 3 over the values 10, 20, 30, 30, 40 the ranks are 1, 2, 3, 3, 5, so four
                // rows stay.
                for (const auto& c : oc) names << quoteName(c.name);
                sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + inner
                    + QStringLiteral(") WHERE \"__rank\" <= ") + QString::number(topTies)
                    + QStringLiteral(" ORDER BY \"__rank\"");
            } else {
                sql += QStringLiteral(" ORDER BY ") + ob.join(QStringLiteral(", "));
            }
        }
        *cols = oc;
        return sql;
    }

    // Translates TRANSFORM ... PIVOT into a grouped SELECT: the row headings first, then one copy
    // of the TRANSFORM expression per column heading, with its aggregates limited to the rows of
    // that heading. Without a fixed heading list it queries the data while translating, so the
    // columns are those present at that moment and do not change when the SQL is run later.
    std::pair<QString, std::vector<OutputColumn>> crosstab(const Select& s, const Scope* outer)
    {
        if (!s.pivot) throw DaoError(3000, kSrc, QStringLiteral("Kwerendzie krzyżowej brakuje PIVOT."));
        Scope sc;
        sc.outer = outer;
        for (const auto& f : s.from) collect(*f, sc);
        QStringList fromParts;
        for (const auto& f : s.from) fromParts << fromText(*f, sc);
        QString from
            = fromParts.isEmpty() ? QString() : QStringLiteral(" FROM ") + fromParts.join(QStringLiteral(", "));
        // WHERE and PIVOT are translated before the headings are looked up, because the lookup
        // reuses their text together with the bindings and stored queries they added.
        QString where = s.where ? QStringLiteral(" WHERE ") + expr(*s.where, sc).sql : QString();
        Typed pivot = expr(*s.pivot, sc);

        // Headings: the fixed list, or the distinct values found.
        std::vector<Variant> headings;
        // Stays parallel to headings: the value is used for comparing, the name for the output
        // column.
        std::vector<QString> headingNames;
        if (!s.pivotIn.empty()) {
            for (const auto& h : s.pivotIn) {
                Variant v;
                switch (h->kind) {
                    case ExprKind::String: v = Variant::fromText(h->text); break;
                    case ExprKind::Number:
                        v = h->integer ? Variant::fromLong(int32_t(h->number)) : Variant::fromDouble(h->number);
                        break;
                    case ExprKind::Date: v = Variant::fromDate(h->number); break;
                    case ExprKind::Bool: v = Variant::fromLong(int32_t(h->number)); break;
                    default:
                        throw DaoError(3000, kSrc,
                                       QStringLiteral("Lista nagłówków PIVOT ... IN może zawierać tylko stałe."));
                }
                headings.push_back(v);
                headingNames.push_back(h->kind == ExprKind::Date ? v.toString()
                                                                 : (h->kind == ExprKind::String ? h->text : h->text));
            }
        } else {
            // The lookup runs as a statement of its own, so it needs its own WITH clause with the
            // stored queries gathered so far.
            QString q = withClause() + QStringLiteral("SELECT DISTINCT ") + pivot.sql + from + where
                + QStringLiteral(" ORDER BY 1 COLLATE JET");
            std::vector<Variant> binds;
            // One value per binding, in order, so that position N-1 still answers placeholder ?N.
            // A parameter without a given value is bound as NULL, which may leave no headings at
            // all.
            for (const auto& b : out.bindings) {
                if (b.paramName.isEmpty()) {
                    binds.push_back(b.value);
                } else {
                    auto it = m_pvals.find(b.paramName.toLower());
                    binds.push_back(it == m_pvals.end() ? Variant::null() : it->second);
                }
            }
            headings = m_cat->columnValues(q, binds);
            // The heading of rows whose pivot value is null or empty is named <>, since the output
            // column needs some name.
            for (const auto& v : headings)
                headingNames.push_back(v.isEmptyOrNull() ? QStringLiteral("<>") : v.toString());
        }

        std::vector<std::pair<QString, Typed>> aliases;
        QStringList items;
        std::vector<OutputColumn> oc;
        sc.aliases = &aliases;
        for (const auto& it : s.items) {
            Typed t = expr(*it.expr, sc);
            QString name = it.alias;
            if (name.isEmpty())
                name = it.expr->kind == ExprKind::Name ? it.expr->parts.back()
                                                       : QStringLiteral("Expr%1").arg(m_exprNo++);
            items << t.sql + QStringLiteral(" AS ") + quoteName(name);
            oc.push_back({name, t.type, t.size});
            aliases.emplace_back(name, t);
        }
        int rowHeadings = int(items.size());
        for (std::size_t i = 0; i < headings.size(); ++i) {
            // The heading is bound as a value and not written into the condition, so its type and
            // any quotes in it need no conversion to SQL text.
            int k = fixedIndex(headings[i]);
            // IS also matches NULL with NULL, where = would leave the column for the null heading
            // without rows.
            QString filter = u'(' + pivot.sql + QStringLiteral(") IS ?") + QString::number(k);
            m_pivotFilter = &filter;
            Typed t;
            // The filter is a local of this loop, so the member must stop pointing to it even when
            // the translation fails.
            try {
                t = expr(*s.transform, sc);
            } catch (...) {
                m_pivotFilter = nullptr;
                throw;
            }
            m_pivotFilter = nullptr;
            // With PIVOT Yr, TRANSFORM Sum(Amt) over one table and 2023 as the first binding, this
            // reads sum(CASE WHEN ("Yr") IS ?1 THEN "Amt" END) AS "2023".
            items << t.sql + QStringLiteral(" AS ") + quoteName(headingNames[i]);
            oc.push_back({headingNames[i], t.type, t.size});
        }
        QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + from + where;
        sql += groupHaving(s, sc);
        QStringList ob;
        if (!s.orderBy.empty()) {
            for (const auto& o : s.orderBy) ob << orderTerm(o, sc);
        } else {
            // Without an ORDER BY the rows are sorted by the row headings from left to right,
            // given by position. The value columns come after them in the list and are left out.
            for (int i = 0; i < rowHeadings; ++i) {
                bool text = oc[std::size_t(i)].type == 10 || oc[std::size_t(i)].type == 12;
                ob << QString::number(i + 1) + (text ? QStringLiteral(" COLLATE JET") : QString());
            }
        }
        if (!ob.isEmpty()) sql += QStringLiteral(" ORDER BY ") + ob.join(QStringLiteral(", "));
        return {sql, oc};
    }

    // Notes a source as named by the select list, provided the name was found in that list's own
    // scope; a match in an outer scope says nothing about the current join.
    void noteRef(const Scope* s, const Source& src)
    {
        if (m_refs && s == m_refScope) m_refs->insert(src.alias.toLower());
    }

    // Resolves a name in a fixed order: declared parameter, column of the own or an outer scope,
    // alias of an earlier select item, and last an undeclared parameter. Names containing ! skip
    // the column and alias lookup, so a reference such as Forms!F!Box ends as a parameter under
    // its full name.
    Typed name(const Expr& e, const Scope& sc)
    {
        QString full = e.fullName();
        QString lfull = full.toLower();
        // A declared parameter wins over a column of the same name. Criterion mode has no
        // parameters and skips this.
        if (m_declared.count(lfull) && !m_criterionMode)
            return typed(u'?' + QString::number(paramIndex(full)), m_declared[lfull]);
        bool bang = e.separators.contains(u'!');
        if (!bang && e.parts.size() == 1) {
            // The nearest scope is searched first, and within it the first source in FROM order
            // wins. The column stays bare only when the own scope has a single source; one from an
            // outer scope is always qualified, or SQLite could take it for a column of the inner
            // select.
            for (const Scope* s = &sc; s; s = s->outer) {
                for (const auto& src : s->srcs)
                    for (const auto& c : src.cols)
                        if (c.name.compare(e.parts[0], Qt::CaseInsensitive) == 0 && (noteRef(s, src), true))
                            return typed(s == &sc && s->srcs.size() == 1
                                             ? quoteName(c.name)
                                             : quoteName(src.alias) + u'.' + quoteName(c.name),
                                         c.type, c.size);
            }
            // Columns come before aliases. An alias is replaced by its expression in parentheses,
            // since SQLite does not let one select item use another's alias: in Qty*2 AS D, D+1
            // the second item becomes ((("Qty" * 2)) + 1).
            if (sc.aliases)
                for (const auto& [n, t] : *sc.aliases)
                    if (n.compare(e.parts[0], Qt::CaseInsensitive) == 0)
                        return typed(u'(' + t.sql + u')', t.type, t.size);
        } else if (!bang && e.parts.size() == 2) {
            for (const Scope* s = &sc; s; s = s->outer) {
                for (const auto& src : s->srcs) {
                    if (src.alias.compare(e.parts[0], Qt::CaseInsensitive) != 0) continue;
                    for (const auto& c : src.cols)
                        if (c.name.compare(e.parts[1], Qt::CaseInsensitive) == 0 && (noteRef(s, src), true))
                            return typed(m_criterionMode ? quoteName(c.name)
                                                         : quoteName(src.alias) + u'.' + quoteName(c.name),
                                         c.type, c.size);
                    // The qualifier did match a source, so a missing column is reported as an
                    // error and not turned into a parameter. Only a qualifier that matches no
                    // source at all gets that far.
                    throw DaoError(3070, kSrc, QStringLiteral("Nie rozpoznano pola „%1”.").arg(full));
                }
            }
            if (m_criterionMode) // a find names the recordset's own fields; the qualifier is the source's
                for (const auto& src : sc.srcs)
                    for (const auto& c : src.cols)
                        if (c.name.compare(e.parts[1], Qt::CaseInsensitive) == 0)
                            return typed(quoteName(c.name), c.type, c.size);
        }
        if (m_criterionMode)
            throw DaoError(3070, kSrc, QStringLiteral("Nie rozpoznano „%1” jako nazwy pola ani wyrażenia.").arg(full));
        // Jet takes every name it cannot resolve as a parameter.
        return typed(u'?' + QString::number(paramIndex(full)), m_declared.count(lfull) ? m_declared[lfull] : 0);
    }

    Typed func(const Expr& e, const Scope& sc);
};

// Translates an expression bottom-up. Compound results are mostly wrapped in parentheses so that
// Jet's grouping, already fixed in the tree, survives SQLite's own precedence. A subquery inside
// an expression receives the current scope as its outer one and may be correlated, unlike a
// subquery in FROM.
Typed Translator::expr(const Expr& e, const Scope& sc)
{
    Depth dg(m_depth);
    switch (e.kind) {
        // Whole numbers up to 2147483647 are type 4; larger ones no longer fit it and count as
        // type 7, as do fractions.
        case ExprKind::Number: return typed(e.text, e.integer ? (e.number <= 2147483647.0 ? 4 : 7) : 7);
        case ExprKind::String: {
            QString s = e.text;
            // A quote inside the text is doubled so that it does not end the literal: O'Brien
            // becomes 'O''Brien'.
            s.replace(u'\'', QStringLiteral("''"));
            return typed(u'\'' + s + u'\'', 10, 255);
        }
        // Dates travel as OLE date numbers, so 2024-03-05 is written as 45356. 17 digits are
        // enough to give back the same double, time of day included.
        case ExprKind::Date: return typed(QString::number(e.number, 'g', 17), 8);
        case ExprKind::Bool: return typed(e.number != 0 ? QStringLiteral("-1") : QStringLiteral("0"), 1);
        case ExprKind::Null: return typed(QStringLiteral("NULL"), 0);
        case ExprKind::Name: return name(e, sc);
        case ExprKind::Star:
            throw DaoError(3000, kSrc, QStringLiteral("Znak * jest dozwolony tylko na liście pól i w Count(*)."));
        case ExprKind::Unary: {
            Typed a = expr(*e.args[0], sc);
            if (e.text == u"NOT") return typed(QStringLiteral("(NOT ") + a.sql + u')', 1);
            if (e.text == u"-") return typed(QStringLiteral("(-") + a.sql + u')', a.type);
            return a;
        }
        case ExprKind::Binary: {
            Typed a = expr(*e.args[0], sc);
            Typed b = expr(*e.args[1], sc);
            const QString& op = e.text;
            if (op == u"&") return typed(QStringLiteral("jet_concat(%1, %2)").arg(a.sql, b.sql), 10, 255);
            if (op == u"AND" || op == u"OR") return typed(u'(' + a.sql + u' ' + op + u' ' + b.sql + u')', 1);
            // Comparing with 0 first reduces each side to 0 or 1. Otherwise -1 and 1, both true,
            // would count as different.
            if (op == u"XOR") return typed(QStringLiteral("((%1) <> 0) <> ((%2) <> 0)").arg(a.sql, b.sql), 1);
            if (op == u"EQV") return typed(QStringLiteral("((%1) <> 0) = ((%2) <> 0)").arg(a.sql, b.sql), 1);
            if (op == u"IMP") return typed(QStringLiteral("(NOT ((%1) <> 0) OR ((%2) <> 0))").arg(a.sql, b.sql), 1);
            if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
                return typed(u'(' + a.sql + u' ' + op + u' ' + b.sql + u')', 1);
            if (op == u"MOD") return typed(QStringLiteral("jet_mod(%1, %2)").arg(a.sql, b.sql), 4);
            if (op == u"\\") return typed(QStringLiteral("jet_idiv(%1, %2)").arg(a.sql, b.sql), 4);
            if (op == u"^") return typed(QStringLiteral("jet_pow(%1, %2)").arg(a.sql, b.sql), 7);
            // Only an inferred text type on either side tells concatenation from addition. Unlike
            // &, which goes to its own function, || gives NULL when one side is NULL.
            if (op == u"+" && (a.type == 10 || a.type == 12 || b.type == 10 || b.type == 12))
                return typed(u'(' + a.sql + QStringLiteral(" || ") + b.sql + u')', 10, 255);
            int t = 7;
            if (op == u"/") {
                t = 7;
                // SQLite divides two integers without a remainder, so 7 / 2 would give 3; the cast
                // makes it 3.5.
                return typed(QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(a.sql, b.sql), t);
            }
            // Two dates subtracted give a number of days, type 7; any other + or - with a date
            // stays a date. Type 5 survives only beside itself or whole numbers, and falls to 7
            // with anything else. Two whole numbers give 4, and the rest, unknown types included,
            // remains 7.
            if ((op == u"+" || op == u"-") && (a.type == 8 || b.type == 8))
                t = (op == u"-" && a.type == 8 && b.type == 8) ? 7 : 8;
            else if (a.type == 5 || b.type == 5)
                t = (a.type == 5 || isIntType(a.type)) && (b.type == 5 || isIntType(b.type)) ? 5 : 7;
            else if (isIntType(a.type) && isIntType(b.type))
                t = 4;
            return typed(u'(' + a.sql + u' ' + op + u' ' + b.sql + u')', t);
        }
        case ExprKind::Between: {
            Typed a = expr(*e.args[0], sc), lo = expr(*e.args[1], sc), hi = expr(*e.args[2], sc);
            return typed(u'(' + a.sql + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN "))
                             + lo.sql + QStringLiteral(" AND ") + hi.sql + u')',
                         1);
        }
        case ExprKind::InList: {
            Typed a = expr(*e.args[0], sc);
            QStringList l;
            for (std::size_t i = 1; i < e.args.size(); ++i) l << expr(*e.args[i], sc).sql;
            return typed(u'(' + a.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                             + l.join(QStringLiteral(", ")) + QStringLiteral("))"),
                         1);
        }
        case ExprKind::InSelect: {
            Typed a = expr(*e.args[0], sc);
            // Passing the current scope lets the subquery use fields of the rows being tested.
            return typed(u'(' + a.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                             + select(*e.sub, &sc).first + QStringLiteral("))"),
                         1);
        }
        case ExprKind::Exists: return typed(QStringLiteral("EXISTS (") + select(*e.sub, &sc).first + u')', 1);
        case ExprKind::Subquery: {
            auto [sql, cols] = select(*e.sub, &sc);
            // The value of the subquery is its first column, so its type and size stand for the
            // whole.
            return typed(u'(' + sql + u')', cols.empty() ? 0 : cols[0].type, cols.empty() ? 0 : cols[0].size);
        }
        case ExprKind::IsNull: {
            Typed a = expr(*e.args[0], sc);
            return typed(u'(' + a.sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")), 1);
        }
        case ExprKind::Like: {
            Typed a = expr(*e.args[0], sc), p = expr(*e.args[1], sc);
            QString l = QStringLiteral("jet_like(%1, %2)").arg(a.sql, p.sql);
            return typed(e.negated ? QStringLiteral("(NOT ") + l + u')' : l, 1);
        }
        case ExprKind::Func: return func(e, sc);
    }
    return typed(QStringLiteral("NULL"), 0);
}

// Maps a function call to an SQLite built-in or to one of the jet_ functions, which must be
// registered on the connection that runs the SQL. Aggregates are dealt with first, as their
// argument needs the crosstab filter handled before it is translated. Other functions have their
// arguments translated once into a. An unknown name raises 3085 at the end.
Typed Translator::func(const Expr& e, const Scope& sc)
{
    QString n = e.text.toLower();
    std::size_t argc = e.args.size();
    // Has to be called before any argument is read by index, since the parsed call may hold fewer
    // than the branch uses.
    auto need = [&](std::size_t lo, std::size_t hi) {
        if (argc < lo || argc > hi)
            throw DaoError(3075, kSrc, QStringLiteral("Nieprawidłowa liczba argumentów funkcji %1.").arg(e.text));
    };
    if (isAggregate(n)) {
        m_aggregateSeen = true;
        // Exactly one argument also matters for min and max: with two or more, SQLite treats them
        // as scalar functions and not as aggregates.
        need(1, 1);
        if (m_pivotFilter == nullptr && e.args[0]->kind == ExprKind::Star) {
            if (n != u"count") throw DaoError(3000, kSrc, QStringLiteral("Znak * jest dozwolony tylko w Count(*)."));
            return typed(QStringLiteral("count(*)"), 4);
        }
        Typed a;
        if (e.args[0]->kind == ExprKind::Star) {
            if (n != u"count") throw DaoError(3000, kSrc, QStringLiteral("Znak * jest dozwolony tylko w Count(*)."));
            // With a crosstab filter Count(*) cannot stay as it is; it becomes count(CASE WHEN
            // filter THEN 1 END) and so counts the matching rows.
            a = typed(QStringLiteral("1"), 4);
        } else {
            // The filter is lifted while the argument is translated and put back afterwards, so
            // that it is applied once, around the whole argument.
            const QString* keep = m_pivotFilter;
            m_pivotFilter = nullptr; // no aggregates inside aggregates
            a = expr(*e.args[0], sc);
            m_pivotFilter = keep;
        }
        // Rows that fail the filter yield NULL because the CASE has no ELSE, and the SQLite
        // aggregates skip NULL.
        QString arg = m_pivotFilter ? QStringLiteral("CASE WHEN %1 THEN %2 END").arg(*m_pivotFilter, a.sql) : a.sql;
        // The fractional and currency types keep their own type, whole numbers give 4, other known
        // types 7, and an unknown type stays unknown.
        if (n == u"sum")
            return typed(QStringLiteral("sum(") + arg + u')',
                         a.type == 5 || a.type == 7 || a.type == 6 ? a.type
                                                                   : (isIntType(a.type) ? 4 : (a.type ? 7 : 0)));
        if (n == u"avg") return typed(QStringLiteral("avg(") + arg + u')', a.type == 5 ? 5 : 7);
        if (n == u"count") return typed(QStringLiteral("count(") + arg + u')', 4);
        if (n == u"min" || n == u"max" || n == u"first" || n == u"last")
            return typed((n == u"first" || n == u"last" ? QStringLiteral("jet_") + n : n) + u'(' + arg + u')', a.type,
                         a.size);
        return typed(QStringLiteral("jet_") + n + u'(' + arg + u')', 7);
    }
    std::vector<Typed> a;
    for (const auto& x : e.args) a.push_back(expr(*x, sc));
    auto args = [&]() {
        QStringList l;
        for (const auto& t : a) l << t.sql;
        return l.join(QStringLiteral(", "));
    };
    auto call = [&](const char* f, int type, long size = -1) {
        return typed(QLatin1String(f) + u'(' + args() + u')', type, size);
    };
    if (n == u"iif") {
        need(3, 3);
        // The type comes from the first branch, or from the second when the first is unknown, as
        // in IIf(x, Null, 5), which gets type 4.
        int t = a[1].type ? a[1].type : a[2].type;
        return typed(QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0].sql, a[1].sql, a[2].sql), t,
                     a[1].type ? a[1].size : a[2].size);
    }
    if (n == u"nz") {
        need(1, 2);
        // Without a second argument a null is replaced by an empty text, but the reported type
        // stays that of the first argument.
        return typed(QStringLiteral("coalesce(%1, %2)").arg(a[0].sql, argc == 2 ? a[1].sql : QStringLiteral("''")),
                     a[0].type, a[0].size);
    }
    if (n == u"format") {
        need(1, 4);
        return call("jet_format", 10, 255);
    }
    if (n == u"datepart") {
        need(2, 4);
        return call("jet_datepart", 4);
    }
    if (n == u"year" || n == u"month" || n == u"day" || n == u"hour" || n == u"minute" || n == u"second") {
        need(1, 1);
        return typed(QStringLiteral("jet_%1(%2)").arg(n, a[0].sql), 3);
    }
    if (n == u"weekday") {
        need(1, 2);
        return call("jet_weekday", 3);
    }
    if (n == u"date") {
        need(0, 0);
        // Date, Now and Time share one function; its argument tells them apart: 1, 0 and 2.
        return typed(QStringLiteral("jet_now(1)"), 8);
    }
    if (n == u"now") {
        need(0, 0);
        return typed(QStringLiteral("jet_now(0)"), 8);
    }
    if (n == u"time") {
        need(0, 0);
        return typed(QStringLiteral("jet_now(2)"), 8);
    }
    if (n == u"dateserial") {
        need(3, 3);
        return call("jet_dateserial", 8);
    }
    if (n == u"timeserial") {
        need(3, 3);
        return call("jet_timeserial", 8);
    }
    if (n == u"dateadd") {
        need(3, 3);
        return call("jet_dateadd", 8);
    }
    if (n == u"datediff") {
        need(3, 5);
        return call("jet_datediff", 4);
    }
    if (n == u"cdate" || n == u"datevalue" || n == u"cvdate") {
        need(1, 1);
        return call("jet_cdate", 8);
    }
    if (n == u"ccur") {
        need(1, 1);
        return call("jet_ccur", 5);
    }
    if (n == u"cdbl" || n == u"val") {
        need(1, 1);
        return typed(QStringLiteral("jet_%1(%2)").arg(n, a[0].sql), 7);
    }
    if (n == u"csng") {
        need(1, 1);
        return call("jet_cdbl", 6);
    }
    // CInt, CLng and CByte call the same function here; they differ in the type reported for the
    // column.
    if (n == u"cint") {
        need(1, 1);
        return call("jet_cint", 3);
    }
    if (n == u"clng") {
        need(1, 1);
        return call("jet_cint", 4);
    }
    if (n == u"cbyte") {
        need(1, 1);
        return call("jet_cint", 2);
    }
    if (n == u"cbool") {
        need(1, 1);
        return call("jet_cbool", 1);
    }
    if (n == u"cstr" || n == u"str") {
        need(1, 1);
        return typed(QStringLiteral("jet_%1(%2)").arg(n, a[0].sql), 10, 255);
    }
    if (n == u"int") {
        need(1, 1);
        // Whole-number and currency arguments keep their type; everything else, unknown included,
        // becomes 7.
        return call("jet_int", a[0].type == 5 ? 5 : (isIntType(a[0].type) ? a[0].type : 7));
    }
    if (n == u"fix") {
        need(1, 1);
        return call("jet_fix", a[0].type == 5 ? 5 : (isIntType(a[0].type) ? a[0].type : 7));
    }
    if (n == u"abs") {
        need(1, 1);
        return typed(QStringLiteral("abs(") + a[0].sql + u')', a[0].type ? a[0].type : 7);
    }
    if (n == u"sgn") {
        need(1, 1);
        return call("jet_sgn", 3);
    }
    if (n == u"sqr") {
        need(1, 1);
        return call("jet_sqr", 7);
    }
    if (n == u"round") {
        need(1, 2);
        return call("jet_round", a[0].type == 5 ? 5 : 7);
    }
    if (n == u"len") {
        need(1, 1);
        return typed(QStringLiteral("length(") + a[0].sql + u')', 4);
    }
    if (n == u"left") {
        need(2, 2);
        // substr counts from 1 as Jet does, so Left("abcdef", 2) is substr('abcdef', 1, 2), and
        // Mid below can pass its start position on unchanged.
        return typed(QStringLiteral("substr(%1, 1, %2)").arg(a[0].sql, a[1].sql), 10, 255);
    }
    if (n == u"right") {
        need(2, 2);
        return call("jet_right", 10, 255);
    }
    if (n == u"mid") {
        need(2, 3);
        return typed(argc == 2 ? QStringLiteral("substr(%1, %2)").arg(a[0].sql, a[1].sql)
                               : QStringLiteral("substr(%1, %2, %3)").arg(a[0].sql, a[1].sql, a[2].sql),
                     10, 255);
    }
    if (n == u"ucase") {
        need(1, 1);
        return call("jet_ucase", 10, 255);
    }
    if (n == u"lcase") {
        need(1, 1);
        return call("jet_lcase", 10, 255);
    }
    if (n == u"trim" || n == u"ltrim" || n == u"rtrim") {
        need(1, 1);
        return typed(n + u'(' + a[0].sql + QStringLiteral(", ' ')"), 10, 255);
    }
    if (n == u"instr") {
        need(2, 4);
        return call("jet_instr", 4);
    }
    if (n == u"space") {
        need(1, 1);
        return call("jet_space", 10, 255);
    }
    if (n == u"string") {
        need(2, 2);
        return call("jet_string", 10, 255);
    }
    if (n == u"chr") {
        need(1, 1);
        return call("jet_chr", 10, 255);
    }
    if (n == u"asc") {
        need(1, 1);
        return typed(QStringLiteral("unicode(") + a[0].sql + u')', 3);
    }
    if (n == u"replace") {
        need(3, 3);
        return call("replace", 10, 255);
    }
    if (n == u"isnull") {
        need(1, 1);
        // Spelled out as -1 and 0 because that is how Jet represents true and false; SQLite's own
        // IS NULL would give 1.
        return typed(QStringLiteral("(CASE WHEN %1 IS NULL THEN -1 ELSE 0 END)").arg(a[0].sql), 1);
    }
    if (n == u"isnumeric") {
        need(1, 1);
        return call("jet_isnumeric", 1);
    }
    if (n == u"isdate") {
        need(1, 1);
        return call("jet_isdate", 1);
    }
    throw DaoError(3085, kSrc, QStringLiteral("Niezdefiniowana funkcja „%1” w wyrażeniu.").arg(e.text));
}

} // namespace

// The inner quote is doubled because a single one would end the identifier early.
QString quoteName(const QString& name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

Translation translate(const Statement& st, Catalog& catalog, const std::map<QString, Variant>& paramValues)
{
    Translator t(&catalog, paramValues);
    // Must precede select(), or declared names could be taken for columns.
    t.declare(st.params);
    auto [sql, cols] = t.select(*st.select, nullptr);
    // The stored queries are known only after the body has been translated, so the WITH clause is
    // put in front last.
    t.out.sql = t.withClause() + sql;
    t.out.columns = cols;
    return std::move(t.out);
}

// Builds a SELECT that evaluates the criterion for one row, whose values the caller binds. For the
// columns No and City the criterion No > 5 becomes SELECT (("No" > 5)) FROM (SELECT ?1 COLLATE JET
// AS "No", ?2 COLLATE JET AS "City"). The same SQL can thus be run for row after row with new
// values.
Translation translateCriterion(const QString& criterion, const std::vector<QString>& columns)
{
    ExprP e = parseExpression(criterion);
    // A find has no database behind it, so this catalog knows no table or query, and a subquery in
    // the criterion that names one ends with error 3078.
    struct NoCatalog : Catalog {
        bool isTable(const QString&) override { return false; }
        std::vector<OutputColumn> tableColumns(const QString&) override { return {}; }
        bool isQuery(const QString&) override { return false; }
        QString querySql(const QString&) override { return {}; }
        std::vector<ParamDecl> queryParams(const QString&) override { return {}; }
        std::vector<Variant> columnValues(const QString&, const std::vector<Variant>&) override { return {}; }
    } none;
    Translator t(&none, {});
    t.m_criterionMode = true;
    Scope sc;
    Source src;
    QStringList cols;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Column types are not known here, so + counts as concatenation only when the other side
        // is recognisably text.
        src.cols.push_back({columns[i], 0, 0});
        Translation::Binding b;
        // An empty binding holds the place of each column, keeping the rule that ?N is
        // bindings[N-1]: column i is placeholder i + 1.
        t.out.bindings.push_back(b);
        cols << QStringLiteral("?%1 COLLATE JET AS %2").arg(i + 1).arg(quoteName(columns[i]));
    }
    sc.srcs.push_back(src);
    Typed x = t.expr(*e, sc);
    t.out.sql = QStringLiteral("SELECT (") + x.sql + QStringLiteral(") FROM (SELECT ")
        + (cols.isEmpty() ? QStringLiteral("1") : cols.join(QStringLiteral(", "))) + u')';
    return std::move(t.out);
}

} // namespace dao::jet
