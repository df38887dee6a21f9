/*
 * Records menu titles and items as numbered entries, then puts them on a form's menu controls and
 * runs their commands on a click. The state is one function-local static Menus record shared by
 * all forms: a flat map leads from form, title and position to an entry number, and a cursor says
 * which cell the next definition fills. dm7Init sizes the map, so it comes first; dm7BeginForm,
 * dm7AddTitle and dm7AddItem then move the cursor in that order, and dm7Build turns the result
 * into controls whose clicks go to dm7Click.
 */
#include "uiext/MV_MENU.h"

#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

constexpr int kTitleSlots = 8;

struct Menus {
    // Entries by number; slot 0 unused. The list's room is its size - 1.
    std::vector<dm7Entry> entries = std::vector<dm7Entry>(2);
    int lastNumber = 0; // numbers only grow, across dm7Init too
    int lastAppended = 0; // the entry dm7SetChecked and dm7SetEnabled change (0: none)
    // The map: entry numbers by (form 1..forms, title 0..titles, position 0..positions-1).
    int forms = 0, titles = -1, positions = 2;
    std::vector<std::int16_t> map;
    // The definition cursor.
    int form = 0, title = -1, position = 0;
};

Menus& mn()
{
    static Menus m;
    return m;
}

// Checks nothing itself, so the indexes must already pass inMap. With titles 6 and positions 2,
// form 2, title 1, position 1 gives (1 * 7 + 1) * 2 + 1 = 17.
size_t cell(const Menus& m, int form, int title, int position)
{
    return (size_t(form - 1) * size_t(m.titles + 1) + size_t(title)) * size_t(m.positions) + size_t(position);
}

bool inMap(const Menus& m, int form, int title, int position)
{
    return form >= 1 && form <= m.forms && title >= 0 && title <= m.titles && position >= 0 && position < m.positions;
}

int entryAt(int form, int title, int position)
{
    const Menus& m = mn();
    return inMap(m, form, title, position) ? m.map[cell(m, form, title, position)] : 0;
}

// A cursor outside the map stores nothing: an item added before any title (title -1), or for a
// form beyond the map, gets an entry number but no cell.
void record(int number)
{
    Menus& m = mn();
    if (inMap(m, m.form, m.title, m.position)) m.map[cell(m, m.form, m.title, m.position)] = std::int16_t(number);
}

// Widens the position dimension of every form and title to 0..newLast, keeping the map.
void widenPositions(int newLast)
{
    Menus& m = mn();
    // The distance between two titles in the map depends on positions, so each number is read with
    // the old layout and written with the new one; a plain resize would leave them in the wrong
    // cells.
    Menus old = m;
    m.positions = newLast + 1;
    m.map.assign(size_t(m.forms) * size_t(m.titles + 1) * size_t(m.positions), 0);
    for (int f = 1; f <= m.forms; ++f)
        for (int t = 0; t <= m.titles; ++t)
            for (int k = 0; k < old.positions; ++k) m.map[cell(m, f, t, k)] = old.map[cell(old, f, t, k)];
}

int formNumber(const forms::Form& form)
{
    int n = 0;
    // 0 stands for a form without a number. Forms count from 1, so inMap turns it away and lookups
    // for it find nothing.
    return fr7formNumber(form, &n) ? n : 0;
}

QString titleName() { return QStringLiteral("mTitle"); }
QString itemName(int title) { return QStringLiteral("mT%1Item").arg(title); }

// The item control of position k of title t (element k - 1), loading it when asked.
forms::Menu* itemControl(forms::Form& form, int t, int k, bool load)
{
    auto* item = form.get<forms::Menu>(itemName(t), k - 1);
    if (!item && load) item = dynamic_cast<forms::Menu*>(form.loadElement(itemName(t), k - 1));
    return item;
}

