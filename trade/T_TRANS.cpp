#include "trade/T_TRANS.h"

#include "trade/T3_HIST.h"
#include "trade/killpoint.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "platform/engine/engine.h"
#include "platform/system/sysclock.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <QFileInfo>

#include <set>
#include <utility>

namespace {

// Fields of SYSLOG.
enum : int { F_ST = 1, F_CODE = 2, F_DB = 3, F_REC = 4, F_BUF = 5 };

const QString kLogName = QStringLiteral("SYSLOG");
const QString kBegin = QStringLiteral("BEGIN");
const QString kNew = QStringLiteral("NEW");
const QString kRec = QStringLiteral("REC");
const QString kB4 = QStringLiteral("B4");
const QString kCont = QStringLiteral("CONT");
const QString kSep = QStringLiteral(", ");
const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kDbWidth = 8;
// Widths beyond any table's record are taken for damage.
constexpr int kMaxImage = 65500;

dbHndl g_handle = 0;
bool g_inJournal = false;
// The records this journal appended (table name, record): their roll-back removes them,
// so an image of theirs before a later change is not needed.
std::set<std::pair<QString, std::int32_t>> g_appended;
std::int16_t g_off = 0;
QString g_waitText; // the roll-back's wait box

const dbFieldList& logFields()
{
    static const dbFieldList fields = [] {
        dbFieldList f(5);
        fl4defField(f[0], QStringLiteral("ST"), QStringLiteral("C"), 1, 0);
        fl4defField(f[1], QStringLiteral("CODE"), QStringLiteral("C"), 10, 0);
        fl4defField(f[2], QStringLiteral("DB"), QStringLiteral("C"), kDbWidth, 0);
        fl4defField(f[3], QStringLiteral("REC"), QStringLiteral("N"), 9, 0);
        fl4defField(f[4], QStringLiteral("BUF"), QStringLiteral("C"), tr4BufWidth, 0);
        return f;
    }();
    return fields;
}

QString posixPath(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }
bool logExists() { return QFileInfo(posixPath(tr4LogPath())).isFile(); }

QString trimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

// Opens the existing journal: no failure box, no confirmation, no structure check, no
// index, never created; the engine's buffering off for the open.
dbHndl openLog()
{
    const std::int32_t options = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOCHECK | FL4_NOINDEX | FL4_NOCREATE);
    const int optimise = dbEngine ? cb::code4optimize(dbEngine, 0) : 0;
    const int optimiseWrite = dbEngine ? cb::code4optimizeWrite(dbEngine, 0) : 0;
    const dbHndl h = fl4open(kLogName, fl4.localFolder, fl4.localFolder, logFields(), dbTagList{}, 0);
    if (dbEngine) {
        cb::code4optimize(dbEngine, optimise);
        cb::code4optimizeWrite(dbEngine, optimiseWrite);
    }
    fl4optPut(options);
    return h;
}

void closeLog()
{
    if (g_handle != 0) fl4close(g_handle);
    g_handle = 0;
    g_appended.clear();
}

// The fields of an opened file are the journal's.
bool isJournal(dbHndl h)
{
    const dbFieldList& want = logFields();
    if (z4numFields(h) != static_cast<std::int16_t>(want.size())) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (dbFldName(h, n).compare(want[i].name, Qt::CaseInsensitive) != 0) return false;
        if (dbFldKind(h, n).left(1) != QString(want[i].type)) return false;
        if (dbFldLen(h, n) != want[i].len) return false;
    }
    return true;
}

std::vector<tr4Entry> readEntries(dbHndl h)
{
    std::vector<tr4Entry> list;
    const std::int32_t count = z4recCount(h);
    list.reserve(static_cast<std::size_t>(std::max<std::int32_t>(0, count)));
    for (std::int32_t r = 1; r <= count; ++r) {
        if (z4go(h, r) != 0) break;
        tr4Entry e;
        e.no = r;
        e.code = z4readStr(h, F_CODE);
        e.db = z4readStr(h, F_DB);
        e.rec = z4readLong(h, F_REC);
        e.buf = z4readChars(h, F_BUF);
        list.push_back(std::move(e));
    }
    return list;
}

