#include "ui/MV_ICONS.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_FRM.h"

#include "platform/forms/forms.h"

#include <QWidget>

#include <vector>

using forms::Control;
using forms::Form;

namespace {

struct Entry {
    QString tag;
    int gap = 0;
    bool shown = true;
};

struct IconList {
    int direction = FI7_DOWN;
    std::vector<Entry> entries;
};

IconList& list()
{
    static IconList l;
    return l;
}

const QString kIcon = QStringLiteral("FastIcon");

// The icons of the form by ascending index.
std::vector<Control*> icons(const Form& form) { return form.controlArray(kIcon); }

Control* firstWith(const Form& form, const QString& text)
{
    for (Control* c : icons(form))
        if (c->tag().contains(text)) return c;
    return nullptr;
}

// The place of an icon after `last` in the bar's direction.
void placeAfter(Control& icon, const Control& last, const Control& first, int direction, int gap)
{
    switch (direction) {
        case FI7_RIGHT: icon.move(last.left() + last.width() + gap, first.top()); break;
        case FI7_UP: icon.move(first.left(), last.top() - icon.height() - gap); break;
        case FI7_LEFT: icon.move(last.left() - icon.width() - gap, first.top()); break;
        default: icon.move(first.left(), last.top() + last.height() + gap); break;
    }
}

} // namespace

void fi7reset(int direction)
{
    list().direction = direction;
    list().entries.clear();
}

void fi7addIcon(const QString& tag, int gap) { list().entries.push_back(Entry{tag, gap, true}); }
void fi7addKey(const QString& tag, int gap) { list().entries.push_back(Entry{tag, gap, false}); }
int fi7count() { return int(list().entries.size()); }

void fi7addEntries(std::initializer_list<fi7Entry> entries)
{
    for (const fi7Entry& e : entries) {
        if (!e.shown) continue;
        if (e.icon)
            fi7addIcon(QString::fromUtf8(e.tag), e.gap);
        else
            fi7addKey(QString::fromUtf8(e.tag), e.gap);
    }
}

void fi7build(Form& form)
{
    Control* first = form.control(kIcon, 0);
    if (!first) return;
    // A click on an icon acts on the control that has the focus, as the icon's key does. The pointer's
    // click gives the focus to the first control up from the icon that takes it: the box holding the
    // icons takes none, so the focus (and an open list bound to it) stays where the user left it.
    if (Control* box = first->container(); box && box->widget()) box->widget()->setFocusPolicy(Qt::NoFocus);
    const IconList& l = list();
    const Control* last = nullptr; // the last shown icon
    for (int i = 0; i < int(l.entries.size()); ++i) {
        const Entry& e = l.entries[i];
        Control* icon = i == 0 ? first : form.control(kIcon, i);
        if (!icon) icon = form.loadElement(kIcon, i);
        if (!icon) continue;
        icon->setTag(e.tag);
        kbfshowButton(*icon);
        if (i > 0) {
            // The first shown icon after a hidden icon 0 takes icon 0's place.
            if (last)
                placeAfter(*icon, *last, *first, l.direction, e.gap);
            else
                icon->move(first->left(), first->top());
        }
        icon->setVisible(e.shown);
        icon->setEnabled(true);
        fr7wireControl(*icon);
        if (e.shown) last = icon;
    }
    // Elements of a longer list built before.
    for (Control* c : icons(form))
        if (c->index() >= int(l.entries.size()) && c->index() > 0) form.unloadElement(kIcon, c->index());
    // The shortcuts of the new icons: the form's registration is read again.
    int number = 0;
    if (form.isLoaded() && fr7formNumber(form, &number) && number > 0) kb7formLoad(form);
}

void fi7press(Form& form, const QString& text)
{
    if (Control* c = firstWith(form, text)) fr7click(*c);
}

void fi7show(Form& form, const QString& text, bool visible)
{
    Control* c = firstWith(form, text);
    if (!c) return;
    c->setVisible(visible);
    c->setEnabled(visible);
}

void fi7scrollTo(Form& form, int n)
{
    Control* box = form.control(QStringLiteral("IconBox"));
    Control* target = form.control(kIcon, n);
    if (!box || !target || !box->visible()) return;
    const int h = box->height();
    auto top = [&] { return target->top(); };
    auto bottom = [&] { return target->top() + target->height(); };
    if (top() >= 0 && bottom() <= h) return;
    const int step = top() < 0 ? 90 : -90; // down when the icon is above the box
    const std::vector<Control*> all = icons(form);
    // Every step brings the icon 90 twips nearer; the bound only guards bad geometry.
    for (int guard = 0; guard < 100000; ++guard) {
        if (step > 0 && top() >= 60) break;
        if (step < 0 && (bottom() <= h - 60 || top() + step < 60)) break;
        for (Control* c : all) c->setTop(c->top() + step);
    }
}
