#include "programs/reportdesk/AA_EVNT.h"

#include "programs/reportdesk/AB_PARSE.h"
#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/DrukarzFrm.h"
#include "programs/reportdesk/MV_PRNT.h"
#include "programs/reportdesk/PrPrevFrm.h"
#include "programs/reportdesk/PrintFrm.h"
#include "programs/reportdesk/RP_DDE.h"
#include "programs/reportdesk/RP_DLL.h"

#include "data/BQ_FILE.h"
#include "trade/T3_SELTH.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace {

bool g_pages = false;
bool g_engineBusy = false;
QString g_lastCaller;
QString g_pdfFile;
int g_pdfCount = 0;
std::unique_ptr<QPrinter> g_printer;

QByteArray bytes(const QString& s) { return cp1250::fromUnicode(s); }

QByteArray folder(const QString& winFolder) { return bytes(winpath::resolve(winFolder, fl4programFolder())); }

QString localFolder() { return winpath::resolve(fl4.localFolder, fl4programFolder()); }

QPrinter* jobPrinter()
{
    QDir().mkpath(localFolder());
    // The first printout of a run follows the highest number the folder holds, so that the
    // newest file has the highest number; then the next number whose file is not there: a
    // printout of an earlier run is never written over.
    if (g_pdfCount == 0) {
        const QStringList pdfs = QDir(localFolder()).entryList({QStringLiteral("reportdesk-*.pdf")}, QDir::Files);
        for (const QString& name : pdfs) {
            bool ok = false;
            const int n = name.mid(11, name.size() - 15).toInt(&ok);
            if (ok && n > g_pdfCount && n < 1000000000) g_pdfCount = n;
        }
    }
    do {
        g_pdfFile = QDir(localFolder()).filePath(QStringLiteral("reportdesk-%1.pdf").arg(++g_pdfCount));
    } while (QFileInfo::exists(g_pdfFile));
    g_printer = pr7makePrinter(g_pdfFile);
    return g_printer.get();
}

// A printout written into a PDF file (no print queue): the status strip says where once
// the job has ended, for a few seconds.
QString g_writtenFile;
constexpr int kWrittenNoteMs = 6000;

void notePdfWritten()
{
    if (!g_pdfFile.isEmpty() && QFileInfo(g_pdfFile).size() > 0) g_writtenFile = g_pdfFile;
}

// True when the strip shows where the printout was written (it is hidden later).
bool showPdfWritten()
{
    if (g_writtenFile.isEmpty()) return false;
    PrintFrm& strip = printFrm();
    strip.Opis->setCaption(QStringLiteral("Wydruk zapisany w pliku ") + QDir::toNativeSeparators(g_writtenFile));
    strip.Strona->setCaption(QString());
    g_writtenFile.clear();
    if (!strip.visible()) return false;
    tim7putAction(QStringLiteral("HIDE_STRIP"), kWrittenNoteMs);
    return true;
}

// The suite's end was announced while the manager had work in hand: it ends once that is
// done, the printouts the programs asked for at their end printed.
bool g_endWhenDone = false;

// A job queued or running, or a command poked and not yet taken.
bool workInHand()
{
    if (task_GetCount() > 0 || task_Busy() || rp7state() != 0) return true;
    if (!drukarzLoaded()) return false;
    const QString command = drukarz().item().trimmed();
    return !command.isEmpty() && command != QLatin1String("?") && command != QLatin1String("*");
}

void endWhenDone()
{
    if (g_endWhenDone && !workInHand() && !appEndCalled()) appEnd();
}

void endIfClosing()
{
    if (rp7state() != 4) return;
    rp7engine().ClearPapers();
    appEnd();
}

} // namespace

bool rp7pages() { return g_pages; }
bool rp7engineBusy() { return g_engineBusy; }
void rp7setEngineBusy(bool busy) { g_engineBusy = busy; }
QString rp7lastCaller() { return g_lastCaller; }
QString rp7pdfFile() { return g_pdfFile; }

