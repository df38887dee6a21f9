/*
 * Gives read-only access to a Jet database through objects shaped like those of DAO. Opening a
 * database reads its table names, relations and stored queries; schemas and rows are read on first
 * use and then kept. A query is parsed, translated to SQLite's SQL and run on in-memory copies of
 * its tables, and the whole result is held as rows. Recordsets walk such rows, or a table's own
 * rows, through a vector of row numbers that a sort or an index rearranges. Table, query and
 * recordset objects note the database's generation and count as closed once it changes.
 */
#include "platform/dao/dao.h"

#include "platform/dao/indexorder.h"
#include "platform/dao/jetsql.h"
#include "platform/dao/mdbfile.h"
#include "platform/dao/storedquery.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace dao {

using detail::Row;
using detail::TableSchema;

namespace {

const QString kDb = QStringLiteral("DAO.Database");
const QString kRs = QStringLiteral("DAO.Recordset");
const QString kQd = QStringLiteral("DAO.QueryDef");

[[noreturn]] void notOpen(const QString& src)
{
    throw DaoError(3420, src, QStringLiteral("Obiekt jest zamknięty albo nie został otwarty."));
}

[[noreturn]] void notFound(const QString& src, const QString& what)
{
    throw DaoError(3265, src, QStringLiteral("Nie znaleziono elementu „%1” w tej kolekcji.").arg(what));
}

// The declaration carries the DAO type through SQLite: typeOfDecl reads it back from a result
// column. The part before the underscore also sets the column's affinity, INT for integers, REAL
// for floating point, BLOB for none and TEXT for text. A type added here needs its line in
// typeOfDecl too. JET is not one of SQLite's own collations, so it has to be registered on the
// connection before a table is created.
QString declOf(int daoType)
{
    switch (daoType) {
        case dbBoolean: return QStringLiteral("INT_BOOLEAN");
        case dbByte: return QStringLiteral("INT_BYTE");
        case dbInteger: return QStringLiteral("INT_INTEGER");
        case dbLong: return QStringLiteral("INT_LONG");
        case dbCurrency: return QStringLiteral("REAL_CURRENCY");
        case dbSingle: return QStringLiteral("REAL_SINGLE");
        case dbDouble: return QStringLiteral("REAL_DOUBLE");
        case dbDate: return QStringLiteral("REAL_DATE");
        case dbBinary: return QStringLiteral("BLOB_BINARY");
        case dbLongBinary: return QStringLiteral("BLOB_LONGBINARY");
        case dbMemo: return QStringLiteral("TEXT_MEMO COLLATE JET");
        case dbGUID: return QStringLiteral("TEXT_GUID");
        case dbDecimal: return QStringLiteral("REAL_DECIMAL");
        default: return QStringLiteral("TEXT COLLATE JET");
    }
}

// SQLite reports a declared type only for a result column taken straight from a table column, and
// without the COLLATE part, so the map lists TEXT alone. For an expression decl is null and the
// answer 0 means that the type is not known yet; run then finds it from the values.
int typeOfDecl(const char* decl)
{
    if (!decl) return 0;
    static const std::pair<const char*, int> map[] = {{"INT_BOOLEAN", dbBoolean},    {"INT_BYTE", dbByte},
                                                      {"INT_INTEGER", dbInteger},    {"INT_LONG", dbLong},
                                                      {"REAL_CURRENCY", dbCurrency}, {"REAL_SINGLE", dbSingle},
                                                      {"REAL_DOUBLE", dbDouble},     {"REAL_DATE", dbDate},
                                                      {"BLOB_BINARY", dbBinary},     {"BLOB_LONGBINARY", dbLongBinary},
                                                      {"TEXT_MEMO", dbMemo},         {"TEXT_GUID", dbGUID},
                                                      {"REAL_DECIMAL", dbDecimal},   {"TEXT", dbText}};
    for (const auto& [n, t] : map)
        if (qstricmp(decl, n) == 0) return t;
    return 0;
}

// i counts from 1, as SQLite's parameters do. Currency and dates are bound as floating-point
// numbers, matching the REAL columns of declOf, and an empty value is bound as null.
void bindVariant(sqlite3_stmt* st, int i, const Variant& v)
{
    switch (v.type()) {
        case Variant::Empty:
        case Variant::Null: sqlite3_bind_null(st, i); break;
        case Variant::Boolean:
        case Variant::Byte:
        case Variant::Integer:
        case Variant::Long: sqlite3_bind_int64(st, i, v.toInt64()); break;
        case Variant::Currency:
        case Variant::Single:
        case Variant::Double:
        case Variant::Date: sqlite3_bind_double(st, i, v.toDouble()); break;
        case Variant::Text: {
            QByteArray u = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; u is gone when this case ends,
            // before the statement is stepped.
            sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Binary: {
            QByteArray b = v.toBinary();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// A parameter value in the type the parameter was declared with.
Variant asParamType(const Variant& v, int type)
{
    // Null stays null whatever the declared type; a value never set does not get here from run,
    // which counts it as missing.
    if (v.isEmptyOrNull()) return Variant::null();
    switch (type) {
        case dbDate:
            // Text is first tried as a Jet date literal; only when that fails does the general
            // conversion of Variant decide.
            if (v.type() == Variant::Text) {
                double d = 0;
                if (jet::parseDateLiteral(v.toString(), &d)) return Variant::fromDate(d);
                return Variant::fromDate(v.toOleDate());
            }
            return Variant::fromDate(v.toOleDate());
        case dbBoolean:
        case dbByte:
        case dbInteger:
        // Only text is converted: "12" becomes the number 12, since SQLite would not find a bound
        // text equal to a number in a plain expression. A number keeps its own type, so 2.5 given
        // for a long parameter is bound as 2.5.
        case dbLong: return v.type() == Variant::Text ? Variant::fromLong(v.toLong()) : v;
        case dbCurrency: return Variant::fromCurrency(v.toCurrency());
        case dbSingle:
        case dbDouble: return v.type() == Variant::Text ? Variant::fromDouble(v.toDouble()) : v;
        case dbText:
        case dbMemo: return v.type() == Variant::Text ? v : Variant::fromText(v.toString());
        default: return v;
    }
}

// type is the DAO type expected for the column, storage what SQLite holds in this row. An integer
// out of range for its type is widened, and text found in a number or date column comes back as
// text, so a cell's Variant type may differ from the type of its field. Type 0 leaves the choice
// to the storage alone.
Variant valueOf(sqlite3_stmt* st, int i, int type)
{
    int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return Variant::null();
    auto textValue = [&]() {
        if (storage == SQLITE_FLOAT) {
            double d = sqlite3_column_double(st, i);
            // A whole number held as floating point prints without a fraction or an exponent: 42.0
            // gives 42. From 1e15 on, and for fractions, 15 significant digits are used.
            if (d == std::trunc(d) && std::fabs(d) < 1e15) return Variant::fromText(QString::number(qint64(d)));
            return Variant::fromText(QString::number(d, 'g', 15));
        }
        const unsigned char* t = sqlite3_column_text(st, i);
        return Variant::fromText(QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i)));
    };
    auto longValue = [&]() {
        if (storage == SQLITE_INTEGER) {
            sqlite3_int64 x = sqlite3_column_int64(st, i);
            // 3000000000 does not fit 32 bits and comes back as a double.
            if (x >= INT32_MIN && x <= INT32_MAX) return Variant::fromLong(int32_t(x));
            return Variant::fromDouble(double(x));
        }
        if (storage == SQLITE_FLOAT) return Variant::fromDouble(sqlite3_column_double(st, i));
        return textValue();
    };
    switch (type) {
        // A nonzero number is true, so both 1 and Jet's -1 count.
        case dbBoolean: return Variant::fromBool(sqlite3_column_double(st, i) != 0);
        case dbByte: {
            sqlite3_int64 x = sqlite3_column_int64(st, i);
            // A 300 in a byte column is returned as the long 300; a value of another storage class
            // goes the same way through longValue.
            return storage == SQLITE_INTEGER && x >= 0 && x <= 255 ? Variant::fromByte(uint8_t(x)) : longValue();
        }
        case dbInteger: {
            sqlite3_int64 x = sqlite3_column_int64(st, i);
            return storage == SQLITE_INTEGER && x >= INT16_MIN && x <= INT16_MAX ? Variant::fromInteger(int16_t(x))
                                                                                 : longValue();
        }
        case dbLong: return longValue();
        case dbCurrency:
            // Variant holds currency as an integer scaled by 10000, so a stored 5 becomes 50000. A
            // floating-point value takes the way through Variant's own conversion.
            if (storage == SQLITE_INTEGER) return Variant::fromCurrency(sqlite3_column_int64(st, i) * 10000);
            if (storage == SQLITE_FLOAT)
                return Variant::fromCurrency(Variant::fromDouble(sqlite3_column_double(st, i)).toCurrency());
            return textValue();
        case dbSingle:
            return storage == SQLITE_TEXT ? textValue() : Variant::fromSingle(float(sqlite3_column_double(st, i)));
        case dbDouble:
        case dbDecimal: return storage == SQLITE_TEXT ? textValue() : Variant::fromDouble(sqlite3_column_double(st, i));
        case dbDate: return storage == SQLITE_TEXT ? textValue() : Variant::fromDate(sqlite3_column_double(st, i));
        case dbBinary:
        case dbLongBinary:
            if (storage == SQLITE_BLOB) {
                // The pointer belongs to SQLite and holds only until the next step, so QByteArray
                // copies the bytes. The blob is fetched before its length, the order SQLite asks
                // for.
                const void* b = sqlite3_column_blob(st, i);
                return Variant::fromBinary(QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(st, i)));
            }
            return textValue();
        case dbText:
        case dbMemo:
        case dbGUID: return textValue();
        default:
            switch (storage) {
                case SQLITE_INTEGER: return longValue();
                case SQLITE_FLOAT: return Variant::fromDouble(sqlite3_column_double(st, i));
                case SQLITE_BLOB: {
                    const void* b = sqlite3_column_blob(st, i);
                    return Variant::fromBinary(QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(st, i)));
                }
                default: return textValue();
            }
    }
}

// Fixed-width types have their size in bytes whatever was given, memo and long binary have 0, and
// the rest, such as text, keep the given size.
long sizeOf(int t, long given)
{
    switch (t) {
        case dbBoolean:
        case dbByte: return 1;
        case dbInteger: return 2;
        case dbLong:
        case dbSingle: return 4;
        case dbCurrency:
        case dbDouble:
        case dbDate: return 8;
        case dbMemo:
        case dbLongBinary: return 0;
        default: return given;
    }
}

// Finalizes its statement on leaving the scope, also when an exception is thrown. It has to be
// gone before the connection is closed, because sqlite3_close refuses while statements are open. A
// copy would finalize the same statement twice, so pass it by reference.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt()
    {
        if (s) sqlite3_finalize(s);
    }
};

} // namespace

