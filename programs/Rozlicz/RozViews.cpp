// The views of the settlements window: the modes and their switch, a saved settlement
// shown, the virtual fields' texts, the rows' marks and values, the headings' pictures
// and the sums.

#include "programs/Rozlicz/RozViews.h"

#include "programs/Rozlicz/later_parts.h"

#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozSave.h"
#include "programs/Rozlicz/RozTblFrm.h"
#include "programs/Rozlicz/rozfields.h"

#include "uiext/MV_MENU.h"

#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/dokfields.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "views/g4print.h"
#include "views/statusline.h"
#include "views/t2commands.h"
#include "views/tabledefs.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"

#include "ui/MV_CR_KB.h"
#include "ui/MV_ICONS.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/screen.h"

#include <QPainter>
#include <algorithm>
#include <span>

using namespace rozf;

namespace {

// Rows are found by their mode number through roz__ModeRow, not by position. Mode 0 shows the
// list, 1 a saved settlement, 2 and 3 the work lines of one being made or corrected. The string
// names the menu entries that are on in that mode; an entry has to stand in kEntries as well, or
// roz__SetMode will not switch it. The empty string of mode 3 turns all of them off.
const RozModeRow kModes[] = {
    {0, true, 1, 0, 0, 0, "<1EXP>,<1EXPS>,<1PRN>", false, true, false},
    {1, false, 2, 1, 5, 250, "<1DD>,<1KOR>,<1PK>,<1EXP>,<1EXPS>,<1PRN>,<1TINFO>,<2TINFO>,<1DKINFO>", true, false,
     false},
    {2, false, 2, 1, 1, 150, "<1ZR>,<1R0>,<1TINFO>,<2TINFO>,<1DKINFO>", true, true, true},
    {3, false, 2, 2, 1, 150, "", true, true, false},
};
// The complete set of entries that roz__SetMode turns on or off at each switch. An entry used in
// kModes but left out here would keep whatever state it had in the previous mode.
const char* const kEntries[] = {"<1ZR>",   "<1R0>",  "<1DD>",    "<1KOR>",   "<1PK>",    "<1EXP>",
                                "<1EXPS>", "<1PRN>", "<1TINFO>", "<2TINFO>", "<1DKINFO>"};

RozSums g_sums;
// The remaining quantity field 30 of a TOW_ROZ row left for field 31 of the same row.
Money g_leftOfRow;

QString branch() { return fl4.branchId; }

QString moneyText(Money m) { return fm4money(fmValue(m)); }

// OSOBY on the contractor: sought only when it stands elsewhere. False when not found.
bool onSupplier(std::int32_t idd)
{
    if (hOsoby == 0 || idd <= 0) return false;
    // When OSOBY already stands on this contractor the seek is saved, which counts when several
    // fields of one row ask for the same id. A deleted record is not reused and leads to a new
    // seek.
    if (z4eof(hOsoby) == 0 && z4recNo(hOsoby) > 0 && z4readLong(hOsoby, OS_IDDK) == idd && z4deleted(hOsoby) == 0)
        return true;
    // A successful seek is not enough: the id is read back from the record found. On success OSOBY
    // stays on that record, and the callers read their fields from there.
    return z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch(), idd)) == 0
        && z4readLong(hOsoby, OS_IDDK) == idd;
}

// Works as onSupplier does, for goods: true means hTowHurt now stands on the record with this id,
// so name and number can be read from it directly.
bool onGoods(std::int32_t idt)
{
    if (hTowHurt == 0 || idt <= 0) return false;
    if (z4eof(hTowHurt) == 0 && z4recNo(hTowHurt) > 0 && z4readLong(hTowHurt, TH_IDT) == idt) return true;
    return z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(branch(), idt)) == 0
        && z4readLong(hTowHurt, TH_IDT) == idt;
}

