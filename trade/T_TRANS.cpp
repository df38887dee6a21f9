#include "trade/T_TRANS.h"

#include "trade/T3_CHECK.h"
#include "trade/T3_HIST.h"
#include "trade/T_NUMDOK.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"
#include "data/killpoint.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_FTEXT.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "platform/engine/engine.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

// Fields of SYSLOG.
enum : int { F_ST = 1, F_CODE = 2, F_DB = 3, F_REC = 4, F_BUF = 5, F_SUM = 6 };

const QString kLogName = QStringLiteral("SYSLOG");
const QString kBegin = QStringLiteral("BEGIN");
const QString kNew = QStringLiteral("NEW");
const QString kRec = QStringLiteral("REC");
const QString kB4 = QStringLiteral("B4");
const QString kCont = QStringLiteral("CONT");
const QString kTow = QStringLiteral("TOW");
// ST of BEGIN: the save's writes of the records it names were kept in the program until
// its commit; ST of such a record's entry: its kept image was written to its table.
const QString kKeeps = QStringLiteral("K");
const QString kWritten = QStringLiteral("W");
// ST of BEGIN once the commit has written every kept image and appended record's mark:
// each record whose entry has W holds what the save wrote from then on.
const QString kDataWritten = QStringLiteral("D");
// An amount the save added to a field of a record for one of its own records (a payment's
// share of a paid document's SPLATA, for the payment's line).
const QString kShare = QStringLiteral("SHARE");
// ST of a REC entry whose record the roll-back is taking shares back from: its SUM holds the
// digest of the record with the shares taken back.
const QString kTaken = QStringLiteral("T");
// A kept rewrite that changed the record's keys: the image whose keys the shared index
// took at once (one entry, with its CONT parts, per such write).
const QString kKey = QStringLiteral("KEY");
const QString kSep = QStringLiteral(", ");
const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kDbWidth = 8;
// Widths beyond any table's record are taken for damage.
constexpr int kMaxImage = 65500;

// A digest of a record's bytes: 16 hexadecimal digits; SUM holds two of them.
constexpr int kDigestWidth = 16;
constexpr int kSumWidth = 2 * kDigestWidth;

dbHndl g_handle = 0;
bool g_inJournal = false;
std::int16_t g_off = 0;
QString g_waitText; // the roll-back's wait box

// The records this journal names (REC or NEW), by table and record: the entry and the
// digests of the last image the save wrote into the record and of the one before it.
struct Logged {
    std::int32_t no = 0;
    bool history = false; // a table whose stock history fields are not the save's own
    QString last, prev;
    QString onFile; // the digest of what the save wrote into the table's file
    QString name; // its table's name in the entries
};
std::map<std::pair<const engine::Table*, long>, Logged> g_logged;
// The append tr4Append makes: its NEW entry is written when the engine tells the number.
struct Armed {
    const engine::Table* table = nullptr;
    QString name;
    std::int32_t no = 0; // the entry written for it
    long rec = 0;
};
Armed g_armed;
// The shares the open save added (tr4LogShare): written as SHARE entries at its commit,
// before the journal's sync and the data they guard.
struct PendingShare {
    QString name, field, byName;
    std::int32_t rec = 0, byRec = 0;
    Money amount;
};
std::vector<PendingShare> g_shares;

