#include "programs/Dokument/DOK_ARR.h"

#include "trade/TowInfo.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/MVTblFrm.h"
#include "trade/opendok.h"
#include "platform/forms/screen.h"
#include "views/MV_G4.h"
#include "ui/MV_FRM.h"
#include "views/MV_LL7.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

using forms::Control;

bool dokGoodsPanelShown = true;
std::int16_t dokGoodsSearchList = 0;
bool dokSkipArrange = false;

namespace {
bool g_arranging = false; // the guard against a nested arrangement

int px() { return forms::Screen::twipsPerPixelX(); }
int py() { return forms::Screen::twipsPerPixelY(); }
} // namespace

DokLayout app_ComputeLayout(int width, int height, int frameW, int frameH, bool icons, bool goods, bool second,
                            int iconW, int buttonWidth, int tabH, int columnsH)
{
    DokLayout l;
    const int iconCol = iconW + px();
    l.iconWidth = icons ? iconCol : 0;
    int minW = frameW + 7095 + buttonWidth + 10 * px() + l.iconWidth;
    if (goods) minW += 4 * px() + 2985;
    l.width = std::max(width, minW);
    l.height = std::max({height, second ? 7200 : 5805, columnsH + frameH});
    const int innerW = l.width - frameW;
    const int innerH = l.height - frameH;
    l.goodsWidth = goods ? std::max(innerW / 4, 2985) : 0;
    const int stripH = tabH + py();
    l.mainTop = stripH - 5 * py();
    l.mainLeft = icons ? iconCol - 3 * px() : -px();
    l.mainWidth = innerW - l.mainLeft;
    l.mainHeight = innerH - l.mainTop;
    l.docLeft = 6 * px() + (goods ? 90 + l.goodsWidth : 0);
    l.docTop = 5 * py();
    const int room = l.mainWidth - l.docLeft - buttonWidth - 225;
    l.docWidth = std::max(room - 180, 600);
    l.docHeight = l.mainHeight - 22 * py();
    l.stripWidth = l.docWidth + 4 * px();
    l.pocketLeft = l.mainLeft + l.mainWidth - 225 - buttonWidth;
    return l;
}

