/*
 * Chooses the columns of the document's line grids, writes them as a table definition of the line
 * table and lays out one or two grids in the header panel. app_SetupLinesArea drives the work: for
 * a full setup app_TableLayout gets a code and columns from app_ColumnSet, and
 * app_ApplyLineColumns rebuilds the grids when that code differs from the last one. It then places
 * the grids, fits the goods name column and sets the edit flags of the line fields. The last
 * column code and the last use of the second grid are remembered here, so that unchanged parts are
 * not rebuilt.
 */
#include "programs/Dokument/DOK_LINES.h"

#include "data/BQ_DBLIST.h"
#include "data/T3_DBF.h"
#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"
#include "platform/forms/screen.h"
#include "trade/warehouse_services.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"
#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "views/MV_G4.h"
#include "platform/forms/grid.h"
#include "views/g7memory.h"
#include "views/tabledefs.h"

#include <algorithm>

bool dokLinesReadOnly = false;

namespace {
// The code of the last column set. No set has the code -1, so the first app_TableLayout reports a
// change.
int g_code = -1;
// Starts at -10, which is neither 0 nor 1, so the first app_SetupLinesArea places the grids
// horizontally.
int g_second = -10; // the last use of the second grid
constexpr int kNameWidth = 2220, kNameMin = 1200;
constexpr int kScrollBar = 17; // pixels kept for the vertical scroll bar

// True for a kind of exactly one character that occurs in `letters`; an empty or longer kind never
// matches.
bool is(const QString& kind, const char* letters)
{
    return kind.size() == 1 && QByteArray(letters).contains(kind.at(0).toLatin1());
}

// `position` counts from 1. The character's code less 48 is the value, so '6' gives 6 (bits 2 and
// 4) and a character above '9' can carry more bits, ':' giving 10. A TYP too short for the
// position gives 0.
int typValue(const OpenDokRecord& d, int position)
{
    return d.TYP.size() >= position ? d.TYP.at(position - 1).unicode() - 48 : 0;
}

// Does nothing while the line table has no valid handle, so the layout can run before the table is
// open.
void setFlags(int field, std::int16_t flags)
{
    if (hTowDok > 0 && hTowDok <= maxDatabases && field <= maxDbFields) dbFields[hTowDok][field].flags = flags;
}
} // namespace

