// The windows of the documents program over the demo data set, as its user meets them: the
// document list of a kind, the document search window with the viewed list, the five small
// windows of document creation and payment, the settlements program's supplier document, and
// the settings windows reached from the menu;
// a screenshot of each for a person to look at. The demo data set is built once a run by
// the set-up and demo builder programs, and each test works on a copy of its tables.

#include "programs/Dokument/tests/dok_main_window.h"
#include "programs/Dokument/tests/dok_window_fixture.h"

#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DokSmall.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "trade/T3_VAT.h"
#include "trade/opendok.h"
#include "ui/MV_EVENT.h"
#include "views/MV_C7.h"

#include <algorithm>
#include <cmath>

namespace {

class DokDemoScreens : public doktest::DokWindowFixture {
protected:
    QStringList shots;

    void SetUp() override
    {
        demoData = true;
        defaultAnswer = IB7_OK;
        DokWindowFixture::SetUp();
        app_RegisterDokCommands(); // the windows' buttons reach the command dispatcher
        vat4Load(); // the VAT rates, as the start loads them
        showShots();
    }
    // Every window shown is photographed.
    void showShots()
    {
        fr7seam::onShown([this](forms::Form& f) {
            const qsizetype seen = shots.count(f.name());
            shots << f.name();
            const QString name = QStringLiteral("dokument_demo_") + f.name().toLower()
                + (seen > 0 ? QStringLiteral("_%1").arg(seen + 1) : QString());
            EXPECT_FALSE(forms::testing::saveScreenshot(f, name).isEmpty());
        });
    }
    // The first live document of the kind, by the kind's tag.
    std::int32_t first(const char* kind)
    {
        const QString key = dbf4keyDokTyp(fl4.branchId, QString::fromLatin1(kind), QString());
        for (std::int16_t r = z4seek(hDokument, QStringLiteral("DokTyp"), key);
             (r == 0 || r == 2) && z4eof(hDokument) == 0 && z4keyValue(hDokument).startsWith(key);
             r = z4skip(hDokument, 1))
            if (z4deleted(hDokument) == 0) return z4recNo(hDokument);
        return 0;
    }
};

TEST_F(DokDemoScreens, DocumentListAndSearchWindow)
{
    const std::int32_t invoice = first("V"), receipt = first("P");
    ASSERT_GT(invoice, 0);
    ASSERT_GT(receipt, 0);
    // The window as a 1024 x 640 screen shows it.
    mainWindow().move(0, 0, 15360, 9600);
    mainWindow().show(0);
    app_ArrangeWindow();
    ASSERT_EQ(app_PocketCommand(QStringLiteral("ZAK_V")), 0);
    EXPECT_TRUE(fnd__IsListShown());
    forms::testing::processEvents();
    EXPECT_FALSE(forms::testing::saveScreenshot(mainWindow(), QStringLiteral("dokument_demo_lista")).isEmpty());

    fnd__HistAdd(invoice, QStringLiteral("do wysyłki"));
    fnd__HistAdd(receipt, QStringLiteral("dostawa papieru"));
    fr7seam::step(QStringLiteral("FindFind command =ANULUJ"));
    fnd__Search();
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    EXPECT_EQ(shots, QStringList{QStringLiteral("FindFind")});
}

TEST_F(DokDemoScreens, TheSupplierDocumentOfASettlementOpensAsAnApprovedPurchase)
{
    // The supplier's invoice registered by the settlements program for the F settlement.
    std::int32_t rec = 0;
    for (std::int32_t r = 1; r <= z4recCount(hDokument) && rec == 0; ++r)
        if (z4go(hDokument, r) == 0 && z4readStr(hDokument, 8) == QLatin1String("D")
            && z4readStr(hDokument, 11) == QLatin1String("FV/7/2026"))
            rec = r;
    ASSERT_GT(rec, 0);
    // The lines grid bound as the program's start binds it.
    app_DefRanges();
    app_DefFields();
    app_DefColumns();
    doktest::paintLineGrids(mainWindow());
    mainWindow().move(0, 0, 15360, 9600);
    mainWindow().show(0);
    app_ArrangeWindow();
    ASSERT_EQ(app_LoadDok(rec), 0);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("D"));
    EXPECT_EQ(OpenDok.NUMER, QStringLiteral("FV/7/2026"));
    EXPECT_EQ(OpenDok.ILEPOZ, 2);
    forms::testing::processEvents();
    // Each line of TOW_DOK on its row of the grid: the goods' name, the quantity and price.
    const int quantity = z4fieldNumber(hTowDok, QStringLiteral("ILOSC")),
              price = z4fieldNumber(hTowDok, QStringLiteral("CENA")),
              goods = z4fieldNumber(hTowDok, QStringLiteral("IDT")),
              name = z4fieldNumber(hTowHurt, QStringLiteral("NAZWA"));
    for (int poz = 1; poz <= 2; ++poz) {
        ASSERT_EQ(
            z4seek(hTowDok, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(OpenDok.IDLAN, OpenDok.IDF, poz, QString())), 0);
        ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(OpenDok.IDLAN, z4readLong(hTowDok, goods))),
                  0);
        const QStringList row = doktest::lineRowTexts(mainWindow(), poz);
        // A number shown in one of the row's cells, whatever its format.
        const auto shows = [&row](double value) {
            return std::any_of(row.begin(), row.end(), [value](QString t) {
                bool ok = false;
                const double v = t.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
                return ok && std::abs(v - value) < 0.0005;
            });
        };
        const std::string shown = row.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(row.contains(z4readStr(hTowHurt, name))) << shown;
        EXPECT_TRUE(shows(z4readDouble(hTowDok, quantity))) << shown;
        EXPECT_TRUE(shows(z4readDouble(hTowDok, price))) << shown;
    }
    EXPECT_TRUE(doktest::lineRowTexts(mainWindow(), 3).join(QString()).isEmpty());
    EXPECT_FALSE(forms::testing::saveScreenshot(mainWindow(), QStringLiteral("dokument_demo_dostawcy")).isEmpty());
}

