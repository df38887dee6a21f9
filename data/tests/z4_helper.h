#pragma once
// Tables for the handle operations' tests: an engine in a temporary folder, tables
// created from a field list and a tag list and stored in an open-table slot.

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/tests/table_helper.h"
#include "platform/engine/c4.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace z4test {

// The engine and folder of one test; every slot it filled is closed at the end.
class Tables {
public:
    Tables()
    {
        engine_ = cb::d4init_v();
        dbEngine = engine_;
        dbListReset();
        z4rangeClear(0);
    }
    ~Tables()
    {
        z4filterTrue(0);
        for (dbHndl h = 1; h <= maxDatabases; ++h)
            if (dbTables[h].data) datatest::closeSlot(h);
        if (engine_) cb::code4initUndo(engine_);
        dbEngine = nullptr;
        z4setCounterLink({});
    }
    CODE4* engine() const { return engine_; }
    QString folder() const { return dir_.path(); }

    // Creates table `name` (fields and tags end with a null name) in the next slot.
    dbHndl create(const char* name, const FIELD4INFO* fields, const TAG4INFO* tags = nullptr)
    {
        const QString path = dir_.path() + "/" + name;
        DATA4* d = cb::d4create(engine_, path, fields, tags);
        EXPECT_NE(d, nullptr) << name;
        if (!d) return 0;
        return place(d, name);
    }
    // Opens an existing table of the folder in the next slot.
    dbHndl open(const char* name)
    {
        DATA4* d = cb::d4open(engine_, dir_.path() + "/" + name);
        EXPECT_NE(d, nullptr) << name;
        return d ? place(d, name) : dbHndl(0);
    }

private:
    dbHndl place(DATA4* d, const QString& name)
    {
        const dbHndl h = fl4allocHandle();
        datatest::fillSlot(h, d, name);
        z4rangeClear(h);
        return h;
    }
    QTemporaryDir dir_;
    CODE4* engine_ = nullptr;
};

// Appends records with the given text in field 1 (and field 2 when given).
inline void appendKeys(dbHndl h, const std::vector<QString>& keys)
{
    for (const QString& k : keys) {
        ASSERT_EQ(cb::d4appendStartVB(dbData(h), 0), 0);
        cb::d4blank(dbData(h));
        cb::f4assignNVB(dbFldPtr(h, 1), k, static_cast<int>(k.size()));
        ASSERT_EQ(cb::d4append(dbData(h)), 0);
    }
    cb::d4flush(dbData(h));
    cb::d4unlock(dbData(h));
}

} // namespace z4test
