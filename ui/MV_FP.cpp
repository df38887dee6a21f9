/*
 * Runs a row of tabs and a row of pockets whose pictures are cells cut from bitmap strips named in
 * each control's tag. Clicks arrive through the form dispatch hooks set at install. Each choice is
 * first raised as a command event; a nonzero result refuses it, and otherwise the looks are
 * redrawn and the current tab or pocket is stored. Tabs are composed in the form's shared FSWork
 * picture box and copied out, while pockets take their cell directly. Handlers may close the form
 * or choose again, so state and control lifetimes are checked after they return.
 */
#include "ui/MV_FP.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/forms.h"

#include <QPointer>

using forms::Control;
using forms::Form;

namespace {

int16 g_tab = 1;
// 0 until a pocket is opened; drawing then treats pocket 1 as the current one.
int16 g_pocket = 0;

const QString kTabs = QStringLiteral("funSel");
const QString kPockets = QStringLiteral("FunPocket");

// Tag section "M" holds the strip number first and the pocket's row in that strip second.
int stripOf(const Control& c) { return int(ut7itemVal(ut7tagSection(c.tag(), QStringLiteral("M")), 1)); }
int rowOf(const Control& c) { return int(ut7itemVal(ut7tagSection(c.tag(), QStringLiteral("M")), 2)); }

// Gives an image control a picture; a missing picture leaves the control as it was.
void setPicture(Control& c, const QPixmap& p)
{
    if (p.isNull()) return;
    if (auto* img = dynamic_cast<forms::Image*>(&c))
        img->setPicture(p);
    else if (auto* pb = dynamic_cast<forms::PictureBox*>(&c))
        pb->setPicture(p);
}

// Shows look k of pocket n of the form (nothing for a pocket that does not exist).
void drawPocket(Form& form, int n, int k)
{
    if (n < 0) return;
    Control* p = form.control(kPockets, n);
    if (!p) return;
    // Each row of the strip holds five looks: 0 plain, 1 current, 2 the pocket just before the
    // current one, 3 highlighted, 4 highlighted just before the current one. Row 2 with look 3 is
    // cell 13.
    setPicture(*p, kbfstripCell(stripOf(*p), rowOf(*p) * 5 + k));
}

// The current pocket, a current pocket of 0 counting as 1.
int openPocket() { return g_pocket == 0 ? 1 : g_pocket; }

// Draws the tab in FSWork and copies the picture to it.
void drawTab(Control& tab, int state)
{
    Form& form = tab.parentForm();
    const int strip = stripOf(tab);
    const QString caption = ut7tagSection(tab.tag(), QStringLiteral("D"));
    // Must choose the same cell as fp7drawCaption, because its size decides how much of FSWork is
    // copied. FSWork only grows, so it may be larger than the cell.
    const int cell = caption.isEmpty() ? 7 : (state == 0 ? 6 : ((tab.index() - 1) % 6 + 6) % 6);
    const QPixmap pic = kbfstripCell(strip, cell);
    if (!fp7drawCaption(form, strip, state, caption, tab.index())) return;
    auto* work = form.get<forms::PictureBox>(QStringLiteral("FSWork"));
    setPicture(tab, QPixmap::fromImage(work->image().copy(0, 0, pic.width(), pic.height())));
}

} // namespace

Fp7Balloon& fp7balloon()
{
    static Fp7Balloon b;
    return b;
}

void fp7install()
{
    // The help-balloon client hears of the chosen tab or pocket and of the lesson step
    // unless another listener took these hooks.
    Fp7Balloon& b = fp7balloon();
    if (!b.tabChosen) b.tabChosen = [](Control& c) { ft7controlUsed(c); };
    if (!b.pocketChosen) b.pocketChosen = [](Control& c) { ft7controlUsed(c); };
    if (!b.lessonStep) b.lessonStep = [](int n, const QString& name) { ft7pocketNotify(n, name); };
    Fr7Modules& m = fr7modules();
    m.tabClick = [](Control& c) { fp7selectTab(c); };
    m.pocketOpen = [](Control& c) { fp7openPocket(c); };
    m.pocketHighlight = [](Control& c, int phase) {
        if (phase == 1)
            fp7highlight(c);
        else
            fp7unhighlight(c);
    };
}

int16 fp7current() { return g_pocket; }
int16 fp7current(int16 pocket)
{
    // Only stores the number: no event is raised and nothing is redrawn.
    g_pocket = pocket;
    return g_pocket;
}
int16 fp7currentTab() { return g_tab; }

void fp7selectTab(Control& tab)
{
    if (tab.index() <= 0) return;
    QPointer<Control> self(&tab);
    QPointer<Form> form(&tab.parentForm());
    evntS[0] = ut7tagSection(tab.tag(), QStringLiteral("C"));
    evntF[0] = form;
    const int16 before = g_tab;
    // The handler may have selected another tab itself or destroyed the control or form; in those
    // cases nothing more is drawn here.
    if (raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0) != 0 || g_tab != before || !self || !form) return;
    ut7lockUpdate(form);
    if (auto& f = fp7balloon().tabChosen) f(*self);
    if (self) {
        // The old tab is drawn first, so that clicking the current tab again still ends with the
        // selected look.
        if (Control* old = form->control(kTabs, g_tab)) drawTab(*old, 1);
        drawTab(*self, 0);
        g_tab = int16(self->index());
    }
    if (form) ut7unlockUpdate(form);
}

