// A workstation of the documents program for the tests of several stations at once: a
// process of its own on a shared data folder, its main window offscreen over the real
// tables, that makes, edits, approves and deletes documents through the window's commands
// (NOWY, ZAPISZ, ZATWIERDZ, SKASUJ) as a person would, every box answered by its first
// choice (Yes, OK, Retry). Its start rolls back what a stopped save of this station left
// in its journal, as the program's start does. Kill points follow SUITE_KILL_POINT.
//
//   dok_station <folder> <station> <seed> <operations>
//   dok_station <folder> <station> 0 stocktake   the stocktake corrections of warehouse 1
//                                               from the sheets of 8-15 March 2024
//   dok_station <folder> <station> 0 repricing   a global re-pricing: every lot of the data
//                                               set returned from warehouse 1 to supplier 2
//                                               and taken in again at 0.55
//   dok_station <folder> <station> <goods> savetow   a new invoice holding the goods item
//                                               of that id, its goods remembered through
//                                               "&Zapamiętaj towary z dokumentu"
//
// Station STn makes its documents for the client 100 + n and the supplier 200 + n, so
// that the contractor a station's open document holds is its own. A station that waits
// for the save lock for long (another one holds it, or a stopped one that has not started
// again) gives up as a person would and goes on.
//
// Output, one line each:
//   ready <rolled back 0|1>
//   saved <rec> <kind> <id> <state> <goods>:<quantity>,...   a save that went through
//   deleted <rec>                                           a delete that went through
//   failed <operation> <kind>                               a save or delete refused
//   stocktake <KM+ documents> <KM- documents>
//   repriced <generated documents>
//   box <title>                                            a box shown (savetow only)
//   done
#include "programs/Dokument/AP_INWENT.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/AP_FINDER.h"
#include "programs/Dokument/AP_MENU.h"
#include "programs/Dokument/AP_PRZEC.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_main_window.h"

#define TRADE_PEER
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T_TRANS.h"
#include "trade/texts.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"
#include "uiext/tests/menu_clicks.h"

#include "data/CB_LOCKS.h"
#include "platform/system/sysclock.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/formseam.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/g7memory.h"

#include <QApplication>
#include <QThread>

#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tradetest;

void say(const std::string& line)
{
    const std::string text = line + "\n";
    (void)!::write(1, text.data(), text.size());
}

constexpr int kLockAsks = 250; // about five seconds

int g_lockAsks = 0; // the save lock's questions of this save so far
bool g_sayBoxes = false; // every box's title said

// Every box answered by its first choice; a wait for another station's save lock (or for
// the sections a roll-back takes) takes a little real time, so that the stations take turns.
void answerFirstChoice(InfoBoxFrm& box)
{
    if (ib7seam::pendingAnswers() > 0) return;
    const int buttons = box.flags() & 15;
    ib7Answer a = IB7_OK;
    if (buttons == 3 || buttons == 4)
        a = IB7_YES;
    else if (buttons == 2 || buttons == 5)
        a = IB7_RETRY;
    const QString title = box.iTitle1 != nullptr ? box.iTitle1->caption() : QString();
    if (g_sayBoxes) say("box " + title.toStdString());
    if (title == trtext::saveLockTitle || title == trtext::rollbackHeldTitle) {
        QThread::msleep(20);
        if (title == trtext::saveLockTitle && ++g_lockAsks > kLockAsks) a = IB7_NO;
    }
    ib7seam::answer(a);
}

// The window as the program's start leaves it, over the tables of the data folder.
// The program's end: noted, the process ends.
void stationEnd()
{
    say("app-end");
    std::_Exit(3);
}

bool startWindow()
{
    for (int pass = 0; pass < 80; ++pass)
        if (app_OpenTables(QString()) == 0) break;
    if (hDokument == 0 || hTowDok == 0) return false;
    his4LoadFifoLifo();
    vat4Load();
    return true;
}

