// The open document: new and loaded documents per kind, FLAGS, the contractor with the
// repricing of the lines, the receipt's client, warehouse, discount and account, the edit
// check against another workstation (locks, a save made there), the cash record, the
// sums and the linking of a correction's lines.

#include "trade/AP_DOKUMENT.h"
#include "trade/tests/test_values.h"

#include "trade_fixture.h"

#include "data/T3_DEF.h"
#include "ui/MV_TIMER.h"

using namespace tradetest;
using testsupport::PeerProcess;

namespace {

// The defaults describe one plain document, and the tests fill this by position: in {"V", "S---",
// "00000", 20, 0, ids::client, 1, 0, 2} the last 2 is ilepoz. A new field belongs at the end, or
// the existing lists shift their values into the wrong fields.
struct DokValues {
    const char* kind;
    const char* typ;
    const char* flags = "00000";
    std::int32_t idf = 1;
    std::int32_t idf2 = 0;
    std::int32_t iddk = 0;
    std::int32_t idm = 1;
    // Goes into the KONTO field whatever the kind. LoadPerKind relies on that: loaded from a P,
    // the same field lands in pzParams instead of the account.
    std::int32_t konto = 0;
    int ilepoz = 0;
    // LoadPerKind gets a saveCount of 1 from this text. The lock tests have the other station
    // write A002 over it, which then counts as a save made there.
    const char* check = "A001";
    const char* rabat = "0";
};

// One stored line, also filled by position. A non-empty expoz makes the record a sub-position,
// which the load does not count as a line of its own.
struct LineValues {
    std::int32_t idf;
    int poz;
    std::int32_t idt;
    double qty;
    double price;
    const char* exstr = "";
    const char* expoz = "";
};

// Gives each test a seeded database, hooks that log into calls instead of driving a window, and
// two ways of making data: appendDok and appendLine write records for dok__Load, while newLine
// puts a row straight into the open document's table. What the open document, dokSettings and
// dokProgram hold carries over from one step of a test to the next.
class OpenDokTest : public TradeFixture {
protected:
    // Calls of the window hooks, in order.
    QStringList calls;

    // The seeding comes before vat4Load and mag4Reload, so both run against filled tables. The
    // boxes are cleared after it because several tests expect none, or exactly one. The hooks
    // capture this, so they are good only for the life of this fixture object.
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        vat4Load();
        mag4Reload(true);
        ib7seam::clearBoxes(); // the progress of the seeding
        DokWindowHooks hooks;
        hooks.setUp = [this] { calls << QStringLiteral("setUp"); };
        hooks.grid = [this](bool keep) { calls << (keep ? QStringLiteral("grid keep") : QStringLiteral("grid")); };
        hooks.totals = [this] { calls << QStringLiteral("totals"); };
        // The space is added here, so a call that empties the progress text is logged as "progress
        // " with nothing after it. For the caption nothing is added: "caption (edycja)" shows that
        // the text passed in starts with its own blank.
        hooks.progress = [this](const QString& t) { calls << QStringLiteral("progress ") + t; };
        hooks.reload = [this] { calls << QStringLiteral("reload"); };
        hooks.editState = [this] { calls << QStringLiteral("editState"); };
        hooks.caption = [this](const QString& t) { calls << QStringLiteral("caption") + t; };
        dok__setHooks(hooks);
    }

    // Writes a document record and returns its record number, or 0 if the append could not start.
    // The record is blanked first, so a field not put here is empty and not left from an earlier
    // one. IDDK2 gets the same value as IDDK.
    std::int32_t appendDok(const DokValues& v)
    {
        const dbHndl h = hDokument;
        if (z4appendStart(h, 0) != 0) return 0;
        z4blank(h);
        put(h, "IDLAN", fl4.branchId);
        put(h, "IDF", v.idf);
        put(h, "IDF2", v.idf2);
        put(h, "IDDK", v.iddk);
        put(h, "IDDK2", v.iddk);
        put(h, "IDM", v.idm);
        put(h, "RDOK", QString::fromLatin1(v.kind));
        put(h, "TYP", QString::fromLatin1(v.typ));
        put(h, "FLAGS", QString::fromLatin1(v.flags));
        put(h, "NUMER", QStringLiteral("FV/%1/2024").arg(v.idf));
        put(h, "NUMER2", QStringLiteral("WZ/%1").arg(v.idf));
        put(h, "NUMWEW", QStringLiteral("000012M"));
        // Fields 14 and 15 are given by number; LoadPerKind reads them back as DATA and DATA2. The
        // two days differ so that a mix-up of the fields would show.
        z4writeDate(QStringLiteral("20240314"), h, 14);
        z4writeDate(QStringLiteral("20240313"), h, 15);
        put(h, "ILEPOZ", v.ilepoz);
        put(h, "RABAT", QString::fromLatin1(v.rabat));
        put(h, "KONTO", v.konto);
        put(h, "CHECK", QString::fromLatin1(v.check));
        const std::int32_t rec = z4append(h);
        z4flush(h);
        return rec;
    }

    // Every line goes to warehouse 1 with VAT 2 in the program's branch. A line belongs to its
    // document through IDF, which is how LoadReadsTheLines can plant a line of document 21 beside
    // those of 20.
    std::int32_t appendLine(const LineValues& v)
    {
        return append(hTowDok,
                      {{"IDLAN", fl4.branchId},
                       {"IDF", v.idf},
                       {"POZ", v.poz},
                       {"IDT", v.idt},
                       {"IDM", 1},
                       {"VAT", 2},
                       {"ILOSC", v.qty},
                       {"CENA", v.price},
                       {"EXSTR", QString::fromLatin1(v.exstr)},
                       {"EXPOZ", QString::fromLatin1(v.expoz)}});
    }

    // A line of the open document's table.
    DokLine& newLine(std::int32_t idt, const char* price, const char* qty = "1", const char* exstr = "")
    {
        // A second argument of 0 takes a row of the document's own lines; the correction tests
        // pass -1 to get a row of dokSrcLines. Rows count from 1 and POZ follows the row. IDLAN is
        // left unset, so a test that needs the stock record sets it itself.
        const std::int32_t row = tow__AllocRow(0, 0);
        DokLine& line = dokLines[row];
        line.IDT = idt;
        line.POZ = static_cast<std::int16_t>(row);
        line.price = m(price);
        line.qty = m(qty);
        line.EXSTR = QString::fromLatin1(exstr);
        line.VAT = 2;
        return line;
    }

