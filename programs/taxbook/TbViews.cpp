/*
 * Shows the ledger one view at a time and keeps the grid, the sums under it, the caption, the
 * selectors and the month's state in step. A switch of view runs through tb4SetView, which settles
 * the view number, the controls and the column set, then hands over to tb4ShowMonth to load the
 * records. A switch of month enters at tb4ShowMonth directly. The functions share tb4View,
 * tb4Month, tb4Register, the grid number tb4MainTable and the table hKpir, so these must be set
 * before a refresh is called. Grid columns are found by field number through colOf, where 0 means
 * the field is not shown.
 */
#include "programs/taxbook/TbViews.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"

#include "uiext/MV_MENU.h"

#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"

#include "views/MV_G4.h"
#include "views/g4editor.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"

#include "ui/MV_FRM.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace {

TbTblFrm* win() { return tbWindow(); }

QString branch() { return fl4.branchId; }
// Characters 5 and 6 of the month text: "20240301" gives 3. A text too short to hold them gives 0.
int monthOf(const QString& m) { return m.mid(4, 2).toInt(); }
QString monthCaption(const QString& m) { return pj4monthName(monthOf(m)) + QLatin1Char(' ') + m.left(4); }

// A value that cannot be turned into Money counts as a default Money, so one such field does not
// stop a sum or a paint.
Money readMoney(dbHndl h, int field) { return Money::fromDouble(z4readDouble(h, field)).value_or(Money()); }
QString moneyText(Money m) { return fm4money(m); }

// False without a window or with the grid's panel hidden. rowStaysPending then answers false
// without trying to write the row, so the summary view never holds up a switch.
bool panelShown()
{
    TbTblFrm* w = win();
    return w && w->Panel1->visible();
}

// The pending row of the ledger grid cannot be written.
bool rowStaysPending() { return panelShown() && tb4MainTable > 0 && (g4flushRow(tb4MainTable) & 4) != 0; }

// The column of the ledger grid showing a field (0 none).
int colOf(int field) { return tb4MainTable > 0 ? g4fieldCol(tb4MainTable, field) : 0; }

} // namespace

// --- Views and months ---------------------------------------------------------------------

bool tb4PurchaseRegister(int n) { return slow4getText(branch(), 17, n, 5).trimmed() == QLatin1String("+"); }

// Compares the dictionary's change counter before and after a refresh of group 17, and repaints
// only when the counter moved and the ledger table is open.
void tb4WatchDictionary()
{
    // Armed again before the early return below, so a look skipped under a modal window is still
    // followed by another.
    tim7putAction(QString::fromLatin1(kTbDictionaryWatch), 10000);
    // Not under a box or window the user is answering: the next look comes in 10 s.
    if (QApplication::activeModalWidget()) return;
    const std::int32_t before = slow4generation();
    slow4refresh(branch(), 17, -1);
    if (slow4generation() != before && hKpir != 0) tb4ShowNewNames();
}

// The caption is renewed in every view, but the rows only when the ledger grid is on screen with
// the book or a register in it.
void tb4ShowNewNames()
{
    TbTblFrm* w = win();
    if (!w) return;
    w->setCaption(tb4ViewTitle() + QStringLiteral(" (") + monthCaption(tb4Month) + QLatin1Char(')'));
    const LiveTbl* l = tb4MainTable > 0 ? g4tbl(tb4MainTable) : nullptr;
    if (!l || !panelShown() || (tb4View != 0 && tb4View != 1 && tb4View != 2)) return;
    // The rows are painted again where they stand. A row being typed or corrected is
    // written only when the user leaves it: its cells stay as typed, and the current
    // cell (with an open editor) stays where it is.
    forms::Grid* g = w->DTable1;
    // With no row being edited this is -1, which no row number in the loop below can equal, so
    // every row with a record is painted.
    const int pendingRow = l->editState > 0 ? l->editRow : -1;
    const int row = g->row(), col = g->col();
    {
        // The inner block ends the db4KeepState guard before the current cell is put back.
        db4KeepState keep(hKpir);
        for (int r = g->fixedRows(); r < g->rows(); ++r) {
            // Rows without a record number are left as they are.
            const std::int32_t rec = g4rowRecNo(tb4MainTable, r);
            if (r != pendingRow && rec > 0) g4paintRow(tb4MainTable, rec, r);
        }
    }
    G4Suppress quiet(1);
    g->setRow(row);
    g->setCol(col);
}

