#pragma once
// The icon panel (form number 9): a borderless column of application icons that drops down
// below the launcher bar, holding the icons that did not fit on the bar (all of them in the
// compact layout). It is loaded each time it opens and unloaded when it closes; Escape on it
// is "MOREESC", which does nothing.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picture.h"

class MoreFrm : public forms::Form {
public:
    MoreFrm();
    void layoutPanel();

    forms::Panel3D* Panel[2];
    forms::Image* FastIcon0;
    forms::Label* dm7ctrl;
    forms::Timer* Timer1 = nullptr;
};

constexpr int kMoreFrmNumber = 9;

// The panel, loaded on first use until moreUnload.
MoreFrm& moreFrm();
bool moreFrmExists();
// Unloads the panel and marks it closed.
void moreUnload();
// The panel's icons (when it loads).
void sh4PanelIcons();
