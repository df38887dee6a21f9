#pragma once
// The stock corrections of a new KM document: the window AskKM asks for a correction to
// fill in by hand (receipt or issue) or for the stocktake corrections, which are computed
// here. Every goods item whose counted quantity on the stocktake sheets ("M") of a warehouse
// over a period differs from its physical stock gets a line on a KM+ (more counted) or a
// KM- document (less counted), at most the line limit lines a document. The documents are
// written saved and unapproved, record by record under the undo journal, inside the
// program's save lock; the user approves them afterwards.
//
//   switch (inw__AskParams()) { case 1: ... "+" by hand; case 2: ... "-" by hand; }

#include "data/Money.h"

#include <QString>
#include <cstdint>

// The run parameters, kept for the program run.
struct InwParams {
    bool set = false; // given their first values
    std::int32_t warehouse = 0;
    QString from, to; // "yyyymmdd"
    Money price; // of the KM+ lines
    QString comment;
    // 1 KM+ lines at the last purchase price, 4 the corrections into the viewed documents,
    // 8 stock diagnostics (never on), 16 only the goods on the sheets.
    std::int32_t options = 13;
    std::int32_t limit = 200; // lines a document holds at most
};
extern InwParams inwParams;

// What a run made.
struct InwCounters {
    std::int32_t docsUp = 0, docsDown = 0;
    std::int32_t goodsUp = 0, goodsDown = 0;
    std::int32_t linesUp = 0, linesDown = 0;
    std::int32_t idfUp = 0, idfDown = 0;
    std::int32_t recUp = 0, recDown = 0;
};
const InwCounters& inw__Counters();

// 0 cancelled, 1 a receipt correction by hand, 2 an issue correction by hand, 3 the
// stocktake corrections asked for (made, or refused with a message).
std::int16_t inw__AskParams();
void inw__Run();
// 0 sheet lines collected; 1 none; 2 an append failed.
std::int16_t inw__CollectSheets();
void inw__MergeDuplicates();
void inw__CreateCorrections();
void inw__AddLine(std::int32_t goods, Money difference, std::int16_t vatSlot);
// direction +1 KM+, -1 KM-.
void inw__NewDoc(int direction);
// 0 both directions.
void inw__CloseDocs(int direction = 0);

void inw__ResetForTests();
