/*
 * Runs one window over the shared lock table: lwMain installs the end procedure, then lwStart
 * reads the settings, builds the form, retries until the table opens and fills the grid. After
 * that the buttons, timer, keys and double click lead to a refresh, the interval box, a removal or
 * the program's end. State lives in file-level variables, and the functions reach the window
 * through g_form. A refresh stores the counters it displayed, and a removal hands the stored
 * counter to the lock service. The settings must be read before the form is placed; lwEndSteps
 * writes them back.
 */
#include "programs/lockwatch/MonForm.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_C4DLL.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/fwstart.h"

#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// One text serves as window caption, application display name and settings section, so changing it
// also loses the stored window place.
const QString kLwSection = QStringLiteral("Monitor sekcji krytycznych");
int lwInterval = 0;

namespace {

const QString kOldSection = QStringLiteral("MIRVA dla Hurtowni");
constexpr int kMaxInterval = 65; // the timer counts at most 65 535 ms
constexpr int kGridRows = 12;

// A QPointer turns null by itself when the form is destroyed, which is why the functions here test
// it before use.
QPointer<MonForm> g_form;
QString g_iniFile; // the settings file after the redirect
// The window place in twips: lwStart puts in defaults from the screen size, then lw4ReadIni
// overrides the values it finds.
int g_left = 0, g_top = 0, g_width = 0, g_height = 0;
QDateTime g_refreshed;
std::array<std::int32_t, lockSections + 1> g_shownCount{}; // CNT of each section as shown
std::array<int, kGridRows + 1> g_rowSection{}; // the section each grid row shows
int g_pressRow = -1; // the grid row of the last press of a mouse button
bool g_ended = false;

QString u8(const char* s) { return QString::fromUtf8(s); }

QString settingsFile()
{
    const QString own = fl4programFolder() + QStringLiteral("Solvshell.ini");
    // The redirect key in [MIRVA] has the same name as the older section, hence kOldSection as the
    // key. An empty redirect keeps the program's own file, and a relative one is resolved against
    // the program folder.
    const QString redirect = ini::readString(winpath::resolve(own), QStringLiteral("MIRVA"), kOldSection).trimmed();
    return winpath::resolve(redirect.isEmpty() ? own : redirect, fl4programFolder());
}

void setMainFolder(const QString& main)
{
    fl4.mainFolder = ut7addSlash(main);
    fl4.dataFolder = fl4.mainFolder + QStringLiteral("DANE\\");
    fl4.indexFolder = fl4.mainFolder + QStringLiteral("INDEKSY\\");
    fl4.reportsFolder = fl4.mainFolder + QStringLiteral("RAPORTY\\");
    fl4.systemFolder = fl4.mainFolder + QStringLiteral("SYSTEM\\");
    fl4.localFolder = fl4.mainFolder + QStringLiteral("TEMP\\");
}

// The folder keys of one section of the older layout, where they are given.
void readFolders(const QString& file, const QString& section, bool writeMissing)
{
    auto read = [&](const char* key, bool folder) {
        bool found = false;
        const QString v = ini::readString(file, section, u8(key), QString(), &found).trimmed();
        if (!found && writeMissing && folder) ini::writeString(file, section, u8(key), QString());
        return v;
    };
    // The order matters: the main folder sets all the folders at once, the data folder then moves
    // data and indexes together, and the index folder last can part them again. With only
    // KatalogDanych given, the indexes lie beside the data.
    if (const QString v = read("KatalogGłówny", true); !v.isEmpty()) setMainFolder(v);
    if (const QString v = read("KatalogDanych", true); !v.isEmpty()) fl4.dataFolder = fl4.indexFolder = ut7addSlash(v);
    if (const QString v = read("KatalogIndeksów", true); !v.isEmpty()) fl4.indexFolder = ut7addSlash(v);
    if (const QString v = read("KatalogLokalny", true); !v.isEmpty()) fl4.localFolder = ut7addSlash(v);
    if (const QString v = read("ArchiwizacjaDanych", false); !v.isEmpty()) fl4.backupCommand = v;
    if (const QString v = read("OdtwarzanieDanych", false); !v.isEmpty()) fl4.restoreCommand = v;
}

QString cell(int row, int col)
{
    MonForm* f = g_form;
    if (!f) return QString();
    // The grid gives text only for its current cell, so the position is saved here and put back
    // after the read.
    const int r = f->DTable->row(), c = f->DTable->col();
    f->DTable->setRow(row);
    f->DTable->setCol(col);
    const QString t = f->DTable->text();
    f->DTable->setRow(r);
    f->DTable->setCol(c);
    return t;
}

void setCell(int row, int col, const QString& text)
{
    // The window must exist, and the current cell stays on the one written; callers that care
    // about the selection restore it themselves.
    MonForm* f = g_form;
    f->DTable->setRow(row);
    f->DTable->setCol(col);
    f->DTable->setText(text);
}

void endProgram() { appEnd(); }

} // namespace

