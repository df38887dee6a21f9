// The 3-D panel and its gauge, picture strips, the common dialog, the date picker,
// the up-down buttons and the tab control.

#include "platform/forms/commondialog.h"
#include "platform/forms/datepicker.h"
#include "platform/forms/panel3d.h"
#include "platform/forms/picclip.h"
#include "platform/forms/tabcontrol.h"
#include "platform/forms/tests/test_forms.h"
#include "platform/forms/updown.h"

#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace forms;
using forms::test::FormsTest;
using forms::test::str;
using forms::testing::EventLog;
using forms::testing::EventRecorder;
using forms::testing::FormDriver;

// Sets the gauge below, within and above its range and reads the fill back from the pixels of the
// grabbed widget.
TEST_F(FormsTest, PanelGaugeFillsItsPercentage)
{
    Form f(QStringLiteral("F"));
    auto* p = f.add<Panel3D>(QStringLiteral("iFlood"));
    // move() takes twips, so the wanted pixels are converted. A width of 202 less one pixel of
    // bevel on either side leaves 200 to fill, which makes one per cent two pixels.
    p->move(120, 120, Screen::toTwipsX(202), Screen::toTwipsY(20));
    p->setBevelOuter(1);
    p->setFloodType(1);
    // The probes below read the middle of the panel's height, where a printed percentage could
    // hide the fill.
    p->setFloodShowPct(false);
    f.show();
    struct Case {
        int set, kept;
    } cases[] = {{40, 40}, {150, 100}, {-5, 0}};
    for (const Case& c : cases) {
        p->setFloodPercent(c.set);
        EXPECT_EQ(p->floodPercent(), c.kept);
        const QImage img = p->widget()->grab().toImage();
        // Inside the 1-pixel bevel the inner 200 pixels fill from the left.
        const int filled = 200 * c.kept / 100;
        // Probes two pixels to either side of the edge. At 40 % the fill is 80 pixels wide: x = 79
        // must be blue and x = 83 the back colour. The conditions leave out the blue probe at 0 %
        // and the background probe at 100 %, where there is no such side.
        if (filled > 2) { EXPECT_EQ(img.pixelColor(1 + filled - 2, 10), QColor(0, 0, 255)) << c.set; }
        if (filled < 198) { EXPECT_EQ(img.pixelColor(1 + filled + 2, 10), toQColor(p->backColor())) << c.set; }
    }
    // A container: controls placed in it move with it.
    auto* l = f.add<Label>(QStringLiteral("Napis"), p);
    EXPECT_EQ(l->widget()->parentWidget(), p->widget());
}

// Builds a strip whose cells differ in colour, so a cell cut from the wrong place shows by its
// grey and not just by its size.
TEST_F(FormsTest, PictureStripCutsEqualCells)
{
    Form f(QStringLiteral("F"));
    auto* s = f.add<PictureClip>(QStringLiteral("Mag"), 0);
    // 4 columns x 2 rows of 10 x 8 pixels, each cell its own grey.
    QImage img(40, 16, QImage::Format_RGB32);
    for (int n = 0; n < 8; ++n) {
        QPainter p(&img);
        // Cells are numbered along the rows. Cell 6 is column 2, row 1: it starts at 20, 8 and has
        // grey 180.
        p.fillRect((n % 4) * 10, (n / 4) * 8, 10, 8, QColor(n * 30, n * 30, n * 30));
    }
    s->setPicture(QPixmap::fromImage(img));
    s->setCols(4);
    s->setRows(2);
    EXPECT_EQ(s->cellCount(), 8);
    for (int n = 0; n < 8; ++n) {
        const QPixmap cell = s->graphicCell(n);
        // The strip of 40 x 16 divided by 4 columns and 2 rows gives cells of 10 x 8. The colour
        // is read at 5, 4, the middle of a cell, away from its neighbours.
        ASSERT_EQ(cell.size(), QSize(10, 8)) << n;
        EXPECT_EQ(cell.toImage().pixelColor(5, 4), QColor(n * 30, n * 30, n * 30)) << n;
    }
    // Valid cells run from 0 to 7; a number outside them gives a null pixmap.
    EXPECT_TRUE(s->graphicCell(8).isNull());
    EXPECT_TRUE(s->graphicCell(-1).isNull());
    QTemporaryDir dir;
    // The directory is fresh and empty, so the file cannot exist.
    EXPECT_FALSE(s->loadPicture(dir.filePath(QStringLiteral("brak.bmp"))));
    EXPECT_EQ(s->graphicCell(0).size(), QSize(10, 8)) << "a failed load keeps the picture";
}

