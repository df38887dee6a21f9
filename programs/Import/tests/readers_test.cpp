// The readers of import files on bytes as other installations and the publisher write
// them: the field reader's rules, which files are listed, the list columns, the header,
// payment and goods lines of exchange files (every kind the export writes, in both
// versions) and of WSIP files with their Polish letters and two-digit years.

#include "import_fixture.h"

#include "data/BQ_FMT.h"
#include "trade/T3_FIRMY.h"
#include "trade/T_EXPORT.h"
#include "trade/dokfields.h"
#include "platform/text/cp1250.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <tuple>

namespace {

using namespace importtest;

// The tests share one rule: im_OpenBytes sets the current bytes and the later im_ calls take no
// handle, so each call goes on from where the last one stopped. A test must therefore reopen the
// bytes before it reads them again, and must call the readers in the order in which the fields
// stand in the file.
class Readers : public ImportFixture { };

// Turns a UTF-8 literal into CP1250 bytes, which the exchange file readers are given; the "ó" of
// "Gotówka" is two bytes in the source but must reach the reader as one.
QByteArray cp(const char* utf8) { return cp1250::fromUnicode(QString::fromUtf8(utf8)); }

TEST_F(Readers, FieldsAreBetweenBarsAndNeverSpanALine)
{
    // A bar closes one field and opens the next, and a line break drops the field it falls in, be
    // it CR LF, a lone LF or a lone CR. In "|one\ntwo|three\rfour|five|" the LF drops "one", the
    // bar after "two" opens "three", the CR drops that, and the bar after "four" opens "five", the
    // one field left.
    const struct {
        const char* bytes;
        QStringList fields;
    } cases[] = {
        {"|a|b|", {"a", "b"}},
        {"|  padded  ||x|", {"padded", "", "x"}},
        {"a title line without bars\r\n|x|", {"x"}},
        {"|first part\r\nsecond|after|", {"after"}},
        {"|x| text after the last bar\r\n|y|", {"x", "y"}},
        {"|one\ntwo|three\rfour|five|", {"five"}},
        {"|unclosed at the end", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        im_OpenBytes(QByteArray(c.bytes));
        // allFields() leaves out a last field that no bar closes, so "|unclosed at the end" gives
        // an empty list here, while im_ReadField itself returns such a text, as the reads below
        // show.
        EXPECT_EQ(allFields(), c.fields);
    }
    // A field that runs into the end of the file ends there, with what it read.
    im_OpenBytes("|a|tail");
    EXPECT_EQ(im_ReadField(), QStringLiteral("a"));
    EXPECT_EQ(im_ReadField(), QStringLiteral("tail"));
    EXPECT_TRUE(im_AtEnd());
}

TEST_F(Readers, OnlyExactSignaturesWithAKnownVersionAreListed)
{
    // Being listed and having a format are separate answers. The format follows from the first
    // field alone, in either letter case: "|tgmx|2|" and "|TGMX|3|" both give 1 though neither is
    // listed. Listing also needs the exact capitals, for TGMX a version of 1 or 2, and for WSIP
    // the publisher profile.
    const struct {
        const char* bytes;
        bool publisher;
        bool listed;
        int format;
    } cases[] = {
        {"|TGMX|2|5  |", false, true, 1},    {"|TGMX|1|5  |", false, true, 1},    {"|TGMX|3|5  |", false, false, 1},
        {"|tgmx|2|5  |", false, false, 1},   {"|TGMX|0|5  |", false, false, 1},   {"|WSIP|FVAT|x|1|", false, false, 2},
        {"|WSIP|FVAT|x|1|", true, true, 2},  {"|wsip|FVAT|x|1|", true, false, 2}, {"|XXXX|2|", false, false, 0},
        {"no bars at all", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Must be set before im_IsImportFile runs, since the same WSIP bytes are listed with the
        // flag and refused without it.
        fl4.publisherProfile = c.publisher;
        const QString path = writeFile(QStringLiteral("f.txp"), c.bytes);
        EXPECT_EQ(im_IsImportFile(path), c.listed);
        // The listing test worked on the file by its path; opening the bytes anew makes the next
        // im_ReadField return the signature.
        im_OpenBytes(c.bytes);
        EXPECT_EQ(im_FileFormat(im_ReadField()), c.format);
    }
    // A file that can't be found is simply not listed.
    EXPECT_FALSE(im_IsImportFile(dir.path() + QStringLiteral("/missing.txp")));
}

// What the reader gives of one exchange file.
struct Tgmx {
    // The two dates differ in form: date is the header's text as it stands in the file and needs
    // fm4dateFromText before a comparison, while payDate already comes as yyyyMMdd.
    QString version, number, date, kindText, payDate;
    std::int16_t kind = 0, payForm = 0;
    std::int32_t id = 0;
    ImpParty sender, recipient;
    std::vector<ImpItem> items;
    // What the last im_TgmxItem call returned: 0 after a normal end, -10 after a structure error.
    // The items read before an error stay in the list.
    std::int16_t result = 0;
};

// Reads a whole exchange file in field order: signature, header, sender, recipient, kind and id,
// payment, goods lines. Swapping two of these calls would hand each the other's fields.
Tgmx readTgmx(const QByteArray& bytes)
{
    Tgmx t;
    im_OpenBytes(bytes);
    // Steps over the signature, because im_TgmxHeader begins at the version.
    im_ReadField();
    im_TgmxHeader(t.version, t.kind, t.number, t.date);
    t.sender = im_ReadParty();
    t.recipient = im_ReadParty();
    im_TgmxKindAndId(t.kindText, t.id);
    im_TgmxPayment(t.payDate, t.payForm);
    // The bound stops a reader that would never report an end; a test file must hold fewer than
    // 100 goods lines to be read whole.
    for (int guard = 0; guard < 100; ++guard) {
        ImpItem item;
        bool atEnd = false;
        t.result = im_TgmxItem(item, atEnd);
        // Leaves before the push, so the item of the call that met the end or the error is not
        // counted as a goods line.
        if (t.result != 0 || atEnd) break;
        t.items.push_back(item);
    }
    return t;
}

// Takes the value without a check, so pass only well-formed amounts. They are written with a
// decimal point here, although the files hold a comma ("12,50" is compared with m("12.5")).
Money m(const char* text) { return Money::fromText(QString::fromLatin1(text)).value(); }

TEST_F(Readers, EveryKindTheExportWritesReadsBackInBothVersions)
{
    struct Case {
        const char* file;
        int kind;
        const char* docText;
        const char* kindText;
        std::int32_t id;
        // Null means the recipient's text is not compared for this file.
        const char* recipient;
        // Null means the file is expected to give today's date as the due date.
        const char* payDate;
        std::int16_t payForm;
        int lines;
    };
    const Case cases[] = {
        {"doc_v.txp", 5, "Faktura Vat nr FV/1/99", "VV", 101,
         "Przedsiębiorstwo Handlowe Żuraw Sp. z o.o. (30-001 Kraków, Ogrodowa 12)", "20000113", 1, 2},
        {"doc_w.txp", 3, "WZ dostawcy nr FV/1/99", "WW", 102, nullptr, nullptr, 1, 2},
        {"doc_u.txp", 1, "Zamówienie od klienta nr FV/1/99", "UU", 103, nullptr, nullptr, 1, 2},
        {"doc_r.txp", 6, "Rachunek upr. nr FV/1/99", "RR", 104, nullptr, "20000113", 1, 2},
        {"doc_s.txp", 9, "Zwrot od klienta nr FV/1/99", "SS", 105, nullptr, nullptr, 1, 2},
        {"doc_f.txp", 9, "Zwrot od klienta nr FV/1/99", "FF", 106, nullptr, nullptr, 1, 2},
        {"doc_o.txp", 4, "Przesunięcie MM (MR) nr FV/1/99", "OO", 107, "Sklep (00-950 Warszawa, Długa 5)", nullptr, 1,
         2},
        {"doc_y.txp", 7, "Przesunięcie MM (MP) nr FV/1/99", "YY", 108, "Sklep (00-950 Warszawa, Długa 5)", nullptr, 1,
         2},
        {"roz.txp", 2, "Rozliczenie sprzedaży", "rr", 7, "Hurtownia Metali Kowalski (90-001 Łódź, Fabryczna 3)",
         nullptr, 1, 2},
        {"stan.txp", 20, "Stany magazynu konsygnacyjnego", "TM", -1, nullptr, nullptr, 1, 3},
        {"tow_one.txp", 21, "Towary ze stanami", "TM", -1, "\?\?\? (\?\?\?, \?\?\?)", nullptr, 1, 2},
    };
    const QString today = sysclock::today().toString(QStringLiteral("yyyyMMdd"));
    for (const Case& c : cases) {
        // Both versions come from the same exported bytes, so one row of expectations serves both;
        // only the sale price and the barcode differ.
        for (const bool v1 : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (v1 ? " as version 1" : ""));
            const QByteArray bytes = v1 ? asVersion1(exported(c.file)) : exported(c.file);
            const QString path = writeFile(QStringLiteral("x.txp"), bytes);
            ASSERT_TRUE(im_IsImportFile(path));
            const ImpListInfo info = im_ListInfo(path);
            EXPECT_EQ(info.format, 1);
            EXPECT_EQ(info.docText, QString::fromUtf8(c.docText));
            EXPECT_EQ(info.senderText, QStringLiteral("Firma Wielobranżowa (00-001 Warszawa, Prosta 1/1)"));
            if (c.recipient) { EXPECT_EQ(info.recipientText, QString::fromUtf8(c.recipient)); }
            EXPECT_EQ(info.kindText, QString::fromLatin1(c.kindText));
            EXPECT_EQ(info.number, c.id);
            EXPECT_EQ(info.contractor, 0); // the sending company is no contractor here
            // Only the length is compared: ten characters, as in a date like 15.12.2026.
            EXPECT_EQ(info.dateText.size(), 10);

            const Tgmx t = readTgmx(bytes);
            EXPECT_EQ(t.version, QString::fromLatin1(v1 ? "1" : "2"));
            EXPECT_EQ(t.kind, c.kind);
            EXPECT_EQ(t.sender.name, QStringLiteral("Firma Wielobranżowa"));
            EXPECT_EQ(t.sender.shortName, QStringLiteral("Firma 'W'"));
            EXPECT_EQ(t.sender.nip, QStringLiteral("000-000-00-00"));
            EXPECT_EQ(t.sender.street, QStringLiteral("Prosta 1/1"));
            EXPECT_EQ(t.kindText, QString::fromLatin1(c.kindText));
            EXPECT_EQ(t.id, c.id);
            // The invoice of 30.12.1999 has its due date 14 days later, 20000113; rows without a
            // due date fall back to today.
            EXPECT_EQ(t.payDate, c.payDate ? QString::fromLatin1(c.payDate) : today);
            EXPECT_EQ(t.payForm, c.payForm);
            EXPECT_EQ(t.result, 0);
            // An assertion that stops the test, since the next line indexes the first two items;
            // each row has at least two lines.
            ASSERT_EQ(int(t.items.size()), c.lines);
            // Finds A-100 as either the first or the second line, so the checks below don't depend
            // on the order in which a file lists its goods.
            const ImpItem& a = t.items[0].number == QLatin1String("A-100") ? t.items[0] : t.items[1];
            EXPECT_EQ(a.name, QStringLiteral("Śruba M6"));
            EXPECT_EQ(a.producer, QStringLiteral("Kowalski"));
            EXPECT_EQ(a.year, QStringLiteral("1999"));
            EXPECT_EQ(a.unit, QStringLiteral("szt."));
            EXPECT_EQ(a.vatText, QStringLiteral("22%"));
            EXPECT_EQ(a.sww, QStringLiteral("28.74.12"));
            EXPECT_EQ(a.name2, QString());
            EXPECT_EQ(a.number2, QString());
            // A version 1 line brings neither a sale price nor a barcode, and the reader must
            // leave both empty instead of taking a neighbouring field for them.
            EXPECT_EQ(a.salePrice, v1 ? Money{} : m("0.5"));
            EXPECT_EQ(a.barcode, v1 ? QString() : QStringLiteral("5900000000017"));
        }
    }
    // The first invoice's lines as the document had them.
    const Tgmx v = readTgmx(exported("doc_v.txp"));
    EXPECT_EQ(v.number, QStringLiteral("FV/1/99"));
    EXPECT_EQ(fm4dateFromText(v.date), QStringLiteral("19991230"));
    ASSERT_EQ(v.items.size(), 2u);
    EXPECT_EQ(v.items[0].position, 1);
    EXPECT_EQ(v.items[0].quantity, m("12.5"));
    EXPECT_EQ(v.items[0].price, m("0.5"));
    EXPECT_EQ(v.items[1].position, 2);
    EXPECT_EQ(v.items[1].number, QStringLiteral("B-200"));
    EXPECT_EQ(v.items[1].name, QStringLiteral("Nakrętka M6"));
    EXPECT_EQ(v.items[1].quantity, m("3"));
    EXPECT_EQ(v.items[1].price, m("1234.56"));
    EXPECT_EQ(v.items[1].vatText, QStringLiteral("7%"));
    EXPECT_EQ(v.items[1].salePrice, m("0.2"));
    EXPECT_EQ(v.items[1].producer, QString());
}

// A document whose texts hold the file's separators ("|" and the title lines' 0x7F) in a
// goods name, a producer, the document number and the buyer's name, exported and read
// back: every field stands in its place, the separators replaced, the values whole.
TEST_F(Readers, SeparatorsInTheTextsOfAnExportedDocumentShiftNoField)
{
    using namespace tradetest;
    const QString sep = QString(QChar(0x7F));
    // put() writes to the record the seek has found, so a failed seek must stop the test before it
    // changes another record.
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA)), 0);
    put(hTowHurt, "NAZWA", QStringLiteral("Śruba|M6"));
    // The producer is stored as the id of a party; the text exported for it is that party's
    // NAZWASK, changed below to "Kowal|ski" and expected back as "Kowal/ski".
    put(hTowHurt, "PROD", ids::supplier);
    put(hTowHurt, "ROK", QStringLiteral("1999"));
    z4flush(hTowHurt);
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsB)), 0);
    put(hTowHurt, "NAZWA", QStringLiteral("Nakrętka") + sep + QStringLiteral("M6|"));
    z4flush(hTowHurt);
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::supplier)), 0);
    put(hOsoby, "NAZWASK", QStringLiteral("Kowal|ski"));
    z4flush(hOsoby);
    ASSERT_EQ(z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, ids::client)), 0);
    put(hOsoby, "NAZWA", QStringLiteral("Hurt|Pol") + sep);
    z4flush(hOsoby);
    // These calls come after the party records are changed and before the export, so whatever they
    // load from the tables already holds the separators.
    firm4InitTable();
    exp4LoadFirma();
    // The record number is kept for two uses: to return to the record for its date, and to tell
    // exp4Dok which document to export.
    const std::int32_t rec = append(hDokument,
                                    {{"IDLAN", fl4.branchId},
                                     {"IDF", 301},
                                     {"RDOK", QStringLiteral("V")},
                                     {"NUMER", QStringLiteral("FV|7") + sep},
                                     {"IDDK", ids::magMain},
                                     {"IDDK2", ids::client},
                                     {"IDM", ids::magMain},
                                     {"PLATNOSC", 1}});
    z4go(hDokument, rec);
    z4writeDate(QStringLiteral("19991230"), hDokument, F_DK_DATA);
    z4flush(hDokument);
    int poz = 0;
    // The first element names std::tuple, which lets the bare braces of the second take the same
    // type. Each line repeats the document's IDLAN, IDF and RDOK, and ++poz numbers them 1 and 2.
    for (const auto& [goods, qty, price] : {std::tuple{ids::goodsA, 12.5, 0.5}, {ids::goodsB, 3.0, 1234.56}})
        append(hTowDok,
               {{"IDLAN", fl4.branchId},
                {"IDF", 301},
                {"POZ", ++poz},
                {"IDT", goods},
                {"IDM", ids::magMain},
                {"VAT", 2},
                {"ILOSC", qty},
                {"CENA", price},
                {"RDOK", QStringLiteral("V")}});
    const QString out = dir.path() + QStringLiteral("/EKSPORT");
    ib7seam::setDefault(IB7_OK);
    // Queues the folder as the answer to the export's question, so the file lands where the test
    // looks for it; the default set above answers any other box.
    ib7seam::answer(IB7_OK, out);
    ASSERT_EQ(exp4Dok(rec), 0);
    const QStringList files = QDir(out).entryList(QDir::Files);
    // The file's name is not known here, so the folder must hold exactly one file for files[0] to
    // be the export.
    ASSERT_EQ(files.size(), 1);
    QFile f(out + QLatin1Char('/') + files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Tgmx t = readTgmx(f.readAll());
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.kind, 5);
    // The bar of "FV|7" came back as a slash, and the 0x7F at the end left nothing behind.
    EXPECT_EQ(t.number, QStringLiteral("FV/7"));
    EXPECT_EQ(fm4dateFromText(t.date), QStringLiteral("19991230"));
    EXPECT_EQ(t.recipient.name, QStringLiteral("Hurt/Pol"));
    EXPECT_EQ(t.id, 301);
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].position, 1);
    EXPECT_EQ(t.items[0].name, QStringLiteral("Śruba/M6"));
    EXPECT_EQ(t.items[0].producer, QStringLiteral("Kowal/ski"));
    EXPECT_EQ(t.items[0].year, QStringLiteral("1999"));
    EXPECT_EQ(t.items[0].quantity, m("12.5"));
    EXPECT_EQ(t.items[0].price, m("0.5"));
    EXPECT_EQ(t.items[0].vatText, QStringLiteral("22%"));
    EXPECT_EQ(t.items[1].position, 2);
    // Shows both replacements in one text: the 0x7F between the words became a blank and the final
    // bar a slash.
    EXPECT_EQ(t.items[1].name, QStringLiteral("Nakrętka M6/"));
    EXPECT_EQ(t.items[1].quantity, m("3"));
    EXPECT_EQ(t.items[1].price, m("1234.56"));
}

