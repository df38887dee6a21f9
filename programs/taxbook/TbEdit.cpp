// Typing, correcting, deleting and renumbering the ledger's entries, in the book and in
// the VAT register views.

#include "programs/taxbook/TbEdit.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"

#include "uiext/AA_MEMO.h"

#include "trade/T3_TAXBOOK.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "trade/dokfields.h"
#include "data/killpoint.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/T_ACCESS.h"

#include <QTimer>
#include <array>
#include <vector>

namespace {

// The two values are separate bits tested with &, so 2 + 4 = 6 asks for both halves in one call. A
// refusal in the book half returns before the VAT half is reached.
constexpr int kBook = 2; // tb4RowTotals: the book amounts
constexpr int kVat = 4; // tb4RowTotals: the VAT amounts

const QString kEol = QStringLiteral("\r\n");

// A posting begun by the editing and not ended yet; a save answered "write" whose row has
// not reached event 35 yet, and whether that row is a new one (its append armed).
bool g_posting = false;
// Raised by watchTheWrite once a save has answered 0 and lowered by endPosting. While it is up,
// the sums rows are already moved inside an unfinished posting, so whoever starts another edit,
// save or deletion calls dropUnwrittenSave first.
bool g_saveOpen = false;
bool g_newRow = false;
// Counts the saves, so that a timer queued for one save can tell that a later save has taken its
// place.
int g_saveNo = 0;
int g_renumbered = 0; // the kill point's count

QString editBranch() { return fl4.branchId; }
// Reads what is on the grid's current row, which during an edit may differ from the table. A save
// compares it with stored() to get the difference to post.
Money cellMoney(int field) { return g4cellCur(tb4MainTable, field); }
// Reads the record that is current in hKpir, so the caller has to z4go there first. A value that
// cannot be turned into Money counts as zero.
Money stored(int field) { return Money::fromDouble(z4readDouble(hKpir, field)).value_or(Money()); }
void putCell(int field, const QString& text) { g4setCell(text, tb4MainTable, field); }
void putMoney(int field, Money m) { putCell(field, fm4money(m)); }
QString cellText(int field) { return g4getCell(tb4MainTable, field).trimmed(); }
forms::Grid* grid() { return tbWindow() ? tbWindow()->DTable1 : nullptr; }

// Questions and messages go through here so that the cell editor is held before a box opens over
// the grid.
ib7Answer ask(ib7Flags flags, const QString& title, const QString& text = QString())
{
    g4holdEditor();
    return ib7show(flags, title, text);
}
void stop(const QString& title)
{
    suiteBeep();
    ask(16, title);
}

// Ends the editing's posting (committed, or rolled back): 0, TB4_FAILED when rolled back.
std::int16_t endPosting(bool ok)
{
    // The flags fall even when no posting is open, so a timer still waiting finds no save to undo.
    // g_posting is lowered before tb4EndPosting runs, which makes a second call return 0 without
    // ending anything twice.
    g_saveOpen = g_newRow = false;
    if (!g_posting) return 0;
    g_posting = false;
    return tb4EndPosting(ok);
}

// The grid's row put back from its record (or blanked) and the posting ended.
std::int16_t putBack(int row, std::int32_t rec)
{
    if (tb4MainTable > 0) {
        if (rec > 0)
            g4paintRow(tb4MainTable, rec, row);
        else
            g4clearRow(tb4MainTable, row);
    }
    // Several callers come here from a question asked before any posting began; endPosting then
    // just clears the flags. The 1 returned is a refusal, so the grid does not go on to write the
    // row.
    endPosting(false);
    spy7idle();
    return 1;
}
// The row stays pending (edit state 10) with the working sign on the grid.
std::int16_t keepEditing(std::int16_t result)
{
    // The result is handed through unchanged: 4 where the user chose to stay with the row or would
    // not open the month, 5 where records could not be read, made, locked or journaled.
    if (LiveTbl* l = g4tbl(tb4MainTable)) l->editState = G4E_NEW;
    if (forms::Grid* g = grid()) spy7work(g, spy7::kWrite);
    return result;
}
// A corrected row whose entry another workstation deleted meanwhile: nothing written, the
// posting ended, the row given up; the month shown again once the grid has let it go.
std::int16_t dropDeleted(int row, std::int32_t rec)
{
    QTimer::singleShot(0, [] { tb4ShowMonth(QString()); });
    return putBack(row, rec);
}
// The way out when a needed record could not be reached after the posting began: roll back, then
// leave the typed row pending for another try. Unlike heldOff it shows no box.
std::int16_t notNow()
{
    endPosting(false);
    spy7idle();
    return keepEditing(5);
}

// A save answered "write" whose row never reached event 35 (the grid's write failed
// after the answer): the posting rolled back, so the sums stay as they were and the
// section is free for the next save.
void dropUnwrittenSave()
{
    // Without an open save there is nothing to undo, which lets the edit, append, save and delete
    // paths call this on entry without asking. After the roll-back the sums on screen are filled
    // again, because the save had already shown them with the new amounts.
    if (!g_saveOpen) return;
    endPosting(false);
    tb4FillSums();
}
// The grid writes an existing row at once after the answer, with no box or wait between:
// when the program gets back to its event loop with the save still open, the write did not
// happen (its last checks refused the row, which raises no event). A new row's append may
// wait for another workstation's append meanwhile; its failure raises event 38.
void watchTheWrite()
{
    g_saveOpen = true;
    const int no = ++g_saveNo;
    if (g_newRow) return;
    // The number is captured by value. If save 7 queues this call and save 8 starts before it
    // runs, g_saveNo is 8, the test fails and the newer save is left alone.
    QTimer::singleShot(0, [no] {
        if (g_saveNo == no) dropUnwrittenSave();
    });
}

// The image of a record journaled, then the record current: false when the entry failed.
bool journal(std::int32_t rec) { return rec > 0 && tr4LogRec(hKpir, rec) == 0 && z4go(hKpir, rec) == 0; }

// A sums row moved by amounts (fields from `first` on), journaled before its write.
bool addToSums(std::int32_t rec, int first, const std::vector<Money>& add)
{
    // Needs an open posting and a lock on rec, both arranged by the callers. Adding {100.00,
    // -20.00} from field `first` raises that field by 100.00 and lowers the next by 20.00. The
    // amounts are added to what is stored now, so two calls on the same row build on each other.
    if (!journal(rec)) return false;
    for (std::size_t i = 0; i < add.size(); ++i) {
        const int f = first + int(i);
        z4writeDouble((stored(f) + add[i]).toDouble(), hKpir, f);
    }
    return z4flushRec(hKpir) == 0;
}

// Takes amounts from the grid, fields() takes them from the current record. Both use the same
// field numbers in the same order, so element i of one can be subtracted from element i of the
// other.
std::vector<Money> cells(int first, int count)
{
    std::vector<Money> v;
    for (int f = first; f < first + count; ++f) v.push_back(cellMoney(f));
    return v;
}
std::vector<Money> fields(int first, int count)
{
    std::vector<Money> v;
    for (int f = first; f < first + count; ++f) v.push_back(stored(f));
    return v;
}
// Works on its own copy, so the caller's amounts stay as they were. Adding the negated amounts to
// a sums row takes an entry out of it.
std::vector<Money> negated(std::vector<Money> v)
{
    for (Money& m : v) m = -m;
    return v;
}

// Tests the lowest bit of the first flag character's digit value: 3 gives 1, so the entry counts
// as automatic, while 2 gives 0. It reads the record current in hKpir.
bool automaticEntry() { return (db4digitValue(z4readStr(hKpir, F_KP_FLAGS).left(1)) & 1) != 0; }

// The grid's current row made the edited one for the scope.
class OnRow {
public:
    // The cell helpers take no row and work on the grid's current one, so a save holds one of
    // these while it reads and writes cells. The moves are made under G4Suppress so that they do
    // not act as the user's own row changes. A row outside the grid leaves the current row where
    // it is.
    explicit OnRow(int row) : g_(grid())
    {
        if (!g_) return;
        was_ = g_->row();
        G4Suppress quiet(1);
        if (row > 0 && row < g_->rows()) g_->setRow(row);
    }
    ~OnRow()
    {
        if (!g_ || was_ < 0) return;
        G4Suppress quiet(1);
        // The range is checked again because the grid may have been reloaded with fewer rows
        // during the scope.
        if (was_ < g_->rows()) g_->setRow(was_);
    }
    // A copy would put the row back a second time when it was destroyed.
    OnRow(const OnRow&) = delete;
    OnRow& operator=(const OnRow&) = delete;

private:
    forms::Grid* g_;
    int was_ = -1;
};

// --- Cells ---------------------------------------------------------------------------------

// A money cell: the typed number written back formatted; a text that is no number is
// refused with its box and the cell keeps its text (no value).
std::optional<Money> takeMoney(int field, const QString& text)
{
    const std::optional<Money> m
        = g4typedNumber(text, dbTableName(hKpir).trimmed() + QLatin1Char('.') + dbFldName(hKpir, field).trimmed());
    if (m) putMoney(field, *m);
    return m;
}

// Validators answer 0 to take the cell as typed, 1 to refuse it, and 2 to take the text left in
// evntS[1] instead.
std::int16_t replaceBy(const QString& text)
{
    evntS[1] = text;
    return 2;
}

// The contractor typed: by short name (equal without case), code, index, then name.
std::int16_t contractorCell(const QString& typed)
{
    const QString text = typed.trimmed();
    // Emptying the name also clears field 7, which holds the contractor's number; otherwise the
    // row would still point at the old contractor.
    if (text.isEmpty()) {
        putCell(7, QString());
        return replaceBy(QString());
    }
    if (hOsoby == 0) return 1;
    // An existing entry is searched within its own branch, which may differ from the branch being
    // edited. A new row, or an entry with no branch, falls back to editBranch(). The branch
    // matters just for the index lookup, the one key that is built from it.
    QString b = z4recNo(hKpir) > 0 && g4rowRecNo(tb4MainTable, 0) > 0 ? z4readStr(hKpir, F_KP_IDLAN) : QString();
    if (b.trimmed().isEmpty()) b = editBranch();
    db4KeepState keep(hOsoby);
    // Any filter on the contractors is lifted so that it cannot hide a match; keep puts the
    // table's state back on leaving.
    z4setFilterExpr(hOsoby, QString());
    const QString upper = text.toUpper();
    auto field = [](const char* name) { return z4fieldNumber(hOsoby, QString::fromLatin1(name)); };
    // Short name and code count when the whole trimmed text is equal, whatever the seek itself
    // accepted, so "AB" does not pick up "ABC". A typed 12 is therefore tried as a short name and
    // as a code before it is taken for index 12, and the full name comes last with no such
    // comparison.
    bool found = z4seek(hOsoby, QStringLiteral("DkNAZWASK"), upper) == 0
        && z4readStr(hOsoby, field("NAZWASK")).trimmed().compare(text, Qt::CaseInsensitive) == 0;
    if (!found)
        found = z4seek(hOsoby, QStringLiteral("DkKOD"), upper) == 0
            && z4readStr(hOsoby, field("KOD")).trimmed().compare(text, Qt::CaseInsensitive) == 0;
    bool numeric = false;
    const int index = text.toInt(&numeric);
    if (!found && numeric) found = z4seek(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(b, index)) == 0;
    if (!found) found = z4seek(hOsoby, QStringLiteral("DkNAZWA"), upper) == 0;
    if (!found) return 1;
    putCell(7, QString::number(z4readLong(hOsoby, 2)));
    return replaceBy(z4readStr(hOsoby, field("NAZWA")).trimmed());
}

std::int16_t registerCell(const QString& typed)
{
    const QString text = typed.trimmed();
    const QString b = editBranch();
    if (!text.isEmpty()) {
        // The typed text is matched as a prefix. When nothing matches, the branch's default
        // register is put in, so a non-empty text is not refused here.
        int n = slow4findNrPrefix(b, 17, text, 6);
        if (n <= 0) n = slow4defaultNr(b, 17, 1);
        return replaceBy(slow4getText(b, 17, n, 6).trimmed());
    }
    // Clearing a register that was already empty needs no question. Otherwise the user has to
    // agree, because the VAT amounts go with it.
    if (cellText(38).isEmpty()) return 0;
    if (ask(4 + 32,
            QStringLiteral("Usunięcie wpisu z rejestru VAT. Kwoty wpisane do rejestru zostaną skasowane. Czy "
                           "kontynuować?"))
        != IB7_YES)
        return 1;
    // The amounts must go to zero together with the register: in the book view tb4RowTotals fills
    // in the default register again as soon as it finds a non-zero gross with field 38 empty.
    for (int f : {37, 36, 26, 27, 28, 29, 31, 30}) putCell(f, QStringLiteral("0"));
    return replaceBy(QString());
}

bool isDate(const QString& display) { return !fm4dateFromText(display).isEmpty(); }

// The save's steps after its questions: the month opened without questions (the question
// only for a month closed since the edit began), then the posting begun. -1 when both
// went through, else the save's answer: the answer No keeps the row in editing.
std::int16_t openAndBegin(int row, std::int32_t rec)
{
    // tb4OpenForPosting gives three outcomes: 0 with the posting begun, 1 when the month is not
    // open, 2 when the posting could not begin. g_posting is raised for 0 alone, since in the
    // other cases there is nothing left for endPosting to end.
    bool declined = false;
    const std::int16_t r = tb4OpenForPosting(false, false, &declined);
    if (r == 0) {
        g_posting = true;
        return -1;
    }
    if (r == 1) {
        suiteBeep();
        tb4ShowMonthState();
        // A month that stays closed for any reason other than the user's No gives the row up,
        // while a No leaves the typed data on the grid.
        if (!declined) return putBack(row, rec);
        spy7idle();
        return keepEditing(4);
    }
    if (ask(4 + 32,
            QStringLiteral("Możliwość zaksięgowania wpisu nie jest w tej chwili możliwa. Czy anulować "
                           "edycję ?"))
        == IB7_YES)
        return putBack(row, rec);
    return keepEditing(4);
}

// A correction asks first unless option bit 1: -1 go on, else the row put back.
std::int16_t confirmCorrection(int row, std::int32_t rec, const QString& title)
{
    // A new row has no earlier state to overwrite, so it is not asked about. Callers go on for -1
    // and return any result from 0 up, and putBack gives 1.
    if (rec <= 0 || (tb4Options & 1) != 0) return -1;
    const ib7Answer a = ask(4 + 32, title + kEol + QStringLiteral("Czy kontynuować?"));
    if (forms::Grid* g = grid()) g->refresh();
    return a == IB7_YES ? -1 : putBack(row, rec);
}

// An entry this road looked at before its posting began, deleted by another workstation
// since: read again under the posting's section, which that deletion held for its whole
// run. The user is told; the caller writes nothing into it.
bool deletedMeanwhile(std::int32_t rec)
{
    // Call it after the posting has begun, since an earlier look could be out of date by the time
    // of the write. A record that can no longer be reached counts as deleted too, and a new row
    // (rec 0 or less) cannot have been deleted.
    if (rec <= 0) return false;
    const bool gone = z4go(hKpir, rec) != 0 || z4deleted(hKpir) != 0;
    if (gone) stop(QStringLiteral("Wskazany wpis został skasowany na innym stanowisku. Operacja została anulowana."));
    return gone;
}

// The save's records could not all be locked: the row waits, the user told.
std::int16_t heldOff()
{
    // The posting is ended before the box opens, so other workstations do not wait while the user
    // reads the message.
    endPosting(false);
    suiteBeep();
    ask(16, QStringLiteral("Dane zablokowane. Zapis wstrzymany, proszę spróbować za chwilę..."));
    spy7idle();
    return keepEditing(5);
}

} // namespace