// Checks the filter parser on its own, then the results of the dialog with a scripted answer in
// place of a person.
TEST_F(FormsTest, CommonDialogFilterAndCancel)
{
    // The text is read in pairs, description and patterns, parted by bars. These seven parts make
    // three filters, and the last description, which has no patterns, is dropped. The space after
    // a semicolon does not stay in the pattern.
    const auto filters = parseFileFilter(QStringLiteral(
        "Obrazy (*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp|Dzwięki (*.wav; *.mid)|*.wav; *.mid|Animacje (*.avi)|*.avi|Zły"));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(str(filters[1].description), "Dzwięki (*.wav; *.mid)");
    EXPECT_EQ(filters[1].patterns, QStringList({QStringLiteral("*.wav"), QStringLiteral("*.mid")}));
    EXPECT_EQ(filters[0].patterns.size(), 3);

    Form f(QStringLiteral("F"));
    auto* c = f.add<CommonDialog>(QStringLiteral("CMDialog1"));
    c->setFileName(QStringLiteral("/tmp/stary.bmp"));
    std::vector<CommonDialog::Box> asked;
    // The script belongs to the class, so it answers for every dialog until it is reset. Its
    // return value tells whether the box was accepted: here Save is cancelled, and the other boxes
    // set a file name and a colour and accept.
    CommonDialog::script = [&](CommonDialog& d, CommonDialog::Box b) {
        asked.push_back(b);
        if (b == CommonDialog::Box::Save) return false;
        d.setFileName(QStringLiteral("/tmp/nowy.wav"));
        d.setColor(rgb(1, 2, 3));
        return true;
    };
    EXPECT_TRUE(c->showOpen());
    EXPECT_FALSE(c->cancelled());
    EXPECT_EQ(str(c->fileTitle()), "nowy.wav");
    // cancelled() follows the latest box: false after the accepted Open, true after this one.
    EXPECT_FALSE(c->showSave());
    EXPECT_TRUE(c->cancelled()) << "a cancel is detectable";
    EXPECT_TRUE(c->showColor());
    EXPECT_EQ(c->color(), rgb(1, 2, 3));
    // The script refers to local variables of this test and must be taken away before they go. The
    // checks above are all EXPECTs, so the line is reached even when one of them fails.
    CommonDialog::script = nullptr;
    EXPECT_EQ(asked.size(), 3u);
}

// Follows one date through its limits and counts the Change events on the way: one for each real
// change, whether it comes from setValue(), from a limit or from the keyboard.
TEST_F(FormsTest, DatePickerKeepsItsLimitsAndRaisesChange)
{
    Form f(QStringLiteral("F"));
    auto* d = f.add<DatePicker>(QStringLiteral("DataOd"));
    auto* other = f.add<DatePicker>(QStringLiteral("DataDo"));
    d->move(120, 120, 1500, 315);
    other->move(120, 600, 1500, 315);
    EventLog log;
    // The recorder is attached once both pickers are on the form, and writes events as the
    // control's name, a dot and the event.
    EventRecorder rec(f, log);
    ASSERT_TRUE(d->setMinDate(QDate(1970, 1, 1)));
    ASSERT_TRUE(d->setMaxDate(QDate(2030, 1, 1)));
    ASSERT_TRUE(d->setValue(QDate(2024, 2, 1)));
    // One event in all so far, the two limit calls included. Setting the same date again, below,
    // adds none.
    EXPECT_EQ(log.count(QStringLiteral("DataOd.Change")), 1);
    d->setValue(QDate(2024, 2, 1));
    EXPECT_EQ(log.count(QStringLiteral("DataOd.Change")), 1);
    // The date is pulled back to 2030-01-01, which still differs from the old value and so raises
    // the second Change.
    d->setValue(QDate(2040, 5, 5));
    EXPECT_EQ(d->value(), QDate(2030, 1, 1)) << "beyond the limit: the limit";
    EXPECT_FALSE(d->setMinDate(QDate(2031, 1, 1))) << "a minimum above the maximum";
    // The new maximum lies below the current 2030-01-01, so the value comes down to it and raises
    // the third Change.
    ASSERT_TRUE(d->setMaxDate(QDate(2024, 2, 29)));
    EXPECT_EQ(d->value(), QDate(2024, 2, 29));
    EXPECT_EQ(log.count(QStringLiteral("DataOd.Change")), 3);
    // A null date is refused.
    EXPECT_FALSE(d->setValue(QDate()));

    f.show();
    FormDriver drv(f);
    drv.key(QStringLiteral("DataOd"), -1, Qt::Key_Down); // the user steps the day back
    EXPECT_EQ(d->value(), QDate(2024, 2, 28));
    EXPECT_EQ(log.count(QStringLiteral("DataOd.Change")), 4) << str(log.joined());
    log.clear();
    other->setFocus();
    // The change of focus is worked through the event loop, so the log is read after the events
    // have run.
    forms::testing::processEvents();
    EXPECT_EQ(log.count(QStringLiteral("DataOd.LostFocus")), 1) << str(log.joined());
}