// DOKUMENT on the receipt of kind P, else J, with the document id.
bool onReceipt(std::int32_t idf, bool soughtOnlyWhenElsewhere)
{
    if (hDokument == 0 || idf <= 0) return false;
    // Reuse needs more than the right id: the kind must also be P or J, since a document of
    // another kind may be the current one. Callers passing false go straight to the seeks.
    if (soughtOnlyWhenElsewhere && z4eof(hDokument) == 0 && z4recNo(hDokument) > 0
        && z4readLong(hDokument, F_DK_IDF) == idf) {
        const QString kind = z4readStr(hDokument, F_DK_RDOK);
        if (kind == QLatin1String("P") || kind == QLatin1String("J")) return true;
    }
    // The order matters: a document of kind P wins, and J is tried only when no P exists for the
    // id. Both id and kind are read back before the record is accepted.
    for (const char* kind : {"P", "J"}) {
        const QString k = QString::fromLatin1(kind);
        if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(branch(), idf, k)) == 0
            && z4readLong(hDokument, F_DK_IDF) == idf && z4readStr(hDokument, F_DK_RDOK) == k)
            return true;
    }
    return false;
}

// Makes a missing record visible with its id, for example ?(57), instead of an empty cell.
QString notFound(std::int32_t id) { return QStringLiteral("?(") + QString::number(id) + QLatin1Char(')'); }

QString supplierText(int field, std::int32_t idd)
{
    // One lookup positions OSOBY for whichever field is asked. Without a contractor the name,
    // index and short name show the id, so an id of 0 gives ?(0), while the address line stays
    // empty.
    const bool found = onSupplier(idd);
    switch (field) {
        case 20: return found ? z4readStr(hOsoby, OS_NAZWA) : notFound(idd);
        case 24: return found ? z4readText(hOsoby, OS_INDEKS).trimmed() : notFound(idd);
        case 27: return found ? z4readStr(hOsoby, OS_NAZWASK) : notFound(idd);
        case 26:
            if (!found) return QString();
            return QStringLiteral("Nr ") + z4readText(hOsoby, OS_INDEKS).trimmed() + QStringLiteral("  ")
                + z4readStr(hOsoby, OS_KODMIASTO) + QStringLiteral(", ") + z4readStr(hOsoby, OS_ULNR)
                + QStringLiteral("  tel. ") + z4readStr(hOsoby, OS_TEL);
        default: return QString();
    }
}

RozTblFrm* win() { return rozWindow(); }

// The cell of a field in the row being painted gets a picture (a null one clears it).
void cellPicture(forms::Grid* g, int row, int col, const QPixmap& pic)
{
    // Column 0 or less covers a field that has no column in the current set. The grid's current
    // cell is moved here and not put back; roz__RowShown saves and restores it around its calls.
    if (!g || col <= 0 || row <= 0) return;
    g->setRow(row);
    g->setCol(col);
    g->setPicture(pic);
}

// The mark of a line's settlement kind: none for G, cell 8 for F, cell 4 for P.
QPixmap kindMark(const QString& status)
{
    if (status.startsWith(QLatin1Char('F'))) return kbfstripCell(10, 8);
    if (status.startsWith(QLatin1Char('P'))) return kbfstripCell(10, 4);
    return QPixmap();
}

void setStatusLine(dbHndl h)
{
    const std::int16_t slot = dbSlot(h);
    if (slot <= 0) return;
    const dbUserSlot& us = u4slotData(slot);
    st7setText(us.ranges.empty() ? QString() : us.ranges[0].name, 0);
    st7setText(us.filters.empty() ? QString() : us.filters[0].name, 1);
    // The list is described by its column set 1; the lines use RozView.columnSet, so roz__SetMode
    // has to set that before it calls this.
    const int set = h == hRozlicz ? 1 : RozView.columnSet;
    const TblDef* d = u4tblDef(h, set);
    st7setText(d ? d->title : QString(), 2);
}

// The heading of the column the user edits in a mode: its title on a light ground
// (yellow for the quantity to settle, green for the settled one, blue for the corrected).
QPixmap headingPicture(const forms::Grid& g, int col, const QString& title, int image)
{
    // Sizes are converted to pixels and kept to at least 1, because a QPixmap of zero width or
    // height is null and could not be painted on.
    const int w = std::max(1, forms::Screen::toPixelsX(g.colWidth(col)) - 1);
    const int h = std::max(1, forms::Screen::toPixelsY(g.rowHeight(0)) - 1);
    QPixmap pic(w, h);
    static const QColor grounds[4] = {QColor(), QColor(255, 255, 192), QColor(208, 240, 208), QColor(208, 224, 255)};
    // The clamp keeps the index within 1 to 3, as entry 0 is an invalid colour that only fills the
    // place.
    pic.fill(grounds[std::clamp(image, 1, 3)]);
    QPainter p(&pic);
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter,
               g4titleText(title).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return pic;
}

