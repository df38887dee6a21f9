// The library as the report engine uses it: loaded with dlopen from the program folder,
// its tables read from copies of the shared Access fixtures, its metadata against what
// mdbtools reads from the same files, and its two windows photographed.
#include "report/tablefeed/dbinfo.h"
#include "report/tablefeed/tablefeed.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "report/values/vq_exception.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <set>
#include <string>

namespace tffix {

// The folder is fixed at build time; when it is empty, SetUp skips the tests.
QString fixtures() { return QString::fromUtf8(DAO_FIXTURES); }

std::string txt(const vq_string& s) { return s.Len() ? std::string(static_cast<const char*>(s)) : std::string(); }
std::string txt(const vq_variant& v) { return txt(static_cast<vq_string>(v)); }
QString uni(const vq_string& s) { return cp1250::toUnicode(static_cast<const char*>(s), std::size_t(s.Len())); }
vq_string cp(const QString& s) { return vq_string(cp1250::fromUnicode(s).constData()); }

QString screenshot(const QString& name)
{
    // Saving a picture does not create folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(TABLEFEED_SCREENSHOT_DIR));
    return QStringLiteral(TABLEFEED_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

QStringList toolLines(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A tool that is not installed, or runs longer than 60 seconds, gives an empty list, which the
    // metadata test takes as a reason to skip. The exit code is not looked at.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The entry points under their bare names, as the engine finds them.
struct Library {
    void* handle = nullptr;
    dbInitFn init = nullptr;
    dbOpenFn open = nullptr;
    dbCloseFn close = nullptr;
    Library()
    {
        // The handles made through these pointers are later given to functions called directly,
        // such as dbGetTablesNo. Both ways must reach the same loaded copy of the library, since
        // the map of open databases is static inside it.
        handle = dlopen(TABLEFEED_LIB, RTLD_NOW | RTLD_LOCAL);
        // The pointers stay null, and SetUp reports the failure with dlerror.
        if (!handle) return;
        init = reinterpret_cast<dbInitFn>(dlsym(handle, "dbInit"));
        open = reinterpret_cast<dbOpenFn>(dlsym(handle, "dbOpen"));
        close = reinterpret_cast<dbCloseFn>(dlsym(handle, "dbClose"));
    }
    ~Library()
    {
        if (handle) dlclose(handle);
    }
};

} // namespace tffix

using namespace tffix;

// Runs each test on a fresh copy of nwind.mdb, opened through the loaded entry points. SetUp puts
// the dialog runner in place before the first open, so that a failed open cannot block on a
// message box; TearDown closes the database first and then takes the runner away. The runner
// writes to shown and messages of this object and must not outlive it.
class Tablefeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library shows its windows only when a QApplication runs, so the application is set
        // up before anything is opened.
        forms::testing::app();
        if (fixtures().isEmpty() || !QFile::exists(fixtures() + QStringLiteral("/nwind.mdb"))) {
            // The skip leaves SetUp before a database is open, yet TearDown still runs; hence its
            // check of db.
            GTEST_SKIP() << "no Access fixtures: configure with -DDAO_FIXTURES=<folder>";
        }
        ASSERT_TRUE(lib.init && lib.open && lib.close) << dlerror();
        // No window of the library may wait in a test: each one is recorded and closed.
        tablefeedSetDialogRunner([this](QDialog& d) {
            shown << d.objectName();
            if (auto* box = qobject_cast<QMessageBox*>(&d)) messages << box->text();
            // Rejected makes dbScan answer 0; after a message box the answer is not used.
            return int(QDialog::Rejected);
        });
        nwind = copy(QStringLiteral("nwind.mdb"));
        db = lib.init(0, cp(nwind), 0, vq_string());
        ASSERT_NE(0u, db);
    }
    void TearDown() override
    {
        if (db) { EXPECT_EQ(1, lib.close(db)); }
        // An empty function restores the default, dropping the lambda that holds this object's
        // address.
        tablefeedSetDialogRunner({});
    }
    QString copy(const QString& name)
    {
        const QString to = dir.filePath(name);
        QFile::copy(fixtures() + u'/' + name, to);
        // QFile::copy takes the permissions along, so a copy of a read-only fixture would be
        // read-only too.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }
    CCustomDataTable* open(const char* name, int kind, const char* text = "", string_array* names = nullptr,
                           variant_array* values = nullptr)
    {
        return lib.open(db, name, kind, text, 0, names, values);
    }
    // Leaves the table behind its last record; a caller that wants to read a field goes to the top
    // again.
    static int count(CCustomDataTable* t)
    {
        int n = 0;
        for (t->GoTop(); !t->IsEOF(); t->Skip(1)) ++n;
        return n;
    }

    Library lib;
    QTemporaryDir dir;
    QString nwind;
    unsigned long db = 0;
    QStringList shown, messages;
};

// Kinds 1, 3 and 4 are opened here and kind 2 in the next test. A refused open must give null and
// show no window, whatever the cause: a wrong kind, an unknown or empty name, an empty statement
// or a bad handle.
TEST_F(Tablefeed, TheFourKindsOpenAndAnyOtherKindDoesNot)
{
    CCustomDataTable* customers = open("Customers", 1);
    ASSERT_NE(nullptr, customers);
    EXPECT_EQ(91, count(customers));
    customers->GoTop();
    EXPECT_EQ("ALFKI", txt(customers->GetFieldValue("CustomerID")));
    EXPECT_EQ("Alfreds Futterkiste", txt(customers->GetFieldNoValue(1)));
    // CloseTable(0) is how the engine ends a table; the pointer is not used afterwards.
    EXPECT_EQ(1, customers->CloseTable(0));

    // A statement, its texts in CP1250.
    CCustomDataTable* swedes = open("", 3, "SELECT CompanyName FROM Customers WHERE Country = 'Sweden' ORDER BY 1");
    ASSERT_NE(nullptr, swedes);
    EXPECT_EQ("Berglunds snabbk\xF6p", txt(swedes->GetFieldValue("CompanyName")));
    delete swedes; // through the virtual destructor, inside the library

    // "Order Details" is no plain name: it reaches the statement in brackets.
    CCustomDataTable* lines = open("Order Details", 4, "{Order Details.ProductID}{Order Details.OrderID}");
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(2155, count(lines));
    lines->GoTop();
    EXPECT_EQ(1, static_cast<long>(lines->GetFieldValue("ProductID")));
    EXPECT_EQ(10285, static_cast<long>(lines->GetFieldValue("OrderID")));
    EXPECT_EQ(VQV_CURRENCY, lines->GetFieldValue("UnitPrice").GetType());
    lines->CloseTable(0);
    // A name that already has its brackets is accepted as well, while the field groups go without
    // them.
    CCustomDataTable* bracketed = open("[Order Details]", 4, "{Order Details.OrderID}");
    ASSERT_NE(nullptr, bracketed);
    bracketed->CloseTable(0);
    // A name or a field that would end its brackets early opens nothing.
    EXPECT_EQ(nullptr, open("Orders] UNION SELECT * FROM [Customers", 4, "{Orders.OrderID}"));
    EXPECT_EQ(nullptr, open("Orders", 4, "{Orders.OrderID] FROM Customers --}"));

    // A table whose name is no plain identifier in CP1250.
    CCustomDataTable* umsatze = open("Ums\xE4tze", 1);
    ASSERT_NE(nullptr, umsatze);
    umsatze->CloseTable(0);

    EXPECT_EQ(nullptr, open("Customers", 7));
    EXPECT_EQ(nullptr, open("NoSuchTable", 1));
    EXPECT_EQ(nullptr, open("", 1));
    EXPECT_EQ(nullptr, open("", 3, ""));
    EXPECT_EQ(nullptr, lib.open(0, "Customers", 1, "", 0, nullptr, nullptr));
    // Handles count up by one, so one this far ahead has not been given out.
    EXPECT_EQ(nullptr, lib.open(db + 1000, "Customers", 1, "", 0, nullptr, nullptr)); // unknown handle
    EXPECT_TRUE(shown.isEmpty()) << "dbOpen shows nothing";
}

// Names and values are paired by position: names[0] receives values[0]. The query's rows then show
// whether both dates arrived.
TEST_F(Tablefeed, AStoredQueryTakesItsParametersByName)
{
    string_array names;
    names.SetElementsNo(2);
    names[0] = "Beginning Date";
    names[1] = "Ending Date";
    variant_array values;
    values.SetElementsNo(2);
    values[0] = vq_date(1995, 1, 1, 0, 0);
    values[1] = vq_date(1995, 3, 31, 0, 0);
    CCustomDataTable* sales = open("Employee Sales by Country", 2, "", &names, &values);
    ASSERT_NE(nullptr, sales);
    const int rows = count(sales);
    EXPECT_GT(rows, 0);
    for (sales->GoTop(); !sales->IsEOF(); sales->Skip(1)) {
        const vq_date shipped = static_cast<vq_date>(sales->GetFieldValue("ShippedDate"));
        EXPECT_EQ(1995, shipped.GetYear());
        // The constructor of vq_date counts months from 1 and GetMonth from 0, so January to March
        // read as 0 to 2.
        EXPECT_LE(shipped.GetMonth(), 2);
    }
    EXPECT_EQ(1, sales->CloseTable(0));

    // Three names and two values: no parameter is set, and the query refuses to run.
    names.SetElementsNo(3);
    names[2] = "Country";
    EXPECT_EQ(nullptr, open("Employee Sales by Country", 2, "", &names, &values));
    // A query without parameters needs none.
    CCustomDataTable* list = open("Current Product List", 2);
    ASSERT_NE(nullptr, list);
    EXPECT_GT(count(list), 0);
    list->CloseTable(0);
}

// The ten slots are numbered 20000 to 20009. RecNo(slot) stores the position and answers the slot;
// Go(slot) returns there and answers 0. Go(1) and Go(2) mean the first and the last record and
// answer 1 and 2, so those answers are no sign of failure. 1000 stands for a refused slot number.
TEST_F(Tablefeed, PositionsAreRememberedInTenSlots)
{
    CCustomDataTable* t = open("Shippers", 1);
    ASSERT_NE(nullptr, t);
    t->GoTop();
    t->Skip(1);
    // Stored on the second record, which is why Go(20003) further down finds ShipperID 2.
    EXPECT_EQ(20003, t->RecNo(20003));
    EXPECT_EQ(1000, t->RecNo(20010)); // outside the ten slots: refused, nothing stored
    EXPECT_EQ(1000, t->RecNo(19999));
    EXPECT_EQ(1, t->Go(1)); // first, although it succeeded
    EXPECT_EQ(1, static_cast<long>(t->GetFieldValue("ShipperID")));
    EXPECT_EQ(0, t->Go(20003));
    EXPECT_EQ(2, static_cast<long>(t->GetFieldValue("ShipperID")));
    EXPECT_EQ(1000, t->Go(20010));
    EXPECT_EQ(2, static_cast<long>(t->GetFieldValue("ShipperID"))); // did not move
    // The answer 2 here equals that of Go(2) on the next line, so a caller cannot tell the two
    // apart by the number alone.
    EXPECT_EQ(2, t->Go(20005)); // a slot never filled
    EXPECT_EQ(2, t->Go(2)); // last
    EXPECT_EQ(3, static_cast<long>(t->GetFieldValue("ShipperID")));

    t->GoTop();
    // The step from the first record to before it still counts as a move and answers 0; the next
    // one has nowhere to go and answers 1. The end behaves the same way with 2.
    EXPECT_EQ(0, t->Skip(-1));
    EXPECT_EQ(1, t->IsBOF());
    EXPECT_EQ(1, t->Skip(-1));
    EXPECT_EQ(VQV_EMPTY, t->GetFieldValue("ShipperID").GetType());
    t->Go(2);
    EXPECT_EQ(0, t->Skip(1));
    EXPECT_EQ(1, t->IsEOF());
    // Even a step of 0 answers 2 at the end, so the answer tells the state and not just the move.
    EXPECT_EQ(2, t->Skip(0));
    EXPECT_EQ(2, t->Skip(1));
    EXPECT_EQ(VQV_EMPTY, t->GetFieldValue("CompanyName").GetType()); // at the end: empty, no error
    // Back on a valid record, so that the empty values below come from the unknown field and not
    // from the position.
    t->GoTop();
    EXPECT_EQ(VQV_EMPTY, t->GetFieldValue("NoSuchField").GetType());
    EXPECT_EQ(VQV_EMPTY, t->GetFieldNoValue(99).GetType());
    EXPECT_EQ(0, t->IsDeleted());

    // A table kept after CloseTable(1) is closed: Go answers 0, as for a restored position.
    EXPECT_EQ(1, t->CloseTable(1));
    EXPECT_EQ(0, t->Go(20003));
    EXPECT_EQ(1, t->Skip(1));
    EXPECT_EQ(0, t->RecNo(20000));
    EXPECT_EQ(1, t->GoTop());
    // Already closed, so the answer is 0 where closing an open table gave 1.
    EXPECT_EQ(0, t->CloseTable(0));
}

// SetOrderBy answers 1 for a table of kind 1 and leaves its order as it was, 0 for a statement and
// 1000 for an expression it refuses. A statement with an ORDER BY of its own answers 0 as well.
TEST_F(Tablefeed, AnOrderIsSetOnStatementsNotOnTables)
{
    CCustomDataTable* table = open("Shippers", 1);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(1, table->SetOrderBy("{Shippers.CompanyName}"));
    table->GoTop();
    // In the order of company names Federal Shipping would come first; shipper 1 shows that the
    // order was not applied.
    EXPECT_EQ(1, static_cast<long>(table->GetFieldValue("ShipperID")));
    table->CloseTable(0);

    CCustomDataTable* ordered = open("", 3, "SELECT * FROM Shippers ORDER BY ShipperID DESC");
    ASSERT_NE(nullptr, ordered);
    EXPECT_EQ(0, ordered->SetOrderBy("{Shippers.CompanyName}"));
    ordered->GoTop();
    EXPECT_EQ(3, static_cast<long>(ordered->GetFieldValue("ShipperID"))); // unchanged
    ordered->CloseTable(0);

    CCustomDataTable* plain = open("", 3, "SELECT * FROM Shippers");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0, plain->SetOrderBy("{Shippers.CompanyName}"));
    plain->GoTop();
    EXPECT_EQ("Federal Shipping", txt(plain->GetFieldValue("CompanyName")));
    // The closing bracket would end the quoted field name early, so the expression is refused as a
    // table name is in dbOpen.
    EXPECT_EQ(1000, plain->SetOrderBy("{Shippers.Phone] , x}"));
    plain->CloseTable(0);
}

// Seek works on the index chosen by SetIndex. Mode 0 goes to the first record at or after the key,
// and mode 1 to the last one at or before it. The answers are 0 for found, 2 for not found, 1
// without keys and 1000 for a refusal.
TEST_F(Tablefeed, IndexSeeksOnTables)
{
    CCustomDataTable* orders = open("Orders", 1);
    ASSERT_NE(nullptr, orders);
    EXPECT_EQ(0, orders->SetIndex("PrimaryKey"));
    // A failed SetIndex leaves the primary key in force: the seeks below still go by OrderID.
    EXPECT_EQ(1000, orders->SetIndex("NoSuchIndex"));
    variant_array keys;
    keys.SetElementsNo(1);
    struct Case {
        long key;
        int mode, result;
        long at;
    } cases[] = {
        {10300, 0, 0, 10300}, {10247, 0, 0, 10248}, {99999, 0, 2, 11077}, // not found: at the last
        {10300, 1, 0, 10300}, // ">" then back: the last record at or before the key
        {10300, 5, 0, 10300}, // another mode: nothing sought
    };
    for (const Case& c : cases) {
        keys[0] = c.key;
        EXPECT_EQ(c.result, orders->Seek(&keys, c.mode)) << c.key;
        if (c.result == 0 || c.key == 99999) {
            // Moves to the last record, so that a position left by an earlier case cannot pass for
            // a find. The seek is then repeated; mode 5 would not move, so its row is sought in
            // mode 0 instead.
            orders->Go(2);
            if (c.result == 0) {
                keys[0] = c.key;
                orders->Seek(&keys, c.mode == 5 ? 0 : c.mode);
            }
            EXPECT_EQ(c.at, static_cast<long>(orders->GetFieldValue("OrderID"))) << c.key;
        }
    }
    EXPECT_EQ(1, orders->Seek(nullptr, 0));
    keys.SetElementsNo(21);
    // The limit is checked on the number of keys, before their values matter.
    EXPECT_EQ(1000, orders->Seek(&keys, 0)); // more than twenty keys: refused
    orders->CloseTable(0);
}

// On a statement Seek becomes a DAO find: the seek expression gives the field and the key is
// written into the criterion as a literal. Quotes inside a key must therefore not end that
// literal.
TEST_F(Tablefeed, FindsOnStatementsWithQuotesAndDates)
{
    CCustomDataTable* t = open("Customers", 4, "{Customers.CustomerID}");
    ASSERT_NE(nullptr, t);
    variant_array keys;
    keys.SetElementsNo(1);
    t->SetSeekExpr("{Customers.CompanyName}");
    keys[0] = vq_string("Let's Stop N Shop");
    EXPECT_EQ(0, t->Seek(&keys, 0));
    EXPECT_EQ("LETSS", txt(t->GetFieldValue("CustomerID")));
    keys[0] = vq_string("Say \"Cheese\"");
    // The answer 2 says that the criterion was valid and nothing matched; a broken literal would
    // raise an exception instead.
    EXPECT_EQ(2, t->Seek(&keys, 0));
    keys[0] = vq_string("Berglunds snabbk\xF6p");
    // The records are ordered by CustomerID, so the one before Berglunds is AROUT, whatever the
    // order of the company names.
    EXPECT_EQ(0, t->Seek(&keys, 1)); // found, then the record before it
    EXPECT_EQ("AROUT", txt(t->GetFieldValue("CustomerID")));
    keys[0] = vq_string("Nobody");
    EXPECT_EQ(2, t->Seek(&keys, 1)); // not found: at the last
    EXPECT_EQ("WOLZA", txt(t->GetFieldValue("CustomerID")));

    // SetOrderBy also names the seek expression.
    EXPECT_EQ(0, t->SetOrderBy("{Customers.CompanyName}"));
    keys[0] = vq_string("ALFKI");
    // ALFKI exists as a CustomerID but not as a company name, so not finding it proves that the
    // expression has changed.
    EXPECT_EQ(2, t->Seek(&keys, 0));

    // A find DAO refuses raises 899 with the error, the criterion and the expression.
    t->SetSeekExpr("{Customers.NoSuchField}");
    try {
        t->Seek(&keys, 0);
        ADD_FAILURE() << "no exception";
    } catch (basic_exeption* e) {
        vq_string text;
        EXPECT_EQ(899u, e->GetError(&text));
        const std::string comment = txt(e->GetErrComment());
        EXPECT_NE(std::string::npos,
                  comment.find("   Called: 'Find('NoSuchField = \"ALFKI\"')', from OrderBy: '{Customers.NoSuchField}'"))
            << comment;
        EXPECT_EQ(0u, comment.find("DAO.")) << comment;
        e->Delete();
    }
    t->CloseTable(0);
}

// Years such as 1899 would turn into another century if a date reached the criterion with two
// digits. The cases lie on both sides of OLE's day 0, 30 December 1899: 1 January 1899 is day -363
// and 1 January 1900 is day 2.
TEST_F(Tablefeed, DatesOutsideTheTwoDigitCenturyFindTheirOwnRows)
{
    const QString dates = copy(QStringLiteral("DateTestDatabase.mdb"));
    // A second database beside the one of SetUp; TearDown does not know this handle, so the test
    // closes it itself.
    const unsigned long dt = lib.init(0, cp(dates), 0, vq_string());
    ASSERT_NE(0u, dt);
    CCustomDataTable* t = lib.open(dt, "", 3, "SELECT * FROM DateTest", 0, nullptr, nullptr);
    ASSERT_NE(nullptr, t);
    variant_array keys;
    keys.SetElementsNo(1);
    struct Case {
        const char* field;
        int year;
        long id;
    } cases[] = {{"DateCol", 1899, 3}, {"DateTimeCol", 1898, 3}, {"TimeCol", 1900, 3}, {"DateCol", 2021, 1}};
    for (const Case& c : cases) {
        t->SetSeekExpr((std::string("{DateTest.") + c.field + "}").c_str());
        // The row of 2021 is dated 2 December, the others 1 January.
        keys[0] = vq_date(c.year, c.year == 2021 ? 12 : 1, c.year == 2021 ? 2 : 1, 0, 0);
        try {
            ASSERT_EQ(0, t->Seek(&keys, 0)) << c.field << " " << c.year;
        } catch (basic_exeption* e) {
            ADD_FAILURE() << txt(e->GetErrComment());
            e->Delete();
            // A case that throws is recorded as a failure, and the remaining ones still run.
            continue;
        }
        EXPECT_EQ(c.id, static_cast<long>(t->GetFieldValue("IDCol"))) << c.field << " " << c.year;
        const vq_date got = static_cast<vq_date>(t->GetFieldValue(c.field));
        EXPECT_EQ(c.year, got.GetYear());
    }
    t->CloseTable(0);
    EXPECT_EQ(1, lib.close(dt));
}

// Compares tables, fields and queries with the output of the mdbtools programs, which read the
// same copy by a separate way. Indexes, relations and parameters are checked against fixed facts
// about the Northwind file.
TEST_F(Tablefeed, TheMetadataIsWhatMdbtoolsRead)
{
    const QStringList own = toolLines(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), nwind});
    // With -S the list includes the system tables. dbGetTablesNo counts those too, so the total is
    // compared with this list and the names with the shorter one.
    const QStringList all
        = toolLines(QStringLiteral("mdb-tables"), {QStringLiteral("-S"), QStringLiteral("-1"), nwind});
    if (own.isEmpty()) { GTEST_SKIP() << "mdbtools not installed"; }
    ASSERT_EQ(int(all.size()), dbGetTablesNo(db));
    // mdb-schema's columns, table by table.
    std::map<QString, QStringList> columns;
    QString current;
    // A line such as CREATE TABLE [Order Details] starts a table; the indented lines after it that
    // begin with a bracketed name are its columns.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE \\[(.+)\\]$"));
    static const QRegularExpression column(QStringLiteral("^\\s+\\[(.+?)\\]\\s"));
    for (const QString& line : toolLines(QStringLiteral("mdb-schema"), {nwind})) {
        const auto t = table.match(line);
        if (t.hasMatch()) current = t.captured(1);
        const auto c = column.match(line);
        if (c.hasMatch() && !current.isEmpty()) columns[current] << c.captured(1);
    }
    QStringList named;
    // Taken from the tables that give their details. If none does, it stays -1 and the check after
    // the loop fails.
    int relations = -1;
    for (int i = 0; i < dbGetTablesNo(db); ++i) {
        CTblInfo info;
        const int r = dbGetTableInfo(db, i, info);
        EXPECT_GT(info.m_nFields, 0) << i; // counted for a system table too
        if (!r) {
            EXPECT_EQ(0, info.m_strName.Len()) << "a system table gives no name";
            continue;
        }
        const QString name = uni(info.m_strName);
        named << name;
        EXPECT_EQ(txt(info.m_strName), txt(info.m_strAlias));
        relations = info.m_nRelations;
        QStringList fields;
        for (int f = 0; f < info.m_nFields; ++f) {
            CFldInfo field;
            ASSERT_EQ(1, dbGetFieldInfo(db, i, f, field));
            fields << uni(field.m_strName);
        }
        // Compared as lists, so the order of the fields has to agree as well.
        EXPECT_EQ(columns[name], fields) << name.toStdString();
        CFldInfo beyond;
        // Positions count from 0, so the number of fields is the first position that does not
        // exist.
        EXPECT_EQ(0, dbGetFieldInfo(db, i, info.m_nFields, beyond));
        if (name == QStringLiteral("Order Details")) {
            bool primary = false;
            for (int x = 0; x < info.m_nIndexes; ++x) {
                CIdxInfo idx;
                ASSERT_EQ(1, dbGetIdxInfo(db, i, x, idx));
                if (idx.m_bPrimary) {
                    primary = true;
                    // The key spans two fields and their order matters: OrderID leads. The size is
                    // asserted before the array is read.
                    ASSERT_EQ(2, idx.m_nFields);
                    EXPECT_EQ("OrderID", txt(idx.m_pFields[0].m_strName));
                    EXPECT_EQ("ProductID", txt(idx.m_pFields[1].m_strName));
                    EXPECT_EQ(0, idx.m_pFields[0].m_bDescending);
                    EXPECT_TRUE(idx.m_bUnique);
                }
                delete[] idx.m_pFields; // the caller's
            }
            EXPECT_TRUE(primary);
        }
    }
    named.sort();
    QStringList ownSorted = own;
    // Both lists are sorted because the two programs need not give the tables in the same order.
    ownSorted.sort();
    EXPECT_EQ(ownSorted, named);

    // Relations belong to the database: any table gives the same.
    ASSERT_GT(relations, 0);
    CRelInfo a, b;
    ASSERT_EQ(1, dbGetRelInfo(db, 0, 0, a));
    // Another table with the same relation position; since the table is not used, the two records
    // must agree.
    ASSERT_EQ(1, dbGetRelInfo(db, 3, 0, b));
    EXPECT_EQ(txt(a.m_strName), txt(b.m_strName));
    EXPECT_EQ(txt(a.m_strForeignTable), txt(b.m_strForeignTable));
    EXPECT_EQ(a.m_nFields, b.m_nFields);
    ASSERT_GT(a.m_nFields, 0);
    EXPECT_EQ(txt(a.m_pFields[0].m_strName), txt(b.m_pFields[0].m_strName));
    // Each filling made an array of its own, so both are freed.
    delete[] a.m_pFields;
    delete[] b.m_pFields;
    CRelInfo none;
    EXPECT_EQ(0, dbGetRelInfo(db, 0, relations, none));
    // A refused position leaves the array pointer null, so there is nothing to free.
    EXPECT_EQ(nullptr, none.m_pFields);

    // The queries, as mdb-queries lists them.
    QStringList queries;
    for (int q = 0; q < dbGetQueriesNo(db); ++q) {
        CQueryInfo info;
        ASSERT_EQ(1, dbGetQueryInfo(db, q, info));
        queries << uni(info.m_strName);
        EXPECT_GT(info.m_strSQL.Len(), 0);
        if (uni(info.m_strName) == QStringLiteral("Employee Sales by Country")) {
            // The country is not among the parameters: the query has just the two dates set in the
            // test of stored queries.
            ASSERT_EQ(2, dbGetQueryParamCount(db, q));
            CParamInfo p;
            ASSERT_EQ(1, dbGetQueryParamInfo(db, q, 0, p));
            EXPECT_EQ("Beginning Date", txt(p.m_strName));
            EXPECT_EQ(8, p.m_nType); // dbDate
            EXPECT_GT(dbGetQueryFieldCount(db, q), 0);
            CFldInfo f;
            EXPECT_EQ(1, dbGetQueryFieldInfo(db, q, 0, f));
            EXPECT_GT(f.m_strName.Len(), 0);
        }
        if (uni(info.m_strName) == QStringLiteral("Current Product List")) {
            EXPECT_EQ(0, dbGetQueryParamCount(db, q));
        }
    }
    const QStringList listed
        = toolLines(QStringLiteral("mdb-queries"), {QStringLiteral("-L"), QStringLiteral("-1"), nwind});
    // As sets, since the order in which the two list the queries is of no account.
    EXPECT_EQ(std::set<QString>(listed.begin(), listed.end()), std::set<QString>(queries.begin(), queries.end()));
    EXPECT_EQ(0, dbGetQueryParamCount(db, dbGetQueriesNo(db))); // out of range

    // The handle 0 and unknown handles reach nothing.
    CTblInfo t;
    // A mark that no call may overwrite: a refused handle has to leave the record as it was.
    t.m_nFields = 77;
    CQueryInfo q;
    for (unsigned long h : {0ul, db + 1000}) {
        EXPECT_EQ(0, dbGetTablesNo(h));
        EXPECT_EQ(0, dbGetTableInfo(h, 0, t));
        EXPECT_EQ(0, dbGetQueriesNo(h));
        EXPECT_EQ(0, dbGetQueryInfo(h, 0, q));
        EXPECT_EQ(0, dbGetQueryFieldCount(h, 0));
    }
    EXPECT_EQ(77, t.m_nFields); // untouched
}

