/*
 * Keeps a table of dictionary entries, found by branch, group and number, and answers lookups from
 * memory for registered groups and from the table for the others. A change is made under the lock
 * of one control record, written out, and followed by a step of the counter in that record.
 * Readers compare that counter with the one they last loaded, at most once per interval unless
 * forced, and reload the registered groups when it differs. All of this shares one table handle,
 * set by slow4open or slow4adopt, and one current record, so several functions put the table's
 * position or state back after use.
 */
#include "data/dictionary.h"

#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "platform/engine/c4.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// Field numbers follow the order of the rows in slow4defFields, counted from 1. The five texts are
// consecutive, so the code reaches them as F_TEXT1 + 0 to F_TEXT1 + 4.
enum : int { F_IDLAN = 1, F_GRUPA, F_NR, F_DEF, F_FLAG, F_TEXT1 };

const QString kTable = QStringLiteral("SLOWNIK");
const QString kTagNr = QStringLiteral("SLOW_NR");
const QString kTagTx1 = QStringLiteral("SLOW_TX1");
const QString kTagTx2 = QStringLiteral("SLOW_TX2");
constexpr int kLastNumber = 998;
constexpr std::int32_t kCounterLimit = 999999;
constexpr std::int64_t kCheckInterval = 9999; // ms: a comparison at most every 10 s

// A registered group and its slots in g_cache, first and last included. The starting 0 and -1
// stand for no slots: the size comes to -1 - 0 + 1 = 0, and the loops that require s >= 1 do not
// run.
struct Group {
    QString branch;
    int group = 0; // 0: free
    int first = 0;
    int last = -1;
    bool operator==(const Group&) const = default;
};

// One table record held in memory. The comparison lets slow4reload tell whether a reload brought
// anything new.
struct Entry {
    QString branch;
    int group = 0;
    int number = 0;
    bool isDefault = false;
    QString flag;
    std::array<QString, 5> text;
    bool operator==(const Entry&) const = default;
};

dbHndl g_h = 0;
// The counter as last read from the table, against which slow4refresh compares. slow4touch does
// not update it, so this workstation's own change also leads to a reload at a later comparison.
std::int32_t g_counter = 0;
// Record number of the control record, 0 when it was not found. Without it ControlLock fails and
// slow4refresh does nothing.
std::int32_t g_controlRec = 0;
std::array<Group, slowMaxGroups + 1> g_groups; // 1-based
std::vector<Entry> g_cache(slowCacheStep + 1); // 1-based
// The next slot to fill. Slots 1 to g_nextFree - 1 hold entries; slot 0 stays unused, so that 0
// can mean "not found".
int g_nextFree = 1;
std::int64_t g_lastCheck = 0;
bool g_frozen = false;
std::int32_t g_generation = 0; // moves whenever a reload changed what the cache holds
// How many ControlLock objects currently hold the lock, one inside another.
int g_lockDepth = 0;

QString field(int n) { return z4readStr(g_h, n); }

// Finds the control record and reads its counter: true when both are there.
bool findControlRecord()
{
    g_controlRec = 0;
    g_counter = 0;
    // The control record is an ordinary record under branch "X", group 0, number 1. The seek
    // leaves the table standing on it, which the counter read here and the repair in
    // slow4controlRecord depend on.
    if (z4recCount(g_h) > 0 && z4tagExists(g_h, kTagNr) && slow4seekNr(QStringLiteral("X"), 0, 1) == 0) {
        g_controlRec = z4recNo(g_h);
        g_counter = static_cast<std::int32_t>(ut7val(field(F_TEXT1)));
    }
    // When the record exists but its counter is not above 0, the result is false while
    // g_controlRec stays set. slow4controlRecord uses that to tell a spoilt counter from a missing
    // record.
    return g_controlRec > 0 && g_counter > 0;
}

// Runs `each` on every entry of a group from number `start` to 998 in number order,
// the table's own state put back afterwards. `each` returns false to stop.
template <class F> void forEachEntry(const QString& branch, int group, int start, F&& each)
{
    if (g_h == 0) return;
    const std::int16_t cell = db4StateSave(g_h);
    QString tag = kTagNr;
    z4setFilterExpr(g_h, QString());
    // Numbers are padded to three characters, so key order is number order: for branch "A", group
    // 2 and start 0 the range runs from "A  2  0" to "A  2998".
    z4setRange(g_h, RANGE_KEYS, tag, slow4keyNr(branch, group, start), slow4keyNr(branch, group, kLastNumber));
    for (std::int16_t r = z4top(g_h); r == 0; r = z4skip(g_h, 1))
        if (!each()) break;
    if (cell) db4StateLoad(cell);
}

// Holds the control record's lock for a change (the outermost holder takes and frees
// it), so the counter and new numbers are read and written by one workstation at once.
class ControlLock {
public:
    ControlLock()
    {
        // An inner lock takes nothing and keeps result_ at 0, so functions that lock can call each
        // other. The outermost one fails with -1 when there is no control record to lock.
        if (g_lockDepth == 0) {
            result_ = g_controlRec > 0
                ? c4lockRetry(g_h, QStringLiteral("Zmiana słownika"), [] { return z4lock(g_h, g_controlRec); })
                : std::int16_t(-1);
        }
        // Only a successful lock is counted, and the destructor tests the same result before it
        // counts down; a failed object therefore neither shifts the depth nor frees a lock held by
        // another.
        if (result_ == 0) ++g_lockDepth;
    }
    ~ControlLock()
    {
        if (result_ == 0 && --g_lockDepth == 0) z4flush(g_h); // writes and lets go
    }
    std::int16_t result() const { return result_; }

private:
    std::int16_t result_ = 0;
};

