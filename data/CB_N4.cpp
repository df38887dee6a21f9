/*
 * Wraps engine calls on an open table with retries on locked data and reporting of engine errors.
 * A wrapper hands its call as a lambda to underProtocol, which repeats it while the answer is 50
 * and passes a failure to n4checkError. The navigation and flush functions use the raw result,
 * while the append functions go by the checked one and add a second report of their own. n4lock
 * and n4lockAll stand outside this loop and try once. The retry count, wait box flags and error
 * switches are process-wide.
 */
#include "data/CB_N4.h"

#include "data/CB_C4DLL.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_RANDOM.h"
#include "ui/MV_UTILS.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// Line breaks inside box texts.
const QString br = QStringLiteral("\n");
// Line breaks of the error report's texts: line feed first.
const QString errBr = QStringLiteral("\n\r");

constexpr int quickRetries = 5;
constexpr int waitBoxMs = 500;
constexpr int recoverMs = 300;

// Not kept per table: n4waitBox lets events run, so an operation started from an event handler
// would count in the same quickCount and see the same waitShown.
int quickCount = 0;
bool waitMode = false;
bool waitShown = false;
std::int16_t quiet = 0;
bool endOnError = false;
std::int32_t appendCount = 0;
std::function<void(int, int)> retryObserver;

CODE4* engineOf(dbTable& t) { return cb::d4codeBase(t.data); }
// Passing 0 clears the engine's pending error code and returns the one it held; passing -5 reads
// it and leaves it in place.
int errorCode(dbTable& t, int v) { return cb::code4errorCode(engineOf(t), v); }
bool bufferChanged(dbTable& t) { return cb::d4changedVB(t.data, -1) > 0; }

// The navigation calls need positions such as 3, which `result` keeps; `check` has them folded to
// 0, which is what the append functions test.
struct Outcome {
    int result; // the engine's result
    std::int16_t check; // n4checkError's answer
};

// The protocol around one engine call (see the header). The texts are built only when
// a box needs them, so that a navigation call allocates nothing. A wait text with "%1"
// takes `rec`.
template <class Call>
Outcome underProtocol(dbTable& t, Call call, const char* waitText, const char* label, bool recover, long rec = 0)
{
    int rc = call();
    // Recovery is tried only after the first call: a read error met later, inside the lock loop,
    // goes straight to the report.
    if (recover && rc < 0 && n4recoverRead(t) == 1) rc = call();
    // Data that stay locked get the first call and five retries before the wait box appears. After
    // each box the next call again comes only after a random pause.
    while (rc == 50) {
        n4retryReset();
        while (rc == 50 && n4retryNext()) {
            n4lockBackoff();
            // Index blocks held in memory are dropped before the retry, so that it reads what the
            // other workstation has written meanwhile.
            cb::d4freeBlocks(t.data);
            rc = call();
        }
        if (rc != 50) break;
        QString text = QString::fromLatin1(waitText);
        if (text.contains(QLatin1String("%1"))) text = text.arg(rec);
        // Giving up leaves rc at 50 for the caller; no error box is shown for it here, as only
        // negative results are reported below.
        if (n4waitBox(t, text) == 0) break;
    }
    n4waitBoxClose();
    // n4checkError's answer; only a negative result needs its label.
    std::int16_t check = 0;
    if (rc < 0)
        check = n4checkError(std::int16_t(rc), QString::fromLatin1(label), t);
    else if (rc >= 11)
        check = std::int16_t(rc);
    return {rc, check};
}

// The second report of a failed append, naming the operation. The answer is always
// negative: the engine's pending code when one is left, otherwise the failed call's own
// answer (a refusal that n4checkError has read and cleared, or 50 for a lock that was
// given up), so that no failure comes back as 0 or as a record number.
int appendFailure(dbTable& t, const char* head, int answer)
{
    // For example, a lock given up arrives as 50 with no code pending and goes back as -50; an
    // answer of -70 whose code is already cleared goes back as -70.
    int code = errorCode(t, -5);
    if (code >= 0) code = answer < 0 ? answer : -answer;
    if (code == 0) code = -1;
    // `quiet` is not consulted here, so this box is requested even while n4checkError is silenced.
    ib7error(std::int16_t(code),
             QString::fromLatin1(head) + QStringLiteral("( ") + cb::d4alias(t.data) + QStringLiteral("):") + br
                 + QStringLiteral("gen1% = ") + QString::number(answer),
             QString());
    return code;
}

