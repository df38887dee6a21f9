#include "programs/Kasa/AP_KASA.h"

#include "programs/Kasa/AA_EVENT.h"
#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/KAS_REC.h"
#include "programs/Kasa/KAS_SAVE.h"
#include "programs/Kasa/KasEdit.h"
#include "programs/Kasa/KasParam.h"

#include "uiext/MVTblFrm.h"

#include "trade/AP_ZAPIS.h"
#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/PaqFrm.h"
#include "trade/kasfields.h"

#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"
#include "views/g7memory.h"
#include "views/statusline.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>

KasDoc kasDoc;
KasDueCache kasDueCache;
g4tHandle kasDueTable = 0;

namespace {

constexpr int kAccountGroup = 8;
constexpr int kStationGroup = 12;
constexpr int F_OS_FLAGS = 20;

QPointer<KasEditFrm> g_editor;
QPointer<DokAskFrm> g_ask;
std::int32_t g_chosenContractor = 0;
std::int32_t g_chosenDue = 0;
std::int32_t g_savedRec = 0; // the header the main table goes to once the editor closes

QString pl(const char* s) { return QString::fromUtf8(s); }
Money absolute(Money m) { return m.isNegative() ? -m : m; }
// A shown amount (a cell the program wrote itself).
Money moneyOf(const QString& text) { return fm4typedNumber(text).value_or(Money()); }
// An amount typed into a cell: refused with its box when it is no number.
std::optional<Money> typedAmount(const QString& text, int field)
{
    return g4typedNumber(text, field == F_KS_KWOTA ? QStringLiteral("KASA.KWOTA") : QStringLiteral("Pozostaje"));
}
QString moneyText(Money m) { return fm4money(fmValue(m)); }
int flagDigit(const QString& flags) { return db4digitValue(flags.left(1)); }

// --- The receivables grid's cells ---------------------------------------------------------

forms::Grid* dueGrid()
{
    LiveTbl* l = g4tbl(kasDueTable);
    return l && l->db != 0 ? l->grid.data() : nullptr;
}

int firstRow()
{
    forms::Grid* g = dueGrid();
    return g ? g->fixedRows() : 1;
}

int lastRow()
{
    forms::Grid* g = dueGrid();
    return g ? g->rows() - 1 : 0;
}

QString cell(int row, int field)
{
    forms::Grid* g = dueGrid();
    const int col = g4fieldCol(kasDueTable, field);
    if (!g || col <= 0 || row < g->fixedRows() || row >= g->rows()) return QString();
    G4Suppress quiet(1);
    const int r = g->row(), c = g->col();
    g->setRow(row);
    g->setCol(col);
    const QString text = g->text();
    g->setRow(r);
    g->setCol(c);
    return text;
}

void setCell(int row, int field, const QString& text)
{
    forms::Grid* g = dueGrid();
    const int col = g4fieldCol(kasDueTable, field);
    if (!g || col <= 0 || row < g->fixedRows() || row >= g->rows()) return;
    G4Suppress quiet(1);
    const int r = g->row(), c = g->col();
    g->setRow(row);
    g->setCol(col);
    g->setText(text);
    g->setRow(r);
    g->setCol(c);
}

bool isDataRow(int row) { return !cell(row, F_KS_TYP).trimmed().isEmpty(); }

void emptyGrid()
{
    if (kasDueTable > 0 && dueGrid()) g4clear(kasDueTable);
}

// --- Declarations switched while the editor is open ---------------------------------------

void declare(int field, const char* kind, std::int16_t flags) { u4setField(hKasa, field, pl(kind), flags, QString()); }

void editorDeclarations(bool open)
{
    if (open) {
        declare(30, "VN ", 0);
        declare(F_KS_OPIS, "C  ", 16);
        declare(41, "VD ", 16);
        declare(42, "VD ", 16);
        declare(F_KS_KWOTA, "NŁ ", 128);
        declare(40, "VŁ ", 0);
    } else {
        declare(30, "VN  ", 16);
        declare(F_KS_OPIS, "C  ", 16);
        declare(42, "VD ", 0);
        declare(F_KS_NUMER, "C  ", 128);
    }
}

// The declarations of a row of an unsaved document: a row without type opens the list of
// receivables from its description; a filled one takes payments.
void rowDeclarations(bool filled)
{
    if (kasDoc.saved) return;
    declare(F_KS_OPIS, "C  ", filled ? 16 : 128);
    declare(F_KS_KWOTA, "NŁ ", filled ? 128 : 16);
    declare(40, "VŁ ", filled ? 0 : 16);
}

// --- The open document ---------------------------------------------------------------------

void resetDoc()
{
    kasDoc = KasDoc();
    kasDoc.branch = fl4.branchId;
    kasDoc.kind = QStringLiteral("   ");
    kasDueCache = KasDueCache();
    g_chosenContractor = g_chosenDue = 0;
}

// The main table's order, its first shown record and its current row, put back when the
// editor closes (the editor's grid works on the same table).
struct MainOrder {
    std::int16_t number = 0;
    std::int32_t topRec = 0;
    int row = 0;
    QString status[3]; // the status line's order, filter and column set
};

MainOrder rememberMain()
{
    MainOrder o;
    o.number = u4getCurRange(hKasa);
    for (int i = 0; i < 3; ++i) o.status[i] = st7getText(i);
    if (LiveTbl* l = g4tbl(kasMainTable); l && l->db == hKasa && l->grid) {
        o.topRec = g4rowRecNo(kasMainTable, l->grid->fixedRows());
        o.row = l->grid->row();
    }
    return o;
}

void restoreMain(const MainOrder& o)
{
    u4useRange(hKasa, o.number);
    // The filter was cleared for the editor: the status names the whole table then.
    const dbUserSlot& us = u4slotData(dbSlot(hKasa));
    st7setText(o.status[0], 0);
    st7setText(us.filters.empty() ? o.status[1] : us.filters[0].name, 1);
    st7setText(o.status[2], 2);
    LiveTbl* l = g4tbl(kasMainTable);
    if (!l || l->db != hKasa || !l->grid || o.topRec <= 0) return;
    g4refreshFrom(kasMainTable, o.topRec);
    {
        G4Suppress quiet(1);
        l->grid->setRow(std::clamp(o.row, l->grid->fixedRows(), l->grid->rows() - 1));
    }
    g4selectRow(kasMainTable);
}

// Loads the editor, switches the declarations and paints the receivables grid.
bool openEditor()
{
    g_editor = new KasEditFrm();
    g_editor->load();
    editorDeclarations(true);
    std::int16_t def = 2;
    kasDueTable = u4paintTable(hKasa, g_editor->DTable2, def, G4K_MEMORY | G4K_NO_EDIT_STATE);
    c7clearRecord(kKasEditForm, hKasa);
    return kasDueTable > 0;
}

void runEditor()
{
    KasEditFrm* w = g_editor;
    if (!w) return;
    w->SumBlok->setValue(kasDoc.sumLock ? 1 : 0);
    auto activated = w->onActivate;
    w->onActivate = [w, activated] {
        if (activated) activated();
        if (w->c7Edit[4]->visible() && w->c7Edit[4]->enabled())
            w->c7Edit[4]->setFocus();
        else
            w->c7Edit[0]->setFocus();
    };
    auto clicked = w->SumBlok->onClick;
    w->SumBlok->onClick = [w, clicked] {
        if (clicked) clicked();
        kasDoc.sumLock = w->SumBlok->value() != 0;
    };
    ut7showForm(*w, 1);
}

// Everything the editor changed goes back, whichever way it closed.
void afterEditor(const MainOrder& order)
{
    forms::WaitCursor hourglass;
    // An edit left unsaved gives its record lock back with the form.
    const bool editing = hKasa && c7editState(kKasEditForm, hKasa, -1) != 0;
    if (hKasa) c7clearRecord(kKasEditForm, hKasa);
    if (editing) z4unlock(hKasa);
    emptyGrid();
    editorDeclarations(false);
    if (kasDueTable > 0) g4detach(kasDueTable);
    kasDueTable = 0;
    if (g_editor) {
        g_editor->unload();
        delete g_editor.data();
    }
    kasDueCache = KasDueCache();
    z4setFilterExpr(hKasa, QString());
    const std::int32_t saved = std::exchange(g_savedRec, 0);
    if (saved <= 0) {
        restoreMain(order);
        return;
    }
    // After a save: the plain order on the saved document, the status texts the editor's
    // grid painted over put back, and the row change told as the grid tells it.
    MainOrder plain = order;
    plain.number = 0;
    plain.topRec = 0;
    // The plain order's own name, as the editor's grid left it.
    u4useRange(hKasa, 0);
    plain.status[0] = st7getText(0);
    restoreMain(plain);
    LiveTbl* l = g4tbl(kasMainTable);
    if (!l || l->db != hKasa || !l->grid) return;
    g4refreshFrom(kasMainTable, saved);
    g4selectRow(kasMainTable);
    evntI[0] = kasMainTable;
    raiseEvent(EVNT_ROW_CHANGED, EVSRC_GRID, hKasa);
}

void showButtons()
{
    KasEditFrm* w = g_editor;
    if (!w) return;
    w->msgFBut[0]->setVisible(!kasDoc.readOnly);
    w->msgFBut[0]->setEnabled(!kasDoc.readOnly);
    w->msgFBut[2]->setVisible(kasDoc.contractor != 0);
    w->msgFBut[2]->setEnabled(kasDoc.contractor != 0);
}

QString contractorAddress()
{
    const bool locked = (db4fieldDigit(hOsoby, F_OS_FLAGS, 1) & 1) != 0;
    QString text = (locked ? QStringLiteral("       Adres: ") : QStringLiteral("Adres: ")) + kas__FieldText(hOsoby, 43);
    const QString phone = z4readStr(hOsoby, F_OS_TEL);
    if (!phone.isEmpty()) text += QStringLiteral("  tel. ") + phone;
    if (g_editor) g_editor->LockPic->setVisible(locked);
    return text;
}

// The contractor typed into field 30, 31 or 32: the OSOBY record, 0 none.
std::int32_t findContractor(int field, const QString& text)
{
    if (g_chosenContractor > 0) {
        const std::int32_t rec = g_chosenContractor;
        g_chosenContractor = 0;
        return rec;
    }
    const QString t = text.trimmed();
    if (field == 30) {
        bool ok = false;
        const std::int32_t index = t.toInt(&ok);
        if (!ok || index <= 0) return 0;
        if (z4seekField(hOsoby, QStringLiteral("DkINDEKS"), dbf4keyDkINDEKS(kasDoc.branch, index), F_OS_INDEKS, t) != 0)
            return 0;
        return z4recNo(hOsoby);
    }
    const QString tag = field == 31 ? QStringLiteral("DkNAZWA") : QStringLiteral("DkNAZWASK");
    if (z4seek(hOsoby, tag, t.toUpper()) != 0) return 0;
    return z4recNo(hOsoby);
}

std::int16_t contractorChange(int field)
{
    const QString text = evntS[0];
    if (text.trimmed().isEmpty()) return 0;
    const std::int32_t rec = findContractor(field, text);
    if (rec <= 0 || z4go(hOsoby, rec) != 0) {
        suiteBeep();
        return 1;
    }
    const std::int32_t id = z4readLong(hOsoby, F_OS_IDDK);
    if (id != kasDoc.contractor) {
        kasDoc.contractor = id;
        c7writeJ(QString::number(id).rightJustified(7, QLatin1Char('0')), kKasEditForm, hKasa, F_KS_IDDK);
        c7writeJ(z4readText(hOsoby, F_OS_INDEKS).trimmed(), kKasEditForm, hKasa, 30);
        c7writeJ(contractorAddress(), kKasEditForm, hKasa, 33);
        c7writeJ(z4readStr(hOsoby, F_OS_NAZWA), kKasEditForm, hKasa, 31);
        c7writeJ(z4readStr(hOsoby, F_OS_NAZWASK), kKasEditForm, hKasa, 32);
        kas__LoadDues(kasDoc.branch, kasDoc.contractor, kasDoc.account, kasDoc.kind);
        showButtons();
    }
    c7setFocus(kKasEditForm, hKasa, 21);
    switch (field) {
        case 30: evntS[1] = z4readText(hOsoby, F_OS_INDEKS).trimmed(); break;
        case 31: evntS[1] = z4readStr(hOsoby, F_OS_NAZWA); break;
        default: evntS[1] = z4readStr(hOsoby, F_OS_NAZWASK); break;
    }
    return 2;
}

std::int16_t accountChange()
{
    const QString text = evntS[0].trimmed();
    const QString branch = kasDoc.branch;
    int n = text.isEmpty() ? 0 : slow4findNrPrefix(branch, kAccountGroup, text, kSlowText1);
    if (n <= 0) {
        n = kasSettings.DomyslneKonto;
        if (slow4getText(branch, kAccountGroup, n, kSlowText1).trimmed().isEmpty())
            n = slow4defaultNr(branch, kAccountGroup, 0);
    }
    evntS[1] = slow4getText(branch, kAccountGroup, n, kSlowText1);
    if (n > 0 && n != kasDoc.account) {
        kasDoc.account = n;
        kas__LoadDues(branch, kasDoc.contractor, kasDoc.account, kasDoc.kind);
    }
    return 2;
}

Money formSum() { return moneyOf(c7readJ(kKasEditForm, hKasa, 43)); }

std::int16_t paymentChange(int field)
{
    forms::Grid* g = dueGrid();
    if (!g) return 0;
    const int row = g->row();
    const std::optional<Money> typed = typedAmount(evntS[0], field);
    if (!typed) return 1;
    const Money entered = *typed;
    const Money due = moneyOf(cell(row, 39));
    const Money payment = field == F_KS_KWOTA ? entered : due - entered;
    const Money remaining = field == F_KS_KWOTA ? due - entered : entered;
    setCell(row, F_KS_KWOTA, moneyText(payment));
    setCell(row, 40, moneyText(remaining));
    if (kasDoc.sumLock) {
        const Money spread = kas__SplitAmount(formSum(), row);
        c7writeJ(moneyText(spread), kKasEditForm, hKasa, 43);
    }
    kas__ShowSums();
    evntS[1] = moneyText(entered);
    return 2;
}

std::int16_t descriptionChange()
{
    forms::Grid* g = dueGrid();
    if (!g) return 0;
    const int row = g->row();
    if (isDataRow(row)) return 0;
    const std::int32_t rec = g_chosenDue;
    g_chosenDue = 0;
    if (rec <= 0 || z4go(hDokument, rec) != 0) {
        suiteBeep();
        return 1;
    }
    const QString idf = z4readText(hDokument, F_DK_IDF).trimmed();
    for (int r = firstRow(); r <= lastRow(); ++r) {
        if (r == row || !isDataRow(r) || cell(r, F_KS_IDF).trimmed() != idf) continue;
        g4holdEditor();
        suiteBeep();
        ib7msg(pl("Wybrana należność znajduje się już w tabeli (w wierszu ") + QString::number(r - firstRow() + 1)
                   + pl("). Wstawienie jej po raz drugi nie jest możliwe..."),
               48);
        return 1;
    }
    kas__FillDueRow(row);
    kas__ShowSums();
    rowDeclarations(true);
    evntS[1] = kas__FieldText(hDokument, 41);
    return 2;
}

std::int16_t sumChange()
{
    const std::optional<Money> typed = typedAmount(evntS[0], F_KS_KWOTA);
    if (!typed) return 1;
    const Money entered = *typed;
    if (entered == kasDoc.sum) return 0;
    const Money spread = kas__SplitAmount(entered, 0);
    kas__ShowSums();
    evntS[1] = moneyText(spread);
    if (spread.isZero() && g_editor && g_editor->DTable2->enabled()) g_editor->DTable2->setFocus();
    return 2;
}

} // namespace

