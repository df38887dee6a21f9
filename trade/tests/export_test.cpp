// Exchange files: every kind written on a fixed day and compared byte for byte with its
// golden file, then read back by a reader of this test's own that knows only the file's
// layout (fields, widths, dash lines, the consignment sum); the folder question, the file
// names, refusals, write errors at the file layer, a lot without its goods record; the
// company record on a new, a broken and a foreign data set, and two workstations that
// start on an empty FIRMY at once.

#include "trade/T3_FIRMY.h"
#include "trade/T_EXPORT.h"
#include "trade/dokfields.h"
#include "trade_fixture.h"
#include "trade/tests/exchange_reader.h"

#include "data/BQ_FMT.h"
#include "data/T3_DBF_R.h"
#include "data/T_PROJ.h"
#include "data/Money.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <QFile>
#include <random>
#include <QFileInfo>

#include <QLocale>

#include <cerrno>
#include <clocale>

namespace {

using namespace tradetest;
using exchangetest::Read;
using exchangetest::readFile;

// Field widths of a goods line, with the two optional columns given.
std::vector<int> rowWidths(int opt1, int opt2)
{
    // Order and widths of the 17 fields. An optional column of width 0 is still a field: it stands
    // as nothing between two bars, so the count stays 17. The tests index fields from 0 in this
    // order: 7 is the quantity, 9 the price, 11 the value of the line.
    return {3, 12, 40, opt1, opt2, 20, 4, 10, 10, 10, 3, 10, 20, 10, 20, 4, 4};
}

void expectWidths(const Read& r, int opt1, int opt2)
{
    const auto widths = rowWidths(opt1, opt2);
    for (const QStringList& row : r.rows) {
        ASSERT_EQ(row.size(), int(widths.size())) << row.join("|").toStdString();
        for (size_t k = 0; k < widths.size(); ++k)
            EXPECT_EQ(row[int(k)].size(), widths[k]) << "field " << k + 1 << " of " << row.join("|").toStdString();
    }
    // The titles: an empty piece before the first 0x7F and after the last.
    ASSERT_EQ(r.titles.size(), 19);
    // 17 titles between two empty pieces make 19, so the title of field k is titles[k + 1].
    EXPECT_TRUE(r.titles.first().isEmpty());
    EXPECT_TRUE(r.titles.last().isEmpty());
}

// A number of the file in the suite's display form ("1 234,50") as a value.
double value(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- The fixture ----------------------------------------------------------------------------

constexpr std::int32_t branchMag = 7; // a warehouse of a branch (flag character 2 "1")

// Prepares a whole data set for exports: tables seeded, the clock fixed, the company record made
// and read, boxes answered with OK. A test builds documents with document(), which returns a
// record number, and gives that to exportDok(), which types the folder out and finds the file that
// appeared. The folder is not made here; the first successful export creates it.
class Export : public TradeFixture {
protected:
    QString out; // the export folder, a path of this system

    // Optional goods fields NAZWA2 and NUM2 defined for the goods table (before it is made).
    bool optionalFields = false;
    // The optional fields must be defined before the goods table is made, so the base set-up has
    // to leave the tables closed until the definition file is written; SetUp() below then opens
    // them itself.
    bool opensTables() const override { return !optionalFields; }

    void SetUp() override
    {
        TradeFixture::SetUp();
        if (optionalFields) {
            QFile def(dataPath + QStringLiteral("Tow_Hurt.def"));
            ASSERT_TRUE(def.open(QIODevice::WriteOnly));
            // Written in code page 1250, since the keys hold Polish letters. Two fields result:
            // NAZWA2 of 30 characters and NUM2 of 8, the widths that the ExportOptional test
            // expects in the file.
            def.write(cp1250::fromUnicode(QStringLiteral("[Nazwa2]\r\nNazwa=Nazwa dodatkowa\r\nDługość=30\r\n"
                                                         "[Num2]\r\nNazwa=Kod\r\nDługość=8\r\n")));
            def.close();
            ASSERT_TRUE(openTables());
        }
        // The date goes into the head of the exported files and so into their golden copies; with
        // the running clock a comparison of bytes could not hold.
        sysclock::setNow(QDateTime(QDate(1999, 12, 31), QTime(12, 0)));
        seedAll();
        vat4Load();
        append(hMagazyny,
               {{"IDLAN", fl4.branchId},
                {"IDM", branchMag},
                {"INDEKS", branchMag},
                {"NAZWA", QStringLiteral("Oddział Gdynia")},
                {"ULNR", QStringLiteral("Portowa 2")},
                {"KODMIASTO", QStringLiteral("81-001 Gdynia")},
                {"TEL", QStringLiteral("58 000 11 22")},
                {"FLAGS", QStringLiteral("01")}});
        // The producer of goods A, a goods item with a bar code and classification.
        put(hTowHurt, "IDLAN", fl4.branchId);
        // Makes the record of goods A current, because the put() calls below write to the record
        // the table stands on. Their values are later looked for in the exported line.
        goods(ids::goodsA);
        put(hTowHurt, "PROD", ids::supplier);
        put(hTowHurt, "ROK", QStringLiteral("1999"));
        put(hTowHurt, "SWW", QStringLiteral("28.74.12"));
        put(hTowHurt, "KODPAS", QStringLiteral("5900000000017"));
        z4flush(hTowHurt);
        // The order matters: the company table must be filled and have a current company before
        // exp4LoadFirma() reads it. Without a loaded company an export ends with -10, as the
        // Company test shows.
        firm4InitTable();
        ASSERT_EQ(firm4Current(), 1);
        exp4LoadFirma();
        ib7seam::setDefault(IB7_OK);
        ib7seam::clearBoxes();
        out = dir.path() + QStringLiteral("/EKSPORT");
    }
    void TearDown() override
    {
        exp4ResetForTests();
        TradeFixture::TearDown();
    }

    void goods(std::int32_t id)
    {
        ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, id)), 0);
    }

    struct Line {
        std::int32_t goods;
        double qty, price;
        // A code, not a percentage: the test over the document kinds passes 1 for goods B and
        // finds 0.2 in the file.
        int vat = 2;
    };
    // Writes a header and its lines, joined by IDF, so a test must give each document its own
    // number. Lines get POZ 1, 2 and so on in the given order. The returned record number is what
    // exp4Dok() takes. idf2 links a transfer out to its transfer in and is 0 when there is none.
    std::int32_t document(const char* kind, std::int32_t idf, const char* number, std::int32_t iddk, std::int32_t iddk2,
                          std::initializer_list<Line> lines, std::int32_t idf2 = 0)
    {
        const std::int32_t rec = append(hDokument,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDF", idf},
                                         {"IDF2", idf2},
                                         {"RDOK", QString::fromLatin1(kind)},
                                         {"NUMER", QString::fromUtf8(number)},
                                         {"IDDK", iddk},
                                         {"IDDK2", iddk2},
                                         {"IDM", ids::magMain},
                                         {"PLATNOSC", 1}});
        // z4writeDate() is given no record, so the table is moved to the new header first. The
        // second date, 13 January 2000, is the payment date that the V and R files show.
        z4go(hDokument, rec);
        z4writeDate(QStringLiteral("19991230"), hDokument, F_DK_DATA);
        z4writeDate(QStringLiteral("20000113"), hDokument, F_DK_CDATAP);
        z4flush(hDokument);
        int poz = 0;
        for (const Line& l : lines)
            append(hTowDok,
                   {{"IDLAN", fl4.branchId},
                    {"IDF", idf},
                    {"POZ", ++poz},
                    {"IDT", l.goods},
                    {"IDM", ids::magMain},
                    {"VAT", l.vat},
                    {"ILOSC", l.qty},
                    {"CENA", l.price},
                    {"RDOK", QString::fromLatin1(kind)}});
        return rec;
    }

    // The export of a document with the folder typed; the file's path, "" when none was made.
    QString exportDok(std::int32_t rec, std::int16_t expected = 0)
    {
        // The new file is found by comparing the folder before and after, so its name stays open
        // for the test to check. A folder that does not exist yet lists as empty. The path is
        // queued as the answer to the folder question before the export is called.
        const auto before = QDir(out).entryList(QDir::Files);
        ib7seam::answer(IB7_OK, out);
        EXPECT_EQ(exp4Dok(rec), expected);
        const auto after = QDir(out).entryList(QDir::Files);
        for (const QString& n : after)
            if (!before.contains(n)) return out + QLatin1Char('/') + n;
        return QString();
    }
    QStringList shownTitles() const
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }

    void expectGolden(const QString& path, const char* golden)
    {
        const QString file = QStringLiteral(TRADE_GOLDEN_DIR "/") + QString::fromLatin1(golden);
        // With EXPORT_GOLDEN_WRITE set, the fresh export is copied as the golden file.
        // QFile::copy() does not replace an existing file, so an old golden file has to be removed
        // before it can be renewed.
        if (qEnvironmentVariableIsSet("EXPORT_GOLDEN_WRITE")) QFile::copy(path, file);
        EXPECT_EQ(bytesOf(path), bytesOf(file)) << golden;
    }
};

