// The documents program's settings in this process: what a fresh settings file gets at the
// start and at the end, the clamps, the money values, the print slots and when they are
// written, one end only, keys of other programs kept; the three settings windows.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/SetDokCreate.h"
#include "programs/Dokument/SetDokParams.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "trade/tests/trade_fixture.h"
#include "data/tests/typed_texts.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The section that SetUp hands to ut7setOwnSection, so the program and the helpers own and setOwn
// meet in the same place. Keys of the sections "Solvanta" and "MIRVA" are not in it, and the tests
// name those sections in full.
const QString kOwn = QStringLiteral("Dokumenty Solvanta");

// Runs the reading and writing of settings in this process against a Solvshell.ini in a temporary
// folder. Each test gets its own folder, so its first app_ReadSettings meets a missing file unless
// the test writes a key before it. The settings, rights, table state and queued window steps are
// process-wide, which is why SetUp puts them back by hand before the settings section, the screen
// width and the file path are set. Tests then change the file or appSettings and compare the one
// with the other.
class DokSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini;

    // Order matters at the top: the application object comes before anything that touches windows,
    // and the resets run before the values below are set, so that no reset can undo them.
    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        // The lambda drops the result of dokEndSteps, which tells whether the steps ran in that
        // call. The test of the end asks for that result itself.
        dokInstall([] { dokEndSteps(); });
        ib7seam::enable();
        fr7seam::enable();
        dokseam::resetForTests();
        services6ResetForTests();
        his4resetForTests();
        roz4resetForTests();
        // appSettings outlives a test, so without this a value read from the previous test's file
        // would still be held here.
        appSettings = AppSettings{};
        a4setAllRights();
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        ut7setOwnSection(kOwn);
        // Any width above 799 will do: at 799 or less the goods panel setting is forced off, and
        // the fresh-file test expects it to be written as TAK.
        app_setScreenPixelsForTests(1024);
        ini = dir.filePath(QStringLiteral("Solvshell.ini"));
        cr7init(19);
        kb7init(19);
        fbm7setPictureFolder(QString());
        fbm7load();
        fm4initFormats();
    }
    void TearDown() override
    {
        // The width is process-wide, so the 1024 of SetUp, or a narrower one set by a test, must
        // not stay for the next fixture.
        app_setScreenPixelsForTests(0);
        forms::testing::processEvents();
    }
    // A missing key and a key stored empty both come back as an empty string, so an isEmpty check
    // on it cannot tell the two apart. The keys hold Polish letters, hence fromUtf8.
    QString own(const char* key) const { return ini::readString(ini, kOwn, QString::fromUtf8(key)); }
    // Writes past the program, straight into the file, as a hand edit would. appSettings does not
    // change until the next app_ReadSettings, and app_WriteSettings may overwrite the value before
    // that.
    void setOwn(const char* key, const QString& v) const { ini::writeString(ini, kOwn, QString::fromUtf8(key), v); }
};

// Checks the file twice, after the read and after the write. A setting that moves from one moment
// to the other breaks either the isEmpty checks in the middle or the table below them.
TEST_F(DokSettings, FreshFileGetsTheNumberWidthAndTheSlotsAtOnceAndTheRestAtTheEnd)
{
    app_ReadSettings();
    EXPECT_EQ(own("SzerokośćNumeru"), QStringLiteral("44"));
    // The file holds 44 and the program holds 44 * 15 = 660. The clamp cases below use the same
    // factor.
    EXPECT_EQ(appSettings.SzerokoscNumeru, 660);
    // Slots are numbered from 1. Index 0 is what app_PrintIndex gives for a kind it does not know,
    // so no key is expected for it.
    for (int i = 1; i <= kPrintSlots; ++i)
        EXPECT_FALSE(own(QStringLiteral("Wydruk_%1").arg(i).toUtf8()).isEmpty()) << i;
    EXPECT_TRUE(own("ParamWydruku").isEmpty());
    EXPECT_TRUE(own("MaxGotówka").isEmpty());
    app_WriteSettings();
    // The defaults in the exact text the file gets: yes and no as TAK and NIE, bit words as
    // decimal numbers. 4095 is 2^12 - 1, so AutoDokument starts with its twelve lowest bits set. A
    // changed default has to be changed here too.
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
    // This key belongs to the shared section, yet the program writes it at its end like its own
    // keys.
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")), QStringLiteral("TAK"));
    // Read and never written by this program.
    for (const char* key : {"Katalog", "DrobnaCzcionka"}) EXPECT_TRUE(own(key).isEmpty()) << key;
    EXPECT_TRUE(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("SysStart")).isEmpty());
    EXPECT_TRUE(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("OstatniSWW")).isEmpty());
}

