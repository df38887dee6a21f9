#pragma once
// The lines of the open document in memory: the line record DokLine and the two tables a
// program holds, the document's own lines and the source lines of the document a
// correction or a return refers to. Both are 1-based, hold at most 9999 lines and grow
// by 50 slots; every free slot holds the empty line.
//
// So far the tables, reading a stored line, the source document's lines, the lines kept
// for a new document and the stock records of the lines; the other line operations come
// with the line entry.
//
//   tow__Reset(OpenDok.ILEPOZ);
//   const std::int32_t row = tow__AllocRow(0, 0);   // the next row, 0 when full

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

// One line, in the order of the record.
struct DokLine {
    std::int32_t lineRec = 0; // TOW_DOK record; 0 not stored yet
    std::int32_t goodsRec = 0; // TOW_HURT record; 0 unknown
    std::int32_t stockRec = 0; // TOW_MAG record in the document's warehouse; 0 not looked up
    std::int32_t lotRec = 0; // TOW_PZ record; 0 none
    QString IDLAN;
    std::int32_t IDT = 0; // goods id; 0 an empty line
    std::int32_t storedIDT = 0;
    std::int32_t srcDok = 0; // IDF of the document a returned line comes from
    std::int16_t POZ = 0;
    QString EXPOZ;
    std::int16_t storedPOZ = 0;
    Money price; // CENA
    std::int16_t VAT = 0;
    std::int32_t GRUPA = 0;
    std::int32_t JEDNOSTKA = 0;
    Money WAGA;
    Money EXVAL;
    QString EXSTR; // discount, sale price x 100, or the packed source reference
    QString storedEXSTR;
    QString KOR = QStringLiteral(" ");
    Money qty; // ILOSC
    Money storedQty;
    QString FLAGS;
    std::int32_t bits = 0; // 1 a service, 4 a kit
    std::int16_t deleted = 0;
    std::int16_t srcLine = 0; // row of the source-line table this line corrects or returns
    Money price2; // the second (retail sale) price
    QString expiry; // "yyyymmdd", "" none
};

constexpr std::int32_t towMaxLines = 9999;
constexpr std::int32_t towMaxSlots = 10000;
constexpr std::int32_t towGrowStep = 50;

struct DokLineTable {
    std::vector<DokLine> lines; // slot 0 unused
    std::int32_t count = 0;
    DokLine& operator[](std::int32_t row) { return lines[static_cast<std::size_t>(row)]; }
    std::int32_t capacity() const { return lines.empty() ? 0 : static_cast<std::int32_t>(lines.size()) - 1; }
};

extern DokLineTable dokLines; // the open document's lines
extern DokLineTable dokSrcLines; // the source lines

void tow__InitArrays();
// Both tables empty: the line table sized for max(count, 100) lines, the source table one.
void tow__Reset(std::int32_t count);
// ILEPOZ 0 and tow__Reset(100).
void tow__Clear();
// 50 more empty slots (up to slot 10000) for the line table (0) or the source table.
void tow__Grow(int which);
// The row given, or with row <= 0 the next one; grows the table and raises its count to
// the row: the row, 0 when it would lie above 9999. which -1: the source table.
std::int32_t tow__AllocRow(std::int32_t row, int which);
bool tow__ValidRow(std::int32_t row);
bool tow__ValidOrigRow(std::int32_t row);
// Shifts the following lines up, empties the last slot and lowers the count.
void tow__RemoveRow(std::int32_t row);
// A live line: a goods id and not deleted.
bool tow__IsLive(const DokLine& line);

// Reads the current TOW_DOK record (or record `rec` when above 0) into `row` (0 the
// next) of the line table (which 0) or the source table (which -1): 0; -1 when the line
// is not loaded (a service on a kind without services); else the positioning's failure.
std::int16_t tow__ReadLine(dbHndl h, std::int32_t rec, std::int32_t row, int which);
// The lines of document `srcId` into the source table (with a correction letter only
// lines of no letter or of that one): 0, or -1 when none was loaded.
std::int16_t tow__LoadLines(std::int32_t srcId, const QString& kind, const QString& korMark = QString());
// The previous document's lines kept for a new one (options 4 keep prices, 8 keep the
// identity, 16 the card's sale price into EXSTR): the line count.
std::int32_t tow__KeepLines(int options);
// Caches the TOW_MAG record of the warehouse for the row, or for every line with a
// goods id when the row is not valid (0 when the item has none there).
void tow__FindMagRec(std::int32_t warehouse, std::int32_t row);
// The default price of a new line of the goods item for the open document's kind.
Money tow__DefaultPrice(std::int32_t goods);
// True for a goods group whose dictionary entry marks services.
bool tow__IsServiceGroup(std::int32_t group);
