// The command dispatcher and the document window's save, approval and printing over the
// seeded data set in this process, with the main window offscreen and its header form
// bound: the checks before a save as a table of cases, the invoice from a new document to
// its approval and print (the report manager played by the DDE double, its pokes read
// back byte for byte), the duplicate and the preview, the date of the last numbered
// document, the commands' edge cases and a second workstation holding the save lock.

#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_fixture.h"
#include "programs/Dokument/tests/dok_main_window.h"

#include "trade/AP_TOWZAP.h"
#include "trade/T3_VAT.h"
#include "trade/T_NUMDOK.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_Z4NAV.h"
#include "data/T3_DEF.h"
#include "platform/dde/dde.h"
#include "platform/forms/links.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysproc.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_FRM.h"
#include "ui/MV_PLGUT.h"
#include "ui/T_ACCESS.h"
#include "ui/tests/dde_fixture.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/g4print.h"
#include "views/g7memory.h"
#include "views/t2commands.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using namespace tradetest;

constexpr int kFormDok = 1;

bool spinUntil(const std::function<bool()>& condition) { return doktest::waitFor(condition); }

// The description of the newest entry of the viewed list.
QString newestViewed()
{
    for (int n = kHistEntries; n >= 1; --n)
        if (fnd__Hist[size_t(n)].rec != 0) return fnd__Hist[size_t(n)].text;
    return QString();
}

class Dispatcher : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        a4User.USERNAME = QStringLiteral("Demo"); // the seeded cash desk is Demo's
        a4User.USERFULLNAME = QStringLiteral("Jan Demo");
        tr4resetForTests();
        b4_Enable(1);
        ASSERT_GT(b4_Open(), 0);
        seedAll();
        mag4Load();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK); // messages confirmed; every question is scripted
        dokEventResetForTests();
        dokseam::resetForTests();
        app_SaveResetForTests();
        app_CheckResetForTests();
        dokKindResetForTests(); // a document made from another one switches the kind
        appSettings = AppSettings{};
        appSettings.SysStart = QStringLiteral("20240101");
        appSettings.ParamRoboczeProgramu = 0;
        appSettings.ParamWydruku = 0;
        appSettings.ActiveDok = QStringLiteral("V");
        app_SettingsToEngine(); // as the start hands them over
        dokBusy = false;
        dok__resetForTests();
        dokProgram.curBranch = fl4.branchId;
        dokProgram.curMag = ids::magMain;
        app_ResetColumnCodeForTests();
        app_TowPanelResetForTests();
        doktest::showMainWindow();
        ib7seam::clearBoxes();
    }
    void TearDown() override
    {
        mainWindowDestroyForTests();
        dokLinesTable = dokSecondTable = 0;
        dokEventResetForTests();
        tr4resetForTests();
        ll7resetForTests();
        TradeFixture::TearDown();
        forms::testing::processEvents();
    }

    static QStringList titles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
    // The header field that has the focus, as (table, field); (0, 0) for none.
    static std::pair<dbHndl, int> focused()
    {
        forms::Control* c = mainWindow().activeControl();
        if (!c) return {0, 0};
        bool ok = false;
        const int n = c->dataField().toInt(&ok);
        return ok ? std::pair<dbHndl, int>{static_cast<dbHndl>(n / 256), n % 256} : std::pair<dbHndl, int>{0, 0};
    }
    // A new invoice for the client in the main warehouse with a line of goods A, opened
    // as the command does it, being edited.
    void newInvoice(const char* kind = "V")
    {
        appSettings.ActiveDok = QString::fromLatin1(kind);
        if ((OpenDok.dokFlags & 2) != 0) ib7seam::answer(IB7_NO); // the one before is not saved
        ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
        ASSERT_EQ(OpenDok.RDOK, QString::fromLatin1(kind));
        ASSERT_EQ(dok__SetOsoba(ids::client), 0);
        c7readRow(kFormDok, hOsoby, OpenDok.partyRecNo);
        savescene::addLine(ids::goodsA, 2, 0.50);
        g7ReadTable(dokLinesTable, false);
        app_ShowSums();
        app_FormWrite(hDokument, 37, QStringLiteral("Gotówka"));
        app_FormWrite(hDokument, 40, QStringLiteral("29.03.2024"));
        OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    }
    void shot(const char* name)
    {
        app_ArrangeWindow();
        forms::testing::settle();
        EXPECT_FALSE(forms::testing::saveScreenshot(mainWindow(), QString::fromLatin1(name)).isEmpty());
    }
    QString stored(const char* field)
    {
        z4go(hDokument, OpenDok.recNo);
        const std::int16_t n = z4fieldNumber(hDokument, QString::fromLatin1(field));
        return dbFldKind(hDokument, n).startsWith(QLatin1Char('D')) ? z4readDate(hDokument, n)
                                                                    : z4readChars(hDokument, n).trimmed();
    }
};

