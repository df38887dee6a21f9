// The services of the data layer and the framework exactly as the document engine uses
// them, on the seeded data set: ranges, seeks, filtered orders, field access, appends
// with IDs, locks and critical sections (against another workstation in its own
// process), state cells, the dictionary groups, key builders, dates and money, rights
// and the small utilities.

#include "trade_fixture.h"

#include "data/CB_FTEXT.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "platform/text/cp1250.h"
#include "ui/MV_UTILS.h"

#include <QFile>
#include <set>

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

class Conformance : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        if (HasFatalFailure()) return;
        seedAll();
        const QString b = fl4.branchId;
        // Lines of documents 5 and 6, and documents with their receivable types.
        for (int poz = 1; poz <= 3; ++poz)
            append(hTowDok, {{"IDLAN", b}, {"IDF", 5}, {"POZ", poz}, {"IDT", ids::goodsA}, {"IDM", 1}, {"ILOSC", 1.0}});
        append(hTowDok, {{"IDLAN", b}, {"IDF", 6}, {"POZ", 1}, {"IDT", ids::goodsB}, {"IDM", 1}, {"ILOSC", 2.0}});
        const std::pair<int, const char*> documents[] = {{5, "NG_+"}, {6, "N_+"}, {7, "N"}, {8, ""}, {9, "G"}};
        for (const auto& [idf, naltyp] : documents)
            append(hDokument,
                   {{"IDLAN", b},
                    {"IDF", idf},
                    {"RDOK", QStringLiteral("V")},
                    {"IDDK2", ids::client},
                    {"KONTO", 2},
                    {"NALTYP", QString::fromLatin1(naltyp)},
                    {"SBRUTTO", 100.0},
                    {"SPLATA", 0.0}});
    }
    // The values of field n over a walk of the current order and range.
    QStringList walk(dbHndl h, int n, std::int16_t first)
    {
        QStringList out;
        for (std::int16_t r = first; r == 0; r = z4skip(h, 1)) out << z4readStr(h, n);
        return out;
    }
    QStringList walkTag(dbHndl h, const QString& tagName, int n)
    {
        QString tag = tagName;
        z4setRange(h, 0, tag, QString(), QString());
        return walk(h, n, z4top(h));
    }
};

// --- Ranges, seeks and orders ----------------------------------------------------------------
TEST_F(Conformance, ARangeOfMode1EndsBeforeTheRaisedToKey)
{
    // The lines of document 5, not those of document 6 whose key follows at once.
    QString tag = "TDokIdf";
    const QString prefix = dbf4keyTDokIdf("B", 5, 0, "");
    EXPECT_EQ(prefix, "B0000005");
    ASSERT_EQ(z4setRange(hTowDok, 1, tag, prefix, prefix), 0);
    EXPECT_EQ(walk(hTowDok, 3, 0), QStringList({"0001", "0002", "0003"}));
    EXPECT_EQ(dbRanges[hTowDok].upper, "B0000006");
    // The bound by the last character: "B000000" ranges over documents 1 to 9.
    ASSERT_EQ(z4setRange(hTowDok, 1, tag, "b000000", "b000000"), 0);
    EXPECT_EQ(walk(hTowDok, 2, 0).size(), 4);
    // An empty to key reaches every key from the from key on.
    ASSERT_EQ(z4setRange(hTowDok, 1, tag, dbf4keyTDokIdf("B", 6, 0, ""), ""), 0);
    EXPECT_EQ(walk(hTowDok, 2, 0), QStringList({"0000006"}));
    EXPECT_EQ(dbRanges[hTowDok].upper, cp1250::toUnicode(QByteArray(1, char(254))));
    // An empty range answers non-zero; the last record of a range is reached backwards.
    EXPECT_NE(z4setRange(hTowDok, 1, tag, "B0000004", "B0000004"), 0);
    ASSERT_EQ(z4setRange(hTowDok, 1, tag, prefix, prefix), 0);
    ASSERT_EQ(z4bottom(hTowDok), 0);
    EXPECT_EQ(z4readStr(hTowDok, 3), "0003");
    EXPECT_EQ(z4skip(hTowDok, 1), 3); // the end of the range
    // A key prefix (the branch) goes in front of both keys.
    z4setPrefix(hTowDok, "B");
    ASSERT_EQ(z4setRange(hTowDok, 1, tag, "0000005", "0000005"), 0);
    EXPECT_EQ(walk(hTowDok, 3, 0).size(), 3);
    z4setPrefix(hTowDok, "");
}

