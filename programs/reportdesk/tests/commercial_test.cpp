// The commercial report functions on a fixture folder of the suite's tables, borrowed from
// the real report engine as at a generation's first request: documents and their chains,
// sums and kinds, positioning, the dictionary and VAT; goods, stock and warehouses; cash,
// receivables and tax. Then a printed job that reads them into its page.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "data/T3_DBF_R.h"
#include "trade/T3_FIRMY.h"
#include "trade/T3_HIST.h"
#include "trade/T3_Podatki.h"
#include "trade/T3_VAT.h"
#include "ui/MV_UTILS.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

QString moneyText(double v) { return fm4money(fmValue(*Money::fromDouble(v))); }
QString dayOf(const char* date) { return fm4dayNumber(fm4dateValue(QString::fromLatin1(date))); }

} // namespace

class RdCommercial : public RdTest {
protected:
    void SetUp() override
    {
        RdTest::SetUp();
        fm4initFormats();
        rp4resetForTests();
        fileOptions = FL4_NOBOX | FL4_QUIET;
        setPlainMessageProc([this](const QString& text) { plain << text; });
        makeFixture();
        // A report that declares the tables, whose first request borrows them.
        ReportBuilder b;
        b.title("Tabele");
        for (const char* t : kTables) b.table(t, source(t).c_str());
        b.cell(b.band(1, 500), 0, 0, 9000, 400, "{#DZISIAJ}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/C.vqr")).toStdString()));
    }
    void TearDown() override
    {
        setPlainMessageProc({});
        RdTest::TearDown();
    }

    // Runs the body while a printed job's generation has the tables borrowed (at its
    // first request), as the report's own requests find them.
    void withTables(const std::function<void()>& body)
    {
        bool ran = false;
        registerProgram(
            [&](int16& code, int16& source, int16& handle, int16& result) {
                rp7hookAB(code, source, handle, result);
                rp7hook(code, source, handle, result);
                if (code != EVNT_RP_BORROWED || ran) return;
                ran = true;
                ASSERT_NE(rp7handle(QStringLiteral("KASA")), 0);
                body();
            },
            [this] { ++ends; });
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,C.vqr , , 0,Dokument,0>"));
        runFirstJob();
        EXPECT_TRUE(ran);
        runActions();
    }

    static constexpr const char* kTables[]
        = {"DOKUMENT", "OSOBY",    "TOW_DOK", "TOW_HURT", "SLOWNIK", "TOW_MAG", "MAGAZYNY", "KASA",
           "TOW_PZ",   "NADPLATY", "TOW_SYS", "KPIR",     "FIRMY",   "BANKI",   "ROZLICZ"};

    // The file of a table (the ledger's is "KPiR").
    static std::string source(const char* alias)
    {
        return std::string(alias) == "KPIR" ? std::string("KPiR.DBF") : std::string(alias) + ".DBF";
    }

    void makeFixture()
    {
        z4initEngine();
        dbHndl kasa = 0, nadplaty = 0, banki = 0, rozlicz = 0;
        const std::pair<dbHndl (*)(dbHndl&, int), dbHndl*> opens[]
            = {{&dbf4openOsoby, &hOsoby},   {&dbf4openDokument, &hDokument}, {&dbf4openMagazyny, &hMagazyny},
               {&dbf4openTowDok, &hTowDok}, {&dbf4openTowMag, &hTowMag},     {&dbf4openTowHurt, &hTowHurt},
               {&dbf4openTowPz, &hTowPz},   {&dbf4openKasa, &kasa},          {&dbf4openNadplaty, &nadplaty},
               {&dbf4openFirmy, &hFirmy},   {&dbf4openBanki, &banki},        {&dbf4openRozlicz, &rozlicz}};
        for (auto [open, handle] : opens) {
            fl4closeAll();
            ASSERT_NE(openMade(open, *handle), 0);
        }
        fl4closeAll();
        for (int pass = 0; pass < 5 && !sys4Open(0); ++pass) { }
        fl4closeAll();
        ib7seam::answer(IB7_YES);
        for (int pass = 0; pass < 5 && !slow4open(0); ++pass) ib7seam::answer(IB7_YES);
        ASSERT_NE(slow4handle(), 0);
        slow4fillDefaults();
        fl4closeAll();
        slow4resetForTests();
        for (auto [open, handle] : opens) ASSERT_NE(open(*handle, 0), 0);
        const QString b = fl4.branchId;
        append(hMagazyny, {{"IDLAN", b}, {"IDM", "001"}, {"INDEKS", 1}, {"NAZWA", "Sklep"}});
        append(hMagazyny, {{"IDLAN", b}, {"IDM", "002"}, {"INDEKS", 2}, {"NAZWA", "Hurtownia"}});
        struct Person {
            const char* id;
            int index;
            const char* shortName;
            const char* name;
        };
        for (const Person& p :
             {Person{"0000001", 7, "HURTOWNIA", "Hurtownia Papieru"}, Person{"0000002", 8, "Hurt", "Hurt Sp. j."},
              Person{"0000003", 5, "Dostawca", "Dostawca Cichy"}})
            append(hOsoby,
                   {{"IDLAN", b}, {"IDDK", p.id}, {"INDEKS", p.index}, {"NAZWASK", p.shortName}, {"NAZWA", p.name}});
        // The documents: an invoice with its correction and the correction's correction, a
        // saved invoice, an approved issue, an order and its invoice, a broken chain, two
        // corrections naming each other, a transfer to warehouse 2.
        struct Doc {
            const char* kind;
            const char* linked;
            const char* typ;
            const char* number;
            const char* date;
            double net, gross;
            const char* other; // IDDK
            const char* flags = "";
        };
        const Doc docs[] = {
            {"V", "", "Z", "FV 1/2026", "20260310", 100, 122, ""},
            {"A", "0000001", "ZV", "KOR 1/2026", "20260312", 0, 0, ""},
            {"A", "0000002", "ZA", "KOR 2/2026", "20260314", 0, 0, ""},
            {"V", "0000001", "S", "FV 2/2026", "20260315", 50, 61, ""},
            {"W", "", "Z", "WZ 1/2026", "20261220", 0, 0, ""},
            {"V", "0000004", "Z", "FV 3/2026", "20260316", 10, 12.2, ""},
            {"I", "", "Z", "ZAM 1/2026", "20260301", 0, 0, ""},
            {"V", "0000007", "ZI", "FV 4/2026", "20260302", 0, 0, ""},
            {"A", "0000099", "ZV", "KOR 3/2026", "20260320", 0, 0, ""},
            {"A", "0000011", "ZA", "KOR 4/2026", "20260321", 0, 0, ""},
            {"A", "0000010", "ZA", "KOR 5/2026", "20260322", 0, 0, ""},
            {"O", "", "Z", "MM 1/2026", "20260323", 0, 0, "0000002"},
            {"Z", "", "Z", "ZZ 1/2027", "20270110", 0, 0, ""},
            {"W", "", "Z", "WZ 2/2026", "20261115", 0, 0, "", "2"}, // computed from gross prices
        };
        for (const Doc& d : docs)
            append(hDokument,
                   {{"IDLAN", b},
                    {"IDF", QStringLiteral("%1").arg(z4recCount(hDokument) + 1, 7, 10, QLatin1Char('0'))},
                    {"IDF2", d.linked},
                    {"IDDK", d.other},
                    {"IDDK2", "0000001"},
                    {"IDM", "001"},
                    {"RDOK", d.kind},
                    {"TYP", d.typ},
                    {"NUMER", d.number},
                    {"DATA", d.date},
                    {"SNETTO", d.net},
                    {"SBRUTTO", d.gross},
                    {"FLAGS", d.flags}});
        // The issue's two lines, the receipt before them and a return of the first line.
        struct Line {
            const char* document;
            const char* poz;
            const char* goods;
            double qty, price, value;
            int vat;
            const char* pm;
            const char* date;
            const char* kind;
            QString source; // EXSTR
            const char* flags = "";
        };
        const QString issueLine = ut7packNum(5, 4) + ut7packNum(1, 3) + QLatin1Char(' ');
        for (const Line& l : {Line{"0000005", "0001", "0000017", 2, 15, 10, 2, "-H", "20261220", "W"},
                              Line{"0000005", "0002", "0000018", 1, 8, 5.5, 1, "-H", "20261220", "W"},
                              Line{"0000014", "0001", "0000018", 3, 10, 5, 2, "-H", "20261115", "W", QString(), "1"},
                              Line{"0000020", "0001", "0000017", 10, 4, 2, 2, "+H", "20261201", "P"},
                              Line{"0000013", "0001", "0000017", 1, 14, 0, 2, "+H", "20270110", "Z", issueLine}})
            append(hTowDok,
                   {{"IDLAN", b},
                    {"IDF", l.document},
                    {"POZ", l.poz},
                    {"IDT", l.goods},
                    {"IDM", "001"},
                    {"CDATA", dayOf(l.date)},
                    {"VAT", l.vat},
                    {"ILOSC", l.qty},
                    {"CENA", l.price},
                    {"EXVAL", l.value},
                    {"PM", l.pm},
                    {"RDOK", l.kind},
                    {"EXSTR", l.source},
                    {"FLAGS", l.flags}});
        append(hTowHurt,
               {{"IDLAN", b}, {"IDT", "0000017"}, {"NAZWA", "Zeszyt"}, {"VAT", 2}, {"CENA", 10.0}, {"CENADET", 12.0}});
        append(hTowHurt,
               {{"IDLAN", b}, {"IDT", "0000018"}, {"NAZWA", "Blok"}, {"VAT", 1}, {"CENA", 4.0}, {"CENADET", 5.0}});
        append(hTowMag,
               {{"IDLAN", b}, {"IDM", "001"}, {"IDT", "0000017"}, {"ILOSC", 5.0}, {"LOKAL", "A-01"}, {"FLAGS", "000"}});
        append(hTowMag,
               {{"IDLAN", b}, {"IDM", "002"}, {"IDT", "0000017"}, {"ILOSC", 3.0}, {"LOKAL", "B-07"}, {"FLAGS", "000"}});
        // Payments of contractor 17 on accounts 1 and 2 (one of kind "K" alone, one after
        // the year), one of contractor 18.
        struct Payment {
            const char* contractor;
            int account;
            const char* date;
            const char* typ;
            double amount;
        };
        for (const Payment& p :
             {Payment{"0000017", 1, "20260115", "K+N", 100}, Payment{"0000017", 2, "20260301", "K+", 200},
              Payment{"0000017", 1, "20260401", "K-N", 30}, Payment{"0000017", 2, "20260501", "K-", 40},
              Payment{"0000017", 1, "20260601", "K", 999}, Payment{"0000017", 1, "20270105", "K+N", 500},
              Payment{"0000018", 1, "20260701", "K+N", 7}})
            append(kasa,
                   {{"IDLAN", b},
                    {"IDDK", p.contractor},
                    {"KONTO", p.account},
                    {"CDATA", dayOf(p.date)},
                    {"TYP", p.typ},
                    {"KWOTA", p.amount}});
        // The lots of goods 17: one of each type, the P lot sold out (left out of the
        // unsold order), the F lot of the receipt line above.
        struct Lot {
            const char* supplier;
            const char* typ;
            double delivered, settled, sold;
        };
        for (const Lot& l : {Lot{"0000003", "F", 10, 2, 4}, Lot{"0000004", "P", 5, 1, 5}, Lot{"0000004", "G", 3, 0, 1}})
            append(hTowPz,
                   {{"IDLAN", b},
                    {"IDF", "0000020"},
                    {"POZ", "0001"},
                    {"IDD", l.supplier},
                    {"IDT", "0000017"},
                    {"TYP", l.typ},
                    {"ILE", l.delivered},
                    {"ILEROZ", l.settled},
                    {"ILESPRZ", l.sold}});
        // A lot of goods sold by the kilogram: 10,5 left.
        append(hTowPz,
               {{"IDLAN", b},
                {"IDF", "0000021"},
                {"POZ", "0001"},
                {"IDD", "0000003"},
                {"IDT", "0000019"},
                {"TYP", "F"},
                {"ILE", 12.75},
                {"ILEROZ", 0.0},
                {"ILESPRZ", 2.25}});
        append(nadplaty, {{"IDLAN", b}, {"IDDK", 17}, {"KONTO", 1}, {"KWOTA", 12.5}});
        // A checkpoint of goods 18 in warehouse 1 before its issues (the lines of the
        // earlier history moved out of the table).
        ASSERT_NE(sys4Open(0), 0);
        ASSERT_EQ(sys4_CreatePack(b, 1, 18, fm4dateValue(QStringLiteral("20261101")), Money::fromWhole(20)), 0);
        firm4InitTable(); // the control record, then company 1
        append(banki, {{"IDLAN", b}, {"IDBK", 3}, {"NAZWA", "Bank Spółdzielczy"}});
        append(rozlicz, {{"IDLAN", b}, {"IDR", "000012"}, {"NUMER", "ROZ 12/2026"}});
        // The ledger's sums rows of January and February 1999 (a year of the built-in scale).
        dbHndl kpir = 0;
        ASSERT_NE(openMade(&dbf4openKpir, kpir), 0);
        pod4Hndl = kpir;
        // The rows' values are held by the vector for the whole loop (an initializer list
        // inside a braced pair would end with the loop's first line).
        struct SumsRow {
            const char* month;
            std::vector<std::pair<const char*, double>> values;
        };
        const std::vector<SumsRow> sums
            = {{"19990101",
                {{"PRZYCH1", 9000.0},
                 {"PRZYCH2", 1000.0},
                 {"ZAK", 3000.0},
                 {"WYDATKI", 1000.0},
                 {"SUM_N22", 30.0},
                 {"SUM_V22", 500.0},
                 {"SUM_V7", 20.0},
                 {"SUM_0", 10.0},
                 {"SUM_ZW", 200.0}}},
               {"19990201", {{"PRZYCH1", 12000.0}, {"PLACE", 5000.0}, {"SUM_V22", 500.0}, {"SUM_ZW", 150.0}}}};
        for (const SumsRow& row : sums) {
            const std::int32_t rec = pod4SumsRow(1, QString::fromLatin1(row.month), 0, true);
            ASSERT_GT(rec, 0);
            ASSERT_EQ(z4go(kpir, rec), 0);
            for (const auto& [name, value] : row.values)
                z4writeDouble(value, kpir, z4fieldNumber(kpir, QLatin1String(name)));
            z4flushRec(kpir);
        }
        pod4resetForTests();
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
        hOsoby = hDokument = hMagazyny = hTowDok = hTowMag = hTowHurt = hTowPz = hFirmy = 0;
        sys4resetForTests();
        ib7seam::clearBoxes();
    }

    // One request as the engine sends it: its answer, or "(none)" for type -1, and its type.
    std::pair<QString, int> ask(const QString& request)
    {
        const QString answer = vq4evaluate(request);
        const int type = rp4setResultType(RP4_TEXT);
        return {type == RP4_NONE ? QStringLiteral("(none)") : answer, type};
    }
    double ntab(int i) { return rp4number(rp7evaluate(QStringLiteral("{NTab(%1)}").arg(i))); }
    QString stab(int i) { return rp7evaluate(QStringLiteral("{STab(%1)}").arg(i)); }
    // The field of a borrowed table's current record.
    QString current(const char* alias, const char* field)
    {
        const dbHndl h = rp7handle(QLatin1String(alias));
        return z4readStr(h, z4fieldNumber(h, QLatin1String(field)));
    }
    void standOn(int document) { ASSERT_EQ(z4go(rp7handle(QStringLiteral("DOKUMENT")), document), 0); }

    struct Case {
        int document; // DOKUMENT stands on it first (0: where it is)
        QString request;
        QString answer;
        int type;
        std::vector<std::pair<int, double>> ntab; // NTab elements assigned
    };
    void run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request.toStdString());
            if (c.document) standOn(c.document);
            for (const auto& [i, v] : c.ntab) rp7evaluate(QStringLiteral("{NTab(%1)= -12345}").arg(i));
            const auto [answer, type] = ask(c.request);
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(type, c.type);
            for (const auto& [i, v] : c.ntab) EXPECT_DOUBLE_EQ(ntab(i), v) << "NTab " << i;
        }
    }
    QStringList plain;
};