// Every step of the check that stops: its message and the field that gets the focus.
TEST_F(Dispatcher, ChecksStopWithTheirMessageAndFocus)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* message; // the beginning of the box's title
        dbHndl* table; // the focused field's table (nullptr: the focus is not asked)
        int field;
        ib7Answer answer = IB7_OK;
    };
    // A contractor typed on the form as a new one, with the fields given.
    auto typedContractor = [](std::initializer_list<std::pair<int, const char*>> fields) {
        OpenDok.IDDK = 0;
        OpenDok.prof.fullParty = 1;
        c7clearRecord(kFormDok, hOsoby);
        for (const auto& [field, text] : fields) app_FormWrite(hOsoby, field, QString::fromUtf8(text));
    };
    auto approving = [] { OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 4); };
    auto approved = [] { OpenDok.dokState = QStringLiteral("Z"); };
    const Case cases[] = {
        {"no warehouse", [] { OpenDok.IDM = 0; }, "Nie podano magazynu !", &hDokument, 47},
        {"stocktaking",
         [] {
             EXPECT_EQ(dok__SetMag(ids::magStocktaking), 0);
             EXPECT_EQ(OpenDok.IDM, ids::magStocktaking);
             z4go(hMagazyny, OpenDok.magRecNo);
             EXPECT_EQ(z4readChars(hMagazyny, 11).trimmed(), QStringLiteral("10"));
         },
         "W wybranym magazynie przeprowadzana", nullptr, 0},
        {"new contractor without a name", [=] { typedContractor({}); }, "Kontrahent bez nazwy", &hOsoby, 4},
        {"new contractor without a post code",
         [=] {
             typedContractor({{4, "Nowy Klient"}, {6, "Krótka 1"}});
         },
         "Dane kontrahenta niekompletne ... proszę podać kod i miasto", &hOsoby, 7},
        {"new contractor without a street",
         [=] {
             typedContractor({{4, "Nowy Klient"}, {7, "00-001 Warszawa"}});
         },
         "Dane kontrahenta niekompletne ... proszę podać ulicę", &hOsoby, 6},
        {"transfer without its target",
         [] {
             OpenDok.prof.partyMode = 0;
             OpenDok.idm2 = 0;
             OpenDok.partyCaption = QStringLiteral("magazyn docelowy");
         },
         "Nie podano magazynu ... proszę podać magazyn docelowy !", &hOsoby, 4},
        {"blocked contractor", [] { dok__SetOsoba(ids::blockedClient); }, "", nullptr, 0},
        {"invoice without NIP",
         [=] {
             approving();
             app_FormWrite(hOsoby, 10, QString());
         },
         "Brak numeru NIP przy kontrahencie", &hOsoby, 10, IB7_NO},
        {"no issue date",
         [=] {
             approved();
             OpenDok.DATA.clear();
         },
         "Niekompletny dokument (brak daty wystawienia).", &hDokument, 46, IB7_NO},
        {"archival without its date",
         [=] {
             approved();
             OpenDok.archival = 1;
             OpenDok.DATA = QStringLiteral("20991230");
         },
         "Niekompletny dokument archiwalny", &hDokument, 46},
        {"approved without its payment date",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             OpenDok.prof.paymentView = 1;
             app_FormWrite(hDokument, 40, QString());
         },
         "Niekompletny dokument (brak daty płatności) !", &hDokument, 40},
        {"outside number missing",
         [] {
             OpenDok.prof.secondNumber = 1;
             OpenDok.secondCaption = QStringLiteral("nr dok. dostawcy");
             app_FormWrite(hDokument, 12, QString());
         },
         "Niekompletny dokument (nr dok. dostawcy) !", &hDokument, 12},
        {"outside date missing",
         [] {
             OpenDok.prof.secondNumber = 1;
             app_FormWrite(hDokument, 12, QStringLiteral("F/1"));
             OpenDok.DATA2.clear();
         },
         "Niekompletny dokument (brak daty wystawienia dokumentu pomocniczego) !", &hDokument, 15},
        {"issued before the outside document",
         [] {
             OpenDok.prof.secondNumber = 1;
             app_FormWrite(hDokument, 12, QStringLiteral("F/1"));
             OpenDok.DATA = QStringLiteral("20240310");
             OpenDok.DATA2 = QStringLiteral("20240312");
         },
         "Data wystawienia dokumentu jest wcześniejsza", &hDokument, 15, IB7_NO},
        {"payment before the issue",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             OpenDok.prof.paymentView = 1;
             app_FormWrite(hDokument, 40, QStringLiteral("10.03.2024"));
         },
         "Data płatności nie może być datą wcześniejszą", &hDokument, 40},
        {"cash without a cash station",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             a4User.USERNAME = QStringLiteral("Dem"); // a prefix of the station's user is not the user
         },
         "Bieżący użytkownik nie ma przypisanego stanowiska kasowego. Zapis dokumentu z płatnością", nullptr, 0},
        {"above the cash limit",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             appSettings.ParamRoboczeDokumentow = 8 | 16;
             appSettings.MaxGotowka = Money::fromDouble(0.5).value();
         },
         "Wartość brutto dokumentu gotówkowego nie może być wyższa niż ", nullptr, 0},
        {"above the cash limit, asked",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             appSettings.ParamRoboczeDokumentow = 8;
             appSettings.MaxGotowka = Money::fromDouble(0.5).value();
         },
         "Wartość brutto dokumentu gotówkowego przekroczyła", nullptr, 0, IB7_NO},
        {"below the invoice minimum",
         [=] {
             approved();
             OpenDok.DATA = QStringLiteral("20240315");
             appSettings.ParamRoboczeDokumentow = 64;
             appSettings.MinFaktura = Money::fromDouble(100).value();
         },
         "Wartość netto faktury VAT nie może być niższa niż ", nullptr, 0},
        {"no lines", [] { dokLines.count = 0; }, "Dokument bez towarów !", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        appSettings.ParamRoboczeDokumentow = 0;
        a4User.USERNAME = QStringLiteral("Demo");
        dokProgram.curMag = ids::magMain;
        newInvoice();
        mainWindow().DTable[1]->setFocus(); // the field rules of the header are done
        c.set();
        ib7seam::clearBoxes();
        app_CheckResetForTests();
        ib7seam::answer(c.answer);
        EXPECT_EQ(app_CheckDok(), -1);
        const QStringList t = titles();
        ASSERT_EQ(t.size(), 1) << t.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(t.front().startsWith(QString::fromUtf8(c.message))) << t.front().toStdString();
        if (c.table) {
            EXPECT_EQ(app_LastFocusRequest(), std::make_pair(*c.table, c.field));
            // Where the form shows the field, the focus is there.
            if (forms::Control* shown = mainWindow().activeControl(); shown && focused().second != 0)
                EXPECT_EQ(focused(), std::make_pair(*c.table, c.field));
        }
    }
    // The whole invoice passes; outside an approval the cash steps are not reached.
    newInvoice();
    ib7seam::clearBoxes();
    EXPECT_EQ(app_CheckDok(), 0);
    EXPECT_TRUE(titles().isEmpty());
    // A receipt takes its payment date from the issue date and the first cash form.
    newInvoice("G");
    app_FormWrite(hDokument, 37, QStringLiteral("Przelew"));
    EXPECT_EQ(app_CheckDok(), 0);
    EXPECT_EQ(app_FormText(hDokument, 37), QStringLiteral("Gotówka"));
}

TEST_F(Dispatcher, InvoiceWithoutNipApprovedAsABill)
{
    newInvoice();
    app_FormWrite(hOsoby, 10, QString());
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 4);
    OpenDok.dokState = QStringLiteral("Z");
    OpenDok.DATA = QStringLiteral("20240315");
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(app_CheckDok(), 0);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("R"));
    EXPECT_TRUE(mainWindow().caption().endsWith(QStringLiteral(" (edycja)")));
}

// The invoice road: a new V, its contractor and lines, the save, the approval with its
// number, the connected WZ's number, the cash document and the print.
class InvoiceRoad : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        ASSERT_TRUE(run_.isValid() && progs_.isValid() && reports_.isValid());
        // The report manager's double registers its topic in this test's own socket folder:
        // tests running side by side must not reach each other's double.
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        log_ = run_.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log_));
        qunsetenv("SUITE_DOUBLE_BUSY");
        rp7resetForTests();
        pl7setProgramFolder(progs_.path());
        appSettings.Katalog = reports_.path() + QStringLiteral("/");
        const int slot = app_PrintIndex(QStringLiteral("V"), 0);
        ASSERT_GT(slot, 0);
        appSettings.Wydruk[static_cast<std::size_t>(slot)] = QStringLiteral("faktura,HP1,HP2");
        appSettings.SzybkiDruk = false;
        writeReport(QStringLiteral("faktura.vqr"));
        ASSERT_TRUE(QFile::link(ddetest::doubleBinary(), progs_.filePath(QStringLiteral("reportdesk"))));
        ASSERT_TRUE(sysproc::startProgram(progs_.path(), QStringLiteral("reportdesk")));
        ASSERT_TRUE(spinUntil([&] { return has(QStringLiteral("reportdesk READY")); }));
    }
    void TearDown() override
    {
        ddetest::killStartedDoubles(log_);
        if (oldRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        Dispatcher::TearDown();
    }
    void writeReport(const QString& name)
    {
        ASSERT_TRUE(doktest::writeReportFile(reports_.filePath(name), "Faktura VAT"));
    }
    QStringList lines() const { return ddetest::logLines(log_); }
    bool has(const QString& prefix) const { return ddetest::logHas(log_, prefix); }
    QStringList pokes() const { return lines().filter(QStringLiteral("reportdesk POKE ")); }
    bool pokesReach(int n)
    {
        return spinUntil([&] { return pokes().size() >= n; });
    }
    QString poke(const QString& verb, std::int32_t rec, const QString& extra) const
    {
        return QStringLiteral("reportdesk POKE <R %1,%2 ,%3,%4,%5,0> %6")
            .arg(verb, reports_.filePath(QStringLiteral("faktura.vqr")), dbTableName(hDokument))
            .arg(rec)
            .arg(forms::linkApplication(), extra);
    }

    QTemporaryDir run_, progs_, reports_;
    QString log_;
    QByteArray oldRuntime_;
};

