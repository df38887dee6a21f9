#pragma once
// Critical sections: operations that must not run on two workstations at once (saving
// documents, cash documents, settlements, imports) take a section, a record 1..50 of
// the shared table LOCK in the data folder that names its holder, workstation, time
// and expected minutes. A section is taken and ended by writing its record under a
// record lock. A waiting workstation removes a section whose holder has gone silent
// for longer than the expected time, and appends a history record of the removal.
//
// While a program holds sections, a keeper in the background pushes their expected end
// forward (it keeps the take fresh), and the program holds a record lock of its own for
// each of them (the section's presence lock, beyond the section records): a section past
// its minutes is removed only when its presence lock is free, that is when its holder's
// process is gone, so a live holder busy with a long save on a slow share is never
// broken into.

#include "data/BQ_DBLIST.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

constexpr int lockSections = 50;

// Section bits of the mask.
enum : std::int32_t {
    B4_DOK = 0x1,
    B4_KASA = 0x2,
    B4_PERS = 0x4,
    B4_TOW = 0x8,
    B4_ROZL = 0x10,
    B4_UPHI = 0x100,
    B4_UPRZ = 0x200,
    B4_FKEX = 0x400,
};

// Result of a take refused because another holds the section.
constexpr std::int16_t B4_HELD = -10;

// What a waiting workstation saw of a foreign take.
struct lockWatchState {
    bool watching = false;
    std::int32_t rec = 0;
    QString date, time, user, local, exDate, exTime;
    QString expiry; // "yyyymmddhhmmss" by this workstation's clock
};

extern dbHndl lockHandle;
extern std::int16_t lockEnabled;
extern std::uint16_t lockHeldMask;
extern std::array<std::int32_t, lockSections + 1> lockOwnCount;
extern lockWatchState lockWatch;

void b4_Enable(std::int16_t value);
// The handle of LOCK; 0 when it cannot be opened; -1 when the service is off.
dbHndl b4_Open();
std::int16_t b4_BeginSet(std::int32_t mask, std::int16_t& minutes, QString& user, QString& workstation,
                         const QString& description);
// The mask of the sections ended; 0 when nothing was ended or an end failed (the
// sections that were ended are no longer held either way).
std::int32_t b4_EndSet(std::int32_t mask);
std::int32_t b4_Counter(std::int32_t mask);
bool b4_EndForeign(std::int32_t mask, std::int32_t counter);
// A roll-back's take-over of the section (mask 0x400, 2, 1 or 0x10) that a stopped program held
// under the counter: while its presence lock is free it becomes this program's in one
// write (the holder, the description and the minutes given; its counter kept), so no other
// workstation takes it in between. True when it is this program's now (also when it was
// this program's own already).
bool b4_TakeForeign(std::int32_t mask, std::int32_t counter, std::int16_t minutes, const QString& user,
                    const QString& workstation, const QString& description);

// A pending delete of a numbered record under the section (1: a numbered document): its
// record number and the date it is numbered with, in the section record (RES), written by
// the holder before the delete's keys leave the indexes. The holder's own end of the
// section clears it; a holder stopped dead leaves it until its roll-back clears it
// (b4_ClearPending), so that a numbering of another workstation under the section meanwhile
// sees the number whose delete is not committed. One a section: a mark of another
// workstation stays (false, nothing written). Outside the section (or with the service
// off) nothing is written (true).
bool b4_MarkPending(std::int32_t mask, std::int32_t rec, const QString& date);
// The pending delete the section record names, read from the file: false when none.
bool b4_Pending(std::int32_t mask, std::int32_t& rec, QString& date);
// Clears the marks this program wrote (its deletes written whole by their commit, before
// the commit's mark): a holder stopped dead after it leaves none behind that nothing would
// clear. A mark another workstation wrote since stays.
void b4_EndOwnPending();
// Clears the section's mark when it names one of the records (a roll-back of the stopped
// delete, under the section).
void b4_ClearPending(std::int32_t mask, const std::vector<std::int32_t>& records);

// Internal steps, public for the lock monitor and the tests.
std::int16_t b4_Begin(int section, std::int16_t minutes, QString& user, QString& workstation,
                      const QString& description);
std::int16_t b4_End(int section);
// Frees a held section by hand (the lock monitor) or past its minutes (a waiter), with
// a history record of the old holder. With shownCount >= 0 only the take under that CNT
// is freed (one taken anew since stays). 0, or the record lock's failure.
std::int16_t b4_Remove(int section, const QString& remover, std::int32_t shownCount = -1);
void b4_InitTable();
// Adds n minutes to a "yyyymmdd" date and "hhmmss" time, carrying into hours, days,
// months and years.
void b4_AddMinutes(int n, QString& date, QString& time);
void b4_WatchStart(std::int16_t minutes);
bool b4_WatchExpired(std::int16_t minutes);
void b4_WatchClear();

// The section number of a one-section mask (0 for any other mask), and the name of
// section 1..50.
int b4_SectionOf(std::int32_t mask);
QString b4_SectionName(int section);

// The keeper: how often the expected end of held sections is pushed forward (ms;
// default 30 000), and an observer told after each refresh (tests synchronise on it;
// it runs on the keeper's thread).
void b4_setKeepFresh(int intervalMs, void (*observer)(int section) = nullptr);
// Pushes the expected end of every held section forward now (the keeper's step).
void b4_KeepFresh();

// Closes LOCK, stops the keeper and forgets the state (start of a test).
void b4_resetForTests();
