/*
 * Takes report commands as text from a DDE item, queues them and shows the queue in a window. A
 * poke goes through setItem to PrCommand_Change, which normalises the text, lets task_Add check
 * and store it, and has task_CheckNext start the front job by handing its command to the timer
 * module. One job runs at a time: g_busy holds the others back until task_SetBusy(false). An item
 * text of "?" means that no command is waiting. The printer and settings panels write the user's
 * choices straight into rp7set, from which command normalisation also reads its text or graphic
 * choice.
 */
#include "programs/reportdesk/DrukarzFrm.h"

#include "programs/reportdesk/AA_INIT.h"
#include "programs/reportdesk/MV_PRNT.h"

#include "data/BQ_FILE.h"
#include "ui/DDE_RDSK.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"

#include "platform/dde/dde.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include "report/engine/report_engine.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>

using forms::Label;

namespace {

// Created by drukarz() on first use. The queue functions test it for null, so the queue also works
// without a window.
DrukarzFrm* g_frm = nullptr;
// The order is the running order and the front job is the one started. In a job's flags bit 1
// means held and bit 2 means started.
std::vector<RpJob> g_jobs;
// True from the moment a job is handed to the timer module until task_SetBusy(false), so it also
// covers the wait before the job begins.
bool g_busy = false;
bool g_activated = false;

QString item(const QString& body, int n) { return ut7item(body, n).trimmed(); }

// Five parts are joined whatever they hold, so an empty field keeps its place and later fields do
// not shift.
QString fields2to6(const QString& body)
{
    QStringList parts;
    for (int n = 2; n <= 6; ++n) parts << item(body, n);
    return parts.join(QLatin1Char(','));
}

// The n-th argument of NAME(a,b,...) through the engine's own parser.
QString callArg(const QString& body, int n)
{
    // The parser answers with byte offsets, so the cut is made in the cp1250 bytes and only the
    // piece cut out is turned back into Unicode.
    const QByteArray bytes = cp1250::fromUnicode(body);
    int start = 0, length = 0;
    if (!CReportEngine::c7arg(bytes.constData(), n, &start, &length)) return QString();
    return cp1250::toUnicode(bytes.mid(start, length)).trimmed();
}

QString cleanFolder(const QString& folder) { return QDir::cleanPath(folder); }

bool inside(const QString& path, const QString& folder)
{
    // An empty folder would leave just "/" as the prefix, which every absolute path has.
    if (folder.isEmpty()) return false;
    const QString f = cleanFolder(folder);
    // The slash matters: without it a file in "RAPORTY2" would count as lying in "RAPORTY".
    return path.startsWith(f + QLatin1Char('/'));
}

} // namespace

// ---------------------------------------------------------------------------------
// Normalisation and the report path
// ---------------------------------------------------------------------------------

QString rp7normalizeCommand(const QString& received)
{
    // Leading spaces are dropped because rp7checkCommand puts one before a command it offers
    // again.
    QString text = received;
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' ')) ++lead;
    text = text.mid(lead);
    // Text that starts with "<" carries its command in the R section; other text is the command
    // itself.
    QString body = text.startsWith(QLatin1Char('<')) ? ut7tagSection(text, QStringLiteral("R")).trimmed() : text;
    // The call form VERB(...) only when a bare verb stands before the "(": in "RP7GVIEW,
    // Faktury (2026)\X.vqr,..." the "(" belongs to a folder name.
    const qsizetype paren = body.indexOf(QLatin1Char('('));
    const bool call = paren >= 0 && !body.left(paren).contains(QLatin1Char(','));
    const QString verb = (call ? body.left(paren) : ut7item(body, 1)).trimmed().toUpper();
    const QString comma = QStringLiteral(",");
    // The job runner reads the first comma item: a body whose verb it would not see there
    // ("RP7VIEW(...") would hold the queue for ever.
    const auto asIs = [&] {
        // The whole body is upper-cased here, file name included, whereas fields2to6 keeps the
        // case. "RP7VIEW(A,B)" has the verb RP7VIEW but the first comma item "RP7VIEW(A", so it
        // becomes "?".
        const QString out = body.toUpper();
        return ut7item(out, 1).trimmed() == verb ? out : QStringLiteral("?");
    };
    // =VIEW(a.vqr,x,,1,V) becomes "RP7VIEW,a.vqr,x,,1,-1". A fifth argument other than "V", or
    // none, gives 0 at the end.
    if (verb == QLatin1String("=VIEW") || verb == QLatin1String("=PRINT")) {
        QString out = verb == QLatin1String("=VIEW") ? QStringLiteral("RP7VIEW,") : QStringLiteral("RP7PRINT,");
        out += callArg(body, 1) + comma + callArg(body, 2) + comma + callArg(body, 3) + comma + callArg(body, 4);
        out += comma + (callArg(body, 5) == QLatin1String("V") ? QStringLiteral("-1") : QStringLiteral("0"));
        return out;
    }
    // The G verbs ask for the graphic form outright, so the text settings in rp7set are not
    // consulted; for the plain verbs below they decide.
    if (verb == QLatin1String("RP7GVIEW")) return QStringLiteral("RP7VIEW,") + fields2to6(body);
    if (verb == QLatin1String("RP7GPRINT")) return QStringLiteral("RP7PRINT,") + fields2to6(body);
    if (verb == QLatin1String("RP7VIEW"))
        return rp7set.previewText ? QStringLiteral("RP7CRTVIEW,") + fields2to6(body) : asIs();
    if (verb == QLatin1String("RP7PRINT"))
        return rp7set.printText ? QStringLiteral("RP7CRTPRINT,") + fields2to6(body) : asIs();
    if (verb == QLatin1String("RP7CRTVIEW") || verb == QLatin1String("RP7CRTPRINT")
        || verb == QLatin1String("RP7CRTWRITE") || verb == QLatin1String("RP7CRTFILE"))
        return asIs();
    // An unknown verb becomes "?", which task_Add drops without queueing.
    return QStringLiteral("?");
}