// --- Distribution ---------------------------------------------------------------------------

Money kas__Split(std::vector<KasSplitRow>& rows, Money total, int start)
{
    const int n = int(rows.size());
    Money v = total;
    int touched = 0;
    if (start > 0) {
        for (int i = 1; i <= std::min(start, n); ++i) {
            if (!rows[size_t(i - 1)].data) continue;
            v -= rows[size_t(i - 1)].payment;
            touched = i;
        }
    }
    for (int i = std::max(start, 0) + 1; i <= n; ++i) {
        KasSplitRow& r = rows[size_t(i - 1)];
        if (!r.data) continue;
        if (!v.isZero()) touched = i;
        const bool nonNegative = !v.isNegative();
        if ((nonNegative && (v < r.due || v.isZero())) || (!nonNegative && v >= r.due)) {
            r.payment = v;
            r.remaining = r.due - v;
            v = Money();
        } else {
            r.payment = r.due;
            r.remaining = Money();
            v -= r.due;
        }
    }
    if (!v.isZero() && touched > 0) {
        const int target = start > 0 && touched == start ? touched - 1 : touched;
        if (target >= 1 && rows[size_t(target - 1)].data) {
            rows[size_t(target - 1)].payment += v;
            rows[size_t(target - 1)].remaining -= v;
            v = Money();
        }
    }
    return total - v;
}

