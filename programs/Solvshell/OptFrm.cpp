/*
 * Shows and stores the program's settings, and runs the archive and restore commands kept among
 * them. Loading the form lays it out and calls sh4LoadOptions, which fills the controls from sh4,
 * ini4 and the settings file; sh4SaveOptions takes the same controls back. A changed data folder
 * is settled there by a new login, and a refused one brings the old folders back. The commands are
 * split into arguments, their placeholders are filled in, and only then is the program started.
 */
#include "programs/Solvshell/OptFrm.h"

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/FileForm.h"
#include "programs/Solvshell/MVC_PGPL.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"
#include "platform/system/autostart.h"
#include "platform/system/sysclock.h"
#include "platform/text/ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <cmath>
#include <functional>

namespace {

QPointer<OptFrm> g_options;
const QString kSuite = QStringLiteral("Solvanta");
// Line breaks of the archive and restore boxes: a line feed, then a carriage return.
const QString kBreak = QStringLiteral("\n\r");

// Never below 1, whatever the screen reports.
int px() { return std::max(1, forms::Screen::twipsPerPixelX()); }

// n is the running index of the Label array, shared by all tabs, so each call takes the next
// number.
forms::Label* tabLabel(OptFrm& f, int& n, const QString& text, int left, int top, int width)
{
    auto* l = f.add<forms::Label>(QStringLiteral("Label"), n++, f.Panel0);
    l->setCaption(text);
    l->setBackStyle(0);
    l->move(left, top, width, 255);
    return l;
}

void writeSuite(const QString& key, const QString& value) { ini::writeString(ini4.path, kSuite, key, value); }

QString posixFolder(const QString& folder)
{
    // Without the trailing slash the result can be quoted in a command and have "/." appended. A
    // lone "/" is kept.
    QString p = ini4posix(folder);
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

} // namespace

// Controls are added tab by tab, each group while its tab is the current one, so a setTab call has
// to stay ahead of the controls that follow it. fr7setupForm comes after all of them, and the load
// and unload handlers it may have left are wrapped, not replaced.
OptFrm::OptFrm() : Form(QStringLiteral("OptFrm"))
{
    setCaption(QStringLiteral("Ustawienia programu"));
    setBorderStyle(forms::borderStyle::FixedDialog);
    setKeyPreview(true);
    move(0, 0, 8400, 4500);
    Panel0 = add<forms::TabControl>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 15, 6900, 4200);
    Panel0->setTabs(4);
    const char* tabs[4] = {"&Uruchamianie", "&Wersja", "&Katalogi", "&Inne"};
    for (int i = 0; i < 4; ++i) Panel0->setTabCaption(i, QString::fromUtf8(tabs[i]));
    int labels = 0;

    Panel0->setTab(0);
    const char* spec[3]
        = {"Zamknij Windows wraz z Zarządcą", "Okno Zarządcy zawsze na wierzchu", "Uruchom Zarządcę wraz z Windows"};
    const char* specTags[3] = {"<P 0><H 74>", "<P 0><H 75>", "<P 0><H 73>"};
    // Places by index, not by order on the screen: SpecOpt[2] stands first at 420, then 0 at 840
    // and 1 at 1260.
    const int specTop[3] = {840, 1260, 420};
    for (int i = 0; i < 3; ++i) {
        SpecOpt[i] = add<forms::CheckBox>(QStringLiteral("SpecOpt"), i, Panel0);
        SpecOpt[i]->setCaption(QString::fromUtf8(spec[i]));
        SpecOpt[i]->setTag(QString::fromLatin1(specTags[i]));
        SpecOpt[i]->move(360, specTop[i], 6000, 300);
    }
    tabLabel(*this, labels, QStringLiteral("Uruchom &Menedżera Wydruków po            sek."), 360, 1920, 6200);
    RdeskRun = add<forms::TextBox>(QStringLiteral("RdeskRun"), Panel0);
    RdeskRun->setMaxLength(2);
    RdeskRun->setTag(QStringLiteral("<P 0><H 76>"));
    RdeskRun->move(3120, 1860, 390, 315);
    tabLabel(*this, labels, QStringLiteral("Podpowiedzi pokazywane po                 sek/10  (0 - wyłączone)"), 360,
             2460, 6200);
    HelpTime = add<forms::TextBox>(QStringLiteral("HelpTime"), Panel0);
    HelpTime->setMaxLength(2);
    HelpTime->setTag(QStringLiteral("<P 0><H 77>"));
    HelpTime->move(2820, 2400, 420, 315);

