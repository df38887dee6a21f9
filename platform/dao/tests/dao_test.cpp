// The DAO stand-in against the Access fixtures, compared with what the mdbtools
// command-line readers print and with figures computed here from the exported rows.
#include "platform/dao/dao.h"
#include "platform/dao/indexorder.h"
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
#include <cstring>
#include <map>
#include <set>

using namespace dao;

namespace {

// The shared fixtures' folder, as the build was configured (DAO_FIXTURES).
QString fixtures() { return QString::fromUtf8(DAO_FIXTURES); }

// Gives each test its own temporary folder and copies of the fixture files, so that a test which
// patches a header or checks for changed bytes works on its copy and leaves the shared fixtures as
// they were.
class Fixture : public ::testing::Test {
protected:
    // Removes the folder when the fixture object is destroyed. Google Test makes a new object for
    // each test, and a test's local Database objects are destroyed before it, so the file is let
    // go before the folder is deleted.
    QTemporaryDir dir;
    // Returns the path of the copy. QFile::copy does not overwrite, so a second call with the same
    // name inside one test gives back the first copy, with whatever the test has written to it.
    QString copy(const QString& name)
    {
        QString to = dir.filePath(name);
        QFile::copy(fixtures() + u'/' + name, to);
        // QFile::copy carries the source's permissions over. With read-only fixtures the copy
        // would be read-only too, and the tests that rewrite header bytes could not open it for
        // writing.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    // Separates two cases: without a configured folder the test is skipped, while a configured
    // folder that lacks nwind.mdb is a failure. In both the test body does not run.
    void SetUp() override
    {
        // The streamed text appears beside the skipped test, so whoever runs the build sees which
        // option switches these tests on.
        if (fixtures().isEmpty()) GTEST_SKIP() << "no Access fixtures: configure with -DDAO_FIXTURES=<folder>";
        ASSERT_TRUE(QFile::exists(fixtures() + QStringLiteral("/nwind.mdb")))
            << "no nwind.mdb in " << fixtures().toStdString();
    }
};

// Runs a program to its end and returns its standard output as raw bytes, leaving the decoding to
// the caller. A program that cannot be started gives an empty array, which parseCsv() turns into
// no rows.
QByteArray run(const QString& prog, const QStringList& args)
{
    QProcess p;
    p.start(prog, args);
    // Waits up to 60000 ms, one minute. The output is read only after this, because before the
    // process ends it may still be partial.
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// CSV as mdb-export writes it: fields separated by commas, text in double quotes
// (doubled inside), line breaks allowed inside quotes; quoted empty text is kept
// apart from an empty (Null) field.
struct Cell {
    QString text;
    bool quoted = false;
};
// Walks the text once, with inQ telling whether the current character is inside quotes. For
// example the line a,"b""c" becomes two cells, a and b"c, the second marked as quoted. Commas and
// line breaks end a cell only while inQ is false.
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
                // A quote inside quoted text is ambiguous until the next character is seen: a
                // second quote means one literal quote and is skipped here, anything else means
                // the quoted part has ended.
                if (i + 1 < s.size() && s[i + 1] == u'"') {
                    cell.text += u'"';
                    ++i;
                } else
                    inQ = false;
            } else {
                cell.text += c;
            }
        } else if (c == u'"') {
            // The quote itself is not added to the text, so "" leaves the text empty and only the
            // quoted mark tells it from a field with nothing in it.
            inQ = true;
            cell.quoted = true;
        } else if (c == u',') {
            row.push_back(cell);
            cell = Cell();
        } else if (c == u'\n') {
            // The last cell of a line has no comma after it, so the line break has to store it
            // before the row is closed.
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell = Cell();
        } else if (c != u'\r') {
            // A carriage return outside quotes is dropped, which makes CRLF and LF line ends read
            // alike. Inside quotes it is kept as part of the value.
            cell.text += c;
        }
    }
    // Stores a last line that has no line break after it. When the text ends with a line break,
    // row and cell are both empty here and no extra row is added. A last line "a," still counts,
    // because row already holds the first cell, and it gives two cells.
    if (!row.empty() || !cell.text.isEmpty()) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// Returns the table as text cells, with the column headings as row 0. Callers therefore start at
// row 1 and take size() - 1 as the number of records. Columns are addressed by their position in
// the table.
std::vector<std::vector<Cell>> exportTable(const QString& file, const QString& table)
{
    // Binary values are asked for as hex digits and dates as year-first text of fixed width. That
    // form sorts like the dates themselves, so tests can compare dates as plain strings.
    QByteArray out = run(QStringLiteral("mdb-export"),
                         {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                          QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    return parseCsv(QString::fromUtf8(out));
}

// OLE dates count days from 30 December 1899, so 1 January 1900 gives 2 and 29 December 1899 gives
// -1. Only whole days come out; the time of day is not covered.
double olefromQDate(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// Writes a currency value, an integer count of ten-thousandths, the way mdb-export prints it:
// 123457 becomes 12.3457.
QString currencyText(int64_t v)
{
    // The sign is split off first, because -5 / 10000 is 0 and would lose it. With the absolute
    // value -5 becomes -0.0005, the zeros coming from the padding to four digits.
    int64_t a = v < 0 ? -v : v;
    return (v < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.'
        + QString::number(a % 10000).rightJustified(4, u'0');
}

} // namespace

// Reads mdb-schema's CREATE TABLE text with two patterns, one for a whole table and one for a
// column line, and compares name, type and text size with TableDef field by field in table order.
// The table catalog is then checked against mdb-tables.
TEST_F(Fixture, EveryTableListsTheColumnsMdbSchemaShows)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QString schema = QString::fromUtf8(
        run(QStringLiteral("mdb-schema"), {QStringLiteral("--no-indexes"), QStringLiteral("--no-relations"), f}));
    // CREATE TABLE [name] ( [col] Type, ... );
    QRegularExpression tableRe(QStringLiteral("CREATE TABLE \\[([^\\]]+)\\]\\s*\\((.*?)\\);"),
                               QRegularExpression::DotMatchesEverythingOption);
    // The type is matched lazily, so a following size or NOT NULL stays out of it: "[Name] Text
    // (40) NOT NULL," gives Name, Text and 40. A greedy match would take the words NOT NULL into
    // the type. The multiline option lets $ match at the end of each column line.
    QRegularExpression colRe(
        QStringLiteral("\\[([^\\]]+)\\]\\s+([A-Za-z /]+?)(?: \\((\\d+)\\))?(?: NOT NULL)?\\s*,?\\s*$"),
        QRegularExpression::MultilineOption);
    // Maps mdb-schema's type words to DAO type codes. A word that is not listed here fails the
    // test below, so a new type in a fixture needs a new entry.
    const std::map<QString, int> types
        = {{"Long Integer", dbLong},   {"Integer", dbInteger}, {"Byte", dbByte},       {"Currency", dbCurrency},
           {"Single", dbSingle},       {"Double", dbDouble},   {"DateTime", dbDate},   {"Text", dbText},
           {"Memo/Hyperlink", dbMemo}, {"OLE", dbLongBinary},  {"Boolean", dbBoolean}, {"Replication ID", dbGUID}};
    int tables = 0;
    for (auto m = tableRe.globalMatch(schema); m.hasNext();) {
        auto t = m.next();
        TableDef td(&db);
        td.open(t.captured(1));
        std::vector<std::tuple<QString, QString, int>> cols;
        for (auto c = colRe.globalMatch(t.captured(2)); c.hasNext();) {
            auto cm = c.next();
            // A column shown without a size leaves the third capture empty, and toInt() turns that
            // into 0.
            cols.emplace_back(cm.captured(1), cm.captured(2).trimmed(), cm.captured(3).toInt());
        }
        // Has to be fatal: the loop below indexes cols by the field count, and a shorter cols
        // would be read past its end.
        ASSERT_EQ(td.fieldCount(), int(cols.size())) << t.captured(1).toStdString();
        for (int i = 0; i < td.fieldCount(); ++i) {
            FieldInfo fi = td.fieldInfo(i);
            EXPECT_EQ(fi.name, std::get<0>(cols[std::size_t(i)]));
            // Checked before types.at(), which would otherwise throw on an unlisted word and end
            // the test without naming it.
            ASSERT_TRUE(types.count(std::get<1>(cols[std::size_t(i)])))
                << std::get<1>(cols[std::size_t(i)]).toStdString();
            EXPECT_EQ(fi.type, types.at(std::get<1>(cols[std::size_t(i)]))) << fi.name.toStdString();
            // Sizes are compared for text columns only.
            if (fi.type == dbText) { EXPECT_EQ(fi.size, std::get<2>(cols[std::size_t(i)])) << fi.name.toStdString(); }
        }
        ++tables;
    }
    // Without -S mdb-tables leaves the system tables out. The option -1 puts one name on a line,
    // so names with spaces survive the split.
    QStringList user = QString::fromUtf8(run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), f}))
                           .split(u'\n', Qt::SkipEmptyParts);
    // Also proves that tableRe found a block for each user table; one it failed to match would
    // lower the count.
    EXPECT_EQ(tables, user.size());
    // The catalog holds the system tables too; their attributes carry the system bits.
    QStringList all
        = QString::fromUtf8(run(QStringLiteral("mdb-tables"), {QStringLiteral("-S"), QStringLiteral("-1"), f}))
              .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(db.tableDefCount(), all.size());
    int system = 0;
    for (int i = 0; i < db.tableDefCount(); ++i) {
        TableDefInfo ti = db.tableDefInfo(i);
        EXPECT_TRUE(all.contains(ti.name)) << ti.name.toStdString();
        if (ti.attributes & dbSystemObject) ++system;
        // Checks both directions at once: a table named MSys... must carry a system bit, and a
        // table with another name must carry none.
        EXPECT_EQ(bool(ti.attributes & dbSystemObject), ti.name.startsWith(u"MSys")) << ti.name.toStdString();
    }
    // The names printed with -S less those printed without it are the system tables, counted here
    // from their attributes instead of their names.
    EXPECT_EQ(system, all.size() - user.size());
}

