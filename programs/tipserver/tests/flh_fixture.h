#pragma once
// The tip server in a test: a program folder of its own, the clock frozen, the pointer
// and the screen set through the balloon's seam, the message boxes scripted and recorded
// (the program's install puts its plain messages into them), the end caught.

#include "programs/tipserver/AB_EVNT.h"
#include "programs/tipserver/FlyFrm.h"
#include "programs/tipserver/FlyHelp.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FlhTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        tim7resetForTests();
        flhResetForTests();
        ASSERT_TRUE(dir.isValid());
        pl7setProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("FHELP"));
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        flhSetExit([this] { ++exits; });
        flhSetScreen({[this] { return pointer; }, [this] { return screen; }, [] { return 15; }});
        flhInstall();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        ib7seam::clearBoxes();
        flh().table.assign(11, FlhRecord{});
    }
    void TearDown() override
    {
        flyUnload();
        forms::testing::processEvents();
        fr7seam::disable();
        ib7seam::disable();
        sysclock::useRealTime();
    }

    QString help(const QString& name) const { return dir.path() + QStringLiteral("/FHELP/") + name; }
    // The clock moves on by ms, the balloon's timer ticking every 50 ms as it would.
    void runFor(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            sysclock::advanceMs(50);
            if (flyFrmLoaded()) flyFrm().Timer1->onTimer();
        }
    }
    bool shown() const { return flyFrmShown(); }

    QTemporaryDir dir;
    QPoint pointer{100, 100};
    QSize screen{12000, 9000};
    // The titles of the message boxes shown so far.
    static QStringList boxes()
    {
        QStringList t;
        for (const ib7seam::Box& b : ib7seam::boxes()) t << b.title;
        return t;
    }
    int exits = 0;
};
