/*
 * Shows a tool window that follows the goods item selected in a host program and fills one grid
 * with its stock, recent documents or supplier settlements, or shows its picture or sound. The
 * host is registered first, then the settings are read, the window is shown, and each change of
 * goods goes through tinfo4update, which finds the record, picks the page, runs the fill for the
 * page's kind and resizes the window. Everything passes through the single g_state: pages,
 * warehouse slots, current goods and window position. The options panel edits g_state directly,
 * and the settings are written back on request. Fills walk the shared tables under saved cursor
 * states, so the host's positions survive them.
 */
#include "trade/TowInfo.h"

#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_TM.h"
#include "trade/dokkinds.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DBF_R.h"
#include "data/T3_DEF.h"
#include "data/T_PROJ.h"
#include "data/dictionary.h"
#include "platform/forms/mediacontrol.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

// When true, showMedia keeps the add and delete buttons hidden; playing and viewing are
// unaffected.
bool Ti_NoEditMedia = false;

namespace {

// The slots and pages in it are counted from 1 and element 0 stays unused. The warehouse list has
// no gaps: the first slot with id 0 ends it, and slotOf, the fills and the settings writer stop
// there.
TInfoState g_state;
TInfoHost g_host;
// A QPointer becomes null when the form is destroyed, so the tests on g_form hold after a deletion
// too.
QPointer<TowInfoFrm> g_form;

// The default place and size, used when the stored ones are not positive or reach the screen's
// size.
constexpr int kFormNumber = 11;
constexpr int kFormWidth = 5970, kFormHeight = 5475, kFormLeft = 3420, kFormTop = 1275;
// The settings section of the page, the limits and the warehouse list. The window's position and
// stretch go to the host's own section instead.
const QString kShared = QStringLiteral("Informacja o towarze");
const QString kMedia = QStringLiteral("tmpMedia");

// Both are kept at 1 or more because the window's size calculations divide by them.
int pxX() { return std::max(1, forms::Screen::twipsPerPixelX()); }
int pxY() { return std::max(1, forms::Screen::twipsPerPixelY()); }

// Gives 0 for a closed table, so field numbers can be collected before it is known which tables
// are open.
int fieldOf(dbHndl h, const char* name) { return h ? z4fieldNumber(h, QString::fromLatin1(name)) : 0; }
// A field that the table may lack (the optional goods fields) reads empty.
QString readOptional(dbHndl h, const char* name)
{
    const int n = fieldOf(h, name);
    return n > 0 ? z4readStr(h, n) : QString();
}
// Pads with zeros for index keys: 42 in a width of 7 becomes "0000042". Keys are compared as text,
// so the padding has to match the index.
QString digits(std::int32_t v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }
// Cuts toward zero and does not round: 2.9 gives 2 and -2.9 gives -2.
int intPart(const QString& text) { return int(std::trunc(ut7val(text))); }

// The width of a date column: narrower when the short date of 1998-01-01 fits in eight.
int dateWidth() { return fm4dateText(QStringLiteral("19980101")).length() < 9 ? 870 : 1060; }

void clearSlots(std::array<TInfoSlot, kTInfoSlots + 1>& s)
{
    for (TInfoSlot& slot : s) slot = TInfoSlot{};
}
int firstFree()
{
    // Returns 0 when all slots are taken; callers treat 0 as "no slot", which works because slot 0
    // is never used.
    for (int i = 1; i <= kTInfoSlots; ++i)
        if (g_state.mags[size_t(i)].id == 0) return i;
    return 0;
}
int slotOf(std::int32_t id)
{
    // The search ends at the first empty slot, so an entry behind a gap would not be found. An id
    // of 0 always gives 0.
    for (int i = 1; i <= kTInfoSlots && g_state.mags[size_t(i)].id != 0; ++i)
        if (g_state.mags[size_t(i)].id == id) return i;
    return 0;
}

// The lock picture of a warehouse row: cell 32 of the shared strip 10.
QPixmap lockPicture()
{
    // Without the shared strip the cell simply gets an empty picture.
    forms::PictureClip* clip = fbm7form().mag(10);
    return clip ? clip->graphicCell(32) : QPixmap();
}

// The marks of the options grid: row pointer and visibility 1, 0 and 2.
QPixmap markPicture(int which)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    if (which == 0) {
        g.setBrush(QColor(0x00, 0x00, 0x80));
        const QPointF tri[3] = {{3, 1}, {10, 6}, {3, 11}};
        g.drawPolygon(tri, 3);
        return p;
    }
    // Index 0 is only a filler: the pointer was drawn and returned above, so the colours are read
    // from 1 on.
    const QColor colours[4] = {{}, QColor(0x20, 0xA0, 0x20), QColor(0x30, 0x60, 0xD0), QColor(0xE0, 0x90, 0x10)};
    g.setBrush(colours[which]);
    g.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return p;
}

// Null until a host is set or when the host gives no main window; callers must test it.
forms::Form* hostMain() { return g_host.mainWindow ? g_host.mainWindow() : nullptr; }

void raiseNoActivate()
{
    if (!g_form || !g_form->visible()) return;
    forms::raiseWindow(g_form->window());
}

// Gives the focus back to the host's main window and then lifts the tool window above it without
// activating it, since showing the host could cover it.
void focusHost()
{
    if (forms::Form* f = hostMain()) {
        if (f->visible()) f->show();
    }
    raiseNoActivate();
}

// --- Grid helpers ---------------------------------------------------------------------------

void setCell(forms::Grid* g, int r, int c, const QString& text)
{
    g->setRow(r);
    g->setCol(c);
    g->setText(text);
}
QString cellText(forms::Grid* g, int r, int c)
{
    // The current cell is put back because reading goes through it, and callers use the selected
    // row afterwards.
    const int kr = g->row(), kc = g->col();
    g->setRow(r);
    g->setCol(c);
    const QString t = g->text();
    g->setRow(kr);
    g->setCol(kc);
    return t;
}

// Leaves the heading and one blank row. The fills append below that row, and dropBlankRow takes it
// away once a real row exists; with no data it stays, so the grid always has a row to select.
void emptyGrid(forms::Grid* g)
{
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) {
        setCell(g, 1, c, QString());
        g->setPicture(QPixmap());
    }
}

// A grid with data rows loses its blank first row.
void dropBlankRow(forms::Grid* g)
{
    if (g->rows() > 2) g->removeItem(1);
}

// Rebuilds the grid's columns and headings for a page without filling it. It must run whenever
// g_state.page changes, because the fills build their rows from the page's columns and would not
// match an older layout.
void pageLayout(forms::Grid* g, const TInfoPage& page)
{
    // A page without columns still gets one.
    const int n = std::max<int>(1, int(page.cols.size()));
    g->setCols(n);
    g->setFixedCols(1);
    g->setRows(2);
    g->setFixedRows(1);
    for (int c = 0; c < int(page.cols.size()); ++c) {
        const TInfoColumn& col = page.cols[size_t(c)];
        setCell(g, 0, c, col.title);
        g->setFixedAlignment(c, 2);
        g->setColAlignment(c, col.align);
        g->setColWidth(c, col.width);
    }
    g->setRow(1);
}

// --- Page fills -----------------------------------------------------------------------------

struct Fields {
    int tdIdf, tdPoz, tdIdm, tdCdata, tdIlosc, tdCena, tdExval, tdRdok, tdPm, tdExpoz;
    int dkIdf, dkIddk, dkRdok, dkNumer, dkNumer2;
    int osIndeks, osNazwask;
    int tmBlok;
    Fields()
    {
        tdIdf = fieldOf(hTowDok, "IDF");
        tdPoz = fieldOf(hTowDok, "POZ");
        tdIdm = fieldOf(hTowDok, "IDM");
        tdCdata = fieldOf(hTowDok, "CDATA");
        tdIlosc = fieldOf(hTowDok, "ILOSC");
        tdCena = fieldOf(hTowDok, "CENA");
        tdExval = fieldOf(hTowDok, "EXVAL");
        tdRdok = fieldOf(hTowDok, "RDOK");
        tdPm = fieldOf(hTowDok, "PM");
        tdExpoz = fieldOf(hTowDok, "EXPOZ");
        dkIdf = fieldOf(hDokument, "IDF");
        dkIddk = fieldOf(hDokument, "IDDK");
        dkRdok = fieldOf(hDokument, "RDOK");
        dkNumer = fieldOf(hDokument, "NUMER");
        dkNumer2 = fieldOf(hDokument, "NUMER2");
        osIndeks = fieldOf(hOsoby, "INDEKS");
        osNazwask = fieldOf(hOsoby, "NAZWASK");
        tmBlok = fieldOf(hTowMag, "BLOK");
    }
};

// The running figures of one fill of the page of all warehouse documents.
struct FillRun {
    Money running;
    QString lastSigned;
    Money lastValue; // the number the signed text stands for
};

// A value Money cannot hold is shown as zero.
QString moneyText(double v) { return fm4money(fmValue(Money::fromDouble(v).value_or(Money()))); }

// True only when the cursor stands on an existing record, not past the end; fields are compared
// with the current record only after this test.
bool onRecord(dbHndl h) { return h && z4recNo(h) >= 1 && z4recNo(h) <= z4recCount(h) && z4eof(h) == 0; }

// DOKUMENT on the line's document: by id alone (idOnly) or by id and kind.
bool findDocument(const Fields& f, bool idOnly)
{
    if (!hDokument) return false;
    const std::int32_t idf = z4readLong(hTowDok, f.tdIdf);
    const QString kind = z4readStr(hTowDok, f.tdRdok);
    // Neighbouring lines often belong to one document, so the record already under the cursor is
    // tried before any seek.
    if (onRecord(hDokument) && z4readLong(hDokument, f.dkIdf) == idf
        && (idOnly || z4readStr(hDokument, f.dkRdok) == kind))
        return true;
    // The full key is tried first even when the id alone would do; only an idOnly caller goes on
    // to the shorter key.
    if (z4seek(hDokument, QStringLiteral("DokIDF"), dbf4keyDokIDF(g_state.branch, idf, kind)) == 0) return true;
    if (idOnly) {
        QString tag = QStringLiteral("DokIDF");
        // The shorter key leaves the kind out: id 123 gives "0000123" followed by the branch.
        const QString key = digits(idf, 7) + g_state.branch;
        if (z4seek(hDokument, tag, key) == 0) return true;
    }
    return false;
}

