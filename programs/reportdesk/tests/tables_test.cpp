// The temporary report tables, made and filled by a report's start-up code while the real
// engine generates it over a fixture folder of the suite's tables; the report reads the
// filled table as its data source.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"
#include "trade/T3_HIST.h"
#include "trade/T3_SELTH.h"
#include "ui/formseam.h"
#include "views/MV_LL7.h"

#include <QVariant>
#include <tuple>

class RdTables : public RdTest {
protected:
    void SetUp() override
    {
        RdTest::SetUp();
        fm4initFormats();
        fileOptions = FL4_NOBOX | FL4_QUIET;
        // The fixture folder, written through the data layer on an engine of the test's own.
        z4initEngine();
        dbHndl rozlicz = 0;
        for (auto [open, handle] : {std::pair{&dbf4openOsoby, &hOsoby}, std::pair{&dbf4openDokument, &hDokument},
                                    std::pair{&dbf4openRozlicz, &rozlicz}, std::pair{&dbf4openMagazyny, &hMagazyny},
                                    std::pair{&dbf4openTowDok, &hTowDok}, std::pair{&dbf4openTowMag, &hTowMag},
                                    std::pair{&dbf4openTowHurt, &hTowHurt}, std::pair{&dbf4openTowPz, &hTowPz}}) {
            fl4closeAll();
            ASSERT_NE(openMade(open, *handle), 0);
        }
        fl4closeAll();
        for (auto [open, handle] : {std::pair{&dbf4openOsoby, &hOsoby}, std::pair{&dbf4openDokument, &hDokument},
                                    std::pair{&dbf4openRozlicz, &rozlicz}, std::pair{&dbf4openMagazyny, &hMagazyny},
                                    std::pair{&dbf4openTowDok, &hTowDok}, std::pair{&dbf4openTowMag, &hTowMag},
                                    std::pair{&dbf4openTowHurt, &hTowHurt}, std::pair{&dbf4openTowPz, &hTowPz}})
            ASSERT_NE(open(*handle, 0), 0);
        const QString b = fl4.branchId;
        append(hMagazyny, {{"IDLAN", b}, {"IDM", "001"}, {"INDEKS", 1}, {"NAZWA", "Sklep"}});
        append(hMagazyny, {{"IDLAN", b}, {"IDM", "002"}, {"INDEKS", 2}, {"NAZWA", "Hurtownia"}});
        struct Person {
            const char* id;
            const char* name;
            const char* typ;
            const char* sel;
            const char* old;
        };
        int index = 0;
        for (const Person& p :
             {Person{"0000001", "Klient Adamski", "K", "S", ""}, Person{"0000002", "Klient Bednarek", "K", "", ""},
              Person{"0000003", "Dostawca Cichy", "-D", "S", ""}, Person{"0000004", "Klient dawny", "K", "", "X"},
              Person{"0000005", "Klient Dudek", "K", "", ""}})
            append(hOsoby,
                   {{"IDLAN", b},
                    {"IDDK", p.id},
                    {"INDEKS", ++index},
                    {"NAZWA", p.name},
                    {"TYP", p.typ},
                    {"SEL", p.sel},
                    {"OLD", p.old}});
        struct Doc {
            const char* contractor;
            const char* kind;
            const char* date;
            double net;
            const char* warehouse;
            const char* typ;
            const char* flags;
        };
        for (const Doc& d : {Doc{"0000001", "V", "20260310", 100.0, "001", "Z", "00"},
                             Doc{"0000001", "R", "20260420", 50.0, "001", "Z", "00"},
                             Doc{"0000001", "V", "20250610", 900.0, "001", "Z", "00"}, // before the period
                             Doc{"0000002", "V", "20260310", 30.0, "001", "Z", "00"},
                             Doc{"0000004", "V", "20260310", 500.0, "001", "Z", "00"},
                             Doc{"0000005", "V", "20260510", 200.0, "002", "Z", "00"},
                             Doc{"0000005", "V", "20260511", 70.0, "002", "S", "00"}, // type S: left out
                             Doc{"0000005", "V", "20260512", 80.0, "002", "Z", "04"}, // flag bit 4: left out
                             Doc{"0000003", "P", "20260301", 500.0, "001", "Z", "00"},
                             Doc{"0000003", "S", "20260302", 100.0, "001", "Z", "00"}})
            append(hDokument,
                   {{"IDLAN", b},
                    {"IDF", QStringLiteral("%1").arg(z4recCount(hDokument) + 1, 7, 10, QLatin1Char('0'))},
                    {"IDDK2", d.contractor},
                    {"RDOK", d.kind},
                    {"DATA", d.date},
                    {"SNETTO", d.net},
                    {"IDM", d.warehouse},
                    {"TYP", d.typ},
                    {"FLAGS", d.flags}});
        // Receivables and liabilities: unsettled ones of contractors 1, 2 and 3, a settled
        // one of contractor 5.
        struct Due {
            const char* contractor;
            const char* kind;
            const char* account;
            const char* date;
        };
        for (const Due& d : {Due{"0000001", "N_+", "001", "20260401"}, Due{"0000002", "N_+", "002", "20260601"},
                             Due{"0000003", "N_-", "001", "20260315"}, Due{"0000005", "Z_+", "001", "20260301"}})
            append(hDokument,
                   {{"IDLAN", b},
                    {"IDDK2", d.contractor},
                    {"RDOK", "Z"},
                    {"NALTYP", d.kind},
                    {"KONTO", d.account},
                    {"CDATAP", fm4dayNumber(fm4dateValue(QString::fromLatin1(d.date)))}});
        // The lines of documents 1 and 2 (a deleted one among them), the goods' storage
        // locations in warehouse 001.
        struct Line {
            const char* document;
            const char* goods;
        };
        for (const Line& l : {Line{"0000001", "0000011"}, Line{"0000001", "0000012"}, Line{"0000002", "0000013"},
                              Line{"0000002", "0000012"}})
            append(hTowDok,
                   {{"IDLAN", b},
                    {"IDF", l.document},
                    {"POZ", QStringLiteral("%1").arg(z4recCount(hTowDok) + 1, 4, 10, QLatin1Char('0'))},
                    {"IDT", l.goods},
                    {"IDM", "001"}});
        z4go(hTowDok, 4);
        z4delete(hTowDok);
        z4flushRec(hTowDok);
        z4go(hTowDok, 1); // the receipt line of the first lot below
        z4writeDouble(10.0, hTowDok, z4fieldNumber(hTowDok, QStringLiteral("ILOSC")));
        z4writeDouble(4.5, hTowDok, z4fieldNumber(hTowDok, QStringLiteral("CENA")));
        z4flushRec(hTowDok);
        for (const auto& [goods, name, number] :
             {std::tuple{"0000011", "Zeszyt", "Z-11"}, std::tuple{"0000012", "Blok", "B-12"},
              std::tuple{"0000013", "Atlas", "A-13"}})
            append(hTowHurt, {{"IDLAN", b}, {"IDT", goods}, {"NAZWA", name}, {"NRT", number}});
        // Delivery lots of supplier 3: sold but unsettled 3, 0 and -2, one of goods that
        // are not in the catalogue, one settled; and one of supplier 1.
        struct Lot {
            const char* supplier;
            const char* goods;
            const char* typ;
            double ile, settled, sold;
        };
        for (const Lot& l : {Lot{"0000003", "0000011", "F", 10, 2, 5}, Lot{"0000003", "0000012", "P", 8, 3, 3},
                             Lot{"0000003", "0000013", "F", 5, 4, 2}, Lot{"0000003", "0000099", "F", 5, 0, 1},
                             Lot{"0000003", "0000011", "F", 4, 4, 4}, Lot{"0000001", "0000011", "F", 9, 0, 3}})
            append(hTowPz,
                   {{"IDLAN", b},
                    {"IDF", "0000001"},
                    {"POZ", "0001"},
                    {"IDD", l.supplier},
                    {"IDT", l.goods},
                    {"TYP", l.typ},
                    {"ILE", l.ile},
                    {"ILEROZ", l.settled},
                    {"ILESPRZ", l.sold}});
        for (const auto& [goods, location] :
             {std::pair{"0000011", "A-01"}, std::pair{"0000012", "B-02"}, std::pair{"0000013", "C-03"}})
            append(hTowMag, {{"IDLAN", b}, {"IDM", "001"}, {"IDT", goods}, {"LOKAL", location}});
        append(rozlicz, {{"IDLAN", b}, {"IDD", "0000003"}, {"DATA", "20260315"}, {"SUMBF", 120.0}, {"SUMBKW", 5.0}});
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
    }

