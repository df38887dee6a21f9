// The intake of report commands, the queue and the jobs on the report engine.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "programs/reportdesk/PrintFrm.h"

#include "ui/formseam.h"

#include <QApplication>
#include <QWidget>

namespace {

// Wraps a command body as it arrives: body "RP7PRINT,X.vqr" with extra " <PR Magazyn>" gives "<R
// RP7PRINT,X.vqr> <PR Magazyn>". The extra goes behind the bracket unchanged, so the caller
// supplies any blank.
QString received(const QString& body, const QString& extra = QString())
{
    return QStringLiteral("<R ") + body + QStringLiteral(">") + extra;
}

} // namespace

// Table test of rp7normalizeCommand. The RP7G verbs lose their G, keep their case and have their
// fields trimmed. RP7VIEW and RP7PRINT depend on a flag: set, they become the CRT verb with
// trimmed fields; clear, the whole command is put in upper case and its inner blanks stay, as in
// "X.VQR ,DOK, 15".
TEST_F(RdTest, CommandsAreNormalised)
{
    struct Case {
        // previewText decides for RP7VIEW and printText for RP7PRINT; the rows with one flag set
        // and the other clear prove that the two are not mixed up.
        bool previewText, printText;
        const char* in;
        const char* out;
    };
    // In the "=VIEW(...)" form a last argument V becomes -1 and W becomes 0, and "=PRINT" with
    // four arguments gets a closing 0. An unknown verb, an empty text, an empty "<R >" or a
    // printer tag alone gives "?".
    const Case cases[] = {
        {true, true, "<R RP7GVIEW,X.vqr ,DOKUMENT, 15,Dokument,0> ", "RP7VIEW,X.vqr,DOKUMENT,15,Dokument,0"},
        {false, false, "<R RP7GPRINT,X.vqr ,DOKUMENT, 15,Dokument,0> <PR Biuro>",
         "RP7PRINT,X.vqr,DOKUMENT,15,Dokument,0"},
        {true, true, "<R RP7VIEW,x.vqr ,dok, 15,Dokument,0>", "RP7CRTVIEW,x.vqr,dok,15,Dokument,0"},
        {false, true, "<R RP7VIEW,x.vqr ,dok, 15,Dokument,0>", "RP7VIEW,X.VQR ,DOK, 15,DOKUMENT,0"},
        {true, true, "RP7PRINT,x.vqr ,dok,-1,Kasa,0", "RP7CRTPRINT,x.vqr,dok,-1,Kasa,0"},
        {true, false, "RP7PRINT,x.vqr ,dok,-1,Kasa,0", "RP7PRINT,X.VQR ,DOK,-1,KASA,0"},
        {true, true, "  rp7crtfile,a.vqr,b,1,c,0", "RP7CRTFILE,A.VQR,B,1,C,0"},
        {true, true, "RP7CRTWRITE,a.vqr", "RP7CRTWRITE,A.VQR"},
        {true, true, " <R RP7GVIEW,X.vqr ,DOKUMENT, 15,Dokument,0>", "RP7VIEW,X.vqr,DOKUMENT,15,Dokument,0"},
        {true, true, "=VIEW(X.vqr,DOKUMENT,15,Dokument,V)", "RP7VIEW,X.vqr,DOKUMENT,15,Dokument,-1"},
        {true, true, "=view( X.vqr , DOKUMENT ,15,Dokument, W)", "RP7VIEW,X.vqr,DOKUMENT,15,Dokument,0"},
        {true, true, "=PRINT(X.vqr,DOKUMENT,15,Dokument)", "RP7PRINT,X.vqr,DOKUMENT,15,Dokument,0"},
        // A "(" in a folder name is no call form.
        {true, true, "<R RP7GPRINT,Faktury (2026)\\X.vqr ,DOKUMENT, 15,Dokument,0>",
         "RP7PRINT,Faktury (2026)\\X.vqr,DOKUMENT,15,Dokument,0"},
        {false, false, "RP7VIEW,Faktury (2026)\\x.vqr,dok,1,Kasa,0", "RP7VIEW,FAKTURY (2026)\\X.VQR,DOK,1,KASA,0"},
        {true, true, "RP7NOWY,X.vqr", "?"},
        {true, true, "", "?"},
        {true, true, "<R >", "?"},
        {true, true, "<PR Biuro>", "?"},
    };
    for (const Case& c : cases) {
        rp7set.previewText = c.previewText;
        rp7set.printText = c.printText;
        EXPECT_EQ(rp7normalizeCommand(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

// A bare name is looked up in RAPORTY without regard to case and comes back in the spelling on
// disk, so "x.VQR" gives "RAPORTY/X.vqr". Full paths are taken in RAPORTY and SYSTEM, with either
// kind of slash.
TEST_F(RdTest, ReportPathsStayInsideTheirFolders)
{
    report(QStringLiteral("SYSTEM/S.vqr"), "Systemowy");
    QDir(root).mkpath(QStringLiteral("INNE"));
    // This report really exists, so the refusals of INNE below come from the folder rule and not
    // from a missing file.
    report(QStringLiteral("INNE/Y.vqr"), "Obcy");
    struct Case {
        QString in;
        QString out; // relative to the program folder, "" refused
    };
    const Case cases[] = {
        {QStringLiteral("X.vqr"), QStringLiteral("RAPORTY/X.vqr")},
        {QStringLiteral("x.VQR"), QStringLiteral("RAPORTY/X.vqr")},
        {root + QStringLiteral("RAPORTY\\X.VQR"), QStringLiteral("RAPORTY/X.vqr")},
        {root + QStringLiteral("SYSTEM/S.vqr"), QStringLiteral("SYSTEM/S.vqr")},
        {QStringLiteral("..\\INNE\\Y.vqr"), QString()},
        {root + QStringLiteral("INNE/Y.vqr"), QString()},
        {root + QStringLiteral("RAPORTY/../INNE/Y.vqr"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
    };
    // The resolver's answer is compared as a canonical path. Without this step a test root reached
    // through a symbolic link would differ from it; the slash is added because canonicalFilePath
    // drops the one at the end.
    const QString base = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
    for (const Case& c : cases) {
        const QString got = rp7resolveReport(c.in);
        EXPECT_EQ(got, c.out.isEmpty() ? QString() : base + c.out) << qPrintable(c.in);
    }
}

// Checks what the intake turns away: a job past the limit, a file that is no report, a missing
// report and paths that leave the report folders. The item goes back to "?" in each case, so a
// refused command does not stay waiting.
TEST_F(RdTest, TheQueueTakesEightyJobsAndDropsUnreadableAndOutsideReports)
{
    DrukarzFrm& f = drukarz();
    // The jobs are numbered 0 to 80 in their third field. The last one kept is 79, so it is the
    // newcomer that is dropped and not the oldest job.
    for (int i = 0; i < 81; ++i) f.setItem(received(QStringLiteral("RP7GVIEW,X.vqr ,DOKUMENT, %1,Dokument,0").arg(i)));
    EXPECT_EQ(task_GetCount(), 80);
    EXPECT_EQ(f.item(), QStringLiteral("?"));
    EXPECT_EQ(rp7jobs().back().command, QStringLiteral("RP7VIEW,X.vqr,DOKUMENT,79,Dokument,0"));
    // The queue is emptied first, since a full one would turn the next commands away for the wrong
    // reason.
    rp7queueResetForTests();
    writeFile(root + QStringLiteral("RAPORTY/zly.vqr"), "nie raport");
    // In order: a file whose content is no definition, a file that is not there, a relative path
    // out of RAPORTY and an absolute path outside the program folder.
    for (const char* body : {"RP7GVIEW,zly.vqr ,A, 1,P,0", "RP7GVIEW,brak.vqr ,A, 1,P,0",
                             "RP7GVIEW,..\\DANE\\X.vqr ,A, 1,P,0", "RP7GVIEW,/etc/X.vqr ,A, 1,P,0"}) {
        f.setItem(received(QString::fromLatin1(body)));
        EXPECT_EQ(task_GetCount(), 0) << body;
        EXPECT_EQ(f.item(), QStringLiteral("?"));
    }
}

TEST_F(RdTest, TheRecheckRunsTheIntakeOnAWaitingCommand)
{
    DrukarzFrm& f = drukarz();
    // A command left in the item as the intake never saw it.
    f.PrCommand->setCaption(QStringLiteral("RP7GVIEW,X.vqr ,DOKUMENT, 15,Dokument,0"));
    rp7checkCommand();
    ASSERT_EQ(task_GetCount(), 1);
    EXPECT_EQ(rp7jobs()[0].command, QStringLiteral("RP7VIEW,X.vqr,DOKUMENT,15,Dokument,0"));
    // The job keeps the raw text beside the normalised command: the G, the inner blanks and a
    // leading blank are all still there.
    EXPECT_EQ(rp7jobs()[0].received, QStringLiteral(" RP7GVIEW,X.vqr ,DOKUMENT, 15,Dokument,0"));
    EXPECT_EQ(f.item(), QStringLiteral("?"));
}

// In task_Do the first argument is the action (1 delete, 2 up, 3 down, 4 stop) and the second is
// the position counted from 1, while rp7jobs() is indexed from 0. Position 2 is therefore
// rp7jobs()[1].
TEST_F(RdTest, JobCommandsStopMoveAndDelete)
{
    DrukarzFrm& f = drukarz();
    report(QStringLiteral("RAPORTY/Y.vqr"), "Drugi");
    task_Add(QStringLiteral("RP7VIEW,X.vqr,A,1,P,0"), QString());
    task_Add(QStringLiteral("RP7VIEW,Y.vqr,A,2,P,0"), QString());
    // Job 1 stopped holds the queue.
    task_Do(4, 1);
    // The next job is looked for only at the head: the stopped job 1 is not skipped in favour of
    // job 2, and nothing reaches the timer.
    task_CheckNext(false);
    EXPECT_FALSE(task_Busy());
    EXPECT_EQ(tim7pendingCount(), 0);
    // Up on the first and down on the last do nothing.
    task_Do(2, 1);
    task_Do(3, 2);
    EXPECT_EQ(rp7jobs()[0].title, QStringLiteral("Drugi").isEmpty() ? QString() : QStringLiteral("Faktura VAT"));
    // Moving the stopped job down starts the other one.
    task_Do(3, 1);
    EXPECT_EQ(rp7jobs()[0].title, QStringLiteral("Drugi"));
    EXPECT_TRUE(task_Busy());
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("RP7VIEW,Y.vqr,A,2,P,0"));
    EXPECT_EQ(rp7jobs()[0].flags, 2);
    // Commands on the running job change nothing.
    for (int action : {1, 3, 4}) task_Do(action, 1);
    // Moving the second job up would push the running one from the head, so this is refused too,
    // although the action names the waiting job.
    task_Do(2, 2);
    EXPECT_EQ(rp7jobs()[0].title, QStringLiteral("Drugi"));
    EXPECT_EQ(task_GetCount(), 2);
    // The stopped second job is deleted.
    task_Do(1, 2);
    EXPECT_EQ(task_GetCount(), 1);
    // The grid shows arrival and title.
    f.TaskGrid->setRow(1);
    f.TaskGrid->setCol(1);
    EXPECT_EQ(f.TaskGrid->text(), QStringLiteral("(") + rp7jobs()[0].arrival + QStringLiteral(")  Drugi"));
    // Column 0 holds the state of the job; the started job already reads "Druk." while its command
    // still waits on the timer.
    f.TaskGrid->setCol(0);
    EXPECT_EQ(f.TaskGrid->text(), QStringLiteral("Druk."));
}

// Follows one preview from the intake to the closed window. The engine's calls are compared as a
// whole list, so an added, missing or reordered call fails the test.
TEST_F(RdTest, APreviewJobSetsTheEngineUpInOrderAndEndsWithItsWindow)
{
    // With the flag clear RP7VIEW stays as it is and does not become RP7CRTVIEW; the blank fields
    // reach the timer as blanks.
    rp7set.previewText = false;
    drukarz().setItem(received(QStringLiteral("RP7VIEW,X.vqr , , 0,Dokument,0")));
    ASSERT_EQ(tim7pendingText(0), QStringLiteral("RP7VIEW,X.VQR , , 0,DOKUMENT,0"));
    // The preview is modal: the job lasts while it is open.
    fr7seam::enable();
    bool shown = false;
    // The callback has to be in place before the job runs, because the modal preview holds
    // runFirstJob until the window is unloaded in here.
    fr7seam::onShown([&](forms::Form& preview) {
        shown = true;
        EXPECT_EQ(preview.name(), QStringLiteral("PrPrevFrm"));
        // Generation ran in state 1, as the call list shows; by the time the preview is open the
        // state is back at 0 and the pages are there.
        EXPECT_EQ(rp7state(), 0);
        EXPECT_TRUE(rp7pages());
        EXPECT_TRUE(task_Busy()) << "the job lasts while its preview is open";
        forms::testing::settle();
        forms::testing::saveScreenshot(preview, QStringLiteral("reportdesk_preview"));
        preview.unload();
    });
    runFirstJob();
    // The callback refers to a local variable of this test, so it is taken out before the test
    // ends.
    fr7seam::onShown({});
    fr7seam::disable();
    EXPECT_TRUE(shown);
    const QStringList expected = {"CrtSetCodePage",
                                  "SetUserDlgEnviron",
                                  "SetDBPath",
                                  "SetIdxPath",
                                  "SetLocalPath",
                                  "SetModulesPath",
                                  "SetMaxCpi(22,20,14,12,11,10)",
                                  "CrtSetFontAttr(1,1,1,0)",
                                  "CrtSetPreviewFont",
                                  "CrtSetPrinterFont",
                                  "CrtSetGraphFontToPrint(0)",
                                  "CrtSetLineStyle",
                                  "SetPrinterName",
                                  "SetOutput(0)",
                                  "SetReportPath",
                                  "SetFirstRecNo(0,)",
                                  "SetDestHWND",
                                  "GenerateReport[state 1]",
                                  "ClearPapers"};
    EXPECT_EQ(engine->calls, expected);
    EXPECT_EQ(engine->printerName, QStringLiteral("Biuro"));
    EXPECT_EQ(task_GetCount(), 0);
    EXPECT_FALSE(task_Busy());
    // The end of the job leaves two commands on the timer, in this order: the calling window is
    // dealt with before the intake looks for another command.
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("ACTIVATE_MASTER"));
    EXPECT_EQ(tim7pendingText(1), QStringLiteral("CHECKCOMMAND"));
    // The second field is blank here, so the name comes from the fourth, "Dokument", put in upper
    // case with the rest of the command.
    EXPECT_EQ(rp7lastCaller(), QStringLiteral("DOKUMENT"));
}

// Two print jobs are queued, the first with a printer tag and the second without. The third field,
// 0 or 2, tells them apart in the checks below.
TEST_F(RdTest, ADirectPrintRunsInStateTwoAndTheNextJobFollows)
{
    rp7set.printText = false;
    // Without a printer font the text is printed in the graphic font, hence the argument 1
    // expected below.
    rp7set.printerFont.clear();
    drukarz().setItem(received(QStringLiteral("RP7PRINT,X.vqr , , 0,Dokument,0"), QStringLiteral(" <PR Magazyn>")));
    drukarz().setItem(received(QStringLiteral("RP7PRINT,X.vqr , , 2,Dokument,0")));
    runFirstJob();
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("PrintImmediately[state 2]")));
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("CrtSetGraphFontToPrint(1)")));
    EXPECT_EQ(engine->printerName, QStringLiteral("Magazyn"));
    EXPECT_EQ(pr7current(), QStringLiteral("Biuro")) << "the printer before the job is selected again";
    EXPECT_EQ(rp7state(), 0);
    EXPECT_FALSE(rp7pages());
    EXPECT_TRUE(QFileInfo(rp7pdfFile()).size() > 0);
    EXPECT_EQ(task_GetCount(), 1);
    EXPECT_TRUE(task_Busy());
    // The follow-up job shares the timer with other commands, so it is looked for among the first
    // three entries and not at a fixed place.
    const QStringList pending = {tim7pendingText(0), tim7pendingText(1), tim7pendingText(2)};
    EXPECT_TRUE(pending.contains(QStringLiteral("RP7PRINT,X.VQR , , 2,DOKUMENT,0"))) << pending.join('|').toStdString();
}