Money kas__SplitAmount(Money total, int startRow)
{
    if (!dueGrid()) return Money();
    const int first = firstRow(), last = lastRow();
    std::vector<KasSplitRow> rows;
    for (int r = first; r <= last; ++r) {
        KasSplitRow row;
        row.data = isDataRow(r);
        if (row.data) {
            row.due = moneyOf(cell(r, 39));
            row.payment = moneyOf(cell(r, F_KS_KWOTA));
            row.remaining = moneyOf(cell(r, 40));
        }
        rows.push_back(row);
    }
    const Money spread = kas__Split(rows, total, startRow > 0 ? startRow - first + 1 : 0);
    for (int r = first; r <= last; ++r) {
        const KasSplitRow& row = rows[size_t(r - first)];
        if (!row.data) continue;
        setCell(r, F_KS_KWOTA, moneyText(row.payment));
        setCell(r, 40, moneyText(row.remaining));
    }
    return spread;
}

bool kas__DueTaken(const QString& kind, const QString& naltyp, Money gross, Money paid)
{
    const QString k = kind.trimmed();
    if (k != QLatin1String("K+") && k != QLatin1String("K-")) return true;
    if (!naltyp.startsWith(QLatin1Char('N'))) return false;
    const QString sign = naltyp.mid(2, 1);
    const bool receivable = sign == QLatin1String("+"), liability = sign == QLatin1String("-");
    const bool open = absolute(gross) > absolute(paid), overpaid = absolute(paid) > absolute(gross);
    if (k == QLatin1String("K+")) return (receivable && open) || (liability && overpaid);
    return (liability && open) || (receivable && overpaid);
}

