// The DAO stand-in against the Access fixtures, compared with what the mdbtools
// command-line readers print and with figures computed here from the exported rows.
#include "platform/dao/dao.h"
#include "platform/dao/jetsql.h"
#include "platform/dao/mdbfile.h"
#include "platform/dao/storedquery.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <set>

using namespace dao;

namespace {

QString fixtures()
{
    for (const char* p : {DAO_FIXTURES, DAO_FIXTURES_ALT, "/work/shared/fixtures/mdb"})
        if (QFile::exists(QString::fromUtf8(p) + QStringLiteral("/nwind.mdb")))
            return QString::fromUtf8(p);
    return QString();
}

class Fixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString copy(const QString& name)
    {
        QString to = dir.filePath(name);
        QFile::copy(fixtures() + u'/' + name, to);
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    void SetUp() override { ASSERT_FALSE(fixtures().isEmpty()) << "fixtures not found"; }
};

QByteArray run(const QString& prog, const QStringList& args)
{
    QProcess p;
    p.start(prog, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// CSV as mdb-export writes it: fields separated by commas, text in double quotes
// (doubled inside), line breaks allowed inside quotes; quoted empty text is kept
// apart from an empty (Null) field.
struct Cell { QString text; bool quoted = false; };
std::vector<std::vector<Cell>> parseCsv(const QString& s)
{
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> row;
    Cell cell;
    bool inQ = false;
    for (int i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (inQ) {
            if (c == u'"') {
                if (i + 1 < s.size() && s[i + 1] == u'"') { cell.text += u'"'; ++i; }
                else inQ = false;
            } else {
                cell.text += c;
            }
        } else if (c == u'"') {
            inQ = true;
            cell.quoted = true;
        } else if (c == u',') {
            row.push_back(cell);
            cell = Cell();
        } else if (c == u'\n') {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell = Cell();
        } else if (c != u'\r') {
            cell.text += c;
        }
    }
    if (!row.empty() || !cell.text.isEmpty()) { row.push_back(cell); rows.push_back(row); }
    return rows;
}

std::vector<std::vector<Cell>> exportTable(const QString& file, const QString& table)
{
    QByteArray out = run(QStringLiteral("mdb-export"), {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                                                       QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    return parseCsv(QString::fromUtf8(out));
}

double olefromQDate(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

QString currencyText(int64_t v)
{
    int64_t a = v < 0 ? -v : v;
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.' + QString::number(a % 10000).rightJustified(4, u'0');
}

std::vector<std::vector<Variant>> readAll(Recordset& rs)
{
    std::vector<std::vector<Variant>> out;
    for (; !rs.isEOF(); rs.moveNext()) {
        std::vector<Variant> r;
        for (int i = 0; i < rs.fieldCount(); ++i)
            r.push_back(rs.fieldValue(i));
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST_F(Fixture, EveryTableListsTheColumnsMdbSchemaShows)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QString schema = QString::fromUtf8(run(QStringLiteral("mdb-schema"), {QStringLiteral("--no-indexes"), QStringLiteral("--no-relations"), f}));
    // CREATE TABLE [name] ( [col] Type, ... );
    QRegularExpression tableRe(QStringLiteral("CREATE TABLE \\[([^\\]]+)\\]\\s*\\((.*?)\\);"), QRegularExpression::DotMatchesEverythingOption);
    QRegularExpression colRe(QStringLiteral("\\[([^\\]]+)\\]\\s+([A-Za-z /]+?)(?: \\((\\d+)\\))?(?: NOT NULL)?\\s*,?\\s*$"), QRegularExpression::MultilineOption);
    const std::map<QString, int> types = {{"Long Integer", dbLong}, {"Integer", dbInteger}, {"Byte", dbByte}, {"Currency", dbCurrency},
        {"Single", dbSingle}, {"Double", dbDouble}, {"DateTime", dbDate}, {"Text", dbText}, {"Memo/Hyperlink", dbMemo},
        {"OLE", dbLongBinary}, {"Boolean", dbBoolean}, {"Replication ID", dbGUID}};
    int tables = 0;
    for (auto m = tableRe.globalMatch(schema); m.hasNext();) {
        auto t = m.next();
        TableDef td(&db);
        td.open(t.captured(1));
        std::vector<std::tuple<QString, QString, int>> cols;
        for (auto c = colRe.globalMatch(t.captured(2)); c.hasNext();) {
            auto cm = c.next();
            cols.emplace_back(cm.captured(1), cm.captured(2).trimmed(), cm.captured(3).toInt());
        }
        ASSERT_EQ(td.fieldCount(), int(cols.size())) << t.captured(1).toStdString();
        for (int i = 0; i < td.fieldCount(); ++i) {
            FieldInfo fi = td.fieldInfo(i);
            EXPECT_EQ(fi.name, std::get<0>(cols[std::size_t(i)]));
            ASSERT_TRUE(types.count(std::get<1>(cols[std::size_t(i)]))) << std::get<1>(cols[std::size_t(i)]).toStdString();
            EXPECT_EQ(fi.type, types.at(std::get<1>(cols[std::size_t(i)]))) << fi.name.toStdString();
            if (fi.type == dbText)
                EXPECT_EQ(fi.size, std::get<2>(cols[std::size_t(i)])) << fi.name.toStdString();
        }
        ++tables;
    }
    QStringList user = QString::fromUtf8(run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), f})).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(tables, user.size());
    // The catalog holds the system tables too; their attributes carry the system bits.
    QStringList all = QString::fromUtf8(run(QStringLiteral("mdb-tables"), {QStringLiteral("-S"), QStringLiteral("-1"), f})).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(db.tableDefCount(), all.size());
    int system = 0;
    for (int i = 0; i < db.tableDefCount(); ++i) {
        TableDefInfo ti = db.tableDefInfo(i);
        EXPECT_TRUE(all.contains(ti.name)) << ti.name.toStdString();
        if (ti.attributes & dbSystemObject)
            ++system;
        EXPECT_EQ(bool(ti.attributes & dbSystemObject), ti.name.startsWith(u"MSys")) << ti.name.toStdString();
    }
    EXPECT_EQ(system, all.size() - user.size());
}

TEST_F(Fixture, IndexesAndRelationsMatchMdbSchema)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QString schema = QString::fromUtf8(run(QStringLiteral("mdb-schema"), {QStringLiteral("--indexes"), QStringLiteral("--relations"), f, QStringLiteral("postgres")}));
    // mdb-schema names the tables and fields in lower case for this back end.
    std::multiset<QString> expected, got;
    QRegularExpression idx(QStringLiteral("CREATE (UNIQUE )?INDEX \"[^\"]*\" ON \"([^\"]+)\" \\(([^)]*)\\);"));
    QRegularExpression pk(QStringLiteral("ALTER TABLE \"([^\"]+)\" ADD CONSTRAINT \"[^\"]*\" PRIMARY KEY \\(([^)]*)\\);"));
    auto fieldsOf = [](QString list) { list.remove(u'"'); return list.replace(QStringLiteral(", "), QStringLiteral(",")).toLower(); };
    for (auto m = idx.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        expected.insert(x.captured(2 + 0 * 0).isEmpty() ? QString() : x.captured(2).toLower() + u'|' + fieldsOf(x.captured(3)) + (x.captured(1).isEmpty() ? QStringLiteral("|") : QStringLiteral("|unique")));
    }
    for (auto m = pk.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        expected.insert(x.captured(1).toLower() + u'|' + fieldsOf(x.captured(2)) + QStringLiteral("|primary"));
    }
    for (int i = 0; i < db.tableDefCount(); ++i) {
        TableDefInfo ti = db.tableDefInfo(i);
        if (ti.attributes & dbSystemObject)
            continue;
        TableDef td(&db);
        td.open(ti.name);
        for (int k = 0; k < td.indexCount(); ++k) {
            IndexInfo ii = td.indexInfo(k);
            QStringList fl;
            for (const auto& fld : ii.fields)
                fl << fld.name.toLower();
            got.insert(ti.name.toLower() + u'|' + fl.join(u',') + (ii.primary ? QStringLiteral("|primary") : ii.unique ? QStringLiteral("|unique") : QStringLiteral("|")));
        }
    }
    EXPECT_EQ(expected, got);
    ASSERT_GT(expected.size(), 20u);

    // Relations: FOREIGN KEY ("field") REFERENCES "Table"("field")
    QRegularExpression fk(QStringLiteral("ALTER TABLE \"([^\"]+)\" ADD CONSTRAINT \"[^\"]*\" FOREIGN KEY \\(\"([^\"]+)\"\\) REFERENCES \"([^\"]+)\"\\(\"([^\"]+)\"\\)([^;]*);"));
    std::set<QString> rexp, rgot;
    for (auto m = fk.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        rexp.insert(x.captured(3) + u'.' + x.captured(4).toLower() + QStringLiteral(" <- ") + x.captured(1) + u'.' + x.captured(2).toLower()
                    + (x.captured(5).contains(QStringLiteral("ON UPDATE CASCADE")) ? QStringLiteral(" U") : QString())
                    + (x.captured(5).contains(QStringLiteral("ON DELETE CASCADE")) ? QStringLiteral(" D") : QString()));
    }
    for (int i = 0; i < db.relationCount(); ++i) {
        RelationInfo r = db.relationInfo(i);
        ASSERT_EQ(r.fields.size(), 1u);
        rgot.insert(r.table + u'.' + r.fields[0].name.toLower() + QStringLiteral(" <- ") + r.foreignTable + u'.' + r.fields[0].foreignName.toLower()
                    + ((r.attributes & 256) ? QStringLiteral(" U") : QString()) + ((r.attributes & 4096) ? QStringLiteral(" D") : QString()));
    }
    EXPECT_EQ(rexp, rgot);
    EXPECT_EQ(db.relationCount(), 7);
}

TEST_F(Fixture, EveryRowOfEveryTableReadsAsMdbExportGivesIt)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    long cells = 0;
    for (int t = 0; t < db.tableDefCount(); ++t) {
        QString name = db.tableDefInfo(t).name;
        auto csv = exportTable(f, name);
        Recordset rs(&db);
        rs.open(Recordset::Table, name);
        ASSERT_FALSE(csv.empty()) << name.toStdString();
        ASSERT_EQ(long(csv.size()) - 1, rs.recordCount()) << name.toStdString();
        for (std::size_t r = 1; r < csv.size(); ++r, rs.moveNext()) {
            ASSERT_FALSE(rs.isEOF());
            ASSERT_EQ(int(csv[r].size()), rs.fieldCount()) << name.toStdString() << " row " << r;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const Cell& e = csv[r][std::size_t(c)];
                Variant v = rs.fieldValue(c);
                int type = rs.fieldInfo(c).type;
                std::string where = name.toStdString() + " row " + std::to_string(r) + " " + rs.fieldInfo(c).name.toStdString();
                if (v.isNull()) {
                    EXPECT_TRUE(e.text.isEmpty()) << where << " expected " << e.text.toStdString();
                    continue;
                }
                switch (type) {
                case dbBoolean: EXPECT_EQ(e.text, v.toBool() ? u"1" : u"0") << where; break;
                case dbByte: case dbInteger: case dbLong: EXPECT_EQ(e.text.toLongLong(), v.toInt64()) << where; break;
                case dbCurrency: EXPECT_EQ(e.text, currencyText(v.toCurrency())) << where; break;
                case dbSingle: EXPECT_FLOAT_EQ(e.text.toFloat(), float(v.toDouble())) << where; break;
                case dbDouble: EXPECT_DOUBLE_EQ(e.text.toDouble(), v.toDouble()) << where; break;
                case dbDate: {
                    int y, mo, d, h, mi, s;
                    ASSERT_TRUE(v.dateParts(&y, &mo, &d, &h, &mi, &s));
                    EXPECT_EQ(e.text, QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s)) << where;
                    break;
                }
                case dbLongBinary:
                    EXPECT_EQ(e.text.toUpper(), QString::fromLatin1(v.toBinary().toHex()).toUpper()) << where;
                    break;
                case dbBinary: {
                    // mdb-export prints a short binary field up to its first zero byte
                    QByteArray b = v.toBinary();
                    int z = b.indexOf('\0');
                    EXPECT_EQ(e.text.toUpper(), QString::fromLatin1(b.left(z < 0 ? b.size() : z).toHex()).toUpper()) << where;
                    break;
                }
                default:
                    EXPECT_EQ(e.text, v.toString()) << where;
                    break;
                }
                ++cells;
            }
        }
        EXPECT_TRUE(rs.isEOF());
    }
    EXPECT_GT(cells, 20000);
}

