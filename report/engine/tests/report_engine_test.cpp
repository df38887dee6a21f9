// The report engine through its routines: definitions made by the builder, generated
// over a fixture folder of documents and their lines, kept as pages, printed to PDF
// (read back with pdftotext), drawn at zooms, written as text and sent as raw jobs;
// the request handler, the stop window and a source library loaded by name.
#include "report/engine/report_builder.h"
#include "report/engine/report_engine.h"
#include "report/engine/report_feeds.h"

#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "reportengine_tests";
    static char* argv[] = {name, nullptr};
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QString screenshotPath(const QString& base)
{
    QString dir = qEnvironmentVariable("SUITE_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = QStringLiteral(REPORT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return QDir(dir).filePath(base + QStringLiteral(".png"));
}

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Line {
    const char* idf;
    const char* name;
    const char* value;
};

// A data folder: DOKUMENT (three documents of two contractors) and TOW_DOK (their
// lines, with the tag TDOKIDF on IDF in TOW_DOK.CDX), built with the table engine.
class Folder {
public:
    Folder()
    {
        data = dir.filePath("DANE").toStdString();
        local = dir.filePath("TEMP").toStdString();
        QDir().mkpath(QString::fromStdString(data));
        QDir().mkpath(QString::fromStdString(local));
        CODE4* c = d4init_v();
        DATA4* doc
            = c->create(data + "/DOKUMENT.DBF",
                        {{"IDF", 'C', 6, 0}, {"NRDOK", 'C', 12, 0}, {"KONTR", 'C', 20, 0}, {"SUMA", 'N', 12, 2}});
        const char* docs[][4] = {{"000001", "FV 1/2026", "Alfa", "10.50"},
                                 {"000002", "FV 2/2026", "Alfa", "4.25"},
                                 {"000003", "FV 3/2026", "Beta", "100.00"}};
        for (auto& r : docs) add(doc, {{"IDF", r[0]}, {"NRDOK", r[1]}, {"KONTR", r[2]}, {"SUMA", r[3]}});
        c->close(doc);
        DATA4* lines
            = c->create(data + "/TOW_DOK.DBF", {{"IDF", 'C', 6, 0}, {"NAZWA", 'C', 30, 0}, {"WARTOSC", 'N', 12, 2}},
                        {{"TDOKIDF", "IDF", "", false, false}});
        std::vector<Line> all = {{"000001", "Zeszyt A5", "2.50"},
                                 {"000002", "Ołówek HB", "1.25"},
                                 {"000001", "Długopis", "8.00"},
                                 {"000002", "Gumka", "3.00"},
                                 {"000003", "Taśma klejąca", "100.00"}};
        for (const Line& l : all) add(lines, {{"IDF", l.idf}, {"NAZWA", cp(l.name)}, {"WARTOSC", l.value}});
        c->close(lines);
        code4initUndo(c);
    }

    static std::string cp(const char* utf8)
    {
        const QByteArray b = cp1250::fromUnicode(QString::fromUtf8(utf8));
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }

    static void add(DATA4* t, const std::vector<std::pair<const char*, std::string>>& values)
    {
        ASSERT_EQ(0, d4appendStartVB(t, 0));
        d4blank(t);
        for (const auto& [name, value] : values) f4assign(d4fieldJVB(t, d4fieldNumber(t, name)), value.c_str());
        ASSERT_EQ(0, d4append(t));
    }

    void setUp(CReportEngine& e) const
    {
        e.SetDBPath(data.c_str());
        e.SetIdxPath(data.c_str());
        e.SetLocalPath(local.c_str());
        e.CrtSetLineStyle(0, "+-+||+-+++++|-+");
    }

    std::string file(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    std::string data, local;
};

// The documents report: a page head with the page number, each document's header and
// its lines (their values summed), a foot per contractor and the total at the end.
ReportBuilder documentsReport(long pageHeight = 29700, const char* relation = "IDF")
{
    ReportBuilder b;
    b.page(21000, pageHeight, 1000).title("Dokumenty").startScript("{suma = 0: gs = 0}");
    b.table("DOKUMENT", "DOKUMENT.DBF").detail("TOW_DOK", "TOW_DOK.DBF", "DOKUMENT", relation, relation);
    const int head = b.band(2, 700);
    b.cell(head, 0, 0, 12000, 600, "Strona {PageNo}");
    const int group = b.band(4, 700, "", "", "", "KONTR");
    b.cell(group, 0, 0, 12000, 600, "Kontrahent {KONTR}");
    const int doc = b.band(3, 700, "DOKUMENT");
    b.cell(doc, 0, 0, 12000, 600, "Dokument {NRDOK}");
    const int line = b.band(3, 600, "TOW_DOK", "{suma = suma + WARTOSC: gs = gs + WARTOSC}");
    b.cell(line, 1000, 0, 9000, 500, "{NAZWA}");
    b.cell(line, 10000, 0, 5000, 500, "{STR(WARTOSC, 2)}");
    const int foot = b.band(5, 700, "", "", "{gs = 0}", "KONTR");
    b.cell(foot, 0, 0, 15000, 600, "Razem {KONTR}: {STR(gs, 2)}");
    const int end = b.band(7, 700);
    b.cell(end, 0, 0, 15000, 600, "Ogółem: {STR(suma, 2)}");
    const int pageFoot = b.band(6, 500);
    b.cell(pageFoot, 0, 0, 15000, 450, "Koniec strony {PageNo}");
    return b;
}

// The pages as text: text output written to a file, split at the form feeds.
QStringList textPages(CReportEngine& e, const std::string& file)
{
    e.SetFileOutput(1);
    e.SetOutputFileName(file.c_str());
    EXPECT_EQ(0, e.PrintReport(nullptr, -1, -1, 1));
    e.SetFileOutput(0);
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList pages = cp1250::toUnicode(f.readAll()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Generates the report file in text output and answers its pages.
QStringList generateText(CReportEngine& e, const Folder& f, const std::string& report, int* result = nullptr)
{
    e.SetOutput(1);
    e.SetReportPath(report.c_str());
    const int r = e.GenerateReport(nullptr, nullptr);
    if (result)
        *result = r;
    else
        EXPECT_EQ(0, r) << e.GetLastErrDescr();
    return textPages(e, f.file("out.txt"));
}

QString pdfText(CReportEngine& e, const QString& pdf, int first, int last, int copies)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_EQ(0, e.PrintReport(&printer, first, last, copies));
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// A click at a place of a window: the widget that lies there gets the press and the
// release, as from the pointer.
void clickAt(QWidget* window, QPoint place)
{
    QWidget* target = window->childAt(place);
    if (!target) target = window;
    const QPoint local = target->mapFrom(window, place);
    const QPoint global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class ReportEngine : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    Folder folder;
};

TEST_F(ReportEngine, OneDocumentGivesItsHeaderOnceAndOnlyItsLines)
{
    ReportBuilder b = documentsReport();
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));

    CReportEngine e;
    folder.setUp(e);
    e.SetFirstRecNo(2, "dokument");
    QStringList pages = generateText(e, folder, report);
    ASSERT_EQ(1, pages.size());
    const QString& p = pages[0];
    EXPECT_EQ(1, p.count(QStringLiteral("Dokument FV 2/2026"))) << p.toStdString();
    EXPECT_FALSE(p.contains(QStringLiteral("FV 1/2026")));
    EXPECT_TRUE(p.contains(QString::fromUtf8("Ołówek HB"))) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("Gumka")));
    EXPECT_FALSE(p.contains(QStringLiteral("Zeszyt")));
    EXPECT_FALSE(p.contains(QString::fromUtf8("Taśma")));
    EXPECT_TRUE(p.contains(QString::fromUtf8("Ogółem: 4.25"))) << p.toStdString();

    // 0: every document, each contractor's foot with its own sum.
    e.SetFirstRecNo(0, "DOKUMENT");
    pages = generateText(e, folder, report);
    const QString all = pages.join(QString());
    for (const char* want : {"Dokument FV 1/2026", "Dokument FV 2/2026", "Dokument FV 3/2026", "Kontrahent Alfa",
                             "Kontrahent Beta", "Razem Alfa: 14.75", "Razem Beta: 100.00", "Ogółem: 114.75"})
        EXPECT_EQ(1, all.count(QString::fromUtf8(want))) << want << "\n" << all.toStdString();
    // The lines of each document follow their header.
    EXPECT_LT(all.indexOf(QStringLiteral("FV 1/2026")), all.indexOf(QStringLiteral("Zeszyt A5")));
    EXPECT_LT(all.indexOf(QString::fromUtf8("Długopis")), all.indexOf(QStringLiteral("FV 2/2026")));
    EXPECT_LT(all.indexOf(QStringLiteral("Razem Alfa")), all.indexOf(QStringLiteral("Kontrahent Beta")));

    // A relation that no tag serves walks the whole detail table to the same lines.
    ASSERT_TRUE(documentsReport(29700, "TRIM(IDF) + \"-\"").save(folder.file("scan.vqr")));
    EXPECT_EQ(pages, generateText(e, folder, folder.file("scan.vqr")));

    e.SetFirstRecNo(9, "DOKUMENT");
    int r = 0;
    generateText(e, folder, report, &r);
    EXPECT_EQ(28, r);
    e.SetFirstRecNo(1, "NIEMA");
    generateText(e, folder, report, &r);
    EXPECT_EQ(17, r);
}