TEST_F(InvoiceRoad, NewSaveApprovePrint)
{
    appSettings.ParamWydruku = 1; // print after the approval, the original and its copy
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("V"));
    shot("dokument_road_1_new");
    ASSERT_EQ(dok__SetOsoba(ids::client), 0);
    c7readRow(kFormDok, hOsoby, OpenDok.partyRecNo);
    shot("dokument_road_2_contractor");
    savescene::addLine(ids::goodsA, 2, 0.50);
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    app_FormWrite(hDokument, 37, QStringLiteral("Gotówka"));
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    shot("dokument_road_3_lines");

    EXPECT_EQ(app_Command(QStringLiteral("ZAPISZ")), 0);
    ASSERT_GT(OpenDok.recNo, 0);
    EXPECT_EQ(stored("TYP").left(1), QStringLiteral("S"));
    EXPECT_EQ(stored("DATA"), QStringLiteral("20991230"));
    EXPECT_TRUE(stored("NUMER").isEmpty());
    EXPECT_TRUE(newestViewed().startsWith(QStringLiteral("zapis: ")));
    EXPECT_FALSE(tr4InJournal());
    shot("dokument_road_4_saved");

    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES); // the missing issue date: today
    EXPECT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("Z"));
    EXPECT_EQ(stored("TYP").left(1), QStringLiteral("Z"));
    EXPECT_EQ(stored("DATA"), QStringLiteral("20240315")); // the date asked for, today
    EXPECT_EQ(stored("NUMER"), Num_DokFormat(Num_DokMask(QStringLiteral("V")), 1, QStringLiteral("20240315"), 1));
    // The connected WZ: approved with the number prepared for it, which the invoice keeps as
    // its second number; it shares the invoice's id.
    EXPECT_EQ(stored("TYP").left(3), QStringLiteral("ZWZ"));
    EXPECT_EQ(stored("NUMER2"), Num_DokFormat(Num_DokMask(QStringLiteral("W")), 1, QStringLiteral("20240315"), 1));
    {
        QStringList wz;
        for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
            z4go(hDokument, r);
            if (r == OpenDok.recNo || z4deleted(hDokument) != 0) continue;
            if (z4readLong(hDokument, z4fieldNumber(hDokument, QStringLiteral("IDF"))) != OpenDok.IDF) continue;
            for (const char* f : {"RDOK", "TYP", "NUMER", "DATA"}) {
                const std::int16_t n = z4fieldNumber(hDokument, QString::fromLatin1(f));
                wz << (dbFldKind(hDokument, n).startsWith(QLatin1Char('D')) ? z4readDate(hDokument, n)
                                                                            : z4readChars(hDokument, n).trimmed());
            }
        }
        ASSERT_EQ(wz.size(), 4) << wz.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(wz[0], QStringLiteral("W"));
        EXPECT_EQ(wz[1].left(3), QStringLiteral("ZVZ"));
        EXPECT_EQ(wz[2], stored("NUMER2"));
        EXPECT_EQ(wz[3], QStringLiteral("20240315"));
    }
    EXPECT_TRUE(newestViewed().startsWith(QStringLiteral("zatw.: ")));
    // The cash receipt of the cash sale.
    const std::int32_t idf = OpenDok.IDF;
    QString kp;
    for (std::int32_t r = 1; r <= z4recCount(hKasa); ++r) {
        z4go(hKasa, r);
        if (z4deleted(hKasa) == 0 && z4readLong(hKasa, z4fieldNumber(hKasa, QStringLiteral("IDF"))) == idf)
            kp = z4readChars(hKasa, z4fieldNumber(hKasa, QStringLiteral("TYP"))).trimmed();
    }
    EXPECT_EQ(kp, QStringLiteral("K+N"));
    ASSERT_TRUE(pokesReach(2));
    const QStringList p = pokes();
    EXPECT_EQ(p[0],
              poke(QStringLiteral("RP7GPRINT"), OpenDok.recNo, QStringLiteral("<PR HP1><*F O R Y G I N A Ł*><*P  *>")));
    EXPECT_EQ(p[1], poke(QStringLiteral("RP7GPRINT"), OpenDok.recNo, QStringLiteral("<PR HP2><*F K O P I A*><*P  *>")));
    EXPECT_EQ(OpenDok.printed, 1);
    EXPECT_FALSE(dokBusy);
    shot("dokument_road_5_approved");

    // Printed again: one duplicate without a copy; a preview sends one unmarked command.
    app_Command(QStringLiteral("DRUKUJ"));
    ASSERT_TRUE(pokesReach(3));
    EXPECT_EQ(
        pokes()[2],
        poke(QStringLiteral("RP7GPRINT"), OpenDok.recNo, QStringLiteral("<PR HP1><*P  *> <*F  D U P L I K A T *>")));
    appSettings.PodgladWydruku = true;
    OpenDok.printed = 0;
    app_PrintDokument(0, 0);
    ASSERT_TRUE(pokesReach(4));
    EXPECT_EQ(pokes()[3], poke(QStringLiteral("RP7GVIEW"), OpenDok.recNo, QStringLiteral("<PR HP1><*P  *>")));
    forms::testing::processEvents(200);
    EXPECT_EQ(pokes().size(), 4);
    EXPECT_EQ(OpenDok.printed, 0);
}