// Entries written to the journal's file but not yet brought to the device.
bool g_pending = false;
int g_batch = 0; // tr4BatchBegin depth

std::int16_t writeDurably(dbHndl h);

// Brings the journal to the device (its append bytes stay held).
std::int16_t flushLog()
{
    if (g_handle == 0 || writeDurably(g_handle) != 0) return -1;
    g_pending = false;
    return 0;
}
// An entry that guards no write of its own (BEGIN, B4) goes to the device with the next
// entry that does, or with the commit; so does every entry of a batch.
std::int16_t flushLater()
{
    if (g_handle == 0) return -1;
    g_pending = true;
    return 0;
}

// Appends one entry (not flushed): its record number, 0 or less on failure.
std::int32_t appendEntry(const QString& code, const QString& db, std::int32_t rec, const QString& buf)
{
    if (g_handle == 0 || z4appendStart(g_handle, 0) != 0) return 0;
    z4blank(g_handle);
    z4writeStr(code, g_handle, F_CODE);
    z4writeStr(db, g_handle, F_DB);
    z4writeLong(rec, g_handle, F_REC);
    z4writeChars(buf.left(tr4BufWidth), g_handle, F_BUF);
    return z4append(g_handle);
}

// Empties an entry's code and flushes the journal.
std::int16_t clearCode(std::int32_t no)
{
    if (g_handle == 0 || z4go(g_handle, no) != 0) return -1;
    z4writeStr(QString(), g_handle, F_CODE);
    if (z4flushRec(g_handle) != 0) return -1;
    return flushLog();
}

// Writes the table's current record and brings the table's files to the device, keeping
// the locks.
std::int16_t writeDurably(dbHndl h)
{
    if (z4flushRec(h) != 0) return -1;
    DATA4* d = dbData(h);
    if (!d || !dbEngine) return -1;
    const int old = cb::code4fileFlush(dbEngine, 1);
    const int rc = cb::d4flush(d);
    cb::code4fileFlush(dbEngine, old);
    return rc == 0 ? 0 : -1;
}

std::int32_t recordWidth(dbHndl h)
{
    DATA4* d = dbData(h);
    return d ? static_cast<std::int32_t>(cb::d4recWidth_v(d)) : 0;
}

bool tableNameFits(const QString& name) { return !name.isEmpty() && name.size() <= kDbWidth; }

const QString& stopText(std::int32_t journalMask)
{
    return (journalMask & 2) != 0 ? trtext::journalStopLedger : trtext::journalStopDocuments;
}

QString rollbackText(const tr4Journal& j)
{
    return trtext::rollbackDescription + kLineBreak + fm4dateText(j.date) + QStringLiteral("  (") + j.time
        + QStringLiteral(")  ") + j.description;
}

// Ends everything the roll-back holds and the program, with the failure text.
std::int16_t failRollBack()
{
    b4_EndSet(-1);
    z4unlockAll();
    ib7close();
    suiteBeep();
    ib7msg(trtext::rollbackFailed, 128);
    closeLog();
    appEnd();
    return 0;
}

