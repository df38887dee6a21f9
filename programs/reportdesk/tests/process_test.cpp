// The report manager as its own process, as the suite starts it: it serves "DDETalk",
// takes a poked command, prints the job to PDF, tells the calling program and ends with
// the suite manager's "THEEND", writing its settings.

#include "platform/dde/dde.h"
#include "platform/forms/testing/formtester.h"
#include "platform/testsupport/files.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/engine/c4.h"
#include "platform/text/ini.h"
#include "report/engine/report_builder.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>

using testsupport::PeerProcess;

namespace {

bool placeProgram(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    return QFile::copy(from, to) && QFile(to).setPermissions(QFile(from).permissions());
}

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class ReportDeskProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(run.isValid() && dir.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        root = dir.path() + QLatin1Char('/');
        for (const char* sub : {"RAPORTY", "TEMP", "DANE", "SYSTEM"}) QDir(root).mkpath(QString::fromLatin1(sub));
        ReportBuilder b;
        b.title("Zestawienie");
        const int band = b.band(1, 1000);
        b.cell(band, 0, 0, 8000, 600, "Wydruk z kolejki");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/X.vqr")).toStdString()));
        writeFile(root + QStringLiteral("Solvshell.ini"), cp1250::fromUnicode(QStringLiteral("[MIRVA]\r\n") + mirva));
        const QString dbl = PeerProcess::testProgram(QStringLiteral("ui_dde_double"));
        ASSERT_TRUE(placeProgram(dbl, root + QStringLiteral("Solvshell")));
        ASSERT_TRUE(placeProgram(dbl, root + QStringLiteral("Dokument")));
        if (tipServer) {
            // The tip server, as a double that writes down what it is told.
            ASSERT_TRUE(placeProgram(dbl, root + QStringLiteral("tipserver")));
            ASSERT_TRUE(tips.start(root + QStringLiteral("tipserver"), {},
                                   {QStringLiteral("SUITE_DOUBLE_LOG=") + root + QStringLiteral("tips.log")}));
            ASSERT_TRUE(pl7waitForServer(QStringLiteral("tipserver"), QStringLiteral("PlugT"), 120000));
        }
        ASSERT_TRUE(placeProgram(QStringLiteral(REPORTDESK_EXE), root + QStringLiteral("reportdesk")));
        // The shared libraries the program finds beside itself.
        const QDir bin = QFileInfo(QStringLiteral(REPORTDESK_EXE)).absoluteDir();
        for (const QString& lib : bin.entryList({QStringLiteral("*.so")}, QDir::Files))
            ASSERT_TRUE(placeProgram(bin.filePath(lib), root + lib));
        ASSERT_TRUE(shell.start(root + QStringLiteral("Solvshell")));
        ASSERT_TRUE(pl7waitForServer(QStringLiteral("Solvshell"), QStringLiteral("PlugT"), 120000));
        ASSERT_TRUE(caller.start(root + QStringLiteral("Dokument")));
        ASSERT_TRUE(pl7waitForServer(QStringLiteral("Dokument"), QStringLiteral("PlugT"), 120000));
        QStringList env = deskEnv;
        env << QStringLiteral("REPORTDESK_PRINTERS=Biuro;Magazyn");
        if (!boxAnswers.isEmpty()) {
            writeFile(root + QStringLiteral("boxes.txt"), boxAnswers.join(QLatin1Char('\n')).toUtf8());
            env << QStringLiteral("SUITE_IB7_SCRIPT=") + root + QStringLiteral("boxes.txt")
                << QStringLiteral("SUITE_IB7_LOG=") + root + QStringLiteral("boxes.log");
        }
        ASSERT_TRUE(desk.start(root + QStringLiteral("reportdesk"), {}, env));
        ASSERT_TRUE(pl7waitForServer(QStringLiteral("reportdesk"), QStringLiteral("DDETalk"), 120000));
    }
    void TearDown() override
    {
        if (desk.running()) desk.kill();
        if (caller.running()) caller.kill();
        if (shell.running()) shell.kill();
        if (tips.running()) tips.kill();
    }