struct RowSet {
    std::vector<FieldInfo> fields;
    std::vector<Row> rows;
};

// Holds an open database for the public classes and answers the translator's questions as its
// catalog. A table's place in tableNames is its number throughout: tableFlags, schemas, data and
// copied go by it, so the list must not change order while the database is open. Recordsets keep
// shared pointers to schemas and rows, which therefore outlive a close for as long as a recordset
// refers to them.
class DatabaseImpl : public jet::Catalog {
public:
    detail::MdbFile file;
    QString path;
    std::vector<QString> tableNames; // DAO order
    std::vector<long> tableFlags;
    std::vector<RelationInfo> relations;
    std::vector<detail::StoredQuery> queries; // DAO order
    std::map<int, std::shared_ptr<TableSchema>> schemas;
    std::map<int, std::shared_ptr<const std::vector<Row>>> data;
    sqlite3* mem = nullptr;
    std::set<int> copied;
    long generation = 0; // raised by every open, so that objects of an earlier one read as closed

    ~DatabaseImpl() override { closeAll(); }

    // Also cleans up after a load that failed half way. generation is left alone, so a number is
    // not used twice, and path keeps the last name.
    void closeAll()
    {
        if (mem) sqlite3_close(mem);
        mem = nullptr;
        copied.clear();
        schemas.clear();
        data.clear();
        tableNames.clear();
        tableFlags.clear();
        relations.clear();
        queries.clear();
        file.close();
    }

    bool open() const { return file.isOpen(); }

