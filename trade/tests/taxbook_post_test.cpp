// Posting documents into the ledger: the entry each class makes, the daily retail entry,
// the sums rows kept in step (equal to their recomputation and to the test's own
// arithmetic), the refusals that write nothing, and a write failing in the middle.
#include "trade/tests/taxbook_fixture.h"

#include "trade/T_TRANS.h"

#include <QFileInfo>

#include <map>

using namespace tradetest;
using namespace taxtest;

namespace {

// What an entry holds: the columns PRZYCH1, ZAK, KOSZTYZAK, REKLAMA, WYDATKI and the VAT
// sums N22, V22, N7, V7, 0, ZW.
struct Amounts {
    // The order is a contract. The brace lists in the tests and in amountsOf fill these fields by
    // position, so {200} sets PRZYCH1 and leaves the other ten at 0. A new field needs its place
    // in amountsOf, expectAmounts, columnsOf or vatOf, and the count of 11 in plus.
    double przych1 = 0, zak = 0, koszty = 0, reklama = 0, wydatki = 0;
    double n22 = 0, v22 = 0, n7 = 0, v7 = 0, zero = 0, zw = 0;
};

// Posts documents through the same calls as the program and reads the ledger back by record
// number. The readers move the current record of hKpir or hDokument and leave it there, and
// several tests read further fields from that record, so the order of the helper calls matters.
class TaxbookPostTest : public LedgerFixture {
protected:
    // Posts one document in a posting section of its own. The result is -100 when the section
    // cannot begin, which keeps that case apart from a refusal (-1 in the tests below).
    std::int16_t post(std::int32_t rec)
    {
        if (tb4BeginPosting(false) != 0) return -100;
        const std::int16_t r = tb4PostDocument(tb4Company, rec);
        // The section is ended whatever the posting returned, or the next post would start inside
        // it. It gets false for TB4_FAILED and true for other results, a refusal included.
        const std::int16_t ended = tb4EndPosting(r != TB4_FAILED);
        // An error in ending the section hides the posting's own result, so a 0 from here means
        // that both went well.
        return ended != 0 ? ended : r;
    }
    // The entry of a document (by its id), 0 when none.
    std::int32_t entryOf(std::int32_t idf)
    {
        z4setFilterExpr(hKpir, QString());
        // The key joins the branch to the document id, so the same id in another branch is not
        // found. A daily retail entry is looked up by its date instead, through
        // tb4DailyRetailEntry.
        return z4seek(hKpir, QStringLiteral("TaxbookIDF"), dbf4keyTaxbookIDF(fl4.branchId, idf)) == 0 ? z4recNo(hKpir)
                                                                                                      : 0;
    }
    // Leaves hKpir on rec; callers go on to read REJ and other fields of the same entry without
    // another z4go.
    Amounts amountsOf(std::int32_t rec)
    {
        z4go(hKpir, rec);
        const auto d = [](int f) { return z4readDouble(hKpir, f); };
        // Same order as the fields of Amounts; two columns swapped here would put figures under
        // the wrong names without a compile error.
        return {d(F_KP_PRZYCH1), d(F_KP_ZAK),    d(F_KP_KOSZTYZAK), d(F_KP_REKLAMA), d(F_KP_WYDATKI), d(F_KP_SUM_N22),
                d(F_KP_SUM_V22), d(F_KP_SUM_N7), d(F_KP_SUM_V7),    d(F_KP_SUM_0),   d(F_KP_SUM_ZW)};
    }
    // Compares with the small tolerance of EXPECT_DOUBLE_EQ, since sums such as 44 - 22 + 6.60
    // need not come out bit for bit alike. The checks are non-fatal, so one run shows each column
    // that differs.
    static void expectAmounts(const Amounts& a, const Amounts& b)
    {
        EXPECT_DOUBLE_EQ(a.przych1, b.przych1);
        EXPECT_DOUBLE_EQ(a.zak, b.zak);
        EXPECT_DOUBLE_EQ(a.koszty, b.koszty);
        EXPECT_DOUBLE_EQ(a.reklama, b.reklama);
        EXPECT_DOUBLE_EQ(a.wydatki, b.wydatki);
        EXPECT_DOUBLE_EQ(a.n22, b.n22);
        EXPECT_DOUBLE_EQ(a.v22, b.v22);
        EXPECT_DOUBLE_EQ(a.n7, b.n7);
        EXPECT_DOUBLE_EQ(a.v7, b.v7);
        EXPECT_DOUBLE_EQ(a.zero, b.zero);
        EXPECT_DOUBLE_EQ(a.zw, b.zw);
    }
    // Reads the mark from the document itself, not from the ledger: switch 10 of the unpacked
    // flags. It leaves hDokument on rec.
    bool postedMark(std::int32_t rec)
    {
        z4go(hDokument, rec);
        docFlags f;
        df4unpackFlags(z4readStr(hDokument, F_DK_FLAGS), f);
        return f.sw[10] != 0;
    }
    // Every "-S" row of the months as it stands, then as the recomputation makes it.
    std::map<std::int32_t, Amounts> sumsRows()
    {
        // Walks the table by record number, with no index or month condition, so rows of other
        // months and registers are taken too. The record number is the key, which lets two
        // snapshots be matched row by row.
        std::map<std::int32_t, Amounts> rows;
        for (std::int32_t r = 1; r <= z4recCount(hKpir); ++r) {
            z4go(hKpir, r);
            if (!z4deleted(hKpir) && z4readStr(hKpir, F_KP_TYP) == QLatin1String("-S")) rows[r] = amountsOf(r);
        }
        return rows;
    }
    // Checks that the sums kept up by posting equal those made from scratch. The months are really
    // recomputed in the table, so what follows in a test starts from the recomputed rows.
    void expectSumsAsRecomputed(const std::vector<const char*>& months)
    {
        // Taken before the recomputation, which writes to the same rows; a later snapshot would
        // compare the new sums with themselves.
        const std::map<std::int32_t, Amounts> kept = sumsRows();
        for (const char* m : months) ASSERT_EQ(tb4RecalcMonthSums(tb4Company, QString::fromLatin1(m)), 0);
        const std::map<std::int32_t, Amounts> again = sumsRows();
        // A recomputation that adds or drops a sums row fails here, before the rows are paired by
        // record number.
        ASSERT_EQ(kept.size(), again.size());
        for (const auto& [rec, a] : kept) {
            SCOPED_TRACE(rec);
            expectAmounts(a, again.at(rec));
        }
    }
    // Register 0 stands for the month's own row; the last argument, false, asks for an existing
    // row without making one.
    Amounts monthRow(const char* month) { return amountsOf(tb4SumsRow(tb4Company, month, 0, false)); }
    Amounts registerRow(const char* month, int reg)
    {
        // A register without a row counts as zeros, so a model with zero sums matches it whether
        // or not the row was made.
        const std::int32_t rec = tb4SumsRow(tb4Company, month, reg, false);
        return rec > 0 ? amountsOf(rec) : Amounts{};
    }
};

// The cases run in order on one ledger and build on one another: corrections name an earlier
// document, entry numbers run on from 1, and the three receipts share a day. Moving or dropping a
// case changes the expected figures of those after it.
TEST_F(TaxbookPostTest, EachClassMakesItsEntryAndTheSumsRowsFollow)
{
    using L = Line;
    const std::int32_t a = ids::goodsA, b = ids::goodsB;
    struct Case {
        const char* name;
        Doc doc;
        // The whole entry after the posting, not the document's share. The receipts of 16 March
        // show the day growing: 12.21 gross is 10.01 + 2.20, then 12.19 adds 9.99 + 2.20 to give
        // 20.00 and 4.40, then 12.20 brings it to 30.00 and 6.60. A correction holds the
        // difference: quantity 2 to 1 at 100.00 gives -100 and -22.
        Amounts entry;
        const char* typ; // "XX", "XXU" (the day's entry)
        // The three receipts keep number 3 because they share one entry, so the purchase after
        // them gets 4.
        int number;
        // Three digits as stored in the ledger; empty for a document that belongs to no register.
        const char* rej;
        const char* date;
        const char* opis;
    } cases[] = {
        {"invoice",
         {"V", 1, "20240315", {L{a, 2, 100.00}}},
         {200, 0, 0, 0, 0, 200, 44},
         "XX",
         1,
         "001",
         "20240315",
         "Sprzedaż"},
        {"its correction to quantity 1",
         {"A", 2, "20240318", {L{a, 1, 100.00}}, 1},
         {-100, 0, 0, 0, 0, -100, -22},
         "XX",
         2,
         "001",
         "20240318",
         "Korekta sprzedaży"},
        // Gross receipts: 10.00 net is 12.20 gross, 12.21 and 12.19 by the line's flags.
        {"gross receipt, 0.01 up",
         {"G", 3, "20240316", {L{a, 1, 10.00, 2, "1"}}, 0, true, true},
         {10.01, 0, 0, 0, 0, 10.01, 2.20},
         "XXU",
         3,
         "001",
         "20240316",
         "Sprzedaż detaliczna"},
        {"gross receipt, 0.01 down, the same day's entry",
         {"G", 4, "20240316", {L{a, 1, 10.00, 2, "2"}}, 0, true, true},
         {20.00, 0, 0, 0, 0, 20.00, 4.40},
         "XXU",
         3,
         "001",
         "20240316",
         "Sprzedaż detaliczna"},
        {"gross receipt, as computed",
         {"G", 5, "20240316", {L{a, 1, 10.00, 2, "0"}}, 0, true, true},
         {30.00, 0, 0, 0, 0, 30.00, 6.60},
         "XXU",
         3,
         "001",
         "20240316",
         "Sprzedaż detaliczna"},
        {"purchase: goods booked 1 and 7, dated by DATA2",
         {"D", 6, "20240310", {L{a, 10, 2.00}, L{b, 5, 1.00}}, 0, true, false, false, false, "20240312", "ZP"},
         {0, 20, 0, 0, 5, 25, 5.50},
         "XX",
         4,
         "002",
         "20240312",
         "Zakup towarów"},
        {"purchase correction",
         {"T", 7, "20240313", {L{a, 8, 2.00}, L{b, 5, 1.00}}, 6, true, false, false, false, "20240313", "ZK"},
         {0, -4, 0, 0, 0, -4, -0.88},
         "XX",
         5,
         "002",
         "20240313",
         ""},
        {"out of the register (switch 10)",
         {"V", 8, "20240319", {L{a, 1, 100.00}}, 0, true, false, true},
         {100},
         "XX",
         6,
         "",
         "20240319",
         "Sprzedaż"},
        {"lines without goods, or with goods gone",
         {"V", 9, "20240319", {L{0, 3, 10.00}, L{99, 2, 10.00}}},
         {},
         "XX",
         7,
         "001",
         "20240319",
         "Sprzedaż"},
        {"a bill at 7%, a zero rate and an exempt line; 4% fills no VAT field",
         {"R", 10, "20240320", {L{a, 1, 10.00, 1}, L{a, 1, 20.00, 4}, L{a, 1, 30.00, 3}, L{a, 1, 40.00, 5}}},
         {100, 0, 0, 0, 0, 0, 0, 10.00, 0.70, 20.00, 30.00},
         "XX",
         8,
         "001",
         "20240320",
         "Sprzedaż"},
    };
    // The test's own model of the sums rows: the month's columns, each register's VAT sums.
    Amounts month{};
    // Registers are keyed by their text ("001"), the day's earlier amounts by date. A key not met
    // before starts as zeros, which suits the first document of a register or a day.
    std::map<QString, Amounts> registers, dailyBefore;
    // The model keeps the two halves of an entry apart: the month row is checked for its five
    // columns, a register row for its six VAT sums.
    const auto columnsOf = [](const Amounts& a) { return Amounts{a.przych1, a.zak, a.koszty, a.reklama, a.wydatki}; };
    const auto vatOf = [](const Amounts& a) { return Amounts{0, 0, 0, 0, 0, a.n22, a.v22, a.n7, a.v7, a.zero, a.zw}; };
    // Adds b to a copy of a, or takes it away when sign is -1; neither argument of the caller
    // changes.
    const auto plus = [](Amounts a, const Amounts& b, double sign) {
        double* x = &a.przych1;
        const double* y = &b.przych1;
        for (int i = 0; i < 11; ++i) x[i] += sign * y[i];
        return a;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t rec = addDoc(c.doc);
        ASSERT_GT(rec, 0);
        ASSERT_EQ(post(rec), 0);
        EXPECT_TRUE(postedMark(rec));
        z4go(hDokument, rec);
        // Posting saves the document, which moves its save counter on by one. RefusalsWriteNothing
        // covers the step from E999 to E001.
        EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("E042"));
        // A daily entry gathers several documents, so it has to be found by date, not by document
        // id.
        const bool daily = QLatin1String(c.typ) == QLatin1String("XXU");
        std::int32_t entry = 0;
        if (daily) {
            entry = tb4DailyRetailEntry(tb4Company, QString::fromLatin1(c.date), false);
        } else {
            entry = entryOf(c.doc.idf);
        }
        ASSERT_GT(entry, 0);
        const Amounts was = amountsOf(entry);
        expectAmounts(was, c.entry);
        z4go(hKpir, entry);
        EXPECT_EQ(z4readStr(hKpir, F_KP_TYP), QString::fromLatin1(c.typ));
        EXPECT_EQ(z4readLong(hKpir, F_KP_NR), c.number);
        EXPECT_EQ(z4readStr(hKpir, F_KP_REJ), QString::fromLatin1(c.rej));
        EXPECT_EQ(z4readDate(hKpir, F_KP_DATA), QString::fromLatin1(c.date));
        EXPECT_EQ(z4readStr(hKpir, F_KP_OPIS), QString::fromUtf8(c.opis));
        EXPECT_EQ(z4readStr(hKpir, F_KP_FLAGS), QStringLiteral("1"));
        if (!daily) {
            // Relies on hDokument still standing on the document from the z4go above.
            EXPECT_EQ(z4readStr(hKpir, F_KP_NRDOK), z4readStr(hDokument, F_DK_NUMER));
            // In an entry GRUPA tells purchases and their corrections (2) from the other documents
            // here (1); in the year row the same column holds the number of the open month.
            EXPECT_EQ(z4readLong(hKpir, F_KP_GRUPA), c.doc.kind[0] == 'D' || c.doc.kind[0] == 'T' ? 2 : 1);
            EXPECT_EQ(z4readChars(hKpir, F_KP_KE), a4scrambleUser());
            EXPECT_EQ(a4unscrambleName(z4readChars(hKpir, F_KP_KE)).trimmed(), QStringLiteral("ANNA NOWAK"));
            // Matters for the bill in the last case: its 40.00 at 4% counts in PRZYCH1 (10 + 20 +
            // 30 + 40 = 100), yet its own net column stays at 0.
            EXPECT_EQ(z4readDouble(hKpir, F_KP_SUM_N4), 0.0);
        } else {
            EXPECT_EQ(z4readStr(hKpir, F_KP_NRDOK), QStringLiteral("Utarg dzienny"));
        }
        // What the document added, against the model and the recomputation.
        const Amounts added = daily ? plus(c.entry, dailyBefore[QString::fromLatin1(c.date)], -1) : c.entry;
        // Updated after the difference is taken. For the second receipt that difference is 20.00 -
        // 10.01 = 9.99 net and 4.40 - 2.20 = 2.20 VAT; adding the full entry again would count the
        // first receipt twice.
        if (daily) dailyBefore[QString::fromLatin1(c.date)] = c.entry;
        month = plus(month, columnsOf(added), 1);
        // An invoice outside the registers still adds its 100 to the month's columns above, but to
        // no register.
        if (*c.rej)
            registers[QString::fromLatin1(c.rej)] = plus(registers[QString::fromLatin1(c.rej)], vatOf(added), 1);
        expectAmounts(columnsOf(monthRow("20240301")), month);
        // Registers met in earlier cases are checked again, so a posting that disturbs another
        // register's row is caught; "001" becomes register 1.
        for (const auto& [reg, sums] : registers) expectAmounts(vatOf(registerRow("20240301", reg.toInt())), sums);
        expectSumsAsRecomputed({"20240301"});
    }
    // The totals by hand: the month row holds the sum of the entries' columns, each
    // register row its VAT sums (the invoice out of the register in none).
    const Amounts m = monthRow("20240301");
    // The three receipts come in once, as their day's 30, and the document without usable goods as
    // 0; the total is 330.
    EXPECT_DOUBLE_EQ(m.przych1, 200 - 100 + 30 + 100 + 0 + 100);
    EXPECT_DOUBLE_EQ(m.zak, 20 - 4);
    // The 5 pieces of goods B at 1.00. Goods A of the same purchase went to ZAK, and the
    // correction changes the quantity of A alone.
    EXPECT_DOUBLE_EQ(m.wydatki, 5);
    const Amounts r1 = registerRow("20240301", 1), r2 = registerRow("20240301", 2);
    // 130 and not 230: the invoice out of the register is in the month row but not here. The
    // bill's amounts are in the 7%, zero and exempt sums.
    EXPECT_DOUBLE_EQ(r1.n22, 200 - 100 + 30);
    EXPECT_DOUBLE_EQ(r1.v22, 44 - 22 + 6.60);
    EXPECT_DOUBLE_EQ(r1.n7, 10.00);
    EXPECT_DOUBLE_EQ(r1.zero, 20.00);
    EXPECT_DOUBLE_EQ(r1.zw, 30.00);
    EXPECT_DOUBLE_EQ(r2.n22, 25 - 4);
    EXPECT_DOUBLE_EQ(r2.v22, 5.50 - 0.88);
    expectSumsAsRecomputed({"20240301"});
}

