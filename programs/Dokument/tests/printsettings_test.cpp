// The print settings window and its one-kind window as the menu command opens them: the
// table of the kinds, a kind's report file and printers changed through the small window
// (keys typed into it, the installed printers those the test puts in), the defaults
// restored, the switches kept on OK, and the fiscal device's tab with and without the
// printer's simulator on the port.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "trade/tests/fiscal_sim.h"
#include "trade/tests/trade_fixture.h"

#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class PrintSettings : public tradetest::TradeFixture {
protected:
    bool opensTables() const override { return false; }
    void SetUp() override
    {
        TradeFixture::SetUp();
        dokInstall([] {});
        fr7seam::enable();
        services6ResetForTests();
        cr7init(19);
        kb7init(19);
        fbm7setPictureFolder(QString());
        fbm7load();
        appSettings = AppSettings{};
        app_DefaultPrintFiles(appSettings.Wydruk);
        fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
        prn__SetProvider([] {
            return std::vector<InstalledPrinter>{{QStringLiteral("HP1"), QStringLiteral("LPT1")},
                                                 {QStringLiteral("HP2"), QStringLiteral("USB001")}};
        });
        ib7seam::setDefault(IB7_OK);
        ib7seam::clearBoxes();
    }
    void TearDown() override
    {
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        prn__SetProvider(nullptr);
        fis__ClosePort();
        TradeFixture::TearDown();
    }
    static forms::Grid& grid(forms::Form& f) { return *f.get<forms::Grid>(QStringLiteral("PrintTab")); }
    static QString cell(forms::Grid& g, int row, int col)
    {
        const int r = g.row(), c = g.col();
        g.setRow(row);
        g.setCol(col);
        const QString t = g.text();
        g.setRow(r);
        g.setCol(c);
        return t;
    }
    // The grid's row whose kind cell reads `name`.
    static int rowOf(forms::Grid& g, const QString& name)
    {
        for (int r = 1; r < g.rows(); ++r)
            if (cell(g, r, 1) == name) return r;
        return -1;
    }
    static std::vector<ib7seam::Box> boxes() { return ib7seam::boxes(); }
};

// The 29 rows in their order, the kinds printed with a copy marked "x", the second settings
// of S and F bound to slots 25 and 30; a screenshot of each tab.
TEST_F(PrintSettings, TheTableOfTheKinds)
{
    QStringList slotCells, names;
    fr7seam::onShown([&](forms::Form& f) {
        auto* tabs = f.get<forms::TabControl>(QStringLiteral("Panel"), 0);
        for (int t = 0; t < 3; ++t) {
            tabs->setTab(t);
            forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdruk_tab%1").arg(t + 1));
        }
        forms::Grid& g = grid(f);
        for (int r = 1; r < g.rows(); ++r) {
            slotCells << cell(g, r, 0);
            names << cell(g, r, 1);
        }
        EXPECT_EQ(g.row(), 1);
    });
    fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
    app_SetupPrint();
    const QStringList expected
        = {"1x", "2x", "3x", "4x", "22", "26x", "8",  "31", "9",  "25", "29", "30", "15", "11", "10",
           "14", "12", "13", "28", "32", "19",  "33", "27", "18", "24", "23", "16", "17", "21"};
    EXPECT_EQ(slotCells, expected);
    ASSERT_EQ(names.size(), 29);
    EXPECT_EQ(names[9], df4kindText(QStringLiteral("S"), 0).trimmed() + QStringLiteral(" (global)"));
    EXPECT_EQ(names[11], df4kindText(QStringLiteral("F"), 0).trimmed() + QStringLiteral(" (global)"));
    EXPECT_EQ(names.filter(QStringLiteral("(global)")).size(), 2);
}

