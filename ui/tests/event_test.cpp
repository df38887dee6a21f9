/*
 * Checks how a raised event reaches the hook a program registers and how the answer returns. The
 * hook gets code, source, handle and result by reference, while further values travel both ways in
 * the shared arrays evntI and evntS. Program state is global, so each test resets it before
 * registering its own procedures.
 */
#include "ui/MV_EVENT.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(EventHook, RaiseFillsAndReadsBack)
{
    resetProgramForTests();
    int16 seenCode = 0;
    registerProgram(
        [&](int16& code, int16&, int16& handle, int16& result) {
            result = 0;
            seenCode = code;
            if (code == EVNT_CLOSING) result = 1;
            if (code == EVNT_VFIELD_READ) evntS[1] = QString("pole %1/%2").arg(evntI[2]).arg(handle);
        },
        nullptr);
    EXPECT_EQ(raiseEvent(EVNT_CLOSING), 1);
    evntI[2] = 61;
    EXPECT_EQ(raiseEvent(EVNT_VFIELD_READ, EVSRC_GENERAL, 3), 0);
    // 61 came in through evntI and 3 as the handle argument.
    EXPECT_EQ(evntS[1], "pole 61/3");
    EXPECT_EQ(seenCode, EVNT_VFIELD_READ);
}

TEST(EventHook, ErrorInsideTheHookIsShownAndTheRaiserGoesOn)
{
    resetProgramForTests();
    QString shown;
    setPlainMessageProc([&](const QString& t) { shown = t; });
    registerProgram(
        [](int16& code, int16&, int16&, int16& result) {
            result = 0;
            if (code == EVNT_WRITE_EDITED) {
                result = 4;
                throw std::runtime_error("Dzielenie przez zero");
            }
        },
        nullptr);
    // The 4 set before the throw survives as the result; the message adds the event code, 32.
    EXPECT_EQ(raiseEvent(EVNT_WRITE_EDITED, EVSRC_GRID, 1), 4);
    EXPECT_EQ(shown, "Error mirvaEvent (Dzielenie przez zero) evnt=32");
}

TEST(EventHook, AppEndRunsOnce)
{
    resetProgramForTests();
    int ends = 0;
    registerProgram(nullptr, [&] {
        ++ends;
        appEnd();
    }); // a nested call returns at once
    EXPECT_EQ(raiseEvent(EVNT_CLOSING), 0); // no hook: result 0
    appEnd();
    appEnd();
    // Two calls here and the nested one still give a single run.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(appEndCalled());
}