// The contractor's displayed number (INDEKS), not its id. Empty when the contractors' table is
// closed or the id is not found.
QString contractorNumber(const Fields& f, std::int32_t id)
{
    if (!hOsoby) return QString();
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), g_state.branch + digits(id, 7)) != 0) return QString();
    return QString::number(z4readLong(hOsoby, f.osIndeks));
}

// For the kinds O and Y the document's IDDK holds a warehouse id instead of a contractor's, so it
// is looked up among the warehouses. DOKUMENT must already stand on the line's document.
QString otherWarehouse(const Fields& f)
{
    // mag4Find takes the id and fills in the number and the name; openOptions uses it the other
    // way, with id 0 and a known number.
    std::int32_t idm = z4readLong(hDokument, f.dkIddk), number = 0;
    QString name;
    if (mag4Find(g_state.branch, idm, number, name) != 0) return QString();
    return QString::number(number);
}

// Builds the text of one cell from the line TOWDOK stands on; the code comes from the page's
// column list. The seeks in other tables are undone by the states fillDocuments keeps, while
// TOWDOK itself must not move, or the walk would lose its place. An unknown code shows "?".
QString docCell(const Fields& f, int code, FillRun& run)
{
    const QString kind = z4readStr(hTowDok, f.tdRdok);
    switch (code) {
        case 0: return QString();
        case 20: return fm4dateShort(fmValue(double(z4readLong(hTowDok, f.tdCdata))));
        case 21: return df4kindText(kind, 1);
        case 22:
        case 31: {
            const bool toMag = kind == QLatin1String("O") || kind == QLatin1String("Y");
            if (code == 31 && !toMag) return QString();
            if (!toMag && !QStringLiteral("WZPJSFHNE").contains(kind)) return QString();
            // An empty kind needs its own test: QString::contains finds an empty string in every
            // text, so the list above lets it through.
            if (kind.isEmpty() || !findDocument(f, true)) return QString();
            if (toMag) {
                // Column 22 mixes contractors and warehouses, so a warehouse gets a prefix there:
                // number 3 is shown as "m.3". Column 31 holds warehouses only and shows "3".
                const QString n = otherWarehouse(f);
                return code == 22 && !n.isEmpty() ? QStringLiteral("m.") + n : n;
            }
            return contractorNumber(f, z4readLong(hDokument, f.dkIddk));
        }
        case 23: {
            // The quantity as the suite writes a number ("+12,5"), after the sign of its effect.
            const double q = z4readDouble(hTowDok, f.tdIlosc);
            const QString pm = z4readStr(hTowDok, f.tdPm).left(1);
            // The sign is only the first character of PM; joined with the quantity it gives the
            // line's effect on the stock. PM "-H" and 12.5 make "-12.5", so lastValue is -12.5.
            run.lastValue = Money::fromDouble(ut7val(pm + QString::number(q, 'g', 12))).value_or(Money());
            run.lastSigned = pm + fm4formatMask(Money::fromDouble(q).value_or(Money()), {});
            return run.lastSigned;
        }
        case 24: {
            static const QString byPrice = QStringLiteral("PJSFYNZ9");
            static const QString byValue = QStringLiteral("WOEH");
            // As above, contains would accept an empty kind, so it is turned away first.
            if (kind.isEmpty()) return QString();
            if (byPrice.contains(kind)) return moneyText(z4readDouble(hTowDok, f.tdCena));
            if (byValue.contains(kind)) return moneyText(z4readDouble(hTowDok, f.tdExval));
            // For kind K the column depends on the direction: "+H" shows the price field and "-H"
            // the value field; other signs leave the cell empty.
            if (kind == QLatin1String("K")) {
                const QString pm = z4readStr(hTowDok, f.tdPm);
                if (pm == QLatin1String("+H")) return moneyText(z4readDouble(hTowDok, f.tdCena));
                if (pm == QLatin1String("-H")) return moneyText(z4readDouble(hTowDok, f.tdExval));
            }
            return QString();
        }
        case 25: {
            if (!findDocument(f, false)) return QString();
            const QString number = z4readStr(hDokument, f.dkNumer).trimmed();
            if (!number.isEmpty()) return number;
            // A document without a number shows its kind in brackets instead.
            return QStringLiteral("(") + df4kindText(kind, 0) + QStringLiteral(")");
        }
        case 26: return QString::number(z4readLong(hTowDok, f.tdIdf));
        case 27: return QString::number(z4recNo(hTowDok));
        case 28: {
            // Rows run from the newest to the oldest, so the stock after a line is shown first and
            // the line's effect is then taken off for the older row below. With a stock of 10 and
            // a newest line of +3 the first row shows 10 and the next 7; if that one is -2, the
            // third shows 9.
            const QString shown = pj4moneyText(run.running, g_state.unitDecimals);
            run.running -= run.lastValue;
            return shown;
        }
        case 29: {
            if (kind != QLatin1String("Y")) return QStringLiteral("?");
            // The price is read from the counterpart line: the document with the next id and the
            // same POZ and EXPOZ.
            const QString key = dbf4keyTDokIdf(g_state.branch, z4readLong(hTowDok, f.tdIdf) + 1,
                                               z4readLong(hTowDok, f.tdPoz), z4readStr(hTowDok, f.tdExpoz));
            // The seek takes another tag: the walk's tag, range, filter and place come back.
            db4KeepState keepWalk(hTowDok);
            // The page's filter admits only its own kinds, so it is lifted for the seek, which may
            // look for a line of another kind.
            z4setFilterExpr(hTowDok, QString());
            QString text;
            if (z4seek(hTowDok, QStringLiteral("TDokIdf"), key) == 0) text = moneyText(z4readDouble(hTowDok, f.tdCena));
            return text;
        }
        case 30: {
            if (!findDocument(f, false)) return QString();
            return z4readStr(hDokument, f.dkNumer).trimmed() + QStringLiteral(" (")
                + z4readStr(hDokument, f.dkNumer2).trimmed() + QStringLiteral(")");
        }
        default: return QStringLiteral("?");
    }
}

// Fills a document page with up to docCount lines of the item in the active warehouse, newest
// first. The page's kind becomes a filter on RDOK, the range on warehouse, goods and date limits
// the walk, and docCell makes the cells.
void fillDocuments(forms::Grid* g, const TInfoPage& page, std::int32_t idt)
{
    if (!hTowDok) return;
    const Fields f;
    // Without an active warehouse the one with id 1 is taken.
    std::int32_t idm = g_state.activeMag > 0 ? g_state.activeMag : 1;
    // These restore the four tables when the function ends, whichever way it is left.
    db4KeepState keepLines(hTowDok), keepDocs(hDokument), keepPeople(hOsoby), keepMags(hMagazyny);
    FillRun run;
    switch (page.kind) {
        case 1: z4setFilterExpr(hTowDok, QStringLiteral("RDOK='P' .or. RDOK='J'")); break;
        case 2: z4setFilterExpr(hTowDok, QStringLiteral("RDOK='W' .or. RDOK='H'")); break;
        case 4: z4setFilterExpr(hTowDok, QStringLiteral("RDOK='S' .or. RDOK='F'")); break;
        case 5: z4setFilterExpr(hTowDok, QStringLiteral("RDOK='Y'")); break;
        default: {
            z4setFilterExpr(hTowDok, QString());
            Money value;
            // Only the page of all kinds starts from the current stock. On the other pages lines
            // are filtered out, so a running balance would not add up, and their column lists have
            // none.
            run.running = his4StateAct(g_state.branch, idm, idt, value);
            break;
        }
    }
    QString tag = QStringLiteral("TDokHIdm");
    // The two dates are wide limits that take in the lines of all usual dates while warehouse and
    // goods stay fixed.
    const QString from = dbf4keyTDokHIdm(g_state.branch, idm, idt, fm4dateValue(QStringLiteral("19800101")));
    const QString to = dbf4keyTDokHIdm(g_state.branch, idm, idt, fm4dateValue(QStringLiteral("20991230")));
    std::int16_t r = z4setRange(hTowDok, RANGE_KEYS, tag, from, to);
    // The walk starts at the end of the range and skips backwards. A result other than 0 ends it,
    // so an empty range leaves the grid with its blank row.
    if (r == 0) r = z4bottom(hTowDok);
    QString row;
    for (int n = 0; r == 0 && n < g_state.docCount; ++n, r = z4skip(hTowDok, -1)) {
        row.clear();
        for (size_t c = 0; c < page.cols.size(); ++c) {
            if (c) row += QLatin1Char('\t');
            row += docCell(f, page.cols[c].code, run);
        }
        g->addItem(row);
    }
    // The range and the filter are taken off here, before the kept states bring back the caller's
    // own when they go out of scope.
    z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
    z4setFilterExpr(hTowDok, QString());
    dropBlankRow(g);
}

// Builds one cell of a stock row. The figures come from the caller, but the location and the
// history detail look the item up through g_state.goods, which must therefore hold the item being
// filled.
QString stockCell(int code, const TInfoSlot& slot, std::int16_t stockResult, Money physical)
{
    switch (code) {
        case 0: return QString();
        case 1: {
            std::int32_t idm = slot.id, number = 0;
            QString name;
            // A slot whose warehouse can no longer be found shows "?" and its id, so the row can
            // still be told apart.
            if (mag4Find(g_state.branch, idm, number, name) != 0) return QStringLiteral("?") + QString::number(slot.id);
            return QString::number(number);
        }
        case 2: return slot.id ? slot.name : QStringLiteral("?");
        // A failed stock lookup leaves the cell empty, which differs from a true zero.
        case 3: return stockResult != 0 ? QString() : pj4moneyText(physical, g_state.unitDecimals) + QLatin1Char(' ');
        case 4: return tm4Lokal(g_state.branch, slot.id, g_state.goods);
        case 10: {
            // The detail text is produced as a by-product of the stock calculation while tracing
            // is on. The call is made for that text alone, and the previous trace setting is put
            // back afterwards.
            const std::int16_t trace = his4SetTrace(1);
            Money value;
            his4StateAct(g_state.branch, slot.id, g_state.goods, value);
            const QString text = his4Detail();
            his4SetTrace(trace);
            return text;
        }
        default: return QStringLiteral("?");
    }
}

