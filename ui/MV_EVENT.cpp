/*
 * Keeps the program's event hook, end procedure and message procedure, and calls them on behalf of
 * shared code. registerProgram must come first: before it, events give result 0 and appEnd only
 * sets its flag.
 */
#include "ui/MV_EVENT.h"
#include "ui/MV_BEEP.h"
#include "ui/fwstart.h"

#include <QApplication>
#include <exception>

std::array<int16, 16> evntI{};
std::array<std::int32_t, 4> evntL{};
std::array<QString, 8> evntS{};
std::array<QObject*, 4> evntO{};
std::array<QObject*, 2> evntF{};
int16 batchGenFlag = 0;

namespace {
MirvaEventProc g_hook;
AppEndProc g_end;
bool g_endCalled = false;
std::function<void(const QString&)> g_plainMessage;
} // namespace

void registerProgram(MirvaEventProc hook, AppEndProc end)
{
    g_hook = std::move(hook);
    g_end = std::move(end);
}

namespace {
int g_beeps = 0;
}

int suiteBeepCount() { return g_beeps; }

void suiteBeep()
{
    // Counted even without an application object, so tests see beeps that make no sound.
    ++g_beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void setPlainMessageProc(std::function<void(const QString&)> proc) { g_plainMessage = std::move(proc); }

void showPlainMessage(const QString& text)
{
    if (g_plainMessage) g_plainMessage(text);
}

void mirvaEvent(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    if (!g_hook) return;
    QString what;
    try {
        // A copy: the hook may register another one while it runs.
        const MirvaEventProc hook = g_hook;
        hook(code, source, handle, result);
        return;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = QStringLiteral("nieznany błąd");
    }
    suiteBeep();
    // The hook received code by reference, so the number shown is the one it left there.
    showPlainMessage(QStringLiteral("Error mirvaEvent (") + what + QStringLiteral(") evnt=") + QString::number(code));
}

int16 raiseEvent(int16 code, int16 source, int16 handle)
{
    // The hook may change these copies; only the result returns to the raiser.
    int16 c = code, s = source, h = handle, r = 0;
    mirvaEvent(c, s, h, r);
    return r;
}

void appEnd()
{
    if (g_endCalled) return;
    // Set before g_end runs, so an appEnd called from within the end procedure returns instead of
    // recursing.
    g_endCalled = true;
    if (g_end) g_end();
}

bool appEndCalled() { return g_endCalled; }

void appEndGoesOn() { g_endCalled = false; }

void resetProgramForTests()
{
    g_hook = nullptr;
    g_end = nullptr;
    g_endCalled = false;
    g_plainMessage = nullptr;
    fw7resetForTests();
}
