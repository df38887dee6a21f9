/*
 * Prints the open document by sending requests to a separate report manager: a report file, the
 * table's name, the record number and a text of marked pieces such as printer, signer and copy
 * mark. app_PrintDokument chooses report and pieces by the kind of document, marks the document as
 * printed and may follow with a copy and a bank form, each sent by app_PrintDok after
 * app_WaitForReportManager. The requests go over one hidden label of the main window, and the
 * report manager works from the stored record, so the document is saved before it is sent. Two
 * small helpers run timer actions and describe the current document selection for a report.
 */
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_PRINT.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_CHECK.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/services6.h"
#include "programs/Dokument/settings.h"

#include "data/BQ_DBLIST.h"
#include "data/BQ_FILE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"
#include "platform/text/winpath.h"
#include "trade/opendok.h"
#include "trade/warehouse_services.h"
#include "ui/DDE_RDSK.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "views/g4editor.h"

#include "platform/forms/controls.h"
#include "platform/dde/dde.h"

#include <QFileInfo>

namespace {

// Field numbers: the F_DK ones belong to the table behind hDokument, the F_OS ones to the table
// behind hOsoby.
constexpr int F_DK_FLAGS = 10, F_DK_PLATNOSC = 20, F_DK_KW = 29;
constexpr int F_OS_PODPIS = 12, F_OS_KONTO = 14;
constexpr int G_PAYMENT = 2, T_CASH = 5;
const QString kReportDesk = QStringLiteral("reportdesk");

bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QString::fromLatin1(letters).contains(kind.at(0));
}

// Makes the hidden label on first use and finds it by name afterwards, so all requests share one
// control. Null without a main window, which callers must check.
forms::Label* printLine()
{
    if (!mainWindowExists()) return nullptr;
    DokTblFrm& w = mainWindow();
    auto* line = w.get<forms::Label>(QStringLiteral("PrintLine"));
    if (!line) {
        line = w.add<forms::Label>(QStringLiteral("PrintLine"));
        line->setVisible(false);
    }
    return line;
}

} // namespace

// True only when the manager has become idle and a last pause for events is over. Result -20,
// still busy at the end of the wait, tells the user that the print is skipped; other failures
// return false without a message.
bool app_WaitForReportManager()
{
    forms::Label* line = printLine();
    if (!line) return false;
    const int r = rp7waitIdle(kReportDesk, *line, 15, kReportManagerWaitMs);
    if (r != 1) {
        if (r == -20)
            ib7msg(QStringLiteral("Menedżer wydruków jest zajęty zbyt długo, kolejny wydruk dokumentu został "
                                  "pominięty."),
                   48);
        return false;
    }
    ut7waitEvents(500);
    return true;
}

namespace {

// An item of a print slot's settings: 1 the report's name, 2 the printer, 3 the printer for
// copies. Slots count from 1; a slot outside the range gives an empty text.
QString slotItem(int slot, int item)
{
    if (slot <= 0 || slot > kPrintSlots) return QString();
    return ut7item(appSettings.Wydruk[static_cast<std::size_t>(slot)], item).trimmed();
}

} // namespace

// Empty when bit 128 of the print options is off, and then app_PrintDok adds no signer. Otherwise
// it names the issuer stored in the document when that is someone other than the current user, or
// else the current user's full name.
QString app_PrintSigner()
{
    if ((appSettings.ParamWydruku & 128) == 0) return QString();
    QString stored;
    if (hDokument != 0 && OpenDok.recNo > 0) {
        db4KeepState keep(hDokument);
        if (z4go(hDokument, OpenDok.recNo) == 0) stored = z4readChars(hDokument, F_DK_KW).trimmed();
    }
    // The issuer as documents store it, compared whole.
    QString answer;
    // The comparison is made on the scrambled names, so the stored one is unscrambled only when it
    // differs. The added dot means that a name which unscrambles to nothing leaves just ".", which
    // the next test replaces with the current user.
    if (!stored.isEmpty() && stored.toUpper() != a4scrambleUser().trimmed().toUpper())
        answer = a4unscrambleName(stored).trimmed() + QStringLiteral(".");
    if (answer.isEmpty() || answer == QLatin1String(".")) answer = a4User.USERFULLNAME.trimmed();
    return app_ReportName(answer);
}

