// The menu commands in this process over real tables and the main window: remembered goods
// saved and loaded again with every price and quantity option, the receipt's client found
// by code, tax number, short name and number and withdrawn by an empty answer, an export of
// a saved-state document, the edit information, and the settings windows reached from the
// menu with a screenshot each; with another station, the receipt's supplier number and the
// change of a receipt's parameters, its lots, supplier's document and cash record.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/DokSmall.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetAppParams.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/PaqFrm.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "programs/Dokument/tests/dok_window_fixture.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_LOCKS.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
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

// Fixture for the menu tests. Commands run synchronously, so a test queues box answers and window
// steps first, calls the command, and then reads the recorded boxes, the open document or the
// tables.
class DokMenu : public doktest::DokWindowFixture {
protected:
    void SetUp() override
    {
        // Both members are set before the base SetUp runs, so that it already finds these values
        // and not its own defaults.
        defaultAnswer = IB7_OK; // the menu commands here only tell
        seedGoods = true;
        DokWindowFixture::SetUp();
    }
    // Text that does not parse gives a default Money and no failure, so the literals passed in
    // must be well formed.
    static Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value_or(Money()); }
    // Looks up a goods card of this branch by its number and gives its record number. A seek
    // result other than 0 gives 0. The call moves the current record of hTowHurt.
    std::int32_t cardRec(std::int32_t goods)
    {
        return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goods)) == 0 ? z4recNo(hTowHurt)
                                                                                                 : 0;
    }
    // Adds a line to the open document. tow__NewLine takes the card's record and the price and
    // returns the row; the quantity is then written straight into that row.
    void addLine(std::int32_t goods, const char* price, const char* qty)
    {
        const std::int32_t row = tow__NewLine(cardRec(goods), 0, m(price));
        dokLines[row].qty = m(qty);
    }
};

// Remembers two lines once, then loads them back under several option pairs. The remembered set is
// not saved again between the cases, so loading must leave it usable.
TEST_F(DokMenu, RememberedGoodsRoundTripWithEveryPriceAndQuantityOption)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.dokFlags = 2;
    // Nothing to remember yet; nothing remembered to load.
    app_MenuCommand(QStringLiteral("=LOADTOW"));
    // Three calls give three messages in this order: the load command, the refused remembering
    // with -1, and the direct load. The leading "=" of a command makes no difference to the
    // result.
    EXPECT_EQ(app_RememberGoods(), -1);
    app_LoadGoods();
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Brak zapamiętanych towarów do wstawienia na bieżący dokument..."),
                           QStringLiteral("Dokument nie zawiera towarów..."),
                           QStringLiteral("Brak zapamiętanych towarów do wstawienia na bieżący dokument...")}));
    // goodsB is entered before goodsA, and the cases below expect 0.18 before 0.45, so a load has
    // to keep the order of the lines.
    addLine(goodsB, "0.18", "2");
    addLine(goodsA, "0.45", "3");
    app_MenuCommand(QStringLiteral("SAVETOW"));
    EXPECT_EQ(titles().back(), QStringLiteral("Towary z bieżącego dokumentu zostały zapamiętane ..."));
    QString description, criteria;
    std::int32_t flags = 0;
    // The remembered set carries its own description. It is read back here from storage, built
    // from the kind's text and a suffix for a document not yet approved.
    dbf4readThCriteria(description, criteria, flags);
    EXPECT_EQ(description, df4kindText(QStringLiteral("V"), 0) + QStringLiteral(" (bez zatwierdzenia)"));
    EXPECT_EQ(criteria, QStringLiteral("Towary wg numerów pozycji na dokumencie"));
    EXPECT_EQ(flags, 3);

    // One pass through the paste window. The expected prices and quantities stand in line order; a
    // null typed text leaves the quantity box untouched.
    struct Case {
        const char* price; // the price option clicked
        const char* qty; // the quantity option clicked
        const char* typed; // typed into the quantity box
        std::vector<const char*> prices, qtys;
    };
    // The first case brings back what was entered: 0.18 with 2 and 0.45 with 3. In the second the
    // typed 4 replaces both remembered quantities, so the lines get 4 and 4 where they had 2 and
    // 3.
    const Case cases[] = {
        {"RadioOpt(5)", "RadioOpt(0)", nullptr, {"0.18", "0.45"}, {"2", "3"}},
        {"RadioOpt(6)", "RadioOpt(2)", "4", {"0.2", "0.5"}, {"4", "4"}},
        // Never delivered: the last delivery gives 0 for both.
        {"RadioOpt(7)", "RadioOpt(1)", nullptr, {"0", "0"}, {"0", "0"}},
    };
    // Only the first pass takes a screenshot; the later ones clear the hook, so the same picture
    // is not written again.
    bool first = true;
    for (const Case& c : cases) {
        if (first)
            fr7seam::onShown(
                [](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("dokument_pastetow_menu")); });
        else
            fr7seam::onShown(nullptr);
        first = false;
        // The steps are queued before the command because the window is worked while the command
        // runs. Zero pending steps afterwards shows that the whole script was used.
        fr7seam::step(QStringLiteral("PasteTow click ") + QString::fromLatin1(c.price));
        fr7seam::step(QStringLiteral("PasteTow click ") + QString::fromLatin1(c.qty));
        if (c.typed) {
            // END and one BACK delete the last character in the box before typing, so that 4
            // stands alone. A longer initial text would keep its other characters in front of the
            // 4.
            fr7seam::step(QStringLiteral("PasteTow key IleText KEY_END"));
            fr7seam::step(QStringLiteral("PasteTow key IleText KEY_BACK"));
            fr7seam::step(QStringLiteral("PasteTow type IleText ") + QString::fromLatin1(c.typed));
        }
        fr7seam::step(QStringLiteral("PasteTow click CheckOpt(0)")); // replace the document's goods
        fr7seam::step(QStringLiteral("PasteTow command =OK"));
        app_MenuCommand(QStringLiteral("LOADTOW"));
        EXPECT_EQ(fr7seam::pendingSteps(), 0) << c.price;
        // Every load must leave two lines. Without the replace option the second pass would add to
        // the first and give four. This is an ASSERT because the loop below reads both rows.
        ASSERT_EQ(dokLines.count, 2) << c.price;
        for (int i = 0; i < 2; ++i) {
            // Document lines are counted from 1, while the expected vectors are counted from 0.
            EXPECT_EQ(dokLines[i + 1].price, m(c.prices[size_t(i)])) << c.price << " " << i;
            EXPECT_EQ(dokLines[i + 1].qty, m(c.qtys[size_t(i)])) << c.price << " " << i;
        }
    }
}

