/*
 * Serves the events of the grid of receivables and obligations, which are records of DOKUMENT.
 * duesHook() receives each event, picks the handler by its code and hands back a result, with
 * texts returned through evntS. An edited row passes the edit rules, the validation of its cells,
 * the check of the whole row and the writing of its fields. Handlers share the selection and the
 * last announced name in g_state, and they read whatever record DOKUMENT and OSOBY stand on, so
 * positioning comes before reading. Timer actions and DDE commands keep the grid in step with the
 * peer programs.
 */
#include "programs/duesbook/AA_EVNT.h"

#include "programs/duesbook/AP_INIT.h"

#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_MENU.h"

#include "trade/T3_NAL.h"
#include "trade/dokfields.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_N4.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_SPY.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/engine/engine.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/text/winpath.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// The fields of OSOBY the program reads, and the two texts of a dictionary entry.
enum : int { F_OS_IDDK = 2, F_OS_INDEKS = 3, F_OS_NAZWA = 4, F_OS_NAZWASK = 5, F_OS_FLAGS = 20 };
constexpr int kText1 = 6, kText2 = 7;
// Dictionary groups: payment kinds (their days in the second text) and accounts.
constexpr int kPayments = 2, kAccounts = 8;
// The computed columns of the grid.
enum : int {
    // These numbers arrive in evntI[2] with the events of a cell. dues_FieldText() gives the text
    // of a column, validate() checks what was typed and writeField() stores it, so a new column
    // needs a look at all three.
    V_CONTRACTOR = 35,
    V_INDEX = 36,
    V_PAYMENT = 37,
    V_ACCOUNT = 39,
    V_DUE = 40,
    V_NOTE = 41,
    V_AMOUNT = 43,
    V_PAID = 49,
    V_STATE = 50
};
// Cells of the row marks' strip.
enum : int { PIC_UNPAID_LATE = 2, PIC_PART_LATE = 3, PIC_DUE = 5, PIC_BY_HAND = 13, PIC_SELECTED = 39 };

// Name of the timer action that rowChanged() sets. The contractor's name follows after a comma,
// and duesHook() recognises the action by its first item alone.
const QString kAnnounce = QStringLiteral("SEND_IDK");
// This value in RDOK marks an entry made by hand. Other entries belong to a document and are
// largely closed to editing and deleting here.
const QString kHand = QStringLiteral("$");

// The selection holds record numbers of DOKUMENT, all of one contractor; selectionContractor is -1
// while it is empty, since 0 is the id of an anonymous receivable. In signBefore 100 means there
// was no earlier record, 0 a minus sign and -1 any other.
struct HookState {
    std::vector<std::int32_t> selection;
    std::int32_t selectionContractor = -1;
    QString lastAnnounced;
    int columnSet = 0;
    // The record before the edit, for the automatic settlement mode.
    QString dueBefore;
    std::int32_t contractorBefore = 0;
    int signBefore = 100;
    std::int32_t accountBefore = 0;
};
HookState g_state;

QString utf8(const char* s) { return QString::fromUtf8(s); }

// Null while the table is not open. Code that has shown a message box asks for the grid again
// instead of keeping the old pointer.
LiveTbl* grid() { return duesTable > 0 && g4tableDb(duesTable) != 0 ? g4tbl(duesTable) : nullptr; }

bool rowPending()
{
    const LiveTbl* l = grid();
    return l && l->editState > 0;
}

// The grid's current record (DOKUMENT stands on it), 0 when the row holds none.
std::int32_t currentRecord()
{
    // Moves DOKUMENT as a side effect, and callers count on it: they read the fields right after a
    // result other than 0. On 0 the fields must not be taken for the row's.
    if (!grid()) return 0;
    const std::int32_t rec = g4rowRecNo(duesTable, 0);
    if (rec <= 0 || z4go(hDokument, rec) != 0) return 0;
    return rec;
}

// Can be a blank, so code that needs a real branch trims it and falls back to the program's own.
QString branchOf() { return z4readChars(hDokument, F_DK_IDLAN).left(1); }
// The branch of the grid's current row: its record's, the program's for a new row.
QString rowBranch()
{
    if (currentRecord() == 0) return fl4.branchId;
    const QString b = branchOf().trimmed();
    return b.isEmpty() ? fl4.branchId : b;
}

bool byHand() { return z4readStr(hDokument, F_DK_RDOK) == kHand; }

// How many comma items a DDE command has.
int items(const QString& text) { return int(text.count(QLatin1Char(','))) + 1; }

// The whole text must be a number: "12" gives 12, while "12a" returns false and leaves 0 in value.
bool number(const QString& text, std::int32_t& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Text that is not a number counts as zero, so validate() tests the text itself before it relies
// on the amount.
Money amountOf(const QString& text) { return fm4typedNumber(text).value_or(Money()); }
QString moneyText(Money m) { return fm4money(fmValue(m)); }

// OSOBY on the contractor of (branch, id): true when he is there (a search skipped when
// OSOBY already stands on him).
bool onContractor(const QString& branch, std::int32_t id)
{
    // On success OSOBY stays on the contractor, and callers read his fields or record number from
    // there. An id of 0 or less is nobody and is not sought.
    if (hOsoby == 0 || id <= 0) return false;
    if (z4recNo(hOsoby) > 0 && z4readLong(hOsoby, F_OS_IDDK) == id && z4readChars(hOsoby, 1).left(1) == branch)
        return true;
    return z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0;
}

bool contractorByIndex(const QString& branch, std::int32_t index)
{
    return index > 0 && z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(branch, index)) == 0;
}

bool contractorByShortName(const QString& text)
{
    // After the seek the whole short name is compared, so "ALF" does not find "ALFA".
    // contractorByName() is looser and accepts the beginning of a name.
    const QString key = text.trimmed().toUpper();
    return !key.isEmpty() && z4seek(hOsoby, QStringLiteral("DkNAZWASK"), key) == 0
        && z4readStr(hOsoby, F_OS_NAZWASK).toUpper() == key;
}

bool contractorByName(const QString& text)
{
    const QString key = text.trimmed().toUpper();
    return !key.isEmpty() && z4seek(hOsoby, QStringLiteral("DkNAZWA"), key) == 0
        && z4readStr(hOsoby, F_OS_NAZWA).toUpper().startsWith(key);
}

