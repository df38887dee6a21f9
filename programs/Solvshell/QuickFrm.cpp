/*
 * Builds the launcher bar, lays it out and carries out its commands. The constructor adds the
 * controls with their Tags, lets fr7setupForm set up the form and then wraps the handlers it
 * finds, so that the earlier ones still run. The shared state lives in sh4: the commands change
 * its flags and then call layoutBar, which derives sizes and positions from them. sh4FillIcons
 * adds the application icons that fit and leaves in sh4.firstIcon the index where the icon panel
 * goes on, so the bar has to be laid out before its icons are counted.
 */
#include "programs/Solvshell/QuickFrm.h"

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/MoreFrm.h"
#include "programs/Solvshell/ShellPics.h"
#include "uiext/MV_MENU.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"

#include <QPointer>
#include <algorithm>

// In a section "M a,b" the numbers are the picture strip and its row as sh4drawBarPictures sets
// them: RABATY has M 3,2, the third row of strip 3. The position in this table counts too:
// sh4FillIcons skips index 7 when taxbook.exe is missing, so TAXBOOK must stay there.
const char* const kSh4IconTags[10] = {
    "FB<C RUN,DOKUMENT><K 1><M 3,0><H 10><P 1,0>", "FB<C RUN,TOWARY><K 2><M 3,1><H 11><P 1,0>",
    "FB<C RUN,DUESBOOK><K 3><M 3,8><H 12><P 1,0>", "FB<C RUN,KASA><K 4><M 3,4><H 13><P 1,0>",
    "FB<C RUN,ROZLICZ><K 5><M 3,3><H 17><P 1,0>",  "FB<C RUN,OSOBY><K 6><M 3,5><H 15><P 1,0>",
    "FB<C RUN,MAGAZYNY><K 7><M 3,6><H 16><P 1,0>", "FB<C RUN,TAXBOOK><K 8><M 3,9><H 19><P 1,0>",
    "FB<C RUN,SLOWNIK><M 3,7><H 18><P 1,0>",       "FB<C RUN,RABATY><M 3,2><H 14><P 1,0>",
};

namespace {

// A QPointer turns null when the form is deleted, so quickFrm() then makes a new bar instead of
// returning a dangling reference.
QPointer<QuickFrm> g_bar;

// layoutBar places the buttons by these indices: 0 to 3 form the block of four, 4 and 5 stand to
// the right of it.
const char* const kToolTags[6] = {
    "FB<C CHECKUP><K KEY_MULTIPLY,0,0><M 0,0><H 29>", "FB<C BACKUP><K KEY_SUBTRACT,0,0><M 0,1><H 7>",
    "FB<C MORE><K KEY_ADD,0,0><M 0,2><H 8>",          "FB<C OPTIONS><K KEY_DIVIDE,0,0><M 0,3><H 9>",
    "FB<C HELP_SPIS><M 5,0><H 4><K KEY_F1>",          "FB<C ICONS><M 6,1><H 28>",
};

int px() { return std::max(1, forms::Screen::twipsPerPixelY()); }

} // namespace

QuickFrm::QuickFrm() : Form(QStringLiteral("QuickFrm"))
{
    setCaption(QString::fromLatin1(kShellDescription));
    setBorderStyle(forms::borderStyle::FixedToolWindow);
    setShowInTaskbar(true);
    const int p = px();
    move(0, 0, 12000, 2280);
    Panel[0] = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel[0]->setCaption(QString());
    Panel[0]->move(0, 0, 12000, 59 * p);
    Panel[1] = add<forms::Panel3D>(QStringLiteral("Panel"), 1, Panel[0]);
    Panel[1]->setCaption(QString());
    Panel[1]->setBevelOuter(2);
    Panel[1]->move(48 * p, 4 * p, 8000, 51 * p);
    // This image is the measure of the icon row: layoutBar, sh4FillIcons and sh4More take the icon
    // size from it.
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, Panel[1]);
    FastIcon0->setTag(QString::fromLatin1(kSh4IconTags[0]));
    FastIcon0->move(30, p);
    ExitB = add<forms::Image>(QStringLiteral("ExitB"), Panel[0]);
    ExitB->setTag(QStringLiteral("FB<C KONIEC><K X,2,0><M 2,0><H 3>"));
    ExitB->move(2 * p, 5 * p);
    for (int i = 0; i < 6; ++i) {
        ToolB[i] = add<forms::Image>(QStringLiteral("ToolB"), i, Panel[0]);
        ToolB[i]->setTag(QString::fromLatin1(kToolTags[i]));
        ToolB[i]->move(9000, 5 * p);
    }
    dm7ctrl = add<forms::Label>(QStringLiteral("dm7ctrl"));
    dm7ctrl->setTag(QStringLiteral("<H 1>"));
    dm7ctrl->setVisible(false);
    // The icons and buttons take their pictures' sizes.
    kbfshowButton(*FastIcon0);
    kbfshowButton(*ExitB);
    for (forms::Image* b : ToolB) kbfshowButton(*b);

    fr7setupForm(*this, kQuickFrmNumber);
    // The constructor adds no timer itself, so Timer1 can be looked up only after fr7setupForm.
    Timer1 = get<forms::Timer>(QStringLiteral("Timer1"));
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        kbfshowButton(*ExitB);
        for (forms::Image* b : ToolB) kbfshowButton(*b);
        setCaption(QString::fromLatin1(kShellDescription));
    };
    onResize = [this] { layoutBar(); };
    // While the icon panel is open, a key on the bar goes to the panel first.
    auto keyDown = onKeyDown;
    // Both arguments are references, so the bar's own handler sees them as the panel's call left
    // them.
    onKeyDown = [keyDown](int& keyCode, int& shift) {
        if (sh4.iconPanelOpen && moreFrmExists()) fr7keyDown(moreFrm(), keyCode, shift);
        if (keyDown) keyDown(keyCode, shift);
    };
    auto keyUp = onKeyUp;
    onKeyUp = [keyUp](int& keyCode, int& shift) {
        if (sh4.iconPanelOpen && moreFrmExists()) fr7keyUp(moreFrm(), keyCode, shift);
        if (keyUp) keyUp(keyCode, shift);
    };
    // Closing the bar by the user ends the whole suite.
    auto framework = onQueryUnload;
    // A close from code or one already cancelled passes unchanged. Otherwise the window's own
    // close is cancelled and the ending is left to appEnd().
    onQueryUnload = [this, framework](int& cancel, int mode) {
        if (framework) framework(cancel, mode);
        if (cancel || mode == forms::unloadMode::Code) return;
        cancel = 1;
        appEnd();
    };
}