// Views 1 and 2 share one title, completed with the register's name from dictionary group 17, so a
// renamed register shows up here at the next call.
QString tb4ViewTitle()
{
    switch (tb4View) {
        case 0: return QStringLiteral("Księga przychodów i rozchodów");
        case 1:
        case 2: return QStringLiteral("Rejestr ") + slow4getText(branch(), 17, tb4Register, 6).trimmed();
        case 10: return QStringLiteral("Podsumowanie miesiąca");
        default: return QString();
    }
}

// The pending row is checked before anything is changed, so a refusal leaves the month, the filter
// and the rows as they were. An empty month reloads the current one, which is how tb4SetView calls
// it after changing the columns.
std::int16_t tb4ShowMonth(const QString& month)
{
    TbTblFrm* w = win();
    if (rowStaysPending()) return -1;
    // The day is dropped: "20240517" becomes "20240501". The other functions here build their keys
    // and captions from this form.
    if (!month.isEmpty()) tb4Month = month.left(6) + QStringLiteral("01");
    const QString prefix = branch() + tb4Month.left(6);
    if (hKpir != 0 && tb4MainTable > 0) {
        QString tag;
        QString key;
        bool grid = true;
        if (tb4View == 0) {
            // The book and the registers read the same table; the TYP filter and the tag tell them
            // apart. The book takes the whole month under branch and "yyyymm".
            z4setFilterExpr(hKpir, QStringLiteral("TYP='XX'"));
            tag = QStringLiteral("TaxbookNR");
            key = prefix;
        } else if (tb4View == 1 || tb4View == 2) {
            z4setFilterExpr(hKpir, QStringLiteral("TYP='X'"));
            tag = QStringLiteral("TaxbookREJ");
            // The register number is padded to three digits to fit the key: month 202403 and
            // register 7 end the key in "202403007".
            key = prefix + QStringLiteral("%1").arg(tb4Register, 3, 10, QLatin1Char('0'));
        } else if (tb4View == 10) {
            // The summary has no rows in the ledger grid; its figures come from tb4FillSums below.
            grid = false;
        } else {
            g4clear(tb4MainTable);
            grid = false;
        }
        if (grid) {
            const std::int16_t r = z4setRange(hKpir, RANGE_KEYS, tag, key, key);
            // A failed range or one without a current record clears the grid, so the rows of the
            // month shown before do not stay under the new caption.
            if (r != 0 || z4recNo(hKpir) <= 0)
                g4clear(tb4MainTable);
            else
                g4refreshFrom(tb4MainTable, z4recNo(hKpir));
        }
    }
    tb4ShowMonthState();
    tb4FillSums();
    if (w) {
        w->setCaption(tb4ViewTitle() + QStringLiteral(" (") + monthCaption(tb4Month) + QLatin1Char(')'));
        // The selectors follow tb4Month with the grid events held back. The list index is the
        // month less one, so March is index 2.
        G4Suppress quiet(1);
        w->ComboR->setText(tb4Month.left(4));
        w->ComboM->setListIndex(monthOf(tb4Month) - 1);
    }
    return 0;
}

