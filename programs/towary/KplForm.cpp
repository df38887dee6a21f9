/*
 * Shows one goods item as a kit in a modal window and lets the operator change its components.
 * tw_Kit starts a row edit on the goods grid and writes the goods id into the hidden label ActIdt,
 * whose change handler fills both grids through ReadTowGrid. The component tree is built by
 * recursion in TreeAddTow, the list of containing kits by KplAddTow. Button commands reach
 * tw_KitCommand, which finds the window through g_open, calls a kit service and has the window
 * filled again. Once the window closes, tw_Kit updates the flags of the goods record and flushes
 * the row.
 */
#include "programs/towary/KplForm.h"

#include "programs/towary/AA_EVNT.h"
#include "programs/towary/AA_THTMP.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/TowPrzec.h"
#include "programs/towary/TowSel.h"

#include "uiext/MVTblFrm.h"
#include "views/MV_G4.h"
#include "views/g4editor.h"

#include "trade/T3_TM.h"
#include "trade/warehouse_services.h"

#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"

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
#include <vector>

namespace {

constexpr int kKplFormNumber = 8;
constexpr int kKitMinHeight = 4200;
constexpr int kGlyphWidth = 13;
// TOW_KPL fields.
enum : int { F_KP_IDLAN = 1, F_KP_IDT = 2, F_KP_IDTK = 3, F_KP_ILOSC = 4 };

KplForm* g_open = nullptr; // the window while "=KOMPLET" shows it
std::int32_t g_held = 0; // the goods record the row edit holds meanwhile (0 on a picked list)

// The kit services write the kit's and the components' goods cards with a flush, which
// lets every lock of the goods table go: the kit's record is held again at once.
void holdAgain()
{
    if (g_held <= 0 || hTowHurt == 0) return;
    db4KeepState keep(hTowHurt);
    // The calls below get a copy, so g_held keeps its number whatever they do with their argument.
    std::int32_t rec = g_held;
    if (z4go(hTowHurt, rec) == 0) z4lockWait(hTowHurt, rec, 3);
}

QString idKey(const QString& branch, std::int32_t id)
{
    // The id is padded to seven digits, so 42 gives the branch followed by 0000042. kitRecords
    // compares keys by prefix, and without the padding the key of 12 would also match that of 123.
    return branch + QStringLiteral("%1").arg(id, 7, 10, QLatin1Char('0'));
}

// The kit records of a tag for the goods item, in tag order.
std::vector<std::int32_t> kitRecords(const QString& tag, const QString& branch, std::int32_t goods)
{
    // The record numbers are gathered before anything is done with them, because the callers move
    // the same kit table while they work through the list, and a walk along the tag would lose its
    // place.
    std::vector<std::int32_t> recs;
    const dbHndl k = hTowKpl;
    if (k == 0) return recs;
    db4KeepState keep(k);
    const QString key = idKey(branch, goods);
    QString t = tag;
    // The seek stops on the first record of the key and the walk ends at the first key with
    // another prefix, at the end of the table or on an error. A goods item without kit records
    // gives an empty list.
    for (std::int16_t rc = z4seek(k, t, key); rc == 0 && z4eof(k) == 0 && z4keyValue(k).startsWith(key);
         rc = z4skip(k, 1))
        if (!z4deleted(k)) recs.push_back(z4recNo(k));
    return recs;
}

// A goods record by its id, the table left on it: false when there is none.
bool seekGoods(const QString& branch, std::int32_t goods)
{
    QString tag = QStringLiteral("ThIDT");
    return z4seek(hTowHurt, tag, dbf4keyThIDT(branch, goods)) == 0;
}

// Draws one cell of a tree row. The vertical lines run over the whole height, so they join with
// the cells above and below, and the branches of 4 and 5 run to the right edge, where the next
// cell begins.
void drawGlyph(QPainter& p, QChar digit, int x, int h)
{
    const QColor line(128, 128, 128);
    const int mid = x + 6;
    const int cy = h / 2;
    p.setPen(QPen(line, 1, Qt::DotLine));
    switch (digit.unicode()) {
        case u'3': p.drawLine(mid, 0, mid, h); break;
        case u'4':
            p.drawLine(mid, 0, mid, h);
            p.drawLine(mid, cy, x + kGlyphWidth, cy);
            break;
        case u'5':
            p.drawLine(mid, 0, mid, cy);
            p.drawLine(mid, cy, x + kGlyphWidth, cy);
            break;
        case u'0':
            p.setPen(QColor(64, 64, 64));
            p.setBrush(Qt::white);
            p.drawRect(x + 2, cy - 5, 8, 10);
            p.drawLine(x + 4, cy - 2, x + 8, cy - 2);
            p.drawLine(x + 4, cy + 1, x + 8, cy + 1);
            break;
        case u'1':
            p.setPen(QColor(96, 64, 0));
            p.setBrush(QColor(240, 200, 80));
            p.drawRect(x + 1, cy - 5, 11, 10);
            p.drawLine(x + 1, cy - 2, x + 12, cy - 2);
            p.drawLine(x + 6, cy - 5, x + 6, cy - 2);
            break;
        default: break; // 6: an empty gap after a last branch
    }
    p.setBrush(Qt::NoBrush);
}

QPixmap kitLogo()
{
    QPixmap p(36, 36);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(96, 64, 0));
    g.setBrush(QColor(240, 200, 80));
    g.drawRect(QRectF(8, 3, 20, 12));
    g.setBrush(QColor(180, 210, 250));
    g.drawRect(QRectF(2, 21, 13, 12));
    g.drawRect(QRectF(21, 21, 13, 12));
    g.setPen(QPen(QColor(96, 96, 96), 1.5));
    g.drawLine(QPointF(18, 15), QPointF(18, 18));
    g.drawLine(QPointF(8, 18), QPointF(28, 18));
    g.drawLine(QPointF(8, 18), QPointF(8, 21));
    g.drawLine(QPointF(28, 18), QPointF(28, 21));
    return p;
}

} // namespace

