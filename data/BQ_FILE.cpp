/*
 * Reads and writes the program's settings and looks after its table files: opening, creating,
 * checking, repairing and indexing them. fl4readIni fills fl4, whose folders the table functions
 * use. fl4openTable is the centre: it takes a slot, opens the table, checks its structure and
 * opens its indexes. When it has to create, repair or rebuild something, it closes all tables and
 * returns 0, and the caller opens again. The option word fileOptions decides which boxes and steps
 * are skipped, and the fl4err texts hold the last failure.
 */
#include "data/BQ_FILE.h"

#include "data/CB_ENGINE.h"
#include "data/CB_COUNT.h"
#include "data/CB_N4.h"
#include "data/killpoint.h"
#include "platform/engine/repairfiles.h"
#include "platform/engine/c4.h"
#include "platform/engine/format.h"
#include "platform/engine/lock.h"
#include "platform/forms/form.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

fl4Settings fl4;

namespace {

// Empty until fl4setProgramFolder is called; fl4programFolder then works the folder out itself.
QString g_programFolder;
fl4Options g_options;
// A QPointer turns null when the form is destroyed, so fl4writeWindow can run late in the shutdown
// without touching a dead window.
QPointer<forms::Form> g_mainWindow;

// The leading whole number of a text (0 when it does not start with one).
int leadingInt(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    // Only ASCII digits are taken, since isDigit alone also accepts the digits of other scripts.
    // "12abc" gives 12, while "-" or "x1" moves no further than start and gives 0.
    qsizetype start = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
    if (i == start) return 0;
    bool ok = false;
    int v = t.left(i).toInt(&ok);
    // A number too large for an int also gives 0, because toInt then reports failure.
    return ok ? v : 0;
}

// The path and the three sections into the event's texts.
void putSettingsTexts()
{
    evntS[0] = fl4.iniPath;
    evntS[1] = fl4.systemSection;
    evntS[2] = fl4.suiteSection;
    evntS[3] = fl4.ownSection;
}

// Raises event 160 with the path and the three sections, and takes them back.
void raiseOpen()
{
    putSettingsTexts();
    raiseEvent(EVNT_INI_OPEN, EVSRC_INI, 0);
    fl4.iniPath = evntS[0];
    fl4.systemSection = evntS[1];
    fl4.suiteSection = evntS[2];
    fl4.ownSection = evntS[3];
}

// Raises event 162 with the file in use (after the redirect) and the three sections.
void raiseSave()
{
    // Unlike raiseOpen, nothing is read back after the event: a handler can see these texts, but
    // changing them does not change fl4.
    putSettingsTexts();
    raiseEvent(EVNT_INI_SAVE, EVSRC_INI, 0);
}

void deriveFolders()
{
    // The names are appended directly, so mainFolder has to end with its backslash already:
    // "C:\X\" gives "C:\X\DANE\". Each call overwrites all five folders, so folders read from the
    // settings have to be applied after it.
    fl4.dataFolder = fl4.mainFolder + QStringLiteral("DANE\\");
    fl4.indexFolder = fl4.dataFolder;
    fl4.reportsFolder = fl4.mainFolder + QStringLiteral("RAPORTY\\");
    fl4.systemFolder = fl4.mainFolder + QStringLiteral("SYSTEM\\");
    fl4.localFolder = fl4.mainFolder + QStringLiteral("TEMP\\");
}

// The settings file named by the redirect key, or the default one.
void resolveRedirect()
{
    // The redirect is a key in the system section that bears the name of the suite section, and
    // its value is the path of the file to use instead. A missing or blank value leaves iniPath as
    // it was.
    const QString redirect = ini::readString(fl4.iniPath, fl4.systemSection, fl4.suiteSection).trimmed();
    if (!redirect.isEmpty()) fl4.iniPath = redirect;
}

QString defaultIniPath() { return fl4programFolder() + QStringLiteral("Solvshell.ini"); }

} // namespace

void fl4setProgramFolder(const QString& folder) { g_programFolder = folder; }

QString fl4programFolder()
{
    // The folder set by the program comes first, then the folder of the executable, which needs an
    // application object, and last the current directory. That order keeps the function usable
    // before the application object exists.
    QString f = g_programFolder;
    if (f.isEmpty() && QCoreApplication::instance()) f = QCoreApplication::applicationDirPath();
    if (f.isEmpty()) f = QDir::currentPath();
    return ut7addSlash(f);
}

void fl4setOptions(const fl4Options& options) { g_options = options; }
void fl4setMainWindow(forms::Form* form) { g_mainWindow = form; }
forms::Form* fl4mainWindow() { return g_mainWindow.data(); }

// Loads the settings in steps that build on each other: the file and its sections first, then the
// redirect, then the folders, then the values looked up with them. Event handlers run in between
// and may change what the later steps use, so moving a step changes which file or folder it sees.
void fl4readIni()
{
    // 1. The default file and sections; the program may change them.
    fl4.iniPath = defaultIniPath();
    fl4.systemSection = QStringLiteral("MIRVA");
    fl4.suiteSection = g_options.suiteSection;
    fl4.ownSection = ut7ownSection();
    // The event goes out before the redirect is looked up, so a handler that changes the path or
    // the sections also decides where the redirect is read.
    raiseOpen();
    // 2.
    fl4.branchId = QStringLiteral("B");
    // 3. The redirect.
    resolveRedirect();
    evntS[0] = fl4.iniPath;
    raiseEvent(EVNT_INI_PATH, EVSRC_INI, 0);

    const QString& file = fl4.iniPath;
    const QString& suite = fl4.suiteSection;
    // 4. The main folder and the folders that follow it.
    fl4.mainFolder = fl4programFolder();
    deriveFolders();
    // A configured main folder moves the folders below it, so they are derived again right after
    // this line. Their own keys are read later and can still override the data, index and local
    // folders one by one.
    fl4.mainFolder = ut7addSlash(ut7iniGet(suite, QStringLiteral("KatalogGłówny"), fl4.mainFolder, file, true));
    deriveFolders();
    // 5.
    fl4.dataFolder = ut7iniGet(suite, QStringLiteral("KatalogDanych"), fl4.dataFolder, file, true);
    // The default is the data folder just read, not the derived one, so moving the data folder
    // alone takes the indexes along.
    fl4.indexFolder = ut7iniGet(suite, QStringLiteral("KatalogIndeksów"), fl4.dataFolder, file, true);
    fl4.localFolder = ut7iniGet(suite, QStringLiteral("KatalogLokalny"), fl4.localFolder, file, true);
    // Values from the settings file may lack the closing backslash, and tableFile and its siblings
    // join folder and name without adding one.
    fl4.dataFolder = ut7addSlash(fl4.dataFolder);
    fl4.indexFolder = ut7addSlash(fl4.indexFolder);
    fl4.reportsFolder = ut7addSlash(fl4.reportsFolder);
    fl4.systemFolder = ut7addSlash(fl4.systemFolder);
    fl4.localFolder = ut7addSlash(fl4.localFolder);
    // 6.
    fl4.restoreCommand = ut7iniGet(suite, QStringLiteral("OdtwarzanieDanych"), QString(), file, false);
    fl4.backupCommand = ut7iniGet(suite, QStringLiteral("ArchiwizacjaDanych"), QString(), file, false);
    // 7. The trading profile of the data set.
    const QString profileFile
        = g_options.profileFromSettingsFile ? file : fl4.dataFolder + QStringLiteral("Common.ini");
    // A fresh installation has no data folder yet; its tables are created there at the
    // first open anyway, and the data set's settings file goes there now.
    if (!g_options.profileFromSettingsFile) {
        const QString folder = winpath::toPosix(ut7cutSlash(fl4.dataFolder), fl4programFolder());
        if (!folder.isEmpty() && !QFileInfo::exists(folder)) QDir().mkpath(folder);
    }
    fl4.tradingProfile = leadingInt(
        ut7iniGet(QStringLiteral("Solvanta"), QStringLiteral("TypAplikacji"), QStringLiteral("0"), profileFile, true));
    // The profile is a set of bits: 9 (1 + 8) sets both flags, 8 sets only the second and 2 sets
    // neither.
    fl4.publisherProfile = (fl4.tradingProfile & 1) != 0;
    fl4.secondProfile = (fl4.tradingProfile & 8) != 0;
    // 8.
    fl4.workstation = ut7iniGet(suite, QStringLiteral("Stanowisko"), QStringLiteral("???"), file, true);
    // 9. The main window's place (keeps what is held when a key is missing).
    const QString own = fl4.ownSection;
    // Only an empty value keeps what is held. A key that is present but not a number is read as 0,
    // as leadingInt answers for it.
    auto readInt = [&](const QString& key, int held) {
        const QString v = ut7iniGet(own, key, QString(), file, false);
        return v.isEmpty() ? held : leadingInt(v);
    };
    if (!own.isEmpty()) {
        fl4.winX = readInt(QStringLiteral("X"), fl4.winX);
        fl4.winY = readInt(QStringLiteral("Y"), fl4.winY);
        fl4.winWidth = readInt(QStringLiteral("Szerokość"), fl4.winWidth);
        fl4.winHeight = readInt(QStringLiteral("Wysokość"), fl4.winHeight);
        // The style falls back to 0, not to the held value as the four numbers above do.
        fl4.winStyle = readInt(QStringLiteral("StylOkna"), 0);
    }
    // 0 and 2 are the two styles fl4writeWindow stores; with this option on, a value such as 1
    // becomes 0.
    if (g_options.normaliseStyle && fl4.winStyle != 0 && fl4.winStyle != 2) fl4.winStyle = 0;
    // 10. The help-balloon delay.
    fl4.balloonDelay
        = leadingInt(ut7iniGet(fl4.systemSection, QStringLiteral("FLHActive"), QStringLiteral("0"), file, false));
    if (g_options.capBalloonDelay && fl4.balloonDelay > 5000) fl4.balloonDelay = 5000;
    fh7setBalloonDelay(fl4.balloonDelay);
    // 11.
    evntS[0] = fl4.iniPath;
    evntS[1] = fl4.systemSection;
    evntS[2] = fl4.suiteSection;
    evntS[3] = fl4.ownSection;
    raiseEvent(EVNT_INI_LOADED, EVSRC_INI, 0);
    // 12.
    fl4writeStatus(QStringLiteral("Idle"));
}

void fl4writeStatus(const QString& text)
{
    // Always the settings file of the program folder, never the redirected one.
    if (!fl4.ownSection.isEmpty()) ini::writeString(defaultIniPath(), fl4.ownSection, QStringLiteral("Status"), text);
}

void fl4writeWindow()
{
    // After fl4readIni the path may already be the redirected one. The search starts again from
    // the default file, because the redirect key is looked up there and not in the file it points
    // to.
    fl4.iniPath = defaultIniPath();
    raiseOpen();
    resolveRedirect();
    raiseSave();

    forms::Form* w = g_mainWindow.data();
    if (w && !fl4.ownSection.isEmpty()) {
        const QString& own = fl4.ownSection;
        const QString& file = fl4.iniPath;
        // The place is stored only in state 0. In state 2 only the style is written, so the file
        // keeps the last place from state 0 for the next start, and in other states nothing of the
        // window is written.
        if (w->windowState() == 0) {
            ini::writeString(file, own, QStringLiteral("X"), QString::number(w->left()));
            ini::writeString(file, own, QStringLiteral("Y"), QString::number(w->top()));
            ini::writeString(file, own, QStringLiteral("Szerokość"), QString::number(w->width()));
            ini::writeString(file, own, QStringLiteral("Wysokość"), QString::number(w->height()));
            ini::writeString(file, own, QStringLiteral("StylOkna"), QStringLiteral("0"));
        } else if (w->windowState() == 2) {
            ini::writeString(file, own, QStringLiteral("StylOkna"), QStringLiteral("2"));
        }
    }
    // An empty status replaces the "Idle" that fl4readIni wrote. It goes to the default file even
    // when the window's place went to a redirected one.
    fl4writeStatus(QString());
}

