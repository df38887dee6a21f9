/*
 * Makes and lays out the window in which a filter is put together. The constructor adds the fixed
 * controls, sets the form up and only then wraps its event handlers, so handlers already installed
 * still run inside the new ones. Condition controls come later, on demand, through chk, txt and
 * lbl. Sizing runs in two directions: arrange turns a wanted condition area into a window size,
 * and layout turns the actual window size back into control positions. Both raise resizing_ so
 * that their own size changes do not start another layout.
 */
#include "uiext/Q1BuildFrm.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <algorithm>

namespace {

// The one instance, created by the first q1BuildFrm call and owned here.
Q1BuildFrm* g_builderForm = nullptr;

constexpr int kBuilderFormNumber = 3;

// The position in this table is the msgFBut index, and the two column tables below refer to the
// same indices. Reordering the rows therefore moves buttons as well as changing their actions.
const char* const kButtonTags[10] = {
    "FB<C=OK><K KEY_RETURN,1><M 1,0><H 161><-160>",
    "FB<C=CANCEL><K KEY_ESCAPE,0><M 1,1><H 160> <-160>",
    "FB<C=OP_OR><K KEY_ADD><M 7,0><H 163>",
    "FB<C=OP_AND><K KEY_MULTIPLY,0><M 7,1><H 164>",
    "FB<C=OP_NOT><K KEY_SUBTRACT,0><M 7,2><H 165>",
    "FB<C=OP_LF><.K 9,1><M 7,3><H 166>",
    "FB<C=OP_RT><.K 0,1><M 7,4><H 167>",
    "FB<C=UNDO><M 7,5><H 169>",
    "FB<C=CLEAR><M 7,6><H 168>",
    "FB<C=ADD><M 9,0><H 162>",
};

// The design tops of the buttons in the two columns (twips).
constexpr int kFirstColumn[] = {0, 1, 9, 2, 4, 5, 7};
// Each column table runs parallel to its table of tops. Buttons 2 and 3 (OR and AND) share top
// 1500, 5 and 6 (the brackets) 2460, and 7 and 8 (UNDO and CLEAR) 2940.
constexpr int kSecondColumn[] = {3, 6, 8};
constexpr int kFirstTops[] = {60, 540, 1020, 1500, 1980, 2460, 2940};
constexpr int kSecondTops[] = {1500, 2460, 2940};

// The lower bound of 1 keeps the one-pixel overlaps and divider lines from vanishing if the screen
// reports 0.
int px() { return std::max(1, forms::Screen::twipsPerPixelX()); }
int py() { return std::max(1, forms::Screen::twipsPerPixelY()); }

// The numeric keypad's +, * and -: they act only as the OR, AND and NOT buttons.
bool keypadOperator(int keyCode) { return keyCode == 107 || keyCode == 106 || keyCode == 109; }

} // namespace

