// The main window with its queue grid and the status strip.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "programs/reportdesk/PrintFrm.h"

#include "platform/forms/screen.h"

#include <QWidget>

TEST_F(RdTest, TheQueueGridShowsThreeJobsAndTakesTheJobKeys)
{
    report(QStringLiteral("RAPORTY/Y.vqr"), "Zestawienie sprzedaży");
    report(QStringLiteral("RAPORTY/Z.vqr"), "Kartoteka kontrahentów");
    DrukarzFrm& f = drukarz();
    f.setWindowState(0);
    f.show();
    f.place();
    EXPECT_EQ(f.left() + f.width(), forms::Screen::width() - 900);
    EXPECT_EQ(f.top() + f.height(), forms::Screen::height() - 900);
    task_Add(QStringLiteral("RP7VIEW,X.vqr,A,1,Dokument,0"), QString());
    task_Do(4, 1); // stopped, so the queue waits while the window is looked at
    sysclock::advanceMs(60000);
    task_Add(QStringLiteral("RP7PRINT,Y.vqr,A,2,Dokument,0"), QString());
    sysclock::advanceMs(60000);
    task_Add(QStringLiteral("RP7CRTPRINT,Z.vqr,A,3,Osoby,0"), QString());
    task_ShowTasks(0);
    forms::testing::FormDriver d(f);
    forms::testing::settle();
    d.screenshot(QStringLiteral("reportdesk_queue"));
    f.TaskGrid->setRow(0);
    for (int c = 0; c < 3; ++c) {
        f.TaskGrid->setCol(c);
        EXPECT_EQ(f.TaskGrid->text(), QStringList({"Stan", "Raport", "Polecenie"})[c]);
    }
    // A click on the third row and Delete remove that job.
    const int rowHeight = forms::Screen::toPixelsY(f.TaskGrid->rowHeight(0));
    d.clickAt(d.placeOf(QStringLiteral("TaskGrid"), -1, QPoint(80, rowHeight * 3 + rowHeight / 2)));
    EXPECT_EQ(f.TaskGrid->row(), 3);
    d.key(Qt::Key_Delete);
    ASSERT_EQ(task_GetCount(), 2);
    EXPECT_EQ(rp7jobs()[1].title, QStringLiteral("Zestawienie sprzedaży"));
    // F12 ends the manager: one job stopped and one waiting, so the queue question comes.
    ib7seam::answer(IB7_YES);
    d.key(Qt::Key_F12);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
}

TEST_F(RdTest, TheStripFollowsTheManagerBits)
{
    PrintFrm& s = printFrm();
    const int tpx = forms::Screen::twipsPerPixelX();
    s.pokaz(7, QStringLiteral("Faktura VAT"));
    s.setStrona(3);
    forms::testing::settle();
    EXPECT_EQ(s.width(), 60 * tpx);
    EXPECT_EQ(s.top() + s.height(), forms::Screen::height());
    EXPECT_EQ(s.left() + s.width(), forms::Screen::width() - 600);
    EXPECT_TRUE(s.topmost());
    // The strip takes no focus (Qt's offscreen platform activates every window it shows,
    // so the window's own wish is what can be read here).
    EXPECT_TRUE(s.window()->testAttribute(Qt::WA_ShowWithoutActivating));
    forms::testing::saveScreenshot(s, QStringLiteral("reportdesk_strip_7"));
    s.pokaz(0, QStringLiteral("Faktura VAT"));
    s.setStrona(3);
    forms::testing::settle();
    EXPECT_EQ(s.width(), std::min(450 * tpx, forms::Screen::width() / 2 / tpx * tpx));
    EXPECT_EQ(s.top(), 0);
    EXPECT_FALSE(s.topmost());
    EXPECT_EQ(s.Opis->caption(), QStringLiteral("Faktura VAT"));
    forms::testing::saveScreenshot(s, QStringLiteral("reportdesk_strip_0"));
    s.schowaj();
    EXPECT_FALSE(s.visible());
}
