// The event hook and the field rules over the seeded data set: results of the dispatch,
// the date, payment, discount and warehouse rules of the header, the contractor found,
// locked elsewhere or typed as new, the other warehouse of a transfer, the roll-back of
// lines.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_UTILS.h"
#include "views/MV_C7.h"
#include "trade/tests/trade_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tradetest;

class DokEvents : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        ib7seam::enable(); // the seed's boxes forgotten
        ib7seam::setDefault(IB7_OK);
        mag4Load();
        dokEventResetForTests();
        registerProgram(dokHook, [] {});
        appSettings.SysStart = QStringLiteral("20240101");
        dokBusy = false;
        dok__resetForTests();
        dokProgram.curBranch = fl4.branchId;
        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    }
    void TearDown() override
    {
        dokEventResetForTests();
        TradeFixture::TearDown();
    }
    static int16 raise(int16 code, int16 source, dbHndl h) { return raiseEvent(code, source, h); }
    // A validation event on a field of a table: the result, the replacement in evntS(1).
    static int16 check(dbHndl h, int field, const QString& text)
    {
        evntI[2] = static_cast<int16>(field);
        evntS[0] = text;
        evntS[1] = QStringLiteral("<none>");
        return raiseEvent(EVNT_C7_VALIDATE, EVSRC_C7, h);
    }
    static QStringList titles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
};

TEST_F(DokEvents, DispatchAnswersByTheTable)
{
    EXPECT_EQ(raise(EVNT_ROW_DELETE, EVSRC_GRID, hTowDok), 1);
    EXPECT_EQ(raise(EVNT_ROW_UNDELETE, EVSRC_GRID, hOsoby), 1);
    EXPECT_EQ(raise(EVNT_G7_SAVE_BEGIN, EVSRC_GRID, hTowDok), 4);
    EXPECT_EQ(raise(EVNT_G7_SAVE_BEGIN, EVSRC_GRID, hTowHurt), 0);
    EXPECT_EQ(raise(EVNT_PAINT_TITLE, EVSRC_GRID, hTowDok), -1);
    EXPECT_EQ(raise(EVNT_ROW_LEAVE, EVSRC_GRID, hTowDok), 0);
    evntS[0] = QStringLiteral("[OPEN(1)]");
    evntS[1] = QStringLiteral("untouched");
    EXPECT_EQ(raise(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0), 0);
    EXPECT_EQ(evntS[1], QStringLiteral("untouched"));

    // The print panel and the closing: busy printing 2, no right 6 -1, else 0; the
    // closing asks the save.
    int asked = 0;
    std::int16_t saveAnswer = 0;
    dokEventCalls().saveDok = [&](int) {
        ++asked;
        return saveAnswer;
    };
    dokBusy = true;
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    a4User.USERACCESS[5] = QLatin1Char('0');
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), 2);
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), 2);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(ib7seam::boxes().empty()); // no right check while printing
    dokBusy = false;
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), -1);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    a4setAllRights();
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), 0);
    saveAnswer = 1;
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), -1);
    saveAnswer = 0;
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), 0);
    EXPECT_EQ(asked, 2);

    // The line entry answers validation of a line cell with a numeric text.
    dokEventCalls().towFieldChange = [](int field, const QString& text) {
        return field == 8 && text == QLatin1String("5") ? QStringLiteral(" 2") : QStringLiteral("1");
    };
    EXPECT_EQ(check(hTowDok, 8, QStringLiteral("5")), 2);
    EXPECT_EQ(check(hTowDok, 9, QStringLiteral("5")), 1);
}

TEST_F(DokEvents, ListChoiceFillsTheChosenCells)
{
    dokLists.goodsByName = 11;
    dokLists.contractorByName = 12;
    dokEventLists.vpz[0] = 13;
    evntI[5] = 11;
    evntL[0] = 4;
    dokChosen.contractor = 9;
    EXPECT_EQ(raise(EVNT_LIST_CHOSEN, EVSRC_LIST, hTowHurt), 0);
    EXPECT_EQ(dokChosen.goods, 4);
    EXPECT_EQ(dokChosen.contractor, 0);
    evntI[5] = 13;
    evntL[0] = 2;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, 0);
    EXPECT_EQ(dokChosen.lot, 2);
    EXPECT_EQ(dokChosen.goods, 0);
    evntI[5] = 12;
    evntL[0] = 3;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, hOsoby);
    EXPECT_EQ(dokChosen.contractor, 3);
    evntI[5] = 99;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, 0);
    EXPECT_EQ(dokChosen.contractor, 0);
    EXPECT_EQ(dokChosen.lot, 2);
    dokLists = {};
}

