#pragma once
// The import program's main window "Import dokumentów (<folder>)": the files of the
// import folder that are exchange or WSIP files, one row each (imported mark, running
// number, sender, document, date, recipient, path, format), and the buttons below.
//
//   auto* w = new ImpForm();
//   im_ScanFolder(im_ImportFolder());
//   w->show();

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

#include <QString>

class ImpForm : public forms::Form {
public:
    ImpForm();

    forms::Grid* DTable;
    forms::CommandButton* Key[6]; // 1..5
    forms::Label* PrintLine; // hidden: the link to the report manager
    // Lays the grid and the buttons out for the window's size.
    void layout();
};

// The window while it exists.
ImpForm* impForm();
// Fills the grid from the folder (a path of the settings' kind, with its "\") and sets
// the caption; the folder becomes the one the window shows.
void im_ScanFolder(const QString& folder);
// The folder the window shows.
QString im_ShownFolder();
// The folder window on the shown folder: a folder chosen becomes the import folder.
void im_ChangeFolder();
// Imports the file of the current row; after an import the folder is scanned again.
void im_ReadDocument();
// Deletes the file of the current row after the question; only a file whose document is
// marked as imported.
void im_DeleteFile();
