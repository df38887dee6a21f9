#pragma once
// The test seam of the framework's modal windows: a window that a program shows modally
// through ut7showForm (the login window, the administration window, the small windows of
// the programs) never waits for a person in tests. It is shown modeless instead, and the
// seam plays the steps of a script on it (texts typed, keys, clicks and the command that
// closes it), then returns to the caller as the modal loop would. Message boxes have their
// own seam (ib7seam, MV_IBOX.h); a step that opens a box is answered there.
//
// A test binary uses the C++ API; a program started by a test is driven through two
// environment variables read at the first modal window:
//
//   SUITE_FORM_SCRIPT  a UTF-8 script file, one step per line; blank lines and lines
//                      starting with "#" are skipped:
//                        <form> type <control> <text>        types the text into the control,
//                                                            a character at a time
//                        <form> key <control> <key>[,<shift>] presses and releases a key on the
//                                                            control (KEY_RETURN, KEY_ESCAPE, "A" ...;
//                                                            shift 1 Shift, 2 Ctrl, 4 Alt)
//                        <form> click <control> [<item>]     a left click on the control, or on
//                                                            item <item> (from 0) of a list
//                        <form> command <text>               a click on the visible, enabled
//                                                            control whose Tag carries the command
//                                                            (its C section, "=OK")
//                        <form> wait <file>                  keeps the window on screen, its events
//                                                            running, until the file exists (a test
//                                                            that looks at the window from outside)
//                      <form> is the window's form name (any case), <control> a control's name
//                      with its index in brackets for an element of an array ("Input(1)"). The
//                      text of "type" is the rest of the line after one blank; "\n", "\r", "\t",
//                      "\s" (a blank) and "\\" stand for a line feed, carriage return, tab,
//                      blank and backslash.
//   SUITE_FORM_LOG     a log file the program appends a line to for every window shown and
//                      every step played:
//                        shown\t<form>\t<caption>
//                        step\t<form>\t<the step as written>
//                        closed\t<form>
//
// Steps are played in order while the window stays open: a window shown three times takes
// the steps written for it three times over. A window still open when the steps run out, or
// a step written for another window while this one is open, is a test error: it is logged
// (with "!" as its first field) and the program aborts.
//
// In a test binary:
//
//   fr7seam::enable();
//   fr7seam::step("PassFrm type Input(0) KOWALSKI");
//   fr7seam::step("PassFrm command =OK");
//   fr7seam::onShown([](forms::Form& f) { saveScreenshot(f, "login"); });
//   a4Login("");
//   EXPECT_EQ(fr7seam::shown().size(), 1u);

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace forms {
class Form;
}

namespace fr7seam {

struct Shown {
    QString form; // the form's name
    QString caption; // its caption when it was shown
    QStringList steps; // the steps played on it, as written
};

// Switches the seam on (clearing the steps, the record and the look) or off. The
// environment variables switch it on by themselves.
void enable();
void disable();
bool enabled();

// Adds one step as a script line has it; false (nothing added) for a line that is not a
// step, with the reason in *error.
bool step(const QString& line, QString* error = nullptr);
bool loadScript(const QString& path, QString* error = nullptr);
int pendingSteps();

// Called with the window when it is on screen, before its steps are played (screenshots,
// looks at the layout, or a test driving the window itself: a look that closes the window
// leaves the steps for later windows).
void onShown(std::function<void(forms::Form&)> look);

const std::vector<Shown>& shown();
void setLog(const QString& path);

// For ut7showForm: when the seam is on, shows the form, plays its steps and returns true
// once the form is closed (hidden or unloaded); false when the seam is off.
bool run(forms::Form& form);

// The places of the program's windows for a test that drives it from outside, through
// the X server's pointer and keys: with SUITE_FORM_PLACES naming a file, every framework
// form (fr7setupForm) is watched, and the file (the name with "." and the program's name
// appended: "places.Dokument") is rewritten (whole, by a rename) whenever
// what it would hold changes, checked five times a second. One line per visible window and
// per visible control on it, tab-separated, places in screen pixels:
//   form\t<form>\t<caption>\t<x>\t<y>\t<width>\t<height>\t<active 0/1>\t<X window id, 0 off X>
//   control\t<form>\t<name>\t<index>\t<command>\t<enabled 0/1>\t<x>\t<y>\t<width>\t<height>\t<text>
//   grid\t<form>\t<name>\t<index>\t<top row>\t<fixed rows>\t<rows>\t<row tops>\t<column lefts>
//   cells\t<form>\t<name>\t<index>\t<row>\t<text of column 0>\t<text of column 1>...
// <command> is the Tag's C section; <text> a label's or an option button's caption, a text
// box's text (line breaks as "\n"), a list box's current entry or a drop-down list's text; the row tops and column
// lefts are comma-separated pixels inside the grid, of the rows from the first fixed one and the columns from 0; a
// grid's cells lines follow it, one per row it shows (its heading rows, then the rows from its top row). Nothing is
// watched without the variable.
void watchPlaces(forms::Form& form);

// What this seam and the message boxes' seam (ib7seam) share about their files:
// A script field's or a log field's text with its escapes read: "\n", "\r", "\t" and
// "\\" (and "\s" for a blank when `blankEscape`); any other escaped character stands
// for itself.
QString unescapeText(const QString& text, bool blankEscape);
// Passwords never leave the process: the text of a password box (an input line that hides
// what is typed) is written into the logs and the places file as this mask when it holds
// any text, and as nothing when it is empty (its length is never told).
inline const QString kSecretMask = QStringLiteral("********");
bool isSecretInput(const QWidget* widget);
QString maskOf(const QString& text);
// A line appended to a log file (UTF-8, with its line feed).
void appendLogLine(const QString& path, const QString& line);
// The lines of a UTF-8 script file handed to `take` in order with their numbers (from 1),
// each without its carriage return; blank lines and lines starting with "#" are passed
// over. False when `take` refuses a line, or when the file cannot be opened (the file's
// error text in *openError).
bool readScriptLines(const QString& path, QString* openError, const std::function<bool(const QString&, int)>& take);
// The seam switched on by its two environment variables, once per process: `enable`
// when either is set, the log named, then the script loaded; a script that cannot be
// used ends the process with "<who> <script> cannot be used: <reason>".
void fromEnvironment(const char* scriptVariable, const char* logVariable, const char* who, void (*enable)(),
                     void (*setLog)(const QString&), bool (*loadScript)(const QString&, QString*));

} // namespace fr7seam
