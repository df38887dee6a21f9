#pragma once
// The company data program: one bound record form FirmyC7 over the current company of
// FIRMY (five tabs: names and seat, owner, offices and banks, print headers, note) and the
// modal window Firmowa for the ten print comments of RAP_TXT.ZNT.
//
//   int main(int argc, char** argv) { return faMain(argc, argv); }
//
// Main runs the start: one copy per workstation, the settings, the user from the suite
// manager and right 19, the form, the engine, FIRMY (an empty one gets its first content),
// its declarations, the current company shown. appEnd closes the engine, writes the
// window's place and ends the process.
//
// Test seam: SUITE_FA_FAULT "engine-error" makes the engine report error -70 after the
// table opened; "comments-write" makes the comments file's write fail after 20 bytes.
// SUITE_FA_TRACE names a file that gets "open FIRMY <handle>" per open, "running" when the
// start is done and "end" when the end has run.

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/tabcontrol.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>

// The program's description text: its caption and its settings section.
extern const QString kFaSection;

// The record form (bound form 1).
class FirmyC7 : public forms::Form {
public:
    FirmyC7();
    forms::TabControl* Tabs;
    forms::CommandButton* Zapisz;
    forms::CommandButton* Zamknij;
    forms::CommandButton* Opisy;
    forms::Image* Logo;
    forms::Timer* Timer1;
    // The bound control of a field by its name ("NAZWA") or number ("40").
    forms::Control* field(const QString& name) const;

private:
    std::map<QString, forms::Control*> fields_;
};

// The print comments window: a caption label and a box per kind, five on a page.
class Firmowa : public forms::Form {
public:
    Firmowa();
    std::array<forms::Label*, 10> Caption{};
    std::array<forms::TextBox*, 10> Text{};
    forms::CommandButton *Page1, *Page2, *Zapisz, *Anuluj;
    // Shows the page (1 or 2) and hides the other.
    void showPage(int page);
    // "ZAPISZ", "CANCEL" or empty (closed).
    QString result;
};

int faMain(int argc, char** argv);
// The hook with the end procedure (a test passes one that does not end the process).
void faInstall(AppEndProc end);
void Main();
// The form with the bound-form, key and focus tables (start step 3), and once FIRMY is
// open its first content, declarations and the current company shown (steps 4 to 8).
void faFormCreate();
void faShowForm();
// The end's steps without ending the process; false when they had run already.
bool faEndSteps();
FirmyC7* faForm();
void faHook(int16& code, int16& source, int16& handle, int16& result);

// 0 the table is open, -1 run it again.
std::int16_t fa_OpenTables();
// The current company into the form: 0 shown, -1 its record is missing.
int fa_ShowData();
// "&Zapisz" of the form: 0 written.
int fa_Save();
// "Zamknij (F12)" and closing the window: true when the program may end.
bool fa_MayClose();
// The comments window, run modally; its result.
QString fa_Comments();
// The path of RAP_TXT.ZNT (after the KatalogDanych of the legacy section, when set).
QString fa_CommentsPath();

namespace faseam {
void note(const QString& line);
void resetForTests();
} // namespace faseam
