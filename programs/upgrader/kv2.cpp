/*
 * Moves the previous version's data into the current tables in one pass driven by kv2Run. The
 * current tables are emptied, each table step copies its source table record by record, mostly
 * without index files, and the phases that work across tables run only after everything has been
 * closed and opened again. The table handles, kv2 and the fl4 folders and option word are shared
 * by all of it, so a handle must not be kept across a closeAll. Steps are called through g_steps,
 * which lets a caller replace single ones through kv2Steps.
 */
#include "programs/upgrader/kv2.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/kv2doc.h"

#include "trade/T3_HIST.h"
#include "trade/T3_SERVICE.h"
#include "trade/T3_VAT.h"
#include "data/killpoint.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include "platform/engine/engine.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

dbHndl hBanki = 0, hRozlicz = 0, hTowRoz = 0, hSlownik = 0, hTowSys = 0;
Kv2State kv2;

namespace {

// The callers join file names straight onto the result, so a folder given here has to carry its
// ending separator already.
QString posix(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }

// The steps a run takes: each table's own conversion in its place; a test may put its
// own in their place.
Kv2Steps defaultSteps()
{
    // The register steps go in first and the assignments below come after, so for the places
    // listed here these win. Places 0, 1, 2, 9, 10 and 11 keep whatever kv2SetRegisterSteps put
    // there, and one it leaves empty is passed over by run. The place in the array is also the
    // order in which kv2Run calls the steps.
    Kv2Steps steps;
    kv2SetRegisterSteps(steps);
    steps.tables[3] = kv2Faktury;
    steps.tables[4] = kv2TowDost;
    steps.tables[5] = kv2TowSprz;
    steps.tables[6] = kv2TowMag;
    steps.tables[7] = kv2TowDst2;
    steps.tables[8] = kv2Kasa;
    steps.tables[12] = kv2Rozlicz;
    steps.tables[13] = kv2TowRoz;
    steps.idfCreate = kv2IdfCreate;
    steps.transfers = kv2Transfers;
    steps.completeLines = kv2CompleteLines;
    steps.receivables = kv2Receivables;
    return steps;
}

// Filled during static initialization, so kv2SetRegisterSteps runs before main and must not rely
// on global objects of its own source file that need a constructor to run.
Kv2Steps g_steps = defaultSteps();

// One row ties a table's name to the address of its global handle and to its open function, so
// that opening, zeroing and looking up by name all work from the same list.
struct Current {
    const char* name;
    dbHndl* handle;
    dbHndl (*open)(dbHndl&, int);
};

// slow4open and sys4Open return the handle instead of taking it by reference; these two wrappers
// store it and give them the signature that Current::open expects.
dbHndl openSlownik(dbHndl& h, int mode) { return h = slow4open(mode); }
dbHndl openTowSys(dbHndl& h, int mode) { return h = sys4Open(mode); }

// The fourteen current tables in the order they are opened.
const Current kCurrent[] = {
    {"OSOBY", &hOsoby, dbf4openOsoby},          {"TOW_DOK", &hTowDok, dbf4openTowDok},
    {"DOKUMENT", &hDokument, dbf4openDokument}, {"TOW_HURT", &hTowHurt, dbf4openTowHurt},
    {"TOW_SYS", &hTowSys, openTowSys},          {"SLOWNIK", &hSlownik, openSlownik},
    {"TOW_ROZ", &hTowRoz, dbf4openTowRoz},      {"ROZLICZ", &hRozlicz, dbf4openRozlicz},
    {"MAGAZYNY", &hMagazyny, dbf4openMagazyny}, {"BANKI", &hBanki, dbf4openBanki},
    {"RABATY", &hRabaty, dbf4openRabaty},       {"KASA", &hKasa, dbf4openKasa},
    {"TOW_MAG", &hTowMag, dbf4openTowMag},      {"TOW_PZ", &hTowPz, dbf4openTowPz},
};

// The order in which the emptying removes them.
const char* const kRemoveOrder[] = {"BANKI",  "KASA",    "MAGAZYNY", "RABATY",   "ROZLICZ",  "SLOWNIK", "TOW_MAG",
                                    "TOW_PZ", "TOW_ROZ", "OSOBY",    "TOW_HURT", "DOKUMENT", "TOW_DOK", "TOW_SYS"};

// Only zeroes the variables, nothing is closed here. hIdf has no row in kCurrent and therefore
// needs its own line.
void forgetHandles()
{
    for (const Current& c : kCurrent) *c.handle = 0;
    hIdf = 0;
}

// z4closeAll leaves the global handles pointing at closed tables, so both calls belong together: a
// zero handle can be tested, as kv2NumberingDefaults does, a stale one cannot.
void closeAll()
{
    z4closeAll();
    forgetHandles();
}

// Returns a reference so that fl4remove gets the global variable itself. A name without a row in
// kCurrent gets one shared zero handle, which keeps the reference valid after the return.
dbHndl& handleOf(const char* name)
{
    for (const Current& c : kCurrent)
        if (qstrcmp(c.name, name) == 0) return *c.handle;
    static dbHndl none = 0;
    return none;
}

// The files a current table leaves in the data and index folders.
QStringList filesOf(const QString& name)
{
    // An empty list means the table is completely gone, which is what kv2PrepareTables waits for
    // before it lets the copying start.
    QStringList left;
    // A table between the steps of a stopped repair is whole again first: its files are
    // then the ones named here.
    fl4restoreInterruptedRepair(fl4.dataFolder, name);
    const QString data = posix(fl4.dataFolder), index = posix(fl4.indexFolder);
    for (const QString& file : {winpath::findInFolder(data, name + QStringLiteral(".DBF")),
                                winpath::findInFolder(data, name + QStringLiteral(".FPT")),
                                winpath::findInFolder(index, name + QLatin1Char('.') + indexExtension)})
        if (!file.isEmpty()) left << QFileInfo(file).fileName();
    return left;
}

// One default entry for kv2NumberingDefaults: number is the entry's number within dictionary group
// 30, the other four go to slow4putEntry as its texts. They are read as UTF-8 because some contain
// Polish letters.
struct Mask {
    int number;
    const char* text1;
    const char* mask;
    const char* text3;
    const char* flag;
};
const Mask kMasks[] = {
    {1, "Faktury Vat", "FV #N/#R", "2A", "x"},
    {2, "Korekty Vat", "KF #N/#R", "2A", "x"},
    {3, "Rachunki upr.", "R #N/#R", "2A", "x"},
    {4, "Korekty rach.", "KR #N/#R", "2A", "x"},
    {5, "Paragony", "P #N/#R", "2B", "x"},
    {6, "Zamówienia dla dost.", "Zam #N/#R", "2C", "x"},
    {7, "Korekty paragonów", "KPar #N/#R", "2B", "x"},
    {8, "Dokumenty PW", "PW #N/#G/#R", "2-", ""},
    {9, "Dokumenty RW", "RW #N/#G/#R", "2-", ""},
    {10, "Dokumenty PZ", "PZ #N/#G/#R", "2D", ""},
    {11, "Dokumenty WZ", "WZ #N/#G/#R", "1-", ""},
    {12, "Dokumenty MP", "MP #N/#G/#R", "2-", ""},
    {13, "Dokumenty MR", "MR #N/#G/#R", "2-", ""},
    {14, "Zwroty od klienta", "ZZ #N/#G/#R", "1-", ""},
    {15, "Zwroty do dostawcy ZD", "ZD #N/#G/#R", "2K", ""},
    {16, "Informacje o przecenie", "Przec #N/#G/#R", "1L", ""},
    {17, "Żądania zwrotu", "Zzw #N/#G/#R", "1M", ""},
    {18, "Protokoły likwidacji", "Likw #N/#R", "2N", "x"},
    {19, "Rozchody z oddziału RO", "RO #N/#G/#R", "1-", ""},
    {20, "Dokumenty KP", "kp #N/#S/#R", "2-", ""},
    {21, "Dokumenty KW", "kw #N/#S/#R", "2-", ""},
    {22, "Rozliczenia dla dostawców", "Roz #N/#R", "2-", ""},
    {23, "Zwroty do oddziału ZO", "ZO #N/#G/#R", "1-", ""},
    {24, "---", "res.", "0-", ""},
    {25, "Zwroty do Centrali ZC", "ZC #N/#G/#R", "2-", ""},
    {26, "Przyjęcia z Centrali PC", "PC #N/#G/#R", "2-", ""},
    {27, "Korekty magazynu KM", "KM #N/#G/#R", "2-", ""},
    {28, "Spisy z natury", "SpN #N/#G/#R", "2-", ""},
};

// Calling an empty std::function throws std::bad_function_call, so a step that was left unset has
// to be tested first.
void run(const std::function<void()>& step)
{
    if (step) step();
}

} // namespace