TEST_F(Conformance, SeeksAnswerFoundFollowingOrEnd)
{
    struct Case {
        const char* tag;
        QString key;
        std::int16_t result;
        const char* idt; // goods id at the position ("" at the end)
    };
    const Case cases[] = {
        {"TmIDT", dbf4keyTmIDT("B", ids::goodsB, ids::magShop), 0, "0000002"},
        {"tmidt", dbf4keyTmIDT("B", ids::goodsB, 0), 0, "0000002"}, // the tag in any case; a prefix key
        {"TmIDT", dbf4keyTmIDT("B", ids::goodsB, ids::magClosed), 2, "0000003"},
        {"TmIDT", dbf4keyTmIDT("B", 9, 0), 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(z4seek(hTowMag, QString::fromLatin1(c.tag), c.key), c.result) << c.key.toStdString();
        if (*c.idt) { EXPECT_EQ(z4readStr(hTowMag, 3), c.idt) << c.key.toStdString(); }
    }
    // A step back from a following key reaches the last key before the sought one.
    ASSERT_EQ(z4seek(hTowMag, "TmIDT", dbf4keyTmIDT("B", ids::goodsB, ids::magClosed)), 2);
    ASSERT_EQ(z4skip(hTowMag, -1), 0);
    EXPECT_EQ(z4keyValue(hTowMag), dbf4keyTmIDT("B", ids::goodsB, ids::magShop));
    // A seek in another tag drops a range, unless its mode keeps it (64).
    QString tag = "TmIDM";
    ASSERT_EQ(z4setRange(hTowMag, 1, tag, dbf4keyTmIDM("B", 1), dbf4keyTmIDM("B", 1)), 0);
    ASSERT_EQ(z4seek(hTowMag, "TmIDT", dbf4keyTmIDT("B", ids::goodsA, 0)), 0);
    EXPECT_EQ(dbRanges[hTowMag].mode, 0);
    EXPECT_EQ(dbRanges[hTowMag].tag, "TmIDT");
    tag = "TmIDM";
    ASSERT_EQ(z4setRange(hTowMag, 1 | 64, tag, dbf4keyTmIDM("B", 1), dbf4keyTmIDM("B", 1)), 0);
    z4seek(hTowMag, "TmIDT", dbf4keyTmIDT("B", ids::goodsA, 0));
    EXPECT_EQ(dbRanges[hTowMag].mode, 1 | 64);
    EXPECT_EQ(dbRanges[hTowMag].tag, "TmIDM");
    // With 32 a seek past the range's end comes back to its last record.
    tag = "TmIDT";
    ASSERT_EQ(
        z4setRange(hTowMag, 1 | 32 | 64, tag, dbf4keyTmIDT("B", ids::goodsA, 0), dbf4keyTmIDT("B", ids::goodsA, 0)), 0);
    EXPECT_EQ(z4seek(hTowMag, "TmIDT", dbf4keyTmIDT("B", ids::goodsB, 0)), 0);
    EXPECT_EQ(z4keyValue(hTowMag), dbf4keyTmIDT("B", ids::goodsA, ids::magStocktaking));
}

TEST_F(Conformance, AWrittenRecordLeavesAFilteredOrderAtOnce)
{
    const int sbrutto = z4fieldNumber(hDokument, "SBRUTTO"), splata = z4fieldNumber(hDokument, "SPLATA");
    const int idf = z4fieldNumber(hDokument, "IDF");
    // Unpaid receivables (by the third letter of the type: " ", "+", "_"): document 7 is
    // in the order until its payment is written.
    ASSERT_EQ(walkTag(hDokument, "DokIddkZal", idf), QStringList({"0000007", "0000006", "0000005"}));
    QString tag = "DokIddkZal";
    z4setRange(hDokument, 0, tag, QString(), QString());
    ASSERT_EQ(z4top(hDokument), 0);
    ASSERT_EQ(z4readStr(hDokument, idf), "0000007");
    ASSERT_EQ(z4lockCurrent(hDokument), 0);
    z4writeDouble(z4readDouble(hDokument, sbrutto), hDokument, splata);
    ASSERT_EQ(z4flush(hDokument), 0);
    // The next step from it goes on in the order; the order no longer holds it.
    ASSERT_EQ(z4skip(hDokument, 1), 0);
    EXPECT_EQ(z4readStr(hDokument, idf), "0000006");
    EXPECT_EQ(walkTag(hDokument, "DokIddkZal", idf), QStringList({"0000006", "0000005"}));
    // Still a receivable (the other order), and another station sees the same.
    EXPECT_EQ(walkTag(hDokument, "DokIddkNal", idf).size(), 3);
}

TEST_F(Conformance, ReceivableTypesCompareByTheirFirstLetter)
{
    const int idf = z4fieldNumber(hDokument, "IDF");
    // "NALTYP='N'" holds for every type that begins with "N", as FoxPro compares.
    QStringList all = walkTag(hDokument, "DokNal", idf);
    all.sort();
    EXPECT_EQ(all, QStringList({"0000005", "0000006", "0000007"}));
    // The same as a filter expression of the table.
    QString tag = "DokIDF";
    z4setRange(hDokument, 0, tag, QString(), QString());
    z4setFilterExpr(hDokument, "NALTYP='N'");
    EXPECT_EQ(walk(hDokument, idf, z4top(hDokument)), QStringList({"0000005", "0000006", "0000007"}));
    z4setFilterExpr(hDokument, "NALTYP='N_'");
    EXPECT_EQ(walk(hDokument, idf, z4top(hDokument)), QStringList({"0000006"}));
    z4setFilterExpr(hDokument, "");
}

TEST_F(Conformance, DeletedRecordsAreHiddenOnANewHandle)
{
    EXPECT_EQ(z4hideDeleted(hOsoby, -5), -1);
    ASSERT_EQ(z4seek(hOsoby, "DkIDDK", dbf4keyDkIDDK("B", ids::supplier)), 0);
    ASSERT_EQ(z4lockCurrent(hOsoby), 0);
    z4delete(hOsoby);
    z4flush(hOsoby);
    EXPECT_TRUE(z4deleted(hOsoby));
    EXPECT_EQ(walkTag(hOsoby, "DkIDDK", 2), QStringList({"0000001", "0000003"}));
    EXPECT_EQ(z4recCount(hOsoby), 3); // deleted ones counted
    EXPECT_EQ(z4hideDeleted(hOsoby, 0), -1);
    EXPECT_EQ(walkTag(hOsoby, "DkIDDK", 2).size(), 3);
    // A key with a field of the wanted value (in any case); an empty key; a run-out key.
    EXPECT_EQ(z4seekField(hOsoby, "DkIDDK", dbf4keyDkIDDK("B", ids::client), 5, "żURAW"), 0);
    EXPECT_EQ(z4seekField(hOsoby, "DkIDDK", "", 5, "Żuraw"), 3);
    EXPECT_EQ(z4seekField(hOsoby, "DkIDDK", dbf4keyDkIDDK("B", ids::client), 5, "Nowak"), -1);
    EXPECT_EQ(z4findTable("dokument"), hDokument);
    EXPECT_EQ(dbTableName(hDokument), "DOKUMENT");
    EXPECT_EQ(z4findTable("NIEMA"), 0);
}

// --- Field access -------------------------------------------------------------------------------
TEST_F(Conformance, FieldsByNumberAsTheEngineReadsAndWritesThem)
{
    const dbHndl h = hTowDok;
    ASSERT_EQ(z4go(h, 1), 0);
    ASSERT_EQ(z4lockCurrent(h), 0);
    z4writeLong(42, h, 4); // IDT, a character id: zero-padded
    z4writeStr("  x", h, 11); // EXSTR
    z4writeDate("20240315", h, 6); // CDATA: a day number in five characters
    z4writeDouble(1.2345, h, 8); // ILOSC N10.3
    z4writeDouble(9.995, h, 9); // CENA N9.2
    z4writeStr("A3", h, 12); // FLAGS
    ASSERT_EQ(z4flush(h), 0);
    ASSERT_EQ(z4go(h, 1), 0);
    EXPECT_EQ(z4readChars(h, 4), "0000042");
    EXPECT_EQ(z4readLong(h, 4), 42);
    EXPECT_EQ(z4readStr(h, 11), "x");
    EXPECT_EQ(z4readChars(h, 11), "  x     ");
    EXPECT_EQ(z4readChars(h, 6), fm4dayNumber(fm4dateValue(u"20240315")));
    EXPECT_EQ(z4readDate(h, 6), "20240315");
    EXPECT_EQ(z4readDouble(h, 8), 1.235);
    EXPECT_EQ(z4readDouble(h, 9), 10.0);
    EXPECT_EQ(db4fieldDigit(h, 12, 1), 10);
    EXPECT_EQ(db4fieldDigit(h, 12, 2), 3);
    for (const auto& [text, value] : {std::pair{"0", 0}, {"9", 9}, {"A", 10}, {"F", 15}, {"G", 16}, {"", 0}})
        EXPECT_EQ(db4digitValue(text), value) << text;
    for (const auto& [value, text] : {std::pair{0, "0"}, {9, "9"}, {10, "A"}, {16, "G"}, {17, "0"}, {-1, "0"}})
        EXPECT_EQ(db4digitChar(static_cast<std::int16_t>(value)), text) << value;
    // The memo of a document whole, through its display text.
    ASSERT_EQ(z4go(hDokument, 1), 0);
    ASSERT_EQ(z4lockCurrent(hDokument), 0);
    const QString memo = QStringLiteral("Dostawa do 15.03.\r\nPłatne przelewem.");
    z4writeText(memo, hDokument, z4fieldNumber(hDokument, "OPIS"));
    z4flush(hDokument);
    ASSERT_EQ(z4go(hDokument, 1), 0);
    EXPECT_EQ(z4readText(hDokument, z4fieldNumber(hDokument, "OPIS")), memo);
}

// --- Appends and IDs ---------------------------------------------------------------------------
TEST_F(Conformance, AnAppendTakesTheNextIdUnlessTheLinkIsOff)
{
    u4setCounter(hDokument, 2, "DokIDF");
    ASSERT_EQ(counterLink[hDokument].state, 1);
    // The highest id in the table is 9: the next is 10.
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeStr("B", hDokument, 1);
    ASSERT_GT(z4append(hDokument), 0);
    z4flush(hDokument);
    EXPECT_EQ(z4readStr(hDokument, 2), "0000010");
    EXPECT_EQ(c4NextCounter(hDokument, 0), 11);
    EXPECT_EQ(c4NextCounter(hDokument, -1), 11);
    EXPECT_EQ(c4NextCounter(hDokument, -1), 12);
    // With the link off a written record keeps the id it was given before.
    const std::int32_t id = c4NextCounter(hDokument, -1);
    EXPECT_EQ(id, 13);
    const std::int16_t before = c4checkMode(hDokument, 0);
    ASSERT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeLong(id, hDokument, 2);
    ASSERT_GT(z4append(hDokument), 0);
    z4flush(hDokument);
    EXPECT_EQ(z4readStr(hDokument, 2), "0000013");
    c4checkMode(hDokument, before);
    EXPECT_EQ(c4NextCounter(hDokument, 0), 14);
}

TEST_F(Conformance, IdsAreConsecutiveAcrossTwoProcesses)
{
    fl4closeAll();
    PeerProcess a, b;
    startPeer(a, "STAN2");
    startPeer(b, "STAN3");
    for (PeerProcess* p : {&a, &b}) ASSERT_EQ(p->ask("open"), "opened 1");
    constexpr int n = 15;
    for (PeerProcess* p : {&a, &b}) p->send(QStringLiteral("ids %1").arg(n));
    std::set<int> taken;
    for (PeerProcess* p : {&a, &b}) {
        for (int i = 0; i < n; ++i) taken.insert(p->readLine().value_or("0").toInt());
        EXPECT_EQ(p->readLine().value_or(""), "done");
        EXPECT_EQ(p->finish(), 0);
    }
    // Thirty different ids following the highest one in the table (9), none left out.
    ASSERT_EQ(taken.size(), 2u * n);
    EXPECT_EQ(*taken.begin(), 10);
    EXPECT_EQ(*taken.rbegin(), 9 + 2 * n);
}

// --- Locks and critical sections ---------------------------------------------------------------
TEST_F(Conformance, ListedLocksAreTakenAllOrNone)
{
    // The engine's own pause between two attempts is cut to 0.01 s: the refusals below
    // then cost no real seconds.
    cb::code4lockDelay(dbEngine, 1);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("open"), "opened 1");
    ASSERT_EQ(peer.ask("lock TOW_MAG 2"), "locked 0");
    z4lockClear();
    z4lockAdd(hTowMag, 1);
    z4lockAdd(hTowMag, 2);
    z4lockAdd(hTowMag, 3);
    EXPECT_EQ(z4lockAdded(1), 50);
    // None of them stayed locked here: the other station takes record 1 at once.
    ASSERT_EQ(peer.ask("lock TOW_MAG 1"), "locked 0");
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    z4lockClear();
    z4lockAdd(hTowMag, 1);
    z4lockAdd(hTowMag, 2);
    EXPECT_EQ(z4lockAdded(0), 0);
    EXPECT_NE(peer.ask("lock TOW_MAG 2"), "locked 0");
    EXPECT_NE(peer.ask("lock TOW_MAG 1"), "locked 0");
    // One attempt on the current record, and a wait that gives up.
    std::int32_t rec = 4;
    ASSERT_EQ(peer.ask("lock TOW_MAG 4"), "locked 0");
    ASSERT_EQ(z4go(hTowMag, 4), 0);
    EXPECT_NE(z4lockCurrent(hTowMag), 0);
    EXPECT_EQ(z4lockWait(hTowMag, rec, 1), 50);
    z4unlockAll();
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(Conformance, ATakenSectionNamesItsHolder)
{
    b4_Enable(1);
    ASSERT_GT(b4_Open(), 0);
    PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask("hold 2 ANNA"), "taken 0");
    std::int16_t minutes = 0;
    QString user = "JAN", station = "STAN1";
    // Documents (1) is taken first, then cash (2) is refused: documents is ended again.
    EXPECT_EQ(b4_BeginSet(1 | 2, minutes, user, station, "Zapis dokumentu"), B4_HELD);
    EXPECT_EQ(user, "ANNA");
    EXPECT_EQ(station, "STAN2");
    EXPECT_EQ(minutes, 4); // 0 means 4 minutes
    EXPECT_EQ(lockHeldMask, 0);
    ASSERT_EQ(peer.ask("end"), "ended 2");
    user = "JAN";
    station = "STAN1";
    EXPECT_EQ(b4_BeginSet(1 | 2, minutes, user, station, "Zapis dokumentu"), 0);
    EXPECT_EQ(peer.ask("hold 1 ANNA"), QStringLiteral("taken %1").arg(B4_HELD));
    EXPECT_EQ(b4_EndSet(-1), 3);
    EXPECT_EQ(peer.finish(), 0);
}

