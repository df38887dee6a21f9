#pragma once
// The discount program's own table window: the matrix grid DTable(1) with its floating
// cell editor TEdit(1) over a backing box, the fast icons on the left, the print panel,
// the status line and the hidden members the framework looks for. The window holds no
// logic of the matrix: its events go to the framework (fr7*) and to the program's grid
// layer (AP_G4EV), its layout is its own.
//
//   auto* w = new RbTblFrm();   // form 1; ini7prefs() read before
//   w->load();                  // place, preferences, caption

#include "uiext/icondrag.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/menu.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

class RbTblFrm : public forms::Form {
public:
    RbTblFrm();

    forms::Panel3D* Panel1;
    forms::Grid* DTable1;
    forms::MaskEdBox* TEdit1;
    forms::TextBox* TEdBack;
    forms::Panel3D* IconBox;
    forms::Image* FastIcon0;
    forms::Panel3D* PrintPanel;
    forms::Label* PrintCaption;
    forms::ListBox* PrintList;
    forms::ListBox* PrintFileList;
    forms::CheckBox* PreviewCheck;
    forms::Label* TUndo;
    forms::PictureBox* TW;
    forms::Image* TabOpis;
    forms::Grid* StatusLine;
    forms::Label* Spy;
    forms::Label* FastHelp;
    forms::Label *PrintLine, *RelLine0, *PrivatLine, *HotLine, *actID;
    forms::Frame* LibPanel0;
    forms::Grid* LibList0;
    forms::Timer* Timer1;
    forms::CommandButton *ESCBut, *RetBut;

    forms::Menu *mAplikacja, *mWczytaj, *mZapisz, *mPokaz, *mDrukuj, *mSep, *mZamknij;
    forms::Menu *mEdycja, *mCofnij, *mWstaw, *mNowaTow, *mNowaOs;
    forms::Menu *mPref, *mIkony, *mPomoc, *mDrobna, *mNaWierzchu;

    // The icon column dragged by an icon pressed with the right button (icons 0..10).
    FastIconDrag iconDrag{10};

    // The layout of Resize.
    void arrange();
    // The text width of a heading in twips, measured with the grid's boldness.
    int textWidth(const QString& text) const;
    // Turns the small font on or off (the menu mark, the grid's, editor's and TW's
    // boldness, the column widths).
    void setSmallFont(bool on);

private:
    void loadSteps();
    bool arranging_ = false;
};
