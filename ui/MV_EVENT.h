#pragma once
// The event hook contract between the shared code and a program: every program
// supplies one event hook and one end procedure and registers them at start
// (a test binary registers its own). Events carry their parameters in the five
// program-wide arrays below; a raiser fills them, raises the event, and reads back
// what the code says at once.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

using int16 = std::int16_t;

// Event sources.
enum : int16 {
    EVSRC_GENERAL = 0,
    EVSRC_GRID = 1,
    EVSRC_C7 = 2,
    EVSRC_LIST = 7,
    EVSRC_INI = 128,
};

// Event codes.
enum : int16 {
    EVNT_ROW_READ = 1,
    EVNT_ROW_SHOWN = 2,
    EVNT_EDIT_BEGIN = 6,
    EVNT_APPEND_BEGIN = 7,
    EVNT_ROW_CHANGED = 8,
    EVNT_COL_HEADER = 9,
    EVNT_ROW_HEADER = 10,
    EVNT_TEXT_CHANGED = 11,
    EVNT_DBLCLICK = 12,
    EVNT_RIGHT_CLICK = 13,
    EVNT_LOST_FOCUS = 14,
    EVNT_C7_VALIDATE = 15,
    EVNT_C7_DEFAULT = 16,
    EVNT_C7_NODEF = 17,
    EVNT_FLD_VALIDATE = 18,
    EVNT_FLD_DEFAULT = 19,
    EVNT_FLD_NODEF = 20,
    EVNT_FLD_MASK = 21,
    EVNT_ROW_DELETE = 25,
    EVNT_ROW_UNDELETE = 26,
    EVNT_WRITE_EDITED = 32,
    EVNT_WRITE_NEW = 33,
    EVNT_WRITE_PREPARED = 34,
    EVNT_WRITE_FIELDS = 35,
    EVNT_WRITE_DONE = 36,
    EVNT_WRITE_FAILED = 38,
    EVNT_G7_SAVE_BEGIN = 54,
    EVNT_G7_SAVE_DONE = 55,
    EVNT_G7_LOAD_BEGIN = 56,
    EVNT_G7_LOAD_DONE = 57,
    EVNT_ROW_LEAVE = 60,
    EVNT_VFIELD_READ = 68,
    EVNT_VFIELD_WRITE = 69,
    EVNT_PAINT_LAYOUT = 81,
    EVNT_PAINT_TITLES = 82,
    EVNT_PAINT_TITLE = 83,
    EVNT_PAINT_DONE = 84,
    EVNT_LIST_CHOSEN = 86,
    EVNT_LIST_CLOSED = 87,
    EVNT_PRINT = 88,
    EVNT_PRINT_PANEL = 89,
    EVNT_COMMAND = 101,
    EVNT_MENU = 102,
    EVNT_FILTER_TEXT = 104,
    EVNT_SEEK = 105,
    EVNT_COLSET_BEFORE = 106,
    EVNT_COLSET_DONE = 107,
    EVNT_RANGE_APPLY = 108,
    EVNT_FILTER_APPLY = 109,
    EVNT_CLOSING = 110, // evntS(0) "THEEND" when the suite ends, "" for a close request
    EVNT_TIMER = 120,
    EVNT_DDE_COMMAND = 130,
    EVNT_CTRL_DATA1 = 140,
    EVNT_CTRL_DATA2 = 141,
    EVNT_CTRL_DATA3 = 142,
    EVNT_CTRL_DATA4 = 143,
    EVNT_INI_OPEN = 160,
    EVNT_INI_PATH = 161,
    EVNT_INI_SAVE = 162,
    EVNT_INI_LOADED = 163,
    EVNT_JOURNAL_UNDO = 250,
    EVNT_JOURNAL_DONE = 251,
};

// The shared parameter arrays. Elements a code does not list keep what an earlier
// event left in them. Controls and forms are referred to as QObjects: every control
// and form of the form runtime is one.
extern std::array<int16, 16> evntI;
extern std::array<std::int32_t, 4> evntL;
extern std::array<QString, 8> evntS;
extern std::array<QObject*, 4> evntO;
extern std::array<QObject*, 2> evntF;

// 1 while the documents program's document generator runs, else 0; the critical
// sections show no notice of an expired section meanwhile. Set by the program.
extern int16 batchGenFlag;

// The program's hook and end procedure.
using MirvaEventProc = std::function<void(int16& code, int16& source, int16& handle, int16& result)>;
using AppEndProc = std::function<void()>;

void registerProgram(MirvaEventProc hook, AppEndProc end);

// Calls the registered hook under an error trap: an exception thrown inside it beeps,
// shows "Error mirvaEvent (<description>) evnt=<code>" in a plain message box, and the
// raiser goes on with whatever result the hook had set. Without a hook the result is 0.
void mirvaEvent(int16& code, int16& source, int16& handle, int16& result);

// The raiser's protocol in one call: returns the hook's result.
int16 raiseEvent(int16 code, int16 source = EVSRC_GENERAL, int16 handle = 0);

// Ends the program through the registered end procedure; the body runs once, every
// later call returns at once. The end procedure terminates the process (a test's
// procedure may return instead).
void appEnd();
bool appEndCalled();
// Called by an end procedure that returns with the program going on (a row it could not
// finish): the next appEnd runs the body again.
void appEndGoesOn();

// The plain message box used by the error trap (the suite's message box registers
// itself here once it exists; the default beeps only).
void setPlainMessageProc(std::function<void(const QString&)> proc);
void showPlainMessage(const QString& text);

// The beep of the old platform; silent when no application object exists.
void suiteBeep();

// Test support: forget the registered procedures, the end flag and the framework's
// installed modules (ui/fwstart.h).
void resetProgramForTests();
