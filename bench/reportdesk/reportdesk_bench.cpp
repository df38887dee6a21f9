// The report manager's queue worked off: 80 print commands taken through the intake of
// its DDE item, then run one after another on the report engine to PDF, the suite clock
// moved to each delayed action. Items are jobs, so the time per job reads off directly.
//
// A report of 100 pages with 20 report functions on each, printed to PDF, beside the same
// report with plain texts in their places: the difference is the time of the 2000
// requests (their path through the request box, the dispatch and the answers).
//
// Contractors by turnover: DKTMP made and filled by a report's start-up code over 10 000
// customers with two invoices each, the report printing the 5 000 that reach the
// threshold. Items are contractors.
//
// An invoice of 2 000 lines (about 100 pages) printed to PDF with the shipped invoice
// definition: the company, the contractor, each line with its goods item, the VAT by rate,
// the sums and the amount in words. Items are lines; the requests the engine asked and the
// time spent answering them are counters per printout.
//
// With SCALE_SET (a kept data set of the demo builder, scripts/scale): last month's sales
// and purchase VAT registers of the ledger printed to PDF with the shipped definitions, as
// the ledger's print panel asks for them (the month's sums row its record), on a copy of
// the set.

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/PrintFrm.h"
#include "tools/reports/shipped_reports.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "platform/engine/c4.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"

#include "platform/system/sysclock.h"
#include "report/engine/report_builder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <string>
#include <benchmark/benchmark.h>

namespace {

void runPending()
{
    while (tim7pendingCount() > 0) {
        const QString action = tim7pendingText(0);
        tim7delAction(action.section(QLatin1Char(','), 0, 0));
        sysclock::advanceMs(300);
        evntS[0] = action;
        raiseEvent(EVNT_TIMER, EVSRC_GENERAL, 0);
    }
}

void startApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "reportdesk_bench";
    static char* argv[] = {name, nullptr};
    // Kept to the process's end: destroyed among the exit handlers, its windows would reach
    // thread storage that is already gone.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The manager on the folders under root: the report engine prints to PDF files of the
// local folder.
void setUpDesk(const QString& root)
{
    fl4setProgramFolder(root);
    fl4.reportsFolder = root + QStringLiteral("RAPORTY\\");
    fl4.localFolder = root + QStringLiteral("TEMP\\");
    fl4.dataFolder = root + QStringLiteral("DANE\\");
    fl4.indexFolder = fl4.dataFolder;
    registerProgram(
        [](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
        },
        [] {});
    ib7seam::enable();
    pr7setPrinters({{QStringLiteral("Biuro"), QStringLiteral("—")}}, QStringLiteral("Biuro"));
    rp7set.printText = false;
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)));
}

// The manager on the folders of a new folder, its tables to be made through the data
// layer (quietly): the folder's path.
QString deskWithTables(const QTemporaryDir& dir)
{
    startApplication();
    const QString root = dir.path() + QLatin1Char('/');
    for (const char* sub : {"RAPORTY", "TEMP", "DANE"}) QDir(root).mkpath(QString::fromLatin1(sub));
    setUpDesk(root);
    fileOptions = FL4_NOBOX | FL4_QUIET;
    z4initEngine();
    return root;
}

// 100 pages: a record of DOKUMENT per page, 20 cells on it, each a report function when
// `requests`, else a plain text of the same length.
void HundredPages(benchmark::State& state, bool requests)
{
    startApplication();
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    for (const char* sub : {"RAPORTY", "TEMP", "DANE"}) QDir(root).mkpath(QString::fromLatin1(sub));
    CODE4* c = d4init_v();
    DATA4* t = c->create((root + QStringLiteral("DANE/DOKUMENT.DBF")).toStdString(), {{"NAZWA", 'C', 10, 0}});
    for (int i = 0; i < 100 && t; ++i) {
        d4appendStartVB(t, 0);
        d4blank(t);
        d4append(t);
    }
    if (t) c->close(t);
    code4initUndo(c);
    static const char* const functions[] = {"{#SLOWNIEZL(1234.56)}",
                                            "{#SLOWNIE(987654)}",
                                            "{#RZYMSKA(1999)}",
                                            "{#NAZWAMIESIACA(11)}",
                                            "{#WINDATE(20260302)}",
                                            "{#NUMTOWIN(46000)}",
                                            "{#CBTONUM(20260302)}",
                                            "{#LASTDAY(20260201)}",
                                            "{#NZL(12345.678)}",
                                            "{#FNUM0(42,6)}",
                                            "{#FORMNUM(12.5,10)}",
                                            "{#FSTR(Ala,8,P)}",
                                            "{#INT(-2.5)}",
                                            "{#FRC(3.14159,3)}",
                                            "{#MOD(17,5)}",
                                            "{#AND(12,10)}",
                                            "{#STRONA}",
                                            "{#RECNO(DOKUMENT)}",
                                            "{#RECCOUNT(DOKUMENT)}",
                                            "{#DB_MMDD(5)}"};
    ReportBuilder b;
    b.title("Strony");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    const int band = b.band(3, 12000, "DOKUMENT");
    for (int i = 0; i < 20; ++i) {
        const std::string plain(std::strlen(functions[i]), 'x');
        b.cell(band, (i % 2) * 5000, (i / 2) * 500, 5000, 450, requests ? functions[i] : plain.c_str());
    }
    b.save((root + QStringLiteral("RAPORTY/S.vqr")).toStdString());
    setUpDesk(root);
    DrukarzFrm& f = drukarz();
    for (auto _ : state) {
        f.setItem(QStringLiteral("<R RP7PRINT,S.vqr , , 0,Dokument,0>"));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("the job left in the queue");
    }
    // The printout's size: the two reports' PDF files come out alike.
    state.counters["pdf_bytes"] = double(QFileInfo(rp7pdfFile()).size());
    state.SetItemsProcessed(state.iterations() * 100); // pages
}

