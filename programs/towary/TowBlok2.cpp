/*
 * Lets the operator set four block marks for one goods item in each warehouse and keeps them as
 * one letter per warehouse. tw_Lock starts a row edit on the goods grid and calls tw_LockWindow,
 * which hands the goods id to the window through the hidden label ActIdt; its change handler has
 * ReadLockGrid turn the stored letters into marks. Until OK the changes live only in the grid's
 * cells. tw_LockWindow then folds each row back into a letter and stores it, and tw_Lock sets or
 * clears one bit in the goods flags, depending on whether any mark is left.
 */
#include "programs/towary/TowBlok2.h"

#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/TowPrzec.h"
#include "programs/towary/TowSel.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "trade/warehouse_services.h"

#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <memory>

namespace {

constexpr int kTowBlok2Number = 12;
constexpr int kBlockMinHeight = 3000;
// The marks' columns and their bits: S 2, Z 1, MR 4, MP 8.
constexpr int kMarkBits[4] = {2, 1, 4, 8};

// The window's place within the run: height, left and top (no height: centred at the
// first use).
struct Place {
    int height = 0, left = 0, top = 0;
};
Place g_place;

// A mark's picture: an open or a closed padlock, as wide as the mark column.
QPixmap lockPicture(bool set)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor c = set ? QColor(176, 0, 0) : QColor(150, 150, 150);
    g.setPen(QPen(c, 1.6));
    g.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, so 180 * 16 is a half circle.
    if (set)
        g.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    else
        g.drawArc(QRectF(7.5, 0.5, 7, 8), 0, 180 * 16);
    g.drawLine(QPointF(set ? 4.5 : 14.5, 5.5), QPointF(set ? 4.5 : 14.5, 7.5));
    g.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    g.setPen(Qt::NoPen);
    g.setBrush(c);
    g.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    return p;
}

QPixmap blockLogo()
{
    QPixmap p(36, 36);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 3));
    g.drawArc(QRectF(9, 3, 18, 20), 0, 180 * 16);
    g.drawLine(9, 13, 9, 17);
    g.drawLine(27, 13, 27, 17);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(QColor(200, 150, 40));
    g.drawRoundedRect(QRectF(5, 16, 26, 18), 3, 3);
    g.setBrush(QColor(64, 64, 64));
    g.drawEllipse(QRectF(16, 21, 4, 4));
    g.drawRect(QRectF(17, 24, 2, 6));
    return p;
}

// The block letter of a set of bits: "" for none.
QString letterOf(int bits) { return bits == 0 ? QString() : QString(QChar(64 + bits)); }

// The bits of a block letter: 0 for an empty one and "_".
int bitsOf(const QString& letter)
{
    if (letter.isEmpty() || letter.at(0) == QLatin1Char('_')) return 0;
    // The letter's distance from the character before A is the sum of the bits: A is 1, and K is
    // 11, that is 8 + 2 + 1, or MP, S and Z. letterOf does the reverse.
    const int v = letter.at(0).unicode() - 64;
    // Anything outside A to O counts as no block: P would give 16 and a small a 33.
    return v > 0 && v < 16 ? v : 0;
}

} // namespace