    int tableIndex(const QString& name) const
    {
        // Accepts the name in brackets too: [Orders] and orders find the same table.
        QString n = name;
        if (n.startsWith(u'[') && n.endsWith(u']') && n.size() >= 2) n = n.mid(1, n.size() - 2);
        for (std::size_t i = 0; i < tableNames.size(); ++i)
            if (tableNames[i].compare(n, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }

    int queryIndex(const QString& name) const
    {
        QString n = name;
        if (n.startsWith(u'[') && n.endsWith(u']') && n.size() >= 2) n = n.mid(1, n.size() - 2);
        for (std::size_t i = 0; i < queries.size(); ++i)
            if (queries[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }

    std::shared_ptr<TableSchema> schema(int t)
    {
        // t has to come from tableIndex or be checked by the caller. A read that throws leaves
        // nothing in the cache, so the next call tries again.
        auto it = schemas.find(t);
        if (it != schemas.end()) return it->second;
        auto s = std::make_shared<TableSchema>(file.readSchema(tableNames[std::size_t(t)]));
        schemas[t] = s;
        return s;
    }

    std::shared_ptr<const std::vector<Row>> rows(int t)
    {
        auto it = data.find(t);
        if (it != data.end()) return it->second;
        auto s = schema(t);
        auto r = std::make_shared<const std::vector<Row>>(file.readRows(tableNames[std::size_t(t)], *s));
        data[t] = r;
        return r;
    }

    void ensureSqlite()
    {
        if (mem) return;
        if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite may hand out a connection even when opening fails; it still has to be closed.
            // With mem back at null a later query tries again.
            sqlite3_close(mem);
            mem = nullptr;
            throw DaoError(); // the query engine could not start
        }
        // Done once for the connection, before copyTable creates a table or a translated statement
        // is prepared on it.
        jet::registerFunctions(mem);
    }

    [[noreturn]] void sqlFailed(const QString& what)
    {
        QString msg = QString::fromUtf8(sqlite3_errmsg(mem));
        throw DaoError(3000, kDb,
                       QStringLiteral("Błąd wykonania kwerendy%1: %2")
                           .arg(what.isEmpty() ? QString() : QStringLiteral(" „") + what + u'”', msg));
    }

    void copyTable(int t)
    {
        // A table is copied at most once while the database is open, whole and with its columns in
        // schema order, so that the cells can be bound by position.
        if (copied.count(t)) return;
        ensureSqlite();
        auto s = schema(t);
        auto r = rows(t);
        QStringList cols, marks;
        for (const auto& c : s->columns) {
            cols << jet::quoteName(c.name) + u' ' + declOf(c.daoType);
            marks << QStringLiteral("?");
        }
        QString create = QStringLiteral("CREATE TABLE ") + jet::quoteName(s->name) + QStringLiteral(" (")
            + cols.join(QStringLiteral(", ")) + u')';
        if (sqlite3_exec(mem, create.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) sqlFailed(s->name);
        QString insert = QStringLiteral("INSERT INTO ") + jet::quoteName(s->name) + QStringLiteral(" VALUES (")
            + marks.join(QStringLiteral(", ")) + u')';
        Stmt st;
        if (sqlite3_prepare_v2(mem, insert.toUtf8().constData(), -1, &st.s, nullptr) != SQLITE_OK) sqlFailed(s->name);
        // One transaction for the whole table spares SQLite a commit after each row.
        sqlite3_exec(mem, "BEGIN", nullptr, nullptr, nullptr);
        for (const Row& row : *r) {
            // sqlite3_reset keeps the old bindings, so nulls are bound as well; otherwise a null
            // cell would repeat the value of the row before.
            for (std::size_t i = 0; i < row.size(); ++i) bindVariant(st.s, int(i + 1), row[i]);
            if (sqlite3_step(st.s) != SQLITE_DONE) {
                sqlite3_exec(mem, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlFailed(s->name);
            }
            sqlite3_reset(st.s);
        }
        sqlite3_exec(mem, "COMMIT", nullptr, nullptr, nullptr);
        copied.insert(t);
    }

    // jet::Catalog
    bool isTable(const QString& name) override
    {
        int t = tableIndex(name);
        if (t < 0) return false;
        // Asking about a table also copies it. run translates before it prepares, so a table the
        // translator has asked about is in SQLite by then, and tables nobody asks about are not
        // loaded there.
        copyTable(t);
        return true;
    }
    std::vector<jet::OutputColumn> tableColumns(const QString& name) override
    {
        std::vector<jet::OutputColumn> out;
        int t = tableIndex(name);
        if (t < 0) return out;
        for (const auto& c : schema(t)->columns) out.push_back({c.name, c.daoType, c.size});
        return out;
    }
    bool isQuery(const QString& name) override { return queryIndex(name) >= 0; }
    QString querySql(const QString& name) override
    {
        int q = queryIndex(name);
        if (q < 0) return QString();
        const auto& sq = queries[std::size_t(q)];
        // An action query cannot serve as the source of another query, so it is refused here,
        // before its SQL is handed out.
        if (sq.action()) throw actionRefused(sq);
        return sq.sql;
    }
    std::vector<jet::ParamDecl> queryParams(const QString& name) override
    {
        std::vector<jet::ParamDecl> out;
        int q = queryIndex(name);
        if (q >= 0)
            for (const auto& p : queries[std::size_t(q)].params) out.push_back({p.name, p.type});
        return out;
    }
    std::vector<Variant> columnValues(const QString& sql, const std::vector<Variant>& binds) override
    {
        // Runs a helper statement for the translator and returns its first column, which gives a
        // crosstab its column headings.
        Stmt st;
        if (sqlite3_prepare_v2(mem, sql.toUtf8().constData(), -1, &st.s, nullptr) != SQLITE_OK) sqlFailed(QString());
        for (std::size_t i = 0; i < binds.size() && int(i) < sqlite3_bind_parameter_count(st.s); ++i)
            bindVariant(st.s, int(i + 1), binds[i]);
        std::vector<Variant> out;
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            // Checked before the value is added: 255 values pass and the 256th raises the error.
            if (out.size() >= 255)
                throw DaoError(3000, kDb, QStringLiteral("Kwerenda krzyżowa dałaby więcej niż 255 kolumn."));
            out.push_back(valueOf(st.s, 0, 0));
        }
        if (rc != SQLITE_DONE) sqlFailed(QString());
        return out;
    }

    // Builds the error and leaves the throw to the caller. Types not listed are described as
    // pass-through queries.
    static DaoError actionRefused(const detail::StoredQuery& q)
    {
        QString kind;
        switch (q.type) {
            case dbQMakeTable: kind = QStringLiteral("tworząca tabelę"); break;
            case dbQAppend: kind = QStringLiteral("dołączająca"); break;
            case dbQUpdate: kind = QStringLiteral("aktualizująca"); break;
            case dbQDelete: kind = QStringLiteral("usuwająca"); break;
            case dbQDDL: kind = QStringLiteral("definiująca dane"); break;
            default: kind = QStringLiteral("przekazująca"); break;
        }
        return DaoError(3219, kQd,
                        QStringLiteral("Kwerenda „%1” jest kwerendą funkcjonalną (%2); baza jest otwarta tylko do "
                                       "odczytu i kwerenda nie zostanie wykonana.")
                            .arg(q.name, kind));
    }

    // Translates and runs a statement: the rows in memory.
    std::shared_ptr<RowSet> run(const jet::Statement& st, const std::map<QString, Variant>& params, const QString& what)
    {
        // The translator may call back into this catalog, and columnValues uses mem without
        // opening it, so SQLite has to be ready first.
        ensureSqlite();
        jet::Translation t = jet::translate(st, *this, params);
        Stmt s;
        if (sqlite3_prepare_v2(mem, t.sql.toUtf8().constData(), -1, &s.s, nullptr) != SQLITE_OK) sqlFailed(what);
        // The missing values are counted to the end, so that the error tells how many are needed
        // and does not stop at the first.
        int missing = 0;
        for (std::size_t i = 0; i < t.bindings.size(); ++i) {
            const auto& b = t.bindings[i];
            if (b.paramName.isEmpty()) {
                bindVariant(s.s, int(i + 1), b.value);
                continue;
            }
            // Keys are in lower case, as setParamValue stores them. A value set to null is a real
            // value and is bound; only an unset or empty one counts as missing.
            auto it = params.find(b.paramName.toLower());
            if (it == params.end() || it->second.isEmpty()) {
                ++missing;
                continue;
            }
            bindVariant(s.s, int(i + 1), asParamType(it->second, b.paramType));
        }
        if (missing) throw DaoError(3061, kQd, QStringLiteral("Zbyt mało parametrów. Oczekiwano: %1.").arg(missing));
        auto rs = std::make_shared<RowSet>();
        int n = sqlite3_column_count(s.s);
        std::vector<int> types(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            FieldInfo f;
            f.ordinalPosition = i;
            if (std::size_t(i) < t.columns.size()) {
                f.name = t.columns[std::size_t(i)].name;
                f.type = t.columns[std::size_t(i)].type;
                f.size = t.columns[std::size_t(i)].size;
            } else {
                f.name = QString::fromUtf8(sqlite3_column_name(s.s, i));
            }
            // What the translator knows comes first, then the declaration from declOf; 0 is left
            // for a computed column.
            if (!f.type) f.type = typeOfDecl(sqlite3_column_decltype(s.s, i));
            types[std::size_t(i)] = f.type;
            rs->fields.push_back(f);
        }
        int rc;
        // The whole result is read now, so a recordset does not depend on the statement staying
        // open.
        while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
            Row r(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) r[std::size_t(i)] = valueOf(s.s, i, types[std::size_t(i)]);
            rs->rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) sqlFailed(what);
        // Columns whose type the statement did not tell take it from their values.
        for (int i = 0; i < n; ++i) {
            FieldInfo& f = rs->fields[std::size_t(i)];
            if (f.type) {
                f.size = sizeOf(f.type, f.size);
                continue;
            }
            f.type = dbText;
            // The first value that is not null decides. With type 0 valueOf gives long, double,
            // binary or text, so these four cases are enough; a column of nulls, or a result
            // without rows, stays text of size 255.
            for (const Row& r : rs->rows) {
                const Variant& v = r[std::size_t(i)];
                if (v.isNull()) continue;
                f.type = v.type() == Variant::Long ? dbLong
                    : v.type() == Variant::Double  ? dbDouble
                    : v.type() == Variant::Binary  ? dbLongBinary
                                                   : dbText;
                break;
            }
            f.size = sizeOf(f.type, f.type == dbText ? 255 : 0);
        }
        return rs;
    }

    void load(const QString& p, const QString& password)
    {
        // Expects empty lists, as closeAll leaves them. An exception may leave them half filled;
        // Database::open then clears them.
        file.open(p, password);
        ++generation;
        path = p;
        std::vector<std::pair<QString, long>> tables;
        for (const auto& o : file.catalog())
            if (o.objectType == 1) tables.emplace_back(o.name, o.flags);
        // Names and flags are sorted as pairs, so the two lists stay in step.
        std::sort(tables.begin(), tables.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        for (const auto& [n, f] : tables) {
            tableNames.push_back(n);
            tableFlags.push_back(f);
        }
        // Both look up Jet's system tables by name, so the table list has to be complete and in
        // its final order. A later sort would also break the numbers under which their schemas and
        // rows are kept.
        loadRelations();
        loadQueries();
    }

    std::vector<Row> systemRows(const QString& name, std::shared_ptr<TableSchema>* sch)
    {
        // Leaves the caller's schema pointer null when the table does not exist, which is how the
        // callers tell a missing table from an empty one. The rows are returned as a copy.
        int t = tableIndex(name);
        if (t < 0) return {};
        *sch = schema(t);
        return *rows(t);
    }

    void loadRelations()
    {
        std::shared_ptr<TableSchema> s;
        std::vector<Row> rr = systemRows(QStringLiteral("MSysRelationships"), &s);
        if (!s) return;
        int cName = s->columnIndex(QStringLiteral("szRelationship")), cGrbit = s->columnIndex(QStringLiteral("grbit")),
            cIcol = s->columnIndex(QStringLiteral("icolumn")), cObj = s->columnIndex(QStringLiteral("szObject")),
            cCol = s->columnIndex(QStringLiteral("szColumn")),
            cRef = s->columnIndex(QStringLiteral("szReferencedObject")),
            cRefCol = s->columnIndex(QStringLiteral("szReferencedColumn"));
        // Without these columns no relation can be read and the list stays empty. grbit and
        // icolumn are optional and count as 0 when absent.
        if (cName < 0 || cObj < 0 || cCol < 0 || cRef < 0 || cRefCol < 0) return;
        std::vector<std::vector<std::pair<long, RelationFieldInfo>>> fields;
        // The table holds one row per pair of fields, so rows with the same name are gathered into
        // one relation. A key of two columns gives two rows, whose pairs both end up in fields[k],
        // the entry that belongs to relations[k].
        for (const Row& r : rr) {
            QString name = r[std::size_t(cName)].toString();
            std::size_t k = 0;
            for (; k < relations.size(); ++k)
                if (relations[k].name == name) break;
            if (k == relations.size()) {
                RelationInfo ri;
                ri.name = name;
                ri.table = r[std::size_t(cRef)].toString();
                ri.foreignTable = r[std::size_t(cObj)].toString();
                ri.attributes = cGrbit >= 0 ? r[std::size_t(cGrbit)].toLong() : 0;
                relations.push_back(ri);
                fields.emplace_back();
            }
            fields[k].push_back({cIcol >= 0 ? r[std::size_t(cIcol)].toLong() : 0,
                                 {r[std::size_t(cRefCol)].toString(), r[std::size_t(cCol)].toString()}});
        }
        for (std::size_t k = 0; k < relations.size(); ++k) {
            // Puts the pairs in key order by icolumn. The sort is stable, so without that column,
            // when all numbers are 0, the order of the rows is kept.
            std::stable_sort(fields[k].begin(), fields[k].end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& f : fields[k]) relations[k].fields.push_back(f.second);
        }
    }

    void loadQueries()
    {
        std::shared_ptr<TableSchema> so, sq;
        std::vector<Row> objs = systemRows(QStringLiteral("MSysObjects"), &so);
        std::vector<Row> qrows = systemRows(QStringLiteral("MSysQueries"), &sq);
        if (!so || !sq) return;
        int oId = so->columnIndex(QStringLiteral("Id")), oName = so->columnIndex(QStringLiteral("Name")),
            oType = so->columnIndex(QStringLiteral("Type"));
        int qObj = sq->columnIndex(QStringLiteral("ObjectId")), qAttr = sq->columnIndex(QStringLiteral("Attribute")),
            qN1 = sq->columnIndex(QStringLiteral("Name1")), qN2 = sq->columnIndex(QStringLiteral("Name2")),
            qExpr = sq->columnIndex(QStringLiteral("Expression")), qFlag = sq->columnIndex(QStringLiteral("Flag"));
        if (oId < 0 || oName < 0 || oType < 0 || qObj < 0 || qAttr < 0 || qN1 < 0 || qN2 < 0 || qExpr < 0 || qFlag < 0)
            return;
        // A stored query is spread over rows; they are gathered by the id of their object, in the
        // order read, for rebuildQuery.
        std::map<long, std::vector<detail::QueryRow>> byId;
        for (const Row& r : qrows) {
            detail::QueryRow q;
            q.attribute = r[std::size_t(qAttr)].toLong();
            q.name1 = r[std::size_t(qN1)].toString();
            q.name2 = r[std::size_t(qN2)].toString();
            q.expression = r[std::size_t(qExpr)].toString();
            // Null and 0 are told apart here, because toLong leaves only a number in flag.
            q.flagNull = r[std::size_t(qFlag)].isNull();
            q.flag = r[std::size_t(qFlag)].toLong();
            byId[r[std::size_t(qObj)].toLong()].push_back(q);
        }
        for (const Row& r : objs) {
            // Objects of type 5 are the queries. One without rows still gets an entry, since byId
            // gives it an empty list.
            if (r[std::size_t(oType)].toLong() != 5) continue;
            QString name = r[std::size_t(oName)].toString();
            queries.push_back(detail::rebuildQuery(name, byId[r[std::size_t(oId)].toLong()]));
        }
        // The number of a query is its place after this sort; QueryDef keeps that number.
        std::sort(queries.begin(), queries.end(),
                  [](const auto& a, const auto& b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    }
};

// ---------------------------------------------------------------- Database

Database::Database() : d(std::make_unique<DatabaseImpl>()) { }
Database::~Database() = default;

void Database::open(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    // The old database is closed before the arguments are checked, so it is gone even if this call
    // fails.
    if (d->open()) close();
    if (exclusive || !readOnly)
        throw DaoError(3051, kDb,
                       QStringLiteral("Bazę danych „%1” można otworzyć tylko do odczytu, bez wyłączności.").arg(path));
    QString password;
    // The connect string is a list of parts between semicolons: ;PWD=x gives the password x, other
    // parts are ignored, and the last PWD counts. A semicolon cannot be part of the password.
    for (const QString& part : connect.split(u';', Qt::SkipEmptyParts)) {
        if (part.startsWith(QStringLiteral("PWD="), Qt::CaseInsensitive)) password = part.mid(4);
    }
    try {
        d->load(path, password);
    } catch (...) {
        // A load that stops half way could leave the file open and isOpen true, so everything is
        // dropped before the error goes on.
        d->closeAll();
        throw;
    }
}

void Database::close() { d->closeAll(); }
bool Database::isOpen() const { return d->open(); }
QString Database::name() const { return d->path; }

int Database::tableDefCount() const
{
    if (!d->open()) notOpen(kDb);
    return int(d->tableNames.size());
}

TableDefInfo Database::tableDefInfo(int index) const
{
    if (!d->open()) notOpen(kDb);
    if (index < 0 || index >= int(d->tableNames.size())) notFound(kDb, QString::number(index));
    TableDefInfo t;
    t.name = d->tableNames[std::size_t(index)];
    t.attributes = d->tableFlags[std::size_t(index)];
    t.recordCount = d->schema(index)->rowCount;
    return t;
}

int Database::relationCount() const
{
    if (!d->open()) notOpen(kDb);
    return int(d->relations.size());
}

RelationInfo Database::relationInfo(int index) const
{
    if (!d->open()) notOpen(kDb);
    if (index < 0 || index >= int(d->relations.size())) notFound(kDb, QString::number(index));
    return d->relations[std::size_t(index)];
}

int Database::queryDefCount() const
{
    if (!d->open()) notOpen(kDb);
    return int(d->queries.size());
}

QueryDefInfo Database::queryDefInfo(int index) const
{
    if (!d->open()) notOpen(kDb);
    if (index < 0 || index >= int(d->queries.size())) notFound(kDb, QString::number(index));
    const auto& q = d->queries[std::size_t(index)];
    QueryDefInfo i;
    i.name = q.name;
    i.type = q.type;
    i.updatable = false; // the database is open read-only
    i.returnsRecords = !q.action();
    i.sql = q.sql;
    return i;
}

// ---------------------------------------------------------------- TableDef

TableDef::TableDef(Database* db) : m_db(db) { }
TableDef::~TableDef() = default;

void TableDef::open(const QString& name)
{
    if (!m_db || !m_db->isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    int t = m_db->impl()->tableIndex(name);
    if (t < 0) notFound(QStringLiteral("DAO.TableDef"), name);
    // Read here so that an unreadable table fails on open and not on the first question about its
    // fields.
    m_db->impl()->schema(t);
    m_table = t;
    m_generation = m_db->impl()->generation;
}
void TableDef::close() { m_table = -1; }
bool TableDef::isOpen() const
{
    // After a reopen the same number may stand for another table; the generation keeps an old
    // object from answering for it.
    return m_table >= 0 && m_db && m_db->isOpen() && m_generation == m_db->impl()->generation;
}
QString TableDef::name() const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    return m_db->impl()->tableNames[std::size_t(m_table)];
}
long TableDef::attributes() const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    return m_db->impl()->tableFlags[std::size_t(m_table)];
}
int TableDef::fieldCount() const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    return int(m_db->impl()->schema(m_table)->columns.size());
}
FieldInfo TableDef::fieldInfo(int index) const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    auto s = m_db->impl()->schema(m_table);
    if (index < 0 || index >= int(s->columns.size())) notFound(QStringLiteral("DAO.TableDef"), QString::number(index));
    const auto& c = s->columns[std::size_t(index)];
    FieldInfo f;
    f.name = c.name;
    f.type = c.daoType;
    f.size = c.size;
    f.ordinalPosition = index;
    return f;
}
int TableDef::indexCount() const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    return int(m_db->impl()->schema(m_table)->indexes.size());
}
IndexInfo TableDef::indexInfo(int index) const
{
    if (!isOpen()) notOpen(QStringLiteral("DAO.TableDef"));
    auto s = m_db->impl()->schema(m_table);
    if (index < 0 || index >= int(s->indexes.size())) notFound(QStringLiteral("DAO.TableDef"), QString::number(index));
    return s->indexes[std::size_t(index)].info;
}

// ---------------------------------------------------------------- QueryDef

class QueryDefImpl {
public:
    // -1 means closed. Otherwise this is the place in DatabaseImpl::queries, valid only together
    // with generation.
    int query = -1;
    long generation = 0;
    std::vector<ParameterInfo> params;
    std::vector<FieldInfo> fields;
    std::map<QString, Variant> values; // by lower-case name
    bool described = false;
};

QueryDef::QueryDef(Database* db) : m_db(db), d(std::make_unique<QueryDefImpl>()) { }
QueryDef::~QueryDef() = default;

void QueryDef::open(const QString& name)
{
    if (!m_db || !m_db->isOpen()) notOpen(kQd);
    int q = m_db->impl()->queryIndex(name);
    if (q < 0) notFound(kQd, name);
    *d = QueryDefImpl();
    d->query = q;
    d->generation = m_db->impl()->generation;
    const auto& sq = m_db->impl()->queries[std::size_t(q)];
    d->params = sq.params;
    // An action query can be opened to look at its SQL and declared parameters, but it has no
    // fields, and opening a recordset on it is refused.
    if (sq.action()) {
        d->described = true;
        return;
    }
    // The parameters Jet finds in the statement (and in the queries under it) follow
    // the declared ones.
    try {
        jet::Statement st = jet::parse(sq.sql);
        // Translated only to learn the parameters and columns; the statement itself is not run. No
        // values are given, since none are set yet.
        jet::Translation t = jet::translate(st, *m_db->impl(), {});
        for (const auto& p : t.params) {
            bool known = false;
            for (const auto& k : d->params)
                if (k.name.compare(p.name, Qt::CaseInsensitive) == 0) known = true;
            // A parameter of unknown type is taken as text, as are the columns below, whose size
            // then defaults to 255.
            if (!known) d->params.push_back({p.name, p.type ? p.type : int(dbText)});
        }
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            FieldInfo f;
            f.name = t.columns[i].name;
            f.type = t.columns[i].type ? t.columns[i].type : int(dbText);
            f.size = sizeOf(f.type, t.columns[i].size ? t.columns[i].size : 255);
            f.ordinalPosition = int(i);
            d->fields.push_back(f);
        }
    } catch (const DaoError&) {
        // a statement that does not translate is reported when it is opened
    }
    d->described = true;
}

void QueryDef::close() { *d = QueryDefImpl(); }
bool QueryDef::isOpen() const
{
    return d->query >= 0 && m_db && m_db->isOpen() && d->generation == m_db->impl()->generation;
}
QString QueryDef::name() const
{
    if (!isOpen()) notOpen(kQd);
    return m_db->impl()->queries[std::size_t(d->query)].name;
}
int QueryDef::type() const
{
    if (!isOpen()) notOpen(kQd);
    return m_db->impl()->queries[std::size_t(d->query)].type;
}
QString QueryDef::sql() const
{
    if (!isOpen()) notOpen(kQd);
    return m_db->impl()->queries[std::size_t(d->query)].sql;
}
bool QueryDef::returnsRecords() const
{
    if (!isOpen()) notOpen(kQd);
    return !m_db->impl()->queries[std::size_t(d->query)].action();
}
int QueryDef::fieldCount() const
{
    if (!isOpen()) notOpen(kQd);
    return int(d->fields.size());
}
FieldInfo QueryDef::fieldInfo(int index) const
{
    if (!isOpen()) notOpen(kQd);
    if (index < 0 || index >= int(d->fields.size())) notFound(kQd, QString::number(index));
    return d->fields[std::size_t(index)];
}
int QueryDef::parameterCount() const
{
    if (!isOpen()) notOpen(kQd);
    return int(d->params.size());
}
ParameterInfo QueryDef::parameterInfo(int index) const
{
    if (!isOpen()) notOpen(kQd);
    if (index < 0 || index >= int(d->params.size())) notFound(kQd, QString::number(index));
    return d->params[std::size_t(index)];
}
void QueryDef::setParamValue(const QString& name, const Variant& value)
{
    if (!isOpen()) notOpen(kQd);
    // "[Forms]![Orders]![OrderID]" and "Forms!Orders!OrderID" name the same parameter.
    auto bare = [](QString s) {
        s.remove(u'[');
        s.remove(u']');
        return s.trimmed();
    };
    QString n = bare(name);
    for (const auto& p : d->params) {
        if (bare(p.name).compare(n, Qt::CaseInsensitive) == 0) {
            // Stored under the parameter's own spelling in lower case, because run looks it up
            // that way. A value given for Forms!Orders!OrderID is kept under
            // [forms]![orders]![orderid] if the statement writes the name with brackets.
            d->values[p.name.toLower()] = value;
            return;
        }
    }
    notFound(kQd, name);
}
Variant QueryDef::paramValue(const QString& name) const
{
    if (!isOpen()) notOpen(kQd);
    auto bare = [](QString s) {
        s.remove(u'[');
        s.remove(u']');
        return s.trimmed();
    };
    // A parameter that exists but has no value yet gives an empty Variant; only an unknown name
    // raises the error below.
    for (const auto& p : d->params)
        if (bare(p.name).compare(bare(name), Qt::CaseInsensitive) == 0) {
            auto it = d->values.find(p.name.toLower());
            return it == d->values.end() ? Variant() : it->second;
        }
    notFound(kQd, name);
}

// ---------------------------------------------------------------- Recordset

class RecordsetImpl {
public:
    bool open = false;
    long generation = 0;
    int type = Recordset::Snapshot;
    QString name;
    QString sql;
    QString sort;
    // Not owned: requery uses this pointer, so the QueryDef must live as long as the recordset may
    // be requeried. Null when the recordset was opened by name or SQL.
    QueryDef* query = nullptr;
    int table = -1;
    // An open recordset has either set or tableRows, and rows() picks the one in use.
    std::shared_ptr<const RowSet> set; // non-table recordsets
    std::shared_ptr<const std::vector<Row>> tableRows; // table recordsets
    std::shared_ptr<TableSchema> schema;
    std::vector<int> order; // positions -> row numbers
    std::vector<int> where; // row numbers -> positions
    // o must hold each row number from 0 to n - 1 once, since where has the same length and is
    // indexed by row. For the order 2, 0, 1 it becomes 1, 2, 0: row 0 stands at position 1.
    void setOrder(std::vector<int> o)
    {
        order = std::move(o);
        where.assign(order.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i) where[std::size_t(order[i])] = int(i);
    }
    long pos = -1; // index into order; -1 BOF, size EOF
    int index = -1; // current index of a table recordset
    std::vector<FieldInfo> fields;