TEST_F(RdCommercial, DocumentsTheirChainsSumsAndKinds)
{
    withTables([&] {
        const QString b = fl4.branchId;
        run({
            // The correction chain: an invoice answers its own number, a correction of a
            // correction the invoice's; a broken chain and one that comes back answer "".
            {1, "#FAK_NUMERKOR", "FV 1/2026", 0, {}},
            {3, "#FAK_NUMERKOR", "FV 1/2026", 0, {}},
            {3, "#FAK_DATAKOR", "10.03.2026", 0, {}},
            {9, "#FAK_NUMERKOR", "", 0, {}},
            {10, "#FAK_NUMERKOR", "", 0, {}},
            // The linked document unless it is only saved; the customer order.
            {2, "#FAK_NUMER3", "FV 1/2026", 0, {}},
            {6, "#FAK_NUMER3", "", 0, {}},
            {8, "#FAK_NUMERZAM", "ZAM 1/2026", 0, {}},
            {8, "#FAK_DATAZAM", "01.03.2026", 0, {}},
            {1, "#FAK_NUMERZAM", "", 0, {}},
            // The sums of the period's documents: the saved one left out.
            {0, "#DOKS_WARTOSCI(V,01.03.2026,20260331,0,3)", "", 0, {{3, 110}, {4, 134.2}, {5, 3}}},
            {0, "#DOKS_WARTOSCI(VW,20260101,20261231,2,3)", "", 0, {{3, 0}, {4, 0}, {5, 0}}},
            // The party: the contractor's index, short name and name; a transfer's warehouse.
            {1, "#DOK_PERSON(1)", "(7)", 0, {}},
            {1, "#DOK_PERSON(2)", " HURTOWNIA", 0, {}},
            {1, "#DOK_PERSON(7)", "(7) HURTOWNIA Hurtownia Papieru", 0, {}},
            {12, "#DOK_PERSON(3)", "(2) Hurtownia", 0, {}},
            // The kind's texts.
            {0, "#DOK_NAZWA(V,2)", df4kindText(QStringLiteral("V"), 3), 0, {}},
            {0, "#DOK_NAZWA(V)", df4kindText(QStringLiteral("V"), 4), 0, {}},
            {0, "#DOK_NAZWA(V,7)", "", 0, {}},
            {0, "#FAK_NAZWA1(W)", df4kindText(QStringLiteral("W"), 1), 0, {}},
            {0, "#DOKXYZ(1)", "", 0, {}},
            // A 16-bit argument beyond its range: the empty text.
            {0, "#DOK_NAZWA(V,40000)", "", 0, {}},
            {5, "#GETTOWRANGE", b + QStringLiteral("0000005"), 0, {}},
        });
        // The sums into the two report variables the arguments name: approved sales from the
        // record, a saved invoice none, an approved issue from its lines at their purchase
        // values (20 at 22 %, 5.5 at 7 %).
        const struct {
            int document;
            const char* answer;
            double net, gross;
        } sums[] = {{1, "0", 100, 122}, {4, "", 0, 0}, {5, "1", 25.5, 30.29}, {12, "1", 0, 0}};
        for (const auto& c : sums) {
            SCOPED_TRACE(c.document);
            rp7evaluate(QStringLiteral("{Netto= -12345}"));
            rp7evaluate(QStringLiteral("{Brutto= -12345}"));
            standOn(c.document);
            EXPECT_EQ(ask(QStringLiteral("#DOK_SUM(Netto,Brutto)")), std::make_pair(QString::fromLatin1(c.answer), 3));
            EXPECT_DOUBLE_EQ(rp4number(rp7evaluate(QStringLiteral("{Netto}"))), c.net);
            EXPECT_DOUBLE_EQ(rp4number(rp7evaluate(QStringLiteral("{Brutto}"))), c.gross);
        }
        // DOKUMENT stands where it stood after each of the functions that restore it.
        standOn(3);
        ask(QStringLiteral("#FAK_NUMERKOR"));
        EXPECT_EQ(current("DOKUMENT", "NUMER"), QStringLiteral("KOR 2/2026"));
        // The party's lookup puts the contractors back where they stood.
        ask(QStringLiteral("#SEEKDK(2)"));
        standOn(1);
        ask(QStringLiteral("#DOK_PERSON(7)"));
        EXPECT_EQ(current("OSOBY", "NAZWASK"), QStringLiteral("Hurt"));
        // "#DOK_SUM" hands the sums to the two report variables it names.
        standOn(1);
        ask(QStringLiteral("#DOK_SUM(Netto,Brutto)"));
        EXPECT_DOUBLE_EQ(rp4number(rp7evaluate(QStringLiteral("{Brutto}"))), 122);
    });
}