// Turns each index and relation into one line of text, once from mdb-schema's SQL and once from
// the Database, and compares the two collections. Neither side has to give them in the same order.
TEST_F(Fixture, IndexesAndRelationsMatchMdbSchema)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QString schema = QString::fromUtf8(
        run(QStringLiteral("mdb-schema"),
            {QStringLiteral("--indexes"), QStringLiteral("--relations"), f, QStringLiteral("postgres")}));
    // mdb-schema names the tables and fields in lower case for this back end.
    std::multiset<QString> expected, got;
    // Captures the optional UNIQUE, the table and the field list. The index name is skipped, so
    // names are not part of the comparison.
    QRegularExpression idx(QStringLiteral("CREATE (UNIQUE )?INDEX \"[^\"]*\" ON \"([^\"]+)\" \\(([^)]*)\\);"));
    // Primary keys are written as table constraints and not as CREATE INDEX, so they need a
    // pattern of their own.
    QRegularExpression pk(
        QStringLiteral("ALTER TABLE \"([^\"]+)\" ADD CONSTRAINT \"[^\"]*\" PRIMARY KEY \\(([^)]*)\\);"));
    // Brings a field list to the form the DAO side builds with join(): "OrderID", "ProductID" with
    // its quotes becomes orderid,productid.
    auto fieldsOf = [](QString list) {
        list.remove(u'"');
        return list.replace(QStringLiteral(", "), QStringLiteral(",")).toLower();
    };
    for (auto m = idx.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        // The key is table|fields|kind, with an empty kind for a plain index, as in
        // orders|customerid| for one that is neither unique nor primary.
        expected.insert(x.captured(2).toLower() + u'|' + fieldsOf(x.captured(3))
                        + (x.captured(1).isEmpty() ? QStringLiteral("|") : QStringLiteral("|unique")));
    }
    for (auto m = pk.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        expected.insert(x.captured(1).toLower() + u'|' + fieldsOf(x.captured(2)) + QStringLiteral("|primary"));
    }
    for (int i = 0; i < db.tableDefCount(); ++i) {
        TableDefInfo ti = db.tableDefInfo(i);
        // System tables are passed over because the expected side is built from statements for the
        // user tables.
        if (ti.attributes & dbSystemObject) continue;
        TableDef td(&db);
        td.open(ti.name);
        for (int k = 0; k < td.indexCount(); ++k) {
            IndexInfo ii = td.indexInfo(k);
            QStringList fl;
            for (const auto& fld : ii.fields) fl << fld.name.toLower();
            // Primary is tested before unique, since a primary index can be unique as well and
            // must still be labelled as primary.
            got.insert(ti.name.toLower() + u'|' + fl.join(u',')
                       + (ii.primary      ? QStringLiteral("|primary")
                              : ii.unique ? QStringLiteral("|unique")
                                          : QStringLiteral("|")));
        }
    }
    // These are multisets: two indexes over the same fields and of the same kind have to appear
    // twice on both sides, where plain sets would hide a lost one.
    EXPECT_EQ(expected, got);
    // Two empty collections would compare equal, so this shows that the patterns really matched
    // something.
    ASSERT_GT(expected.size(), 20u);

    // Relations: FOREIGN KEY ("field") REFERENCES "Table"("field")
    QRegularExpression fk(QStringLiteral("ALTER TABLE \"([^\"]+)\" ADD CONSTRAINT \"[^\"]*\" FOREIGN KEY "
                                         "\\(\"([^\"]+)\"\\) REFERENCES \"([^\"]+)\"\\(\"([^\"]+)\"\\)([^;]*);"));
    std::set<QString> rexp, rgot;
    for (auto m = fk.globalMatch(schema); m.hasNext();) {
        auto x = m.next();
        // Builds lines such as "Customers.customerid <- Orders.customerid U D". Field names are
        // lowered, while table names are compared just as each side gives them. The fifth capture
        // is the text up to the semicolon, where the cascade clauses stand.
        rexp.insert(x.captured(3) + u'.' + x.captured(4).toLower() + QStringLiteral(" <- ") + x.captured(1) + u'.'
                    + x.captured(2).toLower()
                    + (x.captured(5).contains(QStringLiteral("ON UPDATE CASCADE")) ? QStringLiteral(" U") : QString())
                    + (x.captured(5).contains(QStringLiteral("ON DELETE CASCADE")) ? QStringLiteral(" D") : QString()));
    }
    for (int i = 0; i < db.relationCount(); ++i) {
        RelationInfo r = db.relationInfo(i);
        // The pattern above accepts one field on each side, and the text below uses only
        // fields[0], so a relation over several fields would not be compared properly.
        ASSERT_EQ(r.fields.size(), 1u);
        // Bit 256 of the attributes has to agree with ON UPDATE CASCADE and bit 4096 with ON
        // DELETE CASCADE.
        rgot.insert(r.table + u'.' + r.fields[0].name.toLower() + QStringLiteral(" <- ") + r.foreignTable + u'.'
                    + r.fields[0].foreignName.toLower() + ((r.attributes & 256) ? QStringLiteral(" U") : QString())
                    + ((r.attributes & 4096) ? QStringLiteral(" D") : QString()));
    }
    EXPECT_EQ(rexp, rgot);
    // rexp and rgot are sets and drop duplicates, so the number of relations is checked
    // separately.
    EXPECT_EQ(db.relationCount(), 7);
}

// Reads the tables in the catalog, system tables included, once through a table-type recordset and
// once through mdb-export, and compares them cell by cell. The comparison depends on the field
// type, because the export writes each type in its own way.
TEST_F(Fixture, EveryRowOfEveryTableReadsAsMdbExportGivesIt)
{
    for (const char* file : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        SCOPED_TRACE(file);
        QString f = copy(QString::fromLatin1(file));
        Database db;
        db.open(f);
        // Counts the cells that held a value and were compared. Null cells leave the loop before
        // the count.
        long cells = 0;
        for (int t = 0; t < db.tableDefCount(); ++t) {
            QString name = db.tableDefInfo(t).name;
            auto csv = exportTable(f, name);
            Recordset rs(&db);
            rs.open(Recordset::Table, name);
            ASSERT_FALSE(csv.empty()) << name.toStdString();
            // The header line is not a record, hence the minus one.
            ASSERT_EQ(long(csv.size()) - 1, rs.recordCount()) << name.toStdString();
            // The CSV row and the record move on together, so records have to come in the order
            // mdb-export prints them. Row 0 is the header.
            for (std::size_t r = 1; r < csv.size(); ++r, rs.moveNext()) {
                ASSERT_FALSE(rs.isEOF());
                // Fatal, because the row is indexed by field number in the loop below.
                ASSERT_EQ(int(csv[r].size()), rs.fieldCount()) << name.toStdString() << " row " << r;
                for (int c = 0; c < rs.fieldCount(); ++c) {
                    const Cell& e = csv[r][std::size_t(c)];
                    Variant v = rs.fieldValue(c);
                    int type = rs.fieldInfo(c).type;
                    std::string where
                        = name.toStdString() + " row " + std::to_string(r) + " " + rs.fieldInfo(c).name.toStdString();
                    // The export prints Null as an empty field. A value that is not Null goes on
                    // to the switch, so an empty text is still compared there as text.
                    if (v.isNull()) {
                        EXPECT_TRUE(e.text.isEmpty()) << where << " expected " << e.text.toStdString();
                        continue;
                    }
                    switch (type) {
                        case dbBoolean: EXPECT_EQ(e.text, v.toBool() ? u"1" : u"0") << where; break;
                        case dbByte:
                        case dbInteger:
                        case dbLong: EXPECT_EQ(e.text.toLongLong(), v.toInt64()) << where; break;
                        // Currency is compared as text made from the scaled integer, which keeps
                        // the four decimals exact and avoids a detour through floating point.
                        case dbCurrency: EXPECT_EQ(e.text, currencyText(v.toCurrency())) << where; break;
                        // The printed decimals are parsed back as a float, so a single is compared
                        // at its own precision and not at that of a double.
                        case dbSingle: EXPECT_FLOAT_EQ(e.text.toFloat(), float(v.toDouble())) << where; break;
                        case dbDouble: EXPECT_DOUBLE_EQ(e.text.toDouble(), v.toDouble()) << where; break;
                        case dbDate: {
                            int y, mo, d, h, mi, s;
                            ASSERT_TRUE(v.dateParts(&y, &mo, &d, &h, &mi, &s));
                            // The break leaves only the switch, so such a cell still counts in
                            // cells although its text is not compared.
                            if (e.text.startsWith(u"1900-01-00"))
                                break; // mdb-export cannot print dates before 1900 or after its range

                            EXPECT_EQ(e.text, QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s))
                                << where;
                            break;
                        }
                        case dbLongBinary:
                            // Both sides are raised to upper case because the case of hex digits
                            // carries no meaning.
                            EXPECT_EQ(e.text.toUpper(), QString::fromLatin1(v.toBinary().toHex()).toUpper()) << where;
                            break;
                        case dbBinary: {
                            // mdb-export prints a short binary field up to its first zero byte
                            QByteArray b = v.toBinary();
                            // indexOf() gives -1 when there is no zero byte, and then the whole
                            // value is used. Bytes 41 42 00 43 are compared as 4142.
                            int z = b.indexOf('\0');
                            EXPECT_EQ(e.text.toUpper(),
                                      QString::fromLatin1(b.left(z < 0 ? b.size() : z).toHex()).toUpper())
                                << where;
                            break;
                        }
                        default: EXPECT_EQ(e.text, v.toString()) << where; break;
                    }
                    ++cells;
                }
            }
            // After as many moves as there are data rows the recordset has to be at its end, so it
            // cannot hold more records than it counted.
            EXPECT_TRUE(rs.isEOF());
        }
        // Keeps the test from passing on next to no data: more than 20000 compared values are
        // expected from nwind.mdb and more than 30 from the date file.
        EXPECT_GT(cells, std::strcmp(file, "nwind.mdb") == 0 ? 20000 : 30);
    }
}

