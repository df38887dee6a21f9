#pragma once
// The fixed entry points through which the data layer and the form dispatch reach the
// optional modules: virtual tables, cross-relation fields, expression expansion and
// pop-up menus. A program links either the real module or its empty twin (NO_ENGW,
// NO_XREL, NO_PARSE here; the pop-up twin NO_POPUP stands with the form dispatch in
// ui/), which answers 0 or "" and does nothing, so the shared code calls the same
// procedures either way.

#include "data/BQ_DBLIST.h"
#include "ui/NO_POPUP.h"

#include <QString>
#include <cstdint>

// --- Virtual tables: called in place of the engine when a table is virtual ----------
std::int16_t vt4appendBlank(dbHndl h);
std::int16_t vt4bottom(dbHndl h);
void vt4delete(dbHndl h);
std::int16_t vt4eof(dbHndl h);
std::int16_t vt4flush(dbHndl h);
std::int16_t vt4go(dbHndl h, std::int32_t rec);
std::int16_t vt4inRange(dbHndl h);
QString vt4keyValue(dbHndl h);
std::int16_t vt4lock(dbHndl h, std::int32_t rec);
std::int16_t vt4lockAll(dbHndl h);
std::int16_t vt4lockTest(dbHndl h, std::int32_t rec);
std::int16_t vt4reserved12(dbHndl h);
double vt4position(dbHndl h);
std::int16_t vt4positionSet(dbHndl h, double position);
QString vt4readField(dbHndl h, std::int16_t field);
std::int32_t vt4recCount(dbHndl h);
std::int32_t vt4recNo(dbHndl h);
std::int16_t vt4seek(dbHndl h, const QString& tag, const QString& key);
std::int16_t vt4tagSelect(dbHndl h, const QString& tag);
std::int16_t vt4skip(dbHndl h, std::int32_t count);
std::int16_t vt4top(dbHndl h);
std::int16_t vt4unlock(dbHndl h);
std::int16_t vt4reserved23(dbHndl h);
QString vt4writeField(const QString& text, dbHndl h, std::int16_t field);

// --- Cross-relation fields ---------------------------------------------------------
QString xr7fieldText(const QString& text, dbHndl h, std::int16_t field);
QString xr7fieldMask(dbHndl h, std::int16_t field);
QString xr7readField(dbHndl h, std::int16_t field);
QString xr7writeField(const QString& text, dbHndl h, std::int16_t field);
QString xr7rangeKey(dbHndl h, std::int16_t relation, const QString& key);
QString xr7rangeTag(dbHndl h, std::int16_t relation);
QString xr7relEditText(dbHndl h, const QString& relationKey);
QString xr7relLineText(dbHndl h, const QString& relationKey);
void xr7setPendingText(const QString& text, dbHndl relationTable, std::int16_t relationField);

// --- Expression expansion ---------------------------------------------------------
// Mode 1: a filter about to be stored (z4setFilterExpr: macros answered once, "!");
// mode 2: a filter about to be evaluated for the current record (z4filterTrue: "#").
void prs4expandText(dbHndl h, QString& text, std::int16_t mode);
std::int16_t prs4evalText(const QString& first, const QString& second);