void rp7jobsResetForTests()
{
    g_pages = false;
    g_engineBusy = false;
    g_endWhenDone = false;
    g_lastCaller.clear();
    g_pdfFile.clear();
    g_writtenFile.clear();
    g_pdfCount = 0; // as in a new run of the manager
    rp7previewResetForTests();
}

void rp7runJob(const QString& action, const QString& title)
{
    const QString verb = ut7item(action, 1).trimmed().toUpper();
    static const QStringList jobs
        = {QStringLiteral("RP7PRINT"),   QStringLiteral("RP7VIEW"),     QStringLiteral("RP7CRTVIEW"),
           QStringLiteral("RP7CRTFILE"), QStringLiteral("RP7CRTPRINT"), QStringLiteral("RP7CRTWRITE")};
    if (jobs.contains(verb)) {
        const QString alias = ut7item(action, 3).trimmed().toUpper();
        const long record = long(ut7val(ut7item(action, 4).trimmed()));
        g_lastCaller = ut7item(action, 5).trimmed();
        const std::vector<RpJob>& q = rp7jobs();
        const QString report = q.empty() ? rp7resolveReport(ut7item(action, 2)) : q.front().report;
        QString printer = ut7item(ut7tagSection(rp7runningText(), QStringLiteral("PR")), 1).trimmed();
        if (printer.isEmpty()) printer = rp7set.defaultPrinter.trimmed();
        if (!printer.isEmpty()) {
            pr7remember();
            if (pr7select(printer) == -10)
                ib7note(QStringLiteral("Problemy z przełączeniem drukarki na ") + printer
                        + QStringLiteral(" wydruk będzie kontynuowany na bieżącej drukarce..."));
        } else {
            pr7followDefault();
        }
        rp7setupEngine(verb, report, alias, record, title);
        if (!printer.isEmpty()) pr7restore();
        return;
    }
    if (verb == QLatin1String("ACTIVATE_MASTER")) {
        (void)rp7talkBack(g_lastCaller, QStringLiteral("ACTIVATE"));
    } else if (verb == QLatin1String("CHECKCOMMAND")) {
        rp7checkCommand();
        endWhenDone();
    } else if (verb == QLatin1String("UNLOAD_PREVIEW")) {
        if (prPrevLoaded()) rp7closePreview();
    } else if (verb == QLatin1String("HIDE_STRIP")) {
        if (!task_Busy()) printFrm().schowaj();
    } else if (verb == QLatin1String("RP7FIRSTPAGE")) {
        if (prPrevLoaded()) prPrevFrm().SetCurrentPage(1);
    }
}

void rp7setupEngine(const QString& verb, const QString& report, const QString& alias, long record, const QString& title)
{
    RpEngine& e = rp7engine();
    // 1.
    e.CrtSetCodePage(rp7identityTable().constData());
    e.SetUserDlgEnviron(nullptr, printFrm().window());
    // 2.
    e.SetDBPath(folder(fl4.dataFolder).constData());
    e.SetIdxPath(folder(fl4.indexFolder).constData());
    e.SetLocalPath(folder(fl4.localFolder).constData());
    e.SetModulesPath(folder(fl4.reportsFolder).constData());
    // The records the calling window shows of the command's table (a print panel hands its
    // order, range and filter): a list walks them.
    const Rp7Selection shown = rp7selectionOf(rp7runningText());
    e.SetMainSelection(shown.isEmpty() ? "" : bytes(alias).constData(), bytes(shown.tag).constData(),
                       bytes(shown.from).constData(), bytes(shown.upper).constData(), bytes(shown.filter).constData());
    // 3.
    e.SetMaxCpi(22, 20, 14, 12, 11, 10);
    const std::int32_t a = rp7set.attributes;
    e.CrtSetFontAttr((a & 1) ? 1 : 0, (a & 2) ? 1 : 0, (a & 4) ? 1 : 0, 0);
    e.CrtSetPreviewFont(bytes(rp7set.previewFont).constData());
    e.CrtSetPrinterFont(bytes(rp7set.printerFont).constData());
    // The PDF printer of a machine without a print queue takes text pages drawn in the
    // graphic font: a raw job would reach no queue.
    e.CrtSetGraphFontToPrint(rp7set.printerFont.isEmpty() || pr7currentIsPdf() ? 1 : 0);
    e.CrtSetLineStyle(0, bytes(rp7set.lines).constData());
    e.SetPrinterName(bytes(pr7current()).constData());
    // 4.
    printFrm().pokaz(rp7set.bits, title);
    if (rp7state() == 3) rp7setState(0);
    // 5.
    if (verb == QLatin1String("RP7VIEW") || verb == QLatin1String("RP7CRTVIEW")) {
        task_SetBusy(true);
        e.SetOutput(verb == QLatin1String("RP7CRTVIEW") ? 1 : 0);
        PrPrevFrm& preview = prPrevFrm();
        preview.SetRaportTitle(title);
        if (rp7generatePreview(report, record, alias)) {
            // The preview owns the delayed-action clock while it is shown; the job
            // ends when it is hidden or gone.
            preview.Pokaz(1, e.GetPagesNo());
            if (drukarzLoaded() && drukarz().Timer1) tim7setTimer(*drukarz().Timer1);
        }
    } else if (verb == QLatin1String("RP7PRINT") || verb == QLatin1String("RP7CRTPRINT")) {
        task_SetBusy(true);
        e.SetOutput(verb == QLatin1String("RP7CRTPRINT") ? 1 : 0);
        rp7printDirect(report, record, alias);
    }
    rp7jobEnd();
}

