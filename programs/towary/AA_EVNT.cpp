/*
 * Answers the table framework's events for the goods program. twHook takes the event, finds its
 * arguments in the shared evntI, evntL and evntS arrays and answers in result and often in
 * evntS[1]. An edit passes through tw_EditBegin or tw_AppendBegin, tw_CellChanged, tw_Validate,
 * tw_RowLeave, tw_WriteCheck and tw_WriteComplete, with its marks kept in g_state between the
 * calls. For a picked list's row the goods record behind it is made current first, since these
 * rules read hTowHurt. Computed columns carry their parameters in a Tag that tw_InsertColumn
 * builds and tw_ComputedText takes apart again.
 */
#include "programs/towary/AA_EVNT.h"

#include "programs/towary/AA_CMD.h"
#include "programs/towary/AP_INIT.h"
#include "programs/towary/AA_THTMP.h"

#include "programs/towary/AddColParam.h"
#include "programs/towary/TowSel.h"

#include "uiext/AA_MEMO.h"
#include "uiext/MV_POPUP.h"
#include "uiext/BQ_PARSE.h"
#include "uiext/MVTblFrm.h"
#include "uiext/MV_INI.h"
#include "uiext/MV_Q1.h"
#include "uiext/T_LOG.h"

#include "views/MV_G4.h"
#include "views/MV_G4EX.h"
#include "views/g4editor.h"

#include "data/BQ_FILE.h"
#include "data/Money.h"
#include "data/T3_DBUTL.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T_PROJ.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/MV_IBOX.h"
#include "ui/MV_SPY.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "trade/T3_HIST.h"
#include "trade/T3_SELTH.h"
#include "trade/T_SEEKTH.h"
#include "trade/T3_MAG.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T3_VAT.h"
#include "trade/T_EXPORT.h"
#include "trade/TowInfo.h"
#include "trade/warehouse_services.h"

#include "platform/forms/grid.h"

#include <cmath>
#include <memory>

namespace {

// Holds both the lasting switches that come from the ini file and the marks of the edit in
// progress (rowChanged, nameWarned, vatChanged). One event sets such a mark and a later one reads
// it, so the order of the edit events matters. The commands reach it through twHookState().
TwHookState g_state;

// The picked list's price and quantity are the list's own stored fields, never the goods
// record's.
bool listOwnField(int field) { return field == F_LISTPRICE || field == F_LISTQTY; }

} // namespace

// Loads the settings; an empty path means the program's own ini file, and without that one too
// nothing is read and the present values stay.
void tw_ReadIni(const QString& path)
{
    const QString file = path.isEmpty() ? fl4.iniPath : path;
    if (file.isEmpty()) return;
    const QString suite = QStringLiteral("Solvanta");
    auto yes = [&](const char* key) {
        // Just the word NIE, in any case of letters, switches off. "nie" gives false, while "0",
        // "TAK" or a missing key gives true.
        return ut7iniGet(suite, QString::fromUtf8(key), QStringLiteral("TAK"), file).toUpper() != QLatin1String("NIE");
    };
    g_state.autoNumber = yes("AutoNumTow");
    g_state.repeatSww = yes("AutoSWW");
    g_state.lastSww = ut7iniGet(suite, QStringLiteral("OstatniSWW"), QString(), file);
    g_state.defaultSww = ut7iniGet(suite, QStringLiteral("DomyślnySWW"), QString(), file).trimmed();
    twNameWidth = ut7iniGet(kTwSection, QStringLiteral("SzerokośćNazwy"), QStringLiteral("2400"), file).toInt();
    // Widths from 700 to 7000 are taken as they are. 7001, 699 or a text that is no number becomes
    // 2000, while a missing key starts with 2400.
    if (twNameWidth > 7000 || twNameWidth < 700) twNameWidth = 2000;
    twColumnSet = ut7iniGet(kTwSection, QStringLiteral("ZestawKolumn"), QStringLiteral("1"), file);
    // Zero, a negative number or a text that is no number falls back to the first set, so
    // columnSet below starts at 1 or more.
    if (twColumnSet.toInt() <= 0) twColumnSet = QStringLiteral("1");
    g_state.columnSet = std::int16_t(twColumnSet.toInt());
    const QString exportDir = ut7iniGet(kTwSection, QStringLiteral("KatalogEksportu"), QString(), file);
    // An empty entry leaves the export folder that is already in force.
    if (!exportDir.isEmpty()) exp4SetDir(exportDir);
    // The host carries the ini path and the section, so it goes in before TInfo_ReadIni, which is
    // given neither.
    tw_SetInfoHost(file);
    TInfo_ReadIni();
    sk4ReadIni(file, kTwSection);
}

// Tells the goods information window which ini file and section to use and how to reach this
// program. The main window is looked up at the moment of the call, so it need not exist yet; the
// second callback repaints the goods grid whatever number it receives.
void tw_SetInfoHost(const QString& file)
{
    TInfo_SetHost({file.isEmpty() ? fl4.iniPath : file, kTwSection, []() -> forms::Form* { return twWindow(); },
                   [](std::int32_t) { tw_RefreshGrid(); }, hRozlicz, hTowRoz});
}

// Counterpart of tw_ReadIni: the same keys, with the switches written as the words TAK and NIE
// that it reads back.
void tw_WriteIni(const QString& path)
{
    const QString file = path.isEmpty() ? fl4.iniPath : path;
    if (file.isEmpty()) return;
    const QString suite = QStringLiteral("Solvanta");
    auto word = [](bool on) { return on ? QStringLiteral("TAK") : QStringLiteral("NIE"); };
    ut7iniPut(suite, QStringLiteral("AutoNumTow"), word(g_state.autoNumber), file);
    ut7iniPut(suite, QStringLiteral("AutoSWW"), word(g_state.repeatSww), file);
    ut7iniPut(suite, QStringLiteral("OstatniSWW"), g_state.lastSww, file);
    ut7iniPut(suite, QStringLiteral("DomyślnySWW"), g_state.defaultSww, file);
    // The name column's width counts only from the built-in sets that show it.
    if (g_state.columnSet < 2) {
        const LiveTbl* l = g4tbl(twGoodsTable);
        // With no table open, or with no name column shown, col is 0 or less and the width stored
        // earlier is left in the file.
        const int col = l && l->db ? g4fieldCol(twGoodsTable, 4) : 0;
        if (col > 0)
            ut7iniPut(kTwSection, QStringLiteral("SzerokośćNazwy"), QString::number(l->grid->colWidth(col)), file);
    }
    // The number comes from g_state, where EVNT_COLSET_BEFORE keeps the set chosen last, and not
    // from the text read at the start.
    ut7iniPut(kTwSection, QStringLiteral("ZestawKolumn"), QString::number(g_state.columnSet), file);
    ut7iniPut(kTwSection, QStringLiteral("KatalogEksportu"), exp4GetDir(), file);
    TInfo_WriteIni();
    sk4WriteIni(file, kTwSection);
}

namespace {

// The test for 0 matters: a goods table that is not open has the handle 0 as well, and an event
// without a table would otherwise pass for one of its own.
bool goodsHandle(int16 handle) { return handle != 0 && handle == hTowHurt; }

// The row's goods id to the goods information window after the delay, in place of one
// still waiting: quick moves send only the row where the user stops.
void rowChanged()
{
    tim7delAction(QStringLiteral("SEND_IDT"));
    const QString id = g4getCell(twGoodsTable, F_IDT).trimmed();
    // A new row has no id yet and sends nothing. For item 123 the delayed action is
    // "SEND_IDT,123", which timer takes apart.
    if (!id.isEmpty()) tim7putDelayed(QStringLiteral("SEND_IDT,") + id, ini7prefs().sendDelay);
    std::int16_t mode = 0;
    // A row without a record number is a new one; -1 tells tw_SetFieldRights so.
    if (forms::Grid* g = tw_GoodsGrid(); g && g4rowRecNo(twGoodsTable, g->row()) <= 0) mode = -1;
    tw_SetFieldRights(mode);
}

// The goods number of the text search shown on grid row 1: sought with the filter
// cleared for the seek only, so that a goods item the filter hides is found too.
void seekNumber(const QString& number)
{
    const LiveTbl* l = g4tbl(twGoodsTable);
    forms::Grid* g = tw_GoodsGrid();
    const dbHndl h = hTowHurt;
    // The search runs only while the grid shows the goods table itself and no row is in edit. A
    // grid that is not null proves that g4tbl gave a table, so l may be read after the first test.
    if (!g || h == 0 || l->db != h || l->editState != G4E_NONE) return;
    if (number.isEmpty()) return;
    std::int32_t rec = 0;
    std::int32_t id = 0;
    {
        // Puts the filter and the place in the table back when the block ends. The found record's
        // number and id are therefore carried out of it in rec and id.
        db4KeepState keep(h);
        // The current row's number: its cell, or its record's when no column shows it.
        QString current = g4getCell(twGoodsTable, F_NRT).trimmed();
        const std::int32_t row = g4rowRecNo(twGoodsTable, g->row());
        if (g4fieldCol(twGoodsTable, F_NRT) <= 0 && row > 0 && z4go(h, row) == 0)
            current = z4readStr(h, F_NRT).trimmed();
        // The row is already on the wanted item, so the grid stays as it is.
        if (number == current) return;
        z4setFilterExpr(h, QString());
        if (z4seekField(h, QStringLiteral("ThNrt"), number.toUpper(), F_NRT, number) == 0) {
            rec = z4recNo(h);
            id = z4readLong(h, F_IDT);
        }
    }
    if (rec <= 0 || z4go(h, rec) != 0) return;
    // The found record on row 1 even when the filter hides it, the rows below it from
    // there on as the filter lets them.
    const int first = g->fixedRows();
    g4paintRow(twGoodsTable, rec, first);
    if (g->rows() > first + 1) g4paintRows(twGoodsTable, first + 1, g->rows() - first - 1);
    // Painting the rows moved the table on; the found record is made current again before its row
    // is selected.
    z4go(h, rec);
    g->setRow(g->fixedRows());
    g4selectRow(twGoodsTable);
    // Sent without the delay, since this row is a result and not a stop on the way.
    TInfo_Update(id, false, -1);
}

void timer(const QString& action)
{
    const QString what = ut7item(action, 1);
    if (what == QLatin1String("SEND_IDT")) {
        // Item 2 of "SEND_IDT,123" is the id 123. An id equal to the last one sent is dropped, so
        // returning to the same row does not load the window again.
        const std::int32_t id = std::int32_t(ut7itemVal(action, 2));
        if (id == g_state.lastSent) return;
        g_state.lastSent = id;
        forms::Grid* g = tw_GoodsGrid();
        // The row may have changed since the action was queued; nothing is sent while the current
        // row has no record.
        if (g && g4rowRecNo(twGoodsTable, g->row()) > 0) TInfo_Update(id, false, -1);
    } else if (what == QLatin1String("SEEK_NRT")) {
        seekNumber(ut7item(action, 2));
    }
}

} // namespace

TwHookState& twHookState() { return g_state; }

// Gives null until the goods view has an open table, so callers must test the pointer before use.
forms::Grid* tw_GoodsGrid()
{
    const LiveTbl* l = g4tbl(twGoodsTable);
    return l && l->db ? l->grid.data() : nullptr;
}
void twHookResetForTests() { g_state = TwHookState(); }

// The strip loaded here is the one from which tw_RowIcon takes its pictures by the number that
// tw_IconOf gives.
bool tw_LoadStatusIcons() { return fbm7loadStrip(kTwStatusStrip, QStringLiteral("tw_status.png"), 5, 10); }