void app_PlaceHeader()
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    const OpenDokRecord& d = OpenDok;
    const int pw = w.Panel[1]->width(), ph = w.Panel[1]->height();
    const int rowH = 285, step = 330;
    // The title row: the kind's name and the number at the left, the date at the right.
    const int cw = pw - 390; // the contractor frame and the rows below it
    const int nameW = cw * 444 / 1000, groupW = cw * 278 / 1000, nipW = cw - nameW - groupW;
    const int titleW = std::max(1200, nameW - 180);
    const int dateLeft = pw - 450 - 1200, labelLeft = dateLeft - 1140, markLeft = labelLeft - 180;
    w.c7Label[19]->move(120, 30, titleW, 330);
    w.DBLabel[4]->move(180 + titleW, 60, std::max(600, std::min(std::max(900, groupW), markLeft - 240 - titleW)), rowH);
    w.DBMEdit[0]->move(dateLeft, 45, 1200, rowH);
    w.c7Label[12]->move(labelLeft, 75, 1080, rowH);
    w.c7Label[12]->setAlignment(1);
    w.PajakPic->move(markLeft - 60, 45, 300, 300);
    w.c7Image0->move(markLeft, 60, 240, 240);

    // The contractor area: name, group and NIP; short name, number and town; street,
    // telephone and fax. The name and short name take 0.444 of the frame, the group 0.278.
    int y = 420;
    const bool party = w.Shape1->visible();
    if (party) {
        w.Shape1->move(60, y - 45, cw, 3 * step + 60);
        const int r1 = y, r2 = y + step, r3 = y + 2 * step;
        const int nameLeft = w.c7Label[0]->width() > 900 ? 1665 : 1065;
        w.c7Label[0]->move(120, r1, nameLeft - 180, rowH);
        w.DBText[1]->move(nameLeft, r1, std::max(600, 60 + nameW - nameLeft - 6 * px()), rowH);
        w.c7Label[1]->move(120, r2, 885, rowH);
        w.DBText[0]->move(1065, r2, std::max(600, 60 + nameW - 1065 - 6 * px()), rowH);
        w.c7Label[6]->move(120, r3, 885, rowH);
        w.DBText[2]->move(1065, r3, std::max(600, 60 + nameW - 1065 - 6 * px()), rowH);
        const int gx = 60 + nameW, nx = 60 + nameW + groupW;
        const int gw = std::max(300, groupW - 780 - 4 * px()), nw = std::max(300, nipW - 660 - 4 * px());
        w.c7Label[15]->move(gx, r1, 720, rowH);
        w.DBText[13]->move(gx + 750, r1, gw, rowH);
        w.c7Label[17]->move(gx, r2, 720, rowH);
        w.DBText[8]->move(gx + 750, r2, gw, rowH);
        w.c7Label[4]->move(gx, r3, 720, rowH);
        w.DBText[4]->move(gx + 750, r3, gw, rowH);
        w.c7Label[8]->move(nx, r1, 600, rowH);
        w.DBText[7]->move(nx + 630, r1, nw, rowH);
        w.c7Label[3]->move(nx, r2, 600, rowH);
        w.DBText[3]->move(nx + 630, r2, nw, rowH);
        w.c7Label[5]->move(nx, r3, 600, rowH);
        w.DBText[5]->move(nx + 630, r3, nw, rowH);
        y += 3 * step + 60;
    }
    // The row of the outside document (number and date), then the payment row: each takes
    // its place only when shown; a hidden row's frame ends where the next row begins, so
    // that the lines grid placed below it starts there.
    auto row = [&](forms::Control* frame, bool shown) {
        if (shown) {
            frame->move(60, y - 30, cw, rowH + 60);
            y += step + 30;
        } else {
            frame->move(60, y - 30 - rowH - 60, cw, rowH + 60);
        }
        return frame->top() + 30;
    };
    const int outsideTop = row(w.c7frame[10], w.DBText[12]->visible());
    w.c7Label[11]->move(120, outsideTop, 1860, rowH);
    w.DBText[12]->move(2010, outsideTop, 2400, rowH);
    w.c7Label[14]->move(4560, outsideTop, 1080, rowH);
    w.DBMEdit[2]->move(5700, outsideTop, 1200, rowH);
    const bool payment = d.prof.paymentView != 0 || d.prof.transportView != 0;
    const int payTop = row(w.c7frame[8], payment);
    const int payW = cw * 4 / 10, dueW = cw * 3 / 10, transW = cw - payW - dueW;
    w.c7Label[9]->move(120, payTop, 1080, rowH);
    w.DBText[10]->move(1230, payTop, std::max(300, payW - 1200 - 4 * px()), rowH);
    w.c7Label[10]->move(60 + payW, payTop, 1080, rowH);
    w.DBMEdit[1]->move(60 + payW + 1110, payTop, std::max(300, dueW - 1140 - 4 * px()), rowH);
    w.c7Label[2]->move(60 + payW + dueW, payTop, 960, rowH);
    w.DBText[14]->move(60 + payW + dueW + 990, payTop, std::max(300, transW - 1020 - 4 * px()), rowH);

    // The lines grid and its frame take the width less 240 twips.
    const int gridW = pw - 240;
    const int frameL = 120 - px(), frameW = gridW + 2 * px();
    w.c7frame[16]->move(frameL, w.c7frame[16]->top(), frameW, w.c7frame[16]->height());
    const bool second = d.connMode == 1 && d.prof.sourceLines != 0;
    for (int i = 1; i <= 2; ++i) {
        w.DTable[i]->setLeft(second ? frameL + 240 : frameL + px());
        w.DTable[i]->setWidth(second ? frameW - 255 : frameW - 2 * px());
    }
    app_FitNameColumn();

    // The status line at the bottom with the warehouse after it; above it the box and
    // the totals share the bottom.
    const int statusTop = ph - 345;
    const int statusW = pw * 61 / 100;
    const int magW = 900;
    w.DokStatus0->move(60, statusTop, statusW - magW - 30, rowH);
    w.DBLabel[3]->move(60 + statusW - magW, statusTop, magW, rowH);
    w.c7Label[13]->move(60 + statusW + 60, statusTop, 600, rowH);
    w.DBText[11]->move(60 + statusW + 690, statusTop, std::max(300, pw - statusW - 990), rowH);
    // The totals keep their width; the box beside them takes what is left.
    const int sumW = w.SumPanel->width(), sumH = w.SumPanel->height();
    const int boxTop = ph - 390 - sumH + 30;
    w.SumPanel->move(pw - sumW - 180, boxTop, sumW, sumH);
    const int boxW = std::max(1800, pw - sumW - 480 + 60);
    w.Panel[3]->move(60, boxTop, boxW, sumH);
    const int sumFrame = boxW >= 2506 ? 2610 : std::min(boxW, 2610);
    const int sx = boxW - sumFrame - 30;
    w.c7frame[19]->move(sx, 30, sumFrame, 420);
    w.c7Label[18]->move(sx + 60, 105, 540, rowH);
    w.DBLabel[1]->move(sx + 600, 60, sumFrame - 690, 360);
    w.c7frame[17]->move(sx, 480, sumFrame, 360);
    w.c7Label[20]->move(sx + 60, 525, 960, rowH);
    w.c7Label[21]->move(sx + 1050, 525, sumFrame - 1140, rowH);
    w.c7Label[16]->move(sx + 60, 525, 1560, rowH);
    w.DBText[9]->move(sx + 1650, 510, sumFrame - 1740, rowH);
    if (w.c7Label[21]->visible() && w.DBText[9]->visible()) { // both: the discount one row lower
        w.c7Label[16]->setTop(855);
        w.DBText[9]->setTop(840);
    }
    w.c7Label[22]->move(sx + 60, sumH - 300, sumFrame - 60, rowH);
    w.c7Label[23]->move(sx + 900, sumH - 300, 900, rowH);
    // The note fills the box left of the sum; a box too narrow for it leaves it out.
    const int noteW = sx - 180;
    w.c7Label[7]->move(60, 45, std::max(600, noteW), 225);
    w.DBText[6]->move(60, 285, std::max(600, noteW), sumH - 360);
    w.c7Label[7]->setVisible(noteW >= 900);
    w.DBText[6]->setVisible(noteW >= 900);

    // The totals: a heading row, the four VAT rates and the whole document's total.
    const int colW = (sumW - 900) / 3;
    // The rows follow the lines of the rate names' label.
    const int line = std::max(195, QFontMetrics(w.StawkiVat[0]->widget()->font()).lineSpacing() * py());
    w.StawkiVat[0]->move(60, 285, 780, 4 * line);
    w.StawkiVat[1]->move(60, 1140, 780, 225);
    auto cols = [&](int i, int top, int h) {
        w.SumaN[i]->move(900, top, colW - 60, h);
        w.WarVat[i]->move(900 + colW, top, colW - 60, h);
        w.SumaB[i]->move(900 + 2 * colW, top, colW - 60, h);
    };
    for (int i = 1; i <= 4; ++i) cols(i, 285 + (i - 1) * line, line);
    cols(0, 1140, 225);
    w.SumHead[0]->move(900, 45, colW - 60, 225);
    w.SumHead[1]->move(900 + colW, 45, 2 * colW - 60, 225);
}