std::int32_t kas__UserStation() { return dok__CashDesk(a4User.USERNAME); }

bool kas__ReadOnlyRule(const KasDoc& d)
{
    if ((d.saved && d.contractor == 0) || (flagDigit(d.flags) & 2) != 0) return true;
    // The user's station by the login itself, as the new document and the edit check take it.
    return d.station != 0 && d.station != kas__UserStation() && !a4hasRight(89);
}

// --- Kind and state -------------------------------------------------------------------------

void kas__SetDocType(const QString& kind)
{
    kasDoc.kind = kind.leftJustified(3, QLatin1Char(' '));
    const QString k = kind.trimmed();
    const bool bank = !k.isEmpty() && !k.endsWith(QLatin1Char('N'));
    kasDoc.sumLock = bank;
    KasEditFrm* w = g_editor;
    if (w) {
        w->c7Edit[4]->setVisible(bank);
        w->SumBlok->setValue(bank ? 1 : 0);
        const char* caption = "Dokument (?) nr";
        if (k == QLatin1String("K+"))
            caption = "Wpłata, wyciąg nr";
        else if (k == QLatin1String("K-"))
            caption = "Wypłata, wyciąg nr";
        else if (k == QLatin1String("K+N"))
            caption = "Dokument KP nr";
        else if (k == QLatin1String("K-N"))
            caption = "Dokument KW nr";
        else if (k.isEmpty())
            caption = "Dokument kasowy nr";
        w->Label0->setCaption(pl(caption));
    }
    kasDoc.readOnly = kas__ReadOnlyRule(kasDoc);
    c7setLocked(kKasEditForm, hKasa, 0, kasDoc.readOnly);
    if (LiveTbl* l = g4tbl(kasDueTable)) {
        if (kasDoc.readOnly)
            l->kind = std::int16_t(l->kind | G4K_READONLY);
        else
            l->kind = std::int16_t(l->kind & ~G4K_READONLY);
    }
    showButtons();
}

