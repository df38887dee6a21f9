// The previous version's documents, lines, stock, lots, cash, settlements and receivables
// as the conversion carries them over: a folder written by an outside dBASE library
// (v2folder.py, one record for each thing to get right), the steps run on it, every
// converted field read back from the files with an engine of its own.

#include "programs/upgrader/Konwert.h"
#include "programs/upgrader/LogForm.h"
#include "programs/upgrader/cm4.h"
#include "programs/upgrader/kv2.h"
#include "programs/upgrader/kv2doc.h"
#include "programs/upgrader/tests/v2tables.h"

#include "data/BQ_FMT.h"
#include "data/CB_COUNT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "trade/T3_VAT.h"
#include "trade/dokfields.h"
#include "trade/tests/trade_fixture.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/engine/c4.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QDate>
#include <QProcess>

using namespace tradetest;

namespace {

using upgtest::Row;
using upgtest::rowsOf;

// The rows of a table by the text of a key made of some of their fields.
std::map<QString, Row> byKey(const std::vector<Row>& rows, std::initializer_list<const char*> key)
{
    std::map<QString, Row> m;
    for (const Row& r : rows) {
        QStringList parts;
        for (const char* k : key) parts << r.at(k).trimmed();
        m[parts.join('/')] = r;
    }
    return m;
}

QString day(const QDate& d) { return fm4dayNumber(fm4dateValue(d.toString("yyyyMMdd"))); }
const QDate may(2001, 5, 4), approvedOn(2001, 5, 10);

// A field check: the table's row by its key, the field and the value stored.
struct Field {
    const char* key;
    const char* field;
    QString value;
};

void expectFields(const std::map<QString, Row>& rows, const std::vector<Field>& fields)
{
    for (const Field& f : fields) {
        SCOPED_TRACE(QString("%1 %2").arg(f.key, f.field).toStdString());
        const auto row = rows.find(f.key);
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->second.at(f.field), f.value);
    }
}

class DocumentConversion : public TradeFixture {
protected:
    QString v2;