// The first six characters are the year and the month, "202403" for the year 2024 and list index
// 2, and tb4ShowMonth uses just those six. Without a window the current month is returned.
QString tb4SelectorsMonth()
{
    TbTblFrm* w = win();
    if (!w) return tb4Month;
    const int year = int(w->ComboR->text().trimmed().toDouble());
    // With no month selected the index is -1; the clamp turns it into January.
    const int m = std::clamp(w->ComboM->listIndex(), 0, 11) + 1;
    return QStringLiteral("%1%201").arg(year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// Moves the selectors first and then shows the month they stand on. The carry covers a single step
// only: from January 2024 a step of -1 gives index 11 and the year 2023, and from December a step
// of 1 gives index 0 and the next year.
void tb4SpinMonth(int step)
{
    TbTblFrm* w = win();
    if (!w) return;
    {
        G4Suppress quiet(step < 0 ? 397 : 398);
        int m = std::clamp(w->ComboM->listIndex(), 0, 11);
        int year = int(w->ComboR->text().trimmed().toDouble());
        m += step;
        if (m < 0) {
            m = 11;
            --year;
        } else if (m > 11) {
            m = 0;
            ++year;
        }
        w->ComboR->setText(QString::number(year));
        w->ComboM->setListIndex(m);
    }
    evntSuppress = 0;
    tb4ShowMonth(tb4SelectorsMonth());
}

// Turns the tab into a view number: tab 0 is the summary (10), tab 1 the book (0), and tab 2 a
// register, view 2 when its dictionary flag is "+" and view 1 otherwise. The pending row is tested
// before tb4View changes, since after that its columns would no longer be those it was typed in.
std::int16_t tb4SetView(int tab)
{
    TbTblFrm* w = win();
    if (rowStaysPending()) return -1;
    switch (tab) {
        case 0: tb4View = 10; break;
        case 1: tb4View = 0; break;
        case 2:
            // Registers count from 1, so a number not yet chosen becomes the first register.
            tb4Register = std::int16_t(std::max<int>(1, tb4Register));
            tb4View = tb4PurchaseRegister(tb4Register) ? 2 : 1;
            break;
        default: tb4View = std::int16_t(tab); break;
    }
    // This call must come first, as it shows or hides Panel1, which is tested below. For the
    // summary it hides the panel, tb4ApplyColumnSet fills the month's figures itself, and the
    // block below is skipped.
    tb4EnableForView();
    tb4ApplyColumnSet();
    if (w && w->Panel1->visible()) {
        // The order matters: the column numbers and the sums grid are laid out from the new column
        // set, and SumTable_Init blanks its cells, so tb4ShowMonth, which writes the sums, has to
        // follow it.
        PutColNumbers();
        SumTable_Init();
        SumTable_Synch();
        tb4ShowMonth(QString());
        w->DTable1->setFocus();
    }
    return 0;
}

// The book uses column set 1 with two fixed rows, the heading and the column numbers; the
// registers use sets 2 and 3 with one. The summary leaves the ledger grid alone, and an unknown
// view changes nothing.
void tb4ApplyColumnSet()
{
    TbTblFrm* w = win();
    if (!w || tb4MainTable <= 0) return;
    int set = 0, fixedRows = 1;
    switch (tb4View) {
        case 0: set = 1, fixedRows = 2; break;
        case 1: set = 2; break;
        case 2: set = 3; break;
        case 10:
            tb4FillSums();
            w->McTable->setFocus();
            return;
        default: return;
    }
    forms::Grid* g = w->DTable1;
    g4modifyTable(tb4MainTable, hKpir, set);
    if (const TblDef* d = u4tblDef(hKpir, set)) g->setFixedCols(std::max<int>(1, d->fixedCols));
    // At least one row must remain below the fixed ones, so the grid is lengthened before they are
    // set: with two fixed rows, a grid of two rows grows to three.
    if (g->rows() <= fixedRows) g->setRows(fixedRows + 1);
    g->setFixedRows(fixedRows);
    g4paintTable(tb4MainTable);
    g4fitRows(tb4MainTable);
    // The limit of cols - 1 keeps the index inside the grid when every column is fixed.
    g->setLeftCol(std::min(g->fixedCols(), g->cols() - 1));
    g->setRow(g->fixedRows());
    g->setCol(std::min(g->fixedCols(), g->cols() - 1));
    g4selectRow(tb4MainTable);
}

void tb4EnableForView()
{
    TbTblFrm* w = win();
    if (!w) return;
    // An exception ends the switching where it occurs and goes no further; controls already set
    // keep their new state.
    try {
        const bool grid = tb4View == 0 || tb4View == 1 || tb4View == 2;
        w->Panel1->setVisible(grid);
        if (tb4View == 10)
            w->setCaption(QStringLiteral("Podsumowanie miesiąca (") + monthCaption(tb4Month) + QLatin1Char(')'));
        const bool book = tb4View == 0, registers = tb4View == 1 || tb4View == 2, notSummary = tb4View != 10;
        fi7show(*w, QStringLiteral("F2"), book);
        dm7SetItem(*w, QStringLiteral("SEEK"), 2, book ? 1 : 0, QString());
        fi7show(*w, QStringLiteral("F3"), registers);
        dm7SetItem(*w, QStringLiteral("SORT"), 2, registers ? 1 : 0, QString());
        for (const char* item : {"KTO_WPIS", "=NEW", "=DEL", "C NUMER"})
            dm7SetItem(*w, QString::fromLatin1(item), 2, notSummary ? 1 : 0, QString());
        fi7show(*w, QStringLiteral("F5"), notSummary);
    } catch (const std::exception&) {
    }
}

// The number is stored before tb4SetView(2), which reads it to choose between views 1 and 2. If a
// pending row refuses the switch, the old number is put back. The answer is 1 in a register view
// even then.
std::int16_t tb4SwitchRegister(int n)
{
    if (tb4View != 1 && tb4View != 2) return 0;
    if (n == tb4Register) return 1;
    const std::int16_t was = tb4Register;
    tb4Register = std::int16_t(n);
    if (tb4SetView(2) != 0) tb4Register = was;
    return 1;
}

// Derives from the month's state whether it may be edited, and passes the result to the grid's
// option bit 2, the menu items, the Info text and tb4MonthEditable. The right is asked for only
// when the state itself allows editing.
void tb4ShowMonthState()
{
    TbTblFrm* w = win();
    if (hKpir == 0) return;
    db4KeepState keep(hKpir);
    // The state is 0, -1, or the number of the month being booked. With March shown, 3 leaves it
    // open, while 5 locks it and the text names May.
    const std::int16_t s = tb4MonthState(tb4Company, tb4Month);
    const int m = monthOf(tb4Month);
    bool editable = true;
    QString text;
    bool keepText = false;
    // No text is set here, so the Info panel is emptied below.
    if (s == 0) {
    } else if (s == -1) {
        text = QStringLiteral(" Miesiąc zaksięgowany.");
    } else if (s == m) {
        text = QStringLiteral(" KSIĘGOWANY MIESIĄC");
    } else {
        editable = false;
        if (tb4MainTable > 0) g4setFlags(tb4MainTable, g4tbl(tb4MainTable)->options | 2);
        if (w) dm7SetItem(*w, QStringLiteral("<1>"), 2, 0, QString());
        if (tb4View == 0)
            text = QStringLiteral(" Miesiąc zablokowany.") + QStringLiteral("\r\n")
                + QStringLiteral(" Bieżący księgowany miesiąc: ") + pj4monthName(s);
        else if (tb4View == 1 || tb4View == 2)
            text = QStringLiteral(" Miesiąc zablokowany. Bieżący") + QStringLiteral("\r\n")
                + QStringLiteral(" księgowany miesiąc: ") + pj4monthName(s);
        else
            keepText = true;
    }
    // Without right 121 even an open month stays read-only.
    if (editable) {
        const bool right = a4hasRight(121);
        if (tb4MainTable > 0) {
            // Only bit 2 is changed and the other options are kept: 5 becomes 7 when locked and 7
            // becomes 5 when opened.
            const int o = g4tbl(tb4MainTable)->options;
            g4setFlags(tb4MainTable, right ? (o & ~2) : (o | 2));
        }
        if (w) dm7SetItem(*w, QStringLiteral("<1>"), 2, right ? 1 : 0, QString());
        editable = right;
    }
    if (w) {
        // Needs both an editable month and the book view, so it is off in the registers and the
        // summary.
        dm7SetItem(*w, QStringLiteral("<3>"), 2, editable && tb4View == 0 ? 1 : 0, QString());
        if (!keepText) w->Info->setCaption(text);
    }
    tb4MonthEditable = editable;
}

// Completes the key of the book's tag: for number 12 in March 2024 it is the branch, "202403" and
// "00012". Text that is not a positive number leaves the month's prefix alone as the key, and the
// answer is still 2.
std::int16_t tb4SeekKey(const QString& text)
{
    if (tb4View != 0) return 0;
    QString key = branch() + tb4Month.left(6);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n > 0) key += QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    evntS[1] = key;
    return 2;
}

// Outside the summary a record already chosen in evntL(1) is kept. Otherwise the month's sums row
// for register 0 takes its place; if there is none, evntL(1) stays unchanged.
void tb4PrintRecord()
{
    if (hKpir == 0) return;
    if (evntL[1] > 0 && tb4View != 10) return;
    db4KeepState keep(hKpir);
    const std::int32_t rec = tb4SumsRow(tb4Company, tb4Month, 0, true);
    if (rec > 0) evntL[1] = rec;
}

// The picture goes to the current cell, so the column is moved to field 38 and back. The row is
// the grid's current one, which the caller must have set.
void tb4MarkRegisterCell()
{
    TbTblFrm* w = win();
    const int col = colOf(38);
    if (!w || col <= 0) return;
    forms::Grid* g = w->DTable1;
    const int was = g->col();
    g->setCol(col);
    g->setPicture(w->SepPic->picture());
    g->setCol(was);
}

// --- Columns ----------------------------------------------------------------------------

QString tb4VirtualText(int field)
{
    // The values are worked out from the record hKpir stands on, so the caller must have placed it
    // there.
    const dbHndl h = hKpir;
    if (h == 0) return QString();
    auto m = [h](int f) { return readMoney(h, f); };
    QString b = z4readStr(h, F_KP_IDLAN);
    if (b.isEmpty()) b = branch();
    switch (field) {
        // Passing through a number drops the leading zeros: "00012" is shown as "12".
        case 35: return QString::number(z4readStr(h, F_KP_NR).toInt());
        case 36: return moneyText(m(F_KP_SUM_V22) + m(F_KP_SUM_V7));
        case 37:
            return moneyText(m(F_KP_SUM_N22) + m(F_KP_SUM_V22) + m(F_KP_SUM_N7) + m(F_KP_SUM_V7) + m(F_KP_SUM_0)
                             + m(F_KP_SUM_ZW));
        case 38: {
            const std::int32_t rej = z4readLong(h, F_KP_REJ);
            return rej > 0 ? slow4getText(b, 17, rej, 6).trimmed() : QString();
        }
        case 39: return slow4getText(b, 15, z4readLong(h, F_KP_GRUPA), 6).trimmed();
        case 40:
        case 41: {
            const std::int32_t id = z4readLong(h, F_KP_IDDK);
            if (id == 0 || hOsoby == 0) return QString();
            // The person table may already stand on the right record. Field 41 then reads it
            // without a seek, for instance straight after field 40 has found the same person;
            // field 40 seeks each time.
            const bool there = z4recNo(hOsoby) > 0 && z4readLong(hOsoby, 2) == id && z4readStr(hOsoby, 1) == b;
            if (field == 40 || !there) {
                if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(b, id)) != 0) return QString();
            }
            if (field == 40) return z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("NAZWA")));
            return z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("KODMIASTO"))) + QStringLiteral("\r\n")
                + z4readStr(hOsoby, z4fieldNumber(hOsoby, QStringLiteral("ULNR")));
        }
        case 42: return moneyText(m(F_KP_REKLAMA) + m(F_KP_PLACE) + m(F_KP_WYDATKI));
        case 43: return moneyText(m(F_KP_PRZYCH1) + m(F_KP_PRZYCH2));
        default: return QString();
    }
}

