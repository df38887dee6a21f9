#pragma once
// A program that logs, as the tests and their second workstation run it: the data folder,
// the engine started, logging switched on (-9) and Log opened in passes as a program's
// start-up opens its tables (a pass that had to create the table answers 0).

#include "uiext/T_LOG.h"

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"

#include <QDir>
#include <QString>

namespace logtest {

inline dbHndl openLog(dbHndl& h)
{
    for (int pass = 1; pass <= 3 && h == 0; ++pass) log4Open(h, FL4_NOBOX | FL4_QUIET);
    return h;
}

// The program's start over the data folder `folder` (a path of this system).
inline void startHost(const QString& folder)
{
    fl4 = fl4Settings{};
    const QString data = QDir::toNativeSeparators(folder).replace(QLatin1Char('/'), QLatin1Char('\\'));
    fl4.dataFolder = data.endsWith(QLatin1Char('\\')) ? data : data + QLatin1Char('\\');
    fl4.indexFolder = fl4.dataFolder;
    fileOptions = FL4_NOBOX | FL4_QUIET;
    z4initEngine();
}

} // namespace logtest