// The first command after the start activates the main window once, which stays minimised.
TEST_F(RdTest, TheFirstCommandActivatesTheMinimisedWindow)
{
    DrukarzFrm& f = drukarz();
    f.setWindowState(1);
    f.showNoActivate();
    // Another window must be active first, or the activation checked below could not be told from
    // the starting state.
    QWidget other; // the calling program's window, active before the command
    other.show();
    forms::activateWindow(&other);
    forms::testing::settle();
    ASSERT_NE(QApplication::activeWindow(), f.window());
    PrCommand_Change(received(QStringLiteral("RP7GVIEW,X.vqr , , 0,Dokument,0")));
    EXPECT_EQ(QApplication::activeWindow(), f.window());
    // Activation must not restore the window: it becomes the active one and keeps state 1,
    // minimised.
    EXPECT_EQ(f.windowState(), 1);
    f.hide();
}

// A report in a folder whose name holds "(" is printed as the documents program sends it.
TEST_F(RdTest, AReportInAFolderWithAParenthesisIsPrinted)
{
    rp7set.printText = false;
    QDir(root).mkpath(QStringLiteral("RAPORTY/Faktury (2026)"));
    report(QStringLiteral("RAPORTY/Faktury (2026)/F.vqr"), "Faktura roczna");
    PrCommand_Change(received(QStringLiteral("RP7GPRINT,Faktury (2026)\\F.vqr , , 0,Dokument,0")));
    ASSERT_EQ(task_GetCount(), 1);
    runFirstJob();
    QString text;
    // The text is read back from the printout, so a job that ends quietly with an empty page would
    // fail here as well.
    ASSERT_TRUE(printedText(text));
    EXPECT_TRUE(text.contains(QStringLiteral("Raport testowy"))) << text.toStdString();
}