    Panel0->setTab(1);
    const char* ver[2]
        = {"Dla hurtowników (dwa cenniki - hurtowy i detaliczny)", "Dla detalistów (jeden cennik sprzedaży)"};
    for (int i = 0; i < 2; ++i) {
        VerOpt[i] = add<forms::OptionButton>(QStringLiteral("VerOpt"), i, Panel0);
        VerOpt[i]->setCaption(QString::fromUtf8(ver[i]));
        VerOpt[i]->setTag(QStringLiteral("<P 0><H 78>"));
        VerOpt[i]->move(360, 600 + i * 480, 6200, 300);
    }

    Panel0->setTab(2);
    // The indexes have gaps (0, 1, 2 and 4 here, 7, 12 and 13 on the last tab). sh4LoadOptions and
    // sh4SaveOptions address the boxes by these same numbers.
    const struct {
        int index;
        const char* label;
        const char* tag;
    } folders[4] = {
        {0, "Główny katalog programu:", "CX <C 1, 4,2,2,0,0><P 0><H 80><P 0,3>"},
        {1, "Katalog baz danych:", "CX <C 2, 1,3,3,0,0><P 0><H 81><P 0,3>"},
        {2, "Katalog plików indeksowych dla baz danych:", "CX <C 3, 2,4,4,0,0><P 0><H 82><P 0,3>"},
        {4, "Lokalny katalog roboczy:", "CX <C 4, 3,1,1,0,0><P 0><H 83><P 0,3>"},
    };
    for (int k = 0; k < 4; ++k) {
        tabLabel(*this, labels, QString::fromUtf8(folders[k].label), 240, 300 + k * 840, 6300);
        Input[folders[k].index] = add<forms::TextBox>(QStringLiteral("Input"), folders[k].index, Panel0);
        Input[folders[k].index]->setTag(QString::fromLatin1(folders[k].tag));
        Input[folders[k].index]->move(240, 560 + k * 840, 6300, 315);
    }

    Panel0->setTab(3);
    tabLabel(*this, labels, QStringLiteral("Komenda &archiwizacji danych"), 240, 240, 6300);
    tabLabel(*this, labels, QStringLiteral("Komenda &odtworzenia archiwum"), 240, 960, 6300);
    const char* archiveTags[2]
        = {"CX <C 10, 12,11,11,0,0><P 0><H 84><P 0,4>", "CX <C 11, 10,12,12,0,0><P 0><H 85><P 0,4>"};
    for (int i = 0; i < 2; ++i) {
        Archive[i] = add<forms::ComboBox>(QStringLiteral("Archive"), i, Panel0);
        Archive[i]->setTag(QString::fromLatin1(archiveTags[i]));
        Archive[i]->move(240, 500 + i * 720, 6300, 315);
    }
    const struct {
        int index;
        const char* label;
        const char* tag;
        int width;
    } others[3] = {
        {7, "Data &rozpoczęcia pracy z Solvanta", "CX <C 12, 11,13,13,0,0><P 0><H 86><P 0,4>", 1440},
        {12, "Uruchamianie reindeksacji &codziennie o godz. (HH:MM)", "CX <C 13, 12,14,14,0,0><P 0><H 87><P 0,4>",
         1440},
        {13, "Nazwa &stanowiska", "CX <C 14, 13,0,10,0,0><P 0><H 88><P 0,4>", 2400},
    };
    for (int k = 0; k < 3; ++k) {
        tabLabel(*this, labels, QString::fromUtf8(others[k].label), 240, 1800 + k * 600, 4400);
        Input[others[k].index] = add<forms::TextBox>(QStringLiteral("Input"), others[k].index, Panel0);
        Input[others[k].index]->setTag(QString::fromLatin1(others[k].tag));
        // The boxes share a right edge at 6540: a width of 1440 starts at 5100, one of 2400 at
        // 4140.
        Input[others[k].index]->move(6540 - others[k].width, 1740 + k * 600, others[k].width, 315);
    }
    Panel0->setTab(0);

