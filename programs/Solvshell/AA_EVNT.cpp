#include "programs/Solvshell/AA_EVNT.h"

#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/AccessControl.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/MVC_PGPL.h"
#include "programs/Solvshell/MoreFrm.h"
#include "programs/Solvshell/OptFrm.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"
#include "uiext/MV_MENU.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/control.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/system/sysproc.h"
#include "platform/text/ini.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

const char* const kSh4SupplierText
    = "System obsługi firmy handlowej: sprzedaż, zakupy, magazyny, płatności, rozrachunki i księga "
      "przychodów i rozchodów.";

std::function<void(const QString&)> sh4helpOpener
    = [](const QString& page) { QDesktopServices::openUrl(QUrl::fromLocalFile(page)); };

namespace {

const QString kSuite = QStringLiteral("Solvanta");

QString folderText() { return ini4programFolderText(); }
bool exists(const char* file) { return sysproc::programExists(ini4programFolder(), QString::fromLatin1(file)); }

void phase1002()
{
    sh4FirstRun();
    a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
    a4setSettingsFile(ini4.path);
    a4SysDefaults();
    AbLogoFrm& logo = abLogoFrm();
    passFrmSplash = &logo;
    logo.show();
    QCoreApplication::processEvents(); // painted before the login
}

void phase1003()
{
    a4ReadAskPassword();
    if (!a4Login(sh4DataSetName())) {
        abLogoUnload();
        passFrmSplash = nullptr;
        appEnd();
    }
}

void setBarCaption(const QString& name)
{
    QuickFrm& bar = quickFrm();
    if (sh4.baseCaption.isEmpty()) sh4.baseCaption = bar.caption();
    bar.setCaption(name.isEmpty() ? sh4.baseCaption : sh4.baseCaption + QStringLiteral(" (dane: ") + name + ")");
}

void phase1005()
{
    setBarCaption(sh4DataSetName());
    if (!sh4.menuShown) sh4ShowMenus(false);
    sh4ArmReportDesk();
    sh4ArmReindex(sh4.reindexTime);
    if (sh4.firstRun && exists("firma.exe")) {
        sh4startProgram(QStringLiteral("firma.exe"), {}, QStringLiteral("normal"));
        QCoreApplication::processEvents();
    }
}

void splashShown()
{
    AbLogoFrm& logo = abLogoFrm();
    passFrmSplash = &logo;
    logo.show();
    QCoreApplication::processEvents();
}

void splashGone()
{
    abLogoUnload();
    passFrmSplash = nullptr;
}

// Starts a program of the program folder with a normal focused window; false when missing.
bool startOutside(const char* file, const QStringList& args = {})
{
    if (!exists(file)) return false;
    sh4startProgram(QString::fromLatin1(file), args, QStringLiteral("normal"));
    QCoreApplication::processEvents();
    return true;
}

void missingA(const QString& text)
{
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("NOFILE_IND"));
    ib7msg(QStringLiteral("W katalogu ") + folderText() + text, 16);
}

void missingB()
{
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("NOFILE_IND"));
    ib7show(16, QStringLiteral("W katalogu ") + folderText() + QStringLiteral(" brak pliku REINDEX.EXE."),
            QStringLiteral("Automatyczna reindeksacja nie jest możliwa. Aby ręcznie wymusić reindeksację należy z "
                           "katalogu ")
                + ini4.indexFolder
                + QStringLiteral(" na dysku wykasować wszytskie pliki indeksów o rozszeżeniu MDX. Będą one "
                                 "odbudowywane przy uruchamianiu aplikacji, które z nich korzystają."));
}

void missingC()
{
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("NOFILE_IND"));
    ib7show(16, QStringLiteral("W katalogu ") + folderText() + QStringLiteral(" brak pliku CHECKUP.EXE."),
            QStringLiteral("Diagnostyka baz danych nie jest możliwa."));
}

// The announcement before an operation on the data files: the programs are told to end,
// and the operation waits until none of them holds the suite's line any more, asking as the
// suite's end does past the wait's limit. Whether the operation may run: a program whose user
// kept it running, or "Nie" to the wait, gives it up (no table is worked on while a program
// holds it open).
bool announceAndWait()
{
    sh4Broadcast();
    return sh4WaitForProgramsAsking(QStringLiteral(
        "Operacja zostanie wykonana dopiero po zakończeniu pracy wszystkich programów. 'Nie' - operacja nie "
        "zostanie wykonana."));
}