// Reads the icon number off the current goods record, 0 for none. The tests run from the weakest
// to the strongest and a later one overwrites an earlier one. Flags "62" give 36 from the second
// digit, then 35 and 34 from bits 4 and 2 of the first; a filled F_OLD ends it at 33.
int tw_IconOf()
{
    const dbHndl h = hTowHurt;
    if (h == 0) return 0;
    int icon = 0;
    const QString flags = z4readStr(h, F_FLAGS);
    switch (db4digitValue(flags.mid(1, 1))) {
        case 1: icon = 38; break;
        case 2: icon = 36; break;
        case 3: icon = 37; break;
        case 4: icon = 36; break;
        default: break;
    }
    const int group = z4readLong(h, F_GRUPA);
    if (group > 0 && !slow4getText(z4readStr(h, F_IDLAN), 7, group, 5).trimmed().isEmpty()) icon = 23;
    const int bits = db4digitValue(flags.left(1));
    if (bits & 4) icon = 35;
    if (bits & 2) icon = 34;
    if (bits & 1) icon = 10;
    if (!z4readStr(h, F_OLD).isEmpty()) icon = 33;
    return icon;
}

// The wholesale price's distance below the retail one, in percent of retail. Two arguments of -1
// mean the current record's prices, and a price that is still negative is taken from its cell. 75
// against 120 gives 1 - 0.625, so 37.5 percent. A price of zero or less gives an empty text, which
// also keeps the division away from zero.
QString tw_MarginText(double wholesale, double retail)
{
    const dbHndl h = hTowHurt;
    if (wholesale == -1 && retail == -1 && h) {
        wholesale = z4readDouble(h, F_CENA);
        retail = z4readDouble(h, F_CENADET);
    }
    if (wholesale < 0) wholesale = fm4typedNumber(g4getCell(twGoodsTable, F_CENA)).value_or(Money()).toDouble();
    if (retail < 0) retail = fm4typedNumber(g4getCell(twGoodsTable, F_CENADET)).value_or(Money()).toDouble();
    if (wholesale <= 0 || retail <= 0) return QString();
    const double pct = std::round((1 - wholesale / retail) * 10000) / 100;
    return fm4formatMask(Money::fromDouble(pct).value_or(Money()), u"0.00") + QLatin1Char('%');
}

// An open list is not enough: tw_Export opens one that the grid does not show. The grid's own
// table has to be the list.
bool tw_PickedListShown()
{
    const LiveTbl* l = g4tbl(twGoodsTable);
    return hThTmp && l && l->db == hThTmp;
}

namespace {
QString moneyText(Money m);
std::int32_t tagWarehouse(const QString& tag);
} // namespace

// Gives the text of a field that the goods record does not hold as text: names behind stored
// numbers, per-warehouse values and computed columns. It reads the current record of hTowHurt, so
// the caller must have placed that first.
QString tw_VirtualRead(int field)
{
    const dbHndl h = hTowHurt;
    if (h == 0) return QString();
    const QString branch = z4readStr(h, F_IDLAN);
    auto entry = [&](int group, int number) { return slow4getText(branch, group, number, 6); };
    switch (field) {
        case 36: return entry(3, z4readLong(h, F_JEDNOSTKA));
        case 38: return vat4RateText(true, std::int16_t(z4readLong(h, F_VAT)));
        case 51: return tw_MarginText(-1, -1);
        case 54: return entry(7, z4readLong(h, F_GRUPA));
        case 55: {
            const std::int32_t id = z4readLong(h, F_PROD);
            if (id == 0) return QString();
            if (hOsoby && z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0)
                return z4readStr(hOsoby, F_OS_NAZWASK);
            // A producer number whose record is not found stays visible as its number, for example
            // "(? 12)", instead of looking like an empty field.
            return QStringLiteral("(? ") + QString::number(id) + QLatin1Char(')');
        }
        // A number of 0 or less shows entry 1, so a record where nothing was chosen still gets a
        // name here.
        case 58: return entry(16, std::max(1, int(z4readLong(h, F_KSIEG))));
        case 59: return entry(10, std::max(1, int(z4readLong(h, F_CURR))));
        default: break;
    }
    QString text;
    switch (field) {
        case F_LOCATION:
        case F_MINSTOCK: {
            // evntS[4] holds the column's Tag. Location and minimum stock belong to one warehouse,
            // so a column without one, or with 0, stays empty.
            const std::int32_t warehouse = tagWarehouse(evntS[4]);
            if (warehouse <= 0) break;
            const std::int32_t id = z4readLong(h, F_IDT);
            text = field == F_LOCATION
                ? tm4Lokal(branch, warehouse, id)
                : pj4moneyText(tm4StanMin(branch, warehouse, id),
                               slow4getText(branch, 3, z4readLong(h, F_JEDNOSTKA), 7).trimmed().toInt());
            break;
        }
        case F_LISTPRICE:
        case F_LISTQTY:
            if (tw_PickedListShown()) {
                // The list keeps the quantity in its field 6 and the price in field 7; the write
                // side uses the same two numbers.
                const Money v = Money::fromDouble(z4readDouble(hThTmp, field == F_LISTPRICE ? 7 : 6)).value_or(Money());
                text = field == F_LISTPRICE ? moneyText(v) : fm4formatMask(v, {});
            }
            break;
        case F_COMPUTED: text = tw_ComputedText(); break;
        default: break;
    }
    // Just the exact text "0" is blanked. A price text with decimals stays, and the fields
    // returned above do not come this far.
    if (g_state.hideZeros && text == QLatin1String("0")) text.clear();
    return text;
}

// Replaces a macro in a filter text. !VAT gives a whole comparison with the slot of the rate named
// in its argument, for example VAT=3; #VAT and #PRODSEL give the current item's rate, without the
// percent sign, and its producer's entry as quoted texts.
QString tw_FilterMacro(const QString& call)
{
    const QString typed = call.section(QLatin1Char('('), 0, 0);
    const QString name = typed.trimmed().toUpper();
    const auto quoted = [](const QString& t) { return QLatin1Char('\'') + t + QLatin1Char('\''); };
    const dbHndl h = hTowHurt;
    if (name == QLatin1String("!VAT")) return QStringLiteral("VAT=") + QString::number(vat4Find(prs4Arg(call, 1)));
    if (name == QLatin1String("#VAT")) {
        QString rate = h ? vat4RateText(true, std::int16_t(z4readLong(h, F_VAT))) : QString();
        if (rate.endsWith(QLatin1Char('%'))) rate.chop(1);
        return quoted(rate);
    }
    if (name == QLatin1String("#PRODSEL")) {
        const std::int32_t producer = h ? z4readLong(h, F_PROD) : 0;
        if (producer != 0 && hOsoby) {
            db4KeepState keep(hOsoby);
            if (z4seek(hOsoby, QStringLiteral("DkIddk"), dbf4keyDkIDDK(z4readStr(h, F_IDLAN), producer)) == 0)
                return quoted(z4readStr(hOsoby, F_OS_SEL));
        }
        // Without a producer the macro gives a one-character control text, so the filter still
        // gets a complete quoted operand that is not empty.
        return quoted(QString(QChar(31)));
    }
    // A name not known here comes back as it was typed, marked with « and »?.
    return QChar(0x00AB) + typed + QStringLiteral("»?");
}

namespace {

// The goods item whose number is the text, else (a text beginning with a digit) the one
// whose bar code is the text made six digits long, among the goods the table's filter
// lets through (a quick search finds what the user sees); the table's order, range and
// filter as they were, the record found current. 0 when there is none.
std::int32_t findByNumberOrBarCode(const QString& text, bool byNumber)
{
    const dbHndl h = hTowHurt;
    std::int32_t found = 0;
    {
        db4KeepState keep(h);
        if (byNumber && z4seekField(h, QStringLiteral("ThNRT"), text.toUpper(), F_NRT, text) == 0) found = z4recNo(h);
        // The bar code is tried after the number has failed, and just for a text that starts with
        // a digit: "12" is sought as 000012, "AB12" is not sought as a code.
        if (!found && !text.isEmpty() && text.at(0).isDigit()) {
            const QString code = pj4pad6(text);
            if (z4seekField(h, QStringLiteral("ThKodPas"), code.toUpper(), F_KODPAS, code) == 0) found = z4recNo(h);
        }
    }
    // The end of the block put the old record back, so the found one is made current here;
    // tw_Seek's answer 4 relies on it.
    if (found) z4go(h, found);
    return found;
}

} // namespace

// Answers 4 when the goods record was found and made current, 2 when evntS[1] holds the key to
// seek, and 1 when the search is given up: no such group or contractor, or the contractors not
// open. It gives 0 when no item was found or the order has no rule of its own here.
std::int16_t tw_Seek(const QString& text, int order)
{
    const dbHndl h = hTowHurt;
    if (h == 0) return 0;
    const QString branch = fl4.branchId;
    switch (order) {
        case 1: return findByNumberOrBarCode(text, true) ? 4 : 0;
        case 2: return findByNumberOrBarCode(text, false) ? 4 : 0;
        case 3: {
            const int group = slow4findNrPrefix(branch, 7, text, 6);
            if (group <= 0) {
                suiteBeep();
                return 1;
            }
            evntS[1] = dbf4keyThGRUPA(branch, group);
            return 2;
        }
        case 4: {
            if (hOsoby == 0) return 1;
            db4KeepState keep(hOsoby);
            const QString t = text.trimmed();
            // A leading digit means the contractor's index, another character the short name.
            const bool number = !t.isEmpty() && t.at(0).isDigit();
            const std::int16_t r = number
                ? z4seek(hOsoby, QStringLiteral("DkIndeks"), dbf4keyDkINDEKS(branch, t.toInt()))
                : z4seek(hOsoby, QStringLiteral("DkNAZWASK"), t.toUpper());
            // The test for an empty text stands beside the seek's answer, so that an empty text is
            // refused even if the seek hits a record.
            if (r != 0 || t.isEmpty()) {
                suiteBeep();
                return 1;
            }
            evntS[1] = dbf4keyThPROD(z4readStr(hOsoby, F_IDLAN), z4readLong(hOsoby, F_OS_IDDK), QString()).toString();
            return 2;
        }
        case 6: {
            const QString t = text.trimmed();
            // This order is sought by the first letter alone: "papier" gives the key "P".
            evntS[1] = t.isEmpty() ? QString() : t.left(1).toUpper();
            return 2;
        }
        default: return 0;
    }
}

// Paints the icon of the goods record that is current in hTowHurt into the grid's current row, so
// both must stand on the same item. With -1 an item without an icon gets an empty picture;
// otherwise its cell is left as it is.
void tw_RowIcon(int always, g4tHandle table)
{
    const LiveTbl* l = g4tbl(table ? table : twGoodsTable);
    forms::Grid* g = l && l->db ? l->grid.data() : nullptr;
    if (!g) return;
    const int icon = tw_IconOf();
    if (icon == 0 && always != -1) return;
    // When no status column is shown, the picture goes into column 0.
    const int col = std::max(0, g4fieldCol(table ? table : twGoodsTable, F_STATUS));
    if (col >= g->cols() || g->row() >= g->rows()) return;
    // Setting a picture needs the cell to be current. The grid's events are held off while the
    // column moves there and back, so that it does not count as a move by the user.
    G4Suppress quiet(1);
    const int keep = g->col();
    g->setCol(col);
    g->setPicture(icon ? kbfstripCell(kTwStatusStrip, icon) : QPixmap());
    g->setCol(keep);
}