// --- Documents --------------------------------------------------------------------------------

TEST_F(Export, EveryDocumentKindMatchesItsGoldenFileAndReadsBack)
{
    struct Case {
        const char* kind;
        std::int32_t iddk, iddk2;
        // The number in the name counts per prefix and not per kind: S and F share "zwr", O and Y
        // share "mm_", so the second of each pair gets 0002. The order of the rows therefore
        // matters.
        const char* name;
        const char* golden;
        const char* head;
        const char* kindField;
        bool warehouse;
    };
    const Case cases[] = {
        {"V", ids::magMain, ids::client, "vat0001.txp", "doc_v.txp", "5  ", "VV", false},
        {"W", ids::magMain, ids::client, "wz_0001.txp", "doc_w.txp", "3  ", "WW", false},
        {"U", ids::magMain, ids::supplier, "zam0001.txp", "doc_u.txp", "1  ", "UU", false},
        {"R", ids::magMain, ids::client, "rup0001.txp", "doc_r.txp", "6  ", "RR", false},
        {"S", ids::magMain, ids::supplier, "zwr0001.txp", "doc_s.txp", "9  ", "SS", false},
        {"F", ids::magMain, ids::supplier, "zwr0002.txp", "doc_f.txp", "9  ", "FF", false},
        {"O", ids::magShop, 0, "mm_0001.txp", "doc_o.txp", "4  ", "OO", true},
        {"Y", ids::magShop, 0, "mm_0002.txp", "doc_y.txp", "7  ", "YY", true},
    };
    std::int32_t idf = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The numbers make the value column easy to check: 12.5 x 0.5 = 6.25 and 3 x 1234.56 =
        // 3703.68, the second long enough to need a group blank.
        const std::int32_t rec = document(c.kind, ++idf, "FV/1/99", c.iddk, c.iddk2,
                                          {{ids::goodsA, 12.5, 0.5}, {ids::goodsB, 3, 1234.56, 1}});
        const QString path = exportDok(rec);
        ASSERT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.name));
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Dokument został zapisany w pliku ") + out + QStringLiteral("\\") + c.name);
        expectGolden(path, c.golden);
        const Read r = readFile(path);
        EXPECT_TRUE(r.crlf);
        EXPECT_EQ(r.head, QStringList({"TGMX", "2", QString::fromLatin1(c.head), "31.12.1999"}));
        EXPECT_EQ(r.numberLine, QStringList({"FV/1/99", "30.12.1999"}));
        // Two lines of 100 around the issuer and three of 256: above the titles, below them and
        // after the rows. A sixth comes with a sum line, as in the consignment file.
        EXPECT_EQ(r.dashLengths, std::vector<int>({100, 100, 256, 256, 256}));
        EXPECT_EQ(r.issuerName, QStringList({"Firma Wielobranżowa", "Firma 'W'", " "}));
        EXPECT_EQ(r.issuerNip, QStringList({"NIP", QStringLiteral("000-000-00-00").leftJustified(20)}));
        EXPECT_EQ(r.issuerAddress, QStringList({"00-001 Warszawa", "Prosta 1/1", "", ""}));
        if (c.warehouse) {
            EXPECT_EQ(r.recipientCaption, QStringLiteral(" Dokument wystawiony dla magazynu:"));
            EXPECT_EQ(r.recipientName, QStringList({"Sklep", "  ", "  "}));
            EXPECT_EQ(r.recipientAddress, QStringList({"00-950 Warszawa", "Długa 5", "22 555 01 02", ""}));
        } else {
            EXPECT_EQ(r.recipientCaption, QStringLiteral(" Dokument wystawiony dla:"));
            ASSERT_EQ(r.recipientName.size(), 3);
            EXPECT_EQ(r.recipientName[2], QString::number(c.iddk2).leftJustified(10));
        }
        // Of these kinds V and R show a payment: their line carries the payment date and a fourth
        // field with text, while the others leave both empty but keep the four fields.
        const bool paid = QByteArray(c.kind) == "V" || QByteArray(c.kind) == "R";
        ASSERT_EQ(r.kindLine.size(), 4);
        EXPECT_EQ(r.kindLine[0], QString::fromLatin1(c.kindField));
        EXPECT_EQ(r.kindLine[1], QString::number(idf));
        EXPECT_EQ(r.kindLine[2], paid ? QStringLiteral("13.01.2000") : QString());
        EXPECT_EQ(r.kindLine[3].isEmpty(), !paid);
        expectWidths(r, 0, 0);
        ASSERT_EQ(r.rows.size(), 2u);
        // Source values: the lines, the goods records, the producer of A.
        EXPECT_EQ(r.rows[0][0], QStringLiteral("  1"));
        EXPECT_EQ(r.rows[0][1].trimmed(), QStringLiteral("A-100"));
        EXPECT_EQ(r.rows[0][2].trimmed(), QStringLiteral("Śruba M6"));
        EXPECT_EQ(r.rows[0][3], QString());
        EXPECT_EQ(r.rows[0][5].trimmed(), QStringLiteral("Kowalski"));
        EXPECT_EQ(r.rows[0][6], QStringLiteral("1999"));
        EXPECT_EQ(r.rows[0][7], QStringLiteral("      12,5"));
        EXPECT_EQ(value(r.rows[0][9]), 0.5);
        EXPECT_EQ(value(r.rows[0][11]), 6.25);
        EXPECT_EQ(r.rows[0][12].trimmed(), QStringLiteral("28.74.12"));
        EXPECT_EQ(r.rows[0][14].trimmed(), QStringLiteral("5900000000017"));
        EXPECT_EQ(r.rows[1][7].trimmed(), QStringLiteral("3"));
        EXPECT_EQ(r.rows[1][9], QStringLiteral("  1 234,56"));
        EXPECT_EQ(r.rows[1][11], QStringLiteral("  3 703,68"));
        EXPECT_EQ(value(r.rows[1][13]), 0.2);
        EXPECT_EQ(r.rows[1][5], QString(20, QLatin1Char(' ')));
    }
}