// The first digit of the path is the component's own glyph but is drawn last. For "035" the loop
// draws 3 at x 0 and 5 at x 13, then 0 follows at x 26, in a picture 39 pixels wide.
QPixmap tw_TreePicture(const QString& path, int height)
{
    // Both sizes are at least one unit, since a QPainter can't draw on an empty pixmap.
    QPixmap pic(std::max(1, int(path.size())) * kGlyphWidth, std::max(1, height));
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    int x = 0;
    for (int i = 1; i < path.size(); ++i, x += kGlyphWidth) drawGlyph(p, path.at(i), x, height);
    if (!path.isEmpty()) drawGlyph(p, path.at(0), x, height);
    return pic;
}

KplForm::KplForm() : Form(QStringLiteral("KplForm"))
{
    setCaption(QStringLiteral("Definiowanie kompletów towarów"));
    setBorderStyle(forms::borderStyle::Sizable);
    setControlBox(false);
    Panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    Panel0->move(0, 0, 5280, 4800);
    Opis = add<forms::Label>(QStringLiteral("Opis"), -1, Panel0);
    Opis->setWordWrap(true);
    Opis->move(120, 75, 5040, 495);
    TowGrid = add<forms::Grid>(QStringLiteral("TowGrid"), -1, Panel0);
    TowGrid->setTag(QStringLiteral("<P 0>"));
    TowGrid->move(120, 630, 5040, 2400);
    KplGrid = add<forms::Grid>(QStringLiteral("KplGrid"), -1, Panel0);
    KplGrid->setTag(QStringLiteral("<P 0>"));
    KplGrid->move(120, 3180, 5040, 1530);
    const char* tags[4] = {"FB<C=OK><K KEY_RETURN,1><M 1,0>", "FB<C=KPL_DODAJ><M 9,3>", "FB<C=KPL_USUN><M 9,4>",
                           "FB<C=KPL_ILOSC><M 9,5>"};
    for (int i = 0; i < 4; ++i) {
        msgFBut[size_t(i)] = add<forms::Image>(QStringLiteral("msgFBut"), i);
        msgFBut[size_t(i)]->setTag(QString::fromLatin1(tags[i]));
    }
    ActIdt = add<forms::Label>(QStringLiteral("ActIdt"));
    ActIdt->setVisible(false);
    KeyCode = add<forms::Label>(QStringLiteral("KeyCode"));
    KeyCode->setCaption(QStringLiteral("Key"));
    KeyCode->setVisible(false);
    Logo = tw_AddLogoAndHelp(*this, kitLogo(), QStringLiteral("58,146"));
    fr7setupForm(*this, kKplFormNumber);
    // The caption is the window's input: whoever sets a goods id here starts the reading of both
    // grids. An empty caption converts to 0, which ReadTowGrid ignores.
    ActIdt->onChange = [this] { ReadTowGrid(ActIdt->caption().trimmed().toInt()); };
    onResize = [this] {
        // The moves below can raise the resize event again, and the flag stops that recursion.
        if (resizing_ || windowState() == 1) return;
        resizing_ = true;
        const int inner = tw_FitResizedWindow(*this, *Panel0, msgFBut[0]->width(), kKitMinHeight, *Logo);
        // The lower grid keeps its height and sticks to the bottom, and the tree takes what is
        // left, at least 600. With an inner height of 4800 the lower grid's top is 4800 - 90 -
        // 1530 = 3180 and the tree's height 3180 - 630 - 150 = 2400, the values set above.
        KplGrid->move(KplGrid->left(), inner - 90 - KplGrid->height());
        TowGrid->setHeight(std::max(600, KplGrid->top() - TowGrid->top() - 150));
        resizing_ = false;
    };
    move(0, 0, 6600, 4800);
    onLoad = [this] {
        // The add, remove and quantity faces: rows 3 to 5 of the program's strip 9.
        tw_LoadStripWindow(*this, *Panel0, {msgFBut.begin(), msgFBut.end()}, *Logo, 150, true, 240);
        forms::WaitCursor hourglass;
        InitKplGrids();
    };
    onUnload = [this](int&) { kb7formUnload(*this); };
}

