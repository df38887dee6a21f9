// Document and cash numbering: masks walked by token, start numbers and "Global" from
// the dictionary, counters read from the last numbered document and reset by period,
// the criterion question, the date checks, and two workstations numbering at once.

#include "trade/T_NUMDOK.h"
#include "trade/T_NUMKAS.h"
#include "trade/tests/trade_fixture.h"

#include <set>

using namespace tradetest;

namespace {

class NumberingTest : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        // A warehouse whose number is not its id.
        append(hMagazyny,
               {{"IDLAN", "B"}, {"IDM", 7}, {"INDEKS", 12}, {"NAZWA", QStringLiteral("Filia")}, {"FLAGS", "00"}});
        mag4SetOrder(true);
        mag4Load();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        take(B4_DOK | B4_KASA);
        Num_resetForTests();
        Num_KasResetForTests();
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
    }

    static void take(std::int32_t mask)
    {
        std::int16_t minutes = 12;
        QString user = QStringLiteral("JAN"), station = QStringLiteral("STAN1");
        ASSERT_EQ(b4_BeginSet(mask, minutes, user, station, QStringLiteral("Zapis")), 0);
    }

    // The scheme of entry `slot` of group 30.
    static void scheme(int slot, const QString& mask, const QString& text3 = QStringLiteral("2-"),
                       const QString& flag = QString())
    {
        ASSERT_EQ(slow4setText(mask, fl4.branchId, 30, slot, 7), 0);
        ASSERT_EQ(slow4setText(text3, fl4.branchId, 30, slot, 8), 0);
        ASSERT_EQ(slow4setText(flag, fl4.branchId, 30, slot, 5), 0);
    }

    // A document of the kind as the numbering left it.
    static std::int32_t document(const QString& kind, std::int32_t warehouse, const QString& date,
                                 const QString& numwew, std::int32_t id = 0)
    {
        const std::int32_t rec = append(hDokument,
                                        {{"IDLAN", "B"},
                                         {"IDF", id},
                                         {"IDM", warehouse},
                                         {"RDOK", kind},
                                         {"NUMER", QStringLiteral("N ") + numwew},
                                         {"NUMWEW", numwew}});
        z4go(hDokument, rec);
        z4writeDate(date, hDokument, z4fieldNumber(hDokument, "DATA"));
        z4flush(hDokument);
        return rec;
    }

    static std::int32_t cash(const QString& kind, const QString& date, const QString& numwew)
    {
        const std::int32_t rec = append(
            hKasa, {{"IDLAN", "B"}, {"TYP", kind}, {"NUMER", QStringLiteral("K ") + numwew}, {"NUMWEW", numwew}});
        z4go(hKasa, rec);
        z4writeDate(date, hKasa, z4fieldNumber(hKasa, "CDATA"));
        z4flush(hKasa);
        return rec;
    }

    static QString number(const QString& kind, std::int32_t warehouse, const QString& date, QString& numwew)
    {
        return Num_NewDokNumber(fl4.branchId, warehouse, kind, date, numwew);
    }

    // Another workstation's write that reached DOKUMENT.DBF while its keys did not: the
    // field's bytes of record `rec` in the file ("" for the deletion mark).
    void overwrite(std::int32_t rec, const QByteArray& field, const QByteArray& bytes)
    {
        z4flush(hDokument);
        QFile f(dataPath + "DOKUMENT.DBF");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(32);
        const auto le16 = [&](int at) { return quint8(head[at]) | quint8(head[at + 1]) << 8; };
        const qint64 record = le16(8) + qint64(rec - 1) * le16(10);
        qint64 at = 0;
        for (int offset = 1; field.size() > 0 && at == 0;) {
            const QByteArray d = f.read(32);
            ASSERT_EQ(d.size(), 32);
            ASSERT_NE(d[0], '\r') << field.constData();
            if (d.left(11).split('\0').front() == field) at = offset;
            offset += quint8(d[16]);
        }
        ASSERT_TRUE(f.seek(record + at));
        ASSERT_EQ(f.write(field.isEmpty() ? QByteArray("*") : bytes), field.isEmpty() ? 1 : bytes.size());
    }
};