// --- New and saved documents ----------------------------------------------------------------

bool kas__AskType(QString& kind)
{
    switch (kasSettings.PytanieNowy) {
        case 1: kind = QString(); return true;
        case 2: kind = QStringLiteral("K+"); return true;
        case 3: kind = QStringLiteral("K-"); return true;
        default: break;
    }
    std::unique_ptr<DokAskFrm> ask(new DokAskFrm());
    g_ask = ask.get();
    ask->load();
    ask->place(kasWindow());
    ut7showForm(*ask, 1);
    const QString answer = ask->KeyCode->caption();
    ask->unload();
    g_ask = nullptr;
    if (answer == QLatin1String("NEW_KPKW"))
        kind = QString();
    else if (answer == QLatin1String("NEW_BP"))
        kind = QStringLiteral("K+");
    else if (answer == QLatin1String("NEW_BW"))
        kind = QStringLiteral("K-");
    else
        return false;
    return true;
}

void kas__NewDoc()
{
    const std::int32_t station = kas__UserStation();
    if (station <= 0) {
        g4holdEditor();
        suiteBeep();
        ib7msgSized(pl("Bieżący użytkownik nie ma przypisanego stanowiska kasowego. Utworzenie nowego dokumentu "
                       "kasowego nie jest możliwe!"),
                    16, 0, 1600);
        return;
    }
    QString kind;
    if (a4hasRight(83) && !kas__AskType(kind)) return;
    if (kind.trimmed().isEmpty() && !a4checkRight(85)) return;
    MainOrder order;
    {
        forms::WaitCursor hourglass;
        order = rememberMain();
        z4setFilterExpr(hKasa, QString());
        resetDoc();
        kasDoc.station = station;
        if (!openEditor()) {
            afterEditor(order);
            return;
        }
        kas__SetDocType(kind);
        c7writeJ(fm4todayText(), kKasEditForm, hKasa, 20);
        c7writeJ(slow4getText(kasDoc.branch, kStationGroup, station, kSlowText1), kKasEditForm, hKasa, 22);
        c7writeJ(QString::number(station), kKasEditForm, hKasa, F_KS_STKAS);
        emptyGrid();
        showButtons();
    }
    kasseam::note(QStringLiteral("editor new ") + kasDoc.kind);
    runEditor();
    afterEditor(order);
}

void kas__EditDoc(std::int32_t rec)
{
    if (rec <= 0 || hKasa == 0 || z4go(hKasa, rec) != 0) return;
    if (!z4readChars(hKasa, F_KS_TYP).startsWith(QLatin1Char('K'))) return;
    if (z4readLong(hKasa, F_KS_IDKP) <= 0 && z4readLong(hKasa, F_KS_IDF) <= 0) {
        suiteBeep();
        ib7msg(pl("Wybrana płatność nie zawiera wystarczających informacji o rozliczanych należnościach. Nie można "
                  "jej edytować."),
               16);
        return;
    }
    MainOrder order;
    {
        forms::WaitCursor hourglass;
        order = rememberMain();
        resetDoc();
        kasDoc.saved = true;
        if (!openEditor()) {
            afterEditor(order);
            return;
        }
        kas__LoadDoc(rec);
        if (g_editor) g_editor->SumBlok->setValue(kasDoc.sumLock ? 1 : 0);
    }
    kasseam::note(QStringLiteral("editor %1 %2").arg(rec).arg(kasDoc.readOnly ? "read-only" : "editable"));
    runEditor();
    afterEditor(order);
}