// Handles the orders that stand for a picked list. The answer 0 leaves the order to the table's
// ordinary ranges; 1 says that the change was dealt with here, which includes a cancelled or empty
// choice.
std::int16_t tw_OrderChange(int16 handle, int order)
{
    if (handle == 0) return 0;
    const QString list = QStringLiteral("THTMP");
    if (hThTmp && handle == hThTmp) {
        // A picked list's orders: 1 its own, 3 back to the goods table, the others a new
        // criterion.
        if (order <= 1) return 0;
        if (order == 3) {
            // The grid is moved back to the goods table first and the list closed after, so that
            // the grid does not stand on a closed table.
            tw_ShowPickedList(hTowHurt, g_state.columnSet);
            fl4close(hThTmp);
            return 1;
        }
        const bool computed = sel4ChooseTow() == 0;
        if (computed && dbf4openThTmp(list) != 0) {
            tw_ShowPickedList(hThTmp, g_state.columnSet);
        } else if (hThTmp == 0) {
            // The run made a new list and picked nothing: the old one the grid showed is
            // gone, so the grid goes back to the goods table.
            tw_ShowPickedList(hTowHurt, g_state.columnSet);
        }
        return 1;
    }
    if (!hTowHurt || handle != hTowHurt) return 0;
    const auto& ranges = u4slotData(dbSlot(handle)).ranges;
    // The criterion is the last place among the orders. With 5 ranges, order 5 is the last because
    // 5 >= 5; order 4 looks at ranges[4], the one after it, and is the last when that has no name.
    const bool last = order >= int(ranges.size()) || ranges[size_t(order)].name.isEmpty();
    if (order < 1 || !last) return 0;
    // The user's criterion: a cancelled criteria window leaves the goods table shown.
    if (sel4ChooseTow() != 0 || dbf4openThTmp(list) == 0) return 1;
    if (z4recCount(hThTmp) < 1) {
        // An empty list is closed before the message, so hThTmp does not stay open behind the
        // goods table.
        fl4close(hThTmp);
        suiteBeep();
        ib7msg(QStringLiteral("Żaden towar nie spełnia wybranego kryterium..."), 64);
        return 1;
    }
    tw_ShowPickedList(hThTmp, g_state.columnSet);
    return 1;
}

namespace {

// A text of the operations log with the current goods record's number and name after it.
void logGoods(const char* text)
{
    const dbHndl h = hTowHurt;
    log4Write(QString::fromUtf8(text) + QStringLiteral(" (") + (h ? z4readStr(h, F_NRT) : QString())
              + QStringLiteral(") ") + (h ? z4readStr(h, F_NAZWA) : QString()));
}

} // namespace

// Opens a new row: 0 lets it begin, -1 refuses it when the user lacks right 10. Both outcomes go
// into the log.
std::int16_t tw_AppendBegin()
{
    g_state.rowChanged = false;
    if (!a4checkRight(10)) {
        log4Write(QStringLiteral("Odrzucona próba dopisania towaru"));
        return -1;
    }
    log4Write(QStringLiteral("Rozpoczęcie dopisywania nowego towaru"));
    // Emptied so that the memo text of the row before does not end up in the new one.
    memo7ClearBuf(hTowHurt, EVSRC_GRID);
    const TwHookState& st = g_state;
    // With repeating on, the row starts with the SWW number that tw_WriteCheck remembered last,
    // otherwise with the user's default one.
    g4setCell(st.repeatSww ? st.lastSww : st.defaultSww, twGoodsTable, F_SWW);
    return 0;
}

namespace {

const dbHndl& goods() { return hTowHurt; }

// The goods record a record of the goods grid stands for: itself on the goods table, the
// goods record its THREC names on a picked list (the list's own record numbers name no
// goods item); 0 for a new row.
std::int32_t goodsRecordOf(std::int32_t gridRec)
{
    if (gridRec <= 0) return 0;
    return hThTmp && g4tableDb(twGoodsTable) == hThTmp ? tw_PickedGoodsRecord(gridRec) : gridRec;
}

// The goods record of the grid's current row.
std::int32_t currentGoodsRecord()
{
    forms::Grid* g = tw_GoodsGrid();
    return g ? goodsRecordOf(g4rowRecNo(twGoodsTable, g->row())) : 0;
}

// Another goods item than the row's own carries the text in the field, sought by its tag
// among every goods record, whatever filter the user set (the row's own item, found
// first, is stepped over); `name` gets that item's name.
bool takenByOther(const QString& tag, int field, const QString& text, bool anyCase, QString& name)
{
    const dbHndl h = goods();
    const QString wanted = text.trimmed();
    if (h == 0 || wanted.isEmpty()) return false;
    db4SeeAll every(h);
    const std::int16_t r = z4seek(h, tag, wanted.toUpper());
    // A negative answer or 3 means that there is no record to compare. Other answers may leave the
    // table on a record with a different key, so the field itself is compared below.
    if (r < 0 || r == 3) return false;
    const std::int32_t own = g4getCell(twGoodsTable, F_IDT).trimmed().toInt();
    // If the row's own item comes first, a second holder of the text would follow it directly.
    // When no record follows, the text is free.
    if (own > 0 && z4readLong(h, F_IDT) == own && z4skip(h, 1) != 0) return false;
    const QString found = z4readStr(h, field);
    // With anyCase "Abc" and "ABC" are the same, as for names and codes; goods numbers are checked
    // without it and have to match letter for letter.
    if (anyCase ? found.toUpper() != wanted.toUpper() : found != wanted) return false;
    name = z4readStr(h, F_NAZWA);
    return true;
}

// A text that is no number counts as 0, so fields where the user should hear of it pass through
// refusedNumber first. Without keepNegative an amount below zero becomes 0 too.
Money typedAmount(const QString& text, bool keepNegative)
{
    const Money m = fm4typedNumber(text).value_or(Money());
    return !keepNegative && m.isNegative() ? Money() : m;
}

// A typed text that is no number is refused with its box; the cell keeps its text.
bool refusedNumber(int field, const QString& text)
{
    if (fm4typedNumber(text)) return false;
    g4holdEditor();
    QString name;
    switch (field) {
        case F_MINSTOCK: name = QStringLiteral("Stan minimalny"); break;
        case F_LISTPRICE: name = QStringLiteral("Cena"); break;
        case F_LISTQTY: name = QStringLiteral("Ilość"); break;
        case F_MARGIN: name = QStringLiteral("% Marża det."); break;
        default: name = QStringLiteral("TOW_HURT.") + (hTowHurt ? dbFldName(hTowHurt, field).trimmed() : QString());
    }
    z4refuseNumberText(text, name);
    return true;
}

Money cellAmount(int field) { return typedAmount(g4getCell(twGoodsTable, field), true); }

QString moneyText(Money m) { return fm4money(fmValue(m)); }

// The VAT slot of the row's rate name (the default rate when it is empty).
std::int16_t rowVatSlot()
{
    const QString name = g4getCell(twGoodsTable, F_VATNAME).trimmed();
    return vat4Find(name.isEmpty() ? vat4DefaultName() : name);
}

// One price typed: the other price of its pair (gross of net, net of gross) shown in its
// cell, the margin recomputed from the two net prices.
std::int16_t price(int field, const QString& text)
{
    // The catalogue price alone may be negative. It has no net or gross partner either, so the
    // method ends right after it.
    const bool keepNegative = field == F_CENAKATB;
    const Money typed = typedAmount(text, keepNegative);
    evntS[1] = moneyText(typed);
    if (field == F_CENAKATB) return 2;
    const std::int16_t slot = rowVatSlot();
    const bool net = field == F_CENA || field == F_CENADET;
    // A gross price's field number is one above its net's, which is why one step up or down finds
    // the partner. Mode 4 of vat4Calc gives gross from net and mode 3 net from gross: 100 net at a
    // 23 percent rate shows 123.
    const int other = net ? field + 1 : field - 1;
    const Money counterpart = vat4Calc(net ? 4 : 3, slot, typed);
    g4setCell(moneyText(counterpart), twGoodsTable, other);
    const bool wholesale = field == F_CENA || field == F_CENAB;
    // The margin needs both net prices. The pair being typed gives its net from this call, as
    // typed or as computed, and the other pair gives it from its cell.
    const Money wholesaleNet = wholesale ? (net ? typed : counterpart) : cellAmount(F_CENA);
    const Money retailNet = wholesale ? cellAmount(F_CENADET) : (net ? typed : counterpart);
    g4setCell(tw_MarginText(wholesaleNet.toDouble(), retailNet.toDouble()), twGoodsTable, F_MARGIN);
    return 2;
}

// The receipt margin in whole hundredths (an exact half to the even one), below 100.
QString receiptMargin(const QString& text)
{
    Money m = typedAmount(text, true);
    // Example: 12.345 is 1234.5 hundredths, the half goes to the even 1234, and 12.34 is kept.
    // 99.995 rounds up to 100.00, so the limit is tested after the rounding and gives 99.
    const __int128 hundredths = money::divRoundHalfEven(m.units(), Money::Scale / 100);
    m = Money::fromUnits(std::int64_t(hundredths) * (Money::Scale / 100));
    if (m >= Money::fromWhole(100)) m = Money::fromWhole(99);
    return fm4formatMask(m, {});
}

// Answers 2 to take the six-digit code in evntS[1] and 5 to refuse it. A code that another item
// already has may be accepted on the user's Yes.
std::int16_t barCode(const QString& text)
{
    const QString code = pj4pad6(text.trimmed());
    evntS[1] = code;
    QString name;
    if (takenByOther(QStringLiteral("ThKodPas"), F_KODPAS, code, true, name)) {
        suiteBeep();
        const QString q = QStringLiteral("Podany kod kreskowy jest już przypisany do '") + name.trimmed()
            + QStringLiteral("'. Czy przyjąć go ?");
        return ib7ask(q, 36) == IB7_YES ? 2 : 5;
    }
    // Here there is no choice: the search by number tries goods numbers before bar codes, so such
    // a code would lead to the other item.
    if (takenByOther(QStringLiteral("ThNrt"), F_NRT, code, true, name)) {
        suiteBeep();
        ib7msg(QStringLiteral("Podany kod kreskowy nie może zostać przyjęty gdyż pokrywa się z numerem towaru '")
                   + name.trimmed() + QStringLiteral("'."),
               48);
        return 5;
    }
    return 2;
}

// The branch of the row being edited: its record's, the program's for a new row.
QString rowBranch()
{
    const dbHndl h = goods();
    const std::int32_t rec = currentGoodsRecord();
    QString branch;
    if (h && rec > 0) {
        // Looks into the record and leaves the table where it was, so that checking a cell does
        // not move it to another record.
        db4KeepState keep(h);
        if (z4go(h, rec) == 0) branch = z4readStr(h, F_IDLAN);
    }
    return branch.isEmpty() ? fl4.branchId : branch;
}

// The dictionary entry of group `group` whose name begins with the text, 0 when none.
int entryByPrefix(const QString& branch, int group, const QString& text)
{
    const QString t = text.trimmed();
    // Turned away before the search, because an empty prefix would fit an arbitrary entry.
    if (t.isEmpty()) return 0;
    return std::max(0, slow4findNrPrefix(branch, group, t, 6));
}

// Completes a typed beginning to the unit's full name and offers to add an unknown one. The answer
// 2 puts evntS[1] into the cell; 0 after an addition leaves the new name as typed.
std::int16_t unitName(const QString& text)
{
    const QString branch = rowBranch();
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        evntS[1] = slow4defaultText(branch, 3, 0, 6);
        return 2;
    }
    if (const int n = entryByPrefix(branch, 3, t); n > 0) {
        evntS[1] = slow4getText(branch, 3, n, 6);
        return 2;
    }
    ib7setNext(0, 0, QStringLiteral("ADDJM"));
    // The question comes first, then right 67 and then the addition, so a No at one step skips the
    // steps after it. If the entry is not added, the cell is emptied below.
    if (ib7ask(QStringLiteral("Czy dopisać nowe oznaczenie jednostki: '") + t + QStringLiteral("' ?"), 36) == IB7_YES
        && a4checkRight(67) && slow4addEntry(branch, 3, t, QStringLiteral("0"), {}, {}, false, {}, {}) > 0) {
        // The other programs told, this one's cache reloaded so that the write finds it.
        slow4touch();
        slow4reload();
        return 0;
    }
    evntS[1] = QString();
    return 2;
}