// The payer setting is switched before the documents are made and posted. The entry must then
// carry its net in PRZYCH1 and zeros in the VAT sums.
TEST_F(TaxbookPostTest, ANonPayersInvoiceHasNoVatNoRegister)
{
    setVatPayer(false);
    const std::int32_t rec = addDoc({"V", 1, "20240315", {Line{ids::goodsA, 2, 100.00}}});
    ASSERT_EQ(post(rec), 0);
    const std::int32_t entry = entryOf(1);
    ASSERT_GT(entry, 0);
    expectAmounts(amountsOf(entry), {200});
    EXPECT_EQ(z4readStr(hKpir, F_KP_REJ), QString());
    // The register row must not exist at all, not merely hold zeros.
    EXPECT_EQ(tb4SumsRow(tb4Company, "20240301", 1, false), 0);
    EXPECT_DOUBLE_EQ(monthRow("20240301").przych1, 200);
    // A non-payer's gross receipt: the column takes the net all the same.
    const std::int32_t receipt = addDoc({"G", 2, "20240316", {Line{ids::goodsA, 1, 10.00, 2, "1"}}, 0, true, true});
    ASSERT_EQ(post(receipt), 0);
    expectAmounts(amountsOf(tb4DailyRetailEntry(tb4Company, "20240316", false)), {10.01});
    expectSumsAsRecomputed({"20240301"});
}