TEST_F(DokEvents, DocumentDateRules)
{
    struct Case {
        bool archival;
        const char* typed;
        int result;
        const char* shown; // evntS(1) for result 2
        const char* data; // DATA afterwards
    };
    const Case cases[] = {
        {false, "3", 2, "2024-03-12", "20240312"}, // three days ago
        {false, "12", 2, "2024-03-15", "20240315"}, // not a date: today
        {false, "2024-02-01", 0, "<none>", "20240201"},
        {false, "2023-12-31", 1, "<none>", "20240315"}, // before SysStart: refused, DATA kept
        {true, "12", 2, "2024-01-01", "20240101"}, // archival: SysStart
        {true, "2024-02-01", 1, "<none>", "20240315"},
    };
    for (const Case& c : cases) {
        OpenDok.archival = c.archival;
        OpenDok.DATA = QStringLiteral("20240315");
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        const int r = check(hDokument, 14, QString::fromLatin1(c.typed));
        EXPECT_EQ(r, c.result) << c.typed;
        if (r == 2) { EXPECT_EQ(fm4dateFromText(evntS[1]), fm4dateFromText(QString::fromLatin1(c.shown))) << c.typed; }
        EXPECT_EQ(OpenDok.DATA, QString::fromLatin1(c.data)) << c.typed;
        if (r == 1) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u) << c.typed;
            const QString t = ib7seam::boxes()[0].title;
            EXPECT_TRUE(t.startsWith(c.archival
                                         ? QStringLiteral("Na dokumencie archiwalnym data nie może przekroczyć dnia ")
                                         : QStringLiteral("Na dokumencie data nie może być wcześniejsza od dnia ")))
                << t.toStdString();
            EXPECT_TRUE(t.endsWith(fm4dateText(QStringLiteral("20240101"))
                                   + QStringLiteral(" (data podana jako uruchomienie systemu)")));
        }
    }
}

TEST_F(DokEvents, PaymentTransportAndDiscount)
{
    const QString b = fl4.branchId;
    const int prz = slow4findNrPrefix(b, 2, QStringLiteral("prz"), 6);
    ASSERT_GT(prz, 0);
    EXPECT_EQ(check(hDokument, 37, QStringLiteral("prz")), 2);
    EXPECT_EQ(evntS[1], slow4getText(b, 2, prz, 6).trimmed());
    EXPECT_EQ(check(hDokument, 37, QStringLiteral("qqq")), 2);
    EXPECT_EQ(evntS[1], slow4defaultText(b, 2, 0, 6).trimmed());
    EXPECT_EQ(check(hDokument, 44, QStringLiteral("qqq")), 2);
    EXPECT_EQ(evntS[1], slow4defaultText(b, 5, 0, 6).trimmed());

    OpenDok.prof.discountMode = 1;
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("100")), 1);
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("12.5")), 2);
    EXPECT_EQ(evntS[1], Money::fromText(QStringLiteral("12.5")).value().toText() + QStringLiteral("%"));
    EXPECT_EQ(OpenDok.RABAT, Money::fromText(QStringLiteral("12.5")).value());
    OpenDok.prof.discountMode = 0;
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("7")), 2);
    EXPECT_EQ(evntS[1], Money().toText() + QStringLiteral("%"));
}