// Works like unitName, but a group that is not added gives 1, so the typed text is refused and the
// cell is not emptied. An empty text takes the default group.
std::int16_t groupName(const QString& text)
{
    const QString branch = rowBranch();
    const QString t = text.trimmed();
    int n = 0;
    if (t.isEmpty()) {
        n = slow4defaultNr(branch, 7, 0);
        evntS[1] = slow4getText(branch, 7, n, 6);
    } else if ((n = entryByPrefix(branch, 7, t)) > 0) {
        evntS[1] = slow4getText(branch, 7, n, 6);
    } else {
        ib7setNext(0, 0, QStringLiteral("ADDGRTOW"));
        if (ib7ask(QStringLiteral("Czy dopisać nową grupę towarów: '") + t + QStringLiteral("' ?"), 36) != IB7_YES
            || !a4checkRight(69))
            return 1;
        n = slow4addEntry(branch, 7, t, {}, {}, {}, false, {}, {});
        if (n <= 0) return 1;
        slow4touch();
        slow4reload();
        evntS[1] = t;
    }
    // The group's own receipt margin into the row.
    const Money margin = typedAmount(slow4getText(branch, 7, n, 7), true);
    // Only a margin above zero is copied; a group without one leaves the row's own margin as it
    // is.
    if (margin > Money()) g4setCell(receiptMargin(slow4getText(branch, 7, n, 7)), twGoodsTable, F_MARZA);
    return 2;
}

// A rate name typed: its display name, the gross prices again from the row's nets.
std::int16_t vatName(const QString& text)
{
    const std::int16_t slot = vat4Find(text.trimmed().isEmpty() ? vat4DefaultName() : text.trimmed());
    evntS[1] = vat4RateText(true, slot);
    // The net prices are the fixed side when the rate changes. Net 100 at a new rate of 8 percent
    // shows gross 108. A net price without a column is left out here.
    for (int net : {F_CENA, F_CENADET})
        if (g4fieldCol(twGoodsTable, net) > 0)
            g4setCell(moneyText(vat4Calc(4, slot, cellAmount(net))), twGoodsTable, net + 1);
    return 2;
}

// The minimum stock with the decimals of the goods item's unit, a whole number for a new row.
std::int16_t minStock(const QString& text)
{
    Money v = typedAmount(text, true);
    // A minus sign is dropped: -5 is kept as 5.
    if (v.isNegative()) v = Money() - v;
    const std::int32_t rec = currentGoodsRecord();
    int decimals = 0;
    const dbHndl h = goods();
    if (rec > 0 && h) {
        db4KeepState keep(h);
        if (z4go(h, rec) == 0)
            decimals = slow4getText(z4readStr(h, F_IDLAN), 3, z4readLong(h, F_JEDNOSTKA), 7).trimmed().toInt();
    }
    evntS[1] = pj4moneyText(v, rec > 0 ? decimals : 0);
    return 2;
}

// The price and quantity kept in a picked list: only while one is shown.
std::int16_t listValue(int field, const QString& text)
{
    // On the goods table there is no list record to keep the value, so the cell is emptied with a
    // beep.
    if (!tw_PickedListShown()) {
        suiteBeep();
        evntS[1] = QString();
        return 2;
    }
    const Money v = typedAmount(text, true);
    evntS[1] = field == F_LISTPRICE ? moneyText(v) : fm4formatMask(v, {});
    return 2;
}

// A wholesale-to-retail margin typed: the retail prices that give it.
std::int16_t retailFromMargin(const QString& text)
{
    // Works on the price cells of the row, so at least one of the two retail columns has to be
    // shown; without them the percentage is refused with 1.
    if (g4fieldCol(twGoodsTable, F_CENADET) <= 0 && g4fieldCol(twGoodsTable, F_CENADETB) <= 0) {
        suiteBeep();
        ib7msg(
            QStringLiteral("Podany procent nie może zostać przyjęty, gdyż w tabeli nie ma kolumny z ceną detaliczną."),
            64);
        return 1;
    }
    Money p = typedAmount(text, false);
    // The margin is held below 100, so the divisor 100 - p stays above zero.
    if (p >= Money::fromWhole(100)) p = Money::fromWhole(99);
    const Money wholesale = cellAmount(F_CENA);
    // Retail = wholesale * 100 / (100 - margin): 75 with 25 percent gives 7500 / 75 = 100. The
    // product is formed in 128 bits, because it can outgrow 64 before the division brings it back.
    const __int128 scaled = __int128(wholesale.units()) * 100 * Money::Scale;
    const __int128 units = money::divRoundHalfEven(scaled, (Money::fromWhole(100) - p).units());
    // The net is first rounded to whole hundredths and the gross is computed from that rounded
    // net, so the two cells agree with each other.
    const __int128 hundredths = money::divRoundHalfEven(units, Money::Scale / 100);
    const Money retail = Money::fromUnits(std::int64_t(hundredths) * (Money::Scale / 100));
    g4setCell(moneyText(retail), twGoodsTable, F_CENADET);
    g4setCell(moneyText(vat4Calc(4, rowVatSlot(), retail)), twGoodsTable, F_CENADETB);
    evntS[1] = fm4formatMask(p, {}) + QLatin1Char('%');
    return 2;
}

// A producer by its index (digits) or short name: the short name shown.
std::int16_t producerName(const QString& text)
{
    const QString t = text.trimmed();
    // The answer 0 leaves the typed text alone. An unknown name is therefore not refused here;
    // producerOf offers to add it when the row is written.
    if (!hOsoby || t.isEmpty()) return 0;
    db4KeepState keep(hOsoby);
    bool found = false;
    if (t.at(0).isDigit()) {
        const QString branch = rowBranch();
        if (z4seek(hOsoby, QStringLiteral("DkIndeks"), dbf4keyDkINDEKS(branch, t.toInt())) >= 0) {
            // The seek may stop on a neighbouring key, so the index is compared as text while the
            // branch stays the same; "007" does not match the index 7. The guard ends the walk
            // after 10000 records.
            for (int guard = 0; !found && z4eof(hOsoby) == 0 && guard < 10000; ++guard) {
                if (z4readStr(hOsoby, F_OS_IDLAN) != branch) break;
                found = QString::number(z4readLong(hOsoby, F_OS_INDEKS)) == t;
                if (!found && z4skip(hOsoby, 1) != 0) break;
            }
        }
    } else {
        found = z4seek(hOsoby, QStringLiteral("DkNazwaSk"), t.toUpper()) == 0;
    }
    if (!found) return 0;
    evntS[1] = z4readStr(hOsoby, F_OS_NAZWASK);
    return evntS[1].isEmpty() ? 0 : 2;
}

// The optional second number, when the table indexes it: another item's asks.
std::int16_t secondNumber(const QString& text)
{
    QString name;
    if (text.trimmed().isEmpty() || !goods() || !z4tagExists(goods(), QStringLiteral("ThNum2"))) return 0;
    if (!takenByOther(QStringLiteral("ThNum2"), F_NUM2, text, true, name)) return 0;
    ib7setNext(0, 0, QStringLiteral("NOUNIQUNUM"));
    suiteBeep();
    return ib7ask(QStringLiteral("Podany numer ISBN nie jest unikalny, czy kontynuować ?"), 36) == IB7_YES ? 0 : 5;
}

} // namespace

// Clears the marks of the edit before, so that the save question and the warning about the name
// start afresh for this row.
void tw_EditBegin()
{
    g_state.rowChanged = false;
    g_state.nameWarned = false;
    logGoods("Rozpoczęcie edycji towaru");
}

// Decides whether a cell may be changed: 0 lets the change through, 1 refuses it.
std::int16_t tw_CellChanged(int field)
{
    // Ticking the selection mark is no edit and must not bring up the save question when the row
    // is left.
    if (field != F_SEL) g_state.rowChanged = true;
    forms::Grid* g = tw_GoodsGrid();
    const bool hasRecord = g && g4rowRecNo(twGoodsTable, g->row()) > 0;
    if (field == F_NAZWA && hasRecord && !g_state.nameWarned) {
        // The warning comes once in an edit. On another answer than Yes the mark is taken back
        // along with the refusal, so the next attempt asks again.
        g_state.nameWarned = true;
        const QString branch = g4getCell(twGoodsTable, F_IDLAN).trimmed();
        const std::int32_t id = g4getCell(twGoodsTable, F_IDT).trimmed().toInt();
        if (du4goodsHasMoves(branch.isEmpty() ? fl4.branchId : branch, id)) {
            ib7setNext(0, 0, QStringLiteral("NOEDIT   "));
            suiteBeep();
            if (ib7ask(QStringLiteral("Dany towar/usługa figuruje już na jakimś dokumencie. Nie powinno zmieniać się "
                                      "jego nazwy. Czy kontynuować?"),
                       36)
                != IB7_YES) {
                g_state.nameWarned = false;
                return 1;
            }
        }
    }
    // The four paired prices have consecutive field numbers, so one range test covers them. The
    // VAT rate needs the same right, because changing it recomputes the gross prices.
    if ((field >= F_CENA && field <= F_CENADETB) || field == F_VATNAME) {
        if (!a4checkRight(56)) {
            g4holdEditor();
            if (field != F_VATNAME) logGoods("Odrzucenie edycji ceny towaru");
            return 1;
        }
    }
    return 0;
}

// Checks and converts one cell's text. 0 keeps it as typed, 2 replaces it with evntS[1], and 1 or
// 5 refuses it. Numeric fields pass refusedNumber first, since the converters below would read a
// bad number as 0.
std::int16_t tw_Validate(int field, const QString& text)
{
    QString name;
    switch (field) {
        case F_NRT:
            if (!takenByOther(QStringLiteral("ThNRT"), F_NRT, text, false, name)) return 0;
            ib7setNext(0, 0, QStringLiteral("NOUNIQUNUM"));
            suiteBeep();
            ib7msg(QStringLiteral("Podany numer jest już przypisany do towaru '") + name.trimmed()
                       + QStringLiteral("' !"),
                   48);
            return 5;
        case F_NAZWA:
            if (!takenByOther(QStringLiteral("ThNazwa"), F_NAZWA, text, true, name)) return 0;
            ib7setNext(0, 0, QStringLiteral("NOUNIQUNUM"));
            suiteBeep();
            ib7msg(QStringLiteral("Podana nazwa towaru nie jest unikalna !"), 48);
            return 5;
        case F_CENA:
        case F_CENAB:
        case F_CENADET:
        case F_CENADETB:
        case F_CENAKATB: return refusedNumber(field, text) ? 1 : price(field, text);
        case F_MARZA:
            if (refusedNumber(field, text)) return 1;
            evntS[1] = receiptMargin(text);
            return 2;
        case F_KODPAS: return barCode(text);
        case F_NUM2: return secondNumber(text);
        case F_UNITNAME: return unitName(text);
        case F_VATNAME: return vatName(text);
        case F_MINSTOCK: return refusedNumber(field, text) ? 1 : minStock(text);
        case F_LISTPRICE:
        case F_LISTQTY: return refusedNumber(field, text) ? 1 : listValue(field, text);
        case F_MARGIN: return refusedNumber(field, text) ? 1 : retailFromMargin(text);
        case F_GROUPNAME: return groupName(text);
        case F_PRODNAME: return producerName(text);
        default: return 0;
    }
}

