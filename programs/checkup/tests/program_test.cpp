// The diagnostics program in this process on the seeded data set: the date its window
// shows, the order of the chosen tests, the options window, the header check before the
// tables are opened; its windows photographed.

#include "programs/checkup/AP_INIT.h"
#include "programs/checkup/CheckupForm.h"

#include "data/CB_ENGINE.h"
#include "trade/tests/trade_fixture.h"
#include "ui/formseam.h"

#include "platform/forms/testing/formtester.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

using namespace tradetest;

namespace {

// The fixture runs the diagnostics on the seeded tables. Message boxes answer OK by default, so a
// test queues an answer only where it needs Yes or No.
class Program : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        chkResetForTests();
        seedAll();
        fr7seam::enable();
        ib7seam::setDefault(IB7_OK);
        // The settings file lies in the test's own folder, so a stored date cannot pass from one
        // test to the next.
        fl4.iniPath = dir.filePath("Solvshell.ini");
    }
    void TearDown() override
    {
        fr7seam::disable();
        chkResetForTests();
        TradeFixture::TearDown();
    }
    // Queues Yes for the question that opens the run, then collects each test's bit as the
    // observer reports it, so the returned list is in the order of running.
    std::vector<std::int32_t> run(std::int32_t mask, int stock)
    {
        chkMask = mask;
        chkStockControl = stock;
        std::vector<std::int32_t> ran;
        chk4SetTestObserver([&](std::int32_t bit) { ran.push_back(bit); });
        ib7seam::answer(IB7_YES);
        chk4Run(QString());
        // The observer holds a reference to the local list, so it must be taken off before the
        // list goes out of scope.
        chk4SetTestObserver(nullptr);
        return ran;
    }
};