// Checks dates far from the present, years 632 to 9999, against day counts made by QDate, and that
// a text field's size is given in characters.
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
    // A Jet 4 text field's size is in characters, as mdb-schema shows it: Text (255).
    TableDef td(&db);
    td.open(QStringLiteral("DateTest"));
    // Without this flag the size check would pass unnoticed if no field had the expected name.
    bool seen = false;
    for (int i = 0; i < td.fieldCount(); ++i)
        if (td.fieldInfo(i).name == QLatin1String("ShortTextCol")) {
            seen = true;
            EXPECT_EQ(td.fieldInfo(i).size, 255);
        }
    EXPECT_TRUE(seen);
    std::map<QString, QString> dates;
    for (; !rs.isEOF(); rs.moveNext()) {
        int y, mo, d, h, mi, s;
        Variant v = rs.fieldValue(QStringLiteral("DateCol"));
        ASSERT_EQ(v.type(), Variant::Date);
        // A negative OLE date keeps its day in the whole part and counts the time away from zero:
        // -1.25 is day -1 at 06:00. The check that follows therefore uses ceil() below zero;
        // floor() would give -2, the day before.
        ASSERT_TRUE(v.dateParts(&y, &mo, &d, &h, &mi, &s));
        // The same date counted independently through QDate.
        EXPECT_DOUBLE_EQ(std::floor(v.toOleDate() >= 0 ? v.toOleDate() : std::ceil(v.toOleDate())),
                         olefromQDate(y, mo, d));
        // Rows are keyed by their long text. Where two rows share a text the later one stays, and
        // a text that is missing reads as an empty date below and fails its check.
        dates[rs.fieldValue(QStringLiteral("LongTextCol")).toString()] = QString::asprintf("%04d-%02d-%02d", y, mo, d);
    }
    EXPECT_EQ(dates[QStringLiteral("Year 9999")], u"9999-01-01");
    EXPECT_EQ(dates[QStringLiteral("Pre-1900 years")], u"1899-01-01");
    EXPECT_EQ(dates[QStringLiteral("Pre-1000 years")], u"0633-01-01");
    EXPECT_EQ(dates[QStringLiteral("Hello")], u"2021-12-02");
    // The three date columns of the early rows, as OLE dates counted through QDate
    // (before 30 December 1899 they are negative).
    rs.moveFirst();
    // One line for each of the first four records, in file order, with the years of three
    // neighbouring date fields.
    const int want[][3] = {{2021, 2021, 2021}, {9999, 9999, 9999}, {1898, 1899, 1900}, {632, 633, 634}};
    for (const auto& years : want) {
        for (int c = 0; c < 3; ++c) {
            // The records of 2021 hold 2 December, those of the other years 1 January, so the year
            // alone decides month and day.
            int y = years[c], m = y == 2021 ? 12 : 1, d = y == 2021 ? 2 : 1;
            // The three date fields are numbers 1 to 3 in the table, hence the 1 + c.
            EXPECT_EQ(rs.fieldValue(1 + c).toOleDate(), olefromQDate(y, m, d)) << y;
        }
        rs.moveNext();
    }
}

// Opens each stored query listed by mdb-queries, fills in its parameters and runs those that
// return records. The trace carries the query's name and SQL, so a failure in the loop shows which
// query it was.
TEST_F(Fixture, EveryStoredQueryListsWithItsParametersAndRuns)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    QStringList names = QString::fromUtf8(run(QStringLiteral("mdb-queries"), {QStringLiteral("-1"), f}))
                            .split(u'\n', Qt::SkipEmptyParts);
    // Equal counts together with the name check in the loop also catch a query that the Database
    // leaves out.
    ASSERT_EQ(db.queryDefCount(), names.size());
    for (int i = 0; i < db.queryDefCount(); ++i) {
        QueryDefInfo qi = db.queryDefInfo(i);
        SCOPED_TRACE(qi.name.toStdString() + "\n" + qi.sql.toStdString());
        EXPECT_TRUE(names.contains(qi.name));
        QueryDef qd(&db);
        qd.open(qi.name);
        // A query that returns no records cannot fill a recordset. It has been listed and opened
        // by now, which is as far as this test takes it.
        if (!qi.returnsRecords) continue;
        for (int p = 0; p < qd.parameterCount(); ++p) {
            ParameterInfo pi = qd.parameterInfo(p);
            // Date parameters get 1 January 1995 and the others order number 10248, an order that
            // "Invoices Filter" finds lines for.
            qd.setParamValue(pi.name, pi.type == dbDate ? Variant::fromDate(1995, 1, 1) : Variant::fromLong(10248));
        }
        Recordset rs(&db);
        ASSERT_NO_THROW(rs.open(&qd)) << qi.sql.toStdString();
        // The QueryDef's field list and that of the opened recordset must agree in number.
        EXPECT_EQ(rs.fieldCount(), qd.fieldCount());
        // Date parameters share one value, so "Employee Sales by Country" covers a single day and
        // may well be empty. It and "Sales by Year" are left out of the check for rows.
        if (qi.name != u"Employee Sales by Country" && qi.name != u"Sales by Year") { EXPECT_GT(rs.recordCount(), 0); }
    }
    QueryDef es(&db);
    es.open(QStringLiteral("Employee Sales by Country"));
    // Parameters have to come in the order the query declares them, Beginning Date before Ending
    // Date.
    ASSERT_EQ(es.parameterCount(), 2);
    EXPECT_EQ(es.parameterInfo(0).name, u"Beginning Date");
    EXPECT_EQ(es.parameterInfo(0).type, dbDate);
    EXPECT_EQ(es.parameterInfo(1).name, u"Ending Date");
    QueryDef inv(&db);
    inv.open(QStringLiteral("Invoices Filter"));
    ASSERT_EQ(inv.parameterCount(), 1);
    // The parameter is known by the form reference without its brackets, although the SQL writes
    // [Forms]![Orders]![OrderID].
    EXPECT_EQ(inv.parameterInfo(0).name, u"Forms!Orders!OrderID");
}

namespace {

// Jet's CCur: four decimals, ties to even; the test's own arithmetic on the exported text.
int64_t ccur(double x) { return int64_t(std::nearbyint(x * 10000.0)); }

// One line of an order as the tests' own arithmetic needs it. The members follow the column order
// of the exported table, since details() fills them by position.
struct Detail {
    int order;
    int product;
    double price;
    int qty;
    // Kept as a float and widened only in extended(). A discount of 0.15 then enters the product
    // as about 0.150000006, which can change the rounding compared with a double's 0.15.
    float discount;
};

// Reads the order lines from the export and not through the Database, so the expected figures do
// not depend on the code being tested. Row 0, the header, is skipped.
std::vector<Detail> details(const QString& f)
{
    std::vector<Detail> out;
    auto csv = exportTable(f, QStringLiteral("Order Details"));
    for (std::size_t r = 1; r < csv.size(); ++r)
        out.push_back({csv[r][0].text.toInt(), csv[r][1].text.toInt(), csv[r][2].text.toDouble(),
                       csv[r][3].text.toInt(), csv[r][4].text.toFloat()});
    return out;
}

// Repeats the stored query's CCur(price*quantity*(1-discount)/100)*100 on scaled integers.
// Rounding to four decimals after the division by 100 rounds the amount to whole cents. For price
// 9.99, quantity 1 and discount 0.25 the value 7.4925 / 100 scales to 749.25, rounds to 749 and
// gives 74900, which is 7.49.
int64_t extended(const Detail& d) { return ccur(d.price * d.qty * (1.0 - double(d.discount)) / 100.0) * 100; }

} // namespace

