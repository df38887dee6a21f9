#pragma once
// The undo journal. The tables have no transactions, so an operation that changes
// several records (a document save: the document, its lines, the cash document, the
// delivery lots) keeps a journal of what it changes, the table SYSLOG in the
// workstation's local folder: a BEGIN entry first, the image of every record before it
// changes (REC), the number of every record it appends (NEW) and every critical section
// it takes (B4); on success the BEGIN entry's code is emptied. A journal left unfinished
// (the program or the workstation stopped in the middle) is rolled back by the next
// start check whose mask matches, or at once by the program whose save failed.
//
// Whose a record is: while a journal is open it observes every record write of the
// program, and before a record it names is written, the digest of what is written goes
// into the record's entry (SUM: the digest of the last image and of the one before it).
// The roll-back puts a record back, or removes a record the save appended, only while it
// still holds what the save wrote; a record another workstation wrote since (the stopped
// workstation's sections run out at last) is left as it is, named in the roll-back's
// message, and the stock of its goods is recounted from the stock history. A NEW entry is
// written with the number the engine gives the append, while the table's append bytes
// are held, before the record reaches its table.
//
// Syncs: an entry is in the journal's file before the write it guards (so a stopped
// program always leaves it there), and on the device before the data it guards: while
// the journal is open, the engine keeps the writes of the records it names in the program
// (the program reads them, the files stay as they were, the records stay locked), and the records the save appends
// stand in their files with the deletion mark
// "*" (their keys made as the save wrote them). The commit makes three syncs: the
// journal's entries; then, the kept records and the appended records' own marks written,
// the data (one sync of the file system the tables lie on); then the commit mark. A kept
// rewrite that changes a record's keys moves them in the shared index at once (the
// program's own walks find the record by them): its KEY entry holds the image they come
// from, and a roll-back puts the index back in line with the file's bytes; another
// workstation that writes the record before that finds its entry by the record's number.
//
// ST says which records hold what the save wrote: K in BEGIN (the save kept its writes;
// D once every kept image and appended record's mark is written at the commit), W in an
// entry whose record's writes reached its file (at the commit, before the kept image is
// written), T in the entry of a record another workstation wrote over the save's that the
// roll-back is taking the save's shares back from (SUM: the digest of the result, then of the record before it). A
// record whose entry has no W holds nothing the save kept: a rewritten record that differs from its image before is
// another workstation's, an appended one holds what its append wrote. A journal without K is read as before: every
// record the save named may hold what it wrote.
//
// Fields, in this order: ST C1 (blank), CODE C10, DB C8 (the table's name), REC N9 (the
// record number; the operation mask in BEGIN), BUF C254, SUM C32. BUF holds text: the
// record image of NEW and REC entries, the description of BEGIN ("yyyymmdd, hh:mm,
// <user>, <description>"), the section of B4 ("<bit>, <counter>, <user>, <workstation>"),
// of SHARE, written at the commit before its first sync ("<field>, <table of the lines>",
// then ", <record> <amount> <line's record>" for each share of the entry's table; DB the
// table the shares went to), and of the roll-back's TOW entries the goods item whose history it recalculates
// ("<branch>, <warehouse>, <goods>, <yyyymmdd>"). A record image wider than BUF goes on
// in CONT entries that follow its REC entry with the same DB and REC, each the next part
// of the image; a REC entry whose parts are not all there was never followed by a write
// and is not undone. A NEW entry keeps the first part of its image only (a removal needs
// none). A journal of five fields (written before SUM) is still rolled back, every
// changed record taken for the save's own.
//
//   if (tr4Begin(1, "Zapis dokumentu FV 12/2024") != 0) return 1;
//   if (tr4LogRec(hDokument, rec) != 0) return 1;     // then write the record
//   std::int32_t line = tr4Append(hTowDok);           // the NEW entry written ahead
//   ...
//   tr4Commit();
//
//   tr4CheckAtStart(1);   // at start: rolls an unfinished journal of mask 1 back

#include "data/BQ_DBLIST.h"
#include "data/Money.h"

#include <QString>

#include <map>
#include <cstdint>
#include <vector>

// --- Operations ----------------------------------------------------------------------
// Results: 0 success, -1 failure (not journaling, or a write failed), unless stated.