// --- Month, dates, cells -------------------------------------------------------------------

std::int16_t tb4OpenForPosting(bool askFirst, bool automatic, bool* declined)
{
    // Returns 0 with the posting begun on an open month, 1 when the month is not open, and 2 when
    // the posting could not begin. After 0 the caller owns the posting and has to end it.
    if (declined) *declined = false;
    // A close can come between the opening's look and the section at most once for each
    // close another workstation makes; three rounds end any such run.
    for (int round = 0; round < 3; ++round) {
        {
            // The inner block restores the table's state before the posting begins.
            db4KeepState keep(hKpir);
            const std::int16_t open = tb4OpenMonth(tb4Company, tb4Month, askFirst, false, declined);
            if (open == 0) return 1;
            if (open == 1) tb4ShowMonthState();
        }
        if (tb4BeginPosting(automatic) != 0) return 2;
        // The month is looked at a second time because another workstation may close it after
        // tb4OpenMonth and before the posting starts. From here the posting keeps the answer
        // valid.
        if (tb4MonthOpenHere(tb4Company, tb4Month)) return 0;
        // Closed meanwhile: nothing written yet.
        tb4EndPosting(true);
        tb4ShowMonthState();
    }
    return 1;
}

// The gate for starting an edit or an append: 0 lets it begin, 1 refuses it. It begins no posting,
// so the save checks the month again through openAndBegin.
std::int16_t tb4CheckMonthEditable()
{
    if (!tb4MonthEditable) {
        stop(QStringLiteral("Edycja danych z bieżącego miesiąca jest zablokowana..."));
        return 1;
    }
    db4KeepState keep(hKpir);
    const std::int16_t r = tb4OpenMonth(tb4Company, tb4Month, true);
    if (r == 1) tb4ShowMonthState();
    if (r == 0) {
        suiteBeep();
        tb4ShowMonthState();
        spy7idle();
        return 1;
    }
    return 0;
}