    const char* buttonTags[2] = {"FB<C=OK><K KEY_RETURN,1><M 1,0><H 71><! 0><- 71><* 1,+>",
                                 "FB<C=ANULUJ><K KEY_ESCAPE,0><M 1,1><H 72><! 0><- 71><* 1,+>"};
    for (int i = 0; i < 2; ++i) {
        msgFBut[i] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[i]->setTag(QString::fromLatin1(buttonTags[i]));
        kbfshowButton(*msgFBut[i]);
    }
    Logo = add<forms::Image>(QStringLiteral("Logo"));
    Logo->setTag(QStringLiteral("<H 2>"));
    Logo->setPicture(sh4logo());
    // The default button outside the visible area: its click is the Enter key on the form.
    RetKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    RetKey->setCaption(QString());
    RetKey->move(-2000, -2000, 300, 300);
    RetKey->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
        // Set again because fr7keyDown takes both by reference and may have changed them.
        key = 13;
        shift = 0;
        fr7keyUp(*this, key, shift);
    };

    fr7setupForm(*this, kOptFrmNumber);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        kb7formLoad(*this);
        cr7formLoad(*this);
        // Goes before the centring, since it changes the form's width.
        layoutOptions();
        const int sh = forms::Screen::height();
        // The top takes 40% of the free height: a screen of 11520 and a form of 4500 give 0.4 *
        // 7020 = 2808. A form taller than the screen starts at 0.
        move((forms::Screen::width() - width()) / 2, int(std::lround(0.4 * std::max(0, sh - height()))));
        Panel0->setTab(0);
        // Without right 0 only the first tab can be opened. The boxes of the other tabs are filled
        // all the same, because the save reads every tab.
        const bool all = a4hasRight(0);
        for (int i = 1; i < 4; ++i) Panel0->setTabEnabled(i, all);
        // Reaches the form through optFrm(), so the load must not happen inside the constructor,
        // while g_options is still empty.
        sh4LoadOptions();
    };
    auto unloading = onUnload;
    onUnload = [this, unloading](int& cancel) {
        if (unloading) unloading(cancel);
        kb7formUnload(*this);
        cr7formUnload(*this);
    };
}

void OptFrm::layoutOptions()
{
    const int frame = width() - scaleWidth();
    const int bw = msgFBut[0]->width();
    // The button column stands right of the tabs. With buttons 1680 wide and 15 twips to a pixel
    // the inner width is 6900 + 1680 - 45 = 8535, and the tab control below gets 8535 - 1680 + 30
    // = 6885, reaching 2 pixels under the column.
    setWidth(6900 + bw + frame - 3 * px());
    int top = 450;
    for (forms::Image* b : msgFBut) {
        // Placed against the inner width, so setWidth has to come first. Each button starts 60
        // twips below the previous one.
        b->move(scaleWidth() - b->width(), top);
        kbfshowButton(*b);
        b->setVisible(true);
        top += b->height() + 60;
    }
    // The logo in the buttons' column, as wide as the buttons.
    Logo->setStretch(true);
    // Keeps the proportion 112 to 30: a button width of 1680 gives a height of 450.
    const int logoH = bw * 30 / 112;
    Logo->move(scaleWidth() - bw, scaleHeight() - logoH - 120, bw, logoH);
    Panel0->move(0, forms::Screen::twipsPerPixelY(), scaleWidth() - bw + 2 * px(),
                 scaleHeight() + 2 * forms::Screen::twipsPerPixelY());
}

OptFrm& optFrm()
{
    if (!g_options) g_options = new OptFrm();
    return *g_options;
}

bool optFrmExists() { return !g_options.isNull(); }

void optFrmShow()
{
    OptFrm& f = optFrm();
    // Loading fills the controls before the window is seen.
    f.load();
    ut7showForm(f, 0);
}

void optFrmUnload()
{
    if (!g_options) return;
    OptFrm* f = g_options;
    // Cleared first, so that during the unload optFrmExists already answers false; deletion is put
    // off until control is back in the event loop.
    g_options = nullptr;
    f->unload();
    f->deleteLater();
}

