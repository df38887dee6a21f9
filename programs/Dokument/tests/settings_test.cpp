// The documents program's settings in this process: what a fresh settings file gets at the
// start and at the end, the clamps, the money values, the print slots and when they are
// written, one end only, keys of other programs kept; the three settings windows.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/SetDokCreate.h"
#include "programs/Dokument/SetDokParams.h"
#include "programs/Dokument/engine_twins.h"
#include "programs/Dokument/later_parts.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOwn = QStringLiteral("Dokumenty Solvanta");

class DokSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram(dokHook, [] { dokEndSteps(); });
        ib7install();
        ib7seam::enable();
        fr7seam::enable();
        dokseam::resetForTests();
        services6ResetForTests();
        engineTwinsResetForTests();
        appSettings = AppSettings{};
        a4setAllRights();
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        ut7setOwnSection(kOwn);
        app_setScreenPixelsForTests(1024);
        ini = dir.filePath(QStringLiteral("Solvshell.ini"));
        cr7init(19);
        kb7init(19);
        fbm7setPictureFolder(QString());
        fbm7load();
    }
    void TearDown() override
    {
        app_setScreenPixelsForTests(0);
        forms::testing::processEvents();
    }
    QString own(const char* key) const { return ini::readString(ini, kOwn, QString::fromUtf8(key)); }
    void setOwn(const char* key, const QString& v) const { ini::writeString(ini, kOwn, QString::fromUtf8(key), v); }
};

TEST_F(DokSettings, FreshFileGetsTheNumberWidthAndTheSlotsAtOnceAndTheRestAtTheEnd)
{
    app_ReadSettings();
    EXPECT_EQ(own("SzerokośćNumeru"), QStringLiteral("44"));
    EXPECT_EQ(appSettings.SzerokoscNumeru, 660);
    for (int i = 1; i <= kPrintSlots; ++i)
        EXPECT_FALSE(own(QStringLiteral("Wydruk_%1").arg(i).toUtf8()).isEmpty()) << i;
    EXPECT_TRUE(own("ParamWydruku").isEmpty());
    EXPECT_TRUE(own("MaxGotówka").isEmpty());
    app_WriteSettings();
    const std::pair<const char*, const char*> written[] = {
        {"PodręczneIkony", "TAK"},
        {"TabelaTowarów", "TAK"},
        {"SzybkiDruk", "TAK"},
        {"PodglądWydruku", "NIE"},
        {"ParamWydruku", "201"},
        {"ParamNowychDokumentów", "0"},
        {"ParamRoboczeDokumentów", "0"},
        {"ParamRoboczeProgramu", "8"},
        {"MaxGotówka", "0"},
        {"MinFaktura", "0"},
        {"AutoDokument", "4095"},
        {"KontoZak", "1"},
        {"ActiveDok", "G"},
        {"DrukarkaFiskalna", "1"},
        {"MaxPozycjiKM", "200"},
        {"OpóźnieniePrzewijania", "300"},
        {"OpóźnieniePrzyjęciaDDE", "1500"},
        {"OpóźnienieWysłaniaDDE", "750"},
    };
    for (const auto& [key, value] : written) EXPECT_EQ(own(key), QString::fromUtf8(value)) << key;
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")), QStringLiteral("TAK"));
    // Read and never written by this program.
    for (const char* key : {"Katalog", "DrobnaCzcionka"}) EXPECT_TRUE(own(key).isEmpty()) << key;
    EXPECT_TRUE(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("SysStart")).isEmpty());
    EXPECT_TRUE(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("OstatniSWW")).isEmpty());
}

TEST_F(DokSettings, ValuesAreClampedAndAmountsKeepTheirFraction)
{
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        std::function<std::int64_t()> held;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"MIRVA", "FLHActive", "7000", [] { return appSettings.FLHActive; }, 5000},
        {"MIRVA", "FLHActive", "300", [] { return appSettings.FLHActive; }, 300},
        {"own", "SzerokośćNumeru", "30", [] { return appSettings.SzerokoscNumeru; }, 660},
        {"own", "SzerokośćNumeru", "100", [] { return appSettings.SzerokoscNumeru; }, 1500},
        {"own", "SzerokośćNumeru", "500", [] { return appSettings.SzerokoscNumeru; }, 2010},
        {"own", "SzerokośćNumeru", "abc", [] { return appSettings.SzerokoscNumeru; }, 660},
        {"own", "MaxPozycjiKM", "5", [] { return appSettings.MaxPozycjiKM; }, 20},
        {"own", "MaxPozycjiKM", "12000", [] { return appSettings.MaxPozycjiKM; }, 9000},
        {"own", "MaxGotówka", "12,50", [] { return appSettings.MaxGotowka.units(); }, 125000},
        {"own", "MaxGotówka", "12.5", [] { return appSettings.MaxGotowka.units(); }, 125000},
        {"own", "MinFaktura", "dużo", [] { return appSettings.MinFaktura.units(); }, 0},
        {"own", "ParamWydruku", "x", [] { return appSettings.ParamWydruku; }, 0},
        {"own", "AutoDokument", "", [] { return appSettings.AutoDokument; }, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::string("=") + c.stored);
        QFile::remove(ini);
        const QString section
            = QLatin1String(c.section) == QLatin1String("own") ? kOwn : QString::fromLatin1(c.section);
        ini::writeString(ini, section, QString::fromUtf8(c.key), QString::fromUtf8(c.stored));
        app_ReadSettings();
        EXPECT_EQ(c.held(), c.expected);
    }
    // The amount comes back with its fraction at the next start.
    QFile::remove(ini);
    setOwn("MaxGotówka", QStringLiteral("12,50"));
    app_ReadSettings();
    app_WriteSettings();
    appSettings = AppSettings{};
    app_ReadSettings();
    EXPECT_EQ(appSettings.MaxGotowka.units(), 125000);
}