// --- Computed columns ------------------------------------------------------------------------

QString contractorText(bool index)
{
    // A contractor who is not in OSOBY stays visible by his id: with id 17 the cell shows "?17".
    const std::int32_t id = z4readLong(hDokument, F_DK_IDDK2);
    if (id <= 0) return index ? QString() : QStringLiteral("(anonim)");
    if (!onContractor(branchOf(), id)) return QStringLiteral("?") + QString::number(id);
    return index ? QString::number(z4readLong(hOsoby, F_OS_INDEKS)) : z4readStr(hOsoby, F_OS_NAZWA);
}

QString noteText()
{
    // A document's receivable shows the document's number after "za ", a text that is never
    // stored. The first part of a note by hand is cut at 20 characters because writeField() splits
    // it there.
    if (!byHand()) return QStringLiteral("za ") + z4readStr(hDokument, F_DK_NUMER);
    // Characters 1 to 20 in NUMER, the rest in NUMER2.
    return (z4readChars(hDokument, F_DK_NUMER).left(20) + z4readChars(hDokument, F_DK_NUMER2)).trimmed();
}

// Today's display date, or the typed date in its display form.
QString normalDate(const QString& text)
{
    const QString stored = fm4dateFromText(text.trimmed());
    return stored.isEmpty() ? fm4todayText() : fm4dateText(stored);
}

// --- Pictures -----------------------------------------------------------------------------------

QPixmap markCell(int cell)
{
    // Cell 0 gives an empty picture, which is how a mark that no longer applies is taken off.
    forms::PictureClip* clip = fbm7form().mag(10);
    return clip && cell > 0 ? clip->graphicCell(cell) : QPixmap();
}

int stateCell(Money outstanding, const QString& due, bool deleted)
{
    // The dates are compared as text, which works because they are stored as year, month, day:
    // "20240314" is before "20240315". A due date of today, or none, is not late yet.
    if (deleted || outstanding.isZero()) return 0;
    if (due.isEmpty() || due >= fm4today()) return PIC_DUE;
    return PIC_UNPAID_LATE;
}

void setPicture(forms::Grid* g, int row, int field, int cell)
{
    // The event's own handle stands in while the table's is not known yet, during the first
    // painting.
    const QPixmap picture = markCell(cell);
    g4setRowCell(g, duesTable > 0 ? duesTable : evntI[0], row, field, nullptr, &picture);
}

// The pictures of grid row `row` from DOKUMENT's current record.
void recordPictures(forms::Grid* g, int row, std::int32_t rec)
{
    // DOKUMENT must stand on rec, since the amounts, the due date and the deleted mark come from
    // it. With the date passed, 100.00 with 40.00 paid shows the partly paid mark and 100.00 with
    // nothing paid the unpaid one. The contractor cell has room for one picture, so the selection
    // mark hides the one for an entry by hand.
    const Money paid = nal4Splata();
    int cell = stateCell(nal4Kwota() - paid, z4readDate(hDokument, F_DK_CDATAP), z4deleted(hDokument));
    if (cell == PIC_UNPAID_LATE && !paid.isZero()) cell = PIC_PART_LATE;
    setPicture(g, row, V_STATE, cell);
    const bool selected = std::find(g_state.selection.begin(), g_state.selection.end(), rec) != g_state.selection.end();
    setPicture(g, row, V_CONTRACTOR, selected ? PIC_SELECTED : (byHand() ? PIC_BY_HAND : 0));
}

void rowShown()
{
    auto* g = qobject_cast<forms::Grid*>(evntO[1]);
    if (!g || evntL[0] <= 0) return;
    const g4tHandle t = evntI[0];
    // Events of another table are left alone once the handle is known.
    if (duesTable > 0 && t != duesTable) return;
    const g4tHandle saved = duesTable;
    // While the start paints the grid first its handle is not known yet.
    if (duesTable <= 0) duesTable = t;
    recordPictures(g, evntI[1], evntL[0]);
    duesTable = saved;
}

// --- Editing ------------------------------------------------------------------------------------

int16 refused()
{
    // The 1 returned here is what refuses the edit or the deletion in duesHook().
    z4flush(hDokument);
    return 1;
}

void boxFirst()
{
    suiteBeep();
    g4holdEditor();
    ib7setNext(0, 0, QStringLiteral("NOEDIT"));
}

int16 editRules()
{
    // The tests run from the user's right, through cash receivables, to paid ones, and the first
    // that fails ends the edit. Only a record that passes them all gets its columns opened or
    // closed.
    if (!a4checkRight(101)) {
        g4holdEditor();
        return refused();
    }
    // The second character of NALTYP is G for a cash receivable and the third is the sign. Entries
    // by hand are written as "N_+" or "N_-", so they pass this test without a question.
    if (z4readChars(hDokument, F_DK_NALTYP).mid(1, 1) == QLatin1String("G")) {
        if (z4readLong(hDokument, F_DK_IDDK2) != 0) {
            boxFirst();
            if (ib7ask(utf8("Modyfikacje należności gotówkowej mogą wymagać ręcznego wprowadzenia zmian w "
                            "odpowiednim dokumencie KP/KW ...!  Czy kontynuować?"),
                       4 + 32)
                != IB7_YES)
                return refused();
        } else {
            boxFirst();
            ib7msg(utf8("Należności anonimowych (do paragonów) nie można edytować..."), 16);
            return refused();
        }
    }
    // In the automatic settlement mode a paid receivable stays editable; otherwise the payment has
    // to be withdrawn first.
    if (!nal4AutoSettle() && z4readDouble(hDokument, F_DK_SPLATA) != 0.0) {
        boxFirst();
        ib7msg(utf8("Uregulowanych (częściowo lub w całości) należności nie można edytować. Edycja będzie możliwa po "
                    "wycofaniu rozliczenia (spłaty) danej należności."),
               16);
        return refused();
    }
    if (byHand()) {
        // The settings made with u4setField() belong to the fields of the table, not to one
        // record. A row by hand therefore has to set them again after a document's row has closed
        // them.
        dues_EditableSet();
    } else {
        // A receivable of a document keeps everything but its account.
        for (const auto& [field, kind] : {std::pair<int, const char*>{V_AMOUNT, "VŁ "},
                                          {V_DUE, "VD "},
                                          {V_CONTRACTOR, "V  "},
                                          {V_PAYMENT, "V  "},
                                          {V_NOTE, "V  "}})
            u4setField(hDokument, field, utf8(kind), 256, QString());
        u4setField(hDokument, F_DK_DATA, QStringLiteral("D  "), 16, QString());
    }
    return 0;
}