// Turns any text into a date inside the ledger's month. Blank or unreadable text becomes today,
// and a date outside the month moves to its nearest end. With the month 202403, 20240215 becomes
// 20240301, 20240405 becomes 20240331, and 20240312 stays. Comparing the first six characters as
// text works because year and month come first with fixed width.
QString tb4DefaultDate(const QString& text)
{
    QString d = fm4dateFromText(text.trimmed());
    if (d.isEmpty()) d = fm4today();
    if (d.left(6) < tb4Month.left(6))
        d = tb4Month.left(6) + QStringLiteral("01");
    else if (d.left(6) > tb4Month.left(6))
        d = fm4monthEnd(tb4Month);
    return fm4dateText(d);
}

// Recomputes the total cells of the current grid row from its amount cells. It returns true when
// the book amounts are refused, and in that case no total has been written.
bool tb4RowTotals(int bits)
{
    if (bits & kBook) {
        const Money r = cellMoney(15) + cellMoney(16), z = cellMoney(17) + cellMoney(18),
                    w = cellMoney(19) + cellMoney(20) + cellMoney(21);
        // The columns form three groups: 15-16, 17-18 and 19-21. A row may hold amounts in one
        // group: 100.00 in 15 with 50.00 in 16 passes, while 100.00 in 15 with 50.00 in 19 is
        // refused. Fields 17 and 18 get no total cell, which is why the save's zero test reads
        // them separately.
        const int nonZero = int(!r.isZero()) + int(!z.isZero()) + int(!w.isZero());
        if (nonZero >= 2) {
            suiteBeep();
            return true;
        }
        putMoney(42, w);
        putMoney(43, r);
    }
    if (bits & kVat) {
        Money gross;
        // Gross is the sum of fields 26 to 31, while the VAT total takes 27 and 29 alone. With
        // 100.00 in 26 and 23.00 in 27 the row shows 123.00 in 37 and 23.00 in 36.
        for (int f = 26; f <= 31; ++f) gross += cellMoney(f);
        putMoney(37, gross);
        putMoney(36, cellMoney(27) + cellMoney(29));
        // A book entry with VAT amounts needs a register, so the branch's default one is offered,
        // and a register already chosen is kept. The register views skip this because
        // tb4FillNewRecord writes their register into the record.
        if (tb4View == 0 && !gross.isZero() && cellText(38).isEmpty()) {
            const QString b = editBranch();
            putCell(38, slow4getText(b, 17, slow4defaultNr(b, 17, 1), 6).trimmed());
        }
    }
    return false;
}