MonForm* monForm() { return g_form; }

// --- The window -------------------------------------------------------------------------

MonForm::MonForm() : Form(QStringLiteral("MonForm"))
{
    setCaption(kLwSection);
    setMaxButton(false);
    setKeyPreview(true);
    const char* captions[4] = {"&CZ", nullptr, nullptr, "&Odczyt"};
    // Slots 1 and 2 of Key stay null, so a loop over the array has to test each entry.
    for (int i : {3, 0}) {
        Key[i] = add<forms::CommandButton>(QStringLiteral("Key"), i);
        Key[i]->setCaption(u8(captions[i]));
    }
    DTable = add<forms::Grid>(QStringLiteral("DTable"));
    MonStatus = add<forms::Label>(QStringLiteral("MonStatus"));
    Timer1 = add<forms::Timer>(QStringLiteral("Timer1"));
    // The timer stays off until lw4AskInterval gets an interval above zero.
    Timer1->setEnabled(false);

    Key[3]->onClick = [] { lw4Refresh(); };
    Key[0]->onClick = [] { lw4AskInterval(); };
    Timer1->onTimer = [] { lw4Refresh(); };
    DTable->onMouseDown = [this](int, int, double, double y) {
        // A press below the last row leaves -1, so a double click there does nothing.
        g_pressRow = -1;
        for (int r = 0; r < DTable->rows(); ++r) {
            const int at = DTable->rowPos(r);
            // Rows scrolled out above the top row are skipped, as their positions must not catch a
            // press. With unscrolled rows 240 high, a press at y = 500 falls in row 2, which spans
            // 480 to 719.
            if (r >= DTable->fixedRows() && r < DTable->topRow()) continue;
            if (y >= at && y < at + DTable->rowHeight(r)) g_pressRow = r;
        }
    };
    DTable->onDblClick = [] {
        // The heading row and an empty row do nothing.
        if (g_pressRow < 1 || g_pressRow > kGridRows) return;
        // The section comes from the text in the first column, not from the row number: row 3
        // normally shows section 11. A blank cell converts to 0 and is ignored.
        const int section = cell(g_pressRow, 0).trimmed().toInt();
        if (section > 0) lw4Remove(section);
    };
    onKeyDown = [](int& keyCode, int&) {
        if (keyCode == 123) { // F12, in the grid or anywhere in the window
            keyCode = 0;
            endProgram();
        } else if (keyCode == 13) { // "&Odczyt" is the window's default button
            keyCode = 0;
            lw4Refresh();
        }
    };
    onQueryUnload = [](int& cancel, int) {
        // The close is cancelled so that the form is still alive when the end procedure stores its
        // place.
        cancel = 1;
        endProgram();
    };
    onResize = [this] { arrange(); };
}

void MonForm::arrange()
{
    if (windowState() == 1) return;
    // Never smaller than 3000 x 2000 twips.
    if (windowState() == 0 && (width() < 3000 || height() < 2000)) {
        // Nothing is laid out at the old size; the layout is left to the resize that this move
        // causes.
        move(left(), top(), std::max(width(), 3000), std::max(height(), 2000));
        return;
    }
    // The bottom 400 twips are kept for the buttons and the status. At a height of 4000 the grid
    // ends at 3600 and the buttons run from 3630 to 3970. The max calls stop a tiny window from
    // giving negative sizes.
    const int w = scaleWidth(), h = scaleHeight();
    DTable->move(0, 0, std::max(0, w - 30), std::max(0, h - 400));
    const int y = std::max(0, h - 370);
    Key[3]->move(30, y, 1100, 340);
    Key[0]->move(1160, y, 600, 340);
    const int statusLeft = 1880;
    MonStatus->move(statusLeft, y + 60, std::max(0, w - statusLeft - 120), 255);
}

// --- Settings ------------------------------------------------------------------------------

