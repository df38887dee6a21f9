#pragma once
// The arrangement of the document window: the sizes and places of its regions computed
// from the window's inner size whenever it is resized, the fast icons or the goods panel
// are switched, and once at start. All regions are hidden during the computation and
// shown once at the end, so the window repaints once.

#include <QString>
#include <cstdint>

class DokTblFrm;

// Whether the goods panel is shown.
extern bool dokGoodsPanelShown;
// The goods list the goods search line LLEdit(1) is bound to (0 before the first binding).
extern std::int16_t dokGoodsSearchList;
// Set to skip the next arrangement once.
extern bool dokSkipArrange;

// The regions for a window of the given outer width and height (twips), all in twips.
struct DokLayout {
    int width = 0, height = 0; // the window's size after the minimum
    int iconWidth = 0; // 0 without the icon column
    int goodsWidth = 0; // 0 without the goods panel
    int mainLeft = 0, mainTop = 0, mainWidth = 0, mainHeight = 0;
    int docLeft = 0, docTop = 0, docWidth = 0, docHeight = 0;
    int stripWidth = 0;
    int pocketLeft = 0;
};
// `frame`: the window frame's width and height less the inner size; `buttonWidth` the
// width of a command button; `iconW` of a fast icon; `tabH` of a tab; `columnsH` the inner
// height that the shown command buttons and fast icons need (a lower window cuts them).
DokLayout app_ComputeLayout(int width, int height, int frameW, int frameH, bool icons, bool goods, bool second,
                            int iconW, int buttonWidth, int tabH, int columnsH = 0);

void app_ArrangeWindow();
// The header, the box and the totals inside the document panel for its width and the
// rows the open document shows (called again when the header is set up).
void app_PlaceHeader();
void app_ShowGoodsPanel(bool show);
void app_InitGoodsSearch();
// Text typed in the goods search line: the list bound to it searches it.
void app_GoodsSearchChanged();
