// The document list and search, the kinds and pockets in this process over real tables:
// the viewed list (30 entries, the oldest pushed out, a repeated one moved to the newest,
// its INI form and another data folder's list left unread), the search conditions and
// what tag, bounds and filter they give, the list's cell texts, the search window's rules
// and its screenshot, the kind switch and its guards, documents made from documents and
// the technical information.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"

#include "programs/Dokument/tests/dok_window_fixture.h"
#include "trade/tests/trade_fixture.h"

#include "data/BQ_DBLIST.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DEF.h"
#include "views/MV_C7.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"
#include "views/MV_LL7.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tuple>

namespace {

// --- The viewed list without tables -------------------------------------------------------

class DokHist : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        fnd__ResetForTests();
        fl4 = fl4Settings{};
        fl4.iniPath = dir.filePath(QStringLiteral("Solvshell.ini"));
        fl4.dataFolder = QStringLiteral("/dane/firma\\");
    }
    std::vector<std::int32_t> recs() const
    {
        std::vector<std::int32_t> r;
        for (int n = 1; n <= kHistEntries; ++n) r.push_back(fnd__Hist[size_t(n)].rec);
        return r;
    }
};

TEST_F(DokHist, ThirtyFirstPushesOutTheOldestAndARepeatMovesToTheNewest)
{
    for (int rec = 1; rec <= 31; ++rec) fnd__HistAdd(rec, QStringLiteral("d%1").arg(rec));
    EXPECT_EQ(fnd__Hist[1].rec, 2);
    EXPECT_EQ(fnd__Hist[30], (fndHistEntry{31, QStringLiteral("d31")}));
    // Added again: out of its place, in at the newest with the new description.
    fnd__HistAdd(5, QStringLiteral("znowu"));
    EXPECT_EQ(fnd__Hist[4].rec, 6);
    EXPECT_EQ(fnd__Hist[30], (fndHistEntry{5, QStringLiteral("znowu")}));
    EXPECT_EQ(fnd__Hist[29].rec, 31);
    // Nothing for record numbers of 0 or less.
    const auto before = recs();
    fnd__HistAdd(0, QStringLiteral("x"));
    fnd__HistAdd(-3, QStringLiteral("x"));
    EXPECT_EQ(recs(), before);
    // Removing keeps the used entries at the front.
    fnd__HistRemoveDok(31);
    fnd__HistRemove(1);
    EXPECT_EQ(fnd__Hist[1].rec, 3);
    EXPECT_EQ(fnd__Hist[27].rec, 30);
    EXPECT_EQ(fnd__Hist[28].rec, 5);
    EXPECT_EQ(fnd__Hist[29].rec, 0);
    EXPECT_EQ(fnd__Hist[30].rec, 0);
    fnd__HistRemove(0);
    EXPECT_EQ(recs(), std::vector<std::int32_t>(30, 0));
}

TEST_F(DokHist, IniRoundTripAndAnotherDataFolderIsNotRead)
{
    fnd__HistAdd(12, QStringLiteral("Faktura dla Żurawia"));
    fnd__HistAdd(7, QStringLiteral("opis, z przecinkiem"));
    fnd__HistWrite();
    const QString ini = fl4.iniPath;
    EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("Hist01")), QStringLiteral("12,Faktura dla Żurawia"));
    EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("Hist03")), QStringLiteral("0,"));
    EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("Hist30")), QStringLiteral("0,"));
    EXPECT_EQ(ini::readString(ini, kDokSection, QStringLiteral("HistDir")), fl4.dataFolder);

    fnd__ResetForTests();
    fnd__HistRead();
    EXPECT_EQ(fnd__Hist[1], (fndHistEntry{12, QStringLiteral("Faktura dla Żurawia")}));
    // A description with a comma comes back cut at it.
    EXPECT_EQ(fnd__Hist[2], (fndHistEntry{7, QStringLiteral("opis")}));
    EXPECT_EQ(fnd__Hist[3].rec, 0);

    fnd__ResetForTests();
    fl4.dataFolder = QStringLiteral("/dane/inna\\");
    fnd__HistRead();
    EXPECT_EQ(recs(), std::vector<std::int32_t>(30, 0));
}

// --- The search conditions ------------------------------------------------------------------