void fp7openPocket(Control& pocket)
{
    Fp7Balloon& b = fp7balloon();
    const int n = pocket.index();
    // Compared with the raw value: while it is 0, a click on pocket 1 still goes through the
    // event.
    if (n == g_pocket) {
        if (b.pocketChosen) b.pocketChosen(pocket);
        return;
    }
    QPointer<Control> self(&pocket);
    QPointer<Form> form(&pocket.parentForm());
    const int cur = openPocket();
    drawPocket(*form, cur, 0);
    drawPocket(*form, cur - 1, 0);
    evntS[0] = ut7tagSection(pocket.tag(), QStringLiteral("C"));
    evntF[0] = form;
    const int16 before = g_pocket;
    const int16 result = raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0);
    if (!self || !form || stripOf(*self) <= 0) return;
    // Refused: the looks cleared before the event are put back.
    if (result != 0) {
        drawPocket(*form, cur, 1);
        drawPocket(*form, cur - 1, 2);
        return;
    }
    if (g_pocket != before) return;
    if (b.pocketChosen) b.pocketChosen(*self);
    if (!self || !form) return;
    drawPocket(*form, n, 1);
    drawPocket(*form, n - 1, 2);
    const QString star = ut7tagSectionStar(self->tag(), QStringLiteral("*"));
    const int step = int(ut7itemVal(star, 1));
    if (step > 0 && b.lessonStep) b.lessonStep(step, ut7item(star, 2));
    // Stored last, so the listeners called above still read the previous pocket from fp7current.
    g_pocket = int16(n);
}

void fp7highlight(Control& pocket)
{
    const int n = pocket.index();
    // With pocket 3 current, pocket 2 gets look 4 and the others, pocket 3 included, get look 3.
    drawPocket(pocket.parentForm(), n, n == openPocket() - 1 ? 4 : 3);
}

void fp7unhighlight(Control& pocket)
{
    const int n = pocket.index();
    const int cur = openPocket();
    drawPocket(pocket.parentForm(), n, n == cur ? 1 : (n == cur - 1 ? 2 : 0));
}

bool fp7drawCaption(Form& form, int strip, int state, const QString& caption, int number)
{
    auto* work = form.get<forms::PictureBox>(QStringLiteral("FSWork"));
    if (!work) return false;
    // Six shapes repeat along the tabs: numbers 1 and 7 both give 0. The second modulo keeps the
    // result in 0 to 5 for numbers below 1.
    const int shape = ((number - 1) % 6 + 6) % 6;
    const int cell = caption.isEmpty() ? 7 : (state == 0 ? 6 : shape);
    const QPixmap pic = kbfstripCell(strip, cell);
    if (pic.isNull()) return false;
    const int tx = forms::Screen::twipsPerPixelX(), ty = forms::Screen::twipsPerPixelY();
    // FSWork must hold the whole cell.
    const int growW = pic.width() * tx - work->scaleWidth(), growH = pic.height() * ty - work->scaleHeight();
    if (growW > 0 || growH > 0)
        work->move(work->left(), work->top(), work->width() + std::max(growW, 0), work->height() + std::max(growH, 0));
    work->cls();
    work->paintPicture(pic, 0, 0);
    if (caption.isEmpty()) return true;

    // Screens with pixels wider than 14 twips take the larger faces.
    const bool coarse = tx > 14;
    forms::Font f;
    f.name = coarse ? QStringLiteral("Ms Sans Serif") : QStringLiteral("Small Fonts");
    f.size = 8;
    f.bold = true;
    work->setFont(f);
    const bool selected = state == 0;
    work->setForeColor(selected ? forms::rgb(0, 0, 128) : forms::rgb(128, 0, 0));
    // Unselected captions step up two pixels per shape, from 16 for shape 0 to 6 for shape 5; tab
    // 3 has shape 2 and starts at 12.
    const int captionY = (selected ? 5 : 16 - 2 * shape) * ty;
    work->setCurrentX((pic.width() * tx - work->textWidth(caption)) / 2 - 3 * tx);
    work->setCurrentY(captionY);
    work->print(caption, false);

    forms::Font n;
    n.name = QStringLiteral("Small Fonts");
    n.size = coarse ? 6 : 5;
    work->setFont(n);
    work->setForeColor(forms::rgb(0, 0, 0));
    work->setCurrentX((pic.width() - 12) * tx);
    work->setCurrentY(selected ? 1 * ty : captionY - 1 * ty);
    work->print(QString::number(number), false);
    return true;
}

void fp7resetForTests()
{
    g_tab = 1;
    g_pocket = 0;
    // Assigns into the same static object, so references to it stay valid. The default listeners
    // return only when fp7install runs again.
    fp7balloon() = Fp7Balloon{};
}
