// The shipped report definitions printed on the demo data: each printout a program offers,
// as its print command names it (the report file, the table, the record and the command's
// sections), through the report manager's intake and job into a PDF, read back with
// pdftotext and its figures compared with the tables.

#include "tools/reports/shipped_reports.h"

#include "report/model/report.h"

#include "programs/reportdesk/AA_EVNT.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/Money.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/files.h"
#include "platform/text/cp1250.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/tests/printed_sums.h"
#include "ui/DDE_RDSK.h"
#include "views/g4print.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using printedtest::moneyOf;
using printedtest::rounded;
using printedtest::shown;

// The build's prepared demo installation (the one the roads share, made once by their
// helper when missing): its folder, empty when it could not be made.
QString demoTemplate()
{
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(DEMODATA_TESTS_DIR));
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import road, sys; print(road.demo_template(sys.argv[1]))"),
             QStringLiteral(SUITE_BIN_DIR)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A record appended to the table, its fields written from texts and numbers.
void appendRecord(dbHndl h, const std::map<const char*, QString>& texts, const std::map<const char*, double>& numbers)
{
    ASSERT_EQ(z4appendStart(h, 0), 0);
    z4blank(h);
    for (const auto& [f, v] : texts) {
        const int n = z4fieldNumber(h, QString::fromLatin1(f));
        if (QLatin1String(f) == QLatin1String("DATA") || QLatin1String(f) == QLatin1String("DATA2"))
            z4writeDate(v, h, n);
        else
            z4writeStr(v, h, n);
    }
    for (const auto& [f, v] : numbers) z4writeDouble(v, h, z4fieldNumber(h, QString::fromLatin1(f)));
    ASSERT_GT(z4append(h), 0);
    z4flush(h);
}

// A line's number run into the next column's text ("1Kubek", "3kp 1/D/2026"): on an
// unframed line only the cells' margins keep them apart.
// Two columns run together: a number and the word of the next column ("1Papier", "10szt.",
// where a goods name's "85A" or "60x90" is no such thing), or a heading's word and the next heading
// ("sprzed.Wartość", where the dictionary's "Fak.Vat" is none).
const QRegularExpression& runTogether()
{
    static const QRegularExpression re(
        QStringLiteral("(^|\\s)\\d+(\\p{Lu}\\p{Ll}|\\p{Ll}{2})|\\p{Ll}{3}\\.\\p{Lu}\\p{Ll}{3}"));
    return re;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& f : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f)) return false;
    return true;
}

} // namespace

class Printouts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        demo_ = new QString(demoTemplate());
        z4initEngine(); // once: the engine lives as long as the process
    }
    static void TearDownTestSuite()
    {
        delete demo_;
        demo_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(demo_->isEmpty()) << "no demo installation";
        forms::testing::app();
        resetProgramForTests();
        tim7resetForTests();
        rp7queueResetForTests();
        rp7jobsResetForTests();
        rp7set = Rp7Settings();
        rp7set.lines = kRp7Lines;
        // The text printouts (and "RP7PRINT", a text printout by the manager's settings) go
        // into the PDF file drawn in the graphic font, as the PDF printer of a machine
        // without a print queue takes them.
        rp7set.printerFont.clear();
        rp7setState(0);
        ib7seam::enable();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        for (const char* sub : {"DANE", "INDEKSY", "TEMP"})
            ASSERT_TRUE(copyFolder(*demo_ + QLatin1Char('/') + QLatin1String(sub), root + QLatin1String(sub)));
        // The build's program folder: the definitions as they are installed.
        const QString program = QStringLiteral(SUITE_BIN_DIR "/");
        fl4setProgramFolder(program);
        fl4 = fl4Settings();
        fl4.mainFolder = program;
        fl4.dataFolder = root + QStringLiteral("DANE\\");
        fl4.indexFolder = root + QStringLiteral("INDEKSY\\");
        fl4.reportsFolder = program + QStringLiteral("RAPORTY\\");
        fl4.systemFolder = program + QStringLiteral("SYSTEM\\");
        fl4.localFolder = root + QStringLiteral("TEMP\\");
        fm4initFormats();
        registerProgram(
            [](int16& code, int16& source, int16& handle, int16& result) {
                rp7hookAB(code, source, handle, result);
                rp7hook(code, source, handle, result);
            },
            [] {});
        rp7setEngine(std::make_unique<RpCoreEngine>());
        setPlainMessageProc([this](const QString& text) { plain << text; });
        pr7setPrinters({{QStringLiteral("Biuro"), QStringLiteral("ipp://biuro")}}, QStringLiteral("Biuro"));
        // The VAT rates of the demo's dictionary, as a program's start loads them: the figures
        // a case expects are reckoned before its first job loads the report manager's own.
        fl4closeAll();
        ASSERT_NE(slow4open(0), 0);
        vat4Load();
        dbHndl dictionary = slow4adopt(0);
        fl4close(dictionary);
        bool rates = false;
        for (std::int16_t slot = 1; slot <= vatSlots; ++slot) rates = rates || !vat4Rate(slot).isZero();
        ASSERT_TRUE(rates) << "no VAT rate in the demo's dictionary";
        openTables();
    }
    // The tables the expected figures are read from, opened anew: a job the report manager
    // runs closes the tables it borrowed when it ends.
    void openTables()
    {
        fl4closeAll();
        hDokument = hTowDok = hOsoby = hMagazyny = hTowHurt = kasa = rozlicz = towRoz = 0;
        for (auto [open, handle] : {std::pair{&dbf4openDokument, &hDokument}, std::pair{&dbf4openTowDok, &hTowDok},
                                    std::pair{&dbf4openKasa, &kasa}, std::pair{&dbf4openRozlicz, &rozlicz},
                                    std::pair{&dbf4openTowRoz, &towRoz}, std::pair{&dbf4openOsoby, &hOsoby},
                                    std::pair{&dbf4openMagazyny, &hMagazyny}, std::pair{&dbf4openTowHurt, &hTowHurt}})
            ASSERT_NE(open(*handle, 0), 0) << "a table of the demo data";
    }
    void TearDown() override
    {
        setPlainMessageProc({});
        rp7setEngine(nullptr);
        pr7useSystemPrinters();
        fl4closeAll();
    }

    // The command as the program pokes it, run as the report manager's job; the PDF's text.
    QString print(const QString& command)
    {
        ib7seam::clearBoxes();
        plain.clear();
        PrCommand_Change(command);
        const QString action = tim7pendingText(0);
        tim7delAction(action.section(QLatin1Char(','), 0, 0));
        rp7runJob(action, task_CurrentTitle());
        for (int i = 0; i < 20 && tim7pendingCount() > 0; ++i) {
            const QString text = tim7pendingText(0);
            tim7delAction(text.section(QLatin1Char(','), 0, 0)); // by its name, as the job's own
            evntS[0] = text;
            raiseEvent(EVNT_TIMER, EVSRC_GENERAL, 0);
        }
        EXPECT_EQ(tim7pendingCount(), 0) << tim7pendingText(0).toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), rp7pdfFile(), QStringLiteral("-")});
        if (!p.waitForFinished(60000)) return QString();
        // The text layer holds the letters as written: no ligature of the type ("ﬁ", "ﬂ").
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_FALSE(text.contains(QChar(0xFB01)) || text.contains(QChar(0xFB02))) << text.toStdString();
        return text;
    }

    // No box of the report manager's: neither an error nor a message.
    void noBoxes() const
    {
        for (const ib7seam::Box& b : ib7seam::boxes()) ADD_FAILURE() << "box: " << b.description.toStdString();
        for (const QString& t : plain) ADD_FAILURE() << "box: " << t.toStdString();
    }
    static QString reportsFolder() { return QStringLiteral(SUITE_BIN_DIR "/RAPORTY/"); }
    static QString text(dbHndl h, const char* field)
    {
        return z4readStr(h, z4fieldNumber(h, QString::fromLatin1(field))).trimmed();
    }
    static double number(dbHndl h, const char* field)
    {
        return z4readDouble(h, z4fieldNumber(h, QString::fromLatin1(field)));
    }

    // A goods receipt not approved yet (as the import leaves one: dated as unapproved, its
    // lot of that date) of the first goods item of document idf, at a price no delivery had.
    void addUnapprovedReceipt(const QString& idlan, const QString& idf)
    {
        const std::int32_t line
            = first(hTowDok, [&] { return text(hTowDok, "IDLAN") == idlan && text(hTowDok, "IDF") == idf; });
        ASSERT_GT(line, 0);
        const QString idt = text(hTowDok, "IDT");
        const QString id = QStringLiteral("9999999"), unapproved = QStringLiteral("20991230");
        appendRecord(hDokument,
                     {{"IDLAN", idlan}, {"IDF", id}, {"RDOK", "P"}, {"TYP", "SP"}, {"NUMER", ""}, {"DATA", unapproved}},
                     {});
        appendRecord(hTowDok, {{"IDLAN", idlan}, {"IDF", id}, {"POZ", "0001"}, {"IDT", idt}, {"RDOK", "P"}},
                     {{"ILOSC", 5}, {"CENA", 987.65}});
        appendRecord(hTowPz,
                     {{"IDLAN", idlan},
                      {"IDF", id},
                      {"RDOK", "P"},
                      {"CDATA", fm4dayNumber(fm4dateValue(unapproved))},
                      {"POZ", "0001"},
                      {"IDT", idt},
                      {"TYP", "G"}},
                     {{"ILE", 5}});
    }

    // The first record of the table for which the predicate holds, 0 none.
    static std::int32_t first(dbHndl h, const std::function<bool()>& keep)
    {
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && keep()) return r;
        return 0;
    }

    QTemporaryDir dir;
    QString root;
    QStringList plain; // the plain message boxes shown
    dbHndl kasa = 0, rozlicz = 0, towRoz = 0;
    static QString* demo_;
};

QString* Printouts::demo_ = nullptr;