TEST_F(Export, TransferToABranchGoesAsItsTransferIn)
{
    // The transfer in is made first with number 501, and the transfer out names it in its last
    // argument. The two carry different goods and quantities, so the golden file tells whose lines
    // were written. The file bears code 7 and "YY" with 501, the marks of Y, though O was
    // exported.
    const std::int32_t mp = document("Y", 501, "MP/5/99", branchMag, 0, {{ids::goodsB, 2, 0.2}});
    const std::int32_t mr = document("O", 500, "MR/5/99", branchMag, 0, {{ids::goodsA, 1, 0.5}}, 501);
    const QString path = exportDok(mr);
    ASSERT_EQ(QFileInfo(path).fileName(), QStringLiteral("mm_0001.txp"));
    expectGolden(path, "doc_o_branch.txp");
    const Read r = readFile(path);
    EXPECT_EQ(r.head[2], QStringLiteral("7  "));
    EXPECT_EQ(r.kindLine[0], QStringLiteral("YY"));
    EXPECT_EQ(r.kindLine[1], QStringLiteral("501"));
    EXPECT_EQ(r.recipientName[0], QStringLiteral("Oddział Gdynia"));
    EXPECT_EQ(z4recNo(hDokument), mr); // the exported document is current again
    (void)mp;
}

TEST_F(Export, EdgeCasesOfTheDocumentFile)
{
    // No lines; a deleted contractor; a 45-character name.
    const std::int32_t empty = document("W", 123, "WZ/1", ids::magMain, ids::client, {});
    // No lines still give a whole file: the titles and then two dash lines with nothing between
    // them, which is why the five lengths are the same as for a document with rows.
    Read r = readFile(exportDok(empty));
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.kindLine, QStringList({"WW", "123", "", ""}));
    EXPECT_EQ(r.dashLengths, std::vector<int>({100, 100, 256, 256, 256}));

    // Deleted before the document is made, so the export finds no contractor under the number. The
    // placeholders fill the name, NIP and address lines with their usual 3, 2 and 4 fields, so a
    // reader that goes by the layout still works.
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::blockedClient)), 0);
    z4delete(hOsoby);
    z4flush(hOsoby);
    goods(ids::goodsB);
    // The column takes 40 characters. The cut falls just behind the blank after "DIN", so the
    // expected field ends in a blank that belongs to the name and is no padding.
    put(hTowHurt, "NAZWA", QStringLiteral("Nakrętka sześciokątna ocynkowana M6 DIN 934 X"));
    z4flush(hTowHurt);
    const std::int32_t odd = document("W", 124, "WZ/2", ids::magMain, ids::blockedClient, {{ids::goodsB, 1.5, 0.01}});
    r = readFile(exportDok(odd));
    EXPECT_EQ(r.recipientName, QStringList({"???", "??", "???"}));
    EXPECT_EQ(r.recipientNip, QStringList({"NIP", "?"}));
    EXPECT_EQ(r.recipientAddress, QStringList({"???", "???", "??", "??"}));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][2], QStringLiteral("Nakrętka sześciokątna ocynkowana M6 DIN "));
    // Without optional fields the heading has two 0x7F in a row there, the line "||".
    const QString heading = QChar(0x7F) + QStringLiteral("Lp.");
    auto at = std::find_if(r.lines.begin(), r.lines.end(), [&](const QString& l) { return l.startsWith(heading); });
    ASSERT_NE(at, r.lines.end());
    EXPECT_TRUE(at->contains(QString(2, QChar(0x7F))));
    EXPECT_TRUE(r.lines.last().isEmpty() || r.lines.last().startsWith(QLatin1Char('-')));

    // A line whose goods record cannot be found is told, as a consignment lot's is, and
    // still written.
    ib7seam::clearBoxes();
    // 77 is a goods number without a record. The export goes on after the box and returns 0, so
    // both lines must be in the file.
    const std::int32_t lost
        = document("W", 125, "WZ/3", ids::magMain, ids::client, {{ids::goodsA, 1, 0.5}, {77, 2, 0.1}});
    r = readFile(exportDok(lost));
    EXPECT_TRUE(shownTitles().contains(
        QStringLiteral("Błąd przy wyszukaniu towaru (77) w kartotece towarowej, zapis nie będzie poprawny...")))
        << shownTitles().join(" / ").toStdString();
    EXPECT_EQ(r.rows.size(), 2u);
}