const dbFieldList& logFields()
{
    static const dbFieldList fields = [] {
        dbFieldList f(6);
        fl4defField(f[0], QStringLiteral("ST"), QStringLiteral("C"), 1, 0);
        fl4defField(f[1], QStringLiteral("CODE"), QStringLiteral("C"), 10, 0);
        fl4defField(f[2], QStringLiteral("DB"), QStringLiteral("C"), kDbWidth, 0);
        fl4defField(f[3], QStringLiteral("REC"), QStringLiteral("N"), 9, 0);
        fl4defField(f[4], QStringLiteral("BUF"), QStringLiteral("C"), tr4BufWidth, 0);
        fl4defField(f[5], QStringLiteral("SUM"), QStringLiteral("C"), kSumWidth, 0);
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

// The journal in the file is another program's that is writing it now: a journal's writer
// holds the file's append bytes from its BEGIN to its end (a roll-back too, while it
// works), and loses them with its process. Looked at without waiting and before anything
// of the file is read or repaired: a living writer's journal is busy, never rolled back.
bool writerLives()
{
    if (g_handle != 0 || !logExists()) return false;
    dbHndl h = openLog();
    if (h == 0) return false;
    DATA4* d = dbData(h);
    const bool lives = d != nullptr && cb::d4appendHeldElsewhere(d) != 0;
    fl4close(h);
    return lives;
}

void stopObserving();

std::int16_t flushLog();
std::int32_t appendEntry(const QString& code, const QString& db, std::int32_t rec, const QString& buf,
                         const QString& sum = QString());

// The records the engine kept go to their tables behind the journal: the DATA entry and
// every entry before it reach the device first (one sync), then the kept images and the
// marks of the appended records are written.
bool rewriteEntry(std::int32_t no, const std::vector<std::pair<int, QString>>& texts, std::int32_t rec = 0);

// The open save's shares as SHARE entries: those of one table, field and line table share an
// entry, "<field>, <line table>" and then ", <record> <amount> <line record>" for each, as
// many entries as they fill.
bool writeShares()
{
    for (std::size_t i = 0; i < g_shares.size();) {
        const PendingShare& first = g_shares[i];
        QString buf = first.field + kSep + first.byName;
        std::size_t k = i;
        for (; k < g_shares.size(); ++k) {
            const PendingShare& x = g_shares[k];
            if (x.name != first.name || x.field != first.field || x.byName != first.byName) break;
            const QString item = kSep + QString::number(x.rec) + QLatin1Char(' ') + x.amount.toText() + QLatin1Char(' ')
                + QString::number(x.byRec);
            if (k > i && buf.size() + item.size() > tr4BufWidth) break;
            buf += item;
        }
        if (appendEntry(kShare, first.name, 0, buf) <= 0) return false;
        i = k;
    }
    g_shares.clear();
    return true;
}

std::int16_t writeKeptBehindLog()
{
    if (g_handle == 0 || !writeShares() || flushLog() != 0) return -1;
    killpoint::reached("commit-journal");
    // Each record whose kept image is written says so first: a record whose entry does
    // not holds nothing the save kept, whatever another workstation wrote into it since.
    for (const auto& [where, l] : g_logged)
        if ((where.first->keeps(where.second) || where.first->marked(where.second))
            && !rewriteEntry(l.no, {{F_ST, kWritten}}))
            return -1;
    if (!dbEngine || dbEngine->writeKept() != 0) return -1;
    // Written whole: another workstation that writes such a record from now on builds on it.
    return rewriteEntry(1, {{F_ST, kDataWritten}}) ? 0 : -1;
}

void closeLog()
{
    // What the engine kept of an unfinished save reaches the files behind its entries.
    if (dbEngine && g_handle != 0 && g_inJournal && dbEngine->hasKept()) writeKeptBehindLog();
    if (dbEngine) dbEngine->writeKept();
    stopObserving();
    if (g_handle != 0) fl4close(g_handle);
    g_handle = 0;
    g_logged.clear();
    g_armed = Armed();
    g_shares.clear();
}

// The fields of an opened file are the journal's: all six, or the first five of a
// journal written before SUM was added (its records are restored without the test whose
// they are).
bool isJournal(dbHndl h)
{
    const dbFieldList& want = logFields();
    const std::int16_t n = z4numFields(h);
    if (n != static_cast<std::int16_t>(want.size()) && n != F_BUF) return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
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
        e.st = z4readStr(h, F_ST);
        e.code = z4readStr(h, F_CODE);
        e.db = z4readStr(h, F_DB);
        e.rec = z4readLong(h, F_REC);
        e.buf = z4readChars(h, F_BUF);
        if (z4numFields(h) >= F_SUM) e.sum = z4readStr(h, F_SUM);
        list.push_back(std::move(e));
    }
    return list;
}

// Entries written to the journal's file but not yet brought to the device.
bool g_pending = false;

std::int16_t writeDurably(dbHndl h);

// Brings the journal to the device (its append bytes stay held).
std::int16_t flushLog()
{
    if (g_handle == 0 || writeDurably(g_handle) != 0) return -1;
    g_pending = false;
    return 0;
}
// An entry is in the journal's file (where a stopped program leaves it) before the write
// it guards; it goes to the device with the others of the operation, in the one sync of
// the journal before the data's (tr4Commit).
std::int16_t flushLater()
{
    if (g_handle == 0) return -1;
    g_pending = true;
    return 0;
}

// Appends one entry (not flushed): its record number, 0 or less on failure. Straight
// through the engine: an entry is also written from inside a write of another table.
std::int32_t appendEntry(const QString& code, const QString& db, std::int32_t rec, const QString& buf,
                         const QString& sum)
{
    DATA4* d = g_handle != 0 ? dbData(g_handle) : nullptr;
    if (!d || cb::d4appendStartVB(d, 0) != 0) return 0;
    cb::d4blank(d);
    const auto put = [d](int n, const QString& text) {
        FIELD4* f = cb::d4fieldJVB(d, n);
        const int len = cb::f4len(f);
        cb::f4assignNVB(f, text.left(len).leftJustified(len, QLatin1Char(' ')), len);
    };
    put(F_CODE, code);
    put(F_DB, db);
    cb::f4assignLong(cb::d4fieldJVB(d, F_REC), rec);
    put(F_BUF, buf.left(tr4BufWidth));
    put(F_SUM, sum);
    if (cb::d4append(d) != 0) return 0;
    return static_cast<std::int32_t>(cb::d4recNo(d));
}

// Appends an entry with a record image in as many parts (CONT entries) as it needs, the
// first `end` characters of it at least: the first entry's number, 0 on failure.
std::int32_t appendImage(const QString& code, const QString& name, std::int32_t rec, const QString& image,
                         qsizetype end, const QString& sum)
{
    qsizetype at = 0;
    std::int32_t first = 0, no = 0;
    do {
        no = appendEntry(at == 0 ? code : kCont, name, rec, image.mid(at, tr4BufWidth), at == 0 ? sum : QString());
        if (no <= 0) return 0;
        if (first == 0) first = no;
        at += tr4BufWidth;
        if (at < end) killpoint::reached("journal-entry", no);
    } while (at < end);
    killpoint::reached("journal-entry", no);
    return first;
}

// Rewrites fields of an entry in place (not flushed), straight through the engine.
bool rewriteEntry(std::int32_t no, const std::vector<std::pair<int, QString>>& texts, std::int32_t rec)
{
    DATA4* d = g_handle != 0 ? dbData(g_handle) : nullptr;
    if (!d || cb::d4go(d, no) != 0) return false;
    for (const auto& [n, text] : texts) {
        FIELD4* f = cb::d4fieldJVB(d, n);
        const int len = cb::f4len(f);
        cb::f4assignNVB(f, text.left(len).leftJustified(len, QLatin1Char(' ')), len);
    }
    if (rec > 0) cb::f4assignLong(cb::d4fieldJVB(d, F_REC), rec);
    return cb::d4writeVB(d, no) == 0;
}

// --- Whose a record is -------------------------------------------------------------------
// The bytes of a record that say what the save wrote into it: the memo fields (their block
// numbers move with every write of a memo) and, in the stock lines, the stock history's
// valuation (EXVAL, CENA: another workstation's recalculation rewrites them, and the
// roll-back recalculates them) left out.
bool historyTable(const QString& name) { return name.compare(QLatin1String("TOW_DOK"), Qt::CaseInsensitive) == 0; }

QByteArray ownBytes(engine::Table& t, const char* image, bool history)
{
    QByteArray b(image, t.recWidth());
    for (int n = 1; n <= t.numFields(); ++n) {
        const engine::Field* f = t.field(n);
        if (!f) continue;
        const bool valuation = history && (qstricmp(f->name(), "EXVAL") == 0 || qstricmp(f->name(), "CENA") == 0);
        if ((f->isMemo() || valuation) && f->offset() + f->len() <= b.size())
            std::memset(b.data() + f->offset(), ' ', static_cast<std::size_t>(f->len()));
    }
    return b;
}

QString digestOf(engine::Table& t, const char* image, bool history)
{
    const QByteArray hash = QCryptographicHash::hash(ownBytes(t, image, history), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.left(kDigestWidth / 2).toHex());
}

QString sumText(const Logged& l) { return l.last.leftJustified(kDigestWidth, QLatin1Char(' ')) + l.prev; }

// --- The observer of the engine's writes -------------------------------------------------
// Told before every record write of the program: a record this journal names gets the
// digest of what is about to be written into its entry first (the digest before it kept
// too, for a stop between the two writes), and the append tr4Append makes gets its NEW
// entry with the number the engine gives it, while the append bytes are held.
int observeWrite(void*, engine::Table& t, long rec, const char* image, bool append)
{
    if (!g_inJournal || g_handle == 0 || &t == dbData(g_handle)) return 0;
    if (append) {
        if (&t != g_armed.table) return 0;
        Logged l;
        l.history = historyTable(g_armed.name);
        l.last = digestOf(t, image, l.history);
        const QString text = cp1250::toUnicode(image, static_cast<std::size_t>(t.recWidth()));
        if (g_armed.no > 0) {
            // A second attempt of the same append (the first gave way to a lock): its entry
            // names the number of this one.
            g_logged.erase({&t, g_armed.rec});
            if (!rewriteEntry(g_armed.no, {{F_BUF, text}, {F_SUM, sumText(l)}}, static_cast<std::int32_t>(rec)))
                return engine::e4write;
        } else {
            g_armed.no = appendEntry(kNew, g_armed.name, static_cast<std::int32_t>(rec), text, sumText(l));
            if (g_armed.no <= 0) return engine::e4write;
        }
        l.no = g_armed.no;
        l.onFile = l.last;
        l.name = g_armed.name;
        g_armed.rec = rec;
        g_logged[{&t, rec}] = l;
        g_pending = true;
        // Stopped here, the entry names a record that is not there: a later append of
        // another workstation takes the number, and its record is not this save's.
        killpoint::reached("journal-entry", g_armed.no);
        // Appended in the marked form: deleted in its file until the commit.
        return engine::kWriteKept;
    }
    const auto it = g_logged.find({&t, rec});
    if (it == g_logged.end()) return 0;
    Logged& l = it->second;
    const QString d = digestOf(t, image, l.history);
    // A record the save appended is written with the deletion mark: its file holds what
    // was written last. Any other write is kept by the engine: the file holds the image
    // before the save (or what the save's append put there) until the commit.
    const bool marked = t.marked(rec);
    // A kept write that changes the record's keys moves them in the shared index at once:
    // its KEY entry names the image they come from, so that a roll-back of a save stopped
    // before the image reached the file puts the index back in line with the file.
    if (!marked && t.writeChangesKeys()) {
        g_pending = true;
        const QString text = cp1250::toUnicode(image, static_cast<std::size_t>(t.recWidth()));
        if (appendImage(kKey, l.name, static_cast<std::int32_t>(rec), text, text.size(), QString()) <= 0)
            return engine::e4write;
    }
    // SUM: what is about to be written (last) and what the file holds until then (prev).
    const QString before = sumText(l);
    l.prev = l.onFile;
    l.last = d;
    if (marked) l.onFile = d;
    if (sumText(l) != before) {
        g_pending = true;
        if (!rewriteEntry(l.no, {{F_SUM, sumText(l)}})) return engine::e4write;
    }
    return engine::kWriteKept;
}

void startObserving()
{
    if (dbEngine) cb::code4writeObserver(dbEngine, &observeWrite, nullptr);
    // The data's syncs wait for the commit, which makes them one.
    z4deferSyncs(true);
}

void stopObserving()
{
    if (dbEngine) cb::code4writeObserver(dbEngine, nullptr, nullptr);
    z4deferSyncs(false);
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
    // The program that rolls the journal back: the ledger, the payments, the settlements,
    // the import, the contractors or the documents program.
    if ((journalMask & 2) != 0) return trtext::journalStopLedger;
    if ((journalMask & 4) != 0) return trtext::journalStopPayments;
    if ((journalMask & 8) != 0) return trtext::journalStopSettlements;
    if ((journalMask & 16) != 0) return trtext::journalStopImport;
    if ((journalMask & 32) != 0) return trtext::journalStopContractors;
    return trtext::journalStopDocuments;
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

// What the roll-back finds in a journaled record.
enum class Found {
    Nothing, // nothing of the save there (never written, already put back or removed)
    Own, // what the save wrote last (or the image before it): put back or removed
    Foreign, // written by another workstation since: left as it is
};

// A record image with the blank deletion mark of a live record.
QByteArray liveImage(QByteArray b)
{
    if (!b.isEmpty()) b[0] = ' ';
    return b;
}

bool removedImage(const QByteArray& b)
{
    if (b.isEmpty() || b.at(0) != '*') return false;
    for (qsizetype i = 1; i < b.size(); ++i)
        if (b.at(i) != ' ') return false;
    return true;
}

// The record h stands on against its entry: the image before the save (REC) and the
// digests of what the save wrote. A journal without digests (written before they were
// kept) takes every changed record for the save's own.
Found classify(dbHndl h, const tr4Entry& e, const QString& before, bool withSum, bool written)
{
    engine::Table* t = dbData(h);
    const char* now = t ? cb::d4record(t) : nullptr;
    if (!now) return Found::Nothing;
    const bool history = historyTable(e.db);
    const QByteArray current(now, t->recWidth());
    if (e.code == kNew) {
        if (removedImage(current)) return Found::Nothing;
    } else {
        QByteArray was = cp1250::fromUnicode(before);
        if (was.size() < current.size()) was.append(QByteArray(current.size() - was.size(), ' '));
        if (ownBytes(*t, was.constData(), history) == ownBytes(*t, current.constData(), history)) return Found::Nothing;
    }
    if (!withSum) return Found::Own;
    const QString last = e.sum.left(kDigestWidth).trimmed(), prev = e.sum.mid(kDigestWidth).trimmed();
    const bool marked = e.code == kNew && current.at(0) == '*';
    // A record whose kept image was not written holds only what its append put there: a
    // marked record the last image written (deleted in its file), any other appended
    // record its first image (the digest before the kept one), a rewritten record
    // nothing of the save at all.
    const bool keptOnly = withSum && !written;
    if (keptOnly && e.code != kNew) return Found::Foreign;
    const auto ours = [&](const QByteArray& image) {
        const QString d = digestOf(*t, image.constData(), history);
        if (keptOnly) return d == (marked || prev.isEmpty() ? last : prev);
        return (!last.isEmpty() && d == last) || (!prev.isEmpty() && d == prev);
    };
    if (ours(current)) return Found::Own;
    // An appended record still in its marked form: deleted in the file, its own mark a blank.
    return marked && ours(liveImage(current)) ? Found::Own : Found::Foreign;
}

// The goods item of a record (a table with an IDT field), for the recount of what was left.
struct Goods {
    QString branch;
    std::int32_t idm = 0, idt = 0;
    bool operator<(const Goods& o) const { return std::tie(branch, idm, idt) < std::tie(o.branch, o.idm, o.idt); }
};
bool goodsOf(dbHndl h, Goods& g)
{
    const int idt = z4fieldNumber(h, QStringLiteral("IDT"));
    if (idt <= 0) return false;
    const int idm = z4fieldNumber(h, QStringLiteral("IDM"));
    const int lan = z4fieldNumber(h, QStringLiteral("IDLAN"));
    g.idt = z4readLong(h, idt);
    g.idm = idm > 0 ? z4readLong(h, idm) : 0;
    g.branch = lan > 0 ? z4readStr(h, lan) : QString();
    return g.idt > 0;
}

// The number a document or cash record holds, with what places it in its numbering.
struct HeldNumber {
    QString branch, kind, typ, number, numwew, date;
    QString dayText; // a cash record's date as it stores it (a day number)
    std::int32_t idf = 0, warehouse = 0;
};

// The number the current record of h (DOKUMENT or KASA) holds: false when it has none.
bool heldNumber(dbHndl h, HeldNumber& n)
{
    n = HeldNumber();
    if (h == 0) return false;
    if (h == hDokument) {
        n.number = z4readStr(h, F_DK_NUMER).trimmed();
        n.numwew = z4readChars(h, F_DK_NUMWEW);
        n.branch = z4readChars(h, F_DK_IDLAN);
        n.kind = z4readStr(h, F_DK_RDOK);
        n.typ = z4readChars(h, F_DK_TYP);
        n.date = z4readDate(h, F_DK_DATA);
        n.idf = z4readLong(h, F_DK_IDF);
        n.warehouse = z4readLong(h, F_DK_IDM);
    } else if (h == hKasa) {
        n.number = z4readStr(h, F_KS_NUMER).trimmed();
        n.numwew = z4readChars(h, F_KS_NUMWEW);
        n.branch = z4readChars(h, F_KS_IDLAN);
        n.typ = z4readChars(h, F_KS_TYP);
        n.kind = n.typ.trimmed();
        n.dayText = z4readChars(h, F_KS_CDATA);
        n.date = z4readDate(h, F_KS_CDATA);
    } else {
        return false;
    }
    bool counted = false;
    const int counter = n.numwew.left(6).toInt(&counted);
    return !n.number.isEmpty() && n.numwew.size() >= 7 && counted && counter > 0;
}

// The current record of h blanked down to the number it holds (a document keeps its id
// when `withId`): a removed record that keeps the number in its series.
void writeHeldNumber(dbHndl h, const HeldNumber& n, bool withId)
{
    z4blank(h);
    if (h == hDokument) {
        z4writeStr(n.branch, h, F_DK_IDLAN);
        if (withId) z4writeLong(n.idf, h, F_DK_IDF);
        z4writeLong(n.warehouse, h, F_DK_IDM);
        z4writeStr(n.kind, h, F_DK_RDOK);
        z4writeStr(n.typ, h, F_DK_TYP);
        z4writeStr(n.number, h, F_DK_NUMER);
        z4writeStr(n.numwew, h, F_DK_NUMWEW);
        z4writeDate(n.date, h, F_DK_DATA);
    } else {
        z4writeStr(n.branch, h, F_KS_IDLAN);
        z4writeStr(n.typ, h, F_KS_TYP);
        z4writeStr(n.number, h, F_KS_NUMER);
        z4writeStr(n.numwew, h, F_KS_NUMWEW);
        z4writeChars(n.dayText, h, F_KS_CDATA);
    }
}

// A number the stopped save gave, with what places it in its numbering and what the search
// for a later number of the numbering steps over.
struct GivenNumber {
    HeldNumber n;
    bool cash = false;
    bool perKind = false; // a document kind numbered for all its warehouses at once
    QString warehouseChars; // a document's IDM as it stands in the record
    int counter = 0;
    QString criterion;
    std::int32_t rec = 0; // the record holding it
    std::set<std::int32_t> own; // the stopped save's appended records
    bool same = false; // the same number is sought, not a later one
};

// The day the unapproved documents are stored with: the numbering's tags leave them out.
const QString kUnapprovedDay = QStringLiteral("20991230");

// The record h stands on holds a later number of the given one's numbering: not the given
// record nor one the stopped save appended, of the same branch (and warehouse, where the
// kind numbers per warehouse), its number made under the same criterion in the same period,
// its counter above (the same counter where the same number is sought). What the record
// holds counts, not its keys.
bool holdsLaterNumber(dbHndl h, const GivenNumber& g)
{
    const std::int32_t at = z4recNo(h);
    if (at == g.rec || g.own.count(at) != 0) return false;
    HeldNumber other;
    if (!heldNumber(h, other) || other.branch != g.n.branch) return false;
    if (!g.cash && !g.perKind && other.warehouse != g.n.warehouse) return false;
    if (other.numwew.mid(6, 1) != g.criterion || !Num_SamePeriod(g.criterion, g.n.date, other.date)) return false;
    return g.same ? other.numwew.left(6).toInt() == g.counter : other.numwew.left(6).toInt() > g.counter;
}

// The walk over the records of the given number's kind (tag DokTyp or KasTyp) dated from
// `first` to `last` ("": from the kind's first, to its last): true at a later number.
bool walkKindForLater(dbHndl h, const GivenNumber& g, const QString& first, const QString& last)
{
    const auto keyOf = [&](const QString& day) {
        return g.cash ? dbf4keyKasTyp(g.n.branch, g.n.typ, day) : dbf4keyDokTyp(g.n.branch, g.n.kind, day);
    };
    const QString key = keyOf(QString());
    const QString to = last.isEmpty() ? QString() : keyOf(last);
    std::int16_t r = z4seek(h, g.cash ? QStringLiteral("KasTyp") : QStringLiteral("DokTyp"), keyOf(first));
    if (r == 2) r = 0; // positioned on the first key after the start
    for (; r == 0; r = z4skip(h, 1)) {
        const QString k = z4keyValue(h);
        if (!k.startsWith(key) || (!to.isEmpty() && z4keyCompare(k.left(to.size()), to) > 0)) break;
        if (holdsLaterNumber(h, g)) return true;
    }
    return false;
}

enum class LaterSeek {
    Walk, // no numbering tag, or a number its keys cannot place: walk the kind
    None, // no later number among the tag's entries
    Found, // a later number
};

// The later number sought on the tag the numbering itself reads (DokNum, DokMNum or
// KasTypNum: the numbering, the criterion and the period, then the six-character counter):
// from the first entry of the period with a counter above the given one, up to the
// period's end, the first whose record holds a later number (an entry whose record says
// otherwise is one whose keys were moved without its data).
LaterSeek seekLaterNumber(dbHndl h, const GivenNumber& g)
{
    const QString tag = g.cash ? QStringLiteral("KasTypNum")
        : g.perKind            ? QStringLiteral("DokNum")
                               : QStringLiteral("DokMNum");
    if (!z4tagExists(h, tag)) return LaterSeek::Walk;
    // The tag files a number by its letter as the numbering writes it and by a date that is
    // one: any other is found by the walk.
    if (g.criterion.size() != 1 || !QStringLiteral("DMRN").contains(g.criterion)) return LaterSeek::Walk;
    if (!QDate::fromString(g.n.date, QStringLiteral("yyyyMMdd")).isValid()) return LaterSeek::Walk;
    QString prefix;
    if (g.cash) {
        prefix = dbf4keyKasTypNum(g.n.typ, g.criterion, g.n.date);
    } else if (g.n.kind.size() != 1) {
        return LaterSeek::Walk;
    } else if (g.perKind) {
        prefix = dbf4keyDokNum(g.n.branch, g.n.kind, g.criterion, g.n.date);
    } else {
        prefix = dbf4keyDokMNum(g.n.branch, g.n.warehouse, g.n.kind, g.criterion, g.n.date);
        // A warehouse written otherwise than its key writes it.
        if (prefix.mid(g.n.branch.size(), g.warehouseChars.size()) != g.warehouseChars) return LaterSeek::Walk;
    }
    const auto inPeriod = [&] { return z4keyValue(h).startsWith(prefix); };
    // A counter stored with a blank or a sign before its digits stands before every
    // six-digit one, whatever its value: those entries are read first.
    std::int16_t r = z4seek(h, tag, prefix);
    if (r < 0 || r == 50) return LaterSeek::Walk;
    if (r == 2) r = 0;
    for (; r == 0 && inPeriod(); r = z4skip(h, 1)) {
        if (z4keyCompare(z4keyValue(h).mid(prefix.size(), 1), QStringLiteral("0")) >= 0) break;
        if (holdsLaterNumber(h, g)) return LaterSeek::Found;
    }
    if (r != 0 || !inPeriod() || g.counter >= 999999) return LaterSeek::None;
    // Any other counter above the given one stands at or after the next one's six digits.
    r = z4seek(h, tag, prefix + QString::number(g.counter + 1).rightJustified(6, QLatin1Char('0')));
    if (r == 2) r = 0;
    for (; r == 0 && inPeriod(); r = z4skip(h, 1))
        if (holdsLaterNumber(h, g)) return LaterSeek::Found;
    return LaterSeek::None;
}

// A number the stopped save gave (a document or cash record it appended, or a stored
// document it numbered), when another workstation has since given a later number of the
// same numbering (its counter above, in the same period): the number was handed out on,
// and taken back it would be held by no record, a gap in the series. The current record
// of `h` holds the number (or `held` gives it); it stays current. With `same`: another
// record holds the very number (a deleted last number given again while the delete lay
// unfinished).
bool numberedAfter(const std::vector<tr4Entry>& entries, dbHndl h, std::int32_t rec, const HeldNumber* held = nullptr,
                   bool same = false)
{
    GivenNumber g;
    if (held)
        g.n = *held;
    else if (!heldNumber(h, g.n))
        return false;
    g.same = same;
    g.cash = h == hKasa;
    // Read once: it reads the kind's numbering scheme from the dictionary.
    g.perKind = !g.cash && Num_DokPerKind(g.n.kind);
    if (!g.cash) g.warehouseChars = z4readChars(h, F_DK_IDM);
    g.counter = g.n.numwew.left(6).toInt();
    g.criterion = g.n.numwew.mid(6, 1);
    g.rec = rec;
    for (const tr4Entry& e : entries)
        if (e.code == kNew && z4findTable(e.db) == h) g.own.insert(e.rec);
    bool later = false;
    {
        db4KeepState keep(h);
        z4hideDeleted(h, 1);
        // Only the number's own period can hold a later number of its numbering (a
        // numbering without periods holds the kind whole).
        QString first, last;
        num__Period(g.criterion, g.n.date, QStringLiteral("99991231"), first, last);
        const QString to = first.isEmpty() ? QString() : last;
        switch (same ? LaterSeek::Walk : seekLaterNumber(h, g)) {
            case LaterSeek::Found: later = true; break;
            case LaterSeek::None:
                // The documents' tags leave the unapproved out: those of the period are walked.
                if (!g.cash && (to.isEmpty() || to >= kUnapprovedDay))
                    later = walkKindForLater(h, g, std::max(first, kUnapprovedDay), to);
                break;
            case LaterSeek::Walk: later = walkKindForLater(h, g, first, to); break;
        }
    }
    z4go(h, rec);
    return later;
}

// A removed record appended to h that keeps the number (the stored document it was given
// to is put back without it): its record number, or 0 when it could not be written.
std::int32_t appendHeldNumber(dbHndl h, const HeldNumber& n)
{
    if (z4appendStart(h, 0) != 0) return 0;
    writeHeldNumber(h, n, false);
    const std::int32_t rec = z4append(h);
    if (rec <= 0 || z4go(h, rec) != 0) return 0;
    z4delete(h);
    return writeDurably(h) == 0 ? rec : 0;
}

// A document (branch and id) of the stopped save's journal.
using DocKey = std::pair<QString, std::int32_t>;

// A cash document (a KP or KW of the payments program) among the documents: its branch
// marked, so that its number never meets a document's id.
DocKey cashDocument(const QString& branch, std::int32_t idkp) { return {QStringLiteral("K") + branch, idkp}; }

// The record h stands on is a line or the cash record of one of the documents: the
// records of a document are judged together with its header. A document's own cash
// record (a "K" record of its id, as its save writes it) is; the lines of a payment that
// pays it are not: they are their cash document's.
bool lineOf(dbHndl h, const std::map<DocKey, QString>& documents)
{
    if (documents.empty() || h == 0 || (h != hTowDok && h != hKasa)) return false;
    // A payment's line is its cash document's (keyed as cashDocument gives it).
    if (h == hKasa && z4readLong(h, F_KS_IDKP) > 0)
        return z4readChars(h, F_KS_TYP).startsWith(QLatin1Char('P'))
            && documents.count(cashDocument(z4readChars(h, F_KS_IDLAN), z4readLong(h, F_KS_IDKP))) != 0;
    if (h == hKasa && !z4readChars(h, F_KS_TYP).startsWith(QLatin1Char('K'))) return false;
    const int idf = z4fieldNumber(h, QStringLiteral("IDF")), lan = z4fieldNumber(h, QStringLiteral("IDLAN"));
    if (idf <= 0 || lan <= 0) return false;
    return documents.count({z4readChars(h, lan), z4readLong(h, idf)}) != 0;
}

// The header record h stands on is one of the documents' (a connected pair shares its id).
bool headerOf(dbHndl h, const std::map<DocKey, QString>& documents)
{
    if (documents.empty() || h == 0 || h != hDokument) return false;
    return documents.count({z4readChars(h, F_DK_IDLAN), z4readLong(h, F_DK_IDF)}) != 0;
}

// The documents of the journal whose header another workstation has rewritten since the
// stopped save (it loaded the document as the save left it and saved it again): their
// lines stay as that workstation found them, so that no document is left half of one
// station and half of the other; the stock of their goods is recounted. Each with its
// number for the message.
std::map<DocKey, QString> documentsRewritten(const std::vector<tr4Entry>& entries, bool withSum, bool keeps)
{
    std::map<DocKey, QString> out;
    const dbHndl h = hDokument;
    if (h == 0) return out;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if ((e.code != kNew && e.code != kRec) || z4findTable(e.db) != h || e.rec <= 0 || e.rec > z4recCount(h))
            continue;
        QString image;
        if (e.code == kRec) {
            bool whole = false;
            image = tr4EntryImage(entries, i, recordWidth(h), whole);
            if (!whole) continue;
        }
        if (z4go(h, e.rec) != 0) continue;
        const bool written = !keeps || e.st == kWritten;
        if (classify(h, e, image, withSum, written) != Found::Foreign) continue;
        const DocKey key{z4readChars(h, F_DK_IDLAN), z4readLong(h, F_DK_IDF)};
        if (key.second > 0)
            out[key] = trtext::rollbackLeftDocument.arg(z4readStr(h, F_DK_NUMER).trimmed(), e.db).arg(e.rec);
    }
    // So do the lines of a payment whose header another workstation saved again (a payment
    // with lines in the journal).
    const dbHndl k = hKasa;
    std::set<DocKey> withLines;
    for (std::size_t i = 1; k != 0 && i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if ((e.code == kNew || e.code == kRec) && z4findTable(e.db) == k && e.rec > 0 && e.rec <= z4recCount(k)
            && z4go(k, e.rec) == 0 && z4readLong(k, F_KS_IDKP) > 0
            && z4readChars(k, F_KS_TYP).startsWith(QLatin1Char('P')))
            withLines.insert(cashDocument(z4readChars(k, F_KS_IDLAN), z4readLong(k, F_KS_IDKP)));
    }
    for (std::size_t i = 1; k != 0 && !withLines.empty() && i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if ((e.code != kNew && e.code != kRec) || z4findTable(e.db) != k || e.rec <= 0 || e.rec > z4recCount(k))
            continue;
        QString image;
        if (e.code == kRec) {
            bool whole = false;
            image = tr4EntryImage(entries, i, recordWidth(k), whole);
            if (!whole) continue;
        }
        if (z4go(k, e.rec) != 0 || z4readLong(k, F_KS_IDKP) <= 0
            || z4readChars(k, F_KS_TYP).startsWith(QLatin1Char('P')))
            continue;
        const DocKey key = cashDocument(z4readChars(k, F_KS_IDLAN), z4readLong(k, F_KS_IDKP));
        if (withLines.count(key) == 0 || classify(k, e, image, withSum, !keeps || e.st == kWritten) != Found::Foreign)
            continue;
        out[key] = trtext::rollbackLeftDocument.arg(z4readStr(k, F_KS_NUMER).trimmed(), e.db).arg(e.rec);
    }
    return out;
}

// A document the stopped save deleted whose number another workstation has given again
// since (a deleted last number is given again while the delete lies unfinished): put back,
// the number would be held twice. Its delete stays whole (header, lines, cash record), the
// stock of its goods is recounted.
struct DeletedOver {
    std::int32_t rec = 0;
    QString text; // its line in the message
    QString image; // the delete's image of the header when it never reached the file, else empty
};

std::map<DocKey, DeletedOver> documentsDeletedOver(const std::vector<tr4Entry>& entries)
{
    std::map<DocKey, DeletedOver> out;
    const dbHndl h = hDokument;
    if (h == 0) return out;
    // The images a kept write gave the index: the last one of each header record.
    std::map<std::int32_t, QString> keyed;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (e.code != kKey || z4findTable(e.db) != h || e.rec <= 0) continue;
        bool whole = false;
        const QString image = tr4EntryImage(entries, i, recordWidth(h), whole);
        if (whole) keyed[e.rec] = image;
    }
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (e.code != kRec || z4findTable(e.db) != h || e.rec <= 0 || e.rec > z4recCount(h)) continue;
        bool whole = false;
        const QString image = tr4EntryImage(entries, i, recordWidth(h), whole);
        if (!whole || image.isEmpty() || image.at(0) == QLatin1Char('*')) continue;
        if (z4go(h, e.rec) != 0) continue;
        // Deleted by the save: in its file, or in the image its kept write gave the index.
        const auto k = keyed.find(e.rec);
        const bool onFile = z4deleted(h) != 0;
        const bool kept = !onFile && k != keyed.end() && k->second.startsWith(QLatin1Char('*'));
        if (!onFile && !kept) continue;
        // The number as the record held it before the delete (which moves its date), read
        // from the image put in the record's buffer and dropped again before anything moves.
        z4writeRecord(image, h);
        HeldNumber n;
        const bool numbered = heldNumber(h, n);
        z4dropChanges(h);
        if (numbered && n.idf > 0 && numberedAfter(entries, h, e.rec, &n, true))
            out[{n.branch, n.idf}]
                = {e.rec, trtext::rollbackLeftDocument.arg(n.number, e.db).arg(e.rec), kept ? k->second : QString()};
    }
    return out;
}