// The first (title, position) whose entry's Tag holds text: titles 0-7 the map has,
// positions 1-100 up to the first empty one.
bool findEntry(int form, const QString& text, bool shownTitles, forms::Form* f, int* title, int* position)
{
    const Menus& m = mn();
    for (int t = 0; t < kTitleSlots && t <= m.titles; ++t) {
        if (shownTitles) {
            auto* c = f->get<forms::Menu>(titleName(), t);
            if (!c || !c->visible()) continue;
        }
        // Starts at 1, so the Tag of the title itself, at position 0, is not searched.
        for (int k = 1; k <= 100; ++k) {
            const int e = entryAt(form, t, k);
            if (e == 0) break;
            if (m.entries[size_t(e)].tag.contains(text)) {
                *title = t;
                *position = k;
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Controls that exist are left as they are, so calling this again for the same form adds nothing.
void dm7addMenuControls(forms::Form& form)
{
    for (int t = 0; t < kTitleSlots; ++t) {
        auto* title = form.get<forms::Menu>(titleName(), t);
        if (!title) {
            title = form.add<forms::Menu>(titleName(), t);
            title->setCaption(QStringLiteral("mTitle%1").arg(t));
            title->setVisible(false);
            title->setEnabled(false);
        }
        if (!form.get<forms::Menu>(itemName(t), 0)) {
            auto* item = form.add<forms::Menu>(itemName(t), 0, title);
            item->setCaption(QStringLiteral("mT%1Item").arg(t));
        }
    }
}

void dm7Init(int16 forms, int16 titles)
{
    Menus& m = mn();
    // The list shrinks to two slots although the numbers go on; dm7NewEntry makes room again for
    // the next number, however high it is.
    m.entries.assign(2, dm7Entry{});
    m.lastAppended = 0;
    // Negative sizes are clamped, forms to 0 and titles to -1. Either limit makes the map empty,
    // and lookups then return 0.
    m.forms = std::max<int>(0, forms);
    m.titles = std::max<int>(-1, titles);
    m.positions = 2;
    m.map.assign(size_t(m.forms) * size_t(m.titles + 1) * size_t(m.positions), 0);
    m.form = 0;
    m.title = -1;
    m.position = 0;
}

void dm7BeginForm(forms::Form& form)
{
    dm7addMenuControls(form);
    Menus& m = mn();
    m.form = formNumber(form);
    // One before the first title, because dm7AddTitle increments before it records.
    m.title = -1;
    m.position = 0;
}

int dm7NewEntry(const QString& caption, const QString& tag)
{
    Menus& m = mn();
    const int n = ++m.lastNumber;
    // Grows with 20 spare slots: after dm7Init the list has size 2, so entry number 2 resizes it
    // to 23 and the next growth comes at number 23.
    if (n >= int(m.entries.size())) m.entries.resize(size_t(n + 20 + 1));
    m.entries[size_t(n)] = dm7Entry{caption, tag, 0, -1};
    m.lastAppended = n;
    return n;
}

void dm7AddTitle(const QString& caption, const QString& tag)
{
    Menus& m = mn();
    ++m.title;
    m.position = 0;
    record(dm7NewEntry(caption, tag));
}

void dm7AddItem(const QString& caption, const QString& tag)
{
    Menus& m = mn();
    // From the 2 positions dm7Init sets, the first item finds 1 >= 1 and widens the map to 7
    // positions (0 to 6); the sixth finds 6 >= 6 and widens it to 12.
    ++m.position;
    // At least one empty position always follows the last item, so every walk ends at a 0.
    if (m.position >= m.positions - 1) widenPositions(m.position + 5);
    // Comes after the widening, since record drops a position that lies outside the map.
    record(dm7NewEntry(caption, tag));
}

void dm7SetChecked(int16 flag)
{
    Menus& m = mn();
    // A flag of 0 leaves the tick as it is; it does not clear it.
    if (flag != 0 && m.lastAppended > 0) m.entries[size_t(m.lastAppended)].checked = -1;
}

void dm7SetEnabled(int16 value)
{
    Menus& m = mn();
    if (m.lastAppended > 0) m.entries[size_t(m.lastAppended)].enabled = value;
}

void dm7Build(forms::Form& form)
{
    const int f = formNumber(form);
    const Menus& m = mn();
    // The first title without an entry ends the build, while a title that has an entry but no
    // control is just passed over.
    for (int t = 0; t <= m.titles && entryAt(f, t, 0) != 0; ++t) {
        auto* title = form.get<forms::Menu>(titleName(), t);
        if (!title) continue;
        title->setVisible(true);
        title->setEnabled(true);
        title->setCaption(m.entries[size_t(entryAt(f, t, 0))].caption);
        for (int k = 1; entryAt(f, t, k) != 0; ++k) {
            forms::Menu* item = itemControl(form, t, k, true);
            if (!item) continue; // an item that cannot be loaded is skipped
            const dm7Entry& e = mn().entries[size_t(entryAt(f, t, k))];
            item->setVisible(true);
            item->setEnabled(true);
            item->setCaption(e.caption);
            item->setChecked(e.checked != 0);
            item->setEnabled(e.enabled != 0);
            // The item's own click is the menu's: its Tag runs through dm7ctrl.
            QPointer<forms::Menu> self(item);
            // The closure keeps the title and index, not the Tag: dm7Click looks the entry up when
            // the click comes, so it follows a definition changed since the build. The QPointer
            // covers an item destroyed in the meantime.
            const int16 tt = int16(t), index = int16(k - 1);
            item->onClick = [self, tt, index] {
                if (self) dm7Click(*self, tt, index);
            };
        }
    }
}

void dm7Click(forms::Control& item, int16 title, int16 index)
{
    forms::Form& form = item.parentForm();
    const int position = index + 1;
    const int e = entryAt(formNumber(form), title, position);
    if (e == 0) return;
    const QString tag = mn().entries[size_t(e)].tag;
    forms::Control* carrier = form.control(QStringLiteral("dm7ctrl"));
    if (carrier) carrier->setTag(tag);
    item.setTag(tag);
    // Set before the command runs, so that its handler can read which item was clicked. The
    // position counts from 1: index 0 gives 1.
    evntI[2] = title;
    evntI[3] = int16(position);
    // A settings toggle ticks and unticks the item that was clicked: it runs on the item
    // itself (the carrier is no menu item and would leave the tick as it was).
    if (ut7tagPrefix(tag) == QLatin1String("SM")) {
        fr7click(item);
        return;
    }
    if (carrier) fr7click(*carrier);
}

void dm7Clear(forms::Form& form)
{
    for (int t = 0;; ++t) {
        auto* title = form.get<forms::Menu>(titleName(), t);
        if (!title) break;
        title->setVisible(false);
        title->setEnabled(false);
        // Starts at 1 because element 0 is the design-time item, which stays. The loop ends at the
        // first element that unloadElement reports as not unloaded.
        for (int i = 1; form.unloadElement(itemName(t), i); ++i) { }
    }
}

// Changes the control and not the entry, so the next dm7Build puts the defined state back. An item
// whose element is not loaded yet is left alone, not created.
void dm7SetItem(forms::Form& form, const QString& text, int16 code, int16 value, const QString& caption)
{
    int t = 0, k = 0;
    if (!findEntry(formNumber(form), text, false, &form, &t, &k)) return;
    forms::Menu* item = itemControl(form, t, k, false);
    if (!item) return;
    switch (code) {
        case 1: item->setVisible(value != 0); break;
        case 2: item->setEnabled(value != 0); break;
        case 3: item->setChecked(value != 0); break;
        case 4: item->setCaption(caption); break;
        default: break;
    }
}

void dm7PopupTitle(forms::Form& form, int16 title, std::int32_t x, std::int32_t y)
{
    QMenuBar* bar = form.menuBar();
    if (!bar || title < 0) return;
    int shown = 0;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible()) continue;
        // Counts visible actions only: with the first action hidden and two more visible, title 1
        // passes over the second action (shown 0) and matches the third (shown 1).
        if (shown++ != title) continue;
        if (QMenu* sub = a->menu())
            sub->popup(QPoint(forms::Screen::toPixelsX(int(x)), forms::Screen::toPixelsY(int(y))));
        return;
    }
}

forms::Menu* dm7find(forms::Form& form, const QString& text)
{
    int t = 0, k = 0;
    if (!findEntry(formNumber(form), text, true, &form, &t, &k)) return nullptr;
    return itemControl(form, t, k, false);
}

// The pointer leads into the entry list, so it holds only until the list grows or dm7Init empties
// it; do not keep it across further definitions.
const dm7Entry* dm7entryAt(int form, int title, int position)
{
    const int e = entryAt(form, title, position);
    return e ? &mn().entries[size_t(e)] : nullptr;
}

int dm7entryRoom() { return int(mn().entries.size()) - 1; }
int dm7lastPosition() { return mn().positions - 1; }

void dm7AddTitleItems(const char* title, std::initializer_list<dm7Item> items)
{
    dm7AddTitle(QString::fromUtf8(title), QString());
    for (const dm7Item& i : items) {
        // An entry left out takes no position, so the ones after it move up and their click
        // positions change with it.
        if (!i.shown) continue;
        dm7AddItem(QString::fromUtf8(i.caption), QString::fromUtf8(i.tag));
        if (i.checked) dm7SetChecked(-1);
    }
}