// Returns -1 when the request was sent and 0 when it was not. With `record` 0 the open document is
// saved and its own record is printed; another number is sent as it is, without saving. `extra`
// carries the caller's marked pieces, and the signer is added after them.
std::int16_t app_PrintDok(const QString& report, std::int16_t direct, const QString& extra, std::int32_t record)
{
    OpenDokRecord& d = OpenDok;
    if (d.IDF == 0) {
        suiteBeep();
        return 0;
    }
    QString x = extra;
    const QString signer = app_PrintSigner();
    if (!signer.isEmpty()) x += QStringLiteral(" <*W ") + signer + QStringLiteral("*>");
    // A nonzero `direct` prints even when the settings ask for a preview.
    const bool print = direct != 0 || !appSettings.PodgladWydruku;
    const bool text = appSettings.SzybkiDruk;
    const QString verb = text ? (print ? QStringLiteral("RP7CRTPRINT") : QStringLiteral("RP7CRTVIEW"))
                              : (print ? QStringLiteral("RP7GPRINT") : QStringLiteral("RP7GVIEW"));
    // A save that fails or is refused ends the print, as does a document that has no record after
    // it.
    if (record == 0) {
        if (app_SaveDok(0) != 0) return 0;
        if (!dok__IsLoaded() || d.recNo <= 0) return 0;
        record = d.recNo;
    }
    // The reports folder of the settings (the main folder's "RAPORTY" when none is set) as
    // a path of this system: the report manager is handed a file it can open.
    const QString set = appSettings.Katalog.trimmed();
    const QString folder = winpath::resolve(ut7addSlash(set.isEmpty() ? fl4.reportsFolder : set));
    // Text printing looks for a variant of the report with "t" after its name: report "abc"
    // becomes "abct.vqr".
    QString file = folder + report + (text ? QStringLiteral("t") : QString()) + QStringLiteral(".vqr");
    forms::Label* line = printLine();
    // Gives 1 for sent, 0 for a report file that is missing or has no readable title, and -2 when
    // the manager can't be reached or refuses the request. The file is tested first, so a bad one
    // never opens a connection.
    auto send = [&](const QString& path) -> int {
        std::int32_t flags = 0;
        QString title;
        if (!QFileInfo::exists(path) || !rp7readTitle(path, &flags, &title)) return 0;
        if (!line || !rp7connect(kReportDesk, *line, 15)) return -2;
        return rp7send(*line, verb, path, dbTableName(hDokument), record, x) ? 1 : -2;
    };
    int r = send(file);
    // Only a file problem leads to the second try with the plain report; a failed connection would
    // fail again. The verb stays the one for text printing.
    if (r == 0 && text) {
        file = folder + report + QStringLiteral(".vqr");
        r = send(file);
    }
    if (r == 1) return -1;
    g4holdEditor();
    suiteBeep();
    if (r == -2)
        ib7msg(QStringLiteral("Problem z komunkiacją z Menadżerem Wydruków. (") + dde::errorText(dde::Error::Timeout)
                   + QStringLiteral(")"),
               80);
    else
        ib7msg(QStringLiteral("Na dysku brak pliku z raportem, lub plik ma niepoprawny format.")
                   + QStringLiteral("\r\n") + QStringLiteral("( ") + file + QStringLiteral(" )"),
               80);
    return 0;
}