void KplForm::InitKplGrids()
{
    forms::Grid& t = *TowGrid;
    t.setCols(4);
    t.setRows(3);
    t.setFixedRows(1);
    t.setFixedCols(1);
    // Column 0 is almost invisible: it carries the record and component numbers that tw_KitCommand
    // needs, not anything to read.
    const int widths[4] = {1, 3060, 900, 600};
    const char* heads[4] = {"", "Nazwy towarów - składników", "Ilości", "JM "};
    for (int c = 0; c < 4; ++c) {
        t.setColWidth(c, widths[c]);
        if (c > 0) t.setFixedAlignment(c, 2);
    }
    t.setColAlignment(2, 1);
    t.addItem(QString::fromUtf8(heads[0]) + QLatin1Char('\t') + QString::fromUtf8(heads[1]) + QLatin1Char('\t')
                  + QString::fromUtf8(heads[2]) + QLatin1Char('\t') + QString::fromUtf8(heads[3]),
              0);
    // The heading went in as row 0 and pushed the old heading row down to 1. Removing that one
    // brings the grid back to three rows, and the lower grid is treated the same way.
    t.removeItem(1);
    forms::Grid& k = *KplGrid;
    k.setCols(2);
    k.setRows(2);
    k.setFixedRows(1);
    k.setFixedCols(0);
    k.setColWidth(0, 1000);
    k.setColWidth(1, 3600);
    k.setFixedAlignment(0, 1);
    k.addItem(QStringLiteral("Numery i \tnazwy towarów - kompletów z danym towarem"), 0);
    k.removeItem(1);
}

