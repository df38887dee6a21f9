// Opening nwind.mdb and reading its largest table whole; the SQLite copy made once
// per database and reused by every query afterwards.
#include "platform/dao/dao.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives the path of a private copy of the fixture, made by the first call that finds it, in a
// static folder that lasts until the process ends. The benchmarks therefore share one copy and
// leave the fixture itself alone. Without the fixture the path stays empty, which each benchmark
// turns into a skip, and the next call looks for it again.
QString nwind()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        // The shared fixtures' folder, as the build was configured (DAO_FIXTURES).
        const QString src = QStringLiteral(DAO_FIXTURES "/nwind.mdb");
        if (QFile::exists(src)) {
            path = dir.filePath(QStringLiteral("nwind.mdb"));
            QFile::copy(src, path);
        }
    }
    return path;
}

void OpenAndReadOrderDetails(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    // Counts over all passes together; kAvgIterations then divides by the number of passes, so the
    // counter shows the rows of one pass.
    long rows = 0;
    for (auto _ : state) {
        // Built inside the loop, so that every pass pays for opening the file as well as for the
        // walk.
        dao::Database db;
        db.open(f);
        dao::Recordset rs(&db);
        rs.open(dao::Recordset::Table, QStringLiteral("Order Details"));
        int64_t sum = 0;
        for (; !rs.isEOF(); rs.moveNext()) {
            sum += rs.fieldValue(2).toCurrency();
            ++rows;
        }
        // Uses the sum, so that the compiler can't drop the additions as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenAndReadOrderDetails)->Unit(benchmark::kMillisecond);

void FirstQueryCopiesTables(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    for (auto _ : state) {
        // A new Database for each pass: the copy belongs to the database, so one opened before the
        // loop would be copied into on the first pass only.
        dao::Database db;
        db.open(f);
        dao::Recordset rs(&db);
        rs.open(dao::Recordset::Snapshot, QStringLiteral("Order Details Extended"));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(FirstQueryCopiesTables)->Unit(benchmark::kMillisecond);

void LaterQueriesReuseTheCopy(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    dao::Database db;
    db.open(f);
    {
        // Makes the copy before the timing starts. The inner block closes this recordset again,
        // while db, which stays open through the loop, keeps the copy.
        dao::Recordset warm(&db);
        warm.open(dao::Recordset::Snapshot, QStringLiteral("Order Details Extended"));
    }
    for (auto _ : state) {
        dao::Recordset rs(&db);
        rs.open(dao::Recordset::Snapshot, QStringLiteral("Order Details Extended"));
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(LaterQueriesReuseTheCopy)->Unit(benchmark::kMillisecond);

void EmployeeSalesByCountry(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    dao::Database db;
    db.open(f);
    dao::QueryDef qd(&db);
    qd.open(QStringLiteral("Employee Sales by Country"));
    // Both parameters are set once, before the loop; each pass opens a new recordset from the same
    // definition, so the time is that of running the query for 1 January to 31 December 1995.
    qd.setParamValue(QStringLiteral("Beginning Date"), dao::Variant::fromDate(1995, 1, 1));
    qd.setParamValue(QStringLiteral("Ending Date"), dao::Variant::fromDate(1995, 12, 31));
    for (auto _ : state) {
        dao::Recordset rs(&db);
        rs.open(&qd);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(EmployeeSalesByCountry)->Unit(benchmark::kMillisecond);

void CrosstabQuarterlyOrders(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    dao::Database db;
    db.open(f);
    dao::QueryDef qd(&db);
    qd.open(QStringLiteral("Quarterly Orders by Product"));
    // The definition is opened outside the loop, which leaves only the running of the crosstab in
    // the time.
    for (auto _ : state) {
        dao::Recordset rs(&db);
        rs.open(&qd);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(CrosstabQuarterlyOrders)->Unit(benchmark::kMillisecond);

void SeekOnPrimaryKey(benchmark::State& state)
{
    QString f = nwind();
    if (f.isEmpty()) {
        state.SkipWithError("no Access fixtures: configure with -DDAO_FIXTURES=<folder>");
        return;
    }
    dao::Database db;
    db.open(f);
    dao::Recordset rs(&db);
    rs.open(dao::Recordset::Table, QStringLiteral("Orders"));
    // seek works on the current index of a table recordset, so the index is chosen before the
    // first seek.
    rs.setCurrentIndex(QStringLiteral("PrimaryKey"));
    int key = 10248;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rs.seek(QStringLiteral(">="), {dao::Variant::fromLong(key)}));
        // Steps through the 830 keys 10248 to 11077 and starts again: after 11076 comes 11077,
        // then 10248. Successive seeks thus look for different records, and with ">=" a gap in the
        // numbers would still land on the next key.
        key = key == 11077 ? 10248 : key + 1;
    }
}
BENCHMARK(SeekOnPrimaryKey);

} // namespace