    // The suite manager's end of the suite, as its bar's "Koniec" broadcasts it.
    void endSuite() { tellSuite(QStringLiteral("BROADCAST")); }
    // A command to the suite manager (its double).
    void tellSuite(const QString& command)
    {
        dde::ClientLink bar;
        bar.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
        ASSERT_TRUE(bar.setLinkItem(QStringLiteral("TalkMaster")));
        ASSERT_TRUE(bar.setLinkMode(2));
        (void)bar.linkExecute(command);
    }
    std::vector<ib7seam::Box> boxes() const { return ib7seam::readLog(root + QStringLiteral("boxes.log")); }

    // The message boxes the manager's boxes are answered with (its box seam), "" none.
    QStringList boxAnswers;
    QStringList deskEnv; // more of the manager's environment
    QString mirva; // more of the settings' [MIRVA] section
    bool tipServer = false; // a tip server runs
    QTemporaryDir run;
    QTemporaryDir dir{QFileInfo(QStringLiteral(REPORTDESK_EXE)).absolutePath() + QStringLiteral("/desk-XXXXXX")};
    QString root;
    PeerProcess shell, caller, desk, tips;
};

TEST_F(ReportDeskProcess, APokedJobIsPrintedTheCallerToldAndTheSuiteEndsIt)
{
    // The calling program's answer item, watched as its report link would not: to see
    // the talk-back arrive.
    dde::ClientLink talk;
    talk.setLinkTopic(QStringLiteral("Dokument|PlugT"));
    ASSERT_TRUE(talk.setLinkItem(QStringLiteral("TalkMaster")));
    ASSERT_TRUE(talk.setLinkMode(1));

    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("PrCommand")));
    ASSERT_TRUE(link.setLinkMode(2));
    ASSERT_TRUE(link.linkRequest());
    ASSERT_EQ(link.value(), QStringLiteral("?"));
    // An outside report is dropped; the item reads "?" again.
    link.setValue(QStringLiteral("<R RP7GPRINT,") + root + QStringLiteral("DANE/X.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(link.linkRequest());
    EXPECT_EQ(link.value(), QStringLiteral("?"));
    // A print job with its printer.
    link.setValue(QStringLiteral("<R RP7GPRINT,X.vqr , , 0,Dokument,0> <PR magazyn>"));
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(link.linkRequest());
    EXPECT_EQ(link.value(), QStringLiteral("?"));
    const QString pdf = root + QStringLiteral("TEMP/reportdesk-1.pdf");
    ASSERT_TRUE(
        forms::testing::waitUntil([&] { return QFileInfo(pdf).size() > 0 && talk.value() == "ACTIVE"; }, 120000))
        << "talk-back: " << talk.value().toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Wydruk z kolejki")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("TEMP/reportdesk-2.pdf"))) << "the outside path ran no job";
    // A report in a folder whose name holds "(", as the documents program sends its path.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("RAPORTY/Faktury (2026)")));
    ReportBuilder yearly;
    yearly.title("Faktury roczne");
    yearly.cell(yearly.band(1, 1000), 0, 0, 8000, 600, "Faktury z folderu roku");
    ASSERT_TRUE(yearly.save((root + QStringLiteral("RAPORTY/Faktury (2026)/F.vqr")).toStdString()));
    link.setValue(QStringLiteral("<R RP7GPRINT,Faktury (2026)\\F.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(link.linkPoke());
    const auto printedYearly = [&] {
        for (const QString& f : QDir(root + QStringLiteral("TEMP")).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            if (pdfText(root + QStringLiteral("TEMP/") + f).contains(QStringLiteral("Faktury z folderu roku")))
                return true;
        return false;
    };
    EXPECT_TRUE(forms::testing::waitUntil(printedYearly, 120000));

    // The suite's end is announced while no manager runs; a program's print at its end
    // starts one, and the suite manager ends it as soon as that program has ended: the
    // manager started after the announcement prints the job before it ends.
    desk.kill();
    ReportBuilder last;
    last.title("Na koniec");
    last.cell(last.band(1, 1000), 0, 0, 8000, 600, "Wydruk z konca pracy");
    ASSERT_TRUE(last.save((root + QStringLiteral("RAPORTY/K.vqr")).toStdString()));
    tellSuite(QStringLiteral("ANNOUNCE"));
    ASSERT_TRUE(desk.start(root + QStringLiteral("reportdesk"), {}, {QStringLiteral("REPORTDESK_PRINTERS=Biuro")}));
    ASSERT_TRUE(pl7waitForServer(QStringLiteral("reportdesk"), QStringLiteral("DDETalk"), 120000));
    dde::ClientLink again;
    again.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
    ASSERT_TRUE(again.setLinkItem(QStringLiteral("PrCommand")));
    ASSERT_TRUE(again.setLinkMode(2));
    again.setValue(QStringLiteral("<R RP7GPRINT,K.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(again.linkPoke());

    // The suite ends: the manager ends and writes its section.
    endSuite();
    EXPECT_TRUE(desk.waitForExit(120000));
    bool printedLast = false;
    for (const QString& f : QDir(root + QStringLiteral("TEMP")).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        printedLast
            = printedLast || pdfText(root + QStringLiteral("TEMP/") + f).contains(QStringLiteral("konca pracy"));
    EXPECT_TRUE(printedLast) << "the print asked for at the end is printed";
    const QString ini = root + QStringLiteral("Solvshell.ini");
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Menedżer raportów"), QStringLiteral("Menedżer")),
              QStringLiteral("4"));
    EXPECT_EQ(ini::readString(ini, QStringLiteral("Menedżer raportów"), QStringLiteral("AtrybutyCRT")),
              QStringLiteral("7"));
}

// A preview holds job 1 running: what is poked meanwhile waits in the queue, up to 80
// jobs. The suite's end then asks about the queued jobs; kept, the manager goes on
// serving; the next end, agreed to, drops them unprinted.
class ReportDeskHeldQueue : public ReportDeskProcess {
protected:
    void SetUp() override
    {
        boxAnswers = {QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("No")};
        deskEnv = {QStringLiteral("SUITE_FORM_PLACES=") + dir.path() + QStringLiteral("/places")};
        // Help balloons on, with the tip server running: the calling program's balloon.
        mirva = QStringLiteral("FLHActive=500\r\n");
        tipServer = true;
        ReportDeskProcess::SetUp();
    }
    // The preview is on the screen: job 1 generated, holding the queue.
    bool previewShown() const
    {
        return bytesOf(dir.path() + QStringLiteral("/places.reportdesk")).contains("form\tPrPrevFrm\t");
    }
};

TEST_F(ReportDeskHeldQueue, APreviewHoldsTheQueueOfEightyAndTheSuiteEndAsksAboutThem)
{
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("PrCommand")));
    ASSERT_TRUE(link.setLinkMode(2));
    auto poke = [&](const QString& text) {
        link.setValue(text);
        ASSERT_TRUE(link.linkPoke());
        ASSERT_TRUE(link.linkRequest());
        EXPECT_EQ(link.value(), QStringLiteral("?")) << text.toStdString();
    };
    // Job 1, a preview of the whole report (X.vqr names no DOKUMENT table, so a first
    // record there would end the job in the engine's alias error once the job starts).
    poke(QStringLiteral("<R RP7GVIEW,X.vqr , , 0,Dokument,0> "));
    // 79 print jobs fill the queue; the 81st command, an unreadable and an outside report
    // are dropped.
    for (int i = 2; i <= 81; ++i) poke(QStringLiteral("<R RP7GPRINT,X.vqr , , 0,Dokument,0> "));
    writeFile(root + QStringLiteral("RAPORTY/Z.vqr"), QByteArray("nie raport"));
    poke(QStringLiteral("<R RP7GPRINT,Z.vqr , , 0,Dokument,0> "));
    poke(QStringLiteral("<R RP7GPRINT,") + root + QStringLiteral("DANE/X.vqr , , 0,Dokument,0> "));

    // The end comes once the preview is up: while job 1 is still being generated (or not
    // yet started) the manager would ask about the report in the making instead.
    ASSERT_TRUE(forms::testing::waitUntil([&] { return previewShown(); }, 120000));
    // The manager's windows that came up with the job (its strip, the preview) told the tip
    // server to take away whatever balloon it showed (the calling program's, over the icon
    // that sent the command): none stands over the preview.
    EXPECT_TRUE(forms::testing::waitUntil(
        [&] { return bytesOf(root + QStringLiteral("tips.log")).contains("tipserver EVENT 130 FASTHIDE"); }, 120000))
        << bytesOf(root + QStringLiteral("tips.log")).toStdString();
    endSuite();
    ASSERT_TRUE(forms::testing::waitUntil([&] { return !boxes().empty(); }, 120000));
    const QString question = QStringLiteral(
        "W kolejce zadań do wydruku lub podglądu znajduje się 80 raportów. Zamknięcie Menedżera spowoduje usunięcie "
        "tych zadań. Czy zamknąć Menedżera Wydruków?");
    EXPECT_EQ(boxes().front().title, question);
    // Kept: the manager still takes commands, and the preview still holds the queue.
    ASSERT_TRUE(link.linkRequest());
    EXPECT_EQ(link.value(), QStringLiteral("?"));
    EXPECT_TRUE(desk.running());
    EXPECT_TRUE(QDir(root + QStringLiteral("TEMP")).entryList({QStringLiteral("*.pdf")}).isEmpty());

    // Asked again at the next end, and kept again.
    endSuite();
    ASSERT_TRUE(forms::testing::waitUntil([&] { return boxes().size() >= 2; }, 120000));
    EXPECT_EQ(boxes()[1].title, question);
    ASSERT_TRUE(link.linkRequest());
    EXPECT_TRUE(desk.running());

    // The suite manager goes (its end went on without the manager): asked once more, the
    // manager ends whatever the answer, so that no later login finds it serving the next
    // user in the previous one's settings, linked to no suite manager.
    shell.kill();
    ASSERT_TRUE(desk.waitForExit(120000)) << "kept by No with no suite manager left";
    const std::vector<ib7seam::Box> seen = boxes();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].title, question);
    EXPECT_EQ(seen[2].answer, IB7_NO);
    EXPECT_TRUE(QDir(root + QStringLiteral("TEMP")).entryList({QStringLiteral("*.pdf")}).isEmpty())
        << "the queued jobs are dropped unprinted";
}

// A report over an Access database through the data source library beside the program:
// the customers of the sample database with their orders, found per customer.
class ReportDeskAccess : public ReportDeskProcess {
protected:
    void SetUp() override
    {
        const QString fixtures = QString::fromUtf8(DAO_FIXTURES);
        if (fixtures.isEmpty() || !QFile::exists(fixtures + QStringLiteral("/nwind.mdb"))) {
            GTEST_SKIP() << "no Access fixtures: configure with -DDAO_FIXTURES=<folder>";
        }
        boxAnswers = {QStringLiteral("OK")};
        ReportDeskProcess::SetUp();
        database = root + QStringLiteral("nwind.mdb");
        ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/nwind.mdb"), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Customers with their orders; seekExpr names what the orders are found by.
    void report(const QString& file, const char* seekExpr)
    {
        ReportBuilder b;
        b.title("Klienci i zamówienia");
        const std::string db = database.toStdString();
        b.table("CUSTOMERS", "Customers", "tablefeed", db.c_str());
        b.detail("ORDERS", "Orders", "CUSTOMERS", "CustomerID", "CustomerID", "tablefeed", seekExpr);
        b.report().relations[b.report().relations.GetLastIndex()].text1 = db.c_str();
        b.cell(b.band(3, 600, "CUSTOMERS"), 0, 0, 12000, 550, "{CustomerID} {CompanyName}");
        b.cell(b.band(3, 450, "ORDERS"), 1000, 0, 9000, 400, "Zamówienie {OrderID}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/") + file).toStdString()));
    }
    void poke(const QString& command)
    {
        dde::ClientLink link;
        link.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
        ASSERT_TRUE(link.setLinkItem(QStringLiteral("PrCommand")));
        ASSERT_TRUE(link.setLinkMode(2));
        link.setValue(command);
        ASSERT_TRUE(link.linkPoke());
    }
    QString database;
};