std::int16_t undoEntry(const std::vector<tr4Entry>& entries, std::size_t i)
{
    const tr4Entry& e = entries[i];
    const bool removal = e.code == kNew;
    const dbHndl h = z4findTable(e.db);
    if (h == 0 || e.rec <= 0) return -1;
    if (e.rec > z4recCount(h)) return clearCode(e.no);
    QString image;
    if (!removal) {
        bool whole = false;
        image = tr4EntryImage(entries, i, recordWidth(h), whole);
        // Its parts were not all written: the write it guards never came.
        if (!whole) return clearCode(e.no);
    }
    if (z4go(h, e.rec) != 0) return -1;
    his4NoteUndone(h);
    evntL[0] = e.rec;
    evntI[0] = removal ? 1 : 0;
    raiseEvent(EVNT_JOURNAL_UNDO, EVSRC_GENERAL, h);
    if (removal) {
        z4blank(h);
        z4delete(h);
    } else {
        z4writeRecord(image, h);
    }
    // The record is back on disk before its entry says so: a roll-back stopped in between
    // does this entry again.
    if (writeDurably(h) != 0) return -1;
    if (!removal) his4NoteUndone(h);
    killpoint::reached("rollback-write", e.no);
    if (clearCode(e.no) != 0) return -1;
    killpoint::reached("rollback-entry", e.no);
    if (!removal) {
        evntL[0] = e.rec;
        evntI[0] = 0;
        raiseEvent(EVNT_JOURNAL_DONE, EVSRC_GENERAL, h);
    }
    return 0;
}

} // namespace

QString tr4LogPath() { return fl4.localFolder + kLogName + QStringLiteral(".DBF"); }

// --- Reading ---------------------------------------------------------------------------------
tr4Journal tr4ParseJournal(std::vector<tr4Entry> entries, const QString& user)
{
    tr4Journal j;
    j.entries = std::move(entries);
    if (j.entries.empty() || j.entries.front().code != kBegin) return j;
    const tr4Entry& b = j.entries.front();
    j.begun = true;
    j.mask = b.rec;
    const QString buf = trimRight(b.buf);
    j.date = buf.mid(0, 8);
    j.time = buf.mid(10, 5);
    const QString rest = buf.mid(17);
    if (!user.isEmpty() && (rest == user || rest.startsWith(user + kSep))) {
        j.user = user;
        j.description = rest.mid(user.size() + kSep.size());
    } else {
        const qsizetype at = rest.indexOf(kSep);
        j.user = at < 0 ? rest : rest.left(at);
        j.description = at < 0 ? QString() : rest.mid(at + kSep.size());
    }
    return j;
}

tr4Section tr4ParseSection(const QString& buf)
{
    tr4Section s;
    const QString text = trimRight(buf);
    const qsizetype first = text.indexOf(kSep);
    if (first < 0) return s;
    const qsizetype second = text.indexOf(kSep, first + kSep.size());
    const QString counter
        = second < 0 ? text.mid(first + kSep.size()) : text.mid(first + kSep.size(), second - first - 2);
    bool okBit = false, okCounter = false;
    s.bit = text.left(first).trimmed().toInt(&okBit);
    s.counter = counter.trimmed().toInt(&okCounter);
    s.ok = okBit && okCounter && s.bit > 0;
    if (second >= 0) {
        const QString rest = text.mid(second + kSep.size());
        const qsizetype last = rest.lastIndexOf(kSep);
        s.user = last < 0 ? rest : rest.left(last);
        s.station = last < 0 ? QString() : rest.mid(last + kSep.size());
    }
    return s;
}

QString tr4EntryImage(const std::vector<tr4Entry>& entries, std::size_t index, int width, bool& whole)
{
    whole = false;
    if (index >= entries.size() || width <= 0 || width > kMaxImage) return QString();
    const tr4Entry& e = entries[index];
    QString image = e.buf.left(tr4BufWidth);
    for (std::size_t k = index + 1; image.size() < width && k < entries.size(); ++k) {
        const tr4Entry& c = entries[k];
        if (c.code != kCont || c.db != e.db || c.rec != e.rec) break;
        image += c.buf.left(tr4BufWidth);
    }
    whole = image.size() >= width;
    return image.left(width);
}

bool tr4ReadLog(tr4Journal& journal, bool& damaged)
{
    damaged = false;
    journal = tr4Journal();
    if (!logExists()) return false;
    if (fl4fixHeader(tr4LogPath(), true) < 0) {
        damaged = true;
        return false;
    }
    dbHndl h = openLog();
    if (h == 0) return false;
    if (!isJournal(h)) {
        damaged = true;
        fl4close(h);
        return false;
    }
    journal = tr4ParseJournal(readEntries(h), a4User.USERNAME);
    fl4close(h);
    return true;
}