// Writes the table's changes; the locks stay while a ControlLock holds them.
void writeNow()
{
    if (g_lockDepth > 0)
        cb::d4flush(dbData(g_h));
    else
        z4flush(g_h);
}

// The highest entry number of a group in the table, 0 for an empty group.
int tableHighest(const QString& branch, int group)
{
    // Reads the table and not the cache, so entries that other workstations added since the last
    // reload count as well. slow4addEntry needs this to choose a free number.
    int highest = 0;
    forEachEntry(branch, group, 0, [&] {
        highest = std::max<int>(highest, z4readLong(g_h, F_NR));
        return true;
    });
    return highest;
}

QString entryField(const Entry& e, int n)
{
    // The default mark, the flag and the texts can be asked for; any other field number gives "?".
    if (n == F_DEF) return e.isDefault ? QStringLiteral("x") : QString();
    if (n == F_FLAG) return e.flag;
    if (n >= F_TEXT1 && n <= F_TEXT1 + 4) return e.text[static_cast<std::size_t>(n - F_TEXT1)];
    return QStringLiteral("?");
}

Entry currentEntry()
{
    Entry e;
    e.branch = field(F_IDLAN);
    e.group = z4readLong(g_h, F_GRUPA);
    e.number = z4readLong(g_h, F_NR);
    e.isDefault = field(F_DEF) == QLatin1String("x");
    e.flag = field(F_FLAG);
    for (int i = 0; i < 5; ++i) e.text[static_cast<std::size_t>(i)] = field(F_TEXT1 + i);
    return e;
}

// Compares without regard to case or outer blanks. A blank text would be a prefix of every value,
// so slow4scanGroup and findNumber turn it away before calling this.
bool matches(const QString& value, const QString& text, bool exact)
{
    const QString v = cp1250::upperText(value.trimmed());
    const QString t = cp1250::upperText(text.trimmed());
    return exact ? v == t : v.startsWith(t);
}

// The first entry from `start` on (number order) that passes `test`: its number, or 0.
template <class T> int firstEntry(const QString& branch, int group, int start, T&& test, Entry* found = nullptr)
{
    // For a registered group the cache has the final word: a miss there returns 0 without a look
    // at the table. The slots are in number order because slow4loadGroup fills them through
    // forEachEntry, so both paths find the lowest matching number.
    if (const int g = slow4findGroup(branch, group)) {
        const Group& x = g_groups[static_cast<std::size_t>(g)];
        for (int s = x.first; s >= 1 && s <= x.last; ++s) {
            const Entry& e = g_cache[static_cast<std::size_t>(s)];
            if (e.number >= start && test(e)) {
                if (found) *found = e;
                return e.number;
            }
        }
        return 0;
    }
    int number = 0;
    // The callback's result steers the walk: true goes on to the next entry, false ends it at the
    // match.
    forEachEntry(branch, group, start, [&] {
        const Entry e = currentEntry();
        if (!test(e)) return true;
        number = e.number;
        if (found) *found = e;
        return false;
    });
    return number;
}

} // namespace

// =====================================================================================
// Definition and opening
// =====================================================================================
void slow4defFields(dbFieldList& fields)
{
    struct Row {
        const char* name;
        const char* type;
        int len;
    };
    // The order of the rows fixes the field numbers, so a row added in the middle would shift the
    // F_ constants that read and write the table.
    static const Row rows[]
        = {{"IDLAN", "C", 1},  {"GRUPA", "N", 3},  {"NR", "N", 3},     {"DEF", "C", 1},    {"FLAG", "C", 1},
           {"TEXT1", "C", 50}, {"TEXT2", "C", 20}, {"TEXT3", "C", 20}, {"TEXT4", "C", 20}, {"TEXT5", "C", 20}};
    fields.assign(std::size(rows), dbFieldDef{});
    for (std::size_t i = 0; i < std::size(rows); ++i)
        fl4defField(fields[i], QString::fromLatin1(rows[i].name), QString::fromLatin1(rows[i].type), rows[i].len, 0);
}

void slow4defTags(dbTagList& tags)
{
    // All three tags begin with the branch and the group padded to three characters. slow4keyNr
    // and slow4keyText build their keys to the same pattern, so an expression here and its key
    // function have to change together.
    tags.assign(3, dbTagDef{});
    fl4defTag(tags[0], kTagNr, QStringLiteral("IDLAN + STR(GRUPA,3,0) + STR(NR,3,0)"), QString());
    fl4defTag(tags[1], kTagTx1, QStringLiteral("IDLAN + STR(GRUPA,3,0) + UPPER(TEXT1)"), QString());
    fl4defTag(tags[2], kTagTx2, QStringLiteral("IDLAN + STR(GRUPA,3,0) + UPPER(TEXT2)"), QString());
}

dbHndl slow4open(int mode)
{
    dbFieldList fields;
    dbTagList tags;
    slow4defFields(fields);
    slow4defTags(tags);
    g_h = fl4open(kTable, fl4.dataFolder, fl4.indexFolder, fields, tags, mode);
    // Opening can also write: slow4initCache makes the control record when the table has none.
    // After a failed open g_h is 0, and the cache is left as it was.
    if (g_h != 0) {
        z4hideDeleted(g_h, -1);
        slow4initCache();
    }
    return g_h;
}

