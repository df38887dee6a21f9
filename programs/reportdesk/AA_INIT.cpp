/*
 * Brings the report manager up, holds its settings and state word, and decides when it may end.
 * rp7main registers the event hook and the end procedure, runs rp7start and enters the Qt event
 * loop. The settings live in rp7set: a read replaces the whole structure and rebuilds the letter
 * table, a write takes the same structure back to the ini. The state word steers rp7canClose,
 * which either allows the end at once or moves to state 4 and lets the running job finish first.
 * The end procedure runs rp7endSteps before the process leaves without running destructors.
 */
#include "programs/reportdesk/AA_INIT.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/PrintFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/RP_DLL.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "trade/T3_SELTH.h"
#include "views/MV_LL7.h"
#include "ui/PlugFrm.h"
#include "ui/fwstart.h"

#include "platform/engine/c4.h"
#include "platform/forms/links.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

const QString kRp7Section = QStringLiteral("Menedżer raportów");
// Its fifteen characters are also the least length rp7readSettings leaves in the frame line, so a
// change here changes how short values are filled up.
const QString kRp7Lines = QStringLiteral("+-+||+-+++++|-+");

// A changed codeFile reaches the letter table only through rp7codeTables or a new read of the
// settings.
Rp7Settings rp7set;

namespace {

std::int16_t g_state = 0;
// Empty means not built yet; rp7polishTable then puts the identity table here.
QByteArray g_polish;

// The text read, "" when the key has no value.
QString readKey(const QString& file, const QString& key)
{
    // Text past 254 characters is dropped, so a later rp7writeSettings stores the shortened value.
    return ini::readString(file, kRp7Section, key, QString()).left(254);
}

QString readOrWrite(const QString& file, const QString& key, const QString& def)
{
    // An empty value counts as missing: the default is written to the ini as well as returned, so
    // reading the settings can change the file.
    const QString v = readKey(file, key);
    if (!v.isEmpty()) return v;
    ini::writeString(file, kRp7Section, key, def);
    return def;
}

QString modeText(bool text)
{
    // The two texts must begin with different letters, because readsText looks at the first one
    // only.
    return text ? QStringLiteral("Tekstowy/Graficzny") : QStringLiteral("Graficzny/Tekstowy");
}
// Whatever does not begin with "G" or "g" means text mode, an empty or misspelt value included.
bool readsText(const QString& v) { return !v.startsWith(QLatin1Char('G'), Qt::CaseInsensitive); }

} // namespace

void rp7readSettings(const QString& file)
{
    // Filled apart from rp7set, so a key without a value falls back to the structure's default and
    // not to the setting in force before.
    Rp7Settings s;
    s.printText = readsText(readOrWrite(file, QStringLiteral("TrybDrukowania"), modeText(true)));
    s.previewText = readsText(readOrWrite(file, QStringLiteral("TrybPodglądu"), modeText(true)));
    s.codeFile = readOrWrite(file, QStringLiteral("PolskieLitery"), s.codeFile);
    s.previewFont = readOrWrite(file, QStringLiteral("CzcionkaPodglądu"), s.previewFont);
    s.printerFont = readOrWrite(file, QStringLiteral("CzcionkaDrukarki"), s.printerFont);
    s.defaultPrinter = readKey(file, QStringLiteral("DomyślnaDrukarka"));
    QString lines = readOrWrite(file, QStringLiteral("LinieTXT"), kRp7Lines);
    // A short value is completed from the tail of the default: with 10 characters given, the last
    // 5 come from kRp7Lines. A longer value is kept whole.
    if (lines.size() < kRp7Lines.size()) lines += kRp7Lines.mid(lines.size());
    s.lines = lines;
    // This key and the next are not written back when absent; the structure's 7 and 4 then stand.
    const QString attrs = readKey(file, QStringLiteral("AtrybutyCRT"));
    if (!attrs.isEmpty()) s.attributes = std::int32_t(ut7val(attrs));
    const QString bits = readKey(file, QStringLiteral("Menedżer"));
    if (!bits.isEmpty()) s.bits = std::int32_t(ut7val(bits));
    rp7set = s;
    // Must follow the assignment, since the table is built from the code-table file named in
    // rp7set.
    g_polish = rp7buildPolishTable(rp7set.codeFile);
}

void rp7writeSettings(const QString& file)
{
    // All nine fields are stored, also those whose absent keys a read leaves alone.
    const Rp7Settings& s = rp7set;
    auto put = [&](const char* key, const QString& value) {
        // The key names hold Polish letters as UTF-8; another conversion would write keys that
        // rp7readSettings does not look for.
        ini::writeString(file, kRp7Section, QString::fromUtf8(key), value);
    };
    put("TrybDrukowania", modeText(s.printText));
    put("TrybPodglądu", modeText(s.previewText));
    put("PolskieLitery", s.codeFile);
    put("CzcionkaPodglądu", s.previewFont);
    put("CzcionkaDrukarki", s.printerFont);
    put("DomyślnaDrukarka", s.defaultPrinter);
    // A structure that was never read has an empty frame line; the default is stored in its place.
    put("LinieTXT", s.lines.isEmpty() ? kRp7Lines : s.lines);
    put("Menedżer", QString::number(s.bits));
    put("AtrybutyCRT", QString::number(s.attributes));
}