namespace {

// The VAT rate name column shown, and the goods record of grid record `gridRec` stored with
// another rate than the row's rate name.
bool vatDiffers(std::int32_t gridRec)
{
    const dbHndl h = goods();
    const std::int32_t rec = goodsRecordOf(gridRec);
    // Without the VAT name column the row shows no rate that could differ, and a new row has no
    // stored one.
    if (g4fieldCol(twGoodsTable, F_VATNAME) <= 0 || rec <= 0 || h == 0) return false;
    db4KeepState keep(h);
    // Valid before the row is written: afterwards the record holds the new rate and the two would
    // agree.
    return z4go(h, rec) == 0 && z4readLong(h, F_VAT) != rowVatSlot();
}

// The row shown again from its record, or emptied when it has none.
void restoreRow(int row, std::int32_t rec)
{
    if (rec > 0)
        g4paintRow(twGoodsTable, rec, row);
    else
        g4clearRow(twGoodsTable, row);
}

} // namespace

// Asks whether a changed row is to be saved. 0 lets the row go on to its write; 2 means that it
// was given up, shown again from its record and unlocked.
std::int16_t tw_RowLeave()
{
    // Starts as Yes, so a row without changes is left with no question.
    ib7Answer answer = IB7_YES;
    const int row = evntI[3];
    const std::int32_t rec = evntL[0];
    if (g_state.rowChanged) {
        const QString title = QStringLiteral("Zakończenie edycji towaru, czy zapisać zmiany?");
        if (vatDiffers(rec))
            answer
                = ib7show(36, title + QLatin1Char('.'),
                          QStringLiteral("Uwaga!. Zmiana stawki vat dla towaru może spowdować problemy z urządzeniem "
                                         "fiskalnym, w wypadku gdy towar był już fiskalizowany."));
        else
            answer = ib7ask(title, 36);
        g4holdEditor();
        // Cleared once the question has been answered, so that leaving the row again does not ask
        // a second time.
        g_state.rowChanged = false;
    }
    if (answer == IB7_YES) return 0;
    restoreRow(row, rec);
    z4unlock(goods());
    // A picked list's row holds its own record's lock.
    if (const dbHndl shown = g4tableDb(twGoodsTable); shown && shown != goods()) z4unlock(shown);
    return 2;
}

// Last check before a row is stored: 1 refuses a row without a name, or without a number while
// automatic numbering is off. Otherwise the empty cells of the shown columns get their defaults
// and 0 lets the write go on.
std::int16_t tw_WriteCheck()
{
    forms::Grid* g = tw_GoodsGrid();
    if (!g) return 0;
    const int row = evntI[1];
    const std::int32_t rec = evntL[0];
    const int kept = g->row();
    // The cell functions are given no row, so the row being written is made current for the checks
    // and the user's row is put back at the end.
    g->setRow(row);
    g_state.vatChanged = false;
    std::int16_t result = 0;
    if (g4getCell(twGoodsTable, F_NAZWA).trimmed().isEmpty()
        || (g4getCell(twGoodsTable, F_NRT).trimmed().isEmpty() && !g_state.autoNumber)) {
        spy7idle();
        restoreRow(row, rec);
        suiteBeep();
        result = 1;
    } else {
        const QString branch = rowBranch();
        // The group comes before the margin, because the margin's default is looked up by the
        // group's name in its cell.
        if (g4fieldCol(twGoodsTable, F_GROUPNAME) > 0 && g4getCell(twGoodsTable, F_GROUPNAME).trimmed().isEmpty())
            g4setCell(slow4defaultText(branch, 7, 0, 6), twGoodsTable, F_GROUPNAME);
        if (g4fieldCol(twGoodsTable, F_MARZA) > 0 && g4getCell(twGoodsTable, F_MARZA).trimmed().isEmpty()) {
            const int group = entryByPrefix(branch, 7, g4getCell(twGoodsTable, F_GROUPNAME));
            const QString margin = group > 0 ? slow4getText(branch, 7, group, 7) : QString();
            if (typedAmount(margin, true) > Money()) g4setCell(receiptMargin(margin), twGoodsTable, F_MARZA);
        }
        if (g4fieldCol(twGoodsTable, F_UNITNAME) > 0 && g4getCell(twGoodsTable, F_UNITNAME).trimmed().isEmpty())
            g4setCell(slow4defaultText(branch, 3, 0, 6), twGoodsTable, F_UNITNAME);
        // A package count of 0 or less, an empty cell included, becomes 1.
        if (g4fieldCol(twGoodsTable, F_JMOP) > 0 && g4getCell(twGoodsTable, F_JMOP).trimmed().toInt() <= 0)
            g4setCell(QStringLiteral("1"), twGoodsTable, F_JMOP);
        const QString sww = g4getCell(twGoodsTable, F_SWW).trimmed();
        // Remembered for the next new row and for the ini file; a row without an SWW number leaves
        // the former one in place.
        if (!sww.isEmpty()) g_state.lastSww = sww;
        // Compared now, while the record still holds its old rate. tw_WriteComplete reads the mark
        // after the new rate has been stored.
        g_state.vatChanged = vatDiffers(rec);
    }
    // The grid may have become shorter in the meantime, so the old row is restored if it still
    // exists.
    if (kept < g->rows()) g->setRow(kept);
    return result;
}

// Completes the goods record after the row's cells went into it: shows its id, gives a missing
// number and fills in prices whose column is not shown. It expects hTowHurt to stand on the
// written record.
void tw_WriteComplete()
{
    const dbHndl h = goods();
    if (h == 0) return;
    g4setCell(z4readStr(h, F_IDT), twGoodsTable, F_IDT);
    if (z4readStr(h, F_NRT).isEmpty()) {
        QString nrt;
        {
            // Finding the next free number may move the table. The block ends before the number is
            // written, so that it lands in the record it was made for.
            db4KeepState keep(h);
            const QString branch = z4readStr(h, F_IDLAN);
            nrt = du4nextGoodsNr(branch.isEmpty() ? fl4.branchId : branch, z4readLong(h, F_GRUPA));
        }
        z4writeStr(nrt, h, F_NRT);
        g4setCell(nrt, twGoodsTable, F_NRT);
    }
    // A price pair completed from the one of its two prices the grid shows (both from the
    // net when neither is shown and the rate changed).
    const std::int16_t slot = std::int16_t(z4readLong(h, F_VAT));
    // With just the net column shown, net 100 at 23 percent stores gross 123; with just the gross
    // shown the net is derived from it. When both are shown the stored pair is left alone, and
    // also when neither is and the rate stayed the same.
    auto pair = [&](int net, int gross) {
        const bool netShown = g4fieldCol(twGoodsTable, net) > 0, grossShown = g4fieldCol(twGoodsTable, gross) > 0;
        const Money n = Money::fromDouble(z4readDouble(h, net)).value_or(Money());
        const Money b = Money::fromDouble(z4readDouble(h, gross)).value_or(Money());
        if ((netShown && !grossShown) || (!netShown && !grossShown && g_state.vatChanged))
            z4writeDouble(vat4Calc(4, slot, n).toDouble(), h, gross);
        else if (grossShown && !netShown)
            z4writeDouble(vat4Calc(3, slot, b).toDouble(), h, net);
    };
    pair(F_CENA, F_CENAB);
    pair(F_CENADET, F_CENADETB);
    // A rate left empty was stored as the default one: the row names it.
    if (g4fieldCol(twGoodsTable, F_VATNAME) > 0 && g4getCell(twGoodsTable, F_VATNAME).trimmed().isEmpty())
        g4setCell(vat4RateText(true, slot), twGoodsTable, F_VATNAME);
}

// 0 allows the deletion, -1 refuses it for want of right 55 and 1 refuses it with a message.
// Documents are looked at first, then the flags; an allowed deletion is logged while the record
// can still be read.
std::int16_t tw_Delete()
{
    if (!a4checkRight(55)) return -1;
    const dbHndl h = goods();
    // The mask 6 below tests bits 2 and 4 of this digit together, the marks for an item that takes
    // part in a kit. Bit 2 is the one tw_VirtualWrite reads as the kit itself.
    const std::int16_t flags = db4fieldDigit(h, F_FLAGS, 1);
    QString refusal;
    if (du4goodsHasMoves(z4readStr(h, F_IDLAN), z4readLong(h, F_IDT)))
        refusal = QStringLiteral("Nie można skasować tego towaru/usługi, gdyż figuruje już on na jakimś dokumencie...");
    else if (flags & 6)
        refusal
            = QStringLiteral("Nie można skasować tego towaru/usługi, gdyż jest on kompletem lub składnikiem kompletu.");
    if (refusal.isEmpty()) {
        logGoods("Skasowanie towaru");
        return 0;
    }
    ib7setNext(0, 0, QStringLiteral("NODEL"));
    suiteBeep();
    ib7msg(refusal, 16);
    g4holdEditor();
    return 1;
}

// Refuses with 1 to bring an item back when its name is in use by another record, otherwise logs
// it and answers 0.
std::int16_t tw_Undelete()
{
    const dbHndl h = goods();
    const std::int32_t self = z4recNo(h);
    const QString name = z4readStr(h, F_NAZWA);
    bool taken = false;
    {
        // Deleted goods and those the user's filter hides count too.
        db4SeeAll every(h, true);
        // The tag is sought with the first 40 characters in capitals, while the whole name is
        // compared with the field.
        if (z4seekField(h, QStringLiteral("ThNazwa"), name.left(40).toUpper(), F_NAZWA, name) == 0) {
            // A hit on another record settles it. If the item finds itself first, the next record
            // in name order is looked at as well.
            taken = z4recNo(h) != self || (z4skip(h, 1) == 0 && z4readStr(h, F_NAZWA) == name);
        }
    }
    if (taken) return 1;
    logGoods("Odkasowanie towaru");
    return 0;
}

namespace {

// One section "<key value>" of a column Tag, empty when it has none.
QString tagItem(const QString& tag, const QString& key)
{
    // Example: in "<M 3><N 15>" the key N is found at 5, its value starts at 5 + 1 + 2 = 8 and
    // runs to the closing bracket: "15". A section without a closing bracket runs to the end of
    // the Tag.
    const int at = tag.indexOf(QLatin1Char('<') + key + QLatin1Char(' '));
    if (at < 0) return QString();
    const int from = at + int(key.size()) + 2;
    const int end = tag.indexOf(QLatin1Char('>'), from);
    return tag.mid(from, end < 0 ? -1 : end - from);
}

// The warehouse id of a column's Tag ("<M id>"), 0 when it has none.
std::int32_t tagWarehouse(const QString& tag) { return tagItem(tag, QStringLiteral("M")).trimmed().toInt(); }

// The producer of the short name, created when the user agrees; 0 for none.
std::int32_t producerOf(const QString& text)
{
    const QString t = text.trimmed();
    const dbHndl o = hOsoby;
    if (t.isEmpty() || o == 0) return 0;
    db4KeepState keepProducers(o);
    bool found = false;
    if (z4seek(o, QStringLiteral("DkNazwaSk"), t.toUpper()) == 0) {
        // The index holds the names in capitals, so several spellings can share one key. The walk
        // goes on while the capitals agree and stops at the spelling that was typed, after 10000
        // records at the latest.
        for (int guard = 0; !found && z4eof(o) == 0 && guard < 10000; ++guard) {
            const QString shortName = z4readStr(o, F_OS_NAZWASK);
            if (shortName.toUpper() != t.toUpper()) break;
            found = shortName == t;
            if (!found && z4skip(o, 1) != 0) break;
        }
    }
    if (!found) {
        if (ib7ask(QStringLiteral("Czy dopisać nowego producenta '") + t + QStringLiteral("' ?\r\n")
                       + QStringLiteral("(dane producenta będą do uzupełnienia w kartotece kontrahentów)"),
                   36)
            != IB7_YES)
            return 0;
        // The new contractor gets the highest index plus one: the range is cleared and the last
        // record in index order read. After 41 comes 42, and an empty table starts at 1.
        std::int32_t index = 1;
        {
            // Every contractor counts, those a filter in force hides too.
            db4SeeAll every(o);
            QString tag = QStringLiteral("DkIndeks");
            z4setRange(o, 0, tag, QString(), QString());
            if (z4bottom(o) == 0 && z4eof(o) == 0) index = z4readLong(o, F_OS_INDEKS) + 1;
        }
        if (z4appendStart(o, 0) != 0) return 0;
        z4writeStr(fl4.branchId, o, F_OS_IDLAN);
        z4writeLong(index, o, F_OS_INDEKS);
        z4writeLong(1, o, F_OS_GRUPA);
        // Bit 1 of the trading profile puts "Wydawnictwo " and the name in capitals into the full
        // name; the short name stays as typed, because later searches compare with it.
        const bool books = (fl4.tradingProfile & 1) != 0;
        z4writeStr(books ? QStringLiteral("Wydawnictwo ") + t.toUpper() : t, o, F_OS_NAZWA);
        z4writeStr(t, o, F_OS_NAZWASK);
        z4writeStr(QStringLiteral("--P-"), o, F_OS_TYP);
        if (z4append(o) <= 0) return 0;
    }
    QString type = z4readStr(o, F_OS_TYP);
    // The third character of the type marks a producer. An existing contractor gets the P there
    // and keeps the rest: "AB-D" becomes "ABPD", and a short "O" is filled up to "O P".
    if (type.mid(2, 1).toUpper() != QLatin1String("P")) {
        type = type.leftJustified(2, QLatin1Char(' '), true).left(2) + QLatin1Char('P') + type.mid(3);
        z4writeStr(type, o, F_OS_TYP);
    }
    z4flush(o);
    // Read before keepProducers puts the contractor table back, while the record just found or
    // added is still current.
    return z4readLong(o, F_OS_IDDK);
}

} // namespace

