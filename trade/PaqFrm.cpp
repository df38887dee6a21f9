/*
 * Shows what one contractor still has to pay, account by account, in a grid with totals,
 * overpayments and an overall balance. Roz_Show makes the window ready, Roz_Update finds the
 * contractor's record, follows merges and has fill build the rows, and Roz_Hide keeps the place
 * for the next time. The functions share a single window, made on first need and only hidden when
 * the user closes it. Roz_Update does nothing until Roz_Show has been called. Moving through the
 * grid brings up a small running sum beside the cell.
 */
#include "trade/PaqFrm.h"

#include "trade/T3_NAL.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"
#include "platform/text/ini.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_UTILS.h"
#include "views/g4editor.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <set>

namespace {

// Becomes null by itself when the window is deleted, so the functions below can test it instead of
// holding a dangling pointer.
QPointer<PaqFrm> g_form;

constexpr int kFormNumber = 7;
// The sizes of the form and its controls are in twips, while the pictures drawn below are in
// pixels.
constexpr int kWidth = 6210;
constexpr int kMinGrid = 1800;
constexpr int kCols = 5;
constexpr int kMinRows = 12;
constexpr int kAccountGroup = 8;
constexpr int kPaymentGroup = 2;
constexpr int kColPay = 3; // the amounts to pay
constexpr int kEntryText = 6; // the first text of a dictionary entry
// In a document row the columns hold the due date, the way of payment, the amount, what is left to
// pay and the document number.
const int kColWidths[kCols] = {1130, 1110, 1110, 1110, 1900};

// OSOBY
constexpr int F_OS_IDLAN = 1;
constexpr int F_OS_IDDK = 2;
constexpr int F_OS_INDEKS = 3;
constexpr int F_OS_NAZWA = 4;
constexpr int F_OS_ULNR = 6;
constexpr int F_OS_KODMIASTO = 7;
constexpr int F_OS_TEL = 8;
constexpr int F_OS_OLD = 19;
constexpr int F_OS_FLAGS = 20;
constexpr int F_OS_IDFPS = 22;
constexpr int F_OS_KOD = 27;
// DOKUMENT
constexpr int F_DK_RDOK = 8;
constexpr int F_DK_NUMER = 11;
constexpr int F_DK_NUMER2 = 12;
constexpr int F_DK_PLATNOSC = 20;
constexpr int F_DK_CDATAP = 21;

int px() { return std::max(1, forms::Screen::twipsPerPixelX()); }
// The trailing blank keeps the figure off the edge of the cell.
QString moneyCell(Money m) { return fm4money(fmValue(m)) + QLatin1Char(' '); }
// Index keys are compared as text, so numbers in them need leading zeros: 123 with width 7 is
// 0000123.
QString digits(std::int32_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// The suite's own pictures: the rules and the three marks of a document row (not yet
// due, overdue and partly paid, overdue and unpaid).
QPixmap rule(int w, int h, int thickness)
{
    QPixmap p(w, h);
    p.fill(Qt::white);
    QPainter g(&p);
    g.fillRect(0, (h - thickness) / 2, w, thickness, QColor(0x40, 0x40, 0x40));
    return p;
}
QPixmap vrule(int h)
{
    QPixmap p(1, h);
    p.fill(QColor(0x80, 0x80, 0x80));
    return p;
}
QPixmap marks()
{
    const int s = 12;
    QPixmap p(3 * s, s);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The position in this list is the cell number that fill hands to graphicCell, so the order
    // may not change on its own.
    const QColor colours[3] = {QColor(0x30, 0xA0, 0x30), QColor(0xE0, 0x90, 0x10), QColor(0xD0, 0x20, 0x20)};
    for (int i = 0; i < 3; ++i) {
        g.setPen(colours[i].darker(140));
        g.setBrush(colours[i]);
        g.drawEllipse(QRectF(i * s + 2, 2, s - 4, s - 4));
    }
    return p;
}
QPixmap lockPicture()
{
    QPixmap p(20, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 3));
    // Qt takes arc angles in sixteenths of a degree, hence 180 * 16 for the half circle of the
    // shackle.
    g.drawArc(QRectF(4, 2, 12, 14), 0, 180 * 16);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xE0, 0xB0, 0x20));
    g.drawRect(QRectF(2, 10, 16, 13));
    g.setBrush(Qt::black);
    g.drawEllipse(QRectF(8, 14, 4, 4));
    return p;
}

