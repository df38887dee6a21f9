#pragma once
// The ledger's dictionary program started in this process on a program folder, as a test
// and its peer workstation both start it; its grid is worked through dict_driver.h.

#include "programs/taxwords/AP_TAXBOOK.h"

#include "uiext/tests/dict_driver.h"

#include "uiext/MVTblFrm.h"
#include "uiext/dictcore.h"

#include "views/MV_G4.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/dictionary.h"

#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>

namespace twtest {

// The program started on the folder prog (its data in prog/DANE) by KOWALSKI with every
// right but those lacking; false when it ended on the way.
inline bool start(const QString& prog, std::initializer_list<int> lacking = {})
{
    if (!dctest::prepare(prog, lacking)) return false;
    twseam::giveUser(true);
    twInstall([] {
        if (!dc7EndSteps()) appEndGoesOn();
    });
    const bool up = twStart(false);
    forms::testing::settle();
    return up;
}

using dctest::cellText;
using dctest::rowOf;
using dctest::stored;
using dctest::typeInto;
using dctest::window;

} // namespace twtest