std::int16_t tb4ValidateCell(int field, const QString& text)
{
    switch (field) {
        case 8: return replaceBy(tb4DefaultDate(text));
        // A second date that cannot be read takes the first date, not today.
        case 9: return replaceBy(isDate(text) ? tb4DefaultDate(text) : tb4DefaultDate(g4getCell(tb4MainTable, 8)));
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: {
            // The old text is kept because takeMoney has to write the new amount into the cell
            // before tb4RowTotals can add up the row. If the row then breaks the one-group rule,
            // the cell is put back.
            const QString before = g4getCell(tb4MainTable, field);
            if (!takeMoney(field, text)) return 1;
            if (tb4RowTotals(kBook)) {
                putCell(field, before);
                return 1;
            }
            return replaceBy(g4getCell(tb4MainTable, field));
        }
        case 26:
        case 28: {
            const std::optional<Money> net = takeMoney(field, text);
            if (!net) return 1;
            // Typing a net amount recalculates the VAT in the next cell, 26 into 27 and 28 into
            // 29, and so replaces a VAT amount typed earlier. A VAT amount typed after the net
            // stays, since fields 27 and 29 just refresh the totals.
            putMoney(field + 1, vat4Calc(1, field == 26 ? 2 : 1, *net));
            tb4RowTotals(kVat);
            return replaceBy(g4getCell(tb4MainTable, field));
        }
        case 27:
        case 29:
        case 30:
        case 31:
            if (!takeMoney(field, text)) return 1;
            tb4RowTotals(kVat);
            return replaceBy(g4getCell(tb4MainTable, field));
        case 38: return registerCell(text);
        case 40: return contractorCell(text);
        default: return 0;
    }
}

// --- Saving ------------------------------------------------------------------------------------

std::int16_t tb4SaveBookRow(int row)
{
    // Saving is split over two events. This step asks the questions, begins the posting, moves the
    // sums and answers 0 with the posting still open; the grid then writes the row, and
    // EVNT_WRITE_FIELDS fills the record and commits. Other answers leave no posting open. The
    // questions come before openAndBegin, so no posting is held while the user thinks.
    dropUnwrittenSave();
    const g4tHandle t = tb4MainTable;
    if (t <= 0 || hKpir == 0) return 1;
    OnRow on(row);
    const std::int32_t rec = g4rowRecNo(t, row);
    // The questions.
    if (cellMoney(43).isZero() && cellMoney(42).isZero() && cellMoney(17).isZero() && cellMoney(18).isZero()) {
        suiteBeep();
        const ib7Answer a = ask(3 + 32, QStringLiteral("Wpis z zerowymi wartościami, czy zapisać ?"));
        if (a == IB7_NO) return putBack(row, rec);
        if (a != IB7_YES) return keepEditing(4);
    }
    if (!cellText(38).isEmpty() && cellText(4).isEmpty()) {
        suiteBeep();
        if (ask(4 + 32,
                QStringLiteral("Wpis bez numeru dokumentu nie może zostać umieszczony w rejestrze... Czy "
                               "anulować edycję ?"))
            == IB7_YES)
            return putBack(row, rec);
        return keepEditing(4);
    }
    if (const std::int16_t r = confirmCorrection(row, rec, QStringLiteral("Zapis poprawek we wpisie do księgi."));
        r >= 0)
        return r;
    // The month, then the posting.
    if (const std::int16_t r = openAndBegin(row, rec); r >= 0) return r;
    if (deletedMeanwhile(rec)) return dropDeleted(row, rec);
    // The row's own cells.
    db4KeepState keep(hKpir);
    if (!isDate(g4getCell(t, 8))) putCell(8, tb4DefaultDate(QString()));
    // A register without amounts is dropped here, so newReg becomes 0 below and the entry adds
    // nothing to any register's sums.
    if (cellMoney(26).isZero() && cellMoney(28).isZero() && cellMoney(30).isZero() && cellMoney(31).isZero()
        && !cellText(38).isEmpty())
        putCell(38, QString());
    // The old values and the new register.
    z4lockClear();
    std::int32_t oldReg = 0;
    // For a new row these stay zero, so the same arithmetic below posts its full amounts. For a
    // correction they come from the table under the posting, not from what the grid showed when
    // the edit began.
    std::vector<Money> oldVat(6), oldBook(7);
    if (rec > 0) {
        if (z4go(hKpir, rec) != 0) return notNow();
        oldReg = z4readLong(hKpir, F_KP_REJ);
        oldVat = fields(F_KP_SUM_N22, 6);
        oldBook = fields(F_KP_PRZYCH1, 7);
        z4lockAdd(hKpir, rec);
    }
    const QString regText = cellText(38);
    const std::int32_t newReg = regText.isEmpty() ? 0 : slow4findNrPrefix(editBranch(), 17, regText, 6);
    std::vector<Money> bookDiff = cells(F_KP_PRZYCH1, 7);
    // Only the change goes into the book sums: an amount corrected from 100.00 to 120.00 moves
    // them by 20.00, and a new entry of 120.00 moves them by 120.00.
    for (std::size_t i = 0; i < bookDiff.size(); ++i) bookDiff[i] -= oldBook[i];
    // The sums rows, found or made, and every record locked.
    const std::int32_t bookRow = tb4SumsRow(tb4Company, tb4Month, 0, true);
    const std::int32_t oldRow = oldReg > 0 ? tb4SumsRow(tb4Company, tb4Month, oldReg, true) : 0;
    const std::int32_t newRow = newReg > 0 ? tb4SumsRow(tb4Company, tb4Month, newReg, true) : 0;
    if (bookRow <= 0 || (oldReg > 0 && oldRow <= 0) || (newReg > 0 && newRow <= 0)) return notNow();
    z4lockAdd(hKpir, bookRow);
    if (oldRow > 0) z4lockAdd(hKpir, oldRow);
    // With the register unchanged both numbers name the same row, which goes on the list once.
    if (newRow > 0 && newRow != oldRow) z4lockAdd(hKpir, newRow);
    if (z4lockAdded(3) != 0) return heldOff();
    // The entry's image (or its append's NEW entry) and each sums row's image go into
    // the journal before their writes, so that a roll-back leaves the sums on the entries.
    bool ok = rec <= 0 || tr4LogRec(hKpir, rec) == 0;
    ok = ok && addToSums(bookRow, F_KP_PRZYCH1, bookDiff);
    // The old amounts leave the old register and the new ones enter the new register, which also
    // covers an entry moved between registers. If both are the same row, VAT going from 23.00 to
    // 46.00 is applied as -23.00 and then +46.00, a net change of 23.00.
    if (ok && oldRow > 0) ok = addToSums(oldRow, F_KP_SUM_N22, negated(oldVat));
    if (ok && newRow > 0) ok = addToSums(newRow, F_KP_SUM_N22, cells(F_KP_SUM_N22, 6));
    if (!ok) {
        tb4FillSums();
        return heldOff();
    }
    killpoint::reached("tb-save-sums");
    tb4FillSums();
    if (rec <= 0) {
        // A new entry has no record number yet, so it cannot be journaled with tr4LogRec like a
        // correction; its journal entry is armed now and completed when the row is written.
        if (tr4ArmAppend(hKpir) != 0) {
            endPosting(false);
            tb4FillSums();
            return notNow();
        }
        // Has to be set before watchTheWrite, which starts no timer for a new row.
        g_newRow = true;
    }
    watchTheWrite();
    return 0;
}

