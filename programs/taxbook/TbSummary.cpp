// The month summary of the ledger window: the income-tax advance of the month and of the
// year so far, the VAT settlement of the month, and the six figures typed by hand, kept in
// the month's sums row of the book.

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbTblFrm.h"
#include "programs/taxbook/TbViews.h"

#include "trade/T3_Podatki.h"
#include "trade/T3_TAXBOOK.h"

#include "views/g4editor.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

namespace {

// Shows the shared record pod4Data as a three-column grid and lets six of its month figures be
// typed. Filling only formats what the record holds, so pod4CalcMonth has to run before the grid
// can show changed results. A click or key on the month column passes from McTable_CellAt and
// McTable_EditAt to tb4EditSummaryValue, which changes the record in memory and has it stored in
// the month's sums row. When storing fails the old record is put back; either way the month is
// calculated and the grid filled again. The row numbers tie the captions, pictures, filling and
// editing together.
TbTblFrm* summaryWindow() { return tbWindow(); }

enum Kind { kValue, kEdit, kPay, kNone };

// The index in kRows is the grid row, and the functions below name rows by number, so a row
// inserted here shifts the meaning of every later number.
struct Row {
    const char* caption;
    Kind month, year;
};

// Rows 1 to 26 (index 0 unused).
const Row kRows[27] = {
    {"", kNone, kNone},
    {" Przychód", kValue, kValue},
    {" Koszty uzyskania przychodu", kValue, kValue},
    {" Dochód / strata", kValue, kValue},
    {" Renty i trwałe ciężary", kEdit, kValue},
    {" Zapłacone składki na ubezp. emeryt., rentowe, chorobowe oraz wypadk.", kEdit, kValue},
    {" Inne odliczenia (części F1-F6 na PIT-5, bez dwóch powyższych)", kEdit, kValue},
    {" Odliczenia razem", kValue, kValue},
    {" Dochód po odliczeniach", kNone, kValue},
    {" Bieżąca kwota zwiększająca podstawę / zmiejszająca stratę", kEdit, kValue},
    {" Podstawa opodatkowania / strata", kNone, kValue},
    {" Podatek od podstawy", kNone, kValue},
    {" Suma składek za ubezp. zdrowotne opłaconych w pop. miesiącach", kNone, kValue},
    {" Podatek po odliczeniach", kNone, kValue},
    {" Suma należnych zaliczek za poprzednie miesiące", kNone, kValue},
    {" Składka na ubezpieczenie zdrowotne z bieżącego miesiąca", kEdit, kNone},
    {" Należna zaliczka do zapłaty za bieżący miesiąc", kPay, kNone},
    {"", kValue, kValue},
    {" Rozliczenie sprzedaży towarów i usług (wartość netto) ", kValue, kNone},
    {" Podatek VAT należny wg rozliczenia", kValue, kNone},
    {" Kwota nadwyżki podatku z poprzedniej deklaracji VAT-7", kValue, kNone},
    {" Kwota podatku VAT naliczonego do odliczenia", kValue, kNone},
    {" Nadwyżka podatku VAT należnego nad naliczonym", kPay, kNone},
    {" Nadwyżka podatku VAT naliczonego nad należynym", kValue, kNone},
    {" Kwota do zwrotu na rachunek bankowy", kValue, kNone},
    {" Kwota od przeniesienia na następny miesiąc", kEdit, kNone},
    {" ", kValue, kValue},
};

// The excess of input VAT.
Money excess()
{
    // Negative or zero when the due VAT covers the input. Input 300, carried in 50 and due 200
    // give 150; with 400 due the result is -50.
    const PodatkiRec& d = pod4Data;
    return d.vatInput + d.vatCarriedIn - d.vatDue;
}

// Moves the grid's current cell and leaves it there, so a caller that must keep the user's cell
// saves and restores it.
void put(forms::Grid* g, int row, int col, const QString& text)
{
    g->setRow(row);
    g->setCol(col);
    g->setText(text);
}

QString amount(Money m) { return fm4money(m) + QLatin1Char(' '); }
QString plain(Money m) { return m.toText() + QLatin1Char(' '); }

} // namespace

