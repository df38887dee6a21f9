#include "programs/Solvshell/QuickFrm.h"

#include "programs/Solvshell/BQ_INI.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"

#include "platform/forms/screen.h"

#include <QPointer>

namespace {
QPointer<QuickFrm> g_bar;
}

QuickFrm::QuickFrm() : Form(QStringLiteral("QuickFrm"))
{
    setCaption(QString::fromLatin1(kShellDescription));
    setBorderStyle(forms::borderStyle::FixedToolWindow);
    setShowInTaskbar(true);
    move(0, 0, 3000, 1230);
    fr7setupForm(*this, kQuickFrmNumber);
    Timer1 = get<forms::Timer>(QStringLiteral("Timer1"));
    // Closing the bar by the user ends the whole suite.
    auto framework = onQueryUnload;
    onQueryUnload = [this, framework](int& cancel, int mode) {
        if (framework) framework(cancel, mode);
        if (cancel || mode == forms::unloadMode::Code) return;
        cancel = 1;
        appEnd();
    };
}

void QuickFrm::layoutBar() { move(0, 0, forms::Screen::width(), 1230); }

QuickFrm& quickFrm()
{
    if (!g_bar) g_bar = new QuickFrm();
    return *g_bar;
}

bool quickFrmExists() { return !g_bar.isNull(); }
