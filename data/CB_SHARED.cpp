#include "data/CB_SHARED.h"

#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_N4.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "platform/text/winpath.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QThread>

// --- Shared control tables -------------------------------------------------------------

QString c4dataPath()
{
    QString folder = winpath::toPosix(fl4.dataFolder);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    return folder;
}

dbHndl c4openShared(const QString& name, const FIELD4INFO* fields)
{
    CODE4* c = dbEngine;
    if (!c) return 0;
    const QString path = QDir(c4dataPath()).filePath(name);
    const int readOnly = cb::code4readOnly(c, 0);
    const int safety = cb::code4safety(c, 1);
    DATA4* d = cb::d4open(c, path);
    // A missing file: one workstation creates it (the create fails when the file
    // appeared meanwhile), the others open what it created; a header being written
    // by another workstation is waited for a moment.
    for (int attempt = 0; !d && attempt < 50; ++attempt) {
        cb::code4errorCode(c, 0);
        if (attempt == 0) {
            if (DATA4* made = cb::d4create(c, path, fields, nullptr)) cb::d4close(made);
            cb::code4errorCode(c, 0);
        } else {
            QThread::msleep(20);
        }
        d = cb::d4open(c, path);
    }
    cb::code4safety(c, safety);
    cb::code4readOnly(c, readOnly);
    if (!d) return 0;
    const dbHndl h = fl4allocHandle();
    if (h == 0) {
        cb::d4close(d);
        return 0;
    }
    dbSlotAlloc(h);
    dbTables[h].name = name;
    dbTables[h].data = d;
    fl4clearIndexes(h);
    const int n = cb::d4numFields(d);
    dbTables[h].numFields = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n && i <= maxDbFields; ++i) u4initField(h, i);
    z4rangeClear(h);
    return h;
}

void c4closeShared(dbHndl& h)
{
    if (h <= 0) return;
    if (DATA4* d = dbData(h)) {
        cb::d4unlock(d);
        cb::d4close(d);
    }
    fl4releaseHandle(h);
    h = 0;
}

std::int16_t c4lockRetry(dbHndl h, const QString& operation, const std::function<std::int16_t()>& attempt)
{
    std::int16_t r = attempt();
    bool boxShown = false;
    while (r == 50) {
        n4retryReset();
        while (r == 50 && n4retryNext()) {
            n4lockBackoff();
            r = attempt();
        }
        if (r != 50) break;
        boxShown = true;
        if (n4waitBox(dbTables[h], operation) == 0) break;
        r = attempt();
    }
    if (boxShown) n4waitBoxClose();
    return r;
}