QString rp7resolveReport(const QString& file)
{
    const QString name = file.trimmed();
    if (name.isEmpty()) return QString();
    const QString program = fl4programFolder();
    // The reports folder comes from the settings, or is RAPORTY under the program folder. Either
    // is resolved against the program folder, so a relative setting works too.
    const QString reports = winpath::resolve(
        fl4.reportsFolder.isEmpty() ? program + QStringLiteral("RAPORTY\\") : fl4.reportsFolder, program);
    const QString posix = winpath::toPosix(name);
    QString path;
    if (QDir::isAbsolutePath(posix))
        path = winpath::resolve(name);
    else
        path = winpath::resolve(name, reports);
    // Cleaning removes ".." steps and the canonical path follows links, so the folder test below
    // sees where the file really lies. The canonical path is empty for a file that does not exist;
    // the cleaned path is then kept.
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) path = canonical;
    // The folders go through the same steps as the file; a folder reached by a link would
    // otherwise never match the file's canonical path.
    auto canon = [](const QString& f) {
        const QString c = QFileInfo(f).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(f) : c;
    };
    const QString base = winpath::resolve(program);
    // A report is accepted only below the reports folder, RAPORTY or SYSTEM. A path elsewhere
    // gives an empty string, which makes task_Add drop the command.
    for (const QString& folder : {canon(reports), canon(winpath::resolve(QStringLiteral("RAPORTY"), base)),
                                  canon(winpath::resolve(QStringLiteral("SYSTEM"), base))}) {
        if (inside(path, folder)) return path;
    }
    return QString();
}

// ---------------------------------------------------------------------------------
// The queue
// ---------------------------------------------------------------------------------

std::vector<RpJob>& rp7jobs() { return g_jobs; }

// Returns 1 only when the queue is full. 0 covers both a job that was added and a command that was
// dropped, so it does not prove that the queue grew.
int task_Add(const QString& command, const QString& received)
{
    if (command.isEmpty() || command == QLatin1String("?")) return 0;
    if (int(g_jobs.size()) >= kRp7MaxJobs) return 1;
    RpJob job;
    job.report = rp7resolveReport(ut7item(command, 2));
    if (job.report.isEmpty()) return 0;
    std::int32_t flags = 0;
    // A report whose title cannot be read is not queued. The flags read here are a local value and
    // do not go into job.flags, which holds the queue's own bits.
    if (!rp7readTitle(job.report, &flags, &job.title)) return 0;
    job.command = command;
    job.received = received;
    job.arrival = QLocale::system().toString(sysclock::time(), QLocale::ShortFormat);
    job.atSuiteEnd = plugSuiteEnding();
    g_jobs.push_back(job);
    return 0;
}

void task_CheckNext(bool dropFirst)
{
    // dropFirst takes off the front job, so it is for a job that has ended; the whole grid is
    // redrawn because every row moves up by one.
    if (dropFirst && !g_jobs.empty()) {
        g_jobs.erase(g_jobs.begin());
        task_ShowTasks(0);
    }
    if (g_busy) return;
    // Only the front job is considered: when it is held the whole queue waits, and jobs behind it
    // do not overtake.
    if (!g_jobs.empty() && !(g_jobs.front().flags & 1)) {
        // The started bit is set before the redraw, so that row 1 already shows the new state.
        g_jobs.front().flags |= 2;
        task_ShowTasks(1);
        g_busy = true;
        tim7putAction(g_jobs.front().command, 300);
    }
}

