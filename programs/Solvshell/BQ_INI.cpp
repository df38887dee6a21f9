/*
 * Fills the global ini4 that the rest of the program reads, and writes one value back. Reading and
 * saving both pass through openSettings, which builds the default file name, lets the handlers of
 * event 160 replace it and then follows the redirect. A folder given to ini4setProgramFolder has
 * to be set before the first read, since every default path starts from it. The reader then works
 * downwards: main folder, the folders below it, Common.ini in the data folder, and last the
 * folders on disk.
 */
#include "programs/Solvshell/BQ_INI.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"

#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ini4ShellState ini4;

namespace {

QString g_programFolder;

const QString kSuite = QStringLiteral("Solvanta");

// Steps shared by the reader and the writer: the file names, event 160 and the redirect.
void openSettings()
{
    ini4.path = ini4programFolderText() + QStringLiteral("Solvshell.ini");
    ini4.section = QStringLiteral("MIRVA");
    ini4.key = QStringLiteral("Solvanta");
    ini4.own = QString::fromLatin1(kShellDescription);
    // The four texts travel through evntS in both directions: a handler of the event may replace
    // any of them, so they are copied back before the redirect is looked up.
    evntS[0] = ini4.path;
    evntS[1] = ini4.section;
    evntS[2] = ini4.key;
    evntS[3] = ini4.own;
    raiseEvent(EVNT_INI_OPEN, EVSRC_INI, 0);
    ini4.path = evntS[0];
    ini4.section = evntS[1];
    ini4.key = evntS[2];
    ini4.own = evntS[3];
    // At most 255 characters of the value count. The redirect is followed once; the file it names
    // is not searched for another.
    const QString redirect = ini::readString(ini4.path, ini4.section, ini4.key).left(255).trimmed();
    if (!redirect.isEmpty()) ini4.path = redirect;
}

// The names are appended directly, so main must already end with a separator. The four folders
// formed here get theirs only when folderKey reads them; reportsFolder has no key and simply
// follows main.
void formFolders(const QString& main)
{
    ini4.mainFolder = main;
    ini4.dataFolder = main + QStringLiteral("DANE");
    ini4.indexFolder = main + QStringLiteral("INDEKSY");
    ini4.localFolder = main + QStringLiteral("TEMP");
    ini4.reportsFolder = main + QStringLiteral("RAPORTY");
}

QString folderKey(const QString& key, const QString& def)
{
    return ut7addSlash(ut7iniGet(kSuite, key, def, ini4.path, true));
}

} // namespace

void ini4setProgramFolder(const QString& folder) { g_programFolder = folder; }

QString ini4programFolder()
{
    QString f = g_programFolder;
    // The executable's folder is known only once a QCoreApplication exists; before that the
    // current folder stands in. The loop below keeps the last character, so "/" stays "/".
    if (f.isEmpty()) f = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\')))) f.chop(1);
    return f;
}

QString ini4programFolderText() { return ut7addSlash(ini4programFolder()); }

QString ini4posix(const QString& folder) { return winpath::resolve(folder); }

void ini4ReadShell()
{
    openSettings();
    evntS[0] = ini4.path;
    raiseEvent(EVNT_INI_PATH, EVSRC_INI, 0);

    // Formed twice on purpose: here to give KatalogGłówny a default, and again from the value
    // read, so that the data, index and local defaults lie under the configured main folder.
    formFolders(ini4programFolderText());
    ini4.idLan = ut7iniGet(kSuite, QStringLiteral("IdLan"), QStringLiteral("B"), ini4.path, true);
    formFolders(folderKey(QStringLiteral("KatalogGłówny"), ini4.mainFolder));
    ini4.dataFolder = folderKey(QStringLiteral("KatalogDanych"), ini4.dataFolder);
    ini4.indexFolder = folderKey(QStringLiteral("KatalogIndeksów"), ini4.indexFolder);
    ini4.localFolder = folderKey(QStringLiteral("KatalogLokalny"), ini4.localFolder);
    ini4.archiveCommand = ut7iniGet(kSuite, QStringLiteral("ArchiwizacjaDanych"), QString(), ini4.path, true);
    ini4.restoreCommand = ut7iniGet(kSuite, QStringLiteral("OdtwarzanieDanych"), QString(), ini4.path, true);
    // Needs the final dataFolder, because Common.ini is looked for there.
    ini4ReadTypAplikacji();
    ini4.x = ut7iniGet(ini4.own, QStringLiteral("X"), QString(), ini4.path);
    ini4.y = ut7iniGet(ini4.own, QStringLiteral("Y"), QString(), ini4.path);
    ini4.width = ut7iniGet(ini4.own, QStringLiteral("Szerokość"), QString(), ini4.path);
    ini4.height = ut7iniGet(ini4.own, QStringLiteral("Wysokość"), QString(), ini4.path);

    // Only the last level of each folder is created; a failure is left alone.
    for (const QString* f : {&ini4.mainFolder, &ini4.dataFolder, &ini4.indexFolder, &ini4.localFolder}) {
        const QString posix = ini4posix(*f);
        if (!QFileInfo(posix).isDir()) QDir().mkdir(posix);
    }
    raiseEvent(EVNT_INI_LOADED, EVSRC_INI, 0);
}

void ini4ReadTypAplikacji()
{
    ini4.typAplikacji = static_cast<std::int16_t>(ut7val(ut7iniGet(
        kSuite, QStringLiteral("TypAplikacji"), QStringLiteral("0"), ini4.dataFolder + QStringLiteral("Common.ini"))));
}

QString ini4typText()
{
    // For example 8 becomes " 8" and -1 stays "-1".
    return ini4.typAplikacji >= 0 ? QStringLiteral(" ") + QString::number(ini4.typAplikacji)
                                  : QString::number(ini4.typAplikacji);
}

void ini4SaveShell()
{
    openSettings();
    ini::writeString(ini4.path, kSuite, QStringLiteral("TypAplikacji"), ini4typText());
    evntS[0] = ini4.path;
    // The suite manager's hook writes its bar options and answers -1, so the window place
    // (X, Y, Szerokość, Wysokość) is never written by this program.
    (void)raiseEvent(EVNT_INI_SAVE, EVSRC_INI, 0);
}
