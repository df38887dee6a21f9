// The print panel of a table window with the report manager played by the DDE double in
// a process of its own: the reports meant for the program are listed by their titles
// from real report files, and the chosen one is poked to the report manager for the
// current record.
#include "platform/testsupport/files.h"
#include "views/FsEditFrm.h"
#include "views/fwviews.h"
#include "views/g4fastlist.h"
#include "views/g4print.h"
#include "views/t2commands.h"
#include "views/tests/g4ev_fixture.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_Z4NAV.h"
#include "platform/forms/links.h"
#include "platform/forms/panel3d.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_PLGUT.h"
#include "ui/PlugFrm.h"
#include "ui/tests/dde_fixture.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace {

using namespace viewstest;

constexpr std::int32_t kClass4 = 4 << 24;

class PrintPanel : public EventsTest {
protected:
    void SetUp() override
    {
        firstGrid = 1;
        ASSERT_TRUE(run_.isValid() && progs_.isValid() && main_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run_.path()));
        log_ = run_.filePath(QStringLiteral("doubles.log"));
        qputenv("SUITE_DOUBLE_LOG", QFile::encodeName(log_));
        qunsetenv("SUITE_DOUBLE_BUSY");
        EventsTest::SetUp();
        fh7resetForTests();
        pl7resetForTests();
        rp7resetForTests();
        t2resetForTests();
        g4printResetForTests();
        fw7install({fw7TableCommands, fw7Balloons});
        plugLoad();
        pl7setProgramFolder(progs_.path());
        fl4.mainFolder = main_.path() + QStringLiteral("/");
        reports = main_.path() + QStringLiteral("/RAPORTY");
        g4reportMask = 1;
    }
    void TearDown() override
    {
        ddetest::killStartedDoubles(log_);
        fl4.mainFolder.clear();
        EventsTest::TearDown();
    }

    void openWindow(int n)
    {
        open(n);
        panel = window->get<forms::Panel3D>(QStringLiteral("PrintPanel"));
        list = window->get<forms::ListBox>(QStringLiteral("PrintList"));
        files = window->get<forms::ListBox>(QStringLiteral("PrintFileList"));
        ASSERT_TRUE(panel && list && files);
    }

    // A report file as the report library writes its start: head, description, the
    // globals section with its five numbers, the title and the program flags.
    void writeReport(const QString& name, const QByteArray& title, std::int32_t flags)
    {
        QDir().mkpath(reports);
        ASSERT_TRUE(writeReportStub(reports + QLatin1Char('/') + name, title, flags));
    }
    QString report(const QString& name) const { return reports + QLatin1Char('/') + name; }

    void startReportManager()
    {
        ASSERT_TRUE(QFile::link(ddetest::doubleBinary(), progs_.filePath(QStringLiteral("reportdesk"))));
        ASSERT_TRUE(sysproc::startProgram(progs_.path(), QStringLiteral("reportdesk")));
        ASSERT_TRUE(ddetest::spinUntil([&] { return has(QStringLiteral("reportdesk READY")); }));
    }
    QStringList lines() const { return ddetest::logLines(log_); }
    bool has(const QString& prefix) const { return ddetest::logHas(log_, prefix); }
    QStringList pokes() const { return lines().filter(QStringLiteral("reportdesk POKE ")); }
    QString command(const QString& verb, const QString& path, std::int32_t record) const
    {
        return QStringLiteral("reportdesk POKE <R %1,%2 ,DOCS,%3,%4,0> ")
            .arg(verb, path)
            .arg(record)
            .arg(forms::linkApplication());
    }

    void run(const QString& command)
    {
        t2command(*window->find, command, 600, 300, 4000);
        forms::testing::processEvents();
    }
    void listKey(int code) { driver->keyCode(QStringLiteral("PrintList"), -1, code); }

    QTemporaryDir run_, progs_, main_;
    QString log_, reports;
    forms::Panel3D* panel = nullptr;
    forms::ListBox* list = nullptr;
    forms::ListBox* files = nullptr;
};

