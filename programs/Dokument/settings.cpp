/*
 * Loads the program's settings from the ini file into the global appSettings, writes them back at
 * the end, and hands the document engine its part of them. app_ReadSettings lets the neighbouring
 * modules read their keys first and then fills the record key by key, storing a default where a
 * print slot or the number column has nothing usable. From then on the program works on the
 * record: app_SettingsToEngine copies values into dokSettings, which does not follow later changes
 * unless it is called again. app_WriteSettings stores only part of the record, and the print slots
 * only when they were marked as changed.
 */
#include "programs/Dokument/settings.h"

#include "trade/PaqFrm.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/services6.h"

#include "data/BQ_FILE.h"
#include "trade/opendok.h"
#include "ui/MV_SPY.h"
#include "ui/MV_UTILS.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

AppSettings appSettings;

namespace {

// Width forced by a test; zero or less means the real screen is asked.
int g_screenPixels = 0;

const QString kSuite = QStringLiteral("Solvanta");
const QString kSystem = QStringLiteral("MIRVA");

// One row of the print slot table. app_PrintIndex searches it by kind, app_DefaultPrintFiles takes
// the report names from it.
struct SlotDefault {
    int slot;
    const char* kind; // nullptr: the slot of the second print of the kind before
    const char* report;
};

// Slot, kind text and default report. Slot 5 is the slot of an empty kind text.
const SlotDefault kSlots[kPrintSlots] = {
    {1, "V", "t_v1"},      {2, "A", "t_kv1"},   {3, "R", "t_v1"},      {4, "C", "t_kv1"},    {5, "", "t_mm1"},
    {6, "D", "t_dos1"},    {7, "T", "t_kd1"},   {8, "P", "t_pz1"},     {9, "S", "t_zd1"},    {10, "N", "t_pw1"},
    {11, "Y", "t_mp1"},    {12, "W", "t_wz1"},  {13, "Z", "t_zz1"},    {14, "E", "t_rw1"},   {15, "O", "t_mr1"},
    {16, "wyd", "t_w1"},   {17, "prz", "t_p1"}, {18, "U", "t_zmd1"},   {19, "K", "t_km1"},   {20, "=", "t_pp1"},
    {21, "gwar", "t_gw1"}, {22, "G", "t_par1"}, {23, "Q", "t_przec1"}, {24, "X", "t_zzwr1"}, {25, nullptr, "t_zdg1"},
    {26, "B", "t_kv1"},    {27, "L", "t_lik1"}, {28, "H", "t_ro1"},    {29, "F", "t_zd1"},   {30, nullptr, "t_zdg1"},
    {31, "J", "t_pz1"},    {32, "9", "t_zz1"},  {33, "M", "t_spis1"},  {34, "#", "t_bdw1"},
};

QString own() { return kDokSection; }

QString get(const QString& section, const QString& key, const QString& def)
{
    return ut7iniGet(section, key, def, app_iniFile(), false);
}
bool yes(const QString& section, const QString& key, const QString& def)
{
    return ut7iniGetYes(section, key, def, app_iniFile(), false);
}
// A number read from the text (no number: 0).
std::int32_t number(const QString& section, const QString& key, const QString& def)
{
    // The value is limited while it is still a double, because converting a double outside the
    // 32-bit range to an integer is undefined. A fraction is cut off towards zero, so 1.9 gives 1.
    const double v = ut7val(get(section, key, def));
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return std::int32_t(v);
}
std::int16_t number16(const QString& section, const QString& key, const QString& def)
{
    // Limited rather than just cast: 40000 becomes 32767, where a plain cast would wrap it to
    // -25536.
    return std::int16_t(std::clamp<std::int32_t>(number(section, key, def), -32768, 32767));
}

void put(const QString& section, const QString& key, const QString& value)
{
    ut7iniPut(section, key, value, app_iniFile());
}

} // namespace

void app_setScreenPixelsForTests(int pixels) { g_screenPixels = pixels; }

int app_screenPixels()
{
    if (g_screenPixels > 0) return g_screenPixels;
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen the width is 0, which keeps the goods panel off in
    // app_ReadSettings.
    return s ? s->geometry().width() : 0;
}