// What roz__GridSwitch last put into the lines grid. Zero means nothing is known, and it matches
// no real table because handles of 0 or less are turned away first.
g4tHandle g_shownTable = 0;
dbHndl g_shownDb = 0;
int g_shownSet = 0;

} // namespace

QString roz__QtyText(Money q) { return fm4formatMask(q, {}); }

// Reads through a double; a value that Money cannot take becomes a default Money, so callers can
// calculate without testing for failure.
Money roz__ReadMoney(dbHndl h, int field) { return Money::fromDouble(z4readDouble(h, field)).value_or(Money()); }

// Gives null for a number that has no row, such as the -1 used before the first switch, so the
// result must be tested.
const RozModeRow* roz__ModeRow(int mode)
{
    for (const RozModeRow& r : kModes)
        if (r.mode == mode) return &r;
    return nullptr;
}

// Refers to the shared result itself, not to a copy: the next call of roz__Sums changes what the
// caller sees, so values needed for longer must be copied.
const RozSums& roz__LastSums() { return g_sums; }

// --- The mode switch ---------------------------------------------------------------------

void roz__GridSwitch(g4tHandle t, dbHndl h, int columnSet, int options, int help)
{
    // Rows are cleared even when the layout turns out to be the right one already, so lines of an
    // earlier settlement do not stay on view. Only the costlier change of columns is skipped.
    if (t <= 0 || h == 0) return;
    g4clear(t);
    // The table's real database is compared too, so a table that was meanwhile bound to something
    // else is rebuilt although the remembered values still match.
    if (g_shownTable == t && g_shownDb == h && g_shownSet == columnSet && g4tableDb(t) == h) return;
    g4modifyTable(t, h, columnSet);
    if (LiveTbl* l = g4tbl(t); l && l->grid) {
        forms::Grid* g = l->grid;
        // Only the H section of the tag is replaced and the other sections are kept; a help number
        // of 250 gives the section H 250.
        g->setTag(ut7tagWithSection(g->tag(), QStringLiteral("H ") + QString::number(help)));
        if (const TblDef* d = u4tblDef(h, columnSet)) g->setFixedCols(std::max<int>(1, d->fixedCols));
        g->setFixedRows(1);
        // Scrolling starts at the first column that is not fixed, but not beyond the last one:
        // with 3 columns, all fixed, the result is 2 and not 3.
        g->setLeftCol(std::min(g->fixedCols(), g->cols() - 1));
    }
    g4setFlags(t, options);
    g4paintTable(t);
    g_shownTable = t;
    g_shownDb = h;
    g_shownSet = columnSet;
}

