#include "views/FsEditFrm.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include <QPointer>
#include <algorithm>
#include <memory>

int g4fastEditAnswer = 0;

namespace {

FsEditFrm* g_form = nullptr;
// Alive while the framework's hooks hold the "FE" handlers (they die with the hooks).
std::weak_ptr<int> g_installed;

constexpr int kFormNumber = 1;

// Keys whose key-down the input window lets through to the text box.
bool editingKey(int code) { return code == 8 || (code >= 33 && code <= 40) || code == 45 || code == 46; }

// Keys that type a character. On our runtime a key-down set to 0 swallows the whole
// key, character included, so these go on (nothing else acts on them there).
bool typingKey(int code, int shift)
{
    if (shift & 6) return false; // Ctrl, Alt
    return code == 32 || (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 96 && code <= 111)
        || (code >= 186 && code <= 192) || (code >= 219 && code <= 223) || code == 226;
}

} // namespace

FsEditFrm::FsEditFrm() : Form(QStringLiteral("FsEditFrm"))
{
    setCaption(QStringLiteral("Szukaj:"));
    setBorderStyle(forms::borderStyle::FixedSingle);
    fastEdit = add<forms::TextBox>(QStringLiteral("FastEdit"));
    fastEdit->setTag(QStringLiteral("FE <H 7><-14>"));
    retBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    retBut->setCaption(QStringLiteral("Return"));
    retBut->move(-3000, -3000, 900, 300);
    retBut->setTabStop(false);
    escLabel = add<forms::Label>(QStringLiteral("ESCLabel"));
    escLabel->setCaption(QStringLiteral("ESC"));
    escLabel->setTag(QStringLiteral("FE <H 14><-14>"));
    escLabel->setVisible(false);
    auto* stack = add<forms::Label>(QStringLiteral("ft7stackCtrl"));
    stack->setVisible(false);

    fr7setupForm(*this, kFormNumber);
    // The window shares the main window's number and has no focus links or shortcut keys of
    // its own: its load registers only its balloons, so that the main window stays in the
    // focus and key registries (registering it there again is refused with a note box).
    onLoad = [this] { ft7formLoad(*this); };
    onDeactivate = nullptr;
    retBut->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    g4fastEditInstall();
    move(0, 0, 4320, 360);
}

void FsEditFrm::layout()
{
    const int px = std::max(1, forms::Screen::twipsPerPixelX());
    const int py = std::max(1, forms::Screen::twipsPerPixelY());
    fastEdit->move(px, py, std::max(0, scaleWidth() - 2 * px), std::max(0, scaleHeight() - 2 * py));
}

FsEditFrm& fsEditFrm()
{
    if (!g_form) g_form = new FsEditFrm;
    return *g_form;
}

bool g4fastEdit(forms::Form& form, int left, int top, int width, const QString& caption)
{
    FsEditFrm& w = fsEditFrm();
    g4fastEditInstall();
    if (w.visible()) w.hide();
    left = std::max(left, -form.left());
    int x = 0, y = 0;
    ut7clientOrigin(form, &x, &y);
    w.move(left + x, top + y, width, 680);
    w.setCaption(caption);
    w.fastEdit->setText(QString());
    w.fastEdit->setVisible(true);
    w.fastEdit->zOrder(0);
    g4fastEditAnswer = 0;
    ut7showForm(w, 1);
    return g4fastEditAnswer != 0;
}

void g4fastEditReset(forms::Form&)
{
    if (g4fastEditAnswer == -1) g4fastEditAnswer = 0;
}

void g4evFastEditKey(forms::Form& form, int& keyCode, int shift)
{
    if (keyCode == 13 && shift == 0) {
        auto* esc = form.get<forms::Label>(QStringLiteral("ESCLabel"));
        const QString h = esc ? ut7tagSection(esc->tag(), QStringLiteral("H")) : QString();
        keyCode = 0;
        if (ut7itemVal(h, 1) != 0) {
            g4fastEditAnswer = 1;
            form.hide();
        } else {
            suiteBeep();
        }
        return;
    }
    if (keyCode == 27) {
        keyCode = 0;
        g4fastEditAnswer = 0;
        if (auto* esc = form.get<forms::Label>(QStringLiteral("ESCLabel")))
            fr7click(*esc);
        else
            form.hide();
        return;
    }
    if (editingKey(keyCode) || typingKey(keyCode, shift)) return;
    keyCode = 0;
}

void g4fastEditHide(forms::Form& form) { form.hide(); }

void g4fastEditInstall()
{
    if (!g_installed.expired()) return;
    auto token = std::make_shared<int>(0);
    g_installed = token;
    Fr7Modules& m = fr7modules();
    const QString FE = QStringLiteral("FE");
    {
        auto prev = m.gridKeyDown;
        m.gridKeyDown = [prev, FE, token](forms::Control& c, const QString& p, int& k, int& s) {
            if (p == FE)
                g4evFastEditKey(c.parentForm(), k, s);
            else if (prev)
                prev(c, p, k, s);
        };
    }
    {
        auto prev = m.gridClick;
        m.gridClick = [prev, FE](forms::Control& c, const QString& p) {
            if (p == FE)
                g4fastEditHide(c.parentForm());
            else if (prev)
                prev(c, p);
        };
    }
}

void fsEditFrmResetForTests()
{
    delete g_form;
    g_form = nullptr;
    g4fastEditAnswer = 0;
}