// The value of every exported line is the one the document itself shows for it: the
// price times the quantity rounded once to the grosz by the document's rule, over many
// random prices and quantities and the halves that two roundings would move.
TEST_F(Export, EveryLineValueIsTheDocumentsOwn)
{
    // A fixed seed: std::mt19937 gives the same numbers on every platform, so a failure can be
    // repeated.
    std::mt19937 rnd(143);
    // Picked for rounding. 1.99 x 2.505 is 4.98495: rounded once it is 4.98, but rounded to four
    // places first it becomes 4.9850 and then 4.99. In the same way 0.99 x 0.005 = 0.00495 would
    // move from 0.00 to 0.01.
    std::vector<std::pair<double, double>> lines = {{1.99, 2.505}, {0.99, 0.005}, {0.01, 0.5}, {12.34, 0.125}};
    // Fills up to 120 pairs with prices from 0.01 to 1000.00 and quantities from 0.001 to
    // 1000.000; the + 1 keeps zero out.
    while (lines.size() < 120)
        lines.push_back({double(rnd() % 100000 + 1) / 100.0, double(rnd() % 1000000 + 1) / 1000.0});
    std::vector<Line> rows;
    for (const auto& [price, qty] : lines) rows.push_back({ids::goodsA, qty, price});
    // document() takes an initializer list, which cannot be built from a vector, so the header is
    // made without lines and the rows are appended below with the same IDF and a running POZ.
    const std::int32_t rec = document("W", 140, "WZ/40", ids::magMain, ids::client, {});
    int poz = 0;
    for (const Line& l : rows)
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", 140},
                {"POZ", ++poz},
                {"IDT", l.goods},
                {"IDM", ids::magMain},
                {"VAT", l.vat},
                {"ILOSC", l.qty},
                {"CENA", l.price},
                {"RDOK", QStringLiteral("W")}});
    const Read r = readFile(exportDok(rec));
    ASSERT_EQ(r.rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Price and quantity go through text with 2 and 3 decimals, so the product starts from the
        // decimal values meant and not from doubles, which cannot hold 1.99 exactly.
        const Money price = *Money::fromText(QString::number(rows[i].price, 'f', 2));
        const Money qty = *Money::fromText(QString::number(rows[i].qty, 'f', 3));
        EXPECT_EQ(r.rows[i][11].trimmed(), fm4money(pj4round(3, price * qty))) << rows[i].price << " x " << rows[i].qty;
    }
}

TEST_F(Export, AMissingTargetWarehouseGivesAWholeBlock)
{
    const std::int32_t rec = document("O", 130, "MM/9", 99, 0, {{ids::goodsA, 1, 0.5}});
    const Read r = readFile(exportDok(rec));
    EXPECT_EQ(r.recipientCaption, QStringLiteral(" Dokument wystawiony dla magazynu:"));
    EXPECT_EQ(r.recipientName, QStringList({"???", "???", "???"}));
    EXPECT_EQ(r.recipientNip, QStringList({"NIP", "?"}));
    EXPECT_EQ(r.recipientAddress, QStringList({"???", "???", "??", "??"}));
}

