/*
 * Keeps the table handle and the on/off switch of the operations log in one shared state and
 * appends rows through it. log4Open supplies the handle and log4Enable the switch; log4Write needs
 * both and otherwise returns without a message.
 */
#include "uiext/T_LOG.h"

#include "data/BQ_FILE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "ui/T_ACCESS.h"

#include "platform/system/sysclock.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct LogState {
    dbHndl table = 0;
    std::int16_t enabled = 0;
    std::function<std::int16_t(dbHndl)> appendStart;
};

LogState& lg()
{
    static LogState s;
    return s;
}

int field(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

} // namespace

dbHndl log4Open(dbHndl& h, std::int16_t options)
{
    dbFieldList fields(6);
    fl4defField(fields[0], QStringLiteral("DATA"), QStringLiteral("D"), 8, 0);
    fl4defField(fields[1], QStringLiteral("TIME"), QStringLiteral("C"), 8, 0);
    fl4defField(fields[2], QStringLiteral("APP"), QStringLiteral("C"), 13, 0);
    fl4defField(fields[3], QStringLiteral("USER"), QStringLiteral("C"), 13, 0);
    fl4defField(fields[4], QStringLiteral("OPIS"), QStringLiteral("C"), 100, 0);
    fl4defField(fields[5], QStringLiteral("RES"), QStringLiteral("C"), 30, 0);
    dbTagList tags(1);
    fl4defTag(tags[0], QStringLiteral("LGDAT"), QStringLiteral("DTOS(DATA)"), QString());
    // The option word is global to the file layer, so it is replaced just for this open and put
    // back whether or not the open succeeds.
    const std::int32_t saved = fl4optPut(options);
    h = fl4open(QStringLiteral("Log"), fl4.dataFolder, fl4.indexFolder, fields, tags, 0);
    fl4optPut(saved);
    // A failed open stores 0 here, which log4Write takes as no table.
    lg().table = h;
    return h;
}

std::int16_t log4Enable(std::int16_t value)
{
    const std::int16_t previous = lg().enabled;
    // So -10 just reads the switch, while -9 is stored and, being non-zero, turns logging on.
    if (value >= -9) lg().enabled = value;
    return previous;
}

void log4Write(const QString& text)
{
    LogState& s = lg();
    const dbHndl h = s.table;
    if (h <= 0 || s.enabled == 0) return;
    const std::int16_t started = s.appendStart ? s.appendStart(h) : z4appendStart(h, 0);
    if (started != 0) {
        // Later writes return at the test above, without trying the append again, until log4Enable
        // sets a non-zero value.
        s.enabled = 0;
        return;
    }
    // Read once, so that the date and time of a row belong together even around midnight.
    const QDateTime now = sysclock::now();
    z4writeDate(now.date().toString(QStringLiteral("yyyyMMdd")), h, field(h, "DATA"));
    z4writeStr(now.time().toString(QStringLiteral("HH:mm:ss")), h, field(h, "TIME"));
    z4writeStr(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), h, field(h, "APP"));
    z4writeStr(a4User.USERNAME, h, field(h, "USER"));
    z4writeStr(text, h, field(h, "OPIS"));
    z4append(h); // a row that cannot be written is left out; logging goes on
}

void log4setAppendStartForTests(std::function<std::int16_t(dbHndl)> start) { lg().appendStart = std::move(start); }