// Only the register (38) and the booking group (39) can be typed; the other computed columns are
// ignored. The typed name is turned into its dictionary number and that number is stored in the
// record.
void tb4VirtualWrite(int field, const QString& text)
{
    const dbHndl h = hKpir;
    if (h == 0 || (field != 38 && field != 39)) return;
    QString b = z4readStr(h, F_KP_IDLAN);
    if (b.isEmpty()) b = branch();
    const int group = field == 38 ? 17 : 15;
    const QString typed = text.trimmed();
    // An emptied register is stored as 0, meaning none. An emptied group does not stop here and
    // receives the default number below.
    if (field == 38 && typed.isEmpty()) {
        z4writeLong(0, h, F_KP_REJ);
        return;
    }
    int n = typed.isEmpty() ? 0 : slow4findNrPrefix(b, group, typed, 6);
    // Text that matches no entry is replaced by the default one, and the cell is rewritten so that
    // it shows what is stored.
    if (n <= 0) {
        n = slow4defaultNr(b, group, 1);
        if (tb4MainTable > 0) g4setCell(slow4getText(b, group, n, 6).trimmed(), tb4MainTable, field);
    }
    z4writeLong(n, h, field == 38 ? F_KP_REJ : F_KP_GRUPA);
}

namespace {

// The heading picture of a column of the book: the band across the top, the group title
// in white over it on the two group columns, the column's own title under it.
QPixmap headingPicture(const forms::Grid& g, int col, int field)
{
    // The size is held to at least one pixel, since a painter cannot work on an empty pixmap.
    const int w = std::max(1, forms::Screen::toPixelsX(g.colWidth(col)) - 1);
    // The heading row is 675 twips high once the window is shown.
    const int h = std::max(1, forms::Screen::toPixelsY(std::max(g.rowHeight(0), 675)) - 1);
    QPixmap pic(w, h);
    pic.fill(QColor(192, 192, 192));
    QPainter p(&pic);
    QFont f = g.widget()->font();
    f.setBold(false);
    p.setFont(f);
    const int band = forms::Screen::toPixelsY(210);
    p.fillRect(0, 0, w, band, QColor(0, 0, 128));
    const int lineH = p.fontMetrics().height();
    p.setPen(Qt::white);
    if (field == 16) p.drawText(2, band - 3, QStringLiteral(" Przychody"));
    if (field == 20) p.drawText(2, band - 3, QStringLiteral("    Wydatki"));
    p.setPen(Qt::black);
    // drawText takes the baseline, so the font's ascent is added to the wanted top. Two-line
    // titles start at 255 twips and single ones at 330, both below the band of 210.
    auto lines = [&](int topTwips, std::initializer_list<const char*> texts) {
        int y = forms::Screen::toPixelsY(topTwips) + p.fontMetrics().ascent();
        for (const char* t : texts) {
            p.drawText(2, y, QString::fromUtf8(t));
            y += lineH;
        }
    };
    switch (field) {
        case 15: lines(255, {"  Sprzedaż", "   towarów"}); break;
        case 19: lines(255, {" Reprezantacja", "    rekalma"}); break;
        case 20: lines(255, {"  Wynagro-", "    dzenia"}); break;
        case 16: lines(330, {"  Pozostałe"}); break;
        case 21: lines(330, {"   Pozostałe"}); break;
        case 42:
        case 43: lines(330, {"     Razem"}); break;
        default: break;
    }
    return pic;
}

} // namespace