dbHndl slow4handle() { return g_h; }

// Switches to a table opened elsewhere and returns the former handle, so that the caller can put
// it back. The registered groups are dropped along with their slots. Unlike slow4open it looks for
// the control record but does not create one.
dbHndl slow4adopt(dbHndl h)
{
    const dbHndl before = g_h;
    g_h = h;
    g_groups = {};
    slow4clearCache();
    // The interval starts now, so the first unforced comparison on this table waits until it has
    // passed.
    g_lastCheck = sysclock::tickMs();
    g_controlRec = 0;
    g_counter = 0;
    if (g_h != 0 && dbData(g_h)) {
        const std::int16_t cell = db4StateSave(g_h);
        findControlRecord();
        if (cell) db4StateLoad(cell);
    }
    return before;
}
std::int32_t slow4counter() { return g_counter; }
std::int32_t slow4generation() { return g_generation; }

int slow4initCache()
{
    if (g_h == 0 || !dbData(g_h)) return -1;
    slow4clearCache();
    g_lastCheck = sysclock::tickMs();
    return slow4controlRecord();
}

// Returns 0 when a control record with a usable counter is there at the end, found, repaired or
// made; 1 when there is no table, the file lock was refused or the append failed.
int slow4controlRecord()
{
    if (g_h == 0 || !dbData(g_h)) return 1;
    const std::int16_t cell = db4StateSave(g_h);
    int result = 0;
    if (!findControlRecord()) {
        // Made once: under the file lock the record is looked for again, so of two
        // workstations that found it missing at once only the first makes it.
        const std::int16_t locked
            = c4lockRetry(g_h, QStringLiteral("Zakładanie słownika"), [] { return z4lockAll(g_h); });
        if (locked != 0) {
            result = 1;
        } else if (!findControlRecord()) {
            // The search just made left the table on the spoilt record, so the write goes there.
            if (g_controlRec > 0) {
                // A control record whose counter was spoilt starts again at 1 (a second
                // record would be found after it never).
                z4writeStr(QStringLiteral("1"), g_h, F_TEXT1);
                g_counter = 1;
            } else if (z4appendStart(g_h, 0) == 0) {
                // Branch, group and number have to match the key that findControlRecord seeks, or
                // the record would not be found again.
                z4writeStr(QStringLiteral("X"), g_h, F_IDLAN);
                z4writeLong(0, g_h, F_GRUPA);
                z4writeLong(1, g_h, F_NR);
                z4writeStr(QStringLiteral("1"), g_h, F_TEXT1);
                z4writeStr(QStringLiteral("Dane kontrolne"), g_h, F_TEXT1 + 1);
                const std::int32_t rec = z4append(g_h);
                if (rec > 0) {
                    g_controlRec = rec;
                    g_counter = 1;
                } else {
                    result = 1;
                }
            } else {
                result = 1;
            }
        }
        // Writes the new or repaired record and lets go of the file lock.
        z4flush(g_h);
    }
    if (cell) db4StateLoad(cell);
    return result;
}

int slow4reindex(const QString& tableName)
{
    if (tableName != kTable) return -1;
    dbTagList tags;
    slow4defTags(tags);
    return dbf4rebuildTable(kTable, tags, nullptr);
}

// =====================================================================================
// Keys and the cache
// =====================================================================================
// A negative number gives the group's own key, branch and group alone: the prefix every
// tag of the table shares for that group, so a lookup list over the text tags finds it too.
QString slow4keyNr(const QString& branch, int group, int number)
{
    // Branch "A", group 2 and number 15 give "A  2 15", the form STR(..., 3, 0) produces in the
    // tag.
    const QString key = branch + QString::number(group).rightJustified(3, QLatin1Char(' '));
    return number < 0 ? key : key + QString::number(number).rightJustified(3, QLatin1Char(' '));
}

QString slow4keyText(const QString& branch, int group, const QString& text)
{
    // Upper case because the text tags index UPPER(TEXT1) and UPPER(TEXT2). The text is not
    // padded, so a key may cover just the beginning of an entry's text.
    return branch + QString::number(group).rightJustified(3, QLatin1Char(' ')) + cp1250::upperText(text);
}

int slow4findGroup(const QString& branch, int group)
{
    for (int g = 1; g <= slowMaxGroups; ++g) {
        const Group& x = g_groups[static_cast<std::size_t>(g)];
        // The test against 0 keeps a question about group 0 from matching a free place. The result
        // is a 1-based index, with 0 for a group that is not registered.
        if (x.group != 0 && x.group == group && x.branch == branch) return g;
    }
    return 0;
}

// Only registers the group; its entries come with the next slow4reload. Until then the lookups
// take it for a cached group without entries, so a reload or a forced refresh has to follow.
// Returns -1 when all places are taken, and 0 for a group already registered.
int slow4cacheGroup(const QString& branch, int group)
{
    if (slow4findGroup(branch, group)) return 0;
    for (int g = 1; g <= slowMaxGroups; ++g) {
        Group& x = g_groups[static_cast<std::size_t>(g)];
        if (x.group != 0) continue;
        x = Group{branch, group, 0, -1};
        return 0;
    }
    return -1;
}

int slow4uncacheGroup(const QString& branch, int group)
{
    // Frees the place at once. The entries stay in g_cache, out of reach, until the next reload
    // rebuilds it.
    if (const int g = slow4findGroup(branch, group)) g_groups[static_cast<std::size_t>(g)] = Group{};
    return 0;
}