// Fills a stock page with one row for each warehouse slot its visibility allows, in the order of
// the slots, and a total above them.
void fillStock(forms::Grid* g, const TInfoPage& page, std::int32_t idt)
{
    const Fields f;
    db4KeepState keepMags(hMagazyny), keepLines(hTowDok);
    const std::int32_t today = fm4dateValue(fm4today());
    Money total;
    const std::int32_t keepGoods = g_state.goods;
    // tinfo4update stores the new item in g_state.goods only at its end, so during the fill the
    // old item would still stand there. The previous value is put back after the loop.
    g_state.goods = idt; // the stock cells read the item being filled
    for (int i = 1; i <= kTInfoSlots && g_state.mags[size_t(i)].id != 0; ++i) {
        const TInfoSlot& slot = g_state.mags[size_t(i)];
        Money available, physical;
        const std::int16_t result = tm4Stan(g_state.branch, slot.id, idt, available, physical);
        // Reads the record of TOWMAG current after tm4Stan, so nothing may move that table in
        // between.
        const QString blok = result == 0 && f.tmBlok ? z4readStr(hTowMag, f.tmBlok) : QString();
        bool shown = false;
        // 1 shows the row always, 0 only with a stock above zero, 2 only when the item moved there
        // recently; other values, such as the -1 set in the options, hide it.
        switch (slot.visibility) {
            case 1: shown = true; break;
            case 0: shown = result == 0 && physical > Money(); break;
            case 2: {
                if (!hTowDok) break;
                QString tag = QStringLiteral("TDokHIdm");
                // The item's lines in the warehouse, whatever their date.
                const QString key = dbf4keyTDokHIdm(g_state.branch, slot.id, idt, 0);
                if (z4setRange(hTowDok, RANGE_KEYS, tag, key, key) == 0 && z4bottom(hTowDok) == 0) {
                    const std::int32_t last = z4readLong(hTowDok, fieldOf(hTowDok, "CDATA"));
                    // The newest line of the item in this warehouse decides. With 60 days set, a
                    // difference of 60 still shows the row and 61 does not; an item without lines
                    // there is not shown.
                    shown = today - last <= g_state.days;
                }
                z4setRange(hTowDok, RANGE_NONE, tag, QString(), QString());
                break;
            }
            default: break;
        }
        // Hidden warehouses are left before the total is increased, so the total is the sum of the
        // rows on the screen, not of all warehouses.
        if (!shown) continue;
        QString row;
        for (size_t c = 0; c < page.cols.size(); ++c) {
            if (c) row += QLatin1Char('\t');
            row += stockCell(page.cols[c].code, slot, result, physical);
        }
        g->addItem(row);
        const int r = g->rows() - 1;
        const QChar letter = blok.isEmpty() ? QChar() : blok.at(0);
        // A block code from A to Z puts the lock beside the warehouse's name; an empty field gives
        // a null character, which is outside the range.
        if (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z')) {
            g->setRow(r);
            g->setCol(1);
            g->setPicture(lockPicture());
        }
        // A height of 2 makes the row 450 twips high; 0 keeps the grid's default.
        if (slot.height > 0) g->setRowHeight(r, slot.height * 225);
        if (result == 0) total += physical;
    }
    g_state.goods = keepGoods;
    // The blank row has to go before the total comes in at position 1, otherwise the total itself
    // would be the row removed. The total's first cell stays empty, so openOptions finds no
    // warehouse number in it.
    dropBlankRow(g);
    g->addItem(QStringLiteral("\t    Stan Ogółem  (") + g_state.unitName + QStringLiteral(")\t")
                   + pj4moneyText(total, g_state.unitDecimals) + QLatin1Char(' '),
               1);
}

// Lists the item's settlement lines from the last one back, up to docCount, taking the
// settlement's number and the supplier from the joined records. Without both settlement tables the
// page stays blank.
void fillSettlements(forms::Grid* g, const TInfoPage& page, std::int32_t idt)
{
    const dbHndl tr = g_host.towRoz, rz = g_host.rozlicz;
    if (!tr || !rz) return;
    db4KeepState keepLines(tr), keepSettlements(rz), keepPeople(hOsoby);
    const int fIdr = fieldOf(tr, "IDR"), fData = fieldOf(tr, "CDATA"), fIlosc = fieldOf(tr, "ILOSC"),
              fCena = fieldOf(tr, "CENA");
    const int rIdr = fieldOf(rz, "IDR"), rNumer = fieldOf(rz, "NUMER"), rIdd = fieldOf(rz, "IDD");
    QString tag = QStringLiteral("TrIDT");
    // The third part of the key is left empty and both ends of the range are equal, so the range
    // covers every line of the item whatever that part holds.
    const QString key = dbf4keyTrIDT(g_state.branch, idt, QString());
    std::int16_t r = z4setRange(tr, RANGE_KEYS, tag, key, key);
    if (r == 0) r = z4bottom(tr);
    for (int n = 0; r == 0 && n < g_state.docCount; ++n, r = z4skip(tr, -1)) {
        const std::int32_t idr = z4readLong(tr, fIdr);
        const bool found = z4seek(rz, QStringLiteral("RzIDR"), dbf4keyRzIDR(g_state.branch, idr)) == 0;
        QString row;
        for (size_t c = 0; c < page.cols.size(); ++c) {
            if (c) row += QLatin1Char('\t');
            switch (page.cols[c].code) {
                case 0: break;
                case 35: row += fm4dateShort(fmValue(double(z4readLong(tr, fData)))); break;
                case 36:
                    if (found) row += z4readStr(rz, rNumer).trimmed();
                    break;
                case 37:
                    // The supplier is looked up only when the settlement was found and the record
                    // under the cursor really has the line's IDR.
                    if (found && found == (z4readLong(rz, rIdr) == idr) && hOsoby
                        && z4seek(hOsoby, QStringLiteral("DkIDDK"), g_state.branch + digits(z4readLong(rz, rIdd), 7))
                            == 0) {
                        const QString shortName = z4readStr(hOsoby, fieldOf(hOsoby, "NAZWASK")).trimmed();
                        // A contractor without a short name is shown as "nr " and its number.
                        row += shortName.isEmpty()
                            ? QStringLiteral("nr ") + QString::number(z4readLong(hOsoby, fieldOf(hOsoby, "INDEKS")))
                            : shortName;
                    }
                    break;
                case 38:
                    row += fm4formatMask(Money::fromDouble(z4readDouble(tr, fIlosc)).value_or(Money()), {})
                        + QLatin1Char(' ');
                    break;
                case 39: row += moneyText(z4readDouble(tr, fCena)); break;
                default: row += QStringLiteral("?"); break;
            }
        }
        g->addItem(row);
    }
    z4setRange(tr, RANGE_NONE, tag, QString(), QString());
    dropBlankRow(g);
}

// The caption of the window for the current page.
void showCaption()
{
    if (!g_form) return;
    const TInfoPage& page = g_state.pages[size_t(g_state.page)];
    QString caption = page.name;
    const int cut = caption.indexOf(QLatin1Char('('));
    if (cut >= 0) caption = caption.left(cut);
    if (page.kind > 0) {
        std::int32_t idm = g_state.activeMag > 0 ? g_state.activeMag : 1, number = 0;
        QString name;
        // Before the first item is shown g_state.branch may still be empty, so the program's own
        // branch stands in.
        if (mag4Find(g_state.branch.isEmpty() ? fl4.branchId : g_state.branch, idm, number, name) == 0)
            caption += QStringLiteral(", mag ") + QString::number(number);
    }
    g_form->setCaption(caption);
}

// The caption a page's fill gives: a document page "mag " with the active warehouse's
// number, ", " and the page name; a stock or settlement page the page name; the pictures
// page the window's own caption.
void showFillCaption()
{
    if (!g_form) return;
    const TInfoPage& page = g_state.pages[size_t(g_state.page)];
    if (page.kind == -1) {
        showCaption();
        return;
    }
    QString caption = page.name;
    if (page.kind >= 1 && page.kind <= 5) {
        std::int32_t idm = g_state.activeMag > 0 ? g_state.activeMag : 1, number = 0;
        QString name;
        if (mag4Find(g_state.branch.isEmpty() ? fl4.branchId : g_state.branch, idm, number, name) == 0)
            caption = QStringLiteral("mag ") + QString::number(number) + QStringLiteral(", ") + page.name;
    }
    g_form->setCaption(caption);
}

// The warehouse list in step with MAGAZYNY: new warehouses at the end, names and numbers
// of the listed ones refreshed.
void refreshWarehouses()
{
    // A listed warehouse keeps its slot, height and visibility, so the user's order survives. A
    // new one takes the first free slot with visibility 0, which shows it only while it has stock;
    // when no slot is free the pass ends.
    mag4SetOrder(true);
    int cursor = 1;
    std::int32_t idm = 0, number = 0;
    for (QString name = mag4Next(cursor, idm, number); idm != 0; name = mag4Next(cursor, idm, number)) {
        int s = slotOf(idm);
        if (!s) {
            s = firstFree();
            if (!s) break;
            g_state.mags[size_t(s)] = TInfoSlot{idm, 0, 0, 0, QString()};
        }
        g_state.mags[size_t(s)].number = number;
        g_state.mags[size_t(s)].name = name.trimmed();
    }
}

// Puts the window back to its plain grid state before a page is filled or other media shown. It
// uses g_form without a test, so the form must exist. Closing the player matters because showMedia
// deletes and rewrites the one temporary file it plays.
void hideMediaControls()
{
    TowInfoFrm& f = *g_form;
    f.towPic->setVisible(false);
    f.towPic->setPicture(QPixmap());
    f.mciPic->setVisible(false);
    if (f.mci) f.mci->close();
    for (int k : {10, 11, 12, 13}) f.key[size_t(k)]->setVisible(false);
    f.noData->setVisible(false);
}

// One fixed file in the local folder serves every item, so only the media last shown is on disk.
QString mediaPath() { return winpath::resolve(fl4.localFolder + kMedia, fl4programFolder()); }

} // namespace

