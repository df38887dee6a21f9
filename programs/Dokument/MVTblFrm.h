#pragma once
// The documents program's main window, form 1: at the same time the document window.
// It carries the document header bound to DOKUMENT and OSOBY, the two line grids with
// the totals per VAT rate, the goods panel, the status row with its info buttons, the
// function pockets and their kind tabs, the twenty command buttons, the icon bar, the
// lookup-list panels, the print panel, the framework's hidden labels and the six menus.
// Almost every event goes to the framework by the control's Tag; the handlers of its own
// are the load steps, the close request, the focus sink, the pocket presses, the icon
// dragging, the deleted-lines switch and the Escape and Return buttons.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/menu.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"
#include "uiext/icondrag.h"

#include <map>

// The document window is a window of its own beside the shared main table window
// (uiext/MVTblFrm.h); it keeps the form name "MVTblFrm" and shares the icon dragging.
class DokTblFrm : public forms::Form {
public:
    DokTblFrm();

    forms::Panel3D* Panel[7];
    forms::Label* Spy;
    forms::PictureBox* IconBox;
    forms::Image* FastIcon0;
    forms::Image* FastButton0;
    forms::Label* RelLine0;
    forms::Label* TUndo;
    forms::Label* HotLine;
    forms::TextBox* FndSrc;
    forms::Grid* DTable[3]; // 1 and 2
    forms::Timer* Timer1;
    forms::CommandButton* ESCBut;
    forms::CommandButton* RetBut;

    // Header.
    forms::TextBox* DBText[15];
    forms::MaskEdBox* DBMEdit[3];
    forms::Label* DBLabel[5]; // 1, 3 and 4
    forms::Label* c7Label[24];
    forms::Frame* c7frame[20];
    forms::Label* Shape1;
    forms::Label* Tlo;
    forms::Image* c7Image0;
    forms::Image* PajakPic;
    forms::Label* DokStatus0;
    forms::Image* KorygImage[3];
    forms::Control* TEdit[3]; // 1 and 2: the cell editors of the grid layer

    // Totals.
    forms::Panel3D* SumPanel;
    forms::Label* SumaN[5];
    forms::Label* SumaB[5];
    forms::Label* WarVat[5];
    forms::Label* SumHead[2]; // the headings
    forms::Label* StawkiVat[2]; // the rate names of the rows, and of the total

    // Goods panel.
    forms::Label* TowInfo;
    forms::Label* TowData;
    forms::Label* TowLabel;
    forms::Image* TowPic;
    forms::Image* InfoButton[6];

    // Pockets and kind tabs.
    forms::Image* FunPocket[6];
    forms::Image* funSel[13];
    forms::Image* LeftWall;
    forms::Image* RightWall;
    forms::PictureBox* FSWork;

    // Menus.
    forms::Menu* mnuAplikacja;
    forms::Menu *mnuView, *mnuPrint, *mnuLine1, *mnuO, *mnuZamknij;
    forms::Menu* mnuEdycja;
    forms::Menu *mnuHistAddDok, *mnuSaveTow, *mnuLoadTow, *mnuAddTow, *mnuEditTow, *mnuEdDelete;
    forms::Menu* mnuDane;
    forms::Menu *mnuSeekDok, *mnuSeek, *mnuTowInfo, *mnuTowInfoPic, *mnuOsInfo, *mnuEditInfo, *mnuGoodsFind,
        *mnuPartyFind;
    forms::Menu* mnuDokumenty;
    forms::Menu *mnuInneDok, *mnuArch, *mnuArchNew, *mnuArchNum, *mnuNoChckNew, *mnuPrzecNew, *mnuPrintRep, *mnuExport,
        *mnuImport, *mnuPZChange, *mnuPZDokChange, *mnu_ParKlient, *mnuMChange, *mnuNoVat, *mnuGen;
    forms::Menu* mnuOpcje;
    forms::Menu *mnuSetupParams, *mnuSetupProg, *mnuSetupDok, *mnuSetupPZ, *mnuSetupPrint;
    forms::Menu* mnuPreferencje;
    forms::Menu *mnu_ShowTow, *mnuShowDel, *mnuFION, *mnuSmall;

    // The live tables of the grids by grid index, filled as the grids announce them.
    std::map<int, int> gridTables;
    // Icon dragging: icons 0 to 10 move together.
    FastIconDrag drag{10};

    // The pocket that a press at (x, y) twips on FunPocket(n) means, with `open` the
    // pocket open now.
    static int pocketForPress(int n, double x, double y, int open);
    // Moving the icon column: a move with the right button held over fast icon `index`
    // (y in twips inside it) starts the drag or moves icons 0 to 10 by the cursor's
    // vertical movement since the last position; the button's release ends it.
    void iconDrag(int index, int button, double y);
    void iconDragEnd();
    // Wires the dragging to the fast icons built (after fi7build).
    void wireFastIcons();
    // The pockets stacked in their column; the kind tabs placed along their strip.
    void stackPockets();
    void placeTabs();
    // The load steps of window 1.
    void loadSteps();
};

constexpr int kMainFormNumber = 1;

// Window 1 of the window array; created by the start.
DokTblFrm& mainWindow();
bool mainWindowExists();
void mainWindowCreate();
void mainWindowDestroyForTests();

// The document window's own picture strips, read after the framework's (they take the
// place of its strips 0 and 1): the fast icons (0), the command buttons (1 and 6), the
// goods panel's edit button (9) and the status row's buttons (12); then every image
// button, icon and pocket of the window is shown in its normal look.
void app_LoadPictures();

// The menu entries that depend on the rights and on AutoDokument.
void app_ApplyRights();

// The service window: the technical information of the open document and the two repair
// operations. `info` fills its text; `repair` runs the operation of the chosen index.
class ServiceFrm : public forms::Form {
public:
    ServiceFrm();
    forms::TextBox* DokInfo;
    forms::ComboBox* OpList;
    forms::CommandButton* Key[2];
    forms::Label* Label1;
    forms::Label* Label2;
};