// Stores one raw text per case, reads the settings and compares the held value. A number outside
// its range moves to the nearer limit and is not replaced by the default.
TEST_F(DokSettings, ValuesAreClampedAndAmountsKeepTheirFraction)
{
    // held is a function because the table is built before any read; a plain value would be fixed
    // at that moment. All values are compared as 64-bit integers, with money given in its units of
    // 1/10000.
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        std::function<std::int64_t()> held;
        std::int64_t expected;
    };
    // The width is limited to 44..134 before the factor 15: 30 gives 44 * 15 = 660, 100 gives
    // 1500, 500 gives 134 * 15 = 2010. Amounts take a comma or a point, 12,50 being 12.5 * 10000 =
    // 125000. Text that is no number counts as 0 for ParamWydruku, not as its default 201, while
    // an empty AutoDokument does get its default 4095.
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
        // app_ReadSettings writes keys of its own into a fresh file, so each case starts without
        // the file and finds only the key it stores.
        QFile::remove(ini);
        // The table holds plain C strings and kOwn is a QString, so "own" serves as a marker for
        // it.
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
    // Clears the held amount, so that the 125000 expected below can come only from the file. Had
    // the write lost the fraction, 12 would come back as 120000.
    appSettings = AppSettings{};
    app_ReadSettings();
    EXPECT_EQ(appSettings.MaxGotowka.units(), 125000);
}

// Tests both sides of the limit, 799 and 800, with the same stored TAK.
TEST_F(DokSettings, GoodsPanelNeedsMoreThan799Pixels)
{
    setOwn("TabelaTowarów", QStringLiteral("TAK"));
    app_setScreenPixelsForTests(799);
    app_ReadSettings();
    EXPECT_FALSE(appSettings.TabelaTowarow);
    // The forced value is what gets stored: one end on a narrow screen turns the TAK in the file
    // into NIE. That is why TAK has to be stored again before the 800 pixel read.
    app_WriteSettings();
    EXPECT_EQ(own("TabelaTowarów"), QStringLiteral("NIE"));
    app_setScreenPixelsForTests(800);
    setOwn("TabelaTowarów", QStringLiteral("TAK"));
    app_ReadSettings();
    EXPECT_TRUE(appSettings.TabelaTowarow);
}

// While no print setting has changed, app_WriteSettings leaves the slots in the file alone, even
// where they differ from the held ones. After PrintTab_Save it writes them all, over edits made
// outside.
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
    // The slot number is the index into Wydruk, with no shift by one.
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

// Separates two kinds of key in the shared section: IdLan, which this program does not write, has
// to survive, while AutoNumTow is replaced by the held value. A write of the section as a whole
// would lose IdLan.
TEST_F(DokSettings, TheEndWritesOnceAndKeepsWhatOthersWrote)
{
    app_ReadSettings();
    // The suite manager writes its keys meanwhile; the end writes only its own keys.
    ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("IdLan"), QStringLiteral("C"));
    // The program holds TAK from its read, so this NIE is overwritten at the end.
    ini::writeString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow"), QStringLiteral("NIE"));
    appEnd();
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("IdLan")), QStringLiteral("C"));
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Solvanta"), QStringLiteral("AutoNumTow")), QStringLiteral("TAK"));
    EXPECT_EQ(dokseam::trace().count(QStringLiteral("end")), 1);
    // Deleted to expose a second write: if the next appEnd ran its steps again, the key would be
    // back in the file.
    ini::deleteKey(ini, kOwn, QStringLiteral("ParamWydruku"));
    appEnd();
    // Once the end steps have run, a further call does nothing and says so with false; the trace
    // still counts one "end".
    EXPECT_FALSE(dokEndSteps());
    EXPECT_TRUE(own("ParamWydruku").isEmpty());
    EXPECT_EQ(dokseam::trace().count(QStringLiteral("end")), 1);
}

