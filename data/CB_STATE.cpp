/*
 * Saves a table's range, filter, tag and record position in numbered cells and puts them back
 * later. db4StateSave takes a free cell and returns its number; db4StateLoad restores from it and
 * frees it, so a number works once. db4SeeAll ties such a pair to a scope and lifts the range and
 * filter in between. The digit functions at the end are separate: they pack four flags into one
 * character.
 */
#include "data/CB_STATE.h"

#include "data/CB_C4DLL.h"
#include "data/CB_HOOKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_EVENT.h"

// Cell 0 is never handed out, since 0 means that no cell was free; a handle of 0 marks a free
// cell.
std::array<dbState, maxDbStates + 1> dbStates;

std::int16_t db4stateFreeCell()
{
    for (int i = 1; i <= maxDbStates; ++i)
        if (dbStates[i].handle == 0) return static_cast<std::int16_t>(i);
    return 0;
}

void db4stateResetAll()
{
    for (dbState& s : dbStates) s = dbState();
}

std::int16_t db4StateSave(dbHndl h)
{
    const std::int16_t cell = h >= 1 && h <= maxDatabases ? db4stateFreeCell() : std::int16_t(0);
    if (cell == 0) {
        suiteBeep();
        return 0;
    }
    dbState& s = dbStates[cell];
    s = dbState();
    s.handle = h;
    const dbRange& r = dbRanges[h];
    s.rangeMode = r.mode;
    s.tagName = r.tag;
    s.rangeFrom = r.from;
    s.rangeTo = r.to;
    s.rangeUpper = r.upper;
    s.filterOn = r.filterOn;
    s.filter = r.filter;
    s.hideDeleted = z4hideDeleted(h, -5);

    std::int32_t rec = z4recNo(h);
    if (rec > 0) {
        // Only a marker is kept, so the load goes to the end as it is then, even when records were
        // added meanwhile.
        if (rec > z4recCount(h)) {
            s.recNo = DBSTATE_PAST_END;
        } else {
            s.recNo = rec;
            s.recLocked = z4lockTest(h, rec) != 0 ? -1 : 0;
        }
    } else {
        s.recNo = DBSTATE_NO_RECORD;
    }
    if (dbIsVirtual(h) == 0) s.tag = cb::d4tagDefault(dbData(h));
    return cell;
}

std::int16_t db4StateLoad(std::int16_t cell)
{
    if (cell == 0) {
        suiteBeep();
        showPlainMessage(QStringLiteral("db4StateLoad: podano zerowy numer komórki"));
        return 0;
    }
    if (cell < 0 || cell > maxDbStates) {
        suiteBeep();
        return 0;
    }
    dbState& s = dbStates[cell];
    if (s.handle == 0 || s.recNo == 0) {
        suiteBeep();
        showPlainMessage(QStringLiteral("db4StateLoad(%1): dbHndl=%2 recNo=%3").arg(cell).arg(s.handle).arg(s.recNo));
        return 0;
    }
    if (s.recNo < 0 && s.recNo != DBSTATE_PAST_END && s.recNo != DBSTATE_NO_RECORD) {
        suiteBeep();
        return 0;
    }
    const dbHndl h = s.handle;
    if (dbData(h) == nullptr && dbIsVirtual(h) == 0) {
        // The table was closed since the save: nothing to restore, the cell is freed.
        s = dbState();
        return cell;
    }
    dbRange& r = dbRanges[h];
    r.mode = s.rangeMode;
    r.tag = s.tagName;
    r.from = s.rangeFrom;
    r.to = s.rangeTo;
    r.upper = s.rangeUpper;
    r.filterOn = s.filterOn;
    r.filter = s.filter;

    const bool virt = dbIsVirtual(h) != 0;
    if (virt)
        vt4tagSelect(h, s.tagName);
    else
        cb::d4tagSelect(dbData(h), s.tag);

    if (s.recNo < 0) {
        // With 10 rows this goes to row 11, one past the last.
        if (virt)
            vt4go(h, vt4recCount(h) + 1);
        else
            cb::d4goEof(dbData(h));
    } else {
        z4go(h, s.recNo);
    }
    // The move went by record number, so the tag is brought to the same record; a sync error is
    // cleared without a report.
    if (!virt && s.tag != nullptr && s.recNo > 0) {
        if (cb::d4tagSync(dbData(h), s.tag) < 0) cb::code4errorCode(cb::d4codeBase(dbData(h)), 0);
    }
    z4hideDeleted(h, s.hideDeleted);
    s = dbState();
    return cell;
}

