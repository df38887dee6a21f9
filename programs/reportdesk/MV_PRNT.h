#pragma once
// Printer switching by device name. The installed printers come from QPrinterInfo (the
// port is the CUPS device URI, "—" when none is known), followed by the PDF printer that
// writes into the local folder (the only one with no queue installed). Tests put a list of
// their own.

#include <QString>
#include <memory>
#include <vector>

class QPrinter;

struct Pr7Printer {
    QString name;
    QString port;
};

// The printers in system order and the default one's name; a set list (tests) or the
// system's.
void pr7setPrinters(std::vector<Pr7Printer> printers, const QString& defaultName);
void pr7useSystemPrinters();
std::vector<Pr7Printer> pr7printers();
QString pr7defaultName();

// The name of the PDF printer offered when no queue is installed.
extern const QString kPr7PdfPrinter;

QString pr7current();
void pr7followDefault();
void pr7remember();
int pr7select(const QString& name); // 0 selected or nothing to do, -10 no such printer
void pr7restore();
QString pr7remembered();

// A printer object for the current printer: the PDF printer writes the file named.
std::unique_ptr<QPrinter> pr7makePrinter(const QString& pdfFile);
bool pr7currentIsPdf();