// The print panel prints the document the user points at: each of two invoices pointed
// at with the arrow keys in the document list, then the open document, wherever the list's reading
// or the program left DOKUMENT's current record; the list stays on the window after it.
TEST_F(InvoiceRoad, PrintPanelPrintsTheDocumentPickedInTheList)
{
    std::int32_t recs[2] = {};
    for (std::int32_t& rec : recs) {
        newInvoice();
        ASSERT_EQ(app_Command(QStringLiteral("ZAPISZ")), 0);
        rec = OpenDok.recNo;
        ASSERT_GT(rec, 0);
    }
    // A report of the documents program in the reports folder that the panel lists.
    const QString main = reports_.filePath(QStringLiteral("main"));
    ASSERT_TRUE(QDir().mkpath(main + QStringLiteral("/RAPORTY")));
    fl4.mainFolder = main + QStringLiteral("/");
    ASSERT_TRUE(writeReportStub(main + QStringLiteral("/RAPORTY/lista.vqr"), "Lista", (4 << 24) | 1));
    g4reportMask = 1;
    g4printTable = hDokument;
    app_DefLists();
    fnd__ListInit();
    ASSERT_EQ(app_Command(QStringLiteral("DOKTABLE")), 0);
    ASSERT_TRUE(fnd__IsListShown());
    DokTblFrm& w = mainWindow();
    forms::testing::FormDriver driver(w);
    auto* list = qobject_cast<forms::Grid*>(w.control(QStringLiteral("LibList"), 2));
    ASSERT_NE(list, nullptr);
    forms::testing::processEvents();
    const auto rowOf = [&](std::int32_t rec) {
        for (int r = list->fixedRows(); r < list->rows(); ++r)
            if (ll7rowRecord(*list, r) == rec) return r;
        return -1;
    };
    const auto printed = [&](std::int32_t rec) {
        return QStringLiteral("reportdesk POKE <R RP7PRINT,%1 ,%2,%3,")
            .arg(main + QStringLiteral("/RAPORTY/lista.vqr"), dbTableName(hDokument))
            .arg(rec);
    };
    const auto printFromPanel = [&](forms::Control& at) {
        const int before = int(pokes().size());
        t2command(at, QStringLiteral("=PRINT"), 600, 300, 4000);
        forms::testing::processEvents();
        driver.keyCode(QStringLiteral("PrintList"), -1, 13);
        return pokesReach(before + 1) ? pokes().back() : QString();
    };
    int n = 0;
    for (std::int32_t rec : {recs[1], recs[0]}) {
        SCOPED_TRACE(rec);
        const int row = rowOf(rec);
        ASSERT_GE(row, list->fixedRows());
        // Pointed at with the arrow keys (a click on a row opens its document).
        for (int k = 0; k < list->rows() && list->row() != row; ++k) {
            driver.keyCode(QStringLiteral("LibList"), 2, list->row() < row ? 40 : 38);
            forms::testing::processEvents();
        }
        ASSERT_EQ(list->row(), row);
        z4go(hDokument, recs[0] == rec ? recs[1] : recs[0]); // the other one current
        EXPECT_TRUE(printFromPanel(*list).startsWith(printed(rec)));
        EXPECT_TRUE(fnd__IsListShown());
        EXPECT_TRUE(list->visible());
        if (++n == 1) forms::testing::saveScreenshot(w, QStringLiteral("dokument_list_after_print"));
    }
    // The print icon clicked at its place, as the pointer gives it, with a row of the list pointed at: the
    // click leaves the focus on the list, so the list stays and the panel prints its row, as F9 does.
    {
        const int row = rowOf(recs[1]);
        for (int k = 0; k < list->rows() && list->row() != row; ++k) {
            driver.keyCode(QStringLiteral("LibList"), 2, list->row() < row ? 40 : 38);
            forms::testing::processEvents();
        }
        ASSERT_EQ(list->row(), row);
        int icon = -1;
        for (forms::Control* c : w.controlArray(QStringLiteral("FastIcon")))
            if (c->visible() && c->tag().contains(QStringLiteral("=PRINT"))) icon = c->index();
        ASSERT_GE(icon, 0);
        const int before = int(pokes().size());
        ib7seam::clearBoxes();
        driver.clickAt(driver.placeOf(QStringLiteral("FastIcon"), icon));
        forms::testing::processEvents();
        EXPECT_TRUE(fnd__IsListShown());
        driver.keyCode(QStringLiteral("PrintList"), -1, 13);
        ASSERT_TRUE(pokesReach(before + 1))
            << (ib7seam::boxes().empty() ? std::string() : ib7seam::boxes()[0].title.toStdString());
        EXPECT_TRUE(pokes().back().startsWith(printed(recs[1])));
        EXPECT_TRUE(ib7seam::boxes().empty());
        EXPECT_TRUE(fnd__IsListShown());
    }
    // The open document, with the other one current.
    ASSERT_EQ(app_LoadDok(recs[0]), 0);
    z4go(hDokument, recs[1]);
    EXPECT_TRUE(printFromPanel(*w.DTable[1]).startsWith(printed(recs[0])));
    // A new document not saved yet prints nothing, whatever DOKUMENT stands on: the user is
    // told to save it first.
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    ASSERT_EQ(OpenDok.recNo, 0);
    z4go(hDokument, recs[1]);
    ib7seam::clearBoxes();
    const int before = int(pokes().size());
    t2command(*w.DTable[1], QStringLiteral("=PRINT"), 600, 300, 4000);
    forms::testing::processEvents();
    driver.keyCode(QStringLiteral("PrintList"), -1, 13);
    forms::testing::processEvents(200);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Dokument nie jest jeszcze zapisany. Przed wydrukiem trzeba go zapisać."));
    EXPECT_EQ(int(pokes().size()), before);
    fl4.mainFolder.clear();
}

TEST_F(InvoiceRoad, BusyReportManagerSkipsTheCopyAfterItsBound)
{
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240315");
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z"));
    // The report manager stays busy after the first command: the copy waits its bound
    // on the suite clock, is skipped with a message, and the flag is off again.
    ::kill(pid_t(lines().filter(QStringLiteral("reportdesk START")).value(0).section(' ', 2, 2).toLongLong()), SIGKILL);
    rp7resetForTests();
    qputenv("SUITE_DOUBLE_BUSY", "1");
    QFile::remove(log_);
    ASSERT_TRUE(sysproc::startProgram(progs_.path(), QStringLiteral("reportdesk")));
    ASSERT_TRUE(spinUntil([&] { return has(QStringLiteral("reportdesk READY")); }));
    qunsetenv("SUITE_DOUBLE_BUSY");
    appSettings.ParamWydruku = 0;
    OpenDok.printed = 0;
    ib7seam::clearBoxes();
    const std::int64_t before = sysclock::tickMs();
    app_PrintDokument(0, 1);
    EXPECT_GE(sysclock::tickMs() - before, kReportManagerWaitMs);
    EXPECT_TRUE(titles().contains(
        QStringLiteral("Menedżer wydruków jest zajęty zbyt długo, kolejny wydruk dokumentu został pominięty.")));
    EXPECT_FALSE(dokBusy);
}