// Drives the buttons first from code, then with a mouse click on the real arrow, and checks the
// order of events as well as the values.
TEST_F(FormsTest, UpDownStepsItsBuddyAndRaisesSeparateEvents)
{
    Form f(QStringLiteral("F"));
    auto* t = f.add<TextBox>(QStringLiteral("Kopie"));
    auto* u = f.add<UpDown>(QStringLiteral("UpDown1"));
    u->setMin(1);
    u->setMax(3);
    u->setBuddy(t);
    EventLog log;
    EventRecorder rec(f, log);
    // The handlers write down the value at the moment of the click, which proves that the step is
    // already made when the event arrives.
    u->onUpClick = [&] { log.add(QStringLiteral("UpDown1.UpClick %1").arg(u->value())); };
    u->onDownClick = [&] { log.add(QStringLiteral("UpDown1.DownClick %1").arg(u->value())); };
    // The text typed into the buddy becomes the value to step from: 2 goes to 3. The log is
    // cleared so that this setup does not show in the sequence below.
    t->setText(QStringLiteral("2"));
    log.clear();
    u->up();
    EXPECT_EQ(str(t->text()), "3");
    u->up(); // at the maximum: no change, the click still comes
    EXPECT_EQ(u->value(), 3);
    u->down();
    // A step raises the buddy's Change, then the control's own Change, then the click. The second
    // up() at the maximum leaves a click alone, hence two UpClick entries in a row.
    EXPECT_EQ(str(log.joined()),
              "Kopie.Change | UpDown1.Change | UpDown1.UpClick 3 | UpDown1.UpClick 3 | "
              "Kopie.Change | UpDown1.Change | UpDown1.DownClick 2");
    // A click of the arrow itself.
    f.show();
    log.clear();
    u->setOrientation(0);
    const QRect r = u->widget()->rect();
    // Looks three pixels above the lower edge, in the middle, to find the arrow that steps down.
    // The click takes the value from 2 to 1.
    QWidget* arrow = u->widget()->childAt(QPoint(r.width() / 2, r.height() - 3));
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
    forms::testing::processEvents();
    EXPECT_EQ(u->value(), 1) << str(log.joined());
    EXPECT_EQ(log.count(QStringLiteral("UpDown1.DownClick 1")), 1) << str(log.joined());
}

