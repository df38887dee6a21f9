#include "trade/seekprogram.h"

#include "trade/T_SEEKTH.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_START.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"

#include <algorithm>

namespace {

bool g_goods = true;
bool g_ended = false;
std::function<void(const QString&)> g_note;
std::function<bool(const char*)> g_fault;

void note(const QString& line)
{
    if (g_note) g_note(line);
}

void end(bool) { appEnd(); }

// The start both programs share: the default place (the right half of the screen, below
// the suite's bar where the documents window starts too, wide enough for the names), the
// settings, the suite manager's link, the window, the engine and the tables tried until
// they open, then the search made ready.
void start(bool goods, const QString& section, std::int16_t (*tables)())
{
    g_goods = goods;
    fl4.winX = forms::Screen::width() / 2;
    fl4.winY = forms::Screen::height() / 6;
    fl4.winWidth = std::max(4890, forms::Screen::width() / 2);
    fl4.winHeight = std::max(6000, forms::Screen::height() - 2 * (forms::Screen::height() / 6));
    ut7setOwnSection(section);
    fl4readIni();
    fm4initFormats();
    plugLoad();
    if (!sk4programWindow(goods)) return;
    if (!st7engineAndTables(tables)) return;
    if (g_fault && g_fault("engine-error")) z4errorCode(-70);
    if (!z4openedWithoutError()) return; // its box shown, the program ended
    sk4Ready();
    note(QStringLiteral("running"));
}

} // namespace

SeekTh* sk4programWindow(bool goods)
{
    sk4setProfile(goods ? sk4goodsProgram(end) : sk4partyProgram(end));
    sk4Show();
    SeekTh* f = sk4Form();
    if (!f) return nullptr;
    f->move(fl4.winX, fl4.winY, fl4.winWidth, fl4.winHeight);
    fl4setMainWindow(f);
    return f;
}

QString sk4goodsSection() { return QStringLiteral("Tekstowe przeszukiwanie kartoteki towarowej"); }
QString sk4partySection() { return QStringLiteral("Tekstowe wyszukiwanie kontrahentów"); }

std::int16_t sk4goodsfindTables()
{
    // Read-only and without index files for the scan; the stock of a match is sought
    // through the stock table's and the kits' tags.
    fl4optSet(8 | 16);
    const bool goods = dbf4openTowHurt(hTowHurt, 4) != 0;
    note(QStringLiteral("open TOW_HURT %1").arg(hTowHurt));
    fl4optClear(16);
    if (!goods || dbf4openTowMag(hTowMag, 4) == 0 || dbf4openTowKpl(hTowKpl, 4) == 0) {
        z4closeAll();
        return -1;
    }
    return 0;
}

std::int16_t sk4partyfindTables()
{
    fl4optSet(8 | 16);
    const bool open = dbf4openOsoby(hOsoby, 0) != 0;
    note(QStringLiteral("open OSOBY %1").arg(hOsoby));
    fl4optClear(8 | 16);
    if (!open) {
        z4closeAll();
        return -1;
    }
    return 0;
}

void sk4goodsfindStart() { start(true, sk4goodsSection(), sk4goodsfindTables); }
void sk4partyfindStart() { start(false, sk4partySection(), sk4partyfindTables); }

void sk4programInstall(AppEndProc end)
{
    registerProgram(
        [](int16& code, int16&, int16&, int16& result) {
            result = 0;
            if (!g_goods) return;
            if (code == EVNT_INI_PATH) sk4ReadOptions(evntS[0], fl4.ownSection);
            if (code == EVNT_INI_SAVE) sk4WriteOptions(evntS[0], fl4.ownSection);
        },
        std::move(end));
    fw7install({fw7MessageBox});
}

bool sk4programEndSteps()
{
    if (g_ended) return false;
    g_ended = true;
    st7closeEngine();
    fl4writeWindow();
    note(QStringLiteral("end"));
    return true;
}

void sk4programTrace(std::function<void(const QString&)> n, std::function<bool(const char*)> fault)
{
    g_note = std::move(n);
    g_fault = std::move(fault);
}

namespace sk4programSeam {
void resetForTests()
{
    g_ended = false;
    g_goods = true;
}
} // namespace sk4programSeam