TEST_F(NumberingTest, MasksAreWalkedByToken)
{
    struct Case {
        const char* mask;
        const char* want;
    } docs[] = {
        {"FV #N/#M/#R", "FV 8/03/2024"},
        {"#n-#d.#m.#w #4", "8-20.03.2024 2024"},
        {"A#XB#", "AB"}, // an unknown token and a "#" at the end are dropped
        {"##D", "D"},
        {"%d %s %n #G", "%d %s %n 12"}, // never a format; the warehouse's number
        {"FV#S", "FV"},
        {"", ""},
    };
    for (const Case& c : docs)
        EXPECT_EQ(Num_DokFormat(QString::fromUtf8(c.mask), 8, "20240320", 7), QString::fromUtf8(c.want)) << c.mask;
    EXPECT_EQ(Num_DokFormat("#N/#G", 3, "20240320", 55), "3/55"); // no such warehouse: its id
    EXPECT_EQ(Num_DokFormat("#R", 3, "19991215", 1), "99");
    EXPECT_EQ(Num_KasFormat("kp #N/#S/#R#G", 3, "20240320", "KS"), "kp 3/KS/2024");

    // The criterion by the tokens: documents D, M, then R or 4; cash D, M, R.
    struct Criterion {
        const char* mask;
        const char* documents;
        const char* cash;
    } criteria[] = {{"#N/#D/#M/#R", "D", "D"}, {"#N/#m/#R", "M", "M"}, {"#N/#R", "R", "R"},
                    {"#N/#4", "R", "N"},       {"#N/#W", "N", "N"},    {"#N ##D", "N", "N"}};
    for (const Criterion& c : criteria) {
        QString documents, cashCriterion;
        Num_DokCounter("V", 1, QString::fromLatin1(c.mask), "20240320", documents);
        Num_KasCounter("+", QString::fromLatin1(c.mask), "20240320", cashCriterion);
        EXPECT_EQ(documents, QString::fromLatin1(c.documents)) << c.mask;
        EXPECT_EQ(cashCriterion, QString::fromLatin1(c.cash)) << c.mask;
    }
}

TEST_F(NumberingTest, CountersFromTheLastNumberedDocument)
{
    struct Case {
        const char* name;
        const char* mask;
        const char* text3;
        const char* lastDate; // "" none
        const char* lastNumwew;
        const char* date;
        const char* number;
        const char* numwew;
        const char* otherDate = ""; // a second numbered document, "" none
        const char* otherNumwew = "";
    } cases[] = {
        {"counter 7 under M, same month", "FV #N/#M/#R", "2A", "20240305", "000007M", "20240320", "FV 8/03/2024",
         "000008M"},
        {"counter 7 under M, next month", "FV #N/#M/#R", "2A", "20240305", "000007M", "20240402", "FV 1/04/2024",
         "000001M"},
        {"a year before 2000", "FV #N/#R", "2A", "19990301", "000004R", "19991215", "FV 5/99", "000005R"},
        {"next year under R", "FV #N/#R", "2A", "20231230", "000041R", "20240102", "FV 1/2024", "000001R"},
        {"no date token, next year", "FV #N", "2A", "20231231", "000041N", "20240101", "FV 42", "000042N"},
        {"the start number", "FV #N/#R", "AB0100", "", "", "20240320", "FV 100/2024", "000100R"},
        {"no start number", "FV #N/#R", "2A", "", "", "20240320", "FV 1/2024", "000001R"},
        {"a start number below 1", "FV #N/#R", "AB-5", "", "", "20240320", "FV 1/2024", "000001R"},
        // Documents stored in another order than they were numbered: the highest counter of
        // the date's period, not the last document's by date.
        {"the highest of the year", "FV #N/#R", "2A", "20240320", "000001R", "20240315", "FV 3/2024", "000003R",
         "20240310", "000002R"},
        {"the highest of the month", "FV #N/#M/#R", "2A", "20240325", "000004M", "20240320", "FV 7/03/2024", "000007M",
         "20240310", "000006M"},
        {"a later month's higher counter does not count", "FV #N/#M/#R", "2A", "20240420", "000009M", "20240320",
         "FV 8/03/2024", "000008M", "20240305", "000007M"},
        {"no date token: the highest of all", "FV #N", "2A", "20240320", "000005N", "20240321", "FV 9", "000009N",
         "20230101", "000008N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheme(1, QString::fromLatin1(c.mask), QString::fromLatin1(c.text3), "x");
        if (*c.lastDate) document("V", 1, QString::fromLatin1(c.lastDate), QString::fromLatin1(c.lastNumwew));
        if (*c.otherDate) document("V", 1, QString::fromLatin1(c.otherDate), QString::fromLatin1(c.otherNumwew));
        // Unapproved documents never count.
        document("V", 1, "20991230", "000099R");
        QString numwew;
        EXPECT_EQ(number("V", 1, QString::fromLatin1(c.date), numwew), QString::fromUtf8(c.number));
        EXPECT_EQ(numwew, QString::fromLatin1(c.numwew));
        EXPECT_TRUE(ib7seam::boxes().empty());
        // The next case starts without documents.
        z4flush(hDokument);
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            z4delete(hDokument);
            z4flush(hDokument);
        }
    }
}

