// Creating the documents of an import file in the test's own process: through the main
// window (the row clicked, "Wczytaj dokument", the kind, the receipt parameters and the
// warehouse chosen in their windows), the parts of a long file, the kinds' settings, the
// refusals, the shortage question, a failing append rolled back, and the template prices.

#include "import_fixture.h"

#include "programs/Import/AA_INIT.h"
#include "programs/Import/ImMagFrm.h"
#include "programs/Import/ImpForm.h"
#include "programs/Import/OptForm.h"
#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"

#include "trade/AP_TOWZAP.h"
#include "data/T3_DBUTL.h"
#include "data/T3_DEF.h"
#include "trade/T3_FIRMY.h"
#include "trade/opendok.h"
#include "platform/text/ini.h"
#include "data/dictionary.h"
#include "trade/AP_ZAPIS.h"
#include "trade/AskPz.h"
#include "trade/T_TRANS.h"
#include "trade/dokkinds.h"
#include "trade/tests/save_scenes.h"

#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/formseam.h"
#include "ui/tests/dde_fixture.h"
#include "ui/tests/real_reportdesk.h"
#include "platform/engine/c4.h"
#include "platform/testsupport/files.h"
#include "platform/text/winpath.h"

#include <QDir>

#include <cmath>
#include <map>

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
    // What is done in the receipt parameters window before its OK (nothing: as offered).
    std::function<void(FormDriver&, forms::Form&)> receiptParameters;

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
                if (receiptParameters) receiptParameters(d, f);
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