void buildWindow()
{
    fbm7setPictureFolder(QString());
    fbm7load();
    cr7init(19);
    kb7init(19);
    mag4InitTable();
    mag4SetOrder(true);
    roz4LoadOrder();
    app_DefFilters();
    app_DefLists();
    fnd__ListInit();
    app_MenuRegister();
    doktest::showMainWindow(stationEnd);
}

std::string linesText()
{
    std::string out;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& l = dokLines[row];
        if (!tow__IsLive(l)) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(l.IDT) + ":" + l.qty.toText().toStdString();
    }
    return out;
}

void sayStored()
{
    const OpenDokRecord& d = OpenDok;
    say("saved " + std::to_string(d.recNo) + " " + d.RDOK.toStdString() + " " + std::to_string(d.IDF) + " "
        + d.dokState.toStdString() + " " + linesText());
}

// The lines grid, the sums and the form's date after the lines changed.
void showLines()
{
    g7ReadTable(dokLinesTable, false);
    app_ShowSums();
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags | 2);
}

// A save or delete that did not go through: said, and the document left as it is (the
// next one does not save it).
void refused(int op, const QString& what)
{
    say("failed " + std::to_string(op) + " " + what.toStdString());
    OpenDok.dokFlags = static_cast<std::int16_t>(OpenDok.dokFlags & ~2);
}