void McTable_Init()
{
    TbTblFrm* w = summaryWindow();
    if (!w) return;
    forms::Grid* g = w->McTable;
    g->setRedraw(false);
    g->setCols(3);
    g->setRows(27);
    g->setFixedRows(1);
    g->setFixedCols(0);
    const int widths[3] = {5300, 1200, 1260};
    const char* heads[3] = {"  Opis", "za miesiąc", "od pocz. roku"};
    for (int c = 0; c < 3; ++c) {
        g->setColWidth(c, widths[c]);
        g->setFixedAlignment(c, 2);
        if (c > 0) g->setColAlignment(c, 1);
        put(g, 0, c, QString::fromUtf8(heads[c]));
    }
    const QPixmap& edit = w->EditMc->picture();
    const QPixmap& none = w->NoEditMc->picture();
    const QPixmap& pay = w->PayMc->picture();
    for (int r = 1; r <= 26; ++r) {
        // The height is copied from the heading row, so a height given to row 0 reaches the other
        // rows only if it was set before this runs.
        g->setRowHeight(r, g->rowHeight(0));
        put(g, r, 0, QString::fromUtf8(kRows[r].caption));
        auto picture = [g, r](int c, const QPixmap& p) {
            g->setRow(r);
            g->setCol(c);
            g->setPicture(p);
        };
        // These rows, with 15 and 25 below, are the ones tb4EditSummaryValue accepts; the two
        // lists have to change together.
        if (r == 4 || r == 5 || r == 6 || r == 9) picture(1, edit);
        // The grey ground covers cells that tb4FillSummary leaves without a figure, here and in
        // the tests below.
        if (r == 8 || (r >= 10 && r <= 14)) picture(1, none);
        if (r == 15 || r == 25) {
            picture(1, edit);
            picture(2, none);
        }
        if (r == 16 || r == 22) {
            picture(1, pay);
            picture(2, none);
        }
        if ((r >= 18 && r <= 21) || r == 23 || r == 24) picture(2, none);
    }
    g->setRow(1);
    g->setCol(1);
    g->setRedraw(true);
}

void tb4FillSummary()
{
    TbTblFrm* w = summaryWindow();
    if (!w) return;
    forms::Grid* g = w->McTable;
    // Filling moves the current cell, so it is remembered here and put back at the end.
    const int row = g->row(), col = g->col();
    const PodatkiRec& d = pod4Data;
    auto both = [g](int r, Money month, Money year) {
        put(g, r, 1, amount(month));
        put(g, r, 2, amount(year));
    };
    both(1, d.monthRevenue, d.yearRevenue);
    both(2, d.monthCosts, d.yearCosts);
    both(3, d.monthRevenue - d.monthCosts, d.yearRevenue - d.yearCosts);
    both(4, d.monthAnnuities, d.yearAnnuities);
    both(5, d.monthSocialIns, d.yearSocialIns);
    both(6, d.monthOtherDeductions, d.yearOtherDeductions);
    {
        Money year = d.yearAnnuities + d.yearSocialIns + d.yearOtherDeductions;
        const Money income = d.yearRevenue - d.yearCosts;
        // The year's deductions are capped at the income first and raised to zero second, so a
        // loss shows 0. Deductions of 5000 against an income of 3000 show 3000; against a loss of
        // 1000 they show 0. The month's column is not capped.
        if (year > income) year = income;
        if (year.isNegative()) year = Money();
        both(7, d.monthAnnuities + d.monthSocialIns + d.monthOtherDeductions, year);
    }
    put(g, 8, 2, amount(d.incomeAfterDeductions));
    both(9, d.monthBaseIncrease, d.yearBaseIncrease);
    put(g, 10, 2, amount(d.taxBase));
    put(g, 11, 2, amount(d.taxOnBase));
    put(g, 12, 2, amount(d.healthInsPrev));
    {
        const Money t = d.taxOnBase - d.healthInsPrev;
        // Health contributions can bring the tax down to zero but not below: 900 less 1000 shows
        // 0.
        put(g, 13, 2, amount(t > Money() ? t : Money()));
    }
    put(g, 14, 2, amount(d.advancesPrev));
    put(g, 15, 1, amount(d.monthHealthIns));
    put(g, 16, 1, amount(d.advanceDue));
    // The VAT settlement as plain decimal text.
    const Money input = d.vatInput + d.vatCarriedIn;
    put(g, 18, 1, plain(d.salesNet));
    put(g, 19, 1, plain(d.vatDue));
    put(g, 20, 1, plain(d.vatCarriedIn));
    put(g, 21, 1, plain(input));
    // At most one of rows 22 and 23 is above zero. Due 500 against input 300 puts 200 in row 22
    // and 0 in row 23; equal sums put 0 in both.
    put(g, 22, 1, input < d.vatDue ? plain(d.vatDue - input) : QStringLiteral("0 "));
    put(g, 23, 1, d.vatDue < input ? plain(input - d.vatDue) : QStringLiteral("0 "));
    const Money e = input - d.vatDue;
    // The refund is what remains of the excess after the part carried forward: 150.40 with 100
    // carried leaves 50.40.
    put(g, 24, 1, e > Money() ? plain(e - d.vatCarriedOut) : QStringLiteral("0 "));
    put(g, 25, 1, plain(d.vatCarriedOut));
    g->setRow(row);
    g->setCol(col);
}