// Drop an ended job with task_CheckNext(true) before calling this with false. The check made here
// looks at the held bit and not at the started bit, so a finished job still in front would be
// started again.
void task_SetBusy(bool busy)
{
    g_busy = busy;
    if (!busy) {
        // The plain caption is put back before the next job may start.
        if (g_frm) g_frm->setCaption(QStringLiteral("Menedżer raportów"));
        task_CheckNext(false);
    }
}

bool task_Busy() { return g_busy; }

bool task_AllAtSuiteEnd()
{
    // An empty queue answers true.
    return std::all_of(g_jobs.begin(), g_jobs.end(), [](const RpJob& j) { return j.atSuiteEnd; });
}

int task_GetCount() { return int(g_jobs.size()); }

QString task_CurrentTitle() { return g_jobs.empty() ? QString() : g_jobs.front().title; }

void task_Page(int page)
{
    if (g_jobs.empty()) return;
    // The page count belongs to the front job, so only the first row is redrawn.
    g_jobs.front().page = std::int16_t(page);
    task_ShowTasks(1);
}

QString rp7runningText()
{
    // Gives the text as it was received, not the normalised command, and nothing while the front
    // job has not been started.
    if (g_jobs.empty() || !(g_jobs.front().flags & 2)) return QString();
    return g_jobs.front().received;
}

// Actions are 1 delete, 2 move up, 3 move down and 4 hold or release. Row 0 stands for the row
// selected in the grid. Rows count from 1 below the heading, so row r is g_jobs[r - 1].
void task_Do(int action, int row)
{
    const int count = task_GetCount();
    forms::Grid* grid = g_frm ? g_frm->TaskGrid : nullptr;
    if (row == 0) row = grid ? grid->row() : 0;
    // Indexes without a check, so each case tests its range first.
    auto running = [&](int r) { return (g_jobs[std::size_t(r - 1)].flags & 2) != 0; };
    // Keeps the selection on the job that was moved.
    auto select = [&](int r) {
        if (grid && r >= 1 && r < grid->rows()) grid->setRow(r);
    };
    switch (action) {
        case 1:
            if (row < 1 || row > count) return;
            // A started job must stay in front until it ends, because task_CheckNext(true) erases
            // whatever stands there.
            if (running(row)) {
                suiteBeep();
                return;
            }
            g_jobs.erase(g_jobs.begin() + (row - 1));
            task_ShowTasks(0);
            break;
        case 2:
            if (row < 2 || row > count) return;
            // The job above is tested, as moving up would push it off the front. For row 3 the
            // swap exchanges indexes 2 and 1, and the selection goes to row 2.
            if (running(row - 1)) {
                suiteBeep();
                return;
            }
            std::swap(g_jobs[std::size_t(row - 1)], g_jobs[std::size_t(row - 2)]);
            task_ShowTasks(0);
            select(row - 1);
            // The swap may have brought a job that is not held to the front of a waiting queue, so
            // starting is tried again.
            task_CheckNext(false);
            break;
        case 3:
            // The last job has nothing below it to change places with.
            if (row < 1 || row > count - 1) return;
            if (running(row)) {
                suiteBeep();
                return;
            }
            std::swap(g_jobs[std::size_t(row - 1)], g_jobs[std::size_t(row)]);
            task_ShowTasks(0);
            select(row + 1);
            task_CheckNext(false);
            break;
        case 4:
            if (row < 1 || row > count) return;
            if (running(row)) {
                suiteBeep();
                return;
            }
            // The same action holds and releases. Releasing the front job lets the check below
            // start it, unless another job is still running.
            g_jobs[std::size_t(row - 1)].flags ^= 1;
            task_ShowTasks(row);
            task_CheckNext(false);
            break;
        default: break;
    }
}

namespace {

QString stateText(const RpJob& j)
{
    // The first match wins: a held job shows "Stop" whatever else is set, and a job with a page
    // number, say 3, shows "3str." instead of "Druk.".
    if (j.flags & 1) return QStringLiteral("Stop");
    if (j.page > 0) return QString::number(j.page) + QStringLiteral("str.");
    if (j.flags & 2) return QStringLiteral("Druk.");
    return QString();
}

void fillRow(forms::Grid& g, int r)
{
    const RpJob& j = g_jobs[std::size_t(r - 1)];
    // Text goes into the grid's current cell, so the position is moved for writing and then
    // restored; otherwise each redraw would shift the user's selection.
    const int keepRow = g.row(), keepCol = g.col();
    g.setRow(r);
    g.setCol(0);
    g.setText(stateText(j));
    g.setCol(1);
    g.setText(QStringLiteral("(") + j.arrival + QStringLiteral(")  ") + j.title);
    g.setCol(2);
    g.setText(j.command);
    g.setRow(keepRow);
    g.setCol(keepCol);
}

} // namespace

