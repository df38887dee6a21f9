#pragma once
// Relation fields: a field whose text is not stored in it but comes from another table,
// reached through a key built from fields of the table itself (kind "R1J"), and tags
// named "xr" + a relation field's number that order and range a table by that relation.
// The data layer reaches this module through the cross-relation hooks (data/CB_HOOKS.h);
// a program that has no relation fields links the empty twin NO_XREL instead (target
// MV_XREL here).
//
// A program declares, per table handle, its key definitions (key 0: the table's own key;
// others: keys built from its fields that lead to a related table), the relations (the
// related table and the key of the owning table that yields the related record's key)
// and the relation fields (kind 0: the field shows a key text of its own table; kind 1:
// it shows a field of the related record, found again by a typed text through a lookup
// tag of the related table):
//
//   xr7defKey(hOsoby, 0, 0, "IDLAN+IDDK", "DkIDDK", "1.01,7.02");    // 1 char of field 1, 7 of field 2
//   xr7defKey(hDok, 1, 0, "IDLAN+IDDK2", "DokIddk", "1.01,7.06");
//   const int16 rel = xr7addRelation(0, hOsoby, 0, 1);
//   xr7defField(hDok, 12, 1, rel, 4, "DkNAZWA", 3000);               // shows OSOBY.NAZWA
//
// A key text is the value of its definition's expression on the current record, from the
// evaluator this module is given (xr7setKeyEvaluator); without one it asks the data
// layer's expression hook prs4evalText, whose empty twin answers nothing: key texts are
// then empty.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

using xr7KeyEvaluator = std::function<QString(dbHndl table, const QString& expression)>;
void xr7setKeyEvaluator(xr7KeyEvaluator evaluator);

// Appends a relation (the list grows by 5) and returns its number (from 1).
std::int16_t xr7addRelation(std::int32_t kept1, dbHndl related, std::int32_t kept2, std::int16_t keyNo);
// Stores key definition keyNo of a table. `parts` is a comma-separated list of numbers
// whose whole part is a length and whose two decimals a field number (7.02: 7 characters
// for field 2), read up to the first value of 1 or less; at most three are used.
void xr7defKey(dbHndl h, std::int16_t keyNo, std::int32_t ignored, const QString& expression, const QString& tag,
               const QString& parts);
// Stores a relation field; kind 1 also gets a lookup list over the related table bound
// to the field and the kind "R1J". Returns the list handle (0 for kind 0).
std::int16_t xr7defField(dbHndl h, std::int16_t field, std::int16_t kind, std::int16_t relation,
                         std::int16_t relatedField, const QString& lookupTag, std::int16_t listWidth);

// The key text of key definition keyNo on the table's current record, and the cutting of
// a key text back into the definition's fields.
QString xr7keyText(dbHndl h, std::int16_t keyNo);
void xr7writeKey(const QString& key, dbHndl h, std::int16_t keyNo);

// Accessors of the registry.
QString xr7getPendingText(dbHndl h, std::int16_t field);
std::int16_t xr7relNo(dbHndl h, std::int16_t field);
dbHndl xr7relTable(dbHndl h, std::int16_t field);
std::int32_t xr7getLong(dbHndl h, std::int16_t field);
void xr7setLong(dbHndl h, std::int16_t field, std::int32_t value);

void xr7resetForTests();