// The documents table waiting as the backup of a rebuild stopped between the steps of its
// exchange (the unfinished new table beside it): the report puts it back and prints every
// document, as from the whole folder.
TEST_F(ReportEngine, ATableWaitingAsTheBackupOfAStoppedRebuildPrints)
{
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(documentsReport().save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetFirstRecNo(0, "DOKUMENT");
    const QStringList whole = generateText(e, folder, report);
    const QString dane = QString::fromStdString(folder.data) + "/";
    ASSERT_TRUE(QFile::copy(dane + "DOKUMENT.DBF", dane + "TMP_REP.DBF"));
    ASSERT_TRUE(QFile::rename(dane + "DOKUMENT.DBF", dane + "DOKUMENT.BCK"));
    EXPECT_EQ(generateText(e, folder, report), whole);
    EXPECT_TRUE(QFile::exists(dane + "DOKUMENT.DBF"));
    EXPECT_FALSE(QFile::exists(dane + "DOKUMENT.BCK"));
    EXPECT_FALSE(QFile::exists(dane + "TMP_REP.DBF"));
}

TEST_F(ReportEngine, TheRangeLimitsTheWalkOfTheMainTable)
{
    struct Case {
        const char* key;
        const char* from;
        const char* to;
        long first;
        const char* printed; // the documents, in order
    };
    const Case cases[] = {
        {"NRDOK", "\"FV 2\"", "", 0, "23"}, {"NRDOK", "", "\"FV 1/2026\"", 0, "1"},
        {"SUMA", "5", "50", 0, "1"},        {"SUMA", "5", "50", 3, "3"}, // one record named: the range does not apply
        {"", "5", "50", 0, "123"}, // no key: no range
    };
    for (const Case& c : cases) {
        ReportBuilder b;
        b.table("DOKUMENT", "DOKUMENT.DBF").range(c.key, c.from, c.to);
        b.cell(b.band(3, 600), 0, 0, 9000, 500, "Dok{IDF}");
        const std::string report = folder.file("range.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        e.SetFirstRecNo(c.first, "DOKUMENT");
        const QString all = generateText(e, folder, report).join(QString());
        QString printed;
        for (const QString& t : all.split(QStringLiteral("Dok00000")).mid(1)) printed += t.left(1);
        EXPECT_EQ(QString::fromLatin1(c.printed), printed) << c.key << " " << c.from << " " << c.to;
    }
}

// A range whose key is a tag's expression is sought on the tag, its bounds key beginnings,
// and its records print in record order; it holds with a record named in another table.
TEST_F(ReportEngine, ARangeOnATagsKeyIsSoughtAndWalkedInRecordOrder)
{
    const struct {
        const char* from;
        const char* to;
        long document; // named in DOKUMENT
        const char* printed; // the lines' documents, in order
    } cases[]
        = {{"\"000002\"", "\"000002\"", 0, "22"},  {"\"000002\"", "", 0, "223"}, {"", "\"000001\"", 0, "11"},
           {"\"00000\"", "\"00000\"", 0, "12123"}, {"\"000004\"", "", 0, ""},    {"\"000003\"", "\"000003\"", 2, "3"}};
    for (const auto& c : cases) {
        ReportBuilder b;
        b.table("TOW_DOK", "TOW_DOK.DBF").table("DOKUMENT", "DOKUMENT.DBF").range("idf", c.from, c.to);
        b.cell(b.band(3, 600, "TOW_DOK"), 0, 0, 9000, 500, "Poz{IDF}");
        const std::string report = folder.file("tagrange.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        e.SetFirstRecNo(c.document, "DOKUMENT");
        const QString all = generateText(e, folder, report).join(QString());
        QString printed;
        for (const QString& t : all.split(QStringLiteral("Poz00000")).mid(1)) printed += t.left(1);
        EXPECT_EQ(QString::fromLatin1(c.printed), printed) << c.from << " " << c.to << " " << c.document;
    }
}

// The main table's order: the tag of the entry's index expression, record order without one
// or when no tag has it; a window's selection of the main table's file (its tag, key range
// and filter) chooses the records and their order, unless the report has a range of its own.
TEST_F(ReportEngine, TheMainTableIsWalkedInTheOrderItsEntryNames)
{
    const struct {
        const char* order;
        const char* printed; // the lines' documents, in order
        const char* table = ""; // the window's selection
        const char* tag = "";
        const char* from = "";
        const char* upper = "";
        const char* filter = "";
        bool ranged = false; // the report's own range, documents 1 and 2
        int result = 0;
    } cases[] = {
        {"", "12123"},
        {"IDF", "11223"},
        {"idf", "11223"},
        {"NAZWA", "12123"},
        {"", "11223", "tow_dok", "tdokidf"},
        {"IDF", "123", "TOW_DOK", "", "", "", "WARTOSC > 2.6"},
        {"", "22", "TOW_DOK", "TDOKIDF", "000002", "000003"},
        {"", "23", "TOW_DOK", "TDOKIDF", "000002", "", "WARTOSC > 1.5"},
        {"", "12123", "DOKUMENT", "TDOKIDF", "", "", "WARTOSC > 2.6"}, // another table's window
        {"", "12123", "TOW_DOK", "NIEMA"}, // a tag the table lacks
        {"", "1212", "TOW_DOK", "TDOKIDF", "", "", "WARTOSC > 2.6", true},
        {"", "", "TOW_DOK", "", "", "", "WARTOSC >", false, 32},
    };
    for (const auto& c : cases) {
        ReportBuilder b;
        b.table("TOW_DOK", "TOW_DOK.DBF").order(c.order);
        if (c.ranged) b.range("idf", "\"000001\"", "\"000002\"");
        b.cell(b.band(3, 600), 0, 0, 9000, 500, "Poz{IDF}");
        const std::string report = folder.file("order.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        e.SetMainSelection(c.table, c.tag, c.from, c.upper, c.filter);
        int result = -1;
        const QString all = generateText(e, folder, report, &result).join(QString());
        EXPECT_EQ(c.result, result) << c.filter;
        QString printed;
        for (const QString& t : all.split(QStringLiteral("Poz00000")).mid(1)) printed += t.left(1);
        if (c.result == 0)
            EXPECT_EQ(QString::fromLatin1(c.printed), printed) << c.order << " " << c.tag << " " << c.filter;
    }
}

// A record named for the main table prints that record alone; named for another table of
// the report, it stands current there while the main table is walked whole.
TEST_F(ReportEngine, ARecordNamedForAnotherTableStandsThereWhileTheMainTableIsWalked)
{
    const auto all = [](const char* number) {
        QStringList rows;
        for (const char* name : {"Zeszyt A5", "Ołówek HB", "Długopis", "Gumka", "Taśma klejąca"})
            rows << QString::fromUtf8(name) + QStringLiteral(" (") + QLatin1String(number) + QLatin1Char(')');
        return rows;
    };
    const struct {
        const char* alias;
        long record;
        QStringList printed;
    } cases[] = {{"DOKUMENT", 2, all("FV 2/2026")},
                 {"TOW_DOK", 2, {QStringLiteral("Ołówek HB (FV 1/2026)")}},
                 {"", 0, all("FV 1/2026")}};
    for (const auto& c : cases) {
        ReportBuilder b;
        b.table("TOW_DOK", "TOW_DOK.DBF").table("DOKUMENT", "DOKUMENT.DBF");
        b.cell(b.band(3, 600, "TOW_DOK"), 0, 0, 15000, 500, "|{TRIM(NAZWA)} ({TRIM(DOKUMENT->NRDOK)})");
        const std::string report = folder.file("named.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        e.SetFirstRecNo(c.record, c.alias);
        QStringList rows;
        for (const QString& line : generateText(e, folder, report).join(QString()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1Char('|'))) rows << line.trimmed().mid(1);
        EXPECT_EQ(c.printed, rows) << c.alias;
    }
}

TEST_F(ReportEngine, ATableNamedOutsideTheFoldersIsRefused)
{
    for (const char* source : {"../DANE/DOKUMENT.DBF", "/etc/passwd", ".."}) {
        ReportBuilder b;
        b.table("DOKUMENT", source);
        b.cell(b.band(3, 600), 0, 0, 9000, 500, "{NRDOK}");
        const std::string report = folder.file("out.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        int r = 0;
        generateText(e, folder, report, &r);
        EXPECT_EQ(25, r) << source;
    }
}

TEST_F(ReportEngine, APageBreakRepeatsThePageHeadAndPagesPrintAsAsked)
{
    // A page that holds the head and about six bands.
    ReportBuilder b = documentsReport(5000);
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetOutput(0);
    e.SetReportPath(report.c_str());
    ASSERT_EQ(0, e.GenerateReport(nullptr, nullptr)) << e.GetLastErrDescr();
    const int n = e.GetPagesNo();
    ASSERT_GE(n, 4);
    EXPECT_EQ(794, e.GetPageWidth());
    EXPECT_EQ(189, e.GetPageHeight());

    QTemporaryDir dir;
    const QString all = pdfText(e, dir.filePath("all.pdf"), -1, -1, 2);
    QStringList pages = all.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_EQ(2 * n, pages.size()) << all.toStdString();
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Strona %1").arg(i + 1))) << pages[i].toStdString();
        // The page foot closes every page, below its last band.
        const QString foot = QStringLiteral("Koniec strony %1").arg(i + 1);
        EXPECT_TRUE(pages[i].trimmed().endsWith(foot)) << pages[i].toStdString();
        EXPECT_EQ(pages[i].trimmed(), pages[i + n].trimmed());
    }
    // The PDF's first page as a picture for a person to look at.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
             dir.filePath("all.pdf"), screenshotPath(QStringLiteral("report_pdf_page1")).chopped(4)});
    const QImage shown(screenshotPath(QStringLiteral("report_pdf_page1")));
    EXPECT_EQ(496, shown.width()); // 21 cm at 60 dpi
    EXPECT_NEAR(118, shown.height(), 1); // 5 cm
    const QString some = pdfText(e, dir.filePath("some.pdf"), 2, 3, 1);
    pages = some.split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_EQ(2, pages.size());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Strona 3")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Strona 4")));
    // A range past the last page prints nothing; one running past it stops at the last.
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("none.pdf"));
        EXPECT_EQ(0, e.PrintReport(&printer, n + 3, n + 5, 1));
        EXPECT_FALSE(QFileInfo(dir.filePath("none.pdf")).size() > 0);
    }
    pages = pdfText(e, dir.filePath("tail.pdf"), n - 1, n + 5, 1).split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_EQ(1, pages.size());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Strona %1").arg(n)));

    // Printing at once generates and prints every page once.
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("now.pdf"));
        ASSERT_EQ(0, e.PrintImmediately(nullptr, &printer));
    }
    const QString now = runTool(QStringLiteral("pdftotext"), {dir.filePath("now.pdf"), QStringLiteral("-")});
    EXPECT_EQ(n, now.count(QLatin1Char('\f')));
    EXPECT_EQ(1, now.count(QString::fromUtf8("Ogółem: 114.75")));

    e.ClearPapers();
    EXPECT_EQ(0, e.GetPagesNo());
    EXPECT_EQ(0, e.GetPageWidth());
    // A name in the reports folder is found there; one that climbs out is refused.
    {
        CReportEngine named;
        folder.setUp(named);
        named.SetModulesPath(folder.dir.path().toUtf8().constData());
        named.SetReportPath("dok.vqr");
        EXPECT_EQ(0, named.GenerateReport(nullptr, nullptr));
        EXPECT_EQ(n, named.GetPagesNo());
        named.SetModulesPath(folder.data.c_str());
        named.SetReportPath("../dok.vqr");
        EXPECT_EQ(19, named.GenerateReport(nullptr, nullptr));
        // A definition cut at a section's boundary is refused with its error, not printed
        // as an empty report.
        QFile original(folder.dir.filePath(QStringLiteral("dok.vqr")));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        const qsizetype cells = bytes.indexOf("#CELLS#");
        ASSERT_GT(cells, 4);
        QFile cut(folder.dir.filePath(QStringLiteral("cut.vqr")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(cells - 4));
        cut.close();
        named.SetModulesPath(folder.dir.path().toUtf8().constData());
        named.SetReportPath("cut.vqr");
        EXPECT_EQ(19, named.GenerateReport(nullptr, nullptr));
        EXPECT_STREQ(named.GetLastErrDescr(), "Nie można wczytać raportu cut.vqr");
        EXPECT_EQ(0, named.GetPagesNo());
    }
    // Generating again without naming the report keeps it.
    ASSERT_EQ(0, e.GenerateReport(nullptr, nullptr));
    EXPECT_EQ(n, e.GetPagesNo());
}