int slow4findInGroup(int groupEntry, int number)
{
    if (groupEntry < 1 || groupEntry > slowMaxGroups) return 0;
    const Group& x = g_groups[static_cast<std::size_t>(groupEntry)];
    for (int s = x.first; s >= 1 && s <= x.last; ++s)
        if (g_cache[static_cast<std::size_t>(s)].number == number) return s;
    return 0;
}

// Empties the slots only. g_groups keeps its registrations, which slow4reload walks to fill the
// slots again.
void slow4clearCache()
{
    g_cache.assign(slowCacheStep + 1, Entry{});
    g_nextFree = 1;
}

// Appends the group's entries behind those already loaded: with g_nextFree at 5, a group of three
// takes slots 5 to 7. An empty group returns -1 with first and last at 0.
int slow4loadGroup(const QString& branch, int group, int& first, int& last)
{
    first = 0;
    last = 0;
    const int start = g_nextFree;
    forEachEntry(branch, group, 0, [&] {
        // The cache grows by slowCacheStep slots at a time, so most entries are stored without a
        // new allocation.
        if (g_nextFree >= static_cast<int>(g_cache.size())) g_cache.resize(g_cache.size() + slowCacheStep);
        g_cache[static_cast<std::size_t>(g_nextFree++)] = currentEntry();
        return true;
    });
    if (g_nextFree == start) return -1;
    first = start;
    last = g_nextFree - 1;
    return 0;
}

int slow4reload()
{
    // Copies only the slots in use, so unused ones play no part in the comparison at the end.
    const std::vector<Entry> before(g_cache.begin() + 1, g_cache.begin() + g_nextFree);
    const std::array<Group, slowMaxGroups + 1> groupsBefore = g_groups;
    slow4clearCache();
    // The counter is read before the entries: a change written meanwhile moves it again,
    // and the next comparison loads that change.
    const int control = slow4controlRecord();
    const std::int16_t cell = g_h ? db4StateSave(g_h) : std::int16_t(0);
    for (int g = 1; g <= slowMaxGroups; ++g) {
        Group& x = g_groups[static_cast<std::size_t>(g)];
        if (x.group == 0) continue;
        int first = 0, last = 0;
        if (slow4loadGroup(x.branch, x.group, first, last) != 0) {
            // Once unregistered, the group is looked up in the table, so entries added to it later
            // are still found.
            x = Group{}; // an empty group is never cached
            continue;
        }
        x.first = first;
        x.last = last;
    }
    if (cell) db4StateLoad(cell);
    // Both the groups' slot ranges and the entries are compared. A counter moved without a visible
    // change, or by a group not registered here, leaves the generation alone.
    if (g_groups != groupsBefore
        || !std::equal(before.begin(), before.end(), g_cache.begin() + 1, g_cache.begin() + g_nextFree))
        ++g_generation;
    return control;
}

// Loads changes made by any workstation. A force of -1 skips the interval and the counter
// comparison, but a frozen cache, a group that is not registered or a missing control record still
// ends the call. Group 0 stands for no particular group and passes the registration test.
int slow4refresh(const QString& branch, int group, int force)
{
    if (g_frozen || g_h == 0) return 0;
    const std::int64_t now = sysclock::tickMs();
    // With the last check at 20000 ms, a call at 29999 returns here and one at 30000 goes on to
    // compare.
    if (force != -1 && now - g_lastCheck <= kCheckInterval) return 0;
    if (group > 0 && !slow4findGroup(branch, group)) return 0;
    if (g_controlRec <= 0) return 0;
    const std::int32_t back = z4recNo(g_h);
    std::int32_t counter = g_counter;
    // If the control record cannot be reached, counter keeps the known value, and an unforced call
    // then ends without a reload.
    if (z4go(g_h, g_controlRec) == 0) counter = static_cast<std::int32_t>(ut7val(field(F_TEXT1)));
    // Reading the counter moved the table, so the caller's record is restored, provided there was
    // a valid one.
    if (back > 0 && back != g_controlRec && back <= z4recCount(g_h)) z4go(g_h, back);
    g_lastCheck = now;
    // A forced refresh reads the table whatever the counter says: a program that moves the
    // counter before its write (as older data sets' programs may) leaves it unchanged after
    // a comparison made between the two.
    if (counter == g_counter && force != -1) return 0;
    return slow4reload();
}

bool slow4freeze(bool on)
{
    const bool was = g_frozen;
    // The refresh has to come before g_frozen is set, because a frozen cache refuses even a forced
    // one. The entries are thus current at the moment they are frozen. Returning the former state
    // lets a nested caller restore it.
    if (on && !was) slow4refresh(QString(), 0, -1);
    g_frozen = on;
    return was;
}