// Runs the client command on one receipt with different kinds of text. The client set by one
// answer is the starting state of the next.
TEST_F(DokMenu, ReceiptClientByCodeTaxNumberShortNameAndNumber)
{
    // The seek puts hOsoby on the supplier's record, and the write goes to the current record, so
    // it must come first. The code is stored as KOW and typed below as "kow", which makes the
    // search ignore case.
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, tradetest::ids::supplier)), 0);
    z4writeStr(QStringLiteral("KOW"), hOsoby, 27);
    z4flushRec(hOsoby);
    ASSERT_EQ(dok__New(QStringLiteral("G"), 0), 0);
    struct Case {
        const char* typed;
        std::int32_t want;
    };
    // Neighbouring cases expect different clients, so a command that left the client as it was
    // would fail. The supplier comes twice, first by code and last by number, with two others
    // between.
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
    // The supplier found by the last case has to remain, because an unknown text must not clear or
    // replace the client.
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(OpenDok.IDDK, tradetest::ids::supplier);
    EXPECT_TRUE(titles().contains(QStringLiteral("Kontrahent nie został zidentyfikowany, przypisanie anulowane.")));
    // The default is the client's code; an empty answer withdraws the client.
    ib7seam::answer(IB7_OK, QStringLiteral(" "));
    // The answer is a single space, so blank text counts as empty. It takes the client to 0,
    // unlike the unknown text above, which changed nothing.
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(OpenDok.IDDK, 0);
    // Only receipts.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    // Boxes pile up over the test, so the count before the call is compared with the count after
    // it. No new box means that the command stopped before asking.
    const auto before = ib7seam::boxes().size();
    app_MenuCommand(QStringLiteral("PARKLIENT"));
    EXPECT_EQ(ib7seam::boxes().size(), before);
}

