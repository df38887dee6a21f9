// The column sets and filters file on arbitrary bytes: the readers never read past the
// end, and a file they take is written back in a form that reads back to itself.

#include "uiext/MV_G4IO.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "platform/engine/c4.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <cstdlib>

namespace {

// One open table named TOW_HURT for the records to belong to, in a scratch folder of
// this run.
struct Table {
    QString folder = QDir::tempPath() + QStringLiteral("/def1_fuzz_%1").arg(QCoreApplication::applicationPid());
    Table()
    {
        QDir().mkpath(folder);
        static const FIELD4INFO fields[] = {{"NAZWA", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
        dbEngine = cb::d4init_v();
        DATA4* d = cb::d4create(dbEngine, folder + QStringLiteral("/TOW_HURT"), fields, nullptr);
        if (!d) std::abort();
        const dbHndl h = fl4allocHandle();
        dbSlotAlloc(h);
        dbTables[h].name = QStringLiteral("TOW_HURT");
        dbTables[h].data = d;
    }
    ~Table() { QDir(folder).removeRecursively(); }
};

void setUp()
{
    static const Table table;
    (void)table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::int16_t sets = u4readUserTblsFrom(file);
    const std::int16_t filters = u4readUserFiltersFrom(file);
    if ((sets != 0 && sets != -10) || (filters != 0 && filters != -10)) std::abort();
    if (sets != 0 || filters != 0) return 0;
    const QByteArray written = u4userDefsBytes();
    if (u4readUserTblsFrom(written) != 0 || u4readUserFiltersFrom(written) != 0) std::abort();
    if (u4userDefsBytes() != written) std::abort();
    return 0;
}