// Counterpart of tw_VirtualRead: turns a shown name back into the number that the goods record
// stores, or writes to the stock records and the picked list. It works on the current record of
// hTowHurt; an empty branch there means the program's own.
void tw_VirtualWrite(int field, const QString& text)
{
    const dbHndl h = goods();
    if (h == 0) return;
    QString branch = z4readStr(h, F_IDLAN);
    if (branch.isEmpty()) branch = fl4.branchId;
    const std::int32_t id = z4readLong(h, F_IDT);
    switch (field) {
        case F_UNITNAME: z4writeLong(slow4nrOrDefault(branch, 3, text), h, F_JEDNOSTKA); break;
        case F_BOOKINGNAME: z4writeLong(slow4nrOrDefault(branch, 16, text), h, F_KSIEG); break;
        case F_CURRNAME: z4writeLong(slow4nrOrDefault(branch, 10, text), h, F_CURR); break;
        case F_VATNAME:
            z4writeLong(vat4Find(text.trimmed().isEmpty() ? vat4DefaultName() : text.trimmed()), h, F_VAT);
            break;
        case F_LOCATION:
        case F_MINSTOCK: {
            // As in reading, the warehouse comes from the column's Tag; without one nothing is
            // written.
            const std::int32_t warehouse = tagWarehouse(evntS[4]);
            if (warehouse <= 0) break;
            if (field == F_LOCATION)
                tm4SetLokal(branch, warehouse, id, text);
            else
                tm4SetMin(branch, warehouse, id, typedAmount(text, true));
            break;
        }
        case F_LISTPRICE:
        case F_LISTQTY:
            if (tw_PickedListShown())
                z4writeDouble(typedAmount(text, true).toDouble(), hThTmp, field == F_LISTPRICE ? 7 : 6);
            break;
        case F_GROUPNAME: {
            const int old = z4readLong(h, F_GRUPA);
            const int now = slow4nrOrDefault(branch, 7, text);
            z4writeLong(now, h, F_GRUPA);
            auto flagged = [&](int group) { return !slow4getText(branch, 7, group, 5).trimmed().isEmpty(); };
            // The group's mark is repeated in the item's stock flags, so they are rewritten when
            // the change of group changes the mark. A kit moved into a marked group gets 4 + 1 =
            // 5. An item with no id yet is left out.
            if (now != old && flagged(now) != flagged(old) && id > 0) {
                const bool kit = (db4fieldDigit(h, F_FLAGS, 1) & 2) != 0;
                tm4SetFlags(branch, id, QString::number((kit ? 4 : 0) + (flagged(now) ? 1 : 0)));
            }
            break;
        }
        case F_PRODNAME: {
            const std::int32_t producer = producerOf(text);
            // A name that led to no producer is taken off the row, so that the cell agrees with
            // the empty field stored below.
            if (producer == 0 && !text.trimmed().isEmpty()) g4setCell(QString(), twGoodsTable, F_PRODNAME);
            // Stored as seven digits with leading zeros, so 123 becomes "0000123"; no producer is
            // stored as an empty text and not as zeros.
            z4writeStr(producer ? QStringLiteral("%1").arg(producer, 7, 10, QLatin1Char('0')) : QString(), h, F_PROD);
            break;
        }
        default: break;
    }
}

// --- Computed and lookup columns ---------------------------------------------------------

namespace {

// One column on offer in the pop-up. The code is the number in the pop-up entry's tag and also
// goes into the column's own Tag, where tw_ComputedText finds it again; changing a code would
// change what such a column shows.
struct ColCode {
    // Several codes share field 52, the computed one, and are told apart by the code alone. The
    // others name the field that the column shows.
    int code, field;
    // Goes into the T section of the Tag; an empty kind adds no such section.
    const char* kind;
    const char* title;
    // In twips; tw_ColTitle turns it into pixels for the slider.
    int width;
};

// The columns the column pop-up offers: field, kind, default title and width.
constexpr ColCode kColCodes[] = {
    {1, 52, "VN ", "Wartość ", 900},
    {2, 52, "VN ", "Wielkość sprz. ", 1050},
    {3, 52, "VN ", "Wart. sprz. w cen.zak. ", 1050},
    {4, 52, "VN ", "Wart. sprz. w cen.sprz.", 1200},
    {5, 52, "VN ", "Zysk ze sprz. ", 1200},
    {6, 52, "VN ", "Wartość ", 900},
    {7, 52, "VN ", "Ostatnia cena zakupu", 900},
    {11, 52, "VC ", "Ostatni dostawca", 900},
    {12, 52, "VC ", "Dane ostatniej PZ", 900},
    {13, 52, "VC ", "Dane ostatniej WZ", 900},
    {14, 46, "VC ", "Lokalizacja", 1200},
    {15, 52, "VN ", "Stan bieżący ", 900},
    {16, 52, "VN ", "Stan dyspozyc. ", 900},
    {17, 48, "VN ", "Stan minimalny ", 930},
    {18, 52, "VN ", "Stan ", 900},
    {20, 4, "", "Nazwa towaru (usługi)", 2400},
    {21, 3, "", "Numer towaru (usługi)", 800},
    {22, 36, "", "JM", 500},
    {23, 19, "", "JM/op", 700},
    {24, 54, "", "Grupa towaru (usługi)", 800},
    {25, 20, "", "% Marża PZ", 600},
    {26, 38, "", "Sta- wka VAT", 500},
    {27, 8, "", "Kod SWW", 1000},
    {28, 16, "", "S", 200},
    {29, 9, "", "Cena hurt. netto", 900},
    {30, 10, "", "Cena hurt. brutto", 900},
    {31, 11, "", "Cena detal. netto", 900},
    {32, 12, "", "Cena detal. brutto", 900},
    {33, 24, "", "Opis", 900},
    {34, 28, "", "", 1200},
    {35, 55, "", "Producent", 1200},
    {36, 27, "", "", 1200},
    {37, 21, "", "Kod kreskowy", 1400},
    {38, 51, "", "hurt. / detal. %", 660},
    {39, 13, "", "Cena katalog.", 900},
    {40, 15, "", "Rok prod.", 600},
    {41, 58, "", "Sposób księg. zakupu", 720},
    {42, 23, "", "kg/JM", 750},
    {45, 29, "", "", 900},
    {46, 30, "", "", 900},
    {47, 31, "", "", 900},
    {48, 32, "", "", 900},
    {49, 33, "", "", 900},
    {51, 52, "VC ", "Ostatnia cena zakupu (glob.)", 900},
    {52, 52, "VC ", "Ostatni dostawca (glob.)", 2000},
    {53, 52, "VC ", "Dane ostatniej PZ (glob.)", 2400},
    {54, 52, "VC ", "Marża % (z ostatniej dostawy)", 900},
    {55, 52, "VC ", "Narzut % (z ostatniej dostawy)", 900},
    {56, 52, "VN ", "Stan glob. G/F/P", 900},
    {57, 52, "VC ", "Min.data ważności", 990},
    {58, 49, "VŁ ", "Cena w schowku", 900},
    {59, 50, "VN ", "Ilość w schowku", 750},
    {60, 52, "VC ", "Stan z datami ważności", 1500},
};

// Gives null for a number that is not in the table, such as 19, and the callers then do nothing.
const ColCode* colCode(int code)
{
    for (const ColCode& c : kColCodes)
        if (c.code == code) return &c;
    return nullptr;
}

// The caption of an optional field of TOW_HURT by its name.
QString extraCaption(const QString& name)
{
    for (int i = 1; i <= fl4extraCount(); ++i) {
        if (fl4extraName(i).compare(name, Qt::CaseInsensitive) != 0) continue;
        QString caption;
        std::int16_t len = 0, indexed = 0;
        fl4extraField(i, caption, len, indexed);
        return caption;
    }
    return QString();
}

// The title before dates and warehouse are added. Columns for optional fields have no fixed title
// and take the caption of the field's definition.
QString plainTitle(const ColCode& c)
{
    // With one price in use the four price columns get other names; codes 29 to 32 pick entries 0
    // to 3.
    if (twOnePrice && c.code >= 29 && c.code <= 32) {
        const char* one[] = {"Cena sprz. netto", "Cena sprz. brutto", "Cena 2 sprz. netto", "Cena 2 sprz. brutto"};
        return QString::fromUtf8(one[c.code - 29]);
    }
    if (c.code == 34) return extraCaption(QStringLiteral("Nazwa2"));
    if (c.code == 36) return extraCaption(QStringLiteral("Num2"));
    // Code 45 stands for the field Pole1 and 49 for Pole5.
    if (c.code >= 45 && c.code <= 49) return extraCaption(QStringLiteral("Pole%1").arg(c.code - 44));
    return QString::fromUtf8(c.title);
}

bool holdsDate(const QString& box) { return !fm4dateFromText(box.trimmed()).isEmpty(); }

// A date box in the Tag: its stored date, else "T " and the days from the day shown.
QString tagDate(const QString& box)
{
    // A box with a date stores that day for good. A box with a number, say -7, stores "T -7",
    // which dayOf counts anew from the current day, so the column moves along with the calendar.
    const QString stored = fm4dateFromText(box.trimmed());
    return stored.isEmpty() ? QStringLiteral("T ") + QString::number(int(ut7val(box))) : stored;
}

// A date box in a title: the date as typed, else "<T " and its number ">".
QString titleDate(const QString& box)
{
    return holdsDate(box) ? box.trimmed()
                          : QStringLiteral("<T ") + QString::number(int(ut7val(box))) + QLatin1Char('>');
}

// The day of a Tag date: stored, or "T n" counted from today.
QString dayOf(const QString& tagged)
{
    const QString t = tagged.trimmed();
    if (t.startsWith(QLatin1Char('T'))) return fm4addDays(fm4today(), int(ut7val(t.mid(1).trimmed())));
    return t;
}

// The day of a date box (a date, or days added to today) as a day number.
std::int32_t boxDay(const QString& box) { return fm4dateValue(dayOf(tagDate(box))); }

} // namespace