    void SetUp() override
    {
        upgResetForTests();
        TradeFixture::SetUp();
        seedAll();
        fr7seam::enable();
        ib7seam::setDefault(IB7_OK);
        v2 = dir.filePath("v2") + '/';
        // The folder is written, and its notes put back as the first stage does it, once for
        // the suite; each test works on a copy.
        static QTemporaryDir kept;
        static bool written = false;
        const QString made = kept.filePath("v2") + '/';
        if (!written) {
            written = true;
            QProcess p;
            p.start("/usr/bin/python3", {QStringLiteral(UPGRADER_TESTS "/v2folder.py"), made});
            ASSERT_TRUE(p.waitForFinished(60000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            const QString home = dir.filePath("home");
            QDir().mkpath(home + "/solvanta");
            ASSERT_EQ(upgtest::liftNotes(home, made), 0);
            cm4ConvertMemos(made);
            fl4closeAll();
        }
        QDir().mkpath(v2);
        for (const QString& f : QDir(made).entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(made + f, v2 + f));
        kv2.source = v2;
        fl4closeAll();
        logForm().ShowLog();
    }
    void TearDown() override
    {
        fr7seam::disable();
        upgResetForTests();
        TradeFixture::TearDown();
    }
    QStringList logLines() const
    {
        QStringList lines = logForm().Text1->text().split("\r\n", Qt::SkipEmptyParts);
        for (QString& l : lines) l = l.mid(6);
        return lines;
    }
    // The table steps alone, on emptied tables.
    void copyTables()
    {
        // The rates the run sets first.
        vat4SetRate(1, "7%", Money::fromWhole(7), false);
        vat4SetRate(2, "22%", Money::fromWhole(22), true);
        vat4SetRate(3, "zw", Money::fromWhole(0), false);
        vat4SetRate(4, "0%", Money::fromWhole(0), false);
        ASSERT_TRUE(kv2PrepareTables());
        for (const auto& step : kv2Steps().tables)
            if (step) step();
    }
};

TEST_F(DocumentConversion, TheTablesAsTheirStepsWriteThem)
{
    copyTables();
    // Both passes over the headers (the numbering check, the copy) open their progress box
    // as "Konwersja Dokumentów." and title its updates "Konwersja dokumentów.".
    QStringList passes;
    for (const auto& b : ib7seam::boxes())
        if (b.title.startsWith(QStringLiteral("Konwersja")) && b.title.contains(QStringLiteral("okumentów.")))
            if (passes.isEmpty() || passes.back() != b.kind + QLatin1Char(' ') + b.title)
                passes << b.kind + QLatin1Char(' ') + b.title;
    EXPECT_EQ(passes,
              QStringList({"modeless Konwersja Dokumentów.", "update Konwersja dokumentów.",
                           "modeless Konwersja Dokumentów.", "update Konwersja dokumentów."}));
    const QString nowak = a4scrambleName("NOWAK");
    const auto documents = byKey(rowsOf(dataPath + "DOKUMENT.DBF"), {"NUMER"});
    EXPECT_EQ(documents.size(), 21u); // the deleted one and the one of id 0 stay behind
    expectFields(
        documents,
        {
            // The highest id is 120: the negative ids get the next ones in their records' order.
            {"FV 3/01", "IDF", "0000121"},
            {"PZ -5/01", "IDF", "0000122"},
            {"PZ -7/01", "IDF", "0000123"},
            {"FV 120/01", "IDF", "0000120"},
            // The header's fields.
            {"FV 120/01", "RDOK", "V"},
            {"FV 120/01", "TYP", "Z---"},
            {"FV 120/01", "NUMER2", "Z/FV 120/01"},
            {"FV 120/01", "IDDK", "0000011"},
            {"FV 120/01", "IDDK2", "0000000"},
            {"FV 120/01", "SBRUTTO", "       0.00"},
            {"FV 120/01", "PLATNOSC", " 14"},
            {"FV 120/01", "CDATAP", day(may)},
            {"FV 120/01", "RABAT", "5%"},
            {"FV 120/01", "DATA2", "20010504"},
            {"FV 120/01", "TRANSPORT", "  2"},
            {"FV 120/01", "NUMWEW", "W00120"},
            {"FV 120/01", "IDM", "001"},
            {"FV 120/01", "CDE", day(approvedOn)},
            {"FV 120/01", "KW", nowak},
            {"FV 120/01", "KM", a4scrambleName("KOWALSKI")},
            {"FV 120/01", "IDLAN", "B"},
            {"FV 120/01", "KONTO", "007"},
            {"FV 120/01", "CHECK", "X001"},
            {"FV 1/01", "OPIS", "Notatka Faktury nr 1: zażółć gęślą jaźń."},
            // The flag record: PARAM 0 and FK "AB a"; PARAM 3, an "L" state and no FK.
            {"FV 120/01", "FLAGS", "684B0"},
            {"FV 101/01", "FLAGS", "58700"},
            // State "L" is approved; "MP...B" ends its TYP with "-B0".
            {"FV 101/01", "TYP", "Z---"},
            {"MP 102/01", "TYP", "Z-x-B0"},
            {"MP 102/01", "RDOK", "P"},
            {"MP 102/01", "IDM", "002"},
            {"WZ 104/99", "TYP", " ---"}, // a blank state: not approved
                                          // An approved document of May 1999 or later is dated by its approval.
            {"FV 120/01", "DATA", "20010510"},
            {"WZ 103/99", "DATA", "20010510"},
            {"WZ 104/99", "DATA", "19990501"},
            // A transfer names the other warehouse, by its new number.
            {"MR 40/01", "IDDK", "0000002"},
            {"MR 40/01", "IDDK2", "0000000"},
            {"MR 40/01", "IDF2", "0000042"},
        });
    // KW and KM in their whole width.
    EXPECT_EQ(documents.at("FV 120/01").at("KW").size(), 15);

    const auto lines = byKey(rowsOf(dataPath + "TOW_DOK.DBF"), {"IDF", "POZ"});
    EXPECT_EQ(lines.size(), 18u); // the line without a document and the one without goods stay behind
    expectFields(lines,
                 {
                     {"0000122/0001", "IDT", "0000001"},
                     {"0000122/0001", "ILOSC", "     4.000"},
                     {"0000122/0001", "CENA", "    10.00"},
                     {"0000122/0001", "VAT", "52"},
                     {"0000122/0001", "IDLAN", "B"},
                     {"0000122/0001", "PM", ""},
                     {"0000122/0002", "KOR", "K"},
                     {"0000123/0001", "IDT", "0000001"},
                     // A transfer's receipt line, linked to the issued line.
                     {"0000042/0001", "PM", ""},
                     {"0000042/0001", "EXSTR", ut7packNum(40, 4) + ut7packNum(1, 3)},
                     {"0000043/0001", "PM", "-H"},
                     {"0000043/0001", "ILOSC", "     2.000"},
                     // Gross prices of the issue lines: the net one kept, FLAGS by the
                     // regrossed price (12.31 above 12.30, 12.20 again, 0.07 below 0.08).
                     {"0000120/0001", "CENA", "    11.50"},
                     {"0000120/0001", "FLAGS", "2"},
                     {"0000120/0002", "CENA", "    10.00"},
                     {"0000120/0002", "FLAGS", "0"},
                     {"0000122/0001", "FLAGS", "0"},
                     {"0000120/0003", "CENA", "     0.07"},
                     {"0000120/0003", "FLAGS", "1"},
                     {"0000120/0001", "EXSTR", " 5"},
                     {"0000120/0002", "EXSTR", "-2.5"},
                     {"0000120/0003", "EXSTR", " 0"},
                     // An issue's stock kind: out for a quantity of 0 or more, in for a negative one.
                     {"0000040/0001", "PM", "-H"},
                     {"0000041/0001", "PM", "+H"},
                     {"0000041/0001", "ILOSC", "     2.000"},
                     {"0000103/0001", "PM", ""},
                     // A gross code without a rate keeps its price, and the log says so.
                     {"0000044/0001", "CENA", "     3.00"},
                 });
    EXPECT_TRUE(logLines().contains("Tow_sprz rekord 10: nieznana stawka VAT 45, cena bez zmian"));

    const auto stock = byKey(rowsOf(dataPath + "TOW_MAG.DBF"), {"IDM", "IDT"});
    EXPECT_EQ(stock.size(), 5u);
    expectFields(stock,
                 {
                     {"001/0000001", "ILOSC", "      9.000"},
                     {"001/0000001", "DYSP", "      7.000"},
                     {"001/0000001", "LOKAL", "A-01"},
                     {"001/0000001", "IDLAN", "B"},
                     // "H" blocks become "X"; "-" and letters without the bit stay.
                     {"001/0000001", "BLOK", "X"},
                     {"001/0000002", "BLOK", "XA"},
                     {"002/0000001", "BLOK", "-H"},
                     {"002/0000002", "BLOK", "A"},
                     {"003/0000003", "ILOSC", "      1.000"}, // the old warehouse 1500
                 });

    const auto lots = byKey(rowsOf(dataPath + "TOW_PZ.DBF"), {"IDF", "POZ"});
    EXPECT_EQ(lots.size(), 3u);
    expectFields(lots,
                 {
                     {"0000122/0001", "RDOK", "P"},
                     {"0000122/0001", "TYP", "F"},
                     {"0000122/0001", "IDT", "0000001"},
                     {"0000122/0001", "IDD", "0000011"},
                     {"0000122/0001", "GRUPA", "  2"},
                     {"0000122/0001", "ILE", "     4.000"},
                     {"0000122/0001", "ILEFAK", "     1.000"},
                     {"0000122/0001", "ILEROZ", "     0.500"},
                     {"0000122/0001", "ILESPRZ", "     4.000"}, // not more than there is
                     {"0000122/0001", "CDATA", day(may)},
                     {"0000122/0001", "CDATAW", "99999"},
                     {"0000105/0001", "TYP", "G"}, // a sale's lot
                     {"0000123/0001", "ILE", "     0.000"}, // a negative lot
                     {"0000123/0001", "ILESPRZ", "     0.000"},
                 });

    const auto cash = byKey(rowsOf(dataPath + "KASA.DBF"), {"TYP"});
    EXPECT_EQ(cash.size(), 2u); // the receivables and the other kinds are not cash documents
    expectFields(cash,
                 {
                     {"KP", "IDLAN", "B"},
                     {"KP", "IDKP", "0000033"},
                     {"KP", "IDDK", "0000011"},
                     {"KP", "CDATA", fm4dayNumber(fm4dateValue(u"20010504") + 14)},
                     {"KP", "NUMWEW", "K00120"},
                     {"KP", "IDF", "0000120"},
                     {"KP", "RDOK", "V"},
                     {"KP", "KONTO", "  7"},
                     {"KP", "STKAS", "  2"},
                     {"KP", "KWOTA", "       24.60"},
                     {"KP", "FLAGS", "1"},
                     {"PW", "FLAGS", "2"},
                     {"KP", "CDATAW", day(may)},
                 });
    EXPECT_EQ(a4unpackName(cash.at("KP").at("KW")), "NOWAK"); // as stored

    const auto settlements = byKey(rowsOf(dataPath + "ROZLICZ.DBF"), {"IDR"});
    EXPECT_EQ(settlements.size(), 4u);
    expectFields(settlements,
                 {
                     {"000004", "NUMWEW", "0000004"},
                     {"000004", "IDD", "0000011"},
                     {"000004", "DATA", "20010504"},
                     {"000004", "STATUS", "Z"},
                     {"000004", "SUMBF", "    100.00"},
                     {"000004", "SUMNF", "     82.00"},
                     {"000004", "SUMBKW", "     40.00"},
                     {"000004", "IDR2", "000003"},
                     {"000002", "OPIS", "Notatka Rozlicz nr 2: zażółć gęślą jaźń."},
                 });

    // Settlement lines: a zero one is carried over unless the option says otherwise.
    const auto settlementLines = byKey(rowsOf(dataPath + "TOW_ROZ.DBF"), {"IDF"});
    EXPECT_EQ(settlementLines.size(), 2u);
    expectFields(settlementLines,
                 {
                     {"122", "IDR", "000001"},
                     {"122", "CDATA", day(may)},
                     {"122", "STATUS", "R"},
                     {"122", "ILOSC", "     4.000"},
                     {"122", "CENA", "    10.00"},
                     {"122", "LP", "    1"},
                     {"123", "ILOSC", "     0.000"},
                 });
    kv2.skipZeroSettlementLines = true;
    ASSERT_TRUE(kv2PrepareTables());
    kv2Faktury();
    kv2TowRoz();
    const auto withOption = byKey(rowsOf(dataPath + "TOW_ROZ.DBF"), {"IDF"});
    EXPECT_EQ(withOption.size(), 1u);
    EXPECT_EQ(withOption.count("122"), 1u);
}

TEST_F(DocumentConversion, TheDocumentsAfterTheWholeRun)
{
    kv2Run(kv2.source);
    EXPECT_TRUE(ib7seam::boxes().size() > 0 && ib7seam::boxes().back().title.startsWith("Konwersja zakończona..."));
    const auto documents = byKey(rowsOf(dataPath + "DOKUMENT.DBF"), {"NUMER"});
    const auto lines = byKey(rowsOf(dataPath + "TOW_DOK.DBF"), {"IDF", "POZ"});
    EXPECT_EQ(documents.size(), 22u); // one opening balance more
    expectFields(
        documents,
        {
            // The transfer pairs above the counter (124 after the highest id 123): out 126 with
            // 125, in 125 with 126; out 128 with 127, in 127 with 128.
            {"MR 40/01", "IDF", "0000126"},
            {"MR 40/01", "IDF2", "0000125"},
            {"MP 42/01", "IDF", "0000125"},
            {"MP 42/01", "IDF2", "0000126"},
            {"MR 41/01", "IDF", "0000128"},
            {"MR 41/01", "IDF2", "0000127"},
            {"MP 43/01", "IDF", "0000127"},
            {"MP 43/01", "IDF2", "0000128"},
            {"MP 44/01", "IDF", "0000044"}, // no pair: left as it was
                                            // Totals and line counts from the lines: the gross sale summed gross
                                            // (24.60 + 0.08 at 7%, 12.20 at 22%), the receipts net.
            {"FV 120/01", "SBRUTTO", "      36.88"},
            {"FV 120/01", "SNETTO", "      33.07"},
            {"FV 120/01", "ILEPOZ", "   3"},
            {"PZ -5/01", "SNETTO", "      60.00"},
            {"PZ -5/01", "SBRUTTO", "      73.20"},
            {"PZ -5/01", "ILEPOZ", "   2"},
            {"MR 40/01", "ILEPOZ", "   1"},
            // Receivables: 40.00 paid of 100.00.
            {"FA 115/01", "NALTYP", "N_+"},
            {"FA 115/01", "SPLATA", "      40.00"},
            {"FA 115/01", "KONTO", "007"},
            {"WZ 105/01", "NALTYP", ""}, // an issue's receivable: passed over
                                         // An opening balance where no document is: its id from the counter, above all.
            {"Bilans otwarcia 10/0", "IDF", "0000129"},
            {"Bilans otwarcia 10/0", "NUMER2", "1 cd."},
            {"Bilans otwarcia 10/0", "RDOK", "$"},
            {"Bilans otwarcia 10/0", "IDLAN", "B"},
            {"Bilans otwarcia 10/0", "IDDK", "0000011"},
            {"Bilans otwarcia 10/0", "IDDK2", "0000011"},
            {"Bilans otwarcia 10/0", "DATA", "20010504"},
            {"Bilans otwarcia 10/0", "CDE", day(may)},
            {"Bilans otwarcia 10/0", "CDATAP", fm4dayNumber(fm4dateValue(u"20010504") + 14)},
            {"Bilans otwarcia 10/0", "SBRUTTO", "      80.00"},
            {"Bilans otwarcia 10/0", "PLATNOSC", " 14"},
            {"Bilans otwarcia 10/0", "NALTYP", "N_+"},
            {"Bilans otwarcia 10/0", "SPLATA", "      30.00"},
            {"Bilans otwarcia 10/0", "CHECK", "X001"},
        });
    expectFields(lines,
                 {
                     // The lines follow their transfers.
                     {"0000126/0001", "IDT", "0000001"},
                     {"0000125/0001", "IDT", "0000001"},
                     {"0000128/0001", "IDT", "0000002"},
                     {"0000127/0001", "IDT", "0000002"},
                     // Every line gets its document's day, kind and warehouse.
                     {"0000120/0001", "CDATA", day(approvedOn)},
                     {"0000120/0001", "RDOK", "V"},
                     {"0000120/0001", "IDM", "001"},
                     {"0000120/0001", "VAT", " 1"},
                     {"0000104/0001", "CDATA", day(QDate(1999, 5, 1))},
                     // The stock effect of approved documents only.
                     {"0000103/0001", "PM", "-H"},
                     {"0000104/0001", "PM", ""},
                     {"0000122/0001", "PM", "+H"},
                     {"0000125/0001", "PM", "+H"},
                     // A shortage of 3: positive at price -1 whatever the state, out only when approved.
                     {"0000106/0001", "ILOSC", "     3.000"},
                     {"0000106/0001", "CENA", "    -1.00"},
                     {"0000106/0001", "PM", "-H"},
                     {"0000107/0001", "ILOSC", "     3.000"},
                     {"0000107/0001", "CENA", "    -1.00"},
                     {"0000107/0001", "PM", ""},
                     // Receipt lines keep the goods item's price by the document's flag: net, gross.
                     {"0000122/0001", "EXSTR", "1000"},
                     {"0000122/0002", "EXSTR", "2000"},
                     {"0000123/0001", "EXSTR", "1220"},
                     // The return names the returned issue's line of the same goods.
                     {"0000110/0001", "EXSTR", ut7packNum(105, 4) + ut7packNum(2, 3)},
                     {"0000110/0001", "PM", "+H"},
                 });
    const QStringList log = logLines();
    EXPECT_TRUE(log.contains("złe idf2: MP 44/01"));
    EXPECT_TRUE(log.contains("Należność bez numeru dokumentu pominięta: rekord 7, bez dokumentu"));
}

TEST_F(DocumentConversion, TransfersTakeTwoIdsEachAboveTheCounter)
{
    // The counter stands at 500 (the highest id 499); two transfers out 40 and 41 name their
    // transfers in 42 and 43.
    ASSERT_TRUE(kv2PrepareTables());
    ASSERT_TRUE(kv2OpenAllUntilOpen());
    const auto document = [](int idf, const char* kind, int idf2) {
        z4appendStart(hDokument, 0);
        z4writeStr("B", hDokument, F_DK_IDLAN);
        z4writeLong(idf, hDokument, F_DK_IDF);
        z4writeLong(idf2, hDokument, F_DK_IDF2);
        z4writeStr(kind, hDokument, F_DK_RDOK);
        z4writeStr(QString("%1 %2").arg(kind).arg(idf), hDokument, F_DK_NUMER);
        z4append(hDokument);
        z4appendStart(hTowDok, 0);
        z4writeStr("B", hTowDok, F_TD_IDLAN);
        z4writeLong(idf, hTowDok, F_TD_IDF);
        z4writeLong(1, hTowDok, F_TD_POZ);
        z4writeLong(idf, hTowDok, F_TD_IDT); // the line's old document id, to be told apart
        z4append(hTowDok);
    };
    document(499, "V", 0);
    document(40, "O", 42);
    document(41, "O", 43);
    document(42, "Y", 40);
    document(43, "Y", 41);
    document(45, "O", 0); // a transfer out without its pair
    z4flush(0);
    kv2IdfCreate();
    c4dropCounters();
    u4setCounter(hDokument, F_DK_IDF, "DokIdf");
    kv2Transfers();
    z4closeAll();
    const auto documents = byKey(rowsOf(dataPath + "DOKUMENT.DBF"), {"NUMER"});
    const auto lines = byKey(rowsOf(dataPath + "TOW_DOK.DBF"), {"IDT"});
    struct Case {
        const char* numer;
        const char* idf;
        const char* idf2;
        const char* old; // the document's old id, which its line holds as its goods id
    };
    for (const Case& c :
         {Case{"O 40", "0000502", "0000501", "0000040"}, Case{"Y 42", "0000501", "0000502", "0000042"},
          Case{"O 41", "0000504", "0000503", "0000041"}, Case{"Y 43", "0000503", "0000504", "0000043"},
          Case{"O 45", "0000506", "0000000", "0000045"}, Case{"V 499", "0000499", "0000000", "0000499"}}) {
        SCOPED_TRACE(c.numer);
        EXPECT_EQ(documents.at(c.numer).at("IDF"), c.idf);
        EXPECT_EQ(documents.at(c.numer).at("IDF2"), c.idf2);
        EXPECT_EQ(lines.at(c.old).at("IDF"), c.idf);
    }
    // The counters are dropped, to be built again from the highest ids.
    EXPECT_FALSE(QFile::exists(dataPath + "COUNTERS.DBF"));
}

TEST_F(DocumentConversion, TheTypOfADocument)
{
    struct Case {
        const char* v2;
        const char* typ;
        bool fromL;
    };
    for (const Case& c : {Case{"FV Z", "Z---", false}, Case{"FV LL", "Z-Z-", true}, Case{"PPaZbC", "ZabC", false},
                          Case{"MP ZxB", "Z-x-B0", false}, Case{"MJ Z  ", "Z---", false}, Case{"MP Z 1", "Z---", false},
                          Case{"WW", "---", false}}) {
        bool fromL = false;
        EXPECT_EQ(kv2DocumentTyp(c.v2, &fromL), c.typ) << c.v2;
        EXPECT_EQ(fromL, c.fromL) << c.v2;
    }
}

} // namespace