// Pins the slot of each document kind, since a changed number would point users' stored Wydruk_n
// keys at another document. Letter case counts: "S" is slot 9 and "s" has none. An empty kind is a
// valid one with slot 5, while 0 means no slot.
TEST_F(DokSettings, PrintIndexOfEveryKindText)
{
    const std::pair<const char*, int> firsts[] = {
        {"V", 1},  {"A", 2},  {"R", 3},     {"C", 4},  {"", 5},   {"D", 6},  {"T", 7},    {"P", 8},    {"S", 9},
        {"N", 10}, {"Y", 11}, {"W", 12},    {"Z", 13}, {"E", 14}, {"O", 15}, {"wyd", 16}, {"prz", 17}, {"U", 18},
        {"K", 19}, {"=", 20}, {"gwar", 21}, {"G", 22}, {"Q", 23}, {"X", 24}, {"B", 26},   {"L", 27},   {"H", 28},
        {"F", 29}, {"J", 31}, {"9", 32},    {"M", 33}, {"#", 34}, {"s", 0},  {"WYD", 0},  {"I", 0},    {"SS", 0},
    };
    for (const auto& [kind, slot] : firsts) EXPECT_EQ(app_PrintIndex(QString::fromUtf8(kind), 1), slot) << kind;
    // Slots 25 and 30 are missing from the table above because they need another second argument:
    // 2 for "S" and 0 for "F". "V" has no such variant and stays at slot 1.
    EXPECT_EQ(app_PrintIndex(QStringLiteral("S"), 2), 25);
    EXPECT_EQ(app_PrintIndex(QStringLiteral("F"), 0), 30);
    EXPECT_EQ(app_PrintIndex(QStringLiteral("V"), 2), 1);
    // One element more than there are slots, so that a slot number can be used as the index
    // directly.
    std::array<QString, kPrintSlots + 1> table;
    app_DefaultPrintFiles(table);
    EXPECT_EQ(table[5], QStringLiteral("t_mm1"));
    EXPECT_EQ(table[23], QStringLiteral("t_przec1"));
    EXPECT_EQ(table[34], QStringLiteral("t_bdw1"));
    EXPECT_EQ(app_TakNie(true), QStringLiteral("TAK"));
    EXPECT_EQ(app_TakNie(false), QStringLiteral("NIE"));
}

// --- The settings windows ------------------------------------------------------------------

class DokSettingsWindows : public DokSettings {
protected:
    QStringList looked; // what the look saw when each window was on screen
};

// Starts at 2 + 8 + 64 = 74 and ends at 8 + 32 = 40. OK builds the word anew from the boxes and
// does not change single bits in the old one, so a bit without a box cannot survive it.
TEST_F(DokSettingsWindows, ProgramParametersRebuildTheirBitWordFromTheirBoxes)
{
    appSettings.ParamRoboczeProgramu = 2 | 8 | 64;
    fr7seam::onShown([this](forms::Form& f) {
        // The cast is unchecked, so this callback is good only while SetAppParams is the window
        // being shown. It runs before the queued clicks: box 0 still reads 1 here.
        auto& w = static_cast<SetAppParams&>(f);
        looked << QStringLiteral("%1 %2 %3")
                      .arg(w.CheckOpt[0]->value())
                      .arg(w.CheckOpt[1]->enabled())
                      .arg(w.CheckOpt[3]->value());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setappparams"));
    });
    // Steps are queued before app_SetupAppParams because that call comes back only when the window
    // has closed; nothing could press OK afterwards.
    fr7seam::step(QStringLiteral("SetAppParams click CheckOpt(0)"));
    fr7seam::step(QStringLiteral("SetAppParams click CheckOpt(5)"));
    fr7seam::step(QStringLiteral("SetAppParams command =OK"));
    EXPECT_TRUE(app_SetupAppParams());
    EXPECT_EQ(looked, QStringList({QStringLiteral("1 1 1")}));
    // Bit 64 has no box: dropped; box 0 cleared, box 5 set.
    EXPECT_EQ(appSettings.ParamRoboczeProgramu, 8 | 32);
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Parametry programu"));

    // Takes the callback away, so that the second showing neither adds to looked nor replaces the
    // screenshot.
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("SetAppParams click CheckOpt(2)"));
    fr7seam::step(QStringLiteral("SetAppParams command =ANULUJ"));
    // Box 2 was clicked before the cancel and the word is still 40: clicks stay in the window
    // until OK.
    EXPECT_FALSE(app_SetupAppParams());
    EXPECT_EQ(appSettings.ParamRoboczeProgramu, 8 | 32);
}