std::int16_t kas__LoadDoc(std::int32_t rec)
{
    if (z4go(hKasa, rec) != 0) return -1;
    kasDoc.headerRec = rec;
    kasDoc.branch = z4readChars(hKasa, F_KS_IDLAN).left(1);
    kasDoc.contractor = z4readLong(hKasa, F_KS_IDDK);
    kasDoc.idkp = z4readLong(hKasa, F_KS_IDKP);
    kasDoc.account = z4readLong(hKasa, F_KS_KONTO);
    kasDoc.station = z4readLong(hKasa, F_KS_STKAS);
    kasDoc.flags = z4readChars(hKasa, F_KS_FLAGS);
    kasDoc.sum = Money::fromDouble(z4readDouble(hKasa, F_KS_KWOTA)).value_or(Money());
    const std::int32_t idf = z4readLong(hKasa, F_KS_IDF);
    kas__SetDocType(z4readChars(hKasa, F_KS_TYP));
    c7readRow(kKasEditForm, hKasa, rec);
    if (kas__FindContractor() && g_editor)
        g_editor->LockPic->setVisible(z4readChars(hOsoby, F_OS_TYP).mid(4, 1) > QLatin1String(" "));
    z4setFilterExpr(hKasa, QString());
    std::int16_t code = 99;
    QString tag;
    if (kasDoc.idkp > 0) {
        tag = QStringLiteral("KasIdkp");
        const QString key = dbf4keyKasIdkp(kasDoc.branch, kasDoc.idkp, QStringLiteral("P"));
        code = z4setRange(hKasa, RANGE_KEYS, tag, key, key);
    } else if (idf > 0) {
        tag = QStringLiteral("KasIdf");
        const QString key = dbf4keyKasIdf(kasDoc.branch, idf, QStringLiteral("K"));
        code = z4setRange(hKasa, RANGE_KEYS, tag, key, key);
    } else {
        emptyGrid();
    }
    if (code != 0) {
        if ((flagDigit(kasDoc.flags) & 4) != 0)
            ib7msg(pl("Dokument rozliczony automatycznie. Brak informacji o rozliczonych należnościach. Tabela "
                      "należności pozostanie pusta."),
                   64);
        else
            ib7msg(pl("Problem z odczytem pozycji z dokumentu kasowego... setRange=") + QString::number(code), 0);
        emptyGrid();
    } else {
        g7ReadTable(kasDueTable, false);
    }
    z4setFilterExpr(hKasa, QString());
    kas__ShowSums();
    z4go(hKasa, rec);
    return code;
}

// --- Receivables ------------------------------------------------------------------------------

void kas__FillDueRow(int row)
{
    const QString naltyp = z4readChars(hDokument, F_DK_NALTYP);
    const Money gross = nal4Kwota();
    const Money unpaid = gross - nal4Splata();
    setCell(row, F_KS_IDF, z4readText(hDokument, F_DK_IDF).trimmed());
    setCell(row, F_KS_RDOK, z4readChars(hDokument, F_DK_RDOK));
    setCell(row, F_KS_TYP, naltyp.left(1) + naltyp.mid(2, 1));
    setCell(row, F_KS_OPIS, kas__FieldText(hDokument, 41));
    setCell(row, 41, z4readDateText(hDokument, F_DK_DATA));
    setCell(row, 42, z4readDateText(hDokument, F_DK_CDATAP));
    setCell(row, 38, moneyText(gross));
    setCell(row, 39, moneyText(unpaid));
    setCell(row, 40, moneyText(unpaid));
    setCell(row, F_KS_KWOTA, moneyText(Money()));
    if (LiveTbl* l = g4tbl(kasDueTable); l && row >= 0 && size_t(row) < l->rowStates.size())
        l->rowStates[size_t(row)] = G4R_EDITED | G4R_NEW;
    // The row's state picture.
    forms::Grid* g = dueGrid();
    evntI[0] = kasDueTable;
    evntI[1] = std::int16_t(row);
    evntL[0] = 1;
    evntO[1] = g;
    raiseEvent(EVNT_ROW_SHOWN, EVSRC_GRID, hKasa);
}

void kas__LoadDues(const QString& branch, std::int32_t contractor, std::int32_t account, const QString& kind)
{
    KasDueCache& c = kasDueCache;
    const QString k = kind.leftJustified(3, QLatin1Char(' '));
    if (contractor > 0 && c.valid && c.contractor == contractor && c.account == account && c.kind == k) return;
    forms::Grid* g = dueGrid();
    if (contractor > 0 && account > 0 && g) {
        c.valid = true;
        c.contractor = contractor;
        c.account = account;
        c.kind = k;
        db4KeepState keep(hDokument);
        z4hideDeleted(hDokument, -1);
        emptyGrid();
        z4setFilterExpr(hDokument, QString());
        QString tag = QStringLiteral("DokIddkZal");
        const QString key = dbf4keyDokIddkNal(branch, contractor, account, QString(), QString());
        int row = g->fixedRows();
        if (z4setRange(hDokument, RANGE_KEYS, tag, key, key) == 0) {
            do {
                const Money gross = nal4Kwota(), paid = nal4Splata();
                if (!kas__DueTaken(k, z4readChars(hDokument, F_DK_NALTYP), gross, paid)) continue;
                if (g->rows() - row < 3) {
                    G4Suppress quiet(1);
                    g->setRows(row + 3);
                    g4setRowCount(kasDueTable, row + 2);
                }
                kas__FillDueRow(row);
                ++row;
            } while (z4skip(hDokument, 1) == 0);
        }
        G4Suppress quiet(1);
        g->setRow(g->fixedRows());
    } else {
        c = KasDueCache();
        emptyGrid();
    }
    kas__ShowSums();
}

