/*
 * Builds the matrix window and keeps its layout. The constructor creates the controls and menus,
 * attaches their handlers, and then hands the finished form to the framework and the grid layer.
 * Loading the form applies the stored place and preferences, and from then on each resize runs the
 * layout again. Menu entries either click the matching icon, send a framework command or change
 * the window directly. Sizes are in twips, and only text measuring and the corner picture work in
 * pixels.
 */
#include "programs/Rabaty/RbTblFrm.h"

#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/AP_G4EV.h"

#include "uiext/MV_INI.h"

#include "data/BQ_FILE.h"
#include "ui/MV_FRM.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

// Hands back the pointer it was given with its own type, so a control can be created, hidden and
// stored in its member in one expression.
template <class T> T* hidden(T* c)
{
    c->setVisible(false);
    return c;
}

constexpr int kPx = 15; // twips of one pixel

// The corner picture of the matrix: a small diagonal with the two headings' meaning.
QPixmap cornerPicture()
{
    // A QPixmap needs the application object, so the window cannot be constructed before that
    // exists. The diagonal runs from the top left to the bottom right pixel; the upper right half
    // names the contractor columns, the lower left half the goods rows.
    QPixmap p(75, 25);
    p.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter g(&p);
    g.setPen(QColor(0x40, 0x40, 0x40));
    g.drawLine(0, 0, 74, 24);
    QFont f = g.font();
    f.setPixelSize(9);
    g.setFont(f);
    g.drawText(QRect(38, 0, 36, 12), Qt::AlignCenter, QStringLiteral("kontr."));
    g.drawText(QRect(0, 12, 38, 12), Qt::AlignCenter, QStringLiteral("towary"));
    return p;
}

} // namespace