TEST_F(Export, KindsThatCannotGoLeaveNoFile)
{
    // The first transfer has IDF2 0, the second names 999, which no document here bears; both
    // count as a transfer in not yet made.
    const std::int32_t noMp = document("O", 140, "MR/1", branchMag, 0, {{ids::goodsA, 1, 0.5}});
    const std::int32_t badMp = document("O", 141, "MR/2", branchMag, 0, {{ids::goodsA, 1, 0.5}}, 999);
    struct Case {
        std::int32_t rec;
        const char* box;
    };
    std::vector<Case> cases = {{noMp,
                                "Dokument MP do danego MR nie został utworzony, eksport do oddziału nie jest "
                                "możliwy."},
                               {badMp,
                                "Dokument MP do danego MR nie został utworzony, eksport do oddziału nie jest "
                                "możliwy."}};
    // cases.size() grows with each pass, so the documents get the distinct numbers 152, 153 and
    // 154.
    for (const char* kind : {"A", "C", "X"})
        cases.push_back({document(kind, 150 + int(cases.size()), "K/1", ids::magMain, ids::client, {}),
                         "Eksport tego dokumentu nie został jeszcze przygotowany..."});
    for (const Case& c : cases) {
        ib7seam::clearBoxes();
        // A refusal is told in a box and still returns 0. That box must be the single one, so the
        // refusal comes before any folder question.
        EXPECT_EQ(exp4Dok(c.rec), 0);
        EXPECT_EQ(shownTitles(), QStringList({QString::fromUtf8(c.box)}));
        EXPECT_FALSE(QDir(out).exists() && !QDir(out).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(exp4Dok(0), -10);
}

// --- The folder and the file name ---------------------------------------------------------------

TEST_F(Export, FolderQuestionAndFileNames)
{
    const std::int32_t rec = document("V", 200, "FV/2", ids::magMain, ids::client, {});
    // An empty setting proposes "A:\"; Cancel gives -4 and leaves the folder setting.
    ib7seam::answer(IB7_CANCEL);
    EXPECT_EQ(exp4Dok(rec), -4);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Ścieżka docelowa dla eksportowanego dokumentu."));
    EXPECT_EQ(ib7seam::boxes()[0].text, QStringLiteral("A:\\"));
    EXPECT_TRUE(exp4GetDir().isEmpty());
    // Set without a closing backslash and read back with one after the cancelled question: Cancel
    // keeps the folder, and exp4GetDir() gives it with its separator.
    exp4SetDir(QStringLiteral("C:\\Stary"));
    ib7seam::answer(IB7_CANCEL);
    EXPECT_EQ(exp4Dok(rec), -4);
    EXPECT_EQ(exp4GetDir(), QStringLiteral("C:\\Stary\\"));

    // Names: taken ones skipped without regard to case, the first gap used, five digits later.
    QDir().mkpath(out);
    struct Case {
        QStringList present;
        const char* next;
    };
    const Case cases[] = {
        {{"tow0001.txp", "tow0002.txp"}, "tow0003.txp"},
        {{"tow0002.txp"}, "tow0001.txp"},
        {{"TOW0001.TXP"}, "tow0002.txp"},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        for (const QString& n : c.present) QFile(out + "/" + n).open(QIODevice::WriteOnly);
        // The prefix is both input and output: it goes in as "tow" and comes back as the whole
        // file name, so it is set anew for each case.
        QString prefix = QStringLiteral("tow");
        EXPECT_EQ(exp4FileName(prefix, out), 0);
        EXPECT_EQ(prefix, QString::fromLatin1(c.next));
    }
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    // Takes all names of four digits, 0001 to 9999, so the search finds no gap and must go on to
    // 10000.
    for (int n = 1; n <= 9999; ++n)
        QFile(out + QStringLiteral("/tow%1.txp").arg(n, 4, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    QString prefix = QStringLiteral("tow");
    EXPECT_EQ(exp4FileName(prefix, out), 0);
    EXPECT_EQ(prefix, QStringLiteral("tow10000.txp"));
    QDir(out).removeRecursively();
}

TEST_F(Export, AFolderThatCannotBeReadAsksAndGivesUp)
{
    const std::int32_t rec = document("V", 210, "FV/3", ids::magMain, ids::client, {});
    // A: mapped to nothing is a drive without a medium, not the root folder; then a folder
    // without read access. Yes repeats, No gives up.
    const QString locked = dir.path() + QStringLiteral("/ZAMKNIETY");
    QDir().mkpath(locked);
    // Write and enter but not read: the folder exists, yet its files cannot be listed. A user
    // whose rights override file modes, as root's do, can read it all the same, so the loop then
    // leaves this folder out.
    QFile::setPermissions(locked, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const bool rootIgnoresModes = ::access(QFile::encodeName(locked).constData(), R_OK) == 0;
    for (const QString& folder : {QStringLiteral("A:\\"), locked}) {
        if (folder == locked && rootIgnoresModes) continue;
        ib7seam::clearBoxes();
        // Three answers in the order of the boxes: the folder, Yes to try again, No to give up.
        // Hence three titles, the second and third being the same question because the repeated
        // attempt failed too.
        ib7seam::answer(IB7_OK, folder);
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_NO);
        EXPECT_EQ(exp4Dok(rec), -5);
        const QStringList t = shownTitles();
        ASSERT_EQ(t.size(), 3);
        EXPECT_EQ(t[1],
                  QStringLiteral("Błąd dostępu do napędu dysków (podana ścieżka: ") + ut7addSlash(folder)
                      + QStringLiteral("). Czy ponowić próbę dostępu?"));
        EXPECT_EQ(t[2], t[1]);
        EXPECT_EQ(ib7seam::boxes()[1].buttons, QStringList({"Yes", "No"}));
    }
    // Read access is given back so that the check below can list the folder and the temporary
    // directory can be cleared away.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files).isEmpty());
}

// --- Write errors -------------------------------------------------------------------------------

TEST_F(Export, WriteErrorsAtTheFileLayerLeaveNoFile)
{
    const std::int32_t rec = document("V", 220, "FV/4", ids::magMain, ids::client, {{ids::goodsA, 1, 0.5}});
    struct Case {
        int err;
        // The cases fail at different moments: after some output, at once, or with onCreate while
        // the file is being made. In none of them may a partial file stay behind.
        std::int64_t after;
        bool onCreate;
        const char* reason;
    };
    const Case cases[] = {
        {ENOSPC, 700, false, "(Brak miejsca na dysku)"},       {EDQUOT, 0, false, "(Brak miejsca na dysku)"},
        {EIO, 50, false, "(Problem z dostępem do dysku)"},     {EROFS, 0, true, "(Dysk zablokowany przed zapisem)"},
        {EACCES, 0, true, "(Dysk zablokowany przed zapisem)"},
    };
    for (const Case& c : cases) {
        ib7seam::clearBoxes();
        exp4seam::failWrites(c.err, c.after, c.onCreate);
        // exportDok() expects the return value 0 here too: a failed write is told by the last box,
        // not by the result.
        EXPECT_EQ(exportDok(rec), QString());
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Błąd zapisu dokumentu. ") + QString::fromUtf8(c.reason) + QLatin1Char('.'));
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    }
    // Another error number gives the system's own text.
    exp4seam::failWrites(EBADF, 10);
    // EBADF has no Polish text of its own, so the box quotes strerror(). The last export of the
    // test succeeds though nothing disarms the seam in between: one failWrites() call spoils a
    // single export.
    EXPECT_EQ(exportDok(rec), QString());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Błąd zapisu dokumentu. (") + QString::fromLocal8Bit(std::strerror(EBADF))
                  + QStringLiteral(")."));
    // And the next export writes its file.
    EXPECT_FALSE(exportDok(rec).isEmpty());
}

// --- Settlement, consignment stock, goods ---------------------------------------------------------

class ExportRozl : public Export {
protected:
    void SetUp() override
    {
        Export::SetUp();
        // Made first, each alone, as a program's start makes a missing table; then all open.
        fl4closeAll();
        // The two settlement tables are made one at a time with everything else closed.
        // openTables() has to run again afterwards, because fl4closeAll() also closed the tables
        // that Export::SetUp() had opened.
        ASSERT_NE(openInPasses([] { return dbf4openRozlicz(hExpRozlicz, 0); }), 0);
        fl4closeAll();
        ASSERT_NE(openInPasses([] { return dbf4openTowRoz(hExpTowRoz, 0); }), 0);
        fl4closeAll();
        ASSERT_TRUE(openTables());
        ASSERT_NE(dbf4openRozlicz(hExpRozlicz, 0), 0);
        ASSERT_NE(dbf4openTowRoz(hExpTowRoz, 0), 0);
        ib7seam::clearBoxes();
    }
    std::int32_t settlement(std::int32_t idr)
    {
        const std::int32_t rec = append(hExpRozlicz,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDR", idr},
                                         {"NUMER", QStringLiteral("R/7/99")},
                                         {"IDD", ids::supplier},
                                         {"PLAT", 1}});
        z4go(hExpRozlicz, rec);
        z4writeDate(QStringLiteral("19991229"), hExpRozlicz, z4fieldNumber(hExpRozlicz, "DATA"));
        z4flush(hExpRozlicz);
        return rec;
    }
    // Status and quantity decide whether a line is exported: in the test below "F" with a quantity
    // above 0 is written, while "P" or a quantity of 0 is not.
    void settlementLine(std::int32_t idr, int lp, std::int32_t goods, const char* status, double qty, double price)
    {
        append(hExpTowRoz,
               {{"IDLAN", fl4.branchId},
                {"IDR", idr},
                {"IDT", goods},
                {"STATUS", QString::fromLatin1(status)},
                {"ILOSC", qty},
                {"CENA", price},
                {"VAT", 2},
                {"LP", lp}});
    }
    // Gives the first file that is not in the list before, or an empty string. An empty list will
    // do when the folder held no files yet.
    QString newFile(const QStringList& before)
    {
        for (const QString& n : QDir(out).entryList(QDir::Files))
            if (!before.contains(n)) return out + QLatin1Char('/') + n;
        return QString();
    }
};

TEST_F(ExportRozl, SettlementFile)
{
    const std::int32_t rec = settlement(7);
    // Of the four lines the first and the last reach the file. Their values stand unrounded, 2.5 x
    // 0.33 = 0,825 and 3 x 1.1 = 3,3, where a document rounds to two decimals.
    settlementLine(7, 1, ids::goodsA, "F", 2.5, 0.33);
    settlementLine(7, 2, ids::goodsB, "P", 4, 0.2); // not invoiced after sale
    settlementLine(7, 3, ids::goodsB, "F", 0, 0.2); // nothing sold
    settlementLine(7, 4, ids::goodsB, "F", 3, 1.1);
    ib7seam::answer(IB7_OK, out);
    EXPECT_EQ(exp4Rozlicz(rec), 0);
    const QString path = newFile({});
    ASSERT_EQ(QFileInfo(path).fileName(), QStringLiteral("roz0001.txp"));
    expectGolden(path, "roz.txp");
    const Read r = readFile(path);
    EXPECT_EQ(r.head, QStringList({"TGMX", "2", "2  ", "31.12.1999"}));
    EXPECT_EQ(r.kindLine.mid(0, 3), QStringList({"rr", "7", ""}));
    EXPECT_EQ(r.recipientName[1], QStringLiteral("Kowalski"));
    // Without optional fields each optional column is still one blank wide here.
    expectWidths(r, 1, 1);
    // Index 4 is the title of the first optional column, since the titles start with an empty
    // piece. The settlement keeps a blank there, so the column is 1 wide; a document's is 0.
    EXPECT_EQ(r.titles[4], QStringLiteral(" "));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][9].trimmed(), QStringLiteral("0,33")); // plain numbers
    EXPECT_EQ(r.rows[0][11].trimmed(), QStringLiteral("0,825"));
    EXPECT_EQ(r.rows[1][11].trimmed(), QStringLiteral("3,3"));
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Zapis rozliczenia zakończony pomyślnie. Rozliczenie "
                             "zostało zapisane w pliku: \r\n   ")
                  + out + QStringLiteral("\\roz0001.txp"));
}