    // A report whose start-up code runs the two requests and which lists DKTMP.
    void tableReport(const QString& prepare)
    {
        ReportBuilder b;
        b.title("Obroty kontrahentów");
        const QByteArray script = ("{#CREATEDKTMPDB_1}{" + prepare + "}").toLatin1();
        b.startScript(script.constData());
        // DKTMP first: the table the report walks.
        b.table("DKTMP", "DKTMP.DBF");
        for (const char* t : {"OSOBY", "DOKUMENT", "ROZLICZ", "MAGAZYNY"})
            b.table(t, (std::string(t) + ".DBF").c_str());
        b.cell(b.band(3, 500, "DKTMP"), 0, 0, 9000, 400, "Kontrahent {DKTMP.NAZWA} obrót {DKTMP.SUM}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/K.vqr")).toStdString()));
    }

    // A local table's records as texts of its first two fields (a number with two decimals
    // or trimmed text), in record order.
    QStringList localRows(const QString& table, int first, int second, const char* tag = nullptr)
    {
        QStringList out;
        CODE4* c = d4init_v();
        DATA4* t = c->open((root + QStringLiteral("TEMP/") + table + QStringLiteral(".DBF")).toStdString());
        if (!t) {
            code4initUndo(c);
            return {QStringLiteral("(no ") + table + QLatin1Char(')')};
        }
        const auto text = [](FIELD4* f) {
            if (f4type(f) == 'N') return QString::number(f4double(f), 'f', f4decimals(f) ? 2 : 0);
            return QString::fromLatin1(f4ptr(f), f4len(f)).trimmed();
        };
        if (tag) {
            i4open(t, (root + QStringLiteral("TEMP/") + table).toStdString().c_str());
            TAG4* order = d4tag(t, tag);
            if (!order) {
                c->close(t);
                code4initUndo(c);
                return {QStringLiteral("(no tag)")};
            }
            d4tagSelect(t, order);
        }
        for (int r = d4top(t); r == 0; r = d4skip(t, 1))
            if (!d4deleted(t)) out << text(d4fieldJVB(t, first)) + QLatin1Char(' ') + text(d4fieldJVB(t, second));
        c->close(t);
        code4initUndo(c);
        return out;
    }
    QStringList dkTmp() { return localRows(QStringLiteral("DKTMP"), 1, 2); }

    // The dictionary, the sets and the goods' checkpoints beside the fixture's tables.
    void makeTheOtherTables()
    {
        z4initEngine();
        dbHndl sets = 0;
        ASSERT_NE(openMade(&dbf4openTowKpl, sets), 0);
        fl4closeAll();
        for (int pass = 0; pass < 5 && !slow4open(0); ++pass) { }
        ASSERT_NE(slow4handle(), 0);
        fl4closeAll();
        for (int pass = 0; pass < 5 && !sys4Open(0); ++pass) { }
        ASSERT_NE(sys4Handle(), 0);
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
    }
};