TEST_F(PrintPanel, NoReportForTheProgramBeepsSaysSoAndShowsNoPanel)
{
    openWindow(5);
    writeReport(QStringLiteral("towary.vqr"), "Cennik", kClass4 | 2);
    window->find->setFocus();
    forms::testing::processEvents();
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    run(QStringLiteral("=PRINT"));
    EXPECT_FALSE(panel->visible());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Brak definicji wydruków dla tego programu."));
    EXPECT_TRUE(ib7seam::boxes()[0].description.contains(reports)) << ib7seam::boxes()[0].description.toStdString();
    EXPECT_TRUE(g()->hasFocus());
    EXPECT_EQ(count(EVNT_PRINT_PANEL), 1);
    // A refusal at 89 keeps the panel closed before anything is read.
    QDir(reports).removeRecursively();
    answer[EVNT_PRINT_PANEL] = 1;
    run(QStringLiteral("=PRINT"));
    EXPECT_FALSE(QDir(reports).exists());
    answer[EVNT_PRINT_PANEL] = 0;
    ib7seam::answer(IB7_OK);
    run(QStringLiteral("=VIEW"));
    EXPECT_TRUE(QDir(reports).exists()); // the missing folder is created
    EXPECT_EQ(ib7seam::boxes().size(), 2u);
}