// =====================================================================================
// The page table
// =====================================================================================
void tinfo4definePages(bool settlements)
{
    // The kind of a page chooses its fill in tinfo4fill: 0 stock, 1 to 5 documents, 10
    // settlements, -1 pictures. The last number of each column is the code its fill turns into a
    // cell, so a new code also needs a case in docCell, stockCell or fillSettlements.
    const int dw = dateWidth();
    auto page = [](int n, const char* name, int kind, std::vector<TInfoColumn> cols) {
        g_state.pages[size_t(n)] = TInfoPage{QString::fromUtf8(name), kind, std::move(cols)};
    };
    auto col = [](const char* title, int width, int align, int code) {
        return TInfoColumn{QString::fromUtf8(title), width, align, code};
    };
    page(1, "Stan ilościowy", 0, {col("Num", 450, 1, 1), col("Magazyn", 900, 0, 2), col("Ilość", 900, 1, 3)});
    page(2, "Stan ilościowy + lokalizacja", 0,
         {col("Num", 450, 1, 1), col("Magazyn", 1050, 0, 2), col("Ilość", 900, 1, 3), col("Lokal.", 750, 0, 4)});
    page(
        3, "Stan ilościowy, szczegółowy (ceny zakupu)", 0,
        {col("Num", 450, 1, 1), col("Magazyn", 900, 0, 2), col("Ilość", 750, 1, 3), col("W cenach zak.", 1200, 0, 10)});
    // Column 0 of the document pages is one unit wide and practically invisible. It carries the
    // line's record number (code 27), which requestDocument reads back from the selected row.
    page(4, "Ostatnie dokumenty magazynowe (dla wskaz. mag.)", 3,
         {col("Rec", 1, 2, 27), col("Data", dw, 2, 20), col("Num. dokum.", 1590, 0, 25), col("K/Mag", 690, 1, 22),
          col("Ilość", 480, 1, 23), col("Stan po", 480, 1, 28), col("Cena zak", 900, 1, 24)});
    page(5, "Ostatnie dokumenty PZ/PC (dla wskaz. mag.)", 1,
         {col("Rec", 1, 2, 27), col("Data", dw, 2, 20), col("Num dok.", 1590, 0, 25), col("Kontr.", 690, 1, 22),
          col("Ilość", 480, 1, 23), col("Cena zak", 900, 1, 24)});
    page(6, "Ostatnie zwroty ZD/ZC       (dla wskaz. mag.)", 4,
         {col("Rec", 1, 2, 27), col("Data", dw, 2, 20), col("Num dok.", 1590, 0, 25), col("Kontr.", 690, 1, 22),
          col("Ilość", 480, 1, 23)});
    page(7, "Ostatnie dokumenty WZ/RO (dla wskaz. mag.)", 2,
         {col("Rec", 1, 2, 27), col("Data", dw, 2, 20), col("Num. dokum.", 1590, 0, 25), col("Kontr.", 690, 1, 22),
          col("Ilość", 480, 1, 23)});
    page(8, "Ostatnie przesunięcia MP (do wskaz. mag.)", 5,
         {col("Rec", 1, 2, 27), col("Data", dw, 2, 20), col("Numer MP (MR)", 1800, 0, 30), col("Mag", 450, 1, 31),
          col("Ilość", 480, 1, 23), col("Cena sp.", 840, 1, 29)});
    page(9, "Obrazy i dzwięki", -1, {col("Num", 450, 1, 1), col("Magazyn", 1050, 0, 2)});
    if (settlements)
        page(10, "Ostatnie rozliczenia z dostawcą", 10,
             {col("", 1, 2, 0), col("Data", dw, 2, 35), col("Nr rozliczenia", 1320, 0, 36),
              col("Ilość roz.", 600, 1, 38), col("Cena", 810, 1, 39), col("Dostawca", 900, 0, 37)});
    else
        g_state.pages[10] = TInfoPage{};
    g_state.pagesDefined = true;
}

// Expects an emptied grid laid out for the current page. The pictures page has no fill here, since
// showMedia handles it.
void tinfo4fill(std::int32_t idt)
{
    if (!g_form) return;
    forms::Grid* g = g_form->table;
    const TInfoPage& page = g_state.pages[size_t(g_state.page)];
    switch (page.kind) {
        case 0: fillStock(g, page, idt); break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: fillDocuments(g, page, idt); break;
        case 10: fillSettlements(g, page, idt); break;
        default: break;
    }
}

// =====================================================================================
// The form
// =====================================================================================
TowInfoFrm::TowInfoFrm() : Form(QStringLiteral("TowInfo"))
{
    setCaption(QStringLiteral("Informacja o towarze"));
    setBorderStyle(forms::borderStyle::SizableToolWindow);
    setShowInTaskbar(false);
    setBackColor(forms::Color(0x00400000));
    forms::Font bold;
    bold.name = QStringLiteral("MS Sans Serif");
    bold.size = 8.25;
    bold.bold = true;

    panel0 = add<forms::Panel3D>(QStringLiteral("Panel"), 0);
    panel0->setFont(bold);
    nazwa = add<forms::Label>(QStringLiteral("Nazwa"), -1, panel0);
    nazwa->setFont(bold);
    nazwa->setForeColor(forms::Color(0x00000080));
    nazwa->setCaption(QStringLiteral("Towar"));
    nazwa->move(150, 90, 5000, 300);
    table = add<forms::Grid>(QStringLiteral("Table"), -1, panel0);
    table->setFont(bold);
    table->move(130, 400, 5000, 3000);
    towPic = add<forms::Image>(QStringLiteral("TowPic"), -1, panel0);
    towPic->move(90, 400, 5000, 3000);
    towPic->setVisible(false);
    mciPic = add<forms::PictureBox>(QStringLiteral("MCIPic"), -1, panel0);
    mciPic->move(90, 400, 5000, 3000);
    mciPic->setVisible(false);
    mci = add<forms::MediaControl>(QStringLiteral("MCI"), -1, panel0);
    mci->setVisible(false);
    // Video is drawn into this picture box, so it must exist before the player is tied to it.
    mci->setDisplay(mciPic);
    noData = add<forms::Label>(QStringLiteral("NoData"), -1, panel0);
    noData->setFont(bold);
    noData->setForeColor(forms::Color(0x00FFFFFF));
    noData->setBackColor(forms::Color(0x00400000));
    noData->setCaption(QStringLiteral("(brak danych)"));
    noData->move(600, 1200, 2400, 300);
    noData->setVisible(false);
    const char* mediaKeys[4] = {"Usuń ", "&Dodaj...", "Odtwórz", "Zatrzymaj"};
    for (int i = 0; i < 4; ++i) {
        auto* b = add<forms::CommandButton>(QStringLiteral("Key"), 10 + i, panel0);
        b->setCaption(QString::fromUtf8(mediaKeys[i]));
        b->move(150 + i * 1150, 45, 1000, 330);
        b->setVisible(false);
        key[size_t(10 + i)] = b;
    }

    panel1 = add<forms::Panel3D>(QStringLiteral("Panel"), 1);
    panel1->setFont(bold);
    panel1->setVisible(false);
    tabList = add<forms::ComboBox>(QStringLiteral("TabList"), -1, panel1);
    tabList->setStyle(2);
    tabList->move(120, 120, 4900, 315);
    optFit = add<forms::CheckBox>(QStringLiteral("OptFit"), -1, panel1);
    optFit->setCaption(QStringLiteral("Do&pasuj okno"));
    optFit->move(120, 510, 1500, 285);
    auto* l0 = add<forms::Label>(QStringLiteral("Label1"), 0, panel1);
    l0->setCaption(QStringLiteral("&Ilość dokum."));
    l0->move(1680, 540, 1050, 255);
    ileDok = add<forms::TextBox>(QStringLiteral("IleDok"), -1, panel1);
    ileDok->move(2730, 510, 450, 285);
    auto* l1 = add<forms::Label>(QStringLiteral("Label1"), 1, panel1);
    l1->setCaption(QStringLiteral("Ilość &sprawdz. dni"));
    l1->move(3260, 540, 1330, 255);
    ileDni = add<forms::TextBox>(QStringLiteral("IleDni"), -1, panel1);
    ileDni->move(4590, 510, 420, 285);
    parTable = add<forms::Grid>(QStringLiteral("ParTable"), -1, panel1);
    parTable->setFont(bold);
    parTable->move(120, 900, 4900, 1200);
    const char* keys[6] = {"&OK", " &A,b,c...", " &1,2,3...", "w &górę", "w &dół", "R"};
    const int widths[6] = {700, 950, 950, 850, 750, 400};
    for (int i = 0, x = 120; i < 6; x += widths[i] + 60, ++i) {
        auto* b = add<forms::CommandButton>(QStringLiteral("Key"), 1 + i, panel1);
        b->setCaption(QString::fromUtf8(keys[i]));
        b->move(x, 2200, widths[i], 360);
        key[size_t(1 + i)] = b;
    }
    for (int i = 0; i < 4; ++i) {
        pic[size_t(i)] = add<forms::Image>(QStringLiteral("Pic"), i);
        pic[size_t(i)]->setPicture(markPicture(i));
        pic[size_t(i)]->setVisible(false);
    }
    fileBox = add<forms::CommonDialog>(QStringLiteral("CMDialog1"));

    // The framework's setup comes before the handlers below, because they keep what is already set
    // and call it, and would otherwise wrap nothing.
    fr7setupForm(*this, kFormNumber);
    setKeyPreview(true);
    auto loaded = onLoad;
    onLoad = [this, loaded] {
        if (loaded) loaded();
        ft7formLoad(*this);
        kb7formLoad(*this);
    };
    auto framework = onKeyDown;
    // The form sees keys before its controls. A key handled here is set to 0 and goes no further;
    // the rest reaches the framework's handler. The options panel comes first, because Enter and
    // Esc mean something else while it is open.
    onKeyDown = [this, framework](int& keyCode, int& shift) {
        const bool options = panel1->visible();
        // "&OK" is the options panel's default and cancel button.
        if (options && (keyCode == 13 || keyCode == 27) && shift == 0) {
            keyCode = 0;
            applyOptions();
            return;
        }
        if (keyCode == 27 && shift == 0) {
            keyCode = 0;
            focusHost();
            return;
        }
        // Alt+Y switches to the pictures page and Ctrl+Y goes back to the page shown before it.
        if (keyCode == 'Y' && shift == 4 && !options) {
            keyCode = 0;
            TInfo_Update(0, false, 1);
            return;
        }
        if (keyCode == 'Y' && shift == 2 && !options) {
            keyCode = 0;
            TInfo_Update(0, false, 0);
            return;
        }
        // F2 and F3 ask the host to open the document, but only on pages whose hidden first column
        // holds a record number and only when the selected row has one.
        if ((keyCode == 113 || keyCode == 114) && shift == 0 && !options) {
            const TInfoPage& page = g_state.pages[size_t(g_state.page)];
            if (!page.cols.empty() && page.cols[0].code == 27 && cellText(table, table->row(), 0).trimmed().toInt() > 0
                && requestDocument()) {
                // Not handled by the host, the key goes on to the framework.
                keyCode = 0;
                return;
            }
        }
        // F6 opens the options and F12 hides the window.
        if (keyCode == 117 && shift == 0) {
            keyCode = 0;
            openOptions();
            return;
        }
        if (keyCode == 123 && shift == 0) {
            keyCode = 0;
            TInfo_Hide();
            return;
        }
        if (framework) framework(keyCode, shift);
    };
    auto resized = onResize;
    onResize = [this, resized] {
        if (resized) resized();
        layout();
    };
    // Closing only hides the window: the form stays alive with its controls, and TInfo_Hide
    // records its position for the settings.
    onQueryUnload = [](int& cancel, int) {
        cancel = 1;
        TInfo_Hide();
    };

    table->onDblClick = [this] { requestDocument(); };
    table->onKeyDown = [this](int& keyCode, int& shift) {
        // Ctrl with the left or right arrow changes the selected column's width by 30. Narrowing
        // needs at least 60, so a column stays 30 wide or more.
        if (shift != 2 || (keyCode != 37 && keyCode != 39)) return;
        const int c = table->col();
        if (keyCode == 39) table->setColWidth(c, table->colWidth(c) + 30);
        if (keyCode == 37 && table->colWidth(c) >= 60) table->setColWidth(c, table->colWidth(c) - 30);
        keyCode = 0;
    };
    auto rightUp = [this](int button, int, double, double) {
        if (button == 2) openOptions();
    };
    table->onMouseUp = rightUp;
    panel0->onMouseUp = rightUp;
    towPic->onMouseUp = rightUp;
    // A left click switches between the picture stretched to the window and its natural size, then
    // adapts the window if fitting is on.
    towPic->onMouseDown = [this](int button, int, double, double) {
        if (button != 1) return;
        g_state.stretch = !g_state.stretch;
        towPic->setStretch(g_state.stretch);
        layout();
        if (g_state.fit) fit();
    };

    parTable->onDblClick = [this] { cycleParCell(parTable->row(), parTable->col()); };
    parTable->onKeyDown = [this](int& keyCode, int&) { parKey(keyCode); };
    parTable->onRowColChange = [this] {
        // Setting the row and column below raises this same event; the flag stops it from calling
        // itself without end.
        static bool marking = false;
        const int r = parTable->row();
        if (marking || r < 1 || r == g_state.markedRow) return;
        marking = true;
        const int c = parTable->col();
        // Takes the pointer off the row marked last, if that row still exists, before the new one
        // gets it.
        if (g_state.markedRow >= 1 && g_state.markedRow < parTable->rows()) {
            parTable->setRow(g_state.markedRow);
            parTable->setCol(1);
            parTable->setPicture(QPixmap());
        }
        parTable->setRow(r);
        parTable->setCol(1);
        parTable->setPicture(pic[0]->picture());
        parTable->setCol(c);
        g_state.markedRow = r;
        marking = false;
    };
    key[1]->onClick = [this] { applyOptions(); };
    key[2]->onClick = [this] { reloadSorted(false, true); };
    key[3]->onClick = [this] { reloadSorted(true, true); };
    key[4]->onClick = [this] { moveSlot(-1); };
    key[5]->onClick = [this] { moveSlot(1); };
    key[6]->onClick = [this] { reloadSorted(true, false); };
    // Text that is no number counts as 0 and is raised to the minimum, so an empty document count
    // becomes 3.
    auto correct = [](forms::TextBox* box, int minimum) {
        box->setText(QString::number(std::max(minimum, intPart(box->text()))));
    };
    ileDok->onLostFocus = [this, correct] { correct(ileDok, 3); };
    ileDni->onLostFocus = [this, correct] { correct(ileDni, 0); };
    key[10]->onClick = [this] { deleteMedia(); };
    key[11]->onClick = [this] { addMedia(); };
    key[12]->onClick = [this] { playMedia(); };
    key[13]->onClick = [this] {
        if (mci) mci->pause();
    };
    move(kFormLeft, kFormTop, kFormWidth, kFormHeight);
}

