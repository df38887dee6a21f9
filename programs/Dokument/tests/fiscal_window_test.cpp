// A shop's receipts on a fiscal printer through the document window: the printer (a
// simulator process on a pseudo-terminal) on COM1, the approval that needs its answer, the
// drawer, the printout that marks the receipt fiscalised, the second printout that needs
// right 110 and a yes, Ctrl+Space, and a second workstation holding the record.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_fixture.h"
#include "programs/Dokument/tests/dok_main_window.h"

#include "trade/DOK_FISKAL.h"
#include "trade/T_TRANS.h"
#include "trade/tests/fiscal_sim.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysproc.h"
#include "platform/testsupport/peer.h"
#include "platform/text/ini.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_PLGUT.h"
#include "ui/T_ACCESS.h"
#include "ui/tests/dde_fixture.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/g7memory.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace tradetest;
using fiscaltest::Sim;

struct Printer {
    const char* sim;
    std::int16_t device;
    // What the printer records of the receipt's printout, and of the drawer.
    QStringList receipt;
    QStringList drawer;
};

class FiscalRoad : public TradeFixture, public ::testing::WithParamInterface<Printer> {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = QStringLiteral("Demo"); // the seeded cash desk is Demo's
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        mag4Load();
        vat4SetRate(2, QStringLiteral("22%"), Money::fromWhole(22), true);
        ib7seam::setDefault(IB7_OK); // messages confirmed; every question is scripted
        dokEventResetForTests();
        dokseam::resetForTests();
        app_SaveResetForTests();
        app_CheckResetForTests();
        dokKindResetForTests();
        services6ResetForTests();
        appSettings = AppSettings{};
        appSettings.SysStart = QStringLiteral("20240101");
        appSettings.ParamRoboczeProgramu = 0;
        appSettings.ParamWydruku = 0;
        appSettings.ActiveDok = QStringLiteral("G");
        app_SettingsToEngine(); // as the start hands them over
        dokBusy = false;
        dok__resetForTests();
        dokProgram.curBranch = fl4.branchId;
        dokProgram.curMag = ids::magMain;
        app_ResetColumnCodeForTests();
        app_TowPanelResetForTests();
        doktest::showMainWindow();
        // The printer on COM1, active, the drawer opened at the approval.
        if (fl4.iniPath.isEmpty()) fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
        sim_ = std::make_unique<Sim>(GetParam().sim, dir.path());
        ini::writeString(fl4.iniPath, QStringLiteral("Solvanta"), QStringLiteral("COM1"), sim_->slave());
        fisSettings = FisSettings{true, 1, 2};
        fis__SetDevice(GetParam().device);
        fis__SetComm(nullptr);
        ib7seam::clearBoxes();
    }
    void TearDown() override
    {
        if (!deskLog_.isEmpty()) {
            ddetest::killStartedDoubles(deskLog_);
            if (oldRuntime_.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        }
        mainWindowDestroyForTests();
        dokLinesTable = dokSecondTable = 0;
        dokEventResetForTests();
        tr4resetForTests();
        ll7resetForTests();
        fis__ResetForTests();
        sim_.reset();
        TradeFixture::TearDown();
        forms::testing::processEvents();
    }
    static QStringList titles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
    // A new receipt of a goods name with a Polish letter, at a fractional quantity (the
    // prices typed are gross: a receipt stores their net price).
    void newReceipt()
    {
        if ((OpenDok.dokFlags & 2) != 0) ib7seam::answer(IB7_NO);
        ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
        ASSERT_EQ(OpenDok.RDOK, QStringLiteral("G"));
        savescene::addLine(ids::goodsA, 2.5, 0.50);
        savescene::addLine(ids::goodsB, 1.5, 0.20);
        g7ReadTable(dokLinesTable, false);
        app_ShowSums();
        OpenDok.DATA = QStringLiteral("20240315");
        OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    }
    QString storedFlags()
    {
        z4go(hDokument, OpenDok.recNo);
        return z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("FLAGS")));
    }
    bool fiscalised()
    {
        docFlags f;
        df4unpackFlags(storedFlags(), f);
        return f.sw[12] != 0;
    }
    // The report manager (the test's double, in a socket folder of this test's own) for
    // the receipts' normal printout, printed without a preview.
    void startReportManager()
    {
        desk_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(desk_->isValid());
        const QString run = desk_->filePath(QStringLiteral("run")), progs = desk_->filePath(QStringLiteral("progs")),
                      reports = desk_->filePath(QStringLiteral("reports"));
        for (const QString& d : {run, progs, reports}) ASSERT_TRUE(QDir().mkpath(d));
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
        deskLog_ = run + QStringLiteral("/doubles.log");
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(deskLog_));
        qunsetenv("SUITE_DOUBLE_BUSY");
        rp7resetForTests();
        pl7setProgramFolder(progs);
        appSettings.Katalog = reports + QStringLiteral("/");
        appSettings.SzybkiDruk = false;
        appSettings.PodgladWydruku = false;
        const int slot = app_PrintIndex(QStringLiteral("G"), 0);
        ASSERT_GT(slot, 0);
        appSettings.Wydruk[static_cast<std::size_t>(slot)] = QStringLiteral("paragon");
        // A receipt's prices are gross: its report is the "b" variant.
        for (const char* name : {"/paragon.vqr", "/paragonb.vqr"})
            ASSERT_TRUE(doktest::writeReportFile(reports + QString::fromLatin1(name), "Paragon"));
        ASSERT_TRUE(QFile::link(ddetest::doubleBinary(), progs + QStringLiteral("/reportdesk")));
        ASSERT_TRUE(sysproc::startProgram(progs, QStringLiteral("reportdesk")));
        ASSERT_TRUE(doktest::waitFor([&] { return ddetest::logHas(deskLog_, QStringLiteral("reportdesk READY")); }));
    }
    int normalPrintouts() const
    {
        return ddetest::logLines(deskLog_).filter(QStringLiteral("reportdesk POKE ")).size();
    }
    std::unique_ptr<Sim> sim_;
    std::unique_ptr<QTemporaryDir> desk_;
    QString deskLog_;
    QByteArray oldRuntime_;
};