// The deletes of `deletedOver` that never reached the files, written as the delete made
// them: the header deleted, and (unless the lines are its connected partner's too) its
// lines deleted with no quantity; their goods noted for the history's recalculation and
// the recount.
std::int16_t completeDeletes(const std::map<DocKey, DeletedOver>& deletedOver, std::set<Goods>& recount)
{
    const dbHndl h = hDokument;
    for (const auto& [key, d] : deletedOver) {
        if (d.image.isEmpty()) continue;
        if (z4go(h, d.rec) != 0) return -1;
        docFlags f;
        df4unpackFlags(z4readChars(h, F_DK_FLAGS), f);
        const bool ownLines = f.word != 1 || z4readLong(h, F_DK_IDF2) != 0;
        z4writeRecord(d.image, h);
        z4delete(h);
        if (writeDurably(h) != 0) return -1;
        if (!ownLines || hTowDok == 0) continue;
        const QString prefix = dbf4keyTDokIdf(key.first, key.second, 0, QString());
        std::vector<std::int32_t> lines;
        for (std::int16_t r = z4seek(hTowDok, QStringLiteral("TDokIdf"), prefix); r == 0 || r == 2;
             r = z4skip(hTowDok, 1)) {
            if (!z4keyValue(hTowDok).startsWith(prefix)) break;
            if (z4deleted(hTowDok) == 0) lines.push_back(z4recNo(hTowDok));
        }
        for (std::int32_t line : lines) {
            if (z4go(hTowDok, line) != 0) return -1;
            his4Item item;
            if (his4LineItem(item)) his4NoteItem(item);
            Goods g;
            if (goodsOf(hTowDok, g)) recount.insert(g);
            z4writeDouble(0.0, hTowDok, F_TD_ILOSC);
            z4delete(hTowDok);
            if (writeDurably(hTowDok) != 0) return -1;
        }
    }
    return 0;
}

