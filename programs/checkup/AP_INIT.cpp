/*
 * Starts the diagnostics program, runs the chosen tests and ends it in order. chkMain installs the
 * hooks and calls chkStart, which shows the window, has the table headers checked and then opens
 * the tables; the headers come first because a repair there may drop an index that the opening
 * builds anew. The window's button leads to chk4Run, which goes through the tests picked by
 * chkMask and chkStockControl, and a finished run stores its date and ends the program.
 * chkEndSteps closes the tables and the engine once, however often it is called.
 */
#include "programs/checkup/AP_INIT.h"

#include "programs/checkup/AA_EVNT.h"
#include "programs/checkup/AP_REZ.h"
#include "programs/checkup/CheckupForm.h"

#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_SERVICE.h"
#include "trade/T3_VAT.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/fwstart.h"

#include "platform/engine/engine.h"
#include "platform/forms/screen.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

// A bit for each chosen test. 0 means not set yet and turns into 255 at the first use, -1 means
// that nothing is chosen. The default 255 covers bits 1 to 128, so the tests of bits 512 and 1024
// run only when ticked in the options.
std::int32_t chkMask = 0;
// Minus one lets the group of stock tests in chk4Run go by chkMask; 0 skips the whole group
// whatever its bits say.
int chkStockControl = -1;

namespace {

const QString kSection = QStringLiteral("Diagnostyka danych");
const QString kLastKey = QStringLiteral("OstatniaDiagnostyka");
// A QPointer turns null when the form is deleted, so chkWindow does not hand out a dead window.
QPointer<CheckupForm> g_form;
bool g_ended = false;
std::function<void(std::int32_t)> g_observer;

QString path(const QString& winPath) { return winpath::resolve(winPath, fl4programFolder()); }

// The handlers keep a reference to the form and are held by its own controls, so they must not be
// copied to something that outlives it.
void wire(CheckupForm& f)
{
    f.CheckTowStates->onClick = [&f] { chkStockControl = f.CheckTowStates->value() != 0 ? -1 : 0; };
    f.Command1->onClick = [&f] {
        const QString text = f.LastDate->text().trimmed();
        // The empty date is the box's empty mask: no digit typed.
        const bool empty = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        QString from;
        if (!empty) {
            from = fm4dateFromText(text);
            if (from.isEmpty()) {
                suiteBeep();
                showPlainMessage(QStringLiteral("Podano niepoprawną datę ..."));
                f.LastDate->setFocus();
                return;
            }
        }
        // A refused or empty run leaves the window open and the stored date as it was. After a
        // finished one, today's date is kept and offered as the starting date at the next start.
        if (chk4Run(from) != 1) return;
        f.LastDate->setText(fm4todayText());
        ini::writeString(fl4.iniPath, kSection, kLastKey, fm4today());
        appEnd();
    };
    f.Command2->onClick = [] { appEnd(); };
    f.onKeyDown = [](int& keyCode, int& shift) {
        // F11 with Ctrl and Alt (or, where the desktop takes that for itself, with Ctrl and
        // Shift) opens the options; F12 and Escape end the program.
        if (keyCode == 122 && (shift == 6 || shift == 3)) {
            keyCode = 0;
            chk4Options();
        } else if (keyCode == 123 || keyCode == 27) {
            keyCode = 0;
            appEnd();
        }
    };
    f.onQueryUnload = [](int& cancel, int) {
        // The window's own closing is cancelled and the end goes through appEnd, so that the
        // closing steps are not skipped.
        cancel = 1;
        appEnd();
    };
}

void observe(std::int32_t bit)
{
    if (g_observer) g_observer(bit);
}

} // namespace

void chk4SetTestObserver(std::function<void(std::int32_t)> observer) { g_observer = std::move(observer); }

// Passes on the result of fl4fixHeader: 1 for a corrected count, -2 for a format it cannot repair.
// The latter ends the program, yet the value is still returned in case the end hook comes back.
int chk4CheckFile(const QString& name)
{
    const QString file = fl4.dataFolder + name + QStringLiteral(".DBF");
    // A table between the steps of a stopped repair gets its file back before it is checked.
    fl4restoreInterruptedRepair(fl4.dataFolder, name);
    const int r = fl4fixHeader(file, true);
    if (r == 1) {
        // The count was put right: the index is built anew at the next open.
        engine::removeFile(path(fl4.indexFolder + name + QLatin1Char('.') + indexExtension).toStdString());
    } else if (r == -2) {
        suiteBeep();
        ib7msgSized(QStringLiteral("UWAGA: wykryty został błąd w formacie pliku z danymi SOLVANTA (") + name.toUpper()
                        + QStringLiteral(".DBF). Program diagnostyczny nie potrafi naprawić tego błędu. W wypadku "
                                         "problemów z dostępem do danych przy uruchamianiu programów, konieczne "
                                         "będzie odtworzenie danych z archiwum..."),
                    128, 6000, 2000);
        appEnd();
    }
    return r;
}

