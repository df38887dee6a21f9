#pragma once
// The administration window AccessControl (form number 5): the Administrator, and the
// users whose group allows it, keep the users, the groups, the rights of each group and the
// ask-password switch. It loads the users file when it opens and saves it (and the
// settings file when the Administrator's identifier or password changed) on "=EXIT".
//
//   acf_ControlShow();                 // the launcher's "ADMIN"; tests right 1 itself
//
// Its image buttons raise "=EXIT", "=PASS", "=NEWU", "=NEWG" and "=DELU" as event 101 of
// form 5; the suite manager's hook passes them to acf_Command.
//
// The rights grid ATbl has four columns, the first three fixed: the right's number and
// its flag "T"/"N" (both 5 twips wide, so unseen), the mark picture and the text. A row's
// mark style (0 a main right, 1 and 2 its sub-rights below it) chooses its pictures;
// separator rows carry no number.

#include "platform/forms/forms.h"
#include "platform/forms/grid.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picclip.h"

#include <QString>
#include <functional>
#include <vector>

class AccessControl : public forms::Form {
public:
    AccessControl();

    forms::Panel3D* panel[4]; // 0 the body, 1 unused, 2 the grid's frame, 3 the current user
    forms::ListBox* UserList;
    forms::TextBox* UText0; // UText(0): the identifier
    forms::TextBox* MText1; // MText(1): the full name (Tag section "<X X>")
    forms::TextBox* UText2; // UText(2): the group's description
    forms::ComboBox* GroupList;
    forms::CheckBox* OnOffBox;
    forms::Label* OnOffLabel;
    forms::Grid* ATbl;
    forms::PictureClip* PicOK;
    forms::Image* PicLine[2];
    forms::Image* iBut[6]; // 0 "=NEWU", 1 "=NEWG", 2 "=DELU", 3 "=EXIT", 5 "=PASS"
    forms::Image* logo;
    forms::Label* caption[5]; // the captions of the boxes and lists

    // The mark style of each grid row (-1 for a separator).
    std::vector<int> rowStyle;

    // Sizes the window by the screen, as its Load does.
    void arrange();
};

// The open window (nullptr when none).
AccessControl* acf_window();

// Called when the current user is missing from the users list as the window opens, before
// the suite manager ends: the launcher sets it to announce the end of the suite.
extern std::function<void()> acf_announceEnd;
// Run by "=EXIT" after the settings file took the Administrator's change and before the
// users file is saved (a test stands another workstation's save there); none by default.
extern std::function<void()> acf_beforeUsersSave;

void acf_ControlShow();
void acf_Command(const QString& command);
bool acf_CommitUser(AccessControl& w);
void acf_SelectUser(AccessControl& w, const QString& identifier);
void acf_SelectGroup(AccessControl& w);
void acf_ApplyRights(AccessControl& w);
void acf_ApplySelection(AccessControl& w);
void acf_ShowGroupRights(AccessControl& w, const QString& groupName);
void acf_StoreGroupRights(AccessControl& w);
void acf_FillUsers(forms::ListBox& list);
void acf_FillGroups(forms::ComboBox& list);
void acf_FillRights(AccessControl& w);
void acf_AddSeparator(AccessControl& w, bool line);
void acf_RightDependency(AccessControl& w);
void acf_ResetSelection();

// Window state for tests: the selected user and the shown group (numbers from 1, 0 none),
// whether the grid may be edited.
int acf_selectedUser();
int acf_shownGroup();
bool acf_rightsEditable();
// A cell of the rights grid, and the row of a right (-1 when the grid does not show it),
// read without moving the grid's current cell.
QString acf_cellText(AccessControl& w, int row, int col);
int acf_rowOfRight(AccessControl& w, int right);
