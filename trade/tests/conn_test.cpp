// Linked documents without a save: the partner rules over kinds, AutoDokument bits,
// connMode and switches; the partner lookup and the closed-partner test; the goods issue
// at the start of a correction chain; the letters of corrections up to their last one.
#include "trade_fixture.h"

#include "trade/dokconn.h"

#include "data/T3_DEF.h"
#include "platform/text/cp1250.h"

using namespace tradetest;

namespace {

// The tests append both ends of a link straight into the document table, so the numbers, TYP
// letters and flags that tie them together have to agree in the test itself. OpenDok is then
// filled by dok__Load or by hand.
class LinkedDocs : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        // Set after the base set-up, so a refusal box raised during a test is answered with OK and
        // its text can be read from ib7seam::boxes().
        ib7seam::setDefault(IB7_OK);
    }

    // Returns the record number, which z4go, dok__Load and connRecNo work with, not the IDF. In
    // TYP the second letter is the kind at the other end ("SYS" on an O, "SOS" on its Y), and a
    // correction has its letter in fourth place ("SV-B").
    std::int32_t doc(const char* kind, const QString& typ, std::int32_t idf, std::int32_t idf2,
                     const QString& flags = QStringLiteral("00000"))
    {
        return append(hDokument,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", idf},
                       {"IDF2", idf2},
                       {"IDDK", ids::client},
                       {"IDDK2", ids::client},
                       {"IDM", ids::magMain},
                       {"RDOK", QString::fromLatin1(kind)},
                       {"TYP", typ},
                       {"FLAGS", flags},
                       {"NUMER", QStringLiteral("%1/%2").arg(QString::fromLatin1(kind)).arg(idf)}});
    }
    // Packs a FLAGS text with connMode in its word and at most one switch set; -1 leaves the
    // switches clear.
    static QString flagsWith(int sw, std::int16_t connMode = 1)
    {
        docFlags f;
        f.word = connMode;
        if (sw >= 0) f.sw[size_t(sw)] = 1;
        return df4packFlags(f);
    }
};