QString app_iniFile() { return fl4.iniPath; }

QString app_TakNie(bool flag) { return flag ? QStringLiteral("TAK") : QStringLiteral("NIE"); }

void app_DefaultPrintFiles(std::array<QString, kPrintSlots + 1>& table)
{
    // Entry 0 belongs to no slot. It is kept empty so that the index equals the slot number and
    // the 0 that app_PrintIndex returns for an unknown kind finds an empty report.
    table[0].clear();
    for (const SlotDefault& s : kSlots) table[size_t(s.slot)] = QString::fromLatin1(s.report);
}

int app_PrintIndex(const QString& kind, std::int16_t print)
{
    for (int i = 0; i < kPrintSlots; ++i) {
        const SlotDefault& s = kSlots[i];
        // The comparison is exact and case-sensitive, and an empty kind matches slot 5. Rows
        // without a kind are skipped here, so slots 25 and 30 are reached only through the second
        // prints below.
        if (!s.kind || kind != QLatin1String(s.kind)) continue;
        // The kinds with two prints have their second slot in the entry without a kind
        // that follows another one.
        if (print != 1) {
            // Print 2 of "S" gives 25 instead of 9, and print 2 of "F" gives 30 instead of 29. Any
            // other kind falls through to its own slot, so "V" gives 1 for whatever print.
            if (kind == QLatin1String("S")) return 25;
            if (kind == QLatin1String("F")) return 30;
        }
        return s.slot;
    }
    return 0;
}

