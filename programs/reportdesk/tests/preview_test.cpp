// The preview of a report and its print window, driven by keys and clicks on the windows
// the job opens, over pages the real engine made.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "programs/reportdesk/Druk.h"
#include "programs/reportdesk/PrPrevFrm.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/fwstart.h"
#include "programs/reportdesk/AA_INIT.h"
#include "ui/MV_BEEP.h"
#include "ui/MV_CR_KB.h"
#include "ui/formseam.h"

#include "platform/forms/commondialog.h"
#include "platform/forms/links.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

class RdPreview : public RdTest {
protected:
    void SetUp() override
    {
        RdTest::SetUp();
        cr7init(7);
        kb7init(7);
        kb7initKeys();
        fbm7setPictureFolder(QString()); // the pictures beside the program; the preview loads them
        fr7seam::enable();
        rp7set.previewText = false;
        rp7set.printerFont.clear(); // text pages print with the graphic font, into the PDF
        names = {"S1", "S2", "S3", "S4", "S5"};
        addDocuments(5, names);
        ReportBuilder b;
        b.title("Dokumenty");
        b.table("DOKUMENT", "DOKUMENT.DBF");
        b.cell(b.band(3, 26000, "DOKUMENT"), 0, 0, 9000, 400, "Strona {DOKUMENT.NAZWA}");
        ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/D.vqr")).toStdString()));
    }
    void TearDown() override
    {
        fr7seam::onShown({});
        fr7seam::disable();
        RdTest::TearDown();
    }
    // Runs the job of the command; `look` drives each window it shows (and closes it).
    void runJob(const QString& command, std::function<void(forms::Form&)> look)
    {
        fr7seam::onShown(std::move(look));
        PrCommand_Change(command);
        runFirstJob();
    }
    QStringList names;
};

