// Matching an imported document: the contractor by index, tax number and name with the
// acceptance rules and the questions when nothing is accepted; the goods lines by number,
// shortened number, bar code, second number and name, each step finding its own record;
// the goods, contractors and producers the import adds (with the rights that adding takes)
// and the completion of matched goods. The lines come from files read as the import reads
// them.

#include "import_fixture.h"

#include "data/BQ_FMT.h"
#include "platform/text/cp1250.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

namespace {

using namespace importtest;
using tradetest::append;
namespace ids = tradetest::ids;

// Starts from all rights, so calls do not add up: each one leaves exactly the listed rights
// missing, and an empty list restores everything. Rights count from 1, the characters of
// USERACCESS from 0.
void withoutRights(std::initializer_list<int> rights)
{
    a4setAllRights();
    for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('0');
}

// Adds two goods to the data set, each reachable in its own way: the glue by its stored bar code,
// the stapler by a number made of digits. The tests feed lines to the readers and then look at
// imLines or at the goods table.
class Matching : public ImportFixture {
protected:
    static constexpr std::int32_t goodsGlue = 6, goodsStapler = 7;
    void SetUp() override
    {
        ImportFixture::SetUp();
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", goodsGlue},
                {"NRT", QStringLiteral("X-600")},
                {"NAZWA", QStringLiteral("Klej biurowy w sztyfcie")},
                {"VAT", 2},
                {"KODPAS", QStringLiteral("000123")},
                {"CENA", 2.5}});
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", goodsStapler},
                {"NRT", QStringLiteral("700")},
                {"NAZWA", QStringLiteral("Zszywacz metalowy duży")},
                {"VAT", 2},
                {"CENA", 31.0}});
    }
    // Lines are counted from 1, as in the file, so index 1 is the first goods line.
    std::int32_t idtAt(int line) const { return imLines[size_t(line)].goodsId; }
    // Counts by walking the table from its top until a skip fails. This moves the current record,
    // so a field read afterwards needs a seek of its own.
    static std::int32_t goodsCount()
    {
        std::int32_t n = 0;
        for (std::int16_t r = z4top(hTowHurt); r == 0; r = z4skip(hTowHurt, 1)) ++n;
        return n;
    }
    // Besides returning the text, it leaves the goods record current, and several tests read
    // further numeric fields right after it without another seek. The result of the seek is not
    // checked, so the id has to exist.
    static QString goodsField(std::int32_t id, const char* field)
    {
        z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, id));
        return z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QString::fromLatin1(field)));
    }
};

// One exchange file's goods lines (version 2), opened and read up to the goods.
void openGoods(const QByteArray& lines)
{
    // The text is turned into cp1250, the encoding the reader expects, so test lines can be
    // written with Polish letters in UTF-8.
    im_OpenBytes("|TGMX|2|5|01.01.2000|\r\n|N|01.01.2000|\r\n" + cp1250::fromUnicode(QString::fromUtf8(lines)));
    // One field is taken before the header call, which reads the rest of the header. The values it
    // returns are not used; what counts is that reading now stands at the first goods line.
    im_ReadField();
    QString version, number, date;
    std::int16_t kind = 0;
    im_TgmxHeader(version, kind, number, date);
}

// Builds a line of 17 fields between 18 bars. The arguments are the fields the matching depends
// on; the rest is fixed, among them the price 1,50, the sale price 2,00 and the producer Kowalski,
// which tests compare with. The bar code is the 15th field and the second number the 5th.
QByteArray goodsLine(int pos, const char* number, const char* name, const char* qty, const char* vat,
                     const char* barcode = "", const char* number2 = "")
{
    return "|" + QByteArray::number(pos) + "|" + number + "|" + name + "||" + number2 + "|Kowalski|1999|" + qty
        + "|szt.|1,50|" + vat + "|x|28.74|2,00|" + barcode + "|||\r\n";
}