// Event 15/17: 0 keeps the text, 1 refuses it, 2 takes evntS(1).
int16 validate(int field, const QString& text)
{
    const g4tHandle t = duesTable;
    const QString branch = rowBranch();
    switch (field) {
        case F_DK_DATA:
        // A text that cannot be read as a date is not refused: today's date replaces it.
        case V_DUE: evntS[1] = normalDate(text); return 2;
        case V_CONTRACTOR: {
            if (text.trimmed().isEmpty() || hOsoby == 0) return 1;
            std::int32_t index = 0;
            const bool numeric = number(text, index) && index != 0;
            // The order of the searches decides an ambiguous text. A typed "12" is first taken for
            // a whole short name, then for index 12, and last for the beginning of a name.
            if (!contractorByShortName(text) && !(numeric && contractorByIndex(branch, index))
                && !contractorByName(text))
                return 1;
            const QString name = z4readStr(hOsoby, F_OS_NAZWA);
            // An odd digit in the contractor's flags means that he is blocked, and he cannot be
            // given a receivable.
            if ((db4fieldDigit(hOsoby, F_OS_FLAGS, 1) & 1) != 0) {
                suiteBeep();
                ib7msg(utf8("Wybrany kontrachent (") + name
                           + utf8(") posiada blokadę. Nie można przypisać go do należności."),
                       16);
                return 1;
            }
            // The index cell is what counts later: rowCheck() looks the contractor up by it and
            // writeField() stores him from it. The name in the contractor column is for display,
            // so the two must change together.
            g4setCell(QString::number(z4readLong(hOsoby, F_OS_INDEKS)), t, V_INDEX);
            evntS[1] = name;
            return 2;
        }
        case V_PAYMENT: {
            const int n = slow4nrOrDefault(branch, kPayments, text);
            // The cell takes the dictionary's text for the number found, whatever was typed.
            evntS[1] = slow4getText(branch, kPayments, n, kText1);
            // The due date: the document's date plus the kind's days.
            const QString typed = fm4dateFromText(g4getCell(t, F_DK_DATA).trimmed());
            const QString from = typed.isEmpty() ? fm4today() : typed;
            // A document of 15.03.2024 with 14 days gets the due date 29.03.2024. Days that are
            // not a number count as 0, so the payment falls due on the document's date, or today
            // when the row has no date.
            const int days = slow4getText(branch, kPayments, n, kText2).trimmed().toInt();
            g4setCell(fm4dateText(fm4addDays(from, days)), t, V_DUE);
            return 2;
        }
        case V_AMOUNT: {
            if (!fm4typedNumber(text)) {
                g4holdEditor();
                z4refuseNumberText(text, QStringLiteral("DOKUMENT.SBRUTTO"));
                return 1;
            }
            Money amount = amountOf(text);
            // A zero stands for the amount already paid: with 50.00 paid, typing 0 gives 50.00.
            // With nothing paid the amount stays zero and is refused.
            if (amount.isZero()) {
                const Money paid = amountOf(g4getCell(t, V_PAID));
                if (paid > Money()) amount = paid;
            }
            if (amount.isZero()) return 1;
            evntS[1] = moneyText(amount);
            return 2;
        }
        default: return 0;
    }
}

// Event 69: what a computed column's text stores in the record being written.
void writeField(int field, const QString& text)
{
    const dbHndl d = hDokument;
    const g4tHandle t = duesTable;
    // A record being added may have no branch yet, and the dictionary and contractor lookups need
    // one.
    QString branch = branchOf().trimmed();
    if (branch.isEmpty()) branch = fl4.branchId;
    switch (field) {
        case V_DUE: z4writeDateText(text, d, F_DK_CDATAP); break;
        case V_PAYMENT: z4writeLong(slow4nrOrDefault(branch, kPayments, text), d, F_DK_PLATNOSC); break;
        case V_ACCOUNT: {
            // The number goes into the record and its text back into the cell, so the row shows
            // what was really stored.
            const int n = slow4nrOrDefault(branch, kAccounts, text);
            z4writeLong(n, d, F_DK_KONTO);
            g4setCell(slow4getText(branch, kAccounts, n, kText1), t, V_ACCOUNT);
            break;
        }
        case V_NOTE:
            if (byHand()) {
                // A note of 25 characters puts 20 into NUMER and 5 into NUMER2. The note of a
                // document's receivable is skipped, because NUMER is then the document's number.
                z4writeStr(text.left(20), d, F_DK_NUMER);
                z4writeStr(text.mid(20), d, F_DK_NUMER2);
            }
            break;
        case V_INDEX: {
            // A new record becomes one entered by hand; a document's receivable stays the
            // document's.
            const QString rdok = z4readStr(d, F_DK_RDOK);
            // This one column stores most of the record: its kind, contractor, date, signatures,
            // amount and sign. An empty RDOK tells a new record, and it has to be read before the
            // mark is written, because the issuer's signature below depends on it.
            const bool fresh = rdok.isEmpty();
            if (!fresh && rdok != kHand) break;
            if (fresh) z4writeStr(kHand, d, F_DK_RDOK);
            std::int32_t index = 0;
            if (number(text, index) && contractorByIndex(branch, index)) {
                const std::int32_t id = z4readLong(hOsoby, F_OS_IDDK);
                z4writeLong(id, d, F_DK_IDDK);
                z4writeLong(id, d, F_DK_IDDK2);
            }
            // The record and the cell both get today's date, so the row does not show a blank
            // where a date is stored.
            if (fm4dateFromText(g4getCell(t, F_DK_DATA).trimmed()).isEmpty()) {
                z4writeDate(fm4today(), d, F_DK_DATA);
                g4setCell(fm4todayText(), t, F_DK_DATA);
            }
            z4writeDate(fm4today(), d, F_DK_CDE);
            // The issuer's signature is the first writer's; every write signs the last edit.
            if (fresh) z4writeStr(a4scrambleUser(), d, F_DK_KW);
            z4writeStr(a4scrambleUser(), d, F_DK_KM);
            // The amount column has no case of its own in this switch, so the amount is taken from
            // its cell here. Its sign settles the kind: -50.00 is stored with "N_-" and counts as
            // an obligation, 50.00 with "N_+" as a receivable.
            const Money amount = amountOf(g4getCell(t, V_AMOUNT));
            z4writeDouble(amount.toDouble(), d, F_DK_SBRUTTO);
            z4writeStr(amount < Money() ? QStringLiteral("N_-") : QStringLiteral("N_+"), d, F_DK_NALTYP);
            break;
        }
        default: break;
    }
}