// A definition cut or garbled inside a section is not printed in part: the engine's error
// box, and no page reaches the printer.
TEST_F(RdTest, ADamagedDefinitionShowsTheEngineErrorAndPrintsNothing)
{
    rp7set.printText = false;
    QFile good(root + QStringLiteral("RAPORTY/X.vqr"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    QByteArray garbled = whole;
    const int cells = garbled.indexOf("#CELLS#");
    // indexOf gives -1 when the marker is absent, and the overwriting below would then damage some
    // other place in the file.
    ASSERT_GT(cells, 0);
    // The marker takes 7 bytes, so the four bytes replaced begin 4 bytes behind it, and the image
    // keeps its length. The cut image ends at cells + 13, two bytes into this same count.
    garbled.replace(cells + 11, 4, QByteArray::fromHex("00000001")); // a count beyond the image
    const struct {
        const char* file;
        QByteArray image;
    } cases[] = {{"Cut.vqr", whole.left(cells + 13)}, {"Garbled.vqr", garbled}};
    QStringList plain;
    setPlainMessageProc([&](const QString& text) { plain << text; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(root + QStringLiteral("RAPORTY/") + QLatin1String(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.image);
        f.close();
        plain.clear();
        drukarz().setItem(received(QStringLiteral("RP7PRINT,%1 , , 0,Dokument,0").arg(QLatin1String(c.file))));
        runFirstJob();
        ASSERT_EQ(plain.size(), 1);
        EXPECT_TRUE(plain[0].startsWith(QStringLiteral("Błąd 19: "))) << plain[0].toStdString();
        // QFileInfo gives size 0 for a missing file too, so this holds whether no file was made or
        // an empty one.
        EXPECT_FALSE(QFileInfo(rp7pdfFile()).size() > 0);
        runActions();
    }
    setPlainMessageProc({});
}

// Without a print queue each printout is a PDF file of its own in the local folder: a new
// run of the manager numbers its printouts after the highest number there (the newest file
// has the highest number, also past a gap) and writes over no earlier printout, and the
// status strip says for a while where the file was written.
TEST_F(RdTest, PdfPrintoutsAreNeverWrittenOverAcrossRuns)
{
    rp7set.printText = false;
    rp7set.printerFont.clear();
    QStringList files;
    std::vector<QByteArray> contents;
    for (int run = 0; run < 2; ++run) {
        if (run == 1) { // the manager started again, an earlier run's printout 4 beside 1
            // These resets stand for a new process: timer, queue and job state are gone, while the
            // files of the first run stay on disk.
            tim7resetForTests();
            rp7queueResetForTests();
            rp7jobsResetForTests();
            // The file is created empty, so it is its name that counts and not its content. With 1
            // and 4 present the next printout is 5, and the free numbers 2 and 3 are not filled.
            QFile earlier(QFileInfo(files[0]).dir().filePath(QStringLiteral("reportdesk-4.pdf")));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        }
        drukarz().setItem(received(QStringLiteral("RP7PRINT,X.vqr , , %1,Dokument,0").arg(run)));
        runFirstJob();
        ASSERT_GT(QFileInfo(rp7pdfFile()).size(), 0) << run;
        files << rp7pdfFile();
        // The bytes are kept right after each run; comparing them at the end would show a second
        // run that wrote over the first file.
        contents.push_back(bytesOf(rp7pdfFile()));
        EXPECT_EQ(printFrm().Opis->caption(),
                  QStringLiteral("Wydruk zapisany w pliku ") + QDir::toNativeSeparators(rp7pdfFile()));
        EXPECT_TRUE(printFrm().visible());
        EXPECT_TRUE(tim7pendingText(0) == QLatin1String("HIDE_STRIP")
                    || tim7pendingText(1) == QLatin1String("HIDE_STRIP")
                    || tim7pendingText(2) == QLatin1String("HIDE_STRIP"));
    }
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("reportdesk-1.pdf"));
    EXPECT_EQ(QFileInfo(files[1]).fileName(), QStringLiteral("reportdesk-5.pdf"));
    EXPECT_EQ(bytesOf(files[0]), contents[0]) << "the first printout is kept as it was";
}

// A text printout goes to a print queue as a raw job in the printer font; the PDF printer
// of a machine without a queue takes it drawn in the graphic font, as without a printer font.
TEST_F(RdTest, ATextPrintoutOnThePdfPrinterIsDrawnInTheGraphicFont)
{
    // The last row has a printer font and still expects 1, since the printer decides before the
    // font does.
    const struct {
        const char* printer;
        const char* font;
        const char* expected;
    } cases[] = {{"Biuro", "Courier", "CrtSetGraphFontToPrint(0)"},
                 {"Biuro", "", "CrtSetGraphFontToPrint(1)"},
                 {"PDF", "Courier", "CrtSetGraphFontToPrint(1)"}};
    for (const auto& c : cases) {
        pr7setPrinters({{QString::fromLatin1(c.printer), QStringLiteral("—")}}, QString::fromLatin1(c.printer));
        rp7set.printerFont = QString::fromLatin1(c.font);
        // The call list grows from job to job; without clearing it, a call left by an earlier row
        // could satisfy the check.
        engine->calls.clear();
        drukarz().setItem(received(QStringLiteral("RP7CRTPRINT,X.vqr , , 0,Dokument,0")));
        runFirstJob();
        EXPECT_TRUE(engine->calls.contains(QString::fromLatin1(c.expected)))
            << c.printer << " " << c.font << ": " << engine->calls.join('|').toStdString();
        runActions();
    }
}

TEST_F(RdTest, AnAbsentPrinterIsToldAndTheJobGoesOnTheCurrentOne)
{
    rp7set.printText = false;
    // The answer is laid ready beforehand, because the box opens in the middle of runFirstJob.
    ib7seam::answer(IB7_OK);
    drukarz().setItem(received(QStringLiteral("RP7PRINT,X.vqr , , 0,Dokument,0"), QStringLiteral("<PR Brak>")));
    runFirstJob();
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Problemy z przełączeniem drukarki na Brak wydruk będzie kontynuowany na bieżącej "
                             "drukarce..."));
    // The box is only a notice: the job is not cancelled but goes to the printer that was current
    // before it.
    EXPECT_EQ(engine->printerName, QStringLiteral("Biuro"));
    EXPECT_EQ(pr7current(), QStringLiteral("Biuro"));
}

TEST_F(RdTest, AStoppedGenerationAsksAndNoContinuingGivesNoPreview)
{
    rp7set.previewText = false;
    // The forced result makes the generation count as broken off by the user, which brings up the
    // question checked below; No then ends the job and takes it from the queue.
    engine->forcedResult = 20000;
    ib7seam::answer(IB7_NO);
    drukarz().setItem(received(QStringLiteral("RP7VIEW,X.vqr ,DOKUMENT, 1,Dokument,0")));
    runFirstJob();
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Przygotowywanie raportu zostało przerwane przez użytkownika. Raport będzie zawierał "
                             "tylko część danych. Czy kontynuować?"));
    EXPECT_FALSE(rp7pages());
    EXPECT_EQ(task_GetCount(), 0) << "the job ended without a preview";
}