// The order matters: controls and menus come first, then the handlers, then the framework wiring,
// and last the key handler that wraps what the wiring left in onKeyDown.
RbTblFrm::RbTblFrm() : forms::Form(QStringLiteral("MVTblFrm"))
{
    setCaption(QStringLiteral("Tabela MIRVA"));
    setBorderStyle(forms::borderStyle::Sizable);
    move(0, 0, 9600, 6000);

    Panel1 = add<forms::Panel3D>(QStringLiteral("Panel"), 1);
    Panel1->move(600, 15, 8800, 5200);
    DTable1 = add<forms::Grid>(QStringLiteral("DTable"), 1, Panel1);
    DTable1->setTag(QStringLiteral("T <P 1><H 3>"));
    DTable1->move(15, 15, 8700, 5170);
    TEdBack = hidden(add<forms::TextBox>(QStringLiteral("TEdBack"), -1, Panel1));
    TEdBack->setEnabled(false);
    TEdBack->setBackColor(0x800000);
    TEdit1 = hidden(add<forms::MaskEdBox>(QStringLiteral("TEdit"), 1, Panel1));
    TEdit1->setTag(QStringLiteral("E <P 1><H 2>"));

    IconBox = add<forms::Panel3D>(QStringLiteral("IconBox"));
    // The width is the icon's 540 plus one pixel of 15, which gives 555, the same sum arrange()
    // uses.
    IconBox->move(0, 0, 555, 6150);
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    FastIcon0->move(15, 15, 540, 420);

    PrintPanel = hidden(add<forms::Panel3D>(QStringLiteral("PrintPanel")));
    PrintPanel->setTag(QStringLiteral("<H 9>"));
    PrintCaption = add<forms::Label>(QStringLiteral("PrintCaption"), -1, PrintPanel);
    PrintCaption->move(75, 60, 5850, 240);
    PrintList = add<forms::ListBox>(QStringLiteral("PrintList"), -1, PrintPanel);
    PrintList->setTag(QStringLiteral("PL <H 8><R 9>"));
    PrintList->move(75, 330, 5850, 1000);
    PrintFileList = hidden(add<forms::ListBox>(QStringLiteral("PrintFileList"), -1, PrintPanel));
    PrintFileList->setSorted(true);
    PreviewCheck = hidden(add<forms::CheckBox>(QStringLiteral("PreviewCheck"), -1, PrintPanel));

    TUndo = hidden(add<forms::Label>(QStringLiteral("TUndo")));
    TW = hidden(add<forms::PictureBox>(QStringLiteral("TW")));
    TabOpis = hidden(add<forms::Image>(QStringLiteral("TabOpis")));
    TabOpis->setPicture(cornerPicture());
    StatusLine = add<forms::Grid>(QStringLiteral("StatusLine"));
    StatusLine->setTag(QStringLiteral("<H 6>"));
    StatusLine->setRows(1);
    StatusLine->setFixedRows(0);
    StatusLine->setFixedCols(0);
    StatusLine->setScrollBars(0);
    Spy = add<forms::Label>(QStringLiteral("Spy"));
    Spy->setCaption(QStringLiteral("7"));
    Spy->setAlignment(2);
    FastHelp = hidden(add<forms::Label>(QStringLiteral("FastHelp")));

    auto* dde = hidden(add<forms::Frame>(QStringLiteral("DDEVar")));
    // The labels in this frame are not hidden one by one; the hidden parent keeps them out of
    // sight.
    PrintLine = add<forms::Label>(QStringLiteral("PrintLine"), -1, dde);
    PrintLine->setCaption(QStringLiteral("PrintLine"));
    RelLine0 = add<forms::Label>(QStringLiteral("RelLine"), 0, dde);
    PrivatLine = add<forms::Label>(QStringLiteral("PrivatLine"), -1, dde);
    HotLine = add<forms::Label>(QStringLiteral("HotLine"), -1, dde);
    actID = add<forms::Label>(QStringLiteral("actID"), -1, dde);
    // No member holds this label, so it can be reached only by its name and index, as press below
    // does with the icons.
    hidden(add<forms::Label>(QStringLiteral("TblHndl"), 1, dde));
    auto* dm7 = hidden(add<forms::Label>(QStringLiteral("dm7ctrl")));
    dm7->setTag(QStringLiteral("<H 1>"));
    hidden(add<forms::Image>(QStringLiteral("DelMark")));
    auto* stack = hidden(add<forms::Label>(QStringLiteral("ft7stackCtrl")));
    stack->setCaption(QStringLiteral("*"));
    LibPanel0 = hidden(add<forms::Frame>(QStringLiteral("LibPanel"), 0));
    LibList0 = add<forms::Grid>(QStringLiteral("LibList"), 0, LibPanel0);
    LibList0->setTag(QStringLiteral("FL <H 5>"));
    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    Timer1->setEnabled(false);
    Timer1->setInterval(500);
    ESCBut = add<forms::CommandButton>(QStringLiteral("ESCBut"));
    ESCBut->setCaption(QStringLiteral("ESC"));
    // With a left of -1000 and a width of 600 the button ends at -400, outside the window, without
    // being hidden.
    ESCBut->move(-1000, 0, 600, 300);
    RetBut = add<forms::CommandButton>(QStringLiteral("RetBut"));
    RetBut->setCaption(QStringLiteral("RETURN"));
    RetBut->move(-1000, 400, 600, 300);

    // Menus.
    auto menu = [this](const QString& name, const QString& caption, forms::Menu* parent) {
        // A null parent makes a top-level menu; index -1 stands for a control outside an indexed
        // group.
        auto* m = add<forms::Menu>(name, -1, parent);
        m->setCaption(caption);
        return m;
    };
    mAplikacja = menu(QStringLiteral("mAplikacja"), QStringLiteral("&Aplikacja"), nullptr);
    hidden(menu(QStringLiteral("mO"), QStringLiteral("O..."), mAplikacja));
    mWczytaj = menu(QStringLiteral("mWczytaj"), QStringLiteral("&Wczytaj rabaty   F7"), mAplikacja);
    mZapisz = menu(QStringLiteral("mZapisz"), QStringLiteral("Z&apisz rabaty     F6"), mAplikacja);
    mPokaz = hidden(menu(QStringLiteral("mPokaz"), QStringLiteral("&Pokaż raport   F8"), mAplikacja));
    mDrukuj = hidden(menu(QStringLiteral("mDrukuj"), QStringLiteral("&Drukuj raport   F9"), mAplikacja));
    mSep = hidden(menu(QStringLiteral("mSep"), QStringLiteral("-"), mAplikacja));
    mZamknij = menu(QStringLiteral("mZamknij"), QStringLiteral("&Zamknij          F12"), mAplikacja);
    mEdycja = menu(QStringLiteral("mEdycja"), QStringLiteral("&Edycja"), nullptr);
    mCofnij = hidden(menu(QStringLiteral("mCofnij"), QStringLiteral("&Cofnij"), mEdycja));
    mWstaw = menu(QStringLiteral("mWstaw"), QStringLiteral("&Wstaw rabat"), mEdycja);
    mNowaTow = menu(QStringLiteral("mNowaTow"), QStringLiteral("Nowa grupa &towarów"), mEdycja);
    mNowaOs = menu(QStringLiteral("mNowaOs"), QStringLiteral("Nowa grupa &kontrahentów"), mEdycja);
    mPref = menu(QStringLiteral("mPref"), QStringLiteral("&Preferencje"), nullptr);
    mIkony = menu(QStringLiteral("mIkony"), QStringLiteral("Pokazuj podręczne &ikony"), mPref);
    mIkony->setChecked(true);
    mPomoc = hidden(menu(QStringLiteral("mPomoc"), QStringLiteral("Pokazuj podręczną &pomoc"), mPref));
    mDrobna = menu(QStringLiteral("mDrobna"), QStringLiteral("&Drobna czcionka w tabeli"), mPref);
    mNaWierzchu = hidden(menu(QStringLiteral("mNaWierzchu"), QStringLiteral("&Zawsze na wierzchu"), mPref));

    // Menu entries: the icons they press, the commands they send.
    auto press = [this](const char* mark) {
        // The icons are looked up at the click, since the constructor itself creates just FastIcon
        // 0. The first icon whose tag contains the mark is clicked and the search ends; when none
        // matches, the menu entry does nothing.
        for (int i = 0; i <= 16; ++i)
            if (forms::Control* c = control(QStringLiteral("FastIcon"), i);
                c && c->tag().contains(QLatin1String(mark))) {
                fr7click(*c);
                return;
            }
    };
    // Each handler keeps its own copy of press, because the local variable is gone once the
    // constructor returns.
    mWczytaj->onClick = [press] { press("<2>"); };
    mZapisz->onClick = [press] { press("<1>"); };
    mPokaz->onClick = [press] { press("<4>"); };
    mDrukuj->onClick = [press] { press("<3>"); };
    mZamknij->onClick = [press] { press("<0>"); };
    mWstaw->onClick = [this] { fr7menuCommand(*this, 37, QStringLiteral("M<C COPYRABAT>")); };
    mNowaTow->onClick = [this] { fr7menuCommand(*this, 39, QStringLiteral("M<C NEWGRTOW>")); };
    mNowaOs->onClick = [this] { fr7menuCommand(*this, 38, QStringLiteral("M<C NEWGROS>")); };
    mIkony->onClick = [this] { fr7menuCommand(*this, 36, QStringLiteral("M<C FION><% LAYOUT>")); };
    mPomoc->onClick = [this] {
        mPomoc->setChecked(!mPomoc->checked());
        FastHelp->setVisible(mPomoc->checked());
        StatusLine->setVisible(mPomoc->checked());
        // The status line takes 240 twips from the panel's height, so the layout must run after
        // its visibility has changed.
        arrange();
    };
    // The check mark is not toggled here because setSmallFont sets it together with the fonts.
    mDrobna->onClick = [this] { setSmallFont(!mDrobna->checked()); };
    mNaWierzchu->onClick = [this] {
        mNaWierzchu->setChecked(!mNaWierzchu->checked());
        setTopmost(mNaWierzchu->checked());
    };

    ESCBut->onClick = [this] {
        // The key handler takes both values by reference and may change them, hence the local
        // variables. It is looked up at the click, so the button takes the same path as the real
        // key.
        int k = 27, s = 0;
        if (onKeyDown) onKeyDown(k, s);
    };
    RetBut->onClick = [this] {
        int k = 13, s = 0;
        if (onKeyDown) onKeyDown(k, s);
    };
    onResize = [this] { arrange(); };
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        // The handler set earlier runs first, so loadSteps works after it and its settings
        // prevail.
        if (loaded) loaded();
        loadSteps();
    };

    fr7setupForm(*this, 1);
    fr7wireMainWindow(*this);
    rabaty::g4evWireWindow(*this);
    // F11 is the key of "&Wstaw rabat", whichever control has the focus.
    auto keyed = onKeyDown;
    // This must stay after the wiring calls, or a handler they install could replace it. Key 122
    // counts only without modifiers; zeroing k tells the caller the key is used up, and the
    // earlier handler does not see it.
    onKeyDown = [this, keyed](int& k, int& s) {
        if (k == 122 && s == 0) {
            k = 0;
            if (mWstaw->onClick) mWstaw->onClick();
            return;
        }
        if (keyed) keyed(k, s);
    };
}