// The same changed document is exported in two states, and the number of save questions shows how
// far the command got.
TEST_F(DokMenu, ExportOfASavedStateDocumentDoesNothing)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    // The document is made to look stored only in memory: the record number and the state are set
    // by hand and nothing is written to the table.
    OpenDok.recNo = 3;
    OpenDok.dokState = QStringLiteral("S");
    // Changed, so that a save would ask its question.
    markChanged();
    app_MenuCommand(QStringLiteral("EXPORT"));
    EXPECT_EQ(saveQuestions(), 0);
    // Besides the save question there must be no message either: the command returns silently for
    // this state.
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Approved: the save question, then the export.
    OpenDok.dokState = QStringLiteral("Z");
    // Answering No keeps the made-up record number 3 from being used for a save.
    ib7seam::answer(IB7_NO);
    app_MenuCommand(QStringLiteral("EXPORT"));
    EXPECT_EQ(saveQuestions(), 1);
}

TEST_F(DokMenu, SettingsWindowsFromTheMenu)
{
    QStringList shots;
    // One hook serves all three windows. It collects captions in the order shown, and names each
    // picture after its form so that they do not overwrite one another.
    fr7seam::onShown([&](forms::Form& f) {
        shots << f.caption();
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_menu_") + f.name().toLower());
    });
    // One closing step for each window, in the order of the commands below; each command returns
    // only when its window has closed.
    for (const char* s : {"SetAppParams command =OK", "SetDokParams command =ANULUJ", "SetDokCreate command =ANULUJ"})
        fr7seam::step(QString::fromLatin1(s));
    // The three calls also cover the accepted spellings of a command: plain, with a leading "=",
    // and in lower case.
    app_MenuCommand(QStringLiteral("APPPARAMS"));
    app_MenuCommand(QStringLiteral("=DOKPARAMS"));
    app_MenuCommand(QStringLiteral("setupdok"));
    EXPECT_EQ(shots,
              (QStringList{QStringLiteral("Parametry programu"), QStringLiteral("Parametry dokumentów"),
                           QStringLiteral("Opcje automatycznego tworzenia i rozliczania dokumentów")}));
    // Nothing while a document prints.
    dokBusy = true;
    // No step is queued for this call, and the number of captions must stay at 3. The flag is
    // global and is put back at once, so that later commands are not refused too.
    app_MenuCommand(QStringLiteral("APPPARAMS"));
    dokBusy = false;
    EXPECT_EQ(shots.size(), 3);
}

// The contractor's settlement window from the open document ("PERSONINFO"): shown modally,
// filled for the document's contractor; closed with its hide button it leaves no document
// chosen, so none is loaded.
TEST_F(DokMenu, ContractorSettlementFromTheDocument)
{
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, tradetest::ids::client)), 0);
    // The open document refers to its contractor by record number, not by identifier, so the
    // number is taken while hOsoby still stands on the record just found.
    const std::int32_t client = z4recNo(hOsoby);
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    OpenDok.partyRecNo = client;
    app_RegisterDokCommands(); // the window's buttons reach the command dispatcher
    QStringList seen;
    // The window made before the program's pictures are loaded, as the settings make it.
    paqFrmResetForTests();
    Roz_ReadIni(fl4.iniPath, QStringLiteral("Dokumenty"));
    app_LoadPictures();
    // Starts as false and is set to true only inside the hook, so the check also fails when the
    // window never appears.
    bool pictured = false;
    fr7seam::onShown([&seen, &pictured](forms::Form& f) {
        // Three texts are added each time the window is shown, so a size of 3 below means that it
        // was shown exactly once.
        seen << f.name() << f.caption() << f.get<forms::Label>(QStringLiteral("Osoba"))->caption();
        // Its hide and refresh buttons show their pictures, clear of the labels and the sum.
        pictured = true;
        for (int i = 0; i < 2; ++i)
            pictured = pictured && !f.get<forms::Image>(QStringLiteral("msgFBut"), i)->picture().isNull();
        forms::testing::saveScreenshot(f, QStringLiteral("dok_settlement"));
    });
    // Refresh is run first, while the window is open; the hide command then closes it and lets the
    // call below return.
    fr7seam::step(QStringLiteral("PaqFrm command =REFRESH"));
    fr7seam::step(QStringLiteral("PaqFrm command =SCHOWAJ"));
    app_Command(QStringLiteral("=PERSONINFO"));
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(pictured);
    EXPECT_EQ(seen[0], QStringLiteral("PaqFrm"));
    EXPECT_EQ(seen[1], QStringLiteral("Rozliczenie finansowe  kontrahenta"));
    // The window may have moved hOsoby, so the test returns to the contractor before reading the
    // name. Only the end of the label is compared, which leaves room for text in front of the
    // name.
    z4go(hOsoby, client);
    EXPECT_TRUE(seen[2].endsWith(z4readStr(hOsoby, 4))) << seen[2].toStdString();
    EXPECT_FALSE(Roz_GetVisible());
    EXPECT_EQ(paqFrm().recNo->caption(), QStringLiteral("0"));
    EXPECT_EQ(OpenDok.recNo, 0); // nothing chosen: the new document stays
    // Resets the window again, so that the one made here with this test's settings and pictures is
    // not carried into another test.
    paqFrmResetForTests();
}