// --- Writing ---------------------------------------------------------------------------------
namespace {

// The journal file holds an unfinished journal (a BEGIN entry first and more after it),
// its mask in `mask`. Only the first entry is read: the whole journal is the start
// check's, which rolls it back.
bool unfinishedLog(std::int32_t& mask)
{
    mask = 0;
    if (!logExists() || fl4fixHeader(tr4LogPath(), true) < 0) return false;
    dbHndl h = openLog();
    if (h == 0) return false;
    const bool unfinished = isJournal(h) && z4recCount(h) >= 2 && z4go(h, 1) == 0 && z4readStr(h, F_CODE) == kBegin;
    if (unfinished) mask = z4readLong(h, F_REC);
    fl4close(h);
    return unfinished;
}

} // namespace

std::int16_t tr4CreateLog()
{
    closeLog();
    const QString path = posixPath(tr4LogPath());
    if (QFileInfo(path).isFile() && engine::removeFile(path.toStdString()) != 0) return -1;
    const std::int32_t options = fl4optSet(FL4_NOBOX | FL4_QUIET | FL4_NOINDEX);
    const int created = fl4create(kLogName, fl4.localFolder, logFields(), false);
    fl4optPut(options);
    if (created != 0) return -1;
    g_handle = openLog();
    // Only this journal appends to its file: the append bytes are held until it closes,
    // so that an entry takes no lock of its own.
    if (g_handle != 0) z4lockAppend(g_handle);
    return g_handle != 0 ? 0 : -1;
}

std::int16_t tr4WriteBegin(std::int32_t mask, const QString& description)
{
    if (g_handle == 0 || z4recCount(g_handle) != 0) return -1;
    const QString buf = fm4today() + kSep + sysclock::time().toString(QStringLiteral("HH:mm")) + kSep + a4User.USERNAME
        + kSep + description;
    const std::int32_t no = appendEntry(kBegin, QString(), mask, buf);
    if (no <= 0 || flushLater() != 0) return -1;
    g_inJournal = true;
    killpoint::reached("journal-entry", no);
    return 0;
}

std::int16_t tr4Begin(std::int32_t mask, const QString& description)
{
    if (g_off != 0) return 0;
    if (g_handle != 0 || g_inJournal) return -1;
    // An unfinished journal is rolled back by a start check, never replaced.
    std::int32_t oldMask = 0;
    if (unfinishedLog(oldMask)) {
        suiteBeep();
        ib7msg(stopText(oldMask), 16);
        return -1;
    }
    if (tr4CreateLog() != 0) return -1;
    if (tr4WriteBegin(mask, description) != 0) {
        closeLog();
        return -1;
    }
    return 0;
}

std::int16_t tr4Write(dbHndl h, std::int32_t rec, const QString& code)
{
    if (!g_inJournal || g_handle == 0) return -1;
    const QString name = dbTableName(h);
    if (!tableNameFits(name)) return -1;
    const QString image = z4readRecord(h);
    std::vector<std::int32_t> written;
    // A removal needs no image: a NEW entry keeps its first part only.
    const qsizetype end = code == kRec ? image.size() : std::min<qsizetype>(image.size(), tr4BufWidth);
    qsizetype at = 0;
    do {
        const std::int32_t no = appendEntry(at == 0 ? code : kCont, name, rec, image.mid(at, tr4BufWidth));
        if (no <= 0) return -1;
        written.push_back(no);
        at += tr4BufWidth;
        if (at < end) killpoint::reached("journal-entry", no);
    } while (at < end);
    if ((g_batch > 0 ? flushLater() : flushLog()) != 0) return -1;
    killpoint::reached("journal-entry", written.back());
    return 0;
}

