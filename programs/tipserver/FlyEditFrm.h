#pragma once
// The balloon editor: edits the records of the current balloon file with a live preview
// on the balloon window, and writes the file on OK. Modal; the tip server is locked while
// it is open.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

class FlyEditFrm : public forms::Form {
public:
    FlyEditFrm();

    forms::Label* lTopic;
    forms::TextBox* Topic;
    forms::HScrollBar* HScroll4;
    forms::Frame* fMin;
    forms::Label* lMinText;
    forms::TextBox* minText;
    forms::Label* lMinW;
    forms::Label* minW;
    forms::HScrollBar* HScroll1;
    forms::Frame* fExt;
    forms::TextBox* nText;
    forms::Label* lNW;
    forms::Label* nW;
    forms::HScrollBar* HScroll2;
    forms::Label* lNH;
    forms::Label* nH;
    forms::HScrollBar* HScroll3;
    forms::Frame* fIcons;
    forms::CheckBox* nClose;
    forms::CheckBox* nEdit;
    forms::CheckBox* nOpt;
    forms::Frame* fColours;
    forms::OptionButton* cSet[8];
    forms::Frame* fPlace;
    forms::Frame* fVert;
    forms::OptionButton* pUp;
    forms::OptionButton* pDown;
    forms::Frame* fHorz;
    forms::OptionButton* pRight;
    forms::OptionButton* pLeft;
    forms::Frame* fWhere;
    forms::OptionButton* pControl;
    forms::OptionButton* pScreen;
    forms::Label* lDX;
    forms::TextBox* DX;
    forms::Label* lDY;
    forms::TextBox* DY;
    forms::Frame* fForm;
    forms::OptionButton* fExtended;
    forms::OptionButton* fCollapsed;
    forms::CommandButton* bOK;
    forms::CommandButton* bCancel;
    forms::Label* Desk;

    void flH7editTopic(int number);
    void flH7updateTopic();
    int edited() const { return edited_; }

    // Opens the editor on the balloon shown: fills the screen, loads the record.
    void open();

private:
    void layout();
    void wire();
    void numberChanged();
    void resizeBalloon(int w, int h);
    void ok();
    void cancel();

    int edited_ = 0;
    bool loading_ = false;
};

FlyEditFrm& flyEditFrm();
// Opens the editor modally.
void flyEditOpen();
