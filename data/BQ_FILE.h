#pragma once
// The file layer's settings: where the suite settings file is, the folders of data,
// indexes, reports, system files and the workstation's temporary files, the
// workstation name, the data set's trading profile, the backup and restore commands,
// the help-balloon delay and the main window's placement. Read once at start-up by
// fl4readIni, written back (placement and status) by fl4writeWindow at the end.
//
// Folders are kept as the suite writes them: Windows-style text ending with a
// backslash; winpath::toPosix/resolve turn them into paths when a file is opened.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace forms {
class Form;
}

struct fl4Settings {
    QString iniPath; // the settings file in use (after the redirect)
    QString systemSection = QStringLiteral("MIRVA");
    QString suiteSection = QStringLiteral("Solvanta");
    QString ownSection; // the program's description text
    QString mainFolder;
    QString dataFolder;
    QString indexFolder;
    QString reportsFolder;
    QString systemFolder;
    QString localFolder;
    QString restoreCommand;
    QString backupCommand;
    int tradingProfile = 0;
    bool publisherProfile = false; // bit 1 of the trading profile
    bool secondProfile = false; // bit 8
    QString workstation;
    int winX = 0, winY = 0, winWidth = 0, winHeight = 0;
    int winStyle = 0; // 0 normal, 2 maximised
    int balloonDelay = 0; // ms; 0 or less: balloons off
    QString branchId = QStringLiteral("B");
};

// How a program's build reads its settings (the maintenance programs differ).
struct fl4Options {
    bool normaliseStyle = true; // a stored style other than 0 and 2 becomes 0
    bool capBalloonDelay = true; // at most 5000 ms
    bool profileFromSettingsFile = false; // TypAplikacji from the settings file, not Common.ini
    QString suiteSection = QStringLiteral("Solvanta");
};

extern fl4Settings fl4;

// The program folder (the folder of the running executable unless set) with a
// trailing separator, and the program's own section (its description text).
void fl4setProgramFolder(const QString& folder);
QString fl4programFolder();
void fl4setOptions(const fl4Options& options);
// The main window whose placement fl4writeWindow stores.
void fl4setMainWindow(forms::Form* form);
forms::Form* fl4mainWindow();

void fl4readIni();
void fl4writeWindow();
// The end-of-run writer of a program that keeps no window place (the report manager):
// event 160, the redirect, TypAplikacji into the suite section, event 162.
void fl4saveShell();
void fl4writeStatus(const QString& text);

// ===================================================================================
// Table files: open-or-create, close, the structure check and repair, the header fix
// and the index rebuild. Every table of the suite is described in code by a field
// list and a tag list (filled by the schema procedures through fl4defField/fl4defTag)
// and opened through fl4openTable, which takes a slot of the open-table list, checks
// the file against its schema and opens its index files. When it had to create,
// repair or rebuild something it closes every table and answers 0: the program then
// runs its opens again and the next pass finds the repaired files.
//
// Folders are the Windows-style texts of fl4 (ending with a backslash); a table file
// is folder + name + ".DBF", an index file folder + name + "." + indexExtension.

// --- The option word ---------------------------------------------------------------
enum : std::int32_t {
    FL4_NOBOX = 2, // no open-failure box (set by the worker after its first one)
    FL4_QUIET = 4, // with 2: no notices while tables are created, indexes built
    FL4_NOCHECK = 8, // skip the structure check after an open
    FL4_NOINDEX = 16, // open no index files
    FL4_FORCEREPAIR = 32, // repair every structure difference but surplus fields
    FL4_NOCREATE = 128, // never create a missing table
    FL4_KEEPDELETED = 256, // the repair copies records marked deleted, keeping the mark
    FL4_SOFTFAIL = 512, // a failed index rebuild returns its code, without its box and the end
};
extern std::int32_t fileOptions;
std::int32_t fl4optSet(std::int32_t bits); // each returns the previous word
std::int32_t fl4optClear(std::int32_t bits);
std::int32_t fl4optPut(std::int32_t word);
bool fl4optIsSet(std::int32_t bits); // all the bits are set
bool fl4optNotSet(std::int32_t bits); // not all of them are set

