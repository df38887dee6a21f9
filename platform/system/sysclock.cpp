/*
 * Hands out date, time and ticks from one shared state behind a mutex, which is either running or
 * frozen. While it runs, now adds an offset to the system clock and tickMs adds a base to the
 * steady clock; while it is frozen, both return stored values that setNow, sleepMs and advanceMs
 * change.
 */
#include "platform/system/sysclock.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace sysclock {
namespace {

struct State {
    std::mutex m;
    bool frozen = false;
    QDateTime frozenAt;
    int64_t frozenTick = 0;
    int64_t offsetMs = 0; // real time + offset (SUITE_CLOCK)
    int64_t tickBase = 0; // added to the steady clock so tick never goes back
    bool init = false;
};

State& st()
{
    static State s;
    return s;
}

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The caller must hold the mutex, since init is a plain flag. Text that is not an ISO date leaves
// the offset at 0.
void initOnce(State& s)
{
    if (s.init) return;
    s.init = true;
    QByteArray env = qgetenv("SUITE_CLOCK");
    if (!env.isEmpty()) {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(env), Qt::ISODate);
        if (t.isValid()) s.offsetMs = QDateTime::currentDateTime().msecsTo(t);
    }
}

} // namespace

QDateTime now()
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    initOnce(s);
    if (s.frozen) return s.frozenAt;
    return QDateTime::currentDateTime().addMSecs(s.offsetMs);
}

QDate today() { return now().date(); }
QTime time() { return now().time(); }

int64_t tickMs()
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    initOnce(s);
    if (s.frozen) return s.frozenTick;
    return steadyMs() + s.tickBase;
}

void sleepMs(int64_t ms)
{
    if (ms <= 0) return;
    {
        State& s = st();
        std::lock_guard<std::mutex> g(s.m);
        if (s.frozen) {
            s.frozenAt = s.frozenAt.addMSecs(ms);
            s.frozenTick += ms;
            return;
        }
    }
    // The mutex is released by now, so other threads can use the clock during the real sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setNow(const QDateTime& t)
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    initOnce(s);
    // Taken only when the clock was running: a second setNow moves the date but leaves the tick
    // where it stood, even if the date goes back.
    if (!s.frozen) s.frozenTick = steadyMs() + s.tickBase;
    s.frozen = true;
    s.frozenAt = t;
}

void advanceMs(int64_t ms)
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    if (!s.frozen || ms <= 0) return;
    s.frozenAt = s.frozenAt.addMSecs(ms);
    s.frozenTick += ms;
}

void useRealTime()
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    if (s.frozen) {
        // Keep the tick monotonic across the switch back.
        int64_t real = steadyMs();
        // With a frozen tick of 95000, a steady clock at 6000 and a base of 0, the base becomes
        // 89000 and the tick goes on from 95000.
        if (s.frozenTick > real + s.tickBase) s.tickBase = s.frozenTick - real;
    }
    s.frozen = false;
}

bool isFrozen()
{
    State& s = st();
    std::lock_guard<std::mutex> g(s.m);
    return s.frozen;
}

} // namespace sysclock
