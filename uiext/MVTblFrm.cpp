/*
 * Builds the main table window, lays it out on each resize, and holds the program-level helpers
 * for closing down, describing the window's state and finding an icon. The constructor adds the
 * controls, lets the framework attach its handlers, then wraps some of these with its own. Loading
 * restores the saved place and preferences; resizes and minimises go through arrange(), which
 * decides whether layout() runs. The skip, re-entry and shown-once flags link these steps, and
 * layout() raises the shared suppress word while it moves controls.
 */
#include "uiext/MVTblFrm.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/g4editor.h"
#include "views/g4internal.h"
#include "views/statusline.h"

#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"
#include "ui/MV_FRM.h"
#include "ui/PlugFrm.h"

#include "platform/forms/links.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <exception>
#include <functional>

using forms::Control;

// --- The window ---------------------------------------------------------------------------

namespace {

// Runs one step of the load; a failing step is skipped (a bad saved place leaves the
// window at its design place).
void quietly(const std::function<void()>& f)
{
    // Only exceptions derived from std::exception are swallowed. What the step did before failing
    // stays done, and the rest of the same step is skipped.
    try {
        f();
    } catch (const std::exception&) {
    }
}

template <class T> T* hidden(T* c)
{
    c->setVisible(false);
    return c;
}

// Whether the control at the place of the framework's re-entry word is clear.
bool reentryClear() { return evntSuppress == 0; }

} // namespace