bool isEmpty(dbTable& t) { return cb::d4recCountDo(t.data) == 0; }

} // namespace

// Starts a new cycle. Clearing waitMode makes its pauses plain sleeps again, even with the wait
// box still up; waitShown is kept so that the box can be closed later.
void n4retryReset()
{
    quickCount = 0;
    waitMode = false;
}

// Counts before the pause, so n4lockBackoff hands the observer 1 for the first retry; the sixth
// call in a cycle answers false.
bool n4retryNext()
{
    if (quickCount >= quickRetries) return false;
    ++quickCount;
    return true;
}

void n4lockBackoff()
{
    // With ut7rnd() at 0.5 the pause is 505 ms. The random spread keeps two workstations from
    // retrying in step.
    const int pause = int(std::lround(ut7rnd() * 990.0 + 10.0));
    if (retryObserver) retryObserver(quickCount, pause);
    if (!waitMode) {
        sysclock::sleepMs(pause);
        return;
    }
    // With the wait box up the pause lets events run, in steps of 10 ms.
    const int steps = int(std::lround(pause / 10.0));
    // A pause of 505 ms makes 51 steps; an answer given in the box ends it early.
    for (int i = 0; i < steps; ++i) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (ib7lastAnswer() != IB7_NONE) break;
        sysclock::sleepMs(10);
    }
}

std::int16_t n4waitBox(dbTable& t, const QString& operation)
{
    waitMode = true;
    // Only the first showing closes the box that was up before; on later rounds that would be the
    // wait box itself.
    if (!waitShown) ib7close();
    ib7showCancel(64,
                  QStringLiteral("Dane używane przez innego użytkownika.") + br
                      + QStringLiteral("Czekam na zwolnienie danych."),
                  QStringLiteral("UWAGA!") + br + QStringLiteral("Naciśnięcie 'ANULUJ' ZAMYKA PROGRAM!.") + br
                      + QStringLiteral("Stan:") + br + operation + br + QStringLiteral("Baza ") + cb::d4alias(t.data));
    waitShown = true;
    ut7waitEvents(waitBoxMs);
    if (ib7lastAnswer() == IB7_NONE) return -1;
    // A cancel ends the retrying whatever is answered here; the program ends only after Yes to
    // both questions.
    if (ib7show(52, QStringLiteral("CZY NA PEWNO ZAMKNĄĆ PROGRAM?"),
                QStringLiteral("Jest to opcja awaryjna, gdy nie można odblokować danych."))
        != IB7_YES)
        return 0;
    if (ib7show(52, QStringLiteral("CHCESZ UTRACIĆ ZAPISYWANY DOKUMENT?"),
                QStringLiteral(
                    "Jeżeli blokada nastąpiła w czasie zapisu, wprowadzone dane zostaną utracone. Po opuszczeniu "
                    "programu należy natychmiast uruchomić go ponownie. Pozowoli to wycofać ewentualne, "
                    "niepoprawne zapisy w danych."))
        == IB7_YES)
        appEnd();
    return 0;
}

// Does nothing unless the wait box is marked as shown, so underProtocol can call it after every
// operation without closing some other box.
void n4waitBoxClose()
{
    if (waitShown) {
        ib7close();
        waitShown = false;
    }
}