// One kind's file and printers through "Zmień...": the keys a person presses in the small
// window, and what the slot then holds.
TEST_F(PrintSettings, AKindsFileAndPrinters)
{
    struct Case {
        const char* kind; // the kind whose row is changed
        int slot;
        int mainDowns, copyDowns; // presses of the down key in each printer list
        const char* file; // typed over the old one ("" deletes it)
        const char* stored; // the slot after OK
        const char* shot;
    } cases[] = {
        {"P", 8, 1, 0, "pz_nowy", "pz_nowy, HP1", "dokument_setdrukfile"},
        {"V", 1, 0, 2, "fv_nowy", "fv_nowy, , HP2", "dokument_setdrukfile_copy"},
        {"V", 1, 2, 1, "fv", "fv, HP2, HP1", nullptr},
        {"P", 8, 1, 0, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        app_DefaultPrintFiles(appSettings.Wydruk);
        const QString before = appSettings.Wydruk[size_t(c.slot)];
        ib7seam::clearBoxes();
        const QString kind = df4kindText(QString::fromLatin1(c.kind), 0).trimmed();
        bool copyShown = false;
        fr7seam::onShown([&](forms::Form& f) {
            if (f.name() == QLatin1String("SetDruk")) {
                f.get<forms::TabControl>(QStringLiteral("Panel"), 0)->setTab(1);
                grid(f).setRow(rowOf(grid(f), kind));
            } else {
                copyShown = f.get<forms::ComboBox>(QStringLiteral("PrintCombo"), 1)->visible();
                if (c.shot) forms::testing::saveScreenshot(f, QString::fromLatin1(c.shot));
            }
        });
        fr7seam::step(QStringLiteral("SetDruk click Key(0)"));
        fr7seam::step(QStringLiteral("SetDrukFile key RapFile A,2"));
        if (*c.file)
            fr7seam::step(QStringLiteral("SetDrukFile type RapFile ") + QString::fromLatin1(c.file));
        else
            fr7seam::step(QStringLiteral("SetDrukFile key RapFile KEY_DELETE"));
        for (int i = 0; i < c.mainDowns; ++i) fr7seam::step(QStringLiteral("SetDrukFile key PrintCombo(0) KEY_DOWN"));
        for (int i = 0; i < c.copyDowns; ++i) fr7seam::step(QStringLiteral("SetDrukFile key PrintCombo(1) KEY_DOWN"));
        fr7seam::step(QStringLiteral("SetDrukFile command =OK"));
        fr7seam::step(QStringLiteral("SetDruk command =OK"));
        app_SetupPrint();
        EXPECT_EQ(copyShown, QByteArray(c.kind) == "V") << c.kind;
        if (c.stored) {
            EXPECT_EQ(appSettings.Wydruk[size_t(c.slot)], QString::fromLatin1(c.stored)) << c.file;
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(appSettings.Wydruk[size_t(c.slot)], before);
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].title, QStringLiteral("Niepoprawna nazwa pliku. Zmiany nie zostały przyjęte..."));
        }
    }
    // A stored printer shows chosen, the other list at the default.
    appSettings.Wydruk[1] = QStringLiteral("fv, hp2");
    QString mainShown, copyShown;
    fr7seam::onShown([&](forms::Form& f) {
        if (f.name() == QLatin1String("SetDruk")) {
            grid(f).setRow(1);
        } else {
            mainShown = f.get<forms::ComboBox>(QStringLiteral("PrintCombo"), 0)->text();
            copyShown = f.get<forms::ComboBox>(QStringLiteral("PrintCombo"), 1)->text();
        }
    });
    fr7seam::step(QStringLiteral("SetDruk click Key(0)"));
    fr7seam::step(QStringLiteral("SetDrukFile command =ANULUJ"));
    fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
    app_SetupPrint();
    EXPECT_EQ(mainShown, QStringLiteral("HP2 (USB001)"));
    EXPECT_EQ(copyShown, QStringLiteral("(domyślna z windows)"));
}

