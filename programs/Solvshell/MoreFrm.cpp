/*
 * Keeps the single icon panel and wires it to the launcher bar. moreFrm creates the object and
 * stores it in g_panel; loading it then builds the icons, and moreUnload drops it again. Keys
 * pressed on the panel are handled by the panel and then passed to the bar, if the bar exists.
 */
#include "programs/Solvshell/MoreFrm.h"

#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/QuickFrm.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_ICONS.h"

#include "platform/forms/screen.h"

#include <QPointer>
#include <algorithm>

namespace {
QPointer<MoreFrm> g_panel;
}

MoreFrm::MoreFrm() : Form(QStringLiteral("MoreFrm"))
{
    setCaption(QString::fromLatin1(kShellDescription));
    setBorderStyle(forms::borderStyle::None);
    setShowInTaskbar(false);
    Panel[0] = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel[0]->setCaption(QString());
    Panel[1] = add<forms::Panel3D>(QStringLiteral("Panel"), 1, Panel[0]);
    Panel[1]->setCaption(QString());
    Panel[1]->setBevelOuter(2);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, Panel[1]);
    FastIcon0->setTag(QString::fromLatin1(kSh4IconTags[0]));
    FastIcon0->move(30, 4 * std::max(1, forms::Screen::twipsPerPixelY()));
    kbfshowButton(*FastIcon0);
    dm7ctrl = add<forms::Label>(QStringLiteral("dm7ctrl"));
    dm7ctrl->setTag(QStringLiteral("FB <C MOREESC><K KEY_ESCAPE>"));
    dm7ctrl->setVisible(false);
    fr7setupForm(*this, kMoreFrmNumber);
    // The timer is not added above, so it can be looked up only after fr7setupForm has run.
    Timer1 = get<forms::Timer>(QStringLiteral("Timer1"));
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        // Works through g_panel, so the panel must be loaded after moreFrm has stored it, not from
        // inside the constructor.
        sh4PanelIcons();
        kb7formLoad(*this);
        setCaption(QString::fromLatin1(kShellDescription));
    };
    onResize = [this] { layoutPanel(); };
    // A key on the panel goes to the panel's own handling, then to the bar's.
    auto keyDown = onKeyDown;
    // Both handlers get the same references: a key the panel sets to 0 reaches the bar as 0.
    onKeyDown = [keyDown](int& keyCode, int& shift) {
        if (keyDown) keyDown(keyCode, shift);
        if (quickFrmExists()) fr7keyDown(quickFrm(), keyCode, shift);
    };
    auto keyUp = onKeyUp;
    onKeyUp = [keyUp](int& keyCode, int& shift) {
        if (keyUp) keyUp(keyCode, shift);
        if (quickFrmExists()) fr7keyUp(quickFrm(), keyCode, shift);
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

void MoreFrm::layoutPanel()
{
    // In this window state the inner size is of no use, so the panels keep their places.
    if (windowState() == 1) return;
    const int x = std::max(1, forms::Screen::twipsPerPixelX()), y = std::max(1, forms::Screen::twipsPerPixelY());
    Panel[0]->move(0, 0, scaleWidth(), scaleHeight());
    // The inner panel leaves 4 pixels on each side. At 15 twips per pixel a width of 600 gives 600
    // - 120 = 480; a tiny window gives 0, not a negative size.
    Panel[1]->move(4 * x, 4 * y, std::max(0, scaleWidth() - 8 * x), std::max(0, scaleHeight() - 8 * y));
}

MoreFrm& moreFrm()
{
    if (!g_panel) g_panel = new MoreFrm();
    return *g_panel;
}

bool moreFrmExists() { return !g_panel.isNull(); }

void moreUnload()
{
    sh4.iconPanelOpen = false;
    if (!g_panel) return;
    MoreFrm* panel = g_panel;
    // Cleared before unload, so code run by the unloading already finds no panel. The object
    // itself goes with deleteLater, which lets one of its own handlers still on the stack finish.
    g_panel = nullptr;
    panel->unload();
    panel->deleteLater();
}

void sh4PanelIcons()
{
    if (!g_panel) return;
    fi7reset(FI7_DOWN);
    // The icons are built only when a handler of event 1012 answers other than 0.
    if (raiseEvent(1012, EVSRC_GENERAL, 0) != 0) fi7build(*g_panel);
}