std::int16_t n4checkError(std::int16_t result, const QString& label, dbTable& t)
{
    if (result < 0) {
        // The code is read and cleared even when the box is suppressed, so it does not linger into
        // the next operation; the caller still learns of the failure from the returned result.
        const int code = errorCode(t, 0);
        if (quiet != -1)
            ib7error(std::int16_t(code),
                     QStringLiteral("Błąd w trakcie operowania na danych. Proszę sprawdzić logiczną spójność dysku i "
                                    "przeindeksować bazy danych.")
                         + errBr + errBr + label + QStringLiteral(" (") + cb::d4alias(t.data) + QStringLiteral(", rec=")
                         + QString::number(cb::d4recNo(t.data)) + QStringLiteral(") = ") + QString::number(result),
                     QString());
        // A program that cannot go on after a data error (its start) ends after the box.
        if (quiet != -1 && endOnError) appEnd();
    }
    // Results 1 to 10 tell where the search or move ended rather than that it failed, so they
    // become 0: 3 gives 0, while 50 and -70 stay as they are.
    return result < 0 || result >= 11 ? result : 0;
}

std::int16_t n4recoverRead(dbTable& t)
{
    // Only looks at the code, so that any other error stays pending for n4checkError to report.
    const int code = errorCode(t, -5);
    if (code != -70 && code != -310) return 0;
    errorCode(t, 0);
    // The blocks must go before the tag is positioned again, or the sync would work on the same
    // cached blocks as the failed read.
    cb::d4freeBlocks(t.data);
    sysclock::sleepMs(recoverMs);
    cb::d4tagSync(t.data, cb::d4tagSelected(t.data));
    // The sync may fail too; its code is dropped, because the repeated call decides whether the
    // recovery worked.
    errorCode(t, 0);
    return 1;
}

std::int16_t n4top(dbTable& t)
{
    if (isEmpty(t)) return 3;
    // Drops a code left by an earlier operation, so that n4recoverRead and n4checkError judge this
    // call alone.
    errorCode(t, 0);
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4top(t.data); }, "n4top", "n4Top", true)
                            .result);
}

std::int16_t n4bottom(dbTable& t)
{
    // An empty table answers 4 here but 3 in n4top, so a scan in either direction meets its own
    // stop value at once.
    if (isEmpty(t)) return 4;
    errorCode(t, 0);
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4bottom(t.data); }, "n4bottom", "n4BOTTOM", true)
                            .result);
}

std::int16_t n4goEof(dbTable& t)
{
    if (isEmpty(t)) return 4;
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4goEof(t.data); }, "n4goEof", "n4goEof", false)
                            .result);
}

std::int16_t n4go(dbTable& t, std::int32_t rec)
{
    // Already on the record: it is read again to pick up changes made elsewhere, unless the buffer
    // holds unsaved edits, which a refresh would overwrite. The retry protocol is not used on this
    // path.
    if (cb::d4recNo(t.data) == rec) {
        if (!bufferChanged(t)) cb::d4refreshRecord(t.data);
        return 0;
    }
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4go(t.data, rec); }, "n4go (rec.%1)", "n4GO", false, rec)
                            .result);
}

std::int16_t n4skip(dbTable& t, std::int32_t count)
{
    // Unlike in n4top, an empty table and a leftover error code are not handled beforehand but
    // left to the engine.
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4skip(t.data, count); }, "n4skip", "n4SKIP", true)
                            .result);
}

std::int16_t n4seek(dbTable& t, const QString& key)
{
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4seek(t.data, key); }, "n4seek", "n4SEEK", true)
                            .result);
}

std::int16_t n4seekNext(dbTable& t, const QString& key)
{
    return std::int16_t(underProtocol(
                            t, [&] { return cb::d4seekNext(t.data, key); }, "n4seekNext", "n4SeekNext", true)
                            .result);
}

std::int16_t n4positionSet(dbTable& t, double position)
{
    return std::int16_t(
        underProtocol(
            t, [&] { return cb::d4positionSet(t.data, position); }, "n4positionSet", "n4positionSet", false)
            .result);
}

namespace {
bool g_deferSyncs = false;
} // namespace

void n4deferSyncs(bool on) { g_deferSyncs = on; }
bool n4syncsDeferred() { return g_deferSyncs; }
// A null engine answers -1, the same as a failed sync.
std::int16_t n4syncDeferred(CODE4* c) { return c && cb::code4syncNoted(c) == 0 ? 0 : -1; }