// While the pages go to the printer the program's events are handled (a request to end it
// among them), not held back until the last page.
TEST_F(ReportEngine, EventsAreHandledWhileThePagesArePrinted)
{
    ReportBuilder b = documentsReport(5000);
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetReportPath(report.c_str());
    ASSERT_EQ(0, e.GenerateReport(nullptr, nullptr)) << e.GetLastErrDescr();
    ASSERT_GE(e.GetPagesNo(), 2);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    bool printing = false, heard = false;
    QTimer::singleShot(0, [&] { heard = printing; });
    printing = true;
    EXPECT_EQ(0, e.PrintReport(&printer, -1, -1, 1));
    printing = false;
    EXPECT_TRUE(heard);
}

TEST_F(ReportEngine, AGrowingCellTallerThanAPageGoesOnOverTheNextPages)
{
    // Sixty numbered words, one to a line, in a cell that grows; a page holds about
    // twenty lines.
    std::string words;
    for (int i = 1; i <= 60; ++i) words += "w" + std::to_string(i) + "\n";
    ReportBuilder::CellStyle growing;
    growing.grow = true;
    ReportBuilder b;
    b.page(21000, 6000, 500).table("DOKUMENT", "DOKUMENT.DBF");
    b.cell(b.band(2, 500), 0, 0, 9000, 450, "Strona {PageNo}");
    b.cell(b.band(1, 500), 0, 0, 9000, 450, words.c_str(), growing);
    b.cell(b.band(1, 500), 0, 0, 9000, 450, "Po tekście");
    const std::string report = folder.file("grow.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetFirstRecNo(1, "DOKUMENT");
    const QStringList pages = generateText(e, folder, report);
    ASSERT_GE(pages.size(), 3);
    QStringList seen;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Strona %1").arg(p + 1))) << pages[p].toStdString();
        for (const QString& line : pages[p].split(QStringLiteral("\r\n")))
            if (line.trimmed().startsWith(QLatin1Char('w'))) seen << line.trimmed();
    }
    QStringList want;
    for (int i = 1; i <= 60; ++i) want << QStringLiteral("w%1").arg(i);
    EXPECT_EQ(want, seen);
    EXPECT_TRUE(pages.last().contains(QString::fromUtf8("Po tekście")));
}