TEST_F(DokMenu, ViewedListEntryAndSmallFonts)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    // Only the open document in memory gets these values. The list entry must pair record number
    // 17 with the text typed into the box.
    OpenDok.recNo = 17;
    OpenDok.NUMER = QStringLiteral("FV 5");
    ib7seam::answer(IB7_OK, QStringLiteral("do sprawdzenia"));
    app_MenuCommand(QStringLiteral("HISTADD"));
    EXPECT_EQ(fnd__Hist[1], (fndHistEntry{17, QStringLiteral("do sprawdzenia")}));
    // The setting is compared with its earlier value, so the test holds whichever way it starts.
    // The menu mark must follow the setting, and the table font must be bold exactly when small
    // fonts are off.
    const bool before = appSettings.DrobnaCzcionka;
    app_MenuCommand(QStringLiteral("SMALL_FONTS"));
    EXPECT_NE(appSettings.DrobnaCzcionka, before);
    EXPECT_EQ(mainWindow().mnuSmall->checked(), appSettings.DrobnaCzcionka);
    EXPECT_EQ(mainWindow().DTable[1]->font().bold, !appSettings.DrobnaCzcionka);
}

} // namespace

namespace {

// Adds a second process that opens the same tables as another station, so that locks are really
// contested between processes.
class DokMenuTwoStations : public DokMenu {
protected:
    testsupport::PeerProcess peer;
    // Appends a document record directly and returns its record number. Branch and IDF 321 are
    // fixed, so a "P" and a "D" record made here share them and differ in kind, type and numbers.
    // The type text is padded to seven characters.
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
    // Keeps the delay between lock attempts small, because the first command has to use up its
    // attempts against the other station.
    cb::code4lockDelay(dbEngine, 1);
    const std::int32_t pz = dokRec("P", "ZD     ", "PZ 1/2024", "F 100/2024");
    const std::int32_t d = dokRec("D", "Z      ", "F 100/2024", "F 100/2024");
    ASSERT_EQ(dok__Load(pz), 0);
    // Loading the receipt must have found its supplier's document. Otherwise the command would
    // have only the receipt to change, and the lock held below would never matter.
    ASSERT_EQ(OpenDok.srcKind, QStringLiteral("D"));
    // The order matters: the peer reports "ready" before it takes requests, and it opens the
    // tables before it can lock a record. The 0 in "locked 0" is success.
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(d)), "locked 0");
    // Forgets the boxes shown so far, so that the message looked for below can only come from this
    // command.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK, QStringLiteral("F 101/2024"));
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    EXPECT_TRUE(titles().contains(
        QStringLiteral("Nie można zablokować dokumentu do zapisu nowego numeru... Zapis przerwany.")));
    // Neither record may change when one of the two is held, or the receipt and the supplier's
    // document would carry different numbers. The open document in memory keeps the old number as
    // well.
    for (std::int32_t rec : {pz, d}) {
        ASSERT_EQ(z4go(hDokument, rec), 0);
        EXPECT_EQ(z4readStr(hDokument, 12), QStringLiteral("F 100/2024")) << rec;
    }
    EXPECT_EQ(OpenDok.NUMER2.trimmed(), QStringLiteral("F 100/2024"));

    // Let go: both take the new number.
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    ib7seam::answer(IB7_OK, QStringLiteral("F 101/2024"));
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    // The receipt holds the supplier's number in field 12, beside its own PZ number; the
    // supplier's document has it in field 11 as its own.
    ASSERT_EQ(z4go(hDokument, pz), 0);
    EXPECT_EQ(z4readStr(hDokument, 12), QStringLiteral("F 101/2024"));
    ASSERT_EQ(z4go(hDokument, d), 0);
    EXPECT_EQ(z4readStr(hDokument, 11), QStringLiteral("F 101/2024"));
    // The other station can lock the record again, so the command has released it after writing.
    EXPECT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(d)), "locked 0");
}