// Works out the expected orders from three exported tables, then runs the stored query with its
// two dates and compares order number, country and amount. The last part checks what happens when
// the dates are not given.
TEST_F(Fixture, EmployeeSalesByCountryReturnsTheOrdersShippedInThePeriod)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    // Expected: every order shipped from 1 January to 31 March 1995 with its subtotal.
    std::map<int, int64_t> subtotal;
    // Each line is rounded to cents before it is added, as the subtotal query sums amounts that
    // are already rounded. Rounding the sum instead could differ by a cent.
    for (const Detail& d : details(f)) subtotal[d.order] += extended(d);
    std::map<int, QString> countryOfEmployee;
    // Column 11 is taken as the country. The header row goes in as well, under key 0, because its
    // text is not a number.
    for (const auto& r : exportTable(f, QStringLiteral("Employees"))) countryOfEmployee[r[0].text.toInt()] = r[11].text;
    std::map<int, std::pair<QString, int64_t>> expected;
    auto orders = exportTable(f, QStringLiteral("Orders"));
    for (std::size_t r = 1; r < orders.size(); ++r) {
        QString shipped = orders[r][5].text;
        // Compares dates as text. "1995-01-01 00:00:00" is greater than the shorter "1995-01-01",
        // so the first day is included, and 23:59:59 keeps the whole of the last day. Orders not
        // yet shipped are empty and left out.
        if (shipped.isEmpty() || shipped < u"1995-01-01" || shipped > u"1995-03-31 23:59:59") continue;
        int id = orders[r][0].text.toInt();
        expected[id] = {countryOfEmployee[orders[r][2].text.toInt()], subtotal[id]};
    }
    ASSERT_GT(expected.size(), 50u);

    Database db;
    db.open(f);
    QueryDef qd(&db);
    qd.open(QStringLiteral("Employee Sales by Country"));
    qd.setParamValue(QStringLiteral("Beginning Date"), Variant::fromDate(1995, 1, 1));
    // The first parameter is set by its bare name and this one in brackets, so both ways of
    // writing a name have to reach the same parameter.
    qd.setParamValue(QStringLiteral("[Ending Date]"), Variant::fromDate(1995, 3, 31));
    Recordset rs(&db);
    rs.open(&qd, Recordset::Snapshot);
    std::map<int, std::pair<QString, int64_t>> got;
    for (; !rs.isEOF(); rs.moveNext()) {
        Variant amount = rs.fieldValue(QStringLiteral("SaleAmount"));
        // The computed column must come back as Currency, so that the amounts can be compared
        // exactly as scaled integers.
        EXPECT_EQ(amount.type(), Variant::Currency);
        got[rs.fieldValue(QStringLiteral("OrderID")).toLong()]
            = {rs.fieldValue(QStringLiteral("Country")).toString(), amount.toCurrency()};
    }
    EXPECT_EQ(got, expected);

    // Without its parameters the query is refused.
    QueryDef bare(&db);
    bare.open(QStringLiteral("Employee Sales by Country"));
    Recordset rs2(&db);
    try {
        rs2.open(&bare);
        FAIL() << "opened without parameters";
    } catch (const DaoError& e) {
        // 3061 is the error for a query that still lacks parameter values.
        EXPECT_EQ(e.code(), 3061);
    }
}

// Checks two stored queries against the exported tables: one that filters by a subquery's average
// and sorts by price, and one that joins two tables and computes a column.
TEST_F(Fixture, SubQueryAndComputedJoinReturnTheRightRowsInOrder)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    // Products Above Average Price: above the mean of all prices, dearest first.
    auto products = exportTable(f, QStringLiteral("Products"));
    double sum = 0;
    int n = 0;
    std::map<int, QString> productName;
    for (std::size_t r = 1; r < products.size(); ++r) {
        productName[products[r][0].text.toInt()] = products[r][1].text;
        // Products without a price count neither in the sum nor in n, as Avg in SQL passes over
        // Null.
        if (!products[r][5].text.isEmpty()) {
            sum += products[r][5].text.toDouble();
            ++n;
        }
    }
    std::vector<std::pair<double, QString>> above;
    for (std::size_t r = 1; r < products.size(); ++r)
        if (!products[r][5].text.isEmpty() && products[r][5].text.toDouble() > sum / n)
            above.emplace_back(products[r][5].text.toDouble(), products[r][1].text);
    // Sorts by price only, so products of equal price have no fixed order among themselves.
    std::sort(above.begin(), above.end(), [](auto& a, auto& b) { return a.first > b.first; });
    Recordset rs(&db);
    rs.open(Recordset::Snapshot, QStringLiteral("Products Above Average Price"));
    ASSERT_EQ(rs.recordCount(), long(above.size()));
    for (std::size_t i = 0; i < above.size(); ++i, rs.moveNext()) {
        EXPECT_EQ(rs.fieldValue(QStringLiteral("UnitPrice")).toDouble(), above[i].first);
        // Collects the products that share this price. The record may carry any one of these
        // names, because the query's sort does not settle the order between them.
        std::set<QString> samePrice;
        for (auto& a : above)
            if (a.first == above[i].first) samePrice.insert(a.second);
        EXPECT_TRUE(samePrice.count(rs.fieldValue(QStringLiteral("ProductName")).toString()));
    }

    // Order Details Extended: every line with its product and extended price, by order.
    std::vector<Detail> ds = details(f);
    Recordset ext(&db);
    ext.open(Recordset::Snapshot, QStringLiteral("Order Details Extended"));
    ASSERT_EQ(ext.recordCount(), long(ds.size()));
    // Stays -1 when no field has the name, and the fatal check after the loop keeps it from being
    // used as a field number.
    int ep = -1;
    for (int i = 0; i < ext.fieldCount(); ++i)
        if (ext.fieldInfo(i).name == u"ExtendedPrice") ep = i;
    ASSERT_GE(ep, 0);
    EXPECT_EQ(ext.fieldInfo(ep).type, dbCurrency);
    // Order and product number together identify a line, so they serve as the key for the expected
    // amount.
    std::map<std::pair<int, int>, int64_t> want;
    for (const Detail& d : ds) want[{d.order, d.product}] = extended(d);
    int lastOrder = 0;
    for (; !ext.isEOF(); ext.moveNext()) {
        int order = ext.fieldValue(QStringLiteral("OrderID")).toLong(),
            product = ext.fieldValue(QStringLiteral("ProductID")).toLong();
        // Several lines belong to one order, so the number may repeat but must not go down.
        EXPECT_GE(order, lastOrder);
        lastOrder = order;
        // The outer parentheses around the lookup are needed: the preprocessor would take the
        // comma inside the braces as the end of a macro argument.
        EXPECT_EQ(ext.fieldValue(ep).toCurrency(), (want[{order, product}])) << order << "/" << product;
        EXPECT_EQ(ext.fieldValue(QStringLiteral("ProductName")).toString(), productName[product]);
    }
}

// Builds the expected crosstab by hand, with product and customer as the row and the quarter of
// the order date as the column, and compares both the sums and the empty cells.
TEST_F(Fixture, CrosstabGivesOneRowPerProductAndCustomerWithAColumnPerQuarter)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    std::map<int, std::pair<QString, int>> orderInfo; // customer, quarter
    auto orders = exportTable(f, QStringLiteral("Orders"));
    for (std::size_t r = 1; r < orders.size(); ++r) {
        QString d = orders[r][3].text;
        if (d < u"1995-01-01" || d > u"1995-12-31 23:59:59") continue;
        // The quarter counts from 0: month 08 gives (8 - 1) / 3 = 2, the third quarter. Characters
        // 5 and 6 of the exported date are the month.
        orderInfo[orders[r][0].text.toInt()] = {orders[r][1].text, (d.mid(5, 2).toInt() - 1) / 3};
    }
    std::map<int, QString> productName;
    auto products = exportTable(f, QStringLiteral("Products"));
    for (std::size_t r = 1; r < products.size(); ++r) productName[products[r][0].text.toInt()] = products[r][1].text;
    std::map<std::pair<QString, QString>, std::array<int64_t, 4>> want;
    // Tells a quarter without order lines from one whose sum is 0. The crosstab gives Null for the
    // first, which want alone could not show.
    std::map<std::pair<QString, QString>, std::array<bool, 4>> has;
    for (const Detail& d : details(f)) {
        auto it = orderInfo.find(d.order);
        // Lines of orders outside 1995 have no entry in orderInfo and drop out here.
        if (it == orderInfo.end()) continue;
        auto key = std::make_pair(productName[d.product], it->second.first);
        // operator[] makes a new array filled with zeros, so the first addition to a key starts
        // from 0.
        want[key][std::size_t(it->second.second)] += extended(d);
        has[key][std::size_t(it->second.second)] = true;
    }
    Database db;
    db.open(f);
    QueryDef qd(&db);
    qd.open(QStringLiteral("Quarterly Orders by Product"));
    EXPECT_EQ(qd.type(), dbQCrosstab);
    Recordset rs(&db);
    rs.open(&qd);
    // Three row headings, product, customer and year, and then four quarter columns. Quarter q is
    // therefore field 3 + q below.
    ASSERT_EQ(rs.fieldCount(), 7);
    EXPECT_EQ(rs.fieldInfo(3).name, u"Qtr 1");
    EXPECT_EQ(rs.fieldInfo(6).name, u"Qtr 4");
    EXPECT_EQ(rs.recordCount(), long(want.size()));
    for (; !rs.isEOF(); rs.moveNext()) {
        auto key = std::make_pair(rs.fieldValue(0).toString(), rs.fieldValue(1).toString());
        // Fatal before the lookups below, because operator[] would add an unexpected key with
        // empty values instead of reporting it.
        ASSERT_TRUE(want.count(key)) << key.first.toStdString() << " " << key.second.toStdString();
        EXPECT_EQ(rs.fieldValue(2).toLong(), 1995);
        for (int q = 0; q < 4; ++q) {
            Variant v = rs.fieldValue(3 + q);
            if (!has[key][std::size_t(q)])
                EXPECT_TRUE(v.isNull());
            else
                EXPECT_EQ(v.toCurrency(), want[key][std::size_t(q)]) << key.first.toStdString() << " Q" << q + 1;
        }
    }
}