// A document whose line ends in half a grosz (0,01 x 0,50): each line's value rounded once,
// its net the sum of those values and its gross that of the sum, as the documents program
// sums the document.
TEST_F(ImpCreate, HalfGroszLinesGiveTheDocumentsOwnSums)
{
    choices = {entry(1), entry(0)};
    ib7seam::answer(IB7_NO); // no report
    QByteArray file = variant(5, 901);
    file.replace("|      12,5|", "|      0,01|").replace("|         3|", "|      0,01|");
    ASSERT_TRUE(import(file)) << lastBox().toStdString();
    const std::int32_t rec = im_LastCreated();
    ASSERT_GT(rec, 0);
    const std::int32_t idf = std::int32_t(number(hDokument, rec, "IDF"));
    Money net;
    std::int16_t slot = 0;
    for (std::int32_t line : live(hTowDok, "IDF", idf)) {
        net += vat4Round(Money::fromDouble(number(hTowDok, line, "ILOSC")).value()
                         * Money::fromDouble(number(hTowDok, line, "CENA")).value());
        slot = std::int16_t(number(hTowDok, line, "VAT"));
    }
    // 0,005 is 0,01 and 12,3456 is 12,35, both at 22%.
    EXPECT_EQ(net, Money::fromText(u"12.36").value());
    EXPECT_EQ(Money::fromDouble(number(hDokument, rec, "SNETTO")), net);
    EXPECT_EQ(Money::fromDouble(number(hDokument, rec, "SBRUTTO")), vat4Calc(4, slot, net));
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

// The import for a company that pays no VAT makes its purchase documents without VAT, on
// the purchase account of the settings file, as its start hands both to the engine.
TEST_F(ImpCreate, ACompanyThatPaysNoVatGetsDocumentsWithoutVat)
{
    firm4InitTable();
    ASSERT_GT(firm4Current(), 0);
    ASSERT_EQ(z4lockCurrent(hFirmy), 0);
    z4writeStr(QStringLiteral("2"), hFirmy, z4fieldNumber(hFirmy, QStringLiteral("FLAGS")));
    z4flush(hFirmy);
    z4unlock(hFirmy);
    fl4.iniPath = dir.path() + QStringLiteral("/Solvshell.ini");
    ASSERT_TRUE(ini::writeString(fl4.iniPath, dokSettingsSection, QStringLiteral("KontoZak"), QStringLiteral("3")));
    im_EngineSettings();
    EXPECT_FALSE(dokSettings.vatPayer);
    dokSettings.paramProgramu = 0;
    choices = {entry(0), entry(0)};
    ib7seam::answer(IB7_NO); // no report
    const std::int32_t before = z4recCount(hDokument);
    ASSERT_TRUE(import(variant(6, 700, 0))) << lastBox().toStdString();
    ASSERT_EQ(z4recCount(hDokument), before + 1);
    const std::int32_t rec = before + 1;
    EXPECT_EQ(text(hDokument, rec, "RDOK"), QStringLiteral("D"));
    docFlags f;
    df4unpackFlags(text(hDokument, rec, "FLAGS"), f);
    EXPECT_NE(f.sw[9], 0) << text(hDokument, rec, "FLAGS").toStdString(); // without VAT
    EXPECT_EQ(number(hDokument, rec, "KONTO"), 3);
    fl4.iniPath.clear();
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

// A line's quantity that does not fit its field (TOW_DOK.ILOSC N 10.3) is refused with
// its box, and the document with it: the save is rolled back and nothing stays.
TEST_F(ImpCreate, AQuantityTooWideForItsFieldRefusesTheDocument)
{
    using tradetest::ids::goodsA;
    using tradetest::ids::magMain;
    choices = {entry(1), entry(0)};
    ib7seam::setDefault(IB7_NO);
    const std::int32_t documents = liveCount(hDokument), lines = liveCount(hTowDok);
    const auto stockA = stockOf(goodsA, magMain);
    EXPECT_FALSE(import(variant(5, 804).replace("|      12,5|", "|9999999,99|")));
    EXPECT_TRUE(boxTitles().join('|').contains(QStringLiteral("nie mieści się w polu TOW_DOK.ILOSC")))
        << boxTitles().join('|').toStdString();
    EXPECT_EQ(liveCount(hDokument), documents);
    EXPECT_EQ(liveCount(hTowDok), lines);
    EXPECT_EQ(stockOf(goodsA, magMain), stockA);
    EXPECT_TRUE(live(hImport, "ID", 804).empty());
    EXPECT_FALSE(tr4InJournal());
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
    // The report manager opens the table for the matching report while the import holds it.
    {
        CODE4* other = d4init_v();
        DATA4* t = other->open((winpath::resolve(fl4.localFolder) + QStringLiteral("TOW_IMP.DBF")).toStdString());
        EXPECT_NE(t, nullptr) << "TOW_IMP held against the report manager";
        if (t) other->close(t);
        code4initUndo(other);
    }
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

// A VAT invoice imported as a receipt through the window, the file's sale prices not
// taken, as version 2 writes it and as version 1 did (no sale prices in its lines): as
// the receipt parameters window first offers itself each line's sale price is its goods
// card's price; with "automatic" ticked and the margin from the goods card it is the
// purchase price over (100 - the card's margin text) %, to the grosz.
TEST_F(ImpCreate, TheReceiptsSalePricesAsTheParametersSay)
{
    using tradetest::ids::goodsA;
    using tradetest::ids::goodsB;
    imSet.salePrices = false;
    const auto card = [this](std::int32_t id, const char* field, const QString* set = nullptr) {
        EXPECT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, id)), 0);
        const int f = z4fieldNumber(hTowHurt, QString::fromLatin1(field));
        if (set) {
            std::int32_t rec = z4recNo(hTowHurt);
            EXPECT_EQ(z4lockWait(hTowHurt, rec, 1), 0);
            z4writeStr(*set, hTowHurt, f);
            EXPECT_EQ(z4flush(hTowHurt), 0);
        }
        return z4readDouble(hTowHurt, f);
    };
    const QString twenty = QStringLiteral("20%"), eighth = QStringLiteral("12,5");
    card(goodsA, "MARZA", &twenty);
    card(goodsB, "MARZA", &eighth);
    const double cardA = card(goodsA, "CENA"), cardB = card(goodsB, "CENA");
    struct Case {
        const char* what;
        bool version1; // the file as version 1 wrote it: no sale prices in its lines
        bool automatic;
        double saleA, saleB; // by hand
    } cases[] = {
        {"as offered: the cards' prices", false, false, cardA, cardB},
        // 0.50 / 0.80 = 0.625; 1 234.56 / 0.875 = 1 410.9257...
        {"automatic, the margin from the card", false, true, 0.63, 1410.93},
        {"a version 1 invoice, not automatic", true, false, cardA, cardB},
        {"a version 1 invoice, automatic", true, true, 0.63, 1410.93},
    };
    ASSERT_NE(cardB, 1234.56);
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        put(QStringLiteral("pz%1.txp").arg(id), c.version1 ? asVersion1(variant(5, id)) : variant(5, id));
        // The window offers what its last use left: "automatic" is clicked only where it
        // does not stand as the case wants it.
        receiptParameters = [&c](FormDriver& d, forms::Form& f) {
            const auto* automatic = dynamic_cast<forms::CheckBox*>(f.control(QStringLiteral("CenaCheck"), 0));
            ASSERT_NE(automatic, nullptr);
            if ((automatic->value() != 0) != c.automatic) d.clickAt(d.placeOf(QStringLiteral("CenaCheck"), 0));
            if (c.automatic) d.clickAt(d.placeOf(QStringLiteral("CenaOpt"), 2));
        };
        choices = {entry(1), entry(0)};
        ib7seam::answer(IB7_NO); // no report
        ib7seam::clearBoxes();
        importByClicks(QStringLiteral("pz%1.txp").arg(id).toLatin1().constData());
        // No question or message on the way but the report's question and the end's message.
        int modal = 0;
        for (const auto& b : ib7seam::boxes()) modal += b.kind == QLatin1String("modal") ? 1 : 0;
        EXPECT_EQ(modal, 2) << boxTitles().join(QLatin1Char('|')).toStdString();
        const std::int32_t rec = im_LastCreated();
        ASSERT_GT(rec, 0) << boxTitles().join(QLatin1Char('|')).toStdString();
        const auto lines = live(hTowDok, "IDF", text(hDokument, rec, "IDF").toInt());
        ASSERT_EQ(lines.size(), 2u);
        std::map<std::int32_t, std::pair<double, QString>> byGoods;
        for (const std::int32_t l : lines)
            byGoods[text(hTowDok, l, "IDT").toInt()] = {number(hTowDok, l, "CENA"), text(hTowDok, l, "EXSTR")};
        EXPECT_DOUBLE_EQ(byGoods[goodsA].first, 0.50);
        EXPECT_DOUBLE_EQ(byGoods[goodsB].first, 1234.56);
        // The line keeps its sale price in grosze.
        EXPECT_EQ(byGoods[goodsA].second, QString::number(std::lround(c.saleA * 100)));
        EXPECT_EQ(byGoods[goodsB].second, QString::number(std::lround(c.saleB * 100)));
    }
    // A document imported in this run: the options offer its matching results again.
    bool reprint = false;
    choices = {[&reprint](FormDriver& d, forms::Form& f) {
        reprint = static_cast<OptForm&>(f).Reprint->enabled();
        d.clickAt(d.placeOf(QStringLiteral("Cancel")));
    }};
    FormDriver main(*w);
    main.clickAt(main.placeOf(QStringLiteral("Key"), 5));
    EXPECT_TRUE(choices.empty());
    EXPECT_TRUE(reprint);
}