TEST_F(RdCommercial, PositioningTheDictionaryAndVat)
{
    withTables([&] {
        struct Seek {
            const char* request;
            const char* alias;
            const char* field;
            const char* value; // "!" before it: anything but it
        };
        const Seek seeks[] = {
            {"#SEEKDK(0,HURT)", "OSOBY", "NAZWASK", "Hurt"}, // the whole short name, case-blind
            {"#SEEKDK(0,hurtownia)", "OSOBY", "NAZWASK", "HURTOWNIA"},
            {"#SEEKDK(0,HURTOW)", "OSOBY", "NAZWASK", "!HURTOWNIA"},
            {"#SEEKDK(0,5)", "OSOBY", "NAZWASK", "Dostawca"}, // by the index
            {"#SEEKDK(2)", "OSOBY", "NAZWASK", "Hurt"},
            {"#SEEKDOK(5,W)", "DOKUMENT", "NUMER", "WZ 1/2026"},
            {"#SEEKMG(2)", "MAGAZYNY", "NAZWA", "Hurtownia"},
            {"#SEEKIDM(1)", "MAGAZYNY", "NAZWA", "Sklep"},
            {"#SEEKTH(18)", "TOW_HURT", "NAZWA", "Blok"},
            {"#SEEKROZ(12)", "ROZLICZ", "NUMER", "ROZ 12/2026"},
        };
        for (const Seek& s : seeks) {
            SCOPED_TRACE(s.request);
            ask(QString::fromLatin1(s.request));
            const QString got = current(s.alias, s.field);
            if (s.value[0] == '!')
                EXPECT_NE(got, QString::fromLatin1(s.value + 1));
            else
                EXPECT_EQ(got, QString::fromLatin1(s.value));
        }
        run({
            // Group 8, the accounts: "Zakupy" and the default "Sprzedaż".
            {0, "#TX_GETNUM(K,Sprz)", "2", 3, {}},
            {0, "#TX_GETNUM(K,Kasa)", "-1", 3, {}},
            {0, "#TX_GETNUM(K)", "2", 3, {}},
            {0, "#TX_GETTEXT(K,1)", "Zakupy", 0, {}},
            {0, "#TX_GETTEXT(*konta,2)", "Sprzedaż", 0, {}},
            {0, "#TX_GETDEF(K)", "Sprzedaż", 0, {}},
            // The accumulator: mode 0 clears it; two net amounts, then its figures.
            {0, "#VATCALC(0,2,100)", "", 0, {}},
            {0, "#VATCALC(1003,2,100)", "", 0, {}},
            {0, "#VATCALC(1003,1,25,2)", "", 0, {}},
            {0, "#VATCALC(1012)", moneyText(150), 0, {}},
            {0, "#VATCALCVAL(1011)", " 175.5", 14, {}},
            {0, "#VATCALCVAL(33)", " 3.5", 14, {}},
            {0, "#VATCALC(99)", moneyText(0), 0, {}},
            {0, "#VATCOUNT(4,2,100,3)", moneyText(366), 0, {}},
            {0, "#VATCOUNT(1,1,1 000)", moneyText(70), 0, {}}, // the amount normalised
            {0, "#VATCOUNTVAL(0,2,12.5)", " 12.5", 14, {}},
            // A line's value to the grosz: a settlement's an exact half to the even grosz,
            // a document's away from nought.
            {0, "#ROZ_WARTOSC(0.5,2.01)", " 1", 14, {}},
            {0, "#ROZ_WARTOSC(2.505,1.99)", " 4.98", 14, {}},
            {0, "#ROZ_WARTOSC(0.5,2.03)", " 1.02", 14, {}},
            {0, "#DOK_WARTOSC(0.5,2.01)", " 1.01", 14, {}},
            {0, "#DOK_WARTOSC(-0.5,2.01)", "-1.01", 14, {}},
            {0, "#DOK_WARTOSC(1 000,0.015)", " 15", 14, {}},
            {0, "#VATSTR(2)", "22%", 0, {}},
            {0, "#FLAG(A1,1,2)", "1", 3, {}},
            {0, "#FLAG(A1,2,2)", "0", 3, {}},
            {0, "#FLAG(A1,9,1)", "0", 3, {}},
            {0, "#FIRMA", "(none)", -1, {}},
            {0, "#GETBANK(3)", "Bank Spółdzielczy", 0, {}},
            {0, "#GETBANK(1)", "", 0, {}},
        });
        // "#FIRMA" stands on the current company, after the control record.
        ask(QStringLiteral("#FIRMA"));
        EXPECT_EQ(z4recNo(rp7handle(QStringLiteral("FIRMY"))), 2);
        // "*" puts the dictionary back where it stood; without it the lookup may move it.
        const dbHndl dict = slow4handle();
        z4go(dict, 1);
        ask(QStringLiteral("#TX_GETTEXT(*JM,3)"));
        EXPECT_EQ(z4recNo(dict), 1);
    });
}

