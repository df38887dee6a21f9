#pragma once
// TabControl: a row of tabs over a client area. Each tab has its own page: a
// control created with the tab control as its container lands on the tab that is
// current at that moment (as controls are drawn onto the tab shown in a designer),
// and shows only while that tab is current. Choosing a tab, by the user or from
// code, raises Switch with the tab that was current before.

#include "platform/forms/control.h"

#include <functional>

class QTabBar;
class QStackedWidget;

namespace forms {

class TabControl : public Control {
    Q_OBJECT
public:
    TabControl(Form& form, const QString& name, int index = -1, Control* container = nullptr);

    int tabs() const;
    // Adds or removes tabs at the end (at least 1); the controls of removed tabs stay
    // on a hidden page.
    void setTabs(int n);
    QString tabCaption(int i) const;
    void setTabCaption(int i, const QString& c);
    // The current tab; choosing a disabled or hidden tab, or one out of range, is
    // refused (false).
    int tab() const;
    bool setTab(int i);
    bool tabEnabled(int i) const;
    void setTabEnabled(int i, bool e);
    bool tabVisible(int i) const;
    void setTabVisible(int i, bool v);

    std::function<void(int previousTab)> onSwitch;

protected:
    QWidget* childArea() const override;
    QWidget* focusWidget() const override;
    void copyFrom(const Control& other) override;
    Control* createSibling(int index) const override { return new TabControl(*form_, name(), index, container_); }

private:
    void layout();
    QWidget* box_;
    QTabBar* bar_;
    QStackedWidget* pages_;
    int current_ = 0;
    bool quiet_ = false;
};

} // namespace forms