void KplForm::ReadTowGrid(std::int32_t goods)
{
    if (goods <= 0 || hTowHurt == 0) return;
    forms::Grid& t = *TowGrid;
    forms::Grid& k = *KplGrid;
    // Redrawing is off while the rows change, so every way out from here on has to switch it on
    // again for both grids.
    t.setRedraw(false);
    k.setRedraw(false);
    // Emptied to the heading and two empty rows, and to the heading and one.
    t.setRows(1);
    t.setRows(3);
    k.setRows(1);
    k.setRows(2);
    const dbHndl h = hTowHurt;
    const QString branch = fl4.branchId;
    // The seek is left out when the table already stands on the item. If the item can't be found,
    // the window stays with emptied grids.
    if ((z4readLong(h, F_IDT) != goods || z4eof(h) != 0) && !seekGoods(branch, goods)) {
        t.setRedraw(true);
        k.setRedraw(true);
        return;
    }
    Opis->setCaption(tw_GoodsDescription());
    // Row 0 is the heading. The counter must start over before the tree is built, because
    // TreeAddTowRow takes its target row from it.
    nextRow_ = 1;
    // The two tags look at the same table from opposite ends: KplIDTK finds the records in which
    // the item is the kit, KplIDT those in which it is a component. The item itself starts the set
    // of ids on the path.
    const std::vector<std::int32_t> parts = kitRecords(QStringLiteral("KplIDTK"), branch, goods);
    for (size_t i = 0; i < parts.size(); ++i)
        TreeAddTow(parts[i], i + 1 == parts.size() ? QStringLiteral("5") : QStringLiteral("4"), {goods});
    for (std::int32_t rec : kitRecords(QStringLiteral("KplIDT"), branch, goods)) {
        // KplAddTow reads the current kit record, so the table has to stand on it first.
        if (z4go(hTowKpl, rec) == 0) KplAddTow();
    }
    // The empty row is dropped only when kits were added below it: with two kits, four rows become
    // three. Without any kit it stays, so that row 1 exists for the cursor set below.
    if (k.rows() > 2) k.removeItem(1);
    t.setRow(1);
    t.setCol(1);
    k.setRow(1);
    k.setCol(1);
    t.setRedraw(true);
    k.setRedraw(true);
}

// The path comes in without the component's own glyph. That digit is put in front here, 0 for a
// plain component and 1 for a kit, once its own components have been looked up.
void KplForm::TreeAddTow(std::int32_t rec, const QString& path, QSet<std::int32_t> onPath)
{
    const dbHndl kt = hTowKpl;
    db4KeepState keep(kt);
    if (z4go(kt, rec) != 0) return;
    const QString branch = z4readStr(kt, F_KP_IDLAN);
    const std::int32_t component = z4readLong(kt, F_KP_IDT);
    const std::vector<std::int32_t> parts = kitRecords(QStringLiteral("KplIDTK"), branch, component);
    if (parts.empty()) {
        TreeAddTowRow(rec, QLatin1Char('0') + path);
        return;
    }
    TreeAddTowRow(rec, QLatin1Char('1') + path);
    // A component already on the path is a kit that contains itself: shown, not expanded.
    if (onPath.contains(component)) return;
    // The set is passed by value, so the id counts only for the rows below this one. The same kit
    // in another branch of the tree is still expanded there.
    onPath.insert(component);
    // The last digit turns into what continues beside the children. After a 4 more siblings
    // follow, so the line goes on as 3; after a 5 nothing follows, so a 6 leaves a gap. Path "4"
    // gives "3" and children "34" and "35", path "5" gives "6" and children "64" and "65".
    const QString below
        = path.left(path.size() - 1) + (path.endsWith(QLatin1Char('4')) ? QLatin1Char('3') : QLatin1Char('6'));
    for (size_t i = 0; i < parts.size(); ++i)
        TreeAddTow(parts[i], below + (i + 1 == parts.size() ? QLatin1Char('5') : QLatin1Char('4')), onPath);
}

void KplForm::TreeAddTowRow(std::int32_t rec, const QString& path)
{
    const dbHndl kt = hTowKpl;
    const dbHndl h = hTowHurt;
    db4KeepState keepKit(kt);
    if (z4go(kt, rec) != 0) return;
    const QString branch = z4readStr(kt, F_KP_IDLAN);
    const std::int32_t component = z4readLong(kt, F_KP_IDT);
    const Money qty = Money::fromDouble(z4readDouble(kt, F_KP_ILOSC)).value_or(Money());
    db4KeepState keepGoods(h);
    if (!seekGoods(branch, component)) {
        suiteBeep();
        ib7msg(QStringLiteral("TreeAddTowRow: błąd wyszukania towaru w TH... (idt=") + QString::number(component)
                   + QLatin1Char(')'),
               0);
    }
    forms::Grid& t = *TowGrid;
    // The grid grows five rows at a time, so empty rows can remain at the end. Their column 0 is
    // empty, which tw_KitCommand reads as record 0 and refuses to remove or change.
    if (nextRow_ >= t.rows()) t.setRows(t.rows() + 5);
    const int unit = int(z4readLong(h, F_JEDNOSTKA));
    // The number of decimals belongs to the goods item's unit, so it is looked up anew for each
    // row.
    const int decimals = slow4getText(branch, 3, unit, 7).trimmed().toInt();
    const int row = nextRow_++;
    t.setRow(row);
    t.setCol(0);
    // Kit record first, component id second: from "57,1204" tw_KitCommand takes 57 as the record
    // to change.
    t.setText(QString::number(rec) + QLatin1Char(',') + QString::number(component));
    t.setCol(1);
    t.setText(z4readStr(h, F_NAZWA).trimmed());
    // The picture is made as high as the row, otherwise the tree lines of neighbouring rows would
    // not meet.
    t.setPicture(tw_TreePicture(path, forms::Screen::toPixelsY(t.rowHeight(row))));
    t.setCol(2);
    t.setText(QLatin1Char(' ') + pj4moneyText(qty, decimals));
    t.setCol(3);
    t.setText(tw_VirtualRead(F_UNITNAME));
}