    const std::vector<Row>& rows() const { return set ? set->rows : *tableRows; }
    long count() const { return long(order.size()); }
    // Needs 0 <= pos < count(); the caller rules out BOF and EOF first.
    const Row& current() const { return rows()[std::size_t(order[std::size_t(pos)])]; }
};

Recordset::Recordset(Database* db) : m_db(db), d(std::make_unique<RecordsetImpl>()) { }
Recordset::~Recordset() = default;

namespace {
bool looksLikeSql(const QString& s)
{
    // A keyword counts only as a whole word: SELECT * is a statement, Selected is a name. An
    // opening parenthesis marks a statement as well.
    QString t = s.trimmed();
    for (const char* kw :
         {"SELECT", "TRANSFORM", "PARAMETERS", "UPDATE", "DELETE", "INSERT", "DROP", "CREATE", "ALTER"})
        if (t.startsWith(QLatin1String(kw), Qt::CaseInsensitive)
            && (t.size() == qsizetype(qstrlen(kw)) || !t[qsizetype(qstrlen(kw))].isLetterOrNumber()))
            return true;
    return t.startsWith(u'(');
}

void applySort(RecordsetImpl& r)
{
    // Without a sort text the rows keep their own order. Otherwise only the row numbers are
    // rearranged; the rows themselves stay where they are, which keeps row numbers usable as
    // bookmarks.
    std::vector<int> ord(r.rows().size());
    for (std::size_t i = 0; i < ord.size(); ++i) ord[i] = int(i);
    if (!r.sort.trimmed().isEmpty()) {
        std::vector<jet::OrderItem> items = jet::parseOrderList(r.sort);
        std::vector<std::pair<int, bool>> keys;
        for (const auto& it : items) {
            if (it.expr->kind != jet::ExprKind::Name)
                throw DaoError(3000, kRs, QStringLiteral("Porządek sortowania może wymieniać tylko pola."));
            QString n = it.expr->parts.back();
            int k = -1;
            for (std::size_t i = 0; i < r.fields.size(); ++i)
                if (r.fields[i].name.compare(n, Qt::CaseInsensitive) == 0
                    || r.fields[i].name.compare(it.expr->fullName(), Qt::CaseInsensitive) == 0)
                    k = int(i);
            if (k < 0)
                throw DaoError(
                    3070, kRs,
                    QStringLiteral("Nie rozpoznano pola „%1” w porządku sortowania.").arg(it.expr->fullName()));
            keys.emplace_back(k, it.descending);
        }
        const auto& rows = r.rows();
        // The keys are tried in turn until one differs: with City DESC, Name two rows of the same
        // city are ordered by name. Rows equal in all keys keep their row order because the sort
        // is stable.
        std::stable_sort(ord.begin(), ord.end(), [&](int a, int b) {
            for (const auto& [k, desc] : keys) {
                int c = Variant::compare(rows[std::size_t(a)][std::size_t(k)], rows[std::size_t(b)][std::size_t(k)]);
                if (c) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    r.setOrder(std::move(ord));
}
} // namespace

void Recordset::open(int openType, const QString& source, int /*options*/)
{
    if (!m_db || !m_db->isOpen()) notOpen(kRs);
    if (d->open) throw DaoError(3219, kRs, QStringLiteral("Zestaw rekordów jest już otwarty."));
    if (openType != Table && openType != Dynaset && openType != Snapshot && openType != ForwardOnly)
        throw DaoError(3001, kRs, QStringLiteral("Nieprawidłowy rodzaj zestawu rekordów: %1.").arg(openType));
    DatabaseImpl* db = m_db->impl();
    // The sort is set before opening and has to outlast the reset of the state. Until the open
    // flag is set at the end, a failure leaves the recordset closed.
    QString sort = d->sort;
    *d = RecordsetImpl();
    d->sort = sort;
    d->type = openType;
    if (openType == Table) {
        if (looksLikeSql(source))
            throw DaoError(
                3219, kRs,
                QStringLiteral("Zestaw rekordów typu tabela otwiera się na nazwie tabeli, nie na instrukcji SQL."));
        int t = db->tableIndex(source);
        if (t < 0) throw DaoError(3078, kRs, QStringLiteral("Nie można odnaleźć tabeli „%1”.").arg(source));
        d->table = t;
        d->schema = db->schema(t);
        d->tableRows = db->rows(t);
        d->name = db->tableNames[std::size_t(t)];
        d->sql = d->name;
        for (std::size_t i = 0; i < d->schema->columns.size(); ++i) {
            const auto& c = d->schema->columns[i];
            d->fields.push_back({c.name, c.daoType, c.size, false, int(i)});
        }
        d->sort.clear(); // a table is ordered by its index, not by a sort text
        // With the sort empty this only sets up positions equal to row numbers, until
        // setCurrentIndex changes them.
        applySort(*d);
    } else {
        QString sql;
        if (looksLikeSql(source)) {
            sql = source;
        } else {
            int q = db->queryIndex(source);
            // If a table and a query share a name, the table is taken.
            if (q >= 0 && db->tableIndex(source) < 0) {
                QueryDef qd(m_db);
                qd.open(source);
                open(&qd, openType, ReadOnly);
                // qd ends with this block, so the pointer must not stay. A later requery runs the
                // query's SQL text, which the inner open has saved in sql.
                d->query = nullptr;
                return;
            }
            if (db->tableIndex(source) < 0)
                throw DaoError(3078, kRs, QStringLiteral("Nie można odnaleźć tabeli ani kwerendy „%1”.").arg(source));
            sql = QStringLiteral("SELECT * FROM ")
                + detail::jetName(db->tableNames[std::size_t(db->tableIndex(source))]);
            d->name = db->tableNames[std::size_t(db->tableIndex(source))];
        }
        jet::Statement st = jet::parse(sql);
        d->set = db->run(st, {}, QString());
        d->fields = d->set->fields;
        d->sql = sql;
        if (d->name.isEmpty()) d->name = sql;
        applySort(*d);
    }
    d->open = true;
    d->generation = db->generation;
    d->pos = d->count() > 0 ? 0 : -1;
    if (d->count() == 0) d->pos = 0; // BOF and EOF together
}

void Recordset::open(QueryDef* query, int openType, int /*options*/)
{
    if (!m_db || !m_db->isOpen()) notOpen(kRs);
    if (!query || !query->isOpen()) notOpen(kQd);
    if (d->open) throw DaoError(3219, kRs, QStringLiteral("Zestaw rekordów jest już otwarty."));
    if (openType == Table)
        throw DaoError(3219, kRs, QStringLiteral("Kwerendy nie można otworzyć jako zestawu rekordów typu tabela."));
    if (openType != Dynaset && openType != Snapshot && openType != ForwardOnly)
        throw DaoError(3001, kRs, QStringLiteral("Nieprawidłowy rodzaj zestawu rekordów: %1.").arg(openType));
    DatabaseImpl* db = m_db->impl();
    const auto& sq = db->queries[std::size_t(query->impl()->query)];
    if (sq.action()) throw DatabaseImpl::actionRefused(sq);
    QString sort = d->sort;
    *d = RecordsetImpl();
    d->sort = sort;
    d->type = openType;
    jet::Statement st;
    try {
        st = jet::parse(sq.sql);
    } catch (const DaoError& e) {
        throw DaoError(e.code(), e.source(), QStringLiteral("Kwerenda „%1”: %2").arg(sq.name, e.description()));
    }
    // A stored query keeps its declared parameters beside the SQL text, so the parsed statement
    // gets them here and the translator can see their types.
    for (const auto& p : sq.params) st.params.push_back({p.name, p.type});
    d->set = db->run(st, query->impl()->values, sq.name);
    d->fields = d->set->fields;
    d->name = sq.name;
    d->sql = sq.sql;
    d->query = query;
    applySort(*d);
    d->open = true;
    d->generation = db->generation;
    d->pos = 0;
}

void Recordset::close()
{
    QString keepSort = d->sort;
    *d = RecordsetImpl();
    d->sort = keepSort;
}
bool Recordset::isOpen() const
{
    return d->open && m_db && m_db->isOpen() && d->generation == m_db->impl()->generation;
}
bool Recordset::canScroll() const
{
    if (!isOpen()) notOpen(kRs);
    return d->type != ForwardOnly;
}
bool Recordset::canRestart() const
{
    if (!isOpen()) notOpen(kRs);
    return d->type != Table;
}
int Recordset::type() const
{
    if (!isOpen()) notOpen(kRs);
    return d->type;
}
QString Recordset::name() const
{
    if (!isOpen()) notOpen(kRs);
    return d->name;
}
QString Recordset::sql() const
{
    if (!isOpen()) notOpen(kRs);
    return d->sql;
}
QueryDef* Recordset::queryDef() const { return d->open ? d->query : nullptr; }
QString Recordset::sort() const { return d->sort; }
// Takes effect at the next open or requery; rows already open are not sorted again. close keeps
// the text.
void Recordset::setSort(const QString& s) { d->sort = s; }

void Recordset::requery()
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == Table)
        throw DaoError(3251, kRs, QStringLiteral("Zestawu rekordów typu tabela nie można ponownie zapytać."));
    QueryDef* q = d->query;
    QString src = d->sql;
    int type = d->type;
    RecordsetImpl saved = *d; // a failed requery leaves the recordset as it was
    // open refuses a recordset that is already open, so the flag is cleared first. q, src and type
    // were copied out above because open resets the state they come from.
    d->open = false;
    try {
        if (q)
            open(q, type, ReadOnly);
        else
            open(type, src, ReadOnly);
    } catch (...) {
        *d = saved;
        throw;
    }
}

void Recordset::moveFirst()
{
    if (!isOpen()) notOpen(kRs);
    // A forward-only set may still be asked for its first record while it stands there.
    if (d->type == ForwardOnly && d->pos > 0)
        throw DaoError(3219, kRs, QStringLiteral("W zestawie rekordów tylko do przodu nie można się cofać."));
    if (d->count() == 0) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    d->pos = 0;
}
void Recordset::moveLast()
{
    if (!isOpen()) notOpen(kRs);
    if (d->count() == 0) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    d->pos = d->count() - 1;
}
void Recordset::moveNext()
{
    if (!isOpen()) notOpen(kRs);
    if (isEOF()) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    // From the last record this steps to count(), which is EOF and no error; the next call raises
    // it. With 3 records the positions run 0, 1, 2, 3.
    ++d->pos;
}
void Recordset::movePrevious()
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == ForwardOnly)
        throw DaoError(3219, kRs, QStringLiteral("W zestawie rekordów tylko do przodu nie można się cofać."));
    if (isBOF()) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    // From the first record this gives -1, which is BOF; from EOF it goes back to the last record.
    --d->pos;
}
void Recordset::move(long rows)
{
    if (!isOpen()) notOpen(kRs);
    if (rows < 0 && d->type == ForwardOnly)
        throw DaoError(3219, kRs, QStringLiteral("W zestawie rekordów tylko do przodu nie można się cofać."));
    if (rows != 0 && ((rows > 0 && isEOF()) || (rows < 0 && isBOF())))
        throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    if (rows == 0 && (isEOF() || isBOF())) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    // Added in a wider type, because long has 32 bits on Windows and a large step could overflow
    // it. The result is held between -1 and count(): with 5 records at position 3, a step of 10
    // ends at 5, EOF, and one of -9 at -1, BOF.
    long long p = (long long)d->pos + rows;
    if (p < 0) p = -1;
    if (p > d->count()) p = d->count();
    d->pos = long(p);
}
bool Recordset::isBOF() const
{
    if (!isOpen()) notOpen(kRs);
    return d->pos < 0 || d->count() == 0;
}
bool Recordset::isEOF() const
{
    if (!isOpen()) notOpen(kRs);
    return d->pos >= d->count();
}
long Recordset::recordCount() const
{
    if (!isOpen()) notOpen(kRs);
    return d->count();
}
long Recordset::absolutePosition() const
{
    if (!isOpen()) notOpen(kRs);
    return isBOF() || isEOF() ? -1 : d->pos;
}
void Recordset::setAbsolutePosition(long p)
{
    if (!isOpen()) notOpen(kRs);
    if (p < 0 || p >= d->count())
        throw DaoError(3001, kRs, QStringLiteral("Nieprawidłowa pozycja rekordu: %1.").arg(p));
    d->pos = p;
}

Variant Recordset::bookmark() const
{
    if (!isOpen()) notOpen(kRs);
    if (isBOF() || isEOF()) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    // A bookmark is the row number, not the position, so it still finds its record after
    // setCurrentIndex has changed the order. It is written lowest byte first: row 258 gives the
    // bytes 2, 1, 0, 0.
    int32_t row = d->order[std::size_t(d->pos)];
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char(uint32_t(row) >> (8 * i));
    return Variant::fromBinary(b);
}
void Recordset::setBookmark(const Variant& bm)
{
    if (!isOpen()) notOpen(kRs);
    // A value of another type becomes an empty array and fails the length check. Beyond length and
    // range nothing is compared, so a bookmark has meaning only in the rows it was taken from.
    QByteArray b = bm.type() == Variant::Binary ? bm.toBinary() : QByteArray();
    if (b.size() != 4) throw DaoError(3159, kRs, QStringLiteral("Nieprawidłowa zakładka."));
    uint32_t row = 0;
    // The cast to uint8_t keeps a byte of 128 or more from being extended with its sign into the
    // higher bytes.
    for (int i = 0; i < 4; ++i) row |= uint32_t(uint8_t(b[i])) << (8 * i);
    if (row >= d->where.size()) throw DaoError(3159, kRs, QStringLiteral("Nieprawidłowa zakładka."));
    d->pos = d->where[row];
}

void Recordset::setCurrentIndex(const QString& indexName)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type != Table)
        throw DaoError(3251, kRs, QStringLiteral("Indeks można wybrać tylko w zestawie rekordów typu tabela."));
    // Nothing changes until the name is found, so an unknown index leaves the old one and the
    // position in place.
    int k = -1;
    for (std::size_t i = 0; i < d->schema->indexes.size(); ++i)
        if (d->schema->indexes[i].info.name.compare(indexName, Qt::CaseInsensitive) == 0) k = int(i);
    if (k < 0) throw DaoError(3015, kRs, QStringLiteral("„%1” nie jest indeksem tabeli „%2”.").arg(indexName, d->name));
    d->index = k;
    const auto& ix = d->schema->indexes[std::size_t(k)];
    detail::IndexKey key;
    key.columns = ix.columns;
    for (const auto& f : ix.info.fields) key.descending.push_back(f.descending);
    // Sorts the row numbers of the table by the index columns, each with its own direction; the
    // recordset then stands on the first record of the new order.
    std::vector<int> ord = detail::indexOrder(*d->tableRows, key);
    d->setOrder(std::move(ord));
    d->pos = 0;
}