void rp7jobEnd()
{
    // 6.
    raiseEvent(EVNT_RP_JOBEND, EVSRC_GENERAL, 0);
    if (rp7state() == 3) {
        rp7setState(0);
    } else {
        tim7putAction(QStringLiteral("ACTIVATE_MASTER"), 30);
        task_CheckNext(true);
        task_SetBusy(false);
    }
    // 7.
    if (!showPdfWritten()) printFrm().schowaj();
    tim7putAction(QStringLiteral("CHECKCOMMAND"), 1500);
}

bool rp7generatePreview(const QString& report, long record, const QString& alias)
{
    RpEngine& e = rp7engine();
    if (!report.isEmpty()) {
        e.SetReportPath(bytes(report).constData());
        e.SetFirstRecNo(record, bytes(alias).constData());
    }
    e.SetDestHWND(rp7requestSink);
    rp7setState(1);
    printFrm().setStrona(1);
    g_engineBusy = true;
    const int result = e.GenerateReport(nullptr, jobPrinter());
    g_engineBusy = false;
    rp7releaseEngine();
    if (rp7state() == 4) {
        e.ClearPapers();
        appEnd();
        return false;
    }
    rp7setState(0);
    ib7close();
    bool ok = result == 0;
    if (result == 20000) {
        ok = ib7ask(QStringLiteral("Przygotowywanie raportu zostało przerwane przez użytkownika. Raport będzie "
                                   "zawierał tylko część danych. Czy kontynuować?"),
                    36)
            == IB7_YES;
    } else if (result != 0 && result != 10000) {
        rp7errorBox(result);
    }
    g_pages = ok && e.GetPagesNo() > 0;
    if (g_pages) {
        PrPrevFrm& preview = prPrevFrm();
        preview.SetZoomFactor(-1);
        e.SetZoom(100);
        preview.SetPapierSize(e.GetPageWidth(), e.GetPageHeight());
    }
    return g_pages;
}

void rp7printDirect(const QString& report, long record, const QString& alias)
{
    RpEngine& e = rp7engine();
    if (!report.isEmpty()) {
        e.SetReportPath(bytes(report).constData());
        e.SetFirstRecNo(record, bytes(alias).constData());
    }
    e.SetDestHWND(rp7requestSink);
    e.CrtSetCodePage(rp7set.printerFont.isEmpty() ? rp7identityTable().constData() : rp7polishTable().constData());
    rp7setState(2);
    printFrm().setStrona(1);
    g_engineBusy = true;
    const int result = e.PrintImmediately(nullptr, jobPrinter());
    g_engineBusy = false;
    rp7releaseEngine();
    notePdfWritten();
    endIfClosing();
    if (rp7state() == 4) return;
    rp7setState(0);
    if (result == 20000)
        ib7msg(QStringLiteral("Przygotowywanie i wydruk raportu zostało przerwane przez użytkownika."), 64);
    else if (result != 0 && result != 10000)
        rp7errorBox(result);
    e.CrtSetCodePage(rp7identityTable().constData());
    g_pages = false;
    e.ClearPapers();
}