// Columns are appended in display order and `c` is not emptied first, so the caller hands in an
// empty vector. The returned code is what app_TableLayout compares: a set that gets other columns,
// titles or order needs its own code, or the grids keep the old look.
int app_ColumnSet(const OpenDokRecord& d, bool retail, int paramRobocze, std::vector<DokColumn>& c)
{
    auto col = [&c](int field, int width, const char* title, const char* format = "") {
        c.push_back({field, width, QString::fromUtf8(title), QString::fromUtf8(format)});
    };
    auto tail = [&] { // net value, VAT, VAT value, gross value
        col(38, 960, "War.netto");
        col(39, 435, " VAT");
        col(41, 960, "War.Vat");
        col(40, 960, "W.brutto");
    };
    const QString& k = d.RDOK;
    const bool expiry = (paramRobocze & 512) != 0;
    if (is(k, "VRGWACB")) {
        const bool w = k == QLatin1String("W");
        col(35, 705, "Ilość");
        col(34, 405, "J.m.");
        col(37, 645, "% Rabat");
        // With prices counted from gross the gross value comes right after the price and the net
        // value is left out, so tail() can't be used here.
        if (d.vatFromGross) {
            col(36, 960, "Cena brutto");
            col(40, 960, "W.brutto");
            col(39, 435, " VAT");
            col(41, 960, "W.Vat");
            if (w) {
                col(43, 990, "Śr.cena zak.brutto");
                col(44, 990, "Wart.w cenach zak.brutto");
            }
            return w ? 2 : 1;
        }
        col(36, 960, "Cena netto");
        tail();
        if (w) {
            col(43, 990, "Śr.cena zak.netto");
            col(44, 990, "Wart.w cenach zak.netto");
        }
        return w ? 4 : 3;
    }
    // Must stay ahead of the "OEHL" test, which also matches O and would hide this wider set with
    // sale prices and values.
    if (k == QLatin1String("O") && (paramRobocze & 128)) {
        col(35, 795, "Ilość");
        col(34, 600, "J.m.");
        col(37, 645, "% Rabat");
        col(36, 960, "Cena netto");
        tail();
        col(43, 990, "Śr.cena zak.netto");
        col(44, 990, "Wart.w cenach zak.netto");
        return 6;
    }
    if (is(k, "OEHL")) {
        col(35, 795, "Ilość");
        col(34, 600, "J.m.");
        col(43, 960, "Śr.cena zak.netto");
        col(44, 990, "Wart.w cenach zak.netto");
        col(39, 435, " VAT");
        return 7;
    }
    if (k == QLatin1String("Y")) {
        col(35, 825, "Ilość");
        col(34, 405, "J.m.");
        col(36, 795, "Cena zak.");
        tail();
        return 8;
    }
    if (is(k, "Z9")) {
        col(35, 765, "Ile do zwrotu");
        col(34, 405, "J.m.");
        col(36, 795, "Cena zakupu netto");
        tail();
        return 11;
    }
    if (is(k, "IUXM")) {
        col(35, 965, "     Ilość", " ");
        col(34, 600, "  J.m.");
        return 12;
    }
    if (k == QLatin1String("Q")) {
        col(35, 765, "Ilość");
        col(34, 600, " J.m.");
        col(36, 960, d.vatFromGross ? "Cena brutto" : "Cena netto");
        col(39, 600, " VAT");
        return d.vatFromGross ? 13 : 14;
    }
    if (is(k, "DTN")) {
        col(35, 750, "Ilość");
        col(34, 405, "J.m.");
        col(36, 795, "Cena zakupu netto");
        tail();
        if (k == QLatin1String("N") && expiry) {
            col(48, 960, "Data ważn.");
            return 50;
        }
        return 51;
    }
    if (k == QLatin1String("K")) {
        // The two sides of kind K differ: any state but "-" shows purchase prices with the value
        // columns, while "-" shows average purchase prices and quantities taken off.
        if (d.connState != QLatin1String("-")) {
            col(35, 750, "Ilość +");
            col(34, 405, "J.m.");
            col(36, 795, "Cena zakupu netto");
            tail();
            if (expiry) {
                col(48, 960, "Data ważn.");
                return 57;
            }
            return 56;
        }
        col(35, 750, "Ilość -");
        col(34, 405, "J.m.");
        col(43, 960, "Śr.cena zak.netto");
        col(44, 990, "Wart.w cenach zak.netto");
        col(39, 435, " VAT");
        return 55;
    }
    if (is(k, "SF")) {
        // In connection mode 1 both kinds share one set; otherwise each line also shows the number
        // of its source document and the quantity from field 55.
        if (d.connMode == 1) {
            col(35, 785, "Do zwrotu");
            col(34, 405, "J.m.");
            col(36, 795, "Cena zakupu netto");
            tail();
            return 52;
        }
        const bool s = k == QLatin1String("S");
        col(51, 1410, s ? " Numer PZ" : " Numer PC");
        col(55, 795, "Dost-zwr.");
        col(35, 750, "Do zwrotu");
        col(34, 405, "J.m.");
        col(36, 795, s ? "Cena z PZ" : "Cena z PC");
        tail();
        return s ? 53 : 54;
    }
    if (is(k, "PJ")) {
        // Two characters of TYP steer the price columns: the sixth gives the basis of the prices,
        // the seventh the retail switches (8 the markup title and its place, 16 no retail columns
        // outside basis 4).
        const int b = typValue(d, 6), f = typValue(d, 7);
        const bool net = d.netSalePrices != 0;
        const QString whole
            = QStringLiteral("Cena ") + (net ? QStringLiteral("net.hurt.") : QStringLiteral("brut.hurt."));
        const QString det
            = QStringLiteral("Cena ") + (net ? QStringLiteral("net.detal.") : QStringLiteral("brut.detal."));
        auto colT = [&c](int field, int width, const QString& title) { c.push_back({field, width, title, QString()}); };
        col(35, 750, "Ilość");
        col(34, 405, "J.m.");
        // Only bits 2 and 4 count. With both set the basis is 6, which matches neither test below
        // and gives the same order as 0: purchase price, markup, sale price.
        const int basis = b & (2 | 4);
        int base = 15;
        // Used by the wholesale orders that end with the retail price; the basis 4 order begins
        // with that price and so adds its columns itself.
        auto markupDet = [&] {
            if (f & 16) return;
            col(47, 600, (f & 8) ? "% h/det" : "% Marża d.");
            colT(46, 960, det);
        };
        if (retail) {
            const QString sale
                = QStringLiteral("Cena ") + (net ? QStringLiteral("net.sprz.") : QStringLiteral("brut.sprz"));
            if (basis != 2) {
                col(36, 795, "Cena zakupu netto");
                col(29, 600, "% Marża", " ");
                colT(45, 960, sale);
                base = 15;
            } else {
                colT(45, 960, sale);
                col(29, 600, "% Marża", " ");
                col(36, 795, "Cena zakupu netto");
                base = 16;
            }
        } else if (basis == 4) {
            colT(46, 960, det);
            if (f & 8) {
                col(47, 600, "% h/det");
                colT(45, 960, whole);
                col(29, 600, "% Marża", " ");
                col(36, 795, "Cena zakupu netto");
                base = 16;
            } else {
                col(29, 600, "% Marża", " ");
                col(36, 795, "Cena zakupu netto");
                col(47, 600, "% h/det");
                colT(45, 960, whole);
                base = 17;
            }
        } else if (basis == 2) {
            colT(45, 960, whole);
            col(29, 600, "% Marża", " ");
            col(36, 795, "Cena zakupu netto");
            markupDet();
            base = 18;
        } else {
            col(36, 795, "Cena zakupu netto");
            col(29, 600, "% Marża", " ");
            colT(45, 960, whole);
            markupDet();
            base = 15;
        }
        tail();
        if (expiry) col(48, 960, "Data ważn.");
        // The switches are added to the base so that each combination gets a code of its own.
        // Wholesale with basis 2, bit 8, net prices and expiry dates: 18 + 10 + 100 + 200 = 328.
        // Without net prices and expiry the result stays between 15 and 48, below the codes 50 to
        // 57 of the other kinds.
        int code = base;
        if (!retail) {
            if (f & 8) code += 10;
            if (f & 16) code += 20;
        }
        if (net) code += 100;
        if (expiry) code += 200;
        return code;
    }
    return 0;
}

