// The goods information window on the offscreen platform: its settings in the settings
// file, its pages filled from the tables (stock per warehouse, the latest documents of
// the active warehouse), the media of a goods item with another workstation holding the
// record, the options panel driven by clicks and keys; screenshots for a person to look at.
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

#include "trade/TowInfo.h"

#include "data/T3_DBF_R.h"
#include "data/T_PROJ.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/commondialog.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "ui/FBmpFrm.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScreen>

using namespace tradetest;
using forms::testing::FormDriver;

namespace {

// Drives the goods information window from its settings file and tables to what the user sees. A
// test writes settings and table rows, reads the settings with TInfo_ReadIni, shows the window,
// calls TInfo_Update and then checks grid cells, captions, tables or the bytes of the file. The
// window's state is a single object reached through tinfo4state(), which the tests also change
// directly; a page or visibility set there reaches the grid with the next TInfo_Update. GoodsMedia
// adds helpers for the picture page, and a second process plays the other workstation where a
// record has to be locked.
const QString kSection = QStringLiteral("Dokumenty Solvanta");
// The section with the page, the counts and the warehouse list. It is kept apart from kSection
// because the window rewrites it only after the options panel was opened.
const QString kShared = QStringLiteral("Informacja o towarze");

class GoodsInfo : public TradeFixture {
protected:
    QString iniFile;
    // Each line() takes the next number for its document. The tests rely on the numbers being
    // consecutive: a transfer out directly follows its transfer in, and nextIdf - 1 is the latest
    // document.
    std::int32_t nextIdf = 100;

    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        iniFile = dir.path() + QStringLiteral("/Solvshell.ini");
        // The last two handles are those of the settlement tables. With 0 for both the host has no
        // settlements, and page 10 does not exist.
        TInfo_SetHost({iniFile, kSection, nullptr, nullptr, 0, 0});
    }
    void TearDown() override
    {
        // The dialog script and the window's state are global and would reach into the next test.
        // They are cleared before the base class takes down what the window was reading.
        forms::CommonDialog::script = nullptr;
        tinfo4resetForTests();
        TradeFixture::TearDown();
    }