void lw4ReadIni()
{
    // The suite's own reader first: its folders stand where the older layout names none.
    ut7setOwnSection(kLwSection);
    fl4readIni();
    // The resolved path is kept so that lw4WriteIni writes to the very file that was read.
    g_iniFile = settingsFile();
    const QString& file = g_iniFile;
    // The later call wins where both sections give a folder. Only the second one adds missing
    // folder keys, as empty entries, which a later read treats as not given.
    readFolders(file, QStringLiteral("MIRVA"), false);
    readFolders(file, kOldSection, true);
    fl4.tradingProfile
        = ini::readString(file, kOldSection, QStringLiteral("TypAplikacji"), QString::number(fl4.tradingProfile))
              .trimmed()
              .toInt();
    // A missing or blank station becomes "0" and is written back, so the key exists from the first
    // run on.
    QString station = ini::readString(file, kOldSection, QStringLiteral("Stanowisko")).trimmed();
    if (station.isEmpty()) {
        station = QStringLiteral("0");
        ini::writeString(file, kOldSection, QStringLiteral("Stanowisko"), station);
    }
    fl4.workstation = station;
    fl4.branchId = QStringLiteral("B");
    auto place = [&](const char* key, int& value) {
        bool found = false;
        const QString v = ini::readString(file, kLwSection, u8(key), QString(), &found).trimmed();
        bool ok = false;
        const int n = v.toInt(&ok);
        // A missing key or a text that is no whole number leaves the default from lwStart, so one
        // bad entry doesn't spoil the other three.
        if (found && ok) value = n;
    };
    place("X", g_left);
    place("Y", g_top);
    place("Szerokość", g_width);
    place("Wysokość", g_height);
    // The mark stands while the program runs; lw4WriteIni empties it at the end.
    ini::writeString(file, kLwSection, QStringLiteral("Status"), QStringLiteral("Idle"));
}

void lw4WriteIni()
{
    // The lookup is repeated only when the settings were never read, as after an end before
    // lw4ReadIni.
    const QString file = g_iniFile.isEmpty() ? settingsFile() : g_iniFile;
    ini::writeString(file, kOldSection, QStringLiteral("TypAplikacji"), QString::number(fl4.tradingProfile));
    if (MonForm* f = g_form) {
        const int state = f->windowState();
        // The place is stored only in state 0, so the sizes of the other states don't replace the
        // normal one.
        if (state == 0) {
            ini::writeString(file, kLwSection, QStringLiteral("X"), QString::number(f->left()));
            ini::writeString(file, kLwSection, QStringLiteral("Y"), QString::number(f->top()));
            ini::writeString(file, kLwSection, u8("Szerokość"), QString::number(f->width()));
            ini::writeString(file, kLwSection, u8("Wysokość"), QString::number(f->height()));
        }
        if (state != 1) ini::writeString(file, kLwSection, QStringLiteral("StylOkna"), QString::number(state));
    }
    ini::writeString(file, kOldSection, QStringLiteral("IdLan"), fl4.branchId);
    ini::writeString(file, kLwSection, QStringLiteral("Status"), QString());
}

// --- The lock table ------------------------------------------------------------------------

bool lw4OpenLock()
{
    // The sense is reversed: true means the open failed and lwStart should try again. Whatever was
    // opened is closed first, so each try starts afresh.
    if (b4_Open() <= 0) {
        z4closeAll();
        return true;
    }
    // An engine error after a successful open ends the program but still returns false. That stops
    // the retry loop, and lwStart then checks appEndCalled before it touches the grid.
    if (const std::int16_t code = z4errorCode(-5); code != 0) {
        z4engineErrorBox(code);
        endProgram();
    }
    return false;
}

QString lw4OpName(int section)
{
    // The text "(res)" is also a filter: lw4Refresh skips the sections that get it, here 3 to 10
    // and 12 to 15. Giving one of them a name of its own makes it appear in the grid if it lies
    // within kGridRows.
    switch (section) {
        case 1: return u8("Zapis dokum.");
        case 2: return u8("Dok. kasowy");
        case 11: return u8("Eksport do FK");
        default: return (section >= 3 && section <= 15) ? QStringLiteral("(res)") : QStringLiteral("?");
    }
}