void app_ReadSettings()
{
    // 1. The presets that the keys below start from.
    appSettings.SzybkiDruk = true;
    appSettings.PodgladWydruku = false;
    appSettings.ParamWydruku = 201;
    appSettings.AutoDokument = 4095;
    appSettings.AutoNumTow = true;
    appSettings.DrobnaCzcionka = false;
    appSettings.TabelaTowarow = false;
    // Cleared on each read, so app_WriteSettings leaves the stored slots alone until something
    // sets the flag again.
    appSettings.printSlotsChanged = false;
    // 2., 3.
    spy7busy(spy7::kGrid);
    // Runs before fl4.iniPath is handed to the modules below and before the first key is read.
    fl4readIni();
    // The window is passed as a function that looks it up when called and gives null while it does
    // not exist, so the settings can be read before the main window is created.
    TInfo_SetHost(
        {fl4.iniPath, kDokSection, [] { return mainWindowExists() ? &mainWindow() : nullptr; }, nullptr, 0, 0});
    TInfo_ReadIni();
    Roz_ReadIni(fl4.iniPath, kDokSection);
    fis__ReadIni();
    fnd__HistRead();
    AskPZ_IniRead();

    // 4. The keys, in their order.
    AppSettings& s = appSettings;
    s.SysStart = get(kSuite, QStringLiteral("SysStart"), QStringLiteral("19980101"));
    s.AutoNumTow = yes(kSuite, QStringLiteral("AutoNumTow"), QStringLiteral("TAK"));
    s.AutoSWW = yes(kSuite, QStringLiteral("AutoSWW"), QStringLiteral("TAK"));
    s.OstatniSWW = get(kSuite, QStringLiteral("OstatniSWW"), QString());
    s.DomyslnySWW = get(kSuite, QStringLiteral("DomyślnySWW"), QString());
    s.OpoznieniePrzewijania = number16(own(), QStringLiteral("OpóźnieniePrzewijania"), QStringLiteral("300"));
    s.OpoznieniePrzyjeciaDDE = number16(own(), QStringLiteral("OpóźnieniePrzyjęciaDDE"), QStringLiteral("1500"));
    s.OpoznienieWyslaniaDDE = number16(own(), QStringLiteral("OpóźnienieWysłaniaDDE"), QStringLiteral("750"));
    s.FLHActive = std::min(number(kSystem, QStringLiteral("FLHActive"), QStringLiteral("0")), 5000);
    s.PodreczneIkony = yes(own(), QStringLiteral("PodręczneIkony"), QStringLiteral("TAK"));
    // The key alone is not enough: on a 640-pixel screen the result is false even if the file says
    // TAK.
    s.TabelaTowarow = yes(own(), QStringLiteral("TabelaTowarów"), QStringLiteral("TAK")) && app_screenPixels() > 799;
    s.Katalog = get(own(), QStringLiteral("Katalog"), QString());
    // The preset from step 1 serves as the default text here, true becoming "TAK", so the presets
    // must be set before this line.
    s.SzybkiDruk = yes(own(), QStringLiteral("SzybkiDruk"), app_TakNie(s.SzybkiDruk));
    s.PodgladWydruku = yes(own(), QStringLiteral("PodglądWydruku"), app_TakNie(s.PodgladWydruku));
    {
        // The settings the document engine reads, read as every program that makes
        // documents reads them.
        const DokSettings e = dok__ReadSettings(app_iniFile());
        s.KontoZak = std::int16_t(e.kontoZak);
        s.ParamWydruku = std::int16_t(e.paramWydruku);
        s.ParamNowychDokumentow = e.paramNowych;
        s.ParamRoboczeDokumentow = e.paramRobocze;
        s.ParamRoboczeProgramu = e.paramProgramu;
        s.MaxGotowka = e.maxGotowka;
        s.MinFaktura = e.minFaktura;
        s.AutoDokument = std::int16_t(e.autoDokument);
    }
    s.DrobnaCzcionka = yes(own(), QStringLiteral("DrobnaCzcionka"), app_TakNie(s.DrobnaCzcionka));
    s.KatalogExportu = get(own(), exp4DirKey(QStringLiteral("Dokument")), QString());
    // An empty key leaves the export module's current folder as it is.
    if (!s.KatalogExportu.isEmpty()) exp4SetDir(s.KatalogExportu);
    // The number column: pixels of 15 twips, kept between 660 and 2010 twips; nothing
    // usable is written as 44 at once.
    const std::int32_t width = number(own(), QStringLiteral("SzerokośćNumeru"), QString());
    // Zero covers a missing key as well as text that holds no number. The 44 pixels written are
    // the lower limit: 44 * 15 = 660 twips.
    if (width == 0) {
        put(own(), QStringLiteral("SzerokośćNumeru"), QStringLiteral("44"));
        s.SzerokoscNumeru = 660;
    } else {
        // Multiplied in 64 bits because a large stored number times 15 would not fit in 32. A
        // stored 100 gives 1500 twips, 20 gives 300 and is raised to 660, 200 gives 3000 and is
        // lowered to 2010.
        s.SzerokoscNumeru = std::int16_t(std::clamp<std::int64_t>(std::int64_t(width) * 15, 660, 2010));
    }
    s.MaxPozycjiKM
        = std::int16_t(std::clamp(number(own(), QStringLiteral("MaxPozycjiKM"), QStringLiteral("200")), 20, 9000));
    s.ActiveDok = get(own(), QStringLiteral("ActiveDok"), QStringLiteral("G")).left(1);
    s.DrukarkaFiskalna = number16(own(), QStringLiteral("DrukarkaFiskalna"), QString());
    // A missing, zero or negative number selects device 1, while the record keeps the number as
    // read.
    fis__SetDevice(s.DrukarkaFiskalna > 0 ? s.DrukarkaFiskalna : 1);

    // 5. The print slots: a stored value replaces the default, a missing one is written.
    app_DefaultPrintFiles(s.Wydruk);
    // The defaults are already in the table, so a missing key is filled from it and written at
    // once. After the first start the file names a report for each slot, and later changes to
    // kSlots no longer reach that installation.
    for (int i = 1; i <= kPrintSlots; ++i) {
        const QString key = QStringLiteral("Wydruk_%1").arg(i);
        const QString v = get(own(), key, QString()).left(255);
        if (!v.isEmpty())
            s.Wydruk[size_t(i)] = v;
        else
            put(own(), key, s.Wydruk[size_t(i)]);
    }
    // 6.
    spy7idle();
}

