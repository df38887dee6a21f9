// Creating the documents of an import file in the test's own process: through the main
// window (the row clicked, "Wczytaj dokument", the kind, the receipt parameters and the
// warehouse chosen in their windows), the parts of a long file, the kinds' settings, the
// refusals, the shortage question, a failing append rolled back, and the template prices.

#include "import_fixture.h"

#include "programs/Import/AA_INIT.h"
#include "programs/Import/ImMagFrm.h"
#include "programs/Import/ImpForm.h"
#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"

#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/AskPz.h"
#include "trade/T_TRANS.h"
#include "trade/dokkinds.h"
#include "trade/tests/save_scenes.h"

#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/formseam.h"
#include "ui/tests/dde_fixture.h"
#include "platform/testsupport/files.h"

#include <QDir>

namespace {

using namespace importtest;
using forms::testing::FormDriver;
using savescene::stockOf;
using tradetest::append;

class ImpCreate : public ImportFixture {
protected:
    bool withImportTable() const override { return true; }
    QString folder;
    ImpForm* w = nullptr;
    QStringList shownCaptions;
    bool ended = false;
    // What each choice window does: the key pressed in its list (Down moves to the next
    // entry) before Enter, or Anuluj clicked.
    std::vector<std::function<void(FormDriver&, forms::Form&)>> choices;

    void SetUp() override
    {
        ImportFixture::SetUp();
        // The program's hook: the receipt parameters window's buttons reach it.
        registerProgram(imHook, [this] { ended = true; });
        ASSERT_GT(savescene::startSaving(), 0);
        savescene::linkCounters();
        dokSettings.paramProgramu = 0;
        dokProgram.curMag = tradetest::ids::magMain;
        AskPz_ResetForTests();
        mag4InitTable();
        im_ResetCreatingForTests();
        im_CreatingInit();
        addSender();
        folder = dir.path() + QStringLiteral("/import");
        QDir().mkpath(folder);
        ib7seam::setDefault(IB7_OK);
        fr7seam::enable();
        fr7seam::onShown([this](forms::Form& f) {
            shownCaptions << f.caption();
            FormDriver d(f);
            if (f.name() == QLatin1String("AskPz")) {
                if (shownCaptions.size() == 2) d.screenshot(QStringLiteral("import_receipt_parameters"));
                d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
                return;
            }
            ASSERT_FALSE(choices.empty()) << f.caption().toStdString();
            const auto choice = choices.front();
            choices.erase(choices.begin());
            choice(d, f);
        });
        w = new ImpForm();
        w->show();
        forms::testing::settle();
    }
    void TearDown() override
    {
        delete w;
        fr7seam::disable();
        tr4resetForTests();
        ImportFixture::TearDown();
    }
    static std::function<void(FormDriver&, forms::Form&)> entry(int downs, const char* shot = nullptr)
    {
        return [downs, shot](FormDriver& d, forms::Form&) {
            if (shot) d.screenshot(QString::fromLatin1(shot));
            for (int i = 0; i < downs; ++i) d.key(QStringLiteral("magazyny"), -1, Qt::Key_Down);
            d.key(QStringLiteral("magazyny"), -1, Qt::Key_Return);
        };
    }
    static std::function<void(FormDriver&, forms::Form&)> cancel()
    {
        return [](FormDriver& d, forms::Form&) { d.clickAt(d.placeOf(QStringLiteral("Cancel"))); };
    }
    void put(const QString& name, const QByteArray& bytes) { writeFile(QStringLiteral("import/") + name, bytes); }
    // The file imported as a person does: its row clicked, then "Wczytaj dokument".
    void importByClicks(const char* name)
    {
        im_ScanFolder(dir.path() + QStringLiteral("\\import\\"));
        forms::testing::settle();
        FormDriver d(*w);
        int row = -1;
        for (int r = 1; r < w->DTable->rows(); ++r) {
            w->DTable->setRow(r);
            w->DTable->setCol(6);
            if (w->DTable->text().endsWith(QString::fromLatin1(name))) row = r;
        }
        ASSERT_GT(row, 0) << name;
        const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
        w->DTable->setRow(1);
        const QPoint in((w->DTable->colPos(3) + w->DTable->colWidth(3) / 2) / px,
                        (w->DTable->rowPos(row) + w->DTable->rowHeight(row) / 2) / py);
        d.clickAt(d.placeOf(QStringLiteral("DTable"), -1, in));
        ASSERT_EQ(w->DTable->row(), row);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
    }
    bool import(const QByteArray& bytes)
    {
        put(QStringLiteral("plik.txp"), bytes);
        return im_ImportFile(dir.path() + QStringLiteral("\\import\\plik.txp"));
    }
    // The live records of a table whose field holds the number.
    std::vector<std::int32_t> live(dbHndl h, const char* field, std::int32_t value)
    {
        std::vector<std::int32_t> r;
        for (std::int32_t rec = 1; rec <= z4recCount(h); ++rec) {
            z4go(h, rec);
            if (z4deleted(h) == 0 && z4readLong(h, z4fieldNumber(h, QString::fromLatin1(field))) == value)
                r.push_back(rec);
        }
        return r;
    }
    std::vector<std::int32_t> documents() { return live(hDokument, "IDLAN", 0); }
    QString text(dbHndl h, std::int32_t rec, const char* field)
    {
        z4go(h, rec);
        const int n = z4fieldNumber(h, QString::fromLatin1(field));
        return dbFldKind(h, n).startsWith(QLatin1Char('D')) ? z4readDate(h, n) : z4readChars(h, n).trimmed();
    }
    double number(dbHndl h, std::int32_t rec, const char* field)
    {
        z4go(h, rec);
        return z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(field)));
    }
    std::int32_t liveCount(dbHndl h)
    {
        std::int32_t n = 0;
        for (std::int32_t rec = 1; rec <= z4recCount(h); ++rec) {
            z4go(h, rec);
            n += z4deleted(h) == 0 ? 1 : 0;
        }
        return n;
    }
    QString description(const QString& title) const
    {
        for (const auto& b : ib7seam::boxes())
            if (b.title == title) return b.description;
        return QString();
    }
    QString lastBox() const { return ib7seam::boxes().empty() ? QString() : ib7seam::boxes().back().title; }
};