// The register views' counterpart of tb4SaveBookRow, with the same two-step ending. The register
// is fixed by the view (tb4Register), so one sums row is moved by new minus old, and the book sums
// are not touched.
std::int16_t tb4SaveRegisterRow(int row)
{
    dropUnwrittenSave();
    const g4tHandle t = tb4MainTable;
    if (t <= 0 || hKpir == 0) return 1;
    OnRow on(row);
    const std::int32_t rec = g4rowRecNo(t, row);
    // Both faults are covered by one question; missing amounts take precedence in the choice of
    // text.
    const bool amounts
        = !cellMoney(26).isZero() || !cellMoney(28).isZero() || !cellMoney(30).isZero() || !cellMoney(31).isZero();
    if (!amounts || cellText(4).isEmpty()) {
        suiteBeep();
        const QString q = amounts ? QStringLiteral("Wpis bez numeru dokumentu nie może zostać umieszczony w "
                                                   "rejestrze... Czy anulować edycję.")
                                  : QStringLiteral("Niepoprawny wpis (z zerowymi wartościami), czy anulować edycję ?");
        if (ask(4 + 32, q) == IB7_YES) return putBack(row, rec);
        return keepEditing(4);
    }
    if (const std::int16_t r = confirmCorrection(row, rec, QStringLiteral("Zapis poprawek we wpisie do rejestru."));
        r >= 0)
        return r;
    if (const std::int16_t r = openAndBegin(row, rec); r >= 0) return r;
    if (deletedMeanwhile(rec)) return dropDeleted(row, rec);
    db4KeepState keep(hKpir);
    if (!isDate(g4getCell(t, 8))) putCell(8, tb4DefaultDate(QString()));
    // Comes after the line above, so field 8 already holds a valid date to copy.
    if (!isDate(g4getCell(t, 9))) putCell(9, g4getCell(t, 8));
    std::vector<Money> diff = cells(F_KP_SUM_N22, 6);
    z4lockClear();
    if (rec > 0) {
        if (z4go(hKpir, rec) != 0) return notNow();
        const std::vector<Money> old = fields(F_KP_SUM_N22, 6);
        for (std::size_t i = 0; i < diff.size(); ++i) diff[i] -= old[i];
        z4lockAdd(hKpir, rec);
    }
    const std::int32_t sumsRow = tb4SumsRow(tb4Company, tb4Month, tb4Register, true);
    if (sumsRow <= 0) return notNow();
    z4lockAdd(hKpir, sumsRow);
    if (z4lockAdded(3) != 0) return heldOff();
    const bool ok = (rec <= 0 || tr4LogRec(hKpir, rec) == 0) && addToSums(sumsRow, F_KP_SUM_N22, diff);
    // Arming the append is the last step that can fail. If it does, the sums moved just before are
    // rolled back with the posting.
    if (!ok || (rec <= 0 && tr4ArmAppend(hKpir) != 0)) {
        endPosting(false);
        tb4FillSums();
        return notNow();
    }
    g_newRow = rec <= 0;
    killpoint::reached("tb-save-sums");
    tb4FillSums();
    watchTheWrite();
    return 0;
}

// Completes the record while the grid writes it, for corrected rows as well as new ones. Branch,
// second date, type and company are filled when blank, so a correction keeps what it had; the user
// and date stamps are renewed on each write and are what tb4ShowLastEdit reads.
void tb4FillNewRecord()
{
    if (hKpir == 0) return;
    killpoint::reached("tb-fill");
    if (tb4View == 0 && cellText(35).isEmpty()) {
        // The number is taken at the write and not when typing starts, while the posting is still
        // open, so an abandoned row uses up no number. It goes into both the cell and the record
        // to keep the two in step.
        const std::int32_t n = tb4NextEntryNumber(tb4Company, tb4Month);
        putCell(35, QString::number(n));
        z4writeLong(n, hKpir, F_KP_NR);
    }
    if (z4readStr(hKpir, F_KP_IDLAN).trimmed().isEmpty()) z4writeStr(editBranch(), hKpir, F_KP_IDLAN);
    if (z4readDate(hKpir, F_KP_DATA2).trimmed().isEmpty()) z4writeDate(z4readDate(hKpir, F_KP_DATA), hKpir, F_KP_DATA2);
    // The type steers deletion later: entries marked XR have no place in the book's numbering, and
    // the renumbering walks through XX entries.
    if (z4readStr(hKpir, F_KP_TYP).trimmed().isEmpty())
        z4writeStr(tb4View == 0 ? QStringLiteral("XX") : QStringLiteral("XR"), hKpir, F_KP_TYP);
    if (tb4View == 1 || tb4View == 2) z4writeLong(tb4Register, hKpir, F_KP_REJ);
    if (z4readLong(hKpir, F_KP_FIRMA) == 0) z4writeLong(1, hKpir, F_KP_FIRMA);
    z4writeStr(a4scrambleUser(), hKpir, F_KP_KE);
    z4writeStr(fm4dayNumber(fm4dateValue(fm4today())), hKpir, F_KP_CDE);
    killpoint::reached("tb-fill-number");
}