// The final contractor of a merged one: follows IDFPS while OLD is set; a loop or a
// missing record ends the walk at the last record reached.
void followMerges()
{
    // Holds the records visited, with the starting one included. If A points to B and B back to A,
    // the second visit to A is noticed and the walk goes back to B.
    std::set<std::int32_t> seen{z4recNo(hOsoby)};
    while (!z4readStr(hOsoby, F_OS_OLD).isEmpty()) {
        const std::int32_t here = z4recNo(hOsoby);
        const QString key = z4readChars(hOsoby, F_OS_IDLAN) + digits(z4readLong(hOsoby, F_OS_IDFPS), 7);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), key) != 0 || !seen.insert(z4recNo(hOsoby)).second) {
            // The seek may have moved the table to another record or to none, so the last good
            // record is selected again.
            z4go(hOsoby, here);
            return;
        }
    }
}

// Text that is not a number counts as zero; cellChanged relies on this to tell titles and blank
// cells from amounts.
Money amountIn(const QString& text) { return fm4typedNumber(text).value_or(Money()); }

} // namespace

// Builds the controls and the handlers only. The grid's columns and the place on the screen wait
// for place, which runs when the window loads.
PaqFrm::PaqFrm() : Form(QStringLiteral("PaqFrm"))
{
    setCaption(QStringLiteral("Rozliczenie finansowe  kontrahenta"));
    setBorderStyle(forms::borderStyle::SizableToolWindow);
    setBackColor(forms::Color(0x00400000));
    forms::Font bold;
    bold.name = QStringLiteral("MS Sans Serif");
    bold.size = 8.25;
    bold.bold = true;

    header = add<forms::Panel3D>(QStringLiteral("Panel"), 2);
    header->move(0, 0, 6330, 675);
    header->setFont(bold);
    lockPic = add<forms::Image>(QStringLiteral("LockPic"), -1, header);
    lockPic->setPicture(lockPicture());
    lockPic->move(60, 60);
    lockPic->setVisible(false);
    osoba = add<forms::Label>(QStringLiteral("Osoba"), -1, header);
    osoba->setFont(bold);
    osoba->move(60, 60, 6210, 255);
    opis = add<forms::Label>(QStringLiteral("Opis"), -1, header);
    opis->setFont(bold);
    opis->setForeColor(forms::Color(0x00000080));
    opis->setCaption(QStringLiteral("Rozliczene zgodne"));
    opis->move(60, 360, 6210, 255);

    gridPanel = add<forms::Panel3D>(QStringLiteral("Panel"), 3);
    gridPanel->move(0, 675, 6330, 5000);
    grid = add<forms::Grid>(QStringLiteral("Grid"), 4, gridPanel);
    grid->setTag(QStringLiteral("<H 142> <P 3>"));
    grid->setFont(bold);

    const char* tags[2]
        = {"FB <C=SCHOWAJ> <H 140> <M 7,0> <K KEY_ESCAPE><- 140>", "FB<C=REFRESH> <H 141> <M 7,1> <K P,2>"};
    for (int i = 0; i < 2; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[size_t(i)]->setTag(QString::fromLatin1(tags[i]));
        msgFBut[size_t(i)]->move(6330, 0, 540, 540);
        kbfshowButton(*msgFBut[size_t(i)]);
    }

    sumLab = add<forms::Panel3D>(QStringLiteral("SumLab"));
    sumLab->setFont(bold);
    sumLab->setBackColor(forms::Color(0x00C0FFFF));
    sumLab->move(kWidth + 300, 0, 1900, 285);

    // These pictures are never seen as controls. They stay hidden and fill copies their contents
    // into grid cells as ruling.
    linePic1 = add<forms::Image>(QStringLiteral("LinePic"), 1);
    linePic1->setPicture(rule(160, 2, 1));
    linePic2 = add<forms::Image>(QStringLiteral("LinePic"), 2);
    linePic2->setPicture(rule(160, 4, 2));
    linePic10 = add<forms::Image>(QStringLiteral("LinePic"), 10);
    linePic10->setPicture(vrule(40));
    for (int i : {11, 12}) add<forms::Image>(QStringLiteral("LinePic"), i)->setPicture(vrule(40));
    for (forms::Image* p : {linePic1, linePic2, linePic10}) p->setVisible(false);
    for (int i : {11, 12}) get<forms::Image>(QStringLiteral("LinePic"), i)->setVisible(false);
    mag = add<forms::PictureClip>(QStringLiteral("Mag"), 1);
    mag->setPicture(marks());
    // Has to match the number of marks drawn side by side in marks.
    mag->setCols(3);

    recNo = add<forms::Label>(QStringLiteral("RecNo"));
    recNo->setCaption(QStringLiteral("0"));
    for (const char* name : {"KeyCode", "dm7ctrl", "ft7stackCtrl"}) add<forms::Label>(QString::fromLatin1(name));
    for (const char* name : {"RecNo", "KeyCode", "dm7ctrl", "ft7stackCtrl"})
        get<forms::Label>(QString::fromLatin1(name))->setVisible(false);
    retKey = add<forms::CommandButton>(QStringLiteral("RetKey"));
    retKey->setCaption(QStringLiteral("Ret"));
    // Lies outside the window. Its click passes on key 13, Enter, as if it had been typed in the
    // form.
    retKey->move(-2000, -2000, 300, 300);
    retKey->setTabStop(false);
    retKey->onClick = [this] {
        int key = 13, shift = 0;
        fr7keyDown(*this, key, shift);
    };

    fr7setupForm(*this, kFormNumber);
    setKeyPreview(true);
    // The handlers are copied after fr7setupForm, so what it has set runs first and the additions
    // here follow. A handler may be empty, hence the test before each call.
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        ft7formLoad(*this);
        kb7formLoad(*this);
        // The buttons' pictures as the program's strips hold them when the window loads:
        // the form is made earlier, when the settings give it its saved place.
        for (forms::Image* b : msgFBut) kbfshowButton(*b);
        place();
    };
    // Here the order is the other way round: the two keys below are taken before the framework
    // sees them, and a key code of 0 marks them as used up.
    auto framework = onKeyDown;
    onKeyDown = [this, framework](int& keyCode, int& shift) {
        if (keyCode == 'I' && shift == 2) {
            keyCode = 0;
            return; // the program's main table window takes the focus (none of its own here)
        }
        // F12 without a modifier hides the window.
        if (keyCode == 123 && shift == 0) {
            keyCode = 0;
            recNo->setCaption(QStringLiteral("0"));
            Roz_Hide();
            return;
        }
        if (framework) framework(keyCode, shift);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    onQueryUnload = [this](int& cancel, int) {
        // Refuses the closing, so the window object lives on with its saved place and is merely
        // hidden.
        cancel = 1;
        hideSum();
        Roz_Hide();
    };
    grid->onRowColChange = [this] { cellChanged(); };
    move(savedLeft, savedTop, kWidth, savedHeight);
}

