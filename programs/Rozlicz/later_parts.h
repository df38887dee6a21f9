#pragma once
// What the event hook hands the form's save to (the save itself is RozSave, the settings,
// note and printing RozOpts).

#include "programs/Rozlicz/RozOpts.h"
#include "programs/Rozlicz/RozPrep.h"
#include "programs/Rozlicz/RozViews.h"

#include "data/BQ_DBLIST.h"

#include <cstdint>

// Event 33 of ROZLICZ: 0 lets the new settlement be appended (the save has begun), 1 drops
// it, -1 keeps the form in its mode.
std::int16_t roz__ConfirmSave(dbHndl h);
// At the suite's end: a new settlement (or correction) being made whose lines settle
// nothing has nothing to save; it is dropped without the save question and true comes
// back. False (and nothing done) for one that settles something, or when the lines'
// pending row cannot be written.
bool roz__DropUnsettledAtEnd();
// The checks of the form and the save's begin: 0 go on, -1 refused (said why).
std::int16_t Roz_Zapisz_P();
// Event 35 of ROZLICZ: the header's fields, its number, the lines and the lots.
void roz__WriteHeader(dbHndl h);
// Events 36 and 38 of ROZLICZ: the header written (the journal ends), or its write failed.
void roz__HeaderWritten(dbHndl h);
void roz__HeaderFailed(dbHndl h);
// The record of the settlement the form's last write saved (0 none), forgotten as read.
std::int32_t roz__TakeSaved();
// After a save from the form: the saved settlement in view, the list on it, the print
// question.
void roz__AfterSave(std::int32_t rec);
void roz__Approve();