// Stops at the first table that cannot be repaired and returns false; the lock table is then not
// touched.
bool chk4CheckFiles()
{
    for (const char* name :
         {"DOKUMENT", "TOW_DOK", "TOW_SYS", "TOW_PZ", "TOW_HURT", "TOW_MAG", "TOW_KPL", "KASA", "ROZLICZ", "TOW_ROZ",
          "OSOBY", "MAGAZYNY", "BANKI", "SLOWNIK", "RABATY", "IMPORT", "KPIR"}) {
        if (chk4CheckFile(QString::fromLatin1(name)) == -2) return false;
    }
    // The lock service makes a new lock table; a damaged one another program holds stays.
    const QString lock = fl4.dataFolder + QStringLiteral("LOCK.DBF");
    if (fl4fixHeader(lock, true) == -2) engine::removeFile(path(lock).toStdString());
    c4checkFile();
    return true;
}

// The result is true when opening failed and another pass is needed, which is what the loop in
// chkStart tests.
bool chk4OpenTables()
{
    fl4optSet(8);
    struct Open {
        dbHndl (*open)(dbHndl&, int);
        dbHndl* handle;
    };
    const Open opens[] = {{dbf4openTowHurt, &hTowHurt}, {dbf4openOsoby, &hOsoby},      {dbf4openDokument, &hDokument},
                          {dbf4openTowDok, &hTowDok},   {dbf4openTowMag, &hTowMag},    {dbf4openTowKpl, &hTowKpl},
                          {dbf4openTowPz, &hTowPz},     {dbf4openKasa, &hKasa},        {dbf4openRozlicz, &hRozlicz},
                          {dbf4openTowRoz, &hTowRoz},   {dbf4openMagazyny, &hMagazyny}};
    bool ok = true;
    // After the first failure the remaining tables are not tried, as `ok` cuts the expression
    // short.
    for (const Open& o : opens) ok = ok && o.open(*o.handle, 0) != 0;
    ok = ok && slow4open(0) != 0 && sys4Open(0) != 0;
    if (!ok) {
        // A failed pass closes what it had opened and sets the handles to 0, so the next pass
        // starts afresh and no handle of a closed table is left behind.
        z4closeAll();
        for (const Open& o : opens) *o.handle = 0;
        return true;
    }
    if (const std::int16_t code = z4errorCode(-5); code != 0) {
        ib7error(code,
                 QStringLiteral("Nierozpoznany błąd nr.") + QString::number(code)
                     + QStringLiteral("\r\nAby aplikacje mogły poprawnie operować danymi w środowiskach, gdzie działa "
                                      "wiele programów jednocześnie (np. WINDOWS, czy sieci komputerowe) muszą na "
                                      "czas pewnych operacji blokować pliki do wyłącznego użytku."),
                 QStringLiteral("Koniec działania"));
        appEnd();
    }
    return false;
}

// The stored date has the form yyyymmdd; only its length of 8 is tested. A missing or otherwise
// long value gives 1 January 1990.
QString chk4LastDate()
{
    const QString stored = ini::readString(fl4.iniPath, kSection, kLastKey).trimmed();
    return stored.size() == 8 ? stored : QStringLiteral("19900101");
}

void chk4Options()
{
    CheckupOpt& o = checkupOpt();
    if (chkMask == 0) chkMask = 255;
    // The value -1 has all its bits set and would tick the boxes, so it is shown as 0.
    const std::int32_t shown = chkMask == -1 ? 0 : chkMask;
    for (int i = 0; i < 12; ++i)
        if (forms::CheckBox* b = o.CheckOpt[static_cast<std::size_t>(i)])
            b->setValue((shown & chk4BitOfBox(i)) != 0 ? 1 : 0);
    // The caption carries the form's answer. It is cleared first, or an OK left from an earlier
    // showing would count as today's answer.
    o.KeyCode->setCaption(QString());
    ut7showForm(o, 1);
    if (o.KeyCode->caption() == QLatin1String("OK")) {
        std::int32_t mask = 0;
        for (int i = 0; i < 12; ++i)
            if (forms::CheckBox* b = o.CheckOpt[static_cast<std::size_t>(i)]; b && b->value() != 0)
                mask |= chk4BitOfBox(i);
        // An empty choice is kept as -1, because 0 would be taken for "not set" and become 255 at
        // the next use.
        chkMask = mask == 0 ? -1 : mask;
    }
    o.hide();
}