// Covers the rules for SQL given by the caller: one statement only, it must be a SELECT that
// writes nothing, and unknown names are parameters that need a value. The file is compared byte
// for byte to show that nothing was written.
TEST_F(Fixture, CallerSqlMustBeOneSelectAndValuesAreBoundNotPasted)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    QFile before(f);
    before.open(QIODevice::ReadOnly);
    // Read before the Database opens the file, so that opening it is covered by the comparison as
    // well.
    QByteArray original = before.readAll();
    before.close();
    Database db;
    db.open(f);
    // Pairs each statement with its error. A single statement of the wrong kind gives 3129, and
    // that includes SELECT ... INTO, which begins like a query but creates a table. A second
    // statement after the semicolon gives 3142, even when both are plain SELECTs.
    const struct {
        const char* sql;
        long code;
    } refused[] = {
        {"UPDATE Orders SET Freight = 0", 3129},
        {"DELETE * FROM Orders", 3129},
        {"INSERT INTO Shippers (CompanyName) VALUES ('x')", 3129},
        {"SELECT * INTO Kopia FROM Orders", 3129},
        {"SELECT * FROM Orders; DELETE * FROM Orders", 3142},
        {"SELECT * FROM Orders; SELECT * FROM Customers", 3142},
        {"DROP TABLE Orders", 3129},
    };
    for (const auto& c : refused) {
        Recordset rs(&db);
        try {
            rs.open(Recordset::Snapshot, QString::fromLatin1(c.sql));
            // Records the failure and goes on, so that one accepted statement does not hide the
            // results of the others.
            ADD_FAILURE() << c.sql << " was run";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.code(), c.code) << c.sql << ": " << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
        }
    }
    QFile after(f);
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), original);

    // A name that is no field is a parameter; a caller's statement sets none.
    Recordset unbound(&db);
    try {
        unbound.open(Recordset::Snapshot,
                     QStringLiteral("SELECT CustomerID FROM Customers WHERE CompanyName = [Nazwa]"));
        ADD_FAILURE() << "opened with an unbound parameter";
    } catch (const DaoError& e) {
        EXPECT_EQ(e.code(), 3061);
    }
    // A find criterion with a quoted text finds its row; quotes inside it stay text.
    auto findCompany = [&](const QString& value) {
        Recordset r(&db);
        r.open(Recordset::Snapshot, QStringLiteral("SELECT CustomerID, CompanyName FROM Customers"));
        // The value goes between double quotes with its own quotes doubled, so the text x" OR
        // "1"="1 stays one literal. An apostrophe needs no such treatment here.
        bool found = r.findFirst(QStringLiteral("CompanyName = \"")
                                 + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"');
        return found ? r.fieldValue(0).toString() : QString();
    };
    EXPECT_EQ(findCompany(QStringLiteral("B's Beverages")), u"BSBEV");
    // If the quotes ended the literal, the condition would hold for any record and the first
    // customer would come back. An empty result shows that the text was only compared.
    EXPECT_EQ(findCompany(QStringLiteral("x\" OR \"1\"=\"1")), QString());
}

// Uses one QueryDef twice, first with a text that looks like SQL and then with a number, and
// checks which spellings of a parameter's name are accepted.
TEST_F(Fixture, StoredQueryParameterWithQuotesIsBoundByName)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    // "Invoices Filter" compares OrderID with a form reference; bound as a value, a
    // text with quotes cannot change the statement.
    QueryDef qd(&db);
    qd.open(QStringLiteral("Invoices Filter"));
    qd.setParamValue(QStringLiteral("Forms!Orders!OrderID"), Variant::fromText(QStringLiteral("10248' OR '1'='1")));
    Recordset none(&db);
    none.open(&qd);
    // The text equals no order number, so the query runs and finds nothing; it does not raise an
    // error.
    EXPECT_EQ(none.recordCount(), 0);
    qd.setParamValue(QStringLiteral("[Forms]![Orders]![OrderID]"), Variant::fromLong(10248)); // as the SQL writes it
    // Names are matched without regard to case or brackets, so this reads back the number set just
    // above, which has replaced the earlier text.
    EXPECT_EQ(qd.paramValue(QStringLiteral("forms!orders!orderid")).toLong(), 10248);
    // The last part of the reference is not a name of its own. A name that fits no parameter
    // raises an error and is not passed over.
    EXPECT_THROW(qd.setParamValue(QStringLiteral("OrderID"), Variant::fromLong(1)), DaoError);
    Recordset one(&db);
    one.open(&qd);
    EXPECT_EQ(one.recordCount(), 3); // three lines on order 10248
    EXPECT_EQ(one.fieldValue(QStringLiteral("Salesperson")).toString(), u"Steven Buchanan");
}

// Sets a password by changing header bytes of a copy, then opens it with wrong connect strings and
// with the right one. It does so for both file formats, since they store the password's characters
// in different widths.
TEST_F(Fixture, PasswordStoredInTheFileIsChecked)
{
    struct Case {
        const char* file;
        bool jet4;
    };
    for (Case c : {Case{"nwind.mdb", false}, Case{"DateTestDatabase.mdb", true}}) {
        QString f = copy(QString::fromLatin1(c.file));
        {
            // The inner block closes the Database before the header is changed through a second
            // file handle.
            Database db;
            ASSERT_NO_THROW(db.open(f)); // no password yet
        }
        // The header stores the password under a fixed key stream: XOR-ing the new
        // password's bytes into the stored ones sets it.
        QByteArray pw = c.jet4 ? QByteArray(reinterpret_cast<const char*>(u"Tajne'1"), 14) : QByteArray("Tajne'1");
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray head = file.read(0x100);
        // Works without knowing the key stream, but only while no password is set: the stored
        // bytes are then the key itself, and XOR with the new text gives exactly its stored form.
        // The open above has shown that this is the case.
        for (int i = 0; i < pw.size(); ++i) head[0x42 + i] = char(head[0x42 + i] ^ pw[i]);
        file.seek(0);
        file.write(head);
        file.close();
        // No password, a wrong case and a missing last character: the check has to respect case
        // and compare the full length.
        for (const char* wrong : {"", ";PWD=tajne'1", ";PWD=Tajne'"}) {
            Database db;
            try {
                db.open(f, false, true, QString::fromLatin1(wrong));
                ADD_FAILURE() << c.file << " opened with " << wrong;
            } catch (const DaoError& e) {
                EXPECT_EQ(e.code(), 3031);
            }
        }
        Database db;
        // The apostrophe belongs to the password and must pass through the connect string
        // unchanged.
        ASSERT_NO_THROW(db.open(f, false, true, QStringLiteral(";PWD=Tajne'1")));
        EXPECT_GT(db.tableDefCount(), 0);
    }
}