    // Gives 0 for a key that is not found, and otherwise leaves the table standing on the record.
    // Two failed look-ups would compare equal as 0 and 0, so a test comparing with this should
    // also check that the number is above 0.
    std::int32_t recOf(dbHndl h, const QString& tag, const QString& key)
    {
        return z4seek(h, tag, key) == 0 ? z4recNo(h) : 0;
    }
};

// Reads a freshly built DokSettings, not the global dokSettings that other tests change.
TEST_F(OpenDokTest, SettingsDefaults)
{
    const DokSettings s;
    EXPECT_EQ(s.paramRobocze, 0);
    EXPECT_EQ(s.paramNowych, 0);
    EXPECT_EQ(s.paramProgramu, 8);
    EXPECT_EQ(s.paramWydruku, 201);
    EXPECT_EQ(s.autoDokument, 4095);
    EXPECT_EQ(s.kontoZak, 1);
    EXPECT_EQ(s.maxGotowka, Money());
    EXPECT_EQ(s.minFaktura, Money());
    EXPECT_TRUE(s.vatPayer);
}

// --- New documents ----------------------------------------------------------------------------

TEST_F(OpenDokTest, NewPerKind)
{
    // The last column marks the kinds that get the non-VAT switch when the firm is no VAT payer;
    // for the others the payer setting must leave the flags at zero.
    struct Case {
        const char* kind;
        const char* typ;
        int kindClass;
        int partyMode;
        const char* modMag;
        bool nonVatOfNonPayer;
    };
    // The modMag texts are compared exactly, so the trailing blank in "-# " counts and differs
    // from the two-character "##" of A and I. A TYP such as "S---G0" also supplies rozlCode: the
    // characters from the fifth on, here G0, and nothing for a plain "S---".
    const Case cases[] = {
        {"V", "S---", 1, 1, "-# ", true},   {"R", "S---", 1, 1, "-# ", true},    {"G", "S---", 1, 2, "-# ", false},
        {"D", "S---G0", 2, 1, "## ", true}, {"P", "S---G0", 3, 1, "## ", false}, {"J", "S---G0", 3, 1, "## ", false},
        {"O", "S---", 3, 0, "-# ", false},  {"W", "S---", 3, 1, "-# ", false},   {"A", "S---", 1, 1, "##", false},
        {"I", "S---", 4, 1, "##", false},
    };
    for (bool payer : {true, false}) {
        dokSettings.vatPayer = payer;
        for (const Case& c : cases) {
            dok__resetForTests();
            // Set again after the reset, so the wanted value holds whatever dok__resetForTests
            // does to the settings.
            dokSettings.vatPayer = payer;
            OpenDok.IDLAN = QString(); // taken from the program's branch
            EXPECT_EQ(dok__New(QString::fromLatin1(c.kind), 0), 0) << c.kind;
            const OpenDokRecord& d = OpenDok;
            EXPECT_EQ(d.RDOK, QString::fromLatin1(c.kind));
            EXPECT_EQ(d.TYP, QString::fromLatin1(c.typ)) << c.kind;
            EXPECT_EQ(d.dokState, QStringLiteral("S"));
            EXPECT_EQ(d.srcKind, QStringLiteral("-"));
            EXPECT_EQ(d.connState, QStringLiteral("-"));
            EXPECT_EQ(d.korMark, QStringLiteral("-"));
            EXPECT_EQ(d.rozlCode, QString::fromLatin1(c.typ).mid(4, 3));
            EXPECT_TRUE(d.statePair.isEmpty());
            EXPECT_EQ(d.prof.kindClass, c.kindClass) << c.kind;
            EXPECT_EQ(d.prof.partyMode, c.partyMode) << c.kind;
            EXPECT_EQ(d.modMag, QString::fromLatin1(c.modMag)) << c.kind;
            EXPECT_EQ(d.modMagPrev, d.modMag);
            EXPECT_EQ(d.dokFlags, 0);
            EXPECT_TRUE(d.loadedUnapproved);
            EXPECT_EQ(d.IDLAN, fl4.branchId);
            EXPECT_EQ(dokProgram.curBranch, fl4.branchId);
            EXPECT_EQ(d.IDM, 1); // no current warehouse yet: the first one
            EXPECT_EQ(d.magRecNo, recOf(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, 1)));
            EXPECT_EQ(d.titleCaption, dok__KindText(1, QString::fromLatin1(c.kind)));
            EXPECT_EQ(dok__PackFlags(),
                      payer || !c.nonVatOfNonPayer ? QStringLiteral("00000") : QStringLiteral("00800"))
                << c.kind << payer;
        }
    }
}

// One run of dok__New calls in which each step starts from the state the one before left, so their
// order matters. The second argument decides what survives: 0 nothing, 1 the contractor, 2 the
// lines.
TEST_F(OpenDokTest, NewKeepsWhatItShould)
{
    // The current warehouse, unless it is not active.
    dokProgram.curMag = ids::magShop;
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_EQ(OpenDok.IDM, ids::magShop);
    dokProgram.curMag = ids::magClosed;
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_EQ(OpenDok.IDM, 1);
    EXPECT_EQ(dokProgram.curMag, 1);
    // The contractor: kept with option 1, else cleared.
    ASSERT_EQ(dok__SetOsoba(ids::client), 0);
    // A wrong number is planted in IDDK alone. Getting ids::client back shows that option 1 does
    // not simply keep what IDDK holds.
    OpenDok.IDDK = 77;
    ASSERT_EQ(dok__New(QStringLiteral("V"), 1), 0);
    EXPECT_EQ(OpenDok.IDDK, ids::client);
    EXPECT_GT(OpenDok.partyRecNo, 0);
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_EQ(OpenDok.IDDK, 0);
    EXPECT_EQ(OpenDok.IDDK2, 0);
    EXPECT_EQ(OpenDok.partyRecNo, 0);
    // Lines: kept with option 2 (deleted ones dropped, the identity cleared, the price
    // taken again), otherwise none.
    DokLine& kept = newLine(ids::goodsA, "7");
    // The price of 7 and the record numbers are made up so that each must visibly change: the
    // price goes to 0.5, and lineRec and storedIDT go to 0, which makes the line count as not yet
    // stored.
    kept.lineRec = 12;
    kept.storedIDT = ids::goodsA;
    newLine(ids::goodsB, "1").deleted = -1;
    ASSERT_EQ(dok__New(QStringLiteral("V"), 2), 0);
    ASSERT_EQ(dokLines.count, 1);
    EXPECT_EQ(OpenDok.ILEPOZ, 1);
    EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
    EXPECT_EQ(dokLines[1].lineRec, 0);
    EXPECT_EQ(dokLines[1].storedIDT, 0);
    EXPECT_EQ(dokLines[1].price, m("0.5"));
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_EQ(dokLines.count, 0);
    // The rows are gone, but the table keeps room for 100.
    EXPECT_EQ(dokLines.capacity(), 100);
    // An unknown kind: the profile load's refusal.
    ib7seam::setDefault(IB7_OK);
    EXPECT_EQ(dok__New(QStringLiteral("?"), 0), -1);
}