// --- Deleting ------------------------------------------------------------------------------

namespace {

bool booked(dbHndl h)
{
    docFlags flags;
    df4unpackFlags(z4readStr(h, F_DK_FLAGS), flags);
    return flags.sw[10] != 0;
}

// The day's receipts on DOKUMENT as a range (the caller keeps the table's state).
std::int16_t receiptsOf(const QString& date)
{
    z4setFilterExpr(hDokument, QString());
    // Both ends of the range are the same key, so it covers one day's documents of type G in this
    // branch. 0 means the first of them is current; callers then step on with z4skip until it
    // gives something else.
    QString tag = QStringLiteral("DokTyp");
    const QString key = dbf4keyDokTyp(editBranch(), QStringLiteral("G"), date);
    return z4setRange(hDokument, RANGE_KEYS, tag, key, key);
}

} // namespace

// Deletes the pointed entry and undoes its effects in one posting: later numbers, sums rows and
// the documents' booked marks. False means that the work was under way and had to be taken back,
// which makes the caller show its message. A missing right, a refusal by the user or a failure
// before the first journal entry gives true.
bool tb4DeleteEntry()
{
    dropUnwrittenSave();
    const g4tHandle t = tb4MainTable;
    if (t <= 0 || hKpir == 0) return true;
    if (!a4checkRight(122)) return true;
    const std::int32_t rec = g4rowRecNo(t, 0);
    if (rec <= 0 || z4go(hKpir, rec) != 0) return true;
    const QString kind = z4readStr(hKpir, F_KP_TYP).trimmed();
    const bool daily = kind == QLatin1String("XXU");
    const QString common = QStringLiteral(
        "Wpis zostanie skasowany, jego odkasowanie nie będzie już możliwe. Po usunięciu wpisu sprawdzona i skorygowana "
        "zostanie numeracja kolejnych wpisów z bieżącego miesiąca. Numeracja wpisów z kolejnych miesięcy zostanie "
        "sprawdzona podczas zamykania miesiąca. ");
    const bool yes = daily
        ? ask(4 + 32,
              QStringLiteral("Czy potwierdzasz odksięgowanie zbiorczego wpisu dziennej sprzedaży detalicznej ?"),
              common + QStringLiteral("Wszytskie paragony zaksięgowane w danym wpisie zostaną odksięgowane."))
            == IB7_YES
        : ask(4 + 32, QStringLiteral("Czy potwierdzasz odksięgowanie wskazanego wpisu ?"),
              common
                  + QStringLiteral("Jeżeli wpis powstał podczas automatycznego księgowania, dane odpowiednego "
                                   "dokumentu zostaną uaktualnione."))
            == IB7_YES;
    if (!yes) return true;
    if (tb4OpenForPosting(true, false) != 0) return true;
    g_posting = true;
    if (deletedMeanwhile(rec)) {
        // Nothing has been written at this point, so ending the posting as successful just closes
        // it.
        endPosting(true);
        tb4ShowMonth(QString());
        return true;
    }
    forms::Grid* g = grid();
    if (g) spy7work(g, spy7::kWrite);
    bool ok = true;
    bool failedAfterJournal = false;
    {
        db4KeepState keepKpir(hKpir);
        db4KeepState keepDocs(hDokument);
        z4lockClear();
        z4go(hKpir, rec);
        // Read up front, because the sums lookups and the renumbering walk move hKpir's current
        // record.
        const std::int32_t nr = z4readLong(hKpir, F_KP_NR);
        const QString date = z4readDate(hKpir, F_KP_DATA);
        const std::int32_t reg = z4readLong(hKpir, F_KP_REJ);
        const std::int32_t idf = z4readLong(hKpir, F_KP_IDF);
        const QString rdok = z4readStr(hKpir, F_KP_RDOK);
        z4lockAdd(hKpir, rec);
        // The document behind the entry, or the day's booked receipts.
        std::int32_t docRec = 0;
        if (hDokument != 0) {
            z4setFilterExpr(hDokument, QString());
            // Single entries lead to one document through its number and type. If none is found,
            // docRec stays 0 and the entry is deleted without touching any document.
            if (!daily && idf != 0) {
                if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(editBranch(), idf, rdok)) == 0) {
                    docRec = z4recNo(hDokument);
                    z4lockAdd(hDokument, docRec);
                }
            } else if (daily) {
                // Receipts not marked as booked are passed over, both here and when the marks are
                // cleared.
                for (std::int16_t r = receiptsOf(date); r == 0; r = z4skip(hDokument, 1))
                    if (booked(hDokument)) z4lockAdd(hDokument, z4recNo(hDokument));
            }
        }
        // The sums rows.
        const std::int32_t regRow = reg > 0 ? tb4SumsRow(tb4Company, tb4Month, reg, true) : 0;
        const std::int32_t bookRow = tb4SumsRow(tb4Company, tb4Month, 0, true);
        if (regRow > 0) z4lockAdd(hKpir, regRow);
        if (bookRow > 0) z4lockAdd(hKpir, bookRow);
        ok = bookRow > 0 && (reg <= 0 || regRow > 0);
        // The entries renumbered, from this one to the month's end.
        const bool renumber = kind != QLatin1String("XR");
        // This first walk only collects locks; the numbers change in a second walk, after all
        // locks are held. That second walk sets the range again but relies on the filter and the
        // hiding of deleted records set here.
        if (ok && renumber) {
            z4hideDeleted(hKpir, 1);
            z4setFilterExpr(hKpir, QStringLiteral("TYP='XX'"));
            QString tag = QStringLiteral("TaxbookNR");
            const QString from = dbf4keyTaxbookNR(editBranch(), tb4Month, nr);
            const QString to = dbf4keyTaxbookNR(editBranch(), tb4Month, 0);
            for (std::int16_t r = z4setRange(hKpir, RANGE_KEYS, tag, from, to); r == 0; r = z4skip(hKpir, 1)) {
                if (z4lockAdd(hKpir, z4recNo(hKpir)) != 0) {
                    suiteBeep();
                    ask(16,
                        QStringLiteral("Błąd podczas przygotowyania wpisów do zmiany numerów, kasowanie "
                                       "anaulowane."));
                    ok = false;
                    break;
                }
            }
        }
        // Every record locked.
        if (ok && z4lockAdded(1) != 0) {
            suiteBeep();
            ask(16,
                QStringLiteral("Dane niezbędne do odksięgowania wpisu nie mogły zostać zablokowane. Operacja "
                               "anulowana."));
            ok = false;
        }
        // Journaled, renumbered, deleted, the sums rows moved. From here on a failed
        // journal entry or write takes the whole deletion back.
        if (ok) {
            ok = z4go(hKpir, rec) == 0;
            // The amounts are copied before anything is changed, and they are subtracted from the
            // sums after the entry itself is gone.
            const std::vector<Money> vat = fields(F_KP_SUM_N22, 6);
            const std::vector<Money> book = fields(F_KP_PRZYCH1, 7);
            ok = ok && tr4LogRec(hKpir, rec) == 0;
            if (ok && renumber) {
                QString tag = QStringLiteral("TaxbookNR");
                const QString from = dbf4keyTaxbookNR(editBranch(), tb4Month, nr);
                const QString to = dbf4keyTaxbookNR(editBranch(), tb4Month, 0);
                std::int32_t at = z4setRange(hKpir, RANGE_KEYS, tag, from, to) == 0 ? z4recNo(hKpir) : 0;
                while (ok && at > 0) {
                    z4go(hKpir, at);
                    // The next record is found before this one is changed. The number is part of
                    // the TaxbookNR key, so after the write a skip would start from the record's
                    // new place in the index.
                    const std::int32_t next = z4skip(hKpir, 1) == 0 ? z4recNo(hKpir) : 0;
                    ok = journal(at);
                    if (ok) {
                        // Deleting entry 5 turns 6 into 5 and 7 into 6. The entry being deleted
                        // can lie in the range as well and is lowered to 4 for a moment; the step
                        // after the loop sets it to 0.
                        z4writeLong(z4readLong(hKpir, F_KP_NR) - 1, hKpir, F_KP_NR);
                        ok = z4flushRec(hKpir) == 0;
                    }
                    if (ok && at != rec) killpoint::reached("tb-delete-renumber", ++g_renumbered);
                    at = next;
                }
            }
            if (ok && z4go(hKpir, rec) == 0) {
                // The stamps are written before the deletion, so the deleted record carries the
                // user and the day of its removal.
                z4writeLong(0, hKpir, F_KP_NR);
                z4writeStr(a4scrambleUser(), hKpir, F_KP_KE);
                z4writeStr(fm4dayNumber(fm4dateValue(fm4today())), hKpir, F_KP_CDE);
                z4delete(hKpir);
                ok = z4flushRec(hKpir) == 0;
            } else {
                ok = false;
            }
            if (ok && regRow > 0) ok = addToSums(regRow, F_KP_SUM_N22, negated(vat));
            if (ok) ok = addToSums(bookRow, F_KP_PRZYCH1, negated(book));
            // The documents' booked marks cleared.
            if (ok && hDokument != 0) {
                if (daily) {
                    for (std::int16_t r = receiptsOf(date); ok && r == 0; r = z4skip(hDokument, 1))
                        if (booked(hDokument)) ok = tb4MarkPosted(false, false) == 0;
                    // The whole day's marks are flushed together after the loop, and a failed
                    // flush fails the deletion.
                    ok = ok && z4flush(hDokument) >= 0;
                } else if (docRec > 0) {
                    ok = z4go(hDokument, docRec) == 0 && tb4MarkPosted(false, true) == 0;
                }
            }
            failedAfterJournal = !ok;
        }
        // Ending the posting can itself finish in a roll-back, which counts as a failed deletion
        // even though each step went through.
        if (endPosting(ok) != 0 && ok) failedAfterJournal = true;
    }
    // Reloaded on success and on failure alike, since the grid may show old numbers or an entry
    // that is gone.
    tb4ShowMonth(QString());
    if (g) spy7idle();
    return !failedAfterJournal;
}