// Paging, zoom, the go-to box, text output refused on graphic pages and a range printed,
// all by the preview's keys; the caption follows every page and zoom.
TEST_F(RdPreview, KeysPageZoomGoToAndPrintARange)
{
    bool looked = false, printed = false;
    runJob(QStringLiteral("<R RP7GVIEW,D.vqr , , 0,Dokument,0>"), [&](forms::Form& form) {
        if (form.name() == QLatin1String("Druk")) {
            auto& w = static_cast<Druk&>(form);
            forms::testing::FormDriver d(w);
            EXPECT_EQ(w.caption(), QStringLiteral("Drukuj (Biuro, ipp://biuro)"));
            EXPECT_TRUE(w.Opcja[0]->value());
            EXPECT_EQ(w.Do->text(), QStringLiteral("5"));
            d.screenshot(QStringLiteral("reportdesk_print_window"));
            // "from" 5 and "to" 3: typing chooses the range; only page 3 is printed.
            for (const auto& [field, text] : {std::pair{"Od", "5"}, std::pair{"Do", "3"}}) {
                d.key(QString::fromLatin1(field), -1, Qt::Key_End);
                d.key(QString::fromLatin1(field), -1, Qt::Key_Backspace);
                d.type(QString::fromLatin1(field), -1, QString::fromLatin1(text));
            }
            EXPECT_TRUE(w.Opcja[1]->value());
            d.click(QStringLiteral("OK"));
            printed = true;
            return;
        }
        ASSERT_EQ(form.name(), QStringLiteral("PrPrevFrm"));
        looked = true;
        auto& p = static_cast<PrPrevFrm&>(form);
        forms::testing::FormDriver d(p);
        forms::testing::settle();
        const auto caption = [](int page, int zoom) {
            return QStringLiteral("Menedżer raportów  (strona %1 z 5, %2%)   Dokumenty").arg(page).arg(zoom);
        };
        EXPECT_EQ(p.caption(), caption(1, 100));
        // The icon column is drawn: the preview loaded the pictures of its icons.
        EXPECT_FALSE(kbfstripCell(0, 7).isNull());
        d.screenshot(QStringLiteral("reportdesk_preview_100"));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int page, zoom;
            bool drawn; // the page drawn again
            bool beep;
        };
        const Step steps[] = {
            {Qt::Key_PageDown, {}, 2, 100, true, false},
            {Qt::Key_Return, {}, 3, 100, true, false},
            {Qt::Key_PageDown, Qt::ControlModifier, 5, 100, true, false},
            {Qt::Key_PageDown, {}, 5, 100, false, false}, // past the last page: nothing
            {Qt::Key_PageUp, Qt::ControlModifier, 1, 100, true, false},
            {Qt::Key_PageUp, {}, 1, 100, false, false}, // before the first page: nothing
            {Qt::Key_Minus, Qt::KeypadModifier, 1, 80, true, false},
            {Qt::Key_Asterisk, Qt::KeypadModifier, 1, 100, true, false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(QKeySequence(int(s.key) | int(s.mods & ~Qt::KeypadModifier)).toString().toStdString());
            const int drawn = engine->pagesDrawn, beeps = suiteBeepCount();
            d.key(s.key, s.mods);
            EXPECT_EQ(p.GetCurrenctPage(), s.page);
            EXPECT_EQ(p.zoom(), s.zoom);
            EXPECT_EQ(engine->pagesDrawn > drawn, s.drawn);
            EXPECT_EQ(suiteBeepCount() > beeps, s.beep);
            EXPECT_EQ(p.caption(), caption(s.page, s.zoom));
        }
        // The page's place at 100 and 300 percent: scrolled to the end of each bar by its
        // keys, the page's far edge stands 90 twips inside the free room; the shadow 90
        // twips right of and below it.
        const int tpx = forms::Screen::twipsPerPixelX();
        for (const int zoom : {100, 300}) {
            SCOPED_TRACE(zoom);
            while (p.zoom() < zoom) d.key(Qt::Key_Plus, Qt::KeypadModifier);
            ASSERT_TRUE(p.HScroll->visible() && p.VScroll->visible()) << "an A4 page is larger than the screen";
            const int freeW = p.scaleWidth() - p.Ramka->left() - 300 - p.VScroll->width();
            const int freeH = p.scaleHeight() - 300 - p.HScroll->height();
            EXPECT_EQ(p.Papier->left(), 90);
            EXPECT_EQ(p.Papier->top(), 90);
            EXPECT_NEAR(p.Papier->width(), int(engine->GetPageWidth() * tpx * zoom / 100), tpx);
            if (zoom == 300) {
                forms::testing::settle();
                d.screenshot(QStringLiteral("reportdesk_preview_300"));
            }
            d.key(Qt::Key_Right);
            d.key(Qt::Key_End);
            d.key(Qt::Key_Down);
            d.key(Qt::Key_End);
            EXPECT_NEAR(p.Papier->left() + p.Papier->width(), 90 + freeW, tpx);
            EXPECT_NEAR(p.Papier->top() + p.Papier->height(), 90 + freeH, tpx);
            EXPECT_EQ(p.Tlo->left(), p.Papier->left() + 90);
            EXPECT_EQ(p.Tlo->top(), p.Papier->top() + 90);
        }
        // At 300 percent zooming in beeps and draws the page again at 300.
        const int drawn = engine->pagesDrawn, beeps = suiteBeepCount();
        d.key(Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_EQ(p.zoom(), 300);
        EXPECT_GT(engine->pagesDrawn, drawn);
        EXPECT_GT(suiteBeepCount(), beeps);
        // A page image that cannot be made above 100 percent: the memory message, 100.
        engine->outOfMemoryAbove100 = true;
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_OK);
        d.key(Qt::Key_PageDown);
        engine->outOfMemoryAbove100 = false;
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title,
                  QStringLiteral("Ilość pamięci nie jest wystarczająca aby przeprowadzić operację powiększania "
                                 "raportu..."));
        EXPECT_EQ(p.zoom(), 100);
        EXPECT_EQ(p.caption(), caption(2, 100));
        // The go-to box: 0, nothing and a cancel give page 1, 9999 the last page.
        struct GoTo {
            ib7Answer answer;
            const char* typed;
            int page;
        };
        for (const GoTo& g : {GoTo{IB7_OK, "0", 1}, GoTo{IB7_OK, "", 1}, GoTo{IB7_CANCEL, "4", 1},
                              GoTo{IB7_OK, "9999", 5}, GoTo{IB7_OK, "3", 3}}) {
            SCOPED_TRACE(g.typed);
            d.key(Qt::Key_PageDown, g.page == 1 ? Qt::ControlModifier : Qt::KeyboardModifiers());
            d.key(Qt::Key_PageUp, g.page == 1 ? Qt::KeyboardModifiers() : Qt::ControlModifier);
            ib7seam::clearBoxes();
            ib7seam::answer(g.answer, QString::fromLatin1(g.typed));
            d.key(Qt::Key_S, Qt::ControlModifier);
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Podaj numer strony."));
            EXPECT_EQ(p.GetCurrenctPage(), g.page);
        }
        // Text output into a file is for text pages only.
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_OK);
        const int before = suiteBeepCount();
        d.key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(ib7seam::boxes().size(), 1u);
        EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Opcja dostępna tylko przy raportu w formacie tekstowym."));
        EXPECT_GT(suiteBeepCount(), before);
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("TEMP/RAPORT.TXT")));
        // Ctrl+D: the print window (above), then Esc ends the job.
        d.key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(printed);
        d.key(Qt::Key_Escape);
    });
    EXPECT_TRUE(looked);
    QString text;
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(QStringLiteral("Strona S3"))) << text.toStdString();
    for (const char* other : {"S1", "S2", "S4", "S5"})
        EXPECT_FALSE(text.contains(QStringLiteral("Strona ") + QLatin1String(other))) << text.toStdString();
    EXPECT_FALSE(prPrevFrm().isLoaded());
    EXPECT_EQ(task_GetCount(), 0);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("ACTIVATE_MASTER"));
}

