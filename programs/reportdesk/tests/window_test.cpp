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
    // The icon column right of the queue (in the screenshot): stop, up and down act on the
    // selected job, each a click on its place (the job stopped first, so that it does not
    // start once it is first).
    const auto titles = [] {
        QStringList t;
        for (const RpJob& j : rp7jobs()) t << j.title;
        return t;
    };
    const QPoint icon(15, 15); // the middle of a 30-pixel icon
    EXPECT_EQ(f.IconBox->left() + f.IconBox->width(), f.scaleWidth());
    EXPECT_GE(f.IconBox->left(), f.TaskGrid->left() + f.TaskGrid->width());
    const auto clickIcon = [&](int i) {
        d.clickAt(d.placeOf(QStringLiteral("FastIcon"), i, icon));
        forms::testing::settle();
    };
    d.clickAt(d.placeOf(QStringLiteral("TaskGrid"), -1, QPoint(80, rowHeight * 2 + rowHeight / 2)));
    clickIcon(1); // stop
    EXPECT_EQ(rp7jobs()[1].flags & 1, 1);
    clickIcon(2); // up
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Zestawienie sprzedaży"), QStringLiteral("Faktura VAT")}));
    EXPECT_EQ(f.TaskGrid->row(), 1);
    clickIcon(3); // down
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Faktura VAT"), QStringLiteral("Zestawienie sprzedaży")}));
    EXPECT_EQ(f.TaskGrid->row(), 2);
    // F12 ends the manager: both jobs stopped, so the queue question comes.
    ib7seam::answer(IB7_YES);
    d.key(Qt::Key_F12);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    // The delete icon removes the selected job.
    clickIcon(0);
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Faktura VAT")}));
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
    // Every change of the manager state sets the strip's picture and the pointer.
    struct State {
        int state;
        bool preparing, printing;
    };
    for (const State& st : {State{1, true, false}, State{2, false, true}, State{0, false, false}}) {
        rp7setState(std::int16_t(st.state));
        EXPECT_EQ(s.Obraz[0]->visible(), st.preparing) << st.state;
        EXPECT_EQ(s.Obraz[1]->visible(), st.printing) << st.state;
        EXPECT_EQ(forms::Screen::mousePointer() == forms::mousePointer::Hourglass, st.state != 0) << st.state;
        if (st.state == 1) {
            forms::testing::settle();
            forms::testing::saveScreenshot(s, QStringLiteral("reportdesk_strip_preparing"));
        }
    }
    forms::testing::saveScreenshot(s, QStringLiteral("reportdesk_strip_0"));
    s.schowaj();
    EXPECT_FALSE(s.visible());
}

