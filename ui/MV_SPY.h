#pragma once
// The activity sign: one small label on a program's main window that shows, by a
// Wingdings symbol and its colours, whether the program is reading tables into a
// grid, writing grid rows or talking over DDE. Every operation ignores a missing or
// vanished label, so a program without the sign runs unchanged.

#include <QString>

namespace forms {
class Control;
}

// The symbols the framework passes (Wingdings codes as CP1250 characters).
namespace spy7 {
inline const QString kIdle = QStringLiteral("8");
inline const QString kRead = QStringLiteral("ë");
inline const QString kWrite = QStringLiteral("é");
inline const QString kDde = QStringLiteral("ę");
inline const QString kGrid = QStringLiteral("<");
} // namespace spy7

// Makes the control the sign when it is a label (its font becomes "Wingdings"); any
// other control, or none, is ignored.
void spy7setLabel(forms::Control* control);
// Busy: the symbol on light yellow, blue text, repainted at once.
void spy7busy(const QString& symbol);
// Working on a grid's rows: the symbol on white, grey text, repainted at once.
void spy7work(forms::Control* grid, const QString& symbol);
// Idle: "8" on grey, black text.
void spy7idle();

// The label that is the sign now (null when none).
forms::Control* spy7label();
