#pragma once
// A click on a run-time menu item as a person makes it: at the title's place on the form's
// menu bar, then at the item's place in the menu that opened.

#include "platform/forms/form.h"
#include "platform/forms/menu.h"
#include "platform/forms/testing/formtester.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace menutest {

// False when the title's menu did not open.
inline bool clickMenuItem(forms::Form& f, forms::Menu& title, forms::Menu& item)
{
    forms::testing::FormDriver d(f);
    QMenuBar* bar = f.menuBar();
    if (!bar) return false;
    d.clickAt(bar->mapTo(f.window(), bar->actionGeometry(title.action()).center()));
    QMenu* menu = title.action()->menu();
    if (!menu || !forms::testing::waitUntil([menu] { return menu->isVisible(); })) return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item.action()).center());
    forms::testing::processEvents();
    return true;
}

} // namespace menutest