Q1BuildFrm::Q1BuildFrm() : Form(QStringLiteral("Q1BuildFrm"))
{
    setCaption(QStringLiteral("Budowanie filtra"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    for (int i = 0; i < 3; ++i) Panel[i] = add<forms::Panel3D>(QStringLiteral("Panel"), i);
    Panel[0]->setBevelOuter(2);
    Panel[2]->setBevelOuter(2);
    Panel[2]->move(0, 0, 7000, 600);
    Q1Desc = add<forms::Label>(QStringLiteral("Q1Desc"), Panel[1]);
    Panel[1]->setVisible(false);
    LG = add<forms::Label>(QStringLiteral("LG"), Panel[0]);
    LG->setBackColor(0x808080);
    LW = add<forms::Label>(QStringLiteral("LW"), Panel[0]);
    LW->setBackColor(0xFFFFFF);
    Q1RES = add<forms::TextBox>(QStringLiteral("Q1RES"), Panel[2]);
    Q1RES->setTag(QStringLiteral("RET <H 170><P 2>"));
    LibPanel = add<forms::Panel3D>(QStringLiteral("LibPanel"), 0);
    LibPanel->setVisible(false);
    LibList = add<forms::ListBox>(QStringLiteral("LibList"), 0, LibPanel);
    LibList->setTag(QStringLiteral("LL"));
    for (int i = 0; i < 10; ++i) {
        msgFBut[i] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[i]->setTag(QString::fromLatin1(kButtonTags[i]));
    }
    auto* stack = add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    stack->setVisible(false);
    // Runs once the fixed controls exist. Condition controls added later miss this pass, which is
    // why chk and txt wire each new control themselves.
    fr7setupForm(*this, kBuilderFormNumber);

    onLoad = [this] {
        for (forms::Image* b : msgFBut) kbfshowButton(*b);
        kb7formLoad(*this);
        cr7formLoad(*this);
        ft7formLoad(*this);
    };
    onUnload = [this](int&) {
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
    // The keys: the key code of an expression or condition control is remembered, so
    // that the character of a keypad operator key is swallowed there.
    auto keyDown = onKeyDown;
    onKeyDown = [this, keyDown](int& k, int& s) {
        forms::Control* c = forms::Screen::activeControl();
        const QString p = c && &c->parentForm() == this ? ut7tagPrefix(c->tag()) : QString();
        // Any other control stores 0, so an old key code cannot swallow a character typed
        // elsewhere.
        keyCode_ = p == QLatin1String("RET") || p == QLatin1String("CX") ? k : 0;
        if (keyDown) keyDown(k, s);
    };
    auto keyPress = onKeyPress;
    onKeyPress = [this, keyPress](int& a) {
        // Both the character and the remembered key must match. A minus from the main keyboard
        // arrives with another key code and is typed normally, while the keypad's minus is
        // dropped.
        if ((a == '+' || a == '*' || a == '-') && keypadOperator(keyCode_)) {
            a = 0;
            return;
        }
        if (keyPress) keyPress(a);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        if (!resizing_) layout();
    };
}

forms::OptionButton* Q1BuildFrm::chkIfAny(int n) const
{
    return get<forms::OptionButton>(QStringLiteral("subQChk"), n);
}
forms::TextBox* Q1BuildFrm::txtIfAny(int n) const { return get<forms::TextBox>(QStringLiteral("subQTxt"), n); }

forms::OptionButton* Q1BuildFrm::chk(int n)
{
    // The lookup by name and index comes first, so repeated calls for one condition return the
    // same control.
    if (auto* c = chkIfAny(n)) return c;
    auto* c = add<forms::OptionButton>(QStringLiteral("subQChk"), n, Panel[0]);
    fr7wireControl(*c);
    return c;
}

forms::TextBox* Q1BuildFrm::txt(int n)
{
    if (auto* t = txtIfAny(n)) return t;
    auto* t = add<forms::TextBox>(QStringLiteral("subQTxt"), n, Panel[0]);
    fr7wireControl(*t);
    return t;
}

forms::Label* Q1BuildFrm::lbl(int n)
{
    if (auto* l = get<forms::Label>(QStringLiteral("subQLbl"), n)) return l;
    auto* l = add<forms::Label>(QStringLiteral("subQLbl"), n, Panel[0]);
    l->setVisible(false);
    return l;
}

void Q1BuildFrm::arrange(int conditionWidth, int conditionHeight)
{
    const int bw = msgFBut[0]->width();
    const int frameW = width() - scaleWidth();
    const int frameH = height() - scaleHeight();
    // The window is at least as high as its first button column.
    const int buttons = kFirstTops[std::size(kFirstTops) - 1] + msgFBut[0]->height() + 60;
    // This reverses layout's height formula. With 15-twip pixels, a 600-twip expression panel and
    // 480-twip buttons, a condition height of 2000 needs 2540, but the buttons need 3480 and win;
    // layout then makes the condition panel 2940 high.
    const int inner = std::max(conditionHeight + Panel[2]->height() - 4 * py(), buttons);
    resizing_ = true;
    Panel[0]->move(-px(), -py(), conditionWidth, conditionHeight);
    move(left(), top(), conditionWidth + 2 * bw + frameW, inner + frameH);
    resizing_ = false;
    layout();
}

void Q1BuildFrm::layout()
{
    const int bw = msgFBut[0]->width();
    const int frameW = width() - scaleWidth();
    resizing_ = true;
    // The extra pixels let neighbouring borders overlap instead of doubling.
    const int panelWidth = std::max(0, scaleWidth() - 2 * bw + 3 * px());
    const int panelHeight = std::max(0, scaleHeight() - Panel[2]->height() + 4 * py());
    Panel[0]->move(-px(), -py(), panelWidth, panelHeight);
    LG->move(panelWidth / 2, 120, px(), std::max(0, panelHeight - 240));
    LW->move(panelWidth / 2 + px(), 120, px(), std::max(0, panelHeight - 240));
    LG->zOrder(1);
    LW->zOrder(1);
    for (std::size_t i = 0; i < std::size(kFirstColumn); ++i)
        msgFBut[kFirstColumn[i]]->move(panelWidth - 2 * px(), kFirstTops[i]);
    for (std::size_t i = 0; i < std::size(kSecondColumn); ++i)
        msgFBut[kSecondColumn[i]]->move(panelWidth - 2 * px() + bw - px(), kSecondTops[i]);
    Panel[1]->setVisible(false);
    Panel[2]->move(-px(), panelHeight - 2 * py(), panelWidth, Panel[2]->height());
    Q1RES->move(90, 150, std::max(0, panelWidth - 195), 300);
    // Gives back the width arrange asked for, so repeated layouts do not creep. With 15-twip
    // pixels and 480-twip buttons, a client width of 3960 gives a panel of 3045, and 3045 + 480 -
    // 45 + 480 is 3960 again.
    setWidth(panelWidth + bw - 3 * px() + frameW + bw);
    resizing_ = false;
}

Q1BuildFrm& q1BuildFrm()
{
    if (!g_builderForm) g_builderForm = new Q1BuildFrm;
    return *g_builderForm;
}

void q1BuildFrmResetForTests()
{
    // References obtained from q1BuildFrm earlier are dangling after this; the next call builds a
    // new window.
    delete g_builderForm;
    g_builderForm = nullptr;
}