void fl4saveShell()
{
    fl4.iniPath = defaultIniPath();
    raiseOpen();
    resolveRedirect();
    // A number that is not negative gets a leading blank, so 5 is written as " 5"; leadingInt
    // trims such a value when it reads it.
    const QString typ
        = (fl4.tradingProfile >= 0 ? QStringLiteral(" ") : QString()) + QString::number(fl4.tradingProfile);
    ini::writeString(fl4.iniPath, fl4.suiteSection, QStringLiteral("TypAplikacji"), typ);
    raiseSave();
}

// ===================================================================================
// Table files
// ===================================================================================

std::int32_t fileOptions = 0;
// The texts are filled before it is decided whether a box appears, so a caller that switched the
// boxes off with FL4_NOBOX or FL4_SOFTFAIL can still read what went wrong.
QString fl4errMessage;
QString fl4errDetail;
QString fl4errCaption;

namespace {

// Line breaks of the message texts: LF CR, as the error report writes them.
const QString LB = QStringLiteral("\n\r");

// While no check is set here, fl4repair asks a4checkRight instead.
std::function<bool(int)> g_rightCheck;

CODE4* eng() { return dbEngine; }

QByteArray bytes(const QString& text) { return cp1250::fromUnicode(text); }
QString text(const char* s) { return s ? cp1250::toUnicode(s, std::strlen(s)) : QString(); }

// A Windows-style path as a path of this file system (case-insensitive names).
QString posix(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }
// The callers take constData() of the returned temporary inside the engine call itself. A pointer
// kept beyond that statement would dangle.
QByteArray posixBytes(const QString& winPath) { return QFile::encodeName(posix(winPath)); }
bool fileExists(const QString& winPath) { return QFileInfo(posix(winPath)).isFile(); }

QString tableFile(const QString& folder, const QString& name) { return folder + name + QStringLiteral(".DBF"); }
QString indexFile(const QString& folder, const QString& name)
{
    return folder + name + QLatin1Char('.') + indexExtension;
}
QString memoFile(const QString& folder, const QString& name)
{
    return folder + name + QLatin1Char('.') + memoExtension;
}

// The data layer's own deletions and renames go through the engine, which refuses
// them while another program holds the file open.
int removeFile(const QString& winPath) { return engine::removeFile(posix(winPath).toStdString()); }
int renameFile(const QString& from, const QString& to)
{
    return engine::renameFile(posix(from).toStdString(), posix(to).toStdString());
}

void makeFolder(const QString& winFolder)
{
    // Missing parent folders are made as well. The result is not checked here; a folder that could
    // not be made shows up when the file in it is created.
    const QString p = posix(ut7cutSlash(winFolder));
    if (!p.isEmpty()) QDir().mkpath(p);
}

QString programFileName()
{
    // The application's path is known only while an application object exists; without one the box
    // captions end in an empty name.
    return QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName() : QString();
}

// The engine's access mode and read-only switch around an open, restored on return.
struct ModeGuard {
    int access = 0;
    int readOnly = 0;
    bool held = false;
    void set(int mode)
    {
        // The low two bits of mode are the access mode and the bit worth 4 is the read-only
        // switch: mode 6 sets access 2 and read-only. Both calls hand back the former setting,
        // which restore puts back.
        access = code4accessMode(eng(), mode & 3);
        readOnly = code4readOnly(eng(), (mode & 4) ? 1 : 0);
        held = true;
    }
    void restore()
    {
        // The flag makes a second restore harmless, so the destructor can follow an explicit call
        // without overwriting settings made since.
        if (!held) return;
        code4accessMode(eng(), access);
        code4readOnly(eng(), readOnly);
        held = false;
    }
    ~ModeGuard() { restore(); }
};

// The field descriptors of a freshly opened slot.
void fillFields(dbHndl h)
{
    DATA4* d = dbTables[h].data;
    const int n = ::d4numFields(d);
    dbTables[h].numFields = static_cast<std::int16_t>(n);
    // The descriptor array holds maxDbFields entries, so the loop stops there even when the table
    // has more fields.
    for (int i = 1; i <= n && i <= maxDbFields; ++i) {
        FIELD4* f = ::d4fieldJVB(d, i);
        dbField& x = dbFields[h][i];
        x.field = f;
        x.name = text(::f4name(f)).trimmed();
        x.kind = QString(QChar(::f4type(f))).leftJustified(3, QLatin1Char(' '));
        x.flags = 0;
        x.defaultText.clear();
        x.width = static_cast<std::int16_t>((::f4type(f) == 'M') ? 0 : ::f4len(f));
    }
    // A slot that held a wider table keeps nothing of it: the numbers above this table's
    // own are computed fields, not another table's.
    for (int i = std::max(n, 0) + 1; i <= maxDbFields; ++i) dbFields[h][i] = dbField{};
}

// The engine's lists (null-ended) with the texts they point into.
struct FieldInfoList {
    std::vector<QByteArray> names;
    std::vector<FIELD4INFO> list;
    explicit FieldInfoList(const dbFieldList& fields)
    {
        names.reserve(fields.size());
        for (const dbFieldDef& f : fields) {
            names.push_back(bytes(f.name.trimmed()));
            // A definition without a type counts as a character field, and lower-case type letters
            // are raised.
            const char t = f.type.isNull() ? 'C' : static_cast<char>(f.type.toUpper().unicode());
            list.push_back(
                FIELD4INFO{nullptr, t, static_cast<unsigned short>(f.len), static_cast<unsigned short>(f.dec), 0});
        }
        // The name pointers are set only after names is complete. They point into this object's
        // own byte arrays, so it has to outlive the engine call that reads the list.
        for (std::size_t i = 0; i < list.size(); ++i) list[i].name = names[i].constData();
        // The entry with a null name tells the engine where the list ends.
        list.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    }
};

struct TagInfoList {
    std::vector<QByteArray> texts;
    std::vector<TAG4INFO> list;
    TagInfoList(const dbTagList& tags, int first, int last)
    {
        texts.reserve(tags.size() * 3);
        for (int i = first; i <= last; ++i) {
            // Tag numbers count from 1 and the vector from 0: the range 3 to 4 takes tags[2] and
            // tags[3].
            const dbTagDef& t = tags[static_cast<std::size_t>(i - 1)];
            texts.push_back(bytes(t.name));
            texts.push_back(bytes(t.expression));
            texts.push_back(bytes(t.filter));
        }
        // Each tag put three texts in a row (name, expression, filter), so tag i starts at i * 3.
        // The pointers are taken in this second loop, once the vector no longer grows.
        for (std::size_t i = 0; i * 3 < texts.size(); ++i) {
            const dbTagDef& t = tags[static_cast<std::size_t>(first - 1) + i];
            // An empty filter is passed as a null pointer, not as an empty text.
            list.push_back(TAG4INFO{texts[i * 3].constData(), texts[i * 3 + 1].constData(),
                                    texts[i * 3 + 2].isEmpty() ? nullptr : texts[i * 3 + 2].constData(), t.unique,
                                    static_cast<unsigned short>(t.descending)});
        }
        list.push_back(TAG4INFO{nullptr, nullptr, nullptr, 0, 0});
    }
};

void normaliseRange(const dbTagList& tags, int& first, int& last)
{
    // A range of 0 to 0, as in an index record with no range, becomes every tag. With five tags, 0
    // to 0 gives 1 to 5, 2 to 9 gives 2 to 5, and 3 to 1 gives 3 to 5. With no tags the result is
    // 1 to 0, an empty range.
    if (first < 1) first = 1;
    if (last < first) last = static_cast<int>(tags.size());
    if (last > static_cast<int>(tags.size())) last = static_cast<int>(tags.size());
}

// The program's end from inside the file layer. In a test the end procedure returns;
// the callers then leave their work at once.
void endProgram() { appEnd(); }

} // namespace

// --- Option word -----------------------------------------------------------------------
std::int32_t fl4optSet(std::int32_t bits)
{
    // The three setters return the former word, so a caller can change options for a while and put
    // the word back with fl4optPut.
    const auto o = fileOptions;
    fileOptions |= bits;
    return o;
}
std::int32_t fl4optClear(std::int32_t bits)
{
    const auto o = fileOptions;
    fileOptions &= ~bits;
    return o;
}
std::int32_t fl4optPut(std::int32_t word)
{
    const auto o = fileOptions;
    fileOptions = word;
    return o;
}
bool fl4optIsSet(std::int32_t bits) { return (fileOptions & bits) == bits; }
// This is the exact opposite of fl4optIsSet, also for several bits: it is true as soon as one of
// them is missing. A test with FL4_NOBOX | FL4_QUIET is therefore false only when both are set,
// and the notices still appear with FL4_NOBOX alone.
bool fl4optNotSet(std::int32_t bits) { return (fileOptions & bits) != bits; }

// --- Definition records ----------------------------------------------------------------
void fl4defField(dbFieldDef& rec, const QString& name, const QString& type, int len, int dec)
{
    rec.name = name;
    // Only the first letter of the type text counts, so "Char" and "C" mean the same, and an empty
    // text gives a character field.
    rec.type = type.isEmpty() ? QLatin1Char('C') : type[0];
    rec.len = static_cast<std::int16_t>(len);
    rec.dec = static_cast<std::int16_t>(dec);
    rec.zero = 0;
}

void fl4defTag(dbTagDef& rec, const QString& name, const QString& expression, const QString& filter)
{
    rec.name = name;
    rec.expression = expression;
    rec.filter = filter;
    rec.unique = 0;
    rec.descending = 0;
}

void fl4defIndex(dbIndexDef& rec, const QString& fileName, int firstTag, int lastTag)
{
    // File names are kept in upper case, the form in which fl4openTable also derives its default
    // index name from the table name.
    rec.fileName = fileName.toUpper();
    rec.firstTag = static_cast<std::int16_t>(firstTag);
    rec.lastTag = static_cast<std::int16_t>(lastTag);
    rec.index = nullptr;
}

void fl4setRightCheck(std::function<bool(int right)> check) { g_rightCheck = std::move(check); }

// --- Closing -------------------------------------------------------------------------------
void fl4close(dbHndl& h)
{
    if (h == 0) return;
    dbSlotFree(h);
    // The engine table is closed before fl4releaseHandle clears the pointer to it; the other way
    // round it would stay open with nothing left to close it by.
    if (DATA4* d = dbTables[h].data) {
        code4optSuspend(eng());
        ::d4close(d);
    }
    fl4releaseHandle(h);
    // The caller's variable is cleared through the reference, so a repeated close does nothing.
    // Copies of the handle held elsewhere keep the old number.
    h = 0;
}

// Works like fl4close, but hands the table to d4remove in place of d4close.
void fl4remove(dbHndl& h)
{
    if (h == 0) return;
    dbSlotFree(h);
    if (DATA4* d = dbTables[h].data) {
        code4optSuspend(eng());
        ::d4remove(d);
    }
    fl4releaseHandle(h);
    h = 0;
}

// Drops every slot and then lets the engine close its files in one go. Handles in the callers'
// variables are not changed and point to empty slots afterwards, so each table has to be opened
// again.
void fl4closeAll()
{
    if (!eng()) return;
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        dbTables[h].data = nullptr;
        // The names stay; the engine's index objects go with their tables.
        for (dbIndexDef& x : dbTables[h].indexes) x.index = nullptr;
        dbSlotFree(h);
    }
    code4optSuspend(eng());
    ::code4close(eng());
}