std::int16_t roz__SetMode(int mode)
{
    // Each way out of this function returns 0, whether the mode changed or not. A caller that
    // needs to know must look at RozView.mode afterwards, as roz__Show does.
    const RozModeRow* row = roz__ModeRow(mode);
    if (!row || mode == RozView.mode) return 0;
    // The form of a settlement being made is written first (its save question); a
    // refusal keeps the current mode.
    if (RozView.mode >= 0 && hRozlicz != 0 && c7editState(1, hRozlicz, -1) != C7E_NONE && c7writeRow(1, hRozlicz) < 0)
        return 0;
    // A settlement saved by that write is shown instead, with the print question.
    if (const std::int32_t saved = roz__TakeSaved(); saved > 0) {
        roz__AfterSave(saved);
        return 0;
    }
    // From here the switch is settled and there is no early return. Everything below relies on
    // RozView.mode, lines and columnSet being set in this order, before the grid, the menu and the
    // status line are brought into step.
    RozView.mode = mode;
    RozTblFrm* w = win();
    // Focus is moved before the panels change, so hiding the panel that holds it does not decide
    // where it lands.
    if (w && w->ESCBut) w->ESCBut->setFocus();
    // Mode 0 works on the list itself, mode 1 on the stored lines of TOW_ROZ, and modes 2 and 3 on
    // the work table, which has other field numbers. Code reading the lines must therefore ask
    // which handle it has.
    RozView.lines = mode == 0 ? hRozlicz : mode == 1 ? hTowRoz : hRozTmp;
    RozView.columnSet = row->columnSet > 0 ? row->columnSet : 1;
    if (w) {
        w->Panel2->setVisible(!row->listShown);
        w->Panel1->setVisible(row->listShown);
    }
    if (mode == 0) RozView.changed = false;
    // The table commands (search, orders, filters, column sets, print) act on the grid the
    // mode shows; the print panel prints the list's row in mode 0, the settlement shown in
    // mode 1 and the supplier of a settlement being made.
    t2activeTable(row->activeGrid);
    g4printTable = mode == 0 ? 0 : mode == 1 ? std::int16_t(hRozlicz) : std::int16_t(hOsoby);
    // Mode 0 leaves the lines grid and its remembered layout alone, so coming back to the same
    // mode from the list needs no new columns.
    if (mode > 0) roz__GridSwitch(rozLinesTable, RozView.lines, row->columnSet, row->options, row->help);
    if (mode == 1) u4setCurRange(hTowRoz, 1);
    // A settlement being made or corrected starts from an empty header. Changes typed before have
    // already been offered for writing at the top of this function.
    if (mode >= 2) c7clearRecord(1, hRozlicz);
    if (w) {
        if (mode == 0) w->DTable1->setFocus();
        fi7show(*w, QStringLiteral("<4>"), row->filterIcon);
        fi7show(*w, QStringLiteral("<3>"), row->sortIcon);
        const QStringList on = QString::fromLatin1(row->on).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const char* e : kEntries) {
            const QString entry = QString::fromLatin1(e);
            dm7SetItem(*w, entry, 2, on.contains(entry) ? -1 : 0, QString());
        }
    }
    // These are the contractor's name, the contractor's short name and the settlement group. Field
    // 22, the payment, is not among them, so this call does not affect it.
    for (int f : {20, 27, 21}) c7setLocked(1, hRozlicz, f, !row->supplierEditable);
    setStatusLine(mode == 0 ? hRozlicz : RozView.lines);
    return 0;
}

void roz__GridForget()
{
    // After this the next roz__GridSwitch rebuilds the columns even for the same table and set,
    // since a handle above 0 cannot equal the stored 0.
    g_shownTable = 0;
    g_shownDb = 0;
    g_shownSet = 0;
}

void roz__InitMode()
{
    // With -1 as the current mode, the switch to 0 is not taken for a repeat, and the question
    // about writing an unfinished settlement is passed over.
    RozView.mode = -1;
    roz__GridForget();
    roz__SetMode(0);
}

// --- A saved settlement --------------------------------------------------------------

std::int16_t roz__Show(std::int32_t recNo)
{
    if (recNo <= 0 || hRozlicz == 0) return 0;
    roz__SetMode(1);
    // The switch can be refused, for instance when the open form could not be written. Then
    // nothing of the requested settlement is loaded and the present view stays.
    if (RozView.mode != 1) return 0;
    z4go(hRozlicz, recNo);
    c7readRow(1, hRozlicz, recNo);
    forms::WaitCursor wait;
    // Positioned once more after the form has read the row, so that the fields taken below come
    // from recNo wherever that reading left the table.
    z4go(hRozlicz, recNo);
    RozView.settlementId = z4readLong(hRozlicz, RZ_IDR);
    RozView.correctedId = z4readLong(hRozlicz, RZ_IDR2);
    const QString status = z4readChars(hRozlicz, RZ_STATUS);
    // An empty status is stored as character 31, which avoids taking the first character of an
    // empty string and cannot be mistaken for one of the letters.
    RozView.status = status.isEmpty() ? QChar(31) : status.at(0);
    // Has to be read before roz__Sums is called below, which uses its lowest bit to show or hide
    // the row of what is left.
    RozView.flagsDigit = db4fieldDigit(hRozlicz, RZ_FLAGS, 1);
    RozView.changed = false;
    // The same key serves as lower and upper end, which limits the range to the lines of this one
    // settlement. The filter is removed first, so an old condition cannot hide any of them.
    const QString key = dbf4keyTrIDR(branch(), RozView.settlementId, 0);
    z4setFilterExpr(hTowRoz, QString());
    QString tag = QStringLiteral("TrIDR");
    if (z4setRange(hTowRoz, RANGE_KEYS, tag, key, key) < 0) {
        suiteBeep();
    } else {
        // From the top of the new range: the rows may still show another settlement's lines.
        g4clear(rozLinesTable);
        g4refreshFrom(rozLinesTable, 0);
    }
    g4fitRows(rozLinesTable);
    // Comes after the range is set, because the summing walks whatever range TOW_ROZ has at that
    // moment.
    roz__Sums(1);
    if (RozTblFrm* w = win()) {
        // The lines start at their first scrolling column.
        forms::Grid* g = w->DTable2;
        if (g->cols() > g->fixedCols()) {
            g->setCol(g->fixedCols());
            g->setLeftCol(g->fixedCols());
        }
        if (g->visible()) g->setFocus();
    }
    return 0;
}