// Runs on load and relies on fl4 and the preferences being filled in beforehand.
void RbTblFrm::loadSteps()
{
    move(fl4.winX, fl4.winY, fl4.winWidth, fl4.winHeight);
    const ini7Prefs& p = ini7prefs();
    IconBox->setVisible(p.iconsShown != 0);
    mIkony->setChecked(p.iconsShown != 0);
    // The preference stores boldness and the menu entry stands for its opposite: gridBold 0 checks
    // the small font and turns bold off.
    setSmallFont(p.gridBold == 0);
    StatusLine->setVisible(false);
    Spy->setVisible(false);
    mPomoc->setChecked(false);
    setCaption(fl4.ownSection);
    RetBut->move(-1000, RetBut->top());
    ESCBut->move(-1000, ESCBut->top());
}

// Takes the font from the grid but its boldness from TW, so TW must be up to date before
// measuring. The width in pixels is multiplied by 15: a text of 40 pixels gives 600.
int RbTblFrm::textWidth(const QString& text) const
{
    forms::Font f = DTable1->font();
    f.bold = TW->font().bold;
    return QFontMetrics(forms::toQFont(f)).horizontalAdvance(text) * kPx;
}

// All three fonts change before the columns are measured, because textWidth reads them. Column
// widths set earlier are overwritten.
void RbTblFrm::setSmallFont(bool on)
{
    mDrobna->setChecked(on);
    forms::Font f = DTable1->font();
    f.bold = !on;
    DTable1->setFont(f);
    forms::Font e = TEdit1->font();
    e.bold = !on;
    TEdit1->setFont(e);
    forms::Font t = TW->font();
    t.bold = !on;
    TW->setFont(t);
    rabaty::BusyScope busy(35);
    // Column 0 and the empty last column keep their widths: with three contractor groups there are
    // 5 columns and the loop covers 1 to 3. A heading of 40 pixels gets 600 + 60 = 660 twips.
    for (int c = 1; c < DTable1->cols() - 1; ++c) {
        const QString head = rabaty::cellText(*DTable1, 0, c);
        DTable1->setColWidth(c, textWidth(head) + 60);
    }
}