// Closes one index of a table, or each open one when index is null, and deletes the files on
// request. The answer is 0 when at least one closed index had its file on disk, and 1 otherwise,
// which includes a free slot and a virtual table.
int fl4closeIndexes(dbHndl h, INDEX4* index, bool deleteFiles)
{
    if (h < 1 || h > maxDatabases || !dbTables[h].data || dbTables[h].isVirtual) return 1;
    // Pending changes are written and the locks given back while the indexes are still open, so
    // that those changes still reach them.
    DATA4* d = dbTables[h].data;
    ::d4flush(d);
    ::d4freeBlocks(d);
    ::d4unlock(d);
    int result = 1;
    for (dbIndexDef& x : dbTables[h].indexes) {
        if (!x.index || (index && x.index != index)) continue;
        code4optSuspend(eng());
        ::i4close(x.index);
        // The file name stays in the record; only the pointer goes, which marks the entry as free
        // for fl4createIndex.
        x.index = nullptr;
        QString file = indexFile(fl4.indexFolder, x.fileName);
        // An index that is not in the index folder is looked for in the local folder, where
        // temporary tables have theirs.
        if (!fileExists(file)) file = indexFile(fl4.localFolder, x.fileName);
        if (fileExists(file)) {
            result = 0;
            if (deleteFiles) removeFile(file);
        }
    }
    ::code4errorCode(eng(), 0);
    return result;
}

// --- Creating -----------------------------------------------------------------------------
namespace {

const QString kCreatedDetail = QStringLiteral(
    "Utworzenie nowej bazy danych na miejscu starej oznacza FIZYCZNE SKASOWANIE wszystkich danych zapisanych w "
    "istniejącej bazie.");

void createFailed(int code, const QString& name, const QString& folder)
{
    ib7error(static_cast<std::int16_t>(code),
             QStringLiteral("Nie mogłem utworzyć '") + name + QStringLiteral(".DBF' w katalogu '") + folder + LB
                 + QStringLiteral("Sprawdź czy dysk nie jest pełny, uszkodzony lub zabezpieczony przed zapisem !"),
             QStringLiteral("Kontynuuj pracę"));
}

} // namespace

// Creates an empty table directly under its real name, without indexes and without the lock that
// createShared uses. The answer is 0 when the table was made and -1 otherwise. An existing table
// is replaced only when confirm is set and the user agrees.
int fl4create(const QString& name, const QString& folder, const dbFieldList& fields, bool confirm)
{
    if (!eng()) return -1;
    makeFolder(fl4.mainFolder);
    makeFolder(folder);
    const FieldInfoList info(fields);
    const QString file = tableFile(folder, name);
    // A second pass happens only after the user agreed and the old file was deleted; each other
    // outcome returns.
    for (;;) {
        ::code4errorCode(eng(), 0);
        DATA4* d = ::d4create(eng(), posixBytes(file).constData(), info.list.data(), nullptr);
        if (d) {
            const bool notices = fl4optNotSet(FL4_NOBOX | FL4_QUIET);
            if (notices) ib7showWait(QStringLiteral("'") + name + QStringLiteral(".DBF' utworzony!"), kCreatedDetail);
            ::d4close(d);
            if (notices) ib7close();
            return 0;
        }
        const int code = ::code4errorCode(eng(), 0);
        // The engine refuses to create over an existing file, and the existence test tells that
        // refusal from other failures such as a full disk.
        if (code == engine::e4create && fileExists(file)) {
            if (confirm) {
                const ib7Answer a = ib7show(
                    52,
                    QStringLiteral("'") + name + QStringLiteral(".DBF' istnieje!") + LB
                        + QStringLiteral("Chcesz ZNISZCZYĆ zapisane dane?"),
                    QStringLiteral("Utworzenie nowej bazy danych na miejscu starej oznacza FIZYCZNE SKASOWANIE "
                                   "wszystkich danych zapisanych w istniejącej bazie.")
                        + LB + LB
                        + QStringLiteral("Jeżeli chcesz utworzyć drugą, niezależną bazę bez kasowania starych danych "
                                         "to kliknij 'NIE' i skopiuj plik '")
                        + name + QStringLiteral(".DBF' z katalogu '") + folder
                        + QStringLiteral(
                            "' do innego katalogu lub na dyskietkę. A następnie powtórz operację i wybierz 'TAK'."));
                // Declining to destroy the old data ends the program instead of going on without
                // the new table.
                if (a != IB7_YES) {
                    endProgram();
                    return -1;
                }
                if (removeFile(file) < 0) {
                    ib7error(engine::e4remove, QStringLiteral("Nie mogę usunąć '") + file + QStringLiteral("'."),
                             QStringLiteral("Kontynuuj pracę"));
                    return -1;
                }
                continue;
            }
            ib7error(static_cast<std::int16_t>(code),
                     QStringLiteral("'") + name + QStringLiteral(".DBF' z katalogu '") + folder
                         + QStringLiteral("już istnieje!") + LB + LB
                         + QStringLiteral("Nie mogę ZNISZCZYĆ istniejących danych!") + LB + LB
                         + QStringLiteral(
                             "Jeżeli chcesz koniecznie utworzyć nową bazę to wyjdź z aplikacji i usuń bazę za pomocą "
                             "MANAGERA PLIKÓW lub innego programu zarządzającego plikami twojego komputera."),
                     QStringLiteral("Kontynuuj pracę"));
            return -1;
        }
        createFailed(code, name, folder);
        return -1;
    }
}

// --- Opening ---------------------------------------------------------------------------------
dbHndl fl4open(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
               const dbTagList& tags, int mode)
{
    // With an empty index list, fl4openTable takes the table's own name for its single index file.
    return fl4openTable(name, dataFolder, indexFolder, fields, tags, dbIndexList{}, mode);
}

dbHndl fl4openIdx(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
                  const dbTagList& tags, const dbIndexList& indexes, int mode)
{
    return fl4openTable(name, dataFolder, indexFolder, fields, tags, indexes, mode);
}

namespace {

int createShared(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
                 const dbTagList& tags, const dbIndexList& indexes);

// A folder that cannot be a folder of tables: it stands as a file, or it cannot be
// searched.
bool badFolder(const QString& winFolder)
{
    const QFileInfo fi(posix(ut7cutSlash(winFolder)));
    // A missing folder is not bad, since it is created together with the first table. For a
    // directory, isExecutable means the right to search it.
    if (!fi.exists()) return false;
    return !fi.isDir() || !fi.isExecutable();
}

} // namespace

// Returns the handle of the fully opened table or 0. A 0 does not have to mean failure: after
// creating a table, repairing it or rebuilding an index, the function closes all tables and
// returns 0, so the caller has to start its whole series of opens again. appEndCalled tells that
// case from one where the program is to end.
dbHndl fl4openTable(const QString& name, const QString& dataFolder, const QString& indexFolder,
                    const dbFieldList& fields, const dbTagList& tags, const dbIndexList& indexes, int mode)
{
    if (!eng()) return 0;
    // 1. A slot and its user slot.
    dbHndl h = fl4allocHandle();
    if (h == 0) return 0;
    dbSlotAlloc(h);
    // 2.
    ::code4errorCode(eng(), 0);
    // The guard puts the engine's mode back on each way out, including the early returns below.
    ModeGuard modes;
    modes.set(mode);
    // 3.
    const QString file = tableFile(dataFolder, name);
    dbTables[h].name = name;
    // Another workstation that makes a table puts it in place whole: one that was missing
    // at the open and stands there now has just been made, and opens. One missing after
    // that goes the way of a missing table even when it appears meanwhile (the make then
    // finds it made).
    bool exists = fileExists(file);
    // A missing table, or a TMP_REP.DBF beside it, can be the trace of a repair that was stopped.
    // It is put right before the open; otherwise a table that exists only as its backup would be
    // offered for creation as an empty one.
    if (!exists || fileExists(tableFile(dataFolder, QStringLiteral("TMP_REP"))))
        exists = fl4restoreInterruptedRepair(dataFolder, name) || fileExists(file);
    dbTables[h].data = ::d4open(eng(), posixBytes(file).constData());
    if (!dbTables[h].data && !exists && fileExists(file)) {
        exists = true;
        ::code4errorCode(eng(), 0);
        dbTables[h].data = ::d4open(eng(), posixBytes(file).constData());
    }
    fl4clearIndexes(h);
    for (int i = 0; i < maxDbIndexes; ++i) {
        dbTables[h].indexes[i] = indexes[i];
        // The pointer in the caller's list may stem from an earlier open, so only the names and
        // tag ranges are taken over.
        dbTables[h].indexes[i].index = nullptr;
    }
    if (dbTables[h].indexes[0].fileName.isEmpty()) dbTables[h].indexes[0].fileName = name.toUpper();

    // Gives back what was taken so far, with the engine table closed before the slot is released.
    // It returns 0 so that a failing step can leave with its result.
    auto giveUp = [&]() -> dbHndl {
        dbSlotFree(h);
        if (DATA4* d = dbTables[h].data) ::d4close(d);
        fl4releaseHandle(h);
        return 0;
    };

    // 4.-8. The table did not open.
    if (!dbTables[h].data) {
        // A wrong folder setting is told apart from a missing table, so that the user is not asked
        // to create new tables because of a mistyped path.
        if (badFolder(dataFolder) || badFolder(indexFolder)) {
            ib7error(1,
                     QStringLiteral("Błąd dostępu do danych.") + LB
                         + QStringLiteral(" Źle zdefiniowana ścieżka dostępu (i/lub dysk) do danych SOLVANTA.") + LB
                         + LB + QStringLiteral("Katalog danych: ") + dataFolder + LB
                         + QStringLiteral("Katalog indeksów: ") + indexFolder,
                     QStringLiteral(
                         "Proszę sprawdzić konfigurację systemu SOLVANTA. Aplikacja nie może zostać uruchomiona..."));
            endProgram();
            return giveUp();
        }
        fl4errMessage = QStringLiteral("NIE MOGĘ OTWORZYĆ BAZY: ") + name + QStringLiteral(" Z KATALOGU '") + dataFolder
            + QStringLiteral("'") + LB;
        // A table file that exists is never offered for creation, whatever keeps it
        // from opening (another program holding it, a damaged header, its index in
        // another folder): creating would destroy its data.
        if (exists) {
            fl4errMessage += LB
                + QStringLiteral("Baza danych istnieje na dysku, proszę sprawdzić konfigurację systemu i ilość wolnej "
                                 "pamięci...");
            // The argument -5 reads the error code without clearing it, so the box below can still
            // show it. Only a table the engine rejects as damaged gets its header corrected, and
            // the open is tried again only when fl4fixHeader answers 1.
            if (::code4errorCode(eng(), -5) == engine::e4data && fl4fixHeader(file, true) == 1) {
                ::code4errorCode(eng(), 0);
                dbTables[h].data = ::d4open(eng(), posixBytes(file).constData());
            }
        } else {
            fl4errMessage += QStringLiteral("Czy założyć nowe bazy danych ?!");
        }
        if (!dbTables[h].data) {
            fl4errDetail.clear();
            const int code = ::code4errorCode(eng(), -5);
            if (!fl4optIsSet(FL4_NOBOX)) {
                // The box offers a "no" only for a missing table, where the question is whether to
                // create it.
                if (!exists) ib7errorOfferNo = true;
                ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + LB + fl4errDetail, fl4errCaption);
                // An existing table that does not open ends the program whatever the answer, and a
                // missing one ends it unless the user said yes.
                if (exists || ib7errorNotYes) endProgram();
                // The one yes also covers the tables that follow: with FL4_NOBOX set, the next
                // missing table is created without a question.
                fl4optSet(FL4_NOBOX);
            } else if (exists && fl4optNotSet(FL4_NOCREATE)) {
                // Without the box the worker would go on to create the table over the
                // existing file; the program cannot go on with it, so it says why and ends.
                ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + LB + fl4errDetail, fl4errCaption);
                endProgram();
            }
            ::code4errorCode(eng(), 0);
            // Past this line the table is known to be missing and the program goes on, which are
            // the two conditions for creating it.
            if (exists || appEndCalled()) return giveUp();
            // 7.
            if (fl4optIsSet(FL4_NOCREATE)) return giveUp();
            // 8. Create it (or find it made by another workstation meanwhile); the next
            // pass opens it.
            dbIndexList names = dbTables[h].indexes;
            // The index records were copied into names just before, because giveUp clears them
            // together with the slot.
            giveUp();
            // Everything is closed before the create and again after it, so the caller's next
            // round of opens starts from an empty list.
            fl4closeAll();
            createShared(name, dataFolder, indexFolder, fields, tags, names);
            fl4closeAll();
            return 0;
        }
    }

    // 9. The table is open.
    DATA4* d = dbTables[h].data;
    // A table that opened but cannot tell its number of records is treated as physically damaged:
    // the user is sent to the backup, and neither the structure check nor the indexes are tried.
    if (::d4recCountDo(d) < 0) {
        fl4errMessage = QStringLiteral("USZKODZONY PLIK '") + dataFolder + name + QStringLiteral(".DBF");
        fl4errDetail = QStringLiteral("Najprawdopodobniej został fizycznie uszkodzony plik ") + name
            + QStringLiteral(".DBF w katalogu '") + dataFolder
            + QStringLiteral("'. Należy odtworzyć cały katalog z kopii zapasowej i uruchomić ") + ut7ownSection()
            + QStringLiteral(" ponownie (Prosimy o poinformowaniu nas o zaistniałej sytuacji i jej okolicznościach).");
        fl4errCaption = QStringLiteral("Koniec działania ") + programFileName();
        ib7error(static_cast<std::int16_t>(::code4errorCode(eng(), 0)), fl4errMessage + LB + LB + fl4errDetail,
                 fl4errCaption);
        endProgram();
        return giveUp();
    }
    // 10.
    fillFields(h);
    // 11.
    if (!fl4optIsSet(FL4_NOCHECK)) {
        // Mode 3 contains the bit that makes fl4checkStructure ask before it repairs.
        const std::int16_t r = fl4checkStructure(h, name, fields, tags, 3);
        if (r < 0 || appEndCalled()) return dbTables[h].data ? giveUp() : 0;
        // fl4repair closes the table through its own copy of the handle, so h keeps its number
        // here and the cleared data pointer is what shows that the table is gone. An answer of 0
        // with the table still open means that the structure matches or the repair was declined
        // before the close; the open then goes on with the table as it is.
        if (r > 0 || !dbTables[h].data) {
            if (dbTables[h].data) giveUp();
            fl4closeAll();
            return 0;
        }
    }
    // 12. The index files.
    if (!fl4optIsSet(FL4_NOINDEX)) {
        // The files are opened in the order of the list, and the first one that fails ends this
        // pass. With two files missing, the first call rebuilds one, the second call the other,
        // and the third call returns the handle.
        for (int i = 0; i < maxDbIndexes; ++i) {
            dbIndexDef& x = dbTables[h].indexes[i];
            if (x.fileName.isEmpty()) continue;
            x.index = ::i4open(d, posixBytes(indexFile(indexFolder, x.fileName)).constData());
            if (x.index) continue;
            // 13./14. An index file did not open.
            fl4errDetail = QStringLiteral("Wszystkie pliki '*.?DX' w katalogu '") + indexFolder
                + QStringLiteral("'są konieczne do właściwego działania aplikacji. Są to pliki indeksów i służą one do "
                                 "porządkowania i wyszukiwania danych. Nie trzeba jednak trzymać ich kopii zapasowych, "
                                 "gdyż są budowane przez system MIRVA i uaktualniane przy wpisywaniu nowych danych. "
                                 "Czy odbudować brakujący indeks?");
            const int code = ::code4errorCode(eng(), -5);
            // Without tag definitions there is nothing to rebuild the index from, so the program
            // ends here.
            if (tags.empty()) {
                fl4errMessage = QStringLiteral("NIE MOGĘ OTWORZYĆ '") + indexFolder + name + QLatin1Char('.')
                    + indexExtension + QStringLiteral("'");
                fl4errCaption = QStringLiteral("Koniec działania ") + programFileName();
                ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + LB + fl4errDetail, fl4errCaption);
                endProgram();
                return giveUp();
            }
            fl4errMessage = QStringLiteral("NIE MOGĘ OTWORZYĆ '") + indexFolder + x.fileName + QLatin1Char('.')
                + indexExtension + QStringLiteral("'");
            if (!fl4optIsSet(FL4_NOBOX)) {
                fl4errCaption = QStringLiteral("Zbuduj nowe indeksy");
                ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + LB + fl4errDetail, fl4errCaption);
                if (appEndCalled()) return giveUp();
            }
            // As with a missing table, one accepted box covers the indexes that fail later; they
            // are rebuilt without a question.
            fl4optSet(FL4_NOBOX);
            ::code4errorCode(eng(), 0);
            // Copied because x lies in the slot that giveUp clears on the next line.
            const dbIndexDef rebuilt = x;
            giveUp();
            fl4closeAll();
            fl4rebuildIndex(name, dataFolder, rebuilt.fileName, indexFolder, tags, rebuilt.firstTag, rebuilt.lastTag);
            fl4closeAll();
            return 0;
        }
    }
    // 15.
    return h;
}