// Order matters: a container is added before the controls that name it as parent, and the wrapping
// of handlers follows the setup calls because it captures the handlers found at that moment.
MVTblFrm::MVTblFrm() : forms::Form(QStringLiteral("MVTblFrm"))
{
    setCaption(QStringLiteral("Tabela MIRVA"));
    setBorderStyle(forms::borderStyle::Sizable);
    move(0, 0, 9600, 6000);

    Panel1 = add<forms::Panel3D>(QStringLiteral("Panel"), 1);
    Panel1->move(600, 15, 8800, 5200);
    DTable1 = add<forms::Grid>(QStringLiteral("DTable"), 1, Panel1);
    DTable1->setTag(QStringLiteral("T<H 200><G><P 1>"));
    DTable1->move(15, 15, 8500, 5170);
    BTop1 = add<forms::Image>(QStringLiteral("BTop"), 1, Panel1);
    BTop1->setTag(QStringLiteral("FB<C =TOP><H21><M 3,0><P 1>"));
    BTop1->move(8520, 15, 255, 255);
    BBottom1 = add<forms::Image>(QStringLiteral("BBottom"), 1, Panel1);
    BBottom1->setTag(QStringLiteral("FB<C =BOTTOM><H22><M 3,1><P 1>"));
    BBottom1->move(8520, 4920, 255, 255);
    auto* skip = add<forms::VScrollBar>(QStringLiteral("SSkip"), 1, Panel1);
    skip->move(8520, 255, 255, 4680);
    skip->setMin(0);
    skip->setMax(1000);
    skip->setLargeChange(10);
    skip->setTag(QStringLiteral("S"));
    SSkip1 = skip;

    IconBox = add<forms::Panel3D>(QStringLiteral("IconBox"));
    IconBox->move(0, 0, 555, 6150);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    FastIcon0->setTag(QStringLiteral("F<C=SEEK,600,0,4000><M 0,0><K KEY_F2><H 12>"));
    FastIcon0->move(15, 15, 540, 420);

    StatusLine = add<forms::Grid>(QStringLiteral("StatusLine"));
    StatusLine->setTag(QStringLiteral("<H 6>"));
    StatusLine->move(895, 5250, 8500, 240);
    StatusLine->setRows(1);
    StatusLine->setFixedRows(0);
    StatusLine->setFixedCols(0);
    StatusLine->setScrollBars(0);
    Spy = add<forms::Label>(QStringLiteral("Spy"));
    Spy->setCaption(QStringLiteral("7"));
    Spy->setFontName(QStringLiteral("MS Serif"));
    Spy->setForeColor(0xFF0000);
    Spy->setBackColor(0xC0C0C0);
    Spy->setAlignment(2);
    Spy->move(600, 5250, 280, 240);

    LibPanel0 = hidden(add<forms::Frame>(QStringLiteral("LibPanel"), 0));
    LibList0 = add<forms::Grid>(QStringLiteral("LibList"), 0, LibPanel0);
    LibList0->setTag(QStringLiteral("LL<H 5>"));

    DDEVar = hidden(add<forms::Frame>(QStringLiteral("DDEVar")));
    DDEVar->setCaption(QStringLiteral("DDE"));
    PrintLine = add<forms::Label>(QStringLiteral("PrintLine"), DDEVar);
    PrintLine->setCaption(QStringLiteral("PrintLine"));
    RelLine0 = hidden(add<forms::Label>(QStringLiteral("RelLine"), 0, DDEVar));
    RelLine0->setCaption(QStringLiteral("RELLine"));
    PrivatLine = add<forms::Label>(QStringLiteral("PrivatLine"), DDEVar);
    PrivatLine->setCaption(QStringLiteral("PrivatLine: Przyjmuje rozkazy indywidualne"));
    HotLine = hidden(add<forms::Label>(QStringLiteral("HotLine"), DDEVar));
    HotLine->setCaption(QStringLiteral("HotLine: Rozkazy dla całego środowiska"));
    actID = add<forms::Label>(QStringLiteral("actID"), DDEVar);
    actID->setCaption(QStringLiteral("actID"));
    TblHndl1 = hidden(add<forms::Label>(QStringLiteral("TblHndl"), 1, DDEVar));
    TblHndl1->setCaption(QStringLiteral("TblHndl"));
    TblHndl1->setEnabled(false);

    auto* dm7 = hidden(add<forms::Label>(QStringLiteral("dm7ctrl")));
    dm7->setCaption(QStringLiteral("dm7ctrl"));
    dm7->setTag(QStringLiteral("<H 1>"));
    dm7addMenuControls(*this);

    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    Timer1->setEnabled(false);
    Timer1->setInterval(500);
    // The Esc and Enter keys of the window stand off its visible area.
    ESCBut = add<forms::CommandButton>(QStringLiteral("ESCBut"));
    ESCBut->setCaption(QStringLiteral("ESC"));
    ESCBut->move(-2000, -2000, 600, 300);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setCaption(QStringLiteral("RETURN"));
    RetBut->move(-2000, -1500, 600, 300);
    ft7stackCtrl = hidden(add<forms::Label>(QStringLiteral("ft7stackCtrl")));
    ft7stackCtrl->setCaption(QStringLiteral("*"));
    hidden(add<forms::Image>(QStringLiteral("DelMark")));
    TUndo = hidden(add<forms::Label>(QStringLiteral("TUndo")));
    TUndo->setCaption(QStringLiteral("TUndo"));
    funSel0 = add<forms::Image>(QStringLiteral("funSel"), 0);
    funSel0->move(-2000, -1000, 15, 15);
    MouseTrap = hidden(add<forms::PictureBox>(QStringLiteral("MouseTrap")));
    Reklama = hidden(add<forms::Label>(QStringLiteral("Reklama")));

    // The window's own handlers.
    ESCBut->onClick = [this] {
        int k = 27, s = 0;
        if (onKeyDown) onKeyDown(k, s);
    };
    RetBut->onClick = [this] {
        int k = 13, s = 0;
        if (onKeyDown) onKeyDown(k, s);
    };
    onResize = [this] { arrange(); };

    // The framework takes every other event: the form's, the tagged controls', the grid's
    // companions, the fast list and the print panel.
    fr7setupForm(*this, 1);
    g4evSetupTableWindow(*this);
    fr7wireMainWindow(*this);
    // These controls are not added above but looked up by name once the setup calls have run. A
    // name that is not found leaves a null pointer, hence the tests before each use.
    TEdit1 = control(QStringLiteral("TEdit"), 1);
    if (TEdit1) TEdit1->setTag(QStringLiteral("E <P 1><H 2>"));
    TEdBack1 = control(QStringLiteral("TEdBack"), 1);
    FSTPanel = get<forms::Panel3D>(QStringLiteral("FSTPanel"));
    FastList = get<forms::ListBox>(QStringLiteral("FastList"));
    PrintPanel = get<forms::Panel3D>(QStringLiteral("PrintPanel"));
    PrintCaption = get<forms::Label>(QStringLiteral("PrintCaption"));
    PrintList = get<forms::ListBox>(QStringLiteral("PrintList"));
    PrintFileList = get<forms::ListBox>(QStringLiteral("PrintFileList"));
    PreviewCheck = get<forms::CheckBox>(QStringLiteral("PreviewCheck"));
    if (FSTPanel) FSTPanel->setTag(QStringLiteral("<H 12>"));
    if (PrintPanel) PrintPanel->setTag(QStringLiteral("<H 13>"));
    if (PrintCaption) PrintCaption->setCaption(QStringLiteral("Print report"));
    if (PreviewCheck) PreviewCheck->setCaption(QStringLiteral("Preview"));
    if (PrintList) {
        PrintList->setTag(QStringLiteral("PL<H 8><R 13>"));
        // The earlier handler is copied before being replaced and runs first; assigning without
        // the copy would lose it.
        auto lost = PrintList->onLostFocus;
        PrintList->onLostFocus = [lost] {
            if (lost) lost();
            g4holdEditor();
        };
    }
    if (FastList) {
        FastList->setTag(QStringLiteral("FL<H  9><R 12>"));
        // A choice in the fast list that the framework itself causes while it works (its
        // re-entry word set) is not the user's.
        auto up = FastList->onMouseUp;
        FastList->onMouseUp = [up](int button, int shift, double x, double y) {
            if (reentryClear() && up) up(button, shift, x, y);
        };
    }
    // Enter in the lookup list stays with the list: the form's key handling does not see it.
    {
        auto down = onKeyDown;
        onKeyDown = [this, down](int& k, int& s) {
            if (k == 13 && activeControl() == LibList0) return;
            if (down) down(k, s);
        };
    }
    // A minimise does not change the window's size, so it reaches the layout here.
    stateWatch_ = new StateWatch(this);
    // The filter sits on the top-level widget because eventFilter() accepts state changes of that
    // object only.
    window()->installEventFilter(stateWatch_);
    std::function<void()> loaded = onLoad;
    onLoad = [this, loaded] {
        // The earlier load handler runs first, so the saved place and the preferences applied by
        // loadSteps() have the last word.
        if (loaded) loaded();
        loadSteps();
    };
}