TEST(DokSearchPlan, EightRowsOfTheConditionTable)
{
    const QString b = QStringLiteral("A");
    const QString from = QStringLiteral("20240101"), to = QStringLiteral("20240131");
    const QString wh = QStringLiteral("val(DOK.IDM)=4");
    const QString dates = QStringLiteral(" .AND. DOK.DATA>=STOD('20240101') .AND. DOK.DATA<=STOD('20240131')");
    struct Case {
        const char* what;
        fndConditions c;
        fndPlan want;
    };
    const Case cases[] = {
        {"contractor, kind, period",
         {b, QStringLiteral("V"), from, to, 4, 77},
         {QStringLiteral("DokIddk"), QStringLiteral("A0000077V20240101"), QStringLiteral("A0000077V20240131"), wh}},
        {"contractor, every kind, period",
         {b, QString(), from, to, 4, 77},
         {QStringLiteral("DokIddk"), QStringLiteral("A0000077"), QStringLiteral("A0000077"), wh + dates}},
        {"contractor alone, every kind",
         {b, QString(), QString(), QString(), 0, 77},
         {QStringLiteral("DokIddk"), QStringLiteral("A0000077"), QStringLiteral("A0000077"), QString()}},
        {"warehouse, kind, no period",
         {b, QStringLiteral("W"), QString(), QString(), 4, 0},
         {QStringLiteral("DokMTyp"), QStringLiteral("A004W"), QStringLiteral("A004W"), QString()}},
        {"warehouse, every kind, no period",
         {b, QString(), QString(), QString(), 4, 0},
         {QStringLiteral("DokMTyp"), QStringLiteral("A004"), QStringLiteral("A004"), QString()}},
        {"warehouse, every kind, period", {b, QString(), from, to, 4, 0}, {QStringLiteral("DokCzas"), from, to, wh}},
        {"nothing but the kind",
         {b, QStringLiteral("G"), QString(), QString(), 0, 0},
         {QStringLiteral("DokTyp"), QStringLiteral("AG"), QStringLiteral("AG"), QString()}},
        {"kind and period",
         {b, QStringLiteral("G"), from, to, 0, 0},
         {QStringLiteral("DokTyp"), QStringLiteral("AG20240101"), QStringLiteral("AG20240131"), QString()}},
        {"every kind and a period", {b, QString(), from, to, 0, 0}, {QStringLiteral("DokCzas"), from, to, QString()}},
        {"every kind, no period",
         {b, QString(), QString(), QString(), 0, 0},
         {QStringLiteral("DokTyp"), QStringLiteral("A"), QStringLiteral("A"), QString()}},
    };
    for (const Case& c : cases) {
        const fndPlan p = fnd__Plan(c.c);
        EXPECT_EQ(p.tag, c.want.tag) << c.what;
        EXPECT_EQ(p.lower, c.want.lower) << c.what;
        EXPECT_EQ(p.upper, c.want.upper) << c.what;
        EXPECT_EQ(p.filter, c.want.filter) << c.what;
    }
    // A period with one bound filters on that bound alone.
    fndConditions open{b, QString(), from, QString(), 0, 77};
    EXPECT_EQ(fnd__Plan(open).filter, QStringLiteral("DOK.DATA>=STOD('20240101')"));
}

// --- Over the tables and the main window ----------------------------------------------------------

class DokFinder : public doktest::DokWindowFixture {
protected:
    // A DOKUMENT record: its number.
    std::int32_t dokRecord(const char* kind, const char* typ, const char* numer, const char* data, double net = 0,
                           double gross = 0, std::int32_t iddk = 0, std::int32_t idm = 1, const char* ge = "",
                           const char* flags = "00000")
    {
        return tradetest::append(hDokument,
                                 {{"IDLAN", fl4.branchId},
                                  {"IDF", QStringLiteral("0000001")},
                                  {"IDDK", iddk},
                                  {"IDDK2", iddk},
                                  {"IDM", idm},
                                  {"RDOK", QString::fromLatin1(kind)},
                                  {"TYP", QString::fromLatin1(typ)},
                                  {"FLAGS", QString::fromLatin1(flags)},
                                  {"NUMER", QString::fromUtf8(numer)},
                                  {"SNETTO", net},
                                  {"SBRUTTO", gross},
                                  {"CDE", fm4dayNumber(fm4dateValue(QString::fromLatin1(data)))},
                                  {"GE", QString::fromLatin1(ge)}});
    }
    std::int32_t dok(const char* kind, const char* typ, const char* numer, const char* data, double net = 0,
                     double gross = 0, std::int32_t iddk = 0, std::int32_t idm = 1, const char* ge = "",
                     const char* flags = "00000")
    {
        const std::int32_t rec = dokRecord(kind, typ, numer, data, net, gross, iddk, idm, ge, flags);
        EXPECT_EQ(z4go(hDokument, rec), 0);
        z4writeDate(QString::fromLatin1(data), hDokument, 14);
        z4flushRec(hDokument);
        z4flush(hDokument);
        return rec;
    }
    QStringList cells(std::int32_t rec)
    {
        z4go(hDokument, rec);
        QStringList r;
        for (int f : {70, 71, 72, 74, 75, 76, 45}) r << fnd__CellText(f);
        return r;
    }
};