namespace {

// What a document's printout is checked for, beside its number.
enum : unsigned {
    kRates = 1, // the VAT by rate of its lines and their total
    kDue = 2, // the amount due, the document's gross
    kSums = 4, // the net and gross of the document
    kParty = 8, // the contractor's NIP
    kStock = 16, // the lines' stock value
    kCount = 32, // the number of lines
    kTarget = 64, // the receiving warehouse
    kOrigin = 128, // a correction: its sums are its lines' less those of the corrected document
    kSale = 256, // the sale's date and its goods issue (DATA2, NUMER2)
    kNoSums = 512, // printed with no sums of its own stored (as an order keeps none)
    kBook = 1024, // the lines' value at the book price of the goods' stock in the warehouse
    kPurchase = 2048, // the lines at their goods' last delivery prices (an order's)
    kReturn = 4096, // a customer's return: the issue it takes back, no money due on it
    kHalves = 8192, // its lines made values of half a grosz first: each printed to the grosz once
};

// The lines of half a grosz (quantity, unit value) and each one's value printed: the
// product to four places, then to the grosz with an exact half away from nought.
const struct {
    double qty, price;
    const char *priceShown, *value;
} kHalfGroszLines[] = {{0.5, 2.01, "2,01", "1,01"}, {2.505, 1.99, "1,99", "4,99"}, {0.005, 0.99, "0,99", "0,01"}};

struct DocCase {
    const char* file; // as the print slot (and its variant letter, its "t") names it
    const char* kind; // the demo document it is printed for
    unsigned checks;
    bool text = false; // the text printout's command
    const char* heading = nullptr; // the heading the number follows on its line
};

// Every definition of the documents program, each on a demo document of its kind or, for
// the kinds the demo data lack, on one whose lines it prints alike.
const DocCase kDocCases[] = {
    {"t_v1", "V", kRates | kDue | kSums | kParty | kSale, false, "FAKTURA VAT nr "},
    // A simplified bill's slot names the invoice's definition: the bill's own heading.
    {"t_v1", "R", kDue | kSums | kParty | kSale, false, "RACHUNEK UPROSZCZONY nr "},
    {"t_v1t", "R", kDue | kSums | kParty | kSale, true, "RACHUNEK UPROSZCZONY nr "},
    {"t_v1b", "V", kDue | kParty},
    {"t_v1t", "V", kRates | kDue | kSums | kParty | kSale, true, "FAKTURA VAT nr "},
    {"t_v1bt", "V", kDue | kParty, true},
    {"t_v1v", "R", kDue | kSums | kParty | kSale},
    {"t_v1vb", "R", kDue | kParty},
    {"t_kv1", "A", kOrigin | kRates | kDue | kSums | kParty},
    {"t_kv1b", "A", kDue | kParty},
    {"t_kv1t", "A", kOrigin | kRates | kDue | kSums | kParty, true},
    {"t_kv1v", "A", kOrigin | kDue | kSums | kParty},
    {"t_kv1vb", "A", kDue | kParty},
    {"t_par1", "G", kRates | kDue | kSums},
    {"t_par1b", "G", kDue},
    {"t_par1t", "G", kRates | kDue | kSums, true},
    {"t_par1bt", "G", kDue, true},
    {"t_dos1", "D", kRates | kDue | kSums | kParty},
    {"t_kd1", "D", kOrigin | kRates | kDue | kSums | kParty},
    {"t_pz1", "P", kRates | kDue | kSums | kParty, false, "PZ - PRZYJĘCIE ZEWNĘTRZNE nr "},
    {"t_pz1t", "P", kRates | kDue | kSums | kParty, true},
    {"t_zd1", "P", kRates | kDue | kSums | kParty},
    {"t_zdg1", "P", kRates | kDue | kSums | kParty},
    // An order's lines hold our sale prices (as a goods issue's do), printed at each goods
    // item's last delivery price.
    {"t_zmd1", "W", kRates | kSums | kParty | kNoSums | kPurchase},
    {"t_p1", "P", kCount | kParty},
    {"t_wz1", "W", kCount | kParty, false, "WZ - WYDANIE ZEWNĘTRZNE nr "},
    {"t_wz1t", "W", kCount | kParty, true},
    {"t_w1", "W", kCount | kParty},
    {"t_w1t", "W", kCount | kParty, true},
    {"t_gw1", "V", kCount | kParty},
    {"t_zzwr1", "V", kRates | kSums | kParty},
    {"t_zz1", "Z", kStock | kParty | kReturn, false, "ZZ - ZWROT ZEWNĘTRZNY nr "},
    {"t_mr1", "O", kStock | kTarget, false, "MR - ROZCHÓD DO MAGAZYNU nr "},
    {"t_mr1s", "O", kCount | kTarget},
    {"t_mm1", "O", kStock | kTarget},
    {"t_mp1", "Y", kStock | kTarget},
    {"t_ro1", "O", kStock},
    {"t_rw1", "W", kStock},
    {"t_pw1", "Y", kStock},
    {"t_lik1", "W", kStock},
    {"t_km1", "M", kStock},
    // A stock correction's addition: its lines are receipts, printed as a PW's are.
    {"t_km1p", "Y", kStock},
    {"t_spis1", "M", kBook},
    {"t_przec1", "M", kSums},
    {"t_pp1", "V", kDue},
    {"t_bdw1", "V", kDue},
    // Text printouts of kinds that print quickly as text from their graphic definition's twin.
    {"t_mr1t", "O", kStock | kTarget, true},
    {"t_zz1t", "Z", kStock | kParty | kReturn, true},
    {"t_kd1t", "D", kOrigin | kRates | kDue | kSums | kParty, true},
    {"t_pp1t", "V", kDue, true},
    // Last, as it changes the lines of the demo's first transfer.
    {"t_mm1", "O", kStock | kHalves},
    {"t_v1", "V", kRates | kSums | kHalves},
};

} // namespace

// Each document's printout as the documents program's print command names it, on the
// demo's documents: the number, the contractor, the lines' sums by VAT rate, the document's
// sums and the amount due, the stock value or the count of the lines, as the kind has them.
TEST_F(Printouts, EveryDocumentPrintsItsFigures)
{
    const QString kOtherCorrection = QStringLiteral("KOR 77/2026");
    // Every document and bank form the print slots name has its text printout ("t" after
    // the name, which the documents program asks for when it prints quickly as text).
    for (const std::string& name : shippedReportNames()) {
        const QString file = QString::fromStdString(name).chopped(4);
        if (!file.startsWith(QLatin1String("t_")) || file.endsWith(QLatin1Char('t')) || file == QLatin1String("t_lok1"))
            continue;
        QString title;
        EXPECT_TRUE(rp7readTitle(reportsFolder() + file + QStringLiteral("t.vqr"), nullptr, &title)) << name;
        EXPECT_TRUE(title.endsWith(QLatin1String("(wydruk tekstowy)"))) << name << " " << title.toStdString();
    }
    for (const DocCase& c : kDocCases) {
        SCOPED_TRACE(c.file);
        openTables();
        const std::int32_t rec = first(hDokument, [&] { return text(hDokument, "RDOK") == QLatin1String(c.kind); });
        ASSERT_GT(rec, 0) << c.kind;
        z4go(hDokument, rec);
        const QString numer = text(hDokument, "NUMER");
        double net = number(hDokument, "SNETTO"), gross = number(hDokument, "SBRUTTO");
        const QString idlan = text(hDokument, "IDLAN"), idf = text(hDokument, "IDF");
        const QString party = text(hDokument, "IDDK2"), target = text(hDokument, "IDDK");
        const QString own = text(hDokument, "IDM"), issue = text(hDokument, "NUMER2");
        // A return's correction that made it: of the sale the issue belongs to, on its day.
        QString correction;
        if (c.checks & kReturn) {
            const int fData = z4fieldNumber(hDokument, QStringLiteral("DATA"));
            const QString sale = text(hDokument, "IDF2"), day = z4readDate(hDokument, fData);
            ASSERT_GT(first(hDokument,
                            [&] {
                                return text(hDokument, "RDOK") == QLatin1String("A") && text(hDokument, "IDF2") == sale
                                    && z4readDate(hDokument, fData) == day;
                            }),
                      0);
            correction = text(hDokument, "NUMER");
            // A second correction of the same sale on the same day, which made no return:
            // the return names only its own.
            appendRecord(hDokument,
                         {{"IDLAN", idlan}, {"RDOK", "A"}, {"IDF2", sale}, {"DATA", day}, {"NUMER", kOtherCorrection}},
                         {});
            z4go(hDokument, rec);
        }
        QStringList halves; // each line's unit price, its VAT rate when printed, its value
        if (c.checks & kHalves) {
            for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
                if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) || text(hTowDok, "IDLAN") != idlan
                    || text(hTowDok, "IDF") != idf)
                    continue;
                const auto& h = kHalfGroszLines[halves.size() % std::size(kHalfGroszLines)];
                ASSERT_EQ(z4lock(hTowDok, r), 0);
                for (const char* f : {"CENA", "EXVAL"})
                    z4writeDouble(h.price, hTowDok, z4fieldNumber(hTowDok, QString::fromLatin1(f)));
                z4writeDouble(h.qty, hTowDok, z4fieldNumber(hTowDok, QStringLiteral("ILOSC")));
                z4flushRec(hTowDok);
                z4unlock(hTowDok);
                halves << QRegularExpression::escape(QString::fromLatin1(h.priceShown)) + QStringLiteral("( \\S+%)? ")
                        + QRegularExpression::escape(QString::fromLatin1(h.value)) + QStringLiteral("( |$)");
            }
            ASSERT_GE(halves.size(), 2);
            z4go(hDokument, rec);
        }
        const QString corrected = (c.checks & kOrigin) ? text(hDokument, "IDF2") : QString();
        const QString sale = QStringLiteral("Data sprzedaży: ")
            + fm4dateText(z4readDate(hDokument, z4fieldNumber(hDokument, QStringLiteral("DATA2"))))
            + QStringLiteral(" Wydanie: ") + text(hDokument, "NUMER2");
        // The lines: their net by VAT rate, their stock value, their count.
        const printedtest::PrintedLines docLines = printedtest::linesOf(idlan, idf, corrected);
        std::map<int, double> byRate = docLines.byRate;
        if (c.checks & kPurchase) {
            // Each line at the price of its goods item's last delivery line; the sums are theirs.
            // Found before the first line's goods item gets a newer receipt that is not
            // approved (as the import leaves one), which is no delivery.
            ASSERT_NE(dbf4openTowPz(hTowPz, 0), 0);
            byRate.clear();
            for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
                if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) || text(hTowDok, "IDLAN") != idlan
                    || text(hTowDok, "IDF") != idf)
                    continue;
                const double qty = number(hTowDok, "ILOSC");
                const int slot = int(number(hTowDok, "VAT"));
                const double price
                    = roz4LastTow(1, idlan, text(hTowDok, "IDT").toInt()) == 0 ? number(hTowDok, "CENA") : 0;
                byRate[slot] += price * qty;
                z4go(hTowDok, r);
            }
            net = gross = 0;
            for (const auto& [slot, n] : byRate) {
                net += rounded(n);
                gross += rounded(n) + rounded(rounded(n) * vat4Rate(std::int16_t(slot)).toDouble());
            }
            addUnapprovedReceipt(idlan, idf);
            fl4close(hTowPz);
            hTowPz = 0;
            z4go(hDokument, rec);
        }
        // Lines of half a grosz on a priced document: the sums it keeps are those of its
        // lines' values, as its save stores them.
        if ((c.checks & kHalves) && (c.checks & kRates)) {
            net = gross = 0;
            for (const auto& [slot, n] : byRate) {
                net += n;
                gross += n + rounded(n * vat4Rate(std::int16_t(slot)).toDouble());
            }
            ASSERT_EQ(z4lock(hDokument, rec), 0);
            z4writeDouble(net, hDokument, z4fieldNumber(hDokument, QStringLiteral("SNETTO")));
            z4writeDouble(gross, hDokument, z4fieldNumber(hDokument, QStringLiteral("SBRUTTO")));
            z4flushRec(hDokument);
            z4unlock(hDokument);
        }
        const double stock = docLines.stock;
        const int lines = docLines.count;
        ASSERT_GT(lines, 0);
        // The book value: each line's quantity at its goods item's stock value over the
        // stock in the document's warehouse.
        double book = 0;
        if (c.checks & kBook) {
            const std::int32_t idm = text(hDokument, "IDM").toInt();
            for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
                if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) || text(hTowDok, "IDLAN") != idlan
                    || text(hTowDok, "IDF") != idf)
                    continue;
                const double qty = number(hTowDok, "ILOSC");
                const std::int32_t idt = text(hTowDok, "IDT").toInt();
                Money value;
                const Money stock = his4StateAct(idlan, idm, idt, value);
                z4go(hTowDok, r);
                // The book price to four places, each line's value to the grosz.
                if (stock > Money())
                    book += vat4Round(moneyOf(value.toDouble() / stock.toDouble()) * moneyOf(qty)).toDouble();
            }
            EXPECT_GT(book, 0) << "the sheet's goods are in stock";
        }
        QString nip, store, source;
        if (c.checks & kParty) {
            ASSERT_GT(first(hOsoby, [&] { return text(hOsoby, "IDDK").toInt() == party.toInt(); }), 0)
                << party.toStdString();
            nip = text(hOsoby, "NIP");
        }
        if (c.checks & kTarget) {
            ASSERT_GT(first(hMagazyny, [&] { return text(hMagazyny, "IDM").toInt() == target.toInt(); }), 0)
                << target.toStdString();
            store = text(hMagazyny, "NAZWA");
            ASSERT_GT(first(hMagazyny, [&] { return text(hMagazyny, "IDM").toInt() == own.toInt(); }), 0);
            source = text(hMagazyny, "NAZWA");
            // A transfer's receipt (MP) is of the receiving warehouse, IDDK the issuing one.
            if (QLatin1String(c.kind) == QLatin1String("Y")) std::swap(store, source);
        }
        if (c.checks & kNoSums) {
            ASSERT_EQ(z4lock(hDokument, rec), 0);
            for (const char* f : {"SNETTO", "SBRUTTO"})
                z4writeDouble(0, hDokument, z4fieldNumber(hDokument, QString::fromLatin1(f)));
            z4flushRec(hDokument);
            z4unlock(hDokument);
        }
        const QString command = QStringLiteral("<R %1,%2 ,DOKUMENT,%3,Dokument,0> <PR ><*F O R Y G I N A Ł*><*P  *>")
                                    .arg(c.text ? QStringLiteral("RP7CRTPRINT") : QStringLiteral("RP7GPRINT"),
                                         reportsFolder() + QLatin1String(c.file) + QStringLiteral(".vqr"))
                                    .arg(rec);
        const QString raw = print(command);
        const QString page = raw.simplified();
        EXPECT_TRUE(page.contains(numer)) << page.toStdString();
        // A text printout's columns stand apart.
        if (c.text)
            EXPECT_FALSE(runTogether().match(page).hasMatch())
                << runTogether().match(page).captured(0).toStdString() << "\n"
                << raw.toStdString();
        if (c.heading)
            EXPECT_TRUE(page.contains(QString::fromUtf8(c.heading) + numer)) << c.heading << "\n" << page.toStdString();
        if (c.checks & kSale) EXPECT_TRUE(page.contains(sale)) << sale.toStdString() << "\n" << page.toStdString();
        noBoxes();
        if (c.checks & kRates) { printedtest::expectRatesAndTotal(page, byRate, net, gross); }
        if (c.checks & kSums)
            EXPECT_TRUE(page.contains(QStringLiteral("Wartość netto: ") + shown(moneyOf(net))
                                      + QStringLiteral(" Wartość brutto: ") + shown(moneyOf(gross))))
                << page.toStdString();
        if (c.checks & kDue) {
            const QString due = (gross < 0 ? QStringLiteral("Do zwrotu: ") : QStringLiteral("Do zapłaty: "))
                + shown(moneyOf(std::fabs(gross))) + QStringLiteral(" zł");
            EXPECT_TRUE(page.contains(due) || page.contains(QStringLiteral("Kwota: ") + shown(moneyOf(gross))))
                << due.toStdString() << "\n"
                << page.toStdString();
            const QString words
                = QStringLiteral("Słownie: ") + rp4amountWordsZl(QString::number(std::fabs(gross), 'f', 2));
            EXPECT_TRUE(page.contains(words.simplified())) << words.toStdString() << "\n" << page.toStdString();
        }
        if (c.checks & kParty) EXPECT_TRUE(page.contains(QStringLiteral("NIP ") + nip)) << page.toStdString();
        if (c.checks & kStock)
            EXPECT_TRUE(page.contains(QStringLiteral("Wartość w cenach ewidencyjnych: ") + shown(moneyOf(stock))))
                << stock << "\n"
                << page.toStdString();
        for (const QString& line : halves)
            EXPECT_TRUE(page.contains(QRegularExpression(line))) << line.toStdString() << "\n" << page.toStdString();
        if (c.checks & kBook)
            EXPECT_TRUE(
                page.contains(QStringLiteral("Wartość w cenach ewidencyjnych: ") + shown(moneyOf(rounded(book)))))
                << book << "\n"
                << page.toStdString();
        if (c.checks & kCount)
            EXPECT_TRUE(page.contains(QStringLiteral("Liczba pozycji: %1").arg(lines))) << page.toStdString();
        if (c.checks & kTarget)
            EXPECT_TRUE(page.contains(QStringLiteral("Magazyn wydający: ") + source
                                      + QStringLiteral(" Magazyn przyjmujący: ") + store))
                << page.toStdString();
        // (A stocktake sheet's lines hold no value before it is approved.)
        if ((c.checks & kStock) && QLatin1String(c.kind) != QLatin1String("M")) EXPECT_GT(stock, 0) << "no value";
        if (c.checks & kReturn) {
            EXPECT_TRUE(page.contains(QStringLiteral("Zwrot do wydania: ") + issue)) << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("Zwrot do korekty: ") + correction)) << page.toStdString();
            EXPECT_FALSE(page.contains(kOtherCorrection)) << page.toStdString();
            // The note whole, on the text printout's line too.
            EXPECT_TRUE(page.contains(QStringLiteral("korekty sprzedaży (zwrot pieniędzy korektą)")))
                << page.toStdString();
            for (const char* money : {"Do zapłaty", "Do zwrotu", "Forma płatności", "Stawka VAT"})
                EXPECT_FALSE(page.contains(QString::fromUtf8(money))) << money << "\n" << page.toStdString();
        }
        // The report manager's job is named by the definition's title: a family's file names
        // every kind it prints (a bill printed with the invoice's definition too).
        if (QLatin1String(c.file) == QLatin1String("t_v1") || QLatin1String(c.file) == QLatin1String("t_v1t")) {
            QString title;
            ASSERT_TRUE(
                rp7readTitle(reportsFolder() + QLatin1String(c.file) + QStringLiteral(".vqr"), nullptr, &title));
            EXPECT_TRUE(title.contains(QStringLiteral("rachunek uproszczony"))) << title.toStdString();
        }
    }
}

