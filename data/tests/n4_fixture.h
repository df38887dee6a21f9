#pragma once
// A program's state for the record-operation tests: an application object for the
// message box, the box's test seam, a frozen clock and one engine.

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "data/CB_N4.h"
#include "platform/system/sysclock.h"
#include "table_helper.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QApplication>
#include <QTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace datatest {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "data_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

class RecordOps : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CODE4* c = nullptr;
    QStringList plain; // texts of the plain message box
    int ended = 0; // calls of the end procedure

    void SetUp() override
    {
        ensureApplication();
        resetProgramForTests();
        registerProgram(nullptr, [this] { ++ended; });
        setPlainMessageProc([this](const QString& t) { plain << t; });
        dbListReset();
        n4resetForTests();
        ib7seam::enable();
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        c = cb::d4init_v();
        ASSERT_NE(c, nullptr);
        // The engine tries a lock once; the protocol does the retrying.
        cb::code4lockAttempts(c, 1);
        cb::code4lockAttemptsSingle(c, 1);
    }
    void TearDown() override
    {
        for (dbHndl h = 1; h <= maxDatabases; ++h) closeSlot(h);
        cb::code4initUndo(c);
        ib7seam::disable();
        setPlainMessageProc(nullptr);
        sysclock::useRealTime();
    }

    // Table `name` in slot 1.., with `records` records whose ID is "R<n>".
    dbHndl table(const QString& name, int records)
    {
        const dbHndl h = openInSlot(c, dir.path(), name);
        DATA4* d = dbData(h);
        for (int i = 1; i <= records; ++i) {
            cb::d4appendStartVB(d, 0);
            cb::d4blank(d);
            cb::f4assignNVB(dbFldPtr(h, 1), QString("R%1").arg(i), 8);
            cb::f4assignNVB(dbFldPtr(h, 2), QString("name %1").arg(i), 20);
            cb::d4append(d);
        }
        cb::d4flush(d);
        cb::d4unlock(d);
        return h;
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
};

} // namespace datatest