TEST_F(ImpCreate, AVatInvoiceBecomesAnUnapprovedReceiptOnce)
{
    put(QStringLiteral("fv.txp"), variant(5, 101));
    // The receipt of the two kinds offered, the first warehouse.
    choices = {entry(1, "import_kind_choice"), entry(0, "import_warehouse_choice")};
    ib7seam::answer(IB7_NO); // no report
    const std::int32_t documentsBefore = liveCount(hDokument), linesBefore = liveCount(hTowDok);
    importByClicks("fv.txp");
    ASSERT_EQ(shownCaptions.size(), 3) << shownCaptions.join(QLatin1Char('|')).toStdString();
    SCOPED_TRACE(boxTitles().join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(shownCaptions[0], QStringLiteral("Wybór typu importowanego dokumentu"));
    EXPECT_EQ(shownCaptions[2], QStringLiteral("Wybór magazynu dla importowanego dokumentu"));
    EXPECT_EQ(lastBox(),
              QStringLiteral("Dokument został przeniesiony poprawnie (2 poz.). Proszę sprawdzić jego "
                             "zgodność z oryginałem i zatwierdzić go (w DOKUMENTACH)."));
    ASSERT_EQ(liveCount(hDokument), documentsBefore + 1);
    EXPECT_EQ(liveCount(hTowDok), linesBefore + 2);
    const std::int32_t rec = im_LastCreated();
    ASSERT_GT(rec, 0);
    EXPECT_EQ(text(hDokument, rec, "RDOK"), QStringLiteral("P"));
    EXPECT_EQ(text(hDokument, rec, "DATA"), QStringLiteral("20991230"));
    EXPECT_EQ(text(hDokument, rec, "DATA2"), QStringLiteral("19991230"));
    EXPECT_EQ(text(hDokument, rec, "NUMER2"), QStringLiteral("FVat FV/1/99"));
    EXPECT_TRUE(text(hDokument, rec, "NUMER").isEmpty());
    EXPECT_TRUE(text(hDokument, rec, "TYP").startsWith(QStringLiteral("S---G")))
        << text(hDokument, rec, "TYP").toStdString();
    EXPECT_EQ(number(hDokument, rec, "IDDK"), senderId);
    EXPECT_EQ(number(hDokument, rec, "IDM"), tradetest::ids::magMain);
    EXPECT_EQ(number(hDokument, rec, "ILEPOZ"), 2);
    EXPECT_DOUBLE_EQ(number(hDokument, rec, "SNETTO"), 3709.93);
    const std::int32_t idf = std::int32_t(number(hDokument, rec, "IDF"));
    const auto lines = live(hTowDok, "IDF", idf);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(number(hTowDok, lines[0], "ILOSC") + number(hTowDok, lines[1], "ILOSC"), 15.5);
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(b4_Counter(B4_DOK), 0);
    // Recorded: the row has its mark, and a second try is refused with the date.
    ASSERT_EQ(live(hImport, "ID", 101).size(), 1u);
    EXPECT_EQ(number(hImport, live(hImport, "ID", 101)[0], "IDDK"), senderId);
    w->DTable->setRow(1);
    w->DTable->setCol(0);
    EXPECT_EQ(w->DTable->text(), QStringLiteral("x"));
    FormDriver(*w).screenshot(QStringLiteral("import_main_window_imported"));
    choices = {entry(1)};
    importByClicks("fv.txp");
    EXPECT_EQ(lastBox(),
              QStringLiteral("Dokument został już wczesniej zaimportowany (w dniu 15.03.2024), import "
                             "ponowny nie jest możliwy."));
    EXPECT_EQ(liveCount(hDokument), documentsBefore + 1);
}

TEST_F(ImpCreate, TheKindsOfTheFileAndItsLength)
{
    using tradetest::ids::magMain;
    using tradetest::ids::magShop;
    const struct Case {
        const char* what;
        int code, lines, maxLines;
        std::vector<int> downs; // the entries chosen in the choice windows, in order
        std::vector<int> partLines; // the lines of each document created
        const char* kind;
        std::int32_t party; // IDDK of the documents
        bool asks; // the kind comes with a question
    } cases[] = {
        // 650 lines by 300: three documents of 300, 300 and 50 lines.
        {"650 by 300", 5, 650, 300, {1, 0}, {300, 300, 50}, "P", senderId, false},
        // A purchase document: no receipt parameters.
        {"purchase", 6, 0, 300, {0, 0}, {2}, "D", senderId, false},
        // A stocktake: repeated goods merged, no contractor.
        {"stocktake", 20, 6, 300, {0}, {2}, "M", 0, true},
        // A return from a customer: a transfer out to the shop.
        {"return", 9, 0, 300, {1, 0}, {2}, "O", magShop, true},
    };
    std::int32_t id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imSet.maxLines = c.maxLines;
        choices.clear();
        for (int n : c.downs) choices.push_back(entry(n));
        ib7seam::clearBoxes();
        if (c.asks) ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_NO); // no report
        const std::int32_t before = z4recCount(hDokument);
        ASSERT_TRUE(import(variant(c.code, ++id, c.lines))) << lastBox().toStdString();
        ASSERT_EQ(z4recCount(hDokument) - before, std::int32_t(c.partLines.size()));
        for (size_t i = 0; i < c.partLines.size(); ++i) {
            const std::int32_t rec = before + std::int32_t(i) + 1;
            EXPECT_EQ(text(hDokument, rec, "RDOK"), QString::fromLatin1(c.kind));
            EXPECT_EQ(number(hDokument, rec, "IDDK"), c.party);
            EXPECT_EQ(number(hDokument, rec, "IDM"), magMain);
            const auto lines = live(hTowDok, "IDF", std::int32_t(number(hDokument, rec, "IDF")));
            EXPECT_EQ(lines.size(), size_t(c.partLines[i]));
            EXPECT_EQ(number(hDokument, rec, "ILEPOZ"), c.partLines[i]);
        }
        if (c.partLines.size() > 1)
            EXPECT_EQ(description(QStringLiteral("Dokument został przeniesiony poprawnie.")),
                      QStringLiteral("Importowany dokument z powodu swojej długości został podzielony na 3 części "
                                     "(dokumentów). Proszę sprawdzić ich zgodność z oryginałem i zatwierdzić je (w "
                                     "DOKUMENTACH)."));
        ASSERT_EQ(live(hImport, "ID", id).size(), 1u);
        EXPECT_EQ(number(hImport, live(hImport, "ID", id)[0], "IDDK"), c.party == magShop ? senderId : c.party);
        EXPECT_TRUE(choices.empty());
    }
}