Kv2Steps& kv2Steps() { return g_steps; }

namespace kv2f {
QString text(dbHndl s, int n) { return z4readStr(s, n); }
std::int32_t whole(dbHndl s, int n) { return z4readLong(s, n); }
double number(dbHndl s, int n) { return z4readDouble(s, n); }
QString memo(dbHndl s, int n) { return z4readText(s, n); }
// The position is looked up again by name at every write, so the mapping functions do not depend
// on the field order of the current tables, unlike the reads, which go by position.
int field(dbHndl t, const char* name) { return z4fieldNumber(t, QString::fromLatin1(name)); }
void putText(dbHndl t, const char* name, const QString& value) { z4writeStr(value, t, field(t, name)); }
void putWhole(dbHndl t, const char* name, std::int32_t value) { z4writeLong(value, t, field(t, name)); }
void putNumber(dbHndl t, const char* name, double value) { z4writeDouble(value, t, field(t, name)); }
void putMemo(dbHndl t, const char* name, const QString& value) { z4writeText(value, t, field(t, name)); }
} // namespace kv2f

// The result is the reverse of the usual one: true means a table failed and another pass is
// wanted. One failure closes everything, including the tables opened before it, so the next pass
// starts again at the first row of kCurrent.
bool kv2OpenAll()
{
    for (const Current& c : kCurrent) {
        if (c.open(*c.handle, 0) == 0) {
            closeAll();
            return true;
        }
    }
    // An engine error after the opens ends the program with its report.
    if (!z4openedWithoutError()) forgetHandles();
    return false;
}