// A row check that failed: an existing record's row shows the record again; a new row is
// dropped on Yes, or stays pending with the cell of `field` current.
int16 missing(bool isNew, int row, std::int32_t rec, int field, const char* question, const QString& box)
{
    LiveTbl* l = grid();
    suiteBeep();
    if (!isNew) {
        // The typed values are given up: the row is painted from its record again, and the lock
        // taken for the edit is released.
        g4paintRow(duesTable, rec, row);
        z4unlock(hDokument);
        return 1;
    }
    ib7setNext(0, 0, box);
    if (ib7ask(utf8(question), 4 + 32) == IB7_YES) {
        g4clearRow(duesTable, row);
        return 1;
    }
    // The grid is fetched anew, since it may have gone while the question was open.
    if ((l = grid())) {
        // Setting the state back keeps the new row pending, and the cursor goes to the column that
        // has to be filled in.
        l->editState = G4E_NEW;
        if (const int col = g4fieldCol(duesTable, field); col > 0 && l->grid) {
            G4Suppress s(1);
            l->grid->setCol(col);
        }
        spy7work(l->grid.data(), spy7::kGrid);
    }
    // The value 4 says that the row is still pending; rowWritten() tests this bit in what
    // g4flushRow() returns.
    return 4;
}

int16 rowCheck(bool isNew)
{
    LiveTbl* l = grid();
    if (!l || !l->grid) return 0;
    forms::Grid* g = l->grid;
    // The row being checked comes with the event and need not be the current one. Cells are read
    // from the grid's current row, so that row is switched for the check, with the grid's events
    // suppressed, and put back at the end.
    const int row = evntI[1];
    const std::int32_t rec = evntL[0];
    const int keptRow = g->row();
    {
        G4Suppress s(1);
        g->setRow(row);
    }
    const g4tHandle t = duesTable;
    QString branch = fl4.branchId;
    if (rec > 0 && z4go(hDokument, rec) == 0 && !branchOf().trimmed().isEmpty()) branch = branchOf();
    int16 result = 0;
    std::int32_t index = 0;
    // The contractor is tested before the amount, so a row that lacks both brings up one question,
    // about the contractor.
    if (!number(g4getCell(t, V_INDEX), index) || !contractorByIndex(branch, index)) {
        result = missing(isNew, row, rec, V_CONTRACTOR,
                         "Nie podano właściwego kontrahenta. Zapis należności (zobowiązania) nie jest możliwy, czy "
                         "anulować wpis ?",
                         QStringLiteral("NOPERSON\"    "));
    } else if (amountOf(g4getCell(t, V_AMOUNT)).isZero()) {
        result = missing(isNew, row, rec, V_AMOUNT,
                         "Nie wpisano kwoty, zapis należności (zobowiązania) nie jest możliwy, czy skasować wpis ?",
                         QStringLiteral("NOAMOUNT\"    "));
    } else {
        // Gaps with a sensible default are filled instead of refused: today as the due date, the
        // default kind of payment. This is done for columns the grid shows, as the others have no
        // cell to fill.
        if (g4fieldCol(t, V_DUE) > 0 && g4getCell(t, V_DUE).trimmed().isEmpty()) g4setCell(fm4todayText(), t, V_DUE);
        if (g4fieldCol(t, V_PAYMENT) > 0 && g4getCell(t, V_PAYMENT).trimmed().isEmpty())
            g4setCell(slow4defaultText(branch, kPayments, 0, kText1), t, V_PAYMENT);
        // What the record held before the write is kept now, because the new values replace it
        // next. A new row has no such record and gets the values that say so.
        if (rec > 0 && z4go(hDokument, rec) == 0) {
            g_state.dueBefore = z4readDate(hDokument, F_DK_CDATAP);
            g_state.contractorBefore = z4readLong(hDokument, F_DK_IDDK2);
            g_state.signBefore = z4readChars(hDokument, F_DK_NALTYP).mid(2, 1) == QLatin1String("-") ? 0 : -1;
            g_state.accountBefore = z4readLong(hDokument, F_DK_KONTO);
        } else {
            g_state.dueBefore.clear();
            g_state.contractorBefore = 0;
            g_state.signBefore = 100;
            g_state.accountBefore = 0;
        }
    }
    // The earlier row may be gone, as missing() clears the row of a dropped entry, so its number
    // is checked against the rows left.
    if ((l = grid()) && l->grid && keptRow < l->grid->rows()) {
        G4Suppress s(1);
        l->grid->setRow(keptRow);
    }
    return result;
}

