#include "data/CB_SHARED.h"

#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_N4.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "platform/engine/format.h"
#include "platform/text/winpath.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

// --- Shared control tables -------------------------------------------------------------

QString c4dataPath()
{
    QString folder = winpath::toPosix(fl4.dataFolder);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    return folder;
}

namespace {

QString g_sharedFailure;

qint64 le(const QByteArray& b, int at, int n)
{
    qint64 v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// An open refused for damage (e4data): a count below the whole records the file holds is
// mended by the header fix and the file opened again; a count above them (a cut file)
// leaves the reason for the report, and a file that still does not open after the fix
// marks the file `damaged`.
DATA4* mendHeader(CODE4* c, const QString& path, bool& damaged)
{
    // `path` is the file with its extension; the engine opens it as it is.
    if (cb::code4errorCode(c, -5) != engine::e4data) return nullptr;
    namespace dbf = engine::fmt::dbf;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray head = f.read(dbf::kRecordLen + 2);
    const qint64 size = f.size();
    char last = 0;
    const bool endMark = f.seek(size - 1) && f.getChar(&last) && static_cast<unsigned char>(last) == dbf::kEndMark;
    f.close();
    // A header still short, or a count above the whole records, is also what a file
    // looks like while another workstation creates it or appends to it: it is tried
    // again for a moment, and named as damaged only when it stays so.
    if (head.size() < dbf::kRecordLen + 2) {
        g_sharedFailure = QStringLiteral("Plik ") + path + QStringLiteral(" jest uszkodzony: brak nagłówka bazy.");
        return nullptr;
    }
    const qint64 count = le(head, dbf::kCount, 4);
    const qint64 headerLen = le(head, dbf::kHeaderLen, 2);
    const qint64 recLen = le(head, dbf::kRecordLen, 2);
    const qint64 whole = recLen > 0 && size > headerLen ? (size - headerLen - (endMark ? 1 : 0)) / recLen : 0;
    if (whole < count) {
        g_sharedFailure = QStringLiteral("Plik ") + path
            + QStringLiteral(" jest obcięty: liczba rekordów w nagłówku: %1, całych rekordów w pliku: %2.")
                  .arg(count)
                  .arg(whole);
        return nullptr;
    }
    const int fixed = fl4fixHeader(path, true);
    if (fixed == -3) return nullptr; // another workstation keeps its append lock: tried again
    cb::code4errorCode(c, 0);
    DATA4* d = fixed >= 0 ? cb::d4open(c, path) : nullptr;
    if (!d) {
        damaged = true;
        g_sharedFailure = QStringLiteral("Plik ") + path
            + QStringLiteral(" jest uszkodzony i nie daje się naprawić (błąd %1).").arg(cb::code4errorCode(c, -5));
    }
    return d;
}

} // namespace

QString c4sharedFailure() { return g_sharedFailure; }

dbHndl c4openShared(const QString& name, const FIELD4INFO* fields)
{
    CODE4* c = dbEngine;
    if (!c) return 0;
    const QString path = QDir(c4dataPath()).filePath(name);
    // The file itself: the engine gives a name without extension ".DBF".
    const QString file = QFileInfo(name).suffix().isEmpty() ? path + QStringLiteral(".DBF") : path;
    g_sharedFailure.clear();
    const int readOnly = cb::code4readOnly(c, 0);
    const int safety = cb::code4safety(c, 1);
    bool damaged = false;
    // A control table between the steps of a repair that was stopped gets its old file
    // back before a missing one is made: a new one would lose what the old one holds.
    if (QFileInfo(name).suffix().isEmpty() && !QFileInfo(file).isFile())
        fl4restoreInterruptedRepair(fl4.dataFolder, name);
    DATA4* d = cb::d4open(c, path);
    if (!d) d = mendHeader(c, file, damaged);
    // A missing file: one workstation creates it (the create fails when the file
    // appeared meanwhile), the others open what it created; a header being written
    // by another workstation is waited for a moment.
    for (int attempt = 0; !d && !damaged && attempt < 50; ++attempt) {
        cb::code4errorCode(c, 0);
        if (attempt == 0) {
            if (DATA4* made = cb::d4create(c, path, fields, nullptr)) cb::d4close(made);
            cb::code4errorCode(c, 0);
        } else {
            QThread::msleep(20);
        }
        d = cb::d4open(c, path);
        if (!d) d = mendHeader(c, file, damaged);
    }
    cb::code4safety(c, safety);
    cb::code4readOnly(c, readOnly);
    if (!d) {
        if (g_sharedFailure.isEmpty())
            g_sharedFailure = QFile::exists(file)
                ? QStringLiteral("Plik ") + file + QStringLiteral(" istnieje, ale nie daje się otworzyć.")
                : QStringLiteral("Nie mogę utworzyć pliku ") + file + QStringLiteral(".");
        return 0;
    }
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
