#pragma once
// Export to exchange files: one document, one supplier settlement, a supplier's
// consignment stock or picked goods with their stock, written as a text file
// "<prefix><nnnn>.txp" in the chosen folder, then read back to prove that the medium holds
// it. The file is CP1250 text, every line closed by CR LF; a data line begins, separates
// and ends its fields with "|". Texts go in as they stand: a "|" inside a name shifts the
// fields of that line for a reader.
//
//   exp4LoadFirma();                          // at start, after firm4Current
//   if (exp4FirmaOk(true) != 0) exp4Dok(documentRec);
//
// Results of the four exports: -10 the export cannot start, -4 the folder question was
// cancelled, -5 no file name could be found, 0 otherwise (also after a failure was shown).

#include <QString>
#include <cstdint>

// The settings key of the export folder: "KatalogExportu" in the documents program,
// "KatalogEksportu" in the others.
QString exp4DirKey(const QString& program);
void exp4SetDir(const QString& folder);
QString exp4GetDir();

// Copies the current company of FIRMY (firm4Current) into the exporting company; leaves
// it as it was when there is none.
std::int16_t exp4LoadFirma();
// -1 when the exporting company has a name; else 0, with the missing-company box when asked.
int exp4FirmaOk(bool ask);
// The exporting company taken from the contractor `contractor` of OSOBY (name, short name,
// NIP, town, street, phone, fax): the files a data set's builder writes in the name of one
// of its suppliers. 0, or -1 when there is no such contractor (the company stays).
std::int16_t exp4LoadFirmaOf(const QString& branch, std::int32_t contractor);

// The document at record `documentRec` of DOKUMENT.
std::int16_t exp4Dok(std::int32_t documentRec);
// The settlement at record `settlementRec` of ROZLICZ (hExpRozlicz, its lines hExpTowRoz).
std::int16_t exp4Rozlicz(std::int32_t settlementRec);
// The open delivery lots of the supplier of that settlement.
std::int16_t exp4StanyKons(std::int32_t settlementRec);
// The picked goods list THTMP with the stock of one warehouse (id), or of all (0).
std::int16_t exp4Towary(const QString& branch, std::int32_t warehouse);

// The first free "<prefix><n>.txp" in `folder` (names compared without case), created
// when missing: 0 with `prefix` replaced by the file name; 2 when the user gave up on a
// folder that cannot be read.
std::int16_t exp4FileName(QString& prefix, const QString& folder);
// Reads the file back whole: 0 good, -5 bad.
std::int16_t exp4Verify(const QString& path);

// Leading blanks removed, cut to `width`, padded with blanks on the right.
QString exp4Pad(const QString& text, int width);
// "yyyymmdd" as "dd.mm.yyyy".
QString exp4DateText(const QString& stored);

// The settlement tables the settlement exports read (0 while not open).
extern std::int16_t hExpRozlicz, hExpTowRoz;

// The write layer of the export in tests: the next write (or the file's creation, with
// onCreate) fails with `errnoValue`, after `afterBytes` bytes have gone through.
namespace exp4seam {
void failWrites(int errnoValue, std::int64_t afterBytes = 0, bool onCreate = false);
void reset();
} // namespace exp4seam

void exp4ResetForTests();