std::int16_t tr4LogRec(dbHndl h, std::int32_t rec)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || rec <= 0 || z4go(h, rec) != 0) return -1;
    // Appended by this journal: the roll-back removes it whatever it holds then.
    if (g_appended.count({dbTableName(h), rec}) != 0) return 0;
    return tr4Write(h, rec, kRec);
}

std::int16_t tr4LogNew(dbHndl h, std::int32_t rec)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || rec <= 0 || z4go(h, rec) != 0) return -1;
    if (tr4Write(h, rec, kNew) != 0) return -1;
    g_appended.insert({dbTableName(h), rec});
    return 0;
}

std::int32_t tr4Append(dbHndl h)
{
    if (g_off != 0) return z4append(h);
    if (!g_inJournal || g_handle == 0) return -1;
    const QString name = dbTableName(h);
    if (!tableNameFits(name)) return -1;
    // While the append bytes are held nobody else appends: the record takes the number
    // the entry names.
    if (z4lockAppend(h) != 0) return -1;
    const std::int32_t next = z4recCount(h) + 1;
    const std::int32_t no = next > 0 ? appendEntry(kNew, name, next, z4readRecord(h)) : 0;
    if (no <= 0 || flushLog() != 0) {
        z4unlockAppend(h);
        return -1;
    }
    killpoint::reached("journal-entry", no);
    const std::int32_t rec = z4append(h);
    z4unlockAppend(h);
    if (rec > 0 && rec != next && z4go(g_handle, no) == 0) {
        z4writeLong(rec, g_handle, F_REC);
        if (z4flushRec(g_handle) != 0 || flushLog() != 0) return -1;
    }
    if (rec > 0) g_appended.insert({name, rec});
    return rec;
}

std::int16_t tr4WriteB4(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station)
{
    if (g_handle == 0) return -1;
    const QString buf = QString::number(bit) + kSep + QString::number(counter) + kSep + user + kSep + station;
    const std::int32_t no = appendEntry(kB4, QString(), 0, buf);
    if (no <= 0 || flushLater() != 0) return -1;
    killpoint::reached("journal-entry", no);
    return 0;
}

std::int16_t tr4LogLock(std::int32_t bit, std::int32_t counter, const QString& user, const QString& station)
{
    if (g_off != 0) return 0;
    if (!g_inJournal) return -1;
    return tr4WriteB4(bit, counter, user, station);
}

void tr4BatchBegin() { ++g_batch; }

std::int16_t tr4BatchEnd()
{
    if (g_batch > 0) --g_batch;
    return tr4Sync();
}

std::int16_t tr4Sync()
{
    if (g_off != 0 || !g_pending) return 0;
    return flushLog();
}

std::int16_t tr4Commit()
{
    if (g_off != 0) return 0;
    if (g_handle == 0) {
        g_inJournal = false;
        return -1;
    }
    if (z4go(g_handle, 1) != 0) return -1;
    z4writeStr(QString(), g_handle, F_CODE);
    if (z4flushRec(g_handle) != 0 || flushLog() != 0) return -1;
    closeLog();
    g_inJournal = false;
    return 0;
}

std::int16_t tr4Disable(std::int16_t value)
{
    const std::int16_t previous = g_off;
    if (value != -1000) g_off = value;
    return previous;
}

// --- The start check and the roll-back ---------------------------------------------------
bool tr4CheckAtStart(std::int32_t mask)
{
    if (g_off != 0) return false;
    closeLog();
    g_inJournal = false;
    if (!logExists()) return false;
    tr4Journal j;
    bool damaged = false;
    if (!tr4ReadLog(j, damaged)) {
        if (damaged) {
            suiteBeep();
            ib7msgSized(trtext::journalDamaged, 128, 6000, 2000);
        }
        return false;
    }
    // Whoever began it on this workstation: an unfinished journal is rolled back.
    if (!j.unfinished()) return false;
    if ((j.mask & mask) != 0) {
        tr4RollBack();
        return true;
    }
    suiteBeep();
    ib7msg(stopText(j.mask), 16);
    appEnd();
    return false;
}

