/*
 * Runs the document import program from start to end. imMain hands the start, the hook and the end
 * steps to the common starter, and Main then loads settings, opens the engine and the tables,
 * fills the lists kept in memory and shows the main window with the folder's files. Later steps
 * rely on earlier ones, so Main leaves as soon as the engine is absent or the end has been called.
 * Settings come in and go out as events through imHook, and imEndSteps closes the engine before
 * they are written.
 */
#include "programs/Import/AA_INIT.h"

#include "programs/Import/ImpForm.h"
#include "programs/Import/Kojarz.h"
#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"
#include "programs/Import/matching.h"

#include "uiext/MV_START.h"

#include "trade/AskPz.h"
#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/opendok.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/forms/screen.h"
#include "ui/LoadForm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include <QPointer>

#include <functional>

namespace {

constexpr int kProgramNumber = 10;
const QString kSection = QStringLiteral("Import dokumentów do Solvanta");

// A QPointer turns null when the window is destroyed, so it cannot be left dangling.
QPointer<ImpForm> g_main;
// Makes the end steps run once, however often the end is asked for.
bool g_ended = false;

const St7Seam kSeam{"SUITE_IMP_FAULT", "SUITE_IMP_TRACE"};

} // namespace

void imseam::note(const QString& line) { kSeam.note(line); }

std::int16_t im_OpenTables()
{
    // The list is worked through in the order given, and each name goes with its opener into the
    // trace.
    if (!st7openInOrder(imseam::note,
                        {
                            {"OSOBY", [] { return dbf4openOsoby(hOsoby, 0); }},
                            {"DOKUMENT", [] { return dbf4openDokument(hDokument, 0); }},
                            // The company record: whether the documents made carry VAT.
                            {"FIRMY", [] { return dbf4openFirmy(hFirmy, 0); }},
                            {"TOW_DOK", [] { return dbf4openTowDok(hTowDok, 0); }},
                            {"TOW_HURT", [] { return dbf4openTowHurt(hTowHurt, 0); }},
                            {"SLOWNIK", [] { return slow4open(0); }},
                            {"TOW_MAG", [] { return dbf4openTowMag(hTowMag, 0); }},
                            {"TOW_PZ", [] { return dbf4openTowPz(hTowPz, 0); }},
                            {"MAGAZYNY", [] { return dbf4openMagazyny(hMagazyny, 0); }},
                            {"IMPORT", [] { return dbf4openImport(hImport, 0); }},
                            // The stock history the document save keeps.
                            {"TOW_SYS", [] { return sys4Open(0); }},
                            // Any answer but 0 is an open lock table.
                            {"LOCK", [] { return b4_Open(); }},
                        })) {
        // Tables opened before the failed one are closed as well, so the next pass starts from
        // nothing.
        z4closeAll();
        hImport = 0;
        return -1;
    }
    // An engine error after the opens shows its box and ends the program.
    st7tablesChecked(kSeam);
    return 0;
}

void im_EngineSettings()
{
    // The settings are read while FIRMY is open, so the close below must stay after this call.
    dok__LoadSettings(fl4.iniPath);
    fl4close(hFirmy); // read once: the company's flag
}

void imHook(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    // The manual window's events are offered first; one it takes never reaches the switch.
    if (kojarzEvent(code, source, handle, result)) return;
    switch (code) {
        case EVNT_INI_LOADED:
            im_ReadSettings(evntS[0], evntS[3]);
            AskPZ_IniRead();
            break;
        case EVNT_COMMAND: {
            // The image buttons of the receipt parameters window.
            const QString command = evntS[0];
            AskPz_Command(evntI[1], command);
            break;
        }
        case EVNT_INI_SAVE:
            im_WriteSettings();
            AskPZ_IniWrite(0);
            break;
        default: break;
    }
}

void Main()
{
    LoadStart(kProgramNumber);
    ut7singleInstance();
    ut7setOwnSection(kSection);
    fl4readIni();
    plugLoad();
    st7userAndRight(0);
    fm4initFormats();
    z4initEngine();
    // Everything below needs the engine.
    if (!dbEngine || appEndCalled()) return;
    b4_Enable(-1);
    fileOptions |= FL4_NOCHECK;
    // The loop ends either with all tables open or with the program's end called; the test after
    // it tells the two apart.
    while (!appEndCalled() && im_OpenTables() != 0) { }
    if (appEndCalled()) return;
    // An import stopped in the middle is taken back before anything else is done.
    tr4CheckAtStart(16);
    if (appEndCalled()) return;
    // These lists are loaded after the take-back above, so they show the tables as it left them.
    mag4InitTable();
    slow4fillDefaults();
    vat4Load();
    his4LoadFifoLifo();
    roz4LoadOrder();
    im_MatchInit();
    im_CreatingInit();
    if (hDokument != 0) u4setCounter(hDokument, 2, QStringLiteral("DokIdf"));
    im_EngineSettings();
    // The constructor registers the window that im_ScanFolder fills, so the form must exist before
    // the scan below.
    g_main = new ImpForm();
    fl4setMainWindow(g_main);
    g_main->show(0);
    {
        forms::WaitCursor wait;
        im_ScanFolder(im_ImportFolder());
    }
    LoadEnd();
    imseam::note(QStringLiteral("running"));
}

bool imEndSteps()
{
    if (g_ended) return false;
    g_ended = true;
    // Closing the engine leaves the handle meaningless, hence the zero that follows.
    st7closeEngine([] { b4_EndSet(-1); });
    hImport = 0;
    fl4writeWindow(); // the window place, then the settings (event 162)
    imseam::note(QStringLiteral("end"));
    return true;
}

void imInstall(AppEndProc end) { st7install(imHook, std::move(end)); }

int imMain(int argc, char** argv) { return st7main(argc, argv, {"Import", kSection, imInstall, imEndSteps, Main}); }