// --- Definition records ------------------------------------------------------------
struct dbFieldDef {
    QString name;
    QChar type = QLatin1Char('C'); // C, N, D, M, L (G: a memo holding a whole file)
    std::int16_t len = 0;
    std::int16_t dec = 0;
    std::int16_t zero = 0;
};
struct dbTagDef {
    QString name;
    QString expression;
    QString filter; // empty: none
    std::int16_t unique = 0;
    std::int16_t descending = 0;
};
// A table's lists: element 0 is field (tag) number 1.
using dbFieldList = std::vector<dbFieldDef>;
using dbTagList = std::vector<dbTagDef>;
using dbIndexList = std::array<dbIndexDef, maxDbIndexes>;

void fl4defField(dbFieldDef& rec, const QString& name, const QString& type, int len, int dec);
void fl4defTag(dbTagDef& rec, const QString& name, const QString& expression, const QString& filter);
void fl4defIndex(dbIndexDef& rec, const QString& fileName, int firstTag, int lastTag);

// The texts the open, create and index paths fill before a box: message, detail and
// the caption of the continue choice. They keep their last value.
extern QString fl4errMessage;
extern QString fl4errDetail;
extern QString fl4errCaption;

// --- Opening, creating and closing ---------------------------------------------------
// mode: bits 0-1 the access mode of this open (0 shared, 1 deny write, 2 deny all),
// 4 read-only. The result is the handle, or 0 (see above).
dbHndl fl4open(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
               const dbTagList& tags, int mode);
dbHndl fl4openIdx(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
                  const dbTagList& tags, const dbIndexList& indexes, int mode);
dbHndl fl4openTable(const QString& name, const QString& dataFolder, const QString& indexFolder,
                    const dbFieldList& fields, const dbTagList& tags, const dbIndexList& indexes, int mode);
// 0 created (and closed again), -1 not created.
int fl4create(const QString& name, const QString& folder, const dbFieldList& fields, bool confirm);
void fl4close(dbHndl& h);
void fl4remove(dbHndl& h);
void fl4closeAll();
// Closes the table's index files (only `index` when it is given), deleting their files
// when `deleteFiles` is set. 1 for a free or virtual slot; otherwise 0 when at least
// one closed index file was found on disk, else 1.
int fl4closeIndexes(dbHndl h, INDEX4* index, bool deleteFiles);

// --- Structure check, repair and header fix ------------------------------------------
// The difference bits and report lines of an open table against its field list.
struct fl4StructureDiff {
    std::int16_t bits = 0; // -2: more fields than the schema
    QStringList lines; // each ends with a line break
};
fl4StructureDiff fl4compareStructure(dbHndl h, const QString& name, const dbFieldList& fields);
// 0 no difference; 100 repaired; 0 not repaired; the program has ended on a fatal one.
// Mode bit 1 (value 2): show the report and ask before repairing.
std::int16_t fl4checkStructure(dbHndl h, const QString& name, const dbFieldList& fields, const dbTagList& tags,
                               int mode);
// Rebuilds the table in the structure of the field list, keeping the old files as
// name.BCK/.BCT; 100 rebuilt, 0 not. The handle may be 0; an open one is closed. It is
// refused (0, with a box) when a value would not fit the new structure (the table stays
// open and unchanged) and while another program has the table open; when a record
// cannot be copied the old table is put back and the program ends after the report.
std::int16_t fl4repair(dbHndl h, const QString& name, const dbFieldList& fields);
// What a repair killed on the way leaves in `folder`, mended before the table opens: a
// table missing beside its backup (name.BCK, name.BCT) gets the backup back, and an
// unfinished new table (TMP_REP) is removed; each is said in a box. True when the
// backup was put back.
bool fl4restoreInterruptedRepair(const QString& folder, const QString& name);
// Whether the table file of `name` stands in `folder`, asked the one way for every caller
// that decides on a table by its name: a repair stopped between its steps is put right
// first (fl4restoreInterruptedRepair), so a table whose file waits as the backup counts as
// there, with its old contents.
bool fl4tableExists(const QString& folder, const QString& name);
// -1 missing, shorter than 10 bytes or unreadable; -2 not a table file; 0 header and
// length agree; 1 they disagreed. With `repair` the count becomes the number of whole
// records the file holds (records appended past the count before a crash are kept), a
// trailing partial record is dropped and the end mark put back, all under the table's
// append lock (-3, nothing changed, when another workstation keeps it for 5 seconds).
int fl4fixHeader(const QString& path, bool repair);
// 0 written, 5 the memo is empty, -1 failure.
int fl4memoToFile(FIELD4* field, const QString& path);
int fl4fileToMemo(const QString& path, FIELD4* field);

