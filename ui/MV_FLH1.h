#pragma once
// The help-balloon client and the waited commands.
//
// Balloons: when the mouse rests on a control whose Tag has a balloon number (section
// "H"), the program asks the tip server (application "tipserver", topic "PlugT", item
// FlyHLine) after the balloon delay to show that balloon beside the control or the grid
// cell, and asks it to hide the balloon when the mouse leaves. The requests go through
// the delayed-action queue ("FH7ASK,<request>", "FH7HIDE"); the request text is
// program + "," + number + "," + left + "," + top + "," + width + "," + height in screen
// twips. A tip server that is missing or does not start turns balloons off for the run.
//
// Waited commands: ft7execute executes a command on another program's endpoint and
// returns what that program wrote into its TalkMaster item ("*" when the user gave up
// waiting, "**" after a failure that the waiting notice reported).
//
// The guided-lesson layer behind the ft7can... entry points is inert in this suite:
// every check allows and every notification does nothing.

#include "ui/MV_EVENT.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace forms {
class Control;
class Form;
class Grid;
class Panel3D;
} // namespace forms

// --- Balloons ---------------------------------------------------------------------------
// The balloon delay in ms (the settings reader sets it from [MIRVA] FLHActive); 0 or less
// turns balloons off.
void fh7setBalloonDelay(std::int32_t ms);
std::int32_t fh7balloonDelay();

void fh7mouseMove(forms::Control& control, double x, double y);
bool fh7ask(const QString& request);
void fh7action(const QString& action);
// 1 sent, 0 not sent (a send in progress, balloons off, empty text), -10 failed.
int16 fh7send(const QString& text);
void fh7connect();
void fh7hideLater();
void fh7hideNow();
// A key typed in one of the program's windows: the balloon asked for since the last hiding
// at once goes at once.
void fh7keyTyped();
// A press on one of the program's controls: the balloon on screen goes at once (the pressed
// control's own, asked for before, still comes when the pointer rests there).
void fh7mousePressed();
// The pointer left a control: the balloon asked for and not yet shown is not shown, the one
// shown goes as when the pointer moves onto a control without a balloon.
void fh7mouseLeft();
// One of the program's windows came up: whatever balloon the tip server shows goes at once
// (nothing when balloons are off or no tip server runs).
void fh7windowActivated();
// The cell of the grid under (x, y) in twips inside the grid: its column index is the
// result (-1 when none); left, top, width, height and row describe the cell (row -1 when
// none).
int fh7gridCell(const forms::Grid& grid, double x, double y, int* left, int* top, int* width, int* height, int* row);
// Sets the suppression switch when value >= -1; returns the previous value.
int16 fh7suppress(int16 value);
// The grids register the field number their live table shows in a grid column (0 when
// the grid shows no live table); it is added to the grid's balloon number.
void fh7setGridFieldHook(std::function<int(forms::Control& grid, int column)> hook);
// The link state to the tip server: 0 not yet linked, 1 linked, -1 being started, -2
// unavailable for the rest of the run.
int16 fh7linkState();

// --- Waited commands and the endpoint's answer --------------------------------------------
QString ft7execute(const QString& program, const QString& command);
void ft7waitPause();
void ft7setTalkMaster(const QString& text);
void ft7activate();
int16 ft7showBox(const QString& title, const QString& text);
void ft7setBoxAnswer(int16 answer);

// The lesson box: title, a read-only text and "Zamknij" (answer 6; Esc and Backspace
// answer 0, Enter and Space 6).
class ft7boxFrm : public forms::Form {
    Q_OBJECT
public:
    ft7boxFrm();

    forms::Label* c7frmHndl;
    forms::Panel3D* Panel1;
    forms::Image* Picture1;
    forms::Label* lTitle;
    forms::TextBox* tText;
    forms::CommandButton* bClose;
    forms::Label* lineTop;
    forms::Label* lineBottom;
    forms::Label* lineLeft;
    forms::Label* lineRight;

private:
    void placeAtLoad();
    void arrange();
    void answerAndClose(int16 answer);
};
// The box form (created on first use, never destroyed).
ft7boxFrm& ft7boxForm();

// --- Start-up and the inert lesson entry points --------------------------------------------
// Registers the balloon client with the form dispatch and its actions with the queue.
void ft7init();
void ft7formLoad(forms::Form& form);
void ft7formActivate(forms::Form& form);
void ft7formDeactivate(forms::Form& form);
void ft7linkReady();
void ft7beforeAction();
void ft7afterAction();
bool ft7canClick(forms::Control& control, int n);
bool ft7canFocus(forms::Control& control);
bool ft7canLeave(forms::Control& control);
bool ft7canCheck(forms::Control& control, int value);
bool ft7canKeyDown(int keyCode, int shift);
bool ft7canKeyPress(int keyAscii);
bool ft7canChangeRow(forms::Control& grid, int row, int column);
int ft7lockedItem();
bool ft7mouseLocked();
void fh7changeHelp(forms::Control& control, int number);
void fh7setPosX(int x);
void fh7setPosY(int y);
void ft7runAction(const QString& action);
void ft7controlUsed(forms::Control& control);
void ft7gridNotify(int n);
void ft7gridKeyNotify();
void ft7pocketNotify(int n, const QString& text);
void ft7notify(const QString& text);
void ft7guideLink(const QString& text);

void fh7resetForTests();