// Works in the book view only and answers 0 for headings it leaves alone. The current cell stays
// on the heading afterwards, so a caller that needs its old position must restore it.
std::int16_t tb4PaintHeading(int col)
{
    TbTblFrm* w = win();
    if (!w || tb4View != 0 || tb4MainTable <= 0 || col <= 0) return 0;
    const int field = g4colField(tb4MainTable, col);
    forms::Grid* g = w->DTable1;
    if (field == 38) {
        for (int row : {0, 1}) {
            // The second fixed row may not exist yet, and a row outside the grid must not be
            // selected.
            if (row >= g->rows()) continue;
            g->setRow(row);
            g->setCol(col);
            g->setPicture(w->SepPic->picture());
        }
        g->setRow(0);
        g->setCol(col);
        g->setText(QStringLiteral("\r\nRejestr"));
        return 1;
    }
    // These are the fields headingPicture has a title for; a field added there has to be added
    // here too.
    static const int pictured[] = {15, 16, 43, 19, 20, 21, 42};
    if (std::find(std::begin(pictured), std::end(pictured), field) == std::end(pictured)) return 0;
    g->setRow(0);
    g->setCol(col);
    // The heading's text is emptied because the picture already carries the title.
    g->setText(QString());
    g->setPicture(headingPicture(*g, col, field));
    return 1;
}