// Who may repair a table: by default the current user's right 0 (all rights, the
// administrator), tested with the refusal box (a4checkRight); a test may put its own
// check here (nullptr brings the default back).
void fl4setRightCheck(std::function<bool(int right)> check);

// --- Index rebuild ----------------------------------------------------------------------
// The table is opened for the rebuild alone (deny all): while another program, or this
// one, has it open the rebuild is refused with the failure box and the program ends.
// A result other than 0 is the engine's error code of the failure. Under FL4_SOFTFAIL a
// failure only returns its code (the index rebuild program tries again).
int fl4rebuildIndex(const QString& name, const QString& dataFolder, const QString& indexFile,
                    const QString& indexFolder, const dbTagList& tags, int firstTag, int lastTag);
int fl4reindex(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbTagList& tags);
int fl4reindexAll(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbTagList& tags,
                  const dbIndexList& indexes);
INDEX4* fl4createIndex(DATA4* table, const QString& indexFile, const QString& indexFolder, const dbTagList& tags);
// Rebuilds index file `indexFile` from tags first..last for a table that this program
// has open in slot h (its index files closed and deleted before, fl4closeIndexes): the
// exclusive rebuild above would find the program's own open in its way. The table is
// locked while the file is built, so no workstation writes past the new index; the
// file is recorded in the slot. 0 built; 50 the lock was given up; otherwise the
// failure box is shown, the program ends and the result is the engine's error code.
int fl4rebuildOpenIndex(dbHndl h, const QString& indexFile, const QString& indexFolder, const dbTagList& tags,
                        int firstTag, int lastTag);

// --- Optional goods fields --------------------------------------------------------------
// The goods table carries seven optional fields whose caption, width and index each
// installation describes in "Tow_Hurt.def" in the data folder (one INI section per
// field, keys "Nazwa", "Długość", "Indeks", "Zakres", "Szukanie"). They are kept in a
// list of seven entries numbered from 1: an entry with an empty caption is free, and
// the defined fields are the entries before the first free one.
constexpr int fl4extraMax = 7;
constexpr int fl4fieldMaxLen = 254; // the longest text field a table holds
constexpr int fl4keyMaxLen = 240; // the longest key an index tag holds

struct dbExtraField {
    QString name; // the section name in upper case
    QString caption;
    std::int16_t len = 0;
    std::int16_t indexLen = 0; // 0: no tag; else the leading characters the tag covers
    QString range;
    QString search;
};

// Empties every caption: the list then counts no field.
void fl4extraClear();
// Reads section `section` of file `fileName` in the data folder; a section with a
// caption becomes the entry after the last defined one. The other values are taken
// only when their key is present and not empty (the entry keeps what it held else).
// A length outside 1..254 keeps the field one character wide; an index length beyond
// the key limit is cut to it, so that a damaged file never makes the table uncreatable.
void fl4readExtraDef(const QString& fileName, const QString& section);
int fl4extraCount();
// The number of the defined entry named `name` (in upper case); 0 when none.
int fl4extraFind(const QString& name);
// 0; the outputs stay as they are for n outside the list.
int fl4extraField(int n, QString& caption, std::int16_t& len, std::int16_t& indexLen);
QString fl4extraName(int n);
QString fl4extraRange(int n);
QString fl4extraSearch(int n);