// Turns a stored date into the shown one: "20240229" gives "29.02.2024". A text of another length
// or an impossible day such as "20230229" gives an empty text.
QString sh4DateFromKey(const QString& text)
{
    if (text.size() != 8) return QString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The way back from a typed date: "5.3.24" gives "20240305". Day, month and year must all be
// numbers separated by dots; whatever cannot be a date gives an empty text, which callers have to
// expect.
QString sh4DateToKey(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3) return QString();
    bool okd = false, okm = false, oky = false;
    const int day = parts[0].trimmed().toInt(&okd);
    const int month = parts[1].trimmed().toInt(&okm);
    int year = parts[2].trimmed().toInt(&oky);
    if (!okd || !okm || !oky) return QString();
    // Two-digit years as the old platform read them: 00-29 this century, 30-99 the last.
    if (parts[2].trimmed().size() <= 2) year += year < 30 ? 2000 : 1900;
    const QDate d(year, month, day);
    if (!d.isValid()) return QString();
    // Days counted from 30 December 1899, so 1 January 1900 is 2. The limits also turn away years
    // typed with three characters: "024" is not expanded above, stays the year 24 and falls far
    // below the range.
    const qint64 serial = QDate(1899, 12, 30).daysTo(d);
    if (serial < -9998 || serial > 99998) return QString();
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The controls are written without regard to what they held, so a call discards unsaved typing.
// Settings the program holds in memory come from sh4 and ini4; the command lists, the start date
// and the workstation name are read from the file.
void sh4LoadOptions()
{
    OptFrm& f = optFrm();
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    // Asked of the system's autostart entry itself, not of a stored setting, so the box shows the
    // true state.
    f.SpecOpt[2]->setValue(autostart::exists(QString::fromLatin1(kSh4AutostartName)) ? 1 : 0);
    f.SpecOpt[0]->setValue(sh4.shutDown ? 1 : 0);
    f.SpecOpt[1]->setValue(sh4.alwaysOnTop ? 1 : 0);
    f.Input[0]->setText(ini4.mainFolder);
    f.Input[1]->setText(ini4.dataFolder);
    f.Input[2]->setText(ini4.indexFolder);
    f.Input[4]->setText(ini4.localFolder);
    const QString q = QStringLiteral("\"");
    const QString data = posixFolder(ini4.dataFolder);
    // With no command set, two samples for the current data folder are written as Arch1 and Arch2
    // to fill the list. The first also becomes the command in memory; it reaches
    // ArchiwizacjaDanych only when the options are saved. The quotes keep a folder with blanks in
    // one argument.
    if (ini4.archiveCommand.isEmpty()) {
        const QString arch1
            = QStringLiteral("cp -a ") + q + data + QStringLiteral("/.") + q + QStringLiteral(" <PATH>");
        ini4.archiveCommand = arch1;
        writeSuite(QStringLiteral("Arch1"), arch1);
        writeSuite(QStringLiteral("Arch2"), QStringLiteral("tar -cf <FILE> -C ") + q + data + q + QStringLiteral(" ."));
    }
    if (ini4.restoreCommand.isEmpty()) {
        const QString darch1 = QStringLiteral("cp -a <PATH>/. ") + q + data + q;
        ini4.restoreCommand = darch1;
        writeSuite(QStringLiteral("DArch1"), darch1);
        writeSuite(QStringLiteral("DArch2"), QStringLiteral("tar -xf <FILE> -C ") + q + data + q);
    }
    for (int i = 0; i < 2; ++i) {
        forms::ComboBox* box = f.Archive[i];
        box->clear();
        const QString prefix = i == 0 ? QStringLiteral("Arch") : QStringLiteral("DArch");
        for (int n = 1; n <= 100; ++n) {
            const QString v = ut7iniGet(kSuite, prefix + QString::number(n), QString(), ini4.path);
            // The list ends at the first missing number: with Arch1, Arch2 and Arch4 in the file
            // only two are offered.
            if (v.isEmpty()) break;
            box->addItem(v);
        }
        // Set after the list is filled, so the command in use is shown even when it is not one of
        // the entries.
        box->setText(i == 0 ? ini4.archiveCommand : ini4.restoreCommand);
    }
    bool found = false;
    const QString start = ini::readString(ini4.path, kSuite, QStringLiteral("SysStart"), QString(), &found);
    // found tells a missing key from an unreadable value: the first offers today, the second an
    // empty box. Today has eight characters ("05.03.24"), the length sh4SaveOptions takes; a
    // stored date is shown with ten and so is left alone by the save.
    f.Input[7]->setText(found ? sh4DateFromKey(start) : sysclock::today().toString(QStringLiteral("dd.MM.yy")));
    f.Input[12]->setText(sh4.reindexTime);
    f.Input[13]->setText(ut7iniGet(kSuite, QStringLiteral("Stanowisko"), QString(), ini4.path));
    // The delay in tenths of a second; 0 (balloons off) is shown as 0, as the label says.
    f.HelpTime->setText(QString::number(std::lround(std::max(0, sh4.balloonDelay) / 100.0)));
    f.RdeskRun->setText(QString::number(sh4.reportDelay));
    // Bit 8 alone decides between the two versions.
    const bool retail = (ini4.typAplikacji & 8) != 0;
    f.VerOpt[1]->setValue(retail);
    f.VerOpt[0]->setValue(!retail);
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}

namespace {

// The rebuild time as stored: empty when it is not an hour 0-23 with minutes 0-59.
QString checkedTime(const QString& typed)
{
    // The first character must be a digit, which keeps out signs and words. "7" and "07:30" pass
    // and are returned as typed; "24:00", "7:60" and "7:" give an empty text.
    const QString t = typed.trimmed();
    if (t.isEmpty() || !t[0].isDigit()) return QString();
    const double hour = ut7val(t);
    if (hour < 0 || hour > 23) return QString();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const double minute = t.mid(colon + 1).trimmed().toDouble(&ok);
        if (!ok || minute < 0 || minute > 59) return QString();
    }
    return t;
}

void makeFolder(const QString& folder)
{
    const QString p = ini4posix(folder);
    // Makes the last level only, so the parent has to exist. An empty path or an existing folder
    // is passed over, and a failure is not reported.
    if (!p.isEmpty() && !QFileInfo(p).isDir()) QDir().mkdir(p);
}

} // namespace