db4SeeAll::db4SeeAll(dbHndl h, bool showDeleted) : h_(h > 0 && h <= maxDatabases ? h : 0)
{
    if (h_ == 0) return;
    // Both copies must be taken before the range is replaced, or they would hold the plain one.
    // With no free cell cell_ is 0, and the destructor brings back the range but not the position.
    saved_ = dbRanges[size_t(h_)];
    cell_ = db4StateSave(h_);
    dbRange plain;
    plain.tag = saved_.tag;
    plain.hideDeleted = saved_.hideDeleted;
    dbRanges[size_t(h_)] = plain;
    if (showDeleted) z4hideDeleted(h_, 0);
}

db4SeeAll::~db4SeeAll()
{
    if (h_ == 0) return;
    if (cell_) db4StateLoad(cell_);
    // The prefix is no part of a state cell: the whole selection comes back as it was.
    dbRanges[size_t(h_)] = saved_;
}

void db4StateClear(dbHndl h)
{
    // Resets the range to its defaults except for the hide-deleted setting, which survives.
    auto clearOne = [](dbHndl i) {
        dbRange& r = dbRanges[i];
        const std::int16_t hide = r.hideDeleted;
        r = dbRange();
        r.hideDeleted = hide;
    };
    if (h == 0) {
        for (dbHndl i = 1; i <= maxDatabases; ++i) clearOne(i);
    } else if (h > 0 && h <= maxDatabases) {
        clearOne(h);
    }
    z4filterTrue(0);
}

std::int16_t db4digitValue(const QString& text)
{
    if (text.isEmpty()) return 0;
    const ushort c = text.at(0).unicode();
    if (c >= '0' && c <= '9') return static_cast<std::int16_t>(c - '0');
    // 'A' has code 65 and gives 10, 'F' gives 15; lower-case letters are not converted, so 'a'
    // gives 42.
    return static_cast<std::int16_t>(static_cast<int>(c) - 55);
}

QString db4digitChar(std::int16_t value)
{
    if (value >= 0 && value <= 9) return QString(QChar('0' + value));
    // Goes one past hexadecimal: 16 gives 'G'. Values outside 0 to 16 give "0".
    if (value >= 10 && value <= 16) return QString(QChar(value + 55));
    return QStringLiteral("0");
}

std::int16_t db4fieldDigit(dbHndl h, int n, int position)
{
    const QString text = z4readStr(h, n);
    // Positions count from 1; one outside the text gives 0, the same as a stored '0'.
    if (position < 1 || position > text.size()) return 0;
    return db4digitValue(text.mid(position - 1, 1));
}

QString db4flagsDigit(bool a, bool b, bool c, bool d)
{
    // With a and c set the sum is 1 + 4, so "5"; all four give 15, written "F".
    return db4digitChar(static_cast<std::int16_t>((a ? 1 : 0) + (b ? 2 : 0) + (c ? 4 : 0) + (d ? 8 : 0)));
}

void db4digitFlags(const QString& ch, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d)
{
    // Reverses db4flagsDigit: "5" sets a and c to -1 and b and d to 0.
    const std::int16_t v = db4digitValue(ch);
    a = (v & 1) ? -1 : 0;
    b = (v & 2) ? -1 : 0;
    c = (v & 4) ? -1 : 0;
    d = (v & 8) ? -1 : 0;
}
