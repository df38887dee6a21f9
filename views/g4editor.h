#pragma once
// The in-place cell editor of the table windows: the masked box TEdit(n) laid exactly
// over the current cell of grid n, framed by TEdBack(n). The first change begins the row
// edit; every change raises event 11 and may open the column's lookup list; Enter, Esc,
// Up and Down convert the text for the field (events 15 to 17), write it into the cell
// and close the editor. The hidden label TUndo of the form keeps the cell's text from
// before the editing. The skip bar SSkip(n) is disabled while the editor is open.
//
//   g4evInstall();
//   g4edInstall();                 // the editor's hooks and its "E" handlers
//   g4evSetupTableWindow(window);  // TEdit(n) and TEdBack(n) among the companions
//
// The lookup lists are reached through the bound forms' list hooks (c7hooks), which
// the list module fills: with its empty twin linked, no list ever opens.

#include "views/MV_G4.h"

#include "data/Money.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace forms {
class Control;
class Grid;
class MaskEdBox;
} // namespace forms

// Fills the grid layer's editor hooks (open, close, hold, release, prepare, band
// repaint) and routes the keys and focus loss of Tag prefix "E" to the editor.
void g4edInstall();

// Opens the editor over the grid's current cell with a text and the caret at a position
// (0: before the first character; -1: after the last).
void g4beginCellEdit(forms::Grid& grid, forms::MaskEdBox& editor, const QString& text, int caret);
void g4evEditChange(forms::MaskEdBox& editor);
void g4evEditKeyDown(forms::MaskEdBox& editor, int& keyCode, int& shift);
void g4evEditLostFocus(forms::MaskEdBox& editor);
// The editor's text converted for the column's field (events 15 to 17); answer gets the
// program's answer bits (1 the text before editing, 2 evntS(1), 4 stay, 8 keep the focus).
QString g4editedText(const QString& text, g4tHandle t, int col, std::int16_t& answer);
void g4closeEditor(forms::MaskEdBox& editor);
void g4hideEditor(forms::MaskEdBox& editor);
void g4editorSetMask(forms::MaskEdBox& editor);
void g4repaintEditBand(forms::Grid& grid);
// The full-repaint mark: set, the next band repaint covers the whole grid.
void g4holdEditor();
void g4releaseEditor();
bool g4editorHeld();
// A number typed into a grid's cell, read as every typed number is (z4typedNumber: a text that
// is no number refused with the box naming `where`, no value); the full-repaint mark is set,
// as the box may stand over the grid.
std::optional<Money> g4typedNumber(const QString& text, const QString& where);

void g4edResetForTests();