void MVTblFrm::loadSteps()
{
    // 1. The grid map and the skip of the first resize.
    g4setTblOfGrid(0, 0);
    g4setTblOfGrid(1, 0);
    // Set before the move below, so that the resize it causes is swallowed by arrange(). If no
    // move happens, the flag stays up and the next resize is the one skipped.
    skipResize_ = true;
    // 2. The saved place and style.
    quietly([this] {
        // A saved size counts only when both measures are positive; otherwise the position is
        // ignored too.
        if (fl4.winWidth > 0 && fl4.winHeight > 0) move(fl4.winX, fl4.winY, fl4.winWidth, fl4.winHeight);
        // A saved style of 1 (minimised) is not restored, so the window opens in a visible state.
        // Style 2 gives a maximised window and other values a normal one.
        if (fl4.winStyle != 1) setWindowState(fl4.winStyle == 2 ? 2 : 0);
    });
    // 3. - 6.
    if (Control* dm7 = control(QStringLiteral("dm7ctrl"))) dm7->move(0, 0);
    const ini7Prefs& p = ini7prefs();
    IconBox->setVisible(p.iconsShown != 0);
    StatusLine->setVisible(p.statusShown != 0);
    Spy->setVisible(p.statusShown != 0);
    DTable1->setFontBold(p.gridBold != 0);
    if (!fl4.ownSection.isEmpty()) setCaption(fl4.ownSection);
    // Column 0 shrinks to a width of 1, practically out of sight. The test is needed because a
    // grid without columns has no column 0.
    if (LibList0->cols() > 0) LibList0->setColWidth(0, 1);
}

bool MVTblFrm::StateWatch::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange && watched == owner_->window() && owner_->windowState() == 1)
        owner_->stateChanged();
    // False lets the window handle the event as usual; this filter only observes.
    return false;
}

void MVTblFrm::stateChanged() { arrange(); }

void MVTblFrm::arrange()
{
    // 1. - 2.
    if (skipResize_) {
        skipResize_ = false;
        return;
    }
    // An installed hook replaces the whole layout, including the handling of a minimise. It is
    // asked before the re-entry flag, so that flag does not protect it from nested resizes.
    if (layoutHook_) {
        layoutHook_();
        return;
    }
    // layout() may enlarge the window itself, and the resize this causes ends here instead of
    // starting a second layout inside the first.
    if (resizing_) return;
    // 3. A minimise first finishes the row being edited; one that cannot be written keeps
    // the window in the normal state.
    if (windowState() == 1) {
        const g4tHandle t = g4tblOfGridAt(1);
        if (t > 0 && g4tableDb(t) != 0 && g4::rowStaysPending(t)) setWindowState(0);
        return;
    }
    // 4. - 13.
    int minWidth = 3000;
    if (auto* item = control(QStringLiteral("mT0Item"), 3); item && item->visible()) minWidth = 4300;
    layout(minWidth);
}

