// The kept pages on a painter, a printer, a PDF, a raw text job or a text file.
#include "report/engine/report_engine_impl.h"

#include "platform/text/cp1250.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace {

RawJobSender& rawSender()
{
    static RawJobSender sender;
    return sender;
}

int sendToCups(const std::string& queue, const std::string& bytes)
{
    QStringList args;
    if (!queue.empty()) args << QStringLiteral("-d") << QString::fromStdString(queue);
    args << QStringLiteral("-o") << QStringLiteral("raw");
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000)) return 19;
    lp.write(bytes.data(), static_cast<qint64>(bytes.size()));
    lp.closeWriteChannel();
    if (!lp.waitForFinished(30000)) {
        lp.kill();
        lp.waitForFinished(1000);
        return 19;
    }
    return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0 ? 0 : 19;
}

// A text page's rows: one line of 16 pixels (six to the inch at 96 dpi).
constexpr double kRowPx = 16.0;

} // namespace

void CReportEngine::SetRawJobSender(RawJobSender sender) { rawSender() = std::move(sender); }

void CReportEngine::Impl::drawPage(QPainter& p, int page, double scale)
{
    p.save();
    const double dev = p.device() ? p.device()->logicalDpiX() / 96.0 : 1.0;
    if (pagesKind == 0) {
        // A picture plays back scaled by the device's resolution over its own; the rest
        // of the way to 96 dpi units at the zoom is ours.
        const QPicture& pic = *pictures[static_cast<std::size_t>(page)];
        const double own = pic.logicalDpiX() / 96.0;
        p.scale(scale * own, scale * own);
        p.drawPicture(0, 0, pic);
    } else {
        p.scale(scale * dev, scale * dev);
        const double column = 96.0 / std::max(1, textCpi);
        QFont f(QString::fromUtf8(previewFont.c_str()));
        f.setStyleHint(QFont::TypeWriter);
        f.setPixelSize(static_cast<int>(kRowPx * 0.8));
        // The letters plain: the attributes a person allows for text reports (bold, italic,
        // underlined) are for the text that asks for them, and a text page's lines carry no
        // such request.
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetricsF fm(f, p.device());
        const QStringList& lines = textPages[static_cast<std::size_t>(page)];
        for (int row = 0; row < lines.size(); ++row) {
            const QString& line = lines[row];
            const double base = row * kRowPx + (kRowPx + fm.ascent() - fm.descent()) / 2.0;
            for (int col = 0; col < line.size(); ++col)
                if (line[col] != QLatin1Char(' ')) p.drawText(QPointF(col * column, base), QString(line[col]));
        }
    }
    p.restore();
}

QByteArray CReportEngine::Impl::textBytes(int first, int last, bool translate) const
{
    QByteArray out;
    for (int pg = first; pg <= last; ++pg) {
        const QStringList& lines = textPages[static_cast<std::size_t>(pg)];
        out += cp1250::fromUnicode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\f"));
    }
    if (translate)
        for (char& c : out) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 32 && static_cast<std::size_t>(b - 32) < codePage.size()) c = codePage[b - 32];
        }
    return out;
}

int CReportEngine::Impl::printReport(QPrinter* printer, int first, int last, int copies)
{
    const int n = self->GetPagesNo();
    if (n == 0) return 0;
    if (first < 0) first = 0;
    if (first >= n) return 0; // a range that starts past the last page prints no page
    if (last < 0 || last >= n) last = n - 1;
    if (last < first) first = last;
    if (copies < 1) copies = 1;

    if (pagesKind == 1 && fileOutput) {
        QFile f(QString::fromStdString(outputFile));
        if (outputFile.empty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            lastErrDescr = "Nie można zapisać pliku " + outputFile;
            return 19;
        }
        const QByteArray bytes = textBytes(first, last, false);
        for (int c = 0; c < copies; ++c)
            if (f.write(bytes) != bytes.size()) return 19;
        return f.flush() ? 0 : 19;
    }
    if (pagesKind == 1 && !printerFont.empty() && !graphFontToPrint) {
        QByteArray bytes;
        for (int c = 0; c < copies; ++c) bytes += textBytes(first, last, true);
        const RawJobSender& send = rawSender();
        const std::string job(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return send ? send(printerName, job) : sendToCups(printerName, job);
    }
    if (!printer) return 19;
    printer->setFullPage(true);
    const double wmm = pageWidthPx * 25.4 / 96.0, hmm = pageHeightPx * 25.4 / 96.0;
    const bool turned = wmm > hmm;
    printer->setPageLayout(QPageLayout(QPageSize(QSizeF(turned ? hmm : wmm, turned ? wmm : hmm), QPageSize::Millimeter,
                                                 QString(), QPageSize::ExactMatch),
                                       turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(printer)) {
        lastErrDescr = "Nie można rozpocząć wydruku";
        return 19;
    }
    bool firstPage = true;
    // The program goes on hearing its messages while the pages go out, as it does while
    // they are made: a long printout would otherwise hold back a request to end the
    // program (and its question) until the last page.
    QElapsedTimer sinceEvents;
    for (int c = 0; c < copies; ++c)
        for (int pg = first; pg <= last; ++pg) {
            if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 15) {
                QCoreApplication::processEvents();
                sinceEvents.start();
            }
            if (!firstPage) printer->newPage();
            firstPage = false;
            drawPage(p, pg, 1.0);
        }
    p.end();
    return 0;
}
