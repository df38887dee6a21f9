#pragma once
// The file chooser of the archive and restore commands: a folder tree with the files of the
// chosen folder, a file name box and "&OK" / "Anuluj". Pokaz shows it modally and answers the
// chosen file (mode with the bit of value 1) or folder (mode 0), or an empty text when it was
// cancelled. It stays loaded between uses and is only hidden.
//
//   const QString folder = fileForm().Pokaz(0, "Katalog do zapisu/odczytu archiwum");

#include "platform/forms/controls.h"
#include "platform/forms/filelists.h"
#include "platform/forms/form.h"

class FileForm : public forms::Form {
public:
    FileForm();
    QString Pokaz(int mode, const QString& title);

    forms::TextBox* FileName;
    forms::FileListBox* File1;
    forms::DirListBox* Dir1;
    forms::Label* DirName;
    forms::CommandButton* Key[2];
    forms::Label* KeyCode;

private:
    void answer(bool confirmed);
};

FileForm& fileForm();