// A settlement line whose goods record cannot be found: told, and still written.
TEST_F(ExportRozl, ASettlementLineWithoutGoodsIsTold)
{
    const std::int32_t rec = settlement(9);
    settlementLine(9, 1, ids::goodsA, "F", 2.5, 0.33);
    // An "F" line with a quantity, so nothing but its unknown goods number could keep it out.
    settlementLine(9, 2, 77, "F", 1, 0.2);
    ib7seam::answer(IB7_OK, out);
    EXPECT_EQ(exp4Rozlicz(rec), 0);
    EXPECT_TRUE(shownTitles().contains(
        QStringLiteral("Błąd przy wyszukaniu towaru (77) w kartotece towarowej, zapis nie będzie poprawny...")))
        << shownTitles().join(" / ").toStdString();
    EXPECT_EQ(readFile(newFile({})).rows.size(), 2u);
}

TEST_F(ExportRozl, ConsignmentStockWithItsSumAndALotWithoutGoods)
{
    const std::int32_t rec = settlement(8);
    // Receipt lines give the lots their prices.
    document("P", 300, "PZ/1", ids::magMain, ids::supplier, {{ids::goodsA, 10, 0.45}, {ids::goodsB, 8, 0.15}});
    struct Lot {
        std::int32_t goods;
        int poz;
        const char* type;
        double ile, ileroz;
    };
    // IDF 300 and poz lead to the receipt line with the price. First lot: 10 - 2.5 = 7.5 left, and
    // 7.5 x 0.45 = 3.375 is written as 3.38. Goods B: 8 x 0.15 = 1.2. The two lots of goods B
    // differ in their type alone, and three of the four lots are written.
    const Lot lots[] = {
        {ids::goodsA, 1, "F", 10, 2.5}, {ids::goodsB, 2, "P", 8, 0}, {ids::goodsB, 2, "G", 8, 0}, {77, 2, "F", 1, 0}};
    for (const Lot& l : lots)
        append(hTowPz,
               {{"IDLAN", fl4.branchId},
                {"IDF", 300},
                {"POZ", l.poz},
                {"IDT", l.goods},
                {"IDD", ids::supplier},
                {"GRUPA", 1},
                {"TYP", QString::fromLatin1(l.type)},
                {"ILE", l.ile},
                {"ILEROZ", l.ileroz}});
    ib7seam::answer(IB7_OK, out);
    EXPECT_EQ(exp4StanyKons(rec), 0);
    EXPECT_TRUE(shownTitles().contains(QStringLiteral("Błąd przy wyszukaniu towaru (77) w kartotece towarowej, "
                                                      "zapis nie będzie poprawny...")));
    const QString path = newFile({});
    ASSERT_EQ(QFileInfo(path).fileName(), QStringLiteral("stan0001.txp"));
    expectGolden(path, "stan.txp");
    const Read r = readFile(path);
    EXPECT_EQ(r.head[2], QStringLiteral("20 "));
    EXPECT_EQ(r.numberLine, QStringList({" (bez numeru) ", "31.12.1999"}));
    EXPECT_EQ(r.kindLine, QStringList({"TM", "-1", "", ""}));
    EXPECT_EQ(r.dashLengths, std::vector<int>({100, 100, 256, 256, 256, 256}));
    expectWidths(r, 0, 0);
    ASSERT_EQ(r.rows.size(), 3u); // the lot without goods record is written too
    // The sum is taken again from the values written in the rows, which are already rounded.
    // Money::fromUnits() takes ten-thousandths and the cast to qint64 cuts, so 0.5 is added
    // against binary error: the first two rows, 3.38 and 1.2, make 45800 units and must not become
    // 45799.
    double sum = 0;
    for (const QStringList& row : r.rows) sum += value(row[11]);
    EXPECT_EQ(r.rows[0][7].trimmed(), QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(value(r.rows[0][11]), 3.38);
    EXPECT_DOUBLE_EQ(value(r.rows[1][11]), 1.2);
    EXPECT_EQ(r.sumLine,
              QStringLiteral(" Suma netto wszystkich pozycji: ") + fm4money(Money::fromUnits(qint64(sum * 10000 + 0.5)))
                  + QStringLiteral(" zł."));
}

TEST_F(ExportRozl, GoodsOfAllWarehousesAndOfOne)
{
    // exp4Towary() works from the picked list in this temporary table, so it is made and filled
    // before the first call. Number 42 has no goods record and must drop out without stopping the
    // export.
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    // Goods B holds more in all warehouses together than ten characters can show.
    append(hTowMag,
           {{"IDLAN", fl4.branchId},
            {"IDM", ids::magStocktaking},
            {"IDT", ids::goodsB},
            {"ILOSC", 999999.999},
            {"DYSP", 999999.999},
            {"BLOK", QStringLiteral("_")},
            {"FLAGS", QStringLiteral("0")}});
    for (std::int32_t g : {ids::goodsB, ids::goodsA, 42})
        append(hThTmp, {{"IDLAN", fl4.branchId}, {"IDT", g}, {"NAZWA", g == 42 ? QStringLiteral("Brak") : QString()}});
    // Names for the picked list's order.
    struct Case {
        // 0 stands for all warehouses together; another number picks one, whose number and name
        // then appear in the file.
        std::int32_t warehouse;
        const char* golden;
        const char* line;
        const char* stockA;
        // For all warehouses the seeded 69 and the 999999.999 added above make 1000068,999, which
        // is 11 characters in a column of 10.
        const char* stockB;
    };
    const Case cases[] = {{0, "tow_all.txp", " Stany globalne, dla wszystkich magazynów.", "115", "1000068,999"},
                          {ids::magShop, "tow_one.txp", " Stany dla magazynu: (2) Sklep", "10", "9"}};
    for (const Case& c : cases) {
        const auto before = QDir(out).entryList(QDir::Files);
        ib7seam::answer(IB7_OK, out);
        EXPECT_EQ(exp4Towary(fl4.branchId, c.warehouse), 0);
        const QString path = newFile(before);
        ASSERT_FALSE(path.isEmpty());
        expectGolden(path, c.golden);
        const Read r = readFile(path);
        EXPECT_EQ(r.head[2], QStringLiteral("21 "));
        EXPECT_TRUE(r.lines.contains(QString::fromUtf8(c.line)));
        EXPECT_EQ(r.recipientName, QStringList({"???", "??", "???"}));
        ASSERT_EQ(r.rows.size(), 2u); // the unknown goods item is skipped
        for (const QStringList& row : r.rows) {
            EXPECT_EQ(row[11], QStringLiteral("         0"));
            if (row[1].trimmed() == QLatin1String("A-100")) EXPECT_EQ(row[7].trimmed(), QString::fromLatin1(c.stockA));
            if (row[1].trimmed() == QLatin1String("B-200")) EXPECT_EQ(row[7].trimmed(), QString::fromLatin1(c.stockB));
        }
        // An 11-character quantity is written whole and makes its line one longer.
        if (c.warehouse == 0) {
            // A copy is thinned out so that r stays whole. Rows whose quantity is not exactly 10
            // characters go, and the rest must still have the fixed widths.
            Read rest = r;
            rest.rows.erase(std::remove_if(rest.rows.begin(), rest.rows.end(),
                                           [](const QStringList& row) { return row[7].size() != 10; }),
                            rest.rows.end());
            expectWidths(rest, 0, 0);
        } else {
            expectWidths(r, 0, 0);
        }
    }
    // An unknown warehouse number gives -10; it is not taken as all warehouses.
    EXPECT_EQ(exp4Towary(fl4.branchId, 99), -10);
}

class ExportOptional : public ExportRozl {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp(), which uses the flag twice: through opensTables() and
        // when it decides to write the definition file. Set afterwards, the goods table would
        // already exist without the two fields.
        optionalFields = true;
        ExportRozl::SetUp();
        goods(ids::goodsA);
        // The two leading blanks count in the stored 30 characters, so 28 characters of the text
        // survive. The file shows those 28 from the left edge and fills up with two blanks at the
        // end.
        put(hTowHurt, "NAZWA2", QStringLiteral("  śruba z łbem sześciokątnym ocynkowana"));
        put(hTowHurt, "NUM2", QStringLiteral("M6x20"));
        z4flush(hTowHurt);
    }
};

