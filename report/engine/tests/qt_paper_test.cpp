// Pages over QPainter: a small invoice report drawn cell by cell into a PDF, read
// back with pdftotext and rendered with pdftoppm to check letters, alignment, frames
// and backgrounds; the same report on preview images and through a printer.

#include "report/engine/qt_paper.h"
#include "report/model/report.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

// A QGuiApplication for fonts and painting (offscreen in tests).
QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "reportengine_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        : new QApplication(argc, argv);
    return *a;
}

struct CellDef {
    std::int32_t left, top, width, height;
    const char* text; // code page 1250
    unsigned just; // 0 left, 0x10 right, 0x20 centre
    std::uint32_t back;
    int frame;
    int size = 10;
    int attr = 0;
};

// The invoice: a centred bold title, a header row on grey, two rows of goods on white
// with Polish letters, the sum right aligned on yellow with top and bottom lines.
const CellDef kCells[] = {
    {2000, 2000, 17000, 1500, "Faktura VAT nr 12/2026", 0x20, 0x10000000, 0, 16, 1},
    {2000, 4000, 1500, 800, "Lp.", 0x20, 0xDDDDDD, 15, 10, 1},
    {3500, 4000, 11000, 800, "Nazwa towaru", 0, 0xDDDDDD, 15, 10, 1},
    {14500, 4000, 4500, 800, "Warto\x9C\xE6", 0x10, 0xDDDDDD, 15, 10, 1},
    {2000, 4800, 1500, 800, "1", 0x20, 0xFFFFFF, 15},
    {3500, 4800, 11000, 800, "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1", 0, 0xFFFFFF, 15},
    {14500, 4800, 4500, 800, "1 234,56", 0x10, 0xFFFFFF, 15},
    {2000, 5600, 1500, 800, "2", 0x20, 0xFFFFFF, 15},
    {3500, 5600, 11000, 800, "\xA3\xF3\x64\x9F - \x8Cl\xB9sk", 0, 0xFFFFFF, 15},
    {14500, 5600, 4500, 800, "99,00", 0x10, 0xFFFFFF, 15},
    {9000, 6800, 10000, 900, "Razem: 1 333,56 z\xB3", 0x10, 0x99FFFF, 1 | 2, 12, 1},
};

void fillReport(CReport& r)
{
    for (const CellDef& d : kCells) {
        CXTextCell c;
        c.SetPos(d.left, d.top, d.width, d.height);
        c.SetExpr(vq_string(d.text));
        c.SetJustFlag(d.just, 1);
        c.SetBackColor(d.back);
        c.SetFrameAttr(d.frame);
        c.SetFontSize(d.size);
        c.SetFontAttr(d.attr);
        c.SetFontName(vq_string("Arial CE"));
        c.SetMargins(100, 150, 100, 100);
        r.cells.Insert(c, -1);
    }
}

