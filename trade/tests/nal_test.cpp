// Receivables: signed amounts of documents under both sign conventions, the balance and
// overdue balance of an account less its overpayment, NADPLATY read and written, the
// texts of payment kinds, and the automatic settlement that does nothing.
#include "trade_fixture.h"
#include "trade/tests/test_values.h"

#include "trade/T3_NAL.h"

using namespace tradetest;

namespace {

// Builds small sets of documents and overpayments through the table layer, then checks what the
// nal4 functions make of them. The fixture opens the tables and clears the module's state, and
// doc() adds one document at a time for the seeded client. Tests of a single document move
// DOKUMENT to it first, since the amount functions take no argument and read the current record.
// Balance tests instead name branch, contractor and account, and let nal4Saldo walk the table
// itself. Account numbers keep unrelated documents apart within one test.
class Receivables : public TradeFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so numbering restarts at 10 every
    // time.
    std::int32_t nextId = 10;

    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        // NADPLATY is made alone first (a table created on the way closes the others).
        fl4closeAll();
        // Once the file exists, opening it again below creates nothing, so the tables opened by
        // openTables() stay open.
        ASSERT_NE(openInPasses([] { return dbf4openNadplaty(hNadplaty, 0); }), 0);
        ASSERT_TRUE(openTables());
        ASSERT_NE(dbf4openNadplaty(hNadplaty, 0), 0);
        nal4resetForTests();
    }

    // A receivable ("+") or liability ("-") of the client on an account.
    std::int32_t doc(char sign, double gross, double paid, const QString& due, int account = 1)
    {
        // The braced list is evaluated left to right, so NUMER sees the counter already raised:
        // the first document has IDF 10 and NUMER "FV/11". The sign reaches the record only
        // through NALTYP, as "N_+" or "N_-"; gross and paid are stored exactly as given.
        return append(hDokument,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", nextId++},
                       {"IDDK2", ids::client},
                       {"RDOK", QStringLiteral("V")},
                       {"NUMER", QStringLiteral("FV/%1").arg(nextId)},
                       {"SBRUTTO", gross},
                       {"SPLATA", paid},
                       {"KONTO", account},
                       {"CDATAP", day(due)},
                       {"NALTYP", QStringLiteral("N_%1").arg(QLatin1Char(sign))}});
    }
};

TEST_F(Receivables, SignedAmountsUnderBothConventions)
{
    // The sign of the result follows NALTYP, not the stored amount: "-" with 100 or -100 gives
    // -100 both times, and "+" gives 100 both times.
    struct Case {
        char sign;
        double gross, paid, kwota, splata;
    } cases[] = {
        {'-', 100.0, 40.0, -100.0, -40.0},
        {'-', -100.0, -40.0, -100.0, -40.0},
        {'+', 100.0, 40.0, 100.0, 40.0},
        {'+', -100.0, -40.0, 100.0, 40.0},
    };
    for (const Case& c : cases) {
        const std::int32_t rec = doc(c.sign, c.gross, c.paid, QStringLiteral("20240401"));
        ASSERT_EQ(z4go(hDokument, rec), 0);
        EXPECT_EQ(nal4Kwota(), m(c.kwota)) << c.sign << c.gross;
        EXPECT_EQ(nal4Splata(), m(c.splata)) << c.sign << c.gross;
    }
}

TEST_F(Receivables, LiabilityCountsTheSameUnderBothConventions)
{
    // Each convention has an account of its own, so the first document does not enter the second
    // balance. Both must give -100 - (-40) = -60.
    for (int account : {2, 3}) {
        const double sign = account == 2 ? 1.0 : -1.0;
        SCOPED_TRACE(sign);
        doc('-', 100.0 * sign, 40.0 * sign, QStringLiteral("20240401"), account);
        Money balance, overdue;
        EXPECT_EQ(nal4Saldo(fl4.branchId, ids::client, account, balance, overdue), 0);
        EXPECT_EQ(balance, m(-60.0));
        EXPECT_EQ(overdue, Money());
    }
}