// The pages of the help folder ("Podrecznik" beside the programs, in place of the help file).
void openHelp(const QString& page)
{
    const QString folder = ini4programFolder() + QStringLiteral("/Podrecznik");
    QString path = folder + QLatin1Char('/') + page;
    if (!QFileInfo::exists(path)) path = folder + QStringLiteral("/index.html");
    if (!QFileInfo::exists(path)) {
        suiteBeep();
        ib7msg(QStringLiteral("Nie można otworzyć podręcznika użytkownika: w katalogu ") + folder
                   + QStringLiteral(" brak pliku ") + page + QLatin1Char('.'),
               64);
        return;
    }
    if (sh4helpOpener) sh4helpOpener(path);
}

// The first desktop calculator found on the machine; none found, nothing happens.
void calculator()
{
    for (const char* name : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (path.isEmpty()) continue;
        QProcess::startDetached(path, {});
        return;
    }
}

// "ONTOP": the mark of the entry that carries the command is inverted, and the bar follows it.
void onTop(forms::Control* control)
{
    forms::Menu* entry = dynamic_cast<forms::Menu*>(control);
    if (!entry && control) entry = dm7find(control->parentForm(), QStringLiteral("ONTOP"));
    if (!entry) return;
    entry->setChecked(!entry->checked());
    forms::Form& form = entry->parentForm();
    form.setTopmost(entry->checked());
}

} // namespace

int16 sh4Command(forms::Control* control, int16, const QString& text)
{
    const QString w = ut7item(text, 1);
    auto is = [&w](const char* c) { return w == QLatin1String(c); };
    if (w.startsWith(QLatin1String("PATHS"))) {
        sh4SwitchDataSet(int(ut7val(w.mid(5))));
    } else if (is("ABOUT")) {
        sh4About();
    } else if (is("HELP_SPIS")) {
        openHelp(QStringLiteral("index.html"));
    } else if (is("HELP_INDEKS")) {
        openHelp(QStringLiteral("indeks.html"));
    } else if (is("HELP_NEW")) {
        openHelp(QStringLiteral("nowosci.html"));
    } else if (is("HELP_ONHELP")) {
        openHelp(QStringLiteral("pomoc.html"));
    } else if (is("LOGIN")) {
        sh4NewLogin();
    } else if (is("OPTIONS")) {
        forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
        optFrmShow();
        forms::Screen::setMousePointer(forms::mousePointer::Default);
    } else if (is("MORE")) {
        if (control) sh4More(*control);
    } else if (is("MOREESC")) {
    } else if (is("ADMIN")) {
        acf_ControlShow(); // refuses without right 1 itself
    } else if (is("PASSCHANGE")) {
        a4ChangePassword();
    } else if (is("ONTOP")) {
        onTop(control);
    } else if (is("BACKUP")) {
        // The programs are told to end only once the user chose to archive.
        sh4Archive(announceAndWait);
    } else if (is("SOS")) {
        if (!a4checkRight(0)) return 1;
        sh4Restore(announceAndWait);
    } else if (is("KALK")) {
        calculator();
    } else if (is("LEDGERPOST")) {
        if (!a4checkRight(18)) return 1;
        if (!startOutside("ledgerpost.exe")) missingA(QStringLiteral(" brak pliku LEDGERPOST.EXE."));
    } else if (is("IMPORT")) {
        if (!startOutside("import.exe")) missingA(QStringLiteral(" brak pliku IMPORT.EXE."));
    } else if (is("REINDEX")) {
        if (!a4checkRight(0)) return 1;
        if (announceAndWait() && !startOutside("reindex.exe")) missingB();
    } else if (is("CHECKUP")) {
        if (!a4checkRight(0)) return 1;
        if (announceAndWait() && !startOutside("checkup.exe")) missingC();
    } else if (is("FLHCONVERT")) {
        if (!startOutside("tipmorph.exe")) suiteBeep();
    } else if (is("DANEFIRMY")) {
        if (!a4checkRight(0)) return 1;
        if (!startOutside("firma.exe")) suiteBeep();
    } else if (is("SEEDBASE")) {
        if (!startOutside("seedbase.exe")) suiteBeep();
    } else if (is("PANEL")) {
        sh4Panel();
    } else if (is("ICONS")) {
        sh4Icons();
    } else {
        return 0;
    }
    return 1;
}