// The invoice printed by Ctrl+D through the real report manager, a process of its own in
// a program folder whose settings name this test's data folder: its engine reads the
// approved invoice from the table and prints the original on the slot's first printer and
// the copy on its second, each into a PDF file of the manager's local folder.
class RealReportDesk : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        ASSERT_TRUE(run_.isValid() && progs_.isValid());
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        rp7resetForTests();
        const QString prog = progs_.path() + QLatin1Char('/');
        ASSERT_TRUE(QDir(prog).mkpath(QStringLiteral("RAPORTY")) && QDir(prog).mkpath(QStringLiteral("TEMP")));
        pl7setProgramFolder(progs_.path());
        appSettings.Katalog = prog + QStringLiteral("RAPORTY/");
        const int slot = app_PrintIndex(QStringLiteral("V"), 0);
        ASSERT_GT(slot, 0);
        appSettings.Wydruk[static_cast<std::size_t>(slot)] = QStringLiteral("t_v1,HP1,HP2");
        appSettings.SzybkiDruk = false;
        // The invoice's definition (its number and gross amount), written by the report
        // manager's test program.
        QProcess reports;
        reports.start(QStringLiteral(REPORTDESK_TEST_REPORTS), {prog + QStringLiteral("RAPORTY")});
        ASSERT_TRUE(reports.waitForFinished(60000) && reports.exitCode() == 0);
        const QString data = QDir(dataPath).absolutePath();
        writeFile(prog + QStringLiteral("Solvshell.ini"),
                  cp1250::fromUnicode(QStringLiteral("[Solvanta]\r\nKatalogDanych=%1\\\r\nKatalogIndeksów=%1\\\r\n"
                                                     "KatalogLokalny=%2TEMP\\\r\n")
                                          .arg(data, prog)));
        // The program and the shared libraries it finds beside itself, hard links: the
        // program takes the folder it stands in as its program folder.
        const QDir bin = QFileInfo(QStringLiteral(REPORTDESK_EXE)).absoluteDir();
        for (const QString& f : bin.entryList({QStringLiteral("reportdesk"), QStringLiteral("*.so")}, QDir::Files))
            ASSERT_EQ(::link(QFile::encodeName(bin.filePath(f)).constData(), QFile::encodeName(prog + f).constData()),
                      0);
        // The slot's two printers, of the test's own: each writes its PDF file.
        // Its message boxes are logged and answered at once.
        writeFile(prog + QStringLiteral("boxes.txt"), QByteArray("OK\n"));
        ASSERT_TRUE(desk_.start(prog + QStringLiteral("reportdesk"), {},
                                {QStringLiteral("REPORTDESK_PRINTERS=HP1;HP2"),
                                 QStringLiteral("SUITE_IB7_SCRIPT=") + prog + QStringLiteral("boxes.txt"),
                                 QStringLiteral("SUITE_IB7_LOG=") + prog + QStringLiteral("boxes.log")}));
        // Waited for in real time: the suite clock of this test moves at the waits.
        const QString topic = dde::socketPath(QStringLiteral("reportdesk"), QStringLiteral("DDETalk"));
        ASSERT_TRUE(spinUntil([&] { return dde::probeServer(topic, 1000).isOk(); }));
    }
    void TearDown() override
    {
        // The manager ends with the suite manager's end; none here: ended as a process.
        if (desk_.running()) desk_.kill();
        if (oldRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        Dispatcher::TearDown();
    }
    // The texts of the PDF files written so far, in their order.
    QStringList printed() const
    {
        QStringList out;
        for (int n = 1;; ++n) {
            const QString f = progs_.filePath(QStringLiteral("TEMP/reportdesk-%1.pdf").arg(n));
            if (!QFileInfo::exists(f)) break;
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {f, QStringLiteral("-")});
            if (!p.waitForFinished(60000)) break;
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            if (!text.trimmed().isEmpty()) out << text;
        }
        return out;
    }

    QTemporaryDir run_, progs_;
    QByteArray oldRuntime_;
    testsupport::PeerProcess desk_;
};

TEST_F(RealReportDesk, ThePrintCommandPrintsTheOriginalAndItsCopyToPdf)
{
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240315");
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z"));
    const QString number = stored("NUMER");
    ASSERT_FALSE(number.isEmpty());
    ib7seam::clearBoxes();
    // The command of the print button and of its key Ctrl+D.
    ASSERT_EQ(app_Command(QStringLiteral("DRUKUJ")), 0);
    ASSERT_TRUE(spinUntil([&] { return printed().size() >= 2; }))
        << printed().join(QLatin1Char('|')).toStdString() << " boxes " << titles().join(QLatin1Char('|')).toStdString()
        << " files " << QDir(progs_.filePath(QStringLiteral("TEMP"))).entryList().join(QLatin1Char(' ')).toStdString()
        << " printed " << OpenDok.printed << " desk boxes "
        << QString::fromUtf8(bytesOf(progs_.filePath(QStringLiteral("boxes.log")))).toStdString();
    const QStringList pdf = printed();
    ASSERT_EQ(pdf.size(), 2);
    for (const QString& t : pdf) {
        EXPECT_TRUE(t.contains(QStringLiteral("Faktura VAT nr ") + number)) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Do zapłaty"))) << t.toStdString();
    }
    // The copy is poked while the original is generated: each reads its own command
    // ("O R Y G I N A Ł", "K O P I A"; the text reader joins the spaced letters).
    EXPECT_TRUE(pdf[0].contains(QStringLiteral("ORYGINAŁ")) && !pdf[0].contains(QStringLiteral("KOPIA")))
        << pdf[0].toStdString();
    EXPECT_TRUE(pdf[1].contains(QStringLiteral("KOPIA"))) << pdf[1].toStdString();
    EXPECT_EQ(OpenDok.printed, 1);
    EXPECT_TRUE(titles().isEmpty()) << titles().join(QLatin1Char('|')).toStdString();
    // The original as a person sees it.
    QProcess png;
    png.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
               progs_.filePath(QStringLiteral("TEMP/reportdesk-1.pdf")),
               forms::testing::screenshotDir() + QStringLiteral("/dokument_invoice_printed")});
    EXPECT_TRUE(png.waitForFinished(60000) && png.exitCode() == 0);
}

TEST_F(Dispatcher, CommandWordsAndTheirEdgeCases)
{
    // "=NOWY" and "nowy" act as NOWY.
    for (const char* word : {"=NOWY", "nowy"}) {
        dok__SetEmpty();
        EXPECT_EQ(app_Command(QString::fromLatin1(word)), 0);
        EXPECT_TRUE(dok__IsLoaded()) << word;
        EXPECT_EQ(OpenDok.RDOK, QStringLiteral("V"));
    }
    // A command while a print runs, or while the framework lets a redraw's pending window
    // messages through, answers 1 and does nothing.
    for (bool* busy : {&dokBusy, &fr7unlockPending}) {
        dok__SetEmpty();
        *busy = true;
        EXPECT_EQ(app_Command(QStringLiteral("NOWY")), 1);
        EXPECT_FALSE(dok__IsLoaded());
        *busy = false;
    }
    // "KOREKTA" on a saved-state document only beeps: no question, no correction.
    newInvoice();
    ASSERT_EQ(app_Command(QStringLiteral("ZAPISZ")), 0);
    ib7seam::clearBoxes();
    EXPECT_EQ(app_Command(QStringLiteral("KOREKTA")), 0);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("V"));
    EXPECT_TRUE(titles().isEmpty());
    // Saving while the document is unchanged asks nothing; a locked one counts as No.
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    OpenDok.locked = 1;
    EXPECT_EQ(app_SaveDok(0), 0);
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(OpenDok.dokFlags & 2, 0);
    OpenDok.locked = 0;
    // Cancel to the save question: -1, the edit state kept.
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    ib7seam::answer(IB7_CANCEL);
    EXPECT_EQ(app_SaveDok(0), -1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("\n\rDokument był modyfikowany, czy zapisać go ?"));
    EXPECT_NE(OpenDok.dokFlags & 2, 0);
    // A document that was never saved is only released by the deletion.
    newInvoice();
    EXPECT_EQ(app_DeleteDok(), -1);
    EXPECT_FALSE(dok__IsLoaded());
}