TEST_F(DokEvents, WarehouseOfTheDocument)
{
    EXPECT_EQ(check(hDokument, 47, QStringLiteral("77")), 1);
    EXPECT_EQ(check(hDokument, 47, QString::number(ids::magClosed)), 1);
    EXPECT_EQ(check(hDokument, 47, QStringLiteral("Hurtownia")), 1);
    EXPECT_EQ(titles(),
              QStringList({QStringLiteral("Wybrany magazyn nie jest dostępny..."),
                           QStringLiteral("W wybranym magazynie przeprowadzana jest inwentaryzacja...")}));
    EXPECT_EQ(check(hDokument, 47, QString::number(ids::magShop)), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Sklep"));
    EXPECT_EQ(OpenDok.IDM, ids::magShop);
}

TEST_F(DokEvents, TransferWithoutItsOwnWarehouse)
{
    dok__resetForTests();
    ASSERT_EQ(dok__New(QStringLiteral("O"), 0), 0);
    ASSERT_EQ(OpenDok.prof.partyMode, 0);
    OpenDok.IDM = 0;
    EXPECT_EQ(check(hOsoby, 30, QStringLiteral("Sklep")), 2);
    EXPECT_EQ(evntS[1], QString());
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Proszę najpierw podać magazyn źródłowy (CTRL+M).")}));
    EXPECT_EQ(OpenDok.idm2, 0);
    // With its own warehouse: the same one is refused, another taken.
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    EXPECT_EQ(check(hOsoby, 3, QString::number(ids::magMain)), 1);
    EXPECT_EQ(titles().last(), QStringLiteral("Magazyn docelowy powinien być różny od magazynu źródłowego."));
    EXPECT_EQ(check(hOsoby, 30, QStringLiteral("Sklep")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Sklep"));
    EXPECT_EQ(OpenDok.idm2, ids::magShop);
}

TEST_F(DokEvents, ContractorFoundOrHeldByAnotherStation)
{
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock OSOBY 1")), QStringLiteral("locked 0"));

    EXPECT_EQ(check(hOsoby, 3, QStringLiteral("1")), 1);
    EXPECT_EQ(OpenDok.IDDK, 0);
    EXPECT_EQ(c7getEntryText(), QString());
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Dany kontrahent jest w tej chwili zablokowany przez innego użytkownika. Nie można wpisać "
                             "go na dokument."));

    // The supplier is free: found by his short name, on the document.
    EXPECT_EQ(check(hOsoby, 5, QStringLiteral("kowalski")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Kowalski"));
    EXPECT_EQ(OpenDok.IDDK, ids::supplier);
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
}

TEST_F(DokEvents, ContractorTypedAsNewGetsTheNextNumber)
{
    OpenDok.prof.editParty = 1;
    EXPECT_EQ(check(hOsoby, 4, QStringLiteral("Nowy Klient")), 0);
    EXPECT_EQ(OpenDok.IDDK, 0);
    // Without right 14 a new contractor is refused.
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    a4User.USERACCESS[13] = QLatin1Char('0');
    OpenDok.IDDK = ids::client;
    EXPECT_EQ(check(hOsoby, 4, QStringLiteral("Inny Klient")), 1);
    a4setAllRights();

    // Written with the document: the branch and the next number.
    ASSERT_EQ(z4appendStart(hOsoby, 0), 0);
    z4blank(hOsoby);
    z4writeStr(QStringLiteral("Nowy Klient"), hOsoby, 4);
    evntI[1] = 1;
    raise(EVNT_WRITE_FIELDS, EVSRC_C7, hOsoby);
    EXPECT_EQ(z4readStr(hOsoby, 1), OpenDok.IDLAN);
    EXPECT_EQ(z4readLong(hOsoby, 3), 4);
    ASSERT_GT(z4append(hOsoby), 0);
    z4flush(hOsoby);
    EXPECT_EQ(ut4NextOsobaIndeks(), 5);
}

TEST_F(DokEvents, RollBackOfLines)
{
    QStringList calls;
    dokEventCalls().hisRecalculate = [&](const QString&, std::int32_t idm, std::int32_t idt, const QString& from) {
        calls << QStringLiteral("his %1 %2 %3").arg(idm).arg(idt).arg(from);
    };
    dokEventCalls().chkStan = [&](std::int32_t idt) { calls << QStringLiteral("stan %1").arg(idt); };
    dokEventCalls().chkRezerwacja = [&](std::int32_t idt) { calls << QStringLiteral("rez %1").arg(idt); };
    const auto line = [&](std::int32_t idt, const char* date) {
        return append(hTowDok,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", 7},
                       {"IDT", idt},
                       {"IDM", 1},
                       {"CDATA", fm4dayNumber(fm4dateValue(QString::fromLatin1(date)) + 1)},
                       {"PM", QStringLiteral("+H")}});
    };
    // An appended line of an unapproved document: PM cleared, no history, the checks.
    const std::int32_t r1 = line(ids::goodsA, "20991230");
    z4go(hTowDok, r1);
    ASSERT_EQ(z4lockCurrent(hTowDok), 0);
    evntI[0] = 1;
    raise(EVNT_JOURNAL_UNDO, EVSRC_GENERAL, hTowDok);
    z4go(hTowDok, r1);
    EXPECT_EQ(z4readStr(hTowDok, 14), QString());
    EXPECT_EQ(calls, QStringList({QStringLiteral("stan 1"), QStringLiteral("rez 1")}));

    // A before-image whose goods changed: both goods recalculated.
    calls.clear();
    const std::int32_t r2 = line(ids::goodsA, "20240310");
    z4go(hTowDok, r2);
    ASSERT_EQ(z4lockCurrent(hTowDok), 0);
    evntI[0] = 0;
    raise(EVNT_JOURNAL_UNDO, EVSRC_GENERAL, hTowDok);
    EXPECT_TRUE(calls.isEmpty());
    z4writeStr(QStringLiteral("0000002"), hTowDok, 4); // the restored line names goods B
    raise(EVNT_JOURNAL_DONE, EVSRC_GENERAL, hTowDok);
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("his 1 1 20240310"), QStringLiteral("stan 1"), QStringLiteral("rez 1"),
                           QStringLiteral("his 1 2 "), QStringLiteral("stan 2"), QStringLiteral("rez 2")}));
}