TEST_F(DokSettings, GoodsPanelNeedsMoreThan799Pixels)
{
    setOwn("TabelaTowarów", QStringLiteral("TAK"));
    app_setScreenPixelsForTests(799);
    app_ReadSettings();
    EXPECT_FALSE(appSettings.TabelaTowarow);
    app_WriteSettings();
    EXPECT_EQ(own("TabelaTowarów"), QStringLiteral("NIE"));
    app_setScreenPixelsForTests(800);
    setOwn("TabelaTowarów", QStringLiteral("TAK"));
    app_ReadSettings();
    EXPECT_TRUE(appSettings.TabelaTowarow);
}

TEST_F(DokSettings, SlotsAreWrittenOnlyAfterAPrintSettingChanged)
{
    app_ReadSettings();
    setOwn("Wydruk_3", QStringLiteral("moj_v"));
    setOwn("Wydruk_7", QString());
    app_WriteSettings();
    EXPECT_EQ(own("Wydruk_3"), QStringLiteral("moj_v"));
    EXPECT_TRUE(own("Wydruk_7").isEmpty());
    // The next start takes the edited slot and writes the emptied one back.
    app_ReadSettings();
    EXPECT_EQ(appSettings.Wydruk[3], QStringLiteral("moj_v"));
    EXPECT_EQ(own("Wydruk_7"), QStringLiteral("t_kd1"));
    // A change in the print settings writes every slot at the end.
    setOwn("Wydruk_9", QStringLiteral("obcy"));
    printTab[22] = QStringLiteral("paragon2,EPSON,");
    PrintTab_Save();
    app_WriteSettings();
    EXPECT_EQ(own("Wydruk_22"), QStringLiteral("paragon2,EPSON,"));
    EXPECT_EQ(own("Wydruk_9"), QStringLiteral("t_zd1"));
    EXPECT_EQ(own("Wydruk_3"), QStringLiteral("moj_v"));
}

TEST_F(DokSettings, TheEndWritesOnceAndKeepsWhatOthersWrote)
{
    app_ReadSettings();
    // The suite manager writes its keys meanwhile; the end writes only its own keys.
    ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("IdLan"), QStringLiteral("C"));
    ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow"), QStringLiteral("NIE"));
    appEnd();
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("IdLan")), QStringLiteral("C"));
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")), QStringLiteral("TAK"));
    EXPECT_EQ(dokseam::trace().count(QStringLiteral("end")), 1);
    ini::deleteKey(ini, kOwn, QStringLiteral("ParamWydruku"));
    appEnd();
    EXPECT_FALSE(dokEndSteps());
    EXPECT_TRUE(own("ParamWydruku").isEmpty());
    EXPECT_EQ(dokseam::trace().count(QStringLiteral("end")), 1);
}

TEST_F(DokSettings, PrintIndexOfEveryKindText)
{
    const std::pair<const char*, int> firsts[] = {
        {"V", 1},  {"A", 2},  {"R", 3},     {"C", 4},  {"", 5},   {"D", 6},  {"T", 7},    {"P", 8},    {"S", 9},
        {"N", 10}, {"Y", 11}, {"W", 12},    {"Z", 13}, {"E", 14}, {"O", 15}, {"wyd", 16}, {"prz", 17}, {"U", 18},
        {"K", 19}, {"=", 20}, {"gwar", 21}, {"G", 22}, {"Q", 23}, {"X", 24}, {"B", 26},   {"L", 27},   {"H", 28},
        {"F", 29}, {"J", 31}, {"9", 32},    {"M", 33}, {"#", 34}, {"s", 0},  {"WYD", 0},  {"I", 0},    {"SS", 0},
    };
    for (const auto& [kind, slot] : firsts) EXPECT_EQ(app_PrintIndex(QString::fromUtf8(kind), 1), slot) << kind;
    EXPECT_EQ(app_PrintIndex(QStringLiteral("S"), 2), 25);
    EXPECT_EQ(app_PrintIndex(QStringLiteral("F"), 0), 30);
    EXPECT_EQ(app_PrintIndex(QStringLiteral("V"), 2), 1);
    std::array<QString, kPrintSlots + 1> table;
    app_DefaultPrintFiles(table);
    EXPECT_EQ(table[5], QStringLiteral("t_mm1"));
    EXPECT_EQ(table[23], QStringLiteral("t_przec1"));
    EXPECT_EQ(table[34], QStringLiteral("t_bdw1"));
    EXPECT_EQ(app_TakNie(true), QStringLiteral("TAK"));
    EXPECT_EQ(app_TakNie(false), QStringLiteral("NIE"));
}

} // namespace
