/*
 * Carries a program from its start to its end. st7main makes the application, installs the program
 * with an end procedure, runs its start and enters the event loop. The start checks user and
 * right, opens tables in order and checks for an engine error, and each of these can stop it.
 * St7Seam and St7Trace write what happened to a trace file and let environment variables force
 * faults.
 */
#include "uiext/MV_START.h"

#include "uiext/MVTblFrm.h"

#include "views/fwviews.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

QStringList St7Seam::faults() const
{
    // An unset variable gives an empty list, hence no faults. It is read again on each call, so a
    // change during the run counts.
    return qEnvironmentVariable(faultVar).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool St7Seam::fault(const char* name) const { return faults().contains(QLatin1String(name)); }
bool St7Seam::fault(const QString& name) const { return faults().contains(name); }

void St7Seam::note(const QString& line) const
{
    const QString path = qEnvironmentVariable(traceVar);
    if (path.isEmpty()) return;
    QFile f(path);
    // The file is opened and closed for each line, so the lines written survive an end through
    // _Exit. If it cannot be opened, the line is dropped.
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + "\n");
}

void St7Trace::note(const QString& line)
{
    lines_ << line;
    seam_.note(line);
}

void st7placeLowerTwoFifths()
{
    const int w = forms::Screen::width();
    const int h = forms::Screen::height();
    fl4.winX = 0;
    fl4.winY = h * 3 / 5;
    fl4.winWidth = w;
    // The height is what is left below winY, so rounding leaves no gap: for 1001 the top is 600
    // and the height 401.
    fl4.winHeight = h - h * 3 / 5;
}

void st7endAtOnce()
{
    // _Exit runs no destructors or exit handlers and need not flush the streams, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void st7userAndRight(std::int16_t right)
{
    if (a4getUser() != 0) st7endAtOnce();
    if (right != 0 && !a4checkRight(right)) st7endAtOnce();
}

St7Table st7table(const char* name, dbHndl (*open)(dbHndl&, int), dbHndl& handle, int mode)
{
    // The handle is held by reference and filled only when open runs, so the variable must still
    // exist then.
    return {name, [open, &handle, mode] { return open(handle, mode); }, mode};
}

bool st7openInOrder(void (*note)(const QString& line), std::initializer_list<St7Table> tables)
{
    for (const St7Table& t : tables) {
        const dbHndl h = t.open();
        QString line = QStringLiteral("open ") + QLatin1String(t.name);
        if (t.mode != -1) line += QLatin1Char(' ') + QString::number(t.mode);
        // Noted before the check, so a table that failed is the last line, with the handle 0.
        note(line + QLatin1Char(' ') + QString::number(h));
        if (h == 0) return false;
    }
    return true;
}

bool st7tablesChecked(const St7Seam& seam)
{
    if (seam.fault("engine-error")) z4errorCode(-70);
    if (z4openedWithoutError()) return true;
    seam.note(QStringLiteral("tables error"));
    return false;
}

bool st7tablesChecked(St7Trace& trace, QString (*boxText)(std::int16_t code))
{
    if (trace.seam().fault("engine-error")) z4errorCode(-70);
    const std::int16_t code = z4errorCode(-5);
    if (code == 0) return true;
    if (boxText)
        ib7error(code, boxText(code), QStringLiteral("Koniec działania"));
    else
        z4engineErrorBox(code);
    // The error is cleared and the note written before appEnd, since the end procedure of st7main
    // may leave the process there.
    z4errorCode(0);
    trace.note(QStringLiteral("tables error"));
    appEnd();
    return false;
}

void st7install(MirvaEventProc hook, AppEndProc end)
{
    registerProgram(std::move(hook), std::move(end));
    fw7install({fw7MessageBox, fw7Balloons, fw7NoPockets});
}

void st7installTableParts()
{
    fw7install({fw7MessageBox, fw7Balloons, fw7NoPockets, fw7Grids, fw7CellEditor, fw7MemoryGrids, fw7TableCommands,
                fw7FollowSteps});
}

void st7installTableProgram(MirvaEventProc hook, AppEndProc end)
{
    registerProgram(std::move(hook), std::move(end));
    st7installTableParts();
}

bool st7endTableProgram(bool& ended, St7Trace& trace, const std::function<void()>& beforeClose)
{
    if (ended) return false;
    if (mvtRowsStayPending()) return false;
    // Set only after the pending row check, so a refused end can be tried again, and before
    // beforeClose, so a nested call does not close twice.
    ended = true;
    if (beforeClose) beforeClose();
    mvtCloseProgram();
    trace.note(QStringLiteral("end"));
    return true;
}

int st7main(int argc, char** argv, const St7Program& program)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(program.name));
    QGuiApplication::setApplicationDisplayName(program.displayName);
    // Copied so that the end procedure, which is kept after this point, does not refer to program.
    bool (*endSteps)() = program.endSteps;
    program.install([endSteps] {
        // End steps that refuse (a row that stays pending) leave the program running.
        if (!endSteps()) {
            appEndGoesOn();
            return;
        }
        if (plugFrm().serving()) plugFrm().unload();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    // Comes after the install, because a start that fails calls appEnd and needs the end procedure
    // registered.
    program.start();
    return app.exec();
}