// Takes a point in twips. The results are a usable cell only when it returns true; past the last
// column or row they equal the grid's counts.
bool McTable_CellAt(double x, double y, int& col, int& row)
{
    TbTblFrm* w = summaryWindow();
    if (!w) return false;
    forms::Grid* g = w->McTable;
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    // From the first visible column, and from the heading row on to the first visible
    // row after it: each width and height and a pixel of grid line, until the point is passed.
    int right = 0;
    for (col = g->leftCol(); col < g->cols(); ++col) {
        // With 15 twips to a pixel and column 0 of 5300, the first edge is 5315 and the next 6530,
        // so x = 6000 falls in column 1.
        right += g->colWidth(col) + px;
        if (x < right) break;
    }
    int bottom = g->rowHeight(0) + py;
    row = 0;
    if (y >= bottom) {
        // The heading stays in view when the grid is scrolled, so the search goes straight from it
        // to the top visible row, never back to row 0.
        for (row = std::max(1, g->topRow()); row < g->rows(); ++row) {
            bottom += g->rowHeight(row) + py;
            if (y < bottom) break;
        }
    }
    return col < g->cols() && row < g->rows();
}

void McTable_EditAt(int col, int row)
{
    TbTblFrm* w = summaryWindow();
    if (!w || col != 1) return;
    forms::Grid* g = w->McTable;
    // The caption can be read only through the current cell, so the cell is moved to column 0 and
    // put back before the editing starts.
    const int r = g->row(), c = g->col();
    g->setRow(row);
    g->setCol(0);
    const QString title = g->text();
    g->setRow(r);
    g->setCol(c);
    tb4EditSummaryValue(row, title);
    // The edited cell becomes the current one even when the edit was refused or abandoned.
    g->setRow(row);
    g->setCol(col);
}

void tb4EditSummaryValue(int row, const QString& title)
{
    // 1.
    static const int editable[] = {4, 5, 6, 9, 15, 25};
    if (std::find(std::begin(editable), std::end(editable), row) == std::end(editable)) return;
    PodatkiRec& d = pod4Data;
    QString description = title;
    const Money e = excess();
    if (row == 25) {
        // With no excess there is nothing to carry forward, so row 25 is refused before any
        // question is asked.
        if (!(e > Money())) {
            suiteBeep();
            return;
        }
        description = title + QStringLiteral(" (0 - ") + fm4money(e) + QStringLiteral(" zł)");
    }
    // 2. - 3.
    g4holdEditor();
    if (!a4checkRight(126)) return;
    // The month is opened before the prompt, so a refusal comes before anything is typed. Storing
    // checks it again, as it may be closed while the prompt waits.
    if (tb4OpenMonth(tb4Company, tb4Month, true) == 0) return;
    // 4.
    Money* member = nullptr;
    switch (row) {
        case 4: member = &d.monthAnnuities; break;
        case 5: member = &d.monthSocialIns; break;
        case 6: member = &d.monthOtherDeductions; break;
        case 9: member = &d.monthBaseIncrease; break;
        case 15: member = &d.monthHealthIns; break;
        default: member = &d.vatCarriedOut; break;
    }
    g4holdEditor();
    const QString answer = ib7input(QStringLiteral("Podaj nową wartość pola."), description, fm4money(*member));
    // A blank answer leaves the figure as it was; clearing it takes a typed 0.
    if (answer.trimmed().isEmpty()) return;
    // The figures as they were: a value that cannot be stored is not shown as taken.
    const PodatkiRec was = d;
    // 5.
    Money value = Money::fromText(fm4numText(answer)).value_or(Money());
    // Unreadable text has already become zero, so no negative figure gets past this line.
    if (value.isNegative()) value = Money();
    // 6.
    switch (row) {
        // The year's total moves by the difference, which needs the old month figure, so this runs
        // before the member is overwritten. Year 1200 with the month going from 100 to 150 becomes
        // 1250.
        case 4: d.yearAnnuities = d.yearAnnuities + value - d.monthAnnuities; break;
        case 5: d.yearSocialIns = d.yearSocialIns + value - d.monthSocialIns; break;
        case 6: d.yearOtherDeductions = d.yearOtherDeductions + value - d.monthOtherDeductions; break;
        case 9: d.yearBaseIncrease = d.yearBaseIncrease + value - d.monthBaseIncrease; break;
        default: break;
    }
    if (row == 25) {
        // Capped first, then cut to whole units, since the cap itself may have a fraction: 200
        // typed against an excess of 150.40 becomes 150.40, then 150.
        if (value > e) value = e;
        value = Money::fromUnits(value.units() / Money::Scale * Money::Scale);
    }
    *member = value;
    // 7.
    if (tb4StoreTaxFiguresAsking() != 0) d = was;
    // Runs after a failed store too, so the results shown match the figures put back.
    pod4CalcMonth(tb4Company, tb4Month, false);
    tb4FillSummary();
}