// Follows one table-type recordset through moves, bookmarks and seeks, then checks finds on a
// snapshot and the limits of a forward-only set. The steps build on each other's position, so
// their order matters.
TEST_F(Fixture, RecordsetMovesRemembersAndSeeks)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    auto orders = exportTable(f, QStringLiteral("Orders"));
    Recordset rs(&db);
    rs.open(Recordset::Table, QStringLiteral("Orders"));
    ASSERT_EQ(rs.recordCount(), long(orders.size()) - 1);
    EXPECT_FALSE(rs.isBOF());
    EXPECT_EQ(rs.absolutePosition(), 0);
    // Moving back from the first record is not an error: it leads to the place before it, with
    // position -1.
    rs.movePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(rs.absolutePosition(), -1);
    rs.moveLast();
    EXPECT_EQ(rs.fieldValue(0).toLong(), orders.back()[0].text.toInt());
    rs.moveNext();
    EXPECT_TRUE(rs.isEOF());
    // There is no current record at the end, so reading a field there raises an error instead of
    // giving Null.
    EXPECT_THROW(rs.fieldValue(0), DaoError);
    rs.moveFirst();
    rs.move(10);
    // Ten moves from the first record reach record 10 counted from 0, which is CSV row 11 because
    // of the header.
    EXPECT_EQ(rs.fieldValue(0).toLong(), orders[11][0].text.toInt());
    // Taken at position 10. The move back to 5 shows that setting the bookmark really returns to
    // 10 and does not just leave the position alone.
    Variant bm = rs.bookmark();
    rs.move(-5);
    EXPECT_EQ(rs.absolutePosition(), 5);
    rs.setBookmark(bm);
    EXPECT_EQ(rs.absolutePosition(), 10);
    // A Variant that did not come from bookmark() is refused.
    EXPECT_THROW(rs.setBookmark(Variant::fromLong(3)), DaoError);

    // Seeks on the primary key, in index order.
    rs.setCurrentIndex(QStringLiteral("PrimaryKey"));
    std::vector<int> ids;
    for (std::size_t r = 1; r < orders.size(); ++r) ids.push_back(orders[r][0].text.toInt());
    // The export is in file order, while seeks follow the index, so the expected neighbours of a
    // key come from a sorted list.
    std::sort(ids.begin(), ids.end());
    int mid = ids[ids.size() / 2];
    // For each operator: the key, the order number expected and whether a record is found. ">" and
    // "<" have to pass over the key itself to its neighbour. The last four rows lie at or beyond
    // the ends: nothing is greater than the last key or less than the first, but ">=" with a key
    // below the first still finds the first.
    const struct {
        const char* op;
        int key;
        int want;
        bool found;
    } seeks[] = {
        {"=", mid, mid, true},
        {">=", mid, mid, true},
        {">", mid, ids[ids.size() / 2 + 1], true},
        {"<", mid, ids[ids.size() / 2 - 1], true},
        {"<=", mid, mid, true},
        {"=", ids.back() + 1, 0, false},
        {">", ids.back(), 0, false},
        {"<", ids.front(), 0, false},
        {">=", ids.front() - 100, ids.front(), true},
    };
    for (const auto& s : seeks) {
        bool found = rs.seek(QString::fromLatin1(s.op), {Variant::fromLong(s.key)});
        EXPECT_EQ(found, s.found) << s.op << " " << s.key;
        // The field is compared only after a hit, as a failed seek promises no particular record.
        if (found) { EXPECT_EQ(rs.fieldValue(QStringLiteral("OrderID")).toLong(), s.want) << s.op << " " << s.key; }
    }
    // Walking the index gives the ids in order.
    rs.moveFirst();
    // With the index set, moving through the records follows the key order and not the order in
    // the file.
    for (int id : ids) {
        ASSERT_FALSE(rs.isEOF());
        EXPECT_EQ(rs.fieldValue(0).toLong(), id);
        rs.moveNext();
    }
    EXPECT_THROW(rs.setCurrentIndex(QStringLiteral("NoSuchIndex")), DaoError);

    // Finds on a snapshot, a date criterion among them; a forward-only set cannot go back.
    Recordset snap(&db);
    snap.open(Recordset::Snapshot, QStringLiteral("SELECT * FROM Orders ORDER BY [OrderDate], OrderID"));
    QString firstDate = orders[1][3].text; // yyyy-mm-dd of the first order in the file
    // Writes the date as a Jet literal with the month first and a two-digit year: 1994-08-04
    // becomes #8/4/94#. The conversion to int drops the leading zeros.
    QString crit = QStringLiteral("OrderID = %1 AND OrderDate = #%2/%3/%4#")
                       .arg(orders[1][0].text)
                       .arg(firstDate.mid(5, 2).toInt())
                       .arg(firstDate.mid(8, 2).toInt())
                       .arg(firstDate.mid(2, 2));
    ASSERT_TRUE(snap.findFirst(crit)) << crit.toStdString();
    EXPECT_EQ(snap.fieldValue(QStringLiteral("OrderID")).toString(), orders[1][0].text);
    long germans = 0;
    for (std::size_t r = 1; r < orders.size(); ++r)
        if (orders[r][13].text == u"Germany") ++germans;
    long found = 0;
    // The criterion is in lower case while the table holds "Germany", so this also checks that
    // text compares without case. findNext() goes on from the record found last, and each record
    // is counted once.
    for (bool ok = snap.findFirst(QStringLiteral("ShipCountry = 'germany'")); ok;
         ok = snap.findNext(QStringLiteral("ShipCountry = 'germany'")))
        ++found;
    EXPECT_EQ(found, germans);
    EXPECT_THROW(snap.findFirst(QStringLiteral("NoSuchField = 1")), DaoError);
    Recordset fwd(&db);
    fwd.open(Recordset::ForwardOnly, QStringLiteral("Shippers"));
    EXPECT_FALSE(fwd.canScroll());
    fwd.moveNext();
    EXPECT_THROW(fwd.movePrevious(), DaoError);
}

// Builds four small action queries from rows alone, without a database file. The flag of the row
// with attribute 1 gives the kind of query, and rebuildQuery() has to turn it into the DAO type.
TEST(StoredQuery, ActionQueriesAreRecognisedFromTheirRows)
{
    using detail::QueryRow;
    // Kind of query as the row stores it, beside the DAO constant it must become.
    const struct {
        int jetType;
        int daoType;
    } kinds[] = {{2, dbQMakeTable}, {3, dbQAppend}, {4, dbQUpdate}, {5, dbQDelete}};
    for (const auto& k : kinds) {
        std::vector<QueryRow> rows = {{0, {}, {}, {}, 0, true},
                                      {1, QStringLiteral("Archiwum"), {}, {}, k.jetType, false},
                                      {5, QStringLiteral("Orders"), {}, {}, 0, true},
                                      {6, QStringLiteral("Freight"), {}, QStringLiteral("0"), 0, false}};
        detail::StoredQuery q = detail::rebuildQuery(QStringLiteral("Zeruj fracht"), rows);
        EXPECT_EQ(q.type, k.daoType);
        EXPECT_TRUE(q.action());
        EXPECT_THROW(jet::parse(q.sql), DaoError) << q.sql.toStdString(); // never runnable as a SELECT
    }
}

// Checks the translator on its own, with a made-up catalog in place of a database. Each case looks
// for one fragment of the resulting SQL, so the text around it is free to change.
TEST(JetSql, TranslatesTheDialect)
{
    // Knows a single table T with a Long column A and a text column B of size 10, and no stored
    // queries. This is what the translator asks in order to resolve names.
    struct NoTables : jet::Catalog {
        bool isTable(const QString& n) override { return n == u"T"; }
        std::vector<jet::OutputColumn> tableColumns(const QString&) override
        {
            return {{QStringLiteral("A"), dbLong, 4}, {QStringLiteral("B"), dbText, 10}};
        }
        bool isQuery(const QString&) override { return false; }
        QString querySql(const QString&) override { return {}; }
        std::vector<jet::ParamDecl> queryParams(const QString&) override { return {}; }
        std::vector<Variant> columnValues(const QString&, const std::vector<Variant>&) override { return {}; }
    } cat;
    // The date case fixes the month-first reading: #1/2/2003# is 2 January 2003, day 37623 from 30
    // December 1899, where 1 February would be 37653. TOP with ORDER BY becomes a condition on a
    // rank, so that tied rows stay, while TOP alone becomes a plain LIMIT. Text in double quotes
    // comes out in single quotes.
    const struct {
        const char* jet;
        const char* contains;
    } cases[] = {
        {"SELECT [A] FROM T WHERE B Like 'x*'", "jet_like(\"B\", 'x*')"},
        {"SELECT A & B AS C FROM T", "jet_concat(\"A\", \"B\")"},
        {"SELECT * FROM T WHERE A Between 1 And 2 AND B Is Not Null", "(\"A\" BETWEEN 1 AND 2)"},
        {"SELECT IIf(A>1,\"y\",'n') FROM T", "CASE WHEN (\"A\" > 1) THEN 'y' ELSE 'n' END"},
        {"SELECT * FROM T WHERE A = #1/2/2003#", "37623"},
        {"SELECT DISTINCTROW TOP 5 A FROM T ORDER BY B DESC", "WHERE \"__rank\" <= 5"},
        {"SELECT TOP 5 A FROM T", "LIMIT 5"},
        {"SELECT A FROM T WHERE B = [Podaj nazwę]", "\"B\" = ?1"},
    };
    for (const auto& c : cases) {
        jet::Translation t = jet::translate(jet::parse(QString::fromUtf8(c.jet)), cat);
        EXPECT_TRUE(t.sql.contains(QString::fromUtf8(c.contains))) << c.jet << "\n -> " << t.sql.toStdString();
    }
    // The two spellings differ in case, also in the letter ę, so matching parameter names has to
    // fold case beyond ASCII.
    jet::Translation p = jet::translate(
        jet::parse(QStringLiteral("SELECT A FROM T WHERE B = [Podaj nazwę] OR B = [podaj NAZWĘ]")), cat);
    ASSERT_EQ(p.params.size(), 1u); // one parameter however often it is named
    EXPECT_FALSE(p.sql.contains(u'\'')); // no value ever enters the text
}