// One text page: the print window offers no range, text output goes into RAPORT.TXT of the
// local folder in CP1250, and the window's close box closes the preview through the queue.
TEST_F(RdPreview, OnePageOffersNoRangeAndWritesTheTextFile)
{
    ReportBuilder b;
    b.title("Zestawienie");
    b.cell(b.band(1, 1000), 0, 0, 8000, 600, "Raport testowy: żółć");
    ASSERT_TRUE(b.save((root + QStringLiteral("RAPORTY/T.vqr")).toStdString()));
    bool cancelled = false;
    int setups = 0;
    runJob(QStringLiteral("<R RP7CRTVIEW,T.vqr , , 0,Dokument,0>"), [&](forms::Form& form) {
        forms::testing::FormDriver d(form);
        if (form.name() == QLatin1String("DrukUst")) {
            // The set-up: the printers in Polish, the current one chosen; Escape cancels,
            // Enter takes the printer chosen.
            auto& w = static_cast<DrukUst&>(form);
            EXPECT_EQ(w.caption(), QStringLiteral("Ustawienia wydruku"));
            ASSERT_EQ(w.Drukarka->listCount(), 2);
            EXPECT_EQ(w.Drukarka->list(0), QStringLiteral("Biuro (ipp://biuro)"));
            EXPECT_EQ(w.Drukarka->list(1), QStringLiteral("Magazyn (ipp://magazyn)"));
            EXPECT_TRUE(w.Drukarka->list(w.Drukarka->listIndex()).startsWith(pr7current() + QLatin1Char(' ')));
            if (setups++ == 0) {
                d.screenshot(QStringLiteral("reportdesk_printer_setup"));
                d.key(QStringLiteral("Drukarka"), -1, Qt::Key_Escape);
            } else {
                w.Drukarka->setListIndex(1);
                d.key(QStringLiteral("Drukarka"), -1, Qt::Key_Return);
            }
            return;
        }
        if (form.name() == QLatin1String("Druk")) {
            auto& w = static_cast<Druk&>(form);
            EXPECT_FALSE(w.Opcja[1]->enabled());
            EXPECT_FALSE(w.Od->enabled());
            EXPECT_FALSE(w.DoUpDown->enabled());
            EXPECT_EQ(w.Do->text(), QStringLiteral("1"));
            EXPECT_EQ(w.Kopie->text(), QStringLiteral("1"));
            d.key(QStringLiteral("Kopie"), -1, Qt::Key_Escape);
            cancelled = true;
            return;
        }
        auto& p = static_cast<PrPrevFrm&>(form);
        EXPECT_EQ(p.caption(), QStringLiteral("Menedżer raportów  (strona 1 z 1, 100%)   Zestawienie"));
        // Text pages are 3 percent wider.
        EXPECT_NEAR(p.Papier->width(), int(engine->GetPageWidth() * forms::Screen::twipsPerPixelX() * 103 / 100),
                    forms::Screen::twipsPerPixelX());
        d.key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_TRUE(cancelled);
        // Ctrl+U: the printer set-up window; cancelled it changes nothing, a printer chosen
        // in it becomes the current one. The system's box is not shown.
        int systemBoxes = 0;
        forms::CommonDialog::script
            = [&](forms::CommonDialog&, forms::CommonDialog::Box) { return bool(++systemBoxes); };
        for (const char* chosen : {"Biuro", "Magazyn"}) {
            const int before = setups;
            d.key(Qt::Key_U, Qt::ControlModifier);
            EXPECT_EQ(setups, before + 1);
            EXPECT_EQ(pr7current(), QString::fromLatin1(chosen));
        }
        forms::CommonDialog::script = {};
        EXPECT_EQ(systemBoxes, 0);
        ib7seam::clearBoxes();
        ib7seam::answer(IB7_OK); // the offered name
        d.key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Podaj nazwę pliku raportu"));
        EXPECT_TRUE(ib7seam::boxes()[0].text.endsWith(QStringLiteral("RAPORT.TXT")));
        // The close box: refused, then closed by the queued action.
        d.closeWindow();
        EXPECT_TRUE(p.visible());
        EXPECT_EQ(tim7pendingText(0), QStringLiteral("UNLOAD_PREVIEW"));
        runActions(1);
        EXPECT_FALSE(p.isLoaded());
    });
    QFile file(root + QStringLiteral("TEMP/RAPORT.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = cp1250::toUnicode(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Raport testowy: żółć"))) << text.toStdString();
    EXPECT_EQ(task_GetCount(), 0);
}

