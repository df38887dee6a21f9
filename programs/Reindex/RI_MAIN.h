#pragma once
// The index rebuild program: deletes and rebuilds the index files of the suite's tables
// in the shared data folder, in a fixed order, and writes the log reindex.log into the
// index folder (the previous one kept as reindex.001). It has no window, only message
// boxes, takes no user and uses no DDE. The suite manager starts it daily with "NOASK"
// (no opening question); a person starts it from the manager's menu or by hand.
//
// A table's rebuild opens it for itself alone: while another workstation has it open the
// attempt fails, is logged with "(!!?)" and tried again, 20 times at most, a pause apart.
//
//   int main(int argc, char** argv) { return riMain(argc, argv); }
//
// Test seam: SUITE_RI_PAUSE_MS sets the pause between two attempts at one table (ms,
// default 1000).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// The program's own section of the settings file.
extern const QString kRiSection;

// The tables rebuilt, in order.
const QStringList& ri_Tables();

// What a run came to.
enum riResult : int {
    RI_DONE = 0, // every table rebuilt (or skipped), the closing box shown
    RI_DECLINED = 1, // the opening question was not answered Yes: nothing touched
    RI_BAD_FILE = 2, // a data file that is no table: nothing rebuilt
    RI_GAVE_UP = 3, // a table failed 20 times: the tables after it are not rebuilt
};

// The run on started settings and engine: the question, the header check, the
// rebuild, the closing box. `commandLine` is the program's arguments joined by blanks.
riResult ri_Run(const QString& commandLine);
// The header check of the data files before the run; false (after its box) when one of
// them is not a table.
bool ri_CheckHeaders();
// One table: its attempts with their log lines; false when the 20th failed (after its
// box).
bool ri_RebuildTable(const QString& name);
// One attempt's rebuild by the routine that knows the table: 0 done.
int ri_Reindex(const QString& name);
// The record count of a table's data file; -1 when it is missing or cannot be opened.
std::int32_t ri_RecCount(const QString& name);
// SLOWNIK and TEXT: their tags rebuilt into the index folder; -1 for any other name.
int dbf4reindexDict(const QString& name);

// Told after every attempt at a table (tests: a second workstation lets go meanwhile).
void riSetAttemptObserver(std::function<void(const QString& table, int attempt, bool ok)> observer);

// The start before the run (settings, engine) and the end after it (tables closed, the
// engine released, an empty Status).
void riStart();
void riEnd();
// The whole program.
int riMain(int argc, char** argv);