// --- Virtual fields ----------------------------------------------------------------------

void roz__FieldText(dbHndl h)
{
    // The field number arrives in evntI[2] and the answer goes out through evntS[1], to which out
    // refers. A field without a case, or a document or goods record that is not found, leaves that
    // string as it was.
    const int field = evntI[2];
    QString& out = evntS[1];
    if (h == 0) return;
    if (h == hRozlicz) {
        const std::int32_t idd = z4readLong(hRozlicz, RZ_IDD);
        switch (field) {
            case 20:
            case 24:
            case 26:
            case 27: out = supplierText(field, idd); break;
            case 21: out = slow4getText(branch(), 11, z4readLong(hRozlicz, RZ_GRUPA), 6); break;
            case 22: out = slow4getText(branch(), 2, z4readLong(hRozlicz, RZ_PLAT), 6); break;
            default: break;
        }
        return;
    }
    if (h == hTowRoz) {
        const std::int32_t idt = z4readLong(hTowRoz, TR_IDT);
        const Money price = roz__ReadMoney(hTowRoz, TR_CENA), qty = roz__ReadMoney(hTowRoz, TR_ILOSC);
        const std::int16_t slot = std::int16_t(z4readLong(hTowRoz, TR_VAT));
        switch (field) {
            case 20:
                if (onReceipt(z4readLong(hTowRoz, TR_IDF), false))
                    out = z4readStr(hDokument, F_DK_NUMER) + QStringLiteral("  (")
                        + z4readDateText(hDokument, F_DK_DATA) + QLatin1Char(')');
                break;
            case 22:
                if (onGoods(idt)) out = z4readStr(hTowHurt, TH_NAZWA);
                break;
            case 23:
                if (onGoods(idt)) out = z4readStr(hTowHurt, TH_NRT);
                break;
            case 24: out = z4readDateText(hTowRoz, TR_CDATA); break;
            // The VAT and gross of the line's own rounded net value, which the sums add.
            case 25: out = moneyText(roz__LineNet(qty, price)); break;
            case 26: out = moneyText(vat4Calc(1, slot, roz__LineNet(qty, price))); break;
            case 27: out = moneyText(vat4Calc(4, slot, roz__LineNet(qty, price))); break;
            case 28: out = vat4RateText(false, slot); break;
            case 29:
                if (onReceipt(z4readLong(hTowRoz, TR_IDF), true))
                    out = z4readStr(hDokument, F_DK_NUMER2) + QStringLiteral("  (")
                        + z4readDateText(hDokument, F_DK_DATA2) + QLatin1Char(')');
                break;
            case 30:
                // With 10 in ILEDOST, 4 in ILEROZ and 3 on this line, 3 are left. The figure is
                // kept because field 31 prices it, so field 30 has to be asked first on each row.
                g_leftOfRow = roz__ReadMoney(hTowRoz, TR_ILEDOST) - roz__ReadMoney(hTowRoz, TR_ILEROZ) - qty;
                out = roz__QtyText(g_leftOfRow);
                break;
            case 31: out = moneyText(price * g_leftOfRow); break;
            default: break;
        }
        return;
    }
    if (h == hRozTmp) {
        auto m = [](int f) { return roz__ReadMoney(hRozTmp, f); };
        switch (field) {
            case 24: out = roz__QtyText(m(RT_ILEDOST) - m(RT_ILEZWR) - m(RT_ILESPRZ)); break;
            case 25: {
                Money available, physical;
                // The call fills both stocks, but this column shows the physical one only.
                tm4StanAll(branch(), z4readLong(hRozTmp, RT_IDT), available, physical);
                out = roz__QtyText(physical);
                break;
            }
            case 29: out = QString::number(z4recNo(hRozTmp)); break;
            case 30:
                out = roz__QtyText(RozView.mode == 3 ? m(RT_ILEDOST) - m(RT_ILEROZ) - m(RT_DOKOR)
                                                     : m(RT_ILEDOST) - m(RT_ILEZWR) - m(RT_ILEROZ) - m(RT_DOZAM));
                break;
            // The change a correction makes: 5 in DOZAM and 3 in DOKOR give -2. roz__RowShown and
            // roz__Sums value a correction line by this same difference.
            case 31: out = roz__QtyText(m(RT_DOKOR) - m(RT_DOZAM)); break;
            case 35: out = vat4RateText(false, std::int16_t(z4readLong(hRozTmp, RT_VAT))); break;
            default: break;
        }
        return;
    }
    if (h == hOsoby && field == 44) {
        // "R" for a contractor with delivery lots, and the list row's picture.
        const QString key = dbf4keyTPzIDD(z4readStr(hOsoby, OS_IDLAN), z4readLong(hOsoby, OS_IDDK), 0);
        db4KeepState keep(hTowPz);
        QString tag = QStringLiteral("TPzIDD");
        // The list row being filled is evntI(6).
        const bool lots = hTowPz != 0 && z4setRange(hTowPz, RANGE_KEYS, tag, key, key) >= 0 && z4top(hTowPz) == 0;
        if (lots) out = QStringLiteral("R");
        ll7setRowPic(evntI[6], 1, lots ? 10 : 0, lots ? 14 : -1);
        return;
    }
    if (h == hTowPz && field == 24) out = z4readDateText(hTowPz, PZ_CDATA);
}

