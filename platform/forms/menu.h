#pragma once
// Menu items of a form: top-level items on the form's menu bar, sub-items under
// their parent item (the container given to add<Menu>). A caption "-" is a
// separator. Run-time elements of a menu array stand after the array's last element.

#include "platform/forms/control.h"
#include "platform/forms/controls.h"

#include <vector>

class QAction;
class QMenu;

namespace forms {

class Menu : public Control {
    Q_OBJECT
public:
    Menu(Form& form, const QString& name, int index = -1, Control* parentMenu = nullptr);
    ~Menu() override;

    QString caption() const { return caption_; }
    void setCaption(const QString& c);
    bool checked() const { return checked_; }
    void setChecked(bool c);
    bool visible() const override { return visible_; }
    void setVisible(bool v) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool e) override;

    Menu* parentMenu() const { return static_cast<Menu*>(container()); }
    // The sub-items in their order on the menu.
    std::vector<Menu*> items() const;
    // Chooses the item as the user would: raises Click when it is enabled and visible.
    void choose();
    QAction* action() const { return action_; }

protected:
    // A top-level item's access key opens its menu.
    QString accessCaption() const override { return parentMenu() ? QString() : caption_; }
    void accessKeyAction() override;
    void copyFrom(const Control& other) override;
    FORMS_CONTROL_SIBLING(Menu)

private:
    QWidget* host() const; // the menu bar or the parent's pop-up menu
    QMenu* subMenu();
    QAction* action_;
    QMenu* sub_ = nullptr;
    QString caption_;
    bool checked_ = false;
    bool visible_ = true;
    bool enabled_ = true;
};

} // namespace forms
