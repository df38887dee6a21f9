#pragma once
// The report manager's main window and its job queue. The window is the DDE source of the
// topic "DDETalk", item "PrCommand": the item reads "?" whenever a command can be taken;
// a poked command is normalised, queued (at most 80 jobs) and the item reads "?" again.
// Job 1 runs: 300 ms after the queue becomes idle its command reaches the job runner as
// a delayed action.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/picture.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace dde {
class ServerTopic;
}

struct RpJob {
    QString title;
    QString command;
    QString received; // the whole text as received
    QString report; // the report file, resolved
    std::int16_t page = 0;
    std::int32_t flags = 0; // 1 stopped, 2 running
    QString arrival;
    // Asked for once the suite's end was announced to its programs: a printout one of them
    // asked for at its end, which the end of the suite prints without a question.
    bool atSuiteEnd = false;
};

constexpr int kRp7MaxJobs = 80;

class DrukarzFrm : public forms::Form {
public:
    DrukarzFrm();

    forms::Grid* TaskGrid;
    // The fast icons of the job commands, in a column right of the panels.
    forms::PictureBox* IconBox;
    forms::Image* FastIcon0;
    forms::Label* PrCommand;
    forms::Label* HotLine;
    forms::Timer* Timer1;

    // The menu of the three panels.
    forms::Menu* MenuKolejka;
    forms::Menu* MenuDrukarka;
    forms::Menu* MenuUstawienia;
    // The printer panel (mode 1).
    forms::Frame* PrinterPanel;
    forms::ComboBox* PrinterList;
    forms::ComboBox* PrinterFont;
    forms::ComboBox* PreviewFont;
    forms::CheckBox* Attr[3]; // bold, italic, underlined
    forms::ComboBox* CodeFile;
    // The settings panel (mode 2).
    forms::Frame* SettingsPanel;
    forms::OptionButton* PrintKind[2]; // graphic, text
    forms::OptionButton* PreviewKind[2];
    forms::CheckBox* Topmost; // bit 4
    forms::CheckBox* Small; // bit 2
    forms::CheckBox* Bottom; // bit 1
    forms::CheckBox* Matching; // "Wydruk zgodny": bit 256 clear

    // The panel of the mode (0 queue, 1 printer, 2 settings): the option controls
    // filled, that panel fitted to the window, the others hidden.
    void setMode(int mode);
    int mode() const { return mode_; }
    // Fills the option controls from the settings, the first time only.
    void OptionsPut();
    // The printer list: "(domyślna z Windows) " and the current printer, then every
    // installed printer; the entry of DomyślnaDrukarka chosen.
    void fillPrinters();

    // Serves the item (false when the topic cannot be opened).
    bool serve();
    // The item's text; setting a different text runs the intake, as a poke does.
    QString item() const;
    void setItem(const QString& text);
    // Places the window 900 twips from the right and the bottom edge.
    void place();

private:
    void keyDown(int& keyCode, int shift);
    void buildPanels();
    void fitPanels();
    void buildIcons();
    // The icon column's share of the window: the icon's width less 3 pixels (the icon
    // stands over the panel's right margin by those).
    int iconsWidth() const;
    static constexpr int kQueueWidth = 6300; // the queue panel's width at load
    void optionChanged();
    void printerChosen();
    void codeFileChanged();
    dde::ServerTopic* topic_ = nullptr;
    bool inIntake_ = false;
    int mode_ = 0;
    bool optionsFilled_ = false;
    bool filling_ = false;
};

DrukarzFrm& drukarz();
// Whether every job in the queue was asked for once the suite's end was announced.
bool task_AllAtSuiteEnd();
bool drukarzLoaded();

// The queue.
std::vector<RpJob>& rp7jobs();
QString rp7normalizeCommand(const QString& received);
// The report file of a queue command inside the reports folder, the program folder's
// RAPORTY or SYSTEM (a relative one in the reports folder); "" outside them.
QString rp7resolveReport(const QString& file);
int task_Add(const QString& command, const QString& received);
void task_CheckNext(bool dropFirst);
void task_SetBusy(bool busy);
bool task_Busy();
void task_Do(int action, int row);
int task_GetCount();
QString task_CurrentTitle();
void task_Page(int page);
void task_ShowTasks(int row);
// The intake of a received text (PrCommand_Change).
void PrCommand_Change(const QString& text);
// The re-check of a command left waiting ("CHECKCOMMAND").
void rp7checkCommand();
// The received text of the running job (job 1), "" when none runs.
QString rp7runningText();
void rp7queueResetForTests();