void BM_HundredPagesTwentyRequestsEach(benchmark::State& state) { HundredPages(state, true); }
void BM_HundredPagesPlainTexts(benchmark::State& state) { HundredPages(state, false); }

void BM_EightyPrintJobs(benchmark::State& state)
{
    startApplication();
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    for (const char* sub : {"RAPORTY", "TEMP", "DANE"}) QDir(root).mkpath(QString::fromLatin1(sub));
    ReportBuilder b;
    b.title("Zestawienie");
    const int band = b.band(1, 1000);
    b.cell(band, 0, 0, 8000, 600, "Wydruk z kolejki");
    b.save((root + QStringLiteral("RAPORTY/X.vqr")).toStdString());
    setUpDesk(root);
    DrukarzFrm& f = drukarz();
    for (auto _ : state) {
        for (int i = 0; i < kRp7MaxJobs; ++i)
            f.setItem(QStringLiteral("<R RP7PRINT,X.vqr , , 0,Dokument,0> #%1").arg(i));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("jobs left in the queue");
    }
    state.SetItemsProcessed(state.iterations() * kRp7MaxJobs);
}

void BM_TurnoverOfTenThousandContractors(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = deskWithTables(dir);
    constexpr int kContractors = 10000;
    dbHndl rozlicz = 0;
    const auto openAll = [&] {
        return dbf4openOsoby(hOsoby, 0) && dbf4openDokument(hDokument, 0) && dbf4openRozlicz(rozlicz, 0)
            && dbf4openMagazyny(hMagazyny, 0);
    };
    for (int pass = 0; pass < 5 && !openAll(); ++pass) fl4closeAll();
    const QString branch = fl4.branchId;
    const auto put = [](dbHndl h, const char* name, const QString& text) {
        z4writeStr(text, h, z4fieldNumber(h, QString::fromLatin1(name)));
    };
    for (int i = 1; i <= kContractors; ++i) {
        const QString id = QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        z4appendStart(hOsoby, 0);
        z4blank(hOsoby);
        put(hOsoby, "IDLAN", branch);
        put(hOsoby, "IDDK", id);
        put(hOsoby, "NAZWA", QStringLiteral("Odbiorca %1").arg(i));
        put(hOsoby, "TYP", QStringLiteral("K"));
        z4writeLong(i, hOsoby, z4fieldNumber(hOsoby, QStringLiteral("INDEKS")));
        z4append(hOsoby);
        for (int k = 0; k < 2; ++k) {
            z4appendStart(hDokument, 0);
            z4blank(hDokument);
            put(hDokument, "IDLAN", branch);
            put(hDokument, "IDDK2", id);
            put(hDokument, "RDOK", QStringLiteral("V"));
            put(hDokument, "IDM", QStringLiteral("001"));
            z4writeDate(QStringLiteral("2026031%1").arg(k), hDokument,
                        z4fieldNumber(hDokument, QStringLiteral("DATA")));
            z4writeDouble((i % 2 ? 40.0 : 60.0) * (k + 1), hDokument,
                          z4fieldNumber(hDokument, QStringLiteral("SNETTO")));
            z4append(hDokument);
        }
    }
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    ReportBuilder b;
    b.title("Obroty kontrahentów");
    b.startScript("{#CREATEDKTMPDB_1}{#PREPAREDKTMPDB_1(0,20260101,20261231,150,,1)}");
    b.table("DKTMP", "DKTMP.DBF");
    for (const char* t : {"OSOBY", "DOKUMENT", "ROZLICZ", "MAGAZYNY"}) b.table(t, (std::string(t) + ".DBF").c_str());
    b.cell(b.band(3, 300, "DKTMP"), 0, 0, 9000, 280, "{DKTMP.NAZWA} {DKTMP.SUM}");
    b.save((root + QStringLiteral("RAPORTY/K.vqr")).toStdString());
    DrukarzFrm& f = drukarz();
    for (auto _ : state) {
        f.setItem(QStringLiteral("<R RP7PRINT,K.vqr , , 0,Dokument,0>"));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("the job left in the queue");
    }
    state.SetItemsProcessed(state.iterations() * kContractors);
}

void BM_InvoiceOfTwoThousandLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = deskWithTables(dir);
    constexpr int kLines = 2000, kGoods = 200;
    const auto openAll = [&] {
        return dbf4openDokument(hDokument, 0) && dbf4openTowDok(hTowDok, 0) && dbf4openTowHurt(hTowHurt, 0)
            && dbf4openOsoby(hOsoby, 0) && dbf4openFirmy(hFirmy, 0) && dbf4openMagazyny(hMagazyny, 0) && slow4open(0);
    };
    // An open that makes its table closes them all: a pass a table.
    for (int pass = 0; pass < 12 && !openAll(); ++pass) fl4closeAll();
    slow4fillDefaults();
    const QString branch = fl4.branchId;
    const auto append = [](dbHndl h, std::initializer_list<std::pair<const char*, QString>> texts,
                           std::initializer_list<std::pair<const char*, double>> numbers) {
        z4appendStart(h, 0);
        z4blank(h);
        for (const auto& [name, text] : texts) z4writeStr(text, h, z4fieldNumber(h, QString::fromLatin1(name)));
        // Whole numbers as the data layer writes ids and counts (a character field's digits too).
        for (const auto& [name, n] : numbers) {
            const std::int16_t field = z4fieldNumber(h, QString::fromLatin1(name));
            if (n == std::floor(n))
                z4writeLong(std::int32_t(n), h, field);
            else
                z4writeDouble(n, h, field);
        }
        z4append(h);
    };
    const auto id = [](int n) { return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')); };
    append(hFirmy, {{"IDLAN", QStringLiteral("@")}, {"NAZWASK", QStringLiteral("1")}}, {{"IDFI", 0}});
    append(hFirmy,
           {{"IDLAN", branch},
            {"NAZWA", QStringLiteral("Hurtownia Papiernicza")},
            {"NIP", QStringLiteral("879-102-34-66")}},
           {{"IDFI", 1}});
    append(hOsoby, {{"IDLAN", branch}, {"IDDK", id(1)}, {"NAZWA", QStringLiteral("Biuro Rachunkowe")}},
           {{"INDEKS", 1}});
    for (int g = 1; g <= kGoods; ++g)
        append(hTowHurt, {{"IDLAN", branch}, {"IDT", id(g)}, {"NAZWA", QStringLiteral("Towar numer %1").arg(g)}},
               {{"VAT", 1 + g % 2}, {"JEDNOSTKA", 1}});
    double net = 0;
    for (int l = 1; l <= kLines; ++l) {
        const double price = 1.25 + l % 17;
        net += price * (1 + l % 3);
        append(hTowDok,
               {{"IDLAN", branch},
                {"IDF", id(1)},
                {"POZ", QStringLiteral("%1").arg(l, 4, 10, QLatin1Char('0'))},
                {"IDT", id(1 + l % kGoods)},
                {"IDM", QStringLiteral("001")},
                {"RDOK", QStringLiteral("V")}},
               {{"VAT", 1 + l % 2}, {"ILOSC", 1 + l % 3}, {"CENA", price}});
    }
    append(hDokument,
           {{"IDLAN", branch},
            {"IDF", id(1)},
            {"IDDK2", id(1)},
            {"IDM", QStringLiteral("001")},
            {"RDOK", QStringLiteral("V")},
            {"TYP", QStringLiteral("ZV")},
            {"NUMER", QStringLiteral("FV 1/2026")}},
           {{"SNETTO", net}, {"SBRUTTO", net * 1.2}, {"ILEPOZ", kLines}});
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    if (!writeShippedReports((root + QStringLiteral("RAPORTY/")).toStdString())) state.SkipWithError("no definitions");
    DrukarzFrm& f = drukarz();
    std::int64_t requests = 0, ns = 0, before = 0, beforeNs = 0;
    for (auto _ : state) {
        rp7requestTotal(&before, &beforeNs);
        f.setItem(QStringLiteral("<R RP7PRINT,t_v1.vqr ,DOKUMENT,1,Dokument,0> <PR ><*F O R Y G I N A Ł*><*P  *>"));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("the job left in the queue");
        std::int64_t after = 0, afterNs = 0;
        rp7requestTotal(&after, &afterNs);
        requests += after - before;
        ns += afterNs - beforeNs;
    }
    const double runs = double(state.iterations());
    state.counters["requests"] = double(requests) / runs;
    state.counters["request_ms"] = double(ns) / 1e6 / runs;
    state.counters["pdf_bytes"] = double(QFileInfo(rp7pdfFile()).size());
    state.SetItemsProcessed(state.iterations() * kLines);
}

