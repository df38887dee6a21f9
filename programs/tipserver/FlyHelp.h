#pragma once
// The tip server's core: its settings, the balloon table and its file, the requests and
// commands that other programs send, the choice of form and the placement of a balloon.
//
// A program whose user rests the mouse on a control pokes a request into FlyHLine:
//   program,number,left,top,width,height[,extension,unused,mode,form,extra text]
// (the rectangle in screen twips). flh7command takes it or a command word; flh7popup
// loads the program's balloon file from the help folder and shows the balloon beside the
// control (FlyFrm).
//
// Balloon file (little-endian, texts CP1250): "VQFLH", count (16-bit, the highest
// number), format (16-bit, 2; 1 from older writers), then the records. A format 2 record
// is number, on, title (16-bit length + bytes), width (float), text (length + bytes),
// extended width, extended height (floats), colour set, buttons, placement (16-bit),
// pointer x, pointer y (floats); a format 1 record is the same without its number, its
// place in the file being its number.

#include "ui/MV_EVENT.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The tip server's own start-up event.
constexpr int16 EVNT_FLH_START = 1200;

struct FlhRecord {
    int16 number = 0;
    bool on = true;
    QString title;
    float width = 0; // twips; below 100 the record counts as empty
    QString text;
    float extWidth = 0;
    float extHeight = 0;
    int16 colourSet = 0;
    int16 buttons = 0; // 1 the switch, 2 the edit button, 4 the options button
    int16 placement = 0; // 1 left, 2 above, 4 screen corner, 8 extended by default
    float pointerX = 0;
    float pointerY = 0;

    bool empty() const { return width < 100; }
};
using FlhTable = std::vector<FlhRecord>;

// A request's fields, each read trimmed; a missing one is empty or 0.
struct FlhRequest {
    QString program;
    int16 number = 0;
    double left = 0, top = 0, width = 0, height = 0; // twips
    QString extension; // "FLH" when empty
    std::int32_t mode = 0; // 0 while the mouse stays, > 0 blink after ms, -1 until hidden,
                           // -2 hide from 5 s outside, -3 no pointer
    int16 form = 0; // bits 0-1: 1 collapsed, 2 or 3 extended; 4 no arrow
    QString extra; // the blinking panel's text
};
FlhRequest flhParseRequest(const QString& text);

// Whether a request's program name or extension may name a file of the help folder: a
// plain name, without a path separator, "..", a drive or a root. Others are ignored.
bool flhPlainName(const QString& name);

// The file codec. flhDecode replaces table by the file's records; false when the bytes
// cannot be a balloon file (shorter than its head, a negative count), the table then
// untouched. A record cut short ends the reading, the records before it kept; a record
// whose own number lies past the count grows the table to it, a negative one is dropped.
bool flhDecode(const QByteArray& bytes, FlhTable& table);
// The table as written: count = its highest position, format 2, every record but the
// default ones (empty title, "Temat n" or "Opis n" at position n), numbered by position.
QByteArray flhEncode(const FlhTable& table);
bool flhDefaultTitle(const QString& title, int position);

// The settings and the state of the program.
struct FlhColours {
    std::uint32_t back, text, light, shadow; // forms::Color values
};
struct FlhState {
    // Settings.
    QString helpFolder = QStringLiteral("FHELP");
    QString shell = QStringLiteral("SOLVSHELL");
    int16 override = 0; // 0-2: 0 own, 4 bottom right, 5 bottom left, 7 top left, 6 top right; 8 collapsed, 16 extended
    int16 which = 2; // 2 all, 1 those not switched off, 0 none
    std::int32_t delay = 1000;
    bool active = true;
    bool lock = false;
    FlhColours colours[8];

    // The balloon table and its file.
    FlhTable table;
    QString program; // the current file's program name and extension
    QString extension;
    QString path;
    bool changed = false;

    // The balloon on show.
    FlhRequest request;
    int16 number = 0; // the record shown
    QRect hot; // twips: where the mouse keeps the balloon
    bool spy = false;
    int lastButton = -1; // the button the mouse entered last
};
FlhState& flh();
void flhResetForTests();

// Defaults of the options and of the eight colour sets.
void flhDefaultOptions();
void flhDefaultColours();

// The program folder's Solvshell.ini, its section of the tip server.
QString flhIniPath();
extern const QString kFlhSection;
void flhReadSettings();
void flhReadActive();
void flhWriteSettings();

// The balloon file of program and extension in the help folder (found whatever the case of
// its name; the name as built when no file is there).
QString flhFilePath(const QString& program, const QString& extension);
void flh7readFile(const QString& path);
// Writes the table when changed: anew beside the file and renamed over it, so a failed
// write keeps the old file. A failure shows the path and the reason.
void flh7saveFile(const QString& path);
void flh7newTopic(int number, const QString& title, double width);
// Makes the request's file current (saving the old one when changed); false when the
// request's names are refused.
bool flhSwitchFile(const FlhRequest& request);

// The screen as the balloon sees it: the pointer's place and the screen's size in twips,
// the twips of one pixel. Tests set it; by default the real pointer and screen.
struct FlhScreen {
    std::function<QPoint()> pointer;
    std::function<QSize()> size;
    std::function<int()> pixel;
};
void flhSetScreen(FlhScreen screen);
QPoint flhPointer();
QSize flhScreenSize();
int flhPixel();
// Whether the pointer lies in the hot rectangle, edges counting as inside; strictly
// inside when strict.
bool flhPointerInHot(bool strict);

// Form and placement: bits 0-2 the placement, 8 the extended form.
int flh7formFlags(const FlhRecord& record, int16 requestForm);
struct FlhPlacement {
    int left = 0, top = 0; // the window, twips
    int flags = 0; // the final placement bits
    int arrow = 0; // the pointer picture
    int pointerLeft = 0, pointerTop = 0; // the pointer inside the balloon
};
FlhPlacement flhPlace(int flags, const QRect& control, double px, double py, int w, int h, bool noArrow,
                      QSize pointerSize);

// Commands and requests.
void flh7command(const QString& text);
void flh7popup(const QString& requestText);
void flh7end();
// The end without saving ("CLOSE"); tests replace the exit.
void flhSetExit(std::function<void()> exit);
void flhExit();
