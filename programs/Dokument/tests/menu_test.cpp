// The menu commands in this process over real tables and the main window: remembered goods
// saved and loaded again with every price and quantity option, the receipt's client found
// by code, tax number, short name and number and withdrawn by an empty answer, an export of
// a saved-state document, the edit information, and the settings windows reached from the
// menu with a screenshot each.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_DOKUMENT.h"
#include "programs/Dokument/tests/dok_window_fixture.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MV_LL7.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using tradetest::ids::goodsA;
using tradetest::ids::goodsB;

class DokMenu : public doktest::DokWindowFixture {
protected:
    void SetUp() override
    {
        defaultAnswer = IB7_OK; // the menu commands here only tell
        seedGoods = true;
        DokWindowFixture::SetUp();
    }
    static Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value_or(Money()); }
    std::int32_t cardRec(std::int32_t goods)
    {
        return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0 ? z4recNo(hTowHurt)
                                                                                                 : 0;
    }
    void addLine(std::int32_t goods, const char* price, const char* qty)
    {
        const std::int32_t row = tow__NewLine(cardRec(goods), 0, m(price));
        dokLines[row].qty = m(qty);
    }
};

TEST_F(DokMenu, RememberedGoodsRoundTripWithEveryPriceAndQuantityOption)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.dokFlags = 2;
    // Nothing to remember yet; nothing remembered to load.
    app_MenuCommand(QStringLiteral("=LOADTOW"));
    EXPECT_EQ(app_RememberGoods(), -1);
    app_LoadGoods();
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Brak zapamiętanych towarów do wstawienia na bieżący dokument..."),
                           QStringLiteral("Dokument nie zawiera towarów..."),
                           QStringLiteral("Brak zapamiętanych towarów do wstawienia na bieżący dokument...")}));
    addLine(goodsB, "0.18", "2");
    addLine(goodsA, "0.45", "3");
    app_MenuCommand(QStringLiteral("SAVETOW"));
    EXPECT_EQ(titles().back(), QStringLiteral("Towary z bieżącego dokumentu zostały zapamiętane ..."));
    QString description, criteria;
    std::int32_t flags = 0;
    dbf4readThCriteria(description, criteria, flags);
    EXPECT_EQ(description, df4kindText(QStringLiteral("V"), 0) + QStringLiteral(" (bez zatwierdzenia)"));
    EXPECT_EQ(criteria, QStringLiteral("Towary wg numerów pozycji na dokumencie"));
    EXPECT_EQ(flags, 3);

    struct Case {
        const char* price; // the price option clicked
        const char* qty; // the quantity option clicked
        const char* typed; // typed into the quantity box
        std::vector<const char*> prices, qtys;
    };
    const Case cases[] = {
        {"RadioOpt(5)", "RadioOpt(0)", nullptr, {"0.18", "0.45"}, {"2", "3"}},
        {"RadioOpt(6)", "RadioOpt(2)", "4", {"0.2", "0.5"}, {"4", "4"}},
        // Never delivered: the last delivery gives 0 for both.
        {"RadioOpt(7)", "RadioOpt(1)", nullptr, {"0", "0"}, {"0", "0"}},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (first)
            fr7seam::onShown(
                [](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("dokument_pastetow_menu")); });
        else
            fr7seam::onShown(nullptr);
        first = false;
        fr7seam::step(QStringLiteral("PasteTow click ") + QString::fromLatin1(c.price));
        fr7seam::step(QStringLiteral("PasteTow click ") + QString::fromLatin1(c.qty));
        if (c.typed) {
            fr7seam::step(QStringLiteral("PasteTow key IleText KEY_END"));
            fr7seam::step(QStringLiteral("PasteTow key IleText KEY_BACK"));
            fr7seam::step(QStringLiteral("PasteTow type IleText ") + QString::fromLatin1(c.typed));
        }
        fr7seam::step(QStringLiteral("PasteTow click CheckOpt(0)")); // replace the document's goods
        fr7seam::step(QStringLiteral("PasteTow command =OK"));
        app_MenuCommand(QStringLiteral("LOADTOW"));
        EXPECT_EQ(fr7seam::pendingSteps(), 0) << c.price;
        ASSERT_EQ(dokLines.count, 2) << c.price;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(dokLines[i + 1].price, m(c.prices[size_t(i)])) << c.price << " " << i;
            EXPECT_EQ(dokLines[i + 1].qty, m(c.qtys[size_t(i)])) << c.price << " " << i;
        }
    }
}

TEST_F(DokMenu, ReceiptClientByCodeTaxNumberShortNameAndNumber)
{
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, tradetest::ids::supplier)), 0);
    z4writeStr(QStringLiteral("KOW"), hOsoby, 27);
    z4flushRec(hOsoby);
    ASSERT_EQ(dok__New(QStringLiteral("G"), 0), 0);
    struct Case {
        const char* typed;
        std::int32_t want;
    };
    const Case cases[] = {
        {"kow", tradetest::ids::supplier},
        {"676-001-22-33", tradetest::ids::client},
        {"nowak", tradetest::ids::blockedClient},
        {"2", tradetest::ids::supplier},
    };
    for (const Case& c : cases) {
        ib7seam::answer(IB7_OK, QString::fromUtf8(c.typed));
        app_MenuCommand(QStringLiteral("PARKLIENT"));
        EXPECT_EQ(OpenDok.IDDK, c.want) << c.typed;
    }
    // Nobody by that text: the message, the client stays.
    ib7seam::answer(IB7_OK, QStringLiteral("nikt taki"));
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(OpenDok.IDDK, tradetest::ids::supplier);
    EXPECT_TRUE(titles().contains(QStringLiteral("Kontrahent nie został zidentyfikowany, przypisanie anulowane.")));
    // The default is the client's code; an empty answer withdraws the client.
    ib7seam::answer(IB7_OK, QStringLiteral(" "));
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(OpenDok.IDDK, 0);
    // Only receipts.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    const auto before = ib7seam::boxes().size();
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(ib7seam::boxes().size(), before);
}