void kas__ShowSums()
{
    Money due, dueOver, left, leftOver, paid;
    const QString today = fm4today();
    for (int r = firstRow(); dueGrid() && r <= lastRow(); ++r) {
        if (!isDataRow(r)) continue;
        const QString term = fm4dateFromText(cell(r, 42).trimmed());
        const bool overdue = !term.isEmpty() && term < today;
        const Money d = moneyOf(cell(r, 39)), l = moneyOf(cell(r, 40));
        due += d;
        left += l;
        if (overdue) {
            dueOver += d;
            leftOver += l;
        }
        paid += moneyOf(cell(r, F_KS_KWOTA));
    }
    if (KasEditFrm* w = g_editor) {
        w->Label10->setCaption(moneyText(due) + QLatin1Char('\n') + moneyText(dueOver));
        w->Label11->setCaption(moneyText(left) + QLatin1Char('\n') + moneyText(leftOver));
    }
    c7writeJ(moneyText(paid), kKasEditForm, hKasa, 43);
    kasDoc.sum = paid;
}

// --- Field rules and the edit check ----------------------------------------------------------

std::int16_t kas__FieldChange(dbHndl h, int field, int source)
{
    if (!g_editor || h == 0 || h != hKasa) return 0;
    switch (field) {
        case F_KS_KWOTA:
        case 40: return source == EVSRC_GRID ? paymentChange(field) : 0;
        case F_KS_OPIS: return source == EVSRC_GRID ? descriptionChange() : 0;
        case 21: return accountChange();
        case 30:
        case 31:
        case 32: return contractorChange(field);
        case 43: return source == EVSRC_C7 ? sumChange() : 0;
        default: return 0;
    }
}

std::int16_t kas__EditBegin(int source)
{
    if (kasDueCache.busy) return 0;
    kasDueCache.busy = true;
    std::int16_t refused = 0;
    if ((flagDigit(kasDoc.flags) & 2) != 0) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("CHANGELOCK"));
        ib7msg(pl("Dokument został już zaksięgowany. Nie może być edytowany."), 16);
        refused = 1;
    } else if (kasDoc.saved && kasDoc.contractor == 0) {
        suiteBeep();
        ib7setNext(0, 1, QStringLiteral("CHANGELOCK"));
        ib7msg(pl("Wpłat anonimowych (bez kontarhenta) nie można edytować. Wpłaty te powstają przy sprzedaży na "
                  "paragony i zawierają kwoty płacone gotówką przez klientów."),
               16);
        refused = 1;
    } else if (kasDoc.station != kas__UserStation() && !a4checkRight(89)) {
        refused = 1;
    }
    // The edit itself is begun by the form or the grid that raised this check, under the
    // record's lock it has just taken; a refusal here makes it let the lock go.
    (void)source;
    if (refused != 0) {
        z4unlock(hKasa);
        z4unlock(hDokument);
        z4unlock(hOsoby);
    }
    kasDueCache.busy = false;
    return refused;
}

// --- The save ------------------------------------------------------------------------------
namespace {

// The open document and the filled rows of its receivables grid, as the save takes them.
KasSave documentToSave()
{
    KasSave s;
    s.headerRec = kasDoc.headerRec;
    s.idkp = kasDoc.idkp;
    s.branch = kasDoc.branch.isEmpty() ? fl4.branchId : kasDoc.branch;
    s.kind = kasDoc.kind;
    s.contractor = kasDoc.contractor;
    s.account = kasDoc.account;
    s.station = kasDoc.station;
    s.flags = kasDoc.flags;
    const QString date = fm4dateFromText(c7readJ(kKasEditForm, hKasa, 20).trimmed());
    s.date = fm4dateValue(date) > 0 ? date : QString();
    s.number = c7readJ(kKasEditForm, hKasa, F_KS_NUMER).trimmed();
    s.sum = formSum();
    for (int row = firstRow(); row <= lastRow(); ++row) {
        if (!isDataRow(row)) continue;
        KasSaveLine l;
        l.rec = g4rowRecNo(kasDueTable, row);
        l.idf = cell(row, F_KS_IDF).trimmed().toInt();
        l.rdok = cell(row, F_KS_RDOK).trimmed();
        l.opis = cell(row, F_KS_OPIS);
        l.payment = moneyOf(cell(row, F_KS_KWOTA));
        l.before = moneyOf(cell(row, 44));
        s.lines.push_back(l);
    }
    return s;
}

void saveOpenDocument()
{
    g4holdEditor();
    KasSave s = documentToSave();
    const bool wasNew = s.headerRec <= 0;
    int focus = 0;
    std::int16_t r = KAS_REFUSED;
    {
        forms::WaitCursor hourglass;
        r = kas__Save(s, &focus);
    }
    if (!s.date.isEmpty()) c7writeJ(fm4dateText(s.date), kKasEditForm, hKasa, 20);
    if (r != KAS_SAVED) {
        if (focus > 0) c7setFocus(kKasEditForm, hKasa, focus);
        return;
    }
    kasDoc.headerRec = s.headerRec;
    kasDoc.idkp = s.idkp;
    kasDoc.kind = s.kind;
    kasDoc.number = s.number;
    kasDoc.saved = true;
    kasseam::note(QStringLiteral("saved %1 %2").arg(s.headerRec).arg(s.number));
    if (kas__PrintAsked(s.kind, wasNew)
        && ib7ask(pl("Czy wydrukować zatwierdzony dokument kasowy?"), 4 + 32) == IB7_YES)
        kas__PrintDoc(s.headerRec);
    g_savedRec = s.headerRec;
    Roz_Update(-1);
    const QString refresh = QStringLiteral("NREFRESH,") + QString::number(s.contractor);
    kasseam::note(QStringLiteral("sent DUESBOOK ") + refresh);
    pl7sendCommand(QStringLiteral("DUESBOOK"), refresh);
    kas__CloseEditor();
}

} // namespace