std::int16_t app_TableLayout()
{
    // The corrected width is written back to the settings, so the number column has at least 660
    // twips from here on.
    if (appSettings.SzerokoscNumeru < 660) appSettings.SzerokoscNumeru = 660;
    int numberW = appSettings.SzerokoscNumeru, nameW = kNameWidth;
    std::vector<DokColumn> columns;
    const int code = app_ColumnSet(OpenDok, dokRetail, appSettings.ParamRoboczeDokumentow, columns);
    // Code 0 is reported but does not stop the layout: the definition is still written with its
    // four common columns.
    if (code == 0) ib7msg(QStringLiteral("app_TableLayout: brak definicji tabeli dla dokumentu: ") + OpenDok.RDOK, 0);
    // The definition is written anew on each call, even for an unchanged code; it is the return
    // value that tells the caller whether the grids must take it over.
    if (hTowDok > 0) {
        u4newTblDef(hTowDok, 1, 2, 0, QStringLiteral("Towary z dokumentu"));
        u4addCol(30, 5, QStringLiteral("Idt"), QString());
        u4addCol(31, 400, QStringLiteral("Poz"), QString());
        u4addCol(32, numberW, QStringLiteral("Numer"), QString());
        u4addCol(33, nameW,
                 OpenDok.prof.allowServices ? QStringLiteral("Nazwa towaru / usługi") : QStringLiteral("Nazwa towaru"),
                 QString());
        for (const DokColumn& c : columns) u4addCol(c.field, c.width, c.title, c.format);
        u4setTblDefOpt(hTowDok, 1, 4, 0);
    }
    const bool changed = code != g_code;
    g_code = code;
    return changed ? -1 : 0;
}

