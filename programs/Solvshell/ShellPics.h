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

// Draws the button strip and hands it to the image buttons (kbfsetStrip).
void sh4drawPictures();
// The marks of the rights grid: 6 cells in one row, cell 2 x style granted and 2 x style + 1
// refused for the styles 0 (a main right), 1 and 2 (sub-rights).
QPixmap sh4markStrip();
// A separator line: part 0 for the narrow cells before the text, 1 for the text cell.
QPixmap sh4linePicture(int part);
QPixmap sh4logo();