// Places the controls from the outside in: window, icon box, panel, status line, then the grid and
// its skip bar within the panel. Later steps read sizes set by earlier ones, so the order must
// stay. There must be no early return, since the end restores the suppress word and shows the
// controls hidden at the start.
void MVTblFrm::layout(int minWidth)
{
    const int px = forms::Screen::twipsPerPixelX();
    const int py = forms::Screen::twipsPerPixelY();
    // The former value is put back at the end instead of 0, so a layout run inside an outer
    // suppressed section does not lift that suppression.
    const int16 saved = evntSuppress;
    evntSuppress = 1;
    // Read before the controls are hidden below; afterwards the panel's earlier state could not be
    // recovered.
    const bool panelShown = Panel1->visible();
    const bool windowShown = visible();
    if (windowShown) shownOnce_ = true;
    bool icons = IconBox->visible();
    bool status = StatusLine->visible();
    // Until the window has been shown once, the preferences decide about icons and status line,
    // not the controls' own visibility.
    if (!shownOnce_) {
        icons = ini7prefs().iconsShown != 0;
        status = ini7prefs().statusShown != 0;
    }
    IconBox->setVisible(icons);
    Spy->setVisible(status);
    Spy->setCaption(QStringLiteral("<"));
    for (Control* c : {static_cast<Control*>(RetBut), static_cast<Control*>(ESCBut), static_cast<Control*>(DTable1),
                       static_cast<Control*>(Panel1), static_cast<Control*>(StatusLine)})
        c->setVisible(false);

    // 5. The smallest inner size; a smaller window grows back to it.
    int innerW = scaleWidth(), innerH = scaleHeight();
    if (innerW < minWidth || innerH < 2000) {
        resizing_ = true;
        const int frameW = width() - innerW, frameH = height() - innerH;
        // Whole pixels, so that the inner size reaches the minimum.
        innerW = std::max(innerW, (minWidth + px - 1) / px * px);
        // With 15 twips to a pixel, 2000 becomes 2014 / 15 * 15 = 2010, and a minimum width of
        // 4300 becomes 4305. Rounding down would leave the window too small and repeat the growth
        // on the next resize.
        innerH = std::max(innerH, (2000 + py - 1) / py * py);
        move(left(), top(), innerW + frameW, innerH + frameH);
        resizing_ = false;
        // Read again because the window may not have taken the requested size. The minimum is then
        // used anyway, and the layout reaches past the window's edge instead of producing negative
        // sizes.
        innerW = std::max(scaleWidth(), minWidth);
        innerH = std::max(scaleHeight(), 2000);
    }
    // 6. - 7.
    IconBox->move(0, 0, FastIcon0->width() + px, innerH + 150);
    const int L = icons ? IconBox->width() + px : px;
    const int B = status ? 240 : py;
    // For example, with one pixel = 15, an inner size of 9480 by 5600, icons 555 wide and the
    // status line on: L is 570, the panel is 8880 wide and 5330 high, and its lower edge is at
    // 5345. Spy then stands at 5360, and its height of 240 ends exactly at 5600.
    Panel1->move(L, py, innerW - L - 2 * px, innerH - py - B - py);
    const int panelBottom = Panel1->top() + Panel1->height();
    // 8.
    Spy->move(L, panelBottom + py);
    {
        // Spy is 280 wide, so an offset of 295 leaves a gap of 15. With L = 570 and an inner width
        // of 9480 the line starts at 865 and is 8520 wide, which keeps 95 free on the right.
        int l = L + 295, t = panelBottom + py, w = innerW - 95 - (L + 295), h = -1;
        if (st7control() == StatusLine)
            st7move(l, t, w, h);
        else
            StatusLine->move(l, t, w);
    }
    // 9.
    const g4tHandle t1 = g4tblOfGridAt(1);
    const LiveTbl* live = g4tbl(t1);
    // A memory table has no skip bar or end buttons, so its grid also takes their strip. The null
    // test covers a grid with no table.
    const bool memory = live && live->db != 0 && (live->kind & G4K_MEMORY);
    const int gridW
        = memory ? Panel1->width() - DTable1->left() - 2 * px : Panel1->width() - DTable1->left() - SSkip1->width();
    DTable1->move(DTable1->left(), DTable1->top(), gridW, Panel1->height() - DTable1->top() - 2 * py);
    // 10.
    BTop1->move(DTable1->left() + DTable1->width() - px, DTable1->top());
    // The buttons and the bar overlap by one pixel so that their borders coincide. In a panel 5330
    // high the bar runs from 255 for 4805, and the lower button ends at 5300, level with the grid.
    const int skipTop = BTop1->top() + BTop1->height() - py;
    const int skipBottom = Panel1->height() - BBottom1->height() - py;
    // In a very low panel the height stops at 0. The lower button is placed from the bar's end, so
    // it still stands below the upper one.
    SSkip1->move(BTop1->left(), skipTop, SSkip1->width(), std::max(0, skipBottom - skipTop));
    BBottom1->move(BTop1->left(), SSkip1->top() + SSkip1->height() - py);
    SSkip1->setVisible(!memory);
    BTop1->setVisible(!memory);
    BBottom1->setVisible(!memory);
    // 11.
    for (int n : {0, 1}) {
        const g4tHandle t = g4tblOfGridAt(n);
        // Done after the grid has its final height, which decides how many rows fit.
        if (t > 0 && g4tableDb(t) != 0) g4fitRows(t);
    }
    // 12.
    StatusLine->setVisible(status);
    Panel1->setVisible(panelShown);
    DTable1->setVisible(true);
    // Focus is given only when both panel and window were visible before the layout, so a layout
    // during loading does not ask for it.
    if (panelShown && windowShown) {
        DTable1->setFocus();
        DTable1->refresh();
    }
    RetBut->setVisible(true);
    ESCBut->setVisible(true);
    Spy->setCaption(QStringLiteral("7"));
    evntSuppress = saved;
}