// Goes through the window in four parts: the first look and OK, the stored discount bits, freeing
// the sources again, and the typed limits. The window needs open tables here, so the test starts a
// workstation and has to close it again itself.
TEST_F(DokSettingsWindows, DocumentParametersKeepOneDiscountSourceAndTheLimitsForFullRights)
{
    tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
    ASSERT_NE(tradetest::openInPasses([] { return slow4open(0); }), 0);
    slow4fillDefaults();
    // Two discount sources are stored on purpose, which the window must reduce to one. The 16
    // shows up as list index 2 of the cash limit combo.
    appSettings.ParamRoboczeDokumentow = PRD_MAG_DISCOUNTS | PRD_TABLE_DISCOUNTS | 16; // rule 2 for the cash limit
    appSettings.MaxGotowka = Money::fromWhole(15000);
    appSettings.KontoZak = 1;
    fr7seam::onShown([this](forms::Form& f) {
        auto& w = static_cast<SetDokParams&>(f);
        looked << QStringLiteral("%1%2%3 %4%5 %6 %7")
                      .arg(w.CheckOpt[1]->value())
                      .arg(w.CheckOpt[2]->value())
                      .arg(w.CheckOpt[7]->value())
                      .arg(w.CheckOpt[1]->enabled())
                      .arg(w.CheckOpt[7]->enabled())
                      .arg(w.MoneyCombo[0]->listIndex())
                      .arg(w.FifoLabel->caption());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdokparams"));
    });
    for (const char* step :
         {"SetDokParams click CheckOpt(6)", "SetDokParams type MoneyOpt(1) \\s", "SetDokParams command =OK"})
        ASSERT_TRUE(fr7seam::step(QString::fromUtf8(step)));
    EXPECT_TRUE(app_SetupDokParams());
    // Reads as boxes 1, 2, 7 = 0, 1, 0, then boxes 1 and 7 disabled, then the cash rule at index
    // 2, then the label: the table discounts won over the other stored source.
    EXPECT_EQ(looked, QStringList({QStringLiteral("010 00 2 Sprzedaż realizowana jest wg schematu  FIFO")}));
    // The bit of the losing source is gone from the word, the cash rule 16 is kept, and the click
    // on box 6 added the expiry dates.
    EXPECT_EQ(appSettings.ParamRoboczeDokumentow, PRD_TABLE_DISCOUNTS | 16 | PRD_EXPIRY_DATES);
    EXPECT_EQ(appSettings.MaxGotowka, Money::fromWhole(15000));
    // This key is in the file right after OK, with no app_WriteSettings in between, unlike the
    // settings that wait for the end of the program.
    EXPECT_EQ(ini::readString(dir.filePath(QStringLiteral("Solvshell.ini")), QStringLiteral("Solvanta"),
                              QStringLiteral("DataWażności")),
              QStringLiteral("TAK"));

    // The stored bits fill the boxes with the rule kept whatever their order: the last
    // source set of 1, 2, 7 stays, the other two cleared and disabled.
    struct Stored {
        std::int32_t bits;
        const char* look; // values of boxes 1, 2, 7, then whether each is enabled
    };
    // With the table and payment bits stored, box 7 stays checked and is the only one enabled,
    // "001 001". With no source stored all three are free, "000 111".
    for (const Stored& c : {Stored{PRD_TABLE_DISCOUNTS | PRD_PAYMENT_DISCOUNTS, "001 001"},
                            Stored{PRD_MAG_DISCOUNTS | PRD_PAYMENT_DISCOUNTS, "001 001"},
                            Stored{PRD_MAG_DISCOUNTS, "100 100"}, Stored{0, "000 111"}}) {
        SCOPED_TRACE(c.look);
        appSettings.ParamRoboczeDokumentow = c.bits | 16;
        // Each pass compares the whole list with one text, so the look of the pass before has to
        // go.
        looked.clear();
        fr7seam::onShown([this](forms::Form& f) {
            auto& w = static_cast<SetDokParams&>(f);
            looked << QStringLiteral("%1%2%3 %4%5%6")
                          .arg(w.CheckOpt[1]->value())
                          .arg(w.CheckOpt[2]->value())
                          .arg(w.CheckOpt[7]->value())
                          .arg(w.CheckOpt[1]->enabled())
                          .arg(w.CheckOpt[2]->enabled())
                          .arg(w.CheckOpt[7]->enabled());
        });
        fr7seam::step(QStringLiteral("SetDokParams command =ANULUJ"));
        EXPECT_FALSE(app_SetupDokParams());
        EXPECT_EQ(looked, QStringList{QString::fromLatin1(c.look)});
    }
    // The loop left its last case, a word without any source. The next part needs the table
    // discounts checked so that it can uncheck them.
    appSettings.ParamRoboczeDokumentow = PRD_TABLE_DISCOUNTS | 16 | PRD_EXPIRY_DATES;

    // Unchecking the table discounts frees the other two again.
    looked.clear();
    fr7seam::onShown([this](forms::Form& f) {
        auto& w = static_cast<SetDokParams&>(f);
        // Setting the value from code sets off the same rule as a click: boxes 1 and 7 become
        // enabled at once, and checking box 7 then disables 1 and 2. The two looks record both
        // states, "11" and "00".
        w.CheckOpt[2]->setValue(0);
        looked << QStringLiteral("%1%2").arg(w.CheckOpt[1]->enabled()).arg(w.CheckOpt[7]->enabled());
        w.CheckOpt[7]->setValue(1);
        looked << QStringLiteral("%1%2").arg(w.CheckOpt[1]->enabled()).arg(w.CheckOpt[2]->enabled());
    });
    fr7seam::step(QStringLiteral("SetDokParams command =OK"));
    EXPECT_TRUE(app_SetupDokParams());
    EXPECT_EQ(looked, QStringList({QStringLiteral("11"), QStringLiteral("00")}));
    // The mask picks out the discount source bits, so the other bits of the word do not matter to
    // this check.
    EXPECT_EQ(appSettings.ParamRoboczeDokumentow & (1 | 2 | 1024), PRD_PAYMENT_DISCOUNTS);

    // A typed limit is read as every number cell reads it, or refused with its box while
    // the window stays (closed then by its cancel, the limit kept).
    fr7seam::onShown([](forms::Form& f) { static_cast<SetDokParams&>(f).MoneyOpt[0]->setText(QString()); });
    for (const TypedText& t : kTypedTexts) {
        SCOPED_TRACE(t.text);
        ib7seam::clearBoxes();
        appSettings.MaxGotowka = Money::fromWhole(7);
        if (t.text[0]) fr7seam::step(QStringLiteral("SetDokParams type MoneyOpt(0) ") + QString::fromUtf8(t.text));
        fr7seam::step(QStringLiteral("SetDokParams command =OK"));
        // A refused OK leaves the window open, so it needs an answer for the message box and then
        // a cancel. After an accepted OK the cancel would stay queued, which the pendingSteps
        // check below reports.
        if (refusedText(t)) {
            ib7seam::answer(IB7_OK);
            fr7seam::step(QStringLiteral("SetDokParams command =ANULUJ"));
        }
        EXPECT_EQ(app_SetupDokParams(), !refusedText(t));
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        QStringList titles;
        for (const auto& b : ib7seam::boxes()) titles << b.title;
        if (refusedText(t)) {
            EXPECT_EQ(appSettings.MaxGotowka, Money::fromWhole(7));
            EXPECT_EQ(titles.join('|'),
                      QStringLiteral("'") + QString::fromUtf8(t.text)
                          + QStringLiteral("' nie jest liczbą dla pola MaxGotówka."));
        } else {
            EXPECT_EQ(appSettings.MaxGotowka, Money::fromText(QString::fromLatin1(t.value)).value());
            EXPECT_TRUE(titles.isEmpty()) << titles.join('|').toStdString();
        }
    }
    fl4closeAll();
    // The tables are closed before the engine that holds them, and the pointer is cleared before
    // the modules are reset, so that nothing later uses an engine that is gone.
    code4initUndo(dbEngine);
    dbEngine = nullptr;
    tradetest::resetModules();
}