// Takes the controls back in a fixed order: simple settings first, then the data folder with its
// login, and the trading profile last, since that one belongs in whichever data folder is finally
// in use. The form is hidden, not unloaded, so its boxes can be read throughout.
void sh4SaveOptions()
{
    OptFrm& f = optFrm();
    f.hide();
    const QString autostartName = QString::fromLatin1(kSh4AutostartName);
    if (f.SpecOpt[2]->value() == 1)
        autostart::set(autostartName, ini4programFolder() + QStringLiteral("/Solvshell"));
    else
        autostart::remove(autostartName);
    sh4.shutDown = f.SpecOpt[0]->value() == 1;
    sh4.alwaysOnTop = f.SpecOpt[1]->value() == 1;
    if (quickFrmExists()) quickFrm().setTopmost(sh4.alwaysOnTop);
    // From here every failure is left alone and the next step runs.
    if (!f.Input[0]->text().isEmpty()) {
        // An emptied box keeps the main folder as it was.
        ini4.mainFolder = ut7addSlash(f.Input[0]->text());
        writeSuite(QStringLiteral("KatalogGłówny"), ini4.mainFolder);
        makeFolder(ini4.mainFolder);
    }
    // Kept for the way back. The new folders count in memory from here on, but are written to the
    // settings file only after the login on the new data has succeeded.
    const QString oldData = ini4.dataFolder, oldIndex = ini4.indexFolder;
    ini4.dataFolder = ut7addSlash(f.Input[1]->text());
    ini4.indexFolder = ut7addSlash(f.Input[2]->text());
    ini4.localFolder = ut7addSlash(f.Input[4]->text());
    writeSuite(QStringLiteral("KatalogLokalny"), ini4.localFolder);
    for (const QString* folder : {&ini4.mainFolder, &ini4.dataFolder, &ini4.indexFolder, &ini4.localFolder})
        makeFolder(*folder);
    if (!f.Archive[0]->text().isEmpty()) {
        ini4.archiveCommand = f.Archive[0]->text();
        writeSuite(QStringLiteral("ArchiwizacjaDanych"), ini4.archiveCommand);
    }
    if (!f.Archive[1]->text().isEmpty()) {
        ini4.restoreCommand = f.Archive[1]->text();
        writeSuite(QStringLiteral("OdtwarzanieDanych"), ini4.restoreCommand);
    }
    const QString date = f.Input[7]->text();
    if (date.size() == 8) {
        const QString key = sh4DateToKey(date);
        // An unreadable date gives an empty key, which counts as 0 and is not written. "01.01.95"
        // becomes 19950101 and passes, "01.01.94" does not, and the stored date then stays.
        if (key.toLongLong() > 19950000) writeSuite(QStringLiteral("SysStart"), key);
    }
    // The checked text, perhaps empty, is what is armed and stored, so a mistyped hour clears the
    // earlier one.
    sh4.reindexTime = checkedTime(f.Input[12]->text());
    sh4ArmReindex(sh4.reindexTime);
    ini::writeString(ini4.path, ini4.own, QStringLiteral("CzasIndeksów"), sh4.reindexTime);
    writeSuite(QStringLiteral("Stanowisko"), f.Input[13]->text().trimmed());
    // The box holds tenths of a second: 5 becomes 500, and 99 becomes 9900, cut to 5000. The
    // limits matter although the box takes only two characters.
    sh4.balloonDelay = std::clamp(static_cast<std::int32_t>(ut7val(f.HelpTime->text()) * 100), 0, 5000);
    ini::writeString(ini4.path, ini4.section, QStringLiteral("FLHActive"), QString::number(sh4.balloonDelay));
    fh7setBalloonDelay(sh4.balloonDelay); // the bar's own balloons follow at once
    sh4.reportDelay = std::clamp(static_cast<int>(ut7val(f.RdeskRun->text())), 0, 60);
    ini::writeString(ini4.path, ini4.own, QStringLiteral("CzasRaportów"), QString::number(sh4.reportDelay));

    // Compared in upper case and with the closing separator on both sides, so a change of letter
    // case or a left-out last separator does not force a new login.
    if (ini4.dataFolder.toUpper() != ut7addSlash(oldData).toUpper()) {
        // Must be taken before anything touches the login, as sh4RestoreLogin needs it if the
        // change falls through.
        const sh4LoggedIn before = sh4KeepLogin();
        sh4Broadcast();
        // As for a change of user: the login on the new data comes once the programs of the
        // user logged in have ended, so that one asking its user something at its end is
        // answered by him; "Nie" past the wait's limit keeps the folders as they were.
        const bool ended = sh4WaitForProgramsAsking(QStringLiteral(
            "Zmiana danych nastąpi dopiero po zakończeniu pracy wszystkich programów. 'Nie' - zmiana danych nie "
            "nastąpi, pracuje dalej dotychczasowy użytkownik na dotychczasowych danych."));
        bool loggedIn = false;
        if (ended) {
            // Has to precede a4Login, which is to work on the new data folder.
            a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
            AbLogoFrm& logo = abLogoFrm();
            passFrmSplash = &logo;
            logo.show();
            // Lets the logo be painted before the login takes over.
            QCoreApplication::processEvents();
            loggedIn = a4Login(sh4DataSetName());
        }
        // False both when the wait was refused and when the login failed; either way the old
        // folders return.
        if (loggedIn) {
            sh4ArmReportDesk();
            writeSuite(QStringLiteral("KatalogDanych"), ini4.dataFolder);
            writeSuite(QStringLiteral("KatalogIndeksów"), ini4.indexFolder);
        } else {
            suiteBeep();
            ib7msg(QStringLiteral("Zostały przywrócone poprzednie ustawienia scieżek do danych i indeksów."), 64);
            ini4.dataFolder = oldData;
            ini4.indexFolder = oldIndex;
            // The access module is pointed back at the old data before the former login is
            // restored, the same order as for a new one.
            a4setFolders(ini4programFolder(), ini4posix(ini4.dataFolder));
            sh4RestoreLogin(before);
        }
        if (quickFrmExists()) {
            QuickFrm& bar = quickFrm();
            // The plain caption is remembered once, so a second change of data replaces the "
            // (dane: ...)" part and does not add another.
            if (sh4.baseCaption.isEmpty()) sh4.baseCaption = bar.caption();
            const QString name = sh4DataSetName();
            bar.setCaption(name.isEmpty() ? sh4.baseCaption
                                          : sh4.baseCaption + QStringLiteral(" (dane: ") + name + QStringLiteral(")"));
            if (sh4.menuShown) sh4GateMenus();
        }
        // A pending action is removed first, so the delay starts afresh and the logo is hidden
        // once.
        tim7delAction(QStringLiteral("MHIDELOGO"));
        tim7putDelayed(QStringLiteral("MHIDELOGO"), 2000);
    }
    // Only bit 8 changes: a profile of 5 becomes 13 for retailers and 13 goes back to 5.
    if (f.VerOpt[1]->value())
        ini4.typAplikacji = std::int16_t(ini4.typAplikacji | 8);
    else
        ini4.typAplikacji = std::int16_t(ini4.typAplikacji & ~8);
    // Goes to the same Common.ini that ini4ReadTypAplikacji reads at the next start.
    ini::writeString(ini4posix(ini4.dataFolder) + QStringLiteral("/Common.ini"), kSuite, QStringLiteral("TypAplikacji"),
                     ini4typText());
}