TEST_F(Matching, ContractorsByIndexTaxNumberAndName)
{
    struct Case {
        const char* index;
        const char* name;
        const char* nip;
        std::int32_t expected;
    };
    // With an index, the contractor it names is accepted if the digits of the tax numbers agree,
    // or if the name is the same or a beginning of more than 10 characters, letter case aside.
    // Without one, a tax number is sought as written, and one that finds nothing gives 0 even
    // beside a name like the supplier's. The name is sought when there is no tax number.
    const Case cases[] = {
        {"1", "Inna nazwa", "6760012233", ids::client}, // digits agree without the hyphens
        {"1", "Inna nazwa", "676-00-12-233", ids::client},
        {"1", "przedsiębiorstwo handlowe żuraw sp. z o.o.", "", ids::client},
        {"1", "PRZEDSIĘBIO", "", ids::client}, // a prefix of 11 characters, in another case
        {"1", "Przedsiębi", "", 0}, // 10 characters are not enough
        {"1", "Handlowe Żuraw Sp. z o.o.", "", 0}, // contains, but does not begin with it
        {"1", "Inna nazwa", "ABC", 0}, // a tax number without digits agrees with nothing
        {"2", "Przedsiębiorstwo Handlowe", "", 0}, // the index names another contractor
        {"", "Inna nazwa", "725-100-20-30", ids::supplier}, // the tax number as written
        {"", "Hurtownia Metali Kowalski", "725 100 20 30", 0}, // a tax number is not tested further
        {"", "hurtownia metali", "", ids::supplier},
        {"", "Metali Kowalski", "", 0},
        {"", "Dłużnik Nowak", "", ids::blockedClient},
        {"0", "Dłużnik", "", 0}, // a name of 10 characters or fewer is no prefix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " / " + c.name + " / " + c.nip);
        ImpParty p;
        p.index = QString::fromLatin1(c.index);
        p.name = QString::fromUtf8(c.name);
        p.nip = QString::fromLatin1(c.nip);
        // The quiet search asks nothing and gives 0 when no contractor is accepted.
        EXPECT_EQ(im_FindContractorQuiet(p), c.expected);
    }
}

// A sender's block as the reader meets it: name, short name and index, then the tax number, then
// town, street, telephone and fax. An empty index or tax number stays as an empty field, so the
// fields after it keep their places.
QByteArray senderBlock(const char* name, const char* index, const char* nip)
{
    return cp1250::fromUnicode(QString::fromUtf8("|") + QString::fromUtf8(name) + "|Nowy|" + index + "|\r\n|NIP|" + nip
                               + "|\r\n|00-100 Łódź|Nowa 1|42 111|42 222|\r\n");
}

