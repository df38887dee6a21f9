#pragma once
// Linked documents: the partner kinds a document generates or keeps in step (invoice and
// goods issue, purchase and goods receipt, transfer out and in, sales correction and its
// return), the lookup of the partner, the test of a closed partner, the goods issue at the
// start of a correction chain and the letters of corrections. Every routine works on the
// open document (opendok.h).

#include "ui/fwstart.h"

#include <QString>
#include <cstdint>

// The partner kind of the open document (in: the kind to start from, out: the partner's;
// a kind without a partner stays as it was), and whether the partner is generated and
// approved with it.
void dok__ConnRules(QString& kind, bool& generate, bool& approve);
// Sets connRecNo when it is 0 and connMode is 1 (reset first empties it).
void dok__LocateConn(bool reset);
// True when the partner is closed (locked, corrected, posted or fiscalised); with show
// set the refusal is shown.
bool dok__ConnLockCheck(bool show);
// The record of the approved goods issue at the start of a sales correction's chain; 0
// when there is none.
std::int32_t dok__FindSourceWz();
// The next correction letter into korMark: false; true (korMark empty) when the letters
// are used up.
bool dok__NextKorMark();

// A stored document has one version (DOKUMENT.CHECK, data/T3_DBF.h) that every writer of
// its records raises. For a write to a document's lines or cash record, which name it by
// its branch and id: every live document of that id (a connected pair shares its lines)
// gets its version raised, its record locked first (waiting as the data layer does) and,
// inside a journal, journaled; the record `except` (the document being saved, which raises
// its own) is passed over; the open document, when it is one of them and was current, stays
// current. DOKUMENT keeps its position. False when a record could not be locked, journaled
// or written.
bool dok__RaiseVersions(const QString& branch, std::int32_t idf, std::int32_t except = 0);

// --- Inside a save (AP_ZAPIS.h), with the journal and PRAPPLOCK held ---------------------
// After the header: generates the partner, or keeps it in step (state, number, totals,
// receivable, cash document), marks the corrected document, and makes the return of an
// approved sales correction. 0; non-zero when a record of the pair could not be written
// (the save is then failed and rolled back). DOKUMENT stands on the open document after.
std::int16_t dok__ConnAfterSave();
// Appends the partner's header of the kind (the open document's id; a transfer in the id
// below): 0 and connRecNo, or non-zero (connRecNo 0) after the message.
std::int16_t dok__ConnGen(const QString& kind);
// Brings the partner at record `rec` in step, approving it to `target` ("Z") when it is
// unapproved and a number was prepared: 0; -1 for no record (nothing written) or a write
// that failed (then the save is marked failed).
std::int16_t dok__ConnUpdate(std::int32_t rec, const QString& target);
// The return of goods (ZZ) of an approved sales correction that lowers quantities, with
// its stock effect applied at once: 0 (also when nothing is returned), -1 after the
// message when it could not be made.
std::int16_t dok__ReturnGen();
// Before an approval, in the save's preparation: the number, date and counter of the
// partner approved with the open document (connNumer, connData, connNumwew). A goods
// issue's sales document is of `salesKind` when given. The partner's date may not lie
// before the last numbered document of its numbering: partners always made with the kind
// take the allowed date, others ask ("NEWDATASK"; No leaves the partner unnumbered).
// False when the partner's number could not be made (the numbering told why): the save
// is then refused whole.
bool dok__PrepareConnNumber(const QString& salesKind = QString());
// A change of the stock effect from "+" or "-" back to "#" is not taken back by the line
// save: true (after a note) when `before` -> `after` does that.
bool dok__EffectTakenBack(const QString& before, const QString& after);

// Registers the closed-partner test and the goods-issue lookup with the open document;
// its entry in a program's set of the framework's start (ui/fwstart.h).
void dok__ConnInstall();
extern const Fw7Module fw7LinkedDocuments;