TEST_F(Conformance, AStateCellPutsABorrowedTableBack)
{
    QString tag = "TmIDT";
    ASSERT_EQ(z4setRange(hTowMag, 1, tag, dbf4keyTmIDT("B", ids::goodsA, 0), dbf4keyTmIDT("B", ids::goodsA, 0)), 0);
    ASSERT_EQ(z4skip(hTowMag, 1), 0);
    z4setFilterExpr(hTowMag, "ILOSC>0");
    const std::int32_t rec = z4recNo(hTowMag);
    const std::int16_t cell = db4StateSave(hTowMag);
    ASSERT_GT(cell, 0);
    z4seek(hTowMag, "TmIDM", dbf4keyTmIDM("B", 2));
    z4setFilterExpr(hTowMag, "");
    z4hideDeleted(hTowMag, 0);
    EXPECT_EQ(db4StateLoad(cell), cell);
    EXPECT_EQ(z4recNo(hTowMag), rec);
    EXPECT_EQ(dbRanges[hTowMag].tag, "TmIDT");
    EXPECT_EQ(dbRanges[hTowMag].mode, 1);
    EXPECT_EQ(z4getFilterExpr(hTowMag), "ILOSC>0");
    EXPECT_EQ(z4hideDeleted(hTowMag, -5), -1);
    // The cell was freed: a second restore is a programmer's error, shown and refused.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(db4StateLoad(cell), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith("db4StateLoad("));
}

