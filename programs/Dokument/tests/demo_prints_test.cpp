// The demo's documents printed by the program's own print command (the print button's
// "DRUKUJ" on the loaded document) with the print slots as shipped, through the real
// report manager, a process of its own over this test's copy of the demo data and the
// build's report definitions, into PDF files read back with pdftotext: each printout's
// number, its lines' sums by VAT rate, the document's sums and the amount due as the tables
// hold them, the invoice's payment form and due date, and no message box on either side
// (no missing report file).

#include "programs/Dokument/tests/dok_fixture.h"
#include "programs/Dokument/tests/dok_main_window.h"
#include "programs/Dokument/tests/dok_window_fixture.h"

#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/testsupport/files.h"
#include "trade/T3_VAT.h"
#include "trade/tests/printed_sums.h"
#include "trade/opendok.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/tests/real_reportdesk.h"
#include "views/MV_LL7.h"
#include "views/g4print.h"
#include "views/t2commands.h"

#include "platform/forms/grid.h"
#include "platform/forms/testing/formtester.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using printedtest::moneyOf;
using printedtest::rounded;
using printedtest::shown;

// What a printout is checked for, beside its number.
enum : unsigned {
    kRates = 1, // the VAT by rate of its lines and their total
    kDue = 2, // the amount due, the document's gross
    kSums = 4, // the net and gross of the document
    kParty = 8, // the contractor's NIP
    kCount = 16, // the number of lines
    kOrigin = 32, // a correction: its sums are its lines' less those of the corrected document
    kPayment = 64, // the payment form and the due date
};

struct PrintCase {
    const char* kind; // the demo document printed: the first of this kind
    const char* title; // the printout's heading before its number
    unsigned checks; // of the printout at net prices; one at gross prices checks kDue and kParty
};

// An invoice, a correction, a receipt (a till's document), a goods issue and a goods
// receipt: each kind of printout the documents program's print command chooses.
const PrintCase kCases[] = {
    {"V", "FAKTURA VAT nr ", kRates | kDue | kSums | kParty | kPayment},
    {"A", "FAKTURA KORYGUJĄCA nr ", kOrigin | kRates | kDue | kSums | kParty},
    {"G", "PARAGON nr ", kRates | kDue | kSums},
    {"W", "WZ - WYDANIE ZEWNĘTRZNE nr ", kCount | kParty},
    {"P", "PZ - PRZYJĘCIE ZEWNĘTRZNE nr ", kRates | kDue | kSums | kParty},
};

class DokDemoPrints : public doktest::DokWindowFixture {
protected:
    void SetUp() override
    {
        demoData = true;
        defaultAnswer = IB7_OK;
        DokWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        vat4Load();
        app_DefRanges();
        app_DefFields();
        app_DefColumns();
        doktest::paintLineGrids(mainWindow());
        ASSERT_TRUE(prog_.isValid());
        rp7resetForTests();
        // The report manager in a program folder of its own over this copy of the demo.
        ASSERT_TRUE(desk.start(QStringLiteral(REPORTDESK_EXE), prog_.path(), dir.path() + QStringLiteral("/DANE")));
        pl7setProgramFolder(prog_.path());
        // The print slots as shipped, their files from the manager's RAPORTY; one
        // printout a document (no copy, no bank form, no question for the receiver).
        app_DefaultPrintFiles(appSettings.Wydruk);
        appSettings.Katalog = desk.programFolder() + QStringLiteral("RAPORTY/");
        appSettings.SzybkiDruk = false;
        appSettings.PodgladWydruku = false;
        appSettings.ParamWydruku = 8;
    }

    // The first live document of the kind, by the kind's tag.
    static std::int32_t first(const char* kind)
    {
        const QString key = dbf4keyDokTyp(fl4.branchId, QString::fromLatin1(kind), QString());
        for (std::int16_t r = z4seek(hDokument, QStringLiteral("DokTyp"), key);
             (r == 0 || r == 2) && z4eof(hDokument) == 0 && z4keyValue(hDokument).startsWith(key);
             r = z4skip(hDokument, 1))
            if (z4deleted(hDokument) == 0) return z4recNo(hDokument);
        return 0;
    }
    static QString text(dbHndl h, const char* field)
    {
        return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(field))).trimmed();
    }
    static double number(dbHndl h, const char* field)
    {
        return z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(field)));
    }
    QTemporaryDir prog_; // the report manager's program folder
    ddetest::RealReportDesk desk;
};

} // namespace