bool kv2OpenAllUntilOpen()
{
    // A table that never opens (held by another program, damaged) would keep the loop
    // going for ever: after every 20 passes the user says whether to go on.
    for (int tries = 1; kv2OpenAll(); ++tries) {
        // Tested before the question, so that no box is put up once the program is already ending.
        if (appEndCalled()) return false;
        if (tries % 20 == 0
            && ib7ask(QStringLiteral("Bazy danych w katalogu ") + fl4.dataFolder
                          + QStringLiteral(" nie dają się otworzyć. Czy próbować dalej?"),
                      36)
                != IB7_YES)
            return false;
    }
    // kv2OpenAll also returns false after an engine error, with the handles zeroed; the loop then
    // ends as if all were open, and only this test tells the caller otherwise.
    return !appEndCalled();
}

dbHndl kv2OpenSource(const QString& name)
{
    // The global folders point at the source folder only for the length of the open. There is no
    // return between here and the restoring lines, and they come before the box, so a failed open
    // cannot leave later steps working on the source folder.
    const QString data = fl4.dataFolder, index = fl4.indexFolder;
    fl4.dataFolder = kv2.source;
    fl4.indexFolder = kv2.source;
    dbHndl h = 0;
    if (fl4tableExists(kv2.source, name)) {
        // fl4optSet hands back the word as it was before, and fl4optPut restores it directly after
        // the open, so the flags apply to this one table only.
        const std::int32_t word = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK | FL4_NOINDEX | FL4_NOCREATE);
        h = fl4open(name, kv2.source, kv2.source, {}, {}, 0);
        fl4optPut(word);
    }
    fl4.dataFolder = data;
    fl4.indexFolder = index;
    if (h == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Problem z otwarciem pliku źródłowego ") + name, 0);
    }
    return h;
}

