#pragma once
// The filter builder's window (form 3): the condition panel with one option button per
// condition (subQChk) and a value box (subQTxt) for every kind but 1, the expression
// panel with the expression box Q1RES, and two columns of image buttons at the right:
// OK, Cancel, Add, OR, NOT, "(" and Undo, then AND, ")" and Clear. Loaded on first use
// and afterwards only hidden, so the expression box keeps its text between openings.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

#include <QString>
#include <array>

class Q1BuildFrm : public forms::Form {
public:
    Q1BuildFrm();

    std::array<forms::Panel3D*, 3> Panel{}; // 0 conditions, 1 description (hidden), 2 expression
    forms::TextBox* Q1RES;
    forms::Label* Q1Desc;
    forms::Label* LG;
    forms::Label* LW;
    forms::Panel3D* LibPanel;
    forms::ListBox* LibList;
    std::array<forms::Image*, 10> msgFBut{};

    // Condition n's controls, made when first needed (the value box only for kinds
    // other than 1, the label only for kind 1).
    forms::OptionButton* chk(int n);
    forms::TextBox* txt(int n);
    forms::Label* lbl(int n);
    // Those made so far (nullptr when not).
    forms::OptionButton* chkIfAny(int n) const;
    forms::TextBox* txtIfAny(int n) const;

    // The size of the condition area in twips; the window follows it.
    void arrange(int conditionWidth, int conditionHeight);
    // The resize handling: panels, divider, button columns, expression box.
    void layout();

    QString answer; // "OK" or "CANCEL" once closed
    bool quiet = false; // value-box changes are not reported meanwhile

private:
    int keyCode_ = 0; // the key-down seen on an expression or condition control
    bool resizing_ = false;
};

Q1BuildFrm& q1BuildFrm();
void q1BuildFrmResetForTests();
