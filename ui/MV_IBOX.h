#pragma once
// The suite's own message box. Every message, question, input prompt, progress
// display and waiting notice goes through the one box form InfoBoxFrm, shown by the
// engine ib7box either modally (it returns the answer) or modelessly (it returns at
// once and the box stays until ib7close or a click). The flags word (ib7Flags):
//
//   bits 0-3   button set (table in ib7answerOf; 15: no buttons)
//   bits 4-7   icon number (15: no icon)
//   0x100 description, 0x200 progress gauge, 0x400 input line, 0x800 text area,
//   0x1000 topmost, 0x4000 a modeless box does not take the activation,
//   0x10000 a modeless box with buttons is not made system-modal;
//   any bit from 15 up (a negative word) makes the box modeless.
//
// Sizes are in twips. ib7error reports an error by its number range and lets the
// user go on or end the program (through appEnd).
//
// Test seam (namespace ib7seam below): in tests no box waits for a person. Modal boxes
// take their answers (and the texts to type) from a script queue, modeless boxes with
// buttons may be clicked from a second queue, and every box shown is recorded. A test
// binary uses the C++ API; a program started by a test is driven through two
// environment variables read at the first box:
//
//   SUITE_IB7_SCRIPT  a UTF-8 script file, one entry per line; blank lines and lines
//                     starting with "#" are skipped:
//                       <answer>[ <text>]            the next modal box
//                       modeless <answer>            the next modeless box with buttons
//                       default <answer>             every modal box once the queue is empty
//                                                    (a box with OK alone: OK)
//                     <answer> is a number 0..8 or a name: OK, Cancel, Abort, Retry,
//                     Ignore, Yes, No, End (any case). <text> is typed into the box's
//                     input line or text area before the button is clicked; "\n", "\r",
//                     "\t" and "\\" stand for a line feed, carriage return, tab and
//                     backslash. Answer 0 closes the box without a button.
//   SUITE_IB7_LOG     a log file the program appends one line to for every box as soon
//                     as its answer is known (so a program that ends leaves it complete):
//                       <kind>\t<answer>\t<buttons>\t<flags>\t<icon>\t<percent>\t<title>\t<description>\t<text>
//                     kind is "modal", "modeless", "update" (a progress box changed in
//                     place) or "click" (a modeless box clicked by the script); buttons are the names of the visible
//                     buttons in order, joined by ","; percent is -1 without a gauge; title, description and text are
//                     escaped as in the script (\n \r \t \\). ib7seam::readLog reads such a file back.
//
// In a test binary:
//
//   ib7seam::enable();                          // no box waits from here on
//   ib7seam::answer(IB7_NO);                    // the next question: No
//   ib7seam::answer(IB7_OK, "Kowalski");        // the next input box: types, then OK
//   codeUnderTest();
//   ASSERT_EQ(ib7seam::boxes().size(), 2u);
//   EXPECT_EQ(ib7seam::boxes()[0].title, "Czy usunąć dokument?");
//   EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList({"Yes", "No"}));
//
// Either variable switches the seam on. A modal box with neither a scripted answer nor
// a default is a test error: it is logged with the answer "!" and the program aborts
// with the box in its message. A scripted answer that no visible button of the box
// gives is the same error.

#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "ui/MV_EVENT.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

using ib7Flags = std::int32_t;
using ib7Answer = std::int16_t;

enum : ib7Answer {
    IB7_NONE = 0,
    IB7_OK = 1,
    IB7_CANCEL = 2,
    IB7_ABORT = 3,
    IB7_RETRY = 4,
    IB7_IGNORE = 5,
    IB7_YES = 6,
    IB7_NO = 7,
    IB7_END = 8,
};

constexpr ib7Flags IB7_DESC = 0x100;
constexpr ib7Flags IB7_GAUGE = 0x200;
constexpr ib7Flags IB7_INPUT = 0x400;
constexpr ib7Flags IB7_TEXT = 0x800;
constexpr ib7Flags IB7_TOPMOST = 0x1000;
constexpr ib7Flags IB7_NOACTIVATE = 0x4000;
constexpr ib7Flags IB7_NOSYSMODAL = 0x10000;

// The 3-D panel of the box: a container with a bevel, a caption and, as the progress
// gauge, a fill percentage.
class Ib7Panel : public forms::Control {
    Q_OBJECT
public:
    Ib7Panel(forms::Form& form, const QString& name, int index = -1, forms::Control* container = nullptr);
    // 0 none, 1 raised, 2 inset.
    int bevel() const { return bevel_; }
    void setBevel(int b);
    // -1: no gauge; 0..100 the filled part.
    int floodPercent() const { return flood_; }
    void setFloodPercent(int p);
    QString caption() const { return caption_; }
    void setCaption(const QString& c);

protected:
    FORMS_CONTROL_SIBLING(Ib7Panel)

private:
    friend class Ib7PanelWidget;
    int bevel_ = 1;
    int flood_ = -1;
    QString caption_;
};

// The box form, one instance per program (ib7form); ib7newBox makes extra instances.
class InfoBoxFrm : public forms::Form {
    Q_OBJECT
public:
    InfoBoxFrm();

    forms::Label* c7frmHndl;
    Ib7Panel* panel0;
    forms::Image* iIcon;
    forms::Label* iTitle1;
    forms::Label* iTitle0;
    forms::Label* iDesc;
    Ib7Panel* iFlood;
    forms::TextBox* iInput;
    forms::TextBox* iText;
    Ib7Panel* panel1;
    forms::Image* iBut[5];
    forms::Label* iType;
    forms::Label* ft7exeptionCtrl;
    forms::Label* ft7stackCtrl;
    forms::Timer* timer1;