// --- The window's grids --------------------------------------------------------------------

void tb4FillSums()
{
    // The summary is recalculated and then drawn. The book gets the month in row 0 and the year so
    // far in row 1, and a register gets the month alone in row 0.
    TbTblFrm* w = win();
    if (!w || hKpir == 0) return;
    if (tb4View == 10) {
        db4KeepState keep(hKpir);
        pod4Hndl = hKpir;
        pod4CalcMonth(tb4Company, tb4Month, true);
        tb4FillSummary();
        return;
    }
    forms::Grid* s = w->SumTable;
    auto put = [s](int row, int col, const QString& text) {
        // colOf gives 0 for a field that is not among the columns, so its sum is dropped here
        // without a check at each call.
        if (col <= 0 || col >= s->cols() || row >= s->rows()) return;
        s->setRow(row);
        s->setCol(col);
        s->setText(text);
    };
    db4KeepState keep(hKpir);
    if (tb4View == 0) {
        // Indexed directly by field number, hence 22 places for fields up to 21.
        std::array<Money, 22> year{}, month{};
        bool found = false;
        const int current = monthOf(tb4Month);
        // Adds the sums rows from January to the current month. With 100 in January, no row in
        // February and 50 in March, March shows 50 for the month and 150 for the year.
        for (int mo = 1; mo <= current; ++mo) {
            const QString when
                = tb4Month.left(4) + QStringLiteral("%1").arg(mo, 2, 10, QLatin1Char('0')) + QStringLiteral("01");
            const std::int32_t rec = tb4SumsRow(tb4Company, when, 0, false);
            if (rec <= 0) continue;
            z4go(hKpir, rec);
            for (int f = 15; f <= 21; ++f) {
                const Money v = readMoney(hKpir, f);
                year[size_t(f)] += v;
                if (mo == current) month[size_t(f)] = v;
            }
            // Without a sums row for the current month the month's cells show "0", while the year
            // still has the earlier months.
            if (mo == current) found = true;
        }
        for (int f = 15; f <= 21; ++f) {
            put(1, colOf(f), moneyText(year[size_t(f)]));
            put(0, colOf(f), found ? moneyText(month[size_t(f)]) : QStringLiteral("0"));
        }
        // The totals in columns 43 and 42 are added up from the figures just read, fields 15 and
        // 16 and fields 19 to 21.
        put(1, colOf(43), moneyText(year[15] + year[16]));
        put(0, colOf(43), found ? moneyText(month[15] + month[16]) : QStringLiteral("0"));
        put(1, colOf(42), moneyText(year[19] + year[20] + year[21]));
        put(0, colOf(42), found ? moneyText(month[19] + month[20] + month[21]) : QStringLiteral("0"));
    } else if (tb4View == 1 || tb4View == 2) {
        const std::int32_t rec = tb4SumsRow(tb4Company, tb4Month, tb4Register, false);
        std::array<Money, 32> v{};
        if (rec > 0) {
            z4go(hKpir, rec);
            for (int f = 26; f <= 31; ++f) v[size_t(f)] = readMoney(hKpir, f);
        }
        auto text = [rec](Money m) { return rec > 0 ? moneyText(m) : QStringLiteral("0"); };
        for (int f = 26; f <= 31; ++f) put(0, colOf(f), text(v[size_t(f)]));
        put(0, colOf(36), text(v[27] + v[29]));
        put(0, colOf(37), text(v[26] + v[27] + v[28] + v[29] + v[30] + v[31]));
    }
}