// Switches tabs from code and by key, with one tab disabled and one hidden, and checks which
// controls show and what the switch handler is told.
TEST_F(FormsTest, TabControlSwitchesEnabledAndVisibleTabs)
{
    Form f(QStringLiteral("F"));
    auto* tabs = f.add<TabControl>(QStringLiteral("MainTab"));
    tabs->setTabs(4);
    for (int i = 0; i < 4; ++i) tabs->setTabCaption(i, QStringLiteral("Strona %1").arg(i));
    auto* first = f.add<Label>(QStringLiteral("NaPierwszej"), tabs);
    // A control belongs to the tab that is current when it is added, so the tab has to be chosen
    // before the label is made.
    tabs->setTab(2);
    auto* third = f.add<Label>(QStringLiteral("NaTrzeciej"), tabs);
    tabs->setTab(0);
    f.show();
    std::vector<int> previous;
    // Set after the layout is done, so the switches made while building are not recorded. The
    // argument is the tab being left, not the new one.
    tabs->onSwitch = [&](int p) { previous.push_back(p); };
    EXPECT_TRUE(first->widget()->isVisible());
    EXPECT_FALSE(third->widget()->isVisible()) << "a control shows only on its own tab";
    ASSERT_TRUE(tabs->setTab(2));
    EXPECT_TRUE(third->widget()->isVisible());
    EXPECT_FALSE(first->widget()->isVisible());
    tabs->setTabEnabled(3, false);
    // A disabled or hidden tab is refused with false, and the current tab stays as it was.
    EXPECT_FALSE(tabs->setTab(3));
    tabs->setTabVisible(1, false);
    EXPECT_FALSE(tabs->tabVisible(1));
    EXPECT_FALSE(tabs->setTab(1));
    EXPECT_EQ(tabs->tab(), 2);
    ASSERT_TRUE(tabs->setTab(0));
    // Just the two switches that succeeded are here: from 0 to 2 and from 2 back to 0.
    EXPECT_EQ(previous, std::vector<int>({0, 2}));
    // The user chooses a tab with the keys of the tab row.
    FormDriver d(f);
    d.key(QStringLiteral("MainTab"), -1, Qt::Key_Right);
    EXPECT_EQ(tabs->tab(), 2) << "the hidden tab 1 is stepped over";
    EXPECT_EQ(previous.back(), 0);
}

// Works the real file box instead of a script: a timer callback finds the open box, reads what it
// shows and answers it.
TEST_F(FormsTest, CommonDialogOpenBoxShowsTheFiltersAndTellsACancel)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("dzwiek.wav"));
    // An empty file is enough, since the box asks that the file exists. The temporary object
    // closes it at the end of the statement.
    QFile(wav).open(QIODevice::WriteOnly);
    Form f(QStringLiteral("F"));
    f.show();
    auto* c = f.add<CommonDialog>(QStringLiteral("CMDialog1"));
    c->setDialogTitle(QStringLiteral("Obraz/dźwięk dla towaru"));
    c->setFilter(QStringLiteral("Obrazy (*.jpg;*.bmp)|*.jpg;*.bmp|Dzwięki (*.wav; *.mid)|*.wav;*.mid"));
    // Filters are counted from 1, so 2 is the sound filter; the selected name filter checked below
    // confirms it.
    c->setFilterIndex(2);
    c->setFlags(cdlFlags::HideReadOnly | cdlFlags::PathMustExist | cdlFlags::FileMustExist);
    c->setInitDir(dir.path());
    c->setFileName(QStringLiteral("stary.bmp"));
    QStringList filters;
    QString title, chosenFilter;
    // The person at the box: first cancels it, then picks the sound.
    int round = 0;
    // A std::function, because the callback has to name itself to try again. It looks every 10 ms
    // until a file box is the active modal window.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        // Read while the box is still open, into variables that outlive it.
        filters = box->nameFilters();
        title = box->windowTitle();
        chosenFilter = box->selectedNameFilter();
        if (round++ == 0) {
            box->reject();
        } else {
            box->selectFile(wav);
            // QFileDialog makes accept() protected, but it is public in QDialog. The call is
            // virtual, so the file box's own version still runs.
            static_cast<QDialog*>(box)->accept();
        }
    };
    // Queued before showOpen(), which does not return until the box is closed; the box's event
    // loop then runs the callback.
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(c->showOpen());
    EXPECT_TRUE(c->cancelled());
    EXPECT_EQ(str(c->fileName()), "stary.bmp") << "a cancel changes nothing";
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(str(title), "Obraz/dźwięk dla towaru");
    EXPECT_TRUE(chosenFilter.startsWith(QStringLiteral("Dzwięki"))) << str(chosenFilter);
    // A single-shot timer fires once, so the second box needs its own. The round counter is now 1,
    // which makes the callback choose the file.
    QTimer::singleShot(0, answer);
    ASSERT_TRUE(c->showOpen());
    EXPECT_FALSE(c->cancelled());
    EXPECT_EQ(str(c->fileName()), str(wav));
    EXPECT_EQ(str(c->fileTitle()), "dzwiek.wav");
    EXPECT_EQ(c->filterIndex(), 2);
}