void roz__FieldWrite(dbHndl h)
{
    // Only the header's group and payment are typed as text but stored as numbers, so other tables
    // and fields pass through without a write.
    if (h == 0 || h != hRozlicz) return;
    const int field = evntI[2];
    const QString text = evntS[0].trimmed();
    // The reverse of fields 21 and 22 in roz__FieldText, with the same dictionary numbers 11 and
    // 2. Both places must change together, or a typed text would come back as another one.
    if (field == 21) z4writeLong(slow4findNrPrefix(branch(), 11, text, 6), hRozlicz, RZ_GRUPA);
    if (field == 22) z4writeLong(slow4findNrPrefix(branch(), 2, text, 6), hRozlicz, RZ_PLAT);
}

// --- Rows and headings -------------------------------------------------------------------

void roz__LineValues(Money price, Money quantity, std::int16_t slot)
{
    // The VAT and gross of the line's own rounded net value, which the sums add.
    const Money net = roz__LineNet(quantity, price);
    // No row is passed, so the caller must first make the wanted row the grid's current one, as
    // roz__RowShown does.
    g4putCell(moneyText(net), rozLinesTable, 32);
    g4putCell(moneyText(vat4Calc(4, slot, net)), rozLinesTable, 34);
    g4putCell(moneyText(vat4Calc(1, slot, net)), rozLinesTable, 33);
}