QString Recordset::currentIndex() const
{
    if (!isOpen()) notOpen(kRs);
    return d->index >= 0 ? d->schema->indexes[std::size_t(d->index)].info.name : QString();
}

bool Recordset::seek(const QString& comparison, const std::vector<Variant>& keys)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type != Table || d->index < 0)
        throw DaoError(3251, kRs,
                       QStringLiteral("Wyszukiwanie w indeksie wymaga zestawu typu tabela z wybranym indeksem."));
    const auto& ix = d->schema->indexes[std::size_t(d->index)];
    // Fewer keys than columns are allowed: an index on three columns takes one, two or three.
    if (keys.empty() || keys.size() > ix.columns.size())
        throw DaoError(
            3019, kRs,
            QStringLiteral("Liczba kluczy (%1) nie pasuje do indeksu „%2”.").arg(keys.size()).arg(ix.info.name));
    QString op = comparison.trimmed();
    if (op != u"=" && op != u">=" && op != u">" && op != u"<=" && op != u"<")
        throw DaoError(3001, kRs, QStringLiteral("Nieprawidłowe porównanie „%1”.").arg(comparison));
    // The key is built just as in setCurrentIndex, because the search works on the order made
    // there. If nothing is found, the position stays as it was.
    detail::IndexKey key;
    key.columns = ix.columns;
    for (const auto& f : ix.info.fields) key.descending.push_back(f.descending);
    long p = detail::seekPosition(*d->tableRows, d->order, key, op, keys);
    bool found = p >= 0;
    if (found) d->pos = p;
    return found;
}