// At load: the top right corner of the screen, the buttons one above the other, the
// grid's columns.
void PaqFrm::place()
{
    move(forms::Screen::width() - width() - 120, 120);
    // The step is six fifths of the height, which leaves a gap of a fifth: 648 for a button 540
    // high.
    msgFBut[1]->move(msgFBut[1]->left(), msgFBut[0]->top() + msgFBut[0]->height() * 6 / 5);
    grid->setCols(kCols);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setLeftCol(0);
    for (int c = 0; c < kCols; ++c) {
        grid->setColWidth(c, kColWidths[c]);
        grid->setFixedAlignment(c, 2);
    }
    grid->setColAlignment(0, 2);
    grid->setColAlignment(2, 1);
    grid->setColAlignment(3, 1);
    // The fixed row is squeezed almost to nothing, because each account gets its own heading among
    // the ordinary rows.
    grid->setRowHeight(0, 5);
}

void PaqFrm::layout()
{
    // setHeight and setWidth below can fire onResize, which calls this method again; without the
    // mark it would call itself without end.
    if (laying_) return;
    laying_ = true;
    gridPanel->setVisible(false);
    const int below = header->top() + header->height();
    // Makes the window taller when the grid would get less than its minimum: with 1500 left below
    // the header it grows by 300. scaleHeight is read again afterwards for the new size.
    if (scaleHeight() - below < kMinGrid) setHeight(height() + kMinGrid - (scaleHeight() - below));
    gridPanel->move(0, below, header->width(), std::max(0, scaleHeight() - below));
    const int frame = width() - scaleWidth();
    // The width follows from the header, the buttons and the frame, so resizing by hand lasts only
    // for the height.
    setWidth(header->width() + msgFBut[0]->width() + frame - px());
    grid->move(0, 0, gridPanel->width(), std::max(0, gridPanel->height() - 180));
    for (forms::Image* b : msgFBut) b->setLeft(header->width());
    // The running sum waits outside the window, clear of the buttons, until it is shown.
    if (!sumShown) sumLab->setLeft(width() + 300);
    gridPanel->setVisible(true);
    laying_ = false;
}