TEST_F(Receivables, PaidDocumentIsNotOpenAndOverpaymentComesOff)
{
    doc('+', 80.0, 80.0, QStringLiteral("20240101")); // paid in full
    doc('+', 100.0, 0.0, QStringLiteral("20240301")); // overdue
    doc('+', 70.0, 20.0, QStringLiteral("20240410")); // not yet due
    doc('+', 500.0, 0.0, QStringLiteral("20240301"), 2); // another account
    ASSERT_EQ(nal4SetNadplata(m(50.0), fl4.branchId, ids::client, 1), 0);

    // The current record and the order of DOKUMENT survive the walk.
    QString tag = QStringLiteral("DokNumer");
    // A known order and record are set beforehand so that the checks after nal4Saldo can tell
    // whether it put both back.
    ASSERT_EQ(z4setRange(hDokument, RANGE_NONE, tag, QString(), QString()), 0);
    ASSERT_EQ(z4go(hDokument, 1), 0);

    Money balance, overdue;
    EXPECT_EQ(nal4Saldo(fl4.branchId, ids::client, 1, balance, overdue), 0);
    EXPECT_EQ(balance, m(100.0)); // 100 + 50 less the overpayment of 50
    // Only the document of 1 March is overdue, and the whole overpayment comes off this figure
    // too: 100 - 50 = 50.
    EXPECT_EQ(overdue, m(50.0));
    EXPECT_EQ(z4recNo(hDokument), 1);
    EXPECT_EQ(dbRanges[hDokument].tag, tag);

    // Account 0 walks every account; its overpayment is the contractor's first record.
    EXPECT_EQ(nal4Saldo(fl4.branchId, ids::client, 0, balance, overdue), 0);
    // Open amounts are 100 + 50 + 500 = 650, less 50; overdue ones are 100 + 500 = 600, less 50.
    EXPECT_EQ(balance, m(600.0));
    EXPECT_EQ(overdue, m(550.0));

    Money none, noneOverdue;
    EXPECT_EQ(nal4Saldo(fl4.branchId, ids::supplier, 1, none, noneOverdue), 0);
    EXPECT_EQ(none, Money());
}

TEST_F(Receivables, OverpaymentsAreStoredPerAccount)
{
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::client, 1), Money());
    // Account 3 is stored before account 1, so a lookup has to match the account and not just the
    // contractor.
    nal4SetNadplata(m(12.5), fl4.branchId, ids::client, 3);
    nal4SetNadplata(m(7.0), fl4.branchId, ids::client, 1);
    nal4SetNadplata(m(8.25), fl4.branchId, ids::client, 1); // rewrites its record
    EXPECT_EQ(z4recCount(hNadplaty), 2);
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::client, 1), m(8.25));
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::client, 3), m(12.5));
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::client, 2), Money());
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::supplier, 0), Money());

    fl4close(hNadplaty);
    hNadplaty = 0;
    // With the table closed and its handle 0, the read gives zero rather than the stored 8.25, and
    // the write returns 0, the same result as a successful store.
    EXPECT_EQ(nal4GetNadplata(fl4.branchId, ids::client, 1), Money());
    EXPECT_EQ(nal4SetNadplata(m(1.0), fl4.branchId, ids::client, 1), 0);
}

TEST_F(Receivables, PaymentKindTexts)
{
    // Spaces around the kind and its letter case do not matter. After K, a trailing N separates KP
    // and KW from BP and BW; G gives one text for either sign, and an unknown or empty kind gives
    // an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {" k+n ", "KP"}, {"K-N", "KW"}, {"K+", "BP"}, {"k-", "BW"}, {"G+", "Got"}, {"G-", "Got"}, {"X", ""}, {"", ""},
    };
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(nal4KasTypText(QString::fromLatin1(kind)), QString::fromLatin1(text)) << kind;
}

TEST_F(Receivables, AutomaticSettlementChangesNothing)
{
    doc('+', 100.0, 0.0, QStringLiteral("20240301"));
    nal4SetNadplata(m(5.0), fl4.branchId, ids::client, 1);
    nal4Init();
    EXPECT_FALSE(nal4AutoSettle());
    auto image = [&](const char* name) {
        QFile f(dataPath + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The images are taken with an open receivable of 100 and an overpayment of 5 in place, so a
    // settlement would have something to change. Comparing whole files covers every field and the
    // record count.
    const QByteArray dok = image("DOKUMENT.DBF"), over = image("NADPLATY.DBF");
    EXPECT_EQ(nal4Settle(fl4.branchId, ids::client, 1, m(100.0)), 0);
    EXPECT_EQ(nal4Resettle(fl4.branchId, ids::client, 1, QStringLiteral("20240101")), 0);
    EXPECT_EQ(nal4RecalcAll(0, 1), 0);
    EXPECT_EQ(image("DOKUMENT.DBF"), dok);
    EXPECT_EQ(image("NADPLATY.DBF"), over);
}

} // namespace
