/*
 * Runs the v2 to v3 conversion from a chosen folder to the end of the program. upgMain installs
 * the end handler, then upgStart prepares settings and engine and shows the Konwert window
 * modally. Its start button calls upgStartConversion, which passes the folder to memolift through
 * an INI file, waits for its status, and then runs cm4ConvertMemos and kv2Run in that order. The
 * window's started flag tells upgStart whether the modal show ended with a conversion or with a
 * plain exit, and g_ended keeps the closing steps to a single run.
 */
#include "programs/upgrader/Konwert.h"

#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/cm4.h"
#include "programs/upgrader/kv2.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"
#include "platform/system/sysinfo.h"
#include "platform/system/sysproc.h"
#include "platform/text/ini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("Konwersja V3");
// A QPointer turns null by itself when the window is deleted, which upgStart relies on when it
// tests g_form after the modal show.
QPointer<Konwert> g_form;
bool g_ended = false;

QString currentFolders()
{
    return QStringLiteral("Bieżące katalogi Solvanta:\r\n") + fl4.dataFolder + QStringLiteral("\r\n") + fl4.indexFolder;
}

} // namespace

// Builds the controls and wires the handlers. DirData's caption is more than a display:
// upgStartConversion takes the source folder from it, so whatever changes the choice in the list
// must update the caption too.
Konwert::Konwert() : Form(QStringLiteral("Konwert"))
{
    setCaption(QStringLiteral("Konwersja danych Targomatu v2->v3"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setShowInTaskbar(false);
    move(0, 0, 4035, 4785);
    Label1[0] = add<forms::Label>(QStringLiteral("Label1"), 0);
    Label1[0]->setCaption(QStringLiteral("Katalog danych Targomatu v2."));
    Label1[0]->move(120, 120, 3720, 255);
    DirData = add<forms::Label>(QStringLiteral("DirData"));
    DirData->setFontBold(true);
    DirData->move(120, 390, 3720, 255);
    DataDirList = add<forms::DirListBox>(QStringLiteral("DataDirList"));
    DataDirList->move(120, 690, 3720, 1950);
    v3Dir = add<forms::Label>(QStringLiteral("v3Dir"));
    v3Dir->setWordWrap(true);
    v3Dir->move(120, 2730, 3720, 735);
    KonwOpt[0] = add<forms::CheckBox>(QStringLiteral("KonwOpt"), 0);
    KonwOpt[0]->setCaption(QStringLiteral("Nie konweruj zerowych pozycji z rozliczeń (90%)"));
    KonwOpt[0]->move(60, 3510, 3900, 315);
    KonwOpt[0]->setValue(1);
    Key[1] = add<forms::CommandButton>(QStringLiteral("Key"), 1);
    Key[1]->setCaption(QStringLiteral("Rozpocznij konwersję"));
    Key[1]->move(60, 3900, 2040, 420);
    Key[0] = add<forms::CommandButton>(QStringLiteral("Key"), 0);
    Key[0]->setCaption(QStringLiteral("Wyjście"));
    Key[0]->move(2220, 3900, 1740, 420);
    fr7setupForm(*this, 1);
    onLoad = [this] {
        DirData->setCaption(DataDirList->path());
        v3Dir->setCaption(currentFolders());
    };
    // A click only marks an entry without opening it, so the marked entry is taken from the list.
    // With nothing marked the text is empty and the earlier choice stays.
    DataDirList->onClick = [this] {
        const QString chosen = DataDirList->list(DataDirList->listIndex());
        if (!chosen.isEmpty()) DirData->setCaption(chosen);
    };
    // The handler already set on the list is copied before it is replaced and is called first, so
    // its work is done before path() is read.
    auto changed = DataDirList->onChange;
    DataDirList->onChange = [this, changed] {
        if (changed) changed();
        DirData->setCaption(DataDirList->path());
    };
    Key[1]->onClick = [this] { upgStartConversion(*this); };
    // Leaving without a start ends the program (the start window's modal show returns).
    Key[0]->onClick = [this] { hide(); };
}

QString upgHandOverFile() { return sysinfo::windowsFolder() + QStringLiteral("MIRVA.INI"); }

// The pause comes before each reading, so a first stage that never reports costs 30 * 300 ms,
// about 9 seconds. A status that is empty or not a number does not count as done, and neither does
// a number other than 1.
bool upgWaitForFirstStage()
{
    const QString file = upgHandOverFile();
    for (int poll = 0; poll < 30; ++poll) {
        ut7waitEvents(300);
        const QString status
            = ini::readString(file, QStringLiteral("Konwerter"), QStringLiteral("Status"), QStringLiteral("0"));
        if (!status.isEmpty() && status.toInt() == 1) return true;
    }
    return false;
}

bool upgStartConversion(Konwert& form)
{
    // 1.
    if (ib7ask(QStringLiteral("Konwersja danych Targomatu wersji 2.0 do programu SOLVANTA. Czy kontynuować ?"), 36)
        != IB7_YES)
        return false;
    // Set before hide(), because hiding ends the modal show in upgStart, which ends the program if
    // it finds started still false.
    form.started = true;
    // 2.-4.
    form.hide();
    logForm().ShowLog();
    upgLog(QStringLiteral("Początek konwersji pól memo w wersji 2"));
    kv2.skipZeroSettlementLines = form.KonwOpt[0]->value() != 0;
    const QString source = ut7addSlash(form.DirData->caption());
    // 5.-8. The first stage reads its folder from the hand-over file; the current data
    // folder goes back into it only when the wait is over, since a first stage that is
    // slow to start would otherwise read it and work on the current data.
    const QString file = upgHandOverFile();
    // The status is cleared before the program starts; a 1 left by an earlier run would end the
    // wait at the first poll.
    ini::writeString(file, QStringLiteral("Konwerter"), QStringLiteral("Status"), QStringLiteral("0"));
    ini::writeString(file, QStringLiteral("Solvanta"), QStringLiteral("KatalogDanych"), source);
    sysproc::startProgram(fl4programFolder(), QStringLiteral("memolift"));
    const bool done = upgWaitForFirstStage();
    ini::writeString(file, QStringLiteral("Solvanta"), QStringLiteral("KatalogDanych"), fl4.dataFolder);
    // 9.
    if (!done
        && ib7ask(QStringLiteral("Pierwsza część konwersji danych nie została poprawnie zakończona. Czy kontynuować "
                                 "drugą część ?..."),
                  36)
            != IB7_YES) {
        // Nothing more runs: closing the log ends the program.
        kv2.finished = true;
        return false;
    }
    // 10.
    QCoreApplication::processEvents();
    upgLog(QStringLiteral("Początek konwersji pól memo w wersji 3"));
    // The memo stage comes first: it rebuilds the old tables and their indexes in the source
    // folder, and kv2Run then works from that same folder.
    cm4ConvertMemos(source);
    kv2Run(source);
    return true;
}

Konwert* upgWindow() { return g_form; }

// Needs the QApplication and the end handler in place, since it shows a window and may call appEnd
// itself. It returns early when there is no engine or the end has already been called.
void upgStart()
{
    // 1. The default place of the window below the upper three fifths of the screen.
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    fl4.winX = 0;
    // With a screen height of 10000 the top is 6000 and the height left is 4000.
    fl4.winY = sh * 3 / 5;
    fl4.winWidth = sw;
    fl4.winHeight = sh - fl4.winY;
    // 2.-3.
    ut7setOwnSection(kSection);
    fl4readIni();
    fm4initFormats();
    a4setAllRights();
    z4initEngine();
    if (!dbEngine || appEndCalled()) return;
    // 4.
    g_form = new Konwert();
    g_form->load();
    g_form->move((sw - g_form->width()) / 2, (sh - g_form->height()) / 2);
    ut7showForm(*g_form, 1);
    if (g_form && !g_form->started) appEnd();
}

void upgInstall(std::function<void()> end)
{
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, std::move(end));
    fw7install({fw7MessageBox});
}

// Returns true only for the call that did the work. The tables are closed before the engine is
// released, and dbEngine is then set to null so that later checks see no engine.
static bool upgEndSteps()
{
    if (g_ended) return false;
    g_ended = true;
    if (dbEngine) {
        z4closeAll();
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
    fl4writeStatus(QString());
    return true;
}

int upgMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("upgrader"));
    QGuiApplication::setApplicationDisplayName(kSection);
    upgInstall([] {
        upgEndSteps();
        // _Exit runs no destructors or exit handlers and need not flush the C streams, so they are
        // flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(0);
    });
    upgStart();
    // The event loop keeps the log window alive after upgStart has returned.
    return app.exec();
}

void upgResetForTests()
{
    // Clearing g_ended lets the end steps run again in the next test.
    delete g_form;
    g_form = nullptr;
    g_ended = false;
    logFormResetForTests();
    kv2ResetForTests();
}