void PaqFrm::hideSum()
{
    // The label is parked to the right of the window rather than made invisible; layout keeps it
    // there while sumShown is false.
    sumShown = false;
    sumLab->setLeft(width() + 300);
}

// The running sum of the amounts to pay from the current row upward.
void PaqFrm::cellChanged()
{
    // fill and the cell helper below move the current cell to reach other cells, and each move can
    // bring the grid back here.
    if (filling) return;
    const int r = grid->row(), c = grid->col();
    auto cell = [this](int row, int col) {
        // The grid gives the text of its current cell only, so the cell is moved, read and put
        // back.
        const int keepR = grid->row(), keepC = grid->col();
        filling = true;
        grid->setRow(row);
        grid->setCol(col);
        const QString t = grid->text();
        grid->setRow(keepR);
        grid->setCol(keepC);
        filling = false;
        return t;
    };
    // The sum belongs to document rows. In headings and totals the amount column holds a title or
    // nothing, which amountIn turns into zero, and the label is hidden.
    if (c != kColPay || r < 1 || amountIn(cell(r, kColPay - 1)).isZero()) {
        hideSum();
        return;
    }
    Money sum;
    for (int row = r; row >= 1; --row) {
        const QString t = cell(row, kColPay).trimmed();
        // The ruled row under the account's heading has no text in this column, so the sum never
        // runs into the account above. With 100, 50 and 25 left to pay, the third row shows 175
        // and the second 150.
        if (t.isEmpty()) break;
        sum += amountIn(t);
    }
    sumLab->setCaption(QStringLiteral(" Suma: ") + fm4money(fmValue(sum)));
    // Puts the label at the lower right corner of the cell, overlapping it slightly.
    const int x = gridPanel->left() + grid->left() + grid->colPos(c) + grid->colWidth(c) - 30;
    const int y = gridPanel->top() + grid->top() + grid->rowPos(r) + grid->rowHeight(r) - 45;
    sumLab->move(x, y);
    sumLab->zOrder(0);
    sumShown = true;
}

