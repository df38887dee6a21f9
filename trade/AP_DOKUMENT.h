#pragma once
// The lines of the open document in memory: the line record DokLine and the two tables a
// program holds, the document's own lines and the source lines of the document a
// correction or a return refers to. Both are 1-based, hold at most 9999 lines and grow
// by 50 slots; every free slot holds the empty line.
//
// Beside the tables: reading stored lines, lines made from goods cards or taken over
// from the source lines, deleting and renumbering, the lines kept for a new document,
// goods remembered in the temporary goods list and loaded back, finding a goods item,
// the rows the lines grid asks for, and the stock records and default prices of lines.
//
//   tow__Reset(OpenDok.ILEPOZ);
//   const std::int32_t row = tow__AllocRow(0, 0);   // the next row, 0 when full

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>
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

// The lines grid of the document window, reached through what the documents program
// registers; each does nothing until then.
struct DokLineHooks {
    std::function<void(std::int32_t row)> paintRow; // one row painted again
    std::function<void()> paintPositions; // the position column painted again
    std::function<void(std::int32_t row)> scrollTop; // the row scrolled to the top
};
void tow__setHooks(DokLineHooks hooks);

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
// Mode 1: the line table becomes `lines` (slot 0 unused; the count its last slot), mode 2
// the source table; mode 0 copies the line table out into `lines` (sized to the count).
void tow__ExchangeLines(int mode, std::vector<DokLine>& lines);

// --- The rows of the lines grid ----------------------------------------------------------
// The count of the source table (source) or of the line table into evntI(1): 2.
std::int16_t tow__RowCount(bool source);
// For the row in evntI(1) with a goods id: its line record into evntL(0), -1 when the line
// is deleted: 2.
std::int16_t tow__RowRecNo();
// The goods id of a row, its line record and sub-position mark (0 and "" for no row).
std::int32_t tow__RowData(std::int32_t row, std::int32_t& lineRec, QString& expoz);
// NAZWA and NRT of the row's goods card; "" for an empty row or one without a card.
QString tow__RowName(std::int32_t row, bool source);
QString tow__RowNumber(std::int32_t row, bool source);
// The row painted again, with the dictionary's periodic check paused.
void tow__PaintRow(std::int32_t row);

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
// A line from the goods card of record `goodsRec` (0: the current card) in `row` (0 the
// next) with the price: the row, or -1 when the card cannot be positioned or no row is
// free.
std::int32_t tow__NewLine(std::int32_t goodsRec, std::int32_t row, Money price);
// Copies the source line of position `srcPos` (0: the first of the goods item) into `row`
// (0 the next): the row; 0 for no such source line or no free row; minus the row that
// already holds the goods item when the kind does not allow it twice.
std::int32_t tow__TakeOriginal(std::int32_t row, std::int32_t srcPos, std::int32_t goods);
// Sets a row's quantity (at most 999999, rounded to the decimals of its unit); with check
// the stock check runs with its message and may lower it: the quantity set.
Money tow__SetQty(std::int32_t row, Money qty, bool check);
// Deletes or undeletes a line, when the document may be edited and the goods item is not
// blocked for the kind.
void tow__DelLine(std::int32_t row);
// Positions 1, 2, 3 ... of the live lines (a correction's lines keep their source
// positions), 0 for the others; ILEPOZ the live count: the number of positions changed.
std::int32_t tow__Renumber(bool refresh);
// The line table made a copy of the source table (options 1 with the document discount,
// 2 prepared for a correction or a return).
void tow__CopyLines(int options);
// The live lines into the temporary goods list THTMP in document order: 0, or -1.
std::int16_t tow__Remember();
// The remembered goods from number `from` to `to` as new lines (options 1 empties the lines
// first, 2 checks the stock and lowers the quantity). Price mode 0 the remembered price, 2
// the last delivery's, otherwise the card's; quantity >= 0 as given, -2 the last delivery's,
// another negative the remembered one: 0, or -1 without the list.
std::int16_t tow__LoadRemembered(int options, int priceMode, Money qty, std::int32_t from, std::int32_t to);
// Every line of the goods item takes its unit, weight and group from the card again.
void tow__RefreshFromCard(std::int32_t goods);
// The first line whose card's name or number starts with the text or whose bar code is
// the text padded to 6: its row, 0 for none; with show the grid and the goods panel show it.
std::int32_t tow__FindOnDok(const QString& text, bool show);
// The first row other than skipRow of the goods item (and of the source document when one
// is given): its row, 0 for none.
std::int32_t tow__LineOfGoods(std::int32_t goods, std::int32_t srcDok, std::int32_t skipRow);
// The net change of the goods item's quantity on the document since it was loaded.
Money tow__QtyChange(std::int32_t goods);
// Makes the missing stock record of the row's goods item (row 0: every line's) in the
// warehouse (0: the program's current one): 0; 2 when one could not be made, 1 for an
// invalid row.
std::int16_t tow__CreateMagRec(std::int32_t row, std::int32_t warehouse);
// The stock of the row's cached stock record: 0 or the stock engine's result; 1 for a
// service line without one, 0 (stock 0) for another; -1 for an invalid or empty row.
std::int16_t tow__LineStan(std::int32_t row, Money& available, Money& physical);
// The document's discount for the row's goods item on kinds that discount per line (and
// a receipt line's first sale prices).
void tow__DefaultDiscount(std::int32_t row);
// True for a packed source reference (the document id in 4 base-100 digits, the row or
// position in 3) whose digits are base-100 digits and whose document exists.
bool tow__ValidReference(const QString& packed);

// Caches the TOW_MAG record of the warehouse for the row, or for every line with a
// goods id when the row is not valid (0 when the item has none there).
void tow__FindMagRec(std::int32_t warehouse, std::int32_t row);
// The goods item's last delivery (its lot in TOW_PZ; flags 1 TOW_DOK on its receipt line,
// 2 DOKUMENT on its receipt, 4 OSOBY on its supplier): 0 when found and positioned.
std::int16_t tow__LastDelivery(int flags, std::int32_t goods);
// What is left of the current TOW_PZ lot to return to its supplier: the lot's quantity
// (what it received, less what the returns saved took back) less the larger of what was
// issued from it and what was settled, never below 0.
Money tow__LotLeft();
// The default price of a new line of the goods item for the open document's kind.
Money tow__DefaultPrice(std::int32_t goods);
// True for a goods group whose dictionary entry marks services.
bool tow__IsServiceGroup(std::int32_t group);
// True when the block letter of a stock record forbids the goods item on a document of the
// kind: the letter's code less 64 gives the bits (1 purchases and receipts, 2 sales and
// issues, 4 transfers out, 8 transfers in; all of 7 block every kind); "_" or blank none.
bool tow__IsBlocked(const QString& kind, const QString& letter);