// Fills the company list with the branch's companies in key order.
void PutFirmy()
{
    TbTblFrm* w = win();
    if (!w || hFirmy == 0) return;
    db4KeepState keep(hFirmy);
    w->ComboF->clear();
    QString tag = QStringLiteral("FiIdfi");
    const QString b = branch();
    int chosen = -1;
    for (std::int16_t r = z4setRange(hFirmy, RANGE_KEYS, tag, b, b); r == 0; r = z4skip(hFirmy, 1)) {
        w->ComboF->addItem(z4readStr(hFirmy, z4fieldNumber(hFirmy, QStringLiteral("NAZWA"))));
        // Remembers the list position of the current company. It is selected after the loop, and
        // without a match no selection is made.
        if (z4readLong(hFirmy, z4fieldNumber(hFirmy, QStringLiteral("IDFI"))) == tb4Company)
            chosen = w->ComboF->listCount() - 1;
    }
    if (chosen >= 0) w->ComboF->setListIndex(chosen);
}

void PutColNumbers()
{
    TbTblFrm* w = win();
    if (!w || tb4View != 0 || tb4MainTable <= 0) return;
    forms::Grid* g = w->DTable1;
    // Row 1 holds the numbers only when it is a fixed row; otherwise it would be a data row and be
    // overwritten.
    if (g->fixedRows() < 2) return;
    G4Suppress quiet(599);
    const int row = g->row(), col = g->col();
    // Pairs of field and printed column number. They go by field, so the numbers follow the
    // columns when their order changes; a column whose field is not listed gets an empty text.
    static const std::pair<int, int> numbers[]
        = {{35, 1}, {8, 2},   {4, 3},   {40, 4},  {41, 5},  {13, 6},  {15, 7},  {16, 8},
           {43, 9}, {17, 10}, {18, 11}, {19, 12}, {20, 13}, {21, 14}, {42, 15}, {14, 17}};
    for (int c = 1; c < g->cols(); ++c) {
        const int field = g4colField(tb4MainTable, c);
        QString text;
        for (const auto& [f, n] : numbers)
            if (f == field) text = QStringLiteral("(%1)").arg(n);
        g->setRow(1);
        g->setCol(c);
        g->setText(text);
    }
    // The current cell returns to a data row: if it stood in heading row 0, it now goes to row 2.
    g->setRow(std::max(row, g->fixedRows()));
    g->setCol(col);
}