void app_ArrangeWindow()
{
    if (dokSkipArrange) {
        dokSkipArrange = false;
        return;
    }
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    // The goods information window follows the main window into and out of its icon.
    if (w.windowState() == 1)
        TInfo_Minimize();
    else
        TInfo_Maximize();
    if (w.windowState() == 1 || g_arranging) return;
    g_arranging = true;
    struct Guard {
        ~Guard() { g_arranging = false; }
    } guard;

    Control* before = w.activeControl();
    w.ESCBut->setFocus();
    Control* finder = w.control(QStringLiteral("LibPanel"), 2);
    Control* library = w.control(QStringLiteral("LibPanel"), 1);
    if (w.DTable[2]->visible() && finder && finder->visible()) {
        w.DTable[2]->setVisible(false);
        w.DTable[1]->setTop(2025);
    }
    const bool grid1 = w.DTable[1]->visible(), grid2 = w.DTable[2]->visible();
    const bool finderShown = finder && finder->visible();
    const bool icons = w.mnuFION->checked();
    for (Control* c : std::initializer_list<Control*>{w.DTable[1], w.DTable[2], finder, w.Panel[0], w.Panel[1],
                                                      w.Panel[2], w.Panel[4], w.Panel[6], w.IconBox, w.RetBut})
        if (c) c->setVisible(false);

    // The button column and the icon column are not cut: the bottom of the last one shown
    // of each, and a margin.
    int columnsH = 0;
    for (Control* c : w.controlArray(QStringLiteral("FastButton")))
        if (c->visible()) columnsH = std::max(columnsH, c->top() + c->height() + 5 * py());
    if (icons)
        for (Control* c : w.controlArray(QStringLiteral("FastIcon")))
            if (c->visible()) columnsH = std::max(columnsH, c->top() + c->height() + 5 * py());
    const int frameW = std::max(0, w.width() - w.scaleWidth());
    const int frameH = std::max(0, w.height() - w.scaleHeight());
    const DokLayout l
        = app_ComputeLayout(w.width(), w.height(), frameW, frameH, icons, dokGoodsPanelShown, grid2,
                            w.FastIcon0->width(), w.FastButton0->width(), w.funSel[1]->height(), columnsH);
    // A maximised window keeps the size the screen gives it.
    if (w.windowState() == 0 && (l.width != w.width() || l.height != w.height()))
        w.move(w.left(), w.top(), l.width, l.height);

    w.IconBox->move(0, 0, l.iconWidth > 0 ? l.iconWidth : w.FastIcon0->width() + px(), l.height - frameH);
    w.Panel[2]->move(l.mainLeft, 0, l.stripWidth, w.funSel[1]->height() + py());
    w.Panel[0]->move(l.mainLeft, l.mainTop, l.mainWidth, l.mainHeight);
    const int goodsH = l.mainHeight - 17 * py() - 105;
    w.Panel[5]->move(90, 105, std::max(l.goodsWidth, 2985), goodsH);
    // The goods list lies on the form, in the goods panel's place inside the main area.
    if (library) library->move(l.mainLeft + 90, l.mainTop + 105, std::max(l.goodsWidth, 2985), goodsH);
    // Its search line across the top, the list below it.
    if (Control* search = w.control(QStringLiteral("LLEdit"), 1)) {
        search->move(0, 0, std::max(l.goodsWidth, 2985), search->height());
        if (Control* list = w.control(QStringLiteral("LibList"), 1)) list->setTop(search->height());
    }
    // The goods panel's name on top, the caption and value columns below it on the same lines.
    const int gw = std::max(l.goodsWidth, 2985);
    w.TowInfo->move(60, 60, gw - 120, 600);
    w.TowLabel->move(60, 720, gw - 120, std::max(600, goodsH - 1200));
    w.TowData->move(60, 720, gw - 120, std::max(600, goodsH - 1200));
    w.TowPic->move(gw - 600, goodsH - 420, 480, 360);
    w.InfoButton[1]->move(60, goodsH - 420, 360, 360);
    w.Panel[1]->move(l.docLeft, l.docTop, l.docWidth, l.docHeight);
    w.Panel[6]->move(l.docLeft, l.docTop + l.docHeight, l.docWidth, 17 * py());
    w.Panel[4]->move(l.pocketLeft, l.mainTop, w.FastButton0->width(), w.Panel[4]->height());
    for (int i = 0; i < 20; ++i)
        if (Control* b = w.control(QStringLiteral("FastButton"), i)) b->setLeft(l.pocketLeft);

    // Inside the document panel.
    const int pw = l.docWidth;
    w.Tlo->move(0, 0, pw - 8 * px(), l.docHeight);
    int x = 30;
    for (int i : {0, 2, 3, 4, 5}) {
        w.InfoButton[i]->move(x, 0, 255, 255);
        x += 270;
    }
    w.Spy->move(x + 60, 0, 300, 255);
    app_PlaceHeader();
    app_SetupLinesArea(0); // the grids follow the panel's new height

    // The finder's list over the document panel.
    if (finder) finder->move(l.mainLeft + l.docLeft, l.mainTop + l.docTop, std::max(600, pw - 180), l.docHeight);

    if (finderShown && finder) finder->setVisible(true);
    if (dokLinesTable > 0) g4fitRows(dokLinesTable);
    if (dokSecondTable > 0) g4fitRows(dokSecondTable);
    for (Control* c : std::initializer_list<Control*>{w.Panel[0], w.Panel[6], w.Panel[4], w.Panel[1], w.Panel[2]})
        c->setVisible(true);
    w.DTable[1]->setVisible(grid1);
    w.DTable[2]->setVisible(grid2);
    w.IconBox->setVisible(icons);
    w.RetBut->setVisible(true);
    if (before && before != w.ESCBut) before->setFocus();
}