void PaqFrm::fill(std::int32_t contractorId)
{
    // Drops the old rows except the fixed one and the first below it. That one survives, so its
    // texts and pictures have to be cleared by hand.
    grid->setRows(2);
    for (int c = 0; c < kCols; ++c) {
        grid->setRow(1);
        grid->setCol(c);
        grid->setText(QString());
        grid->setPicture(QPixmap());
    }
    // Stays set until the rows are complete, since put moves the current cell for every picture.
    filling = true;
    hideSum();
    z4hideDeleted(hDokument, 1);
    // The contractor again, after merges.
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), branch + digits(contractorId, 7)) == 0) {
        followMerges();
        contractorId = z4readLong(hOsoby, F_OS_IDDK);
    }
    const int today = fm4dateValue(fm4today());
    auto put = [this](int row, int col, const QPixmap& p) {
        grid->setRow(row);
        grid->setCol(col);
        grid->setPicture(p);
    };
    auto row = [this](const QString& text) {
        grid->addItem(text);
        // A row added without an index goes to the end, so the last index is the new row.
        return grid->rows() - 1;
    };
    auto verticals = [&](int r) {
        // The line stands at the left edge of column c and is left out when the column before it
        // is practically closed.
        for (int c = 1; c < kCols; ++c)
            if (grid->colWidth(c - 1) > 15) put(r, c, linePic10->picture());
    };
    auto separator = [&] {
        const int r = row(QString());
        for (int c = 0; c < kCols; ++c)
            if (grid->colWidth(c) > 15) put(r, c, linePic1->picture());
        grid->setRowHeight(r, std::max(15, linePic1->height() - 15));
    };
    auto totals = [&](const QString& title, Money amount) {
        // The two leading tabs put the title under the amounts and the sum under what is left to
        // pay.
        const int r = row(QStringLiteral("\t\t") + title + QLatin1Char('\t') + moneyCell(amount));
        put(r, 2, linePic10->picture());
        put(r, 4, linePic10->picture());
    };

    Money global;
    const int accounts = slow4groupSize(branch, kAccountGroup);
    QString tag = QStringLiteral("DokIddkZal");
    for (int n = 1; n <= accounts; ++n) {
        const QString name
            = slow4getText(branch, kAccountGroup, n, kEntryText).trimmed() + QString(20, QLatin1Char(' '));
        const QString key = dbf4keyDokIddkNal(branch, contractorId, n, QString(), QString());
        const Money over = nal4GetNadplata(branch, contractorId, n);
        // Both ends of the range are the same key, so the walk stays on this contractor's account
        // n. A result other than 0 means there is no document to show.
        std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, key, key);
        if (r == 0) {
            row(QString());
            row(QStringLiteral("Rozliczenie\tkonta\t") + name);
            separator();
            verticals(row(QStringLiteral("Termin   \t  Płatność\tKwota       \tDo zapłaty   \t             Opis")));
            separator();
            Money total, overdue;
            for (; r == 0; r = z4skip(hDokument, 1)) {
                const Money amount = nal4Kwota();
                const Money paid = nal4Splata();
                const Money open = amount - paid;
                const QString dueText = z4readStr(hDokument, F_DK_CDATAP);
                const int due = dueText.toInt();
                // A document without a due date is never late, and one due today is not late yet.
                const bool late = !dueText.isEmpty() && due < today;
                total += open;
                if (late) overdue += open;
                QString number = QStringLiteral("za ") + z4readStr(hDokument, F_DK_NUMER);
                if (z4readStr(hDokument, F_DK_RDOK) == QLatin1String("$")) number += z4readStr(hDokument, F_DK_NUMER2);
                const QString payment
                    = slow4getText(branch, kPaymentGroup, int(z4readLong(hDokument, F_DK_PLATNOSC)), kEntryText)
                          .trimmed();
                const int d
                    = row(fm4dateShort(fmValue(due)) + QLatin1Char('\t') + payment + QLatin1Char('\t')
                          + moneyCell(amount) + QLatin1Char('\t') + moneyCell(open) + QLatin1Char('\t') + number);
                verticals(d);
                // Of 500 with 200 paid, 300 stays open. Once late it takes mark 1, with nothing
                // paid mark 2; a document that is not late takes mark 0 whatever was paid.
                put(d, 0, mag->graphicCell(late ? (paid.isZero() ? 2 : 1) : 0));
            }
            const int under = row(QString());
            for (int c = 0; c < kCols; ++c)
                if (c != kColPay) put(under, c, linePic1->picture());
            grid->setRowHeight(under, 30);
            totals(QStringLiteral("Razem "), total);
            totals(QStringLiteral("w tym zaległe "), overdue);
            totals(QStringLiteral("nadpłata "), over);
            const int closing = row(QString());
            put(closing, 2, linePic2->picture());
            put(closing, 3, linePic2->picture());
            grid->setRowHeight(closing, 60);
            // Overpayments lower the balance: 300 open and 50 overpaid add 250.
            global += total - over;
        } else if (!over.isZero()) {
            row(QString());
            row(QStringLiteral("Nadpłata\tna koncie\t") + name + QLatin1Char('\t') + moneyCell(over));
            global -= over;
        }
    }
    // Lifts the range, so that it no longer limits the document table.
    z4setRange(hDokument, RANGE_NONE, tag, QString(), QString());
    // The balance is known only after the last account, so its row is inserted at index 1, above
    // everything added so far. A zero balance gets no row.
    if (!global.isZero())
        grid->addItem(QStringLiteral("        Saldo\t(należności)    \tglobalnie   \t") + moneyCell(global), 1);
    while (grid->rows() < kMinRows) grid->addItem(QString());
    // From here on cell changes count again; the starting cell lies in column 0, where no sum is
    // shown.
    filling = false;
    grid->setRow(1);
    grid->setCol(0);
    grid->setTopRow(1);
    grid->setLeftCol(0);
    grid->setSelStartRow(1);
    grid->setSelEndRow(1);
    grid->setSelStartCol(0);
    grid->setSelEndCol(0);
}