// The highest counter of a period is sought on its numbering's tag: what stands beside the
// place the seek ends at, and a record that does not agree with its keys.
TEST_F(NumberingTest, TheHighestOfThePeriodBesideTheSeek)
{
    enum Change { Kept, DeletedInFile, DataMoved, Own };
    struct Doc {
        const char* date;
        const char* numwew;
        Change change = Kept;
    };
    struct Case {
        const char* name;
        const char* mask;
        std::vector<Doc> docs;
        const char* date;
        const char* number; // "" refused
    } cases[] = {
        {"a gap below the highest",
         "FV #N/#R",
         {{"20240105", "000001R"}, {"20240301", "000005R"}},
         "20240315",
         "FV 6/2024"},
        {"the month empty between two others",
         "FV #N/#M/#R",
         {{"20240220", "000007M"}, {"20240405", "000009M"}},
         "20240315",
         "FV 1/03/2024"},
        {"the next year's number beside the year's end",
         "FV #N/#R",
         {{"20231231", "000041R"}, {"20240102", "000001R"}},
         "20231230",
         "FV 42/2023"},
        // A stopped save's appended document stands deleted in the file with its keys.
        {"the highest deleted in the file, its keys kept",
         "FV #N/#R",
         {{"20240105", "000001R"}, {"20240110", "000002R", DeletedInFile}},
         "20240315",
         "FV 3/2024"},
        {"the highest's data moved without its keys",
         "FV #N/#R",
         {{"20240320", "000001R"}, {"20240310", "000002R", DataMoved}},
         "20240315",
         ""},
        {"a record of the year before moved without its keys",
         "FV #N/#R",
         {{"20231228", "000041R", DataMoved}, {"20240110", "000001R"}},
         "20240315",
         "FV 2/2024"},
        {"the document itself the highest",
         "FV #N/#R",
         {{"20240105", "000001R"}, {"20240110", "000002R", Own}},
         "20240315",
         "FV 2/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheme(1, QString::fromLatin1(c.mask), "2A", "x");
        std::int32_t own = 0;
        for (const Doc& d : c.docs) {
            const std::int32_t rec = document("V", 1, QString::fromLatin1(d.date), QString::fromLatin1(d.numwew));
            if (d.change == DeletedInFile) overwrite(rec, QByteArray(), QByteArray());
            if (d.change == DataMoved) {
                overwrite(rec, "DATA", "20991230");
                overwrite(rec, "NUMWEW", "       ");
            }
            if (d.change == Own) own = rec;
        }
        ib7seam::clearBoxes();
        QString numwew;
        EXPECT_EQ(Num_NewDokNumber(fl4.branchId, 1, "V", QString::fromLatin1(c.date), numwew, own),
                  QString::fromUtf8(c.number));
        if (*c.number) {
            EXPECT_TRUE(ib7seam::boxes().empty());
        } else {
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_EQ(ib7seam::boxes()[0].title, trtext::numberingUndecided);
        }
        // The next case starts without documents (and without the keys of the moved data).
        ASSERT_EQ(dbf4reindex("DOKUMENT"), 0);
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            z4delete(hDokument);
            z4flush(hDokument);
        }
    }
}