// Returns 1 after a finished run, and 0 when nothing is chosen or the user says no. The tests run
// in the fixed order below, not in the order of their bits.
int chk4Run(const QString& from)
{
    if (chkMask == 0) chkMask = 255;
    if (chkMask < 1) {
        ib7msg(QStringLiteral("Nie została ustawiona żadna pozycja do diagnostyki... "), 16);
        return 0;
    }
    if (ib7show(36, QStringLiteral("Diagnostyka baz danych pakietu SOLVANTA. Czy kontynuować ?"),
                QStringLiteral("Procedura diagnostyczna sprawdza poprawność danych programu wprowadzonych od podanej "
                               "daty. Sprawdzane i w razie potrzeby korygowane są wszelkie informacje wpływające na "
                               "stany magazynowe. Aby diagnostyka wykonała się poprawnie na czas jej trwania należy "
                               "zamknąć aplikacje SOLVANTA na tym i na wszystkich komputerach połączonych w sieci."))
        == IB7_NO)
        return 0;
    // Tells the observer of a test just before it runs. The stock tests are asked about inside the
    // chkStockControl block, so skipped ones are not reported.
    const auto chosen = [](std::int32_t bit) {
        if ((chkMask & bit) == 0) return false;
        observe(bit);
        return true;
    };
    if (chosen(128)) chk4DocSums(from);
    if (chkStockControl != 0) {
        if (chosen(512)) chk4HistoryAll();
        if (chosen(1)) srv4Duplicates(true);
        if (chosen(2)) srv4CheckHistory(0, true);
        if (chosen(4)) srv4CheckLots(true);
        if (chosen(8)) rez4Check();
        if (chosen(16)) {
            // The call gets a local copy, so fl4.branchId cannot be changed through it.
            QString branch = fl4.branchId;
            srv4KitsBlocks(branch);
        }
    }
    if (chosen(32)) chk4Contractors();
    if (chosen(1024)) chk4SettlementSums();
    // Changes are flushed before the locks are released, so that another station does not get a
    // record ahead of its new contents.
    z4flush(0);
    z4unlockAll();
    suiteBeep();
    ib7msg(QStringLiteral("Diagnostyka zakończona."), 64);
    // The choice holds for one run; the next starts from the default again.
    chkMask = 255;
    return 1;
}

CheckupForm* chkWindow() { return g_form; }

// The stages build on one another: settings, window, engine, header check, tables, and last the
// data read from them. appEndCalled is tested between them because an end hook may return, and the
// later stages must not work on a closed engine.
void chkStart()
{
    ut7singleInstance();
    const int sw = forms::Screen::width();
    fl4.winX = sw / 2;
    fl4.winY = 0;
    fl4.winWidth = 4890;
    fl4.winHeight = 6000;
    ut7setOwnSection(kSection);
    fl4readIni();
    fm4initFormats();
    g_form = new CheckupForm();
    fl4setMainWindow(g_form);
    wire(*g_form);
    g_form->LastDate->setText(fm4dateText(chk4LastDate()));
    g_form->show(0);
    z4initEngine();
    if (!dbEngine || appEndCalled()) return;
    if (!chk4CheckFiles() || appEndCalled()) return;
    // The tables are tried for as long as one fails, the user asked now and then whether
    // to go on (the data layer's own box says why each pass failed).
    for (int tries = 1; chk4OpenTables(); ++tries) {
        if (appEndCalled()) return;
        // The question comes at every twentieth failed pass: 20, 40 and so on. Any answer but yes
        // ends the program.
        if (tries % 20 == 0
            && ib7ask(QStringLiteral("Bazy danych w katalogu ") + fl4.dataFolder
                          + QStringLiteral(" nie dają się otworzyć. Czy próbować dalej?"),
                      36)
                != IB7_YES) {
            appEnd();
            return;
        }
    }
    if (appEndCalled()) return;
    his4LoadFifoLifo();
    vat4Load();
    c4setCounter(hDokument, 2, QStringLiteral("DokIdf"));
    roz4LoadOrder();
}

// The flag is set before the work, so a second call returns false and does nothing. Tables are
// closed while the engine still exists, and dbEngine is then cleared so that it is not used again.
bool chkEndSteps()
{
    if (g_ended) return false;
    g_ended = true;
    if (dbEngine) {
        z4closeAll();
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
    fl4writeWindow();
    return true;
}

void chkInstall(std::function<void()> end)
{
    // The hook answers nothing; the data layer's one question of a right (0, its table
    // repair) is answered yes.
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, std::move(end));
    fl4setRightCheck([](int right) { return right == 0; });
    fw7install({fw7MessageBox});
}

int chkMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("checkup"));
    QGuiApplication::setApplicationDisplayName(kSection);
    // The hooks go in before chkStart, which may itself have to end the program. std::_Exit runs
    // no destructors or exit handlers, so the closing steps and the flush of the output streams
    // are done by hand.
    chkInstall([] {
        chkEndSteps();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    chkStart();
    return app.exec();
}

// Puts the file's state back to its starting values. The two handles are merely set to 0, not
// closed, so the tables must be closed beforehand, as chkEndSteps does.
void chkResetForTests()
{
    delete g_form;
    g_form = nullptr;
    g_ended = false;
    g_observer = nullptr;
    chkMask = 0;
    chkStockControl = -1;
    hRozlicz = hTowRoz = 0;
}