struct Own {
    std::int32_t rec;
    QString kind;
    bool approved;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 5) return 2;
    // The program's own start routine installs its modules and hooks.
    dokInstall(stationEnd);
    ib7seam::enable();
    ib7seam::onShown(answerFirstChoice);
    fr7seam::enable();
    a4setAllRights();
    sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    startWorkstation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    a4User.USERNAME = QStringLiteral("Demo"); // the seeded cash desk is Demo's
    a4User.USERFULLNAME = QStringLiteral("Jan Demo");
    appSettings = AppSettings{};
    appSettings.SysStart = QStringLiteral("20240101");
    appSettings.ActiveDok = QStringLiteral("V");
    appSettings.ParamWydruku = 0; // nothing printed after an approval
    appSettings.ParamRoboczeProgramu = 0;
    appSettings.AutoDokument = 3; // an invoice makes its goods issue
    app_SettingsToEngine(); // as the start hands them over
    dokProgram.curBranch = fl4.branchId;
    dokProgram.curMag = ids::magMain;
    b4_Enable(1);
    if (!startWindow()) return 4;
    const bool rolledBack = tr4CheckAtStart(1);
    buildWindow();
    say(std::string("ready ") + (rolledBack ? "1" : "0"));

    if (QByteArray(argv[4]) == "stocktake") {
        InwParams& p = inwParams;
        p.set = true;
        p.warehouse = ids::magMain;
        p.from = QStringLiteral("20240308");
        p.to = QStringLiteral("20240315");
        p.price = Money::fromUnits(100);
        p.options = 16;
        p.limit = 200;
        inw__Run();
        say("stocktake " + std::to_string(inw__Counters().docsUp) + " " + std::to_string(inw__Counters().docsDown));
        say("done");
        b4_EndSet(-1);
        std::_Exit(0);
    }
    if (QByteArray(argv[4]) == "savetow") {
        app_SelectKind(QStringLiteral("V"));
        if (app_Command(QStringLiteral("NOWY")) != 0) return 5;
        savescene::addLine(QByteArray(argv[3]).toInt(), 2, 0.50);
        showLines();
        g_sayBoxes = true;
        // "&Edycja", then "&Zapamiętaj towary z dokumentu", clicked at their places.
        forms::Form& w = mainWindow();
        auto* title = w.get<forms::Menu>(QStringLiteral("mnuEdycja"));
        auto* item = w.get<forms::Menu>(QStringLiteral("mnuSaveTow"));
        if (!title || !item || !menutest::clickMenuItem(w, *title, *item)) say("no menu");
        forms::testing::settle();
        g_sayBoxes = false;
        say("done");
        b4_EndSet(-1);
        std::_Exit(0);
    }
    if (QByteArray(argv[4]) == "repricing") {
        app_SelectKind(QStringLiteral("S"));
        app_MenuCommand(QStringLiteral("PRZECENA")); // its question answered Yes
        dok__SetMag(ids::magMain);
        dok__SetOsoba(ids::supplier);
        c7readRow(1, hOsoby, OpenDok.partyRecNo);
        for (std::int32_t rec = 1; rec <= z4recCount(hTowPz); ++rec) {
            if (z4go(hTowPz, rec) != 0 || z4deleted(hTowPz) != 0) continue;
            const std::int32_t idf = z4readLong(hTowPz, 2);
            DokLine& l = savescene::addLine(z4readLong(hTowPz, 7), z4readDouble(hTowPz, 11), 0.40);
            l.srcDok = idf;
            l.srcLine = 1;
            l.EXSTR = ut7packNum(idf, 4) + ut7packNum(1, 3);
            l.lotRec = rec;
        }
        showLines();
        app_FormWrite(hDokument, 37, QStringLiteral("Przelew"));
        app_FormWrite(hDokument, 46, QStringLiteral("15.03.2024"));
        OpenDok.DATA = QStringLiteral("20240315");
        fr7seam::step(QStringLiteral("AskPz command =OK"));
        app_Command(QStringLiteral("ZATWIERDZ"));
        for (std::int32_t row = 1; row <= dokLines.count; ++row) dokLines[row].price = Money::fromUnits(5500);
        OpenDok.NUMER2 = QStringLiteral("FZ/100/2024");
        OpenDok.DATA2 = QStringLiteral("20240315");
        app_FormWrite(hDokument, 12, OpenDok.NUMER2);
        app_FormWrite(hDokument, 15, QStringLiteral("15.03.2024"));
        showLines();
        fr7seam::step(QStringLiteral("PrintDokPrzec command =ANULUJ"));
        app_Command(QStringLiteral("ZATWIERDZ"));
        say("repriced " + std::to_string(gp__Docs().size()));
        say("done");
        b4_EndSet(-1);
        std::_Exit(0);
    }
    const std::int32_t n = QString::fromLocal8Bit(argv[2]).mid(2).toInt();
    const std::int32_t client = 100 + n, supplier = 200 + n;
    std::mt19937 rnd(static_cast<unsigned>(QByteArray(argv[3]).toInt()));
    const int operations = QByteArray(argv[4]).toInt();
    const auto pick = [&rnd](int count) { return static_cast<int>(rnd() % static_cast<unsigned>(count)); };
    std::vector<Own> own;
    for (int op = 1; op <= operations; ++op) {
        // The document of the last operation put away, so that its contractor is free for
        // the other stations.
        if (op > 1) {
            app_SelectKind(QStringLiteral("O"));
            app_Command(QStringLiteral("NOWY"));
        }
        const int what = pick(10);
        std::int16_t r = 0;
        g_lockAsks = 0;
        if (what <= 5 || own.empty()) {
            // A new document: a cash invoice, a goods issue saved first, a receipt, a transfer.
            static const char* const kinds[] = {"V", "V", "W", "P", "O", "O"};
            const QString kind = QString::fromLatin1(kinds[what <= 5 ? what : pick(6)]);
            app_SelectKind(kind); // the kind's button
            // A receipt's parameters confirmed as the window offers them.
            if (kind == QLatin1String("P")) fr7seam::step(QStringLiteral("AskPz command =OK"));
            if (app_Command(QStringLiteral("NOWY")) != 0 || OpenDok.RDOK != kind) {
                say("failed " + std::to_string(op) + " " + kind.toStdString() + " new " + OpenDok.RDOK.toStdString());
                continue;
            }
            if (kind == QLatin1String("O")) {
                app_MagTargetCheck(30, QStringLiteral("Sklep"));
            } else {
                dok__SetOsoba(kind == QLatin1String("P") ? supplier : client);
                c7readRow(1, hOsoby, OpenDok.partyRecNo);
            }
            // Receipts settled after sale: the sales keep to the seeded receipt.
            if (kind == QLatin1String("P")) OpenDok.rozlCode = QStringLiteral("F0");
            // Goods A, B or both (an item once a document).
            const int goods = 1 + pick(3);
            for (const std::int32_t g : {ids::goodsA, ids::goodsB})
                if ((goods & (g == ids::goodsA ? 1 : 2)) != 0) savescene::addLine(g, 1 + pick(4), 0.50);
            showLines();
            if (kind != QLatin1String("O"))
                app_FormWrite(hDokument, 37,
                              kind == QLatin1String("V") ? QStringLiteral("Gotówka") : QStringLiteral("Przelew"));
            app_FormWrite(hDokument, 46, QStringLiteral("15.03.2024")); // the issue date
            if (kind != QLatin1String("O")) app_FormWrite(hDokument, 40, QStringLiteral("29.03.2024")); // payment
            // A receipt names the supplier's document and its date (in the open document
            // too, as the fields' events keep them).
            if (kind == QLatin1String("P")) {
                OpenDok.NUMER2 = QStringLiteral("FZ/%1/%2").arg(n).arg(op);
                OpenDok.DATA2 = QStringLiteral("20240314");
                app_FormWrite(hDokument, 12, OpenDok.NUMER2);
                app_FormWrite(hDokument, 15, QStringLiteral("14.03.2024"));
            }
            const bool approve = kind != QLatin1String("W");
            r = app_Command(approve ? QStringLiteral("ZATWIERDZ") : QStringLiteral("ZAPISZ"));
            if (r == 0 && OpenDok.recNo > 0 && (OpenDok.dokFlags & 2) == 0) {
                sayStored();
                if (kind != QLatin1String("V")) own.push_back({OpenDok.recNo, kind, approve});
            } else {
                refused(op, kind);
            }
        } else if (what <= 8) {
            // One of its documents edited: the first line deleted, the last raised, a line
            // added, and saved (an issue saved only is approved now).
            Own& o = own[static_cast<std::size_t>(pick(static_cast<int>(own.size())))];
            if (app_LoadDok(o.rec) != 0) {
                say("failed " + std::to_string(op) + " load");
                continue;
            }
            std::int32_t live = 0, last = 0;
            for (std::int32_t row = 1; row <= dokLines.count; ++row)
                if (tow__IsLive(dokLines[row])) {
                    ++live;
                    last = row;
                }
            if (live >= 2) tow__DelLine(1);
            if (last > 1 || live == 1) dokLines[last].qty += savescene::amountOf(1);
            // The goods item it no longer holds, once.
            std::set<std::int32_t> held;
            for (std::int32_t row = 1; row <= dokLines.count; ++row)
                if (tow__IsLive(dokLines[row])) held.insert(dokLines[row].IDT);
            for (const std::int32_t g : {ids::goodsA, ids::goodsB})
                if (held.count(g) == 0) {
                    savescene::addLine(g, 1 + pick(3), 0.50);
                    break;
                }
            tow__Renumber(true);
            showLines();
            r = app_Command(o.approved ? QStringLiteral("ZAPISZ") : QStringLiteral("ZATWIERDZ"));
            if (r == 0 && (OpenDok.dokFlags & 2) == 0) {
                o.approved = true;
                sayStored();
            } else {
                refused(op, o.kind);
            }
        } else {
            // One of its goods issues saved and not approved yet deleted.
            std::vector<std::size_t> deletable;
            for (std::size_t i = 0; i < own.size(); ++i)
                if (!own[i].approved) deletable.push_back(i);
            if (deletable.empty()) continue;
            const std::size_t i = deletable[static_cast<std::size_t>(pick(static_cast<int>(deletable.size())))];
            const std::int32_t rec = own[i].rec;
            if (app_LoadDok(rec) != 0) {
                say("failed " + std::to_string(op) + " load");
                continue;
            }
            r = app_Command(QStringLiteral("SKASUJ"));
            z4go(hDokument, rec);
            if (r == 0 && z4deleted(hDokument) != 0) {
                say("deleted " + std::to_string(rec));
                own.erase(own.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                refused(op, QStringLiteral("delete"));
            }
        }
    }
    say("done");
    b4_EndSet(-1);
    std::_Exit(0);
}
