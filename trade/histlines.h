#pragma once
// What the stock history's three sources (the incremental update, the queries and the
// recalculation) share: the fields and orders of TOW_DOK's history lines, reading and
// writing their amounts as Money, the backlog record, the detail text and a borrowed
// TOW_DOK that is put back as it was. Internal to trade/.

#include "data/BQ_DBLIST.h"
#include "data/CB_STATE.h"
#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace hist {

// TOW_DOK
enum : int {
    F_IDLAN = 1,
    F_IDF = 2,
    F_POZ = 3,
    F_IDT = 4,
    F_IDM = 5,
    F_CDATA = 6,
    F_ILOSC = 8,
    F_CENA = 9,
    F_EXVAL = 10,
    F_EXSTR = 11,
    F_FLAGS = 12,
    F_RDOK = 13,
    F_PM = 14,
    F_EXPOZ = 15,
};

extern const QString tagHIdm; // branch, warehouse, goods, day; history lines
extern const QString tagH; // branch, goods, day; history lines
extern const QString tagIn; // branch, warehouse, goods, day; open receipts
extern const QString tagIdf; // the line key

// The day of 30 December 2099 (lines of unapproved documents) and the last day a range
// of days may name.
std::int32_t unapprovedDay();
constexpr std::int32_t kLastDay = 99998;

QString branchOr(const QString& branch);
// The key prefix of an item's lines in TDokHIdm / TDokIn, and with a day.
QString itemKey(const QString& branch, std::int32_t idm, std::int32_t idt);
QString dayKey(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t day);
// The same in TDokH (all warehouses).
QString goodsKey(const QString& branch, std::int32_t idt);
QString goodsDayKey(const QString& branch, std::int32_t idt, std::int32_t day);
QString day5(std::int32_t day);

// The current line of TOW_DOK.
Money readMoney(int field);
// Writes the field only when it differs: true when it was written.
bool writeMoney(Money value, int field);
std::int32_t lineDay();
QString linePm();
QChar lineSign(); // '+', '-' or ' '
QString lineKind(); // RDOK
bool onLine(); // TOW_DOK stands on a record
// The line the packed reference names (document id, position, sub-position), found
// under TDokIdf: its record number, 0 when there is none. TOW_DOK is put back.
std::int32_t findPacked(const QString& branch, const QString& packed);
// The line of a document id and position (any sub-position): its record number or 0.
std::int32_t findLine(const QString& branch, std::int32_t idf, std::int32_t poz);

// The item's backlog (0 without a record); the record number in `rec` when given.
Money backlog(const QString& branch, std::int32_t idm, std::int32_t idt, std::int32_t* rec = nullptr);
// Stores the backlog; a record is made only for a non-zero backlog. TOW_DOK is put back.
void storeBacklog(const QString& branch, std::int32_t idm, std::int32_t idt, Money value);

// value / qty to four decimals, then to 0.01 with halves away from zero; 0 for qty 0.
Money unitValue(Money value, Money qty);

// The detail text: a take " (q x p)", an uncovered quantity " (!q x 0)", a quantity
// without a known price " (q x ?)".
bool tracing();
void detailClear();
void detailAppend(const QString& part);
void detailPrepend(const QString& part);
QString takeText(Money qty, Money price);
QString unpricedText(Money qty);
QString numText(Money v);

// Borrows TOW_DOK: saves its order, range, filter, position and hide-deleted switch,
// clears the range and the filter and sets the switch; puts everything back at the end.
class Borrow {
public:
    explicit Borrow(bool hideDeleted = true, bool restore = true);
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;

private:
    std::int16_t cell_ = 0;
    std::int16_t prefixOn_ = 0;
    QString prefix_;
};

// Positions TOW_DOK (tag selected) on the last record of `tag` whose key is below
// `keyAfter` and starts with `prefix`: false when there is none.
bool seekLastBefore(const QString& tag, const QString& prefix, const QString& keyAfter);
// The current key starts with the prefix (and TOW_DOK stands on a record).
bool keyIn(const QString& prefix);
// Seeks the key in TOW_DOK: the seek's result, on a record that passes the filter.
std::int16_t seekTo(const QString& tag, const QString& key);
// Seeks the key (found or the next key) and answers whether that key starts with prefix.
bool seekFirst(const QString& tag, const QString& key, const QString& prefix);
// Skips one forward and answers whether the key still starts with prefix.
bool nextIn(const QString& prefix);

// The active warehouses of a branch in MAGAZYNY's record order (ids above 0 whose flag
// digit 1 is not 2); MAGAZYNY is left on its last record.
std::vector<std::int32_t> activeWarehouses(const QString& branch);

} // namespace hist