TEST_F(ReportDeskAccess, CustomersAndTheirOrdersArePrintedFromTheDatabase)
{
    report(QStringLiteral("K.vqr"), "");
    poke(QStringLiteral("<R RP7GPRINT,K.vqr , , 0,Dokument,0> "));
    const QString pdf = root + QStringLiteral("TEMP/reportdesk-1.pdf");
    ASSERT_TRUE(forms::testing::waitUntil([&] { return QFileInfo(pdf).size() > 0 && boxes().empty(); }, 120000))
        << (boxes().empty() ? std::string() : boxes().front().title.toStdString());
    // The file may still be written: read it once its pages are all there.
    QString text;
    ASSERT_TRUE(forms::testing::waitUntil(
        [&] {
            text = pdfText(pdf);
            return text.contains(QStringLiteral("WOLZA"));
        },
        120000));
    EXPECT_TRUE(text.contains(QStringLiteral("Berglunds snabbköp"))) << text.left(2000).toStdString();
    // ALFKI's six orders stand under it, before the next customer.
    const qsizetype alfki = text.indexOf(QStringLiteral("ALFKI Alfreds Futterkiste"));
    const qsizetype next = text.indexOf(QStringLiteral("ANATR"));
    ASSERT_GE(alfki, 0);
    ASSERT_GT(next, alfki);
    const QString block = text.mid(alfki, next - alfki);
    for (const char* order : {"10643", "10692", "10702", "10835", "10952", "11011"})
        EXPECT_TRUE(block.contains(QStringLiteral("Zamówienie ") + QString::fromLatin1(order))) << order;
    EXPECT_EQ(6, block.count(QStringLiteral("Zamówienie")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zamówienie \n"))) << "no order without its number";
    // The first page, as a person looks at it.
    QProcess png;
    const QString shot = QStringLiteral(REPORTDESK_SCREENSHOT_DIR "/reportdesk_access_report");
    QDir().mkpath(QStringLiteral(REPORTDESK_SCREENSHOT_DIR));
    png.start(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
               shot});
    ASSERT_TRUE(png.waitForFinished(60000));
    EXPECT_TRUE(QFileInfo(shot + QStringLiteral(".png")).size() > 0);
}

TEST_F(ReportDeskAccess, AFindTheDatabaseRefusesShowsTheEngineError)
{
    report(QStringLiteral("Z.vqr"), "{Orders.CustomerNo}");
    poke(QStringLiteral("<R RP7GPRINT,Z.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(forms::testing::waitUntil([&] { return !boxes().empty(); }, 120000));
    const QString shown = boxes().front().title + boxes().front().text + boxes().front().description;
    EXPECT_TRUE(shown.contains(QStringLiteral("Błąd 31: Błąd przy wykonywaniu Seek"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("   Called: 'Find('CustomerNo = \"ALFKI\"')', from OrderBy: "
                                              "'{Orders.CustomerNo}'")))
        << shown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("TEMP/reportdesk-1.pdf")));
}

// A text left in the item that the intake passes over ("*") is taken again by the re-check
// after the next job: a blank put before it runs the intake once more, which drops it,
// and the item reads "?".
TEST_F(ReportDeskProcess, TheReCheckAfterAJobTakesTheLeftText)
{
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("PrCommand")));
    ASSERT_TRUE(link.setLinkMode(2));
    link.setValue(QStringLiteral("<R RP7GPRINT,X.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(link.linkPoke());
    link.setValue(QStringLiteral("*"));
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(link.linkRequest());
    EXPECT_EQ(link.value(), QStringLiteral("*"));
    ASSERT_TRUE(forms::testing::waitUntil(
        [&] { return QFileInfo(root + QStringLiteral("TEMP/reportdesk-1.pdf")).size() > 0; }, 120000));
    ASSERT_TRUE(
        forms::testing::waitUntil([&] { return link.linkRequest() && link.value() == QLatin1String("?"); }, 120000));
}

// The suite ends while a long job is generated: the manager asks, stops the report with
// "{BreakReport}" and ends once the engine returns, without output. A direct print also
// says that it ends after the printing.
struct EndDuringJob {
    const char* verb;
    bool printing; // state 2, else 1
};

void PrintTo(const EndDuringJob& c, std::ostream* os) { *os << c.verb; }

class ReportDeskEndDuringJob : public ReportDeskProcess, public ::testing::WithParamInterface<EndDuringJob> {
protected:
    void SetUp() override
    {
        boxAnswers = {QStringLiteral("Yes")};
        deskEnv = {QStringLiteral("SUITE_FORM_PLACES=") + dir.path() + QStringLiteral("/places")};
        ReportDeskProcess::SetUp();
        // A table of many records, none of them in the report's range: the walk takes long
        // and prints nothing. The records stand in a sparse file.
        const std::string table = (root + QStringLiteral("DANE/DUZA.DBF")).toStdString();
        CODE4* c = d4init_v();
        c->close(c->create(table, {{"K", 'C', 1, 0}}));
        code4initUndo(c);
        const QByteArray head = bytesOf(QString::fromStdString(table));
        ASSERT_GE(head.size(), 12);
        const std::uint32_t records = 50'000'000;
        const std::uint16_t headLength = std::uint16_t(std::uint8_t(head[8]) | std::uint8_t(head[9]) << 8);
        const std::uint16_t recordLength = std::uint16_t(std::uint8_t(head[10]) | std::uint8_t(head[11]) << 8);
        {
            std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4);
            for (int i = 0; i < 4; ++i) f.put(char((records >> (8 * i)) & 0xFF));
            f.seekp(headLength);
            f.write("  ", 2); // the first record's live mark and key; the others read as zeros
        }
        ASSERT_TRUE(QFile::resize(QString::fromStdString(table), qint64(headLength) + qint64(records) * recordLength));
        ReportBuilder b;
        b.title("Zestawienie roczne");
        b.table("DUZA", "DUZA.DBF").range("K", "\"Z\"", "");
        b.cell(b.band(3, 600, "DUZA"), 0, 0, 8000, 500, "Rekord {K}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/D.vqr")).toStdString()));
    }
    // The status strip is shown from a job's start to its end.
    bool stripShown() const
    {
        return bytesOf(dir.path() + QStringLiteral("/places.reportdesk")).contains("form\tPrintFrm\t");
    }
};