// Steps the counter so that readers notice a change. Returns 0 when done, -1 without a control
// record, -2 when the lock or the record could not be had and -3 when the record is not the
// expected one; a positive lock result is passed on.
int slow4touch()
{
    if (g_controlRec <= 0) return -1;
    ControlLock lock;
    if (lock.result() != 0) return lock.result() < 0 ? -2 : lock.result();
    const std::int32_t back = z4recNo(g_h);
    if (z4go(g_h, g_controlRec) != 0) return -2;
    // Guards against counting up a text field of some other record: the one at g_controlRec must
    // still carry group 0 and number 1.
    if (z4readLong(g_h, F_GRUPA) != 0 || z4readLong(g_h, F_NR) != 1) return -3;
    // Read again under the lock: another workstation may have moved it meanwhile.
    std::int32_t n = static_cast<std::int32_t>(ut7val(field(F_TEXT1))) + 1;
    // Wraps to 1 and not 0, since findControlRecord takes 0 for a spoilt counter. Readers test for
    // a difference and not for a larger value, so the step from 999999 to 1 is noticed too.
    if (n > kCounterLimit) n = 1;
    z4writeStr(QString::number(n), g_h, F_TEXT1);
    writeNow();
    if (back >= 1 && back <= z4recCount(g_h)) z4go(g_h, back);
    return 0;
}

// =====================================================================================
// Reading
// =====================================================================================
QString slow4cacheField(int slot, int fieldNo)
{
    if (slot < 1 || slot >= static_cast<int>(g_cache.size())) return QStringLiteral("?");
    return entryField(g_cache[static_cast<std::size_t>(slot)], fieldNo);
}

// A missing entry 7 reads as "?7". In a registered group this holds for the first text and the
// other fields come back empty; in a group read from the table it holds for whichever field was
// asked for. The table path also moves the current record.
QString slow4getText(const QString& branch, int group, int number, int fieldNo)
{
    slow4refresh(branch, group, 0);
    if (const int g = slow4findGroup(branch, group)) {
        if (const int slot = slow4findInGroup(g, number)) return slow4cacheField(slot, fieldNo);
        return fieldNo == F_TEXT1 ? QStringLiteral("?") + QString::number(number) : QString();
    }
    if (g_h == 0 || slow4seekNr(branch, group, number) != 0) return QStringLiteral("?") + QString::number(number);
    return entryField(currentEntry(), fieldNo);
}

// A registered group answers with its number of slots, another with its highest entry number. The
// two agree as long as the numbers run from 1 without gaps.
int slow4groupSize(const QString& branch, int group)
{
    slow4refresh(branch, group, 0);
    if (const int g = slow4findGroup(branch, group)) {
        const Group& x = g_groups[static_cast<std::size_t>(g)];
        return std::max(0, x.last - x.first + 1);
    }
    return tableHighest(branch, group);
}

int slow4highestNr(const QString& branch, int group)
{
    slow4refresh(branch, group, 0);
    if (const int g = slow4findGroup(branch, group)) {
        const Group& x = g_groups[static_cast<std::size_t>(g)];
        int highest = 0;
        for (int s = x.first; s >= 1 && s <= x.last; ++s)
            highest = std::max(highest, g_cache[static_cast<std::size_t>(s)].number);
        return highest;
    }
    return tableHighest(branch, group);
}

int slow4defaultNr(const QString& branch, int group, int start)
{
    slow4refresh(branch, group, 0);
    const int n = firstEntry(branch, group, start, [](const Entry& e) { return e.isDefault; });
    if (n > 0) return n;
    // With no marked entry, a search from the start of the group falls back to number 1, while a
    // search from a later number reports -1.
    return start == 0 ? 1 : -1;
}

QString slow4defaultText(const QString& branch, int group, int start, int fieldNo)
{
    slow4refresh(branch, group, 0);
    Entry e;
    if (firstEntry(
            branch, group, start, [](const Entry& x) { return x.isDefault; }, &e)
        > 0)
        return entryField(e, fieldNo);
    // Without a marked entry the group's first one serves as the default, whatever its number. A
    // search with a start above 0 skips this and gives an empty text.
    if (start == 0
        && firstEntry(
               branch, group, 0, [](const Entry&) { return true; }, &e)
            > 0)
        return entryField(e, fieldNo);
    return QString();
}

// Works on the cache alone and does not refresh it. groupEntry is an index from slow4findGroup;
// findNumber asks for it after its own refresh, because a reload may unregister an emptied group.
int slow4scanGroup(int groupEntry, const QString& text, int fieldNo, bool exact)
{
    if (groupEntry < 1 || groupEntry > slowMaxGroups || text.trimmed().isEmpty()) return -1;
    const Group& x = g_groups[static_cast<std::size_t>(groupEntry)];
    for (int s = x.first; s >= 1 && s <= x.last; ++s) {
        const Entry& e = g_cache[static_cast<std::size_t>(s)];
        if (matches(entryField(e, fieldNo), text, exact)) return e.number;
    }
    return -1;
}

namespace {

int findNumber(const QString& branch, int group, const QString& text, int fieldNo, bool exact)
{
    slow4refresh(branch, group, 0);
    if (text.trimmed().isEmpty()) return -1;
    if (const int g = slow4findGroup(branch, group)) return slow4scanGroup(g, text, fieldNo, exact);
    const int n
        = firstEntry(branch, group, 0, [&](const Entry& e) { return matches(entryField(e, fieldNo), text, exact); });
    return n > 0 ? n : -1;
}

} // namespace

int slow4findNrPrefix(const QString& branch, int group, const QString& text, int fieldNo)
{
    return findNumber(branch, group, text, fieldNo, false);
}

int slow4findNr(const QString& branch, int group, const QString& text, int fieldNo)
{
    return findNumber(branch, group, text, fieldNo, true);
}