TEST_F(ReportEngine, PagesDrawAtTheirZoom)
{
    ReportBuilder b = documentsReport();
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetReportPath(report.c_str());
    ASSERT_EQ(0, e.GenerateReport(nullptr, nullptr));
    for (int zoom : {20, 100, 300}) {
        e.SetZoom(zoom);
        EXPECT_EQ(zoom, e.GetZoom());
        QImage img(static_cast<int>(e.GetPageWidth() * zoom / 100), static_cast<int>(e.GetPageHeight() * zoom / 100),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        ASSERT_EQ(0, e.PrintPage(&p, 0));
        EXPECT_EQ(-1, e.PrintPage(&p, 1));
        p.end();
        ASSERT_TRUE(img.save(screenshotPath(QStringLiteral("report_page_zoom_%1").arg(zoom))));
        // Ink in the first band at the scaled place, none below the last band.
        auto inkIn = [&](double x0, double y0, double x1, double y1) {
            for (int y = static_cast<int>(y0 * zoom / 100); y < static_cast<int>(y1 * zoom / 100); ++y)
                for (int x = static_cast<int>(x0 * zoom / 100); x < static_cast<int>(x1 * zoom / 100); ++x)
                    if (qGray(img.pixel(x, y)) < 200) return true; // small text is grey
            return false;
        };
        EXPECT_TRUE(inkIn(38, 38, 300, 60)) << zoom; // "Strona 1" at 1 cm
        EXPECT_FALSE(inkIn(38, 700, 700, 1040)) << zoom;
        EXPECT_TRUE(inkIn(38, 1064, 300, 1085)) << zoom; // the page foot just above the bottom margin
    }
    e.SetZoom(5);
    EXPECT_EQ(20, e.GetZoom());
    e.SetZoom(1000);
    EXPECT_EQ(300, e.GetZoom());
}

TEST_F(ReportEngine, ARecordingHandlerGetsRequestsAndItsAnswersPrint)
{
    ReportBuilder b;
    b.table("DOKUMENT", "DOKUMENT.DBF").startScript("{v = \"q\"}");
    const int head = b.band(1, 3000);
    b.cell(head, 0, 0, 15000, 500, "Dzisiaj {#DZISIAJ}");
    b.cell(head, 0, 500, 15000, 500, "X {#X(17,abc)} {#X(10 + 7,v)}");
    b.cell(head, 0, 1000, 15000, 500, "Sumy {#N3 + #N3} {#C14 + 1} {#EMPTY3 + 1} [{#NONE}]");
    b.cell(head, 0, 1500, 15000, 500, "{NTab(5)= 12.5}{a= 1:b= 2}{NTab(5) + a + b}");
    b.cell(head, 0, 2000, 15000, 500, "{#EVAL}");
    const std::string report = folder.file("req.vqr");
    ASSERT_TRUE(b.save(report));

    CReportEngine e;
    folder.setUp(e);
    std::vector<std::string> seen;
    e.SetDestHWND([&](CReportEngine& engine, const char* request) {
        seen.emplace_back(request);
        const std::string r = request;
        if (r == "#DZISIAJ") engine.ReturnSpecValue("18.12.2026", 0);
        if (r == "#N3") engine.ReturnSpecValue("2.5", 3);
        if (r == "#C14") engine.ReturnSpecValue("1.2345", 14);
        if (r == "#EMPTY3") engine.ReturnSpecValue("", 3);
        if (r.rfind("#X(", 0) == 0) engine.ReturnSpecValue(request, 0);
        if (r == "#EVAL") {
            // The engine evaluates inside a request: the report's arrays and fields.
            char buf[200];
            const int n = engine.Evaluate("{NTab(5)}/{DOKUMENT->NRDOK}", buf, sizeof buf);
            engine.ReturnSpecValue(std::string(buf, static_cast<std::size_t>(n)).c_str(), 0);
        }
    });
    const QStringList pages = generateText(e, folder, report);
    ASSERT_EQ(1, pages.size());
    const QString& p = pages[0];
    for (const char* want :
         {"Dzisiaj 18.12.2026", "X #X(17,abc) #X(17,q)", "Sumy 5 2.2345 1 []", "15.5", "12.5/FV 1/2026"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(want))) << want << "\n" << p.toStdString();
    const std::vector<std::string> want
        = {"#DZISIAJ", "#X(17,abc)", "#X(17,q)", "#N3", "#N3", "#C14", "#EMPTY3", "#NONE", "#EVAL"};
    EXPECT_EQ(want, seen);
}

TEST_F(ReportEngine, BreakReportAndErrorsEndTheRunWithTheirNumbers)
{
    struct Case {
        const char* cell;
        int result;
    };
    const Case cases[] = {{"{BreakReport}", 10000},
                          {"{NIEMA->NRDOK}", 17},
                          {"{DOKUMENT->BRAK}", 18},
                          {"{1 + \"a\"}", 4},
                          {"{nieznana}", 6}};
    for (const Case& c : cases) {
        ReportBuilder b;
        b.table("DOKUMENT", "DOKUMENT.DBF");
        b.cell(b.band(3, 600), 0, 0, 9000, 500, c.cell);
        const std::string report = folder.file("err.vqr");
        ASSERT_TRUE(b.save(report));
        CReportEngine e;
        folder.setUp(e);
        e.SetReportPath(report.c_str());
        EXPECT_EQ(c.result, e.GenerateReport(nullptr, nullptr)) << c.cell;
        EXPECT_STRNE("", e.GetLastErrDescr()) << c.cell;
    }
    // "{BreakReport}" evaluated from an event while the report runs stops it.
    ReportBuilder b = documentsReport();
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetReportPath(report.c_str());
    bool asked = false;
    e.SetDestHWND([&](CReportEngine&, const char*) {});
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        char buf[8];
        if (e.StopWindow() && !asked) {
            asked = true;
            e.Evaluate("{BreakReport}", buf, sizeof buf);
        }
    });
    timer.start();
    EXPECT_EQ(10000, e.GenerateReport(nullptr, nullptr));
    EXPECT_TRUE(asked);
}

