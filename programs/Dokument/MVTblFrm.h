#pragma once
// The documents program's main window, form 1, in the bare form that the start and the
// end need: the panels, the activity label, the icon bar, the first command button, the
// lookup-list panels, the relation label, the focus sink, the two grids and the two menu
// entries that the start hides. The main window's own module replaces this file.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

class MVTblFrm : public forms::Form {
public:
    MVTblFrm();

    forms::Panel3D* Panel[2];
    forms::Label* Spy;
    forms::PictureBox* IconBox;
    forms::Image* FastIcon0;
    forms::Image* FastButton0;
    forms::Label* RelLine0;
    forms::Label* TUndo;
    forms::TextBox* FndSrc;
    forms::Grid* DTable[3]; // 1 and 2
    forms::Timer* Timer1;
    forms::Menu* mnuWidok;
    forms::Menu* mnu_ShowTow;
    forms::Menu* mnuPomoc;
    forms::Menu* mnuO;
};

constexpr int kMainFormNumber = 1;

// Window 1 of the window array; created by the start.
MVTblFrm& mainWindow();
bool mainWindowExists();
void mainWindowCreate();
void mainWindowDestroyForTests();
