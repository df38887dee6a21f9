#pragma once
// The main part of the data conversion: the current tables of the data folder emptied,
// the previous version's tables of the source folder copied into them one table at a time,
// the indexes built once afterwards, the derived data rebuilt and the stock checked and
// repaired, every phase written into the conversion log.
//
//   kv2Run(sourceFolder);     // after the notes have been put back (cm4ConvertMemos)
//
// The program must be the only user of both folders while it runs; a table it cannot
// empty (held open elsewhere) stops the run before anything has been copied.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

// The current tables' handles of the run (the data layer keeps the others); valid between
// an kv2OpenAll and the next closing of all tables.
extern dbHndl hBanki, hRozlicz, hTowRoz, hSlownik, hTowSys;

// The state the table steps share.
struct Kv2State {
    QString source; // the previous version's folder, ending with "\"
    std::map<std::int32_t, std::int32_t> warehouses; // previous warehouse number -> IDM (kv2Warehouse)
    bool skipZeroSettlementLines = false;
    bool finished = false; // the final message has been shown: closing the log ends the program
};
extern Kv2State kv2;

// Opens the fourteen current tables in their order; true (try again) when one of them
// failed, all tables closed then. Ends the program on an engine error after the opens.
bool kv2OpenAll();
// kv2OpenAll until it succeeds: after every 20 failed passes the user is asked whether to
// go on; false when he gives up or the program ended.
bool kv2OpenAllUntilOpen();

// The previous version's table "<source><name>.dbf", without its index and structure
// check (fields by position); 0 after a beep and a box when it is missing or cannot be
// opened. The option word is given back as it was.
dbHndl kv2OpenSource(const QString& name);
// The current table of the data folder, the same way; 0 after its box.
dbHndl kv2OpenTarget(const QString& name);
// Copies a text file of the source folder into the data folder (an empty new name keeps
// the name): its first 50 000 bytes up to the first zero byte. A missing file is not copied.
void kv2CopyFile(const QString& name, const QString& newName);
// The users file of the suite manager (Users.dbf of the data folder, found in any letter
// case) becomes the source folder's entry.sys, byte for byte.
void kv2CopyUsers();
// Replaces the fourteen current tables by empty ones; false (after its box) when a table's
// files could not be deleted: nothing has been written then.
bool kv2PrepareTables();
// Deletes the index files ("*.CDX", in any letter case) of the index folder.
void kv2DropIndexes();
// The 28 default numbering masks in dictionary group 30 of the program's branch.
void kv2NumberingDefaults();
// The stock history of every goods item, recalculated from the start.
void kv2RecalcHistory();

// The table steps and the phases across tables, in their order (the run calls what is set
// here; a step left empty is passed over).
struct Kv2Steps {
    std::array<std::function<void()>, 14> tables; // kv2Osoby .. kv2TowRoz
    std::function<void()> idfCreate, transfers, completeLines, receivables;
};
Kv2Steps& kv2Steps();
// The registers' steps (kv2reg.cpp) put into their places.
void kv2SetRegisterSteps(Kv2Steps& steps);

// The whole main conversion of the source folder; the finished flag set at its end.
void kv2Run(const QString& source);

// The fields of the steps: a previous version's table by position ("text" trimmed, "whole"
// without its decimals, "number" as it stands, "memo" the note's text), a current table by
// name (a whole number into a character field is stored zero-padded to its width).
namespace kv2f {
QString text(dbHndl s, int n);
std::int32_t whole(dbHndl s, int n);
double number(dbHndl s, int n);
QString memo(dbHndl s, int n);
int field(dbHndl t, const char* name);
void putText(dbHndl t, const char* name, const QString& value);
void putWhole(dbHndl t, const char* name, std::int32_t value);
void putNumber(dbHndl t, const char* name, double value);
void putMemo(dbHndl t, const char* name, const QString& value);
} // namespace kv2f

// The table step pattern: a progress box update every count/100 records (rounded, at
// least 1). `accept` says whether a source record is converted, `map` writes it into the
// blank target buffer; a failed append ends the step with its box. The records converted.
struct Kv2Table {
    const char* logLine;
    const char* title;
    const char* source;
    const char* target;
    // The short steps (warehouses, banks, discounts, dictionary, settlement headers): a
    // notice instead of the progress box, a blank record appended at once and then written.
    bool shortStep = false;
    // The title of the progress box's updates, when it differs from the first one's.
    const char* updateTitle = nullptr;
};
std::int32_t kv2CopyTable(const Kv2Table& step, const std::function<bool(dbHndl source)>& accept,
                          const std::function<void(dbHndl source, dbHndl target)>& map);
// The progress step of a table of `count` records.
std::int32_t kv2ProgressStep(std::int32_t count);

void kv2ResetForTests();