TEST_F(ReportEngine, AHandlerThatMovesTheTablesOrRunsASecondEngineLeavesTheWalkRight)
{
    ReportBuilder b = documentsReport();
    // Each line asks; the handler moves both tables away and runs another report.
    const int probe = b.band(3, 500, "TOW_DOK");
    b.cell(probe, 0, 0, 5000, 400, "{#MOVE}");
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    ReportBuilder other = documentsReport();
    const std::string otherReport = folder.file("other.vqr");
    ASSERT_TRUE(other.save(otherReport));

    CReportEngine plain;
    folder.setUp(plain);
    const QStringList expected = generateText(plain, folder, report);

    CReportEngine e;
    folder.setUp(e);
    int moves = 0;
    e.SetDestHWND([&](CReportEngine& engine, const char* request) {
        if (std::string(request) == "#INNER") {
            // A request inside a request moves the tables too.
            d4go(engine.GetDBHndl("TOW_DOK"), 1);
            d4bottom(engine.GetDBHndl("DOKUMENT"));
            return;
        }
        ++moves;
        DATA4* lines = engine.GetDBHndl("TOW_DOK");
        DATA4* docs = engine.GetDBHndl("DOKUMENT");
        ASSERT_TRUE(lines && docs);
        d4tagSelect(lines, nullptr);
        d4bottom(lines);
        d4top(docs);
        char buf[8];
        engine.Evaluate("{#INNER}", buf, sizeof buf);
        CReportEngine second;
        folder.setUp(second);
        second.SetOutput(1);
        second.SetReportPath(otherReport.c_str());
        EXPECT_EQ(0, second.GenerateReport(nullptr, nullptr));
        EXPECT_GE(second.GetPagesNo(), 1);
    });
    const QStringList pages = generateText(e, folder, report);
    EXPECT_EQ(5, moves);
    EXPECT_EQ(expected, pages);

    // A table that the handler opens first stays where the handler leaves it.
    ReportBuilder side;
    side.table("DOKUMENT", "DOKUMENT.DBF").table("TOW_DOK", "TOW_DOK.DBF");
    side.cell(side.band(1, 600), 0, 0, 15000, 500, "{#OPEN}[{TOW_DOK->NAZWA}]");
    ASSERT_TRUE(side.save(report));
    CReportEngine opener;
    folder.setUp(opener);
    opener.SetDestHWND([](CReportEngine& engine, const char*) {
        DATA4* lines = engine.GetDBHndl("TOW_DOK");
        ASSERT_NE(nullptr, lines);
        d4go(lines, 4);
    });
    const QStringList sidePages = generateText(opener, folder, report);
    ASSERT_FALSE(sidePages.isEmpty());
    EXPECT_TRUE(sidePages[0].contains(QStringLiteral("[Gumka]"))) << sidePages[0].toStdString();
}