TEST_F(DokMenu, ExportOfASavedStateDocumentDoesNothing)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.recNo = 3;
    OpenDok.dokState = QStringLiteral("S");
    // Changed, so that a save would ask its question.
    markChanged();
    app_MenuCommand(QStringLiteral("EXPORT"));
    EXPECT_EQ(saveQuestions(), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Approved: the save question, then the export.
    OpenDok.dokState = QStringLiteral("Z");
    ib7seam::answer(IB7_NO);
    app_MenuCommand(QStringLiteral("EXPORT"));
    EXPECT_EQ(saveQuestions(), 1);
}

TEST_F(DokMenu, SettingsWindowsFromTheMenu)
{
    QStringList shots;
    fr7seam::onShown([&](forms::Form& f) {
        shots << f.caption();
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_menu_") + f.name().toLower());
    });
    for (const char* s : {"SetAppParams command =OK", "SetDokParams command =ANULUJ", "SetDokCreate command =ANULUJ"})
        fr7seam::step(QString::fromLatin1(s));
    app_MenuCommand(QStringLiteral("APPPARAMS"));
    app_MenuCommand(QStringLiteral("=DOKPARAMS"));
    app_MenuCommand(QStringLiteral("setupdok"));
    EXPECT_EQ(shots,
              (QStringList{QStringLiteral("Parametry programu"), QStringLiteral("Parametry dokumentów"),
                           QStringLiteral("Opcje automatycznego tworzenia i rozliczania dokumentów")}));
    // Nothing while a document prints.
    dokBusy = true;
    app_MenuCommand(QStringLiteral("APPPARAMS"));
    dokBusy = false;
    EXPECT_EQ(shots.size(), 3);
}

TEST_F(DokMenu, ViewedListEntryAndSmallFonts)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.recNo = 17;
    OpenDok.NUMER = QStringLiteral("FV 5");
    ib7seam::answer(IB7_OK, QStringLiteral("do sprawdzenia"));
    app_MenuCommand(QStringLiteral("HISTADD"));
    EXPECT_EQ(fnd__Hist[1], (fndHistEntry{17, QStringLiteral("do sprawdzenia")}));
    const bool before = appSettings.DrobnaCzcionka;
    app_MenuCommand(QStringLiteral("SMALL_FONTS"));
    EXPECT_NE(appSettings.DrobnaCzcionka, before);
    EXPECT_EQ(mainWindow().mnuSmall->checked(), appSettings.DrobnaCzcionka);
    EXPECT_EQ(mainWindow().DTable[1]->font().bold, !appSettings.DrobnaCzcionka);
}

} // namespace

namespace {

class DokMenuTwoStations : public DokMenu {
protected:
    testsupport::PeerProcess peer;
    std::int32_t dokRec(const char* kind, const char* typ, const char* numer, const char* numer2)
    {
        return tradetest::append(hDokument,
                                 {{"IDLAN", fl4.branchId},
                                  {"IDF", 321},
                                  {"IDDK", tradetest::ids::supplier},
                                  {"IDDK2", tradetest::ids::supplier},
                                  {"IDM", 1},
                                  {"RDOK", QString::fromLatin1(kind)},
                                  {"TYP", QString::fromLatin1(typ)},
                                  {"FLAGS", QStringLiteral("00000")},
                                  {"NUMER", QString::fromLatin1(numer)},
                                  {"NUMER2", QString::fromLatin1(numer2)}});
    }
};

TEST_F(DokMenuTwoStations, SupplierNumberRefusedWhileTheConnectedDocumentIsHeldElsewhere)
{
    cb::code4lockDelay(dbEngine, 1);
    const std::int32_t pz = dokRec("P", "ZD     ", "PZ 1/2024", "F 100/2024");
    const std::int32_t d = dokRec("D", "Z      ", "F 100/2024", "F 100/2024");
    ASSERT_EQ(dok__Load(pz), 0);
    ASSERT_EQ(OpenDok.srcKind, QStringLiteral("D"));
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(d)), "locked 0");
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, QStringLiteral("F 101/2024"));
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    EXPECT_TRUE(titles().contains(
        QStringLiteral("Nie można zablokować dokumentu do zapisu nowego numeru... Zapis przerwany.")));
    for (std::int32_t rec : {pz, d}) {
        ASSERT_EQ(z4go(hDokument, rec), 0);
        EXPECT_EQ(z4readStr(hDokument, 12), QStringLiteral("F 100/2024")) << rec;
    }
    EXPECT_EQ(OpenDok.NUMER2.trimmed(), QStringLiteral("F 100/2024"));

    // Let go: both take the new number.
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    ib7seam::answer(IB7_OK, QStringLiteral("F 101/2024"));
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    ASSERT_EQ(z4go(hDokument, pz), 0);
    EXPECT_EQ(z4readStr(hDokument, 12), QStringLiteral("F 101/2024"));
    ASSERT_EQ(z4go(hDokument, d), 0);
    EXPECT_EQ(z4readStr(hDokument, 11), QStringLiteral("F 101/2024"));
    EXPECT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(d)), "locked 0");
}

TEST_F(DokMenu, SupplierNumberOnlyOnApprovedReceipts)
{
    ASSERT_EQ(dok__New(QStringLiteral("P"), 0), 0);
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    EXPECT_EQ(titles(),
              QStringList{QStringLiteral(
                  "Opcja ta służy do zmiany numeru dokumentu dostawcy na zatwierdzonych dokumentach PZ/PC.")});
}

} // namespace