QString lw4StampText(const QString& stamp)
{
    if (stamp.trimmed().isEmpty()) return QString();
    // Padding to 14 places keeps the cuts in range for a short stamp. "20260701090807" becomes
    // "09:08:07 (01.07.26)"; a date alone gives blanks for the time.
    const QString s = stamp.leftJustified(14, QLatin1Char(' '));
    return s.mid(8, 2) + QLatin1Char(':') + s.mid(10, 2) + QLatin1Char(':') + s.mid(12, 2) + QStringLiteral(" (")
        + s.mid(6, 2) + QLatin1Char('.') + s.mid(4, 2) + QLatin1Char('.') + s.mid(2, 2) + QLatin1Char(')');
}

QString lw4StatusText()
{
    QString s = QStringLiteral("Stan: ") + g_refreshed.toString(QStringLiteral("HH:mm:ss (dd.MM.yy)"));
    if (lwInterval > 0) s += QStringLiteral("    f= ") + QString::number(lwInterval) + QStringLiteral(" sek");
    return s;
}

void lw4SetupGrid()
{
    MonForm* f = g_form;
    if (!f) return;
    forms::Grid* g = f->DTable;
    // The grid gets its size before the headings are written, because setCell needs the rows and
    // columns to exist.
    g->setRows(kGridRows + 1);
    g->setCols(8);
    g->setFixedRows(1);
    g->setFixedCols(1);
    const int widths[8] = {225, 1200, 300, 600, 1500, 900, 1800, 4500};
    const char* heads[8]
        = {"M", "Operacja", "St.", "Licznik", "Początek/Koniec", "Koniec po", "Użytkownik (stanowisko)", "Opis"};
    for (int c = 0; c < 8; ++c) {
        g->setColWidth(c, widths[c]);
        setCell(0, c, u8(heads[c]));
    }
    g->setColAlignment(3, 1);
    // Writing the headings left the current cell in row 0; it is moved to the first free cell now
    // because lw4Refresh keeps the position it finds.
    g->setRow(1);
    g->setCol(1);
    lw4Refresh();
}

void lw4Refresh()
{
    MonForm* f = g_form;
    if (!f || lockHandle <= 0) return;
    forms::WaitCursor hourglass;
    forms::Grid* g = f->DTable;
    // Filling the cells moves the current cell, so the user's position is saved here and restored
    // at the end.
    const int row = g->row(), col = g->col();
    // Grid rows are counted apart from sections so that skipped sections leave no gaps: 1, 2 and
    // 11 land in rows 1, 2 and 3.
    int next = 1;
    g_rowSection.fill(0);
    for (int s = 1; s <= kGridRows; ++s) {
        if (lw4OpName(s) == QLatin1String("(res)")) continue;
        // The section number is also its record number in the table; a section whose record can't
        // be reached gets no row.
        if (z4go(lockHandle, s) != 0) continue;
        const std::int32_t cnt = z4readLong(lockHandle, 4);
        const std::int32_t minutes = z4readLong(lockHandle, 9);
        const QString local = z4readStr(lockHandle, 10);
        // lw4Remove later passes on this counter to name the take the user saw, so it must come
        // from the same read as the displayed row.
        g_shownCount[s] = cnt;
        g_rowSection[next] = s;
        // The entries follow the column order of lw4SetupGrid. The stamp joins date field 5 and
        // time field 6; a section never taken has both blank and shows an empty cell.
        const QString texts[8] = {
            QString::number(s),
            lw4OpName(s),
            z4readLong(lockHandle, 3) == 1 ? QStringLiteral("X") : QString(),
            QString::number(cnt),
            lw4StampText(z4readDate(lockHandle, 5).trimmed() + z4readStr(lockHandle, 6)),
            minutes > 0 ? QString::number(minutes) + QStringLiteral("  min") : QString(),
            z4readStr(lockHandle, 11) + (local.isEmpty() ? QString() : QStringLiteral(" (") + local + QLatin1Char(')')),
            z4readStr(lockHandle, 12),
        };
        for (int c = 0; c < 8; ++c) setCell(next, c, texts[c]);
        ++next;
    }
    // Rows left from a fuller view are blanked, and a blank first cell makes a double click
    // harmless.
    for (int r = next; r <= kGridRows; ++r)
        for (int c = 0; c < 8; ++c) setCell(r, c, QString());
    g->setRow(row);
    g->setCol(col);
    g_refreshed = sysclock::now();
    f->MonStatus->setCaption(lw4StatusText());
}

