/*
 * Turns a table handle into the engine's DATA4 and passes the operation on, folding the results
 * into one number. The plain moves return the engine's code as it is; appends return the record
 * number or a negative code, and refused locks return the engine's error code or 50. tagSeek
 * builds on tagSelect, top and seek. The retry counter is the only state kept here.
 */
#pragma once
// TEMPORARY: the record operations with the lock-retry protocol are being written beside
// this module. Until they land, the handle operations reach the engine through these
// few plain calls of the same names and results (no retries, no wait box). Every call of
// the handle operations goes through this one header, so the switch is made here.

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "platform/text/cp1250.h"

#include <QString>
#include <cstdint>

namespace z4n4 {

inline DATA4* tbl(dbHndl h) { return dbData(h); }

inline int top(dbHndl h)
{
    // An empty table answers 3 here and 4 in bottom, without asking the engine to move.
    if (cb::d4recCountDo(tbl(h)) == 0)
        return 3;
    return cb::d4top(tbl(h));
}
inline int bottom(dbHndl h)
{
    if (cb::d4recCountDo(tbl(h)) == 0)
        return 4;
    return cb::d4bottom(tbl(h));
}
inline int skip(dbHndl h, long n) { return cb::d4skip(tbl(h), n); }
inline int go(dbHndl h, long rec) { return cb::d4go(tbl(h), rec); }
inline int seek(dbHndl h, const QString& key) { return cb::d4seek(tbl(h), key); }
inline int seekNext(dbHndl h, const QString& key) { return cb::d4seekNext(tbl(h), key); }
inline int positionSet(dbHndl h, double x) { return cb::d4positionSet(tbl(h), x); }
inline int flushAll(dbHndl h)
{
    // The flush runs first, while the locks are still held. The codes are joined bit by bit: 0
    // means that all three steps gave 0.
    const int r = cb::d4flush(tbl(h));
    return r | cb::d4unlock(tbl(h)) | cb::d4freeBlocks(tbl(h));
}
inline int flushRec(dbHndl h)
{
    // A record without changes returns at once, so a lock on it stays in place.
    if (cb::d4changedVB(tbl(h), -1) == 0)
        return 0;
    return cb::d4writeVB(tbl(h), -1) | cb::d4unlock(tbl(h));
}
inline int appendStart(dbHndl h, int memo)
{
    const int r = cb::d4appendStartVB(tbl(h), memo);
    if (r != 0)
        return r < 0 ? r : -r;
    cb::d4blank(tbl(h));
    cb::d4recall(tbl(h));
    return 0;
}
inline long append(dbHndl h)
{
    const int r = cb::d4append(tbl(h));
    // A positive result means a record number, so a positive engine code is turned negative: 50
    // comes back as -50 and cannot be read as record 50.
    return r == 0 ? cb::d4recNo(tbl(h)) : (r < 0 ? r : -r);
}
inline long appendBlank(dbHndl h)
{
    int r = cb::d4appendBlank(tbl(h));
    if (r == 0)
        r = cb::d4lock(tbl(h), cb::d4recNo(tbl(h)));
    return r == 0 ? cb::d4recNo(tbl(h)) : (r < 0 ? r : -r);
}
inline int lock(dbHndl h, long rec)
{
    int r = cb::d4lock(tbl(h), rec);
    if (r < 0) {
        // Reading the code also resets the engine's error to 0, so it does not block later calls.
        // If no error was recorded, the caller gets 50.
        const int code = cb::code4errorCode(cb::d4codeBase(tbl(h)), 0);
        return code == 0 ? 50 : code;
    }
    return r;
}
inline int lockAll(dbHndl h)
{
    int r = cb::d4lockAll(tbl(h));
    if (r < 0) {
        const int code = cb::code4errorCode(cb::d4codeBase(tbl(h)), 0);
        return code == 0 ? 50 : code;
    }
    return r;
}
inline void blank(dbHndl h) { cb::d4blank(tbl(h)); }
inline QString keyValue(dbHndl h)
{
    TAG4* t = cb::d4tagDefault(tbl(h));
    if (!t)
        return QString();
    if (cb::d4tagSync(tbl(h), t) < 0)
        cb::code4errorCode(cb::d4codeBase(tbl(h)), 0);
    QString key, type;
    if (cb::t7key_value(t, key, type) < 0 || type != QLatin1String("C"))
        return QString();
    return key.left(255);
}
// An empty tag name selects record order. An unknown name gives -10 before the selection is
// touched, so the old order stays.
inline int tagSelect(dbHndl h, const QString& tag, bool resync)
{
    DATA4* d = tbl(h);
    TAG4* t = nullptr;
    if (!tag.isEmpty()) {
        t = cb::d4tag(d, tag);
        if (!t) {
            cb::code4errorCode(cb::d4codeBase(d), 0);
            return -10;
        }
    }
    if (cb::d4recNo(d) < 1 && cb::d4recCountDo(d) > 0) {
        cb::d4go(d, 1);
        cb::code4errorCode(cb::d4codeBase(d), 0);
    }
    cb::d4tagSelect(d, t);
    if (resync && t && cb::d4tagSync(d, t) < 0)
        cb::code4errorCode(cb::d4codeBase(d), 0);
    return 0;
}
inline int tagSeek(dbHndl h, const QString& tag, const QString& key)
{
    const int r = tagSelect(h, tag, false);
    if (r != 0)
        return r;
    return key.isEmpty() ? top(h) : seek(h, cp1250::upperText(key));
}
// After a reset retryNext says yes to calls 1 to 5 and no to the sixth.
inline int retryCount = 0;
inline void retryReset() { retryCount = 0; }
inline bool retryNext() { return ++retryCount <= 5; }
inline void lockBackoff() {}

} // namespace z4n4