    void writeIni(const QString& text)
    {
        QFile f(iniFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written in code page 1250, since the keys hold Polish letters such as those in
        // "IlośćDokumentów".
        f.write(cp1250::fromUnicode(text));
    }
    // A file that cannot be opened gives empty bytes, so the checks on its content fail instead of
    // the test breaking off.
    QByteArray iniBytes()
    {
        QFile f(iniFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A warehouse line of a goods item: its record number.
    std::int32_t line(std::int32_t goods, std::int32_t mag, const char* kind, const char* pm, double qty,
                      const QString& date, double price = 0, double exval = -1)
    {
        const std::int32_t idf = nextIdf++;
        // The document's header goes in first under the same number as the line, with the client
        // and a document number such as "D/100" that the window shows beside the line.
        append(hDokument,
               {{"IDLAN", fl4.branchId},
                {"IDF", idf},
                {"IDM", mag},
                {"RDOK", QString::fromLatin1(kind)},
                {"IDDK", ids::client},
                {"NUMER", QStringLiteral("D/%1").arg(idf)}});
        // The record returned is the line's, not the header's. EXVAL takes the price unless a
        // value is given; the default is -1 because 0 is a value a test may want.
        return append(hTowDok,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", idf},
                       {"POZ", 1},
                       {"IDT", goods},
                       {"IDM", mag},
                       {"CDATA", day(date)},
                       {"ILOSC", qty},
                       {"CENA", price},
                       {"EXVAL", exval < 0 ? price : exval},
                       {"RDOK", QString::fromLatin1(kind)},
                       {"PM", QString::fromLatin1(pm)}});
    }

    // Fetched anew at each call; the window has to have been shown before.
    static forms::Grid* grid() { return tinfo4form()->table; }
    static QString cell(int r, int c)
    {
        // The grid gives only the text of its current cell, so reading moves the selection. A test
        // that presses a key on a certain row has to set the row after its last cell() or
        // column().
        forms::Grid* g = grid();
        g->setRow(r);
        g->setCol(c);
        return g->text();
    }
    static QStringList column(int c)
    {
        QStringList out;
        // Row 0 is the heading and is left out.
        for (int r = 1; r < grid()->rows(); ++r) out << cell(r, c).trimmed();
        return out;
    }
    void show(int page, std::int32_t goods)
    {
        // The page is set before showing, so the window opens on it. The -1 in the update leaves
        // the page as it is, where 1 enters the pictures page and 0 leaves it.
        tinfo4state().page = page;
        TInfo_Show(true, false);
        TInfo_Update(goods, false, -1);
    }
    // The visibility of every listed warehouse.
    void visibility(std::initializer_list<std::pair<std::int32_t, int>> v)
    {
        // Warehouses not named in `v` keep their visibility, and an id that is not listed changes
        // nothing.
        for (auto [id, vis] : v)
            for (TInfoSlot& s : tinfo4state().mags)
                if (s.id == id) s.visibility = std::int16_t(vis);
    }
};

// --- Settings ---------------------------------------------------------------------------------

TEST_F(GoodsInfo, SettingsAreReadWithTheirCorrections)
{
    struct Case {
        const char* key;
        const char* value;
        int TInfoState::*field;
        int expected;
    };
    // Pages outside the range fall back to 1 while 7 is kept; a document count of 1 is raised to 3
    // and 12.7 cut to 12; a negative or unreadable number of days becomes 0.
    const Case cases[] = {
        {"NumerTabeli", "11", &TInfoState::page, 1},
        {"NumerTabeli", "0", &TInfoState::page, 1},
        {"NumerTabeli", "7", &TInfoState::page, 7},
        {"IlośćDokumentów", "1", &TInfoState::docCount, 3},
        {"IlośćDokumentów", "12.7", &TInfoState::docCount, 12},
        {"IlośćSprwadzanychDni", "-5", &TInfoState::days, 0},
        {"IlośćSprwadzanychDni", "abc", &TInfoState::days, 0},
    };
    for (const Case& c : cases) {
        writeIni(
            QStringLiteral("[%1]\r\n%2=%3\r\n").arg(kShared, QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
        TInfo_ReadIni();
        // The member pointer lets one loop check three different settings.
        EXPECT_EQ(tinfo4state().*c.field, c.expected) << c.key << "=" << c.value;
    }
    // Zero, a negative number and an empty value all make warehouse 1 the active one.
    for (const char* v : {"0", "-3", ""}) {
        writeIni(QStringLiteral("[%1]\r\nAktywnyMagazyn=%2\r\n").arg(kShared, QString::fromLatin1(v)));
        TInfo_ReadIni();
        EXPECT_EQ(tinfo4state().activeMag, 1) << v;
    }
}

TEST_F(GoodsInfo, WarehouseKeysAreReadUpToTheFirstGap)
{
    // The values are id, height and visibility, and blanks around them do not matter. Mag2 is
    // missing, so Mag3 is not reached and slot 2 stays empty. The slots count from 1.
    writeIni(QStringLiteral("[%1]\r\nMag1= 4 , 2 , 1\r\nMag3=2,0,2\r\n").arg(kShared));
    TInfo_ReadIni();
    const TInfoState& s = tinfo4state();
    EXPECT_EQ(s.mags[1].id, 4);
    EXPECT_EQ(s.mags[1].height, 2);
    EXPECT_EQ(s.mags[1].visibility, 1);
    EXPECT_EQ(s.mags[2].id, 0);
    // An id of 0 ends the list just as a missing key does: warehouse 1 under Mag3 is not taken.
    writeIni(QStringLiteral("[%1]\r\nMag1=2,0,1\r\nMag2=0,0,0\r\nMag3=1,0,1\r\n").arg(kShared));
    TInfo_ReadIni();
    EXPECT_EQ(s.mags[1].id, 2);
    EXPECT_EQ(s.mags[2].id, 0);
}

TEST_F(GoodsInfo, FewerWarehousesEmptyTheSurplusKeysAndTheNextReadStopsThere)
{
    writeIni(QStringLiteral("[%1]\r\nMag1=1,0,1\r\nMag2=2,0,1\r\nMag3=3,0,1\r\nMag4=4,3,2\r\n").arg(kShared));
    TInfo_ReadIni();
    TInfoState& s = tinfo4state();
    // Stands in for opening the options panel; without it the shared section would not be written.
    s.optionsEdited = true;
    // Two of the four warehouses are taken off the end of the list, and the second gets a new
    // height, so that both a changed key and a surplus one are seen in the file.
    s.mags[3] = TInfoSlot{};
    s.mags[4] = TInfoSlot{};
    s.mags[2].height = 2;
    TInfo_WriteIni();
    EXPECT_EQ(ini::readString(iniFile, kShared, QStringLiteral("Mag1")), QStringLiteral("1, 0, 1"));
    // Checked as bytes, because only they show that the surplus keys are still there with an empty
    // value and how the numbers are spaced.
    const QByteArray bytes = iniBytes();
    EXPECT_TRUE(bytes.contains("Mag2= 2, 2, 1")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Mag3=\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Mag4=\r\n")) << bytes.constData();
    // The emptied Mag3 ends the list for the next reader, so the two warehouses dropped do not
    // come back.
    TInfo_ReadIni();
    EXPECT_EQ(s.mags[2].id, 2);
    EXPECT_EQ(s.mags[3].id, 0);
}

TEST_F(GoodsInfo, TheSharedSectionIsWrittenOnlyAfterTheOptionsPanelWasOpened)
{
    // The comment line and the uneven blanks are there on purpose: a section written anew would
    // not keep them, and the comparison of bytes below would fail.
    const QString before = QStringLiteral("[%1]\r\nNumerTabeli=4\r\n; uwaga\r\nMag1=  2,0,1\r\n").arg(kShared);
    writeIni(before);
    TInfo_ReadIni();
    TInfo_Show(true, false);
    TInfo_Update(ids::goodsA, false, -1);
    TInfo_WriteIni();
    const QByteArray bytes = iniBytes();
    EXPECT_TRUE(bytes.startsWith(cp1250::fromUnicode(before))) << bytes.constData();
    // The window's own section is written even though the shared one was left alone.
    EXPECT_EQ(ini::readString(iniFile, kSection, QStringLiteral("TiStretch")), QStringLiteral("-1"));

    // Opened and closed with "&OK" without a change: the section is written.
    TInfo_Show(true, false);
    FormDriver d(*tinfo4form());
    d.key(Qt::Key_F6);
    ASSERT_TRUE(tinfo4form()->panel1->visible());
    d.click(QStringLiteral("Key"), 1);
    TInfo_WriteIni();
    // Neither of these keys was in the file, so finding them proves that the section was written,
    // with the values in use.
    EXPECT_EQ(ini::readString(iniFile, kShared, QStringLiteral("DopasujOkno")), QStringLiteral("1"));
    EXPECT_EQ(ini::readString(iniFile, kShared, QStringLiteral("IlośćDokumentów")), QStringLiteral("30"));
}

// --- Updates ----------------------------------------------------------------------------------

TEST_F(GoodsInfo, AClosedWindowReadsNoTableAndAnUnknownItemKeepsTheContent)
{
    TInfo_ReadIni();
    const std::int32_t goodsRec = z4recNo(hTowHurt);
    // The host's table is put on a record of the test's choosing; an update that looked the item
    // up would move it away from there.
    z4go(hTowHurt, 2);
    TInfo_Update(ids::goodsA, false, -1); // never shown
    EXPECT_EQ(z4recNo(hTowHurt), 2);
    EXPECT_EQ(tinfo4state().goods, 0);
    Q_UNUSED(goodsRec);

    show(1, ids::goodsA);
    ASSERT_EQ(tinfo4state().goods, ids::goodsA);
    const QString name = tinfo4form()->nazwa->caption();
    EXPECT_TRUE(name.startsWith(QStringLiteral("A-100  Śruba M6  ("))) << name.toStdString();
    const QStringList before = column(2);
    // No goods item has this id. The window keeps the previous item's name and rows and does not
    // go blank.
    TInfo_Update(9999, false, -1);
    EXPECT_EQ(tinfo4state().goods, ids::goodsA);
    EXPECT_EQ(column(2), before);
    EXPECT_EQ(tinfo4form()->nazwa->caption(), name);

    TInfo_Hide();
    // A hidden window counts as closed too: the host's table stays on record 3.
    z4go(hTowHurt, 3);
    TInfo_Update(ids::goodsB, false, -1);
    EXPECT_EQ(z4recNo(hTowHurt), 3);
}

TEST_F(GoodsInfo, PicturesPageIsLeftForThePageItWasEnteredFrom)
{
    show(4, ids::goodsA);
    // Entering the pictures page remembers page 4, and leaving it goes back there. Goods 0 keeps
    // the item already shown.
    TInfo_Update(0, false, 1);
    EXPECT_EQ(tinfo4state().page, 9);
    TInfo_Update(0, false, 0);
    EXPECT_EQ(tinfo4state().page, 4);
    // Here page 9 was set directly, so there is no page to return to and page 1 is taken. The 4
    // from the step before has been used up.
    tinfo4state().page = 9;
    TInfo_Update(0, false, 0);
    EXPECT_EQ(tinfo4state().page, 1);
}

TEST_F(GoodsInfo, APageThatDoesNotExistInTheHostOpensPageOne)
{
    writeIni(QStringLiteral("[%1]\r\nNumerTabeli=10\r\n").arg(kShared));
    TInfo_ReadIni();
    // Reading accepts 10 as a page number. Only on showing does it turn out that this host gave no
    // settlement tables, and the window falls back to page 1.
    EXPECT_EQ(tinfo4state().page, 10);
    TInfo_Show(true, false);
    EXPECT_EQ(tinfo4state().page, 1);
    EXPECT_TRUE(tinfo4state().pages[10].name.isEmpty());
}

// --- Pages ------------------------------------------------------------------------------------

TEST_F(GoodsInfo, NoStockShowsTheTotalRowAndOneBlankRow)
{
    TInfo_ReadIni();
    show(1, ids::goodsService);
    // The heading, the total and one blank row.
    ASSERT_EQ(grid()->rows(), 3);
    // The unit's name is taken from the same dictionary as the data, so the test does not depend
    // on its wording.
    const QString unit = slow4getText(fl4.branchId, 3, 1, 6).trimmed();
    EXPECT_EQ(cell(1, 1), QStringLiteral("    Stan Ogółem  (") + unit + QStringLiteral(")"));
    EXPECT_EQ(cell(1, 2).trimmed(), pj4moneyText(Money(), tinfo4state().unitDecimals));
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_EQ(cell(2, 2), QString());
}

TEST_F(GoodsInfo, StockRowsFollowTheVisibilityRulesAndTheTotalCountsOnlyThem)
{
    TInfo_ReadIni();
    TInfo_Show(true, false);
    // Goods A: 100 in 1, 10 in 2, 5 in 4 (the closed warehouse 3 is not listed).
    line(ids::goodsA, ids::magShop, "P", "+H", 1, QStringLiteral("20240115")); // 60 days before today
    // Three different settings: 0 for the main warehouse, 2 for the shop, which makes its row
    // depend on a recent movement, and 1 for stocktaking.
    visibility({{ids::magMain, 0}, {ids::magShop, 2}, {ids::magStocktaking, 1}});
    struct Case {
        int days;
        QStringList numbers;
        const char* total;
    };
    // With 60 days the shop's line is just within reach and the total is 100 + 10 + 5 = 115. With
    // 59 it is a day too old, the shop's row goes, and its 10 leave the total: 105. The empty
    // first entry is the total row.
    const Case cases[] = {{60, {"", "1", "2", "4"}, "115"}, {59, {"", "1", "4"}, "105"}};
    for (const Case& c : cases) {
        tinfo4state().days = c.days;
        TInfo_Update(ids::goodsA, false, -1);
        EXPECT_EQ(column(0), c.numbers) << c.days;
        // Compared as numbers, so blanks and decimals in the cell do not matter.
        EXPECT_EQ(ut7val(cell(1, 2)), ut7val(QString::fromLatin1(c.total))) << c.days;
    }
    // The host's goods table, its order, range and filter are as they were.
    EXPECT_EQ(z4getFilterExpr(hTowDok), QString());
}

TEST_F(GoodsInfo, AllDocumentsPageShowsTheStockAfterEachLine)
{
    TInfo_ReadIni();
    // Goods B holds 60 in warehouse 1 from the seed; its history here: +10, -2,5, -2 (a part
    // of a unit written as the suite writes a number).
    z4seek(hTowMag, QStringLiteral("TmIDT"), dbf4keyTmIDT(fl4.branchId, ids::goodsB, ids::magMain));
    // The stock of 5 is what the page counts back from, newest line first: 5 after the issue of 2,
    // 5 + 2 = 7 after the issue of 2,5, and 7 + 2,5 = 9,5 after the receipt, which the column
    // gives as 10.
    z4writeDouble(5, hTowMag, z4fieldNumber(hTowMag, QStringLiteral("ILOSC")));
    z4flush(hTowMag);
    line(ids::goodsB, ids::magMain, "P", "+H", 10, QStringLiteral("20240301"), 2.5, 5); // 5 of it taken
    line(ids::goodsB, ids::magMain, "W", "-H", 2.5, QStringLiteral("20240305"), 2.5);
    const std::int32_t last = line(ids::goodsB, ids::magMain, "W", "-H", 2, QStringLiteral("20240310"), 2.5);
    // The host stands somewhere with an order, a range and a filter of its own.
    QString tag = QStringLiteral("TDokIdf");
    z4setRange(hTowDok, RANGE_KEYS, tag, fl4.branchId, fl4.branchId);
    z4setFilterExpr(hTowDok, QStringLiteral("RDOK='W'"));
    z4go(hTowDok, last);
    // A copy, since the update may use the table's range entry for its own reading.
    const dbRange hostRange = dbRanges[size_t(hTowDok)];
    show(4, ids::goodsB);
    // The receipt is listed although the host's filter lets only "W" lines through, so the page
    // reads past that filter and puts it back afterwards.
    EXPECT_EQ(column(4), QStringList({"-2", "-2,5", "+10"}));
    EXPECT_EQ(column(5), QStringList({"5", "7", "10"}));
    EXPECT_EQ(column(0).first(), QString::number(last));
    EXPECT_EQ(column(2).first(), QStringLiteral("D/%1").arg(nextIdf - 1));
    EXPECT_EQ(column(3).first(), QStringLiteral("1")); // the client's number
    EXPECT_EQ(z4recNo(hTowDok), last);
    EXPECT_EQ(z4getFilterExpr(hTowDok), QStringLiteral("RDOK='W'"));
    EXPECT_EQ(dbRanges[size_t(hTowDok)].tag, hostRange.tag);
    EXPECT_EQ(dbRanges[size_t(hTowDok)].from, hostRange.from);
    EXPECT_EQ(dbRanges[size_t(hTowDok)].to, hostRange.to);

    // The issues page lists only issues, at most the documents count.
    tinfo4state().docCount = 3;
    tinfo4setPage(7);
    TInfo_Update(0, false, -1);
    EXPECT_EQ(column(4), QStringList({"-2", "-2,5"}));
    EXPECT_TRUE(tinfo4form()->caption().contains(QStringLiteral("mag 1"))) << tinfo4form()->caption().toStdString();
}

// Two goods items and two warehouses whose lines interleave (in time and in id order):
// the transfers page shows the item's own transfers in of the active warehouse, newest
// first, each with its transfer out's price; the settlements page the item's own
// settlement lines; a warehouse on visibility 2 is shown only for a line of the item itself
// within the look-back days. Captions: a document page "mag " + number + ", " + the page
// name, the stock and settlement pages the page name.
TEST_F(GoodsInfo, PagesOfInterleavedItemsAndWarehousesShowTheItemsOwnLines)
{
    // The settlement tables are opened for this test alone, and the host is set again with their
    // handles; that is what makes page 10 available.
    dbHndl towRoz = 0, rozlicz = 0;
    ASSERT_TRUE(
        openTablesWith({[&] { return dbf4openTowRoz(towRoz, 0); }, [&] { return dbf4openRozlicz(rozlicz, 0); }}));
    TInfo_SetHost({iniFile, kSection, nullptr, nullptr, rozlicz, towRoz});
    TInfo_ReadIni();
    // A transfer in (Y) of the item into `to`, its transfer out (O, the id above) from
    // `from` with the price: the transfer in's record.
    const auto transfer
        = [&](std::int32_t goods, std::int32_t to, std::int32_t from, double qty, const char* date, double price) {
              // The transfer in carries half the price. A page that took the price from the wrong
              // line would show 3,30 where 6,60 is expected. The order of the two calls matters,
              // as the transfer out is found under the next document number.
              const std::int32_t in = line(goods, to, "Y", "+H", qty, QString::fromLatin1(date), price / 2);
              line(goods, from, "O", "-H", qty, QString::fromLatin1(date), price);
              return in;
          };
    // Only the three transfers of goods A into the main warehouse are kept for comparison. The
    // others, of goods B or into the shop, lie between them in date and number and must not
    // appear.
    const std::int32_t a1 = transfer(ids::goodsA, ids::magMain, ids::magShop, 1, "20240301", 1.10);
    transfer(ids::goodsB, ids::magMain, ids::magShop, 2, "20240302", 2.20);
    transfer(ids::goodsA, ids::magShop, ids::magMain, 3, "20240303", 3.30);
    const std::int32_t a2 = transfer(ids::goodsA, ids::magMain, ids::magShop, 4, "20240304", 4.40);
    transfer(ids::goodsB, ids::magMain, ids::magShop, 5, "20240305", 5.50);
    const std::int32_t a3 = transfer(ids::goodsA, ids::magMain, ids::magShop, 6, "20240306", 6.60);
    transfer(ids::goodsB, ids::magMain, ids::magShop, 7, "20240307", 7.70);
    show(8, ids::goodsA);
    EXPECT_EQ(column(0), QStringList({QString::number(a3), QString::number(a2), QString::number(a1)}));
    EXPECT_EQ(column(4), QStringList({"+6", "+4", "+1"}));
    EXPECT_EQ(column(5), QStringList({"6,60", "4,40", "1,10"}));
    EXPECT_EQ(tinfo4form()->caption(), QStringLiteral("mag 1, Ostatnie przesunięcia MP (do wskaz. mag.)"));
    // The host's lines table as it was: no filter left behind.
    EXPECT_EQ(z4getFilterExpr(hTowDok), QString());

    // The settlements page: goods A's lines only, newest first.
    const auto settled = [&](std::int32_t goods, int idr, const char* date, double qty) {
        // The settlement and goods numbers are written as text padded with zeros, 1 as "000001"
        // and the goods id to seven digits.
        append(towRoz,
               {{"IDLAN", fl4.branchId},
                {"IDR", QStringLiteral("%1").arg(idr, 6, 10, QLatin1Char('0'))},
                {"IDT", QStringLiteral("%1").arg(goods, 7, 10, QLatin1Char('0'))},
                {"CDATA", day(QString::fromLatin1(date))},
                {"ILOSC", qty},
                {"CENA", 1.0},
                {"STATUS", QStringLiteral("F")}});
    };
    settled(ids::goodsA, 1, "20240301", 1);
    settled(ids::goodsB, 2, "20240302", 2);
    settled(ids::goodsA, 3, "20240303", 3.5);
    settled(ids::goodsB, 4, "20240304", 4);
    tinfo4setPage(10);
    TInfo_Update(0, false, -1);
    // The amounts 2 and 4 belong to goods B and lie between and after these two, so they would
    // show up if the item were not checked on each line.
    EXPECT_EQ(column(3), QStringList({"3,5", "1"}));
    EXPECT_EQ(tinfo4form()->caption(), QStringLiteral("Ostatnie rozliczenia z dostawcą"));

    // Visibility 2 over 30 days (today 2024-03-15): goods A and B moved lately in both
    // warehouses; a third item lately in the main one only, in the shop long ago.
    line(ids::goodsBlocked, ids::magMain, "P", "+H", 1, QStringLiteral("20240310"));
    line(ids::goodsBlocked, ids::magShop, "P", "+H", 1, QStringLiteral("20240101"));
    // A visibility of -1 keeps the stocktaking warehouse off the page, so only the two on 2 are
    // tested.
    visibility({{ids::magMain, 2}, {ids::magShop, 2}, {ids::magStocktaking, -1}});
    tinfo4state().days = 30;
    tinfo4setPage(1);
    TInfo_Update(ids::goodsA, false, -1);
    EXPECT_EQ(column(0), QStringList({"", "1", "2"}));
    EXPECT_EQ(tinfo4form()->caption(), QStringLiteral("Stan ilościowy"));
    // Its shop line is 74 days old; the other items' recent ones there do not count.
    TInfo_Update(ids::goodsBlocked, false, -1);
    EXPECT_EQ(column(0), QStringList({"", "1"}));
}

TEST_F(GoodsInfo, F2AsksTheHostToOpenTheRowsDocumentAndIgnoresUpdatesMeanwhile)
{
    TInfo_ReadIni();
    const std::int32_t first = line(ids::goodsA, ids::magMain, "P", "+H", 20, QStringLiteral("20240301"), 0.4);
    const std::int32_t second = line(ids::goodsA, ids::magMain, "W", "-H", 4, QStringLiteral("20240310"), 0.4);
    // For each request: the record of the document line, the record of the goods item and the
    // table's handle.
    std::vector<std::array<std::int32_t, 3>> asked;
    QString shownMeanwhile;
    registerProgram(
        [&](int16& code, int16&, int16& handle, int16& result) {
            // An answer of 0 tells the window that the host has handled the event.
            result = 0;
            if (code != EVNT_GOODSINFO_DOC) return;
            asked.push_back({evntL[0], evntL[1], handle});
            TInfo_Update(ids::goodsB, false, -1); // the host moves meanwhile: ignored
            // Read inside the event, while the window is still waiting for the host. Afterwards it
            // would be too late to see whether the update got through.
            shownMeanwhile = tinfo4form()->nazwa->caption();
        },
        [] {});
    show(4, ids::goodsA);
    const std::int32_t goodsRec = tinfo4state().goodsRec;
    FormDriver d(*tinfo4form());
    // The lines are listed newest first, so row 2 holds the older one, `first`.
    tinfo4form()->table->setRow(2);
    d.key(QStringLiteral("Table"), -1, Qt::Key_F2);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0][0], first); // the second row, newest first
    EXPECT_EQ(asked[0][1], goodsRec);
    EXPECT_EQ(asked[0][2], hTowDok);
    EXPECT_TRUE(shownMeanwhile.startsWith(QStringLiteral("A-100"))) << shownMeanwhile.toStdString();
    EXPECT_EQ(tinfo4state().goods, ids::goodsA);
    // Had the flag stayed set, the window would ignore every later update.
    EXPECT_FALSE(tinfo4state().busy);
    // F2 and F3 that the host leaves (its event answers other than 0) go on to the
    // framework; those it handles do not.
    std::vector<int> framework;
    // The hook belongs to the whole framework and its replacement refers to a local list, so the
    // old one is put back below. Only EXPECT checks lie between, so a failed one cannot skip that.
    const auto balloonKeys = fr7modules().balloonKeyBegins;
    fr7modules().balloonKeyBegins = [&](forms::Form&, int keyCode, int) {
        framework.push_back(keyCode);
        return true;
    };
    // The host below refers to this variable, so setting it to 0 later changes the answer without
    // registering the host again.
    int answer = 1;
    registerProgram(
        [&](int16& code, int16&, int16&, int16& result) {
            result = code == EVNT_GOODSINFO_DOC ? int16(answer) : int16(0);
            if (code == EVNT_GOODSINFO_DOC) asked.push_back({evntL[0], evntL[1], 0});
        },
        [] {});
    tinfo4form()->table->setRow(1);
    d.key(QStringLiteral("Table"), -1, Qt::Key_F2);
    d.key(QStringLiteral("Table"), -1, Qt::Key_F3);
    // One request from the first part and two now: the host is asked first even when it then
    // leaves the key to the framework.
    EXPECT_EQ(asked.size(), 3u);
    // 113 and 114 are the key codes of F2 and F3.
    EXPECT_EQ(framework, std::vector<int>({113, 114}));
    answer = 0;
    framework.clear();
    d.key(QStringLiteral("Table"), -1, Qt::Key_F3);
    // The host was asked once more, but since it answered 0 the framework did not get the key.
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(framework.empty());
    fr7modules().balloonKeyBegins = balloonKeys;
    // The stock pages have no record column: F2 asks nothing.
    tinfo4setPage(1);
    TInfo_Update(0, false, -1);
    d.key(QStringLiteral("Table"), -1, Qt::Key_F2);
    EXPECT_EQ(asked.size(), 4u);
    Q_UNUSED(second);
}

// --- Media ------------------------------------------------------------------------------------

class GoodsMedia : public GoodsInfo {
protected:
    // The file is closed when `f` goes out of scope, so its bytes are on disk before the window
    // opens the path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    void choose(const QString& path)
    {
        // Takes the place of the user in the file dialog: it names the path and answers as if
        // confirmed. It stays in force for later dialogs until replaced or until TearDown clears
        // it.
        forms::CommonDialog::script = [path](forms::CommonDialog& d, forms::CommonDialog::Box) {
            d.setFileName(path);
            return true;
        };
    }
    QString flags()
    {
        // The item is looked up each time, since the window and the tests move the table in
        // between.
        z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
        return z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("FLAGS"))).trimmed();
    }
};

// A real picture that can be decoded, made in memory so that the test needs no file of its own.
QByteArray jpeg()
{
    QImage img(120, 80, QImage::Format_RGB32);
    img.fill(QColor(0x30, 0x80, 0xC0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

TEST_F(GoodsMedia, APictureIsAddedShownAndDeleted)
{
    TInfo_ReadIni();
    show(1, ids::goodsA);
    FormDriver d(*tinfo4form());
    d.key(Qt::Key_Y, Qt::AltModifier);
    ASSERT_EQ(tinfo4state().page, 9);
    EXPECT_TRUE(tinfo4form()->noData->visible());

    // Refused by its ending, the record unchanged.
    choose(file(QStringLiteral("film.mpg"), "MPEG"));
    ib7seam::answer(IB7_OK);
    d.click(QStringLiteral("Key"), 11);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Program nie jest w stanie określić typu wybranego pliku..."));
    // Still one character: a refused file leaves no media kind behind it.
    EXPECT_EQ(flags(), QStringLiteral("4"));

    // The ending is in mixed case on purpose, as it has to be recognised whatever its case.
    choose(file(QStringLiteral("obraz.Jpg"), jpeg()));
    d.click(QStringLiteral("Key"), 11);
    // The second character holds the kind of media; a JPEG adds "1" to the item's "4".
    EXPECT_EQ(flags(), QStringLiteral("41"));
    EXPECT_TRUE(tinfo4form()->towPic->visible());
    EXPECT_FALSE(tinfo4form()->noData->visible());
    d.screenshot(QStringLiteral("towinfo_picture_stretched"));
    // A click on the picture switches between stretched and natural size.
    d.click(QStringLiteral("TowPic"));
    EXPECT_FALSE(tinfo4state().stretch);
    d.screenshot(QStringLiteral("towinfo_picture_natural"));

    // A picture Qt cannot read (a metafile) is stored with its kind and shows "(brak danych)".
    choose(file(QStringLiteral("rysunek.wmf"), QByteArray("\xd7\xcd\xc6\x9a\0\0metafile", 14)));
    d.click(QStringLiteral("Key"), 11);
    EXPECT_EQ(flags(), QStringLiteral("41"));
    EXPECT_FALSE(tinfo4form()->towPic->visible());
    EXPECT_TRUE(tinfo4form()->noData->visible());

    // X2Y becomes X0Y.
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
    // Other digits stand on both sides of the 2, so that the test sees whether deleting changes
    // only the middle one.
    z4writeStr(QStringLiteral("727"), hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("FLAGS")));
    z4flush(hTowHurt);
    // Deleting asks first; this is the Yes to that question.
    ib7seam::answer(IB7_YES);
    d.click(QStringLiteral("Key"), 10);
    EXPECT_EQ(flags(), QStringLiteral("707"));
    EXPECT_TRUE(tinfo4form()->noData->visible());
    d.screenshot(QStringLiteral("towinfo_no_media"));
}

// A stretched picture keeps the user's window: only a window lower than 3000 twips grows to
// 3000; a higher one keeps its place and size and the picture fills the page area.
TEST_F(GoodsMedia, AStretchedPictureFitsOnlyTheHeightUpTo3000)
{
    TInfo_ReadIni();
    show(1, ids::goodsA);
    FormDriver d(*tinfo4form());
    d.key(Qt::Key_Y, Qt::AltModifier);
    choose(file(QStringLiteral("obraz.jpg"), jpeg()));
    d.click(QStringLiteral("Key"), 11);
    TowInfoFrm& f = *tinfo4form();
    // The sizes below hold only for a visible, stretched picture with fitting on, so the test
    // stops here if one of these is missing.
    ASSERT_TRUE(f.towPic->visible());
    ASSERT_TRUE(f.towPic->stretch());
    ASSERT_TRUE(tinfo4state().fit);

    // The height of 1995 is below 3000 and has to grow; the width and the corner must stay as
    // given.
    f.move(600, 495, 6300, 1995);
    // Updating with the same item makes the window lay itself out again at its new size.
    TInfo_Update(ids::goodsA, false, -1);
    EXPECT_EQ(f.height(), 3000);
    EXPECT_EQ(f.width(), 6300);
    EXPECT_EQ(f.left(), 600);
    EXPECT_EQ(f.top(), 495);
    d.screenshot(QStringLiteral("towinfo_picture_fitted_3000"));

    // At 4800 the window is already high enough, so nothing about it may change.
    f.move(600, 495, 7500, 4800);
    TInfo_Update(ids::goodsA, false, -1);
    EXPECT_EQ(f.height(), 4800);
    EXPECT_EQ(f.width(), 7500);
    EXPECT_EQ(f.left(), 600);
    EXPECT_EQ(f.top(), 495);
    // The picture follows the window here: as wide as its inner area less 180 and as high as the
    // grid.
    EXPECT_EQ(f.towPic->width(), f.scaleWidth() - 180);
    EXPECT_EQ(f.towPic->height(), f.table->height());
}

TEST_F(GoodsMedia, ARecordHeldByAnotherWorkstationIsLeftAlone)
{
    TInfo_ReadIni();
    show(9, ids::goodsA);
    z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA));
    // The number is taken first, because the other process locks by record number.
    const std::int32_t rec = z4recNo(hTowHurt);
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // The answer "locked 0" means that the other workstation now holds the record. Without that
    // the refusal below would prove nothing.
    ASSERT_EQ(peer.ask(QStringLiteral("lock TOW_HURT %1").arg(rec)), QStringLiteral("locked 0"));
    choose(file(QStringLiteral("obraz.jpg"), jpeg()));
    FormDriver d(*tinfo4form());
    ib7seam::answer(IB7_OK);
    d.click(QStringLiteral("Key"), 11);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(QStringLiteral("Towar jest zablokowany")));
    // The item's flags are as seeded: the picture was not recorded.
    EXPECT_EQ(flags(), QStringLiteral("4"));
    peer.ask(QStringLiteral("unlock"));
}