void roz__RowShown(dbHndl h)
{
    // The table comes in evntI[0] and the row in evntI[1]; rows of other tables, such as the main
    // list, are left alone.
    if (h == 0 || (h != hTowRoz && h != hRozTmp) || rozLinesTable <= 0 || evntI[0] != rozLinesTable) return;
    LiveTbl* l = g4tbl(rozLinesTable);
    if (!l || !l->grid) return;
    forms::Grid* g = l->grid;
    const int row = evntI[1];
    // The painting below moves the grid's current cell, so the user's position is remembered here
    // and put back at the end.
    const int keepRow = g->row(), keepCol = g->col();
    // The stored quantities with the decimal separator of the computed ones beside them.
    static constexpr int kLineQuantities[] = {TR_ILOSC, TR_ILEDOST, TR_ILEROZ, TR_ILESPRZ};
    static constexpr int kWorkQuantities[]
        = {RT_ILEDOST, RT_ILEZWR, RT_ILESPRZ, RT_ILEROZ, RT_ILEFAK, RT_DOZAM, RT_DOKOR};
    g->setRow(row);
    const std::span<const int> quantities
        = h == hTowRoz ? std::span<const int>(kLineQuantities) : std::span<const int>(kWorkQuantities);
    // A quantity without a column in the current set is skipped, which lets one list of fields
    // serve both column sets of the work table.
    for (int field : quantities)
        if (g4fieldCol(rozLinesTable, field) > 0)
            g4putCell(roz__QtyText(roz__ReadMoney(h, field)), rozLinesTable, field);
    if (h == hTowRoz) {
        if (const int col = g4fieldCol(rozLinesTable, 21); col > 0)
            cellPicture(g, row, col, kindMark(z4readChars(hTowRoz, TR_STATUS)));
    } else {
        auto m = [](int f) { return roz__ReadMoney(hRozTmp, f); };
        // A correction is valued by its change, so a line reduced from 5 to 3 shows the value of
        // -2; otherwise the quantity to settle counts.
        const Money q = RozView.mode == 3 ? m(RT_DOKOR) - m(RT_DOZAM) : m(RT_DOZAM);
        g->setRow(row);
        roz__LineValues(m(RT_CENA), q, std::int16_t(z4readLong(hRozTmp, RT_VAT)));
        if (const int col = g4fieldCol(rozLinesTable, 26); col > 0)
            cellPicture(g, row, col, kindMark(z4readChars(hRozTmp, RT_STATUS)));
        if (RozView.mode == 2) {
            if (const int col = g4fieldCol(rozLinesTable, 13); col > 0) {
                // The warning appears when less was sold than is already settled, for example 4
                // against 6; equal figures give none. The null picture clears a mark that the grid
                // row may still have from a line shown there before.
                const bool warn = m(RT_ILESPRZ) < m(RT_ILEROZ);
                cellPicture(g, row, col, warn ? kbfstripCell(10, 9) : QPixmap());
            }
        }
    }
    g->setRow(keepRow);
    g->setCol(keepCol);
}

std::int16_t roz__PaintTitle(dbHndl h)
{
    RozTblFrm* w = win();
    if (!w || h == 0 || rozLinesTable <= 0 || evntI[0] != rozLinesTable) return 0;
    // Each mode has one column that gets the coloured heading. For any other column the result is
    // 0 and nothing is touched; 1 tells the caller that the heading has been painted here.
    int field = 0, image = 0;
    if (RozView.mode == 2 && h == hRozTmp) field = 13, image = 1;
    if (RozView.mode == 3 && h == hRozTmp) field = 14, image = 3;
    if (RozView.mode == 1 && h == hTowRoz) field = 8, image = 2;
    const int col = evntI[4];
    if (field == 0 || col <= 0 || g4colField(rozLinesTable, col) != field) return 0;
    forms::Grid* g = w->DTable2;
    forms::Image* img = w->RozImage[size_t(image)];
    // Drawn only while the holder is empty, so title and size come from the first painting and
    // later ones reuse the finished picture.
    if (img && img->picture().isNull()) img->setPicture(headingPicture(*g, col, evntS[3], image));
    g->setRow(0);
    g->setCol(col);
    // The title is already part of the picture, so the cell's own text is emptied to keep it from
    // appearing twice.
    g->setText(QString());
    g->setPicture(img ? img->picture() : QPixmap());
    return 1;
}

// --- Sums ----------------------------------------------------------------------------------