// Last month's VAT register (the sales one when `sales`, else the purchases) of a copy of
// the kept set SCALE_SET.
void VatRegister(benchmark::State& state, bool sales)
{
    const QString set = QString::fromLocal8Bit(qgetenv("SCALE_SET"));
    if (set.isEmpty()) return state.SkipWithError("no data set (SCALE_SET)");
    QTemporaryDir dir;
    const QString root = deskWithTables(dir);
    for (const char* sub : {"DANE", "INDEKSY"}) {
        const QDir d(set + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : d.entryList(QDir::Files))
            if (!f.startsWith(QLatin1Char('.'))) QFile::copy(d.filePath(f), root + QStringLiteral("DANE/") + f);
    }
    sysclock::setNow(QDateTime::currentDateTime());
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyyMM01"));
    dbHndl kpir = 0;
    for (int pass = 0; pass < 10 && dbf4openKpir(kpir, 0) == 0; ++pass) fl4closeAll();
    if (kpir == 0) return state.SkipWithError("no ledger in the set");
    // The month's sums row.
    std::int32_t row = 0, entries = 0;
    const int fTyp = z4fieldNumber(kpir, QStringLiteral("TYP")), fRej = z4fieldNumber(kpir, QStringLiteral("REJ"));
    const int fData = z4fieldNumber(kpir, QStringLiteral("DATA"));
    for (std::int32_t r = 1, n = z4recCount(kpir); r <= n; ++r) {
        if (z4go(kpir, r) != 0 || z4deleted(kpir)) continue;
        const QString typ = z4readStr(kpir, fTyp).trimmed();
        const QString day = z4readDate(kpir, fData);
        if (typ == QLatin1String("-S") && z4readStr(kpir, fRej).trimmed().isEmpty() && day == lastMonth) row = r;
        if (typ.startsWith(QLatin1Char('X')) && day.left(6) == lastMonth.left(6)) ++entries;
    }
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    if (row == 0) return state.SkipWithError("no sums row of last month");
    if (!writeShippedReports((root + QStringLiteral("RAPORTY/")).toStdString())) state.SkipWithError("no definitions");
    DrukarzFrm& f = drukarz();
    for (auto _ : state) {
        f.setItem(QStringLiteral("<R RP7GPRINT,%1.vqr ,KPIR,%2,Taxbook,0> ")
                      .arg(sales ? QStringLiteral("k_rvs1") : QStringLiteral("k_rvz1"))
                      .arg(row));
        runPending();
        if (task_GetCount() != 0) state.SkipWithError("the job left in the queue");
    }
    state.counters["entries"] = double(entries);
    state.counters["pdf_bytes"] = double(QFileInfo(rp7pdfFile()).size());
    // The printout's pages: the page objects of its PDF.
    QFile pdf(rp7pdfFile());
    if (pdf.open(QIODevice::ReadOnly))
        state.counters["pages"]
            = double(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))));
    // SCALE_PDF keeps the last printout (its text compared between builds).
    const QString keep = QString::fromLocal8Bit(qgetenv("SCALE_PDF"));
    if (!keep.isEmpty()) {
        const QString to = keep + (sales ? QStringLiteral("_s.pdf") : QStringLiteral("_z.pdf"));
        QFile::remove(to);
        QFile::copy(rp7pdfFile(), to);
    }
}

void BM_SalesVatRegisterOfLastMonth(benchmark::State& state) { VatRegister(state, true); }
void BM_PurchaseVatRegisterOfLastMonth(benchmark::State& state) { VatRegister(state, false); }
BENCHMARK(BM_SalesVatRegisterOfLastMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PurchaseVatRegisterOfLastMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK(BM_InvoiceOfTwoThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TurnoverOfTenThousandContractors)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EightyPrintJobs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HundredPagesTwentyRequestsEach)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HundredPagesPlainTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