// The cash numbering's seek reads the period from the five-character day number, counts the
// removed records that keep their numbers, and the sign's own documents only.
TEST_F(NumberingTest, TheHighestOfTheCashPeriodBesideTheSeek)
{
    struct Cash {
        const char* kind;
        const char* date;
        const char* numwew;
        bool deleted = false;
    };
    struct Case {
        const char* name;
        const char* mask;
        std::vector<Cash> cash;
        const char* date;
        const char* number;
    } cases[] = {
        {"the next year's number beside the year's end",
         "KP #N/#R",
         {{"K+N", "20231231", "000041R"}, {"K+N", "20240102", "000001R"}},
         "20231230",
         "KP 42/2023"},
        {"the month empty between two others",
         "KP #N/#M/#R",
         {{"K+N", "20240229", "000007M"}, {"K+N", "20240401", "000009M"}},
         "20240315",
         "KP 1/03/2024"},
        {"the highest removed, keeping its number",
         "KP #N/#R",
         {{"K+N", "20240105", "000001R"}, {"K+N", "20240110", "000002R", true}},
         "20240315",
         "KP 3/2024"},
        {"a payment's higher number does not count",
         "KP #N/#R",
         {{"K+N", "20240105", "000001R"}, {"K-N", "20240110", "000006R"}},
         "20240315",
         "KP 2/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheme(20, QString::fromLatin1(c.mask), "2-");
        for (const Cash& k : c.cash) {
            const std::int32_t rec
                = cash(QString::fromLatin1(k.kind), QString::fromLatin1(k.date), QString::fromLatin1(k.numwew));
            if (k.deleted) {
                z4go(hKasa, rec);
                z4delete(hKasa);
                z4flush(hKasa);
            }
        }
        ib7seam::clearBoxes();
        QString numwew;
        EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "A", QString::fromLatin1(c.date), numwew),
                  QString::fromUtf8(c.number));
        EXPECT_TRUE(ib7seam::boxes().empty());
        // The next case starts without numbered cash documents (removed ones would count).
        for (std::int32_t r = 1; r <= z4recCount(hKasa); ++r) {
            z4go(hKasa, r);
            z4writeStr(QString(), hKasa, z4fieldNumber(hKasa, "NUMWEW"));
            z4writeStr(QString(), hKasa, z4fieldNumber(hKasa, "NUMER"));
            z4flush(hKasa);
        }
    }
}

TEST_F(NumberingTest, GlobalOrPerWarehouse)
{
    // PZ numbers per warehouse, the invoice over all of them (the default schemes).
    document("P", 1, "20240310", "000005R");
    document("V", 1, "20240310", "000005R");
    document("V", 7, "20240311", "");
    QString numwew;
    EXPECT_EQ(number("P", 7, "20240320", numwew), "PZ 1/12/2024");
    EXPECT_EQ(number("P", 1, "20240320", numwew), "PZ 6/1/2024");
    EXPECT_EQ(number("V", 7, "20240320", numwew), "FV 6/2024");
    EXPECT_TRUE(Num_DokPerKind("V"));
    EXPECT_FALSE(Num_DokPerKind("P"));
    scheme(27, "KM #N", "2-", "x"); // K numbers per warehouse whatever its flag says
    EXPECT_FALSE(Num_DokPerKind("K"));
    EXPECT_FALSE(Num_DokPerKind("I"));
    EXPECT_EQ(Num_DokMask("I"), QString());
}