void KplForm::KplAddTow()
{
    const dbHndl kt = hTowKpl;
    const dbHndl h = hTowHurt;
    const QString branch = z4readStr(kt, F_KP_IDLAN);
    // The kit's id is taken here, not the component's, because the component of these records is
    // the item the window shows.
    const std::int32_t kit = z4readLong(kt, F_KP_IDTK);
    db4KeepState keepGoods(h);
    if (!seekGoods(branch, kit)) {
        suiteBeep();
        ib7msg(QStringLiteral("KplAddTow: błąd wyszukania towaru w TH... (idt=") + QString::number(kit)
                   + QLatin1Char(')'),
               0);
    }
    KplGrid->addItem(z4readStr(h, F_NRT).trimmed() + QLatin1Char('\t') + z4readStr(h, F_NAZWA).trimmed());
}

void KplForm::reload()
{
    const QString id = ActIdt->caption();
    // Clearing the caption first makes the second assignment a change even though the id is the
    // same, and so the change handler runs.
    ActIdt->setCaption(QString());
    ActIdt->setCaption(id);
}

void tw_KitCommand(const QString& command)
{
    KplForm* f = g_open;
    if (!f) return;
    forms::Grid& t = *f->TowGrid;
    // Filling the window again puts the cursor on row 1, so the place is remembered for the end of
    // the command.
    const int row = t.row(), col = t.col();
    const std::int32_t kit = f->ActIdt->caption().trimmed().toInt();
    const QString branch = fl4.branchId;
    const std::int32_t rec = t.cellText(row, 0).section(QLatin1Char(','), 0, 0).toInt();
    const QString name = t.cellText(row, 1).trimmed();
    const auto is = [&command](const char* c) { return command == QLatin1String(c); };
    if (is("=OK") || is("=SEL_DRUKUJ")) {
        // tw_Kit reads this caption after the window has closed, and only "OK" lets it touch the
        // goods flags.
        f->KeyCode->setCaption(QStringLiteral("OK"));
        f->hide();
        return;
    }
    if (is("=KPL_DODAJ")) {
        const QString number
            = ib7input(QStringLiteral("Podaj indeks (numer) towaru, który ma zostać dodany do kompletu."), QString(),
                       QString())
                  .trimmed();
        if (number.isEmpty()) return;
        std::int32_t component = 0;
        bool found = false;
        {
            db4KeepState keep(hTowHurt);
            found = z4seekField(hTowHurt, QStringLiteral("ThNRT"), number.toUpper(), F_NRT, number) == 0
                && z4readStr(hTowHurt, F_IDLAN) == branch;
            // The id is read inside the block, while the table still stands on the record found.
            if (found) component = z4readLong(hTowHurt, F_IDT);
        }
        if (!found) {
            suiteBeep();
            ib7msg(QStringLiteral("Towar o numerze '") + number
                       + QStringLiteral("' nie istnieje, lub nie jest w tej chwili dostępny..."),
                   16);
            return;
        }
        // Only the direct case is tested here. A loop that leads through other kits is met by
        // TreeAddTow, which stops expanding at it.
        if (component == kit) {
            suiteBeep();
            ib7msg(QStringLiteral("Towar - komplet nie może być dodany sam do siebie jako składnik..."), 16);
            return;
        }
        {
            db4KeepState keep(hTowHurt);
            // A new component starts with a quantity of 1, which the quantity button can change
            // afterwards.
            Kpl_ItemAdd(branch, component, kit, Money::fromWhole(1));
        }
        holdAgain();
        f->reload();
    } else if (is("=KPL_USUN")) {
        if (rec <= 0) return;
        if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie z kompletu towaru '") + name + QStringLiteral("' ?"), 36)
            != IB7_YES)
            return;
        {
            db4KeepState keep(hTowHurt);
            Kpl_ItemDel(rec);
        }
        holdAgain();
        f->reload();
    } else if (is("=KPL_ILOSC")) {
        if (rec <= 0) return;
        const QString typed
            = ib7input(QStringLiteral("Podaj ilość jednostek towaru \r'") + name
                           + QStringLiteral("' wchodzących w skład kompletu."),
                       QStringLiteral("Podana ilość musi być większa od zera."), t.cellText(row, 2).trimmed());
        const std::optional<Money> read = z4typedNumber(typed, QStringLiteral("TOW_KPL.ILOSC"));
        const Money qty = read.value_or(Money());
        // An entry that could not be read has become zero above, so it ends here together with
        // zero and negative quantities, and nothing is written.
        if (qty <= Money()) return;
        Kpl_ItemQty(rec, qty);
        f->reload();
    } else {
        return;
    }
    // The filled grid can be shorter than before. With eight tree rows the grid has 13 rows; after
    // removing a single one on row 8 it has 8, so the cursor goes to row 7.
    t.setRow(std::min(row, t.rows() - 1));
    t.setCol(col);
}

