// The diagnostics program's tests on the seeded data set of the engine's tests: superseded
// contractors (a chain of two versions, a broken chain, a pointer 0, a loop) with their
// references, the settlement sums from their goods lines, the whole stock history.

#include "programs/checkup/AA_EVNT.h"

#include "data/T3_DBF_R.h"
#include "trade/T3_VAT.h"
#include "trade/tests/trade_fixture.h"

#include <tuple>

using namespace tradetest;

namespace {

class Checks : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ASSERT_TRUE(openTablesWith({[] { return sys4Open(0); }, [] { return dbf4openRozlicz(hRozlicz, 0); },
                                    [] { return dbf4openTowRoz(hTowRoz, 0); }}));
        seedAll();
        vat4Load();
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        hRozlicz = hTowRoz = 0;
        TradeFixture::TearDown();
    }
    void contractor(std::int32_t id, const char* name, bool old, std::int32_t newer)
    {
        append(hOsoby,
               {{"IDLAN", fl4.branchId},
                {"IDDK", id},
                {"INDEKS", id + 1000},
                {"NAZWA", QString::fromUtf8(name)},
                {"OLD", old ? QStringLiteral("*") : QString()},
                {"IDFPS", newer}});
    }
    // A field of the record `rec` of the table, trimmed.
    static QString at(dbHndl h, std::int32_t rec, const char* name)
    {
        z4go(h, rec);
        return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(name)));
    }
};

TEST_F(Checks, DocumentTotalsComeFromTheirLinesFromTheDateOn)
{
    const QString b = fl4.branchId;
    const auto doc
        = [&](int idf, const char* kind, const char* date, const char* flags, double net, double gross, int idf2) {
              const std::int32_t rec = append(hDokument,
                                              {{"IDLAN", b},
                                               {"IDF", idf},
                                               {"IDF2", idf2},
                                               {"RDOK", QString::fromLatin1(kind)},
                                               {"FLAGS", QString::fromLatin1(flags)},
                                               {"SNETTO", net},
                                               {"SBRUTTO", gross},
                                               {"NUMWEW", idf}});
              z4go(hDokument, rec);
              z4writeDate(QString::fromLatin1(date), hDokument, 14);
              z4flush(hDokument);
              return rec;
          };
    const auto line = [&](int idf, int poz, double qty, double price, const char* flags) {
        append(hTowDok,
               {{"IDLAN", b},
                {"IDF", idf},
                {"POZ", poz},
                {"IDT", ids::goodsA},
                {"IDM", ids::magMain},
                {"ILOSC", qty},
                {"CENA", price},
                {"VAT", 2},
                {"FLAGS", QString::fromLatin1(flags)}});
    };
    const Money twenty = Money::fromWhole(20), ten = Money::fromWhole(10);
    const Money grossTen = vat4Calc(4, 2, ten) + *Money::fromText(u"0.01");
    struct Case {
        int idf;
        const char* kind;
        const char* date;
        const char* flags;
        double net, gross; // stored
        int idf2;
        Money wantNet, wantGross; // after the test
    };
    const Case cases[] = {
        {501, "V", "20240310", "0", 20, vat4Calc(4, 2, twenty).toDouble(), 0, twenty, vat4Calc(4, 2, twenty)},
        {502, "V", "20240311", "0", 0, 0, 0, Money::fromWhole(5), vat4Calc(4, 2, Money::fromWhole(5))}, // 1.5 x 3.33
        {503, "A", "20240312", "0", 1, 1, 501, Money(), Money()}, // repeats 501's lines: 0
        {504, "R", "20240313", "2", 0, 0, 0, vat4Calc(3, 2, grossTen), grossTen}, // gross prices, a grosz up
        {505, "$", "20240314", "0", 7, 7, 0, Money::fromWhole(7), Money::fromWhole(7)}, // not a checked kind
        {506, "V", "20231231", "0", 7, 7, 0, Money::fromWhole(7), Money::fromWhole(7)}, // before the date
        {507, "V", "20991230", "0", 0, 0, 0, ten, vat4Calc(4, 2, ten)}, // unapproved
        {508, "C", "20240315", "0", 1, 1, 999, Money(), Money()}, // its corrected lines missing: 0
    };
    for (const Case& c : cases) doc(c.idf, c.kind, c.date, c.flags, c.net, c.gross, c.idf2);
    line(501, 1, 1, 12, "0");
    line(501, 2, 2, 4, "0");
    line(502, 1, 1.5, 3.33, "0");
    line(503, 1, 1, 12, "0");
    line(503, 2, 2, 4, "0");
    line(504, 1, 1, 10, "1");
    line(505, 1, 1, 1, "0");
    line(506, 1, 1, 1, "0");
    line(507, 1, 1, 10, "0");
    line(508, 1, 1, 10, "0");
    EXPECT_TRUE(chk4DocSums("20240101"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idf);
        ASSERT_EQ(
            z4seek(hDokument, QStringLiteral("DokIDF"), QStringLiteral("%1").arg(c.idf, 7, 10, QLatin1Char('0')) + b),
            0);
        EXPECT_DOUBLE_EQ(z4readDouble(hDokument, z4fieldNumber(hDokument, "SNETTO")), c.wantNet.toDouble());
        EXPECT_DOUBLE_EQ(z4readDouble(hDokument, z4fieldNumber(hDokument, "SBRUTTO")), c.wantGross.toDouble());
    }
    int missing = 0;
    for (const auto& box : ib7seam::boxes())
        missing += box.title.startsWith("Błąd przy poszukiwaniu pozycji korygowanej");
    EXPECT_EQ(missing, 1);
    // Without a date every document: 506 too; then nothing is left to correct.
    EXPECT_TRUE(chk4DocSums(QString()));
    EXPECT_FALSE(chk4DocSums(QString()));
}