std::int16_t tr4TakeRollbackLocks()
{
    const QString user = a4User.USERFULLNAME.isEmpty() ? a4User.USERNAME : a4User.USERFULLNAME;
    for (const std::int32_t bit : {B4_FKEX, B4_DOK, B4_KASA}) {
        for (;;) {
            std::int16_t minutes = 12;
            QString holder = user, station = fl4.workstation;
            if (b4_BeginSet(bit, minutes, holder, station, trtext::rollbackSection) == 0) break;
            if (ib7show(36, trtext::rollbackHeldTitle, trtext::rollbackHeldText.arg(holder, station)) != IB7_YES) {
                b4_EndSet(-1);
                ib7close();
                closeLog();
                appEnd();
                return -1;
            }
            ib7showWait(trtext::rollbackWaitedTitle, g_waitText);
        }
        const std::int32_t counter = b4_Counter(bit);
        if (counter != 0 && tr4WriteB4(bit, counter, user, fl4.workstation) != 0) return -2;
    }
    return 0;
}

std::int16_t tr4RollBack()
{
    closeLog();
    g_inJournal = false;
    if (!logExists()) return 0;
    g_handle = openLog();
    if (g_handle == 0) return 0;
    if (!isJournal(g_handle)) {
        closeLog();
        return 0;
    }
    const tr4Journal j = tr4ParseJournal(readEntries(g_handle), a4User.USERNAME);
    if (!j.unfinished()) {
        closeLog();
        return 0;
    }
    const std::vector<tr4Entry>& entries = j.entries;
    g_waitText = rollbackText(j);
    ib7showWait(trtext::rollbackTitle, g_waitText);

    // Sections the stopped program held and nobody took since.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].code != kB4) continue;
        const tr4Section s = tr4ParseSection(entries[i].buf);
        if (s.ok && b4_EndForeign(s.bit, s.counter) && clearCode(entries[i].no) != 0) return failRollBack();
    }

    const std::int16_t taken = tr4TakeRollbackLocks();
    if (taken == -1) return 0;
    if (taken != 0) return failRollBack();

    // Every record to undo, locked at once.
    z4lockClear();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (e.code != kNew && e.code != kRec) continue;
        const dbHndl h = z4findTable(e.db);
        if (h == 0 || e.rec <= 0) return failRollBack();
        if (e.rec > z4recCount(h)) continue;
        z4lockAdd(h, e.rec);
    }
    // Records an earlier, stopped roll-back put back already (their code emptied): their
    // lines are recalculated with the others.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (!e.code.isEmpty() || e.db.isEmpty()) continue;
        const dbHndl h = z4findTable(e.db);
        if (h != 0 && e.rec > 0 && e.rec <= z4recCount(h) && z4go(h, e.rec) == 0) his4NoteUndone(h);
    }
    if (z4lockAdded(3) != 0) {
        b4_EndSet(-1);
        ib7close();
        ib7show(16, trtext::rollbackLockedTitle, trtext::rollbackLockedText);
        closeLog();
        appEnd();
        return 0;
    }

    for (std::size_t i = entries.size() - 1; i >= 1; --i) {
        const tr4Entry& e = entries[i];
        if ((e.code == kNew || e.code == kRec) && undoEntry(entries, i) != 0) return failRollBack();
    }
    // The stock history of the lines put back, before the journal says it is done: a stop
    // in the recalculation rolls back again at the next start, which recalculates the
    // goods of the lines it finds put back.
    his4RecalcUndone();

    if (clearCode(1) != 0) return failRollBack();
    z4flush(0);
    b4_EndSet(-1);
    fl4remove(g_handle);
    g_handle = 0;
    ib7close();
    ib7msg(trtext::rollbackDone, 48);
    return 0;
}

bool tr4InJournal() { return g_inJournal; }
dbHndl tr4Handle() { return g_handle; }

void tr4resetForTests()
{
    g_pending = false;
    g_batch = 0;
    g_handle = 0;
    g_inJournal = false;
    g_off = 0;
}
