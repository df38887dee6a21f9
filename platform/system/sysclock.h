#pragma once
// The one clock of the suite: date and time, and a millisecond tick counter for waits.
// Every layer takes time only from here, so tests can set it and advance it without
// waiting. A process started with SUITE_CLOCK="yyyy-MM-ddTHH:mm:ss" begins its clock at
// that moment (and lets it run); tests inside one process freeze it with setNow().

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

namespace sysclock {

QDateTime now();
QDate today();
QTime time();
// Milliseconds since an arbitrary start; never goes back.
int64_t tickMs();

// Waits ms milliseconds of this clock: a real sleep normally; while the clock is frozen
// it only advances the clock, so protocols with pauses run at once in tests.
void sleepMs(int64_t ms);

// Test control: freeze the clock at `t` (date, time and tick stop), move it on,
// and go back to real time.
void setNow(const QDateTime& t);
void advanceMs(int64_t ms);
void useRealTime();
bool isFrozen();

} // namespace sysclock