std::int16_t n4flushAll(dbTable& t)
{
    CODE4* c = engineOf(t);
    // The flush mode belongs to the engine, not to this table, so the old value is put back. That
    // happens after the unlock and the freeing of blocks, so that any writes they cause run under
    // the same mode.
    const int oldFlush = cb::code4fileFlush(c, g_deferSyncs ? 2 : 1);
    const int rc = underProtocol(
                       t, [&] { return cb::d4flush(t.data); }, "n4flushAll", "n4FLUSHALL", false)
                       .result;
    // Runs even when the flush failed or was given up, so the locks are released in either case.
    const int unlocked = cb::d4unlock(t.data);
    const int freed = cb::d4freeBlocks(t.data);
    cb::code4fileFlush(c, oldFlush);
    // The OR is 0 only when all three steps answered 0, and negative when one of them was. Two
    // different codes mix, as 50 | 4 is 54, so callers should test for zero or the sign.
    return std::int16_t(rc | unlocked | freed);
}

std::int16_t n4flushRec(dbTable& t)
{
    if (!bufferChanged(t)) return 0;
    const int rc = underProtocol(
                       t, [&] { return cb::d4writeVB(t.data, -1); }, "n4flushRec", "n4flushRec", false)
                       .result;
    return std::int16_t(rc | cb::d4unlock(t.data));
}

std::int16_t n4AppendStart(dbTable& t, std::int16_t useMemoEntries)
{
    ++appendCount;
    const Outcome o = underProtocol(
        t, [&] { return cb::d4appendStartVB(t.data, useMemoEntries); }, "n4AppendStart", "n4AppendStart", false);
    if (o.check != 0) return std::int16_t(appendFailure(t, "n4AppendStart", o.check));
    // Whatever the buffer held before, the new record starts with blank fields and no deletion
    // mark.
    cb::d4blank(t.data);
    cb::d4recall(t.data);
    return 0;
}

std::int32_t n4append(dbTable& t)
{
    --appendCount;
    const Outcome o = underProtocol(
        t, [&] { return cb::d4append(t.data); }, "n4append", "n4append", false);
    if (o.check != 0) return appendFailure(t, "n4append", o.check);
    return std::int32_t(cb::d4recNo(t.data));
}

std::int32_t n4appendBlank(dbTable& t)
{
    const Outcome o = underProtocol(
        t, [&] { return cb::d4appendBlank(t.data); }, "n4appendBlank", "n4appendBlank", false);
    int answer = o.check;
    // The record is already in the table at this point. The lock that keeps it for the caller is
    // tried once, and its failure is reported as a failed append.
    if (answer == 0) answer = cb::d4lock(t.data, cb::d4recNo(t.data));
    if (answer != 0) return appendFailure(t, "n4appenBlank", answer);
    return std::int32_t(cb::d4recNo(t.data));
}

std::int16_t n4lock(dbTable& t, std::int32_t rec)
{
    const int rc = cb::d4lock(t.data, rec);
    if (rc < 0) {
        const int code = errorCode(t, 0);
        // A negative answer with no code behind it is taken as a lock held elsewhere, so that a
        // loop such as c4lockRetry goes on trying instead of stopping at an error.
        if (code == 0) return 50;
        ib7error(std::int16_t(code), QStringLiteral("n4lock( %1,%2)").arg(cb::d4alias(t.data)).arg(rec), QString());
        return std::int16_t(code);
    }
    // The record may have changed between its reading and the lock, so it is read again; unsaved
    // edits are kept.
    if (rc == 0 && !bufferChanged(t)) cb::d4refreshRecord(t.data);
    return std::int16_t(rc);
}

std::int16_t n4lockAll(dbTable& t)
{
    // Answers by the same rules as n4lock, but does not read the current record again after
    // success.
    const int rc = cb::d4lockAll(t.data);
    if (rc >= 0) return std::int16_t(rc);
    const int code = errorCode(t, 0);
    if (code == 0) return 50;
    ib7error(std::int16_t(code), QStringLiteral("n4lockAll( %1)").arg(cb::d4alias(t.data)), QString());
    return std::int16_t(code);
}