std::int16_t roz__Sums(int recompute)
{
    // Every call starts from fresh sums. With recompute 0, or in mode 0, no line is read, and
    // those starting values are what gets stored and shown.
    RozSums s;
    const dbHndl h = RozView.mode == 1 ? hTowRoz : hRozTmp;
    if (recompute != 0 && RozView.mode > 0 && h != 0) {
        db4KeepState keep(h);
        // Sums cover all lines of the current range, not only those passing the user's filter, so
        // the filter is taken off for the walk and set again after it.
        const QString filter = z4getFilterExpr(h);
        z4setFilterExpr(h, QString());
        // An empty range ends at once, as z4top does not return 0 then; the first result other
        // than 0 from z4skip ends the walk.
        for (std::int16_t r = z4top(h); r == 0; r = z4skip(h, 1)) {
            auto m = [h](int f) { return roz__ReadMoney(h, f); };
            Money q, left, price;
            QString status;
            std::int16_t slot;
            if (h == hTowRoz) {
                q = m(TR_ILOSC);
                left = m(TR_ILEDOST) - m(TR_ILEROZ) - q;
                price = m(TR_CENA);
                slot = std::int16_t(z4readLong(h, TR_VAT));
                status = z4readChars(h, TR_STATUS);
            } else {
                if (RozView.mode == 3) {
                    q = m(RT_DOKOR) - m(RT_DOZAM);
                    // This is ILEDOST less ILEROZ less the change q, written out. With 10, 4,
                    // DOZAM 5 and DOKOR 3, q is -2 and 8 are left: the earlier 5 are given back
                    // before the new 3 are taken.
                    left = m(RT_ILEDOST) - m(RT_ILEROZ) + m(RT_DOZAM) - m(RT_DOKOR);
                } else {
                    q = m(RT_DOZAM);
                    left = m(RT_ILEDOST) - m(RT_ILEZWR) - m(RT_ILEROZ) - q;
                }
                price = m(RT_CENA);
                slot = std::int16_t(z4readLong(h, RT_VAT));
                status = z4readChars(h, RT_STATUS);
            }
            // Each line's own value (the sum of rounded lines, to the hundredth as they are).
            const Money net = pj4round(3, roz__LineNet(q, price));
            // Lines of another kind, such as G, enter neither column, yet they still count in the
            // row of what is left and in the numbers of items below.
            if (status.startsWith(QLatin1Char('F'))) {
                s.netF += net;
                s.grossF += vat4Calc(4, slot, net);
            } else if (status.startsWith(QLatin1Char('P'))) {
                s.netP += net;
                s.grossP += vat4Calc(4, slot, net);
            }
            const Money leftNet = pj4round(3, roz__LineNet(left, price));
            s.netLeft += leftNet;
            s.grossLeft += vat4Calc(4, slot, leftNet);
            // Each line raises exactly one of the three counters, so their total shown as razem is
            // the number of lines read.
            if (q.isNegative())
                ++s.below;
            else if (q.isZero())
                ++s.zero;
            else
                ++s.above;
        }
        z4setFilterExpr(h, filter);
    }
    // Stored before the window is looked for, so roz__LastSums has the result even when there is
    // no window to show it.
    g_sums = s;
    RozTblFrm* w = win();
    if (!w) return 0;
    // The position is the number of the LSum label: 1 to 3 net for F, P and both, 4 to 6 the gross
    // in the same order, 7 and 8 net and gross of what is left. Entry 0 is only a filler.
    const Money values[9]
        = {Money(), s.netF, s.netP, s.netF + s.netP, s.grossF, s.grossP, s.grossF + s.grossP, s.netLeft, s.grossLeft};
    for (int i = 1; i <= 8; ++i) w->LSum[size_t(i)]->setCaption(moneyText(values[i]));
    // Only the lowest bit counts: a digit of 2 shows the row of what is left, 1 or 3 hides it. The
    // amounts are calculated and stored either way.
    const bool leftShown = (RozView.flagsDigit & 1) == 0;
    w->LText[3]->setVisible(leftShown);
    w->LSum[7]->setVisible(leftShown);
    w->LSum[8]->setVisible(leftShown);
    const QString nl = QStringLiteral("\r\n");
    w->LOpis->setCaption(nl + QStringLiteral("   Liczba pozycji") + nl + QStringLiteral("    < 0  : ")
                         + QString::number(s.below) + nl + QStringLiteral("    = 0  : ") + QString::number(s.zero) + nl
                         + QStringLiteral("    > 0  : ") + QString::number(s.above) + nl + QStringLiteral("   razem : ")
                         + QString::number(s.below + s.zero + s.above));
    return 0;
}