// Printing from a preview of the other output kind asks (when "Wydruk zgodny" is off)
// whether to generate the report again; Yes hides the preview, generates in the other
// kind while the preview's commands are ignored, prints and unloads the preview after.
TEST_F(RdPreview, PrintingInTheOtherKindAsksWhetherToGenerateAgain)
{
    const QString graphicToText = QStringLiteral("Podgląd zrealizowany został w trybie graficznym. Czy przygotować "
                                                 "raport ponownie do wydruku tekstowego ? (NIE oznacza wydruk "
                                                 "graficzny)");
    const QString textToGraphic = QStringLiteral("Podgląd zrealizowany został w trybie tesktowym. Czy przygotować "
                                                 "raport ponownie do wydruku graficznego ? (NIE oznacza wydruk "
                                                 "tekstowy)");
    struct Case {
        const char* verb;
        bool previewText, printText;
        std::int32_t bits;
        ib7Answer answer;
        const QString* question; // nullptr: no question
    };
    const Case cases[] = {
        {"RP7VIEW", false, true, 256, IB7_YES, &graphicToText}, {"RP7VIEW", false, true, 256, IB7_NO, &graphicToText},
        {"RP7VIEW", true, false, 256, IB7_NO, &textToGraphic}, // received as RP7VIEW: the setting
        {"RP7CRTVIEW", true, false, 256, IB7_NO, nullptr}, // the verb says text
        {"RP7GVIEW", false, true, 256, IB7_NO, nullptr}, // the verb says graphic
        {"RP7VIEW", false, true, 4, IB7_NO, nullptr}, // "Wydruk zgodny" on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + std::to_string(c.bits) + " " + std::to_string(c.answer));
        rp7set.previewText = c.previewText;
        rp7set.printText = c.printText;
        rp7set.bits = c.bits;
        ib7seam::clearBoxes();
        engine->calls.clear();
        int pageDuring = -1;
        bool hiddenDuring = false;
        runJob(QStringLiteral("<R %1,D.vqr , , 0,Dokument,0>").arg(QLatin1String(c.verb)), [&](forms::Form& form) {
            forms::testing::FormDriver d(form);
            if (form.name() == QLatin1String("Druk")) {
                d.click(QStringLiteral("OK"));
                return;
            }
            engine->calls.clear();
            engine->duringGeneration = [&] {
                hiddenDuring = !form.visible();
                evntS[0] = QStringLiteral("=LASTPAGE");
                raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0);
                pageDuring = prPrevFrm().GetCurrenctPage();
            };
            ib7seam::answer(c.answer);
            d.key(Qt::Key_D, Qt::ControlModifier);
            engine->duringGeneration = {};
            if (form.visible()) d.key(Qt::Key_Escape);
        });
        const bool asked = !ib7seam::boxes().empty();
        EXPECT_EQ(asked, c.question != nullptr);
        if (asked && c.question) { EXPECT_EQ(ib7seam::boxes()[0].title, *c.question); }
        const bool again = c.question && c.answer == IB7_YES;
        EXPECT_EQ(engine->calls.contains(QStringLiteral("GenerateReport[state 1]")), again);
        if (again) {
            EXPECT_TRUE(hiddenDuring);
            EXPECT_EQ(pageDuring, 1) << "commands are ignored while the engine works";
            EXPECT_TRUE(engine->calls.contains(QStringLiteral("SetOutput(1)")));
            QStringList pending;
            for (int i = 0; i < tim7pendingCount(); ++i) pending << tim7pendingText(i);
            EXPECT_TRUE(pending.contains(QStringLiteral("UNLOAD_PREVIEW"))) << pending.join('|').toStdString();
        }
        QString text;
        ASSERT_TRUE(printedText(text));
        EXPECT_TRUE(text.contains(QStringLiteral("Strona S5"))) << "all pages printed";
        runActions();
        EXPECT_FALSE(prPrevFrm().isLoaded());
        EXPECT_EQ(task_GetCount(), 0);
    }
}