void tw_Kit()
{
    forms::Grid* g = tw_GoodsGrid();
    if (!g) return;
    const int row = g->row();
    const std::int32_t rec = g4rowRecNo(twGoodsTable, row);
    const std::int32_t goods = g4getCell(twGoodsTable, F_IDT).trimmed().toInt();
    if (rec <= 0 || goods <= 0) return;
    // In a picked list the grid row has a record of its own, so the goods record has to be found
    // through tw_PickedGoods, here and again after the window.
    const bool picked = tw_PickedListShown();
    if (picked && !tw_PickedGoods()) return;
    // Pending changes of the row are written before the new row edit begins, and the command ends
    // when bit 4 of the result is set.
    if (g4flushRow(twGoodsTable) & 4) return;
    if (g4startRowEdit(twGoodsTable, row) < 0) return;
    const dbHndl h = hTowHurt;
    bool ok = false;
    {
        db4KeepState keep(h);
        g4holdEditor();
        auto f = std::make_unique<KplForm>();
        f->load();
        g_open = f.get();
        g_held = picked ? 0 : rec;
        f->ActIdt->setCaption(QString());
        f->ActIdt->setCaption(QString::number(goods));
        ut7showForm(*f, 1);
        ok = f->KeyCode->caption() == QLatin1String("OK");
        // The pointer is cleared before the window goes away, so a later command finds no window
        // and does nothing.
        g_open = nullptr;
        g_held = 0;
        tw_CloseModal(f);
    }
    // The window moved about in the goods table, so it is put back on the item before its flags
    // are read and written.
    if (picked)
        tw_PickedGoods();
    else
        z4go(h, rec);
    const QString flags = z4readStr(h, F_FLAGS);
    const std::int16_t digit = flags.isEmpty() ? 0 : db4digitValue(flags.left(1));
    // The first character of the flags is a digit made of bits. Bit 8 is added only where bit 2 is
    // already set: 3 becomes 11, while 1 is left alone.
    if (ok && (digit & 2)) {
        QString written = flags.isEmpty() ? QStringLiteral("0") : flags;
        written.replace(0, 1, db4digitChar(std::int16_t(digit | 8)));
        std::int32_t r = z4recNo(h);
        // A picked list's row holds its own record: the goods record is locked for the write.
        if (!picked || z4lockWait(h, r, 3) == 0) {
            z4writeStr(written, h, F_FLAGS);
            // The row's write below writes the goods record with its flags; a flush now
            // would let the row edit's lock go.
            if (picked) z4flush(h);
        }
    }
    twHookState().rowChanged = false;
    g4flushRow(twGoodsTable);
    g4paintRow(twGoodsTable, rec, row);
    g4refreshCol(twGoodsTable, 1);
    if (MVTblFrm* w = twWindow())
        if (w->DTable1) w->DTable1->setFocus();
    TInfo_Update(0, false, 0);
}
