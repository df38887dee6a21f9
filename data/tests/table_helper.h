#pragma once
// Real tables in a temporary folder for the data layer's tests, and the filling of an
// open-table slot the way the file layer's open worker does it.

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "platform/engine/c4.h"

#include <QString>
#include <QTemporaryDir>

namespace datatest {

// A table of three fields: ID C 8, NAME C 20, NOTE M; with one tag ID on UPPER(ID)
// (CDX named like the table) when `withTag`.
inline DATA4* createTable(CODE4* c, const QString& path, bool withTag = true)
{
    static const FIELD4INFO fields[] = {
        {"ID", 'C', 8, 0, 0},
        {"NAME", 'C', 20, 0, 0},
        {"NOTE", 'M', 10, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    static const TAG4INFO tags[] = {
        {"ID", "UPPER(ID)", "", 0, 0},
        {nullptr, nullptr, nullptr, 0, 0},
    };
    return cb::d4create(c, path, fields, withTag ? tags : nullptr);
}

// Stores an engine table in slot h with its name and field descriptors.
inline void fillSlot(dbHndl h, DATA4* d, const QString& name)
{
    dbSlotAlloc(h);
    dbTables[h].name = name;
    dbTables[h].data = d;
    fl4clearIndexes(h);
    dbTables[h].indexes[0].fileName = name.toUpper();
    const int n = cb::d4numFields(d);
    dbTables[h].numFields = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n && i <= maxDbFields; ++i) {
        FIELD4* f = cb::d4fieldJVB(d, i);
        dbField& x = dbFields[h][i];
        x.field = f;
        x.name = cb::f4name(f).trimmed();
        x.kind = QString(QChar(cb::f4type(f))).leftJustified(3, ' ');
        x.flags = 0;
        x.defaultText.clear();
        x.width = static_cast<std::int16_t>(x.kind.startsWith('M') ? 0 : cb::f4len(f));
    }
}

// Opens or creates table `name` in `folder` in the next free slot; 0 when none is free.
inline dbHndl openInSlot(CODE4* c, const QString& folder, const QString& name)
{
    const dbHndl h = fl4allocHandle();
    if (h == 0) return 0;
    const QString path = folder + "/" + name;
    DATA4* d = cb::d4open(c, path);
    if (!d) {
        cb::code4errorCode(c, 0);
        d = createTable(c, path);
    }
    if (!d) return 0;
    fillSlot(h, d, name);
    return h;
}

inline void closeSlot(dbHndl h)
{
    if (dbTables[h].data) cb::d4close(dbTables[h].data);
    fl4releaseHandle(h);
}

// A goods table with a numeric counter field ID (N 8) and its tag: the counter tests'.
inline const FIELD4INFO kTowary[] = {
    {"ID", 'N', 8, 0, 0},
    {"NAME", 'C', 20, 0, 0},
    {nullptr, 0, 0, 0, 0},
};
inline const TAG4INFO kTowaryTags[] = {
    {"ID", "STR(ID,8)", "", 0, 0},
    {nullptr, nullptr, nullptr, 0, 0},
};

} // namespace datatest
