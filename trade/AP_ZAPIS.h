#pragma once
// Saving and deleting the open document. A save is one operation over several tables under
// the documents section (PRAPPLOCK) and the undo journal: the DOKUMENT record through its
// phases "A" to "E" of CHECK, the receivable type, the cash document (KP or KW) of a cash
// payment, the connected document (dokconn.h) and every line with its stock effect
// (AP_TOWZAP.h). It is all or nothing: any failed write fails the whole save, which is then
// rolled back from the journal.
//
// Every save and delete, from the document window or without one, runs in one frame:
//
//   zap4Begin()        the save lock, the journal, the whole-table holds of the stock and
//                      the lots: 0, or 1 refused (everything let go again)
//   dok__NumberDok ... the caller's checks and numbering; a refusal ends with zap4Abandon()
//   zap4Header()       the document's record: a stored one journaled, a new one appended
//                      through the journal with its id (a transfer out takes two ids in one
//                      counter step, the lower one for its transfer in)
//   ... the record's form values written, then dok__Zapisz (the window: its form's write,
//       whose event runs dok__Zapisz)
//   zap4End(ok)        flushed and committed (0), or rolled back (-1, the open document as
//                      it stood before)
//
// zap4Save is that frame with the values of the form given (the tests and the benchmarks
// use it); the document window drives the same steps through its bound form:
//
//   DokFormValues form;
//   form.SBRUTTO = gross; form.SNETTO = net; form.PLATNOSC = 1;
//   if (zap4Save(form, /*approve*/ true) != 0) ...   // refused, or rolled back with the message
//
// Results: 0 saved; 1 refused before anything was written; -1 failed and rolled back.

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <functional>

// The minutes PRAPPLOCK is taken for: by the line count, or 6 for a save with a
// description of its own.
std::int16_t dok__ZapiszMinutes(std::int32_t lines, bool ownDescription);
// The preparation: the record lock, the journal, PRAPPLOCK (asking while another station
// saves). 0 the save may go on; 1 refused (the caller ends the sections and the journal).
// A stored document changed (saved, approved or deleted by another station) since it was
// loaded or saved here is refused with the message of a document changed elsewhere.
std::int16_t dok__ZapiszStart(const QString& description);
// True when the last save or delete was refused because the stored document had changed:
// the window then loads it again.
bool zap4StoredChanged();
// While the open document is being edited (and the save was not refused for another
// station's change), the edit locks of its record and its contractor's are held again:
// a refused or failed save's frame lets its locks go, and the window goes on editing.
void zap4KeepEditLocks();
// The header save, called while DOKUMENT stands on the document's record that zap4Header
// made ready, inside the form's write: 0, or -1 when a write failed (the journal stays open
// for the roll-back) or when it runs outside a save's frame.
std::int16_t dok__Zapisz();
void dok__StampTime();
void dok__SetNalTyp(Money gross, std::int32_t konto);
// 1 a cash record was written, 0 none was needed or it was removed, -1 refused; the
// amount comes back as the change of the paid amount. A failed write also marks the
// save failed (zap4SaveFailed).
std::int16_t dok__KasaGen(Money& amount, std::int32_t konto);
// 0; inside the same frame as a save.
std::int16_t dok__Delete();
// The cash desk of a login: the number of the entry of dictionary group 12 whose TEXT1
// is the login (trimmed, letters in either case), 0 when there is none. The save and the
// check of a document ask the same routine.
std::int32_t dok__CashDesk(const QString& login);

// --- The frame of every save and delete ---------------------------------------------------
std::int16_t zap4Begin();
void zap4Abandon();
bool zap4Header();
// True when the frame's header and line save ran to its end.
bool zap4HeaderSaved();
// `rolledBack` is told after a roll-back (without it the message "saveFailed" is shown).
std::int16_t zap4End(bool ok, const std::function<void()>& rolledBack = {});
// The end of a save that is one step of a larger run under the same journal and section
// (a global re-pricing): the tables written out and the holds let go, the journal and the
// section left to the run, which commits or rolls back the whole. 0, or -1 (the open
// document as it stood before).
std::int16_t zap4EndInRun(bool ok);

// The document's number for the save, inside the frame (the window's and zap4Save's alike):
// 0 stop the save (its message shown; dateRefused set when the date was refused, and a
// stored document whose date changed has its stored date back), 1 keep the number, 2 a
// number set (NUMER, NUMWEW). A number is made for the date the document is stored with.
std::int16_t dok__NumberDok(bool& dateRefused);

// --- The save without a window ---------------------------------------------------------------
// What the document form holds and writes itself.
struct DokFormValues {
    QString date; // the date chosen for the document ("yyyymmdd"); "" keeps the open document's
    Money SNETTO;
    Money SBRUTTO;
    std::int32_t PLATNOSC = 0; // payment form (dictionary group 2)
    QString CDATAP; // day number of the payment date
    std::int32_t TRANSPORT = 0;
};

// A save of the open document; with approve the state the kind's profile approves to and
// a number when it has none.
std::int16_t zap4Save(const DokFormValues& form, bool approve);
// A delete of the open (saved) document in the same frame.
std::int16_t zap4Delete(const std::function<void()>& rolledBack = {});
// Marks the running save failed (a write of the save could not be done).
// The user's name as a save section names its holder: the full name, else the login.
QString zap4HolderName();
// The box a save shows while another workstation holds its section: its help key, the
// question, and the explanation around the holder's name and station.
struct ZapSectionBox {
    QString help;
    QString question;
    QString busyLead; // before the holder's name
    QString busyTail; // after his station
};
// Takes the save section `bit` for `minutes` under `description` and names it in the
// journal at once (a save stopped from then on has it freed by the roll-back). While
// another workstation holds it, the box asks whether to try again. False when the user
// gave up, the section could not be reached or the journal's entry failed (the section
// let go again).
bool zap4TakeSection(std::int32_t bit, std::int16_t minutes, const QString& description, const ZapSectionBox& box);
void zap4SaveFailed();
bool zap4HasFailed();

void zap4resetForTests();