dbHndl kv2OpenTarget(const QString& name)
{
    // FL4_NOCREATE means the table must exist already: kv2PrepareTables has to have run before a
    // step opens its target. FL4_NOINDEX keeps the appends from maintaining an index, since kv2Run
    // has the indexes built later for all tables at once.
    const std::int32_t word = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK | FL4_NOINDEX | FL4_NOCREATE);
    const dbHndl h = fl4open(name, fl4.dataFolder, fl4.indexFolder, {}, {}, 0);
    fl4optPut(word);
    if (h == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Problem z otwarciem pliku docelowego ") + name, 0);
    }
    return h;
}

// 250 records give lround(2.5) = 3, so the box changes at records 3, 6, 9 and so on; 40 records
// give lround(0.4) = 0, raised to 1. Without the lower limit of 1 the callers' `rec % every` would
// divide by zero for small tables.
std::int32_t kv2ProgressStep(std::int32_t count) { return std::max<std::int32_t>(1, std::lround(count / 100.0)); }

// Goes through the source by record number, in physical order, and returns how many records were
// really appended. A return of 0 can mean that a table did not open, that nothing was accepted or
// that the first write failed; the caller cannot tell these apart.
std::int32_t kv2CopyTable(const Kv2Table& step, const std::function<bool(dbHndl)>& accept,
                          const std::function<void(dbHndl, dbHndl)>& map)
{
    upgLog(QString::fromUtf8(step.logLine));
    dbHndl source = kv2OpenSource(QString::fromUtf8(step.source));
    if (source == 0) return 0;
    dbHndl target = kv2OpenTarget(QString::fromUtf8(step.target));
    // The source is already open at this point and must be closed here, because the closing lines
    // at the end are not reached.
    if (target == 0) {
        fl4close(source);
        return 0;
    }
    const QString title = QString::fromUtf8(step.title);
    if (step.shortStep)
        ib7showWait(title, QStringLiteral("..."));
    else
        ib7progress(112, title, QStringLiteral("..."), 0);
    const std::int32_t count = z4recCount(source);
    const std::int32_t every = kv2ProgressStep(count);
    std::int32_t converted = 0;
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (!step.shortStep && rec % every == 0)
            ib7progress(112, step.updateTitle ? QString::fromUtf8(step.updateTitle) : QString(),
                        QStringLiteral("Zrobione %1 z %2").arg(rec).arg(count), int(std::lround(rec * 100.0 / count)));
        // A record that cannot be read ends a short step with the error box, while a long step
        // passes over it and goes on with the next one.
        const bool moved = z4go(source, rec) == 0;
        if (!moved && step.shortStep) {
            ib7msg(QStringLiteral("Wystąpił błąd zapisu rekordu!!!"), 16);
            break;
        }
        // The order matters: the deleted mark and accept both look at the current record, so they
        // may be asked only after z4go has succeeded, and accept is never given a deleted record.
        if (!moved || z4deleted(source) != 0 || !accept(source)) continue;
        bool written;
        if (step.shortStep) {
            // Here the blank record is in the file before map fills it, and z4flush writes the
            // values into it.
            written = z4appendBlank(target) > 0;
            if (written) {
                map(source, target);
                written = z4flush(target) == 0;
            }
        } else {
            // Here map fills the buffer prepared by z4appendStart, and z4append then adds the
            // finished record in one go. Success is 0 for the start but a value above 0 for the
            // append.
            written = z4appendStart(target, 0) == 0;
            if (written) {
                map(source, target);
                written = z4append(target) > 0;
            }
        }
        if (!written) {
            ib7msg(QStringLiteral("Wystąpił błąd zapisu rekordu!!!"), 16);
            break;
        }
        ++converted;
    }
    // Reached after a break as well, so a step that stopped early still takes down its box and
    // closes both tables; the records appended until then stay in the target.
    ib7close();
    fl4close(source);
    fl4close(target);
    return converted;
}