int slow4nrOrDefault(const QString& branch, int group, const QString& text)
{
    const QString t = text.trimmed();
    // The lowest number wins among several matches: with "Przelew" as 2 and "Przelew 7 dni" as 3,
    // the text "przelew" gives 2 and "przelew 7" gives 3. Blank or unmatched text leads to the
    // group's default.
    const int n = t.isEmpty() ? -1 : slow4findNrPrefix(branch, group, t, F_TEXT1);
    return n > 0 ? n : slow4defaultNr(branch, group, 0);
}

std::int16_t slow4seekText(const QString& branch, int group, const QString& text, int fieldNo)
{
    const QString t = text.trimmed();
    // The third to fifth texts have no tag to seek in, so they give 3, as a blank text does.
    if (t.isEmpty() || (fieldNo >= F_TEXT1 + 2 && fieldNo <= F_TEXT1 + 4)) return 3;
    if (fieldNo != F_TEXT1 && fieldNo != F_TEXT1 + 1) return 0;
    return z4seek(g_h, fieldNo == F_TEXT1 ? kTagTx1 : kTagTx2, slow4keyText(branch, group, t));
}

std::int16_t slow4seekTextExact(const QString& branch, int group, const QString& text, int fieldNo)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || (fieldNo >= F_TEXT1 + 2 && fieldNo <= F_TEXT1 + 4)) return 3;
    if (fieldNo != F_TEXT1 && fieldNo != F_TEXT1 + 1) return 0;
    return z4seekField(g_h, fieldNo == F_TEXT1 ? kTagTx1 : kTagTx2, slow4keyText(branch, group, t), fieldNo, t);
}

std::int16_t slow4seekNr(const QString& branch, int group, int number)
{
    if (g_h == 0) return 3;
    // A filter left on the table could hide the entry, so it is cleared and not put back. On
    // success the table stands on the entry, which the writing functions rely on.
    z4setFilterExpr(g_h, QString());
    return z4seek(g_h, kTagNr, slow4keyNr(branch, group, number));
}

// =====================================================================================
// Writing
// =====================================================================================
int slow4addEntry(const QString& branch, int group, const QString& text1, const QString& text2, const QString& text3,
                  const QString& flag, bool isDefault, const QString& text4, const QString& text5)
{
    if (g_h == 0) return -1;
    ControlLock lock;
    if (lock.result() != 0) return -1;
    // Taken from the table while the lock is held, so two workstations cannot pick the same
    // number. An empty group starts at 1, and gaps below the highest number are not filled.
    const int number = tableHighest(branch, group) + 1;
    if (z4appendStart(g_h, 0) != 0) return -1;
    z4writeStr(branch, g_h, F_IDLAN);
    z4writeLong(group, g_h, F_GRUPA);
    z4writeLong(number, g_h, F_NR);
    z4writeStr(isDefault ? QStringLiteral("x") : QString(), g_h, F_DEF);
    z4writeStr(flag, g_h, F_FLAG);
    const QString texts[] = {text1, text2, text3, text4, text5};
    for (int i = 0; i < 5; ++i) z4writeStr(texts[i], g_h, F_TEXT1 + i);
    if (z4append(g_h) <= 0) return -1;
    writeNow();
    // The counter moves once the entry is on disk: a workstation that sees the new
    // counter finds the new entry.
    slow4touch();
    return number;
}

int slow4putEntry(const QString& branchIn, int group, int number, const QString& text1, const QString& text2,
                  const QString& text3, const QString& flag, bool isDefault)
{
    const QString branch = branchIn.isEmpty() ? fl4.branchId : branchIn;
    if (g_h == 0) return -1;
    ControlLock lock;
    if (lock.result() != 0) return -1;
    // A missing entry is added at the end of the group, so it may get another number than the one
    // asked for. The result is then that new number, whereas updating an existing entry returns 0.
    if (slow4seekNr(branch, group, number) != 0)
        return slow4addEntry(branch, group, text1, text2, text3, flag, isDefault, QString(), QString());
    const std::int32_t rec = z4recNo(g_h);
    const QString texts[] = {text1, text2, text3};
    const bool sameName = field(F_TEXT1) == text1.trimmed();
    QList<int> changes;
    // With the same first text only empty fields are filled, so texts edited by users survive;
    // with a different one all three are replaced. The flag and the default mark are used just for
    // a new entry.
    for (int i = 0; i < 3; ++i)
        if (!sameName || field(F_TEXT1 + i).isEmpty()) changes << i;
    // Nothing to write means the counter stays too, which spares other workstations a reload.
    if (changes.isEmpty()) return 0;
    if (z4go(g_h, rec) != 0) return -1;
    for (int i : changes) z4writeStr(texts[i], g_h, F_TEXT1 + i);
    writeNow();
    slow4touch();
    return 0;
}

// Overwrites one field of an existing entry. Returns 1 when the table, the lock or the entry is
// missing, and does not create an entry.
int slow4setText(const QString& text, const QString& branch, int group, int number, int fieldNo)
{
    if (g_h == 0) return 1;
    ControlLock lock;
    if (lock.result() != 0) return 1;
    if (slow4seekNr(branch, group, number) != 0) return 1;
    z4writeStr(text, g_h, fieldNo);
    writeNow();
    slow4touch();
    return 0;
}

namespace {
// A lock that outlives a single call: it is held from slow4holdForAdd to slow4releaseAdd. Writes
// made in between nest inside it, so they flush without giving the lock up.
std::unique_ptr<ControlLock> g_heldForAdd;
} // namespace

