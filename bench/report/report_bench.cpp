// The report engine on a report of 100 pages: 2 000 lines of one table, 20 to a page,
// generated and written to PDF, and generated as text and written to a text file.
#include "report/engine/report_builder.h"
#include "report/engine/report_engine.h"
#include "report/model/report.h"

#include "platform/engine/c4.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// QApplication keeps references to argc and argv for its whole life, so they are static, and the
// object itself is never deleted.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Made once, outside the timed loops: the table and the report definition lie in one temporary
// folder, which also takes the printouts and is removed with the fixture at exit. The application
// is created first because QPrinter needs one.
struct Fixture {
    Fixture()
    {
        application();
        data = dir.path().toStdString();
        CODE4* c = d4init_v();
        DATA4* t = c->create(data + "/LINES.DBF", {{"NR", 'N', 6, 0}, {"NAZWA", 'C', 30, 0}, {"WARTOSC", 'N', 12, 2}});
        for (int i = 1; i <= 2000; ++i) {
            d4appendStartVB(t, 0);
            d4blank(t);
            f4assignLong(d4fieldJVB(t, 1), i);
            f4assign(d4fieldJVB(t, 2), ("Towar numer " + std::to_string(i)).c_str());
            // Multiples of 1.25 need at most two decimals, so the field stores them exactly.
            f4assignDouble(d4fieldJVB(t, 3), i * 1.25);
            d4append(t);
        }
        c->close(t);
        code4initUndo(c);
        ReportBuilder b;
        // A height of 29700 less 1000 at top and bottom leaves 27700. The heading and 20 lines of
        // 1300 take 27000; the remaining 700 are too little for another line but hold the closing
        // band of 500, so the total does not open page 101.
        b.page(21000, 29700, 1000).startScript("{suma = 0}").table("LINES", "LINES.DBF");
        const int head = b.band(2, 1000);
        b.cell(head, 0, 0, 10000, 800, "Zestawienie - strona {PageNo}");
        // The start script sets suma to 0 and this band's script adds WARTOSC for each record, so
        // the closing band prints 1.25 * 2 001 000 = 2501250.00.
        const int line = b.band(3, 1300, "LINES", "{suma = suma + WARTOSC}");
        b.cell(line, 0, 0, 2000, 1000, "{NR}");
        b.cell(line, 2000, 0, 10000, 1000, "{NAZWA}");
        b.cell(line, 12000, 0, 5000, 1000, "{STR(WARTOSC, 2)}");
        const int end = b.band(7, 500);
        b.cell(end, 0, 0, 10000, 450, "Razem {STR(suma, 2)}");
        report = data + "/lines.vqr";
        b.save(report);
    }
    QTemporaryDir dir;
    std::string data, report;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_HundredPagesToPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new engine each pass, so no pages carry over and reading the definition is part of the
        // measured time.
        CReportEngine e;
        e.SetDBPath(f.data.c_str());
        e.SetReportPath(f.report.c_str());
        if (e.GenerateReport(nullptr, nullptr) != 0 || e.GetPagesNo() != 100) state.SkipWithError("generation");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(f.data + "/lines.pdf"));
        if (e.PrintReport(&printer, -1, -1, 1) != 0) state.SkipWithError("pdf");
    }
}
BENCHMARK(BM_HundredPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HundredPagesToText(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        CReportEngine e;
        e.SetDBPath(f.data.c_str());
        // Text output is chosen before generation, because the pages themselves are generated as
        // text. The file name matters only to PrintReport, which therefore gets no printer.
        e.SetOutput(1);
        e.SetReportPath(f.report.c_str());
        if (e.GenerateReport(nullptr, nullptr) != 0) state.SkipWithError("generation");
        state.counters["pages"] = e.GetPagesNo();
        e.SetFileOutput(1);
        e.SetOutputFileName((f.data + "/lines.txt").c_str());
        if (e.PrintReport(nullptr, -1, -1, 1) != 0) state.SkipWithError("text");
    }
}
BENCHMARK(BM_HundredPagesToText)->Unit(benchmark::kMillisecond)->Iterations(5);

// A definition of 60 000 cells saved into memory and loaded back: the save grows its
// image in doubling steps, so it costs a few times the load, not the square of its size.
struct BigDefinition {
    BigDefinition()
    {
        ReportBuilder b;
        b.page(21000, 29700, 1000);
        const int band = b.band(2, 1000);
        // Cells 20 apart share a position, for example i = 0 and i = 20 both at x = 0. The overlap
        // does no harm, as this definition is only saved and loaded, never generated.
        for (int i = 0; i < 60000; ++i) b.cell(band, (i % 20) * 1000, 0, 1000, 800, "{NR}");
        const std::string path = dir.path().toStdString() + "/big.vqr";
        b.save(path);
        report.LoadReport(vq_string(path.c_str()), 0);
        ReportBinaryBlock block;
        report.SaveReport(vq_string(""), vq_string(""), 1, 0, 1, &block);
        // The image is copied out before the block goes back through FreeMem, so it outlives the
        // memory that SaveReport handed over.
        image.assign(static_cast<unsigned char*>(block.data), static_cast<unsigned char*>(block.data) + block.size);
        CReport::FreeMem(block.data);
    }
    QTemporaryDir dir;
    CReport report;
    std::vector<unsigned char> image;
};

BigDefinition& big()
{
    static BigDefinition d;
    return d;
}

void BM_SaveSixtyThousandCells(benchmark::State& state)
{
    BigDefinition& d = big();
    for (auto _ : state) {
        ReportBinaryBlock block;
        // Success is 1 here, while GenerateReport and PrintReport report it as 0. Each pass frees
        // its own block, or the images would pile up.
        if (d.report.SaveReport(vq_string(""), vq_string(""), 1, 0, 1, &block) != 1) state.SkipWithError("save");
        state.counters["bytes"] = block.size;
        CReport::FreeMem(block.data);
    }
}
BENCHMARK(BM_SaveSixtyThousandCells)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadSixtyThousandCells(benchmark::State& state)
{
    BigDefinition& d = big();
    for (auto _ : state) {
        CReport r;
        ReportBinaryBlock block;
        block.size = static_cast<std::int32_t>(d.image.size());
        // The block only borrows the vector's memory, which serves every pass, so it must not go
        // to FreeMem as a saved block does.
        block.data = d.image.data();
        if (r.LoadReport(vq_string(""), 1, nullptr, &block) <= 0) state.SkipWithError("load");
    }
}
BENCHMARK(BM_LoadSixtyThousandCells)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
