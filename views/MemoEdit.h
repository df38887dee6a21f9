#pragma once
// The framework's memo editor: a small modal window in which a long, multi-line text (a
// document's note, a memo field of a grid cell) is edited. The caller fills EText(0),
// sets the caption and the place, clears the answer, shows the window modally and then
// reads the answer and the text. Enter starts a new line; Shift, Ctrl or Alt with Enter
// accepts (answer 1); Esc cancels (answer 0), as the window's banner says.
//
//   MemoEdit& w = memoEdit();
//   w.eText->setText(text);
//   w.setCaption("Notatka");
//   g4fastEditAnswer = 0;
//   ut7showForm(w, 1);
//   if (g4fastEditAnswer == 1) text = w.eText->text();

#include "views/FsEditFrm.h"

#include "platform/forms/forms.h"

class MemoEdit : public forms::Form {
public:
    MemoEdit();

    forms::Panel3D* panel; // Panel(0), the banner at its foot
    forms::TextBox* eText; // EText(0)
    forms::Label* escLabel; // ESCLabel, hidden

    static constexpr int minWidth = 2550;
    static constexpr int minHeight = 2100;

private:
    void layout();
    bool laying_ = false;
};

// The window, made on first use.
MemoEdit& memoEdit();
void memoEditResetForTests();