void sh4CommandRest(forms::Control* control)
{
    int form = 0;
    if (control) fr7formNumber(control->parentForm(), &form);
    if (form == kQuickFrmNumber || form == kMoreFrmNumber) {
        const QString text = evntS[0];
        const QString w = ut7item(text, 1);
        if (w == QLatin1String("RUN")) {
            pgplRun(ut7item(text, 2), PGPL_START | PGPL_REPORT);
            moreUnload();
        } else if (w == QLatin1String("MENU")) {
            sh4Menu();
        } else if (w == QLatin1String("KONIEC")) {
            moreUnload();
            appEnd();
        }
        return;
    }
    sh4FormCommand(control);
}

void sh4FormCommand(forms::Control* control)
{
    int form = 0;
    if (control) fr7formNumber(control->parentForm(), &form);
    // A copy: the focus changes below raise events that reuse the event texts.
    const QString command = evntS[0];
    switch (form) {
        case 3: a4LoginCommand(command); break;
        case 4:
            if (command == QLatin1String("=OK")) {
                sh4SaveOptions();
                optFrmUnload();
            } else if (command == QLatin1String("=ANULUJ")) {
                optFrmUnload();
            }
            break;
        case 5: acf_Command(command); break;
        default: break;
    }
}

void sh4ShowMenus(bool show)
{
    QuickFrm& bar = quickFrm();
    dm7Init(2, 6);
    dm7BeginForm(bar);
    const int16 r = raiseEvent(1010, EVSRC_GENERAL, 0);
    if (show && r != 0) {
        dm7Build(bar);
        sh4GateMenus();
    }
}

void sh4BuildMenus()
{
    auto item
        = [](const char* caption, const char* tag) { dm7AddItem(QString::fromUtf8(caption), QString::fromUtf8(tag)); };
    dm7AddTitle(QStringLiteral("S&ystem"), QString());
    item("&Zmiana użytkownika", "FB<C LOGIN>");
    item("-", "");
    item("Zmiana &hasła", "FB<C PASSCHANGE><H 23>");
    bool named = false;
    for (int j = 1; j <= 10; ++j) named = named || !ut7item(sh4.dataSets[j], 1).trimmed().isEmpty();
    if (named) item("-", "");
    for (int j = 1; j <= 10; ++j) {
        const QString name = ut7item(sh4.dataSets[j], 1).trimmed();
        if (!name.isEmpty()) dm7AddItem(name, QStringLiteral("FB <C PATHS%1>").arg(j));
    }
    item("-", "");
    item("&Koniec pracy  CTR+X", "FB<C KONIEC><H 3>");

    dm7AddTitle(QStringLiteral("&Aplikacje"), QString());
    item("&Dokumenty", "FB<C RUN,DOKUMENT><H 10>");
    item("-", "");
    item("&Towary i usługi", "FB<C RUN,TOWARY><H 11>");
    item("&Należności", "FB<C RUN,DUESBOOK><H 12>");
    item("&Płatności", "FB<C RUN,KASA><H 13>");
    item("&Kontrahenci", "FB<C RUN,OSOBY><H 15>");
    item("&Rozliczenia", "FB<C RUN,ROZLICZ><H 17>");
    if (exists("taxbook.exe")) item("&Księga P-R", "FB<C RUN,TAXBOOK>");
    item("-", "");
    item("&Magazyny", "FB<C RUN,MAGAZYNY><H 16>");
    item("Ra&baty", "FB<C RUN,RABATY><H 14>");
    item("&Słownik", "FB<C RUN,SLOWNIK><H 18>");
    if (exists("taxwords.exe")) item("Słownik księgi PR", "FB<C RUN,TAXWORDS><H 18>");
    item("-", "");
    if (exists("tillwire.exe")) item("Kasy &fiskalne", "FB<C RUN,TILLWIRE>");
    item("Ka&lkulator", "FB<C KALK><H 19>");

    dm7AddTitle(QStringLiteral("&Specjalne"), QString());
    item("&Ustawienia...", "FB<C OPTIONS><H 9>");
    item("A&dministacja...", "FB<C ADMIN><H 24><ADM1>");
    item("-", "");
    item("&Import dokumentów", "FB <C IMPORT>");
    if (exists("ledgerpost.exe")) item("&Eksport do FK", "FB <C LEDGERPOST><EXP>");
    item("-", "");
    item("Dane &firmy", "FB<C DANEFIRMY><ADM4>");
    item("-", "");
    item("&Archiwizacja danych", "FB <C BACKUP><H 7>");
    item("&Odtworzenie archiwum", "FB <C SOS><H 5><ADM2>");
    item("&Reindeksacja baz danych", "FB <C REINDEX><H 26><ADM3>");
    if (exists("checkup.exe")) item("&Diagnostyka baz danych", "FB<C CHECKUP><H 29><ADM5>");
    item("-", "");
    item("Pokazuj &panel ikon", "FB <C PANEL><H 27>");
    dm7SetChecked(sh4.iconsShown ? -1 : 0);

    dm7AddTitle(QStringLiteral("    &Pomoc"), QString());
    item("&Spis treści         F1", "FB<C HELP_SPIS>");
    item("&Indeks pomocy", "FB<C HELP_INDEKS>");
    item("&Co nowego...", "FB<C HELP_NEW>");
    item("&Jak korzysyać z pomocy", "FB<C HELP_ONHELP>");
    item("-", "");
    item("&o SOLVANTA...", "FB<C ABOUT>");
}