TEST_F(Readers, ATransferToAMissingWarehouseReadsNumberZeroInTheNewAndTheOldForm)
{
    const QByteArray source = exported("doc_o.txp");
    const QByteArray block = "|Sklep|  |  |\r\n|  |  |\r\n|00-950 Warszawa|";
    // Without this check a change in the exported layout would turn the replacement into a no-op,
    // and the test would read an ordinary recipient.
    ASSERT_TRUE(source.contains(block));
    // The first form has three fields in its first line, the second only two. The kind text "OO"
    // and the id 107 stand after this block, so reading them correctly shows that the party reader
    // took the right number of fields in both cases.
    for (const char* missing : {"|???|???|???|\r\n|NIP|?|\r\n|???|", "|???|???|\r\n|NIP|?|\r\n|???|"}) {
        SCOPED_TRACE(missing);
        // A fresh copy for each form, because replace() changes the array in place.
        QByteArray bytes = source;
        bytes.replace(block, QByteArray(missing));
        bytes.replace("|Długa 5|", "|???|");
        const Tgmx t = readTgmx(bytes);
        EXPECT_EQ(ut7val(t.recipient.index), 0);
        EXPECT_EQ(t.recipient.name, QStringLiteral("???"));
        EXPECT_EQ(t.kindText, QStringLiteral("OO"));
        EXPECT_EQ(t.id, 107);
        EXPECT_EQ(t.items.size(), 2u);
    }
}