TEST_F(OpenDokTest, FlagsRoundTripEveryDigitValue)
{
    const QString hex = QStringLiteral("0123456789ABCDEF");
    // Runs through 4 x 16 = 64 texts, each with a single digit set, so a switch packed into the
    // wrong digit or bit shows up by its own text. The fifth digit is left out because packing
    // writes it as 0.
    for (int digit = 0; digit < 4; ++digit)
        for (QChar c : hex) {
            QString flags = QStringLiteral("00000");
            flags[digit] = c;
            dok__UnpackFlags(flags);
            EXPECT_EQ(dok__PackFlags(), flags) << flags.toStdString();
        }
    // Every digit at once, and digit 5 never kept.
    dok__UnpackFlags(QStringLiteral("F9A5C"));
    EXPECT_EQ(dok__PackFlags(), QStringLiteral("F9A50"));
    EXPECT_EQ(OpenDok.connMode, 1);
    EXPECT_EQ(OpenDok.toReceipt, 0);
    EXPECT_NE(OpenDok.netSalePrices, 0);
    EXPECT_NE(OpenDok.nonVat, 0);
    EXPECT_EQ(OpenDok.locked, 0);
    // An empty text does not leave the old switches standing: it clears them all.
    dok__UnpackFlags(QString());
    EXPECT_EQ(dok__PackFlags(), QStringLiteral("00000"));
}

// The flags written over those on disk: the marks others set there (locked, corrected,
// posted, fiscalised, printed) stay; every other switch is the open document's.
TEST_F(OpenDokTest, FlagsOverTheStoredOnesKeepTheMarksOthersSet)
{
    docFlags all;
    for (std::int16_t& sw : all.sw) sw = 1;
    const QString everything = df4packFlags(all);
    // With the open document's switches all off, whatever is still set in the result can only have
    // come from the stored text. The positions listed in the loop are indexes into sw, so a change
    // to the order of the switches or to the set that is kept must be followed there.
    dok__UnpackFlags(QString());
    docFlags kept;
    df4unpackFlags(dok__PackFlagsOver(everything), kept);
    for (std::size_t i = 0; i < kept.sw.size(); ++i)
        EXPECT_EQ(kept.sw[i] != 0, i == 6 || i == 7 || i == 10 || i == 12 || i == 13) << i;
    // The open document's own switches over a record that holds none: an empty text, the
    // blanks of a record never written with flags, characters that are no digit.
    dok__UnpackFlags(everything);
    // Here the open document has every switch on, the kept marks included, and all of them are
    // written. For those marks the result is therefore the union of both sides: set on disk or set
    // here is enough.
    for (const QString& none : {QString(), QStringLiteral("     "), QStringLiteral("0 0 "), QStringLiteral("-*?")})
        EXPECT_EQ(dok__PackFlagsOver(none), dok__PackFlags()) << none.toStdString();
    // The same texts once more with everything off. In the loop above a blank wrongly read as a
    // digit would be hidden by switches that are on anyway; here it would appear as a stray mark.
    dok__UnpackFlags(QString());
    for (const QString& none : {QStringLiteral("     "), QStringLiteral("0 0 "), QStringLiteral("-*?")})
        EXPECT_EQ(dok__PackFlagsOver(none), dok__PackFlags()) << none.toStdString();
}

// --- Loaded documents ---------------------------------------------------------------------------