// Values that this user may not change must still pass through OK unharmed: the limit of 100 and
// the word 32 are the same afterwards, although their fields are locked.
TEST_F(DokSettingsWindows, DocumentParametersForAUserWithoutEveryRightAndACompanyOutsideVat)
{
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    // Rights are counted from 1 and the text from 0, so index 99 is right 100. One missing right
    // is enough to lock the limits.
    a4User.USERACCESS[99] = QLatin1Char('0');
    appSettings.vatPayer = false;
    fl4.tradingProfile = 8;
    appSettings.MinFaktura = Money::fromWhole(100);
    appSettings.ParamRoboczeDokumentow = 32; // warn above the invoice limit
    fr7seam::onShown([this](forms::Form& f) {
        auto& w = static_cast<SetDokParams&>(f);
        looked << QStringLiteral("%1%2 %3%4 %5%6 %7")
                      .arg(w.MoneyOpt[0]->enabled())
                      .arg(w.MoneyCombo[1]->enabled())
                      .arg(w.DokOpt[2]->enabled())
                      .arg(w.DokOpt[3]->value())
                      .arg(w.DokOpt[0]->visible())
                      .arg(w.CheckOpt[0]->enabled())
                      .arg(w.MoneyOpt[1]->text());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdokparams_retail"));
    });
    fr7seam::step(QStringLiteral("SetDokParams command =OK"));
    EXPECT_TRUE(app_SetupDokParams());
    ASSERT_EQ(looked.size(), 1);
    // Only the start is compared, because decimals may follow the 100. The pairs before it say:
    // limit fields disabled, DokOpt 2 disabled with 3 chosen, DokOpt 0 hidden and CheckOpt 0
    // disabled.
    EXPECT_TRUE(looked[0].startsWith(QStringLiteral("00 01 00 100"))) << looked[0].toStdString();
    EXPECT_EQ(appSettings.ParamNowychDokumentow & 4, 4);
    EXPECT_EQ(appSettings.MinFaktura, Money::fromWhole(100));
    EXPECT_EQ(appSettings.ParamRoboczeDokumentow, 32);
}