// Returns true at the first table whose row stays open, leaving the tables after it unflushed.
// Without an engine there is nothing to save and the answer is false.
bool mvtRowsStayPending()
{
    if (!dbEngine) return false;
    // At the suite's end (also a change of user and the operations on the data files) an
    // open row is offered for saving as at the program's own end: the suite manager waits
    // for the program meanwhile, so the answer is the previous user's, and a Cancel keeps
    // the program (and the suite manager is told so).
    for (g4tHandle t = 1; t <= g4maxLive; ++t) {
        if (g4tableDb(t) == 0) continue;
        try {
            // Bit 4 of the result means the row was not released. The table is looked up again
            // afterwards, because flushing can change its edit state, and a state above 0 also
            // counts as pending.
            if (g4flushRow(t) & 4) return true;
            if (const LiveTbl* l = g4tbl(t); l && l->editState > 0) return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// The tables are closed before the engine is taken down, as they depend on it. The pointer is
// cleared afterwards, so a second call skips this part and mvtRowsStayPending() answers false.
void mvtCloseProgram()
{
    try {
        ut7modalRelease();
        if (dbEngine) {
            b4_EndSet(-1);
            z4closeAll();
            cb::code4initUndo(dbEngine);
            dbEngine = nullptr;
        }
        ini7WritePrefs();
    } catch (const std::exception&) {
    }
}

// Joins the state into a string read by position: icons, status line and bold on, deleted rows
// off, then window state 0, range 0, no column set and a current record give "1101 0011". A column
// set of 0 or less is written as 1. A range or set above 9 takes two places and shifts what
// follows.
QString mvtAppState(MVTblFrm& w, dbHndl main, int columnSet, bool recordCurrent)
{
    auto ticked = [&w](const char* name) {
        // A menu item that does not exist counts as not ticked.
        const forms::Menu* m = dm7find(w, QString::fromLatin1(name));
        return m && m->checked();
    };
    auto digit = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QString r;
    r += digit(w.IconBox->visible());
    r += digit(w.StatusLine->visible());
    r += digit(ticked("SHOW_DEL"));
    r += digit(ticked("TBLBOLD"));
    r += QLatin1Char(' ');
    r += QString::number(w.windowState());
    r += QString::number(u4getCurRange(main));
    r += QString::number(columnSet > 0 ? columnSet : 1);
    r += digit(recordCurrent);
    return r;
}

// Searches the icons from 0 up and stops at the first missing number, so icons after a gap are not
// found.
void mvtShowIcon(MVTblFrm& w, std::int32_t help)
{
    for (int i = 0; i <= 16; ++i) {
        forms::Control* icon = w.control(QStringLiteral("FastIcon"), i);
        if (!icon) return;
        bool ok = false;
        // The ok flag is needed because a tag without a number converts to 0 and would otherwise
        // match a help number of 0. A tag holding "<H 12>" matches help 12.
        if (ut7tagSection(icon->tag(), QStringLiteral("H")).trimmed().toInt(&ok) == help && ok) {
            if (i <= 15) fi7scrollTo(w, i);
            return;
        }
    }
}