// Compares the raw records of both tables around a refused posting, so even a rewritten field that
// the other tests do not read would show.
TEST_F(TaxbookPostTest, RefusalsWriteNothing)
{
    // Made first but posted last, once its id 5 stands in the ledger through the row written by
    // hand below.
    const std::int32_t ledgered = addDoc({"V", 5, "20240315", {Line{ids::goodsA, 1, 10.00}}});
    ASSERT_GT(z4appendStart(hKpir, 0), -1);
    z4blank(hKpir);
    z4writeStr(fl4.branchId, hKpir, F_KP_IDLAN);
    // Branch and document id are what the ledger is searched by; the row gets no number or
    // amounts, as finding it does not need them.
    z4writeLong(5, hKpir, F_KP_IDF);
    z4writeStr(QStringLiteral("XX"), hKpir, F_KP_TYP);
    z4writeDate(QStringLiteral("20240315"), hKpir, F_KP_DATA);
    ASSERT_GT(z4append(hKpir), 0);
    z4flush(hKpir);
    struct Case {
        const char* name;
        Doc doc;
    } cases[] = {
        {"another branch",
         {"V",
          1,
          "20240315",
          {Line{ids::goodsA, 1, 10.00}},
          0,
          true,
          false,
          false,
          false,
          nullptr,
          nullptr,
          "E041",
          "X"}},
        {"not approved", {"V", 2, "20240315", {Line{ids::goodsA, 1, 10.00}}, 0, false}},
        {"posted", {"V", 3, "20240315", {Line{ids::goodsA, 1, 10.00}}, 0, true, false, false, true}},
        {"a goods issue", {"W", 4, "20240315", {Line{ids::goodsA, 1, 10.00}}}},
    };
    // The snapshots come after addDoc, which itself writes to the documents table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t rec = addDoc(c.doc);
        const auto kpir = rawRecords(dataPath + "KPIR.DBF");
        const auto docs = rawRecords(dataPath + "DOKUMENT.DBF");
        EXPECT_EQ(post(rec), -1);
        EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), kpir);
        EXPECT_EQ(rawRecords(dataPath + "DOKUMENT.DBF"), docs);
        // A refusal must also give back the locks taken on the way, or other workstations would
        // stay shut out.
        EXPECT_EQ(lockHeldMask, 0);
    }
    // A document found in the ledger already is only marked posted.
    const auto kpir = rawRecords(dataPath + "KPIR.DBF");
    // The result is -1 as for the other refusals, although the document does change: it gains the
    // posted mark. For that reason just the ledger is compared here.
    EXPECT_EQ(post(ledgered), -1);
    EXPECT_TRUE(postedMark(ledgered));
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), kpir);
    // The save counter goes on after 999 as 001.
    const std::int32_t old = addDoc(
        {"V", 6, "20240315", {Line{ids::goodsA, 1, 10.00}}, 0, true, false, false, false, nullptr, nullptr, "E999"});
    ASSERT_EQ(post(old), 0);
    z4go(hDokument, old);
    EXPECT_EQ(z4readStr(hDokument, F_DK_CHECK), QStringLiteral("E001"));
}