TEST_F(NumberingTest, TheCriterionQuestionBothAnswers)
{
    // The scheme's mask changed from month to year since the last document.
    scheme(1, "FV #N/#R", "2A", "x");
    document("V", 1, "20240305", "000007M");
    QString numwew;
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(number("V", 1, "20240320", numwew), "FV 8/2024");
    EXPECT_EQ(numwew, "000008R");
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::dokCriterionChanged);
    EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList({"Yes", "No"}));
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(number("V", 1, "20240320", numwew), "FV 1/2024");
    EXPECT_EQ(numwew, "000001R");

    scheme(20, "kp #N/#S/#R");
    cash("K+N", "20240305", "000007M");
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "K", "20240320", numwew), "kp 8/K/2024");
    EXPECT_EQ(numwew, "000008R");
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "K", "20240320", numwew), "kp 1/K/2024");
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::kasCriterionChanged);
}

TEST_F(NumberingTest, CashNumbering)
{
    // KP and KW count apart; "#4" as the only year token resets nothing.
    scheme(20, "KP #N/#4", "2-");
    scheme(21, "KW #N/#S/#R", "KW0050");
    cash("K+N", "20231228", "000011N");
    cash("K-N", "20231228", "000003R");
    QString numwew;
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "A", "20240105", numwew), "KP 12/2024");
    EXPECT_EQ(numwew, "000012N");
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "-", "A", "20240105", numwew), "KW 1/A/2024");
    EXPECT_EQ(numwew, "000001R");
    Num_KasMask("-");
    EXPECT_EQ(Num_KasStartNumber(), 50);
    // Cash documents take their document's date, so they are not stored in the order they
    // were numbered: the next one follows the highest of its year ("kp 2/D/2024" once).
    scheme(20, "kp #N/#S/#R", "2-");
    cash("K+N", "20240320", "000001R");
    cash("K+N", "20240310", "000002R");
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "D", "20240315", numwew), "kp 3/D/2024");
    EXPECT_EQ(numwew, "000003R");
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "D", "20250105", numwew), "kp 1/D/2025");
    // Without a mask: "---" and no message.
    scheme(21, "");
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "-", "A", "20240105", numwew), "---");
    EXPECT_EQ(numwew, QString());
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "x", "A", "20240105", numwew), "---");
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(Num_KasMask("x"), QString());
}

TEST_F(NumberingTest, NoMaskAndNoSectionGiveNoNumber)
{
    scheme(1, "");
    QString numwew = "x";
    EXPECT_EQ(number("V", 1, "20240320", numwew), QString());
    EXPECT_EQ(numwew, QString());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::noDokMask);
    EXPECT_EQ(number("I", 1, "20240320", numwew), QString()); // a kind without a scheme

    // The last number is read only under its section.
    scheme(1, "FV #N/#R", "2A", "x");
    scheme(20, "KP #N");
    b4_EndSet(-1);
    ib7seam::clearBoxes();
    EXPECT_EQ(number("V", 1, "20240320", numwew), QString());
    EXPECT_EQ(numwew, QString());
    EXPECT_EQ(Num_NewKasNumber(fl4.branchId, "+", "A", "20240320", numwew), "---");
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[0].title, trtext::numberingWithoutSection);
    QString criterion;
    EXPECT_EQ(Num_DokCounter("V", 1, "FV #N", "20240320", criterion), 0);
    EXPECT_EQ(Num_KasCounter("+", "KP #N", "20240320", criterion), 0);
}