// --- The number, the last edit ------------------------------------------------------------------

void tb4ChangeNumber()
{
    if (!tb4MonthEditable) {
        suiteBeep();
        return;
    }
    if (!a4checkRight(125)) return;
    const std::int32_t rec = tb4MainTable > 0 ? g4rowRecNo(tb4MainTable, 0) : 0;
    if (rec <= 0 || z4go(hKpir, rec) != 0 || z4deleted(hKpir) != 0) {
        suiteBeep();
        return;
    }
    // ib7input does not pass through ask(), so the editor is held here directly.
    g4holdEditor();
    const QString typed = ib7input(QStringLiteral("Zmiana numeru porządkowego dla wskazanego wpisu."),
                                   QStringLiteral("Uwaga! Program nie sprawdza, czy wpisany numer jest dopuszczalny."),
                                   QString::number(z4readLong(hKpir, F_KP_NR)))
                              .trimmed();
    if (typed.isEmpty()) return;
    bool number = false;
    const int n = typed.toInt(&number);
    // Any positive whole number is taken, including one already used in the month, and the
    // neighbouring entries keep theirs.
    if (!number || n <= 0) {
        stop(QStringLiteral("Podany numer nie może zostać przyjęty..."));
        return;
    }
    // The posting begins after the input box has closed, so it is not held while the user types.
    // The entry is then looked at again, because it may have been deleted in that time.
    if (tb4OpenForPosting(true, false) != 0) return;
    g_posting = true;
    if (deletedMeanwhile(rec)) {
        endPosting(true);
        tb4ShowMonth(QString());
        return;
    }
    bool ok = z4lock(hKpir, rec) == 0;
    if (ok) {
        ok = journal(rec);
        if (ok) {
            z4writeLong(n, hKpir, F_KP_NR);
            ok = z4flushRec(hKpir) == 0;
        }
        endPosting(ok);
        // Painted from the record after the posting has ended, so the row shows the new number on
        // success and the old one after a roll-back.
        if (forms::Grid* g = grid()) g4paintRow(tb4MainTable, rec, g->row());
        return;
    }
    endPosting(false);
    stop(QStringLiteral("Dane zablokowane, dostęp nie był możliwy. Operacja została anulowana."));
}