TEST_F(Dispatcher, FakturaOnAnUnapprovedWzAsksApprovesThenAsksTheKind)
{
    appSettings.AutoDokument = 0; // the WZ makes no sales document of itself
    app_SettingsToEngine();
    appSettings.ActiveDok = QStringLiteral("W");
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    ASSERT_EQ(OpenDok.RDOK, QStringLiteral("W"));
    // A contractor without a NIP: only a bill can be made, after its question.
    z4go(hOsoby, 1);
    ASSERT_EQ(z4lockCurrent(hOsoby), 0);
    z4writeStr(QString(), hOsoby, 10);
    z4flushRec(hOsoby);
    z4unlock(hOsoby);
    ASSERT_EQ(dok__SetOsoba(ids::client), 0);
    c7readRow(kFormDok, hOsoby, OpenDok.partyRecNo);
    savescene::addLine(ids::goodsA, 1, 0.50);
    g7ReadTable(dokLinesTable, false);
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    ASSERT_EQ(app_SaveDok(1), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("S"));
    const std::int32_t wz = OpenDok.recNo;
    ASSERT_GT(wz, 0);
    ib7seam::clearBoxes();
    appSettings.ParamRoboczeProgramu = 16; // would ask before an approval: off for this one
    ib7seam::answer(IB7_YES); // approve, then make the sales document
    ib7seam::answer(IB7_YES); // the missing issue date: today
    ib7seam::answer(IB7_YES); // only a bill
    app_Command(QStringLiteral("FAKTURA"));
    // The bill made of the WZ is the open document now; the WZ is stored approved, numbered.
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("R"));
    ASSERT_EQ(z4go(hDokument, wz), 0);
    EXPECT_EQ(z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("TYP"))).left(1), QStringLiteral("Z"));
    EXPECT_FALSE(z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER"))).trimmed().isEmpty());
    EXPECT_EQ(appSettings.ParamRoboczeProgramu, 16);
    const QStringList t = titles();
    ASSERT_GE(t.size(), 2);
    EXPECT_TRUE(t.front().startsWith(QStringLiteral("Bieżący dokument zostanie zatwierdzony")))
        << t.front().toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Czy potwierdzasz zatwierdzenie dokumentu?")));
    EXPECT_EQ(t.back(),
              QStringLiteral("Dany kontrahent nie ma numeru NIP, możliwe jest tylko utworzenie rachunku "
                             "uproszczonego. Czy kontynuować."));
    // Refusing the first question changes nothing.
    app_SelectDokKind(QStringLiteral("W"), false); // back from the bill's kind
    newInvoice("W");
    ASSERT_EQ(app_SaveDok(1), 0);
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    app_Command(QStringLiteral("FAKTURA"));
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("S"));
    EXPECT_EQ(titles().size(), 1);
}

TEST_F(Dispatcher, DateBeforeTheLastNumberedStopsTheApprovalAndASaveGetsItsDateBack)
{
    auto approveOn = [&](const char* date) {
        newInvoice();
        OpenDok.DATA = QString::fromLatin1(date);
        EXPECT_EQ(app_ApproveDok(), 0);
        EXPECT_EQ(OpenDok.dokState, QStringLiteral("Z"));
        return OpenDok.recNo;
    };
    const std::int32_t first = approveOn("20240320");
    approveOn("20240325");
    // One of 15 March cannot be approved after them.
    newInvoice();
    ASSERT_EQ(app_SaveDok(1), 0);
    OpenDok.DATA = QStringLiteral("20240315");
    ib7seam::clearBoxes();
    EXPECT_NE(app_ApproveDok(), 0);
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("S"));
    EXPECT_TRUE(
        titles().contains(QStringLiteral("System nie może już przyjąć daty 15.03.2024 gdyż został już wystawiony "
                                         "dokument z datą późniejszą (25.03.2024).")))
        << titles().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(tr4InJournal());
    // The first one saved with another date: the stored date comes back.
    if ((OpenDok.dokFlags & 2) != 0) ib7seam::answer(IB7_NO); // the refused one is not saved again
    ASSERT_EQ(app_LoadDok(first), 0);
    ASSERT_EQ(OpenDok.DATA, QStringLiteral("20240320"));
    OpenDok.DATA = QStringLiteral("20240322");
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    ib7seam::clearBoxes();
    EXPECT_EQ(app_SaveDok(1), -1);
    EXPECT_TRUE(titles().contains(QStringLiteral("Zmiana daty na tym dokumencie nie jest już możliwa.")));
    EXPECT_EQ(OpenDok.DATA, QStringLiteral("20240320"));
    EXPECT_EQ(stored("DATA"), QStringLiteral("20240320"));
    EXPECT_FALSE(tr4InJournal());
}

// A save that fails inside the engine (a write of the line save could not be done, once
// its lines are written) is rolled back at once: the message, no record left, the document
// kept as it was.
TEST_F(Dispatcher, SaveFailingInTheEngineIsRolledBackAtOnce)
{
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240315");
    const std::int32_t records = z4recCount(hDokument);
    // The failure comes at the save's progress note that its lines are written: the
    // window's own progress hook runs on, the failure added after it.
    const DokWindowHooks own = dok__hooks();
    DokWindowHooks hooks = own;
    hooks.progress = [shown = own.progress](const QString& text) {
        if (shown) shown(text);
        if (text == trtext::linesProgress + QStringLiteral(" 100%")) zap4SaveFailed();
    };
    dok__setHooks(hooks);
    ib7seam::clearBoxes();
    EXPECT_NE(app_ApproveDok(), 0);
    dok__setHooks(own);
    EXPECT_TRUE(titles().contains(trtext::saveFailed)) << titles().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(tr4InJournal());
    EXPECT_EQ(OpenDok.recNo, 0);
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("S"));
    EXPECT_EQ(dokLines.count, 1);
    // The appended record was taken back.
    for (std::int32_t r = records + 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        EXPECT_NE(z4deleted(hDokument), 0);
    }
}

// Another workstation holds the save lock: the approval asks whom it waits for; refused,
// nothing is numbered. Approving after it gives the next number, distinct from the one
// the other station's approval took.
TEST_F(Dispatcher, TwoWorkstationsApprovingOneKind)
{
    testsupport::PeerProcess holder;
    startPeer(holder);
    ASSERT_EQ(holder.ask(QStringLiteral("hold 1 NOWAK")), QStringLiteral("taken 0"));
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240315");
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO); // the save lock's question: do not try again
    EXPECT_NE(app_ApproveDok(), 0);
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("S"));
    EXPECT_TRUE(OpenDok.NUMER.isEmpty());
    bool asked = false;
    for (const auto& b : ib7seam::boxes())
        if (b.title == trtext::saveLockTitle) {
            asked = true;
            EXPECT_TRUE(b.description.contains(QStringLiteral("NOWAK, stanowisko STAN2")))
                << b.description.toStdString();
        }
    EXPECT_TRUE(asked);
    ASSERT_EQ(holder.ask(QStringLiteral("end")).left(5), QStringLiteral("ended"));

    // The other workstation approves an invoice of its own, then this one approves. The
    // data set's stock order is chosen first (first in, first out), as at its first start,
    // so that the other station finds it made.
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_YES);
    his4LoadFifoLifo();
    ASSERT_TRUE(his4IsFifo());
    testsupport::PeerProcess other;
    ASSERT_TRUE(
        other.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN3"), QStringLiteral("Demo")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    const QString theirs = other.ask(QStringLiteral("invoice 1 2"));
    ASSERT_TRUE(theirs.startsWith(QStringLiteral("saved 0 "))) << theirs.toStdString();
    ib7seam::clearBoxes();
    ASSERT_EQ(app_ApproveDok(), 0) << titles().join(QStringLiteral(" | ")).toStdString();
    const std::int32_t theirRec = theirs.section(' ', 2, 2).toInt();
    z4refresh(0);
    z4go(hDokument, theirRec);
    const QString theirNumber = z4readChars(hDokument, 11).trimmed();
    EXPECT_FALSE(theirNumber.isEmpty());
    EXPECT_FALSE(OpenDok.NUMER.isEmpty());
    EXPECT_NE(OpenDok.NUMER, theirNumber);
}

