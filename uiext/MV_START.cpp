#include "uiext/MV_START.h"

#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

QStringList St7Seam::faults() const
{
    return qEnvironmentVariable(faultVar).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool St7Seam::fault(const char* name) const { return faults().contains(QLatin1String(name)); }

void St7Seam::note(const QString& line) const
{
    const QString path = qEnvironmentVariable(traceVar);
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + "\n");
}

void st7endAtOnce()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

void st7stepFailed(const std::exception& e)
{
    showPlainMessage(QStringLiteral(" MAIN:0,") + QString::fromUtf8(e.what()));
}

void st7userAndRight(std::int16_t right)
{
    if (a4getUser() != 0) st7endAtOnce();
    if (right != 0 && !a4checkRight(right)) st7endAtOnce();
}

bool st7engineAndTables(const std::function<std::int16_t()>& pass)
{
    st7step([] { z4initEngine(); });
    if (!dbEngine || appEndCalled()) return false;
    std::int16_t r = -1;
    while (r != 0 && !appEndCalled()) st7step([&r, &pass] { r = pass(); });
    return !appEndCalled();
}

bool st7tablesChecked(const St7Seam& seam)
{
    if (seam.fault("engine-error")) z4errorCode(-70);
    if (z4openedWithoutError()) return true;
    seam.note(QStringLiteral("tables error"));
    return false;
}

void st7closeEngine(const std::function<void()>& beforeClose)
{
    ut7modalRelease();
    if (!dbEngine) return;
    if (beforeClose) beforeClose();
    z4closeAll();
    cb::code4initUndo(dbEngine);
    dbEngine = nullptr;
}

void st7install(MirvaEventProc hook, AppEndProc end)
{
    registerProgram(std::move(hook), std::move(end));
    fw7install({fw7MessageBox, fw7Balloons, fw7NoPockets});
}

int st7main(int argc, char** argv, const St7Program& program)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(program.name));
    QGuiApplication::setApplicationDisplayName(program.displayName);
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
    program.start();
    return app.exec();
}