// The payments program's cash receipt and payout (its print command on the saved record)
// and the cash report of a day (the state window's command with the day and the station),
// on the demo's cash documents: the station's records and sums of the day as its state
// window sums them, no other station's or branch's.
TEST_F(Printouts, CashDocumentsAndTheDaysReport)
{
    const int fTyp = z4fieldNumber(kasa, QStringLiteral("TYP"));
    auto kind = [&] { return z4readChars(kasa, fTyp).trimmed(); };
    for (const char* wanted : {"K+N", "K-N"}) {
        SCOPED_TRACE(wanted);
        openTables();
        const std::int32_t rec = first(kasa, [&] { return kind() == QLatin1String(wanted); });
        ASSERT_GT(rec, 0);
        const QString numer = text(kasa, "NUMER");
        const double amount = number(kasa, "KWOTA");
        const bool party = text(kasa, "IDDK").toInt() > 0;
        // The title: the description typed; the payout's none, its lines' documents paid
        // (the records of its cash document number whose kind begins with "P"); the receipt's
        // blanked here, the document it pays.
        QString title = QStringLiteral("Tytułem: ") + text(kasa, "OPIS");
        if (amount < 0) {
            ASSERT_TRUE(text(kasa, "OPIS").isEmpty());
            const QString idkp = text(kasa, "IDKP");
            QStringList paid;
            for (std::int32_t r = 1; r <= z4recCount(kasa); ++r)
                if (z4go(kasa, r) == 0 && !z4deleted(kasa) && text(kasa, "IDKP") == idkp
                    && text(kasa, "TYP").startsWith('P'))
                    paid << text(kasa, "OPIS");
            ASSERT_FALSE(paid.isEmpty());
            title = QStringLiteral("Tytułem: zapłata za ") + paid.join(QStringLiteral(", "));
        } else {
            const QString idf = text(kasa, "IDF"), rdok = text(kasa, "RDOK");
            ASSERT_GT(
                first(hDokument, [&] { return text(hDokument, "IDF") == idf && text(hDokument, "RDOK") == rdok; }), 0);
            title = QStringLiteral("Tytułem: zapłata za ") + df4kindText(rdok, 3) + QLatin1Char(' ')
                + text(hDokument, "NUMER");
            ASSERT_EQ(z4lock(kasa, rec), 0);
            z4writeStr(QString(), kasa, z4fieldNumber(kasa, QStringLiteral("OPIS")));
            z4flushRec(kasa);
            z4unlock(kasa);
        }
        const QString page
            = print(QStringLiteral("<R RP7PRINT,%1d_kpw1.vqr ,KASA,%2,Kasa,0>  <*W Anna Nowak*><*S ANNA*>")
                        .arg(reportsFolder())
                        .arg(rec))
                  .simplified();
        noBoxes();
        EXPECT_TRUE(page.contains(
            (amount < 0 ? QStringLiteral("KW - KASA WYPŁACI nr ") : QStringLiteral("KP - KASA PRZYJMIE nr ")) + numer))
            << page.toStdString();
        EXPECT_TRUE(
            page.contains(QStringLiteral("Kwota: ") + shown(moneyOf(std::fabs(amount))) + QStringLiteral(" zł")))
            << page.toStdString();
        EXPECT_TRUE(page.contains(
            (QStringLiteral("Słownie: ") + rp4amountWordsZl(QString::number(std::fabs(amount), 'f', 2))).simplified()))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Wystawił(a): Anna Nowak"))) << page.toStdString();
        EXPECT_TRUE(page.contains(title)) << title.toStdString() << "\n" << page.toStdString();
        // The company's NIP, and the contractor's when the document names one.
        EXPECT_EQ(page.count(QStringLiteral("NIP ")), party ? 2 : 1) << page.toStdString();
    }

    // A receipt of the payments program whose lines name what they pay as its window
    // writes them ("za " and the number): the title says "za" once.
    {
        openTables();
        const std::int32_t rec
            = first(kasa, [&] { return kind() == QLatin1String("K+N") && text(kasa, "IDKP").toInt() > 0; });
        ASSERT_GT(rec, 0);
        const QString idkp = text(kasa, "IDKP");
        const std::int32_t line
            = first(kasa, [&] { return text(kasa, "IDKP") == idkp && text(kasa, "TYP").startsWith('P'); });
        ASSERT_GT(line, 0);
        const QString paid = QStringLiteral("za ") + text(kasa, "OPIS");
        ASSERT_EQ(z4lock(kasa, line), 0);
        z4writeStr(paid, kasa, z4fieldNumber(kasa, QStringLiteral("OPIS")));
        z4flushRec(kasa);
        z4unlock(kasa);
        const QString page
            = print(QStringLiteral("<R RP7PRINT,%1d_kpw1.vqr ,KASA,%2,Kasa,0>  <*W Anna Nowak*><*S ANNA*>")
                        .arg(reportsFolder())
                        .arg(rec))
                  .simplified();
        noBoxes();
        EXPECT_TRUE(page.contains(QStringLiteral("Tytułem: zapłata ") + paid + QStringLiteral(" Kwota:")))
            << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("za za"))) << page.toStdString();
    }

    // The opening day (the stations' opening corrections) and the day of the first KP.
    openTables();
    const int fDay = z4fieldNumber(kasa, QStringLiteral("CDATA"));
    QStringList days;
    if (first(kasa, [&] { return kind() == QLatin1String("G+"); }) > 0) days << z4readChars(kasa, fDay).trimmed();
    if (first(kasa, [&] { return kind() == QLatin1String("K+N"); }) > 0) days << z4readChars(kasa, fDay).trimmed();
    // A day of the bank's documents, which the tag of stations and days holds beside the cash.
    if (first(kasa, [&] { return kind() == QLatin1String("K-"); }) > 0) days << z4readChars(kasa, fDay).trimmed();
    ASSERT_EQ(days.size(), 3);
    for (const QString& day : days) {
        SCOPED_TRACE(day.toStdString());
        openTables();
        // The station of the state window: the branch and station of the day's first cash
        // document or correction. The same day gets a KP of another branch under that
        // station's number and one of another station of that branch, which print nothing.
        ASSERT_GT(first(kasa,
                        [&] {
                            return z4readChars(kasa, fDay).trimmed() == day
                                && QStringList({"K+N", "K-N", "G+", "G-"}).contains(kind());
                        }),
                  0);
        const QString branch = text(kasa, "IDLAN");
        const int own = int(number(kasa, "STKAS"));
        const QString other = branch == QLatin1String("C") ? QStringLiteral("D") : QStringLiteral("C");
        appendRecord(kasa, {{"IDLAN", other}, {"TYP", "K+N"}, {"NUMER", "KP 98/OBCY"}, {"CDATA", day}},
                     {{"STKAS", double(own)}, {"KWOTA", 400}});
        appendRecord(kasa, {{"IDLAN", branch}, {"TYP", "K+N"}, {"NUMER", "KP 99/OBCY"}, {"CDATA", day}},
                     {{"STKAS", double(own + 50)}, {"KWOTA", 600}});
        struct Sums {
            double kp = 0, kw = 0, plus = 0, minus = 0;
            int kpCount = 0, kwCount = 0;
        };
        std::map<int, Sums> stations;
        std::map<int, QStringList> numbers; // of the cash documents of each station
        QStringList others; // the cash documents of the day that are not the station's
        for (std::int32_t r = 1; r <= z4recCount(kasa); ++r) {
            if (z4go(kasa, r) != 0 || z4deleted(kasa) || z4readChars(kasa, fDay).trimmed() != day) continue;
            if (text(kasa, "IDLAN") != branch || int(number(kasa, "STKAS")) != own) {
                if (kind().startsWith(QLatin1String("K")) && kind().endsWith(QLatin1Char('N')))
                    others << text(kasa, "NUMER");
                continue;
            }
            Sums& s = stations[int(number(kasa, "STKAS"))];
            const double a = number(kasa, "KWOTA");
            const QString k = kind();
            if (k == QLatin1String("K+N") || k == QLatin1String("K-N"))
                numbers[int(number(kasa, "STKAS"))] << text(kasa, "NUMER") + QLatin1Char(' ');
            if (k == QLatin1String("K+N")) {
                s.kp += a;
                ++s.kpCount;
            } else if (k == QLatin1String("K-N")) {
                s.kw += a;
                ++s.kwCount;
            } else if (k == QLatin1String("G+")) {
                s.plus += a;
            } else if (k == QLatin1String("G-")) {
                s.minus += a;
            }
        }
        ASSERT_EQ(stations.size(), 1u);
        ASSERT_GE(others.size(), 2);
        const QString date = fm4dateToDbf(day.toInt());
        const QString raw = print(QStringLiteral("<R RP7PRINT,%1rap_kasd.vqr ,KASA,0,Kasa,0>  <*W Anna Nowak*>"
                                                 "<*S ANNA*><*D %2*><*K %3,%4*>")
                                      .arg(reportsFolder(), date, branch)
                                      .arg(own));
        const QString page = raw.simplified();
        // The records that print nothing (the bank's documents, the payments' lines) take no
        // line: a station's rows follow one another from its first to its last.
        for (const auto& [station, rows] : numbers) {
            qsizetype from = raw.size(), to = -1;
            for (const QString& row : rows) {
                const qsizetype at = raw.indexOf(row);
                ASSERT_GE(at, 0) << row.toStdString() << "\n" << raw.toStdString();
                from = std::min(from, at);
                to = std::max(to, at);
            }
            static const QRegularExpression blank(QStringLiteral("\n[ \t]*\n"));
            EXPECT_FALSE(raw.mid(from, to - from).contains(blank)) << "station " << station << "\n"
                                                                   << raw.toStdString();
        }
        noBoxes();
        EXPECT_TRUE(page.contains(QStringLiteral("RAPORT KASOWY z dnia ") + fm4dateText(date))) << page.toStdString();
        EXPECT_EQ(page.count(QStringLiteral("Stan kasy:")), 1) << page.toStdString();
        for (const QString& n : others)
            EXPECT_FALSE(page.contains(n + QLatin1Char(' '))) << n.toStdString() << "\n" << page.toStdString();
        // The station with its sums.
        qsizetype at = 0;
        for (const auto& [station, s] : stations) {
            const QString sums
                = QStringLiteral("Przychody (KP): %1 zł (%2 dok.) Rozchody (KW): %3 zł (%4 dok.) Saldo operacji: %5 zł "
                                 "Korekty stanu (+): %6 zł Korekty stanu (-): %7 zł Stan kasy: %8 zł")
                      .arg(shown(moneyOf(s.kp)))
                      .arg(s.kpCount)
                      .arg(shown(moneyOf(-s.kw)))
                      .arg(s.kwCount)
                      .arg(shown(moneyOf(s.kp + s.kw)), shown(moneyOf(s.plus)), shown(moneyOf(-s.minus)),
                           shown(moneyOf(s.plus + s.kp + s.kw + s.minus)));
            at = page.indexOf(sums, at);
            EXPECT_GE(at, 0) << "station " << station << ": " << sums.toStdString() << "\n" << page.toStdString();
            if (at < 0) break;
        }
        // A command without the station (one that carries only the day): every station of
        // the day.
        if (day == days.front()) {
            const QString all
                = print(
                      QStringLiteral("<R RP7PRINT,%1rap_kasd.vqr ,KASA,0,Kasa,0>  <*D %2*>").arg(reportsFolder(), date))
                      .simplified();
            EXPECT_GE(all.count(QStringLiteral("Stan kasy:")), 2) << all.toStdString();
            EXPECT_TRUE(all.contains(QStringLiteral("KP 99/OBCY "))) << all.toStdString();
        }
    }
}

