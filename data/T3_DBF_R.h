#pragma once
// The schema of the settlement tables: settlements with suppliers (ROZLICZ), their
// goods lines (TOW_ROZ) and the settlement program's working list in the local folder
// (ROZTMP). The key conventions are those of T3_DBF.

#include "data/T3_DBF.h"

QString dbf4keyRzIDR(const QString& branch, int32 settlement);
// Here a date counts as stored "yyyymmdd" only with eight characters and a value over
// 1000; anything else is read as a display date.
QString dbf4keyRzIDD(const QString& branch, int32 supplier, const QString& date);
QString dbf4keyTrIDR(const QString& branch, int32 settlement, int32 line);
QString dbf4keyTrIDT(const QString& branch, int32 goods, const QString& date);