TEST_F(OpenDokTest, LoadPerKind)
{
    // The expected values after the load. For O and Y the number stored as IDDK is a warehouse, so
    // it is expected in idm2 and iddk must be 0.
    struct Case {
        DokValues dok;
        const char* state;
        const char* pair;
        const char* modMag;
        std::int32_t konto, pzParams, iddk, idm2;
    };
    // In these rows the pair is the state followed by the third character of TYP: "Z---" gives
    // "Z-" and " YS-" gives "SS". The blank that opens " YS-" loads as state S.
    const Case cases[] = {
        {{"V", "Z---", "00000", 10, 0, ids::client, 1, 3}, "Z", "Z-", "-# ", 3, 0, ids::client, 0},
        {{"P", "S---G1", "00000", 11, 0, ids::supplier, 1, 21}, "S", "S-", "## ", 0, 21, ids::supplier, 0},
        {{"O", " YS-", "00000", 12, 13, ids::magShop, 1, 0}, "S", "SS", "-# ", 0, 0, 0, ids::magShop},
        {{"Y", "Z---", "00000", 13, 12, ids::magMain, 2, 0}, "Z", "Z-", "++ ", 0, 0, 0, ids::magMain},
        {{"W", "SV--", "00400", 14, 10, ids::client, 1, 0}, "S", "S-", "-# ", 0, 0, ids::client, 0},
    };
    OpenDok.KONTO = 99; // an invoice's account before the receipt stays
    OpenDok.pzParams = 98;
    for (const Case& c : cases) {
        const std::int32_t rec = appendDok(c.dok);
        const QString kind = QString::fromLatin1(c.dok.kind);
        // Plants a value in the field this kind must leave alone and 0 in the one it must fill.
        // For the P row KONTO stays 99 and pzParams goes from 0 to the stored 21; for the V row
        // pzParams stays 98 and KONTO becomes 3.
        OpenDok.KONTO = kind == QLatin1String("P") ? 99 : 0;
        OpenDok.pzParams = kind == QLatin1String("P") ? 0 : 98;
        ASSERT_EQ(dok__Load(rec), 0) << c.dok.kind;
        const OpenDokRecord& d = OpenDok;
        EXPECT_EQ(d.recNo, rec);
        EXPECT_EQ(d.dokFlags, 0);
        EXPECT_EQ(d.IDF, c.dok.idf);
        EXPECT_EQ(d.IDF2, c.dok.idf2);
        EXPECT_EQ(d.RDOK, kind);
        // The stored text is shorter than the field, so it comes back filled with blanks to seven
        // characters, and the comparison has to be padded too.
        EXPECT_EQ(d.TYP, QString::fromLatin1(c.dok.typ).leftJustified(7));
        EXPECT_EQ(d.dokState, QString::fromLatin1(c.state)) << c.dok.kind;
        EXPECT_EQ(d.statePair, QString::fromLatin1(c.pair)) << c.dok.kind;
        EXPECT_EQ(d.loadedUnapproved, d.dokState == QLatin1String("S"));
        EXPECT_EQ(d.modMag, QString::fromLatin1(c.modMag)) << c.dok.kind;
        EXPECT_EQ(d.DATA, QStringLiteral("20240314"));
        EXPECT_EQ(d.dataLoaded, d.DATA);
        EXPECT_EQ(d.DATA2, QStringLiteral("20240313"));
        EXPECT_EQ(d.NUMER, QStringLiteral("FV/%1/2024").arg(c.dok.idf));
        EXPECT_EQ(d.saveCount, 1);
        EXPECT_EQ(d.IDM, c.dok.idm);
        EXPECT_EQ(dokProgram.curMag, c.dok.idm);
        EXPECT_EQ(d.IDDK, c.iddk) << c.dok.kind;
        EXPECT_EQ(d.IDDK2, c.iddk);
        EXPECT_EQ(d.idm2, c.idm2) << c.dok.kind;
        // The invoice's account and the receipt's parameter code live apart.
        EXPECT_EQ(d.KONTO, kind == QLatin1String("P") ? 99 : c.konto) << c.dok.kind;
        EXPECT_EQ(d.pzParams, kind == QLatin1String("P") ? c.pzParams : 98) << c.dok.kind;
        // For O and Y this is a record number as well, although IDDK is 0: the other party there
        // is the warehouse in idm2.
        EXPECT_EQ(d.partyRecNo > 0, c.iddk > 0 || c.idm2 > 0) << c.dok.kind;
        EXPECT_GT(d.magRecNo, 0);
        EXPECT_EQ(dok__PackFlags(), QString::fromLatin1(c.dok.flags));
        if (c.iddk > 0) {
            EXPECT_EQ(d.rabatGroup, 1); // the contractor's GRUPA
        }
    }
    // These documents have no lines and an ILEPOZ of 0, so the load has no count to put right and
    // shows no box.
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(OpenDokTest, LoadReadsTheLines)
{
    // ILEPOZ is 2 although three line records carry IDF 20: the one with EXPOZ "a" is not counted.
    // Were it counted, the load would find 3 and the last check for no boxes would fail.
    const std::int32_t rec = appendDok({"V", "S---", "00000", 20, 0, ids::client, 1, 0, 2});
    appendLine({20, 1, ids::goodsA, 4, 0.45, "10"});
    appendLine({20, 1, ids::goodsA, 1, 0.45, "", "a"}); // a sub-position: not a line of its own
    appendLine({20, 2, ids::goodsService, 1, 100});
    appendLine({21, 1, ids::goodsB, 9, 9}); // another document
    ASSERT_EQ(dok__Load(rec), 0);
    ASSERT_EQ(dokLines.count, 2);
    const DokLine& a = dokLines[1];
    EXPECT_EQ(a.IDT, ids::goodsA);
    EXPECT_EQ(a.storedIDT, ids::goodsA);
    EXPECT_EQ(a.POZ, 1);
    EXPECT_EQ(a.storedPOZ, 1);
    EXPECT_EQ(a.qty, m("4"));
    // The stored copies start equal to the working values.
    EXPECT_EQ(a.storedQty, m("4"));
    EXPECT_EQ(a.price, m("0.45"));
    EXPECT_EQ(a.EXSTR, QStringLiteral("10"));
    // appendLine writes no group, so the 2 has to come from the goods card that goodsRec points
    // to.
    EXPECT_EQ(a.GRUPA, 2);
    EXPECT_GT(a.goodsRec, 0);
    EXPECT_GT(a.lineRec, 0);
    EXPECT_EQ(a.bits, 0);
    EXPECT_EQ(dokLines[2].bits & 1, 1); // a service, which an invoice may carry
    EXPECT_EQ(OpenDok.ILEPOZ, 2);
    EXPECT_TRUE(ib7seam::boxes().empty());

    // A count that differs from ILEPOZ is put right, after a plain note.
    const std::int32_t wrong = appendDok({"V", "S---", "00000", 22, 0, ids::client, 1, 0, 5});
    appendLine({22, 1, ids::goodsB, 1, 0.2});
    ib7seam::setDefault(IB7_OK);
    ASSERT_EQ(dok__Load(wrong), 0);
    EXPECT_EQ(OpenDok.ILEPOZ, 1);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("ilePoz ?"));

    // A goods issue whose source held only services: a service is not its line.
    const std::int32_t wz = appendDok({"W", "SV--", "01000", 23, 0, ids::client, 1, 0, 1});
    appendLine({23, 1, ids::goodsService, 1, 100});
    // Drops the box of the step before, as exactly one is expected next.
    ib7seam::clearBoxes();
    ASSERT_EQ(dok__Load(wz), 0);
    EXPECT_EQ(dokLines.count, 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::sourceOnlyServices);
    EXPECT_EQ(ib7seam::boxes()[0].flags, 64);
    // There is no such record; the load reports it with a value other than 0.
    EXPECT_NE(dok__Load(9999), 0);
}

