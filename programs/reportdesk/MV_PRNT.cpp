/*
 * Holds one printer choice for the whole program and turns it into a QPrinter. Until a name is
 * chosen the current printer is the default, looked up again at each call; pr7select or pr7restore
 * then pins a listed name until the default is followed again or the source of the list changes.
 * pr7remember and pr7restore work as a pair around a temporary switch and share the remembered
 * name.
 */
#include "programs/reportdesk/MV_PRNT.h"

#include <QPrinter>
#include <QPrinterInfo>

const QString kPr7PdfPrinter = QStringLiteral("PDF");

namespace {
bool g_set = false;
std::vector<Pr7Printer> g_list;
QString g_default;
QString g_current;
QString g_remembered;
bool g_chosen = false;

QString upper(const QString& s) { return s.trimmed().toUpper(); }
} // namespace

void pr7setPrinters(std::vector<Pr7Printer> printers, const QString& defaultName)
{
    g_set = true;
    g_list = std::move(printers);
    g_default = defaultName;
    // A name chosen from the former list may not be in this one, so the choice falls back to the
    // default.
    g_chosen = false;
}

void pr7useSystemPrinters()
{
    g_set = false;
    g_chosen = false;
}

std::vector<Pr7Printer> pr7printers()
{
    if (g_set) return g_list;
    std::vector<Pr7Printer> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters()) {
        out.push_back({p.printerName(), QStringLiteral("—")});
    }
    // The PDF printer besides the queues the system offers (the only one without a queue).
    bool pdf = false;
    for (const Pr7Printer& p : out) pdf = pdf || p.name == kPr7PdfPrinter;
    if (!pdf) out.push_back({kPr7PdfPrinter, QStringLiteral("—")});
    return out;
}

QString pr7defaultName()
{
    if (g_set) return g_default;
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    const auto list = pr7printers();
    return list.empty() ? QString() : list.front().name;
}

QString pr7current()
{
    if (!g_chosen) return pr7defaultName();
    return g_current;
}

void pr7followDefault() { g_chosen = false; }

void pr7remember() { g_remembered = upper(pr7current()); }

QString pr7remembered() { return g_remembered; }

int pr7select(const QString& name)
{
    // Names are compared trimmed and upper-cased, so " laser " finds "Laser"; an empty or unknown
    // name leaves the earlier choice as it was.
    const QString want = upper(name);
    if (want.isEmpty()) return 0;
    for (const Pr7Printer& p : pr7printers()) {
        if (upper(p.name) == want) {
            g_current = p.name;
            g_chosen = true;
            return 0;
        }
    }
    return -10;
}

void pr7restore()
{
    for (const Pr7Printer& p : pr7printers()) {
        // A match pins the name even if the default was only being followed when it was
        // remembered; without a match the present choice stays.
        if (upper(p.name) == g_remembered) {
            g_current = p.name;
            g_chosen = true;
            return;
        }
    }
}

bool pr7currentIsPdf() { return pr7current() == kPr7PdfPrinter; }

std::unique_ptr<QPrinter> pr7makePrinter(const QString& pdfFile)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pr7currentIsPdf() || g_set) {
        // The PDF printer, and every printer of a test's list, writes the file.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfFile);
    } else {
        printer->setPrinterName(pr7current());
    }
    return printer;
}