TEST_F(Readers, HeaderPaymentAndTheEndOfTheGoodsLines)
{
    // A padded kind code, the export date skipped, the document date rearranged.
    Tgmx t = readTgmx("|TGMX|2|12 |01.01.2000|\r\n|P/5|15.12.2026|\r\n");
    // The blank after "12" must not spoil the number.
    EXPECT_EQ(t.kind, 12);
    EXPECT_EQ(t.number, QStringLiteral("P/5"));
    EXPECT_EQ(fm4dateFromText(t.date), QStringLiteral("20261215"));

    // Payment forms: a text's first entry, else the default; an empty due date is today.
    slow4setDefault(fl4.branchId, 2, 3, 0);
    // The text must match an entry as a whole: "Przelew" gives 2, but "przelew 7" is no entry and
    // gives the default 3, as do "Barter" and an empty text.
    const struct {
        const char* fields;
        const char* date;
        std::int16_t form;
    } payments[] = {{"|31.01.2027|Przelew|", "20270131", 2},
                    {"|31.01.2027|przelew 7|", "20270131", 3},
                    {"||Gotówka|", nullptr, 1},
                    {"|31.01.2027||", "20270131", 3},
                    {"|31.01.2027|Barter|", "20270131", 3}};
    for (const auto& p : payments) {
        SCOPED_TRACE(p.fields);
        im_OpenBytes(cp(p.fields));
        QString date;
        std::int16_t form = 0;
        im_TgmxPayment(date, form);
        EXPECT_EQ(date, p.date ? QString::fromLatin1(p.date) : sysclock::today().toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(form, p.form);
    }

    // "0" in the middle of the goods is a structure error; at the end an empty position
    // is the normal end, with no box.
    const QByteArray line = "|  1|A|Name|||P|1999|1|szt.|2,00|22%|x|SWW|0|123|||\r\n";
    // In the first row one good line is read, then a line with position 0 that has another line
    // behind it: the result is -10 with 1 item, and the third line is never reached. In the other
    // rows nothing follows the line without a position, so dashes, a bare "|0" or the totals line
    // end the goods with 0.
    const struct {
        QByteArray bytes;
        std::int16_t result;
        size_t items;
    } ends[] = {{line + "|0|B|Other|||||1|szt.|1|22%||||||\r\n" + line, -10, 1},
                {line + "-----\r\n", 0, 1},
                {line + "|0", 0, 1},
                {line + line + " Razem pozycji: 2\r\n", 0, 2}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.bytes.toStdString());
        // boxTitles() is compared as a whole list, so the box of the row before must be gone.
        ib7seam::clearBoxes();
        // An answer is queued only for the row that shows a box; an unused one would otherwise
        // wait for a later row.
        if (e.result != 0) ib7seam::answer(IB7_OK);
        // The goods follow the header directly, with no party, kind or payment fields, which is
        // why the loop starts right after im_TgmxHeader.
        im_OpenBytes("|TGMX|2|5|01.01.2000|\r\n|N|01.01.2000|\r\n" + e.bytes);
        im_ReadField();
        QString version, number, date;
        std::int16_t kind = 0;
        im_TgmxHeader(version, kind, number, date);
        size_t items = 0;
        std::int16_t r = 0;
        for (;;) {
            ImpItem item;
            bool atEnd = false;
            r = im_TgmxItem(item, atEnd);
            if (r != 0 || atEnd) break;
            ++items;
            // The barcode is the fifteenth field of the line, so one field lost or read twice
            // before it would show here.
            EXPECT_EQ(item.barcode, QStringLiteral("123"));
        }
        EXPECT_EQ(r, e.result);
        EXPECT_EQ(items, e.items);
        EXPECT_EQ(boxTitles(), e.result == 0 ? QStringList() : QStringList{im_TgmxStructureError()});
    }
}