// --- Commands with placeholders ----------------------------------------------------------

QStringList sh4SplitCommand(const QString& command)
{
    // Blanks and tabs separate the arguments outside quotes, and the quotes themselves are
    // dropped: cp -a "/x y/." <PATH> gives cp, -a, /x y/. and <PATH>. There is no escape for a
    // quote, and one left open runs to the end.
    QStringList args;
    QString current;
    // any tells a started argument from a gap, so "" yields an empty argument while several blanks
    // in a row yield none.
    bool inQuotes = false, any = false;
    for (const QChar c : command) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            any = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (any) args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) args << current;
    return args;
}

namespace {

// Replaces the first occurrence of each placeholder among the parts, in the fixed order;
// false when a choice was cancelled.
bool expandParts(QStringList& parts)
{
    // Taken once, so the day and the month come from the same date even around midnight.
    const QDate today = sysclock::today();
    // The values are functions, called only when their placeholder occurs, so a chooser opens just
    // for a command that needs it. <EXT1> is the last digit of the year and the month: March 2024
    // is "202403" and gives "403".
    const struct {
        const char* name;
        std::function<QString()> value;
    } placeholders[4] = {
        {"<DAY>", [&] { return today.toString(QStringLiteral("dd")); }},
        {"<EXT1>", [&] { return today.toString(QStringLiteral("yyyyMM")).mid(3, 3); }},
        {"<FILE>", [] { return fileForm().Pokaz(1, QStringLiteral("Plik do zapisu/odczytu archiwum")); }},
        {"<PATH>", [] { return fileForm().Pokaz(0, QStringLiteral("Katalog do zapisu/odczytu archiwum")); }},
    };
    for (int k = 0; k < 4; ++k) {
        const QString name = QString::fromLatin1(placeholders[k].name);
        for (QString& part : parts) {
            const qsizetype at = part.indexOf(name, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            const QString value = placeholders[k].value();
            // Only the two choosers can be cancelled. Parts already replaced stay so, and the
            // callers discard them on false.
            if (k >= 2 && value.isEmpty()) return false;
            part.replace(at, name.size(), value);
            // One replacement for each placeholder; a second <DAY> in the command stays as
            // written.
            break;
        }
    }
    return true;
}

void startCommand(const QStringList& args)
{
    if (args.isEmpty()) return;
    // Started directly and not through a shell, so wildcards, pipes and redirections reach the
    // program as plain text. The call does not wait for the program to finish, and the main folder
    // is its working folder.
    QProcess::startDetached(args.front(), args.mid(1), ini4posix(ini4.mainFolder));
    QCoreApplication::processEvents();
}

void noCommandBox(const QString& title, const QString& what, const QString& example)
{
    ib7setNext(0, 1, QStringLiteral("NOARCHCOMM"));
    // The example continues the sentence begun here, so its text has to start in the middle of
    // one.
    ib7show(0, title, what + kBreak + kBreak + QStringLiteral("Proszę wpisać komendę archiwizacji, która ") + example);
}

} // namespace

QString sh4ExpandCommand(const QString& command)
{
    // The whole command is a single part here, so the result is one text. "!" stands for a
    // cancelled choice.
    QStringList parts{command};
    return expandParts(parts) ? parts.front() : QStringLiteral("!");
}

QStringList sh4CommandArguments(const QString& command)
{
    // Split first and expanded afterwards: a chosen folder such as "/media/my disk" stays one
    // argument although the placeholder had no quotes around it.
    QStringList parts = sh4SplitCommand(command);
    if (!expandParts(parts)) return {QStringLiteral("!")};
    return parts;
}

// Asks, lets the user make his choices, and only then calls announce. A cancelled chooser
// therefore ends the matter before anything is announced, and an announce that answers false stops
// the start. An empty function is skipped.
void sh4Archive(const std::function<bool()>& announce)
{
    ib7setNext(0, 1, QString());
    const QString title = QStringLiteral("ARCHIWIZACJA DANYCH") + kBreak + QStringLiteral("Pamiętaj!") + kBreak
        + QStringLiteral("Dane mogą ulec uszkodzeniu!");
    const QString desc = QStringLiteral("Dlatego należy jak najczęściej robić kopie zapasowe.") + kBreak
        + QStringLiteral("Przygotuj sobie siedem zestawów dyskietek (jedna pomieści ok.7MB danych).") + kBreak
        + QStringLiteral("Oznacz je:") + kBreak
        + QStringLiteral("PONIEDZIAŁEK,ŚRODA,PIĄTEK,'1-szy','8-my','16-sty', '23-ci' i archiwizuj dane w dzień "
                         "odpowiadający oznaczeniu.")
        + QStringLiteral("Dzięki temu będziesz mógł(mogła) zawsze cofnąć się do prawidłowej kopii. ")
        + QStringLiteral("Polecamy dodatkowo sporządzać specjalną kopię z każdego miesiąca.") + kBreak + kBreak
        + QStringLiteral("ARCHIWIZUJEMY ?") + QString(50, QLatin1Char(' '));
    if (ib7show(100, title, desc) != IB7_YES) return;
    const QStringList args = sh4CommandArguments(ini4.archiveCommand);
    if (args == QStringList{QStringLiteral("!")}) return;
    const QString expanded = args.join(QLatin1Char(' ')).trimmed();
    // A command of "?" counts as not set, like an empty one, and leads to the box below.
    if (!expanded.isEmpty() && expanded != QLatin1String("?")) {
        if (announce && !announce()) return;
        startCommand(args);
        return;
    }
    noCommandBox(QStringLiteral("BRAK INFORMACJI O SPOSOBIE ARCHIWIZOWANIA DANYCH"),
                 QStringLiteral("System nie będzie mógł samodzielnie wykonywać kopii zapasowej danych."),
                 QStringLiteral("wykona kopię na dyskietce, taśmie streamera itp. (zależnie od konfiguracji TWOJEGO "
                                "komputera). Komendę wpisujemy w oknie ustawień SOLVANTA, po wybraniu sekcji "
                                "'Ustawienia systemowe'.")
                     + kBreak + QStringLiteral("Np.:") + kBreak
                     + QStringLiteral("xcopy c:\\mirva_dad\\dane\\*.db? a:\\") + QString(150, QLatin1Char(' ')));
}

namespace {

// The index files of a folder (every "*.CDX", any case), removed by name.
void removeIndexFiles(const QString& folder)
{
    // Looks at the text after the last dot, so "a.b.cdx" is removed too. Hidden files are
    // included, subfolders are not entered, and a missing folder is passed over.
    QDir dir(ini4posix(folder));
    if (!dir.exists()) return;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (fi.suffix().compare(QLatin1String("CDX"), Qt::CaseInsensitive) == 0) QFile::remove(fi.absoluteFilePath());
    }
}

} // namespace