// Event 35: the record's fields copied from the row, before it is flushed.
void afterFields()
{
    LiveTbl* l = grid();
    const dbHndl d = hDokument;
    QString branch = branchOf().trimmed();
    if (branch.isEmpty()) branch = fl4.branchId;
    // A kind of payment of 0 means that none was stored, as when the row has no such column, and
    // the default kind is written instead.
    if (z4readLong(d, F_DK_PLATNOSC) == 0) z4writeLong(slow4defaultNr(branch, kPayments, 0), d, F_DK_PLATNOSC);
    dbf4raiseDokVersion(d, QLatin1Char('X'));
    if (l && l->grid) {
        forms::Grid* g = l->grid;
        const int row = g->row();
        // The state from the row's cells: the amount less what is paid, the due date.
        Money outstanding = amountOf(g4getCell(duesTable, V_AMOUNT));
        // Without the paid column nothing is subtracted, and the state follows from the full
        // amount.
        if (g4fieldCol(duesTable, V_PAID) > 0) outstanding = outstanding - amountOf(g4getCell(duesTable, V_PAID));
        const QString due = fm4dateFromText(g4getCell(duesTable, V_DUE).trimmed());
        int cell = stateCell(outstanding, due, false);
        if (cell == PIC_UNPAID_LATE && !amountOf(g4getCell(duesTable, V_PAID)).isZero()) cell = PIC_PART_LATE;
        setPicture(g, row, V_STATE, cell);
        const std::int32_t rec = z4recNo(d);
        const bool selected
            = std::find(g_state.selection.begin(), g_state.selection.end(), rec) != g_state.selection.end();
        setPicture(g, row, V_CONTRACTOR, selected ? PIC_SELECTED : (byHand() ? PIC_BY_HAND : 0));
    }
    z4unlock(hOsoby);
    // The next row may be an entry by hand, so limits set for a document's row are lifted as soon
    // as this one is written.
    dues_EditableSet();
}

int16 deleteRules(bool undelete)
{
    // What a document created can be changed through that document alone, so both deleting and
    // undeleting stop here.
    if (!byHand()) {
        suiteBeep();
        ib7setNext(0, 0, QStringLiteral("NOEDIT"));
        const QString title = undelete
            ? utf8("Należności (zobowiązań) związanych z dokumentami nie można kasować ani odkasowywać.")
            : utf8("Należności (zobowiązań) związanych z dokumentami nie można kasować.");
        const QString desc = utf8(" Dana należność (zobowiązanie) zaistniało w związku z wystawieniem odpowiedniego "
                                  "dokumentu sprzedaży/zakupu. Zmiana tej należności")
            + (undelete ? QString() : utf8(" (zobowiązania)"))
            + utf8(" jest możliwa tylko poprzez zmianę danych na dokumencie, z którym jest związana.");
        ib7show(48 | IB7_DESC, title, desc);
        return refused();
    }
    // The right and the payment are conditions for deleting; an entry by hand is brought back
    // without them.
    if (undelete) return 0;
    if (!a4checkRight(102)) return refused();
    if (!nal4AutoSettle() && z4readDouble(hDokument, F_DK_SPLATA) != 0.0) {
        suiteBeep();
        ib7setNext(0, 0, QStringLiteral("NOEDIT"));
        ib7msg(utf8("Uregulowanych (częściowo lub w całości) należności nie można kasować."), 16);
        return refused();
    }
    return 0;
}

// --- Selection ----------------------------------------------------------------------------------

void repaintRow(std::int32_t rec)
{
    LiveTbl* l = grid();
    if (!l || !l->grid) return;
    // Row 0 is the heading, so the search starts at 1. A record that is not on the screen needs no
    // painting.
    for (int row = 1; row < l->grid->rows(); ++row)
        if (g4rowRecNo(duesTable, row) == rec) g4paintRow(duesTable, rec, row);
}

void toggleSelection()
{
    const std::int32_t rec = currentRecord();
    if (rec <= 0) return;
    auto& list = g_state.selection;
    if (const auto it = std::find(list.begin(), list.end(), rec); it != list.end()) {
        list.erase(it);
        // With the last record taken out the contractor is forgotten, so the next selection can
        // start with anyone.
        if (list.empty()) g_state.selectionContractor = -1;
    } else {
        const std::int32_t id = z4readLong(hDokument, F_DK_IDDK2);
        // A selection stays with one contractor: with records of contractor 12 chosen, one of
        // contractor 15 only beeps.
        if (!list.empty() && id != g_state.selectionContractor) {
            suiteBeep();
            return;
        }
        if (list.empty()) g_state.selectionContractor = id;
        list.push_back(rec);
    }
    repaintRow(rec);
}

void clearSelection()
{
    g_state.selection.clear();
    g_state.selectionContractor = -1;
    LiveTbl* l = grid();
    if (!l || !l->grid) return;
    // Painting the rows works through DOKUMENT, so its position is kept for the rest of this
    // function.
    db4KeepState keep(hDokument);
    for (int row = 1; row < l->grid->rows(); ++row)
        if (const std::int32_t rec = g4rowRecNo(duesTable, row); rec > 0) g4paintRow(duesTable, rec, row);
}

// --- Commands -----------------------------------------------------------------------------------

// A pending row written first: false when it stays pending.
bool rowWritten()
{
    // Commands that read or recalculate the table call this first, because a pending row is not in
    // the table yet. Without a grid there is nothing to write, which counts as success.
    if (!grid()) return true;
    const std::int16_t r = g4flushRow(duesTable);
    return (r & 4) == 0 && !rowPending();
}

void whoEdit()
{
    if (!a4checkRight(103)) return;
    db4KeepState keep(hDokument);
    if (currentRecord() == 0) {
        suiteBeep();
        return;
    }
    const QString lines = utf8("Data wystawienia: ") + z4readDateText(hDokument, F_DK_DATA) + QLatin1Char('\n')
        + utf8("  Sygnatura użytkownika: ") + a4unscrambleName(z4readChars(hDokument, F_DK_KW)).trimmed()
        + QLatin1Char('\n') + utf8("Data ostatniej edycji: ") + z4readDateText(hDokument, F_DK_CDE) + QLatin1Char('\n')
        + utf8("  Sygnatura użytkownika: ") + a4unscrambleName(z4readChars(hDokument, F_DK_KM)).trimmed();
    QString text;
    // The count of edits follows the first character of the field: "X12" gives 12, and a field
    // without a number gives 0. It is shown for entries by hand; for the others the text points to
    // the document's last editor.
    if (byHand())
        text = lines + QStringLiteral("\n\n") + utf8("Liczba edycji należności: ")
            + QString::number(z4readStr(hDokument, F_DK_CHECK).mid(1).trimmed().toInt());
    else
        text = utf8("Należność/zobowiązanie zostało utworzone przez wystawienie dokumentu sprzedaży/zakupu. "
                    "Użytkownik, który go ostatnio edytował jest odpowiedzialny za stan danej należności.")
            + QStringLiteral("\n\n") + lines;
    ib7setNext(0, 1, QStringLiteral("WHOEDITINFO"));
    ib7show(64 | IB7_DESC, utf8("Informacja o ostaniej edycji wskazanej należności/zobowiązania."), text);
}