// The window's approval refused (a date before the last numbered invoice) keeps its edit
// locks while the window goes on editing: another workstation takes neither the invoice's
// record nor its contractor's. Should the locks go nonetheless (a lock lost with the
// workstation's connection) and another workstation approve the same invoice, the window's
// next save of its stale copy is refused with the message of a document changed elsewhere,
// the editing ends and the window shows the invoice as stored: the other station's
// approval stands.
TEST_F(Dispatcher, ASaveOfADocumentAnotherStationApprovedMeanwhileShowsItAgain)
{
    ib7seam::answer(IB7_YES); // the data set's stock order, first in, first out
    ib7seam::answer(IB7_YES);
    his4LoadFifoLifo();
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240314");
    ASSERT_EQ(app_ApproveDok(), 0);
    newInvoice();
    ASSERT_EQ(app_SaveDok(1), 0);
    const std::int32_t rec = OpenDok.recNo;
    OpenDok.DATA = QStringLiteral("20240310");
    EXPECT_NE(app_ApproveDok(), 0);
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("S"));

    testsupport::PeerProcess other;
    ASSERT_TRUE(
        other.start(QStringLiteral("save_peer"), {dir.path(), QStringLiteral("STAN3"), QStringLiteral("Demo")}));
    ASSERT_EQ(other.readLine().value_or(QString()), QStringLiteral("ready"));
    ASSERT_EQ(other.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_NE(OpenDok.dokFlags & 2, 0); // still being edited
    EXPECT_NE(other.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), QStringLiteral("locked 0"));
    ASSERT_GT(OpenDok.partyRecNo, 0);
    EXPECT_NE(other.ask(QStringLiteral("lock OSOBY %1").arg(OpenDok.partyRecNo)), QStringLiteral("locked 0"));
    z4unlockAll();
    ASSERT_EQ(other.ask(QStringLiteral("approve %1").arg(rec)), QStringLiteral("saved 0 %1").arg(rec));
    other.finish();
    z4refresh(0);
    const QString check = stored("CHECK"), number = stored("NUMER");
    ASSERT_FALSE(number.isEmpty());

    OpenDok.DATA = QStringLiteral("20240315");
    ib7seam::clearBoxes();
    EXPECT_EQ(app_SaveDok(1), -1);
    EXPECT_TRUE(titles().contains(trtext::documentChanged)) << titles().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(OpenDok.dokFlags & 2, 0);
    EXPECT_EQ(OpenDok.recNo, rec);
    EXPECT_EQ(OpenDok.dokState, QStringLiteral("Z"));
    EXPECT_EQ(OpenDok.NUMER.trimmed(), number);
    EXPECT_EQ(stored("CHECK"), check);
    EXPECT_EQ(stored("NUMER"), number);
    EXPECT_FALSE(tr4InJournal());
}

// A transfer out saved from the window takes its id and the one below it, for its
// transfer in, in one step of the counter: approved, its transfer in has that id of its own
// and the document saved before it stays as it was.
TEST_F(Dispatcher, ATransferOutSavedAndApprovedInTheWindowKeepsTheIdBelowForItsTransferIn)
{
    newInvoice();
    OpenDok.DATA = QStringLiteral("20240315");
    ASSERT_EQ(app_SaveDok(1), 0);
    const std::int32_t invoice = OpenDok.recNo, invoiceId = OpenDok.IDF;
    z4go(hDokument, invoice);
    const QString invoiceRecord = z4readRecord(hDokument);
    const std::int32_t invoiceLines = z4recCount(hTowDok);

    appSettings.ActiveDok = QStringLiteral("O");
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    ASSERT_EQ(OpenDok.RDOK, QStringLiteral("O"));
    app_MagTargetCheck(30, QStringLiteral("Sklep")); // the target typed by its name
    ASSERT_EQ(OpenDok.idm2, ids::magShop);
    savescene::addLine(ids::goodsA, 3, 0.50);
    savescene::addLine(ids::goodsB, 1, 0.20);
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    app_FormWrite(hDokument, 40, QStringLiteral("15.03.2024"));
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    const Money shop0 = savescene::stockOf(ids::goodsA, ids::magShop).physical;
    ASSERT_EQ(app_SaveDok(1), 0) << titles().join(" | ").toStdString();
    const std::int32_t transfer = OpenDok.recNo, id = OpenDok.IDF;
    ASSERT_GT(transfer, invoice);
    EXPECT_EQ(id, invoiceId + 2); // the id below it stays free
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES); // a saved document has no issue date yet: today
    ASSERT_EQ(app_ApproveDok(), 0) << titles().join(" | ").toStdString();
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z"));

    // The transfer in: a record of its own with the id below, pointing back, its lines in
    // the shop.
    std::vector<std::int32_t> in;
    for (std::int32_t r = 1; r <= z4recCount(hDokument); ++r) {
        z4go(hDokument, r);
        if (z4deleted(hDokument) == 0 && z4readLong(hDokument, 2) == id - 1) in.push_back(r);
    }
    ASSERT_EQ(in.size(), 1u);
    EXPECT_NE(in[0], invoice);
    z4go(hDokument, in[0]);
    EXPECT_EQ(z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("RDOK"))).trimmed(), QStringLiteral("Y"));
    EXPECT_EQ(z4readLong(hDokument, 3), id);
    EXPECT_FALSE(z4readChars(hDokument, z4fieldNumber(hDokument, QStringLiteral("NUMER"))).trimmed().isEmpty());
    int inLines = 0;
    for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) == 0 && z4readLong(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("IDF"))) == id - 1) {
            ++inLines;
            EXPECT_EQ(z4readLong(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("IDM"))), ids::magShop);
        }
    }
    EXPECT_EQ(inLines, 2);
    EXPECT_EQ(savescene::stockOf(ids::goodsA, ids::magShop).physical, shop0 + savescene::amountOf(3));
    // The invoice saved before it, and its lines, are untouched.
    z4go(hDokument, invoice);
    EXPECT_EQ(z4readRecord(hDokument), invoiceRecord);
    for (std::int32_t r = 1; r <= invoiceLines; ++r) {
        z4go(hTowDok, r);
        if (z4deleted(hTowDok) == 0) {
            EXPECT_NE(z4readLong(hTowDok, z4fieldNumber(hTowDok, QStringLiteral("IDF"))), id - 1) << r;
        }
    }
    EXPECT_FALSE(tr4InJournal());
}

