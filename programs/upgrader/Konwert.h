#pragma once
// The conversion program's start window "Konwersja danych Targomatu v2->v3": the previous
// version's folder chosen in the folder list (there are no drives: every folder hangs from
// the one root), the current folders, the option of the settlement lines and the start.
// The start hands the folder over to the first stage (memolift, through MIRVA.INI of the
// user's settings folder), waits for it, then runs the memo conversion and the main one.
//
//   int main(int argc, char** argv) { return upgMain(argc, argv); }

#include "platform/forms/controls.h"
#include "platform/forms/filelists.h"
#include "platform/forms/form.h"

#include <array>
#include <functional>

class Konwert : public forms::Form {
public:
    Konwert();
    std::array<forms::Label*, 1> Label1{};
    forms::Label* DirData;
    forms::DirListBox* DataDirList;
    forms::Label* v3Dir;
    std::array<forms::CheckBox*, 1> KonwOpt{};
    std::array<forms::CommandButton*, 2> Key{};
    bool started = false;
};

// The hand-over file of the first stage.
QString upgHandOverFile();
// The start button's work on the chosen folder (the question first); false when the user
// declined at one of the two questions.
bool upgStartConversion(Konwert& form);
// The wait for the first stage: up to 30 polls of Status, 300 ms apart with the events
// running; true when it became 1.
bool upgWaitForFirstStage();

Konwert* upgWindow();
// The start: settings, every right, the engine, the start window shown modally.
void upgStart();
void upgInstall(std::function<void()> end);
int upgMain(int argc, char** argv);
void upgResetForTests();