void app_ShowGoodsPanel(bool show)
{
    if (!mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    Control* before = w.activeControl();
    if (Control* library = w.control(QStringLiteral("LibPanel"), 1)) library->setVisible(false);
    dokGoodsPanelShown = show;
    app_ArrangeWindow();
    w.Panel[5]->setVisible(show);
    if (show) {
        w.setLeft(std::max(0, (forms::Screen::width() - w.width()) / 2));
        app_InitGoodsSearch();
    }
    QCoreApplication::processEvents();
    if (before) before->setFocus();
}

void app_InitGoodsSearch()
{
    if (!dokGoodsPanelShown || !mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    auto* search = dynamic_cast<forms::TextBox*>(w.control(QStringLiteral("LLEdit"), 1));
    if (!search) return;
    QString text;
    if (forms::Control* editor = w.TEdit[1]) {
        // The cell editor's list closes: the search goes on in the search line.
        if (ll7tagHndl(*editor) != 0) ll7boxClose(0, *editor);
        if (auto* e = dynamic_cast<forms::MaskEdBox*>(editor))
            text = e->text();
        else if (auto* t = dynamic_cast<forms::TextBox*>(editor))
            text = t->text();
    }
    if (text.isEmpty() || text.endsWith(QLatin1Char('*'))) text = QStringLiteral("A");
    {
        // Put in by the program: no search for it.
        const int16 before = evntSuppress;
        evntSuppress = 1;
        search->setText(text);
        evntSuppress = before;
    }
    // The search line becomes the edit control of the lines grid's goods list, whose
    // drop-down is closed.
    dokGoodsSearchList = app_TowListOf(33);
    if (dokGoodsSearchList <= 0) return;
    ll7setEdit(dokGoodsSearchList, *search);
    ll7boxClose(dokGoodsSearchList, *search);
}

void app_GoodsSearchChanged()
{
    if (evntSuppress != 0 || dokGoodsSearchList <= 0 || !mainWindowExists()) return;
    DokTblFrm& w = mainWindow();
    forms::Control* search = w.control(QStringLiteral("LLEdit"), 1);
    if (!search || !search->visible()) return;
    // The list the search line is bound to searches what is typed there.
    dokLookupGridsBold(!appSettings.DrobnaCzcionka);
    ll7setBackCtrl(dokGoodsSearchList, w.DTable[1]);
    ll7boxOpen(dokGoodsSearchList, *search, 0);
}