void sh4GateMenus()
{
    QuickFrm& bar = quickFrm();
    const int all = a4hasRight(0) ? -1 : 0;
    dm7SetItem(bar, QStringLiteral("<ADM1>"), 1, a4hasRight(1) ? -1 : 0, QString());
    for (const char* mark : {"<ADM2>", "<ADM3>", "<ADM4>", "<ADM5>"})
        dm7SetItem(bar, QString::fromLatin1(mark), 1, all, QString());
    dm7SetItem(bar, QStringLiteral("<EXP>"), 1, a4hasRight(18) ? -1 : 0, QString());
}

sh4LoggedIn sh4KeepLogin() { return sh4LoggedIn{a4User, a4AskPassword}; }

void sh4RestoreLogin(const sh4LoggedIn& kept)
{
    a4User = kept.user;
    a4AskPassword = kept.askPassword;
    if (quickFrmExists() && sh4.menuShown) sh4GateMenus();
}

namespace {

// A program as the bar's "&Aplikacje" menu names it ("Rozliczenia"), else by the name it
// runs under (upper case).
QString programNamed(const QString& application)
{
    const QString name = application.toUpper();
    forms::Menu* entry
        = quickFrmExists() ? dm7find(quickFrm(), QStringLiteral("<C RUN,") + name + QLatin1Char('>')) : nullptr;
    return entry ? entry->caption().remove(QLatin1Char('&')) : name;
}

// The programs that still run, as the bar names them: the user's programs while any of them
// holds HotLine; else the service programs (the report manager, the tip server), which end
// after them.
QStringList runningProgramsNamed()
{
    const bool users = sh4linkedPrograms() > 0;
    QStringList named;
    for (const QString& name : sh4runningPrograms()) {
        const bool service = name == QLatin1String("TIPSERVER") || name == QLatin1String("REPORTDESK");
        if (service != users) named << programNamed(name);
    }
    return named;
}

// A program whose user cancelled its end: the user is told which one; what was asked for
// does not happen.
void tellProgramKept(const QString& application)
{
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("PLG_ENDKEPT"));
    ib7show(48,
            QStringLiteral("Program ") + programNamed(application)
                + QStringLiteral(" nie zakończył pracy: jego zamknięcie zostało anulowane."),
            QStringLiteral("Operacja nie została wykonana, pracuje dalej dotychczasowy użytkownik. Aby ją "
                           "wykonać, należy najpierw zakończyć pracę w tym programie."));
}

