#pragma once
// The delayed follow steps of live tables and the relations between programs behind them.
// The grid layer asks for a step ("G4,<step>" in the delayed-action queue) after a move
// of a table's skip bar (1), a row change of a table that follows relations (2) or a
// relation notification (3); the queue hands the due action to rel7runStep, so that fast
// scrolling repaints once, after the step's delay.
//
// The delays come from the program's own section of the settings file at every live-table
// creation: "OpóźnieniePrzewijania" (300 ms), "OpóźnienieWysłaniaDDE" (750 ms) and
// "OpóźnieniePrzyjęciaDDE" (1500 ms); a program that reads its window preferences at start
// hands their delays over instead (rel7preferDelays), and those win.
//
// Relations: per live table a list of relations (from 1), each following a DDE item of
// another program's topic "PlugT" (flags 1 seek, 2 range on the received value) or
// publishing the current row (flag 0x10). The relation switch is off and nothing turns it
// on, so the relation steps find nothing to follow.
//
//   rel7install();       // once at start: the hooks of the grid layer and the "G4" runner

#include "views/MV_G4.h"

#include <QString>
#include <cstdint>

void rel7install();

// Removes every queued "G4" action and queues "G4,<step>" after the step's delay.
void rel7follow(std::int16_t step);
std::int16_t rel7setDelay(std::int16_t step, std::int32_t delayMs);
std::int32_t rel7delay(std::int16_t step);
// Reads the three delays from the program's own section of the settings file, or takes
// the preferred ones once a program has given them.
void rel7loadDelays();
// The delays of the program's window preferences (read once at start): from now on every
// live table takes these as they are (0 included) instead of reading the settings file.
void rel7preferDelays(std::int32_t scrollMs, std::int32_t sendMs, std::int32_t acceptMs);
// Runs a due "G4" action on the active table of the active table window.
void rel7runStep(const QString& action);
// True while a step runs.
bool rel7stepRunning();

void rel7define(g4tHandle t, std::int16_t index, const QString& item, std::int16_t flags, const QString& text,
                std::int16_t key);
void rel7send(g4tHandle t);
bool rel7receive(g4tHandle t, std::int16_t index);
bool rel7refresh(g4tHandle t);
bool rel7switch();

// A relation as defined (flags 0: none).
struct rel7Relation {
    std::int16_t flags = 0;
    QString text;
    std::int16_t key = 0;
    QString item;
};
// The table's relation `index` (nullptr when it was never defined).
const rel7Relation* rel7relation(g4tHandle t, std::int16_t index);

inline constexpr const char16_t* rel7DefineTooEarly
    = u"Relacje trzeba ustawiać PO utworzeniu tabeli: u4paintTable() !!!!!!!!!";
inline constexpr const char16_t* rel7DefineNoKind
    = u"Rodzaje relacji: REL_PAUSED (-1), REL_RANGE(2) lub REL_SEEK(1) !!!!!!!!";
inline constexpr const char16_t* rel7DefineCaption = u"Już poprawiam";

void rel7resetForTests();