// Places everything from the window's inner size. It can change that size itself, to enforce the
// minimum or from onResize, so the resizing flag turns nested calls away. Callers that move the
// window in steps set the flag too and call layout once at the end.
void TowInfoFrm::layout()
{
    if (resizing) return;
    resizing = true;
    const bool options = panel1->visible();
    // The options panel needs more room than the grid, so its minimum is larger.
    const int minW = options ? 5200 : 4000, minH = options ? 2310 : 1700;
    if (width() < minW) setWidth(minW);
    if (height() < minH) setHeight(minH);
    const int w = scaleWidth(), h = scaleHeight();
    panel0->move(0, 0, w, h);
    nazwa->move(nazwa->left(), nazwa->top(), std::max(0, w - 300), nazwa->height());
    table->move(table->left(), table->top(), std::max(0, w - 260), std::max(0, h - 490));
    panel1->move(0, 0, w, h);
    const int keyTop = std::max(0, h - 120 - key[1]->height());
    for (int i = 1; i <= 6; ++i) key[size_t(i)]->setTop(keyTop);
    // The media buttons on the name line, from the right edge: delete (or add), pause, play.
    key[10]->setLeft(std::max(0, w - 120 - key[10]->width()));
    // Add and delete share one place, since showMedia shows at most one of them. With an inner
    // width of 5000 and buttons of 1000 they start at 3880, pause at 2820 and play at 1760.
    key[11]->setLeft(key[10]->left());
    key[13]->setLeft(std::max(0, key[10]->left() - 60 - key[13]->width()));
    key[12]->setLeft(std::max(0, key[13]->left() - 60 - key[12]->width()));
    parTable->setHeight(std::max(350, keyTop - 150 - parTable->top()));
    parTable->setWidth(std::max(0, w - 240));
    if (towPic->visible() && towPic->stretch()) towPic->move(90, table->top(), std::max(0, w - 180), table->height());
    mciPic->move(90, table->top(), std::max(0, w - 180), std::max(0, h - 90 - table->top()));
    const int kind = g_state.pages[size_t(g_state.page)].kind;
    // On the stock and pictures pages the warehouse name column takes the width the other columns
    // leave. On the other pages the widths stay as defined or as the user set them.
    if (kind == 0 || kind == -1) {
        int others = 0;
        for (int c = 0; c < table->cols(); ++c)
            if (c != 1) others += table->colWidth(c);
        const int left = table->width() - others - 27 * pxX();
        if (table->cols() > 1 && left > 0) table->setColWidth(1, left);
    }
    resizing = false;
}

// Sizes the window to its content: to the picture, or in height to the grid's rows. The window is
// moved back up or left when it would pass the screen's edge.
void TowInfoFrm::fit()
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    if (towPic->visible()) {
        // A stretched picture follows the window, so only a minimum height is enforced; setting
        // the height runs layout through the resize event.
        if (towPic->stretch()) {
            if (height() < 3000)
                setHeight(3000);
            else
                layout();
            return;
        }
        const int frameW = width() - scaleWidth(), frameH = height() - scaleHeight();
        // For a picture in natural size the window takes the picture plus margins and frame, up to
        // two thirds of the screen's width and its full height.
        int w = std::min(towPic->left() + towPic->width() + 90 + frameW, sw * 2 / 3);
        const int h = std::min(towPic->top() + towPic->height() + 90 + frameH, sh);
        resizing = true;
        move(left() + w > sw ? std::max(0, sw - w) : left(), top() + h > sh ? std::max(0, sh - h) : top(), w, h);
        resizing = false;
        layout();
        return;
    }
    if (!table->visible()) return;
    int rowsPx = 2;
    // Heights are counted in whole pixels with one more for each row: at 15 twips a pixel, a row
    // of 225 takes 16, and four such rows with the starting 2 take 66. Counting stops once the
    // screen is full, which spares long lists.
    for (int r = 0; r < table->rows() && rowsPx * pxY() <= sh; ++r) rowsPx += table->rowHeight(r) / pxY() + 1;
    int colsPx = 2;
    for (int c = 0; c < table->cols(); ++c) colsPx += table->colWidth(c) / pxX() + 1;
    const int frameH = height() - scaleHeight();
    // When the columns are wider than the grid, 20 pixels are reserved instead of 2, so that the
    // horizontal scroll bar does not cover the last row.
    const int bar = colsPx * pxX() >= table->width() ? 20 : 2;
    int h = table->top() + rowsPx * pxY() + frameH + bar * pxY() + (scaleHeight() - table->top() - table->height());
    h = std::min(h, sh);
    // The scroll bars are off while the size changes and come back for the final layout.
    table->setScrollBars(0);
    resizing = true;
    move(left(), top() + h > sh ? std::max(0, sh - h) : top(), width(), h);
    resizing = false;
    table->setScrollBars(3);
    layout();
}

// Asks the host to show the document of the selected row and returns true when the host took it. A
// row without a record number, such as the blank one, raises nothing.
bool TowInfoFrm::requestDocument()
{
    const int rec = cellText(table, table->row(), 0).trimmed().toInt();
    if (rec <= 0) return false;
    // The event's handler reads the line's record and the goods record from these shared slots, so
    // they are set before it is raised.
    evntL[0] = rec;
    evntL[1] = g_state.goodsRec;
    // While the host handles the event it may move its goods list; busy makes tinfo4update ignore
    // the updates this causes, so the page keeps its rows.
    g_state.busy = true;
    const int16 result = raiseEvent(EVNT_GOODSINFO_DOC, EVSRC_GENERAL, hTowDok);
    g_state.busy = false;
    if (result == 0 && table->visible()) table->setFocus();
    return result == 0;
}

// --- The options panel ---------------------------------------------------------------------