// Past the wait's limit with programs still linked: whether the user waits on for them.
// afterWait tells what comes once they have ended and what "Nie" does instead.
bool waitOnForPrograms(const QString& afterWait)
{
    const QStringList names = runningProgramsNamed();
    QString title;
    if (names.size() == 1)
        title = QStringLiteral("Nie zakończył jeszcze pracy program: ") + names[0];
    else if (!names.isEmpty())
        title = QStringLiteral("Nie zakończyły jeszcze pracy programy: ") + names.join(QStringLiteral(", "));
    else if (const int linked = sh4linkedPrograms() > 0 ? sh4linkedPrograms() : sh4linkedServices(); linked == 1)
        title = QStringLiteral("Nie zakończył jeszcze pracy program połączony z systemem");
    else
        title = QStringLiteral("Nie zakończyły jeszcze pracy programy połączone z systemem (%1)").arg(linked);
    title += QStringLiteral(". Czekać dalej?");
    suiteBeep();
    ib7setNext(0, 1, QStringLiteral("PLG_WAITEND"));
    return ib7show(36, title, QStringLiteral("Program może czekać na odpowiedź swojego użytkownika. ") + afterWait)
        == IB7_YES;
}

} // namespace

bool sh4WaitForProgramsAsking(const QString& afterWait)
{
    while (!sh4WaitForPrograms(0)) {
        // Given up: the service programs no longer take what they are asked for as asked
        // at the end (the suite's end that goes on without the programs tells them again).
        if (!sh4endKeptBy().isEmpty()) {
            sh4EndAnnouncedGivenUp();
            tellProgramKept(sh4endKeptBy());
            return false;
        }
        if (!waitOnForPrograms(afterWait)) {
            sh4EndAnnouncedGivenUp();
            return false;
        }
    }
    return true;
}

void sh4NewLogin()
{
    const sh4LoggedIn before = sh4KeepLogin();
    sh4Broadcast();
    // The next user logs in once the programs have ended: a program that asks its user
    // something at its end is answered by the user who worked in it. Past the wait's limit
    // the user is told which programs still run and waits on for them, or gives the change
    // up: then the user logged in stays, as he was.
    if (!sh4WaitForProgramsAsking(
            QStringLiteral("Nowy użytkownik zostanie zalogowany dopiero po zakończeniu pracy wszystkich programów. "
                           "'Nie' - zmiana użytkownika nie nastąpi, pracuje dalej dotychczasowy użytkownik."))) {
        sh4RestoreLogin(before);
        return;
    }
    splashShown();
    const bool ok = a4Login(sh4DataSetName());
    splashGone();
    if (!ok) {
        appEnd();
        return;
    }
    if (sh4.menuShown) sh4GateMenus();
    sh4ArmReportDesk();
}

void sh4SwitchDataSet(int n)
{
    if (n < 1 || n > 10) return;
    QuickFrm& bar = quickFrm();
    if (sh4.baseCaption.isEmpty()) sh4.baseCaption = bar.caption();
    const QString caption = bar.caption();
    const QString data = ini4.dataFolder;
    const QString set = sh4.dataSets[n];
    QString name = ut7item(set, 1).trimmed();
    if (forms::Menu* entry = dm7find(bar, QStringLiteral("<C PATHS%1>").arg(n))) name = entry->caption();
    bar.setCaption(sh4.baseCaption + QStringLiteral(" (dane: ") + name + QStringLiteral(")"));
    const QString folder = ut7item(set, 2).trimmed();
    if (!folder.isEmpty()) ini4.dataFolder = ut7addSlash(folder);
    a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
    const sh4LoggedIn before = sh4KeepLogin();
    // The switch undone: the data folder, the user logged in and the bar's caption as they were.
    auto undo = [&] {
        ini4.dataFolder = data;
        a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
        sh4RestoreLogin(before);
        splashGone();
        bar.setCaption(caption);
    };
    sh4Broadcast();
    // As for a change of user: the login comes once the programs of the user logged in have
    // ended, so that one asking its user something at its end is answered by him; "Nie" past
    // the wait's limit undoes the switch.
    if (!sh4WaitForProgramsAsking(
            QStringLiteral("Zmiana danych nastąpi dopiero po zakończeniu pracy wszystkich programów. 'Nie' - "
                           "zmiana danych nie nastąpi, pracuje dalej dotychczasowy użytkownik na dotychczasowych "
                           "danych."))) {
        undo();
        return;
    }
    splashShown();
    if (!a4Login(name)) {
        undo();
        return;
    }
    if (sh4.menuShown) sh4GateMenus();
    tim7delAction(QStringLiteral("MHIDELOGO"));
    tim7putDelayed(QStringLiteral("MHIDELOGO"), 2000);
    bool wrote = false;
    if (!folder.isEmpty()) {
        ini4.dataFolder = ut7addSlash(folder);
        ini::writeString(ini4.path, kSuite, QStringLiteral("KatalogDanych"), ini4.dataFolder);
        wrote = true;
    }
    QString index = ut7item(set, 3).trimmed();
    if (index.isEmpty()) index = folder;
    if (!index.isEmpty()) {
        ini4.indexFolder = ut7addSlash(index);
        ini::writeString(ini4.path, kSuite, QStringLiteral("KatalogIndeksów"), ini4.indexFolder);
        wrote = true;
    }
    if (!wrote) return;
    // The programs were ended before the switch; this second notice, without a wait, ends
    // the service programs with them.
    sh4Broadcast();
    sh4EndServices();
    ib7msg(QStringLiteral("Zmienione zostały ścieżki dostępu do danych SOLVANTA. Nowe dane będą dostępne w "
                          "aplikacjach od momentu ich ponownego uruchomienia."),
           64);
    ini4ReadTypAplikacji();
    sh4ArmReportDesk();
}