TEST_F(OpenDokTest, LoadLinksAReturnsLinesToItsSource)
{
    // A return S connected to its receipt 30: the receipt's lines are the source lines.
    appendDok({"P", "ZS  G1", "00100", 30, 0, ids::supplier, 1, 0, 2});
    appendLine({30, 1, ids::goodsA, 10, 0.3});
    appendLine({30, 2, ids::goodsB, 20, 0.1});
    // The fifth value, 30, is IDF2 and names the receipt as the source. The single line is goods B
    // at position 1, while the receipt has B at position 2.
    const std::int32_t rec = appendDok({"S", "ZP--", "01000", 31, 30, ids::supplier, 1, 0, 1});
    appendLine({31, 1, ids::goodsB, 3, 0.1});
    ASSERT_EQ(dok__Load(rec), 0);
    ASSERT_EQ(OpenDok.prof.sourceLines, 1);
    ASSERT_EQ(dokSrcLines.count, 2);
    ASSERT_EQ(dokLines.count, 1);
    // Linked by goods and not by position: the return's first line belongs to the receipt's
    // second.
    EXPECT_EQ(dokLines[1].srcLine, 2);
    // Approved: the returned quantity is added to its source line.
    EXPECT_EQ(dokSrcLines[2].qty, m("23"));
    EXPECT_EQ(dokSrcLines[1].qty, m("10"));
    EXPECT_FALSE(OpenDok.returnMode);
}

// --- Contractor, discount and repricing --------------------------------------------------------

TEST_F(OpenDokTest, RepricingByContractorAndDiscount)
{
    // One entry of the discount table: goods group 2 bought by contractor group 5 gets 10 %. The
    // goods of the seed used below are in group 2, and contractor 4 is put into group 5 to match
    // it.
    append(hRabaty, {{"IDLAN", fl4.branchId}, {"GTOW", 2}, {"GOS", 5}, {"RABAT", 10.0}});
    append(
        hOsoby,
        {{"IDLAN", fl4.branchId}, {"IDDK", 4}, {"INDEKS", 4}, {"NAZWA", QStringLiteral("Stały klient")}, {"GRUPA", 5}});
    append(hOsoby,
           {{"IDLAN", fl4.branchId}, {"IDDK", 5}, {"INDEKS", 5}, {"NAZWA", QStringLiteral("Bez grupy")}, {"GRUPA", 0}});
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    ASSERT_EQ(OpenDok.prof.discountMode, 1);
    newLine(ids::goodsA, "0.5");
    newLine(ids::goodsB, "0.2");
    newLine(77, "80", "1", "20"); // no card: its price before its own discount is the base
    // Shows each line as price/EXSTR, so one comparison covers the price and the discount written
    // beside it.
    const auto prices = [] {
        QStringList p;
        for (std::int32_t r = 1; r <= dokLines.count; ++r)
            p << dokLines[r].price.toText() + QLatin1Char('/') + dokLines[r].EXSTR;
        return p.join(QLatin1Char(' '));
    };
    // Without the discount table in the settings the contractor reprices nothing.
    ASSERT_EQ(dok__SetOsoba(4, 0, true), 0);
    EXPECT_EQ(OpenDok.IDDK, 4);
    EXPECT_EQ(OpenDok.IDDK2, 4);
    EXPECT_EQ(OpenDok.rabatGroup, 5);
    EXPECT_EQ(prices(), QStringLiteral("0.5/ 0.2/ 80/20"));

    // From here on choosing a contractor reprices the lines; the call above, with the setting
    // still off, had to leave them alone.
    dokSettings.paramRobocze = 2;
    struct Case {
        std::int32_t contractor;
        const char* rabat;
        const char* expected;
    };
    // Each row starts again from the base price, not from the row before. Goods A costs 0.5: 10 %
    // off is 0.45, then 5 % off is 0.475, rounded to 0.48 and not 0.45 less 5 %. The line without
    // a card has its base worked back: 80 with 20 % off comes from 100, and later 95 with 5 % off
    // gives 100 again.
    const Case cases[] = {
        {4, "0", "0.45/10 0.18/10 100/0"}, // group 5: 10 % for goods group 2, none for a goods item unknown
        {5, "5", "0.48/5 0.19/5 95/5"}, // no group: the document discount
        {ids::client, "5", "0.5/0 0.2/0 100/0"}, // group 1 has no entry: 0 %
    };
    for (const Case& c : cases) {
        // Written directly, because dok__SetRabat would reprice the lines itself and the effect of
        // the contractor could not be told apart.
        OpenDok.RABAT = m(c.rabat);
        ASSERT_EQ(dok__SetOsoba(c.contractor, 0, true), 0);
        EXPECT_EQ(prices(), QString::fromLatin1(c.expected)) << c.contractor;
    }
    // A contractor that is not there: the seek's result, nothing changed.
    EXPECT_NE(dok__SetOsoba(66, 0, true), 0);
    EXPECT_EQ(OpenDok.IDDK, ids::client);
    // By record number; and none.
    const std::int32_t rec = recOf(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::supplier));
    ASSERT_EQ(dok__SetOsoba(0, rec), 0);
    EXPECT_EQ(OpenDok.IDDK, ids::supplier);
    EXPECT_EQ(OpenDok.partyRecNo, rec);
    ASSERT_EQ(dok__SetOsoba(0), 0);
    EXPECT_EQ(OpenDok.IDDK, 0);
    EXPECT_EQ(OpenDok.rabatGroup, 0);
    EXPECT_EQ(OpenDok.partyRecNo, 0);

    // The document discount.
    dokSettings.paramRobocze = 0;
    OpenDok.RABAT = Money();
    dok__SetRabat(m("15"));
    EXPECT_EQ(OpenDok.RABAT, m("15"));
    EXPECT_EQ(prices(), QStringLiteral("0.43/15 0.17/15 85/15"));
    // A percent above 99 is cut to 99. One hundredth of the base is left: 0.005 rounds up to 0.01,
    // 0.002 rounds down to 0, and 100 becomes 1.
    dok__SetRabat(m("150"));
    EXPECT_EQ(OpenDok.RABAT, m("99"));
    EXPECT_EQ(prices(), QStringLiteral("0.01/99 0/99 1/99"));
    // An equal percent changes nothing.
    dokLines[1].price = m("7");
    dok__SetRabat(m("99"));
    EXPECT_EQ(dokLines[1].price, m("7"));
}