// "Przywróć domyślne" changes the window's copy only: cancelled, the program's slots stay;
// confirmed, they are the defaults.
TEST_F(PrintSettings, DefaultsRestoredOnlyOnOk)
{
    appSettings.Wydruk[9] = QStringLiteral("zwrot, HP1");
    std::array<QString, kPrintSlots + 1> defaults;
    app_DefaultPrintFiles(defaults);
    for (const char* answer : {"=ANULUJ", "=OK"}) {
        fr7seam::step(QStringLiteral("SetDruk click Key(1)"));
        fr7seam::step(QStringLiteral("SetDruk command ") + QString::fromLatin1(answer));
        app_SetupPrint();
    }
    EXPECT_EQ(appSettings.Wydruk[9], defaults[9]);
    appSettings.Wydruk[9] = QStringLiteral("zwrot, HP1");
    fr7seam::step(QStringLiteral("SetDruk click Key(1)"));
    fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
    app_SetupPrint();
    EXPECT_EQ(appSettings.Wydruk[9], QStringLiteral("zwrot, HP1"));
}

// The switches on OK: the print flags from the boxes alone, "separate main print and copy"
// stored as flag 8 when not ticked; the preview box holds that box off, the automatic
// print the box of its confirmation.
TEST_F(PrintSettings, TheSwitchesOnOk)
{
    appSettings.ParamWydruku = 8 | 2; // 2 is no box's: it goes
    appSettings.PodgladWydruku = false;
    bool separateOn = false, confirmOn = true;
    fr7seam::onShown([&](forms::Form& f) {
        separateOn = f.get<forms::CheckBox>(QStringLiteral("DrukOpt"), 5)->value() != 0;
        confirmOn = f.get<forms::CheckBox>(QStringLiteral("DrukOpt"), 8)->enabled();
    });
    fr7seam::step(QStringLiteral("SetDruk click DrukOpt(5)"));
    fr7seam::step(QStringLiteral("SetDruk click DrukOpt(0)"));
    fr7seam::step(QStringLiteral("SetDruk click DrukOpt(8)"));
    fr7seam::step(QStringLiteral("SetDruk click DrukOpt(2)"));
    fr7seam::step(QStringLiteral("SetDruk command =OK"));
    app_SetupPrint();
    EXPECT_FALSE(separateOn);
    EXPECT_FALSE(confirmOn);
    EXPECT_EQ(appSettings.ParamWydruku, 1 | 64); // ticked: separate prints; flag 8 cleared
    EXPECT_TRUE(appSettings.PodgladWydruku);
    bool separateEnabled = true;
    fr7seam::onShown(
        [&](forms::Form& f) { separateEnabled = f.get<forms::CheckBox>(QStringLiteral("DrukOpt"), 5)->enabled(); });
    fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
    app_SetupPrint();
    EXPECT_FALSE(separateEnabled);
}

