#pragma once
// The one-line input window: a small fixed window with one text box, shown modally at a
// place next to a table window's command (the quick search asks for its key here). The
// keys of its controls (Tag prefix "FE") are the input window's own: Enter confirms,
// Esc cancels; the memo editor shares them.
//
//   if (g4fastEdit(form, left, top, 4500, "Numer dokumentu"))
//       key = fsEditFrm().fastEdit->text();

#include "platform/forms/forms.h"

#include <QString>

// The answer of the input windows: 1 confirmed, 0 cancelled.
extern int g4fastEditAnswer;

class FsEditFrm : public forms::Form {
public:
    FsEditFrm();

    forms::TextBox* fastEdit; // FastEdit
    forms::CommandButton* retBut; // RetBut, the default button, out of sight
    forms::Label* escLabel; // ESCLabel, hidden

private:
    void layout();
};

// The window, made on first use.
FsEditFrm& fsEditFrm();

// Places the window at left, top (twips inside the form's client area) with the width,
// asks with the caption and waits until it is closed; true when the user confirmed. The
// typed text is then in FastEdit.
bool g4fastEdit(forms::Form& form, int left, int top, int width, const QString& caption);
// An answer of -1 becomes 0; any other stays.
void g4fastEditReset(forms::Form& form);
// Key-down of the controls with prefix "FE".
void g4evFastEditKey(forms::Form& form, int& keyCode, int shift);
// Click of a control with prefix "FE": hides its window.
void g4fastEditHide(forms::Form& form);

// Registers the "FE" keys and clicks with the form framework (once; again after the
// framework's hooks were reset).
void g4fastEditInstall();

void fsEditFrmResetForTests();
