/*
 * Draws report pages through QPainter onto a device that a derived paper supplies: a PDF writer,
 * images, recorded pictures or a printer. The base class keeps font, pen, colours, alignment and
 * current position in its own fields and builds the Qt objects from them at drawing time, so they
 * outlast any one painter. useDevice sets the unit factors; the painter begins at first use and
 * must be ended before its device is replaced, destroyed or handed on. PDF and printer keep one
 * painter and ask for new pages, while images and pictures are one device per page.
 */
#include "report/engine/qt_paper.h"

#include "platform/text/cp1250.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <cstring>

namespace {

QString textOf(const char* text, std::size_t length) { return text ? cp1250::toUnicode(text, length) : QString(); }

// A page of HiMetric units without margins; an empty size gives A4. A page wider
// than high is the upright size turned.
QPageLayout layoutOf(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // QPageSize wants the upright size and the orientation separately. 29700 by 21000 becomes 210
    // by 297 mm with Landscape; a square page counts as upright.
    const bool turned = width > height;
    const double shorter = (turned ? height : width) / 100.0;
    const double longer = (turned ? width : height) / 100.0;
    return QPageLayout(QPageSize(QSizeF(shorter, longer), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

CQtPaper::CQtPaper() = default;

// Reached after the derived part is gone, so it cannot replace the endPainting calls in the
// derived destructors, whose devices are members there.
CQtPaper::~CQtPaper() { endPainting(); }

void CQtPaper::useDevice(QPaintDevice* device)
{
    m_pDevice = device;
    if (!device) return;
    // Logical units per centimetre.
    SetHiMetricToLogFactor(static_cast<float>(device->logicalDpiX() / 2.54),
                           static_cast<float>(device->logicalDpiY() / 2.54));
}

QPainter& CQtPaper::painter()
{
    // Without a device the painter comes back inactive. The render hints are set after each begin,
    // because begin resets the painter's state.
    if (!m_painter.isActive() && m_pDevice) {
        m_painter.begin(m_pDevice);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    return m_painter;
}

void CQtPaper::endPainting()
{
    if (m_painter.isActive()) m_painter.end();
}

QString CQtPaper::familyOf(const char* reportFontName)
{
    // Trimming comes first, so that "Arial CE " with a trailing blank still loses its suffix. Null
    // and blank names give Arial.
    QString name = QString::fromLatin1(reportFontName ? reportFontName : "").trimmed();
    if (name.endsWith(QLatin1String(" CE"), Qt::CaseInsensitive)) name.chop(3);
    return name.isEmpty() ? QStringLiteral("Arial") : name;
}

QColor CQtPaper::colourOf(int value)
{
    const auto v = static_cast<std::uint32_t>(value);
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. Negative values such as
    // -1 have top bits set and so give the invalid colour.
    if (v & 0xFF000000u) return QColor();
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

QFont CQtPaper::currentFont() const
{
    QFont f(m_fontFamily);
    const double points = m_nFontPoints > 0 ? m_nFontPoints : 1;
    // A picture gets its font size in pixels at 96 dpi: 10 points are 13.33, rounded to 13. Other
    // devices take points and scale them by their own resolution. A size of 0 counts as 1 point.
    if (m_pDevice && m_pDevice->devType() == QInternal::Picture)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    else
        f.setPointSizeF(points);
    f.setBold(m_nFontAttr & 1);
    f.setItalic(m_nFontAttr & 2);
    f.setUnderline(m_nFontAttr & 4);
    f.setStrikeOut(m_nFontAttr & 8);
    f.setKerning(false); // a line measures as the sum of its characters
    // No ligatures either: a PDF's text layer keeps the letters as written (searchable "fi",
    // not its ligature).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QPen CQtPaper::currentPen() const
{
    if (!m_lineColour.isValid() || m_nLineStyle == 5) return QPen(Qt::NoPen);
    const int dpi = m_pDevice ? m_pDevice->logicalDpiX() : 96;
    // Widths scale from 96 dpi to the device: width 1 is 6.25 dots at 600 dpi. Width 0 or less
    // counts as 1, and the result is at least one dot.
    const double width = std::max(1.0, std::max(1, m_nLineWidth) * dpi / 96.0);
    static const Qt::PenStyle styles[]
        = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    const Qt::PenStyle style = m_nLineStyle >= 0 && m_nLineStyle < 5 ? styles[m_nLineStyle] : Qt::SolidLine;
    // Square caps reach half the pen width past the end points, so separately drawn lines that
    // meet at a corner close it.
    QPen pen(m_lineColour, width, style, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

void CQtPaper::InitPaper(std::uint32_t handle, rPage* page)
{
    CPaper::InitPaper(handle, page);
    if (page) {
        // SetPageSize takes references, so it gets copies and cannot write into the report page.
        // The call is virtual and reaches the derived paper, which resizes its device.
        std::int32_t w = page->width, h = page->height;
        SetPageSize(w, h);
    }
}

void CQtPaper::GetMargins(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom)
{
    // Without a report page the caller's values stay as they were.
    if (!m_pPage) return;
    left = m_pPage->margin1;
    top = m_pPage->margin2;
    right = m_pPage->margin3;
    bottom = m_pPage->margin4;
}

// Kind 0 tells these pages from the character page, which answers 2.
int CQtPaper::GetPaperKind() { return 0; }

int CQtPaper::ExtTextOutA(int x, int y, unsigned, const rect*, const char* text, unsigned length, int*)
{
    if (!m_pDevice || !text) return 0;
    const QString s = textOf(text, length);
    QPainter& p = painter();
    const QFont font = currentFont();
    const QFontMetrics fm(font, m_pDevice);
    const int width = fm.horizontalAdvance(s);
    int left = x;
    // Centre (6) contains the bit for right (2), so it has to be tested first. With x 100 and a
    // width of 40 the text starts at 80 when centred, at 60 when right-aligned and at 100
    // otherwise.
    if ((m_nTextAlign & 6) == 6)
        left = x - width / 2;
    else if (m_nTextAlign & 2)
        left = x - width;
    // The background goes down before the text, or it would cover it.
    if ((m_nFontAttr & 0x10) && m_bkColour.isValid()) p.fillRect(QRect(left, y, width, fm.height()), m_bkColour);
    p.setFont(font);
    // Unlike lines and fills, text with no valid colour is still drawn, in black.
    p.setPen(m_fontColour.isValid() ? m_fontColour : QColor(Qt::black));
    // y is the top of the line, whereas drawText expects the baseline, hence the ascent.
    p.drawText(QPoint(left, y + fm.ascent()), s);
    return 1;
}

point CQtPaper::MoveTo(int x, int y)
{
    const point previous = m_position;
    m_position = point(x, y);
    return previous;
}

int CQtPaper::LineTo(int x, int y)
{
    if (!m_pDevice) return 0;
    QPainter& p = painter();
    const QPen pen = currentPen();
    if (pen.style() != Qt::NoPen) {
        p.setPen(pen);
        p.drawLine(QPoint(m_position.x, m_position.y), QPoint(x, y));
    }
    // The position moves even when the pen draws nothing, so a following LineTo starts from the
    // right place.
    m_position = point(x, y);
    return 1;
}

int CQtPaper::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int mode)
{
    if (!m_pDevice) return 0;
    QPainter& p = painter();
    // As on the old platform the right and bottom edges lie outside the shape, and a
    // fill without an outline (mode 0) is one more pixel smaller: a cell's background
    // covers exactly its width and height and meets its neighbour without overlap.
    if (mode == 0) {
        // A shape one unit wide or high would leave nothing to fill. It is skipped, as is one
        // without a fill colour, and still counts as done.
        if (m_fillColour.isValid() && right - left > 1 && bottom - top > 1)
            p.fillRect(QRect(left, top, right - left - 1, bottom - top - 1), m_fillColour);
        return 1;
    }
    const QPen pen = currentPen();
    if (pen.style() != Qt::NoPen) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // drawRect strokes one pixel beyond the width it is given: with a one-pixel pen, left 10
        // and right 20 put the vertical lines at 10 and 19. The inside is not filled.
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    return 1;
}

int CQtPaper::DrawSpecial(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t,
                          void* data, std::int32_t dataSize, vq_string, std::int32_t)
{
    if (!m_pDevice || !data || dataSize <= 0) return 0;
    // The image format is found from the data itself, not from the kind passed in.
    const QImage image = QImage::fromData(static_cast<const uchar*>(data), dataSize);
    if (image.isNull()) return 0;
    // The image is stretched to the rectangle without keeping its proportions.
    painter().drawImage(QRect(left, top, right - left, bottom - top), image);
    return 1;
}

void CQtPaper::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

// This and the setters below only store values. They take effect with the next text, line or fill
// and carry over to the next page.
void CQtPaper::SetFontName(const char* name) { m_fontFamily = familyOf(name); }

void CQtPaper::SetFontColor(int colour) { m_fontColour = colourOf(colour); }

void CQtPaper::SetFontAttr(unsigned attr) { m_nFontAttr = attr; }

void CQtPaper::SetFontSize(unsigned points) { m_nFontPoints = points; }

void CQtPaper::SetFillColor(int colour) { m_fillColour = colourOf(colour); }

void CQtPaper::SetLineColor(int colour) { m_lineColour = colourOf(colour); }

void CQtPaper::SetBkColor(int colour) { m_bkColour = colourOf(colour); }

void CQtPaper::SetLineWidth(int width) { m_nLineWidth = width; }

void CQtPaper::SetLineStyle(int style) { m_nLineStyle = style; }

int CQtPaper::GetTextHeight(const char*)
{
    if (!m_pDevice) return 0;
    // The height of one line in the current font, whatever the text holds.
    return QFontMetrics(currentFont(), m_pDevice).height();
}

int CQtPaper::GetTextWidth(const char* text)
{
    if (!m_pDevice || !text) return 0;
    // Uses the same font and device as ExtTextOutA, so the measured width is the one used there
    // for alignment. The text must end with a zero byte.
    return QFontMetrics(currentFont(), m_pDevice).horizontalAdvance(textOf(text, std::strlen(text)));
}

unsigned CQtPaper::SetTextAlign(unsigned align)
{
    // The previous alignment is returned so that a caller can put it back.
    const unsigned previous = m_nTextAlign;
    m_nTextAlign = align;
    return previous;
}

// ---------------------------------------------------------------------------------
// PDF

CPdfPaper::CPdfPaper(const QString& fileName, int dpi) : m_pWriter(std::make_unique<QPdfWriter>(fileName))
{
    // The resolution has to be set before useDevice reads it for the unit factors.
    m_pWriter->setResolution(dpi);
    m_pWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_pWriter->setPageSize(QPageSize(QPageSize::A4));
    useDevice(m_pWriter.get());
    std::int32_t w = 21000, h = 29700;
    CPaper::SetPageSize(w, h);
}

// The painter must end while the writer still exists; ending it also completes the PDF file.
CPdfPaper::~CPdfPaper() { endPainting(); }

int CPdfPaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    CPaper::SetPageSize(width, height);
    // The size of the pages that follow; the margins stay 0.
    return m_pWriter->setPageLayout(layoutOf(width, height)) ? 1 : 0;
}

void CPdfPaper::BeginDoc() { painter(); }

int CPdfPaper::NextPage()
{
    // newPage fails on a writer that is not being painted on, so painting begins first. If nothing
    // was drawn before, page 1 stays blank and this starts page 2.
    painter();
    return m_pWriter->newPage() ? 1 : 0;
}

void CPdfPaper::EndDoc() { endPainting(); }

// ---------------------------------------------------------------------------------
// preview images

CImagePaper::CImagePaper(int dpi) : m_nDpi(dpi > 0 ? dpi : 96)
{
    std::int32_t w = 21000, h = 29700;
    // The size must be known before newPage, which reads it to find the pixel size.
    CPaper::SetPageSize(w, h);
    m_pages.push_back(newPage());
    useDevice(&m_pages.back());
}

CImagePaper::~CImagePaper() { endPainting(); }

QImage CImagePaper::newPage() const
{
    std::int32_t w = 0, h = 0;
    const_cast<CImagePaper*>(this)->CPaper::GetPageSize(w, h);
    const double perHiMetric = m_nDpi / 2540.0;
    // A4 at 96 dpi is 793.7 by 1122.5 pixels, rounded to 794 by 1123. At least one pixel each way
    // keeps the image from being null.
    const int pw = std::max(1, static_cast<int>(std::lround(w * perHiMetric)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * perHiMetric)));
    QImage image(pw, ph, QImage::Format_RGB32);
    // useDevice takes the factors from the image's resolution, so it is stored here: 96 dpi is
    // 3780 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(m_nDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    return image;
}

int CImagePaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    CPaper::SetPageSize(width, height);
    // The current page takes the size while nothing is drawn on it yet.
    endPainting();
    // The last page is replaced by a blank one, so anything drawn on it is lost. Earlier pages
    // keep their size and content.
    m_pages.back() = newPage();
    useDevice(&m_pages.back());
    return 1;
}

void CImagePaper::BeginDoc() { painter(); }

int CImagePaper::NextPage()
{
    // push_back may move the images in memory, so painting ends first and the device pointer is
    // taken afresh afterwards.
    endPainting();
    m_pages.push_back(newPage());
    useDevice(&m_pages.back());
    painter();
    return 1;
}

void CImagePaper::EndDoc() { endPainting(); }

void CImagePaper::ClearPage(int page)
{
    if (page < 1 || page > PageCount()) return;
    // The painter may be on this very image. Painting resumes on the current page, which is still
    // the device, at the next drawing call.
    endPainting();
    m_pages[static_cast<std::size_t>(page - 1)].fill(Qt::white);
}

QImage CImagePaper::Page(int page) const
{
    if (page < 1 || page > PageCount()) return QImage();
    return m_pages[static_cast<std::size_t>(page - 1)];
}

// ---------------------------------------------------------------------------------
// recorded pages

CRecordPaper::CRecordPaper()
{
    std::int32_t w = 21000, h = 29700;
    CPaper::SetPageSize(w, h);
    startPage();
}

CRecordPaper::~CRecordPaper() { endPainting(); }

void CRecordPaper::startPage()
{
    // The pictures are held by pointer, so the device address stays good when the vector grows.
    m_pages.push_back(std::make_unique<QPicture>());
    std::int32_t w = 0, h = 0;
    CPaper::GetPageSize(w, h);
    m_pages.back()->setBoundingRect(QRect(0, 0, static_cast<int>(std::lround(w * 96.0 / 2540.0)),
                                          static_cast<int>(std::lround(h * 96.0 / 2540.0))));
    useDevice(m_pages.back().get());
    // Replaces the factors useDevice has just taken from the picture, whose resolution follows the
    // platform's default, by a fixed 96 dpi.
    SetHiMetricToLogFactor(static_cast<float>(96.0 / 2.54), static_cast<float>(96.0 / 2.54));
}

int CRecordPaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    CPaper::SetPageSize(width, height);
    // The picture is about to be destroyed, so the painter must let go of it first. What was
    // recorded on it is dropped.
    endPainting();
    m_pages.pop_back();
    startPage();
    return 1;
}

void CRecordPaper::BeginDoc() { painter(); }

int CRecordPaper::NextPage()
{
    endPainting();
    startPage();
    painter();
    return 1;
}

void CRecordPaper::EndDoc() { endPainting(); }

std::vector<std::unique_ptr<QPicture>> CRecordPaper::TakePages()
{
    endPainting();
    std::vector<std::unique_ptr<QPicture>> out;
    out.swap(m_pages);
    // The pictures now belong to the caller. Without a device, later drawing calls answer 0 and do
    // not paint into them.
    useDevice(nullptr);
    return out;
}

// ---------------------------------------------------------------------------------
// printer

CPrinterPaper::CPrinterPaper(QPrinter* printer) : m_pPrinter(printer)
{
    if (m_pPrinter) {
        // Full page puts the origin at the corner of the sheet, not of the printable area. A null
        // printer is accepted: the paper then has no device and draws nothing.
        m_pPrinter->setFullPage(true);
        useDevice(m_pPrinter);
    }
    std::int32_t w = 21000, h = 29700;
    CPaper::SetPageSize(w, h);
}

CPrinterPaper::~CPrinterPaper() { endPainting(); }

int CPrinterPaper::SetPageSize(std::int32_t& width, std::int32_t& height)
{
    CPaper::SetPageSize(width, height);
    if (!m_pPrinter) return 0;
    return m_pPrinter->setPageLayout(layoutOf(width, height)) ? 1 : 0;
}

void CPrinterPaper::BeginDoc() { painter(); }

int CPrinterPaper::NextPage()
{
    if (!m_pPrinter) return 0;
    // As with the PDF, a printer starts a new page only while it is being painted on.
    painter();
    return m_pPrinter->newPage() ? 1 : 0;
}

void CPrinterPaper::EndDoc() { endPainting(); }