TEST_F(ReportEngine, AStartScriptMakesAndFillsALocalTableThatPrints)
{
    ReportBuilder b;
    b.startScript("{#CREATETMP}{#FILLTMP}").table("TMPLIST", "TMPLIST.DBF");
    b.cell(b.band(3, 600), 0, 0, 9000, 500, "Poz. {POZ}");
    const std::string report = folder.file("tmp.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    e.SetDestHWND([&](CReportEngine& engine, const char* request) {
        const std::string r = request;
        if (r == "#CREATETMP") {
            // Made on the engine's own engine object in the local folder, closed again.
            CODE4* c = engine.GetCodeBaseHndl();
            ASSERT_NE(nullptr, c);
            EXPECT_EQ(nullptr, engine.GetDBHndl("TMPLIST")); // not there yet
            DATA4* t = c->create(folder.local + "/TMPLIST.DBF", {{"POZ", 'C', 10, 0}});
            ASSERT_NE(nullptr, t);
            c->close(t);
            engine.ReturnSpecValue("0", 3);
        }
        if (r == "#FILLTMP") {
            EXPECT_EQ(nullptr, engine.GetOpenDBHndl("TMPLIST")); // looking opens nothing
            DATA4* t = engine.GetDBHndl("tmplist");
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(t, engine.GetOpenDBHndl("TMPLIST"));
            EXPECT_STREQ("TMPLIST", engine.GetDBAlias("tmplist"));
            EXPECT_STREQ("", engine.GetDBAlias("NIEMA"));
            for (const char* v : {"pierwsza", "druga", "trzecia"}) Folder::add(t, {{"POZ", v}});
        }
    });
    const QStringList pages = generateText(e, folder, report);
    ASSERT_EQ(1, pages.size());
    for (const char* want : {"Poz. pierwsza", "Poz. druga", "Poz. trzecia"})
        EXPECT_TRUE(pages[0].contains(QString::fromLatin1(want))) << pages[0].toStdString();
}