TEST_F(LinkedDocs, PartnerRules)
{
    // "in" is the partner kind passed to the rules and "partner" the one expected back: empty lets
    // the rules choose, while a given kind stays, as R does for W. The bits come in pairs,
    // generate then approve: for V, 1 gives only generate, 2 only approve, 3 both; R is tested
    // with 12 (4 + 8) and W with 192 (64 + 128).
    struct Case {
        const char* kind;
        const char* in;
        std::int32_t bits;
        std::int16_t connMode;
        const char* connState;
        const char* rozl;
        int sw; // 0 archival, 3 noStockControl, 4 toReceipt, -1 none
        const char* partner;
        bool generate, approve;
    } cases[] = {
        {"V", "", 3, 0, "", "", -1, "W", true, true},        {"V", "", 1, 0, "", "", -1, "W", true, false},
        {"V", "", 2, 0, "", "", -1, "W", false, true},       {"V", "", 3, 1, "S", "", -1, "W", false, true},
        {"V", "", 3, 1, "Z", "", -1, "W", false, false},     {"R", "", 12, 0, "", "", -1, "W", true, true},
        {"R", "", 3, 0, "", "", -1, "W", false, false},      {"G", "", 0, 0, "", "", -1, "W", true, true},
        {"D", "", 4095, 0, "", "", -1, "P", false, false},   {"W", "", 192, 0, "", "", -1, "V", true, true},
        {"W", "R", 64, 0, "", "", -1, "R", true, false},     {"P", "", 0, 0, "", "G0", -1, "D", true, true},
        {"P", "", 4095, 0, "", "F0", -1, "D", false, false}, {"O", "", 0, 0, "", "", -1, "Y", true, true},
        {"A", "", 0, 1, "Z", "", -1, "Z", true, true},       {"C", "", 0, 2, "", "", -1, "Z", true, true},
        {"B", "", 0, 0, "", "", -1, "Z", true, true},        {"V", "", 4095, 0, "", "", 0, "W", false, false},
        {"G", "", 4095, 0, "", "", 3, "W", false, false},    {"A", "", 4095, 0, "", "", 4, "Z", false, false},
        {"K", "X", 4095, 0, "", "", -1, "X", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 bits %2 conn %3 sw %4").arg(c.kind).arg(c.bits).arg(c.connMode).arg(c.sw).toStdString());
        // A fresh record for each row, so a switch or rozlCode from the row before cannot decide
        // this one.
        OpenDok = OpenDokRecord{};
        OpenDok.RDOK = QString::fromLatin1(c.kind);
        OpenDok.connMode = c.connMode;
        OpenDok.connState = QString::fromLatin1(c.connState);
        OpenDok.rozlCode = QString::fromLatin1(c.rozl);
        std::int16_t* sw[] = {&OpenDok.archival, nullptr, nullptr, &OpenDok.noStockControl, &OpenDok.toReceipt};
        // The table is indexed by the switch number and holds null at 1 and 2, so a row may name
        // only 0, 3 or 4, or -1 for none.
        if (c.sw >= 0) *sw[c.sw] = -1;
        dokSettings.autoDokument = c.bits;
        QString kind = QString::fromLatin1(c.in);
        // Both start as true, so a row expecting false shows that the rules cleared it.
        bool generate = true, approve = true;
        dok__ConnRules(kind, generate, approve);
        EXPECT_EQ(kind, QString::fromLatin1(c.partner));
        EXPECT_EQ(generate, c.generate);
        EXPECT_EQ(approve, c.approve);
    }
}

TEST_F(LinkedDocs, CorrectionLetters)
{
    doc("V", QStringLiteral("ZW"), 70, 0);
    const std::int32_t a = doc("A", QStringLiteral("SV-A"), 71, 70);
    doc("A", QStringLiteral("SV-B"), 72, 70);
    // If the deleted SV-F counted, the next letter would be G; if the SV-Z of document 99 counted,
    // it would lie beyond Z. The expected C follows B, the last live correction of 70.
    const std::int32_t deleted = doc("A", QStringLiteral("SV-F"), 73, 70);
    doc("A", QStringLiteral("SV-Z"), 74, 99); // another document's correction
    z4go(hDokument, deleted);
    z4delete(hDokument);
    z4flush(hDokument);
    // Selects a known order first, so that the check after the call can tell whether it was
    // restored.
    QString tag = QStringLiteral("DokNumer");
    z4setRange(hDokument, RANGE_NONE, tag, QString(), QString());

    OpenDok.IDF2 = 70;
    EXPECT_FALSE(dok__NextKorMark());
    EXPECT_EQ(OpenDok.korMark, QStringLiteral("C"));
    EXPECT_EQ(dbRanges[hDokument].tag, tag); // the table's order is put back
    // No correction points at 55, so the letters start at A.
    OpenDok.IDF2 = 55;
    EXPECT_FALSE(dok__NextKorMark());
    EXPECT_EQ(OpenDok.korMark, QStringLiteral("A"));

    // High letters are CP1250 bytes: after 249 ("ů") comes 250 ("ú"), the last one.
    z4go(hDokument, a);
    // The first correction now has the highest letter, above B, although it is the oldest record:
    // the next mark follows the highest byte, not the last record.
    z4writeChars(QStringLiteral("SV-") + QChar(cp1250::toChar(249)), hDokument,
                 z4fieldNumber(hDokument, QStringLiteral("TYP")));
    z4flush(hDokument);
    OpenDok.IDF2 = 70;
    EXPECT_FALSE(dok__NextKorMark());
    EXPECT_EQ(OpenDok.korMark, QString(QChar(cp1250::toChar(250))));
    z4go(hDokument, a);
    z4writeChars(QStringLiteral("SV-") + OpenDok.korMark, hDokument, z4fieldNumber(hDokument, QStringLiteral("TYP")));
    z4flush(hDokument);
    // A is byte 65, so 250 is the 186th letter and nothing is left: the call returns true and
    // empties the mark.
    EXPECT_TRUE(dok__NextKorMark()); // the 187th letter
    EXPECT_TRUE(OpenDok.korMark.isEmpty());
}

TEST_F(LinkedDocs, GoodsIssueAtTheStartOfACorrectionChain)
{
    // The invoice and its goods issue share IDF 70, while each correction holds its source's IDF
    // in IDF2. From 72 the way back is 71, then 70, where the W is found.
    doc("V", QStringLiteral("ZWZ"), 70, 0);
    const std::int32_t wz = doc("W", QStringLiteral("ZVZ"), 70, 0);
    doc("A", QStringLiteral("ZV-A"), 71, 70);
    const std::int32_t second = doc("A", QStringLiteral("SA-B"), 72, 71);
    ASSERT_EQ(dok__Load(second), 0);
    EXPECT_EQ(OpenDok.srcKind, QStringLiteral("A"));
    // Parks the table on another record to show that the search puts the position back.
    z4go(hDokument, 1);
    EXPECT_EQ(dok__FindSourceWz(), wz);
    EXPECT_EQ(z4recNo(hDokument), 1);

    // An unapproved goods issue, an invoice without one, a chain that loops: none.
    z4go(hDokument, wz);
    // Only the first letter changes, Z to S, and the same loaded correction no longer finds its
    // goods issue.
    z4writeChars(QStringLiteral("SVZ"), hDokument, z4fieldNumber(hDokument, QStringLiteral("TYP")));
    z4flush(hDokument);
    EXPECT_EQ(dok__FindSourceWz(), 0);
    doc("V", QStringLiteral("Z--"), 80, 0);
    doc("A", QStringLiteral("ZV-A"), 81, 80);
    ASSERT_EQ(dok__Load(doc("A", QStringLiteral("SA-B"), 82, 81)), 0);
    EXPECT_EQ(dok__FindSourceWz(), 0);
    // 91 and 92 name each other as source and 93 enters the ring at 92, so the walk must end by
    // itself and give 0.
    doc("A", QStringLiteral("SA-A"), 91, 92);
    doc("A", QStringLiteral("SA-A"), 92, 91);
    ASSERT_EQ(dok__Load(doc("A", QStringLiteral("SA-B"), 93, 92)), 0);
    EXPECT_EQ(dok__FindSourceWz(), 0);
}

TEST_F(LinkedDocs, PartnerLookupAndClosedPartner)
{
    fw7install({fw7LinkedDocuments});
    const std::int32_t v = doc("V", QStringLiteral("SWS"), 70, 0, flagsWith(-1));
    const std::int32_t w = doc("W", QStringLiteral("SVS"), 70, 0, flagsWith(-1));
    // O and Y have different IDFs and each holds the other's in IDF2, unlike V and W, which share
    // IDF 70 with IDF2 at 0.
    const std::int32_t o = doc("O", QStringLiteral("SYS"), 61, 60, flagsWith(-1));
    const std::int32_t y = doc("Y", QStringLiteral("SOS"), 60, 61, flagsWith(-1));
    ASSERT_EQ(dok__Load(v), 0);
    ASSERT_EQ(OpenDok.connMode, 1);
    dok__LocateConn(true);
    EXPECT_EQ(OpenDok.connRecNo, w);
    EXPECT_FALSE(dok__ConnLockCheck(true));
    ASSERT_EQ(dok__Load(o), 0);
    dok__LocateConn(true);
    EXPECT_EQ(OpenDok.connRecNo, y); // a transfer's partner by IDF2
    EXPECT_FALSE(dok__ConnLockCheck(true)); // not one of the pairs that close

    // Each closing switch of the goods issue closes the invoice; the refusal is shown.
    for (int sw : {6, 7, 10, 12}) {
        z4go(hDokument, w);
        // Rewrites the whole FLAGS text, so the switch of the previous turn is cleared and each
        // one is tested alone.
        z4writeChars(flagsWith(sw), hDokument, z4fieldNumber(hDokument, QStringLiteral("FLAGS")));
        z4flush(hDokument);
        ASSERT_EQ(dok__Load(v), 0);
        const size_t before = ib7seam::boxes().size();
        EXPECT_TRUE(dok__ConnLockCheck(true)) << sw;
        ASSERT_EQ(ib7seam::boxes().size(), before + 1);
        const auto& box = ib7seam::boxes().back();
        EXPECT_TRUE(
            (box.title + box.description).contains(trtext::connClosed.arg(df4kindText(QStringLiteral("W"), 2))));
        // With false the answer is the same but no box is added.
        EXPECT_TRUE(dok__ConnLockCheck(false));
        EXPECT_EQ(ib7seam::boxes().size(), before + 1);
    }
    // Not connected: never closed, nothing located.
    OpenDok.connMode = 0;
    // The goods issue still has switch 12 set from the last turn, so only connMode 0 can make this
    // false.
    EXPECT_FALSE(dok__ConnLockCheck(true));
    dok__LocateConn(true);
    EXPECT_EQ(OpenDok.connRecNo, 0);
}

} // namespace