void QuickFrm::layoutBar()
{
    // The size changes below raise onResize, which calls this method again; the flag stops that
    // recursion. Done clears it on each way out, the early return included.
    if (inLayout_) return;
    inLayout_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inLayout_};
    const int p = px();
    dm7ctrl->setLeft(0);
    if (windowState() == 1) {
        moreUnload();
        ib7close();
        return;
    }
    if (width() < 3300) setWidth(3300);
    Panel[1]->setHeight(FastIcon0->height() + 3 * p);
    const int tool = ToolB[0]->width();
    if (sh4.fullWidth) {
        if (sh4.iconsShown) setWidth(forms::Screen::width());
        Panel[0]->move(0, 0, scaleWidth(), Panel[1]->height() + 8 * p);
        Panel[1]->setLeft(ExitB->left() + ExitB->width() + 2 * p);
        // With a bar of 15000, an exit button of 900, tools of 400 and side buttons of 450 each,
        // the icon row gets 15000 - 900 - 800 - 450 - 450 - 180 = 12220.
        Panel[1]->setWidth(
            std::max(0, Panel[0]->width() - ExitB->width() - 2 * tool - ToolB[4]->width() - ToolB[5]->width() - 180));
        Panel[1]->setVisible(true);
    } else {
        Panel[1]->setVisible(false);
        // setWidth takes the outer width, so the frame, width() - scaleWidth(), is added to what
        // the buttons need.
        setWidth(width() - scaleWidth() + ExitB->width() + ToolB[4]->width() + ToolB[5]->width() + 2 * tool + 12 * p);
        Panel[0]->move(0, 0, scaleWidth(), Panel[1]->height() + 8 * p);
    }
    // Left edge of the block of four, counted from the right. With the numbers above and p = 15 it
    // is 13255; the block ends at 14055 and the help button starts at 14070, one pixel further.
    const int g = Panel[0]->width() - ToolB[4]->width() - 2 * tool - ToolB[5]->width() - 3 * p;
    ToolB[0]->setLeft(g);
    ToolB[1]->setLeft(g + tool);
    // Button 3 stands under 0 and button 2 under 1, so the indices run clockwise.
    ToolB[3]->setLeft(g);
    ToolB[2]->setLeft(g + ToolB[3]->width());
    ToolB[1]->setTop(ToolB[0]->top());
    ToolB[3]->setTop(ToolB[0]->top() + ToolB[0]->height());
    ToolB[2]->setTop(ToolB[0]->top() + ToolB[0]->height());
    ToolB[4]->setLeft(Panel[0]->width() - ToolB[4]->width() - ToolB[5]->width() - 2 * p);
    ToolB[5]->setLeft(Panel[0]->width() - ToolB[5]->width() - 2 * p);
    const int frame = height() - scaleHeight();
    if (sh4.iconsShown) {
        Panel[0]->setVisible(true);
        setHeight(frame + Panel[0]->height());
    } else {
        // Without the icon row only the frame height remains, so the client area is empty.
        Panel[0]->setVisible(false);
        setWidth(5200);
        setHeight(frame);
    }
}

QuickFrm& quickFrm()
{
    if (!g_bar) g_bar = new QuickFrm();
    return *g_bar;
}