TEST_F(ExportOptional, DefinedOptionalFieldsKeepTheDashLinesAndTheSettlementsBlank)
{
    const std::int32_t doc = document("W", 600, "WZ/6", ids::magMain, ids::client, {{ids::goodsA, 1, 0.5}});
    const std::int32_t roz = settlement(9);
    settlementLine(9, 1, ids::goodsA, "F", 1, 0.5);
    const QString docPath = exportDok(doc);
    ib7seam::answer(IB7_OK, out);
    ASSERT_EQ(exp4Rozlicz(roz), 0);
    struct Case {
        QString path;
        const char* caption1;
        const char* caption2;
    };
    // The settlement puts a blank before each caption and the document does not; the titles are
    // filled to 30 and 8 characters in both.
    const Case cases[]
        = {{docPath, "Nazwa dodatkowa", "Kod"}, {out + QStringLiteral("/roz0001.txp"), " Nazwa dodatkowa", " Kod"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Read r = readFile(c.path);
        EXPECT_EQ(r.dashLengths, std::vector<int>({100, 100, 256, 256, 256}));
        expectWidths(r, 30, 8);
        EXPECT_EQ(r.titles[4], QString::fromLatin1(c.caption1).leftJustified(30));
        EXPECT_EQ(r.titles[5], QString::fromLatin1(c.caption2).leftJustified(8));
        ASSERT_EQ(r.rows.size(), 1u);
        // Stored cut to the field's 30 characters, leading blanks and all; written without them.
        EXPECT_EQ(r.rows[0][3], QStringLiteral("śruba z łbem sześciokątnym o  "));
        EXPECT_EQ(r.rows[0][4], QStringLiteral("M6x20   "));
    }
}

TEST_F(Export, NumbersFollowTheSuitesSettingsNotTheProcessLocale)
{
    const QLocale before;
    // German settings use a comma for decimals and a point for groups, the reverse of what the
    // suite is given below, so a number formatted by the process locale would show at once.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    fmRegional dots;
    dots.decimalSep = QLatin1Char('.');
    dots.groupSep = QLatin1Char(',');
    fm4setRegional(dots);
    fm4initFormats();
    const std::int32_t rec = document("W", 610, "WZ/7", ids::magMain, ids::client, {{ids::goodsB, 2.5, 1234.5}});
    const Read r = readFile(exportDok(rec));
    // Put back before the checks, because a failed ASSERT leaves the test at once and the changed
    // locale would stay for later tests of the same process.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(before);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][7], QStringLiteral("       2.5"));
    EXPECT_EQ(r.rows[0][9], QStringLiteral("  1,234.50"));
    EXPECT_EQ(r.rows[0][11], QStringLiteral("  3,086.25"));
}

// --- The company record -----------------------------------------------------------------------------

TEST_F(Export, HeadLineOfAVatInvoiceOnTheLastDayOf1999)
{
    const std::int32_t rec = document("V", 400, "FV/9", ids::magMain, ids::client, {});
    const QString path = exportDok(rec);
    EXPECT_TRUE(bytesOf(path).startsWith("|TGMX|2|5  |31.12.1999|\r\n"));
}

// Unlike Export, this fixture does not call firm4InitTable(), so FIRMY starts empty and each test
// decides when it is filled.
class Company : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ib7seam::setDefault(IB7_OK);
    }
    void TearDown() override
    {
        exp4ResetForTests();
        TradeFixture::TearDown();
    }
};