TowBlok2::TowBlok2() : Form(QStringLiteral("TowBlok2"))
{
    setCaption(QStringLiteral("Zmiana blokowania towaru"));
    setBorderStyle(forms::borderStyle::Sizable);
    setControlBox(false);
    setKeyPreview(true);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 5280, 3600);
    Opis = add<forms::Label>(QStringLiteral("Opis"), -1, Panel0);
    Opis->setWordWrap(true);
    Opis->move(120, 75, 5040, 495);
    const char* heads[3] = {"Nazwa magazynu", "Blokady   ", "Nr mag."};
    const int headX[3] = {660, 3870, 90};
    for (int i = 0; i < 3; ++i) {
        TabOpis[size_t(i)] = add<forms::Label>(QStringLiteral("TabOpis"), i, Panel0);
        TabOpis[size_t(i)]->setCaption(QString::fromUtf8(heads[i]));
        TabOpis[size_t(i)]->move(headX[i], 630, i == 0 ? 3000 : i == 2 ? 570 : 1200, 240);
    }
    LockGrid = add<forms::Grid>(QStringLiteral("LockGrid"), -1, Panel0);
    // The leading T is what the key handler below recognises the grid by, so it has to stay first
    // in the tag.
    LockGrid->setTag(QStringLiteral("T <P 0>"));
    LockGrid->move(120, 885, 5040, 2100);
    const char* keys[5] = {"&Blokuj/odblokuj wszystkie", "&S", "&Z", "MR", "MP"};
    for (int i = 0; i < 5; ++i) {
        FillKey[size_t(i)] = add<forms::CommandButton>(QStringLiteral("FillKey"), i, Panel0);
        FillKey[size_t(i)]->setCaption(QString::fromUtf8(keys[i]));
        FillKey[size_t(i)]->setTabStop(false);
        FillKey[size_t(i)]->move(i == 0 ? 120 : 3000 + (i - 1) * 540, 3015, i == 0 ? 2700 : 510, 285);
        // The index goes to fill as it is: 0 stands for all four mark columns, 1 to 4 for a single
        // one.
        FillKey[size_t(i)]->onClick = [this, i] { fill(i); };
    }
    for (int i = 0; i < 2; ++i) {
        LockPic[size_t(i)] = add<forms::Image>(QStringLiteral("LockPic"), i);
        // The two pictures are drawn once and kept in hidden images, the open padlock at 0 and the
        // closed one at 1, where setMark takes them for each cell.
        LockPic[size_t(i)]->setPicture(lockPicture(i == 1));
        LockPic[size_t(i)]->setVisible(false);
    }
    ActIdt = add<forms::Label>(QStringLiteral("ActIdt"));
    ActIdt->setVisible(false);
    tw_AddCloseButtons(*this, QStringLiteral("FB<C=OK><K KEY_RETURN,1><M 9,1><H 181><-180>"),
                       QStringLiteral("FB<C=CANCEL><K KEY_ESCAPE,0><M 1,1><H 180><- 180>"), msgFBut, msgFBut1, RetKey,
                       KeyCode);
    Logo = tw_AddLogoAndHelp(*this, blockLogo(), QStringLiteral("58,180"));
    fr7setupForm(*this, kTowBlok2Number);
    // Space and Enter on the grid are the window's own; the rest go to the framework.
    onKeyDown = [this](int& key, int& shift) {
        forms::Control* active = activeControl();
        if ((key == 32 || key == 13) && active && active->tag().startsWith(QLatin1Char('T'))) {
            // Space changes the mark and stays, Enter changes it and moves on to the next one.
            // Enter also appears in the OK button's tag, so the key is zeroed to keep it from
            // going further.
            ToggleLockCell(key == 13);
            key = 0;
            return;
        }
        fr7keyDown(*this, key, shift);
    };
    LockGrid->onClick = [this] { ToggleLockCell(false); };
    ActIdt->onChange = [this] { ReadLockGrid(ActIdt->caption().trimmed().toInt()); };
    onResize = [this] {
        // The moves below can raise the event again, and the flag keeps the handler from calling
        // itself.
        if (resizing_ || windowState() == 1) return;
        resizing_ = true;
        const int inner = tw_FitResizedWindow(*this, *Panel0, msgFBut->width(), kBlockMinHeight, *Logo);
        // The buttons stay 300 above the inner bottom edge and the grid ends 30 above them. An
        // inner height of 3315 gives the buttons a top of 3015 and the grid a height of 3315 - 300
        // - 885 - 30 = 2100, as placed above.
        for (forms::CommandButton* k : FillKey) k->move(k->left(), inner - 300);
        LockGrid->setHeight(std::max(300, inner - 300 - LockGrid->top() - 30));
        resizing_ = false;
    };
    move(0, 0, 6600, 3600);
    onLoad = [this] {
        // The OK button's face: row 1 of the program's strip 9.
        tw_LoadStripWindow(*this, *Panel0, {msgFBut, msgFBut1}, *Logo, 150, false);
        forms::WaitCursor hourglass;
        InitLockGrid();
    };
    onUnload = [this](int&) { kb7formUnload(*this); };
}

void TowBlok2::InitLockGrid()
{
    forms::Grid& g = *LockGrid;
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setCols(8);
    g.setRows(1);
    // Columns 0 and 1 are almost invisible, the second of them holding the stored letter. Then
    // come the warehouse number, its name and the four marks in the order of kMarkBits.
    const int widths[8] = {1, 1, 450, 3300, 240, 240, 240, 240};
    for (int c = 0; c < 8; ++c) g.setColWidth(c, widths[c]);
    g.setColAlignment(2, 1);
    mag4SetOrder(true);
    int cursor = 1;
    std::int32_t idm = 0, number = 0;
    // The cursor is passed from call to call, and an empty name ends the list.
    for (QString name = mag4Next(cursor, idm, number); !name.isEmpty(); name = mag4Next(cursor, idm, number))
        g.addItem(QStringLiteral("0\t\t") + QString::number(number) + QLatin1Char('\t') + name);
    // The empty starting row goes only when warehouses were added after it, so the grid has at
    // least one row for the cursor.
    if (g.rows() > 1) g.removeItem(0);
    g.setRow(0);
    g.setCol(3);
}

