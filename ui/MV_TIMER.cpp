#include "ui/MV_TIMER.h"

#include "platform/system/sysclock.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"

#include <QWidget>
#include "platform/forms/forms.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

constexpr int kSlots = 31;

struct Slot {
    QString text;
    std::int32_t delay = 0;
};

// A timer that held the clock through tim7attachForm or tim7setTimer: the clock goes
// back to the latest of them that still stands when its present one is gone.
struct Owner {
    int number = 0;
    QPointer<forms::Timer> timer;
    // The timer's form was loaded when the timer took the clock: only then does its unload
    // end the timer's hold (a program may keep its clock on a form it never loads).
    bool loaded = false;
};

struct Queue {
    std::array<Slot, kSlots> slot;
    int head = 0; // slot taken last
    int tail = 0; // slot filled last
    int armed = -1; // slot whose delay the clock counts
    int clockForm = 0;
    Tim7ArmProc arm;
    // The present clock's owner, when `owned` (a clock attached by tim7attachClock itself
    // is never judged).
    Owner owner;
    bool owned = false;
    std::vector<Owner> owners;
    std::int64_t armedAt = 0; // suite tick when the clock was armed
    std::int32_t interval = 0;
    bool inTick = false;
    std::map<QString, std::function<void(const QString&)>> runners;
    std::function<bool()> busy;
};

Queue& q()
{
    static Queue queue;
    return queue;
}

int next(int i) { return (i + 1) % kSlots; }
int pending(const Queue& s) { return (s.tail - s.head + kSlots) % kSlots; }

Tim7ArmProc armOf(forms::Timer* timer);

bool standing(const Owner& o) { return o.timer && (!o.loaded || o.timer->parentForm().isLoaded()); }

// The clock's timer went with its form (a window that took the clock when it was
// activated and has been closed, with no other window activated after it, as without a
// window manager): the clock goes back to the latest earlier owner that still stands, or
// no delayed action would ever run again.
void takeBackClock()
{
    Queue& s = q();
    if (!s.owned || standing(s.owner)) return;
    while (!s.owners.empty()) {
        const Owner o = s.owners.back();
        if (standing(o)) {
            s.clockForm = o.number;
            s.arm = armOf(o.timer.data());
            s.owner = o;
            return;
        }
        s.owners.pop_back();
    }
}

void armClock(int n)
{
    Queue& s = q();
    s.interval = n > 0 ? n : 0;
    s.armedAt = sysclock::tickMs();
    if (s.interval > 0) takeBackClock();
    if (s.arm) s.arm(s.interval);
}

// The timer becomes the clock, remembered as its latest owner.
void ownClock(int formNumber, forms::Timer& timer)
{
    Queue& s = q();
    auto& o = s.owners;
    o.erase(std::remove_if(o.begin(), o.end(), [&](const Owner& x) { return !x.timer || x.timer == &timer; }), o.end());
    const Owner now{formNumber, QPointer<forms::Timer>(&timer), timer.parentForm().isLoaded()};
    o.push_back(now);
    tim7attachClock(formNumber, armOf(&timer));
    s.owned = true;
    s.owner = now;
}

// Passes over cleared slots at the front; arms the first real one.
int nextDelay()
{
    Queue& s = q();
    while (s.head != s.tail) {
        int first = next(s.head);
        if (s.slot[first].delay != 0) {
            s.armed = first;
            return s.slot[first].delay;
        }
        s.slot[first] = Slot{};
        s.head = first;
    }
    s.armed = -1;
    return 0;
}

QString takeNext()
{
    Queue& s = q();
    if (s.head == s.tail) return QString();
    s.head = next(s.head);
    QString t = s.slot[s.head].text;
    s.slot[s.head] = Slot{};
    return t;
}

void runAction(const QString& text, bool frameworkRunners)
{
    if (text.isEmpty()) return;
    if (frameworkRunners) {
        for (const char* p : {"KB7", "FT7", "FH7", "G4"}) {
            if (text.startsWith(QLatin1String(p))) {
                auto it = q().runners.find(QLatin1String(p));
                if (it != q().runners.end() && it->second) it->second(text);
                return;
            }
        }
    }
    evntS[0] = text;
    raiseEvent(EVNT_TIMER, EVSRC_GENERAL, 0);
}

// The due action: the clock is stopped, the first action is taken out and run, and
// the clock then counts the delay of the next one.
void runDue(bool frameworkRunners)
{
    armClock(0);
    const QString text = takeNext();
    runAction(text, frameworkRunners);
    armClock(nextDelay());
}

} // namespace