TEST_F(DokDemoScreens, SmallWindowsOfCreationAndPayment)
{
    const std::int32_t invoice = first("V");
    ASSERT_GT(invoice, 0);
    ASSERT_EQ(app_LoadDok(invoice), 0);
    ASSERT_EQ(OpenDok.recNo, invoice);

    // The options of a new document asked for.
    appSettings.ParamNowychDokumentow = 1;
    fr7seam::step(QStringLiteral("nowyDok command =ANULUJ"));
    app_AskNewDokOptions(QStringLiteral("V"));
    // The sales kind of a document made of the invoice's contractor's goods issue.
    fr7seam::step(QStringLiteral("DokSprzAsk command =ANULUJ"));
    app_AskSalesKind(QStringLiteral("W"));
    // The payment and change of the invoice.
    QString toPay, paidShown = QStringLiteral("?");
    fr7seam::onShown([this, &toPay, &paidShown](forms::Form& f) {
        shots << f.name();
        toPay = f.get<forms::Label>(QStringLiteral("DbLabel"), 0)->caption();
        paidShown = f.get<forms::TextBox>(QStringLiteral("DbText"), 0)->text();
        EXPECT_FALSE(forms::testing::saveScreenshot(f, QStringLiteral("dokument_demo_wplata")).isEmpty());
    });
    fr7seam::step(QStringLiteral("Wplata command =ANULUJ"));
    app_AskPayment();
    // The amount to pay in the money format, as the document shows it.
    const Money due = Money::fromText(fm4numText(app_FormText(hDokument, 43))).value_or(Money());
    EXPECT_GT(due, Money());
    EXPECT_EQ(toPay, fm4money(fmValue(due)));
    EXPECT_TRUE(toPay.contains(QLatin1Char(','))) << toPay.toStdString();
    EXPECT_TRUE(paidShown.isEmpty()) << paidShown.toStdString(); // a new amount: nothing paid yet
    showShots();
    // A new goods item typed on the document: the goods card the command opens, then the
    // small window of a new goods item.
    fr7seam::step(QStringLiteral("NowyTow command =ANULUJ"));
    QString name = QStringLiteral("Segregator A4 szeroki"), number;
    app_NewTow(name, number);
    {
        NowyTow small;
        small.load();
        fr7seam::step(QStringLiteral("NowyTow type TowText(0) Segregator A4 szeroki"));
        fr7seam::step(QStringLiteral("NowyTow key TowText(0) KEY_F12"));
        EXPECT_EQ(dokShowSmallForm(small), QStringLiteral("NO"));
        small.unload();
    }
    // The invoice's goods remembered and offered for loading again.
    app_MenuCommand(QStringLiteral("SAVETOW"));
    fr7seam::step(QStringLiteral("PasteTow command =ANULUJ"));
    app_LoadGoods();
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    EXPECT_EQ(shots,
              (QStringList{QStringLiteral("nowyDok"), QStringLiteral("DokSprzAsk"), QStringLiteral("Wplata"),
                           QStringLiteral("NowyTow"), QStringLiteral("NowyTow"), QStringLiteral("PasteTow")}));
}

