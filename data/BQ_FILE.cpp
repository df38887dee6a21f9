#include "data/BQ_FILE.h"

#include "platform/forms/form.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

fl4Settings fl4;

namespace {

QString g_programFolder;
fl4Options g_options;
QPointer<forms::Form> g_mainWindow;

// The leading whole number of a text (0 when it does not start with one).
int leadingInt(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    qsizetype start = i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
    if (i == start) return 0;
    bool ok = false;
    int v = t.left(i).toInt(&ok);
    return ok ? v : 0;
}

// Raises event 160 with the path and the three sections, and takes them back.
void raiseOpen()
{
    evntS[0] = fl4.iniPath;
    evntS[1] = fl4.systemSection;
    evntS[2] = fl4.suiteSection;
    evntS[3] = fl4.ownSection;
    raiseEvent(EVNT_INI_OPEN, EVSRC_INI, 0);
    fl4.iniPath = evntS[0];
    fl4.systemSection = evntS[1];
    fl4.suiteSection = evntS[2];
    fl4.ownSection = evntS[3];
}

void deriveFolders()
{
    fl4.dataFolder = fl4.mainFolder + QStringLiteral("DANE\\");
    fl4.indexFolder = fl4.dataFolder;
    fl4.reportsFolder = fl4.mainFolder + QStringLiteral("RAPORTY\\");
    fl4.systemFolder = fl4.mainFolder + QStringLiteral("SYSTEM\\");
    fl4.localFolder = fl4.mainFolder + QStringLiteral("TEMP\\");
}

// The settings file named by the redirect key, or the default one.
void resolveRedirect()
{
    const QString redirect = ini::readString(fl4.iniPath, fl4.systemSection, fl4.suiteSection).trimmed();
    if (!redirect.isEmpty())
        fl4.iniPath = redirect;
}

QString defaultIniPath() { return fl4programFolder() + QStringLiteral("Solvshell.ini"); }

} // namespace

void fl4setProgramFolder(const QString& folder) { g_programFolder = folder; }

QString fl4programFolder()
{
    QString f = g_programFolder;
    if (f.isEmpty() && QCoreApplication::instance())
        f = QCoreApplication::applicationDirPath();
    if (f.isEmpty())
        f = QDir::currentPath();
    return ut7addSlash(f);
}

void fl4setOptions(const fl4Options& options) { g_options = options; }
void fl4setMainWindow(forms::Form* form) { g_mainWindow = form; }