QString n4keyValue(dbTable& t)
{
    TAG4* tag = cb::d4tagDefault(t.data);
    if (!tag) return QString();
    // The key is read from the tag's position, so the tag is first moved to the current record.
    if (cb::d4tagSync(t.data, tag) < 0) errorCode(t, 0);
    QString key, type;
    cb::t7key_value(tag, key, type);
    // Only character keys are supported; another type shows a message and gives the same empty
    // string as a missing tag.
    if (type != QLatin1String("C")) {
        showPlainMessage(QStringLiteral("n4keyValue: Niedopuszczalny typ klucza: ") + type);
        return QString();
    }
    return key.left(255);
}

std::int16_t n4tagSelect(dbTable& t, const QString& tagName, bool resync)
{
    TAG4* tag = nullptr;
    if (!tagName.isEmpty()) {
        tag = cb::d4tag(t.data, tagName);
        if (!tag) {
            errorCode(t, 0);
            const ib7Answer a = ib7show(20, QStringLiteral("Nie znam klucza!"),
                                        QStringLiteral("Klucz: ") + tagName + br + QStringLiteral("Szukany: ") + br + br
                                            + QStringLiteral("Może lepiej opuścić program ?") + br + br
                                            + QStringLiteral("(Wszystkie dane zostaną bezpiecznie zamknięte)"));
            if (a == IB7_YES) appEnd();
            return -10;
        }
    }
    // Without a current record the sync below would have no key to look for, so record 1 is taken
    // first; an error from that move is cleared.
    if (cb::d4recNo(t.data) < 1 && !isEmpty(t)) {
        n4go(t, 1);
        errorCode(t, 0);
    }
    cb::d4tagSelect(t.data, tag);
    // Without `resync` the tag's position is left to the caller: n4tagSeek does so because its own
    // top or seek follows.
    if (resync && cb::d4tagSync(t.data, tag) < 0) errorCode(t, 0);
    return 0;
}

std::int16_t n4tagSeek(dbTable& t, const QString& tagName, const QString& searched)
{
    std::int16_t rc = n4tagSelect(t, tagName, false);
    if (rc != 0) return rc;
    // An empty search text goes to the first key. Other text is upper-cased, so letters match only
    // in tags whose keys are upper case.
    rc = searched.isEmpty() ? n4top(t) : n4seek(t, cp1250::upperText(searched));
    switch (rc) {
        // These are ordinary outcomes, such as 3 from an empty table. Anything else asks whether
        // to end the program, including negative results that n4checkError has already handled.
        case 0:
        case 2:
        case 3:
        case 5:
        case 50: return rc;
        default: break;
    }
    const ib7Answer a = ib7show(20, QStringLiteral("Błąd przy szukaniu![%1]").arg(rc),
                                br + QStringLiteral("Klucz: ") + tagName + br + QStringLiteral("Szukany: ") + searched
                                    + br + br + QStringLiteral("Może lepiej opuścić program ?"));
    if (a == IB7_YES) appEnd();
    return rc;
}

std::int16_t s4RereadRecord(dbHndl h)
{
    DATA4* d = dbData(h);
    // Unsaved edits are kept and the answer is still 0, so 0 does not prove that the record was
    // read again.
    if (cb::d4changedVB(d, -1) > 0) {
        showPlainMessage(QStringLiteral("s4RereadRecord..."));
        return 0;
    }
    return std::int16_t(cb::d4refreshRecord(d));
}

void n4blank(dbTable& t) { cb::d4blank(t.data); }

// Callers keep the returned value and set it back afterwards, which lets such uses nest; only
// exactly -1 silences the box.
std::int16_t n4quietErrors(std::int16_t value)
{
    const std::int16_t old = quiet;
    quiet = value;
    return old;
}

bool n4endOnError(bool on)
{
    const bool old = endOnError;
    endOnError = on;
    return old;
}

std::int32_t n4GetAppendCount() { return appendCount; }

void n4setRetryObserver(std::function<void(int, int)> observer) { retryObserver = std::move(observer); }

void n4resetForTests()
{
    quickCount = 0;
    waitMode = false;
    waitShown = false;
    quiet = 0;
    endOnError = false;
    appendCount = 0;
    retryObserver = nullptr;
}