// A positive row redraws that row alone, and one outside the queue or grid is ignored. 0 sizes the
// grid anew and rewrites every job row.
void task_ShowTasks(int row)
{
    if (!g_frm) return;
    forms::Grid& g = *g_frm->TaskGrid;
    if (row > 0) {
        if (row <= task_GetCount() && row < g.rows()) fillRow(g, row);
        return;
    }
    // The heading is a fixed row and needs one row under it. Three jobs give 4 rows; an empty
    // queue gives 2, the second of which is blanked below.
    g.setRows(std::max(2, task_GetCount() + 1));
    for (int r = 1; r < g.rows(); ++r) {
        if (r <= task_GetCount()) {
            fillRow(g, r);
        } else {
            g.setRow(r);
            for (int c = 0; c < 3; ++c) {
                g.setCol(c);
                g.setText(QString());
            }
        }
    }
    // The selection must not rest on the heading, since task_Do treats row 0 as no job.
    if (g.row() < 1) g.setRow(1);
}

// ---------------------------------------------------------------------------------
// The intake and the re-check
// ---------------------------------------------------------------------------------

void PrCommand_Change(const QString& text)
{
    // These are states of the item and not commands. The test also ends the nested call that
    // setItem("?") makes from below.
    if (text == QLatin1String("*") || text == QLatin1String("?")) return;
    const QString command = rp7normalizeCommand(text);
    if (!g_activated && g_frm) {
        // Activated once, also when minimised, which it stays.
        g_activated = true;
        const bool minimised = g_frm->windowState() == 1;
        forms::activateWindow(g_frm->window());
        if (minimised && g_frm->windowState() != 1) g_frm->setWindowState(1);
    }
    if (task_Add(command, text) == 0) {
        // The item is released before the next job is looked for.
        if (g_frm) g_frm->setItem(QStringLiteral("?"));
        task_ShowTasks(0);
        task_CheckNext(false);
    }
    if (g_frm) g_frm->setItem(QStringLiteral("?"));
}

void rp7checkCommand()
{
    if (!g_frm) return;
    if (g_frm->item() == QLatin1String("?")) return;
    // Gives the command time to be taken in the ordinary way. Events run meanwhile, so the item is
    // read again afterwards.
    ut7waitEvents(1000);
    const QString text = g_frm->item();
    // setItem ignores a text equal to the present one; the added space makes it differ, and
    // normalisation strips it again.
    if (text != QLatin1String("?")) g_frm->setItem(QLatin1Char(' ') + text);
}

void rp7queueResetForTests()
{
    // Clears the queue state only; a window that exists stays as it is.
    g_jobs.clear();
    g_busy = false;
    g_activated = false;
}

// ---------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------

