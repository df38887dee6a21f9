#pragma once
// The readers of import files: the suite's own exchange files ("TGMX", written by the
// export of another installation) and the book publisher's delivery files ("WSIP").
// Both are bars-separated text read field by field from raw CP1250 bytes: every field
// is preceded by "|", a line break inside a field throws away what was read before it,
// and whatever stands outside bars is skipped. One import file is open at a time.
//
//   if (im_OpenFile(path)) {
//       im_ReadField();                      // the signature
//       QString version, number, date; std::int16_t kind = 0;
//       im_TgmxHeader(version, kind, number, date);
//       ...
//   }

#include "data/Money.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// One goods line as read from an import file.
struct ImpItem {
    std::int32_t record = 0; // TOW_HURT record once matched
    std::int16_t position = 0;
    QString number;
    QString symbolNumber; // the import's number symbol followed by the number
    QString number2;
    QString name;
    QString name2;
    QString producer;
    QString year;
    QString sww;
    Money quantity;
    QString unit;
    Money price;
    QString vatText;
    Money salePrice; // 0 when the file carries none
    QString barcode; // empty when the file carries none
};

// One contractor block: name, short name, index, the "NIP" label, tax number, postcode
// and town, street, phone, fax.
struct ImpParty {
    QString name, shortName, index, nip, postTown, street, phone, fax;
};

// What the file list shows of one file, and what its Import lookup needs.
struct ImpListInfo {
    int format = 0; // 1 exchange file, 2 WSIP
    QString docText, senderText, recipientText, dateText;
    std::int32_t number = 0; // the document's own number in its source (Import's ID)
    std::int32_t contractor = 0; // found without questions; 0 when none
    QString kindText; // Import's TYP
};

// --- The open file -----------------------------------------------------------------------
// Opens a file read-only (closing the one open before); false when it cannot be read.
bool im_OpenFile(const QString& path);
// The same over bytes in memory (the tests' fuzz entry).
void im_OpenBytes(const QByteArray& bytes);
void im_CloseFile();
// True once a read has run into the end of the file.
bool im_AtEnd();
// Back to the first byte (the WSIP goods lines are read from the start again).
void im_Rewind();

// --- Fields ------------------------------------------------------------------------------
// The next field, its leading and trailing blanks removed.
QString im_ReadField();
// The next field ending at a bar, a carriage return, a line feed or the end of the file;
// a closing bar is given back to the file, a line break is consumed.
QString im_ReadLineEndField();

// 1 exchange file, 2 WSIP, 0 anything else (the first field, upper-cased and trimmed).
int im_FileFormat(const QString& firstField);
// Whether the file is listed: exactly "TGMX" with a version of value 1 or 2, or exactly
// "WSIP" while the data set has the book-trade profile.
bool im_IsImportFile(const QString& path);
// The list columns of one file; format 0 when it is not an import file.
ImpListInfo im_ListInfo(const QString& path);
// The same two on the open file (from its start); the file stays open.
bool im_IsListed();
ImpListInfo im_ListInfoOfOpen();

// --- Exchange files ----------------------------------------------------------------------
// After the signature: the version (kept for the goods lines), kind code, document number
// and the document date as the locale shows it.
void im_TgmxHeader(QString& version, std::int16_t& kind, QString& number, QString& date);
// One contractor block (sender or recipient). An older export wrote a missing warehouse
// one field short ("|???|???|"): its label "NIP" in the index's place is read as a block
// without an index, so that the fields after it keep their places.
ImpParty im_ReadParty();
// After the recipient block: the kind text (Import's TYP) and the internal number (ID).
void im_TgmxKindAndId(QString& kindText, std::int32_t& id);
// After the internal number: the payment date ("yyyymmdd"; today for an empty field) and
// the payment form's entry of dictionary group 2.
void im_TgmxPayment(QString& payDate, std::int16_t& payForm);
// One goods line into `item`: 0, or -10 after the structure box (a position of 0 or less
// before the end of the file). `atEnd` tells that the read ran into the end of the file:
// the line is not used.
std::int16_t im_TgmxItem(ImpItem& item, bool& atEnd);

// --- WSIP files ----------------------------------------------------------------------------
// Kind codes of the publisher's kinds: "FVAT" 5, "RUPR" 6, "PAR" 12, any other 0.
std::int16_t im_WsipKind(const QString& kind);
// The names and the producer: the publisher's Polish letters (the Mazovia code page)
// turned into letters, every other byte read as CP1250.
QString im_MazoviaText(const QByteArray& bytes);
// A yymmdd date as "yyyymmdd": years below 50 are this century's, the rest the last one's.
QString im_WsipDate(const QString& yymmdd);
// After the signature: kind code, document number and the document date (display form).
void im_WsipHeader(std::int16_t& kind, QString& number, QString& date);
// Continuing on the first line: the payment date and the payment form's entry.
void im_WsipPayment(const QString& docDate, QString& payDate, std::int16_t& payForm);
// One line into `item` (the caller sets the position): 0, or -10 after the structure box
// (a line that does not begin with the signature). `atEnd`: no line was left; a line whose
// signature was read is used even when its last field runs into the end of the file.
std::int16_t im_WsipItem(ImpItem& item, bool& atEnd);

// A number text of a file as an amount with four decimals (0 for what is no number).
Money im_Amount(const QString& text);

// The texts of the structure errors.
QString im_TgmxStructureError();
QString im_WsipStructureError();
