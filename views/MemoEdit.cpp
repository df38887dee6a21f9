#include "views/MemoEdit.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"

#include <algorithm>

namespace {

MemoEdit* g_form = nullptr;

constexpr int kFormNumber = 1;
constexpr int kKeyReturn = 13;

} // namespace

MemoEdit::MemoEdit() : Form(QStringLiteral("MemoEdit"))
{
    setCaption(QStringLiteral("Edycja pola ..."));
    setBorderStyle(forms::borderStyle::Sizable);
    setMinButton(false);
    setMaxButton(false);
    setBackColor(forms::Color(0x00400000));
    forms::Font bold;
    bold.bold = true;

    panel = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    panel->move(0, 0, 4620, 2625);
    panel->setTag(QStringLiteral("<H 170>"));
    panel->setCaption(QStringLiteral("SHIFT(lub CTR)+ ENTER zatwierdza edycję,   ESC anuluje"));
    panel->setAlignment(8);
    panel->setFont(bold);
    eText = add<forms::TextBox>(QStringLiteral("EText"), 0, panel);
    eText->setMultiLine(true);
    eText->setScrollBars(2);
    eText->move(90, 90, 4425, 2235);
    eText->setBackColor(forms::Color(0x00E8FFFF));
    eText->setFont(bold);
    eText->setTag(QStringLiteral("FE <H 16><-15>"));
    escLabel = add<forms::Label>(QStringLiteral("ESCLabel"));
    escLabel->setCaption(QStringLiteral("ESC"));
    escLabel->setTag(QStringLiteral("FE <H 15><-15>"));
    escLabel->setVisible(false);
    auto* stack = add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    stack->setCaption(QStringLiteral("7,140"));
    stack->setVisible(false);

    fr7setupForm(*this, kFormNumber);
    // The window shares the main window's number and has no focus links or shortcut keys of
    // its own: its load registers only its balloons, so that the main window stays in the
    // focus and key registries (registering it there again is refused with a note box).
    onLoad = [this] { ft7formLoad(*this); };
    setKeyPreview(true);
    // Enter alone stays with the text box (a new line); with Shift, Ctrl or Alt it goes on
    // as a plain Enter, which the input window's keys (prefix "FE") take as the accept.
    auto framework = onKeyDown;
    onKeyDown = [framework](int& keyCode, int& shift) {
        if (keyCode == kKeyReturn && shift == 0) return;
        if (keyCode == kKeyReturn) shift = 0;
        g4fastEditInstall();
        if (framework) framework(keyCode, shift);
    };
    auto activated = onActivate;
    onActivate = [this, activated] {
        if (activated) activated();
        // A text the user began with a character keeps its caret; any other starts at the top.
        if (eText->selStart() > 1) {
            eText->setSelLength(0);
            eText->setSelStart(0);
        }
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    move(0, 0, 5505, 2610);
}

void MemoEdit::layout()
{
    if (laying_) return;
    laying_ = true;
    if (width() < minWidth || height() < minHeight)
        move(left(), top(), std::max(width(), minWidth), std::max(height(), minHeight));
    const int px = std::max(1, forms::Screen::twipsPerPixelX());
    const int py = std::max(1, forms::Screen::twipsPerPixelY());
    panel->move(-px, -py, scaleWidth() + 2 * px, scaleHeight() + 2 * py);
    const int banner = scaleWidth() > 4305 ? 14 * py : 28 * py;
    eText->move(5 * px, 5 * py, panel->width() - 11 * px, std::max(0, panel->height() - 11 * py - banner));
    laying_ = false;
}

MemoEdit& memoEdit()
{
    if (!g_form) g_form = new MemoEdit;
    return *g_form;
}

void memoEditResetForTests()
{
    delete g_form;
    g_form = nullptr;
    g4fastEditAnswer = 0;
}