// The lock is held by a separate process with its own workstation and user, so the posting meets a
// conflict like the one between two real stations. The peer answers a command with one line, and
// its "ready" has to be read before the first command.
TEST_F(TaxbookPostTest, ADocumentHeldByAnotherWorkstationIsRefused)
{
    const std::int32_t rec = addDoc({"V", 1, "20240315", {Line{ids::goodsA, 1, 10.00}}});
    testsupport::PeerProcess other;
    ASSERT_TRUE(
        other.start(QStringLiteral("journal_peer"), {dir.path(), QStringLiteral("STAN2"), QStringLiteral("JAN")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(other.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), QStringLiteral("locked 0"));
    const auto kpir = rawRecords(dataPath + "KPIR.DBF");
    const auto docs = rawRecords(dataPath + "DOKUMENT.DBF");
    EXPECT_EQ(post(rec), -1);
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), kpir);
    EXPECT_EQ(rawRecords(dataPath + "DOKUMENT.DBF"), docs);
    other.finish();
    // With the peer gone the same document posts, so the refusal left no mark or lock that would
    // stand in its way.
    EXPECT_EQ(post(rec), 0);
}

// A write failing in the middle of an operation of three documents: the operation is
// rolled back, its section ended.
TEST_F(TaxbookPostTest, AWriteFailingMidPostingIsRolledBack)
{
    ASSERT_EQ(tb4OpenMonth(tb4Company, "20240301", false), 1); // the windowless posting's month
    const std::int32_t one = addDoc({"V", 1, "20240315", {Line{ids::goodsA, 2, 100.00}}});
    const std::int32_t two = addDoc({"G", 2, "20240316", {Line{ids::goodsA, 1, 10.00}}});
    const std::int32_t three = addDoc({"D", 3, "20240316", {Line{ids::goodsB, 4, 1.00}}});
    // Posted before the snapshot, so the ledger already holds an entry and sums rows for March,
    // and a rollback has old values to restore as well as new rows to remove.
    ASSERT_EQ(post(addDoc({"V", 4, "20240301", {Line{ids::goodsA, 1, 1.00}}})), 0);
    z4flush(0);
    const auto kpir = rawRecords(dataPath + "KPIR.DBF");
    const auto docs = rawRecords(dataPath + "DOKUMENT.DBF");
    // Failures at an early and at later row writes of the operation, so the rollback is tried with
    // little and with more already changed.
    for (int n : {1, 4, 6}) {
        SCOPED_TRACE(n);
        tb4failRowWriteForTests(n);
        const tb4PostResult r = tb4PostDocuments(tb4Company, {one, two, three}, true);
        // Switched off straight after the call, so no later write in the test can fail by it.
        tb4failRowWriteForTests(0);
        EXPECT_EQ(r.result, TB4_FAILED);
        // Documents that went through before the failing write do not count: the three stand or
        // fall together.
        EXPECT_EQ(r.posted, 0);
        // Entries added and then rolled back may stay in the ledger file as removed records. The
        // documents table gains no records in a posting, so it has to match exactly.
        EXPECT_TRUE(sameOrRemoved(kpir, rawRecords(dataPath + "KPIR.DBF")));
        EXPECT_EQ(rawRecords(dataPath + "DOKUMENT.DBF"), docs);
        EXPECT_EQ(lockHeldMask, 0);
        EXPECT_FALSE(tr4InJournal());
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
    }
    // The same three documents post now, which they could not if the rollback had left one marked
    // as posted or still in the ledger.
    const tb4PostResult r = tb4PostDocuments(tb4Company, {one, two, three}, true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.posted, 3);
    expectSumsAsRecomputed({"20240301"});
}