// Runs each expression as a one-row SELECT through the whole path from parser to result, then
// checks table names outside ASCII and the rule for ties in TOP.
TEST_F(Fixture, JetFunctionsAndOperatorsGiveJetResults)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    auto date = [](int y, int m, int d) { return Variant::fromDate(y, m, d); };
    // Many cases sit on an edge. Round(2.5) is 2 and CInt(3.5) is 4, because ties go to the even
    // number. Int(-2.5) goes down to -3, while Fix(-2.5) cuts to -2. Month 13 runs over into
    // January of the next year, and one month after 31 January 2024 is clipped to 29 February.
    // Null & Null stays Null, but Null beside a text counts as empty. CCur(12.34567) rounds to
    // 12.3457, held as 123457.
    const struct {
        const char* expr;
        Variant want;
    } cases[] = {
        {"Format(#3/5/2024 14:37:59#, 'yyyy-mm-dd hh:nn')", Variant::fromText(QStringLiteral("2024-03-05 14:37"))},
        {"Format(1234.5, '#,##0.00')", Variant::fromText(QStringLiteral("1,234.50"))},
        {"DatePart('q', #8/15/1995#)", Variant::fromLong(3)},
        {"DatePart(\"yyyy\", #8/15/95#)", Variant::fromLong(1995)},
        {"Year(#12/31/1999#)", Variant::fromLong(1999)},
        {"Month(#2/29/2000#)", Variant::fromLong(2)},
        {"Weekday(#3/5/2024#)", Variant::fromLong(3)},
        {"IIf(1 > 2, 'a', 'b')", Variant::fromText(QStringLiteral("b"))},
        {"CCur(12.34567)", Variant::fromCurrency(123457)},
        {"'a' & 1 & Null & 2.5", Variant::fromText(QStringLiteral("a12.5"))},
        {"IIf(Null & Null Is Null, 'n', 'x')", Variant::fromText(QStringLiteral("n"))},
        {"5 \\ 2", Variant::fromLong(2)},
        {"7 Mod 3", Variant::fromLong(1)},
        {"2 ^ 10", Variant::fromDouble(1024)},
        {"'Kot' Like 'k*'", Variant::fromBool(true)},
        {"'Kot' Like '[!k]*'", Variant::fromBool(false)},
        {"'a1' Like 'a#'", Variant::fromBool(true)},
        {"3 Between 1 And 5", Variant::fromBool(true)},
        {"2 In (1, 2, 3)", Variant::fromBool(true)},
        {"Null Is Null", Variant::fromBool(true)},
        {"Left('Northwind', 5)", Variant::fromText(QStringLiteral("North"))},
        {"Right('Northwind', 4)", Variant::fromText(QStringLiteral("wind"))},
        {"Mid('Northwind', 6, 2)", Variant::fromText(QStringLiteral("wi"))},
        {"Len('abc')", Variant::fromLong(3)},
        {"UCase('zażółć')", Variant::fromText(QStringLiteral("ZAŻÓŁĆ"))},
        {"Trim('  x  ')", Variant::fromText(QStringLiteral("x"))},
        {"InStr('Northwind', 'WIND')", Variant::fromLong(6)},
        {"DateSerial(2024, 13, 1)", date(2025, 1, 1)},
        {"DateAdd('m', 1, #1/31/2024#)", date(2024, 2, 29)},
        {"DateDiff('d', #1/1/2024#, #3/1/2024#)", Variant::fromLong(60)},
        {"Nz(Null, 5)", Variant::fromLong(5)},
        {"Int(-2.5)", Variant::fromDouble(-3)},
        {"Fix(-2.5)", Variant::fromDouble(-2)},
        {"Round(2.5)", Variant::fromDouble(2)},
        {"CInt(3.5)", Variant::fromLong(4)},
        {"Val('12abc')", Variant::fromDouble(12)},
        {"(SELECT Count(*) FROM Shippers)", Variant::fromLong(3)},
    };
    for (const auto& c : cases) {
        Recordset rs(&db);
        // A SELECT without FROM gives exactly one row, which the count below confirms.
        QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expr) + QStringLiteral(" AS X");
        ASSERT_NO_THROW(rs.open(Recordset::Snapshot, sql)) << c.expr;
        ASSERT_EQ(rs.recordCount(), 1) << c.expr;
        Variant v = rs.fieldValue(0);
        // The type of the expected value picks the comparison. Numbers are compared as doubles, so
        // a Long and a Double of equal value both pass; for Currency the type is checked too.
        switch (c.want.type()) {
            case Variant::Text: EXPECT_EQ(v.toString(), c.want.toString()) << c.expr; break;
            case Variant::Boolean: EXPECT_EQ(v.toBool(), c.want.toBool()) << c.expr; break;
            case Variant::Date: EXPECT_EQ(v.toOleDate(), c.want.toOleDate()) << c.expr; break;
            case Variant::Currency:
                EXPECT_EQ(v.type(), Variant::Currency) << c.expr;
                EXPECT_EQ(v.toCurrency(), c.want.toCurrency()) << c.expr;
                break;
            default: EXPECT_DOUBLE_EQ(v.toDouble(), c.want.toDouble()) << c.expr; break;
        }
    }
    // A table name outside ASCII, bracketed and bare.
    long sales = long(exportTable(f, QStringLiteral("Umsätze")).size()) - 1;
    for (const char* q : {"SELECT * FROM [Umsätze]", "SELECT u.OrderID FROM Umsätze AS u WHERE u.OrderID > 0"}) {
        Recordset rs(&db);
        rs.open(Recordset::Dynaset, QString::fromUtf8(q));
        EXPECT_EQ(rs.recordCount(), sales) << q;
    }
    // TOP keeps the rows tied with the last one.
    Recordset top(&db);
    // Sorted by category, the first row ties with the other products of category 1, so TOP 1 has
    // to return the whole group.
    top.open(Recordset::Snapshot, QStringLiteral("SELECT TOP 1 CategoryID FROM Products ORDER BY CategoryID"));
    long firstCategory = 0;
    // The header row needs no skipping, since its heading is not the text 1.
    for (const auto& r : exportTable(f, QStringLiteral("Products")))
        if (r[3].text == u"1") ++firstCategory;
    EXPECT_EQ(top.recordCount(), firstCategory);
    // With a single product in the category the check above could not tell a TOP that keeps ties
    // from one that cuts them off.
    EXPECT_GT(firstCategory, 1);
}

// Compares the rebuilt SQL with the exact text expected, including line breaks, brackets and the
// parentheses round conditions. Clauses are separated by CRLF, and the text ends with a semicolon
// and another CRLF.
TEST_F(Fixture, StoredQueriesReadAsAccessWritesThem)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    std::map<QString, QString> sql;
    // A query missing from the catalog would read as an empty text from this map and fail its
    // comparison below.
    for (int i = 0; i < db.queryDefCount(); ++i) sql[db.queryDefInfo(i).name] = db.queryDefInfo(i).sql;
    EXPECT_EQ(sql[QStringLiteral("Current Product List")],
              QStringLiteral(
                  "SELECT [Product List].ProductID, [Product List].ProductName\r\nFROM Products AS [Product List]\r\n"
                  "WHERE ((([Product List].Discontinued)=No))\r\nORDER BY [Product List].ProductName;\r\n"));
    EXPECT_EQ(sql[QStringLiteral("Ten Most Expensive Products")],
              QStringLiteral(
                  "SELECT DISTINCTROW TOP 10 Products.ProductName AS TenMostExpensiveProducts, Products.UnitPrice\r\n"
                  "FROM Products\r\nORDER BY Products.UnitPrice DESC;\r\n"));
    EXPECT_EQ(sql[QStringLiteral("Order Subtotals")],
              QStringLiteral("SELECT DISTINCTROW [Order Details].OrderID, "
                             "Sum(CCur([UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS Subtotal\r\n"
                             "FROM [Order Details]\r\nGROUP BY [Order Details].OrderID;\r\n"));
    // Only the start and the end of the crosstab are compared, from TRANSFORM to the row headings
    // and from GROUP BY to the PIVOT list.
    EXPECT_TRUE(sql[QStringLiteral("Quarterly Orders by Product")].startsWith(QStringLiteral(
        "TRANSFORM Sum(CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS ProductAmount\r\n"
        "SELECT DISTINCTROW Products.ProductName, Orders.CustomerID, Year([OrderDate]) AS OrderYear\r\n")));
    EXPECT_TRUE(sql[QStringLiteral("Quarterly Orders by Product")].endsWith(QStringLiteral(
        "GROUP BY Products.ProductName, Orders.CustomerID, Year([OrderDate])\r\n"
        "PIVOT \"Qtr \" & DatePart(\"q\",[OrderDate],1,0) In (\"Qtr 1\",\"Qtr 2\",\"Qtr 3\",\"Qtr 4\");\r\n")));
    EXPECT_TRUE(sql[QStringLiteral("Quarterly Orders")].contains(
        QStringLiteral("FROM Customers RIGHT JOIN Orders ON Customers.CustomerID = Orders.CustomerID")));
}

