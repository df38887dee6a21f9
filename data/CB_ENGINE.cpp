/*
 * Creates the table engine object, applies a fixed list of settings to it, then chooses the memo
 * format from the index format the engine reports. Settings are kept as names with values; each
 * passes through apply to a replaceable table of routines, whose real version looks the name up
 * and calls the matching engine function. The engine object and the two extensions are globals
 * filled in by z4initEngine, so code that reads them has to run after it. A replacement table of
 * routines takes effect on the start only when it is set beforehand.
 */
#include "data/CB_ENGINE.h"

#include "platform/system/sysclock.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_RANDOM.h"

#include <cstdlib>
#include <cstring>

CODE4* dbEngine = nullptr;
QString indexExtension;
QString memoExtension;

namespace {

// Rows are applied from top to bottom. A row ending in false carries no value of its own, and 0 is
// handed on in its place. A name added here needs a row in kRoutines too; otherwise the real
// dispatcher answers -1 and the setting is silently left out.
constexpr z4Setting kSettings[] = {
    {"code4codePage", 3, true},       {"code4collatingSequence", 1, true},
    {"code4errorCode", 0, true},      {"code4errOff", 0, true},
    {"code4errOpen", 0, true},        {"code4errCreate", 0, true},
    {"code4errExpr", 1, true},        {"code4errFieldName", 1, true},
    {"code4errGo", 0, true},          {"code4errRelate", 0, true},
    {"code4errSkip", 1, true},        {"code4errTagName", 0, true},
    {"code4optSuspend", 0, false},    {"code4memExpandBlock", 20, true},
    {"code4memExpandData", 10, true}, {"code4memExpandIndex", 10, true},
    {"code4memExpandLock", 20, true}, {"code4memExpandTag", 10, true},
    {"code4memStartBlock", 40, true}, {"code4memStartData", 20, true},
    {"code4memStartIndex", 20, true}, {"code4memStartLock", 10, true},
    {"code4memStartTag", 20, true},   {"code4memSizeSortBuffer", 16384, true},
    {"code4accessMode", 0, true},     {"code4readOnly", 0, true},
    {"code4autoOpen", 0, true},       {"code4createTemp", 0, true},
    {"code4fileFlush", 0, true},      {"code4safety", -1, true},
    {"code4singleOpen", 1, true},     {"code4unlockAutoSetVB", 2, true},
    {"code4lockAttempts", 2, true},   {"code4lockAttemptsSingle", 3, true},
    {"code4lockDelay", 50, true},     {"code4lockEnforce", 0, true},
    {"code4readLock", 0, true},       {"code4log", 0, true},
    {"code4optimize", 0, true},       {"code4optimizeWrite", 0, true},
    {"code4optSuspend", 0, false},
};

// Pairs a setting's name with its engine function. All entries share one signature, so a single
// loop can call any of them.
struct Named {
    const char* name;
    int (*call)(CODE4*, int);
};

// Drops the value, because code4optSuspend takes only the engine; the wrapper gives it the
// signature Named requires.
int optSuspend(CODE4* c, int) { return code4optSuspend(c); }

// Every routine a setting of the start or of the memo format calls.
constexpr Named kRoutines[] = {
    {"code4codePage", code4codePage},
    {"code4collatingSequence", code4collatingSequence},
    {"code4errorCode", code4errorCode},
    {"code4errOff", code4errOff},
    {"code4errOpen", code4errOpen},
    {"code4errCreate", code4errCreate},
    {"code4errExpr", code4errExpr},
    {"code4errFieldName", code4errFieldName},
    {"code4errGo", code4errGo},
    {"code4errRelate", code4errRelate},
    {"code4errSkip", code4errSkip},
    {"code4errTagName", code4errTagName},
    {"code4optSuspend", optSuspend},
    {"code4memExpandBlock", code4memExpandBlock},
    {"code4memExpandData", code4memExpandData},
    {"code4memExpandIndex", code4memExpandIndex},
    {"code4memExpandLock", code4memExpandLock},
    {"code4memExpandTag", code4memExpandTag},
    {"code4memStartBlock", code4memStartBlock},
    {"code4memStartData", code4memStartData},
    {"code4memStartIndex", code4memStartIndex},
    {"code4memStartLock", code4memStartLock},
    {"code4memStartTag", code4memStartTag},
    {"code4memSizeSortBuffer", code4memSizeSortBuffer},
    {"code4memSizeBlock", code4memSizeBlock},
    {"code4memSizeMemo", code4memSizeMemo},
    {"code4accessMode", code4accessMode},
    {"code4readOnly", code4readOnly},
    {"code4autoOpen", code4autoOpen},
    {"code4createTemp", code4createTemp},
    {"code4fileFlush", code4fileFlush},
    {"code4safety", code4safety},
    {"code4singleOpen", code4singleOpen},
    {"code4unlockAutoSetVB", code4unlockAutoSetVB},
    {"code4lockAttempts", code4lockAttempts},
    {"code4lockAttemptsSingle", code4lockAttemptsSingle},
    {"code4lockDelay", code4lockDelay},
    {"code4lockEnforce", code4lockEnforce},
    {"code4readLock", code4readLock},
    {"code4log", code4log},
    {"code4optimize", code4optimize},
    {"code4optimizeWrite", code4optimizeWrite},
};

// The names are compared as text, so the pointers in the two tables need not be equal. An unknown
// name gives -1 without touching the engine.
int callByName(CODE4* c, const char* routine, int value)
{
    for (const Named& r : kRoutines)
        if (std::strcmp(r.name, routine) == 0) return r.call(c, value);
    return -1;
}

// Built from the real routines on first use and never destroyed, so it stays usable while other
// static objects are torn down at exit.
z4EngineRoutines& routines()
{
    static z4EngineRoutines* r = new z4EngineRoutines(z4realRoutines());
    return *r;
}

// A setting whose routine fails or throws does not stop the ones after it.
void apply(const char* routine, int value)
{
    // The routine's return value is dropped too, so a failure leaves no trace here.
    try {
        routines().setting(dbEngine, routine, value);
    } catch (...) {
    }
}

} // namespace