void app_SettingsToEngine()
{
    const AppSettings& s = appSettings;
    DokSettings& e = dokSettings;
    e.paramRobocze = s.ParamRoboczeDokumentow;
    e.paramNowych = s.ParamNowychDokumentow;
    e.paramProgramu = s.ParamRoboczeProgramu;
    e.paramWydruku = s.ParamWydruku;
    e.autoDokument = s.AutoDokument;
    e.kontoZak = s.KontoZak;
    e.maxGotowka = s.MaxGotowka;
    e.minFaktura = s.MinFaktura;
    // Has no key in the file: app_ReadSettings does not touch it and app_WriteSettings does not
    // store it.
    e.vatPayer = s.vatPayer;
}

// SysStart, AutoSWW, DomyslnySWW, FLHActive, Katalog, DrobnaCzcionka and SzerokoscNumeru are not
// written here, so a change made to them only in the record is lost at the end of the program.
void app_WriteSettings()
{
    const AppSettings& s = appSettings;
    // 1. The other modules' keys.
    fl4writeWindow();
    TInfo_WriteIni();
    Roz_WriteIni(fl4.iniPath, kDokSection);
    fis__WriteIni();
    fnd__HistWrite();
    AskPZ_IniWrite(0);
    // 2. The shared section. Every key is one write of its own under the settings file's
    // lock, so keys another program wrote meanwhile stay as they are.
    put(kSuite, QStringLiteral("AutoNumTow"), app_TakNie(s.AutoNumTow));
    // An empty value is not written, so the last one stored survives.
    if (!s.OstatniSWW.isEmpty()) put(kSuite, QStringLiteral("OstatniSWW"), s.OstatniSWW);
    // 3. The own section.
    put(own(), QStringLiteral("PodręczneIkony"), app_TakNie(s.PodreczneIkony));
    put(own(), QStringLiteral("TabelaTowarów"), app_TakNie(s.TabelaTowarow));
    put(own(), QStringLiteral("SzybkiDruk"), app_TakNie(s.SzybkiDruk));
    put(own(), QStringLiteral("PodglądWydruku"), app_TakNie(s.PodgladWydruku));
    put(own(), QStringLiteral("ParamWydruku"), QString::number(s.ParamWydruku));
    put(own(), QStringLiteral("ParamNowychDokumentów"), QString::number(s.ParamNowychDokumentow));
    put(own(), QStringLiteral("ParamRoboczeDokumentów"), QString::number(s.ParamRoboczeDokumentow));
    put(own(), QStringLiteral("ParamRoboczeProgramu"), QString::number(s.ParamRoboczeProgramu));
    put(own(), QStringLiteral("MaxGotówka"), s.MaxGotowka.toText());
    put(own(), QStringLiteral("MinFaktura"), s.MinFaktura.toText());
    put(own(), QStringLiteral("AutoDokument"), QString::number(s.AutoDokument));
    put(own(), QStringLiteral("KontoZak"), QString::number(s.KontoZak));
    put(own(), QStringLiteral("ActiveDok"), s.ActiveDok);
    // Stores the number fis__SetDevice returns, not the one in the record. The export folder below
    // is likewise taken from its module, so s.KatalogExportu is not what gets saved.
    put(own(), QStringLiteral("DrukarkaFiskalna"), QString::number(fis__SetDevice(0)));
    put(own(), exp4DirKey(QStringLiteral("Dokument")), exp4GetDir());
    put(own(), QStringLiteral("MaxPozycjiKM"), QString::number(s.MaxPozycjiKM));
    // Slots are written only after a change. A slot that was emptied is skipped, so its old report
    // stays in the file and comes back at the next start.
    if (s.printSlotsChanged)
        for (int i = 1; i <= kPrintSlots; ++i)
            if (!s.Wydruk[size_t(i)].isEmpty()) put(own(), QStringLiteral("Wydruk_%1").arg(i), s.Wydruk[size_t(i)]);
    put(own(), QStringLiteral("OpóźnieniePrzewijania"), QString::number(s.OpoznieniePrzewijania));
    put(own(), QStringLiteral("OpóźnieniePrzyjęciaDDE"), QString::number(s.OpoznieniePrzyjeciaDDE));
    put(own(), QStringLiteral("OpóźnienieWysłaniaDDE"), QString::number(s.OpoznienieWyslaniaDDE));
}