TEST_F(Conformance, TheSeededDataSetReadsBackByItsKeys)
{
    const QString b = fl4.branchId;
    // The kit's components in the order of their kit.
    QString tag = "KplIDTK";
    const QString kit = dbf4keyThIDT(b, ids::goodsKit);
    ASSERT_EQ(z4setRange(hTowKpl, 1, tag, kit, kit), 0);
    QStringList parts;
    for (std::int16_t r = 0; r == 0; r = z4skip(hTowKpl, 1))
        parts << z4readStr(hTowKpl, 2) + " x " + QString::number(z4readDouble(hTowKpl, 4));
    EXPECT_EQ(parts, QStringList({"0000001 x 2", "0000002 x 3"}));
    ASSERT_EQ(z4seek(hTowHurt, "ThIDT", kit), 0);
    EXPECT_EQ(db4fieldDigit(hTowHurt, z4fieldNumber(hTowHurt, "FLAGS"), 1), 2);
    // A service belongs to a goods group with the service mark.
    ASSERT_EQ(z4seek(hTowHurt, "ThIDT", dbf4keyThIDT(b, ids::goodsService)), 0);
    EXPECT_EQ(slow4getText(b, 7, z4readLong(hTowHurt, z4fieldNumber(hTowHurt, "GRUPA")), 5), "x");
    // The blocked item is blocked for every kind in the main warehouse.
    ASSERT_EQ(z4seek(hTowMag, "TmIDT", dbf4keyTmIDT(b, ids::goodsBlocked, ids::magMain)), 0);
    EXPECT_EQ(z4readStr(hTowMag, 8), "G");
    // The blocked contractor; the warehouses' flags.
    ASSERT_EQ(z4seek(hOsoby, "DkIDDK", dbf4keyDkIDDK(b, ids::blockedClient)), 0);
    EXPECT_EQ(db4fieldDigit(hOsoby, z4fieldNumber(hOsoby, "FLAGS"), 1) & 1, 1);
    EXPECT_EQ(mag4Flag(b, ids::magClosed, 1), "2");
    EXPECT_EQ(mag4Flag(b, ids::magStocktaking, 1), "1");
    EXPECT_EQ(mag4Flag(b, ids::magShop, 1), "0");
}