TEST_F(Fixture, Jet4DatesReadAsStored)
{
    QString f = copy(QStringLiteral("DateTestDatabase.mdb"));
    Database db;
    db.open(f);
    Recordset rs(&db);
    rs.open(Recordset::Table, QStringLiteral("DateTest"));
    ASSERT_EQ(rs.recordCount(), 6);
    // Row 1: 2 December 2021, the day the test file was made.
    EXPECT_EQ(rs.fieldValue(QStringLiteral("DateTimeCol")).toOleDate(), olefromQDate(2021, 12, 2));
    EXPECT_EQ(rs.fieldValue(QStringLiteral("ShortTextCol")).toString(), u"Hello");
    std::map<QString, QString> dates;
    for (; !rs.isEOF(); rs.moveNext()) {
        int y, mo, d, h, mi, s;
        Variant v = rs.fieldValue(QStringLiteral("DateCol"));
        ASSERT_EQ(v.type(), Variant::Date);
        ASSERT_TRUE(v.dateParts(&y, &mo, &d, &h, &mi, &s));
        // The same date counted independently through QDate.
        EXPECT_DOUBLE_EQ(std::floor(v.toOleDate() >= 0 ? v.toOleDate() : std::ceil(v.toOleDate())), olefromQDate(y, mo, d));
        dates[rs.fieldValue(QStringLiteral("LongTextCol")).toString()] = QString::asprintf("%04d-%02d-%02d", y, mo, d);
    }
    EXPECT_TRUE(dates[QStringLiteral("Year 9999")].startsWith(u"9999-")) << dates[QStringLiteral("Year 9999")].toStdString();
    EXPECT_LT(dates[QStringLiteral("Pre-1900 years")], QStringLiteral("1900"));
    EXPECT_LT(dates[QStringLiteral("Pre-1000 years")], QStringLiteral("1000"));
    EXPECT_EQ(dates[QStringLiteral("Hello")], u"2021-12-02");
}

