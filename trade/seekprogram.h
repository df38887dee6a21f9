#pragma once
// The two text search programs: "goodsfind" over the goods register and "partyfind" over
// the contractors register, each the text search window alone in a process of its own.
// The documents program and the register programs start them by file name; they take no
// user and pass nothing back. goodsfind keeps its options word ("StOpcje") in its own
// section; partyfind keeps nothing.
//
//   return st7main(argc, argv, {"goodsfind", sk4goodsSection(), sk4programInstall,
//                               sk4programEndSteps, sk4goodsfindStart});

#include "ui/MV_EVENT.h"

#include <QString>
#include <cstdint>
#include <functional>

QString sk4goodsSection(); // "Tekstowe przeszukiwanie kartoteki towarowej"
QString sk4partySection(); // "Tekstowe wyszukiwanie kontrahentów"

void sk4goodsfindStart();
void sk4partyfindStart();
// The hook (goodsfind's options word through events 161 and 162) and the framework's
// message box.
void sk4programInstall(AppEndProc end);
// The tables and the engine closed, the window place written: false when already done.
bool sk4programEndSteps();

class SeekTh;
// The program's window made with its profile and shown at the place of the settings.
SeekTh* sk4programWindow(bool goods);

// Where the start notes how far it got ("open <table> <handle>", "running", "end"), and
// the faults it is to make: "engine-error" has the engine report error -70 after the opens.
void sk4programTrace(std::function<void(const QString&)> note, std::function<bool(const char*)> fault);

// One pass over the program's tables: 0 when all opened, else everything closed (-1).
std::int16_t sk4goodsfindTables();
std::int16_t sk4partyfindTables();

namespace sk4programSeam {
void resetForTests();
} // namespace sk4programSeam