// --- Structure check ----------------------------------------------------------------------
fl4StructureDiff fl4compareStructure(dbHndl h, const QString& name, const dbFieldList& fields)
{
    // Compares the open table with its definition by position and collects a bit and a report line
    // for each difference. A table with 3 fields against 4 definitions gets bit 1 and a line
    // numbered 1, and differences in its 3 fields are then numbered from 2.
    fl4StructureDiff r;
    const int n = dbTables[h].numFields;
    const int d = static_cast<int>(fields.size());
    int k = 1;
    if (n < d) {
        r.lines << QStringLiteral("1.") + name
                + QStringLiteral(" has less fields than should have - maybe it is an old version.") + LB;
        r.bits |= 1;
        k = 2;
    } else if (n > d) {
        r.lines << QStringLiteral("0.") + name + QStringLiteral(" has MORE fields than should have.") + LB;
        // More fields than defined is the one case that ends the comparison at once. Its value -2
        // is no sum of the bits, and fl4checkStructure tests for it on its own.
        r.bits = -2;
        return r;
    }
    // n cannot exceed the number of definitions here, because the larger case returned above, so
    // fields[i - 1] exists for each i.
    for (int i = 1; i <= n; ++i) {
        FIELD4* f = dbFldPtr(h, i);
        const dbFieldDef& s = fields[static_cast<std::size_t>(i - 1)];
        const QString fname = text(::f4name(f)).trimmed();
        auto line = [&](std::int16_t bit, const QString& t) {
            r.bits |= bit;
            r.lines << QString::number(k++) + t + LB;
        };
        if (fname.toUpper() != s.name.trimmed().toUpper())
            line(4, QStringLiteral(".") + name + QStringLiteral(" has foregin field: '") + fname);
        if (QChar(::f4type(f)) != s.type.toUpper())
            line(8, QStringLiteral(".Field: ") + fname + QStringLiteral(" has wrong type."));
        if (::f4len(f) < s.len)
            line(0x10, QStringLiteral(".Field: ") + fname + QStringLiteral(" is smaller."));
        else if (::f4len(f) > s.len)
            line(0x20, QStringLiteral(".Field: ") + fname + QStringLiteral(" is bigger. FATAL ERROR!!"));
        if (::f4decimals(f) < s.dec)
            line(0x40, QStringLiteral(".Field: ") + fname + QStringLiteral(" has less decimal places."));
        else if (::f4decimals(f) > s.dec)
            line(0x80, QStringLiteral(".Field: ") + fname + QStringLiteral(" has more decimal places. FATAL ERROR"));
    }
    return r;
}

std::int16_t fl4checkStructure(dbHndl h, const QString& name, const dbFieldList& fields, const dbTagList&, int mode)
{
    const fl4StructureDiff diff = fl4compareStructure(h, name, fields);
    if (diff.bits == 0) return 0;
    const int bits = static_cast<std::uint16_t>(diff.bits);
    // Two sets of differences can be repaired. 0x79 covers missing fields, other types, other
    // lengths and fewer decimals; 0x05 covers missing fields and other names. A smaller field with
    // another name (0x14) leaves a bit outside both masks and counts as a foreign table.
    // FL4_FORCEREPAIR lifts the masks, but not the -2 for too many fields.
    const bool repairable
        = diff.bits != -2 && (fl4optIsSet(FL4_FORCEREPAIR) || (bits & ~0x79) == 0 || (bits & ~0x05) == 0);
    const QString lines = diff.lines.join(QString());
    if (!repairable) {
        ib7error(-60,
                 QStringLiteral("Wrong structure of '") + name + QStringLiteral("'.DBF") + LB
                     + QStringLiteral("This is foregin database!") + LB + LB + LB + lines,
                 QStringLiteral("Koniec działania ") + programFileName());
        endProgram();
        return -1;
    }
    if (mode & 2) {
        ib7error(-60,
                 QStringLiteral("Wrong structure of '") + name + QStringLiteral("'.DBF") + LB
                     + QStringLiteral("Do you want to repair it?") + LB
                     + QStringLiteral("Original database will be saved as: '") + name + QStringLiteral(".BCK'") + LB
                     + LB + LB + lines + LB,
                 QStringLiteral("Napraw"));
        // The box is the question: ending the program from it is the refusal, and otherwise the
        // repair starts.
        if (appEndCalled()) return -1;
    }
    // 100 means repaired and the table has to be opened anew; 0 means that the repair was not
    // done.
    return fl4repair(h, name, fields);
}

// --- Repair ----------------------------------------------------------------------------------
namespace {

// One stored value as a field of another definition takes it: the bytes to assign and
// whether the value survives whole (a narrower field, fewer decimals or a kind that
// cannot hold it would cut or lose it).
struct Converted {
    QByteArray bytes;
    bool fits = true;
};

// Only the right end is trimmed, since leading blanks can belong to a text.
QByteArray rtrimmed(QByteArray b)
{
    while (!b.isEmpty() && (b.back() == ' ' || b.back() == '\0')) b.chop(1);
    return b;
}

// Brings a stored value into the form of its new field. The result is filled up or cut to the new
// length even when the value does not fit, so the caller has to look at fits; valuesThatDoNotFit
// does that for the whole table before fl4repair copies anything.
Converted convertValue(const QByteArray& old, QChar oldType, const dbFieldDef& to)
{
    Converted c;
    const int len = std::max<int>(to.len, 1);
    const QByteArray t = old.trimmed();
    const char type = static_cast<char>(to.type.toUpper().unicode());
    // Numbers stand at the right of their field and other values at the left. For a value that is
    // too long, the cut result is only a filler, because fits is already false.
    auto padLeft
        = [&](const QByteArray& v) { return QByteArray(std::max(0, len - int(v.size())), ' ') + v.right(len); };
    auto padRight
        = [&](const QByteArray& v) { return (v + QByteArray(std::max(0, len - int(v.size())), ' ')).left(len); };
    if (type == 'N' || type == 'F') {
        // An empty number, or a lone minus sign, stays an empty field and does not become 0.
        if (t.isEmpty() || t == "-") {
            c.bytes = QByteArray(len, ' ');
            return c;
        }
        qsizetype i = 0;
        bool neg = false;
        if (t[0] == '-' || t[0] == '+') {
            neg = t[0] == '-';
            ++i;
        }
        QByteArray ip, fp;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ip += t[i++];
        // A decimal comma is read like a point, so "12,5" becomes "12.5".
        if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
            ++i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') fp += t[i++];
        }
        // Anything left after the digits, or no digit at all, means that the text is not a plain
        // number: "12a" and "." both end here.
        if (i != t.size() || (ip.isEmpty() && fp.isEmpty())) {
            c.fits = false; // not a number: the new field could not keep it
            c.bytes = QByteArray(len, ' ');
            return c;
        }
        while (ip.size() > 1 && ip[0] == '0') ip.remove(0, 1);
        if (ip.isEmpty()) ip = "0";
        const int dec = std::max<int>(to.dec, 0);
        if (fp.size() > dec) {
            const QByteArray dropped = fp.mid(dec);
            // Dropped zeros lose nothing: with one decimal, "3.100" becomes "3.1" and fits, while
            // "3.14" also becomes "3.1" but is reported.
            if (dropped.count('0') != dropped.size()) c.fits = false; // fewer decimals would cut it
            fp = fp.left(dec);
        }
        fp += QByteArray(dec - fp.size(), '0');
        // A zero loses its minus sign, so "-0.00" is stored as "0.00".
        const bool zero = ip == "0" && fp.count('0') == fp.size();
        QByteArray s
            = (neg && !zero ? QByteArray("-") : QByteArray()) + ip + (dec > 0 ? QByteArray(".") + fp : QByteArray());
        // The point and the sign count toward the length: "1234.5" takes 6 characters and does not
        // fit a field of 5.
        if (s.size() > len) c.fits = false;
        c.bytes = padLeft(s);
        return c;
    }
    if (type == 'D') {
        // A date is accepted as eight digits, without a look at the calendar. An empty date stays
        // empty and fits; other texts give blanks and are reported.
        bool digits = t.size() == 8;
        for (char ch : t) digits = digits && ch >= '0' && ch <= '9';
        if (!t.isEmpty() && !digits) c.fits = false;
        c.bytes = padRight(digits ? t : QByteArray());
        return c;
    }
    if (type == 'L') {
        // A logical field takes one of the listed letters or nothing; a longer text or another
        // letter is reported.
        if (t.size() > 1 || (t.size() == 1 && !QByteArray("TtFfYyNn?").contains(t[0]))) c.fits = false;
        c.bytes = padRight(t.left(1));
        return c;
    }
    // Text (and any other kind): a number keeps its stored form.
    const QByteArray v = (oldType == QLatin1Char('N') || oldType == QLatin1Char('F')) ? t : rtrimmed(old);
    // Trailing blanks were removed before the comparison, so "ABC" stored in a field of 10 fits a
    // new field of 3.
    if (v.size() > len) c.fits = false;
    c.bytes = padRight(v);
    return c;
}