void rp7printPages(int first, int last, int copies)
{
    if (first < 0) first = -1;
    if (last < 0) last = -1;
    if (last < first) first = last;
    if (copies < 1) copies = 1;
    if (!g_pages) return;
    RpEngine& e = rp7engine();
    forms::WaitCursor wait;
    e.CrtSetCodePage(rp7set.printerFont.isEmpty() ? rp7identityTable().constData() : rp7polishTable().constData());
    rp7setState(2);
    printFrm().setStrona(1);
    g_engineBusy = true;
    try {
        e.PrintReport(jobPrinter(), first, last, copies);
    } catch (...) {
    }
    g_engineBusy = false;
    notePdfWritten();
    endIfClosing();
    if (rp7state() == 4) return;
    rp7setState(0);
    e.CrtSetCodePage(rp7identityTable().constData());
    ib7close();
}

void rp7hookAB(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    (void)handle;
    (void)result;
    if (code == EVNT_INI_PATH) {
        // Lookup lists are not used before the report functions come.
    } else if (code == EVNT_COMMAND) {
        // The goods selection window's buttons and keys.
        if (auto* form = qobject_cast<forms::Form*>(evntF[0]); form && form->name() == QLatin1String("SelForm"))
            sel4Command(evntS[0], form);
    } else if (code == EVNT_RP_BORROWED) {
        rp7tablesBorrowed();
    } else if (code == EVNT_RP_JOBEND) {
        rp7tablesReleased();
    } else if (code == EVNT_RP_FUNCTION) {
        // A commercial function that fails (a number beyond its range, say) answers "".
        try {
            evntS[0] = ab4evaluate(evntS[0]);
        } catch (...) {
            evntS[0].clear();
        }
    }
}

void rp7hook(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    (void)handle;
    if (code == EVNT_CLOSING) {
        if (evntS[0] == QLatin1String("THEEND") && workInHand() && task_AllAtSuiteEnd() && !prPrevLoaded()) {
            // The suite's end, its user's programs ended, with the printouts they asked for at
            // their end in hand: those are printed first, without a question, and the
            // manager then ends by itself. Work given before asks as every close does.
            g_endWhenDone = true;
            tim7putAction(QStringLiteral("CHECKCOMMAND"), 1500);
            result = 1;
        } else if (rp7canClose()) {
            result = 0;
        } else {
            // Kept by its user. With the suite manager gone (its end went on without this
            // manager), it ends all the same: no later login may find it serving the next
            // user in the previous one's settings, linked to no suite manager.
            const bool suiteGone = plugSuiteEnds() && !plugFrm().hotLineLinked();
            result = suiteGone && rp7canClose(false) ? 0 : 1;
        }
    } else if (code == EVNT_TIMER) {
        rp7runJob(evntS[0], task_CurrentTitle());
    } else if (code == EVNT_INI_PATH) {
        rp7readSettings(evntS[0]);
    } else if (code == EVNT_INI_SAVE) {
        rp7writeSettings(evntS[0]);
    } else if (code == EVNT_COMMAND) {
        const QString cmd = evntS[0].trimmed().toUpper();
        if (cmd == QLatin1String("=EXIT")) {
            if (rp7canClose()) appEnd();
        } else if (cmd == QLatin1String("=TASK_DEL")) {
            task_Do(1, 0);
        } else if (cmd == QLatin1String("=TASK_UP")) {
            task_Do(2, 0);
        } else if (cmd == QLatin1String("=TASK_DOWN")) {
            task_Do(3, 0);
        } else if (cmd == QLatin1String("=TASK_STOP")) {
            task_Do(4, 0);
        } else {
            rp7previewCommand(evntF[0], cmd);
        }
    }
}
