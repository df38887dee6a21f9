/*
 * Lets the user choose which balloons show, where and in which form, by mapping three groups of
 * option buttons to `which` and `override` in the shared state of flh(). Opening the window fills
 * the buttons from that state, and OK reads them back into it before hiding. Cancel and Esc only
 * hide, so the state stays as it was and the next opening overwrites the abandoned choices.
 */
#include "programs/tipserver/FlyOptFrm.h"

#include "programs/tipserver/FL_TXT_P.h"
#include "programs/tipserver/FlyFrm.h"
#include "programs/tipserver/FlyHelp.h"

#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

using forms::Frame;
using forms::OptionButton;

namespace {
// Created on first use and kept, so later openings reuse the same window.
FlyOptFrm* g_opt = nullptr;
}

FlyOptFrm::FlyOptFrm() : Form(QStringLiteral("FlyOptFrm"))
{
    setBorderStyle(forms::borderStyle::FixedDialog);
    fWhich = add<Frame>(QStringLiteral("fWhich"));
    for (int i = 0; i < 3; ++i) oWhich[i] = add<OptionButton>(QStringLiteral("oWhich"), i, fWhich);
    fPlace = add<Frame>(QStringLiteral("fPlace"));
    for (int i = 0; i < 5; ++i) oPlace[i] = add<OptionButton>(QStringLiteral("oPlace"), i, fPlace);
    fForm = add<Frame>(QStringLiteral("fForm"));
    for (int i = 0; i < 3; ++i) oForm[i] = add<OptionButton>(QStringLiteral("oForm"), i, fForm);
    bOK = add<forms::CommandButton>(QStringLiteral("bOK"));
    bOK->setTag(QStringLiteral("<C =OK>"));
    bCancel = add<forms::CommandButton>(QStringLiteral("bCancel"));
    bCancel->setTag(QStringLiteral("<C =CANCEL>"));

    fWhich->move(120, 120, 3900, 1200);
    for (int i = 0; i < 3; ++i) oWhich[i]->move(150, 270 + i * 300, 3600, 285);
    fPlace->move(120, 1440, 3900, 1800);
    for (int i = 0; i < 5; ++i) oPlace[i]->move(150, 270 + i * 300, 3600, 285);
    fForm->move(120, 3360, 3900, 1200);
    for (int i = 0; i < 3; ++i) oForm[i]->move(150, 270 + i * 300, 3600, 285);
    bOK->move(120, 4700, 1850, 420);
    bCancel->move(2170, 4700, 1850, 420);
    move(0, 0, 4260, 5700);

    onLoad = [this] { flhOptCaptions(*this); };
    bOK->onClick = [this] {
        flh7updateOpt();
        hide();
    };
    bCancel->onClick = [this] { hide(); };
    setKeyPreview(true);
    // Zeroing the key marks it as handled; Enter goes through bOK's click so that both ways of
    // accepting run the same code.
    onKeyDown = [this](int& key, int&) {
        if (key == 13) {
            key = 0;
            bOK->click();
        } else if (key == 27) {
            key = 0;
            hide();
        }
    };
}

void FlyOptFrm::flh7displayOpt()
{
    const FlhState& s = flh();
    for (int i = 0; i < 3; ++i) oWhich[i]->setValue(kWhich[i] == s.which);
    for (int i = 0; i < 5; ++i) oPlace[i]->setValue(kPlace[i] == (s.override & 7));
    // Bit 8 wins if both form bits are set. An override of 13 splits into position 5 and form 8,
    // which selects oPlace[2] and oForm[0].
    const int form = (s.override & 8) ? 8 : (s.override & 16) ? 16 : 0;
    for (int i = 0; i < 3; ++i) oForm[i]->setValue(kForm[i] == form);
}

void FlyOptFrm::flh7updateOpt()
{
    FlhState& s = flh();
    for (int i = 0; i < 3; ++i)
        if (oWhich[i]->value()) s.which = int16(kWhich[i]);
    // A position that no option stands for (1, 2, 3) is kept when none is chosen.
    int place = s.override & 7;
    for (int i = 0; i < 5; ++i)
        if (oPlace[i]->value()) place = kPlace[i];
    int form = 0;
    for (int i = 0; i < 3; ++i)
        if (oForm[i]->value()) form = kForm[i];
    // Rebuilt from position and form alone: position 7 with form 16 gives 23, and any higher bits
    // are dropped.
    s.override = int16(place + form);
}

// Prefers the balloon's right side and flips to its left on overflow. With the balloon at 9000,
// 3000 wide, and a screen of 15360, 12000 + 4260 is too far, so x becomes 4740. Negative results
// are raised to 0.
void FlyOptFrm::placeBesideBalloon()
{
    const FlyFrm& b = flyFrm();
    const QSize screen = flhScreenSize();
    int x = b.left() + b.width();
    if (x + width() > screen.width()) x = b.left() - width();
    int y = b.top();
    if (y + height() > screen.height()) y = screen.height() - height();
    move(std::max(x, 0), std::max(y, 0));
}

FlyOptFrm& flyOptFrm()
{
    if (!g_opt) g_opt = new FlyOptFrm;
    return *g_opt;
}

void flyOptOpen()
{
    FlyOptFrm& o = flyOptFrm();
    o.load();
    o.placeBesideBalloon();
    o.flh7displayOpt();
    fr7seam::watchPlaces(o);
    ut7showForm(o, 1);
}