TEST_F(DokFinder, CellTextsOfTheListColumns)
{
    const std::int32_t v
        = dok("V", "Z      ", "FV 1/2024", "20240115", 100, 123, tradetest::ids::client, tradetest::ids::magShop);
    // An unapproved document saved at 9:05 (the save time packed as characters 48 + n).
    const QString ge = QString(QChar(48 + 9)) + QChar(48 + 5);
    const std::int32_t w = dok("W", "S      ", "", "20240116", 0, 0, 0, 1, ge.toLatin1().constData());
    const std::int32_t mm = dok("O", "Z      ", "MM 3", "20240117", 0, 0, tradetest::ids::magShop, 1, "", "10000");
    const QString date = fm4dateText(QStringLiteral("20240115"));
    EXPECT_EQ(cells(v),
              (QStringList{df4kindText(QStringLiteral("V"), 0) + QStringLiteral("\r\n FV 1/2024"),
                           QStringLiteral("Przedsiębiorstwo Handlowe Żuraw Sp. z o.o.\r\n (mag:  Sklep)"),
                           QStringLiteral("Netto:  ") + fm4money(fmValue(100.0)) + QStringLiteral("\r\nBrutto: ")
                               + fm4money(fmValue(123.0)),
                           date, date, df4kindText(QStringLiteral("V"), 1), QStringLiteral("FV 1/2024")}));
    const QStringList wc = cells(w);
    EXPECT_EQ(wc[0], df4kindText(QStringLiteral("W"), 0) + QStringLiteral("\r\n (bez zatw.)"));
    EXPECT_EQ(wc[2],
              QStringLiteral("Netto:  ") + fm4money(fmValue(0.0)) + QStringLiteral("\r\nBrutto: ")
                  + fm4money(fmValue(0.0)));
    // Column 74 of an unapproved document: its save time, then the day it was saved.
    EXPECT_EQ(wc[3], QStringLiteral("(9:05)\r\n(") + fm4dateText(QStringLiteral("20240116")) + QLatin1Char(')'));
    // The minutes in two digits at every hour, as the document's information shows them too.
    for (const auto& [hour, minute, shown] :
         {std::tuple{23, 0, "23:00"}, std::tuple{0, 7, "0:07"}, std::tuple{12, 30, "12:30"}})
        EXPECT_EQ(fnd__SaveTimeText(QString(QChar(48 + hour)) + QChar(48 + minute)), QString::fromLatin1(shown));
    EXPECT_EQ(wc[4], fm4dateText(QStringLiteral("20240116")));
    EXPECT_EQ(wc[6], QStringLiteral("(niezatwierdzony)"));
    const QStringList mc = cells(mm);
    EXPECT_EQ(mc[1], QStringLiteral("Główny\r\nSklep"));
    EXPECT_EQ(mc[2], QString());
    // An archival document says so under its date.
    EXPECT_EQ(mc[3], fm4dateText(QStringLiteral("20240117")) + QStringLiteral("\r\n(archiwum)"));
    z4go(hDokument, mm);
    EXPECT_EQ(fnd__CellText(73), QString::number(mm));
}