// --- WSIP files -----------------------------------------------------------------------------

QByteArray wsipLine(const char* kind, const char* date, const char* pay, const QByteArray& name, const char* number,
                    const char* sale, const char* year, const char* end = "\r\n")
{
    // Builds one goods line, which also carries the document's number, date and payment. The unit
    // comes last with no bar after it, so the line break or the end of the file has to close it.
    // The "c" of "Podręcznik" is written \x63 because a plain c after \x91 would be taken as a
    // further hex digit.
    return QByteArray("|WSIP|") + kind + "|x|FV 0012|" + date + "|" + pay + "|14|" + number + "|" + name
        + "|Podr\x91\x63znik|3|12,50|7|" + sale + "|?|SWW-1|" + year + "|Wyd. Szk\xA2lne|egz." + end;
}

TEST_F(Readers, WsipLinesLettersYearsAndTheLastLine)
{
    // Every Polish letter of the publisher's code page in a name; other bytes as CP1250.
    const QByteArray all("\x86\x8D\x8F\x90\x91\x92\x95\x98\x9C\x9E\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7 \xB9", 20);
    // The last byte, 0xB9, is not one of the publisher's letters and is read as CP1250, where it
    // is "ą"; so two different bytes give the same letter.
    EXPECT_EQ(im_MazoviaText(all), QStringLiteral("ąćĄĘęłĆŚŁśŹŻóÓńŃźż ą"));

    // The two lines differ where the reader has a special case: the number "123 ABC DEF" is cut at
    // the first blank, the year "0" means none, and in the second line the sale price "0" gives a
    // zero amount.
    const QByteArray first = wsipLine("FVAT", "991231", "G", all, "123 ABC DEF", "15,00", "0");
    const QByteArray second = wsipLine("FVAT", "991231", "G", "Atlas", "77", "0", "2001");
    for (const char* end : {"\r\n", ""}) {
        SCOPED_TRACE(end[0] ? "closed by CR LF" : "ending without a line break");
        QByteArray bytes = first + second;
        // Takes off the CR LF of the second line, so that the loop's own ending, a line break or
        // nothing, closes the file.
        bytes.chop(2);
        bytes += end;
        im_OpenBytes(bytes);
        std::vector<ImpItem> items;
        for (int guard = 0; guard < 10; ++guard) {
            ImpItem item;
            bool atEnd = false;
            // No signature is read first, unlike before im_WsipHeader: im_WsipItem begins at the
            // start of a line and checks the signature itself.
            ASSERT_EQ(im_WsipItem(item, atEnd), 0);
            if (atEnd) break;
            items.push_back(item);
        }
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].number, QStringLiteral("123"));
        EXPECT_EQ(items[0].number2, QStringLiteral("123"));
        EXPECT_EQ(items[0].name, QStringLiteral("ąćĄĘęłĆŚŁśŹŻóÓńŃźż ą"));
        EXPECT_EQ(items[0].name2, QStringLiteral("Podręcznik"));
        EXPECT_EQ(items[0].producer, QStringLiteral("Wyd. Szkólne"));
        EXPECT_EQ(items[0].quantity, m("3"));
        EXPECT_EQ(items[0].price, m("12.5"));
        EXPECT_EQ(items[0].vatText, QStringLiteral("7"));
        EXPECT_EQ(items[0].salePrice, vat4Calc(3, vat4Find(QStringLiteral("7")), m("15")));
        // The file's sale price includes VAT and the item's does not: 15.00 / 1.07 = 14.0187,
        // rounded to 14.02. The fixed amount also guards against an error in vat4Calc, which the
        // line above would repeat.
        EXPECT_EQ(items[0].salePrice, m("14.02"));
        EXPECT_EQ(items[0].sww, QStringLiteral("SWW-1"));
        EXPECT_EQ(items[0].year, QString());
        EXPECT_EQ(items[0].unit, QStringLiteral("egz."));
        EXPECT_EQ(items[0].barcode, QString());
        EXPECT_EQ(items[1].salePrice, Money{});
        EXPECT_EQ(items[1].year, QStringLiteral("2001"));
        EXPECT_EQ(items[1].unit, QStringLiteral("egz."));
    }
    // A line that does not begin with the signature, before the end: the structure error.
    im_OpenBytes(first + "|WSIX|FVAT|\r\n");
    ImpItem item;
    bool atEnd = false;
    EXPECT_EQ(im_WsipItem(item, atEnd), 0);
    // Queued only now, since the first, well-formed line shows no box.
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(im_WsipItem(item, atEnd), -10);
    EXPECT_EQ(boxTitles(), QStringList{im_WsipStructureError()});
}