    // The flags word of the box shown (read back from iType).
    ib7Flags flags() const;
    // Lays the box out for its current size and flags.
    void layout();
    // Shows button b with face state s (0 released, 1 pressed by the mouse, 2 pressed
    // by a key, 3 highlighted).
    void setFace(int button, int state);
    int faceOf(int button) const { return face_[button]; }

private:
    int face_[5] = {0, 0, 0, 0, 0};
};

// --- The engine and its thin operations ----------------------------------------
ib7Answer ib7box(ib7Flags flags, const QString& title, const QString& description, int width, int height,
                 QString& text);
ib7Answer ib7box(ib7Flags flags, const QString& title, const QString& description, int width, int height);
// Modal topmost box sized by its texts; flags -1: a modeless topmost notice without buttons.
ib7Answer ib7show(ib7Flags flags, const QString& title, const QString& description = QString());
ib7Answer ib7ask(const QString& title, ib7Flags flags);
void ib7msg(const QString& title, ib7Flags flags);
void ib7msgSized(const QString& title, ib7Flags flags, int width, int height);
void ib7note(const QString& title);
// The typed text when answered OK, else "".
QString ib7input(const QString& title, const QString& description, const QString& defaultText);
// These two set 0x400 (and 0x100 with a description) in the caller's flags.
ib7Answer ib7inputEx(const QString& title, const QString& description, QString& text, ib7Flags& flags);
ib7Answer ib7password(const QString& title, const QString& description, QString& text, ib7Flags& flags);
// The edited text when answered OK, else "".
QString ib7text(const QString& title, const QString& description, const QString& text);
void ib7showWait(const QString& title, const QString& description = QString());
void ib7showCancel(ib7Flags flags, const QString& title, const QString& description = QString());
void ib7progress(ib7Flags flags, const QString& title, const QString& description, int percent);
void ib7close();

void ib7setDefault(std::int16_t base, const QString& identifier);
void ib7setNext(std::int16_t base, std::int16_t stackFlag, const QString& identifier);
std::int32_t ib7setHelpContext(std::int32_t number);
ib7Answer ib7lastAnswer();
int ib7buttonMask(ib7Flags flags);
// The answer button b gives in a button set.
ib7Answer ib7answerOf(int button, int buttonSet);
void ib7prepare(std::int16_t base, std::int16_t stackFlag, const QString& identifier);
bool ib7hotButton(int balloonNumber, int on);
bool ib7pressButton(int balloonNumber);
bool ib7releaseButton(int balloonNumber);
int ib7newBox();
// There are no system-modal windows on this platform: remembers the handle only.
qintptr sw7unlock(qintptr windowHandle);

// The form's handlers (also reached by the press-by-number operations).
void ib7buttonClick(InfoBoxFrm& box, int button);
void ib7keyDown(InfoBoxFrm& box, int& keyCode, int shift);
void ib7keyUp(InfoBoxFrm& box, int& keyCode, int shift);

// The box form (created on first use) and the extra instances (numbered from 1).
InfoBoxFrm& ib7form();
InfoBoxFrm* ib7extraBox(int number);
// The box's balloon base, the help context given to the box.
std::int16_t ib7currentBase();

// Makes the box the plain message box of the error trap (setPlainMessageProc). The
// first box registers it too; a program calls this at start.
void ib7install();

// What the box tells the help-balloon client, and what it asks it (by default nothing
// is told and every click and key is allowed).
struct ib7BalloonHooks {
    std::function<void(forms::Form&)> formLoaded;
    std::function<void(forms::Form&)> formActivated;
    std::function<void(forms::Form&)> formDeactivated;
    std::function<bool(forms::Control& button)> clickAllowed;
    std::function<bool(int keyCode)> keyAllowed;
};
void ib7setBalloonHooks(ib7BalloonHooks hooks);

// --- The error report ------------------------------------------------------------
extern bool ib7errorOfferNo;
extern bool ib7errorNotYes;
// The message of a report: body, two line breaks (LF CR each), heading.
QString ib7errorMessage(std::int16_t number, const QString& text);
void ib7error(std::int16_t number, const QString& text, const QString& caption);

// --- Test seam -------------------------------------------------------------------
namespace ib7seam {

struct Box {
    QString kind; // "modal", "modeless", "update", "click"
    ib7Answer answer = 0;
    QStringList buttons; // names of the visible buttons, in button order
    ib7Flags flags = 0;
    int icon = 15;
    int percent = -1;
    QString title;
    QString description;
    QString text; // the input line's or text area's text when the box closed
    bool unscripted = false;
    bool secret = false; // a password box: its text is logged as a mask
};

// Switches scripted answers and recording on (clearing the queues and the record) or
// off. The environment variables switch it on by themselves.
void enable();
void disable();
bool enabled();

// The next modal box is answered with `answer`; with a text, the text is typed into
// its input line or text area first.
void answer(ib7Answer answer);
void answer(ib7Answer answer, const QString& typed);
// The next modeless box with buttons is clicked on the button giving `answer`, once
// events are processed after it was shown.
void answerModeless(ib7Answer answer);
// The answer of modal boxes once the queue is empty; -1 (the default) makes such a box
// a test error.
void setDefault(int answer);
int pendingAnswers();

// Called with the box when a scripted modal box is on screen, before it is answered
// (for screenshots and looks at the layout).
void onShown(std::function<void(InfoBoxFrm&)> look);

const std::vector<Box>& boxes();
void clearBoxes();

// The names of answers ("OK" ... "End"; "" for 0) and their reading (names or
// numbers, any case; -1 when unknown).
QString answerName(ib7Answer a);
int parseAnswer(const QString& s);
// Script and log files.
bool loadScript(const QString& path, QString* error = nullptr);
void setLog(const QString& path);
QString logLine(const Box& b);
std::vector<Box> readLog(const QString& path);

} // namespace ib7seam
