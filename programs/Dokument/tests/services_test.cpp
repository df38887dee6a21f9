// The neighbouring services: the company record made once, the receipt-parameters and
// stock-correction windows, the fiscal keys, the re-pricing's question, the export folder.

#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "trade/tests/trade_fixture.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"

#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"
#include "data/CB_LOCKS.h"
#include "platform/text/ini.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/datepicker.h"
#include "platform/system/sysclock.h"
#include "trade/T3_MAG.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DokServices : public tradetest::TradeFixture {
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
        ASSERT_NE(tradetest::openInPasses([] { return dbf4openFirmy(hFirmy, 0); }), 0);
    }
    QStringList looked;
};

TEST_F(DokServices, CompanyRecordMadeOnceOnAnEmptyTable)
{
    EXPECT_EQ(firm4Current(), 0);
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(firm4Current(), 1);
    EXPECT_EQ(z4readStr(hFirmy, 3).trimmed(), QStringLiteral("Firma Wielobranżowa"));
    EXPECT_TRUE(firm4VatPayer()); // FLAGS "3"
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    exp4LoadFirma();
    EXPECT_EQ(exp4FirmaOk(true), -1);
    EXPECT_TRUE(ib7seam::boxes().empty());
    // A table with records but no control record: nothing added, no current company.
    z4go(hFirmy, 1);
    z4delete(hFirmy);
    z4flush(hFirmy);
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(firm4Current(), 0);
    // Without a current company the company loaded before stays; a program that loads
    // none has none.
    exp4LoadFirma();
    EXPECT_EQ(exp4FirmaOk(false), -1);
    exp4ResetForTests();
    exp4LoadFirma();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(exp4FirmaOk(true), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Brak danych firmy eksportującej dokument.")));
}

// The fiscal keys as read: a port outside 1..4 is port 1, a missing FisParams is 3.
TEST_F(DokServices, FiscalKeysReadWithTheirDefaults)
{
    ut7setOwnSection(kDokSection);
    const QString ini = fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
    struct Case {
        const char* active;
        const char* port;
        const char* params;
        bool isActive;
        int readPort, readParams;
    } cases[] = {{"TAK", "2", nullptr, true, 2, 3},
                 {"NIE", "7", "1", false, 1, 1},
                 {nullptr, "0", "2", false, 1, 2},
                 {"tak", "-3", "0", false, 1, 0},
                 {"TAK", "4", "x", true, 4, 0}};
    for (const Case& c : cases) {
        QFile::remove(ini);
        for (auto [key, value] : {std::pair{"FisActive", c.active}, {"FisPort", c.port}, {"FisParams", c.params}})
            if (value) ini::writeString(ini, kDokSection, QString::fromLatin1(key), QString::fromLatin1(value));
        fis__ReadIni();
        EXPECT_EQ(fisSettings.active, c.isActive) << c.port;
        EXPECT_EQ(fis__IsActive(), c.isActive) << c.port;
        EXPECT_EQ(fisSettings.port, c.readPort) << c.port;
        EXPECT_EQ(fisSettings.params, c.readParams) << c.port;
    }
    // A device type other than 1 and 2 touches no port: each operation shows its box.
    EXPECT_EQ(fis__SetDevice(2), 1);
    EXPECT_EQ(fis__SetDevice(0), 2);
    fis__ShowClock(true); // the FP-600 has no display modes
    EXPECT_TRUE(ib7seam::boxes().empty());
    fis__SetDevice(7);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    fis__ShowClock(true);
    EXPECT_EQ(fis__PrintParagon(1, 0, false, Money()), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Nieznane urządzenie fiskalne..."));
}

// Under a [MIRVA] redirect the keys go to the named file, where the next start reads
// them; the program folder's file keeps what it had.
TEST_F(DokServices, FiscalKeysAreWrittenWhereTheyWereRead)
{
    ut7setOwnSection(kDokSection);
    const QString own = dir.filePath(QStringLiteral("Solvshell.ini"));
    const QString named = dir.filePath(QStringLiteral("inne/Stanowisko.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("inne")));
    fl4setProgramFolder(dir.path() + QStringLiteral("/"));
    ini::writeString(own, QStringLiteral("MIRVA"), QStringLiteral("Solvanta"), named);
    ini::writeString(named, kDokSection, QStringLiteral("FisActive"), QStringLiteral("NIE"));
    fl4readIni();
    ASSERT_EQ(fl4.iniPath, named);
    const QByteArray before = bytesOf(own);
    fis__ReadIni();
    EXPECT_FALSE(fisSettings.active);
    fisSettings = FisSettings{true, 3, 2};
    fis__WriteIni();
    fisSettings = FisSettings{};
    EXPECT_EQ(ini::readString(named, kDokSection, QStringLiteral("FisActive")), QStringLiteral("TAK"));
    EXPECT_EQ(ini::readString(named, kDokSection, QStringLiteral("FisPort")), QStringLiteral("3"));
    EXPECT_EQ(ini::readString(named, kDokSection, QStringLiteral("FisParams")), QStringLiteral("2"));
    fl4readIni();
    fis__ReadIni();
    EXPECT_TRUE(fisSettings.active);
    EXPECT_EQ(fisSettings.port, 3);
    EXPECT_EQ(fisSettings.params, 2);
    EXPECT_EQ(bytesOf(own), before);
}

TEST_F(DokServices, NoRepricingNoExport)
{
    EXPECT_TRUE(gp__Available());
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(gp__AskStart(), IB7_NO);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Przygotowanie globalnej przeceny towarów. Czy kontynuować?"));
    EXPECT_NE(gp__Save(), 0); // no return was approved
    EXPECT_EQ(gp__Switch(-5), 0);
    exp4SetDir(QStringLiteral("C:\\Eksport"));
    EXPECT_EQ(exp4GetDir(), QStringLiteral("C:\\Eksport\\"));
    exp4SetDir(QString());
    EXPECT_TRUE(exp4GetDir().isEmpty());
}

// The receipt parameters of a new receipt without [DanePZ]: the window always comes, with
// kind "G" and the first settlement group; OK keeps the window options of the working set.
TEST_F(DokServices, ReceiptParametersWithoutTemplates)
{
    fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
    AskPZ_IniRead();
    std::int32_t flags = 0, price = 0;
    Money margin;
    AskPZ_Get(flags, price, margin);
    EXPECT_EQ(flags, 17);
    fr7seam::onShown([this](forms::Form& f) {
        looked << f.caption() << QString::number(f.get<forms::OptionButton>(QStringLiteral("DokOpt"), 0)->value())
               << QString::number(f.get<forms::ComboBox>(QStringLiteral("Grupy"))->enabled());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_askpz_new"));
    });
    for (const char* step :
         {"AskPz click DokOpt(1)", "AskPz click CenaCheck(0)", "AskPz type Marza 12,5", "AskPz command =OK"})
        ASSERT_TRUE(fr7seam::step(QString::fromUtf8(step)));
    EXPECT_TRUE(AskPz_Show(1));
    EXPECT_EQ(looked,
              QStringList({QStringLiteral("Parametry przyjęcia towaru"), QStringLiteral("1"), QStringLiteral("0")}));
    AskPZ_Get(flags, price, margin);
    EXPECT_EQ(flags & 7, 3); // kind P, always ask kept
    EXPECT_EQ(margin, Money::fromText(u"12.5").value());
    EXPECT_EQ(price & ~1024 & ~1, 256); // recalculated, a fixed margin, no rounding
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("AskPz command =ANULUJ"));
    EXPECT_FALSE(AskPz_Show(3));
}

// "Only templates" hides the price panel of a new receipt (modes 1 and 3), never of the
// defaults or the change window; with "always ask" off no window comes and the default
// template is taken.
TEST_F(DokServices, ReceiptParameterModes)
{
    const QString ini = fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("SzablonT0"), QStringLiteral("x"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("Szablon0"), QStringLiteral("9,0, 0"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("SzablonT1"), QStringLiteral("Marża 30"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("Szablon1"), QStringLiteral("36,322, 30"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("SzablonDef"), QStringLiteral("7"));
    AskPZ_IniRead();
    ASSERT_EQ(AskPz_Sets().size(), 2u);
    EXPECT_EQ(AskPz_Sets()[0].name, QStringLiteral("wg ostatniego przyjęcia"));
    EXPECT_EQ(AskPz_Default(), 0); // clamped
    QStringList panels;
    fr7seam::onShown([&panels](forms::Form& f) {
        panels << QString::number(f.get<forms::Panel3D>(QStringLiteral("PricePanel"))->visible());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_askpz_mode") + QString::number(panels.size()));
    });
    for (int mode : {1, 3, 2, 0}) {
        ASSERT_TRUE(fr7seam::step(QStringLiteral("AskPz command =ANULUJ")));
        ib7seam::answer(IB7_OK);
        AskPz_Show(mode);
    }
    EXPECT_EQ(panels,
              QStringList({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
    // Always ask off: the default template without a window.
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("Szablon0"), QStringLiteral("0,0, 0"));
    ini::writeString(ini, QStringLiteral("DanePZ"), QStringLiteral("SzablonDef"), QStringLiteral("1"));
    AskPZ_IniRead();
    panels.clear();
    EXPECT_TRUE(AskPz_Show(1));
    EXPECT_TRUE(panels.isEmpty());
    std::int32_t flags = 0, price = 0;
    Money margin;
    AskPZ_Get(flags, price, margin);
    EXPECT_EQ(flags, 36);
    EXPECT_EQ(price, 322);
    EXPECT_EQ(margin, Money::fromWhole(30));
    // The retail profile's two input prices, without the retail boxes.
    fl4.secondProfile = true;
    QStringList inputs;
    fr7seam::onShown([&inputs](forms::Form& f) {
        auto* c = f.get<forms::ComboBox>(QStringLiteral("CenaCombo"), 0);
        for (int i = 0; i < c->listCount(); ++i) inputs << c->list(i);
        inputs << QString::number(f.get<forms::CheckBox>(QStringLiteral("CenaCheck"), 2)->visible());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_askpz_retail"));
    });
    ASSERT_TRUE(fr7seam::step(QStringLiteral("AskPz command =ANULUJ")));
    AskPz_Show(2);
    fl4.secondProfile = false;
    EXPECT_EQ(inputs, QStringList({QStringLiteral("zakupu"), QStringLiteral("sprzedaży"), QStringLiteral("0")}));
    fr7seam::onShown(nullptr);
}

// The defaults window writes the templates into the settings file in use (here one a
// [MIRVA] redirect names); deleting a middle template rewrites the keys in order and
// blanks the pair after the last; cancelling drops every change with its box.
TEST_F(DokServices, ReceiptTemplatesInTheFileInUse)
{
    const QString own = dir.filePath(QStringLiteral("Solvshell.ini"));
    const QString named = dir.filePath(QStringLiteral("inne/Stanowisko.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("inne")));
    fl4setProgramFolder(dir.path() + QStringLiteral("/"));
    ut7setOwnSection(kDokSection);
    ini::writeString(own, QStringLiteral("MIRVA"), QStringLiteral("Solvanta"), named);
    fl4readIni();
    ASSERT_EQ(fl4.iniPath, named);
    const QByteArray before = bytesOf(own);
    for (int n = 0; n < 4; ++n) {
        ini::writeString(named, QStringLiteral("DanePZ"), QStringLiteral("SzablonT%1").arg(n),
                         QStringLiteral("T%1").arg(n));
        ini::writeString(named, QStringLiteral("DanePZ"), QStringLiteral("Szablon%1").arg(n),
                         QStringLiteral("%1,0, 1.5").arg(1 + 16 * n));
    }
    AskPZ_IniRead();
    ASSERT_EQ(AskPz_Sets().size(), 4u);
    fr7seam::onShown(
        [](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("dokument_askpz_defaults")); });
    // Template 2 of 0..3 deleted, OK.
    for (const char* step : {"AskPz key Szablony KEY_DOWN", "AskPz key Szablony KEY_DOWN", "AskPz click SzablonKey(1)",
                             "AskPz command =OK"})
        ASSERT_TRUE(fr7seam::step(QString::fromUtf8(step)));
    ib7seam::answer(IB7_YES);
    EXPECT_TRUE(AskPz_Show(0));
    fr7seam::onShown(nullptr);
    auto key = [&named](const QString& k) { return ini::readString(named, QStringLiteral("DanePZ"), k); };
    EXPECT_EQ(key(QStringLiteral("SzablonT1")), QStringLiteral("T1"));
    EXPECT_EQ(key(QStringLiteral("SzablonT2")), QStringLiteral("T3"));
    EXPECT_EQ(key(QStringLiteral("Szablon2")), QStringLiteral("49,0, 1.5"));
    EXPECT_TRUE(key(QStringLiteral("SzablonT3")).isEmpty());
    EXPECT_TRUE(key(QStringLiteral("Szablon3")).isEmpty());
    EXPECT_EQ(key(QStringLiteral("SzablonT0")), QStringLiteral("wg ostatniego przyjęcia"));
    EXPECT_EQ(bytesOf(own), before);
    // A template added, then cancelled: the file as it was, and the box.
    const QByteArray kept = bytesOf(named);
    for (const char* step : {"AskPz click SzablonKey(0)", "AskPz command =ANULUJ"})
        ASSERT_TRUE(fr7seam::step(QString::fromUtf8(step)));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, QStringLiteral("Nowy"));
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(AskPz_Show(0));
    EXPECT_EQ(bytesOf(named), kept);
    EXPECT_EQ(AskPz_Sets().size(), 3u);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Wszelkie zmiany w szablonach oraz w liście szablonów zostały anulowane..."));
}

TEST_F(DokServices, StockCorrectionByHand)
{
    fr7seam::onShown([this](forms::Form& f) {
        looked << QString::number(f.get<forms::ComboBox>(QStringLiteral("MagCombo"))->enabled());
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_askkm"));
    });
    fr7seam::step(QStringLiteral("AskKM command =OK"));
    EXPECT_EQ(inw__AskParams(), 1);
    EXPECT_EQ(looked, QStringList({QStringLiteral("0")}));
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("AskKM click KmOpt(1)"));
    fr7seam::step(QStringLiteral("AskKM command =OK"));
    EXPECT_EQ(inw__AskParams(), 2);
    fr7seam::step(QStringLiteral("AskKM command =ANULUJ"));
    EXPECT_EQ(inw__AskParams(), 0);
}

// The stocktake corrections of warehouse 1 from the sheets of the last week.
class Stocktake : public tradetest::TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        tradetest::seedAll();
        dokInstall([] {});
        fr7seam::enable();
        services6ResetForTests();
        cr7init(19);
        kb7init(19);
        mag4SetOrder(true);
        dokProgram.curMag = tradetest::ids::magMain;
        appSettings.MaxPozycjiKM = 20;
        u4setCounter(hDokument, 2, QStringLiteral("DokIDF")); // as the program's declarations link it
        ib7seam::clearBoxes();
    }
    // A stocktake sheet of warehouse 1 with (goods, counted) lines.
    std::int32_t sheet(std::initializer_list<std::pair<std::int32_t, double>> lines)
    {
        const QString b = fl4.branchId;
        // The append takes an id and the helper blanks the record: the id is written again.
        const std::int32_t idf = c4NextCounter(hDokument, 1);
        const std::int32_t rec = tradetest::append(hDokument,
                                                   {{"IDLAN", b},
                                                    {"IDF", idf},
                                                    {"IDM", tradetest::ids::magMain},
                                                    {"RDOK", QStringLiteral("M")},
                                                    {"TYP", QStringLiteral("Z")}});
        z4go(hDokument, rec);
        z4writeDate(QStringLiteral("20240314"), hDokument, 14);
        z4flush(hDokument);
        int poz = 0;
        for (auto [goods, qty] : lines)
            tradetest::append(hTowDok,
                              {{"IDLAN", b},
                               {"IDF", idf},
                               {"POZ", ++poz},
                               {"IDT", goods},
                               {"IDM", tradetest::ids::magMain},
                               {"VAT", 2},
                               {"ILOSC", qty},
                               {"RDOK", QStringLiteral("M")}});
        return idf;
    }
    // The K documents: (TYP, ILEPOZ) each, and their lines (goods, quantity).
    QStringList corrections(QStringList* lines = nullptr)
    {
        QStringList out;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            if (z4deleted(hDokument) != 0 || z4readStr(hDokument, 8) != QLatin1String("K")) continue;
            out << z4readStr(hDokument, 4 + 5) + QLatin1Char(' ') + QString::number(z4readLong(hDokument, 18));
            if (!lines) continue;
            const QString idf = z4readChars(hDokument, 2);
            for (std::int32_t l = 1; l <= z4recCount(hTowDok); ++l) {
                z4go(hTowDok, l);
                if (z4deleted(hTowDok) == 0 && z4readChars(hTowDok, 2) == idf)
                    *lines << QString::number(z4readLong(hTowDok, 4)) + QLatin1Char(':')
                            + Money::fromDouble(z4readDouble(hTowDok, 8)).value().toText();
            }
        }
        return out;
    }
    std::int16_t run(bool onlySheets)
    {
        fr7seam::step(QStringLiteral("AskKM click KmOpt(2)"));
        if (onlySheets) fr7seam::step(QStringLiteral("AskKM click CheckOpt(0)"));
        fr7seam::step(QStringLiteral("AskKM command =OK"));
        ib7seam::answer(IB7_OK);
        return inw__AskParams();
    }
};

TEST_F(Stocktake, TwoSheetsOfOneItemCorrectItOnceBySum)
{
    sheet({{tradetest::ids::goodsA, 30}});
    sheet({{tradetest::ids::goodsA, 40}});
    fr7seam::onShown(
        [](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("dokument_askkm_stocktake")); });
    EXPECT_EQ(run(true), 3);
    fr7seam::onShown(nullptr);
    QStringList lines;
    EXPECT_EQ(corrections(&lines), QStringList({QStringLiteral("S--- 1")}));
    EXPECT_EQ(lines, QStringList({QStringLiteral("1:30")}));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Przygotowanie korekt inwentaryzacyjnych zostało zakończone pomyślnie."));
    EXPECT_EQ(inw__Counters().goodsDown, 1);
}

// Without "only the goods on the sheets" every stock-kept item is compared: the uncounted
// one with stock 7 goes down by 7 (kits and services never take part).
TEST_F(Stocktake, UncountedStockGoesDownWithoutTheOption)
{
    sheet({{tradetest::ids::goodsA, 100}, {tradetest::ids::goodsB, 60}});
    EXPECT_EQ(run(false), 3);
    QStringList lines;
    EXPECT_EQ(corrections(&lines), QStringList({QStringLiteral("S--- 1")}));
    EXPECT_EQ(lines, QStringList({QString::number(tradetest::ids::goodsBlocked) + QStringLiteral(":7")}));
    // With the option nothing needs a correction.
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4readStr(hDokument, 8) == QLatin1String("K")) z4delete(hDokument);
    }
    z4flush(hDokument);
    ib7seam::clearBoxes();
    EXPECT_EQ(run(true), 3);
    EXPECT_TRUE(corrections().isEmpty());
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Żaden towar nie wymagał korekty.")));
}

// 45 differences of one sign with the limit 20: three documents of 20, 20 and 5 lines.
TEST_F(Stocktake, TheLineLimitSplitsTheDocuments)
{
    std::vector<std::pair<std::int32_t, double>> counted;
    for (std::int32_t g = 100; g < 145; ++g) {
        tradetest::append(hTowHurt,
                          {{"IDLAN", fl4.branchId},
                           {"IDT", g},
                           {"NRT", QStringLiteral("N-%1").arg(g)},
                           {"NAZWA", QStringLiteral("Towar %1").arg(g)},
                           {"GRUPA", 2},
                           {"VAT", 2},
                           {"FLAGS", QStringLiteral("0")}});
        counted.push_back({g, 1});
    }
    const std::int32_t idf = sheet({});
    int poz = 0;
    for (auto [g, q] : counted)
        tradetest::append(hTowDok,
                          {{"IDLAN", fl4.branchId},
                           {"IDF", idf},
                           {"POZ", ++poz},
                           {"IDT", g},
                           {"IDM", tradetest::ids::magMain},
                           {"VAT", 2},
                           {"ILOSC", q},
                           {"RDOK", QStringLiteral("M")}});
    EXPECT_EQ(run(true), 3);
    EXPECT_EQ(corrections(),
              QStringList({QStringLiteral("S-+- 20"), QStringLiteral("S-+- 20"), QStringLiteral("S-+- 5")}));
    EXPECT_EQ(inw__Counters().docsUp, 3);
}

// Another workstation holds the save lock and the retry is refused: nothing is written and
// the run says that no goods needed a correction.
TEST_F(Stocktake, ASaveLockHeldElsewhereWritesNothing)
{
    sheet({{tradetest::ids::goodsA, 30}});
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0);
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("hold 1 MAREK")), QStringLiteral("taken 0"));
    const std::int32_t docs = z4recCount(hDokument), lines = z4recCount(hTowDok);
    fr7seam::step(QStringLiteral("AskKM click KmOpt(2)"));
    fr7seam::step(QStringLiteral("AskKM click CheckOpt(0)"));
    fr7seam::step(QStringLiteral("AskKM command =OK"));
    ib7seam::answer(IB7_NO); // no retry
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(inw__AskParams(), 3);
    EXPECT_EQ(z4recCount(hDokument), docs);
    EXPECT_EQ(z4recCount(hTowDok), lines);
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_TRUE(ib7seam::boxes()[1].title.startsWith(QStringLiteral("Żaden towar nie wymagał korekty.")));
    peer.ask(QStringLiteral("end"));
}

// Opened on 3 January the period starts on 27 December.
TEST_F(Stocktake, ThePeriodIsTheLastWeek)
{
    sysclock::setNow(QDateTime(QDate(2025, 1, 3), QTime(9, 0)));
    QDate from;
    fr7seam::onShown(
        [&from](forms::Form& f) { from = f.get<forms::DatePicker>(QStringLiteral("SpisDate"), 0)->value(); });
    fr7seam::step(QStringLiteral("AskKM command =ANULUJ"));
    EXPECT_EQ(inw__AskParams(), 0);
    EXPECT_EQ(from, QDate(2024, 12, 27));
    fr7seam::onShown(nullptr);
}

} // namespace