// The preview's icons clicked at their places: each does what its picture (its row of the
// preview's own strip) shows, and the close icon ends the preview and its job while the
// report manager goes on.
TEST_F(RdPreview, EveryIconDoesWhatItsPictureShows)
{
    // The manager's framework with its help balloons, as it starts.
    rp7frameworkModules();
    fh7setBalloonDelay(500);
    bool printed = false, looked = false;
    runJob(QStringLiteral("<R RP7GVIEW,D.vqr , , 0,Dokument,0>"), [&](forms::Form& form) {
        forms::testing::FormDriver d(form);
        if (form.name() == QLatin1String("Druk")) {
            d.click(QStringLiteral("OK")); // all pages
            printed = true;
            return;
        }
        auto& p = static_cast<PrPrevFrm&>(form);
        looked = true;
        forms::testing::settle();
        // The icon of a command: the visible one whose Tag names it.
        auto icon = [&](const char* command) -> forms::Control* {
            for (forms::Control* c : p.controls())
                if (c->name() == QLatin1String("FastIcon") && c->visible()
                    && c->tag().contains(QStringLiteral("<C=%1>").arg(QLatin1String(command))))
                    return c;
            return nullptr;
        };
        // The strip is the preview's own: the row of each command's picture is not the
        // table programs' icon in that row.
        const QPixmap tableIcons = forms::loadPixmap(QStringLiteral(RD_BIN_DIR "/pictures/icons.png"));
        const QPixmap own = forms::loadPixmap(QStringLiteral(RD_BIN_DIR "/pictures/rd_preview.png"));
        ASSERT_FALSE(own.isNull());
        for (int row : {7, 3, 9, 8, 10, 2, 6, 4, 0, 5}) {
            SCOPED_TRACE(row);
            const QImage cell = kbfstripCell(0, row * 4).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(cell, own.copy(0, row * 30, 30, 30).toImage().convertToFormat(QImage::Format_ARGB32));
            EXPECT_NE(cell, tableIcons.copy(0, row * 30, 30, 30).toImage().convertToFormat(QImage::Format_ARGB32));
        }
        d.screenshot(QStringLiteral("reportdesk_preview_icons"));
        // The pointer resting on an icon asks for its balloon (the manager's balloon file
        // holds the texts of the numbers in the icons' Tags).
        int asked = 0;
        for (forms::Control* c : p.controls()) {
            if (c->name() != QLatin1String("FastIcon") || !c->visible()) continue;
            const QString number = ut7tagSection(c->tag(), QStringLiteral("H")).trimmed();
            if (number.isEmpty()) continue;
            SCOPED_TRACE(c->tag().toStdString());
            fh7resetForTests();
            fh7setBalloonDelay(500);
            fr7mouseMove(*c, 0, 0, 100, 100);
            QStringList asks;
            for (int i = 0; i < tim7pendingCount(); ++i)
                if (tim7pendingText(i).startsWith(QLatin1String("FH7ASK,"))) asks << tim7pendingText(i);
            ASSERT_EQ(asks.size(), 1);
            EXPECT_TRUE(asks[0].startsWith(QStringLiteral("FH7ASK,") + forms::linkApplication() + QLatin1Char(',')
                                           + number + QLatin1Char(',')))
                << asks[0].toStdString();
            tim7delAction(QStringLiteral("FH7ASK"));
            ++asked;
        }
        EXPECT_GE(asked, 9);
        fh7resetForTests();
        fh7setBalloonDelay(0);
        struct Click {
            const char* command;
            int page; // the page shown after the click
        };
        for (const Click& c : {Click{"NEXTPAGE", 2}, Click{"LASTPAGE", 5}, Click{"PREVPAGE", 4}, Click{"FIRSTPAGE", 1},
                               Click{"GOTOPAGE", 3}}) {
            SCOPED_TRACE(c.command);
            forms::Control* at = icon(c.command);
            ASSERT_NE(at, nullptr);
            ib7seam::clearBoxes();
            ib7seam::answer(IB7_OK, QStringLiteral("3"));
            d.clickAt(d.placeOf(QStringLiteral("FastIcon"), at->index()));
            EXPECT_EQ(p.GetCurrenctPage(), c.page);
            EXPECT_EQ(p.caption(), QStringLiteral("Menedżer raportów  (strona %1 z 5, 100%)   Dokumenty").arg(c.page));
        }
        forms::Control* print = icon("TOPRINTER");
        ASSERT_NE(print, nullptr);
        d.clickAt(d.placeOf(QStringLiteral("FastIcon"), print->index()));
        EXPECT_TRUE(printed);
        forms::Control* close = icon("CLOSE");
        ASSERT_NE(close, nullptr);
        d.clickAt(d.placeOf(QStringLiteral("FastIcon"), close->index()));
        EXPECT_FALSE(p.isLoaded());
    });
    EXPECT_TRUE(looked);
    QString text;
    ASSERT_TRUE(printedText(text));
    for (const char* page : {"S1", "S3", "S5"})
        EXPECT_TRUE(text.contains(QStringLiteral("Strona ") + QLatin1String(page))) << text.toStdString();
    EXPECT_FALSE(prPrevFrm().isLoaded());
    EXPECT_EQ(task_GetCount(), 0);
}