void zalInfo()
{
    if (!rowWritten()) return;
    const DuesSums s = dues_Sums();
    const QString text = utf8("Informacja na dzień ") + fm4todayText() + QStringLiteral("\n\n")
        + utf8("suma niespłaconych należności : ") + s.due + utf8(" zł\n")
        + utf8("suma zaległych należności         : ") + s.overdue + utf8(" zł\n\n")
        + utf8("suma niespłaconych zobowiązań : ") + s.owed + utf8(" zł\n")
        + utf8("suma zaległych zobowiązań         : ") + s.owedOverdue + utf8(" zł");
    ib7show(64 | IB7_DESC, utf8("Globalna informacja o niespłaconych należnościach i zobowiązaniach"), text);
}

void recalcAll()
{
    if (!rowWritten() || !a4checkRight(0)) return;
    ib7setNext(0, 0, QStringLiteral("PRZELICZ"));
    if (ib7show((4 + 32) | IB7_DESC, utf8("  Przeliczenie wszytkich wpłat i wypłat od początku."),
                utf8("Operacja ta wykona ponowne przeliczenie wszytstkich wpłat i należności, oraz wypłat i "
                     "zobowiązań dla każdego z kontrahentów i dla każdego konta. Operacja może trwać dosyć długo, w "
                     "zależności od wielkości baz danych (ilości kontrahentów, ich zobowiązań i operacji "
                     "kasowych).\n  Operacji przeliczania nie będzie można przerwać !"))
        != IB7_YES)
        return;
    nal4RecalcAll(0, 0);
    // The grid is refreshed because its cells still show the payments from before the
    // recalculation.
    if (grid()) g4refresh(duesTable);
}

void recalcOne()
{
    if (!rowWritten() || !a4checkRight(0)) return;
    if (currentRecord() == 0) {
        suiteBeep();
        return;
    }
    const std::int32_t id = z4readLong(hDokument, F_DK_IDDK2);
    // The contractor is passed on by his record number in OSOBY, so OSOBY has to be placed on him
    // first. When he is not found nothing is recalculated.
    if (id > 0 && !onContractor(branchOf(), id)) return;
    nal4RecalcAll(id > 0 ? z4recNo(hOsoby) : 0, 0);
}

void menuStep()
{
    fh7setPosX(-35);
    fh7setPosY(1);
    ft7setTalkMaster(QStringLiteral("DO_SET,-35,1"));
    tim7putDelayed(QStringLiteral("FT7CHOOSE_ROW,8,1,2000"), 5);
}

// --- Peers ----------------------------------------------------------------------------------------

void sendToPeers(const QString& text)
{
    for (const char* peer : {"OSOBY", "KASA"}) {
        duesseam::note(QStringLiteral("sent %1 %2").arg(QLatin1String(peer), text));
        pl7sendCommand(QString::fromLatin1(peer), text);
    }
}

void rowChanged()
{
    // The waiting announcement is dropped before a new one is set, so quick scrolling through many
    // rows tells the peers only about the row where it stops. A row without a name leaves none
    // waiting.
    tim7delAction(kAnnounce);
    const QString name = g4getCell(duesTable, V_CONTRACTOR).trimmed();
    if (name.isEmpty()) return;
    tim7putDelayed(kAnnounce + QLatin1Char(',') + name, ini7prefs().sendDelay);
}

bool belongsTo(const QString& branch, std::int32_t id)
{
    return z4readLong(hDokument, F_DK_IDDK2) == id && branchOf() == branch;
}

void dkFind(const QString& branch, std::int32_t id, bool forced)
{
    LiveTbl* l = grid();
    // A search from a peer must not move the grid away from a row that is still being typed.
    if (!l || !l->grid || rowPending()) return;
    // When the current row already belongs to the contractor the grid stays where it is, unless
    // the search is forced.
    if (!forced && currentRecord() != 0 && belongsTo(branch, id)) return;
    const std::int32_t before = z4recNo(hDokument);
    const std::int16_t order = u4getCurRange(hDokument);
    // A key of a contractor reaches no record in the orders by account.
    if (z4rangeByKey(hDokument, order > 0 ? order : 1, dbf4keyDokIddkNal(branch, id, 0, QString(), QString())) != 0
        || !belongsTo(branch, id)) {
        // The seek can end on somebody else's record, which is why the owner is tested too. On
        // failure DOKUMENT goes back, so it still agrees with the row on the screen.
        if (before > 0) z4go(hDokument, before);
        return;
    }
    forms::Grid* g = l->grid;
    g4paintRows(duesTable, 1, g->rows() - 1);
    g->setRow(1);
    g4selectRow(duesTable);
}

void nRefresh(std::int32_t id, bool withAmount)
{
    LiveTbl* l = grid();
    if (!l || !l->grid || g4fieldCol(duesTable, V_PAID) <= 0) return;
    // While a row of this contractor is being edited the whole refresh is left out, since it would
    // overwrite the typed cells.
    if (rowPending() && currentRecord() != 0 && z4readLong(hDokument, F_DK_IDDK2) == id) return;
    forms::Grid* g = l->grid;
    db4KeepState keep(hDokument);
    G4Suppress s(1);
    const int keptRow = g->row(), keptCol = g->col();
    for (int row = 1; row < g->rows(); ++row) {
        const std::int32_t rec = g4rowRecNo(duesTable, row);
        if (rec <= 0 || z4go(hDokument, rec) != 0 || z4readLong(hDokument, F_DK_IDDK2) != id) continue;
        // The refresh is asked for from outside, so the record is read again before its amounts
        // are shown.
        s4RereadRecord(hDokument);
        // g4setCell() writes into the grid's current row, so each row is made current first; the
        // user's row and column are put back after the loop.
        g->setRow(row);
        g4setCell(moneyText(nal4Splata()), duesTable, V_PAID);
        if (withAmount) g4setCell(moneyText(nal4Kwota()), duesTable, V_AMOUNT);
        recordPictures(g, row, rec);
    }
    g->setRow(keptRow);
    g->setCol(keptCol);
}

} // namespace