// A day recomputed from its receipts: each receipt read as net or gross by its own flag,
// the day the sum of its receipts; the month row's PRZYCH1 stays the sum of the month's
// entries.
TEST_F(TaxbookPostTest, RecomputingADayKeepsTheMonthInStep)
{
    using L = Line;
    const std::int32_t a = ids::goodsA, b = ids::goodsB;
    struct Case {
        const char* name;
        const char* date;
        std::vector<Doc> receipts; // the first posted before the recomputation
        // The number of receipts the recomputation reports for the day, the one already posted
        // included.
        int count;
        double net, vat; // by hand
    } cases[] = {
        // 10 + 35 + 20 net at 22 %.
        {"net receipts",
         "20240316",
         {{"G", 1, "20240316", {L{a, 1, 10.00}}},
          {"G", 2, "20240316", {L{a, 3, 10.00}, L{b, 1, 5.00}}},
          {"G", 3, "20240316", {L{a, 2, 10.00}}}},
         3,
         65.00,
         14.30},
        // A net 100.00 and a gross receipt of 100.00 net (122.00 gross): 200.00 net, 44.00 VAT.
        {"a net and a gross receipt",
         "20240317",
         {{"G", 5, "20240317", {L{a, 1, 100.00}}}, {"G", 6, "20240317", {L{a, 1, 100.00, 2, "0"}}, 0, true, true}},
         2,
         200.00,
         44.00},
    };
    // An entry that is no receipt, so the month row has something beyond the days being
    // recomputed: 7.00, then 72.00 after the first day and 272.00 after the second.
    ASSERT_EQ(post(addDoc({"V", 4, "20240320", {Line{ids::goodsA, 1, 7.00}}})), 0);
    double month = 7.00;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(post(addDoc(c.receipts.front())), 0);
        // These are added but not posted; the recomputation has to find them among the documents
        // by their date.
        for (std::size_t i = 1; i < c.receipts.size(); ++i) addDoc(c.receipts[i]);
        // The recomputation runs inside a posting section, and the daily entry is read after the
        // section has ended.
        ASSERT_EQ(tb4BeginPosting(true), 0);
        EXPECT_EQ(tb4RecalcDailyRetail(tb4Company, c.date), c.count);
        EXPECT_EQ(tb4RecalcDailyRetail(tb4Company, c.date), 0); // once a run
        ASSERT_EQ(tb4EndPosting(), 0);
        const Amounts daily = amountsOf(tb4DailyRetailEntry(tb4Company, c.date, false));
        EXPECT_DOUBLE_EQ(daily.przych1, c.net);
        EXPECT_DOUBLE_EQ(daily.n22, c.net);
        EXPECT_DOUBLE_EQ(daily.v22, c.vat);
        month += c.net;
        EXPECT_DOUBLE_EQ(monthRow("20240301").przych1, month);
        expectSumsAsRecomputed({"20240301"});
    }
}

} // namespace