// The amounts the stopped save added to records for lines of its own (SHARE entries) that
// another workstation's write may have built on: taken back from such a record whenever the
// roll-back takes the line back (or a roll-back before it did), never when the line stays as
// another workstation wrote it. Only once every kept image reached its file (D in BEGIN):
// before that, a record another workstation wrote since may never have held the share.
struct ShareEntry {
    int field = 0;
    Money amount;
};
// A record's shares: those of the lines taken back; `kept` when a share's line stays (as
// another workstation wrote it, or with the cash document it saved again).
struct RecordShares {
    std::vector<ShareEntry> back;
    bool kept = false;
};
using Shares = std::map<std::pair<dbHndl, std::int32_t>, RecordShares>;

Shares sharesToTakeBack(const std::vector<tr4Entry>& entries, bool withSum, bool keeps,
                        const std::map<DocKey, QString>& whole)
{
    Shares out;
    if (!withSum || entries.empty() || entries.front().st != kDataWritten) return out;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (e.code != kShare) continue;
        const QStringList p = trimRight(e.buf).split(kSep);
        const dbHndl h = z4findTable(e.db), by = p.size() >= 2 ? z4findTable(p[1]) : 0;
        const int field = h != 0 ? z4fieldNumber(h, p[0]) : 0;
        if (field <= 0 || by == 0) continue;
        for (qsizetype n = 2; n < p.size(); ++n) {
            const QStringList item = p[n].split(QLatin1Char(' '));
            if (item.size() != 3) continue;
            const std::int32_t rec = item[0].toInt(), byRec = item[2].toInt();
            const std::optional<Money> amount = Money::fromText(item[1]);
            if (rec <= 0 || byRec <= 0 || !amount || amount->isZero()) continue;
            // The line's own entry (its code emptied once a roll-back ended it).
            bool back = false, stays = false;
            for (std::size_t k = 1; k < entries.size(); ++k) {
                const tr4Entry& l = entries[k];
                if (l.rec != byRec || l.db != p[1] || (l.code != kNew && l.code != kRec && !l.code.isEmpty())) continue;
                back = true;
                if (l.code.isEmpty() || byRec > z4recCount(by)) break;
                QString image;
                if (l.code == kRec) {
                    bool wholeImage = false;
                    image = tr4EntryImage(entries, k, recordWidth(by), wholeImage);
                    if (!wholeImage) break;
                }
                if (z4go(by, byRec) != 0) {
                    back = false;
                    break;
                }
                const Found f = classify(by, l, image, withSum, !keeps || l.st == kWritten);
                back = f == Found::Nothing || (f == Found::Own && !lineOf(by, whole));
                stays = f == Found::Foreign || (f == Found::Own && lineOf(by, whole));
                break;
            }
            if (back)
                out[{h, rec}].back.push_back({field, *amount});
            else if (stays)
                out[{h, rec}].kept = true;
        }
    }
    return out;
}