TEST_F(ReportEngine, TheStopWindowEndsTheRunWithThePagesSoFar)
{
    ReportBuilder b = documentsReport(7000);
    b.cell(b.band(3, 400, "TOW_DOK"), 0, 0, 3000, 300, "{#STOP}");
    const std::string report = folder.file("dok.vqr");
    ASSERT_TRUE(b.save(report));
    QWidget parent;
    parent.resize(400, 300);
    CReportEngine e;
    folder.setUp(e);
    e.SetUserDlgEnviron(nullptr, &parent);
    e.SetReportPath(report.c_str());
    int asked = 0;
    e.SetDestHWND([&](CReportEngine& engine, const char*) {
        // At the third line a person presses the stop button.
        if (++asked != 3) return;
        QWidget* w = engine.StopWindow();
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(&parent, w->parentWidget());
        EXPECT_TRUE(w->isVisible());
        ASSERT_TRUE(w->grab().save(screenshotPath(QStringLiteral("report_stop_window"))));
        auto* button = w->findChild<QPushButton*>(QStringLiteral("Stop"));
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(QStringLiteral("Przerwij"), button->text());
        clickAt(w, button->mapTo(w, button->rect().center()));
    });
    EXPECT_EQ(20000, e.GenerateReport(nullptr, nullptr));
    EXPECT_EQ(3, asked);
    EXPECT_GE(e.GetPagesNo(), 1);
    EXPECT_EQ(nullptr, e.StopWindow());
}

