#pragma once
// The suite manager's own pictures, drawn once in code in the look of the framework's
// picture files: the image buttons of the administration window (strip SH4_BUTTONS, one
// row per button: normal, mouse-pressed, key-pressed, highlighted), the marks of the
// rights grid and its separator lines, and the logo of the window.
//
//   sh4drawPictures();                        // before the first window (idempotent)
//   iBut->setTag("FB<C=EXIT><M 8,0><K KEY_RETURN,1>");

#include <QPixmap>

// The strip number of the administration window's buttons; rows in the order of
// sh4ButtonRow.
constexpr int SH4_BUTTONS = 8;
enum sh4ButtonRow { SH4_BUT_EXIT = 0, SH4_BUT_PASS, SH4_BUT_NEWU, SH4_BUT_NEWG, SH4_BUT_DELU };

// Draws the button strip and hands it to the image buttons (kbfsetStrip); the bar's
// pictures too.
void sh4drawPictures();

// The launcher bar's and icon panel's pictures, in pixels: strip 0 the four tool buttons
// (diagnostics, archive, more, options), 2 the exit button, 3 the ten application icons
// (rows as their M sections name them), 5 the help button, 6 the layout button (compact,
// full). In this program they take the place of the framework's strips of those numbers.
constexpr int SH4_TOOL_W = 28, SH4_TOOL_H = 24, SH4_BAR_H = 48, SH4_EXIT_W = 44, SH4_ICON_W = 64, SH4_SIDE_W = 24;
void sh4drawBarPictures();
// The marks of the rights grid: 6 cells in one row, cell 2 x style granted and 2 x style + 1
// refused for the styles 0 (a main right), 1 and 2 (sub-rights).
QPixmap sh4markStrip();
// A separator line: part 0 for the narrow cells before the text, 1 for the text cell.
QPixmap sh4linePicture(int part);
QPixmap sh4logo();
