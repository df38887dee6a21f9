#pragma once
// The trading programs' dictionary program started in this process on a program folder,
// as a test and its peer workstation both start it; its grid is worked through
// dict_driver.h.

#include "programs/slownik/AP_EVNT.h"

#include "uiext/tests/dict_driver.h"

namespace sltest {

// Started by KOWALSKI with every right but those lacking; false when it ended on the way.
inline bool start(const QString& prog, std::initializer_list<int> lacking = {})
{
    if (!dctest::prepare(prog, lacking)) return false;
    slseam::giveUser(true);
    slInstall([] {
        if (!dc7EndSteps()) appEndGoesOn();
    });
    const bool up = slStart(false);
    forms::testing::settle();
    return up;
}

} // namespace sltest