// `direct` nonzero skips the preview; `repeated` nonzero prints again without the duplicate mark.
// The steps depend on their order: save, first print, printed mark, copy, bank form.
void app_PrintDokument(std::int16_t direct, std::int16_t repeated)
{
    OpenDokRecord& d = OpenDok;
    if (app_SaveDok(0) != 0) return;
    if (d.IDF <= 0) {
        suiteBeep();
        return;
    }
    // Pending writes go out before any request, because the manager gets only a table name and a
    // record number.
    z4flush(0);
    dok__Reposition();
    const int slot = app_PrintIndex(d.RDOK, d.connMode);
    if (slot <= 0) return;
    QString report = slotItem(slot, 1);
    const QString printer = QStringLiteral("<PR ") + slotItem(slot, 2) + QStringLiteral(">");
    // By kind: the variant letters, the bank form, the receiving person, the original
    // with its copy, the fiscal receipt.
    bool bankForm = false, person = false, pair = false, fiscal = false;
    const int options = appSettings.ParamWydruku;
    // Letters added to the report's name choose its variant, in a fixed order: for R and C a
    // document that is both non-VAT and counted from gross takes "v" and then "b", so "abc"
    // becomes "abcvb".
    if (is(d.RDOK, "VAB")) {
        if (d.vatFromGross != 0) report += QStringLiteral("b");
        bankForm = (options & 4) != 0;
        person = (options & 32) != 0;
        pair = true;
    } else if (is(d.RDOK, "RC")) {
        if (d.nonVat != 0) report += QStringLiteral("v");
        if (d.vatFromGross != 0) report += QStringLiteral("b");
        bankForm = (options & 4) != 0;
        person = (options & 32) != 0;
        pair = true;
    } else if (d.RDOK == QLatin1String("G")) {
        if (d.vatFromGross != 0) report += QStringLiteral("b");
        fiscal = d.dokState == QLatin1String("Z");
    } else if (d.RDOK == QLatin1String("O")) {
        if ((appSettings.ParamRoboczeDokumentow & 128) != 0) report += QStringLiteral("s");
    } else if (d.RDOK == QLatin1String("K")) {
        if (d.connState == QLatin1String("+")) report += QStringLiteral("p");
    }
    // The duplicate.
    QString mark;
    bool duplicate = false;
    // A document already printed gets the duplicate mark and a single print, without the original
    // and copy pair. The flag also keeps the printed mark below from being written again.
    if (repeated == 0 && d.printed != 0) {
        mark = QStringLiteral(" <*F  D U P L I K A T *>");
        pair = false;
        duplicate = true;
    }
    // The receiving person.
    QString personText = QStringLiteral("<*P  *>");
    // The name stored with the party is offered as the answer. Whatever is entered goes on the
    // print, while an empty marker is sent when no person is asked for.
    if (person) {
        QString stored;
        const bool party = d.partyRecNo > 0 && hOsoby != 0 && z4go(hOsoby, d.partyRecNo) == 0;
        if (party) stored = z4readStr(hOsoby, F_OS_PODPIS).trimmed();
        const QString name = ib7input(
            QStringLiteral("Nazwisko i imię osoby upoważnionej do przyjęcia i podpisania dokumentu sprzedaży."),
            QStringLiteral("Proszę podać dane, które mają znaleźć się na wydruku."), stored);
        // Only an empty field is filled, so a name typed over a stored one holds for this print
        // alone. If the record can't be locked the name is not kept, but it is still printed.
        if (party && stored.isEmpty() && !name.trimmed().isEmpty() && z4lock(hOsoby, d.partyRecNo) == 0) {
            z4writeStr(name.trimmed(), hOsoby, F_OS_PODPIS);
            z4flushRec(hOsoby);
            z4unlock(hOsoby);
        }
        personText = QStringLiteral("<*P ") + app_ReportName(name) + QStringLiteral("*>");
    }
    // The fiscal receipt.
    if (fiscal && fis__IsActive()) {
        // If the port stays closed after this try, the fiscal part is skipped and the normal print
        // goes on.
        if (fis__IsOpen() == 0) fis__OpenPort(fisSettings.port);
        if (fis__IsOpen() != 0) {
            if (fis__PrintParagon(d.recNo, fisSettings.params, repeated != 0 && a4hasRight(110), dokPaidAmount) != 0)
                return;
            if (ib7ask(QStringLiteral("Czy przesłać wydruk na normalną drukarkę?"), 36) != IB7_YES) return;
        }
    }
    // The first print.
    const bool preview = direct == 0 && appSettings.PodgladWydruku;
    std::int16_t sent = 0;
    // The original mark is added only when a copy will follow: a paired kind, option 8 off and no
    // preview.
    if (!pair || (options & 8) != 0 || preview)
        sent = app_PrintDok(report, direct, printer + personText + mark, 0);
    else
        sent = app_PrintDok(report, direct, printer + QStringLiteral("<*F O R Y G I N A Ł*>") + personText, 0);
    // A preview ends here, so it neither marks the document as printed nor leads to a copy or a
    // bank form.
    if (preview) return;
    // The printed mark.
    // Only the mark is written on the stored switches (the shown copy may be older than
    // them); an edit lock the window holds on the record stays held.
    std::int32_t held = d.recNo;
    // Asked before locking, so that the end of the block releases only a lock taken here and not
    // the one the window holds for editing.
    const bool editLock = hDokument != 0 && d.recNo > 0 && z4lockTest(hDokument, held) != 0;
    // The mark needs a first print that was really sent, of a document in state Z. z4lock is
    // called only when no edit lock is held, and if it fails the mark is left out.
    if (!duplicate && sent == -1 && d.dokState == QLatin1String("Z") && d.printed == 0 && hDokument != 0
        && z4go(hDokument, d.recNo) == 0 && (editLock || z4lock(hDokument, d.recNo) == 0)) {
        d.printed = 1;
        docFlags f;
        df4unpackFlags(z4readChars(hDokument, F_DK_FLAGS), f);
        f.sw[13] = 1; // switch 14, printed
        z4writeStr(df4packFlags(f), hDokument, F_DK_FLAGS);
        // Compared before the version is raised. If the shown copy matched the record it takes the
        // new version too; if the record was at 5 and the copy at 4, the copy stays at 4 and
        // remains recognisable as out of date.
        const bool current = dbf4dokVersion(hDokument) == d.saveCount;
        const std::int16_t version = dbf4raiseDokVersion(hDokument);
        if (current) d.saveCount = version;
        z4flushRec(hDokument);
        if (!editLock) z4unlock(hDokument);
    }
    // Set for the whole stage of copy and bank form, in which waiting lets events run. A way out
    // added before the end must clear it.
    dokBusy = true;
    // The copy waits until the manager is free of the original. It is printed directly, on the
    // copy printer if one is set and otherwise on the original's.
    if (pair && (options & 8) == 0 && app_WaitForReportManager()) {
        const QString copyPrinter = slotItem(slot, 3);
        app_PrintDok(report, -1,
                     (copyPrinter.isEmpty() ? printer : QStringLiteral("<PR ") + copyPrinter + QStringLiteral(">"))
                         + QStringLiteral("<*F K O P I A*>") + personText,
                     0);
    }
    if (bankForm) {
        bool cash = false;
        if (hDokument != 0 && z4go(hDokument, d.recNo) == 0) {
            const int form = static_cast<int>(z4readLong(hDokument, F_DK_PLATNOSC));
            // A payment form with any text under T_CASH counts as cash and needs no bank form; if
            // the record can't be read, the payment is taken as non-cash.
            cash = !slow4getText(d.IDLAN, G_PAYMENT, form, T_CASH).trimmed().isEmpty();
        }
        if (!cash) {
            bool account = false;
            bool read = false;
            if (d.partyRecNo > 0 && hOsoby != 0 && z4go(hOsoby, d.partyRecNo) == 0) {
                read = true;
                account = !z4readStr(hOsoby, F_OS_KONTO).trimmed().isEmpty();
            }
            // The deposit form is for a document without a party or a party known to have no
            // account. A party that can't be read counts as having one, so the transfer form is
            // offered.
            const bool deposit = d.partyRecNo <= 0 || (read && !account);
            const QString key = deposit ? QStringLiteral("#") : QStringLiteral("=");
            const QString question = deposit
                ? QStringLiteral("Wydruk dokumentu niegotówkowego, czy wydrukować Bankowy Dowód Wpłaty ?")
                : QStringLiteral("Wydruk dokumentu niegotówkowego, czy wydrukować Polecenie Przelewu ?");
            if (ib7ask(question, 36) == IB7_YES) {
                const int bank = app_PrintIndex(key, 1);
                if (bank > 0 && app_WaitForReportManager())
                    app_PrintDok(slotItem(bank, 1), -1,
                                 QStringLiteral("<PR ") + slotItem(bank, 2) + QStringLiteral(">"), 0);
            }
        }
    }
    dokBusy = false;
}

