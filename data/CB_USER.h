#pragma once
// Named filters and ranges that a program declares for its tables at start-up, kept
// per user slot of the open-table list and applied on request; the field descriptors
// of an open table; and the binding of a table's counter field to its ID counter.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <vector>

struct dbFilter {
    QString name;
    std::int16_t value = 0;
    QString expression;
};

struct dbRangeDef {
    QString name;
    QString caption;
    std::int16_t mode = 0;
    QString tag;
    std::int16_t relation = 0;
    QString from;
    QString to;
};

struct dbUserSlot {
    std::uint32_t binding = 0; // the slot's binding (dbSlotBinding) they were made under
    std::vector<dbFilter> filters; // filter n at index n - 1
    std::vector<dbRangeDef> ranges; // range n at index n - 1
    std::int16_t curRange = 0;
};

// The declarations of user slot 1..20 (empty for any other number, and for a slot given
// to another table since they were made).
dbUserSlot& u4slotData(std::int16_t slot);
// Forgets every declaration (start of a test; a closed table's slot is cleared by
// u4slotClear).
void u4resetAll();
void u4slotClear(std::int16_t slot);

void u4addFilter(dbHndl h, int n, const QString& name, const QString& expression);
void u4appendFilter(dbHndl h, const QString& name, const QString& expression);
std::int16_t u4delFilter(dbHndl h, int n);
std::int16_t u4GetnumFilters(dbHndl h);
QString u4GetUsrFilter(dbHndl h, int n, QString& expression);
void u4useFilter(dbHndl h, int n);

void u4addRange(dbHndl h, int n, const QString& name, const QString& caption, std::int16_t mode, const QString& tag,
                std::int16_t relation, const QString& from, const QString& to);
void u4useRange(dbHndl h, int n);
std::int16_t z4rangeByKey(dbHndl h, int n, const QString& key);
std::int16_t u4getCurRange(dbHndl h);
void u4setCurRange(dbHndl h, std::int16_t n);

void u4initField(dbHndl h, int n);
void u4setField(dbHndl h, int n, const QString& kind, std::int16_t flags, const QString& defaultText);
void u4setFieldLen(dbHndl h, int n, std::int16_t width);
void u4setCounter(dbHndl h, int field, const QString& tag);