// A goods issue made with its invoice shares the invoice's lines: its totals are those of
// the goods, the invoice's those of goods and services. A goods issue of its own counts
// every line it holds.
TEST_F(Checks, AnInvoicesGoodsIssueSumsItsGoodsLinesOnly)
{
    const QString b = fl4.branchId;
    const Money ten = Money::fromWhole(10), fifteen = Money::fromWhole(15);
    struct Case {
        int idf;
        const char* kind;
        const char* typ;
        Money net; // stored, and what the test leaves
        bool corrected;
    };
    const Case cases[] = {
        {601, "V", "ZWZ-", fifteen, false}, // the invoice: goods and service
        {601, "W", "ZVZ", ten, false}, // its goods issue: the goods
        {602, "W", "Z", ten, true}, // an issue of its own holding a service: both
    };
    for (const Case& c : cases) {
        append(hDokument,
               {{"IDLAN", b},
                {"IDF", c.idf},
                {"RDOK", QString::fromLatin1(c.kind)},
                {"TYP", QString::fromLatin1(c.typ)},
                {"FLAGS", QStringLiteral("0")},
                {"SNETTO", c.net.toDouble()},
                {"SBRUTTO", vat4Calc(4, 2, c.net).toDouble()},
                {"NUMWEW", c.idf}});
    }
    for (const int idf : {601, 602})
        for (const auto& [poz, price, flags] : {std::tuple{1, 10.0, "0"}, std::tuple{2, 5.0, "4"}})
            append(hTowDok,
                   {{"IDLAN", b},
                    {"IDF", idf},
                    {"POZ", poz},
                    {"IDT", ids::goodsA},
                    {"IDM", ids::magMain},
                    {"ILOSC", 1.0},
                    {"CENA", price},
                    {"VAT", 2},
                    {"FLAGS", QString::fromLatin1(flags)}});
    const int fKind = z4fieldNumber(hDokument, "RDOK"), fIdf = z4fieldNumber(hDokument, "IDF");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + std::to_string(c.idf));
        bool found = false;
        for (std::int32_t rec = 1; rec <= z4recCount(hDokument) && !found; ++rec)
            found = z4go(hDokument, rec) == 0 && z4readStr(hDokument, fKind) == QLatin1String(c.kind)
                && z4readLong(hDokument, fIdf) == c.idf;
        ASSERT_TRUE(found);
        EXPECT_EQ(chk4DocSum(b, QStringLiteral("%1").arg(c.idf, 7, 10, QLatin1Char('0')), false), c.corrected);
    }
}

TEST_F(Checks, SupersededContractorsReferencesMoveToTheNewestVersion)
{
    contractor(11, "Stara firma", true, 12); // X -> Z -> Y
    contractor(12, "Pośrednia firma", true, 13);
    contractor(13, "Nowa firma", false, 0);
    contractor(21, "Zerwany łańcuch", true, 22); // 22 is no record
    contractor(31, "Bez wskazania", true, 0);
    contractor(41, "Pętla A", true, 42); // 41 -> 42 -> 41
    contractor(42, "Pętla B", true, 41);
    const QString b = fl4.branchId;
    const std::int32_t cash
        = append(hDokument, {{"IDLAN", b}, {"IDF", 501}, {"IDDK", 11}, {"IDDK2", 11}, {"RDOK", QStringLiteral("$")}});
    const std::int32_t sale
        = append(hDokument, {{"IDLAN", b}, {"IDF", 502}, {"IDDK", 11}, {"IDDK2", 11}, {"RDOK", QStringLiteral("V")}});
    const std::int32_t broken
        = append(hDokument, {{"IDLAN", b}, {"IDF", 503}, {"IDDK", 21}, {"IDDK2", 21}, {"RDOK", QStringLiteral("V")}});
    const std::int32_t kasa = append(hKasa, {{"IDLAN", b}, {"IDDK", 11}, {"KONTO", 1}, {"TYP", QStringLiteral("K")}});
    const std::int32_t lot
        = append(hTowPz, {{"IDLAN", b}, {"IDF", 601}, {"IDT", ids::goodsA}, {"IDD", 11}, {"TYP", QStringLiteral("G")}});
    const std::int32_t settlement = append(hRozlicz, {{"IDLAN", b}, {"IDR", QStringLiteral("000007")}, {"IDD", 11}});
    const std::int32_t goods
        = append(hTowHurt, {{"IDLAN", b}, {"IDT", 77}, {"NAZWA", QStringLiteral("Wyrób")}, {"PROD", 11}});
    ASSERT_EQ(chk4Contractors(), 0);
    struct Case {
        dbHndl h;
        std::int32_t rec;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {hDokument, cash, "IDDK", "0000013"},     {hDokument, cash, "IDDK2", "0000013"}, // kind "$": both
        {hDokument, sale, "IDDK", "0000011"},     {hDokument, sale, "IDDK2", "0000013"},
        {hDokument, broken, "IDDK2", "0000021"}, // a broken chain changes nothing
        {hKasa, kasa, "IDDK", "0000013"},         {hTowPz, lot, "IDD", "0000013"},
        {hRozlicz, settlement, "IDD", "0000013"}, {hTowHurt, goods, "PROD", "0000013"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.h, c.rec, c.field), c.value) << c.field << " of " << c.rec;
    // The broken chain, the pointer 0 and both members of the loop, each named once.
    QStringList named;
    for (const auto& box : ib7seam::boxes())
        if (box.title.contains("posiada błędne wskazanie")) named << box.title.section(')', 0, 0);
    EXPECT_EQ(named, (QStringList{"Kontrahent (1021", "Kontrahent (1031", "Kontrahent (1041", "Kontrahent (1042"}));
}