TEST_F(DokFinder, KindSwitchShowsItsListAndAReChoiceDoesNothing)
{
    dok("G", "Z      ", "PAR 1", "20240115");
    dok("V", "Z      ", "FV 1", "20240115");
    mainWindow().show(0);
    app_ArrangeWindow();
    // The open document is changed: every switch asks the save question first; "no"
    // leaves it unsaved and lets the switch go on.
    markChanged();
    ib7seam::answer(IB7_NO);
    ASSERT_EQ(app_PocketCommand(QStringLiteral("ZAK_V")), 0);
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(dokKind.kind, QStringLiteral("V"));
    EXPECT_EQ(fnd__ListTitle(), df4kindText(QStringLiteral("V"), 4));
    EXPECT_TRUE(fnd__IsListShown());
    EXPECT_EQ(mainWindow().caption(), QStringLiteral("Dokumenty - SOLVANTA"));
    forms::testing::processEvents();
    forms::testing::saveScreenshot(mainWindow(), QStringLiteral("dokument_lista"));
    const dbRange& r = dbRanges[size_t(hDokument)];
    EXPECT_EQ(r.tag.toUpper(), QStringLiteral("DOKTYP"));
    EXPECT_EQ(r.from, fl4.branchId + QStringLiteral("V"));
    // The same kind again: nothing, not even the save question.
    markChanged();
    ASSERT_EQ(app_PocketCommand(QStringLiteral("ZAK_V")), 0);
    EXPECT_EQ(saveQuestions(), 1);
    // A refused save question stops the switch.
    ib7seam::answer(IB7_CANCEL);
    EXPECT_EQ(app_PocketCommand(QStringLiteral("ZAK_G")), -1);
    EXPECT_EQ(dokKind.kind, QStringLiteral("V"));
    EXPECT_EQ(saveQuestions(), 2);
    // "S1" and unknown words do nothing; an empty kind does nothing.
    EXPECT_EQ(app_PocketCommand(QStringLiteral("S1")), 0);
    EXPECT_EQ(app_PocketCommand(QStringLiteral("ZAK_ ")), 0);
    EXPECT_EQ(app_PocketCommand(QStringLiteral("XYZ")), 0);
    EXPECT_EQ(saveQuestions(), 2);
    // The guard against a new document: no question, no new document.
    dokKind.noNewGuard = true;
    EXPECT_EQ(app_SelectKind(QStringLiteral("G")), 0);
    EXPECT_EQ(saveQuestions(), 2);
    EXPECT_EQ(dokKind.kind, QStringLiteral("G"));
}

// A pocket opened draws its tabs and selects its remembered tab, whose command makes that
// kind the current one (as the start opens the pocket of the last kind): one save question.
TEST_F(DokFinder, PocketSwitchSelectsItsRememberedTab)
{
    app_SelectDokKind(QStringLiteral("P"), false);
    EXPECT_EQ(dokKind.kind, QStringLiteral("P"));
    EXPECT_EQ(dokPocketTab[3], 1);
    markChanged();
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(app_PocketCommand(QStringLiteral("S5")), 0); // pocket 4: WZ, ZD ...
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(dokKind.pocket, 4);
    EXPECT_TRUE(mainWindow().funSel[1]->tag().contains(QStringLiteral("ZAK_W")));
    EXPECT_EQ(dokKind.kind, QStringLiteral("W"));
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("W"));
}

TEST_F(DokFinder, InvoiceFromAReceiptAndAConnectedDocumentSharesTheId)
{
    dok__New(QStringLiteral("G"), 0);
    OpenDok.NUMER = QStringLiteral("PAR 7");
    OpenDok.DATA = QStringLiteral("20240210");
    OpenDok.IDF = 4711;
    OpenDok.retailPrices = 1;
    OpenDok.RABAT = Money::fromWhole(5);
    app_NewDokFrom(QStringLiteral("V"), -1);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("V"));
    EXPECT_EQ(OpenDok.srcKind, QStringLiteral("G"));
    EXPECT_EQ(OpenDok.NUMER2, QStringLiteral("PAR 7"));
    EXPECT_EQ(OpenDok.DATA2, QStringLiteral("20240210"));
    EXPECT_EQ(OpenDok.vatFromGross, 1);
    EXPECT_EQ(OpenDok.toReceipt, 1);
    EXPECT_EQ(OpenDok.retailPrices, 1);
    EXPECT_EQ(OpenDok.RABAT, Money::fromWhole(5));
    EXPECT_EQ(OpenDok.IDF2, 4711);
    EXPECT_EQ(dokKind.kind, QStringLiteral("V"));

    dok__New(QStringLiteral("V"), 0);
    OpenDok.IDF = 815;
    OpenDok.dokState = QStringLiteral("Z");
    app_NewDokFrom(QStringLiteral("W"), 1);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("W"));
    EXPECT_EQ(OpenDok.IDF, 815);
    EXPECT_EQ(OpenDok.connMode, 1);
    EXPECT_EQ(OpenDok.srcKind, QStringLiteral("V"));
    EXPECT_EQ(OpenDok.connState, QStringLiteral("Z"));
}