TEST_F(NumberingTest, DateChecks)
{
    scheme(1, "FV #N/#R", "2A", "x");
    document("V", 1, "20240301", "000001R", 31);
    document("V", 1, "20240310", "000002R", 32);
    document("V", 1, "20991230", "", 33); // unapproved
    QString date = "20240305";
    // An earlier date gives the earliest allowed.
    EXPECT_FALSE(Num_ChangeDokDate(fl4.branchId, 1, "V", date, "0"));
    EXPECT_EQ(date, "20240310");
    date = "20240312";
    EXPECT_TRUE(Num_ChangeDokDate(fl4.branchId, 1, "V", date, "0"));
    EXPECT_EQ(date, "20240312");
    // The document itself, the last one, is not compared with itself; another one is.
    date = "20240305";
    EXPECT_FALSE(Num_ChangeDokDate(fl4.branchId, 1, "V", date, "0000031"));
    EXPECT_EQ(date, "20240310");
    date = "20240305";
    EXPECT_TRUE(Num_ChangeDokDate(fl4.branchId, 1, "V", date, "0000032"));
    date = "20240228";
    EXPECT_FALSE(Num_ChangeDokDate(fl4.branchId, 1, "V", date, "32"));
    EXPECT_EQ(date, "20240301");

    const std::int32_t first = cash("K+N", "20240301", "000001N");
    const std::int32_t last = cash("K+N", "20240310", "000002N");
    cash("K-N", "20240320", "000001N"); // the other kind
    // A new cash document (the current record is one without a number).
    const std::int32_t fresh = append(hKasa, {{"IDLAN", "B"}, {"TYP", "K+N"}});
    z4go(hKasa, fresh);
    date = "20240305";
    EXPECT_FALSE(Num_ChangeKasDate(fl4.branchId, "+", date, "0"));
    EXPECT_EQ(date, "20240310");
    z4go(hKasa, fresh);
    date = "20240311";
    EXPECT_TRUE(Num_ChangeKasDate(fl4.branchId, "+", date, "0"));
    // The last one edited: compared with the one before it.
    z4go(hKasa, last);
    date = "20240305";
    EXPECT_TRUE(Num_ChangeKasDate(fl4.branchId, "+", date, QString::number(last)));
    // A numbered one that is not the last keeps its date.
    z4go(hKasa, first);
    date = "20240302";
    EXPECT_FALSE(Num_ChangeKasDate(fl4.branchId, "+", date, QString::number(first)));
    EXPECT_EQ(date, QString());
}

// Two workstations approving documents of one kind at once, each number read and the
// document written under the documents section: every number once, consecutive.
TEST_F(NumberingTest, TwoWorkstationsNumberingAtOnce)
{
    scheme(1, "FV #N/#R", "2A", "x");
    scheme(20, "KP #N/#R", "2-");
    b4_EndSet(-1);
    fl4closeAll();
    testsupport::PeerProcess peers[2];
    const QString stations[2] = {"STAN1", "STAN2"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(peers[i].start("journal_peer", {dir.path(), stations[i], "JAN"}));
        ASSERT_EQ(peers[i].readLine().value_or(QString()), "ready");
        ASSERT_EQ(peers[i].ask("open-all"), "opened 1");
    }
    for (const QString& command :
         {QStringLiteral("number-docs V 1 20240320 200"), QStringLiteral("number-cash + 20240320 200")}) {
        SCOPED_TRACE(command.toStdString());
        for (auto& p : peers) p.send(command);
        std::set<int> counters;
        std::set<QString> numbers;
        for (auto& p : peers) {
            for (;;) {
                const std::optional<QString> line = p.readLine();
                ASSERT_TRUE(line.has_value());
                if (*line == "done") break;
                const QStringList w = line->split(' ');
                ASSERT_EQ(w.size(), 4) << line->toStdString();
                numbers.insert(w[1] + " " + w[2]);
                counters.insert(w[3].left(6).toInt());
            }
        }
        EXPECT_EQ(numbers.size(), 400u);
        ASSERT_EQ(counters.size(), 400u);
        EXPECT_EQ(*counters.begin(), 1);
        EXPECT_EQ(*counters.rbegin(), 400);
    }
    for (auto& p : peers) p.finish();
}

} // namespace
