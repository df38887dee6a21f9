#pragma once
// The options window (form number 4, "Ustawienia programu"): starting with the desktop
// session, the bar on top, the delays of the report manager and the help balloons, the
// trading profile, the folders, the archive and restore commands, the start date, the
// daily rebuild time and the workstation name; and the archive and restore commands
// ("BACKUP", "SOS") that run what the user set here.
//
//   optFrmShow();              // "OPTIONS": loaded, filled (sh4LoadOptions) and shown
//   sh4SaveOptions();          // "=OK", then optFrmUnload()
//
// Commands are argument lists, never shell strings: split on blanks and double quotes,
// each placeholder ("<DAY>", "<EXT1>", "<FILE>", "<PATH>", any case, the first of each)
// expanded inside the argument it stands in.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/tabcontrol.h"

#include <QString>
#include <functional>
#include <QStringList>

class OptFrm : public forms::Form {
public:
    OptFrm();
    void layoutOptions();

    forms::TabControl* Panel0;
    forms::CheckBox* SpecOpt[3];
    forms::TextBox* RdeskRun;
    forms::TextBox* HelpTime;
    forms::OptionButton* VerOpt[2];
    forms::TextBox* Input[14] = {};
    forms::ComboBox* Archive[2];
    forms::Image* msgFBut[2];
    forms::CommandButton* RetKey;
    forms::Image* Logo;
};

constexpr int kOptFrmNumber = 4;

OptFrm& optFrm();
bool optFrmExists();
void optFrmShow();
void optFrmUnload();

void sh4LoadOptions();
void sh4SaveOptions();

// "yyyymmdd" as the short date ("dd.mm.yyyy"); any other text as an empty text.
QString sh4DateFromKey(const QString& text);
// A date text ("dd.mm.yy", "dd.mm.yyyy") as "yyyymmdd"; empty when it is no date or its day
// number (days from 30 December 1899) lies outside -9998 ... 99998.
QString sh4DateToKey(const QString& text);

// The command with its placeholders replaced, or "!" when a choice was cancelled.
QString sh4ExpandCommand(const QString& command);
// The command as the argument list it runs as, its placeholders expanded; {"!"} when a
// choice was cancelled, empty for an empty command.
QStringList sh4CommandArguments(const QString& command);
// Splits a command line on blanks; double quotes group blanks into an argument.
QStringList sh4SplitCommand(const QString& command);

// The archive and the restore: the question first, then (when a command is set and the
// user said Yes) `announce`, which ends the other programs and waits for their ends, and
// the command.
// announce tells the programs to end and waits for them; false gives the operation up.
void sh4Archive(const std::function<bool()>& announce = {});
void sh4Restore(const std::function<bool()>& announce = {});

// The name of the desktop-session start entry of the suite manager.
inline constexpr const char* kSh4AutostartName = "Solvanta";