// The record h stands on, written by another workstation over what the stopped save wrote:
// the shares taken back from it (its version raised, so that no copy loaded before is saved
// over it). Its entry says so first (T, the digest of the result), so that a roll-back
// stopped after the write does not take them back twice. Its line for the message in `taken`.
std::int16_t takeBackShares(dbHndl h, const tr4Entry& e, const std::vector<ShareEntry>& shares, QStringList* taken)
{
    engine::Table* t = dbData(h);
    if (!t) return -1;
    const bool history = historyTable(e.db);
    const QString now = digestOf(*t, cb::d4record(t), history);
    // Taken before a stop: done when the record holds the result, or no longer what it held
    // before the take (another workstation wrote it since: on the result, for the take's
    // write follows its mark at once).
    bool done = false;
    if (e.st == kTaken) {
        const QString result = e.sum.left(kDigestWidth).trimmed(), before = e.sum.mid(kDigestWidth).trimmed();
        done = now == result || (!before.isEmpty() && now != before);
    }
    std::map<int, Money> amounts;
    for (const ShareEntry& x : shares) amounts[x.field] += x.amount;
    if (!done) {
        for (const auto& [field, amount] : amounts) {
            const Money value = Money::fromDouble(z4readDouble(h, field)).value_or(Money());
            z4writeDouble((value - amount).toDouble(), h, field);
        }
        if (h == hDokument) dbf4raiseDokVersion(h);
        const QString result = digestOf(*t, cb::d4record(t), history);
        if (!rewriteEntry(e.no, {{F_ST, kTaken}, {F_SUM, result.leftJustified(kDigestWidth) + now}}) || flushLog() != 0
            || writeDurably(h) != 0)
            return -1;
        killpoint::reached("rollback-write", e.no);
    }
    const QString number = h == hDokument ? z4readStr(h, F_DK_NUMER).trimmed()
        : h == hKasa                      ? z4readStr(h, F_KS_NUMER).trimmed()
                                          : QString();
    for (const auto& [field, amount] : amounts)
        if (taken)
            *taken << trtext::rollbackShareTaken.arg(number, e.db)
                          .arg(e.rec)
                          .arg(dbFldName(h, field), fm4money(amount),
                               fm4money(Money::fromDouble(z4readDouble(h, field)).value_or(Money())));
    return clearCode(e.no);
}

