/*
 * Keeps the import options in one section of an ini file and lists the files of the import folder.
 * im_ReadSettings has to run first, because it stores the file and section names that the other
 * settings functions use. im_ImportFolder settles which folder is used, and im_ScanRows turns its
 * files into numbered rows, marking those whose key is already in the import table.
 */
#include "programs/Import/filelist.h"

#include "programs/Import/matching.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "platform/text/winpath.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <QFileInfo>

ImSettings imSet;

namespace {

QString g_iniFile, g_section;

QString setting(const char* name, const QString& def)
{
    return ut7iniGet(g_section, QString::fromLatin1(name), def, g_iniFile);
}
bool settingOn(const char* name, const char* def) { return ut7val(setting(name, QString::fromLatin1(def))) != 0; }
void putSetting(const char* name, const QString& value)
{
    ut7iniPut(g_section, QString::fromLatin1(name), value, g_iniFile);
}
QString bit(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int clampLines(double v) { return int(std::clamp(v, 50.0, 9000.0)); }

// Strips every trailing slash of either kind, so callers can add exactly one backslash.
QString withoutSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

} // namespace

void im_ReadSettings(const QString& file, const QString& section)
{
    g_iniFile = file;
    g_section = section;
    imOpt.symbol = setting("NumSymbol", QString());
    imOpt.selSymbol = setting("SelSymbol", QStringLiteral("D"));
    imSet.salePrices = settingOn("ZapisCeny2", "1");
    imSet.askReport = settingOn("PytanieRaport", "1");
    imOpt.updateGoods = settingOn("UaktualnianieKartoteki", fl4.secondProfile ? "1" : "0");
    imOpt.askSymbol = settingOn("PytanieSymbol", "0");
    imOpt.wsipIndex = setting("WSIPIndex", QString());
    // The default is joined without a separator, so it relies on the main folder ending in one.
    imSet.folder = setting("Katalog", fl4.mainFolder + QStringLiteral("import"));
    imSet.maxLines = clampLines(ut7val(setting("MaxIloscPozycji", QStringLiteral("300"))));
}

void im_WriteSettings()
{
    // Until im_ReadSettings has named a file there is nowhere to write.
    if (g_iniFile.isEmpty()) return;
    putSetting("NumSymbol", imOpt.symbol);
    putSetting("SelSymbol", imOpt.selSymbol);
    putSetting("ZapisCeny2", bit(imSet.salePrices));
    putSetting("PytanieRaport", bit(imSet.askReport));
    putSetting("UaktualnianieKartoteki", bit(imOpt.updateGoods));
    putSetting("PytanieSymbol", bit(imOpt.askSymbol));
    putSetting("WSIPIndex", imOpt.wsipIndex);
    putSetting("Katalog", imSet.folder);
    // Clamped again because the field may have changed since it was read.
    putSetting("MaxIloscPozycji", QString::number(clampLines(imSet.maxLines)));
}

QString im_ContractorSymbol(std::int32_t contractor)
{
    // The temporary key, such as IDDK_17 for contractor 17, lives until the whole call ends, so
    // its pointer stays valid.
    return setting(("IDDK_" + QByteArray::number(contractor)).constData(), QString());
}

void im_SetContractorSymbol(std::int32_t contractor, const QString& symbol)
{
    putSetting(("IDDK_" + QByteArray::number(contractor)).constData(), symbol);
}

QString im_ImportFolder()
{
    QString folder = withoutSlash(imSet.folder.trimmed());
    if (folder.isEmpty() || !QFileInfo(winpath::toPosix(folder)).isDir()) {
        folder = withoutSlash(fl4.mainFolder) + QStringLiteral("\\import");
        // Made by its own name: names are matched without case, and the program itself
        // ("Import") lies in the main folder.
        if (!QFileInfo(winpath::toPosix(folder)).isDir())
            QDir(winpath::toPosix(withoutSlash(fl4.mainFolder))).mkdir(QStringLiteral("import"));
    }
    QDir().mkpath(winpath::toPosix(folder)); // a failure shows when the folder is read
    // The settled folder replaces the setting, so the next im_WriteSettings saves the fallback if
    // the configured folder was missing.
    imSet.folder = folder;
    return folder + QLatin1Char('\\');
}

QString im_DocKey(std::int32_t number, std::int32_t contractor, const QString& kindText)
{
    return dbf4keyImID(number, contractor, kindText);
}

bool im_IsRecorded(const ImpListInfo& info)
{
    // With no open table or no matched contractor the key cannot be looked up, and the file counts
    // as not recorded.
    if (hImport == 0 || info.contractor <= 0) return false;
    return z4seek(hImport, QStringLiteral("ImID"), im_DocKey(info.number, info.contractor, info.kindText)) == 0;
}

std::vector<ImpRow> im_ScanRows(const QString& folder, bool* readError)
{
    std::vector<ImpRow> rows;
    const QDir dir(winpath::toPosix(withoutSlash(folder)));
    // An unreadable folder is reported only through this flag; the returned list is simply empty.
    if (readError) *readError = !dir.isReadable();
    // The first 50 names in the directory's own order, recognised or not.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted).mid(0, 50);
    for (const QString& name : names) {
        const QString posix = dir.filePath(name);
        if (!im_IsImportFile(posix)) continue;
        ImpRow row;
        row.info = im_ListInfo(posix);
        if (row.info.format == 0) continue;
        // Counts only kept rows, so skipped files leave no gaps: if the second of three is
        // skipped, the others get 1 and 2.
        row.number = int(rows.size()) + 1;
        row.path = withoutSlash(folder) + QLatin1Char('\\') + name;
        row.formatName = row.info.format == 2 ? QStringLiteral("WSIP") : QStringLiteral("Targos");
        row.imported = im_IsRecorded(row.info);
        rows.push_back(row);
    }
    return rows;
}

// Leaves imOpt as it is; im_WriteSettings then does nothing until settings are read again.
void im_ResetSettingsForTests()
{
    imSet = ImSettings{};
    g_iniFile.clear();
    g_section.clear();
}