// The printer panel opens on the printer the settings name (or on the system's default),
// the settings panel's boxes recompose the manager bits, and the settings reach the file
// only when the program writes them at its end.
TEST_F(RdTest, ThePanelsSetTheSettingsWrittenAtTheEnd)
{
    DrukarzFrm& f = drukarz();
    f.setWindowState(0);
    f.show();
    forms::testing::FormDriver d(f);
    struct Printer {
        const char* setting;
        int entry;
        const char* shown;
        const char* after; // the setting once the list is filled
    };
    for (const Printer& p :
         {Printer{"magazyn", 2, "Magazyn (ipp://magazyn)", "Magazyn"}, Printer{"", 0, "(domyślna z Windows) Biuro", ""},
          Printer{"Brak", 0, "(domyślna z Windows) Biuro", ""}}) {
        SCOPED_TRACE(p.setting);
        rp7set.defaultPrinter = QString::fromUtf8(p.setting);
        f.MenuDrukarka->choose();
        EXPECT_EQ(f.mode(), 1);
        EXPECT_TRUE(f.PrinterPanel->visible());
        EXPECT_FALSE(f.TaskGrid->visible());
        EXPECT_EQ(f.PrinterList->listIndex(), p.entry);
        EXPECT_EQ(f.PrinterList->text(), QString::fromUtf8(p.shown));
        EXPECT_EQ(rp7set.defaultPrinter, QString::fromUtf8(p.after));
    }
    ASSERT_EQ(f.PrinterList->listCount(), 3);
    EXPECT_EQ(f.PrinterList->list(1), QStringLiteral("Biuro (ipp://biuro)"));
    // The first entry names the current printer, which need not be the system's default.
    ASSERT_EQ(pr7select(QStringLiteral("Magazyn")), 0);
    f.MenuDrukarka->choose();
    EXPECT_EQ(f.PrinterList->list(0), QStringLiteral("(domyślna z Windows) Magazyn"));
    pr7restore();
    pr7followDefault();
    f.MenuDrukarka->choose();
    forms::testing::settle();
    d.screenshot(QStringLiteral("reportdesk_printer_panel"));
    // The job keys belong to the panel's boxes here: Delete in the font box edits its
    // text and leaves the queue (and the job selected before) as it was.
    task_Add(QStringLiteral("RP7VIEW,X.vqr,A,1,Dokument,0"), QString());
    task_Do(4, 1);
    f.TaskGrid->setRow(1);
    d.click(QStringLiteral("PrinterFont"), -1, Qt::LeftButton, QPoint(8, 8));
    d.key(QStringLiteral("PrinterFont"), -1, Qt::Key_A, Qt::ControlModifier);
    d.type(QStringLiteral("PrinterFont"), -1, QStringLiteral("Courierx"));
    d.key(QStringLiteral("PrinterFont"), -1, Qt::Key_Left);
    d.key(QStringLiteral("PrinterFont"), -1, Qt::Key_Delete);
    EXPECT_EQ(f.PrinterFont->text(), QStringLiteral("Courier"));
    EXPECT_EQ(task_GetCount(), 1);
    for (Qt::Key k : {Qt::Key_Pause, Qt::Key_Delete}) d.key(QStringLiteral("PrinterFont"), -1, k);
    EXPECT_EQ(task_GetCount(), 1);
    EXPECT_EQ(rp7jobs()[0].flags & 1, 1);
    // "Puste.ini" with no such file beside the program: the Polish-letter table is the
    // identity table.
    writeFile(root + QStringLiteral("Polska.ini"), QByteArray("[Kody]\r\n\xb9 185=165\r\n"));
    rp7set.codeFile = QStringLiteral("Polska.ini");
    rp7codeTables();
    ASSERT_NE(rp7polishTable(), rp7identityTable());
    f.CodeFile->setListIndex(3);
    EXPECT_EQ(rp7set.codeFile, QStringLiteral("Puste.ini"));
    EXPECT_EQ(rp7polishTable(), rp7identityTable());

    f.MenuUstawienia->choose();
    EXPECT_TRUE(f.SettingsPanel->visible());
    EXPECT_FALSE(f.PrinterPanel->visible());
    forms::testing::settle();
    d.screenshot(QStringLiteral("reportdesk_settings_panel"));
    const QString ini = root + QStringLiteral("Solvshell.ini");
    const QByteArray before = cp1250::fromUnicode(QStringLiteral("[Menedżer raportów]\r\nMenedżer=4\r\n"));
    writeFile(ini, before);
    rp7set.bits = 4;
    EXPECT_EQ(f.Topmost->value(), 1);
    EXPECT_EQ(f.Matching->value(), 1);
    struct Box {
        const char* name;
        std::int32_t bits;
    };
    for (const Box& b :
         {Box{"Topmost", 0}, Box{"Matching", 256}, Box{"Bottom", 257}, Box{"Small", 259}, Box{"Matching", 3}}) {
        d.click(QString::fromLatin1(b.name), -1, Qt::LeftButton, QPoint(8, 8));
        EXPECT_EQ(rp7set.bits, b.bits) << b.name;
    }
    d.click(QStringLiteral("PrintKind"), 0, Qt::LeftButton, QPoint(8, 8)); // on its round button
    EXPECT_FALSE(rp7set.printText);
    EXPECT_EQ(bytesOf(ini), before) << "nothing written before the end";
    rp7writeSettings(ini);
    EXPECT_TRUE(cp1250::toUnicode(bytesOf(ini)).contains(QStringLiteral("Menedżer=3\r\n")));
    f.MenuKolejka->choose();
    EXPECT_TRUE(f.TaskGrid->visible());
    EXPECT_FALSE(f.SettingsPanel->visible());
    f.hide();
}