// Undoes the NEW or REC entry at `index`: the record put back or removed while it holds
// what the save wrote; what another workstation wrote since is left (`left` names it,
// `recount` takes its goods); a line or cash record of a document in `rewritten` stays with it,
// and so does the header of one in `deletedOver` (its delete stays whole).
std::int16_t undoEntry(const std::vector<tr4Entry>& entries, std::size_t i, bool withSum, bool written,
                       const std::map<DocKey, QString>& rewritten, const std::map<DocKey, QString>& deletedOver,
                       const Shares& shares, QStringList& left, QStringList& kept, QStringList& taken,
                       std::set<DocKey>& takenFrom, std::set<Goods>& recount)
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
    // Its shares being taken back when a roll-back before this one stopped: done again
    // unless its record already holds the result.
    if (e.st == kTaken && !removal) {
        const auto share = shares.find({h, e.rec});
        if (share != shares.end() && !share->second.back.empty()) {
            if (h == hDokument) takenFrom.insert({z4readChars(h, F_DK_IDLAN), z4readLong(h, F_DK_IDF)});
            return takeBackShares(h, e, share->second.back, &taken);
        }
    }
    Found found = classify(h, e, image, withSum, written);
    // A line of a document another workstation saved since stays with that document; so do
    // the header, lines and cash record of a document whose delete stays whole.
    if (found == Found::Own && (lineOf(h, rewritten) || headerOf(h, deletedOver))) {
        Goods g;
        if (goodsOf(h, g)) recount.insert(g);
        // A payment's line stays judged so on a roll-back run again: the shares of the
        // paid documents follow it.
        return h == hKasa ? 0 : clearCode(e.no);
    }
    // The save's own write of a record for lines of which some stay: it stays for them,
    // less the shares of the lines taken back (the paid amount is what the standing lines pay).
    if (found == Found::Own && !removal && written && z4deleted(h) == 0) {
        const auto share = shares.find({h, e.rec});
        if (share != shares.end() && share->second.kept)
            return share->second.back.empty() ? clearCode(e.no) : takeBackShares(h, e, share->second.back, nullptr);
    }
    // Another workstation's write that built on the save's: it stays, less the shares of the
    // lines taken back.
    if (found == Found::Foreign && !removal && written && z4deleted(h) == 0) {
        const auto share = shares.find({h, e.rec});
        if (share != shares.end() && !share->second.back.empty()) {
            if (h == hDokument) takenFrom.insert({z4readChars(h, F_DK_IDLAN), z4readLong(h, F_DK_IDF)});
            return takeBackShares(h, e, share->second.back, &taken);
        }
    }
    if (found == Found::Foreign) {
        Goods g;
        const bool goods = goodsOf(h, g);
        if (goods) recount.insert(g);
        left << trtext::rollbackLeftRecord.arg(e.db).arg(e.rec)
                + (goods ? trtext::rollbackLeftGoods.arg(g.idt) : QString());
        return 0;
    }
    if (found == Found::Nothing) return clearCode(e.no);
    evntL[0] = e.rec;
    evntI[0] = removal ? 1 : 0;
    raiseEvent(EVNT_JOURNAL_UNDO, EVSRC_GENERAL, h);
    if (removal) {
        // A record stopped in its marked form carries the keys of its live image: they
        // follow the file's image first, so that its removal takes them all out.
        engine::Table* t = dbData(h);
        if (t && cb::d4record(t)[0] == '*') {
            const QByteArray live = liveImage(QByteArray(cb::d4record(t), t->recWidth()));
            if (t->rekey(e.rec, live.constData()) < 0) return -1;
        }
        // A document or cash record whose number others numbered on from stays as a
        // deleted record with its number, so that the series keeps it.
        HeldNumber n;
        if (heldNumber(h, n) && numberedAfter(entries, h, e.rec)) {
            writeHeldNumber(h, n, h == hDokument);
            kept << trtext::rollbackKeptNumber.arg(n.number, e.db).arg(e.rec);
        } else {
            z4blank(h);
        }
        z4delete(h);
    }
    // A stored document the stopped save numbered (an approval) goes back without the
    // number; when others numbered on from it, a removed record keeps it.
    HeldNumber given;
    const bool keepGiven = !removal && heldNumber(h, given) && numberedAfter(entries, h, e.rec);
    if (!removal) z4writeRecord(image, h);
    // The record is back on disk before its entry says so: a roll-back stopped in between
    // finds it put back, which it takes for nothing left to do (at worst the number kept
    // below is not kept: a gap, never a number held twice).
    if (writeDurably(h) != 0) return -1;
    if (keepGiven && z4readChars(h, h == hKasa ? F_KS_NUMWEW : F_DK_NUMWEW) != given.numwew) {
        const std::int32_t placed = appendHeldNumber(h, given);
        if (placed <= 0) return -1;
        kept << trtext::rollbackKeptNumber.arg(given.number, e.db).arg(placed);
        if (z4go(h, e.rec) != 0) return -1;
    }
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