// A WSIP invoice of 31.12.1999 paid in cash within 14 days, imported through the window
// from the supplier with the symbol "W": the receipt is due on 14.01.2000; its line
// without a number, added as a new goods card from the manual matching, takes the next
// free number of the goods group, not the bare symbol.
TEST_F(ImpCreate, AWsipInvoiceIsDueItsDaysAfterItsDate)
{
    // WSIP files are offered to a publisher's data set.
    fl4.publisherProfile = true;
    imOpt.symbol = QStringLiteral("W");
    // The goods lines as the publisher writes them (its own code page: 0x98 is "Ś").
    put(QStringLiteral("wsip.txt"),
        QByteArray("|WSIP|FVAT|x|0012|991231|G|14|A-100|\x98ruba M6|Podr\x91\x63znik|3|"
                   "12,50|22|0|?|SWW-1|0|Wyd. Szk\xA2lne|egz.\r\n"
                   "|WSIP|FVAT|x|0012|991231|G|14||Atlas szkolny|Podr\x91\x63znik|2|"
                   "20,00|22|0|?|SWW-1|0|Wyd. Szk\xA2lne|egz.\r\n"));
    const int group = slow4defaultNr(fl4.branchId, 7, 0); // the default goods group
    const QString next = du4nextGoodsNr(fl4.branchId, group);
    ASSERT_FALSE(next.isEmpty());
    ASSERT_NE(next, QStringLiteral("W"));
    ib7seam::answer(IB7_OK, QStringLiteral("2")); // the supplier's index
    ib7seam::answer(IB7_YES); // go on with the supplier
    ib7seam::answer(IB7_YES); // the new goods card confirmed
    ib7seam::answer(IB7_NO); // no new producer
    ib7seam::answer(IB7_NO); // no report
    QStringList seen;
    const auto pick = [&seen](FormDriver& d, forms::Form& f) {
        seen << f.name() + QLatin1Char(':') + f.caption();
        if (f.name() == QLatin1String("Kojarz"))
            d.clickAt(d.placeOf(QStringLiteral("AddNew")));
        else
            d.key(QStringLiteral("magazyny"), -1, Qt::Key_Return);
    };
    choices = {pick, pick, pick, pick};
    importByClicks("wsip.txt");
    const std::int32_t rec = im_LastCreated();
    ASSERT_GT(rec, 0) << boxTitles().join(QLatin1Char('|')).toStdString();
    const auto lines = live(hTowDok, "IDF", text(hDokument, rec, "IDF").toInt());
    ASSERT_EQ(lines.size(), 2u);
    QStringList numbers;
    for (const std::int32_t l : lines) {
        const std::int32_t idt = text(hTowDok, l, "IDT").toInt();
        ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, idt)), 0);
        numbers << z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("NRT"))).trimmed();
    }
    EXPECT_TRUE(numbers.contains(QStringLiteral("A-100")) && numbers.contains(next))
        << numbers.join(QLatin1Char(',')).toStdString() << " (" << next.toStdString() << " expected)";
    EXPECT_EQ(seen.size(), 3) << seen.join(QLatin1Char('|')).toStdString(); // the kind, the matching, the warehouse
    EXPECT_EQ(text(hDokument, rec, "DATA2"), QStringLiteral("19991231"));
    EXPECT_EQ(number(hDokument, rec, "PLATNOSC"), 1); // cash
    EXPECT_EQ(text(hDokument, rec, "CDATAP"), fm4dayNumber(fm4dateValue(QStringLiteral("20000114"))));
}

