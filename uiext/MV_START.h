#pragma once
// The scaffolding of a program's start and end that the programs share: the test seam of
// fault names and trace lines chosen by two environment variables, the program's trace kept
// for its tests, the main window made once, the ends of a start that cannot go on, the tables
// opened in their order, the engine's error checked after a pass, the framework's parts
// installed, the end of a program with a main table window, and the process's main wrapper.
// The guarded start step and the engine's start and end are in data/CB_START, where the
// search programs' start takes them too.
//
//   const St7Seam kSeam{"SUITE_XX_FAULT", "SUITE_XX_TRACE"};
//   void Main() {
//       st7step([] { ut7singleInstance(); });
//       st7userAndRight(19);
//       if (!st7engineAndTables(xx_OpenTables)) return;
//       kSeam.note(QStringLiteral("running"));
//   }
//   int xxMain(int argc, char** argv)
//   {
//       return st7main(argc, argv, {"Firma", kXxSection, xxInstall, xxEndSteps, Main});
//   }

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_START.h"

#include "ui/MV_EVENT.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>

// A program's test seam: the variable holding the faults to make (names, comma-separated)
// and the one naming the trace file, which gets a line a note.
struct St7Seam {
    const char* faultVar;
    const char* traceVar;

    QStringList faults() const;
    bool fault(const char* name) const;
    bool fault(const QString& name) const;
    // Appends the line to the trace file; nothing without one.
    void note(const QString& line) const;
};

// A program's trace: every note kept in memory for its tests and appended to the seam's
// trace file.
class St7Trace {
public:
    explicit St7Trace(const St7Seam& seam) : seam_(seam) { }
    const St7Seam& seam() const { return seam_; }
    const QStringList& lines() const { return lines_; }
    void note(const QString& line);
    void clear() { lines_.clear(); }

private:
    St7Seam seam_;
    QStringList lines_;
};

// The default place of a program's main window, before its settings are read: the lower
// two fifths of the screen, all its width.
void st7placeLowerTwoFifths();

// Makes the program's main window once: the framework told of it before it loads.
template <class W> void st7mainWindow(W*& window)
{
    if (window) return;
    window = new W();
    fl4setMainWindow(window);
    window->load();
}

// Ends a start that cannot go on before anything was opened: exit code 0, nothing closed
// or written.
[[noreturn]] void st7endAtOnce();

// The user from the suite manager (its box shown when there is none) and, unless right is
// 0, that right of the user (the refusal shown): either missing ends the start at once.
void st7userAndRight(std::int16_t right);

// One table of a start's pass: its name in the trace, how it opens (its handle, 0 when it
// did not) and the mode shown after the name in the trace line (none when -1).
struct St7Table {
    const char* name;
    std::function<dbHndl()> open;
    int mode = -1;
};
// A table of the schema: its open procedure, the handle it fills and the mode it opens in,
// shown in the trace.
St7Table st7table(const char* name, dbHndl (*open)(dbHndl&, int), dbHndl& handle, int mode);

// Opens the tables in their order up to the first that fails, each noted as
// "open <name> [<mode>] <handle>": true when every one opened.
bool st7openInOrder(void (*note)(const QString& line), std::initializer_list<St7Table> tables);

// After a pass opened every table: the seam's fault "engine-error" makes the engine report
// error -70; an engine error shows its box and ends the program (z4openedWithoutError),
// noted as "tables error" in the trace file. True when there was none.
bool st7tablesChecked(const St7Seam& seam);
// The same with the trace of the program: "tables error" is noted after the box and before
// the program ends; the box is the engine's own unless the program gives its text for the
// code.
bool st7tablesChecked(St7Trace& trace, QString (*boxText)(std::int16_t code) = nullptr);

// Registers the program's hook and end procedure and installs the framework's message
// box and balloons, without pockets.
void st7install(MirvaEventProc hook, AppEndProc end);

// Installs the framework's parts a program with table windows takes: the message box and
// balloons without pockets, the grids, the cell editor, the memory grids, the table
// commands and the follow steps.
void st7installTableParts();
// Registers the program's hook and end procedure and installs the table parts.
void st7installTableProgram(MirvaEventProc hook, AppEndProc end);

// The end steps of a program with a main table window, once: a row that stays pending
// keeps the program running (false); else beforeClose, the window's close of the program
// (mvtCloseProgram) and the note "end".
bool st7endTableProgram(bool& ended, St7Trace& trace, const std::function<void()>& beforeClose = {});

// What the main wrapper runs: the application's name and display name, the program's
// install (given the end procedure), its end steps and its start.
struct St7Program {
    const char* name;
    QString displayName;
    void (*install)(AppEndProc end);
    bool (*endSteps)();
    void (*start)();
};

// The process: the application, the program installed with the end procedure (its end
// steps, the suite manager's link let go, exit code 0; end steps that answer false leave
// the program running), its start, then the event loop.
int st7main(int argc, char** argv, const St7Program& program);