// The fiscal tab: the state label by the device's answer on the chosen port; opened with
// the device active on a port, only that port is tested, once the tab shows; without
// right 16 the tab is off and the settings pass through OK unchanged.
TEST_F(PrintSettings, TheFiscalTab)
{
    fiscaltest::Sim sim(DF301_SIM, dir.path());
    ini::writeString(fl4.iniPath, QStringLiteral("Solvanta"), QStringLiteral("COM1"), sim.slave());
    ini::writeString(fl4.iniPath, QStringLiteral("Solvanta"), QStringLiteral("COM2"),
                     dir.filePath(QStringLiteral("brak")));
    fis__SetDevice(1);
    fisSettings = FisSettings{false, 1, 0};
    for (int port : {1, 2}) {
        QString shown;
        fr7seam::onShown([&shown, port](forms::Form& f) {
            f.get<forms::TabControl>(QStringLiteral("Panel"), 0)->setTab(2);
            forms::testing::FormDriver d(f);
            if (port == 2) d.keyCode(QStringLiteral("Lista"), 2, 40); // the next port
            d.clickAt(d.placeOf(QStringLiteral("FisActive")));
            auto* label = f.get<forms::Label>(QStringLiteral("FisFlag"));
            shown = label->visible() ? label->caption() : QString();
            forms::testing::saveScreenshot(f,
                                           port == 1 ? QStringLiteral("dokument_setdruk_fiscal_active")
                                                     : QStringLiteral("dokument_setdruk_fiscal_none"));
        });
        fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
        app_SetupPrint();
        EXPECT_EQ(shown, port == 1 ? QStringLiteral("Urządzenie aktywne") : QStringLiteral("Brak połączenia"));
        fis__ClosePort();
    }
    // The device active on COM2, nothing on COM1: the opening probes no port and shows no
    // box; the fiscal tab then tests COM2 once.
    ini::writeString(fl4.iniPath, QStringLiteral("Solvanta"), QStringLiteral("COM1"),
                     dir.filePath(QStringLiteral("brak")));
    ini::writeString(fl4.iniPath, QStringLiteral("Solvanta"), QStringLiteral("COM2"), sim.slave());
    fisSettings = FisSettings{true, 2, 0};
    sim.clear();
    ib7seam::clearBoxes();
    std::size_t boxesAtOpening = 99;
    qsizetype probesAtOpening = -1;
    QString shown;
    fr7seam::onShown([&](forms::Form& f) {
        boxesAtOpening = ib7seam::boxes().size();
        probesAtOpening = sim.commands().count(QStringLiteral("1#s"));
        f.get<forms::TabControl>(QStringLiteral("Panel"), 0)->setTab(2);
        auto* label = f.get<forms::Label>(QStringLiteral("FisFlag"));
        shown = label->visible() ? label->caption() : QString();
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdruk_fiscal_com2"));
    });
    fr7seam::step(QStringLiteral("SetDruk command =OK"));
    app_SetupPrint();
    EXPECT_EQ(boxesAtOpening, 0u);
    EXPECT_EQ(probesAtOpening, 0);
    // One test of the port: the status probe of its opening and the test's own.
    EXPECT_EQ(sim.commands(), QStringList({"1#s", "1#s"}));
    EXPECT_EQ(shown, QStringLiteral("Urządzenie aktywne"));
    EXPECT_TRUE(boxes().empty()) << boxes().front().title.toStdString();
    EXPECT_TRUE(fisSettings.active);
    EXPECT_EQ(fisSettings.port, 2);
    fis__ClosePort();

    // Without right 16.
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    a4User.USERACCESS[15] = QLatin1Char('0');
    fisSettings = FisSettings{true, 3, 2};
    bool tabOn = true;
    fr7seam::onShown(
        [&tabOn](forms::Form& f) { tabOn = f.get<forms::TabControl>(QStringLiteral("Panel"), 0)->tabEnabled(2); });
    fr7seam::step(QStringLiteral("SetDruk command =OK"));
    app_SetupPrint();
    EXPECT_FALSE(tabOn);
    EXPECT_TRUE(fisSettings.active);
    EXPECT_EQ(fisSettings.port, 3);
    EXPECT_EQ(fisSettings.params, 2);
}

} // namespace

// Every slot's default report file stands in the installation's reports folder (the
// definitions the build installs beside the programs): the table's rows and the bank
// forms' two slots the table does not list; a screenshot of the table.
TEST_F(PrintSettings, EverySlotsFileIsInstalled)
{
    const QString reports = QFileInfo(QStringLiteral(REPORTDESK_EXE)).absolutePath() + QStringLiteral("/RAPORTY/");
    QStringList files;
    fr7seam::onShown([&](forms::Form& f) {
        forms::Grid& g = grid(f);
        for (int r = 1; r < g.rows(); ++r) files << cell(g, r, 2);
        f.get<forms::TabControl>(QStringLiteral("Panel"), 0)->setTab(1);
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_setdruk_files"));
    });
    fr7seam::step(QStringLiteral("SetDruk command =ANULUJ"));
    app_SetupPrint();
    ASSERT_EQ(files.size(), 29);
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(reports + file + QStringLiteral(".vqr"))) << file.toStdString();
    for (int slot = 1; slot < kPrintSlots + 1; ++slot) {
        const QString file = ut7item(appSettings.Wydruk[static_cast<std::size_t>(slot)], 1).trimmed();
        EXPECT_TRUE(QFileInfo::exists(reports + file + QStringLiteral(".vqr"))) << slot << " " << file.toStdString();
    }
}