// --- Options panel ----------------------------------------------------------------------------

TEST_F(GoodsInfo, OptionsPanelEditsTheWarehouseList)
{
    TInfo_ReadIni();
    show(1, ids::goodsA);
    TowInfoFrm& f = *tinfo4form();
    FormDriver d(f);
    d.key(Qt::Key_F6);
    ASSERT_TRUE(f.panel1->visible());
    // The panel needs this width, so a narrower window is widened; its height is kept to half the
    // screen.
    EXPECT_GE(f.width(), 5200);
    EXPECT_LE(f.height(), forms::Screen::height() / 2);
    d.screenshot(QStringLiteral("towinfo_options"));
    TInfoState& s = tinfo4state();
    // The listed ids in their order. The list ends at the first slot without an id, or when all
    // the slots are used.
    auto ids = [&] {
        QList<int> out;
        for (int i = 1; i <= kTInfoSlots && s.mags[size_t(i)].id; ++i) out << s.mags[size_t(i)].id;
        return out;
    };
    const QList<int> start = ids();
    // Up on the first row changes nothing.
    f.parTable->setRow(1);
    d.click(QStringLiteral("Key"), 4);
    EXPECT_EQ(ids(), start);
    // Space on "Wid" cycles 0, 2, 1, -1, 0; on "Wys" 0, 2, 3, 4, 0.
    f.parTable->setRow(2);
    f.parTable->setCol(3);
    QList<int> seen;
    // Four presses go round once and end at the starting value, so slot 2 is left as it was.
    for (int i = 0; i < 4; ++i) {
        d.key(QStringLiteral("ParTable"), -1, Qt::Key_Space);
        seen << s.mags[2].visibility;
    }
    EXPECT_EQ(seen, QList<int>({2, 1, -1, 0}));
    f.parTable->setCol(4);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        // X does the same as Space. The height passes over 1.
        d.key(QStringLiteral("ParTable"), -1, Qt::Key_X);
        seen << s.mags[2].height;
    }
    EXPECT_EQ(seen, QList<int>({2, 3, 4, 0}));
    // " &A,b,c..." keeps visibility and height.
    s.mags[1].visibility = 2;
    s.mags[1].height = 3;
    // The id is noted before sorting, since the warehouse may land in another slot and has to be
    // found again by it.
    const std::int32_t main = s.mags[1].id;
    d.click(QStringLiteral("Key"), 2);
    QStringList names;
    for (int i = 1; s.mags[size_t(i)].id; ++i) {
        names << s.mags[size_t(i)].name;
        if (s.mags[size_t(i)].id == main) {
            EXPECT_EQ(s.mags[size_t(i)].visibility, 2);
            EXPECT_EQ(s.mags[size_t(i)].height, 3);
        }
    }
    QStringList sorted = names;
    // Compared by the rules of the language, as Polish letters would come out in the wrong place
    // by their codes.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(names, sorted);
    // "R": every warehouse 0 and 0 in number order.
    d.click(QStringLiteral("Key"), 6);
    QList<int> numbers;
    for (int i = 1; s.mags[size_t(i)].id; ++i) {
        numbers << s.mags[size_t(i)].number;
        EXPECT_EQ(s.mags[size_t(i)].visibility, 0);
        EXPECT_EQ(s.mags[size_t(i)].height, 0);
    }
    QList<int> ordered = numbers;
    std::sort(ordered.begin(), ordered.end());
    EXPECT_EQ(numbers, ordered);
    // The counts are corrected on leaving their boxes.
    struct Count {
        const char* box;
        const char* typed;
        const char* shown;
    };
    // 2 is raised to the least count of 3, 4.5 is cut to 4 and -2 becomes 0.
    for (const Count& c : {Count{"IleDok", "2", "3"}, Count{"IleDok", "4.5", "4"}, Count{"IleDni", "-2", "0"}}) {
        auto* box = static_cast<forms::TextBox*>(&d.control(QString::fromLatin1(c.box)));
        // Emptied first so that the typed text is all there is in the box.
        box->setText(QString());
        d.click(QString::fromLatin1(c.box));
        d.type(QString::fromLatin1(c.box), -1, QString::fromLatin1(c.typed));
        // Clicking another control takes the focus away, and it is this leaving that corrects the
        // count.
        d.click(QStringLiteral("TabList"));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.box << " " << c.typed;
    }
    // OK on a row without an id makes warehouse 1 active.
    f.parTable->addItem(QString());
    f.parTable->setRow(f.parTable->rows() - 1);
    s.activeMag = 4;
    // Page 4 chosen in the list, three entries down.
    for (int i = 0; i < 3; ++i) d.key(QStringLiteral("TabList"), -1, Qt::Key_Down);
    d.click(QStringLiteral("Key"), 1);
    EXPECT_FALSE(f.panel1->visible());
    EXPECT_EQ(s.activeMag, 1);
    // The last count typed into that box was 4.5, corrected to 4.
    EXPECT_EQ(s.docCount, 4);
    EXPECT_EQ(s.page, 4);
    EXPECT_EQ(f.table->cols(), 7);
    EXPECT_EQ(f.caption(), QStringLiteral("mag 1, Ostatnie dokumenty magazynowe (dla wskaz. mag.)"));
}