TEST_F(ImpCreate, RefusalsWriteNothing)
{
    const struct Case {
        const char* what;
        QByteArray file;
        std::function<void()> prepare;
        QString box;
    } cases[] = {
        {"number 0", variant(5, 0), [this] { choices = {entry(1)}; },
         QStringLiteral("Brak danych o numerze wewnętrznym lub typie importowanego dokumentu. Import przerwany.")},
        {"unknown kind", variant(8, 700), [] {},
         QStringLiteral("Obecna wersja programu nie potrafi importować tego dokumentu.")},
        {"no issue right", variant(5, 701),
         [this] {
             QString rights(150, QLatin1Char('1'));
             rights[dok__KindInfo(QStringLiteral("P"))->issueRight - 1] = QLatin1Char('0');
             a4User.USERACCESS = rights;
             choices = {entry(1)};
         },
         QString()},
        {"warehouse cancelled", variant(5, 702),
         [this] {
             choices = {entry(1), cancel()};
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a4setAllRights();
        ib7seam::clearBoxes();
        c.prepare();
        const std::int32_t documents = z4recCount(hDokument), imports = z4recCount(hImport);
        EXPECT_FALSE(import(c.file));
        if (!c.box.isEmpty()) EXPECT_EQ(lastBox(), c.box);
        EXPECT_EQ(z4recCount(hDokument), documents);
        EXPECT_EQ(z4recCount(hImport), imports);
        EXPECT_FALSE(tr4InJournal());
        EXPECT_EQ(b4_Counter(B4_DOK), 0);
    }
}

} // namespace

namespace {

using namespace importtest;

TEST_F(ImpCreate, AFailingAppendTakesBackEveryPartAndEnds)
{
    using tradetest::ids::goodsA;
    using tradetest::ids::goodsB;
    using tradetest::ids::magMain;
    imSet.maxLines = 2;
    imOpt.updateGoods = true;
    choices = {entry(1), entry(0)};
    imseam::failHeaderAppend(3); // the third part's header
    const std::int32_t documents = liveCount(hDokument), lines = liveCount(hTowDok);
    const auto stockA = stockOf(goodsA, magMain), stockB = stockOf(goodsB, magMain);
    EXPECT_FALSE(import(variant(5, 800, 6)));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxTitles().contains(QStringLiteral("Błąd (2) przy dopisywaniu nowego dokumentu. Import przerwany.")));
    EXPECT_EQ(liveCount(hDokument), documents);
    EXPECT_EQ(liveCount(hTowDok), lines);
    EXPECT_EQ(stockOf(goodsA, magMain), stockA);
    EXPECT_EQ(stockOf(goodsB, magMain), stockB);
    EXPECT_TRUE(live(hImport, "ID", 800).empty());
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(b4_Counter(B4_DOK), 0);
}

TEST_F(ImpCreate, AShortageLowersTheQuantityAndATransferTakesTwoWarehouses)
{
    using tradetest::ids::goodsA;
    using tradetest::ids::magMain;
    using tradetest::ids::magShop;
    // Goods A stands below zero in the main warehouse: Yes writes its line with nothing.
    ASSERT_EQ(tm4Seek(QString(), magMain, goodsA), 0);
    tradetest::put(hTowMag, "DYSP", -2.0);
    z4flush(hTowMag);
    choices = {entry(0), entry(0)};
    ib7seam::answer(IB7_YES); // the shortage
    ib7seam::answer(IB7_NO); // no report
    ASSERT_TRUE(import(variant(2, 900))) << lastBox().toStdString();
    const QString asked = boxTitles().filter(QStringLiteral("W magazynie jest zbyt mało")).value(0);
    EXPECT_EQ(asked,
              QStringLiteral("W magazynie jest zbyt mało jednostek towaru 'Śruba M6' (A-100) aby utworzyć "
                             "dokument. Czy zmniejszyć ilość przy towarze z 12,5 na 0 ? (NIE przerywa import)"))
        << boxTitles().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(hTowImp, 0);
    ASSERT_EQ(z4seek(hTowImp, QStringLiteral("TiIDT"), QStringLiteral("%1").arg(goodsA, 7, 10, QLatin1Char('0'))), 0);
    EXPECT_DOUBLE_EQ(number(hTowImp, z4recNo(hTowImp), "ILOSC"), 0.0);
    EXPECT_DOUBLE_EQ(number(hTowImp, z4recNo(hTowImp), "DILOSC"), 12.5);
    // A return as a transfer out: the issuing warehouse may not be its target.
    shownCaptions.clear();
    choices = {entry(1), entry(1), entry(0)};
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES); // the kind's question
    ib7seam::answer(IB7_OK); // the refusal
    ib7seam::answer(IB7_YES); // the shortage of goods A again
    ib7seam::answer(IB7_NO); // no report
    ASSERT_TRUE(import(variant(9, 901)));
    EXPECT_TRUE(boxTitles().contains(
        QStringLiteral("Podany magazyn źródłowy musi być różny od podanego wcześniej magazynu docelowego !")));
    const std::int32_t rec = im_LastCreated();
    EXPECT_EQ(text(hDokument, rec, "RDOK"), QStringLiteral("O"));
    EXPECT_EQ(number(hDokument, rec, "IDM"), magMain);
    EXPECT_EQ(number(hDokument, rec, "IDDK"), magShop);
    EXPECT_EQ(number(hImport, live(hImport, "ID", 901).at(0), "IDDK"), senderId);
}