TEST_F(Matching, AContractorNotFoundIsAddedChosenByNumberOrTheImportStops)
{
    const QByteArray unknown = senderBlock("Drukarnia Nowa Sp. j.", "", "111-222-33-44");
    const QString question = QStringLiteral("Problemy z dopasowaniem kontrahenta. Czy dopisać nowego ?");
    // Yes adds the contractor with the next index.
    ib7seam::answer(IB7_YES);
    im_OpenBytes(unknown);
    const std::int32_t added = im_TgmxContractor(true);
    // The data set's contractors end with blockedClient, so a larger id is a new record.
    ASSERT_GT(added, ids::blockedClient);
    EXPECT_EQ(boxTitles(), QStringList{question});
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, added)), 0);
    EXPECT_EQ(z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWA"))),
              QStringLiteral("Drukarnia Nowa Sp. j."));
    EXPECT_EQ(z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("KODMIASTO"))), QStringLiteral("00-100 Łódź"));
    EXPECT_EQ(z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("FAX"))), QStringLiteral("42 222"));
    // The data set uses the indexes 1 to 3, so the next one is 4.
    EXPECT_EQ(z4readLong(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("INDEKS"))), 4);
    // The same file now finds it by its tax number.
    im_OpenBytes(unknown);
    // No answer is queued this time; the contractor has to be found without a question.
    EXPECT_EQ(im_TgmxContractor(true), added);

    const QByteArray other = senderBlock("Inna Firma", "", "999");
    struct Case {
        std::vector<std::pair<ib7Answer, QString>> answers;
        std::int32_t expected;
        int boxes;
    };
    // In order: Cancel at the first question; No, then index 2 confirmed; No, then 77 unknown with
    // its message, 1 found but declined, 3 confirmed; No, then a text that is no number, which
    // ends the search; No, then Cancel, where the typed 2 is ignored. The last number is the count
    // of boxes, one for each answer.
    const Case cases[] = {
        {{{IB7_CANCEL, {}}}, 0, 1},
        {{{IB7_NO, {}}, {IB7_OK, QStringLiteral("2")}, {IB7_YES, {}}}, ids::supplier, 3},
        {{{IB7_NO, {}},
          {IB7_OK, QStringLiteral("77")},
          {IB7_OK, {}},
          {IB7_OK, QStringLiteral("1")},
          {IB7_NO, {}},
          {IB7_OK, QStringLiteral("3")},
          {IB7_YES, {}}},
         ids::blockedClient,
         7},
        {{{IB7_NO, {}}, {IB7_OK, QStringLiteral("abc")}}, 0, 2},
        {{{IB7_NO, {}}, {IB7_CANCEL, QStringLiteral("2")}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ib7seam::clearBoxes();
        for (const auto& [a, text] : c.answers) ib7seam::answer(a, text);
        im_OpenBytes(other);
        EXPECT_EQ(im_TgmxContractor(true), c.expected);
        EXPECT_EQ(int(ib7seam::boxes().size()), c.boxes) << boxTitles().join(" / ").toStdString();
        // An answer left over would mean that a question was not asked, and it would also be given
        // to the next row's first box.
        EXPECT_EQ(ib7seam::pendingAnswers(), 0);
    }
    // A contractor code is sought before the index.
    z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::client));
    std::int32_t rec = 0;
    ASSERT_EQ(z4lockWait(hOsoby, rec, 0), 0);
    z4writeStr(QStringLiteral("2"), hOsoby, z4fieldNumber(hOsoby, QStringLiteral("KOD")));
    z4flush(hOsoby);
    ib7seam::answer(IB7_NO);
    ib7seam::answer(IB7_OK, QStringLiteral("2"));
    ib7seam::answer(IB7_YES);
    im_OpenBytes(other);
    // The same answers gave the supplier in the table above; now the code wins and the client is
    // taken.
    EXPECT_EQ(im_TgmxContractor(true), ids::client);

    // Without right 14 Yes is refused and the question comes again; nothing is added.
    withoutRights({14});
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_OK); // the refusal
    ib7seam::answer(IB7_CANCEL);
    im_OpenBytes(other);
    EXPECT_EQ(im_TgmxContractor(true), 0);
    // Three boxes: the question, the refusal, and the question once more, which is then cancelled.
    ASSERT_EQ(ib7seam::boxes().size(), 3u);
    EXPECT_EQ(ib7seam::boxes()[2].title, question);
    // A seek that does not give 0 found nothing under that name.
    EXPECT_NE(z4seek(hOsoby, QStringLiteral("DkNAZWA"), QStringLiteral("INNA FIRMA")), 0);

    // No contractor needed: nothing asked; a missing name stops with its box.
    ib7seam::clearBoxes();
    im_OpenBytes(other);
    EXPECT_EQ(im_TgmxContractor(false), 0);
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::answer(IB7_OK);
    // Index 1 would name an existing contractor, but a block without a name is stopped before that
    // helps.
    im_OpenBytes(senderBlock("", "1", ""));
    EXPECT_EQ(im_TgmxContractor(true), 0);
    EXPECT_EQ(boxTitles(), QStringList{QStringLiteral("Niekompletne dane kontrahenta (brak nazwy).")});
}