namespace {
bool findImpl(DatabaseImpl* db, RecordsetImpl& r, const QString& criteria, long from, int step)
{
    std::vector<QString> names;
    for (const auto& f : r.fields) names.push_back(f.name);
    // The criterion is turned into a statement whose parameters stand for the fields in order, so
    // one prepared statement serves each row.
    jet::Translation t = jet::translateCriterion(criteria, names);
    db->ensureSqlite();
    Stmt f;
    if (sqlite3_prepare_v2(db->mem, t.sql.toUtf8().constData(), -1, &f.s, nullptr) != SQLITE_OK)
        throw DaoError(3077, kRs,
                       QStringLiteral("Błąd w kryterium wyszukiwania „%1”: %2")
                           .arg(criteria, QString::fromUtf8(sqlite3_errmsg(db->mem))));
    const auto& rows = r.rows();
    // A start outside the rows ends the loop at once: on the last record findNext starts at
    // count() and answers false.
    for (long p = from; p >= 0 && p < r.count(); p += step) {
        const Row& row = rows[std::size_t(r.order[std::size_t(p)])];
        // SQLite accepts new bindings only after a reset, so it comes before them.
        sqlite3_reset(f.s);
        for (std::size_t i = 0; i < row.size(); ++i) bindVariant(f.s, int(i + 1), row[i]);
        int rc = sqlite3_step(f.s);
        if (rc != SQLITE_ROW)
            throw DaoError(3077, kRs,
                           QStringLiteral("Błąd w kryterium wyszukiwania „%1”: %2")
                               .arg(criteria, QString::fromUtf8(sqlite3_errmsg(db->mem))));
        // Null does not match; a number other than 0 does. The position moves only on a match, so
        // a failed search stays on its record.
        if (sqlite3_column_type(f.s, 0) != SQLITE_NULL && sqlite3_column_double(f.s, 0) != 0) {
            r.pos = p;
            return true;
        }
    }
    return false;
}
} // namespace

