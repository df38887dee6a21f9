/*
 * Connects the search program's trace and fault hooks to one seam, then runs it through st7main
 * with its start-up callbacks.
 */
#include "trade/seekprogram.h"

#include "uiext/MV_START.h"

int main(int argc, char** argv)
{
    static const St7Seam seam{"SUITE_PF_FAULT", "SUITE_PF_TRACE"};
    sk4programTrace([](const QString& line) { seam.note(line); }, [](const char* name) { return seam.fault(name); });
    return st7main(argc, argv,
                   {"partyfind", sk4partySection(), sk4programInstall, sk4programEndSteps, sk4partyfindStart});
}