TEST_F(DokSettingsWindows, AutomaticDocumentsNeedRight43AndStoreTheirSixBits)
{
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    // Index 42 is right 43. Without it the call shows a message and returns false before any
    // window is opened, so only an answer for the box is queued.
    a4User.USERACCESS[42] = QLatin1Char('0');
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(app_SetupAutoDok());
    EXPECT_TRUE(fr7seam::shown().empty());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(
        ib7seam::boxes()[0].title.contains(QStringLiteral("zmiany opcji automatycznego generowania dokumentów")));

    // The second half needs right 43 back, or the window would be refused again.
    a4setAllRights();
    roz4setOrderForTests(QStringLiteral("GPF"));
    appSettings.AutoDokument = 4095;
    fr7seam::onShown([this](forms::Form& f) {
        auto& w = static_cast<SetDokCreate&>(f);
        looked << QStringLiteral("%1 %2 %3 %4")
                      .arg(w.CheckOpt[10]->visible())
                      .arg(w.ComboRoz->enabled())
                      .arg(w.ComboRoz->listIndex())
                      .arg(w.CheckOpt[13]->enabled());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdokcreate"));
    });
    // The box number is not the bit number: box 8 stands for bit 4.
    fr7seam::step(QStringLiteral("SetDokCreate click CheckOpt(8)"));
    fr7seam::step(QStringLiteral("SetDokCreate command =OK"));
    EXPECT_TRUE(app_SetupAutoDok());
    // Reads as box 10 hidden, the combo disabled at index 2, and box 13 enabled.
    EXPECT_EQ(looked, QStringList({QStringLiteral("0 0 2 1")}));
    // Only the six bits of the window: the rest dropped, bit 4 cleared.
    EXPECT_EQ(appSettings.AutoDokument, 1 | 2 | 8 | 64 | 128);
}

} // namespace