QByteArray rp7identityTable()
{
    QByteArray t(224, '\0');
    // The byte for code c stands at c - 32, so code 65 is at position 33. Users of either table
    // must subtract 32 in the same way.
    for (int c = 32; c < 256; ++c) t[c - 32] = char(c);
    return t;
}

QByteArray rp7buildPolishTable(const QString& codeFile)
{
    // Starting from the identity means that a code without a usable entry stays itself, and that a
    // file giving no keys yields the identity table.
    QByteArray t = rp7identityTable();
    QString path = codeFile;
    if (!path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/'))) path = fl4programFolder() + path;
    const QString file = winpath::resolve(path, fl4programFolder());
    const QStringList keys = ini::keys(file, QStringLiteral("Kody"));
    if (keys.isEmpty()) return t;
    for (int c = 32; c < 256; ++c) {
        // The key is the character, a blank and its decimal code: for code 65 it is "A 65".
        const QString key
            = QString(QChar(cp1250::toChar(static_cast<unsigned char>(c)))) + QLatin1Char(' ') + QString::number(c);
        const QString value = ini::readString(file, QStringLiteral("Kody"), key, QString());
        if (value.isEmpty()) continue;
        bool ok = false;
        const int v = value.trimmed().toInt(&ok);
        // Values 31 to 255 are taken. Text that is no number, or a number such as 30 or 256,
        // leaves the code unchanged.
        if (ok && v > 30 && v < 256) t[c - 32] = char(v);
    }
    return t;
}

void rp7codeTables() { g_polish = rp7buildPolishTable(rp7set.codeFile); }

const QByteArray& rp7polishTable()
{
    // Text output asked for before the settings are read gets the identity table. The reference
    // returned is to the shared table, so its bytes change with the next rebuild.
    if (g_polish.isEmpty()) g_polish = rp7identityTable();
    return g_polish;
}

QString rp7errorText(int n)
{
    static const char* const texts[] = {"Nieznany błąd",
                                        "Brak leksemu",
                                        "Powtórna deklaracja",
                                        "Brak pamięci",
                                        "Niezgodność typów",
                                        "Zły rodzaj symbolu",
                                        "Niezadeklarowany symbol",
                                        "Niezgodność z deklaracją",
                                        "Nieznana operacja",
                                        "Nieznany rejestr",
                                        "Zły indeks tablicy",
                                        "Zły rozmiar tablicy",
                                        "Nieznany moduł",
                                        "Nieznany typ",
                                        "Zła liczba parametrów",
                                        "Funkcja nie zwraca wartości:",
                                        "Zły numer funkcji zewnętrznej:",
                                        "Nieznany alias",
                                        "Item nie istnieje",
                                        "Nieprawidłowy parametr",
                                        "Oczekiwany leksem:",
                                        "Nieoczekiwany leksem:",
                                        "Oczekiwany symbol",
                                        "Zły typ",
                                        "Zła zmienna sterująca",
                                        "Błąd otwierania tabeli",
                                        "Błąd ustawiania indeksu",
                                        "Błąd ustawiania porządku",
                                        "Błąd przejścia do rekordu",
                                        "Błąd skipowania",
                                        "Błąd przy odczycie liczby rekordów",
                                        "Błąd przy wykonywaniu Seek"};
    // Codes 0 to 31 index the table directly, so a text put in the middle would shift the later
    // ones. 999 shares text 4, and a number without a text gives an empty string.
    if (n == 999) n = 4;
    if (n >= 0 && n <= 31) return QString::fromUtf8(texts[n]);
    if (n == 100) return QStringLiteral("Przerwanie użytkownika");
    if (n == 10000) return QStringLiteral("BreakReport zatrzymanie z kodu raportu");
    return QString();
}

QString rp7errorLine(int n, const QString& description)
{
    return QStringLiteral("Błąd ") + QString::number(n) + QStringLiteral(": ") + rp7errorText(n)
        + QStringLiteral("    ") + description;
}

void rp7errorBox(int result)
{
    // The number comes from the caller but the description from the engine's last error, so the
    // box belongs right after the call that failed.
    const QString line = rp7errorLine(result, QString::fromLocal8Bit(rp7engine().GetLastErrDescr()));
    showPlainMessage(line);
}

std::int16_t rp7state() { return g_state; }

void rp7setState(std::int16_t state)
{
    // Stored before the window is told, so code run by setAction already reads the new state.
    g_state = state;
    printFrm().setAction(state); // the strip's picture and the mouse pointer
}

bool rp7canClose(bool ask)
{
    // Closing is already under way: the running generation or printing ends the program
    // when it returns, so a second request neither asks nor ends it in the middle.
    if (g_state == 4) return false;
    if (g_state != 0 && ask) {
        if (ib7ask(QStringLiteral("Menedżer raportów przygotowuje raport. Zamknięcie go spowoduje przerwanie "
                                  "wykonywanej pracy. Czy zamknąć Menedżera Wydruków?"),
                   36)
            != IB7_YES)
            return false;
    }
    // A queue of one raises no question of its own; from two tasks on the user is told the number.
    const int count = task_GetCount();
    if (count > 1 && ask) {
        if (ib7ask(QStringLiteral("W kolejce zadań do wydruku lub podglądu znajduje się ") + QString::number(count)
                       + QStringLiteral(" raportów. Zamknięcie Menedżera spowoduje usunięcie tych zadań. Czy "
                                        "zamknąć Menedżera Wydruków?"),
                   36)
            != IB7_YES)
            return false;
    }
    // Reached when the user has agreed or was not asked. The script breaks off the report in work,
    // and the engine's answer in the buffer is not used.
    if (g_state != 0) {
        char buffer[200];
        rp7engine().Evaluate("{BreakReport}", buffer, int(sizeof buffer));
    }
    // The user's consent does not end the program here: false is returned and state 4 keeps the
    // request until the generation comes back.
    if (g_state == 1) {
        rp7setState(4);
        return false;
    }
    if (g_state == 2) {
        ib7showWait(QStringLiteral("Menedżer raportów zostanie zamknięty po zakończeniu przesyłania raportu  do "
                                   "drukarki..."));
        rp7setState(4);
        return false;
    }
    // States 1, 2 and 4 have returned by now, so the papers are not cleared under a running job.
    rp7engine().ClearPapers();
    return true;
}

CODE4* rp7engineCell = nullptr;

void rp7endSteps()
{
    // The cell holds an engine only while one is borrowed during a generation; on 0 no
    // engine is ended (the engine's own is ended with the engine object).
    if (rp7engineCell) code4initUndo(rp7engineCell);
    // Zeroed so that a second run of the end steps does not undo the same engine again.
    rp7engineCell = nullptr;
    fl4saveShell();
}

void rp7frameworkModules()
{
    // The message boxes, and the help balloons over the windows' tagged controls (the
    // preview's icons); a window of the manager that comes up takes the balloon on screen
    // away, the calling program's too.
    fw7install({fw7MessageBox, fw7Balloons});
}

void rp7install()
{
    registerProgram(
        [](int16& code, int16& source, int16& handle, int16& result) {
            // The AB stage runs first and shares the four references, so what it changes in them
            // is what rp7hook sees.
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
        },
        [] {
            rp7endSteps();
            // _Exit need not flush the C streams, so buffered output could be lost without this.
            std::fflush(nullptr);
            std::_Exit(0);
        });
}

namespace {

// REPORTDESK_PRINTERS="A;B": the printers of a test run (each writes a PDF into the
// local folder), the first the default.
void testPrinters()
{
    const QString list = qEnvironmentVariable("REPORTDESK_PRINTERS");
    if (list.isEmpty()) return;
    std::vector<Pr7Printer> printers;
    for (const QString& name : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        printers.push_back({name, QStringLiteral("—")});
    // A value of semicolons alone gives no names; front() on the empty vector would be undefined,
    // and the printer list stays as it was.
    if (!printers.empty()) pr7setPrinters(printers, printers.front().name);
}

} // namespace

int rp7start()
{
    testPrinters();
    // 1.
    ut7singleInstance();
    fl4setRightCheck([](int) { return false; }); // the report manager repairs no table
    // 2.
    fl4readIni();
    // 3.
    fm4initFormats();
    // The goods selection's three lookup lists, in the report manager's build of its window.
    ll7init(3);
    sel4setLayout(Sel4Layout::Reports);
    // 4.
    rp7frameworkModules();
    // A service program: it ends once the user's programs have ended, so that a print one
    // of them asks for at its end is still served.
    plugSetServiceProgram(true);
    plugLoad();
    // 5.
    kb7init(7);
    cr7init(7);
    kb7initKeys();
    // 6.
    DrukarzFrm& f = drukarz();
    // Placed before it is shown: a window manager restores a minimised window that moves.
    f.place();
    f.setWindowState(1);
    // Shown minimised and without activation, so that the start does not take the focus from the
    // program the user works in.
    f.showNoActivate();
    tim7setTimer(*f.Timer1);
    // Failure to serve the topic is only reported; the start goes on.
    if (!f.serve()) std::fprintf(stderr, "reportdesk: temat DDETalk niedostępny\n");
    // 7.
    ft7formLoad(f);
    pl7connect(QStringLiteral("SOLVSHELL"), 0);
    // The hot line is linked only when the connection stands; without it the start goes on too.
    if (pl7connected()) pl7linkItem(*f.HotLine, plugSuiteLineItem());
    ft7linkReady();
    // 8.
    fl4optSet(FL4_NOBOX | FL4_QUIET);
    // 9.
    tim7putAction(QStringLiteral("CHECKCOMMAND"), 1500);
    return 0;
}

int rp7main(int argc, char** argv)
{
    // Must exist before rp7start, which creates widgets.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("reportdesk"));
    rp7install();
    if (rp7start() != 0) return 0;
    return app.exec();
}