// A new, unapproved receipt is refused. The complete list of titles is compared, so no question
// for a number may appear beside the message.
TEST_F(DokMenu, SupplierNumberOnlyOnApprovedReceipts)
{
    ASSERT_EQ(dok__New(QStringLiteral("P"), 0), 0);
    app_MenuCommand(QStringLiteral("ROZPZDOKCHANGE"));
    EXPECT_EQ(titles(),
              QStringList{QStringLiteral(
                  "Opcja ta służy do zmiany numeru dokumentu dostawcy na zatwierdzonych dokumentach PZ/PC.")});
}

} // namespace

namespace {

// A goods receipt settled in cash, made into a supplier's document that has a cash record,
// with two lots; and a lot of another receipt beside them.
class DokMenuPzChange : public DokMenuTwoStations {
protected:
    // The shared IDF of one seeded set; the other members are record numbers in their tables.
    struct Receipt {
        std::int32_t idf = 0, receipt = 0, supplierDoc = 0, cash = 0;
        std::vector<std::int32_t> lots;
    };
    std::int32_t otherLot = 0;
    void SetUp() override
    {
        // The lock waits run on the frozen clock.
        sysclock::setNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        DokMenuTwoStations::SetUp();
        // The journal is reset and the sections are enabled before they are opened. The saves
        // tested here need both: they take the documents section and write a journal.
        tr4resetForTests();
        b4_Enable(1);
        ASSERT_NE(b4_Open(), 0);
        cb::code4lockDelay(dbEngine, 1);
        // A lot of IDF 900, a number that no seeded receipt uses, to show that a change touches
        // only the lots of its own receipt.
        otherLot = lot(900, 1, 7.0);
    }
    // Appends one lot with group 0, type G and both quantities equal. ILEFAK thus starts above
    // zero, and its reset to 0 by a change to invoice settlement can be seen.
    std::int32_t lot(std::int32_t idf, int position, double qty)
    {
        return tradetest::append(hTowPz,
                                 {{"IDLAN", fl4.branchId},
                                  {"IDF", idf},
                                  {"RDOK", QStringLiteral("P")},
                                  {"POZ", position},
                                  {"IDT", goodsA},
                                  {"GRUPA", 0},
                                  {"TYP", QStringLiteral("G")},
                                  {"ILE", qty},
                                  {"ILEFAK", qty}});
    }
    // Builds one complete set. The receipt, the supplier's document, the cash record and the lots
    // share the branch and the IDF; the kind is P for the receipt and its lots, and D for the
    // other two.
    Receipt seed(std::int32_t idf)
    {
        Receipt r;
        r.idf = idf;
        docFlags connected;
        // Flag word 1 marks the receipt as connected. The tests expect 0 once the supplier's
        // document has been removed.
        connected.word = 1;
        const QString number = QStringLiteral("PZ %1/2024").arg(idf);
        r.receipt = tradetest::append(hDokument,
                                      {{"IDLAN", fl4.branchId},
                                       {"IDF", idf},
                                       {"IDDK", tradetest::ids::supplier},
                                       {"IDDK2", tradetest::ids::supplier},
                                       {"IDM", 1},
                                       {"RDOK", QStringLiteral("P")},
                                       {"TYP", QStringLiteral("ZD  G36")},
                                       {"FLAGS", df4packFlags(connected)},
                                       {"NUMER", number},
                                       {"NUMER2", QStringLiteral("F 100/2024")},
                                       {"RABAT", QStringLiteral("5")},
                                       {"CHECK", QStringLiteral("E004")}});
        r.supplierDoc = tradetest::append(hDokument,
                                          {{"IDLAN", fl4.branchId},
                                           {"IDF", idf},
                                           {"IDDK", tradetest::ids::supplier},
                                           {"IDM", 1},
                                           {"RDOK", QStringLiteral("D")},
                                           {"TYP", QStringLiteral("Z      ")},
                                           {"FLAGS", QStringLiteral("00000")},
                                           {"NUMER", QStringLiteral("F 100/2024")},
                                           {"NUMER2", QStringLiteral("F 100/2024")}});
        r.cash = tradetest::append(hKasa,
                                   {{"IDLAN", fl4.branchId},
                                    {"IDF", idf},
                                    {"RDOK", QStringLiteral("D")},
                                    {"TYP", QStringLiteral("K-N")},
                                    {"NUMER", QStringLiteral("KW 1/2024")},
                                    {"KWOTA", -123.0}});
        // A braced list is evaluated from left to right, so lots[0] is position 1 with quantity 5
        // and lots[1] is position 2 with quantity 3. The journal order checked below depends on
        // this.
        r.lots = {lot(idf, 1, 5.0), lot(idf, 2, 3.0)};
        return r;
    }
    // The answers of one change: the receipt's new parameters (settled by invoice, margin 12),
    // then the two questions.
    void scriptChange(int removeSupplier)
    {
        // The margin is set when the window appears, the steps then choose the settlement and
        // confirm. The box answers are used in order: Yes to the change itself, then the given
        // answer about removing the supplier's document.
        fr7seam::onShown([](forms::Form& f) { f.get<forms::TextBox>(QStringLiteral("Marza"))->setText("12"); });
        fr7seam::step(QStringLiteral("AskPz click DokOpt(2)"));
        fr7seam::step(QStringLiteral("AskPz command =OK"));
        ib7seam::answer(IB7_YES);
        ib7seam::answer(removeSupplier);
    }
    struct LotState {
        double grupa, ilefak;
        QString typ;
        friend bool operator==(const LotState&, const LotState&) = default;
    };
    // Reads the lot's group, invoice quantity and type from fields 9, 13 and 10. It goes to the
    // record first, so the values come from the table and hTowPz stays there.
    LotState lotState(std::int32_t rec)
    {
        EXPECT_EQ(z4go(hTowPz, rec), 0);
        return {z4readDouble(hTowPz, 9), z4readDouble(hTowPz, 13), z4readStr(hTowPz, 10)};
    }
    // Leaves hDokument on the given record; the tests rely on this and read further fields of the
    // same record right after the call.
    QString dokField(std::int32_t rec, int field)
    {
        EXPECT_EQ(z4go(hDokument, rec), 0);
        return z4readChars(hDokument, field);
    }
    // A deleted dBase record is only marked and can still be reached by number, so its fields can
    // be read after this call. It also leaves the table on that record.
    bool deleted(dbHndl h, std::int32_t rec) { return z4go(h, rec) == 0 && z4deleted(h) != 0; }
};

TEST_F(DokMenuPzChange, ReceiptSettledByInvoiceInOneJournaledSave)
{
    const Receipt r = seed(321);
    ASSERT_EQ(dok__Load(r.receipt), 0);
    scriptChange(IB7_YES);
    // Clears only the boxes already shown; the answers queued by scriptChange just before are
    // still used by the command.
    ib7seam::clearBoxes();
    app_MenuCommand(QStringLiteral("ROZPZCHANGE"));
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Czy kontynuować zmianę sposobu rozliczania i ustalnia cen dla wszystkich "
                                          "pozycji danej PZ/PC?"),
                           QStringLiteral("Z dokumentem powiązany jest dokument dostawcy, czy usunąć go, wraz z ew. "
                                          "płatnością ?")}));

    // The receipt: settled by invoice in group 1 with margin 12, no longer connected, its
    // save counter advanced with the phase letter kept.
    EXPECT_EQ(dokField(r.receipt, 9).trimmed(), QStringLiteral("Z   F36"));
    // These reads use the record where dokField left the table. The seeded type "ZD  G36" has
    // become "Z   F36": D went with the supplier's document and G turned into F. The check field
    // went from E004 to E005.
    EXPECT_EQ(z4readLong(hDokument, 23), 1);
    EXPECT_EQ(Money::fromText(z4readStr(hDokument, 19)), Money::fromWhole(12));
    EXPECT_EQ(z4readChars(hDokument, 30), QStringLiteral("E005"));
    docFlags f;
    df4unpackFlags(z4readChars(hDokument, 10), f);
    EXPECT_EQ(f.word, 0);
    // Loaded again as it stands now.
    EXPECT_EQ(OpenDok.recNo, r.receipt);
    // The open document must show the new state too, because a copy from before the change would
    // no longer match the record.
    EXPECT_EQ(OpenDok.rozlCode, QStringLiteral("F36"));
    EXPECT_EQ(OpenDok.pzParams, 1);
    EXPECT_TRUE(OpenDok.srcKind.trimmed().isEmpty());
    // Its lots follow; another receipt's lot does not.
    for (std::int32_t l : r.lots) EXPECT_EQ(lotState(l), (LotState{1, 0, QStringLiteral("F")})) << l;
    EXPECT_EQ(lotState(otherLot), (LotState{0, 7, QStringLiteral("G")}));
    // The supplier's document and its cash record are gone.
    EXPECT_TRUE(deleted(hDokument, r.supplierDoc));
    // The record is marked deleted, yet its number field now holds a cancellation text, so the old
    // supplier's number is no longer found there.
    EXPECT_TRUE(z4readChars(hDokument, 12).startsWith(QStringLiteral("skas.dnia ")));
    EXPECT_FALSE(z4readChars(hDokument, 28).trimmed().isEmpty());
    EXPECT_TRUE(deleted(hKasa, r.cash));
    // The amount was -123 and must be 0, so that the cancelled record adds nothing even where
    // deleted records are read.
    EXPECT_EQ(z4readDouble(hKasa, 12), 0.0);

    // One journal: the documents section taken, the image of every record before it changed,
    // committed at the end.
    tr4Journal journal;
    bool damaged = false;
    ASSERT_TRUE(tr4ReadLog(journal, damaged));
    ASSERT_GE(journal.entries.size(), 2u);
    EXPECT_TRUE(journal.entries[0].code.isEmpty()); // committed
    EXPECT_TRUE(journal.entries[0].buf.contains(QStringLiteral("Zmiana parametrów dokumentu PZ 321/2024")));
    // Collects the journalled record images in the order written, and counts how often the
    // documents section was taken.
    std::vector<std::pair<QString, std::int32_t>> written;
    int sections = 0;
    for (size_t i = 1; i < journal.entries.size(); ++i) {
        const tr4Entry& e = journal.entries[i];
        if (e.code == QLatin1String("B4") && tr4ParseSection(e.buf).bit == B4_DOK) ++sections;
        if (e.code == QLatin1String("REC")) written.emplace_back(e.db, e.rec);
    }
    EXPECT_EQ(sections, 1);
    // The whole list is compared, which also fixes the order and that each record is imaged once:
    // the receipt, its lots by position, the supplier's document, then its cash record.
    EXPECT_EQ(written,
              (std::vector<std::pair<QString, std::int32_t>>{{QStringLiteral("DOKUMENT"), r.receipt},
                                                             {QStringLiteral("TOW_PZ"), r.lots[0]},
                                                             {QStringLiteral("TOW_PZ"), r.lots[1]},
                                                             {QStringLiteral("DOKUMENT"), r.supplierDoc},
                                                             {QStringLiteral("KASA"), r.cash}}));

    // Kind and group kept (only the margin changes): the lots stay as they are.
    fr7seam::onShown([](forms::Form& f) { f.get<forms::TextBox>(QStringLiteral("Marza"))->setText("8"); });
    // No settlement option is clicked this time, and one answer is enough because no supplier's
    // document is connected any more.
    fr7seam::step(QStringLiteral("AskPz command =OK"));
    ib7seam::answer(IB7_YES);
    // Gives the first lot an invoice quantity of 2. The first change set this field to 0, so a
    // second rewrite of the lots would show up as 0 in place of 2.
    z4go(hTowPz, r.lots[0]);
    z4writeDouble(2.0, hTowPz, 13);
    z4flush(hTowPz);
    app_MenuCommand(QStringLiteral("ROZPZCHANGE"));
    EXPECT_EQ(Money::fromText(dokField(r.receipt, 19).trimmed()), Money::fromWhole(8));
    EXPECT_EQ(lotState(r.lots[0]), (LotState{1, 2, QStringLiteral("F")}));
}

