#pragma once
// The report manager as a DDE double named "reportdesk" (ui_dde_double), on a runtime
// folder of its own, with the environment given (SUITE_DOUBLE_BUSY, ...): what it received
// in its log.

#include "ui/tests/dde_fixture.h"

#include "ui/MV_PLGUT.h"

#include <QStringList>

namespace ddetest {

struct ReportDesk {
    QTemporaryDir run, progs;
    QString log;
    bool start(const QString& binary, const QList<QPair<QByteArray, QByteArray>>& env = {})
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        log = run.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log));
        for (const auto& [name, value] : env) qputenv(name.constData(), value);
        if (!QFile::link(binary, progs.filePath(QStringLiteral("reportdesk")))) return false;
        const bool started = sysproc::startProgram(progs.path(), QStringLiteral("reportdesk"));
        for (const auto& e : env) qunsetenv(e.first.constData());
        if (!started || !spinUntil([&] { return logHas(log, QStringLiteral("reportdesk READY")); })) return false;
        pl7setProgramFolder(progs.path());
        return true;
    }
    QStringList pokes() const { return logLines(log).filter(QStringLiteral("reportdesk POKE ")); }
    ~ReportDesk()
    {
        if (!log.isEmpty()) killStartedDoubles(log);
    }
};

} // namespace ddetest