void kv2CopyFile(const QString& name, const QString& newName)
{
    // The name is looked up in the folder instead of being joined to it, so a source file written
    // in other letter case is found too. When it is missing or cannot be read, the function
    // returns before touching the data folder, and a file of that name already there stays.
    const QString from = winpath::findInFolder(posix(kv2.source), name);
    if (from.isEmpty()) return;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = in.read(50000);
    // Only what stands before the first zero byte is kept: a file of 300 bytes with a zero at
    // offset 120 is written as 120 bytes.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
    const QString data = posix(fl4.dataFolder);
    const QString target = newName.isEmpty() ? name : newName;
    const QString old = winpath::findInFolder(data, target);
    // The old file may be spelled in another letter case. On a case-sensitive file system writing
    // the new name would then leave two files, and a later search could find the old one.
    if (!old.isEmpty()) QFile::remove(old);
    QFile out(data + target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(bytes);
}

void kv2CopyUsers()
{
    // A binary file: copied whole, a zero byte is data like any other.
    const QString from = winpath::findInFolder(posix(kv2.source), QStringLiteral("entry.sys"));
    if (from.isEmpty()) return;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = in.readAll();
    const QString data = posix(fl4.dataFolder);
    // An existing file is overwritten under the spelling it already has; the name Users.dbf is
    // used only when there is none, so no second file in other letter case appears.
    QString target = winpath::findInFolder(data, QStringLiteral("Users.dbf"));
    if (target.isEmpty()) target = data + QStringLiteral("Users.dbf");
    QFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(bytes);
}

// Opens all tables, removes them through their handles, checks on disk that they are gone, then
// opens them all again to have empty ones created. The tables are closed on return, because each
// step opens its own source and target.
bool kv2PrepareTables()
{
    upgLog(QStringLiteral("Przygotowanie pustych baz danych"));
    ib7showWait(QStringLiteral("Trwa przygotowywanie pustych baz danych Solvanta..."));
    // FL4_NOCREATE is left out on purpose of these flags, unlike in kv2OpenTarget: the second
    // round of opens has to lay down new files. This saved word also undoes the FL4_NOINDEX set
    // further down.
    const std::int32_t word = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK);
    bool ok = kv2OpenAllUntilOpen();
    QStringList left;
    if (ok) {
        for (const char* name : kRemoveOrder) fl4remove(handleOf(name));
        // The folder is looked at only after everything is closed, so a file listed in `left` is
        // not one this program itself still holds open.
        closeAll();
        // A file that another program holds open is not deleted: the steps would add to
        // its old records.
        for (const char* name : kRemoveOrder) left << filesOf(QString::fromLatin1(name));
        ok = left.isEmpty();
    }
    if (ok) {
        fl4optSet(FL4_NOINDEX);
        ok = kv2OpenAllUntilOpen();
    }
    fl4optPut(word);
    closeAll();
    ib7close();
    // Two failures end up here: an empty `left` means the tables did not open, before or after the
    // removal, and gets only a log line; a filled one names the files that remained and gets the
    // box as well.
    if (!ok && left.isEmpty()) upgLog(QStringLiteral("Konwersja przerwana: bazy danych nie dają się otworzyć"));
    if (!left.isEmpty()) {
        upgLog(QStringLiteral("Konwersja przerwana: nie można usunąć plików ") + left.join(QStringLiteral(", ")));
        suiteBeep();
        ib7msg(QStringLiteral("Nie można usunąć plików: ") + left.join(QStringLiteral(", "))
                   + QStringLiteral(". Są otwarte w innym programie. Konwersja została przerwana, nic nie "
                                    "przeniesiono. Należy zamknąć programy SOLVANTA na wszystkich stanowiskach i "
                                    "uruchomić konwersję ponownie."),
               16);
    }
    return ok;
}

void kv2DropIndexes()
{
    upgLog(QStringLiteral("Kasowanie plików indeksów"));
    // The index files must not be open when they are deleted; on Windows an open file usually
    // cannot be removed.
    closeAll();
    const QString folder = posix(fl4.indexFolder);
    // entryList returns a finished list, so removing files inside the loop does not disturb it.
    // The index files of any table in the folder go, not only those of the fourteen.
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        if (file.endsWith(QStringLiteral(".cdx"), Qt::CaseInsensitive)) QFile::remove(folder + file);
}

