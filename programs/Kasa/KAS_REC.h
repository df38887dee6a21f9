#pragma once
// The cash records of KASA as the payments program shows them: the texts of the computed
// fields of KASA, DOKUMENT and OSOBY that the hook answers at the field-read event, and the
// writes of KASA's computed fields at the field-write event.
//
// A cash document is a header record ("K+N" KP, "K-N" KW, "K+ " BP, "K- " BW) and one line
// record per paid document ("P" and the header's last two characters); a cash correction
// of a cash station is a record "G+" or "G-". A line's paid document is found in DOKUMENT
// by "DokIDF" (DOKUMENT's state kept); a contractor in OSOBY by "DkIDDK".

#include "data/BQ_DBLIST.h"

#include <QString>

// The fields of OSOBY that the program reads, and the first and third texts of a dictionary
// entry.
enum : int {
    F_OS_IDDK = 2,
    F_OS_INDEKS = 3,
    F_OS_NAZWA = 4,
    F_OS_NAZWASK = 5,
    F_OS_ULNR = 6,
    F_OS_KODMIASTO = 7,
    F_OS_TEL = 8,
    F_OS_TYP = 18
};
constexpr int kSlowText1 = 6;
constexpr int kSlowText3 = 8;

// The text of computed field `field` of table h for its current record; empty for a field
// that has none.
QString kas__FieldText(dbHndl h, int field);
// Writes the text typed into computed field `field` of KASA's current record.
void kas__FieldWrite(dbHndl h, int field, const QString& text);

// The contractor of KASA's current record found in OSOBY (OSOBY stands on him); false
// without a contractor id or when he is missing.
bool kas__FindContractor();