void fl4readIni()
{
    // 1. The default file and sections; the program may change them.
    fl4.iniPath = defaultIniPath();
    fl4.systemSection = QStringLiteral("MIRVA");
    fl4.suiteSection = g_options.suiteSection;
    fl4.ownSection = ut7ownSection();
    raiseOpen();
    // 2.
    fl4.branchId = QStringLiteral("B");
    // 3. The redirect.
    resolveRedirect();
    evntS[0] = fl4.iniPath;
    raiseEvent(EVNT_INI_PATH, EVSRC_INI, 0);

    const QString& file = fl4.iniPath;
    const QString& suite = fl4.suiteSection;
    // 4. The main folder and the folders that follow it.
    fl4.mainFolder = fl4programFolder();
    deriveFolders();
    fl4.mainFolder = ut7addSlash(ut7iniGet(suite, QStringLiteral("KatalogGłówny"), fl4.mainFolder, file, true));
    deriveFolders();
    // 5.
    fl4.dataFolder = ut7iniGet(suite, QStringLiteral("KatalogDanych"), fl4.dataFolder, file, true);
    fl4.indexFolder = ut7iniGet(suite, QStringLiteral("KatalogIndeksów"), fl4.dataFolder, file, true);
    fl4.localFolder = ut7iniGet(suite, QStringLiteral("KatalogLokalny"), fl4.localFolder, file, true);
    fl4.dataFolder = ut7addSlash(fl4.dataFolder);
    fl4.indexFolder = ut7addSlash(fl4.indexFolder);
    fl4.reportsFolder = ut7addSlash(fl4.reportsFolder);
    fl4.systemFolder = ut7addSlash(fl4.systemFolder);
    fl4.localFolder = ut7addSlash(fl4.localFolder);
    // 6.
    fl4.restoreCommand = ut7iniGet(suite, QStringLiteral("OdtwarzanieDanych"), QString(), file, false);
    fl4.backupCommand = ut7iniGet(suite, QStringLiteral("ArchiwizacjaDanych"), QString(), file, false);
    // 7. The trading profile of the data set.
    const QString profileFile = g_options.profileFromSettingsFile ? file : fl4.dataFolder + QStringLiteral("Common.ini");
    fl4.tradingProfile = leadingInt(ut7iniGet(QStringLiteral("Solvanta"), QStringLiteral("TypAplikacji"), QStringLiteral("0"), profileFile, true));
    fl4.publisherProfile = (fl4.tradingProfile & 1) != 0;
    fl4.secondProfile = (fl4.tradingProfile & 8) != 0;
    // 8.
    fl4.workstation = ut7iniGet(suite, QStringLiteral("Stanowisko"), QStringLiteral("???"), file, true);
    // 9. The main window's place (keeps what is held when a key is missing).
    const QString own = fl4.ownSection;
    auto readInt = [&](const QString& key, int held) {
        const QString v = ut7iniGet(own, key, QString(), file, false);
        return v.isEmpty() ? held : leadingInt(v);
    };
    if (!own.isEmpty()) {
        fl4.winX = readInt(QStringLiteral("X"), fl4.winX);
        fl4.winY = readInt(QStringLiteral("Y"), fl4.winY);
        fl4.winWidth = readInt(QStringLiteral("Szerokość"), fl4.winWidth);
        fl4.winHeight = readInt(QStringLiteral("Wysokość"), fl4.winHeight);
        fl4.winStyle = readInt(QStringLiteral("StylOkna"), 0);
    }
    if (g_options.normaliseStyle && fl4.winStyle != 0 && fl4.winStyle != 2)
        fl4.winStyle = 0;
    // 10. The help-balloon delay.
    fl4.balloonDelay = leadingInt(ut7iniGet(fl4.systemSection, QStringLiteral("FLHActive"), QStringLiteral("0"), file, false));
    if (g_options.capBalloonDelay && fl4.balloonDelay > 5000)
        fl4.balloonDelay = 5000;
    // 11.
    evntS[0] = fl4.iniPath;
    evntS[1] = fl4.systemSection;
    evntS[2] = fl4.suiteSection;
    evntS[3] = fl4.ownSection;
    raiseEvent(EVNT_INI_LOADED, EVSRC_INI, 0);
    // 12.
    fl4writeStatus(QStringLiteral("Idle"));
}

void fl4writeStatus(const QString& text)
{
    // Always the settings file of the program folder, never the redirected one.
    if (!fl4.ownSection.isEmpty())
        ini::writeString(defaultIniPath(), fl4.ownSection, QStringLiteral("Status"), text);
}

void fl4writeWindow()
{
    fl4.iniPath = defaultIniPath();
    raiseOpen();
    resolveRedirect();
    evntS[0] = fl4.iniPath;
    raiseEvent(EVNT_INI_SAVE, EVSRC_INI, 0);

    forms::Form* w = g_mainWindow.data();
    if (w && !fl4.ownSection.isEmpty()) {
        const QString& own = fl4.ownSection;
        const QString& file = fl4.iniPath;
        if (w->windowState() == 0) {
            ini::writeString(file, own, QStringLiteral("X"), QString::number(w->left()));
            ini::writeString(file, own, QStringLiteral("Y"), QString::number(w->top()));
            ini::writeString(file, own, QStringLiteral("Szerokość"), QString::number(w->width()));
            ini::writeString(file, own, QStringLiteral("Wysokość"), QString::number(w->height()));
            ini::writeString(file, own, QStringLiteral("StylOkna"), QStringLiteral("0"));
        } else if (w->windowState() == 2) {
            ini::writeString(file, own, QStringLiteral("StylOkna"), QStringLiteral("2"));
        }
    }
    fl4writeStatus(QString());
}