// Reads memo fields through the memo calls and others straight from the record. The bytes are
// copied, so the value stays valid when the table moves to another record.
QByteArray storedValue(FIELD4* f)
{
    if (::f4type(f) == 'M' || ::f4type(f) == 'G') {
        const unsigned long n = ::f4memoLenVB(f);
        return QByteArray(::f4memoPtr(f), static_cast<qsizetype>(n));
    }
    return QByteArray(::f4ptr(f), ::f4len(f));
}

bool isMemoDef(const dbFieldDef& d)
{
    const QChar t = d.type.toUpper();
    return t == QLatin1Char('M') || t == QLatin1Char('G');
}

// The values of the table that the new structure would cut, as report lines (at most
// `limit`, then a line that more follow).
QStringList valuesThatDoNotFit(DATA4* d, const dbFieldList& fields)
{
    // Walks through the whole table and tries each conversion without storing anything. It moves
    // the table's current record, so a caller must not rely on its position afterwards.
    QStringList out;
    const int limit = 30;
    int more = 0;
    // Fields are paired by position, as in the copy of fl4repair; fields beyond the shorter list
    // have no partner to check.
    const int n = std::min<int>(::d4numFields(d), static_cast<int>(fields.size()));
    const long count = ::d4recCountDo(d);
    for (long r = 1; r <= count; ++r) {
        if (::d4go(d, r) != 0) continue;
        // Deleted records are passed over under the same option as in the copy, so a value that
        // would not be copied cannot block the repair.
        if (::d4deleted(d) && fl4optNotSet(FL4_KEEPDELETED)) continue;
        for (int i = 1; i <= n; ++i) {
            const dbFieldDef& to = fields[static_cast<std::size_t>(i - 1)];
            // A memo takes a text of any length, so only targets of fixed length are tried.
            if (isMemoDef(to)) continue;
            FIELD4* f = ::d4fieldJVB(d, i);
            const QByteArray old = storedValue(f);
            if (convertValue(old, QChar(::f4type(f)), to).fits) continue;
            if (out.size() < limit)
                out << QStringLiteral("rek. %1, pole %2: '%3'")
                           .arg(r)
                           .arg(text(::f4name(f)).trimmed(), cp1250::toUnicode(old.trimmed()));
            else
                ++more;
        }
    }
    // With 35 values that do not fit, the report has 30 lines and then one line that names the
    // other 5.
    if (more > 0) out << QStringLiteral("... i %1 dalszych").arg(more);
    ::code4errorCode(eng(), 0);
    return out;
}

DATA4* openDenyAll(const QString& file)
{
    // The mode is changed only for this one open and put back when the function returns. A null
    // answer stands for a table that cannot be had exclusively, and the caller reports it as in
    // use.
    ModeGuard m;
    m.set(2);
    ::code4errorCode(eng(), 0);
    DATA4* d = ::d4open(eng(), posixBytes(file).constData());
    if (!d) ::code4errorCode(eng(), 0);
    return d;
}

void refuseInUse(const QString& name, const QString& folder)
{
    ib7error(
        engine::e4open,
        QStringLiteral("Nie mogę naprawić '") + name + QStringLiteral(".DBF' z katalogu '") + folder
            + QStringLiteral("': baza jest otwarta przez inny program.") + LB + LB
            + QStringLiteral("Proszę zamknąć pozostałe programy korzystające z tej bazy i uruchomić naprawę ponownie."),
        QStringLiteral("Kontynuuj pracę"));
}

} // namespace

namespace {
bool placeNew(const QString& from, const QString& to);
} // namespace

bool fl4restoreInterruptedRepair(const QString& folder, const QString& name)
{
    const repairfiles::Mended m = repairfiles::mend(folder, name, memoExtension, fl4programFolder());
    if (m.restored) {
        const QString bck = folder + name + QStringLiteral(".BCK");
        ib7show(48, QStringLiteral("Naprawa bazy '") + name + QStringLiteral(".DBF' została przerwana."),
                QStringLiteral("Przywróciłem pierwotną bazę z kopii '") + bck
                    + QStringLiteral("'. Naprawa zostanie wykonana ponownie, jeśli będzie potrzebna."));
    }
    if (m.removedUnfinished) {
        const QString tmp = tableFile(folder, QStringLiteral("TMP_REP"));
        ib7show(48, QStringLiteral("Usunąłem niedokończony plik naprawy '") + tmp + QStringLiteral("'."),
                QStringLiteral("Plik pozostał po naprawie bazy, która nie została dokończona. Nie został otwarty; "
                               "dane baz pozostały takie, jak przed naprawą."));
    }
    // Only a restored table is reported to the caller. A removed leftover says nothing about the
    // table itself, which is why fl4openTable looks for the file once more.
    return m.restored;
}

bool fl4tableExists(const QString& folder, const QString& name)
{
    // The question has a side effect: a table left as its backup by a stopped repair is put back
    // first, with a box, and then counts as existing.
    fl4restoreInterruptedRepair(folder, name);
    return fileExists(tableFile(folder, name));
}