// Proposes the title and width for a column and puts them into the window. A negative code means
// the column chosen last, as the window's change handler calls it, which has no code at hand.
QString tw_ColTitle(AddColParam& w, int code)
{
    if (code < 0) code = g_state.lastColCode;
    const ColCode* c = colCode(code);
    if (!c) return QString();
    QString title = plainTitle(*c);
    if (code >= 2 && code <= 5)
        title += titleDate(w.SerText[0]->text()) + QStringLiteral(" - ") + titleDate(w.SerText[2]->text());
    else if (code == 6 || code == 18)
        title += titleDate(w.SerText[0]->text());
    if (code >= 1 && code <= 18) {
        // The first entry of the warehouse list stands for no particular warehouse. A chosen one
        // is named by its text up to the opening bracket.
        if (w.MagCombo->listIndex() > 0)
            title += QStringLiteral("\r\n mag: ") + w.MagCombo->text().section(QLatin1Char('('), 0, 0);
        else if (code == 15 || code == 16)
            title += QStringLiteral(" (globalnie)");
    }
    w.AddOpis->setText(title);
    // The slider counts pixels: at 15 twips a pixel a width of 900 sets it to 60, and
    // tw_InsertColumn multiplies it back.
    w.AddScroll->setValue(c->width / forms::Screen::twipsPerPixelY());
    return title;
}

// Gives 1, with a message, when the period ends before it begins. One and the same day at both
// ends is allowed, and columns other than codes 2 to 5 have no period to check.
std::int16_t tw_ColParamCheck(AddColParam& w)
{
    const int code = g_state.lastColCode;
    if (code < 2 || code > 5) return 0;
    if (boxDay(w.SerText[0]->text()) <= boxDay(w.SerText[2]->text())) return 0;
    suiteBeep();
    ib7setNext(0, 0, QStringLiteral("WRONGCOLPARAMS"));
    ib7msg(QStringLiteral("Data „od” nie może być późniejsza od daty „do”."), 0);
    return 1;
}

// Sets the parameter window up for one column, shows it and tells whether it was closed with OK
// and a valid period. The boxes can be read until the caller closes the window.
bool tw_ColParamShow(AddColParam& w, const QString& caption, int code, int top, int left)
{
    // Stored before the window opens, because the title, the check and the insertion read the code
    // from here.
    g_state.lastColCode = code;
    w.setCaption(QStringLiteral("Parametry kolumny: ") + caption);
    w.Panel[1]->setVisible((code >= 2 && code <= 6) || code == 18);
    w.Panel[2]->setVisible(code < 20);
    w.Panel[3]->setVisible(true);
    {
        // Filling the boxes would set off the change handler for half-set dates. The events are
        // held off in this block and the title is then made once.
        G4Suppress quiet(1);
        const bool oneDay = code == 0 || code == 1 || code == 6 || code == 18;
        w.Label1[0]->setCaption(oneDay ? QStringLiteral("na dzień:") : QStringLiteral("za okres od:"));
        w.Label1[4]->setVisible(!oneDay);
        w.SerText[2]->setVisible(!oneDay);
        // Dates that are there already are kept. Otherwise a single day starts with today and a
        // period with the seven days up to today.
        if (!holdsDate(w.SerText[0]->text()))
            w.SerText[0]->setText(oneDay ? fm4todayText() : fm4addDaysText(fm4todayText(), -7));
        if (!holdsDate(w.SerText[2]->text())) w.SerText[2]->setText(fm4todayText());
    }
    tw_ColTitle(w, code);
    // Example: a window 6000 wide at 10000 would pass the edge of a 15000 screen, so it goes to
    // 15000 - 6000 - 60 = 8940.
    if (left + w.width() > forms::Screen::width()) left = forms::Screen::width() - w.width() - 60;
    w.move(left, top);
    // The pop-up's row click holds the grid events off; the window's own changes must
    // reach their handlers.
    G4Suppress open(0);
    ut7showForm(w, 1);
    return w.KeyCode->caption() == QLatin1String("OK") && tw_ColParamCheck(w) == 0;
}

// Turns the window's choices into a grid column before the current one's handling goes on: the
// parameters go into the Tag, from which the values are later computed. An unknown code or a
// warehouse that is not found inserts nothing.
void tw_InsertColumn(AddColParam& w)
{
    const int code = g_state.lastColCode;
    const ColCode* c = colCode(code);
    if (!c) return;
    const std::int32_t idm = w.chosenWarehouse();
    if (idm < 0) return;
    const QString d1 = tagDate(w.SerText[0]->text()), d2 = tagDate(w.SerText[2]->text());
    // Example: sold quantity in warehouse 3 over the last week gives "<M 3><N 2><1 T -7><2 T 0><T
    // VN >". tagItem reads it back by the same keys, so both sides have to change together.
    QString tag = QStringLiteral("<M %1><N %2>").arg(idm).arg(code);
    if (code >= 2 && code <= 5)
        tag += QStringLiteral("<1 ") + d1 + QStringLiteral("><2 ") + d2 + QLatin1Char('>');
    else if (code == 6 || code == 18)
        tag += QStringLiteral("<1 ") + d1 + QLatin1Char('>');
    if (*c->kind) tag += QStringLiteral("<T ") + QString::fromUtf8(c->kind) + QLatin1Char('>');
    // These columns show a plain field and may stand in the table once. Computed ones may repeat,
    // since two of them can differ in warehouse or dates.
    const bool stored = (code >= 20 && code <= 50) || code == 58 || code == 59;
    if (stored && g4fieldCol(twGoodsTable, c->field) > 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Wybrana kolumna znajduje się już w tabeli. Wstawienie kolumny zostaje anulowane."), 16);
        return;
    }
    forms::Grid* g = tw_GoodsGrid();
    if (!g) return;
    int col = g->col();
    const int width = forms::Screen::twipsPerPixelY() * w.AddScroll->value();
    if (g4insCol(twGoodsTable, col, c->field, width, w.AddOpis->text(), tag, true) == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Nie można już dodać wiecej kolumn do tabeli..."), 48);
    }
}

void tw_PopupChosen()
{
    const QString tag = evntS[0];
    // Column entries carry a tag that starts with C, followed by the code; other entries are left
    // alone.
    if (ut7item(tag, 1).trimmed().toUpper() != QLatin1String("C")) return;
    const int level = evntI[0], entry = evntI[1];
    if (g4flushRow(twGoodsTable) & 4) return;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    // The pop-up's place and the entry's caption are read while it is still open; it is closed
    // after the parameter window has gone.
    pm7GetRect(int16(level), &left, &top, &width, &height);
    int16 kind = 0, depth = 0;
    const QString caption = pm7GetEntry(entry, &kind, &depth);
    const int code = int(ut7itemVal(tag, 2));
    {
        auto w = std::make_unique<AddColParam>();
        // The handler holds a reference to w, which is sound because the window is closed inside
        // the same block.
        w->onParamsChanged = [&w] { tw_ColTitle(*w, -1); };
        w->load();
        if (tw_ColParamShow(*w, caption.trimmed(), code, int(top) + 330, int(left) + 360)) tw_InsertColumn(*w);
        tw_CloseModal(w);
    }
    pm7Close(1);
}

// Computes the text of a column of field 52 for the current goods record. The column's Tag in
// evntS[4] gives the code, the warehouse and the days, the same sections that tw_InsertColumn
// wrote. A code with no rule here gives an empty text.
QString tw_ComputedText()
{
    const dbHndl h = goods();
    if (h == 0) return QString();
    const QString tag = evntS[4];
    const std::int32_t idm = tagWarehouse(tag);
    const int code = tagItem(tag, QStringLiteral("N")).trimmed().toInt();
    const QString day1 = dayOf(tagItem(tag, QStringLiteral("1"))), day2 = dayOf(tagItem(tag, QStringLiteral("2")));
    const QString branch = z4readStr(h, F_IDLAN);
    const std::int32_t idt = z4readLong(h, F_IDT);
    const int group = z4readLong(h, F_GRUPA);
    // An item whose group carries a text in dictionary column 5 has no stock to count; stock
    // columns then show "(nd)".
    const bool noStock = group > 0 && !slow4getText(branch, 7, group, 5).trimmed().isEmpty();
    const int decimals = slow4getText(branch, 3, z4readLong(h, F_JEDNOSTKA), 7).trimmed().toInt();
    const QString nd = QStringLiteral("(nd)");
    auto qty = [&](Money m) { return pj4moneyText(m, decimals); };
    // The value with the detail of its computation below it, when there is one.
    auto traced = [&](const QString& value, const char* breakText) {
        // The detail comes from the calculation just run, so this must follow it directly, before
        // another one.
        const QString detail = his4Detail();
        return detail.isEmpty() ? value : value + QString::fromLatin1(breakText) + detail;
    };
    switch (code) {
        case 1: {
            if (noStock) return nd;
            // Tracing is switched on for this calculation and put back to what it was right after,
            // so that other calculations keep their setting.
            const std::int16_t was = his4SetTrace(1);
            Money value;
            his4StateAct(branch, idm, idt, value);
            his4SetTrace(was);
            return traced(moneyText(value), "\r\n");
        }
        case 2:
        case 3:
        case 4:
        case 5: {
            // Quantity and sales value exist without stock, so codes 2 and 4 go on; the purchase
            // value and the profit do not.
            if (noStock && code != 2 && code != 4) return nd;
            const std::int16_t was = code == 2 ? his4SetTrace(1) : his4SetTrace(0);
            Money purchase, sales;
            const Money sold = his4SprzSum(branch, idm, idt, fm4dateValue(day1), fm4dateValue(day2), purchase, sales);
            his4SetTrace(was);
            if (code == 2) return traced(qty(sold), "\n\r");
            if (code == 3) return moneyText(purchase);
            if (code == 4) return moneyText(sales);
            // Profit is sales less purchase value: 500 sold for goods bought at 380 shows 120.
            return moneyText(sales - purchase);
        }
        case 6: {
            if (noStock) return nd;
            const std::int16_t was = his4SetTrace(1);
            Money value;
            his4StateWart(branch, idm, idt, day1, value);
            his4SetTrace(was);
            return traced(moneyText(value), "\r\n");
        }
        case 15:
        case 16: {
            if (noStock) return nd;
            Money available, physical;
            // Without a warehouse the figures are summed over all of them.
            if (idm > 0)
                tm4Stan(branch, idm, idt, available, physical);
            else
                tm4StanAll(branch, idt, available, physical);
            return qty(code == 15 ? physical : available);
        }
        case 18: return noStock ? nd : qty(his4StateAtDate(branch, idm, idt, day1));
        case 51:
        case 52:
        case 53:
        case 54:
        case 55: {
            if (noStock && code >= 54) return nd;
            // roz4LastTow leaves the delivery line, its document and its supplier current in three
            // tables, from which the texts are read. The guards put the tables back on every way
            // out.
            db4KeepState keepLines(hTowDok), keepDocuments(hDokument), keepContractors(hOsoby);
            const bool found = roz4LastTow(7, branch, idt) == 0;
            if (code == 51)
                return found ? moneyText(Money::fromDouble(z4readDouble(hTowDok, 9)).value_or(Money()))
                             : QStringLiteral("(brak)");
            const QString supplier = found ? QStringLiteral("(") + QString::number(z4readLong(hOsoby, F_OS_INDEKS))
                    + QStringLiteral(") ") + z4readStr(hOsoby, F_OS_NAZWASK)
                                           : QString();
            if (code == 52) return found ? supplier : QStringLiteral("(brak danych)");
            if (code == 53)
                return found ? z4readStr(hDokument, 11) + QStringLiteral("  z dnia: ") + z4readText(hDokument, 14)
                        + QStringLiteral("\n\r ilość dost.: ")
                        + qty(Money::fromDouble(z4readDouble(hTowDok, 8)).value_or(Money()))
                        + QStringLiteral("\n\r dost.: ") + supplier
                             : QStringLiteral("(brak danych)");
            const double e = found ? z4readDouble(hTowDok, 9) : 0, d = z4readDouble(h, F_CENA);
            if (e == 0 || d == 0) return QString();
            // With a purchase price e of 80 and a selling price d of 100, code 54 gives the margin
            // (1 - 0.8) * 1000 = 200 and code 55 the markup (1.25 - 1) * 1000 = 250. Rounding and
            // the division by 10 leave one decimal: 20 and 25 percent.
            const double v = code == 54 ? (1 - e / d) * 1000 : (d / e - 1) * 1000;
            return QString::number(std::round(v) / 10).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char('%');
        }
        case 56: {
            if (noStock) return nd;
            Money gr, fr, pr;
            roz4RestByTyp(branch, idt, gr, fr, pr);
            return qty(gr) + QLatin1Char('/') + qty(fr) + QLatin1Char('/') + qty(pr);
        }
        case 57: {
            // The lots still in stock in expiry order: the first one with an expiry day.
            if (!hTowPz) return QString();
            db4KeepState keep(hTowPz);
            std::int32_t day = 0;
            if (z4seek(hTowPz, QStringLiteral("TPzDATW"), dbf4keyTPzIDT(branch, idt, QString())) >= 0) {
                // The walk ends at the first lot of another branch or item. Lots with day 0 have
                // no expiry day and are stepped over.
                while (z4eof(hTowPz) == 0 && z4readStr(hTowPz, 1) == branch && z4readStr(hTowPz, 7).toInt() == idt) {
                    day = z4readStr(hTowPz, 15).trimmed().toInt();
                    if (day != 0 || z4skip(hTowPz, 1) != 0) break;
                }
            }
            // Day numbers of 99999 and above are treated like a missing day and show nothing.
            return day > 0 && day < 99999 ? fm4dateShort(fmValue(int(day))) : QString();
        }
        case 60: return roz4RestText(branch, idt);
        default: return QString();
    }
}