// In a new correction the discount does not reprice the lines present but builds them anew from
// the source lines. The source is set up by hand, with no document 40 in the database.
TEST_F(OpenDokTest, DiscountOfANewCorrectionRebuildsItsLines)
{
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    OpenDok.IDF2 = 40;
    for (const char* price : {"10", "4"}) {
        const std::int32_t row = tow__AllocRow(0, -1);
        dokSrcLines[row].IDT = row;
        dokSrcLines[row].price = m(price);
        dokSrcLines[row].qty = m("2");
    }
    // This line must vanish: two lines are expected afterwards, one for each source line, at 10
    // less 10 % = 9 and 4 less 10 % = 3.6.
    newLine(ids::goodsA, "1");
    dok__SetRabat(m("10"));
    ASSERT_EQ(dokLines.count, 2);
    EXPECT_EQ(dokLines[1].price, m("9"));
    EXPECT_EQ(dokLines[2].price, m("3.6"));
    EXPECT_EQ(dokLines[2].srcLine, 2);
    EXPECT_EQ(dokLines[2].EXSTR, QStringLiteral("10"));
    EXPECT_EQ(OpenDok.ILEPOZ, 2);
}

TEST_F(OpenDokTest, AssignClientOnlyOnAReceipt)
{
    const std::int32_t rec = recOf(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::client));
    // On an invoice the call must do nothing at all: no hook runs and the contractor stays at 0.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    dok__AssignClient(rec);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(OpenDok.IDDK, 0);

    ASSERT_EQ(dok__New(QStringLiteral("G"), 0), 0);
    tim7putAction(QStringLiteral("FLOODHIDE"), 100); // a pending one goes first
    dok__AssignClient(rec);
    EXPECT_EQ(OpenDok.IDDK, ids::client);
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("grid keep"), QStringLiteral("totals"),
                           QStringLiteral("progress Przypisany klient: Przedsiębiorstwo Handlowe Żuraw Sp. "
                                          "z o.o. (30-001 Kraków)")}));
    // One pending action and not two: the assignment replaced the one put in above. The second
    // assignment below must not pile up another either.
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("FLOODHIDE"));
    calls.clear();
    // Record number 0 takes the client off the receipt again.
    dok__AssignClient(0);
    EXPECT_EQ(OpenDok.IDDK, 0);
    EXPECT_EQ(calls.last(), QStringLiteral("progress ") + trtext::clientUnassigned);
    EXPECT_EQ(tim7pendingCount(), 1);
}

// --- Warehouse, account, cash --------------------------------------------------------------------

TEST_F(OpenDokTest, WarehouseAccountAndCash)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    // The stock records are keyed by branch, goods and warehouse, and newLine leaves the branch
    // empty, so it is filled in here.
    newLine(ids::goodsA, "1").IDLAN = fl4.branchId;
    newLine(ids::goodsKit, "1").IDLAN = fl4.branchId;
    ASSERT_EQ(dok__SetMag(ids::magShop), 0);
    EXPECT_EQ(OpenDok.IDM, ids::magShop);
    EXPECT_EQ(dokProgram.curMag, ids::magShop);
    EXPECT_EQ(dokLines[1].stockRec,
              recOf(hTowMag, QStringLiteral("TmIDT"), dbf4keyTmIDT(fl4.branchId, ids::goodsA, ids::magShop)));
    // Needed beside the comparison above, which would also hold if neither side found a record and
    // both were 0.
    EXPECT_GT(dokLines[1].stockRec, 0);
    ASSERT_EQ(dok__SetMag(ids::magStocktaking), 0);
    EXPECT_GT(dokLines[1].stockRec, 0);
    EXPECT_EQ(dokLines[2].stockRec, 0); // the kit has no stock record there
    // A warehouse that does not exist is refused and the document stays in the one it had. Number
    // 0, two steps on, is accepted and clears the warehouse.
    EXPECT_NE(dok__SetMag(55), 0);
    EXPECT_EQ(OpenDok.IDM, ids::magStocktaking);
    ASSERT_EQ(dok__SetMag(0), 0);
    EXPECT_EQ(OpenDok.IDM, 0);
    EXPECT_EQ(OpenDok.magRecNo, 0);

    // The account: a sales document's from its warehouse, else the dictionary's default;
    // a purchase's from the settings; a warehouse document none.
    ASSERT_EQ(dok__SetMag(ids::magShop), 0);
    dok__SetKonto();
    EXPECT_EQ(OpenDok.KONTO, 2);
    // Put back to 0 so that the account checked next must come from the second call and not from
    // the shop's 2.
    OpenDok.KONTO = 0;
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    dok__SetKonto();
    EXPECT_EQ(OpenDok.KONTO, slow4defaultNr(fl4.branchId, 8, 0));
    EXPECT_GT(OpenDok.KONTO, 0);
    ASSERT_EQ(dok__New(QStringLiteral("D"), 0), 0);
    // A value unlike the default of 1 and the shop's account 2, so the source of the result is
    // clear.
    dokSettings.kontoZak = 3;
    dok__SetKonto();
    EXPECT_EQ(OpenDok.KONTO, 3);
    ASSERT_EQ(dok__New(QStringLiteral("E"), 0), 0);
    dok__SetKonto();
    EXPECT_EQ(OpenDok.KONTO, 0);

    // A cash record of the document.
    const std::int32_t rec = appendDok({"V", "Z---", "00000", 50, 0, ids::client});
    ASSERT_EQ(dok__Load(rec), 0);
    EXPECT_FALSE(dok__HasKasa());
    // A cash record of another document, 51, which must not count for 50.
    append(hKasa, {{"IDLAN", fl4.branchId}, {"IDKP", 7}, {"IDF", 51}, {"TYP", QStringLiteral("K+N")}});
    EXPECT_FALSE(dok__HasKasa());
    append(hKasa, {{"IDLAN", fl4.branchId}, {"IDKP", 8}, {"IDF", 50}, {"TYP", QStringLiteral("K+N")}});
    EXPECT_TRUE(dok__HasKasa());
    // The cash record of document 50 is still in the table, but it no longer concerns the document
    // that is open.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_FALSE(dok__HasKasa());
}