TEST_F(Matching, TheWsipContractorIsAskedByIndexOrShortName)
{
    struct Case {
        std::vector<std::pair<ib7Answer, QString>> answers;
        std::int32_t expected;
        const char* kept;
    };
    // The rows depend on their order: a confirmed text is remembered in imOpt.wsipIndex, and the
    // cancelled last row must leave the 3 remembered by the row before it. In the third row Brak
    // is unknown and brings a message, and Nowak is found but declined, so neither is kept.
    const Case cases[] = {
        {{{IB7_OK, QStringLiteral("2")}, {IB7_YES, {}}}, ids::supplier, "2"},
        {{{IB7_OK, QStringLiteral("żuraw")}, {IB7_YES, {}}}, ids::client, "żuraw"},
        {{{IB7_OK, QStringLiteral("Brak")},
          {IB7_OK, {}},
          {IB7_OK, QStringLiteral("Nowak")},
          {IB7_NO, {}},
          {IB7_OK, QStringLiteral("3")},
          {IB7_YES, {}}},
         ids::blockedClient,
         "3"},
        {{{IB7_CANCEL, {}}}, 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        for (const auto& [a, text] : c.answers) ib7seam::answer(a, text);
        EXPECT_EQ(im_WsipContractor(), c.expected);
        EXPECT_EQ(imOpt.wsipIndex, QString::fromUtf8(c.kept));
        EXPECT_EQ(ib7seam::pendingAnswers(), 0);
    }
    // The list finds the remembered contractor by index, then by short name.
    for (const auto& [text, id] : {std::pair{"2", ids::supplier}, {"Nowak", ids::blockedClient}, {"9", 0}}) {
        imOpt.wsipIndex = QString::fromLatin1(text);
        EXPECT_EQ(im_WsipIndexContractor(), id) << text;
    }
}

TEST_F(Matching, EachGoodsStepFindsItsOwnRecord)
{
    // The symbol is put before a file's number when it is stored in fileNumber, which the expected
    // numbers below show.
    imOpt.symbol = QStringLiteral("S");
    openGoods(goodsLine(1, "A-100", "Śruba M6", "12", "22%") // the plain number
              + goodsLine(2, "ZZ700", "Zszywacz metalowy duży", "1", "22%") // shortened to 700
              + goodsLine(3, "Q-1", "Klej biurowy", "2", "22%", "123") // the bar code in its stored form
              + goodsLine(4, "", "Zszywacz metalowy duży", "3", "22%") // the name, of more than 10
              + goodsLine(5, "ABC", "Klej biurowy w sztyfcie", "4", "22%") // letters only: not shortened
              + goodsLine(6, "700", "Zszywacz inny", "0", "22%") // quantity 0 dropped by flag 1
              + goodsLine(7, "X-600", "KLEJ BIUROWY", "5", "22%") // the number behind the symbol
              + "------\r\n");
    ASSERT_TRUE(im_ReadItems(1, IM_DROP_ZERO));
    // Seven lines go in and the one with quantity 0 is dropped, so the seventh takes place 6. The
    // check stops the test here if the count differs, since the arrays below hold six entries.
    ASSERT_EQ(imLineCount, 6);
    const std::int32_t expected[] = {ids::goodsA, goodsStapler, goodsGlue, goodsStapler, goodsGlue, goodsGlue};
    // Numbers that were shortened stand without the symbol: ZZ700 becomes 700 and Q-1 becomes 1,
    // even though the latter is matched by its bar code. The others keep their full text behind S,
    // as in SABC.
    const char* numbers[] = {"SA-100", "700", "1", "", "SABC", "SX-600"}; // no number: none with the symbol
    for (int i = 1; i <= imLineCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(idtAt(i), expected[i - 1]);
        EXPECT_EQ(imLines[size_t(i)].fileNumber, QString::fromLatin1(numbers[i - 1]));
        EXPECT_EQ(imLines[size_t(i)].vatCode, 2);
        // The file writes 1,50 with a comma and the test value uses a point; both must give the
        // same amount.
        EXPECT_EQ(imLines[size_t(i)].price, Money::fromText(QStringLiteral("1.5")).value());
    }
    EXPECT_EQ(imLines[1].quantity, Money::fromWhole(12));
    EXPECT_EQ(imLines[1].salePrice, Money::fromWhole(2));
    EXPECT_EQ(imLines[1].producer, QStringLiteral("Kowalski"));

    // Flag 4 takes the goods record's price.
    openGoods(goodsLine(1, "700", "Zszywacz metalowy duży", "1", "22%") + "------\r\n");
    ASSERT_TRUE(im_ReadItems(1, IM_PRICE_FROM_GOODS));
    // The file's price is 1,50 and the stapler's record has 31, so the result shows which source
    // was used.
    EXPECT_EQ(imLines[1].price, Money::fromWhole(31));
}

// Returning a field definition makes opensTables() false, so the fixture writes Tow_Hurt.def first
// and creates the goods table with NUM2 and its index afterwards.
class MatchingNum2 : public Matching {
protected:
    // The optional goods field NUM2 with its index.
    QString extraGoodsFields() const override
    {
        return QStringLiteral("[Num2]\r\nNazwa=Kod wydawcy\r\nDługość=10\r\nIndeks=10\r\n");
    }
};

TEST_F(MatchingNum2, TheSecondNumberIsSoughtOnlyWithItsTag)
{
    // Without the tag the second number is not sought at all, and the failure below would point at
    // the wrong place.
    ASSERT_TRUE(im_HasNum2Tag());
    append(hTowHurt,
           {{"IDLAN", fl4.branchId},
            {"IDT", 8},
            {"NRT", QStringLiteral("W-800")},
            {"NAZWA", QStringLiteral("Atlas geograficzny")},
            {"NUM2", QStringLiteral("K-55")},
            {"VAT", 2}});
    // The other steps cannot find this line: number and bar code are empty and Atlas has only 5
    // characters. That leaves the second number, written in small letters against the stored K-55.
    openGoods(goodsLine(1, "", "Atlas", "1", "22%", "", "k-55") + "------\r\n");
    ASSERT_TRUE(im_ReadItems(1, 0));
    EXPECT_EQ(idtAt(1), 8);
}

// The manual window of a line no step matched: cancelled with Yes, or a goods id typed.
class ManualMatching : public Matching {
protected:
    void SetUp() override
    {
        Matching::SetUp();
        // Enabled after the base set-up, so that the matching window can be worked by scripted
        // steps instead of a callback.
        fr7seam::enable();
    }
    void TearDown() override
    {
        fr7seam::disable();
        Matching::TearDown();
    }
};

TEST_F(ManualMatching, ACancelledWindowOrAnErrorWhileReadingEndsTheLines)
{
    const QByteArray lines = goodsLine(1, "A-100", "Śruba M6", "1", "22%") + goodsLine(2, "N-1", "Nieznany", "1", "22%")
        + goodsLine(3, "700", "Zszywacz metalowy duży", "1", "22%") + "------\r\n";
    // Cancelled: "Anuluj" and Yes.
    fr7seam::step(QStringLiteral("Kojarz click Cancel"));
    ib7seam::answer(IB7_YES);
    openGoods(lines);
    EXPECT_FALSE(im_ReadItems(1, 0));
    // The line read before the cancelled one stays in imLines, and the third is not reached. The
    // result false is what tells the caller to stop.
    EXPECT_EQ(imLineCount, 1);
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Ręczne kojarzenie towarów..."));

    // An unexpected error while line 3 is read: Yes keeps the lines read, No fails.
    const QString errorBox = QStringLiteral("Wystąpił nieprzewidziany błąd podczas wczytywania towarów. ");
    for (const ib7Answer a : {IB7_YES, IB7_NO}) {
        SCOPED_TRACE(a);
        imseam::failAtLine(2);
        ib7seam::clearBoxes();
        ib7seam::answer(a);
        openGoods(lines);
        // Both answers leave the same single line behind; they differ only in the result, which
        // decides whether the import goes on with it.
        EXPECT_EQ(im_ReadItems(1, 0), a == IB7_YES);
        EXPECT_EQ(imLineCount, 1);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_TRUE(ib7seam::boxes().back().title.startsWith(errorBox));
    }
    // Set back to 0 so that the next file is read without a forced error.
    imseam::failAtLine(0);
    // A missing name stops the reading before any window.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    openGoods(goodsLine(1, "A-100", "", "1", "22%") + "------\r\n");
    EXPECT_FALSE(im_ReadItems(1, 0));
    // The first title is left out of the comparison; after it the message about the missing name
    // has to be the only one. It names the position, here 1.
    EXPECT_EQ(
        boxTitles().mid(1),
        QStringList{QStringLiteral("Niekompletne dane towaru (brak nazwy dla pozycji 1). Import zostaje przerwany.")});
}

// Each row calls im_AddGoods directly with its own item, rights and answers. The first Yes is for
// the goods and the second for an unknown producer; a known one such as Kowalski is not asked
// about. Refusing the producer, or lacking right 14, still adds the goods but with producer 0,
// while a No to the goods or a missing right 10 adds nothing.
TEST_F(Matching, NewGoodsTakeAFreeNumberAndAFreeBarCode)
{
    struct Case {
        const char* symbolNumber;
        const char* barcode;
        const char* producer;
        bool publisher;
        std::initializer_list<int> missingRights;
        std::vector<ib7Answer> answers;
        bool added;
        bool numberKept;
        const char* storedBarcode;
        const char* producerName; // the producer added; nullptr: none added
    };
    // 4711 is stored as 004711. A-100 and 000123 already belong to other goods, so the number is
    // replaced and the bar code left empty. With the publisher profile on, Oficyna is added as
    // Wydawnictwo OFICYNA.
    const Case cases[] = {
        {"N-900", "4711", "Nowy Producent", false, {}, {IB7_YES, IB7_YES}, true, true, "004711", "Nowy Producent"},
        {"A-100", "000123", "Kowalski", false, {}, {IB7_YES}, true, false, "", nullptr}, // taken number and code
        {"", "", "Oficyna", true, {}, {IB7_YES, IB7_YES}, true, false, "", "Wydawnictwo OFICYNA"},
        {"N-901", "", "Inny", false, {}, {IB7_YES, IB7_NO}, true, true, "", nullptr},
        {"N-902", "", "", false, {}, {IB7_NO}, false, true, "", nullptr},
        {"N-903", "", "Bez Prawa", false, {14}, {IB7_YES, IB7_YES, IB7_OK}, true, true, "", nullptr},
        {"N-904", "", "Kowalski", false, {10}, {IB7_YES, IB7_OK}, false, true, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbolNumber);
        withoutRights(c.missingRights);
        fl4.publisherProfile = c.publisher;
        ib7seam::clearBoxes();
        for (ib7Answer a : c.answers) ib7seam::answer(a);
        // A fresh item for each row, so a field filled by the row before cannot slip into the new
        // goods.
        imItem = ImpItem{};
        imItem.symbolNumber = QString::fromLatin1(c.symbolNumber);
        imItem.name = QStringLiteral("Teczka skrzydłowa");
        imItem.name2 = QStringLiteral("z gumką");
        imItem.barcode = QString::fromLatin1(c.barcode);
        imItem.producer = QString::fromUtf8(c.producer);
        imItem.unit = QStringLiteral("egz");
        imItem.vatText = QStringLiteral("7%");
        imItem.year = QStringLiteral("2026");
        imItem.sww = QStringLiteral("22.22");
        // Counted before the contractors are positioned and the goods added, so each row is
        // measured against the goods left by the rows before it.
        const std::int32_t before = goodsCount();
        // The contractors' order is put back after the producer is looked for.
        QString order = QStringLiteral("DkNAZWA");
        z4setRange(hOsoby, RANGE_NONE, order, QString(), QString());
        z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::supplier));
        // Adding goods looks for the producer in this same table and may append one, yet the
        // caller's current record has to be the supplier's again afterwards.
        const std::int32_t osobyRec = z4recNo(hOsoby);
        const std::int32_t id = im_AddGoods();
        EXPECT_EQ(ib7seam::pendingAnswers(), 0);
        EXPECT_EQ(z4recNo(hOsoby), osobyRec);
        EXPECT_EQ(goodsCount(), before + (c.added ? 1 : 0));
        if (!c.added) {
            EXPECT_EQ(id, 0);
            continue;
        }
        ASSERT_GT(id, 0);
        const QString nrt = goodsField(id, "NRT");
        if (c.numberKept) {
            EXPECT_EQ(nrt, QString::fromLatin1(c.symbolNumber));
        } else {
            // The replacement number is not fixed by the test; it must be filled and must differ
            // from the taken one.
            EXPECT_FALSE(nrt.isEmpty() || nrt == QLatin1String("A-100")) << nrt.toStdString();
        }
        EXPECT_EQ(goodsField(id, "KODPAS"), QString::fromLatin1(c.storedBarcode));
        EXPECT_EQ(goodsField(id, "NAZWA"), QStringLiteral("Teczka skrzydłowa"));
        EXPECT_EQ(goodsField(id, "SEL"), QStringLiteral("D"));
        EXPECT_EQ(goodsField(id, "ROK"), QStringLiteral("2026"));
        // The item's unit is written without the point and still has to find the unit egz. in the
        // list. This and the next two reads use the record that goodsField left current.
        EXPECT_EQ(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("JEDNOSTKA"))), 2); // "egz."
        // The rate 7% is stored as code 1, while the 22% lines of the other tests get code 2.
        EXPECT_EQ(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("VAT"))), 1);
        const std::int32_t prod = z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("PROD")));
        if (c.producerName) {
            ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, prod)), 0);
            EXPECT_EQ(z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWA"))),
                      QString::fromUtf8(c.producerName));
            // The added contractor is marked as a producer and nothing else.
            EXPECT_EQ(z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("TYP"))), QStringLiteral("--P"));
        } else if (QByteArray(c.producer) == "Kowalski") {
            EXPECT_EQ(prod, ids::supplier);
        } else {
            // Declined or refused producers: the goods exist, but point to no contractor.
            EXPECT_EQ(prod, 0);
        }
    }
}