TEST_F(DokDemoPrints, EachKindPrintsItsFiguresThroughThePrintCommand)
{
    int file = 0;
    for (const PrintCase& c : kCases) {
        SCOPED_TRACE(c.kind);
        const std::int32_t rec = first(c.kind);
        ASSERT_GT(rec, 0);
        ASSERT_EQ(app_LoadDok(rec), 0);
        ASSERT_EQ(OpenDok.RDOK, QLatin1String(c.kind));
        ASSERT_EQ(z4go(hDokument, rec), 0);
        const QString numer = text(hDokument, "NUMER"), idlan = text(hDokument, "IDLAN"), idf = text(hDokument, "IDF");
        const double net = number(hDokument, "SNETTO"), gross = number(hDokument, "SBRUTTO");
        const QString party = text(hDokument, "IDDK2");
        const QString corrected = (c.checks & kOrigin) ? text(hDokument, "IDF2") : QString();
        const int payment = int(number(hDokument, "PLATNOSC"));
        const int dueDay = text(hDokument, "CDATAP").toInt(); // the day's serial
        const bool grossPrices = OpenDok.vatFromGross != 0;
        const unsigned checks = grossPrices ? (c.checks & (kDue | kParty | kPayment)) : c.checks;
        // The lines: their net by VAT rate and their count.
        const printedtest::PrintedLines docLines = printedtest::linesOf(idlan, idf, corrected);
        const std::map<int, double>& byRate = docLines.byRate;
        const int lines = docLines.count;
        ASSERT_GT(lines, 0);
        QString nip;
        if (checks & kParty) {
            bool found = false;
            for (std::int32_t r = 1; r <= z4recCount(hOsoby) && !found; ++r)
                found = z4go(hOsoby, r) == 0 && !z4deleted(hOsoby) && text(hOsoby, "IDDK").toInt() == party.toInt();
            ASSERT_TRUE(found) << party.toStdString();
            nip = text(hOsoby, "NIP");
        }

        ib7seam::clearBoxes();
        // The print button's command on the loaded document.
        ASSERT_EQ(app_Command(QStringLiteral("DRUKUJ")), 0);
        ASSERT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
        const QString page = desk.printed(++file).simplified();
        ASSERT_FALSE(page.isEmpty()) << "no printout; the manager's boxes: " << desk.boxesText().toStdString();
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.title) + numer)) << page.toStdString();
        if (checks & kRates) { printedtest::expectRatesAndTotal(page, byRate, net, gross); }
        if (checks & kSums)
            EXPECT_TRUE(page.contains(QStringLiteral("Wartość netto: ") + shown(moneyOf(net))
                                      + QStringLiteral(" Wartość brutto: ") + shown(moneyOf(gross))))
                << page.toStdString();
        if (checks & kDue) {
            const QString due = (gross < 0 ? QStringLiteral("Do zwrotu: ") : QStringLiteral("Do zapłaty: "))
                + shown(moneyOf(std::fabs(gross))) + QStringLiteral(" zł");
            EXPECT_TRUE(page.contains(due)) << due.toStdString() << "\n" << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("Słownie: "))) << page.toStdString();
        }
        if (checks & kParty) EXPECT_TRUE(page.contains(QStringLiteral("NIP ") + nip)) << page.toStdString();
        if (checks & kCount)
            EXPECT_TRUE(page.contains(QStringLiteral("Liczba pozycji: %1").arg(lines))) << page.toStdString();
        if (checks & kPayment) {
            // The payment form by its name in the dictionary, the due date as a date.
            const QString form = slow4getText(idlan, 2, payment, 6).trimmed();
            ASSERT_FALSE(form.isEmpty()) << payment;
            ASSERT_GT(dueDay, 0);
            const QString terms = QStringLiteral("Forma płatności: ") + form + QStringLiteral(" Termin płatności: ")
                + fm4dateText(fm4dateToDbf(dueDay));
            EXPECT_TRUE(page.contains(terms)) << terms.toStdString() << "\n" << page.toStdString();
        }
        EXPECT_FALSE(page.contains(QStringLiteral("brak pliku"))) << page.toStdString();
    }
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
    // One printout a command, no more.
    EXPECT_FALSE(QFileInfo::exists(desk.pdfFile(file + 1)));
}