TEST_F(Dispatcher, ReportSectionsAndSelectionText)
{
    EXPECT_EQ(app_ReportName(QStringLiteral("Jan <*F KOPIA*> Nowak")), QStringLiteral("Jan F KOPIA Nowak"));
    EXPECT_EQ(app_PrintSelection(), QStringLiteral("<*R DokTyp,BP,BP *><*D Paragony*>"));
    // The issuer on the printout: another user's name unscrambled with a point, without
    // what would open or close a section; the current user's own document names the user.
    appSettings.ParamWydruku = 128;
    newInvoice();
    ASSERT_EQ(app_SaveDok(1), 0);
    EXPECT_EQ(app_PrintSigner(), QStringLiteral("Jan Demo"));
    z4go(hDokument, OpenDok.recNo);
    ASSERT_EQ(z4lockCurrent(hDokument), 0);
    z4writeStr(a4scrambleName(QStringLiteral("Demo<*>x")), hDokument, 29);
    z4flushRec(hDokument);
    z4unlock(hDokument);
    EXPECT_EQ(app_PrintSigner(), QStringLiteral("DEMOX."));
    // A list with a range names its tag, bounds and the kind's plural title.
    QString tag = QStringLiteral("DokTyp");
    const QString key = dbf4keyDokTyp(fl4.branchId, QStringLiteral("V"), QString());
    ASSERT_EQ(z4setRange(hDokument, 1, tag, key, key), 0);
    EXPECT_EQ(app_PrintSelection(),
              QStringLiteral("<*R DokTyp, ") + key.toUpper() + QStringLiteral(", ") + key.toUpper()
                  + QStringLiteral("*><*D ") + df4kindText(QStringLiteral("V"), 4) + QStringLiteral("*>"));
    z4setRange(hDokument, 0, tag, QString(), QString());
}

} // namespace

// The storekeeper's road: a purchase document with the supplier's number and date typed
// under it, approved; its receipt made by "PZ" and approved. The supplier's date stands in
// both documents, and every goods card keeps its retail prices (the receipt's lines priced
// from the card as a receipt typed by hand is).
TEST_F(Dispatcher, AReceiptMadeFromAPurchaseKeepsTheSupplierDateAndTheRetailPrices)
{
    vat4SetRate(2, QStringLiteral("22%"), Money::fromWhole(22), true); // the cards' gross prices
    // Goods B's retail net price is not its gross one less VAT (0,24 / 1,22 = 0,20): it stays.
    ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsB)), 0);
    z4lockCurrent(hTowHurt);
    z4writeDouble(0.21, hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("CENADET")));
    z4flush(hTowHurt);
    appSettings.ActiveDok = QStringLiteral("D");
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    ASSERT_EQ(OpenDok.RDOK, QStringLiteral("D"));
    ASSERT_EQ(dok__SetOsoba(ids::supplier), 0);
    c7readRow(kFormDok, hOsoby, OpenDok.partyRecNo);
    savescene::addLine(ids::goodsA, 10, 0.40);
    savescene::addLine(ids::goodsB, 5, 0.15);
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    OpenDok.DATA = QStringLiteral("20240315");
    app_FormWrite(hDokument, 12, QStringLiteral("FZ 7/2024"));
    app_FormWrite(hDokument, 15, QStringLiteral("13.03.2024"));
    app_FormWrite(hDokument, 37, QStringLiteral("Gotówka"));
    app_FormWrite(hDokument, 40, QStringLiteral("29.03.2024"));
    OpenDok.NUMER2 = QStringLiteral("FZ 7/2024");
    OpenDok.DATA2 = QStringLiteral("20240313");
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0) << titles().join(" | ").toStdString();
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z")) << titles().join(" | ").toStdString();
    const std::int32_t purchase = OpenDok.recNo, id = OpenDok.IDF;
    EXPECT_EQ(stored("DATA2"), QStringLiteral("20240313"));

    ib7seam::clearBoxes();
    ASSERT_EQ(app_Command(QStringLiteral("PZ")), 0);
    ASSERT_EQ(OpenDok.RDOK, QStringLiteral("P")) << titles().join(" | ").toStdString();
    EXPECT_EQ(OpenDok.DATA2, QStringLiteral("20240313"));
    EXPECT_EQ(OpenDok.NUMER2, QStringLiteral("FZ 7/2024"));
    ib7seam::answer(IB7_YES); // the receipt's own issue date: today
    ASSERT_EQ(app_Command(QStringLiteral("ZATWIERDZ")), 0) << titles().join(" | ").toStdString();
    ASSERT_EQ(OpenDok.dokState, QStringLiteral("Z")) << titles().join(" | ").toStdString();
    ASSERT_NE(OpenDok.recNo, purchase);
    EXPECT_EQ(OpenDok.IDF, id);
    EXPECT_EQ(stored("DATA2"), QStringLiteral("20240313"));
    z4go(hDokument, purchase);
    EXPECT_EQ(z4readDate(hDokument, z4fieldNumber(hDokument, QStringLiteral("DATA2"))), QStringLiteral("20240313"));
    // The cards: the wholesale price from the receipt, the retail prices as they were.
    struct Card {
        std::int32_t goods;
        double retailNet, retailGross;
    };
    for (const Card& c : {Card{ids::goodsA, 0.50, 0.61}, Card{ids::goodsB, 0.21, 0.24}}) {
        SCOPED_TRACE(c.goods);
        ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, c.goods)), 0);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("CENADET"))), c.retailNet);
        EXPECT_DOUBLE_EQ(z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("CENADETB"))), c.retailGross);
    }
    EXPECT_FALSE(tr4InJournal());
}

// A new receipt is priced, labelled and stored with the sale-price kind its parameters
// answer: the built-in working set's net prices, or gross when the user ticks it.
TEST_F(Dispatcher, ANewReceiptTakesTheSalePriceKindOfItsParameters)
{
    fr7seam::enable();
    struct Case {
        bool tickGross;
        std::int16_t net;
        const char* label;
    };
    for (const Case& c : {Case{false, 1, "ceny sprz.netto"}, Case{true, 0, "ceny sprz.brutto"}}) {
        SCOPED_TRACE(c.tickGross);
        if (c.tickGross) ASSERT_TRUE(fr7seam::step(QStringLiteral("AskPz click BruttoOpt")));
        ASSERT_TRUE(fr7seam::step(QStringLiteral("AskPz command =OK")));
        appSettings.ActiveDok = QStringLiteral("P");
        if ((OpenDok.dokFlags & 2) != 0) ib7seam::answer(IB7_NO);
        ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0) << titles().join(" | ").toStdString();
        ASSERT_EQ(OpenDok.RDOK, QStringLiteral("P"));
        EXPECT_EQ(OpenDok.netSalePrices, c.net);
        EXPECT_EQ((OpenDok.rozlCode.at(1).unicode() - 48) & 1, 1 - c.net);
        const QString status = app_DokStatusText(OpenDok, false, 0);
        EXPECT_TRUE(status.contains(QString::fromLatin1(c.label))) << status.toStdString();
    }
}