// --- Dictionary, keys, kinds ---------------------------------------------------------------------
TEST_F(Conformance, TheDictionaryGroupsTheEngineReads)
{
    const QString b = fl4.branchId;
    struct Case {
        int group, number, field;
        const char* text;
    };
    const Case cases[] = {
        {2, 1, 6, "Gotówka"},
        {2, 3, 7, "7"},
        {3, 1, 6, "szt."},
        {3, 3, 7, "2"},
        {7, 1, 5, "x"},
        {7, 2, 5, ""},
        {12, 1, 6, "Demo"},
        {12, 2, 6, "Kasa sklepu"},
        {26, 2, 7, "22%"},
        {26, 2, 8, "22"},
        {30, 1, 7, "FV #N/#R"},
        {30, 11, 7, "WZ #N/#G/#R"},
        {30, 28, 6, "Spisy z natury"},
        {30, 29, 7, "?29"},
        {16, 1, 6, "Zakup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slow4getText(b, c.group, c.number, c.field), QString::fromUtf8(c.text)) << c.group << "/" << c.number;
    // A missing entry names its number; a cached group answers so for the name alone.
    ASSERT_EQ(slow4cacheGroup(b, 30), 0);
    slow4reload();
    EXPECT_EQ(slow4getText(b, 30, 29, 6), "?29");
    EXPECT_EQ(slow4getText(b, 30, 29, 7), "");
    EXPECT_EQ(slow4getText(b, 30, 1, 7), "FV #N/#R");
    EXPECT_EQ(slow4groupSize(b, 30), 28);
    EXPECT_EQ(slow4groupSize(b, 12), 2);
    EXPECT_EQ(slow4findNr(b, 2, "Przelew", 6), 2);
    EXPECT_EQ(slow4findNr(b, 2, "Czek", 6), -1);
    EXPECT_EQ(slow4findNrPrefix(b, 26, "Stawka z", 6), 3);
    EXPECT_EQ(slow4defaultNr(b, 26, 0), 2);
    EXPECT_EQ(slow4defaultNr(b, 26, 3), -1);
    EXPECT_EQ(slow4defaultNr(b, 30, 0), 1); // none marked
    EXPECT_EQ(slow4defaultText(b, 2, 0, 6), "Gotówka");
    EXPECT_EQ(slow4keyNr(b, 30, -1).left(4), "B 30");
}

TEST_F(Conformance, KeyBuildersAndKindTexts)
{
    const std::pair<QString, const char*> keys[] = {
        {dbf4keyDokIDF("B", 5, "V"), "0000005BV"},  {dbf4keyDokTyp("B", "V", "20240315"), "BV20240315"},
        {dbf4keyDokMTyp("B", 2, "W", ""), "B002W"}, {dbf4keyDokIddk("B", 1, "V", ""), "B0000001V"},
        {dbf4keyDkIDDK("B", 12), "B0000012"},       {dbf4keyMgIDM("B", 3), "B003"},
        {dbf4keyMgINDEKS("B", 3), "B  3"},          {dbf4keyTDokIdf("B", 5, 2, "A"), "B00000050002A"},
        {dbf4keyThIDT("B", 4), "B0000004"},         {dbf4keyTmIDT("B", 4, 0), "B0000004"},
        {dbf4keyTmIDT("B", 4, 2), "B0000004002"},
    };
    for (const auto& [key, expected] : keys) EXPECT_EQ(key, expected);
    EXPECT_EQ(df4kindText("V", 2), "Faktura VAT");
    EXPECT_EQ(df4kindText("K", 1), "KM");
    EXPECT_EQ(df4kindText("?", 1), "!? ");
}

// --- Dates, money, rights and utilities -----------------------------------------------------------
TEST_F(Conformance, DatesAndMoneyAsTheEngineComputesThem)
{
    EXPECT_EQ(fm4dateValue(u"20991230"), 73049);
    EXPECT_EQ(fm4dateToDbf(73049), "20991230");
    EXPECT_EQ(fm4dateValue(u""), 0);
    EXPECT_EQ(fm4dateValue(u"2024031"), 0);
    EXPECT_EQ(fm4dateText(u"20240315"), "15.03.2024");
    EXPECT_EQ(fm4dateFromText(u"15.03.2024"), "20240315");
    EXPECT_EQ(fm4addDays(u"20231231", 1), "20240101");
    EXPECT_EQ(fm4addDays(u"20240228", 1), "20240229");
    EXPECT_EQ(fm4today(), "20240315");
    EXPECT_EQ(fm4numText(u"1 234,50"), "1234.50");
    const auto m = [](const char* t) { return Money::fromText(QString::fromLatin1(t)).value(); };
    struct Round {
        int mode;
        const char* in;
        const char* out;
    };
    const Round rounds[]
        = {{1, "2.3456", "2.3456"}, {2, "2.3455", "2.346"}, {3, "2.345", "2.35"}, {3, "-2.345", "-2.34"},
           {4, "2.35", "2.4"},      {5, "2.5", "3"},        {6, "125", "120"},    {7, "150", "200"},
           {8, "1500", "2000"},     {9, "2.345", "2.34"}};
    for (const Round& r : rounds) EXPECT_EQ(pj4round(r.mode, m(r.in)), m(r.out)) << r.mode << " " << r.in;
    EXPECT_EQ(pj4moneyText(m("2.5"), 2), "2,50");
    EXPECT_EQ(pj4moneyText(m("2.5"), 0), "2");
    EXPECT_EQ(pj4pad6("123"), "000123");
    EXPECT_EQ(pj4pad6("00012345"), "012345");
    EXPECT_EQ(fm4money(m("1234.5")), "1 234,50");
}

TEST_F(Conformance, RightsAndTheSmallUtilities)
{
    a4User.USERACCESS = QString(150, '1');
    EXPECT_TRUE(a4hasRight(0));
    EXPECT_TRUE(a4hasRight(150));
    EXPECT_FALSE(a4hasRight(151)); // beyond the end: refused
    a4User.USERACCESS[20] = '0';
    EXPECT_FALSE(a4hasRight(21));
    EXPECT_FALSE(a4hasRight(0));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(a4checkRight(21));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(
        ib7seam::boxes()[0].title.endsWith(" wstrzymana - niewystarczające uprawnienia dostępu dla użytkownika!"));
    a4setAllRights();
    EXPECT_EQ(a4User.USERACCESS, QString(150, '1'));

    EXPECT_EQ(ut7item(" a , b ,c", 2), "b");
    EXPECT_EQ(ut7item("a,b", 3), "");
    EXPECT_EQ(ut7itemVal("1,2.5", 2), 2.5);
    EXPECT_EQ(ut7tagPrefix(" C7 <C=OK><H 431>"), "C7");
    EXPECT_EQ(ut7tagSection("C7<C=OK><H 431>", "H"), "431");
    EXPECT_EQ(ut7tagSection("C7<C=OK>", "K"), "");
    const QChar packed[] = {QChar(48 + 1), QChar(48 + 23), QChar(48 + 45)};
    EXPECT_EQ(ut7packNum(12345, 3), QString(packed, 3));
    EXPECT_EQ(ut7packNum(-1, 3), "");
    EXPECT_EQ(ut7unpackNum(ut7packNum(12345, 3)), 12345);
    EXPECT_EQ(ut7checkMoney(std::int64_t(999999999) * 10000), std::int64_t(999999999) * 10000);
    EXPECT_EQ(ut7checkMoney(std::int64_t(1000000000) * 10000), 0);
    // A missing key gives its default, written back when asked.
    const QString ini = dir.path() + "/Solvshell.ini";
    EXPECT_EQ(ut7iniGet("Dokumenty Solvanta", "ParamRoboczeDokumentów", "0", ini, false), "0");
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(ut7iniGet("Dokumenty Solvanta", "KontoZak", "3", ini, true), "3");
    EXPECT_EQ(ut7iniGet("dokumenty solvanta", "KontoZak", "9", ini, false), "3");
    EXPECT_TRUE(ut7iniGetYes("Dokumenty Solvanta", "Brak", "TAK", ini, false));
}

} // namespace