void TowInfoFrm::openOptions()
{
    if (panel1->visible()) return;
    resizing = true;
    const int sh = forms::Screen::height();
    int w = std::max(width(), 5200), h = std::max(height(), 2910);
    h = std::min(h, sh / 2);
    move(left(), top(), w, h);
    resizing = false;
    tabList->clear();
    for (int p = 1; p <= kTInfoPages; ++p)
        if (!g_state.pages[size_t(p)].name.isEmpty()) {
            tabList->addItem(QString::number(p) + QStringLiteral(". ") + g_state.pages[size_t(p)].name);
            // The page number is stored with each entry because pages without a name are skipped,
            // so the position in the list need not equal the page number.
            tabList->setItemData(tabList->listCount() - 1, p);
            if (p == g_state.page) tabList->setListIndex(tabList->listCount() - 1);
        }
    std::int32_t current = g_state.activeMag;
    // On a stock page the selected row, rather than the active warehouse, decides which warehouse
    // is marked. Its first cell holds the warehouse's number, which mag4Find turns into the id;
    // the total row has none and leaves the active one.
    if (g_state.pages[size_t(g_state.page)].kind == 0 && table->row() >= 1) {
        std::int32_t idm = 0, number = cellText(table, table->row(), 0).trimmed().toInt();
        QString name;
        if (number > 0 && mag4Find(g_state.branch, idm, number, name) == 0) current = idm;
    }
    const int s = slotOf(current);
    optFit->setValue(g_state.fit ? 1 : 0);
    ileDok->setText(QString::number(g_state.docCount));
    ileDni->setText(QString::number(g_state.days));
    panel1->setVisible(true);
    panel1->zOrder(0);
    panel0->setVisible(false);
    table->setVisible(false);
    layout();
    fillParTable(s ? s : 1);
    tabList->setFocus();
    // From here on TInfo_WriteIni also writes the shared options; until the panel has been opened
    // it leaves them as they are in the settings file.
    g_state.optionsEdited = true;
}

// Row i of this table is always slot i. cycleParCell and moveSlot use the row as a slot index, so
// the rows must not be sorted or filtered on their own.
void TowInfoFrm::fillParTable(int current)
{
    forms::Grid* g = parTable;
    g->setRedraw(false);
    g->setCols(5);
    g->setFixedCols(0);
    g->setRows(1);
    g->setFixedRows(1);
    const char* titles[5] = {"", "Sel", "Magazyn", "Wid", "Wys"};
    const int widths[5] = {1, 330, 3000, 420, 450};
    const int aligns[5] = {0, 2, 0, 2, 2};
    for (int c = 0; c < 5; ++c) {
        setCell(g, 0, c, QString::fromLatin1(titles[c]));
        g->setFixedAlignment(c, 2);
        g->setColAlignment(c, aligns[c]);
        g->setColWidth(c, widths[c]);
    }
    for (int i = 1; i <= kTInfoSlots && g_state.mags[size_t(i)].id != 0; ++i) {
        const TInfoSlot& s = g_state.mags[size_t(i)];
        // Heights of 0 and 1 both mean a normal row and show nothing; from 2 on the cell reads
        // "x2" and so on.
        const QString height = s.height >= 2 ? QStringLiteral("x") + QString::number(s.height) : QString();
        // The warehouse's id goes into the almost invisible column 0, from which applyOptions
        // reads it.
        g->addItem(QString::number(s.id) + QStringLiteral("\t\t") + QStringLiteral("%1").arg(s.number, -3)
                   + QLatin1Char(' ') + s.name + QStringLiteral("\t\t") + height);
        const int r = g->rows() - 1;
        // The pictures are numbered differently from the visibility: 1 uses picture 1, 0 picture 2
        // and 2 picture 3, while a hidden warehouse has none.
        const int mark = s.visibility == 1 ? 1 : s.visibility == 0 ? 2 : s.visibility == 2 ? 3 : -1;
        g->setRow(r);
        g->setCol(3);
        g->setPicture(mark > 0 ? pic[size_t(mark)]->picture() : QPixmap());
    }
    // Keeps at least one row under the heading, without which the limits of the clamp below would
    // be reversed.
    if (g->rows() < 2) g->addItem(QString());
    current = std::clamp(current, 1, g->rows() - 1);
    // Zero tells onRowColChange that no row is marked yet, since the rows with the old mark are
    // gone.
    g_state.markedRow = 0;
    g->setCol(2);
    g->setRow(current);
    g->setCol(1);
    g->setPicture(pic[0]->picture());
    g_state.markedRow = current;
    g->setCol(2);
    if (current < g->topRow() || current > g->topRow() + 3) g->setTopRow(std::max(1, current - 1));
    g->setRedraw(true);
}

// Steps the clicked setting of a warehouse to its next value: visibility in column 3, row height
// in column 4. Other columns do nothing.
void TowInfoFrm::cycleParCell(int row, int col)
{
    if (row < 1 || row > kTInfoSlots) return;
    TInfoSlot& s = g_state.mags[size_t(row)];
    if (s.id == 0) return;
    if (col == 3) {
        // The cycle: 0, 2, 1, -1, 0 ...
        switch (s.visibility) {
            case 0: s.visibility = 2; break;
            case 2: s.visibility = 1; break;
            case 1: s.visibility = -1; break;
            default: s.visibility = 0; break;
        }
    } else if (col == 4) {
        // Heights run 0, 2, 3, 4 and back to 0; 1 is passed over because it looks the same as 0.
        s.height = s.height <= 1 ? 2 : s.height >= 4 ? 0 : std::int16_t(s.height + 1);
    } else {
        return;
    }
    // Refilling may scroll the table, so the top row is kept and set again, and the column
    // returned, for the next key press.
    const int keepTop = parTable->topRow();
    fillParTable(row);
    parTable->setTopRow(keepTop);
    parTable->setCol(col);
}

void TowInfoFrm::parKey(int& keyCode)
{
    if (keyCode == 32 || keyCode == 'X') {
        const int c = parTable->col();
        if (c == 3 || c == 4) {
            cycleParCell(parTable->row(), c);
            keyCode = 0;
        }
    }
}

// Swaps the selected warehouse with its neighbour above (-1) or below (1) and keeps it selected.
// At either end of the list nothing changes.
void TowInfoFrm::moveSlot(int delta)
{
    const int r = parTable->row();
    const int other = r + delta;
    if (r < 1 || other < 1 || other >= parTable->rows() || g_state.mags[size_t(other)].id == 0) {
        parTable->setFocus();
        return;
    }
    std::swap(g_state.mags[size_t(r)], g_state.mags[size_t(other)]);
    fillParTable(other);
    parTable->setFocus();
}

// Rebuilds the slots from the warehouse table in order of number or name. With keep, each
// warehouse takes back its visibility and height by id; without it, all return to 0. Warehouses no
// longer in the table drop out.
void TowInfoFrm::reloadSorted(bool byNumber, bool keep)
{
    std::array<TInfoSlot, kTInfoSlots + 1> copy = g_state.mags;
    clearSlots(g_state.mags);
    mag4SetOrder(byNumber);
    int cursor = 1, n = 1;
    std::int32_t idm = 0, number = 0;
    for (QString name = mag4Next(cursor, idm, number); idm != 0 && n <= kTInfoSlots;
         name = mag4Next(cursor, idm, number), ++n) {
        TInfoSlot s{idm, number, 0, 0, name.trimmed()};
        if (keep)
            for (const TInfoSlot& old : copy)
                if (old.id == idm) {
                    s.visibility = old.visibility;
                    s.height = old.height;
                }
        g_state.mags[size_t(n)] = s;
    }
    // The order by number is the one refreshWarehouses also sets, so it is put back after a
    // reading by name.
    mag4SetOrder(true);
    fillParTable(1);
}

void TowInfoFrm::applyOptions()
{
    const int r = parTable->row();
    // Read before anything is refilled: the marked row names the warehouse that becomes the active
    // one. An empty table gives id 0, replaced by 1 below.
    const std::int32_t id = r >= 1 ? cellText(parTable, r, 0).trimmed().toInt() : 0;
    panel1->setVisible(false);
    panel0->setVisible(true);
    table->setVisible(true);
    g_state.activeMag = id > 0 ? id : 1;
    const int chosen = tabList->listIndex() >= 0 ? tabList->itemData(tabList->listIndex()) : g_state.page;
    if (chosen >= 1 && chosen <= kTInfoPages && chosen != g_state.page) {
        g_state.page = chosen;
        // The layout must change with the page, before the update at the end fills it.
        pageLayout(table, g_state.pages[size_t(chosen)]);
    }
    g_state.fit = optFit->value() != 0;
    // The minimum is applied again because Enter closes the panel without the text box necessarily
    // losing the focus first.
    g_state.docCount = std::max(3, intPart(ileDok->text()));
    g_state.days = std::max(0, intPart(ileDni->text()));
    layout();
    table->setFocus();
    showCaption();
    TInfo_Update(0, false, -1);
}

// --- Media ------------------------------------------------------------------------------------

void TowInfoFrm::showMedia()
{
    hideMediaControls();
    if (g_state.goodsRec <= 0 || !hTowHurt) return;
    db4KeepState keep(hTowHurt);
    z4go(hTowHurt, g_state.goodsRec);
    const int kind = db4fieldDigit(hTowHurt, fieldOf(hTowHurt, "FLAGS"), 2);
    auto none = [this] {
        towPic->setVisible(false);
        towPic->setPicture(QPixmap());
        noData->setVisible(true);
        key[11]->setVisible(!Ti_NoEditMedia);
        table->setVisible(false);
    };
    if (kind < 1 || kind > 4) return none();
    table->setVisible(false);
    const QString path = mediaPath();
    // Removed first, so that a failed copy cannot leave the previous item's media to be shown.
    QFile::remove(path);
    if (z4memoToFile(hTowHurt, fieldOf(hTowHurt, "PICTURE"), path) != 0) return none();
    if (kind == 1) {
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull()) return none(); // a kind Qt cannot read (WMF, EMF)
        towPic->setStretch(g_state.stretch);
        towPic->setPicture(QPixmap::fromImage(image));
        if (g_state.stretch)
            towPic->move(90, table->top(), std::max(0, scaleWidth() - 180), table->height());
        else
            towPic->move(90, table->top());
        towPic->setVisible(true);
        key[10]->setVisible(!Ti_NoEditMedia);
        return;
    }
    // Sound and video are only prepared here; the device is opened when the user presses play.
    mci->setFileName(path);
    mci->setNotify(false);
    mci->setWait(true);
    mci->setShareable(false);
    mci->setDeviceType(kind == 2       ? QStringLiteral("WaveAudio")
                           : kind == 4 ? QStringLiteral("Sequencer")
                                       : QStringLiteral("AVIVideo"));
    key[10]->setVisible(!Ti_NoEditMedia);
    key[12]->setVisible(true);
    key[13]->setVisible(true);
    key[12]->setEnabled(true);
    key[13]->setEnabled(true);
    if (kind == 3) mciPic->setVisible(true);
}