DrukarzFrm::DrukarzFrm() : Form(QStringLiteral("DrukarzFrm"))
{
    setCaption(QStringLiteral("Menedżer raportów"));
    TaskGrid = add<forms::Grid>(QStringLiteral("TaskGrid"));
    IconBox = add<forms::PictureBox>(QStringLiteral("IconBox"));
    IconBox->setBorderStyle(0);
    // Must exist before buildIcons, which gives it its size; iconsWidth then derives the window's
    // width from that size.
    FastIcon0 = add<forms::Image>(QStringLiteral("FastIcon"), 0, IconBox);
    PrCommand = add<Label>(QStringLiteral("PrCommand"));
    // This hidden label holds the text of the DDE item; "?" says that it is free.
    PrCommand->setCaption(QStringLiteral("?"));
    PrCommand->setVisible(false);
    HotLine = add<Label>(QStringLiteral("HotLine"));
    HotLine->setVisible(false);
    fr7setupForm(*this, 1);
    // The timer is not added in this constructor, so it is looked up by name after the common
    // set-up.
    Timer1 = get<forms::Timer>(QStringLiteral("Timer1"));
    fr7wireMainWindow(*this);
    buildIcons();
    // The queue panel's width and the icon column less 3 pixels, plus the border.
    move(0, 0, kQueueWidth + iconsWidth(), 3450);
    setWidth(kQueueWidth + iconsWidth() + (width() - scaleWidth()));
    forms::Grid& g = *TaskGrid;
    g.setCols(3);
    g.setRows(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.move(75, 75, 6150, 3000);
    const char* heads[] = {"Stan", "Raport", "Polecenie"};
    const int widths[] = {600, 2700, 2400};
    // Cell texts are written at the current position, so the headings need row 0 selected.
    // Afterwards the selection goes to row 1, where the first job will stand.
    g.setRow(0);
    for (int c = 0; c < 3; ++c) {
        g.setCol(c);
        g.setText(QString::fromUtf8(heads[c]));
        g.setColWidth(c, widths[c]);
        g.setFixedAlignment(c, 2);
    }
    g.setColAlignment(0, 2);
    g.setRow(1);
    g.setCol(0);
    // Must come before fitPanels, which moves both panels.
    buildPanels();
    // The handler already installed is kept and called second; a key that keyDown has used arrives
    // as 0 and is not passed on.
    const auto prior = onKeyDown;
    onKeyDown = [this, prior](int& keyCode, int& shift) {
        keyDown(keyCode, shift);
        if (keyCode != 0 && prior) prior(keyCode, shift);
    };
    onResize = [this] {
        // A minimised window has no useful size to fit to. The minimum sizes below may raise
        // another resize, which then finds them met.
        if (windowState() == 1) return;
        if (width() < 4200) setWidth(4200);
        if (height() < 3450) setHeight(3450);
        fitPanels();
    };
    // Fitted at load too: a window shown minimised first is restored at the same size,
    // which raises no resize.
    fitPanels();
}

// ---------------------------------------------------------------------------------
// The printer and settings panels
// ---------------------------------------------------------------------------------

void DrukarzFrm::buildPanels()
{
    MenuKolejka = add<forms::Menu>(QStringLiteral("MenuKolejka"));
    MenuKolejka->setCaption(QStringLiteral("Kolejka..."));
    MenuDrukarka = add<forms::Menu>(QStringLiteral("MenuDrukarka"));
    MenuDrukarka->setCaption(QStringLiteral("Drukarka..."));
    MenuUstawienia = add<forms::Menu>(QStringLiteral("MenuUstawienia"));
    MenuUstawienia->setCaption(QStringLiteral("Ustawienia..."));
    MenuKolejka->onClick = [this] { setMode(0); };
    // The printer list is filled anew at each opening, so it follows changes in the system's
    // printers.
    MenuDrukarka->onClick = [this] {
        fillPrinters();
        setMode(1);
    };
    MenuUstawienia->onClick = [this] { setMode(2); };

    const auto label
        = [this](const QString& name, const char* caption, forms::Control* in, int left, int top, int width) {
              auto* l = add<Label>(name, in);
              l->setCaption(QString::fromUtf8(caption));
              l->move(left, top, width, 240);
              return l;
          };
    PrinterPanel = add<forms::Frame>(QStringLiteral("PrinterPanel"));
    PrinterPanel->setVisible(false);
    label(QStringLiteral("PrinterLabel"), "&Drukarka dla wydruków Targomatu", PrinterPanel, 120, 60, 5700);
    PrinterList = add<forms::ComboBox>(QStringLiteral("PrinterList"), PrinterPanel);
    PrinterList->setStyle(2);
    PrinterList->move(120, 285, 5700, 315);
    label(QStringLiteral("PrinterFontLabel"), "&Czcionka drukarki dla wydruków tekstowych", PrinterPanel, 120, 660,
          5700);
    PrinterFont = add<forms::ComboBox>(QStringLiteral("PrinterFont"), PrinterPanel);
    PrinterFont->setSorted(true);
    PrinterFont->move(120, 885, 2760, 315);
    for (const char* f : {"Courier", "Sans Serif", "Roman"}) PrinterFont->addItem(QString::fromLatin1(f));
    label(QStringLiteral("PreviewFontLabel"), "C&zcionka do podlądu wydruków tekstowych", PrinterPanel, 120, 1260,
          5700);
    PreviewFont = add<forms::ComboBox>(QStringLiteral("PreviewFont"), PrinterPanel);
    PreviewFont->setStyle(2);
    PreviewFont->setSorted(true);
    PreviewFont->move(120, 1485, 2760, 315);
    label(QStringLiteral("AttrLabel"), "&Używaj w raportach tekstowych czcionek:", PrinterPanel, 120, 1860, 5700);
    const char* attrs[] = {"pogrubionych", "pochylonych", "podkreślonych"};
    for (int i = 0; i < 3; ++i) {
        Attr[i] = add<forms::CheckBox>(QStringLiteral("Attr"), i, PrinterPanel);
        Attr[i]->setCaption(QString::fromUtf8(attrs[i]));
        Attr[i]->move(120 + i * 1800, 2085, 1740, 285);
        Attr[i]->onClick = [this] { optionChanged(); };
    }
    label(QStringLiteral("CodeFileLabel"), "&Plik z opisem konwersji polskich liter dla drukarki", PrinterPanel, 120,
          2460, 5700);
    CodeFile = add<forms::ComboBox>(QStringLiteral("CodeFile"), PrinterPanel);
    CodeFile->move(120, 2685, 2760, 315);
    for (const char* f : {"Mazowia.ini", "Polska.ini", "Latin2.ini", "Puste.ini"})
        CodeFile->addItem(QString::fromLatin1(f));
    PrinterList->onClick = [this] { printerChosen(); };
    PrinterFont->onClick = [this] { optionChanged(); };
    PrinterFont->onChange = [this] { optionChanged(); };
    PreviewFont->onClick = [this] { optionChanged(); };
    // Choosing from the list and typing both lead here. codeFileChanged ignores an unchanged name,
    // so two events for one choice load the tables once.
    CodeFile->onClick = [this] { codeFileChanged(); };
    CodeFile->onChange = [this] { codeFileChanged(); };

    SettingsPanel = add<forms::Frame>(QStringLiteral("SettingsPanel"));
    SettingsPanel->setVisible(false);
    auto* printFrame = add<forms::Frame>(QStringLiteral("PrintFrame"), SettingsPanel);
    printFrame->setCaption(QStringLiteral("&Wydruk:"));
    printFrame->move(120, 120, 2520, 1020);
    auto* previewFrame = add<forms::Frame>(QStringLiteral("PreviewFrame"), SettingsPanel);
    previewFrame->setCaption(QStringLiteral("&Podgląd wydruków:"));
    previewFrame->move(120, 1260, 2520, 1020);
    const char* printCaptions[] = {"&graficzny", "&tekstowy"};
    const char* previewCaptions[] = {"g&raficzny", "teks&towy"};
    // In both pairs index 1 is the text kind; OptionsPut and optionChanged rely on it.
    for (int i = 0; i < 2; ++i) {
        PrintKind[i] = add<forms::OptionButton>(QStringLiteral("PrintKind"), i, printFrame);
        PrintKind[i]->setCaption(QString::fromUtf8(printCaptions[i]));
        PrintKind[i]->move(180, 300 + i * 330, 2160, 285);
        PrintKind[i]->onClick = [this] { optionChanged(); };
        PreviewKind[i] = add<forms::OptionButton>(QStringLiteral("PreviewKind"), i, previewFrame);
        PreviewKind[i]->setCaption(QString::fromUtf8(previewCaptions[i]));
        PreviewKind[i]->move(180, 300 + i * 330, 2160, 285);
        PreviewKind[i]->onClick = [this] { optionChanged(); };
    }
    label(QStringLiteral("StripLabel"), "&Okno statusu:", SettingsPanel, 2880, 180, 2700);
    const auto check = [this](const QString& name, const char* caption, int top) {
        auto* c = add<forms::CheckBox>(name, SettingsPanel);
        c->setCaption(QString::fromUtf8(caption));
        c->move(2940, top, 2700, 285);
        c->onClick = [this] { optionChanged(); };
        return c;
    };
    Topmost = check(QStringLiteral("Topmost"), "Zawsze na wierzchu", 450);
    Small = check(QStringLiteral("Small"), "Minimalny rozmiar", 780);
    Bottom = check(QStringLiteral("Bottom"), "U dołu ekranu", 1110);
    Matching = check(QStringLiteral("Matching"), "Wydruk zgodny", 1710);
}

// The job icons' pictures (strip 2: down, up, stop, delete) and the icons themselves,
// with the hidden F12 that ends the manager.
void DrukarzFrm::buildIcons()
{
    fbm7loadStrip(2, QStringLiteral("rd_jobs.png"), 4, 4);
    // Sizes are in twips: at 15 twips a pixel, the 30-pixel icon is 450 twips wide.
    const int tpx = forms::Screen::twipsPerPixelX(), tpy = forms::Screen::twipsPerPixelY();
    FastIcon0->move(0, 75, 30 * tpx, 30 * tpy);
    fi7reset(FI7_DOWN);
    // The four job entries come first because setMode switches icons 0 to 3 with the queue panel;
    // the exit entry must stay behind them.
    fi7addEntries({{"FB<C=TASK_DEL><K KEY_DELETE><M 2,3><H 121>", true, 0},
                   {"FB<C=TASK_STOP><K KEY_PAUSE><M 2,2><H 122>", true, 30},
                   {"FB<C=TASK_UP><K KEY_UP,2><M 2,1><H 123>", true, 30},
                   {"FB<C=TASK_DOWN><K KEY_DOWN,2><M 2,0><H 124>", true, 30},
                   {"FB<C=EXIT><K KEY_F12,0><M 0,1><H 3><H 125>", false, 0}});
    fi7build(*this);
}

// At 15 twips a pixel this is 450 - 45 = 405. The 3 pixels are the same overlap with which
// fitPanels places IconBox.
int DrukarzFrm::iconsWidth() const { return FastIcon0->width() - 3 * forms::Screen::twipsPerPixelX(); }

void DrukarzFrm::fitPanels()
{
    const int h = scaleHeight();
    const int w = std::max(600, scaleWidth() - iconsWidth()); // the panels' width
    TaskGrid->move(0, 75, w - 75, h - 150);
    // The title column gets what the other columns leave. With w = 6600, 15 twips a pixel and a
    // 2400 command column it is 6600 - 75 - 600 - 45 - 2400 = 3480. With w = 4200 only 1080 is
    // left, so the lower limit of 2700 applies.
    const int col1 = std::max(600, w - 75 - 600 - 3 * forms::Screen::twipsPerPixelX() - TaskGrid->colWidth(2));
    TaskGrid->setColWidth(1, std::max(2700, col1));
    PrinterPanel->move(0, 0, w, h);
    SettingsPanel->move(0, 0, w, h);
    const int px = forms::Screen::twipsPerPixelX();
    IconBox->move(w - 3 * px, 0, FastIcon0->width(), h);
}

void DrukarzFrm::setMode(int mode)
{
    // The controls are filled before a panel is shown for the first time. Modes are 0 for the
    // queue, 1 for the printer and 2 for the settings; keyDown reads mode_ as well.
    OptionsPut();
    mode_ = mode;
    fitPanels();
    TaskGrid->setVisible(mode == 0);
    PrinterPanel->setVisible(mode == 1);
    SettingsPanel->setVisible(mode == 2);
    // The job icons and their keys act on the queue only while it is shown.
    for (int i = 0; i < 4; ++i)
        if (forms::Control* icon = control(QStringLiteral("FastIcon"), i)) icon->setEnabled(mode == 0);
}

void DrukarzFrm::OptionsPut()
{
    // Filled once; from then on optionChanged and codeFileChanged carry each change into rp7set.
    if (optionsFilled_) return;
    optionsFilled_ = true;
    // Setting a control can raise its handler. Without this flag the first setValue would make
    // optionChanged copy the controls not yet filled over the stored settings.
    filling_ = true;
    PrintKind[rp7set.printText ? 1 : 0]->setValue(true);
    PreviewKind[rp7set.previewText ? 1 : 0]->setValue(true);
    Topmost->setValue((rp7set.bits & 4) ? 1 : 0);
    Small->setValue((rp7set.bits & 2) ? 1 : 0);
    Bottom->setValue((rp7set.bits & 1) ? 1 : 0);
    // This box is the reverse of its bit: ticked means that bit 256 is clear.
    Matching->setValue((rp7set.bits & 256) ? 0 : 1);
    // Bit i belongs to box i, so attributes of 5 tick the first and the third.
    for (int i = 0; i < 3; ++i) Attr[i]->setValue((rp7set.attributes & (1 << i)) ? 1 : 0);
    PrinterFont->setText(rp7set.printerFont);
    PreviewFont->clear();
    for (const QString& family : QFontDatabase::families()) PreviewFont->addItem(family);
    // The list is sorted, so the index is searched for after all families are in. If the stored
    // font is missing nothing is chosen, and optionChanged then keeps the stored name.
    for (int i = 0; i < PreviewFont->listCount(); ++i)
        if (PreviewFont->list(i).compare(rp7set.previewFont, Qt::CaseInsensitive) == 0) PreviewFont->setListIndex(i);
    CodeFile->setText(rp7set.codeFile);
    filling_ = false;
}

void DrukarzFrm::fillPrinters()
{
    filling_ = true;
    PrinterList->clear();
    // Entry 0 stands for the system's default printer, which is why printer i is found at entry i
    // + 1.
    PrinterList->addItem(QStringLiteral("(domyślna z Windows) ") + pr7current());
    int chosen = 0;
    const std::vector<Pr7Printer> printers = pr7printers();
    for (std::size_t i = 0; i < printers.size(); ++i) {
        PrinterList->addItem(printers[i].name + QStringLiteral(" (") + printers[i].port + QLatin1Char(')'));
        if (!rp7set.defaultPrinter.trimmed().isEmpty()
            && printers[i].name.toUpper() == rp7set.defaultPrinter.trimmed().toUpper())
            chosen = int(i) + 1;
    }
    PrinterList->setListIndex(chosen);
    filling_ = false;
    // Called by hand because the handler was blocked during filling. A stored printer that is no
    // longer listed is thereby cleared, and a listed one takes the system's spelling.
    printerChosen();
}

void DrukarzFrm::printerChosen()
{
    if (filling_) return;
    const int i = PrinterList->listIndex();
    const std::vector<Pr7Printer> printers = pr7printers();
    // Entry 0, no choice and an index beyond the list read just now all mean the default printer,
    // stored as an empty name.
    if (i <= 0 || i > int(printers.size()))
        rp7set.defaultPrinter.clear();
    else
        rp7set.defaultPrinter = printers[std::size_t(i - 1)].name;
}

void DrukarzFrm::optionChanged()
{
    // Before OptionsPut has run the controls do not show the settings, so they must not be written
    // back.
    if (filling_ || !optionsFilled_) return;
    rp7set.printText = PrintKind[1]->value();
    rp7set.previewText = PreviewKind[1]->value();
    // Bits that have no box here are kept. With bits at 20, unticking Topmost and ticking Small
    // while Bottom is off and Matching on leaves 16, then adds 2, giving 18.
    std::int32_t bits = rp7set.bits & ~(1 | 2 | 4 | 256);
    if (Topmost->value() == 1) bits |= 4;
    if (Small->value() == 1) bits |= 2;
    if (Bottom->value() == 1) bits |= 1;
    if (Matching->value() != 1) bits |= 256;
    rp7set.bits = bits;
    std::int32_t attributes = rp7set.attributes & ~7;
    for (int i = 0; i < 3; ++i)
        if (Attr[i]->value() == 1) attributes |= 1 << i;
    rp7set.attributes = attributes;
    rp7set.printerFont = PrinterFont->text().trimmed();
    // With no font chosen the stored name stays, so a family missing on this machine is not lost.
    if (PreviewFont->listIndex() >= 0) rp7set.previewFont = PreviewFont->text();
}

void DrukarzFrm::codeFileChanged()
{
    if (filling_ || !optionsFilled_) return;
    const QString file = CodeFile->text().trimmed();
    if (file == rp7set.codeFile) return;
    // rp7codeTables takes no argument, so the new name has to be stored first.
    rp7set.codeFile = file;
    rp7codeTables();
}

void DrukarzFrm::keyDown(int& keyCode, int shift)
{
    // Ctrl is bit 2 of the shift state; the arrow keys without it stay with the grid.
    const bool ctrl = (shift & 2) != 0;
    int action = 0;
    if (keyCode == forms::vbKey::Delete)
        action = 1;
    else if (keyCode == forms::vbKey::Up && ctrl)
        action = 2;
    else if (keyCode == forms::vbKey::Down && ctrl)
        action = 3;
    else if (keyCode == forms::vbKey::Pause)
        action = 4;
    // The job keys act on the queue only while it is shown; in the printer and settings
    // panels they belong to the control that has the focus.
    if (action && mode_ == 0) {
        // Row 0 picks the selected row. The key counts as used even if the action was refused, so
        // the grid does not react to it too.
        task_Do(action, 0);
        keyCode = 0;
        return;
    }
    // F1 + 11 is F12. The command and its form are put into the event globals before the event is
    // raised.
    if (keyCode == forms::vbKey::F1 + 11) {
        keyCode = 0;
        evntS[0] = QStringLiteral("=EXIT");
        evntF[0] = this;
        raiseEvent(EVNT_COMMAND, EVSRC_GENERAL, 0);
    }
}

void DrukarzFrm::place()
{
    // Keeps 900 twips free at the right and bottom of the screen, so the window must already have
    // its final size.
    const int w = width(), h = height();
    setLeft(forms::Screen::width() - 900 - w);
    setTop(forms::Screen::height() - 900 - h);
}

bool DrukarzFrm::serve()
{
    if (topic_) return true;
    topic_ = new dde::ServerTopic(QCoreApplication::applicationName(), QStringLiteral("DDETalk"));
    topic_->addItem(QStringLiteral("PrCommand"), QStringLiteral("?"));
    topic_->onPoke = [this](const QString& name, const QString& value) {
        if (name.compare(QLatin1String("PrCommand"), Qt::CaseInsensitive) != 0) return;
        // The caption is set directly and not through setItem, which would announce the empty text
        // and pass it to PrCommand_Change.
        PrCommand->setCaption(QString()); // a poke always changes the item
        setItem(value);
    };
    return bool(topic_->open());
}

QString DrukarzFrm::item() const { return PrCommand->caption(); }

void DrukarzFrm::setItem(const QString& text)
{
    if (PrCommand->caption() == text) return;
    PrCommand->setCaption(text);
    // The topic is updated before the command is handled. PrCommand_Change normally calls
    // setItem("?") from within, and that later value must be the one clients are left with.
    if (topic_) topic_->setItem(QStringLiteral("PrCommand"), text);
    PrCommand_Change(text);
}

DrukarzFrm& drukarz()
{
    // The pointer is still null while the constructor runs, so queue functions called in that time
    // would find no window.
    if (!g_frm) g_frm = new DrukarzFrm;
    return *g_frm;
}

// Lets a caller ask about the window without creating it, as drukarz() would.
bool drukarzLoaded() { return g_frm != nullptr; }
