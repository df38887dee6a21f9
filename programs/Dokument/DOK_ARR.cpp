#include "programs/Dokument/DOK_ARR.h"

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/MVTblFrm.h"
#include "platform/forms/screen.h"
#include "views/MV_G4.h"
#include "views/MV_LL7.h"

#include <QCoreApplication>
#include <algorithm>

using forms::Control;

bool dokGoodsPanelShown = true;
bool dokSkipArrange = false;

namespace {
bool g_arranging = false; // the guard against a nested arrangement

int px() { return forms::Screen::twipsPerPixelX(); }
int py() { return forms::Screen::twipsPerPixelY(); }
} // namespace

DokLayout app_ComputeLayout(int width, int height, int frameW, int frameH, bool icons, bool goods, bool second,
                            int iconW, int buttonWidth, int tabH)
{
    DokLayout l;
    const int iconCol = iconW + px();
    l.iconWidth = icons ? iconCol : 0;
    int minW = frameW + 7095 + buttonWidth + 10 * px() + l.iconWidth;
    if (goods) minW += 4 * px() + 2985;
    l.width = std::max(width, minW);
    l.height = std::max(height, second ? 7200 : 5805);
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

void app_ArrangeWindow()
{
    if (dokSkipArrange) {
        dokSkipArrange = false;
        return;
    }
    if (!mainWindowExists()) return;
    MVTblFrm& w = mainWindow();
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

    const int frameW = std::max(0, w.width() - w.scaleWidth());
    const int frameH = std::max(0, w.height() - w.scaleHeight());
    const DokLayout l = app_ComputeLayout(w.width(), w.height(), frameW, frameH, icons, dokGoodsPanelShown, grid2,
                                          w.FastIcon0->width(), w.FastButton0->width(), w.funSel[1]->height());
    if (l.width != w.width() || l.height != w.height()) w.move(w.left(), w.top(), l.width, l.height);

    w.IconBox->move(0, 0, l.iconWidth > 0 ? l.iconWidth : w.FastIcon0->width() + px(), l.height - frameH);
    w.Panel[2]->move(l.mainLeft, 0, l.stripWidth, w.funSel[1]->height() + py());
    w.Panel[0]->move(l.mainLeft, l.mainTop, l.mainWidth, l.mainHeight);
    const int goodsH = l.mainHeight - 17 * py() - 105;
    w.Panel[5]->move(90, 105, std::max(l.goodsWidth, 2985), goodsH);
    if (library) library->move(90, 105, std::max(l.goodsWidth, 2985), goodsH);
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
    const int statusW = pw * 61 / 100;
    w.DokStatus0->move(60, l.docHeight - 390, statusW, 285);
    w.c7Label[13]->move(60 + statusW + 60, l.docHeight - 390, 600, 285);
    w.DBText[11]->move(60 + statusW + 690, l.docHeight - 390, std::max(300, pw - statusW - 900), 285);
    w.Shape1->move(60, 0, pw - 390, 1020);
    // The contractor block: name and short name, group, NIP.
    const int cw = pw - 390;
    const int nameW = cw * 444 / 1000, groupW = cw * 278 / 1000, nipW = cw - nameW - groupW;
    w.c7Label[19]->move(120, 30, nameW - 120, 330);
    w.DBLabel[4]->move(120 + nameW, 60, groupW, 285);
    w.DBMEdit[0]->setLeft(pw - 450 - 1200);
    w.c7Label[12]->setLeft(pw - 450 - 2100);
    w.c7Label[0]->setTop(390);
    w.DBText[1]->move(w.DBText[1]->left(), 390, std::max(600, nameW - (w.DBText[1]->left() - 60) - 6 * px()), 285);
    w.c7Label[1]->move(60, 705, 855, 285);
    w.DBText[0]->move(1065, 705, std::max(600, nameW - 1005 - 6 * px()), 285);
    w.c7Label[15]->move(60 + nameW, 390, 700, 285);
    w.DBText[13]->move(60 + nameW + 720, 390, std::max(300, groupW - 720 - 4 * px()), 285);
    w.c7Label[17]->move(60 + nameW, 705, 700, 285);
    w.DBText[8]->move(60 + nameW + 720, 705, std::max(300, groupW - 720 - 4 * px()), 285);
    w.c7Label[8]->move(60 + nameW + groupW, 390, 500, 285);
    w.DBText[7]->move(60 + nameW + groupW + 520, 390, std::max(300, nipW - 520 - 4 * px()), 285);
    w.c7Label[3]->move(60 + nameW + groupW, 705, 500, 285);
    w.DBText[3]->move(60 + nameW + groupW + 520, 705, std::max(300, nipW - 520 - 4 * px()), 285);
    // The street, telephone and fax row.
    w.c7Label[6]->move(60, 1080, 600, 285);
    w.DBText[2]->move(680, 1080, std::max(300, nameW - 680), 285);
    w.c7Label[4]->move(60 + nameW, 1080, 600, 285);
    w.DBText[4]->move(60 + nameW + 620, 1080, std::max(300, groupW - 640), 285);
    w.c7Label[5]->move(60 + nameW + groupW, 1080, 500, 285);
    w.DBText[5]->move(60 + nameW + groupW + 520, 1080, std::max(300, nipW - 540), 285);
    // The payment row: 0.4 payment form, 0.3 payment date, the rest transport.
    const int payW = cw * 4 / 10, dueW = cw * 3 / 10, transW = cw - payW - dueW;
    const int payTop = 1440;
    w.c7frame[8]->move(60, payTop - 30, cw, 345);
    w.c7Label[9]->move(60, payTop, 1200, 285);
    w.DBText[10]->move(1280, payTop, std::max(300, payW - 1240 - 4 * px()), 285);
    w.c7Label[10]->move(60 + payW, payTop, 1100, 285);
    w.DBMEdit[1]->move(60 + payW + 1120, payTop, std::max(300, dueW - 1140 - 4 * px()), 285);
    w.c7Label[2]->move(60 + payW + dueW, payTop, 1000, 285);
    w.DBText[14]->move(60 + payW + dueW + 1020, payTop, std::max(300, transW - 1040 - 4 * px()), 285);
    const int rowTop = payTop + 360;
    w.c7frame[10]->move(60, rowTop - 30, cw, 345);
    w.c7Label[11]->move(60, rowTop, 1500, 285);
    w.DBText[12]->move(1580, rowTop, 2000, 285);
    w.c7Label[14]->move(3700, rowTop, 1000, 285);
    w.DBMEdit[2]->move(4720, rowTop, 1200, 285);

    // The lines grid and its frame, the box and the totals at the bottom.
    const int gridW = pw - 240;
    w.c7frame[16]->setWidth(gridW + 2 * px());
    w.DTable[1]->setWidth(gridW);
    w.DTable[2]->setWidth(gridW);
    const int sumW = w.SumPanel->width() > 0 ? w.SumPanel->width() : 4200;
    const int boxW = pw - sumW - 480 + 60;
    const int bottom = l.docHeight - 420;
    w.SumPanel->move(pw - sumW - 120, bottom - 1320, sumW, 1320);
    w.Panel[3]->move(60, bottom - 1320, std::max(600, boxW), 1320);
    const int sumFrame = boxW >= 2506 ? 2610 : std::min(boxW, 2610);
    w.c7frame[19]->setWidth(sumFrame);
    w.DBLabel[1]->move(std::max(0, boxW - sumFrame) + 600, 30, std::max(300, sumFrame - 660), 345);
    w.c7Label[18]->move(std::max(0, boxW - sumFrame), 60, 600, 285);

    // The finder's list over the document panel.
    if (finder) finder->move(l.docLeft, l.mainTop + l.docTop, std::max(600, pw - 180), l.docHeight);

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
    MVTblFrm& w = mainWindow();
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
    MVTblFrm& w = mainWindow();
    auto* search = dynamic_cast<forms::TextBox*>(w.control(QStringLiteral("LLEdit"), 1));
    if (!search) return;
    QString text;
    if (auto* e = dynamic_cast<forms::MaskEdBox*>(w.TEdit[1]))
        text = e->text();
    else if (auto* t = dynamic_cast<forms::TextBox*>(w.TEdit[1]))
        text = t->text();
    if (text.isEmpty() || text.endsWith(QLatin1Char('*'))) text = QStringLiteral("A");
    search->setText(text);
}
