#pragma once
// The import folder window "Katalog importowanych dokumentów": the folder list from the
// root down to the chosen folder and its subfolders, the chosen path above it. OK gives
// the chosen folder, Anuluj an empty text. There are no drives here: every folder hangs
// from the one root.

#include "platform/forms/controls.h"
#include "platform/forms/filelists.h"
#include "platform/forms/form.h"

class DirForm : public forms::Form {
public:
    DirForm();

    forms::Label* Label1;
    forms::Label* PathText;
    forms::DirListBox* Dir1;
    forms::CommandButton* Ok;
    forms::CommandButton* Cancel;
    QString result;
};

// Shows the window modally on `folder` (a path of this system), centred over `owner` and
// inside the screen; the chosen folder, or an empty text.
QString im_ChooseFolder(const QString& folder, forms::Form* owner);