PaqFrm& paqFrm()
{
    if (!g_form) g_form = new PaqFrm;
    return *g_form;
}

// Asks without making the window, which paqFrm would do.
bool paqFrmExists() { return !g_form.isNull(); }

void Roz_Show(int options)
{
    PaqFrm& f = paqFrm();
    f.load();
    if (f.shown) {
        if (f.visible()) ut7bringToFront(f);
    } else {
        f.shown = true;
        // Loading has put the window in the corner through place, so the saved position is set
        // after it.
        f.move(f.savedLeft, f.savedTop, f.width(), f.savedHeight);
        // With option bit 2 the window stays unseen for now; Roz_Update shows it once it has been
        // filled.
        if (!(options & 2)) ut7showForm(f, 0);
        g4holdEditor();
    }
    f.options = options;
    f.setWidth(kWidth);
}

void Roz_Update(std::int32_t contractorRec)
{
    if (!g_form || !g_form->shown) return;
    PaqFrm& f = *g_form;
    // 0 hides the window, a positive number selects that record and a negative one asks for the
    // present contractor to be read again. While 15 is shown, another 15 does nothing but -1 fills
    // the grid anew; with no contractor yet, -1 does nothing.
    if (contractorRec == 0) {
        Roz_Hide();
        return;
    }
    if (contractorRec == f.contractorRec) return;
    if (contractorRec < 0) {
        if (f.contractorRec == 0) return;
        contractorRec = f.contractorRec;
    }
    f.contractorRec = contractorRec;
    if (hOsoby != 0 && hDokument != 0) {
        const forms::WaitCursor wait;
        // The states of both tables are held over this block, since z4go, followMerges and fill
        // move their records and the document range.
        const db4KeepState keepOsoby(hOsoby);
        const db4KeepState keepDok(hDokument);
        if (z4go(hOsoby, contractorRec) == 0) {
            f.branch = z4readChars(hOsoby, F_OS_IDLAN);
            // Has to run before the captions are read, so that they show the final contractor and
            // not the merged one.
            followMerges();
            f.osoba->setCaption(QStringLiteral("(") + QString::number(z4readLong(hOsoby, F_OS_INDEKS))
                                + QStringLiteral(") ") + z4readStr(hOsoby, F_OS_NAZWA));
            QString text = z4readStr(hOsoby, F_OS_KODMIASTO) + QStringLiteral(", ") + z4readStr(hOsoby, F_OS_ULNR);
            const QString tel = z4readStr(hOsoby, F_OS_TEL), kod = z4readStr(hOsoby, F_OS_KOD);
            if (!tel.isEmpty()) text += QStringLiteral(", tel. ") + tel;
            if (!kod.isEmpty()) text += QStringLiteral(" (") + kod + QLatin1Char(')');
            f.opis->setCaption(text);
            // The lowest bit of the first digit of FLAGS marks a blocked contractor: 1 and 3 show
            // the lock, 2 does not.
            const bool blocked = db4digitValue(z4readChars(hOsoby, F_OS_FLAGS).left(1)) & 1;
            f.lockPic->setVisible(blocked);
            const int x = f.lockPic->left();
            // The margin is the same on both sides. With the lock shown the name starts after it
            // and is narrower by the lock's width and a gap of 60, so its right edge stays in
            // place.
            const int full = f.header->width() - 2 * x;
            if (blocked)
                f.osoba->move(x + f.lockPic->width() + 60, f.osoba->top(), full - f.lockPic->width() - 60);
            else
                f.osoba->move(x, f.osoba->top(), full);
            f.fill(z4readLong(hOsoby, F_OS_IDDK));
        }
    }
    // The postponed showing for option bit 2, after the grid has its rows.
    if ((f.options & 2) && !f.visible()) ut7showForm(f, 1);
}