// Begins a journal: 0 when journaling is off; -1 when a journal is open, when another
// program of the workstation is writing the file's journal (busy: a note to try again
// is shown), when the file holds an unfinished journal (which is never deleted: the stop
// text of its mask is shown) or when it cannot be created.
std::int16_t tr4Begin(std::int32_t mask, const QString& description);
// Deletes SYSLOG.DBF of the local folder, creates it anew and opens it: 0, or -1.
std::int16_t tr4CreateLog();
std::int16_t tr4WriteBegin(std::int32_t mask, const QString& description);
// A record just appended (NEW) or about to change (REC): 0 when journaling is off; -1
// when not in a journal, for a record number of 0 or less, when the table cannot be
// positioned on it or when its name does not fit DB.
std::int16_t tr4LogNew(dbHndl h, std::int32_t rec);
std::int16_t tr4LogRec(dbHndl h, std::int32_t rec);
// Appends the record prepared in the table's buffer (after z4appendStart) with its NEW
// entry on disk first: the entry is written, with the number the record takes, while the
// table's append bytes are held. The record number, as z4append gives it; -1 when the
// append or its entry failed (nothing appended when the entry could not be written).
// Off: a plain z4append.
std::int32_t tr4Append(dbHndl h);
// The same for an append the caller does not make itself (a form's blank record): the
// next append of the table gets its NEW entry as tr4Append's does. tr4ArmedAppend then
// gives the record it took and disarms: -1 when no append came or its entry failed
// (0 when journaling is off).
std::int16_t tr4ArmAppend(dbHndl h);
std::int32_t tr4ArmedAppend();
// Appends one entry with the table's name, the record number and the current record
// image (in parts when wider than BUF); the journal goes to the device with the commit.
std::int16_t tr4Write(dbHndl h, std::int32_t rec, const QString& code);
std::int16_t tr4LogLock(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station);
std::int16_t tr4WriteB4(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station);
// The save adds `amount` to the numeric field `field` of record `rec` of h (a payment's
// share of the paid document's SPLATA) for its own record `byRec` of `by` (the payment's
// line), and writes the record. Another workstation that writes the record after the
// save's data reached the files builds on the share: the roll-back takes it back from what
// that workstation wrote whenever it takes the line back, so that the record holds what
// the standing records give it. Kept with the save until its commit writes it into the
// journal (SHARE entries) before anything it guards reaches the files; 0 when journaling
// is off or the share is 0, -1 when not in a journal or the names do not fit.
std::int16_t tr4LogShare(dbHndl h, std::int32_t rec, const QString& field, Money amount, dbHndl by, std::int32_t byRec);
std::int16_t tr4Commit();
// The previous off switch; any value but -1000 sets it (non-zero off, 0 on).
std::int16_t tr4Disable(std::int16_t value);
// True when it rolled an unfinished journal back. A journal whose writer lives (another
// program of the workstation holds the file's append bytes: in its operation, or rolling
// it back) is busy and left alone. An unfinished journal whose mask has no bit in common
// with the program's stops the program with the text of the journal's mask (2: the
// ledger's, 4 the payments program's, 8 the settlements program's, 16 the import
// program's, 32 the contractors program's, else the documents program's). Masks: 1
// documents, 2 tax ledger, 4 payments, 8 settlements, 16 import, 32 a contractor's new
// version.
bool tr4CheckAtStart(std::int32_t mask);
// Rolls the unfinished journal back: 0; when it cannot, the program ends.
std::int16_t tr4RollBack();
// The roll-back's sections 1024, 1 and 2 in that order, each journaled: those the stopped
// program held (`stopped`: section and its counter) taken over, the others taken. While
// another workstation holds one, the stopped program's takes of the later ones are let go
// first, so that no two wait on each other. 0; -1 the user gave up (the program has
// ended); -2 a journal write failed.
std::int16_t tr4TakeRollbackLocks(const std::map<std::int32_t, std::int32_t>& stopped);

// --- Reading a journal -----------------------------------------------------------------
struct tr4Entry {
    std::int32_t no = 0; // the entry's record in SYSLOG
    QString code; // trimmed
    QString db; // trimmed
    std::int32_t rec = 0;
    QString buf; // untrimmed
    QString sum; // trimmed; the digests of what the save wrote into the record
    QString st; // trimmed; K in BEGIN: the save kept its writes; W: the kept image written
};

struct tr4Section {
    bool ok = false;
    std::int32_t bit = 0;
    std::int32_t counter = 0;
    QString user, station;
};

struct tr4Journal {
    std::vector<tr4Entry> entries; // in the order of the file
    bool begun = false; // record 1 is a BEGIN entry
    std::int32_t mask = 0;
    QString date, time, user, description; // of the BEGIN entry
    // Begun and at least one more entry follows.
    bool unfinished() const { return begun && entries.size() >= 2; }
};

// The BEGIN entry's items are read by position: the date in characters 1-8, the time in
// 12-16, then the user and the description (`user` given: the user's name when the text
// goes on with it, else up to the first ", ").
tr4Journal tr4ParseJournal(std::vector<tr4Entry> entries, const QString& user = QString());
tr4Section tr4ParseSection(const QString& buf);
// The image of the NEW or REC entry at `index` with the CONT entries after it, as wide as
// `width`; `whole` tells whether all its parts are there.
QString tr4EntryImage(const std::vector<tr4Entry>& entries, std::size_t index, int width, bool& whole);
// Reads SYSLOG.DBF of the local folder: false when it is missing, its header is beyond
// repair or its fields are not the journal's (`damaged` then true), or it does not open.
bool tr4ReadLog(tr4Journal& journal, bool& damaged);

// The journal's width of BUF and the name of its file.
constexpr int tr4BufWidth = 254;
QString tr4LogPath();

// What the module holds (tests).
bool tr4InJournal();
dbHndl tr4Handle();
void tr4resetForTests();
// The open journal's first two commit steps: its entries to the device, then what the
// engine kept of the save written to the tables; no commit mark. 0 or -1.
std::int16_t tr4writeDataForTests();