// Rebuilds a table in the given structure and keeps the old file as a .BCK. It returns 100 when
// the new table is in place and 0 when the repair was refused or failed. The handle is passed by
// value, so the caller sees from dbTables[h].data whether its table was closed on the way.
std::int16_t fl4repair(dbHndl h, const QString& name, const dbFieldList& fields)
{
    if (!eng()) return 0;
    // 1. Only the administrator repairs.
    if (g_rightCheck ? !g_rightCheck(0) : !a4checkRight(0)) return 0;
    // The repair works in the folder of the open table (a temporary table of the local
    // folder is repaired there), else in the data folder.
    QString folder = fl4.dataFolder;
    QString indexFolder = fl4.indexFolder;
    if (h && dbTables[h].data) {
        const QString own
            = QFileInfo(QFile::decodeName(QByteArray::fromStdString(dbTables[h].data->path()))).absolutePath()
            + QLatin1Char('/');
        // The table's own path uses "/" and the setting uses backslashes, so the two are compared
        // as file system entries and not as texts.
        if (QFileInfo(own) != QFileInfo(posix(folder))) {
            folder = own;
            indexFolder = own;
        }
    }
    const QString file = tableFile(folder, name);
    const QString tmp = tableFile(folder, QStringLiteral("TMP_REP"));
    const QString tmpMemo = memoFile(folder, QStringLiteral("TMP_REP"));
    const QString memo = memoFile(folder, name);
    const QString bck = folder + name + QStringLiteral(".BCK");
    const QString bct = folder + name + QStringLiteral(".BCT");
    // A table named without an open handle may stand between the steps of an earlier
    // repair that was stopped: that is put right first, so the old table is rebuilt.
    if (!h) fl4restoreInterruptedRepair(folder, name);

    auto refuseCut = [&](const QStringList& values) {
        ib7error(1,
                 QStringLiteral("Nie mogę naprawić '") + name
                     + QStringLiteral(".DBF': nowa struktura obcięłaby zapisane dane.") + LB
                     + QStringLiteral("Wartości, które się nie mieszczą:") + LB + values.join(LB) + LB + LB
                     + QStringLiteral("Baza pozostaje bez zmian."),
                 QStringLiteral("Kontynuuj pracę"));
    };
    // A repair that would cut values is refused while the table is still usable.
    if (h && dbTables[h].data) {
        const QStringList cut = valuesThatDoNotFit(dbTables[h].data, fields);
        if (!cut.isEmpty()) {
            refuseCut(cut);
            return 0;
        }
    }
    // 2. The old index files go; the next open builds them anew.
    QStringList indexFiles;
    // The index names are collected now, because fl4close clears the index records further down.
    if (h) {
        for (const dbIndexDef& x : dbTables[h].indexes)
            if (!x.fileName.isEmpty()) indexFiles << indexFile(indexFolder, x.fileName);
    } else {
        indexFiles << indexFile(indexFolder, name.toUpper());
    }
    // The guard is filled by hand here: the access mode changes to 1, while the read-only switch
    // is only read with -5 and stays as it was until the files have to be written.
    ModeGuard modes;
    modes.access = code4accessMode(eng(), 1);
    modes.readOnly = code4readOnly(eng(), -5);
    modes.held = true;
    // The function's own copy of h is 0 from here on.
    fl4close(h);
    // Nobody else may have the table open while it is rebuilt.
    if (DATA4* test = openDenyAll(file)) {
        // Since fl4close has set h to 0, this check runs for a table that came in open as well. It
        // then covers values written by another workstation between the first check and this
        // exclusive open.
        if (!h) {
            const QStringList cut = valuesThatDoNotFit(test, fields);
            if (!cut.isEmpty()) {
                ::d4close(test);
                refuseCut(cut);
                return 0;
            }
        }
        ::d4close(test);
    } else {
        refuseInUse(name, folder);
        return 0;
    }
    // The index files are deleted only now, when the checks that can refuse the repair have
    // passed.
    for (const QString& f : indexFiles)
        if (fileExists(f)) removeFile(f);
    // 3. The new table is made and filled under the temporary name while the old one
    // stays whole under its own: a program killed on the way leaves the old table in
    // place and the unfinished one for the next open to remove.
    for (const QString& f : {bck, bct, tmp, tmpMemo})
        if (fileExists(f)) removeFile(f);
    // A temporary file that is still there could not be deleted and is taken to be held by another
    // program. Going on would fail at the create or mix its contents with the new table.
    if (fileExists(tmp) || fileExists(tmpMemo)) {
        refuseInUse(name, folder);
        return 0;
    }
    // Noted before the exchange, because later the memo's name may already belong to the new file.
    const bool hadMemo = fileExists(memo);
    // The caller may have opened the table in read-only mode; the new one has to be written.
    code4readOnly(eng(), 0);
    auto dropNew = [&]() {
        if (fileExists(tmp)) removeFile(tmp);
        if (fileExists(tmpMemo)) removeFile(tmpMemo);
    };
    // 4. The new table.
    {
        const FieldInfoList info(fields);
        ::code4errorCode(eng(), 0);
        DATA4* made = ::d4create(eng(), posixBytes(tmp).constData(), info.list.data(), nullptr);
        if (!made) {
            const int code = ::code4errorCode(eng(), 0);
            dropNew();
            createFailed(code, QStringLiteral("TMP_REP"), folder);
            return 0;
        }
        ::d4close(made);
    }
    code4accessMode(eng(), 2);
    DATA4* nw = ::d4open(eng(), posixBytes(tmp).constData());
    DATA4* old = ::d4open(eng(), posixBytes(file).constData());
    code4accessMode(eng(), 1);
    // Another program can take the table between the exclusive test and this open. The unfinished
    // files are then dropped, and the old table still stands under its own name.
    if (!nw || !old) {
        if (nw) ::d4close(nw);
        if (old) ::d4close(old);
        ::code4errorCode(eng(), 0);
        dropNew();
        ib7error(engine::e4open,
                 QStringLiteral("Nie mogę otworzyć '") + name
                     + QStringLiteral(".DBF' do naprawy. Baza pozostaje bez zmian."),
                 QStringLiteral("Kontynuuj pracę"));
        return 0;
    }
    // 5.
    ::d4lockAll(nw);
    ::d4lockAll(old);
    const long count = ::d4recCountDo(old);
    // Progress is shown about fifty times: with 1000 records after each 20th. For fewer than 50
    // the quotient is 0, and the minimum of 1 keeps the modulo below from dividing by zero.
    const long step = std::max(1L, count / 50);
    // Fields that exist only in the new structure are not copied and keep the blanks that each new
    // record starts with.
    const int copied = std::min(::d4numFields(old), ::d4numFields(nw));
    bool memos = false;
    for (int i = 1; i <= ::d4numFields(old); ++i)
        memos = memos || ::f4type(::d4fieldJVB(old, i)) == 'M' || ::f4type(::d4fieldJVB(old, i)) == 'G';
    for (int i = 1; i <= ::d4numFields(nw); ++i)
        memos = memos || ::f4type(::d4fieldJVB(nw, i)) == 'M' || ::f4type(::d4fieldJVB(nw, i)) == 'G';
    // 6.
    const QString saved = QStringLiteral("Original database saved as: ") + folder + name + QStringLiteral(".BCK");
    ib7progress(48, QStringLiteral("Repairing ") + name + QStringLiteral(".DBF"),
                QStringLiteral("Please wait.") + saved, 0);
    // 7. Record by record, field by field by position.
    QStringList failed;
    const QString gen = folder + QStringLiteral("tmpGen");
    for (long r = 1; r <= count; ++r) {
        // An unreadable record is noted as a failure and not passed over, so the old table is kept
        // instead of being replaced by a shorter one.
        if (::d4go(old, r) != 0) {
            failed << QStringLiteral("rek. %1: odczyt").arg(r);
            ::code4errorCode(eng(), 0);
            continue;
        }
        const bool deleted = ::d4deleted(old) != 0;
        if (deleted && fl4optNotSet(FL4_KEEPDELETED)) continue;
        bool ok = ::d4appendStartVB(nw, 0) == 0;
        ::d4blank(nw);
        ::d4recall(nw);
        for (int i = 1; ok && i <= copied; ++i) {
            FIELD4* of = ::d4fieldJVB(old, i);
            FIELD4* nf = ::d4fieldJVB(nw, i);
            const dbFieldDef& to = fields[static_cast<std::size_t>(i - 1)];
            const char nt = static_cast<char>(::f4type(nf));
            // Targets of fixed length go through convertValue, also when the old field was a memo,
            // since storedValue reads its text.
            if (!memos || (nt != 'M' && nt != 'G')) {
                const Converted c = convertValue(storedValue(of), QChar(::f4type(of)), to);
                ::f4assignNVB(nf, c.bytes.constData(), static_cast<int>(c.bytes.size()));
            } else if (::f4type(of) == 'G') {
                // An empty memo has nothing to copy; one that cannot be copied is a failure.
                const int written = fl4memoToFile(of, gen);
                // fl4memoToFile answers 5 for an empty memo, and that leaves the new field empty
                // without counting as an error.
                if (written < 0 || (written == 0 && fl4fileToMemo(gen, nf) != 0)) ok = false;
            } else {
                // Blanks around a memo text are dropped, and a memo of nothing but blanks is not
                // stored.
                const QByteArray v = storedValue(of).trimmed();
                if (!v.isEmpty() && ::f4memoAssignN(nf, v.constData(), static_cast<unsigned long>(v.size())) < 0)
                    ok = false;
            }
        }
        // The deletion mark is set only after the fields are filled, just before the record is
        // appended.
        if (ok && deleted) ::d4delete(nw);
        if (!ok || ::d4append(nw) < 0) {
            failed << QStringLiteral("rek. %1").arg(r);
            ::code4errorCode(eng(), 0);
        }
        killpoint::reached("repair-record", static_cast<int>(r));
        if (r % step == 0)
            ib7progress(48, QString(), QString(), static_cast<int>(std::lround(double(r) / double(count) * 100.0)));
    }
    if (fileExists(gen)) removeFile(gen);
    // 8. The new table reaches the disk before it takes the old one's place.
    const int oldFlush = ::code4fileFlush(eng(), 1);
    // A failed write to disk counts like a failed record, so the old table is not replaced by one
    // that may be incomplete on disk.
    if (::d4flush(nw) < 0) {
        failed << QStringLiteral("zapis na dysk");
        ::code4errorCode(eng(), 0);
    }
    ::code4fileFlush(eng(), oldFlush);
    // From here to the new table in its place the exchange's byte is held: another
    // workstation that finds the table missing beside its backup meanwhile waits for the
    // exchange instead of putting the backup back under the files being moved.
    repairfiles::ExchangeHold exchange(posix(tmp));
    ::d4close(nw);
    ::d4close(old);
    const bool newMemo = fileExists(tmpMemo);
    if (!failed.isEmpty()) {
        // The hold is given back before the box appears; otherwise other workstations would wait
        // until somebody answers it.
        exchange.release();
        ib7close();
        // Nothing has been renamed yet, so deleting the temporary files is enough to leave the old
        // table as it was.
        dropNew();
        const QStringList shown = failed.mid(0, 30);
        ib7error(1,
                 QStringLiteral("Naprawa '") + name
                     + QStringLiteral(".DBF' nie powiodła się: nie udało się przepisać rekordów:") + LB + shown.join(LB)
                     + (failed.size() > shown.size() ? LB + QStringLiteral("...") : QString()) + LB + LB
                     + QStringLiteral("Przywróciłem pierwotną bazę. Należy odtworzyć dane z kopii zapasowej."),
                 QStringLiteral("Koniec działania ") + programFileName());
        endProgram();
        return 0;
    }
    // The exchange: the old table becomes the backup, then the new memo and table take
    // the real names, the table last. A start that finds the table missing beside its
    // backup puts the backup back (fl4openTable); one that finds it is past the exchange.
    if (renameFile(file, bck) < 0) {
        exchange.release();
        dropNew();
        refuseInUse(name, folder);
        return 0;
    }
    killpoint::reached("repair-exchange", 1);
    // The old memo moves to .BCT, so that the backup table keeps the memo file that belongs to it.
    if (hadMemo) renameFile(memo, bct);
    killpoint::reached("repair-exchange", 2);
    if (newMemo) renameFile(tmpMemo, memo);
    killpoint::reached("repair-exchange", 3);
    const bool placed = placeNew(tmp, file);
    exchange.release();
    if (!placed) {
        // At this point the old table exists only as its backup. The same routine that mends a
        // stopped repair puts it back before the unfinished files are dropped.
        fl4restoreInterruptedRepair(folder, name);
        dropNew();
        refuseInUse(name, folder);
        return 0;
    }
    // 9.
    ib7progress(48, name + QStringLiteral(" has been repaired."),
                QStringLiteral("Note!") + LB
                    + QStringLiteral("This is not 100% sure that all data were converted corectly") + LB
                    + QStringLiteral(" Copy ") + folder + name + QStringLiteral(".BCK file to floppy disk."),
                100);
    // Leaves the closing text on the screen for a moment, since ib7close would remove it at once.
    ut7wait(1000);
    ib7close();
    // A value above 0 makes fl4openTable close everything and have the tables opened again.
    return 100;
}

// --- Header fix ------------------------------------------------------------------------------
int fl4fixHeader(const QString& path, bool repair)
{
    namespace dbf = engine::fmt::dbf;
    constexpr int kHead = dbf::kRecordLen + 2; // version to record length
    // The answers: 0 when the header and the file size agree, 1 when they differ or, with repair,
    // when that was corrected. -1 means that the file could not be read or written, -2 that it has
    // no valid table header, and -3 that the append lock was not obtained.
    QFile f(posix(path));
    if (!f.exists() || f.size() < kHead - 2) return -1;
    if (!f.open(repair ? QIODevice::ReadWrite : QIODevice::ReadOnly)) return -1;
    QByteArray head = f.read(kHead);
    if (head.size() < kHead) return -1;
    // A correction is made under the table's append lock: another workstation appending
    // writes its record before the count, so a count read without the lock may fall
    // short of a record that is just being written, which the correction would cut.
    if (repair) {
        char flags = 0;
        if (f.size() > dbf::kFlags && (!f.seek(dbf::kFlags) || !f.getChar(&flags))) return -1;
        const bool cdx = (static_cast<unsigned char>(flags) & dbf::kFlagCdx) != 0;
        // The byte to lock depends on the kind of table, because the lock works only if it is the
        // same one that appending programs take.
        const std::int64_t at = cdx ? engine::kLockCdxAppend : engine::kLockFileStart;
        if (engine::waitLock(f.handle(), at, 1, true, 100, 5) != 0) return -3;
        if (!f.seek(0)) return -1;
        head = f.read(kHead); // what the last append left, now that none is under way
        if (head.size() < kHead) return -1;
    }
    const auto u8 = [&](int i) { return static_cast<unsigned char>(head[i]); };
    // Reads n bytes with the lowest first: the bytes 21 01 (hex) give 1, then 1 * 256 + 33 = 289.
    const auto le = [&](int at, int n) {
        qint64 v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | u8(at + i);
        return v;
    };
    const std::uint8_t version = u8(dbf::kVersion);
    // The count is held in 64 bits, so multiplying it by the record length below cannot overflow.
    const qint64 count = le(dbf::kCount, 4);
    const qint64 headerLen = le(dbf::kHeaderLen, 2);
    const qint64 recLen = le(dbf::kRecordLen, 2);
    const qint64 size = f.size();
    // A header shorter than one field descriptor and its terminator is no table header
    // (a count written into it would land on the terminator).
    if ((version != dbf::kVersionPlain && version != dbf::kVersionMemo) || headerLen < dbf::kMinHeaderLen || recLen <= 0
        || headerLen > size)
        return -2;
    // The field descriptors end with their terminator before the header length; padding
    // may stand between the two (a 0x00 from Clipper-family engines, or more).
    if (!f.seek(0)) return -1;
    const QByteArray described = f.read(std::min<qint64>(headerLen, dbf::kMaxDescribed));
    if (described.size() < std::min<qint64>(headerLen, dbf::kMaxDescribed)) return -1;
    bool ended = false;
    // The search begins after the first descriptor and moves on by whole descriptors, so the
    // terminator is looked for only where a descriptor could start and a table without fields is
    // refused.
    for (qint64 at = dbf::kFieldsAt + dbf::kFieldSize; at < described.size() && !ended; at += dbf::kFieldSize)
        ended = static_cast<unsigned char>(described[at]) == dbf::kTerminator;
    if (!ended) return -2;
    // A sound file is header, records and one end mark. With a header of 129 bytes and 10 records
    // of 50, that is 129 + 500 + 1 = 630 bytes.
    if (headerLen + count * recLen + 1 == size) return 0;
    if (!repair) return 1;
    // The records are the whole ones the file holds, counted or not (records appended
    // before a crash that did not reach the header are kept); only a trailing partial
    // record is dropped, and the end mark comes back.
    char last = 0;
    if (!f.seek(size - 1) || !f.getChar(&last)) return -1;
    // The end mark is not part of the data. With a header of 129, records of 50 and a size of 650
    // without an end mark, 521 bytes of data hold 10 whole records; the file is cut at 629, and
    // the end mark makes it 630.
    qint64 data = size - headerLen - (static_cast<unsigned char>(last) == dbf::kEndMark ? 1 : 0);
    const qint64 whole = data / recLen;
    const qint64 end = headerLen + whole * recLen;
    const char endMark = static_cast<char>(dbf::kEndMark);
    // The file is brought to its new length first and the count is written after that, so the
    // header does not announce records before the file has its final size.
    if (!f.resize(end) || !f.seek(end) || f.write(&endMark, 1) != 1) return -1;
    // The count goes back as four bytes with the lowest first, the order in which le reads them.
    const unsigned char c[4] = {static_cast<unsigned char>(whole), static_cast<unsigned char>(whole >> 8),
                                static_cast<unsigned char>(whole >> 16), static_cast<unsigned char>(whole >> 24)};
    if (!f.seek(dbf::kCount) || f.write(reinterpret_cast<const char*>(c), 4) != 4) return -1;
    if (!f.flush()) return -1;
    return 1;
}