// --- Commands ------------------------------------------------------------------------------

void kas__EditorCommand(const QString& command)
{
    const QString c = command.toUpper();
    if (c == QLatin1String("ANULUJ")) {
        kas__CloseEditor();
    } else if (c == QLatin1String("ZAPISZ")) {
        if (formSum() != kasDoc.sum) {
            kas__SplitAmount(formSum(), 0);
            kas__ShowSums();
        }
        if (c7editState(kKasEditForm, hKasa, -1) == 0) {
            suiteBeep();
            return;
        }
        saveOpenDocument();
    } else if (c == QLatin1String("SALDA")) {
        kas__BalancesOfEditor();
    }
}

void kas__CloseEditor()
{
    if (kasDueTable > 0 && g4hooks().closeEditor) g4hooks().closeEditor(kasDueTable);
    if (g_editor) g_editor->hide();
}

void kas__DueListOpen()
{
    forms::Grid* g = dueGrid();
    if (!g || kasDoc.saved || kasDoc.contractor == 0 || kasDoc.account == 0 || kasDueList <= 0) return;
    if (isDataRow(g->row())) return;
    auto* editor = qobject_cast<forms::Control*>(evntO[0]);
    if (!editor) return;
    const QString k = kasDoc.kind.trimmed();
    QString sign;
    if (k.startsWith(QLatin1String("K+")))
        sign = QStringLiteral("+");
    else if (k.startsWith(QLatin1String("K-")))
        sign = QStringLiteral("-");
    ll7setPrefix(kasDueList,
                 dbf4keyDokIddkNal(kasDoc.branch, kasDoc.contractor, kasDoc.account, QString(), QString()) + sign);
    // Documents already paid in full, except those paid in cash at once.
    z4setFilterExpr(hDokument, QStringLiteral("SPLATA=SBRUTTO .AND. NALTYP<>'NG'"));
    ll7setBackCtrl(kasDueList, g);
    ll7boxOpen(kasDueList, *editor, 0);
    // The list's key column stays out of sight.
    if (g_editor)
        if (auto* list = g_editor->get<forms::Grid>(QStringLiteral("LibList"), 0); list && list->cols() > 0)
            list->setColWidth(0, 1);
}

void kas__ListChosen(bool dues, std::int32_t rec, int field)
{
    if (rec > 0) kasseam::note(QStringLiteral("chosen %1 %2").arg(dues ? "due" : "contractor").arg(rec));
    if (dues) {
        g_chosenDue = rec;
        return;
    }
    g_chosenContractor = rec;
    (void)field;
}

void kas__ListClosed(bool contractors)
{
    // The box takes the list's text as what it was entered with: forgetting that makes the
    // box's rule run when the box is left, with the chosen record.
    if (contractors && g_editor && g_chosenContractor > 0) c7swapEntryText(QString());
}

void kas__DueRowChanged()
{
    forms::Grid* g = dueGrid();
    if (g) rowDeclarations(isDataRow(g->row()));
}

void kas__LoadStrips() { fbm7loadStrip(2, QStringLiteral("kas_buttons.png"), 6, 4); }

KasEditFrm* kasEditor() { return g_editor; }
bool kasEditorOpen() { return !g_editor.isNull(); }

void kas__AskAnswer(const QString& command)
{
    if (!g_ask) return;
    g_ask->KeyCode->setCaption(command);
    g_ask->hide();
}

void kasEditorResetForTests()
{
    if (g_editor) delete g_editor.data();
    kasDoc = KasDoc();
    kasDueCache = KasDueCache();
    kasDueTable = 0;
    g_chosenContractor = g_chosenDue = 0;
}