void tb4ShowLastEdit(int kind)
{
    auto lines = [](const QString& who, const QString& whoText, const QString& whenText, const QString& when) {
        return who + kEol + QStringLiteral("  ") + whoText + kEol + kEol + when + kEol + QStringLiteral("  ")
            + whenText;
    };
    // Reads the stamp when it is called, so the record must be current by then; both branches go
    // there first. The field holds a day number as text.
    auto date = [] { return fm4dateShort(z4readStr(hKpir, F_KP_CDE).trimmed().toInt()); };
    if (kind == 1) {
        const std::int32_t rec = tb4MainTable > 0 ? g4rowRecNo(tb4MainTable, 0) : 0;
        db4KeepState keep(hKpir);
        if (rec <= 0 || z4go(hKpir, rec) != 0) {
            suiteBeep();
            return;
        }
        ask(64, QStringLiteral("Informacja o ostatniej edycji wskazywanego wpisu do księgi."),
            lines(QStringLiteral("Sygnatura użytkownika ostatnio edytującego wpis:"),
                  a4unscrambleName(z4readStr(hKpir, F_KP_KE)), date(), QStringLiteral("Data ostatniej edycji wpisu:")));
    } else if (kind == 2) {
        db4KeepState keep(hKpir);
        // The closing user and day are kept on the month's book sums row. It is looked up with
        // creation off, so merely asking does not make a row for an unposted month.
        const std::int32_t rec = tb4SumsRow(tb4Company, tb4Month, 0, false);
        if (rec <= 0 || z4go(hKpir, rec) != 0) {
            ask(64, QStringLiteral("Bieżący miesiąc nie był jeszcze zaksięgowany."));
        } else if (z4readStr(hKpir, F_KP_KE).trimmed().isEmpty()) {
            ask(64, QStringLiteral("Brak danych o zaksięgowaniu miesiąca..."));
        } else {
            ask(64, QStringLiteral("Informacja o zaksięgowaniu bieżącego miesiąca."),
                lines(QStringLiteral("Sygnatura użytkownika, który osotatnio zamknął miesiąc:"),
                      a4unscrambleName(z4readStr(hKpir, F_KP_KE)), date(),
                      QStringLiteral("Data zamknięcia miesiąca:")));
        }
    } else {
        suiteBeep();
    }
}

// --- The hook's share --------------------------------------------------------------------------

bool tb4EditEvent(int code, int source, std::int16_t& result)
{
    // The return value says whether the event was dealt with here, while result carries the answer
    // to the grid. Showing a row returns false even though the memo is read, so the event's other
    // handling still takes place.
    switch (code) {
        case EVNT_ROW_SHOWN: memo7ReadRow(hKpir, source); return false;
        case EVNT_EDIT_BEGIN:
            dropUnwrittenSave();
            result = tb4CheckMonthEditable();
            // The warning about automatic entries comes after the month check, so an entry that
            // cannot be edited anyway raises no second question. Option bit 2 turns it off.
            if (result == 0 && (tb4Options & 2) == 0 && automaticEntry()) {
                suiteBeep();
                if (ask(4 + 32,
                        QStringLiteral("Wpis został wygenerowany automatyczne na podstawie dokumentu "
                                       "wystawionego w DOKUMENTACH. Czy kontynuować i edytować ten wpis?"))
                    != IB7_YES)
                    result = 1;
            }
            return true;
        case EVNT_APPEND_BEGIN: {
            dropUnwrittenSave();
            result = tb4CheckMonthEditable();
            if (result != 0) return true;
            memo7ClearBuf(hKpir, source);
            forms::Grid* g = grid();
            // The date is offered when typing starts in another column. If it starts in the date
            // cell itself, filling it would overwrite what the user is entering.
            if (g && tb4MainTable > 0 && g4colField(tb4MainTable, g->col()) != 8) putCell(8, tb4DefaultDate(QString()));
            return true;
        }
        case EVNT_TEXT_CHANGED: result = memo7EditCell(hKpir, source); return true;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF: result = tb4ValidateCell(evntI[2], evntS[0]); return true;
        case EVNT_ROW_DELETE:
            if (!tb4DeleteEntry()) {
                suiteBeep();
                ask(48,
                    QStringLiteral("Uwaga: Kasowanie wpisu NIE powiodło się. Automatycznie został przywrócony stan "
                                   "danych sprzed kasowania..."));
                tb4ShowMonth(QString());
            }
            // The answer is 1 whatever happened, because tb4DeleteEntry has already done the
            // deletion and the grid must not carry out its own.
            result = 1;
            return true;
        case EVNT_ROW_UNDELETE: result = 1; return true;
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW:
            // Either save may leave its posting open by answering 0, to be ended by
            // EVNT_WRITE_FIELDS, by EVNT_WRITE_FAILED or by the timer.
            result = tb4View == 0 ? tb4SaveBookRow(evntI[1]) : tb4SaveRegisterRow(evntI[1]);
            return true;
        case EVNT_WRITE_FIELDS: {
            // A write with no open save has no posting to complete, so its record is left as the
            // grid filled it.
            if (!g_saveOpen) return true;
            bool ok = true;
            if (g_newRow) {
                ok = tr4ArmedAppend() != -1;
                // A record appended without its journal entry would outlive the roll-back.
                if (!ok) z4delete(hKpir);
            }
            // Number and stamps have to be in the record before endPosting, so that they belong to
            // the same posting as the sums and no other workstation can take the number in
            // between.
            tb4FillNewRecord();
            memo7WriteRow(hKpir, source);
            endPosting(ok);
            tb4FillSums();
            return true;
        }
        case EVNT_WRITE_FAILED: dropUnwrittenSave(); return true;
        default: return false;
    }
}

bool tb4EditCommand(const QString& command)
{
    // False for an unknown command lets the caller look for another handler.
    if (command == QLatin1String("KTO_WPIS"))
        tb4ShowLastEdit(1);
    else if (command == QLatin1String("KTO_MC"))
        tb4ShowLastEdit(2);
    else if (command == QLatin1String("NUMER"))
        tb4ChangeNumber();
    else
        return false;
    return true;
}

void tb4editResetForTests()
{
    // Only clears the variables: a posting still open is not ended here, so a test has to finish
    // it first.
    g_posting = g_saveOpen = g_newRow = false;
    g_saveNo = 0;
    g_renumbered = 0;
}