void kv2NumberingDefaults()
{
    // The entries are written through the open dictionary, so this has to run between a successful
    // kv2OpenAllUntilOpen and the next closeAll; otherwise it returns without adding anything.
    if (hSlownik == 0) return;
    constexpr int nr = 3; // SLOWNIK.NR
    for (const Mask& m : kMasks) {
        // A missing mask is added as the group's next entry; after a gap among the masks
        // carried over (only 1 and 19, say) that is another mask's number, whose own
        // default would then overwrite it: the new entry takes its own number instead.
        const bool missing = slow4seekNr(fl4.branchId, 30, m.number) != 0;
        const int added
            = slow4putEntry(fl4.branchId, 30, m.number, QString::fromUtf8(m.text1), QString::fromUtf8(m.mask),
                            QString::fromUtf8(m.text3), QString::fromUtf8(m.flag), false);
        // Suppose mask 2 is missing and slow4putEntry returns 20. The second slow4seekNr makes
        // entry 20 the current record, and its number is then rewritten to 2. Number 20 is free
        // again when the loop comes to mask 20. An entry that was already there is not renumbered.
        if (missing && added > 0 && added != m.number && slow4seekNr(fl4.branchId, 30, added) == 0) {
            z4writeLong(m.number, slow4handle(), nr);
            z4flush(slow4handle());
        }
    }
}

void kv2RecalcHistory()
{
    upgLog(QStringLiteral("Początek przeliczenia histori obrotu towarów"));
    const QString title = QStringLiteral("Przeliczanie historii operacji magazynowych...");
    ib7progress(112, title, QStringLiteral("..."), 0);
    // The count is taken once and each turn goes to its record by number, so the loop does not
    // depend on where his4Recalculate leaves the table. A record that cannot be reached is passed
    // over.
    const std::int32_t count = z4recCount(hTowHurt);
    const std::int32_t every = kv2ProgressStep(count);
    int updates = 0;
    for (std::int32_t rec = 1; rec <= count; ++rec) {
        if (z4go(hTowHurt, rec) == 0) his4Recalculate(z4readStr(hTowHurt, 1), 0, z4readLong(hTowHurt, 2), QString());
        if (rec % every != 0) continue;
        const int percent = int(std::lround(rec * 100.0 / count));
        ib7progress(112, QString(), QStringLiteral("Zrobione %1 z %2").arg(rec).arg(count), percent);
        // The log gets every tenth update of the box: with 5000 goods the box changes every 50
        // records and a log line follows every 500, at 10%, 20% and so on. With 30 goods every
        // record is an update, and the lines come at 33%, 67% and 100%.
        if (++updates % 10 == 0)
            upgLog(QStringLiteral("Przeliczanie historii operacji magazynowych: ") + QString::number(percent)
                   + QLatin1Char('%'));
    }
    ib7close();
}