// Run after anything that changes the grid's width or its other columns, as the free room is
// counted from their present widths. With 15 twips to a pixel, a grid of 9000, other columns of
// 5000 in all and 10 table columns leave 9000 - 5000 - (10 + 1 + 2 + 17) * 15 = 3550 for the name.
void app_FitNameColumn()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const int px = forms::Screen::twipsPerPixelX();
    for (g4tHandle t : {dokLinesTable, dokSecondTable}) {
        if (t <= 0) continue;
        forms::Grid* g = w.DTable[t == dokLinesTable ? 1 : 2];
        // The grid's columns: the record column 0, the table's columns 1 to n and a
        // filler after them that takes what is left.
        const int n = std::min(g4colCount(t), g->cols() - 1);
        // The record column is counted from the start, as the loop begins at column 1.
        int nameCol = -1, others = g->colWidth(0);
        for (int c = 1; c <= n; ++c) {
            if (g4colField(t, c) == 33)
                nameCol = c;
            else
                others += g->colWidth(c);
        }
        // Without a name column (field 33) there is nothing to stretch, and the grid keeps its
        // widths.
        if (nameCol < 0) continue;
        // Each column draws a one-pixel line after it; the grid has a one-pixel border.
        const int room = g->width() - others - (n + 1 + 2 + kScrollBar) * px;
        // The name takes the width the other columns leave free (at least its minimum).
        g->setColWidth(nameCol, std::max(room, kNameMin));
    }
}

void app_ReadLines()
{
    if (dokLinesTable > 0) g7ReadTable(dokLinesTable, false);
    if (dokSecondTable > 0 && mainWindowExists() && mainWindow().DTable[2]->visible())
        g7ReadTable(dokSecondTable, false);
}

int app_LastColumnCode() { return g_code; }
void app_ResetColumnCodeForTests()
{
    g_code = -1;
    g_second = -10;
}

// Both tables are cleared in any case, but take the new definition and are painted again only when
// `changed` is set. The second table is built from the same definition as the first, so the two
// grids show the same columns.
std::int16_t app_ApplyLineColumns(bool changed)
{
    for (g4tHandle t : {dokLinesTable, dokSecondTable}) {
        if (t <= 0) continue;
        g4clear(t);
        if (changed) {
            g4modifyTable(t, hTowDok, 1);
            g4paintTable(t);
        }
    }
    if (changed) app_FitNameColumn();
    // The current cell of both grids goes to the first line's first column.
    for (g4tHandle t : {dokLinesTable, dokSecondTable}) {
        LiveTbl* l = t > 0 ? g4tbl(t) : nullptr;
        forms::Grid* g = l ? l->grid.data() : nullptr;
        // A grid that has only its heading row or only fixed columns has no cell to go to and is
        // passed over.
        if (!g || g->rows() <= 1 || g->cols() <= g->fixedCols()) continue;
        g->setRow(1);
        g->setCol(g->fixedCols());
    }
    return 0;
}