TEST_F(Checks, SettlementSumsComeFromTheirFAndPLines)
{
    const QString b = fl4.branchId;
    // 000001: F lines of 1.5 x 3.33 (4.995, to the grosz 5.00) and 0.5 x 2.01 (1.005, half to
    // even 1.00, not 1.01), a P line of 2 x 4, an X line;
    // 000002: no lines, sums left over; 000003: right as it stands.
    const std::int32_t first = append(hRozlicz, {{"IDLAN", b}, {"IDR", QStringLiteral("000001")}, {"SUMBF", 1.0}});
    const std::int32_t empty = append(hRozlicz, {{"IDLAN", b}, {"IDR", QStringLiteral("000002")}, {"SUMNF", 3.0}});
    const std::int32_t right = append(hRozlicz, {{"IDLAN", b}, {"IDR", QStringLiteral("000003")}});
    for (const auto& [idr, lp, status, qty, price] :
         std::initializer_list<std::tuple<const char*, int, const char*, double, double>>{
             {"000001", 1, "F", 1.5, 3.33},
             {"000001", 2, "P", 2, 4},
             {"000001", 3, "X", 10, 10},
             {"000001", 4, "F", 0.5, 2.01}})
        append(hTowRoz,
               {{"IDLAN", b},
                {"IDR", QString::fromLatin1(idr)},
                {"LP", lp},
                {"STATUS", QString::fromLatin1(status)},
                {"ILOSC", qty},
                {"CENA", price},
                {"VAT", 2}});
    EXPECT_EQ(chk4SettlementSums(), 2);
    const Money f = Money::fromWhole(6), p = Money::fromWhole(8);
    z4go(hRozlicz, first);
    EXPECT_DOUBLE_EQ(z4readDouble(hRozlicz, z4fieldNumber(hRozlicz, "SUMNF")), f.toDouble());
    EXPECT_DOUBLE_EQ(z4readDouble(hRozlicz, z4fieldNumber(hRozlicz, "SUMBF")), vat4Calc(4, 2, f).toDouble());
    EXPECT_DOUBLE_EQ(z4readDouble(hRozlicz, z4fieldNumber(hRozlicz, "SUMBKW")), vat4Calc(4, 2, p).toDouble());
    EXPECT_GT(vat4Calc(4, 2, f), f); // a real rate
    z4go(hRozlicz, empty);
    EXPECT_EQ(z4readDouble(hRozlicz, z4fieldNumber(hRozlicz, "SUMNF")), 0.0);
    z4go(hRozlicz, right);
    EXPECT_EQ(z4readDouble(hRozlicz, z4fieldNumber(hRozlicz, "SUMBF")), 0.0);
    EXPECT_EQ(chk4SettlementSums(), 0);
}

TEST_F(Checks, TheWholeHistoryIsRecalculatedOnce)
{
    // A receipt and an issue written without their history: the first recount takes the
    // issue from the receipt (its lines rewritten), the second finds nothing to do.
    for (const auto& [idf, qty, kind, pm] : std::initializer_list<std::tuple<int, double, const char*, const char*>>{
             {101, 100.0, "P", "+H"}, {103, 30.0, "W", "-H"}})
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", idf},
                {"POZ", 1},
                {"IDT", ids::goodsA},
                {"IDM", ids::magMain},
                {"CDATA", 45000},
                {"ILOSC", qty},
                {"CENA", 0.4},
                {"EXVAL", 0.0},
                {"RDOK", QString::fromLatin1(kind)},
                {"PM", QString::fromLatin1(pm)}});
    EXPECT_GT(chk4HistoryAll(), 0);
    EXPECT_EQ(chk4HistoryAll(), 0);
}

} // namespace