// The shipped matching report of the system folder on the real report manager, a process
// of its own in the program folder over its tables, into PDF: the imported document's number
// and each line the import matched, as its table of lines holds them.
TEST_F(ImpCreate, TheShippedMatchingReportPrintsToPdf)
{
    ddetest::RealReportDesk desk;
    ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), dir.path(), winpath::toPosix(fl4.dataFolder),
                           winpath::toPosix(fl4.localFolder)));
    imSet.askReport = true;
    choices = {entry(1), entry(0)};
    ib7seam::answer(IB7_YES); // the report
    ASSERT_TRUE(import(variant(5, 950)));
    const std::int32_t rec = im_LastCreated();
    ASSERT_GT(rec, 0);
    const QString page = desk.printed(1).simplified();
    ASSERT_FALSE(page.isEmpty()) << desk.boxesText().toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Wyniki kojarzenia towarów dokumentu ") + text(hDokument, rec, "NUMER")))
        << page.toStdString();
    // Each line of the file under its number and name there, with the goods matched; the
    // file's price of the second differs from the goods card's.
    int lines = 0;
    for (std::int32_t r = 1; r <= z4recCount(hTowImp); ++r) {
        if (z4go(hTowImp, r) != 0 || z4deleted(hTowImp)) continue;
        ++lines;
        const QString line
            = QStringLiteral("%1 %2 %3").arg(lines).arg(text(hTowImp, r, "NRT"), text(hTowImp, r, "NAZWA"));
        EXPECT_TRUE(page.contains(line)) << line.toStdString() << "\n" << page.toStdString();
    }
    EXPECT_EQ(lines, 2);
    EXPECT_TRUE(page.contains(QStringLiteral("Pozycji: %1, z rozbieżnościami: 1").arg(lines))) << page.toStdString();
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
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

// The template price as the receipt parameters window writes its text: the margin only
// with "Ceny przeliczane automatycznie" ticked (value 256 of the price flags), from the
// text, or from the goods card's margin text.
TEST_F(ImpCreate, TemplatePricesOfAReceipt)
{
    using tradetest::ids::goodsA;
    constexpr std::int32_t automatic = 256, tenths = 64, whole = 128, fromCard = 8;
    const struct Case {
        const char* what;
        std::int32_t priceFlags;
        double margin;
        bool net;
        double price, expected;
    } cases[] = {
        {"a fixed margin of 25 on 75", automatic, 25, true, 75, 100},
        {"the same with VAT (22%)", automatic, 25, false, 75, 122},
        {"rounded to whole units", automatic | whole, 25, true, 74, 99},
        {"to tenths", automatic | tenths, 25, true, 74, 98.7},
        {"a margin of 100 or more counts as 99", automatic, 100, true, 1, 100},
        {"the card's margin \"12,5%\": 87.50 / 0.875", automatic | fromCard, 0, true, 87.5, 100},
        {"not automatic: the goods card's net price", 0, 25, true, 75, 0.5},
        {"not automatic, rounding set: the card's price all the same", whole, 25, true, 75, 0.5},
    };
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, goodsA)), 0);
    ImpLine line;
    line.record = z4recNo(hTowHurt);
    {
        std::int32_t rec = line.record;
        ASSERT_EQ(z4lockWait(hTowHurt, rec, 1), 0);
        z4writeStr(QStringLiteral("12,5%"), hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("MARZA")));
        ASSERT_EQ(z4flush(hTowHurt), 0);
    }
    line.goodsId = goodsA;
    line.vatCode = vat4Find(QStringLiteral("22%"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        imDoc.receiptText = AskPZ_Text(0, c.priceFlags, Money::fromDouble(c.margin).value());
        imDoc.netPrices = c.net;
        line.price = Money::fromDouble(c.price).value();
        EXPECT_DOUBLE_EQ(im_TemplatePrice(line).toDouble(), c.expected) << imDoc.receiptText.toStdString();
    }
    EXPECT_TRUE(ib7seam::boxes().empty());
}

} // namespace