TEST_F(ReportEngine, TextOutputFramesLettersAndPitch)
{
    ReportBuilder::CellStyle framed;
    framed.frame = true;
    framed.margin = 212; // a character and a line inside the frame
    ReportBuilder b;
    b.table("TOW_DOK", "TOW_DOK.DBF");
    b.cell(b.band(3, 1000), 0, 0, 5080, 1270, "{NAZWA}", framed);
    const std::string report = folder.file("txt.vqr");
    ASSERT_TRUE(b.save(report));

    // A table that sends "ą" (CP1250 0xB9) as 0x86 and "ł" (0xB3) as 0x92 (the bytes of
    // a printer's own code page).
    std::string table;
    for (int c = 32; c < 256; ++c) table += static_cast<char>(c);
    table[0xB9 - 32] = static_cast<char>(0x86);
    table[0xB3 - 32] = static_cast<char>(0x92);

    CReportEngine e;
    folder.setUp(e);
    e.SetMaxCpi(22, 20, 14, 12, 11, 10);
    e.CrtSetCodePage(table.c_str());
    const QStringList pages = generateText(e, folder, report);
    ASSERT_EQ(1, pages.size());
    const QStringList lines = pages[0].split(QStringLiteral("\r\n"));
    // 2 inches at 12 characters to the inch (the pitch of 10-point cells).
    QString top;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) {
            top = l.trimmed();
            break;
        }
    EXPECT_TRUE(top.startsWith(QStringLiteral("+") + QString(23, QLatin1Char('-')) + QStringLiteral("+")))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("|Zeszyt A5"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QChar(u'─')));

    // The text page on the preview: the characters in the preview font on the grid.
    QImage shot(static_cast<int>(e.GetPageWidth()), static_cast<int>(e.GetPageHeight()), QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        e.SetZoom(100);
        ASSERT_EQ(0, e.PrintPage(&p, 0));
    }
    ASSERT_TRUE(shot.save(screenshotPath(QStringLiteral("report_text_page"))));
    // Bold, italic and underlined letters allowed: the page's text asks for none, so it
    // draws as before (not every letter in all three).
    e.CrtSetFontAttr(1, 1, 1, 0);
    QImage allowed(shot.size(), QImage::Format_RGB32);
    allowed.fill(Qt::white);
    {
        QPainter p(&allowed);
        ASSERT_EQ(0, e.PrintPage(&p, 0));
    }
    EXPECT_EQ(shot, allowed);

    // The file holds CP1250 bytes, CR LF and a form feed per page.
    QFile f(QString::fromStdString(folder.file("out.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("O\xB3\xF3wek")); // "Ołówek"
    EXPECT_TRUE(bytes.contains("klej\xB9"
                               "ca")); // "klejąca"
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n\f"));

    // A printer font sends the pages raw through the table to the printer's queue.
    std::string queue, job;
    CReportEngine::SetRawJobSender([&](const std::string& q, const std::string& bytesSent) {
        queue = q;
        job = bytesSent;
        return 0;
    });
    e.CrtSetPrinterFont("Courier");
    e.CrtSetGraphFontToPrint(0);
    e.SetPrinterName("Epson_LX");
    EXPECT_EQ(0, e.PrintReport(nullptr, -1, -1, 1));
    CReportEngine::SetRawJobSender({});
    EXPECT_EQ("Epson_LX", queue);
    EXPECT_NE(std::string::npos, job.find("O\x92\xF3wek"));
    EXPECT_NE(std::string::npos,
              job.find("klej\x86"
                       "ca"));
    EXPECT_EQ(std::string::npos, job.find('\xB3'));
    EXPECT_EQ(std::string::npos, job.find('\xB9'));

    // The graphic font prints through the printer: a PDF here.
    e.CrtSetGraphFontToPrint(1);
    QTemporaryDir dir;
    const QString text = pdfText(e, dir.filePath("t.pdf"), -1, -1, 1);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Ołówek"))) << text.toStdString();

    // 12-point cells print at 10 characters to the inch: the same cell is 20 wide.
    ReportBuilder::CellStyle big = framed;
    big.fontSize = 12;
    ReportBuilder wide;
    wide.table("TOW_DOK", "TOW_DOK.DBF");
    wide.cell(wide.band(3, 1000), 0, 0, 5080, 1270, "{NAZWA}", big);
    ASSERT_TRUE(wide.save(report));
    const QStringList widePages = generateText(e, folder, report);
    ASSERT_FALSE(widePages.isEmpty());
    EXPECT_TRUE(
        widePages[0].trimmed().startsWith(QStringLiteral("+") + QString(19, QLatin1Char('-')) + QStringLiteral("+")))
        << widePages[0].toStdString();
}

TEST_F(ReportEngine, ASourceLibraryLoadedByNameIsWalkedAndFreedWithinItself)
{
    QTemporaryDir program;
    const QString lib = program.filePath(QStringLiteral("libtablefeed.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_FEED_DIR "/libstandin_feed.so"), lib));
    void* handle = dlopen(lib.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle);
    auto live = reinterpret_cast<int (*)()>(dlsym(handle, "standinLive"));
    ASSERT_NE(nullptr, live);
    CReportEngine::SetProgramFolder(program.path().toStdString());

    ReportBuilder b;
    b.table("ITEMS", "ITEMS", "TableFeed.DLL", "magazyn.mdb");
    b.cell(b.band(3, 600), 0, 0, 9000, 500, "{NAME} {QTY}{#LIVE}");
    const std::string report = folder.file("lib.vqr");
    ASSERT_TRUE(b.save(report));
    CReportEngine e;
    folder.setUp(e);
    std::vector<int> during;
    e.SetDestHWND([&](CReportEngine&, const char*) { during.push_back(live()); });
    const QStringList pages = generateText(e, folder, report);
    ASSERT_EQ(1, pages.size());
    for (const char* want : {"Zeszyt 3", "Ołówek 12", "Gumka 5"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(want))) << pages[0].toStdString();
    EXPECT_EQ((std::vector<int>{101, 101, 101}), during); // one table on one database
    EXPECT_EQ(0, live()); // both ended inside the library
    dlclose(handle);

    // Any other module is unknown.
    ReportBuilder other;
    other.table("ITEMS", "ITEMS", "odbcfeed.dll");
    other.cell(other.band(3, 600), 0, 0, 9000, 500, "{NAME}");
    ASSERT_TRUE(other.save(report));
    int r = 0;
    generateText(e, folder, report, &r);
    EXPECT_EQ(12, r);
    CReportEngine::SetProgramFolder(std::string());
}

TEST(ReportEngineArgs, ArgumentsAndPartsOfRequestTexts)
{
    int start = -1, length = -1;
    // Items end at "," and ")" only: quotes and parentheses are plain characters.
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"#TOW_STAN(1,,\"a,b\",f(2,3))", {"1", "", "\"a", "b\"", "f(2", "3"}},
        {"#FSTR(Monitor 24\",20,P)", {"Monitor 24\"", "20", "P"}},
        {"#FSTR(O'Brien,20,P)", {"O'Brien", "20", "P"}},
        {"#FSTR(Kabel (5m,20,P)", {"Kabel (5m", "20", "P"}},
        {"#FSTR({x},'a)", {"{x}", "'a"}},
        {"#FSTR(a,b", {"a"}}, // an item without its "," or ")" is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int n = 1;
        for (const std::string& item : c.items) {
            ASSERT_EQ(1, CReportEngine::c7arg(c.text, n, &start, &length)) << n;
            EXPECT_EQ(item, std::string(c.text + start, static_cast<std::size_t>(length))) << n;
            ++n;
        }
        EXPECT_EQ(0, CReportEngine::c7arg(c.text, n, &start, &length));
        EXPECT_EQ(0, start);
        EXPECT_EQ(0, length);
    }
    EXPECT_EQ(0, CReportEngine::c7arg("#DZISIAJ", 1, &start, &length));
    int pos = 0;
    const char* s = "Nr {A->B} z {C}";
    std::vector<std::string> parts;
    while (CReportEngine::c7subExpr(s, &pos, &length)) {
        parts.emplace_back(s + pos, static_cast<std::size_t>(length));
        pos += length;
    }
    EXPECT_EQ((std::vector<std::string>{"Nr ", "{A->B}", " z ", "{C}"}), parts);
}

// A numeric field holding no number (the asterisks another program writes for a value too
// wide for the field) reads as 0 and is told to the program on every read, with the
// table, the record, the field and the stored text; a number is told nothing.
struct Unreadable {
    std::string table, field, text;
    long record;
};
std::vector<Unreadable> g_unreadable;

TEST(ReportFeed, AStoredNumberThatIsNoNumberIsToldOnEveryRead)
{
    QTemporaryDir dir;
    CODE4* c = d4init_v();
    DATA4* t = c->create(dir.filePath("DOKUMENT.DBF").toStdString(), {{"ILEPOZ", 'N', 3, 0}, {"SUMA", 'N', 8, 2}});
    ASSERT_NE(t, nullptr);
    t->setAlias("DOKUMENT");
    Folder::add(t, {{"ILEPOZ", "***"}, {"SUMA", "0.00"}});
    Folder::add(t, {{"ILEPOZ", "  7"}, {"SUMA", "********"}});
    g_unreadable.clear();
    rkfeed::setFeedUnreadableNumber(
        [](const std::string& table, long record, const std::string& field, const std::string& text) {
            g_unreadable.push_back({table, field, text, record});
        });
    {
        rkfeed::CCbFeedTable feed(t);
        ASSERT_EQ(feed.Go(1), 0);
        vq_variant zero, v;
        ASSERT_TRUE(feed.field("SUMA", zero));
        ASSERT_TRUE(feed.field("ILEPOZ", v));
        EXPECT_TRUE(v == zero);
        ASSERT_TRUE(feed.field("ILEPOZ", v)); // every read
        ASSERT_EQ(feed.Go(2), 0);
        ASSERT_TRUE(feed.field("ILEPOZ", v));
        ASSERT_TRUE(feed.field("SUMA", v));
        ASSERT_EQ(g_unreadable.size(), 3u);
        EXPECT_EQ(g_unreadable[0].table, "DOKUMENT");
        EXPECT_EQ(g_unreadable[0].record, 1);
        EXPECT_EQ(g_unreadable[0].field, "ILEPOZ");
        EXPECT_EQ(g_unreadable[0].text, "***");
        EXPECT_EQ(g_unreadable[2].record, 2);
        EXPECT_EQ(g_unreadable[2].field, "SUMA");
    }
    rkfeed::setFeedUnreadableNumber(nullptr);
    code4initUndo(c);
}

} // namespace enginetest