// --- Memo and file ----------------------------------------------------------------------------
int fl4memoToFile(FIELD4* field, const QString& path)
{
    const QString p = posix(path);
    // The old file goes first, before the field is even looked at, so after a failure or an empty
    // memo no earlier contents can be taken for this memo.
    if (QFileInfo::exists(p) && !QFile::remove(p)) return -1;
    if (!field) return -1;
    const unsigned long n = ::f4memoLenVB(field);
    // 5 stands for an empty memo, for which no file is made; 0 means written and -1 failed.
    if (n == 0) return 5;
    const char* data = ::f4memoPtr(field);
    if (!data) return -1;
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    // Written in pieces of at most 32000 bytes: a memo of 70000 goes out as 32000, 32000 and 6000.
    for (unsigned long at = 0; at < n; at += 32000) {
        const qint64 piece = static_cast<qint64>(std::min<unsigned long>(32000, n - at));
        if (f.write(data + at, piece) != piece) return -1;
    }
    return f.flush() ? 0 : -1;
}

int fl4fileToMemo(const QString& path, FIELD4* field)
{
    if (!field) return -1;
    QByteArray contents;
    // An empty path is a way to clear the memo, because the contents then stay empty and are
    // stored as such.
    if (!path.isEmpty()) {
        QFile f(posix(path));
        if (f.open(QIODevice::ReadOnly)) contents = f.readAll();
    }
    return ::f4memoAssignN(field, contents.constData(), static_cast<unsigned long>(contents.size())) < 0 ? -1 : 0;
}

// --- Index rebuild ------------------------------------------------------------------------------
namespace {

const QString kIndexDetail = QStringLiteral(
    "Problem może być spowodowany np. brakiem miejsca na dysku lub używaniem indeksu przez innego użytkownika. Jeżeli "
    "zachodzą inne, nierozpoznane sytuacje proszę opuścić WINDOWS, wyłączyć komputer, włączyć komputer i uruchomić "
    "indeksację jeszcze raz. Może uda się za następnym razem. Jeżeli nie, proszę odtworzyć dane z kopii zapasowej.");

// Tables are made under a lock of the data folder (a file of its own there, held with
// flock): two workstations starting at once on an empty folder make each table once,
// the one that waited finds it made. The lock goes with the process.
class CreateLock {
public:
    explicit CreateLock(const QString& dataFolder)
    {
        const QByteArray path = posixBytes(dataFolder + QStringLiteral("TWORZENIE.LCK"));
        // The file is created when missing and stays afterwards; only the lock on it matters.
        // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it
        // the lock.
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~CreateLock()
    {
        if (fd_ >= 0) ::close(fd_); // the lock goes with the descriptor
    }
    // A copy would close the same descriptor twice and give the lock back too early.
    CreateLock(const CreateLock&) = delete;
    CreateLock& operator=(const CreateLock&) = delete;

private:
    int fd_ = -1;
};

// Puts a finished file in its place; a file standing there already stays, and false
// comes back.
bool placeNew(const QString& from, const QString& to) { return repairfiles::placeNew(posix(from), posix(to)); }

// The files of a table made under the name `temp` and not put in place (a make that
// failed, or the work of a workstation that died making it): deleted.
void removeUnfinished(const QString& dataFolder, const QString& indexFolder, const QString& pattern)
{
    // When data and index folder are the same, the second round simply finds nothing left.
    for (const QString& folder : {dataFolder, indexFolder}) {
        const QDir dir(posix(ut7cutSlash(folder)));
        for (const QString& f : dir.entryList({pattern}, QDir::Files))
            engine::removeFile(QFile::encodeName(dir.filePath(f)).toStdString());
    }
}

// Makes a missing table whole (its table, memo and index files) under names of this
// process, then puts the index and memo files in place and the table file last: a
// workstation that finds the table file finds all of it. 0 made or found made by
// another workstation, -1 failed (with its box).
int createShared(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbFieldList& fields,
                 const dbTagList& tags, const dbIndexList& indexes)
{
    makeFolder(fl4.mainFolder);
    makeFolder(dataFolder);
    makeFolder(indexFolder);
    const QString file = tableFile(dataFolder, name);
    // The temporary names carry a mark and the process number: for table KLIENT and process 4711
    // the table is made as ~KLIENT-4711.DBF, and its index file as ~KLIENT-4711- followed by the
    // index name.
    const QString mark = QStringLiteral("~") + name.toUpper() + QLatin1Char('-');
    const QString own = QString::number(::getpid());
    // Without tags, or with FL4_NOINDEX, only the table and its memo file are made.
    const bool buildIndexes = !tags.empty() && fl4optNotSet(FL4_NOINDEX);
    int failed = 0; // the engine's code of a failure
    bool indexFailed = false;
    {
        CreateLock lock(dataFolder);
        // Looked up once more under the lock: the workstation that held it before may have made
        // this very table.
        if (fileExists(file)) return 0;
        // The pattern covers the leftovers of any process. That is possible because the lock is
        // held: nobody else who uses it can be making this table now.
        removeUnfinished(dataFolder, indexFolder, mark + QLatin1Char('*'));
        const QString tempFile = tableFile(dataFolder, mark + own);
        const FieldInfoList info(fields);
        ::code4errorCode(eng(), 0);
        DATA4* d = ::d4create(eng(), posixBytes(tempFile).constData(), info.list.data(), nullptr);
        if (!d) failed = ::code4errorCode(eng(), 0);
        std::vector<QString> names; // the index files made, in the order of the list
        for (const dbIndexDef& x : indexes) {
            if (!d || x.fileName.isEmpty() || !buildIndexes) continue;
            int first = x.firstTag, last = x.lastTag;
            // The index record may name no range, which then means all tags.
            normaliseRange(tags, first, last);
            const TagInfoList tagInfo(tags, first, last);
            const QString temp = indexFile(indexFolder, mark + own + QLatin1Char('-') + x.fileName.toUpper());
            INDEX4* index = ::i4create(d, posixBytes(temp).constData(), tagInfo.list.data());
            if (!index) {
                failed = ::code4errorCode(eng(), 0);
                indexFailed = true;
                // The first index that cannot be built stops the work, since the table is put in
                // place only together with its indexes.
                break;
            }
            names.push_back(x.fileName.toUpper());
        }
        // The table is flushed and closed before its files are renamed, so what gets the real
        // names is complete.
        if (d) {
            ::d4flush(d);
            ::d4close(d);
        }
        if (failed == 0) {
            // Index and memo files of no table (left by a table file deleted by hand)
            // give way to the new ones.
            for (const QString& x : names) {
                const QString target = indexFile(indexFolder, x);
                // placeNew does not replace an existing file, so an old index of that name has to
                // be deleted first.
                if (fileExists(target)) removeFile(target);
                if (!placeNew(indexFile(indexFolder, mark + own + QLatin1Char('-') + x), target))
                    failed = engine::e4create;
            }
            // When no indexes are built, old index files under these names are deleted too: they
            // describe an earlier table and would not match the new, empty one.
            for (const dbIndexDef& x : indexes)
                if (!buildIndexes && !x.fileName.isEmpty() && fileExists(indexFile(indexFolder, x.fileName)))
                    removeFile(indexFile(indexFolder, x.fileName));
            const QString tempMemo = memoFile(dataFolder, mark + own);
            if (failed == 0 && fileExists(tempMemo)) {
                const QString memo = memoFile(dataFolder, name);
                if (fileExists(memo)) removeFile(memo);
                if (!placeNew(tempMemo, memo)) failed = engine::e4create;
            }
            // The table file comes last, since others take its presence as the sign that
            // everything is ready. If one already stands there, the table counts as made and this
            // is no failure.
            if (failed == 0 && !placeNew(tempFile, file) && !fileExists(file)) failed = engine::e4create;
        }
        // After a success there is nothing left under these names; after a failure this removes
        // the pieces.
        removeUnfinished(dataFolder, indexFolder, mark + own + QLatin1Char('*'));
        if (failed == 0) ::code4errorCode(eng(), 0);
    }
    // The boxes come once the lock is given back.
    if (failed == 0) {
        if (fl4optNotSet(FL4_NOBOX | FL4_QUIET)) {
            ib7showWait(QStringLiteral("'") + name + QStringLiteral(".DBF' utworzony!"), kCreatedDetail);
            ib7close();
        }
        return 0;
    }
    // A missing index ends the program, while a table that could not be made is only reported.
    if (indexFailed) {
        fl4errMessage = QStringLiteral("Nie mogę utworzyć indeksu '") + indexFolder + name + QLatin1Char('.')
            + indexExtension + QStringLiteral("'.");
        fl4errDetail = kIndexDetail;
        fl4errCaption = QStringLiteral("Koniec działania ") + programFileName();
        ib7error(static_cast<std::int16_t>(failed), fl4errMessage + LB + fl4errDetail, fl4errCaption);
        ib7close();
        endProgram();
        return -1;
    }
    createFailed(failed, name, dataFolder);
    return -1;
}

} // namespace

// Builds one index file of a closed table anew from the tags firstTag to lastTag. It returns 0 or
// an error code. Without FL4_SOFTFAIL a failure also shows its box and ends the program; with it
// only the fl4err texts and the code are left for the caller.
int fl4rebuildIndex(const QString& name, const QString& dataFolder, const QString& indexName,
                    const QString& indexFolder, const dbTagList& tags, int firstTag, int lastTag)
{
    if (!eng()) return -1;
    // 1.
    makeFolder(indexFolder);
    normaliseRange(tags, firstTag, lastTag);
    const QString target = indexFile(indexFolder, indexName);
    const QString file = tableFile(dataFolder, name);
    const QString caption = QStringLiteral("Koniec działania ") + programFileName();
    // 2.-3. The rebuild opens the table for itself alone: another program that has it
    // open keeps the rebuild out.
    ModeGuard modes;
    modes.set(2);
    // A table between the steps of a repair that was stopped gets its old file back first.
    if (!fileExists(file)) fl4restoreInterruptedRepair(dataFolder, name);
    ::code4errorCode(eng(), 0);
    DATA4* d = ::d4open(eng(), posixBytes(file).constData());
    if (!d) {
        const int code = ::code4errorCode(eng(), 0);
        // If the file exists, it is taken to be in use or unreadable and the message speaks of the
        // index; if it is missing, the message speaks of the table and the backup.
        if (fileExists(file)) {
            fl4errMessage = QStringLiteral("Nie mogę utworzyć indeksu '") + target + QStringLiteral("'.");
            fl4errDetail = kIndexDetail;
        } else {
            // 8.
            fl4errMessage = QStringLiteral("Nie mogę otworzyć '") + name + QStringLiteral(".DBF' z katalogu '")
                + dataFolder + QStringLiteral("' do reindeksacji !");
            fl4errDetail
                = QStringLiteral("Najprawdopodobniej został skasowany lub fizycznie uszkodzony plik w katalogu '")
                + dataFolder
                + QStringLiteral("'. Należy odtworzyć cały katalog z kopii zapasowej i uruchomić system ponownie.");
        }
        fl4errCaption = caption;
        if (fl4optNotSet(FL4_SOFTFAIL)) {
            ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + LB + LB + fl4errDetail, fl4errCaption);
            endProgram();
        }
        // The engine's code may be 0 or positive even though the open failed, so e4open stands in
        // for it and the caller does not take the failure for a success.
        return code < 0 ? code : engine::e4open;
    }
    // 4.
    const bool notices = fl4optNotSet(FL4_NOBOX | FL4_QUIET);
    if (notices) {
        // Closes a box that an earlier step may have left open before the new one appears.
        ib7close();
        ib7showWait(
            QStringLiteral("Trwa budowa indeksu ") + indexName + QStringLiteral(" dla bazy danych ") + name
                + QStringLiteral(".DBF."),
            QStringLiteral("Proszę cierpliwie czekać na zakończenie.") + LB
                + QStringLiteral("Reindeksacja jest włączana automatycznie w przypadku kłopotów z otwarciem indeksu. "
                                 "Można ją włączyć 'ręcznie' poprzez opcję z menu 'Specjalne' w oknie Zarządcy."));
    }
    // 5.
    if (fileExists(target)) removeFile(target);
    INDEX4* index = nullptr;
    // If the old file could not be deleted, no build is tried; index stays null and the failure
    // branch below reports it.
    if (!fileExists(target) && !tags.empty()) {
        const TagInfoList info(tags, firstTag, lastTag);
        index = ::i4create(d, posixBytes(target).constData(), info.list.data());
    }
    if (index) {
        // 6.
        if (notices)
            ib7showWait(QStringLiteral("Budowa indeksu ") + indexName + QStringLiteral(" dla bazy danych ") + name
                            + QStringLiteral(" zakończyła się sukcesem. "),
                        QStringLiteral("Proszę ją uruchamiać zawsze przy kłopotach z porządkowaniem i szukaniem oraz "
                                       "po odtwarzaniu danych z kopii zapasowej."));
        ::d4flush(d);
        ::d4close(d);
        if (notices) ib7close();
        ::code4errorCode(eng(), 0);
        return 0;
    }
    // 7.
    const int code = ::code4errorCode(eng(), 0);
    ::d4close(d);
    fl4errMessage = QStringLiteral("Nie mogę utworzyć indeksu '") + target + QStringLiteral("'.");
    fl4errDetail = kIndexDetail;
    fl4errCaption = caption;
    if (notices) ib7close();
    if (fl4optNotSet(FL4_SOFTFAIL)) {
        ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + fl4errDetail, fl4errCaption);
        ib7close();
        endProgram();
    }
    return code < 0 ? code : engine::e4create;
}