bool Recordset::findFirst(const QString& c)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == Table || d->type == ForwardOnly)
        throw DaoError(3251, kRs, QStringLiteral("Tej operacji nie można wykonać w tym rodzaju zestawu rekordów."));
    return findImpl(m_db->impl(), *d, c, 0, 1);
}
bool Recordset::findNext(const QString& c)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == Table || d->type == ForwardOnly)
        throw DaoError(3251, kRs, QStringLiteral("Tej operacji nie można wykonać w tym rodzaju zestawu rekordów."));
    return findImpl(m_db->impl(), *d, c, std::max<long>(d->pos + 1, 0), 1);
}
bool Recordset::findLast(const QString& c)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == Table || d->type == ForwardOnly)
        throw DaoError(3251, kRs, QStringLiteral("Tej operacji nie można wykonać w tym rodzaju zestawu rekordów."));
    return findImpl(m_db->impl(), *d, c, d->count() - 1, -1);
}
bool Recordset::findPrevious(const QString& c)
{
    if (!isOpen()) notOpen(kRs);
    if (d->type == Table || d->type == ForwardOnly)
        throw DaoError(3251, kRs, QStringLiteral("Tej operacji nie można wykonać w tym rodzaju zestawu rekordów."));
    // Starts before the current record; from EOF with 5 records that is 4, the last one. At the
    // first record the start is -1 and the answer false.
    return findImpl(m_db->impl(), *d, c, std::min<long>(d->pos - 1, d->count() - 1), -1);
}

int Recordset::fieldCount() const
{
    if (!isOpen()) notOpen(kRs);
    return int(d->fields.size());
}
FieldInfo Recordset::fieldInfo(int index) const
{
    if (!isOpen()) notOpen(kRs);
    if (index < 0 || index >= int(d->fields.size())) notFound(kRs, QString::number(index));
    return d->fields[std::size_t(index)];
}
Variant Recordset::fieldValue(int index) const
{
    if (!isOpen()) notOpen(kRs);
    if (index < 0 || index >= int(d->fields.size())) notFound(kRs, QString::number(index));
    if (isBOF() || isEOF()) throw DaoError(3021, kRs, QStringLiteral("Brak bieżącego rekordu."));
    return d->current()[std::size_t(index)];
}
Variant Recordset::fieldValue(const QString& name) const
{
    if (!isOpen()) notOpen(kRs);
    QString n = name;
    if (n.startsWith(u'[') && n.endsWith(u']') && n.size() >= 2) n = n.mid(1, n.size() - 2);
    // Hands over to the version by number, which also checks for a current record. If names
    // repeat, the first field is taken.
    for (std::size_t i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(n, Qt::CaseInsensitive) == 0) return fieldValue(int(i));
    notFound(kRs, name);
}

} // namespace dao
