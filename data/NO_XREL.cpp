// Empty twin of the relation-field module: no field of this program is a relation.

#include "data/CB_HOOKS.h"

QString xr7fieldText(const QString&, dbHndl, std::int16_t) { return QString(); }
QString xr7fieldMask(dbHndl, std::int16_t) { return QString(); }
QString xr7readField(dbHndl, std::int16_t) { return QString(); }
QString xr7writeField(const QString&, dbHndl, std::int16_t) { return QString(); }
QString xr7rangeKey(dbHndl, std::int16_t, const QString&) { return QString(); }
QString xr7rangeTag(dbHndl, std::int16_t) { return QString(); }
QString xr7relEditText(dbHndl, const QString&) { return QString(); }
QString xr7relLineText(dbHndl, const QString&) { return QString(); }
void xr7setPendingText(const QString&, dbHndl, std::int16_t) { }