// The action's first item is its word and the second, for TOWINFO, the number of the goods; a
// number that can't be read becomes 0. Unknown words are ignored.
void app_TimerAction(const QString& action)
{
    const QString what = ut7item(action, 1).trimmed();
    if (what == QLatin1String("TOWINFO")) {
        const std::int32_t goods = ut7item(action, 2).trimmed().toInt();
        app_TowPanel(OpenDok.IDLAN, goods, OpenDok.IDM);
        TInfo_Update(goods, false, -1);
    } else if (what == QLatin1String("FLOODHIDE")) {
        app_HideProgress();
    }
}

// Describes the range of the document list as "<*R tag, FROM, TO*>", with the filter as a fourth
// part when it is on, followed by the kind's text in "<*D ...*>". The bounds are turned to upper
// case, so "bp" is sent as "BP".
QString app_PrintSelection()
{
    const dbHndl h = hDokument;
    // The handle is checked first because it indexes dbRanges. Without a table or an active range
    // a fixed selection is returned, so the caller never gets an empty text.
    if (h <= 0 || h > maxDatabases || dbRanges[h].mode == 0) return QStringLiteral("<*R DokTyp,BP,BP *><*D Paragony*>");
    const dbRange& r = dbRanges[h];
    QString text = QStringLiteral("<*R ") + r.tag + QStringLiteral(", ") + r.from.toUpper() + QStringLiteral(", ")
        + r.to.toUpper();
    if (r.filterOn != 0) text += QStringLiteral(", ") + r.filter;
    return text + QStringLiteral("*><*D ") + df4kindText(app_CurrentKind(), 4) + QStringLiteral("*>");
}