// The posting without a window writes into the month open for editing only: a document of
// another month, or of the month once it is closed, is refused and nothing is written.
TEST_F(TaxbookPostTest, TheWindowlessPostingWritesIntoTheOpenMonthOnly)
{
    const std::int32_t march = addDoc({"V", 1, "20240315", {Line{ids::goodsA, 2, 100.00}}});
    const std::int32_t april = addDoc({"V", 2, "20240402", {Line{ids::goodsA, 1, 10.00}}});
    // Dated in March but held back until the month is closed, so its refusal comes from the
    // closing and not from an earlier posting.
    const std::int32_t later = addDoc({"V", 3, "20240320", {Line{ids::goodsA, 1, 5.00}}});
    // Nothing open: all refused.
    z4flush(0);
    auto kpir = rawRecords(dataPath + "KPIR.DBF");
    tb4PostResult r = tb4PostDocuments(tb4Company, {march, april}, true);
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.refused, 2);
    z4flush(0);
    EXPECT_TRUE(sameOrRemoved(kpir, rawRecords(dataPath + "KPIR.DBF")));
    // March open: its document posted, April's refused.
    ASSERT_EQ(tb4OpenMonth(tb4Company, "20240301", false), 1);
    // The same pair as before: a refusal leaves a document free to be posted later, and one
    // refused document does not stop the other or turn the result into a failure.
    r = tb4PostDocuments(tb4Company, {march, april}, true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(r.refused, 1);
    EXPECT_GT(entryOf(1), 0);
    EXPECT_EQ(entryOf(2), 0);
    // March closed: a document of March refused; the month stays closed.
    ASSERT_EQ(tb4CloseMonthData(tb4Company, "20240301"), 0);
    z4flush(0);
    kpir = rawRecords(dataPath + "KPIR.DBF");
    r = tb4PostDocuments(tb4Company, {later}, true);
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.refused, 1);
    z4flush(0);
    EXPECT_EQ(rawRecords(dataPath + "KPIR.DBF"), kpir);
    EXPECT_EQ(tb4MonthState(tb4Company, "20240301"), -1);
    // The document has to stay unmarked too; marked as posted without an entry, it would be
    // refused even after the month was opened again.
    EXPECT_FALSE(postedMark(later));
}