TEST_F(Readers, WsipListHeaderAndPayment)
{
    // Without the publisher profile im_IsImportFile would refuse each of these files.
    fl4.publisherProfile = true;
    // The order of the two additions matters: they become payment forms 4 and 5, which the rows
    // with "K" and "C" expect.
    slow4addEntry(fl4.branchId, 2, QStringLiteral("Kredyt kupiecki"), QString(), QString(), QString(), false, QString(),
                  QString());
    slow4addEntry(fl4.branchId, 2, QStringLiteral("Czek"), QString(), QString(), QString(), false, QString(),
                  QString());
    // The default, 3, is expected only for a text the reader doesn't know, such as "weksel"; an
    // empty one gives 1 here, whereas in exchange files it gives the default.
    slow4setDefault(fl4.branchId, 2, 3, 0);
    struct Case {
        const char* kind;
        const char* date;
        const char* pay;
        const char* docText;
        const char* stored; // the document date
        // The document date plus the 14 days that wsipLine writes after the payment letter:
        // 31.12.1999 becomes 20000114.
        const char* payDate;
        std::int16_t kindCode, payForm;
    };
    // The dates hold the turn of the two-digit years: 49 is read as 2049 and 50 as 1950. "fvat"
    // gives the same kind as "FVAT", and the corrections, MM+, MM- and the unknown ZWROT give kind
    // 0. The titles are compared letter by letter, double blanks included.
    const Case cases[] = {
        {"FVAT", "991231", "G", "Faktura Vat nr FV 0012", "19991231", "20000114", 5, 1},
        {"RUPR", "010315", "K", "Rachunek upr. nr FV 0012", "20010315", "20010329", 6, 4},
        {"PAR", "490101", "C", "Paragon  nr FV 0012", "20490101", "20490115", 12, 5},
        {"fvat", "500101", "P", "Faktura Vat nr FV 0012", "19500101", "19500115", 5, 2},
        {"KVAT", "991231", "", "Korekta Vat nr FV 0012", "19991231", "20000114", 0, 1},
        {"KRUP", "991231", "weksel", "Korekra rach. nr FV 0012", "19991231", "20000114", 0, 3},
        {"KPAR", "991231", "g", "Korekta par nr FV 0012", "19991231", "20000114", 0, 1},
        {"MM+", "991231", "", "MM+  nr FV 0012", "19991231", "20000114", 0, 1},
        {"MM-", "991231", "", "MM-  nr FV 0012", "19991231", "20000114", 0, 1},
        {"ZWROT", "991231", "", "? (nieznany dokument)", "19991231", "20000114", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QByteArray bytes = wsipLine(c.kind, c.date, c.pay, "Atlas", "1", "0", "0");
        const QString path = writeFile(QStringLiteral("w.txt"), bytes);
        EXPECT_TRUE(im_IsImportFile(path));
        const ImpListInfo info = im_ListInfo(path);
        EXPECT_EQ(info.format, 2);
        EXPECT_EQ(info.docText, QString::fromLatin1(c.docText));
        EXPECT_EQ(info.senderText, QStringLiteral("Wsip"));
        EXPECT_EQ(info.recipientText, QStringLiteral(" (brak danych)"));
        EXPECT_EQ(info.dateText, fm4dateText(QString::fromLatin1(c.stored)));
        EXPECT_EQ(info.number, 0); // "FV 0012" has no leading number
        // For WSIP files the kind column is the numeric code as text, not a letter pair as in
        // exchange files.
        EXPECT_EQ(info.kindText, QString::number(c.kindCode));

        im_OpenBytes(bytes);
        im_ReadField();
        // Starts at -1 so that an expected 0 proves the reader has set it.
        std::int16_t kind = -1;
        QString number, date, payDate;
        im_WsipHeader(kind, number, date);
        EXPECT_EQ(kind, c.kindCode);
        EXPECT_EQ(number, QStringLiteral("FV 0012"));
        EXPECT_EQ(fm4dateFromText(date), QString::fromLatin1(c.stored));
        std::int16_t form = 0;
        // The due date is counted from the document date, which must be passed as yyyyMMdd; hence
        // the header is read first and its date converted.
        im_WsipPayment(fm4dateFromText(date), payDate, form);
        EXPECT_EQ(payDate, QString::fromLatin1(c.payDate));
        EXPECT_EQ(form, c.payForm);
    }
}

} // namespace