TEST_F(Matching, CompletionFillsOnlyEmptyFields)
{
    // Completion is an option, so it has to be switched on before the first call; the end of the
    // test switches it off again.
    imOpt.updateGoods = true;
    ImpLine l;
    l.goodsId = ids::goodsB;
    l.barcode = QStringLiteral("55");
    l.sww = QStringLiteral("11.11");
    l.year = QStringLiteral("2020");
    l.producer = QStringLiteral("kowalski");
    im_UpdateGoods(l);
    // The line's 55 is padded to six digits before it is stored, as for new goods.
    EXPECT_EQ(goodsField(ids::goodsB, "KODPAS"), QStringLiteral("000055"));
    EXPECT_EQ(goodsField(ids::goodsB, "SWW"), QStringLiteral("11.11"));
    EXPECT_EQ(goodsField(ids::goodsB, "ROK"), QStringLiteral("2020"));
    // The producer is found by the short name regardless of case, and its id is stored. The field
    // is read from the record the goodsField call above made current.
    EXPECT_EQ(z4readLong(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("PROD"))), ids::supplier);
    // Filled fields stay; a bar code another record carries is dropped.
    l.goodsId = goodsGlue;
    l.barcode = QStringLiteral("55");
    l.sww = QStringLiteral("99.99");
    im_UpdateGoods(l);
    // The glue has a bar code already, so the line's 55 does not replace it.
    EXPECT_EQ(goodsField(goodsGlue, "KODPAS"), QStringLiteral("000123"));
    l.goodsId = goodsStapler;
    im_UpdateGoods(l);
    // The stapler's bar code is empty, but 000055 now belongs to goodsB, so it stays empty. The
    // other fields are still completed, as the next check shows.
    EXPECT_EQ(goodsField(goodsStapler, "KODPAS"), QString());
    EXPECT_EQ(goodsField(goodsStapler, "SWW"), QStringLiteral("99.99"));
    // Off: nothing changes.
    imOpt.updateGoods = false;
    l.goodsId = ids::goodsA;
    im_UpdateGoods(l);
    // The line still carries 99.99, which would have filled this empty field with the option on.
    EXPECT_EQ(goodsField(ids::goodsA, "SWW"), QString());
}

} // namespace
