#pragma once
// The delayed-action queue: one program-wide ring of 31 slots of (action text, delay
// relative to the previous slot). One clock, the timer of the active framework form,
// takes the actions out in time order, one per tick. Actions beginning "KB7", "FT7",
// "FH7" or "G4" are run by the framework modules that registered for them; every other
// action reaches the program's hook as event 120 with the text in evntS[0].
// Due times are measured on the suite clock (sysclock), so tests move time by hand.

#include <QString>
#include <cstdint>
#include <functional>

namespace forms {
class Form;
class Timer;
} // namespace forms

// The timer that counts the armed delay: arm(n) disables it, sets the interval to n
// and enables it when n > 0. The form runtime binds a form's Timer1 here.
using Tim7ArmProc = std::function<void(int intervalMs)>;

void tim7putAction(const QString& text, std::int32_t delayMs);
void tim7putDelayed(const QString& text, std::int32_t delayMs);
int tim7delAction(const QString& name);

// Makes `arm` the clock, owned by the form with number formNumber, and arms it with
// the next delay (restarted from now).
void tim7attachClock(int formNumber, Tim7ArmProc arm);
int tim7clockForm();

// The form's Timer1 becomes the clock (the form's number from its c7frmHndl label);
// a form without Timer1 or number is ignored. Called when a framework form activates.
void tim7attachForm(forms::Form& form);
// A timer control that is not a framework form's Timer1 becomes the clock (its ticks
// go to tim7onTimer).
void tim7setTimer(forms::Timer& timer);
// The longest interval a timer control takes; longer delays are counted in parts.
constexpr int kTim7MaxInterval = 65535;

// The tick of the clock of form formNumber. Returns false when that form does not own
// the clock (its caller then stops its timer). A tick that comes before the armed
// action is due on the suite clock re-arms for the rest of the delay.
bool tim7tick(int formNumber);
// The tick for a program whose clock is not a framework form (every action is raised
// as event 120, guarded against re-entry).
void tim7onTimer();

// Framework modules register the runners of their action prefixes ("KB7", "FT7",
// "FH7", "G4"), and the lookup lists a busy test that delays ticks by 100 ms.
void tim7setRunner(const QString& prefix, std::function<void(const QString& text)> run);
void tim7setBusyTest(std::function<bool()> busy);

// Pending actions in run order (for tests and diagnostics).
int tim7pendingCount();
QString tim7pendingText(int i);

void tim7resetForTests();