TEST_F(RdCommercial, GoodsStockAndWarehouses)
{
    withTables([&] {
        run({
            // Stock at a date in both forms, at the year's end, and as the warehouses keep it.
            {0, "#TOW_STAN(1,17,15.12.2026)", "10", 14, {}},
            {0, "#TOW_STAN(1,17,20261215)", "10", 14, {}},
            {0, "#TOW_STAN(1,17,20261231)", "8", 14, {}},
            // Goods 18 from its checkpoint of 20, less the two issues after it.
            {0, "#TOW_STAN(1,18,20261231)", "16", 14, {}},
            {0, "#TOW_STAN(1,17)", "5", 14, {}},
            {0, "#TOW_STAN(0,17)", "8", 14, {}},
            {0, "#TOW_LOKAL(2,17)", "B-07", 0, {}},
            {0, "#MAG_LOKAL(1,17)", "A-01", 0, {}},
            // Packages.
            {0, "#TOW_ILEOPAKOWAN(7,2)", "3 (+1)", 0, {}},
            {0, "#TOW_ILEOPAKOWAN(6,2)", "3", 0, {}},
            {0, "#TOW_ILEOPAKOWAN(1,2)", " (1)", 0, {}},
            {0, "#TOW_ILEOPAKOWAN(7.5,2)", "3 (+1,5)", 0, {}},
            {0, "#TOW_ILEOPAKOWAN(0,5)", "", 0, {}},
            {0, "#TOW_ILEOPAKOWAN(5,0)", "", 0, {}},
            // A line that does not exist: zeros and the empty text.
            {0, "#TOW_KORDATA(123,2,5)", "(none)", -1, {{5, 0}, {6, 0}}},
            {0, "#TOW_KORDATA(5,2,5)", "(none)", -1, {{5, 1}, {6, 8}}},
            {0, "#TOW_KORDATA(5,2,99999)", "", 0, {}},
            // The stock value with its trace (with a date, and from the open receipts without
            // one, the return among them); NTab 0 and 1 also for n 0.
            {0, "#TOW_WART(1,17,,0)", " (8 x 4,00) (1 x 14,00)", 0, {{0, 9}, {1, 46}}},
            {0, "#TOW_WART(1,17,20261231,0)", " (8 x 4,00)", 0, {{0, 8}, {1, 32}}},
            // The sales of the issue: the quantity, its purchase and sales values, the margin.
            {0, "#TOW_SPRZEDAZ(1,17,01.12.2026,20261231,1)", " 2", 0, {{1, 2}, {2, 20}, {3, 30}, {4, 10}}},
            // The kinds' sales: nothing computed for n 0; then both lines of the issue.
            {0, "#MAG_SPRZEDAZ(W,01.12.2026,31.12.2026,0,0)", "(none)", -1, {}},
            {0,
             "#MAG_SPRZEDAZ(W,01.12.2026,31.12.2026,0,1)",
             "(none)",
             -1,
             {{1, 25.5}, {2, 30.29}, {3, 38}, {4, 45.16}}},
            // From gross unit prices: 12.20 and the line's 0.01 for 3 pieces, the net from it.
            {0,
             "#MAG_SPRZEDAZ(W,01.11.2026,30.11.2026,0,1)",
             "(none)",
             -1,
             {{1, 15}, {2, 18.3}, {3, 30.02}, {4, 36.63}}},
            // A return: minus its source line's price for the sales, its own for the purchase.
            {0,
             "#MAG_SPRZEDAZ(Z,01.01.2027,31.01.2027,0,1)",
             "(none)",
             -1,
             {{1, -14}, {2, -17.08}, {3, -15}, {4, -18.3}}},
            // The lots: every one in the order with the settling sum, the unsold ones without
            // it, one supplier's with the receipt line's price.
            {0, "#TOW_STANPZ(17,0,1,0,1)", "8", 14, {{1, 2}, {2, 6}, {3, 0}, {4, 12}}},
            {0, "#TOW_STANPZ(17,0,1,0,0)", "8", 14, {{1, 2}, {2, 6}, {3, 0}, {4, 0}}},
            {0, "#TOW_STANPZ(17,3,1,5,1)", "6", 14, {{1, 0}, {2, 6}, {4, 8}, {5, 0}, {6, 24}, {7, 0}}},
            {0, "#MAG_WARTALL(1,0,1)", "", 0, {{1, 50}, {2, 61}, {3, 11}}},
            {0, "#MAG_LASTDOK(0,17,W)", "0", 3, {}},
            {0, "#MAG_LASTDOK(0,18,P)", "1", 3, {}},
            {0, "#MAGXYZ", "?(#MAGXYZ)", 0, {}},
            {0, "#TOWXYZ", "", 0, {}},
        });
        // A missing line gives the empty text to STab too.
        rp7evaluate(QStringLiteral("{STab(5)=\"x\"}"));
        ask(QStringLiteral("#TOW_KORDATA(123,2,5)"));
        EXPECT_EQ(stab(5), QString());
        // A return line answers its source line's price; any other line nothing.
        const dbHndl lines = rp7handle(QStringLiteral("TOW_DOK"));
        for (const auto& [record, price] : {std::pair{5, " 15"}, std::pair{1, ""}}) {
            z4go(lines, record);
            EXPECT_EQ(ask(QStringLiteral("#TOW_ZZ_CENASP")), std::make_pair(QString::fromLatin1(price), 14)) << record;
        }
        // "#MAG_LASTDOK" leaves the document of the last line current.
        ask(QStringLiteral("#MAG_LASTDOK(0,17,W)"));
        EXPECT_EQ(current("DOKUMENT", "NUMER"), QStringLiteral("WZ 1/2026"));
        // "#MAGAZYN" positions the warehouse and leaves the branch filter on.
        for (const auto& [request, name] :
             {std::pair{"#MAGAZYN()", "Sklep"}, std::pair{"#MAGAZYN( Hurtownia)", "Hurtownia"},
              std::pair{"#MAGAZYN(2)", "Hurtownia"}}) {
            ask(QString::fromLatin1(request));
            EXPECT_EQ(current("MAGAZYNY", "NAZWA"), QString::fromLatin1(name)) << request;
        }
        EXPECT_EQ(z4getFilterExpr(rp7handle(QStringLiteral("MAGAZYNY"))),
                  QStringLiteral("IDLAN='") + fl4.branchId + QLatin1Char('\''));
    });
}

