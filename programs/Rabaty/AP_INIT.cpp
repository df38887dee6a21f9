/*
 * Starts and ends the discount program. rbMain passes the install, end and start routines to the
 * shared start code; Main then goes through the start in steps: preferences, user right, window,
 * tables and finally the matrix. The order matters, as the matrix needs both the window's grid and
 * the open tables. The window stays without its panel until the matrix is loaded, and rbEndSteps
 * does its closing work only once.
 */
#include "programs/Rabaty/AP_INIT.h"

#include "programs/Rabaty/AA_EVNT.h"
#include "programs/Rabaty/AP_G4.h"
#include "programs/Rabaty/RbTblFrm.h"

#include "uiext/MV_INI.h"
#include "uiext/MV_START.h"

#include "views/statusline.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/LoadForm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/forms/screen.h"

#include <exception>

const QString kRbSection = QStringLiteral("Tabela Rabatów");

namespace {

const St7Seam kSeam{"SUITE_RB_FAULT", "SUITE_RB_TRACE"};
bool g_ended = false;

} // namespace

// Gives 0 when both tables are open, otherwise -1. A failure closes everything, so RABATY does not
// stay open when only the dictionary failed.
std::int16_t rb4OpenTables()
{
    const dbHndl h = dbf4openRabaty(hRabaty, 0);
    rbinit::note(QStringLiteral("open RABATY %1").arg(h));
    if (h == 0) {
        z4closeAll();
        return -1;
    }
    const dbHndl s = slow4open(0);
    rbinit::note(QStringLiteral("open SLOWNIK %1").arg(s));
    if (s == 0) {
        z4closeAll();
        return -1;
    }
    st7tablesChecked(kSeam);
    return 0;
}

void Main()
{
    using namespace rabaty;
    const int screenW = forms::Screen::width();
    const int screenH = forms::Screen::height();
    // "append-3" makes the third append fail; a tail that is no number reads as 0, which means
    // none.
    for (const QString& f : kSeam.faults())
        if (f.startsWith(QLatin1String("append-"))) rbseam::failAppendAt(f.mid(7).toInt());
    // 1. - 4.
    st7step([] { LoadStart(5); });
    st7step([] { ut7singleInstance(); });
    st7step([screenW, screenH] {
        fl4.winX = 0;
        fl4.winY = screenH * 3 / 5;
        fl4.winWidth = screenW / 3;
        // Taken as the remainder, so rounding leaves no gap at the bottom: a height of 1001 gives
        // top 600 and height 401.
        fl4.winHeight = screenH - screenH * 3 / 5;
        ib7setDefault(10, QString());
    });
    st7step([] {
        // The section has to be set before the preferences are read.
        ut7setOwnSection(kRbSection);
        ini7ReadPrefs();
    });
    st7step([] { plugLoad(); });
    // This right is for starting the program; changing the matrix needs right 98, asked for in
    // rb4BeginEdit.
    st7userAndRight(97);
    // 5. - 6.
    st7step([] {
        fm4initFormats();
        kb7init(3);
        cr7init(3);
        kb7initKeys();
    });
    RbTblFrm* win = nullptr;
    st7step([&win] { win = rbWindowCreate(); });
    // Without a window the start ends here, before any table is opened.
    if (!win) return;
    // 7. - 9.
    if (!st7engineAndTables(rb4OpenTables)) return;
    st7step([] { slow4fillDefaults(); });
    st7step([] { rbShowMatrix(); });
    rbinit::note(QStringLiteral("running"));
}

RbTblFrm* rbWindowCreate()
{
    using namespace rabaty;
    fbm7load();
    auto* win = new RbTblFrm();
    // Registered before load(), so code reached while loading already finds the window through
    // rbWindow().
    rbSetWindow(win);
    fl4setMainWindow(win);
    win->load();
    fi7addIcon(QStringLiteral("FB<C=WRITE><M 0,0><K KEY_F6><H 44><1>"), 0);
    fi7addIcon(QStringLiteral("FB<C=READ><M 0,1><K KEY_F7><H 45><2>"), -15);
    fi7addIcon(QStringLiteral("F<C=CLOSE><M 0,4><K KEY_F12><H 48><0>"), 45);
    fi7build(*win);
    win->iconDrag.wire(*win);
    kb7formLoad(*win);
    ft7formLoad(*win);
    // Hidden until rbShowMatrix has filled the grid.
    win->Panel1->setVisible(false);
    win->setProperty("HelpContextID", 940);
    return win;
}

void rbShowMatrix()
{
    RbTblFrm* win = rabaty::rbWindow();
    if (!win) return;
    st7step([win] {
        tim7setTimer(*win->Timer1);
        st7init(win->StatusLine, 0, 1, 2, -1, -1, -1);
        spy7setLabel(win->Spy);
    });
    st7step([win] { rabaty::rb4LoadMatrix(*win->DTable1); });
    st7step([win] {
        win->show(0);
        LoadEnd();
        win->Panel1->setVisible(true);
        win->DTable1->setVisible(true);
        win->arrange();
        // Comes after the grid is made visible. The grid must be the active control, or
        // rowColChange ignores the user's moves.
        win->DTable1->setFocus();
        ft7linkReady();
    });
}

bool rbEndSteps()
{
    if (g_ended) return false;
    // Set before the work, so a repeated or nested call returns false instead of closing twice.
    g_ended = true;
    // An exception from closing or from writing the preferences is dropped, so the end is still
    // noted and reported as done.
    try {
        st7closeEngine();
        ini7WritePrefs();
    } catch (const std::exception&) {
    }
    rbinit::note(QStringLiteral("end"));
    return true;
}

void rbInstall(AppEndProc end)
{
    st7install(rabaty::mirvaEvent, std::move(end));
    rabaty::g4install();
}

int rbMain(int argc, char** argv) { return st7main(argc, argv, {"Rabaty", kRbSection, rbInstall, rbEndSteps, Main}); }

namespace rbinit {

void note(const QString& line) { kSeam.note(line); }

void resetForTests()
{
    // The window goes first, while rbWindow() can still name it; deleting is harmless when it was
    // never made.
    delete rabaty::rbWindow();
    rabaty::rbResetForTests();
    g_ended = false;
}

} // namespace rbinit
