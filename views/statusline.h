#pragma once
// The status line: up to six short texts (fields 0 to 5) in one control of the main
// table window: a grid used as a one-row strip of columns, a text box or a label. The
// live tables write the current range, filter and column set into fields 0, 1 and 2;
// fields 3 to 5 are the program's. One per program.

#include <QString>

namespace forms {
class Control;
}

// Takes the control as the status line with the column of each field (negative: the
// field is not shown). A grid gets as many columns as the greatest column plus 1.
void st7init(forms::Control* control, int col0, int col1, int col2, int col3, int col4, int col5);
void st7setText(const QString& text, int field);
QString st7getText(int field);
// Moves and sizes the control (negative: keep that dimension) and reads its place and
// size back into the arguments; a grid's columns are then spread equally.
void st7move(int& left, int& top, int& width, int& height);
forms::Control* st7control();