void sh4About()
{
    ft7boxFrm& box = ft7boxForm();
    box.load();
    box.Picture1->setPicture(sh4logo());
    const int sh = forms::Screen::height();
    box.move((forms::Screen::width() - 4800) / 2, int(std::lround(0.66 * (sh - 5000))), 4800, 5000);
    box.lTitle->setCaption(QStringLiteral("SOLVANTA"));
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if ((ini4.typAplikacji & 7) == 1) text += QStringLiteral("(dla branży księgarskiej)") + crlf;
    if (ini4.typAplikacji & 8) text += QStringLiteral("(dla sprzedawców detalicznych)") + crlf;
    if (ini4.typAplikacji != 0) text += crlf;
    text += crlf + crlf + QString::fromUtf8(kSh4SupplierText);
    box.tText->setText(text);
    ut7showForm(box, 1);
}

void sh4Phase(int16& code, int16&, int16&, int16& result, bool& handled)
{
    switch (code) {
        case EVNT_COMMAND: {
            const QString text = evntS[0];
            result = sh4Command(qobject_cast<forms::Control*>(evntO[0]), 0, text);
            handled = result != 0;
            return;
        }
        case EVNT_TIMER: sh4TimedAction(evntS[0]); return;
        case EVNT_DDE_COMMAND: sh4UserItem(); return;
        case EVNT_INI_LOADED: sh4ReadSettings(); return;
        default: break;
    }
    if (code < 1000 || code > 1014) return;
    handled = true;
    switch (code) {
        case 1001:
            result = 1; // the splash is shown at phase 1002, after the settings
            break;
        case 1002: phase1002(); break;
        case 1003: phase1003(); break;
        case 1005: phase1005(); break;
        case 1010:
            sh4BuildMenus();
            result = -1;
            break;
        case 1011:
        case 1012: result = int16(sh4FillIcons()); break;
        default: break; // 1000 keeps the second-copy test, 1014 declines the icon animation
    }
}

void sh4Hook(int16& code, int16& source, int16& handle, int16& result)
{
    bool handled = false;
    sh4Phase(code, source, handle, result, handled);
    if (handled) return;
    switch (code) {
        case EVNT_COMMAND: sh4CommandRest(qobject_cast<forms::Control*>(evntO[0])); break;
        case EVNT_TIMER:
            if (evntS[0] == QLatin1String("MHIDELOGO")) splashGone();
            if (evntS[0] == QLatin1String("HIDEICONS")) moreUnload();
            break;
        case EVNT_DDE_COMMAND:
            result = int16(sh4AppState());
            sh4EndKeptCommand();
            break;
        case EVNT_INI_SAVE:
            sh4WriteBarOptions(evntS[0]);
            result = -1;
            break;
        case EVNT_INI_LOADED: sh4ReadBarOptions(); break;
        default: break;
    }
}
