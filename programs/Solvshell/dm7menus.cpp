/*
 * Collects menu definitions per form number and turns them into controls on the form's menu bar.
 * dm7Init and dm7BeginForm empty the definitions, the add routines append to the form begun last,
 * and dm7Build creates the controls from them. Later changes through dm7SetItem touch only the
 * built controls, so another build brings back the defined state. A click passes the entry's tag
 * to the carrier label and clicks that.
 */
#include "programs/Solvshell/dm7menus.h"

#include "ui/MV_FRM.h"

#include "platform/forms/form.h"
#include "platform/forms/menu.h"

#include <map>

namespace {

struct Definitions {
    int titles = 6;
    std::map<int, std::vector<std::vector<dm7Entry>>> forms; // form -> titles -> entries
    int current = 0;
    dm7Entry* last = nullptr;
    QString lastCaption;
};

Definitions& defs()
{
    static Definitions d;
    return d;
}

int numberOf(const forms::Form& form)
{
    int n = 0;
    // Forms without a number share the definitions under 0.
    return fr7formNumber(form, &n) ? n : 0;
}

QString titleName() { return QStringLiteral("mTitle"); }
QString itemName(int title) { return QStringLiteral("mT%1Item").arg(title); }

} // namespace

void dm7Init(int forms, int titles)
{
    (void)forms;
    Definitions& d = defs();
    d.titles = std::max(0, titles);
    d.forms.clear();
    d.current = 0;
    d.last = nullptr;
}

void dm7BeginForm(forms::Form& form)
{
    Definitions& d = defs();
    d.current = numberOf(form);
    d.forms[d.current].clear();
    d.last = nullptr;
}

void dm7AddTitle(const QString& caption, const QString& tag)
{
    Definitions& d = defs();
    auto& titles = d.forms[d.current];
    if (int(titles.size()) > d.titles + 1) return; // beyond the highest title: nowhere to show it
    // The title takes slot 0 of its own list, so its entries start at 1 and match their control
    // indices in dm7Build.
    titles.push_back({dm7Entry{caption, tag, false}});
    d.last = &titles.back().back();
}

void dm7AddItem(const QString& caption, const QString& tag)
{
    Definitions& d = defs();
    auto& titles = d.forms[d.current];
    if (titles.empty()) return;
    titles.back().push_back(dm7Entry{caption, tag, false});
    // Taken again after each push, because a growing vector moves its entries and leaves older
    // pointers dangling.
    d.last = &titles.back().back();
}

void dm7SetChecked(int flag)
{
    Definitions& d = defs();
    if (d.last && flag != 0) d.last->checked = true;
}

void dm7Build(forms::Form& form)
{
    // Clearing first drops entries of an earlier, longer menu and hides titles that the new
    // definitions no longer use.
    dm7Clear(form);
    const auto& titles = defs().forms[numberOf(form)];
    for (int i = 0; i < int(titles.size()); ++i) {
        auto* title = form.get<forms::Menu>(titleName(), i);
        if (!title) title = form.add<forms::Menu>(titleName(), i);
        title->setCaption(titles[size_t(i)][0].caption);
        title->setTag(titles[size_t(i)][0].tag);
        title->setVisible(true);
        title->setEnabled(true);
        // Element 0 is the title's hidden design-time entry; the entries are loaded after it.
        auto* model = form.get<forms::Menu>(itemName(i), 0);
        if (!model) {
            model = form.add<forms::Menu>(itemName(i), 0, title);
            model->setVisible(false);
        }
        for (int j = 1; j < int(titles[size_t(i)].size()); ++j) {
            const dm7Entry& e = titles[size_t(i)][size_t(j)];
            auto* item = dynamic_cast<forms::Menu*>(form.loadElement(itemName(i), j));
            if (!item) continue;
            item->setVisible(true);
            item->setEnabled(true);
            item->setCaption(e.caption);
            item->setTag(e.tag);
            item->setChecked(e.checked);
            forms::Menu* self = item;
            // The indices are captured by value because the loop variables are gone when the click
            // arrives.
            item->onClick = [self, i, j] { dm7Click(*self, i, j); };
        }
    }
}

void dm7Clear(forms::Form& form)
{
    for (forms::Control* t : form.controlArray(titleName())) {
        const int i = t->index();
        for (forms::Control* item : form.controlArray(itemName(i)))
            if (item->index() > 0) form.unloadElement(itemName(i), item->index());
        t->setVisible(false);
    }
}

void dm7Click(forms::Control& menu, int, int)
{
    forms::Form& form = menu.parentForm();
    forms::Control* carrier = form.control(QStringLiteral("dm7ctrl"));
    if (!carrier) return;
    if (auto* m = dynamic_cast<forms::Menu*>(&menu)) defs().lastCaption = m->caption();
    // The tag must be in place before the click, which is what makes the carrier deliver this
    // entry's command.
    carrier->setTag(menu.tag());
    fr7click(*carrier);
}

forms::Menu* dm7find(forms::Form& form, const QString& text)
{
    for (forms::Control* t : form.controlArray(titleName())) {
        // Only the title's visibility is tested, so an entry hidden through dm7SetItem can still
        // be found and shown again.
        if (!t->visible()) continue;
        for (forms::Control* item : form.controlArray(itemName(t->index())))
            if (item->index() > 0 && item->tag().contains(text)) return dynamic_cast<forms::Menu*>(item);
    }
    return nullptr;
}

void dm7SetItem(forms::Form& form, const QString& text, int kind, int value, const QString& caption)
{
    forms::Menu* item = dm7find(form, text);
    if (!item) return;
    switch (kind) {
        case 1: item->setVisible(value != 0); break;
        case 2: item->setEnabled(value != 0); break;
        case 3: item->setChecked(value != 0); break;
        case 4: item->setCaption(caption); break;
        default: break;
    }
}

// Asking for an unknown form adds an empty definition for it; the reference holds until dm7Init
// clears the map.
const std::vector<std::vector<dm7Entry>>& dm7definitions(int form) { return defs().forms[form]; }

QString dm7lastCaption() { return defs().lastCaption; }