TEST_F(DokEvents, GoodsWindowFields)
{
    struct Margin {
        const char* typed;
        const char* shown;
    };
    const Margin margins[]
        = {{"12.34", "12.3%"}, {"12.35", "12.4%"}, {"12.25", "12.2%"}, {"12,75", "12%"}, {"", "0%"}, {"7.5%", "7.5%"}};
    for (const Margin& m : margins) {
        EXPECT_EQ(check(hTowHurt, 20, QString::fromLatin1(m.typed)), 2) << m.typed;
        EXPECT_EQ(evntS[1], QString::fromLatin1(m.shown)) << m.typed;
    }
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("123")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("000123"));

    // A number and a bar code already used by other goods.
    z4go(hTowHurt, ids::goodsB);
    z4lockCurrent(hTowHurt);
    z4writeStr(QStringLiteral("000555"), hTowHurt, 21);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    EXPECT_EQ(check(hTowHurt, 3, QStringLiteral("a-100")), 5);
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("555")), 5);
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("A-100")), 5);
    EXPECT_EQ(titles(),
              QStringList({QStringLiteral("Numer, który właśnie podano jest już przypisany do towaru Śruba M6."),
                           QStringLiteral("Kod kreskowy, który właśnie podano jest już przypisany do towaru "
                                          "'Nakrętka M6'."),
                           QStringLiteral("Kod kreskowy, który właśnie podano jest identyczny z numerem towaru "
                                          "'Śruba M6'. Kod taki nie może zostać przypisany do bieżącego towaru.")}));
    EXPECT_EQ(check(hTowHurt, 3, QStringLiteral("NEW-1")), 0);
}

TEST_F(DokEvents, GoodsMovedIntoTheServicesGroupMarkTheirStock)
{
    const QString b = fl4.branchId;
    ASSERT_FALSE(slow4getText(b, 7, 1, 5).trimmed().isEmpty()); // group 1 holds services
    z4go(hTowHurt, ids::goodsA);
    ASSERT_EQ(z4lockCurrent(hTowHurt), 0);
    evntI[2] = 54;
    evntS[0] = slow4getText(b, 7, 1, 6).trimmed();
    raise(EVNT_VFIELD_WRITE, EVSRC_C7, hTowHurt);
    EXPECT_EQ(z4readLong(hTowHurt, 6), 1);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    ASSERT_EQ(tm4Seek(b, ids::magMain, ids::goodsA), 0);
    EXPECT_EQ(z4readStr(hTowMag, 9), QStringLiteral("1"));
    ASSERT_EQ(tm4Seek(b, ids::magShop, ids::goodsA), 0);
    EXPECT_EQ(z4readStr(hTowMag, 9), QStringLiteral("1"));
}

TEST_F(DokEvents, GoodsListTexts)
{
    const auto text = [](std::int32_t goods, int field) {
        z4go(hTowHurt, goods);
        evntI[2] = static_cast<int16>(field);
        raiseEvent(EVNT_VFIELD_READ, EVSRC_LIST, hTowHurt);
        return evntS[1];
    };
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    EXPECT_EQ(text(ids::goodsService, 39), QStringLiteral("(usługa)"));
    EXPECT_EQ(text(ids::goodsA, 39), QStringLiteral("ilość: \n\r100"));
    EXPECT_EQ(text(ids::goodsA, 57), QStringLiteral("A-100"));
    EXPECT_TRUE(text(ids::goodsA, 44).startsWith(QStringLiteral("Śruba M6\r\n")));
    EXPECT_TRUE(text(ids::goodsA, 44).endsWith(QStringLiteral(" ilość: 100")));
    EXPECT_TRUE(text(ids::goodsA, 40).endsWith(QStringLiteral(" zł")));
}

TEST_F(DokEvents, StockRecordOfAWarehouseThatIsGone)
{
    z4go(hTowMag, 1);
    evntI[2] = 21;
    raise(EVNT_VFIELD_READ, EVSRC_GRID, hTowMag);
    EXPECT_EQ(evntS[1], QStringLiteral("Główny"));
    ASSERT_EQ(z4lockCurrent(hTowMag), 0);
    z4writeStr(QStringLiteral("077"), hTowMag, 2);
    z4flush(hTowMag);
    z4unlock(hTowMag);
    raise(EVNT_VFIELD_READ, EVSRC_GRID, hTowMag);
    EXPECT_EQ(evntS[1], QStringLiteral("?77"));
}

} // namespace