TEST_F(RdCommercial, CashReceivablesAndTax)
{
    // The tax module's own figures of the months, computed on the fixture's ledger.
    double taxJanuary = 0, taxOnBase = 0;
    {
        z4initEngine();
        dbHndl kpir = 0;
        ASSERT_NE(dbf4openKpir(kpir, 0), 0);
        pod4Hndl = kpir;
        pod4CalcMonth(1, QStringLiteral("199901"), true);
        taxJanuary = pod4Data.advanceDue.toDouble();
        pod4CalcMonth(1, QStringLiteral("199902"), true);
        taxOnBase = pod4Data.taxOnBase.toDouble();
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
        pod4resetForTests();
    }
    ASSERT_GT(taxOnBase, 0);
    withTables([&] {
        const QString b = fl4.branchId;
        run({
            // Every contractor on every account of the dictionary in 2026.
            {0, "#KAS_SUMAWPLAT(0,0,20260101,20261231,1)", "377", 14, {{1, 107}, {2, 200}, {3, 30}, {4, 40}}},
            // One contractor on account 2, display dates, nothing assigned.
            {0, "#KAS_SUMAWPLAT(17,2,01.01.2026,31.12.2026,0)", "240", 14, {}},
            // Account 1: the "K" record and the one after the year count nowhere.
            {0, "#KAS_SUMAWPLAT(17,1,20260101,20261231,5)", "130", 14, {{5, 100}, {6, 0}, {7, 30}, {8, 0}}},
            {0, "#KAS_SUMAWPLAT(17,0,20260101,20271231,0)", "870", 14, {}},
            {0, "#KAS_SUMAWPLAT(99,0,20260101,20261231,1)", "0", 14, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
            {0, "#KASXYZ", "", 0, {}},
            {0, "#NAL_NADPLATA(17,1)", moneyText(12.5), 0, {}},
            {0, "#NAL_NADPLATA(18,1)", moneyText(0), 0, {}},
            {0,
             "#NAL_OSKEY(17,1,+,20260301)",
             dbf4keyDokIddkNal(b, 17, 1, QStringLiteral("+"), QStringLiteral("20260301")),
             0,
             {}},
            {0, "#NALXYZ", "?(#NALXYZ)", 0, {}},
            // The tax figures: nothing for n 0 and no answer.
            {0, "#TAXBOOK_PODATKI(,202603,0)", "(none)", -1, {}},
            // February 1999: the eleven figures in their order (the base 22000 - 9000 - 30 -
            // 1000 - 20 + 10).
            {0,
             "#TAXBOOK_PODATKI(x,199902,3)",
             "(none)",
             -1,
             {{3, 22000},
              {4, 9000},
              {5, 30},
              {6, 1000},
              {7, 20},
              {8, 10},
              {9, 11960},
              {10, 200},
              {11, 150},
              {12, taxJanuary},
              {13, taxOnBase}}},
            {0, "#TAXBOOKXYZ", "", 0, {}},
        });
    });
    // Without the documents borrowed the receivables answer nothing.
    EXPECT_EQ(ask(QStringLiteral("#NALXYZ")).first, QString());
    EXPECT_EQ(ask(QStringLiteral("#NAL_ZAL")).first, QString());
}

// A printed invoice reads its sums, its chain and a request whose argument overflows: the
// request answers "" and the job goes on to the page.
TEST_F(RdCommercial, AJobReadsTheFunctionsIntoItsPage)
{
    ReportBuilder b;
    b.title("Faktura");
    for (const char* t : kTables) b.table(t, source(t).c_str());
    const int band = b.band(3, 1500, "DOKUMENT");
    b.cell(band, 0, 0, 15000, 400,
           "Dokument {DOKUMENT.NUMER} kod [{#DOK_SUM(Netto,Brutto)}] netto {Netto} brutto {Brutto}");
    b.cell(band, 0, 500, 15000, 400, "Do [{#FAK_NUMERKOR}] zle [{#DOK_NAZWA(V,99999)}] dalej {#TOW_ILEOPAKOWAN(7,2)}");
    // A remainder in the local form is read whole: 10,5 kg, at 4 zł a kilogram.
    b.cell(band, 0, 1000, 15000, 400, "Zostalo [{#TOW_STANPZ(19,0,0,0,0)}] warte [{#TOW_STANPZ(19,0,0,0,0) * 4}]");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/F.vqr")).toStdString()));
    // A saved invoice (its empty answer a number, so 0 on the page), a correction of a
    // correction, an approved issue.
    const std::pair<int, const char*> cases[] = {
        {4, "Dokument FV 2/2026 kod [0] netto 0 brutto 0 Do [FV 2/2026] zle [] dalej 3 (+1)"},
        {3, "Dokument KOR 2/2026 kod [0] netto 0 brutto 0 Do [FV 1/2026] zle [] dalej 3 (+1)"},
        {5, "Dokument WZ 1/2026 kod [1] netto 25.5 brutto 30.29 Do [WZ 1/2026] zle [] dalej 3 (+1)"},
    };
    for (const auto& [record, line] : cases) {
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,F.vqr ,DOKUMENT,%1,Dokument,0>").arg(record));
        runFirstJob();
        QString text;
        ASSERT_TRUE(printedText(text));
        EXPECT_TRUE(text.simplified().contains(QString::fromLatin1(line))) << text.toStdString();
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("Zostalo [10.5] warte [42]"))) << text.toStdString();
        runActions();
    }
}