TEST(DokInfo, TechnicalInformationEndsWithTheSumWarning)
{
    OpenDokRecord d;
    d.NUMER = QStringLiteral("FV 3");
    d.recNo = 12;
    d.IDF = 40;
    d.RDOK = QStringLiteral("V");
    d.TYP = QStringLiteral("Z");
    d.vatFromGross = 1;
    d.printed = 1;
    d.prof.totalsMode = 1;
    const Money a = Money::fromWhole(100), b = Money::fromWhole(123);
    const QString ok = app_DokInfoText(d, a, b, a, b);
    EXPECT_TRUE(ok.startsWith(QStringLiteral("Informacja o dokumencie FV 3\r\nNumer rekordu 12\r\nIDF= 40")));
    EXPECT_TRUE(ok.contains(QStringLiteral("\r\n   Vat od brutto\r\n   wydrukowany\r\n")));
    EXPECT_FALSE(ok.contains(QStringLiteral("niepoprawna")));
    EXPECT_TRUE(ok.endsWith(QString(46, QLatin1Char('-')) + QStringLiteral("\r\n\r\n")));
    const QString bad = app_DokInfoText(d, a, Money::fromWhole(124), a, b);
    EXPECT_TRUE(bad.endsWith(QStringLiteral("!!! niepoprawna suma dokumentu\r\n\r\n")));
    d.prof.totalsMode = 0;
    EXPECT_FALSE(app_DokInfoText(d, a, Money::fromWhole(124), a, b).contains(QStringLiteral("niepoprawna")));
}

TEST_F(DokFinder, SearchWindowRulesAndItsScreenshot)
{
    const std::int32_t v = dok("V", "Z      ", "FV 9/2024", "20240115");
    const std::int32_t w = dok("W", "S      ", "", "20240116");
    fnd__HistAdd(v, QStringLiteral("dla Żurawia"));
    fnd__HistAdd(w, QStringLiteral("wydanie"));
    fnd__HistAdd(9999, QStringLiteral("nie ma takiego"));
    QStringList looked;
    fr7seam::onShown([&](forms::Form& f) {
        auto& s = static_cast<FindFind&>(f);
        looked << s.LastDoks->list(0) << s.LastDoks->list(1) << QString::number(s.LastDoks->listCount())
               << QString::number(s.DokCheck[2]->value()) << s.DokTyp->text();
        forms::testing::saveScreenshot(f, QStringLiteral("dokument_findfind"));
    });
    fr7seam::step(QStringLiteral("FindFind click DokCheck(3)"));
    fr7seam::step(QStringLiteral("FindFind click LastDoks 1"));
    fr7seam::step(QStringLiteral("FindFind command =OK"));
    fnd__Search();
    ASSERT_EQ(looked.size(), 5);
    // The newest first; the unapproved one without a number; the unreachable record not shown.
    EXPECT_EQ(looked[0], df4kindText(QStringLiteral("W"), 1) + QStringLiteral("  (bez zatw.)\twydanie"));
    EXPECT_EQ(looked[1], df4kindText(QStringLiteral("V"), 1) + QStringLiteral("  FV 9/2024\tdla Żurawia"));
    EXPECT_EQ(looked[2], QStringLiteral("2"));
    // The last 7 days are prefilled, unchecked.
    EXPECT_EQ(looked[3], QStringLiteral("0"));
    EXPECT_EQ(looked[4], QStringLiteral("Dokumenty wg zakładki"));
    // The chosen entry's document is loaded into the window.
    EXPECT_EQ(OpenDok.recNo, v);

    // A number that is not in the file.
    fr7seam::onShown(nullptr);
    ib7seam::answer(IB7_OK);
    fr7seam::step(QStringLiteral("FindFind type DokText(0) XX 1"));
    fr7seam::step(QStringLiteral("FindFind command =OK"));
    // Nothing else is loaded: the window keeps the document it had.
    markChanged(); // were anything loaded, its save question would come first
    fnd__Search();
    EXPECT_EQ(OpenDok.recNo, v);
    EXPECT_EQ(saveQuestions(), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("W kartotece nie figuruje dokument o numerze XX 1"));

    // Every document of a period: the list on DokCzas.
    dokKind.kind = QStringLiteral("V");
    fr7seam::step(QStringLiteral("FindFind click DokCheck(2)"));
    fr7seam::step(QStringLiteral("FindFind command =OK"));
    fnd__Search();
    EXPECT_TRUE(fnd__SearchResult());
    EXPECT_EQ(dbRanges[size_t(hDokument)].tag.toUpper(), QStringLiteral("DOKTYP"));
    EXPECT_TRUE(fnd__ListTitle().startsWith(df4kindText(QStringLiteral("V"), 4) + QStringLiteral(", z okresu od ")));
}

} // namespace