const z4Setting* z4startSettings(int* count)
{
    if (count) *count = int(std::size(kSettings));
    return kSettings;
}

// The lambdas adapt the engine's calls to the table's types; endProgram leaves with exit status 1
// and does not return.
z4EngineRoutines z4realRoutines()
{
    z4EngineRoutines r;
    r.init = [] { return d4init_v(); };
    r.setting = callByName;
    r.indexExtension = [](CODE4* c) { return QString::fromLatin1(code4indexExtensionVB(c)); };
    r.endProgram = [] { std::exit(1); };
    return r;
}

// Replaces the whole table at once, so all four members must be filled: an empty init,
// indexExtension or endProgram would throw when called, outside the guard in apply.
void z4setRoutines(z4EngineRoutines r) { routines() = std::move(r); }

void z4initEngine()
{
    dbEngine = routines().init();
    if (!dbEngine) {
        ib7error(-1000, QStringLiteral("Nie mogę zainicjować serwera danych"), QStringLiteral("Koniec pracy"));
        routines().endProgram();
        // A replaced endProgram may come back; this return then keeps the settings from being
        // applied to a null engine.
        return;
    }
    for (const z4Setting& s : kSettings) apply(s.routine, s.hasValue ? s.value : 0);
    z4initIndexFormat();
}

void z4initIndexFormat()
{
    if (!dbEngine) return;
    indexExtension = routines().indexExtension(dbEngine);
    // The match is exact, including case. With any other extension the memo extension is cleared
    // and the block sizes stay as they were.
    if (indexExtension == QLatin1String("MDX")) {
        memoExtension = QStringLiteral("DBT");
        apply("code4memSizeBlock", 4096);
        apply("code4memSizeMemo", 512);
    } else if (indexExtension == QLatin1String("CDX")) {
        memoExtension = QStringLiteral("FPT");
        apply("code4memSizeBlock", 512);
        apply("code4memSizeMemo", 64);
    } else {
        memoExtension.clear();
    }
    // Runs whatever the index format is, and mixes the wall clock with the tick count by exclusive
    // or.
    ut7randomize(std::uint64_t(sysclock::now().toMSecsSinceEpoch()) ^ std::uint64_t(sysclock::tickMs()));
}

// Shows the box and returns; the code is also written into the message text.
void z4engineErrorBox(std::int16_t code)
{
    ib7error(code,
             QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code) + QStringLiteral("\n\r")
                 + QStringLiteral("Aby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                  "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą na "
                                  "czas pewnych operacji blokować pliki do wyłącznego użytku."),
             QStringLiteral("Koniec działania"));
}