// The index entries the stopped save gave the records it kept in the program, back in
// line with what their files hold (the kept image never reached them, or did: then
// nothing moves). Each KEY image is taken out where the index still holds it, whichever
// of them the index took last; a KEY entry without all its parts moved nothing yet.
std::int16_t rekeyKeptImages(const std::vector<tr4Entry>& entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if (e.code != kKey) continue;
        const dbHndl h = z4findTable(e.db);
        engine::Table* t = h != 0 ? dbData(h) : nullptr;
        if (!t || e.rec <= 0) return -1;
        if (e.rec > z4recCount(h)) continue;
        bool whole = false;
        QByteArray image = cp1250::fromUnicode(tr4EntryImage(entries, i, recordWidth(h), whole));
        if (!whole) continue;
        if (image.size() < t->recWidth()) image.append(QByteArray(t->recWidth() - image.size(), ' '));
        if (t->rekey(e.rec, image.constData()) < 0 || writeDurably(h) != 0) return -1;
    }
    return 0;
}

// The goods items of the stock lines the roll-back takes back (as they stand and as the
// journal had them before), and those an earlier, stopped roll-back noted: written into
// the journal as TOW entries before any record is undone, so that a roll-back stopped
// after removing a line still recalculates its item.
std::int16_t noteLinesToRecalculate(const std::vector<tr4Entry>& entries)
{
    std::vector<his4Item> items;
    const auto add = [&](const his4Item& item, bool known) {
        for (his4Item& o : items) {
            if (o.branch != item.branch || o.idm != item.idm || o.idt != item.idt) continue;
            if (!known && item.date < o.date) {
                o.date = item.date;
                return true;
            }
            return false;
        }
        items.push_back(item);
        return !known;
    };
    for (const tr4Entry& e : entries) {
        if (e.code != kTow) continue;
        const QStringList p = trimRight(e.buf).split(kSep);
        if (p.size() >= 4) add(his4Item{p[0], p[1].toInt(), p[2].toInt(), p[3]}, true);
    }
    std::vector<his4Item> fresh;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const tr4Entry& e = entries[i];
        if ((e.code != kNew && e.code != kRec && e.code != kKey) || !historyTable(e.db)) continue;
        const dbHndl h = z4findTable(e.db);
        if (h == 0 || h != hTowDok || e.rec <= 0 || e.rec > z4recCount(h) || z4go(h, e.rec) != 0) continue;
        his4Item item;
        // A kept image (KEY) never reached the file, but the save's history followed it:
        // its item is recalculated as well (an approval stopped before its lines were
        // written took from receipts the save did not journal).
        if (e.code != kKey && his4LineItem(item) && add(item, false)) fresh.push_back(item);
        bool whole = false;
        const QString image = e.code != kNew ? tr4EntryImage(entries, i, recordWidth(h), whole) : QString();
        if (whole && his4ImageItem(image, item) && add(item, false)) fresh.push_back(item);
    }
    for (const his4Item& item : fresh) {
        const QString buf
            = item.branch + kSep + QString::number(item.idm) + kSep + QString::number(item.idt) + kSep + item.date;
        if (appendEntry(kTow, QStringLiteral("TOW_DOK"), item.idt, buf) <= 0) return -1;
    }
    for (const his4Item& item : items) his4NoteItem(item);
    return fresh.empty() ? 0 : flushLog();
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
    if (no <= 0 || !rewriteEntry(no, {{F_ST, kKeeps}}) || flushLater() != 0) return -1;
    g_inJournal = true;
    killpoint::reached("journal-entry", no);
    return 0;
}

std::int16_t tr4Begin(std::int32_t mask, const QString& description)
{
    if (g_off != 0) return 0;
    if (g_handle != 0 || g_inJournal) return -1;
    // Another program of this workstation is in the middle of its operation.
    if (writerLives()) {
        suiteBeep();
        ib7msg(trtext::journalBusy, 48);
        return -1;
    }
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
    startObserving();
    return 0;
}

std::int16_t tr4Write(dbHndl h, std::int32_t rec, const QString& code)
{
    if (!g_inJournal || g_handle == 0) return -1;
    const QString name = dbTableName(h);
    if (!tableNameFits(name)) return -1;
    const QString image = z4readRecord(h);
    Logged l;
    l.history = historyTable(name);
    // A record just appended: what it holds now is the save's; one appended deleted
    // stays in its file deleted until the commit (its marked form).
    engine::Table* t = dbData(h);
    if (code == kNew && t) {
        l.last = l.onFile = digestOf(*t, cb::d4record(t), l.history);
        t->markAppended(rec);
    }
    // A removal needs no image: a NEW entry keeps its first part only.
    const qsizetype end = code == kRec ? image.size() : std::min<qsizetype>(image.size(), tr4BufWidth);
    l.name = name;
    l.no = appendImage(code, name, rec, image, end, sumText(l));
    if (l.no <= 0 || flushLater() != 0) return -1;
    if (t) g_logged[{t, rec}] = l;
    return 0;
}

namespace {
bool logged(dbHndl h, std::int32_t rec) { return g_logged.count({dbData(h), rec}) != 0; }
} // namespace

std::int16_t tr4LogRec(dbHndl h, std::int32_t rec)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || rec <= 0 || z4go(h, rec) != 0) return -1;
    // Named already (before its first change, or appended by this journal): the entry
    // there says what to do with it.
    if (logged(h, rec)) return 0;
    return tr4Write(h, rec, kRec);
}

std::int16_t tr4LogNew(dbHndl h, std::int32_t rec)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || rec <= 0 || z4go(h, rec) != 0) return -1;
    if (logged(h, rec)) return 0;
    return tr4Write(h, rec, kNew);
}

std::int32_t tr4Append(dbHndl h)
{
    if (g_off != 0) return z4append(h);
    if (!g_inJournal || g_handle == 0 || dbData(h) == nullptr) return -1;
    const QString name = dbTableName(h);
    if (!tableNameFits(name)) return -1;
    // The NEW entry is written by the observer of the engine's writes, with the number
    // the append takes, while the table's append bytes are held: it never names a record
    // of another workstation, and the record never reaches its table without it.
    g_armed = Armed{dbData(h), name, 0, 0};
    const std::int32_t rec = z4append(h);
    const Armed armed = g_armed;
    g_armed = Armed();
    if (rec <= 0 || armed.no <= 0 || armed.rec != rec) return -1;
    return rec;
}

std::int16_t tr4ArmAppend(dbHndl h)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || g_handle == 0 || dbData(h) == nullptr) return -1;
    const QString name = dbTableName(h);
    if (!tableNameFits(name)) return -1;
    g_armed = Armed{dbData(h), name, 0, 0};
    return 0;
}