TEST_F(Company, NewBrokenAndForeignDataSets)
{
    // Empty: two records, the sample company current.
    firm4InitTable();
    // One is the control record, found under "@" and 0, the other the sample company. The second
    // call below finds the table filled and adds nothing.
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(firm4Current(), 1);
    EXPECT_EQ(z4readStr(hFirmy, z4fieldNumber(hFirmy, "NAZWA")), QStringLiteral("Firma Wielobranżowa"));
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    // The control record names company 5, which does not exist: 0, and no export starts.
    ASSERT_EQ(z4seek(hFirmy, QStringLiteral("FiIdfi"), dbf4keyFiIdfi(QStringLiteral("@"), 0)), 0);
    z4writeStr(QStringLiteral("5"), hFirmy, z4fieldNumber(hFirmy, "NAZWASK"));
    z4flush(hFirmy);
    EXPECT_EQ(firm4Current(), 0);
    exp4LoadFirma();
    EXPECT_EQ(exp4FirmaOk(true), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Brak danych firmy eksportującej dokument.")));
    EXPECT_EQ(exp4Dok(1), -10);
    // Records but no control record: nothing added, 0.
    ASSERT_EQ(z4seek(hFirmy, QStringLiteral("FiIdfi"), dbf4keyFiIdfi(QStringLiteral("@"), 0)), 0);
    // z4delete() leaves the record in the count, which still reads 2. So the table is not empty,
    // nothing is added, and without a control record there is no current company.
    z4delete(hFirmy);
    z4flush(hFirmy);
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(firm4Current(), 0);
}

TEST_F(Company, TwoWorkstationsStartingOnAnEmptyTableLeaveTwoRecords)
{
    // A second process plays the other workstation. Each ask() sends a command and returns its
    // reply, so the order of the two starts is fixed and not a matter of timing.
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    // The peer has seen the table empty and waits; this workstation fills it meanwhile.
    ASSERT_EQ(peer.ask(QStringLiteral("firm-init-held")), QStringLiteral("held"));
    // The peer saw an empty table before these records were written. After "go" it must look again
    // before adding, or the table would end with more than two records; the 2 in its reply is
    // checked against that.
    firm4InitTable();
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(peer.ask(QStringLiteral("go")), QStringLiteral("firm-init 2"));
    EXPECT_EQ(z4recCount(hFirmy), 2);
    EXPECT_EQ(firm4Current(), 1);
    EXPECT_EQ(peer.finish(), 0);
}

} // namespace