void lw4Remove(int section)
{
    // A number outside the table's records is turned down before the user is asked anything.
    if (section <= 0 || lockHandle <= 0 || section > z4recCount(lockHandle)) return;
    if (ib7ask(QStringLiteral("Czy potwierdzasz ręczne odblokowanie operacji nr. ") + QString::number(section), 36)
        != IB7_YES)
        return;
    // Only the take the view showed: one taken anew since then has a live holder.
    b4_Remove(section, QStringLiteral("z moniotora..."), g_shownCount[section]);
    // The view is read again even if the lock service freed nothing, so a newer take shows up with
    // its own counter.
    lw4Refresh();
}

void lw4AskInterval()
{
    const QString answer = ib7input(QStringLiteral("Podaj czas odświeżana tabeli (w sek.) ,0 - nie odświeżaj:"),
                                    u8("Częstotliwość odświeżania"), QString::number(lwInterval));
    const double v = ut7val(answer.trimmed());
    // Fractions are cut and the upper limit is applied before the conversion: 99999 gives 65,
    // while "abc", 0 or a cancelled box give 0. The limit keeps the product below at 65 000 ms or
    // less.
    lwInterval = v > 0 ? static_cast<int>(std::min<double>(v, kMaxInterval)) : 0;
    if (MonForm* f = g_form) {
        f->Timer1->setInterval(lwInterval * 1000);
        f->Timer1->setEnabled(lwInterval > 0);
        f->MonStatus->setCaption(lw4StatusText());
    }
}

// --- Start and end ---------------------------------------------------------------------------

void lwStart()
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    // These defaults fill the lower two fifths of the screen: with a height of 10000 the top is
    // 6000 and the height 4000. They must be set before lw4ReadIni, which replaces only what the
    // settings give.
    g_left = 0;
    g_top = sh * 3 / 5;
    g_width = sw;
    g_height = sh - sh * 3 / 5;
    fl4setOptions(fl4Options{});
    lw4ReadIni();
    fm4initFormats();
    g_form = new MonForm();
    fl4setMainWindow(g_form);
    g_form->move(g_left, g_top, g_width, g_height);
    z4initEngine();
    // Without an engine there is nothing to open, and the end procedure may already have run,
    // since it can return to its caller.
    if (!dbEngine || appEndCalled()) return;
    b4_Enable(-1);
    // The window is shown before the table is tried, so it is already there during a long wait.
    g_form->show(0);
    // The lock table is tried for as long as it fails, the user asked now and then.
    for (int tries = 1; lw4OpenLock(); ++tries) {
        if (appEndCalled()) return;
        // With 250 ms between tries the first question comes after about 4.75 seconds of waiting,
        // plus the time of 20 tries, and again after every 20 further failures.
        if (tries % 20 == 0
            && ib7ask(QStringLiteral("Tabela sekcji krytycznych LOCK.DBF w katalogu ") + fl4.dataFolder
                          + QStringLiteral(" nie daje się otworzyć. Czy próbować dalej?"),
                      36)
                != IB7_YES) {
            endProgram();
            return;
        }
        QThread::msleep(250);
    }
    // The loop also stops when lw4OpenLock ended the program on an engine error; no grid is filled
    // then.
    if (appEndCalled()) return;
    lw4SetupGrid();
    g_form->DTable->setFocus();
}

bool lwEndSteps()
{
    // The end can be reached more than once, so a second call does nothing and reports false.
    if (g_ended) return false;
    g_ended = true;
    // The timer stops first so that no refresh reads the tables once they are closed. Tables are
    // closed before their engine is released, and the settings come last, while the window can
    // still give its place.
    if (g_form) g_form->Timer1->setEnabled(false);
    if (dbEngine) {
        z4closeAll();
        cb::code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
    lw4WriteIni();
    return true;
}

void lwInstall(std::function<void()> end)
{
    // The hook answers nothing; the data layer may repair no table here.
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, std::move(end));
    fl4setRightCheck([](int) { return false; });
    fw7install({fw7MessageBox});
}

int lwMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lockwatch"));
    QGuiApplication::setApplicationDisplayName(kLwSection);
    // The end procedure is installed before lwStart because the start itself may end the program.
    // _Exit runs no destructors and need not flush streams, hence the explicit flush.
    lwInstall([] {
        lwEndSteps();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    lwStart();
    return app.exec();
}

void lwResetForTests()
{
    delete g_form;
    g_form = nullptr;
    // With no path kept, the next test looks up its own settings file, and the cleared end mark
    // lets lwEndSteps run again.
    g_iniFile.clear();
    g_shownCount.fill(0);
    g_rowSection.fill(0);
    g_pressRow = -1;
    g_ended = false;
    lwInterval = 0;
}