// The settlements program's printouts of a settlement (the base name of its settings, the
// suffixes of its F and P lines, graphic and text): each line's value as the program rounds
// it (an exact half to the even grosz), the VAT by rate and the sums as it sums and saves
// them. The first settlement with F lines gets lines of half a grosz (its sums stored as
// the program stores them).
TEST_F(Printouts, SettlementsPrintTheSumsOfTheirLines)
{
    const std::int32_t settlements = z4recCount(rozlicz);
    ASSERT_GT(settlements, 0);
    // Quantity, price, and the line's value printed.
    const struct {
        double qty, price;
        const char* value;
    } kHalfGrosz[] = {{0.5, 2.01, "1,00"}, {2.505, 1.99, "4,98"}};
    int printed = 0;
    bool halves = false;
    for (std::int32_t rec = 1; rec <= settlements; ++rec) {
        openTables();
        ASSERT_EQ(z4go(rozlicz, rec), 0);
        const QString numer = text(rozlicz, "NUMER"), idlan = text(rozlicz, "IDLAN"), idr = text(rozlicz, "IDR");
        // A correction names the settlement it corrects (IDR2).
        const QString of = text(rozlicz, "IDR2");
        QString corrected;
        if (of.toInt() > 0) {
            ASSERT_GT(first(rozlicz, [&] { return text(rozlicz, "IDLAN") == idlan && text(rozlicz, "IDR") == of; }), 0);
            corrected = text(rozlicz, "NUMER");
        }
        // The lines as the settlements program sums them: each line's net, its VAT and its
        // gross, by rate.
        const auto value = [&](double qty, double price) {
            return pj4round(0, moneyOf(qty) * moneyOf(price)); // an exact half to the even grosz
        };
        const auto write = [](dbHndl h, const char* field, double v) {
            std::int32_t r = z4recNo(h);
            ASSERT_EQ(z4lock(h, r), 0);
            z4writeDouble(v, h, z4fieldNumber(h, QString::fromLatin1(field)));
            z4flushRec(h);
            z4unlock(h);
        };
        Money netF, grossF, grossP;
        std::map<int, std::pair<Money, Money>> rates; // F lines' net and VAT by slot
        QStringList values; // the F lines' values printed
        bool f = false, p = false;
        const bool rewrite = !halves && corrected.isEmpty();
        int row = 0;
        for (std::int32_t r = 1; r <= z4recCount(towRoz); ++r) {
            if (z4go(towRoz, r) != 0 || z4deleted(towRoz) || text(towRoz, "IDLAN") != idlan
                || text(towRoz, "IDR") != idr)
                continue;
            const QString status = text(towRoz, "STATUS");
            if (rewrite && status.startsWith(QLatin1Char('F'))) {
                const auto& h = kHalfGrosz[row++ % std::size(kHalfGrosz)];
                write(towRoz, "ILOSC", h.qty);
                write(towRoz, "CENA", h.price);
                values << QString::fromLatin1(h.value);
                halves = true;
            }
            const int slot = int(number(towRoz, "VAT"));
            const Money net = value(number(towRoz, "ILOSC"), number(towRoz, "CENA"));
            const Money vat = vat4Calc(1, std::int16_t(slot), net);
            if (status.startsWith(QLatin1Char('F'))) {
                f = true;
                netF += net;
                grossF += net + vat;
                rates[slot].first += net;
                rates[slot].second += vat;
            } else if (status.startsWith(QLatin1Char('P'))) {
                p = true;
                grossP += net + vat;
            }
        }
        ASSERT_EQ(z4go(rozlicz, rec), 0);
        if (halves && rewrite) {
            write(rozlicz, "SUMNF", netF.toDouble());
            write(rozlicz, "SUMBF", grossF.toDouble());
        }
        // The settlement keeps the sums of its lines.
        EXPECT_EQ(shown(moneyOf(number(rozlicz, "SUMNF"))), shown(netF)) << numer.toStdString();
        EXPECT_EQ(shown(moneyOf(number(rozlicz, "SUMBF"))), shown(grossF)) << numer.toStdString();
        EXPECT_EQ(shown(moneyOf(number(rozlicz, "SUMBKW"))), shown(grossP)) << numer.toStdString();
        struct One {
            bool present;
            const char* suffix;
            const char* verb;
            QStringList figures;
        };
        // The F lines: the VAT table's rates and total, then the stored sums.
        QStringList fFigures;
        Money vatF;
        for (const auto& [slot, sums] : rates) {
            fFigures << vat4RateText(true, std::int16_t(slot)) + QLatin1Char(' ') + shown(sums.first) + QLatin1Char(' ')
                    + shown(sums.second) + QLatin1Char(' ') + shown(sums.first + sums.second);
            vatF += sums.second;
        }
        fFigures << QStringLiteral("Razem ") + shown(netF) + QLatin1Char(' ') + shown(vatF) + QLatin1Char(' ')
                + shown(grossF) + QStringLiteral(" Wartość netto: ") + shown(netF) + QStringLiteral(" Wartość brutto: ")
                + shown(grossF);
        const QStringList pSums = {QStringLiteral("Do wypłaty: ") + shown(grossP) + QStringLiteral(" zł")};
        for (const One& o : {One{f, "f", "RP7GPRINT", fFigures}, One{f, "ft", "RP7CRTPRINT", fFigures},
                             One{p, "p", "RP7GPRINT", pSums}, One{p, "pt", "RP7CRTPRINT", pSums}}) {
            if (!o.present) continue;
            SCOPED_TRACE(numer.toStdString() + " " + o.suffix);
            std::int32_t flags = 0;
            ASSERT_TRUE(rp7readTitle(reportsFolder() + QStringLiteral("h_roz1%1.vqr").arg(QLatin1String(o.suffix)),
                                     &flags, nullptr));
            EXPECT_EQ(flags, (4 << 24) | 8) << "in the settlements program's print panel";
            const QString raw = print(QStringLiteral("<R %1,%2h_roz1%3.vqr ,ROZLICZ,%4,Rozlicz,0> ")
                                          .arg(QLatin1String(o.verb), reportsFolder(), QLatin1String(o.suffix))
                                          .arg(rec));
            const QString page = raw.simplified();
            noBoxes();
            EXPECT_TRUE(page.contains(corrected.isEmpty() ? QStringLiteral("ROZLICZENIE nr ") + numer
                                                          : QStringLiteral("KOREKTA ROZLICZENIA nr ") + numer
                                              + QStringLiteral(" Pozycje")))
                << page.toStdString();
            if (!corrected.isEmpty())
                EXPECT_TRUE(page.contains(QStringLiteral("Koryguje rozliczenie: ") + corrected)) << page.toStdString();
            for (const QString& figure : o.figures)
                EXPECT_TRUE(page.contains(figure)) << figure.toStdString() << "\n" << page.toStdString();
            // The lines of half a grosz, each printed with its value at the end of its line.
            if (o.suffix[0] == 'f')
                for (const QString& v : values) {
                    static const QRegularExpression lineEnd(QStringLiteral("[ \t]+\n"));
                    EXPECT_TRUE(QString(raw)
                                    .replace(lineEnd, QStringLiteral("\n"))
                                    .contains(QLatin1Char(' ') + v + QLatin1Char('\n')))
                        << v.toStdString() << "\n"
                        << raw.toStdString();
                }
            EXPECT_FALSE(runTogether().match(page).hasMatch()) << page.toStdString();
            // The command names no issuer (the signature line is off): no empty issuer's line.
            EXPECT_FALSE(page.contains(QStringLiteral("Wystawił(a):"))) << page.toStdString();
            ++printed;
        }
    }
    EXPECT_TRUE(halves) << "a settlement with F lines";
    EXPECT_EQ(printed, 6) << "two settlements with F lines, one with P lines, each graphic and text";
}

