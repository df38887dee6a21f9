#pragma once
// The memo of the open document (OPIS of DOKUMENT) kept in memory: loaded with the
// document, written back with it, and stored at once when the user confirms a memo of a
// document that is not being edited. Routines given a table act only on DOKUMENT.
//
//   memo4Load(hDokument);      // as the document is loaded
//   memo4Write(hDokument);     // as the document is saved, on its current record

#include "data/BQ_FILE.h"

#include <QString>
#include <cstdint>

namespace forms {
class Form;
}

void memo4Clear(dbHndl h); // empty text, to be written
void memo4Load(dbHndl h); // OPIS of the current record, to be written
void memo4Set(const QString& text);
QString memo4Get();
// True when the document has a memo (its text is not empty).
bool memo4Has();
// When marked to be written: clears the mark and, for a text that is not empty, writes
// it into OPIS of the current record (an empty text leaves OPIS as it is).
void memo4Write(dbHndl h);
// The memo window "Notatka" for the memo field `field` of DOKUMENT on the bound form, when
// that field is the active control: a single character typed into the field that differs
// from the memo's first one starts the text, otherwise the whole memo is edited. A
// confirmed text is taken as memo4Confirm says and shown in the field: 1; 0 when the
// window was not shown or not confirmed.
int memo4Edit(forms::Form& form, int field);
// The text the user confirmed in the memo window. While the document is edited the
// cache takes it (written with the document). Otherwise the stored document's record is
// locked, OPIS written and DOKUMENT flushed at once; when the record cannot be locked the
// user is told, nothing is written and the cache keeps its text. 1 stored or taken, 0 not.
int memo4Confirm(const QString& text);