namespace {

// An empty text still gives a plain white picture, which SumTable_Init puts in the cells that
// carry neither a figure nor a caption.
QPixmap captionPicture(const forms::Grid& s, int col, int row, const QString& text)
{
    const int w = std::max(1, forms::Screen::toPixelsX(s.colWidth(col)) - 1);
    const int h = std::max(1, forms::Screen::toPixelsY(s.rowHeight(row)) - 1);
    QPixmap pic(w, h);
    pic.fill(QColor(255, 255, 255));
    if (!text.isEmpty()) {
        QPainter p(&pic);
        QFont f = s.widget()->font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(2, 0, w - 2, h), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    return pic;
}

} // namespace

// Gives the sums grid the same columns as the ledger grid, so that a column number from colOf
// serves both. It empties the cells, so the sums must be filled again afterwards.
void SumTable_Init()
{
    TbTblFrm* w = win();
    if (!w || tb4MainTable <= 0) return;
    forms::Grid* g = w->DTable1;
    forms::Grid* s = w->SumTable;
    s->setRedraw(false);
    s->setFixedRows(0);
    s->setCols(g->cols());
    // Set after the column count, and kept one below it so that a scrolling column remains.
    s->setFixedCols(std::min(g->fixedCols(), g->cols() - 1));
    if (tb4View == 0 || tb4View == 1 || tb4View == 2) {
        const bool book = tb4View == 0;
        s->setRows(book ? 2 : 1);
        // Two rows of 225 twips or one of 450 take the same height, so the grid fills its place in
        // each view.
        for (int r = 0; r < s->rows(); ++r) s->setRowHeight(r, book ? 225 : 450);
        w->Info->move(w->Info->left(), w->Info->top(), book ? 4350 : 3300, w->Info->height());
        for (int c = 0; c < g->cols(); ++c) s->setColWidth(c, g->colWidth(c));
        for (int c = s->fixedCols(); c < s->cols(); ++c) {
            const int field = g4colField(tb4MainTable, c);
            const bool numbers = book ? ((field >= 15 && field <= 21) || field == 42 || field == 43)
                                      : ((field >= 26 && field <= 31) || field == 36 || field == 37);
            for (int r = 0; r < s->rows(); ++r) {
                s->setRow(r);
                s->setCol(c);
                s->setText(QString());
                if (numbers) {
                    // Cells for figures get an empty picture, which removes a caption left there
                    // by another view's columns.
                    s->setPicture(QPixmap());
                    continue;
                }
                QString caption;
                if (book && field == 13)
                    caption = r == 0 ? QStringLiteral("Suma miesiąca") : QStringLiteral("Od początku roku");
                if (!book && field == 40) caption = QStringLiteral("       Suma miesiąca");
                s->setPicture(captionPicture(*s, c, r, caption));
            }
            if (numbers) s->setColAlignment(c, 1);
        }
    }
    s->setRedraw(true);
}

// Carries the ledger grid's column widths and scroll position over to the sums grid, so each sum
// stays under its column.
void SumTable_Synch()
{
    TbTblFrm* w = win();
    if (!w) return;
    try {
        forms::Grid* g = w->DTable1;
        forms::Grid* s = w->SumTable;
        for (int c = 0; c < std::min(g->cols(), s->cols()); ++c) s->setColWidth(c, g->colWidth(c));
        if (g->leftCol() < s->cols()) s->setLeftCol(g->leftCol());
        // The Info panel is shown only while the ledger grid is scrolled fully to the left.
        w->Info->setVisible(g->leftCol() == g->fixedCols());
        // The focus is moved only when both the window and the panel are visible.
        if (w->Panel1->visible() && w->visible()) g->setFocus();
    } catch (const std::exception&) {
    }
}