const QString kNotReady
    = QStringLiteral("Urządzenie fiskalne nie jest gotowe. Zatwierdzenie dokumentu nie jest możliwe...");
const QString kNormalPrinter = QStringLiteral("Czy przesłać wydruk na normalną drukarkę?");

TEST_P(FiscalRoad, ReceiptApprovedPrintedAndMarkedOnce)
{
    Sim& sim = *sim_;
    // A silent printer refuses the approval; nothing is written.
    sim.control(QStringLiteral("silent"));
    newReceipt();
    const std::int32_t records = z4recCount(hDokument), lines = z4recCount(hTowDok);
    app_Command(QStringLiteral("ZATWIERDZ"));
    EXPECT_TRUE(titles().contains(kNotReady)) << titles().join(" / ").toStdString();
    EXPECT_EQ(z4recCount(hDokument), records);
    EXPECT_EQ(z4recCount(hTowDok), lines);
    EXPECT_NE(OpenDok.dokState, QStringLiteral("Z"));

    // The printer answers: approved, the drawer opened.
    sim.control(QStringLiteral("talk"));
    sim.clear();
    ib7seam::clearBoxes();
    EXPECT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z")) << titles().join(" / ").toStdString();
    EXPECT_FALSE(titles().contains(kNotReady));
    QStringList sent = sim.commands();
    for (const QString& d : GetParam().drawer) EXPECT_TRUE(sent.contains(d)) << sent.join(" / ").toStdString();
    EXPECT_FALSE(fiscalised());

    // The printout: the receipt on the printer, marked; no question of a normal printout.
    sim.clear();
    ib7seam::clearBoxes();
    app_Command(QStringLiteral("DRUKUJ"));
    sent = sim.commands();
    QStringList receipt = GetParam().receipt;
    for (QString& r : receipt) r.replace(QStringLiteral("<NUMER>"), OpenDok.NUMER.trimmed());
    for (const QString& r : receipt)
        EXPECT_TRUE(sent.contains(r)) << r.toStdString() << "\n" << sent.join(" / ").toStdString();
    EXPECT_TRUE(fiscalised()) << storedFlags().toStdString();
    EXPECT_FALSE(titles().contains(kNormalPrinter)) << titles().join(" / ").toStdString();

    // Again: the print command never re-fiscalises; the menu's repeated print without
    // right 110 neither; with it, No. Each time nothing goes to the printer and the normal
    // printer is offered (No).
    struct Again {
        const char* how;
        bool right110;
        QStringList boxes;
        ib7Answer first; // the answer to the first box; the normal printout: No
    } again[] = {
        {"DRUKUJ", true, {"Paragon jest już zafiskalizowany.", kNormalPrinter}, IB7_OK},
        {"MPRINTREP", false, {"Paragon jest już zafiskalizowany.", kNormalPrinter}, IB7_OK},
        {"MPRINTREP",
         true,
         {"UWAGA !!! Paragon posiada informacje, że został już zafiskalizowany. Czy potwierdzasz ponowną fiskalizację "
          "?",
          kNormalPrinter},
         IB7_NO},
    };
    for (const Again& a : again) {
        a4setAllRights();
        if (!a.right110) a4User.USERACCESS[109] = QLatin1Char('0');
        sim.clear();
        ib7seam::clearBoxes();
        ib7seam::answer(a.first);
        ib7seam::answer(IB7_NO);
        if (QByteArray(a.how) == "DRUKUJ")
            app_Command(QStringLiteral("DRUKUJ"));
        else
            app_MenuCommand(QStringLiteral("MPRINTREP"));
        EXPECT_EQ(titles(), a.boxes) << a.how << a.right110;
        EXPECT_EQ(sim.commands(), QStringList()) << a.how;
    }
    a4setAllRights();

    // Ctrl+Space opens the drawer.
    sim.clear();
    forms::testing::FormDriver(mainWindow()).key(Qt::Key_Space, Qt::ControlModifier);
    forms::testing::processEvents();
    EXPECT_EQ(sim.commands(), GetParam().drawer);
}