TEST_F(PrintPanel, ReportsOfTheProgramListedByTitleInPathOrder)
{
    openWindow(5);
    auto* icons = window->add<forms::Frame>(QStringLiteral("IconBox"));
    icons->move(0, 0, 600, 5000);
    writeReport(QStringLiteral("b_faktura.vqr"), "Faktura", kClass4 | 1);
    writeReport(QStringLiteral("a_faktura.vqr"), "Faktura", kClass4 | 3);
    writeReport(QStringLiteral("c_bez_tytulu.vqr"), "", kClass4 | 1);
    writeReport(QStringLiteral("d_inna_klasa.vqr"), "Inna klasa", (5 << 24) | 1);
    writeReport(QStringLiteral("e_towary.vqr"), "Cennik", kClass4 | 2);
    QFile junk(report(QStringLiteral("f_zepsuty.vqr")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("nie raport");
    junk.close();
    run(QStringLiteral("=PRINT"));
    ASSERT_TRUE(panel->visible());
    ASSERT_EQ(list->listCount(), 3);
    EXPECT_EQ(list->list(0), QStringLiteral(" 1. Faktura"));
    EXPECT_EQ(list->list(1), QStringLiteral(" 2. Faktura"));
    EXPECT_EQ(list->list(2), QStringLiteral(" 3. ") + report(QStringLiteral("c_bez_tytulu.vqr")));
    EXPECT_EQ(files->list(0), report(QStringLiteral("a_faktura.vqr")));
    EXPECT_EQ(files->list(1), report(QStringLiteral("b_faktura.vqr")));
    EXPECT_EQ(list->listIndex(), 0);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(window->get<forms::Label>(QStringLiteral("PrintCaption"))->caption(), QStringLiteral("Drukuj..."));
    const int px = forms::Screen::twipsPerPixelX();
    EXPECT_NEAR(panel->left(), 600 + 2 * px, px);
    EXPECT_NEAR(panel->width(), 6000, px);
    EXPECT_NEAR(panel->height(), 3 * 210 + 60 + 360, px);
    EXPECT_FALSE(driver->screenshot(QStringLiteral("g4_print_panel")).isEmpty());
    // Keys: Page Down the last, Up back one, Page Up the first, Esc closes.
    listKey(34);
    EXPECT_EQ(list->listIndex(), 2);
    listKey(38);
    EXPECT_EQ(list->listIndex(), 1);
    listKey(33);
    EXPECT_EQ(list->listIndex(), 0);
    listKey(38);
    EXPECT_EQ(list->listIndex(), 0);
    listKey(27);
    EXPECT_FALSE(panel->visible());
    EXPECT_TRUE(g()->hasFocus());

    // A window narrower than the panel's place + 6000 twips: it ends 2 pixels before the
    // inner edge.
    window->move(window->left(), window->top(), 4000, window->height());
    forms::testing::processEvents();
    run(QStringLiteral("=VIEW"));
    EXPECT_NEAR(panel->left() + panel->width(), window->scaleWidth() - 2 * px, px);
    EXPECT_EQ(window->get<forms::Label>(QStringLiteral("PrintCaption"))->caption(), QStringLiteral("Pokaż..."));
}

TEST_F(PrintPanel, FifteenReportsScrollInAFourteenRowList)
{
    openWindow(5);
    for (int i = 1; i <= 15; ++i)
        writeReport(QStringLiteral("r%1.vqr").arg(i, 2, 10, QChar('0')), QByteArray("Raport ") + QByteArray::number(i),
                    kClass4 | 1);
    run(QStringLiteral("=PRINT"));
    ASSERT_EQ(list->listCount(), 15);
    EXPECT_EQ(list->list(14), QStringLiteral("15. Raport 15"));
    const int py = forms::Screen::twipsPerPixelY();
    EXPECT_NEAR(list->height(), 3000, py);
    EXPECT_NEAR(panel->height(), 3360, py);
}

TEST_F(PrintPanel, ChosenReportIsPokedForTheCurrentRow)
{
    openWindow(10);
    startReportManager();
    writeReport(QStringLiteral("faktura.vqr"), "Faktura", kClass4 | 1);
    writeReport(QStringLiteral("wz.vqr"), "Wydanie", kClass4 | 1);
    place(3, 1);
    run(QStringLiteral("=PRINT"));
    listKey(13);
    ASSERT_TRUE(ddetest::spinUntil([&] { return !pokes().isEmpty(); }));
    EXPECT_EQ(pokes(), QStringList({command(QStringLiteral("RP7PRINT"), report(QStringLiteral("faktura.vqr")), 3)}));
    EXPECT_FALSE(panel->visible());
    const Raised* p = last(EVNT_PRINT);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->handle, h);
    EXPECT_EQ(p->s0, QStringLiteral("RP7PRINT"));

    // The hook changes the verb: that verb is sent; a click on an entry chooses it.
    during = [](int code) {
        if (code == EVNT_PRINT) evntS[0] = QStringLiteral("RP7EXPORT");
    };
    run(QStringLiteral("=VIEW"));
    EXPECT_EQ(count(EVNT_PRINT), 1);
    driver->clickItem(QStringLiteral("PrintList"), -1, 1);
    ASSERT_TRUE(ddetest::spinUntil([&] { return pokes().size() == 2; }));
    EXPECT_EQ(pokes()[1], command(QStringLiteral("RP7EXPORT"), report(QStringLiteral("wz.vqr")), 3));
    EXPECT_EQ(last(EVNT_PRINT)->s0, QStringLiteral("RP7VIEW"));

    // The program names a table: its current record is printed whatever row is current.
    during = nullptr;
    g4printTable = h;
    z4go(h, 7);
    place(2, 1);
    run(QStringLiteral("=PRINT"));
    listKey(13);
    ASSERT_TRUE(ddetest::spinUntil([&] { return pokes().size() == 3; }));
    EXPECT_EQ(pokes()[2], command(QStringLiteral("RP7PRINT"), report(QStringLiteral("faktura.vqr")), 7));

    // The user chose an order with a range of keys and a filter: the command of the grid's
    // row hands them for the list to walk, whatever characters the filter holds (the named
    // table's current record, a document, hands none), its fields without the alias the
    // program gave the table (the report manager's copy goes by the file's name).
    QString tag = QStringLiteral("NAME");
    ASSERT_EQ(z4setRange(h, RANGE_KEYS, tag, QStringLiteral("P"), QStringLiteral("P")), 0);
    const QString filter = QStringLiteral("AMT>20 .AND. NAME<>'*>,<%' .AND. NAME<>\"DC->X\"");
    fl4setAlias(h, QStringLiteral("DC"));
    z4setFilterExpr(h, QStringLiteral("DC->AMT>20 .AND. dc.NAME<>'*>,<%' .AND. NAME<>\"DC->X\""));
    run(QStringLiteral("=PRINT"));
    listKey(13);
    ASSERT_TRUE(ddetest::spinUntil([&] { return pokes().size() == 4; }));
    EXPECT_TRUE(rp7selectionOf(pokes()[3]).isEmpty()) << pokes()[3].toStdString();
    g4printTable = 0;
    run(QStringLiteral("=PRINT"));
    listKey(13);
    ASSERT_TRUE(ddetest::spinUntil([&] { return pokes().size() == 5; }));
    const Rp7Selection shown = rp7selectionOf(pokes()[4]);
    EXPECT_EQ(shown.tag, tag);
    EXPECT_EQ(shown.from, QStringLiteral("P"));
    EXPECT_EQ(shown.upper, QStringLiteral("Q"));
    EXPECT_EQ(shown.filter, filter);
    EXPECT_TRUE(pokes()[4].startsWith(QStringLiteral("reportdesk POKE <R RP7PRINT,")
                                      + report(QStringLiteral("faktura.vqr")) + QStringLiteral(" ,DOCS,")))
        << pokes()[4].toStdString();

    // A refusal at 88 sends nothing.
    answer[EVNT_PRINT] = 1;
    run(QStringLiteral("=PRINT"));
    listKey(13);
    forms::testing::processEvents();
    EXPECT_EQ(pokes().size(), 5);
}

} // namespace