TEST_F(Fixture, EveryStoredQueryListsWithItsParametersAndRuns)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QStringList names = QString::fromUtf8(run(QStringLiteral("mdb-queries"), {QStringLiteral("-1"), f})).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(db.queryDefCount(), names.size());
    for (int i = 0; i < db.queryDefCount(); ++i) {
        QueryDefInfo qi = db.queryDefInfo(i);
        SCOPED_TRACE(qi.name.toStdString() + "\n" + qi.sql.toStdString());
        EXPECT_TRUE(names.contains(qi.name));
        QueryDef qd(&db);
        qd.open(qi.name);
        if (!qi.returnsRecords)
            continue;
        for (int p = 0; p < qd.parameterCount(); ++p) {
            ParameterInfo pi = qd.parameterInfo(p);
            qd.setParamValue(pi.name, pi.type == dbDate ? Variant::fromDate(1995, 1, 1) : Variant::fromLong(10248));
        }
        Recordset rs(&db);
        ASSERT_NO_THROW(rs.open(&qd)) << qi.sql.toStdString();
        EXPECT_EQ(rs.fieldCount(), qd.fieldCount());
        if (qi.name != u"Employee Sales by Country" && qi.name != u"Sales by Year")
            EXPECT_GT(rs.recordCount(), 0);
    }
    QueryDef es(&db);
    es.open(QStringLiteral("Employee Sales by Country"));
    ASSERT_EQ(es.parameterCount(), 2);
    EXPECT_EQ(es.parameterInfo(0).name, u"Beginning Date");
    EXPECT_EQ(es.parameterInfo(0).type, dbDate);
    EXPECT_EQ(es.parameterInfo(1).name, u"Ending Date");
    QueryDef inv(&db);
    inv.open(QStringLiteral("Invoices Filter"));
    ASSERT_EQ(inv.parameterCount(), 1);
    EXPECT_EQ(inv.parameterInfo(0).name, u"Forms!Orders!OrderID");
}