// The print panel prints the document the user points at in the list, whatever record the
// list's reading left current in DOKUMENT: two of the demo's invoices pointed at in turn with
// the arrow keys, the panel's one report (the document's goods by storage place) chosen by
// Enter, and each printout lists that invoice's goods and none of the other's.
TEST_F(DokDemoPrints, PrintPanelPrintsTheGoodsOfTheDocumentPickedInTheList)
{
    // The panel lists the installation's reports folder: of the shipped reports only the
    // document's goods by storage place is meant for the documents program's panel.
    fl4.mainFolder = desk.programFolder();
    g4reportMask = 1;
    g4printTable = hDokument;
    DokTblFrm& w = mainWindow();
    w.move(0, 0, 15360, 9600);
    w.show(0);
    app_SelectDokKind(QStringLiteral("V"), true);
    ASSERT_EQ(app_Command(QStringLiteral("DOKTABLE")), 0);
    ASSERT_TRUE(fnd__IsListShown());
    forms::testing::FormDriver driver(w);
    auto* list = qobject_cast<forms::Grid*>(w.control(QStringLiteral("LibList"), 2));
    ASSERT_NE(list, nullptr);
    forms::testing::processEvents();

    // Two invoices of the list, the second with goods the first has not.
    const auto goodsOf = [](std::int32_t rec) {
        EXPECT_EQ(z4go(hDokument, rec), 0);
        const QString idlan = text(hDokument, "IDLAN"), idf = text(hDokument, "IDF");
        QStringList ids;
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r)
            if (z4go(hTowDok, r) == 0 && !z4deleted(hTowDok) && text(hTowDok, "IDLAN") == idlan
                && text(hTowDok, "IDF") == idf)
                ids << text(hTowDok, "IDT");
        QStringList names;
        for (std::int32_t r = 1; r <= z4recCount(hTowHurt); ++r)
            if (z4go(hTowHurt, r) == 0 && !z4deleted(hTowHurt) && ids.contains(text(hTowHurt, "IDT")))
                names << text(hTowHurt, "NAZWA").left(20).simplified();
        return names;
    };
    struct Picked {
        std::int32_t rec;
        int row;
        QString number;
        QStringList goods;
    };
    std::vector<Picked> picked;
    for (int r = list->fixedRows(); r < list->rows() && picked.size() < 2; ++r) {
        const std::int32_t rec = ll7rowRecord(*list, r);
        if (rec <= 0 || z4go(hDokument, rec) != 0 || text(hDokument, "RDOK") != QLatin1String("V")) continue;
        const QString number = text(hDokument, "NUMER");
        const QStringList goods = goodsOf(rec);
        bool own = picked.empty();
        for (const QString& g : goods) own = own || !picked[0].goods.contains(g);
        if (own && !goods.isEmpty()) picked.push_back({rec, r, number, goods});
    }
    ASSERT_EQ(picked.size(), 2u) << list->rows();

    int file = 0;
    for (int i : {1, 0}) {
        const Picked& p = picked[std::size_t(i)];
        const Picked& other = picked[std::size_t(1 - i)];
        SCOPED_TRACE(p.number.toStdString());
        // Pointed at with the arrow keys (a click on a row opens its document).
        for (int k = 0; k < list->rows() && list->row() != p.row; ++k) {
            driver.keyCode(QStringLiteral("LibList"), 2, list->row() < p.row ? 40 : 38);
            forms::testing::processEvents();
        }
        ASSERT_EQ(list->row(), p.row);
        z4go(hDokument, other.rec); // the other one current
        t2command(*list, QStringLiteral("=PRINT"), 600, 300, 4000);
        forms::testing::processEvents();
        auto* reports = qobject_cast<forms::ListBox*>(w.control(QStringLiteral("PrintList")));
        ASSERT_NE(reports, nullptr);
        ASSERT_EQ(reports->listCount(), 1) << titles().join(QLatin1Char('|')).toStdString();
        driver.keyCode(QStringLiteral("PrintList"), -1, 13);
        ASSERT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
        const QString page = desk.printed(++file).simplified();
        ASSERT_FALSE(page.isEmpty()) << "no printout; the manager's boxes: " << desk.boxesText().toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Towary dokumentu ") + p.number + QStringLiteral(" według")))
            << page.toStdString();
        for (const QString& g : p.goods) EXPECT_TRUE(page.contains(g)) << g.toStdString() << "\n" << page.toStdString();
        for (const QString& g : other.goods)
            if (!p.goods.contains(g)) EXPECT_FALSE(page.contains(g)) << g.toStdString();
        EXPECT_TRUE(fnd__IsListShown());
    }
    EXPECT_TRUE(desk.boxes().empty()) << desk.boxesText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(desk.pdfFile(file + 1)));
    fl4.mainFolder.clear();
}