int slow4holdForAdd()
{
    if (g_h == 0) return -1;
    // Repeated holds do not add up, so one slow4releaseAdd ends them all.
    if (g_heldForAdd) return 0;
    auto lock = std::make_unique<ControlLock>();
    if (const int r = lock->result(); r != 0) return r;
    g_heldForAdd = std::move(lock);
    return 0;
}

void slow4releaseAdd() { g_heldForAdd.reset(); }

// Marks the entry with this number as default and clears the mark on the group's other entries,
// unless mode is 2, which leaves those marks standing.
int slow4setDefault(const QString& branch, int group, int number, int mode)
{
    if (g_h == 0) return 0;
    ControlLock lock;
    if (lock.result() != 0) return 0;
    forEachEntry(branch, group, 0, [&] {
        const bool mine = z4readLong(g_h, F_NR) == number;
        if (mine || mode != 2) {
            const QString mark = mine ? QStringLiteral("x") : QString();
            // Entries whose mark is already right are not rewritten.
            if (field(F_DEF) != mark) {
                z4writeStr(mark, g_h, F_DEF);
                // Flushes the data without z4flush, which would let go of the control record's
                // lock in the middle of the loop.
                cb::d4flush(dbData(g_h));
            }
        }
        return true;
    });
    slow4touch();
    writeNow();
    return 0;
}

// =====================================================================================
// Default content
// =====================================================================================
namespace {

struct DefaultEntry {
    const char* text1;
    const char* text2;
    const char* text3;
    const char* flag;
    int isDefault; // 1 yes; 2 unless the publisher profile; 3 with the publisher profile
};

struct DefaultGroup {
    int group;
    int percent; // the progress shown before it is filled; -1 none
    std::vector<DefaultEntry> entries;
};

// The order inside a group matters: slow4addEntry numbers the entries of an empty group 1, 2, 3
// and so on, so in group 2 "Gotówka" becomes 1 and "Przelew" 2. Moving or inserting an entry
// changes the numbers new tables get.
const std::vector<DefaultGroup>& defaultGroups()
{
    static const std::vector<DefaultGroup> groups = {
        {29, -1, {{"My", "", "", "", 1}}},
        {2, 1, {{"Gotówka", "0", "5%", "x", 1}, {"Przelew", "0", "0%", "", 0}, {"Przelew 7 dni", "7", "0%", "", 0}}},
        {3,
         5,
         {{"szt.", "0", "", "", 2}, {"egz.", "0", "", "", 3}, {"kg.", "2", "", "", 0}, {"opak.", "0", "", "", 0}}},
        {5,
         10,
         {{"własny", "", "", "", 1},
          {"klienta", "", "", "", 0},
          {"dostawcy", "", "", "", 0},
          {"zlecony", "", "", "", 0}}},
        {12, 15, {{"Demo", "D", "", "", 1}}},
        {10,
         20,
         {{"Złotówka", "zł", "1.00", "", 1},
          {"Euro", "euro", "", "", 0},
          {"ECU", "ecu", "", "", 0},
          {"Marka niemiecka", "DM", "", "", 0},
          {"Dolar amerykański", "$", "", "", 0}}},
        {6, 25, {{"normal", "0.10%", "", "", 1}, {"detal", "0.10%", "", "", 0}, {"hurt", "0.10%", "", "", 0}}},
        {7, 30, {{"usługa", "0", "", "x", 0}, {"towar", "25", "", "", 1}}},
        {9, 35, {{"KP", "K+N", "", "", 1}, {"KW", "K-N", "", "", 0}, {"BP", "K+", "", "", 0}, {"BW", "K-", "", "", 0}}},
        {15,
         40,
         {{"Sprzedaż", "", "", "", 1},
          {"Zakupy", "", "", "", 0},
          {"Koszty", "", "", "", 0},
          {"Amortyzacja", "", "", "", 0},
          {"Dokument wew.", "", "", "", 0}}},
        {16,
         45,
         {{"Zakup", "", "", "", 1},
          {"Koszty zakupu", "", "", "", 0},
          {"Reklama itp.", "", "", "", 0},
          {"Pozostałe", "", "", "", 0}}},
        {11, 48, {{"Rozliczenie podst.", "", "", "", 1}, {"Komis", "", "", "", 0}}},
        {8, 50, {{"Zakupy", "", "", "", 0}, {"Sprzedaż", "", "", "", 1}}},
        {17,
         60,
         {{"Sprzedaży", "", "", "-", 1}, {"Zakupów", "", "", "+", 0}, {"Zakupów śr. trwałych", "x", "", "+", 0}}},
        {30,
         70,
         {{"Faktury Vat", "FV #N/#R", "2A", "x", 0},
          {"Korekty Vat", "KF #N/#R", "2A", "x", 0},
          {"Rachunki upr.", "R #N/#R", "2A", "x", 0},
          {"Korekty rach.", "KR #N/#R", "2A", "x", 0},
          {"Paragony", "P #N/#R", "2B", "x", 0},
          {"Zamówienia dla dost.", "Zam #N/#R", "2C", "x", 0},
          {"Korekty paragonów", "KPar #N/#R", "2B", "x", 0},
          {"Dokumenty PW", "PW #N/#G/#R", "2-", "", 0},
          {"Dokumenty RW", "RW #N/#G/#R", "2-", "", 0},
          {"Dokumenty PZ", "PZ #N/#G/#R", "2D", "", 0},
          {"Dokumenty WZ", "WZ #N/#G/#R", "1-", "", 0},
          {"Dokumenty MP", "MP #N/#G/#R", "2-", "", 0},
          {"Dokumenty MR", "MR #N/#G/#R", "2-", "", 0},
          {"Zwroty od klienta", "ZZ #N/#G/#R", "1-", "", 0},
          {"Zwroty do dostawcy ZD", "ZD #N/#G/#R", "2K", "", 0},
          {"Informacje o przecenie", "Przec #N/#G/#R", "1L", "", 0},
          {"Żądania zwrotu", "Zzw #N/#G/#R", "1M", "", 0},
          {"Protokoły likwidacji", "Likw #N/#R", "2N", "x", 0},
          {"Rozchody z oddziału RO", "RO #N/#G/#R", "1-", "", 0},
          {"Dokumenty KP", "kp #N/#S/#R", "2-", "", 0},
          {"Dokumenty KW", "kw #N/#S/#R", "2-", "", 0},
          {"Rozliczenia dla dostawców", "Roz #N/#R", "2-", "", 0},
          {"Zwroty do oddziału", "ZO #N/#G/#R", "1-", "", 0},
          {"---", "res.", "0-", "", 0},
          {"Zwroty do Centrali ZC", "ZC #N/#G/#R", "2-", "", 0},
          {"Przyjęcia z Centrali PC", "PC #N/#G/#R", "2-", "", 0},
          {"Korekty magazynu KM", "KM #N/#G/#R", "2-", "", 0},
          {"Spisy z natury", "SpN #N/#G/#R", "2-", "", 0}}},
        {26,
         93,
         {{"Stawka obniżona", "7%", "7", "", 0},
          {"Stawka pełna", "22%", "22", "", 2},
          {"Stawka zwolniona", "(zw)", "0", "", 0},
          {"Stawka zerowa", "0%", "0", "", 3},
          {"Stawka 4%", "4%", "4", "", 0}}},
        {99,
         98,
         {{"G", "1", "", "", 1},
          {"B", "1", "", "", 0},
          {"V", "1", "", "", 0},
          {"R", "1", "", "", 0},
          {"A", "1", "", "", 0},
          {"C", "1", "", "", 0}}},
        {13, 98, {{"Export indeks", "0", "", "", 1}}},
    };
    return groups;
}

// Values 2 and 3 come in pairs, so one entry of the group is the default under either profile: in
// group 3 "egz." with the publisher profile and "szt." without it.
bool marked(int isDefault)
{
    switch (isDefault) {
        case 1: return true;
        case 2: return !fl4.publisherProfile;
        case 3: return fl4.publisherProfile;
        default: return false;
    }
}

} // namespace