std::int32_t tr4ArmedAppend()
{
    const Armed armed = g_armed;
    g_armed = Armed();
    if (g_off != 0) return 0;
    if (armed.no <= 0 || armed.rec <= 0) return -1;
    return static_cast<std::int32_t>(armed.rec);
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

std::int16_t tr4LogShare(dbHndl h, std::int32_t rec, const QString& field, Money amount, dbHndl by, std::int32_t byRec)
{
    if (g_off != 0) return 0;
    if (!g_inJournal || g_handle == 0 || rec <= 0 || byRec <= 0) return -1;
    const QString name = dbTableName(h), byName = dbTableName(by);
    if (!tableNameFits(name) || !tableNameFits(byName) || z4fieldNumber(h, field) <= 0) return -1;
    if (!amount.isZero()) g_shares.push_back({name, field, byName, rec, byRec, amount});
    return 0;
}

std::int16_t tr4Commit()
{
    if (g_off != 0) return 0;
    if (g_handle == 0) {
        g_inJournal = false;
        return -1;
    }
    // The save's three syncs, whatever it wrote:
    // 1. the journal: every entry of the save (the images before, the digests of what it
    //    wrote), before the data they guard reach the device;
    //    the DATA entry the last of them;
    // 2. the data: the records the engine kept and the marks of the appended ones are
    //    written now, behind their entries; then every table file the save wrote, in
    //    one sync of the file system;
    if (writeKeptBehindLog() != 0) return -1;
    if (z4syncDeferred() != 0) return -1;
    killpoint::reached("commit-data");
    // The deletes this save announced to the numbering are written whole: no longer pending
    // (a stop before the commit mark rolls back, and a number given meanwhile keeps its
    // delete whole).
    b4_EndOwnPending();
    // 3. the commit mark: BEGIN's code emptied.
    if (!rewriteEntry(1, {{F_CODE, QString()}}) || flushLog() != 0) return -1;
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
    // Another program of this workstation writes it now: left alone.
    if (writerLives()) return false;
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

namespace {
QString rollbackUser() { return a4User.USERFULLNAME.isEmpty() ? a4User.USERNAME : a4User.USERFULLNAME; }
constexpr std::int16_t kRollbackMinutes = 12;
} // namespace

std::int16_t tr4TakeRollbackLocks(const std::map<std::int32_t, std::int32_t>& stopped)
{
    const QString user = rollbackUser();
    // One order for every station (a save takes the documents section before the cash
    // section), so that the roll-back and a save never wait on each other.
    const std::int32_t order[] = {B4_FKEX, B4_DOK, B4_KASA};
    const auto takeOver = [&](std::int32_t bit) {
        const auto it = stopped.find(bit);
        return it != stopped.end()
            && b4_TakeForeign(bit, it->second, kRollbackMinutes, user, fl4.workstation, trtext::rollbackSection);
    };
    for (std::size_t k = 0; k < std::size(order); ++k) {
        const std::int32_t bit = order[k];
        // The stopped program's take becomes the roll-back's in one write.
        takeOver(bit);
        for (;;) {
            std::int16_t minutes = kRollbackMinutes;
            QString holder = user, station = fl4.workstation;
            if (b4_BeginSet(bit, minutes, holder, station, trtext::rollbackSection) == 0) break;
            // Another workstation took it once it was past its minutes, and may wait for a
            // later section that the stopped program still holds: those are let go, so
            // that its save ends and lets this one go.
            for (std::size_t later = k + 1; later < std::size(order); ++later)
                if (takeOver(order[later])) b4_EndSet(order[later]);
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
    // A failed save of this program: what the engine kept is written behind its entries
    // first, so that the roll-back finds the records as the save left them.
    closeLog();
    g_inJournal = false;
    if (!logExists()) return 0;
    g_handle = openLog();
    if (g_handle == 0) return 0;
    if (!isJournal(g_handle)) {
        closeLog();
        return 0;
    }
    // The roll-back is the journal's writer now: the other programs of the workstation
    // find it busy until it ends.
    if (z4lockAppend(g_handle) != 0) {
        closeLog();
        return 0;
    }
    const bool withSum = z4numFields(g_handle) >= F_SUM;
    const tr4Journal j = tr4ParseJournal(readEntries(g_handle), a4User.USERNAME);
    if (!j.unfinished()) {
        closeLog();
        return 0;
    }
    const std::vector<tr4Entry>& entries = j.entries;
    g_waitText = rollbackText(j);
    ib7showWait(trtext::rollbackTitle, g_waitText);
    // What a failed save of this program left unwritten in a record buffer is given up:
    // the records are read as they stand in their tables.
    for (dbHndl h = 1; h <= maxDatabases; ++h)
        if (DATA4* d = dbData(h); d != nullptr && h != g_handle) cb::d4changedVB(d, 0);

    // The sections the stopped program held become the roll-back's in one step each, so
    // that no other workstation saves between their end and the roll-back's take; those of
    // this program's own save stay held. The three that saves take in order are taken over
    // in that order (tr4TakeRollbackLocks).
    std::map<std::int32_t, std::int32_t> stopped;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].code != kB4) continue;
        const tr4Section s = tr4ParseSection(entries[i].buf);
        if (!s.ok) continue;
        if (s.bit == B4_FKEX || s.bit == B4_DOK || s.bit == B4_KASA)
            stopped[s.bit] = s.counter;
        else
            b4_TakeForeign(s.bit, s.counter, kRollbackMinutes, rollbackUser(), fl4.workstation,
                           trtext::rollbackSection);
    }

    const std::int16_t taken = tr4TakeRollbackLocks(stopped);
    if (taken == -1) return 0;
    if (taken != 0) return failRollBack();
    killpoint::reached("rollback-sections");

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
    if (z4lockAdded(3) != 0) {
        b4_EndSet(-1);
        ib7close();
        ib7show(16, trtext::rollbackLockedTitle, trtext::rollbackLockedText);
        closeLog();
        appEnd();
        return 0;
    }
    if (noteLinesToRecalculate(entries) != 0) return failRollBack();
    if (rekeyKeptImages(entries) != 0) return failRollBack();

    QStringList left, kept, sharesTaken;
    std::set<Goods> recount;
    std::set<DocKey> takenFrom;
    const bool keeps = entries.front().st == kKeeps || entries.front().st == kDataWritten;
    const std::map<DocKey, QString> rewritten = documentsRewritten(entries, withSum, keeps);
    const std::map<DocKey, DeletedOver> deletedOver = documentsDeletedOver(entries);
    // Both kinds of documents keep their records as they stand.
    std::map<DocKey, QString> whole = rewritten;
    std::map<DocKey, QString> deletedKeys;
    for (const auto& [key, d] : deletedOver) whole.emplace(key, d.text), deletedKeys.emplace(key, d.text);
    const Shares shares = sharesToTakeBack(entries, withSum, keeps, whole);
    for (std::size_t i = entries.size() - 1; i >= 1; --i) {
        const tr4Entry& e = entries[i];
        const bool written = !keeps || e.st == kWritten;
        if ((e.code == kNew || e.code == kRec)
            && undoEntry(entries, i, withSum, written, whole, deletedKeys, shares, left, kept, sharesTaken, takenFrom,
                         recount)
                != 0)
            return failRollBack();
    }
    if (completeDeletes(deletedOver, recount) != 0) return failRollBack();
    // The stock history of the lines put back, before the journal says it is done: a stop
    // in the recalculation rolls back again at the next start, which recalculates the
    // items its TOW entries name. Then the stock of what another workstation wrote since
    // is recounted from the history.
    his4RecalcUndone();
    for (const Goods& g : recount) {
        chk4Stan(g.branch, g.idm, g.idt);
        if (g.idm > 0) chk4Rezerwacja(g.branch, g.idm, g.idt);
    }

    if (clearCode(1) != 0) return failRollBack();
    z4flush(0);
    // A delete the stopped save announced to the numbering is decided now.
    std::vector<std::int32_t> headers;
    for (const tr4Entry& e : entries)
        if (e.rec > 0 && z4findTable(e.db) == hDokument) headers.push_back(e.rec);
    b4_ClearPending(B4_DOK, headers);
    b4_EndSet(-1);
    fl4remove(g_handle);
    g_handle = 0;
    ib7close();
    QString done = trtext::rollbackDone;
    if (!left.isEmpty()) done += kLineBreak + kLineBreak + trtext::rollbackLeft + kLineBreak + left.join(kLineBreak);
    // A document the shares were taken back from is named with them, not as left whole.
    QStringList rewrittenText;
    for (const auto& [key, text] : rewritten)
        if (takenFrom.count(key) == 0) rewrittenText << text;
    if (!rewrittenText.isEmpty())
        done += kLineBreak + kLineBreak + trtext::rollbackLeftDocuments + kLineBreak + rewrittenText.join(kLineBreak);
    if (!sharesTaken.isEmpty())
        done += kLineBreak + kLineBreak + trtext::rollbackSharesTaken + kLineBreak + sharesTaken.join(kLineBreak);
    if (!kept.isEmpty())
        done += kLineBreak + kLineBreak + trtext::rollbackKeptNumbers + kLineBreak + kept.join(kLineBreak);
    if (!deletedOver.empty()) {
        done += kLineBreak + kLineBreak + trtext::rollbackDeletedNumbers;
        for (const auto& [key, d] : deletedOver) done += kLineBreak + d.text;
    }
    ib7msg(done, 48);
    return 0;
}

bool tr4InJournal() { return g_inJournal; }
dbHndl tr4Handle() { return g_handle; }

void tr4resetForTests()
{
    stopObserving();
    g_logged.clear();
    g_shares.clear();
    g_armed = Armed();
    g_pending = false;
    g_handle = 0;
    g_inJournal = false;
    g_off = 0;
}

std::int16_t tr4writeDataForTests() { return writeKeptBehindLog(); }