// A receipt printed fiscally, then again with Yes to the normal printer: its printed mark
// keeps the fiscalised one, so a third "Drukuj" shows "Paragon jest już zafiskalizowany."
// and the printer has one fiscal receipt.
TEST_P(FiscalRoad, ANormalReprintKeepsTheReceiptFiscalised)
{
    startReportManager();
    if (HasFatalFailure()) return;
    newReceipt();
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z")) << titles().join(" / ").toStdString();
    Sim& sim = *sim_;
    sim.clear();
    app_Command(QStringLiteral("DRUKUJ"));
    EXPECT_TRUE(fiscalised());
    EXPECT_NE(OpenDok.fiscalised, 0);
    EXPECT_EQ(normalPrintouts(), 0);

    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    ib7seam::answer(IB7_YES);
    app_Command(QStringLiteral("DRUKUJ"));
    ASSERT_EQ(titles(), QStringList({"Paragon jest już zafiskalizowany.", kNormalPrinter}));
    ASSERT_TRUE(doktest::waitFor([&] { return normalPrintouts() == 1; }));
    docFlags f;
    df4unpackFlags(storedFlags(), f);
    EXPECT_NE(f.sw[13], 0) << storedFlags().toStdString(); // printed
    EXPECT_TRUE(fiscalised()) << storedFlags().toStdString();

    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    ib7seam::answer(IB7_NO);
    app_Command(QStringLiteral("DRUKUJ"));
    EXPECT_EQ(titles(), QStringList({"Paragon jest już zafiskalizowany.", kNormalPrinter}));
    EXPECT_EQ(sim.commands().filter(QRegularExpression(QStringLiteral("^receipt "))).size(), 1)
        << sim.commands().join(" / ").toStdString();
}

TEST_P(FiscalRoad, AReceiptHeldByAnotherStationIsNotFiscalised)
{
    newReceipt();
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z"));
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(OpenDok.recNo)), QStringLiteral("locked 0"));
    sim_->clear();
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    ib7seam::answer(IB7_NO);
    app_Command(QStringLiteral("DRUKUJ"));
    EXPECT_EQ(titles(),
              QStringList({"Dane paragonu są przez kogoś zablokowane. Fiskalizacja będzie możliwa po "
                           "odblokowaniu danych.Proszę sprawdzić innych użytkowników sieci.",
                           kNormalPrinter}));
    EXPECT_EQ(sim_->commands(), QStringList());
    EXPECT_FALSE(fiscalised());
}

INSTANTIATE_TEST_SUITE_P(
    Printers, FiscalRoad,
    ::testing::Values(Printer{DF301_SIM,
                              1,
                              {"0;2$hWystawił: Jan Demo|Numer sys.: <NUMER>|", "1$lŚruba M6|2.5|A/0.50/1.25/",
                               "2$lNakrętka M6|1.5|A/0.20/0.30/", "1;0$e01A|0/1.55/", "receipt 1.55"},
                              {"1$d"}},
                      Printer{FP600_SIM,
                              2,
                              {"begin",
                               "line " + QStringLiteral("Śruba M6.....").leftJustified(28) + "|25|1|szt.|50|A|125",
                               "line " + QStringLiteral("Nakrętka M6..").leftJustified(28) + "|15|1|szt.|20|A|30",
                               "total 155", "text 5 Jan Demo", "text < SYSTEMOWY: <NUMER>", "end", "receipt 155"},
                              {"drawer W", "drawer X", "drawer Y"}}),
    [](const ::testing::TestParamInfo<Printer>& i) { return i.param.device == 1 ? "DF301" : "FP600"; });

} // namespace
