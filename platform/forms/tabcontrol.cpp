/*
 * Keeps a tab bar and a stack of pages in step, using the tab index as the page index. A choice by
 * the user and one by setTab both reach the bar's currentChanged handler, which switches the page,
 * stores the new index and then calls onSwitch. While quiet_ is set that handler does nothing, so
 * code that sets it must bring current_ and the pages up to date itself.
 */
#include "platform/forms/tabcontrol.h"
#include "platform/forms/resizebox.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QFrame>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace forms {

TabControl::TabControl(Form& form, const QString& name, int index, Control* container)
    : Control(form, ControlKind::Custom, name, index, container)
{
    auto* box = new detail::ResizeBox;
    box_ = box;
    bar_ = new QTabBar(box_);
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    pages_ = new QStackedWidget(box_);
    pages_->setFrameShape(QFrame::StyledPanel);
    hookWidget(bar_);
    attachWidget(box_, false);
    // The bar takes the focus (the arrow keys move between tabs).
    bar_->setFocusPolicy(Qt::StrongFocus);
    focusable_ = true;
    // Runs before the signal is connected, when no handler can see the first tabs being added.
    setTabs(3);
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int i) {
        if (i < 0 || quiet_) return;
        if (!bar_->isTabVisible(i)) {
            // The tab row's keys step over hidden tabs too.
            const int dir = i >= current_ ? 1 : -1;
            // With tab 1 hidden, a step from 0 to 1 goes on to 2, and a step from 2 to 1 goes on
            // to 0.
            int j = i;
            do j += dir;
            while (j >= 0 && j < bar_->count() && (!bar_->isTabVisible(j) || !bar_->isTabEnabled(j)));
            // No usable tab in that direction, so the current one stays.
            if (j < 0 || j >= bar_->count()) j = current_;
            quiet_ = true;
            // The nested signal returns at once because of quiet_; this outer call finishes the
            // switch with the new index.
            bar_->setCurrentIndex(j);
            quiet_ = false;
            i = j;
        }
        pages_->setCurrentIndex(i);
        const int previous = current_;
        current_ = i;
        // current_ is already updated, so tab() called inside onSwitch gives the new tab. Ending
        // on the same tab raises nothing.
        if (!quiet_ && previous != i && onSwitch) detail::guarded(displayName(), [&] { onSwitch(previous); });
    });
    box->onResize = [this] { layout(); };
    move(0, 0, 4800, 3000);
}

void TabControl::layout()
{
    const int h = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, box_->width(), h);
    // The pages overlap the bar by one pixel: a box 200 high with a bar of 24 puts them at 23 with
    // height 177.
    pages_->setGeometry(0, h - 1, box_->width(), std::max(0, box_->height() - h + 1));
}

QWidget* TabControl::childArea() const { return pages_->currentWidget(); }
QWidget* TabControl::focusWidget() const { return bar_; }

int TabControl::tabs() const { return bar_->count(); }

void TabControl::setTabs(int n)
{
    n = std::max(1, n);
    quiet_ = true;
    while (bar_->count() < n) {
        const int i = bar_->count();
        bar_->addTab(QStringLiteral("Tab %1").arg(i));
        pages_->addWidget(new QWidget);
    }
    while (bar_->count() > n) {
        // The page stays (its controls belong to the form) but no tab shows it.
        bar_->removeTab(bar_->count() - 1);
    }
    quiet_ = false;
    // The bar chooses another tab when its current one is removed, and the silenced handler has
    // not seen that.
    current_ = bar_->currentIndex();
    pages_->setCurrentIndex(current_);
    layout();
}

QString TabControl::tabCaption(int i) const { return bar_->tabText(i); }

void TabControl::setTabCaption(int i, const QString& c)
{
    if (i < 0 || i >= bar_->count()) return;
    bar_->setTabText(i, c);
    layout();
}

int TabControl::tab() const { return current_; }

bool TabControl::setTab(int i)
{
    if (i < 0 || i >= bar_->count() || !bar_->isTabEnabled(i) || !bar_->isTabVisible(i)) return false;
    // If i is already current the bar sends no signal, so the result is true without a switch.
    bar_->setCurrentIndex(i);
    return true;
}

bool TabControl::tabEnabled(int i) const { return bar_->isTabEnabled(i); }
void TabControl::setTabEnabled(int i, bool e)
{
    if (i >= 0 && i < bar_->count()) bar_->setTabEnabled(i, e);
}
bool TabControl::tabVisible(int i) const { return bar_->isTabVisible(i); }
void TabControl::setTabVisible(int i, bool v)
{
    if (i >= 0 && i < bar_->count()) bar_->setTabVisible(i, v);
}

void TabControl::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    const auto& o = static_cast<const TabControl&>(other);
    setTabs(o.tabs());
    for (int i = 0; i < o.tabs(); ++i) setTabCaption(i, o.tabCaption(i));
}

} // namespace forms