int fl4reindex(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbTagList& tags)
{
    // The index bears the table's name in upper case, the same default that fl4openTable uses, and
    // takes in all tags.
    return fl4rebuildIndex(name, dataFolder, name.toUpper(), indexFolder, tags, 1, static_cast<int>(tags.size()));
}

int fl4reindexAll(const QString& name, const QString& dataFolder, const QString& indexFolder, const dbTagList& tags,
                  const dbIndexList& indexes)
{
    int result = 0;
    // Each file is tried even after one has failed. The codes are merged by OR, so only 0 has a
    // clear meaning; another value just says that at least one rebuild failed.
    for (const dbIndexDef& x : indexes)
        if (!x.fileName.isEmpty())
            result |= fl4rebuildIndex(name, dataFolder, x.fileName, indexFolder, tags, x.firstTag, x.lastTag);
    return result;
}

// Builds an index for a table that is already open and leaves it open with it. The table needs no
// handle; if it has one, the index is entered in its slot as well.
INDEX4* fl4createIndex(DATA4* table, const QString& indexName, const QString& indexFolder, const dbTagList& tags)
{
    if (!table) return nullptr;
    makeFolder(indexFolder);
    const QString target = indexFile(indexFolder, indexName);
    if (fileExists(target)) removeFile(target);
    // A file that cannot be deleted gives null without a box, and fl4rebuildOpenIndex reports that
    // case itself.
    if (fileExists(target)) return nullptr;
    const TagInfoList info(tags, 1, static_cast<int>(tags.size()));
    INDEX4* index = tags.empty() ? nullptr : ::i4create(table, posixBytes(target).constData(), info.list.data());
    if (!index) {
        const int code = ::code4errorCode(eng(), 0);
        fl4errMessage = QStringLiteral("Nie mogę utworzyć indeksu '") + target + QStringLiteral(".");
        fl4errDetail = kIndexDetail;
        fl4errCaption = QStringLiteral("Koniec działania ") + programFileName();
        ib7error(static_cast<std::int16_t>(code), fl4errMessage + LB + fl4errDetail, fl4errCaption);
        ib7close();
        return nullptr;
    }
    ::d4flush(table);
    ::i4close(index);
    ::code4errorCode(eng(), 0);
    // The fresh index is flushed, closed and opened again, so the table works with it in the same
    // way as with one found on disk.
    index = ::i4open(table, posixBytes(target).constData());
    if (!index) return nullptr;
    for (dbHndl h = 1; h <= maxDatabases; ++h) {
        if (dbTables[h].data != table) continue;
        for (dbIndexDef& x : dbTables[h].indexes) {
            // The first entry without an open index takes the new one and its name. An index that
            // is being replaced therefore has to be closed before, as fl4closeIndexes does, or the
            // new one lands in another entry.
            if (x.index) continue;
            x.index = index;
            x.fileName = indexName.toUpper();
            break;
        }
        break;
    }
    return index;
}

// Rebuilds an index while the table stays open, under a lock of the whole table instead of an
// exclusive open. It returns 0, e4parm for a handle without a table, the result of the locking, or
// e4remove or e4create after a failure that ends the program.
int fl4rebuildOpenIndex(dbHndl h, const QString& indexName, const QString& indexFolder, const dbTagList& tags,
                        int firstTag, int lastTag)
{
    if (!eng() || h < 1 || h > maxDatabases || !dbTables[h].data) return engine::e4parm;
    normaliseRange(tags, firstTag, lastTag);
    // fl4createIndex takes a whole list, so the range is copied out first: tags 2 to 3 are the
    // entries [1] and [2].
    const dbTagList range(tags.begin() + (firstTag - 1), tags.begin() + lastTag);
    const std::int16_t locked
        = c4lockRetry(h, QStringLiteral("Reindeksacja"), [h]() { return n4lockAll(dbTables[h]); });
    // Without the lock nothing has been changed yet, so the result goes back to the caller and the
    // program is not ended.
    if (locked != 0) return locked;
    const QString name = dbTables[h].name;
    const bool notices = fl4optNotSet(FL4_NOBOX | FL4_QUIET);
    if (notices) {
        ib7close();
        ib7showWait(QStringLiteral("Trwa budowa indeksu ") + indexName + QStringLiteral(" dla bazy danych ") + name
                        + QStringLiteral(".DBF."),
                    QStringLiteral("Proszę cierpliwie czekać na zakończenie."));
    }
    // fl4createIndex reports a failed build itself; a file it could not delete first
    // (another workstation has it open) is reported here.
    const QString target = indexFile(indexFolder, indexName);
    // The file is deleted here first, because a null from fl4createIndex would not tell a blocked
    // file from a failed build.
    const bool blocked = fileExists(target) && removeFile(target) < 0;
    INDEX4* index
        = blocked || range.empty() ? nullptr : fl4createIndex(dbTables[h].data, indexName, indexFolder, range);
    ::d4unlock(dbTables[h].data);
    // The lock was given back on the line above for success and failure alike, before a box can
    // keep the user waiting.
    if (notices) ib7close();
    if (index) return 0;
    if (blocked) {
        fl4errMessage = QStringLiteral("Nie mogę utworzyć indeksu '") + target + QStringLiteral("'.");
        fl4errDetail = kIndexDetail;
        fl4errCaption = QStringLiteral("Koniec działania ") + programFileName();
        ib7error(engine::e4remove, fl4errMessage + LB + fl4errDetail, fl4errCaption);
    }
    endProgram();
    return blocked ? engine::e4remove : engine::e4create;
}

// --- Optional goods fields --------------------------------------------------------------
namespace {

// Entries are filled from 1 upward without gaps, and an empty caption marks the first free one.
std::array<dbExtraField, fl4extraMax + 1> g_extra; // 1-based

bool extraInList(int n) { return n >= 1 && n <= fl4extraMax; }

} // namespace

void fl4extraClear()
{
    // Emptying the captions is enough to free the entries, because fl4extraCount and fl4extraFind
    // go by them.
    for (dbExtraField& e : g_extra) e.caption.clear();
}

int fl4extraCount()
{
    int n = 0;
    while (n < fl4extraMax && !g_extra[static_cast<std::size_t>(n + 1)].caption.isEmpty()) ++n;
    return n;
}

// Reads one section as the next optional field. A section without a "Nazwa" is skipped, and so is
// one that comes when the list is full. A key that is missing leaves the entry's value as it
// stands.
void fl4readExtraDef(const QString& fileName, const QString& section)
{
    const QString file = posix(fl4.dataFolder + fileName);
    auto value = [&](const QString& key, bool* present) {
        const QString v = ini::readString(file, section, key).trimmed();
        *present = !v.isEmpty();
        return v;
    };
    bool present = false;
    const QString caption = value(QStringLiteral("Nazwa"), &present);
    if (!present) return;
    const int n = fl4extraCount() + 1;
    if (!extraInList(n)) return;
    dbExtraField& e = g_extra[static_cast<std::size_t>(n)];
    e.name = section.toUpper();
    e.caption = caption;
    const QString len = value(QStringLiteral("Długość"), &present);
    if (present) {
        const int v = leadingInt(len);
        // A length outside 1 to fl4fieldMaxLen is not brought to the nearest limit but becomes 1,
        // and so does a text that is not a number.
        e.len = static_cast<std::int16_t>(v >= 1 && v <= fl4fieldMaxLen ? v : 1);
    }
    const QString index = value(QStringLiteral("Indeks"), &present);
    // Here the value is brought to the nearest limit: -7 becomes -1, and a text that is not a
    // number gives 0.
    if (present) e.indexLen = static_cast<std::int16_t>(std::clamp(leadingInt(index), -1, fl4keyMaxLen));
    const QString range = value(QStringLiteral("Zakres"), &present);
    if (present) e.range = range;
    const QString search = value(QStringLiteral("Szukanie"), &present);
    if (present) e.search = search;
}

int fl4extraFind(const QString& name)
{
    // Names are stored in upper case, so the search does not depend on the case of the text asked
    // for. The answer 0 stands for no such field, as entries count from 1.
    const QString wanted = name.toUpper();
    const int count = fl4extraCount();
    for (int n = 1; n <= count; ++n)
        if (g_extra[static_cast<std::size_t>(n)].name == wanted) return n;
    return 0;
}

int fl4extraField(int n, QString& caption, std::int16_t& len, std::int16_t& indexLen)
{
    // For a number outside the list, the three outputs keep what the caller put into them.
    if (!extraInList(n)) return 0;
    const dbExtraField& e = g_extra[static_cast<std::size_t>(n)];
    caption = e.caption;
    len = e.len;
    indexLen = e.indexLen;
    return 0;
}

QString fl4extraName(int n) { return extraInList(n) ? g_extra[static_cast<std::size_t>(n)].name : QString(); }
QString fl4extraRange(int n) { return extraInList(n) ? g_extra[static_cast<std::size_t>(n)].range : QString(); }
QString fl4extraSearch(int n) { return extraInList(n) ? g_extra[static_cast<std::size_t>(n)].search : QString(); }