// Covers rp7canClose in three situations: one waiting job, two waiting jobs and a generation under
// way. Only the last one defers the end, which is counted in ends.
TEST_F(RdTest, ClosingRules)
{
    // Idle with one job: nothing asked, the program may end.
    task_Add(QStringLiteral("RP7VIEW,X.vqr,A,1,P,0"), QString());
    EXPECT_TRUE(rp7canClose());
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Two jobs: the queue question; No keeps the program.
    task_Add(QStringLiteral("RP7VIEW,X.vqr,A,2,P,0"), QString());
    ib7seam::answer(IB7_NO);
    EXPECT_FALSE(rp7canClose());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(
        QStringLiteral("W kolejce zadań do wydruku lub podglądu znajduje się 2 raportów.")));
    // While a report is prepared: both questions, the break, state 4, the end once the
    // engine returns, no preview.
    ib7seam::clearBoxes();
    // One job is left, and the command below makes it two again. That is why the queue question
    // comes up during generation together with the one about the report being prepared.
    rp7jobs().pop_back();
    rp7set.previewText = false;
    drukarz().setItem(received(QStringLiteral("RP7VIEW,X.vqr , , 0,Dokument,0")));
    // Both start as true so that the checks for false also fail if the callback is never reached.
    bool closedNow = true, closedAgain = true;
    // This runs inside runFirstJob, while the engine is generating. Two answers are laid ready for
    // the two boxes of the first request; the second request has none and must open no box.
    engine->duringGeneration = [&] {
        ib7seam::answer(IB7_YES);
        ib7seam::answer(IB7_YES);
        closedNow = rp7canClose();
        // A second request (F12 again) waits for the generation: no box, no end yet.
        closedAgain = rp7canClose();
        EXPECT_EQ(ends, 0);
    };
    EXPECT_EQ(ends, 0);
    runFirstJob();
    EXPECT_FALSE(closedNow);
    EXPECT_FALSE(closedAgain);
    EXPECT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("Evaluate({BreakReport})")));
    // State 4 outlasts the engine's return, unlike the 0 after an ordinary job, and two closing
    // requests still give a single end.
    EXPECT_EQ(rp7state(), 4);
    EXPECT_FALSE(rp7pages());
    EXPECT_EQ(ends, 1);
}