void Roz_Hide()
{
    if (!g_form || !g_form->shown) return;
    PaqFrm& f = *g_form;
    // The place is noted before hiding, for the next Roz_Show and for Roz_WriteIni.
    f.savedHeight = f.height();
    f.savedTop = f.top();
    f.savedLeft = f.left();
    f.hide();
    f.shown = false;
    // Without this, the next Roz_Update with the same record would take it as already shown and
    // leave the old rows.
    f.contractorRec = 0;
}

// Tells whether the window is in use, which is also true while it waits unseen for its first
// contractor.
bool Roz_GetVisible() { return g_form && g_form->shown; }

void Roz_ReadIni(const QString& iniFile, const QString& section)
{
    // Makes the window if there is none, because the saved place is kept in its fields.
    PaqFrm& f = paqFrm();
    auto read = [&](const char* key, int& value) {
        bool ok = false;
        const int v = ini::readString(iniFile, section, QString::fromLatin1(key), QString()).trimmed().toInt(&ok);
        // A missing or unreadable number leaves the value the field already has.
        if (ok) value = v;
    };
    read("Roz_PosTop", f.savedTop);
    read("Roz_PosLeft", f.savedLeft);
    read("Roz_PosHeight", f.savedHeight);
}

void Roz_WriteIni(const QString& iniFile, const QString& section)
{
    // Nothing is written when the window was never made, so the settings keep their old values.
    if (!g_form) return;
    PaqFrm& f = *g_form;
    // An open window is measured now; for a hidden one the values noted by Roz_Hide or read from
    // the settings are written.
    if (f.shown) {
        f.savedHeight = f.height();
        f.savedTop = f.top();
        f.savedLeft = f.left();
    }
    ini::writeString(iniFile, section, QStringLiteral("Roz_PosTop"), QString::number(f.savedTop));
    ini::writeString(iniFile, section, QStringLiteral("Roz_PosLeft"), QString::number(f.savedLeft));
    ini::writeString(iniFile, section, QStringLiteral("Roz_PosHeight"), QString::number(f.savedHeight));
    // Written as 0 even while the window is open.
    ini::writeString(iniFile, section, QStringLiteral("Roz_State"), QStringLiteral("0"));
}

// Deleting null does nothing, and the pointer clears itself, so the next paqFrm makes a fresh
// window.
void paqFrmResetForTests() { delete g_form.data(); }