void tim7putAction(const QString& text, std::int32_t delay)
{
    Queue& s = q();
    if (pending(s) >= kSlots - 1) {
        // The ring is full: say so instead of overwriting a pending action.
        showPlainMessage(
            QStringLiteral("tim7putAction: kolejka akcji jest pełna, akcja \"%1\" nie została dodana").arg(text));
        return;
    }
    if (s.head == s.tail) {
        s.tail = next(s.tail);
        s.slot[s.tail] = Slot{text, delay};
        s.armed = s.tail;
        armClock(delay);
        return;
    }
    std::int32_t d = 0;
    for (int i = next(s.head);; i = next(i)) {
        const std::int32_t g = d + s.slot[i].delay;
        if (delay < g) {
            // Insert before slot i: it keeps its absolute time.
            const bool first = i == next(s.head);
            std::int32_t rel = delay - d;
            if (rel == 0) rel = 25;
            for (int j = next(s.tail); j != i;) { // shift i..tail one place on
                int prev = (j - 1 + kSlots) % kSlots;
                s.slot[j] = s.slot[prev];
                j = prev;
            }
            s.tail = next(s.tail);
            s.slot[next(i)].delay = g - delay;
            s.slot[i] = Slot{text, rel};
            if (s.armed != -1 && s.armed != i) {
                // The armed slot moved one place on when it stood at or after i.
                int posArmed = (s.armed - s.head + kSlots) % kSlots;
                int posI = (i - s.head + kSlots) % kSlots;
                if (posArmed >= posI) s.armed = next(s.armed);
            } else if (s.armed == i) {
                s.armed = next(i);
            }
            if (first) {
                s.armed = i;
                armClock(delay);
            }
            return;
        }
        d = g;
        if (i == s.tail) break;
    }
    std::int32_t rel = delay - d;
    if (rel <= 0) rel = 2;
    s.tail = next(s.tail);
    s.slot[s.tail] = Slot{text, rel};
}

void tim7putDelayed(const QString& text, std::int32_t delay)
{
    if (delay > 0) tim7putAction(text, delay);
}

int tim7delAction(const QString& name)
{
    Queue& s = q();
    int cleared = 0;
    bool armedCleared = false;
    for (int i = s.head; i != s.tail;) {
        i = next(i);
        Slot& sl = s.slot[i];
        if (sl.delay == 0 && sl.text.isEmpty()) continue;
        QString first = sl.text.section(QLatin1Char(','), 0, 0);
        if (first == name) {
            if (i == s.armed) armedCleared = true;
            sl = Slot{};
            ++cleared;
        }
    }
    if (armedCleared) {
        armClock(0);
        armClock(nextDelay());
    }
    return cleared;
}

void tim7attachClock(int formNumber, Tim7ArmProc arm)
{
    Queue& s = q();
    s.clockForm = formNumber;
    s.arm = std::move(arm);
    s.owned = false;
    s.owner = Owner{};
    armClock(nextDelay());
}

int tim7clockForm() { return q().clockForm; }

namespace {
Tim7ArmProc armOf(forms::Timer* timer)
{
    QPointer<forms::Timer> t(timer);
    return [t](int ms) {
        if (!t) return;
        t->setEnabled(false);
        t->setInterval(ms > 0 ? std::min(ms, kTim7MaxInterval) : 0);
        if (ms > 0) t->setEnabled(true);
    };
}
} // namespace

void tim7attachForm(forms::Form& form)
{
    auto* timer = form.get<forms::Timer>(QStringLiteral("Timer1"));
    int n = 0;
    if (!timer || !fr7formNumber(form, &n)) return;
    ownClock(n, *timer);
}

void tim7setTimer(forms::Timer& timer)
{
    int n = 0;
    fr7formNumber(timer.parentForm(), &n);
    ownClock(n, timer);
}

bool tim7tick(int formNumber)
{
    Queue& s = q();
    if (formNumber != s.clockForm) return false;
    if (s.busy && s.busy()) {
        armClock(100);
        return true;
    }
    const std::int64_t due = s.armedAt + s.interval;
    const std::int64_t now = sysclock::tickMs();
    if (s.interval > 0 && now < due) {
        const std::int32_t rest = std::int32_t(due - now);
        const std::int64_t keepAt = s.armedAt;
        const std::int32_t keepInterval = s.interval;
        armClock(rest);
        s.armedAt = keepAt; // the due time stays where it was
        s.interval = keepInterval;
        return true;
    }
    runDue(true);
    return true;
}

void tim7onTimer()
{
    Queue& s = q();
    if (s.inTick) {
        armClock(100);
        return;
    }
    s.inTick = true;
    struct Guard {
        ~Guard() { q().inTick = false; }
    } guard;
    const std::int64_t due = s.armedAt + s.interval;
    if (s.interval > 0 && sysclock::tickMs() < due) return;
    runDue(false);
}

void tim7setRunner(const QString& prefix, std::function<void(const QString&)> run)
{
    q().runners[prefix] = std::move(run);
}
void tim7setBusyTest(std::function<bool()> busy) { q().busy = std::move(busy); }

int tim7pendingCount()
{
    const Queue& s = q();
    int n = 0;
    for (int i = s.head; i != s.tail;) {
        i = next(i);
        if (s.slot[i].delay != 0) ++n;
    }
    return n;
}

QString tim7pendingText(int k)
{
    const Queue& s = q();
    int n = 0;
    for (int i = s.head; i != s.tail;) {
        i = next(i);
        if (s.slot[i].delay == 0) continue;
        if (n++ == k) return s.slot[i].text;
    }
    return QString();
}

void tim7resetForTests()
{
    Queue& s = q();
    s = Queue{};
}