// The mark has two places, K first for sales and D second for purchases, and each kind adds its
// own without removing the other: P turns "K-" into "KD". On an empty mark D needs a "-" before it
// to stay in its place. A transfer, O, changes nothing.
TEST_F(OpenDokTest, MarkOsobaTyp)
{
    struct Case {
        const char* kind;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"V", "", "K"},    {"V", "-D", "KD"}, {"V", "KD", "KD"}, {"D", "", "-D"},
        {"P", "K-", "KD"}, {"D", "KD", "KD"}, {"O", "--", "--"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dok__New(QString::fromLatin1(c.kind), 0), 0);
        ASSERT_EQ(dok__SetOsoba(ids::client), 0);
        // All rows use the same contractor, so the starting mark is written first each time. The
        // record is locked before the write, and flushed and read again before the comparison, so
        // that the stored text is checked.
        z4go(hOsoby, OpenDok.partyRecNo);
        z4lockCurrent(hOsoby);
        z4writeStr(QString::fromLatin1(c.before), hOsoby, 18);
        dok__MarkOsobaTyp();
        z4flush(hOsoby);
        z4go(hOsoby, OpenDok.partyRecNo);
        EXPECT_EQ(z4readStr(hOsoby, 18), QString::fromLatin1(c.after)) << c.kind << " " << c.before;
    }
}

// --- Sums and corrections ---------------------------------------------------------------------------

TEST_F(OpenDokTest, SumsOfTheLines)
{
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    newLine(ids::goodsA, "10", "3").WAGA = m("0.5");
    newLine(ids::goodsB, "2", "4").WAGA = m("0.25");
    // A deleted line and, next, a line without goods. Each would add 100, so a sum that took
    // either in would be far off.
    newLine(ids::goodsB, "100", "1").deleted = -1;
    newLine(0, "100", "1");
    dokLines[2].price2 = m("3");
    dokLines[2].FLAGS = QStringLiteral("1");
    // 3 x 0.5 + 4 x 0.25 = 2.5.
    EXPECT_EQ(dok__SumWaga(), m("2.5"));
    // The return value is the number of lines summed; the sums themselves are read with vat4Sum.
    // Here 3 x 10 + 4 x 2 = 38.
    EXPECT_EQ(dok__SumVat(false, false), 2);
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("38"));
    // With the second argument true the sum uses price2, which only the second line has: 4 x 3 =
    // 12.
    EXPECT_EQ(dok__SumVat(false, true), 2);
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("12"));
    // Only the own lines: the stored rounding bits of FLAGS do not count, a service does.
    EXPECT_EQ(dok__SumVat(true, false), 2);
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("38"));
    // Bit 1 in bits marks a service, so with the first argument true the line drops out and 3 x 10
    // = 30 remains. FLAGS "1" on the same line had no such effect.
    dokLines[2].bits |= 1;
    EXPECT_EQ(dok__SumVat(true, false), 1);
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("30"));
    dokLines[2].bits &= ~1;
    OpenDok.vatFromGross = -1;
    EXPECT_EQ(dok__SumVat(false, false), 2);
    EXPECT_EQ(vat4Sum(1011, 0, Money()), m("38")); // the gross totals

    // A correction: a linked line adds its value less its source's.
    ASSERT_EQ(dok__New(QStringLiteral("A"), 0), 0);
    const std::int32_t src = tow__AllocRow(0, -1);
    dokSrcLines[src].IDT = ids::goodsA;
    dokSrcLines[src].price = m("10");
    dokSrcLines[src].qty = m("5");
    dokSrcLines[src].VAT = 2;
    newLine(ids::goodsA, "10", "3");
    newLine(ids::goodsB, "2", "4");
    dok__MatchCorrLines();
    EXPECT_EQ(dokLines[1].srcLine, 1);
    EXPECT_EQ(dokLines[2].srcLine, 0);
    EXPECT_EQ(dokSrcLines[1].qty, m("5")); // a correction adds nothing to its source
    EXPECT_EQ(dok__SumVat(false, false), 2);
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("-12"));
    // Each value is rounded once, as its line shows it: 1 x 2,01 less 0,5 x 2,01 adds
    // 2,01 - 1,01, not the rounded 1,005.
    dokSrcLines[src].price = m("2.01");
    dokSrcLines[src].qty = m("0.5");
    dokLines[1].price = m("2.01");
    dokLines[1].qty = m("1");
    EXPECT_EQ(dok__SumVat(false, false), 2);
    // 2.01 less 1.01 is 1.00, and the unlinked line adds 8. Rounding the difference instead would
    // give 9.01.
    EXPECT_EQ(vat4Sum(1012, 0, Money()), m("9"));
}

// --- The edit check ------------------------------------------------------------------------------

class LockCheckTest : public OpenDokTest {
protected:
    // The record numbers of document 60 and its contractor, the two records that the edit check
    // locks.
    std::int32_t rec = 0;
    std::int32_t party = 0;
    PeerProcess peer;

    // The document is loaded before the other station starts, so what that station does afterwards
    // comes on top of a state already read here. The lock delay is cut to 1 because several tests
    // make a lock fail on purpose.
    void SetUp() override
    {
        OpenDokTest::SetUp();
        cb::code4lockDelay(dbEngine, 1);
        rec = appendDok({"V", "S---", "00000", 60, 0, ids::client});
        ASSERT_EQ(dok__Load(rec), 0);
        party = OpenDok.partyRecNo;
        ASSERT_GT(party, 0);
        startPeer(peer);
        ASSERT_EQ(peer.ask("open"), "opened 1");
        ib7seam::clearBoxes();
    }
    // The other station takes a record and lets it go: at once when nothing holds it here.
    void expectFree(const char* table, std::int32_t record)
    {
        EXPECT_EQ(peer.ask(QStringLiteral("lock %1 %2").arg(QString::fromLatin1(table)).arg(record)), "locked 0")
            << table;
        EXPECT_EQ(peer.ask("unlock"), "unlocked");
    }
    // Expects exactly one box and clears it, so the next step starts from none. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void expectRefusal(const QString& text, int flags)
    {
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, text);
        EXPECT_EQ(ib7seam::boxes()[0].flags, flags);
        ib7seam::clearBoxes();
    }
};

TEST_F(LockCheckTest, ContractorHeldElsewhere)
{
    ASSERT_EQ(peer.ask(QStringLiteral("lock OSOBY %1").arg(party)), "locked 0");
    ib7seam::answer(IB7_OK);
    // In the result, 2 means editing is granted and 8 that it is granted in restricted form; 0 is
    // a refusal. The answer to the box must be set before the call that shows it.
    EXPECT_EQ(dok__LockCheck(0) & 2, 0);
    expectRefusal(trtext::contractorLocked, 48);
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
    // The contractor's lock failed, and the document must not be left locked here either.
    expectFree("DOKUMENT", rec);
    EXPECT_FALSE(calls.contains(QStringLiteral("editState")));
}