TEST_F(DokDemoScreens, SettingsWindowsFromTheMenu)
{
    for (const char* s : {"SetAppParams command =ANULUJ", "SetDokParams command =ANULUJ",
                          "SetDokCreate command =ANULUJ", "AskPz command =ANULUJ"})
        fr7seam::step(QString::fromLatin1(s));
    for (const char* c : {"APPPARAMS", "DOKPARAMS", "SETUPDOK", "SETUPPZ"}) app_MenuCommand(QString::fromLatin1(c));
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    EXPECT_EQ(shots,
              (QStringList{QStringLiteral("SetAppParams"), QStringLiteral("SetDokParams"),
                           QStringLiteral("SetDokCreate"), QStringLiteral("AskPz")}));
}

// A goods item of the goods window, the producer typed for it and a contractor typed as new on
// a document get ids of their own from the program's counters, and the goods item is linked
// to its producer by that id.
TEST_F(DokDemoScreens, NewGoodsProducerAndContractorGetTheirIds)
{
    app_DefFields(); // the start's declarations
    const int idt = z4fieldNumber(hTowHurt, QStringLiteral("IDT")),
              prod = z4fieldNumber(hTowHurt, QStringLiteral("PROD"));
    fr7seam::step(QStringLiteral("NowyTow command =OK"));
    QString name = QStringLiteral("Zszywacz biurowy duży"), number;
    ASSERT_EQ(app_NewTow(name, number), -1);
    const std::int32_t goods = z4readLong(hTowHurt, idt), goodsRec = z4recNo(hTowHurt);
    const QString branch = z4readChars(hTowHurt, 1);
    EXPECT_GT(goods, 0);
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch, goods)), 0);
    EXPECT_EQ(z4recNo(hTowHurt), goodsRec); // no other goods item holds the id

    // The producer typed for it, appended on the question's Yes.
    ib7seam::answer(IB7_YES);
    ASSERT_EQ(z4go(hTowHurt, goodsRec), 0);
    ASSERT_EQ(z4lockCurrent(hTowHurt), 0);
    evntI[2] = 55;
    evntS[0] = QStringLiteral("Fabryka Zszywaczy");
    raiseEvent(EVNT_VFIELD_WRITE, EVSRC_C7, hTowHurt);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkNAZWASK"), QStringLiteral("FABRYKA ZSZYWACZY")), 0);
    const std::int32_t producer = z4readLong(hOsoby, 2);
    const QString producerBranch = z4readChars(hOsoby, 1);
    EXPECT_GT(producer, 0);
    EXPECT_EQ(z4readLong(hTowHurt, prod), producer);

    // A contractor typed on a new document's form, written as the save writes it.
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    c7clearRecord(1, hOsoby);
    c7writeJ(QStringLiteral("Hurtownia Nowa"), 1, hOsoby, 4);
    ASSERT_EQ(c7startEdit(1, hOsoby), 0);
    ASSERT_EQ(c7writeRow(1, hOsoby), 0);
    const std::int32_t party = z4readLong(hOsoby, 2);
    EXPECT_GT(party, producer);
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(producerBranch, producer)), 0);
    EXPECT_EQ(z4readStr(hOsoby, 4), QStringLiteral("Fabryka Zszywaczy"));
}

} // namespace
