#pragma once
// Creating the documents of one import file: the target kind chosen by the file's kind
// code, the warehouses and receipt parameters asked, the refusal of a document recorded
// before, the sale prices of receipts, the stock check, then every part of the file
// (MaxIloscPozycji lines each) saved unapproved through the document engine's save, and
// the record in IMPORT. All parts, their lines and stock effects, the goods completion and
// the IMPORT record are one operation of the undo journal (mask 16) under the documents
// section: a failure or a stop in the middle leaves nothing of the file, and the next start
// rolls an unfinished one back. The goods, contractors and producers the matching added stay.
// Afterwards the local table TOW_IMP holds the lines for the matching report.
//
//   if (im_ImportFile(path)) im_ScanFolder(im_ShownFolder());

#include "programs/Import/matching.h"

#include "data/Money.h"

#include <QString>
#include <cstdint>

// The document being created.
struct ImpDoc {
    QString branch;
    QString kind; // target kind letter
    QString state = QStringLiteral("S");
    QString receiptText; // settlement letter, two price-flag characters, the margin
    std::int32_t warehouse = 0;
    std::int32_t contractor = 0; // for O and Y the other warehouse
    std::int32_t heldContractor = 0; // for O and Y the contractor of the IMPORT record
    std::int32_t contractorRec = 0;
    QString date; // yyyymmdd
    QString sourceDate; // yyyymmdd
    QString sourceNumber;
    QString stockEffect; // "-#" or ""
    QString note;
    std::int16_t payForm = 0;
    QString payDate; // yyyymmdd
    bool netPrices = false;
    std::int32_t group = 0;
    std::int32_t number = 0; // the source's own number (IMPORT's ID)
    QString kindText; // IMPORT's TYP
    std::int16_t kindCode = 0;
    QString symbol;
    int kindFlags = 0;
};
extern ImpDoc imDoc;

// Imports one file: true when its documents were created.
bool im_ImportFile(const QString& path);
// The receipt text and the net-price setting of the receipt parameters (mode 33 or 65):
// false on Cancel.
bool im_ReceiptParams(int mode);
// The sale-price texts of the lines for the target kind (P, J or D).
void im_SalePrices();
// The template price of a line (by the receipt text); in whole money.
Money im_TemplatePrice(const ImpLine& line);
Money im_TemplateMargin(const ImpLine& line);
// The stock check of the lines in the issuing warehouse: false when the user stops.
bool im_CheckStock();
// Rebuilds TOW_IMP in the local folder from the lines: false when it cannot be made.
bool im_BuildTowImp();
// The matching report of a DOKUMENT record (0: the last one of this run).
void im_PrintMatching(std::int32_t rec, bool reprint = false);
// The record of the last document created in this run, 0 before any.
std::int32_t im_LastCreated();

// Makes the document engine save the parts inside the import's journal and section (at
// start).
void im_CreatingInit();

namespace imseam {
// A test seam: the append of the DOKUMENT header number n of a run fails (0: none).
void failHeaderAppend(int n);
} // namespace imseam

void im_ResetCreatingForTests();