TEST_F(LockCheckTest, DocumentHeldElsewhereLetsTheContractorGo)
{
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), "locked 0");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(dok__LockCheck(0) & 2, 0);
    expectRefusal(trtext::documentLocked, 48);
    // The contractor's lock taken on the way is let go: the other station has it at once.
    EXPECT_EQ(peer.ask(QStringLiteral("lock OSOBY %1").arg(party)), "locked 0");
    ASSERT_EQ(peer.ask("unlock"), "unlocked");
}

TEST_F(LockCheckTest, SavedElsewhereReloadsAndGrantsNothing)
{
    // Changes the document's CHECK from A001 to A002, as a save at the other station would,
    // without holding a lock. The edit check therefore gets its locks and can find the change only
    // by comparing.
    ASSERT_EQ(peer.ask(QStringLiteral("check %1 A002").arg(rec)), "checked 0");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(dok__LockCheck(0) & (2 | 8), 0);
    expectRefusal(trtext::documentChanged, 64);
    EXPECT_EQ(calls, QStringList({QStringLiteral("reload")}));
    // Both locks were taken before the change was noticed, so both must have been given back.
    expectFree("OSOBY", party);
    expectFree("DOKUMENT", rec);

    // Loaded again, the document is granted: both records held here, the window told.
    calls.clear();
    // The reload hook only logs its call here, so the test does the loading itself.
    ASSERT_EQ(dok__Load(rec), 0);
    EXPECT_EQ(dok__LockCheck(0), 2);
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(calls, QStringList({QStringLiteral("editState"), QStringLiteral("caption (edycja)")}));
    EXPECT_EQ(OpenDok.editStart, QStringLiteral("15.03.2024  10:00"));
    // Refused to the other station, which proves that the granted edit really holds both records.
    EXPECT_NE(peer.ask(QStringLiteral("lock OSOBY %1").arg(party)), "locked 0");
    EXPECT_NE(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), "locked 0");
    // Granted already: nothing more is checked.
    calls.clear();
    EXPECT_EQ(dok__LockCheck(0), 2);
    EXPECT_TRUE(calls.isEmpty());
    z4unlockAll();
    expectFree("OSOBY", party);
}

TEST_F(LockCheckTest, NewLockedAndClosedConnection)
{
    // A new document locks only its contractor.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    ASSERT_EQ(dok__SetOsoba(ids::client), 0);
    EXPECT_EQ(dok__LockCheck(0), 2);
    EXPECT_EQ(calls.last(), QStringLiteral("caption (nowy, edycja)"));
    z4unlockAll();
    // A locked document, and no document at all, are never granted.
    ASSERT_EQ(dok__Load(rec), 0);
    // dokFlags is set to 2, the value of a granted edit, to show that an earlier grant does not
    // outweigh the lock.
    OpenDok.locked = -1;
    OpenDok.dokFlags = 2;
    EXPECT_EQ(dok__LockCheck(0), 0);
    dok__SetEmpty();
    EXPECT_EQ(dok__LockCheck(0), 1);
    // A closed connected document: locked, the window set up again; or restricted with
    // option 1.
    dok__setConnLockCheck([](bool) { return true; });
    ASSERT_EQ(dok__Load(rec), 0);
    calls.clear();
    EXPECT_EQ(dok__LockCheck(0), 0);
    EXPECT_NE(OpenDok.locked, 0);
    EXPECT_EQ(calls, QStringList({QStringLiteral("setUp")}));
    // Loaded again because the call before left the document locked, which would be refused
    // whatever the option.
    ASSERT_EQ(dok__Load(rec), 0);
    EXPECT_EQ(dok__LockCheck(1), 8);
    z4unlockAll();
    // An approved document needs the right to edit approved documents of its kind.
    const std::int32_t approved = appendDok({"V", "Z---", "00000", 61, 0, ids::client});
    dok__setConnLockCheck(nullptr);
    ASSERT_EQ(dok__Load(approved), 0);
    // Rights are numbered from 1 and the text is indexed from 0, hence 34 - 1. The connection
    // check was removed just before, so the refusal can only come from the missing right.
    a4User.USERACCESS[34 - 1] = QLatin1Char('0');
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(dok__LockCheck(0), 0);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    expectFree("OSOBY", party);
}

TEST_F(LockCheckTest, SourceLinesFillTheReturnsTable)
{
    // The source invoice with two lines. The correction 71 points to it through IDF2 and has no
    // lines itself, so all that reaches the table must come from the source.
    appendDok({"V", "ZW--", "00100", 70, 0, ids::client, 1, 0, 2});
    appendLine({70, 1, ids::goodsA, 5, 0.5});
    appendLine({70, 2, ids::goodsB, 5, 0.2});
    const std::int32_t corr = appendDok({"A", "SV--", "01000", 71, 70, ids::client, 1, 0, 0});
    std::int32_t wzRec = 0;
    // The made-up number only has to arrive in sourceWzRecNo. The function refers to a local
    // variable, so it is good only while this test runs.
    dok__setFindSourceWz([&] { return wzRec = 4321; });
    ASSERT_EQ(dok__Load(corr), 0);
    ASSERT_EQ(dokSrcLines.count, 2);
    calls.clear();
    EXPECT_EQ(dok__LockCheck(0), 2);
    // The table is filled after the edit is granted, and the empty progress text at the end clears
    // the message.
    EXPECT_EQ(calls,
              QStringList({QStringLiteral("editState"), QStringLiteral("caption (edycja)"),
                           QStringLiteral("progress ") + trtext::preparingGoods,
                           QStringLiteral("progress ") + trtext::preparingGoodsIndex, QStringLiteral("progress ")}));
    EXPECT_EQ(OpenDok.sourceWzRecNo, 4321);
    ASSERT_NE(hVTow, 0);
    EXPECT_EQ(z4recCount(hVTow), 2);
    // The second record is the source's second line: field 2 holds the goods number and field 3
    // the name, which the line records written above do not contain.
    z4go(hVTow, 2);
    EXPECT_EQ(z4readLong(hVTow, 2), ids::goodsB);
    EXPECT_EQ(z4readStr(hVTow, 3), QStringLiteral("Nakrętka M6"));
    // The next document closes it.
    ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    EXPECT_EQ(hVTow, 0);
    z4unlockAll();
}

} // namespace