TEST_F(GoodsInfo, ScreenshotsOfThePages)
{
    TInfo_ReadIni();
    line(ids::goodsA, ids::magMain, "P", "+H", 20, QStringLiteral("20240301"), 0.4);
    line(ids::goodsA, ids::magMain, "W", "-H", 4, QStringLiteral("20240310"), 0.4);
    line(ids::goodsA, ids::magMain, "Y", "-H", 2, QStringLiteral("20240311"), 0.4);
    tinfo4state().width = 6600; // wide enough for every column of the document pages
    TInfo_Show(true, false);
    // Set after showing, when the warehouse list is there to be changed.
    visibility({{ids::magMain, 1}, {ids::magShop, 1}, {ids::magStocktaking, 1}});
    FormDriver d(*tinfo4form());
    // Page 9 shows pictures in place of the grid, and page 10 needs the settlement tables this
    // host lacks, so the round ends at 8.
    for (int page = 1; page <= 8; ++page) {
        tinfo4setPage(page);
        TInfo_Update(ids::goodsA, false, -1);
        d.screenshot(QStringLiteral("towinfo_page%1").arg(page));
        EXPECT_TRUE(tinfo4form()->table->visible()) << page;
    }
    tinfo4state().fit = false;
    tinfo4form()->move(tinfo4form()->left(), tinfo4form()->top(), 7000, 5000);
    TInfo_Update(ids::goodsA, false, -1);
    d.screenshot(QStringLiteral("towinfo_unfitted"));
}

} // namespace