// Draws every cell of the report at its place, as the engine does for one page.
void drawReport(CReport& r, CPaper& paper)
{
    paper.InitPaper(0, &r.page);
    paper.BeginDoc();
    for (int i = r.cells.GetFirstIndex(); i <= r.cells.GetLastIndex(); ++i) {
        CXTextCell& c = r.cells[i];
        rect box(c.GetLeft(), c.GetTop(), c.GetLeft() + c.GetWidth(), c.GetTop() + c.GetHeight());
        paper.HiMetricToLog(box);
        c.DrawTextBox(&paper, box, 100, 100, 100);
    }
    paper.EndDoc();
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pixels per HiMetric unit at dpi.
int px(std::int32_t himetric, int dpi) { return static_cast<int>(himetric * static_cast<double>(dpi) / 2540.0 + 0.5); }

bool dark(QRgb c) { return qGray(c) < 110; }

// Columns of dark pixels in a band of rows, from x0 to x1.
std::pair<int, int> inkExtent(const QImage& img, int x0, int x1, int y0, int y1)
{
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            if (dark(img.pixel(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

class Pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

// What the rendered invoice must show, at the resolution of the image.
void checkInvoice(const QImage& img, int dpi)
{
    ASSERT_FALSE(img.isNull());
    // Backgrounds: grey header, white rows, yellow sum (0x99FFFF is R FF, G FF, B 99).
    const auto near = [](QRgb c, int r, int g, int b) {
        return std::abs(qRed(c) - r) < 12 && std::abs(qGreen(c) - g) < 12 && std::abs(qBlue(c) - b) < 12;
    };
    const int headerY = px(4000 + 400, dpi);
    EXPECT_TRUE(near(img.pixel(px(14000, dpi), headerY), 0xDD, 0xDD, 0xDD));
    EXPECT_TRUE(near(img.pixel(px(14000, dpi), px(5200, dpi)), 0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(near(img.pixel(px(9500, dpi), px(7250, dpi)), 0xFF, 0xFF, 0x99));
    // Outside every cell the page stays white, the title has no background.
    EXPECT_TRUE(near(img.pixel(px(1000, dpi), px(1000, dpi)), 0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(near(img.pixel(px(3000, dpi), px(2300, dpi)), 0xFF, 0xFF, 0xFF));

    // Frames: the vertical line between "Lp." and "Nazwa towaru" crosses each row.
    const int line = px(3500, dpi);
    for (std::int32_t rowMiddle : {4400, 5200, 6000}) {
        bool found = false;
        for (int x = line - 2; x <= line + 2; ++x) found = found || dark(img.pixel(x, px(rowMiddle, dpi)));
        EXPECT_TRUE(found) << "frame at row " << rowMiddle;
    }
    // The sum cell has top and bottom lines but no side lines.
    bool side = false;
    for (int x = px(9000, dpi) - 2; x <= px(9000, dpi) + 2; ++x) side = side || dark(img.pixel(x, px(7250, dpi)));
    EXPECT_FALSE(side);
    bool top = false;
    for (int y = px(6800, dpi) - 2; y <= px(6800, dpi) + 2; ++y) top = top || dark(img.pixel(px(12000, dpi), y));
    EXPECT_TRUE(top);

    // Alignment. Right: the amount ends at the inner right edge of its column.
    const auto amount = inkExtent(img, px(14500, dpi) + 3, px(19000, dpi) - 3, px(4900, dpi), px(5500, dpi));
    ASSERT_GE(amount.first, 0);
    EXPECT_NEAR(amount.second, px(19000 - 100, dpi), 4);
    EXPECT_GT(amount.first, px(16750, dpi));
    // Left: the name starts at the inner left edge.
    const auto name = inkExtent(img, px(3500, dpi) + 3, px(14500, dpi) - 3, px(4900, dpi), px(5500, dpi));
    EXPECT_NEAR(name.first, px(3500 + 100, dpi), 4);
    // Centre: the title is centred on its cell.
    const auto title = inkExtent(img, px(2000, dpi), px(19000, dpi), px(2100, dpi), px(3400, dpi));
    ASSERT_GE(title.first, 0);
    EXPECT_NEAR((title.first + title.second) / 2.0, px(10500, dpi), 5);
}

} // namespace

TEST_F(Pages, InvoiceToPdfReadsBackAndRendersAsDefined)
{
    CReport r;
    fillReport(r);
    const QString pdf = dir.filePath("faktura.pdf");
    {
        CPdfPaper paper(pdf, 600);
        drawReport(r, paper);
    }
    ASSERT_TRUE(QFile::exists(pdf));

    const QString text = run("pdftotext", {"-layout", pdf, "-"});
    for (const char* expected : {"Faktura VAT nr 12/2026", "Lp.", "Nazwa towaru", "Wartość", "Zażółć gęślą jaźń",
                                 "Łódź - Śląsk", "1 234,56", "99,00", "Razem: 1 333,56 zł"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const QString pages = run("pdfinfo", {pdf});
    EXPECT_TRUE(pages.contains(QRegularExpression("Pages:\\s+1\\b"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QRegularExpression("Page size:\\s+59[45]\\S* x 84[12]\\S* pts"))) << pages.toStdString();

    const int dpi = 100;
    const QString png = dir.filePath("faktura");
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, png});
    const QImage img(png + ".png");
    checkInvoice(img, dpi);

    // Kept for a look by eye when asked for.
    const QByteArray keep = qgetenv("REPORTENGINE_KEEP_PNG");
    if (!keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(png + ".png", QString::fromLocal8Bit(keep));
        QFile::copy(pdf, QString::fromLocal8Bit(keep) + ".pdf");
    }
}

TEST_F(Pages, PreviewImageShowsTheSameInvoice)
{
    CReport r;
    fillReport(r);
    CImagePaper paper(150);
    drawReport(r, paper);
    ASSERT_EQ(paper.PageCount(), 1);
    const QImage page = paper.Page(1);
    EXPECT_EQ(page.width(), px(21000, 150));
    EXPECT_EQ(page.height(), px(29700, 150));
    checkInvoice(page, 150);
    EXPECT_TRUE(paper.Page(2).isNull());
}

TEST_F(Pages, PrinterPathProducesTheDocument)
{
    CReport r;
    fillReport(r);
    r.page.width = 29700; // landscape A4
    r.page.height = 21000;
    const QString pdf = dir.filePath("druk.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    {
        CPrinterPaper paper(&printer);
        paper.InitPaper(0, &r.page);
        paper.BeginDoc();
        CXTextCell& c = r.cells[5];
        rect box(2000, 2000, 13000, 2800);
        paper.HiMetricToLog(box);
        c.DrawTextBox(&paper, box, 100, 100, 100);
        paper.NextPage();
        CXTextCell& d = r.cells[0];
        rect box2(2000, 2000, 19000, 3500);
        paper.HiMetricToLog(box2);
        d.DrawTextBox(&paper, box2, 100, 100, 100);
        paper.EndDoc();
    }
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12]\\S* x 59[45]\\S* pts"))) << info.toStdString();
    const QString first = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    const QString second = run("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
    EXPECT_TRUE(first.contains(QString::fromUtf8("Zażółć gęślą jaźń"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QString::fromUtf8("Faktura VAT nr 12/2026"))) << second.toStdString();
}

TEST_F(Pages, MeasuringUsesTheMetricsOfTheDevice)
{
    CPdfPaper pdf(dir.filePath("m.pdf"), 600);
    CImagePaper screen(96);
    for (CPaper* p : {static_cast<CPaper*>(&pdf), static_cast<CPaper*>(&screen)}) {
        p->SetFontName("Arial CE");
        p->SetFontSize(12);
        p->SetFontAttr(0);
    }
    const char* text = "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1";
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    font.setKerning(false);
    QPdfWriter probe(dir.filePath("probe.pdf"));
    probe.setResolution(600);
    EXPECT_EQ(pdf.GetTextWidth(text),
              QFontMetrics(font, &probe).horizontalAdvance(QString::fromUtf8("Zażółć gęślą jaźń")));
    // The same text is about 600/96 times wider on the 600 dpi page.
    const double ratio = static_cast<double>(pdf.GetTextWidth(text)) / screen.GetTextWidth(text);
    EXPECT_NEAR(ratio, 600.0 / 96.0, 0.4);
    EXPECT_NEAR(static_cast<double>(pdf.GetTextHeight(text)) / screen.GetTextHeight(text), 600.0 / 96.0, 0.6);
    // One centimetre of the page in logical units of each device.
    std::int32_t x = 1000;
    pdf.HiMetricToLogX(x);
    EXPECT_EQ(x, 236);
    x = 1000;
    screen.HiMetricToLogX(x);
    EXPECT_EQ(x, 38);
}

TEST_F(Pages, ColoursAndFontNames)
{
    EXPECT_EQ(CQtPaper::colourOf(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(CQtPaper::colourOf(0xC4FFFF), QColor(255, 255, 0xC4));
    EXPECT_FALSE(CQtPaper::colourOf(0x10000000).isValid());
    EXPECT_EQ(CQtPaper::familyOf("Arial CE"), QStringLiteral("Arial"));
    EXPECT_EQ(CQtPaper::familyOf("Times New Roman CE"), QStringLiteral("Times New Roman"));
    EXPECT_EQ(CQtPaper::familyOf(""), QStringLiteral("Arial"));
}

TEST_F(Pages, SpecialCellsShowTheirImage)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(red.save(&buffer, "PNG"));
    }
    CXTextCell c;
    c.SetFrameType(4, 1);
    c.SetFrameAttr(0);
    char* block = new char[static_cast<std::size_t>(png.size())];
    std::memcpy(block, png.constData(), static_cast<std::size_t>(png.size()));
    c.SetBinaryBuffer(block);
    c.SetBinaryBufferSize(static_cast<std::int32_t>(png.size()));
    CImagePaper paper(96);
    paper.BeginDoc();
    rect box(10, 10, 50, 30);
    c.DrawTextBox(&paper, box, 100, 100, 100);
    // Not an image: nothing is drawn.
    CXTextCell other;
    other.SetFrameType(4, 1);
    other.SetFrameAttr(0);
    other.SetBackColor(0x10000000);
    other.SetBinaryBuffer(new char[3]{1, 2, 3});
    other.SetBinaryBufferSize(3);
    rect box2(60, 10, 100, 30);
    other.DrawTextBox(&paper, box2, 100, 100, 100);
    paper.EndDoc();
    const QImage page = paper.Page(1);
    EXPECT_EQ(page.pixelColor(30, 20), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(80, 20), QColor(255, 255, 255));
}