// A mark is kept twice in its cell: the text "1" or "0" is the state the other methods read, the
// picture is what the operator sees.
void TowBlok2::setMark(int row, int col, bool on)
{
    forms::Grid& g = *LockGrid;
    // Text and picture go to the current cell, so the cursor is moved there and put back. The
    // loops in fill and ReadLockGrid rely on that.
    const int r = g.row(), c = g.col();
    g.setRow(row);
    g.setCol(col);
    g.setText(on ? QStringLiteral("1") : QStringLiteral("0"));
    g.setPicture(LockPic[on ? 1 : 0]->picture());
    g.setRow(r);
    g.setCol(c);
}

void TowBlok2::ReadLockGrid(std::int32_t goods)
{
    if (goods <= 0 || hTowHurt == 0) return;
    const dbHndl h = hTowHurt;
    const QString branch = fl4.branchId;
    if (z4readLong(h, F_IDT) != goods || z4eof(h) != 0) {
        QString tag = QStringLiteral("ThIDT");
        if (z4seek(h, tag, dbf4keyThIDT(branch, goods)) != 0) return;
    }
    Opis->setCaption(tw_GoodsDescription());
    forms::Grid& g = *LockGrid;
    g.setRedraw(false);
    for (int row = 0; row < g.rows(); ++row) {
        std::int32_t idm = 0, number = g.cellText(row, 2).trimmed().toInt();
        QString name;
        QString letter;
        // The grid holds the warehouse number, while the block is stored under the warehouse id,
        // so the id is looked up first. A warehouse that isn't found shows no marks.
        if (number > 0 && mag4Find(branch, idm, number, name) == 0) letter = tm4Blok(branch, idm, goods);
        g.setRow(row);
        g.setCol(1);
        g.setText(letter);
        const int bits = bitsOf(letter);
        // The letter F is 6, that is 2 + 4, and closes the padlocks in columns 4 and 6, S and MR.
        for (int k = 0; k < 4; ++k) setMark(row, 4 + k, (bits & kMarkBits[k]) != 0);
    }
    g.setRow(0);
    // The cursor starts on the name, where ToggleLockCell does nothing, so a first Space or Enter
    // can't change a mark by accident.
    g.setCol(3);
    g.setRedraw(true);
}

void TowBlok2::ToggleLockCell(bool moveOn)
{
    forms::Grid& g = *LockGrid;
    const int row = g.row(), col = g.col();
    if (col < 4 || col > 7) return;
    setMark(row, col, g.cellText(row, col) != QLatin1String("1"));
    if (!moveOn) return;
    // Enter runs through the marks from left to right: after column 7 comes column 4 of the next
    // row, and on the last row the cursor stays where it is.
    if (col < 7) {
        g.setCol(col + 1);
    } else if (row + 1 < g.rows()) {
        g.setRow(row + 1);
        g.setCol(4);
    }
}

void TowBlok2::fill(int key)
{
    forms::Grid& g = *LockGrid;
    const int row = g.row(), col = g.col();
    // Button 3 works on column 6 alone, button 0 on columns 4 to 7.
    const int first = key == 0 ? 4 : key + 3;
    const int last = key == 0 ? 7 : key + 3;
    // One cell decides for the whole area: the first column concerned in the cursor's row. If it
    // is open, every cell is closed, otherwise every cell is opened, whatever mixture there was
    // before.
    const bool on = g.cellText(row, first) == QLatin1String("0");
    g.setRedraw(false);
    for (int r = 0; r < g.rows(); ++r)
        for (int c = first; c <= last; ++c) setMark(r, c, on);
    g.setRow(row);
    g.setCol(col);
    g.setRedraw(true);
    g.setFocus();
}

void tw_LockWindowResetForTests() { g_place = Place(); }