// --- Public -------------------------------------------------------------------------------------

const std::vector<std::int32_t>& duesSelection() { return g_state.selection; }
std::int32_t duesSelectionContractor() { return g_state.selectionContractor; }

// Works on the record DOKUMENT stands on. The two contractor columns may also move OSOBY to that
// contractor.
QString dues_FieldText(int field)
{
    switch (field) {
        case V_CONTRACTOR: return contractorText(false);
        case V_INDEX: return contractorText(true);
        case V_AMOUNT: return moneyText(nal4Kwota());
        case V_PAID: return moneyText(nal4Splata());
        case V_NOTE: return noteText();
        case V_PAYMENT: return slow4getText(branchOf(), kPayments, z4readLong(hDokument, F_DK_PLATNOSC), kText1);
        case V_ACCOUNT: return slow4getText(branchOf(), kAccounts, z4readLong(hDokument, F_DK_KONTO), kText1);
        case V_DUE: return z4readDateText(hDokument, F_DK_CDATAP);
        default: return QString();
    }
}

// Turns the typed text into a key for the order in use. The result is 0 for an order not served
// here, 1 when nothing was found and 2 when key is ready.
int16 dues_QuickSearch(int order, const QString& text, QString& key)
{
    key.clear();
    if (order == 1 || order == 3) {
        db4KeepState keep(hOsoby);
        const QString branch = fl4.branchId;
        std::int32_t index = 0;
        // Here the index goes first and the short name last, unlike in validate(): a typed "12"
        // means index 12 whenever there is such a contractor.
        if ((number(text, index) && contractorByIndex(branch, index)) || contractorByName(text)
            || contractorByShortName(text))
            key = dbf4keyDokIddkNal(z4readChars(hOsoby, 1).left(1), z4readLong(hOsoby, F_OS_IDDK), 0, QString(),
                                    QString());
    } else if (order == 2 || order == 4) {
        const QString branch = fl4.branchId;
        const QString first = ut7item(text, 1).trimmed();
        // An account can be followed by a date after a comma, and the beginning of its name is
        // enough. An empty first item gives -1, so a blank text does not match an account.
        const int account = first.isEmpty() ? -1 : slow4findNrPrefix(branch, kAccounts, first, kText1);
        if (account > 0) {
            key = dbf4keyNrDate(branch, account, ut7item(text, 2).trimmed());
        } else if (!fm4dateFromText(text.trimmed()).isEmpty()) {
            // A date alone is sought within the account of the current row, or in account 1 when
            // no row is current.
            const std::int32_t current = currentRecord() != 0 ? z4readLong(hDokument, F_DK_KONTO) : 1;
            key = dbf4keyNrDate(branch, current, text.trimmed());
        }
    } else {
        return 0;
    }
    if (key.isEmpty()) {
        suiteBeep();
        return 1;
    }
    return 2;
}

// Writes the selected record numbers into a temporary table for the print. The result -1 stops the
// print; 0 lets it go on, also when the table could not be created.
int16 dues_BuildPrintList()
{
    const QString name = QStringLiteral("NALTMP");
    const QString local = fl4.localFolder;
    auto localFile = [&](const QString& file) { return winpath::resolve(local + file, fl4programFolder()); };
    const QString table = localFile(name + QStringLiteral(".DBF"));
    const QString index = localFile(name + QLatin1Char('.') + indexExtension);
    // The engine refuses to remove a list another program still holds: then no print.
    for (const QString& path : {table, index})
        if (QFileInfo(path).isFile()) engine::removeFile(path.toStdString());
    if (QFileInfo(table).exists()) return -1;
    dbFieldList fields(1);
    fl4defField(fields[0], QStringLiteral("REC"), QStringLiteral("N"), 7, 0);
    // The width of 7 pads the numbers on the left, so the text order is the numeric one: 12 comes
    // before 100.
    dbTagList tags(1);
    fl4defTag(tags[0], QStringLiteral("TMP"), QStringLiteral("STR(REC,7,0)"), QString());
    // Failures to create or open the list raise no boxes here. The earlier options must be put
    // back before any return that follows.
    const std::int32_t before = fl4optSet(FL4_NOBOX | FL4_QUIET);
    dbHndl h = 0;
    if (fl4create(name, local, fields, false) == 0 && fl4reindex(name, local, local, tags) == 0)
        h = fl4open(name, local, local, fields, tags, 0);
    fl4optPut(before);
    // Without the list the print goes on.
    if (h == 0) return 0;
    int16 result = 0;
    for (const std::int32_t rec : g_state.selection) {
        if (rec <= 0) continue;
        if (z4appendStart(h, 0) != 0) {
            // A list with records missing would print an incomplete selection, so one failed
            // append cancels the print.
            result = -1;
            break;
        }
        z4writeLong(rec, h, 1);
        if (z4append(h) <= 0) {
            result = -1;
            break;
        }
    }
    z4flush(h);
    fl4close(h);
    return result;
}

DuesSums dues_Sums()
{
    Money due, overdue, owed, owedOverdue;
    {
        db4KeepState keep(hDokument);
        QString tag = QStringLiteral("DokIddkZal");
        const QString branch = fl4.branchId;
        const QString today = fm4today();
        // The branch is both the lower and the upper key, which limits the walk to its own
        // records.
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, branch, branch); r == 0 || r == 2;
             r = z4skip(hDokument, 1)) {
            const Money out = nal4Kwota() - nal4Splata();
            const QString date = z4readDate(hDokument, F_DK_CDATAP);
            const bool late = !date.isEmpty() && date < today;
            // A plus in the third character of NALTYP makes a receivable; anything else counts as
            // an obligation.
            const bool receivable = z4readChars(hDokument, F_DK_NALTYP).mid(2, 1) == QLatin1String("+");
            (receivable ? due : owed) = (receivable ? due : owed) + out;
            // A late amount is part of the total as well: 100.00 not yet due and 30.00 late give
            // 130.00 unpaid and 30.00 overdue. A record without a due date is not late.
            if (late) (receivable ? overdue : owedOverdue) = (receivable ? overdue : owedOverdue) + out;
        }
    }
    return {moneyText(due), moneyText(overdue), moneyText(owed), moneyText(owedOverdue)};
}