// Replaces the runner of SetUp three times: to photograph the message box, to cancel the file
// window and to choose a file in it. The default runner would show these windows modally and wait
// for a person.
TEST_F(Tablefeed, AFailedOpenIsToldAndTheFileWindowChoosesADatabase)
{
    // A missing file: DAO's description in the box, photographed as the user sees it.
    tablefeedSetDialogRunner([this](QDialog& d) {
        shown << d.objectName();
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            messages << box->text();
            // DAO gave a description, so the box has no icon; the critical icon is kept for errors
            // without one.
            EXPECT_EQ(QMessageBox::NoIcon, box->icon());
        }
        d.show();
        // Lets the pending events run, so that the window is painted before it is grabbed.
        forms::testing::settle();
        EXPECT_TRUE(d.grab().save(screenshot(QStringLiteral("tablefeed_dao_box"))));
        return int(QDialog::Accepted);
    });
    const QString missing = dir.filePath(QStringLiteral("brak.mdb"));
    EXPECT_EQ(0u, lib.init(0, cp(missing), 0, vq_string()));
    ASSERT_EQ(1, messages.size());
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("DAO: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("brak.mdb")));
    // A Windows path of the settings: backslashes, the drive dropped.
    messages.clear();
    // A path like /tmp/x/nwind.mdb is given as C:\tmp\x\nwind.mdb and has to reach the same file.
    const QString windows = QStringLiteral("C:") + QString(nwind).replace(u'/', u'\\');
    const unsigned long again = lib.init(0, cp(windows), 0, vq_string());
    EXPECT_NE(0u, again);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(1, lib.close(again));
    // The first close erased the entry, since no table was attached; an unknown handle is answered
    // with 1 as well.
    EXPECT_EQ(1, lib.close(again)); // twice: nothing more

    // The file window: cancelled, nothing opens and nothing is said.
    shown.clear();
    messages.clear();
    tablefeedSetDialogRunner([this](QDialog& d) {
        shown << d.objectName();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(0u, dbScan());
    // One window in the list means that cancelling brought up no message box.
    EXPECT_EQ(QStringList{QStringLiteral("TablefeedOpen")}, shown);
    // Chosen: the database opens.
    tablefeedSetDialogRunner([this](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        EXPECT_NE(nullptr, files);
        if (!files) return int(QDialog::Rejected);
        EXPECT_EQ(QStringList({QStringLiteral("Databases (*.mdb)"), QStringLiteral("All Files (*)")}),
                  files->nameFilters());
        EXPECT_EQ(QStringLiteral("mdb"), files->defaultSuffix());
        // The name typed below has no folder, so the window must already stand in the folder of
        // the copies.
        files->setDirectory(dir.path());
        files->resize(720, 420);
        files->show();
        forms::testing::waitUntil([&] { return files->findChild<QLineEdit*>() != nullptr; }, 5000);
        forms::testing::settle();
        EXPECT_TRUE(files->grab().save(screenshot(QStringLiteral("tablefeed_file_window"))));
        // The name typed into the window's name box, as a person would.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(nullptr, name);
        if (name) name->setText(QStringLiteral("nwind.mdb"));
        // QFileDialog declares accept as protected. Called through QDialog it is public, and being
        // virtual it still runs the file window's own version, which checks the typed name.
        static_cast<QDialog*>(files)->accept();
        EXPECT_EQ(QStringList{nwind}, files->selectedFiles());
        EXPECT_EQ(int(QDialog::Accepted), files->result());
        // Passes on what accept decided; dbScan opens the file only when this is Accepted.
        return files->result();
    });
    // The same file is now open twice, under the handle of SetUp and under this one, and closing
    // this one leaves the other alone.
    const unsigned long chosen = dbScan();
    ASSERT_NE(0u, chosen);
    CCustomDataTable* t = lib.open(chosen, "Shippers", 1, "", 0, nullptr, nullptr);
    ASSERT_NE(nullptr, t);
    // Closed under a living table: the table reads as closed and ends safely.
    EXPECT_EQ(1, lib.close(chosen));
    EXPECT_EQ(1, t->GoTop());
    EXPECT_EQ(0, t->CloseTable(0));
}