TEST_F(RdTables, ContractorsByTurnoverReachingTheThreshold)
{
    struct Case {
        const char* request;
        QStringList rows;
    };
    const Case cases[] = {
        // Customers over 100 in 2026 in every warehouse: documents of type S or with flag
        // bit 4 left out, the old and the deleted contractor never.
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,100,,1)", {"0000001 150.00", "0000005 200.00"}},
        // Warehouse 1 (by its index) only.
        {"#PREPAREDKTMPDB_1(1,20260101,20261231,100,,1)", {"0000001 150.00"}},
        // Threshold 0: every contractor, those that are no customers with 0.
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,0,,1)",
         {"0000001 150.00", "0000002 30.00", "0000003 0.00", "0000005 200.00"}},
        // The selection mark S.
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,0,S,1)", {"0000001 150.00", "0000003 0.00"}},
        // Suppliers: purchases less returns; then their settlements.
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,300,,2)", {"0000003 400.00"}},
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,100,,3)", {"0000003 125.00"}},
        // Nothing reaching the threshold.
        {"#PREPAREDKTMPDB_1(0,20260101,20261231,1000.5,,1)", {}},
    };
    int borrowed = 0;
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
            if (code == EVNT_RP_BORROWED) ++borrowed;
        },
        [this] { ++ends; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        tableReport(QString::fromLatin1(c.request));
        borrowed = 0;
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,K.vqr , , 0,Dokument,0>"));
        runFirstJob();
        EXPECT_EQ(dkTmp(), c.rows);
        // The own engine of "#CREATEDKTMPDB_1" leaves nothing borrowed: the fill borrows again.
        EXPECT_EQ(borrowed, 2);
        runActions();
    }
    // The report reads the table it filled.
    tableReport(QStringLiteral("#PREPAREDKTMPDB_1(0,20260101,20261231,100,,1)"));
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,K.vqr , , 0,Dokument,0>"));
    runFirstJob();
    QString text;
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(QStringLiteral("Kontrahent Klient Adamski obrót 150"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Kontrahent Klient Dudek obrót 200"))) << text.toStdString();
}

TEST_F(RdTables, ContractorsWithUnsettledDues)
{
    struct Case {
        const char* request;
        QStringList ids;
    };
    const Case cases[] = {
        {"#PREPAREDKTMPDB_3(3,0,,)", {"0000001", "0000002", "0000003"}}, // whatever their due date
        {"#PREPAREDKTMPDB_3(1,0,,)", {"0000001", "0000002"}}, // receivables
        {"#PREPAREDKTMPDB_3(2,0,,)", {"0000003"}}, // liabilities
        {"#PREPAREDKTMPDB_3(3,1,,)", {"0000001", "0000003"}}, // account 1
        {"#PREPAREDKTMPDB_3(3,0,20260501,)", {"0000001", "0000003"}}, // due by 1 May
        {"#PREPAREDKTMPDB_3(11,0,,)", {"0000001", "0000002"}}, // customers
        {"#PREPAREDKTMPDB_3(19,0,,)", {"0000003"}}, // suppliers
        {"#PREPAREDKTMPDB_3(3,0,,S)", {"0000001", "0000003"}}, // the selection mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        tableReport(QString::fromLatin1(c.request));
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,K.vqr , , 0,Dokument,0>"));
        runFirstJob();
        QStringList ids;
        for (const QString& row : localRows(QStringLiteral("DKTMP"), 1, 4)) ids << row.section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(ids, c.ids);
        runActions();
    }
}

// A supplier's delivery lots by what of them is sold and not yet settled, by the kind of
// lot, named by the goods' name or number; the receipt line's quantity and price.
TEST_F(RdTables, ASuppliersLotsStillToBeSettled)
{
    struct Case {
        int flags;
        const char* answer;
        QStringList rows; // IDT (the lot) and NAZWA
    };
    const Case cases[] = {
        {7, "-1", {}}, // every remainder left out
        {1, "-1", {}}, // no kind of lot
        {8, "0", {"0000001 Zeszyt", "0000003 Atlas"}},
        {24, "0", {"0000001 Zeszyt", "0000002 Blok", "0000003 Atlas"}},
        {9, "0", {"0000001 Zeszyt", "0000003 Atlas"}},
        {17, "0", {}}, // the only P lot has nothing unsettled
        {10, "0", {"0000001 Zeszyt"}},
        {12, "0", {"0000003 Atlas"}},
        {40, "0", {"0000001 Z-11", "0000003 A-13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ReportBuilder b;
        b.title("Dostawy do rozliczenia");
        b.table("TROZTMP", "TROZTMP.DBF");
        for (const char* t : {"TOW_PZ", "TOW_HURT", "TOW_DOK"}) b.table(t, (std::string(t) + ".DBF").c_str());
        const std::string head = "Wynik [{#CREATETROZTMP}] [{#PREPARETROZTMP(" + std::to_string(c.flags) + ",3,0)}]";
        b.cell(b.band(1, 500), 0, 0, 9000, 400, head.c_str());
        b.cell(b.band(3, 500, "TROZTMP"), 0, 0, 9000, 400, "{TROZTMP.NAZWA}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/R.vqr")).toStdString()));
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,R.vqr , , 0,Dokument,0>"));
        runFirstJob();
        QString text;
        ASSERT_TRUE(printedText(text));
        EXPECT_TRUE(text.contains(QStringLiteral("Wynik [0] [%1]").arg(QLatin1String(c.answer)))) << text.toStdString();
        EXPECT_EQ(localRows(QStringLiteral("TROZTMP"), 2, 4), c.rows);
        if (c.flags == 8) {
            // The receipt line's quantity (shown with two decimals) and price.
            EXPECT_EQ(localRows(QStringLiteral("TROZTMP"), 6, 7).value(0), QStringLiteral("10.00 4.50"));
        }
        runActions();
    }
}