bool quickFrmExists() { return !g_bar.isNull(); }

int sh4FillIcons()
{
    QuickFrm& bar = quickFrm();
    // A start above 0 is put back at the end, so filling the icon panel again begins with the same
    // icon. From 0 the advanced index stays and marks where the panel goes on.
    const int saved = std::max(0, sh4.firstIcon);
    if (!sh4.fullWidth) sh4.firstIcon = 0;
    sh4.iconCount = 10;
    const int step = bar.FastIcon0->width() + 30;
    int x = 30;
    const bool taxbook = sysproc::programExists(ini4programFolder(), QStringLiteral("taxbook.exe"));
    for (;;) {
        // Stops when the next icon would pass the right edge. With a row of 6000 and icons of 900
        // the step is 930 and the limit 5100: icons start at 30, 960 and so on to 4680, six in
        // all, and firstIcon ends at 6.
        if (sh4.fullWidth && x >= bar.Panel[1]->width() - step + 30) break;
        const int i = sh4.firstIcon++;
        if (i == 7 && !taxbook) {
            // x stays as it is, so the next icon closes the gap.
            --sh4.iconCount;
            continue;
        }
        if (i > 9) break;
        fi7addIcon(QString::fromLatin1(kSh4IconTags[i]), 0);
        x += step;
    }
    if (saved > 0) sh4.firstIcon = saved;
    return x > 30 ? -1 : 0;
}

void sh4BarIcons()
{
    QuickFrm& bar = quickFrm();
    bar.layoutBar(); // the width of the icon row is known before the icons are counted
    fi7reset(FI7_RIGHT);
    if (raiseEvent(1011, EVSRC_GENERAL, 0) != 0) fi7build(bar);
}

void sh4More(forms::Control& issuer)
{
    if (sh4.fullWidth && sh4.firstIcon >= sh4.iconCount) {
        // The panel would show the programs that do not fit on the bar: there are none.
        ib7msg(QStringLiteral("Ikony wszystkich programów mieszczą się na pasku: panel ikon nie ma nic do pokazania."),
               64);
        return;
    }
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    if (sh4.iconPanelOpen) {
        moreUnload();
    } else {
        QuickFrm& bar = quickFrm();
        MoreFrm& panel = moreFrm();
        panel.load();
        const int p = px();
        const int iconH = bar.FastIcon0->height() + 30;
        const int w = bar.FastIcon0->width() + 10 * std::max(1, forms::Screen::twipsPerPixelX());
        const int top = bar.top() + bar.height() - 120;
        if (sh4.fullWidth) {
            panel.move(issuer.left() + bar.left() - 300, top, w, 12 * p + (sh4.iconCount - sh4.firstIcon) * iconH);
        } else {
            const int h = 12 * p + sh4.iconCount * iconH;
            // A panel that would pass the bottom of the screen moves up: with a screen of 11520,
            // top 6000 and h 7180 it starts at 4340.
            int t = top;
            if (t + h > forms::Screen::height()) t = forms::Screen::height() - h;
            panel.move(std::max(0, issuer.left() + bar.left() - 1100), t, w, h);
        }
        panel.show();
        panel.layoutPanel();
        sh4.iconPanelOpen = true;
    }
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}

void sh4Panel()
{
    QuickFrm& bar = quickFrm();
    sh4.iconsShown = !sh4.iconsShown;
    dm7SetItem(bar, QStringLiteral("<C PANEL>"), 3, sh4.iconsShown ? -1 : 0, QString());
    const int frame = bar.height() - bar.scaleHeight();
    bar.setHeight(sh4.iconsShown ? bar.Panel[0]->height() + frame : frame);
    bar.layoutBar();
}

void sh4Icons()
{
    QuickFrm& bar = quickFrm();
    // An open panel was placed and filled for the old layout, so it goes first.
    moreUnload();
    forms::Image* button = bar.ToolB[5];
    button->setVisible(false);
    if (!sh4.fullWidth) {
        // The flag changes before the width, because the resize already lays the bar out by it.
        sh4.fullWidth = true;
        bar.setLeft(0);
        bar.setWidth(forms::Screen::width());
        ut7tagSetSection(*button, QStringLiteral("M 6,1"));
    } else {
        sh4.fullWidth = false;
        // A passing value: layoutBar sets the final compact width.
        bar.setWidth(forms::Screen::width() - 20);
        ut7tagSetSection(*button, QStringLiteral("M 6,0"));
    }
    kbfshowButton(*button);
    button->setVisible(true);
    bar.layoutBar();
}

void sh4Menu()
{
    QuickFrm& bar = quickFrm();
    if (sh4.menuShown) {
        dm7Clear(bar);
        // Without the menu the icon row must show, or the bar would have neither.
        sh4.iconsShown = true;
        sh4.menuShown = false;
    } else {
        sh4ShowMenus(true);
        sh4.menuShown = true;
    }
    bar.setWidth(bar.width() - 15);
    bar.layoutBar();
}
