#pragma once
// The commercial report functions of documents, positioning, the dictionary and VAT: the
// document family (the "#DOK..." names with "#FAK_NAZWAS" and "#FAK_NAZWA1") and the named
// functions ("#FIRMA", "#FAK_...", "#SEEK...", "#GETBANK", "#TX_...", "#VAT...",
// "#GETTOWRANGE", "#FLAG", and "#ROZ_WARTOSC" and "#DOK_WARTOSC", a settlement's and a
// document's line value by its rounding). They read the tables borrowed from the report
// engine.

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>

// A name of the document family: its answer ("" for a name no function has).
QString ab4dok(const QString& name, const QString& request);
// A named function: true with its answer; false for any other name.
bool ab4named(const QString& name, const QString& request, QString* answer);

// The net and gross sums of the current document (DOKUMENT's record) from its lines of
// TOW_DOK at the value per unit its kind takes, through the VAT accumulator.
void ab4lineSums(dbHndl dok, dbHndl lines, Money& net, Money& gross);
// The dictionary group of a "#TX_..." type code (after the optional "*"); 0 for none.
int ab4dictType(const QString& code);
