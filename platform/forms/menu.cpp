#include "platform/forms/menu.h"

#include "platform/forms/form.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace forms {

Menu::Menu(Form& form, const QString& name, int index, Control* parentMenu)
    : Control(form, ControlKind::Menu, name, index, dynamic_cast<Menu*>(parentMenu) ? parentMenu : nullptr),
      action_(new QAction(this))
{
    QObject::connect(action_, &QAction::triggered, this, [this] {
        // The check stays as code set it: the old platform does not toggle it.
        if (action_->isCheckable()) action_->setChecked(checked_);
        fireClick();
    });
    host()->addAction(action_);
}

Menu::~Menu()
{
    if (QWidget* h = host()) h->removeAction(action_);
    delete sub_;
}

QWidget* Menu::host() const
{
    if (Menu* p = parentMenu()) return p->subMenu();
    return form_->ensureMenuBar();
}

QMenu* Menu::subMenu()
{
    if (!sub_) {
        sub_ = new QMenu;
        sub_->setTitle(caption_);
        // Opening an item's menu is its Click in the old platform (used to update checks).
        QObject::connect(sub_, &QMenu::aboutToShow, this, [this] { fireClick(); });
        action_->setMenu(sub_);
    }
    return sub_;
}

void Menu::setCaption(const QString& c)
{
    caption_ = c;
    // "-" is a separator line: drawn as a line only (a separator's text is drawn as a
    // section heading by some styles).
    const bool separator = c == QLatin1String("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : c);
    if (sub_) sub_->setTitle(c);
}

void Menu::setChecked(bool c)
{
    checked_ = c;
    action_->setCheckable(c || action_->isCheckable());
    action_->setChecked(c);
}

void Menu::setVisible(bool v)
{
    visible_ = v;
    action_->setVisible(v);
}

void Menu::setEnabled(bool e)
{
    enabled_ = e;
    action_->setEnabled(e);
}

std::vector<Menu*> Menu::items() const
{
    std::vector<Menu*> r;
    if (!sub_) return r;
    for (QAction* a : sub_->actions())
        for (Control* c : form_->controls())
            if (auto* m = dynamic_cast<Menu*>(c); m && m->action_ == a && m->parentMenu() == this) r.push_back(m);
    return r;
}

void Menu::choose()
{
    if (!enabled_ || !visible_) return;
    for (Menu* p = parentMenu(); p; p = p->parentMenu())
        if (!p->enabled_ || !p->visible_) return;
    fireClick();
}

void Menu::accessKeyAction()
{
    if (!enabled_) return;
    if (sub_) {
        if (QMenuBar* bar = form_->menuBar()) bar->setActiveAction(action_);
    } else {
        choose();
    }
}

void Menu::copyFrom(const Control& other)
{
    const auto& o = static_cast<const Menu&>(other);
    setTag(o.tag());
    setCaption(o.caption_);
    setChecked(o.checked_);
    setEnabled(o.enabled_);
    setVisible(o.visible_);
    // Stand after the last element of the array.
    QWidget* h = host();
    h->removeAction(action_);
    const auto elems = form_->controlArray(name());
    QAction* last = nullptr;
    for (Control* c : elems)
        if (c != this) last = static_cast<Menu*>(c)->action_;
    const QList<QAction*> acts = h->actions();
    const qsizetype at = last ? acts.indexOf(last) : -1;
    if (at >= 0 && at + 1 < acts.size())
        h->insertAction(acts[at + 1], action_);
    else
        h->addAction(action_);
}

} // namespace forms