// Returns 0 when stored, 4 when the opening reported -2, and -1 for every other failure. A retry
// goes through the whole store again, the month's opening included.
std::int16_t tb4StoreTaxFiguresAsking(bool keepClosed)
{
    for (;;) {
        const std::int16_t r = tb4StoreTaxFigures(keepClosed);
        if (r == 0 || r == 4) return r;
        // The month's opening has said why it could not be opened.
        if (r == 3) return -1;
        g4holdEditor();
        if (r == 50
            && ib7show(4 + 32,
                       QStringLiteral("Wiersz sum miesiąca jest chwilowo zablokowany przez inne stanowisko, czy "
                                      "spróbować jeszcze raz?"))
                == IB7_YES)
            continue;
        // Reached when the user declines a retry of a locked row, and for failures other than the
        // lock.
        suiteBeep();
        g4holdEditor();
        ib7show(16, QStringLiteral("Dane zablokowane, wartości miesiąca nie zostały zapisane."));
        return -1;
    }
}

// Returns 0 when written, 3 when the month could not be opened or kept open, 4 when the opening
// gave -2, 50 when the sums row stayed locked, and -1 for a missing table or row or a failed
// flush.
std::int16_t tb4StoreTaxFigures(bool keepClosed)
{
    if (hKpir == 0) return -1;
    db4KeepState keep(hKpir);
    std::int32_t rec = 0;
    bool openedNow = false;
    // The month is read again once its row is locked: a close locks the same row, so none
    // comes between that look and the write; one that came before it is seen, and the
    // opening (its question, or its refusal) runs again.
    for (int round = 0;; ++round) {
        const std::int16_t opened = tb4OpenMonth(tb4Company, tb4Month, false, keepClosed);
        if (opened == 0) return 3;
        if (opened == -2) return 4;
        // Remembered across rounds, because a later round may find the month already open and the
        // window must still show the change.
        openedNow = openedNow || opened == 1;
        rec = tb4SumsRow(tb4Company, tb4Month, 0, true);
        if (rec <= 0) return -1;
        if (z4lockWait(hKpir, rec, 2) != 0) return 50;
        if (tb4MonthOpenHere(tb4Company, tb4Month)) break;
        // The row is released before another round, so the opening's question does not wait while
        // this station holds the lock. The third failed look gives up.
        z4unlock(hKpir);
        if (round == 2) return 3;
    }
    if (openedNow) tb4ShowMonthState();
    // The writes below name no record and go to the current one, so the sums row is made current
    // first.
    z4go(hKpir, rec);
    const PodatkiRec& d = pod4Data;
    const std::pair<Money, int> figures[]
        = {{d.monthAnnuities, F_KP_SUM_N22},  {d.monthSocialIns, F_KP_SUM_V22}, {d.monthOtherDeductions, F_KP_SUM_V7},
           {d.monthBaseIncrease, F_KP_SUM_0}, {d.monthHealthIns, F_KP_SUM_ZW},  {d.vatCarriedOut, F_KP_SUM_V4}};
    for (const auto& [m, f] : figures) z4writeDouble(m.toDouble(), hKpir, f);
    // Flushed while the lock is still held, and the lock is released whatever the result, so a
    // failed write does not leave the row locked.
    const std::int16_t r = z4flush(hKpir);
    z4unlock(hKpir);
    return r == 0 ? 0 : -1;
}