// Follows the same path as sh4Archive, with the old index files removed between the announcement
// and the start of the command.
void sh4Restore(const std::function<bool()>& announce)
{
    ib7setNext(0, 1, QString());
    const QString title = QStringLiteral("Uwaga!!!") + kBreak
        + QStringLiteral("Możesz ZNISZCZYĆ najnowsze dane, czy odtworzyć dane z kopii zapasowej?");
    const QString desc
        = QStringLiteral("Odtworzenie danych z kopii zapasowej oznacza skasowanie najnowszych wersji baz danych.")
        + kBreak
        + QStringLiteral("W przypadku, gdy dane uległy uszkodzeniu jest to zło konieczne (i system sam to zgłosi) "
                         "znacznie lepsze niż całkowita strata danych. Dlatego kliknij 'TAK' tylko jeżeli masz po "
                         "temu specjalne powody.");
    if (ib7show(36, title, desc) != IB7_YES) return;
    const QStringList args = sh4CommandArguments(ini4.restoreCommand);
    if (args == QStringList{QStringLiteral("!")}) return;
    if (!args.join(QLatin1Char(' ')).trimmed().isEmpty()) {
        if (announce && !announce()) return;
        // Only after announce has agreed, so a refusal leaves the indexes in place, and before the
        // command starts, so index files it brings back are not deleted.
        removeIndexFiles(ini4.dataFolder);
        // When both texts name the same folder, whatever the letter case, one pass is enough.
        if (ini4.indexFolder.toUpper() != ini4.dataFolder.toUpper()) removeIndexFiles(ini4.indexFolder);
        // Changes the folder of the whole process: relative paths follow it, and the file chooser
        // starts there when it next loads.
        QDir::setCurrent(ini4posix(ini4.mainFolder));
        ib7showWait(QStringLiteral("PROSZĘ CZEKAĆ"),
                    QStringLiteral("Odtwarzam dane z kopii zapasowej.") + kBreak + kBreak + kBreak + kBreak
                        + QStringLiteral("KLIKNIJ 'OK' dopiero po skończeniu odtwarzania. (W przeciwnym przypadku "
                                         "system rozpozna znowu brak danych i będzie próbował odtwarzać dane jeszcze "
                                         "raz)"));
        startCommand(args);
        ib7close();
        return;
    }
    noCommandBox(QStringLiteral("BRAK INFORMACJI O SPOSOBIE ODTWARZANIA ZNISZCZONYCH DANYCH"),
                 QStringLiteral("System nie będzie mógł samodzielnie odtwarzać danych z kopii zapasowej."),
                 QStringLiteral("odtworzy dane z dyskietki, taśmy streamera itp. (zależnie od konfiguracji TWOJEGO "
                                "komputera) . Komendę wpisujemy w oknie ustawień SOLVANTA po wybraniu sekcji "
                                "'Ustawienia systemowe'.")
                     + kBreak + QStringLiteral("Np.:") + kBreak + QStringLiteral("xcopy a:\\*.db? c:\\mirva_dad\\dane")
                     + QString(150, QLatin1Char(' ')));
}