// The import's matching report of the system folder (its command on the document made):
// the lines of TOW_IMP with the goods matched, a difference of name and price marked.
TEST_F(Printouts, TheImportsMatchingMarksItsDifferences)
{
    const std::int32_t rec = first(hDokument, [] { return text(hDokument, "RDOK") == QLatin1String("P"); });
    ASSERT_GT(rec, 0);
    // The document is named by its supplier's number and date.
    const QString numer = text(hDokument, "NUMER2");
    const QString date = fm4dateText(z4readDate(hDokument, z4fieldNumber(hDokument, QStringLiteral("DATA2"))));
    ASSERT_FALSE(numer.isEmpty());
    ASSERT_NE(dbf4createTowImp(), 0);
    // The first goods item as the file names it, the second under a name and price of the file's.
    struct Line {
        std::int32_t goods;
        bool same;
    };
    QStringList names;
    for (const Line& l : {Line{1, true}, Line{2, false}}) {
        ASSERT_EQ(z4go(hTowHurt, l.goods), 0);
        const QString name = l.same ? text(hTowHurt, "NAZWA") : QStringLiteral("Inna nazwa z pliku");
        names << name << text(hTowHurt, "NAZWA");
        ASSERT_EQ(z4appendStart(hTowImp, 0), 0);
        z4blank(hTowImp);
        auto put = [](const char* f) { return z4fieldNumber(hTowImp, QString::fromLatin1(f)); };
        z4writeStr(text(hTowHurt, "IDT"), hTowImp, put("IDT"));
        z4writeStr(text(hTowHurt, "NRT"), hTowImp, put("NRT"));
        z4writeStr(name, hTowImp, put("NAZWA"));
        z4writeDouble(number(hTowHurt, "CENA") + (l.same ? 0 : 1), hTowImp, put("CENA"));
        z4writeDouble(3, hTowImp, put("ILOSC"));
        z4writeLong(l.goods, hTowImp, put("THREC"));
        ASSERT_GT(z4append(hTowImp), 0);
    }
    // The import holds the table shared while the report manager reads it.
    z4flush(hTowImp);
    fl4close(hTowImp);
    hTowImp = 0;
    const QString page = print(QStringLiteral("<R RP7PRINT,%1/SYSTEM/h_ti1.vqr ,DOKUMENT,%2,Import,0> ")
                                   .arg(QStringLiteral(SUITE_BIN_DIR))
                                   .arg(rec))
                             .simplified();
    noBoxes();
    EXPECT_TRUE(page.contains(QStringLiteral("Wyniki kojarzenia towarów dokumentu ") + numer)) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Data dokumentu dostawcy: ") + date)) << page.toStdString();
    for (const QString& n : names) EXPECT_TRUE(page.contains(n)) << n.toStdString() << "\n" << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("NC"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Pozycji: 2, z rozbieżnościami: 1"))) << page.toStdString();
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The definition of an image in memory, 0 when it was refused.
int loadImage(CReport& r, const QByteArray& bytes)
{
    ReportBinaryBlock block;
    block.size = static_cast<std::int32_t>(bytes.size());
    block.data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    return r.LoadReport(vq_string(""), 1, nullptr, &block);
}

QByteArray savedImage(CReport& r)
{
    ReportBinaryBlock block;
    if (r.SaveReport(vq_string(""), r.description, 1, 0, 1, &block) != 1) return QByteArray();
    const QByteArray b(static_cast<const char*>(block.data), block.size);
    CReport::FreeMem(block.data);
    return b;
}

// Every definition the suite ships, read and saved again, gives its own bytes.
TEST(ShippedDefinitions, EachSavesBackByteForByte)
{
    int n = 0;
    for (const char* sub : {"/RAPORTY", "/SYSTEM"}) {
        const QDir folder(QStringLiteral(SUITE_BIN_DIR) + QLatin1String(sub));
        for (const QString& name : folder.entryList({QStringLiteral("*.vqr")}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = fileBytes(folder.filePath(name));
            ASSERT_FALSE(bytes.isEmpty());
            CReport r;
            ASSERT_EQ(loadImage(r, bytes), bytes.size());
            EXPECT_TRUE(savedImage(r) == bytes);
            ++n;
        }
    }
    EXPECT_GE(n, 52);
}

// A shipped definition cut at many lengths, and with each section's name garbled: refused,
// or (where nothing was lost) loaded whole; never a report with its parts missing.
TEST(ShippedDefinitions, EveryCutAndRenamedSectionIsRefused)
{
    const QByteArray whole = fileBytes(QStringLiteral(SUITE_BIN_DIR "/RAPORTY/t_v1.vqr"));
    ASSERT_FALSE(whole.isEmpty());
    std::vector<QByteArray> damaged;
    // Every length within the head and around each section's start, every 61st elsewhere
    // (every length of a smaller definition: the model's own tests).
    const char* const sections[]
        = {"#GLOBALS#", "#PAGE#",  "#DECLARATIONS#", "#RELATIONS#", "#VARIABLES#", "#GROUPS#",
           "#CELLS#",   "#RANGE#", "#STYLES#",       "#RASTERS#",   "#TABS#",      "#MODULES#"};
    std::vector<qsizetype> starts;
    for (const char* name : sections) starts.push_back(whole.indexOf(name));
    for (qsizetype size = 1; size < whole.size(); ++size) {
        bool near = size < 64 || size % 61 == 0;
        for (const qsizetype at : starts) near = near || (size > at - 16 && size < at + 24);
        if (near) damaged.push_back(whole.left(size));
    }
    for (const char* name : sections) {
        const qsizetype at = whole.indexOf(name);
        ASSERT_GE(at, 0) << name;
        QByteArray renamed = whole;
        renamed[at + 1] = char(renamed[at + 1] ^ 0x20); // "#cELLS#"
        damaged.push_back(renamed);
    }
    int loaded = 0;
    for (const QByteArray& image : damaged) {
        CReport r;
        if (loadImage(r, image) == 0) continue;
        ++loaded;
        EXPECT_TRUE(savedImage(r) == whole) << image.size() << " bytes loaded";
    }
    EXPECT_EQ(loaded, 0);
    EXPECT_GT(damaged.size(), size_t(whole.size() / 61));
}

} // namespace

// The lists of the table programs' print panels (and the settlements' and payments' lists
// beside their documents), each as its panel's command names it, with the grid's current
// record, on the demo data: every record of the table or of the program's list prints,
// with the figures the tables hold; the ledger's book and VAT registers of a month over
// two entries of the test's own (one of the month before, one purchase of the month).
TEST_F(Printouts, EveryProgramsListPrintsItsRecords)
{
    // The ledger's own entries, the workstation's picked goods and its receivables list.
    dbHndl kpir = 0;
    ASSERT_NE(dbf4openKpir(kpir, 0), 0);
    appendRecord(kpir,
                 {{"IDLAN", "B"},
                  {"FIRMA", "001"},
                  {"NR", "00001"},
                  {"NRDOK", "FV 99/2026"},
                  {"DATA", "20261015"},
                  {"TYP", "XX"},
                  {"REJ", "001"},
                  {"OPIS", "Sprzedaż"}},
                 {{"PRZYCH1", 100}, {"SUM_N22", 100}, {"SUM_V22", 22}});
    appendRecord(kpir,
                 {{"IDLAN", "B"},
                  {"FIRMA", "001"},
                  {"NR", "00017"},
                  {"NRDOK", "FZ 7/11/2026"},
                  {"DATA", "20261120"},
                  {"TYP", "XX"},
                  {"REJ", "002"},
                  {"OPIS", "Zakup towarów"}},
                 {{"ZAK", 200}, {"SUM_N22", 200}, {"SUM_V22", 44}});
    fl4close(kpir);
    ASSERT_NE(dbf4createThTmp(QStringLiteral("THTMP")), 0);
    for (std::int32_t goods : {1, 2, 3}) {
        ASSERT_EQ(z4go(hTowHurt, goods), 0);
        appendRecord(hThTmp, {{"IDT", text(hTowHurt, "IDT")}, {"NAZWA", text(hTowHurt, "NAZWA").left(25)}},
                     {{"THREC", goods}, {"ILOSC", goods * 2.0}});
    }
    fl4close(hThTmp);
    hThTmp = 0;
    // The rows marked in the receivables program (Ctrl+Z), as it lists them into NALTMP
    // before its print command: two documents' receivables and one entered by hand, whose
    // description goes on past its NUMER; or none.
    std::vector<std::int32_t> marked;
    for (std::int32_t r = 1; r <= z4recCount(hDokument) && marked.size() < 2; ++r)
        if (z4go(hDokument, r) == 0 && !z4deleted(hDokument) && text(hDokument, "NALTYP").startsWith('N')
            && text(hDokument, "RDOK") != QLatin1String("$"))
            marked.push_back(r);
    marked.push_back(first(hDokument, [&] {
        return text(hDokument, "RDOK") == QLatin1String("$") && !text(hDokument, "NUMER2").isEmpty()
            && number(hDokument, "SPLATA") > 0;
    }));
    ASSERT_GT(marked.back(), 0);
    auto listMarked = [&](const std::vector<std::int32_t>& records) {
        dbFieldList fields(1);
        fl4defField(fields[0], QStringLiteral("REC"), QStringLiteral("N"), 7, 0);
        dbTagList tags(1);
        fl4defTag(tags[0], QStringLiteral("TMP"), QStringLiteral("STR(REC,7,0)"), QString());
        for (const char* ext : {".DBF", ".CDX"})
            QFile::remove(QDir(root + QStringLiteral("TEMP")).filePath(QStringLiteral("NALTMP") + QLatin1String(ext)));
        ASSERT_EQ(fl4create(QStringLiteral("NALTMP"), fl4.localFolder, fields, false), 0);
        ASSERT_EQ(fl4reindex(QStringLiteral("NALTMP"), fl4.localFolder, fl4.localFolder, tags), 0);
        dbHndl nal = fl4open(QStringLiteral("NALTMP"), fl4.localFolder, fl4.localFolder, fields, tags, 0);
        ASSERT_NE(nal, 0);
        for (std::int32_t r : records) appendRecord(nal, {}, {{"REC", double(r)}});
        fl4close(nal);
    };
    // The goods picking's criterion and its warehouse (by its number), as the goods program
    // published them.
    QFile ini(root + QStringLiteral("Solvshell.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(cp1250::fromUnicode(QStringLiteral("[Menedżer raportów]\r\nWyliczoneTowary=z grupy towarowej Papier\r\n"
                                                 "[Raporty]\r\nMAGAZYN=1\r\n")));
    ini.close();

    // What a list must show: the texts, each found in the printout; those found one after
    // the other in the window's order; those the window does not show, found nowhere.
    struct Shown {
        QStringList texts, inOrder, absent;
        Shown(QStringList t = {}, QStringList o = {}, QStringList a = {})
            : texts(std::move(t)), inOrder(std::move(o)), absent(std::move(a))
        {
        }
    };
    using Expect = std::function<Shown()>;
    auto all = [](dbHndl h, const char* field) {
        QStringList t;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && !text(h, field).isEmpty()) t << text(h, field);
        return t;
    };
    auto count = [](dbHndl h) {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h)) ++n;
        return n;
    };
    auto total = [](dbHndl h, const char* field, const std::function<bool()>& keep) {
        Money m;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && keep()) m += moneyOf(number(h, field));
        return m;
    };
    auto sum
        = [&](dbHndl h, const char* field, const std::function<bool()>& keep) { return shown(total(h, field, keep)); };
    dbHndl ledger = 0;
    // A row of KPIR of November: of the ledger's entries, or of the register.
    auto november = [&] {
        const QString d = z4readDate(ledger, z4fieldNumber(ledger, QStringLiteral("DATA")));
        return d >= QLatin1String("20261101") && d <= QLatin1String("20261130");
    };
    auto entry = [&] {
        const QString t = text(ledger, "TYP");
        return t == QLatin1String("XX") || t == QLatin1String("XXU");
    };
    auto sales = [&] { return text(ledger, "REJ") == QLatin1String("001") && text(ledger, "TYP").startsWith('X'); };
    struct ListCase {
        const char* file;
        std::int32_t program; // the program's report bit
        const char* table; // the command's table, at its record 1 (the ledger: November's sums row)
        const char* task;
        Expect expect;
        bool twin = true; // with its text printout
        std::function<void()> before = {};
        // The window's order, range and filter as the user left them (the table's state,
        // as the program's order and filter choices set it): the panel hands them.
        std::function<dbHndl()> window = {};
    };
    // The records the window shows, as it walks them: the field of each (its first 12
    // characters, as a long name wraps in its column).
    auto walked = [](dbHndl h, const char* field) {
        QStringList out;
        for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1)) out << text(h, field).left(12).simplified();
        return out;
    };
    auto orderAndFilter = [](dbHndl h, const char* tag, const QString& filter, std::int16_t mode = RANGE_NONE,
                             const QString& key = QString()) {
        QString t = QString::fromLatin1(tag);
        z4setRange(h, mode, t, key, key);
        z4setFilterExpr(h, filter);
        return h;
    };
    // Each in the window's order; not in the report's own one.
    auto notTheListsOwn = [](const QStringList& window, QStringList own) {
        EXPECT_GE(window.size(), 3);
        own.sort();
        EXPECT_NE(window, own) << "an order the report's own would give as well";
        return window;
    };
    // The records the window shows in its order: those the keep predicate takes, by the key.
    auto ordered = [](dbHndl h, const std::function<bool()>& keep, const std::function<QByteArray()>& key,
                      const char* field) {
        std::vector<std::pair<QByteArray, QString>> rows;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && keep()) rows.push_back({key(), text(h, field)});
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList out;
        for (const auto& [k, t] : rows) out << t.left(12).simplified(); // a long name wraps in its column
        return out;
    };
    auto upperName = [](dbHndl h, int width) {
        return [h, width] { return cp1250::fromUnicode(text(h, "NAZWA").left(width).toUpper()); };
    };
    auto current = [&] { return text(hOsoby, "OLD") != QLatin1String("X"); };
    auto active = [&] {
        return text(hMagazyny, "IDM") > QLatin1String("000") && text(hMagazyny, "FLAGS") < QLatin1String("2");
    };
    auto fieldWhere = [](dbHndl h, const char* field, const std::function<bool()>& keep) {
        QStringList t;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && keep() && !text(h, field).isEmpty()) t << text(h, field);
        return t;
    };
    auto countWhere = [](dbHndl h, const std::function<bool()>& keep) {
        int n = 0;
        for (std::int32_t r = 1; r <= z4recCount(h); ++r)
            if (z4go(h, r) == 0 && !z4deleted(h) && keep()) ++n;
        return n;
    };
    // The marked receivables: each with its description, and their sums.
    auto receivables = [&] {
        QStringList t;
        Money due, paid;
        for (std::int32_t r : marked) {
            z4go(hDokument, r);
            // The whole description: its first word and its last (a long one wraps in its
            // column).
            const QString what = text(hDokument, "RDOK") == QLatin1String("$")
                ? (z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER"))).left(20)
                   + z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER2"))))
                      .trimmed()
                : text(hDokument, "NUMER");
            t << what.section(QLatin1Char(' '), 0, 0) << what.section(QLatin1Char(' '), -1);
            if (what.size() > 20) EXPECT_TRUE(what.mid(19, 2).contains(QLatin1Char(' '))) << "a blank at the cut";
            due += moneyOf(number(hDokument, "SBRUTTO"));
            paid += moneyOf(number(hDokument, "SPLATA"));
        }
        return Shown{t << QStringLiteral("Dokumentów: %1 Razem: %2 zł Zapłacono: %3 zł Pozostało: %4 zł")
                              .arg(marked.size())
                              .arg(shown(due), shown(paid), shown(due - paid))};
    };
    const ListCase cases[] = {
        // The contractors' window: by name, without the superseded versions.
        {"o_lista1", 4, "OSOBY", "Osoby",
         [&] {
             QStringList gone;
             const QStringList streets = fieldWhere(hOsoby, "ULNR", current);
             for (const QString& street : fieldWhere(hOsoby, "ULNR", [&] { return !current(); }))
                 if (!streets.contains(street)) gone << street;
             EXPECT_FALSE(gone.isEmpty()) << "a superseded version's own address";
             return Shown{fieldWhere(hOsoby, "NIP", current)
                              << QStringLiteral("Liczba kontrahentów: %1").arg(countWhere(hOsoby, current)),
                          ordered(hOsoby, current, upperName(hOsoby, 35), "NAZWA"), gone};
         }},
        // The warehouses' window: the active ones by name, neither the control record nor a
        // closed one.
        {"m_lista1",
         32,
         "MAGAZYNY",
         "Magazyny",
         [&] {
             return Shown{{QStringLiteral("Liczba magazynów: %1").arg(countWhere(hMagazyny, active))},
                          ordered(hMagazyny, active, upperName(hMagazyny, 60), "NAZWA"),
                          fieldWhere(hMagazyny, "ULNR", [&] { return !active(); })};
         },
         true,
         {},
         [&] { return orderAndFilter(hMagazyny, "MgNAZWA", QStringLiteral("IDM>'000' .AND. FLAGS<'2'")); }},
        // A user's own filter that names the fields by the alias the program gives the table
        // ("MG"): the report manager's copy of it goes by its file's name.
        {"m_lista1",
         32,
         "MAGAZYNY",
         "Magazyny",
         [&] {
             return Shown{{QStringLiteral("Liczba magazynów: %1").arg(countWhere(hMagazyny, active))},
                          ordered(hMagazyny, active, upperName(hMagazyny, 60), "NAZWA"),
                          fieldWhere(hMagazyny, "ULNR", [&] { return !active(); })};
         },
         false,
         {},
         [&] {
             fl4setAlias(hMagazyny, QStringLiteral("MG"));
             return orderAndFilter(hMagazyny, "MgNAZWA", QStringLiteral("MG->IDM>'000' .AND. mg.FLAGS<'2'"));
         }},
        // The user chose "Magazyny wg numerów" and "Wszystkie magazyny": the closed one too,
        // by number.
        {"m_lista1",
         32,
         "MAGAZYNY",
         "Magazyny",
         [&] {
             auto any = [&] { return text(hMagazyny, "IDM") > QLatin1String("000"); };
             QStringList closed = fieldWhere(hMagazyny, "ULNR", [&] { return any() && !active(); });
             EXPECT_FALSE(closed.isEmpty());
             return Shown{closed << QStringLiteral("Liczba magazynów: %1").arg(countWhere(hMagazyny, any)),
                          walked(hMagazyny, "NAZWA"),
                          {QStringLiteral("Dane kontrolne")}};
         },
         false,
         {},
         [&] { return orderAndFilter(hMagazyny, "MgIndeks", QStringLiteral("IDM>'000'")); }},
        // "Kontrahenci wg numerów NIP" and "Firmy zaznaczone" over five contractors the user
        // marked: those by NIP; no other.
        {"o_lista1",
         4,
         "OSOBY",
         "Osoby",
         [&] {
             QStringList others = fieldWhere(hOsoby, "NIP", [&] { return current() && text(hOsoby, "SEL").isEmpty(); });
             EXPECT_FALSE(others.isEmpty());
             const QStringList rows = walked(hOsoby, "NAZWA");
             EXPECT_EQ(rows.size(), 5);
             return Shown{
                 {QStringLiteral("Liczba kontrahentów: %1").arg(rows.size())}, notTheListsOwn(rows, rows), others};
         },
         false,
         {},
         [&] {
             int marked = 0;
             const int sel = z4fieldNumber(hOsoby, QStringLiteral("SEL"));
             for (std::int32_t r = 1; r <= z4recCount(hOsoby) && marked < 5; ++r)
                 if (z4go(hOsoby, r) == 0 && !z4deleted(hOsoby) && current() && !text(hOsoby, "NIP").isEmpty()
                     && r % 3 == 0) {
                     EXPECT_EQ(z4lock(hOsoby, r), 0);
                     z4writeStr(QStringLiteral("*"), hOsoby, sel);
                     z4flushRec(hOsoby);
                     z4unlock(hOsoby);
                     ++marked;
                 }
             return orderAndFilter(hOsoby, "DkNIP", QStringLiteral("SEL>'!'"));
         }},
        {"w_cen1", 2, "TOW_HURT", "Towary",
         [&] {
             QStringList t{QStringLiteral("Towary: z grupy towarowej Papier"), QStringLiteral("Liczba towarów: 3")};
             for (std::int32_t g : {1, 2, 3}) {
                 z4go(hTowHurt, g);
                 t << text(hTowHurt, "NRT") << shown(moneyOf(number(hTowHurt, "CENA")))
                   << shown(moneyOf(number(hTowHurt, "CENAB")));
             }
             return t;
         }},
        // The stock of the warehouse the list was picked for (its number 1), at the net
        // sale price: not the list's ILOSC, which only the stock order fills.
        {"w_stan1", 2, "THTMP", "Towary",
         [&] {
             Money value;
             QStringList t{QStringLiteral("Towary: z grupy towarowej Papier")};
             EXPECT_GT(first(hMagazyny, [&] { return text(hMagazyny, "INDEKS") == QLatin1String("1"); }), 0);
             t << QStringLiteral("Magazyn: ") + text(hMagazyny, "NAZWA");
             const std::int32_t idm = text(hMagazyny, "IDM").toInt();
             EXPECT_NE(dbf4openTowMag(hTowMag, 0), 0);
             for (std::int32_t g : {1, 2, 3}) {
                 z4go(hTowHurt, g);
                 Money available, physical;
                 EXPECT_EQ(tm4Stan(QString(), idm, text(hTowHurt, "IDT").toInt(), available, physical), 0);
                 EXPECT_GT(physical, Money()) << g;
                 value += vat4Round(moneyOf(number(hTowHurt, "CENA")) * physical);
                 t << text(hTowHurt, "NRT") + QLatin1Char(' ') + text(hTowHurt, "NAZWA").left(12);
             }
             fl4close(hTowMag);
             hTowMag = 0;
             return Shown{t << QStringLiteral("Liczba towarów: 3 Wartość netto razem: ") + shown(value)
                              + QStringLiteral(" zł")};
         }},
        {"n_lista1", 128, "DOKUMENT", "Naleznosci", receivables, true, [&] { listMarked(marked); }},
        // No row marked: the list says so.
        {"n_lista1", 128, "DOKUMENT", "Naleznosci",
         [&] {
             return Shown{{QStringLiteral("Nie zaznaczono żadnej należności ani zobowiązania")},
                          {},
                          {QStringLiteral("Dokumentów: 0")}};
         },
         false, [&] { listMarked({}); }},
        {"h_roz_l1", 8, "ROZLICZ", "Rozlicz",
         [&] {
             auto any = [] { return true; };
             return all(rozlicz, "NUMER")
                 << QStringLiteral("Rozliczeń: %1 Netto (F): %2 Brutto (F): %3 Do wypłaty (P): %4")
                        .arg(count(rozlicz))
                        .arg(sum(rozlicz, "SUMNF", any), sum(rozlicz, "SUMBF", any), sum(rozlicz, "SUMBKW", any));
         }},
        // The payment documents, without the lines (kind "P...") of the payments program's.
        {"k_lista1", 256, "KASA", "Kasa",
         [&] {
             auto document = [&] { return !text(kasa, "TYP").startsWith('P'); };
             const Money in = total(kasa, "KWOTA", [&] { return document() && number(kasa, "KWOTA") > 0; });
             const Money out = total(kasa, "KWOTA", [&] { return document() && number(kasa, "KWOTA") < 0; });
             int documents = 0;
             for (std::int32_t r = 1; r <= z4recCount(kasa); ++r)
                 if (z4go(kasa, r) == 0 && !z4deleted(kasa) && document()) ++documents;
             // The kinds as the window shows them, not as stored.
             QStringList kinds;
             for (const char* k : {"K+N", "K-N"})
                 if (first(kasa, [&] { return text(kasa, "TYP") == QLatin1String(k); }) > 0)
                     kinds << text(kasa, "NUMER") + (k[1] == '+' ? QStringLiteral(" KP") : QStringLiteral(" KW"));
             EXPECT_EQ(kinds.size(), 2);
             return Shown{kinds << QStringLiteral("Dokumentów: %1 Wpłaty: %2 zł Wypłaty: %3 zł")
                                       .arg(documents)
                                       .arg(shown(in), shown(Money() - out)),
                          {},
                          {QStringLiteral("K+N"), QStringLiteral("K-N")}};
         }},
        // "Rozliczenia wg numerów" and a user's own filter that leaves the corrections out.
        {"h_roz_l1",
         8,
         "ROZLICZ",
         "Rozlicz",
         [&] {
             const QStringList rows = walked(rozlicz, "NUMER");
             QStringList corrections;
             for (const QString& n : all(rozlicz, "NUMER"))
                 if (!rows.contains(n)) corrections << n;
             EXPECT_FALSE(rows.isEmpty() || corrections.isEmpty());
             return Shown{{QStringLiteral("Rozliczeń: %1").arg(rows.size())}, rows, corrections};
         },
         false,
         {},
         [&] { return orderAndFilter(rozlicz, "RzNUM", QStringLiteral("SUBSTR(NUMER,11,1)<>'K'")); }},
        // "Wpłaty gotówkowe (+) wg daty płatności" (the range of the kind KP) and "Wypisywane
        // ręcznie": the hand-written KP documents only.
        {"k_lista1",
         256,
         "KASA",
         "Kasa",
         [&] {
             const QStringList rows = walked(kasa, "NUMER");
             EXPECT_FALSE(rows.isEmpty());
             Money in;
             for (std::int16_t r = z4top(kasa); r == 0; r = z4skip(kasa, 1)) in += moneyOf(number(kasa, "KWOTA"));
             return Shown{
                 {QStringLiteral("Dokumentów: %1 Wpłaty: %2 zł Wypłaty: 0 zł").arg(rows.size()).arg(shown(in))}, rows};
         },
         false,
         {},
         [&] {
             return orderAndFilter(kasa, "KasTyp", QStringLiteral("IDKP>'0000000'"), RANGE_KEYS, QStringLiteral("K+N"));
         }},
        // November's sums; from the year's start the October entry's 100,00 more; the
        // purchase in the goods column (an amount of nought prints as "0").
        {"k_kpir1", 512, "KPIR", "Taxbook",
         [&] {
             const Money month = total(ledger, "PRZYCH1", [&] { return entry() && november(); });
             return QStringList{
                 QStringLiteral("PODATKOWA KSIĘGA PRZYCHODÓW I ROZCHODÓW"), QStringLiteral("FZ 7/11/2026"),
                 QStringLiteral("Razem miesiąc: %1 0 %1 200,00 0 0 0 0 0").arg(shown(month)),
                 QStringLiteral("Od początku roku: %1 0 %1 200,00 0 0 0 0 0").arg(shown(month + moneyOf(100)))};
         }},
        {"k_rvs1", 512, "KPIR", "Taxbook",
         [&] {
             auto reg = [&] { return sales() && november(); };
             return QStringList{
                 QStringLiteral("REJESTR SPRZEDAŻY VAT"), QStringLiteral("FV 2/2026"),
                 QStringLiteral("Razem miesiąc: %1 %2").arg(sum(ledger, "SUM_N22", reg), sum(ledger, "SUM_V22", reg))};
         }},
        {"k_rvz1", 512, "KPIR", "Taxbook",
         [&] {
             return QStringList{QStringLiteral("REJESTR ZAKUPÓW VAT"), QStringLiteral("FZ 7/11/2026"),
                                QStringLiteral("Razem miesiąc: 200,00 44,00 0 0 0 0 0 0 244,00")};
         }},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.file);
        openTables();
        ASSERT_NE(dbf4openKpir(ledger, 0), 0);
        std::int32_t record = 1;
        if (QLatin1String(c.table) == QLatin1String("KPIR")) {
            // The ledger names November's sums row.
            record = first(ledger, [&] {
                return text(ledger, "TYP") == QLatin1String("-S") && text(ledger, "REJ").isEmpty()
                    && z4readDate(ledger, z4fieldNumber(ledger, QStringLiteral("DATA"))) == QLatin1String("20261101");
            });
            ASSERT_GT(record, 0);
        }
        const dbHndl window = c.window ? c.window() : 0;
        const QString shownRecords = window ? rp7selectionText(g4printSelection(window)) : QString();
        const Shown wanted = c.expect();
        fl4close(ledger);
        ledger = 0;
        if (c.before) c.before();
        // The graphic list as a print panel sends it (the manager's own output kind, graphic
        // as the demo's settings choose), and its text printout with the text verb.
        rp7set.printText = false;
        for (bool text : {false, true}) {
            if (text
                && !(c.twin && QLatin1String(c.file) != QLatin1String("k_kpir1")
                     && QLatin1String(c.file) != QLatin1String("k_rvs1")
                     && QLatin1String(c.file) != QLatin1String("k_rvz1")))
                continue;
            const QString file = QLatin1String(c.file) + (text ? QStringLiteral("t") : QString());
            SCOPED_TRACE(file.toStdString());
            std::int32_t flags = 0;
            QString title;
            ASSERT_TRUE(rp7readTitle(reportsFolder() + file + QStringLiteral(".vqr"), &flags, &title));
            EXPECT_EQ(flags, (4 << 24) | c.program) << "in the program's print panel";
            if (text) EXPECT_TRUE(title.endsWith(QLatin1String("(wydruk tekstowy)"))) << title.toStdString();
            // The criterion's settings are those of the program folder.
            fl4setProgramFolder(root);
            const QString raw = print(QStringLiteral("<R %1,%2%3.vqr ,%4,%5,%6,0> ")
                                          .arg(text ? QStringLiteral("RP7CRTPRINT") : QStringLiteral("RP7PRINT"),
                                               reportsFolder(), file, QLatin1String(c.table))
                                          .arg(record)
                                          .arg(QLatin1String(c.task))
                                      + shownRecords);
            const QString page = raw.simplified();
            fl4setProgramFolder(QStringLiteral(SUITE_BIN_DIR "/"));
            noBoxes();
            for (const QString& w : wanted.texts)
                EXPECT_TRUE(page.contains(w.simplified())) << w.toStdString() << "\n" << page.toStdString();
            qsizetype at = 0;
            for (const QString& w : wanted.inOrder) {
                const qsizetype next = page.indexOf(w.simplified(), at);
                EXPECT_GE(next, 0) << "in the window's order: " << w.toStdString() << "\n" << page.toStdString();
                if (next >= 0) at = next + 1;
            }
            for (const QString& w : wanted.absent)
                EXPECT_FALSE(page.contains(w.simplified())) << w.toStdString() << "\n" << page.toStdString();
            EXPECT_FALSE(runTogether().match(page).hasMatch()) << page.toStdString();
            // A text printout reads as columns: no framed headings drawn as runs of dashes, and
            // no two amounts a single blank apart, as their thousands are ("503 186,38 503 186,38").
            if (text) {
                EXPECT_FALSE(raw.contains(QStringLiteral("-----"))) << raw.toStdString();
                static const QRegularExpression touching(QStringLiteral("\\d,\\d\\d [-(]?\\d"));
                EXPECT_FALSE(touching.match(raw).hasMatch()) << raw.toStdString();
            }
        }
    }
}