void TowInfoFrm::playMedia()
{
    if (mci->open() && mci->canPlay()) {
        mci->play(0);
        return;
    }
    key[12]->setEnabled(false);
    key[13]->setEnabled(false);
    mciPic->setVisible(true);
    mciPic->cls();
    mciPic->print(QStringLiteral("Nieznany format danych..."));
}

namespace {

// The goods record locked for a media change; false (and the user told) when another
// workstation holds it.
bool lockGoods()
{
    // Moves the goods table to the record, so callers keep its state first. On true the caller
    // holds the lock and must release it on every way out.
    std::int32_t rec = g_state.goodsRec;
    z4go(hTowHurt, rec);
    if (z4lockWait(hTowHurt, rec, 2) == 0) return true;
    suiteBeep();
    ib7msg(QStringLiteral("Towar jest zablokowany przez innego użytkownika i nie można teraz zmieniać jego danych. "
                          "Proszę spróbować za chwilę."),
           64);
    return false;
}

// Shows the new state from the table instead of the chosen file, then lets the host repaint the
// row.
void afterMediaChange()
{
    g_form->showMedia();
    if (g_state.fit) g_form->fit();
    if (g_host.repaintGoodsRow) g_host.repaintGoodsRow(g_state.goodsRec);
}

} // namespace

// Stores a chosen file in the goods record. The kind is decided by the file's extension alone, and
// all checks and dialogs come before the lock, so the record is not held while the user decides.
void TowInfoFrm::addMedia()
{
    if (g_state.goodsRec <= 0 || !hTowHurt) return;
    fileBox->setDialogTitle(QStringLiteral("Obraz/dźwięk dla towaru"));
    fileBox->setFilter(
        QStringLiteral("Obrazy (*.jpg;*.gif;*.bmp;*.wmf;*.emf;*.rle)|*.jpg;*.gif;*.bmp;*.wmf;*.emf;*.rle")
        + QStringLiteral("|Dzwięki (*.wav; *.mid)|*.wav;*.mid") + QStringLiteral("|Animacje (*.avi)|*.avi"));
    fileBox->setFilterIndex(1);
    fileBox->setFileName(QString());
    fileBox->setFlags(forms::cdlFlags::HideReadOnly | forms::cdlFlags::PathMustExist);
    if (!fileBox->showOpen() || fileBox->cancelled()) return;
    const QString file = fileBox->fileName();
    // The last four characters with the dot are compared, so "photo.jpeg" gives "JPEG" and is
    // refused.
    const QString end = file.right(4).toUpper();
    int kind = 0;
    if (QStringList{".BMP", ".GIF", ".JPG", ".WMF", ".EMF", ".RLE"}.contains(end))
        kind = 1;
    else if (end == QLatin1String(".WAV"))
        kind = 2;
    else if (end == QLatin1String(".AVI"))
        kind = 3;
    else if (end == QLatin1String(".MID"))
        kind = 4;
    if (kind == 0) {
        suiteBeep();
        ib7msg(QStringLiteral("Program nie jest w stanie określić typu wybranego pliku..."), 16);
        return;
    }
    if (!QFileInfo::exists(file)) {
        suiteBeep();
        ib7msg(QStringLiteral("Brak plik na dysku..."), 16);
        return;
    }
    db4KeepState keep(hTowHurt);
    if (!lockGoods()) return;
    const int fFlags = fieldOf(hTowHurt, "FLAGS");
    const bool ok = z4fileToMemo(file, hTowHurt, fieldOf(hTowHurt, "PICTURE")) == 0;
    // FLAGS changes only after the memo is stored, so it does not announce media that failed to
    // arrive.
    if (ok) {
        QString flags = z4readStr(hTowHurt, fFlags).trimmed();
        if (flags.isEmpty()) flags = QStringLiteral("0");
        // Only the second digit is replaced: "103" with a wave file becomes "123", and an empty
        // field with a picture becomes "01".
        z4writeStr(flags.left(1) + QString::number(kind) + flags.mid(2), hTowHurt, fFlags);
    }
    // Written out before the lock goes, so the next workstation to take it finds the finished
    // record. This runs after a failed copy too, as the lock must be released either way.
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    if (!ok) {
        suiteBeep();
        ib7msg(QStringLiteral("Błąd przy zapisie danych towaru..."), 16);
        return;
    }
    afterMediaChange();
}

void TowInfoFrm::deleteMedia()
{
    if (g_state.goodsRec <= 0 || !hTowHurt) return;
    // Stops the playback before the question is asked.
    mci->close();
    if (ib7ask(QStringLiteral("Czy potwierdzasz usunięcie obrazu/dźwięku dla towaru?"), 4 + 32) != IB7_YES) return;
    db4KeepState keep(hTowHurt);
    if (!lockGoods()) return;
    const int fFlags = fieldOf(hTowHurt, "FLAGS");
    QString flags = z4readStr(hTowHurt, fFlags);
    while (flags.length() < 2) flags += QLatin1Char('0');
    flags[1] = QLatin1Char('0');
    z4writeStr(flags, hTowHurt, fFlags);
    z4fileToMemo(QString(), hTowHurt, fieldOf(hTowHurt, "PICTURE"));
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    afterMediaChange();
}

// =====================================================================================
// The public operations
// =====================================================================================
TInfoState& tinfo4state() { return g_state; }
TowInfoFrm* tinfo4form() { return g_form.data(); }

// Must come before TInfo_ReadIni, which takes the file and section from the host, and before
// TInfo_Show, which decides by the host's tables whether the settlements page exists. It also
// registers tinfo4update as the window's update function.
void TInfo_SetHost(const TInfoHost& host)
{
    g_host = host;
    tinfo4setWindow(&tinfo4update);
}

// Sets the defaults and then overrides them with what the settings file holds. A missing or blank
// key keeps its default, and values out of range are corrected on the way in.
void TInfo_ReadIni()
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    g_state.left = sw / 2;
    g_state.top = 200;
    g_state.width = sw / 3;
    g_state.height = sh / 3;
    g_state.page = 1;
    g_state.activeMag = 1;
    g_state.optionsEdited = false;
    g_state.fit = true;
    g_state.docCount = 30;
    g_state.days = 60;
    g_state.stretch = true;
    // Keeps the raw value read, so that TInfo_WriteIni can write it back unchanged when the window
    // was never shown.
    g_state.stretchRead = -1;
    const QString& file = g_host.iniFile;
    auto read = [&](const QString& section, const QString& key, bool& found) {
        const QString v = ini::readString(file, section, key, QString(), &found).left(255);
        found = found && !v.trimmed().isEmpty();
        return v;
    };
    auto readInt = [&](const QString& section, const char* key, auto apply) {
        bool found = false;
        const QString v = read(section, QString::fromUtf8(key), found);
        if (found) apply(intPart(v));
    };
    readInt(g_host.section, "TiPozycjaX", [](int v) { g_state.left = v; });
    readInt(g_host.section, "TiPozycjaY", [](int v) { g_state.top = v; });
    readInt(g_host.section, "TiSzerokość", [](int v) { g_state.width = v; });
    readInt(g_host.section, "TiWysokość", [](int v) { g_state.height = v; });
    readInt(g_host.section, "TiStretch", [](int v) {
        g_state.stretch = v != 0;
        g_state.stretchRead = v;
    });
    clearSlots(g_state.mags);
    // Each key holds id, height and visibility: " 3, 2, 1" is warehouse 3 with double height,
    // always shown. The first missing key or an id of 0 ends the list. A repeated id updates its
    // first slot instead of taking another.
    for (int i = 1; i <= kTInfoSlots; ++i) {
        bool found = false;
        const QString v = read(kShared, QStringLiteral("Mag") + QString::number(i), found);
        if (!found) break;
        const QStringList items = v.split(QLatin1Char(','));
        const std::int32_t id = intPart(items.value(0).trimmed());
        if (id == 0) break;
        const int height = items.size() > 1 ? intPart(items.value(1).trimmed()) : 0;
        const int visibility = items.size() > 2 ? intPart(items.value(2).trimmed()) : 0;
        int s = slotOf(id);
        if (!s) s = firstFree();
        if (!s) break;
        TInfoSlot& slot = g_state.mags[size_t(s)];
        slot.id = id;
        if (height >= -99) slot.height = std::int16_t(height);
        if (visibility >= -99) slot.visibility = std::int16_t(visibility);
    }
    readInt(kShared, "DopasujOkno", [](int v) { g_state.fit = v != 0; });
    readInt(kShared, "IlośćDokumentów", [](int v) { g_state.docCount = std::max(3, v); });
    readInt(kShared, "IlośćSprwadzanychDni", [](int v) { g_state.days = std::max(0, v); });
    // Whether the page really exists is checked later in TInfo_Show, as the page table may not be
    // defined yet.
    readInt(kShared, "NumerTabeli", [](int v) { g_state.page = v >= 1 && v <= kTInfoPages ? v : 1; });
    readInt(kShared, "AktywnyMagazyn", [](int v) { g_state.activeMag = v > 0 ? v : 1; });
}

// Hides the window first, since that is what copies its place, size and stretch into g_state.
// Without a settings file nothing is written.
void TInfo_WriteIni()
{
    TInfo_Hide();
    const QString& file = g_host.iniFile;
    if (file.isEmpty()) return;
    auto put = [&](const QString& section, const char* key, int v) {
        ini::writeString(file, section, QString::fromUtf8(key), QString::number(v));
    };
    put(g_host.section, "TiPozycjaX", g_state.left);
    put(g_host.section, "TiPozycjaY", g_state.top);
    put(g_host.section, "TiSzerokość", g_state.width);
    put(g_host.section, "TiWysokość", g_state.height);
    put(g_host.section, "TiStretch", g_state.shownOnce ? (g_state.stretch ? -1 : 0) : g_state.stretchRead);
    if (!g_state.optionsEdited) return;
    put(kShared, "NumerTabeli", g_state.page);
    put(kShared, "DopasujOkno", g_state.fit ? 1 : 0);
    put(kShared, "IlośćDokumentów", g_state.docCount);
    put(kShared, "IlośćSprwadzanychDni", g_state.days);
    put(kShared, "AktywnyMagazyn", g_state.activeMag);
    // A number that is not negative gets a leading space, a negative one only its sign: id 3,
    // height 2, visibility -1 are written as " 3, 2,-1". TInfo_ReadIni trims each item.
    auto item = [](int v) { return v >= 0 ? QStringLiteral(" ") + QString::number(v) : QString::number(v); };
    for (int i = 1; i <= kTInfoSlots; ++i) {
        const TInfoSlot& s = g_state.mags[size_t(i)];
        const QString key = QStringLiteral("Mag") + QString::number(i);
        if (s.id != 0) {
            ini::writeString(file, kShared, key,
                             item(s.id) + QLatin1Char(',') + item(s.height) + QLatin1Char(',') + item(s.visibility));
            continue;
        }
        // Empties keys left from a longer list. If Mag4 and Mag5 remain after the list shrank to
        // three, both are cleared and the empty Mag6 ends the loop; otherwise the next reading
        // would bring them back.
        if (ini::readString(file, kShared, key).isEmpty()) break;
        ini::writeString(file, kShared, key, QString());
    }
}