TEST_F(ImpCreate, TheMatchingReportGoesToTheReportManager)
{
    ddetest::ReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(DDE_DOUBLE)));
    QDir().mkpath(dir.path() + QStringLiteral("/SYSTEM"));
    const QString report = dir.path() + QStringLiteral("/SYSTEM/h_ti1.vqr");
    ASSERT_TRUE(writeReportStub(report, "Wyniki kojarzenia towarów", 0));
    imSet.askReport = true;
    choices = {entry(1), entry(0)};
    ib7seam::answer(IB7_YES); // the report
    ASSERT_TRUE(import(variant(5, 950)));
    EXPECT_TRUE(boxTitles().contains(QStringLiteral("Czy wydrukować wyniki kojarzenia towarów dla zaimportowanego "
                                                    "dokumentu?")));
    QStringList pokes;
    ASSERT_TRUE(ddetest::spinUntil([&] { return !(pokes = desk.pokes()).isEmpty(); }));
    EXPECT_TRUE(pokes.front().startsWith(QStringLiteral("reportdesk POKE <R RP7PRINT,") + report
                                         + QStringLiteral(" ,DOKUMENT,") + QString::number(im_LastCreated())
                                         + QLatin1Char(',')))
        << pokes.front().toStdString();
}

// Without the matching report's definition the user is told so, not only beeped at.
TEST_F(ImpCreate, AMissingMatchingReportIsNamed)
{
    imSet.askReport = true;
    choices = {entry(1), entry(0)};
    ib7seam::answer(IB7_YES); // the report
    ASSERT_TRUE(import(variant(5, 951)));
    EXPECT_TRUE(boxTitles().contains(QStringLiteral("Brak definicji wydruku wyników kojarzenia towarów.")))
        << boxTitles().join(QLatin1Char('|')).toStdString();
}

TEST_F(ImpCreate, TemplatePricesOfAReceipt)
{
    using tradetest::ids::goodsA;
    const struct Case {
        const char* receiptText; // settlement letter, price flags, margin
        bool net;
        double price, expected;
    } cases[] = {
        {"G0025", true, 75, 100}, // a fixed margin of 25 on 75
        {"G0025", false, 75, 122}, // the same with VAT (22%)
        {"G0225", true, 74, 99}, // rounded to whole units
        {"G0125", true, 74, 98.7}, // to tenths
        {"G00100", true, 1, 100}, // a margin of 100 or more counts as 99
        {"G0@25", true, 75, 0.5}, // no template: the goods card's net price
    };
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goodsA)), 0);
    ImpLine line;
    line.record = z4recNo(hTowHurt);
    line.goodsId = goodsA;
    line.vatCode = vat4Find(QStringLiteral("22%"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiptText);
        imDoc.receiptText = QString::fromLatin1(c.receiptText);
        imDoc.netPrices = c.net;
        line.price = Money::fromDouble(c.price).value();
        EXPECT_DOUBLE_EQ(im_TemplatePrice(line).toDouble(), c.expected);
    }
}

} // namespace
