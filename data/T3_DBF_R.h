#pragma once
// The schema of the settlement tables: settlements with suppliers (ROZLICZ), their
// goods lines (TOW_ROZ) and the settlement program's working list in the local folder
// (ROZTMP). The key conventions are those of T3_DBF.

#include "data/T3_DBF.h"

extern dbFieldList dbfFieldsRozlicz, dbfFieldsTowRoz, dbfFieldsRozTmp;
extern dbTagList dbfTagsRozlicz, dbfTagsTowRoz, dbfTagsRozTmp;

void dbf4defFieldsRozlicz();
void dbf4defTagsRozlicz();
void dbf4defFieldsTowRoz();
void dbf4defTagsTowRoz();
void dbf4defFieldsRozTmp();
void dbf4defTagsRozTmp();

dbHndl dbf4openRozlicz(dbHndl& handle, int mode);
dbHndl dbf4openTowRoz(dbHndl& handle, int mode);
// 0, the rebuild's error, or -1 for a name other than "ROZLICZ" and "TOW_ROZ".
int dbf4reindexRozl(const QString& tableName);

enum : int {
    ROZTMP_RECREATE = 1, // a new, empty working list
    ROZTMP_REINDEX = 2, // the list's index rebuilt
};
// The settlement program's working list in the local folder, opened (deny write) after
// what the flags ask: its handle, also in `handle`; 0 when a step fails.
dbHndl dbf4openRozTmp(dbHndl& handle, int flags);

QString dbf4keyRzIDR(const QString& branch, int32 settlement);
// Here a date counts as stored "yyyymmdd" only with eight characters and a value over
// 1000; anything else is read as a display date.
QString dbf4keyRzIDD(const QString& branch, int32 supplier, const QString& date);
QString dbf4keyTrIDR(const QString& branch, int32 settlement, int32 line);
QString dbf4keyTrIDT(const QString& branch, int32 goods, const QString& date);