TEST_F(Program, TheChosenTestsRunInTheirOrder)
{
    struct Case {
        std::int32_t mask;
        int stock;
        std::vector<std::int32_t> ran;
    };
    // The running order is not the numeric one: 1024, 512, 2 and 128 together run as 128, 512, 2,
    // 1024. With the stock box cleared (0), 512 and 2 drop out and 128 and 1024 remain.
    const Case cases[] = {
        {0, -1, {128, 1, 2, 4, 8, 16, 32}}, // no choice made: 255
        {0, 0, {128, 32}}, // the stock box cleared
        {1024 | 512 | 2 | 128, -1, {128, 512, 2, 1024}},
        {1024 | 512 | 2 | 128, 0, {128, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ib7seam::clearBoxes();
        EXPECT_EQ(run(c.mask, c.stock), c.ran);
        EXPECT_EQ(ib7seam::boxes().back().title, "Diagnostyka zakończona.");
        // Each run leaves the mask at 255, so a choice holds for one run.
        EXPECT_EQ(chkMask, 255);
    }
    // No test chosen: the message, nothing run, no question.
    ib7seam::clearBoxes();
    // A mask of -1 stands for no test chosen, while 0 in the table above stands for no choice made
    // and runs the default tests.
    chkMask = -1;
    EXPECT_EQ(chk4Run(QString()), 0);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, "Nie została ustawiona żadna pozycja do diagnostyki... ");
    // "Nie" to the question: nothing.
    chkMask = 255;
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(chk4Run(QString()), 0);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
}

TEST_F(Program, TheOptionsWindowSetsTheMaskAndShowsEveryBoxClearedAgain)
{
    fr7seam::onShown([](forms::Form& f) {
        if (f.name() == "CheckupOpt") forms::testing::saveScreenshot(f, "checkup_CheckupOpt");
    });
    // Every default box cleared, OK: no test chosen.
    for (int i : {0, 1, 2, 3, 4, 5, 6}) fr7seam::step(QStringLiteral("CheckupOpt click CheckOpt(%1)").arg(i));
    // The clicks are queued before the window is opened, because chk4Options() returns with the
    // mask already set.
    fr7seam::step(QStringLiteral("CheckupOpt click Key(0)"));
    chk4Options();
    EXPECT_EQ(chkMask, -1);
    // Opened again: every box cleared; "Anuluj" keeps the mask.
    fr7seam::step(QStringLiteral("CheckupOpt click CheckOpt(11)"));
    fr7seam::step(QStringLiteral("CheckupOpt click Key(1)"));
    chk4Options();
    EXPECT_EQ(chkMask, -1);
    // Box 11 is missing from this list because it was clicked in this opening.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 10}) EXPECT_EQ(checkupOpt().CheckOpt[std::size_t(i)]->value(), 0) << i;
    // The settlement sums alone.
    fr7seam::step(QStringLiteral("CheckupOpt click CheckOpt(11)"));
    fr7seam::step(QStringLiteral("CheckupOpt click Key(0)"));
    chk4Options();
    EXPECT_EQ(chkMask, 1024);
}

TEST_F(Program, TheLastDateOfTheSettings)
{
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{nullptr, "19900101"}, {"", "19900101"}, {"2024031", "19900101"}, {"20240315", "20240315"}};
    for (const auto& c : cases) {
        // The file is removed for each case, so the first one finds no entry at all; seven digits,
        // as in 2024031, give the default date just like an empty text.
        QFile::remove(fl4.iniPath);
        if (c.stored) ini::writeString(fl4.iniPath, "Diagnostyka danych", "OstatniaDiagnostyka", c.stored);
        EXPECT_EQ(chk4LastDate(), c.shown) << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(Program, ACountBeyondTheFileIsCorrectedAndItsIndexDeletedBeforeTheOpen)
{
    // The tables must be closed before the header is changed on disk and the index deleted.
    fl4closeAll();
    const QString dok = dataPath + "DOKUMENT.DBF", index = fl4.indexFolder + "DOKUMENT.CDX";
    QFile f(dok);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray head = f.read(8);
    // Bytes 4 to 7 of a DBF header hold the record count, lowest byte first. With 12 records the
    // test writes 17, and the check must bring back 12.
    const quint32 count
        = quint8(head[4]) | quint8(head[5]) << 8 | quint8(head[6]) << 16 | quint32(quint8(head[7])) << 24;
    const quint32 wrong = count + 5;
    f.seek(4);
    for (int i = 0; i < 4; ++i) f.putChar(char((wrong >> (8 * i)) & 0xff));
    f.close();
    const QString indexPath = winpath::resolve(index, fl4programFolder());
    ASSERT_TRUE(QFile::exists(indexPath));
    EXPECT_EQ(chk4CheckFile("DOKUMENT"), 1);
    EXPECT_FALSE(QFile::exists(indexPath));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    head = f.read(8);
    EXPECT_EQ(quint8(head[4]) | quint8(head[5]) << 8 | quint8(head[6]) << 16 | quint32(quint8(head[7])) << 24, count);
}

TEST_F(Program, TheWindowShowsTheDateAndItsBoxes)
{
    CheckupForm w;
    // The test fills in the date itself; without a stored entry it is the default, shown as
    // 01.01.1990.
    w.LastDate->setText(fm4dateText(chk4LastDate()));
    w.show(0);
    forms::testing::settle();
    EXPECT_EQ(w.caption(), "Diagnostyka danych SOLVANTA");
    EXPECT_EQ(w.LastDate->text(), "01.01.1990");
    EXPECT_EQ(w.CheckTowStates->value(), 1);
    forms::testing::saveScreenshot(w, "checkup_CheckupForm");
    ib7progress(112, "Przeliczanie sum rozliczeń z dostawcami.", "Poprawionych 3", 40);
    forms::testing::settle();
    // The progress window is found among the visible top-level windows as one whose title differs
    // from the main window's.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() != w.caption())
            top->grab().save(forms::testing::screenshotDir() + QStringLiteral("/checkup_progress.png"));
    ib7close();
}

} // namespace