// Tests ordering and seeking on plain vectors, without a database. The second field runs
// downwards, so within a group "greater" in the index means a smaller amount.
TEST(IndexOrder, DescendingFieldsKeepIndexOrderForEverySeek)
{
    // An index over (Group ascending, Amount descending); Null sorts first in its direction.
    auto row = [](const char* g, Variant amount) {
        return std::vector<Variant>{Variant::fromText(QString::fromLatin1(g)), amount};
    };
    std::vector<std::vector<Variant>> rows = {
        row("b", Variant::fromLong(5)), row("a", Variant::fromLong(1)), row("a", Variant::fromLong(9)),
        row("B", Variant::fromLong(7)), row("a", Variant::null()),      row("c", Variant::fromLong(2)),
    };
    // Field numbers first, then one flag for each field saying whether it is descending.
    detail::IndexKey key{{0, 1}, {false, true}};
    std::vector<int> order = detail::indexOrder(rows, key);
    // a:9, a:1, a:Null, b:7 (text compares without case), b:5, c:2
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3, 0, 5}));
    // want is a position in the index order and not a row number: position 3 is b:7, which is row
    // 3, but position 0 is row 2. No b has the amount 6, so "=" gives -1, while ">=" goes on to
    // b:5 at position 4 and "<=" falls back to b:7 at position 3.
    const struct {
        const char* op;
        const char* g;
        int amount;
        long want;
    } seeks[] = {
        {"=", "a", 1, 1},
        {"=", "A", 9, 0},
        {"=", "b", 6, -1},
        {">=", "b", 6, 4}, // the first b below 6 in descending
                           // order: b:5
        {">", "b", 7, 4},
        {"<=", "b", 6, 3},
        {"<", "b", 7, 2},
        {"<", "a", 9, -1},
        {">", "c", 2, -1},
    };
    for (const auto& s : seeks)
        EXPECT_EQ(detail::seekPosition(rows, order, key, QString::fromLatin1(s.op),
                                       {Variant::fromText(QString::fromLatin1(s.g)), Variant::fromLong(s.amount)}),
                  s.want)
            << s.op << " " << s.g << " " << s.amount;
    // Fewer keys than fields: the first record of the group, the last of the one before.
    EXPECT_EQ(detail::seekPosition(rows, order, key, QStringLiteral("="), {Variant::fromText(QStringLiteral("b"))}), 3);
    // Group b fills positions 3 and 4, so the record before it is position 2, the a with a Null
    // amount.
    EXPECT_EQ(detail::seekPosition(rows, order, key, QStringLiteral("<"), {Variant::fromText(QStringLiteral("b"))}), 2);
}

// Shows that a sort text takes effect at the next opening or requery, that parameter values
// survive a requery, and that a table-type recordset refuses one.
TEST_F(Fixture, SortTextAppliesOnRequery)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    Database db;
    db.open(f);
    Recordset rs(&db);
    rs.open(Recordset::Snapshot, QStringLiteral("Shippers"));
    ASSERT_TRUE(rs.canRestart());
    std::vector<QString> names;
    // Leaves the recordset at its end. The loop after requery() reads on without moveFirst(), so
    // requery() also has to return to the first record.
    for (; !rs.isEOF(); rs.moveNext()) names.push_back(rs.fieldValue(QStringLiteral("CompanyName")).toString());
    rs.setSort(QStringLiteral("[CompanyName] DESC"));
    rs.requery();
    // Puts the expected names in descending order without regard to case, as the query's own sort
    // compares text.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) > 0; });
    for (const QString& n : names) {
        ASSERT_FALSE(rs.isEOF());
        EXPECT_EQ(rs.fieldValue(QStringLiteral("CompanyName")).toString(), n);
        rs.moveNext();
    }
    // A parameter query keeps its values across a requery.
    QueryDef qd(&db);
    qd.open(QStringLiteral("Invoices Filter"));
    qd.setParamValue(QStringLiteral("Forms!Orders!OrderID"), Variant::fromLong(10248));
    Recordset inv(&db);
    // Set before the recordset is open, so the sort has to be kept and applied by open().
    inv.setSort(QStringLiteral("ProductName"));
    inv.open(&qd);
    EXPECT_EQ(inv.fieldValue(QStringLiteral("ProductName")).toString(), u"Mozzarella di Giovanni");
    inv.setSort(QStringLiteral("ProductName DESC"));
    // No value is set again here. The three rows counted next show that the order number given to
    // the QueryDef is still in use.
    inv.requery();
    EXPECT_EQ(inv.recordCount(), 3);
    EXPECT_EQ(inv.fieldValue(QStringLiteral("ProductName")).toString(), u"Singaporean Hokkien Fried Mee");
    // A table-type recordset is ordered by its index and cannot requery.
    Recordset t(&db);
    t.open(Recordset::Table, QStringLiteral("Shippers"));
    EXPECT_FALSE(t.canRestart());
    EXPECT_THROW(t.requery(), DaoError);
}

// Objects opened on a Database belong to that opening. Closing it ends them for good, and the rest
// of the test checks the errors for missing and unreadable files and for unknown names.
TEST_F(Fixture, ObjectsOfAClosedDatabaseReadAsClosed)
{
    QString nw = copy(QStringLiteral("nwind.mdb"));
    QString dt = copy(QStringLiteral("DateTestDatabase.mdb"));
    Database db;
    db.open(nw);
    QueryDef qd(&db);
    qd.open(QStringLiteral("Sales by Category"));
    TableDef td(&db);
    td.open(QStringLiteral("Orders"));
    Recordset rs(&db);
    rs.open(Recordset::Table, QStringLiteral("Orders"));
    db.close();
    // The Database is open again, so a check that only asked whether it is open would let the old
    // objects read from the wrong file.
    db.open(dt); // another database on the same object
    EXPECT_FALSE(qd.isOpen());
    EXPECT_FALSE(td.isOpen());
    EXPECT_FALSE(rs.isOpen());
    EXPECT_THROW(qd.fieldCount(), DaoError);
    EXPECT_THROW(td.fieldInfo(0), DaoError);
    EXPECT_THROW(rs.moveNext(), DaoError);
    // A Database that has never been opened raises an error too and does not report zero tables.
    EXPECT_THROW(Database().tableDefCount(), DaoError);
    // Missing files and missing names are errors with a description, never a crash.
    Database none;
    try {
        none.open(dir.filePath(QStringLiteral("brak.mdb")));
        ADD_FAILURE();
    } catch (const DaoError& e) {
        // 3024 is the error for a file that was not found, and its description has to name the
        // file.
        EXPECT_EQ(e.code(), 3024);
        EXPECT_TRUE(e.description().contains(QStringLiteral("brak.mdb")));
    }
    Recordset missing(&db);
    EXPECT_THROW(missing.open(Recordset::Table, QStringLiteral("NoSuchTable")), DaoError);
    // A failed open() must leave the recordset closed, not half set up.
    EXPECT_FALSE(missing.isOpen());
    QFile junk(dir.filePath(QStringLiteral("junk.mdb")));
    junk.open(QIODevice::WriteOnly);
    // The file exists and has some length, so the refusal has to come from its content.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(none.open(junk.fileName()), DaoError);
}

// Reads the same product name twice, before and after the code page in the header is changed, to
// show that text is decoded by what the file states and not by a fixed code page.
TEST_F(Fixture, Jet3TextFollowsTheCodePageInTheHeader)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    // Opens a Database of its own for each call and closes it on return, so the second call reads
    // the header afresh after the change.
    auto productName = [&](const QString& file) {
        Database db;
        db.open(file);
        Recordset rs(&db);
        rs.open(Recordset::Snapshot, QStringLiteral("SELECT ProductName FROM Products WHERE ProductID = 54"));
        return rs.fieldValue(0).toString();
    };
    EXPECT_EQ(productName(f), QStringLiteral("Tourtière")); // the file says code page 1252
    // The code page sits at 0x3C under the header's fixed key stream: turning 1252
    // (0x04E4) into 1250 (0x04E2) flips bits 1 and 2 of its low byte.
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray head = file.read(0x40);
    // XOR passes through the key stream unchanged, so the key is not needed: the low byte goes
    // from 0xE4 to 0xE2 once decoded, since 0xE4 ^ 0x06 is 0xE2. The high byte 0x04 is the same in
    // both numbers.
    head[0x3c] = char(head[0x3c] ^ 0x06);
    file.seek(0);
    file.write(head);
    file.close();
    EXPECT_EQ(productName(f), QStringLiteral("Tourtičre")); // byte 0xE8 read as CP1250
}

// Checks that DISTINCTROW removes repeats by source record: fields from one table of a join give
// one row for each of its records, fields from both give one row for each pair.
TEST_F(Fixture, DistinctRowGivesOneRowPerRecordOfTheNamedTables)
{
    QString f = copy(QStringLiteral("nwind.mdb"));
    // "Quarterly Orders" names only fields of Customers over Customers RIGHT JOIN Orders:
    // one row per customer with an order in 1995.
    std::set<QString> customers;
    auto orders = exportTable(f, QStringLiteral("Orders"));
    // Collects the customers with an order in 1995 as a set, so a customer with several orders
    // counts once. An order without a date is an empty text and falls below the lower bound.
    for (std::size_t r = 1; r < orders.size(); ++r)
        if (orders[r][3].text >= u"1995-01-01" && orders[r][3].text <= u"1995-12-31 23:59:59")
            customers.insert(orders[r][1].text);
    Database db;
    db.open(f);
    Recordset rs(&db);
    rs.open(Recordset::Snapshot, QStringLiteral("Quarterly Orders"));
    std::set<QString> got;
    for (; !rs.isEOF(); rs.moveNext()) got.insert(rs.fieldValue(QStringLiteral("CustomerID")).toString());
    // The set built above would hide repeated customers, so the number of rows is compared as
    // well.
    EXPECT_EQ(rs.recordCount(), long(customers.size()));
    EXPECT_EQ(got, customers);
    // With a field of each table the rows stay one per order.
    Recordset both(&db);
    both.open(Recordset::Snapshot,
              QStringLiteral("SELECT DISTINCTROW Customers.CustomerID, Orders.OrderID FROM Customers INNER JOIN Orders "
                             "ON Customers.CustomerID = Orders.CustomerID"));
    // Each order has one customer, so the join gives as many rows as there are orders; the header
    // line is taken off.
    EXPECT_EQ(both.recordCount(), long(orders.size()) - 1);
}