// Places everything from the current inner size. Moving the form in here can raise another resize,
// so arranging_ turns nested calls away; it must be cleared on every path out once it is set.
void RbTblFrm::arrange()
{
    if (arranging_ || windowState() == 1) return;
    rabaty::BusyScope busy(66);
    arranging_ = true;
    // Read before the grid is hidden below, since it decides about the focus at the end.
    const bool gridVisible = DTable1->visible();
    int w = scaleWidth(), h = scaleHeight();
    if (w < 3600 || h < 1500) {
        // The outer size grows by what the inner size lacks: an inner width of 3000 adds 600. The
        // sizes are then raised by hand to the same minimum, so the rest of the layout does not
        // depend on reading them again.
        move(left(), top(), width() + std::max(0, 3600 - w), height() + std::max(0, 1500 - h));
        w = std::max(w, 3600);
        h = std::max(h, 1500);
    }
    for (forms::Control* c : {static_cast<forms::Control*>(DTable1), static_cast<forms::Control*>(Panel1)})
        c->setVisible(false);
    // Hidden icons take no width, and the panel then starts one pixel from the left edge.
    const int iconW = IconBox->visible() ? FastIcon0->width() + kPx : 0;
    IconBox->move(0, 0, iconW, h + 60);
    const int panelLeft = IconBox->visible() ? iconW : kPx;
    const bool status = StatusLine->visible();
    // Also the top of the status line. For an inner height of 3000 it is 2745 with the status line
    // and 2970 without it.
    const int panelH = h - kPx - (status ? 240 : kPx);
    Panel1->move(panelLeft, 0, std::max(300, w - panelLeft - 2 * kPx), std::max(300, panelH));
    // The status line starts 300 to the right of the panel's edge, leaving room for Spy, which is
    // 280 wide. Both are placed even while hidden, and the minimum of 300 keeps the width
    // positive.
    StatusLine->move(panelLeft + 300, panelH, std::max(300, w - panelLeft - 300 - 2 * kPx), 240);
    Spy->move(panelLeft, panelH, 280, 240);
    DTable1->move(0, 0, Panel1->width(), Panel1->height());
    Panel1->setVisible(true);
    // The grid is shown whatever its state was before; the remembered state decides only whether
    // it gets the focus, and that only in a visible window.
    DTable1->setVisible(true);
    if (gridVisible && visible()) DTable1->setFocus();
    arranging_ = false;
}