// Creates the form on first use and opens it with an empty grid; the data comes with the next
// tinfo4update. With hideTable the grid stays out of sight.
void TInfo_Show(bool activate, bool hideTable)
{
    if (!g_form) g_form = new TowInfoFrm();
    TowInfoFrm& f = *g_form;
    if (!g_state.pagesDefined) tinfo4definePages(g_host.rozlicz != 0 && g_host.towRoz != 0);
    // The branch later follows the goods record; until an item is shown it is the program's own.
    if (g_state.branch.isEmpty()) g_state.branch = fl4.branchId;
    refreshWarehouses();
    if (g_state.page < 1 || g_state.page > kTInfoPages || g_state.pages[size_t(g_state.page)].name.isEmpty())
        g_state.page = 1;
    if (g_state.open) {
        // The window is already open: with the grid hidden by the options or media the focus
        // returns to the host, else the grid takes it when asked to.
        if (!f.table->visible()) {
            focusHost();
        } else if (activate) {
            f.show();
            f.table->setFocus();
        }
        return;
    }
    f.panel1->setVisible(false);
    f.panel0->setVisible(true);
    f.table->setVisible(!hideTable);
    g_state.open = true;
    pageLayout(f.table, g_state.pages[size_t(g_state.page)]);
    emptyGrid(f.table);
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    // The moves are made with the flag set, so layout runs once, further down, when the window is
    // visible.
    f.resizing = true;
    // A stored size that reaches the screen's width or height, or is not positive, is dropped for
    // the default place and size.
    if (g_state.width < sw && g_state.height < sh && g_state.width > 0 && g_state.height > 0)
        f.move(g_state.left, g_state.top, g_state.width, g_state.height);
    else
        f.move(kFormLeft, kFormTop, kFormWidth, kFormHeight);
    f.resizing = false;
    // Shown without activation, so the user goes on working in the host's list.
    if (!f.visible()) f.showNoActivate();
    g_state.shownOnce = true;
    f.layout();
    showCaption();
    f.towPic->setStretch(g_state.stretch);
}

// Refreshes the open window for the goods item idt, where 0 means the item shown last. showPic 1
// goes to the pictures page, 0 returns from it and any other value keeps the page. Calls are
// ignored while the window is closed or the host handles a document request.
void tinfo4update(std::int32_t idt, bool refresh, int showPic)
{
    if (g_state.busy || !g_state.open || !g_form) return;
    TowInfoFrm& f = *g_form;
    if (idt != 0 && f.visible()) raiseNoActivate();
    if (idt == 0) idt = g_state.goods;
    if (idt == 0) {
        hideMediaControls();
        return;
    }
    if (showPic == 1) {
        // Remembered only once, so a second request for the pictures does not overwrite it. From
        // page 4, two requests keep 4 and the return restores it; a pictures page chosen in the
        // options has nothing remembered and returns to page 1.
        if (g_state.pageBefore == 0) g_state.pageBefore = g_state.page;
        g_state.page = 9;
        pageLayout(f.table, g_state.pages[9]);
    } else if (showPic == 0) {
        if (g_state.page == 9 || g_state.pageBefore != 0) {
            g_state.page = g_state.pageBefore && g_state.pageBefore != 9 ? g_state.pageBefore : 1;
            g_state.pageBefore = 0;
            pageLayout(f.table, g_state.pages[size_t(g_state.page)]);
        }
    } else {
        g_state.pageBefore = 0;
    }
    if (!hTowHurt) return;
    forms::Screen::setMousePointer(forms::mousePointer::Hourglass);
    // The goods table usually belongs to the host's list, so its state is saved here and loaded
    // again on both ways out below. A new early return needs the same.
    const std::int16_t goodsState = db4StateSave(hTowHurt);
    if (hTowMag) z4hideDeleted(hTowMag, 1);
    const int fIdt = fieldOf(hTowHurt, "IDT");
    // Seeks only when the cursor is not already on the item. When the item is not found, the
    // window keeps its contents and g_state.goods its value.
    if (!(onRecord(hTowHurt) && z4readLong(hTowHurt, fIdt) == idt)
        && z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, idt)) != 0) {
        db4StateLoad(goodsState);
        forms::Screen::setMousePointer(forms::mousePointer::Default);
        return;
    }
    g_state.goodsRec = z4recNo(hTowHurt);
    QString producer;
    const std::int32_t prod = z4readLong(hTowHurt, fieldOf(hTowHurt, "PROD"));
    if (prod > 0 && hOsoby) {
        db4KeepState keep(hOsoby);
        if (z4seek(hOsoby, QStringLiteral("DkIDDK"), z4readStr(hTowHurt, 1) + digits(prod, 7)) == 0)
            producer = z4readStr(hOsoby, fieldOf(hOsoby, "NAZWASK")).trimmed();
    }
    // From here the branch is that of the goods record. The unit's texts and all the fills build
    // their keys from it, so it has to be set before them.
    g_state.branch = z4readStr(hTowHurt, fieldOf(hTowHurt, "IDLAN"));
    const int unit = int(z4readLong(hTowHurt, fieldOf(hTowHurt, "JEDNOSTKA")));
    g_state.unitDecimals = intPart(slow4getText(g_state.branch, 3, unit, 7).trimmed());
    g_state.unitName = slow4getText(g_state.branch, 3, unit, 6).trimmed();
    QStringList notes;
    const int group = int(z4readLong(hTowHurt, fieldOf(hTowHurt, "GRUPA")));
    if (!slow4getText(g_state.branch, 7, group, 5).trimmed().isEmpty()) notes << QStringLiteral("usługa");
    const QString name2 = readOptional(hTowHurt, "NAZWA2").trimmed();
    if (!name2.isEmpty()) notes << name2;
    if (!producer.isEmpty()) notes << QStringLiteral("prod. ") + producer;
    const QString year = z4readStr(hTowHurt, fieldOf(hTowHurt, "ROK")).trimmed();
    if (!year.isEmpty()) notes << QStringLiteral("rok ") + year;
    // The name line reads like "A12  Farba  (prod. X, rok 2020)"; the notes are joined by commas,
    // and the brackets stand even without any.
    f.nazwa->setCaption(z4readStr(hTowHurt, fieldOf(hTowHurt, "NRT")).trimmed() + QStringLiteral("  ")
                        + z4readStr(hTowHurt, fieldOf(hTowHurt, "NAZWA")).trimmed() + QStringLiteral("  (")
                        + notes.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // Scroll bars and drawing are off during the fill, so the grid does not flicker or redraw for
    // each row; both are turned on again below.
    f.table->setScrollBars(0);
    f.table->setRedraw(false);
    emptyGrid(f.table);
    const TInfoPage& page = g_state.pages[size_t(g_state.page)];
    if (page.kind == -1) {
        f.showMedia();
    } else {
        hideMediaControls();
        // While the options panel is open the grid is filled but stays hidden; applyOptions shows
        // it.
        f.table->setVisible(!f.panel1->visible());
        tinfo4fill(idt);
    }
    f.table->setRedraw(true);
    // The caption, then the layout, then the fit: fit measures the rows and columns as the fill
    // and layout leave them.
    showFillCaption();
    f.layout();
    if (g_state.fit) f.fit();
    f.table->setScrollBars(3);
    db4StateLoad(goodsState);
    if (refresh && f.window()) f.window()->update();
    // Stored only after a complete fill, so a later call with 0 repeats an item that was really
    // found.
    g_state.goods = idt;
    if (f.table->rows() > 1) {
        f.table->setRow(1);
        f.table->setCol(std::min(1, f.table->cols() - 1));
    }
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}

// Records place, size and stretch for the settings and forgets the current item, so an update with
// 0 after reopening fills nothing until the host names one. A second call does nothing and leaves
// the recorded values.
void TInfo_Hide()
{
    if (!g_state.open || !g_form) return;
    TowInfoFrm& f = *g_form;
    if (f.mci) f.mci->close();
    g_state.left = f.left();
    g_state.top = f.top();
    g_state.width = f.width();
    g_state.height = f.height();
    g_state.stretch = f.towPic->stretch();
    f.hide();
    g_state.open = false;
    g_state.goods = 0;
    g_state.goodsRec = 0;
}

// Hides the window but leaves it open in g_state: updates go on filling it, and TInfo_Maximize
// brings it back with current data and without taking the focus.
void TInfo_Minimize()
{
    if (g_state.open && g_form) g_form->setVisible(false);
}

void TInfo_Maximize()
{
    if (g_state.open && g_form && !g_form->visible()) g_form->showNoActivate();
}

// Chooses and lays out a page without filling it; the caller follows with an update. Numbers out
// of range and pages without a name are ignored, and the remembered page before the pictures is
// dropped.
void tinfo4setPage(int page)
{
    if (page < 1 || page > kTInfoPages || g_state.pages[size_t(page)].name.isEmpty()) return;
    g_state.page = page;
    g_state.pageBefore = 0;
    if (g_form) {
        pageLayout(g_form->table, g_state.pages[size_t(page)]);
        showCaption();
    }
}

void tinfo4resetForTests()
{
    // Deleting a null form is harmless, and the QPointer clears itself, so the next TInfo_Show
    // builds a new one.
    delete g_form.data();
    g_state = TInfoState{};
    g_host = TInfoHost{};
    Ti_NoEditMedia = false;
    tinfo4setWindow(nullptr);
}
