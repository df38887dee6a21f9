#pragma once
// The undo journal. The tables have no transactions, so an operation that changes
// several records (a document save: the document, its lines, the cash document, the
// delivery lots) keeps a journal of what it changes, the table SYSLOG in the
// workstation's local folder: a BEGIN entry first, the image of every record before it
// changes (REC), the number of every record it appends (NEW) and every critical section
// it takes (B4); on success the BEGIN entry's code is emptied. A journal left unfinished
// (the program or the workstation stopped in the middle) is rolled back by the next
// start check whose mask matches: the records are put back as they were, the appended
// ones blanked and deleted.
//
// Every entry is on disk (flushed to the device) before the record it guards is written:
// a REC entry before the caller writes the record, and the NEW entry of an append made
// through tr4Append before the record reaches its table. A failed journal write answers
// -1 and the caller writes nothing. BEGIN and B4 entries guard no write: they reach the
// device with the next entry that does. Between tr4BatchBegin and tr4BatchEnd REC and
// NEW entries are written without a flush of their own and tr4BatchEnd flushes them all
// at once: the caller writes none of the records they guard before it (tr4Append still
// flushes the batch with its own entry before it appends).
//
// Fields, in this order: ST C1 (blank), CODE C10, DB C8 (the table's name), REC N9 (the
// record number; the operation mask in BEGIN), BUF C254. BUF holds text: the record
// image of NEW and REC entries, the description of BEGIN ("yyyymmdd, hh:mm, <user>,
// <description>"), the section of B4 ("<bit>, <counter>, <user>, <workstation>"). A
// record image wider than BUF goes on in CONT entries that follow its REC entry with the
// same DB and REC, each the next part of the image; a REC entry whose parts are not all
// there was never followed by a write and is not undone. A NEW entry keeps the first
// part of its image only (a removal needs none).
//
//   if (tr4Begin(1, "Zapis dokumentu FV 12/2024") != 0) return 1;
//   if (tr4LogRec(hDokument, rec) != 0) return 1;     // then write the record
//   std::int32_t line = tr4Append(hTowDok);           // the NEW entry written ahead
//   ...
//   tr4Commit();
//
//   tr4CheckAtStart(1);   // at start: rolls an unfinished journal of mask 1 back

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <vector>

// --- Operations ----------------------------------------------------------------------
// Results: 0 success, -1 failure (not journaling, or a write failed), unless stated.

// Begins a journal: 0 when journaling is off; -1 when a journal is open, when the file
// holds an unfinished journal (which is never deleted: the stop text of its mask is
// shown) or when it cannot be created.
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
// entry on disk first: the table's append bytes are held, the entry names the record
// number the append will take, then the record is appended. The record number, as
// z4append gives it; -1 with nothing appended when the journal write fails or the table
// cannot be held. Off: a plain z4append.
std::int32_t tr4Append(dbHndl h);
// Appends one entry with the table's name, the record number and the current record
// image (in parts when wider than BUF), and flushes the journal.
std::int16_t tr4Write(dbHndl h, std::int32_t rec, const QString& code);
std::int16_t tr4LogLock(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station);
std::int16_t tr4WriteB4(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station);
std::int16_t tr4Commit();
// A batch of entries that share one flush to the device; tr4Sync flushes what was
// written so far (0, or -1 when the flush failed).
void tr4BatchBegin();
std::int16_t tr4BatchEnd();
std::int16_t tr4Sync();
// The previous off switch; any value but -1000 sets it (non-zero off, 0 on).
std::int16_t tr4Disable(std::int16_t value);
// True when it rolled an unfinished journal back. An unfinished journal whose mask has
// no bit in common with the program's stops the program with the text of the journal's
// mask (2: the ledger's, else the documents program's).
bool tr4CheckAtStart(std::int32_t mask);
// Rolls the unfinished journal back: 0; when it cannot, the program ends.
std::int16_t tr4RollBack();
// The roll-back's sections 1024, 1 and 2, each journaled: 0; -1 the user gave up (the
// program has ended); -2 a journal write failed.
std::int16_t tr4TakeRollbackLocks();

// --- Reading a journal -----------------------------------------------------------------
struct tr4Entry {
    std::int32_t no = 0; // the entry's record in SYSLOG
    QString code; // trimmed
    QString db; // trimmed
    std::int32_t rec = 0;
    QString buf; // untrimmed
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