void dues_Announce(const QString& action)
{
    // Only the first comma separates, so a name with a comma stays whole: "SEND_IDK,ALFA, BIS"
    // gives "ALFA, BIS".
    const qsizetype comma = action.indexOf(QLatin1Char(','));
    const QString name = comma < 0 ? QString() : action.mid(comma + 1);
    // Moving between rows of the same contractor sends nothing, as the peers already show him.
    if (name == g_state.lastAnnounced) return;
    g_state.lastAnnounced = name;
    if (currentRecord() == 0) return;
    const std::int32_t id = z4readLong(hDokument, F_DK_IDDK2);
    // An anonymous receivable names nobody to the peers.
    if (id <= 0) return;
    sendToPeers(QStringLiteral("DKFIND,%1,%2").arg(branchOf()).arg(id));
}

QString dues_AppState()
{
    MVTblFrm* w = duesWindow();
    return w ? mvtAppState(*w, hDokument, g_state.columnSet, currentRecord() != 0) : QString();
}

// Carries out a command from another program, with its items separated by commas. Only APP_STATE
// has an answer; the rest return an empty text, which duesHook() does not pass on.
QString dues_DdeCommand(const QString& text)
{
    const QString command = ut7item(text, 1).trimmed().toUpper();
    duesseam::note(QStringLiteral("dde ") + text);
    std::int32_t n = 0;
    if (command == QLatin1String("APP_STATE")) return dues_AppState();
    if (command == QLatin1String("SHOWICON")) {
        if (MVTblFrm* w = duesWindow(); w && number(ut7item(text, 2), n)) mvtShowIcon(*w, n);
    } else if (command == QLatin1String("MOVE")) {
        if (MVTblFrm* w = duesWindow()) ut7placeWindow(*w, ut7item(text, 2).trimmed());
    } else if (command == QLatin1String("DKFIND")) {
        const QString branch = ut7item(text, 2).trimmed();
        // It is the presence of a fourth item that forces the search, not its value:
        // "DKFIND,A,17,1" has four items and is forced, "DKFIND,A,17" is not. In the same way a
        // third item of NREFRESH asks for the amounts too.
        if (branch.size() == 1 && number(ut7item(text, 3), n)) dkFind(branch, n, items(text) >= 4);
    } else if (command == QLatin1String("NREFRESH")) {
        if (number(ut7item(text, 2), n)) nRefresh(n, items(text) >= 3);
    }
    return QString();
}

void dues_Command(const QString& command)
{
    duesseam::note(QStringLiteral("command ") + command);
    if (command == QLatin1String("=ADDSEL"))
        toggleSelection();
    else if (command == QLatin1String("=DELSEL"))
        clearSelection();
    else if (command == QLatin1String("WHOEDIT"))
        whoEdit();
    else if (command == QLatin1String("ZALINFO"))
        zalInfo();
    else if (command == QLatin1String("CNTALL"))
        recalcAll();
    else if (command == QLatin1String("CNTONE"))
        recalcOne();
    else if (command == QLatin1String("NOTA"))
        ib7msg(utf8("Na razie wyłaczone..."), 0);
    else if (command.startsWith(QLatin1String("MENU")))
        menuStep();
}

void duesHook(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    // A closed table has the handle 0, and an event without a table could carry 0 as well, so the
    // handle is tested before the two are compared.
    const bool dues = hDokument != 0 && handle == hDokument;
    switch (code) {
        case EVNT_ROW_SHOWN:
            if (source == EVSRC_GRID && dues) rowShown();
            break;
        case EVNT_EDIT_BEGIN:
            if (source == EVSRC_GRID && dues) result = editRules();
            break;
        case EVNT_APPEND_BEGIN:
            if (source == EVSRC_GRID && dues) {
                if (!a4checkRight(102))
                    result = 1;
                else
                    dues_EditableSet();
            }
            break;
        case EVNT_ROW_CHANGED:
            if (duesTable > 0 && evntI[0] == duesTable) rowChanged();
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
            if (source == EVSRC_GRID && dues) result = validate(evntI[2], QString(evntS[0]));
            break;
        case EVNT_ROW_DELETE:
        case EVNT_ROW_UNDELETE:
            if (dues) result = deleteRules(code == EVNT_ROW_UNDELETE);
            break;
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW:
            if (source == EVSRC_GRID && dues) result = rowCheck(code == EVNT_WRITE_NEW);
            break;
        case EVNT_WRITE_FIELDS:
            if (source == EVSRC_GRID && dues) afterFields();
            break;
        case EVNT_VFIELD_READ:
            // The source is not asked for here, so readers of DOKUMENT other than the grid get the
            // computed texts too.
            if (dues) evntS[1] = dues_FieldText(evntI[2]);
            break;
        case EVNT_VFIELD_WRITE:
            if (dues) writeField(evntI[2], QString(evntS[0]));
            break;
        case EVNT_PRINT: result = dues_BuildPrintList(); break;
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = 1;
            break;
        case EVNT_COMMAND:
        case EVNT_MENU: dues_Command(QString(evntS[0])); break;
        case EVNT_SEEK:
            // This event carries the order in evntI[0] and the table in evntI[1], while the row
            // and column set events have the table in evntI[0].
            if (duesTable > 0 && evntI[1] == duesTable) {
                QString key;
                result = dues_QuickSearch(evntI[0], QString(evntS[0]), key);
                if (result == 2) evntS[1] = key;
            }
            break;
        case EVNT_COLSET_DONE:
            if (duesTable > 0 && evntI[0] == duesTable) g_state.columnSet = evntI[1];
            break;
        case EVNT_TIMER:
            if (ut7item(evntS[0], 1) == kAnnounce) dues_Announce(QString(evntS[0]));
            break;
        case EVNT_DDE_COMMAND: {
            const QString answer = dues_DdeCommand(QString(evntS[0]));
            if (!answer.isEmpty()) evntS[1] = answer;
            break;
        }
        default: break;
    }
}

// Clears the selection, the last announced name and the kept values, so that one test does not see
// what another left.
void duesEventResetForTests() { g_state = HookState(); }
