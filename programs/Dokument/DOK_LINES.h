#pragma once
// The lines grid of the document window: the column set by the document's kind and the
// receipt's price parameters, its application to the two grids, the place of the grids
// in the header panel and the edit modes of the computed line fields.

#include "trade/opendok.h"

#include <QString>
#include <vector>

struct DokColumn {
    int field = 0;
    int width = 0;
    QString title;
    QString format;
};

// The lines grid is read-only (the header's locks set it).
extern bool dokLinesReadOnly;

// The column set of the document `d` after the four common columns: its code, or 0 and
// no columns for a kind without a set. `retail` the retail profile; `paramRobocze` the
// working options of documents.
int app_ColumnSet(const OpenDokRecord& d, bool retail, int paramRobocze, std::vector<DokColumn>& columns);

// -1 the column set changed, 0 unchanged.
std::int16_t app_TableLayout();
std::int16_t app_ApplyLineColumns(bool changed);
std::int16_t app_SetupLinesArea(std::int16_t full);
// The goods-name column of both grids takes the width that the other columns and a
// vertical scroll bar leave free in the grid (at least 1200 twips).
void app_FitNameColumn();
// Both grids read again from the line tables (the second one only while it is shown).
void app_ReadLines();
// The code of the last column set built (tests).
int app_LastColumnCode();
void app_ResetColumnCodeForTests();