// Texts for the virtual fields of other tables: the warehouse name for a stock record's field 21,
// and the word "prod" for a contractor's field 31. Other fields give an empty text.
QString tw_ListFieldText(int16 handle, int field)
{
    if (hTowMag && handle == hTowMag && field == 21) {
        const QString branch = z4readStr(hTowMag, 1);
        const std::int32_t idm = z4readStr(hTowMag, 2).toInt();
        if (hMagazyny) {
            db4KeepState keep(hMagazyny);
            if (z4seek(hMagazyny, QStringLiteral("MgIdm"), dbf4keyMgIDM(branch, idm)) == 0)
                return z4readStr(hMagazyny, 4);
        }
        return QStringLiteral("?+z4readJ(TmHndl,TmIdm)");
    }
    // The third character of the type counts when it sorts after "-", so the P in "--P-" does,
    // while "-", a blank or a missing character does not.
    if (hOsoby && handle == hOsoby && field == 31)
        return z4readStr(hOsoby, F_OS_TYP).mid(2, 1).toUpper() > QLatin1String("-") ? QStringLiteral(" prod")
                                                                                    : QString();
    return QString();
}

// Single entry for the framework's events. The first switch makes the goods record behind a list
// row current, the second then does the work; the order matters, because the rules called there
// read hTowHurt where it stands. result starts at 0, which leaves the event to go on as usual.
void twHook(int16& code, int16& source, int16& handle, int16& result)
{
    result = 0;
    // From the pop-up menus only a chosen entry counts.
    if (source == 21) {
        if (code == 203) tw_PopupChosen();
        return;
    }
    // The goods grid's rows: the goods table's or a picked list's (the program's only grid
    // of goods rows).
    const bool listRow = hThTmp && handle == hThTmp;
    const bool goodsGrid = goodsHandle(handle) || listRow;
    switch (code) {
        case EVNT_APPEND_BEGIN:
        case EVNT_EDIT_BEGIN:
        case EVNT_ROW_DELETE:
        case EVNT_ROW_UNDELETE:
        case EVNT_ROW_LEAVE:
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW:
        case EVNT_TEXT_CHANGED:
        case EVNT_WRITE_FIELDS:
            // A picked list's row stands for its goods record: the rules of the goods
            // record apply to it (rights, moves, kits, the save question, the record
            // completed on its write).
            if (listRow) tw_PickedGoods();
            break;
        default: break;
    }
    switch (code) {
        case EVNT_ROW_READ:
            if (source == EVSRC_GRID && listRow) result = tw_PickedRowRead();
            break;
        case EVNT_ROW_SHOWN:
            // The row's own table: while the goods grid is first painted its handle is not
            // known yet. A list row's goods record was made current by its row read.
            if (goodsGrid && evntL[0] != 0) {
                tw_RowIcon(-1, evntI[0]);
                memo7ReadRow(hTowHurt, source);
            }
            break;
        case EVNT_APPEND_BEGIN:
            if (goodsGrid) result = tw_AppendBegin();
            break;
        case EVNT_EDIT_BEGIN:
            // A list row's goods record is locked as the goods table's row is: held
            // elsewhere, the row is refused with the grid's box.
            if (listRow) result = tw_PickedEditBegins(evntI[0], evntI[3], evntL[0]);
            if (goodsGrid && result == 0) tw_EditBegin();
            break;
        case EVNT_DBLCLICK:
        case EVNT_RIGHT_CLICK:
            // The column pop-up, as its icon gives it.
            if (MVTblFrm* w = twWindow()) fi7press(*w, QStringLiteral("<1>"));
            break;
        case EVNT_PRINT_PANEL:
            if (!a4checkRight(6)) result = -1;
            break;
        case EVNT_TEXT_CHANGED:
            // A list's own price and quantity are the list's, not its goods record's: no
            // right, no save question.
            if (source != EVSRC_FILTER && (goodsHandle(handle) || (listRow && !listOwnField(evntI[2])))) {
                // The memo is asked first. tw_CellChanged, which marks the row as changed and
                // checks the rights, runs just when that gives 0.
                result = memo7EditCell(hTowHurt, source);
                if (result == 0) result = tw_CellChanged(evntI[2]);
                if (listRow && (result == 0 || result == 2)) tw_PickedTyped(evntI[2]);
            }
            break;
        case EVNT_C7_VALIDATE:
        case EVNT_C7_NODEF:
            // A picked list's rows are goods rows too: their cells convert alike.
            if (source == EVSRC_GRID && (goodsHandle(handle) || (hThTmp && handle == hThTmp)))
                result = tw_Validate(evntI[2], evntS[0]);
            break;
        case EVNT_ROW_DELETE:
            if (goodsGrid) result = tw_Delete();
            break;
        case EVNT_ROW_UNDELETE:
            if (goodsGrid) result = tw_Undelete();
            break;
        case EVNT_ROW_LEAVE:
            if (goodsGrid) result = tw_RowLeave();
            if (listRow && result != 0) tw_PickedEditEnds();
            break;
        case EVNT_WRITE_EDITED:
        case EVNT_WRITE_NEW:
            if (listRow && !tw_PickedHoldsGoods()) {
                // The goods record's lock was let go and another station took it: the row
                // is not written, and the user stays on it.
                g4rowHeldBox();
                result = 4;
            } else if (goodsGrid) {
                result = tw_WriteCheck();
            }
            // Refused and left: the edit is over, and so is the goods record's lock.
            if (listRow && result != 0 && !(result & 4)) tw_PickedEditEnds();
            break;
        case EVNT_WRITE_FIELDS:
            // A list row's goods fields went into its goods record: completed as on the
            // goods table, then written out with it (which lets its lock go). When only
            // the list's own fields changed the goods record is let go as it is.
            if (goodsHandle(handle) || (listRow && tw_PickedWroteGoods())) {
                tw_WriteComplete();
                memo7WriteRow(hTowHurt, source);
                // A list row's goods record completed with a value too wide for its field
                // is not written out: the row's write fails and puts it back.
                if (listRow && !tw_PickedWriteRefused()) z4flush(hTowHurt);
                tw_RowIcon(-1, evntI[0]);
                logGoods("Koniec zapisu towaru");
                std::int16_t mode = 0;
                tw_SetFieldRights(mode);
            } else if (listRow && hTowHurt) {
                z4flush(hTowHurt);
            }
            break;
        case EVNT_WRITE_PREPARED:
            // A list row's goods record as it stands before the row's fields go into it.
            if (listRow) tw_PickedWriteBegins();
            break;
        case EVNT_WRITE_FAILED:
            // A list row's failed write: its goods record gets back what it held, so that
            // no later write-out of it (the next row's, the row's giving up) stores the
            // row's other fields without the refused one.
            if (listRow) tw_PickedWriteFailed();
            break;
        case EVNT_WRITE_DONE:
            if (listRow) tw_PickedWriteEnds();
            break;
        case EVNT_ROW_CHANGED: rowChanged(); break;
        case EVNT_ROW_HEADER:
            if (evntI[5] >= 1) {
                // Header rows are skipped by the test for 1, and a row past the grid's end is
                // ignored.
                if (forms::Grid* g = tw_GoodsGrid(); g && evntI[5] < g->rows())
                    g4setRowHeight(evntI[0], g->rowHeight(evntI[5]));
            }
            break;
        case EVNT_COLSET_BEFORE:
            // Kept for the ini file and for showing a picked list in the same set of columns.
            g_state.columnSet = evntI[1];
            if (forms::Grid* g = tw_GoodsGrid()) g->setRowHeight(0, 675);
            break;
        case EVNT_VFIELD_READ:
            // Three cases in order: fields answered from the goods table or the list itself, a
            // goods field of a list row read through its goods record, and fields of other tables.
            if (goodsHandle(handle) || (hThTmp && handle == hThTmp && listOwnField(evntI[2])))
                evntS[1] = tw_VirtualRead(evntI[2]);
            else if (hThTmp && handle == hThTmp && hTowHurt && tw_PickedGoods())
                evntS[1] = z4readText(hTowHurt, evntI[2]);
            else
                evntS[1] = tw_ListFieldText(handle, evntI[2]);
            break;
        case EVNT_VFIELD_WRITE:
            if (hThTmp && handle == hThTmp && listOwnField(evntI[2]))
                // The list's own price and quantity: its record alone, the goods record
                // neither locked nor written.
                z4writeDouble(typedAmount(evntS[0], true).toDouble(), hThTmp, evntI[2] == F_LISTPRICE ? 7 : 6);
            else if (goodsHandle(handle))
                tw_VirtualWrite(evntI[2], evntS[0]);
            else if (hThTmp && handle == hThTmp && hTowHurt && tw_PickedGoods())
                tw_PickedWrite(evntI[2], evntS[0]);
            break;
        case EVNT_COMMAND: tw_Command(evntS[0], evntI[1]); break;
        case EVNT_MENU: tw_Command(evntS[0], 0); break;
        case EVNT_FILTER_TEXT: evntS[1] = tw_FilterMacro(evntS[0]); break;
        case EVNT_SEEK:
            // For this event the handle is compared with the table's slot, unlike the events
            // above, which compare the handle itself.
            if (hTowHurt && handle == dbSlot(hTowHurt)) result = tw_Seek(evntS[0], evntI[0]);
            break;
        case EVNT_RANGE_APPLY: result = tw_OrderChange(handle, evntI[1]); break;
        case EVNT_TIMER: timer(evntS[0]); break;
        case EVNT_INI_PATH: tw_ReadIni(evntS[0]); break;
        case EVNT_INI_SAVE: tw_WriteIni(evntS[0]); break;
        default: break;
    }
}