TEST_P(ReportDeskEndDuringJob, TheManagerAsksStopsTheReportAndEnds)
{
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("reportdesk|DDETalk"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("PrCommand")));
    ASSERT_TRUE(link.setLinkMode(2));
    link.setValue(QStringLiteral("<R ") + QString::fromLatin1(GetParam().verb)
                  + QStringLiteral(",D.vqr , , 0,Dokument,0> "));
    ASSERT_TRUE(link.linkPoke());
    ASSERT_TRUE(forms::testing::waitUntil([&] { return stripShown() || !boxes().empty(); }, 120000));
    ASSERT_TRUE(boxes().empty()) << boxes().front().title.toStdString();

    endSuite();
    ASSERT_TRUE(desk.waitForExit(120000));
    const std::vector<ib7seam::Box> seen = boxes();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].title,
              QStringLiteral("Menedżer raportów przygotowuje raport. Zamknięcie go spowoduje "
                             "przerwanie wykonywanej pracy. Czy zamknąć Menedżera Wydruków?"));
    EXPECT_EQ(seen[0].answer, IB7_YES);
    ASSERT_EQ(seen.size(), GetParam().printing ? 2u : 1u);
    if (GetParam().printing)
        EXPECT_EQ(seen[1].title,
                  QStringLiteral("Menedżer raportów zostanie zamknięty po zakończeniu przesyłania "
                                 "raportu  do drukarki..."));
    EXPECT_TRUE(QDir(root + QStringLiteral("TEMP")).entryList({QStringLiteral("*.pdf")}).isEmpty());
    // The end wrote the settings.
    EXPECT_EQ(ini::readString(root + QStringLiteral("Solvshell.ini"), QStringLiteral("Menedżer raportów"),
                              QStringLiteral("Menedżer")),
              QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(States, ReportDeskEndDuringJob,
                         ::testing::Values(EndDuringJob{"RP7GVIEW", false}, EndDuringJob{"RP7GPRINT", true}),
                         [](const auto& info) { return info.param.printing ? "Printing" : "Preparing"; });