// The ledger's book and its two VAT registers of December (the demo's ledger begins with
// November: a month after the year's first), each printed from a row the grid points at in
// the middle of the month: the whole month prints, from its first day to its last, each
// row as the ledger's views show it, column by column (the book's L.p. the entry's own
// number through the year; the register's rows numbered through the month, their sale and
// issue dates), and the sums as the views' sums rows hold them. The purchase register
// takes every purchase register of the dictionary (rows of registers 2 and 3).
TEST_F(Printouts, TheLedgersMonthPrintsWholeAsItsViewsShowIt)
{
    dbHndl ledger = 0;
    ASSERT_NE(dbf4openKpir(ledger, 0), 0);
    struct Row {
        const char *nr, *data, *data2, *typ, *rej, *iddk, *nrdok, *opis;
        std::map<const char*, double> amounts;
    };
    const Row december[] = {
        {"00017",
         "20261202",
         "20261202",
         "XX",
         "001",
         "0000001",
         "FV 9/2026",
         "Sprzedaż",
         {{"PRZYCH1", 100}, {"SUM_N22", 100}, {"SUM_V22", 22}}},
        {"00018",
         "20261205",
         "",
         "XX",
         "",
         "0000002",
         "FZ 12/2026",
         "Zakup towarów",
         {{"ZAK", 250.5}, {"KOSZTYZAK", 12}}},
        {"", "20261208", "20261207", "XR", "002", "0000006", "FZ 14/2026", "", {{"SUM_N7", 100}, {"SUM_V7", 7}}},
        // Numbered by hand after the entry written after it: the book keeps the numbers' order.
        {"00020", "20261210", "", "XX", "", "", "RK 4/2026", "Reklama", {{"REKLAMA", 80}, {"WYDATKI", 20}}},
        {"", "20261211", "20261209", "XR", "001", "0000005", "FV 10/2026", "", {{"SUM_N22", 200}, {"SUM_V22", 44}}},
        {"00019",
         "20261215",
         "20261212",
         "XX",
         "002",
         "0000006",
         "FZ 13/2026",
         "Zakup towarów",
         {{"ZAK", 300}, {"SUM_N22", 300}, {"SUM_V22", 66}}},
        {"",
         "20261218",
         "20261216",
         "XR",
         "003",
         "0000003",
         "ST 3/12/2026",
         "Zakup środka trwałego",
         {{"SUM_N22", 50}, {"SUM_V22", 11}}},
        {"00021",
         "20261220",
         "",
         "XXU",
         "001",
         "",
         "Utarg dzienny",
         "Sprzedaż detaliczna",
         {{"PRZYCH1", 45.1}, {"SUM_N22", 45.1}}},
        {"00022", "20261222", "", "XX", "", "0000004", "N 2/2026", "Odsetki", {{"PRZYCH2", 7.25}}},
    };
    for (const Row& r : december) {
        std::map<const char*, QString> texts
            = {{"IDLAN", "B"},   {"FIRMA", "001"},   {"NR", r.nr},
               {"DATA", r.data}, {"TYP", r.typ},     {"REJ", r.rej},
               {"IDDK", r.iddk}, {"NRDOK", r.nrdok}, {"OPIS", QString::fromUtf8(r.opis)}};
        if (*r.data2) texts["DATA2"] = QString::fromLatin1(r.data2);
        appendRecord(ledger, texts, r.amounts);
    }
    // December's sums rows as the ledger keeps them: the month's, and one per register.
    const std::pair<const char*, std::map<const char*, double>> sums[] = {
        {"",
         {{"PRZYCH1", 145.1}, {"PRZYCH2", 7.25}, {"ZAK", 550.5}, {"KOSZTYZAK", 12}, {"REKLAMA", 80}, {"WYDATKI", 20}}},
        {"001", {{"SUM_N22", 345.1}, {"SUM_V22", 66}}},
        {"002", {{"SUM_N22", 300}, {"SUM_V22", 66}, {"SUM_N7", 100}, {"SUM_V7", 7}}},
        {"003", {{"SUM_N22", 50}, {"SUM_V22", 11}}},
    };
    for (const auto& [rej, amounts] : sums) {
        std::int32_t rec = first(ledger, [&, rej = rej] {
            return text(ledger, "TYP") == QLatin1String("-S")
                && z4readDate(ledger, z4fieldNumber(ledger, QStringLiteral("DATA"))) == QLatin1String("20261201")
                && text(ledger, "REJ") == QLatin1String(rej);
        });
        if (rec == 0) {
            appendRecord(ledger,
                         {{"IDLAN", "B"},
                          {"FIRMA", "001"},
                          {"DATA", "20261201"},
                          {"TYP", "-S"},
                          {"REJ", rej},
                          {"OPIS", "(sumy rejestru)"}},
                         amounts);
            continue;
        }
        ASSERT_EQ(z4lockWait(ledger, rec, 1), 0);
        ASSERT_EQ(z4go(ledger, rec), 0);
        for (const auto& [f, v] : amounts) z4writeDouble(v, ledger, z4fieldNumber(ledger, QString::fromLatin1(f)));
        ASSERT_EQ(z4flush(ledger), 0);
        z4unlock(ledger);
    }
    fl4close(ledger);
    ledger = 0;
    const QString branch = QStringLiteral("B");
    auto fieldOf = [&](const char* f) { return z4fieldNumber(ledger, QString::fromLatin1(f)); };
    auto date = [&](const char* f) { return z4readDate(ledger, fieldOf(f)); };
    auto money = [&](const char* f) { return moneyOf(number(ledger, f)); };
    auto contractor = [&](const char* f) {
        const std::int32_t id = text(ledger, "IDDK").toInt();
        if (id == 0) return QString();
        db4KeepState keep(hOsoby);
        z4setFilterExpr(hOsoby, QString());
        return z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0 ? text(hOsoby, f) : QString();
    };
    auto line = [](const QStringList& cells) {
        QStringList shownCells;
        for (const QString& c : cells)
            if (!c.isEmpty()) shownCells << c;
        return shownCells.join(QLatin1Char(' ')).simplified();
    };
    // The sums row of the month (register 0) or of a register, as the views' sums show it.
    auto sumsRow = [&](const QString& month, int reg) -> std::int32_t {
        return first(ledger, [&] {
            return text(ledger, "TYP") == QLatin1String("-S") && date("DATA") == month
                && text(ledger, "REJ").toInt() == reg && (reg > 0 || text(ledger, "REJ").isEmpty());
        });
    };
    const char* book[] = {"PRZYCH1", "PRZYCH2", "ZAK", "KOSZTYZAK", "REKLAMA", "PLACE", "WYDATKI"};
    auto bookSums = [&](const std::function<Money(const char*)>& of) {
        const Money r = of("PRZYCH1") + of("PRZYCH2"), w = of("REKLAMA") + of("PLACE") + of("WYDATKI");
        return QStringList{shown(of("PRZYCH1")), shown(of("PRZYCH2")),   shown(r),
                           shown(of("ZAK")),     shown(of("KOSZTYZAK")), shown(of("REKLAMA")),
                           shown(of("PLACE")),   shown(of("WYDATKI")),   shown(w)};
    };
    const char* vat[] = {"SUM_N22", "SUM_V22", "SUM_N7", "SUM_V7", "SUM_N4", "SUM_V4", "SUM_0", "SUM_ZW"};
    auto vatSums = [&](const std::function<Money(const char*)>& of) {
        QStringList t;
        Money gross;
        for (const char* f : vat) {
            t << shown(of(f));
            gross += of(f);
        }
        return t << shown(gross);
    };

    // A row as a view shows it: the cells before the contractor, the contractor (whose
    // name may wrap onto the lines below), the cells after it.
    struct ShownRow {
        QString before, contractor, after;
    };
    struct Printed {
        const char* file;
        std::vector<ShownRow> rows;
        QStringList sums;
        std::int32_t pointed = 0; // the record the grid points at
    };
    std::vector<Printed> printouts;
    openTables();
    ASSERT_NE(dbf4openKpir(ledger, 0), 0);
    {
        // The book view: the month's entries ("XX", "XXU") in the order of their numbers.
        Printed p{"k_kpir1", {}, {}, 0};
        std::vector<std::pair<std::int32_t, std::int32_t>> entries; // number, record
        for (std::int32_t r = 1; r <= z4recCount(ledger); ++r)
            if (z4go(ledger, r) == 0 && !z4deleted(ledger) && text(ledger, "TYP").startsWith(QLatin1String("XX"))
                && date("DATA").startsWith(QLatin1String("202612")))
                entries.emplace_back(text(ledger, "NR").toInt(), r);
        std::sort(entries.begin(), entries.end());
        ASSERT_EQ(entries.size(), 6u);
        ASSERT_EQ(entries.front().first, 17) << "numbered on from November";
        p.pointed = entries[entries.size() / 2].second;
        for (const auto& [nr, rec] : entries) {
            z4go(ledger, rec);
            p.rows.push_back({line({QString::number(nr), fm4dateText(date("DATA")), text(ledger, "NRDOK")}),
                              contractor("NAZWA"), line(QStringList{text(ledger, "OPIS")} + bookSums(money))});
        }
        // The sums table: the month's sums row, and the year's sums rows up to November.
        ASSERT_GT(sumsRow(QStringLiteral("20261201"), 0), 0);
        z4go(ledger, sumsRow(QStringLiteral("20261201"), 0));
        p.sums << QStringLiteral("Razem miesiąc: ") + line(bookSums(money));
        std::map<QString, Money> year;
        for (int m = 1; m <= 12; ++m)
            if (const std::int32_t rec = sumsRow(QStringLiteral("2026%1").arg(m, 2, 10, QLatin1Char('0')) + "01", 0);
                rec > 0) {
                z4go(ledger, rec);
                for (const char* f : book) year[QString::fromLatin1(f)] += money(f);
            }
        p.sums << QStringLiteral("Od początku roku: ")
                + line(bookSums([&](const char* f) { return year[QString::fromLatin1(f)]; }));
        p.sums << QStringLiteral("Miesiąc: 01.12.2026 - 31.12.2026");
        printouts.push_back(p);
    }
    for (const bool sales : {true, false}) {
        // The register views of the kind: their rows ("X...") of the month, in the order of
        // their dates as the printout walks them; each numbered through the month.
        Printed p{sales ? "k_rvs1" : "k_rvz1", {}, {}, 0};
        auto ofKind = [&](int reg) { return reg > 0 && (reg == 1) == sales; }; // 1 sales; 2, 3 purchases
        std::vector<std::pair<QString, std::int32_t>> rows; // the walk's key, record
        for (std::int32_t r = 1; r <= z4recCount(ledger); ++r)
            if (z4go(ledger, r) == 0 && !z4deleted(ledger) && text(ledger, "TYP").startsWith(QLatin1Char('X'))
                && date("DATA").startsWith(QLatin1String("202612")) && ofKind(text(ledger, "REJ").toInt()))
                rows.emplace_back(date("DATA") + z4readStr(ledger, fieldOf("TYP")) + text(ledger, "REJ"), r);
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_GE(rows.size(), 3u);
        p.pointed = rows[rows.size() / 2].second;
        int lp = 0;
        for (const auto& [key, rec] : rows) {
            z4go(ledger, rec);
            const QString issued = date("DATA2");
            p.rows.push_back(
                {line({QString::number(++lp), fm4dateText(date("DATA")),
                       issued.trimmed().isEmpty() ? QString() : fm4dateText(issued), text(ledger, "NRDOK")}),
                 contractor("NAZWA"), line(QStringList{contractor("NIP")} + vatSums(money))});
        }
        std::map<QString, Money> month;
        for (int reg = 1; reg <= 3; ++reg)
            if (const std::int32_t rec = sumsRow(QStringLiteral("20261201"), reg); ofKind(reg) && rec > 0) {
                z4go(ledger, rec);
                for (const char* f : vat) month[QString::fromLatin1(f)] += money(f);
            }
        p.sums << QStringLiteral("Razem miesiąc: ")
                + line(vatSums([&](const char* f) { return month[QString::fromLatin1(f)]; }));
        p.sums << QStringLiteral("Miesiąc: 01.12.2026 - 31.12.2026");
        printouts.push_back(p);
    }
    fl4close(ledger);
    ledger = 0;
    for (const Printed& p : printouts) {
        SCOPED_TRACE(p.file);
        fl4setProgramFolder(root);
        const QString page = print(QStringLiteral("<R RP7GPRINT,%1%2.vqr ,KPIR,%3,Taxbook,0> ")
                                       .arg(reportsFolder(), QLatin1String(p.file))
                                       .arg(p.pointed));
        fl4setProgramFolder(QStringLiteral(SUITE_BIN_DIR "/"));
        noBoxes();
        // The printed rows in their order: a line that begins with its number and date, and
        // the lines below it that carry the rest of a wrapped contractor's name (up to the
        // month's sums, which follow the last row with no line between).
        static const QRegularExpression rowStart(QStringLiteral("^\\s*\\d+ \\d\\d\\.\\d\\d\\.\\d{4}"));
        const QStringList lines = page.split(QLatin1Char('\n'));
        std::vector<std::pair<QString, QString>> printed; // the row's line, the wrapped rest
        for (int i = 0; i < lines.size(); ++i) {
            if (!rowStart.match(lines[i]).hasMatch()) continue;
            QString rest;
            // The month's sums may follow the last row with no line between.
            for (int j = i + 1; j < lines.size() && !lines[j].trimmed().isEmpty()
                 && !rowStart.match(lines[j]).hasMatch() && !lines[j].trimmed().startsWith(QLatin1String("Razem"));
                 ++j)
                rest += QLatin1Char(' ') + lines[j];
            printed.emplace_back(lines[i].simplified(), rest.simplified());
        }
        ASSERT_EQ(printed.size(), p.rows.size()) << page.toStdString();
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const ShownRow& want = p.rows[i];
            const QString& got = printed[i].first;
            SCOPED_TRACE(got.toStdString());
            // Column by column: the cells before the contractor, the cells after it, and
            // between them the contractor's name with the part wrapped below.
            ASSERT_TRUE(got.startsWith(want.before)) << want.before.toStdString();
            ASSERT_TRUE(got.endsWith(want.after)) << want.after.toStdString();
            const QString name = (got.mid(want.before.size(), got.size() - want.before.size() - want.after.size())
                                  + QLatin1Char(' ') + printed[i].second)
                                     .simplified();
            EXPECT_EQ(name, want.contractor);
        }
        const QString all = page.simplified();
        for (const QString& s : p.sums) EXPECT_TRUE(all.contains(s)) << s.toStdString() << "\n" << page.toStdString();
        // Each sum stands under its column: the right ends of the month's nine sums, as the
        // PDF places them, are those of the nine amounts of every row (right-aligned in their
        // columns; a column is wider than 40 points).
        QProcess box;
        box.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), rp7pdfFile(), QStringLiteral("-")});
        ASSERT_TRUE(box.waitForFinished(60000));
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        struct Word {
            double x0, y, x1;
            QString t;
        };
        std::vector<std::vector<Word>> rowsAt; // the words of a line, by their top
        for (auto it = word.globalMatch(QString::fromUtf8(box.readAllStandardOutput())); it.hasNext();) {
            const auto m = it.next();
            const Word w{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4)};
            auto same = std::find_if(rowsAt.begin(), rowsAt.end(),
                                     [&](const std::vector<Word>& l) { return std::abs(l.front().y - w.y) < 2.0; });
            if (same == rowsAt.end())
                rowsAt.push_back({w});
            else
                same->push_back(w);
        }
        // The right ends of a line's last nine amounts (a thousands' space splits a word).
        static const QRegularExpression number(QStringLiteral("^\\d[\\d,]*$"));
        auto amountEnds = [](std::vector<Word> l) {
            std::sort(l.begin(), l.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
            std::vector<double> ends;
            double last = -100;
            for (const Word& w : l) {
                if (!number.match(w.t).hasMatch()) {
                    last = -100;
                    continue;
                }
                if (w.x0 - last < 3.0 && !ends.empty())
                    ends.back() = w.x1;
                else
                    ends.push_back(w.x1);
                last = w.x1;
            }
            return ends.size() >= 9 ? std::vector<double>(ends.end() - 9, ends.end()) : std::vector<double>{};
        };
        std::vector<double> sumEnds;
        int rowLines = 0;
        for (const auto& l : rowsAt) {
            if (std::any_of(l.begin(), l.end(), [](const Word& w) { return w.t == QStringLiteral("miesiąc:"); }))
                sumEnds = amountEnds(l);
        }
        ASSERT_EQ(sumEnds.size(), 9u);
        static const QRegularExpression day(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
        for (auto l : rowsAt) {
            std::sort(l.begin(), l.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
            if (l.size() < 2 || !number.match(l[0].t).hasMatch() || !day.match(l[1].t).hasMatch()) continue;
            ++rowLines;
            const std::vector<double> ends = amountEnds(l);
            ASSERT_EQ(ends.size(), 9u) << l[0].t.toStdString();
            for (int k = 0; k < 9; ++k)
                EXPECT_LT(std::abs(ends[std::size_t(k)] - sumEnds[std::size_t(k)]), 10.0)
                    << "the row numbered " << l[0].t.toStdString() << ", amount " << k;
        }
        EXPECT_EQ(rowLines, int(p.rows.size()));
    }
}