// DKTMP that cannot be made: the message, the answer 1, and the report goes on.
TEST_F(RdTables, ADkTmpThatCannotBeMadeSaysSo)
{
    ib7install(); // the plain message is a box with OK, as in the program
    ib7seam::clearBoxes();
    // A folder in the place of the table file: the data layer's box (answered Yes, go on),
    // then the message.
    QDir(root).mkpath(QStringLiteral("TEMP/DKTMP.DBF"));
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_OK);
    ReportBuilder b;
    b.title("Obroty");
    b.cell(b.band(1, 500), 0, 0, 9000, 400, "Wynik {#CREATEDKTMPDB_1}");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/E.vqr")).toStdString()));
    PrCommand_Change(QStringLiteral("<R RP7GPRINT,E.vqr , , 0,Dokument,0>"));
    runFirstJob();
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[1].title,
              QStringLiteral("Problemy z otwarciem lokalnej bazy tymczasowej DKTMP. Wydruk nie będzie możliwy."));
    QString text;
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(QStringLiteral("Wynik 1"))) << text.toStdString();
}

// The lines of the running job's document by storage location: a command poked while the
// job runs, and the "=PRINT(" form of the command, give the right document; a command
// without a record gives none.
TEST_F(RdTables, TheDocumentsLinesByStorageLocation)
{
    ReportBuilder b;
    b.title("Kompletacja");
    b.startScript("{#CREATETOWDOKDB}");
    b.table("TDOKTMP", "TDOKTMP.DBF");
    b.table("DOKUMENT", "DOKUMENT.DBF");
    b.cell(b.band(3, 500, "TDOKTMP"), 0, 0, 9000, 400, "{TDOKTMP.THREC} {TDOKTMP.NAZWA}");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/T.vqr")).toStdString()));
    struct Case {
        const char* command;
        const char* meanwhile; // poked while the job runs
        QStringList rows; // THREC and NAZWA
    };
    const Case cases[] = {
        {"<R RP7PRINT,T.vqr ,DOKUMENT,2,Dokument,0>", "", {"3 C-03"}},
        {"<R RP7PRINT,T.vqr ,DOKUMENT,2,Dokument,0>", "<R RP7PRINT,T.vqr ,DOKUMENT,1,Dokument,0>", {"3 C-03"}},
        {"=PRINT(T.vqr,DOKUMENT,1,Dokument)", "", {"1 A-01", "2 B-02"}},
        {"<R RP7PRINT,T.vqr , ,0,Dokument,0>", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        engine->duringGeneration = [&] {
            if (*c.meanwhile) PrCommand_Change(QString::fromLatin1(c.meanwhile));
        };
        PrCommand_Change(QString::fromLatin1(c.command));
        runFirstJob();
        engine->duringGeneration = {};
        EXPECT_EQ(localRows(QStringLiteral("TDOKTMP"), 3, 4), c.rows);
        runActions();
    }
}

// The goods chosen by criteria in the report manager's build of the selection window:
// its places and balloons, a supplier typed as a number opens no list and by name the list
// by short names, Escape closes an open list before it cancels; the list made goes into
// THTMP, its description is the next request's answer, and that request borrows the
// engine's tables again.
TEST_F(RdTables, TheGoodsChosenByCriteria)
{
    makeTheOtherTables();
    ll7init(3);
    sel4setLayout(Sel4Layout::Reports);

    ReportBuilder b;
    b.title("Towary wg kryteriów");
    b.table("THTMP", "THTMP.DBF");
    b.table("TOW_HURT", "TOW_HURT.DBF");
    b.cell(b.band(1, 500), 0, 0, 9000, 400, "Wynik [{#CREATETOWVDB}] {#CREATEDTOWVDBDESCRIPTION}");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/W.vqr")).toStdString()));
    int borrowed = 0;
    registerProgram(
        [&](int16& code, int16& source, int16& handle, int16& result) {
            rp7hookAB(code, source, handle, result);
            rp7hook(code, source, handle, result);
            if (code == EVNT_RP_BORROWED) ++borrowed;
        },
        [this] { ++ends; });
    auto openList = [] {
        for (size_t l = 1; l < ll7Def.size(); ++l)
            if (ll7Def[l].isOpen) return ll7Def[l].tag.toUpper();
        return QString();
    };

    struct Case {
        const char* name;
        const char* answer;
        QStringList rows; // THTMP's THREC and NAZWA
    };
    // The second run cancelled leaves the first run's list as it was.
    const Case cases[] = {{"chosen", "0", {"2 Blok"}}, {"cancelled", "1", {"2 Blok"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool choose = QLatin1String(c.name) == QLatin1String("chosen");
        bool looked = false;
        fr7seam::enable();
        fr7seam::onShown([&](forms::Form& f) {
            if (f.name() != QLatin1String("SelForm")) return;
            looked = true;
            auto& w = static_cast<SelForm&>(f);
            forms::testing::FormDriver k(f);
            forms::testing::settle();
            if (choose) {
                // The places and balloons of this build; no previous list, so no button for it.
                EXPECT_EQ(w.MagCombo->left(), 4620);
                EXPECT_EQ(w.MagCombo->list(0), QStringLiteral("(dla wszystkich magazynów)"));
                EXPECT_EQ(w.MagCombo->listIndex(), 1);
                EXPECT_EQ(w.DataLabel->caption(), QStringLiteral("&Okres od:                                   do:"));
                EXPECT_EQ(w.selCheck[2]->tag(), QStringLiteral("<H 74>"));
                EXPECT_EQ(w.SelData[0]->tag(), QStringLiteral("<P 1><H 99>"));
                EXPECT_EQ(w.SortLabel->tag(), QStringLiteral("<P 1><H 98>"));
                EXPECT_EQ(w.msgFBut[0]->top() + w.msgFBut[0]->height(), w.Panel1->height() - 150);
                EXPECT_FALSE(w.msgFBut[2]->visible());
                k.screenshot(QStringLiteral("reportdesk_goods_criteria"));
                // A name and Shift+Enter.
                k.type(QStringLiteral("selText"), 5, QStringLiteral("blok"));
                k.key(QStringLiteral("selText"), 5, Qt::Key_Return, Qt::ShiftModifier);
                EXPECT_FALSE(f.visible());
                return;
            }
            // The window is made again for the run, with the previous list's button now.
            EXPECT_EQ(w.selText[5]->text(), QString());
            EXPECT_TRUE(w.msgFBut[2]->visible());
            // A supplier typed as a number: no list; by name: the list by short names,
            // which a number typed again closes; Insert opens the list by numbers.
            k.type(QStringLiteral("selText"), 2, QStringLiteral("123"));
            EXPECT_EQ(w.selCheck[2]->value(), 1);
            EXPECT_EQ(openList(), QString());
            for (int i = 0; i < 3; ++i) k.key(QStringLiteral("selText"), 2, Qt::Key_Backspace);
            k.type(QStringLiteral("selText"), 2, QStringLiteral("Hurt"));
            EXPECT_EQ(openList(), QStringLiteral("DKNAZWASK"));
            for (int i = 0; i < 4; ++i) k.key(QStringLiteral("selText"), 2, Qt::Key_Backspace);
            k.type(QStringLiteral("selText"), 2, QStringLiteral("7"));
            EXPECT_EQ(openList(), QString());
            k.key(QStringLiteral("selText"), 2, Qt::Key_Insert);
            EXPECT_EQ(openList(), QStringLiteral("DKINDEKS"));
            // Escape: the list alone, then the window.
            k.key(QStringLiteral("selText"), 2, Qt::Key_Escape);
            EXPECT_EQ(openList(), QString());
            EXPECT_TRUE(f.visible());
            k.key(QStringLiteral("selText"), 2, Qt::Key_Escape);
            EXPECT_FALSE(f.visible());
            EXPECT_EQ(w.KeyCode->caption(), QStringLiteral("NO"));
        });
        borrowed = 0;
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,W.vqr , , 0,Dokument,0>"));
        runFirstJob();
        fr7seam::onShown(nullptr);
        fr7seam::disable();
        EXPECT_TRUE(looked);
        QString text;
        ASSERT_TRUE(printedText(text));
        // The description is the last computed list's.
        const QString description = QStringLiteral(" Kryterium wyboru towarów: z elementem nazwy 'BLOK'");
        text = text.simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Wynik [%1]").arg(QLatin1String(c.answer)) + description))
            << text.toStdString();
        // The own engine leaves nothing borrowed: the description's request borrows again.
        EXPECT_EQ(borrowed, 2);
        EXPECT_EQ(localRows(QStringLiteral("THTMP"), 3, 4), c.rows);
        runActions();
    }
    sel4seam::resetForTests();
    sel4setLayout(Sel4Layout::Goods);
    ll7resetForTests();
}

// The sales of every producer's goods: the figure by the flags, the selection mark, the
// goods of unselected producers and of none in the totals unless flag 8 leaves them out.
TEST_F(RdTables, SalesPerProducer)
{
    makeTheOtherTables();
    // Zeszyt by contractor 3 and Blok by contractor 1 (both marked S), Atlas by nobody;
    // their sales in warehouse 1 in 2026 and one sale of Zeszyt the year before.
    z4initEngine();
    ASSERT_NE(dbf4openTowHurt(hTowHurt, 0), 0);
    ASSERT_NE(dbf4openTowDok(hTowDok, 0), 0);
    for (const auto& [rec, producer] : {std::pair{1, "0000003"}, std::pair{2, "0000001"}}) {
        ASSERT_EQ(z4go(hTowHurt, rec), 0);
        z4writeStr(QString::fromLatin1(producer), hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("PROD")));
        z4flushRec(hTowHurt);
    }
    struct Sale {
        const char* goods;
        const char* date;
        double qty, price, cost;
    };
    int idf = 50;
    for (const Sale& l : {Sale{"0000011", "20260310", 2, 10, 6}, Sale{"0000012", "20260311", 1, 5, 4},
                          Sale{"0000013", "20260312", 3, 2, 1}, Sale{"0000011", "20251110", 7, 10, 6}})
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", QStringLiteral("%1").arg(++idf, 7, 10, QLatin1Char('0'))},
                {"POZ", "0001"},
                {"IDT", l.goods},
                {"IDM", "001"},
                {"CDATA", fm4dayNumber(fm4dateValue(QString::fromLatin1(l.date)))},
                {"ILOSC", l.qty},
                {"CENA", l.price},
                {"EXVAL", l.cost},
                {"RDOK", "W"},
                {"PM", "-H"}});
    fl4closeAll();
    code4initUndo(dbEngine);
    dbEngine = nullptr;

    struct Case {
        const char* args; // warehouse, period, threshold, mark, flags
        QStringList rows; // IDDK and SUM
        const char* totals; // NTab(5) and NTab(6)
    };
    const Case cases[] = {
        {"1,20260101,20261231,0,,2", {"0000001 5.00", "0000003 20.00"}, "31 19"},
        {"1,20260101,20261231,0,,1", {"0000001 4.00", "0000003 12.00"}, "31 19"},
        {"0,20260101,20261231,0,,0", {"0000001 1.00", "0000003 8.00"}, "31 19"},
        // Flag 8: the goods of selected producers alone in the totals.
        {"1,20260101,20261231,0,,10", {"0000001 5.00", "0000003 20.00"}, "25 16"},
        {"1,20260101,20261231,0,X,10", {}, "0 0"},
        {"1,20260101,20261231,0,X,2", {}, "31 19"},
        // Warehouse 2 has no sales; the whole of 2025 and 2026.
        {"2,20260101,20261231,0,,2", {"0000001 0.00", "0000003 0.00"}, "0 0"},
        {"1,20250101,20261231,0,,2", {"0000001 5.00", "0000003 90.00"}, "101 61"},
        // The threshold leaves the table whole; the report's order shows those reaching it.
        {"1,20260101,20261231,10,,2", {"0000001 5.00", "0000003 20.00"}, "31 19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ReportBuilder b;
        b.title("Sprzedaż wg producentów");
        const std::string script = std::string("{#CREATEDKTMPDB_1}{#PREPAREDKTMPDB_2(") + c.args + ",5)}";
        b.startScript(script.c_str());
        b.table("DKTMP", "DKTMP.DBF");
        for (const char* t : {"TOW_DOK", "TOW_SYS", "OSOBY", "TOW_HURT", "MAGAZYNY"})
            b.table(t, (std::string(t) + ".DBF").c_str());
        b.cell(b.band(1, 500), 0, 0, 9000, 400, "Razem [{NTab(6)} {NTab(5)}]");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/P.vqr")).toStdString()));
        PrCommand_Change(QStringLiteral("<R RP7GPRINT,P.vqr , , 0,Dokument,0>"));
        runFirstJob();
        EXPECT_EQ(dkTmp(), c.rows);
        QString text;
        ASSERT_TRUE(printedText(text));
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("Razem [%1]").arg(QLatin1String(c.totals))))
            << text.toStdString();
        // The table's order: the largest figure first, those below the threshold left out.
        QStringList ordered;
        const double threshold = QString::fromLatin1(c.args).section(QLatin1Char(','), 3, 3).toDouble();
        for (const QString& row : c.rows)
            if (row.section(QLatin1Char(' '), 1).toDouble() >= threshold) ordered.prepend(row);
        EXPECT_EQ(localRows(QStringLiteral("DKTMP"), 1, 2, "DKTMP"), ordered);
        runActions();
    }
}