// With `full` nonzero the column set is built and applied before the placing, because
// app_FitNameColumn below measures the columns the grids then have. Without a main window only
// that first part is done. The order below counts too: the window's height, then the panel's room,
// then the grids, and last the frame around them.
std::int16_t app_SetupLinesArea(std::int16_t full)
{
    if (full) app_ApplyLineColumns(app_TableLayout() != 0);
    if (!mainWindowExists()) return 0;
    DokTblFrm& w = mainWindow();
    const OpenDokRecord& d = OpenDok;
    const int px = forms::Screen::twipsPerPixelX(), py = forms::Screen::twipsPerPixelY();
    // The second grid needs both connection mode 1 and a profile with source lines; this one value
    // steers the place, the visibility and the flags of field 31.
    const bool second = d.connMode == 1 && d.prof.sourceLines;
    int top;
    // The lines begin at a fixed offset for party mode 2 outside connection mode 1; otherwise they
    // begin 4 pixels under the header frame that goes with the mode.
    if (d.prof.partyMode == 2 && d.connMode != 1)
        top = 4 * py + 335;
    else {
        forms::Control* frame = (d.prof.partyMode == 2 && d.connMode == 1) ? w.c7frame[10] : w.c7frame[8];
        top = frame->top() + frame->height() + 4 * py;
    }
    // Two grids need a higher window, so it grows to 7200 twips before the panel's height is read
    // below.
    if (second && w.height() < 7200) {
        if (auto* finder = w.control(QStringLiteral("LibPanel"), 2)) finder->setVisible(false);
        w.setHeight(7200);
    }
    // What is left of the panel under the header, less the totals panel when the profile shows
    // totals and 390 twips at the bottom.
    int height = w.Panel[1]->height() - top - (d.prof.totalsMode ? w.SumPanel->height() : 0) - 390;
    if (d.isReturn && d.connMode == 1)
        w.KorygImage[2]->zOrder(0);
    else if (second)
        w.KorygImage[0]->zOrder(0);
    int gridTop = top;
    // The second grid takes a fixed 1395 twips above the lines. With 15 twips to a pixel and top
    // 2000 it stands at 1985, the lines start at 1985 + 1395 + 45 = 3425, and their height shrinks
    // by 1440.
    if (second) {
        w.DTable[2]->move(w.DTable[2]->left(), top - py, w.DTable[2]->width(), 1395);
        gridTop = top - py + 1395 + 3 * py;
        height -= 1395 + 3 * py;
        w.KorygImage[1]->setTop(top);
        w.KorygImage[0]->setTop(gridTop);
        w.KorygImage[2]->setTop(gridTop);
        // In the room the grids leave inside their frame.
        for (forms::Image* k : w.KorygImage) k->setLeft(w.c7frame[16]->left() + px);
    }
    // A low window could leave a tiny or negative height; 600 twips is the least the lines grid
    // gets.
    height = std::max(height, 600);
    // Left edge and width are set only when the use of the second grid changes; other calls keep
    // those the grid has and renew just its top and height further down.
    if ((second ? 1 : 0) != g_second) {
        for (forms::Image* k : w.KorygImage) k->setVisible(second);
        if (w.TEdit[2]) w.TEdit[2]->setVisible(false);
        // The frame's width is used when it has one, otherwise the panel's width less 240.
        const int frameW = w.c7frame[16]->width() > 0 ? w.c7frame[16]->width() : w.Panel[1]->width() - 240;
        const int frameL = w.c7frame[16]->left();
        if (second)
            w.DTable[1]->move(frameL + 240, gridTop, frameW - 255, height);
        else
            w.DTable[1]->move(frameL + px, gridTop, frameW - 2 * px, height);
        // The second grid copies the edges of the first, so it must follow the first one's move.
        w.DTable[2]->setLeft(w.DTable[1]->left());
        w.DTable[2]->setWidth(w.DTable[1]->width());
    }
    g_second = second ? 1 : 0;
    w.DTable[1]->move(w.DTable[1]->left() > 0 ? w.DTable[1]->left() : 60, gridTop, w.DTable[1]->width(), height);
    if (dokLinesTable > 0) g4fitRows(dokLinesTable);
    app_FitNameColumn(); // the grids' widths may have changed

    // The edit modes of the computed line fields.
    setFlags(31, second ? 128 : 16);
    // Discount and price get flags 32 with right 32, or without it for a kind that is neither of
    // class 1 nor O. For the price a return comes first and gives 256, ahead of cost prices, which
    // give 0.
    if (a4hasRight(32) || (d.prof.kindClass != 1 && d.RDOK != QLatin1String("O"))) {
        setFlags(37, 32);
        setFlags(36, d.isReturn ? 256 : d.prof.costPrices ? 0 : 32);
    } else {
        setFlags(37, 16);
        setFlags(36, 16);
    }
    // Switch -5 sets number, name and quantity to the same flags 16 that price and discount get
    // without the right; on a return the switch has no effect.
    const bool reprice = gp__Switch(-5) != 0 && !d.isReturn;
    for (int f : {32, 33, 35}) setFlags(f, reprice ? 16 : 0);

    // Placed last, because the frame follows the final place and size of the lines grid with one
    // pixel to spare on each side.
    w.c7frame[16]->move(w.DTable[1]->left() - px, gridTop - py, w.DTable[1]->width() + 2 * px,
                        w.DTable[1]->height() + 2 * py);
    w.DTable[1]->setVisible(true);
    w.DTable[2]->setVisible(second);
    return 0;
}