// Runs the same change with a different thing held by the other station each time. It shows which
// holds stop everything and which only prevent the removal of the supplier's document.
TEST_F(DokMenuPzChange, HeldElsewhereRefusedOrLeftAsItIs)
{
    ASSERT_TRUE(peer.start(QStringLiteral("trade_peer"), {dir.path(), QStringLiteral("STAN2")}));
    ASSERT_EQ(peer.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(peer.ask("open"), "opened 1");
    enum Hold { Lot, SupplierDoc, Cash, Section };
    struct Case {
        Hold hold;
        QString message; // shown after the two questions; "" none
        bool receiptChanged; // the receipt and its lots took the new parameters
    };
    // A held lot or section stops the change before anything is written. A held supplier's
    // document or cash record stops only the removal, and the receipt and its lots still take the
    // new parameters.
    const Case cases[] = {
        {Lot,
         QStringLiteral("Dostawy towarów z dokumentu są zablokowane przez innego użytkownika, operacja zatrzymana..."),
         false},
        {SupplierDoc,
         QStringLiteral("Dokument dostawcy jest zablokowany przez innego użytkowika. Usunięcie go nie było możliwe..."),
         true},
        {Cash,
         QStringLiteral("Dokument kasowy jest zablokowany przez innego użytkowika. Usunięcie go nie było możliwe..."),
         true},
        // The question of the documents section held by another station, answered No.
        {Section, trtext::saveLockTitle, false},
    };
    // Each case gets its own IDF, 401 to 404, so that records left by an earlier case do not
    // belong to the next receipt.
    std::int32_t idf = 400;
    for (const Case& c : cases) {
        const Receipt r = seed(++idf);
        ASSERT_EQ(dok__Load(r.receipt), 0) << c.hold;
        switch (c.hold) {
            // The second lot is held, not the first: the check below that the first is unchanged
            // too shows that no lot is rewritten until all can be.
            case Lot: ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_PZ %1").arg(r.lots[1])), "locked 0"); break;
            case SupplierDoc:
                ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(r.supplierDoc)), "locked 0");
                break;
            case Cash: ASSERT_EQ(peer.ask(QStringLiteral("lock KASA %1").arg(r.cash)), "locked 0"); break;
            case Section: ASSERT_EQ(peer.ask("hold 1 NOWAK"), "taken 0"); break;
        }
        scriptChange(IB7_YES);
        // Answers the third box of this case. The first two answers are used up by the questions,
        // which come before the section is taken.
        if (c.hold == Section) ib7seam::answer(IB7_NO); // no second try while NOWAK saves
        ib7seam::clearBoxes();
        app_MenuCommand(QStringLiteral("ROZPZCHANGE"));
        const QStringList shown = titles();
        ASSERT_GE(shown.size(), 2) << c.hold;
        // Skips the two questions and compares the entire rest, so exactly one further message is
        // allowed.
        EXPECT_EQ(shown.mid(2), QStringList{c.message}) << c.hold;

        // D stays in the type even after a change, because the supplier's document was not
        // removed; only G turns into F.
        EXPECT_EQ(dokField(r.receipt, 9).trimmed(),
                  c.receiptChanged ? QStringLiteral("ZD  F36") : QStringLiteral("ZD  G36"))
            << c.hold;
        // A changed receipt has its version raised: a copy loaded before is not saved over it.
        EXPECT_EQ(z4readChars(hDokument, 30), c.receiptChanged ? QStringLiteral("E005") : QStringLiteral("E004"))
            << c.hold;
        for (std::int32_t l : r.lots) {
            // Unchanged lots keep their seeded quantities, 5 for the first and 3 for the second;
            // changed ones have group 1, quantity 0 and type F.
            const LotState want = c.receiptChanged ? LotState{1, 0, QStringLiteral("F")}
                                                   : LotState{0, l == r.lots[0] ? 5.0 : 3.0, QStringLiteral("G")};
            EXPECT_EQ(lotState(l), want) << c.hold;
        }
        // The supplier's document and its cash record stay in every case.
        EXPECT_FALSE(deleted(hDokument, r.supplierDoc)) << c.hold;
        // With only the cash record held, the supplier's document must stay as well: the two are
        // removed together or not at all.
        EXPECT_FALSE(deleted(hKasa, r.cash)) << c.hold;
        EXPECT_EQ(z4readDouble(hKasa, 12), -123.0) << c.hold;
        // A refusal must not leave a journal open, or the next case's save would start inside it.
        EXPECT_FALSE(tr4InJournal()) << c.hold;
        // Nothing of this station is held afterwards.
        EXPECT_EQ(peer.ask(c.hold == Section ? "end" : "unlock"), c.hold == Section ? "ended 1" : "unlocked");
        // The peer first gives up its own hold and then locks the receipt, which succeeds only if
        // this station has released it. The last unlock frees the record before the next case.
        EXPECT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(r.receipt)), "locked 0") << c.hold;
        EXPECT_EQ(peer.ask("unlock"), "unlocked");
    }
}

} // namespace