void slow4fillDefaults()
{
    if (g_h == 0) return;
    const QString branch = fl4.branchId;
    const QString title = QStringLiteral("Uzupełnianie słownika...");
    bool boxShown = false;
    QStringList notFilled;
    for (const DefaultGroup& g : defaultGroups()) {
        // The size is asked of the table under the control record's lock, and the group
        // filled under it: a second workstation starting at once waits and then finds
        // the group filled.
        ControlLock lock;
        if (lock.result() != 0) {
            // A refused lock does not stop the run; the group is noted for the closing message and
            // the next one is tried.
            notFilled << QString::number(g.group);
            continue;
        }
        // A group with at least one entry is left as it is, so the defaults do not mix with
        // entries already there.
        if (tableHighest(branch, g.group) != 0) continue;
        if (g.percent >= 0) {
            ib7progress(112, title, QString(), g.percent);
            boxShown = true;
        }
        bool ok = true;
        for (const DefaultEntry& e : g.entries) {
            if (!ok) break; // the group is reported as not filled
            // The branch ids' one entry names the program's own branch.
            ok = slow4addEntry(branch, g.group, QString::fromUtf8(e.text1),
                               g.group == 29 ? branch : QString::fromUtf8(e.text2), QString::fromUtf8(e.text3),
                               QString::fromUtf8(e.flag), marked(e.isDefault), QString(), QString())
                > 0;
        }
        if (!ok) notFilled << QString::number(g.group);
    }
    // The box appears only once a group with a percentage is being filled. When nothing needed
    // filling the function ends silently, and a failure is reported without a box to close.
    if (!boxShown) {
        if (!notFilled.isEmpty())
            ib7msg(QStringLiteral("Nie udało się uzupełnić grup słownika: ") + notFilled.join(QStringLiteral(", "))
                       + QLatin1Char('.'),
                   48);
        return;
    }
    if (notFilled.isEmpty()) {
        ib7progress(112, title, QStringLiteral("Zakończone pomyślnie ..."), 100);
        ib7close();
        return;
    }
    // The progress box is closed first, so that the message does not compete with it.
    ib7close();
    ib7msg(QStringLiteral("Nie udało się uzupełnić grup słownika: ") + notFilled.join(QStringLiteral(", "))
               + QLatin1Char('.'),
           48);
}

void slow4resetForTests()
{
    // A lock still held belongs to a handle that is gone: dropped without its write.
    if (g_heldForAdd) {
        // With the depth at 2 the destructor counts down to 1 and so skips z4flush on the old
        // handle. The depth itself is set to 0 at the end.
        g_lockDepth = 2;
        g_heldForAdd.reset();
    }
    g_h = 0;
    g_counter = 0;
    g_controlRec = 0;
    g_groups.fill(Group{});
    slow4clearCache();
    g_lastCheck = 0;
    g_frozen = false;
    g_lockDepth = 0;
}