// The phases build on each other and must stay in this order. A false from kv2PrepareTables or
// from one of the later reopenings ends the run where it stands; nothing done until then is rolled
// back.
void kv2Run(const QString& source)
{
    // A run that stops early leaves the log for the user to read; closing it ends the program.
    struct Finish {
        // A destructor does this so that every return below sets the flag, the early ones as well
        // as the end.
        ~Finish() { kv2.finished = true; }
    } finish;
    // 1.
    upgLog(QStringLiteral("Początek głównej części przenoszenia danych."));
    kv2.source = source;
    // 2.
    vat4SetRate(1, QStringLiteral("7%"), Money::fromWhole(7), false);
    vat4SetRate(2, QStringLiteral("22%"), Money::fromWhole(22), true);
    vat4SetRate(3, QStringLiteral("zw"), Money::fromWhole(0), false);
    vat4SetRate(4, QStringLiteral("0%"), Money::fromWhole(0), false);
    // 3.
    kv2CopyFile(QStringLiteral("tow_hurt.def"), QString());
    kv2CopyUsers();
    kv2CopyFile(QStringLiteral("extra.ini"), QStringLiteral("fk.ini"));
    // 4.
    if (!kv2PrepareTables()) return;
    killpoint::reached("conversion-emptied");
    // 5.
    for (const std::function<void()>& step : g_steps.tables) run(step);
    // 6.
    closeAll();
    c4dropCounters();
    // Puts a whole new option word in place instead of adding a flag, so an FL4_NOINDEX or
    // FL4_NOCHECK cannot carry over into the reopening below, which has to build the indexes just
    // deleted.
    fl4optPut(FL4_NOBOX);
    kv2DropIndexes();
    // 7.
    upgLog(QStringLiteral("Początek reindeksacji przeniesionych danych"));
    if (!kv2OpenAllUntilOpen()) return;
    // 8.
    run(g_steps.idfCreate);
    u4setCounter(hDokument, 2, QStringLiteral("DokIdf"));
    run(g_steps.transfers);
    // 9.
    fl4closeIndexes(hTowDok, nullptr, true);
    closeAll();
    // 10.
    upgLog(QStringLiteral("Budowa indeksu pomocniczego dla towarów z dokumentów"));
    {
        dbTagList tags(1);
        fl4defTag(tags[0], QStringLiteral("TDokIdf"), QStringLiteral("IDLAN+IDF+POZ+EXPOZ"), QString());
        fl4reindex(QStringLiteral("TOW_DOK"), fl4.dataFolder, fl4.indexFolder, tags);
    }
    if (!kv2OpenAllUntilOpen()) return;
    killpoint::reached("conversion-reindexed");
    // 11.
    upgLog(QStringLiteral("Konwersja stawek vat w towarach z dokumentów"));
    vat4ConvertCodes(hTowDok, 7);
    upgLog(QStringLiteral("Konwersja stawek vat w towarach z rozliczeń"));
    vat4ConvertCodes(hTowRoz, 13);
    upgLog(QStringLiteral("Konwersja stawek vat w kartotece towarowej"));
    vat4ConvertCodes(hTowHurt, 7);
    // 12.
    run(g_steps.completeLines);
    // 13.
    upgLog(QStringLiteral("Reindeksacja bazy towarów z dokumentów"));
    // The helper index has served its purpose; it is closed the same way as the regular one was
    // before, and the reopening gives the later phases the regular index again.
    fl4closeIndexes(hTowDok, nullptr, true);
    closeAll();
    if (!kv2OpenAllUntilOpen()) return;
    // 14.
    upgLog(QStringLiteral("Sprawdzenie kompletności danych w Słowniku"));
    kv2NumberingDefaults();
    run(g_steps.receivables);
    his4LoadFifoLifo();
    // 15.
    upgLog(QStringLiteral("Odbudowanie pomocniczej bazy danych SYS"));
    // The rebuilt SYS data is closed and opened again before the history is recalculated, and the
    // two checks come last because they compare the stock with that recalculated history and with
    // the settlements.
    sys4RebuildAll();
    // 16.
    upgLog(QStringLiteral("Reindeksacja SYS"));
    closeAll();
    if (!kv2OpenAllUntilOpen()) return;
    // 17.
    kv2RecalcHistory();
    // 18.
    upgLog(QStringLiteral("Diagnostyka stanów bieżących wg histori obrotu"));
    srv4CheckHistory(0, true);
    upgLog(QStringLiteral("Diagnostyka stanów z rozliczeń"));
    srv4CheckLots(true);
    // 19.
    upgLog(QStringLiteral("---------------------"));
    upgLog(QStringLiteral("Koniec..."));
    closeAll();
    ib7msg(QStringLiteral("Konwersja zakończona... ") + fm4todayText(), 64);
}

void kv2ResetForTests()
{
    kv2 = Kv2State();
    g_steps = defaultSteps();
    // Only forgets the handles, so tables that are still open have to be closed by the caller
    // beforehand. The steps are set back too, which removes any a test has put in.
    forgetHandles();
    kv2RenumReset();
}