bool tw_LockWindow(bool& anyBlocked, const QString& branch, std::int32_t goods)
{
    anyBlocked = false;
    if (goods < 1) return false;
    auto f = std::make_unique<TowBlok2>();
    f->load();
    // The caption is emptied first so that setting the id counts as a change and fills the grid.
    f->ActIdt->setCaption(QString());
    f->ActIdt->setCaption(QString::number(goods));
    if (g_place.height > 0)
        f->move(g_place.left, g_place.top, f->width(), std::max(kBlockMinHeight, g_place.height));
    else
        f->move((forms::Screen::width() - f->width()) / 2, (forms::Screen::height() - f->height()) / 2);
    ut7showForm(*f, 1);
    // The place is kept after a cancel as well as after OK, and is read while the window still
    // exists.
    g_place = {f->height(), f->left(), f->top()};
    const bool ok = f->KeyCode->caption() == QLatin1String("OK");
    if (ok) {
        forms::WaitCursor hourglass;
        forms::Grid& g = *f->LockGrid;
        for (int row = 0; row < g.rows(); ++row) {
            std::int32_t idm = 0, number = g.cellText(row, 2).trimmed().toInt();
            QString name;
            // A row whose warehouse can't be found is reported and left out, and the remaining
            // rows are still stored.
            if (number <= 0 || mag4Find(branch, idm, number, name) != 0 || idm <= 0) {
                ib7msg(QStringLiteral("Zapis danych o blokowaniu: problem ze znalezieniem magazynu..."), 0);
                continue;
            }
            int bits = 0;
            for (int k = 0; k < 4; ++k)
                if (g.cellText(row, 4 + k).trimmed() != QLatin1String("0")) bits |= kMarkBits[k];
            if (bits) anyBlocked = true;
            // S and MP give 2 + 8 = 10 and so the letter J. Rows without marks are passed on too,
            // with an empty letter, so that an unlocking is stored like a locking.
            tm4SetBlok(branch, idm, goods, letterOf(bits));
        }
    }
    tw_CloseModal(f);
    if (MVTblFrm* w = twWindow())
        if (w->DTable1) w->DTable1->refresh();
    return ok;
}

void tw_Lock()
{
    if (!a4checkRight(11)) return;
    forms::Grid* g = tw_GoodsGrid();
    // Without a grid the record number becomes 0, and the command ends before a row edit is
    // started.
    const int row = g ? g->row() : 0;
    const std::int32_t rec = g ? g4rowRecNo(twGoodsTable, row) : 0;
    if (rec <= 0) return;
    if (g4startRowEdit(twGoodsTable, row) < 0) return;
    const dbHndl h = hTowHurt;
    const bool picked = tw_PickedListShown();
    // If the goods record can't be reached the window isn't opened, but the code goes on to the
    // end, where the row edit is finished.
    bool onGoods = picked ? tw_PickedGoods() : z4go(h, rec) == 0;
    const std::int32_t goods = onGoods ? z4readLong(h, F_IDT) : 0;
    const QString branch = onGoods ? z4readStr(h, F_IDLAN) : QString();
    bool any = false;
    if (onGoods && tw_LockWindow(any, branch, goods)) {
        // The goods record is held by the row edit; a picked list's row holds its own
        // record, so the goods record is locked for the write.
        if (!picked || [&] {
                std::int32_t r = z4recNo(h);
                return z4lockWait(h, r, 3) == 0;
            }()) {
            if (picked)
                tw_PickedGoods();
            else
                z4go(h, rec);
            const QString flags = z4readStr(h, F_FLAGS);
            const std::int16_t digit = flags.isEmpty() ? 0 : db4digitValue(flags.left(1));
            // Only bit 1 changes: with a mark left 10 becomes 11, without one 11 becomes 10, and
            // the other bits stay as they were.
            const std::int16_t now = any ? std::int16_t(digit | 1) : std::int16_t(digit & ~1);
            // Empty flags become "0" so that there is a first character to replace. The characters
            // after it are written back unchanged.
            QString written = flags.isEmpty() ? QStringLiteral("0") : flags;
            written.replace(0, 1, db4digitChar(now));
            z4writeStr(written, h, F_FLAGS);
            // The row's write below writes the goods record with its flags; a flush now
            // would let the row edit's lock go.
            if (picked) z4flush(h);
        }
    }
    twHookState().rowChanged = false;
    // This is reached after a cancel too, because the row edit begun above has to be finished in
    // either case.
    g4flushRow(twGoodsTable);
    g4paintRow(twGoodsTable, rec, row);
    TInfo_Update(0, false, 0);
    g4holdEditor();
}
